#include "graphics/e_models.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "common/e_files.h"
#include "common/e_utils.h"

namespace quendal {

uint32_t CubeList = 0;
uint32_t MouseList = 0;
uint32_t CellList = 0;
uint32_t CellDepthLists[CellLevels] = {};
uint32_t WallList = 0;
TCutLists CellCuts;
TCutLists WallCuts;
uint32_t ExitList = 0;
uint32_t SphereList = 0;
uint32_t MarkerList = 0;
uint32_t AddingMarkerList = 0;

namespace {

// Reads Count records of Size bytes in one block (error 100 when cut short).
std::vector<uint8_t> ReadBlock(TBinaryReader& File, size_t Count, size_t Size) {
  std::vector<uint8_t> Block(Count * Size);
  File.Read(Block.data(), Block.size());
  return Block;
}

TVector ReadVector(const uint8_t* P) {
  return MakeVector(LittleF32(P), LittleF32(P + 4), LittleF32(P + 8));
}

}  // namespace

TModelFileResult ReadModelFile(const std::string& FileName, TModelData& Model) {
  TBinaryReader File(FileName);
  char Magic[3];
  File.Read(Magic, 3);
  if (std::memcmp(Magic, "VFM", 3) != 0) return mfNotModel;

  const uint16_t LastPositionSet = Model.LastPositionSet = File.ReadU16();
  const uint16_t VertexCount = Model.VertexCount = File.ReadU16();
  const uint16_t TexCoordCount = Model.TexCoordCount = File.ReadU16();
  const uint16_t FaceCount = Model.FaceCount = File.ReadU16();
  if (LastPositionSet >= PositionSetCapacity || VertexCount > ModelCapacity ||
      TexCoordCount > ModelCapacity || FaceCount > ModelCapacity)
    return mfRejected;

  const size_t Sets = size_t{LastPositionSet} + 1;
  const auto Positions = ReadBlock(File, size_t{VertexCount} * Sets, 12);
  for (size_t v = 0; v < VertexCount; v++)
    for (size_t k = 0; k < Sets; k++)
      Model.Positions[v][k] = ReadVector(&Positions[(v * Sets + k) * 12]);

  const auto Normals = ReadBlock(File, VertexCount, 12);
  for (size_t v = 0; v < VertexCount; v++) Model.Normals[v] = ReadVector(&Normals[v * 12]);

  const auto TexCoords = ReadBlock(File, TexCoordCount, 8);
  for (size_t t = 0; t < TexCoordCount; t++) {
    Model.TexCoords[t].X = LittleF32(&TexCoords[t * 8]);
    Model.TexCoords[t].Y = LittleF32(&TexCoords[t * 8 + 4]);
  }

  bool InRange = true;
  const auto Faces = ReadBlock(File, FaceCount, 12);
  for (size_t f = 0; f < FaceCount; f++) {
    TModelFace& Face = Model.Faces[f];
    for (int c = 0; c < 3; c++) {
      Face.Vertex[c] = LittleU16(&Faces[f * 12 + c * 2]);
      Face.TexCoord[c] = LittleU16(&Faces[f * 12 + 6 + c * 2]);
      // A vertex outside the file would draw garbage positions; a texture
      // coordinate outside it is drawn as (0, 0) (see LoadModel).
      if (Face.Vertex[c] >= VertexCount) InRange = false;
    }
  }
  return InRange ? mfLoaded : mfRejected;
}

namespace {

// Compiles the faces of Model for which Keep(face) holds into a new list.
template <typename TKeep>
uint32_t CompileFaces(const TModelData& Model, int Faces, TKeep Keep) {
  const GLuint List = glGenLists(1);
  glNewList(List, GL_COMPILE);
  glBegin(GL_TRIANGLES);
  for (int f = 0; f < Faces; f++) {
    if (!Keep(f)) continue;
    const TModelFace& Face = Model.Faces[f];
    for (int c = 2; c >= 0; c--) {
      // A texture coordinate the file does not hold is (0, 0).
      const TVector T =
          Face.TexCoord[c] < Model.TexCoordCount ? Model.TexCoords[Face.TexCoord[c]] : TVector{};
      const TVector& N = Model.Normals[Face.Vertex[c]];
      const TVector& P = Model.Positions[Face.Vertex[c]][0];
      glTexCoord2d(T.X, T.Y);
      glNormal3f(N.X, N.Y, N.Z);
      glVertex3f(P.X, P.Y, P.Z);
    }
  }
  glEnd();
  glEndList();
  return List;
}

}  // namespace

uint32_t LoadModel(const std::string& FileName) {
  if (!FileExists(FileName)) return 0;
  auto Model = std::make_unique<TModelData>();
  const TModelFileResult Result = ReadModelFile(FileName, *Model);
  if (Result == mfRejected) return 0;
  const int Faces = Result == mfLoaded ? Model->FaceCount : 0;
  return CompileFaces(*Model, Faces, [](int) { return true; });
}

void LoadModelDepths(const std::string& FileName, float LevelHeight,
                     uint32_t (&Lists)[CellLevels]) {
  for (uint32_t& L : Lists) L = 0;
  if (!FileExists(FileName)) return;
  auto Model = std::make_unique<TModelData>();
  const TModelFileResult Result = ReadModelFile(FileName, *Model);
  if (Result == mfRejected) return;
  const int Faces = Result == mfLoaded ? Model->FaceCount : 0;
  // The level each face starts in: 0 for a face that reaches above one
  // level's depth, and so on; a face on a level's lower edge belongs to it.
  std::vector<int> Level(static_cast<size_t>(Faces), 0);
  for (int f = 0; f < Faces; f++) {
    float Top = -1e30f;
    for (int c = 0; c < 3; c++) Top = std::max(Top, Model->Positions[Model->Faces[f].Vertex[c]][0].Z);
    const float Depth = -Top / LevelHeight;
    Level[f] = Depth <= 0 ? 0 : static_cast<int>(std::floor(Depth + 1e-3f));
  }
  for (int k = 0; k < CellLevels; k++)
    Lists[k] = CompileFaces(*Model, Faces,
                            [&](int f) { return k == CellLevels - 1 || Level[f] <= k; });
}

namespace {

TVector FaceCorner(const TModelData& Model, int f, int c) {
  return Model.Positions[Model.Faces[f].Vertex[c]][0];
}

// The unit normal of face f, from its corners in the order they are sent
// (see CompileFaces): counter-clockwise seen from the front.
TVector FaceNormal(const TModelData& Model, int f) {
  const TVector A = FaceCorner(Model, f, 2), B = FaceCorner(Model, f, 1), C = FaceCorner(Model, f, 0);
  TVector N = CrossProduct(MakeVector(B.X - A.X, B.Y - A.Y, B.Z - A.Z),
                           MakeVector(C.X - A.X, C.Y - A.Y, C.Z - A.Z));
  const float Length = std::sqrt(N.X * N.X + N.Y * N.Y + N.Z * N.Z);
  if (Length > 0) N = MakeVector(N.X / Length, N.Y / Length, N.Z / Length);
  return N;
}

// The convex outline of Points seen from above, counter-clockwise, as the
// lines N . p = D of its edges with outward unit normals N. An outline of
// more than MaxOutlineEdges corners keeps only that many of them, evenly
// spread: the polygon they make lies inside the whole outline, so a face
// found under it is under the cap all the same (a few fewer faces may be
// found), and the work of checking a face against it stays bounded
// whatever the model.
struct TEdgeLine {
  float NX, NY, D;
};
constexpr size_t MaxOutlineEdges = 32;
std::vector<TEdgeLine> Outline(std::vector<TVector> Points) {
  std::sort(Points.begin(), Points.end(),
            [](const TVector& A, const TVector& B) { return A.X < B.X || (A.X == B.X && A.Y < B.Y); });
  auto Turn = [](const TVector& O, const TVector& A, const TVector& B) {
    return (A.X - O.X) * (B.Y - O.Y) - (A.Y - O.Y) * (B.X - O.X);
  };
  std::vector<TVector> Hull;
  for (int Pass = 0; Pass < 2; Pass++) {
    const size_t Start = Hull.size();
    for (const TVector& P : Points) {
      while (Hull.size() >= Start + 2 && Turn(Hull[Hull.size() - 2], Hull.back(), P) <= 0) Hull.pop_back();
      Hull.push_back(P);
    }
    Hull.pop_back();
    std::reverse(Points.begin(), Points.end());
  }
  if (Hull.size() > MaxOutlineEdges) {
    std::vector<TVector> Kept;
    for (size_t k = 0; k < MaxOutlineEdges; k++) Kept.push_back(Hull[k * Hull.size() / MaxOutlineEdges]);
    Hull.swap(Kept);
  }
  std::vector<TEdgeLine> Lines;
  for (size_t i = 0; i < Hull.size(); i++) {
    const TVector& A = Hull[i];
    const TVector& B = Hull[(i + 1) % Hull.size()];
    const float NX = B.Y - A.Y, NY = A.X - B.X, Length = std::sqrt(NX * NX + NY * NY);
    if (Length <= 0) continue;
    Lines.push_back({NX / Length, NY / Length, (NX * A.X + NY * A.Y) / Length});
  }
  return Lines;
}

// How far from P (inside the outline) along the direction (DX, DY) the
// outline is left; negative when P is outside.
float Chord(const std::vector<TEdgeLine>& Lines, const TVector& P, float DX, float DY) {
  float Length = 1e30f;
  for (const TEdgeLine& L : Lines) {
    const float Along = L.NX * DX + L.NY * DY;
    const float Room = L.D - (L.NX * P.X + L.NY * P.Y);
    if (Room < 0) return -1;
    if (Along > 1e-6f) Length = std::min(Length, Room / Along);
  }
  return Length;
}

}  // namespace

void HiddenFaces(const TModelData& Model, std::vector<bool>& Hidden, uint64_t* Work) {
  uint64_t Checks = 0;
  const int Faces = Model.FaceCount;
  Hidden.assign(static_cast<size_t>(Faces), false);
  if (Faces == 0) return;
  // The directions of the compass, sampled finely enough that the margins
  // below cover what lies between two samples.
  constexpr float Turn = 6.2831853f, HalfPi = 1.5707963f;
  constexpr int Steps = 480;
  std::vector<float> Cos(Steps + 1), Sin(Steps + 1);
  for (int k = 0; k <= Steps; k++) {
    const float A = Turn * static_cast<float>(k) / Steps;
    Cos[static_cast<size_t>(k)] = std::cos(A), Sin[static_cast<size_t>(k)] = std::sin(A);
  }
  const float Lowest = std::atan(SeenSlope);
  std::vector<TVector> Normal(static_cast<size_t>(Faces));
  std::vector<float> Low(static_cast<size_t>(Faces)), High(static_cast<size_t>(Faces));
  std::vector<bool> CanFace(static_cast<size_t>(Faces));
  for (int f = 0; f < Faces; f++) {
    const size_t i = static_cast<size_t>(f);
    Normal[i] = FaceNormal(Model, f);
    Low[i] = 1e30f, High[i] = -1e30f;
    for (int c = 0; c < 3; c++) {
      Low[i] = std::min(Low[i], FaceCorner(Model, f, c).Z);
      High[i] = std::max(High[i], FaceCorner(Model, f, c).Z);
    }
    // The most the face turns toward an eye: N . e over the
    // elevations from Lowest to straight above, at each direction.
    const TVector& N = Normal[i];
    float Most = -2;
    for (size_t k = 0; k <= Steps; k++) {
      const float Across = N.X * Cos[k] + N.Y * Sin[k];
      auto At = [&](float E) { return N.Z * std::sin(E) + Across * std::cos(E); };
      Most = std::max({Most, At(Lowest), At(HalfPi)});
      const float Peak = std::atan2(N.Z, Across);
      if (Peak > Lowest && Peak < HalfPi) Most = std::max(Most, At(Peak));
    }
    CanFace[i] = Most > -0.02f;
  }
  // Turned away, with no later face above its lowest corner that can face
  // the eye.
  for (int f = 0; f < Faces; f++) {
    if (CanFace[static_cast<size_t>(f)]) continue;
    bool Earlier = true;
    for (int g = f + 1; g < Faces && Earlier; g++, Checks++)
      Earlier = !(CanFace[static_cast<size_t>(g)] && High[static_cast<size_t>(g)] > Low[static_cast<size_t>(f)]);
    Hidden[static_cast<size_t>(f)] = Earlier;
  }
  if (Work) *Work = Checks;
  // Under the cap.
  int Cap = 0;
  while (Cap < Faces && Normal[static_cast<size_t>(Cap)].Z > 0.05f) Cap++;
  if (Cap == 0) return;
  std::vector<TVector> CapCorners;
  float CapTop = -1e30f, CapLow = 1e30f;
  for (int f = 0; f < Cap; f++)
    for (int c = 0; c < 3; c++) {
      CapCorners.push_back(FaceCorner(Model, f, c));
      CapTop = std::max(CapTop, CapCorners.back().Z);
      CapLow = std::min(CapLow, CapCorners.back().Z);
    }
  const std::vector<TEdgeLine> Lines = Outline(CapCorners);
  constexpr float Margin = 0.05f;  // model units of rise
  for (int f = Cap; f < Faces; f++) {
    if (Hidden[static_cast<size_t>(f)] || High[static_cast<size_t>(f)] > CapLow + 1e-4f) continue;
    bool Under = true;
    for (int c = 0; c < 3 && Under; c++) {
      const TVector P = FaceCorner(Model, f, c);
      for (size_t k = 0; k <= Steps && Under; k++, Checks += Lines.size())
        Under = Chord(Lines, P, Cos[k], Sin[k]) * SeenSlope >= CapTop - P.Z + Margin;
    }
    Hidden[static_cast<size_t>(f)] = Under;
  }
  if (Work) *Work = Checks;
}

uint32_t SeenList(const TCutLists& F, int32_t Cut, const TVector& Eye, float W) {
  const float Across = std::sqrt(Eye.X * Eye.X + Eye.Y * Eye.Y);
  float Slope = 1e30f;
  if (W != 0) {
    // Every corner lies within Reach of the axis and no higher than Top.
    if (Across <= 2 * F.Reach) return F.Whole[Cut];
    Slope = (Eye.Z - F.Top * W) / (Across + F.Reach);
  } else if (Across > 0) {
    Slope = Eye.Z / Across;
  }
  return Slope >= SeenSlope ? F.Seen[Cut] : F.Whole[Cut];
}

void LoadCutLists(const std::string& FileName, float LevelHeight, int32_t Levels, TCutLists& Out) {
  Out = TCutLists{};
  if (!FileExists(FileName) || Levels < 1 || Levels > CellLevels) return;
  auto Model = std::make_unique<TModelData>();
  const TModelFileResult Result = ReadModelFile(FileName, *Model);
  if (Result == mfRejected) return;
  const int Faces = Result == mfLoaded ? Model->FaceCount : 0;
  std::vector<float> Top(static_cast<size_t>(Faces));
  std::vector<int> Level(static_cast<size_t>(Faces)), Group(static_cast<size_t>(Faces));
  std::vector<TFacePlane> Plane(static_cast<size_t>(Faces));
  for (int f = 0; f < Faces; f++) {
    const TModelFace& Face = Model->Faces[f];
    // The corners in the order they are sent (see CompileFaces): counter-
    // clockwise seen from the front.
    const TVector& A = Model->Positions[Face.Vertex[2]][0];
    const TVector& B = Model->Positions[Face.Vertex[1]][0];
    const TVector& C = Model->Positions[Face.Vertex[0]][0];
    TVector N = CrossProduct(MakeVector(B.X - A.X, B.Y - A.Y, B.Z - A.Z),
                             MakeVector(C.X - A.X, C.Y - A.Y, C.Z - A.Z));
    const float Length = std::sqrt(N.X * N.X + N.Y * N.Y + N.Z * N.Z);
    if (Length > 0) N = MakeVector(N.X / Length, N.Y / Length, N.Z / Length);
    Plane[f] = {N.X, N.Y, N.Z, N.X * A.X + N.Y * A.Y + N.Z * A.Z};
    if (N.Z >= 0.8f) {
      Group[f] = 0;
    } else if (N.Z <= -0.8f) {
      Group[f] = 1;
    } else {
      const long Eighth = std::lround(std::atan2(N.Y, N.X) / 6.2831853f * 8);
      Group[f] = 2 + static_cast<int>(((Eighth % 8) + 8) % 8);
    }
    float Highest = -1e30f;
    for (int c = 0; c < 3; c++) Highest = std::max(Highest, Model->Positions[Face.Vertex[c]][0].Z);
    Top[f] = std::max(0.0f, -Highest);
    // As in LoadModelDepths: a face on a level's lower edge belongs to it.
    Level[f] = std::min(Levels - 1, static_cast<int>(std::floor(Top[f] / LevelHeight + 1e-3f)));
  }
  // The cuts: each depth where a face begins. A cut holds the faces that
  // begin no deeper than its depth; a face's level only says which cuts end
  // whole levels.
  std::vector<float> Depths(Top);
  std::sort(Depths.begin(), Depths.end());
  Depths.erase(std::unique(Depths.begin(), Depths.end()), Depths.end());
  if (Depths.empty()) Depths.push_back(0);
  if (Depths.size() > static_cast<size_t>(MaxCuts)) return;
  Out.Cuts = static_cast<int32_t>(Depths.size());
  // The level the faces of each cut's depth begin in.
  std::vector<int> DepthLevel(Depths.size(), 0);
  for (int f = 0; f < Faces; f++) {
    const size_t i = static_cast<size_t>(
        std::lower_bound(Depths.begin(), Depths.end(), Top[static_cast<size_t>(f)]) - Depths.begin());
    DepthLevel[i] = Level[static_cast<size_t>(f)];
  }
  for (int k = 0; k < CellLevels; k++) {
    int32_t Last = 0;
    while (Last + 1 < Out.Cuts && DepthLevel[static_cast<size_t>(Last) + 1] <= std::min(k, Levels - 1)) Last++;
    Out.LevelCut[k] = Last;
  }
  for (int i = 0; i < Out.Cuts; i++) {
    Out.Depth[i] = Depths[static_cast<size_t>(i)];
    auto InCut = [&, i](int f) { return Top[static_cast<size_t>(f)] <= Depths[static_cast<size_t>(i)]; };
    Out.Whole[i] = CompileFaces(*Model, Faces, InCut);
    for (int g = 0; g < FacingGroups; g++) {
      auto Keep = [&, g](int f) { return Group[f] == g && InCut(f); };
      Out.First[i][g] = static_cast<int32_t>(Out.Planes.size());
      for (int f = 0; f < Faces; f++)
        if (Keep(f)) Out.Planes.push_back(Plane[f]);
      Out.Lists[i][g] = CompileFaces(*Model, Faces, Keep);
    }
    Out.First[i][FacingGroups] = static_cast<int32_t>(Out.Planes.size());
  }
  // The glow lists. A face is hidden by faces before it
  // in the file: that holds within a cut when the cut is the file's first
  // faces, which every cut of a model whose faces run from the top down is.
  for (int f = 0; f < Faces; f++)
    for (int c = 0; c < 3; c++) {
      const TVector P = FaceCorner(*Model, f, c);
      Out.Reach = std::max(Out.Reach, std::sqrt(P.X * P.X + P.Y * P.Y));
      Out.Top = f == 0 && c == 0 ? P.Z : std::max(Out.Top, P.Z);
    }
  std::vector<bool> Hidden;
  HiddenFaces(*Model, Hidden);
  for (int i = 0; i < Out.Cuts; i++) {
    auto InCut = [&, i](int f) { return Top[static_cast<size_t>(f)] <= Depths[static_cast<size_t>(i)]; };
    int Count = 0;
    bool First = true;
    for (int f = 0; f < Faces; f++) {
      if (InCut(f) && f != Count) First = false;
      Count += InCut(f);
    }
    bool Leaves = false;
    for (int f = 0; f < Count && First; f++) Leaves = Leaves || Hidden[static_cast<size_t>(f)];
    Out.Seen[i] = Leaves ? CompileFaces(*Model, Count, [&](int f) { return !Hidden[static_cast<size_t>(f)]; })
                         : Out.Whole[i];
  }
}

int32_t ChooseCut(const TCutLists& F, float Below, int32_t Levels) {
  const int32_t Last = F.LevelCut[std::clamp(Levels, 1, CellLevels) - 1];
  int32_t Cut = 0;
  while (Cut < Last && F.Depth[Cut + 1] < Below) Cut++;  // a face of the next cut shows
  return Cut;
}

void CallFacing(const TCutLists& F, int32_t Cut, const TVector& Eye, float W) {
  // A group is left out only when the eye is clearly behind every face's
  // plane: a face seen edge-on may still be kept by the rasterizer's test,
  // which works with the corners' rounded window positions.
  const float Margin = 1e-3f * std::sqrt(Eye.X * Eye.X + Eye.Y * Eye.Y + Eye.Z * Eye.Z);
  for (int g = 0; g < FacingGroups; g++) {
    bool Shows = false;
    for (int32_t i = F.First[Cut][g]; i < F.First[Cut][g + 1] && !Shows; i++) {
      const TFacePlane& P = F.Planes[static_cast<size_t>(i)];
      Shows = P.NX * Eye.X + P.NY * Eye.Y + P.NZ * Eye.Z - P.D * W > -Margin;
    }
    if (Shows) glCallList(F.Lists[Cut][g]);
  }
}

uint32_t BuildCubeList() {
  struct TCorner {
    float S, T, X, Y, Z;
  };
  struct TFace {
    float NX, NY, NZ;
    TCorner Corners[4];
  };
  static constexpr TFace Faces[6] = {
      {0, 0, 1, {{0, 0, -1, -1, 1}, {1, 0, 1, -1, 1}, {1, 1, 1, 1, 1}, {0, 1, -1, 1, 1}}},
      {0, 0, -1, {{1, 0, -1, -1, -1}, {1, 1, -1, 1, -1}, {0, 1, 1, 1, -1}, {0, 0, 1, -1, -1}}},
      {0, 1, 0, {{0, 1, -1, 1, -1}, {0, 0, -1, 1, 1}, {1, 0, 1, 1, 1}, {1, 1, 1, 1, -1}}},
      {0, -1, 0, {{1, 1, -1, -1, -1}, {0, 1, 1, -1, -1}, {0, 0, 1, -1, 1}, {1, 0, -1, -1, 1}}},
      {1, 0, 0, {{1, 0, 1, -1, -1}, {1, 1, 1, 1, -1}, {0, 1, 1, 1, 1}, {0, 0, 1, -1, 1}}},
      {-1, 0, 0, {{0, 0, -1, -1, -1}, {1, 0, -1, -1, 1}, {1, 1, -1, 1, 1}, {0, 1, -1, 1, -1}}},
  };
  const GLuint List = glGenLists(1);
  glNewList(List, GL_COMPILE);
  glBegin(GL_QUADS);
  for (const TFace& F : Faces) {
    glNormal3f(F.NX, F.NY, F.NZ);
    for (const TCorner& C : F.Corners) {
      glTexCoord2f(C.S, C.T);
      glVertex3f(C.X, C.Y, C.Z);
    }
  }
  glEnd();
  glEndList();
  return List;
}

uint32_t BuildSphereList(GLUquadric* Q) {
  const GLuint List = glGenLists(1);
  glNewList(List, GL_COMPILE);
  gluQuadricNormals(Q, GLU_SMOOTH);
  gluQuadricTexture(Q, GL_TRUE);
  gluQuadricOrientation(Q, GLU_INSIDE);
  gluSphere(Q, 1.0, QuadricDetail, QuadricDetail);
  glEndList();
  return List;
}

namespace {

// Both markers: Adding leaves the blending alone and weights the outer
// grey by its alpha.
uint32_t BuildMarker(GLUquadric* Q, bool Adding) {
  const GLuint List = glGenLists(1);
  glNewList(List, GL_COMPILE);
  gluQuadricNormals(Q, GLU_SMOOTH);
  gluQuadricTexture(Q, GL_TRUE);
  gluQuadricOrientation(Q, GLU_OUTSIDE);
  if (!Adding) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  // Inner layer, in the caller's colour.
  glPushMatrix();
  glScalef(0.7f, 0.7f, 0.9f);
  glTranslatef(0, 0, -1);
  gluCylinder(Q, 0.7, 1.0, 2.0, QuadricDetail, 1);
  glTranslatef(0, 0, 2);
  gluDisk(Q, 0, 1.0, QuadricDetail, 1);
  glPopMatrix();
  // Outer layer, a translucent grey shell.
  glPushMatrix();
  if (Adding)
    glColor4f(0.25f, 0.25f, 0.25f, 0);
  else
    glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
  glTranslatef(0, 0, -1);
  gluCylinder(Q, 0.7, 1.0, 2.0, QuadricDetail, 1);
  glTranslatef(0, 0, 2);
  gluDisk(Q, 0, 1.0, QuadricDetail, 1);
  glPopMatrix();
  if (!Adding) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEndList();
  return List;
}

}  // namespace

uint32_t BuildMarkerList(GLUquadric* Q) { return BuildMarker(Q, false); }
uint32_t BuildAddingMarkerList(GLUquadric* Q) { return BuildMarker(Q, true); }

void LoadModels() {
  CubeList = BuildCubeList();
  MouseList = LoadModel("models/mouse.vfm");
  LoadCutLists("models/cell.vfm", CellLevelHeight, CellLevels, CellCuts);
  if (CellCuts.Cuts > 0) {
    // The cuts at whole levels hold the depth lists' faces in their order.
    for (int k = 0; k < CellLevels; k++) CellDepthLists[k] = CellCuts.Whole[CellCuts.LevelCut[k]];
    CellList = CellDepthLists[CellLevels - 1];
  } else {
    CellList = LoadModel("models/cell.vfm");
    LoadModelDepths("models/cell.vfm", CellLevelHeight, CellDepthLists);
  }
  WallList = LoadModel("models/wall.vfm");
  LoadCutLists("models/wall.vfm", CellLevelHeight, 1, WallCuts);
  ExitList = LoadModel("models/exit.vfm");
  GLUquadric* Q = gluNewQuadric();
  if (!Q) return;  // out of memory: the piece and the markers draw nothing
  SphereList = BuildSphereList(Q);
  MarkerList = BuildMarkerList(Q);
  AddingMarkerList = BuildAddingMarkerList(Q);
  gluDeleteQuadric(Q);
}

}  // namespace quendal
