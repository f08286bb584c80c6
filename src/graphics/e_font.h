// e_font.h -- the bitmap font of 64 glyphs and the text drawing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/e_types.h"

namespace quendal {

extern const char FontChars[65];   // the 64 characters that have glyphs
extern const TColor FontColors[10];  // selected in a text by ^0 .. ^9

// Reads a font file and makes its alpha texture; 0 (TextureSize untouched)
// when the file does not exist.
uint32_t LoadFontTexture(const std::string& FileName, int32_t& TextureSize);

class TFont {
 public:
  uint32_t ListBase = 0;     // first of the 64 glyph lists
  uint32_t Texture = 0;      // 0 when no image was loaded
  int32_t TextureSize = 0;   // N of the font file

  explicit TFont(const std::string& FileName);
  // Draws Text with the first glyph centred at (X, Y); a glyph is 0.2 x Size
  // wide. "^0".."^9" pick a colour, "^B" breaks the line.
  void Print(const std::string& Text, float Size, float X, float Y) const;
  // The wave's lift of the glyph at Phase (never below 0), and the same as a
  // move of the current matrix.
  float GlyphLiftHeight(float Phase) const;
  void GlyphLift(float Phase) const;
};

extern std::unique_ptr<TFont> Font;  // the one font, made at start-up

}  // namespace quendal
