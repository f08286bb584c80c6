// What the world drawing leaves out to save work, and that it never leaves
// out anything that shows: cells wholly outside the view, the levels of a
// cell's side hidden behind its neighbours, the back faces of the solid
// bodies. Geometry is captured in feedback mode, after clipping and culling.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>


#include "gl_context.h"
#include "gl_feedback.h"
#include "graphics/e_camera.h"
#include "graphics/e_models.h"
#include "graphics/e_textures.h"
#include "world/e_level.h"
#include "shell/e_render.h"
#include "graphics/e_screen.h"
#include "test_support.h"
#include "world/e_map.h"

using namespace quendal;
using namespace quendal::test;

namespace {

// A Rows x Cols level of plain cells of height 1 but for the given cells.
std::string Field(int Rows, int Cols, const std::vector<std::tuple<int, int, int>>& Heights) {
  std::ostringstream Out;
  Out << "Field\nflat\n10\n0\n" << Rows << " " << Cols << "\n--\n";
  for (int r = 0; r < Rows; r++) {
    Out << " ";
    for (int c = 0; c < Cols; c++) {
      int H = 1;
      for (const auto& [Row, Col, Height] : Heights)
        if (Row == r && Col == c) H = Height;
      Out << "  " << H << (r == 0 && c == 0 ? "P" : ".") << "0";
    }
    Out << "\n";
  }
  return Out.str();
}

class ViewSavings : public ::testing::Test {
 protected:
  // A side view of the cell model, window Y along model Z from 1.5 down to
  // -10; returns the window pixels per model unit.
  static float SideView() {
    glViewport(0, 0, 400, 300);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-5, 5, -10, 1.5, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(-90, 1, 0, 0);
    return 300 / 11.5f;
  }
  void SetUp() override {
    ASSERT_TRUE(GL.Ok());
    Previous = std::filesystem::current_path();
    std::filesystem::current_path(RunDir());
    Screen.Width = 400;
    Screen.Height = 300;
    Screen.Aspect = 400.0f / 300;
    LoadModels();
    LoadTextures();
    glDisable(GL_LIGHTING);
    PlainDrawing = false;
  }
  void TearDown() override {
    PlainDrawing = false;
    Map.reset();
    std::filesystem::current_path(Previous);
  }
  void Load(int Rows, int Cols, const std::vector<std::tuple<int, int, int>>& Heights = {}) {
    Map = std::make_unique<TMap>();
    Map->LoadFromFile(Dir.Write("field.txt", Field(Rows, Cols, Heights)));
    ASSERT_TRUE(Map->HasGrid());
    for (auto& Row : Map->Cells)
      for (TCell& C : Row) C.Position.Z = 0.5f * C.Height;
  }
  // The game's camera over Focus, as the frame applies it.
  void GameView(TVector Focus) {
    glViewport(0, 0, 400, 300);
    Camera.Focus = Focus;
    SetPerspective(Camera);
    ApplyCamera(Camera);
  }
  TGLContext GL{400, 300};
  TTempDir Dir;
  std::filesystem::path Previous;
};

}  // namespace

// Every cell the box test calls outside draws nothing in the real view, and
// the test does call many cells of a large field outside.
TEST_F(ViewSavings, CellsCalledOutsideTheViewDrawNothing) {
  Load(40, 40);
  GameView(MakeVector(4, 4, 0.5f));
  const TViewVolume View = CurrentViewVolume();
  int Outside = 0, Inside = 0;
  for (int r = 0; r < 40; r += 3)
    for (int c = 0; c < 40; c += 3) {
      const TCell& C = Map->Cell(r, c);
      const TVector& P = C.Position;
      const bool Out = BoxOutside(View, MakeVector(P.X - 0.6f, P.Y - 0.6f, P.Z - 2.3f),
                                  MakeVector(P.X + 0.6f, P.Y + 0.6f, P.Z + 1.7f));
      const auto Ps = CapturePolygons([&] {
        C.Draw(false);
        C.Draw(true);
      });
      if (Out) {
        Outside++;
        EXPECT_TRUE(Ps.empty()) << r << "," << c;
      } else {
        Inside++;
      }
    }
  EXPECT_GT(Outside, 40);
  EXPECT_GT(Inside, 40);
  // The whole map skips those cells: fewer polygons than the plain drawing,
  // which sends every cell.
  const size_t Saved = CapturePolygons([&] { Map->Draw(); }).size();
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));  // culling is the cells' own
  PlainDrawing = true;
  const size_t Plain = CapturePolygons([&] { Map->Draw(); }).size();
  EXPECT_LT(Saved, Plain);
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(ViewSavings, BoxTestAgainstTheGameCamera) {
  GameView(MakeVector(10, 10, 0));
  const TViewVolume View = CurrentViewVolume();
  const struct {
    TVector Low, High;
    bool Outside;
  } Cases[] = {
      {{9.5f, 9.5f, -0.5f}, {10.5f, 10.5f, 0.5f}, false},   // at the focus
      {{-20, -20, -1}, {-19, -19, 0}, true},                // behind the eye
      {{60, -40, -1}, {61, -39, 0}, true},                  // far to the side
      {{-200, 9.5f, -1}, {200, 10.5f, 0}, false},           // a long bar through the view
      {{9.5f, 9.5f, 500}, {10.5f, 10.5f, 501}, true},       // high above
  };
  for (const auto& C : Cases)
    EXPECT_EQ(BoxOutside(View, C.Low, C.High), C.Outside)
        << C.Low.X << " " << C.Low.Y << " " << C.Low.Z;
}

// A side shows as deep as the lowest neighbour on the sides that face the
// camera (which looks from lower rows and columns) and on the corners next to
// them leaves it open; the grid's edge on those sides shows the whole side.
TEST_F(ViewSavings, SeenDepthFollowsTheNeighboursTowardTheCamera) {
  const struct {
    int Row, Col, Height;  // one cell changed from height 1
    int AtRow, AtCol;      // the cell asked about
    int Depth;
  } Cases[] = {
      {5, 5, 1, 5, 5, 1},  // flat ground: the top level only
      {4, 5, 0, 5, 5, 2},  // the row in front one level lower
      {5, 4, 0, 5, 5, 2},  // the column in front one level lower
      {4, 4, 0, 5, 5, 2},  // the front corner
      {6, 5, 0, 5, 5, 1},  // behind: hidden from the camera
      {5, 6, 0, 5, 5, 1},
      {5, 5, 4, 5, 5, 4},  // three levels above the ground around it
      {5, 5, 3, 5, 5, 3},
      {5, 5, 1, 0, 5, CellLevels},  // the edge toward the camera: as deep as the model
      {6, 6, 0, 5, 5, 1},  // the far corner
      {6, 4, 0, 5, 5, 2},  // a side corner: the chamfer between a front and a back side
  };
  for (const auto& C : Cases) {
    Load(10, 10, {{C.Row, C.Col, C.Height}});
    GameView(MakeVector(-5, -5, 0.5f));  // the eye far below every row and column
    EXPECT_EQ(Map->SeenDepth(C.AtRow, C.AtCol), C.Depth)
        << C.Row << "," << C.Col << " at height " << C.Height;
  }
  // Seen from the other side, the other neighbours count.
  Load(10, 10, {{6, 5, 0}});
  Camera.Eye = MakeVector(20, 20, 30);
  EXPECT_EQ(Map->SeenDepth(5, 5), 2);
}

// The depth lists draw the top of the cell model down to 1, 2, 3, ...
// levels, each a part of the next, and the last all of it; in a side view
// (window Y is model Z) none reaches below its depth.
TEST_F(ViewSavings, DepthListsCutTheCellModelAtItsLevels) {
  ASSERT_NE(CellDepthLists[0], 0u);
  const float PixelsPerUnit = SideView();
  size_t Before = 0;
  for (int k = 0; k < CellLevels; k++) {
    const auto Ps = CapturePolygons([&] { glCallList(CellDepthLists[k]); });
    EXPECT_GT(Ps.size(), Before) << k;
    Before = Ps.size();
    float Lowest = 1e9f;
    for (const auto& P : Ps)
      for (const auto& V : P.Vertices) Lowest = std::min(Lowest, V.Y);
    // Window Y 0 is model Z -10.
    const float LowestZ = Lowest / PixelsPerUnit - 10;
    EXPECT_GE(LowestZ, -(k + 1) * CellLevelHeight - 0.01f) << k;
    if (k < CellLevels - 1) {
      EXPECT_LT(LowestZ, -k * CellLevelHeight - 0.5f) << k;  // reaches into its level
    }
  }
  EXPECT_EQ(Before, CapturePolygons([&] { glCallList(CellList); }).size());
}

// The solid body culls its back faces and the plain drawing's does not. A
// floor cell's glow shell shows only its near side, in both drawings; a
// wall's, open between its spikes, shows its far side too. Culling is off
// again afterwards.
TEST_F(ViewSavings, SolidPassCullsAndOnlyTheFloorGlowLosesItsFarSide) {
  Load(3, 3);
  Map->Cells[1][2].Kind = ckWall;  // beside the middle cell
  GameView(MakeVector(1, 1, 0.5f));
  // Twice the signed area in the window: positive when counter-clockwise.
  auto Turned = [](const TFeedbackPolygon& P) {
    float A = 0;
    for (size_t i = 0; i < P.Vertices.size(); i++) {
      const TFeedbackVertex& U = P.Vertices[i];
      const TFeedbackVertex& V = P.Vertices[(i + 1) % P.Vertices.size()];
      A += U.X * V.Y - V.X * U.Y;
    }
    return A;
  };
  auto Away = [&](const std::vector<TFeedbackPolygon>& Ps) {
    size_t N = 0;
    for (const auto& P : Ps) N += Turned(P) < 0;
    return N;
  };
  const TCell& C = Map->Cell(1, 1);
  const TCell& W = Map->Cell(1, 2);
  ASSERT_EQ(W.Kind, ckWall);
  const auto Solid = CapturePolygons([&] { C.Draw(false); });
  const auto Glow = CapturePolygons([&] { C.Draw(true); });
  const auto WallGlow = CapturePolygons([&] { W.Draw(true); });
  PlainDrawing = true;
  const auto PlainSolid = CapturePolygons([&] { C.Draw(false); });
  const auto PlainGlow = CapturePolygons([&] { C.Draw(true); });
  const auto PlainWallGlow = CapturePolygons([&] { W.Draw(true); });
  EXPECT_LT(Solid.size(), PlainSolid.size() * 3 / 4);
  EXPECT_GT(Away(PlainSolid), 0u);
  EXPECT_EQ(Away(Glow), 0u);
  EXPECT_EQ(Glow.size(), PlainGlow.size());
  EXPECT_LT(Glow.size(), PlainSolid.size() * 3 / 4);  // the same mesh, its far side left out
  EXPECT_GT(Away(WallGlow), 0u);
  EXPECT_EQ(WallGlow.size(), PlainWallGlow.size());
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}

// The body's faces are sent by the way they face: from every side, near and
// far, what the facing lists send keeps every face that back-face culling
// keeps of the whole cut, and from the game's height they send fewer faces
// than the cut holds.
TEST_F(ViewSavings, FacingListsKeepEveryFaceThatCullingKeeps) {
  ASSERT_GT(CellCuts.Cuts, 0);
  ASSERT_GT(WallCuts.Cuts, 0);
  const struct {
    float X, Y, Z;
    bool FromAbove;  // something shows
    bool Slanted;    // as the game's camera sees a cell: fewer faces sent
  } Eyes[] = {
      {-50, -50, 62, true, true}, {60, -20, 70, true, true},  // the game's view and another
      {5, 80, 40, true, false},   {-3, 2, 90, true, false},   // low, and straight down

      {-4, -1, 1.5f, false, false}, {3, 3, -0.4f, false, false},  // near, level
      {0, -6, -3, false, false},    {40, 0, 0.2f, false, false},  // below, far and level
  };
  for (const TCutLists* Cuts : {&CellCuts, &WallCuts})
    for (const auto& E : Eyes)
      for (int32_t Cut : {0, Cuts->LevelCut[0], Cuts->LevelCut[2], Cuts->LevelCut[CellLevels - 1]}) {
        glViewport(0, 0, 400, 300);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(40, 400.0 / 300, 0.05, 500);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(E.X, E.Y, E.Z, 0, 0, -1, 0, 0, 1);
        const TVector Eye = MakeVector(E.X, E.Y, E.Z);
        glEnable(GL_CULL_FACE);
        const size_t Culled = CapturePolygons([&] { glCallList(Cuts->Whole[Cut]); }).size();
        const size_t Kept = CapturePolygons([&] { CallFacing(*Cuts, Cut, Eye, 1); }).size();
        glDisable(GL_CULL_FACE);
        const size_t Whole = CapturePolygons([&] { glCallList(Cuts->Whole[Cut]); }).size();
        const size_t Sent = CapturePolygons([&] { CallFacing(*Cuts, Cut, Eye, 1); }).size();
        const std::string Where = std::to_string(E.X) + "," + std::to_string(E.Y) + "," +
                                  std::to_string(E.Z) + " cut " + std::to_string(Cut);
        if (E.FromAbove) {
          EXPECT_GT(Culled, 0u) << Where;
        }
        EXPECT_EQ(Kept, Culled) << Where;
        EXPECT_LE(Sent, Whole) << Where;
        if (E.Slanted && Cut == Cuts->LevelCut[2]) {
          EXPECT_LT(Sent, Whole * 3 / 4) << Where;
        }
      }
}

// At every level the body is cut where its faces begin: the cut chosen for
// a depth holds every face that begins above it and none that begins below
// it, and never more than the ground's levels.
// In a side view window Y is model Z, as in the depth lists' test.
TEST_F(ViewSavings, CutsHoldTheFacesThatBeginAboveTheirDepth) {
  ASSERT_GT(CellCuts.Cuts, 0);
  const float PixelsPerUnit = SideView();
  auto Top = [&](const TFeedbackPolygon& P) {
    float Y = -1e9f;
    for (const auto& V : P.Vertices) Y = std::max(Y, V.Y);
    return -(Y / PixelsPerUnit - 10);  // model units under the top
  };
  const auto All = CapturePolygons([&] { glCallList(CellList); });
  const float L = CellLevelHeight;
  const struct {
    float Below;     // model units under the top
    int32_t Levels;  // to the ground
    float Deepest;   // no face of the cut begins deeper
  } Cases[] = {
      {0.1f, 8, 0.1f},          {0.3f, 8, 0.3f},         {0.7f, 8, 0.7f},
      {0.97f, 8, 0.97f},        {L + 0.3f, 8, L + 0.3f}, {3.5f * L, 8, 3.5f * L},
      {3.5f * L, 2, 2 * L},     {20, 8, 8 * L},          {0.7f, 1, 0.7f},
  };
  for (const auto& C : Cases) {
    const int32_t Cut = ChooseCut(CellCuts, C.Below, C.Levels);
    const auto Ps = CapturePolygons([&] { glCallList(CellCuts.Whole[Cut]); });
    size_t Above = 0, AboveInAll = 0;
    float Deepest = 0;
    for (const auto& P : Ps) {
      Above += Top(P) < C.Below - 0.05f;
      Deepest = std::max(Deepest, Top(P));
    }
    // A face that begins on a level's lower edge belongs to the next level,
    // but the last level holds the rest of the model.
    for (const auto& P : All)
      AboveInAll += Top(P) < C.Below - 0.05f && (C.Levels == CellLevels || Top(P) < C.Levels * L - 0.01f);
    EXPECT_EQ(Above, AboveInAll) << C.Below << " in " << C.Levels;
    EXPECT_LE(Deepest, C.Deepest + 0.05f) << C.Below << " in " << C.Levels;
  }
}

namespace {

// Where the ray from P along D first meets triangle (A, B, C) beyond a
// small distance, or a negative number.
float RayHit(const TVector& P, const TVector& D, const TVector& A, const TVector& B, const TVector& C) {
  const TVector E1 = MakeVector(B.X - A.X, B.Y - A.Y, B.Z - A.Z);
  const TVector E2 = MakeVector(C.X - A.X, C.Y - A.Y, C.Z - A.Z);
  const TVector Q = CrossProduct(D, E2);
  const float Det = E1.X * Q.X + E1.Y * Q.Y + E1.Z * Q.Z;
  if (std::fabs(Det) < 1e-9f) return -1;
  const TVector S = MakeVector(P.X - A.X, P.Y - A.Y, P.Z - A.Z);
  const float U = (S.X * Q.X + S.Y * Q.Y + S.Z * Q.Z) / Det;
  const TVector R = CrossProduct(S, E1);
  const float V = (D.X * R.X + D.Y * R.Y + D.Z * R.Z) / Det;
  const float T = (E2.X * R.X + E2.Y * R.Y + E2.Z * R.Z) / Det;
  if (U < 0 || V < 0 || U + V > 1 || T < 1e-3f) return -1;
  return T;
}

// Whether every sample point of face F, seen along the unit direction
// toward the eye, lies behind a face that comes before it in the file.
bool BehindEarlierFaces(const TModelData& M, int F, const TVector& ToEye) {
  auto Corner = [&](int f, int c) { return M.Positions[M.Faces[f].Vertex[c]][0]; };
  const float Weights[][3] = {{0.34f, 0.33f, 0.33f}, {0.8f, 0.1f, 0.1f}, {0.1f, 0.8f, 0.1f},
                              {0.1f, 0.1f, 0.8f},    {0.45f, 0.45f, 0.1f}, {0.1f, 0.45f, 0.45f},
                              {0.45f, 0.1f, 0.45f}};
  for (const auto& W : Weights) {
    const TVector A = Corner(F, 0), B = Corner(F, 1), C = Corner(F, 2);
    const TVector P = MakeVector(W[0] * A.X + W[1] * B.X + W[2] * C.X, W[0] * A.Y + W[1] * B.Y + W[2] * C.Y,
                                 W[0] * A.Z + W[1] * B.Z + W[2] * C.Z);
    bool Covered = false;
    for (int g = 0; g < F && !Covered; g++) Covered = RayHit(P, ToEye, Corner(g, 0), Corner(g, 1), Corner(g, 2)) > 0;
    if (!Covered) return false;
  }
  return true;
}

}  // namespace

// The worst models the loader takes for the face-hiding work: a lid fanned
// from a ring of corners (an outline of as many edges), and the rest of the
// faces deep under it, each to be checked against that outline from every
// direction. The work per face must not grow with the outline: a lid of
// 1000 corners costs about what one of 100 does (every face is still found
// hidden under the lid, and the lid is still shown).
namespace {
struct TLidWork {
  uint64_t Work = 0;
  bool LidShown = true, UnderHidden = true;
};
TLidWork LidOfRing(int Ring) {
  auto Model = std::make_unique<TModelData>();
  Model->VertexCount = static_cast<uint16_t>(Ring + 4);
  Model->Positions[0][0] = MakeVector(0, 0, 0.1f);  // the lid's centre
  for (int i = 0; i < Ring; i++) {
    const float A = 6.2831853f * static_cast<float>(i) / static_cast<float>(Ring);
    Model->Positions[1 + i][0] = MakeVector(10 * std::cos(A), 10 * std::sin(A), 0);
  }
  // A small upright triangle far under the lid's middle, facing sideways.
  Model->Positions[Ring + 1][0] = MakeVector(0.1f, 0, -3);
  Model->Positions[Ring + 2][0] = MakeVector(-0.1f, 0, -3);
  Model->Positions[Ring + 3][0] = MakeVector(0, 0, -2.9f);
  int Faces = 0;
  // Sent corner 2, 1, 0: (centre, next, this) turns counter-clockwise from above.
  for (int i = 0; i < Ring; i++)
    Model->Faces[Faces++] = TModelFace{{1 + (i + 1) % Ring, 1 + i, 0}, {0, 0, 0}};
  while (Faces < ModelCapacity - 1)
    Model->Faces[Faces++] = TModelFace{{Ring + 3, Ring + 2, Ring + 1}, {0, 0, 0}};
  Model->FaceCount = static_cast<uint16_t>(Faces);
  TLidWork Got;
  std::vector<bool> Hidden;
  HiddenFaces(*Model, Hidden, &Got.Work);
  for (int f = 0; f < Ring; f++) Got.LidShown = Got.LidShown && !Hidden[static_cast<size_t>(f)];
  for (int f = Ring; f < Faces; f++) Got.UnderHidden = Got.UnderHidden && Hidden[static_cast<size_t>(f)];
  return Got;
}
}  // namespace

TEST(HiddenFacesWork, IsBoundedForAnyModelTheLoaderTakes) {
  const TLidWork Small = LidOfRing(100), Large = LidOfRing(1000);
  for (const TLidWork* Lid : {&Small, &Large}) {
    EXPECT_TRUE(Lid->LidShown);
    EXPECT_TRUE(Lid->UnderHidden);
  }
  ASSERT_GT(Small.Work, 0u);
  // The large lid has fewer faces under it, so the same work per face would
  // be less; an outline that kept all its edges would be about ten times more.
  EXPECT_LE(Large.Work, Small.Work * 3 / 2)
      << "100 corners: " << Small.Work << " checks; 1000 corners: " << Large.Work;
}

// The glow leaves out faces that a face before them in the file hides: from
// eyes all around the compass and from the lowest slope to nearly straight
// above, every point of each such face lies behind an earlier face, in the real cell model.
// The grooves under every level are among them; the lid, with nothing
// before it, never is.
TEST_F(ViewSavings, GlowLeavesOutOnlyFacesBehindEarlierOnes) {
  auto Model = std::make_unique<TModelData>();
  ASSERT_EQ(ReadModelFile("models/cell.vfm", *Model), mfLoaded);
  ASSERT_FALSE(BehindEarlierFaces(*Model, 0, MakeVector(0, 0, 1)));
  std::vector<bool> Hidden;
  HiddenFaces(*Model, Hidden);
  ASSERT_EQ(Hidden.size(), Model->FaceCount);
  EXPECT_FALSE(Hidden[0]);
  int Count = 0;
  for (int f = 0; f < Model->FaceCount; f++) {
    if (!Hidden[static_cast<size_t>(f)]) continue;
    Count++;
    for (int a = 0; a < 16; a++)
      for (float Slope : {SeenSlope, 1.0f, 2.0f, 8.0f}) {
        const float A = 6.2831853f * static_cast<float>(a) / 16 + 0.1f;
        const float Length = std::sqrt(1 + Slope * Slope);
        const TVector ToEye = MakeVector(std::cos(A) / Length, std::sin(A) / Length, Slope / Length);
        EXPECT_TRUE(BehindEarlierFaces(*Model, f, ToEye))
            << "face " << f << " at " << A << " rad, slope " << Slope;
      }
  }
  EXPECT_GE(Count, 8 * CellLevels);  // at least the grooves' far halves
}

// The glow's list without the hidden faces is taken only for an eye that
// every corner of the model sees high enough above it; otherwise the whole
// cut, from any direction of the compass.
TEST_F(ViewSavings, GlowTakesTheSeenListOnlyForAnEyeItHolds) {
  ASSERT_GT(CellCuts.Cuts, 0);
  const int32_t Cut = CellCuts.LevelCut[1];
  ASSERT_NE(CellCuts.Seen[Cut], CellCuts.Whole[Cut]);
  const struct {
    TVector Eye;
    float W;
    bool Holds;
  } Cases[] = {
      {{-50, -50, 62}, 1, true},       // the game's view
      {{-50, -50, 30}, 1, false},      // too low
      {{-0.5f, -0.5f, 60}, 1, false},  // over the model itself
      {{-1, -1, 1.5f}, 0, true},       // parallel, from above
      {{-1, -1, -1.5f}, 0, false},     // from below
      {{100, 1, 90}, 1, true},         // along +X
      {{100, 21, 90}, 1, true},
      {{100, 21, 90}, 0, true},
      {{100, 21, 60}, 0, false},
      {{-100, 1, 90}, 1, true},        // along -X, where the compass wraps
      {{-100, -1, 90}, 1, true},
      {{-100, -1, 60}, 1, false},
      {{0, 0, 1}, 0, true},            // straight down
  };
  for (const auto& C : Cases) {
    const uint32_t Expected = C.Holds ? CellCuts.Seen[Cut] : CellCuts.Whole[Cut];
    EXPECT_EQ(SeenList(CellCuts, Cut, C.Eye, C.W), Expected)
        << C.Eye.X << "," << C.Eye.Y << "," << C.Eye.Z << " w " << C.W;
  }
}
