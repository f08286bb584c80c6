// The particles on screen: each living star is an additive diamond at its
// cell's anchor (or spiralling above an exit), coloured by its cell.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "common/e_utils.h"
#include "gl_context.h"
#include "graphics/e_camera.h"
#include "graphics/e_textures.h"
#include "test_support.h"
#include "world/e_level.h"
#include "world/e_map.h"
#include "world/e_particles.h"

using namespace quendal;
using namespace quendal::test;

namespace {

constexpr int View = 240;  // pixels; the grid spans -1 .. 11 world units: 20 pixels a unit

// A level of 10 x 10 cells: row 0 holds one cell of each kind, the rest plain.
std::string KindsLevel() {
  std::vector<std::string> Rows(10, "1.0 1.0 1.0 1.0 1.0 1.0 1.0 1.0 1.0 1.0");
  Rows[0] = "1P0 1E0 1D1 1R1 1C1 1W0 1.0 1.0 1.0 1.0";
  return LevelText(5, {{9, 9, 9, 9}}, Rows, "Particles");
}

// An orthographic top view (window X = world X, window Y = world Y) with the
// billboard axes of that view: a star is a diamond in the ground plane. The
// star texture is left out (texture 0), so a star is a flat patch of its
// colour times its alpha, added to a black background.
class ParticlesDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GL.Ok());
    Map = std::make_unique<TMap>();
    ASSERT_TRUE(Map->ParseText(KindsLevel()).Ok);
    ASSERT_TRUE(Map->HasGrid());
    Particles = std::make_unique<TParticlesEngine>(*Map);
    for (TParticle& P : Particles->Items) P = TParticle();
    StarTexture = 0;
    glViewport(0, 0, View, View);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 11, -1, 11, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    UpdateBillboardAxes(MakeVector(0, 1, 0));
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    glEnable(GL_LIGHTING);
  }
  void TearDown() override {
    Particles.reset();
    Map.reset();
  }
  // A living particle on cell (Row, Col) with full opacity; life 1000 makes
  // the diamond 0.5 units from centre to corner.
  TParticle& Star(size_t I, int Row, int Col, float Alpha = 1, float Life = 1000) {
    TParticle& P = Particles->Items.at(I);
    P.Cell = &Map->Cell(Row, Col);
    P.Cell->HasParticle = true;
    P.OnExit = P.Cell->Kind == ckExit;
    P.Life = Life;
    P.Alpha = Alpha;
    P.Offset = MakeVector(0, 0, 0);
    return P;
  }
  TPixel At(float X, float Y) const {
    return GL.Pixel(static_cast<int>((X + 1) * 20), static_cast<int>((Y + 1) * 20));
  }
  TGLContext GL{View, View};
};

void ExpectPixel(const TPixel& P, float R, float G, float B, const std::string& What) {
  EXPECT_NEAR(P.R, R * 255, 2) << What;
  EXPECT_NEAR(P.G, G * 255, 2) << What;
  EXPECT_NEAR(P.B, B * 255, 2) << What;
}

}  // namespace

TEST_F(ParticlesDrawTest, ColourTellsWhatTheCellIs) {
  // Row 0: plain (start), exit, lower, raise, clear, wall; then plain cells
  // in other states.
  Map->Cell(1, 0).Visited = true;
  Map->Cell(1, 1).Height = 0;
  Map->Cell(1, 2).Visited = true;
  Map->Cell(1, 2).Height = -1;
  Map->Cell(0, 2).Height = 0;  // a lowered lower cell keeps the colour of its kind
  Map->Cell(0, 3).Visited = true;
  struct TCase {
    int Row, Col;
    float R, G, B;
    const char* What;
  } Cases[] = {
      {0, 0, 1, 1, 1, "plain"},
      {0, 1, 0.9f, 0.85f, 0.7f, "open exit"},
      {0, 2, 0.9f, 0.2f, 0.2f, "lower"},
      {0, 3, 0.2f, 0.9f, 0.2f, "raise"},
      {0, 4, 0.7f, 0.7f, 0.7f, "clear"},
      {0, 5, 0.7f, 0.6f, 0.5f, "wall"},
      {1, 0, 1, 0.7f, 0.1f, "visited plain"},
      {1, 1, 0.7f, 0.15f, 0, "plain at height 0"},
      {1, 2, 0.7f, 0.15f, 0, "visited plain below 0"},
  };
  size_t i = 0;
  for (const TCase& C : Cases) Star(i++, C.Row, C.Col);
  Particles->Draw();
  for (const TCase& C : Cases) ExpectPixel(At(C.Row, C.Col), C.R, C.G, C.B, C.What);
  // Cells without a living particle stay dark.
  ExpectPixel(At(5, 5), 0, 0, 0, "no particle");
}

TEST_F(ParticlesDrawTest, ExitTurnsDarkRedOnceTheCountIsOverTheLimit) {
  Star(0, 0, 1);
  Map->VisitCount = 5;  // = the limit: open
  Particles->Draw();
  ExpectPixel(At(0, 1), 0.9f, 0.85f, 0.7f, "open");
  glClear(GL_COLOR_BUFFER_BIT);
  Map->VisitCount = 6;
  Particles->Draw();
  ExpectPixel(At(0, 1), 0.7f, 0.15f, 0, "closed");
}

TEST_F(ParticlesDrawTest, AlphaScalesTheLightAdded) {
  Star(0, 3, 3, 0.5f);
  Star(1, 3, 4, 0.5f);
  Particles->Draw();
  ExpectPixel(At(3, 3), 0.5f, 0.5f, 0.5f, "half");
  Particles->Draw();  // added on top: light adds up
  ExpectPixel(At(3, 4), 1, 1, 1, "twice half");
}

// Size: 1.5 x Life / 3000 times the billboard, whose corners are one unit
// from the centre. Life 2000 reaches one unit, life 1000 half a unit.
TEST_F(ParticlesDrawTest, StarsShrinkWithTheirLife) {
  Star(0, 4, 4, 1, 2000);
  Star(1, 7, 4, 1, 1000);
  Particles->Draw();
  ExpectPixel(At(4 + 0.8f, 4), 1, 1, 1, "life 2000 reaches 0.8");
  ExpectPixel(At(7 + 0.8f, 4), 0, 0, 0, "life 1000 does not");
  ExpectPixel(At(7 + 0.4f, 4), 1, 1, 1, "life 1000 reaches 0.4");
}

// The offset moves only particles attached to an exit.
TEST_F(ParticlesDrawTest, OnlyExitParticlesLeaveTheirAnchor) {
  TParticle& Plain = Star(0, 6, 6);
  Plain.Offset = MakeVector(2, 0, 0);
  TParticle& OnExit = Star(1, 0, 1);
  OnExit.Offset = MakeVector(3, 2, 0);
  Particles->Draw();
  ExpectPixel(At(6, 6), 1, 1, 1, "plain at its anchor");
  ExpectPixel(At(8, 6), 0, 0, 0, "not at the offset");
  ExpectPixel(At(3, 3), 0.9f, 0.85f, 0.7f, "exit star moved by its offset");
  ExpectPixel(At(0, 1), 0, 0, 0, "exit anchor left");
}

TEST_F(ParticlesDrawTest, DeadParticlesAreNotDrawnAndStateIsLeftForTheCaller) {
  TParticle& Dead = Star(0, 2, 2);
  Dead.Life = 0;
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  SetSphereMapping(true);
  Particles->Draw();
  ExpectPixel(At(2, 2), 0, 0, 0, "dead");
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  GLint Src = 0, Dst = 0;
  glGetIntegerv(GL_BLEND_SRC, &Src);
  glGetIntegerv(GL_BLEND_DST, &Dst);
  EXPECT_EQ(Src, GL_SRC_ALPHA);
  EXPECT_EQ(Dst, GL_ONE);
}

// With the generated star texture bound, a star is brightest at its centre
// and fades toward its corners.
TEST_F(ParticlesDrawTest, TheStarTextureGlowsFromTheCentre) {
  const auto Previous = std::filesystem::current_path();
  std::filesystem::current_path(RunDir());
  LoadTextures();
  std::filesystem::current_path(Previous);
  ASSERT_NE(StarTexture, 0u);
  Star(0, 5, 5, 1, 2000);
  Particles->Draw();
  const TPixel Centre = At(5, 5), Edge = At(5.85f, 5);
  EXPECT_GT(Centre.R, 150);
  EXPECT_LT(Edge.R, Centre.R);
}
