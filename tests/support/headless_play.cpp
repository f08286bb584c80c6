/*
 * Plays levels without a window by recording input as a player would give it and running the
 * game's update steps on it. The level, the player and the input are the game's own globals, so a
 * THeadlessPlay holds only the step count and the sounds heard. Start or StartText must succeed
 * before hops are made; Hop then drives MoveMouse, Button and Step, and Play chains hops.
 */
#include "headless_play.h"

#include <sstream>

#include "graphics/e_camera.h"
#include "menus/e_menu.h"
#include "menus/e_menus_actions.h"
#include "shell/e_main.h"
#include "sound/e_sound.h"
#include "world/e_level.h"
#include "world/e_map.h"
#include "world/e_player.h"

namespace quendal::test {

namespace {

// The observer is a plain function without an object argument, so it finds its recorder through
// this pointer.
THeadlessPlay* Current = nullptr;  // the player whose sounds are being recorded

// The cursor position that points each hop's way, in the quadrant order of
// QuadrantDirection.
struct THopPoint {
  THop Hop;
  TMouse Point;
};

constexpr THopPoint HopPoints[] = {
    {THop::RowPlus, {0.5f, 0.5f}},   {THop::ColPlus, {-0.5f, 0.5f}},
    {THop::RowMinus, {-0.5f, -0.5f}}, {THop::ColMinus, {0.5f, -0.5f}},
    {THop::None, {0.0f, 0.0f}},
};

}  // namespace

TMouse QuadrantPoint(THop D) {
  for (const auto& P : HopPoints)
    if (P.Hop == D) return P.Point;
  return TMouse{};
}

THeadlessPlay::THeadlessPlay() {
  if (!MainMenu) LoadMenus();  // pages from "menus/" if there, empty otherwise
  SoundOn = true;
  Current = this;
  SoundObserver = &THeadlessPlay::Observe;
}

THeadlessPlay::~THeadlessPlay() {
  EndLevel();
  ClearInput();
  // If another player was made since, the observer belongs to that one and is left in place.
  if (Current == this) {
    Current = nullptr;
    SoundObserver = nullptr;
  }
}

void THeadlessPlay::Observe(uint16_t N) {
  if (Current) Current->Heard.push_back(TSoundEvent{Current->StepCount, N});
}

bool THeadlessPlay::Start(const std::string& FileName) {
  // Input left from earlier play is dropped first, so that the level's first step sees no old
  // press or cursor position.
  ClearInput();
  Mouse = TMouse{};
  return StartLevel(FileName) && Started();
}

bool THeadlessPlay::StartText(const std::string& Text) {
  ClearInput();
  Mouse = TMouse{};
  return StartLevelText(Text, "level.txt") && Started();
}

bool THeadlessPlay::Started() {
  // What choosing a level in the level menu does to the view and the pages.
  Camera.Focus = Player->Position;
  ActiveMenu = MainMenu;
  MainMenu->Visible = false;
  if (LevelMenu) LevelMenu->Visible = false;
  // Cleared before the first step: sounds asked for while loading are dropped, those of the first
  // landing are kept as step 1.
  Heard.clear();
  StepCount = 0;
  Step(1);
  return true;
}

void THeadlessPlay::Step(int32_t Count) {
  for (int32_t i = 0; i < Count; i++) {
    // Counted before the update, so that a sound asked for during it carries this step's number.
    StepCount++;
    UpdateGame(StepMilliseconds, TakeStepInput());
  }
}

void THeadlessPlay::MoveMouse(const TMouse& Point) { MouseMovedTo(Point); }

void THeadlessPlay::Press(uint32_t Code) { KeyPressed(Code); }

void THeadlessPlay::Button(bool Down) {
  if (Down)
    ButtonPressed();
  else
    ButtonReleased();
}

THopResult THeadlessPlay::Hop(THop D) {
  THopResult Result;
  if (!InGame || !Player) return Result;
  MoveMouse(QuadrantPoint(D));
  // A piece still in the air finishes its hop first.
  while (Player->VerticalSpeed != 0 && Result.Steps < MaxHopSteps) {
    Step(1);
    Result.Steps++;
  }
  // The steps spent waiting for an earlier hop to end are not part of this one.
  Result.Steps = 0;
  Button(true);
  Step(1);
  Result.Steps = 1;
  // A vertical speed other than zero is the sign of being in the air. If the first step lifts the
  // piece and the speed is zero again after step 30, Steps is 30 and Landed is true.
  Result.TookOff = Player->VerticalSpeed != 0;
  if (Result.TookOff) {
    while (Player->VerticalSpeed != 0 && Result.Steps < MaxHopSteps) {
      Step(1);
      Result.Steps++;
    }
    Result.Landed = Player->VerticalSpeed == 0;
  }
  // Released with no step in between; with the button still down the next step could start another
  // hop.
  Button(false);
  Result.Row = Player->Row;
  Result.Col = Player->Col;
  return Result;
}

bool THeadlessPlay::Play(const std::vector<THop>& Path) {
  for (const auto D : Path) {
    const THopResult R = Hop(D);
    if (!R.TookOff || !R.Landed) return false;
  }
  return true;
}

int32_t THeadlessPlay::VisitCount() const { return Map ? Map->VisitCount : 0; }

bool THeadlessPlay::Won() const { return LevelComplete; }

std::vector<uint16_t> THeadlessPlay::SoundsFrom(size_t From) const {
  std::vector<uint16_t> Numbers;
  for (size_t i = From; i < Heard.size(); i++) Numbers.push_back(Heard[i].Sound);
  return Numbers;
}

bool ParsePath(const std::string& Text, std::vector<THop>& Path) {
  Path.clear();
  std::istringstream In(Text);
  std::string Word;
  while (In >> Word) {
    bool Known = false;
    for (const THop H : {THop::RowPlus, THop::ColPlus, THop::RowMinus, THop::ColMinus, THop::None})
      if (Word == HopText(H)) {
        Path.push_back(H);
        Known = true;
      }
    // Path keeps the hops read before the unknown word. An empty text is no failure and gives an
    // empty path.
    if (!Known) return false;
  }
  return true;
}


}  // namespace quendal::test
