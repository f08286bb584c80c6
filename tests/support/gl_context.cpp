/*
 * Opens a game window with an OpenGL context current on it and reads back what was drawn. The
 * constructor stops at the first step that fails and leaves Context null, which is what Ok
 * reports. The reads take the back buffer, so they must come before a buffer swap.
 */
#include "gl_context.h"

#include <GL/gl.h>

#include <cstdio>

#include "platform/p_window_testing.h"

namespace quendal::test {

TGLContext::TGLContext(int Width, int Height) : W(Width), H(Height) {
  Window = CreateGameWindow("quendal test", DefaultWindowProc, 0, 0, W, H);
  if (!Window) return;
  PGLContext* Made = CreateGLContext(Window);
  if (!Made) return;
  // A context that cannot be made current is deleted here, because Context stays null and the
  // destructor would not find it.
  if (!MakeGLContextCurrent(Window, Made)) {
    DeleteGLContext(Made);
    return;
  }
  Context = Made;
  glViewport(0, 0, W, H);
}

TGLContext::~TGLContext() {
  if (Context) {
    MakeGLContextCurrent(Window, nullptr);
    DeleteGLContext(Context);
  }
  if (Window) DestroyGameWindow(Window);
}

TPixel TGLContext::Pixel(int X, int Y) const {
  TPixel P;
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(X, Y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &P);
  return P;
}

std::vector<TPixel> TGLContext::Pixels() const {
  std::vector<TPixel> All(static_cast<size_t>(W) * H);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, All.data());
  return All;
}

void TGLContext::SavePPM(const char* FileName) const {
  const auto All = Pixels();
  std::FILE* F = std::fopen(FileName, "wb");
  if (!F) return;
  std::fprintf(F, "P6\n%d %d\n255\n", W, H);
  // OpenGL gives the bottom row first and PPM wants the top one first: with H = 256 the first row
  // written is y = 255.
  for (int y = H - 1; y >= 0; y--)
    for (int x = 0; x < W; x++) {
      const TPixel& P = All[static_cast<size_t>(y) * W + x];
      std::fputc(P.R, F);
      std::fputc(P.G, F);
      std::fputc(P.B, F);
    }
  std::fclose(F);
}

}  // namespace quendal::test
