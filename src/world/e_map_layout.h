// e_map_layout.h -- the layout of a level file line by line, beside its
// reading. The reader skips blanks and line ends between numbers and reads
// each cell from fixed columns, as the level format says, so some slips read
// without a word and change the level: a row shifted by a blank, rows shorter
// or longer than the grid's width, a grid that gives fewer rows than it says,
// a missing separator line, tabs. The level tools warn about them; the game
// reads such files as it always has.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quendal {

struct TLayoutWarning {
  int32_t Line = 0;     // counting from 1
  std::string Message;  // what is wrong, for a person
};

// The slips in the layout of the level file FileName, in line order. Meant
// for a file that reads without a fault (see TMap::ParseFile); a file that
// cannot be opened gives none.
std::vector<TLayoutWarning> CheckLevelLayout(const std::string& FileName);
// The same for the text of a level file (see TMap::ParseText).
std::vector<TLayoutWarning> CheckLevelLayoutText(std::string_view Text);

}  // namespace quendal
