// The level file: every cell is read by its character position in the row
// line, after the line is upper-cased.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "common/e_files.h"
#include "test_support.h"
#include "world/e_map.h"

using namespace quendal;

namespace {

// Reads Text as the text of a level file; it must hold no fault.
TMap Load(const std::string& Text) {
  TMap M;
  const TLevelParse Parse = M.ParseText(Text);
  // A level without a playable grid also passes this check: its Code is 0 while its Ok is false.
  // That lets the tests for bad grid sizes and short files use Load too. EXPECT is used because
  // ASSERT needs a function that returns void.
  EXPECT_EQ(Parse.Code, 0) << Parse.Message;
  return M;
}

// Loads Text as the game loads a level file, from a temporary folder.
TMap LoadFile(const std::string& Text) {
  test::TTempDir Dir;
  TMap M;
  // A malformed number makes LoadFromFile end the process with a run-time error, so such a text
  // may only be passed here inside a death test.
  M.LoadFromFile(Dir.Write("level.txt", Text));
  return M;
}

// Each cell takes five characters after a lead-in of three: height, kind, area digit and two
// blanks. The definition 1 0 2 0 3 becomes the area {0, 2, 0, 3}, which is row 0, columns 2 to 3,
// since the first number is dropped. The cell 1R1 names it by the digit 1.
const char* WorkedExample =
    "The Lift\n"
    "Step on the green marker\n"
    "5\n"
    "1\n"
    "1 0 2 0 3\n"
    "2 4\n"
    "-----\n"
    "   1P0  1R1  1.0  1.0\n"
    "   1.0  1W0  0.0  3E0\n";

TEST(LevelLoader, WorkedExample) {
  TMap M = Load(WorkedExample);
  ASSERT_TRUE(M.HasGrid());
  EXPECT_EQ(M.RowHigh, 1);
  EXPECT_EQ(M.ColHigh, 3);
  EXPECT_EQ(M.VisitLimit, 5);
  EXPECT_EQ(M.VisitCount, 0);
  EXPECT_EQ(M.PlayerPos.X, 0);
  EXPECT_EQ(M.PlayerPos.Y, 0);
  EXPECT_EQ(M.PlayerPos.Z, 0);

  // The exit 3E0 names no area, yet is expected to hold the one made of its own cell, {1, 3, 1,
  // 3}.
  struct Want {
    int Row, Col, Height;
    int16_t Kind;
    TArea Area;
  } Cells[] = {
      {0, 0, 1, ckPlain, NoArea}, {0, 1, 1, ckRaise, {0, 2, 0, 3}},
      {0, 2, 1, ckPlain, NoArea}, {0, 3, 1, ckPlain, NoArea},
      {1, 0, 1, ckPlain, NoArea}, {1, 1, 1, ckWall, NoArea},
      {1, 2, 0, ckPlain, NoArea}, {1, 3, 3, ckExit, {1, 3, 1, 3}},
  };
  for (const auto& W : Cells) {
    const TCell& C = M.Cell(W.Row, W.Col);
    SCOPED_TRACE(testing::Message() << "cell " << W.Row << "," << W.Col);
    EXPECT_EQ(C.Height, W.Height);
    EXPECT_EQ(C.Kind, W.Kind);
    EXPECT_EQ(C.Area, W.Area);
    // X holds the row and Y the column, for cells as for the player's position.
    EXPECT_EQ(C.Position.X, W.Row);
    EXPECT_EQ(C.Position.Y, W.Col);
    EXPECT_EQ(C.Position.Z, 0);
    EXPECT_FALSE(C.Visited || C.Triggered || C.Highlighted || C.HasParticle);
  }
  ASSERT_EQ(M.Exits.size(), 1u);
  // Exits holds pointers to the map's own cells, so this compares addresses, not contents. They
  // must still be right after Load has returned the map by value.
  EXPECT_EQ(M.Exits[0], &M.Cell(1, 3));
}

TEST(LevelLoader, ShippedWorkedExampleMatchesTheFixture) {
  TMap Shipped;
  Shipped.LoadFromFile((test::SourceDir() / "data/maps/01-first-steps/04-the-lift.txt").string());
  TMap Fixture = Load(WorkedExample);
  // The sizes must agree before the loops run, because the loops take their bounds from the
  // fixture and index both maps with them.
  ASSERT_EQ(Shipped.RowHigh, Fixture.RowHigh);
  ASSERT_EQ(Shipped.ColHigh, Fixture.ColHigh);
  for (int r = 0; r <= Fixture.RowHigh; r++)
    for (int c = 0; c <= Fixture.ColHigh; c++) {
      EXPECT_EQ(Shipped.Cell(r, c).Height, Fixture.Cell(r, c).Height);
      EXPECT_EQ(Shipped.Cell(r, c).Kind, Fixture.Cell(r, c).Kind);
      EXPECT_EQ(Shipped.Cell(r, c).Area, Fixture.Cell(r, c).Area);
    }
}

// One row of cells, read from the given row line, with the given areas.
struct RowCase {
  const char* Name;
  // Needs a line end after its last line, because the test appends the row count directly behind
  // it.
  const char* Areas;  // the area count line and definitions
  const char* RowLine;
  int Cols;
  // Expected per cell: height, kind, area (as a TArea).
  struct Cell {
    int Height;
    int16_t Kind;
    TArea Area;
  } Want[4];
  // The row and column of the last P in the line, or 0, 0 when it has none.
  float StartRow, StartCol;
};

// googletest finds this overload by the argument's type and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const RowCase& C, std::ostream* Out) { *Out << C.Name; }

class LevelLoaderRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(LevelLoaderRows, ReadsCellsByPosition) {
  const RowCase& C = GetParam();
  // With no areas and four columns this gives the lines t, c, 3, 0, "1 4", the separator and the
  // row line. The grid has one row, so the column alone picks the cell.
  const std::string Text = std::string("t\nc\n3\n") + C.Areas + "1 " + std::to_string(C.Cols) +
                           "\n--\n" + C.RowLine + "\n";
  TMap M = Load(Text);
  ASSERT_TRUE(M.HasGrid());
  ASSERT_EQ(M.ColHigh, C.Cols - 1);
  for (int c = 0; c < C.Cols; c++) {
    SCOPED_TRACE(testing::Message() << C.Name << " column " << c);
    EXPECT_EQ(M.Cell(0, c).Height, C.Want[c].Height);
    EXPECT_EQ(M.Cell(0, c).Kind, C.Want[c].Kind);
    EXPECT_EQ(M.Cell(0, c).Area, C.Want[c].Area);
  }
  EXPECT_EQ(M.PlayerPos.X, C.StartRow) << C.Name;
  EXPECT_EQ(M.PlayerPos.Y, C.StartCol) << C.Name;
}

// These are the definitions "1 0 1 0 2" and "2 5 5 6 6" as the cases write them, without their
// first number. A2 lies outside the one-row grid on purpose, since areas aren't clipped.
const TArea A1{0, 1, 0, 2};
const TArea A2{5, 5, 6, 6};

// The area digit is a single character, so with twelve definitions 1R9 reaches the ninth and the
// last three can't be named. In "a short line reads as blanks" the line ends right after the
// height of column 1: that cell keeps height 3 and is plain, and the two after it read as height
// 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelLoaderRows,
    ::testing::Values(
        RowCase{"every letter", "2\n1 0 1 0 2\n2 5 5 6 6\n", "   1C1  2D2  3R1  4W0", 4,
                {{1, ckClear, A1}, {2, ckLower, A2}, {3, ckRaise, A1}, {4, ckWall, NoArea}},
                0, 0},
        RowCase{"lower case letters", "1\n1 0 1 0 2\n", "   1e0  2d1  3p0  9w0", 4,
                {{1, ckExit, {0, 0, 0, 0}}, {2, ckLower, A1}, {3, ckPlain, NoArea},
                 {9, ckWall, NoArea}},
                0, 2},
        RowCase{"exit keeps its own area", "1\n1 0 1 0 2\n", "   5E1  1.1", 2,
                {{5, ckExit, {0, 0, 0, 0}}, {1, ckPlain, A1}}, 0, 0},
        RowCase{"area digit above the count or zero", "1\n1 0 1 0 2\n", "   1R2  1R0  1RX  1R1",
                4, {{1, ckRaise, NoArea}, {1, ckRaise, NoArea}, {1, ckRaise, NoArea},
                    {1, ckRaise, A1}},
                0, 0},
        RowCase{"non-digit heights give 0", "0\n", "   .P0   P0  XE0  7Q0", 4,
                {{0, ckPlain, NoArea}, {0, ckPlain, NoArea}, {0, ckExit, {0, 2, 0, 2}},
                 {7, ckPlain, NoArea}},
                0, 1},
        RowCase{"characters past the last cell are ignored", "0\n", "   1.0  2.0  9E9  9W9", 2,
                {{1, ckPlain, NoArea}, {2, ckPlain, NoArea}}, 0, 0},
        RowCase{"the second P wins", "0\n", "   1P0  1P0  1P0", 3,
                {{1, ckPlain, NoArea}, {1, ckPlain, NoArea}, {1, ckPlain, NoArea}}, 0, 2},
        RowCase{"a short line reads as blanks", "0\n", "   2P0  3", 4,
                {{2, ckPlain, NoArea}, {3, ckPlain, NoArea}, {0, ckPlain, NoArea},
                 {0, ckPlain, NoArea}},
                0, 0},
        RowCase{"only the first nine areas can be named",
                "12\n1 0 0 0 0\n2 0 0 0 0\n3 0 0 0 0\n4 0 0 0 0\n5 0 0 0 0\n6 0 0 0 0\n"
                "7 0 0 0 0\n8 0 0 0 0\n9 1 1 1 1\n10 2 2 2 2\n11 0 0 0 0\n12 3 3 3 3\n",
                "   1R9  1R1", 2, {{1, ckRaise, {1, 1, 1, 1}}, {1, ckRaise, {0, 0, 0, 0}}}, 0,
                0}),
    [](const auto& Info) {
      // googletest takes only letters, digits and underscores in a test name, and the names must
      // differ within the suite. Two cases whose names differ only in punctuation would therefore
      // clash.
      std::string Name = Info.param.Name;
      for (char& ch : Name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return Name;
    });

TEST(LevelLoader, NoStartCellStartsAtTheOrigin) {
  TMap M = Load("t\nc\n1\n0\n2 2\n-\n   1.0  1.0\n   1.0  1E0\n");
  EXPECT_EQ(M.PlayerPos.X, 0);
  EXPECT_EQ(M.PlayerPos.Y, 0);
}

TEST(LevelLoader, StartIsTheLastPInRowMajorOrder) {
  // The cells are visited as (0, 0), (0, 1), (1, 0), (1, 1), so the P at (1, 0) comes last. Going
  // column by column would leave the start at (0, 1), which is what this layout tells apart.
  TMap M = Load("t\nc\n1\n0\n2 2\n-\n   1.0  1P0\n   1P0  1E0\n");
  EXPECT_EQ(M.PlayerPos.X, 1);
  EXPECT_EQ(M.PlayerPos.Y, 0);
}

TEST(LevelLoader, ExitsAreInRowMajorOrder) {
  TMap M = Load("t\nc\n1\n0\n2 3\n-\n   1.0  1E0  1E0\n   1E0  1.0  1.0\n");
  // Column by column the exit at (1, 0) would come first, so the three checks below pin the order
  // as well as the set.
  ASSERT_EQ(M.Exits.size(), 3u);
  EXPECT_EQ(M.Exits[0], &M.Cell(0, 1));
  EXPECT_EQ(M.Exits[1], &M.Cell(0, 2));
  EXPECT_EQ(M.Exits[2], &M.Cell(1, 0));
}

TEST(LevelLoader, NumbersMaySpreadOverLinesAndTheSeparatorFollowsTheColumnCount) {
  // Rows and columns on separate lines, the limit with trailing words, the
  // area count line with a comment after it, CR LF line ends.
  TMap M = Load(
      "t\r\nc\r\n7 visits\r\n1 area\r\n1\r\n0 0\r\n1 1\r\n2\r\n3\r\n"
      "not a separator? it is: this line is dropped\r\n"
      "   1P1  1.0  1E0\r\n   1.0  2.0  1.0\r\n");
  ASSERT_TRUE(M.HasGrid());
  EXPECT_EQ(M.VisitLimit, 7);
  EXPECT_EQ(M.RowHigh, 1);
  EXPECT_EQ(M.ColHigh, 2);
  // The five numbers of the definition come from three lines, "1", "0 0" and "1 1". The first is
  // dropped and the other four make the area.
  EXPECT_EQ(M.Cell(0, 0).Area, (TArea{0, 0, 1, 1}));
  EXPECT_EQ(M.Cell(1, 1).Height, 2);
  EXPECT_EQ(M.Cell(0, 2).Kind, ckExit);
}

TEST(LevelLoader, TheFirstNumberOfAnAreaHasNoEffect) {
  TMap A = Load("t\nc\n1\n1\n1 0 0 1 1\n1 2\n-\n   1R1  1E0\n");
  TMap B = Load("t\nc\n1\n1\n-99 0 0 1 1\n1 2\n-\n   1R1  1E0\n");
  EXPECT_EQ(A.Cell(0, 0).Area, B.Cell(0, 0).Area);
  // The line above would also hold if both maps were wrong in the same way, so the value itself is
  // checked too.
  EXPECT_EQ(A.Cell(0, 0).Area, (TArea{0, 0, 1, 1}));
}

TEST(LevelLoader, AreasOutsideTheGridAreKept) {
  TMap M = Load("t\nc\n1\n1\n1 -2 -2 10 10\n1 2\n-\n   1R1  1E0\n");
  // The corners are not clipped to the grid of one row and two columns. Code that walks an area
  // has to keep to the grid by itself.
  EXPECT_EQ(M.Cell(0, 0).Area, (TArea{-2, -2, 10, 10}));
}

TEST(LevelLoader, AShortFileLoadsWithZerosAndEmptyLines) {
  // The grid size is missing: no playable grid, and no error.
  TMap M = Load("only a title\n");
  EXPECT_EQ(M.VisitLimit, 0);
  EXPECT_FALSE(M.HasGrid());
  // The grid size is there but the rows are missing: every cell reads blank.
  TMap N = Load("t\nc\n4\n0\n2 2\n");
  ASSERT_TRUE(N.HasGrid());
  for (int r = 0; r < 2; r++)
    for (int c = 0; c < 2; c++) {
      EXPECT_EQ(N.Cell(r, c).Height, 0);
      EXPECT_EQ(N.Cell(r, c).Kind, ckPlain);
    }
}

struct GridCase {
  // The rows, then the columns, as the size line of the level file gives them.
  const char* Size;
};
void PrintTo(const GridCase& C, std::ostream* Out) { *Out << "size " << C.Size; }

class InvalidGrids : public ::testing::TestWithParam<GridCase> {};

TEST_P(InvalidGrids, HaveNoPlayableGrid) {
  // Load also expects Code 0 here: a size that can't be used is no malformed number, it only
  // leaves the map without cells.
  TMap M = Load(std::string("t\nc\n3\n0\n") + GetParam().Size + "\n-\n   1P0\n");
  EXPECT_FALSE(M.HasGrid());
  EXPECT_TRUE(M.Cells.empty());
  EXPECT_TRUE(M.Exits.empty());
}

// The limit is 1048576 cells, and 1 x 1048577 is just one over it. 65536 x 65536 is 2^32, which is
// 0 in 32 bits, and 2147483647 squared leaves 1 there. A product cut to 32 bits would thus let the
// last case through as a single cell.
INSTANTIATE_TEST_SUITE_P(Cases, InvalidGrids,
                         ::testing::Values(GridCase{"0 3"}, GridCase{"3 0"},
                                           GridCase{"-1 4"}, GridCase{"4 -2"},
                                           GridCase{"1025 1024"}, GridCase{"1 1048577"},
                                           GridCase{"1048577 1"}, GridCase{"65536 65536"},
                                           GridCase{"2147483647 2147483647"}),
                         [](const ::testing::TestParamInfo<GridCase>& Info) {
                           return test::CaseName(std::string("size ") + Info.param.Size,
                                                 Info.index);
                         });

// A level of Rows x Cols plain cells, the start at (0, 0) and the exit in the
// far corner.
std::string GridText(int32_t Rows, int32_t Cols) {
  std::string Text = "Wide\nc\n3\n0\n" + std::to_string(Rows) + " " + std::to_string(Cols) + "\n-\n";
  // A row takes five characters for each cell, three for the lead-in and one for the line end, so
  // 1024 x 1024 cells need 5246976 characters on top of the head.
  Text.reserve(Text.size() + static_cast<size_t>(Rows) * (Cols * 5 + 4));
  for (int32_t r = 0; r < Rows; r++) {
    Text += "   ";
    // The start is tested before the exit, so a grid of one cell would get a start and no exit.
    // Callers need at least two cells.
    for (int32_t c = 0; c < Cols; c++)
      Text += r == 0 && c == 0 ? "1P0  " : r == Rows - 1 && c == Cols - 1 ? "1E0  " : "1.0  ";
    Text += "\n";
  }
  return Text;
}

TEST(LevelLoader, AnyShapeUpToTheCellLimitLoads) {
  // The bound is on the number of cells, not on either side.
  struct {
    int32_t Rows, Cols;
  } Shapes[] = {{1, 2000}, {2000, 1}, {1024, 1024}, {1, 1048576}, {4096, 256}};
  // The last three shapes hold exactly 1048576 cells, the most that is allowed, as a square, a
  // single row and a tall block.
  for (const auto& S : Shapes) {
    SCOPED_TRACE(std::to_string(S.Rows) + " x " + std::to_string(S.Cols));
    const TMap M = Load(GridText(S.Rows, S.Cols));
    ASSERT_TRUE(M.HasGrid());
    EXPECT_EQ(M.RowHigh, S.Rows - 1);
    EXPECT_EQ(M.ColHigh, S.Cols - 1);
    ASSERT_EQ(M.Exits.size(), 1u);
    EXPECT_EQ(M.Exits[0], &M.Cell(S.Rows - 1, S.Cols - 1));
    EXPECT_EQ(M.Cell(S.Rows - 1, S.Cols - 1).Kind, ckExit);
    EXPECT_EQ(M.Cell(S.Rows / 2, S.Cols / 2).Height, 1);
  }
}

TEST(LevelLoader, TextBeyondTheCellsOfARowIsSkipped) {
  // A row line that goes on long after its last cell: the next row still
  // starts on the next line.
  const std::string Tail(3000000, 'x');
  // The first tail touches the last character of its cell, the second follows a blank. If reading
  // went on inside the tail, cell (1, 0) would start on an x and get height 0 instead of 3.
  const TMap M = Load("t\nc\n3\n0\n2 2\n-\n   1P0  2.0" + Tail + "\n   3.0  1E0 " + Tail + "\n");
  ASSERT_TRUE(M.HasGrid());
  EXPECT_EQ(M.Cell(0, 1).Height, 2);
  EXPECT_EQ(M.Cell(1, 0).Height, 3);
  EXPECT_EQ(M.Cell(1, 1).Kind, ckExit);
}

TEST(LevelLoader, NegativeAreaCountCountsAsNone) {
  TMap M = Load("t\nc\n3\n-4\n1 2\n-\n   1R1  1E0\n");
  // A count of -4 reads no definition, so the next numbers, 1 and 2, are taken as the grid size.
  // The digit in 1R1 then names nothing.
  ASSERT_TRUE(M.HasGrid());
  EXPECT_EQ(M.Cell(0, 0).Area, NoArea);
  EXPECT_EQ(M.Cell(0, 1).Kind, ckExit);
}

TEST(LevelLoader, HugeAreaCountStopsAtTheEndOfTheFile) {
  // Two billion definitions announced, one written: loading ends at once, and
  // the definitions past the end read as zeros.
  TMap M = Load("t\nc\n3\n2000000000\n1 1 1 1 1\n");
  // The rows and columns would stand after the definitions, so they read as 0 as well and there is
  // no grid. The visit limit comes before them and keeps its value.
  EXPECT_FALSE(M.HasGrid());
  EXPECT_EQ(M.VisitLimit, 3);
}

TEST(LevelLoaderDeathTest, AWordThatIsNotANumberIsRuntimeError106) {
  test::TTempDir Dir;
  const std::string Name = Dir.Write("maps/bad.txt", "t\nc\nfive\n0\n1 1\n-\n   1P0\n");
  Dir.Chdir();  // the game's folder: the report names the file from there
  // The block runs in a child process, so the exit ends only that one. The pattern leaves the
  // eight hexadecimal digits open but fixes the rest of the report, down to its last line end.
  EXPECT_EXIT(
      {
        TMap M;
        M.LoadFromFile(Name);
      },
      ::testing::ExitedWithCode(106),
      test::StderrMatches("^Runtime error 106 at [0-9A-F]{8}\nmaps/bad\\.txt line 3: the visit limit: \"five\" is "
      "not a whole number: the level cannot be played; mend it or pick another\\.\n$"));
}

TEST(LevelLoaderDeathTest, AMalformedRowCountIsRuntimeError106) {
  test::TTempDir Dir;
  // The word 4x4 is refused as a whole and not read as 4 with a rest. Only a blank or a line end
  // closes a number, which is why "7 visits" is accepted elsewhere.
  const std::string Name = Dir.Write("bad.txt", "t\nc\n5\n0\n4x4\n-\n   1P0\n");
  EXPECT_EXIT(
      {
        TMap M;
        M.LoadFromFile(Name);
      },
      ::testing::ExitedWithCode(106), "Runtime error 106 at ");
}

TEST(CellChar, CountsFromOneAfterTheLeadIn) {
  const std::string Line = "   1P0  2R1";
  EXPECT_EQ(CellChar(Line, 0, 1), '1');
  EXPECT_EQ(CellChar(Line, 0, 2), 'P');
  EXPECT_EQ(CellChar(Line, 0, 3), '0');
  EXPECT_EQ(CellChar(Line, 1, 1), '2');
  // Cell 1 starts at index 3 + 5 = 8 of the line, so its third character is at index 10. Cell 2
  // would start at index 13, past the 11 characters there are, and reads as a blank.
  EXPECT_EQ(CellChar(Line, 1, 3), '1');
  EXPECT_EQ(CellChar(Line, 2, 1), ' ');  // past the end of the line
}

// ------------------------------------- the reporting read and the stopping one

// What the reporting read refuses, the game's load stops on with the same
// run-time error; the tools say where instead.
TEST(LevelParseDeathTest, WhatTheReportingReadRefusesTheLoaderStopsOn) {
  // In this style the child starts the test program afresh and runs this test up to its death
  // check, instead of going on from a plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* Text;
    // Counted from 1, the line that holds the refused word.
    int32_t Line;
    const char* Says;
  } Malformed[] = {
      {"T\nC\nfive\n0\n1 1\n-\n   1P0\n", 3, "the visit limit: \"five\" is not a whole number"},
      {"T\nC\n5\n1\n1 0 0 x 0\n1 1\n-\n   1P0\n", 5, "area definition 1: \"x\""},
      {"T\nC\n5\n0\n2 +\n-\n   1P0\n", 5, "the number of columns: \"+\""},
      {"T\nC\n5\n0\n1 99999999999\n-\n   1P0\n", 5, "\"99999999999\""},
      {"T\nC\n2147483648\n0\n1 1\n-\n   1P0\n", 3, "the visit limit"},
      {"T\rC\r5\r0\r\r\r1 99999999999\r-\r   1P0\r", 7, "the number of columns"},
  };
  for (const auto& C : Malformed) {
    TMap M;
    const TLevelParse Parse = M.ParseText(C.Text);
    EXPECT_FALSE(Parse.Ok) << C.Text;
    EXPECT_EQ(Parse.Code, ErrorInvalidNumber) << C.Text;
    EXPECT_EQ(Parse.Line, C.Line) << C.Text;
    EXPECT_NE(Parse.Message.find(C.Says), std::string::npos) << Parse.Message;
    // The exit code is held to the same constant as Parse.Code above, so the two ways of reading
    // can't drift apart unnoticed.
    EXPECT_EXIT(
        {
          test::SetEnv("SDL_VIDEODRIVER", "dummy");  // the report, without a box to click
          LoadFile(C.Text);
        },
        ::testing::ExitedWithCode(ErrorInvalidNumber), "Runtime error 106")
        << C.Text;
  }
}

// What the reporting read accepts, the game's load of a file holding the
// same text reads the same way.
TEST(LevelParse, WhatTheReportingReadAcceptsTheLoaderReadsTheSame) {
  const char* Good[] = {
      "T\nC\n5\n0\n1 1\n-\n   1P0\n",
      "T\nC\n-2147483648 trailing words\n0\n1\n1\n-\n   1P0\n",  // rows, columns on two lines
      "T\rC\r+7\r1\r1 0 0 0 0\r2 2\r-\r   1P0  1E1\r",
      "T\r\nC\r\n3\r\n12\r\n1 0 0 0 0\r\n2 3\r\n",  // ends inside the area list: zeros follow
      "T\nC\n5\n0\n1 3\n-\n   1P0  1E0  1.0  and more text beyond the last cell\n",
      "only a title",
  };
  for (const char* Text : Good) {
    test::TTempDir Dir;
    const std::string File = Dir.Write("good.txt", Text);
    TMap Parsed;
    const TLevelParse Check = Parsed.ParseFile(File);
    EXPECT_EQ(Check.Code, 0) << Text;
    const TMap M = LoadFile(Text);
    // Two texts end up here: the bare title, and the one that announces twelve areas and stops
    // inside the second, so that its size reads as 0 by 0. The loader returns a map without a
    // grid, while the reporting read keeps Code 0 but clears Ok and says why.
    if (!M.HasGrid()) {
      EXPECT_FALSE(Check.Ok) << Text << "\nthe game refuses a level without a grid";
      EXPECT_NE(Check.Message.find("cannot be played"), std::string::npos) << Check.Message;
      continue;
    }
    ASSERT_TRUE(Check.Ok) << Text << "\n" << Check.Message;
    // Holds for each text that gets this far, since the one with another title has no grid and was
    // left above.
    EXPECT_EQ(Check.Title, "T") << Text;
    EXPECT_EQ(Parsed.VisitLimit, M.VisitLimit) << Text;
    // Rows and Cols are counts, while RowHigh and ColHigh are the highest indices, hence the 1.
    EXPECT_EQ(Check.Rows, M.RowHigh + 1) << Text;
    EXPECT_EQ(Check.Cols, M.ColHigh + 1) << Text;
  }
}

TEST(LevelParse, AFileThatCannotBeOpenedIsReportedWithTheSystemsCode) {
  test::TTempDir Dir;
  TMap M;
  const TLevelParse Parse = M.ParseFile((Dir.Path() / "missing.txt").string());
  EXPECT_FALSE(Parse.Ok);
  EXPECT_EQ(Parse.Code, ENOENT);
  // No line was read, and 0 can't be mistaken for a real line, as those count from 1.
  EXPECT_EQ(Parse.Line, 0);
  EXPECT_EQ(Parse.Message, "cannot be opened");
  EXPECT_FALSE(M.HasGrid());
}

}  // namespace
