// The player piece: the mouse quadrant picks a direction, the held button
// hops that way; the piece glides, falls and lands, and each landing counts
// the cell and fires the cell's effect, and reports the move sound and the
// effect to the game loop.
#include "world/e_player.h"

#include <cmath>

#include "common/e_input.h"
#include "common/e_utils.h"
#include "world/e_map.h"

namespace quendal {

namespace {

int32_t Clamp(int32_t Value, int32_t Low, int32_t High) {
  return Value < Low ? Low : (Value > High ? High : Value);
}

// The start cell from a position: rounded to the nearest (ties to even) and
// kept inside the grid, so that Row and Col always name a cell.
int32_t GridIndex(float Value, int32_t High) {
  const float Rounded = std::nearbyint(Value);
  if (!(Rounded >= 0)) return 0;  // also NaN
  if (Rounded >= static_cast<float>(High)) return High < 0 ? 0 : High;
  return static_cast<int32_t>(Rounded);
}

}  // namespace

const char* HopText(THop H) {
  switch (H) {
    case THop::RowPlus: return "R+";
    case THop::ColPlus: return "C+";
    case THop::RowMinus: return "R-";
    case THop::ColMinus: return "C-";
    case THop::None: return ".";
  }
  return "?";
}

void HopStep(THop H, int32_t& dRow, int32_t& dCol) {
  dRow = H == THop::RowPlus ? 1 : (H == THop::RowMinus ? -1 : 0);
  dCol = H == THop::ColPlus ? 1 : (H == THop::ColMinus ? -1 : 0);
}

std::string PathString(const std::vector<THop>& Path) {
  std::string Text;
  for (const THop H : Path) {
    if (!Text.empty()) Text += ' ';
    Text += HopText(H);
  }
  return Text;
}

bool QuadrantDirection(const TMouse& M, int32_t& dRow, int32_t& dCol) {
  dRow = 0;
  dCol = 0;
  if (M.X < 0 && M.Y > 0)
    dCol = 1;
  else if (M.X > 0 && M.Y > 0)
    dRow = 1;
  else if (M.X < 0 && M.Y < 0)
    dRow = -1;
  else if (M.X > 0 && M.Y < 0)
    dCol = -1;
  else
    return false;
  return true;
}

THopPlan PlanHop(const TMap& M, int32_t Row, int32_t Col, int32_t dRow, int32_t dCol) {
  THopPlan Plan;
  Plan.TargetRow = Clamp(Row + dRow, 0, M.RowHigh);
  Plan.TargetCol = Clamp(Col + dCol, 0, M.ColHigh);
  const TCell& From = M.Cell(Row, Col);
  const TCell& To = M.Cell(Plan.TargetRow, Plan.TargetCol);
  // The speed follows the cell that was tried, even when it refuses entry:
  // the piece then bounces in place as high as that hop would have gone.
  if (To.Height < From.Height)
    Plan.Speed = HopSpeedDown;
  else if (To.Height == From.Height)
    Plan.Speed = HopSpeedLevel;
  else
    Plan.Speed = HopSpeedUp;
  if (To.CanEnterFrom(From.Height)) {
    Plan.Row = Plan.TargetRow;
    Plan.Col = Plan.TargetCol;
  } else {
    Plan.Row = Row;
    Plan.Col = Col;
  }
  Plan.Moves = Plan.Row != Row || Plan.Col != Col;
  return Plan;
}

TGridPoint StartCell(const TMap& M) {
  return MakeGridPoint(GridIndex(M.PlayerPos.X, M.RowHigh), GridIndex(M.PlayerPos.Y, M.ColHigh));
}

TPlayer::TPlayer(TMap& Level) : Map(&Level) {
  const TGridPoint Start = StartCell(*Map);
  Row = Start.Row;
  Col = Start.Col;
  LastRow = Row;
  LastCol = Col;
  Position = MakeVector(static_cast<float>(Row), static_cast<float>(Col), 0);
  HighlightArea = NoArea;
  VerticalSpeed = 0;
  AimRow = 0;
  AimCol = 0;
}

TPieceInput PieceInput(const TMouse& Cursor, bool Button, bool Won) {
  TPieceInput In;
  In.Button = Button;
  In.Won = Won;
  QuadrantDirection(Cursor, In.dRow, In.dCol);
  return In;
}

TPlayerStep TPlayer::Update(float dt, const TPieceInput& In) {
  TPlayerStep Step;
  if (!Map || !Map->HasGrid()) return Step;
  if (In.Button) TryMove(In);

  Approach(Position.X, static_cast<float>(Row), GlideSpeed * dt);
  Approach(Position.Y, static_cast<float>(Col), GlideSpeed * dt);
  Step.Moved = true;
  Step.Follow = Position;

  VerticalSpeed = VerticalSpeed - Gravity * dt;
  Position.Z = Position.Z + VerticalSpeed;
  Map->PlayerPos = Position;

  // Gravity acts at every step, so a standing piece sinks below its floor
  // and lands again each step: that is how it rides a cell that rises or
  // sinks, and why the sound, the count and the effect below each guard
  // against repeating.
  TCell& C = Map->Cell(Row, Col);
  const float Floor = C.Position.Z + RestAbove;
  const TVector Centre = MakeVector(static_cast<float>(Row), static_cast<float>(Col), 0);
  if (!(Position.Z < Floor && VerticalSpeed < 0 &&
        NearInPlane(Position, Centre, LandingTolerance)))
    return Step;

  Step.Landed = true;
  VerticalSpeed = 0;
  Position.Z = Floor;
  if ((C.Kind == ckPlain || C.Triggered) && (Row != LastRow || Col != LastCol)) {
    Step.MoveSound = SoundMove;
    LastRow = Row;
    LastCol = Col;
  }
  Map->MarkVisited(Row, Col);
  Step.Entry = Map->EnterCell(Row, Col);
  UpdateAim(In);
  return Step;
}

void TPlayer::TryMove(const TPieceInput& In) {
  if (In.Won || VerticalSpeed != 0) return;  // won, or in the air
  if (!Map || !Map->HasGrid()) return;
  const THopPlan Plan = PlanHop(*Map, Row, Col, In.dRow, In.dCol);
  VerticalSpeed = Plan.Speed;
  Row = Plan.Row;
  Col = Plan.Col;
}

void TPlayer::UpdateAim(const TPieceInput& In) {
  if (!Map || !Map->HasGrid()) return;
  AimRow = In.dRow;
  AimCol = In.dCol;
  if (AimRow == 0 && AimCol == 0) AimRow = 1;
  MarkArea(HighlightArea, aeUnhighlight);
  const int32_t r = Row + AimRow;
  const int32_t c = Col + AimCol;
  if (Map->InGrid(r, c) && !Map->Cell(r, c).Triggered)
    MarkArea(Map->Cell(r, c).Area, aeHighlight);
}

void TPlayer::MarkArea(const TArea& A, int32_t Effect) {
  if (!Map) return;
  // Only the first corner is tested; the rest of the area is clipped to the
  // grid by ApplyToArea. So NoArea leaves HighlightArea as it was.
  if (A.Row1 < 0 || A.Row1 > Map->RowHigh || A.Col1 < 0 || A.Col1 > Map->ColHigh) return;
  Map->ApplyToArea(A, Effect);
  HighlightArea = A;
}

}  // namespace quendal
