/*
 * Gives the tests their temporary folders, level drafts, environment variables and matchers. A
 * level goes from rows of text to a TDraft in LevelDraft, and from there through the game's writer
 * in LevelText. The working directory and the environment belong to the whole process, so a change
 * made here is seen by all code running in it.
 */
#include "test_support.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <list>
#include <random>
#include <regex>
#include <sstream>

#include <unistd.h>

namespace quendal::test {

// For example, "a/b c" with Index 3 becomes "a_b_c_3". The index keeps apart texts that differ
// only in replaced characters.
std::string CaseName(const std::string& Text, size_t Index) {
  std::string Name = Text;
  for (char& C : Name)
    if (!((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9'))) C = '_';
  return Name + "_" + std::to_string(Index);
}

TTempDir::TTempDir() {
  static std::atomic<int> Counter{0};
  std::random_device Device;
  const auto Base = std::filesystem::temp_directory_path();
  for (;;) {
    Root = Base / ("quendal-test-" + std::to_string(::getpid()) + "-" +
                   std::to_string(Counter++) + "-" + std::to_string(Device() % 100000));
    // create_directory returns false when the folder already exists, so a name in use leads to
    // another try with the next counter value. Other errors throw.
    if (std::filesystem::create_directory(Root)) break;
  }
}

TTempDir::~TTempDir() {
  // The process leaves the folder before it is removed. Previous is empty unless Chdir was called.
  if (!Previous.empty()) std::filesystem::current_path(Previous);
  std::error_code Error;
  // With an error code the removal does not throw, which a destructor must not do.
  std::filesystem::remove_all(Root, Error);
}

std::string TTempDir::Write(const std::string& Name, const std::string& Text) const {
  const auto Full = Root / Name;
  std::filesystem::create_directories(Full.parent_path());
  std::ofstream Out(Full, std::ios::binary);
  Out << Text;
  return Full.string();
}

void TTempDir::Chdir() {
  // Only the first call remembers where to return to; a second one would otherwise store the
  // folder itself.
  if (Previous.empty()) Previous = std::filesystem::current_path();
  std::filesystem::current_path(Root);
}

TDraft LevelDraft(int32_t Limit, const std::vector<TArea>& Areas,
                  const std::vector<std::string>& Rows, const std::string& Title) {
  TDraft Draft;
  Draft.Title = Title;
  Draft.Hint = "made for a test";
  Draft.Limit = Limit;
  Draft.Areas = Areas;
  std::vector<std::vector<std::string>> Groups;
  for (const std::string& Row : Rows) {
    std::istringstream In(Row);
    std::vector<std::string> Line;
    for (std::string Group; In >> Group;) Line.push_back(Group);
    // The widest row has to be known before Cells is sized below, since the grid is stored as Rows
    // * Cols cells.
    Draft.Cols = std::max(Draft.Cols, static_cast<int32_t>(Line.size()));
    Groups.push_back(Line);
  }
  Draft.Rows = static_cast<int32_t>(Rows.size());
  // A missing cell reads as a hole: no height digit, no kind, no area.
  Draft.Cells.assign(static_cast<size_t>(Draft.Rows) * Draft.Cols, TDraftCell{0, '.', 0});
  for (int32_t r = 0; r < Draft.Rows; r++)
    for (size_t c = 0; c < Groups[r].size(); c++) {
      // The padding makes the three characters readable in a short group: "1" gives height 1, kind
      // ' ' and area ' ' - '0' = -16.
      const std::string Group = Groups[r][c] + "   ";
      // Any character round-trips, so that a test can write a malformed cell.
      Draft.At(r, static_cast<int32_t>(c)) = TDraftCell{Group[0] - '0', Group[1], Group[2] - '0'};
    }
  return Draft;
}

std::string LevelText(int32_t Limit, const std::vector<TArea>& Areas,
                      const std::vector<std::string>& Rows, const std::string& Title) {
  // The qualified name picks the game's writer, which takes a draft, over this function of the
  // same name.
  return quendal::LevelText(LevelDraft(Limit, Areas, Rows, Title));
}

void SetEnv(const std::string& Name, const std::string& Value, bool Replace) {
  if (!Replace && std::getenv(Name.c_str())) return;
  // putenv keeps the string itself: each one lives to the end of the run.
  static std::list<std::string>* Kept = new std::list<std::string>;
  // A list does not move its elements as it grows, so the pointers handed to putenv earlier stay
  // valid.
  Kept->push_back(Name + "=" + Value);
  putenv(Kept->back().data());
}

namespace {
class TStderrMatcher : public ::testing::MatcherInterface<const std::string&> {
 public:
  explicit TStderrMatcher(std::string P) : Pattern(std::move(P)) {}
  bool MatchAndExplain(const std::string& Text, ::testing::MatchResultListener*) const override {
    // A search, not a full match: the pattern may occur anywhere in the text unless it is
    // anchored.
    return std::regex_search(Text, std::regex(Pattern));
  }
  void DescribeTo(std::ostream* Out) const override { *Out << "matches /" << Pattern << "/"; }

 private:
  std::string Pattern;
};
}  // namespace

::testing::Matcher<const std::string&> StderrMatches(const std::string& Pattern) {
  return ::testing::MakeMatcher(new TStderrMatcher(Pattern));
}

bool CanMakeLinks() {
  // Tried once per run and remembered. The link's target need not exist, and the folder goes when
  // the lambda returns.
  static const bool Can = [] {
    TTempDir Dir;
    std::error_code Error;
    std::filesystem::create_symlink(Dir.Path() / "target", Dir.Path() / "link", Error);
    return !Error;
  }();
  return Can;
}

std::filesystem::path RunDir() { return QUENDAL_RUN_DIR; }
std::filesystem::path SourceDir() { return QUENDAL_SOURCE_DIR; }

}  // namespace quendal::test
