// The options file "options.opt": four CR LF lines holding the display mode's
// place in the mode list, full screen, sound effects and music.
#include <string>

#include "common/e_files.h"
#include "common/e_utils.h"
#include "graphics/e_screen.h"
#include "shell/e_system.h"
#include "sound/e_sound.h"

namespace quendal {

namespace {

constexpr const char* OptionsFileName = "options.opt";

}  // namespace

void LoadOptions() {
  // A missing file keeps the defaults; anything wrong inside an existing
  // file is a run-time error (a first word that is not a whole number).
  if (!FileExists(OptionsFileName)) return;
  TTextReader File(OptionsFileName);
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
  TTextWriter File(OptionsFileName);
  File.WriteLine(IntToStr(Screen.Modes.Index));
  File.WriteLine(Screen.Fullscreen ? "1" : "0");
  File.WriteLine(SoundOn ? "1" : "0");
  File.WriteLine(MusicOn ? "1" : "0");
  File.Close();
}

}  // namespace quendal
