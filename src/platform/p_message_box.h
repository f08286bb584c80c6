// p_message_box.h -- the blocking error box.
#pragma once

#include <string>

namespace quendal {

// Writes Text to standard error, then shows it in a blocking message box with
// Caption when a display is available (skipped on a headless run).
void ShowErrorBox(const std::string& Caption, const std::string& Text);

// From now on the end of the session (a termination, hang-up or interrupt
// signal) ends the process at once with ExitCode, even while a box waits for
// its button, and takes that box down with it. Used before an error box
// whose program ends with ExitCode.
void ExitOnEndOfSession(int ExitCode);

}  // namespace quendal
