#include "shell/e_main.h"

#include <cmath>

#include "common/e_clock.h"
#include "common/e_utils.h"
#include "graphics/e_camera.h"
#include "graphics/e_font.h"
#include "menus/e_menu.h"
#include "menus/e_menus_actions.h"
#include "platform/p_time.h"
#include "sound/e_sound.h"
#include "world/e_level.h"
#include "world/e_map.h"
#include "world/e_particles.h"
#include "world/e_player.h"

namespace quendal {

uint32_t FrameTick = 0;
uint32_t FpsTick = 0;
int32_t FrameCount = 0;
std::string FpsText;

uint32_t CounterToMilliseconds(uint64_t Counter, uint64_t Frequency) {
  if (Frequency == 0) return 0;
  // The product is taken in 64 bits and divided in extended precision;
  // nearbyint rounds ties to even under the default rounding mode.
  const uint64_t Scaled = Counter * 1000u;
  const long double Milliseconds =
      std::nearbyint(static_cast<long double>(Scaled) / static_cast<long double>(Frequency));
  return static_cast<uint32_t>(static_cast<uint64_t>(Milliseconds));
}

uint32_t GetTime() { return CounterToMilliseconds(PerformanceCounter(), PerformanceFrequency()); }

uint32_t RunUpdateSteps(uint32_t CurrentTime, uint32_t& LastTime) {
  uint32_t Elapsed = CurrentTime - LastTime;
  uint32_t Steps = 0;
  while (Elapsed >= StepMilliseconds) {
    UpdateGame(StepLength);
    Elapsed -= StepMilliseconds;
    Steps++;
  }
  LastTime = CurrentTime - Elapsed;
  return Steps;
}

void ResetTimers() {
  FrameCount = 0;
  FpsTick = TickCount();
  TotalTime = 0;
}

void ReactToEntry(const TEntryEffect& Effect) {
  if (Effect.Sound != SoundNone) PlaySound(Effect.Sound);
  if (Effect.Won) {
    if (MainMenu) MainMenu->Visible = true;
    LevelComplete = true;
  }
}

void ReactToPlayerStep(const TPlayerStep& Step) {
  if (Step.MoveSound != SoundNone) PlaySound(Step.MoveSound);
  if (Step.Landed) ReactToEntry(Step.Entry);
}

void UpdateGame(float Step) {
  TotalTime = TotalTime + Step;
  AnimPhase = TotalTime * 0.0005f;
  UpdateMenus(Step);
  if (!InGame) return;
  if (MainMenu && MainMenu->Visible && !LevelComplete) return;  // paused
  // The player first: its landing fires the cell effects that the level's
  // update then starts to animate in the same step.
  const TPlayerStep Moved = Player->Update(Step);
  if (Moved.Moved) ApproachVector(Camera.Focus, Moved.Follow, CameraFollow);
  ReactToPlayerStep(Moved);
  Map->Update(Step);
  Particles->Update(Step);
}

}  // namespace quendal
