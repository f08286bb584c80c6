#include "platform/p_icon.h"

#include <algorithm>
#include <cmath>

namespace quendal {

namespace {

// The icon is drawn on a 128 x 128 design grid and scaled to the asked size.
constexpr float DesignSize = 128.0f;

struct TPoint {
  float X, Y;
};

struct TRgba {
  float R, G, B, A;
};

TRgba Hex(uint32_t Rgb, float Alpha = 1.0f) {
  return {((Rgb >> 16) & 255) / 255.0f, ((Rgb >> 8) & 255) / 255.0f, (Rgb & 255) / 255.0f,
          Alpha};
}

// One filled quadrilateral face of a cell.
struct TFace {
  TPoint P[4];
  uint32_t Rgb;
};

// Three cells seen from above at an angle: top, left side and right side.
constexpr TFace Faces[] = {
    {{{20, 84}, {44, 72}, {68, 84}, {44, 96}}, 0xc9c5bd},
    {{{20, 84}, {44, 96}, {44, 108}, {20, 96}}, 0x6e6a63},
    {{{44, 96}, {68, 84}, {68, 96}, {44, 108}}, 0x55524c},
    {{{48, 66}, {72, 54}, {96, 66}, {72, 78}}, 0xc9c5bd},
    {{{48, 66}, {72, 78}, {72, 98}, {48, 86}}, 0x6e6a63},
    {{{72, 78}, {96, 66}, {96, 86}, {72, 98}}, 0x55524c},
    {{{70, 44}, {90, 34}, {110, 44}, {90, 54}}, 0xffb21a},
    {{{70, 44}, {90, 54}, {90, 80}, {70, 70}}, 0x9a5c00},
    {{{90, 54}, {110, 44}, {110, 70}, {90, 80}}, 0x6b4000},
};

// Even-odd point-in-polygon test for a convex quadrilateral.
bool InsideFace(const TFace& F, TPoint Q) {
  bool In = false;
  for (int i = 0, j = 3; i < 4; j = i++) {
    const TPoint& A = F.P[i];
    const TPoint& B = F.P[j];
    if ((A.Y > Q.Y) != (B.Y > Q.Y) && Q.X < (B.X - A.X) * (Q.Y - A.Y) / (B.Y - A.Y) + A.X)
      In = !In;
  }
  return In;
}

// Distance from Q to the outline of a rounded rectangle; negative inside.
float RoundedRectDistance(TPoint Q, float X, float Y, float W, float H, float Radius) {
  const float Cx = X + W / 2, Cy = Y + H / 2;
  const float Dx = std::fabs(Q.X - Cx) - (W / 2 - Radius);
  const float Dy = std::fabs(Q.Y - Cy) - (H / 2 - Radius);
  const float Ox = std::max(Dx, 0.0f), Oy = std::max(Dy, 0.0f);
  return std::sqrt(Ox * Ox + Oy * Oy) + std::min(std::max(Dx, Dy), 0.0f) - Radius;
}

// Paints C over Base with C's alpha.
TRgba Over(TRgba Base, TRgba C) {
  const float A = C.A + Base.A * (1 - C.A);
  if (A <= 0) return {0, 0, 0, 0};
  auto Mix = [&](float Top, float Bottom) {
    return (Top * C.A + Bottom * Base.A * (1 - C.A)) / A;
  };
  return {Mix(C.R, Base.R), Mix(C.G, Base.G), Mix(C.B, Base.B), A};
}

// The colour of the design at one design point.
TRgba DesignPoint(TPoint Q) {
  TRgba C{0, 0, 0, 0};
  if (RoundedRectDistance(Q, 4, 4, 120, 120, 22) <= 0) C = Over(C, Hex(0x3f372d));
  for (const TFace& F : Faces)
    if (InsideFace(F, Q)) C = Over(C, Hex(F.Rgb));
  const float Dx = Q.X - 72, Dy = Q.Y - 50;
  const float R = std::sqrt(Dx * Dx + Dy * Dy);
  if (R <= 20) C = Over(C, Hex(0xffd24d, 0.3f));
  if (R <= 12.4f) C = Over(C, Hex(0xffc328));
  else if (R <= 13.6f) C = Over(C, Hex(0x5c3200));
  if (std::fabs(RoundedRectDistance(Q, 8, 8, 112, 112, 19)) <= 1) C = Over(C, Hex(0xffffff, 0.35f));
  return C;
}

}  // namespace

TIconImage ProgramIcon(int32_t Size) {
  TIconImage Icon;
  if (Size <= 0) return Icon;
  Icon.Width = Size;
  Icon.Height = Size;
  Icon.Pixels.resize(static_cast<size_t>(Size) * Size * 4);
  // Four by four samples per pixel smooth the edges.
  constexpr int Samples = 4;
  const float Scale = DesignSize / Size;
  for (int y = 0; y < Size; y++)
    for (int x = 0; x < Size; x++) {
      float R = 0, G = 0, B = 0, A = 0;
      for (int sy = 0; sy < Samples; sy++)
        for (int sx = 0; sx < Samples; sx++) {
          const TPoint Q{(x + (sx + 0.5f) / Samples) * Scale, (y + (sy + 0.5f) / Samples) * Scale};
          const TRgba C = DesignPoint(Q);
          R += C.R * C.A;
          G += C.G * C.A;
          B += C.B * C.A;
          A += C.A;
        }
      uint8_t* P = &Icon.Pixels[(static_cast<size_t>(y) * Size + x) * 4];
      const float Total = Samples * Samples;
      auto Byte = [](float V) { return static_cast<uint8_t>(std::lround(std::clamp(V, 0.0f, 1.0f) * 255)); };
      P[0] = A > 0 ? Byte(R / A) : 0;
      P[1] = A > 0 ? Byte(G / A) : 0;
      P[2] = A > 0 ? Byte(B / A) : 0;
      P[3] = Byte(A / Total);
    }
  return Icon;
}

}  // namespace quendal
