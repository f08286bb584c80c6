// e_sound.h -- the seven numbered sound effects and the background music.
#pragma once

#include <cstdint>

namespace quendal {

// Plays effect N (1 to 7) when SoundOn. Nothing is queued or retried.
void PlaySound(uint16_t N);

// Starts the music when MusicOn is set and it is not playing; stops it when
// MusicOn is clear.
void UpdateMusic();

// Called with every effect number that PlaySound passes on to the engine
// (SoundOn set, N in 1..7); lets a caller follow the sounds of a run.
using TSoundObserver = void (*)(uint16_t N);
extern TSoundObserver SoundObserver;

}  // namespace quendal
