// Level files: any bytes either load into a grid that the rules can run on,
// or stop with a run-time error; nothing reads or writes out of bounds. The
// same bytes read from memory give the same level and the same fault, and
// the layout check reads them without going out of bounds either.
#include <cstdlib>
#include <string_view>

#include "fuzz_support.h"
#include "world/e_map.h"
#include "world/e_map_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace quendal;
  const std::string Path = fuzz::WriteInput(Data, Size);
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  {
    TMap FromFile, FromText;
    const TLevelParse A = FromFile.ParseFile(Path), B = FromText.ParseText(Text);
    if (A.Ok != B.Ok || A.Code != B.Code || A.Line != B.Line || A.Message != B.Message ||
        A.Title != B.Title || A.Comment != B.Comment || FromFile.RowHigh != FromText.RowHigh ||
        FromFile.ColHigh != FromText.ColHigh || FromFile.VisitLimit != FromText.VisitLimit ||
        FromFile.Exits.size() != FromText.Exits.size())
      std::abort();
    for (int32_t r = 0; r <= FromFile.RowHigh; r++)
      for (int32_t c = 0; c <= FromFile.ColHigh; c++) {
        const TCell &F = FromFile.Cell(r, c), &T = FromText.Cell(r, c);
        if (F.Height != T.Height || F.Kind != T.Kind || !(F.Area == T.Area)) std::abort();
      }
    if (A.Ok) CheckLevelLayoutText(Text);
  }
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
