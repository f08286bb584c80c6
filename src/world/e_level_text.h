// e_level_text.h -- a level as its file writes it, and the one writer of
// level text. The generator, the tools and the tests all write levels
// through LevelText; TMap::ParseText (and ParseFile, for a file) reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/e_types.h"

namespace quendal {

// One cell as the level file writes it.
struct TDraftCell {
  int32_t Height = 1;  // 0 to 9
  char Kind = '.';     // 'P', '.', 'E', 'R', 'D', 'C' or 'W', as in the file
  int32_t Area = 0;    // 1 to 9 names an area of the level; 0 for none
};

// A level one-to-one with its file.
struct TDraft {
  std::string Title;
  std::string Hint;  // the file's second line
  int32_t Limit = 999;
  int32_t Rows = 0, Cols = 0;
  std::vector<TArea> Areas;       // area k is Areas[k - 1]
  std::vector<TDraftCell> Cells;  // row by row, Rows x Cols of them

  TDraftCell& At(int32_t Row, int32_t Col) { return Cells[Row * Cols + Col]; }
  const TDraftCell& At(int32_t Row, int32_t Col) const { return Cells[Row * Cols + Col]; }
};

// The text of the level file, in the layout the campaign keeps: the title,
// the hint, the limit, the areas numbered from 1, the grid's size, a line of
// dashes, then each row with three blanks before it and five characters a
// cell (height digit, kind letter, area digit, two blanks between cells).
std::string LevelText(const TDraft& Draft);

}  // namespace quendal
