// quendal -- the program run: start-up, the main loop and shut-down.
#include <cfenv>
#include <cstdio>
#include <string>

#include "common/e_files.h"
#include "common/e_game_data.h"
#include "common/e_input.h"
#include "common/e_utils.h"
#include "graphics/e_font.h"
#include "graphics/e_models.h"
#include "graphics/e_screen.h"
#include "graphics/e_textures.h"
#include "menus/e_menus_actions.h"
#include "platform/p_files.h"
#include "platform/p_message_box.h"
#include "platform/p_window.h"
#include "shell/e_light.h"
#include "shell/e_main.h"
#include "shell/e_render.h"
#include "shell/e_state_report.h"
#include "shell/e_system.h"
#include "sound/e_sound.h"
#include "world/e_level.h"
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

// How the game shows an error report: on the player's own desktop, in a box
// (and on standard error), while the end of the session ends the program
// with ExitCode.
void ShowErrorOnDesktop(const std::string& Text, int ExitCode) {
  RestoreDesktopModeEverywhere();
  ExitOnEndOfSession(ExitCode);
  ShowErrorBox("Error", Text);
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

int main(int argc, char** argv) {
  // The launcher's own failures ("cannot make the folder ...") are shown in
  // the game's error box: quendal --error-box TEXT shows TEXT, writes it to
  // standard error and ends.
  if (argc == 3 && std::string(argv[1]) == "--error-box") {
    ShowErrorBox("Error", argv[2]);
    return 0;
  }
  // Floating-point exceptions never trap: a division by zero gives an infinity.
  std::fenv_t Environment;
  std::feholdexcept(&Environment);

  ErrorShowHook = ShowErrorOnDesktop;
  // On Windows the game plays from its own folder, wherever it was started
  // from; should that fail, the check below tells the player of the data.
  EnterGameFolder();
  // Started outside a run folder, the game says so before the display changes.
  if (!CheckGameData()) return 1;
  if (!InitWindow()) {
    // Nothing was changed yet: no mode, no options written.
    const std::string& Missing = WindowSystemFailure();
    std::fprintf(stderr, "quendal: %s.\n",
                 Missing.empty() ? "the OpenGL context cannot be used" : Missing.c_str());
    return 1;
  }
  uint32_t LastTime = GetTime() - StepMilliseconds;
  InitGame();
  while (!QuitRequested) {
    TMessage Msg;
    while (PeekWindowMessage(Msg)) {
      if (Msg.Message == WM_QUIT) QuitRequested = true;
      DispatchWindowMessage(Msg);
    }
    RunUpdateSteps(GetTime(), LastTime);
    if (!LevelFault.empty()) {
      // A level that cannot be played: its fault is shown, and the game goes
      // on in its menus once the box is closed, without making up the time
      // the box stood open.
      const std::string Fault = LevelFault;
      LevelFault.clear();
      ReportLevelFault(Fault);
      WriteStateReport();
      ShowErrorBox("Error", Fault);
      ClearInput();
      LastTime = GetTime();
    }
    Frame();
    WriteStateReport();  // after the frame, so that a test sees it on the screen
  }
  ShutdownGame();
  ShutdownWindow();
  return 0;
}
