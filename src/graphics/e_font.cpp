// e_font.cpp -- the font file loader, the 64 glyph lists and the text drawing.
#include "graphics/e_font.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/e_clock.h"
#include "common/e_files.h"
#include "common/e_utils.h"
#include "graphics/e_camera.h"

namespace quendal {

std::unique_ptr<TFont> Font;

const char FontChars[65] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz).";

const TColor FontColors[10] = {
    {1, 1, 1, 1},       // ^0 white
    {1, 0, 0, 1},       // ^1 red
    {0, 1, 0, 1},       // ^2 green
    {1, 0, 1, 1},       // ^3 magenta
    {1, 0.8f, 0.1f, 1}, // ^4 golden yellow
    {1, 0, 0, 1},       // ^5 .. ^9 red
    {1, 0, 0, 1},
    {1, 0, 0, 1},
    {1, 0, 0, 1},
    {1, 0, 0, 1},
};

uint32_t LoadFontTexture(const std::string& FileName, int32_t& TextureSize) {
  if (!FileExists(FileName)) return 0;
  std::vector<uint8_t> Pixels;
  int32_t N = 0;
  {
    TBinaryReader File(FileName);
    N = File.ReadI32();
    // The side is checked against what the file holds before anything is
    // sized from it: a negative side, or one whose square (taken in 64 bits,
    // so it cannot overflow) is more than the file has left, is a read past
    // the end.
    const int64_t Bytes = static_cast<int64_t>(N) * N;
    if (N < 0 || static_cast<uint64_t>(Bytes) > File.Size() - File.Position())
      File.CutShort();
    Pixels.resize(static_cast<size_t>(Bytes));
    if (Bytes > 0) File.Read(Pixels.data(), Pixels.size());
  }
  TextureSize = N;

  GLuint Name = 0;
  glGenTextures(1, &Name);
  glBindTexture(GL_TEXTURE_2D, Name);
  // Glyphs take their colour from the text; the image gives only opacity.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (N > 0) {
    // Rows of N bytes are packed without padding, whatever N is; the
    // alignment that other uploads expect is put back afterwards.
    GLint Alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &Alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_ALPHA, N, N, GL_ALPHA, GL_UNSIGNED_BYTE, Pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, Alignment);
  }
  return Name;
}

TFont::TFont(const std::string& FileName) {
  const uint32_t Made = LoadFontTexture(FileName, TextureSize);
  Texture = Made;
  // One textured square per character, two units across, centred on the pen;
  // the image's top row is at t = 0.
  ListBase = glGenLists(64);
  for (int k = 0; k < 64; k++) {
    const float c = static_cast<float>(k % 8), r = static_cast<float>(k / 8);
    glNewList(ListBase + k, GL_COMPILE);
    glBegin(GL_QUADS);
    glTexCoord2f(c / 8, r / 8);
    glVertex2f(-1, 1);
    glTexCoord2f((c + 1) / 8, r / 8);
    glVertex2f(1, 1);
    glTexCoord2f((c + 1) / 8, (r + 1) / 8);
    glVertex2f(1, -1);
    glTexCoord2f(c / 8, (r + 1) / 8);
    glVertex2f(-1, -1);
    glEnd();
    glEndList();
  }
}

float TFont::GlyphLiftHeight(float Phase) const {
  const float v = 0.5f * std::cos(0.004f * TotalTime + 0.2f * Phase);
  return std::max(v, 0.0f);
}

void TFont::GlyphLift(float Phase) const { glTranslatef(0, GlyphLiftHeight(Phase), 0); }

void TFont::Print(const std::string& Text, float Size, float X, float Y) const {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  BindTexture(Texture);
  glEnable(GL_TEXTURE_2D);

  // The whole text is one batch of squares with their corners worked out
  // here: the same squares the glyph lists hold, placed where the pen and
  // the wave put them. One draw instead of one per character keeps the
  // software renderer from recording a draw (and its state) per glyph.
  const float Scale = Size / 10;
  float PenX = 0, PenY = 0;  // in glyph units, from (X, Y)
  int n = 0;                 // characters printed on the current line
  glBegin(GL_QUADS);
  for (size_t i = 0; i < Text.size(); i++) {
    const char Ch = Text[i];
    if (Ch == '^') {
      // A caret and the character after it are a code; a caret at the very
      // end has no code character and selects white.
      const char Code = i + 1 < Text.size() ? Text[i + 1] : '\0';
      i++;
      if (Code == 'B') {
        PenX -= 1.2f * n;
        PenY -= 1.9f;
        n = 0;
      } else {
        const int32_t Index = Code ? StrToInt(std::string(1, Code)) : 0;
        ApplyColor(FontColors[Index >= 0 && Index <= 9 ? Index : 0]);
      }
      continue;
    }
    n++;
    const char* Found = Ch ? std::strchr(FontChars, Ch) : nullptr;
    if (Found) {
      const int k = static_cast<int>(Found - FontChars);
      const float c = static_cast<float>(k % 8), r = static_cast<float>(k / 8);
      const float Lift = GlyphLiftHeight(100 * X + n);
      const float Left = X + Scale * (PenX - 1), Right = X + Scale * (PenX + 1);
      const float Top = Y + Scale * (PenY + Lift + 1), Bottom = Y + Scale * (PenY + Lift - 1);
      glTexCoord2f(c / 8, r / 8);
      glVertex2f(Left, Top);
      glTexCoord2f((c + 1) / 8, r / 8);
      glVertex2f(Right, Top);
      glTexCoord2f((c + 1) / 8, (r + 1) / 8);
      glVertex2f(Right, Bottom);
      glTexCoord2f(c / 8, (r + 1) / 8);
      glVertex2f(Left, Bottom);
    }
    PenX += 1.2f;
  }
  glEnd();
}

}  // namespace quendal
