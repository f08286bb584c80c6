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
constexpr float BodyTopBelow = 0.12f;  // the solid body's top under the anchor
constexpr int32_t FlushEvery = 32;  // cells sent between flushes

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

// Where the current view looks from, in the space of the current modelview
// matrix (an affine one): the eye's point (W = 1) under a perspective
// projection, the direction toward the viewer (W = 0) under a parallel one.
struct TEye {
  TVector P;
  float W;
};
TEye ModelEye() {
  float M[16], Projection[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, M);
  glGetFloatv(GL_PROJECTION_MATRIX, Projection);
  // A perspective projection gives the eye's depth to the window's w.
  const float W = Projection[11] != 0 ? 1.0f : 0.0f;
  // Eye = A^-1 v for the 3 x 3 part A (columns M[0..2], M[4..6], M[8..10]),
  // with v = -t for the translation t (M[12..14]) or v = (0, 0, 1), by the
  // adjugate.
  const float a = M[0], b = M[4], c = M[8], d = M[1], e = M[5], f = M[9], g = M[2], h = M[6],
              i = M[10];
  const float A = e * i - f * h, B = f * g - d * i, C = d * h - e * g;
  const float Det = a * A + b * B + c * C;
  const float x = W != 0 ? -M[12] : 0, y = W != 0 ? -M[13] : 0, z = W != 0 ? -M[14] : 1;
  return {MakeVector((A * x + (c * h - b * i) * y + (b * f - c * e) * z) / Det,
                     (B * x + (a * i - c * g) * y + (c * d - a * f) * z) / Det,
                     (C * x + (b * g - a * h) * y + (a * e - b * d) * z) / Det),
          W};
}

// The eye in world space while TMap::Draw runs (its modelview is the
// camera's alone), or null.
const TEye* WorldEye = nullptr;

// The glow shell of a floor cell shows only its faces turned toward the eye:
// its far side is culled. It is closed above and at its sides, so its far
// side lies under the near side everywhere; drawn first it added its light
// a second time where it showed through, along the chamfered corners seen
// edge-on. A wall's shell is open at the top, between its spikes, and shows
// its far side there; the markers and the exit's gate add their far sides'
// light too: they are drawn whole.
//
// Culling follows GL_CULL_FACE: off outside the cells' drawing. While
// TMap::Draw draws the game's frame it is switched only when a cell needs it
// otherwise than the one before (the software renderer copies its whole
// state for each change), so the solid body of a floor cell is culled too,
// which leaves its picture as it was: its far side is behind its near side.
bool Culling = false;
void SetCulling(bool On) {
  if (On == Culling) return;
  Culling = On;
  if (On)
    glEnable(GL_CULL_FACE);
  else
    glDisable(GL_CULL_FACE);
}

// The eye in the model space of a cell's body or glow: their placement in
// DrawCell, undone.
TEye CellEye(const TCell& C, bool Glow) {
  if (!WorldEye) return ModelEye();
  const TEye& E = *WorldEye;
  const TVector D = MakeVector(E.P.X - E.W * C.Position.X, E.P.Y - E.W * C.Position.Y,
                               E.P.Z - E.W * C.Position.Z);
  const float Lift = C.Highlighted ? 0.2f * E.W : 0;
  if (Glow) return {MakeVector(D.X / 0.48f, D.Y / 0.48f, D.Z / 0.48f - Lift), E.W};
  return {MakeVector(D.X / 0.4f, D.Y / 0.4f, (D.Z / 1.2f + 0.1f * E.W) / 0.4f - Lift), E.W};
}

// One pass of a cell. The plain drawing sends the depth list of Depth levels
// with the blend function of its pass; the game's drawing sends the body's
// faces down to Below world units under the cell's anchor (at most Depth
// levels; all of them when Below is negative), only those that can face the
// eye, and blends both passes alike.
void DrawCell(const TCell& C, bool Glow, int32_t Depth, float Below) {
  glPushMatrix();
  // The reflection circles over each cell with a phase of its own.
  TranslateTexture(MakeVector(std::cos(30 * C.Position.Y + AnimPhase),
                              std::sin(30 * C.Position.X + AnimPhase), 0));
  glTranslatef(C.Position.X, C.Position.Y, C.Position.Z);
  float Brightness;
  // Where the model's top (Z = 0) is drawn under the anchor, and the world
  // units per model unit in height.
  float TopBelow, Height;
  if (!Glow) {
    glScalef(1, 1, 1.2f);
    glTranslatef(0, 0, -0.1f);
    glScalef(0.4f, 0.4f, 0.4f);
    Brightness = 1.0f;
    TopBelow = 0.12f, Height = 0.48f;
  } else {
    glScalef(0.48f, 0.48f, 0.48f);
    Brightness = 0.5f;
    TopBelow = 0, Height = 0.48f;
  }
  if (C.Highlighted) {
    Brightness *= 1.3f;
    glTranslatef(0, 0, 0.2f);
    TopBelow -= 0.2f * Height;
  }
  const bool Wall = C.Kind == ckWall;
  SetCulling(!Wall && (Glow || WorldEye));
  if (PlainDrawing) {
    SetBrightColor(CellColor(C), Brightness);
    if (Wall)
      glCallList(WallList);
    else if (CellDepthLists[0])
      glCallList(CellDepthLists[std::min(Depth, CellLevels) - 1]);
    else
      glCallList(CellList);
  } else {
    // Both passes blend with (1, 1 - source alpha) (see TMap::Draw): the
    // opaque body at alpha 1 replaces what is behind it, the glow at alpha 0
    // adds to what is there, as the two blend functions of the plain drawing
    // do at alpha 1.
    TColor Color = CellColor(C);
    Color.A = Glow ? 0.0f : 1.0f;
    SetBrightColor(Color, Brightness);
    const TCutLists& Cuts = Wall ? WallCuts : CellCuts;
    const int32_t Cut = Wall || Below < 0 ? Cuts.LevelCut[std::min(Depth, CellLevels) - 1]
                                          : ChooseCut(Cuts, (Below - TopBelow) / Height, Depth);
    if (Cuts.Cuts == 0) {
      glCallList(Wall ? WallList : CellList);
    } else if (Glow) {
      // The glow's faces keep the model's order: the shell writes depth, so
      // which of its faces comes first decides what shows of the others.
      // Faces that something drawn before them hides at every pixel are
      // left out: that keeps the order of the rest.
      if (Below < 0) {
        glCallList(Cuts.Whole[Cut]);
      } else {
        const TEye Eye = CellEye(C, true);
        glCallList(SeenList(Cuts, Cut, Eye.P, Eye.W));
      }
    } else {
      const TEye Eye = CellEye(C, false);
      CallFacing(Cuts, Cut, Eye.P, Eye.W);
    }
  }

  // Markers and exits add their light to what is behind them. The plain
  // drawing switches to blending (source alpha, 1) for them; the game's
  // drawing keeps its blending (1, 1 - source alpha) and gives them an alpha
  // of 0, which adds the same, so that it changes no state between cells.
  const bool Marker = !Glow && (C.Kind == ckLower || C.Kind == ckRaise || C.Kind == ckClear);
  auto SetAddingColor = [Brightness](const TColor& Color) {
    if (PlainDrawing)
      SetBrightColor(Color, Brightness);
    else
      glColor4f(Color.R * Brightness, Color.G * Brightness, Color.B * Brightness, 0);
  };
  if (PlainDrawing) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  if (Marker || C.Kind == ckExit) SetCulling(false);
  if (Marker) {
    if (C.Triggered) glTranslatef(0, 0, -0.45f);  // a used marker sinks into its cell
    glScalef(0.9f, 0.9f, 0.63f);
    SetAddingColor(MarkerColor(C.Kind));
    glCallList(PlainDrawing ? MarkerList : AddingMarkerList);
  }
  if (C.Kind == ckExit) {
    glTranslatef(0, 0, 0.1f);
    SetAddingColor(ExitColor());
    glCallList(ExitList);
  }
  if (PlainDrawing) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (!WorldEye) SetCulling(false);
  UndoTextureTranslation();
  glPopMatrix();
}

}  // namespace

void TCell::Draw(bool Glow, int32_t Depth) const {
  DrawCell(*this, Glow, Depth <= 0 ? GroundDepth() : Depth, -1);
}

int32_t TCell::GroundDepth() const {
  // A little under a whole level still counts as one: a visited cell sits
  // 0.12 lower than its height.
  return std::clamp(static_cast<int32_t>(std::ceil(Position.Z / LevelRise - 0.3f)), 1, CellLevels);
}

int32_t TMap::SeenDepth(int32_t Row, int32_t Col) const {
  const float Open = SeenBelow(Row, Col);
  return std::clamp(static_cast<int32_t>(std::ceil(Open / LevelRise)), 1, CellLevels);
}

float TMap::SeenBelow(int32_t Row, int32_t Col) const {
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
      if (r < 0 || c < 0 || r > RowHigh || c > ColHigh) return CellLevels * LevelRise;  // open to the view
      Lowest = std::min(Lowest, Cells[r][c].Position.Z);
    }
  return P.Z - Lowest + GapView;
}

void TMap::Draw() const {
  BindTexture(MetalTexture);
  if (PlainDrawing) {
    for (int32_t r = 0; r <= RowHigh; r++)
      for (int32_t c = 0; c <= ColHigh; c++) {
        const TCell& C = Cells[r][c];
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        C.Draw(false, C.GroundDepth());
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glDepthFunc(GL_LESS);
        C.Draw(true, C.GroundDepth());
      }
    return;
  }
  // One blend function and one depth test for both passes: switching them
  // for every cell costs the software renderer more than the cells' faces.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  const TViewVolume View = CurrentViewVolume();
  const TEye Eye = ModelEye();
  WorldEye = &Eye;
  int32_t Sent = 0;
  for (int32_t r = 0; r <= RowHigh; r++)
    for (int32_t c = 0; c <= ColHigh; c++) {
      const TCell& C = Cells[r][c];
      const TVector& P = C.Position;
      const float Below = SeenBelow(r, c);
      const int32_t Depth = std::min(
          C.GroundDepth(), std::clamp(static_cast<int32_t>(std::ceil(Below / LevelRise)), 1, CellLevels));
      // Neither pass of a floor cell reaches further down than its Depth
      // levels under the body's top: a cell whose drawn part is outside the
      // view sends nothing, though the rest of its column would reach into
      // it. A wall is drawn whole.
      const float Reach = C.Kind == ckWall
                              ? ReachBelow
                              : std::min(ReachBelow, BodyTopBelow + Depth * LevelRise + 0.05f);
      if (BoxOutside(View, MakeVector(P.X - ReachAcross, P.Y - ReachAcross, P.Z - Reach),
                     MakeVector(P.X + ReachAcross, P.Y + ReachAcross, P.Z + ReachAbove)))
        continue;
      DrawCell(C, false, Depth, Below);
      DrawCell(C, true, Depth, Below);
      // The software renderer starts filling pixels only when the commands
      // are flushed: flushing every so many cells lets its threads fill the
      // first ones while the rest are being sent, instead of all at the end.
      if (++Sent % FlushEvery == 0) glFlush();
    }
  WorldEye = nullptr;
  SetCulling(false);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthFunc(GL_LESS);
}

}  // namespace quendal
