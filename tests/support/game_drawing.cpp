#include "game_drawing.h"

#include <GL/gl.h>

#include <memory>

#include "graphics/e_font.h"
#include "graphics/e_models.h"
#include "graphics/e_screen.h"
#include "graphics/e_textures.h"
#include "platform/p_time.h"
#include "shell/e_light.h"
#include "shell/e_main.h"
#include "shell/e_render.h"

namespace quendal::test {

void OpenGameDrawing(int Width, int Height) {
  Screen.Width = Width;
  Screen.Height = Height;
  Screen.Aspect = static_cast<float>(Width) / Height;
  LoadModels();
  LoadTextures();
  SetupLighting();
  Font = std::make_unique<TFont>("textures/font.fnt");
  BackColor = MakeColor(0.28f, 0.25f, 0.2f, 1.0f);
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
