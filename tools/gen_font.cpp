// gen_font -- writes textures/font.fnt, the game's one font: an 8 x 8 grid of
// anti-aliased glyph cells rendered from DejaVu Sans Mono Bold through
// FreeType, as an opacity image.
//
// The game draws each cell as a square two glyph units wide but moves the pen
// only 1.2 units per character, and the overlay stretches that square to the
// window's shape (4:3 for the usual modes). So the glyphs are rendered
// narrower than they are tall by the inverse of that stretch (then widened a
// little, which reads better at the small sizes of the overlay), and no wider
// than the pen advance minus a small gap, so that neighbours never touch.
// A monospaced face suits the fixed pen: its letters are made to sit evenly.
//
// Usage: gen_font <run folder>. Output is the same bytes on every run.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The characters in cell order (reading order through the 8 x 8 grid).
const char GlyphChars[] =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz).";

constexpr int ImageSize = 256;            // N: side of the square image in pixels
constexpr int CellSize = ImageSize / 8;   // one glyph cell
constexpr double Margin = 1.0;            // empty pixels kept at the cell's top and bottom
constexpr double PenAdvance = 0.6;        // the pen step as a fraction of the cell width
constexpr double Gap = 0.06;              // least space between neighbours, in cells
constexpr double ScreenStretch = 4.0 / 3.0;  // how much wider than tall a cell is shown
constexpr double Widen = 1.4;             // wider than natural: clearer at small sizes

const char* const FontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};

struct TBox {
  double Left = 0, Right = 0, Bottom = 0, Top = 0;  // in em
};

// The unhinted outline box of one character, in em.
TBox GlyphBox(FT_Face Face, char Ch) {
  TBox Box;
  if (FT_Load_Char(Face, static_cast<unsigned char>(Ch), FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP))
    return Box;
  FT_BBox B;
  FT_Outline_Get_CBox(&Face->glyph->outline, &B);
  const double Em = Face->units_per_EM;
  Box.Left = B.xMin / Em;
  Box.Right = B.xMax / Em;
  Box.Bottom = B.yMin / Em;
  Box.Top = B.yMax / Em;
  return Box;
}

// Renders Ch into its cell of Image: the advance box centred across the cell,
// the baseline BaselineFromTop pixels below the cell's top edge.
bool RenderGlyph(FT_Library Library, FT_Face Face, char Ch, int Cell, double BaselineFromTop,
                 std::vector<uint8_t>& Image) {
  if (FT_Load_Char(Face, static_cast<unsigned char>(Ch), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP))
    return false;
  FT_GlyphSlot Slot = Face->glyph;
  if (Slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;

  // Coordinates in 26.6 pixels, y up, origin at the bottom-left of the cell.
  const double Advance = Slot->advance.x / 64.0;
  const double ShiftX = (CellSize - Advance) / 2.0;
  const double ShiftY = CellSize - BaselineFromTop;
  FT_Outline_Translate(&Slot->outline, static_cast<FT_Pos>(std::lround(ShiftX * 64.0)),
                       static_cast<FT_Pos>(std::lround(ShiftY * 64.0)));

  std::vector<uint8_t> Pixels(static_cast<size_t>(CellSize) * CellSize, 0);
  FT_Bitmap Bitmap;
  std::memset(&Bitmap, 0, sizeof Bitmap);
  Bitmap.rows = CellSize;
  Bitmap.width = CellSize;
  Bitmap.pitch = CellSize;  // positive: the first row in memory is the top row
  Bitmap.buffer = Pixels.data();
  Bitmap.num_grays = 256;
  Bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
  if (FT_Outline_Get_Bitmap(Library, &Slot->outline, &Bitmap)) return false;

  const int CellX = (Cell % 8) * CellSize;
  const int CellY = (Cell / 8) * CellSize;
  for (int y = 0; y < CellSize; y++)
    for (int x = 0; x < CellSize; x++)
      Image[static_cast<size_t>(CellY + y) * ImageSize + CellX + x] =
          Pixels[static_cast<size_t>(y) * CellSize + x];
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_font <run folder>\n");
    return 2;
  }
  FT_Library Library;
  if (FT_Init_FreeType(&Library)) {
    std::fprintf(stderr, "gen_font: FreeType cannot start\n");
    return 1;
  }
  FT_Face Face = nullptr;
  for (const char* File : FontFiles)
    if (!FT_New_Face(Library, File, 0, &Face)) break;
  if (!Face) {
    std::fprintf(stderr, "gen_font: no DejaVu font found (install fonts-dejavu-core)\n");
    return 1;
  }

  // The tallest and widest ink over all 64 glyphs decides the scale: the
  // whole range from the highest ascender to the lowest descender fits the
  // cell with Margin to spare (so that no cell bleeds into its neighbour when
  // the texture is filtered), and the widest glyph leaves Gap to the next.
  double Top = 0, Bottom = 0, Widest = 0;
  for (const char* p = GlyphChars; *p; p++) {
    const TBox B = GlyphBox(Face, *p);
    Top = std::max(Top, B.Top);
    Bottom = std::min(Bottom, B.Bottom);
    Widest = std::max(Widest, B.Right - B.Left);
  }
  const double EmHeight = (CellSize - 2.0 * Margin) / (Top - Bottom);
  const double EmWidth = std::min(EmHeight / ScreenStretch * Widen,
                                  (PenAdvance - Gap) * CellSize / Widest);
  const double BaselineFromTop = Margin + Top * EmHeight;
  FT_Set_Char_Size(Face, static_cast<FT_F26Dot6>(std::lround(EmWidth * 64.0)),
                   static_cast<FT_F26Dot6>(std::lround(EmHeight * 64.0)), 72, 72);

  std::vector<uint8_t> Image(static_cast<size_t>(ImageSize) * ImageSize, 0);
  for (int Cell = 0; Cell < 64; Cell++)
    if (!RenderGlyph(Library, Face, GlyphChars[Cell], Cell, BaselineFromTop, Image)) {
      std::fprintf(stderr, "gen_font: cannot render '%c'\n", GlyphChars[Cell]);
      return 1;
    }
  FT_Done_Face(Face);
  FT_Done_FreeType(Library);

  const std::filesystem::path Folder = std::filesystem::path(argv[1]) / "textures";
  std::filesystem::create_directories(Folder);
  std::ofstream Out(Folder / "font.fnt", std::ios::binary);
  const uint32_t N = ImageSize;
  const unsigned char Header[4] = {static_cast<unsigned char>(N & 0xFF),
                                   static_cast<unsigned char>((N >> 8) & 0xFF),
                                   static_cast<unsigned char>((N >> 16) & 0xFF),
                                   static_cast<unsigned char>((N >> 24) & 0xFF)};
  Out.write(reinterpret_cast<const char*>(Header), 4);
  Out.write(reinterpret_cast<const char*>(Image.data()), static_cast<std::streamsize>(Image.size()));
  if (!Out) {
    std::fprintf(stderr, "gen_font: cannot write %s\n", (Folder / "font.fnt").string().c_str());
    return 1;
  }
  return 0;
}
