// The options file: any content loads into an index within the mode list, or
// stops with a run-time error.
#include <cstdlib>
#include <filesystem>

#include "fuzz_support.h"
#include "graphics/e_screen.h"
#include "shell/e_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace quendal;
  fuzz::WriteInput(Data, Size, "options.opt");
  // The options are read from the current folder; the fuzzer's own folder
  // comes back after each input, so that relative paths given to it (and
  // to its workers under -fork) keep their meaning.
  const std::filesystem::path Here = std::filesystem::current_path();
  std::filesystem::current_path(fuzz::FuzzDir());
  Screen.Modes.Items = {"640x480", "800x600", "1024x768"};
  Screen.Modes.Index = 3;
  try {
    LoadOptions();
    if (Screen.Modes.Index < 1 || Screen.Modes.Index > 3) std::abort();
  } catch (const fuzz::TRunErrorRaised&) {
  }
  std::filesystem::current_path(Here);
  return 0;
}
