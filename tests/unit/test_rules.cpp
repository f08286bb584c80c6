// The rules of the cells: who may enter, what each cell does on its first
// entry, the visit counter, the exit and the win, and the height animation.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "common/e_utils.h"
#include "test_support.h"
#include "world/e_level.h"
#include "world/e_map.h"

using namespace quendal;
using namespace quendal::test;

namespace {

// The rules run on their own: no menu, no sound device, no window. What an
// entry does is read from what EnterCell reports.
class Rules : public ::testing::Test {
 protected:
  void SetUp() override {
    LevelComplete = false;
    Heard.clear();
    Wins = 0;
  }
  // Enters (Row, Col) of M as a landing does and keeps what it reports.
  TEntryEffect Enter(TMap& M, int32_t Row, int32_t Col) {
    const TEntryEffect E = M.EnterCell(Row, Col);
    if (E.Sound != SoundNone) Heard.push_back(E.Sound);
    if (E.Won) Wins++;
    return E;
  }
  // Reads a level written with LevelText.
  TMap Load(int32_t Limit, const std::vector<TArea>& Areas, const std::vector<std::string>& Rows) {
    TMap M;
    EXPECT_TRUE(M.ParseText(LevelText(Limit, Areas, Rows)).Ok);
    return M;
  }
  std::vector<int32_t> Heights(const TMap& M) {
    std::vector<int32_t> H;
    for (const auto& Row : M.Cells)
      for (const auto& C : Row) H.push_back(C.Height);
    return H;
  }
  std::vector<uint16_t> Heard;  // the sounds the entries asked for, in order
  int Wins = 0;                 // entries that won the level
};

TEST_F(Rules, WhoMayEnter) {
  struct {
    int32_t Height;
    int16_t Kind;
    int32_t From;
    bool Enters;
  } Cases[] = {
      {1, ckPlain, 1, true},   {2, ckPlain, 1, true},  {3, ckPlain, 1, false},  // one level up at most
      {1, ckPlain, 9, true},   {0, ckPlain, 5, false}, {-1, ckPlain, 5, false},  // any drop, never below 1
      {1, ckPlain, 0, true},   {2, ckPlain, 0, false}, {1, ckPlain, -1, false},  // from 0 only level 1
      {1, ckWall, 5, false},   {2, ckExit, 1, true},   {2, ckLower, 1, true},
      {2, ckRaise, 1, true},   {2, ckClear, 1, true},  {12, ckPlain, 11, true},  // above 9 is fine
  };
  for (const auto& C : Cases) {
    TCell Cell;
    Cell.Height = C.Height;
    Cell.Kind = C.Kind;
    EXPECT_EQ(Cell.CanEnterFrom(C.From), C.Enters)
        << "height " << C.Height << " kind " << C.Kind << " from " << C.From;
  }
}

TEST_F(Rules, EachSpecialCellFiresOnceWithItsSound) {
  // Area 1 covers row 1. The lower, raise and clear cells act on it.
  const std::vector<TArea> Areas = {{1, 0, 1, 2}};
  struct {
    const char* Cell;
    uint16_t Sound;
    int32_t RowOneHeight;  // every cell of row 1 afterwards (from 4)
  } Cases[] = {{"4D1", 2, 3}, {"4R1", 3, 5}, {"4C1", 4, 4}};
  for (const auto& C : Cases) {
    TMap M = Load(5, Areas, {std::string("4P0 ") + C.Cell + " 4.0", "4.0 4.0 4.0"});
    M.Cell(1, 0).Visited = true;
    M.VisitCount = 1;
    Heard.clear();
    for (int Entry = 0; Entry < 3; Entry++) Enter(M, 0, 1);
    EXPECT_EQ(Heard, std::vector<uint16_t>{C.Sound}) << C.Cell;
    EXPECT_TRUE(M.Cell(0, 1).Triggered);
    for (int32_t c = 0; c <= 2; c++) EXPECT_EQ(M.Cell(1, c).Height, C.RowOneHeight) << C.Cell;
    EXPECT_EQ(M.Cell(0, 0).Height, 4) << "outside the area nothing changes";
    const bool Cleared = C.Sound == 4;
    EXPECT_EQ(M.Cell(1, 0).Visited, !Cleared);
    EXPECT_EQ(M.VisitCount, Cleared ? 0 : 1);
  }
}

TEST_F(Rules, SpecialCellWithoutAreaStillSoundsAndTriggers) {
  TMap M = Load(5, {}, {"1P0 1R0 1D0 1C0"});
  const std::vector<int32_t> Before = Heights(M);
  for (int32_t c = 1; c <= 3; c++) Enter(M, 0, c);
  EXPECT_EQ(Heard, (std::vector<uint16_t>{3, 2, 4}));
  EXPECT_EQ(Heights(M), Before);
  for (int32_t c = 1; c <= 3; c++) EXPECT_TRUE(M.Cell(0, c).Triggered);
}

TEST_F(Rules, PlainAndWallCellsOnlyRememberTheEntry) {
  TMap M = Load(5, {}, {"1P0 1W0"});
  Enter(M, 0, 0);
  Enter(M, 0, 1);
  EXPECT_TRUE(Heard.empty());
  EXPECT_TRUE(M.Cell(0, 0).Triggered);
  EXPECT_TRUE(M.Cell(0, 1).Triggered);
  EXPECT_FALSE(M.Cell(0, 0).Visited) << "visiting is the landing's work, not the entry's";
  EXPECT_EQ(M.VisitCount, 0);
}

TEST_F(Rules, ALowerCellInsideItsOwnAreaSinksToo) {
  // Lowering to 0 closes a cell; raising it back to 1 opens it again.
  TMap M = Load(5, {{0, 1, 0, 2}, {0, 2, 0, 2}}, {"2P0 2D1 1.0 2R2"});
  Enter(M, 0, 1);
  EXPECT_EQ(M.Cell(0, 1).Height, 1);
  EXPECT_EQ(M.Cell(0, 2).Height, 0);
  EXPECT_FALSE(M.Cell(0, 2).CanEnterFrom(M.Cell(0, 1).Height));
  Enter(M, 0, 3);
  EXPECT_EQ(M.Cell(0, 2).Height, 1);
  EXPECT_TRUE(M.Cell(0, 2).CanEnterFrom(M.Cell(0, 1).Height));
}

TEST_F(Rules, HeightsAreNotClamped) {
  // Four lower cells take a cell of height 1 to -3; ten raise cells take a
  // cell of 9 to 19.
  TMap M = Load(5, {{1, 0, 1, 0}, {1, 1, 1, 1}},
                {"1D1 1D1 1D1 1D1 1R2 1R2 1R2 1R2 1R2 1R2 1R2 1R2 1R2 1R2", "1.0 9.0"});
  for (int32_t c = 0; c < 14; c++) Enter(M, 0, c);
  EXPECT_EQ(M.Cell(1, 0).Height, -3);
  EXPECT_EQ(M.Cell(1, 1).Height, 19);
  EXPECT_FALSE(M.Cell(0, 0).CanEnterFrom(M.Cell(1, 0).Height)) << "nothing is entered from below 0";
}

TEST_F(Rules, AreasAreClippedToTheGrid) {
  struct {
    TArea A;
    std::vector<int32_t> Heights;  // a 3 x 3 grid of 1s after a raise of A
  } Cases[] = {
      {{-2, -2, 1, 1}, {2, 2, 1, 2, 2, 1, 1, 1, 1}},
      {{1, 1, 7, 7}, {1, 1, 1, 1, 2, 2, 1, 2, 2}},
      {{2, 0, 1, 2}, {1, 1, 1, 1, 1, 1, 1, 1, 1}},  // first bound above the last: nothing
      {{0, 2, 2, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {{-5, -5, -1, -1}, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {{-100000, 1, 100000, 1}, {1, 2, 1, 1, 2, 1, 1, 2, 1}},
  };
  for (const auto& C : Cases) {
    TMap M = Load(5, {}, {"1P0 1.0 1.0", "1.0 1.0 1.0", "1.0 1.0 1.0"});
    M.ApplyToArea(C.A, aeRaise);
    EXPECT_EQ(Heights(M), C.Heights) << C.A.Row1 << "," << C.A.Col1 << "-" << C.A.Row2 << ","
                                     << C.A.Col2;
  }
}

TEST_F(Rules, EveryAreaEffect) {
  TMap M = Load(5, {}, {"1P0 3.0", "5W0 0E0"});
  const TArea All{0, 0, 1, 1};
  M.ApplyToArea(All, aeHighlight);
  for (const auto& Row : M.Cells)
    for (const auto& C : Row) EXPECT_TRUE(C.Highlighted);
  M.ApplyToArea(All, aeUnhighlight);
  for (const auto& Row : M.Cells)
    for (const auto& C : Row) EXPECT_FALSE(C.Highlighted);
  for (const int32_t Other : {0, 1, 6, 9, -1}) M.ApplyToArea(All, Other);
  EXPECT_EQ(Heights(M), (std::vector<int32_t>{1, 3, 5, 0})) << "unknown effects change nothing";
  M.ApplyToArea(All, aeFlatten);
  EXPECT_EQ(Heights(M), (std::vector<int32_t>{2, 2, 2, 2}));
}

TEST_F(Rules, ClearingCountsDownOnlyVisitedCells) {
  TMap M = Load(5, {}, {"1P0 1.0 1.0"});
  M.Cell(0, 0).Visited = true;
  M.Cell(0, 2).Visited = true;
  M.AddToCounter(2);
  M.ApplyToArea(TArea{0, 0, 0, 1}, aeClear);
  EXPECT_EQ(M.VisitCount, 1);
  M.ApplyToArea(TArea{0, 0, 0, 1}, aeClear);  // nothing left to clear there
  EXPECT_EQ(M.VisitCount, 1);
  EXPECT_TRUE(M.Cell(0, 2).Visited);
  M.ApplyToArea(TArea{0, 0, 0, 2}, aeClear);
  EXPECT_EQ(M.VisitCount, 0) << "the count never goes below 0";
}

TEST_F(Rules, MarkVisitedCountsPlainCellsOnce) {
  TMap M = Load(5, {}, {"1P0 1R0 1E0 1C0 1D0 1W0"});
  for (int Round = 0; Round < 2; Round++)
    for (int32_t c = 0; c < 6; c++) M.MarkVisited(0, c);
  EXPECT_EQ(M.VisitCount, 1);
  EXPECT_TRUE(M.Cell(0, 0).Visited);
  for (int32_t c = 1; c < 6; c++) EXPECT_FALSE(M.Cell(0, c).Visited);
}

TEST_F(Rules, TheExitOpensOnlyWithinTheLimit) {
  struct {
    int32_t Limit, Count;
    bool Wins;
  } Cases[] = {{3, 3, true}, {3, 2, true}, {3, 4, false}, {0, 0, true}, {-1, 0, false}};
  for (const auto& C : Cases) {
    TMap M = Load(C.Limit, {}, {"1P0 1.0 4E0", "7W0 0.0 3D0"});
    M.VisitCount = C.Count;
    Heard.clear();
    const TEntryEffect E = Enter(M, 0, 2);
    EXPECT_EQ(E.Won, C.Wins) << C.Limit << " " << C.Count;
    EXPECT_EQ(E.ExitShut, !C.Wins);
    EXPECT_EQ(Heard, C.Wins ? std::vector<uint16_t>{5} : std::vector<uint16_t>{});
    EXPECT_TRUE(M.Cell(0, 2).Triggered);
    // A win flattens every cell, walls and the exit included, to 2.
    const std::vector<int32_t> Kept{1, 1, 4, 7, 0, 3};
    EXPECT_EQ(Heights(M), C.Wins ? std::vector<int32_t>(6, 2) : Kept);
  }
}

TEST_F(Rules, AShutExitNeverOpensAgainButAnotherStillWorks) {
  TMap M = Load(1, {}, {"1P0 1E0 1E0"});
  M.VisitCount = 2;
  Enter(M, 0, 1);
  EXPECT_EQ(Wins, 0);
  M.VisitCount = 0;  // as a clear cell would bring it down
  Enter(M, 0, 1);
  EXPECT_EQ(Wins, 0);
  EXPECT_TRUE(Heard.empty());
  Enter(M, 0, 2);
  EXPECT_EQ(Wins, 1);
  EXPECT_EQ(Heard, std::vector<uint16_t>{5});
}

TEST_F(Rules, TriggerCellTouchesNoGlobal) {
  TMap M = Load(5, {{0, 0, 0, 0}}, {"1P0 1R1 1E0"});
  const TEntryEffect Raise = M.TriggerCell(0, 1);
  EXPECT_EQ(Raise.Sound, 3);
  EXPECT_FALSE(Raise.Won);
  EXPECT_EQ(M.Cell(0, 0).Height, 2);
  const TEntryEffect Exit = M.TriggerCell(0, 2);
  EXPECT_TRUE(Exit.Won);
  EXPECT_EQ(Exit.Sound, 5);
  EXPECT_EQ(M.Cell(0, 0).Height, 2);
  EXPECT_EQ(M.Cell(0, 1).Height, 2);
  EXPECT_FALSE(LevelComplete);
  EXPECT_TRUE(Heard.empty());
  // Entering, the landing's side of the rule, reports the same and changes
  // no global either.
  TMap Other = Load(5, {}, {"1P0 1E0"});
  const TEntryEffect Entered = Other.EnterCell(0, 1);
  EXPECT_TRUE(Entered.Won);
  EXPECT_EQ(Entered.Sound, SoundExit);
  EXPECT_FALSE(LevelComplete);
  const TEntryEffect Again = M.TriggerCell(0, 2);
  EXPECT_FALSE(Again.Won);
  EXPECT_EQ(Again.Sound, 0);
}

TEST_F(Rules, CellsGrowTowardTheirRestHeight) {
  TMap M = Load(5, {}, {"1P0 2.0 0.0"});
  // 0.01 per step of 25 ms: height 2 (Z 1.0) takes 100 steps.
  for (int Step = 0; Step < 50; Step++) M.Update(25.0f);
  EXPECT_NEAR(M.Cell(0, 0).Position.Z, 0.5f, 1e-4f);
  EXPECT_NEAR(M.Cell(0, 1).Position.Z, 0.5f, 1e-4f);
  for (int Step = 0; Step < 60; Step++) M.Update(25.0f);
  EXPECT_FLOAT_EQ(M.Cell(0, 0).Position.Z, 0.5f) << "it stops exactly on its height";
  EXPECT_FLOAT_EQ(M.Cell(0, 1).Position.Z, 1.0f);
  EXPECT_FLOAT_EQ(M.Cell(0, 2).Position.Z, 0.0f);
  // Once stepped on a cell rests 0.12 lower, and stays lower after a clear
  // because it remains triggered.
  M.MarkVisited(0, 0);
  M.TriggerCell(0, 0);
  M.TriggerCell(0, 1);
  for (int Step = 0; Step < 20; Step++) M.Update(25.0f);
  EXPECT_FLOAT_EQ(M.Cell(0, 0).Position.Z, 0.5f - 0.12f);
  M.ApplyToArea(TArea{0, 0, 0, 0}, aeClear);
  EXPECT_FALSE(M.Cell(0, 0).Visited);
  for (int Step = 0; Step < 20; Step++) M.Update(25.0f);
  EXPECT_FLOAT_EQ(M.Cell(0, 0).Position.Z, 0.5f - 0.12f);
  EXPECT_FLOAT_EQ(M.Cell(0, 1).Position.Z, 1.0f - 0.12f);
}

TEST_F(Rules, CellsAtRestCostNothingUntilTheRulesChangeThem) {
  // A cell at rest is not touched by the update: a drawn height put off its
  // rest by hand stays put, until a rule changes that cell.
  TMap M = Load(5, {{0, 1, 0, 1}}, {"1P0 2.0 1R1"});
  for (int Step = 0; Step < 200; Step++) M.Update(25.0f);
  ASSERT_FLOAT_EQ(M.Cell(0, 1).Position.Z, 1.0f);
  M.Cell(0, 0).Position.Z = 3;
  M.Cell(0, 1).Position.Z = 3;
  M.Update(25.0f);
  EXPECT_FLOAT_EQ(M.Cell(0, 0).Position.Z, 3.0f);
  EXPECT_FLOAT_EQ(M.Cell(0, 1).Position.Z, 3.0f);
  // The raise cell's effect lifts (0, 1): that cell moves again, alone.
  M.TriggerCell(0, 2);
  M.Update(25.0f);
  EXPECT_FLOAT_EQ(M.Cell(0, 0).Position.Z, 3.0f);
  EXPECT_NEAR(M.Cell(0, 1).Position.Z, 3.0f - 0.01f, 1e-5f);
  // A copy moves its own cells, and the same ones.
  TMap Copy = M;
  for (int Step = 0; Step < 400; Step++) Copy.Update(25.0f);
  EXPECT_FLOAT_EQ(Copy.Cell(0, 1).Position.Z, 1.5f);
  EXPECT_NEAR(M.Cell(0, 1).Position.Z, 3.0f - 0.01f, 1e-5f);
}

TEST_F(Rules, RandomCellSkipsCellsWithParticlesExceptExits) {
  RandomSeed(7);
  TMap M = Load(5, {}, {"1P0 1.0 1E0", "1.0 1.0 1.0"});
  std::map<const TCell*, int> Drawn;
  for (int i = 0; i < 600; i++) Drawn[M.RandomCell()]++;
  EXPECT_EQ(Drawn.size(), 6u) << "every cell is drawn when none has a particle";
  for (auto& Row : M.Cells)
    for (auto& C : Row) C.HasParticle = true;
  for (int i = 0; i < 50; i++) {
    const TCell* C = M.RandomCell();
    if (C) {
      EXPECT_EQ(C, &M.Cell(0, 2)) << "only the exit may be drawn again";
    }
  }
  TMap Full = Load(5, {}, {"1P0 1.0"});
  for (auto& Row : Full.Cells)
    for (auto& C : Row) C.HasParticle = true;
  EXPECT_EQ(Full.RandomCell(), nullptr) << "20 attempts, then none";
}

TEST_F(Rules, RandomExitPicksAmongTheExits) {
  RandomSeed(11);
  TMap None = Load(5, {}, {"1P0 1.0"});
  EXPECT_EQ(None.RandomExit(), nullptr);
  TMap Two = Load(5, {}, {"1E0 1P0 1E0"});
  std::map<const TCell*, int> Drawn;
  for (int i = 0; i < 200; i++) Drawn[Two.RandomExit()]++;
  ASSERT_EQ(Drawn.size(), 2u);
  EXPECT_GT(Drawn[&Two.Cell(0, 0)], 50);
  EXPECT_GT(Drawn[&Two.Cell(0, 2)], 50);
}

TEST_F(Rules, ACopyOwnsItsCellsAndExits) {
  TMap M = Load(5, {}, {"1P0 1E0", "1E0 1.0"});
  TMap Copy(M);
  ASSERT_EQ(Copy.Exits.size(), 2u);
  EXPECT_EQ(Copy.Exits[0], &Copy.Cell(0, 1));
  EXPECT_EQ(Copy.Exits[1], &Copy.Cell(1, 0));
  TMap Assigned = Load(5, {}, {"1P0"});
  Assigned = M;
  ASSERT_EQ(Assigned.Exits.size(), 2u);
  EXPECT_EQ(Assigned.Exits[0], &Assigned.Cell(0, 1));
  Enter(Copy, 0, 1);
  EXPECT_FALSE(M.Cell(0, 1).Triggered) << "the original is untouched";
}

}  // namespace
