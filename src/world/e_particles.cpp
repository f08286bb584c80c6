// e_particles.cpp -- the stars on the cells: a fixed pool, brought back to
// life at random cells, fading in and out; those on exits spiral upward. The
// drawing is in e_particles_draw.cpp.
#include "world/e_particles.h"

#include <algorithm>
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
  Resize(Map->HasGrid() ? static_cast<size_t>(ParticlePoolSize(
                              static_cast<int32_t>(Map->Exits.size()), Map->RowHigh, Map->ColHigh))
                        : 0);
}

void TParticlesEngine::Resize(size_t Count) {
  Items.assign(Count, TParticle());
  // Everything the steps use is sized here, so that play allocates nothing.
  Living.clear();
  Living.reserve(Count);
  Born.clear();
  Born.reserve(Count);
  Merged.clear();
  Merged.reserve(Count);
  IsLiving.assign(Count, 0);
  Asleep.assign(Count, 0);
  WakeAt.assign(Count, 0);
  NextAsleep.assign(Count, None);
  Wheel.assign(WheelSize, None);
  StepNumber = 0;
  for (uint32_t i = 0; i < Count; i++) Schedule(i, DeadSteps());
}

void TParticlesEngine::Revive(size_t I) {
  // It may still sit in the schedule: it is passed over there while alive.
  if (I >= Items.size() || IsLiving[I]) return;
  IsLiving[I] = 1;
  Living.insert(std::lower_bound(Living.begin(), Living.end(), static_cast<uint32_t>(I)),
                static_cast<uint32_t>(I));
}

uint32_t TParticlesEngine::DeadSteps() {
  // The steps before the first success of a 0.5 % chance tried once a step
  // (0 when the first try succeeds): geometric, drawn at once.
  const double Unit = 1.0 - static_cast<double>(RandomFloat());  // in (0, 1]
  const double Steps = std::floor(std::log(Unit) / std::log(0.995));
  return Steps >= 1e9 ? 1000000000u : static_cast<uint32_t>(Steps);
}

void TParticlesEngine::Schedule(uint32_t I, uint32_t Wait) {
  WakeAt[I] = StepNumber + Wait;
  if (Asleep[I]) return;
  Asleep[I] = 1;
  // A wait beyond the wheel's turn is put at its last slot, and put off
  // again from there when that slot comes.
  const uint32_t Slot = (StepNumber + std::min(Wait, WheelSize - 1)) % WheelSize;
  NextAsleep[I] = Wheel[Slot];
  Wheel[Slot] = I;
}

bool TParticlesEngine::Respawn(uint32_t I) {
  TParticle& P = Items[I];
  TCell* Cell = RandomFloat() <= 0.6f ? Map->RandomExit() : Map->RandomCell();
  if (!Cell) return false;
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
  return true;
}

void TParticlesEngine::Update(float Step) {
  // The living age; one found dead lets go of its cell and goes to sleep,
  // and may wake in this very step. The rest keep their order.
  size_t Kept = 0;
  for (size_t k = 0; k < Living.size(); k++) {
    const uint32_t I = Living[k];
    TParticle& P = Items[I];
    if (P.Life > 0) {
      P.Life -= Step;
      Approach(P.Alpha, P.Life / 3000, 0.001f * Step);
      if (P.OnExit) {
        P.Offset.X += 0.02f * std::sin(5 * P.Offset.Z);
        P.Offset.Y += 0.02f * std::cos(5 * P.Offset.Z);
        P.Offset.Z += P.Rise;
      }
      Living[Kept++] = I;
      continue;
    }
    if (P.Cell) {
      P.Cell->HasParticle = false;
      P.Cell = nullptr;
    }
    IsLiving[I] = 0;
    Schedule(I, DeadSteps());
  }
  Living.resize(Kept);
  // The dead whose wait ends now: each tries to come back, and sleeps again
  // if no cell was free. Those met before their time are put off.
  const uint32_t Slot = StepNumber % WheelSize;
  uint32_t I = Wheel[Slot];
  Wheel[Slot] = None;
  while (I != None) {
    const uint32_t Next = NextAsleep[I];
    NextAsleep[I] = None;
    Asleep[I] = 0;
    // The wait, counted as a difference so that the step count may wrap.
    const auto Left = static_cast<int32_t>(WakeAt[I] - StepNumber);
    if (IsLiving[I]) {
      // Given a life by hand while asleep: already in Living.
    } else if (Left > 0) {
      Schedule(I, static_cast<uint32_t>(Left));
    } else if (Respawn(I)) {
      IsLiving[I] = 1;
      Born.push_back(I);
    } else {
      Schedule(I, DeadSteps() + 1);
    }
    I = Next;
  }
  if (!Born.empty()) {
    std::sort(Born.begin(), Born.end());
    Merged.resize(Living.size() + Born.size());
    std::merge(Living.begin(), Living.end(), Born.begin(), Born.end(), Merged.begin());
    Living.swap(Merged);
    Born.clear();
  }
  StepNumber++;
}

}  // namespace quendal
