// The level generator quendal-gen: the same seed gives the same levels, and
// every level it proposes is proven, has its limit at its lowest count, and
// needs each of its special cells (checked here by the solver, with each one
// replaced by plain floor in the file).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "gen_tool.h"
#include "solver.h"
#include "test_support.h"
#include "world/e_map.h"

using namespace quendal;
using namespace quendal::test;

namespace {

// The tests call the generator's command function inside the test process, with string streams in
// place of its two outputs, and let it write levels into a temporary folder. The files are then
// read back, compared byte by byte, or loaded with the game's map loader and handed to the solver.
// The solver is the judge: it must confirm the printed minimum and the limit, and show that the
// result changes when a special cell is taken out of the text.
struct TGenRun {
  int Status;
  std::string Out, Err;
};

TGenRun RunGen(const std::vector<std::string>& Args) {
  std::ostringstream Out, Err;
  const int Status = RunGenTool(Args, Out, Err);
  return TGenRun{Status, Out.str(), Err.str()};
}

std::string ReadAll(const std::filesystem::path& File) {
  // Opened as binary so that line ends are not converted and equal strings mean equal files.
  std::ifstream Stream(File, std::ios::binary);
  std::ostringstream Text;
  Text << Stream.rdbuf();
  return Text.str();
}

std::vector<std::filesystem::path> LevelsIn(const std::filesystem::path& Folder) {
  std::vector<std::filesystem::path> Files;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder)) Files.push_back(Entry.path());
  // A directory is listed in no fixed order; sorting lets the files of two runs be compared by
  // index.
  std::sort(Files.begin(), Files.end());
  return Files;
}

TSolution SolveFile(const std::string& File) {
  TMap Level;
  // A failed load is only recorded here, because ASSERT_TRUE cannot be used in a function that
  // returns a value.
  EXPECT_TRUE(Level.ParseFile(File).Ok) << File;
  return Solve(Level);
}

TEST(LevelGenerator, TheSameSeedGivesTheSameLevels) {
  TTempDir Dir;
  const std::vector<std::string> Ask{"--size", "8x9", "--raise", "2", "--lower", "1",
                                     "--count", "2"};
  // The runs differ in nothing but seed and folder, so any other difference comes from the
  // generator.
  auto Run = [&](const std::string& Seed, const std::string& Folder) {
    std::vector<std::string> Args = Ask;
    for (const std::string& A : {std::string("--seed"), Seed, std::string("--out"),
                                 (Dir.Path() / Folder).string()})
      Args.push_back(A);
    return RunGen(Args);
  };
  const TGenRun A = Run("7", "a"), B = Run("7", "b"), Other = Run("8", "c");
  ASSERT_EQ(A.Status, GenFound) << A.Out << A.Err;
  ASSERT_EQ(B.Status, GenFound) << B.Out << B.Err;
  const auto FilesA = LevelsIn(Dir.Path() / "a"), FilesB = LevelsIn(Dir.Path() / "b");
  ASSERT_EQ(FilesA.size(), 2u);
  ASSERT_EQ(FilesB.size(), 2u);
  for (size_t i = 0; i < FilesA.size(); i++) {
    EXPECT_EQ(FilesA[i].filename(), FilesB[i].filename());
    EXPECT_EQ(ReadAll(FilesA[i]), ReadAll(FilesB[i]));
  }
  // The reports agree but for the folder they name.
  std::string OutB = B.Out;
  // Every pass removes one "/b/" and puts in none, so the search from the start comes to an end.
  for (size_t At; (At = OutB.find("/b/")) != std::string::npos;) OutB.replace(At, 3, "/a/");
  EXPECT_EQ(A.Out, OutB);
  // Another seed, other levels.
  ASSERT_EQ(Other.Status, GenFound) << Other.Out;
  EXPECT_NE(ReadAll(LevelsIn(Dir.Path() / "c")[0]), ReadAll(FilesA[0]));
}

// Replaces the marker at (Row, Col) by plain floor in a level text.
std::string WithoutMarker(const std::string& Text, int Row, int Col) {
  std::istringstream In(Text);
  std::vector<std::string> Lines;
  for (std::string Line; std::getline(In, Line);) Lines.push_back(Line);
  size_t Dashes = 0;
  while (Dashes < Lines.size() && Lines[Dashes].rfind("---", 0) != 0) Dashes++;
  // Row 0 is the line right after the dashes. If there are no dashes or too few rows, at() throws
  // instead of changing some other line.
  std::string& Line = Lines.at(Dashes + 1 + static_cast<size_t>(Row));
  // A cell takes five characters, with its kind at 4 + 5 * Col and its area right after: 14 and 15
  // for column 2. The height at 13 is left alone, so only the marker's effect goes away.
  Line[static_cast<size_t>(4 + 5 * Col)] = '.';
  Line[static_cast<size_t>(5 + 5 * Col)] = '0';
  std::string Out;
  for (const std::string& L : Lines) Out += L + "\n";
  return Out;
}

TEST(LevelGenerator, EveryLevelIsProvenAtItsLimitAndNeedsEachSpecialCell) {
  // The numbers are kept as text because they are passed on as command arguments; the marker count
  // at the end converts them back.
  struct {
    const char* Size;
    const char* Raise;
    const char* Lower;
    const char* Clear;
    const char* Walls;
  } Mixes[] = {
      {"7x7", "2", "0", "0", "0"},
      {"8x8", "2", "1", "0", "2"},
      {"7x8", "2", "0", "1", "0"},
      {"9x9", "3", "0", "0", "3"},
  };
  for (const auto& M : Mixes) {
    SCOPED_TRACE(std::string(M.Size) + " raise " + M.Raise + " lower " + M.Lower + " clear " +
                 M.Clear);
    TTempDir Dir;
    const TGenRun R = RunGen({"--size", M.Size, "--raise", M.Raise, "--lower", M.Lower,
                              "--clear", M.Clear, "--walls", M.Walls, "--seed", "3", "--count",
                              "2", "--out", (Dir.Path() / "out").string()});
    ASSERT_EQ(R.Status, GenFound) << R.Out << R.Err;
    const auto Files = LevelsIn(Dir.Path() / "out");
    ASSERT_EQ(Files.size(), 2u);
    for (const auto& File : Files) {
      SCOPED_TRACE(File.string());
      const std::string Text = ReadAll(File);
      TMap Level;
      ASSERT_TRUE(Level.ParseFile(File.string()).Ok);
      const TSolution S = Solve(Level);
      ASSERT_EQ(S.Verdict, TVerdict::Won);
      // Without this proof, Best might not be the lowest count, and the comparisons below would
      // mean nothing.
      ASSERT_TRUE(S.BestProven);
      EXPECT_EQ(S.Best, Level.VisitLimit);
      // The comma in the searched text keeps a minimum of 1 from being found in "minimum 1"
      // followed by more digits.
      EXPECT_NE(R.Out.find("minimum " + std::to_string(S.Best) + ", "), std::string::npos)
          << R.Out;
      int Markers = 0;
      // RowHigh and ColHigh are the last valid indices, not counts, hence the <= in both loops.
      for (int r = 0; r <= Level.RowHigh; r++)
        for (int c = 0; c <= Level.ColHigh; c++) {
          const int16_t Kind = Level.Cell(r, c).Kind;
          if (Kind != ckRaise && Kind != ckLower && Kind != ckClear) continue;
          Markers++;
          // The changed copy goes beside the "out" folder and is overwritten for each marker; its
          // visit limit is still that of the original.
          const std::string Plain = Dir.Write("without.txt", WithoutMarker(Text, r, c));
          const TSolution Without = SolveFile(Plain);
          EXPECT_TRUE(Without.VerdictProven);
          // A marker is not needed if the level is still won with the same proven minimum. With a
          // minimum of 14, a win in 12 visits or no win within the limit shows that the marker
          // matters, while a win in 14 fails the test.
          EXPECT_FALSE(Without.Verdict == TVerdict::Won && Without.BestProven &&
                       Without.Best == S.Best)
              << "the marker at " << r << ", " << c << " is not needed";
        }
      // This also guards the loop above: had it met no markers, it would have checked nothing. The
      // second mix, for example, must give 2 + 1 + 0 = 3.
      EXPECT_EQ(Markers, std::stoi(M.Raise) + std::stoi(M.Lower) + std::stoi(M.Clear));
    }
  }
}

TEST(LevelGenerator, BadArgumentsAndHelp) {
  // The first list names its type so that the type of the whole braced list can be deduced. The
  // cases include a size without its second number, a word for a number, an unknown option and an
  // option without its value.
  for (const std::vector<std::string>& Args :
       {std::vector<std::string>{"--size", "3x9"}, {"--size", "12"}, {"--raise", "many"},
        {"--raise", "0"}, {"--raise", "5", "--clear", "5"}, {"--count", "0"}, {"--frobnicate", "1"},
        {"--seed"}}) {
    const TGenRun R = RunGen(Args);
    EXPECT_EQ(R.Status, GenBadInput) << Args[0];
    EXPECT_FALSE(R.Err.empty());
  }
  // Asking for help counts as success, and the text goes to the normal output, not to the error
  // stream.
  const TGenRun Help = RunGen({"--help"});
  EXPECT_EQ(Help.Status, GenFound);
  EXPECT_NE(Help.Out.find("usage: quendal-gen"), std::string::npos);
}

}  // namespace
