#include "common/e_game_data.h"

#include <system_error>

#include "common/e_files.h"
#include "common/e_paths.h"

namespace quendal {

namespace {
// Every page of the menus is read from these files, and every text is drawn
// with the font: without any of them the game cannot show a menu.
constexpr const char* TellingFiles[] = {"menus/main.txt", "menus/options.txt",
                                        "menus/about.txt", "textures/font.fnt"};
}  // namespace

std::vector<std::string> MissingGameData(const std::filesystem::path& Folder) {
  std::vector<std::string> Missing;
  for (const char* Name : TellingFiles) {
    std::error_code Error;
    if (!std::filesystem::is_regular_file(Folder / Name, Error)) Missing.push_back(Name);
  }
  return Missing;
}

std::string MainMenuFault(const std::filesystem::path& Folder) {
  // The main page quits by the place of its entry, the sixth: without a
  // sixth line that can be read and seen there is no way out of the game,
  // and without a window manager no other way to close it.
  constexpr int32_t QuitLine = 6;
  TTextReader Reader(Utf8Name(Folder / "menus" / "main.txt"), TReadMode::Report);
  Reader.LimitTo(64 * 1024);
  std::string Line;
  bool Whole = true;
  int32_t Count = 0;
  while (Count < QuitLine && !Reader.Eof()) {
    Line = Reader.ReadLine(256, Whole);
    Count++;
    if (!Whole && Count < QuitLine) Reader.SkipLine();
  }
  bool Printable = Count == QuitLine && Whole && !Line.empty();
  bool Blank = true;
  for (const char ch : Line) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 32 || c > 126) Printable = false;
    if (c != ' ') Blank = false;
  }
  if (Reader.Failed() || !Printable || Blank)
    return "menus/main.txt has no quit entry (its line 6 must hold it, in plain letters): the "
           "game's data are damaged; reinstall the game.";
  return "";
}

std::string NoGameDataText(const std::filesystem::path& Folder) {
  return "quendal: no game data in " + Utf8Name(Folder) +
         "; start it with bash scripts/play.sh or the installed quendal command";
}

bool CheckGameData() {
  std::error_code Error;
  std::filesystem::path Folder = std::filesystem::current_path(Error);
  if (Error) Folder = ".";
  if (!MissingGameData(Folder).empty()) {
    ShowError(NoGameDataText(Folder), 1);
    return false;
  }
  const std::string Fault = MainMenuFault(Folder);
  if (Fault.empty()) return true;
  ShowError("quendal: " + Fault, 1);
  return false;
}

}  // namespace quendal
