/*
 * Builds the small value records and works on them component by component, keeping no state
 * between calls.
 */
#include "common/e_types.h"

#include <cmath>

namespace quendal {

TVector MakeVector(float X, float Y, float Z) { return TVector{X, Y, Z}; }

TVector NegateVector(const TVector& V) { return TVector{-V.X, -V.Y, -V.Z}; }

// Squares in double, so that large components do not overflow a float; (3, 4, 0) has length 5 and
// becomes (0.6, 0.8, 0).
void NormalizeVector(TVector& V) {
  // The length is rounded to single precision before the three divisions.
  const float Length = static_cast<float>(
      std::sqrt(double(V.X) * V.X + double(V.Y) * V.Y + double(V.Z) * V.Z));
  V.X /= Length;
  V.Y /= Length;
  V.Z /= Length;
}

TVector CrossProduct(const TVector& A, const TVector& B) {
  return TVector{A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z,
                 A.X * B.Y - A.Y * B.X};
}

bool NearInPlane(const TVector& A, const TVector& B, float Tolerance) {
  return std::fabs(A.X - B.X) <= Tolerance && std::fabs(A.Y - B.Y) <= Tolerance;
}

TColor MakeColor(float R, float G, float B, float A) { return TColor{R, G, B, A}; }

TGridPoint MakeGridPoint(int32_t Row, int32_t Col) { return TGridPoint{Row, Col}; }

// Takes the corners as given, unsorted: a First beyond Last makes an empty area.
TArea MakeArea(const TGridPoint& First, const TGridPoint& Last) {
  return TArea{First.Row, First.Col, Last.Row, Last.Col};
}

// With three items, 3 becomes 4 and wraps to 1.
void SelectNext(TSelect& S) {
  S.Index = S.Index + 1;
  if (S.Index > static_cast<int32_t>(S.Items.size())) S.Index = 1;
}

}  // namespace quendal
