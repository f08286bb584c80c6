// e_system.h -- the window, its input and rendering context, and the options
// file.
#pragma once

#include <cstdint>

#include "platform/p_window.h"

namespace quendal {

// The borderless, always-on-top window "quendal" at (0, 0); none on failure.
PWindow* CreateMainWindow();
// Makes the OpenGL context on WindowHandle and leaves it current.
bool CreateRenderContext();
// Releases the context and destroys the window; failures are ignored.
void DestroyRenderContext();
// Brings the window forward, shows it and hides the cursor for the whole run.
void ShowMainWindow();
// Moves the cursor to the centre of the game screen.
void CenterCursor();
// Turns window messages into the input the next update step takes (key
// presses, the cursor, the button) and QuitRequested.
intptr_t WindowProc(PWindow* Window, uint32_t Message, uintptr_t WParam, intptr_t LParam);

// The options file "options.opt": display mode, full screen, sound, music.
void LoadOptions();
void SaveOptions();

}  // namespace quendal
