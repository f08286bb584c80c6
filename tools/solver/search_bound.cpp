// Phase 1's tables for the lower bound (TTables): the cells that every path
// from an arrangement to an exit lands on (FindMustFire), the clear plans
// (FindClearPlans), and the sweep of visits a clear cell wipes on every path
// (SweepDoomed).
#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <type_traits>

#include "search.h"

namespace quendal::search {

void TSearch::FindMustFire(const std::vector<std::vector<uint32_t>>& Into,
                           const std::vector<uint8_t>& EntersExit) {
  // The greatest solution of
  //   Must(A) = {} when a hop from A enters an exit, else
  //   Must(A) = the intersection over A's hops A -> B of {B's cell} + Must(B),
  // found by lowering every arrangement from "all cells" until nothing
  // changes. The cells watched are all cells when the table fits in its
  // budget, else the special cells only.
  const size_t Budget = size_t{64} << 20;
  Watched.clear();
  WatchBit.assign(CellCount, -1);
  if (static_cast<size_t>(ConfigCount) * WordsFor(CellCount) * 8 <= Budget) {
    for (int32_t i = 0; i < CellCount; i++) Watched.push_back(i);
  } else if (static_cast<size_t>(ConfigCount) * TWords * 8 <= Budget) {
    Watched = SpecialCells;
  } else {
    return;
  }
  for (size_t k = 0; k < Watched.size(); k++) WatchBit[Watched[k]] = static_cast<int32_t>(k);
  MWords = WordsFor(Watched.size());
  MustCount = ConfigCount;
  Must.assign(static_cast<size_t>(ConfigCount) * MWords, ~uint64_t{0});
  std::vector<uint8_t> Queued(ConfigCount, 1);
  std::vector<uint32_t> Todo;
  Todo.reserve(ConfigCount);
  for (uint32_t Id = ConfigCount; Id-- > 0;) Todo.push_back(Id);  // the deepest first
  std::vector<uint64_t> New(MWords);
  size_t Next = 0;
  while (Next < Todo.size()) {
    const uint32_t Id = Todo[Next++];
    Queued[Id] = 0;
    if (EntersExit[Id]) {
      std::fill(New.begin(), New.end(), 0);
    } else {
      std::fill(New.begin(), New.end(), ~uint64_t{0});
      for (int d = 0; d < 4; d++) {
        const uint32_t To = Succ[Id * 4 + d];
        if (To == None) continue;
        const uint64_t* ToMust = &Must[To * MWords];
        const int32_t Bit = WatchBit[static_cast<int32_t>(KeyOf(To)[0])];
        for (size_t w = 0; w < MWords; w++) {
          uint64_t Landed = 0;
          if (Bit >= 0 && static_cast<size_t>(Bit) / 64 == w) Landed = uint64_t{1} << (Bit % 64);
          New[w] &= Landed | ToMust[w];
        }
      }
    }
    uint64_t* Mine = &Must[Id * MWords];
    if (std::equal(New.begin(), New.end(), Mine)) continue;
    std::copy(New.begin(), New.end(), Mine);
    for (const uint32_t From : Into[Id])
      if (!Queued[From]) {
        Queued[From] = 1;
        Todo.push_back(From);
      }
    if (Next > (1u << 20) && Next * 2 > Todo.size()) {  // keep the list from growing without end
      Todo.erase(Todo.begin(), Todo.begin() + static_cast<std::ptrdiff_t>(Next));
      Next = 0;
    }
  }
  // Arrangements that never reach an exit keep "all cells"; they are not live.
  MustKnown = true;
}

void TSearch::FindClearPlans(const std::vector<std::vector<uint32_t>>& Into,
                             const std::vector<uint8_t>& EntersExit) {
  // Count at the exit entry of a path on from an arrangement: the plain cells
  // still visited then. Cut the path at its clear firings into segments; in
  // each, only the last stretch with no other firing (one arrangement of
  // heights and fired cells, where the cheapest walk lands on no cell twice)
  // is counted, and a landing there only on a cell that no clear still to
  // fire (in S) covers, so that it is certainly still visited at the end.
  // Each cell is counted in one segment only:
  //  - way 0: in the segment of the last clear firing that covers it; cells
  //    no clear of S covers, in the first segment;
  //  - way 1: the same, but cells that no fired clear covers in the last
  //    segment;
  //  - way 2: only cells covered by the clear that opened their segment.
  //    Visits of now that no clear of S covers stand at the end and are
  //    never counted here, so the search adds them (ClearPlanBound).
  // A node is (arrangement, S still to fire, the clear that opened the
  // segment or 0, counting yet); the tables are the fewest counted landings
  // to an exit entry, by a 0-1 search backwards from the exit entries.
  const size_t K = ClearCells.size();
  if (K == 0 || K > MaxPlanClears || !LiveKnown) return;
  const size_t NS = size_t{1} << K, NK = K + 1;
  const size_t Per = NS * NK * 2;
  const size_t Budget = size_t{96} << 20;
  // The three tables take a byte per node; the work lists of the search
  // below, a few entries of four bytes per node.
  if (static_cast<size_t>(ConfigCount) * Per * 11 > Budget) return;
  PlanSets = NS;
  PlanSegs = NK;
  ClearOf.assign(CellCount, -1);
  SpecialOf.assign(CellCount, -1);
  CoverOf.assign(CellCount, 0);
  for (size_t k = 0; k < SpecialCells.size(); k++) SpecialOf[SpecialCells[k]] = static_cast<int32_t>(k);
  for (size_t q = 0; q < K; q++) {
    ClearOf[ClearCells[q]] = static_cast<int32_t>(q);
    for (const int32_t p : ClearPlains[q]) CoverOf[p] |= static_cast<uint8_t>(1u << q);
  }
  FiredClears.assign(ConfigCount, 0);
  for (uint32_t Id = 0; Id < ConfigCount; Id++)
    for (size_t q = 0; q < K; q++)
      if (TestBit(KeyOf(Id) + 1, static_cast<size_t>(SpecialOf[ClearCells[q]])))
        FiredClears[Id] |= static_cast<uint8_t>(1u << q);
  std::vector<uint8_t> IsPlain(CellCount, 0);
  for (const int32_t i : PlainCells) IsPlain[i] = 1;

  auto NodeOf = [&](uint32_t A, size_t S, size_t Seg, size_t Counting) {
    return ((static_cast<size_t>(A) * NS + S) * NK + Seg) * 2 + Counting;
  };
  // The last segment, from the arrangement its clear cell just fired in to
  // the exit, also has a tree (heights ignored, no cell counted twice): over
  // the cells every path from there lands on and an exit, counting the cells
  // the way counts (ways 0 and 2: the clear's area; way 1: also the cells
  // no fired clear covers). That segment counts at least the more of its
  // first stretch and its tree.
  std::vector<uint8_t> LastTree[2];
  LastTree[0].assign(ConfigCount, 0);
  LastTree[1].assign(ConfigCount, 0);
  {
    std::vector<uint8_t> Weight(CellCount, 0);
    TTreeTerms Terms;
    for (uint32_t X = 0; X < ConfigCount; X++) {
      if (!Live[X]) continue;
      const auto Cell = static_cast<int32_t>(KeyOf(X)[0]);
      const int32_t Clear = ClearOf[Cell];
      if (Clear < 0 || !((FiredClears[X] >> Clear) & 1u)) continue;
      Load(X, nullptr);
      // The bound's terminals for X, and its walls (Bounds.CellGraph). The
      // small tree: there are many such arrangements.
      TBoundAsk Ask;
      Ask.WithTree = true;
      Ask.Terminals = SmallTreeTerminals;
      if (BoundOf(Cell, X, Ask, &Terms).Value == Infinite) continue;
      for (int Kind = 0; Kind < 2; Kind++) {
        for (const int32_t i : PlainCells) {
          const uint8_t Cover = CoverOf[i];
          Weight[i] = ((Cover >> Clear) & 1u) || (Kind == 1 && !(Cover & FiredClears[X]));
        }
        int32_t Sure = 0;
        for (const int32_t i : Terms.Must) {
          Sure += Weight[i];
          Weight[i] = 0;
        }
        const int32_t Tree =
            Bounds.SteinerCost(*this, Bounds.CellGraph(*this), Cell, Terms.Groups, Weight, nullptr);
        if (Tree != Infinite)
          LastTree[Kind][X] = static_cast<uint8_t>(std::min<int32_t>(Sure + Tree, PlanFar - 1));
      }
    }
  }
  // Dijkstra over the values, which stay below PlanFar: a list for each.
  std::vector<std::vector<uint32_t>> Todo(PlanFar);
  for (int Way = 0; Way < 3; Way++) {
    std::vector<uint8_t>& Value = PlanTable[Way];
    Value.assign(static_cast<size_t>(ConfigCount) * Per, PlanFar);
    auto Lower = [&](size_t Node, uint8_t V, bool) {
      if (V >= Value[Node]) return;
      Value[Node] = V;
      Todo[V].push_back(static_cast<uint32_t>(Node));
    };
    // What a landing on plain cell Cell costs, in a segment opened by Seg
    // (0: none yet), with S still to fire and Fired already fired.
    auto Cost = [&](int32_t Cell, size_t S, size_t Seg, uint8_t Fired) -> uint8_t {
      if (!IsPlain[Cell]) return 0;
      const uint8_t Cover = CoverOf[Cell];
      if (Cover & S) return 0;  // a clear still to fire may wipe it
      const bool Opened = Seg > 0 && ((Cover >> (Seg - 1)) & 1u);
      switch (Way) {
        case 0: return Seg == 0 || Opened;
        case 1: return Opened || (S == 0 && !(Cover & Fired));
        default: return Opened;
      }
    };
    for (uint32_t A = 0; A < ConfigCount; A++) {
      if (!EntersExit[A]) continue;
      for (size_t Seg = 0; Seg < NK; Seg++)
        for (size_t Counting = 0; Counting < 2; Counting++) Lower(NodeOf(A, 0, Seg, Counting), 0, false);
    }
    for (size_t Level = 0; Level < Todo.size(); Level++)
    for (size_t Next = 0; Next < Todo[Level].size(); Next++) {
      const size_t Node = Todo[Level][Next];
      const uint8_t V = Value[Node];
      if (V != Level) continue;  // lowered since
      const size_t Counting = Node % 2;
      const size_t Seg = (Node / 2) % NK;
      const size_t S = (Node / (2 * NK)) % NS;
      const auto B = static_cast<uint32_t>(Node / Per);
      const auto Cell = static_cast<int32_t>(KeyOf(B)[0]);
      const int32_t Special = SpecialOf[Cell];
      for (const uint32_t A : Into[B]) {
        const bool Fires =
            Special >= 0 && !TestBit(KeyOf(A) + 1, static_cast<size_t>(Special)) &&
            TestBit(KeyOf(B) + 1, static_cast<size_t>(Special));
        if (!Fires) {
          if (Counting) {
            const uint8_t W = Cost(Cell, S, Seg, FiredClears[A]);
            Lower(NodeOf(A, S, Seg, 1), static_cast<uint8_t>(std::min(V + W, PlanFar - 1)), W != 0);
          } else {
            Lower(NodeOf(A, S, Seg, 0), V, false);
          }
          continue;
        }
        const int32_t Clear = ClearOf[Cell];
        if (Clear < 0) {  // a raise, lower or exit: the counted stretch ends at it
          if (!Counting) {
            Lower(NodeOf(A, S, Seg, 0), V, false);
            Lower(NodeOf(A, S, Seg, 1), V, false);
          }
          continue;
        }
        // The clear opens the segment of B and its counted stretch; before
        // it, it was still to fire.
        if (!Counting || Seg != static_cast<size_t>(Clear) + 1) continue;
        const size_t Before = S | (size_t{1} << Clear);
        // B opens the last segment: its tree holds too.
        const uint8_t Here = S == 0 ? std::max(V, LastTree[Way == 1][B]) : V;
        for (size_t Prev = 0; Prev < NK; Prev++) {
          if (Prev > 0 && !((FiredClears[A] >> (Prev - 1)) & 1u)) continue;
          Lower(NodeOf(A, Before, Prev, 0), Here, false);
          Lower(NodeOf(A, Before, Prev, 1), Here, false);
        }
      }
    }
    for (auto& List : Todo) List.clear();
  }
  // The fewest hops from (arrangement, S) to an exit entry firing exactly
  // the clear cells of S: how far a plan is, to order equal bounds.
  PlanHops.assign(static_cast<size_t>(ConfigCount) * NS, UINT16_MAX);
  std::deque<uint32_t> Hops;
  for (uint32_t A = 0; A < ConfigCount; A++)
    if (EntersExit[A]) {
      PlanHops[static_cast<size_t>(A) * NS] = 1;
      Hops.push_back(A * static_cast<uint32_t>(NS));
    }
  while (!Hops.empty()) {
    const size_t Node = Hops.front();
    Hops.pop_front();
    const auto B = static_cast<uint32_t>(Node / NS);
    const size_t S = Node % NS;
    const uint16_t Next = static_cast<uint16_t>(std::min<int32_t>(PlanHops[Node] + 1, UINT16_MAX - 1));
    const auto Cell = static_cast<int32_t>(KeyOf(B)[0]);
    const int32_t Clear = ClearOf[Cell];
    for (const uint32_t A : Into[B]) {
      size_t Before = S;
      if (Clear >= 0 && !((FiredClears[A] >> Clear) & 1u) && ((FiredClears[B] >> Clear) & 1u))
        Before |= size_t{1} << Clear;
      const size_t From = static_cast<size_t>(A) * NS + Before;
      if (PlanHops[From] <= Next) continue;
      PlanHops[From] = Next;
      Hops.push_back(static_cast<uint32_t>(From));
    }
  }
  PlanCount = ConfigCount;
}

void TSearch::SweepDoomed(uint32_t Config) {
  if (!MustKnown || Config >= MustCount) return;
  const uint64_t* Needed = &Must[static_cast<size_t>(Config) * MWords];
  for (size_t k = 0; k < ClearCells.size(); k++) {
    const int32_t i = ClearCells[k];
    const int32_t Bit = WatchBit[i];
    if (Bit < 0 || !TestBit(Needed, static_cast<size_t>(Bit))) continue;
    if (Scratch.Cell(i / Cols, i % Cols).Triggered) continue;
    for (const int32_t p : ClearPlains[k]) {
      TCell& C = Scratch.Cell(p / Cols, p % Cols);
      if (!C.Visited) continue;
      C.Visited = false;
      Scratch.VisitCount--;
    }
  }
}

}  // namespace quendal::search
