// e_particles.h -- the stars that rise and fade on the cells of the level.
#pragma once

#include <cstdint>
#include <vector>

#include "common/e_types.h"

namespace quendal {

class TCell;
class TMap;

struct TParticle {
  TCell* Cell = nullptr;  // the cell it belongs to; none while dead and unattached
  float Life = 0;         // milliseconds left; alive while > 0
  float Alpha = 0;
  bool OnExit = false;    // attached to an exit: it spirals upward
  TVector Offset;         // position relative to the cell's anchor (exits only)
  float Rise = 0;         // added to Offset.Z each step
};

// The pool size of a level: 20 x (Exits - 1) + 0.7 x RowHigh x ColHigh,
// rounded to nearest (a half to even); 0 when that is below 0.
int32_t ParticlePoolSize(int32_t Exits, int32_t RowHigh, int32_t ColHigh);
// The colour of a particle on cell C of M: by the cell's kind, else by its
// height, else by its visited mark; Alpha as given.
TColor ParticleColor(const TMap& M, const TCell& C, float Alpha);

class TParticlesEngine {
 public:
  std::vector<TParticle> Items;  // fixed length for the level
  TMap* Map = nullptr;           // the level the particles belong to

  // Sizes the pool from Level, which outlives it; every particle starts dead.
  explicit TParticlesEngine(TMap& Level);
  // One update step of every particle: living ones age, fade and (on exits)
  // climb; dead ones let go of their cell and may come back elsewhere.
  void Update(float Step);
  // Draws every living particle as an additive star facing the camera. Leaves
  // sphere mapping, the depth test and face culling off and the blend
  // function additive. (e_particles_draw.cpp)
  void Draw() const;
};

}  // namespace quendal
