// e_input.h -- the input state between the window and the update step. The
// window procedure (shell/e_system) writes it from the window's messages;
// once per update step the shell takes what arrived since the last step
// (TakeStepInput) and hands it to the menus and the piece as a value. Every
// press is kept until a step has taken it, so that a key or button released
// before the next step is still seen by that step. It lies this low so that
// the menus and the world can name its types without reaching up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quendal {

struct TMouse {
  float X = 0, Y = 0;  // -1 at the left and bottom edges, +1 at the right and top
};

// What one update step is given: the key presses since the last step in the
// order they came (the system's key repeat adds one for each repeat), the
// button and the cursor.
struct TStepInput {
  std::vector<uint32_t> Presses;  // virtual-key codes
  bool Button = false;            // the left button held, or pressed since the last step
  TMouse Mouse;                   // the cursor
  bool MouseMoved = false;        // the cursor moved since the last step
};

// Presses beyond this many between two steps are dropped (a step that never
// comes must not let the list grow without end).
inline constexpr size_t MaxPressesPerStep = 64;

extern bool QuitRequested;  // the main loop ends after the pass in which it is set
extern TMouse Mouse;        // cursor position in the window
extern bool MouseDown;      // left button held

// The window's messages, as the window procedure passes them on.
void KeyPressed(uint32_t Code);
void ButtonPressed();
void ButtonReleased();
void MouseMovedTo(const TMouse& Point);

// What arrived since the last call, for one update step; the presses and
// the moves are then forgotten, the held button and the cursor kept.
TStepInput TakeStepInput();
// Forgets the presses and moves that arrived and lets the button go (after a
// box that took the input, at a test's set-up); the cursor stays where it is.
void ClearInput();

}  // namespace quendal
