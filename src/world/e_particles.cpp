// e_particles.cpp -- the stars on the cells: a fixed pool, brought back to
// life at random cells, fading in and out; those on exits spiral upward. The
// drawing is in e_particles_draw.cpp.
#include "world/e_particles.h"

#include <cmath>

#include "common/e_utils.h"
#include "world/e_map.h"

namespace quendal {

int32_t ParticlePoolSize(int32_t Exits, int32_t RowHigh, int32_t ColHigh) {
  // 20 x (Exits - 1) + 0.7 x RowHigh x ColHigh, in tenths so that the sum is
  // exact and a half rounds to the even neighbour as it should.
  const int64_t Tenths = 200 * (static_cast<int64_t>(Exits) - 1) +
                         7 * static_cast<int64_t>(RowHigh) * ColHigh;
  if (Tenths <= 0) return 0;
  int64_t Whole = Tenths / 10;
  const int64_t Rest = Tenths % 10;
  if (Rest > 5 || (Rest == 5 && Whole % 2 == 1)) Whole++;
  return static_cast<int32_t>(Whole);
}

TParticlesEngine::TParticlesEngine(TMap& Level) : Map(&Level) {
  // A map without a grid has no cells to carry a particle.
  if (Map->HasGrid())
    Items.resize(static_cast<size_t>(
        ParticlePoolSize(static_cast<int32_t>(Map->Exits.size()), Map->RowHigh, Map->ColHigh)));
}

void TParticlesEngine::Update(float Step) {
  for (TParticle& P : Items) {
    if (P.Life > 0) {
      P.Life -= Step;
      Approach(P.Alpha, P.Life / 3000, 0.001f * Step);
      if (P.OnExit) {
        P.Offset.X += 0.02f * std::sin(5 * P.Offset.Z);
        P.Offset.Y += 0.02f * std::cos(5 * P.Offset.Z);
        P.Offset.Z += P.Rise;
      }
      continue;
    }
    // Dead: let go of the cell, then now and then come back somewhere else.
    if (P.Cell) {
      P.Cell->HasParticle = false;
      P.Cell = nullptr;
    }
    if (RandomFloat() <= 0.995f) continue;
    TCell* Cell = RandomFloat() <= 0.6f ? Map->RandomExit() : Map->RandomCell();
    if (!Cell) continue;
    P.Cell = Cell;
    Cell->HasParticle = true;
    P.OnExit = Cell->Kind == ckExit;
    P.Life = 2000 + 2000 * RandomFloat();
    P.Alpha = 0;
    const float s1 = RandomSigned();
    const float s2 = RandomSigned();
    const float s3 = RandomSigned();
    P.Offset = MakeVector(0.2f * s1, 0.2f * s2, 0.2f * s3 - 0.7f);
    P.Rise = 0.03f * (RandomFloat() + 0.5f);
  }
}


}  // namespace quendal
