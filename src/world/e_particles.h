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
  // One update step: living particles age, fade and (on exits) climb; a
  // dead one lets go of its cell and, with a chance of 0.5 % at each step,
  // comes back elsewhere. That chance is drawn once, as the number of steps
  // it waits, and the dead wait in a schedule by the step they wake at, so
  // that a step's cost follows the living and the waking, not the pool.
  void Update(float Step);
  // Makes the pool Count particles, all dead; for a pool made by hand.
  void Resize(size_t Count);
  // Particle I was given a life by hand (Life > 0, its cell set), as a
  // respawn would: it ages from the next step on.
  void Revive(size_t I);
  // Draws every living particle as an additive star facing the camera. Leaves
  // sphere mapping, the depth test and face culling off and the blend
  // function additive. (e_particles_draw.cpp)
  void Draw() const;

 private:
  // Steps a particle that is dead from now waits before it tries to come back.
  static uint32_t DeadSteps();
  // Puts dead particle I in the schedule, to wake Wait steps from now; one
  // already in it (given a life by hand while it slept) only has its waking
  // moved.
  void Schedule(uint32_t I, uint32_t Wait);
  // Brings dead particle I back on a random cell (an exit 60 % of the
  // time); false, leaving it dead, when none was found.
  bool Respawn(uint32_t I);

  static constexpr uint32_t None = 0xFFFFFFFFu;
  static constexpr uint32_t WheelSize = 1024;  // steps the schedule looks ahead
  // The living particles in the order of Items, so that a step walks the
  // pool from front to back; Born and Merged are the steps' own room.
  std::vector<uint32_t> Living, Born, Merged;
  std::vector<uint8_t> IsLiving;     // per particle: listed in Living
  std::vector<uint8_t> Asleep;       // per particle: in a slot of the Wheel
  std::vector<uint32_t> WakeAt;      // per dead particle: the step it wakes at
  std::vector<uint32_t> NextAsleep;  // per dead particle: the next in its slot
  std::vector<uint32_t> Wheel;       // per step modulo WheelSize: the first asleep
  uint32_t StepNumber = 0;           // steps run
};

}  // namespace quendal
