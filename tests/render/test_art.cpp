// The game's own art under the real camera and light: a small terrace of
// cells of every kind, the piece with its aim arrow and a few stars, drawn
// from the generated run folder with the real loaders at 800 x 600. The tests
// check what a player must be able to see; with QUENDAL_ART_DIR set they also
// write the pictures there (as PPM) for a look.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "gl_context.h"
#include "graphics/e_camera.h"
#include "graphics/e_models.h"
#include "graphics/e_textures.h"
#include "shell/e_light.h"
#include "test_support.h"

namespace quendal {
namespace {

using test::TGLContext;
using test::TPixel;

// One cell of the preview terrace, with the states that change its look.
struct TArtCell {
  char Kind = '.';  // '.' plain, 'W' wall, 'E' exit, 'R' raise, 'L' lower, 'C' clear
  int Height = 1;
  bool Visited = false, Triggered = false, Highlighted = false;
};

// A terrace: kind letter and height for each cell; '*' is a visited plain
// cell, lower-case r/l/c a used marker cell, '+' a highlighted plain cell.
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

std::vector<std::vector<TArtCell>> ReadTerrace() {
  std::vector<std::vector<TArtCell>> Rows;
  for (const char* Line : Terrace) {
    std::vector<TArtCell> Row;
    for (const char* P = Line;; P += 3) {
      TArtCell C;
      C.Height = P[1] - '0';
      switch (P[0]) {
        case '*': C.Visited = true; break;
        case '+': C.Highlighted = true; break;
        case 'r': C.Kind = 'R'; C.Triggered = true; break;
        case 'l': C.Kind = 'L'; C.Triggered = true; break;
        case 'c': C.Kind = 'C'; C.Triggered = true; break;
        default: C.Kind = P[0]; break;
      }
      Row.push_back(C);
      if (!P[2]) break;
    }
    Rows.push_back(Row);
  }
  return Rows;
}

void Colour(float R, float G, float B, float Brightness) {
  glColor4f(R * Brightness, G * Brightness, B * Brightness, 1);
}

// One pass of one cell, as the level draws it.
void DrawArtCell(const TArtCell& C, float X, float Y, bool Glow, float Phase) {
  glPushMatrix();
  TranslateTexture(MakeVector(std::cos(30 * Y + Phase), std::sin(30 * X + Phase), 0));
  glTranslatef(X, Y, 0.5f * C.Height);
  float Brightness = Glow ? 0.5f : 1.0f;
  if (Glow) {
    glScalef(0.48f, 0.48f, 0.48f);
  } else {
    glScalef(1, 1, 1.2f);
    glTranslatef(0, 0, -0.1f);
    glScalef(0.4f, 0.4f, 0.4f);
  }
  if (C.Highlighted) {
    Brightness *= 1.3f;
    glTranslatef(0, 0, 0.2f);
  }
  float R = 0.5f, G = 0.5f, B = 0.5f;
  if (C.Kind != '.' && C.Kind != 'W') R = G = B = 0.35f;
  if (C.Kind == 'W') R = G = B = 0.7f;
  if (C.Kind == '.' && C.Visited) R = 1.0f, G = 0.7f, B = 0.1f;
  if (C.Height <= 0) R = 0.7f, G = 0.15f, B = 0;
  Colour(R, G, B, Brightness);
  glCallList(C.Kind == 'W' ? WallList : CellList);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  if (!Glow && (C.Kind == 'R' || C.Kind == 'L' || C.Kind == 'C')) {
    if (C.Triggered) glTranslatef(0, 0, -0.45f);
    glScalef(0.9f, 0.9f, 0.63f);
    if (C.Kind == 'L') Colour(1.0f, 0.2f, 0, Brightness);
    if (C.Kind == 'R') Colour(0.25f, 1.0f, 0, Brightness);
    if (C.Kind == 'C') Colour(0.7f, 0.7f, 0.7f, Brightness);
    glCallList(MarkerList);
  }
  if (C.Kind == 'E') {
    glTranslatef(0, 0, 0.1f);
    Colour(0.85f, 0.85f, 0.85f, Brightness);
    glCallList(ExitList);
  }
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  UndoTextureTranslation();
  glPopMatrix();
}

// The piece at P aiming along (AimRow, AimCol), as the player draws it.
void DrawArtPiece(TVector P, int AimRow, int AimCol, float Phase, bool Arrow) {
  BindTexture(PlayerTexture);
  glPushMatrix();
  glTranslatef(P.X, P.Y, P.Z);
  glScalef(0.35f, 0.35f, 0.35f);
  TranslateTexture(MakeVector(std::cos(Phase), std::sin(Phase), 0));
  ScaleTexture(MakeVector(0.3f, 0.3f, 0.3f));
  glColor4f(0.5f, 0.5f, 0.5f, 1);
  if (Arrow) {
    glPushMatrix();
    glTranslatef(2.0f * AimRow, 2.0f * AimCol, 0);
    glRotatef((AimRow == 1 ? -90.0f : 90.0f) - 90.0f * AimCol, 0, 0, 1);
    glScalef(0.7f, 0.7f, 0.7f);
    glDisable(GL_DEPTH_TEST);
    glCallList(MouseList);
    glEnable(GL_DEPTH_TEST);
    glPopMatrix();
  }
  glColor4f(2, 2, 2, 1);
  glCallList(SphereList);
  glScalef(0.7f, 0.7f, 0.7f);
  glDisable(GL_DEPTH_TEST);
  glColor4f(0.75f, 0.7f, 0.7f, 1);
  glCallList(SphereList);
  UndoTextureScale();
  UndoTextureTranslation();
  glEnable(GL_DEPTH_TEST);
  glPopMatrix();
}

// A star billboard of the particles at P, additive and unlit.
void DrawArtStar(TVector P, float Size, float R, float G, float B) {
  glPushMatrix();
  glTranslatef(P.X, P.Y, P.Z);
  glScalef(Size, Size, Size);
  glColor4f(R, G, B, 1);
  DrawBillboard();
  glPopMatrix();
}

// What to draw in a preview frame.
struct TScene {
  bool Cells = true, Piece = true, Arrow = true, Stars = true;
  float Phase = 0.4f;
  float FieldOfView = 30;  // narrower for a close look
  int AimRow = 1, AimCol = 0;
  TVector PiecePosition = MakeVector(4, 3, 0.5f * 1 + 0.2f);
  int PlainRow = -1, PlainCol = -1;  // a cell drawn as a plain cell instead
};

// Draws one frame as the game does: clear, perspective, camera, light, world.
void DrawScene(const TGLContext& GL, const TScene& S) {
  auto Cells = ReadTerrace();
  if (S.PlainRow >= 0) {
    TArtCell& C = Cells[size_t(S.PlainRow)][size_t(S.PlainCol)];
    C.Kind = '.';
    C.Visited = C.Highlighted = false;
  }
  glViewport(0, 0, GL.Width(), GL.Height());
  glClearColor(0.28f, 0.25f, 0.2f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(S.FieldOfView, double(GL.Width()) / GL.Height(), 0.1, 300);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  Camera.Focus = S.PiecePosition;
  ApplyCamera(Camera);
  SetupLighting();
  SetLightPosition();
  glEnable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_DEPTH_TEST);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  SetSphereMapping(true);
  if (S.Cells) {
    BindTexture(MetalTexture);
    for (size_t Row = 0; Row < Cells.size(); Row++)
      for (size_t Col = 0; Col < Cells[Row].size(); Col++) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        DrawArtCell(Cells[Row][Col], float(Row), float(Col), false, S.Phase);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glDepthFunc(GL_LESS);
        DrawArtCell(Cells[Row][Col], float(Row), float(Col), true, S.Phase);
      }
  }
  if (S.Piece) DrawArtPiece(S.PiecePosition, S.AimRow, S.AimCol, S.Phase, S.Arrow);
  if (S.Stars) {
    SetSphereMapping(false);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    BindTexture(StarTexture);
    // Stars half a unit above their cells, at a few sizes of their life.
    DrawArtStar(MakeVector(1, 4, 1.5f), 1.2f, 0.2f * 0.7f, 0.9f * 0.7f, 0.2f * 0.7f);
    DrawArtStar(MakeVector(1, 7, 2.0f), 0.8f, 0.9f * 0.8f, 0.85f * 0.8f, 0.7f * 0.8f);
    DrawArtStar(MakeVector(6, 2, 1.0f), 1.9f, 0.5f, 0.5f, 0.5f);
    DrawArtStar(MakeVector(2, 1, 1.0f), 0.5f, 0.9f, 0.63f, 0.09f);
  }
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glDisable(GL_BLEND);
  glFinish();
}

// Where world point P lands in the window (X from the left, Y from the bottom).
void Project(TVector P, const TScene& S, const TGLContext& GL, int& X, int& Y) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(S.FieldOfView, double(GL.Width()) / GL.Height(), 0.1, 300);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  Camera.Focus = S.PiecePosition;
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

void SaveForALook(const TGLContext& GL, const std::string& Name) {
  if (const char* Folder = std::getenv("QUENDAL_ART_DIR"))
    GL.SavePPM((std::string(Folder) + "/" + Name + ".ppm").c_str());
}

class Art : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GL.Ok());
    Data.Chdir();
    LoadModels();
    LoadTextures();
    ASSERT_NE(CellList, 0u);
    ASSERT_NE(MetalTexture, 0u);
  }
  // The run folder made by the build, as the current directory.
  struct TRunFolder {
    void Chdir() { std::filesystem::current_path(test::RunDir()); }
  } Data;
  TGLContext GL{800, 600};
};

const TPixel Background{71, 64, 51, 255};  // the game's clear colour

bool IsBackground(const TPixel& P) {
  return std::abs(P.R - Background.R) + std::abs(P.G - Background.G) +
             std::abs(P.B - Background.B) <= 3;
}

TEST_F(Art, TerraceFromTheFollowCamera) {
  TScene S;
  DrawScene(GL, S);
  SaveForALook(GL, "terrace");
  // The board sits in the middle of the view with background all round it.
  for (const auto& [X, Y] : {std::pair{2, 2}, std::pair{797, 2}, std::pair{2, 597}, std::pair{797, 597}})
    EXPECT_TRUE(IsBackground(GL.Pixel(X, Y))) << X << ", " << Y;
  int X, Y;
  Project(S.PiecePosition, S, GL, X, Y);
  // The camera looks at the ground below the piece: the piece shows a
  // little above the middle.
  EXPECT_NEAR(X, 400, 2);
  EXPECT_GT(Y, 300);
  EXPECT_LT(Y, 340);
  EXPECT_FALSE(IsBackground(GL.Pixel(X, Y)));
  // The top of a plain cell is lit: brighter than the background.
  Project(MakeVector(8, 8, 0.5f - 0.12f), S, GL, X, Y);
  EXPECT_GT(AreaLuminance(GL, X, Y), Luminance(Background) + 20);
}

TEST_F(Art, CellTopsOutshineTheirSides) {
  // Cell (7, 0) stands two levels above (6, 0): the camera sees its side
  // toward row 6. The light falls straight down, so the top is brighter.
  TScene S;
  S.Piece = S.Stars = false;
  DrawScene(GL, S);
  int TX, TY, SX, SY;
  Project(MakeVector(7, 0, 2.0f - 0.12f), S, GL, TX, TY);
  Project(MakeVector(6.6f, 0, 1.35f), S, GL, SX, SY);
  EXPECT_GT(AreaLuminance(GL, TX, TY), AreaLuminance(GL, SX, SY, 1) + 30);
}

TEST_F(Art, PieceAndArrowShowOnTheTerrace) {
  TScene Without;
  Without.Piece = Without.Stars = false;
  DrawScene(GL, Without);
  const auto Bare = GL.Pixels();
  TScene With;
  With.Stars = false;
  With.Arrow = false;
  DrawScene(GL, With);
  const auto Piece = GL.Pixels();
  With.Arrow = true;
  DrawScene(GL, With);
  SaveForALook(GL, "piece");
  const auto Both = GL.Pixels();
  // The piece is a disc of about 12 pixels across at this size.
  EXPECT_GT(DifferentPixels(Bare, Piece), 100);
  // The arrow adds its own pixels beside the piece.
  EXPECT_GT(DifferentPixels(Piece, Both), 30);
}

TEST_F(Art, WallsAndTheExitStandOutFromPlainCells) {
  TScene S;
  S.Piece = S.Stars = false;
  DrawScene(GL, S);
  SaveForALook(GL, "cells");
  const auto All = GL.Pixels();
  // The wall at (2, 3) and the exit at (1, 7), each drawn as a plain cell instead.
  for (const auto& [Row, Col] : {std::pair{2, 3}, std::pair{1, 7}}) {
    S.PlainRow = Row;
    S.PlainCol = Col;
    DrawScene(GL, S);
    EXPECT_GT(DifferentPixels(All, GL.Pixels()), 150) << Row << ", " << Col;
  }
  // Both rise above the tops of their cells: a spike of the wall and the
  // top of the exit's ring are gone once they are plain.
  S.PlainRow = -1;
  int X, Y;
  DrawScene(GL, S);
  Project(MakeVector(2, 3, 0.5f + 0.45f), S, GL, X, Y);
  const TPixel AboveWall = GL.Pixel(X, Y);
  Project(MakeVector(1, 7, 1.5f + 0.96f), S, GL, X, Y);
  const TPixel AboveExit = GL.Pixel(X, Y);
  S.PlainRow = 2;
  S.PlainCol = 3;
  DrawScene(GL, S);
  Project(MakeVector(2, 3, 0.5f + 0.45f), S, GL, X, Y);
  EXPECT_GT(std::abs(Luminance(GL.Pixel(X, Y)) - Luminance(AboveWall)), 10);
  S.PlainRow = 1;
  S.PlainCol = 7;
  DrawScene(GL, S);
  Project(MakeVector(1, 7, 1.5f + 0.96f), S, GL, X, Y);
  EXPECT_GT(std::abs(Luminance(GL.Pixel(X, Y)) - Luminance(AboveExit)), 10);
}

TEST_F(Art, CloseLookAtThePiece) {
  TScene S;
  S.FieldOfView = 7;
  S.Stars = false;
  DrawScene(GL, S);
  SaveForALook(GL, "closeup");
  S.PiecePosition = MakeVector(1.5f, 6.5f, 1.5f);
  S.Piece = false;
  DrawScene(GL, S);
  SaveForALook(GL, "closeup_exit");
  S.PiecePosition = MakeVector(2, 2.5f, 0.7f);
  DrawScene(GL, S);
  SaveForALook(GL, "closeup_wall");
}

}  // namespace
}  // namespace quendal
