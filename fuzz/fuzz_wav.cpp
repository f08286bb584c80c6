// WAV sounds: any bytes load into a sample that plays through the real sound
// engine (OpenAL Soft's loopback device), are refused, or stop with a
// run-time error.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/p_sound_device.h"
#include "platform/p_sound_device_testing.h"
#include "sound/e_sound_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace quendal;
  static TSoundEngine* Engine = [] {
    UseLoopbackSoundOutput(22050);
    auto* E = new TSoundEngine;
    if (!E->Initialize()) std::abort();
    return E;
  }();
  // The engine keeps a sample by its file name: each input gets a name of
  // its own.
  static unsigned Count = 0;
  const std::string Name = "sound" + std::to_string(Count++ % 2) + ".wav";
  const std::string Path = fuzz::WriteInput(Data, Size, Name.c_str());
  try {
    const int32_t Id = Engine->LoadSample(Path);
    if (Id >= 0) {
      Engine->PlaySample(Id, Count % 2 == 0, TVector{1, 2, 0});
      std::vector<float> Out(2 * 512);
      RenderSoundOutput(Out.data(), 512);
      if (!Engine->UnloadSample(Id)) std::abort();
    }
  } catch (const fuzz::TRunErrorRaised&) {
  }
  return 0;
}
