// The options file "options.opt": four CR LF lines holding the display mode's
// place in the mode list, full screen, sound effects and music. It is kept
// in the game's folder; where that folder cannot be written (a Windows game
// unpacked under Program Files) and the system has a folder for the
// player's settings, it is kept there instead.
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/e_files.h"
#include "common/e_utils.h"
#include "graphics/e_screen.h"
#include "platform/p_files.h"
#include "shell/e_system.h"
#include "sound/e_sound.h"

namespace quendal {

namespace {

constexpr const char* OptionsFileName = "options.opt";

// Whether a new file can be made in the current folder: one is made and
// removed again.
bool CurrentFolderCanBeWritten() {
  constexpr const char* Probe = "options.opt.probe";
  std::FILE* File = CreateNewFile(Probe);
  if (!File) return false;
  std::fclose(File);
  std::remove(Probe);
  return true;
}

// Where the options are read and written (looked at anew each time: the
// game's folder may change between the start and the end).
std::string OptionsPath() {
  const std::string Own = PlayerSettingsFolder();
  if (Own.empty() || CurrentFolderCanBeWritten()) return OptionsFileName;
  std::error_code Error;
  std::filesystem::create_directories(std::filesystem::path(std::u8string(Own.begin(), Own.end())), Error);
  return Own + static_cast<char>(std::filesystem::path::preferred_separator) + OptionsFileName;
}

}  // namespace

void LoadOptions() {
  // A missing file keeps the defaults; anything wrong inside an existing
  // file is a run-time error (a first word that is not a whole number).
  const std::string Path = OptionsPath();
  if (!FileExists(Path)) return;
  TTextReader File(Path);
  int32_t Index = File.ReadInt();
  File.SkipLine();
  if (Index < 1) Index = 1;
  const int32_t Count = static_cast<int32_t>(Screen.Modes.Items.size());
  if (Index > Count) Index = Count;  // 0 when no mode is listed
  Screen.Modes.Index = Index;
  // A flag is on only when its line is exactly "1".
  Screen.Fullscreen = File.ReadLine() == "1";
  SoundOn = File.ReadLine() == "1";
  MusicOn = File.ReadLine() == "1";
}

void SaveOptions() {
  TTextWriter File(OptionsPath(), "the options");
  File.WriteLine(IntToStr(Screen.Modes.Index));
  File.WriteLine(Screen.Fullscreen ? "1" : "0");
  File.WriteLine(SoundOn ? "1" : "0");
  File.WriteLine(MusicOn ? "1" : "0");
  File.Close();
}

}  // namespace quendal
