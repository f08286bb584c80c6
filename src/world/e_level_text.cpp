/*
 * Writes a draft out as text, the header lines first and then the grid, without checking any
 * value.
 */
#include "world/e_level_text.h"

namespace quendal {

std::string LevelText(const TDraft& Draft) {
  std::string Text = Draft.Title + "\n" + Draft.Hint + "\n" + std::to_string(Draft.Limit) + "\n" +
                     std::to_string(Draft.Areas.size()) + "\n";
  for (size_t k = 0; k < Draft.Areas.size(); k++) {
    const TArea& A = Draft.Areas[k];
    Text += std::to_string(k + 1) + " " + std::to_string(A.Row1) + " " + std::to_string(A.Col1) +
            " " + std::to_string(A.Row2) + " " + std::to_string(A.Col2) + "\n";
  }
  Text += std::to_string(Draft.Rows) + " " + std::to_string(Draft.Cols) + "\n";
  // As wide as a grid row: 3 blanks + 5 * Cols - 2, since the last cell has no blanks after it.
  // Four columns give 21.
  Text += std::string(static_cast<size_t>(5) * Draft.Cols + 1, '-') + "\n";
  for (int32_t r = 0; r < Draft.Rows; r++) {
    std::string Line = "   ";
    for (int32_t c = 0; c < Draft.Cols; c++) {
      const TDraftCell& C = Draft.At(r, c);
      // Height and area get one character each, so both must be 0 to 9; 10 would write a colon.
      Line += static_cast<char>('0' + C.Height);
      Line += C.Kind;
      Line += static_cast<char>('0' + C.Area);
      if (c + 1 < Draft.Cols) Line += "  ";
    }
    Text += Line + "\n";
  }
  return Text;
}

}  // namespace quendal
