// p_xm_player.h -- the music player: one current XM song, played in the
// background on the player's own output and thread. Called from the game's
// main thread only; the player's thread touches nothing of the game.
#pragma once

#include <cstdint>
#include <string>

namespace quendal {

// Reads and parses the module in FileName and makes it the current song.
// False, leaving the current song as it is, while a song is loaded; false,
// with no song, when the file is missing or is not a module.
bool LoadSong(const std::string& FileName);
// Starts the current song from its beginning, looping, on a new output of
// its own, and returns at once. Nothing happens without a song, while it
// plays already, or when the machine has no output.
void PlaySong();
// Halts the song and closes the output; the song stays loaded.
void StopSong();
// Halts the song and releases it, so that another can be loaded.
void FreeSong();

// The functions that only tests call are in p_xm_player_testing.h.

}  // namespace quendal
