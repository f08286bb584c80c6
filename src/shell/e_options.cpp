// The options file "options.opt": four CR LF lines holding the display mode's
// place in the mode list, full screen, sound effects and music. It is kept
// in the game's folder; where that folder cannot be written (a Windows game
// unpacked under Program Files) and the system has a folder for the
// player's settings, it is kept there instead.
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/e_files.h"
#include "common/e_paths.h"
#include "common/e_utils.h"
#include "graphics/e_screen.h"
#include "platform/p_files.h"
#include "shell/e_system.h"
#include "sound/e_sound.h"

namespace quendal {

namespace {

constexpr const char* OptionsFileName = "options.opt";
constexpr uint64_t MaxOptionsBytes = 4096;  // far above the dozen bytes a save writes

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
  std::filesystem::create_directories(PathFromUtf8(Own), Error);
  return Own + static_cast<char>(std::filesystem::path::preferred_separator) + OptionsFileName;
}

}  // namespace

void LoadOptions() {
  // A missing file keeps the defaults. So does a damaged one (a first word
  // that is not a whole number): the file is the game's own and is written
  // again at every quit, so it is reported once and the next save replaces
  // it, rather than locking the player out at every start.
  const std::string Path = OptionsPath();
  if (!FileExists(Path)) return;
  TTextReader File(Path, TReadMode::Report);
  // The game writes about a dozen bytes: a huge file is read no further.
  File.LimitTo(MaxOptionsBytes);
  int32_t Index = File.ReadInt("the display mode");
  File.SkipLine();
  // A flag is on only when its line is exactly "1".
  const bool Fullscreen = File.ReadLine() == "1";
  const bool Sound = File.ReadLine() == "1";
  const bool Music = File.ReadLine() == "1";
  if (File.Failed()) {
    std::fprintf(stderr, "%s: the default options are used, and replace the file at the next quit.\n",
                 FaultText(Path, File.Fault()).c_str());
    return;
  }
  if (Index < 1) Index = 1;
  const int32_t Count = static_cast<int32_t>(Screen.Modes.Items.size());
  if (Index > Count) Index = Count;  // 0 when no mode is listed
  Screen.Modes.Index = Index;
  Screen.Fullscreen = Fullscreen;
  SoundOn = Sound;
  MusicOn = Music;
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
