// e_screen.h -- the display: the one game window and its drawing surface and
// context, the clear colour, and the display modes (the list the player
// chooses from, the window size and aspect, full screen or windowed). The
// shell's start-up (shell/e_system) makes the window and the context.
#pragma once

#include <cstdint>

#include "common/e_types.h"

namespace quendal {

struct PWindow;
struct PGLContext;

extern PWindow* WindowHandle;      // the one game window
extern PWindow* DeviceContext;     // the window's drawing surface (buffer swaps)
extern PGLContext* RenderContext;  // the rendering context
extern TColor BackColor;           // clear colour; start colour of new menu entries

struct TScreen {
  int32_t Width = 0;         // pixels, set when a mode is applied
  int32_t Height = 0;        // pixels, set when a mode is applied
  int32_t BitsPerPixel = 32; // colour depth asked for in full screen
  TSelect Modes;             // labels such as 800x600; Index is the chosen mode
  bool Fullscreen = true;    // false: a window on the desktop
  float Aspect = 0;          // Width / Height
};

extern TScreen Screen;

// The pixel size behind one mode label.
struct TModeSize {
  int32_t Width = 0, Height = 0;
};

// Builds the mode list once at start-up, before the options are read: every
// display size of at least 640 x 480 that a test switch accepts, each size
// once (from its first enumerated entry that passes), in the display's order.
// Index becomes the last listed mode within 1024 x 768, or the first listed
// mode when none fits; 0 when nothing is listed.
void EnumDisplayModes(TScreen& S);
// The size behind label Index (1-based); (0, 0) outside the list.
TModeSize ModeSize(int32_t Index);
// Switches the display to S's chosen mode and full-screen setting and sizes
// the window to it: the window goes to (0, 0) with the mode's size, then
// SetDisplayMode. With no listed mode (Index outside the list) the game runs
// in a window of the desktop's size and the desktop mode is kept.
void ApplyScreenMode(TScreen& S);
// Full screen: a temporary change of the display to Width x Height at
// BitsPerPixel (a refusal leaves the display as it is). Otherwise the
// desktop's own mode comes back.
void SetDisplayMode(TScreen& S);

}  // namespace quendal
