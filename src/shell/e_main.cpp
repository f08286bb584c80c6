#include "shell/e_main.h"

#include <cmath>

#include "common/e_clock.h"
#include "common/e_input.h"
#include "common/e_utils.h"
#include "graphics/e_camera.h"
#include "graphics/e_font.h"
#include "graphics/e_models.h"
#include "graphics/e_screen.h"
#include "graphics/e_textures.h"
#include "menus/e_menu.h"
#include "menus/e_menus_actions.h"
#include "platform/p_time.h"
#include "shell/e_light.h"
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
  // Whole seconds and the remainder apart: Counter x 1000 itself would wrap
  // 64 bits after 213 days of a nanosecond counter.
  const uint64_t Seconds = Counter / Frequency;
  const uint64_t Rest = Counter % Frequency;  // below Frequency
  uint64_t Fraction;                          // Rest x 1000 / Frequency, rounded
  if (Rest <= UINT64_MAX / 1000) {
    const uint64_t Scaled = Rest * 1000;
    Fraction = Scaled / Frequency;
    const uint64_t Left = Scaled % Frequency;
    // To nearest, ties to even.
    if (Left > Frequency - Left || (Left == Frequency - Left && (Fraction & 1) != 0)) Fraction++;
  } else {
    // Only a counter of more than 1.8e16 ticks a second gets here.
    Fraction = static_cast<uint64_t>(std::nearbyint(static_cast<long double>(Rest) * 1000.0L /
                                                    static_cast<long double>(Frequency)));
  }
  return static_cast<uint32_t>(Seconds * 1000 + Fraction);
}

uint32_t GetTime() { return CounterToMilliseconds(PerformanceCounter(), PerformanceFrequency()); }

uint32_t RunUpdateSteps(uint32_t CurrentTime, uint32_t& LastTime) {
  uint32_t Elapsed = CurrentTime - LastTime;
  // What lies beyond the cap is let go of, keeping the part of a step.
  if (Elapsed >= MaxCatchUpSteps * StepMilliseconds)
    Elapsed = MaxCatchUpSteps * StepMilliseconds + Elapsed % StepMilliseconds;
  uint32_t Steps = 0;
  while (Elapsed >= StepMilliseconds) {
    // The first step of the pass takes what arrived since the last one.
    UpdateGame(StepMilliseconds, TakeStepInput());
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

void InitGame() {
  MapList = std::make_unique<TMapList>();
  LoadMenus();
  InitDrawing();
  InitSound(WindowHandle);
  InitLettering();
  ResetTimers();
}

void InitDrawing() {
  LoadModels();
  LoadTextures();
  SetupLighting();
}

void InitLettering() {
  Font = std::make_unique<TFont>("textures/font.fnt");
  BackColor = MakeColor(0.28f, 0.25f, 0.2f, 1.0f);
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

void UpdateGame(float Step) { UpdateGame(Step, TStepInput{}); }

void UpdateGame(float Step, const TStepInput& In) {
  TotalTime = TotalTime + Step;
  AnimPhase = TotalTime * 0.0005f;
  UpdateMenus(Step, In.Presses);
  if (!InGame) return;
  const bool MenuShown = MainMenu && MainMenu->Visible;
  if (MenuShown && !LevelComplete) return;  // paused
  const TPieceInput Piece = PieceInput(In.Mouse, In.Button, LevelComplete);
  // A cursor moved during play re-aims the piece here, in the step, as it
  // would have at once; moves behind the main menu are not followed.
  if (In.MouseMoved && !MenuShown) Player->UpdateAim(Piece);
  // The player first: its landing fires the cell effects that the level's
  // update then starts to animate in the same step.
  const TPlayerStep Moved = Player->Update(Step, Piece);
  if (Moved.Moved) ApproachVector(Camera.Focus, Moved.Follow, CameraFollow);
  ReactToPlayerStep(Moved);
  Map->Update(Step);
  Particles->Update(Step);
}

}  // namespace quendal
