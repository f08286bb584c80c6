#include "test_support.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>
#include <sstream>

#include <unistd.h>

namespace quendal::test {

std::string CaseName(const std::string& Text, size_t Index) {
  std::string Name = Text;
  for (char& C : Name)
    if (!((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9'))) C = '_';
  return Name + "_" + std::to_string(Index);
}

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

std::string LevelText(int32_t Limit, const std::vector<TArea>& Areas,
                      const std::vector<std::string>& Rows, const std::string& Title) {
  std::ostringstream Out;
  Out << Title << "\n" << "made for a test\n" << Limit << "\n" << Areas.size() << "\n";
  for (size_t i = 0; i < Areas.size(); i++)
    Out << i + 1 << " " << Areas[i].Row1 << " " << Areas[i].Col1 << " " << Areas[i].Row2 << " "
        << Areas[i].Col2 << "\n";
  size_t Cols = 0;
  std::vector<std::string> Lines;
  for (const std::string& Row : Rows) {
    std::istringstream Groups(Row);
    std::string Group, Line = "   ";
    size_t Count = 0;
    while (Groups >> Group) {
      Line += Group + "  ";
      Count++;
    }
    Cols = std::max(Cols, Count);
    Lines.push_back(Line);
  }
  Out << Rows.size() << " " << Cols << "\n" << "-----\n";
  for (const std::string& Line : Lines) Out << Line << "\n";
  return Out.str();
}

std::filesystem::path RunDir() { return QUENDAL_RUN_DIR; }
std::filesystem::path SourceDir() { return QUENDAL_SOURCE_DIR; }

}  // namespace quendal::test
