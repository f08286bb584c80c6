// e_player.h -- the player piece: hops steered by the mouse quadrant, glide,
// gravity, landing, visit counting, aim and highlight.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/e_types.h"
#include "world/e_map.h"

namespace quendal {

struct TMouse;

// The motion of the piece, per update step of dt milliseconds.
inline constexpr float GlideSpeed = 0.0037f;    // x dt: one cell in 11 steps
inline constexpr float Gravity = 0.001f;        // x dt, taken from VerticalSpeed
inline constexpr float HopSpeedDown = 0.11f;    // toward a lower cell
inline constexpr float HopSpeedLevel = 0.15f;   // toward a cell of the same height
inline constexpr float HopSpeedUp = 0.2f;       // toward a higher cell
inline constexpr float RestAbove = 0.2f;        // the piece stands this far above its cell
inline constexpr float LandingTolerance = 0.05f;
inline constexpr float CameraFollow = 0.07f;    // per step, not scaled by dt

// What one update step of the piece did, for the game loop to make heard and
// seen: it moves the camera toward Follow, plays MoveSound and then the
// entry's sound, and on a win sets LevelComplete and shows the main menu.
struct TPlayerStep {
  bool Moved = false;          // the piece took its step (its map has a grid)
  TVector Follow;              // the piece after its glide, before its fall
  bool Landed = false;         // it came down on its cell in this step
  uint16_t MoveSound = SoundNone;  // SoundMove when it landed on a new cell
  TEntryEffect Entry;          // what entering the cell did
};

// One hop as a designer writes it: "R+" row + 1, "C+" column + 1, "R-" row
// - 1, "C-" column - 1, and "." a hop in place (the cursor on a centre line).
// The solver's paths and the scripted plays of the tests are written in it.
enum class THop : uint8_t { RowPlus, ColPlus, RowMinus, ColMinus, None };

// The four hops that can take the piece to another cell, in the order the
// solver tries them.
inline constexpr THop AllHops[] = {THop::RowPlus, THop::ColPlus, THop::RowMinus,
                                   THop::ColMinus};

// "R+", "C+", "R-", "C-" or ".".
const char* HopText(THop H);
// The grid step of H; (0, 0) for THop::None.
void HopStep(THop H, int32_t& dRow, int32_t& dCol);
// The hops separated by single blanks; empty for no hop.
std::string PathString(const std::vector<THop>& Path);

// The grid direction of the mouse quadrant: upper left column + 1, upper
// right row + 1, lower left row - 1, lower right column - 1. False, with both
// left at 0, when the cursor lies on a centre line.
bool QuadrantDirection(const TMouse& M, int32_t& dRow, int32_t& dCol);

// The hop that a standing piece on (Row, Col) of M starts in the direction
// (dRow, dCol): the target (kept inside the grid), the upward speed its height
// calls for, and whether it accepts entry. When it refuses, or the target is
// the piece's own cell, the piece hops in place.
struct THopPlan {
  int32_t Row = 0, Col = 0;  // where the piece comes down
  int32_t TargetRow = 0, TargetCol = 0;  // the cell that was tried
  float Speed = 0;
  bool Moves = false;        // the piece leaves its cell
};
THopPlan PlanHop(const TMap& M, int32_t Row, int32_t Col, int32_t dRow, int32_t dCol);

// The cell a new piece starts on: M's PlayerPos rounded to the nearest cell
// and kept inside the grid.
TGridPoint StartCell(const TMap& M);

// What one update step gives the piece: whether the left button is down (or
// was pressed since the last step), the grid direction of the mouse quadrant
// (see QuadrantDirection; both 0 on a centre line), and whether the level
// has been won.
struct TPieceInput {
  bool Button = false;
  int32_t dRow = 0, dCol = 0;
  bool Won = false;
};
// The piece's input from the cursor's position, the button and the won state.
TPieceInput PieceInput(const TMouse& Cursor, bool Button, bool Won);

class TPlayer {
 public:
  TVector Position;          // X glides toward Row, Y toward Col, Z moved by VerticalSpeed
  float VerticalSpeed = 0;   // added to Position.Z each step; exactly 0 while standing
  int32_t Row = 0, Col = 0;  // the cell stood on or hopped to
  int32_t LastRow = 0, LastCol = 0;  // where the move sound last played
  int32_t AimRow = 0, AimCol = 0;    // the aim direction
  TArea HighlightArea = NoArea;      // the area last highlighted

  TMap* Map = nullptr;        // the level the piece belongs to

  // Places the piece on the start cell of Level, which outlives it.
  explicit TPlayer(TMap& Level);
  // One update step: hop if the button is down, glide, fall, land; says what
  // happened and leaves the camera, the sounds and the menu to the caller.
  TPlayerStep Update(float dt, const TPieceInput& In);
  // Re-aims by the quadrant of In and moves the highlight to the area of the
  // aimed cell. Called by Update on landing, and by the game's update step
  // when the cursor has moved during play.
  void UpdateAim(const TPieceInput& In);
  // Starts a hop toward the quadrant of In, only while standing and before
  // the level is won; a refused target makes the piece hop in place.
  void TryMove(const TPieceInput& In);
  // Applies Effect to A and remembers A as the highlight, when A's first
  // corner lies in the grid; otherwise does nothing.
  void MarkArea(const TArea& A, int32_t Effect);
  void Draw() const;
};

}  // namespace quendal
