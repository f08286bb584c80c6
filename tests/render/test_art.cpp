// The game's own art as a player sees it: a small terrace level with cells of
// every kind, the piece with its aim arrow and a few stars, drawn by the real
// frame (world through the follow camera, then the overlay) from the
// generated run folder at 800 x 600. The tests check what a player must be
// able to see; with QUENDAL_ART_DIR set they also write the pictures there
// (as PPM) for a look.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game_drawing.h"
#include "gl_context.h"
#include "graphics/e_camera.h"
#include "graphics/e_font.h"
#include "graphics/e_models.h"
#include "graphics/e_textures.h"
#include "headless_play.h"
#include "shell/e_render.h"
#include "test_support.h"
#include "world/e_level.h"
#include "world/e_map.h"
#include "world/e_particles.h"
#include "world/e_player.h"

namespace quendal {
namespace {

using test::TGLContext;
using test::THeadlessPlay;
using test::TPixel;

// The terrace: kind letter and height of each cell. '*' is a visited plain
// cell, lower-case r/l/c a used marker cell, '+' a highlighted plain cell.
// The piece starts on (4, 3).
const char* const Terrace[] = {
    ".1 .1 .1 .2 .2 .2 .3 .3 W3",
    ".1 *1 *1 .2 R2 .2 .3 E3 .3",
    ".1 *1 W1 W1 .2 .2 .3 .3 .3",
    ".1 *1 *1 *1 +2 +2 .2 .2 .2",
    ".0 .0 L1 *1 +2 +2 c2 .2 .2",
    ".1 .1 .1 *1 .1 .1 .1 W1 .1",
    ".2 .2 .1 .1 .1 l1 .1 W1 .1",
    ".4 .3 .2 .1 .1 .1 .1 .1 .1",
    ".5 .4 .3 .2 .1 C1 .1 .1 .1",
};
constexpr int StartRow = 4, StartCol = 3;

// The terrace as the rows of a level file ("1R0": height, kind, no area).
std::vector<std::string> TerraceRows() {
  std::vector<std::string> Rows;
  for (int Row = 0; Row < int(std::size(Terrace)); Row++) {
    std::string Line;
    for (int Col = 0; 3 * Col < int(std::strlen(Terrace[Row])); Col++) {
      const char* P = Terrace[Row] + 3 * Col;
      char Kind = P[0];
      if (Kind == '*' || Kind == '+') Kind = '.';
      if (Kind == 'L' || Kind == 'l') Kind = 'D';
      if (Kind == 'r') Kind = 'R';
      if (Kind == 'c') Kind = 'C';
      if (Row == StartRow && Col == StartCol) Kind = 'P';
      Line += std::string(Line.empty() ? "" : " ") + P[1] + Kind + "0";
    }
    Rows.push_back(Line);
  }
  return Rows;
}

// Gives the loaded cells the states the terrace marks.
void MarkTerraceStates() {
  for (int Row = 0; Row <= Map->RowHigh; Row++)
    for (int Col = 0; Col <= Map->ColHigh; Col++) {
      const char Mark = Terrace[Row][3 * Col];
      TCell& C = Map->Cell(Row, Col);
      if (Mark == '*') Map->MarkVisited(Row, Col);
      if (Mark == 'r' || Mark == 'l' || Mark == 'c') C.Triggered = true;
      if (Mark == '+') C.Highlighted = true;
    }
}

// A star of the particles on cell (Row, Col) at Life milliseconds of its
// life (its size is 1.5 x Life / 3000), with the given alpha.
void ShowStar(size_t Index, int Row, int Col, float Life, float Alpha) {
  TParticle& P = Particles->Items.at(Index);
  P.Cell = &Map->Cell(Row, Col);
  P.Cell->HasParticle = true;
  P.Life = Life;
  P.Alpha = Alpha;
  P.OnExit = P.Cell->Kind == ckExit;
  P.Offset = MakeVector(0, 0, 0);
}

// Only the given stars are alive, so that a picture does not depend on chance.
void ShowStars(bool Some) {
  for (TParticle& P : Particles->Items) {
    if (P.Cell) P.Cell->HasParticle = false;
    P = TParticle{};
  }
  if (!Some) return;
  ShowStar(0, 1, 4, 2400, 0.7f);  // on the raise cell
  ShowStar(1, 1, 7, 1600, 0.8f);  // on the exit
  ShowStar(2, 6, 2, 3800, 0.5f);  // a plain cell
  ShowStar(3, 2, 1, 1000, 0.9f);  // a visited cell
}

// Where world point P lands in the window (X from the left, Y from the
// bottom) through the frame's camera.
void Project(TVector P, int& X, int& Y) {
  SetPerspective(Camera);
  ApplyCamera(Camera);
  double Model[16], Proj[16], WX, WY, WZ;
  int View[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, Model);
  glGetDoublev(GL_PROJECTION_MATRIX, Proj);
  glGetIntegerv(GL_VIEWPORT, View);
  gluProject(P.X, P.Y, P.Z, Model, Proj, View, &WX, &WY, &WZ);
  X = int(std::lround(WX));
  Y = int(std::lround(WY));
}

int Luminance(const TPixel& P) { return (P.R * 3 + P.G * 6 + P.B) / 10; }

// The average luminance of a small square around (X, Y).
int AreaLuminance(const TGLContext& GL, int X, int Y, int Half = 2) {
  int Sum = 0, Count = 0;
  for (int DY = -Half; DY <= Half; DY++)
    for (int DX = -Half; DX <= Half; DX++) {
      Sum += Luminance(GL.Pixel(X + DX, Y + DY));
      Count++;
    }
  return Sum / Count;
}

// How many pixels two pictures of one size differ in.
int DifferentPixels(const std::vector<TPixel>& A, const std::vector<TPixel>& B) {
  int N = 0;
  for (size_t i = 0; i < A.size(); i++)
    if (std::abs(A[i].R - B[i].R) + std::abs(A[i].G - B[i].G) + std::abs(A[i].B - B[i].B) > 24) N++;
  return N;
}

// How many pixels two pictures of one size differ in within Half pixels of
// (X, Y).
int DifferentPixelsNear(const std::vector<TPixel>& A, const std::vector<TPixel>& B,
                        const TGLContext& GL, int X, int Y, int Half) {
  std::vector<TPixel> SquareA, SquareB;
  for (int PY = std::max(0, Y - Half); PY <= std::min(GL.Height() - 1, Y + Half); PY++)
    for (int PX = std::max(0, X - Half); PX <= std::min(GL.Width() - 1, X + Half); PX++) {
      SquareA.push_back(A[size_t(PY * GL.Width() + PX)]);
      SquareB.push_back(B[size_t(PY * GL.Width() + PX)]);
    }
  return DifferentPixels(SquareA, SquareB);
}

void SaveForALook(const TGLContext& GL, const std::string& Name) {
  if (const char* Folder = std::getenv("QUENDAL_ART_DIR"))
    GL.SavePPM((std::string(Folder) + "/" + Name + ".ppm").c_str());
}

// The terrace level in play: started through the real level start, grown out
// of the ground by the real update steps, the piece standing on its start
// cell aiming toward row + 1, the camera settled on it.
class Art : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GL.Ok());
    Previous = std::filesystem::current_path();
    std::filesystem::current_path(test::RunDir());
    test::OpenGameDrawing(GL.Width(), GL.Height());
    ASSERT_NE(CellList, 0u);
    ASSERT_NE(MetalTexture, 0u);
    Play = std::make_unique<THeadlessPlay>();
    ASSERT_TRUE(Play->StartText(test::LevelText(20, {}, TerraceRows())));
    MarkTerraceStates();
    Play->MoveMouse(test::QuadrantPoint(THop::RowPlus));
    Play->Step(400);  // the tallest cell needs 250 steps to reach its height
    ASSERT_EQ(Player->Row, StartRow);
    ASSERT_EQ(Player->Col, StartCol);
    ASSERT_EQ(Player->AimRow, 1);
    ASSERT_NEAR(Map->Cell(8, 0).Position.Z, 2.5f, 1e-4f);
    ShowStars(false);
    Stand = Player->Position;
    Camera.Focus = Stand;
  }
  void TearDown() override {
    Play.reset();
    Font.reset();
    Camera.FieldOfView = 30;
    if (!Previous.empty()) std::filesystem::current_path(Previous);
  }
  // Takes the piece out of the picture (high above the view) or puts it back.
  void HidePiece(bool Hide) {
    Player->Position = Stand;
    if (Hide) Player->Position.Z += 500;
  }
  // Draws the wall at (2, 3) or the exit at (1, 7) as a plain cell instead,
  // or (with Plain false) as it is.
  void Plain(int Row, int Col, bool Plain) {
    Map->Cell(Row, Col).Kind = Plain ? ckPlain : (Row == 2 ? ckWall : ckExit);
  }
  TGLContext GL{800, 600};
  TVector Stand;  // where the piece stands
  std::unique_ptr<THeadlessPlay> Play;
  std::filesystem::path Previous;
};

const TPixel Background{71, 64, 51, 255};  // the game's clear colour

bool IsBackground(const TPixel& P) {
  return std::abs(P.R - Background.R) + std::abs(P.G - Background.G) +
             std::abs(P.B - Background.B) <= 3;
}

TEST_F(Art, TerraceFromTheFollowCamera) {
  ShowStars(true);
  test::DrawGameFrame();
  SaveForALook(GL, "terrace");
  // The board sits in the middle of the view with background all round it
  // (inside the border, clear of the cursor's corner and the texts).
  for (const auto& [X, Y] : {std::pair{120, 120}, std::pair{680, 120}, std::pair{120, 480},
                             std::pair{680, 480}})
    EXPECT_TRUE(IsBackground(GL.Pixel(X, Y))) << X << ", " << Y;
  int X, Y;
  Project(Player->Position, X, Y);
  // The camera looks at the ground below the piece: the piece shows a
  // little above the middle.
  EXPECT_NEAR(X, 400, 2);
  EXPECT_GT(Y, 300);
  EXPECT_LT(Y, 340);
  EXPECT_FALSE(IsBackground(GL.Pixel(X, Y)));
  // The top of a plain cell is lit: brighter than the background.
  Project(MakeVector(8, 8, 0.5f - 0.12f), X, Y);
  EXPECT_GT(AreaLuminance(GL, X, Y), Luminance(Background) + 20);
}

TEST_F(Art, CellTopsOutshineTheirSides) {
  // Cell (7, 0) stands two levels above (6, 0): the camera sees its side
  // toward row 6. The light falls straight down, so the top is brighter.
  HidePiece(true);
  test::DrawGameFrame();
  int TX, TY, SX, SY;
  Project(MakeVector(7, 0, 2.0f - 0.12f), TX, TY);
  Project(MakeVector(6.6f, 0, 1.35f), SX, SY);
  EXPECT_GT(AreaLuminance(GL, TX, TY), AreaLuminance(GL, SX, SY, 1) + 30);
}

TEST_F(Art, PieceAndArrowShowOnTheTerrace) {
  HidePiece(true);
  test::DrawGameFrame();
  const auto Bare = GL.Pixels();
  HidePiece(false);
  test::DrawGameFrame();
  SaveForALook(GL, "piece");
  const auto Piece = GL.Pixels();
  // The piece is a disc of about 12 pixels across at this size.
  EXPECT_GT(DifferentPixels(Bare, Piece), 100);
  // Aimed the other way, the arrow leaves its place beside the piece for
  // another: the pictures differ around the piece (the overlay's corner
  // marker, far from it, moves too).
  Play->MoveMouse(test::QuadrantPoint(THop::ColPlus));
  Play->Step(1);  // the step that re-aims the piece
  ASSERT_EQ(Player->AimCol, 1);
  test::DrawGameFrame();
  int X, Y;
  Project(Player->Position, X, Y);
  EXPECT_GT(DifferentPixelsNear(Piece, GL.Pixels(), GL, X, Y, 40), 30);
}

TEST_F(Art, WallsAndTheExitStandOutFromPlainCells) {
  HidePiece(true);
  test::DrawGameFrame();
  SaveForALook(GL, "cells");
  const auto All = GL.Pixels();
  // The wall at (2, 3) and the exit at (1, 7), each drawn as a plain cell
  // instead; and both rise above the tops of their cells: a spike of the
  // wall and the top of the exit's ring are gone once they are plain.
  struct TCase {
    int Row, Col;
    TVector Above;
  };
  for (const TCase& C : {TCase{2, 3, MakeVector(2, 3, 0.5f + 0.6f)},
                         TCase{1, 7, MakeVector(1, 7, 1.5f + 0.96f)}}) {
    int X, Y;
    Project(C.Above, X, Y);
    const TPixel Above = All[size_t(Y * GL.Width() + X)];
    Plain(C.Row, C.Col, true);
    test::DrawGameFrame();
    EXPECT_GT(DifferentPixels(All, GL.Pixels()), 150) << C.Row << ", " << C.Col;
    EXPECT_GT(std::abs(Luminance(GL.Pixel(X, Y)) - Luminance(Above)), 10) << C.Row << ", " << C.Col;
    Plain(C.Row, C.Col, false);
  }
}

TEST_F(Art, CloseLookAtThePiece) {
  Camera.FieldOfView = 7;
  HidePiece(true);
  test::DrawGameFrame();
  const auto Bare = GL.Pixels();
  HidePiece(false);
  test::DrawGameFrame();
  SaveForALook(GL, "closeup");
  // Close up the piece fills a large part of the view, its middle drawn.
  EXPECT_GT(DifferentPixels(Bare, GL.Pixels()), 5000);
  int X, Y;
  Project(Player->Position, X, Y);
  EXPECT_FALSE(IsBackground(GL.Pixel(X, Y)));
  // And close looks at the exit and at the wall, for the eye.
  Camera.Focus = MakeVector(1.5f, 6.5f, 1.5f);
  HidePiece(true);
  test::DrawGameFrame();
  SaveForALook(GL, "closeup_exit");
  Camera.Focus = MakeVector(2, 2.5f, 0.7f);
  test::DrawGameFrame();
  SaveForALook(GL, "closeup_wall");
}

// A cell's side reaches down to the ground in one band for each level it
// stands high, each band ending in a bright ledge: down the open side of the
// terrace's first column (toward the camera, with nothing in front of it),
// cells of heights 2, 4 and 5 show 1, 3 and 4 ledges between their bands.
TEST_F(Art, EachLevelOfHeightIsOneBandOnTheSide) {
  HidePiece(true);
  test::DrawGameFrame();
  SaveForALook(GL, "bands");
  for (const auto& [Row, Height] : {std::pair{6, 2}, std::pair{7, 4}, std::pair{8, 5}}) {
    ASSERT_EQ(Map->Cell(Row, 0).Height, Height);
    const float Top = Map->Cell(Row, 0).Position.Z - 0.12f;  // the solid top's edge
    // Luminance down the middle of the side, from below the top's edge to
    // just above the lowest ledge, in steps of 0.01.
    std::vector<int> Down;
    for (float Z = Top - 0.2f; Z > Top - 0.5f * Height + 0.15f; Z -= 0.01f) {
      int X, Y;
      Project(MakeVector(float(Row), -0.4f, Z), X, Y);
      Down.push_back(Luminance(GL.Pixel(X, Y)));
    }
    // A ledge: the brightest step within 0.1 either way, 30 above the
    // darkest there.
    int Ledges = 0;
    std::string Profile;
    for (size_t i = 0; i < Down.size(); i++) {
      Profile += std::to_string(Down[i]) + " ";
      const size_t From = i >= 10 ? i - 10 : 0, To = std::min(Down.size() - 1, i + 10);
      const int High = *std::max_element(Down.begin() + long(From), Down.begin() + long(To) + 1);
      const int Low = *std::min_element(Down.begin() + long(From), Down.begin() + long(To) + 1);
      const bool FirstOfItsTop = std::find(Down.begin() + long(From), Down.begin() + long(i), High) ==
                                 Down.begin() + long(i);
      if (Down[i] == High && FirstOfItsTop && High - Low >= 30) Ledges++;
    }
    EXPECT_EQ(Ledges, Height - 1) << "row " << Row << ": " << Profile;
  }
}

}  // namespace
}  // namespace quendal
