// gl_feedback.h -- what a piece of drawing code sends to OpenGL, captured in
// feedback mode: every polygon with its window coordinates, colours and
// texture coordinates, after transformation, clipping and lighting.
#pragma once

#include <functional>
#include <vector>

namespace quendal::test {

struct TFeedbackVertex {
  float X = 0, Y = 0, Z = 0;        // window coordinates (Z in 0 .. 1)
  float R = 0, G = 0, B = 0, A = 0;  // the vertex colour (lit when lighting is on)
  float S = 0, T = 0;                // texture coordinates after the texture matrix
};

struct TFeedbackPolygon {
  std::vector<TFeedbackVertex> Vertices;
  // The mean of the vertices' window coordinates.
  TFeedbackVertex Centre() const;
};

// Runs Draw in feedback mode and returns the polygons it produced, in order.
// Points, lines and bitmaps are left out. A quad may come back as one
// polygon or as two triangles, as the driver chooses.
std::vector<TFeedbackPolygon> CapturePolygons(const std::function<void()>& Draw);

}  // namespace quendal::test
