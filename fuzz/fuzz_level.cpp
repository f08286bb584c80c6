// Level files: any bytes either load into a grid that the rules can run on,
// or stop with a run-time error; nothing reads or writes out of bounds.
#include "fuzz_support.h"
#include "world/e_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace quendal;
  const std::string Path = fuzz::WriteInput(Data, Size);
  try {
    TMap Map;
    Map.LoadFromFile(Path);
    if (Map.HasGrid()) {
      // Fire every cell once, as a player landing on each would.
      for (int32_t r = 0; r <= Map.RowHigh; r++)
        for (int32_t c = 0; c <= Map.ColHigh; c++) Map.Cell(r, c).CanEnterFrom(Map.Cell(r, c).Height);
      for (int i = 0; i < 4; i++) Map.Update(25.0f);
    }
  } catch (const fuzz::TRunErrorRaised&) {
  }
  return 0;
}
