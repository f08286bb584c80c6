/*
 * Builds the matrix of a camera that follows a focus point, and tests where world points land on
 * the screen. FollowViewMatrix multiplies the projection by the look-at matrix, so that a point is
 * moved into the eye's space first and projected second. ProjectPoint applies such a matrix to a
 * point, and InClearView judges the result. Matrices are stored by columns, with element (Row,
 * Col) at M[Col * 4 + Row].
 */
#include "common/e_view.h"

#include <cmath>

namespace quendal {

TMatrix4 IdentityMatrix() {
  TMatrix4 I;
  // Steps of 5 reach 0, 5, 10 and 15, the diagonal; the rest keep the values TMatrix4 starts with.
  for (int i = 0; i < 4; i++) I.M[i * 5] = 1;
  return I;
}

TMatrix4 MultiplyMatrices(const TMatrix4& A, const TMatrix4& B) {
  TMatrix4 C;
  for (int Col = 0; Col < 4; Col++)
    for (int Row = 0; Row < 4; Row++) {
      double Sum = 0;
      for (int k = 0; k < 4; k++) Sum += A.M[k * 4 + Row] * B.M[Col * 4 + k];
      C.M[Col * 4 + Row] = Sum;
    }
  return C;
}

TVector FollowEye(const TVector& Focus) {
  return MakeVector(Focus.X - 20, Focus.Y - 20, Focus.Z + 30);
}

// The target stays on the ground plane: the focus height only lifts the eye.
TVector FollowTarget(const TVector& Focus) { return MakeVector(Focus.X, Focus.Y, 0); }

TMatrix4 PerspectiveMatrix(double FieldOfView, double Aspect, double Near, double Far) {
  const double Radians = FieldOfView / 2 * 3.14159265358979323846 / 180;
  const double Cotangent = std::cos(Radians) / std::sin(Radians);
  TMatrix4 P;
  P.M[0] = Cotangent / Aspect;
  P.M[5] = Cotangent;
  P.M[10] = -(Far + Near) / (Far - Near);
  // Together with M[14] this sends depth Near to -1 and Far to +1 after the division by w, which
  // M[11] makes the distance ahead of the eye.
  P.M[11] = -1;
  P.M[14] = -2 * Near * Far / (Far - Near);
  return P;
}

namespace {

struct TDouble3 {
  double X, Y, Z;
};

TDouble3 Cross(const TDouble3& A, const TDouble3& B) {
  return {A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X};
}

// A zero vector comes back unchanged instead of as NaNs.
TDouble3 Normalized(const TDouble3& V) {
  const double L = std::sqrt(V.X * V.X + V.Y * V.Y + V.Z * V.Z);
  return L == 0 ? V : TDouble3{V.X / L, V.Y / L, V.Z / L};
}

}  // namespace

TMatrix4 LookAtMatrix(const TVector& Eye, const TVector& Target, const TVector& Up) {
  const TDouble3 Forward = Normalized({static_cast<double>(Target.X) - Eye.X,
                                       static_cast<double>(Target.Y) - Eye.Y,
                                       static_cast<double>(Target.Z) - Eye.Z});
  const TDouble3 Side = Normalized(Cross(Forward, {Up.X, Up.Y, Up.Z}));
  // Needs no normalizing: Side and Forward are perpendicular, and of unit length unless zero.
  const TDouble3 U = Cross(Side, Forward);
  TMatrix4 L = IdentityMatrix();
  // Forward is negated because the eye looks along -Z in its own space.
  const TDouble3 Rows[3] = {Side, U, {-Forward.X, -Forward.Y, -Forward.Z}};
  for (int r = 0; r < 3; r++) {
    L.M[0 * 4 + r] = Rows[r].X;
    L.M[1 * 4 + r] = Rows[r].Y;
    L.M[2 * 4 + r] = Rows[r].Z;
    // The rotation applied to the eye's move to the origin.
    L.M[3 * 4 + r] = -(Rows[r].X * Eye.X + Rows[r].Y * Eye.Y + Rows[r].Z * Eye.Z);
  }
  return L;
}

TMatrix4 FollowViewMatrix(const TVector& Focus, float Aspect) {
  return MultiplyMatrices(
      PerspectiveMatrix(ViewFieldOfView, Aspect, ViewNearPlane, ViewFarPlane),
      LookAtMatrix(FollowEye(Focus), FollowTarget(Focus), FollowUp));
}

TScreenPoint ProjectPoint(const TMatrix4& View, const TVector& P) {
  const double In[4] = {P.X, P.Y, P.Z, 1};
  double Out[4] = {};
  for (int Row = 0; Row < 4; Row++)
    for (int k = 0; k < 4; k++) Out[Row] += View.M[k * 4 + Row] * In[k];
  TScreenPoint S;
  // Behind the eye w is negative and the division mirrors the point, so X and Y can look on-screen
  // there; InFront tells the cases apart.
  S.InFront = Out[3] > 0;
  if (Out[3] != 0) {
    S.X = Out[0] / Out[3];
    S.Y = Out[1] / Out[3];
  }
  return S;
}

bool InClearView(const TScreenPoint& S) {
  const double Edge = 1 - ScreenBorder;
  return S.InFront && S.X > -Edge && S.X < Edge && S.Y > -Edge && S.Y < ProgressRowBottom;
}

}  // namespace quendal
