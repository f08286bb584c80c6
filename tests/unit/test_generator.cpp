// The level generator and the quendal-gen command: the same seed gives the
// same levels; every level it proposes loads with the game's loader, is
// proven by the solver with the minimum it printed, has that minimum as its
// limit, is won in play along the printed path, and needs each of its
// special cells (the test takes each away, and each one's effect, and solves
// again); malformed arguments and files that would be overwritten are
// refused. Its check of a finished level says which special cells it needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

// The command's exit status is read the POSIX way; where the system has no
// such status (Windows), the tool's exit codes are checked by the script
// that runs the Windows tools (tests/windows/).
#if __has_include(<sys/wait.h>)
#include <sys/wait.h>
#define QUENDAL_WAIT_STATUS 1
#endif

#include "gen_tool.h"
#include "generator.h"
#include "headless_play.h"
#include "measures.h"
#include "solver.h"
#include "test_support.h"
#include "world/e_map.h"
#include "world/e_map_layout.h"
#include "world/e_player.h"

using namespace quendal;
using namespace quendal::test;

namespace {

namespace fs = std::filesystem;

struct TToolRun {
  int Status = -1;
  std::string Out, Err;
};

TToolRun RunTool(const std::vector<std::string>& Args) {
  std::ostringstream Out, Err;
  TToolRun R;
  R.Status = RunGenTool(Args, Out, Err);
  R.Out = Out.str();
  R.Err = Err.str();
  return R;
}

std::string ReadAll(const fs::path& File) {
  std::ifstream In(File, std::ios::binary);
  std::ostringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

// One proposal as the command printed it.
struct TPrinted {
  int32_t Minimum = -1;
  uint64_t States = 0;
  std::string Path;  // the hops as printed
  std::string File;  // where it was written
  std::string Text;  // the level file's text
};

// Splits the command's output into its proposals: a "level N: minimum M
// visits, proven with S states (layout L)" line, "path: ...", "file: ...",
// then the level's text up to a blank line.
std::vector<TPrinted> Proposals(const std::string& Out) {
  std::vector<TPrinted> Found;
  std::istringstream In(Out);
  std::string Line;
  while (std::getline(In, Line)) {
    if (Line.rfind("level ", 0) != 0) continue;
    TPrinted P;
    const size_t Minimum = Line.find(": minimum ");
    const size_t States = Line.find("proven with ");
    if (Minimum == std::string::npos || States == std::string::npos) continue;
    P.Minimum = std::stoi(Line.substr(Minimum + 10));
    P.States = std::stoull(Line.substr(States + 12));
    while (std::getline(In, Line) && !Line.empty()) {
      if (Line.rfind("path: ", 0) == 0 && P.Text.empty()) {
        P.Path = Line.substr(6);
      } else if (Line.rfind("file: ", 0) == 0 && P.Text.empty()) {
        P.File = Line.substr(6);
      } else {
        P.Text += Line + "\n";
      }
    }
    Found.push_back(P);
  }
  return Found;
}

std::vector<std::string> Words(const std::string& Text) {
  std::istringstream In(Text);
  std::vector<std::string> W;
  std::string Word;
  while (In >> Word) W.push_back(Word);
  return W;
}

// The grid's row lines of a level text, by their index among its lines.
struct TGridLines {
  std::vector<std::string> Lines;  // every line of the file
  size_t FirstRow = 0;             // the index of row 0
  int32_t Rows = 0, Cols = 0;
};

TGridLines GridOf(const std::string& Text) {
  TGridLines G;
  std::istringstream In(Text);
  std::string Line;
  while (std::getline(In, Line)) G.Lines.push_back(Line);
  // Title, hint, limit, area count, the areas, the size, the dashes.
  const size_t Areas = std::stoul(G.Lines.at(3));
  const std::vector<std::string> Size = Words(G.Lines.at(4 + Areas));
  G.Rows = std::stoi(Size.at(0));
  G.Cols = std::stoi(Size.at(1));
  G.FirstRow = 6 + Areas;
  return G;
}

// The character K (1 height, 2 kind, 3 area) of cell (r, c), where the
// loader reads it.
char& CellCharAt(TGridLines& G, int32_t r, int32_t c, int K) {
  return G.Lines.at(G.FirstRow + r).at(static_cast<size_t>(5 * c + K + 2));
}

std::string Joined(const TGridLines& G) {
  std::string Text;
  for (const std::string& L : G.Lines) Text += L + "\n";
  return Text;
}

// A request of the table: the command's arguments without seed, count and
// folder, and the cells it asks for.
struct TRequestCase {
  std::vector<std::string> Args;
  int32_t Rows, Cols, Raises, Lowers, Clears, Walls, Holes;
};

const TRequestCase RequestCases[] = {
    {{"6x6"}, 6, 6, 2, 0, 0, 0, 0},
    {{"6x6", "--raise", "2", "--lower", "1", "--walls", "3"}, 6, 6, 2, 1, 0, 3, 0},
    {{"6x6", "--clear", "1"}, 6, 6, 2, 0, 1, 0, 0},
    {{"7x6", "--raise", "3", "--lower", "1", "--holes", "2"}, 7, 6, 3, 1, 0, 0, 2},
    {{"6x7", "--raise", "0", "--lower", "2"}, 6, 7, 0, 2, 0, 0, 0},
    {{"7x7", "--raise", "1", "--lower", "1", "--clear", "1", "--walls", "4", "--holes", "2"},
     7, 7, 1, 1, 1, 4, 2},
};

void PrintTo(const TRequestCase& Case, std::ostream* Out) {
  for (const std::string& A : Case.Args) *Out << A << " ";
}

class GeneratedLevels : public ::testing::TestWithParam<TRequestCase> {};

std::string CaseLabel(const ::testing::TestParamInfo<TRequestCase>& Info) {
  std::string Text;
  for (const std::string& A : Info.param.Args) Text += A + " ";
  return CaseName(Text, Info.index);
}

TEST_P(GeneratedLevels, AreProvenWithTheirLimitAndNeedEverySpecialCell) {
  const TRequestCase& Case = GetParam();
  TTempDir Dir;
  const fs::path Folder = Dir.Path() / "drafts";
  std::vector<std::string> Args = Case.Args;
  for (const char* A : {"--seed", "11", "--count", "2", "--out"}) Args.push_back(A);
  Args.push_back(Folder.string());
  const TToolRun R = RunTool(Args);
  ASSERT_EQ(R.Status, GenAllFound) << R.Out << R.Err;
  const std::vector<TPrinted> Printed = Proposals(R.Out);
  ASSERT_EQ(Printed.size(), 2u) << R.Out;
  EXPECT_NE(R.Out.find("2 of 2 levels found"), std::string::npos) << R.Out;

  for (const TPrinted& P : Printed) {
    SCOPED_TRACE(P.Text);
    // Written as printed, and read by the game's own loader.
    ASSERT_FALSE(P.File.empty());
    EXPECT_EQ(fs::path(P.File).parent_path(), Folder);
    EXPECT_EQ(ReadAll(P.File), P.Text);
    TMap Level;
    const TLevelParse Parse = Level.ParseFile(P.File);
    ASSERT_TRUE(Parse.Ok) << Parse.Message;
    ASSERT_EQ(Parse.Rows, Case.Rows);
    ASSERT_EQ(Parse.Cols, Case.Cols);
    EXPECT_LE(Parse.Title.size(), 22u);
    EXPECT_LE(Parse.Comment.size(), 26u);

    // The cells asked for, no more and no fewer.
    TGridLines Grid = GridOf(P.Text);
    int32_t Count[128] = {};
    int32_t Holes = 0;
    for (int32_t r = 0; r < Grid.Rows; r++)
      for (int32_t c = 0; c < Grid.Cols; c++) {
        const char Kind = CellCharAt(Grid, r, c, 2);
        Count[static_cast<unsigned char>(Kind)]++;
        if (Kind == '.' && CellCharAt(Grid, r, c, 1) == '0') Holes++;
      }
    auto Cells = [&](char Kind) { return Count[static_cast<unsigned char>(Kind)]; };
    EXPECT_EQ(Cells('R'), Case.Raises);
    EXPECT_EQ(Cells('D'), Case.Lowers);
    EXPECT_EQ(Cells('C'), Case.Clears);
    EXPECT_EQ(Cells('W'), Case.Walls);
    EXPECT_EQ(Cells('P'), 1);
    EXPECT_EQ(Cells('E'), 1);
    EXPECT_EQ(Holes, Case.Holes);

    // Proven with the printed minimum, which is the limit; the proof took the
    // printed number of states and gives the printed path.
    const TSolution S = Solve(Level);
    ASSERT_EQ(S.Verdict, TVerdict::Won) << S.Reason;
    EXPECT_TRUE(S.BestProven);
    EXPECT_EQ(S.Best, P.Minimum);
    EXPECT_EQ(Level.VisitLimit, P.Minimum);
    EXPECT_EQ(S.States, P.States);
    EXPECT_EQ(PathString(S.Path), P.Path);

    // The printed path wins in play, with the minimum on the counter.
    std::vector<THop> Hops;
    ASSERT_TRUE(ParsePath(P.Path, Hops)) << P.Path;
    {
      THeadlessPlay Play;
      ASSERT_TRUE(Play.Start(P.File));
      ASSERT_TRUE(Play.Play(Hops));
      EXPECT_TRUE(Play.Won());
      EXPECT_EQ(Play.VisitCount(), P.Minimum);
    }

    // Each special cell, replaced by a plain cell of its height, and kept
    // but without its area, changes the minimum: the level is then won with
    // fewer visits, or not within the minimum, or not at all.
    int32_t Checked = 0;
    for (int32_t r = 0; r < Grid.Rows; r++)
      for (int32_t c = 0; c < Grid.Cols; c++) {
        const char Kind = CellCharAt(Grid, r, c, 2);
        if (Kind != 'R' && Kind != 'D' && Kind != 'C') continue;
        for (const bool KeepCell : {false, true}) {
          TGridLines Without = Grid;
          if (!KeepCell) CellCharAt(Without, r, c, 2) = '.';
          CellCharAt(Without, r, c, 3) = '0';
          TMap Other;
          ASSERT_TRUE(Other.ParseText(Joined(Without)).Ok);
          ASSERT_EQ(Other.VisitLimit, P.Minimum);
          const TSolution W = Solve(Other);
          const bool Cheaper = W.Verdict == TVerdict::Won && W.Best < P.Minimum;
          const bool Dearer = W.Verdict == TVerdict::LimitTooLow && W.VerdictProven;
          const bool Lost = W.Verdict == TVerdict::NoExitReachable && W.VerdictProven;
          EXPECT_TRUE(Cheaper || Dearer || Lost)
              << Kind << " at (" << r << ", " << c << ")" << (KeepCell ? " without its effect" : "")
              << " is not needed: " << W.Best << " visits, " << W.Reason;
          Checked++;
        }
      }
    EXPECT_EQ(Checked, 2 * (Case.Raises + Case.Lowers + Case.Clears));
    // And the command's own check agrees.
    const TToolRun Check = RunTool({"--check", P.File});
    EXPECT_EQ(Check.Status, GenAllFound) << Check.Out;
    EXPECT_NE(Check.Out.find("every special cell is needed"), std::string::npos) << Check.Out;
  }
}

INSTANTIATE_TEST_SUITE_P(Requests, GeneratedLevels, ::testing::ValuesIn(RequestCases), CaseLabel);

TEST(Generator, TheSameSeedGivesTheSameLevelsAndAnotherSeedOthers) {
  const std::vector<std::vector<std::string>> Requests = {
      {"6x6", "--count", "3"},
      {"7x7", "--raise", "2", "--lower", "1", "--clear", "1", "--walls", "3", "--count", "2"},
  };
  for (const auto& Args : Requests) {
    auto WithSeed = [&](const char* Seed) {
      std::vector<std::string> A = Args;
      A.push_back("--seed");
      A.push_back(Seed);
      return A;
    };
    const TToolRun First = RunTool(WithSeed("5"));
    const TToolRun Again = RunTool(WithSeed("5"));
    const TToolRun Other = RunTool(WithSeed("6"));
    ASSERT_EQ(First.Status, GenAllFound) << First.Out << First.Err;
    EXPECT_EQ(First.Out, Again.Out);
    // The size may also be given as an option.
    std::vector<std::string> Named = WithSeed("5");
    Named.insert(Named.begin(), "--size");
    EXPECT_EQ(RunTool(Named).Out, First.Out);
    // Checked on several threads, the same levels in the same order.
    std::vector<std::string> Threaded = WithSeed("5");
    Threaded.push_back("--jobs");
    Threaded.push_back("3");
    EXPECT_EQ(RunTool(Threaded).Out, First.Out);
    ASSERT_EQ(Other.Status, GenAllFound);
    const std::vector<TPrinted> A = Proposals(First.Out), B = Proposals(Other.Out);
    ASSERT_EQ(A.size(), B.size());
    ASSERT_FALSE(A.empty());
    for (size_t i = 0; i < A.size(); i++) {
      // The same levels but for the title, which names the seed.
      TGridLines GA = GridOf(A[i].Text), GB = GridOf(B[i].Text);
      GA.Lines.erase(GA.Lines.begin());
      GB.Lines.erase(GB.Lines.begin());
      EXPECT_NE(Joined(GA), Joined(GB)) << "seeds 5 and 6 give the same level " << i + 1;
    }
    // The levels of one run are not copies of each other either.
    for (size_t i = 1; i < A.size(); i++) {
      TGridLines G0 = GridOf(A[0].Text), Gi = GridOf(A[i].Text);
      G0.Lines.erase(G0.Lines.begin());
      Gi.Lines.erase(Gi.Lines.begin());
      EXPECT_NE(Joined(G0), Joined(Gi));
    }
  }
}

TEST(Generator, LayoutsFollowFromTheSeedAndTheirNumberAlone) {
  // A layout does not depend on what was tried before it: layout 7 is the
  // same whether or not layouts 0 to 6 were made first.
  TGenRequest Q;
  Q.Rows = Q.Cols = 7;
  Q.Raises = 2;
  Q.Lowers = 1;
  Q.Clears = 1;
  Q.Walls = 2;
  Q.Seed = 42;
  TDraft Alone, AfterOthers;
  const bool MadeAlone = MakeLayout(Q, 7, Alone);
  for (uint64_t t = 0; t < 7; t++) {
    TDraft Skip;
    MakeLayout(Q, t, Skip);
  }
  ASSERT_EQ(MakeLayout(Q, 7, AfterOthers), MadeAlone);
  EXPECT_EQ(LevelText(Alone), LevelText(AfterOthers));
  // And the text of a draft, in the campaign's layout, is what the loader
  // reads into the level the draft describes.
  ASSERT_TRUE(MadeAlone);
  const std::string Text = LevelText(Alone);
  EXPECT_TRUE(CheckLevelLayoutText(Text).empty()) << Text;
  TMap Loaded;
  ASSERT_TRUE(Loaded.ParseText(Text).Ok);
  ASSERT_EQ(Loaded.RowHigh, Alone.Rows - 1);
  ASSERT_EQ(Loaded.ColHigh, Alone.Cols - 1);
  EXPECT_EQ(Loaded.VisitLimit, Alone.Limit);
  int32_t Exits = 0;
  for (int32_t r = 0; r < Alone.Rows; r++)
    for (int32_t c = 0; c < Alone.Cols; c++) {
      const TDraftCell& D = Alone.At(r, c);
      const TCell& B = Loaded.Cell(r, c);
      TCell Want;
      const bool Start = SetCellKind(Want, D.Kind, r, c);
      if (D.Area >= 1) Want.Area = Alone.Areas[D.Area - 1];
      if (Start) {
        EXPECT_EQ(Loaded.PlayerPos.X, r);
        EXPECT_EQ(Loaded.PlayerPos.Y, c);
      }
      if (D.Kind == 'E') Exits++;
      EXPECT_EQ(B.Height, D.Height) << r << " " << c;
      EXPECT_EQ(B.Kind, Want.Kind) << r << " " << c;
      EXPECT_EQ(B.Area, Want.Area) << r << " " << c;
    }
  EXPECT_EQ(static_cast<int32_t>(Loaded.Exits.size()), Exits);
}

TEST(GenTool, MalformedArgumentsAreRefusedWithAMessage) {
  const std::vector<std::vector<std::string>> Bad = {
      {},
      {"--raise", "2"},
      {"6by6"},
      {"6x"},
      {"x6"},
      {"-6x6"},
      {"2x6"},
      {"6x33"},
      {"6x6", "7x7"},
      {"6x6", "--bogus"},
      {"6x6", "--raise"},
      {"6x6", "--raise", "two"},
      {"6x6", "--raise", "-1"},
      {"6x6", "--raise", "0"},
      {"6x6", "--raise", "5", "--clear", "5"},
      {"6x6", "--raise", "6", "--lower", "2"},
      {"3x3", "--raise", "1", "--walls", "6"},
      {"6x6", "--count", "0"},
      {"6x6", "--count", "1000"},
      {"6x6", "--seed", "4294967296"},
      {"6x6", "--tries", "0"},
      {"6x6", "--max-states", "0"},
      {"6x6", "--out"},
      {"6x6", "--out", ""},
      {"6x6", "--force"},
      {"6x6", "--jobs", "0"},
      {"6x6", "--jobs", "257"},
      {"--size"},
      {"--size", "6x"},
      {"--size", "6x6", "7x7"},
  };
  for (const auto& Args : Bad) {
    std::string Shown;
    for (const std::string& A : Args) Shown += "[" + A + "] ";
    const TToolRun R = RunTool(Args);
    EXPECT_EQ(R.Status, GenBadArguments) << Shown;
    EXPECT_EQ(R.Err.rfind("quendal-gen: ", 0), 0u) << Shown << R.Err;
    EXPECT_TRUE(R.Out.empty()) << Shown << R.Out;
  }
  // A range is named one way, as the help names it.
  for (const char* Jobs : {"0", "257"})
    EXPECT_EQ(RunTool({"6x6", "--jobs", Jobs}).Err,
              std::string("quendal-gen: --jobs needs a number from 1 to 256, not \"") + Jobs +
                  "\"\n(quendal-gen --help tells how to use it)\n");
  EXPECT_EQ(RunTool({"6x6", "--count", "1000"}).Err.rfind(
                "quendal-gen: --count needs a number from 1 to 999,", 0),
            0u);
  const TToolRun Help = RunTool({"--help"});
  EXPECT_EQ(Help.Status, GenAllFound);
  EXPECT_EQ(Help.Out.rfind("usage: quendal-gen ROWSxCOLS", 0), 0u) << Help.Out;
  EXPECT_NE(Help.Out.find("Exit status: 0 "), std::string::npos);
  // A control character in an argument reaches the terminal escaped.
  const TToolRun Evil = RunTool({"6x6", "--seed", "\x1B[2J"});
  EXPECT_NE(Evil.Err.find("\\x1B[2J"), std::string::npos) << Evil.Err;
}

TEST(GenTool, FilesThatExistAreRefusedUnlessReplacingIsAsked) {
  if (!test::CanMakeLinks()) GTEST_SKIP() << "this system makes no symbolic links";
  TTempDir Dir;
  const fs::path Folder = Dir.Path() / "out";
  fs::create_directories(Folder);
  const fs::path First = Folder / DraftFileName(5, 1, 2);
  const fs::path Second = Folder / DraftFileName(5, 2, 2);
  EXPECT_EQ(First.filename(), "draft-5-01.txt");
  std::ofstream(First) << "my own level\n";
  const std::vector<std::string> Args = {"6x6", "--seed", "5", "--count", "2", "--out",
                                         Folder.string()};
  // Refused before any search, and nothing is touched.
  const TToolRun Refused = RunTool(Args);
  EXPECT_EQ(Refused.Status, GenCannotWrite);
  EXPECT_NE(Refused.Err.find("draft-5-01.txt: error: the file exists"), std::string::npos)
      << Refused.Err;
  EXPECT_EQ(Refused.Out.find("level 1"), std::string::npos);
  EXPECT_EQ(ReadAll(First), "my own level\n");
  EXPECT_FALSE(fs::exists(Second));
  // A link by that name counts as a file too, even one that leads nowhere.
  fs::remove(First);
  const fs::path Target = Dir.Path() / "target.txt";
  fs::create_symlink(Target, Second);
  EXPECT_EQ(RunTool(Args).Status, GenCannotWrite);
  EXPECT_FALSE(fs::exists(Target));
  EXPECT_FALSE(fs::exists(First));
  // With --force, the files are replaced; a link is replaced itself, and
  // what it leads to is left alone.
  std::ofstream(Target) << "keep me\n";
  std::vector<std::string> Forced = Args;
  Forced.push_back("--force");
  const TToolRun Replaced = RunTool(Forced);
  ASSERT_EQ(Replaced.Status, GenAllFound) << Replaced.Err;
  const std::vector<TPrinted> Printed = Proposals(Replaced.Out);
  ASSERT_EQ(Printed.size(), 2u);
  EXPECT_EQ(ReadAll(First), Printed[0].Text);
  EXPECT_FALSE(fs::is_symlink(Second));
  EXPECT_EQ(ReadAll(Second), Printed[1].Text);
  EXPECT_EQ(ReadAll(Target), "keep me\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder), fs::directory_iterator()), 2)
      << "a file was left over beside the levels";
  // An output path that is a file, not a folder.
  EXPECT_EQ(RunTool({"6x6", "--out", Target.string()}).Status, GenCannotWrite);
  EXPECT_EQ(ReadAll(Target), "keep me\n");
  // A missing folder is made, with its parents.
  const fs::path Deep = Dir.Path() / "a" / "b";
  EXPECT_EQ(RunTool({"6x6", "--out", Deep.string()}).Status, GenAllFound);
  EXPECT_TRUE(fs::exists(Deep / "draft-1-01.txt"));
}

TEST(GenTool, SaysSoWhenFewerLevelsThanAskedAreFound) {
  // With a bound of one state nothing can be proven.
  const TToolRun R = RunTool({"6x6", "--max-states", "1", "--tries", "5"});
  EXPECT_EQ(R.Status, GenFewerFound);
  EXPECT_NE(R.Out.find("0 of 1 level found in 5 layouts"), std::string::npos) << R.Out;
  EXPECT_TRUE(Proposals(R.Out).empty());
}

TEST(GenTool, CheckSaysWhichSpecialCellsAFinishedLevelNeeds) {
  TTempDir Dir;
  // The raise cell lifts (0, 2) so that the exit at height 3 can be reached;
  // the lower cell's area is a corner no way needs, a harmless decoy.
  const std::vector<std::string> Rows = {"1P0 1R1 1.0 3E0", "1D2 1.0 1.0 1.0"};
  const std::vector<TArea> Areas = {{0, 2, 0, 2}, {1, 3, 1, 3}};
  const std::string Decoy = Dir.Write("decoy.txt", LevelText(2, Areas, Rows, "Decoy"));
  const TToolRun R = RunTool({"--check", Decoy});
  EXPECT_EQ(R.Status, GenFewerFound) << R.Out;
  EXPECT_NE(R.Out.find("\"Decoy\"\n  limit 2; proven minimum 2 ("), std::string::npos) << R.Out;
  EXPECT_NE(R.Out.find("raise at row 0, column 1: needed (without it cannot be won; without its "
                       "effect cannot be won)"),
            std::string::npos)
      << R.Out;
  EXPECT_NE(R.Out.find("lower at row 1, column 0: NOT NEEDED (without it won with 2 visits"),
            std::string::npos)
      << R.Out;
  EXPECT_NE(R.Out.find("1 of 2 special cells not needed"), std::string::npos) << R.Out;

  // Without the decoy every cell is needed; with the limit below the
  // minimum the level is not checked; a malformed file is named with its
  // line.
  const std::vector<std::string> Plain = {"1P0 1R1 1.0 3E0", "1.0 1.0 1.0 1.0"};
  const std::string Good = Dir.Write("good.txt", LevelText(2, {Areas[0]}, Plain, "Good"));
  const std::string Low = Dir.Write("low.txt", LevelText(1, {Areas[0]}, Plain, "Low"));
  const std::string Bad = Dir.Write("bad.txt", "T\nC\nfive\n");
  const TToolRun Fine = RunTool({"--check", Good});
  EXPECT_EQ(Fine.Status, GenAllFound) << Fine.Out;
  EXPECT_NE(Fine.Out.find("every special cell is needed"), std::string::npos) << Fine.Out;
  const TToolRun Lost = RunTool({"--check", Low});
  EXPECT_EQ(Lost.Status, GenFewerFound);
  EXPECT_NE(Lost.Out.find("limit 1; best 2 visits, over the limit"), std::string::npos) << Lost.Out;
  const TToolRun Broken = RunTool({"--check", Good, Bad, Decoy});
  EXPECT_EQ(Broken.Status, GenBadArguments);
  EXPECT_NE(Broken.Err.find("bad.txt:3: error"), std::string::npos) << Broken.Err;
  EXPECT_NE(Broken.Out.find("\"Decoy\""), std::string::npos) << "the files after it are checked";
  EXPECT_EQ(RunTool({"--check", Good, Decoy}).Status, GenFewerFound);
  EXPECT_EQ(Fine.Err, "") << "a well laid out level gets no warning";
  // A row out of its columns is warned about with its line; the level is
  // checked as the game reads it.
  const std::string Slipped =
      Dir.Write("slipped.txt", "t\nc\n2\n0\n1 3\n----------------\n   1P0  1.0   1E0\n");
  const TToolRun Warned = RunTool({"--check", Slipped});
  EXPECT_NE(Warned.Err.find("slipped.txt:7: warning: row 0"), std::string::npos) << Warned.Err;
  EXPECT_NE(Warned.Out.find("limit 2"), std::string::npos) << Warned.Out;
  // --check takes files and the bound, nothing of the generator's.
  EXPECT_EQ(RunTool({"--check"}).Status, GenBadArguments);
  EXPECT_EQ(RunTool({"--check", "--raise", "2", Good}).Status, GenBadArguments);
  EXPECT_EQ(RunTool({"--check", "--out", Dir.Path().string(), Good}).Status, GenBadArguments);
  EXPECT_EQ(RunTool({"--check", "--max-states", "100000", Good}).Status, GenAllFound);
}

TEST(GenTool, TheCommandExitsWithItsStatus) {
#if !defined(QUENDAL_WAIT_STATUS)
  GTEST_SKIP() << "no POSIX exit status here";
#else
  const auto Tool = fs::path(QUENDAL_BINARY_DIR) / "tools/quendal-gen";
  ASSERT_TRUE(fs::exists(Tool)) << "build the quendal-gen target first";
  TTempDir Dir;
  auto Run = [&](const std::string& Args) {
    const std::string Command = "\"" + Tool.string() + "\" " + Args + " >\"" +
                                (Dir.Path() / "out.txt").string() + "\" 2>/dev/null";
    const int Raw = std::system(Command.c_str());
    return WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1;
  };
  EXPECT_EQ(Run("--help"), GenAllFound);
  EXPECT_EQ(Run("6x6 --seed 3 --out \"" + Dir.Path().string() + "\""), GenAllFound);
  EXPECT_EQ(ReadAll(Dir.Path() / "draft-3-01.txt"), Proposals(ReadAll(Dir.Path() / "out.txt"))
                                                        .at(0).Text);
  EXPECT_EQ(Run("6x6 --seed 3 --out \"" + Dir.Path().string() + "\""), GenCannotWrite);
  EXPECT_EQ(Run("6x6 --raise many"), GenBadArguments);
  EXPECT_EQ(Run("6x6 --max-states 1 --tries 2"), GenFewerFound);
#endif
}

}  // namespace

// The filters on the measures keep exactly the layouts of the unfiltered
// run whose measures pass them, on a fixed seed: none that fails, none
// that passes left out.
TEST(Generator, FiltersKeepExactlyTheLevelsWhoseMeasuresPass) {
  struct TFilterCase {
    const char* Label;
    TGenRequest Request;
    uint64_t MinStates;  // UINT64_MAX: the median of the unfiltered run
    int32_t MinGreedyGap;
    bool FitView;
  };
  auto Request = [](int32_t Rows, int32_t Cols, int32_t Raises, int32_t Lowers, int32_t Clears) {
    TGenRequest R;
    R.Rows = Rows;
    R.Cols = Cols;
    R.Raises = Raises;
    R.Lowers = Lowers;
    R.Clears = Clears;
    R.Seed = 7;
    R.Count = 40;
    R.Tries = 150;
    return R;
  };
  const TFilterCase Cases[] = {
      {"states", Request(7, 7, 2, 1, 0), UINT64_MAX, 0, false},
      {"greedy gap", Request(6, 6, 1, 0, 1), 0, 1, false},
      {"view", Request(3, 26, 1, 0, 0), 0, 0, true},
  };
  for (const TFilterCase& Case : Cases) {
    SCOPED_TRACE(Case.Label);
    struct TSeen {
      uint64_t Try, States;
      int32_t Gap;
      bool InView;
    };
    std::vector<TSeen> Seen;
    Propose(Case.Request, [&](const TProposal& P, int32_t) {
      const TLevelMeasures M = MeasureLevel(ReadDraft(P.Level));
      EXPECT_EQ(M.Solution.States, P.States);
      Seen.push_back({P.Try, P.States, M.GreedyGap(), M.AllInViewAtStart});
      return true;
    });
    ASSERT_FALSE(Seen.empty());
    uint64_t MinStates = Case.MinStates;
    if (MinStates == UINT64_MAX) {
      std::vector<uint64_t> States;
      for (const TSeen& S : Seen) States.push_back(S.States);
      std::sort(States.begin(), States.end());
      MinStates = States[States.size() / 2];
    }
    std::vector<uint64_t> Want;
    const size_t All = Seen.size();
    for (const TSeen& S : Seen)
      if (S.States >= MinStates && (S.Gap < 0 || S.Gap >= Case.MinGreedyGap) &&
          (!Case.FitView || S.InView))
        Want.push_back(S.Try);
    // The filter has something to keep and something to turn down.
    ASSERT_FALSE(Want.empty());
    ASSERT_LT(Want.size(), All);
    TGenRequest Filtered = Case.Request;
    Filtered.MinStates = MinStates;
    // The same layouts as the unfiltered run looked at.
    Filtered.Tries = Seen.back().Try + 1;
    Filtered.MinGreedyGap = Case.MinGreedyGap;
    Filtered.FitView = Case.FitView;
    std::vector<uint64_t> Got;
    Propose(Filtered, [&](const TProposal& P, int32_t) {
      Got.push_back(P.Try);
      return true;
    });
    EXPECT_EQ(Got, Want);
  }
  // The command line takes the filters.
  const TToolRun Run = RunTool({"7x7", "--seed", "7", "--count", "1", "--min-states", "120",
                                "--min-greedy-gap", "0", "--fit-view"});
  EXPECT_EQ(Run.Status, GenAllFound) << Run.Err;
  // The search says on standard error how far it got.
  EXPECT_NE(Run.Err.find("drafts tried, 1 kept, best "), std::string::npos) << Run.Err;
}

// A layout whose searches do not fit the first bound is checked again with
// the full one once its window of layouts has had its first check: the same
// layouts are kept as with a single check of each, with the same proofs,
// window by window, those of the first checks first; and on several threads
// in the same order.
TEST(Generator, SecondChecksKeepTheSameLayoutsWindowByWindow) {
  TGenRequest Once;
  Once.Rows = Once.Cols = 7;
  Once.Raises = 2;
  Once.Lowers = 1;
  Once.Clears = 1;
  Once.Seed = 7;
  Once.Count = GenMaxCount;
  Once.Tries = 5 * GenWindow + 3;  // the last window is short
  Once.FirstStates = Once.MaxStates;
  std::map<uint64_t, uint64_t> StatesOf;
  std::vector<uint64_t> Sorted;
  Propose(Once, [&](const TProposal& P, int32_t) {
    EXPECT_FALSE(P.SecondCheck);
    StatesOf[P.Try] = P.States;
    Sorted.push_back(P.States);
    return true;
  });
  ASSERT_GE(Sorted.size(), 6u);
  std::sort(Sorted.begin(), Sorted.end());

  TGenRequest Twice = Once;
  Twice.FirstStates = Sorted[Sorted.size() / 2];  // half the proofs do not fit
  auto Run = [&](int32_t Jobs) {
    Twice.Jobs = Jobs;
    std::vector<TProposal> Got;
    Propose(Twice, [&](const TProposal& P, int32_t) {
      Got.push_back(P);
      return true;
    });
    return Got;
  };
  const std::vector<TProposal> Got = Run(1);
  ASSERT_EQ(Got.size(), StatesOf.size());
  size_t Seconds = 0;
  for (size_t i = 0; i < Got.size(); i++) {
    const TProposal& P = Got[i];
    SCOPED_TRACE("layout " + std::to_string(P.Try));
    ASSERT_EQ(StatesOf.count(P.Try), 1u) << "kept only with two checks";
    EXPECT_EQ(P.States, StatesOf[P.Try]);
    Seconds += P.SecondCheck;
    if (i == 0) continue;
    const TProposal& Before = Got[i - 1];
    const uint64_t W = P.Try / GenWindow, WBefore = Before.Try / GenWindow;
    EXPECT_GE(W, WBefore);
    if (W == WBefore) {
      // Within a window: first checks in order, then second checks in order.
      EXPECT_GE(P.SecondCheck, Before.SecondCheck);
      if (P.SecondCheck == Before.SecondCheck) {
        EXPECT_GT(P.Try, Before.Try);
      }
    }
  }
  EXPECT_GE(Seconds, 1u);
  EXPECT_LT(Seconds, Got.size());
  const std::vector<TProposal> Threaded = Run(3);
  ASSERT_EQ(Threaded.size(), Got.size());
  for (size_t i = 0; i < Got.size(); i++) {
    EXPECT_EQ(Threaded[i].Try, Got[i].Try);
    EXPECT_EQ(LevelText(Threaded[i].Level), LevelText(Got[i].Level));
  }
}
