// The layout check of level files: each slip the reader lets pass without a
// word is named with its line, and a file laid out as the format says gives
// no warning (the shipped levels among them).
#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"
#include "world/e_map.h"
#include "world/e_map_layout.h"

using namespace quendal;

namespace {

std::vector<TLayoutWarning> Check(const std::string& Text) { return CheckLevelLayoutText(Text); }

TEST(LevelLayout, EachSlipIsNamedWithItsLine) {
  struct {
    const char* What;
    std::string Text;
    int32_t Line;     // of the first warning
    const char* Has;  // a part of its message
  } Cases[] = {
      {"a row shifted by one blank", "t\nc\n5\n0\n1 3\n----------------\n    1P0  1.0  1E0\n", 7,
       "row 0: \"0\" at character 7, between the cells' columns"},
      {"a row shorter than the grid", "t\nc\n5\n0\n2 3\n----------------\n   1P0  1.0\n   1.0  1.0  1E0\n",
       7, "row 0 is 11 characters long, shorter than the 16 of a row of 3 cells"},
      {"a row longer than the grid", "t\nc\n5\n0\n1 2\n-----------\n   1P0  1E0  1.0\n", 7,
       "row 0 is 16 characters long, longer than the 11 of a row of 2 cells"},
      {"fewer rows than the grid says", "t\nc\n5\n0\n3 2\n-----------\n   1P0  1E0\n   1.0  1.0\n", 8,
       "the grid has 3 rows but the file gives 2"},
      {"no separator line", "t\nc\n5\n0\n2 2\n   1P0  1.0\n   1.0  1E0\n", 6,
       "the separator line is missing"},
      {"a tab between numbers", "t\nc\n5\n0\n1\t2\n-----------\n   1P0  1E0\n", 5, "a tab"},
      {"a tab in a row", "t\nc\n5\n0\n1 2\n-----------\n\t1P0  1E0\n", 7, "a tab"},
      {"a blank line before the limit", "t\nc\n\n5\n0\n1 2\n-----------\n   1P0  1E0\n", 3,
       "the visit limit is missing from its line"},
      {"two numbers on the limit's line", "t\nc\n5 0\n1 2\n-----------\n   1P0  1E0\n", 3,
       "the visit limit: the line holds 2 words where 1 number belongs"},
      {"an area definition cut short", "t\nc\n5\n1\n1 0 1\n0 1\n1 2\n-----------\n   1P0  1R1\n", 5,
       "area definition 1: the line holds 3 numbers where 5 belong"},
      {"lines after the grid", "t\nc\n5\n0\n1 2\n-----------\n   1P0  1E0\n   1.0  1.0\n", 8,
       "a line after the grid's 1 row"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    const std::vector<TLayoutWarning> W = Check(C.Text);
    ASSERT_FALSE(W.empty());
    EXPECT_EQ(W[0].Line, C.Line);
    EXPECT_NE(W[0].Message.find(C.Has), std::string::npos) << W[0].Message;
  }
}

TEST(LevelLayout, AFileLaidOutAsTheFormatSaysHasNoWarning) {
  // Line ends of every kind, trailing blanks, a last group without its two
  // blanks and one with them, an area definition.
  const char* Good[] = {
      ("The Lift\nStep on it\n5\n1\n1 0 2 0 3\n2 4\n---------------------\n"
       "   1P0  1R1  1.0  1.0\n   1.0  1W0  0.0  3E0  \n"),
      "t\r\nc\r\n5\r\n0\r\n1 2\r\n-----------\r\n   1P0  1E0\r\n",
      "t\rc\r5\r0\r1 2\r-\r   1P0  1E0\r\r\n",
  };
  for (const char* Text : Good) EXPECT_TRUE(Check(Text).empty()) << Text;
}

TEST(LevelLayout, TheShippedLevelsHaveNoWarning) {
  size_t Files = 0;
  for (const auto& Entry :
       std::filesystem::recursive_directory_iterator(test::SourceDir() / "data/maps")) {
    if (!Entry.is_regular_file()) continue;
    Files++;
    const std::vector<TLayoutWarning> W = CheckLevelLayout(Entry.path().string());
    EXPECT_TRUE(W.empty()) << Entry.path() << ":" << W[0].Line << ": " << W[0].Message;
  }
  EXPECT_GT(Files, 30u);
}

}  // namespace
