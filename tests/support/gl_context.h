// gl_context.h -- a real OpenGL context for render tests, made by the game's
// own window seam: a hidden game window (of SDL's offscreen driver on Mesa,
// or an X window when a display is given) with the game's pixel format, and
// a context current on it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/p_window.h"

namespace quendal::test {

struct TPixel {
  uint8_t R = 0, G = 0, B = 0, A = 0;
};

class TGLContext {
 public:
  TGLContext(int Width = 256, int Height = 256);
  ~TGLContext();
  TGLContext(const TGLContext&) = delete;
  TGLContext& operator=(const TGLContext&) = delete;

  bool Ok() const { return Context != nullptr; }
  int Width() const { return W; }
  int Height() const { return H; }
  // The back buffer's pixel at (X, Y), X from the left and Y from the bottom.
  TPixel Pixel(int X, int Y) const;
  // Every pixel of the back buffer, bottom row first.
  std::vector<TPixel> Pixels() const;
  // Writes the back buffer as a binary PPM (for looking at a failure).
  void SavePPM(const char* FileName) const;

 private:
  PWindow* Window = nullptr;
  PGLContext* Context = nullptr;
  int W, H;
};

}  // namespace quendal::test
