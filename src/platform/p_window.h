// p_window.h -- the game window, its OpenGL context, its message queue and
// the display settings. The handles are opaque to the game; messages carry
// the game's own message numbers and virtual-key codes.
#pragma once

#include <cstdint>

namespace quendal {

struct PWindow;     // a window of the windowing system
struct PGLContext;  // an OpenGL rendering context

// Message numbers.
enum : uint32_t {
  WM_DESTROY = 0x0002,
  WM_CLOSE = 0x0010,
  WM_QUIT = 0x0012,
  WM_QUERYENDSESSION = 0x0011,
  WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101,
  WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
};

// Virtual-key codes; letters and digits are their upper-case character codes.
enum : uint32_t {
  VK_RETURN = 13,
  VK_ESCAPE = 27,
  VK_SPACE = 32,
  VK_LEFT = 37,
  VK_UP = 38,
  VK_RIGHT = 39,
  VK_DOWN = 40,
};

struct TMessage {
  PWindow* Window = nullptr;
  uint32_t Message = 0;
  uintptr_t WParam = 0;  // key messages: the virtual-key code
  intptr_t LParam = 0;   // mouse messages: x in the low 16 bits, y in the high 16
};

// The game's window procedure, which the dispatch calls.
using TWindowProc = intptr_t (*)(PWindow* Window, uint32_t Message, uintptr_t WParam,
                                 intptr_t LParam);

// Takes the next waiting message off the queue; false when the queue is empty.
bool PeekWindowMessage(TMessage& Msg);
// Hands a message to the window procedure of its window.
void DispatchWindowMessage(const TMessage& Msg);
// Shows the back buffer.
void SwapWindowBuffers(PWindow* Window);

}  // namespace quendal
