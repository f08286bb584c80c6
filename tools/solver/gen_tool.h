// gen_tool.h -- the quendal-gen command for level designers: proposes
// levels of a given size and mix of special cells whose proven lowest count
// needs every special cell (each one replaced by plain floor, the solver
// finds another count or no win), with the limit set to that count. The
// same seed gives the same levels.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace quendal {

inline constexpr int GenFound = 0;    // as many levels as asked for were found
inline constexpr int GenShort = 1;    // fewer were found within the attempts
inline constexpr int GenBadInput = 2; // the arguments are wrong, or the folder cannot be written

// Runs the command with its arguments (without the program name): levels
// and reports to Out, faults to Err. Returns the exit status.
int RunGenTool(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err);

}  // namespace quendal
