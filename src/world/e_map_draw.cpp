// e_map_draw.cpp -- the cells of the level in the 3-D scene: each one solid,
// then as a larger additive glow shell, coloured by its kind and state, with
// its marker or exit model.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "common/e_clock.h"
#include "common/e_types.h"
#include "graphics/e_camera.h"
#include "graphics/e_models.h"
#include "graphics/e_textures.h"
#include "world/e_level.h"
#include "world/e_map.h"

namespace quendal {

bool PlainDrawing = false;

namespace {

// How far the cells' drawing reaches from the cell's anchor: across (the glow
// shell and the exit's gate), below (the solid body's foot) and above (the
// exit's gate on a highlighted cell, the wall's spikes).
constexpr float ReachAcross = 0.6f, ReachBelow = 4.3f, ReachAbove = 1.7f;
// How far down a cell's side can be seen between it and a neighbour of the
// same height, with room for a highlighted cell's lift.
constexpr float GapView = 0.45f;
constexpr float LevelRise = 0.5f;  // one height level in world units

// The cell's own colour: the last row of the table that applies wins.
TColor CellColor(const TCell& C) {
  TColor Color = MakeColor(0.5f, 0.5f, 0.5f, 1);
  if (C.Kind == ckExit || C.Kind == ckLower || C.Kind == ckRaise || C.Kind == ckClear)
    Color = MakeColor(0.35f, 0.35f, 0.35f, 1);
  if (C.Kind == ckWall) Color = MakeColor(0.7f, 0.7f, 0.7f, 1);
  if (C.Kind == ckPlain && C.Visited) Color = MakeColor(1.0f, 0.7f, 0.1f, 1);
  if (C.Height <= 0) Color = MakeColor(0.7f, 0.15f, 0, 1);
  return Color;
}

TColor MarkerColor(int16_t Kind) {
  switch (Kind) {
    case ckLower: return MakeColor(1.0f, 0.2f, 0, 1);
    case ckRaise: return MakeColor(0.25f, 1.0f, 0, 1);
    default: return MakeColor(0.7f, 0.7f, 0.7f, 1);
  }
}

// Bright while the exit can be taken, dim once the count is over the limit.
TColor ExitColor() {
  const bool Open = Map && Map->VisitCount <= Map->VisitLimit;
  return Open ? MakeColor(0.85f, 0.85f, 0.85f, 1) : MakeColor(0.25f, 0.2f, 0.2f, 1);
}

// Sets Color with red, green and blue (not alpha) times Brightness; values
// above 1 are passed as they are.
void SetBrightColor(const TColor& Color, float Brightness) {
  glColor4f(Color.R * Brightness, Color.G * Brightness, Color.B * Brightness, Color.A);
}

}  // namespace

void TCell::Draw(bool Glow, int32_t Depth) const {
  glPushMatrix();
  // The reflection circles over each cell with a phase of its own.
  TranslateTexture(MakeVector(std::cos(30 * Position.Y + AnimPhase),
                              std::sin(30 * Position.X + AnimPhase), 0));
  glTranslatef(Position.X, Position.Y, Position.Z);
  float Brightness;
  if (!Glow) {
    glScalef(1, 1, 1.2f);
    glTranslatef(0, 0, -0.1f);
    glScalef(0.4f, 0.4f, 0.4f);
    Brightness = 1.0f;
  } else {
    glScalef(0.48f, 0.48f, 0.48f);
    Brightness = 0.5f;
  }
  if (Highlighted) {
    Brightness *= 1.3f;
    glTranslatef(0, 0, 0.2f);
  }
  SetBrightColor(CellColor(*this), Brightness);
  const bool Cull = !Glow && !PlainDrawing;
  if (Cull) glEnable(GL_CULL_FACE);
  if (Depth <= 0) Depth = GroundDepth();
  if (Kind == ckWall)
    glCallList(WallList);
  else if (CellDepthLists[0])
    glCallList(CellDepthLists[std::min(Depth, CellLevels) - 1]);
  else
    glCallList(CellList);
  if (Cull) glDisable(GL_CULL_FACE);

  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  if (!Glow && (Kind == ckLower || Kind == ckRaise || Kind == ckClear)) {
    if (Triggered) glTranslatef(0, 0, -0.45f);  // a used marker sinks into its cell
    glScalef(0.9f, 0.9f, 0.63f);
    SetBrightColor(MarkerColor(Kind), Brightness);
    glCallList(MarkerList);
  }
  if (Kind == ckExit) {
    glTranslatef(0, 0, 0.1f);
    SetBrightColor(ExitColor(), Brightness);
    glCallList(ExitList);
  }
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  UndoTextureTranslation();
  glPopMatrix();
}

int32_t TCell::GroundDepth() const {
  // A little under a whole level still counts as one: a visited cell sits
  // 0.12 lower than its height.
  return std::clamp(static_cast<int32_t>(std::ceil(Position.Z / LevelRise - 0.3f)), 1, CellLevels);
}

int32_t TMap::SeenDepth(int32_t Row, int32_t Col) const {
  // A side shows only toward an eye beyond its plane (rows run along X,
  // columns along Y); what is below the neighbours on the sides that show,
  // and on the corners between them, is hidden.
  const TVector& P = Cells[Row][Col].Position;
  const TVector& Eye = Camera.Eye;
  const int32_t RowSides[2] = {Eye.X < P.X ? -1 : 0, Eye.X > P.X ? 1 : 0};
  const int32_t ColSides[2] = {Eye.Y < P.Y ? -1 : 0, Eye.Y > P.Y ? 1 : 0};
  float Lowest = P.Z;
  for (int32_t dr = -1; dr <= 1; dr++)
    for (int32_t dc = -1; dc <= 1; dc++) {
      const bool RowSeen = dr == 0 || dr == RowSides[0] || dr == RowSides[1];
      const bool ColSeen = dc == 0 || dc == ColSides[0] || dc == ColSides[1];
      // The side facing (dr, dc), or a corner next to a side that shows.
      if (!(RowSeen && ColSeen) && !(dr != 0 && dc != 0 && (RowSeen || ColSeen))) continue;
      const int32_t r = Row + dr, c = Col + dc;
      if (r < 0 || c < 0 || r > RowHigh || c > ColHigh) return CellLevels;  // open to the view
      Lowest = std::min(Lowest, Cells[r][c].Position.Z);
    }
  const float Open = P.Z - Lowest + GapView;
  return std::clamp(static_cast<int32_t>(std::ceil(Open / LevelRise)), 1, CellLevels);
}

void TMap::Draw() const {
  BindTexture(MetalTexture);
  const TViewVolume View = CurrentViewVolume();
  for (int32_t r = 0; r <= RowHigh; r++)
    for (int32_t c = 0; c <= ColHigh; c++) {
      const TCell& C = Cells[r][c];
      int32_t Depth = C.GroundDepth();
      if (!PlainDrawing) {
        const TVector& P = C.Position;
        if (BoxOutside(View,
                       MakeVector(P.X - ReachAcross, P.Y - ReachAcross, P.Z - ReachBelow),
                       MakeVector(P.X + ReachAcross, P.Y + ReachAcross, P.Z + ReachAbove)))
          continue;
        Depth = std::min(Depth, SeenDepth(r, c));
      }
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      C.Draw(false, Depth);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      glDepthFunc(GL_LESS);
      C.Draw(true, Depth);
    }
}

}  // namespace quendal
