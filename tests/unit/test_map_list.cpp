// The level list: every file under "maps/", walked depth-first in name order,
// titled by its first line, shown four levels a page apart.
#include <gtest/gtest.h>

#include <fstream>

// FIFOs, alarms and /proc are POSIX matters; where they are not there
// (Windows), the cases that stand on them are left out.
#if __has_include(<sys/wait.h>)
#include <sys/stat.h>
#include <unistd.h>
#define QUENDAL_POSIX_FILES 1
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "platform/p_files.h"
#include "test_support.h"
#include "world/e_map.h"

using namespace quendal;

namespace {

std::vector<std::string> FileNames(const TMapList& List) {
  std::vector<std::string> Names;
  for (const TMapInfo& Info : List.Items) Names.push_back(Info.FileName);
  return Names;
}

// Path as the list names a file below "maps/": the folder as given, then the
// system's own separator between the sub-folders and the name.
std::string Listed(std::string Path) {
  for (size_t I = 5; I < Path.size(); I++)
    if (Path[I] == '/') Path[I] = FolderSeparator();
  return Path;
}

// A list of Count entries that name no file.
TMapList ListOf(int Count) {
  TMapList List;
  for (int I = 0; I < Count; I++) List.AddFile("maps/none" + std::to_string(I) + ".txt");
  return List;
}

}  // namespace

TEST(MapList, WalksSubFoldersDepthFirstInNameOrderIgnoringCase) {
  test::TTempDir Dir;
  Dir.Write("maps/b.txt", "Bee\n");
  Dir.Write("maps/A.txt", "Ay\n");
  Dir.Write("maps/C-sub/z.txt", "Zed\n");
  Dir.Write("maps/C-sub/Y.txt", "Why\n");
  Dir.Write("maps/d.txt", "Dee\n");
  Dir.Write("maps/e-sub/inner/f.txt", "Eff\n");
  Dir.Chdir();

  TMapList List;
  List.ScanFolder("maps/");
  EXPECT_EQ(FileNames(List), (std::vector<std::string>{
                                 "maps/A.txt",
                                 "maps/b.txt",
                                 Listed("maps/C-sub/Y.txt"),
                                 Listed("maps/C-sub/z.txt"),
                                 "maps/d.txt",
                                 Listed("maps/e-sub/inner/f.txt"),
                             }));
  ASSERT_EQ(List.Items.size(), 6u);
  EXPECT_EQ(List.Items[2].Title, "Why");
}

TEST(MapList, SkipsFilesAndFoldersWhoseNamesBeginWithADot) {
  test::TTempDir Dir;
  Dir.Write("maps/.hidden.txt", "Hidden\n");
  Dir.Write("maps/.git/level.txt", "In a dot folder\n");
  Dir.Write("maps/shown.txt", "Shown\n");
  Dir.Chdir();

  TMapList List;
  List.ScanFolder("maps/");
  EXPECT_EQ(FileNames(List), std::vector<std::string>{"maps/shown.txt"});
}

TEST(MapList, AddsEveryFileWhateverItsExtension) {
  test::TTempDir Dir;
  Dir.Write("maps/level.txt", "One\n");
  Dir.Write("maps/notes.md", "Two\n");
  Dir.Write("maps/README", "Three\n");
  Dir.Chdir();

  TMapList List;
  List.ScanFolder("maps/");
  EXPECT_EQ(FileNames(List),
            (std::vector<std::string>{"maps/level.txt", "maps/notes.md", "maps/README"}));
}

TEST(MapList, PathWithoutSeparatorGetsOne) {
  test::TTempDir Dir;
  Dir.Write("maps/sub/a.txt", "A\n");
  Dir.Chdir();

  TMapList List;
  List.ScanFolder("maps");
  const std::string Separator(1, FolderSeparator());
  EXPECT_EQ(FileNames(List),
            std::vector<std::string>{"maps" + Separator + "sub" + Separator + "a.txt"});
}

TEST(MapList, SubFolderPathsAreJoinedWithTheSystemsSeparator) {
  // "maps/" keeps the separator it was given; below it the names are
  // joined as the system joins them: with a backslash on Windows.
  test::TTempDir Dir;
  Dir.Write("maps/a.txt", "A\n");
  Dir.Write("maps/s/c.txt", "C\n");
  Dir.Chdir();

  TMapList List;
  List.ScanFolder("maps/");
  EXPECT_EQ(FileNames(List),
            (std::vector<std::string>{"maps/a.txt", test::BuiltForWindows ? "maps/s\\c.txt"
                                                                          : "maps/s/c.txt"}));
  // The level starts from that name.
  ASSERT_EQ(List.Items.size(), 2u);
  EXPECT_EQ(List.Items[1].Title, "C");
}

TEST(MapList, TitleAndCommentAreTheFirstTwoLines) {
  test::TTempDir Dir;
  struct Case {
    const char* Name;
    const char* Text;
    const char* Title;
    const char* Comment;
  } Cases[] = {
      {"a-full.txt", "The Lift\r\nStep on the marker\r\n5\r\n", "The Lift", "Step on the marker"},
      {"b-one-line.txt", "Only a title", "Only a title", ""},
      {"c-empty.txt", "", "", ""},
      {"d-blanks.txt", "  spaced  \n\nthird\n", "  spaced  ", ""},
      {"e-noext", "No extension\nstill read\n", "No extension", "still read"},
      {"f-at-the-bound.txt", "", "", ""},
      {"g-long-comment.txt", "", "", ""},
      {"h-long-title.txt", "", "", ""},
      {"i-endless-title.txt", "", "", ""},
  };
  // Lines are read up to 256 characters: one of exactly that length is whole,
  // a longer one is cut and the comment is still the second line; nothing
  // past the first 64 KB is read.
  const std::string Bound(MaxListedLineLength, 't');
  const std::string Endless(1000000, 'e');
  const std::string Texts[] = {Bound + "\r\n" + Bound + "\r\n",
                               "Title\n" + Bound + "and more\nthird\n",
                               Bound + "and more\r\nthe comment\r\n",
                               Endless + "\nnever read\n"};
  const std::string Titles[] = {Bound, "Title", Bound, Endless.substr(0, MaxListedLineLength)};
  const std::string Comments[] = {Bound, Bound, "the comment", ""};
  for (int I = 0; I < 4; I++) {
    Cases[5 + I].Text = Texts[I].c_str();
    Cases[5 + I].Title = Titles[I].c_str();
    Cases[5 + I].Comment = Comments[I].c_str();
  }
  for (const Case& C : Cases) Dir.Write(std::string("maps/") + C.Name, C.Text);
  Dir.Chdir();

  TMapList List;
  List.ScanFolder("maps/");
  ASSERT_EQ(List.Items.size(), std::size(Cases));
  for (size_t I = 0; I < std::size(Cases); I++) {
    SCOPED_TRACE(Cases[I].Name);
    EXPECT_EQ(List.Items[I].FileName, std::string("maps/") + Cases[I].Name);
    EXPECT_EQ(List.Items[I].Title, Cases[I].Title);
    EXPECT_EQ(List.Items[I].Comment, Cases[I].Comment);
  }
}

TEST(MapList, UnreadableFileTitledByItsNameWithoutTheLastFourCharacters) {
  struct Case {
    const char* Path;
    const char* Title;
  } Cases[] = {
      {"maps/gone.txt", "maps/gone"},
      {"maps/level", "maps/l"},  // no extension: four characters go all the same
      {"abcde", "a"},
      {"abcd", ""},
      {"abc", ""},
      {"a", ""},
      {"", ""},
  };
  test::TTempDir Dir;
  Dir.Chdir();
  TMapList List;
  for (const Case& C : Cases) List.AddFile(C.Path);
  ASSERT_EQ(List.Items.size(), std::size(Cases));
  for (size_t I = 0; I < std::size(Cases); I++) {
    SCOPED_TRACE(Cases[I].Path);
    EXPECT_EQ(List.Items[I].FileName, Cases[I].Path);
    EXPECT_EQ(List.Items[I].Title, Cases[I].Title);
    EXPECT_EQ(List.Items[I].Comment, "");
  }
}

#if defined(QUENDAL_POSIX_FILES)
TEST(MapList, OnlyRegularFilesOfALevelsSizeAreListed) {
  // A link to nothing, a FIFO and a file far larger than any level are no
  // levels; a link to a level file is one.
  test::TTempDir Dir;
  Dir.Write("maps/a.txt", "A\nfirst\n");
  Dir.Write("maps/c.txt", "C\nthird\n");
  std::filesystem::create_symlink(Dir.Path() / "nowhere.txt", Dir.Path() / "maps/b.txt");
  ASSERT_EQ(::mkfifo((Dir.Path() / "maps/d.txt").c_str(), 0644), 0);
  Dir.Write("maps/e.txt", "Huge\n");
  std::filesystem::resize_file(Dir.Path() / "maps/e.txt", MaxLevelFileBytes + 1);
  Dir.Write("elsewhere/f.txt", "F\n");
  std::filesystem::create_symlink(Dir.Path() / "elsewhere/f.txt", Dir.Path() / "maps/f.txt");
  Dir.Chdir();

  TMapList List;
  List.ScanFolder("maps/");
  EXPECT_EQ(FileNames(List),
            (std::vector<std::string>{"maps/a.txt", "maps/c.txt", "maps/f.txt"}));
}

TEST(MapList, ALinkToAHugeTreeIsReadOnlyToTheBound) {
  // A link in maps to a generated tree of more files than the bound, and
  // one to the system's process folder: the walk reads no more than
  // MaxListedEntries entries, lists nothing of /proc, and ends in time (the
  // alarm ends the child, failing the test, if it does not).
  test::TTempDir Dir;
  Dir.Write("maps/0-mine.txt", "Mine\n");
  for (int Folder = 0; Folder < 25; Folder++) {
    const auto Path = Dir.Path() / "tree" / std::to_string(Folder);
    std::filesystem::create_directories(Path);
    for (int File = 0; File < 1000; File++) std::ofstream(Path / std::to_string(File)) << "x\n";
  }
  std::filesystem::create_directory_symlink(Dir.Path() / "tree", Dir.Path() / "maps/1-tree");
  std::filesystem::create_directory_symlink("/proc", Dir.Path() / "maps/2-proc");
  Dir.Chdir();
  EXPECT_EXIT(
      {
        ::alarm(20);
        TMapList List;
        List.ScanFolder("maps/");
        bool FromProc = false;
        for (const TMapInfo& Info : List.Items)
          FromProc = FromProc || Info.FileName.rfind("maps/2-proc/", 0) == 0;
        const bool Bounded = !List.Items.empty() && List.Items.size() < MaxListedEntries &&
                             List.Items.size() > MaxListedEntries - 100;
        std::exit(List.Items[0].Title == "Mine" && Bounded && !FromProc ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
#endif

TEST(MapList, FolderLinkedInsideItselfIsWalkedOnce) {
  if (!test::CanMakeLinks()) GTEST_SKIP() << "this system makes no symbolic links";
  test::TTempDir Dir;
  Dir.Write("maps/a.txt", "A\n");
  std::filesystem::create_directory_symlink(Dir.Path() / "maps", Dir.Path() / "maps/loop");
  Dir.Chdir();

  TMapList List;
  List.ScanFolder("maps/");
  EXPECT_EQ(FileNames(List), std::vector<std::string>{"maps/a.txt"});
}

// The player's folder: maps is a folder of the player's own holding the
// player's levels and a link, campaign, to the shipped levels elsewhere
// (read-only, outside maps). The linked levels are listed where the link's
// name sorts, under the link's name; the player's own files around them.
TEST(MapList, PlayersFolderListsTheLinkedCampaignAmongTheirOwnLevels) {
  if (!test::CanMakeLinks()) GTEST_SKIP() << "this system makes no symbolic links";
  test::TTempDir Dir;
  Dir.Write("shared/maps/01-first/a.txt", "First A\n");
  Dir.Write("shared/maps/01-first/b.txt", "First B\n");
  Dir.Write("shared/maps/02-second/c.txt", "Second C\n");
  Dir.Write("home/maps/a-mine.txt", "Mine\n");
  Dir.Write("home/maps/later/z.txt", "Zed\n");
  std::filesystem::create_directory_symlink(Dir.Path() / "shared/maps",
                                            Dir.Path() / "home/maps/campaign");
  Dir.Chdir();
  std::filesystem::current_path("home");

  TMapList List;
  List.ScanFolder("maps/");
  EXPECT_EQ(FileNames(List), (std::vector<std::string>{
                                 "maps/a-mine.txt",
                                 Listed("maps/campaign/01-first/a.txt"),
                                 Listed("maps/campaign/01-first/b.txt"),
                                 Listed("maps/campaign/02-second/c.txt"),
                                 Listed("maps/later/z.txt"),
                             }));
  ASSERT_EQ(List.Items.size(), 5u);
  EXPECT_EQ(List.Items[1].Title, "First A");
}

TEST(MapList, AFolderReachedByManyLinksIsWalkedOnce) {
  if (!test::CanMakeLinks()) GTEST_SKIP() << "this system makes no symbolic links";
  // A chain of folders each holding two links to the next (a "diamond"):
  // every real folder is walked once, at the first place it is met, so the
  // list holds each level once instead of 2 ^ depth times.
  test::TTempDir Dir;
  const int Depth = 12;
  for (int d = 0; d <= Depth; d++) {
    const std::string Folder = "store/" + std::to_string(d);
    Dir.Write(Folder + "/a.txt", "Level " + std::to_string(d) + "\n");
    if (d < Depth) {
      const auto Next = Dir.Path() / "store" / std::to_string(d + 1);
      std::filesystem::create_directories(Next);
      std::filesystem::create_directory_symlink(Next, Dir.Path() / Folder / "left");
      std::filesystem::create_directory_symlink(Next, Dir.Path() / Folder / "right");
    }
  }
  std::filesystem::create_directory_symlink(Dir.Path() / "store/0", Dir.Path() / "maps");
  Dir.Chdir();

  TMapList List;
  List.ScanFolder("maps/");
  ASSERT_EQ(List.Items.size(), static_cast<size_t>(Depth + 1));
  std::string Expected = "maps/";
  for (int d = 0; d <= Depth; d++) {
    EXPECT_EQ(List.Items[d].FileName, Expected + "a.txt");
    EXPECT_EQ(List.Items[d].Title, "Level " + std::to_string(d));
    Expected += std::string("left") + FolderSeparator();
  }
}

TEST(MapList, TheWalkStopsFarBelowAnyChapter) {
  // A chain of folders far deeper than the bound, a level in each: every
  // level down to MaxFolderDepth folders below maps is listed, none deeper.
  test::TTempDir Dir;
  std::string Folder = "maps";
  for (int d = 0; d <= 3 * MaxFolderDepth; d++) {
    Dir.Write(Folder + "/a.txt", std::to_string(d) + "\n");
    Folder += "/d";
  }
  Dir.Chdir();

  TMapList List;
  List.ScanFolder("maps/");
  ASSERT_EQ(List.Items.size(), static_cast<size_t>(MaxFolderDepth + 1));
  for (int d = 0; d <= MaxFolderDepth; d++) EXPECT_EQ(List.Items[d].Title, std::to_string(d));
}

TEST(MapList, ALinkNeverLeadsOutOfTheMapsFolderIntoOneThatHoldsIt) {
  if (!test::CanMakeLinks()) GTEST_SKIP() << "this system makes no symbolic links";
  // The run folder: a link in maps to its parent, and one to the folder
  // above that, would list the menus and options as levels, and the maps
  // folder again. A link to a folder elsewhere (the shipped campaign, from
  // the player's own maps folder) is followed.
  test::TTempDir Dir;
  Dir.Write("run/options.opt", "1\r\n");
  Dir.Write("run/menus/main.txt", "continue\n");
  Dir.Write("run/maps/mine.txt", "Mine\n");
  Dir.Write("shared/maps/01-first/01-hop.txt", "Hop\n");
  std::filesystem::create_directory_symlink(Dir.Path() / "run", Dir.Path() / "run/maps/up");
  std::filesystem::create_directory_symlink(Dir.Path(), Dir.Path() / "run/maps/top");
  std::filesystem::create_directory_symlink("../../shared/maps", Dir.Path() / "run/maps/campaign");
  Dir.Chdir();
  std::filesystem::current_path("run");

  TMapList List;
  List.ScanFolder("maps/");
  EXPECT_EQ(FileNames(List), (std::vector<std::string>{Listed("maps/campaign/01-first/01-hop.txt"),
                                                       "maps/mine.txt"}));
}

TEST(MapList, MissingFolderGivesEmptyList) {
  test::TTempDir Dir;
  Dir.Chdir();
  TMapList List = ListOf(3);
  List.Page = 1;
  List.ScanFolder("maps/");
  EXPECT_TRUE(List.Items.empty());
  EXPECT_EQ(List.Page, 0);
}

TEST(MapList, ScanningAgainStartsAfreshOnPageZero) {
  test::TTempDir Dir;
  for (int I = 1; I <= 9; I++) Dir.Write("maps/" + std::to_string(I) + ".txt", "L\n");
  Dir.Chdir();

  TMapList List;
  List.ScanFolder("maps/");
  ASSERT_EQ(List.Items.size(), 9u);
  List.ChangePage(+1);
  List.ChangePage(+1);
  ASSERT_EQ(List.Page, 2);

  Dir.Write("maps/0.txt", "New level\n");
  std::filesystem::remove(Dir.Path() / "maps/5.txt");
  List.ScanFolder("maps/");
  EXPECT_EQ(List.Page, 0);
  ASSERT_EQ(List.Items.size(), 9u);
  EXPECT_EQ(List.Items[0].Title, "New level");
  EXPECT_EQ(List.Items[5].FileName, "maps/6.txt");
}

TEST(MapList, ChangePageStaysWithinTheList) {
  struct Case {
    int Count;
    int StartPage;
    std::vector<int> Deltas;
    std::vector<int> Pages;  // Page after each delta
  } Cases[] = {
      {9, 0, {+1, +1, +1, +1}, {1, 2, 2, 2}},
      {9, 2, {-1, -1, -1}, {1, 0, 0}},
      {9, 0, {-1}, {0}},
      {0, 0, {+1, -1}, {0, 0}},
      {1, 0, {+1}, {0}},
      {4, 0, {+1}, {0}},
      {5, 0, {+1, +1}, {1, 1}},
      {8, 0, {+1, +1}, {1, 1}},
      {9, 0, {+5}, {2}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Count << " entries from page " << C.StartPage);
    TMapList List = ListOf(C.Count);
    List.Page = C.StartPage;
    for (size_t I = 0; I < C.Deltas.size(); I++) {
      List.ChangePage(C.Deltas[I]);
      EXPECT_EQ(List.Page, C.Pages[I]) << "after delta " << I;
    }
  }
}
