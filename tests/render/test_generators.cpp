// The art generators: each one's files load through the game's own loaders,
// come out the same bytes on every run, and hold what the drawing relies on
// (seamless tiling, a star that fades out before its borders, closed meshes
// whose triangles face outward once the game has reversed their corners).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "gl_context.h"
#include "graphics/e_models.h"
#include "graphics/e_textures.h"
#include "test_support.h"

namespace quendal {
namespace {

namespace fs = std::filesystem;
using test::TGLContext;
using test::TTempDir;

const char* const TextureFiles[] = {"textures/star.bmp", "textures/metal.bmp", "textures/player.bmp"};
const char* const ModelFiles[] = {"models/cell.vfm", "models/wall.vfm", "models/exit.vfm",
                                  "models/mouse.vfm"};

// Runs the generator Name from the build tree into Folder; its exit status.
int RunGenerator(const std::string& Name, const fs::path& Folder) {
  const std::string Command =
      std::string(QUENDAL_BINARY_DIR) + "/tools/" + Name + " \"" + Folder.string() + "\"";
  return std::system(Command.c_str());
}

std::string ReadAll(const fs::path& File) {
  std::ifstream In(File, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

TEST(Generators, SameBytesOnEveryRun) {
  TTempDir First, Second;
  for (const char* Name : {"gen_textures", "gen_models"}) {
    ASSERT_EQ(RunGenerator(Name, First.Path()), 0) << Name;
    ASSERT_EQ(RunGenerator(Name, Second.Path()), 0) << Name;
  }
  for (const auto& Files : {std::vector<const char*>(std::begin(TextureFiles), std::end(TextureFiles)),
                            std::vector<const char*>(std::begin(ModelFiles), std::end(ModelFiles))})
    for (const char* File : Files) {
      const std::string A = ReadAll(First.Path() / File), B = ReadAll(Second.Path() / File);
      EXPECT_FALSE(A.empty()) << File;
      EXPECT_TRUE(A == B) << File << " differs between two runs";
    }
}

TEST(Generators, RefuseToRunWithoutAFolder) {
  const std::string Command = std::string(QUENDAL_BINARY_DIR) + "/tools/gen_models > /dev/null 2>&1";
  EXPECT_NE(std::system(Command.c_str()), 0);
}

// A generated run folder, made once for the tests below, as the current
// directory, with a real GL context.
class Generated : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Folder = new TTempDir;
    ASSERT_EQ(RunGenerator("gen_textures", Folder->Path()), 0);
    ASSERT_EQ(RunGenerator("gen_models", Folder->Path()), 0);
  }
  static void TearDownTestSuite() {
    delete Folder;
    Folder = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(GL.Ok());
    fs::current_path(Folder->Path());
  }
  void TearDown() override { fs::current_path(fs::temp_directory_path()); }

  static TTempDir* Folder;
  TGLContext GL{32, 32};
};
TTempDir* Generated::Folder = nullptr;

// ---------------------------------------------------------------- textures

struct TTexels {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgba;
  const uint8_t* At(int X, int Y) const { return &Rgba[(size_t(Y) * Width + X) * 4]; }
  int Luma(int X, int Y) const {
    const uint8_t* P = At(X, Y);
    return (P[0] * 3 + P[1] * 6 + P[2]) / 10;
  }
};

// Loads File with the game's loader and reads its top level back.
TTexels LoadTexels(const char* File) {
  TTexels T;
  const uint32_t Name = LoadBmpTexture(File);
  EXPECT_NE(Name, 0u) << File;
  if (!Name) return T;
  glBindTexture(GL_TEXTURE_2D, Name);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &T.Width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &T.Height);
  T.Rgba.resize(size_t(T.Width) * T.Height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, T.Rgba.data());
  return T;
}

TEST_F(Generated, TexturesAreSquarePowersOfTwoIn24Bits) {
  for (const char* File : TextureFiles) {
    const std::string Bytes = ReadAll(File);
    ASSERT_GE(Bytes.size(), 54u) << File;
    EXPECT_EQ(Bytes.substr(0, 2), "BM") << File;
    EXPECT_EQ(uint8_t(Bytes[28]), 24) << File;
    const TTexels T = LoadTexels(File);
    EXPECT_EQ(T.Width, T.Height) << File;
    EXPECT_TRUE(T.Width == 128 || T.Width == 256) << File << " is " << T.Width;
    EXPECT_EQ(Bytes.size(), 54u + size_t(T.Width) * T.Height * 3) << File;
  }
}

TEST_F(Generated, StarGlowsInTheMiddleAndIsBlackAtItsBorders) {
  const TTexels T = LoadTexels("textures/star.bmp");
  ASSERT_GT(T.Width, 0);
  EXPECT_GE(T.Luma(T.Width / 2, T.Height / 2), 240);
  int Brightest = 0;
  for (int i = 0; i < T.Width; i++)
    for (const auto& [X, Y] : {std::pair{i, 0}, std::pair{i, T.Height - 1}, std::pair{0, i},
                               std::pair{T.Width - 1, i}})
      for (int c = 0; c < 3; c++) Brightest = std::max(Brightest, int(T.At(X, Y)[c]));
  // Drawn additively on a diamond: any light at the border would show its edges.
  EXPECT_EQ(Brightest, 0);
  // The glow falls off outward.
  EXPECT_GT(T.Luma(T.Width / 2 + T.Width / 8, T.Height / 2 + 3),
            T.Luma(T.Width / 2 + T.Width / 4, T.Height / 2 + 3));
}

// The largest colour step between neighbouring texels inside the picture,
// and across its wrap-around seams.
void Steps(const TTexels& T, int& Inside, int& Seam) {
  Inside = Seam = 0;
  auto Step = [&](int X1, int Y1, int X2, int Y2) {
    int D = 0;
    for (int c = 0; c < 3; c++) D = std::max(D, std::abs(T.At(X1, Y1)[c] - T.At(X2, Y2)[c]));
    return D;
  };
  for (int Y = 0; Y < T.Height; Y++)
    for (int X = 0; X + 1 < T.Width; X++) Inside = std::max(Inside, Step(X, Y, X + 1, Y));
  for (int Y = 0; Y + 1 < T.Height; Y++)
    for (int X = 0; X < T.Width; X++) Inside = std::max(Inside, Step(X, Y, X, Y + 1));
  for (int Y = 0; Y < T.Height; Y++) Seam = std::max(Seam, Step(T.Width - 1, Y, 0, Y));
  for (int X = 0; X < T.Width; X++) Seam = std::max(Seam, Step(X, T.Height - 1, X, 0));
}

TEST_F(Generated, MetalAndPlayerTileWithoutSeams) {
  // The cells and the piece slide their texture by up to a whole texture.
  for (const char* File : {"textures/metal.bmp", "textures/player.bmp"}) {
    const TTexels T = LoadTexels(File);
    ASSERT_GT(T.Width, 0);
    int Inside, Seam;
    Steps(T, Inside, Seam);
    EXPECT_LE(Seam, Inside) << File;
  }
}

TEST_F(Generated, MetalHasNoDarkHoles) {
  // Each cell shows a different part of the reflection: every part must
  // read as bright metal, and the brightest as a highlight.
  const TTexels T = LoadTexels("textures/metal.bmp");
  ASSERT_GT(T.Width, 0);
  int Darkest = 255, Brightest = 0;
  for (int Y = 0; Y < T.Height; Y++)
    for (int X = 0; X < T.Width; X++) {
      Darkest = std::min(Darkest, T.Luma(X, Y));
      Brightest = std::max(Brightest, T.Luma(X, Y));
    }
  EXPECT_GE(Darkest, 90);
  EXPECT_GE(Brightest, 245);
}

// ------------------------------------------------------------------ models

using TPoint = std::array<double, 3>;

struct TTriangle {
  TPoint P[3];  // in the order the game emits them
  TPoint N[3];
};

// The triangles of a model file as LoadModel emits them: corner 3 first.
std::vector<TTriangle> EmittedTriangles(const TModelData& M) {
  std::vector<TTriangle> All;
  for (int f = 0; f < M.FaceCount; f++) {
    TTriangle T;
    for (int c = 0; c < 3; c++) {
      const int v = M.Faces[f].Vertex[2 - c];
      const TVector& P = M.Positions[v][0];
      const TVector& N = M.Normals[v];
      T.P[c] = {P.X, P.Y, P.Z};
      T.N[c] = {N.X, N.Y, N.Z};
    }
    All.push_back(T);
  }
  return All;
}

TPoint Sub(const TPoint& A, const TPoint& B) { return {A[0] - B[0], A[1] - B[1], A[2] - B[2]}; }
TPoint Cross(const TPoint& A, const TPoint& B) {
  return {A[1] * B[2] - A[2] * B[1], A[2] * B[0] - A[0] * B[2], A[0] * B[1] - A[1] * B[0]};
}
double Dot(const TPoint& A, const TPoint& B) { return A[0] * B[0] + A[1] * B[1] + A[2] * B[2]; }

// Whether the ray from O along D crosses triangle T (Moller-Trumbore).
bool Crosses(const TPoint& O, const TPoint& D, const TTriangle& T) {
  const TPoint E1 = Sub(T.P[1], T.P[0]), E2 = Sub(T.P[2], T.P[0]);
  const TPoint H = Cross(D, E2);
  const double A = Dot(E1, H);
  if (std::fabs(A) < 1e-12) return false;
  const TPoint S = Sub(O, T.P[0]);
  const double U = Dot(S, H) / A;
  if (U < 0 || U > 1) return false;
  const TPoint Q = Cross(S, E1);
  const double V = Dot(D, Q) / A;
  if (V < 0 || U + V > 1) return false;
  return Dot(E2, Q) / A > 1e-9;
}

// Whether P lies inside the closed mesh: an odd number of crossings.
bool Inside(const TPoint& P, const std::vector<TTriangle>& Mesh) {
  const TPoint D = {0.1234, 0.4567, 0.8812};  // a direction along no edge
  int Count = 0;
  for (const TTriangle& T : Mesh) Count += Crosses(P, D, T);
  return Count % 2 == 1;
}

class GeneratedModels : public Generated, public ::testing::WithParamInterface<const char*> {};

TEST_P(GeneratedModels, LoadThroughTheGamesLoader) {
  auto Model = std::make_unique<TModelData>();
  ASSERT_EQ(ReadModelFile(GetParam(), *Model), mfLoaded);
  EXPECT_EQ(Model->LastPositionSet, 0);
  EXPECT_GT(Model->FaceCount, 8);
  const uint16_t Faces = Model->FaceCount;
  EXPECT_NE(LoadModel(GetParam()), 0u);
  // Normals are unit length; texture coordinates lie in the unit square.
  for (int v = 0; v < Model->VertexCount; v++) {
    const TVector& N = Model->Normals[v];
    EXPECT_NEAR(N.X * N.X + N.Y * N.Y + N.Z * N.Z, 1, 1e-4) << "vertex " << v;
  }
  for (int t = 0; t < Model->TexCoordCount; t++) {
    EXPECT_GE(Model->TexCoords[t].X, -1e-4);
    EXPECT_LE(Model->TexCoords[t].X, 1 + 1e-4);
    EXPECT_GE(Model->TexCoords[t].Y, -1e-4);
    EXPECT_LE(Model->TexCoords[t].Y, 1 + 1e-4);
  }
  EXPECT_EQ(Model->FaceCount, Faces);
}

TEST_P(GeneratedModels, TrianglesFaceOutwardAsEmitted) {
  auto Model = std::make_unique<TModelData>();
  ASSERT_EQ(ReadModelFile(GetParam(), *Model), mfLoaded);
  const auto Mesh = EmittedTriangles(*Model);
  int Wrong = 0;
  for (size_t f = 0; f < Mesh.size(); f++) {
    const TTriangle& T = Mesh[f];
    // Counter-clockwise in emitted order, seen from where the normals point.
    const TPoint G = Cross(Sub(T.P[1], T.P[0]), Sub(T.P[2], T.P[0]));
    const double Area = std::sqrt(Dot(G, G));
    ASSERT_GT(Area, 1e-9) << "degenerate triangle " << f;
    for (int c = 0; c < 3; c++)
      if (Dot(G, T.N[c]) <= 0) Wrong++;
    // And the side it faces is the outside of the closed mesh.
    const TPoint U = {G[0] / Area, G[1] / Area, G[2] / Area};
    TPoint Centre{};
    for (int k = 0; k < 3; k++) Centre[k] = (T.P[0][k] + T.P[1][k] + T.P[2][k]) / 3;
    const double E = 1e-3;
    const TPoint Out = {Centre[0] + U[0] * E, Centre[1] + U[1] * E, Centre[2] + U[2] * E};
    const TPoint In = {Centre[0] - U[0] * E, Centre[1] - U[1] * E, Centre[2] - U[2] * E};
    if (Inside(Out, Mesh) || !Inside(In, Mesh)) Wrong++;
  }
  EXPECT_EQ(Wrong, 0) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(EveryModel, GeneratedModels, ::testing::ValuesIn(ModelFiles),
                         [](const ::testing::TestParamInfo<const char*>& Info) {
                           return test::CaseName(Info.param, Info.index);
                         });

// Model extents in world units once drawn the way the game draws them.
struct TExtent {
  double Low[3] = {1e9, 1e9, 1e9}, High[3] = {-1e9, -1e9, -1e9};
};
TExtent ExtentOf(const char* File, double ScaleXY, double ScaleZ, double Lift) {
  auto Model = std::make_unique<TModelData>();
  EXPECT_EQ(ReadModelFile(File, *Model), mfLoaded);
  TExtent E;
  for (int v = 0; v < Model->VertexCount; v++) {
    const TVector& P = Model->Positions[v][0];
    const double W[3] = {P.X * ScaleXY, P.Y * ScaleXY, P.Z * ScaleZ + Lift};
    for (int k = 0; k < 3; k++) {
      E.Low[k] = std::min(E.Low[k], W[k]);
      E.High[k] = std::max(E.High[k], W[k]);
    }
  }
  return E;
}

TEST_F(Generated, PieceRestsOnTheCellTop) {
  // Solid pass: scale (1, 1, 1.2), lift -0.1, scale 0.4: Z becomes 0.48 z - 0.12.
  const TExtent Cell = ExtentOf("models/cell.vfm", 0.4, 0.48, -0.12);
  // The piece's sphere (radius 0.35) rests with its centre 0.2 above the
  // cell's anchor: its lowest point touches the top within a few hundredths.
  EXPECT_NEAR(Cell.High[2], 0.2 - 0.35, 0.05);
  // A cell fills most of its square of the grid but leaves a seam.
  EXPECT_GT(Cell.High[0] - Cell.Low[0], 0.7);
  EXPECT_LT(Cell.High[0] - Cell.Low[0], 0.9);
  // Its side reaches at least two height levels (1 world unit) down.
  EXPECT_LT(Cell.Low[2], Cell.High[2] - 1.0);
  // The glow shell (uniform 0.48) encloses the solid block across.
  const TExtent Glow = ExtentOf("models/cell.vfm", 0.48, 0.48, 0);
  EXPECT_GT(Glow.High[0], Cell.High[0]);
  EXPECT_GT(Glow.High[2], Cell.High[2]);
}

TEST_F(Generated, WallRisesAboveAFloorCellOfTheSameHeight) {
  const TExtent Cell = ExtentOf("models/cell.vfm", 0.4, 0.48, -0.12);
  const TExtent Wall = ExtentOf("models/wall.vfm", 0.4, 0.48, -0.12);
  EXPECT_GT(Wall.High[2], Cell.High[2] + 0.45);  // at least one level higher
  EXPECT_LE(Wall.High[0], 0.5);                   // within its own grid square
}

TEST_F(Generated, ExitStandsOnItsCellAndArrowPointsAlongY) {
  const TExtent Cell = ExtentOf("models/cell.vfm", 0.4, 0.48, -0.12);
  // The exit is drawn in the cell's space lifted by 0.1 model units.
  const TExtent Exit = ExtentOf("models/exit.vfm", 0.4, 0.48, 0.1 * 0.48 - 0.12);
  EXPECT_NEAR(Exit.Low[2], Cell.High[2], 0.01);
  EXPECT_GT(Exit.High[2], 0.2 + 0.35);  // the gate rises above the piece
  EXPECT_LE(std::max(Exit.High[0], -Exit.Low[0]), 0.5);
  // The arrow: longer along Y than across, its tip on +Y (the piece turns
  // it by 0 degrees to aim at column + 1, whose direction is +Y).
  const TExtent Arrow = ExtentOf("models/mouse.vfm", 1, 1, 0);
  EXPECT_GT(Arrow.High[1] - Arrow.Low[1], 1.5 * (Arrow.High[0] - Arrow.Low[0]));
  EXPECT_GT(Arrow.High[1], -Arrow.Low[1]);
  EXPECT_NEAR(Arrow.High[0], -Arrow.Low[0], 1e-6);  // symmetric about its axis
}

}  // namespace
}  // namespace quendal
