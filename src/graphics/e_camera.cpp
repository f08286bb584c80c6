#include "graphics/e_camera.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "common/e_view.h"

namespace quendal {

TCamera Camera = [] {
  TCamera C;
  C.FieldOfView = ViewFieldOfView;
  C.NearPlane = ViewNearPlane;
  C.FarPlane = ViewFarPlane;
  return C;
}();

TVector BillboardAxisU;
TVector BillboardAxisV;
TVector TextureTranslation;
TVector TextureScale;

void ApplyCamera(TCamera& C) {
  // The eye and target the level tools judge the view by. GLU's look-at is
  // kept for the frame itself: LookAtMatrix equals it to float precision,
  // and the stored pictures were shot with GLU's rounding.
  C.Eye = FollowEye(C.Focus);
  C.Target = FollowTarget(C.Focus);
  C.Up = FollowUp;
  gluLookAt(C.Eye.X, C.Eye.Y, C.Eye.Z, C.Target.X, C.Target.Y, C.Target.Z, C.Up.X, C.Up.Y,
            C.Up.Z);
  UpdateBillboardAxes(C.Up);
}

void UpdateBillboardAxes(const TVector& Up) {
  float M[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, M);
  // The third row of the rotation (plus the projective row, zero after a
  // look-at) is the direction from the target toward the eye.
  TVector D = MakeVector(M[2] + M[3], M[6] + M[7], M[10] + M[11]);
  NormalizeVector(D);
  BillboardAxisU = CrossProduct(D, Up);
  NormalizeVector(BillboardAxisU);
  BillboardAxisV = CrossProduct(D, BillboardAxisU);
  NormalizeVector(BillboardAxisV);
}

void DrawBillboard() {
  const TVector& U = BillboardAxisU;
  const TVector& V = BillboardAxisV;
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(U.X, U.Y, U.Z);
  glTexCoord2f(1, 0);
  glVertex3f(V.X, V.Y, V.Z);
  glTexCoord2f(1, 1);
  glVertex3f(-U.X, -U.Y, -U.Z);
  glTexCoord2f(0, 1);
  glVertex3f(-V.X, -V.Y, -V.Z);
  glEnd();
}

void ApplyColor(const TColor& C) { glColor4f(C.R, C.G, C.B, C.A); }

void BindTexture(uint32_t Texture) { glBindTexture(GL_TEXTURE_2D, Texture); }

void SetLinearFiltering() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}

void SetNearestFiltering() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
}

void SetSphereMapping(bool Enabled) {
  glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
  glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
  if (Enabled) {
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
  } else {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
  }
}

void TranslateTexture(const TVector& V) {
  glMatrixMode(GL_TEXTURE);
  glTranslatef(V.X, V.Y, V.Z);
  glMatrixMode(GL_MODELVIEW);
  TextureTranslation = V;
}

void UndoTextureTranslation() { TranslateTexture(NegateVector(TextureTranslation)); }

void ScaleTexture(const TVector& V) {
  glMatrixMode(GL_TEXTURE);
  glScalef(V.X, V.Y, V.Z);
  glMatrixMode(GL_MODELVIEW);
  TextureScale = V;
}

void UndoTextureScale() {
  // A zero component gives an infinite factor (floating-point faults are
  // masked); no caller undoes such a scale.
  ScaleTexture(MakeVector(1 / TextureScale.X, 1 / TextureScale.Y, 1 / TextureScale.Z));
}

TViewVolume CurrentViewVolume() {
  float P[16], M[16], C[16];
  glGetFloatv(GL_PROJECTION_MATRIX, P);
  glGetFloatv(GL_MODELVIEW_MATRIX, M);
  // C = P x M, column-major like GL's own.
  for (int Col = 0; Col < 4; Col++)
    for (int Row = 0; Row < 4; Row++) {
      float Sum = 0;
      for (int k = 0; k < 4; k++) Sum += P[k * 4 + Row] * M[Col * 4 + k];
      C[Col * 4 + Row] = Sum;
    }
  // A point is inside when -w <= x, y, z <= w in clip space: each plane is
  // the fourth row of C plus or minus one of the first three.
  TViewVolume V;
  for (int Axis = 0; Axis < 3; Axis++)
    for (int Side = 0; Side < 2; Side++) {
      const float Sign = Side == 0 ? 1.0f : -1.0f;
      float* Plane = V.Planes[Axis * 2 + Side];
      for (int k = 0; k < 4; k++) Plane[k] = C[k * 4 + 3] + Sign * C[k * 4 + Axis];
    }
  return V;
}

bool BoxOutside(const TViewVolume& V, const TVector& Low, const TVector& High) {
  for (const auto& Plane : V.Planes) {
    // The box's corner farthest along the plane's normal.
    const float X = Plane[0] >= 0 ? High.X : Low.X;
    const float Y = Plane[1] >= 0 ? High.Y : Low.Y;
    const float Z = Plane[2] >= 0 ? High.Z : Low.Z;
    if (Plane[0] * X + Plane[1] * Y + Plane[2] * Z + Plane[3] < 0) return true;
  }
  return false;
}

}  // namespace quendal
