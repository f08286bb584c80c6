// e_particles_draw.cpp -- the stars in the 3-D scene: additive billboards
// facing the camera, coloured by the cell they sit on.
#include <GL/gl.h>

#include "common/e_types.h"
#include "graphics/e_camera.h"
#include "graphics/e_textures.h"
#include "world/e_map.h"
#include "world/e_particles.h"

namespace quendal {

TColor ParticleColor(const TMap& M, const TCell& C, float Alpha) {
  TColor Color = MakeColor(1, 1, 1, Alpha);
  if (C.Visited) Color = MakeColor(1, 0.7f, 0.1f, Alpha);
  if (C.Height <= 0) Color = MakeColor(0.7f, 0.15f, 0, Alpha);
  switch (C.Kind) {
    case ckExit:
      Color = M.VisitCount <= M.VisitLimit ? MakeColor(0.9f, 0.85f, 0.7f, Alpha)
                                           : MakeColor(0.7f, 0.15f, 0, Alpha);
      break;
    case ckLower: Color = MakeColor(0.9f, 0.2f, 0.2f, Alpha); break;
    case ckRaise: Color = MakeColor(0.2f, 0.9f, 0.2f, Alpha); break;
    case ckClear: Color = MakeColor(0.7f, 0.7f, 0.7f, Alpha); break;
    case ckWall: Color = MakeColor(0.7f, 0.6f, 0.5f, Alpha); break;
    default: break;
  }
  return Color;
}

void TParticlesEngine::Draw() const {
  SetSphereMapping(false);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glEnable(GL_TEXTURE_2D);
  BindTexture(StarTexture);
  const TViewVolume View = CurrentViewVolume();
  // Every star of the frame goes into one batch: the billboard's diamond
  // (corners Scale from the centre along +-U and +-V, as DrawBillboard
  // draws it) worked out here instead of by a matrix per star, so that the
  // renderer sees one draw rather than one per star.
  const TVector& U = BillboardAxisU;
  const TVector& V = BillboardAxisV;
  glBegin(GL_QUADS);
  for (const TParticle& P : Items) {
    if (P.Life <= 0 || !P.Cell) continue;
    const TCell& C = *P.Cell;
    const float Scale = 1.5f * P.Life / 3000;
    // The star's centre; its corners lie Scale from it. One wholly outside
    // the view adds nothing to the picture.
    TVector Centre = MakeVector(C.Position.X, C.Position.Y, C.Position.Z + 0.5f);
    if (P.OnExit)
      Centre = MakeVector(Centre.X + P.Offset.X, Centre.Y + P.Offset.Y, Centre.Z + P.Offset.Z);
    if (!PlainDrawing &&
        BoxOutside(View, MakeVector(Centre.X - Scale, Centre.Y - Scale, Centre.Z - Scale),
                   MakeVector(Centre.X + Scale, Centre.Y + Scale, Centre.Z + Scale)))
      continue;
    ApplyColor(ParticleColor(*Map, C, P.Alpha));
    glTexCoord2f(0, 0);
    glVertex3f(Centre.X + Scale * U.X, Centre.Y + Scale * U.Y, Centre.Z + Scale * U.Z);
    glTexCoord2f(1, 0);
    glVertex3f(Centre.X + Scale * V.X, Centre.Y + Scale * V.Y, Centre.Z + Scale * V.Z);
    glTexCoord2f(1, 1);
    glVertex3f(Centre.X - Scale * U.X, Centre.Y - Scale * U.Y, Centre.Z - Scale * U.Z);
    glTexCoord2f(0, 1);
    glVertex3f(Centre.X - Scale * V.X, Centre.Y - Scale * V.Y, Centre.Z - Scale * V.Z);
  }
  glEnd();
  glEnable(GL_LIGHTING);
}

}  // namespace quendal
