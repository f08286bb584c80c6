// Font files: any bytes make a texture of the size the file holds, or stop
// with a run-time error; the pixels go to a real OpenGL context (SDL's
// offscreen driver on Mesa).
#include <GL/gl.h>

#include <cstdlib>

#include "fuzz_support.h"
#include "graphics/e_font.h"
#include "platform/p_window.h"

namespace {
bool MakeContext() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  using namespace quendal;
  PWindow* Window = CreateGameWindow("fuzz", nullptr, 0, 0, 64, 64);
  PGLContext* Context = Window ? CreateGLContext(Window) : nullptr;
  return Context && MakeGLContextCurrent(Window, Context);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace quendal;
  static const bool HaveContext = MakeContext();
  if (!HaveContext) std::abort();
  const std::string Path = fuzz::WriteInput(Data, Size, "font.fnt");
  try {
    int32_t TextureSize = -1;
    GLuint Texture = LoadFontTexture(Path, TextureSize);
    if (Texture == 0 || TextureSize < 0) std::abort();  // the file exists
    glDeleteTextures(1, &Texture);
  } catch (const fuzz::TRunErrorRaised&) {
  }
  return 0;
}
