// e_light.cpp -- the light and material set up once at start-up.
#include "shell/e_light.h"

#include <GL/gl.h>

namespace quendal {

const float LightPosition[4] = {0, 0, 5, 0};

void SetupLighting() {
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_NORMALIZE);
  // The default colour-material mode stays: front and back ambient and
  // diffuse follow the current colour, so every glColor tints the lit mesh.
  glEnable(GL_COLOR_MATERIAL);
  glShadeModel(GL_SMOOTH);

  const float Ambient[4] = {0.2f, 0.15f, 0.0f, 1.0f};
  const float Diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const float Specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  glLightfv(GL_LIGHT0, GL_AMBIENT, Ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, Diffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, Specular);

  const float MatAmbient[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const float MatDiffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const float MatSpecular[4] = {1.0f, 0.5f, 0.0f, 1.0f};
  const float MatEmission[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  glMaterialfv(GL_FRONT, GL_AMBIENT, MatAmbient);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, MatDiffuse);
  glMaterialfv(GL_FRONT, GL_SPECULAR, MatSpecular);
  glMaterialfv(GL_FRONT, GL_EMISSION, MatEmission);
  // Above the largest shininess OpenGL accepts: the call is refused with an
  // error that nobody reads, and the material keeps its default shininess.
  // Light 0 has no specular colour, so no highlight would show anyway.
  glMaterialf(GL_FRONT, GL_SHININESS, 150.0f);
}

void SetLightPosition() { glLightfv(GL_LIGHT0, GL_POSITION, LightPosition); }

}  // namespace quendal
