// Model files: the reader never writes beyond its fixed arrays and accepts
// only vertex indexes that lie inside them.
#include <memory>

#include "fuzz_support.h"
#include "graphics/e_models.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace quendal;
  const std::string Path = fuzz::WriteInput(Data, Size);
  static auto Model = std::make_unique<TModelData>();
  try {
    if (ReadModelFile(Path, *Model) == mfLoaded) {
      // Every index the reader accepted must be usable as LoadModel uses it:
      // each vertex directly, a texture coordinate only when the file holds
      // it (one outside the file draws as (0, 0)).
      float Sum = 0;
      for (int f = 0; f < Model->FaceCount; f++)
        for (int k = 0; k < 3; k++) {
          const int32_t T = Model->Faces[f].TexCoord[k];
          Sum += Model->Positions[Model->Faces[f].Vertex[k]][0].X +
                 (T < Model->TexCoordCount ? Model->TexCoords[T].X : 0.0f);
        }
      (void)Sum;
    }
  } catch (const fuzz::TRunErrorRaised&) {
  }
  return 0;
}
