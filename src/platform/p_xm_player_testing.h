// p_xm_player_testing.h -- what tests ask of the music player beyond what
// the game does: what it has been asked and is doing, and a song mixed
// without an output. The game never calls these.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/p_xm_player.h"

namespace quendal {

// What the player has been asked and what it is doing.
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
