#include "game_drawing.h"

#include <GL/gl.h>

#include "graphics/e_screen.h"
#include "platform/p_time.h"
#include "shell/e_main.h"
#include "shell/e_render.h"

namespace quendal::test {

void OpenGameDrawing(int Width, int Height) {
  Screen.Width = Width;
  Screen.Height = Height;
  Screen.Aspect = static_cast<float>(Width) / Height;
  // The game's own start-up, without the menus and the sound.
  InitDrawing();
  InitLettering();
  ResetTimers();
  FpsTick = TickCount() + 100000;
  FpsText = "fps 60";
}

void DrawGameFrame() {
  for (int i = 0; i < 2; i++) {
    BeginFrame();
    RenderScene();
  }
  glFinish();
}

}  // namespace quendal::test
