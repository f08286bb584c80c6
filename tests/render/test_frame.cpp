// One frame read back from a real context at 400 x 300 (the 4:3 shape of the
// usual display modes): the background, the border, the quadrant marker, the
// progress row of cubes, the frame rate and the visit counter.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/e_clock.h"
#include "common/e_input.h"
#include "game_drawing.h"
#include "gl_context.h"
#include "graphics/e_camera.h"
#include "graphics/e_font.h"
#include "graphics/e_models.h"
#include "graphics/e_screen.h"
#include "graphics/e_textures.h"
#include "platform/p_time.h"
#include "shell/e_light.h"
#include "shell/e_main.h"
#include "shell/e_render.h"
#include "test_support.h"
#include "world/e_level.h"
#include "world/e_map.h"
#include "world/e_player.h"

using namespace quendal;
using namespace quendal::test;

namespace {

constexpr int W = 400, H = 300;

// The background (0.28, 0.25, 0.2) in bytes.
constexpr TPixel Back{71, 64, 51, 255};

bool IsBack(const TPixel& P) {
  return std::abs(P.R - Back.R) <= 1 && std::abs(P.G - Back.G) <= 1 && std::abs(P.B - Back.B) <= 1;
}

// White at Alpha over the background, blended by source alpha.
TPixel WhiteOverBack(float Alpha) {
  auto Mix = [&](uint8_t C) {
    return static_cast<uint8_t>(std::lround(255 * Alpha + C * (1 - Alpha)));
  };
  return {Mix(Back.R), Mix(Back.G), Mix(Back.B), 255};
}

void ExpectPixel(const TPixel& P, const TPixel& Want, const std::string& What) {
  EXPECT_NEAR(P.R, Want.R, 2) << What;
  EXPECT_NEAR(P.G, Want.G, 2) << What;
  EXPECT_NEAR(P.B, Want.B, 2) << What;
}

// A small level: a 3 x 3 floor with the start and an exit.
const char* const SmallLevel =
    "Frame\nthe overlay\n10\n0\n3 3\n--\n"
    "   1P0  1.0  1.0\n"
    "   1.0  1.0  1.0\n"
    "   1.0  1.0  1E0\n";

// The game's start-up drawing state in a 400 x 300 context: meshes, textures,
// lighting, font and background of the run folder, no menus, no level.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GL.Ok());
    Previous = std::filesystem::current_path();
    std::filesystem::current_path(RunDir());
    OpenGameDrawing(W, H);
    Mouse = TMouse();
    TotalTime = 0;
    // The frame-rate window lies far ahead: no refresh during the test.
    FpsTick = TickCount() + 100000;
    FpsText.clear();
  }
  void TearDown() override {
    if (InGame) EndLevel();
    Font.reset();
    std::filesystem::current_path(Previous);
  }
  void Draw() {
    BeginFrame();
    RenderScene();
  }
  void StartSmallLevel(int Count, int Limit) {
    ASSERT_TRUE(StartLevel(Dir.Write("level.txt", SmallLevel)));
    Camera.Focus = Player->Position;
    Map->VisitCount = Count;
    Map->VisitLimit = Limit;
  }
  // Text pixels in the top-left corner, between the given rows: golden
  // yellow, well away from the background.
  int GoldenPixels(int Y0, int Y1) const {
    int N = 0;
    for (int y = Y0; y <= Y1; y++)
      for (int x = 4; x < 120; x++) {
        const TPixel P = GL.Pixel(x, y);
        N += P.R > Back.R + 60 && P.R > P.B + 90;
      }
    return N;
  }
  TGLContext GL{W, H};
  TTempDir Dir;
  std::filesystem::path Previous;
};

// The screen positions of the progress cubes: ((i - 12.5) / 15, 0.85).
int CubeX(int i) { return static_cast<int>(std::lround((1 + (i - 12.5) / 15) * W / 2)); }
constexpr int CubeY = static_cast<int>(1.85 * H / 2);

// Orange (1, 0.7, 0.1) keeps far more red than blue after lighting and glow;
// grey (0.5) keeps them near each other.
bool IsOrange(const TPixel& P) { return P.R > P.B + 100; }
bool IsGrey(const TPixel& P) { return P.R < P.B + 60 && P.R > Back.R; }

}  // namespace

TEST_F(FrameTest, WithoutALevelOnlyBackgroundBorderMarkerAndText) {
  Mouse.X = 0.5f, Mouse.Y = 0.5f;
  Draw();
  Draw();  // the second frame blends as the first one's text left it
  // The border: 3 pixels on every side (0.015 of the width, 0.015 x aspect of
  // the height), white at 0.6.
  const TPixel Border = WhiteOverBack(0.6f);
  ExpectPixel(GL.Pixel(200, 1), Border, "bottom");
  ExpectPixel(GL.Pixel(200, H - 2), Border, "top");
  ExpectPixel(GL.Pixel(1, 150), Border, "left");
  ExpectPixel(GL.Pixel(W - 2, 150), Border, "right");
  EXPECT_TRUE(IsBack(GL.Pixel(200, 4)));
  EXPECT_TRUE(IsBack(GL.Pixel(4, 150)));
  EXPECT_TRUE(IsBack(GL.Pixel(200, 150)));
  // The top-right marker, white at 0.2, with legs of 50 pixels both ways.
  const TPixel Marker = WhiteOverBack(0.2f);
  ExpectPixel(GL.Pixel(W - 10, H - 10), Marker, "marker near its corner");
  ExpectPixel(GL.Pixel(W - 40, H - 6), Marker, "marker along the top");
  ExpectPixel(GL.Pixel(W - 6, H - 40), Marker, "marker along the side");
  EXPECT_TRUE(IsBack(GL.Pixel(W - 60, H - 6)));
  EXPECT_TRUE(IsBack(GL.Pixel(W - 6, H - 60)));
  // No progress row, and no 3-D scene: the depth test stayed off.
  for (int i = 1; i <= 24; i++) EXPECT_TRUE(IsBack(GL.Pixel(CubeX(i), CubeY))) << i;
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  // Nothing printed yet: the frame-rate text is empty until a second passed.
  EXPECT_EQ(GoldenPixels(H - 30, H - 4), 0);
}

// Only the corner of the cursor's quadrant is lit; on the left half of the
// middle row none is, on the right half the top-right one.
TEST_F(FrameTest, MarkerFollowsTheCursorQuadrant) {
  struct TCase {
    float X, Y;
    int Lit;  // 0 none, 1 top left, 2 top right, 3 bottom left, 4 bottom right
  } Cases[] = {{0.5f, 0.5f, 2},   {-0.5f, 0.5f, 1}, {-0.5f, -0.5f, 3}, {0.5f, -0.5f, 4},
               {0, 0, 2},         {-0.5f, 0, 0},    {-0.001f, 0, 0},   {0.5f, 0, 2},
               {0, -0.5f, 4},     {0, 0.5f, 2},     {-1, 1, 1},        {1, -1, 4}};
  const int CornerX[] = {0, 10, W - 10, 10, W - 10};
  const int CornerY[] = {0, H - 10, H - 10, 10, 10};
  const TPixel Marker = WhiteOverBack(0.2f);
  for (const TCase& C : Cases) {
    Mouse.X = C.X, Mouse.Y = C.Y;
    Draw();
    Draw();
    for (int Corner = 1; Corner <= 4; Corner++) {
      const TPixel P = GL.Pixel(CornerX[Corner], CornerY[Corner]);
      if (Corner == C.Lit)
        ExpectPixel(P, Marker, "lit corner for " + std::to_string(C.X) + "," + std::to_string(C.Y));
      else
        EXPECT_TRUE(IsBack(P)) << "corner " << Corner << " for " << C.X << "," << C.Y;
    }
  }
}

TEST_F(FrameTest, FrameRateTextIsGoldenAtTheTopLeft) {
  FpsText = "fps 60";
  Draw();
  EXPECT_GT(GoldenPixels(H - 20, H - 4), 10);
  // And the visit counter only with a level.
  EXPECT_EQ(GoldenPixels(H - 26, H - 21), 0);
}

// Filled = Trunc(VisitCount / (VisitLimit + 1) x 25) orange cubes, at most
// the 24 of the row; a limit of -1 divides by zero and fills none; the
// extremes of the two counts neither wrap nor overflow.
TEST_F(FrameTest, ProgressRowCountsTheVisits) {
  struct TCase {
    int Count, Limit, Orange;
  } Cases[] = {{0, 10, 0},  {5, 10, 11},  {11, 10, 24}, {10, 10, 22}, {24, 24, 24},
               {23, 24, 23}, {0, -1, 0},  {3, -1, 0},   {1, 0, 24},   {3, -3, 0},
               {2000000000, 0, 24}, {5, -2147483647, 0}, {5, 2147483647, 0},
               {2147483647, 2147483647, 24}};
  for (const TCase& C : Cases) {
    EXPECT_EQ(FilledCubes(C.Count, C.Limit), C.Orange) << C.Count << "/" << C.Limit;
    StartSmallLevel(C.Count, C.Limit);
    Draw();
    for (int i = 1; i <= ProgressCubes; i++) {
      const TPixel P = GL.Pixel(CubeX(i), CubeY);
      if (i <= C.Orange)
        EXPECT_TRUE(IsOrange(P)) << "cube " << i << " of " << C.Count << "/" << C.Limit << ": "
                                 << int(P.R) << "," << int(P.G) << "," << int(P.B);
      else
        EXPECT_TRUE(IsGrey(P)) << "cube " << i << " of " << C.Count << "/" << C.Limit << ": "
                               << int(P.R) << "," << int(P.G) << "," << int(P.B);
    }
    // Between two cubes: no cube.
    EXPECT_FALSE(IsOrange(GL.Pixel((CubeX(3) + CubeX(4)) / 2, CubeY)));
  }
}

TEST_F(FrameTest, VisitCounterUnderTheFrameRate) {
  FpsText = "fps 60";
  StartSmallLevel(3, 12);
  Draw();
  EXPECT_GT(GoldenPixels(H - 20, H - 4), 10);   // the frame rate at 0.95
  EXPECT_GT(GoldenPixels(H - 26, H - 21), 3);   // "3 of 12" at 0.9
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
}

TEST_F(FrameTest, ProjectionsLeaveAnIdentityModelview) {
  GLint Mode = 0;
  GLfloat M[16], P[16];
  glMatrixMode(GL_MODELVIEW);
  glTranslatef(1, 2, 3);
  SetOrtho();
  glGetIntegerv(GL_MATRIX_MODE, &Mode);
  glGetFloatv(GL_MODELVIEW_MATRIX, M);
  glGetFloatv(GL_PROJECTION_MATRIX, P);
  EXPECT_EQ(Mode, GL_MODELVIEW);
  for (int i = 0; i < 16; i++) EXPECT_FLOAT_EQ(M[i], i % 5 == 0 ? 1 : 0) << i;
  EXPECT_FLOAT_EQ(P[0], 1);
  EXPECT_FLOAT_EQ(P[5], 1);
  EXPECT_FLOAT_EQ(P[10], -1);
  glTranslatef(1, 2, 3);
  SetPerspective(Camera);
  glGetIntegerv(GL_MATRIX_MODE, &Mode);
  glGetFloatv(GL_MODELVIEW_MATRIX, M);
  glGetFloatv(GL_PROJECTION_MATRIX, P);
  EXPECT_EQ(Mode, GL_MODELVIEW);
  for (int i = 0; i < 16; i++) EXPECT_FLOAT_EQ(M[i], i % 5 == 0 ? 1 : 0) << i;
  // 30 degrees vertically at aspect 4:3: cot(15 degrees) = 3.7321.
  EXPECT_NEAR(P[5], 3.7320508f, 1e-4);
  EXPECT_NEAR(P[0], 3.7320508f / (4.0f / 3), 1e-4);
  EXPECT_NEAR(P[14], -2 * 300 * 0.1 / (300 - 0.1), 1e-4);
  glTranslatef(1, 2, 3);
  EndFrame();
  glGetFloatv(GL_MODELVIEW_MATRIX, M);
  for (int i = 0; i < 16; i++) EXPECT_FLOAT_EQ(M[i], i % 5 == 0 ? 1 : 0) << i;
}

TEST_F(FrameTest, LightFallsStraightDownInWorldSpace) {
  GLfloat Ambient[4], Diffuse[4], Specular[4], MatSpecular[4], Shininess = -1;
  glGetLightfv(GL_LIGHT0, GL_AMBIENT, Ambient);
  glGetLightfv(GL_LIGHT0, GL_DIFFUSE, Diffuse);
  glGetLightfv(GL_LIGHT0, GL_SPECULAR, Specular);
  glGetMaterialfv(GL_FRONT, GL_SPECULAR, MatSpecular);
  glGetMaterialfv(GL_FRONT, GL_SHININESS, &Shininess);
  EXPECT_FLOAT_EQ(Ambient[0], 0.2f);
  EXPECT_FLOAT_EQ(Ambient[1], 0.15f);
  EXPECT_FLOAT_EQ(Ambient[2], 0);
  EXPECT_FLOAT_EQ(Diffuse[1], 1);
  EXPECT_FLOAT_EQ(Specular[0], 0);
  EXPECT_FLOAT_EQ(MatSpecular[1], 0.5f);
  EXPECT_FLOAT_EQ(Shininess, 0);  // 150 is refused: the default stays
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
  EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
  // Sent after the camera: stored in eye space as the camera turns (0, 0, 5, 0).
  SetPerspective(Camera);
  ApplyCamera(Camera);
  SetLightPosition();
  GLfloat Sent[4], View[16];
  glGetLightfv(GL_LIGHT0, GL_POSITION, Sent);
  glGetFloatv(GL_MODELVIEW_MATRIX, View);
  for (int r = 0; r < 4; r++) EXPECT_NEAR(Sent[r], View[8 + r] * 5, 1e-4) << r;
  EXPECT_FLOAT_EQ(Sent[3], 0);
}

namespace {

// The progress row as it was drawn with a blending by source alpha for each
// copy: the solid cube over what is behind it (LEQUAL), then its larger glow
// copy added (LESS). The picture DrawProgressBar must keep.
void SourceAlphaProgressRow() {
  glEnable(GL_DEPTH_TEST);
  const int32_t Filled = FilledCubes(Map->VisitCount, Map->VisitLimit);
  for (int32_t i = 1; i <= ProgressCubes; i++) {
    if (i > Filled)
      glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
    else
      glColor4f(1.0f, 0.7f, 0.1f, 1.0f);
    glPushMatrix();
    glTranslatef((i - 12.5f) / 15, 0.85f, 0);
    glRotatef(5.0f * i + TotalTime * 0.12f, 1, 1, 1);
    glScalef(0.02f, 0.02f, 0.02f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthFunc(GL_LEQUAL);
    glCallList(CubeList);
    glScalef(1.3f, 1.3f, 1.3f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDepthFunc(GL_LESS);
    glCallList(CubeList);
    glPopMatrix();
  }
  glDisable(GL_DEPTH_TEST);
}

// The overlay's start as RenderScene has it in a level (lit, blended, flat
// projection), the row drawn by Row, then the border drawn in the blending
// the row left behind. The whole window, bottom row first.
template <typename TRow>
std::vector<TPixel> RowAndBorder(const TGLContext& GL, TRow Row) {
  BeginFrame();
  glEnable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  SetOrtho();
  Row();
  glDisable(GL_LIGHTING);
  DrawScreenFrame();
  glFinish();
  return GL.Pixels();
}

bool Near(const TPixel& A, const TPixel& B, int By) {
  return std::abs(A.R - B.R) <= By && std::abs(A.G - B.G) <= By && std::abs(A.B - B.B) <= By;
}

}  // namespace

// Drawn at the game's size, the row of cubes under one blending looks as it
// did with a blending per copy: the glow still adds to the solid cube and to
// what lies behind, a neighbour's glow still overlaps the next cube the same
// way, and the border after the row is blended as before. Only pixels where
// two surfaces meet at the same depth may come out otherwise.
TEST(ProgressRow, LooksAsWithABlendingPerCopy) {
  constexpr int GW = 1024, GH = 768;
  TGLContext GL{GW, GH};
  ASSERT_TRUE(GL.Ok());
  const auto Previous = std::filesystem::current_path();
  std::filesystem::current_path(RunDir());
  OpenGameDrawing(GW, GH);
  TTempDir Dir;
  ASSERT_TRUE(StartLevel(Dir.Write("level.txt", SmallLevel)));
  Camera.Focus = Player->Position;
  struct TCase {
    int Count, Limit;
    float Time;
  } Cases[] = {{0, 10, 0}, {5, 10, 700}, {11, 10, 2500}, {7, 24, 9000}, {3, 3, 123456}};
  for (const TCase& C : Cases) {
    Map->VisitCount = C.Count;
    Map->VisitLimit = C.Limit;
    TotalTime = C.Time;
    const auto Want = RowAndBorder(GL, SourceAlphaProgressRow);
    const auto Got = RowAndBorder(GL, DrawProgressBar);
    ASSERT_EQ(Got.size(), Want.size());
    int Cube = 0, Off = 0;
    for (size_t k = 0; k < Got.size(); k++) {
      const int X = static_cast<int>(k % GW), Y = static_cast<int>(k / GW);
      // The band of the row, inside the border and left of the corner marker.
      Cube += X > 20 && X < 880 && Y > 670 && Y < 750 && !IsBack(Want[k]);
      Off += !Near(Got[k], Want[k], 1);
    }
    // Some 20 cubes of about 30 x 30 pixels lie in the band.
    EXPECT_GT(Cube, 8000) << C.Count << "/" << C.Limit << " at " << C.Time;
    EXPECT_LE(Off, 20) << C.Count << "/" << C.Limit << " at " << C.Time;
  }
  EndLevel();
  Font.reset();
  std::filesystem::current_path(Previous);
}
