// e_particles.h -- the stars that rise and fade on the cells of the level.
#pragma once

#include <vector>

#include "common/e_types.h"

namespace quendal {

class TCell;

struct TParticle {
  TCell* Cell = nullptr;  // the cell it belongs to; none while dead and unattached
  float Life = 0;         // milliseconds left; alive while > 0
  float Alpha = 0;
  bool OnExit = false;    // attached to an exit: it spirals upward
  TVector Offset;         // position relative to the cell's anchor (exits only)
  float Rise = 0;         // added to Offset.Z each step
};

class TParticlesEngine {
 public:
  std::vector<TParticle> Items;  // fixed length for the level

  // Sizes the pool from the loaded Map; every particle starts dead.
  TParticlesEngine();
  void Update(float Step);
  void Draw() const;
};

}  // namespace quendal
