// e_input.h -- the input state: the key table, the cursor, the button and the
// quit request. The window procedure (shell/e_system) writes it from the
// window's messages; the piece, the menus and the main loop read it. It lies
// this low so that each of them can read it without reaching up.
#pragma once

#include <cstdint>

namespace quendal {

struct TMouse {
  float X = 0, Y = 0;  // -1 at the left and bottom edges, +1 at the right and top
};

extern bool QuitRequested;  // the main loop ends after the pass in which it is set
extern bool Keys[256];      // key-down state by virtual-key code
extern TMouse Mouse;        // cursor position in the window
extern bool MouseDown;      // left button held

}  // namespace quendal
