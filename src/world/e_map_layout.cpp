#include "world/e_map_layout.h"

#include <cstdlib>

#include "common/e_files.h"

namespace quendal {

namespace {

// Lines longer than this are read no further: no grid the game plays has
// rows that long, and a line that never ends costs no more than its start.
constexpr size_t MaxLineLength = 1 << 22;

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

std::vector<std::string> Words(const std::string& Line) {
  std::vector<std::string> Found;
  size_t i = 0;
  while (i < Line.size()) {
    while (i < Line.size() && static_cast<unsigned char>(Line[i]) < 33) i++;
    const size_t Start = i;
    while (i < Line.size() && static_cast<unsigned char>(Line[i]) >= 33) i++;
    if (i > Start) Found.push_back(Line.substr(Start, i - Start));
  }
  return Found;
}

std::string Plural(size_t N, const char* One, const char* Many) {
  return std::to_string(N) + " " + (N == 1 ? One : Many);
}

class TLayoutCheck {
 public:
  explicit TLayoutCheck(TTextReader& Reader) {
    if (Reader.Failed()) return;
    while (!Reader.Eof()) {
      bool Whole = true;
      Lines.push_back(Reader.ReadLine(MaxLineLength, Whole));
      if (!Whole) Reader.SkipLine();
    }
  }

  std::vector<TLayoutWarning> Run() {
    if (Lines.empty()) return Warnings;
    for (size_t i = 2; i < Lines.size(); i++)
      if (Lines[i].find('\t') != std::string::npos)
        Warn(i, "a tab: the reader counts it as one character, so write blanks instead");
    Next = 2;
    Numbers("the visit limit", 1);
    const int32_t Areas = Numbers("the number of areas", 1)[0];
    for (int32_t a = 0; a < Areas && Next < Lines.size(); a++)
      Numbers(("area definition " + std::to_string(a + 1)).c_str(), 5);
    const std::vector<int32_t> Size = Numbers("the grid's size", 2);
    const int32_t Rows = Size[0], Cols = Size[1];
    if (Rows < 1 || Cols < 1) return Warnings;
    if (Next >= Lines.size()) {
      Warn(Lines.size() - 1, "the file ends before the separator line and the grid's rows");
      return Warnings;
    }
    CheckSeparator(Next++, Cols);
    int32_t Given = 0;
    for (; Given < Rows && Next < Lines.size(); Given++) CheckRow(Next++, Given, Cols);
    if (Given < Rows)
      Warn(Lines.size() - 1, "the grid has " + Plural(Rows, "row", "rows") +
                                 " but the file gives " + std::to_string(Given) +
                                 ": the rest are holes");
    for (; Next < Lines.size(); Next++)
      if (!Words(Lines[Next]).empty()) {
        Warn(Next, "a line after the grid's " + Plural(Rows, "row", "rows") +
                       ", which the game does not read");
        break;
      }
    return Warnings;
  }

 private:
  void Warn(size_t Index, const std::string& Message) {
    Warnings.push_back({static_cast<int32_t>(Index + 1), Message});
  }

  // Reads Count numbers from the line they belong on, as the reader does:
  // blank lines before them are skipped, a short line lends the rest from
  // the lines after it, and the rest of the last line is skipped; each of
  // those is a slip.
  std::vector<int32_t> Numbers(const char* What, size_t Count) {
    std::vector<int32_t> Values;
    const size_t Own = Next;
    bool Skipped = false;
    while (Values.size() < Count && Next < Lines.size()) {
      const std::vector<std::string> Found = Words(Lines[Next]);
      if (Found.empty() && Values.empty()) {
        Skipped = true;
        Next++;
        continue;
      }
      size_t Used = 0;
      for (; Used < Found.size() && Values.size() < Count; Used++)
        Values.push_back(static_cast<int32_t>(std::strtol(Found[Used].c_str(), nullptr, 10)));
      if (Used < Found.size())
        Warn(Next, std::string(What) + ": the line holds " +
                       Plural(Found.size(), "word", "words") + " where " +
                       Plural(Count, "number belongs", "numbers belong") +
                       "; the rest is not read");
      else if (Values.size() < Count)
        Warn(Next, std::string(What) + ": the line holds " +
                       Plural(Found.size(), "number", "numbers") + " where " +
                       std::to_string(Count) + " belong; the rest is read from the next line");
      Next++;
    }
    if (Skipped && Own < Lines.size())
      Warn(Own, std::string(What) + " is missing from its line, so it is read from a later one");
    Values.resize(Count, 0);
    return Values;
  }

  // The separator may hold anything (we write dashes), but a row in its
  // place means it is missing: the reader skips that row as the separator,
  // and every row after it comes one line late.
  void CheckSeparator(size_t Index, int32_t Cols) {
    const std::string& Line = Lines[Index];
    if (Line.find_first_not_of('-') != std::string::npos && CellLike(Line, Cols) > 0)
      Warn(Index, "the separator line is missing: this row is read as the separator and skipped");
  }

  // How many of Line's cell groups look like cells (a digit first).
  static int32_t CellLike(const std::string& Line, int32_t Cols) {
    int32_t N = 0;
    for (int32_t c = 0; c < Cols; c++) {
      const size_t i = static_cast<size_t>(5) * static_cast<size_t>(c) + 3;
      if (i < Line.size() && Line[i] >= '0' && Line[i] <= '9') N++;
    }
    return N;
  }

  void CheckRow(size_t Index, int32_t Row, int32_t Cols) {
    std::string Line = Lines[Index];
    while (!Line.empty() && Line.back() == ' ') Line.pop_back();
    const size_t Width = static_cast<size_t>(5) * static_cast<size_t>(Cols) + 1;
    const std::string Which = "row " + std::to_string(Row);
    // The lead-in and the two blanks between cells: anything there means
    // the cells have slipped out of their columns.
    for (size_t i = 0; i < Line.size() && i < Width; i++) {
      const bool Gap = i < 3 || i % 5 == 1 || i % 5 == 2;
      if (Gap && !IsBlank(Line[i])) {
        Warn(Index, Which + ": \"" + Line.substr(i, 1) + "\" at character " +
                        std::to_string(i + 1) +
                        ", between the cells' columns: the row has slipped (each cell is read"
                        " from characters 5c + 4 to 5c + 6)");
        return;
      }
    }
    if (Line.size() > Width)
      Warn(Index, Which + " is " + std::to_string(Line.size()) +
                      " characters long, longer than the " + std::to_string(Width) +
                      " of a row of " + Plural(Cols, "cell", "cells") + ": the rest is not read");
    else if (Line.size() < Width)
      Warn(Index, Which + " is " + std::to_string(Line.size()) +
                      " characters long, shorter than the " + std::to_string(Width) +
                      " of a row of " + Plural(Cols, "cell", "cells") +
                      ": the missing cells are holes");
  }

  std::vector<std::string> Lines;
  std::vector<TLayoutWarning> Warnings;
  size_t Next = 0;
};

}  // namespace

std::vector<TLayoutWarning> CheckLevelLayout(const std::string& FileName) {
  TTextReader Reader(FileName, TReadMode::Report);
  return TLayoutCheck(Reader).Run();
}

std::vector<TLayoutWarning> CheckLevelLayoutText(std::string_view Text) {
  TTextReader Reader(TTextInMemory{Text}, TReadMode::Report);
  return TLayoutCheck(Reader).Run();
}

}  // namespace quendal
