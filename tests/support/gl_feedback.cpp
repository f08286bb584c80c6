/*
 * Runs drawing code in OpenGL's feedback mode and turns the stream of floats it leaves into
 * polygons. The buffer has to be registered before the mode is entered, and leaving the mode gives
 * the number of floats written. The stream is then walked token by token, each token telling how
 * many floats follow it.
 */
#include "gl_feedback.h"

#include <GL/gl.h>

namespace quendal::test {

TFeedbackVertex TFeedbackPolygon::Centre() const {
  TFeedbackVertex C;
  // Without vertices the result is all zeros, not a division by zero.
  if (Vertices.empty()) return C;
  for (const TFeedbackVertex& V : Vertices) {
    C.X += V.X, C.Y += V.Y, C.Z += V.Z;
    C.R += V.R, C.G += V.G, C.B += V.B, C.A += V.A;
    C.S += V.S, C.T += V.T;
  }
  const float N = static_cast<float>(Vertices.size());
  C.X /= N, C.Y /= N, C.Z /= N, C.R /= N, C.G /= N, C.B /= N, C.A /= N, C.S /= N, C.T /= N;
  return C;
}

std::vector<TFeedbackPolygon> CapturePolygons(const std::function<void()>& Draw) {
  // Grown until the drawing fits: glRenderMode returns -1 on overflow.
  for (size_t Size = 1 << 16;; Size *= 4) {
    std::vector<GLfloat> Buffer(Size);
    glFeedbackBuffer(static_cast<GLsizei>(Size), GL_3D_COLOR_TEXTURE, Buffer.data());
    glRenderMode(GL_FEEDBACK);
    Draw();
    const GLint Count = glRenderMode(GL_RENDER);
    // Draw runs again with a buffer four times as large (65536 floats, then 262144), so it must be
    // repeatable.
    if (Count < 0) continue;
    std::vector<TFeedbackPolygon> Polygons;
    constexpr int VertexFloats = 11;  // x y z, r g b a, s t r q
    auto Skip = [&](GLint& i, int Vertices) { i += Vertices * VertexFloats; };
    for (GLint i = 0; i < Count;) {
      const GLint Token = static_cast<GLint>(Buffer[i++]);
      if (Token == GL_POLYGON_TOKEN) {
        // A polygon carries its vertex count after the token: a triangle takes 2 + 3 * 11 = 35
        // floats.
        const int N = static_cast<int>(Buffer[i++]);
        TFeedbackPolygon P;
        for (int v = 0; v < N; v++, i += VertexFloats) {
          const GLfloat* p = &Buffer[i];
          P.Vertices.push_back({p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]});
        }
        Polygons.push_back(P);
      } else if (Token == GL_POINT_TOKEN || Token == GL_BITMAP_TOKEN ||
                 Token == GL_DRAW_PIXEL_TOKEN || Token == GL_COPY_PIXEL_TOKEN) {
        Skip(i, 1);
      } else if (Token == GL_LINE_TOKEN || Token == GL_LINE_RESET_TOKEN) {
        Skip(i, 2);
      } else if (Token == GL_PASS_THROUGH_TOKEN) {
        i++;
      } else {
        break;  // not a token we know: stop rather than misread
      }
    }
    return Polygons;
  }
}

}  // namespace quendal::test
