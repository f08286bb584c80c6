// e_view.h -- the follow camera's geometry as plain arithmetic: where the eye
// stands for a focus, the perspective and look-at matrices the frame loads,
// and where a point of the world lands on the screen. The game draws with
// these matrices and the level tools judge what a player sees with the same
// ones, so both agree without a graphics context.
#pragma once

#include "common/e_types.h"

namespace quendal {

// A 4 x 4 matrix in OpenGL's column-major order: element (row r, column c)
// is M[c * 4 + r].
struct TMatrix4 {
  double M[16] = {};
};

TMatrix4 IdentityMatrix();
TMatrix4 MultiplyMatrices(const TMatrix4& A, const TMatrix4& B);  // A x B

// The lens of the view camera.
inline constexpr float ViewFieldOfView = 30.0f;  // vertical, degrees
inline constexpr float ViewNearPlane = 0.1f;
inline constexpr float ViewFarPlane = 300.0f;
// The screen shape the level tools judge a view by: 1024 x 768, the
// narrowest the game's display modes have, so a wider screen shows more.
inline constexpr float ViewReferenceAspect = 4.0f / 3.0f;

// The eye stands 20 units back along X and Y and 30 above the focus; it looks
// at the focus dropped to the ground (Z = 0), with Z up.
TVector FollowEye(const TVector& Focus);
TVector FollowTarget(const TVector& Focus);
inline constexpr TVector FollowUp{0, 0, 1};

// The matrix gluPerspective makes: vertical field of view in degrees.
TMatrix4 PerspectiveMatrix(double FieldOfView, double Aspect, double Near, double Far);
// The matrix gluLookAt makes.
TMatrix4 LookAtMatrix(const TVector& Eye, const TVector& Target, const TVector& Up);
// The projection times the look-at of the view camera following Focus on a
// screen of the given aspect.
TMatrix4 FollowViewMatrix(const TVector& Focus, float Aspect);

// Where a point lands: X and Y from -1 (left, bottom) to 1 (right, top) when
// it is on the screen; InFront false when it lies behind the eye.
struct TScreenPoint {
  double X = 0, Y = 0;
  bool InFront = false;
};
TScreenPoint ProjectPoint(const TMatrix4& View, const TVector& P);

// The overlay's row of progress cubes, in the overlay's -1 .. 1 units: its
// centre line, half the spacing's span from the middle to the last cube's
// centre, and how far a spinning cube with its glow reaches from its centre.
inline constexpr float ProgressRowY = 0.85f;
inline constexpr float ProgressCubeSpacing = 1.0f / 15;
inline constexpr float ProgressCubeScale = 0.02f;
inline constexpr float ProgressGlowScale = 1.3f;
inline constexpr float ProgressCubeReach = ProgressCubeScale * ProgressGlowScale * 1.7321f;
// The lowest screen Y the progress row, and the text beside it, cover.
inline constexpr float ProgressRowBottom = ProgressRowY - ProgressCubeReach;
// The border strips' thickness; a point within it of an edge is under the border.
inline constexpr float ScreenBorder = 0.03f;

// True when a point on the screen lies inside the picture, clear of the
// border and below the progress row (which spans the screen's top band).
bool InClearView(const TScreenPoint& S);

}  // namespace quendal
