// The solver on every shipped level (data/maps and its sub-folders), one
// benchmark per level, with the states it stored as a counter. Also a large
// open field, where the count of cells to prune is highest, and the family
// of open rooms (sizes 6 to 12) whose exit needs a stair of raise cells, with
// states, time and memory, beside the plain exhaustive search on the
// smallest room as the reference of the same run, and a designer's level of
// 16 x 16 (bench/levels/crossroads-16x16.txt). And the time a --seconds
// budget takes on the largest field.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rooms.h"
#include "solve_tool.h"
#include "solver.h"
#include "world/e_level_text.h"
#include "world/e_map.h"
#include "world/e_player.h"

namespace {

using namespace quendal;

void SolveLevel(benchmark::State& State, const TMap& Level) {
  TSolution S;
  for (auto _ : State) {
    S = Solve(Level);
    benchmark::DoNotOptimize(S.Best);
  }
  State.counters["states"] = static_cast<double>(S.States);
  State.counters["best"] = S.Best;
  State.counters["proven"] = S.BestProven ? 1 : 0;
}

// An open field of Side x Side cells of height 1, start and exit in
// opposite corners; with Clear, a clear cell in the middle whose area is the
// whole field, which makes every visit before it free and the bound weak.
std::string FieldText(int Side, bool Clear) {
  TDraft Field;
  Field.Title = "Field";
  Field.Hint = "open";
  Field.Limit = 999;
  Field.Rows = Field.Cols = Side;
  Field.Areas = {TArea{0, 0, Side - 1, Side - 1}};
  Field.Cells.assign(static_cast<size_t>(Side) * Side, TDraftCell{1, '.', 1});
  Field.At(0, 0).Kind = 'P';
  Field.At(Side - 1, Side - 1).Kind = 'E';
  if (Clear) Field.At(Side / 2, Side / 2).Kind = 'C';
  return LevelText(Field);
}

// A room gets this long; one not proven by then says so (proven 0) with
// the best count found and the bound.
constexpr double RoomSeconds = 10;

void SolveRoom(benchmark::State& State, const TMap& Level) {
  TSolveOptions Options;
  Options.Seconds = RoomSeconds;
  TSolution S;
  for (auto _ : State) {
    S = Solve(Level, Options);
    benchmark::DoNotOptimize(S.Best);
  }
  State.counters["states"] = static_cast<double>(S.States);
  State.counters["MB"] = static_cast<double>(S.Bytes) / 1e6;
  State.counters["best"] = S.Best;
  State.counters["bound"] = S.LowerBound;
  State.counters["proven"] = S.BestProven ? 1 : 0;
}

// The reference: every state reachable by whole hops, no pruning at all,
// and the lowest count an exit is entered with.
void PlainSearch(benchmark::State& State, const TMap& Level) {
  int32_t Best = -1;
  size_t States = 0;
  for (auto _ : State) {
    const TExhaustiveResult R = ExhaustiveSearch(Level);
    Best = R.Best;
    States = R.States;
  }
  State.counters["states"] = static_cast<double>(States);
  State.counters["best"] = Best;
}

std::vector<std::unique_ptr<TMap>> Levels;  // alive for the whole run

const TMap& KeepRoom(int Side, int Raises, TRoomExtra Extra) {
  auto Level = std::make_unique<TMap>();
  Level->ParseText(RoomText(Side, Raises, Extra));
  Levels.push_back(std::move(Level));
  return *Levels.back();
}

// The largest field the loader takes, 1024 x 1024 plain cells, written once.
std::string LargestFieldFile() {
  static const std::string Name = [] {
    const auto File = std::filesystem::temp_directory_path() / "quendal-bench-largest-field.txt";
    std::ofstream Out(File, std::ios::binary);
    Out << "Largest\nEvery cell allowed\n100\n0\n1024 1024\n-\n";
    for (int r = 0; r < 1024; r++) {
      std::string Row = "   ";
      for (int c = 0; c < 1024; c++)
        Row += r == 0 && c == 0 ? "1P0  " : r == 1023 && c == 1023 ? "1E0  " : "1.0  ";
      Out << Row << "\n";
    }
    return File.string();
  }();
  return Name;
}

// quendal-solve --seconds 1 on the largest field: the whole command's time
// beside its budget, and beside the reading of the level alone, the part no
// budget can cut. The budget holds when the time stays within 1.2 s.
void SecondsBudgetOnTheLargestField(benchmark::State& State) {
  const std::string File = LargestFieldFile();
  double Reading = 0, Whole = 0;
  for (auto _ : State) {
    auto Began = std::chrono::steady_clock::now();
    TMap Level;
    benchmark::DoNotOptimize(Level.ParseFile(File).Ok);
    Reading = std::chrono::duration<double>(std::chrono::steady_clock::now() - Began).count();
    std::ostringstream Out, Err;
    Began = std::chrono::steady_clock::now();
    RunSolveTool({"--seconds", "1", File}, Out, Err);
    Whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - Began).count();
  }
  State.counters["budget_s"] = 1;
  State.counters["command_s"] = Whole;
  State.counters["reading_s"] = Reading;
}

void RegisterShippedLevels() {
  benchmark::RegisterBenchmark("Budget/seconds-1-on-1024x1024", SecondsBudgetOnTheLargestField)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);

  const auto Folder = std::filesystem::path(QUENDAL_SOURCE_DIR) / "data/maps";
  std::vector<std::string> Files;
  if (std::filesystem::is_directory(Folder))
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder))
      if (Entry.is_regular_file()) Files.push_back(Entry.path().generic_string());
  std::sort(Files.begin(), Files.end());
  for (const std::string& File : Files) {
    auto Level = std::make_unique<TMap>();
    if (!Level->ParseFile(File).Ok) continue;  // reported by the tests and the tool
    const std::string Name =
        "Solve/" + std::filesystem::relative(File, Folder).generic_string();
    benchmark::RegisterBenchmark(Name.c_str(), SolveLevel, std::cref(*Level))
        ->Unit(benchmark::kMillisecond);
    Levels.push_back(std::move(Level));
  }

  for (const auto& [Side, Clear] : {std::pair{6, false}, std::pair{10, false},
                                     std::pair{6, true}, std::pair{10, true}}) {
    const std::string Title =
        (Clear ? "clear-field-" : "open-field-") + std::to_string(Side);
    auto Level = std::make_unique<TMap>();
    Level->ParseText(FieldText(Side, Clear));
    const std::string Name = "Solve/" + Title;
    benchmark::RegisterBenchmark(Name.c_str(), SolveLevel, std::cref(*Level))
        ->Unit(benchmark::kMillisecond);
    Levels.push_back(std::move(Level));
  }

  // A level of 16 x 16 laid out as a designer would: open areas, rooms,
  // corridors and doors, seven areas of effects with two clear cells, and a
  // wrong way that shuts a door. It gets the rooms' budget.
  {
    const auto File =
        std::filesystem::path(QUENDAL_SOURCE_DIR) / "bench/levels/crossroads-16x16.txt";
    auto Level = std::make_unique<TMap>();
    if (Level->ParseFile(File.string()).Ok) {
      benchmark::RegisterBenchmark("Designer/crossroads-16x16", SolveRoom, std::cref(*Level))
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
      Levels.push_back(std::move(Level));
    }
  }

  // The open rooms, sizes 6 to 12, after the reference.
  for (const TRoomExtra Extra : {TRoomExtra::None, TRoomExtra::Clear}) {
    const TMap& Small = KeepRoom(4, 2, Extra);
    const std::string Name = "Rooms/plain-search/" + RoomName(4, 2, Extra);
    benchmark::RegisterBenchmark(Name.c_str(), PlainSearch, std::cref(Small))
        ->Unit(benchmark::kMillisecond);
    const std::string Same = "Rooms/" + RoomName(4, 2, Extra);
    benchmark::RegisterBenchmark(Same.c_str(), SolveRoom, std::cref(Small))
        ->Unit(benchmark::kMillisecond);
  }
  for (int Side = 6; Side <= 12; Side++)
    for (const auto& [Raises, Extra] :
         {std::pair{2, TRoomExtra::None}, std::pair{3, TRoomExtra::None},
          std::pair{4, TRoomExtra::None}, std::pair{2, TRoomExtra::Lower},
          std::pair{2, TRoomExtra::Clear}}) {
      const TMap& Level = KeepRoom(Side, Raises, Extra);
      const std::string Name = "Rooms/" + RoomName(Side, Raises, Extra);
      benchmark::RegisterBenchmark(Name.c_str(), SolveRoom, std::cref(Level))
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterShippedLevels();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
