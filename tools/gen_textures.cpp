// gen_textures -- paints the game's three textures and writes them as 24-bit
// BMP files into <run folder>/textures/:
//   star.bmp   a soft star glow on black, drawn additively by the particles;
//   metal.bmp  a reflected environment (bright sky, dark ground, soft lights)
//              that the cells show through sphere mapping, so they read as
//              polished metal;
//   player.bmp a bright pattern that the piece scrolls across its spheres.
// The cells and the piece slide their texture matrix by up to a whole texture
// in every direction, so metal.bmp and player.bmp tile seamlessly; the star
// fades to black well inside its borders.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;

struct TRgb {
  double R = 0, G = 0, B = 0;
};
TRgb operator+(TRgb A, TRgb B) { return {A.R + B.R, A.G + B.G, A.B + B.B}; }
TRgb operator*(TRgb A, double K) { return {A.R * K, A.G * K, A.B * K}; }
TRgb Mix(TRgb A, TRgb B, double T) { return A * (1 - T) + B * T; }

double Clamp01(double V) { return std::clamp(V, 0.0, 1.0); }
double SmoothStep(double A, double B, double V) {
  const double T = Clamp01((V - A) / (B - A));
  return T * T * (3 - 2 * T);
}

// A square picture; pixel (0, 0) is the bottom-left, as textures see it.
struct TImage {
  int Size;
  std::vector<TRgb> Pixels;
  explicit TImage(int Size) : Size(Size), Pixels(size_t(Size) * Size) {}
  TRgb& At(int X, int Y) { return Pixels[size_t(Y) * Size + X]; }
};

// Writes Image as an uncompressed 24-bit BMP, rows bottom-up.
bool WriteBmp(const std::filesystem::path& File, TImage& Image) {
  const uint32_t RowBytes = uint32_t(Image.Size) * 3;  // a multiple of 4 for our sizes
  const uint32_t DataSize = RowBytes * uint32_t(Image.Size);
  std::vector<uint8_t> Out;
  auto U16 = [&](uint32_t V) {
    Out.push_back(uint8_t(V));
    Out.push_back(uint8_t(V >> 8));
  };
  auto U32 = [&](uint32_t V) {
    U16(V & 0xFFFF);
    U16(V >> 16);
  };
  Out.push_back('B');
  Out.push_back('M');
  U32(54 + DataSize);
  U32(0);
  U32(54);
  U32(40);
  U32(uint32_t(Image.Size));
  U32(uint32_t(Image.Size));
  U16(1);
  U16(24);
  U32(0);
  U32(DataSize);
  U32(2835);
  U32(2835);
  U32(0);
  U32(0);
  auto Byte = [](double V) { return uint8_t(std::lround(Clamp01(V) * 255)); };
  for (int Y = 0; Y < Image.Size; Y++)
    for (int X = 0; X < Image.Size; X++) {
      const TRgb& P = Image.At(X, Y);
      Out.push_back(Byte(P.B));
      Out.push_back(Byte(P.G));
      Out.push_back(Byte(P.R));
    }
  std::FILE* F = std::fopen(File.string().c_str(), "wb");
  if (!F) return false;
  const bool Ok = std::fwrite(Out.data(), 1, Out.size(), F) == Out.size();
  return std::fclose(F) == 0 && Ok;
}

// A repeatable pseudo-random value in [0, 1) for integer lattice points.
double Hash(int X, int Y, int Seed) {
  uint32_t H = uint32_t(X) * 374761393u + uint32_t(Y) * 668265263u + uint32_t(Seed) * 2246822519u;
  H = (H ^ (H >> 13)) * 1274126177u;
  H ^= H >> 16;
  return (H & 0xFFFFFF) / double(0x1000000);
}

// Smooth value noise on a lattice of Period x Period cells that wraps, so
// the result tiles over the unit square.
double TiledNoise(double U, double V, int Period, int Seed) {
  const double X = U * Period, Y = V * Period;
  const int X0 = int(std::floor(X)), Y0 = int(std::floor(Y));
  const double FX = X - X0, FY = Y - Y0;
  auto L = [&](int I, int J) {
    return Hash(((I % Period) + Period) % Period, ((J % Period) + Period) % Period, Seed);
  };
  const double SX = FX * FX * (3 - 2 * FX), SY = FY * FY * (3 - 2 * FY);
  const double A = L(X0, Y0) + (L(X0 + 1, Y0) - L(X0, Y0)) * SX;
  const double B = L(X0, Y0 + 1) + (L(X0 + 1, Y0 + 1) - L(X0, Y0 + 1)) * SX;
  return A + (B - A) * SY;
}

// Distance between two points of the unit torus.
double WrappedDistance(double U1, double V1, double U2, double V2) {
  double DU = std::fabs(U1 - U2), DV = std::fabs(V1 - V2);
  DU = std::min(DU, 1 - DU);
  DV = std::min(DV, 1 - DV);
  return std::sqrt(DU * DU + DV * DV);
}

// A soft white star: a small hot core, a wide halo and four long rays, all
// fading to exact black before the borders.
TImage PaintStar() {
  TImage Image(128);
  for (int Y = 0; Y < Image.Size; Y++)
    for (int X = 0; X < Image.Size; X++) {
      const double U = (X + 0.5) / Image.Size - 0.5, V = (Y + 0.5) / Image.Size - 0.5;
      const double R = std::sqrt(U * U + V * V);
      const double Window = 1 - SmoothStep(0.30, 0.47, R);
      const double Core = std::exp(-R * R / (2 * 0.025 * 0.025));
      const double Halo = 0.55 * std::exp(-R * R / (2 * 0.09 * 0.09));
      // The billboard stands on a corner, so rays along the texture's
      // diagonals point straight up, down and sideways on screen.
      const double D1 = std::fabs(U - V) / std::sqrt(2.0), D2 = std::fabs(U + V) / std::sqrt(2.0);
      const double Rays = 0.5 * (std::exp(-D1 / 0.006) + std::exp(-D2 / 0.006)) *
                          std::exp(-R / 0.16);
      // Saturates smoothly toward white at the centre instead of clipping.
      const double I = (1 - std::exp(-1.6 * (Core + Halo + Rays))) * Window;
      Image.At(X, Y) = TRgb{1.0, 0.97, 0.9} * I;
    }
  return Image;
}

// The reflected world of the metal cells: a pale sky brightening toward a
// hot horizon line over a greyer ground, with a few soft lights in the sky
// and a faint brushed grain, repeating in both directions. Every part of it
// is mid-bright or brighter: each cell shows a different part, and none
// should turn into a black hole.
TImage PaintMetal() {
  TImage Image(256);
  const TRgb Zenith{0.66, 0.72, 0.80}, Horizon{1.0, 0.98, 0.93}, Ground{0.46, 0.44, 0.43};
  struct TLight {
    double U, V, Radius, Strength;
  };
  const TLight Lights[] = {{0.18, 0.80, 0.07, 0.6}, {0.55, 0.68, 0.05, 0.5},
                           {0.80, 0.88, 0.09, 0.45}, {0.38, 0.26, 0.06, 0.25},
                           {0.90, 0.16, 0.05, 0.2}};
  for (int Y = 0; Y < Image.Size; Y++)
    for (int X = 0; X < Image.Size; X++) {
      const double U = (X + 0.5) / Image.Size, V = (Y + 0.5) / Image.Size;
      // Height above the horizon, periodic in V: the horizon runs along
      // V = 0.5 and wraps back at V = 0 / 1 as a second, softer one.
      const double Wave = 0.04 * std::sin(2 * Pi * U) + 0.025 * std::sin(4 * Pi * U + 1.3);
      const double H = std::sin(2 * Pi * (V - 0.5 + Wave));
      TRgb C = H >= 0 ? Mix(Horizon, Zenith, std::pow(H, 0.5))
                      : Mix(Horizon, Ground, std::pow(-H, 0.4));
      for (const TLight& L : Lights) {
        const double D = WrappedDistance(U, V, L.U, L.V) / L.Radius;
        C = C + TRgb{1.0, 0.96, 0.88} * (L.Strength * std::exp(-D * D));
      }
      // Brushed grain: noise stretched along U, a few percent deep.
      const double Grain = 0.5 * TiledNoise(U, V, 8, 3) + 0.5 * TiledNoise(U, V * 16, 4, 7);
      C = C * (0.93 + 0.1 * Grain);
      Image.At(X, Y) = C;
    }
  return Image;
}

// The piece's pattern: red and teal dots on a white field crossed by golden
// diagonal bands, so that the texture sliding over the spheres is plain to
// see. The piece is lit mostly by the warm ambient light, which keeps little
// blue: the colours are chosen to survive it.
TImage PaintPlayer() {
  TImage Image(256);
  const TRgb Field{1.0, 1.0, 1.0}, Band{1.0, 0.72, 0.15};
  const TRgb Dots[2] = {{1.0, 0.12, 0.08}, {0.05, 0.85, 0.75}};
  const int Cells = 8;
  for (int Y = 0; Y < Image.Size; Y++)
    for (int X = 0; X < Image.Size; X++) {
      const double U = (X + 0.5) / Image.Size, V = (Y + 0.5) / Image.Size;
      // Two families of diagonal bands, each repeating four times.
      const double B1 = 0.5 + 0.5 * std::cos(2 * Pi * 4 * (U + V));
      const double B2 = 0.5 + 0.5 * std::cos(2 * Pi * 4 * (U - V));
      TRgb C = Mix(Field, Band, std::min(1.0, 0.9 * std::pow(B1, 4) + 0.6 * std::pow(B2, 8)));
      // A dot in the middle of every lattice cell, the colours alternating.
      const int I = int(U * Cells), J = int(V * Cells);
      const double CU = (I + 0.5) / Cells, CV = (J + 0.5) / Cells;
      const double D = WrappedDistance(U, V, CU, CV) * Cells;
      const double Dot = 1 - SmoothStep(0.24, 0.32, D);
      const TRgb& Colour = Dots[(I + J) % 2];
      C = Mix(C, Colour, Dot) + TRgb{1, 1, 1} * (0.6 * std::exp(-D * D / 0.006));
      Image.At(X, Y) = C;
    }
  return Image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_textures <run folder>\n");
    return 2;
  }
  const std::filesystem::path Folder = std::filesystem::path(argv[1]) / "textures";
  std::error_code Error;
  std::filesystem::create_directories(Folder, Error);
  TImage Star = PaintStar(), Metal = PaintMetal(), Player = PaintPlayer();
  const bool Ok = WriteBmp(Folder / "star.bmp", Star) && WriteBmp(Folder / "metal.bmp", Metal) &&
                  WriteBmp(Folder / "player.bmp", Player);
  if (!Ok) std::fprintf(stderr, "gen_textures: cannot write into %s\n", Folder.string().c_str());
  return Ok ? 0 : 1;
}
