// Ties the solver to the game: every shipped level, every test level and a
// crowd of random ones are solved, and the solver's path is clicked through
// the real level start, player and update loop. The level must end as the
// solver said, with the count it predicted.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "headless_play.h"
#include "solver.h"
#include "test_support.h"
#include "world/e_level.h"
#include "world/e_map.h"
#include "world/e_player.h"

using namespace quendal;
using namespace quendal::test;

namespace {

std::vector<std::string> LevelFiles(const std::filesystem::path& Folder) {
  std::vector<std::string> Files;
  if (!std::filesystem::is_directory(Folder)) return Files;
  for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder))
    if (Entry.is_regular_file()) Files.push_back(Entry.path().generic_string());
  std::sort(Files.begin(), Files.end());
  return Files;
}

// Solves the level of a file (File) or of its text (Text, when File is
// empty) and replays the answer in the game; returns the verdict.
TVerdict CrossCheck(const std::string& File, const std::string& Text = "") {
  SCOPED_TRACE(File.empty() ? Text : File);
  TMap Level;
  const TLevelParse Check = File.empty() ? Level.ParseText(Text) : Level.ParseFile(File);
  EXPECT_TRUE(Check.Ok) << Check.Line << ": " << Check.Message;
  if (!Check.Ok) return TVerdict::Unknown;
  const TSolution S = Solve(Level);

  THeadlessPlay Play;
  EXPECT_TRUE(File.empty() ? Play.StartText(Text) : Play.Start(File));
  if (!InGame) return S.Verdict;
  switch (S.Verdict) {
    case TVerdict::Won:
    case TVerdict::LimitTooLow: {
      // The solver's hops are the player's clicks, in the same type.
      const std::vector<THop>& Clicks = S.Path;
      for (size_t i = 0; i < Clicks.size(); i++) {
        EXPECT_FALSE(Play.Won()) << "won before hop " << i + 1 << " of " << PathString(S.Path);
        const THopResult R = Play.Hop(Clicks[i]);
        EXPECT_TRUE(R.TookOff && R.Landed) << "hop " << i + 1 << " of " << PathString(S.Path);
      }
      EXPECT_EQ(Play.Won(), S.Verdict == TVerdict::Won) << PathString(S.Path);
      EXPECT_EQ(Play.VisitCount(), S.Best) << PathString(S.Path);
      // The path ends on the exit it entered.
      EXPECT_EQ(Map->Cell(Player->Row, Player->Col).Kind, ckExit);
      EXPECT_TRUE(Map->Cell(Player->Row, Player->Col).Triggered);
      break;
    }
    case TVerdict::NoExitReachable:
      EXPECT_FALSE(Play.Won());
      break;
    case TVerdict::Unknown:
      ADD_FAILURE() << "undecided: " << S.Reason;
      break;
  }
  return S.Verdict;
}

TEST(CrossCheck, EveryShippedLevelIsWonByTheSolversPath) {
  const auto Files = LevelFiles(SourceDir() / "data/maps");
  ASSERT_FALSE(Files.empty()) << "no levels under data/maps";
  for (const std::string& File : Files)
    EXPECT_EQ(CrossCheck(File), TVerdict::Won) << File << " cannot be won within its limit";
}

TEST(CrossCheck, EveryTestLevelEndsAsTheSolverSays) {
  const auto Files = LevelFiles(SourceDir() / "tests/fixtures/levels");
  ASSERT_GE(Files.size(), 5u);
  for (const std::string& File : Files) CrossCheck(File);
}

TEST(CrossCheck, RandomLevelsEndAsTheSolverSays) {
  // Levels of up to 4 x 5 cells, every kind, heights 0 to 4 (0 seldom), areas that may
  // reach past the grid; the piece meets every kind of landing there.
  std::mt19937 Random(4242);
  auto Pick = [&Random](int Low, int High) {
    return std::uniform_int_distribution<int>(Low, High)(Random);
  };
  int Played = 0;
  for (int i = 0; i < 600; i++) {
    const int Rows = Pick(1, 4), Cols = Pick(2, 5);
    std::vector<TArea> Areas;
    for (int a = 0; a < 4; a++) {
      const int r = Pick(-1, Rows - 1), c = Pick(-1, Cols - 1);
      Areas.push_back(TArea{r, c, r + Pick(0, 2), c + Pick(0, 2)});
    }
    const char Kinds[] = ".....ECDRW";
    std::vector<std::string> Lines;
    const int StartRow = Pick(0, Rows - 1), StartCol = Pick(0, Cols - 1);
    for (int r = 0; r < Rows; r++) {
      std::string Line;
      for (int c = 0; c < Cols; c++) {
        const char Kind = (r == StartRow && c == StartCol) ? 'P' : Kinds[Pick(0, 9)];
        const int Height = Pick(0, 7) == 0 ? 0 : Pick(1, 4);  // now and then a hole
        Line += std::to_string(Height) + Kind + std::to_string(Pick(0, 4)) + " ";
      }
      Lines.push_back(Line);
    }
    if (CrossCheck("", LevelText(Pick(0, 8), Areas, Lines)) != TVerdict::NoExitReachable) Played++;
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(Played, 180) << "too few random levels had a path to replay";
}

}  // namespace
