// p_sound_device.h -- the sound device: a device with a primary buffer and a
// 3-D listener, static sound buffers made from a wave format and a size,
// filled through Lock and Unlock, duplicated onto new voices, played, stopped
// and queried. Objects are held by counted references: dropping the last
// reference releases the object, and every buffer keeps its device alive.
// All calls come from the game's main thread; the device mixes on its own.
#pragma once

#include <cstdint>
#include <memory>

namespace quendal {

struct PWindow;

// Cooperative levels.
inline constexpr uint32_t DSSCL_NORMAL = 1, DSSCL_EXCLUSIVE = 3;
// Buffer capabilities.
inline constexpr uint32_t DSBCAPS_PRIMARYBUFFER = 0x01, DSBCAPS_STATIC = 0x02,
                          DSBCAPS_LOCSOFTWARE = 0x08, DSBCAPS_CTRL3D = 0x10,
                          DSBCAPS_CTRLFREQUENCY = 0x20, DSBCAPS_CTRLVOLUME = 0x80;
inline constexpr uint32_t DSBPLAY_LOOPING = 1;                         // Play flags
inline constexpr uint32_t DSBSTATUS_PLAYING = 1, DSBSTATUS_LOOPING = 4;  // GetStatus bits
inline constexpr uint32_t DSBLOCK_ENTIREBUFFER = 2;                    // Lock flags
inline constexpr uint32_t DS3D_IMMEDIATE = 0, DS3D_DEFERRED = 1;       // when a 3-D setting applies
inline constexpr uint16_t WAVE_FORMAT_PCM = 1;

// The largest static buffer the device makes, in bytes.
inline constexpr uint32_t MaxSoundBufferBytes = 64u << 20;

// A wave format record as a WAV file stores it.
struct TWaveFormat {
  uint16_t FormatTag = 0;
  uint16_t Channels = 0;
  uint32_t SamplesPerSec = 0;
  uint32_t AvgBytesPerSec = 0;
  uint16_t BlockAlign = 0;
  uint16_t BitsPerSample = 0;
  uint16_t ExtraSize = 0;
};

// What CreateSoundBuffer makes: the primary buffer (DSBCAPS_PRIMARYBUFFER,
// no bytes, no format) or a secondary buffer of BufferBytes in Format.
struct TBufferDescription {
  uint32_t Size = 20;
  uint32_t Flags = 0;
  uint32_t BufferBytes = 0;
  const TWaveFormat* Format = nullptr;
};

struct TDeviceState;  // the output device and its mixing context
struct TVoiceState;   // one playing voice and the sound data it plays

class PDirectSound;
class PDirectSoundBuffer;
class PDirectSound3DListener;
class PDirectSound3DBuffer;
using IDirectSound = std::shared_ptr<PDirectSound>;
using IDirectSoundBuffer = std::shared_ptr<PDirectSoundBuffer>;
using IDirectSound3DListener = std::shared_ptr<PDirectSound3DListener>;
using IDirectSound3DBuffer = std::shared_ptr<PDirectSound3DBuffer>;

// Opens the default output device into Device. False, with Device empty, when
// the machine has no usable output. After UseLoopbackSoundOutput it opens a
// loopback device instead.
bool DirectSoundCreate(IDirectSound& Device);

class PDirectSound {
 public:
  explicit PDirectSound(std::shared_ptr<TDeviceState> State);
  // Accepted and ignored: the device is never shared with other programs.
  bool SetCooperativeLevel(PWindow* Window, uint32_t Level);
  // Makes the primary buffer or a static secondary buffer. A secondary buffer
  // needs PCM data of 1 or 2 channels at 8 (unsigned) or 16 (signed) bits, a
  // block align and byte rate that agree with them, a rate of 100 to 200000
  // and 4 to MaxSoundBufferBytes bytes; anything else is refused. The new
  // buffer holds silence until it is filled.
  bool CreateSoundBuffer(const TBufferDescription& Description, IDirectSoundBuffer& Buffer);
  // A new voice, stopped at its start, on the sound data of Original (a
  // secondary buffer). Both share the data; each plays on its own.
  bool DuplicateSoundBuffer(const IDirectSoundBuffer& Original, IDirectSoundBuffer& Duplicate);

 private:
  std::shared_ptr<TDeviceState> State;
};

class PDirectSoundBuffer {
 public:
  PDirectSoundBuffer(std::shared_ptr<TDeviceState> Device, uint32_t Flags,
                     std::shared_ptr<TVoiceState> Voice);
  ~PDirectSoundBuffer();
  PDirectSoundBuffer(const PDirectSoundBuffer&) = delete;
  PDirectSoundBuffer& operator=(const PDirectSoundBuffer&) = delete;

  // Starts the voice from where it stands (its start once it has played to
  // the end), looping with DSBPLAY_LOOPING. A playing voice only takes the
  // new looping choice.
  bool Play(uint32_t Flags);
  // Halts the voice where it is; Play goes on from there.
  bool Stop();
  // DSBSTATUS_PLAYING while the voice sounds, DSBSTATUS_LOOPING with it when
  // it loops.
  bool GetStatus(uint32_t& Status);
  // Hands out the bytes from Offset for Bytes (the whole buffer with
  // DSBLOCK_ENTIREBUFFER), as one block or, past the end, two. Secondary
  // buffers only; one lock at a time.
  bool Lock(uint32_t Offset, uint32_t Bytes, void*& Block1, uint32_t& Bytes1, void*& Block2,
            uint32_t& Bytes2, uint32_t Flags);
  // Ends the lock; from then on every voice on this data plays the bytes
  // written. Fails while a voice on the same data is sounding; halted voices
  // on it start again from the beginning.
  bool Unlock(void* Block1, uint32_t Bytes1, void* Block2, uint32_t Bytes2);
  // The wave format of a secondary buffer.
  bool GetFormat(TWaveFormat& Format);
  // The 3-D listener of a primary buffer made with DSBCAPS_CTRL3D.
  bool QueryListener(IDirectSound3DListener& Listener);
  // The 3-D controls of a secondary buffer made with DSBCAPS_CTRL3D.
  bool Query3DBuffer(IDirectSound3DBuffer& Buffer3D);

 private:
  friend class PDirectSound;
  std::shared_ptr<TDeviceState> Device;
  uint32_t Flags;
  std::shared_ptr<TVoiceState> Voice;  // none for the primary buffer
  bool PrimaryPlaying = false;
};

// The listener. Deferred settings wait for CommitDeferredSettings, which also
// applies the deferred positions of every 3-D buffer of the device.
class PDirectSound3DListener {
 public:
  explicit PDirectSound3DListener(std::shared_ptr<TDeviceState> Device);
  bool SetDistanceFactor(float MetersPerUnit, uint32_t Apply);
  bool SetRolloffFactor(float Rolloff, uint32_t Apply);
  bool SetOrientation(float FrontX, float FrontY, float FrontZ, float TopX, float TopY,
                      float TopZ, uint32_t Apply);
  bool CommitDeferredSettings();

 private:
  std::shared_ptr<TDeviceState> Device;
};

class PDirectSound3DBuffer {
 public:
  PDirectSound3DBuffer(std::shared_ptr<TDeviceState> Device, std::shared_ptr<TVoiceState> Voice);
  // Places the voice in space, at once or (DS3D_DEFERRED) at the listener's
  // next CommitDeferredSettings.
  bool SetPosition(float X, float Y, float Z, uint32_t Apply);

 private:
  std::shared_ptr<TDeviceState> Device;
  std::shared_ptr<TVoiceState> Voice;
};

// The functions that only tests call are in p_sound_device_testing.h.

}  // namespace quendal
