// The solver's lower bound (lower_bound.h): the walks, the bound of a
// state from its parts, the gates and the clear plans' part. The trees
// themselves are in steiner_tree.cpp.
#include "lower_bound.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace quendal::search {

void TLowerBound::Prepare(const TTables& T, const TMap& Level) {
  const int32_t N = T.CellCount;
  HeightMax.assign(N, 0);
  Blocked.assign(N + 1, 0);
  Blocked[N] = 1;  // where the neighbours off the grid lead
  // The heights and blocked cells that Of does not work out again.
  for (int32_t i = 0; i < N; i++) {
    const TCell& C = Level.Cell(i / T.Cols, i % T.Cols);
    HeightMax[i] = C.Height;
    Blocked[i] = C.Kind == ckWall || C.Height < 1;
  }
  BlockedStart = -1;
  WeightLasting.assign(N, 0);
  WeightAll.assign(N, 0);
  WeightLeg.assign(N, 0);
  WeightPlan.assign(N, 0);
  Stamp.assign(N, 0);
  const int32_t Both = 2 * N;
  LayerWall.assign(static_cast<size_t>(Both) + 1, 1);
  LayerWeight.assign(static_cast<size_t>(Both), 0);
  // The walks' work tables hold either graph; the level lists of
  // NearestCost and Relax, each node twice at most.
  TargetMark.assign(Both, 0);
  Seen.assign(Both, 0);
  Dist.assign(Both, 0);
  LevelNow.assign(2 * static_cast<size_t>(Both), 0);
  LevelNext.assign(2 * static_cast<size_t>(Both), 0);
  for (auto& Memos : TreeMemos) Memos.clear();
  for (auto& Memos : OlderMemos) Memos.clear();
  KeepCellTrees = true;
  CellTreesAsked = CellTreesFound = 0;
}

TTreeGraph TLowerBound::CellGraph(const TTables& T) const {
  return TTreeGraph{T.CellCount, 4, T.Neighbours.data(), Blocked.data(), true};
}

uint64_t TLowerBound::Bytes() const {
  // The kept trees: each key's words, its entry and the table's bucket.
  const uint64_t PerTree = TreeKeyWords * sizeof(uint64_t) + sizeof(std::vector<uint64_t>) +
                           sizeof(TTreeMemo) + 4 * sizeof(void*);
  return static_cast<uint64_t>(AheadOf.capacity() * sizeof(AheadOf[0])) +
         (TreeMemos[0].size() + TreeMemos[1].size() + OlderMemos[0].size() +
          OlderMemos[1].size()) *
             PerTree;
}

int32_t TLowerBound::Walk(const TTables& T, const TBoundState& S, const std::vector<int32_t>& From,
                          TWalk Kind, uint32_t Clearable, const std::vector<int32_t>& Clears) {
  if (T.Grid.Fits() && Kind != TWalk::LastingVisits && Kind != TWalk::AllVisits) {
    // The same search over the grid's bits. An unused exit can be stepped
    // on if it can stand high enough, blocked or not.
    uint64_t Start[TGridBits::MaxWords] = {}, Free[TGridBits::MaxWords] = {},
             Paid[TGridBits::MaxWords] = {}, Goal[TGridBits::MaxWords] = {},
             Open[TGridBits::MaxWords];
    const size_t W = T.Grid.WordCount();
    auto Put = [](uint64_t* Bits, int32_t i) { Bits[i / 64] |= uint64_t{1} << (i % 64); };
    for (const int32_t i : From) Put(Start, i);
    std::copy(OpenBits, OpenBits + W, Open);
    for (const int32_t e : T.ExitIndex) {
      if (S.At[e]->Triggered) continue;
      if (Kind != TWalk::HopsToClear) Put(Goal, e);
      if (HeightMax[e] >= 1) Put(Open, e);
    }
    if (Kind == TWalk::HopsToClear)
      for (const int32_t i : Clears) Put(Goal, i);  // the unfired clear cells
    if (Kind == TWalk::LegVisits) {
      T.Grid.Pack(WeightLeg.data(), true, Paid);
      for (size_t w = 0; w < W; w++) {
        Paid[w] &= Open[w];
        Free[w] = Open[w] & ~Paid[w];
      }
    } else {
      std::copy(Open, Open + W, Paid);  // each hop costs 1
    }
    return T.Grid.Cheapest(Start, 0, Free, Paid, Goal);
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
    const int32_t r = i / T.Cols, c = i % T.Cols;
    const TCell& Here = S.Map.Cell(r, c);
    const bool Reached = Kind == TWalk::HopsToClear ? Stamp[i] == Clearable + 1
                                                     : Here.Kind == ckExit && !Here.Triggered;
    if (Reached) return Dist[i];
    static constexpr int32_t dR[] = {1, 0, -1, 0};
    static constexpr int32_t dC[] = {0, 1, 0, -1};
    for (int d = 0; d < 4; d++) {
      const int32_t nr = r + dR[d], nc = c + dC[d];
      if (!S.Map.InGrid(nr, nc)) continue;
      const TCell& Next = S.Map.Cell(nr, nc);
      const int32_t n = nr * T.Cols + nc;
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

TBound TLowerBound::Of(const TTables& T, const TBoundState& S, const TBoundAsk& Ask,
                       TBoundTrials& Trials, TTreeTerms* TermsOut) {
  const int32_t Start = S.Start;
  const uint32_t Config = S.Config;
  const bool WithTree = Ask.WithTree;
  int32_t Above = Ask.Above;
  TBound Result;
  // Cells that an unfired clear cell may still reset: their visits may not
  // last. Stamp holds Clearable for them (and Clearable + 1 for the unfired
  // clear cells themselves, the targets of the hop count below).
  const uint32_t Clearable = NextStamp();
  std::vector<int32_t>& Clears = ClearSources;
  Clears.clear();
  const TCell* const* At = S.At;
  for (size_t k = 0; k < T.ClearCells.size(); k++) {
    const int32_t i = T.ClearCells[k];
    if (At[i]->Triggered) continue;
    for (const int32_t p : T.ClearPlains[k]) Stamp[p] = Clearable;
    Clears.push_back(i);
  }
  for (const int32_t i : Clears) Stamp[i] = Clearable + 1;

  // Cells no hop can ever land on again: walls, and cells too low even if
  // every raise cell still to fire over them fired. Once no clear cell is
  // left to fire, unused exits are left out too: counts then only grow, so
  // a walk ends at the first exit it enters, by a last hop from a neighbour
  // that can stand high enough (the exit group below). While one is left, a
  // path may go through an exit that shuts (over the limit) and win later
  // with fewer visits, after the clear: the walks may cross exits then.
  // Only the cells that raise and lower cells reach change height, and only
  // those and the exits change whether they are blocked; the others keep
  // what Prepare set, but for the start of the last call, set back here.
  const bool ExitsEnd = Clears.empty();
  for (const int32_t i : T.MutableCells) HeightMax[i] = At[i]->Height;
  for (size_t r = 0; r < T.RaiseSpecials.size(); r++)
    if (!At[T.SpecialCells[T.RaiseSpecials[r]]]->Triggered)
      for (const int32_t i : T.RaiseAreas[r]) HeightMax[i]++;
  auto Block = [&](int32_t i) {
    const TCell& C = *At[i];
    Blocked[i] = C.Kind == ckWall || HeightMax[i] < 1 || (ExitsEnd && C.Kind == ckExit && !C.Triggered);
  };
  if (BlockedStart >= 0) Block(BlockedStart);
  for (const int32_t i : T.ChangingCells) Block(i);
  Blocked[Start] = 0;
  BlockedStart = Start;
  if (T.Grid.Fits()) T.Grid.Pack(Blocked.data(), false, OpenBits);
  int32_t Lasting = 0;
  const bool Plans = Config != None && Config < T.PlanCount;
  int32_t PlanByCover[1 << MaxPlanClears] = {};
  for (const int32_t i : T.PlainCells) {
    const TCell& C = *At[i];
    const bool Clearing = Stamp[i] == Clearable;
    if (C.Visited && !Clearing) Lasting++;
    if (Plans && C.Visited) PlanByCover[T.CoverOf[i]]++;
    WeightLasting[i] = !C.Visited & !Clearing;
    WeightAll[i] = !C.Visited;
    WeightLeg[i] = !C.Visited | Clearing;
  }

  // The cells that every path from here to an exit lands on: their new
  // visits count for certain, so the tree below gets them for free; the
  // farthest few of them, and the unused exits, are its terminals.
  std::vector<int32_t>& MustCells = Terms.Must;
  std::vector<std::vector<int32_t>>& Groups = Terms.Groups;
  Groups.clear();
  MustCells.clear();
  if (T.MustKnown && Config != None && Config < T.MustCount) {
    const uint64_t* Needed = &T.Must[static_cast<size_t>(Config) * T.MWords];
    for (size_t w = 0; w < T.MWords; w++)
      for (uint64_t Bits = Needed[w]; Bits; Bits &= Bits - 1) {
        const size_t k = w * 64 + static_cast<size_t>(__builtin_ctzll(Bits));
        if (k < T.Watched.size() && !Blocked[T.Watched[k]]) MustCells.push_back(T.Watched[k]);
      }
  }
  int32_t SureLasting = 0, SureAll = 0;
  for (const int32_t i : MustCells) {
    SureLasting += WeightLasting[i];
    SureAll += WeightAll[i];
    WeightLasting[i] = WeightAll[i] = 0;
  }
  const bool Tree = WithTree && !MustCells.empty();
  if (Tree) {
    RootDist.resize(static_cast<size_t>(T.CellCount));
    const std::vector<int32_t> RootOnly{Start};
    Distances(T, CellGraph(T), RootOnly, WeightLasting, RootDist.data());
    std::vector<int32_t> Order = MustCells;
    std::sort(Order.begin(), Order.end(), [&](int32_t A, int32_t B) {
      return RootDist[A] != RootDist[B] ? RootDist[A] > RootDist[B] : A < B;
    });
    // Cells next to each other add little: take the farthest, then keep
    // only cells that are not neighbours of one taken.
    for (const int32_t i : Order) {
      if (Groups.size() >= Ask.Terminals) {
        Result.Cut = true;
        break;
      }
      bool Near = false;
      for (const auto& Group : Groups)
        if (std::abs(Group[0] / T.Cols - i / T.Cols) + std::abs(Group[0] % T.Cols - i % T.Cols) <= 1)
          Near = true;
      if (!Near) Groups.push_back({i});
    }
  }
  std::vector<int32_t> ExitCells;
  for (const int32_t e : T.ExitIndex) {
    const TCell& Exit = *At[e];
    if (Exit.Triggered || HeightMax[e] < 1) continue;
    int32_t Lowest = Exit.Height;
    for (const int32_t k : T.LowerersOf[e]) {
      const int32_t m = T.SpecialCells[k];
      if (!At[m]->Triggered) Lowest--;
    }
    const int32_t r = e / T.Cols, c = e % T.Cols;
    static constexpr int32_t dR[] = {1, 0, -1, 0};
    static constexpr int32_t dC[] = {0, 1, 0, -1};
    for (int d = 0; d < 4; d++) {
      const int32_t nr = r + dR[d], nc = c + dC[d];
      if (!S.Map.InGrid(nr, nc)) continue;
      const int32_t n = nr * T.Cols + nc;
      if (!Blocked[n] && HeightMax[n] + 1 >= Lowest) ExitCells.push_back(n);
    }
  }
  if (ExitCells.empty()) return Result;
  Groups.push_back(std::move(ExitCells));
  if (TermsOut) *TermsOut = Terms;

  // Three bounds, each of which the count at the exit cannot beat:
  //  - the lasting visits and the fewest lasting new ones on a walk from here
  //    over every terminal;
  //  - if no clear cell fires again: every visit now, and the fewest new ones;
  //  - if one does, the last to fire starts a leg to the exit on which every
  //    plain cell ends up visited: the lasting visits and the cheapest leg.
  // The first always holds, and one of the other two must.
  const std::vector<int32_t> Here{Start};
  // With Above, the trees may come back as any tree no dearer than what
  // keeps their part of the bound at Above (Approx): the bound grows with
  // them, so if it is still no more than Above the least trees give no
  // more either; if it is more, it is worked out again exactly.
  bool Approx = false;
  // Levels where the cheap trees seldom settle it stop trying them.
  if (Trials.UseStar && Trials.StarTried >= TBoundTrials::StarTrial &&
      Trials.StarSettled * 10 < Trials.StarTried)
    Trials.UseStar = false;
  if (!Trials.UseStar) Above = -1;
  if (Above >= 0) Trials.StarTried++;
  const int32_t WalkCap = Above < 0 ? -1 : std::max(Above - Lasting - SureLasting, -1);
  const int32_t Walked = SteinerCost(T, CellGraph(T), Start, Groups, WeightLasting,
                                     Tree ? RootDist.data() : nullptr, WalkCap);
  if (Walked == Infinite) return Result;  // no unused exit within reach
  Approx |= Walked <= WalkCap;
  int32_t Bound = Lasting + SureLasting + Walked;
  bool TowardClear = false;
  int32_t IfNoMore = 0, IfLeg = 0, PlanAhead = Infinite;
  if (!Clears.empty()) {
    const int32_t NoMoreCap = Above < 0 || Bound > Above
                                  ? -1
                                  : std::max(Above - S.Map.VisitCount - SureAll, -1);
    // A parked state can only beat the one standing in for it by way of a
    // clear cell: on every path that fires none, the smaller set's count is
    // no higher at each exit entry. Those paths are left out of its bound.
    const int32_t NoMore =
        Ask.ClearsOnly ? Infinite
                       : SteinerCost(T, CellGraph(T), Start, Groups, WeightAll, nullptr, NoMoreCap);
    Approx |= NoMore != Infinite && NoMore <= NoMoreCap;
    const int32_t Leg = Walk(T, S, Clears, TWalk::LegVisits, Clearable, Clears);
    IfNoMore = NoMore == Infinite ? Infinite : S.Map.VisitCount + SureAll + NoMore;
    IfLeg = Leg == Infinite ? Infinite : Lasting + Leg;
    TowardClear = IfLeg < IfNoMore;
    Bound = std::max(Bound, std::min(IfNoMore, IfLeg));
  }
  if (Plans) {
    // Per plan S of clear cells still to fire: a path that fires exactly
    // those lands on each of them and an exit, and a cell that no clear of
    // S covers keeps its visit to the end once landed on. So the visits of
    // now outside S's areas, and the fewest new cells outside them on a
    // connected set over the start, the clear cells of S, some of the cells
    // every path lands on and an exit, stand at the exit entry.
    int32_t PlanTreeOf[1 << MaxPlanClears] = {};
    // Levels where these trees seldom raise a bound stop paying for them.
    if (Trials.PlanTreeTried >= TBoundTrials::PlanTreeTrial &&
        Trials.PlanTreeHelped * 50 < Trials.PlanTreeTried)
      Trials.UsePlanTrees = false;
    const bool PlanTrees = Trials.UsePlanTrees && WithTree && (Above < 0 || Bound <= Above);
    // Each tree only raises its plan's value, so only the plan that gives
    // the least needs one: the trees are worked out one at a time, for the
    // least plan not yet treed, until the least has its tree.
    TPlanBound Planned = ClearPlanBound(T, Config, PlanByCover, IfNoMore, IfLeg, PlanTreeOf, false);
    const int32_t Plain = Planned.Value;
    std::vector<TGate> Gates;
    uint32_t Treed = 0;
    while (PlanTrees && Planned.Value != Infinite && Planned.Chosen != 0 &&
           !((Treed >> Planned.Chosen) & 1u) && (Above < 0 || Planned.Value <= Above)) {
      const size_t Plan = Planned.Chosen;
      int32_t Standing = 0;
      for (size_t Cover = 0; Cover < T.PlanSets; Cover++)
        if (!(Cover & Plan)) Standing += PlanByCover[Cover];
      for (const int32_t i : T.PlainCells) WeightPlan[i] = !At[i]->Visited && !(T.CoverOf[i] & Plan);
      int32_t Sure = 0;
      for (const int32_t i : MustCells) {
        Sure += WeightPlan[i];
        WeightPlan[i] = 0;
      }
      PlanTerms.clear();
      for (size_t t = 0; t + 1 < Groups.size() && t < PlanMustTerminals; t++)
        PlanTerms.push_back(Groups[t]);
      for (size_t q = 0; q < T.ClearCells.size(); q++)
        if ((Plan >> q) & 1u) PlanTerms.push_back({T.ClearCells[q]});
      PlanTerms.push_back(Groups.back());
      if (!Treed) Gates = FindGates(T, S);
      // One of S's clear cells fires last: after it, the cells of its area
      // that the walk lands on count as well.
      int32_t Cost = Infinite;
      for (size_t q = 0; q < T.ClearCells.size(); q++)
        if ((Plan >> q) & 1u)
          Cost = std::min(Cost, GatedCost(T, Start, PlanTerms, WeightPlan, static_cast<int32_t>(q),
                                          Gates, Cost));
      Treed |= uint32_t{1} << Plan;
      PlanTreeOf[Plan] = Cost == Infinite ? Infinite : Standing + Sure + Cost;
      Planned = ClearPlanBound(T, Config, PlanByCover, IfNoMore, IfLeg, PlanTreeOf, true);
    }
    if (Treed) {
      Trials.PlanTreeTried++;
      const bool Helped = Planned.Value > std::max(Bound, Plain);
      if (Helped) Trials.PlanTreeHelped++;
      // The first state treed is the start's: a level where the trees do
      // not raise its bound is left without them.
      if (Trials.PlanTreeTried == 1 && !Helped) Trials.UsePlanTrees = false;
    }
    PlanAhead = Planned.Hops;
    Bound = std::max(Bound, Planned.Value);
    if (Bound == Infinite && !Approx) return Result;
  }
  if (Approx) {
    if (Bound > Above) {
      TBoundAsk Exact = Ask;
      Exact.Above = -1;
      return Of(T, S, Exact, Trials, TermsOut);
    }
    Trials.StarSettled++;
    Result.Value = Bound;  // Ahead is not wanted: the bound is not over Above
    return Result;
  }
  // For the order of the queue only: the hops still to go, by way of a clear
  // cell when the bound counts on one.
  // Either leg can be out of reach (Infinite): the sum stops there rather
  // than overflowing.
  if (PlanAhead != Infinite) {
    // The hops of the path through the arrangements that fires the clear
    // cells the bound counts on: it sees heights and effects still to fire.
    Result.Value = Bound;
    Result.Ahead = PlanAhead;
    return Result;
  }
  // Both walks depend on the arrangement alone: kept per arrangement.
  int32_t* Known = nullptr;
  if (Config != None) {
    if (AheadOf.size() < static_cast<size_t>(T.ConfigCount) * 2)
      AheadOf.resize(static_cast<size_t>(T.ConfigCount) * 2, -1);
    Known = &AheadOf[static_cast<size_t>(Config) * 2 + (TowardClear ? 1 : 0)];
    if (*Known >= 0) {
      Result.Value = Bound;
      Result.Ahead = *Known;
      return Result;
    }
  }
  if (TowardClear) {
    const int64_t Ahead = int64_t{Walk(T, S, Here, TWalk::HopsToClear, Clearable, Clears)} +
                          Walk(T, S, Clears, TWalk::HopsToExit, Clearable, Clears);
    Result.Ahead = static_cast<int32_t>(std::min<int64_t>(Ahead, Infinite));
  } else {
    Result.Ahead = Walk(T, S, Here, TWalk::HopsToExit, Clearable, Clears);
  }
  if (Known) *Known = Result.Ahead;
  Result.Value = Bound;
  return Result;
}

uint32_t TLowerBound::NextStamp() {
  // Two fresh values, S and S + 1, neither of them 0 (what Stamp starts as).
  if (StampNow >= std::numeric_limits<uint32_t>::max() - 2) {
    std::fill(Stamp.begin(), Stamp.end(), 0);
    StampNow = 0;
  }
  StampNow += 2;
  return StampNow - 1;
}

std::vector<TGate> TLowerBound::FindGates(const TTables& T, const TBoundState& S) const {
  const int32_t Start = S.Start;
  // A hop lands on c from a neighbour n only if c's height is at least 1
  // and at most n's height + 1 then. c's height is never below its height
  // now less the lower cells still to fire over it, n's never above
  // HeightMax (every raise over it fired); heights change only by the
  // raise and lower cells, each once. So with every effect still to fire,
  // a neighbour lets c be landed on when Low(c) - 1 <= HeightMax(n); c is
  // gated by an effect cell e when, with e left out, no neighbour does, or
  // c cannot reach height 1.
  std::vector<TGate> Gates;
  const TCell* const* At = S.At;
  const int32_t* Near = T.Neighbours.data();
  for (int32_t c = 0; c < T.CellCount; c++) {
    if (Blocked[c] || c == Start) continue;
    const TCell& C = *At[c];
    int32_t Lowers = 0;
    for (const int32_t k : T.LowerersOf[c])
      if (!At[T.SpecialCells[k]]->Triggered) Lowers++;
    const int32_t Low = C.Height - Lowers;
    // Only a cell that a lower or raise cell must open can be gated: one
    // that some neighbour can climb onto with a step to spare, whatever
    // else happens, is not. Count the neighbours that let it be landed on
    // with every effect, and those with none to spare.
    int32_t Open = 0, Tight = 0;
    int32_t OpenAt = -1;
    for (int d = 0; d < 4; d++) {
      const int32_t n = Near[c * 4 + d];
      if (n == T.CellCount || At[n]->Kind == ckWall) continue;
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
      for (const int32_t k : T.RaisersOf[c])
        if (!At[T.SpecialCells[k]]->Triggered) Effect = T.SpecialCells[k];
    // A lower over c that it needs to come down to a neighbour's reach.
    if (Effect < 0 && Tight == Open)
      for (const int32_t k : T.LowerersOf[c])
        if (!At[T.SpecialCells[k]]->Triggered) Effect = T.SpecialCells[k];
    // A raise that lifts the one neighbour that can reach c.
    if (Effect < 0 && Open == 1 && Tight == 1)
      for (const int32_t k : T.RaisersOf[OpenAt])
        if (!At[T.SpecialCells[k]]->Triggered) Effect = T.SpecialCells[k];
    if (Effect < 0 || Effect == c) continue;
    bool Found = false;
    for (TGate& G : Gates)
      if (G.Effect == Effect) {
        G.Cells.push_back(c);
        Found = true;
      }
    if (!Found && Gates.size() < MaxGates) Gates.push_back(TGate{Effect, {c}});
  }
  return Gates;
}

TPlanBound ClearPlanBound(const TTables& T, uint32_t Config, const int32_t* ByCover,
                          int32_t IfNoMore, int32_t IfLeg, const int32_t* TreeOf, bool WithTrees) {
  TPlanBound Result;
  if (Config >= T.PlanCount) {
    Result.Value = 0;
    return Result;
  }
  const size_t NS = T.PlanSets, NK = T.PlanSegs;
  const size_t Unfired = (NS - 1) & ~static_cast<size_t>(T.FiredClears[Config]);
  for (size_t S = Unfired;; S = (S - 1) & Unfired) {
    // The visits of now that no clear of S covers stand at the end.
    int32_t Standing = 0;
    for (size_t Cover = 0; Cover < NS; Cover++)
      if (!(Cover & S)) Standing += ByCover[Cover];
    const size_t Node = ((static_cast<size_t>(Config) * NS + S) * NK) * 2 + 1;
    int32_t Here = S == 0 ? IfNoMore : WithTrees ? std::max(IfLeg, TreeOf[S]) : IfLeg;
    for (int Way = 0; Way < 3 && Here != Infinite; Way++) {
      const uint8_t V = T.PlanTable[Way][Node];
      if (V == PlanFar)
        Here = Infinite;
      else
        Here = std::max(Here, (Way == 2 ? Standing : 0) + V);
    }
    const uint16_t Far = T.PlanHops[static_cast<size_t>(Config) * NS + S];
    const int32_t Away = Far == UINT16_MAX ? Infinite : Far;
    if (Here < Result.Value || (Here == Result.Value && Away < Result.Hops)) {
      Result.Value = Here;
      Result.Chosen = S;
      Result.Hops = Away;
    }
    if (S == 0) break;
  }
  return Result;
}

}  // namespace quendal::search
