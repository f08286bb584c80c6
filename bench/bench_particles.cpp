// How long one update step of the stars takes on a small and a large level.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/e_utils.h"
#include "world/e_level.h"
#include "world/e_map.h"
#include "world/e_particles.h"

using namespace quendal;

namespace {

// Loads a Side x Side level of plain cells with exits along its diagonal
// into Map and makes its particles.
void LoadLevel(int Side, int Exits) {
  const auto File = std::filesystem::temp_directory_path() /
                    ("quendal-bench-particles-" + std::to_string(Side) + ".txt");
  {
    std::ofstream Out(File);
    Out << "Bench\n\n100\n0\n" << Side << " " << Side << "\n--\n";
    for (int r = 0; r < Side; r++) {
      Out << "   ";
      for (int c = 0; c < Side; c++) Out << (r == c && r < Exits ? "1E0  " : "1.0  ");
      Out << "\n";
    }
  }
  Map = std::make_unique<TMap>();
  Map->LoadFromFile(File.string());
  std::filesystem::remove(File);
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

}  // namespace

BENCHMARK_MAIN();
