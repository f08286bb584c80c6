// The level generator with clear cells, on one core: the time to find one
// level of 12 x 12 and of 16 x 16 with two raise cells and a clear cell, and
// of 12 x 12 with two clear cells, for several seeds, beside the same
// requests without clear cells as the reference of the same run. A designer waits this long for a proposal; the
// aim is at most 30 s at 12 x 12 and 120 s at 16 x 16. Counters: the layouts
// tried before the level was found, the states of its proof, and whether it
// was kept by a layout's second check (with the full bound of states).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "generator.h"

namespace {

using namespace quendal;

void FindOne(benchmark::State& State, int32_t Side, int32_t Clears) {
  TGenRequest Request;
  Request.Rows = Request.Cols = Side;
  Request.Raises = 2;
  Request.Clears = Clears;
  Request.Seed = static_cast<uint64_t>(State.range(0));
  Request.Count = 1;
  Request.Jobs = 1;
  uint64_t Tried = 0, States = 0;
  int32_t Found = 0;
  bool Second = false;
  Request.Progress = [&](uint64_t T, int32_t, uint64_t) { Tried = T; };
  for (auto _ : State) {
    Found = Propose(Request, [&](const TProposal& P, int32_t) {
      States = P.States;
      Second = P.SecondCheck;
      return true;
    });
    benchmark::DoNotOptimize(Found);
  }
  State.counters["found"] = Found;
  State.counters["tried"] = static_cast<double>(Tried);
  State.counters["states"] = static_cast<double>(States);
  State.counters["second"] = Second;
}

void Clear12(benchmark::State& S) { FindOne(S, 12, 1); }
void Plain12(benchmark::State& S) { FindOne(S, 12, 0); }
void Clear16(benchmark::State& S) { FindOne(S, 16, 1); }
void Plain16(benchmark::State& S) { FindOne(S, 16, 0); }
void TwoClears12(benchmark::State& S) { FindOne(S, 12, 2); }

}  // namespace

BENCHMARK(Plain12)->DenseRange(1, 6)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(Clear12)->DenseRange(1, 6)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(Plain16)->DenseRange(1, 6)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(Clear16)->DenseRange(1, 6)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(TwoClears12)->DenseRange(1, 6)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
