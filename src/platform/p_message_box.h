// p_message_box.h -- the blocking error box.
#pragma once

#include <string>

namespace quendal {

// Writes Text to standard error, then shows it in a blocking message box with
// Caption when a display is available (skipped on a headless run).
void ShowErrorBox(const std::string& Caption, const std::string& Text);

}  // namespace quendal
