// The measures of a level on two small fixtures whose every figure was
// worked out by hand: a corridor whose exit lies beyond the top of the
// picture at the start, and a broom that must be reached the long way.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "measures.h"
#include "solver.h"
#include "world/e_player.h"
#include "test_support.h"
#include "world/e_map.h"

using namespace quendal;
using namespace quendal::test;

namespace {

TMap Load(const char* Name) {
  TMap Level;
  const auto File = SourceDir() / "tests/fixtures/levels" / Name;
  EXPECT_TRUE(Level.ParseFile(File.string()).Ok) << File;
  return Level;
}

}  // namespace

// 1 x 24: the start, 22 plain cells, the exit. Every way is the straight
// one: 23 visits, the greedy player walks it too, one first hop. The exit
// stands 23 columns off; the camera shows 21 or so along its diagonal, so
// the exit comes below the progress row after the third hop.
TEST(Measures, Corridor) {
  const TLevelMeasures M = MeasureLevel(Load("measure-corridor.txt"));
  ASSERT_TRUE(M.Solution.BestProven);
  EXPECT_EQ(M.Solution.Best, 23);
  EXPECT_EQ(M.Greedy, 23);
  EXPECT_EQ(M.GreedyGap(), 0);
  EXPECT_EQ(M.FirstHops, 1);
  EXPECT_EQ(M.BestFirstHops, 1);
  EXPECT_DOUBLE_EQ(M.PlainShare, 23.0 / 24);
  EXPECT_EQ(M.KindsOfSpecial, 0);
  ASSERT_EQ(M.Cells.size(), 1u);
  EXPECT_EQ(M.Cells[0].Kind, ckExit);
  EXPECT_FALSE(M.Cells[0].InViewAtStart);
  EXPECT_EQ(M.Cells[0].SeenAfterHop, 3);
  // Every best way is the straight one, with any number of hops back and
  // forth over counted cells, which do not count.
  EXPECT_EQ(M.Cells[0].SeenOnEveryBestBy, 3);
  EXPECT_FALSE(M.AllInViewAtStart);
  EXPECT_TRUE(M.RevealedEarly);
}

// 2 x 5:  P a b C E  over  x y z w v, the clear C wiping x y z w. The short
// way to C (a, b) keeps its count of 3 to the exit, and that is what the
// greedy player walks; the long way through x y z w is wiped by C and wins
// with the start alone: 1. Only the first hop onto x keeps 1 (after a, the
// best is 2). Walled in, C leaves only the way round by v: 6, so every best
// way needs it. Plain height-1 cells: 8 of 10.
TEST(Measures, BroomTheLongWay) {
  const TLevelMeasures M = MeasureLevel(Load("measure-broom.txt"));
  ASSERT_TRUE(M.Solution.BestProven);
  EXPECT_EQ(M.Solution.Best, 1);
  EXPECT_GT(M.Solution.States, 0u);
  EXPECT_EQ(M.Greedy, 3);
  EXPECT_EQ(M.GreedyGap(), 2);
  EXPECT_TRUE(M.GreedyComplete);
  EXPECT_EQ(M.FirstHops, 2);
  EXPECT_EQ(M.BestFirstHops, 1);
  EXPECT_DOUBLE_EQ(M.PlainShare, 0.8);
  EXPECT_EQ(M.KindsOfSpecial, 1);
  ASSERT_EQ(M.Cells.size(), 2u);
  EXPECT_EQ(M.Cells[0].Kind, ckClear);
  EXPECT_TRUE(M.Cells[0].Needed);
  EXPECT_TRUE(M.Cells[0].NeedKnown);
  EXPECT_TRUE(M.AllInViewAtStart);
  // log10(states) + gap 2 + one kind 0.5 + a single best first hop 0.5.
  EXPECT_NEAR(Difficulty(M), std::log10(static_cast<double>(M.Solution.States)) + 3, 1e-9);

  std::ostringstream Out;
  PrintMeasures(M, Out);
  EXPECT_NE(Out.str().find("greedy player 3 (gap 2)"), std::string::npos) << Out.str();
  EXPECT_NE(Out.str().find("best first hops 1 of 2"), std::string::npos) << Out.str();
  EXPECT_NE(Out.str().find("clear at row 0, column 3: every best way needs it; in view at the start"),
            std::string::npos)
      << Out.str();
}

// A special cell that a best way can do without is reported so: the broom
// level with a lower cell off to the side that only sinks a corner cell.
TEST(Measures, CellNotNeededByEveryBestWay) {
  TMap Level = Load("measure-broom.txt");
  TCell& Spare = Level.Cell(1, 4);
  Spare.Kind = ckLower;
  Spare.Area = TArea{1, 4, 1, 4};
  const TLevelMeasures M = MeasureLevel(Level);
  ASSERT_TRUE(M.Solution.BestProven);
  EXPECT_EQ(M.Solution.Best, 1);
  EXPECT_EQ(M.KindsOfSpecial, 2);
  ASSERT_EQ(M.Cells.size(), 3u);
  EXPECT_EQ(M.Cells[2].Kind, ckLower);
  EXPECT_FALSE(M.Cells[2].Needed);
  EXPECT_TRUE(M.Cells[0].Needed);
}

// The best first hops rest on the solver starting from a level already in
// play (cells counted and fired, heights changed). On every small test level
// the count of first hops that keep the minimum is held against the plain
// exhaustive search started from the same played copies.
TEST(Measures, BestFirstHopsAgreeWithTheExhaustiveSearch) {
  const char* Files[] = {"measure-broom.txt", "clear-needed.txt", "high-exit.txt",
                         "late-shortcut.txt", "shared-way.txt", "shut-then-clear.txt",
                         "two-gates.txt", "two-ways.txt"};
  int Won = 0;
  for (const char* File : Files) {
    SCOPED_TRACE(File);
    const TMap Level = Load(File);
    const TLevelMeasures M = MeasureLevel(Level);
    ASSERT_TRUE(M.Solution.BestProven);
    if (M.Solution.Verdict != TVerdict::Won) continue;  // lost: no first hop is measured
    Won++;
    const TGridPoint Start = StartCell(Level);
    int32_t Best = 0, Hops = 0;
    for (const THop H : AllHops) {
      int32_t dR = 0, dC = 0;
      HopStep(H, dR, dC);
      const THopPlan Plan = PlanHop(Level, Start.Row, Start.Col, dR, dC);
      if (!Plan.Moves) continue;
      Hops++;
      TMap After = Level;
      After.MarkVisited(Start.Row, Start.Col);
      After.TriggerCell(Start.Row, Start.Col);
      After.MarkVisited(Plan.Row, Plan.Col);
      const TEntryEffect E = After.TriggerCell(Plan.Row, Plan.Col);
      if (E.Won || E.ExitShut) {
        Best += E.Won && After.VisitCount == M.Solution.Best;
        continue;
      }
      After.PlayerPos = MakeVector(static_cast<float>(Plan.Row), static_cast<float>(Plan.Col), 0);
      const TExhaustiveResult X = ExhaustiveSearch(After);
      const TSolution S = Solve(After);
      // Entering an exit over the limit counts too: compare within it.
      if (X.Best >= 0 && X.Best <= Level.VisitLimit) {
        EXPECT_EQ(S.Best, X.Best);
      }
      Best += X.Best == M.Solution.Best;
    }
    EXPECT_EQ(M.FirstHops, Hops);
    EXPECT_EQ(M.BestFirstHops, Best);
    EXPECT_GE(M.BestFirstHops, 1);
  }
  EXPECT_GE(Won, 6);
}

// 3 x 39: the start in the middle of row 0, the far door 23 columns ahead
// of it, and a near door reached the long way: 15 cells back along row 0,
// down the one gap in the wall row, and 6 cells along row 2, also 23
// visits. Both ways win with the minimum. The near door is in view at the
// start; the far one, like the corridor's exit, comes into view after the
// third hop toward it, and the solver's path is that way. The way to the
// near door walks away from the far one and never shows it: the level does
// not show everything early on every best way, though it does on the path.
// With the near door walled, only the way ahead is best, and it shows the
// far door by its third counting hop; a best way may hop back and forth
// over counted cells as long as it likes, and those hops do not count.
TEST(Measures, RevealIsCheckedOnEveryBestWay) {
  struct TCase {
    const char* Label;
    bool WallNearDoor;
    int32_t FarSeenOnEveryBest;
    bool RevealedEarly;
  };
  const TCase Cases[] = {
      {"two doors", false, -1, false},
      {"the far door alone", true, 3, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Label);
    std::ifstream In(SourceDir() / "tests/fixtures/levels/measure-two-doors.txt");
    std::stringstream Text;
    Text << In.rdbuf();
    std::string Board = Text.str();
    if (Case.WallNearDoor) {
      // The near door is the only exit followed by a wall on its row.
      const size_t Door = Board.find("1E0  3W0");
      ASSERT_NE(Door, std::string::npos);
      Board.replace(Door, 3, "3W0");
    }
    TMap Level;
    ASSERT_TRUE(Level.ParseText(Board).Ok);
    const TLevelMeasures M = MeasureLevel(Level);
    ASSERT_TRUE(M.Solution.BestProven);
    EXPECT_EQ(M.Solution.Best, 23);
    EXPECT_EQ(M.BestFirstHops, Case.WallNearDoor ? 1 : 2);
    const TCellMeasure* Far = nullptr;
    for (const TCellMeasure& C : M.Cells)
      if (C.Row == 0 && C.Col == 38) Far = &C;
    ASSERT_NE(Far, nullptr);
    EXPECT_FALSE(Far->InViewAtStart);
    EXPECT_EQ(Far->SeenAfterHop, 3);  // along the solver's path
    EXPECT_EQ(Far->SeenOnEveryBestBy, Case.FarSeenOnEveryBest);
    if (!Case.WallNearDoor) {
      ASSERT_EQ(M.Cells.size(), 2u);
      EXPECT_TRUE(M.Cells[1].InViewAtStart);  // the near door
      EXPECT_EQ(M.Cells[1].SeenOnEveryBestBy, 0);
    }
    EXPECT_FALSE(M.AllInViewAtStart);
    EXPECT_EQ(M.RevealedEarly, Case.RevealedEarly);
    EXPECT_TRUE(M.RevealKnown);
    EXPECT_GE(M.RevealStates, 1u);
    std::ostringstream Out;
    PrintMeasures(M, Out);
    const std::string Want =
        Case.RevealedEarly ? "exit at row 0, column 38: in view after hop 3 of the path, by counting "
                             "hop 3 of every best way"
                           : "exit at row 0, column 38: in view after hop 3 of the path, NOT within "
                             "8 counting hops of some best way";
    EXPECT_NE(Out.str().find(Want), std::string::npos) << Out.str();
  }
}
