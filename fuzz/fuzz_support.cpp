#include "fuzz_support.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "common/e_files.h"

namespace quendal::fuzz {

namespace {
[[noreturn]] void Raise(int Code) { throw TRunErrorRaised{Code}; }
}  // namespace

namespace {
// The folder of this process, removed when the process ends normally (the
// fuzzing script also gives every run a temporary folder of its own, which
// it removes after a crash too).
struct TFuzzDir {
  std::string Path;
  TFuzzDir() {
    const auto P = std::filesystem::temp_directory_path() /
                   ("quendal-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(P);
    Path = P.string();
  }
  ~TFuzzDir() {
    std::error_code Error;
    std::filesystem::remove_all(Path, Error);
  }
};
}  // namespace

const std::string& FuzzDir() {
  static const TFuzzDir Dir;
  return Dir.Path;
}

std::string WriteInput(const uint8_t* Data, size_t Size, const char* Name) {
  RunErrorHook = Raise;
  const std::string Path = FuzzDir() + "/" + Name;
  std::FILE* File = std::fopen(Path.c_str(), "wb");
  if (File) {
    if (Size) std::fwrite(Data, 1, Size, File);
    std::fclose(File);
  }
  return Path;
}

}  // namespace quendal::fuzz
