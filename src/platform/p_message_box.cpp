#include "platform/p_message_box.h"

#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <cerrno>

#include <unistd.h>
#if defined(__unix__)
#include <sys/wait.h>
#endif
#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace quendal {

namespace {
// SDL's dummy and offscreen drivers have no screen to show a box on.
bool HeadlessDriver() {
  const char* Driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver()
                                                   : SDL_getenv("SDL_VIDEODRIVER");
  return Driver && (std::strcmp(Driver, "dummy") == 0 ||
                    std::strcmp(Driver, "offscreen") == 0);
}
}  // namespace

namespace {
volatile std::sig_atomic_t EndOfSessionCode = 0;
bool BoxEndsTheGame = false;  // ExitOnEndOfSession was called: the box is the last thing
// The process group of the box's process while the box is up, else 0.
volatile std::sig_atomic_t BoxGroup = 0;
extern "C" void EndSession(int) {
#if defined(__unix__)
  if (BoxGroup > 0) ::kill(-BoxGroup, SIGKILL);
#endif
  ::_exit(EndOfSessionCode);
}

#if defined(__unix__)
// In the box's process: the game is gone, and so goes the box with the
// whole of its own group (never a group it did not make).
extern "C" void EndBox(int) {
  if (::getpgrp() == ::getpid()) ::kill(0, SIGKILL);
  ::_exit(0);
}

// SDL shows its box on X from a process of its own, which holds the game's
// connection to the display as well: if the game ended while the box was
// up, the box and the game's window (kept by that shared connection) stayed
// on the screen until someone clicked OK. So the box the game ends after is
// shown from a child in a process group of its own, which the game's end
// kills whole; the child also ends that group when the game dies without a
// word (SIGKILL).
void ShowBoxInItsOwnGroup(const SDL_MessageBoxData& Box) {
  const pid_t Game = ::getpid();
  const pid_t Child = ::fork();
  int Pressed = 0;
  if (Child < 0) {
    SDL_ShowMessageBox(&Box, &Pressed);
    return;
  }
  if (Child == 0) {
    ::setpgid(0, 0);
    struct sigaction Action = {};
    Action.sa_handler = EndBox;
    sigemptyset(&Action.sa_mask);
    sigaction(SIGTERM, &Action, nullptr);
#if defined(__linux__)
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    if (::getppid() != Game) ::_exit(0);
    SDL_ShowMessageBox(&Box, &Pressed);
    ::_exit(0);
  }
  ::setpgid(Child, Child);  // made by both, so that it holds before either goes on
  BoxGroup = Child;
  int Status = 0;
  while (::waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
  }
  BoxGroup = 0;
}
#endif
}  // namespace

void ExitOnEndOfSession(int ExitCode) {
  EndOfSessionCode = ExitCode;
  BoxEndsTheGame = true;
  // Replaces SDL's own handlers, which only queue a quit event that nothing
  // reads while the box is up.
#if defined(_WIN32)
  // Windows has no sigaction and no hang-up signal.
  for (const int Signal : {SIGTERM, SIGINT}) std::signal(Signal, EndSession);
#else
  struct sigaction Action = {};
  Action.sa_handler = EndSession;
  sigemptyset(&Action.sa_mask);
  for (const int Signal : {SIGTERM, SIGHUP, SIGINT}) sigaction(Signal, &Action, nullptr);
#endif
}

void ShowErrorBox(const std::string& Caption, const std::string& Text) {
  std::fprintf(stderr, "%s\n", Text.c_str());
  std::fflush(stderr);
  if (HeadlessDriver()) return;
  const SDL_MessageBoxButtonData Button = {
      SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
      0, "OK"};
  SDL_MessageBoxData Box = {};
  Box.flags = SDL_MESSAGEBOX_ERROR;
  Box.title = Caption.c_str();
  Box.message = Text.c_str();
  Box.numbuttons = 1;
  Box.buttons = &Button;
#if defined(__unix__)
  // Only the box the game ends after: the box's own process speaks to the
  // display over the game's connection too (SDL shows the cursor and lets
  // go of the keyboard), which a game that goes on could not survive.
  if (BoxEndsTheGame) {
    ShowBoxInItsOwnGroup(Box);  // fails quietly without a display
  } else {
    int Pressed = 0;
    SDL_ShowMessageBox(&Box, &Pressed);
  }
#else
  int Pressed = 0;
  SDL_ShowMessageBox(&Box, &Pressed);  // fails quietly without a display
#endif
}

}  // namespace quendal
