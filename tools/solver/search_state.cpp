// The packed states of the solver and the lower bound that orders them.
#include <algorithm>
#include <cstdlib>

#include "search.h"

namespace quendal::search {

bool TSearch::Prepare(TSolution& Result) {
  Cols = Base.ColHigh + 1;
  CellCount = (Base.RowHigh + 1) * Cols;
  std::vector<int32_t> PlainBit(CellCount, -1);
  std::vector<uint8_t> Mutable(CellCount, 0);
  int32_t Reshapers = 0;
  for (int32_t i = 0; i < CellCount; i++) {
    const TCell& C = Base.Cell(i / Cols, i % Cols);
    if (C.Kind == ckPlain) {
      PlainBit[i] = static_cast<int32_t>(PlainCells.size());
      PlainCells.push_back(i);
    } else if (C.Kind != ckWall) {
      SpecialCells.push_back(i);
    }
    if (C.Kind == ckExit) ExitIndex.push_back(i);
    if (C.Kind == ckRaise || C.Kind == ckLower) {
      Reshapers++;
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
  LowerersOf.assign(CellCount, {});
  HeightMax.assign(CellCount, 0);
  for (size_t k = 0; k < SpecialCells.size(); k++) {
    const TCell& C = Base.Cell(SpecialCells[k] / Cols, SpecialCells[k] % Cols);
    if (C.Kind != ckLower) continue;
    for (int32_t r = std::max(C.Area.Row1, 0); r <= std::min(C.Area.Row2, Base.RowHigh); r++)
      for (int32_t c = std::max(C.Area.Col1, 0); c <= std::min(C.Area.Col2, Base.ColHigh); c++)
        LowerersOf[r * Cols + c].push_back(static_cast<int32_t>(k));
  }
  Blocked.assign(CellCount + 1, 0);
  Blocked[CellCount] = 1;  // where the neighbours off the grid lead
  // The heights and blocked cells that LowerBound does not work out again.
  for (int32_t i = 0; i < CellCount; i++) {
    const TCell& C = Base.Cell(i / Cols, i % Cols);
    HeightMax[i] = C.Height;
    Blocked[i] = C.Kind == ckWall || C.Height < 1;
    if (Mutable[i] || C.Kind == ckExit) ChangingCells.push_back(i);
  }
  Grid.Reset(Base.RowHigh + 1, Cols);
  WeightLasting.assign(CellCount, 0);
  WeightAll.assign(CellCount, 0);
  WeightLeg.assign(CellCount, 0);
  WeightPlan.assign(CellCount, 0);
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
  HWords = WordsFor(MutableCells.size() * 16);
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
  ChildVisits.assign(4 * VWords, 0);
  Stamp.assign(CellCount, 0);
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
  Neighbours.assign(static_cast<size_t>(CellCount) * 4, CellCount);
  for (int32_t i = 0; i < CellCount; i++) {
    const int32_t r = i / Cols, c = i % Cols;
    const int32_t dR[] = {1, 0, -1, 0}, dC[] = {0, 1, 0, -1};
    for (int d = 0; d < 4; d++)
      if (Base.InGrid(r + dR[d], c + dC[d])) Neighbours[i * 4 + d] = (r + dR[d]) * Cols + c + dC[d];
  }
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
  LayerWall.assign(static_cast<size_t>(Both) + 1, 1);
  LayerWeight.assign(static_cast<size_t>(Both), 0);
  // The walks' work tables hold either graph; the level lists of
  // NearestCost and Relax, each node twice at most.
  TargetMark.assign(Both, 0);
  Seen.assign(Both, 0);
  Dist.assign(Both, 0);
  LevelNow.assign(2 * static_cast<size_t>(Both), 0);
  LevelNext.assign(2 * static_cast<size_t>(Both), 0);
  UseCellGraph();
  return true;
}

void TSearch::UseCellGraph() {
  GraphNodes = CellCount;
  GraphDegree = 4;
  GraphNear = Neighbours.data();
  GraphWall = Blocked.data();
}

void TSearch::PointScratch() {
  ScratchCell.resize(static_cast<size_t>(CellCount));
  for (int32_t i = 0; i < CellCount; i++) ScratchCell[i] = &Scratch.Cell(i / Cols, i % Cols);
}

void TSearch::ExtractKey(int32_t Cell) {
  std::fill(KeyBuf.begin(), KeyBuf.end(), 0);
  KeyBuf[0] = static_cast<uint64_t>(Cell);
  uint64_t* Fired = &KeyBuf[1];
  TCell* const* At = ScratchCell.data();
  for (size_t k = 0; k < SpecialCells.size(); k++)
    if (At[SpecialCells[k]]->Triggered) SetBit(Fired, k);
  uint64_t* Heights = &KeyBuf[1 + TWords];
  for (size_t j = 0; j < MutableCells.size(); j++) {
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
  Scratch.VisitCount = Count;
}

uint32_t TSearch::FindOrAddConfig(bool& Added) {
  Added = false;
  if ((static_cast<size_t>(ConfigCount) + 1) * 2 > Slots.size()) {
    std::vector<uint32_t> Bigger(Slots.size() * 2, None);
    const size_t Mask = Bigger.size() - 1;
    for (uint32_t Id = 0; Id < ConfigCount; Id++) {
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
  size_t Slot = (Hash ^ (Hash >> 31)) & Mask;
  while (Slots[Slot] != None) {
    const uint64_t* Key = KeyOf(Slots[Slot]);
    if (std::equal(KeyBuf.begin(), KeyBuf.end(), Key)) return Slots[Slot];
    Slot = (Slot + 1) & Mask;
  }
  Slots[Slot] = ConfigCount;
  Keys.insert(Keys.end(), KeyBuf.begin(), KeyBuf.end());
  Added = true;
  return ConfigCount++;
}

int32_t TSearch::Walk(const std::vector<int32_t>& From, TWalk Kind, uint32_t Clearable) {
  if (Grid.Fits() && Kind != TWalk::LastingVisits && Kind != TWalk::AllVisits) {
    // The same search over the grid's bits. An unused exit can be stepped
    // on if it can stand high enough, blocked or not.
    uint64_t Start[TGridBits::MaxWords] = {}, Free[TGridBits::MaxWords] = {},
             Paid[TGridBits::MaxWords] = {}, Goal[TGridBits::MaxWords] = {},
             Open[TGridBits::MaxWords];
    const size_t W = Grid.WordCount();
    auto Put = [](uint64_t* Bits, int32_t i) { Bits[i / 64] |= uint64_t{1} << (i % 64); };
    for (const int32_t i : From) Put(Start, i);
    std::copy(OpenBits, OpenBits + W, Open);
    for (const int32_t e : ExitIndex) {
      if (ScratchCell[e]->Triggered) continue;
      if (Kind != TWalk::HopsToClear) Put(Goal, e);
      if (HeightMax[e] >= 1) Put(Open, e);
    }
    if (Kind == TWalk::HopsToClear)
      for (const int32_t i : ClearSources) Put(Goal, i);  // the unfired clear cells
    if (Kind == TWalk::LegVisits) {
      Grid.Pack(WeightLeg.data(), true, Paid);
      for (size_t w = 0; w < W; w++) {
        Paid[w] &= Open[w];
        Free[w] = Open[w] & ~Paid[w];
      }
    } else {
      std::copy(Open, Open + W, Paid);  // each hop costs 1
    }
    return Grid.Cheapest(Start, 0, Free, Paid, Goal);
  }
  // A 0-1 breadth-first search over the cells that are not walls, heights
  // ignored: cells come off the deque in order of cost, so the first unused
  // exit is the cheapest. Dist is valid where Seen is current.
  if (++SeenNow == 0) {
    std::fill(Seen.begin(), Seen.end(), 0);
    SeenNow = 1;
  }
  Open.clear();
  for (const int32_t i : From) {
    Dist[i] = 0;
    Seen[i] = SeenNow;
    Open.push_back(i);
  }
  while (!Open.empty()) {
    const int32_t i = Open.front();
    Open.pop_front();
    const int32_t r = i / Cols, c = i % Cols;
    const TCell& Here = Scratch.Cell(r, c);
    const bool Reached = Kind == TWalk::HopsToClear ? Stamp[i] == Clearable + 1
                                                     : Here.Kind == ckExit && !Here.Triggered;
    if (Reached) return Dist[i];
    static constexpr int32_t dR[] = {1, 0, -1, 0};
    static constexpr int32_t dC[] = {0, 1, 0, -1};
    for (int d = 0; d < 4; d++) {
      const int32_t nr = r + dR[d], nc = c + dC[d];
      if (!Scratch.InGrid(nr, nc)) continue;
      const TCell& Next = Scratch.Cell(nr, nc);
      const int32_t n = nr * Cols + nc;
      if (Blocked[n] && !(Next.Kind == ckExit && !Next.Triggered && HeightMax[n] >= 1)) continue;
      int32_t Cost = 0;
      if (Kind == TWalk::HopsToExit || Kind == TWalk::HopsToClear) {
        Cost = 1;
      } else if (Next.Kind == ckPlain) {
        const bool Lasts = Next.Visited && Stamp[n] != Clearable;
        switch (Kind) {
          case TWalk::LastingVisits: Cost = !Next.Visited && Stamp[n] != Clearable; break;
          case TWalk::AllVisits: Cost = !Next.Visited; break;
          case TWalk::LegVisits: Cost = !Lasts; break;
          default: break;
        }
      }
      const int32_t Candidate = Dist[i] + Cost;
      if (Seen[n] == SeenNow && Dist[n] <= Candidate) continue;
      Seen[n] = SeenNow;
      Dist[n] = Candidate;
      if (Cost == 0)
        Open.push_front(n);
      else
        Open.push_back(n);
    }
  }
  return Infinite;
}

int32_t TSearch::LowerBound(int32_t Start, uint32_t Config, bool WithTree, int32_t Above,
                            bool ClearsOnly) {
  // Cells that an unfired clear cell may still reset: their visits may not
  // last. Stamp holds Clearable for them (and Clearable + 1 for the unfired
  // clear cells themselves, the targets of the hop count below).
  const uint32_t Clearable = NextStamp();
  std::vector<int32_t>& Clears = ClearSources;
  Clears.clear();
  TCell* const* At = ScratchCell.data();
  for (size_t k = 0; k < ClearCells.size(); k++) {
    const int32_t i = ClearCells[k];
    if (At[i]->Triggered) continue;
    for (const int32_t p : ClearPlains[k]) Stamp[p] = Clearable;
    Clears.push_back(i);
  }
  for (const int32_t i : Clears) Stamp[i] = Clearable + 1;

  // Cells no hop can ever land on again: walls, and cells too low even if
  // every raise cell still to fire over them fired. Once no clear cell is
  // left to fire, unused exits are left out too: counts then only grow, so
  // a walk ends at the first exit it enters, by a last hop from a neighbour
  // that can stand high enough (the exit group below). While one is left, a
  // way may go through an exit that shuts (over the limit) and win later
  // with fewer visits, after the clear: the walks may cross exits then.
  // Only the cells that raise and lower cells reach change height, and only
  // those and the exits change whether they are blocked; the others keep
  // what Prepare set, but for the start of the last call, set back here.
  const bool ExitsEnd = Clears.empty();
  for (const int32_t i : MutableCells) HeightMax[i] = At[i]->Height;
  for (size_t r = 0; r < RaiseSpecials.size(); r++)
    if (!At[SpecialCells[RaiseSpecials[r]]]->Triggered)
      for (const int32_t i : RaiseAreas[r]) HeightMax[i]++;
  auto Block = [&](int32_t i) {
    const TCell& C = *At[i];
    Blocked[i] = C.Kind == ckWall || HeightMax[i] < 1 || (ExitsEnd && C.Kind == ckExit && !C.Triggered);
  };
  if (BlockedStart >= 0) Block(BlockedStart);
  for (const int32_t i : ChangingCells) Block(i);
  Blocked[Start] = 0;
  BlockedStart = Start;
  if (Grid.Fits()) Grid.Pack(Blocked.data(), false, OpenBits);
  int32_t Lasting = 0;
  const bool Plans = Config != None && Config < PlanCount;
  if (Plans) std::fill(std::begin(PlanByCover), std::end(PlanByCover), 0);
  for (const int32_t i : PlainCells) {
    const TCell& C = *At[i];
    const bool Clearing = Stamp[i] == Clearable;
    if (C.Visited && !Clearing) Lasting++;
    if (Plans && C.Visited) PlanByCover[CoverOf[i]]++;
    WeightLasting[i] = !C.Visited & !Clearing;
    WeightAll[i] = !C.Visited;
    WeightLeg[i] = !C.Visited | Clearing;
  }

  // The cells that every way from here to an exit lands on: their new
  // visits count for certain, so the tree below gets them for free; the
  // farthest few of them, and the unused exits, are its terminals.
  auto& Terms = Groups;
  Terms.clear();
  MustCells.clear();
  if (MustKnown && Config != None && Config < MustCount) {
    const uint64_t* Needed = &Must[static_cast<size_t>(Config) * MWords];
    for (size_t w = 0; w < MWords; w++)
      for (uint64_t Bits = Needed[w]; Bits; Bits &= Bits - 1) {
        const size_t k = w * 64 + static_cast<size_t>(__builtin_ctzll(Bits));
        if (k < Watched.size() && !Blocked[Watched[k]]) MustCells.push_back(Watched[k]);
      }
  }
  int32_t SureLasting = 0, SureAll = 0;
  for (const int32_t i : MustCells) {
    SureLasting += WeightLasting[i];
    SureAll += WeightAll[i];
    WeightLasting[i] = WeightAll[i] = 0;
  }
  const bool Tree = WithTree && !MustCells.empty();
  TreeCut = false;
  if (Tree) {
    RootDist.resize(static_cast<size_t>(CellCount));
    const std::vector<int32_t> RootOnly{Start};
    Distances(RootOnly, WeightLasting, RootDist.data());
    std::vector<int32_t> Order = MustCells;
    std::sort(Order.begin(), Order.end(), [this](int32_t A, int32_t B) {
      return RootDist[A] != RootDist[B] ? RootDist[A] > RootDist[B] : A < B;
    });
    // Cells next to each other add little: take the farthest, then keep
    // only cells that are not neighbours of one taken.
    for (const int32_t i : Order) {
      if (Terms.size() >= TreeTerminals) {
        TreeCut = true;
        break;
      }
      bool Near = false;
      for (const auto& T : Terms)
        if (std::abs(T[0] / Cols - i / Cols) + std::abs(T[0] % Cols - i % Cols) <= 1) Near = true;
      if (!Near) Terms.push_back({i});
    }
  }
  std::vector<int32_t> ExitCells;
  for (const int32_t e : ExitIndex) {
    const TCell& Exit = *At[e];
    if (Exit.Triggered || HeightMax[e] < 1) continue;
    int32_t Lowest = Exit.Height;
    for (const int32_t k : LowerersOf[e]) {
      const int32_t m = SpecialCells[k];
      if (!At[m]->Triggered) Lowest--;
    }
    const int32_t r = e / Cols, c = e % Cols;
    static constexpr int32_t dR[] = {1, 0, -1, 0};
    static constexpr int32_t dC[] = {0, 1, 0, -1};
    for (int d = 0; d < 4; d++) {
      const int32_t nr = r + dR[d], nc = c + dC[d];
      if (!Scratch.InGrid(nr, nc)) continue;
      const int32_t n = nr * Cols + nc;
      if (!Blocked[n] && HeightMax[n] + 1 >= Lowest) ExitCells.push_back(n);
    }
  }
  if (ExitCells.empty()) return Infinite;
  Terms.push_back(std::move(ExitCells));

  // Three bounds, each of which the count at the exit cannot beat:
  //  - the lasting visits and the fewest lasting new ones on a walk from here
  //    over every terminal;
  //  - if no clear cell fires again: every visit now, and the fewest new ones;
  //  - if one does, the last to fire starts a leg to the exit on which every
  //    plain cell ends up visited: the lasting visits and the cheapest leg.
  // The first always holds, and one of the other two must.
  const std::vector<int32_t> Here{Start};
  int32_t Nearest = Infinite;
  // With Above, the trees may come back as any tree no dearer than what
  // keeps their part of the bound at Above (Approx): the bound grows with
  // them, so if it is still no more than Above the least trees give no
  // more either; if it is more, it is worked out again exactly.
  bool Approx = false;
  // Levels where the cheap trees seldom settle it stop trying them.
  if (StarTried >= StarTrial && StarSettled * 10 < StarTried) Above = -1;
  if (Above >= 0) StarTried++;
  const int32_t WalkCap = Above < 0 ? -1 : std::max(Above - Lasting - SureLasting, -1);
  const int32_t Walked = SteinerCost(Start, Terms, WeightLasting, Tree, Nearest, WalkCap);
  if (Walked == Infinite) return Infinite;  // no unused exit within reach
  Approx |= Walked <= WalkCap;
  int32_t Bound = Lasting + SureLasting + Walked;
  bool TowardClear = false;
  int32_t IfNoMore = 0, IfLeg = 0, PlanAhead = Infinite;
  if (!Clears.empty()) {
    const int32_t NoMoreCap = Above < 0 || Bound > Above
                                  ? -1
                                  : std::max(Above - Scratch.VisitCount - SureAll, -1);
    // A parked state can only beat the one standing in for it by way of a
    // clear cell: on every way that fires none, the smaller set's count is
    // no higher at each exit entry. Those ways are left out of its bound.
    const int32_t NoMore =
        ClearsOnly ? Infinite : SteinerCost(Start, Terms, WeightAll, false, Nearest, NoMoreCap);
    Approx |= NoMore != Infinite && NoMore <= NoMoreCap;
    const int32_t Leg = Walk(Clears, TWalk::LegVisits, Clearable);
    IfNoMore = NoMore == Infinite ? Infinite : Scratch.VisitCount + SureAll + NoMore;
    IfLeg = Leg == Infinite ? Infinite : Lasting + Leg;
    TowardClear = IfLeg < IfNoMore;
    Bound = std::max(Bound, std::min(IfNoMore, IfLeg));
  }
  if (Plans) {
    // Per plan S of clear cells still to fire: a way that fires exactly
    // those lands on each of them and an exit, and a cell that no clear of
    // S covers keeps its visit to the end once landed on. So the visits of
    // now outside S's areas, and the fewest new cells outside them on a
    // connected set over the start, the clear cells of S, some of the cells
    // every way lands on and an exit, stand at the exit entry.
    std::fill(std::begin(PlanTreeOf), std::end(PlanTreeOf), 0);
    // Levels where these trees seldom raise a bound stop paying for them.
    if (PlanTreeTried >= PlanTreeTrial && PlanTreeHelped * 50 < PlanTreeTried) UsePlanTrees = false;
    const bool PlanTrees = UsePlanTrees && WithTree && (Above < 0 || Bound <= Above);
    // Each tree only raises its plan's value, so only the plan that gives
    // the least needs one: the trees are worked out one at a time, for the
    // least plan not yet treed, until the least has its tree.
    size_t Chosen = 0;
    int32_t WithPlans = ClearPlanBound(Config, PlanByCover, IfNoMore, IfLeg, PlanTreeOf,
                                       PlanAhead, false, &Chosen);
    const int32_t Plain = WithPlans;
    uint32_t Treed = 0;
    while (PlanTrees && WithPlans != Infinite && Chosen != 0 && !((Treed >> Chosen) & 1u) &&
           (Above < 0 || WithPlans <= Above)) {
      const size_t S = Chosen;
      int32_t Standing = 0;
      for (size_t Cover = 0; Cover < PlanSets; Cover++)
        if (!(Cover & S)) Standing += PlanByCover[Cover];
      for (const int32_t i : PlainCells) WeightPlan[i] = !At[i]->Visited && !(CoverOf[i] & S);
      int32_t Sure = 0;
      for (const int32_t i : MustCells) {
        Sure += WeightPlan[i];
        WeightPlan[i] = 0;
      }
      PlanTerms.clear();
      for (size_t t = 0; t + 1 < Terms.size() && t < PlanMustTerminals; t++)
        PlanTerms.push_back(Terms[t]);
      for (size_t q = 0; q < ClearCells.size(); q++)
        if ((S >> q) & 1u) PlanTerms.push_back({ClearCells[q]});
      PlanTerms.push_back(Terms.back());
      if (!Treed) FindGates(Start);
      // One of S's clear cells fires last: after it, the cells of its area
      // that the walk lands on count as well.
      int32_t Cost = Infinite;
      for (size_t q = 0; q < ClearCells.size(); q++)
        if ((S >> q) & 1u)
          Cost = std::min(Cost, GatedCost(Start, PlanTerms, WeightPlan, static_cast<int32_t>(q), Cost));
      Treed |= uint32_t{1} << S;
      PlanTreeOf[S] = Cost == Infinite ? Infinite : Standing + Sure + Cost;
      WithPlans = ClearPlanBound(Config, PlanByCover, IfNoMore, IfLeg, PlanTreeOf, PlanAhead,
                                 true, &Chosen);
    }
    if (Treed) {
      PlanTreeTried++;
      const bool Helped = WithPlans > std::max(Bound, Plain);
      if (Helped) PlanTreeHelped++;
      // The first state treed is the start's: a level where the trees do
      // not raise its bound is left without them.
      if (PlanTreeTried == 1 && !Helped) UsePlanTrees = false;
    }
    Bound = std::max(Bound, WithPlans);
    if (Bound == Infinite && !Approx) return Infinite;
  }
  if (Approx) {
    if (Bound > Above) return LowerBound(Start, Config, WithTree, -1, ClearsOnly);
    StarSettled++;
    LastAhead = 0;  // not wanted: the bound is not over Above
    return Bound;
  }
  // For the order of the queue only: the hops still to go, by way of a clear
  // cell when the bound counts on one.
  // Either leg can be out of reach (Infinite): the sum stops there rather
  // than overflowing.
  if (PlanAhead != Infinite) {
    // The hops of the way through the arrangements that fires the clear
    // cells the bound counts on: it sees heights and effects still to fire.
    LastAhead = PlanAhead;
    return Bound;
  }
  // Both walks depend on the arrangement alone: kept per arrangement.
  int32_t* Known = nullptr;
  if (Config != None) {
    if (AheadOf.size() < static_cast<size_t>(ConfigCount) * 2)
      AheadOf.resize(static_cast<size_t>(ConfigCount) * 2, -1);
    Known = &AheadOf[static_cast<size_t>(Config) * 2 + (TowardClear ? 1 : 0)];
    if (*Known >= 0) {
      LastAhead = *Known;
      return Bound;
    }
  }
  if (TowardClear) {
    const int64_t Ahead = int64_t{Walk(Here, TWalk::HopsToClear, Clearable)} +
                          Walk(Clears, TWalk::HopsToExit, Clearable);
    LastAhead = static_cast<int32_t>(std::min<int64_t>(Ahead, Infinite));
  } else {
    LastAhead = Walk(Here, TWalk::HopsToExit, Clearable);
  }
  if (Known) *Known = LastAhead;
  return Bound;
}

uint32_t TSearch::NextStamp() {
  // Two fresh values, S and S + 1, neither of them 0 (what Stamp starts as).
  if (StampNow >= std::numeric_limits<uint32_t>::max() - 2) {
    std::fill(Stamp.begin(), Stamp.end(), 0);
    StampNow = 0;
  }
  StampNow += 2;
  return StampNow - 1;
}

uint32_t TSearch::AddNode(const TNode& Node, const uint64_t* NodeVisits) {
  Nodes.push_back(Node);
  if (NodeVisits)
    Visits.insert(Visits.end(), NodeVisits, NodeVisits + VWords);
  else
    Visits.insert(Visits.end(), VWords, 0);
  return static_cast<uint32_t>(Nodes.size() - 1);
}

}  // namespace quendal::search
