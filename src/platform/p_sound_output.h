// p_sound_output.h -- a stream of 16-bit stereo sound for the music player:
// an output of its own, fed block by block from the player's thread. OpenAL
// Soft queues buffers on a source (p_sound_output.cpp); DirectSound refills
// a looping buffer behind its play cursor (p_sound_device_dsound.cpp).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace quendal {

struct TStreamOutput;
struct TStreamOutputClose {
  void operator()(TStreamOutput* Output) const;
};
using IStreamOutput = std::unique_ptr<TStreamOutput, TStreamOutputClose>;

// Fills Block with the next BlockFrames stereo frames.
using TMixBlock = void (*)(int16_t* Block);

// Opens the default output for a stream at Rate; null when the machine has
// none.
IStreamOutput OpenStreamOutput(int Rate);

// On the calling thread: plays the blocks Mix fills, about QueueLength blocks
// of BlockFrames frames ahead of what is heard, until Stop is set.
void RunStreamOutput(TStreamOutput& Output, int BlockFrames, int QueueLength, TMixBlock Mix,
                     const std::atomic<bool>& Stop);

}  // namespace quendal
