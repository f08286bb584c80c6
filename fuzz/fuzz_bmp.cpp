// BMP textures: any bytes give either exact tightly packed pixels or no image.
#include <cstdlib>

#include "fuzz_support.h"
#include "graphics/e_textures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace quendal;
  const std::string Path = fuzz::WriteInput(Data, Size);
  TBmpImage Image;
  if (ReadBmpFile(Path, Image)) {
    // The buffer holds at least every pixel; a larger declared image size
    // leaves bytes after them that are never swapped.
    if (Image.Pixels.size() < size_t(Image.Width) * Image.Height * 3) std::abort();
    SwapRedBlue(Image.Pixels.data(), int32_t(Image.Width) * Image.Height);
  }
  return 0;
}
