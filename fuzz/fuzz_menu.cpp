// Menu files and level heads: every line is an entry, whatever it holds.
#include "fuzz_support.h"
#include "menus/e_menu.h"
#include "world/e_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace quendal;
  const std::string Path = fuzz::WriteInput(Data, Size);
  try {
    TMenu Menu(Path, TVector{-0.5f, -1.0f, 0.0f});
    for (int i = 0; i < 3; i++) Menu.Update(25.0f);
    TMapList List;
    List.AddFile(Path);
    List.ChangePage(1);
  } catch (const fuzz::TRunErrorRaised&) {
  }
  return 0;
}
