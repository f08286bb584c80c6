// e_game_data.h -- the check, at start-up, that the game runs in a folder
// holding its data.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quendal {

// The data files whose absence tells that Folder is not a run folder: the
// menu files and the font, relative to Folder. Empty when all are there.
std::vector<std::string> MissingGameData(const std::filesystem::path& Folder);

// What is wrong with Folder's main menu file: empty when its quit entry (the
// sixth line) is there in plain letters, else the report's words.
std::string MainMenuFault(const std::filesystem::path& Folder);

// The report for a run folder without the game's data.
std::string NoGameDataText(const std::filesystem::path& Folder);

// True when the current folder holds the game's data and a main menu that
// can be quit. Otherwise shows the report (ShowError: standard error, and the
// game's error box when a display is available) and returns false; nothing
// of the display has been touched.
bool CheckGameData();

}  // namespace quendal
