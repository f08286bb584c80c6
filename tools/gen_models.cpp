// gen_models -- writes the game's four model files into <run folder>/models/:
// cell.vfm (the bevelled column every floor cell stands on), wall.vfm (a
// spiked tower that reads as impassable), exit.vfm (a ring gate standing on
// its cell) and mouse.vfm (the aim arrow, pointing along +Y).
//
// Sizes follow how the game draws them. A cell is scaled by 0.4 across and
// 0.48 in height and lowered by 0.12, so model Z = 0 lands 0.12 below the
// cell's anchor; the piece (radius 0.35, centre 0.2 above the anchor) then
// rests on the top face, and one height level (0.5 world units) is 1.0417
// model units of the block's side. The exit is drawn in the cell's space,
// lifted by 0.1. The arrow is drawn at the piece's centre, 0.245 world units
// per model unit.
//
// Triangles are written with their corners clockwise seen from outside: the
// game emits every triangle's corners in reverse order, so on screen they are
// counter-clockwise, OpenGL's front face.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr size_t Capacity = 2001;            // the game's limit per model
constexpr double LevelStep = 0.5 / 0.48;     // one height level in model units

struct TVec {
  double X = 0, Y = 0, Z = 0;
};
TVec operator+(TVec A, TVec B) { return {A.X + B.X, A.Y + B.Y, A.Z + B.Z}; }
TVec operator-(TVec A, TVec B) { return {A.X - B.X, A.Y - B.Y, A.Z - B.Z}; }
TVec operator*(TVec A, double K) { return {A.X * K, A.Y * K, A.Z * K}; }
double Dot(TVec A, TVec B) { return A.X * B.X + A.Y * B.Y + A.Z * B.Z; }
TVec Cross(TVec A, TVec B) {
  return {A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X};
}
TVec Unit(TVec A) {
  const double L = std::sqrt(Dot(A, A));
  return L > 0 ? A * (1 / L) : A;
}

// One corner of a triangle: where it is, which way its surface faces, and
// its texture coordinate.
struct TCorner {
  TVec P, N;
  double S = 0, T = 0;
};

// Collects triangles, shares equal vertices and texture coordinates, and
// writes the model file.
class TMesh {
 public:
  // Box extents used for planar texture coordinates.
  explicit TMesh(TVec Low, TVec High) : Low(Low), High(High) {}

  // A triangle with corners counter-clockwise seen from outside.
  void Triangle(const TCorner& A, const TCorner& B, const TCorner& C) {
    // Stored reversed: the game emits corner 3 first.
    const TCorner* Order[3] = {&C, &B, &A};
    std::array<uint16_t, 6> Face{};
    for (int i = 0; i < 3; i++) {
      Face[i] = Vertex(Order[i]->P, Order[i]->N);
      Face[3 + i] = TexCoord(Order[i]->S, Order[i]->T);
    }
    Faces.push_back(Face);
  }

  // A flat triangle, counter-clockwise from outside, textured by projection
  // onto the box side it faces most.
  void Flat(TVec A, TVec B, TVec C) {
    const TVec N = Unit(Cross(B - A, C - A));
    Triangle(Project(A, N), Project(B, N), Project(C, N));
  }
  // A flat quad, counter-clockwise from outside (split along A-C).
  void Flat(TVec A, TVec B, TVec C, TVec D) {
    const TVec N = Unit(Cross(C - A, D - B));
    Triangle(Project(A, N), Project(B, N), Project(C, N));
    Triangle(Project(A, N), Project(C, N), Project(D, N));
  }

  // A corner with normal N, textured as a point of a face facing Face.
  TCorner Corner(TVec P, TVec N, TVec Face) const {
    TCorner C = Project(P, Face);
    C.N = N;
    return C;
  }

  // A quad with a normal given at each corner, counter-clockwise from outside.
  void Smooth(TVec A, TVec NA, TVec B, TVec NB, TVec C, TVec NC, TVec D, TVec ND) {
    const TVec Face = Unit(Cross(C - A, D - B));
    TCorner CA = Project(A, Face), CB = Project(B, Face), CC = Project(C, Face), CD = Project(D, Face);
    CA.N = NA, CB.N = NB, CC.N = NC, CD.N = ND;
    Triangle(CA, CB, CC);
    Triangle(CA, CC, CD);
  }

  bool Write(const std::filesystem::path& File) const {
    if (Positions.size() > Capacity || TexCoords.size() > Capacity || Faces.size() > Capacity) {
      std::fprintf(stderr, "gen_models: %s is over the model capacity\n", File.string().c_str());
      return false;
    }
    std::vector<uint8_t> Out;
    auto U16 = [&](uint16_t V) {
      Out.push_back(static_cast<uint8_t>(V & 0xFF));
      Out.push_back(static_cast<uint8_t>(V >> 8));
    };
    auto F32 = [&](double V) {
      const float F = static_cast<float>(V);
      uint32_t Bits;
      std::memcpy(&Bits, &F, 4);
      for (int i = 0; i < 4; i++) Out.push_back(static_cast<uint8_t>(Bits >> (8 * i)));
    };
    for (char C : {'V', 'F', 'M'}) Out.push_back(static_cast<uint8_t>(C));
    U16(0);  // one position set per vertex
    U16(static_cast<uint16_t>(Positions.size()));
    U16(static_cast<uint16_t>(TexCoords.size()));
    U16(static_cast<uint16_t>(Faces.size()));
    for (const TVec& P : Positions) F32(P.X), F32(P.Y), F32(P.Z);
    for (const TVec& N : Normals) F32(N.X), F32(N.Y), F32(N.Z);
    for (const auto& T : TexCoords) F32(T[0]), F32(T[1]);
    for (const auto& F : Faces)
      for (uint16_t I : F) U16(I);
    std::FILE* F = std::fopen(File.string().c_str(), "wb");
    if (!F) return false;
    const bool Ok = std::fwrite(Out.data(), 1, Out.size(), F) == Out.size();
    return std::fclose(F) == 0 && Ok;
  }

 private:
  static float Key(double V) { return static_cast<float>(V); }

  uint16_t Vertex(TVec P, TVec N) {
    const auto K = std::make_tuple(Key(P.X), Key(P.Y), Key(P.Z), Key(N.X), Key(N.Y), Key(N.Z));
    auto Found = VertexIndex.find(K);
    if (Found != VertexIndex.end()) return Found->second;
    const auto I = static_cast<uint16_t>(Positions.size());
    Positions.push_back(P);
    Normals.push_back(N);
    VertexIndex.emplace(K, I);
    return I;
  }

  uint16_t TexCoord(double S, double T) {
    const auto K = std::make_pair(Key(S), Key(T));
    auto Found = TexIndex.find(K);
    if (Found != TexIndex.end()) return Found->second;
    const auto I = static_cast<uint16_t>(TexCoords.size());
    TexCoords.push_back({S, T});
    TexIndex.emplace(K, I);
    return I;
  }

  TCorner Project(TVec P, TVec N) const {
    auto Along = [&](double V, double Lo, double Hi) { return (V - Lo) / (Hi - Lo); };
    const double AX = std::fabs(N.X), AY = std::fabs(N.Y), AZ = std::fabs(N.Z);
    TCorner C{P, N};
    if (AZ >= AX && AZ >= AY) {
      C.S = Along(P.X, Low.X, High.X);
      C.T = Along(P.Y, Low.Y, High.Y);
    } else if (AX >= AY) {
      C.S = Along(P.Y, Low.Y, High.Y);
      C.T = Along(P.Z, Low.Z, High.Z);
    } else {
      C.S = Along(P.X, Low.X, High.X);
      C.T = Along(P.Z, Low.Z, High.Z);
    }
    return C;
  }

  TVec Low, High;
  std::vector<TVec> Positions, Normals;
  std::vector<std::array<double, 2>> TexCoords;
  std::vector<std::array<uint16_t, 6>> Faces;
  std::map<std::tuple<float, float, float, float, float, float>, uint16_t> VertexIndex;
  std::map<std::pair<float, float>, uint16_t> TexIndex;
};

// A ring of the extrusion: the section scaled by R across, at height Z.
// Between two rings the side is flat-shaded, unless both rings give a Tilt:
// then each ring's corners lean their normals up by that much (down when
// negative), so the light from above shades the band from top to bottom.
struct TRing {
  double R, Z;
  double Tilt = NoTilt;
  static constexpr double NoTilt = 1e9;
};

// The square section with its vertical edges chamfered by Bevel (a fraction
// of the half side), counter-clockwise seen from above.
std::vector<TVec> ChamferedSquare(double Bevel) {
  const double A = 1, B = 1 - Bevel;
  if (Bevel <= 0) return {{A, -A, 0}, {A, A, 0}, {-A, A, 0}, {-A, -A, 0}};
  return {{A, -B, 0}, {A, B, 0},  {B, A, 0},   {-B, A, 0},
          {-A, B, 0}, {-A, -B, 0}, {-B, -A, 0}, {B, -A, 0}};
}

// Sweeps a convex section (counter-clockwise from above) through rings from
// top to bottom, with a flat lid on the first ring and a flat base on the last.
void Extrude(TMesh& M, const std::vector<TVec>& Section, const std::vector<TRing>& Rings,
             bool Lid = true, bool Base = true) {
  auto At = [&](size_t Ring, size_t j) {
    const TVec& S = Section[j % Section.size()];
    return TVec{S.X * Rings[Ring].R, S.Y * Rings[Ring].R, Rings[Ring].Z};
  };
  const size_t N = Section.size();
  if (Lid)
    for (size_t j = 1; j + 1 < N; j++) M.Flat(At(0, 0), At(0, j), At(0, j + 1));
  for (size_t i = 0; i + 1 < Rings.size(); i++)
    for (size_t j = 0; j < N; j++) {
      const TVec A = At(i + 1, j), B = At(i + 1, j + 1), C = At(i, j + 1), D = At(i, j);
      if (Rings[i].Tilt == TRing::NoTilt || Rings[i + 1].Tilt == TRing::NoTilt) {
        M.Flat(A, B, C, D);
        continue;
      }
      // Shaded band: the face's horizontal outward direction, leaned.
      const TVec Out = Unit(Cross(B - A, TVec{0, 0, 1}));
      const TVec Up{0, 0, 1};
      const TVec Low = Unit(Out + Up * Rings[i + 1].Tilt), High = Unit(Out + Up * Rings[i].Tilt);
      M.Smooth(A, Low, B, Low, C, High, D, High);
    }
  const size_t Last = Rings.size() - 1;
  if (Base)
    for (size_t j = 1; j + 1 < N; j++) M.Flat(At(Last, 0), At(Last, j + 1), At(Last, j));
}

// Floor cell: a polished flat top with chamfered corners, over a side of
// eight height levels. The game draws a cell's side down to the ground, so a
// cell shows one band for each level it stands high. Each band is shaded
// from a lit top to a dark foot, well below the brightly lit top face, and
// ends in a deep groove: a shadowed slope under the band and a bright ledge
// facing up, the sharp edge that marks where the next level begins.
//
// The top is one flat octagon of six triangles: its edge against the first
// band, whose normals lean up and then down, is what frames the plate. It
// used to be ringed by a two-step bevel, 32 thin triangles of the top's 38;
// the software renderer pays as much for a sliver as for a whole face, and
// every cell on screen sends its top twice (body and glow).
TMesh CellModel() {
  const int Levels = 8;
  TMesh M({-1, -1, -Levels * LevelStep}, {1, 1, 0});
  std::vector<TRing> Rings;
  for (int k = 0; k < Levels; k++) {
    // The first band starts at the top's edge, the others at the outer edge
    // of the ledge above them.
    const double Top = -k * LevelStep;
    const double Foot = -(k + 1) * LevelStep + 0.12;
    Rings.push_back({1.0, Top, 0.45});
    Rings.push_back({1.0, Foot, -0.35});
    Rings.push_back({0.88, -(k + 1) * LevelStep + 0.04});  // into the groove, facing down
  }
  Rings.push_back({0.88, -Levels * LevelStep});
  Extrude(M, ChamferedSquare(0.16), Rings);
  return M;
}

// Wall: a sheer dark tower that stands a level higher than a floor cell of
// the same height, crowned by four steep spikes: nothing lands there.
TMesh WallModel() {
  const double Top = LevelStep - 0.04;
  TMesh M({-1, -1, -4 * LevelStep}, {1, 1, Top + 1.2});
  Extrude(M, ChamferedSquare(0.0), {{1.0, Top}, {1.0, -4 * LevelStep}}, false, true);
  // Each spike's faces are shaded from dark at the foot to bright at the
  // tip (its normals turn upward toward the point), so under the light from
  // above the crown reads as four sharp points rather than a flat lid.
  auto Spike = [&](double CX, double CY, double Half, double Height) {
    const TVec Base[4] = {{CX - Half, CY - Half, Top}, {CX + Half, CY - Half, Top},
                          {CX + Half, CY + Half, Top}, {CX - Half, CY + Half, Top}};
    const TVec Tip{CX, CY, Top + Height};
    for (int k = 0; k < 4; k++) {
      const TVec& A = Base[k];
      const TVec& B = Base[(k + 1) % 4];
      const TVec Face = Unit(Cross(B - A, Tip - A));
      const TVec Foot = Unit(Face + TVec{0, 0, -0.25});
      M.Triangle(M.Corner(A, Foot, Face), M.Corner(B, Foot, Face), M.Corner(Tip, {0, 0, 1}, Face));
    }
  };
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 2; j++) Spike(-0.5 + i, -0.5 + j, 0.5, 1.2);
  return M;
}

// Exit: a ring gate standing on its cell, facing the camera's diagonal, on a
// round plinth. Smooth normals on the ring.
TMesh ExitModel() {
  TMesh M({-1.2, -1.2, -0.1}, {1.2, 1.2, 2.6});
  // The plinth: a low disc on the cell top (model Z -0.1 is the top face).
  const int Sides = 24;
  std::vector<TVec> Disc;
  for (int i = 0; i < Sides; i++) {
    const double A = 2 * Pi * i / Sides;
    Disc.push_back({std::cos(A), std::sin(A), 0});
  }
  const double PlinthTop = -0.04;
  Extrude(M, Disc, {{0.62, PlinthTop}, {0.7, -0.1}});

  // The ring: a torus in the vertical plane through the cell's centre that
  // the camera looks straight into.
  const TVec Across = Unit({1, -1, 0});  // in the ring's plane, horizontal
  const TVec Up{0, 0, 1};
  const TVec Facing = Unit({-1, -1, 0});
  const double Major = 1.0, Minor = 0.2;
  const TVec Centre{0, 0, PlinthTop + Major + Minor};
  const int Around = 28, Tube = 8;
  auto Point = [&](int i, int j) {
    const double U = 2 * Pi * i / Around, V = 2 * Pi * j / Tube;
    const TVec Radial = Across * std::cos(U) + Up * std::sin(U);
    const TVec N = Radial * std::cos(V) + Facing * std::sin(V);
    TCorner C{Centre + Radial * Major + N * Minor, N};
    C.S = double(i) / Around;
    C.T = double(j) / Tube;
    return C;
  };
  for (int i = 0; i < Around; i++)
    for (int j = 0; j < Tube; j++) {
      const TCorner A = Point(i, j), B = Point(i + 1, j);
      const TCorner C = Point(i + 1, j + 1), D = Point(i, j + 1);
      // Counter-clockwise from outside the tube.
      M.Triangle(A, B, C);
      M.Triangle(A, C, D);
    }
  return M;
}

// Aim arrow: a flat, ridged arrow pointing along +Y of its own space. The
// piece turns it by -90 degrees to aim at row + 1, by 90 for row - 1, by 0
// for column + 1 and by 180 for column - 1, so +Y is the direction that
// always ends up pointing where the piece aims. It is drawn without the depth
// test, so its faces come in back-to-front order for a view from above:
// underside first, then the sides, then the ridged top.
TMesh MouseModel() {
  TMesh M({-0.8, -1.1, -0.15}, {0.8, 1.3, 0.25});
  // Outline as (along, across) pairs, counter-clockwise from above; a point
  // (A, C) lies at X = -C, Y = A.
  const std::vector<std::array<double, 2>> Outline = {
      {-1.1, -0.28}, {0.2, -0.28}, {0.2, -0.78}, {1.3, 0.0},
      {0.2, 0.78},   {0.2, 0.28},  {-1.1, 0.28}};
  const double Bottom = -0.15, Edge = 0.08, Ridge = 0.25;
  auto At = [](double Along, double Across, double Z) { return TVec{-Across, Along, Z}; };
  auto Low = [&](size_t i) { return At(Outline[i][0], Outline[i][1], Bottom); };
  auto High = [&](size_t i) { return At(Outline[i][0], Outline[i][1], Edge); };
  const size_t N = Outline.size();
  // Underside, seen from below: the shaft and the head.
  M.Flat(Low(0), Low(6), Low(5), Low(1));
  M.Flat(Low(2), Low(4), Low(3));
  for (size_t j = 0; j < N; j++) M.Flat(Low(j), Low((j + 1) % N), High((j + 1) % N), High(j));
  // Top: two slopes rising to a ridge along the centre line, and the head
  // sloping from the ridge's front end down to its barbs and tip.
  const TVec Tail = At(-1.1, 0, Ridge), Neck = At(0.2, 0, Ridge);
  M.Flat(High(0), High(1), Neck, Tail);
  M.Flat(High(5), High(6), Tail, Neck);
  M.Flat(High(1), High(2), Neck);
  M.Flat(High(2), High(3), Neck);
  M.Flat(High(3), High(4), Neck);
  M.Flat(High(4), High(5), Neck);
  return M;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_models <run folder>\n");
    return 2;
  }
  const std::filesystem::path Folder = std::filesystem::path(argv[1]) / "models";
  std::error_code Error;
  std::filesystem::create_directories(Folder, Error);
  const bool Ok = CellModel().Write(Folder / "cell.vfm") && WallModel().Write(Folder / "wall.vfm") &&
                  ExitModel().Write(Folder / "exit.vfm") && MouseModel().Write(Folder / "mouse.vfm");
  if (!Ok) std::fprintf(stderr, "gen_models: cannot write into %s\n", Folder.string().c_str());
  return Ok ? 0 : 1;
}
