// e_player_draw.cpp -- the player piece in the 3-D scene: the aim arrow, the
// textured outer sphere and the inner sphere that shows through it.
#include <GL/gl.h>

#include <cmath>

#include "common/e_clock.h"
#include "common/e_types.h"
#include "graphics/e_camera.h"
#include "graphics/e_models.h"
#include "graphics/e_textures.h"
#include "world/e_player.h"

namespace quendal {

namespace {

// The arrow's turn about Z, in degrees: -90 toward row + 1, 90 toward
// row - 1, 0 toward column + 1, 180 toward column - 1.
float AimAngle(int32_t AimRow, int32_t AimCol) {
  return static_cast<float>((AimRow == 1 ? -90 : 90) - 90 * AimCol);
}

}  // namespace

void TPlayer::Draw() const {
  BindTexture(PlayerTexture);
  glPushMatrix();
  glTranslatef(Position.X, Position.Y, Position.Z);
  glScalef(0.35f, 0.35f, 0.35f);
  TranslateTexture(MakeVector(std::cos(AnimPhase), std::sin(AnimPhase), 0));
  ScaleTexture(MakeVector(0.3f, 0.3f, 0.3f));

  glColor4f(0.5f, 0.5f, 0.5f, 1);
  glPushMatrix();
  glTranslatef(2.0f * AimRow, 2.0f * AimCol, 0);
  glRotatef(AimAngle(AimRow, AimCol), 0, 0, 1);
  glScalef(0.7f, 0.7f, 0.7f);
  glDisable(GL_DEPTH_TEST);
  glCallList(MouseList);
  glEnable(GL_DEPTH_TEST);
  glPopMatrix();

  glColor4f(2, 2, 2, 1);
  glCallList(SphereList);

  // The inner body is drawn without the depth test, so it shows through the
  // outer sphere and through anything drawn before it.
  glScalef(0.7f, 0.7f, 0.7f);
  glDisable(GL_DEPTH_TEST);
  glColor4f(0.75f, 0.7f, 0.7f, 1);
  glCallList(SphereList);

  UndoTextureScale();
  UndoTextureTranslation();
  glEnable(GL_DEPTH_TEST);
  glPopMatrix();
}

}  // namespace quendal
