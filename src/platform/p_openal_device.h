// p_openal_device.h -- opening the default OpenAL Soft playback device for
// the sound effects and the music alike.
#pragma once

#include <AL/alc.h>

namespace quendal {

// alcOpenDevice(nullptr), without the screenful of messages that ALSA and
// OpenAL Soft print while they look for a device on a machine that has
// none: what they print during the attempt is held back, and when no device
// opens the game says so in one line (once a run), with the last of those
// messages as the reason. Null when no device opens.
ALCdevice* OpenDefaultDevice();

}  // namespace quendal
