// solve_tool.h -- the quendal-solve command for level designers: solves the
// level files named on the command line (folders are searched recursively)
// and prints, for each, its title, its visit limit, the lowest visit count it
// can be won with and a path of hops that does it, or why it cannot be won.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace quendal {

// Exit statuses of the command. When several apply, a file that cannot be
// read comes first, then a layout warning under --strict, then a level that
// cannot be won, then one left undecided, then one whose time ran out.
inline constexpr int SolveAllWon = 0;      // every level can be won within its limit
inline constexpr int SolveSomeLost = 1;    // a level cannot be won within its limit
inline constexpr int SolveBadInput = 2;    // a file or folder could not be read, or is malformed
inline constexpr int SolveUndecided = 3;   // the search stopped at --max-states undecided
inline constexpr int SolveOutOfTime = 4;   // the --seconds budget ran out before the answer was proven
inline constexpr int SolveStrictWarning = 5;  // with --strict: a level file's layout has a slip

// Text from a file or the command line as it is printed: control characters
// (with DEL, the C1 controls in UTF-8, and the backslash itself) as \xNN
// escapes, so that no title or name can drive the terminal.
std::string EscapedForTerminal(const std::string& Text);
// A file name as it is printed: the same escapes, but where the system joins
// paths with a backslash (Windows, where no name holds one) those are left
// as they are, so that the path reads as the system writes it.
std::string EscapedFileName(const std::string& Name);

// Writes the layout warnings of the level file File to Err, one line each,
// "FILE:LINE: warning: WHAT" ("error" instead when Strict). Returns how many.
size_t ReportLayoutWarnings(const std::string& File, bool Strict, std::ostream& Err);

// Runs the command with its arguments (without the program name): results
// to Out, faults in the input to Err. Returns the exit status.
int RunSolveTool(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err);

}  // namespace quendal
