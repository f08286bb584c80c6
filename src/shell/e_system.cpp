#include "shell/e_system.h"

#include "common/e_input.h"
#include "graphics/e_screen.h"
#include "platform/p_icon.h"

namespace quendal {

namespace {

constexpr const char* GameName = "quendal";  // the window's title

}  // namespace

PWindow* CreateMainWindow() {
  // The window starts at (0, 0) with the screen's size, still 0 x 0 here:
  // the display mode gives it its real size.
  PWindow* Window =
      CreateGameWindow(GameName, WindowProc, 0, 0, Screen.Width, Screen.Height);
  if (!Window) return nullptr;
  SetWindowIcon(Window, ProgramIcon());
  return Window;
}

bool CreateRenderContext() {
  // The window's pixel format (double-buffered, 32-bit colour, the closest
  // depth to 32 bits) was chosen when the window was made.
  DeviceContext = WindowHandle;
  if (!DeviceContext) return false;
  RenderContext = CreateGLContext(DeviceContext);
  if (!RenderContext) return false;
  return MakeGLContextCurrent(DeviceContext, RenderContext);
}

void DestroyRenderContext() {
  MakeGLContextCurrent(DeviceContext, nullptr);
  DeleteGLContext(RenderContext);
  DeviceContext = nullptr;  // the device context is the window's own
  DestroyGameWindow(WindowHandle);
}

void ShowMainWindow() {
  BringWindowToFront(WindowHandle);
  ShowGameWindow(WindowHandle);
  ShowSystemCursor(false);
}

void CenterCursor() { SetCursorPosition(Screen.Width / 2, Screen.Height / 2); }

intptr_t WindowProc(PWindow* Window, uint32_t Message, uintptr_t WParam, intptr_t LParam) {
  switch (Message) {
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
      QuitRequested = true;
      break;
    case WM_KEYDOWN:
      // Each key-down, the system's repeats included, is one press for the
      // next update step; a release needs no answer.
      if (WParam < 256) KeyPressed(static_cast<uint32_t>(WParam));
      break;
    case WM_MOUSEMOVE: {
      // Only remembered: the piece re-aims (and the highlight moves) in the
      // next update step, which is the only place the level changes.
      const uint32_t X = static_cast<uint32_t>(LParam) & 0xFFFFu;
      const uint32_t Y = (static_cast<uint32_t>(LParam) >> 16) & 0xFFFFu;
      MouseMovedTo(TMouse{static_cast<float>(static_cast<double>(X) / Screen.Width * 2 - 1),
                          static_cast<float>(-static_cast<double>(Y) / Screen.Height * 2 + 1)});
      break;
    }
    case WM_LBUTTONDOWN:
      ButtonPressed();
      break;
    case WM_LBUTTONUP:
      ButtonReleased();
      break;
    default:
      break;
  }
  return DefaultWindowProc(Window, Message, WParam, LParam);
}

}  // namespace quendal
