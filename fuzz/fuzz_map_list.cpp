// The level list's walk of the maps folder: a folder tree made from the
// input (folders, levels, links to folders anywhere in it, links back to the
// folders that hold it, dangling links, loops). The walk ends, lists every
// level at most once per real folder it holds, and never lists what lies
// outside the tree through a link to a folder that holds it.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz_support.h"
#include "world/e_map.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace quendal;
  fuzz::WriteInput(Data, 0, "unused");  // installs the run-time error hook
  const fs::path Top = fs::path(fuzz::FuzzDir()) / "tree";
  std::error_code Error;
  fs::remove_all(Top, Error);
  const fs::path Maps = Top / "run" / "maps";
  fs::create_directories(Maps);
  // A file beside the maps folder that the walk must never reach.
  { std::FILE* F = std::fopen((Top / "run" / "outside.txt").c_str(), "wb"); if (F) std::fclose(F); }

  std::vector<fs::path> Folders{Maps};
  size_t Files = 0;  // levels and links to levels made inside the tree
  std::vector<fs::path> Levels;
  int Made = 0;
  for (size_t i = 0; i + 1 < Size && Made < 48; i += 2, Made++) {
    const uint8_t Op = Data[i], Arg = Data[i + 1];
    const fs::path& Where = Folders[Arg % Folders.size()];
    const std::string Name = std::string(1, static_cast<char>('a' + Op % 26)) + std::to_string(i);
    switch (Op % 6) {
      case 0:
      case 1:
        if (fs::create_directory(Where / Name, Error)) Folders.push_back(Where / Name);
        break;
      case 2: {
        std::FILE* F = std::fopen((Where / (Name + ".txt")).c_str(), "wb");
        if (F) {
          std::fputs(Name.c_str(), F);
          std::fclose(F);
          Files++;
          Levels.push_back(Where / (Name + ".txt"));
        }
        break;
      }
      case 3:  // a link to any folder of the tree, relative or not
        if (Op & 0x40)
          fs::create_directory_symlink(Folders[(Arg / 7) % Folders.size()], Where / Name, Error);
        else
          fs::create_directory_symlink(
              fs::relative(Folders[(Arg / 7) % Folders.size()], Where, Error), Where / Name, Error);
        break;
      case 4: {  // a link to a folder that holds the maps folder
        const fs::path Up = (Op & 0x40) ? Top / "run" : Top;
        fs::create_directory_symlink(Up, Where / Name, Error);
        break;
      }
      case 5:  // a link to a level, or one that leads nowhere
        if (!Levels.empty() && (Op & 0x40)) {
          fs::create_symlink(Levels[Arg % Levels.size()], Where / (Name + ".txt"), Error);
          if (!Error) Files++;
        } else {
          fs::create_symlink(Top / "nowhere", Where / (Name + ".txt"), Error);
          if (!Error) Files++;
        }
        break;
    }
  }

  try {
    TMapList List;
    List.ScanFolder(Maps.string());
    // Each real folder is walked once, so no level entry is listed more
    // often than there are entries made.
    if (List.Items.size() > Files) std::abort();
    for (const TMapInfo& Info : List.Items) {
      if (Info.FileName.rfind(Maps.string(), 0) != 0) std::abort();
      if (fs::equivalent(Info.FileName, Top / "run" / "outside.txt", Error)) std::abort();
    }
  } catch (const fuzz::TRunErrorRaised&) {
  }
  fs::remove_all(Top, Error);
  return 0;
}
