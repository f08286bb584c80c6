// The level file and the level model.
#include "world/e_map.h"

#include <array>

#include "common/e_files.h"
#include "common/e_utils.h"

namespace quendal {

char CellChar(const std::string& Line, int32_t Col, int32_t K) {
  // Position 5 x Col + K + 3, counting from 1.
  const size_t Index = static_cast<size_t>(5) * static_cast<size_t>(Col) +
                       static_cast<size_t>(K) + 2;
  return Index < Line.size() ? Line[Index] : ' ';
}

namespace {

// Only the first nine area definitions can be named by a cell's area digit.
constexpr int32_t ReferableAreas = 9;

int32_t DigitValue(char ch) { return ch >= '0' && ch <= '9' ? ch - '0' : -1; }

}  // namespace

bool SetCellKind(TCell& C, char Letter, int32_t Row, int32_t Col) {
  C.Kind = ckPlain;
  switch (Letter) {
    case 'C': C.Kind = ckClear; break;
    case 'D': C.Kind = ckLower; break;
    case 'R': C.Kind = ckRaise; break;
    case 'W': C.Kind = ckWall; break;
    case 'E':
      C.Kind = ckExit;
      C.Area = TArea{Row, Col, Row, Col};
      break;
    case 'P': return true;
    default: break;
  }
  return false;
}

std::string LevelFaultText(const std::string& FileName, const TLevelParse& Parse) {
  std::string Text = FileName;
  if (Parse.Line > 0) {
    Text += ':';
    Text += std::to_string(Parse.Line);
  }
  Text += ": error: ";
  Text += Parse.Message;
  return Text;
}

void TMap::LoadFromFile(const std::string& FileName) {
  const TLevelParse Parse = ParseFile(FileName);
  // A level without a playable grid is no error: the map stays without cells.
  if (Parse.Code != 0) {
    TReadFault Fault;
    Fault.Line = Parse.Line;
    Fault.Message = Parse.Message;
    RunError(Parse.Code,
             FaultText(FileName, Fault) + ": the level cannot be played; mend it or pick another.",
             Parse.Where);
  }
}

TLevelParse TMap::ParseFile(const std::string& FileName) {
  TTextReader Reader(FileName, TReadMode::Report);
  return Parse(Reader);
}

TLevelParse TMap::ParseText(std::string_view Text) {
  TTextReader Reader(TTextInMemory{Text}, TReadMode::Report);
  return Parse(Reader);
}

TLevelParse TMap::Parse(TTextReader& Reader) {
  TLevelParse Parse;
  // Shown by the level list, which reads no more of them than this: a line
  // that never ends costs no more than skipping it.
  bool Whole = true;
  Parse.Title = Reader.ReadLine(MaxListedLineLength, Whole);
  if (!Whole) Reader.SkipLine();
  Parse.Comment = Reader.ReadLine(MaxListedLineLength, Whole);
  if (!Whole) Reader.SkipLine();

  VisitLimit = Reader.ReadInt("the visit limit");
  Reader.SkipLine();
  int32_t AreaCount = Reader.ReadInt("the number of areas");
  Reader.SkipLine();
  if (AreaCount < 0) AreaCount = 0;

  // Definitions past the end of the file read as zeros; once the file has
  // ended there is nothing left to skip, so a huge count costs nothing.
  std::array<TArea, ReferableAreas> Areas{};
  for (int32_t i = 0; i < AreaCount && !Reader.Eof(); i++) {
    const std::string What = "area definition " + std::to_string(i + 1);
    Reader.ReadInt(What.c_str());  // the definition's own number, which has no effect
    TArea A;
    A.Row1 = Reader.ReadInt(What.c_str());
    A.Col1 = Reader.ReadInt(What.c_str());
    A.Row2 = Reader.ReadInt(What.c_str());
    A.Col2 = Reader.ReadInt(What.c_str());
    Reader.SkipLine();
    if (i < ReferableAreas) Areas[i] = A;
  }

  VisitCount = 0;
  const int32_t Rows = Parse.Rows = Reader.ReadInt("the number of rows");
  const int32_t GridLine = Reader.Line();
  const int32_t Cols = Parse.Cols = Reader.ReadInt("the number of columns");
  Reader.SkipLine();
  Cells.clear();
  Exits.clear();
  Moving.clear();
  InMotion.clear();
  if (Reader.Failed()) {
    const TReadFault& Fault = Reader.Fault();
    Parse.Code = Fault.Code;
    Parse.Line = Fault.Line;
    Parse.Message = Fault.Message;
    Parse.Where = Fault.Where;
  }
  if (Rows < 1 || Cols < 1 || int64_t{Rows} * Cols > MaxGridCells) {
    RowHigh = -1;
    ColHigh = -1;
    if (!Reader.Failed()) {
      Parse.Line = GridLine;
      Parse.Message = "a grid of " + std::to_string(Rows) + " rows and " + std::to_string(Cols) +
                      " columns cannot be played (at least 1 of each, " +
                      std::to_string(MaxGridCells) + " cells at most)";
    }
    return Parse;  // no playable grid
  }
  RowHigh = Rows - 1;
  ColHigh = Cols - 1;
  Reader.SkipLine();  // separator

  Cells.assign(Rows, std::vector<TCell>(Cols));
  for (int32_t r = 0; r < Rows; r++) {
    // Only the characters that hold cells are kept; the rest of the line is
    // skipped, so that the work follows the cells.
    const std::string Line = UpperCase(Reader.ReadLine(static_cast<size_t>(Cols) * 5 + 3, Whole));
    if (!Whole) Reader.SkipLine();
    for (int32_t c = 0; c < Cols; c++) {
      TCell& C = Cells[r][c];
      C.Visited = C.Triggered = C.Highlighted = C.HasParticle = false;
      const int32_t HeightDigit = DigitValue(CellChar(Line, c, 1));
      C.Height = HeightDigit < 0 ? 0 : HeightDigit;
      C.Position = MakeVector(static_cast<float>(r), static_cast<float>(c), 0);
      C.Kind = ckPlain;
      C.Area = NoArea;
      const int32_t AreaDigit = DigitValue(CellChar(Line, c, 3));
      if (AreaDigit >= 1 && AreaDigit <= AreaCount) C.Area = Areas[AreaDigit - 1];
      if (SetCellKind(C, CellChar(Line, c, 2), r, c)) {
        PlayerPos.X = static_cast<float>(r);
        PlayerPos.Y = static_cast<float>(c);
      }
    }
  }
  // Cells is never resized after this, so the references stay valid.
  CollectExits();
  // Every cell rises from the ground to its height.
  Moving.clear();
  InMotion.assign(static_cast<size_t>(Rows) * static_cast<size_t>(Cols), 0);
  for (int32_t r = 0; r < Rows; r++)
    for (int32_t c = 0; c < Cols; c++) StartMoving(r, c);
  Parse.Ok = !Reader.Failed();
  return Parse;
}

}  // namespace quendal
