// p_window.h -- the game window, its OpenGL context, its message queue and
// the display settings. The handles are opaque to the game; messages carry
// the game's own message numbers and virtual-key codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
  WM_SYSKEYDOWN = 0x0104,  // Alt combinations and F10: never key-table input
  WM_SYSKEYUP = 0x0105,
  WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
};

// Virtual-key codes; letters and digits are their upper-case character codes
// ('A' is 65, '0' is 48).
enum : uint32_t {
  VK_BACK = 8,
  VK_TAB = 9,
  VK_RETURN = 13,
  VK_SHIFT = 16,
  VK_CONTROL = 17,
  VK_MENU = 18,  // Alt
  VK_PAUSE = 19,
  VK_ESCAPE = 27,
  VK_SPACE = 32,
  VK_PRIOR = 33,  // page up
  VK_NEXT = 34,   // page down
  VK_END = 35,
  VK_HOME = 36,
  VK_LEFT = 37,
  VK_UP = 38,
  VK_RIGHT = 39,
  VK_DOWN = 40,
  VK_INSERT = 45,
  VK_DELETE = 46,
  VK_NUMPAD0 = 96,  // to VK_NUMPAD0 + 9
  VK_MULTIPLY = 106,
  VK_ADD = 107,
  VK_SUBTRACT = 109,
  VK_DECIMAL = 110,
  VK_DIVIDE = 111,
  VK_F1 = 112,  // to VK_F1 + 11 for F12
  VK_F10 = 121,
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

// ------------------------------------------------------------------ windows

// An image for the window's icon: Width x Height pixels, 4 bytes each
// (red, green, blue, alpha), top row first.
struct TIconImage {
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;
};

// Creates a hidden, borderless, always-on-top window titled Title at (X, Y)
// with Width x Height (a zero size is made as small as the system allows),
// whose messages go to Proc. Its pixel format is double-buffered with 8 bits
// per colour and the deepest depth buffer the driver offers of 32, 24 and 16
// bits (a refused depth re-makes the window with the next one). Null when no
// window can be made, and when there is no display (a screenless video
// driver is used only when SDL_VIDEODRIVER names it).
PWindow* CreateGameWindow(const char* Title, TWindowProc Proc, int32_t X, int32_t Y,
                          int32_t Width, int32_t Height);
// What the last CreateGameWindow or CreateGLContext that failed lacked, in
// one line for a person ("no X display: DISPLAY names none", "no OpenGL
// driver: ..."); empty before any failure.
const std::string& WindowSystemFailure();
// Sets the window's icon.
void SetWindowIcon(PWindow* Window, const TIconImage& Icon);
// Sends WM_DESTROY to the window procedure, then destroys the window. A
// rendering context current on it is released first, so that drawing after
// this does nothing. Destroying a destroyed window does nothing.
void DestroyGameWindow(PWindow* Window);
// Brings the window to the foreground (raises it and gives it the focus).
void BringWindowToFront(PWindow* Window);
// Maps the window on the screen.
void ShowGameWindow(PWindow* Window);
// Moves and sizes the window (screen coordinates) and asks for a repaint.
void MoveGameWindow(PWindow* Window, int32_t X, int32_t Y, int32_t Width, int32_t Height);
// How the windowing system itself has the window: without a frame or a
// title bar, and kept above other windows (WS_EX_TOPMOST on Windows,
// _NET_WM_STATE_ABOVE on X). Both false for a destroyed window. Read by the
// state report that the end-to-end tests follow.
struct TWindowLook {
  bool Borderless = false;
  bool OnTop = false;
};
TWindowLook GetWindowLook(PWindow* Window);

// Shows or hides the mouse cursor while it is over the game's windows.
void ShowSystemCursor(bool Show);
// Moves the mouse cursor to (X, Y) in screen coordinates.
void SetCursorPosition(int32_t X, int32_t Y);

// ---------------------------------------------------------- OpenGL contexts

// A new OpenGL context for the window's pixel format; null on failure.
PGLContext* CreateGLContext(PWindow* Window);
// Makes Context current on Window for this thread; a null Context releases
// the current one. False on failure.
bool MakeGLContextCurrent(PWindow* Window, PGLContext* Context);
// Deletes the context; a null one is ignored.
void DeleteGLContext(PGLContext* Context);
// Shows the back buffer. Nothing for a destroyed window.
void SwapWindowBuffers(PWindow* Window);

// ------------------------------------------------------------ message queue

// Takes the next waiting message off the queue; false when the queue is empty.
// The system's events become: key down (repeats included) and up with the
// virtual-key code (Alt combinations and F10 as WM_SYSKEYDOWN/WM_SYSKEYUP),
// mouse moves and left-button down/up with the client position in LParam, a
// close request as WM_CLOSE, and the end of the session (or of the process,
// on a termination, interrupt or hang-up signal) as WM_QUERYENDSESSION. Keys without a code are
// dropped.
bool PeekWindowMessage(TMessage& Msg);
// Hands a message to the window procedure of its window; a message without
// a live window (WM_QUIT among them) goes nowhere.
void DispatchWindowMessage(const TMessage& Msg);
// What the system does with a message the game passes on: WM_CLOSE destroys
// the window (DestroyGameWindow), WM_QUERYENDSESSION agrees to end the
// session (1); everything else gives 0.
intptr_t DefaultWindowProc(PWindow* Window, uint32_t Message, uintptr_t WParam,
                           intptr_t LParam);
// Queues WM_QUIT with ExitCode as its WParam.
void PostQuitMessage(int32_t ExitCode);

// --------------------------------------------------------- display settings

struct TDisplaySetting {
  int32_t Width = 0, Height = 0;
  int32_t BitsPerPixel = 0;
  int32_t Frequency = 0;  // refresh rate in Hz; 0 when unknown
};

// Mode number N (from 0) of the display that holds the game window (the
// first display before there is a window), smallest size first. False past
// the last mode.
bool EnumDisplaySetting(int32_t N, TDisplaySetting& Setting);
// Whether a full-screen switch to exactly Setting would succeed; changes
// nothing. (The system offers no test-only switch: a setting passes when it
// is one of the display's listed modes and the system's choice of the
// closest mode for it is that very mode.)
bool TestDisplaySetting(const TDisplaySetting& Setting);
// A temporary full-screen change of the display to Width x Height at
// BitsPerPixel, with Window covering it; the window keeps the position and
// size last given to MoveGameWindow. False, with the display left as it was,
// when the system has no such mode or refuses it.
bool ChangeToFullscreen(PWindow* Window, int32_t BitsPerPixel, int32_t Width,
                        int32_t Height);
// Returns the display to the desktop's own mode; the window becomes a plain
// window again at the position and size last given to MoveGameWindow.
void RestoreDesktopMode(PWindow* Window);
// Gives every game window's full-screen mode back to the desktop
// (RestoreDesktopMode on each window in full screen); nothing when none is.
// Used before an error box, so that the box is seen on the player's own
// desktop.
void RestoreDesktopModeEverywhere();
// The size of the desktop's own mode.
void DesktopSize(int32_t& Width, int32_t& Height);

// The functions that only tests call are in p_window_testing.h.

}  // namespace quendal
