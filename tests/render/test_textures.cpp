// BMP textures, read back texel by texel from a real OpenGL context.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "gl_context.h"
#include "graphics/e_camera.h"
#include "graphics/e_textures.h"
#include "test_support.h"

namespace quendal {
namespace {

using test::TGLContext;
using test::TTempDir;

// A BMP file written field by field. Pixels are given as blue, green, red
// bytes, rows bottom-up, exactly as they go into the file.
struct TBmp {
  std::string Signature = "BM";
  int32_t Width = 4, Height = 2;
  uint16_t BitsPerPixel = 24;
  uint32_t Compression = 0;
  uint32_t ImageSize = 0;
  uint32_t ColorsUsed = 0;
  std::string ColorTable;  // bytes after the headers, before the pixels
  std::string Pixels;

  std::string Bytes() const {
    std::string Out = Signature;
    auto U16 = [&](uint32_t V) {
      Out.push_back(char(V & 0xFF));
      Out.push_back(char((V >> 8) & 0xFF));
    };
    auto U32 = [&](uint32_t V) {
      U16(V & 0xFFFF);
      U16(V >> 16);
    };
    U32(uint32_t(54 + ColorTable.size() + Pixels.size()));
    U32(0);
    U32(uint32_t(54 + ColorTable.size()));
    U32(40);
    U32(uint32_t(Width));
    U32(uint32_t(Height));
    U16(1);
    U16(BitsPerPixel);
    U32(Compression);
    U32(ImageSize);
    U32(2835);
    U32(2835);
    U32(ColorsUsed);
    U32(0);
    return Out + ColorTable + Pixels;
  }
};

// Eight distinct pixels for the 4 x 2 examples: pixel i is (B, G, R) =
// (i, 0x40 + i, 0x80 + i).
std::string EightPixels() {
  std::string P;
  for (int i = 0; i < 8; i++) {
    P.push_back(char(i));
    P.push_back(char(0x40 + i));
    P.push_back(char(0x80 + i));
  }
  return P;
}

struct TTexture {
  int Width = 0, Height = 0;
  std::vector<std::array<uint8_t, 4>> Texels;  // bottom row first
};

TTexture ReadBack(uint32_t Name, int Level = 0) {
  TTexture T;
  glBindTexture(GL_TEXTURE_2D, Name);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, Level, GL_TEXTURE_WIDTH, &T.Width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, Level, GL_TEXTURE_HEIGHT, &T.Height);
  T.Texels.resize(size_t(T.Width) * T.Height);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (!T.Texels.empty())
    glGetTexImage(GL_TEXTURE_2D, Level, GL_RGBA, GL_UNSIGNED_BYTE, T.Texels.data());
  return T;
}

class Textures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GL.Ok());
    Dir.Chdir();
  }
  uint32_t Load(const TBmp& B, const std::string& Name = "t.bmp") {
    return LoadBmpTexture(Dir.Write(Name, B.Bytes()));
  }
  // The eight pixels of a 4 x 2 texture made from EightPixels, swapped to RGB.
  void ExpectEightPixels(uint32_t Name) {
    ASSERT_NE(Name, 0u);
    const TTexture T = ReadBack(Name);
    ASSERT_EQ(T.Width, 4);
    ASSERT_EQ(T.Height, 2);
    for (int i = 0; i < 8; i++) {
      // The first file row is the texture's bottom row: texel i is pixel i.
      EXPECT_EQ(T.Texels[size_t(i)][0], 0x80 + i) << "texel " << i;
      EXPECT_EQ(T.Texels[size_t(i)][1], 0x40 + i) << "texel " << i;
      EXPECT_EQ(T.Texels[size_t(i)][2], i) << "texel " << i;
      EXPECT_EQ(T.Texels[size_t(i)][3], 255) << "texel " << i;
    }
  }
  TGLContext GL{32, 32};
  TTempDir Dir;
};

TEST_F(Textures, FourByTwoWithImageSizeZeroReads24BytesAtOffset54) {
  TBmp B;
  B.Pixels = EightPixels();
  EXPECT_EQ(B.Bytes().size(), 54u + 24u);
  ExpectEightPixels(Load(B));
}

TEST_F(Textures, ImageSize24ReadsTheSame) {
  TBmp B;
  B.ImageSize = 24;
  B.Pixels = EightPixels();
  ExpectEightPixels(Load(B));
}

TEST_F(Textures, ColourTableIsSkipped) {
  TBmp B;
  B.ColorsUsed = 2;
  B.ColorTable = std::string(8, '\xEE');  // the data start at 62
  B.Pixels = EightPixels();
  ExpectEightPixels(Load(B));
}

TEST_F(Textures, RedAndBlueAreSwappedAndAlphaIsOpaque) {
  TBmp B;
  B.Pixels.clear();
  for (int i = 0; i < 8; i++) B.Pixels += std::string("\x10\x20\x30", 3);
  const uint32_t Name = Load(B);
  ASSERT_NE(Name, 0u);
  const TTexture T = ReadBack(Name);
  ASSERT_FALSE(T.Texels.empty());
  EXPECT_EQ(T.Texels[0][0], 0x30);
  EXPECT_EQ(T.Texels[0][1], 0x20);
  EXPECT_EQ(T.Texels[0][2], 0x10);
  EXPECT_EQ(T.Texels[0][3], 0xFF);
}

TEST_F(Textures, SignatureIsNotChecked) {
  TBmp B;
  B.Signature = "XY";
  B.Pixels = EightPixels();
  ExpectEightPixels(Load(B));
}

TEST_F(Textures, MipmapsLinearFilteringAndModulate) {
  TBmp B;
  B.Pixels = EightPixels();
  const uint32_t Name = Load(B);
  ASSERT_NE(Name, 0u);
  GLint Bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &Bound);
  EXPECT_EQ(uint32_t(Bound), Name);  // left bound
  GLint Mag = 0, Min = 0, Env = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &Mag);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &Min);
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &Env);
  EXPECT_EQ(Mag, GL_LINEAR);
  EXPECT_EQ(Min, GL_LINEAR);
  EXPECT_EQ(Env, GL_MODULATE);
  // The full chain: 4 x 2, 2 x 1, 1 x 1.
  EXPECT_EQ(ReadBack(Name, 1).Width, 2);
  EXPECT_EQ(ReadBack(Name, 1).Height, 1);
  EXPECT_EQ(ReadBack(Name, 2).Width, 1);
}

TEST_F(Textures, FilesItCannotReadGiveNoTexture) {
  struct TCase {
    const char* What;
    TBmp Bmp;
    size_t CutTo;  // file length, or 0 for the whole file
  };
  TBmp Good;
  Good.Pixels = EightPixels();
  auto With = [&](auto Change) {
    TBmp B = Good;
    Change(B);
    return B;
  };
  const TCase Cases[] = {
      {"pixel data one byte short", Good, 54 + 23},
      {"headers only", Good, 54},
      {"shorter than its headers", Good, 40},
      {"empty file", Good, 1},
      {"colour table cut short", With([](TBmp& B) { B.ColorsUsed = 2; B.Pixels.clear(); B.ColorTable = "abc"; }), 0},
      {"colour table of 2^30 entries", With([](TBmp& B) { B.ColorsUsed = 0x40000000; }), 0},
      {"image size beyond the file", With([](TBmp& B) { B.ImageSize = 48; }), 0},
      {"image size of 4 GB", With([](TBmp& B) { B.ImageSize = 0xFFFFFFF0u; }), 0},
      {"image size smaller than its pixels", With([](TBmp& B) { B.ImageSize = 12; }), 0},
      {"32 bits per pixel", With([](TBmp& B) { B.BitsPerPixel = 32; B.Pixels += B.Pixels; }), 0},
      {"8 bits per pixel", With([](TBmp& B) { B.BitsPerPixel = 8; }), 0},
      {"run-length compressed", With([](TBmp& B) { B.Compression = 1; }), 0},
      {"bit fields", With([](TBmp& B) { B.Compression = 3; }), 0},
      {"top-down (negative height)", With([](TBmp& B) { B.Height = -2; }), 0},
      {"negative width", With([](TBmp& B) { B.Width = -4; }), 0},
      {"zero width", With([](TBmp& B) { B.Width = 0; }), 0},
      {"zero height", With([](TBmp& B) { B.Height = 0; }), 0},
      {"width beyond 65535", With([](TBmp& B) { B.Width = 65536 * 4; B.Height = 1; }), 0},
      {"huge sides, no data", With([](TBmp& B) { B.Width = 40000; B.Height = 40000; }), 0},
  };
  for (const TCase& C : Cases) {
    std::string Bytes = C.Bmp.Bytes();
    if (C.CutTo) Bytes.resize(C.CutTo);
    EXPECT_EQ(LoadBmpTexture(Dir.Write("bad.bmp", Bytes)), 0u) << C.What;
  }
  EXPECT_EQ(LoadBmpTexture("textures/missing.bmp"), 0u);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Textures, RowsThatNeedPaddingAreRefused) {
  // 3 pixels are 9 bytes: stored tightly or padded to 12, such rows are not
  // what the texture upload reads, so there is no texture either way.
  TBmp Padded;
  Padded.Width = 3;
  Padded.Height = 2;
  Padded.Pixels = std::string(24, '\x22');
  EXPECT_EQ(Load(Padded, "padded.bmp"), 0u);
  TBmp Tight = Padded;
  Tight.Pixels = std::string(18, '\x22');
  EXPECT_EQ(Load(Tight, "tight.bmp"), 0u);
  // Widths that are multiples of 4 need no padding, powers of two or not.
  TBmp Twelve;
  Twelve.Width = 12;
  Twelve.Height = 3;
  Twelve.Pixels = std::string(12 * 3 * 3, '\x22');
  EXPECT_NE(Load(Twelve, "twelve.bmp"), 0u);
}

TEST(ReadBmpFile, GivesRedGreenBlueRowsWithoutAContext) {
  TTempDir Dir;
  TBmp B;
  B.Pixels = EightPixels();
  TBmpImage Image;
  ASSERT_TRUE(ReadBmpFile(Dir.Write("t.bmp", B.Bytes()), Image));
  EXPECT_EQ(Image.Width, 4);
  EXPECT_EQ(Image.Height, 2);
  ASSERT_EQ(Image.Pixels.size(), 24u);
  EXPECT_EQ(Image.Pixels[0], 0x80);
  EXPECT_EQ(Image.Pixels[1], 0x40);
  EXPECT_EQ(Image.Pixels[2], 0x00);
  EXPECT_EQ(Image.Pixels[23], 7);
  // A failed read leaves nothing behind from an earlier one.
  B.BitsPerPixel = 16;
  EXPECT_FALSE(ReadBmpFile(Dir.Write("t16.bmp", B.Bytes()), Image));
  EXPECT_TRUE(Image.Pixels.empty());
  EXPECT_EQ(Image.Width, 0);
}

TEST(SwapRedBlue, SwapsOnlyCountPixels) {
  uint8_t P[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0x5A};
  SwapRedBlue(P, 2);
  const uint8_t Expected[10] = {3, 2, 1, 6, 5, 4, 7, 8, 9, 0x5A};
  EXPECT_EQ(0, std::memcmp(P, Expected, sizeof P));
  SwapRedBlue(P, 0);
  EXPECT_EQ(0, std::memcmp(P, Expected, sizeof P));
}

TEST_F(Textures, CreateTextureReadsRowsPaddedToFourBytes) {
  // 2 x 2: rows of 6 bytes, each followed by 2 bytes of padding.
  const uint8_t Pixels[16] = {10, 11, 12, 20, 21, 22, 0, 0, 30, 31, 32, 40, 41, 42, 0, 0};
  const uint32_t First = CreateTexture(2, 2, Pixels);
  const uint32_t Second = CreateTexture(2, 2, Pixels);
  EXPECT_NE(First, 0u);
  EXPECT_NE(First, Second);
  const TTexture T = ReadBack(First);
  ASSERT_EQ(T.Texels.size(), 4u);
  EXPECT_EQ(T.Texels[0][0], 10);
  EXPECT_EQ(T.Texels[1][2], 22);
  EXPECT_EQ(T.Texels[2][0], 30);  // second row, after the padding
  EXPECT_EQ(T.Texels[3][1], 41);
}

TEST_F(Textures, LoadTexturesFillsTheThreeNames) {
  TBmp B;
  B.Pixels = EightPixels();
  for (const char* File : {"textures/star.bmp", "textures/metal.bmp", "textures/player.bmp"})
    Dir.Write(File, B.Bytes());
  LoadTextures();
  const std::set<uint32_t> Names = {StarTexture, MetalTexture, PlayerTexture};
  EXPECT_EQ(Names.size(), 3u);
  EXPECT_EQ(Names.count(0u), 0u);
  // Made in the order star, metal, player.
  EXPECT_LT(StarTexture, MetalTexture);
  EXPECT_LT(MetalTexture, PlayerTexture);
  // Only the cells' metal is read by the nearest texel.
  for (const uint32_t Name : {StarTexture, MetalTexture, PlayerTexture}) {
    glBindTexture(GL_TEXTURE_2D, Name);
    GLint Mag = 0, Min = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &Mag);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &Min);
    const GLint Want = Name == MetalTexture ? GL_NEAREST : GL_LINEAR;
    EXPECT_EQ(Mag, Want) << Name;
    EXPECT_EQ(Min, Want) << Name;
  }
}

TEST_F(Textures, LoadTexturesWithoutFilesLeavesNoTextures) {
  LoadTextures();
  EXPECT_EQ(StarTexture, 0u);
  EXPECT_EQ(MetalTexture, 0u);
  EXPECT_EQ(PlayerTexture, 0u);
}

}  // namespace
}  // namespace quendal
