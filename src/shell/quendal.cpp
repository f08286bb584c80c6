// quendal -- the program run: start-up, the main loop and shut-down.
#include <cfenv>

#include "common/e_game_data.h"
#include "common/e_input.h"
#include "common/e_utils.h"
#include "graphics/e_font.h"
#include "graphics/e_models.h"
#include "graphics/e_screen.h"
#include "graphics/e_textures.h"
#include "menus/e_menus_actions.h"
#include "shell/e_light.h"
#include "shell/e_main.h"
#include "shell/e_render.h"
#include "shell/e_system.h"
#include "sound/e_sound.h"
#include "world/e_map.h"

using namespace quendal;

namespace {

// Creates the window and its context and applies the display mode. False when
// the window or the context cannot be made.
bool InitWindow() {
  WindowHandle = CreateMainWindow();
  if (!WindowHandle) return false;
  if (!CreateRenderContext()) return false;
  ShowMainWindow();
  Randomize();
  EnumDisplayModes(Screen);
  LoadOptions();  // may stop the program; the display is still untouched
  ApplyScreenMode(Screen);
  CenterCursor();
  return true;
}

// Releases the sound system.
void ShutdownGame() { FreeSound(); }

// Saves the options, restores the desktop and destroys the window. The
// options are saved first, so that the stored full-screen flag is the
// player's choice.
void ShutdownWindow() {
  SaveOptions();
  Screen.Fullscreen = false;
  SetDisplayMode(Screen);
  DestroyRenderContext();
}

}  // namespace

int main() {
  // Floating-point exceptions never trap: a division by zero gives an infinity.
  std::fenv_t Environment;
  std::feholdexcept(&Environment);

  // Started outside a run folder, the game says so before the display changes.
  if (!CheckGameData()) return 1;
  if (!InitWindow()) return 0;
  uint32_t LastTime = GetTime() - StepMilliseconds;
  InitGame();
  while (!QuitRequested) {
    TMessage Msg;
    while (PeekWindowMessage(Msg)) {
      if (Msg.Message == WM_QUIT) QuitRequested = true;
      DispatchWindowMessage(Msg);
    }
    RunUpdateSteps(GetTime(), LastTime);
    Frame();
  }
  ShutdownGame();
  ShutdownWindow();
  return 0;
}
