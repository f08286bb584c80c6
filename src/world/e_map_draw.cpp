// e_map_draw.cpp -- the cells of the level in the 3-D scene: each one solid,
// then as a larger additive glow shell, coloured by its kind and state, with
// its marker or exit model.
#include <GL/gl.h>

#include <cmath>

#include "common/e_clock.h"
#include "common/e_types.h"
#include "graphics/e_camera.h"
#include "graphics/e_models.h"
#include "graphics/e_textures.h"
#include "world/e_level.h"
#include "world/e_map.h"

namespace quendal {

namespace {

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

void TCell::Draw(bool Glow) const {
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
  glCallList(Kind == ckWall ? WallList : CellList);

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

void TMap::Draw() const {
  BindTexture(MetalTexture);
  for (const auto& Row : Cells)
    for (const TCell& C : Row) {
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      C.Draw(false);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      glDepthFunc(GL_LESS);
      C.Draw(true);
    }
}

}  // namespace quendal
