#include "test_support.h"

#include <atomic>
#include <fstream>
#include <random>

#include <unistd.h>

namespace quendal::test {

TTempDir::TTempDir() {
  static std::atomic<int> Counter{0};
  std::random_device Device;
  const auto Base = std::filesystem::temp_directory_path();
  for (;;) {
    Root = Base / ("quendal-test-" + std::to_string(::getpid()) + "-" +
                   std::to_string(Counter++) + "-" + std::to_string(Device() % 100000));
    if (std::filesystem::create_directory(Root)) break;
  }
}

TTempDir::~TTempDir() {
  if (!Previous.empty()) std::filesystem::current_path(Previous);
  std::error_code Error;
  std::filesystem::remove_all(Root, Error);
}

std::string TTempDir::Write(const std::string& Name, const std::string& Text) const {
  const auto Full = Root / Name;
  std::filesystem::create_directories(Full.parent_path());
  std::ofstream Out(Full, std::ios::binary);
  Out << Text;
  return Full.string();
}

void TTempDir::Chdir() {
  if (Previous.empty()) Previous = std::filesystem::current_path();
  std::filesystem::current_path(Root);
}

std::filesystem::path RunDir() { return QUENDAL_RUN_DIR; }
std::filesystem::path SourceDir() { return QUENDAL_SOURCE_DIR; }

}  // namespace quendal::test
