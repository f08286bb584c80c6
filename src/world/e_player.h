// e_player.h -- the player piece: hops steered by the mouse quadrant, glide,
// gravity, landing, visit counting, aim and highlight.
#pragma once

#include <cstdint>

#include "common/e_types.h"

namespace quendal {

class TPlayer {
 public:
  TVector Position;          // X glides toward Row, Y toward Col, Z moved by VerticalSpeed
  float VerticalSpeed = 0;   // added to Position.Z each step; exactly 0 while standing
  int32_t Row = 0, Col = 0;  // the cell stood on or hopped to
  int32_t LastRow = 0, LastCol = 0;  // where the move sound last played
  int32_t AimRow = 0, AimCol = 0;    // the aim direction
  TArea HighlightArea = NoArea;      // the area last highlighted

  // Places the piece on the start cell of the loaded Map.
  TPlayer();
  // One update step: hop if the button is held, glide, fall, land.
  void Update(float dt);
  // Re-aims by the mouse quadrant and moves the highlight.
  void UpdateAim();
  void TryMove();
  void MarkArea(const TArea& A, int32_t Effect);
  void Draw() const;
};

}  // namespace quendal
