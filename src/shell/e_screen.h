// e_screen.h -- the display modes: the list the player chooses from, the
// window size and aspect, full screen or windowed.
#pragma once

#include <cstdint>

#include "common/e_types.h"

namespace quendal {

struct TScreen {
  int32_t Width = 0;         // pixels, set when a mode is applied
  int32_t Height = 0;        // pixels, set when a mode is applied
  int32_t BitsPerPixel = 32; // colour depth asked for in full screen
  TSelect Modes;             // labels such as 800x600; Index is the chosen mode
  bool Fullscreen = true;    // false: a window on the desktop
  float Aspect = 0;          // Width / Height
};

extern TScreen Screen;

// Switches the display to S's chosen mode and full-screen setting and sizes
// the window to it.
void ApplyScreenMode(TScreen& S);

}  // namespace quendal
