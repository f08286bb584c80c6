#include "platform/p_message_box.h"

#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <unistd.h>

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
extern "C" void EndSession(int) { ::_exit(EndOfSessionCode); }
}  // namespace

void ExitOnEndOfSession(int ExitCode) {
  EndOfSessionCode = ExitCode;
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
  int Pressed = 0;
  SDL_ShowMessageBox(&Box, &Pressed);  // fails quietly without a display
}

}  // namespace quendal
