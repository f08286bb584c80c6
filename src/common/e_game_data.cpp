#include "common/e_game_data.h"

#include <system_error>

#include "common/e_files.h"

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

std::string NoGameDataText(const std::filesystem::path& Folder) {
  return "quendal: no game data in " + Folder.string() +
         "; start it with bash scripts/play.sh or the installed quendal command";
}

bool CheckGameData() {
  std::error_code Error;
  std::filesystem::path Folder = std::filesystem::current_path(Error);
  if (Error) Folder = ".";
  if (MissingGameData(Folder).empty()) return true;
  ShowError(NoGameDataText(Folder), 1);
  return false;
}

}  // namespace quendal
