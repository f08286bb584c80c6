// e_state_report.h -- what the game shows, written to a file for a test
// that drives the real game: the end-to-end scripts wait on it instead of
// sleeping. Written only when the environment variable QUENDAL_TEST_STATE
// names the file; the game never reads it.
#pragma once

#include <string>

namespace quendal {

// The state as text, one "name value" per line: the active page, whether
// the main page is shown, the highlighted entry and the number of entries of
// the active page, whether every page has slid to rest, whether a level is
// in play and won, its counter and limit, the piece's cell and whether it
// stands, whether the windowing system has the game's window borderless and
// on top of the others, and the last level fault shown.
std::string StateReport();
// Writes StateReport() to the file named by QUENDAL_TEST_STATE when it has
// changed since the last write; the file is replaced whole, never seen half
// written. Does nothing without the variable.
void WriteStateReport();
// Remembers the level fault the game has shown, for the report.
void ReportLevelFault(const std::string& Text);

}  // namespace quendal
