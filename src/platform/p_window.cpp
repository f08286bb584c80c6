// The game window on SDL2: one SDL window per PWindow, SDL's event queue
// turned into the game's messages, SDL's display modes as display settings.
#include "platform/p_window.h"
#include "platform/p_window_testing.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(QUENDAL_XLIB) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#if defined(_WIN32)
#include <windows.h>
#endif

#include <csignal>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#if defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#endif

namespace quendal {

struct PWindow {
  SDL_Window* Sdl = nullptr;  // null once destroyed
  TWindowProc Proc = nullptr;
  int32_t X = 0, Y = 0, Width = 0, Height = 0;  // as last moved
  int32_t DepthBits = 0;
  bool Fullscreen = false;     // a full-screen change is in force
  bool RaiseWhenShown = false; // brought forward before it was shown
};

struct PGLContext {
  SDL_GLContext Gl = nullptr;
};

namespace {

// Handles stay valid for the whole run, so that a window destroyed by the
// default handling of WM_CLOSE can still be named by the shut-down steps.
std::deque<std::unique_ptr<PWindow>> Windows;
std::deque<std::unique_ptr<PGLContext>> Contexts;
std::deque<TMessage> Posted;  // messages waiting ahead of the system's events
TDisplayTable* Table = nullptr;

constexpr const char* WindowDataName = "quendal.window";

// A hang-up (the terminal the game was started from closed) not yet turned
// into a message.
volatile std::sig_atomic_t HungUp = 0;
extern "C" void NoteHangUp(int) { HungUp = 1; }

// Starts SDL's video and event system once. False when there is no display.
bool StartVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  // The game, not SDL, decides when the program ends and when the display
  // goes back to the desktop: no quit on the last window's close, no
  // minimising of a full-screen window that loses the focus, and no mouse
  // capture while a button is held (positions stay inside the window).
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // SDL turns a termination or an interrupt into its quit event, but leaves
  // a hang-up to end the process at once, with the display in the game's
  // mode and the options unsaved: it ends the session the same way here.
  // A hang-up ignored by whoever started the game (nohup) stays ignored.
  // (Windows has no hang-up signal: a console closing ends the session.)
#if defined(SIGHUP)
  struct sigaction Current = {};
  if (sigaction(SIGHUP, nullptr, &Current) == 0 && Current.sa_handler == SIG_DFL) {
    struct sigaction Action = {};
    Action.sa_handler = NoteHangUp;
    sigemptyset(&Action.sa_mask);
    sigaction(SIGHUP, &Action, nullptr);
  }
#endif
  SDL_StopTextInput();  // character input is not used
  return true;
}

// SDL falls back to a driver without a screen when there is no display; a
// window there is only made when it was asked for by name (SDL_VIDEODRIVER),
// as the render tests do. Otherwise the game would run unseen.
bool ScreenlessDriverNotAskedFor() {
  const char* Driver = SDL_GetCurrentVideoDriver();
  const bool Screenless =
      Driver && (std::strcmp(Driver, "offscreen") == 0 || std::strcmp(Driver, "dummy") == 0);
  return Screenless && !SDL_getenv("SDL_VIDEODRIVER");
}

bool Live(PWindow* W) { return W && W->Sdl; }



// The newest window that still exists, or null.
PWindow* MainWindow() {
  for (auto It = Windows.rbegin(); It != Windows.rend(); ++It)
    if (Live(It->get())) return It->get();
  return nullptr;
}

PWindow* FromSdlId(uint32_t Id) {
  SDL_Window* S = SDL_GetWindowFromID(Id);
  return S ? static_cast<PWindow*>(SDL_GetWindowData(S, WindowDataName)) : nullptr;
}

int DisplayIndex() {
  PWindow* W = MainWindow();
  const int Index = W ? SDL_GetWindowDisplayIndex(W->Sdl) : 0;
  return Index < 0 ? 0 : Index;
}

// SDL's virtual-key equivalents: letters by their upper-case code, digits,
// and the keys a game uses. 0 for a key without a code.
uint32_t VirtualKey(SDL_Keycode Key) {
  if (Key >= SDLK_a && Key <= SDLK_z) return 'A' + (Key - SDLK_a);
  if (Key >= SDLK_0 && Key <= SDLK_9) return '0' + (Key - SDLK_0);
  if (Key >= SDLK_F1 && Key <= SDLK_F12) return VK_F1 + (Key - SDLK_F1);
  if (Key >= SDLK_KP_1 && Key <= SDLK_KP_9) return VK_NUMPAD0 + 1 + (Key - SDLK_KP_1);
  switch (Key) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    default: return 0;
  }
}

intptr_t PackPosition(int32_t X, int32_t Y) {
  return static_cast<intptr_t>((static_cast<uint32_t>(X) & 0xFFFFu) |
                               ((static_cast<uint32_t>(Y) & 0xFFFFu) << 16));
}

void Post(PWindow* W, uint32_t Message, uintptr_t WParam = 0, intptr_t LParam = 0) {
  TMessage M;
  M.Window = W;
  M.Message = Message;
  M.WParam = WParam;
  M.LParam = LParam;
  Posted.push_back(M);
}

// Turns one SDL event into the game's messages (none for most events).
void Translate(const SDL_Event& E) {
  switch (E.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      Post(MainWindow(), WM_QUERYENDSESSION);
      break;
    case SDL_WINDOWEVENT:
      if (E.window.event == SDL_WINDOWEVENT_CLOSE) Post(FromSdlId(E.window.windowID), WM_CLOSE);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const uint32_t Code = VirtualKey(E.key.keysym.sym);
      if (Code == 0) break;
      const bool System = (E.key.keysym.mod & KMOD_ALT) || Code == VK_MENU || Code == VK_F10;
      const bool Down = E.type == SDL_KEYDOWN;
      // SDL names no window for a key that comes before it has learnt of
      // its focus (right after start-up, when the full-screen switch took
      // the focus notices off the queue); the key was still sent to the
      // game's window, the only one there is.
      PWindow* Target = FromSdlId(E.key.windowID);
      if (!Target) Target = MainWindow();
      Post(Target,
           System ? (Down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (Down ? WM_KEYDOWN : WM_KEYUP), Code);
      break;
    }
    case SDL_MOUSEMOTION:
      Post(FromSdlId(E.motion.windowID), WM_MOUSEMOVE, 0, PackPosition(E.motion.x, E.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (E.button.button != SDL_BUTTON_LEFT) break;
      Post(FromSdlId(E.button.windowID),
           E.type == SDL_MOUSEBUTTONDOWN ? WM_LBUTTONDOWN : WM_LBUTTONUP, 0,
           PackPosition(E.button.x, E.button.y));
      break;
    default:
      break;
  }
}

// Puts the SDL window where the game last moved it.
void PlaceWindow(PWindow* W) {
  SDL_SetWindowPosition(W->Sdl, W->X, W->Y);
  SDL_SetWindowSize(W->Sdl, W->Width > 0 ? W->Width : 1, W->Height > 0 ? W->Height : 1);
}

#if defined(QUENDAL_XLIB) && defined(SDL_VIDEO_DRIVER_X11)
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Whether a window manager that follows the extended window-manager hints
// runs on the display: the root names a check window that names itself.
bool HasWindowManager(Display* D) {
  const Atom Check = XInternAtom(D, "_NET_SUPPORTING_WM_CHECK", True);
  if (Check == None) return false;
  auto Read = [&](Window On, Window& Named) {
    Atom Type = None;
    int Format = 0;
    unsigned long Count = 0, After = 0;
    unsigned char* Data = nullptr;
    const bool Ok = XGetWindowProperty(D, On, Check, 0, 1, False, XA_WINDOW, &Type, &Format,
                                       &Count, &After, &Data) == Success &&
                    Type == XA_WINDOW && Format == 32 && Count == 1 && Data;
    if (Ok) Named = static_cast<Window>(*reinterpret_cast<unsigned long*>(Data));
    if (Data) XFree(Data);
    return Ok;
  };
  // The check window may be gone: its error must not end the game.
  XSync(D, False);
  auto* Previous = XSetErrorHandler(IgnoreXError);
  Window Manager = 0, Self = 0;
  const bool Found = Read(DefaultRootWindow(D), Manager) && Read(Manager, Self) && Self == Manager;
  XSync(D, False);
  XSetErrorHandler(Previous);
  return Found;
}

// The notifications of the window's own unmapping and mapping, and the loss
// of focus that the unmapping brings, which SDL must not see. (Gains of
// focus stay: the first may not have been read yet.)
Bool IsOwnNotice(Display*, XEvent* E, XPointer Arg) {
  const Window W = *reinterpret_cast<Window*>(Arg);
  switch (E->type) {
    case UnmapNotify: return E->xunmap.window == W;
    case MapNotify: return E->xmap.window == W;
    case FocusOut: return E->xfocus.window == W;
    default: return False;
  }
}
#endif

// SDL_SetWindowFullscreen, without its wait for a window manager that is not
// there. On X, SDL asks the window manager to make a shown window full
// screen (or windowed again) and then waits 100 ms for the window to change;
// with no window manager nothing answers, and the window is already where
// the switch puts it. So without one, the window is unmapped behind SDL's
// back for the switch: SDL then sets the window's full-screen state directly,
// as it does for a window not shown yet, and changes the display mode all
// the same. The window is mapped and focused again at once, and those
// notifications are taken off the queue: for SDL and the game it never went
// away. With a window manager SDL's own way is kept.
int SetFullscreen(SDL_Window* Sdl, Uint32 Flags) {
#if defined(QUENDAL_XLIB) && defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo Info;
  SDL_VERSION(&Info.version);
  Display* D = nullptr;
  Window W = 0;
  if (SDL_GetWindowWMInfo(Sdl, &Info) && Info.subsystem == SDL_SYSWM_X11) {
    D = Info.info.x11.display;
    W = Info.info.x11.window;
  }
  XWindowAttributes Attributes;
  const bool Quiet = D && XGetWindowAttributes(D, W, &Attributes) &&
                     Attributes.map_state == IsViewable && !HasWindowManager(D);
  if (Quiet) {
    XUnmapWindow(D, W);
    XSync(D, False);
  }
  const int Result = SDL_SetWindowFullscreen(Sdl, Flags);
  if (Quiet) {
    XMapRaised(D, W);
    XSync(D, False);
    auto* Previous = XSetErrorHandler(IgnoreXError);
    XSetInputFocus(D, W, RevertToNone, CurrentTime);
    XSync(D, False);
    XSetErrorHandler(Previous);
    XEvent E;
    while (XCheckIfEvent(D, &E, IsOwnNotice, reinterpret_cast<XPointer>(&W))) {
    }
  }
  return Result;
#else
  return SDL_SetWindowFullscreen(Sdl, Flags);
#endif
}

bool SameMode(const SDL_DisplayMode& A, const SDL_DisplayMode& B) {
  return A.w == B.w && A.h == B.h && A.format == B.format && A.refresh_rate == B.refresh_rate;
}

// The table entry a switch to these settings would use; null when refused.
const TDisplayTableEntry* TableMatch(int32_t Bits, int32_t Width, int32_t Height) {
  for (const TDisplayTableEntry& E : Table->Entries)
    if (E.Passes && E.Setting.Width == Width && E.Setting.Height == Height &&
        E.Setting.BitsPerPixel == Bits)
      return &E;
  return nullptr;
}

}  // namespace

// ------------------------------------------------------------------ windows

void KeepGraphicsDriverLoaded() {
#if defined(__linux__)
  std::vector<std::string> Names;
  dl_iterate_phdr(
      [](dl_phdr_info* Info, size_t, void* Data) {
        if (Info->dlpi_name && *Info->dlpi_name)
          static_cast<std::vector<std::string>*>(Data)->push_back(Info->dlpi_name);
        return 0;
      },
      &Names);
  for (const std::string& Name : Names)
    if (void* Handle = dlopen(Name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE))
      dlclose(Handle);
#endif
}

namespace {
std::string Failure;  // what the last failed window or context lacked

// What stops a display from being used: none named, or one that cannot be
// opened.
std::string DisplayFailure() {
  const char* Display = SDL_getenv("DISPLAY");
  if (!Display || !*Display) return "no X display: DISPLAY names none";
  return std::string("the X display named by DISPLAY (") + Display + ") cannot be opened";
}
}  // namespace

const std::string& WindowSystemFailure() { return Failure; }

// Without a working OpenGL driver the X server refuses the first context
// (SDL makes one with the window, to learn the driver's extensions, and the
// game its own) with an error that Xlib's default handler would print and
// end the program on. While one of these lives the error is only noted, and
// the window or context is not made.
class TXErrorWatch {
 public:
  TXErrorWatch() {
#if defined(QUENDAL_XLIB) && defined(SDL_VIDEO_DRIVER_X11)
    Seen = false;
    Previous = XSetErrorHandler(Note);
#endif
  }
  ~TXErrorWatch() {
#if defined(QUENDAL_XLIB) && defined(SDL_VIDEO_DRIVER_X11)
    XSetErrorHandler(Previous);
#endif
  }
  // Whether the server refused a request since the watch began; Sync first
  // waits for the answers to the requests made on Window's display.
  bool Refused(SDL_Window* Window) {
#if defined(QUENDAL_XLIB) && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo Info;
    SDL_VERSION(&Info.version);
    if (Window && SDL_GetWindowWMInfo(Window, &Info) && Info.subsystem == SDL_SYSWM_X11)
      XSync(Info.info.x11.display, False);
    return Seen;
#else
    (void)Window;
    return false;
#endif
  }

 private:
#if defined(QUENDAL_XLIB) && defined(SDL_VIDEO_DRIVER_X11)
  static int Note(Display*, XErrorEvent*) {
    Seen = true;
    return 0;
  }
  static inline bool Seen = false;
  decltype(XSetErrorHandler(nullptr)) Previous = nullptr;
#endif
};

PWindow* CreateGameWindow(const char* Title, TWindowProc Proc, int32_t X, int32_t Y,
                          int32_t Width, int32_t Height) {
  if (!StartVideo() || ScreenlessDriverNotAskedFor()) {
    Failure = DisplayFailure();
    return nullptr;
  }
  TXErrorWatch Watch;
  auto W = std::make_unique<PWindow>();
  W->Proc = Proc;
  W->X = X;
  W->Y = Y;
  W->Width = Width;
  W->Height = Height;
  // The depth buffer: the deepest of these that the driver has a format
  // for. On X11 the refusal comes from the window creation itself.
  for (const int Depth : {32, 24, 16}) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, Depth);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    W->Sdl = SDL_CreateWindow(Title, X, Y, Width > 0 ? Width : 1, Height > 0 ? Height : 1,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS |
                                  SDL_WINDOW_ALWAYS_ON_TOP);
    if (W->Sdl) {
      W->DepthBits = Depth;
      break;
    }
    if (!std::strstr(SDL_GetError(), "Couldn't find matching")) {
      Failure = std::string("no OpenGL driver for the display (") + SDL_GetError() + ")";
      return nullptr;
    }
  }
  if (!W->Sdl) {
    Failure = "no OpenGL driver offers a double-buffered 24-bit colour format with a depth buffer";
    return nullptr;
  }
  if (Watch.Refused(W->Sdl)) {
    SDL_DestroyWindow(W->Sdl);
    Failure = "no OpenGL driver: the X server refused the driver's first OpenGL context";
    return nullptr;
  }
  KeepGraphicsDriverLoaded();
  SDL_SetWindowData(W->Sdl, WindowDataName, W.get());
  Windows.push_back(std::move(W));
  return Windows.back().get();
}

int32_t WindowDepthBits(PWindow* Window) { return Window ? Window->DepthBits : 0; }

void SetWindowIcon(PWindow* Window, const TIconImage& Icon) {
  if (!Live(Window) || Icon.Width <= 0 || Icon.Height <= 0 ||
      Icon.Pixels.size() < static_cast<size_t>(Icon.Width) * Icon.Height * 4)
    return;
  SDL_Surface* Surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(Icon.Pixels.data()), Icon.Width, Icon.Height, 32, Icon.Width * 4,
      SDL_PIXELFORMAT_RGBA32);
  if (!Surface) return;
  SDL_SetWindowIcon(Window->Sdl, Surface);
  SDL_FreeSurface(Surface);
}

void DestroyGameWindow(PWindow* Window) {
  if (!Live(Window)) return;
  if (Window->Proc) Window->Proc(Window, WM_DESTROY, 0, 0);
  if (!Live(Window)) return;  // the procedure destroyed it itself
  if (SDL_GL_GetCurrentWindow() == Window->Sdl) SDL_GL_MakeCurrent(Window->Sdl, nullptr);
  SDL_SetWindowData(Window->Sdl, WindowDataName, nullptr);
  SDL_DestroyWindow(Window->Sdl);  // also gives a full-screen mode back
  Window->Sdl = nullptr;
  Window->Fullscreen = false;
}

bool WindowExists(PWindow* Window) { return Live(Window); }

void BringWindowToFront(PWindow* Window) {
  if (!Live(Window)) return;
  if (SDL_GetWindowFlags(Window->Sdl) & SDL_WINDOW_SHOWN)
    SDL_RaiseWindow(Window->Sdl);
  else
    Window->RaiseWhenShown = true;  // SDL raises only shown windows
}

void ShowGameWindow(PWindow* Window) {
  if (!Live(Window)) return;
  SDL_ShowWindow(Window->Sdl);
  if (Window->RaiseWhenShown) SDL_RaiseWindow(Window->Sdl);
  Window->RaiseWhenShown = false;
}

void MoveGameWindow(PWindow* Window, int32_t X, int32_t Y, int32_t Width, int32_t Height) {
  if (!Live(Window)) return;
  Window->X = X;
  Window->Y = Y;
  Window->Width = Width;
  Window->Height = Height;
  // A full-screen SDL window is not resized by SDL; the next display change
  // (ChangeToFullscreen or RestoreDesktopMode) places it.
  if (!Window->Fullscreen) PlaceWindow(Window);
}

#if defined(QUENDAL_XLIB) && defined(SDL_VIDEO_DRIVER_X11)
namespace {
// The 32-bit items of the window property Name (empty when it has none).
std::vector<unsigned long> WindowProperty(Display* D, Window W, const char* Name) {
  std::vector<unsigned long> Items;
  const Atom Property = XInternAtom(D, Name, True);
  if (Property == None) return Items;
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  if (XGetWindowProperty(D, W, Property, 0, 64, False, AnyPropertyType, &Type, &Format, &Count,
                         &After, &Data) == Success &&
      Format == 32 && Data) {
    const auto* Values = reinterpret_cast<unsigned long*>(Data);
    Items.assign(Values, Values + Count);
  }
  if (Data) XFree(Data);
  return Items;
}
}  // namespace
#endif

TWindowLook GetWindowLook(PWindow* Game) {
  TWindowLook Look;
  if (!Live(Game)) return Look;
  SDL_SysWMinfo Info;
  SDL_VERSION(&Info.version);
  const bool Known = SDL_GetWindowWMInfo(Game->Sdl, &Info) == SDL_TRUE;
#if defined(_WIN32)
  if (Known && Info.subsystem == SDL_SYSWM_WINDOWS) {
    const LONG_PTR Style = GetWindowLongPtrW(Info.info.win.window, GWL_STYLE);
    const LONG_PTR ExStyle = GetWindowLongPtrW(Info.info.win.window, GWL_EXSTYLE);
    Look.Borderless = (Style & (WS_CAPTION | WS_THICKFRAME)) == 0;
    Look.OnTop = (ExStyle & WS_EX_TOPMOST) != 0;
    return Look;
  }
#endif
#if defined(QUENDAL_XLIB) && defined(SDL_VIDEO_DRIVER_X11)
  if (Known && Info.subsystem == SDL_SYSWM_X11) {
    Display* D = Info.info.x11.display;
    const Window W = Info.info.x11.window;
    // Motif hints: flags, functions, decorations; decorations 0 is no frame.
    const std::vector<unsigned long> Hints = WindowProperty(D, W, "_MOTIF_WM_HINTS");
    Look.Borderless = Hints.size() >= 3 && (Hints[0] & 2) && Hints[2] == 0;
    const Atom OnTopState = XInternAtom(D, "_NET_WM_STATE_ABOVE", True);
    for (const unsigned long State : WindowProperty(D, W, "_NET_WM_STATE"))
      if (OnTopState != None && State == OnTopState) Look.OnTop = true;
    return Look;
  }
#endif
  // A driver without window decorations of its own (offscreen): what the
  // window was made with.
  (void)Known;
  const Uint32 Flags = SDL_GetWindowFlags(Game->Sdl);
  Look.Borderless = (Flags & SDL_WINDOW_BORDERLESS) != 0;
  Look.OnTop = (Flags & SDL_WINDOW_ALWAYS_ON_TOP) != 0;
  return Look;
}

bool GetGameWindowRect(PWindow* Window, int32_t& X, int32_t& Y, int32_t& Width,
                       int32_t& Height) {
  if (!Live(Window)) return false;
  int Px = 0, Py = 0, Pw = 0, Ph = 0;
  SDL_GetWindowPosition(Window->Sdl, &Px, &Py);
  SDL_GetWindowSize(Window->Sdl, &Pw, &Ph);
  X = Px;
  Y = Py;
  Width = Pw;
  Height = Ph;
  return true;
}

void ShowSystemCursor(bool Show) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(Show ? SDL_ENABLE : SDL_DISABLE);
}

void SetCursorPosition(int32_t X, int32_t Y) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_WarpMouseGlobal(X, Y);
}

// ---------------------------------------------------------- OpenGL contexts

PGLContext* CreateGLContext(PWindow* Window) {
  if (!Live(Window)) return nullptr;
  TXErrorWatch Watch;
  SDL_GLContext Gl = SDL_GL_CreateContext(Window->Sdl);
  std::string Why = Gl ? "" : SDL_GetError();
  if (Watch.Refused(Window->Sdl)) {
    Why = "the X server refused it";
    if (Gl) SDL_GL_DeleteContext(Gl);
    Gl = nullptr;
  }
  if (!Gl) {
    Failure = "no OpenGL driver: the OpenGL context cannot be made (" + Why + ")";
    return nullptr;
  }
  KeepGraphicsDriverLoaded();
  auto C = std::make_unique<PGLContext>();
  C->Gl = Gl;
  Contexts.push_back(std::move(C));
  return Contexts.back().get();
}

bool MakeGLContextCurrent(PWindow* Window, PGLContext* Context) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  if (!Context) return SDL_GL_MakeCurrent(Live(Window) ? Window->Sdl : nullptr, nullptr) == 0;
  if (!Live(Window) || !Context->Gl) return false;
  return SDL_GL_MakeCurrent(Window->Sdl, Context->Gl) == 0;
}

void DeleteGLContext(PGLContext* Context) {
  if (!Context || !Context->Gl) return;
  SDL_GL_DeleteContext(Context->Gl);
  Context->Gl = nullptr;
}

void SwapWindowBuffers(PWindow* Window) {
  if (Live(Window)) SDL_GL_SwapWindow(Window->Sdl);
}

// ------------------------------------------------------------ message queue

bool PeekWindowMessage(TMessage& Msg) {
  if (HungUp) {
    HungUp = 0;
    Post(MainWindow(), WM_QUERYENDSESSION);
  }
  if (Posted.empty() && SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_Event E;
    while (Posted.empty() && SDL_PollEvent(&E)) Translate(E);
  }
  if (Posted.empty()) return false;
  Msg = Posted.front();
  Posted.pop_front();
  return true;
}

void DispatchWindowMessage(const TMessage& Msg) {
  if (Live(Msg.Window) && Msg.Window->Proc)
    Msg.Window->Proc(Msg.Window, Msg.Message, Msg.WParam, Msg.LParam);
}

intptr_t DefaultWindowProc(PWindow* Window, uint32_t Message, uintptr_t, intptr_t) {
  switch (Message) {
    case WM_CLOSE:
      DestroyGameWindow(Window);
      return 0;
    case WM_QUERYENDSESSION:
      return 1;
    default:
      return 0;
  }
}

void PostQuitMessage(int32_t ExitCode) {
  Post(nullptr, WM_QUIT, static_cast<uintptr_t>(static_cast<uint32_t>(ExitCode)));
}

void PostWindowMessage(const TMessage& Msg) { Posted.push_back(Msg); }

// --------------------------------------------------------- display settings

bool EnumDisplaySetting(int32_t N, TDisplaySetting& Setting) {
  if (Table) {
    if (N < 0 || N >= static_cast<int32_t>(Table->Entries.size())) return false;
    Setting = Table->Entries[N].Setting;
    return true;
  }
  if (N < 0 || !StartVideo()) return false;
  const int Display = DisplayIndex();
  const int Count = SDL_GetNumDisplayModes(Display);
  if (N >= Count) return false;
  // SDL lists the largest mode first; the game lists the smallest first.
  SDL_DisplayMode Mode;
  if (SDL_GetDisplayMode(Display, Count - 1 - N, &Mode) != 0) return false;
  Setting.Width = Mode.w;
  Setting.Height = Mode.h;
  Setting.BitsPerPixel = static_cast<int32_t>(SDL_BITSPERPIXEL(Mode.format));
  Setting.Frequency = Mode.refresh_rate;
  return true;
}

bool TestDisplaySetting(const TDisplaySetting& Setting) {
  if (Table) {
    Table->Tests++;
    for (const TDisplayTableEntry& E : Table->Entries)
      if (E.Setting.Width == Setting.Width && E.Setting.Height == Setting.Height &&
          E.Setting.BitsPerPixel == Setting.BitsPerPixel &&
          E.Setting.Frequency == Setting.Frequency)
        return E.Passes;
    return false;
  }
  if (!StartVideo()) return false;
  const int Display = DisplayIndex();
  const int Count = SDL_GetNumDisplayModes(Display);
  for (int i = 0; i < Count; i++) {
    SDL_DisplayMode Mode;
    if (SDL_GetDisplayMode(Display, i, &Mode) != 0) continue;
    if (Mode.w != Setting.Width || Mode.h != Setting.Height ||
        static_cast<int32_t>(SDL_BITSPERPIXEL(Mode.format)) != Setting.BitsPerPixel ||
        Mode.refresh_rate != Setting.Frequency)
      continue;
    SDL_DisplayMode Closest;
    return SDL_GetClosestDisplayMode(Display, &Mode, &Closest) && SameMode(Mode, Closest);
  }
  return false;
}

bool ChangeToFullscreen(PWindow* Window, int32_t BitsPerPixel, int32_t Width,
                        int32_t Height) {
  if (Table) {
    Table->Changes++;
    const TDisplayTableEntry* E = TableMatch(BitsPerPixel, Width, Height);
    if (!E) return false;
    Table->Current = E->Setting;
    Table->InFullscreen = true;
    return true;
  }
  if (!Live(Window)) return false;
  const int Display = DisplayIndex();
  // The mode of exactly this size, of the asked depth when the display has
  // one (an X display has only its own depth, so that one is taken).
  SDL_DisplayMode Chosen{};
  bool Found = false;
  const int Count = SDL_GetNumDisplayModes(Display);
  for (int i = 0; i < Count; i++) {
    SDL_DisplayMode Mode;
    if (SDL_GetDisplayMode(Display, i, &Mode) != 0 || Mode.w != Width || Mode.h != Height)
      continue;
    const auto Bits = [](const SDL_DisplayMode& M) {
      return static_cast<int32_t>(SDL_BITSPERPIXEL(M.format));
    };
    if (!Found || (Bits(Chosen) != BitsPerPixel && Bits(Mode) == BitsPerPixel)) Chosen = Mode;
    Found = true;
  }
  if (!Found) return false;
  // SDL does not resize a window that is already full screen: leave full
  // screen, place the window, and enter full screen in the new mode.
  if (Window->Fullscreen) SetFullscreen(Window->Sdl, 0);
  Window->Fullscreen = false;
  PlaceWindow(Window);
  if (SDL_SetWindowDisplayMode(Window->Sdl, &Chosen) != 0) return false;
  if (SetFullscreen(Window->Sdl, SDL_WINDOW_FULLSCREEN) != 0) {
    SetFullscreen(Window->Sdl, 0);
    PlaceWindow(Window);
    return false;
  }
  Window->Fullscreen = true;
  SDL_DisplayMode Now;
  return SDL_GetCurrentDisplayMode(Display, &Now) == 0 && Now.w == Width && Now.h == Height;
}

void RestoreDesktopMode(PWindow* Window) {
  if (Table) {
    Table->Restores++;
    Table->Current = Table->Desktop;
    Table->InFullscreen = false;
    return;
  }
  // A destroyed window gave its full-screen mode back when it went.
  if (!Live(Window)) return;
  if (Window->Fullscreen) SetFullscreen(Window->Sdl, 0);
  Window->Fullscreen = false;
  PlaceWindow(Window);
}

void RestoreDesktopModeEverywhere() {
  if (Table) {
    if (Table->InFullscreen) RestoreDesktopMode(nullptr);
    return;
  }
  for (const auto& W : Windows)
    if (Live(W.get()) && W->Fullscreen) RestoreDesktopMode(W.get());
}

void DesktopSize(int32_t& Width, int32_t& Height) {
  Width = 0;
  Height = 0;
  if (Table) {
    Width = Table->Desktop.Width;
    Height = Table->Desktop.Height;
    return;
  }
  SDL_DisplayMode Mode;
  if (StartVideo() && SDL_GetDesktopDisplayMode(DisplayIndex(), &Mode) == 0) {
    Width = Mode.w;
    Height = Mode.h;
  }
}

void InstallDisplayTable(TDisplayTable* NewTable) { Table = NewTable; }

}  // namespace quendal
