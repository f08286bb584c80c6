// e_sound.cpp -- which sounds the game has, and when the music plays.
#include "sound/e_sound.h"

#include <string>

#include "platform/p_xm_player.h"
#include "sound/e_sound_engine.h"

namespace quendal {

const char* const SoundNames[SoundCount] = {
    "",       // SoundNone
    "move",   // SoundMove
    "drown",  // SoundLower
    "raise",  // SoundRaise
    "clear",  // SoundClear
    "exit",   // SoundExit
    "drown",  // SoundHighlight
    "clear",  // SoundCommand
};
int32_t SoundIds[SoundCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
bool SoundOn = true;
bool MusicOn = true;
bool MusicPlaying = false;
TSoundObserver SoundObserver = nullptr;

namespace {
constexpr const char* MusicFileName = "sounds/music.xm";
}

void InitSound(PWindow* GameWindow) {
  SoundEngine = std::make_unique<TSoundEngine>();
  SoundEngine->Initialize(GameWindow);  // a failure leaves a silent engine
  for (int N = SoundMove; N < SoundCount; N++)
    SoundIds[N] = SoundEngine->LoadSample(std::string("sounds/") + SoundNames[N] + ".wav");
  UpdateMusic();
}

void FreeSound() {
  if (SoundEngine) {
    // 6 and 7 find nothing: their samples went as 2 and 4.
    for (int N = SoundMove; N < SoundCount; N++) SoundEngine->UnloadSample(SoundIds[N]);
    SoundEngine->ReleaseAll();
  }
  StopMusic();
}

void PlaySound(uint16_t N) {
  // Only 1 to 7 name an effect; any other number would index past SoundIds.
  if (!SoundOn || N < SoundMove || N >= SoundCount) return;
  if (SoundObserver) SoundObserver(N);
  if (SoundEngine) SoundEngine->PlaySample(SoundIds[N], false, TVector{});
}

void UpdateMusic() {
  if (!MusicOn) {
    StopMusic();
    return;
  }
  if (MusicPlaying) return;
  MusicPlaying = true;
  LoadSong(MusicFileName);
  PlaySong();
}

void StopMusic() {
  if (!MusicPlaying) return;
  MusicPlaying = false;
  StopSong();
  FreeSong();
}

}  // namespace quendal
