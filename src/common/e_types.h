// e_types.h -- the small value records every unit passes around, and their
// constructors and vector operations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quendal {

// X runs along grid rows, Y along grid columns, Z up.
struct TVector {
  float X = 0, Y = 0, Z = 0;
};

struct TColor {
  float R = 0, G = 0, B = 0, A = 0;
};

struct TGridPoint {
  int32_t Row = 0, Col = 0;
};

// An inclusive rectangle of cells; empty when a first bound exceeds its last.
struct TArea {
  int32_t Row1 = 0, Col1 = 0, Row2 = 0, Col2 = 0;
  bool operator==(const TArea&) const = default;
};

inline constexpr TArea NoArea{-1, -1, -1, -1};  // a cell without an area

// The game's sound effects, by the number PlaySound takes. The rules and the
// menus name the effect they want; the sound unit maps each to its file.
enum : uint16_t {
  SoundNone = 0,       // nothing to play
  SoundMove = 1,       // the piece landed on a new cell
  SoundLower = 2,      // a lower cell fired
  SoundRaise = 3,      // a raise cell fired
  SoundClear = 4,      // a clear cell fired
  SoundExit = 5,       // the exit was taken
  SoundHighlight = 6,  // the menu highlight moved
  SoundCommand = 7,    // a menu entry chosen, or back
  SoundCount = 8,      // one past the last effect
};

// A list of strings with a 1-based current position.
struct TSelect {
  std::vector<std::string> Items;
  int32_t Index = 0;
};

TVector MakeVector(float X, float Y, float Z);
TVector NegateVector(const TVector& V);
void NormalizeVector(TVector& V);  // the zero vector is never passed
TVector CrossProduct(const TVector& A, const TVector& B);
// True when X and Y are each within Tolerance (inclusive); Z is not compared.
bool NearInPlane(const TVector& A, const TVector& B, float Tolerance);

TColor MakeColor(float R, float G, float B, float A);

TGridPoint MakeGridPoint(int32_t Row, int32_t Col);
TArea MakeArea(const TGridPoint& First, const TGridPoint& Last);

// Index + 1, wrapping to 1 past the last item (so an empty list stays at 1).
void SelectNext(TSelect& S);

}  // namespace quendal
