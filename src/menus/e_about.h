// e_about.h -- the game's credit lines: its name, plain and coloured, and the
// lines of the credits page.
#pragma once

#include <string>

namespace quendal {

// Credits[1] .. Credits[5], numbered as they are referred to everywhere:
//   1 the product name in plain letters (window class and title),
//   2 the product name with colour codes (title above the main menu),
//   3 the edition line, 4 the licence, 5 the author's handle.
// Credits[0] is empty and unused. Nothing writes to the table.
extern const std::string Credits[6];

}  // namespace quendal
