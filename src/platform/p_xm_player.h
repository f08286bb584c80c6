// p_xm_player.h -- the music player: one current XM song, played in the
// background on the player's own output and thread. Called from the game's
// main thread only; the player's thread touches nothing of the game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// What the player has been asked and what it is doing, for tests.
struct TSongPlayerState {
  int32_t Loads = 0, Plays = 0, Stops = 0, Frees = 0;  // calls so far
  bool SongLoaded = false;
  int32_t SongLength = 0;        // ms from the start to the loop of the current song
  bool Playing = false;          // the output thread runs
  uint64_t BlocksMixed = 0;      // blocks mixed since the latest start
  int32_t FirstBlockTime = -1;   // song time (ms) after the first block of that start
  int32_t SongTime = -1;         // song time (ms) after the latest block
};
TSongPlayerState SongPlayerState();

// Mixes the first Frames stereo frames of the current song at Rate into Out
// (16-bit, interleaved), without any output device. False without a song or
// while it plays.
bool RenderSong(std::vector<int16_t>& Out, uint32_t Frames, uint32_t Rate);

}  // namespace quendal
