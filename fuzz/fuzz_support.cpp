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

const std::string& FuzzDir() {
  static const std::string Dir = [] {
    const auto Path = std::filesystem::temp_directory_path() /
                      ("quendal-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Path);
    return Path.string();
  }();
  return Dir;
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
