#include "graphics/e_textures.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <vector>

#include "common/e_files.h"
#include "graphics/e_camera.h"
#include "platform/p_files.h"

namespace quendal {

uint32_t StarTexture = 0;
uint32_t MetalTexture = 0;
uint32_t PlayerTexture = 0;

namespace {

constexpr size_t HeadersSize = 54;  // 14-byte file header + 40-byte info header

}  // namespace

uint32_t CreateTexture(uint16_t Width, uint16_t Height, const uint8_t* Pixels) {
  GLuint Name = 0;
  glGenTextures(1, &Name);
  glBindTexture(GL_TEXTURE_2D, Name);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  // Only the full-size level is sampled, though every level is built.
  SetLinearFiltering();
  gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, Width, Height, GL_RGB, GL_UNSIGNED_BYTE, Pixels);
  return Name;
}

void SwapRedBlue(uint8_t* Pixels, int32_t Count) {
  for (int32_t i = 0; i < Count; i++) {
    uint8_t* P = Pixels + static_cast<size_t>(i) * 3;
    const uint8_t First = P[0];
    P[0] = P[2];
    P[2] = First;
  }
}

namespace {

// A file closed when it goes out of scope.
struct TClosingFile {
  std::FILE* File;
  ~TClosingFile() {
    if (File) std::fclose(File);
  }
};

bool ReadExactly(std::FILE* File, void* Buffer, size_t Count) {
  return std::fread(Buffer, 1, Count, File) == Count;
}

}  // namespace

bool ReadBmpFile(const std::string& FileName, TBmpImage& Image) {
  Image = TBmpImage{};
  // Like every data file, only a regular file is read: a FIFO in its place
  // would never answer.
  const TClosingFile Opened{OpenRegularFile(FileName)};
  std::FILE* File = Opened.File;
  if (!File) return false;
  if (std::fseek(File, 0, SEEK_END) != 0) return false;
  const long End = std::ftell(File);
  if (End < 0 || std::fseek(File, 0, SEEK_SET) != 0) return false;
  const uint64_t FileSize = static_cast<uint64_t>(End);

  // The file signature and the data offset are not looked at: the pixels
  // follow the headers and the colour table.
  uint8_t Header[HeadersSize];
  if (!ReadExactly(File, Header, HeadersSize)) return false;
  const int32_t Width = LittleI32(Header + 18);
  const int32_t Height = LittleI32(Header + 22);
  const uint16_t BitsPerPixel = LittleU16(Header + 28);
  const uint32_t Compression = LittleU32(Header + 30);
  const uint32_t ImageSize = LittleU32(Header + 34);
  const uint32_t ColorsUsed = LittleU32(Header + 46);

  // Only bottom-up, uncompressed 24-bit images that a texture can hold.
  if (BitsPerPixel != 24 || Compression != 0) return false;
  if (Width <= 0 || Height <= 0 || Width > 0xFFFF || Height > 0xFFFF) return false;

  const uint64_t TableSize = uint64_t{ColorsUsed} * 4;
  if (HeadersSize + TableSize > FileSize) return false;
  if (std::fseek(File, static_cast<long>(HeadersSize + TableSize), SEEK_SET) != 0) return false;

  // The pixels are handled as width x height tightly packed triples, which
  // is also how GL's default unpack alignment of 4 reads them only when a row
  // needs no padding (every power-of-two width from 4 up). Rows with padding
  // are refused: GLU's rescaling of such images misreads them and can read
  // past the end of the buffer.
  if (Width % 4 != 0) return false;
  const uint64_t Needed = uint64_t(Width) * uint64_t(Height) * 3;
  const uint64_t DataSize = ImageSize != 0 ? ImageSize : Needed;
  if (DataSize < Needed || Needed > 0x7FFFFFFF) return false;
  if (HeadersSize + TableSize + DataSize > FileSize) return false;

  Image.Pixels.assign(static_cast<size_t>(DataSize), 0);
  if (!ReadExactly(File, Image.Pixels.data(), static_cast<size_t>(DataSize))) {
    Image.Pixels.clear();
    return false;
  }
  Image.Width = static_cast<uint16_t>(Width);
  Image.Height = static_cast<uint16_t>(Height);
  SwapRedBlue(Image.Pixels.data(), Width * Height);
  return true;
}

uint32_t LoadBmpTexture(const std::string& FileName) {
  TBmpImage Image;
  if (!ReadBmpFile(FileName, Image)) return 0;
  return CreateTexture(Image.Width, Image.Height, Image.Pixels.data());
}

void LoadTextures() {
  StarTexture = LoadBmpTexture("textures/star.bmp");
  MetalTexture = LoadBmpTexture("textures/metal.bmp");
  // The cells' metal is read without blending four texels: the software
  // renderer fills a field's cells a good deal faster so, and its reflection
  // is a soft picture seen at about its own size, where the nearest texel
  // differs from the blend by a level or two.
  if (MetalTexture) {
    BindTexture(MetalTexture);
    SetNearestFiltering();
  }
  PlayerTexture = LoadBmpTexture("textures/player.bmp");
}

}  // namespace quendal
