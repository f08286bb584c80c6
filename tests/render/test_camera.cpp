// The follow camera and the drawing helpers, against a real OpenGL context:
// matrices, texture-generation state and billboard corners read back from GL.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/e_view.h"
#include "gl_context.h"
#include "graphics/e_camera.h"

namespace quendal {
namespace {

using test::TGLContext;

// The expected vectors are written to four decimals, so rounding them is off by at most 0.00005,
// half of this tolerance.
constexpr float Eps4 = 1e-4f;

// Compares component by component. A Tolerance of 0 demands exact equality, which the texture
// tests can ask for because 0.25, 0.75 and 2 have exact float values that survive a change of
// sign.
void ExpectVector(const TVector& V, float X, float Y, float Z, float Tolerance = Eps4) {
  EXPECT_NEAR(V.X, X, Tolerance);
  EXPECT_NEAR(V.Y, Y, Tolerance);
  EXPECT_NEAR(V.Z, Z, Tolerance);
}

// Returns the matrix in OpenGL's column order: element (row r, column c) is at index 4 * c + r, so
// a translation sits at 12, 13 and 14.
std::vector<float> Matrix(GLenum Which) {
  std::vector<float> M(16);
  glGetFloatv(Which, M.data());
  return M;
}

void ExpectIdentity(const std::vector<float>& M, float Tolerance = 1e-6f) {
  // Indices 0, 5, 10 and 15, the multiples of 5, are the diagonal.
  for (int i = 0; i < 16; i++) EXPECT_NEAR(M[size_t(i)], i % 5 == 0 ? 1 : 0, Tolerance) << i;
}

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes GoogleTest skip the test body, so no test issues GL calls without
    // a context.
    ASSERT_TRUE(GL.Ok());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    // These two are globals that outlive the fixture's context, so they are cleared by hand to
    // keep one test's values out of the next.
    TextureTranslation = TVector{};
    TextureScale = TVector{};
  }
  TGLContext GL{32, 32};
};

TEST_F(CameraTest, FocusAtTheOrigin) {
  TCamera C;
  ApplyCamera(C);
  ExpectVector(C.Eye, -20, -20, 30);
  ExpectVector(C.Target, 0, 0, 0);
  ExpectVector(C.Up, 0, 0, 1);
  ExpectVector(BillboardAxisU, -0.7071f, 0.7071f, 0);
  ExpectVector(BillboardAxisV, -0.5145f, -0.5145f, -0.6860f);
}

TEST_F(CameraTest, FocusHeightOnlyLiftsTheEye) {
  TCamera C;
  C.Focus = MakeVector(0, 0, 1.5f);
  ApplyCamera(C);
  ExpectVector(C.Eye, -20, -20, 31.5f);
  ExpectVector(C.Target, 0, 0, 0);
  ExpectVector(BillboardAxisU, -0.7071f, 0.7071f, 0);
  // The raised eye looks down more steeply: the view direction is (-20, -20, 31.5) / 42.33, which
  // changes V, while U depends only on its horizontal part and stays the same.
  ExpectVector(BillboardAxisV, -0.5261f, -0.5261f, -0.6681f);
}

TEST_F(CameraTest, TargetStaysOnTheGround) {
  for (float Z : {-3.0f, 0.0f, 2.5f, 40.0f}) {
    // Each height starts from the identity, so the previous pass's view cannot influence this one.
    glLoadIdentity();
    TCamera C;
    C.Focus = MakeVector(4, 7, Z);
    ApplyCamera(C);
    ExpectVector(C.Target, 4, 7, 0);
    ExpectVector(C.Eye, -16, -13, Z + 30);
  }
}

TEST_F(CameraTest, ModelviewBecomesTheLookAt) {
  TCamera C;
  C.Focus = MakeVector(2, 3, 1);
  ApplyCamera(C);
  const auto Applied = Matrix(GL_MODELVIEW_MATRIX);
  glLoadIdentity();
  // The eye is the focus plus (-20, -20, 30), here (2 - 20, 3 - 20, 1 + 30); the target is the
  // focus with its height set to 0.
  gluLookAt(-18, -17, 31, 2, 3, 0, 0, 0, 1);
  const auto Expected = Matrix(GL_MODELVIEW_MATRIX);
  for (size_t i = 0; i < 16; i++) EXPECT_NEAR(Applied[i], Expected[i], 1e-5f) << i;
  // The target lands straight ahead on the view axis.
  const float* M = Applied.data();
  // The target's height is 0, so the third column (M[8], M[9]) drops out of the sums.
  const float X = M[0] * 2 + M[4] * 3 + M[12], Y = M[1] * 2 + M[5] * 3 + M[13];
  EXPECT_NEAR(X, 0, 1e-4f);
  EXPECT_NEAR(Y, 0, 1e-4f);
}

TEST_F(CameraTest, BillboardAxesAreUnitAndFaceTheViewer) {
  TCamera C;
  C.Focus = MakeVector(-5, 9, 3);
  ApplyCamera(C);
  const TVector& U = BillboardAxisU;
  const TVector& V = BillboardAxisV;
  EXPECT_NEAR(U.X * U.X + U.Y * U.Y + U.Z * U.Z, 1, 1e-5f);
  EXPECT_NEAR(V.X * V.X + V.Y * V.Y + V.Z * V.Z, 1, 1e-5f);
  EXPECT_NEAR(U.X * V.X + U.Y * V.Y + U.Z * V.Z, 0, 1e-5f);
  // This vector is not normalized: it is (-20, -20, 33), about 43 long, which scales up rounding
  // errors and is why the two checks below allow 1e-3 instead of 1e-5.
  const TVector View = MakeVector(C.Eye.X - C.Target.X, C.Eye.Y - C.Target.Y, C.Eye.Z - C.Target.Z);
  EXPECT_NEAR(U.X * View.X + U.Y * View.Y + U.Z * View.Z, 0, 1e-3f);
  EXPECT_NEAR(V.X * View.X + V.Y * View.Y + V.Z * View.Z, 0, 1e-3f);
  // U points to the screen's left, V toward its bottom.
  const auto Keep = Matrix(GL_MODELVIEW_MATRIX);
  // U and V are directions, so the matrix's translation is left out; only its rotation applies.
  auto EyeX = [&](const TVector& P) { return Keep[0] * P.X + Keep[4] * P.Y + Keep[8] * P.Z; };
  auto EyeY = [&](const TVector& P) { return Keep[1] * P.X + Keep[5] * P.Y + Keep[9] * P.Z; };
  EXPECT_LT(EyeX(U), -0.99f);
  EXPECT_LT(EyeY(V), -0.99f);
}

TEST_F(CameraTest, BillboardAxesComeFromTheCurrentMatrix) {
  // Any modelview: U and V follow its third row.
  glLoadIdentity();
  glRotatef(90, 1, 0, 0);  // the third row becomes (0, 1, 0)
  // The argument is the up vector. U is the third row crossed with it, (0, 1, 0) x (0, 0, 1) = (1,
  // 0, 0), and V is the third row crossed with U, (0, 0, -1).
  UpdateBillboardAxes(MakeVector(0, 0, 1));
  ExpectVector(BillboardAxisU, 1, 0, 0);
  ExpectVector(BillboardAxisV, 0, 0, -1);
}

TEST_F(CameraTest, BillboardIsADiamondOfFourTexturedCorners) {
  TCamera C;
  // Called only for the billboard axes it stores. They outlast the matrix changes below, which
  // make window coordinates a plain scaling of world coordinates.
  ApplyCamera(C);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The corners are unit vectors, so a box reaching 2 each way clips none of them.
  glOrtho(-2, 2, -2, 2, -2, 2);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // 400 pixels across 4 units give 100 per unit. The viewport may exceed the 32 x 32 context
  // because feedback mode produces no pixels.
  glViewport(0, 0, 400, 400);
  std::vector<float> Buffer(1000);
  // GL requires the buffer to be set before feedback mode is entered.
  glFeedbackBuffer(GLsizei(Buffer.size()), GL_3D_COLOR_TEXTURE, Buffer.data());
  glRenderMode(GL_FEEDBACK);
  DrawBillboard();
  // Leaving feedback mode returns the number of floats written, or a negative value if the buffer
  // overflowed, so the assertion below catches both an empty and an overflowing result.
  const int Count = glRenderMode(GL_RENDER);
  ASSERT_GT(Count, 0);
  // Corners in window units: x = (X + 2) * 100, y = (Y + 2) * 100.
  struct TCorner {
    float X, Y, Z, S, T;
  };
  std::vector<TCorner> Corners;
  for (int i = 0; i < Count;) {
    ASSERT_EQ(int(Buffer[size_t(i)]), GL_POLYGON_TOKEN);
    const int N = int(Buffer[size_t(i) + 1]);
    i += 2;
    // Each vertex takes 11 floats: x, y, z, four colour values and four texture coordinates, so s
    // and t are at 7 and 8.
    for (int k = 0; k < N; k++, i += 11) {
      const float* F = &Buffer[size_t(i)];
      // Window depth runs from 0 to 1 against world Z under this projection: V's Z of -0.686 gives
      // a depth of 0.6715, and (1 - 2 * 0.6715) * 2 is -0.686 again.
      Corners.push_back({F[0] / 100 - 2, F[1] / 100 - 2, (1 - 2 * F[2]) * 2, F[7], F[8]});
    }
  }
  // One quad, possibly split into two triangles: four distinct corners.
  ASSERT_GE(Corners.size(), 4u);
  const struct {
    TVector P;
    float S, T;
  } Expected[4] = {{BillboardAxisU, 0, 0},
                   {BillboardAxisV, 1, 0},
                   {NegateVector(BillboardAxisU), 1, 1},
                   {NegateVector(BillboardAxisV), 0, 1}};
  // Corners are looked up by position, not order, since a split quad repeats two of them. The
  // texture matrix is still the identity from SetUp, so s and t can be compared exactly.
  for (const auto& E : Expected) {
    bool Found = false;
    for (const TCorner& C : Corners)
      if (std::fabs(C.X - E.P.X) < 1e-2f && std::fabs(C.Y - E.P.Y) < 1e-2f &&
          std::fabs(C.Z - E.P.Z) < 1e-2f && C.S == E.S && C.T == E.T)
        Found = true;
    EXPECT_TRUE(Found) << "corner with texture (" << E.S << ", " << E.T << ")";
  }
}

TEST_F(CameraTest, TranslationUndoRestoresTheTextureMatrix) {
  glMatrixMode(GL_PROJECTION);  // any mode: the helpers end in modelview
  TranslateTexture(MakeVector(0.25f, -0.75f, 2));
  GLint Mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &Mode);
  EXPECT_EQ(Mode, GL_MODELVIEW);
  const auto Moved = Matrix(GL_TEXTURE_MATRIX);
  EXPECT_FLOAT_EQ(Moved[12], 0.25f);
  EXPECT_FLOAT_EQ(Moved[13], -0.75f);
  EXPECT_FLOAT_EQ(Moved[14], 2);
  ExpectVector(TextureTranslation, 0.25f, -0.75f, 2, 0);
  UndoTextureTranslation();
  ExpectIdentity(Matrix(GL_TEXTURE_MATRIX));
  // The undo negates the stored vector and then applies it, so it is only right once after each
  // TranslateTexture.
  ExpectVector(TextureTranslation, -0.25f, 0.75f, -2, 0);
  // A second undo applies the first vector again.
  UndoTextureTranslation();
  EXPECT_FLOAT_EQ(Matrix(GL_TEXTURE_MATRIX)[12], 0.25f);
  ExpectVector(TextureTranslation, 0.25f, -0.75f, 2, 0);
  // The modelview matrix is left alone.
  ExpectIdentity(Matrix(GL_MODELVIEW_MATRIX));
}

TEST_F(CameraTest, ScaleUndoAppliesTheReciprocals) {
  ScaleTexture(MakeVector(0.3f, 0.3f, 0.3f));
  EXPECT_FLOAT_EQ(Matrix(GL_TEXTURE_MATRIX)[0], 0.3f);
  UndoTextureScale();
  // The undo leaves the reciprocals in TextureScale: 1 / 0.3 = 3.3333.
  ExpectVector(TextureScale, 3.3333f, 3.3333f, 3.3333f);
  ExpectIdentity(Matrix(GL_TEXTURE_MATRIX), 1e-6f);
  GLint Mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &Mode);
  EXPECT_EQ(Mode, GL_MODELVIEW);
}

TEST_F(CameraTest, ThePiecesSequenceLeavesTheTextureMatrixAsItWas) {
  // Translate, scale, undo the scale, undo the translation: back to start.
  glMatrixMode(GL_TEXTURE);
  // A start other than the identity tells a true undo from a mere reset of the matrix.
  glTranslatef(0.1f, 0.2f, 0);  // whatever was there before
  glMatrixMode(GL_MODELVIEW);
  const auto Before = Matrix(GL_TEXTURE_MATRIX);
  const float Phase = 1.234f;
  TranslateTexture(MakeVector(std::cos(Phase), std::sin(Phase), 0));
  ScaleTexture(MakeVector(0.3f, 0.3f, 0.3f));
  const auto During = Matrix(GL_TEXTURE_MATRIX);
  // Texture coordinate s becomes 0.3 s + cos(phase) (+ what was there).
  EXPECT_NEAR(During[0], 0.3f, 1e-6f);
  EXPECT_NEAR(During[12], 0.1f + std::cos(Phase), 1e-5f);
  // The scale must be undone first, being the last applied. In the other order a shift of 0.7 *
  // cos(phase), about 0.23 here, would remain in s.
  UndoTextureScale();
  UndoTextureTranslation();
  const auto After = Matrix(GL_TEXTURE_MATRIX);
  for (size_t i = 0; i < 16; i++) EXPECT_NEAR(After[i], Before[i], 1e-5f) << i;
}

// The level tools judge the view with the plain arithmetic of e_view; GLU
// makes the same matrices, and so does the camera the frame applies.
TEST_F(CameraTest, SharedArithmeticMatchesGlu) {
  const TVector Foci[] = {MakeVector(0, 0, 0), MakeVector(5, 7, 0.58f), MakeVector(-3, 12, 2.5f)};
  for (const TVector& F : Foci) {
    const TVector Eye = FollowEye(F), Target = FollowTarget(F);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30, 4.0 / 3, 0.1, 300);
    const std::vector<float> P = Matrix(GL_PROJECTION_MATRIX);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(Eye.X, Eye.Y, Eye.Z, Target.X, Target.Y, Target.Z, 0, 0, 1);
    const std::vector<float> L = Matrix(GL_MODELVIEW_MATRIX);
    const TMatrix4 SharedP = PerspectiveMatrix(30, 4.0 / 3, 0.1, 300);
    const TMatrix4 SharedL = LookAtMatrix(Eye, Target, FollowUp);
    for (int i = 0; i < 16; i++) {
      // Comparing index by index also holds TMatrix4 to OpenGL's column order.
      EXPECT_NEAR(SharedP.M[i], P[size_t(i)], 1e-5) << i;
      EXPECT_NEAR(SharedL.M[i], L[size_t(i)], 1e-4) << i;
    }
    // The camera loads the same look-at.
    glLoadIdentity();
    TCamera C;
    C.Focus = F;
    ApplyCamera(C);
    const std::vector<float> Applied = Matrix(GL_MODELVIEW_MATRIX);
    for (int i = 0; i < 16; i++) EXPECT_NEAR(Applied[size_t(i)], L[size_t(i)], 1e-4) << i;
    // A point projects where GL puts it.
    const TScreenPoint S = ProjectPoint(FollowViewMatrix(F, 4.0f / 3), MakeVector(F.X + 6, F.Y + 4, 1));
    double M[16], Q[16], X, Y, Z;
    for (int i = 0; i < 16; i++) {
      M[i] = L[size_t(i)];
      Q[i] = P[size_t(i)];
    }
    // With a 2 x 2 viewport gluProject returns the normalized coordinate plus 1, so subtracting 1
    // below gives the -1 to 1 range of ProjectPoint.
    const GLint Viewport[4] = {0, 0, 2, 2};
    ASSERT_TRUE(gluProject(F.X + 6, F.Y + 4, 1, M, Q, Viewport, &X, &Y, &Z));
    EXPECT_NEAR(S.X, X - 1, 1e-4);
    EXPECT_NEAR(S.Y, Y - 1, 1e-4);
    EXPECT_TRUE(S.InFront);
  }
}

}  // namespace
}  // namespace quendal
