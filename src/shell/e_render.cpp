// e_render.cpp -- one frame: clear, the lit 3-D world through the follow
// camera, then the flat overlay (progress row, border with the quadrant
// marker, menus, frame rate, visit counter), then the buffer swap.
#include "shell/e_render.h"

#include <GL/gl.h>

#include <cmath>
#include <initializer_list>

#include "common/e_clock.h"
#include "common/e_input.h"
#include "common/e_types.h"
#include "common/e_utils.h"
#include "common/e_view.h"
#include "graphics/e_camera.h"
#include "graphics/e_font.h"
#include "graphics/e_models.h"
#include "graphics/e_screen.h"
#include "menus/e_menus_actions.h"
#include "platform/p_time.h"
#include "platform/p_window.h"
#include "shell/e_light.h"
#include "shell/e_main.h"
#include "world/e_level.h"
#include "world/e_map.h"
#include "world/e_particles.h"
#include "world/e_player.h"

namespace quendal {

void Frame() {
  BeginFrame();
  RenderScene();
  EndFrame();
}

void UpdateFpsAt(uint32_t Tick) {
  FrameTick = Tick;
  FrameCount++;
  // The window moves on by exactly one second, not to the current tick, so
  // after a stall the text is refreshed on each frame until it has caught up.
  if (static_cast<int32_t>(FrameTick - FpsTick) >= 1000) {
    FpsTick += 1000;
    FpsText = "fps " + IntToStr(FrameCount);
    FrameCount = 0;
  }
}

void UpdateFps() { UpdateFpsAt(TickCount()); }

void BeginFrame() {
  UpdateFps();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glViewport(0, 0, Screen.Width, Screen.Height);
  glClearColor(BackColor.R, BackColor.G, BackColor.B, BackColor.A);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void RenderScene() {
  SetPerspective(Camera);
  ApplyCamera(Camera);
  glEnable(GL_LIGHTING);
  if (InGame) SetLightPosition();
  glEnable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  if (InGame) {
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    SetSphereMapping(true);
    Map->Draw();
    Player->Draw();
    // Last: it is the one place that turns sphere mapping off again.
    Particles->Draw();
  }
  glDisable(GL_TEXTURE_2D);
  SetOrtho();
  if (InGame) DrawProgressBar();
  glDisable(GL_LIGHTING);
  DrawScreenFrame();
  DrawMenus();
  glColor4f(1.0f, 0.8f, 0.1f, 1.0f);
  if (Font) {
    Font->Print(FpsText, 0.17f, -0.97f, 0.95f);
    if (InGame)
      Font->Print(IntToStr(Map->VisitCount) + " of " + IntToStr(Map->VisitLimit), 0.17f, -0.97f,
                  0.9f);
  }
}

void EndFrame() {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  SwapWindowBuffers(DeviceContext);
}

void SetPerspective(TCamera C) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMultMatrixd(PerspectiveMatrix(C.FieldOfView, Screen.Aspect, C.NearPlane, C.FarPlane).M);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void SetOrtho() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1, 1, -1, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

int32_t FilledCubes(int32_t VisitCount, int32_t VisitLimit) {
  // A limit of -1 divides by zero: the quotient is an infinity or NaN, which
  // fills nothing. Anything beyond the row is the whole row. The divisor is
  // widened first, so that the largest limit does not wrap.
  const int64_t Divisor = static_cast<int64_t>(VisitLimit) + 1;
  const double Filled = static_cast<double>(VisitCount) / static_cast<double>(Divisor) * 25;
  if (!std::isfinite(Filled) || Filled <= 0) return 0;
  if (Filled >= ProgressCubes) return ProgressCubes;
  return static_cast<int32_t>(Filled);
}

void DrawProgressBar() {
  // Each cube is drawn solid, then as a larger copy that adds to what is
  // behind it so that the cube glows. Both copies share one blending and one
  // depth test: with premultiplied blending (ONE, ONE_MINUS_SRC_ALPHA) the
  // solid cube's alpha of 1 covers and the glow's alpha of 0 adds, as
  // blending by source alpha with (ONE_MINUS_SRC_ALPHA) and then (ONE) did.
  // The software renderer keeps a copy of its whole drawing state, tens of
  // kilobytes, for each change of it within a frame: switching for every
  // copy came to 48 copies a frame.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  const int32_t Filled = FilledCubes(Map->VisitCount, Map->VisitLimit);
  for (int32_t i = 1; i <= ProgressCubes; i++) {
    const TColor C = i > Filled ? MakeColor(0.5f, 0.5f, 0.5f, 1) : MakeColor(1.0f, 0.7f, 0.1f, 1);
    glPushMatrix();
    glTranslatef((i - 12.5f) * ProgressCubeSpacing, ProgressRowY, 0);
    glRotatef(5.0f * i + TotalTime * 0.12f, 1, 1, 1);
    glScalef(ProgressCubeScale, ProgressCubeScale, ProgressCubeScale);
    glColor4f(C.R, C.G, C.B, 1);
    glCallList(CubeList);
    glScalef(ProgressGlowScale, ProgressGlowScale, ProgressGlowScale);
    glColor4f(C.R, C.G, C.B, 0);
    glCallList(CubeList);
    glPopMatrix();
  }
  // The rest of the overlay is drawn with the blending the glow copies had.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glDisable(GL_DEPTH_TEST);
}

namespace {

// Sends the 2-D vertices (x0, y0, x1, y1, ...) in order.
void Vertices(std::initializer_list<float> XY) {
  for (const float* p = XY.begin(); p + 1 < XY.end(); p += 2) glVertex2f(p[0], p[1]);
}

}  // namespace

void DrawScreenFrame() {
  // The same thickness in pixels along both axes; the side strips run between
  // the top and bottom strips, so no pixel is covered twice.
  const float t = 0.015f, s = 0.015f * Screen.Aspect;
  glColor4f(1, 1, 1, 0.6f);
  glBegin(GL_QUADS);
  Vertices({-1, -1, 1, -1, 1, -1 + s, -1, -1 + s});
  Vertices({-1, 1 - s, 1, 1 - s, 1, 1, -1, 1});
  Vertices({-1, -1 + s, -1 + t, -1 + s, -1 + t, 1 - s, -1, 1 - s});
  Vertices({1, -1 + s, 1 - t, -1 + s, 1 - t, 1 - s, 1, 1 - s});
  glEnd();

  // The lit corner shows the quadrant of the (hidden) cursor, which picks the
  // direction of the next hop. The left half of the middle row lights none.
  const float a = 0.25f, b = 0.25f * Screen.Aspect;
  glColor4f(1, 1, 1, 0.2f);
  glBegin(GL_TRIANGLES);
  if (Mouse.X < 0 && Mouse.Y > 0) Vertices({-1, 1, -1, 1 - b, -1 + a, 1});
  if (Mouse.X >= 0 && Mouse.Y >= 0) Vertices({1, 1, 1, 1 - b, 1 - a, 1});
  if (Mouse.X < 0 && Mouse.Y < 0) Vertices({-1, -1, -1, -1 + b, -1 + a, -1});
  if (Mouse.X >= 0 && Mouse.Y < 0) Vertices({1, -1, 1, -1 + b, 1 - a, -1});
  glEnd();
}

}  // namespace quendal
