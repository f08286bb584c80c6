// The font: the font file loader and its checks, the glyph lists, and Print's
// pen, colour codes, line breaks and wave, captured in GL feedback mode.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/e_clock.h"
#include "common/e_files.h"
#include "gl_context.h"
#include "graphics/e_font.h"
#include "test_support.h"

using namespace quendal;
using quendal::test::RunDir;
using quendal::test::TGLContext;
using quendal::test::TTempDir;

namespace {

// A TotalTime at which cos(0.004 t + 0.2 p) < 0 for the phases 1 .. 7, so the
// first seven glyphs of a text printed at X = 0 rest on the line.
constexpr float RestingTime = 785.398f;  // pi / 0.004

constexpr int View = 200;  // the viewport's side: one overlay unit is 100 pixels

// One glyph quad as feedback mode saw it: its font cell, its centre in window
// pixels and its colour.
struct TGlyph {
  int Cell = -1;
  float X = 0, Y = 0;
  float R = 0, G = 0, B = 0, A = 0;
};

// Runs Draw in feedback mode and returns the glyph quads it drew. A quad may
// come back as one polygon or as two triangles; either way every polygon of
// one quad spans the whole quad, so consecutive equal polygons are merged.
template <typename F>
std::vector<TGlyph> Capture(F Draw) {
  std::vector<GLfloat> Buffer(1 << 16);
  glFeedbackBuffer(static_cast<GLsizei>(Buffer.size()), GL_3D_COLOR_TEXTURE, Buffer.data());
  glRenderMode(GL_FEEDBACK);
  Draw();
  const GLint Count = glRenderMode(GL_RENDER);
  std::vector<TGlyph> Glyphs;
  for (GLint i = 0; i < Count;) {
    const GLint Token = static_cast<GLint>(Buffer[i++]);
    EXPECT_EQ(Token, GL_POLYGON_TOKEN);
    if (Token != GL_POLYGON_TOKEN) break;
    const int N = static_cast<int>(Buffer[i++]);
    float X0 = 1e9f, X1 = -1e9f, Y0 = 1e9f, Y1 = -1e9f, S0 = 1e9f, T0 = 1e9f;
    TGlyph G;
    for (int v = 0; v < N; v++, i += 11) {
      const GLfloat* p = &Buffer[i];
      X0 = std::min(X0, p[0]), X1 = std::max(X1, p[0]);
      Y0 = std::min(Y0, p[1]), Y1 = std::max(Y1, p[1]);
      G.R = p[3], G.G = p[4], G.B = p[5], G.A = p[6];
      S0 = std::min(S0, p[7]), T0 = std::min(T0, p[8]);
    }
    G.X = (X0 + X1) / 2;
    G.Y = (Y0 + Y1) / 2;
    G.Cell = static_cast<int>(std::lround(T0 * 8)) * 8 + static_cast<int>(std::lround(S0 * 8));
    if (!Glyphs.empty() && Glyphs.back().Cell == G.Cell && std::fabs(Glyphs.back().X - G.X) < 0.01f &&
        std::fabs(Glyphs.back().Y - G.Y) < 0.01f)
      continue;
    Glyphs.push_back(G);
  }
  return Glyphs;
}

int CellOf(char Ch) { return static_cast<int>(std::strchr(FontChars, Ch) - FontChars); }

TColor CurrentColor() {
  TColor C;
  glGetFloatv(GL_CURRENT_COLOR, &C.R);
  return C;
}

void ExpectColor(const TColor& C, float R, float G, float B) {
  EXPECT_FLOAT_EQ(C.R, R);
  EXPECT_FLOAT_EQ(C.G, G);
  EXPECT_FLOAT_EQ(C.B, B);
}

// A context with the overlay's projection over a 200 x 200 viewport.
class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GL.Ok());
    glViewport(0, 0, View, View);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    TotalTime = RestingTime;
  }
  TGLContext GL{View, View};
};

std::string FontFile(int32_t N, size_t PixelBytes) {
  std::string Bytes(4, '\0');
  std::memcpy(Bytes.data(), &N, 4);
  for (size_t i = 0; i < PixelBytes; i++) Bytes += static_cast<char>(i * 37 % 251);
  return Bytes;
}

}  // namespace

TEST_F(FontTest, LoadsTheImageTopRowFirst) {
  TTempDir Dir;
  const std::string File = Dir.Write("font.fnt", FontFile(8, 64) + "trailing bytes are ignored");
  int32_t Size = 0;
  const uint32_t Texture = LoadFontTexture(File, Size);
  ASSERT_NE(Texture, 0u);
  EXPECT_EQ(Size, 8);
  GLint Bound = 0, Min = 0, Mag = 0, Env = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &Bound);
  EXPECT_EQ(static_cast<uint32_t>(Bound), Texture);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &Min);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &Mag);
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &Env);
  EXPECT_EQ(Min, GL_LINEAR);
  EXPECT_EQ(Mag, GL_LINEAR);
  EXPECT_EQ(Env, GL_MODULATE);
  // Level 0 holds the file's bytes as they stand: the first file row is the
  // first texture row (t = 0).
  std::vector<uint8_t> Alpha(64);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, Alpha.data());
  for (size_t i = 0; i < 64; i++) EXPECT_EQ(Alpha[i], i * 37 % 251) << i;
  GLint Format = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &Format);
  EXPECT_EQ(Format, GL_ALPHA);
}

// A side that is not a multiple of 4 still reads row by row, and the unpack
// alignment that the picture textures rely on is left as it was.
TEST_F(FontTest, OddSidesLoadUnpaddedAndLeaveTheAlignment) {
  TTempDir Dir;
  // A 5 x 5 image with only its left column opaque.
  std::string Bytes = FontFile(5, 0);
  for (int i = 0; i < 25; i++) Bytes += static_cast<char>(i % 5 == 0 ? 255 : 0);
  const std::string File = Dir.Write("font.fnt", Bytes);
  int32_t Size = 0;
  ASSERT_NE(LoadFontTexture(File, Size), 0u);
  EXPECT_EQ(Size, 5);
  GLint Alignment = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &Alignment);
  EXPECT_EQ(Alignment, 4);
  // gluBuild2DMipmaps scales the side to a power of two: the left column
  // stays opaque in every row and the right one clear.
  GLint Width = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &Width);
  ASSERT_GE(Width, 4);
  std::vector<uint8_t> Alpha(static_cast<size_t>(Width) * Width);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, Alpha.data());
  for (int y = 0; y < Width; y++) {
    EXPECT_GT(Alpha[static_cast<size_t>(y) * Width], 100) << y;
    EXPECT_LT(Alpha[static_cast<size_t>(y) * Width + Width - 1], 20) << y;
  }
}

TEST_F(FontTest, MissingFileGivesNoTextureAndLeavesTheSizeAlone) {
  TTempDir Dir;
  int32_t Size = 77;
  EXPECT_EQ(LoadFontTexture((Dir.Path() / "none.fnt").string(), Size), 0u);
  EXPECT_EQ(Size, 77);
  const TFont Missing((Dir.Path() / "none.fnt").string());
  EXPECT_EQ(Missing.Texture, 0u);
  EXPECT_EQ(Missing.TextureSize, 0);
  // The glyph lists are built all the same.
  EXPECT_NE(Missing.ListBase, 0u);
  for (uint32_t k = 0; k < 64; k++) EXPECT_TRUE(glIsList(Missing.ListBase + k)) << k;
}

// A file that announces more than it holds, in any way, is a read past the
// end; a side whose square does not fit the file is refused before anything
// is sized from it (65536 squared wraps to 0 in 32 bits; 2^31 - 1 squared
// could never be allocated).
TEST(FontFileDeathTest, ShortOrAbsurdFilesAreReadPastTheEnd) {
  struct TCase {
    int32_t N;
    size_t Bytes;
  } Cases[] = {{8, 63}, {8, 0}, {-1, 16}, {-2147483647 - 1, 16}, {65536, 0}, {46341, 100},
               {2147483647, 1000}};
  for (const TCase& C : Cases) {
    TTempDir Dir;
    const std::string File = Dir.Write("font.fnt", FontFile(C.N, C.Bytes));
    EXPECT_EXIT(
        {
          int32_t Size = 0;
          LoadFontTexture(File, Size);
        },
        ::testing::ExitedWithCode(ErrorReadPastEnd), "Runtime error 100")
        << "N = " << C.N;
  }
  TTempDir Dir;
  const std::string Stub = Dir.Write("font.fnt", "ab");
  EXPECT_EXIT(
      {
        int32_t Size = 0;
        LoadFontTexture(Stub, Size);
      },
      ::testing::ExitedWithCode(ErrorReadPastEnd), "Runtime error 100");
}

TEST_F(FontTest, GlyphListsHoldOneCellEachAndNothingElse) {
  const TFont Font("missing.fnt");
  for (int k : {0, 10, 27, 63}) {
    glColor4f(0.25f, 0.5f, 0.75f, 1);
    const auto Glyphs = Capture([&] { glCallList(Font.ListBase + k); });
    ASSERT_EQ(Glyphs.size(), 1u) << k;
    EXPECT_EQ(Glyphs[0].Cell, k);
    EXPECT_NEAR(Glyphs[0].X, 100, 0.01);
    EXPECT_NEAR(Glyphs[0].Y, 100, 0.01);
    // No colour of its own.
    EXPECT_FLOAT_EQ(Glyphs[0].B, 0.75f);
  }
  // Corner order and texture coordinates of cell 0: (-1, 1) at (0, 0).
  std::vector<GLfloat> Buffer(256);
  glFeedbackBuffer(256, GL_3D_COLOR_TEXTURE, Buffer.data());
  glRenderMode(GL_FEEDBACK);
  glPushMatrix();
  glScalef(0.5f, 0.5f, 1);
  glCallList(Font.ListBase + 9);  // '9': column 1, row 1
  glPopMatrix();
  ASSERT_GT(glRenderMode(GL_RENDER), 0);
  const int N = static_cast<int>(Buffer[1]);
  bool FoundTopLeft = false;
  for (int v = 0; v < N; v++) {
    const GLfloat* p = &Buffer[2 + v * 11];
    if (std::fabs(p[0] - 50) < 0.01f && std::fabs(p[1] - 150) < 0.01f) {
      FoundTopLeft = true;
      EXPECT_FLOAT_EQ(p[7], 1.0f / 8);
      EXPECT_FLOAT_EQ(p[8], 1.0f / 8);
    }
    if (std::fabs(p[0] - 150) < 0.01f && std::fabs(p[1] - 50) < 0.01f) {
      EXPECT_FLOAT_EQ(p[7], 2.0f / 8);
      EXPECT_FLOAT_EQ(p[8], 2.0f / 8);
    }
  }
  EXPECT_TRUE(FoundTopLeft);
}

TEST_F(FontTest, ColourCodesPickColoursAndTheLastOneStays) {
  const TFont Font("missing.fnt");
  glColor4f(0, 0, 1, 1);
  const auto Glyphs = Capture([&] { Font.Print("^1AB^0C", 1, 0, 0); });
  ASSERT_EQ(Glyphs.size(), 3u);
  EXPECT_EQ(Glyphs[0].Cell, CellOf('A'));
  EXPECT_EQ(Glyphs[1].Cell, CellOf('B'));
  EXPECT_EQ(Glyphs[2].Cell, CellOf('C'));
  EXPECT_FLOAT_EQ(Glyphs[0].R, 1);
  EXPECT_FLOAT_EQ(Glyphs[0].G, 0);
  EXPECT_FLOAT_EQ(Glyphs[1].R, 1);
  EXPECT_FLOAT_EQ(Glyphs[1].B, 0);
  EXPECT_FLOAT_EQ(Glyphs[2].G, 1);
  EXPECT_FLOAT_EQ(Glyphs[2].B, 1);
  // The pen moved 1.2 glyph units (12 pixels here) per printed character.
  EXPECT_NEAR(Glyphs[1].X - Glyphs[0].X, 12, 0.01);
  EXPECT_NEAR(Glyphs[2].X - Glyphs[0].X, 24, 0.01);
  ExpectColor(CurrentColor(), 1, 1, 1);
}

TEST_F(FontTest, TextWithoutCodesKeepsTheCallersColour) {
  const TFont Font("missing.fnt");
  glColor4f(1.0f, 0.8f, 0.1f, 1.0f);
  const auto Glyphs = Capture([&] { Font.Print("fps 60", 0.5f, 0, 0); });
  ASSERT_EQ(Glyphs.size(), 5u);  // the blank draws nothing
  EXPECT_FLOAT_EQ(Glyphs[0].G, 0.8f);
  ExpectColor(CurrentColor(), 1.0f, 0.8f, 0.1f);
}

// Every caret takes the character after it, whatever it is.
TEST_F(FontTest, CaretCases) {
  struct TCase {
    const char* Text;
    const char* Printed;  // the glyphs drawn, in order
    float R, G, B;        // the colour after the call
  } Cases[] = {
      {"^x", "", 1, 1, 1},      {"^b", "", 1, 1, 1},     {"^ ", "", 1, 1, 1},
      {"ab^", "ab", 1, 1, 1},   {"^^A", "A", 1, 1, 1},   {"^2", "", 0, 1, 0},
      {"^3x^4", "x", 1, 0.8f, 0.1f}, {"^9", "", 1, 0, 0}, {"", "", 0, 0, 1},
      {"^0", "", 1, 1, 1},      {"^3", "", 1, 0, 1},     {"^5", "", 1, 0, 0},
  };
  const TFont Font("missing.fnt");
  for (const TCase& C : Cases) {
    glColor4f(0, 0, 1, 1);
    const auto Glyphs = Capture([&] { Font.Print(C.Text, 1, 0, 0); });
    std::string Printed;
    for (const TGlyph& G : Glyphs) Printed += FontChars[G.Cell];
    EXPECT_EQ(Printed, C.Printed) << C.Text;
    const TColor After = CurrentColor();
    EXPECT_FLOAT_EQ(After.R, C.R) << C.Text;
    EXPECT_FLOAT_EQ(After.G, C.G) << C.Text;
    EXPECT_FLOAT_EQ(After.B, C.B) << C.Text;
  }
}

TEST_F(FontTest, PenStartsAtTheGivenCentreAndScalesWithSize) {
  const TFont Font("missing.fnt");
  // Size 2: a glyph is 0.4 wide, the pen advances 0.24 (24 pixels here).
  const auto Glyphs = Capture([&] { Font.Print("A B", 2, 0, -0.5f); });
  ASSERT_EQ(Glyphs.size(), 2u);
  EXPECT_NEAR(Glyphs[0].X, 100, 0.01);
  EXPECT_NEAR(Glyphs[0].Y, 50, 0.01);
  EXPECT_NEAR(Glyphs[1].X - Glyphs[0].X, 48, 0.01);  // 2.4 glyph units: the blank advanced too
  EXPECT_EQ(Glyphs[1].Cell, CellOf('B'));
  // ')' and '.' are the last two cells.
  const auto Last = Capture([&] { Font.Print(").", 1, 0, 0); });
  ASSERT_EQ(Last.size(), 2u);
  EXPECT_EQ(Last[0].Cell, 62);
  EXPECT_EQ(Last[1].Cell, 63);
}

TEST_F(FontTest, LineBreakReturnsUnderTheFirstCharacter) {
  const TFont Font("missing.fnt");
  const auto Glyphs = Capture([&] { Font.Print("AB^BCD", 1, 0, 0.5f); });
  ASSERT_EQ(Glyphs.size(), 4u);
  EXPECT_EQ(Glyphs[2].Cell, CellOf('C'));
  EXPECT_NEAR(Glyphs[2].X, Glyphs[0].X, 0.01);
  EXPECT_NEAR(Glyphs[0].Y - Glyphs[2].Y, 19, 0.01);  // 1.9 glyph units
  EXPECT_NEAR(Glyphs[3].X, Glyphs[1].X, 0.01);
  // A lower-case b is a colour code, not a break.
  const auto Same = Capture([&] { Font.Print("AB^bCD", 1, 0, 0.5f); });
  ASSERT_EQ(Same.size(), 4u);
  EXPECT_NEAR(Same[2].Y, Same[0].Y, 0.01);
  EXPECT_NEAR(Same[2].X - Same[0].X, 24, 0.01);
}

TEST_F(FontTest, PrintLeavesBlendingTexturingAndTheMatrix) {
  TTempDir Dir;
  const TFont Font(Dir.Write("font.fnt", FontFile(8, 64)));
  ASSERT_NE(Font.Texture, 0u);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glBlendFunc(GL_ONE, GL_ZERO);
  glTranslatef(0.25f, 0.5f, 0);
  GLfloat Before[16], After[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, Before);
  Font.Print("", 1, 0.3f, 0.3f);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  GLint Bound = 0, Src = 0, Dst = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &Bound);
  glGetIntegerv(GL_BLEND_SRC, &Src);
  glGetIntegerv(GL_BLEND_DST, &Dst);
  EXPECT_EQ(static_cast<uint32_t>(Bound), Font.Texture);
  EXPECT_EQ(Src, GL_SRC_ALPHA);
  EXPECT_EQ(Dst, GL_ONE_MINUS_SRC_ALPHA);
  Font.Print("Hello^Bthere ^1you", 0.25f, -0.5f, 0);
  glGetFloatv(GL_MODELVIEW_MATRIX, After);
  for (int i = 0; i < 16; i++) EXPECT_FLOAT_EQ(After[i], Before[i]) << i;
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

// Each glyph rises by max(0, 0.5 cos(0.004 TotalTime + 0.2 (100 X + n)))
// glyph units, n counting the printed characters.
TEST_F(FontTest, GlyphsRideAWaveThatNeverDipsBelowTheLine) {
  const TFont Font("missing.fnt");
  TotalTime = 0;
  const auto Glyphs = Capture([&] { Font.Print("AAAAAAAA", 1, 0, 0); });
  ASSERT_EQ(Glyphs.size(), 8u);
  const float Lift[] = {0.4900f, 0.4605f, 0.4127f, 0.3484f, 0.2702f, 0.1812f, 0.0850f, 0};
  for (int n = 0; n < 8; n++) EXPECT_NEAR(Glyphs[n].Y - 100, 10 * Lift[n], 0.01) << n;
  // The text's X is part of the phase: at X = 0.1 the first phase is 2.2
  // radians, whose cosine is negative.
  const auto Moved = Capture([&] { Font.Print("A", 1, 0.1f, 0); });
  ASSERT_EQ(Moved.size(), 1u);
  EXPECT_NEAR(Moved[0].Y, 100, 0.01);
  // The wave travels with the game clock.
  TotalTime = 100;  // 0.4 + 0.2: 0.5 cos(0.6)
  const auto Later = Capture([&] { Font.Print("A", 1, 0, 0); });
  ASSERT_EQ(Later.size(), 1u);
  EXPECT_NEAR(Later[0].Y - 100, 10 * 0.4127f, 0.01);
}

TEST_F(FontTest, GlyphLiftMovesTheCurrentMatrixUp) {
  const TFont Font("missing.fnt");
  TotalTime = 0;
  GLfloat M[16];
  Font.GlyphLift(0);
  glGetFloatv(GL_MODELVIEW_MATRIX, M);
  EXPECT_FLOAT_EQ(M[13], 0.5f);
  EXPECT_FLOAT_EQ(M[12], 0);
  glLoadIdentity();
  Font.GlyphLift(10);  // cos(2) < 0: no move
  glGetFloatv(GL_MODELVIEW_MATRIX, M);
  EXPECT_FLOAT_EQ(M[13], 0);
}

// The generated font: every glyph has ink, stays inside its cell with an
// empty border (so filtering never bleeds into a neighbour), and is narrow
// enough that neighbours 1.2 units apart do not touch.
TEST(FontImage, GlyphsFitTheirCellsAndTheirNeighbours) {
  std::ifstream In(RunDir() / "textures" / "font.fnt", std::ios::binary);
  ASSERT_TRUE(In) << "the build makes textures/font.fnt";
  int32_t N = 0;
  In.read(reinterpret_cast<char*>(&N), 4);
  ASSERT_TRUE(N == 256 || N == 512) << N;
  std::vector<uint8_t> Image(static_cast<size_t>(N) * N);
  In.read(reinterpret_cast<char*>(Image.data()), static_cast<std::streamsize>(Image.size()));
  ASSERT_TRUE(In);
  const int Cell = N / 8;
  const int Advance = Cell * 6 / 10;
  int MinLeft = Cell, MaxRight = -1;
  for (int k = 0; k < 64; k++) {
    const int X0 = (k % 8) * Cell, Y0 = (k / 8) * Cell;
    int Left = Cell, Right = -1, Top = Cell, Bottom = -1, Ink = 0;
    for (int y = 0; y < Cell; y++)
      for (int x = 0; x < Cell; x++)
        if (Image[static_cast<size_t>(Y0 + y) * N + X0 + x] > 32) {
          Left = std::min(Left, x), Right = std::max(Right, x);
          Top = std::min(Top, y), Bottom = std::max(Bottom, y);
          Ink++;
        }
    ASSERT_GT(Ink, Cell / 2) << FontChars[k];
    EXPECT_GE(Left, 1) << FontChars[k];
    EXPECT_GE(Top, 1) << FontChars[k];
    EXPECT_LE(Right, Cell - 2) << FontChars[k];
    EXPECT_LE(Bottom, Cell - 2) << FontChars[k];
    MinLeft = std::min(MinLeft, Left);
    MaxRight = std::max(MaxRight, Right);
  }
  // The next glyph's cell starts Advance pixels further: even the widest
  // right side and the widest left side keep a pixel between them.
  EXPECT_LT(MaxRight + 1, Advance + MinLeft);
  // Distinct shapes: no two glyphs are the same picture.
  for (int a = 0; a < 64; a++)
    for (int b = a + 1; b < 64; b++) {
      long Diff = 0;
      for (int y = 0; y < Cell; y++)
        for (int x = 0; x < Cell; x++)
          Diff += std::abs(Image[static_cast<size_t>((a / 8) * Cell + y) * N + (a % 8) * Cell + x] -
                           Image[static_cast<size_t>((b / 8) * Cell + y) * N + (b % 8) * Cell + x]);
      EXPECT_GT(Diff, 255L * Cell / 4) << FontChars[a] << " " << FontChars[b];
    }
}

TEST_F(FontTest, TheGameFontLoads) {
  const TFont Font((RunDir() / "textures" / "font.fnt").string());
  EXPECT_NE(Font.Texture, 0u);
  EXPECT_TRUE(Font.TextureSize == 256 || Font.TextureSize == 512);
}
