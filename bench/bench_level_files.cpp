// What the largest level and the most hostile maps folders cost: loading a
// level of the most cells allowed, beside reading the same bytes plainly;
// titling a level whose first line never ends, beside a small one; walking
// a chain of folders joined by two links each ("diamonds") and a chain far
// deeper than the walk goes, beside a flat folder of as many levels.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "world/e_level_text.h"
#include "world/e_map.h"

using namespace quendal;
namespace fs = std::filesystem;

namespace {

fs::path BenchDir() {
  static const fs::path Dir = [] {
    const fs::path D = fs::temp_directory_path() / "quendal-bench-level-files";
    fs::remove_all(D);
    fs::create_directories(D);
    return D;
  }();
  return Dir;
}

// The largest level: 1024 x 1024 plain cells, the start and the exit in
// opposite corners.
const std::string& LargestLevel() {
  static const std::string File = [] {
    const std::string Name = (BenchDir() / "largest.txt").string();
    TDraft Level;
    Level.Title = "Largest";
    Level.Hint = "Every cell allowed";
    Level.Limit = 100;
    Level.Rows = Level.Cols = 1024;
    Level.Cells.assign(size_t{1024} * 1024, TDraftCell{});
    Level.At(0, 0).Kind = 'P';
    Level.At(1023, 1023).Kind = 'E';
    std::ofstream(Name, std::ios::binary) << LevelText(Level);
    return Name;
  }();
  return File;
}

void LoadLargestLevel(benchmark::State& State) {
  const std::string& File = LargestLevel();
  for (auto _ : State) {
    TMap Map;
    Map.LoadFromFile(File);
    benchmark::DoNotOptimize(Map.Cells.data());
    if (Map.RowHigh != 1023 || Map.ColHigh != 1023) State.SkipWithError("no grid");
  }
  State.counters["cells"] = 1024.0 * 1024.0;
}
BENCHMARK(LoadLargestLevel)->Unit(benchmark::kMillisecond);

// The reference: the same bytes read into memory in one go.
void ReadLargestLevelPlainly(benchmark::State& State) {
  const std::string& File = LargestLevel();
  std::vector<char> Bytes(fs::file_size(File));
  for (auto _ : State) {
    std::FILE* F = std::fopen(File.c_str(), "rb");
    const size_t Read = std::fread(Bytes.data(), 1, Bytes.size(), F);
    std::fclose(F);
    benchmark::DoNotOptimize(Read);
  }
}
BENCHMARK(ReadLargestLevelPlainly)->Unit(benchmark::kMillisecond);

// A level whose title line is 50 MB long, and a small one.
void TitleOfALevel(benchmark::State& State) {
  const bool Endless = State.range(0) != 0;
  const std::string Name = (BenchDir() / (Endless ? "endless.txt" : "small.txt")).string();
  {
    std::ofstream Out(Name, std::ios::binary);
    if (Endless) {
      const std::string Block(1 << 20, 't');
      for (int i = 0; i < 50; i++) Out << Block;
    } else {
      Out << "Small";
    }
    Out << "\nComment\n5\n0\n1 2\n-\n   1P0  1E0\n";
  }
  for (auto _ : State) {
    TMapList List;
    List.AddFile(Name);
    benchmark::DoNotOptimize(List.Items.data());
  }
}
BENCHMARK(TitleOfALevel)->ArgName("endless")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Maps folders: 0 a chain of 20 folders each holding two links to the next
// (2^20 ways down); 1 a chain of 1500 nested folders; 2 the reference, one
// flat folder of 21 levels. A level in each folder.
void WalkMapsFolder(benchmark::State& State) {
  const int Kind = static_cast<int>(State.range(0));
  const fs::path Root = BenchDir() / ("walk" + std::to_string(Kind));
  fs::remove_all(Root);
  auto Level = [](const fs::path& P) { std::ofstream(P) << "L\nc\n"; };
  if (Kind == 0) {
    for (int d = 0; d <= 20; d++) {
      const fs::path F = Root / "store" / std::to_string(d);
      fs::create_directories(F);
      Level(F / "a.txt");
      if (d > 0) {
        const fs::path Up = Root / "store" / std::to_string(d - 1);
        fs::create_directory_symlink(F, Up / "left");
        fs::create_directory_symlink(F, Up / "right");
      }
    }
    fs::create_directory_symlink(Root / "store/0", Root / "maps");
  } else if (Kind == 1) {
    // Made by relative steps: the full path of the deepest folder is longer
    // than the system's path limit.
    fs::create_directories(Root / "maps");
    const fs::path Here = fs::current_path();
    fs::current_path(Root / "maps");
    for (int d = 0; d < 1500; d++) {
      Level("a.txt");
      fs::create_directory("d");
      fs::current_path("d");
    }
    fs::current_path(Here);
  } else {
    fs::create_directories(Root / "maps");
    for (int i = 0; i <= 20; i++) Level(Root / "maps" / (std::to_string(i) + ".txt"));
  }
  const std::string Maps = (Root / "maps").string();
  size_t Listed = 0;
  for (auto _ : State) {
    TMapList List;
    List.ScanFolder(Maps);
    Listed = List.Items.size();
  }
  State.counters["listed"] = static_cast<double>(Listed);
}
BENCHMARK(WalkMapsFolder)->ArgName("diamonds/deep/flat")->Arg(0)->Arg(1)->Arg(2)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
