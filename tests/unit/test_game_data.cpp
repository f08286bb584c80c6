// The start-up check that the current folder holds the game's data.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/e_game_data.h"
#include "test_support.h"

namespace fs = std::filesystem;
using quendal::MissingGameData;
using quendal::test::RunDir;
using quendal::test::TTempDir;

TEST(GameData, TheBuildsRunFolderHasEverything) {
  EXPECT_EQ(MissingGameData(RunDir()), std::vector<std::string>{});
}

TEST(GameData, AnEmptyFolderLacksTheMenusAndTheFont) {
  TTempDir Dir;
  EXPECT_EQ(MissingGameData(Dir.Path()),
            (std::vector<std::string>{"menus/main.txt", "menus/options.txt", "menus/about.txt",
                                      "textures/font.fnt"}));
}

// Each telling file taken away alone, or replaced by a folder, is reported
// alone; the levels, the models and the sounds are not needed to start.
TEST(GameData, EachTellingFileIsNeeded) {
  for (const char* Name : {"menus/main.txt", "menus/options.txt", "menus/about.txt",
                           "textures/font.fnt"}) {
    for (bool AsFolder : {false, true}) {
      SCOPED_TRACE(std::string(Name) + (AsFolder ? " as a folder" : " missing"));
      TTempDir Dir;
      for (const char* Other : {"menus/main.txt", "menus/options.txt", "menus/about.txt",
                                "textures/font.fnt"})
        if (std::string(Other) != Name) Dir.Write(Other, "x");
      if (AsFolder) fs::create_directories(Dir.Path() / Name);
      EXPECT_EQ(MissingGameData(Dir.Path()), std::vector<std::string>{Name});
    }
  }
}

TEST(GameData, TheReportNamesTheFolderAndHowToStart) {
  EXPECT_EQ(quendal::NoGameDataText("/home/someone/quendal"),
            "quendal: no game data in /home/someone/quendal; start it with bash "
            "scripts/play.sh or the installed quendal command");
}

// A run folder reached through links, as the player's folder is made.
TEST(GameData, LinkedDataCount) {
  if (!quendal::test::CanMakeLinks()) GTEST_SKIP() << "this system makes no symbolic links";
  TTempDir Dir;
  fs::create_directory(Dir.Path() / "run");
  fs::create_directory_symlink(RunDir() / "menus", Dir.Path() / "run/menus");
  fs::create_directory_symlink(RunDir() / "textures", Dir.Path() / "run/textures");
  EXPECT_EQ(MissingGameData(Dir.Path() / "run"), std::vector<std::string>{});
}

// A main menu that cannot be quit is refused at start-up: without a window
// manager the borderless window could not be closed either.
TEST(GameData, AMainMenuWithoutAQuitEntryIsRefused) {
  struct {
    const char* What;
    std::string Text;
    bool Refused;
  } Cases[] = {
      {"the shipped menu", "continue\nrestart\nchoose level\noptions\ncredits\nquit\n", false},
      {"no line break at the end", "a\nb\nc\nd\ne\nquit", false},
      {"CR LF lines and more entries", "a\r\nb\r\nc\r\nd\r\ne\r\nquit\r\nmore\r\n", false},
      {"empty", "", true},
      {"cut short", "continue\nrestart\nchoose level\n", true},
      {"five entries", "a\nb\nc\nd\ne\n", true},
      {"a blank sixth line", "a\nb\nc\nd\ne\n   \nquit\n", true},
      {"an empty sixth line", "a\nb\nc\nd\ne\n\nquit\n", true},
      {"garbage", std::string("\x01\xff\x00\x7f\n\n\n\n\n\x03\x80\x00\n", 13), true},
      {"a sixth line without end", "a\nb\nc\nd\ne\n" + std::string(100000, 'q'), true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    TTempDir Dir;
    Dir.Write("menus/main.txt", C.Text);
    const std::string Fault = quendal::MainMenuFault(Dir.Path());
    EXPECT_EQ(!Fault.empty(), C.Refused) << Fault;
  }
  EXPECT_EQ(quendal::MainMenuFault(RunDir()), "");
  TTempDir Dir;
  Dir.Write("menus/main.txt", "");
  EXPECT_EQ(quendal::MainMenuFault(Dir.Path()),
            "menus/main.txt has no quit entry (its line 6 must hold it, in plain letters): the "
            "game's data are damaged; reinstall the game.");
}
