// Where the options file is kept: in the game's folder while it can be
// written; where it cannot (a Windows game unpacked under Program Files) and
// the system has a folder for the player's settings (Windows), there, and
// the options are still saved and read back without an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "graphics/e_screen.h"
#include "platform/p_files.h"
#include "shell/e_system.h"
#include "sound/e_sound.h"
#include "test_support.h"

using namespace quendal;
namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& P) {
  std::ifstream In(P, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

// Twelve modes, the third chosen, windowed, sound off and music on.
void StartUp() {
  Screen = TScreen{};
  for (int i = 0; i < 12; i++) Screen.Modes.Items.push_back("mode" + std::to_string(i));
  Screen.Modes.Index = 3;
  Screen.Fullscreen = false;
  SoundOn = false;
  MusicOn = true;
}

constexpr const char* Saved = "3\r\n0\r\n0\r\n1\r\n";

TEST(OptionsPlace, TheGamesFolderWhileItCanBeWritten) {
  test::TTempDir Dir;
  Dir.Chdir();
  StartUp();
  SaveOptions();
  EXPECT_EQ(ReadBytes(Dir.Path() / "options.opt"), Saved);
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Path()), fs::directory_iterator()), 1)
      << "the check of the folder left something behind";
  SoundOn = true;
  LoadOptions();
  EXPECT_FALSE(SoundOn);
}

TEST(OptionsPlace, ThePlayersSettingsFolderWhenTheGamesCannotBeWritten) {
  const std::string Own = PlayerSettingsFolder();
  if (Own.empty()) GTEST_SKIP() << "this system plays from the player's own folder";
  const fs::path Kept = fs::path(std::u8string(Own.begin(), Own.end())) / "options.opt";
  fs::remove(Kept);
  test::TTempDir Dir;
  Dir.Chdir();
  // A folder where the check's file would go: no new file can be made under
  // that name, which the game takes for a folder it may not write to (a
  // test run with an administrator's rights could write anywhere).
  fs::create_directory(Dir.Path() / "options.opt.probe");
  StartUp();
  SaveOptions();
  EXPECT_FALSE(fs::exists(Dir.Path() / "options.opt"));
  EXPECT_EQ(ReadBytes(Kept), Saved);
  SoundOn = true;
  LoadOptions();
  EXPECT_FALSE(SoundOn);
  fs::remove(Kept);
  Screen = TScreen{};
  SoundOn = true;
}

}  // namespace
