#include "headless_play.h"

#include <algorithm>
#include <sstream>

#include "menus/e_menu.h"
#include "menus/e_menus_actions.h"
#include "shell/e_main.h"
#include "sound/e_sound.h"
#include "world/e_level.h"
#include "world/e_map.h"
#include "world/e_player.h"

namespace quendal::test {

namespace {

THeadlessPlay* Current = nullptr;  // the player whose sounds are being recorded

struct THopWord {
  THopDirection Direction;
  const char* Name;
  TMouse Point;
};

constexpr THopWord HopWords[] = {
    {THopDirection::RowPlus, "R+", {0.5f, 0.5f}},
    {THopDirection::ColPlus, "C+", {-0.5f, 0.5f}},
    {THopDirection::RowMinus, "R-", {-0.5f, -0.5f}},
    {THopDirection::ColMinus, "C-", {0.5f, -0.5f}},
    {THopDirection::None, ".", {0.0f, 0.0f}},
};

const THopWord& WordOf(THopDirection D) {
  for (const auto& W : HopWords)
    if (W.Direction == D) return W;
  return HopWords[4];
}

bool Playing() { return InGame && MainMenu && !MainMenu->Visible; }

}  // namespace

const char* HopName(THopDirection D) { return WordOf(D).Name; }

TMouse QuadrantPoint(THopDirection D) { return WordOf(D).Point; }

bool ParsePath(const std::string& Text, std::vector<THopDirection>& Path) {
  Path.clear();
  std::istringstream In(Text);
  std::string Word;
  while (In >> Word) {
    bool Known = false;
    for (const auto& W : HopWords)
      if (Word == W.Name) {
        Path.push_back(W.Direction);
        Known = true;
      }
    if (!Known) return false;
  }
  return true;
}

std::string PathText(const std::vector<THopDirection>& Path) {
  std::string Text;
  for (const auto D : Path) {
    if (!Text.empty()) Text += ' ';
    Text += HopName(D);
  }
  return Text;
}

THeadlessPlay::THeadlessPlay() {
  if (!MainMenu) LoadMenus();  // pages from "menus/" if there, empty otherwise
  SoundOn = true;
  MouseDown = false;
  Mouse = TMouse{};
  Current = this;
  SoundObserver = &THeadlessPlay::Observe;
}

THeadlessPlay::~THeadlessPlay() {
  EndLevel();
  MouseDown = false;
  if (Current == this) {
    Current = nullptr;
    SoundObserver = nullptr;
  }
}

void THeadlessPlay::Observe(uint16_t N) {
  if (Current) Current->Heard.push_back(TSoundEvent{Current->StepCount, N});
}

bool THeadlessPlay::Start(const std::string& FileName) {
  MouseDown = false;
  Mouse = TMouse{};
  if (!StartLevel(FileName)) return false;
  // What choosing a level in the level menu does to the pages.
  ActiveMenu = MainMenu;
  MainMenu->Visible = false;
  if (LevelMenu) LevelMenu->Visible = false;
  Heard.clear();
  StepCount = 0;
  Step(1);
  return true;
}

void THeadlessPlay::Step(int32_t Count) {
  for (int32_t i = 0; i < Count; i++) {
    StepCount++;
    UpdateGame(StepLength);
  }
}

void THeadlessPlay::MoveMouse(const TMouse& Point) {
  Mouse = Point;
  if (Playing() && Player) Player->UpdateAim();
}

void THeadlessPlay::Button(bool Down) { MouseDown = Down; }

THopResult THeadlessPlay::Hop(THopDirection D) {
  THopResult Result;
  if (!InGame || !Player) return Result;
  MoveMouse(QuadrantPoint(D));
  // A piece still in the air finishes its hop first.
  while (Player->VerticalSpeed != 0 && Result.Steps < MaxHopSteps) {
    Step(1);
    Result.Steps++;
  }
  Result.Steps = 0;
  Button(true);
  Step(1);
  Result.Steps = 1;
  Result.TookOff = Player->VerticalSpeed != 0;
  if (Result.TookOff) {
    while (Player->VerticalSpeed != 0 && Result.Steps < MaxHopSteps) {
      Step(1);
      Result.Steps++;
    }
    Result.Landed = Player->VerticalSpeed == 0;
  }
  Button(false);
  Result.Row = Player->Row;
  Result.Col = Player->Col;
  return Result;
}

bool THeadlessPlay::Play(const std::vector<THopDirection>& Path) {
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

}  // namespace quendal::test
