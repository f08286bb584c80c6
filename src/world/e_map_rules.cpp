// The rules of the cells: who may step where, what a cell does on its first
// entry, the visit counter, and the per-step animation of the cell heights.
#include <cstddef>

#include "common/e_utils.h"
#include "world/e_map.h"

namespace quendal {

namespace {

// Height animation speed per millisecond: one level (0.5) in 50 steps of 25.
constexpr float HeightSpeed = 0.0004f;

// The height every cell takes when the level is won.
constexpr int32_t FlatHeight = 2;

}  // namespace

// ------------------------------------------------------------------- copies

TMap::TMap(const TMap& Other)
    : RowHigh(Other.RowHigh),
      ColHigh(Other.ColHigh),
      VisitLimit(Other.VisitLimit),
      VisitCount(Other.VisitCount),
      Cells(Other.Cells),
      PlayerPos(Other.PlayerPos),
      Moving(Other.Moving),
      InMotion(Other.InMotion) {
  CollectExits();
}

TMap& TMap::operator=(const TMap& Other) {
  if (this == &Other) return *this;
  RowHigh = Other.RowHigh;
  ColHigh = Other.ColHigh;
  VisitLimit = Other.VisitLimit;
  VisitCount = Other.VisitCount;
  Cells = Other.Cells;
  Moving = Other.Moving;
  InMotion = Other.InMotion;
  PlayerPos = Other.PlayerPos;
  CollectExits();
  return *this;
}

void TMap::CollectExits() {
  Exits.clear();
  for (auto& Row : Cells)
    for (auto& C : Row)
      if (C.Kind == ckExit) Exits.push_back(&C);
}

// -------------------------------------------------------------------- cells

bool TCell::CanEnterFrom(int32_t FromHeight) const {
  // Written so that FromHeight + 1 cannot overflow for any height.
  return Height >= 1 && Height - 1 <= FromHeight && Kind != ckWall;
}

namespace {
// Where a cell's Z comes to rest: half its height, a little lower once touched.
float RestHeight(const TCell& C) {
  float Rest = Half(C.Height);
  if (C.Visited || C.Triggered) Rest -= TouchedDip;
  return Rest;
}
}  // namespace

bool TCell::Update(float dt) {
  Approach(Position.Z, RestHeight(*this), HeightSpeed * dt);
  return !AtRest();
}

bool TCell::AtRest() const { return Position.Z == RestHeight(*this); }

// --------------------------------------------------------------------- level

TEntryEffect TMap::TriggerCell(int32_t Row, int32_t Col) {
  TEntryEffect Effect;
  if (!InGrid(Row, Col)) return Effect;
  TCell& C = Cell(Row, Col);
  if (C.Triggered) return Effect;
  C.Triggered = true;
  StartMoving(Row, Col);
  switch (C.Kind) {
    case ckExit:
      if (VisitCount <= VisitLimit) {
        Effect.Sound = SoundExit;
        Effect.Won = true;
        ApplyToArea(TArea{0, 0, RowHigh, ColHigh}, aeFlatten);
      } else {
        // Triggered now, so this exit stays without effect for the rest of
        // the level, whatever the count does later.
        Effect.ExitShut = true;
      }
      break;
    case ckLower:
      Effect.Sound = SoundLower;
      ApplyToArea(C.Area, aeLower);
      break;
    case ckRaise:
      Effect.Sound = SoundRaise;
      ApplyToArea(C.Area, aeRaise);
      break;
    case ckClear:
      Effect.Sound = SoundClear;
      ApplyToArea(C.Area, aeClear);
      break;
    default:
      break;  // plain cells and walls only remember that they were entered
  }
  return Effect;
}

void TMap::MarkVisited(int32_t Row, int32_t Col) {
  if (!InGrid(Row, Col)) return;
  TCell& C = Cell(Row, Col);
  if (C.Kind != ckPlain || C.Visited) return;
  AddToCounter(1);
  C.Visited = true;
  StartMoving(Row, Col);
}

void TMap::ApplyToArea(const TArea& A, int32_t Effect) {
  // Only the part of A that lies in the grid is walked, so a huge area costs
  // no more than the grid itself.
  const int32_t Row1 = A.Row1 < 0 ? 0 : A.Row1;
  const int32_t Col1 = A.Col1 < 0 ? 0 : A.Col1;
  const int32_t Row2 = A.Row2 > RowHigh ? RowHigh : A.Row2;
  const int32_t Col2 = A.Col2 > ColHigh ? ColHigh : A.Col2;
  for (int32_t r = Row1; r <= Row2; r++) {
    for (int32_t c = Col1; c <= Col2; c++) {
      TCell& C = Cell(r, c);
      if (Effect != aeHighlight && Effect != aeUnhighlight) StartMoving(r, c);
      // Heights are not clamped: a cell may sink below 0 or rise above 9.
      switch (Effect) {
        case aeFlatten: C.Height = FlatHeight; break;
        case aeLower: C.Height -= 1; break;
        case aeRaise: C.Height += 1; break;
        case aeClear:
          if (C.Visited) {
            AddToCounter(-1);
            C.Visited = false;
          }
          break;
        case aeHighlight: C.Highlighted = true; break;
        case aeUnhighlight: C.Highlighted = false; break;
        default: break;
      }
    }
  }
}

void TMap::AddToCounter(int32_t Delta) { VisitCount += Delta; }

void TMap::StartMoving(int32_t Row, int32_t Col) {
  if (!InGrid(Row, Col)) return;
  const uint32_t At = static_cast<uint32_t>(Row) * static_cast<uint32_t>(ColHigh + 1) +
                      static_cast<uint32_t>(Col);
  if (At >= InMotion.size()) InMotion.resize(static_cast<size_t>(RowHigh + 1) * (ColHigh + 1));
  if (InMotion[At]) return;
  InMotion[At] = 1;
  Moving.push_back(At);
}

void TMap::Update(float dt) {
  const uint32_t Cols = static_cast<uint32_t>(ColHigh + 1);
  for (size_t i = 0; i < Moving.size();) {
    const uint32_t At = Moving[i];
    if (Cells[At / Cols][At % Cols].Update(dt)) {
      i++;
      continue;
    }
    // At rest: off the list, the last one taking its place.
    InMotion[At] = 0;
    Moving[i] = Moving.back();
    Moving.pop_back();
  }
}

TCell* TMap::RandomCell() {
  if (!HasGrid()) return nullptr;
  for (int Attempt = 0; Attempt < 20; Attempt++) {
    const int32_t r = RandomInt(RowHigh + 1);
    const int32_t c = RandomInt(ColHigh + 1);
    TCell& C = Cell(r, c);
    if (!C.HasParticle || C.Kind == ckExit) return &C;
  }
  return nullptr;
}

TCell* TMap::RandomExit() {
  if (Exits.empty()) return nullptr;
  return Exits[static_cast<size_t>(RandomInt(static_cast<int32_t>(Exits.size())))];
}

}  // namespace quendal
