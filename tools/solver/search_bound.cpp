// The solver's lower bound: which special cells every way to an exit must
// fire, and the fewest new visits of a connected walk that reaches them all
// and an exit (a Steiner tree over the cells, by subsets of terminals).
#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <type_traits>

#include "search.h"

namespace quendal::search {

namespace {

constexpr int32_t Far = Infinite / 4;  // "unreachable" in the tables, safe to add

constexpr int32_t dR[] = {1, 0, -1, 0};
constexpr int32_t dC[] = {0, 1, 0, -1};

// Row[v] = min(Row[v], A[v] + B[v] - Step[v]) for every cell, four cells
// at a time in the lanes of a vector.
using TLanes = int32_t __attribute__((vector_size(16)));

void LowerBySplit(int32_t* Row, const int32_t* A, const int32_t* B, const int32_t* Step, size_t N) {
  size_t v = 0;
  for (; v + 4 <= N; v += 4) {
    TLanes a, b, r, w;
    std::memcpy(&a, A + v, sizeof a);
    std::memcpy(&b, B + v, sizeof b);
    std::memcpy(&r, Row + v, sizeof r);
    std::memcpy(&w, Step + v, sizeof w);
    const TLanes Sum = a + b - w;
    const TLanes Less = Sum < r;  // all ones where the sum is lower
    r = (Sum & Less) | (r & ~Less);
    std::memcpy(Row + v, &r, sizeof r);
  }
  for (; v < N; v++) Row[v] = std::min(Row[v], A[v] + B[v] - Step[v]);
}

// Row[v] = Far where Wall[v] (all ones there, else 0) or Row[v] > Far.
void CutToFar(int32_t* Row, const int32_t* Wall, size_t N) {
  const TLanes Top = {Far, Far, Far, Far};
  size_t v = 0;
  for (; v + 4 <= N; v += 4) {
    TLanes r, b;
    std::memcpy(&r, Row + v, sizeof r);
    std::memcpy(&b, Wall + v, sizeof b);
    const TLanes Out = (r > Top) | b;
    r = (Top & Out) | (r & ~Out);
    std::memcpy(Row + v, &r, sizeof r);
  }
  for (; v < N; v++)
    if (Wall[v] || Row[v] > Far) Row[v] = Far;
}

}  // namespace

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
  // Count at the exit entry of a way on from an arrangement: the plain cells
  // still visited then. Cut the way at its clear firings into segments; in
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
  // the cells every way from there lands on and an exit, counting the cells
  // the way counts (ways 0 and 2: the clear's area; way 1: also the cells
  // no fired clear covers). That segment counts at least the more of its
  // first stretch and its tree.
  std::vector<uint8_t> LastTree[2];
  LastTree[0].assign(ConfigCount, 0);
  LastTree[1].assign(ConfigCount, 0);
  {
    std::vector<uint8_t> Weight(CellCount, 0);
    for (uint32_t X = 0; X < ConfigCount; X++) {
      if (!Live[X]) continue;
      const auto Cell = static_cast<int32_t>(KeyOf(X)[0]);
      const int32_t Clear = ClearOf[Cell];
      if (Clear < 0 || !((FiredClears[X] >> Clear) & 1u)) continue;
      Load(X, nullptr);
      // Sets Blocked, MustCells and the terminals (Groups) for X.
      // The small tree: there are many such arrangements.
      TreeTerminals = SmallTreeTerminals;
      const int32_t Reach = LowerBound(Cell, X, true);
      TreeTerminals = MaxMarkerTerminals;
      if (Reach == Infinite) continue;
      for (int Kind = 0; Kind < 2; Kind++) {
        for (const int32_t i : PlainCells) {
          const uint8_t Cover = CoverOf[i];
          Weight[i] = ((Cover >> Clear) & 1u) || (Kind == 1 && !(Cover & FiredClears[X]));
        }
        int32_t Sure = 0;
        for (const int32_t i : MustCells) {
          Sure += Weight[i];
          Weight[i] = 0;
        }
        int32_t Nearest = 0;
        const int32_t Tree = SteinerCost(Cell, Groups, Weight, false, Nearest);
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

int32_t TSearch::ClearPlanBound(uint32_t Config, const int32_t* ByCover, int32_t IfNoMore,
                                int32_t IfLeg, const int32_t* TreeOf, int32_t& Hops,
                                bool WithTrees, size_t* Chosen) const {
  Hops = Infinite;
  if (Config >= PlanCount) return 0;
  const size_t NS = PlanSets, NK = PlanSegs;
  const size_t Unfired = (NS - 1) & ~static_cast<size_t>(FiredClears[Config]);
  int32_t Best = Infinite;
  for (size_t S = Unfired;; S = (S - 1) & Unfired) {
    // The visits of now that no clear of S covers stand at the end.
    int32_t Standing = 0;
    for (size_t Cover = 0; Cover < NS; Cover++)
      if (!(Cover & S)) Standing += ByCover[Cover];
    const size_t Node = ((static_cast<size_t>(Config) * NS + S) * NK) * 2 + 1;
    int32_t Here = S == 0 ? IfNoMore : WithTrees ? std::max(IfLeg, TreeOf[S]) : IfLeg;
    for (int Way = 0; Way < 3 && Here != Infinite; Way++) {
      const uint8_t V = PlanTable[Way][Node];
      if (V == PlanFar)
        Here = Infinite;
      else
        Here = std::max(Here, (Way == 2 ? Standing : 0) + V);
    }
    const uint16_t Far = PlanHops[static_cast<size_t>(Config) * NS + S];
    const int32_t Away = Far == UINT16_MAX ? Infinite : Far;
    if (Here < Best || (Here == Best && Away < Hops)) {
      Best = Here;
      if (Chosen) *Chosen = S;
      Hops = Away;
    }
    if (S == 0) break;
  }
  return Best;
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

void TSearch::PackBits(const std::vector<uint8_t>& Weight, uint64_t* Free, uint64_t* Paid) const {
  Grid.Pack(Weight.data(), true, Paid);
  for (size_t w = 0; w < Grid.WordCount(); w++) {
    Free[w] = OpenBits[w] & ~Paid[w];
    Paid[w] &= OpenBits[w];
  }
}

void TSearch::Distances(const std::vector<int32_t>& Sources, const std::vector<uint8_t>& Weight,
                        int32_t* Into) {
  std::fill(Into, Into + GraphNodes, Far);
  for (const int32_t i : Sources)
    if (!GraphWall[i]) Into[i] = Weight[i];
  Relax(Weight, Into);
}

int32_t TSearch::NearestCost(int32_t Root, const std::vector<int32_t>& Targets,
                             const std::vector<uint8_t>& Weight) {
  if (Grid.Fits() && GraphNear == Neighbours.data()) {
    // The same search over the grid's bits, a level's cells at once.
    uint64_t From[TGridBits::MaxWords] = {}, Free[TGridBits::MaxWords], Paid[TGridBits::MaxWords],
        Goal[TGridBits::MaxWords] = {};
    PackBits(Weight, Free, Paid);
    From[Root / 64] |= uint64_t{1} << (Root % 64);
    for (const int32_t i : Targets) Goal[i / 64] |= uint64_t{1} << (i % 64);
    return Grid.Cheapest(From, Weight[Root], Free, Paid, Goal);
  }
  // A 0-1 breadth-first search, level by level (a level grows while it is
  // worked through, as in Relax), that stops at the first target met: it
  // is the cheapest.
  if (++TargetNow == 0) {
    std::fill(TargetMark.begin(), TargetMark.end(), 0);
    TargetNow = 1;
  }
  for (const int32_t i : Targets) TargetMark[i] = TargetNow;
  if (++SeenNow == 0) {
    std::fill(Seen.begin(), Seen.end(), 0);
    SeenNow = 1;
  }
  int32_t* Now = LevelNow.data();
  int32_t* Next = LevelNext.data();
  size_t NowSize = 0, NextSize = 0;
  const int32_t* Near = GraphNear;
  const int Degree = GraphDegree;
  const uint8_t* Wall = GraphWall;  // off the grid too
  const uint8_t* Step = Weight.data();
  int32_t Level = Weight[Root];
  Dist[Root] = Level;
  Seen[Root] = SeenNow;
  Now[NowSize++] = Root;
  // The degree as a constant, so that the cells' loop unrolls.
  auto Visit = [&](auto Of, int32_t i) {
    for (int d = 0; d < Of; d++) {
      const int32_t n = Near[i * Of + d];
      if (Wall[n]) continue;
      const int32_t Candidate = Level + Step[n];
      if (Seen[n] == SeenNow && Dist[n] <= Candidate) continue;
      Seen[n] = SeenNow;
      Dist[n] = Candidate;
      if (Step[n])
        Next[NextSize++] = n;
      else
        Now[NowSize++] = n;
    }
  };
  for (;;) {
    for (size_t k = 0; k < NowSize; k++) {
      const int32_t i = Now[k];
      if (Dist[i] != Level) continue;  // lowered since it was put here
      if (TargetMark[i] == TargetNow) return Level;
      if (Degree == 4)
        Visit(std::integral_constant<int, 4>{}, i);
      else
        Visit(std::integral_constant<int, LayerDegree>{}, i);
    }
    if (NextSize == 0) return Infinite;
    std::swap(Now, Next);
    NowSize = NextSize;
    NextSize = 0;
    Level++;
  }
}

void TSearch::Relax(const std::vector<uint8_t>& Weight, int32_t* Into, int32_t Upto) {
  if (Grid.Fits() && GraphNear == Neighbours.data()) {
    // The same over the grid's bits, a value's cells at once.
    if (PackedWeight == &Weight) {
      Grid.Relax(Into, PackedFree, PackedPaid, Upto, Far, RelaxSeeds);
      return;
    }
    uint64_t Free[TGridBits::MaxWords], Paid[TGridBits::MaxWords];
    PackBits(Weight, Free, Paid);
    Grid.Relax(Into, Free, Paid, Upto, Far, RelaxSeeds);
    return;
  }
  // Level by level: values only grow by 0 or 1 per step, so the cells that
  // start at a value (chained per value) and the ones lowered to it are
  // worked through together, the level growing while it is worked through;
  // a cell met again after it was lowered further is skipped. A cell is
  // lowered to a value at most once per level, so each level's list holds
  // at most twice the cells.
  const int32_t N = GraphNodes;
  int32_t Low = Far, High = -1;
  for (int32_t i = 0; i < N; i++) {
    const int32_t v = Into[i];
    Low = std::min(Low, v);
    High = std::max(High, v < Far ? v : -1);
  }
  if (High < 0) return;
  const auto Levels = static_cast<size_t>(High - Low + 1);
  LevelStart.assign(Levels, N);  // per value: its first cell, N for none
  if (LevelFill.size() < static_cast<size_t>(N)) LevelFill.resize(static_cast<size_t>(N));
  for (int32_t i = N; i-- > 0;)
    if (Into[i] < Far) {
      const auto v = static_cast<size_t>(Into[i] - Low);
      LevelFill[static_cast<size_t>(i)] = LevelStart[v];  // the next cell of the value
      LevelStart[v] = static_cast<size_t>(i);
    }
  int32_t* Now = LevelNow.data();
  int32_t* Next = LevelNext.data();
  size_t NowSize = 0, NextSize = 0;
  const int32_t* Near = GraphNear;
  const int Degree = GraphDegree;
  const uint8_t* Wall = GraphWall;  // off the grid too
  const uint8_t* Step = Weight.data();
  const size_t* Chain = LevelFill.data();
  // The degree as a constant, so that the cells' loop unrolls.
  auto SpreadBy = [&](auto Of, int32_t i, int32_t Value) {
    for (int d = 0; d < Of; d++) {
      const int32_t n = Near[i * Of + d];
      if (Wall[n]) continue;
      const int32_t Candidate = Value + Step[n];
      if (Candidate >= Into[n]) continue;
      Into[n] = Candidate;
      if (Step[n])
        Next[NextSize++] = n;
      else
        Now[NowSize++] = n;
    }
  };
  auto Spread = [&](int32_t i, int32_t Value) {
    if (Degree == 4)
      SpreadBy(std::integral_constant<int, 4>{}, i, Value);
    else
      SpreadBy(std::integral_constant<int, LayerDegree>{}, i, Value);
  };
  for (int32_t Value = Low; Value <= Upto; Value++) {
    const auto v = static_cast<size_t>(Value - Low);
    if (v < Levels) {
      for (size_t i = LevelStart[v]; i != static_cast<size_t>(N); i = Chain[i])
        if (Into[i] == Value) Spread(static_cast<int32_t>(i), Value);
    } else if (NowSize == 0) {
      break;
    }
    for (size_t k = 0; k < NowSize; k++) {
      const int32_t i = Now[k];
      if (Into[i] == Value) Spread(i, Value);  // else lowered since it was put here
    }
    std::swap(Now, Next);
    NowSize = NextSize;
    NextSize = 0;
  }
}

int32_t TSearch::SteinerCost(int32_t Root, const std::vector<std::vector<int32_t>>& Terms,
                             const std::vector<uint8_t>& Weight, bool RootDistReady,
                             int32_t& Nearest, int32_t Cap, int32_t Below) {
  const size_t K = Terms.size();
  Nearest = Infinite;
  if (K == 0) return 0;
  const auto N = static_cast<size_t>(GraphNodes);
  if (K == 1 && !RootDistReady) {
    Nearest = NearestCost(Root, Terms[0], Weight);
    return Nearest;
  }
  // The weights as bits, packed once for every relaxing of this tree.
  struct TPacked {
    const std::vector<uint8_t>*& For;
    ~TPacked() { For = nullptr; }
  } Packed{PackedWeight};
  if (Grid.Fits() && GraphNear == Neighbours.data()) {
    PackBits(Weight, PackedFree, PackedPaid);
    PackedWeight = &Weight;
  }
  if (!RootDistReady) {
    RootDist.resize(N);
    const std::vector<int32_t> RootOnly{Root};
    Distances(RootOnly, Weight, RootDist.data());
  }
  int32_t Closest = Far;
  for (const int32_t i : Terms[K - 1]) Closest = std::min(Closest, RootDist[i]);
  if (Closest >= Far) return Infinite;
  Nearest = Closest;
  if (K == 1) return Closest;
  // Table[Set][v]: the fewest weight-1 cells of a connected set holding v
  // and a cell of each group in Set.
  const size_t Full = (size_t{1} << K) - 1;
  Table.resize((Full + 1) * N);
  WideWeight.assign(Weight.begin(), Weight.end());
  WideBlocked.resize(N);
  for (size_t v = 0; v < N; v++) WideBlocked[v] = GraphWall[v] ? -1 : 0;
  for (size_t j = 0; j < K; j++) {
    int32_t* Row = &Table[(size_t{1} << j) * N];
    Distances(Terms[j], Weight, Row);
    int32_t Nearest = Far;
    for (const int32_t i : Terms[j]) Nearest = std::min(Nearest, RootDist[i]);
    if (Nearest >= Far) return Infinite;  // a terminal out of reach
  }
  // The star of cheapest walks from the root and from each group to one
  // cell is a tree (its cells counted once at most): if it is cheap enough,
  // the least tree is too. Either way no value of the table over the star's
  // cost can lead to the least tree (merging and relaxing only add to a
  // value), so the relaxing stops there.
  int64_t Star = Far;
  const auto Shared = static_cast<int64_t>(K);
  for (size_t v = 0; v < N; v++) {
    if (GraphWall[v] || RootDist[v] >= Far) continue;
    int64_t Sum = int64_t{RootDist[v]} - Shared * Weight[v];
    for (size_t j = 0; j < K; j++) Sum += Table[(size_t{1} << j) * N + v];
    Star = std::min(Star, Sum);
  }
  if (Cap >= 0 && Star <= Cap) return static_cast<int32_t>(Star);
  // A merged value is no less than either part's, so a tree under Below
  // is built only of values under it too.
  const auto Upto = static_cast<int32_t>(std::min<int64_t>({Star, int64_t{Below} - 1, Far}));
  int32_t Best = Far;
  for (size_t Set = 3; Set <= Full; Set++) {
    if (std::popcount(Set) < 2) continue;
    int32_t* Row = &Table[Set * N];
    const size_t Low = Set & (~Set + 1);
    // Split Set into two parts meeting at v; the part with the lowest group
    // is enumerated, so each split is tried once. Cell by cell within a
    // split, so that the loop runs over whole rows at a time. A sum of two
    // unreachable values stays in range and is cut back to Far after, so
    // that sums over many groups cannot overflow.
    std::fill(Row, Row + N, Far);
    const int32_t* Step = WideWeight.data();
    for (size_t Part = (Set - 1) & Set; Part; Part = (Part - 1) & Set) {
      if (!(Part & Low)) continue;
      const int32_t* A = &Table[Part * N];
      const int32_t* B = &Table[(Set ^ Part) * N];
      LowerBySplit(Row, A, B, Step, N);
    }
    CutToFar(Row, WideBlocked.data(), N);
    if (Set == Full) {
      // The root joins the tree at the cell where that costs least.
      for (size_t v = 0; v < N; v++)
        if (Row[v] < Far && RootDist[v] < Far)
          Best = std::min(Best, Row[v] + RootDist[v] - Weight[v]);
    } else {
      Relax(Weight, Row, Upto);
    }
  }
  return Best >= Far ? Infinite : Best;
}

void TSearch::FindGates(int32_t Start) {
  // A hop lands on c from a neighbour n only if c's height is at least 1
  // and at most n's height + 1 then. c's height is never below its height
  // now less the lower cells still to fire over it, n's never above
  // HeightMax (every raise over it fired); heights change only by the
  // raise and lower cells, each once. So with every effect still to fire,
  // a neighbour lets c be landed on when Low(c) - 1 <= HeightMax(n); c is
  // gated by an effect cell e when, with e left out, no neighbour does, or
  // c cannot reach height 1.
  Gates.clear();
  TCell* const* At = ScratchCell.data();
  const int32_t* Near = Neighbours.data();
  for (int32_t c = 0; c < CellCount; c++) {
    if (Blocked[c] || c == Start) continue;
    const TCell& C = *At[c];
    int32_t Lowers = 0;
    for (const int32_t k : LowerersOf[c])
      if (!At[SpecialCells[k]]->Triggered) Lowers++;
    const int32_t Low = C.Height - Lowers;
    // Only a cell that a lower or raise cell must open can be gated: one
    // that some neighbour can climb onto with a step to spare, whatever
    // else happens, is not. Count the neighbours that let it be landed on
    // with every effect, and those with none to spare.
    int32_t Open = 0, Tight = 0;
    int32_t OpenAt = -1;
    for (int d = 0; d < 4; d++) {
      const int32_t n = Near[c * 4 + d];
      if (n == CellCount || At[n]->Kind == ckWall) continue;
      if (Low - 1 <= HeightMax[n]) {
        Open++;
        OpenAt = n;
        if (Low - 1 == HeightMax[n]) Tight++;
      }
    }
    if (Open == 0) continue;  // no neighbour lets it be landed on at all
    int32_t Effect = -1;
    // A raise over c that it needs to reach height 1.
    if (HeightMax[c] == 1)
      for (const int32_t k : RaisersOf[c])
        if (!At[SpecialCells[k]]->Triggered) Effect = SpecialCells[k];
    // A lower over c that it needs to come down to a neighbour's reach.
    if (Effect < 0 && Tight == Open)
      for (const int32_t k : LowerersOf[c])
        if (!At[SpecialCells[k]]->Triggered) Effect = SpecialCells[k];
    // A raise that lifts the one neighbour that can reach c.
    if (Effect < 0 && Open == 1 && Tight == 1)
      for (const int32_t k : RaisersOf[OpenAt])
        if (!At[SpecialCells[k]]->Triggered) Effect = SpecialCells[k];
    if (Effect < 0 || Effect == c) continue;
    bool Found = false;
    for (TGate& G : Gates)
      if (G.Effect == Effect) {
        G.Cells.push_back(c);
        Found = true;
      }
    if (!Found && Gates.size() < MaxGates) Gates.push_back(TGate{Effect, {c}});
  }
}

int32_t TSearch::GatedCost(int32_t Root, const std::vector<std::vector<int32_t>>& Terms,
                           const std::vector<uint8_t>& Weight, int32_t Last, int32_t Below) {
  int32_t Near = 0;
  const int32_t N = CellCount;
  // Upper layer: cell + N. A terminal may be landed on before the last
  // clear or after it: a group of both its cells; the clear itself and the
  // exit group are on the upper layer only.
  const int32_t LastCell = ClearCells[static_cast<size_t>(Last)];
  for (int32_t i = 0; i < N; i++) {
    const bool Again = PlainBitAt[i] >= 0 && ((CoverOf[i] >> Last) & 1u);
    LayerWeight[i] = Weight[i];
    LayerWeight[i + N] = static_cast<uint8_t>(std::min(1, Weight[i] + (Again ? 1 : 0)));
    LayerWall[i] = LayerWall[i + N] = Blocked[i];
  }
  // The root is counted where the walk comes back over it, if it does.
  LayerWeight[Root] = 0;
  // The tree is rooted at the clear cell's upper node (see below); the
  // start is a terminal in its place.
  LayerTerms.clear();
  LayerTerms.push_back({Root, Root + N});
  for (size_t t = 0; t + 1 < Terms.size(); t++) {
    if (Terms[t].size() == 1 && Terms[t][0] == LastCell) continue;
    std::vector<int32_t> Group;
    for (const int32_t c : Terms[t]) {
      Group.push_back(c);
      Group.push_back(c + N);
    }
    LayerTerms.push_back(std::move(Group));
  }
  // The exit group, on the upper layer, stays last (SteinerCost joins the
  // root to it); it is put back after the gates' terminals each time.
  std::vector<int32_t> Exits;
  for (const int32_t c : Terms.back()) Exits.push_back(c + N);
  GraphNodes = 2 * N;
  GraphDegree = LayerDegree;
  GraphNear = LayerNear.data();
  GraphWall = LayerWall.data();
  auto Cut = [&](int32_t c, uint8_t To) { LayerWall[c] = LayerWall[c + N] = To; };
  const size_t Kept = LayerTerms.size();
  const size_t Choices = size_t{1} << Gates.size();
  int32_t Best = Below;
  for (size_t Take = 0; Take < Choices; Take++) {
    // Bit g set: gate g's effect cell is a terminal and its cells are open;
    // clear: its cells are left out.
    for (size_t g = 0; g < Gates.size(); g++) {
      const int32_t e = Gates[g].Effect;
      if ((Take >> g) & 1u)
        LayerTerms.push_back({e, e + N});
      else
        for (const int32_t c : Gates[g].Cells) Cut(c, 1);
    }
    LayerTerms.push_back(Exits);
    // The tree grows from the clear cell's upper node: a tree joined to
    // the start at any node could count the way from there to the start
    // twice, where it runs with the way to a terminal.
    const int32_t Cost = SteinerCost(LastCell + N, LayerTerms, LayerWeight, false, Near, -1, Best);
    Best = std::min(Best, Cost);
    LayerTerms.resize(Kept);
    for (const TGate& G : Gates)
      for (const int32_t c : G.Cells) Cut(c, 0);  // none was blocked
  }
  UseCellGraph();
  return Best;
}

}  // namespace quendal::search
