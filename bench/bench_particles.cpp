// How long one update step of the stars takes on a small and a large level,
// and one step of the whole level (cells and stars) on fields up to the
// largest.
#include <benchmark/benchmark.h>

#include <string>

#include "common/e_utils.h"
#include "world/e_level.h"
#include "world/e_level_text.h"
#include "world/e_map.h"
#include "world/e_particles.h"

using namespace quendal;

namespace {

// Loads a Side x Side level of plain cells with exits along its diagonal
// into Map and makes its particles.
void LoadLevel(int Side, int Exits) {
  TDraft Level;
  Level.Title = "Bench";
  Level.Limit = 100;
  Level.Rows = Level.Cols = Side;
  Level.Cells.assign(static_cast<size_t>(Side) * Side, TDraftCell{});
  for (int d = 0; d < Side && d < Exits; d++) Level.At(d, d).Kind = 'E';
  Map = std::make_unique<TMap>();
  Map->ParseText(LevelText(Level));
  Particles = std::make_unique<TParticlesEngine>(*Map);
}

void ParticlesUpdate(benchmark::State& State) {
  LoadLevel(static_cast<int>(State.range(0)), 2);
  RandomSeed(1);
  // Most stars alive, as in the middle of a level.
  for (int i = 0; i < 2000; i++) Particles->Update(25);
  for (auto _ : State) Particles->Update(25);
  State.counters["particles"] = static_cast<double>(Particles->Items.size());
  Particles.reset();
  Map.reset();
}
BENCHMARK(ParticlesUpdate)->Arg(10)->Arg(32)->Arg(100);

// The level's share of one game update step, the cells' animation and the
// stars, on a field of 32 x 32 (the reference), 724 x 724 and 1024 x 1024
// (the largest the loader takes), a while after the level began: the cells
// have risen to rest and the stars live and die as in play. Steps per second
// is the figure; the game keeps up while it stays above 40.
void LevelStep(benchmark::State& State) {
  LoadLevel(static_cast<int>(State.range(0)), 2);
  RandomSeed(1);
  for (int i = 0; i < 400; i++) {  // ten seconds of play: every cell at rest
    Map->Update(25);
    Particles->Update(25);
  }
  for (auto _ : State) {
    Map->Update(25);
    Particles->Update(25);
  }
  State.counters["steps_per_s"] =
      benchmark::Counter(static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
  State.counters["particles"] = static_cast<double>(Particles->Items.size());
  Particles.reset();
  Map.reset();
}
BENCHMARK(LevelStep)->Arg(32)->Arg(724)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
