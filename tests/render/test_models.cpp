// Model files and the built-in meshes, checked by what their display lists
// really emit: the corners are captured through OpenGL's feedback mode, with
// each corner's position, colour and texture coordinate; normals show up as
// texture coordinates under normal-map generation.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gl_context.h"
#include "graphics/e_models.h"
#include "test_support.h"

#ifndef GL_NORMAL_MAP
#define GL_NORMAL_MAP 0x8511
#endif

namespace quendal {
namespace {

using test::TGLContext;
using test::TTempDir;

// ------------------------------------------------------------ model files

// A model file written field by field; the counts are those of the arrays
// unless set by hand.
struct TModelFile {
  std::string Magic = "VFM";
  uint16_t LastSet = 0;
  std::vector<std::array<float, 3>> Positions;  // VertexCount x (LastSet + 1)
  std::vector<std::array<float, 3>> Normals;
  std::vector<std::array<float, 2>> TexCoords;
  std::vector<std::array<uint16_t, 6>> Faces;
  int VertexCountOverride = -1, TexCoordCountOverride = -1, FaceCountOverride = -1;

  std::string Bytes() const {
    std::string Out = Magic;
    auto U16 = [&](unsigned V) {
      Out.push_back(char(V & 0xFF));
      Out.push_back(char((V >> 8) & 0xFF));
    };
    auto F32 = [&](float V) {
      char B[4];
      std::memcpy(B, &V, 4);
      Out.append(B, 4);
    };
    U16(LastSet);
    U16(VertexCountOverride >= 0 ? VertexCountOverride : unsigned(Normals.size()));
    U16(TexCoordCountOverride >= 0 ? TexCoordCountOverride : unsigned(TexCoords.size()));
    U16(FaceCountOverride >= 0 ? FaceCountOverride : unsigned(Faces.size()));
    for (const auto& P : Positions) F32(P[0]), F32(P[1]), F32(P[2]);
    for (const auto& N : Normals) F32(N[0]), F32(N[1]), F32(N[2]);
    for (const auto& T : TexCoords) F32(T[0]), F32(T[1]);
    for (const auto& F : Faces)
      for (uint16_t I : F) U16(I);
    return Out;
  }
};

// The three-corner example: distinct positions, unit normals along the axes
// and distinct texture coordinates, one face (0, 1, 2, 0, 1, 2).
TModelFile Triangle() {
  TModelFile M;
  M.Positions = {{1, 2, 3}, {-4, 5, -6}, {7, -8, 9}};
  M.Normals = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  M.TexCoords = {{0.125f, 0.25f}, {0.5f, 0.625f}, {0.75f, 0.875f}};
  M.Faces = {{0, 1, 2, 0, 1, 2}};
  return M;
}

// --------------------------------------------------------------- feedback

struct TCorner {
  float X, Y, Z;            // object coordinates (identity modelview)
  float R, G, B, A;         // colour
  float S, T, TR, TQ;       // texture coordinate
};
using TPolygon = std::vector<TCorner>;

// Runs Draw in feedback mode under an orthographic view of the box -10..10
// and returns every polygon it produced, corners in emitted order.
std::vector<TPolygon> Capture(const std::function<void()>& Draw) {
  glViewport(0, 0, 200, 200);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-10, 10, -10, 10, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  std::vector<float> Buffer(1 << 20);
  glFeedbackBuffer(GLsizei(Buffer.size()), GL_3D_COLOR_TEXTURE, Buffer.data());
  glRenderMode(GL_FEEDBACK);
  Draw();
  const int Count = glRenderMode(GL_RENDER);
  EXPECT_GE(Count, 0) << "feedback buffer overflow";
  std::vector<TPolygon> Polygons;
  auto Corner = [&](int& i) {
    const float* F = &Buffer[size_t(i)];
    i += 11;
    return TCorner{F[0] / 10 - 10, F[1] / 10 - 10, 10 - 20 * F[2], F[3], F[4], F[5], F[6],
                   F[7], F[8], F[9], F[10]};
  };
  for (int i = 0; i < Count;) {
    const int Token = int(Buffer[size_t(i++)]);
    if (Token == GL_POLYGON_TOKEN) {
      const int N = int(Buffer[size_t(i++)]);
      TPolygon P;
      for (int k = 0; k < N; k++) P.push_back(Corner(i));
      Polygons.push_back(P);
    } else if (Token == GL_PASS_THROUGH_TOKEN) {
      i++;
    } else {
      ADD_FAILURE() << "unexpected feedback token " << Token;
      break;
    }
  }
  return Polygons;
}

// The same, with texture coordinates replaced by the eye-space normal.
// Texture generation runs only while texturing is on with a complete texture.
std::vector<TPolygon> CaptureNormals(const std::function<void()>& Draw) {
  const uint8_t White[4] = {255, 255, 255, 255};
  GLuint Texel = 0;
  glGenTextures(1, &Texel);
  glBindTexture(GL_TEXTURE_2D, Texel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, White);
  glEnable(GL_TEXTURE_2D);
  for (GLenum C : {GL_S, GL_T, GL_R}) glTexGeni(C, GL_TEXTURE_GEN_MODE, GL_NORMAL_MAP);
  glEnable(GL_TEXTURE_GEN_S);
  glEnable(GL_TEXTURE_GEN_T);
  glEnable(GL_TEXTURE_GEN_R);
  auto Polygons = Capture(Draw);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glDisable(GL_TEXTURE_GEN_R);
  glDisable(GL_TEXTURE_2D);
  glDeleteTextures(1, &Texel);
  return Polygons;
}

std::vector<TCorner> AllCorners(const std::vector<TPolygon>& Polygons) {
  std::vector<TCorner> All;
  for (const auto& P : Polygons) All.insert(All.end(), P.begin(), P.end());
  return All;
}

std::function<void()> Call(uint32_t List) {
  return [List] { glCallList(List); };
}

constexpr float Eps = 1e-3f;

class Models : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GL.Ok());
    Dir.Chdir();
  }
  std::string Write(const std::string& Name, const TModelFile& M) {
    return Dir.Write(Name, M.Bytes());
  }
  TGLContext GL{64, 64};
  TTempDir Dir;
};

// ------------------------------------------------------------------ reader

TEST_F(Models, ExampleIs119BytesAndEmitsItsCornersInReverse) {
  const TModelFile M = Triangle();
  EXPECT_EQ(M.Bytes().size(), 119u);
  const std::string File = Write("tri.vfm", M);
  auto Model = std::make_unique<TModelData>();
  ASSERT_EQ(ReadModelFile(File, *Model), mfLoaded);
  EXPECT_EQ(Model->LastPositionSet, 0);
  EXPECT_EQ(Model->VertexCount, 3);
  EXPECT_EQ(Model->TexCoordCount, 3);
  EXPECT_EQ(Model->FaceCount, 1);

  const uint32_t List = LoadModel(File);
  ASSERT_NE(List, 0u);
  const auto Polygons = Capture(Call(List));
  ASSERT_EQ(Polygons.size(), 1u);
  ASSERT_EQ(Polygons[0].size(), 3u);
  const auto Normals = CaptureNormals(Call(List));
  for (int c = 0; c < 3; c++) {
    const int v = 2 - c;  // corner 3 first
    const TCorner& P = Polygons[0][size_t(c)];
    EXPECT_NEAR(P.X, M.Positions[size_t(v)][0], Eps) << "corner " << c;
    EXPECT_NEAR(P.Y, M.Positions[size_t(v)][1], Eps);
    EXPECT_NEAR(P.Z, M.Positions[size_t(v)][2], Eps);
    EXPECT_FLOAT_EQ(P.S, M.TexCoords[size_t(v)][0]);
    EXPECT_FLOAT_EQ(P.T, M.TexCoords[size_t(v)][1]);
    const TCorner& N = Normals[0][size_t(c)];
    EXPECT_NEAR(N.S, M.Normals[size_t(v)][0], Eps);
    EXPECT_NEAR(N.T, M.Normals[size_t(v)][1], Eps);
    EXPECT_NEAR(N.TR, M.Normals[size_t(v)][2], Eps);
  }
}

TEST_F(Models, OnlyTheFirstPositionSetIsDrawn) {
  const TModelFile One = Triangle();
  TModelFile Three = One;
  Three.LastSet = 2;
  Three.Positions.clear();
  for (const auto& P : One.Positions) {
    Three.Positions.push_back(P);
    Three.Positions.push_back({9, 9, 9});
    Three.Positions.push_back({-9, -9, -9});
  }
  EXPECT_EQ(Three.Bytes().size(), 119u + 72u);
  const auto Expected = Capture(Call(LoadModel(Write("one.vfm", One))));
  const std::string File = Write("three.vfm", Three);
  auto Model = std::make_unique<TModelData>();
  ASSERT_EQ(ReadModelFile(File, *Model), mfLoaded);
  EXPECT_EQ(Model->LastPositionSet, 2);
  EXPECT_FLOAT_EQ(Model->Positions[1][1].X, 9);   // stored all the same
  EXPECT_FLOAT_EQ(Model->Positions[2][2].Z, -9);
  const auto Drawn = Capture(Call(LoadModel(File)));
  ASSERT_EQ(Drawn.size(), 1u);
  ASSERT_EQ(Expected.size(), 1u);
  for (size_t c = 0; c < 3; c++) {
    EXPECT_FLOAT_EQ(Drawn[0][c].X, Expected[0][c].X);
    EXPECT_FLOAT_EQ(Drawn[0][c].Y, Expected[0][c].Y);
    EXPECT_FLOAT_EQ(Drawn[0][c].Z, Expected[0][c].Z);
  }
}

TEST_F(Models, TextureCoordinatesAreIndexedApartFromVertices) {
  TModelFile M = Triangle();
  M.TexCoords = {{0, 0}, {0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}, {0.7f, 0.8f}, {0.9f, 0.95f}};
  M.Faces = {{0, 1, 2, 5, 3, 0}};
  const auto Polygons = Capture(Call(LoadModel(Write("tex.vfm", M))));
  ASSERT_EQ(Polygons.size(), 1u);
  // Emitted: vertex 2 with coordinate 0, vertex 1 with 3, vertex 0 with 5.
  const int Tex[3] = {0, 3, 5};
  for (size_t c = 0; c < 3; c++) {
    EXPECT_FLOAT_EQ(Polygons[0][c].S, M.TexCoords[size_t(Tex[c])][0]);
    EXPECT_FLOAT_EQ(Polygons[0][c].T, M.TexCoords[size_t(Tex[c])][1]);
  }
  EXPECT_NEAR(Polygons[0][2].X, 1, Eps);  // vertex 0 comes last
}

TEST_F(Models, CountsAreLittleEndianSixteenBits) {
  // Sixteen vertices in a row (count bytes 0x10 0x00), fan of 14 triangles.
  TModelFile M;
  for (int i = 0; i < 16; i++) {
    M.Positions.push_back({float(i) * 0.5f - 4, float(i % 2), 0});
    M.Normals.push_back({0, 0, 1});
  }
  M.TexCoords = {{0, 0}};
  for (uint16_t i = 1; i + 1 < 16; i++) M.Faces.push_back({0, i, uint16_t(i + 1), 0, 0, 0});
  const std::string Bytes = M.Bytes();
  EXPECT_EQ(uint8_t(Bytes[5]), 0x10);
  EXPECT_EQ(uint8_t(Bytes[6]), 0x00);
  auto Model = std::make_unique<TModelData>();
  ASSERT_EQ(ReadModelFile(Write("fan.vfm", M), *Model), mfLoaded);
  EXPECT_EQ(Model->VertexCount, 16);
  EXPECT_FLOAT_EQ(Model->Positions[15][0].X, 3.5f);
  EXPECT_EQ(Model->Faces[13].Vertex[2], 15);
  EXPECT_EQ(Capture(Call(LoadModel(Write("fan.vfm", M)))).size(), 14u);
}

TEST_F(Models, ZeroFacesGiveAnEmptyList) {
  TModelFile M = Triangle();
  M.Faces.clear();
  const uint32_t List = LoadModel(Write("empty.vfm", M));
  ASSERT_NE(List, 0u);
  EXPECT_TRUE(glIsList(List));
  EXPECT_TRUE(Capture(Call(List)).empty());
}

TEST_F(Models, BadMagicReadsNothingAndGivesAnEmptyList) {
  TModelFile M = Triangle();
  M.Magic = "VFX";
  const std::string File = Write("bad.vfm", M);
  // The model's counts and data from its previous file stay as they were.
  auto Model = std::make_unique<TModelData>();
  ASSERT_EQ(ReadModelFile(Write("tri.vfm", Triangle()), *Model), mfLoaded);
  Model->Normals[0] = MakeVector(7, 7, 7);
  EXPECT_EQ(ReadModelFile(File, *Model), mfNotModel);
  EXPECT_FLOAT_EQ(Model->Normals[0].X, 7);
  EXPECT_EQ(Model->VertexCount, 3);
  EXPECT_EQ(Model->FaceCount, 1);
  const uint32_t List = LoadModel(File);
  ASSERT_NE(List, 0u);
  EXPECT_TRUE(Capture(Call(List)).empty());
}

TEST_F(Models, MissingFileGivesNoList) {
  EXPECT_EQ(LoadModel("models/none.vfm"), 0u);
}

TEST_F(Models, CountsBeyondCapacityAreRejected) {
  struct TCase {
    const char* What;
    uint16_t LastSet;
    int Vertices, TexCoords, Faces;
  };
  const TCase Cases[] = {
      {"seven position sets", 6, -1, -1, -1},
      {"2002 vertices", 0, 2002, -1, -1},
      {"2002 texture coordinates", 0, -1, 2002, -1},
      {"2002 faces", 0, -1, -1, 2002},
      {"65535 faces", 0, -1, -1, 65535},
  };
  for (const TCase& C : Cases) {
    TModelFile M = Triangle();
    M.LastSet = C.LastSet;
    M.VertexCountOverride = C.Vertices;
    M.TexCoordCountOverride = C.TexCoords;
    M.FaceCountOverride = C.Faces;
    // Pad the file so that every announced block could be read.
    std::string Bytes = M.Bytes() + std::string(65535 * 12 * 6, '\0');
    const std::string File = Dir.Write("big.vfm", Bytes);
    auto Model = std::make_unique<TModelData>();
    EXPECT_EQ(ReadModelFile(File, *Model), mfRejected) << C.What;
    EXPECT_EQ(LoadModel(File), 0u) << C.What;
  }
}

TEST_F(Models, FullCapacityIsAccepted) {
  TModelFile M;
  M.LastSet = 5;
  for (int v = 0; v < ModelCapacity; v++) {
    for (int k = 0; k < PositionSetCapacity; k++) M.Positions.push_back({float(k), 0, 0});
    M.Normals.push_back({0, 0, 1});
    M.TexCoords.push_back({0, 0});
  }
  for (int f = 0; f < ModelCapacity; f++)
    M.Faces.push_back({0, 1, 2000, 2000, 1, 0});
  auto Model = std::make_unique<TModelData>();
  ASSERT_EQ(ReadModelFile(Write("full.vfm", M), *Model), mfLoaded);
  EXPECT_EQ(Model->FaceCount, 2001);
  EXPECT_EQ(Model->Faces[2000].Vertex[2], 2000);
  EXPECT_FLOAT_EQ(Model->Positions[2000][5].X, 5);
}

TEST_F(Models, IndexesOutsideTheirArraysAreRejected) {
  struct TCase {
    const char* What;
    std::array<uint16_t, 6> Face;
  };
  const TCase Cases[] = {
      {"vertex index = vertex count", {0, 1, 3, 0, 1, 2}},
      {"vertex index 2000 of 3", {2000, 1, 2, 0, 1, 2}},
      {"vertex index 65535", {0, 65535, 2, 0, 1, 2}},
  };
  for (const TCase& C : Cases) {
    TModelFile M = Triangle();
    M.Faces = {{0, 1, 2, 0, 1, 2}, C.Face};
    const std::string File = Write("index.vfm", M);
    auto Model = std::make_unique<TModelData>();
    EXPECT_EQ(ReadModelFile(File, *Model), mfRejected) << C.What;
    EXPECT_EQ(LoadModel(File), 0u) << C.What;
  }
}

TEST_F(Models, TextureCoordinatesOutsideTheFileAreZero) {
  // A file without texture coordinates, and faces naming coordinates at and
  // beyond the file's count (within the capacity and beyond it): the mesh is
  // drawn, those corners at (0, 0), the others with their own coordinates.
  struct TCase {
    const char* What;
    std::vector<std::array<float, 2>> TexCoords;
    std::array<uint16_t, 6> Face;
    std::array<std::array<float, 2>, 3> Drawn;  // emitted corners: 3, 2, 1
  };
  const TCase Cases[] = {
      {"no coordinates at all", {}, {0, 1, 2, 0, 1, 2}, {{{0, 0}, {0, 0}, {0, 0}}}},
      {"index = count", {{0.25f, 0.5f}, {0.75f, 1}}, {0, 1, 2, 1, 2, 0},
       {{{0.25f, 0.5f}, {0, 0}, {0.75f, 1}}}},
      {"index 2000 of 1", {{0.5f, 0.5f}}, {0, 1, 2, 2000, 0, 0},
       {{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}}}},
      {"index 65535 of 1", {{0.5f, 0.125f}}, {0, 1, 2, 0, 65535, 0},
       {{{0.5f, 0.125f}, {0, 0}, {0.5f, 0.125f}}}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TModelFile M = Triangle();
    M.TexCoords = C.TexCoords;
    M.Faces = {C.Face};
    const std::string File = Write("tex.vfm", M);
    auto Model = std::make_unique<TModelData>();
    EXPECT_EQ(ReadModelFile(File, *Model), mfLoaded);
    const uint32_t List = LoadModel(File);
    ASSERT_NE(List, 0u);
    const auto Polygons = Capture(Call(List));
    ASSERT_EQ(Polygons.size(), 1u);
    ASSERT_EQ(Polygons[0].size(), 3u);
    for (size_t c = 0; c < 3; c++) {
      EXPECT_FLOAT_EQ(Polygons[0][c].S, C.Drawn[c][0]) << "corner " << c;
      EXPECT_FLOAT_EQ(Polygons[0][c].T, C.Drawn[c][1]) << "corner " << c;
      EXPECT_NEAR(Polygons[0][c].X, M.Positions[2 - c][0], Eps) << "corner " << c;
    }
  }
}

using ModelsDeathTest = Models;

TEST_F(ModelsDeathTest, ShortFileIsRuntimeError100) {
  const std::string Whole = Triangle().Bytes();
  // Cut inside the magic, the counts, the positions, the normals, the
  // texture coordinates and the last face.
  for (size_t Length : {2u, 9u, 30u, 60u, 90u, 118u}) {
    const std::string File = Dir.Write("short.vfm", Whole.substr(0, Length));
    EXPECT_EXIT(
        {
          auto Model = std::make_unique<TModelData>();
          ReadModelFile(File, *Model);
        },
        ::testing::ExitedWithCode(100),
        "^Runtime error 100 at [0-9A-F]{8}\nshort\\.vfm is cut short \\(it ends before the "
        "data it announces\\): the game's data are damaged; reinstall the game\\.\n$")
        << Length << " bytes";
  }
}

// ----------------------------------------------------------- built-in meshes

TEST_F(Models, CubeHasSixFacesOfFourCornersEachCounterClockwiseOutside) {
  const uint32_t List = BuildCubeList();
  const auto Corners = AllCorners(Capture(Call(List)));
  const auto Normals = AllCorners(CaptureNormals(Call(List)));
  // Quads may come back split into triangles; the corners of each face are
  // still its own four, with its normal.
  std::set<std::array<int, 3>> DistinctNormals;
  std::set<std::array<int, 3>> DistinctCorners;
  ASSERT_EQ(Corners.size(), Normals.size());
  ASSERT_GE(Corners.size(), 24u);
  for (size_t i = 0; i < Corners.size(); i++) {
    const TCorner& C = Corners[i];
    const TCorner& N = Normals[i];
    DistinctNormals.insert({int(std::lround(N.S)), int(std::lround(N.T)), int(std::lround(N.TR))});
    DistinctCorners.insert({int(std::lround(C.X)), int(std::lround(C.Y)), int(std::lround(C.Z))});
    // Each corner lies on the face its normal names.
    EXPECT_NEAR(C.X * N.S + C.Y * N.T + C.Z * N.TR, 1, Eps);
  }
  EXPECT_EQ(DistinctNormals.size(), 6u);
  EXPECT_EQ(DistinctCorners.size(), 8u);
  // Every polygon turns counter-clockwise seen from outside: its winding
  // normal agrees with the face normal.
  const auto Polygons = Capture(Call(List));
  const auto PolyNormals = CaptureNormals(Call(List));
  for (size_t p = 0; p < Polygons.size(); p++) {
    const TCorner &A = Polygons[p][0], &B = Polygons[p][1], &C = Polygons[p][2];
    const float UX = B.X - A.X, UY = B.Y - A.Y, UZ = B.Z - A.Z;
    const float VX = C.X - A.X, VY = C.Y - A.Y, VZ = C.Z - A.Z;
    const float WX = UY * VZ - UZ * VY, WY = UZ * VX - UX * VZ, WZ = UX * VY - UY * VX;
    const TCorner& N = PolyNormals[p][0];
    EXPECT_GT(WX * N.S + WY * N.T + WZ * N.TR, 0) << "polygon " << p;
  }
}

TEST_F(Models, CubeTopFaceCornersCarryTheirTextureCoordinates) {
  // Face 1 (+Z): (0,0) at (-1,-1), (1,0) at (1,-1), (1,1) at (1,1), (0,1) at (-1,1).
  const auto Corners = AllCorners(Capture(Call(BuildCubeList())));
  int Checked = 0;
  for (const TCorner& C : Corners) {
    if (std::fabs(C.Z - 1) > Eps) continue;
    // Only the top face has all its corners at Z = 1 with these coordinates.
    if (std::fabs(C.S - (C.X + 1) / 2) < Eps && std::fabs(C.T - (C.Y + 1) / 2) < Eps) Checked++;
  }
  EXPECT_GE(Checked, 4);
  // Face 2 (-Z) starts with (1, 0) at (-1, -1, -1).
  const auto First = Capture(Call(BuildCubeList()));
  bool Found = false;
  for (const TCorner& C : AllCorners(First))
    if (std::fabs(C.X + 1) < Eps && std::fabs(C.Y + 1) < Eps && std::fabs(C.Z + 1) < Eps &&
        std::fabs(C.S - 1) < Eps && std::fabs(C.T) < Eps)
      Found = true;
  EXPECT_TRUE(Found);
}

TEST_F(Models, SphereIsAUnitSphereWithInwardNormals) {
  GLUquadric* Q = gluNewQuadric();
  const uint32_t List = BuildSphereList(Q);
  gluDeleteQuadric(Q);
  const auto Corners = AllCorners(Capture(Call(List)));
  const auto Normals = AllCorners(CaptureNormals(Call(List)));
  ASSERT_EQ(Corners.size(), Normals.size());
  // 12 slices x 12 stacks: at least one triangle per slice and stack.
  EXPECT_GE(Corners.size(), size_t(12 * 12 * 3));
  float MaxS = 0;
  for (size_t i = 0; i < Corners.size(); i++) {
    const TCorner& C = Corners[i];
    const TCorner& N = Normals[i];
    EXPECT_NEAR(C.X * C.X + C.Y * C.Y + C.Z * C.Z, 1, 1e-2);
    EXPECT_LT(C.X * N.S + C.Y * N.T + C.Z * N.TR, -0.9f);  // pointing to the centre
    MaxS = std::max(MaxS, C.S);
  }
  EXPECT_NEAR(MaxS, 1, Eps);  // generated texture coordinates span the sphere
  // It is stored once: the quadric is gone, the list still draws.
  EXPECT_FALSE(Capture(Call(List)).empty());
}

TEST_F(Models, MarkerIsTwoAdditiveLayersAndLeavesGreyAndAlphaBlending) {
  GLUquadric* Q = gluNewQuadric();
  const uint32_t List = BuildMarkerList(Q);
  gluDeleteQuadric(Q);
  glBlendFunc(GL_ONE, GL_ZERO);
  glColor4f(1, 0, 0, 1);
  const auto First = AllCorners(Capture(Call(List)));
  GLint Src = 0, Dst = 0;
  glGetIntegerv(GL_BLEND_SRC, &Src);
  glGetIntegerv(GL_BLEND_DST, &Dst);
  EXPECT_EQ(Src, GL_SRC_ALPHA);
  EXPECT_EQ(Dst, GL_ONE_MINUS_SRC_ALPHA);
  GLfloat Current[4];
  glGetFloatv(GL_CURRENT_COLOR, Current);
  EXPECT_FLOAT_EQ(Current[0], 0.5f);
  EXPECT_FLOAT_EQ(Current[3], 0.5f);

  // First call: the inner layer in red, the outer one in translucent grey.
  float InnerTop = -9, OuterTop = -9, OuterBottom = 9, OuterMaxRadius = 0, InnerMaxRadius = 0;
  int Red = 0, Grey = 0;
  for (const TCorner& C : First) {
    const float Radius = std::sqrt(C.X * C.X + C.Y * C.Y);
    if (C.R == 1 && C.G == 0 && C.A == 1) {
      Red++;
      InnerTop = std::max(InnerTop, C.Z);
      InnerMaxRadius = std::max(InnerMaxRadius, Radius);
    } else if (std::fabs(C.R - 0.5f) < Eps && std::fabs(C.A - 0.5f) < Eps) {
      Grey++;
      OuterTop = std::max(OuterTop, C.Z);
      OuterBottom = std::min(OuterBottom, C.Z);
      OuterMaxRadius = std::max(OuterMaxRadius, Radius);
    }
  }
  EXPECT_GT(Red, 0);
  EXPECT_GT(Grey, 0);
  EXPECT_EQ(Red + Grey, int(First.size()));
  EXPECT_NEAR(InnerTop, 0.9f, Eps);
  EXPECT_NEAR(InnerMaxRadius, 0.7f, Eps);
  EXPECT_NEAR(OuterTop, 1.0f, Eps);
  EXPECT_NEAR(OuterBottom, -1.0f, Eps);
  EXPECT_NEAR(OuterMaxRadius, 1.0f, Eps);

  // Second call without a colour: the inner layer takes the grey left over.
  for (const TCorner& C : AllCorners(Capture(Call(List)))) {
    EXPECT_NEAR(C.R, 0.5f, Eps);
    EXPECT_NEAR(C.A, 0.5f, Eps);
  }
}

TEST_F(Models, LoadModelsBuildsEveryList) {
  Write("models/mouse.vfm", Triangle());
  Write("models/cell.vfm", Triangle());
  Write("models/wall.vfm", Triangle());
  Write("models/exit.vfm", Triangle());
  LoadModels();
  const uint32_t Lists[] = {CubeList, MouseList, CellList, WallList, ExitList, SphereList, MarkerList};
  std::set<uint32_t> Distinct;
  for (uint32_t L : Lists) {
    EXPECT_NE(L, 0u);
    EXPECT_TRUE(glIsList(L));
    Distinct.insert(L);
  }
  EXPECT_EQ(Distinct.size(), 7u);
  EXPECT_EQ(Capture(Call(CellList)).size(), 1u);
}

TEST_F(Models, LoadModelsWithoutFilesStillBuildsTheMeshesInCode) {
  LoadModels();
  EXPECT_EQ(MouseList, 0u);
  EXPECT_EQ(CellList, 0u);
  EXPECT_EQ(WallList, 0u);
  EXPECT_EQ(ExitList, 0u);
  EXPECT_NE(CubeList, 0u);
  EXPECT_NE(SphereList, 0u);
  EXPECT_NE(MarkerList, 0u);
  // Calling list 0 draws nothing and is no error.
  EXPECT_TRUE(Capture(Call(CellList)).empty());
}

// A lit marker in a green-yellow over a grey floor, seen from above at a
// slant, under the blending and colour alpha the caller gives.
std::vector<test::TPixel> DrawLitMarker(const TGLContext& GL, uint32_t List, GLenum Source,
                                  GLenum Dest, float Alpha) {
  glViewport(0, 0, GL.Width(), GL.Height());
  glClearColor(0.3f, 0.3f, 0.35f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45, 1, 0.5, 20);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(3, -4, 4, 0, 0, 0, 0, 0, 1);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_NORMALIZE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_BLEND);
  glBlendFunc(Source, Dest);
  glColor4f(0.25f, 1.0f, 0.0f, Alpha);
  glCallList(List);
  glFinish();
  return GL.Pixels();
}

// The marker drawn by the game's blending (1, 1 - source alpha) with an
// alpha of 0 adds the same light as the one that switches to (source alpha,
// 1), and it sets no blending of its own.
TEST(AddingMarker, LooksAsTheMarkerThatSwitchesBlending) {
  TGLContext GL{256, 256};
  ASSERT_TRUE(GL.Ok());
  GLUquadric* Q = gluNewQuadric();
  const uint32_t Switching = BuildMarkerList(Q);
  const uint32_t Adding = BuildAddingMarkerList(Q);
  gluDeleteQuadric(Q);
  const auto Want = DrawLitMarker(GL, Switching, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 1);
  const auto Got = DrawLitMarker(GL, Adding, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, 0);
  GLint Src = 0, Dst = 0;
  glGetIntegerv(GL_BLEND_SRC, &Src);
  glGetIntegerv(GL_BLEND_DST, &Dst);
  EXPECT_EQ(Src, GL_ONE);
  EXPECT_EQ(Dst, GL_ONE_MINUS_SRC_ALPHA);
  ASSERT_EQ(Got.size(), Want.size());
  // Weighting the grey by its alpha before lighting rather than after
  // rounds a little differently: one step of 255 here and there.
  int Lit = 0, Off = 0, Most = 0;
  for (size_t k = 0; k < Got.size(); k++) {
    Lit += Want[k].G > 0.35 * 255 + 8;  // the marker added its light here
    const int By = std::max({std::abs(Got[k].R - Want[k].R), std::abs(Got[k].G - Want[k].G),
                             std::abs(Got[k].B - Want[k].B)});
    Off += By > 1;
    Most = std::max(Most, By);
  }
  EXPECT_GT(Lit, 2000);
  EXPECT_LE(Most, 2);
  EXPECT_LE(Off, Lit / 50);
}

}  // namespace
}  // namespace quendal
