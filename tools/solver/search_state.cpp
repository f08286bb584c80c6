// The packed states of the solver: the level's tables, the arrangements
// found, and a state put into the copy of the level the rules run on.
#include <algorithm>
#include <cstdlib>

#include "search.h"

namespace quendal::search {

// Turns the level into the flat tables the search reads, and moves states between Scratch and
// their packed words. Prepare comes first: it fixes the word counts and the orders of
// SpecialCells, MutableCells and PlainCells that give each bit and height its place. ExtractKey
// and ExtractVisits read Scratch through ScratchCell, Load writes the same layout back, and
// FindOrAddConfig gives each distinct key one number. Prepare appends to its lists without
// clearing them, so it runs once per search object.
bool TSearch::Prepare(TSolution& Result) {
  Rows = Base.RowHigh + 1;
  Cols = Base.ColHigh + 1;
  CellCount = Rows * Cols;
  std::vector<int32_t> PlainBit(CellCount, -1);
  std::vector<uint8_t> Mutable(CellCount, 0);
  int32_t Reshapers = 0;
  for (int32_t i = 0; i < CellCount; i++) {
    const TCell& C = Base.Cell(i / Cols, i % Cols);
    if (C.Kind == ckPlain) {
      // A plain cell's place in PlainCells is its bit in the packed visits. Exits count as special
      // cells, so whether they have fired is part of the key.
      PlainBit[i] = static_cast<int32_t>(PlainCells.size());
      PlainCells.push_back(i);
    } else if (C.Kind != ckWall) {
      SpecialCells.push_back(i);
    }
    if (C.Kind == ckExit) ExitIndex.push_back(i);
    if (C.Kind == ckRaise || C.Kind == ckLower) {
      Reshapers++;
      // Areas are clipped to the grid, as they may reach past its edges.
      for (int32_t r = std::max(C.Area.Row1, 0); r <= std::min(C.Area.Row2, Base.RowHigh); r++)
        for (int32_t c = std::max(C.Area.Col1, 0); c <= std::min(C.Area.Col2, Base.ColHigh); c++)
          Mutable[r * Cols + c] = 1;
    }
  }
  if (9 + Reshapers > MaxStoredHeight) {
    Result.Reason = "too many raise and lower cells to search";
    return false;
  }
  for (int32_t i = 0; i < CellCount; i++)
    if (Mutable[i]) MutableCells.push_back(i);
  // The entries are places in SpecialCells, not cell numbers, so they match the fired bits of a
  // key. RaisersOf below is filled the same way.
  LowerersOf.assign(CellCount, {});
  for (size_t k = 0; k < SpecialCells.size(); k++) {
    const TCell& C = Base.Cell(SpecialCells[k] / Cols, SpecialCells[k] % Cols);
    if (C.Kind != ckLower) continue;
    for (int32_t r = std::max(C.Area.Row1, 0); r <= std::min(C.Area.Row2, Base.RowHigh); r++)
      for (int32_t c = std::max(C.Area.Col1, 0); c <= std::min(C.Area.Col2, Base.ColHigh); c++)
        LowerersOf[r * Cols + c].push_back(static_cast<int32_t>(k));
  }
  for (int32_t i = 0; i < CellCount; i++)
    if (Mutable[i] || Base.Cell(i / Cols, i % Cols).Kind == ckExit) ChangingCells.push_back(i);
  Grid.Reset(Rows, Cols);
  for (const int32_t i : SpecialCells) {
    const TCell& C = Base.Cell(i / Cols, i % Cols);
    if (C.Kind != ckClear) continue;
    ClearCells.push_back(i);
    std::vector<int32_t> Plains;
    for (int32_t r = std::max(C.Area.Row1, 0); r <= std::min(C.Area.Row2, Base.RowHigh); r++)
      for (int32_t c = std::max(C.Area.Col1, 0); c <= std::min(C.Area.Col2, Base.ColHigh); c++)
        if (PlainBit[r * Cols + c] >= 0) Plains.push_back(r * Cols + c);
    ClearPlains.push_back(std::move(Plains));
  }
  TWords = WordsFor(SpecialCells.size());
  // Sixteen bits a height, four heights a word: five changing cells need 80 bits, so two words.
  HWords = WordsFor(MutableCells.size() * 16);
  // At least one word, so that a level without plain cells still has an entry per node.
  VWords = std::max<size_t>(WordsFor(PlainCells.size()), 1);
  KeyWords = 1 + TWords + HWords;
  PlainBitAt = PlainBit;
  SpecialAt.assign(CellCount, -1);
  ClearAt.assign(CellCount, -1);
  for (size_t k = 0; k < SpecialCells.size(); k++) SpecialAt[SpecialCells[k]] = static_cast<int32_t>(k);
  ClearAreaBits.assign(ClearCells.size() * VWords, 0);
  for (size_t k = 0; k < ClearCells.size(); k++) {
    ClearAt[ClearCells[k]] = static_cast<int32_t>(k);
    for (const int32_t i : ClearPlains[k]) SetBit(&ClearAreaBits[k * VWords], PlainBit[i]);
  }
  KeyBuf.assign(KeyWords, 0);
  // The size must stay a power of two, because the hash is cut down with a mask; growth doubles
  // it.
  Slots.assign(1024, None);
  PointScratch();
  for (size_t k = 0; k < SpecialCells.size(); k++) {
    const TCell& C = Base.Cell(SpecialCells[k] / Cols, SpecialCells[k] % Cols);
    if (C.Kind != ckRaise) continue;
    RaiseSpecials.push_back(static_cast<int32_t>(k));
    std::vector<int32_t> Area;
    for (int32_t r = std::max(C.Area.Row1, 0); r <= std::min(C.Area.Row2, Base.RowHigh); r++)
      for (int32_t c = std::max(C.Area.Col1, 0); c <= std::min(C.Area.Col2, Base.ColHigh); c++)
        Area.push_back(r * Cols + c);
    RaiseAreas.push_back(std::move(Area));
  }
  RaisersOf.assign(CellCount, {});
  for (size_t r = 0; r < RaiseSpecials.size(); r++)
    for (const int32_t i : RaiseAreas[r]) RaisersOf[i].push_back(RaiseSpecials[r]);
  // CellCount stands for "off the grid". In 3 rows of 4, cell 3 gets 7 below, 12 to the right, 12
  // above and 2 to the left.
  Neighbours.assign(static_cast<size_t>(CellCount) * 4, CellCount);
  for (int32_t i = 0; i < CellCount; i++) {
    const int32_t r = i / Cols, c = i % Cols;
    const int32_t dR[] = {1, 0, -1, 0}, dC[] = {0, 1, 0, -1};
    for (int d = 0; d < 4; d++)
      if (Base.InGrid(r + dR[d], c + dC[d])) Neighbours[i * 4 + d] = (r + dR[d]) * Cols + c + dC[d];
  }
  // Two copies of the grid, cell i below and i + CellCount above. Below, entries 0 to 3 stay in
  // the layer, 4 rises in place and 5 to 8 rise while stepping; above, no entry leads back down,
  // so a walk changes layer at most once. Unused entries hold Both.
  const int32_t Both = 2 * CellCount;
  LayerNear.assign(static_cast<size_t>(Both) * LayerDegree, Both);
  for (int32_t i = 0; i < CellCount; i++) {
    int32_t* Lower = &LayerNear[static_cast<size_t>(i) * LayerDegree];
    int32_t* Upper = &LayerNear[static_cast<size_t>(i + CellCount) * LayerDegree];
    Lower[4] = i + CellCount;
    for (int d = 0; d < 4; d++) {
      const int32_t n = Neighbours[i * 4 + d];
      if (n == CellCount) continue;
      Lower[d] = n;
      Lower[5 + d] = n + CellCount;
      Upper[d] = n + CellCount;
    }
  }
  Bounds.Prepare(*this, Base);
  return true;
}

// Must run again whenever Scratch is assigned as a whole, since the cells may then lie elsewhere
// in memory.
void TSearch::PointScratch() {
  ScratchCell.resize(static_cast<size_t>(CellCount));
  for (int32_t i = 0; i < CellCount; i++) ScratchCell[i] = &Scratch.Cell(i / Cols, i % Cols);
}

void TSearch::ExtractKey(int32_t Cell, uint64_t* Into) const {
  // Cleared first, because bits and heights are only ORed in, and keys are compared word by word.
  std::fill(Into, Into + KeyWords, 0);
  Into[0] = static_cast<uint64_t>(Cell);
  uint64_t* Fired = &Into[1];
  TCell* const* At = ScratchCell.data();
  for (size_t k = 0; k < SpecialCells.size(); k++)
    if (At[SpecialCells[k]]->Triggered) SetBit(Fired, k);
  uint64_t* Heights = &Into[1 + TWords];
  for (size_t j = 0; j < MutableCells.size(); j++) {
    // Through uint16_t, so that a negative height does not spread its sign into the heights beside
    // it: -1 becomes 0xFFFF. Load casts back to int16_t.
    const auto H = static_cast<uint16_t>(At[MutableCells[j]]->Height);
    Heights[j / 4] |= static_cast<uint64_t>(H) << (16 * (j % 4));
  }
}

void TSearch::ExtractVisits(uint64_t* Into) {
  std::fill(Into, Into + VWords, 0);
  TCell* const* At = ScratchCell.data();
  for (size_t p = 0; p < PlainCells.size(); p++)
    if (At[PlainCells[p]]->Visited) SetBit(Into, p);
}

// Writes only what play can change and leaves the rest as it is in Scratch. The piece's cell in
// Key[0] is not applied; callers pass it on themselves.
void TSearch::Load(uint32_t Config, const uint64_t* VisitBits) {
  if (ScratchFlat) {
    Scratch = Base;
    ScratchFlat = false;
    PointScratch();
  }
  TCell* const* At = ScratchCell.data();
  const uint64_t* Key = KeyOf(Config);
  const uint64_t* Fired = Key + 1;
  for (size_t k = 0; k < SpecialCells.size(); k++) At[SpecialCells[k]]->Triggered = TestBit(Fired, k);
  const uint64_t* Heights = Key + 1 + TWords;
  for (size_t j = 0; j < MutableCells.size(); j++) {
    const auto H = static_cast<uint16_t>(Heights[j / 4] >> (16 * (j % 4)));
    At[MutableCells[j]]->Height = static_cast<int16_t>(H);
  }
  int32_t Count = 0;
  for (size_t p = 0; p < PlainCells.size(); p++) {
    const bool Visited = VisitBits && TestBit(VisitBits, p);
    At[PlainCells[p]]->Visited = Visited;
    Count += Visited;
  }
  // Set to match the flags just written, since the visits of the state loaded before are gone.
  Scratch.VisitCount = Count;
}

uint32_t TSearch::FindOrAddConfig(int32_t Cell, bool& Added) {
  ExtractKey(Cell, KeyBuf.data());
  Added = false;
  // Keeps the table at most half full, so probing always meets an empty slot. With 1024 slots it
  // doubles once 512 arrangements are stored, even if the key turns out to be known.
  if ((static_cast<size_t>(ConfigCount) + 1) * 2 > Slots.size()) {
    std::vector<uint32_t> Bigger(Slots.size() * 2, None);
    const size_t Mask = Bigger.size() - 1;
    for (uint32_t Id = 0; Id < ConfigCount; Id++) {
      // Must be the same hash as the lookup below, or stored arrangements would no longer be found
      // and would be added twice.
      uint64_t Hash = 0x243F6A8885A308D3ull;
      for (size_t w = 0; w < KeyWords; w++) Hash = (Hash ^ KeyOf(Id)[w]) * 0x9E3779B97F4A7C15ull;
      size_t Slot = (Hash ^ (Hash >> 31)) & Mask;
      while (Bigger[Slot] != None) Slot = (Slot + 1) & Mask;
      Bigger[Slot] = Id;
    }
    Slots.swap(Bigger);
  }
  uint64_t Hash = 0x243F6A8885A308D3ull;
  for (size_t w = 0; w < KeyWords; w++) Hash = (Hash ^ KeyBuf[w]) * 0x9E3779B97F4A7C15ull;
  const size_t Mask = Slots.size() - 1;
  // A product's low bits depend only on the low bits of its factors, so the high half is folded in
  // before masking; otherwise words differing only high up would share a slot.
  size_t Slot = (Hash ^ (Hash >> 31)) & Mask;
  while (Slots[Slot] != None) {
    const uint64_t* Key = KeyOf(Slots[Slot]);
    // The whole key is compared, so two arrangements with equal hashes stay apart.
    if (std::equal(KeyBuf.begin(), KeyBuf.end(), Key)) return Slots[Slot];
    Slot = (Slot + 1) & Mask;
  }
  // The number given is also the key's place in Keys, so both must grow together.
  Slots[Slot] = ConfigCount;
  Keys.insert(Keys.end(), KeyBuf.begin(), KeyBuf.end());
  Added = true;
  return ConfigCount++;
}

// Reads the state as it stands in Scratch, so that must be loaded or played to first. Trials is
// shared by all calls.
TBound TSearch::BoundOf(int32_t Cell, uint32_t Config, const TBoundAsk& Ask, TTreeTerms* Terms) {
  return Bounds.Of(*this, TBoundState{Scratch, ScratchCell.data(), Cell, Config}, Ask, Trials, Terms);
}

// Nodes and Visits grow in step, which is what lets VisitsOf find a node by its number. NodeVisits
// must not point into Visits, as the insert may move it; null stores an empty set.
uint32_t TSearch::AddNode(const TNode& Node, const uint64_t* NodeVisits) {
  Nodes.push_back(Node);
  if (NodeVisits)
    Visits.insert(Visits.end(), NodeVisits, NodeVisits + VWords);
  else
    Visits.insert(Visits.end(), VWords, 0);
  return static_cast<uint32_t>(Nodes.size() - 1);
}

}  // namespace quendal::search
