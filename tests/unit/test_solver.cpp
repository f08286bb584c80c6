// The level solver and the quendal-solve command: known optima, levels that
// cannot be won, agreement with a plain exhaustive search on many random
// small levels, the bound, and the command's output, exit status and
// handling of malformed files.
#include <algorithm>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

// The command's exit status is read the POSIX way; where the system has no
// such status (Windows), the tool's exit codes are checked by the script
// that runs the Windows tools (tests/windows/).
#if __has_include(<sys/wait.h>)
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#define QUENDAL_WAIT_STATUS 1
#endif

#include "common/e_files.h"
#include "headless_play.h"
#include "rooms.h"
#include "solve_tool.h"
#include "solver.h"
#include "test_support.h"
#include "world/e_map.h"
#include "world/e_player.h"

using namespace quendal;
using namespace quendal::test;

namespace {

TMap LoadLevel(const std::string& File) {
  TMap M;
  M.LoadFromFile(File);
  return M;
}

// The level of a level file's text, read as the game reads it.
TMap LevelOf(const std::string& Text) {
  TMap M;
  const TLevelParse Parse = M.ParseText(Text);
  EXPECT_TRUE(Parse.Ok) << Parse.Line << ": " << Parse.Message << "\n" << Text;
  return M;
}

int32_t ReplayOnRules(const TMap& Level, const std::vector<THop>& Path, bool& Won);
int32_t ExhaustiveBest(const TMap& Level);

// ------------------------------------------------------------ known optima

struct TKnown {
  const char* File;  // under tests/fixtures/levels
  TVerdict Verdict;
  int32_t Best;      // -1 when no exit can be entered
  const char* Path;  // one optimal path, where only one exists
};

const TKnown Known[] = {
    {"clear-needed.txt", TVerdict::Won, 2, "C+ C+ R+ R- C+ C+"},
    {"limit-too-low.txt", TVerdict::LimitTooLow, 2, "C+ C+ R+ R- C+ C+"},
    {"negative-limit.txt", TVerdict::LimitTooLow, 2, "C+ C+"},
    {"no-exit.txt", TVerdict::NoExitReachable, -1, ""},
    {"walled-exit.txt", TVerdict::NoExitReachable, -1, ""},
    {"high-exit.txt", TVerdict::NoExitReachable, -1, ""},
    {"shut-passage.txt", TVerdict::Won, 0, "C+ C+ C+ C+"},
    {"start-on-exit.txt", TVerdict::Won, 0, ""},
    {"two-ways.txt", TVerdict::Won, 6, "C+ C+ R+ R- C+ C+ R+ R+"},
    // Found by the exhaustive search below: the best path comes back to an
    // arrangement it met before, with fewer cells visited.
    {"late-shortcut.txt", TVerdict::Won, 1, nullptr},
    {"late-shortcut-2.txt", TVerdict::LimitTooLow, 2, nullptr},
    {"late-shortcut-3.txt", TVerdict::LimitTooLow, 3, nullptr},
    // The best path goes over the limit on purpose, so that the first exit
    // shuts and is walked across, and then a clear cell wipes the visits:
    // with fewer visits the piece would have had to take that exit.
    {"shut-then-clear.txt", TVerdict::Won, 1, nullptr},
    // Every cell of the one way is landed on, more of them than the bound's
    // tree takes at once, and walled-in plain cells are reached by none: the
    // tree's sums for those cells must stay in range.
    {"walled-island.txt", TVerdict::Won, 15,
     "R+ R+ R+ R+ R+ R+ C+ C+ C+ C+ C+ C+ C+ C+ C- C- C- C- C- C- C- C- R- R- R- R- R- R- C+ C+"},
    // The best way fetches a lower cell, comes back past the start and goes
    // down to the clear cell beside the exit: the tree over the walk before
    // and after the clear cell must count the cells that the way to the
    // start and the way to the lower cell share once.
    {"shared-way.txt", TVerdict::Won, 5, nullptr},
    // A hole that only a raise cell makes landable and a cell that only a
    // lower cell brings in reach, with two clear cells: the plan trees take
    // each such cell either left out or with its effect cell on the way.
    {"two-gates.txt", TVerdict::Won, 11, nullptr},
};

TEST(Solver, KnownOptima) {
  for (const auto& K : Known) {
    const auto File = SourceDir() / "tests/fixtures/levels" / K.File;
    const TMap Level = LoadLevel(File.string());
    const TSolution S = Solve(Level);
    EXPECT_EQ(S.Verdict, K.Verdict) << K.File << ": " << S.Reason;
    EXPECT_TRUE(S.VerdictProven) << K.File;
    EXPECT_TRUE(S.BestProven) << K.File;
    EXPECT_FALSE(S.HitBound) << K.File;
    EXPECT_EQ(S.Best, K.Best) << K.File;
    EXPECT_EQ(ExhaustiveBest(Level), K.Best) << K.File;
    if (K.Path) {
      EXPECT_EQ(PathString(S.Path), K.Path) << K.File;
    }
    bool Won = false;
    if (K.Best >= 0) {
      EXPECT_EQ(ReplayOnRules(Level, S.Path, Won), K.Best) << K.File;
    }
  }
}

TEST(Solver, TheWorkedExampleOfTheLift) {
  const TMap Level =
      LevelOf(LevelText(5, {{0, 2, 0, 3}}, {"1P0 1R1 1.0 1.0", "1.0 1W0 0.0 3E0"}));
  const TSolution S = Solve(Level);
  EXPECT_EQ(S.Verdict, TVerdict::Won);
  EXPECT_EQ(S.Best, 3);
  EXPECT_EQ(PathString(S.Path), "C+ C+ C+ R+");
}

TEST(Solver, LeavesTheLevelUntouched) {
  const auto File = SourceDir() / "tests/fixtures/levels/clear-needed.txt";
  const TMap Level = LoadLevel(File.string());
  const TMap Before = Level;
  Solve(Level);
  ASSERT_EQ(Level.Cells.size(), Before.Cells.size());
  for (size_t r = 0; r < Level.Cells.size(); r++)
    for (size_t c = 0; c < Level.Cells[r].size(); c++) {
      EXPECT_EQ(Level.Cells[r][c].Height, Before.Cells[r][c].Height);
      EXPECT_EQ(Level.Cells[r][c].Triggered, Before.Cells[r][c].Triggered);
      EXPECT_EQ(Level.Cells[r][c].Visited, Before.Cells[r][c].Visited);
    }
  EXPECT_EQ(Level.VisitCount, 0);
}

// ------------------------------------------- against an exhaustive search

// The lowest count any state reachable by whole hops enters an exit with,
// found with no pruning at all. -1 when none does.
int32_t ExhaustiveBest(const TMap& Level) { return ExhaustiveSearch(Level).Best; }

// A random level of up to 3 x 4 cells: heights 0 to 3, every kind, areas
// that may reach past the grid.
std::string RandomLevel(std::mt19937& Random) {
  auto Pick = [&Random](int Low, int High) {
    return std::uniform_int_distribution<int>(Low, High)(Random);
  };
  const int Rows = Pick(1, 4), Cols = Pick(2, 4);
  std::vector<TArea> Areas;
  for (int i = 0; i < 4; i++) {
    const int r = Pick(-1, Rows - 1), c = Pick(-1, Cols - 1);
    Areas.push_back(TArea{r, c, r + Pick(0, 2), c + Pick(0, 2)});
  }
  const char Kinds[] = "....ECCDRW";
  std::vector<std::string> Lines;
  const int StartRow = Pick(0, Rows - 1), StartCol = Pick(0, Cols - 1);
  for (int r = 0; r < Rows; r++) {
    std::string Line;
    for (int c = 0; c < Cols; c++) {
      char Kind = Kinds[Pick(0, 9)];
      if (r == StartRow && c == StartCol) Kind = 'P';
      Line += std::to_string(Pick(0, 3)) + Kind + std::to_string(Pick(0, 4)) + " ";
    }
    Lines.push_back(Line);
  }
  return LevelText(Pick(-1, 6), Areas, Lines);
}

// Plays a path on a copy of the level by the rules alone; the count with
// which its last hop entered an exit, or -1.
int32_t ReplayOnRules(const TMap& Level, const std::vector<THop>& Path, bool& Won) {
  TMap M = Level;
  TGridPoint P = StartCell(M);
  M.MarkVisited(P.Row, P.Col);
  TEntryEffect Last = M.TriggerCell(P.Row, P.Col);
  for (const THop H : Path) {
    int32_t dRow, dCol;
    HopStep(H, dRow, dCol);
    const THopPlan Plan = PlanHop(M, P.Row, P.Col, dRow, dCol);
    if (!Plan.Moves) return -1;
    P = MakeGridPoint(Plan.Row, Plan.Col);
    M.MarkVisited(P.Row, P.Col);
    Last = M.TriggerCell(P.Row, P.Col);
  }
  Won = Last.Won;
  return (Last.Won || Last.ExitShut) ? M.VisitCount : -1;
}

// The text of a level whose grid is given cell by cell in reading order, in
// the three-character groups of LevelDraft.
std::string GridText(int32_t Limit, const std::vector<TArea>& Areas,
                     const std::vector<std::string>& Cells, int Rows, int Cols) {
  TDraft Draft = LevelDraft(Limit, Areas, {});
  Draft.Rows = Rows;
  Draft.Cols = Cols;
  for (const std::string& C : Cells)
    Draft.Cells.push_back(TDraftCell{C[0] - '0', C[1], C[2] - '0'});
  return quendal::LevelText(Draft);
}

// Open rooms of up to 3 x 4 cells at height 1 with a raised exit that raise
// cells must lift the way to, and now and then a lower or a clear cell: the
// case where the bound leans on the cells every way must land on, and where
// clear cells wipe visits the search has merged.
std::string RandomRoom(std::mt19937& Random) {
  auto Pick = [&Random](int Low, int High) {
    return std::uniform_int_distribution<int>(Low, High)(Random);
  };
  const int Rows = Pick(2, 3), Cols = Pick(3, 4);
  std::vector<std::string> Cells(static_cast<size_t>(Rows * Cols), "1.0");
  Cells[0] = "1P0";
  const int Exit = Rows * Cols - 1;
  Cells[Exit] = std::to_string(Pick(2, 4)) + "E0";
  std::vector<TArea> Areas;
  const int Specials = Pick(1, 3);
  const char Kinds[] = "RRDCC";
  for (int k = 0; k < Specials; k++) {
    const int At = Pick(1, Exit - 1);
    const int r = Pick(0, Rows - 1), c = Pick(0, Cols - 1);
    Areas.push_back(TArea{r, c, r + Pick(0, 2), c + Pick(0, 3)});
    Cells[At] = std::string("1") + Kinds[Pick(0, 4)] + std::to_string(k + 1);
  }
  return GridText(Pick(2, 9), Areas, Cells, Rows, Cols);
}

// Rooms of up to 3 x 5 cells with two to four clear cells whose areas
// overlap, raise and lower cells beside them and two exits: the bound that
// follows which clear cells still fire and in what order counts each cell
// in one stretch only, so a bound that counted a cell twice, or a landing a
// later clear wipes, would come out above the true minimum here.
std::string RandomBroomRoom(std::mt19937& Random) {
  auto Pick = [&Random](int Low, int High) {
    return std::uniform_int_distribution<int>(Low, High)(Random);
  };
  const int Rows = Pick(2, 3), Cols = Pick(3, 5);
  const int Count = Rows * Cols;
  std::vector<std::string> Cells(static_cast<size_t>(Count));
  for (auto& C : Cells) C = std::string(1, "1112"[Pick(0, 3)]) + (Pick(0, 9) == 0 ? "W0" : ".0");
  Cells[0] = "1P0";
  Cells[static_cast<size_t>(Count - 1)] = std::to_string(Pick(1, 3)) + "E0";
  if (Pick(0, 1)) Cells[static_cast<size_t>(Pick(1, Count - 2))] = std::to_string(Pick(1, 2)) + "E0";
  std::vector<TArea> Areas;
  const int Clears = Pick(2, 4), Others = Pick(0, 2);
  for (int k = 0; k < Clears + Others; k++) {
    const int r = Pick(0, Rows - 1), c = Pick(0, Cols - 1);
    Areas.push_back(TArea{r, c, r + Pick(0, 2), c + Pick(0, 3)});
    const char Kind = k < Clears ? 'C' : "RD"[Pick(0, 1)];
    Cells[static_cast<size_t>(Pick(1, Count - 2))] =
        std::string("1") + Kind + std::to_string(k + 1);
  }
  return GridText(Pick(0, 8), Areas, Cells, Rows, Cols);
}

// Rooms of 5 x 5 to 6 x 7 at height 1 with a raised exit, a raise cell or
// two to reach it and one to three clear cells with wide areas: large enough
// that many states share an arrangement once a win is in hand.
std::string RandomClearRoom(std::mt19937& Random) {
  auto Pick = [&Random](int Low, int High) {
    return std::uniform_int_distribution<int>(Low, High)(Random);
  };
  const int Rows = Pick(5, 6), Cols = Pick(5, 7);
  std::vector<std::string> Cells(static_cast<size_t>(Rows * Cols), "1.0");
  Cells[0] = "1P0";
  const int Exit = Rows * Cols - 1;
  const int Clears = Pick(1, 4), Raises = Pick(0, 2);
  Cells[static_cast<size_t>(Exit)] = std::to_string(1 + Pick(0, Raises)) + "E0";
  std::vector<TArea> Areas;
  for (int k = 0; k < Clears + Raises; k++) {
    const int r = Pick(0, Rows - 1), c = Pick(0, Cols - 1);
    if (k < Clears)
      Areas.push_back(TArea{r, c, r + Pick(0, 3), c + Pick(0, 4)});
    else
      Areas.push_back(TArea{Rows - 1, Cols - 1 - Pick(1, 2), Rows - 1, Cols - 2});
    Cells[static_cast<size_t>(Pick(1, Exit - 1))] =
        std::string("1") + (k < Clears ? 'C' : 'R') + std::to_string(k + 1);
  }
  return GridText(99, Areas, Cells, Rows, Cols);
}

// Once a win is in hand (the search plays its first state out to an exit
// at once), a state whose visits already reach the best count found can
// only improve on it by way of a clear cell, and the cells that every clear
// cell still to fire wipes stop mattering when states are compared. The
// same rooms solved with and without that merging: the same best count,
// each path replayed by the rules to it.
TEST(Solver, MergingBehindClearCellsKeepsTheBestCount) {
  std::mt19937 Random(2026);
  int Fewer = 0;
  for (int i = 0; i < 600; i++) {
    const std::string Text = RandomClearRoom(Random);
    const TMap Level = LevelOf(Text);
    TSolveOptions Merged, Plain;
    Plain.MergeBehindClears = false;
    const TSolution A = Solve(Level, Merged), B = Solve(Level, Plain);
    ASSERT_TRUE(A.BestProven && B.BestProven) << Text;
    ASSERT_EQ(A.Best, B.Best) << Text;
    if (A.Best < 0) continue;
    bool Replayed = false;
    EXPECT_EQ(ReplayOnRules(Level, A.Path, Replayed), A.Best) << Text;
    Fewer += A.States < B.States;
  }
  EXPECT_GT(Fewer, 40);
}

// The kept visited sets of an arrangement hang in a tree that skips whole
// branches when it asks for a subset or for the supersets of a new state; a
// branch wrongly skipped keeps a needless state or drops a needed one. With
// branches of one set (every question goes down the tree) and with one
// plain list, the search must store the same states and find the same path:
// on small rooms against the exhaustive search (the agreement table below),
// and here on rooms large enough for long lists of sets per arrangement.
TSolveOptions KeptTree() {
  TSolveOptions Tree;
  Tree.KeptListMax = 1;
  return Tree;
}
TSolveOptions KeptList() {
  TSolveOptions List;
  List.KeptListMax = std::numeric_limits<size_t>::max();
  return List;
}

TEST(Solver, TheTreeOfKeptSetsFindsWhatOnePlainListFinds) {
  for (const auto& [Side, Raises, Extra] :
       {std::tuple{6, 4, TRoomExtra::None}, std::tuple{7, 2, TRoomExtra::Clear},
        std::tuple{7, 2, TRoomExtra::Lower}, std::tuple{6, 3, TRoomExtra::Clear}}) {
    const std::string Text = RoomText(Side, Raises, Extra);
    const TMap Level = LevelOf(Text);
    const TSolution A = Solve(Level, KeptTree()), B = Solve(Level, KeptList());
    EXPECT_TRUE(A.BestProven) << Text;
    EXPECT_EQ(A.BestProven, B.BestProven) << Text;
    EXPECT_EQ(A.Best, B.Best) << Text;
    EXPECT_EQ(A.States, B.States) << Text;
    EXPECT_EQ(A.Path, B.Path) << Text;
    EXPECT_GT(A.States, 500u) << Text;
  }
}

// Rooms of 7 x 7, 8 x 8, 8 x 9 and 9 x 8 cells, a maze of corridors between
// walls carved depth-first (a tree: loops make the exhaustive search's
// states explode), floors of height 1 and 2, a raised exit and now and then
// a second one, and two to four raise, lower and clear cells with areas
// anywhere: the size where the exhaustive search still proves a level in
// well under a second. Raise and lower cells there
// open and shut the way on (the bound's gates), clear cells wipe stretches
// of corridor already walked (the two layers of the bound's tree), and the
// grids of more than 64 cells take several words of the grid's bit sets.
std::string RandomMazeRoom(std::mt19937& Random) {
  auto Pick = [&Random](int Low, int High) {
    return std::uniform_int_distribution<int>(Low, High)(Random);
  };
  const int Sizes[][2] = {{7, 7}, {8, 8}, {8, 9}, {9, 8}};
  const auto [Rows, Cols] = Sizes[Pick(0, 3)];
  const int Count = Rows * Cols;
  std::vector<std::string> Cells(static_cast<size_t>(Count), "1W0");
  auto Carve = [&](int At) {
    Cells[static_cast<size_t>(At)] = std::string(1, "1112"[Pick(0, 3)]) + ".0";
  };
  // The maze joins the cells of even row and column.
  std::vector<uint8_t> Joined(static_cast<size_t>(Count), 0);
  std::vector<int> Stack{0};
  Joined[0] = 1;
  Carve(0);
  while (!Stack.empty()) {
    const int At = Stack.back(), r = At / Cols, c = At % Cols;
    const int Dr[] = {0, 2, 0, -2}, Dc[] = {2, 0, -2, 0};
    std::vector<int> Ways;
    for (int d = 0; d < 4; d++) {
      const int nr = r + Dr[d], nc = c + Dc[d];
      if (nr >= 0 && nr < Rows && nc >= 0 && nc < Cols && !Joined[nr * Cols + nc])
        Ways.push_back(d);
    }
    if (Ways.empty()) {
      Stack.pop_back();
      continue;
    }
    const int d = Ways[Pick(0, static_cast<int>(Ways.size()) - 1)];
    const int Next = (r + Dr[d]) * Cols + c + Dc[d];
    Carve((r + Dr[d] / 2) * Cols + c + Dc[d] / 2);
    Carve(Next);
    Joined[Next] = 1;
    Stack.push_back(Next);
  }
  std::vector<int> Floor;
  for (int i = 1; i < Count; i++)
    if (Cells[i][1] == '.') Floor.push_back(i);
  auto AnyFloor = [&]() { return Floor[Pick(0, static_cast<int>(Floor.size()) - 1)]; };
  Cells[0] = "1P0";
  const int Exit = Floor.back();
  Cells[Exit] = std::to_string(Pick(1, 3)) + "E0";
  std::vector<TArea> Areas;
  // Now and then the exit stands two above the floor before it, and a raise
  // cell somewhere lifts that floor: the exit is gated by the raise.
  const int Before = Exit - 1 >= 0 && Cells[Exit - 1][1] == '.' ? Exit - 1 : Exit - Cols;
  if (Pick(0, 1) && Before > 0 && Cells[Before][1] == '.') {
    Cells[Exit] = std::to_string(Cells[Before][0] - '0' + 2) + "E0";
    Areas.push_back(TArea{Before / Cols, Before % Cols, Before / Cols, Before % Cols});
    const int At = AnyFloor();
    if (At != Exit && At != Before) Cells[At] = "1R" + std::to_string(Areas.size());
  }
  if (Pick(0, 1)) Cells[AnyFloor()] = std::to_string(Pick(1, 3)) + "E0";
  for (int k = Pick(2, 4); k > 0; k--) {
    const int r = Pick(0, Rows - 1), c = Pick(0, Cols - 1);
    Areas.push_back(TArea{r, c, r + Pick(0, 2), c + Pick(0, 3)});
    const int At = AnyFloor();
    if (Cells[At][1] != 'E')
      Cells[At] = std::string("1") + "RRDCC"[Pick(0, 4)] + std::to_string(Areas.size());
  }
  return GridText(Pick(10, 30), Areas, Cells, Rows, Cols);
}

// The generated benchmark rooms small enough for the exhaustive search, in
// turn.
std::string SmallBenchmarkRoom(std::mt19937&, int Index) {
  const TRoomExtra Extras[] = {TRoomExtra::None, TRoomExtra::Lower, TRoomExtra::Clear};
  return RoomText(4, 2, Extras[Index % 3]);
}

// What a sample of levels showed: each case asks that its sample exercised
// what it is there for, or its agreement means little.
struct TTally {
  int Won = 0, TooLow = 0, Unreachable = 0;  // the verdicts
  int WithClear = 0;   // levels with a clear cell
  int ManyClears = 0;  // levels with three clear cells or more
  int Gated = 0;       // best paths that fire a raise or a lower cell
  int Wiped = 0;       // best paths ending with fewer visits than the plain cells they land on
  int Wide = 0;        // grids of more than 64 cells
  int Stopped = 0;     // searches stopped early whose bound was held to the minimum
};

struct TAgreement {
  const char* Name;
  std::function<std::string(std::mt19937&, int Index)> Make;  // the text of level Index
  uint32_t Seed;
  int Levels;
  // The options each level is solved with; every answer must be the
  // exhaustive search's.
  std::vector<TSolveOptions> Variants = {TSolveOptions{}};
  // The variants must also store the same states and find the same path.
  bool SameSearch = false;
  // Also stop the first variant at more and more work: the search then says
  // the lowest bound of the states still open, one of which lies on a best
  // path, so a bound above the true minimum shows there even where the
  // order of the search would hide it in the final answer.
  bool StopEarly = false;
  TTally Least;  // the sample must show at least this much
};

std::ostream& operator<<(std::ostream& Out, const TAgreement& Case) { return Out << Case.Name; }

template <std::string (*Make)(std::mt19937&)>
std::string Drawn(std::mt19937& Random, int) {
  return Make(Random);
}

TSolveOptions NoMerging() {
  TSolveOptions Plain;
  Plain.MergeBehindClears = false;
  return Plain;
}

const TAgreement Agreements[] = {
    // Up to 4 x 4, every kind, heights 0 to 3: every verdict. It is large
    // because the levels where the order of the search matters are rare.
    {"random levels", Drawn<RandomLevel>, 20261218, 6000, {TSolveOptions{}}, false, false,
     {.Won = 751, .TooLow = 151, .Unreachable = 151}},
    {"open rooms", Drawn<RandomRoom>, 917, 1500, {TSolveOptions{}}, false, false,
     {.Won = 501, .WithClear = 301}},
    {"open rooms, kept sets in a tree and in a list", Drawn<RandomRoom>, 4111, 400,
     {KeptTree(), KeptList()}, true, false, {.WithClear = 81}},
    {"open rooms, with and without merging behind clear cells", Drawn<RandomRoom>, 2027, 400,
     {TSolveOptions{}, NoMerging()}, false, false, {.WithClear = 81}},
    {"rooms of several clear cells", Drawn<RandomBroomRoom>, 31, 800, {TSolveOptions{}}, false,
     true, {.Won = 401, .ManyClears = 151, .Wiped = 151, .Stopped = 10001}},
    {"mazes of 7 x 7 to 9 x 8", Drawn<RandomMazeRoom>, 7, 300, {TSolveOptions{}, NoMerging()},
     false, true, {.Won = 90, .TooLow = 25, .Unreachable = 50, .WithClear = 150, .Gated = 70,
                   .Wiped = 12, .Wide = 110, .Stopped = 5000}},
    {"small benchmark rooms", SmallBenchmarkRoom, 0, 3, {TSolveOptions{}}, false, false,
     {.Won = 3, .WithClear = 1}},
};

// Plays Path on a copy of Level by the rules: how many plain cells it
// landed on, and whether it fired a raise or a lower cell.
void WalkPath(const TMap& Level, const std::vector<THop>& Path, int& Landed, bool& Gated) {
  TMap M = Level;
  TGridPoint P = StartCell(M);
  M.MarkVisited(P.Row, P.Col);
  M.TriggerCell(P.Row, P.Col);
  std::set<std::pair<int32_t, int32_t>> Cells{{P.Row, P.Col}};
  Gated = false;
  for (const THop H : Path) {
    int32_t dRow, dCol;
    HopStep(H, dRow, dCol);
    const THopPlan Plan = PlanHop(M, P.Row, P.Col, dRow, dCol);
    P = MakeGridPoint(Plan.Row, Plan.Col);
    const TCell& C = M.Cell(P.Row, P.Col);
    Gated = Gated || (!C.Triggered && (C.Kind == ckRaise || C.Kind == ckLower));
    M.MarkVisited(P.Row, P.Col);
    M.TriggerCell(P.Row, P.Col);
    if (C.Kind == ckPlain) Cells.insert({P.Row, P.Col});
  }
  Landed = static_cast<int>(Cells.size());
}

class Agreement : public ::testing::TestWithParam<TAgreement> {};

// The solver's answer on each level of the sample is the exhaustive
// search's: the lowest count any path enters an exit with, the verdict
// that follows from it and the limit, and a path that the rules replay to
// that count.
TEST_P(Agreement, WithTheExhaustiveSearch) {
  const TAgreement& Case = GetParam();
  std::mt19937 Random(Case.Seed);
  TTally Got;
  for (int i = 0; i < Case.Levels; i++) {
    const std::string Text = Case.Make(Random, i);
    const TMap Level = LevelOf(Text);
    const int32_t Expected = ExhaustiveBest(Level);
    std::vector<TSolution> Answers;
    for (const TSolveOptions& Options : Case.Variants) {
      const TSolution S = Solve(Level, Options);
      ASSERT_TRUE(S.BestProven) << Text;
      ASSERT_EQ(S.Best, Expected) << Text;
      if (Expected < 0) {
        EXPECT_EQ(S.Verdict, TVerdict::NoExitReachable) << Text;
      } else {
        EXPECT_EQ(S.Verdict, Expected <= Level.VisitLimit ? TVerdict::Won : TVerdict::LimitTooLow)
            << Text;
        bool Won = false;
        EXPECT_EQ(ReplayOnRules(Level, S.Path, Won), S.Best) << Text;
        EXPECT_EQ(Won, S.Verdict == TVerdict::Won) << Text;
      }
      if (Case.SameSearch && !Answers.empty()) {
        EXPECT_EQ(S.States, Answers[0].States) << Text;
        EXPECT_EQ(S.Path, Answers[0].Path) << Text;
      }
      Answers.push_back(S);
    }
    const TSolution& S = Answers[0];
    if (Case.StopEarly && Expected >= 0)
      for (uint64_t Work = 1; Work < 100000; Work += Work / 4 + 1) {
        TSolveOptions Options = Case.Variants[0];
        Options.MaxStates = Work;
        Options.WorkCellsPerState = 1;
        const TSolution Part = Solve(Level, Options);
        if (!Part.HitBound) break;
        ASSERT_LE(Part.LowerBound, Expected) << Text << "work " << Work;
        Got.Stopped++;
      }

    int Clears = 0;
    for (const auto& Row : Level.Cells)
      for (const TCell& C : Row) Clears += C.Kind == ckClear;
    Got.WithClear += Clears >= 1;
    Got.ManyClears += Clears >= 3;
    Got.Wide += (Level.RowHigh + 1) * (Level.ColHigh + 1) > 64;
    if (Expected < 0) {
      Got.Unreachable++;
      continue;
    }
    (S.Verdict == TVerdict::Won ? Got.Won : Got.TooLow)++;
    int Landed = 0;
    bool Gated = false;
    WalkPath(Level, S.Path, Landed, Gated);
    Got.Wiped += Landed > S.Best;
    Got.Gated += Gated;
  }
  const TTally& Want = Case.Least;
  EXPECT_GE(Got.Won, Want.Won);
  EXPECT_GE(Got.TooLow, Want.TooLow);
  EXPECT_GE(Got.Unreachable, Want.Unreachable);
  EXPECT_GE(Got.WithClear, Want.WithClear);
  EXPECT_GE(Got.ManyClears, Want.ManyClears);
  EXPECT_GE(Got.Gated, Want.Gated);
  EXPECT_GE(Got.Wiped, Want.Wiped);
  EXPECT_GE(Got.Wide, Want.Wide);
  EXPECT_GE(Got.Stopped, Want.Stopped);
  std::printf("%s: %d won, %d too low, %d unreachable, %d with clear, %d many clears, "
              "%d gated, %d wiped, %d wide, %d stopped\n",
              Case.Name, Got.Won, Got.TooLow, Got.Unreachable, Got.WithClear, Got.ManyClears,
              Got.Gated, Got.Wiped, Got.Wide, Got.Stopped);
}

INSTANTIATE_TEST_SUITE_P(Samples, Agreement, ::testing::ValuesIn(Agreements),
                         [](const ::testing::TestParamInfo<TAgreement>& Info) {
                           return CaseName(Info.param.Name, Info.index);
                         });

// -------------------------------------------------------------- the bound

TEST(Solver, SaysWhenItStopsAtTheBound) {
  // An open field of 6 x 6 with the exit in the far corner: 10 visits.
  std::vector<std::string> Rows(6, "1.0 1.0 1.0 1.0 1.0 1.0");
  Rows[0] = "1P0 1.0 1.0 1.0 1.0 1.0";
  Rows[5] = "1.0 1.0 1.0 1.0 1.0 1E0";
  const TMap Level = LevelOf(LevelText(20, {}, Rows));
  const TSolution Full = Solve(Level);
  ASSERT_EQ(Full.Verdict, TVerdict::Won);
  EXPECT_EQ(Full.Best, 10);
  EXPECT_TRUE(Full.BestProven);

  TSolveOptions Tight;
  Tight.MaxStates = 8;
  const TSolution Cut = Solve(Level, Tight);
  EXPECT_TRUE(Cut.HitBound);
  EXPECT_FALSE(Cut.BestProven);
  EXPECT_LE(Cut.LowerBound, 10) << "the bound it reports must hold";
  EXPECT_NE(Cut.Reason.find("bound of 8 states"), std::string::npos) << Cut.Reason;
  if (Cut.Best >= 0) {
    EXPECT_GE(Cut.Best, 10);
  }
}

TEST(Solver, AHugeGridStopsAtTheBoundOfWork) {
  // 120 x 120 open cells: every hop walks over 14400 cells.
  std::vector<std::string> Rows(120);
  for (auto& Row : Rows)
    for (int c = 0; c < 120; c++) Row += "1.0 ";
  Rows[0].replace(0, 3, "1P0");
  Rows[119].replace(Rows[119].size() - 4, 3, "1E0");
  const TMap Level = LevelOf(LevelText(999, {}, Rows));
  TSolveOptions Options;
  Options.MaxStates = 1000000;
  Options.WorkCellsPerState = 1;  // a budget of a million cells walked over
  const TSolution S = Solve(Level, Options);
  EXPECT_TRUE(S.HitBound);
  EXPECT_LT(S.States, 1000u);
  EXPECT_NE(S.Reason.find("states' work on this grid"), std::string::npos) << S.Reason;
}

// ------------------------------------------------------------- the command

struct TToolRun {
  int Status;
  std::string Out, Err;
};

TToolRun RunTool(const std::vector<std::string>& Args) {
  std::ostringstream Out, Err;
  const int Status = RunSolveTool(Args, Out, Err);
  return TToolRun{Status, Out.str(), Err.str()};
}

TEST(SolveTool, ReportsTitleLimitBestAndPath) {
  TTempDir Dir;
  const std::string File = Dir.Write(
      "lift.txt",
      LevelText(5, {{0, 2, 0, 3}}, {"1P0 1R1 1.0 1.0", "1.0 1W0 0.0 3E0"}, "The Lift"));
  const TToolRun R = RunTool({File});
  EXPECT_EQ(R.Status, SolveAllWon) << R.Err;
  EXPECT_EQ(R.Out, File + ": \"The Lift\"\n"
                          "  limit 5; won with 3 visits (proven minimum)\n"
                          "  path: C+ C+ C+ R+\n");
  EXPECT_EQ(R.Err, "");
}

TEST(SolveTool, FoldersAreSearchedRecursivelyInNameOrder) {
  TTempDir Dir;
  Dir.Write("maps/b/Second.txt", LevelText(1, {}, {"1P0 1.0 1E0"}, "Too far"));
  Dir.Write("maps/a.txt", LevelText(5, {}, {"1P0 1E0"}, "Next door"));
  Dir.Write("maps/C/third", LevelText(5, {}, {"1P0 1W0 1E0"}, "Walled"));
  const TToolRun R = RunTool({(Dir.Path() / "maps").string()});
  EXPECT_EQ(R.Status, SolveSomeLost) << R.Out << R.Err;
  const size_t A = R.Out.find("\"Next door\"");
  const size_t B = R.Out.find("\"Too far\"");
  const size_t C = R.Out.find("\"Walled\"");
  ASSERT_NE(A, std::string::npos) << R.Out;
  ASSERT_NE(B, std::string::npos) << R.Out;
  ASSERT_NE(C, std::string::npos) << R.Out;
  EXPECT_LT(A, B);
  EXPECT_LT(B, C);
  EXPECT_NE(R.Out.find("won with 1 visit (proven minimum)"), std::string::npos) << R.Out;
  EXPECT_NE(R.Out.find("cannot be won: limit too low: best 2"), std::string::npos) << R.Out;
  EXPECT_NE(R.Out.find("cannot be won: no exit reachable: walls cut off every exit"),
            std::string::npos)
      << R.Out;
}

// A slip in the layout is a warning with its line, and the level is solved
// as the game reads it; --strict makes it an error with its own status,
// which ranks below an unreadable file and above a level that is lost.
TEST(SolveTool, LayoutSlipsWarnAndStrictMakesThemErrors) {
  TTempDir Dir;
  const std::string Shifted =
      Dir.Write("shifted.txt", "t\nc\n5\n0\n1 3\n----------------\n    1P0  1.0  1E0\n");
  const std::string Warning =
      Shifted + ":7: warning: row 0: \"0\" at character 7, between the cells' columns: the row has "
                "slipped (each cell is read from characters 5c + 4 to 5c + 6)\n";
  TToolRun R = RunTool({Shifted});
  EXPECT_EQ(R.Err, Warning);
  EXPECT_NE(R.Out.find("limit 5; "), std::string::npos) << R.Out;
  R = RunTool({"--strict", Shifted});
  EXPECT_EQ(R.Status, SolveStrictWarning);
  EXPECT_EQ(R.Err, Shifted + ":7: error: " + Warning.substr(Shifted.size() + 13));
  EXPECT_EQ(R.Out, "") << "a level with a warning is not solved under --strict";
  const std::string Lost = Dir.Write("lost.txt", LevelText(1, {}, {"1P0 1.0 1E0"}, "Too far"));
  const std::string Broken = Dir.Write("broken.txt", "t\nc\nfive\n");
  EXPECT_EQ(RunTool({"--strict", Lost, Shifted}).Status, SolveStrictWarning);
  EXPECT_EQ(RunTool({"--strict", Shifted, Broken}).Status, SolveBadInput);
  EXPECT_EQ(RunTool({"--strict", Lost}).Status, SolveSomeLost);
}

// A maps folder as the player has it: the link campaign is followed, as the
// game follows it, and a link back up is not walked twice.
TEST(SolveTool, LinksToFoldersAreFollowedOnce) {
  if (!quendal::test::CanMakeLinks()) GTEST_SKIP() << "this system makes no symbolic links";
  TTempDir Dir;
  Dir.Write("shipped/one.txt", LevelText(5, {}, {"1P0 1E0"}, "Shipped"));
  Dir.Write("maps/mine.txt", LevelText(5, {}, {"1P0 1E0"}, "Mine"));
  std::filesystem::create_directory_symlink(Dir.Path() / "shipped", Dir.Path() / "maps/campaign");
  std::filesystem::create_directory_symlink(Dir.Path() / "maps", Dir.Path() / "maps/again");
  const TToolRun R = RunTool({(Dir.Path() / "maps").string()});
  EXPECT_EQ(R.Status, SolveAllWon) << R.Err;
  size_t Shipped = 0, Mine = 0;
  for (size_t At = 0; (At = R.Out.find("\"Shipped\"", At)) != std::string::npos; At++) Shipped++;
  for (size_t At = 0; (At = R.Out.find("\"Mine\"", At)) != std::string::npos; At++) Mine++;
  EXPECT_EQ(Shipped, 1u) << R.Out;
  EXPECT_EQ(Mine, 1u) << R.Out;
}

TEST(SolveTool, MalformedFilesAreNamedWithTheirLine) {
  struct {
    const char* Text;
    int Line;
    const char* Says;
  } Cases[] = {
      {"T\nC\nfive\n0\n1 1\n-\n   1P0\n", 3, "the visit limit: \"five\" is not a whole number"},
      {"T\nC\n5\n1\n1 0 0 x 0\n1 1\n-\n   1P0\n", 5, "area definition 1: \"x\""},
      {"T\r\nC\r\n5\r\n0\r\n2 +\r\n-\r\n   1P0\r\n", 5, "the number of columns: \"+\""},
      {"T\rC\r5\r0\r\r\r1 99999999999\r-\r   1P0\r", 7, "\"99999999999\""},
      {"T\nC\n5\n0\n0 4\n-\n", 5, "a grid of 0 rows and 4 columns cannot be played"},
      {"T\nC\n5\n0\n2 600000\n-\n", 5, "600000 columns cannot be played"},
      {"T\nC\n5\n0\n1025 1024\n-\n", 5, "1048576 cells at most"},
      {"", 1, "a grid of 0 rows and 0 columns"},
  };
  for (const auto& C : Cases) {
    TTempDir Dir;
    const std::string File = Dir.Write("bad.txt", C.Text);
    const TToolRun R = RunTool({File});
    EXPECT_EQ(R.Status, SolveBadInput) << C.Text;
    const std::string Prefix = File + ":" + std::to_string(C.Line) + ": error: ";
    EXPECT_EQ(R.Err.rfind(Prefix, 0), 0u) << R.Err;
    EXPECT_NE(R.Err.find(C.Says), std::string::npos) << R.Err;
    EXPECT_EQ(R.Out, "");
  }
}

TEST(SolveTool, AMalformedFileDoesNotHideTheOthers) {
  TTempDir Dir;
  const std::string Good = Dir.Write("maps/1.txt", LevelText(5, {}, {"1P0 1E0"}, "Fine"));
  Dir.Write("maps/2.txt", "T\nC\nfive\n");
  const TToolRun R = RunTool({(Dir.Path() / "maps").string()});
  EXPECT_EQ(R.Status, SolveBadInput);
  EXPECT_NE(R.Out.find("\"Fine\""), std::string::npos);
  EXPECT_NE(R.Err.find("2.txt:3: error"), std::string::npos) << R.Err;
}

TEST(SolveTool, UnreadableInputAndBadArguments) {
  TTempDir Dir;
  const TToolRun Missing = RunTool({(Dir.Path() / "nothing-here").string()});
  EXPECT_EQ(Missing.Status, SolveBadInput);
  EXPECT_NE(Missing.Err.find("nothing-here: error: no such file or folder"), std::string::npos);
  EXPECT_EQ(RunTool({}).Status, SolveBadInput);
  EXPECT_EQ(RunTool({"--max-states"}).Status, SolveBadInput);
  EXPECT_EQ(RunTool({"--max-states", "0", "x"}).Status, SolveBadInput);
  EXPECT_EQ(RunTool({"--max-states", "many", "x"}).Status, SolveBadInput);
  for (const char* Seconds : {"0", "0.0", "soon", ".", "1.2.3", "-1"})
    EXPECT_EQ(RunTool({"--seconds", Seconds, "x"}).Status, SolveBadInput) << Seconds;
  EXPECT_EQ(RunTool({"--seconds"}).Status, SolveBadInput);
  const TToolRun Help = RunTool({"--help"});
  EXPECT_EQ(Help.Status, 0);
  EXPECT_NE(Help.Out.find("usage: quendal-solve"), std::string::npos);
  EXPECT_NE(Help.Out.find("--seconds N"), std::string::npos) << Help.Out;
  EXPECT_NE(Help.Out.find("4 the --seconds budget ran out"), std::string::npos) << Help.Out;
}

// Folders without read permission, FIFOs and a child without root's rights
// are POSIX matters: under Windows the tools' statuses are checked by the
// script that runs the Windows tools (tests/windows/).
#if defined(QUENDAL_WAIT_STATUS)
// RunTool in a child without the rights of root (whose reads no mode can
// stop), so that a folder without read permission refuses it.
// The child works in Folder, entered before the rights are dropped, so that
// the folders above it (a temporary folder only root may pass through, as on
// some machines) do not stand in the way.
TToolRun RunToolAsPlainUser(const std::filesystem::path& Folder,
                            const std::vector<std::string>& Args) {
  int Pipe[2];
  if (::pipe(Pipe) != 0) return {-1, "", "no pipe"};
  const pid_t Child = ::fork();
  if (Child == 0) {
    ::close(Pipe[0]);
    if (::chdir(Folder.c_str()) != 0) std::_Exit(97);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(99);
    const TToolRun R = RunTool(Args);
    const std::string Text = R.Err + "\x01" + R.Out;
    if (::write(Pipe[1], Text.data(), Text.size()) < 0) std::_Exit(98);
    std::_Exit(R.Status);
  }
  ::close(Pipe[1]);
  std::string Text;
  char Block[4096];
  for (ssize_t n; (n = ::read(Pipe[0], Block, sizeof Block)) > 0;) Text.append(Block, n);
  ::close(Pipe[0]);
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  const size_t Split = Text.find('\x01');
  return {WIFEXITED(Status) ? WEXITSTATUS(Status) : -1, Text.substr(Split + 1),
          Text.substr(0, Split)};
}

// Whatever cannot be read is a failure, status 2, and says what it is; the
// levels that can be read are still solved.
TEST(SolveTool, InputThatCannotBeReadIsStatus2AndSaysWhy) {
  TTempDir Dir;
  ::chmod(Dir.Path().c_str(), 0755);
  const std::string Level = LevelText(5, {}, {"1P0 1E0"}, "Fine");
  std::filesystem::create_directory(Dir.Path() / "empty");
  Dir.Write("locked/1.txt", Level);
  ::chmod((Dir.Path() / "locked").c_str(), 0);
  Dir.Write("partly/1.txt", Level);
  Dir.Write("partly/shut/2.txt", Level);
  ::chmod((Dir.Path() / "partly/shut").c_str(), 0);
  ASSERT_EQ(::mkfifo((Dir.Path() / "fifo").c_str(), 0644), 0);
  const std::string Root = Dir.Path().string();
  struct {
    std::string Input, Says;
    bool Solved;  // the readable level in it was still solved
  } Cases[] = {
      {"empty", "empty: error: the folder holds no level files\n", false},
      {"locked", "locked: error: the folder cannot be read (Permission denied)\n", false},
      {"partly", "partly/shut: error: the folder cannot be read (Permission denied)\n", true},
      {"fifo", "fifo: error: not a level file: neither a regular file nor a folder\n", false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Input);
    const TToolRun R = RunToolAsPlainUser(Dir.Path(), {C.Input});
    EXPECT_EQ(R.Status, SolveBadInput);
    EXPECT_EQ(R.Err, C.Says);
    EXPECT_EQ(R.Out.find("\"Fine\"") != std::string::npos, C.Solved) << R.Out;
  }
  // A device is no level either (looked at with the test's own rights: some
  // machines keep /dev closed to other users).
  const TToolRun Device = RunTool({"/dev/null"});
  EXPECT_EQ(Device.Status, SolveBadInput);
  EXPECT_EQ(Device.Err, "/dev/null: error: not a level file: neither a regular file nor a folder\n");
  ::chmod((Dir.Path() / "locked").c_str(), 0755);
  ::chmod((Dir.Path() / "partly/shut").c_str(), 0755);
  // A bound too large for the search is named as such, not as no number.
  const TToolRun Huge = RunTool({"--max-states", "99999999999999", Root + "/partly"});
  EXPECT_EQ(Huge.Status, SolveBadInput);
  EXPECT_EQ(Huge.Err, "quendal-solve: --max-states takes at most 4000000000, not 99999999999999\n");
  EXPECT_EQ(RunTool({"--max-states", "4000000000", Root + "/partly"}).Status, SolveAllWon);
}
#endif

// The room with a stair and a broom over its near half: after the clear cell
// fires, the piece walks from it down to the far row, to the raise cell in
// its corner and back along the stair, so the lowest count is
// 2 Side - 4 - Side / 2 at every size.
int32_t BroomRoomMinimum(int Side) { return 2 * Side - 4 - Side / 2; }

// The plain search confirms the count on the smallest copy of the room; the
// solver finds it at larger sizes, where the tree of the plan that fires the
// clear cell knows that the cells of the near half landed on after it count.
TEST(Solver, FindsTheBroomRoomsMinimumAtEverySize) {
  const TMap Small = LevelOf(RoomText(4, 2, TRoomExtra::Clear));
  ASSERT_EQ(ExhaustiveBest(Small), BroomRoomMinimum(4));
  for (const int Side : {4, 7, 10, 14}) {
    const std::string Text = RoomText(Side, 2, TRoomExtra::Clear);
    const TSolution S = Solve(LevelOf(Text));
    ASSERT_TRUE(S.BestProven) << Text;
    EXPECT_EQ(S.Best, BroomRoomMinimum(Side)) << Text;
  }
}

TEST(SolveTool, WithinSecondsSaysTheBestWinFoundAndTheBoundProved) {
  TTempDir Dir;
  // A room far too large to prove in a second. A full search proves its
  // minimum, 39, in about nine seconds on one core: the stair's rooms need
  // 3 x Side - 3 from 8 x 8 on (the benchmark proves 21 to 33 at 8 to 12).
  const std::string File = Dir.Write("room.txt", RoomText(14, 4, TRoomExtra::None));
  constexpr int32_t Minimum = 39;
  const TToolRun R = RunTool({"--seconds", "1", File});
  EXPECT_EQ(R.Status, SolveOutOfTime) << R.Out;
  const std::regex Report(
      "  limit 999; won with ([0-9]+) visits; no win with fewer than ([0-9]+) exists "
      "\\(out of time\\)\n  path: ([-+RC ]+)\n");
  std::smatch Found;
  ASSERT_TRUE(std::regex_search(R.Out, Found, Report)) << R.Out;
  const int32_t Won = std::stoi(Found[1]), Bound = std::stoi(Found[2]);
  EXPECT_LE(Bound, Minimum);
  EXPECT_GE(Won, Minimum);
  // The path is a real win with the count printed.
  std::vector<THop> Path;
  std::istringstream Words(Found[3].str());
  for (std::string Word; Words >> Word;)
    for (const THop H : AllHops)
      if (Word == HopText(H)) Path.push_back(H);
  const TMap Level = LoadLevel(File);
  bool Taken = false;
  EXPECT_EQ(ReplayOnRules(Level, Path, Taken), Won);
  EXPECT_TRUE(Taken);

  // Without a win in time (here, before the arrangements of a huge room are
  // all found), it says so.
  const std::string Far = Dir.Write("far.txt", RoomText(120, 4, TRoomExtra::Clear));
  const TToolRun None = RunTool({"--seconds", "0.1", Far});
  EXPECT_EQ(None.Status, SolveOutOfTime) << None.Out;
  EXPECT_NE(None.Out.find("limit 999; no win found yet; no win with fewer than "),
            std::string::npos)
      << None.Out;
  EXPECT_EQ(None.Out.find("path"), std::string::npos) << None.Out;
}

TEST(SolveTool, SaysWhenTheSearchStoppedAtTheBound) {
  TTempDir Dir;
  std::vector<std::string> Rows(6, "1.0 1.0 1.0 1.0 1.0 1.0");
  Rows[0] = "1P0 1.0 1.0 1.0 1.0 1.0";
  Rows[5] = "1.0 1.0 1.0 1.0 1.0 1E0";
  const std::string File = Dir.Write("field.txt", LevelText(20, {}, Rows, "Field"));
  const TToolRun R = RunTool({"--max-states", "8", File});
  EXPECT_NE(R.Out.find("stopped at the bound of 8 states"), std::string::npos) << R.Out;
  EXPECT_EQ(R.Out.find("proven minimum"), std::string::npos) << R.Out;
  EXPECT_EQ(R.Status, SolveUndecided) << R.Out;
  // Beside other levels: a level that cannot be won, and a file that cannot
  // be read, say more than an undecided one.
  const std::string Won = Dir.Write("won.txt", LevelText(5, {}, {"1P0 1E0"}));
  const std::string Lost = Dir.Write("lost.txt", LevelText(0, {}, {"1P0 1.0 1E0"}));
  const std::string Bad = Dir.Write("bad.txt", "T\nC\nfive\n");
  EXPECT_EQ(RunTool({"--max-states", "8", Won, File}).Status, SolveUndecided);
  EXPECT_EQ(RunTool({"--max-states", "8", File, Lost}).Status, SolveSomeLost);
  EXPECT_EQ(RunTool({"--max-states", "8", Lost, File}).Status, SolveSomeLost);
  EXPECT_EQ(RunTool({"--max-states", "8", File, Bad, Lost}).Status, SolveBadInput);
  const TToolRun Help = RunTool({"--help"});
  EXPECT_NE(Help.Out.find("3 some level is undecided"), std::string::npos) << Help.Out;
}

TEST(SolveTool, ControlCharactersInTitlesAndInputArePrintedEscaped) {
  TTempDir Dir;
  // A title that would set the terminal's title, clear the screen and ring.
  const std::string Title = "Evil\x1B]0;owned\x07\x1B[2J\x9B\xC2\x9B back\\slash \xC3\xA9t\xC3\xA9";
  const std::string File = Dir.Write("evil.txt", LevelText(5, {}, {"1P0 1E0"}, Title));
  const TToolRun R = RunTool({File});
  EXPECT_EQ(R.Status, SolveAllWon) << R.Err;
  EXPECT_NE(R.Out.find("\"Evil\\x1B]0;owned\\x07\\x1B[2J\x9B\\xC2\\x9B back\\x5Cslash "
                       "\xC3\xA9t\xC3\xA9\""),
            std::string::npos)
      << R.Out;
  // Names and arguments from the command line, in the error stream.
  const TToolRun Missing = RunTool({(Dir.Path() / "no\x1B[2Jthing").string()});
  EXPECT_NE(Missing.Err.find("no\\x1B[2Jthing: error"), std::string::npos) << Missing.Err;
  const TToolRun Number = RunTool({"--max-states", "\x1B[2J", File});
  EXPECT_NE(Number.Err.find("not \"\\x1B[2J\""), std::string::npos) << Number.Err;
  // Nothing below a blank reaches the terminal but the line ends.
  for (const std::string* Text : {&R.Out, &R.Err, &Missing.Err, &Number.Err})
    for (char ch : *Text)
      EXPECT_TRUE(static_cast<unsigned char>(ch) >= 0x20 || ch == '\n') << int(ch);
}

TEST(SolveTool, TheCommandExitsWithItsStatus) {
#if !defined(QUENDAL_WAIT_STATUS)
  GTEST_SKIP() << "no POSIX exit status here";
#else
  const auto Tool = std::filesystem::path(QUENDAL_BINARY_DIR) / "tools/quendal-solve";
  ASSERT_TRUE(std::filesystem::exists(Tool)) << "build the quendal-solve target first";
  TTempDir Dir;
  const std::string Won = Dir.Write("won.txt", LevelText(5, {}, {"1P0 1E0"}));
  const std::string Lost = Dir.Write("lost.txt", LevelText(0, {}, {"1P0 1.0 1E0"}));
  const std::string Bad = Dir.Write("bad.txt", "T\nC\nfive\n");
  auto Run = [&](const std::string& File) {
    const std::string Command =
        "\"" + Tool.string() + "\" \"" + File + "\" >/dev/null 2>&1";
    const int Raw = std::system(Command.c_str());
    return WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1;
  };
  EXPECT_EQ(Run(Won), 0);
  EXPECT_EQ(Run(Lost), 1);
  EXPECT_EQ(Run(Bad), 2);
  std::vector<std::string> Rows(6, "1.0 1.0 1.0 1.0 1.0 1.0");
  Rows[0] = "1P0 1.0 1.0 1.0 1.0 1.0";
  Rows[5] = "1.0 1.0 1.0 1.0 1.0 1E0";
  const std::string Field = Dir.Write("field.txt", LevelText(20, {}, Rows, "Field"));
  EXPECT_EQ(Run("--max-states\" \"8\" \"" + Field), 3);
  const std::string Room = Dir.Write("room.txt", RoomText(14, 4, TRoomExtra::None));
  EXPECT_EQ(Run("--seconds\" \"0.3\" \"" + Room), 4);
#endif
}

}  // namespace

// Stopping once no open state can win within the limit changes nothing on a
// level that is won (the same count, path and states), and on one that is
// not gives the same proven verdict with no more states.
TEST(Solver, StoppingOverTheLimitKeepsEveryVerdict) {
  const char* Files[] = {"limit-too-low.txt", "clear-needed.txt", "high-exit.txt",
                         "late-shortcut.txt", "late-shortcut-2.txt", "shared-way.txt",
                         "shut-then-clear.txt", "two-gates.txt", "two-ways.txt", "no-exit.txt"};
  int Lost = 0;
  for (const char* Name : Files) {
    SCOPED_TRACE(Name);
    TMap Level;
    ASSERT_TRUE(Level.ParseFile((SourceDir() / "tests/fixtures/levels" / Name).string()).Ok);
    for (const int32_t Below : {0, 1, 3}) {
      TMap Tight = Level;
      Tight.VisitLimit = std::max(0, Level.VisitLimit - Below);
      const TSolution Full = Solve(Tight);
      TSolveOptions Options;
      Options.StopOverLimit = true;
      const TSolution Early = Solve(Tight, Options);
      EXPECT_EQ(Early.Verdict, Full.Verdict);
      EXPECT_EQ(Early.VerdictProven, Full.VerdictProven);
      EXPECT_LE(Early.States, Full.States);
      if (Full.Verdict == TVerdict::Won) {
        EXPECT_EQ(Early.Best, Full.Best);
        EXPECT_EQ(Early.States, Full.States);
        EXPECT_EQ(PathString(Early.Path), PathString(Full.Path));
      }
      if (Full.Verdict == TVerdict::LimitTooLow) {
        Lost++;
        EXPECT_GT(Early.LowerBound, Tight.VisitLimit);
        EXPECT_LE(Early.LowerBound, Full.Best);
      }
    }
  }
  EXPECT_GE(Lost, 3);
}
