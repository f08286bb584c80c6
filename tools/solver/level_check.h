// level_check.h -- reads a level file the way the game's loader does, but
// reports a malformed file as a message naming the line, instead of the
// game's run-time error report, so that the solver never has to stop.
#pragma once

#include <cstdint>
#include <string>

namespace quendal {

struct TLevelCheck {
  bool Ok = false;
  int32_t Line = 0;     // the line of the fault (counting from 1); 0 for the file itself
  std::string Message;  // what is wrong, when not Ok
  std::string Title;    // line 1 of the file
  std::string Comment;  // line 2 of the file
  int32_t VisitLimit = 0;
  int32_t Rows = 0, Cols = 0;
};

// Walks FileName through every item the loader reads: the words that must be
// whole numbers (as the game reads them: up to 32 characters, an optional
// sign, decimal digits, within 32 bits) and a grid of 1 to MaxGridSide rows
// and columns. Ok when TMap::LoadFromFile would load a playable level from it
// without a run-time error.
TLevelCheck CheckLevelFile(const std::string& FileName);

}  // namespace quendal
