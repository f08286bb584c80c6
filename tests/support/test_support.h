// test_support.h -- helpers shared by the tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/e_types.h"
#include "world/e_level_text.h"

namespace quendal::test {

// Whether the tests are built for Windows, as the build says (not the code
// under test): what the code does there can then be asserted.
#if defined(QUENDAL_TEST_FOR_WINDOWS)
inline constexpr bool BuiltForWindows = true;
#else
inline constexpr bool BuiltForWindows = false;
#endif

// A new empty folder under the system's temporary folder, removed with the
// object. Chdir moves the process into it for the object's lifetime.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::filesystem::path& Path() const { return Root; }
  // Writes Text (bytes as given) to the relative path Name, creating folders.
  std::string Write(const std::string& Name, const std::string& Text) const;
  // Makes the folder the current directory until the object goes.
  void Chdir();

 private:
  std::filesystem::path Root;
  std::filesystem::path Previous;
};

// A level given as a title, the limit, the area definitions and the grid,
// each row written as three-character cell groups separated by blanks
// ("1P0 1R1 1.0": height digit, kind letter, area digit); the comment line is
// "made for a test". The grid is as wide as its longest row; a row with
// fewer groups ends in holes, as the loader reads a short row.
TDraft LevelDraft(int32_t Limit, const std::vector<TArea>& Areas,
                  const std::vector<std::string>& Rows,
                  const std::string& Title = "Test level");
// Its text, written by the game's one writer of level text.
std::string LevelText(int32_t Limit, const std::vector<TArea>& Areas,
                      const std::vector<std::string>& Rows,
                      const std::string& Title = "Test level");

// A name for a case of a parameterised test, readable in the test log:
// Text with every character other than a letter or a digit turned into '_',
// then '_' and the case's Index, which keeps names unique.
std::string CaseName(const std::string& Text, size_t Index);

// Sets the environment variable Name to Value; with Replace false, only when
// it is not set yet. The same on every system (Windows has no setenv).
void SetEnv(const std::string& Name, const std::string& Value, bool Replace = true);

// A death test's check of the whole standard error with std::regex, the
// same on every system: GoogleTest's own expressions on Windows know no
// brackets or braces.
::testing::Matcher<const std::string&> StderrMatches(const std::string& Pattern);

// Whether this system lets the tests make symbolic links (Windows, and Wine,
// may not); the tests of links are skipped where it does not.
bool CanMakeLinks();

// The generated run folder of this build.
std::filesystem::path RunDir();
// The source tree.
std::filesystem::path SourceDir();

}  // namespace quendal::test
