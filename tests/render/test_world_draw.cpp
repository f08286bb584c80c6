// The drawing of the cells and the piece: colours by kind and state, the two
// passes, markers and the exit model, the piece's arrow and spheres. Colours
// and geometry are captured in feedback mode (lighting off, so the colours
// are the ones the code sets); the whole lit scene is checked by pixels.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/e_clock.h"
#include "gl_context.h"
#include "gl_feedback.h"
#include "graphics/e_camera.h"
#include "graphics/e_models.h"
#include "graphics/e_screen.h"
#include "graphics/e_textures.h"
#include "shell/e_light.h"
#include "shell/e_main.h"
#include "shell/e_render.h"
#include "test_support.h"
#include "world/e_level.h"
#include "world/e_map.h"
#include "world/e_particles.h"
#include "world/e_player.h"

using namespace quendal;
using namespace quendal::test;

namespace {

struct TRGB {
  float R, G, B;
};

bool Near(float A, float B) { return std::fabs(A - B) < 0.002f; }
bool SameColour(const TFeedbackVertex& V, const TRGB& C) {
  return Near(V.R, C.R) && Near(V.G, C.G) && Near(V.B, C.B);
}
// Colours reach the rasteriser clamped to 0 .. 1.
TRGB Clamped(TRGB C) {
  return {std::min(C.R, 1.0f), std::min(C.G, 1.0f), std::min(C.B, 1.0f)};
}

// A level file with one row of cells "hKa" (height, kind, area digit).
std::string RowLevel(int Limit, const std::string& Cells) {
  std::istringstream In(Cells);
  std::vector<std::string> Groups;
  for (std::string G; In >> G;) Groups.push_back(G);
  std::ostringstream Out;
  Out << "Drawing\ncells\n" << Limit << "\n1\n1 0 0 0 0\n1 " << Groups.size() << "\n--\n   ";
  for (const std::string& G : Groups) Out << G << "  ";
  Out << "\n";
  return Out.str();
}

// The meshes and textures of the run folder, a side view in which window Y
// is world Z (64 pixels a unit, the cell at the origin in the middle), and
// lighting off.
class WorldDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GL.Ok());
    Previous = std::filesystem::current_path();
    std::filesystem::current_path(RunDir());
    LoadModels();
    LoadTextures();
    ASSERT_NE(CellList, 0u);
    SideView();
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    AnimPhase = 0;
  }
  void TearDown() override {
    Particles.reset();
    Player.reset();
    Map.reset();
    InGame = false;
    std::filesystem::current_path(Previous);
  }
  static void SideView() {
    glViewport(0, 0, 256, 256);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(-90, 1, 0, 0);  // world (x, y, z) to eye (x, z, -y)
  }
  void LoadRow(int Limit, const std::string& Cells) {
    Map = std::make_unique<TMap>();
    Map->LoadFromFile(Dir.Write("level.txt", RowLevel(Limit, Cells)));
    ASSERT_TRUE(Map->HasGrid());
  }
  TCell& Cell(int Col) { return Map->Cell(0, Col); }

  TGLContext GL{256, 256};
  TTempDir Dir;
  std::filesystem::path Previous;
};

// The polygons of one capture whose colour is C.
std::vector<TFeedbackPolygon> WithColour(const std::vector<TFeedbackPolygon>& All, TRGB C) {
  std::vector<TFeedbackPolygon> Found;
  for (const TFeedbackPolygon& P : All)
    if (!P.Vertices.empty() && SameColour(P.Vertices[0], Clamped(C))) Found.push_back(P);
  return Found;
}

float Highest(const std::vector<TFeedbackPolygon>& Ps) {
  float Y = -1e9f;
  for (const auto& P : Ps)
    for (const auto& V : P.Vertices) Y = std::max(Y, V.Y);
  return Y;
}
float Lowest(const std::vector<TFeedbackPolygon>& Ps) {
  float Y = 1e9f;
  for (const auto& P : Ps)
    for (const auto& V : P.Vertices) Y = std::min(Y, V.Y);
  return Y;
}

}  // namespace

// The cell's own colour is the last row of its table that applies, times the
// brightness: 1.0 solid, 0.5 glow, and x 1.3 when highlighted.
TEST_F(WorldDrawTest, CellColourByKindStateAndPass) {
  struct TCase {
    const char* Cell;  // "hKa" of the file
    bool Visited, Highlighted, Glow;
    int Height;        // -1: as loaded
    TRGB Colour;
  } Cases[] = {
      {"1.0", false, false, false, -1, {0.5f, 0.5f, 0.5f}},
      {"1.0", false, false, true, -1, {0.25f, 0.25f, 0.25f}},
      {"1.0", true, false, false, -1, {1.0f, 0.7f, 0.1f}},
      {"1.0", true, false, true, -1, {0.5f, 0.35f, 0.05f}},
      {"1.0", true, true, false, -1, {1.3f, 0.91f, 0.13f}},
      {"1.0", true, true, true, -1, {0.65f, 0.455f, 0.065f}},
      {"1.0", false, true, false, -1, {0.65f, 0.65f, 0.65f}},
      {"1E0", false, false, false, -1, {0.35f, 0.35f, 0.35f}},
      {"1D1", false, false, false, -1, {0.35f, 0.35f, 0.35f}},
      {"1R1", false, false, false, -1, {0.35f, 0.35f, 0.35f}},
      {"1C1", false, false, true, -1, {0.175f, 0.175f, 0.175f}},
      {"1W0", false, false, false, -1, {0.7f, 0.7f, 0.7f}},
      // Visited shows only on plain cells.
      {"1R1", true, false, false, -1, {0.35f, 0.35f, 0.35f}},
      // Height 0 or below wins over everything, walls and exits included.
      {"0.0", false, false, false, -1, {0.7f, 0.15f, 0}},
      {"1.0", true, false, false, 0, {0.7f, 0.15f, 0}},
      {"1W0", false, false, false, 0, {0.7f, 0.15f, 0}},
      {"1E0", false, false, true, -2, {0.35f, 0.075f, 0}},
      {"2D1", false, true, false, 0, {0.91f, 0.195f, 0}},
  };
  for (const TCase& C : Cases) {
    LoadRow(5, std::string("1P0 ") + C.Cell);
    TCell& Cell1 = Cell(1);
    Cell1.Visited = C.Visited;
    Cell1.Highlighted = C.Highlighted;
    if (C.Height != -1) Cell1.Height = C.Height;
    const auto Ps = CapturePolygons([&] { Cell1.Draw(C.Glow); });
    ASSERT_FALSE(Ps.empty()) << C.Cell;
    EXPECT_TRUE(SameColour(Ps[0].Vertices[0], Clamped(C.Colour)))
        << C.Cell << (C.Glow ? " glow" : " solid") << ": " << Ps[0].Vertices[0].R << ", "
        << Ps[0].Vertices[0].G << ", " << Ps[0].Vertices[0].B;
  }
}

// Lower, raise and clear cells carry a marker in the solid pass only; a used
// marker sinks by 0.45 of the cell's scaled space (0.4 x 1.2 world units).
TEST_F(WorldDrawTest, MarkersShowInTheSolidPassAndSinkOnceUsed) {
  struct TCase {
    const char* Cell;
    TRGB Marker;
  } Cases[] = {{"1D1", {1.0f, 0.2f, 0}}, {"1R1", {0.25f, 1.0f, 0}}, {"1C1", {0.7f, 0.7f, 0.7f}}};
  for (const TCase& C : Cases) {
    LoadRow(5, std::string("1P0 ") + C.Cell + " 1.0");
    TCell& Special = Cell(1);
    Special.Position = MakeVector(0, 0, 0.5f);
    const auto Fresh = WithColour(CapturePolygons([&] { Special.Draw(false); }), C.Marker);
    ASSERT_FALSE(Fresh.empty()) << C.Cell;
    EXPECT_TRUE(WithColour(CapturePolygons([&] { Special.Draw(true); }), C.Marker).empty())
        << C.Cell;
    Special.Triggered = true;
    const auto Used = WithColour(CapturePolygons([&] { Special.Draw(false); }), C.Marker);
    ASSERT_FALSE(Used.empty()) << C.Cell;
    EXPECT_NEAR(Highest(Fresh) - Highest(Used), 0.45f * 0.4f * 1.2f * 64, 0.05f) << C.Cell;
    // Highlighted: brighter by 1.3 and raised.
    Special.Highlighted = true;
    const TRGB Bright{C.Marker.R * 1.3f, C.Marker.G * 1.3f, C.Marker.B * 1.3f};
    EXPECT_FALSE(WithColour(CapturePolygons([&] { Special.Draw(false); }), Bright).empty());
  }
  // A plain cell has none.
  LoadRow(5, "1P0 1.0");
  const auto Plain = CapturePolygons([&] { Cell(1).Draw(false); });
  for (const auto& P : Plain) EXPECT_TRUE(SameColour(P.Vertices[0], {0.5f, 0.5f, 0.5f}));
}

// The exit model is bright while VisitCount <= VisitLimit and dim beyond, in
// both passes, following the count both ways.
TEST_F(WorldDrawTest, ExitModelIsBrightOnlyWhileTheExitIsOpen) {
  LoadRow(3, "1P0 1E0");
  TCell& Exit = Cell(1);
  const TRGB Open{0.85f, 0.85f, 0.85f}, Closed{0.25f, 0.2f, 0.2f};
  struct TCase {
    int Count;
    bool Glow;
    float Brightness;
    bool IsOpen;
  } Cases[] = {{0, false, 1, true}, {3, false, 1, true}, {4, false, 1, false},
               {4, true, 0.5f, false}, {3, true, 0.5f, true}, {9, false, 1, false}};
  for (const TCase& C : Cases) {
    Map->VisitCount = C.Count;
    const TRGB Want = C.IsOpen ? Open : Closed;
    const TRGB Other = C.IsOpen ? Closed : Open;
    const auto Ps = CapturePolygons([&] { Exit.Draw(C.Glow); });
    auto Scaled = [&](TRGB X) { return TRGB{X.R * C.Brightness, X.G * C.Brightness, X.B * C.Brightness}; };
    EXPECT_FALSE(WithColour(Ps, Scaled(Want)).empty()) << C.Count << " " << C.Glow;
    EXPECT_TRUE(WithColour(Ps, Scaled(Other)).empty()) << C.Count << " " << C.Glow;
  }
  // An exit used up while over the limit still follows the count.
  Exit.Triggered = true;
  Map->VisitCount = 2;
  EXPECT_FALSE(WithColour(CapturePolygons([&] { Exit.Draw(false); }), Open).empty());
}

// A highlighted cell is lifted by 0.2 of its scaled space in both passes.
TEST_F(WorldDrawTest, HighlightedCellsRise) {
  LoadRow(5, "1P0 1.0");
  TCell& C = Cell(1);
  C.Position = MakeVector(0, 0, 0.5f);
  for (bool Glow : {false, true}) {
    C.Highlighted = false;
    const auto Low = CapturePolygons([&] { C.Draw(Glow); });
    C.Highlighted = true;
    const auto High = CapturePolygons([&] { C.Draw(Glow); });
    const float Lift = Glow ? 0.2f * 0.48f : 0.2f * 0.4f * 1.2f;
    EXPECT_NEAR(Lowest(High) - Lowest(Low), Lift * 64, 0.05f) << Glow;
    EXPECT_NEAR(Highest(High) - Highest(Low), Lift * 64, 0.05f) << Glow;
  }
  // The solid cell stands at its animated height (1.2 x 0.4 of the model
  // above the anchor, lowered by 0.1 of the stretched space) on a side that
  // reaches down to the ground: a level higher, its top rises by a level
  // and its foot stays where it was, one band more between them.
  C.Highlighted = false;
  const auto At = CapturePolygons([&] { C.Draw(false); });
  C.Position.Z = 1.0f;
  const auto Up = CapturePolygons([&] { C.Draw(false); });
  EXPECT_NEAR(Highest(Up) - Highest(At), 0.5f * 64, 0.05f);
  EXPECT_NEAR(Lowest(Up), Lowest(At), 0.5f);
  EXPECT_GT(Up.size(), At.size());
}

// Every cell row by row: solid, then glow; and the drawing leaves the depth
// function at less, alpha blending, and the texture matrix as it found it.
TEST_F(WorldDrawTest, MapDrawsEachCellSolidThenGlowRowByRow) {
  Map = std::make_unique<TMap>();
  Map->LoadFromFile(Dir.Write("level.txt",
                              "Two by two\n\n5\n0\n2 2\n--\n   1P0  1W0\n   1.0  0.0\n"));
  Map->Cell(0, 0).Visited = true;
  const auto Ps = CapturePolygons([&] { Map->Draw(); });
  std::vector<TRGB> Runs;
  for (const auto& P : Ps) {
    const auto& V = P.Vertices[0];
    if (Runs.empty() || !SameColour(V, Runs.back())) Runs.push_back({V.R, V.G, V.B});
  }
  const TRGB Want[] = {{1, 0.7f, 0.1f},    {0.5f, 0.35f, 0.05f}, {0.7f, 0.7f, 0.7f},
                       {0.35f, 0.35f, 0.35f}, {0.5f, 0.5f, 0.5f},  {0.25f, 0.25f, 0.25f},
                       {0.7f, 0.15f, 0},   {0.35f, 0.075f, 0}};
  ASSERT_EQ(Runs.size(), 8u);
  for (int i = 0; i < 8; i++) {
    EXPECT_NEAR(Runs[i].R, Want[i].R, 0.002f) << i;
    EXPECT_NEAR(Runs[i].G, Want[i].G, 0.002f) << i;
    EXPECT_NEAR(Runs[i].B, Want[i].B, 0.002f) << i;
  }
  GLint Func = 0, Src = 0, Dst = 0, Bound = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &Func);
  glGetIntegerv(GL_BLEND_SRC, &Src);
  glGetIntegerv(GL_BLEND_DST, &Dst);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &Bound);
  EXPECT_EQ(Func, GL_LESS);
  EXPECT_EQ(Src, GL_SRC_ALPHA);
  EXPECT_EQ(Dst, GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(static_cast<uint32_t>(Bound), MetalTexture);
  GLfloat M[16];
  glGetFloatv(GL_TEXTURE_MATRIX, M);
  for (int i = 0; i < 16; i++) EXPECT_NEAR(M[i], i % 5 == 0 ? 1 : 0, 1e-5) << i;
}

// The reflection on each cell circles with AnimPhase: the texture matrix
// moves by (cos(30 Y + phase), sin(30 X + phase)) while the cell is drawn.
TEST_F(WorldDrawTest, ReflectionMovesWithTheAnimationPhase) {
  LoadRow(5, "1P0 1.0");
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, MetalTexture);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  auto MeanS = [&](float Phase) {
    AnimPhase = Phase;
    const auto Ps = CapturePolygons([&] { Cell(1).Draw(false); });
    double S = 0, T = 0;
    int N = 0;
    for (const auto& P : Ps)
      for (const auto& V : P.Vertices) S += V.S, T += V.T, N++;
    return std::pair<double, double>(S / N, T / N);
  };
  const auto A = MeanS(0), B = MeanS(1.0f);
  // Cell (0, 1): Y = 1, X = 0.
  EXPECT_NEAR(B.first - A.first, std::cos(30.0 + 1.0) - std::cos(30.0), 1e-3);
  EXPECT_NEAR(B.second - A.second, std::sin(1.0) - std::sin(0.0), 1e-3);
}

// The piece: the arrow in grey beside it toward the aim, the outer sphere at
// colour 2 (clamped to white), the inner one (0.75, 0.7, 0.7); both texture
// transforms undone afterwards and the depth test on again.
TEST_F(WorldDrawTest, PlayerArrowPointsTheAimAndSpheresFollow) {
  LoadRow(5, "1P0 1.0 1.0");
  Player = std::make_unique<TPlayer>(*Map);
  Player->Position = MakeVector(0, 0, 0);
  // A top view: window X is world X (row), window Y is world Y (column).
  glLoadIdentity();
  struct TCase {
    int AimRow, AimCol;
  } Cases[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (const TCase& C : Cases) {
    Player->AimRow = C.AimRow;
    Player->AimCol = C.AimCol;
    const auto Ps = CapturePolygons([&] { Player->Draw(); });
    const auto Arrow = WithColour(Ps, {0.5f, 0.5f, 0.5f});
    const auto Outer = WithColour(Ps, {1, 1, 1});
    const auto Inner = WithColour(Ps, {0.75f, 0.7f, 0.7f});
    ASSERT_FALSE(Arrow.empty());
    ASSERT_FALSE(Outer.empty());
    ASSERT_FALSE(Inner.empty());
    // The arrow sits 2 x 0.35 world units from the centre, toward the aim.
    double X = 0, Y = 0;
    int N = 0;
    for (const auto& P : Arrow)
      for (const auto& V : P.Vertices) X += V.X, Y += V.Y, N++;
    EXPECT_NEAR((X / N - 128) / 64, 0.7 * C.AimRow, 0.15) << C.AimRow << "," << C.AimCol;
    EXPECT_NEAR((Y / N - 128) / 64, 0.7 * C.AimCol, 0.15) << C.AimRow << "," << C.AimCol;
    // The inner sphere is 0.7 of the outer one.
    const float OuterSpan = Highest(Outer) - Lowest(Outer);
    const float InnerSpan = Highest(Inner) - Lowest(Inner);
    EXPECT_NEAR(OuterSpan, 2 * 0.35f * 64, 1.5f);
    EXPECT_NEAR(InnerSpan / OuterSpan, 0.7f, 0.03f);
  }
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  GLfloat M[16];
  glGetFloatv(GL_TEXTURE_MATRIX, M);
  for (int i = 0; i < 16; i++) EXPECT_NEAR(M[i], i % 5 == 0 ? 1 : 0, 1e-5) << i;
  GLint Bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &Bound);
  EXPECT_EQ(static_cast<uint32_t>(Bound), PlayerTexture);
}

// The arrow is turned by -90 degrees for row + 1, 90 for row - 1, 0 for
// column + 1 and 180 for column - 1, so its mesh must point along +Y (the
// column direction) for the arrow to lie along the aim: longer along the aim
// than across it, its tip ahead of its middle.
TEST_F(WorldDrawTest, AimArrowLiesAlongTheAim) {
  LoadRow(5, "1P0 1.0 1.0");
  Player = std::make_unique<TPlayer>(*Map);
  Player->Position = MakeVector(0, 0, 0);
  glLoadIdentity();  // top view: window X is world X, window Y is world Y
  struct TCase {
    int AimRow, AimCol;
  } Cases[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (const TCase& C : Cases) {
    Player->AimRow = C.AimRow;
    Player->AimCol = C.AimCol;
    const auto Arrow =
        WithColour(CapturePolygons([&] { Player->Draw(); }), {0.5f, 0.5f, 0.5f});
    ASSERT_FALSE(Arrow.empty());
    float Along0 = 1e9f, Along1 = -1e9f, Across0 = 1e9f, Across1 = -1e9f;
    for (const auto& P : Arrow)
      for (const auto& V : P.Vertices) {
        const float X = (V.X - 128) / 64, Y = (V.Y - 128) / 64;
        const float Along = X * C.AimRow + Y * C.AimCol;
        const float Across = -X * C.AimCol + Y * C.AimRow;
        Along0 = std::min(Along0, Along), Along1 = std::max(Along1, Along);
        Across0 = std::min(Across0, Across), Across1 = std::max(Across1, Across);
      }
    EXPECT_GT(Along1 - Along0, (Across1 - Across0) * 1.2f)
        << "aim " << C.AimRow << "," << C.AimCol << ": " << Along1 - Along0 << " along, "
        << Across1 - Across0 << " across";
    // The tip is the point farthest out: beyond the arrow's middle (0.7).
    EXPECT_GT(Along1 - 0.7f, 0.7f - Along0) << "aim " << C.AimRow << "," << C.AimCol;
  }
}
