#include "gl_context.h"

#include <SDL.h>
#include <GL/gl.h>

#include <cstdio>

namespace quendal::test {

TGLContext::TGLContext(int Width, int Height) : W(Width), H(Height) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_Window* Made = SDL_CreateWindow("quendal test", 0, 0, W, H,
                                      SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!Made) return;
  Window = Made;
  SDL_GLContext GL = SDL_GL_CreateContext(Made);
  if (!GL) return;
  Context = GL;
  SDL_GL_MakeCurrent(Made, GL);
  glViewport(0, 0, W, H);
}

TGLContext::~TGLContext() {
  if (Context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(Context));
  if (Window) SDL_DestroyWindow(static_cast<SDL_Window*>(Window));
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
