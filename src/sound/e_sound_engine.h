// e_sound_engine.h -- the sound-effect engine: WAV files loaded once into
// static buffers under small ids, played on 32 channels that keep a duplicate
// of their sample's buffer between plays. It knows nothing of which sounds
// the game has. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/e_types.h"
#include "platform/p_sound_device.h"

namespace quendal {

// A loaded sound, one node of the engine's list.
struct TSample {
  int32_t Id = 0;
  TSample* Next = nullptr;      // the next (older) sample
  std::string FileName;         // the key by which a file is loaded only once
  IDirectSoundBuffer Buffer;    // the whole sound
};

// One voice of the engine. Free exactly when Buffer is empty.
struct TChannel {
  int32_t SampleId = 0;           // 0 before first use, -1 once released
  IDirectSoundBuffer Buffer;      // the channel's duplicate of its sample's buffer
  IDirectSound3DBuffer Buffer3D;  // the 3-D controls of that duplicate
};

class TSoundEngine {
 public:
  IDirectSound DirectSound;
  IDirectSoundBuffer PrimaryBuffer;
  IDirectSound3DListener Listener;  // none when the device has no 3-D listener
  TSample* Samples = nullptr;       // newest first
  int32_t LastSampleId = 0;         // ids are 1, 2, 3, ... in load order
  int32_t SampleCount = 0;
  int32_t ChannelCount = 0;
  std::vector<TChannel> Channels;
  PWindow* Window = nullptr;        // the game window, for the cooperative level

  TSoundEngine() = default;
  ~TSoundEngine();
  TSoundEngine(const TSoundEngine&) = delete;
  TSoundEngine& operator=(const TSoundEngine&) = delete;

  // Opens the device, starts its primary buffer and sets up the listener;
  // false when the device or its primary buffer cannot be had, after which
  // the engine loads and plays nothing. Call once, after the window exists,
  // with the game window (the device is never shared, so none will do).
  bool Initialize(PWindow* GameWindow = nullptr);
  // The id of the sample of FileName, loading the file only the first time
  // its exact name is asked for; -1, with no id used up and nothing kept,
  // when the file is missing, not a WAV, or not playable. A file shorter than
  // its header announces stops the program with run-time error 100.
  int32_t LoadSample(const std::string& FileName);
  // Plays sample Id once or looping: restarts an idle channel of the same
  // sample, else takes the first free channel, else takes over the first
  // idle channel of any sample. Returns the channel index, or -1 when the
  // sample is unknown or every channel is sounding (nothing is cut off).
  int32_t PlaySample(int32_t Id, bool Loop, const TVector& Position);
  // Stops and empties the channels of sample Id and forgets the sample; the
  // other samples keep their ids. False when no sample has that id.
  bool UnloadSample(int32_t Id);
  // Empties every channel, forgets every sample and lets go of the primary
  // buffer; the device and the listener stay.
  void ReleaseAll();
  // The first sample in the list with that id, or none.
  TSample* FindSample(int32_t Id);
  // Reads the WAV file in the canonical 44-byte layout into a new buffer of
  // Sample. Block align and byte rate are recomputed from channels, bits and
  // rate; under 8 bits, or over MaxSoundBufferBytes of data, is refused.
  bool LoadWaveFile(TSample& Sample, const std::string& FileName);

 private:
  // Gives channel I a fresh duplicate of sample Id's buffer and its 3-D
  // controls; on failure the channel is left free.
  bool PrepareChannel(int32_t I, int32_t Id);
  // Places channel I (a deferred setting) and starts it. I, or -1.
  int32_t StartChannel(int32_t I, bool Loop, const TVector& Position);
};

extern std::unique_ptr<TSoundEngine> SoundEngine;  // the game's one engine

}  // namespace quendal
