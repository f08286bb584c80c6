// p_sound_device_testing.h -- what tests ask of the sound device seam beyond
// what the game does: a device without a sound card whose output they can
// read. The game never calls these.
#pragma once

#include <cstdint>

#include "platform/p_sound_device.h"

namespace quendal {

// From now on DirectSoundCreate opens a loopback device that mixes 32-bit
// float stereo at Rate, with no dithering or limiting, whose time passes only
// as RenderSoundOutput is called. No sound card is needed.
void UseLoopbackSoundOutput(uint32_t Rate);
// Mixes the next Frames stereo frames (two floats each) of the newest
// loopback device into Out. False when no loopback device is open.
bool RenderSoundOutput(float* Out, uint32_t Frames);
// Whether RenderSoundOutput can read what the device plays: with OpenAL
// Soft's loopback device, yes; DirectSound plays only into the sound card.
bool SoundOutputCanBeRead();

}  // namespace quendal
