// p_icon.h -- the program's icon, built into the program as drawing steps
// rather than an image file: three metal cells rising toward the back, the
// last one lit as an exit, and the glowing piece above them, on a rounded
// dark tile.
#pragma once

#include "platform/p_window.h"

namespace quendal {

// The icon at Size x Size pixels (the window uses 64).
TIconImage ProgramIcon(int32_t Size = 64);

}  // namespace quendal
