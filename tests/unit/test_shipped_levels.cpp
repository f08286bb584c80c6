// The campaign as shipped: every level under data/maps/ is written in the
// exact level format, its title and hint fit the level page in glyphs the
// font has, the solver proves the lowest visit count it can be won with, and
// its limit keeps the campaign's promise: a little slack in the first chapter,
// none after it. The level list shows the chapters and their levels in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "measures.h"
#include "platform/p_files.h"
#include "solver.h"
#include "test_support.h"
#include "world/e_map.h"

using namespace quendal;
namespace fs = std::filesystem;

namespace {

// The campaign's own rules for its files and texts.
constexpr size_t MaxTitle = 22;    // characters that fit before the hint column
constexpr size_t MaxComment = 26;  // characters that fit before the page's edge
constexpr int32_t MaxSide = 16;    // rows or columns of the largest level
constexpr int32_t FirstChapterSlack = 2;
constexpr size_t MinLevels = 45;
constexpr size_t MinChapters = 6;

fs::path MapsDir() { return test::SourceDir() / "data" / "maps"; }

// "01-first-steps" or, with the Ending ".txt", "07-the-end.txt": two digits,
// a dash and lower-case words joined by dashes.
bool OrderedName(const std::string& Name, const std::string& Ending = "") {
  static const std::regex Pattern("[0-9][0-9]-[a-z0-9]+(-[a-z0-9]+)*");
  if (Name.size() < Ending.size() || Name.substr(Name.size() - Ending.size()) != Ending)
    return false;
  return std::regex_match(Name.substr(0, Name.size() - Ending.size()), Pattern);
}

int NumberOf(const std::string& Name) { return std::stoi(Name.substr(0, 2)); }

// Names of the entries of Folder, sorted.
std::vector<std::string> Entries(const fs::path& Folder) {
  std::vector<std::string> Names;
  for (const auto& Entry : fs::directory_iterator(Folder))
    Names.push_back(Entry.path().filename().string());
  std::sort(Names.begin(), Names.end());
  return Names;
}

struct TLevelFile {
  std::string Chapter;  // the chapter folder's name
  int ChapterIndex;     // 0 for the first chapter
  std::string Name;     // the file's name
  fs::path Path;
};

// Every level file, chapter by chapter, in the order the names give.
std::vector<TLevelFile> ShippedLevels() {
  std::vector<TLevelFile> Levels;
  if (!fs::is_directory(MapsDir())) return Levels;
  int Index = 0;
  for (const std::string& Chapter : Entries(MapsDir())) {
    if (!fs::is_directory(MapsDir() / Chapter)) continue;
    for (const std::string& Name : Entries(MapsDir() / Chapter))
      Levels.push_back({Chapter, Index, Name, MapsDir() / Chapter / Name});
    Index++;
  }
  return Levels;
}

std::vector<std::string> SplitLines(const std::string& Text) {
  std::vector<std::string> Lines;
  std::string Line;
  std::istringstream In(Text);
  while (std::getline(In, Line)) Lines.push_back(Line);
  return Lines;
}

// Only letters, digits, ")", "." and blanks have glyphs on the level page.
bool PrintableText(const std::string& Text) {
  return std::all_of(Text.begin(), Text.end(), [](char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == ')' ||
           C == '.' || C == ' ';
  });
}

bool Trimmed(const std::string& Text) {
  return !Text.empty() && Text.front() != ' ' && Text.back() != ' ';
}

// The faults of a level file's text against the format as the campaign
// writes it: title, hint, limit, area count, "k row1 col1 row2 col2" area
// lines numbered from 1, "rows cols", a line of dashes, and one row line per
// row of a three-blank lead-in and five-character cell groups "hKa  " (height
// digit, kind letter, area digit), the last without its two blanks. Empty
// when the file is sound.
std::vector<std::string> FormatFaults(const std::string& Text) {
  std::vector<std::string> Faults;
  auto Fault = [&](size_t Line, const std::string& What) {
    Faults.push_back("line " + std::to_string(Line) + ": " + What);
  };
  if (Text.find('\r') != std::string::npos) Faults.push_back("carriage returns in the file");
  if (Text.empty() || Text.back() != '\n') Faults.push_back("the last line has no line end");
  const std::vector<std::string> Lines = SplitLines(Text);
  if (Lines.size() < 7) {
    Faults.push_back("too few lines");
    return Faults;
  }
  const std::string& Title = Lines[0];
  const std::string& Comment = Lines[1];
  if (!Trimmed(Title) || Title.size() > MaxTitle || !PrintableText(Title))
    Fault(1, "title \"" + Title + "\" is empty, padded, longer than 22 or unprintable");
  if (!Trimmed(Comment) || Comment.size() > MaxComment || !PrintableText(Comment))
    Fault(2, "hint \"" + Comment + "\" is empty, padded, longer than 26 or unprintable");

  static const std::regex Number("[0-9]+");
  static const std::regex AreaLine("([0-9]+) ([0-9]+) ([0-9]+) ([0-9]+) ([0-9]+)");
  static const std::regex SizeLine("([0-9]+) ([0-9]+)");
  if (!std::regex_match(Lines[2], Number)) Fault(3, "the limit is not a number alone");
  if (!std::regex_match(Lines[3], Number) || std::stoi(Lines[3]) > 9) {
    Fault(4, "the area count is not a number from 0 to 9 alone");
    return Faults;
  }
  const int AreaCount = std::stoi(Lines[3]);
  size_t Next = 4;
  std::vector<std::vector<int>> Areas;
  for (int k = 1; k <= AreaCount; k++, Next++) {
    std::smatch M;
    if (Next >= Lines.size() || !std::regex_match(Lines[Next], M, AreaLine) ||
        std::stoi(M[1]) != k) {
      Fault(Next + 1, "not area definition " + std::to_string(k));
      return Faults;
    }
    Areas.push_back({std::stoi(M[2]), std::stoi(M[3]), std::stoi(M[4]), std::stoi(M[5])});
  }
  std::smatch Size;
  if (Next >= Lines.size() || !std::regex_match(Lines[Next], Size, SizeLine)) {
    Fault(Next + 1, "not \"rows columns\"");
    return Faults;
  }
  const int Rows = std::stoi(Size[1]), Cols = std::stoi(Size[2]);
  if (Rows < 1 || Cols < 1 || Rows > MaxSide || Cols > MaxSide) {
    Fault(Next + 1, "the grid must have 1 to 16 rows and columns");
    return Faults;
  }
  Next++;
  if (Next >= Lines.size() || Lines[Next].empty() ||
      Lines[Next].find_first_not_of('-') != std::string::npos)
    Fault(Next + 1, "the separator is not a line of dashes");
  Next++;
  for (size_t k = 0; k < Areas.size(); k++) {
    const auto& A = Areas[k];
    if (A[0] > A[2] || A[1] > A[3] || A[2] >= Rows || A[3] >= Cols)
      Fault(5 + k, "the area is empty or reaches outside the grid");
  }
  if (Lines.size() != Next + Rows) {
    Fault(Next + 1, "expected exactly " + std::to_string(Rows) + " row lines to end the file");
    if (Lines.size() < Next + Rows) return Faults;
  }
  int Starts = 0, Exits = 0;
  for (int r = 0; r < Rows; r++) {
    const std::string& Row = Lines[Next + r];
    const size_t LineNo = Next + r + 1;
    if (Row.size() != static_cast<size_t>(5 * Cols + 1)) {
      Fault(LineNo, "a row line of " + std::to_string(Cols) + " cells has " +
                        std::to_string(5 * Cols + 1) + " characters");
      continue;
    }
    if (Row.compare(0, 3, "   ") != 0) Fault(LineNo, "the lead-in is not three blanks");
    for (int c = 0; c < Cols; c++) {
      const char Height = Row[5 * c + 3], Kind = Row[5 * c + 4], AreaDigit = Row[5 * c + 5];
      const std::string Where = "column " + std::to_string(c) + ": ";
      if (Height < '0' || Height > '9') Fault(LineNo, Where + "the height is not a digit");
      if (std::string("P.ERDCW").find(Kind) == std::string::npos)
        Fault(LineNo, Where + "the kind is not one of P . E R D C W");
      const bool Special = Kind == 'R' || Kind == 'D' || Kind == 'C';
      if (Special && (AreaDigit < '1' || AreaDigit > '0' + AreaCount))
        Fault(LineNo, Where + "a marker without a defined area");
      if (!Special && AreaDigit != '0') Fault(LineNo, Where + "only markers take an area");
      if (c + 1 < Cols && Row.compare(5 * c + 6, 2, "  ") != 0)
        Fault(LineNo, Where + "the cell is not followed by two blanks");
      Starts += Kind == 'P';
      Exits += Kind == 'E';
    }
  }
  if (Starts != 1) Faults.push_back("the level needs exactly one start \"P\"");
  if (Exits < 1) Faults.push_back("the level has no exit");
  return Faults;
}

std::string ReadAll(const fs::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

std::string TestName(const testing::TestParamInfo<TLevelFile>& Info) {
  std::string Name = Info.param.Chapter + "_" + Info.param.Name;
  for (char& C : Name)
    if (!std::isalnum(static_cast<unsigned char>(C))) C = '_';
  return Name;
}

void PrintTo(const TLevelFile& L, std::ostream* Out) { *Out << L.Chapter << "/" << L.Name; }

class ShippedLevel : public testing::TestWithParam<TLevelFile> {};

}  // namespace

TEST(FormatFaults, AcceptsTheWorkedExampleAndNamesEachFault) {
  const std::string Good =
      "The Lift\nStep on the green marker\n5\n1\n1 0 2 0 3\n2 4\n---------------------\n"
      "   1P0  1R1  1.0  1.0\n   1.0  1W0  0.0  3E0\n";
  EXPECT_TRUE(FormatFaults(Good).empty());
  // Each change to the good file, and the fault it must be reported as.
  struct TCase {
    const char* What;
    std::string From, To;
    const char* Fault;
  } Cases[] = {
      {"title with a comma", "The Lift", "The Lift, up", "line 1:"},
      {"title too long", "The Lift", "The Lift That Goes Higher", "line 1:"},
      {"hint too long", "Step on the green marker", "Step on the green marker now", "line 2:"},
      {"limit with a word", "\n5\n", "\n5 visits\n", "line 3:"},
      {"area line misnumbered", "1 0 2 0 3", "2 0 2 0 3", "line 5:"},
      {"area outside the grid", "1 0 2 0 3", "1 0 2 0 4", "line 5:"},
      {"one blank between cells", "   1P0  1R1  1.0  1.0", "   1P0 1R1  1.0  1.0 ", "line 8:"},
      {"trailing blanks", "  3E0\n", "  3E0  \n", "line 9:"},
      {"lead-in of two blanks", "   1.0  1W0", "  1.0   1W0", "line 9:"},
      {"lower-case kind", "1W0", "1w0", "line 9:"},
      {"marker without area", "1R1", "1R0", "line 8:"},
      {"area digit on a plain cell", "  1.0  1.0\n", "  1.0  1.1\n", "line 8:"},
      {"area digit above the count", "1R1", "1R2", "line 8:"},
      {"no start", "1P0", "1.0", "start"},
      {"no exit", "3E0", "3.0", "no exit"},
      {"a row missing", "   1.0  1W0  0.0  3E0\n", "", "line 8:"},
      {"a line after the grid", "3E0\n", "3E0\nmore\n", "line 8:"},
      {"separator of words", "---------------------", "the grid", "line 7:"},
      {"CR LF line ends", "\n2 4\n", "\r\n2 4\r\n", "carriage"},
  };
  for (const TCase& Case : Cases) {
    std::string Bad = Good;
    const size_t At = Bad.find(Case.From);
    ASSERT_NE(At, std::string::npos) << Case.What;
    Bad.replace(At, Case.From.size(), Case.To);
    const std::vector<std::string> Faults = FormatFaults(Bad);
    EXPECT_TRUE(
        std::any_of(Faults.begin(), Faults.end(),
                    [&](const std::string& F) { return F.find(Case.Fault) != std::string::npos; }))
        << Case.What << ": expected a fault with \"" << Case.Fault << "\", got "
        << testing::PrintToString(Faults);
  }
}

TEST_P(ShippedLevel, IsWellFormedAndWonWithAProvenMinimumThatJustifiesItsLimit) {
  const TLevelFile& File = GetParam();
  SCOPED_TRACE(File.Path.string());
  EXPECT_TRUE(OrderedName(File.Name, ".txt")) << "name it like 01-first-hop.txt";
  for (const std::string& Fault : FormatFaults(ReadAll(File.Path))) ADD_FAILURE() << Fault;

  TMap Level;
  Level.LoadFromFile(File.Path.string());
  ASSERT_TRUE(Level.HasGrid());
  const TSolution S = Solve(Level);
  const std::string Title = SplitLines(ReadAll(File.Path)).at(0);
  std::cout << File.Chapter << "/" << File.Name << ": \"" << Title << "\" limit "
            << Level.VisitLimit << ", proven minimum " << S.Best
            << (S.BestProven ? "" : " (not proven)") << "\n";
  ASSERT_EQ(S.Verdict, TVerdict::Won) << S.Reason;
  EXPECT_TRUE(S.VerdictProven && S.BestProven) << S.Reason;
  EXPECT_LE(S.Best, Level.VisitLimit);
  if (File.ChapterIndex == 0)
    EXPECT_LE(Level.VisitLimit, S.Best + FirstChapterSlack) << "the first chapter may be lenient, "
                                                               "but only a little";
  else
    EXPECT_EQ(Level.VisitLimit, S.Best) << "after the first chapter every limit is tight";
}

INSTANTIATE_TEST_SUITE_P(Campaign, ShippedLevel, testing::ValuesIn(ShippedLevels()), TestName);

TEST(Campaign, HasEnoughLevelsInNumberedChaptersAndNothingElse) {
  ASSERT_TRUE(fs::is_directory(MapsDir()));
  std::vector<std::string> Chapters;
  for (const std::string& Name : Entries(MapsDir())) {
    EXPECT_TRUE(fs::is_directory(MapsDir() / Name)) << Name << ": only chapter folders in maps/";
    EXPECT_TRUE(OrderedName(Name)) << Name << ": name it like 01-first-steps";
    Chapters.push_back(Name);
  }
  EXPECT_GE(Chapters.size(), MinChapters);
  size_t Levels = 0;
  for (size_t k = 0; k < Chapters.size(); k++) {
    EXPECT_EQ(NumberOf(Chapters[k]), static_cast<int>(k + 1)) << Chapters[k];
    const std::vector<std::string> Files = Entries(MapsDir() / Chapters[k]);
    EXPECT_FALSE(Files.empty()) << Chapters[k];
    for (size_t i = 0; i < Files.size(); i++) {
      EXPECT_TRUE(fs::is_regular_file(MapsDir() / Chapters[k] / Files[i])) << Files[i];
      EXPECT_EQ(NumberOf(Files[i]), static_cast<int>(i + 1))
          << Chapters[k] << "/" << Files[i] << ": levels are numbered 01, 02, ... in each chapter";
    }
    Levels += Files.size();
  }
  EXPECT_GE(Levels, MinLevels);
}

TEST(Campaign, LevelListShowsTheChaptersInTheirOrder) {
  const std::vector<TLevelFile> Levels = ShippedLevels();
  ASSERT_FALSE(Levels.empty());
  TMapList List;
  List.ScanFolder(MapsDir().generic_string() + "/");
  ASSERT_EQ(List.Items.size(), Levels.size());
  for (size_t i = 0; i < Levels.size(); i++) {
    const std::string Want = Levels[i].Chapter + FolderSeparator() + Levels[i].Name;
    const std::string& Got = List.Items[i].FileName;
    EXPECT_TRUE(Got.size() >= Want.size() &&
                Got.compare(Got.size() - Want.size(), Want.size(), Want) == 0)
        << "entry " << i << " is " << Got << ", not " << Want;
    EXPECT_EQ(List.Items[i].Title, SplitLines(ReadAll(Levels[i].Path)).at(0));
    std::cout << "page " << i / 4 << ": " << List.Items[i].Title << "  " << List.Items[i].Comment
              << "\n";
  }
}

// The difficulty rises: within each chapter the levels are numbered in the
// order of their difficulty, and no chapter's median difficulty is below the
// previous chapter's. Every level shows its exit and special cells at the
// start, or within the first counting hops of every best way. The last chapter is the
// hardest by every measure: long proofs, a greedy player well short of the
// minimum, at least two kinds of special cell in each level.
TEST(Campaign, DifficultyRisesLevelByLevelAndChapterByChapter) {
  const std::vector<TLevelFile> Levels = ShippedLevels();
  ASSERT_FALSE(Levels.empty());
  std::vector<std::vector<double>> Chapters;
  std::string Previous;
  double Last = 0;
  const int LastChapter = Levels.back().ChapterIndex;
  for (const TLevelFile& File : Levels) {
    SCOPED_TRACE(File.Chapter + "/" + File.Name);
    TMap Level;
    ASSERT_TRUE(Level.ParseFile(File.Path.string()).Ok);
    const TLevelMeasures M = MeasureLevel(Level);
    ASSERT_TRUE(M.Solution.BestProven);
    const double D = Difficulty(M);
    std::cout << File.Chapter << "/" << File.Name << ": difficulty " << D << " (states "
              << M.Solution.States << ", greedy gap " << M.GreedyGap() << ", kinds "
              << M.KindsOfSpecial << ", best first hops " << M.BestFirstHops << ")\n";
    if (File.Chapter != Previous) Chapters.emplace_back();
    else EXPECT_GE(D, Last) << "levels of a chapter are numbered by their difficulty";
    Previous = File.Chapter;
    Last = D;
    Chapters.back().push_back(D);
    EXPECT_TRUE(M.AllInViewAtStart || M.RevealedEarly)
        << "the exit and every special cell are in view at the start or within "
        << RevealHops << " counting hops of every best way";
    EXPECT_TRUE(M.RevealKnown);
    if (File.ChapterIndex == LastChapter) {
      EXPECT_GE(M.Solution.States, 10000u);
      EXPECT_GE(M.GreedyGap() < 0 ? 99 : M.GreedyGap(), 3);
      EXPECT_GE(M.KindsOfSpecial, 2);
      EXPECT_TRUE(M.AllInViewAtStart);
    }
  }
  auto Median = [](std::vector<double> V) {
    std::sort(V.begin(), V.end());
    const size_t n = V.size();
    return n % 2 ? V[n / 2] : (V[n / 2 - 1] + V[n / 2]) / 2;
  };
  for (size_t k = 1; k < Chapters.size(); k++)
    EXPECT_GE(Median(Chapters[k]), Median(Chapters[k - 1])) << "chapter " << k + 1;
}
