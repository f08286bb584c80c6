// The cost of a sound request on the main thread and of mixing the music.
// The engine runs on OpenAL Soft's loopback device, so no sound card is
// needed and the mixer never runs behind the benchmark's back.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/p_sound_device.h"
#include "platform/p_sound_device_testing.h"
#include "platform/p_xm_player.h"
#include "platform/p_xm_player_testing.h"
#include "sound/e_sound_engine.h"

using namespace quendal;

namespace {

// A 16-bit mono WAV of Seconds of a quiet tone, in the system's temporary
// folder; returns its path.
std::string WriteTone(const std::string& Name, double Seconds) {
  const auto Path = std::filesystem::temp_directory_path() / Name;
  const uint32_t Frames = static_cast<uint32_t>(Seconds * 44100), Bytes = Frames * 2;
  std::string S = "RIFF";
  auto U16 = [&](uint32_t V) {
    S.push_back(static_cast<char>(V & 0xFF));
    S.push_back(static_cast<char>((V >> 8) & 0xFF));
  };
  auto U32 = [&](uint32_t V) {
    U16(V & 0xFFFF);
    U16(V >> 16);
  };
  U32(36 + Bytes);
  S += "WAVEfmt ";
  U32(16);
  U16(1);
  U16(1);
  U32(44100);
  U32(88200);
  U16(2);
  U16(16);
  S += "data";
  U32(Bytes);
  for (uint32_t i = 0; i < Frames; i++)
    U16(static_cast<uint16_t>(static_cast<int16_t>(3000 * std::sin(i * 0.05))));
  std::FILE* File = std::fopen(Path.string().c_str(), "wb");
  std::fwrite(S.data(), 1, S.size(), File);
  std::fclose(File);
  return Path.string();
}

// A repeated effect whose channel has gone quiet: a status query and a Play.
void BM_PlaySampleRestartsAnIdleChannel(benchmark::State& State) {
  UseLoopbackSoundOutput(44100);
  TSoundEngine Engine;
  Engine.Initialize();
  const int32_t Id = Engine.LoadSample(WriteTone("quendal-bench-short.wav", 0.001));
  std::vector<float> Out(2 * 256);
  for (auto _ : State) {
    State.PauseTiming();
    RenderSoundOutput(Out.data(), 256);  // lets the last play end
    State.ResumeTiming();
    benchmark::DoNotOptimize(Engine.PlaySample(Id, false, TVector{}));
  }
}
BENCHMARK(BM_PlaySampleRestartsAnIdleChannel);

// The worst request: all 32 channels sound, so all three passes run and the
// effect is dropped.
void BM_PlaySampleWithEveryChannelBusy(benchmark::State& State) {
  UseLoopbackSoundOutput(44100);
  TSoundEngine Engine;
  Engine.Initialize();
  const int32_t Id = Engine.LoadSample(WriteTone("quendal-bench-long.wav", 2.0));
  for (int i = 0; i < 32; i++) Engine.PlaySample(Id, true, TVector{});
  for (auto _ : State) benchmark::DoNotOptimize(Engine.PlaySample(Id, false, TVector{}));
}
BENCHMARK(BM_PlaySampleWithEveryChannelBusy);

// Mixing the first twenty seconds of the game's music (the intro and the
// full tune), the work of the music thread. The run folder comes from
// QUENDAL_RUN_DIR, or is the current folder.
void BM_MixTwentySecondsOfMusic(benchmark::State& State) {
  const char* RunDir = std::getenv("QUENDAL_RUN_DIR");
  const std::filesystem::path Folder = RunDir ? RunDir : ".";
  if (!LoadSong((Folder / "sounds" / "music.xm").string())) {
    State.SkipWithError("sounds/music.xm not found: set QUENDAL_RUN_DIR to the run folder");
    return;
  }
  std::vector<int16_t> Out;
  for (auto _ : State) RenderSong(Out, 20 * 44100, 44100);
  FreeSong();
}
BENCHMARK(BM_MixTwentySecondsOfMusic)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
