// e_sound.h -- the seven numbered sound effects and the background music.
#pragma once

#include <cstdint>

#include "common/e_types.h"

namespace quendal {

// The file name of effect n (SoundMove to SoundCommand, see e_types.h):
// "sounds/" + SoundNames[n] + ".wav". The menu effects name the files of
// SoundLower and SoundClear and so share their samples.
extern const char* const SoundNames[SoundCount];  // [SoundNone] is unused
// The sample of effect n; -1 when its file did not load.
extern int32_t SoundIds[SoundCount];              // [SoundNone] is unused
extern bool SoundOn;  // sound effects wanted (the options page and file)
extern bool MusicOn;  // background music wanted (the options page and file)

// True from the moment the music is started until it is stopped, even when
// the song could not be loaded.
extern bool MusicPlaying;

// Creates the engine for the game window, loads the effects and starts the
// music if MusicOn. Called once at start-up, after the window and the
// lights, before the font. Without a sound device the game goes on silently.
struct PWindow;
void InitSound(PWindow* GameWindow = nullptr);
// Unloads the effects, releases the engine's channels and stops the music.
// Called at shut-down.
void FreeSound();

// Plays effect N (1 to 7) when SoundOn. Nothing is queued or retried; an
// effect that finds no free channel, or whose file failed, is not heard.
// Other numbers play nothing.
void PlaySound(uint16_t N);

// Starts the music when MusicOn is set and it is not playing; stops it when
// MusicOn is clear. Every start loads the song anew and plays it from its
// beginning.
void UpdateMusic();
// Stops the music and frees the song, if it was started.
void StopMusic();

// Called with every effect number that PlaySound passes on to the engine
// (SoundOn set, N in 1..7); lets a caller follow the sounds of a run.
using TSoundObserver = void (*)(uint16_t N);
extern TSoundObserver SoundObserver;

}  // namespace quendal
