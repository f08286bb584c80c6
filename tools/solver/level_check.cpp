/*
 * Reads a level file up to the size of its grid and reports either what it found or the first
 * thing wrong, with its line where there is one. CheckLevelFile loads the whole file and takes the
 * items in their fixed order from TCheckReader. The reader remembers only its first fault and goes
 * on, so the faults are looked at after the last number instead of after each. Ok is set only once
 * everything has passed.
 */
#include "level_check.h"

#include <fstream>
#include <iterator>

#include "world/e_map.h"

namespace quendal {

namespace {

// The game's text reader, step for step (line breaks LF, CR LF or a lone CR;
// a word ends at the first character below 33 or after 32 characters), with
// the line number kept and a fault remembered instead of ending the program.
class TCheckReader {
 public:
  explicit TCheckReader(std::string Bytes) : Text(std::move(Bytes)) {}

  bool Eof() const { return Pos >= Text.size(); }
  int32_t Line() const { return CurrentLine; }
  bool Failed() const { return !Fault.empty(); }
  const std::string& FaultMessage() const { return Fault; }
  int32_t FaultLine() const { return FaultAt; }

  // Returns the text without its line break, and an empty string at the end of the file.
  std::string ReadLine() {
    std::string Result;
    while (!Eof()) {
      const char ch = Text[Pos++];
      if (ch == '\n') {
        CurrentLine++;
        break;
      }
      if (ch == '\r') {
        if (!Eof() && Text[Pos] == '\n') Pos++;
        CurrentLine++;
        break;
      }
      Result.push_back(ch);
    }
    return Result;
  }

  void SkipLine() { ReadLine(); }

  // What the item is, for the message when its word is not a whole number.
  int32_t ReadInt(const char* What) {
    // The cast matters where char is signed: bytes from 128 up would be negative there and pass
    // for blanks.
    while (!Eof() && static_cast<unsigned char>(Text[Pos]) < 33) {
      const char ch = Text[Pos++];
      if (ch == '\n') CurrentLine++;
      if (ch == '\r') {
        if (!Eof() && Text[Pos] == '\n') Pos++;
        CurrentLine++;
      }
    }
    // A file that ends early gives 0 without a fault; a missing row or column count is then
    // refused by the range check on the grid.
    if (Eof()) return 0;
    std::string Word;
    // The loop above stopped at a character of 33 or more, so Word has at least one. What goes
    // beyond 32 is left for the next read.
    while (Word.size() < 32 && !Eof() && static_cast<unsigned char>(Text[Pos]) >= 33)
      Word.push_back(Text[Pos++]);
    size_t i = 0;
    bool Negative = false;
    if (Word[0] == '+' || Word[0] == '-') {
      Negative = Word[0] == '-';
      i++;
    }
    // A sign alone is not a number.
    bool Good = i < Word.size();
    int64_t Value = 0;
    for (; Good && i < Word.size(); i++) {
      if (Word[i] < '0' || Word[i] > '9') Good = false;
      else Value = Value * 10 + (Word[i] - '0');
      // Stopping here keeps the 64-bit value from overflowing on long words. 2147483648 itself
      // gets through, as it is valid after a minus; the check below refuses it without one.
      if (Value > 2147483648LL) Good = false;
    }
    if (Good && !Negative && Value > 2147483647LL) Good = false;
    if (!Good) {
      Fail(std::string(What) + ": \"" + Word + "\" is not a whole number");
      return 0;
    }
    return static_cast<int32_t>(Negative ? -Value : Value);
  }

  // Keeps the first fault and its line, since later ones may only follow from it.
  void Fail(const std::string& Message) {
    if (Failed()) return;
    Fault = Message;
    FaultAt = CurrentLine;
  }

 private:
  std::string Text;
  size_t Pos = 0;
  int32_t CurrentLine = 1;
  std::string Fault;
  int32_t FaultAt = 0;
};

}  // namespace

TLevelCheck CheckLevelFile(const std::string& FileName) {
  TLevelCheck Check;
  // Binary, so that CR and LF reach the reader unchanged.
  std::ifstream In(FileName, std::ios::binary);
  if (!In) {
    Check.Message = "cannot be opened";
    return Check;
  }
  std::string Bytes{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
  if (In.bad()) {
    Check.Message = "cannot be read";
    return Check;
  }
  TCheckReader Reader(std::move(Bytes));

  Check.Title = Reader.ReadLine();
  Check.Comment = Reader.ReadLine();
  Check.VisitLimit = Reader.ReadInt("the visit limit");
  // Drops whatever follows the number on its line, which the next ReadInt would otherwise take for
  // its own item.
  Reader.SkipLine();
  int32_t AreaCount = Reader.ReadInt("the number of areas");
  Reader.SkipLine();
  // A negative count means no areas. A count larger than the file holds does no harm to the loop,
  // which ends with the text or at a fault.
  if (AreaCount < 0) AreaCount = 0;
  for (int32_t i = 0; i < AreaCount && !Reader.Eof() && !Reader.Failed(); i++) {
    const std::string What = "area definition " + std::to_string(i + 1);
    // The five values are only checked to be whole numbers, not kept.
    for (int k = 0; k < 5; k++) Reader.ReadInt(What.c_str());
    Reader.SkipLine();
  }
  Check.Rows = Reader.ReadInt("the number of rows");
  // Taken before the columns are read, so a refused grid is reported at the row count even if the
  // column count stands on a later line.
  const int32_t GridLine = Reader.Line();
  Check.Cols = Reader.ReadInt("the number of columns");
  // Skipped after a fault: a failed read returns 0, and the message about the grid would hide the
  // real cause.
  if (!Reader.Failed() &&
      (Check.Rows < 1 || Check.Cols < 1 || Check.Rows > MaxGridSide || Check.Cols > MaxGridSide)) {
    Check.Line = GridLine;
    Check.Message = "a grid of " + std::to_string(Check.Rows) + " rows and " +
                    std::to_string(Check.Cols) + " columns cannot be played (1 to " +
                    std::to_string(MaxGridSide) + " of each)";
    return Check;
  }
  if (Reader.Failed()) {
    Check.Line = Reader.FaultLine();
    Check.Message = Reader.FaultMessage();
    return Check;
  }
  // The separator and the row lines are read as text, which cannot fail.
  Check.Ok = true;
  return Check;
}

}  // namespace quendal
