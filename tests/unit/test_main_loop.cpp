// The spine: fixed 25 ms update steps with the remainder carried, the level
// start and end, and what each game state advances.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/e_clock.h"
#include "menus/e_menu.h"
#include "menus/e_menus_actions.h"
#include "shell/e_main.h"
#include "sound/e_sound.h"
#include "test_support.h"
#include "world/e_level.h"
#include "world/e_map.h"

using namespace quendal;

namespace {

class MainLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    // Pages without menu files: the menus run in every step but hold no entries.
    LoadMenus();
    TotalTime = 0;
    AnimPhase = 0;
    LevelComplete = false;
    EndLevel();
  }
  void TearDown() override { EndLevel(); }
};

TEST_F(MainLoop, StepAccounting) {
  struct {
    uint32_t Last, Current;
    uint32_t Steps, NewLast;
  } Cases[] = {
      {1000, 1024, 0, 1000},              // 24 ms: no step, all of it carries
      {1000, 1060, 2, 1050},              // 60 ms: two steps, 10 ms carry
      {1000, 1025, 1, 1025},              // exactly one step
      {0xFFFFFFF0u, 0x00000014u, 1, 0x00000009u},  // the 32-bit clock wraps: 36 ms
      {500, 500 + 25 * 8 + 7, 8, 500 + 25 * 8},  // eight steps are caught up
      // A long stall: eight steps, the rest let go of but the part of a step.
      {500, 500 + 25 * 400 + 7, 8, 500 + 25 * 400},
  };
  for (const auto& C : Cases) {
    TotalTime = 0;
    uint32_t Last = C.Last;
    EXPECT_EQ(RunUpdateSteps(C.Current, Last), C.Steps);
    EXPECT_EQ(Last, C.NewLast);
    EXPECT_FLOAT_EQ(TotalTime, 25.0f * C.Steps);
  }
}

TEST_F(MainLoop, ASlowStepCannotMakeTheGameFallFurtherBehind) {
  // Each step costs 40 ms of the clock, more than the 25 ms it stands for,
  // and each frame 5 ms. The time one pass takes, which is how late a key
  // press is seen, must stay bounded however long the game runs.
  uint32_t Now = 1000, Last = 1000 - 25;
  uint32_t Longest = 0;
  for (int Pass = 0; Pass < 500; Pass++) {
    const uint32_t Steps = RunUpdateSteps(Now, Last);
    const uint32_t Took = 40 * Steps + 5;
    Longest = std::max(Longest, Took);
    Now += Took;
    EXPECT_LT(Now - Last, 25 + Took) << "pass " << Pass;
  }
  EXPECT_LE(Longest, 40 * MaxCatchUpSteps + 5);
}

TEST_F(MainLoop, TheRemainderCarriesIntoTheNextPass) {
  uint32_t Last = 0;
  uint32_t Total = 0;
  for (uint32_t Now = 24; Now <= 24 * 25; Now += 24) Total += RunUpdateSteps(Now, Last);
  EXPECT_EQ(Total, 24u);  // 600 ms in passes of 24 ms make exactly 24 steps
}

TEST_F(MainLoop, TheFirstPassCatchesUpStartUp) {
  // LastTime starts 25 ms before start-up, so a start-up that took 130 ms is
  // caught up with (130 + 25) div 25 steps, and one that took none with one.
  uint32_t Last = 5000 - 25;
  EXPECT_EQ(RunUpdateSteps(5000 + 130, Last), 6u);
  Last = 5000 - 25;
  EXPECT_EQ(RunUpdateSteps(5000, Last), 1u);
}

TEST_F(MainLoop, ClockFromCounterRoundsToNearestEven) {
  EXPECT_EQ(CounterToMilliseconds(1500, 1000), 1500u);
  EXPECT_EQ(CounterToMilliseconds(1, 2000), 0u);   // 0.5 -> 0
  EXPECT_EQ(CounterToMilliseconds(3, 2000), 2u);   // 1.5 -> 2
  EXPECT_EQ(CounterToMilliseconds(5, 2000), 2u);   // 2.5 -> 2
  EXPECT_EQ(CounterToMilliseconds(7, 4000), 2u);   // 1.75 -> 2
  // Only the low 32 bits are kept.
  EXPECT_EQ(CounterToMilliseconds(4294967296ull + 3, 1000), 3u);
  EXPECT_EQ(CounterToMilliseconds(4294967296ull * 2 + 1000, 1000), 1000u);
}

TEST_F(MainLoop, ANanosecondClockKeepsCountingPastTwoHundredAndThirteenDays) {
  // 2^64 / 1000 ticks of a nanosecond counter is where Counter x 1000 no
  // longer fits in 64 bits; the clock must run on smoothly through it, one
  // 25 ms step at a time, so that each pass runs one update step.
  const uint64_t Nanosecond = 1000000000u;
  const uint64_t Wrap = UINT64_MAX / 1000;
  uint32_t Last = CounterToMilliseconds(Wrap - 40 * 25000000ull, Nanosecond);
  for (int k = -39; k <= 40; k++) {
    const uint64_t Counter = Wrap + static_cast<int64_t>(k) * 25000000;
    uint32_t Stepped = Last;
    EXPECT_EQ(RunUpdateSteps(CounterToMilliseconds(Counter, Nanosecond), Stepped), 1u) << k;
    EXPECT_EQ(Stepped - Last, 25u) << k;
    Last = Stepped;
  }
  // Exact at the very end of the counter: 18446744073709.551615 ms rounds up.
  EXPECT_EQ(CounterToMilliseconds(UINT64_MAX, Nanosecond),
            static_cast<uint32_t>(18446744073710ull % 4294967296ull));
  // A counter of 10 MHz, half a millisecond past a whole second: ties to even.
  EXPECT_EQ(CounterToMilliseconds(10000000ull * 500000 + 5000, 10000000),
            static_cast<uint32_t>(500000000ull % 4294967296ull));
  EXPECT_EQ(CounterToMilliseconds(10000000ull * 500000 + 15000, 10000000),
            static_cast<uint32_t>(500000002ull % 4294967296ull));
}

const char* Level = "t\nc\n5\n0\n2 2\n-\n   1P0  2.0\n   1.0  1E0\n";

TEST_F(MainLoop, StartLevelOnAMissingFileKeepsTheLevelInPlay) {
  test::TTempDir Dir;
  ASSERT_TRUE(StartLevel(Dir.Write("a.txt", Level)));
  TMap* Before = Map.get();
  LevelComplete = true;
  EXPECT_FALSE(StartLevel((Dir.Path() / "missing.txt").string()));
  EXPECT_TRUE(InGame);
  EXPECT_EQ(Map.get(), Before);
  EXPECT_TRUE(LevelComplete);  // nothing at all changed
}

TEST_F(MainLoop, StartLevelWithoutAPlayableGridKeepsTheLevelInPlay) {
  test::TTempDir Dir;
  ASSERT_TRUE(StartLevel(Dir.Write("a.txt", Level)));
  const std::string First = MapFileName;
  TMap* Before = Map.get();
  EXPECT_FALSE(StartLevel(Dir.Write("b.txt", "t\nc\n5\n0\n0 4\n-\n")));
  EXPECT_EQ(Map.get(), Before);
  EXPECT_EQ(MapFileName, First);
}

// A level file the game cannot play is the player's to mend: StartLevel
// refuses it with the reader's own words (as quendal-solve prints them),
// and the level in play goes on untouched.
TEST_F(MainLoop, AnUnplayableLevelIsRefusedWithItsFaultAndTheLevelInPlayStays) {
  test::TTempDir Dir;
  const std::string Big = "t\nc\n5\n0\n1025 1025\n-\n";
  struct {
    const char* Name;
    std::string Text;
    const char* Fault;  // after the file's name
  } Cases[] = {
      {"typo-limit.txt", "t\nc\n1O\n0\n1 2\n-\n   1P0  1E0\n",
       ":3: error: the visit limit: \"1O\" is not a whole number"},
      {"empty.txt", "",
       ":1: error: a grid of 0 rows and 0 columns cannot be played (at least 1 of each, 1048576 "
       "cells at most)"},
      {"garbage.txt", "\x01\x02\xff\nxyz\n%%%\n",
       ":3: error: the visit limit: \"%%%\" is not a whole number"},
      {"no-cells.txt", "t\nc\n5\n0\n0 4\n-\n",
       ":5: error: a grid of 0 rows and 4 columns cannot be played (at least 1 of each, 1048576 "
       "cells at most)"},
      {"too-big.txt", Big,
       ":5: error: a grid of 1025 rows and 1025 columns cannot be played (at least 1 of each, "
       "1048576 cells at most)"},
  };
  ASSERT_TRUE(StartLevel(Dir.Write("a.txt", Level)));
  const std::string First = MapFileName;
  TMap* Before = Map.get();
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    LevelFault.clear();
    const std::string File = Dir.Write(C.Name, C.Text);
    EXPECT_FALSE(StartLevel(File));
    EXPECT_EQ(LevelFault, File + C.Fault);
    EXPECT_TRUE(InGame);
    EXPECT_EQ(Map.get(), Before);
    EXPECT_EQ(MapFileName, First);
  }
  LevelFault.clear();
  const std::string Missing = (Dir.Path() / "missing.txt").string();
  EXPECT_FALSE(StartLevel(Missing));
  EXPECT_EQ(LevelFault, Missing + ": error: cannot be opened");
  LevelFault.clear();
}

TEST_F(MainLoop, StartLevelReplacesTheLevelInPlay) {
  test::TTempDir Dir;
  ASSERT_TRUE(StartLevel(Dir.Write("a.txt", Level)));
  LevelComplete = true;
  const std::string Second = Dir.Write("b.txt", "t\nc\n9\n0\n1 2\n-\n   1P0  1E0\n");
  ASSERT_TRUE(StartLevel(Second));
  EXPECT_TRUE(InGame);
  EXPECT_FALSE(LevelComplete);
  EXPECT_EQ(MapFileName, Second);
  EXPECT_EQ(Map->VisitLimit, 9);
  EXPECT_EQ(Map->ColHigh, 1);
}

TEST_F(MainLoop, EndLevelFreesTheLevelObjects) {
  test::TTempDir Dir;
  ASSERT_TRUE(StartLevel(Dir.Write("a.txt", Level)));
  EndLevel();
  EXPECT_FALSE(InGame);
  EXPECT_EQ(Map, nullptr);
  EXPECT_EQ(Player, nullptr);
  EXPECT_EQ(Particles, nullptr);
}

// What one update step moves in each state: the world (here, the cells
// growing out of the ground) only while playing or won.
TEST_F(MainLoop, WhatEachStateAdvances) {
  test::TTempDir Dir;
  struct {
    const char* State;
    bool MenuShown, Won;
    bool WorldMoves;
  } Cases[] = {
      {"playing", false, false, true},
      {"paused", true, false, false},
      {"won", true, true, true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.State);
    ASSERT_TRUE(StartLevel(Dir.Write("a.txt", Level)));
    MainMenu->Visible = C.MenuShown;
    LevelComplete = C.Won;
    const float Time = TotalTime;
    for (int i = 0; i < 10; i++) UpdateGame(25.0f);
    EXPECT_FLOAT_EQ(TotalTime, Time + 250.0f);
    EXPECT_FLOAT_EQ(AnimPhase, TotalTime * 0.0005f);
    const float Z = Map->Cell(0, 1).Position.Z;
    if (C.WorldMoves)
      EXPECT_GT(Z, 0.0f);
    else
      EXPECT_EQ(Z, 0.0f);
  }
}

// The rules only report an entry; the game answers it: the exit taken within
// the limit sets LevelComplete, shows the main menu and plays its sound.
TEST_F(MainLoop, TheGameAnswersWhatAnEntryReports) {
  static std::vector<uint16_t> Heard;
  SoundOn = true;
  SoundObserver = [](uint16_t N) { Heard.push_back(N); };
  struct {
    int32_t Limit, Count;
    bool Wins;
  } Cases[] = {{3, 3, true}, {3, 2, true}, {3, 4, false}, {0, 0, true}, {-1, 0, false}};
  for (const auto& C : Cases) {
    TMap M;
    ASSERT_TRUE(M.ParseText("t\nc\n" + std::to_string(C.Limit) +
                            "\n0\n2 3\n-\n   1P0  1.0  4E0\n   7W0  0.0  3D0\n")
                    .Ok);
    M.VisitCount = C.Count;
    LevelComplete = false;
    MainMenu->Visible = false;
    Heard.clear();
    ReactToEntry(M.EnterCell(0, 2));
    EXPECT_EQ(LevelComplete, C.Wins) << C.Limit << " " << C.Count;
    EXPECT_EQ(MainMenu->Visible, C.Wins);
    EXPECT_EQ(Heard, C.Wins ? std::vector<uint16_t>{5} : std::vector<uint16_t>{});
  }
  SoundObserver = nullptr;
}

}  // namespace
