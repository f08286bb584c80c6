// Model files: the reader never writes beyond its fixed arrays and accepts
// only indexes that lie inside them.
#include <memory>

#include "fuzz_support.h"
#include "graphics/e_models.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace quendal;
  const std::string Path = fuzz::WriteInput(Data, Size);
  static auto Model = std::make_unique<TModelData>();
  try {
    if (ReadModelFile(Path, *Model) == mfLoaded) {
      // Every index the reader accepted must be usable as LoadModel uses it.
      float Sum = 0;
      for (int f = 0; f < Model->FaceCount; f++)
        for (int k = 0; k < 3; k++)
          Sum += Model->Positions[Model->Faces[f].Vertex[k]][0].X +
                 Model->TexCoords[Model->Faces[f].TexCoord[k]].X;
      (void)Sum;
    }
  } catch (const fuzz::TRunErrorRaised&) {
  }
  return 0;
}
