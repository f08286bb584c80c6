// gen_tool.h -- the quendal-gen command for level designers: proposes levels
// of a given size with given special cells, each proven by the solver to need
// every one of them, and prints (and if asked writes) them with their
// minimum, the states the proof took and a winning path.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace quendal {

// Exit statuses of the command.
inline constexpr int GenAllFound = 0;       // every level asked for was found
inline constexpr int GenFewerFound = 1;     // fewer were found within --tries
inline constexpr int GenBadArguments = 2;   // the command line is malformed
inline constexpr int GenCannotWrite = 3;    // an output file exists or cannot be written

// The name of proposal Number (from 1) of a run with Seed among Count, as
// written into the output folder: "draft-7-01.txt".
std::string DraftFileName(uint64_t Seed, int Number, int Count);

// Runs the command with its arguments (without the program name): proposals
// to Out, faults to Err. Returns the exit status.
int RunGenTool(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err);

}  // namespace quendal
