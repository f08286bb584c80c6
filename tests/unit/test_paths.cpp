// Paths as the game keeps them, UTF-8 text, in a folder whose name holds
// letters beyond ASCII (the game unpacked into C:\Spiele\Rätsel): made,
// listed, read, written and named back the same on every system. On Windows
// a path built from narrow text would read it in the system's code page;
// this test's program carries no UTF-8 manifest there, so that a narrow
// path anywhere on the way misnames the folder and the test fails. Also the
// system's separator, the folder the game plays from, and the level
// designer's tools writing, checking and solving levels in such a folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/e_files.h"
#include "common/e_game_data.h"
#include "common/e_paths.h"
#include "gen_tool.h"
#include "platform/p_files.h"
#include "solve_tool.h"
#include "test_support.h"
#include "world/e_map.h"

using namespace quendal;
namespace fs = std::filesystem;

namespace {

// Latin letters of the Windows code pages, and Greek ones outside them.
const std::string Folder = "Rätsel Γρίφος";
const std::u8string FolderU8 = u8"Rätsel Γρίφος";

// Writes Bytes to the file Path (made with its folders).
void Put(const fs::path& Path, const std::string& Bytes) {
  fs::create_directories(Path.parent_path());
  std::ofstream Out(Path, std::ios::binary);
  Out << Bytes;
}

// The UTF-8 names of the entries of the folder Path, in name order.
std::vector<std::string> Names(const fs::path& Path) {
  std::vector<std::string> Out;
  for (const auto& Entry : fs::directory_iterator(Path)) Out.push_back(Utf8Name(Entry.path().filename()));
  std::sort(Out.begin(), Out.end());
  return Out;
}

}  // namespace

TEST(Paths, Utf8TextNamesTheSameFolderAsTheSystemsOwnName) {
  test::TTempDir Dir;
  const fs::path Made = Dir.Path() / PathFromUtf8(Folder);
  fs::create_directory(Made);
  // The system's own spelling of the name (UTF-16 on Windows) lists it.
  EXPECT_TRUE(fs::is_directory(Dir.Path() / fs::path(FolderU8)));
  EXPECT_EQ(Names(Dir.Path()), std::vector<std::string>{Folder});
  EXPECT_EQ(Utf8Name(PathFromUtf8(Folder)), Folder);
  EXPECT_EQ(Utf8GenericName(PathFromUtf8(Folder + "/maps/a.txt")), Folder + "/maps/a.txt");
}

TEST(Paths, AGameFolderWithANonAsciiNameIsReadListedAndWritten) {
  test::TTempDir Dir;
  const fs::path Game = Dir.Path() / fs::path(FolderU8);
  const std::string GameName = Utf8Name(Game);
  Put(Game / "menus" / "main.txt", "continue\nlevels\noptions\ncredits\nhelp\nquit\n");
  Put(Game / "menus" / "options.txt", "o\n");
  Put(Game / "menus" / "about.txt", "a\n");
  Put(Game / "textures" / "font.fnt", "f");
  Put(Game / "maps" / fs::path(u8"Kapitel Ü") / fs::path(u8"1-Brücke.txt"), "Die Brücke\r\nÜber den Fluss\r\n");

  // The start-up check finds the data there.
  EXPECT_EQ(MissingGameData(Game), std::vector<std::string>{});
  EXPECT_EQ(MainMenuFault(Game), "");

  // The level list walks it by its UTF-8 name and names the level so.
  const std::string Sep(1, FolderSeparator());
  TMapList List;
  List.ScanFolder(GameName + Sep + "maps");
  ASSERT_EQ(List.Items.size(), 1u);
  EXPECT_EQ(List.Items[0].FileName, GameName + Sep + "maps" + Sep + "Kapitel Ü" + Sep + "1-Brücke.txt");
  EXPECT_EQ(List.Items[0].Title, "Die Brücke");
  EXPECT_EQ(List.Items[0].Comment, "Über den Fluss");

  // A file written there by the game's writer, new and then replaced, and
  // read back by its reader.
  const std::string Options = GameName + Sep + "options.opt";
  for (const char* Value : {"1", "2"}) {
    TTextWriter Out(Options, "the options");
    Out.WriteLine(Value);
    Out.Close();
    TTextReader In(Options);
    EXPECT_EQ(In.ReadLine(), Value);
  }
  EXPECT_EQ(Names(Game), (std::vector<std::string>{"maps", "menus", "options.opt", "textures"}))
      << "the writer left a file behind or wrote under another name";

  // Named from the game's own folder, as its messages name files.
  Dir.Chdir();
  fs::current_path(Game);
  EXPECT_EQ(GamePath(Options), "options.opt");
  EXPECT_EQ(GamePath(List.Items[0].FileName), "maps/Kapitel Ü/1-Brücke.txt");
  // The current folder, named in UTF-8 and back, is the game's folder.
  EXPECT_TRUE(fs::equivalent(PathFromUtf8(Utf8Name(fs::current_path())), Game));
}

TEST(Paths, FolderSeparatorIsTheSystems) {
  EXPECT_EQ(FolderSeparator(), test::BuiltForWindows ? '\\' : '/');
}

TEST(Paths, ProgramFolderHoldsTheRunningProgram) {
  const std::string Own = ProgramFolder();
  ASSERT_FALSE(Own.empty());
  EXPECT_TRUE(fs::is_regular_file(PathFromUtf8(Own) /
                                  (test::BuiltForWindows ? "test_paths.exe" : "test_paths")))
      << Own;
}

TEST(Paths, TheGameFolderIsTheProgramsOnWindowsAndTheCurrentOneOnLinux) {
  // On Windows a game started from a shortcut whose folder is another one
  // still plays from its own folder; on Linux the launcher's folder stays.
  test::TTempDir Dir;
  Dir.Chdir();
  ASSERT_TRUE(EnterGameFolder());
  const fs::path Expected = test::BuiltForWindows ? PathFromUtf8(ProgramFolder()) : Dir.Path();
  EXPECT_TRUE(fs::equivalent(fs::current_path(), Expected))
      << Utf8Name(fs::current_path()) << " is not " << Utf8Name(Expected);
}

TEST(Paths, TheToolsWriteCheckAndSolveLevelsInAFolderWithANonAsciiName) {
  // As a designer types it: quendal-gen --out "Rätsel Γρίφος", then
  // quendal-gen --check and quendal-solve on what it wrote. Every name goes
  // in and comes out as the same UTF-8 text.
  test::TTempDir Dir;
  Dir.Chdir();
  const std::string Draft = DraftFileName(7, 1, 1);
  const std::string Written = Folder + FolderSeparator() + Draft;
  const std::vector<std::string> Make = {"5x5", "--seed", "7", "--count", "1", "--out", Folder};
  std::ostringstream Out, Err;
  ASSERT_EQ(RunGenTool(Make, Out, Err), GenAllFound) << Err.str();
  EXPECT_NE(Out.str().find("\nfile: " + Written + "\n"), std::string::npos) << Out.str();
  EXPECT_EQ(Names(Dir.Path()), std::vector<std::string>{Folder});
  EXPECT_EQ(Names(Dir.Path() / fs::path(FolderU8)), std::vector<std::string>{Draft});

  // Run again, the draft already there is named in the refusal.
  std::ostringstream AgainOut, AgainErr;
  EXPECT_EQ(RunGenTool(Make, AgainOut, AgainErr), GenCannotWrite);
  EXPECT_EQ(AgainErr.str(), Written + ": error: the file exists (--force replaces it)\n");
  std::vector<std::string> Forced = Make;
  Forced.push_back("--force");
  std::ostringstream ForcedOut, ForcedErr;
  EXPECT_EQ(RunGenTool(Forced, ForcedOut, ForcedErr), GenAllFound) << ForcedErr.str();
  EXPECT_EQ(ForcedOut.str(), Out.str());
  EXPECT_EQ(Names(Dir.Path() / fs::path(FolderU8)), std::vector<std::string>{Draft});

  std::ostringstream CheckOut, CheckErr;
  EXPECT_EQ(RunGenTool({"--check", Written}, CheckOut, CheckErr), GenAllFound) << CheckErr.str();
  EXPECT_EQ(CheckOut.str().rfind(Written + ": \"Draft 7.1\"\n", 0), 0u) << CheckOut.str();

  // The solver walks the folder and names its file with '/' on every system.
  std::ostringstream SolveOut, SolveErr;
  EXPECT_EQ(RunSolveTool({Folder}, SolveOut, SolveErr), SolveAllWon) << SolveErr.str();
  EXPECT_EQ(SolveOut.str().rfind(Folder + "/" + Draft + ": \"Draft 7.1\"\n", 0), 0u)
      << SolveOut.str();
  EXPECT_NE(SolveOut.str().find("(proven minimum)"), std::string::npos) << SolveOut.str();
  EXPECT_EQ(SolveErr.str(), "");

  // A name that is not there is named as given.
  std::ostringstream MissingOut, MissingErr;
  EXPECT_EQ(RunSolveTool({Folder + "/fehlt.txt"}, MissingOut, MissingErr), SolveBadInput);
  EXPECT_EQ(MissingErr.str(), Folder + "/fehlt.txt: error: no such file or folder\n");
}
