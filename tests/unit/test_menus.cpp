// The menus steer the game: the keys move the highlight and choose, and the
// chosen entries start, pause, resume and restart levels, change the options,
// show the credits and quit. Every test runs the real pages on real menu and
// level files in a temporary folder, one update step at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/e_clock.h"
#include "common/e_input.h"
#include "common/e_types.h"
#include "common/e_utils.h"
#include "graphics/e_screen.h"
#include "menus/e_about.h"
#include "menus/e_menu.h"
#include "menus/e_menus_actions.h"
#include "platform/p_window.h"
#include "platform/p_window_testing.h"
#include "shell/e_main.h"
#include "shell/e_system.h"
#include "sound/e_sound.h"
#include "test_support.h"
#include "world/e_level.h"
#include "world/e_map.h"

using namespace quendal;

namespace {

std::vector<uint16_t> Sounds;  // every effect passed on since the last clear
void RecordSound(uint16_t N) { Sounds.push_back(N); }

// A level of two cells: the start and an exit one hop away.
std::string LevelText(const std::string& Title) {
  return test::LevelText(5, {}, {"1P0 1E0"}, Title);
}

const char* MainText = "continue\nrestart\nchoose level\noptions\ncredits\nquit\n";
const char* OptionsText = "display mode\nfull screen\nsound\nmusic\naccept\ncancel\n";
const char* AboutText = "game\nedition\nlicence\nauthor\n";

// A display of three modes stands in for the real one.
TDisplayTable Display;

void InstallDisplay() {
  Display = TDisplayTable{};
  for (auto [W, H] : {std::pair{640, 480}, std::pair{800, 600}, std::pair{1024, 768}})
    Display.Entries.push_back({TDisplaySetting{W, H, 32, 60}, true});
  Display.Desktop = Display.Current = TDisplaySetting{1024, 768, 32, 60};
  InstallDisplayTable(&Display);
}

// The size the last application of the display mode gave the screen.
std::string AppliedMode() { return IntToStr(Screen.Width) + "x" + IntToStr(Screen.Height); }
// Display requests (switches and returns to the desktop) so far.
int32_t DisplayRequests() { return Display.Changes + Display.Restores; }
const char* const AppliedBefore = "800x600";  // applied by every test's set-up

// The game's states as the menus see them.
enum TState { sNoLevel, sPlaying, sPaused, sWon, sWonHidden };

const char* StateName(TState S) {
  const char* Names[] = {"no level", "playing", "paused", "won", "won, menu hidden"};
  return Names[S];
}

TState CurrentState() {
  if (!InGame) return sNoLevel;
  if (LevelComplete) return MainMenu->Visible ? sWon : sWonHidden;
  return MainMenu->Visible ? sPaused : sPlaying;
}

// One update step of the menus given the key presses, in this order.
void Press(std::initializer_list<uint32_t> Codes) {
  UpdateMenus(StepMilliseconds, std::vector<uint32_t>(Codes));
}
void Step() { UpdateMenus(StepMilliseconds); }
void Choose() { Press({VK_RETURN}); }
void Escape() { Press({VK_ESCAPE}); }
// Moves the highlight of the active page to Index with the down key.
void Highlight(int32_t Index) {
  for (int I = 0; I < 64 && ActiveMenu->Selected != Index; I++) Press({VK_DOWN});
  ASSERT_EQ(ActiveMenu->Selected, Index);
}
// Main entry 2, then the level at Index of the first page.
void ChooseLevel(int32_t Index) {
  Highlight(2);
  Choose();
  ASSERT_EQ(ActiveMenu, LevelMenu);
  Highlight(Index);
  Choose();
}

// Puts the game into State through the menus.
void Reach(TState State) {
  if (State == sNoLevel) return;
  ChooseLevel(0);
  ASSERT_EQ(CurrentState(), sPlaying);
  if (State == sPaused) Escape();
  if (State == sWon || State == sWonHidden) {
    // The piece lands on the exit, one hop from the start.
    ReactToEntry(Map->EnterCell(0, 1));
  }
  if (State == sWonHidden) Escape();
  ASSERT_EQ(CurrentState(), State);
  Sounds.clear();
}


class Menus : public testing::Test {
 protected:
  void SetUp() override {
    Dir.Chdir();
    WriteMenus(MainText, OptionsText, AboutText);
    Dir.Write("maps/a-hop.txt", LevelText("Hop"));
    Dir.Write("maps/b-step.txt", LevelText("Step"));
    ResetGlobals();
    LoadMenus();
  }

  void TearDown() override {
    EndLevel();
    StopMusic();
    InstallDisplayTable(nullptr);
    SoundObserver = nullptr;
  }

  void WriteMenus(const char* Main, const char* Options, const char* About) {
    if (Main) Dir.Write("menus/main.txt", Main);
    if (Options) Dir.Write("menus/options.txt", Options);
    if (About) Dir.Write("menus/about.txt", About);
  }

  static void ResetGlobals() {
    EndLevel();
    ClearInput();
    QuitRequested = false;
    LevelComplete = false;
    MapFileName.clear();
    SoundOn = true;
    MusicOn = false;
    BackColor = MakeColor(0, 0, 0, 0);
    InstallDisplay();
    EnumDisplayModes(Screen);
    Screen.Modes.Index = 2;
    Screen.Fullscreen = false;
    ApplyScreenMode(Screen);
    StopMusic();
    MapList = std::make_unique<TMapList>();
    Sounds.clear();
    SoundObserver = RecordSound;
  }

  test::TTempDir Dir;
};

// ------------------------------------------------------------------ start-up

TEST_F(Menus, StartUpShowsMainPageWithEntryTwoHighlightedRisingIntoView) {
  EXPECT_TRUE(MainMenu->Visible);
  EXPECT_EQ(ActiveMenu, MainMenu);
  EXPECT_EQ(MainMenu->Selected, 2);
  EXPECT_EQ(CurrentState(), sNoLevel);
  ASSERT_EQ(MainMenu->Elements.size(), 6u);
  EXPECT_EQ(MainMenu->Elements[2]->Caption, "choose level");
  // Entries start in the colour BackColor had when they were made.
  EXPECT_EQ(MainMenu->Elements[0]->Color.A, 0.0f);

  struct Page {
    TMenu* Menu;
    float X;
    bool Visible;
  } Pages[] = {{MainMenu, -0.9f, true},
               {LevelMenu, -0.5f, false},
               {OptionsMenu, -0.5f, false},
               {AboutMenu, -0.5f, false}};
  for (const Page& P : Pages) {
    EXPECT_EQ(P.Menu->Position.X, P.X);
    EXPECT_EQ(P.Menu->Position.Y, -1.0f);
    EXPECT_EQ(P.Menu->Visible, P.Visible);
  }
  EXPECT_TRUE(LevelMenu->Elements.empty());

  Step();
  EXPECT_FLOAT_EQ(MainMenu->Position.Y, -0.975f);
  EXPECT_FLOAT_EQ(LevelMenu->Position.Y, -0.975f);
  for (int I = 0; I < 40; I++) Step();
  EXPECT_EQ(MainMenu->Position.Y, -0.1f);
  EXPECT_EQ(LevelMenu->Position.Y, -0.7f);
  EXPECT_TRUE(Sounds.empty());
}

TEST_F(Menus, HighlightedEntryGoldenOthersWhite) {
  Step();
  for (size_t I = 0; I < MainMenu->Elements.size(); I++) {
    const TColor& C = MainMenu->Elements[I]->Color;
    SCOPED_TRACE(I);
    EXPECT_EQ(C.R, 1.0f);
    EXPECT_EQ(C.G, I == 2 ? 0.8f : 1.0f);
    EXPECT_EQ(C.B, I == 2 ? 0.1f : 1.0f);
    EXPECT_EQ(C.A, 1.0f);
  }
}

TEST_F(Menus, PagesSlideByAFixedStepAndComeToRestExactly) {
  for (int I = 0; I < 40; I++) Step();
  MainMenu->Toggle();
  Step();
  EXPECT_FLOAT_EQ(MainMenu->Position.Y, -0.125f);
  for (int I = 0; I < 30; I++) Step();
  EXPECT_EQ(MainMenu->Position.Y, -0.7f);
  MainMenu->Toggle();
  Step();
  EXPECT_FLOAT_EQ(MainMenu->Position.Y, -0.675f);
  for (int I = 0; I < 30; I++) Step();
  EXPECT_EQ(MainMenu->Position.Y, -0.1f);
}

TEST_F(Menus, EntriesStackOneGlyphHeightApart) {
  Dir.Write("menus/six.txt", "one\ntwo\n\nfour\r\nfive\nsix");
  TMenu Page("menus/six.txt", MakeVector(0, 0, 0));
  ASSERT_EQ(Page.Elements.size(), 6u);
  const float Ys[] = {-0.5f, -0.55f, -0.6f, -0.65f, -0.7f, -0.75f};
  for (size_t I = 0; I < 6; I++) {
    EXPECT_FLOAT_EQ(Page.Elements[I]->Y, Ys[I]);
    EXPECT_EQ(Page.Elements[I]->X, 0.0f);
  }
  EXPECT_EQ(Page.Elements[2]->Caption, "");
  EXPECT_EQ(Page.Elements[3]->Caption, "four");
  EXPECT_EQ(Page.Elements[5]->Caption, "six");
  EXPECT_FALSE(Page.Visible);
  EXPECT_EQ(Page.Selected, 0);
}

TEST_F(Menus, AHugeMenuFileIsCutToWhatAPageCanShow) {
  // A megabyte-long line and a hundred thousand lines: every page is laid
  // out at every frame, so each entry keeps 256 characters and a page 256
  // entries.
  Dir.Write("menus/long.txt", "first\n" + std::string(1000000, 'x') + "\nthird\n");
  TMenu Long("menus/long.txt", MakeVector(0, 0, 0));
  ASSERT_EQ(Long.Elements.size(), 3u);
  EXPECT_EQ(Long.Elements[1]->Caption, std::string(TMenu::MaxEntryLength, 'x'));
  EXPECT_EQ(Long.Elements[2]->Caption, "third");
  std::string Many;
  for (int i = 0; i < 100000; i++) Many += "entry\n";
  Dir.Write("menus/many.txt", Many);
  TMenu Tall("menus/many.txt", MakeVector(0, 0, 0));
  EXPECT_EQ(Tall.Elements.size(), TMenu::MaxPageEntries);
}

// ------------------------------------------------------------------ highlight

TEST_F(Menus, UpThreeTimesWrapsToTheLastEntry) {
  const int32_t Expected[] = {1, 0, 5};
  for (int32_t Want : Expected) {
    Press({VK_UP});
    EXPECT_EQ(MainMenu->Selected, Want);
  }
  EXPECT_EQ(Sounds, (std::vector<uint16_t>{6, 6, 6}));
  Press({VK_DOWN});
  EXPECT_EQ(MainMenu->Selected, 0);
}

TEST_F(Menus, LettersWAndSMoveLikeTheArrows) {
  Press({'W'});
  EXPECT_EQ(MainMenu->Selected, 1);
  Press({'S'});
  Press({'S'});
  EXPECT_EQ(MainMenu->Selected, 3);
  EXPECT_EQ(Sounds.size(), 3u);
}

TEST_F(Menus, PressesOfOneStepActInTheOrderTheyCame) {
  // Up then down, both before one step: each moves the highlight, as two
  // taps a step apart would.
  Press({VK_UP, VK_DOWN});
  EXPECT_EQ(MainMenu->Selected, 2);
  EXPECT_EQ(Sounds.size(), 2u);
  // Down then return: the entry below "choose level" is chosen, the options.
  Press({VK_DOWN, VK_RETURN});
  EXPECT_EQ(ActiveMenu, OptionsMenu);
}

TEST_F(Menus, EightTapsBeforeAStepMoveTheHighlightEightEntries) {
  // Six entries: from entry 2, eight down lands on entry 4.
  Press({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN});
  EXPECT_EQ(MainMenu->Selected, 4);
  EXPECT_EQ(Sounds.size(), 8u);
}

TEST_F(Menus, AKeyTappedBetweenTwoStepsIsSeenByTheNextStepOnly) {
  // Down and up again before the step, as the window reports a quick tap.
  WindowProc(nullptr, WM_KEYDOWN, VK_DOWN, 0);
  WindowProc(nullptr, WM_KEYUP, VK_DOWN, 0);
  for (int I = 0; I < 5; I++) UpdateGame(StepMilliseconds, TakeStepInput());
  EXPECT_EQ(MainMenu->Selected, 3);
}

// ------------------------------------------------------------------ transitions

struct TTransition {
  const char* Event;
  TState From;
  std::function<void()> Do;
  TState To;
};

void PrintTo(const TTransition& T, std::ostream* Out) {
  *Out << StateName(T.From) << ", " << T.Event << " -> " << StateName(T.To);
}

class MenuTransitions : public Menus, public testing::WithParamInterface<TTransition> {};

void ChooseMain(int32_t Entry) {
  ActiveMenu->Selected = Entry;
  Press({VK_RETURN});
}

const TTransition Transitions[] = {
    {"a level chosen", sNoLevel, [] { ChooseLevel(1); }, sPlaying},
    {"a level chosen", sPaused, [] { ChooseLevel(1); }, sPlaying},
    {"a level chosen", sWon, [] { ChooseLevel(1); }, sPlaying},
    {"restart", sPaused, [] { ChooseMain(1); }, sPlaying},
    {"restart", sWon, [] { ChooseMain(1); }, sPlaying},
    {"escape", sPlaying, [] { Press({VK_ESCAPE}); }, sPaused},
    {"escape", sPaused, [] { Press({VK_ESCAPE}); }, sPlaying},
    {"continue", sPaused, [] { ChooseMain(0); }, sPlaying},
    {"escape", sWon, [] { Press({VK_ESCAPE}); }, sWonHidden},
    {"escape", sWonHidden, [] { Press({VK_ESCAPE}); }, sWon},
    {"continue", sWon, [] { ChooseMain(0); }, sWon},
    {"continue", sNoLevel, [] { ChooseMain(0); }, sNoLevel},
    {"restart", sNoLevel, [] { ChooseMain(1); }, sNoLevel},
    {"escape", sNoLevel, [] { Press({VK_ESCAPE}); }, sNoLevel},
};

TEST_P(MenuTransitions, LeadsToTheStateOfTheTable) {
  const TTransition& T = GetParam();
  Reach(T.From);
  if (HasFatalFailure()) return;
  T.Do();
  EXPECT_EQ(CurrentState(), T.To) << StateName(CurrentState());
  EXPECT_EQ(ActiveMenu, MainMenu);
  EXPECT_FALSE(LevelMenu->Visible);
  EXPECT_FALSE(QuitRequested);
  // Every choose and back plays the command sound, whatever it does.
  ASSERT_FALSE(Sounds.empty());
  EXPECT_EQ(Sounds.back(), 7);
  if (T.To == sPlaying) {
    EXPECT_FALSE(LevelComplete);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, MenuTransitions, testing::ValuesIn(Transitions),
                         [](const testing::TestParamInfo<TTransition>& Info) {
                           std::string Name = std::string(StateName(Info.param.From)) + " " +
                                              Info.param.Event + " " + StateName(Info.param.To);
                           for (char& C : Name)
                             if (!isalnum(static_cast<unsigned char>(C))) C = '_';
                           return Name + "_" + std::to_string(Info.index);
                         });

TEST_F(Menus, QuitEndsTheGameFromEveryStateWithTheMenuShown) {
  for (TState From : {sNoLevel, sPaused, sWon}) {
    SCOPED_TRACE(StateName(From));
    EndLevel();
    QuitRequested = false;
    LoadMenus();
    Reach(From);
    ChooseMain(5);
    EXPECT_TRUE(QuitRequested);
    EXPECT_EQ(Sounds, std::vector<uint16_t>{7});
  }
}

TEST_F(Menus, ChoosingALevelStartsItAndHidesBothPages) {
  ChooseLevel(1);
  EXPECT_EQ(MapFileName, "maps/b-step.txt");
  EXPECT_FALSE(MainMenu->Visible);
  EXPECT_FALSE(LevelMenu->Visible);
  EXPECT_EQ(ActiveMenu, MainMenu);
  ASSERT_TRUE(Map);
  EXPECT_EQ(Map->ColHigh, 1);
}

TEST_F(Menus, DuringPlayOnlyEscapeIsRead) {
  Reach(sPlaying);
  Press({VK_UP, VK_RETURN});
  EXPECT_EQ(CurrentState(), sPlaying);
  EXPECT_TRUE(Sounds.empty());
  Escape();
  EXPECT_EQ(CurrentState(), sPaused);
}

TEST_F(Menus, PauseStopsTheWorldAndResumeGoesOnFromThere) {
  Reach(sPlaying);
  Escape();
  ASSERT_EQ(CurrentState(), sPaused);
  Map->VisitCount = 3;  // what play had reached
  const float Time = TotalTime;
  for (int I = 0; I < 10; I++) UpdateGame(StepMilliseconds);
  EXPECT_EQ(CurrentState(), sPaused);
  EXPECT_FLOAT_EQ(TotalTime, Time + 250);
  Escape();
  EXPECT_EQ(CurrentState(), sPlaying);
  EXPECT_EQ(Map->VisitCount, 3);
  EXPECT_EQ(MapFileName, "maps/a-hop.txt");
}

TEST_F(Menus, AfterAWinContinueDoesNothingRestartStartsAfreshLevelsOpenOnPageOne) {
  Reach(sWon);
  Map->VisitCount = 4;
  ChooseMain(0);
  EXPECT_EQ(CurrentState(), sWon);
  ChooseMain(1);
  EXPECT_EQ(CurrentState(), sPlaying);
  EXPECT_EQ(MapFileName, "maps/a-hop.txt");
  EXPECT_EQ(Map->VisitCount, 0);
  EXPECT_EQ(Sounds, (std::vector<uint16_t>{7, 7}));

  // Won again; the level choice opens on its first page, however it was left.
  ReactToEntry(Map->EnterCell(0, 1));
  ASSERT_EQ(CurrentState(), sWon);
  MapList->Page = 1;
  ChooseMain(2);
  EXPECT_EQ(ActiveMenu, LevelMenu);
  EXPECT_TRUE(LevelMenu->Visible);
  EXPECT_EQ(MapList->Page, 0);
  EXPECT_EQ(CurrentState(), sWon);
}

TEST_F(Menus, LevelThatCannotBeOpenedLeavesEverythingAsItWas) {
  // A level listed, then gone before it is chosen.
  Dir.Write("maps/c-gone.txt", "Gone\n");
  Highlight(2);
  Choose();
  ASSERT_EQ(LevelMenu->Elements.size(), 5u);  // three levels, next, back
  EXPECT_EQ(LevelMenu->Elements[2]->MainText(), "Gone");
  std::filesystem::remove(Dir.Path() / "maps/c-gone.txt");
  Highlight(2);
  Sounds.clear();
  Choose();
  EXPECT_EQ(Sounds, std::vector<uint16_t>{7});
  EXPECT_EQ(CurrentState(), sNoLevel);
  EXPECT_EQ(ActiveMenu, LevelMenu);
  EXPECT_TRUE(LevelMenu->Visible);
  EXPECT_TRUE(MainMenu->Visible);
  EXPECT_EQ(LevelMenu->Elements.size(), 5u);
}

TEST_F(Menus, EscapeLeavesTheLevelChoiceAndKeysReturnToTheMainPage) {
  Highlight(2);
  Choose();
  ASSERT_TRUE(LevelMenu->Visible);
  Escape();
  EXPECT_FALSE(LevelMenu->Visible);
  EXPECT_EQ(ActiveMenu, MainMenu);
  EXPECT_TRUE(MainMenu->Visible);
  Press({VK_UP});
  EXPECT_EQ(MainMenu->Selected, 1);
}

// ------------------------------------------------------------------ options

// Main entry 3: the options page, keys on it, the settings saved.
void OpenOptions() {
  Highlight(3);
  Choose();
  ASSERT_EQ(ActiveMenu, OptionsMenu);
  ASSERT_TRUE(OptionsMenu->Visible);
}

TEST_F(Menus, OptionsEntriesShowTheirSettings) {
  ASSERT_EQ(OptionsMenu->Elements.size(), 6u);
  const auto& E = OptionsMenu->Elements;
  EXPECT_EQ(E[0]->Kind, ekChoice);
  EXPECT_EQ(E[0]->MainText(), "800x600");
  EXPECT_EQ(E[1]->MainText(), "full screen off");
  EXPECT_EQ(E[2]->MainText(), "sound on");
  EXPECT_EQ(E[3]->MainText(), "music off");
  EXPECT_EQ(E[4]->Kind, ekPlain);
  EXPECT_EQ(E[4]->MainText(), "accept");
  // The entries read their settings anew each time.
  SoundOn = false;
  Screen.Modes.Index = 3;
  EXPECT_EQ(E[2]->MainText(), "sound off");
  EXPECT_EQ(E[0]->MainText(), "1024x768");
}

TEST_F(Menus, OptionsEntriesChangeTheirSettings) {
  OpenOptions();
  const int32_t ModeIndexes[] = {3, 1, 2};  // wraps from the last mode to the first
  for (int32_t Want : ModeIndexes) {
    Choose();
    EXPECT_EQ(Screen.Modes.Index, Want);
  }
  Highlight(1);
  Choose();
  EXPECT_TRUE(Screen.Fullscreen);
  Highlight(3);
  Choose();
  EXPECT_TRUE(MusicOn);
  // Nothing is applied before the page is left.
  EXPECT_EQ(ActiveMenu, OptionsMenu);
  EXPECT_FALSE(MusicPlaying);
}

struct TOptionsExit {
  const char* Name;
  std::function<void()> Leave;
  bool Keeps;  // the changes stay and are applied
};

void PrintTo(const TOptionsExit& E, std::ostream* Out) { *Out << E.Name; }

class OptionsExits : public Menus, public testing::WithParamInterface<TOptionsExit> {};

TEST_P(OptionsExits, KeepAndApplyOrRestoreAndApplyNothing) {
  const TOptionsExit& Exit = GetParam();
  OpenOptions();
  Choose();  // display mode 2 -> 3
  Highlight(1);
  Choose();  // full screen on
  Highlight(2);
  Choose();  // sound off
  Highlight(3);
  Choose();  // music on
  ASSERT_EQ(Screen.Modes.Index, 3);
  ASSERT_EQ(AppliedMode(), AppliedBefore);
  const int32_t Requests = DisplayRequests();
  Exit.Leave();

  EXPECT_FALSE(OptionsMenu->Visible);
  EXPECT_EQ(ActiveMenu, MainMenu);
  EXPECT_TRUE(MainMenu->Visible);
  EXPECT_EQ(Screen.Modes.Index, Exit.Keeps ? 3 : 2);
  EXPECT_EQ(Screen.Fullscreen, Exit.Keeps);
  EXPECT_EQ(SoundOn, !Exit.Keeps);
  EXPECT_EQ(MusicOn, Exit.Keeps);
  // Applying takes the music over; cancelling applies nothing.
  EXPECT_EQ(MusicPlaying, Exit.Keeps);
  EXPECT_EQ(AppliedMode(), Exit.Keeps ? "1024x768" : AppliedBefore);
  EXPECT_EQ(DisplayRequests() > Requests, Exit.Keeps);
  EXPECT_EQ(Display.InFullscreen, Exit.Keeps);
}

const TOptionsExit Exits[] = {
    {"Accept", [] { Highlight(4); Choose(); }, true},
    {"Escape", [] { Escape(); }, true},
    {"Cancel", [] { Highlight(5); Choose(); }, false},
};

INSTANTIATE_TEST_SUITE_P(Leaving, OptionsExits, testing::ValuesIn(Exits),
                         [](const testing::TestParamInfo<TOptionsExit>& Info) {
                           return std::string(Info.param.Name);
                         });

TEST_F(Menus, SoundSwitchSilencesTheVeryNextMenuSoundAndCancelBringsItBack) {
  OpenOptions();
  Highlight(2);
  Sounds.clear();
  Choose();  // the command sound plays before the switch turns sound off
  EXPECT_FALSE(SoundOn);
  EXPECT_EQ(Sounds, std::vector<uint16_t>{7});
  Press({VK_DOWN});
  Press({VK_DOWN});
  Press({VK_DOWN});
  ASSERT_EQ(OptionsMenu->Selected, 5);
  Choose();  // cancel, still silent
  EXPECT_EQ(Sounds, std::vector<uint16_t>{7});
  EXPECT_TRUE(SoundOn);
  Press({VK_UP});
  EXPECT_EQ(Sounds, (std::vector<uint16_t>{7, 6}));
}

// ------------------------------------------------------------------ credits

TEST_F(Menus, CreditsShowTheCreditLinesAndNeverHighlight) {
  ASSERT_EQ(AboutMenu->Elements.size(), 4u);
  for (int I = 0; I < 4; I++) {
    EXPECT_EQ(AboutMenu->Elements[I]->Kind, ekCaptionValue);
    EXPECT_EQ(AboutMenu->Elements[I]->Bound<std::string>(), &Credits[I + 2]);
  }

  Highlight(4);
  Choose();
  ASSERT_EQ(ActiveMenu, AboutMenu);
  Sounds.clear();
  Press({VK_DOWN});
  EXPECT_EQ(AboutMenu->Selected, 1);
  EXPECT_EQ(Sounds, std::vector<uint16_t>{6});
  for (const auto& E : AboutMenu->Elements) {
    EXPECT_EQ(E->Color.G, 1.0f);
    EXPECT_EQ(E->Color.B, 1.0f);
  }
}

TEST_F(Menus, ChoosingAnyCreditsEntryOrEscapeClosesThePage) {
  for (int Entry : {0, 3, -1}) {
    SCOPED_TRACE(Entry);
    Highlight(4);
    Choose();
    ASSERT_EQ(ActiveMenu, AboutMenu);
    if (Entry < 0) {
      Escape();
    } else {
      Highlight(Entry);
      Choose();
    }
    EXPECT_FALSE(AboutMenu->Visible);
    EXPECT_EQ(ActiveMenu, MainMenu);
    EXPECT_TRUE(MainMenu->Visible);
  }
}

TEST_F(Menus, ShortCreditsFileBindsOnlyTheEntriesItHas) {
  WriteMenus(nullptr, nullptr, "game\nedition\n");
  LoadMenus();
  ASSERT_EQ(AboutMenu->Elements.size(), 2u);
  EXPECT_EQ(AboutMenu->Elements[1]->Bound<std::string>(), &Credits[3]);
}

// ------------------------------------------------------------------ level page

struct TLevelPage {
  int Levels;
  int Page;
  int FirstLevel;  // list position of the first level entry
  int LevelEntries;
  const char* Next;
  const char* Back;
};

TEST_F(Menus, LevelPageShowsFiveLevelsFourApartThenNextAndBack) {
  const TLevelPage Cases[] = {
      {0, 0, 0, 0, "next   0", "back   0"},
      {3, 0, 0, 3, "next   0", "back   0"},
      {7, 0, 0, 5, "next   1", "back   0"},
      {7, 1, 4, 3, "next   0", "back   1"},
      {9, 1, 4, 5, "next   1", "back   1"},
      {9, 2, 8, 1, "next   0", "back   2"},
  };
  for (const TLevelPage& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Levels << " levels, page " << C.Page);
    MapList = std::make_unique<TMapList>();
    for (int I = 0; I < C.Levels; I++) MapList->AddFile("maps/l" + std::to_string(I) + ".txt");
    MapList->Page = C.Page;
    LevelMenu->Selected = 3;
    LevelMenu->BuildLevelPage();
    const auto& E = LevelMenu->Elements;
    ASSERT_EQ(E.size(), static_cast<size_t>(C.LevelEntries + 2));
    for (int K = 0; K < C.LevelEntries; K++) {
      EXPECT_EQ(E[K]->Kind, ekLevel);
      EXPECT_EQ(E[K]->Caption, "");
      EXPECT_EQ(E[K]->Bound<TMapInfo>(), &MapList->Items[C.FirstLevel + K]);
      EXPECT_EQ(E[K]->MainText(), "maps/l" + std::to_string(C.FirstLevel + K));
    }
    EXPECT_EQ(E[C.LevelEntries]->Caption, C.Next);
    EXPECT_EQ(E[C.LevelEntries + 1]->Caption, C.Back);
    EXPECT_EQ(E[C.LevelEntries + 1]->Kind, ekPlain);
    EXPECT_FLOAT_EQ(E.back()->Y, -0.5f - 0.05f * (C.LevelEntries + 1));
    EXPECT_EQ(LevelMenu->Selected, 3);
  }
}

TEST_F(Menus, LevelEntryShowsTitleAndComment) {
  Highlight(2);
  Choose();
  ASSERT_EQ(LevelMenu->Elements.size(), 4u);
  EXPECT_EQ(LevelMenu->Elements[0]->MainText(), "Hop");
  const TMapInfo* Info = LevelMenu->Elements[1]->Bound<TMapInfo>();
  ASSERT_NE(Info, nullptr);
  EXPECT_EQ(Info->Title, "Step");
  EXPECT_EQ(Info->Comment, "made for a test");
}

TEST_F(Menus, NextAndBackTurnThePagesOfSevenLevels) {
  for (char C = 'c'; C <= 'g'; C++) Dir.Write(std::string("maps/") + C + ".txt", LevelText(std::string(1, C)));
  Highlight(2);
  Choose();
  ASSERT_EQ(LevelMenu->Elements.size(), 7u);
  EXPECT_EQ(LevelMenu->Elements[5]->Caption, "next   1");

  Highlight(5);
  Choose();
  ASSERT_EQ(LevelMenu->Elements.size(), 5u);
  EXPECT_EQ(LevelMenu->Elements[0]->MainText(), "e");  // the fifth level
  EXPECT_EQ(LevelMenu->Elements[2]->MainText(), "g");
  EXPECT_EQ(LevelMenu->Elements[3]->Caption, "next   0");
  EXPECT_EQ(LevelMenu->Elements[4]->Caption, "back   1");
  // The highlight stayed on 5, past the shorter page: the next step wraps it.
  Sounds.clear();
  Step();
  EXPECT_EQ(LevelMenu->Selected, 0);
  EXPECT_EQ(Sounds, std::vector<uint16_t>{6});

  Highlight(3);
  Choose();  // next on the last page keeps it
  EXPECT_EQ(MapList->Page, 1);
  EXPECT_EQ(LevelMenu->Elements[0]->MainText(), "e");
  Highlight(4);
  Choose();
  EXPECT_EQ(MapList->Page, 0);
  EXPECT_EQ(LevelMenu->Elements[0]->MainText(), "Hop");
  EXPECT_EQ(LevelMenu->Elements[5]->Caption, "next   1");
}

TEST_F(Menus, OpeningTheLevelChoiceReadsTheFolderAnewOnTheFirstPage) {
  for (char C = 'c'; C <= 'f'; C++) Dir.Write(std::string("maps/") + C + ".txt", LevelText(std::string(1, C)));
  Highlight(2);
  Choose();
  Highlight(5);
  Choose();
  ASSERT_EQ(MapList->Page, 1);
  Escape();
  Dir.Write("maps/0-new.txt", LevelText("New"));
  Press({VK_RETURN});  // the main page still highlights entry 2
  EXPECT_EQ(MapList->Page, 0);
  ASSERT_EQ(MapList->Items.size(), 7u);
  EXPECT_EQ(LevelMenu->Elements[0]->MainText(), "New");
  EXPECT_EQ(LevelMenu->Elements[5]->Caption, "next   1");
}

// The level page is made in code from the level list alone: no file of the
// run folder, whatever its name, puts entries on it.
TEST_F(Menus, TheLevelPageHoldsOnlyTheLevelsAndItsTwoTurns) {
  for (const char* Name : {"null", "menus/levels.txt", "menus/null"})
    Dir.Write(Name, "stray entry\nanother\n");
  LoadMenus();
  EXPECT_TRUE(LevelMenu->Elements.empty()) << "nothing before it is shown";
  Highlight(2);
  Choose();
  ASSERT_EQ(LevelMenu->Elements.size(), 4u);
  EXPECT_EQ(LevelMenu->Elements[0]->MainText(), "Hop");
  EXPECT_EQ(LevelMenu->Elements[1]->MainText(), "Step");
  EXPECT_EQ(LevelMenu->Elements[2]->Caption, "next   0");
  EXPECT_EQ(LevelMenu->Elements[3]->Caption, "back   0");
}

// ------------------------------------------------------------------ bad input

TEST_F(Menus, MissingMenuFilesGiveEmptyPagesThatActByIndex) {
  std::filesystem::remove_all(Dir.Path() / "menus");
  LoadMenus();
  EXPECT_TRUE(MainMenu->Elements.empty());
  EXPECT_TRUE(OptionsMenu->Elements.empty());
  EXPECT_TRUE(AboutMenu->Elements.empty());

  Step();  // the highlight settles at 0
  EXPECT_EQ(MainMenu->Selected, 0);
  EXPECT_EQ(Sounds, std::vector<uint16_t>{6});
  Press({VK_UP});
  EXPECT_EQ(MainMenu->Selected, -1);
  Sounds.clear();
  Choose();  // index -1 is no entry: only the sound
  EXPECT_EQ(MainMenu->Selected, -1);
  EXPECT_EQ(Sounds, std::vector<uint16_t>{7});
  EXPECT_FALSE(QuitRequested);
  EXPECT_EQ(ActiveMenu, MainMenu);

  // With a level in play, index 0 still resumes it.
  ASSERT_TRUE(StartLevel("maps/a-hop.txt"));
  Press({VK_DOWN});
  ASSERT_EQ(MainMenu->Selected, 0);
  Choose();
  EXPECT_EQ(CurrentState(), sPlaying);
  Escape();

  // The options page acts through its bindings, which it does not have.
  OpenMenu(OptionsMenu);
  SaveOptionsSnapshot();
  for (int32_t Index : {-1, 0}) {
    OptionsMenu->Selected = Index;
    MenuCommand(true);
    EXPECT_EQ(Screen.Modes.Index, 2);
    EXPECT_EQ(ActiveMenu, OptionsMenu);
  }
  OptionsMenu->Selected = 5;
  MenuCommand(true);  // cancel is by index
  EXPECT_EQ(ActiveMenu, MainMenu);
  EXPECT_FALSE(OptionsMenu->Visible);

  // The level page always has 'next' and 'back'.
  OpenMenu(LevelMenu);
  EXPECT_EQ(LevelMenu->Elements.size(), 4u);
}

TEST_F(Menus, ShortOptionsFileLeavesUnboundSettingsAlone) {
  WriteMenus(nullptr, "display mode\nfull screen\n", nullptr);
  LoadMenus();
  OpenOptions();
  OptionsMenu->Selected = 2;  // what the entry for sound would be
  MenuCommand(true);
  EXPECT_TRUE(SoundOn);
  OptionsMenu->Selected = 1;
  MenuCommand(true);
  EXPECT_TRUE(Screen.Fullscreen);
}

TEST_F(Menus, ChoiceShowsEmptyTextForAnEmptyListOrAnIndexOutsideIt) {
  struct Case {
    std::vector<std::string> Items;
    int32_t Index;
    const char* Shown;
  } Cases[] = {
      {{}, 0, ""},          {{}, 1, ""},     {{"a", "b", "c"}, 0, ""}, {{"a", "b", "c"}, 4, ""},
      {{"a", "b", "c"}, -1, ""}, {{"a", "b", "c"}, 1, "a"}, {{"a", "b", "c"}, 3, "c"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Index);
    TSelect List{C.Items, C.Index};
    TMenuElement E;
    E.Caption = "never shown";
    E.Bind(&List);
    EXPECT_EQ(E.MainText(), C.Shown);
  }
}

// The menu files the game ships with.
TEST(ShippedMenus, HoldTheEntriesTheirRolesNeedInCaptionsTheFontCanPrint) {
  struct File {
    const char* Name;
    size_t Lines;
    size_t MaxLength;  // the main page must not run under the sub-pages
  } Files[] = {{"main.txt", 6, 13}, {"options.txt", 6, 40}, {"about.txt", 4, 10}};
  for (const File& F : Files) {
    SCOPED_TRACE(F.Name);
    const std::string Path = (test::SourceDir() / "data/menus" / F.Name).string();
    TMenu Page(Path, MakeVector(0, 0, 0));
    ASSERT_EQ(Page.Elements.size(), F.Lines);
    for (const auto& E : Page.Elements) {
      std::string Printed;  // the caption without its colour codes
      for (size_t I = 0; I < E->Caption.size(); I++) {
        if (E->Caption[I] == '^') {
          I++;
          continue;
        }
        Printed += E->Caption[I];
      }
      EXPECT_FALSE(Printed.empty());
      EXPECT_LE(Printed.size(), F.MaxLength) << Printed;
      for (char C : Printed)
        EXPECT_TRUE(isalnum(static_cast<unsigned char>(C)) || C == ')' || C == '.' || C == ' ')
            << Printed;
    }
  }
}

}  // namespace
