// e_level.h -- the level in play and its life cycle. The level objects Map,
// Player and Particles exist exactly while InGame is true; StartLevel makes
// them and EndLevel frees them. The menus start and restart levels, the game
// loop updates them, the frame draws them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace quendal {

class TMap;
class TPlayer;
class TParticlesEngine;

extern bool InGame;              // a level is loaded
extern bool LevelComplete;       // the current level has been won
extern std::string MapFileName;  // the level being played, for restarts

extern std::unique_ptr<TMap> Map;                    // the current level
extern std::unique_ptr<TPlayer> Player;              // the piece of the current level
extern std::unique_ptr<TParticlesEngine> Particles;  // the current level's particles

// Why the last refused StartLevel refused its file, as quendal-solve says it
// ("FILE:LINE: error: WHAT"); the shell shows it and empties it.
extern std::string LevelFault;

// Starts the level stored in FileName, ending any level in play first. False,
// with nothing changed but LevelFault, when the file cannot be opened, is
// malformed or holds no playable grid. Putting the camera on the piece
// (Player->Position) and hiding the menus are the caller's work: the world
// knows nothing of the view.
bool StartLevel(const std::string& FileName);
// The same for the text of a level file, named FileName for restarts and in
// LevelFault: what the tests play without writing a file.
bool StartLevelText(std::string_view Text, const std::string& FileName);
// Ends the current level and frees its objects.
void EndLevel();

}  // namespace quendal
