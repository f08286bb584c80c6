#include "platform/p_message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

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
