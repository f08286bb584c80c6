// p_window_testing.h -- what tests ask of the window seam beyond what the
// game does: driving a window with messages, looking at a window, and a
// table of display modes that stands in for the machine's display. The game
// never calls these.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/p_window.h"

namespace quendal {

// Queues a message behind those waiting, as the system would.
void PostWindowMessage(const TMessage& Msg);

// The depth-buffer bits the window's pixel format was made with; 0 for none.
int32_t WindowDepthBits(PWindow* Window);
// True until the window has been destroyed.
bool WindowExists(PWindow* Window);
// The window's position and size as the windowing system has them; false for
// a destroyed window.
bool GetGameWindowRect(PWindow* Window, int32_t& X, int32_t& Y, int32_t& Width,
                       int32_t& Height);

// A display table that stands in for the real display: the modes it lists,
// which of them pass the test switch, and the requests it gets.
struct TDisplayTableEntry {
  TDisplaySetting Setting;
  bool Passes = true;  // the test switch (and a real switch) to it succeeds
};
struct TDisplayTable {
  std::vector<TDisplayTableEntry> Entries;  // enumerated in this order
  TDisplaySetting Desktop;                  // the desktop's own mode
  TDisplaySetting Current;                  // what the display shows now
  bool InFullscreen = false;                // a full-screen change is in force
  int32_t Tests = 0;                        // test switches asked for
  int32_t Changes = 0;                      // full-screen changes asked for
  int32_t Restores = 0;                     // returns to the desktop asked for
};
// Makes the display functions of p_window.h use Table (which the caller
// keeps alive) instead of the real display; null returns to the real
// display. A switch is accepted when an entry that passes has exactly the
// asked width, height and depth: it then becomes Current.
void InstallDisplayTable(TDisplayTable* Table);

// Keeps every library loaded now (the graphics driver among them, which the
// windowing system loads for a GL window) loaded for the rest of the run.
// SDL would unload the driver with the last GL window, after which a leak
// checker can no longer name the driver's own allocations. The game's
// windows and contexts do this as they are made.
void KeepGraphicsDriverLoaded();

}  // namespace quendal
