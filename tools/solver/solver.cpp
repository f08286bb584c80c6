// The search (docs/solver.md). Phase 1 (RunPhase1) is a breadth-first
// search over the arrangements of the level alone, visited sets left out:
// it finds every arrangement play can reach, the hops between them, those
// from which an exit can still be entered (Live), and per arrangement the
// facts the bound and the pruning read (search_bound.cpp). Phase 2 (Run) is
// a best-first search over whole states (arrangement and visited set), the
// open list (TOpenList) ordered by an admissible lower bound on the count at
// the exit entry (TLowerBound): the first exit entry taken from it has the
// lowest count of all. A state is dropped when a kept one dominates it
// (TKeptStore), parked where a path may shut an exit on purpose, and never
// stored where no exit can be entered from its arrangement.
#include "solver.h"

#include <algorithm>
#include <deque>
#include <unordered_set>
#include <string>

#include "search.h"
#include "world/e_map.h"
#include "world/e_player.h"

namespace quendal {

namespace search {

namespace {

// Marks every arrangement from which one of Todo's can be reached, going
// backwards over the hops of phase 1 (Into); Todo's own are marked already.
void MarkBackwards(const std::vector<std::vector<uint32_t>>& Into, std::vector<uint8_t>& Marked,
                   std::deque<uint32_t>& Todo) {
  while (!Todo.empty()) {
    const uint32_t Id = Todo.front();
    Todo.pop_front();
    for (const uint32_t From : Into[Id])
      if (!Marked[From]) {
        Marked[From] = 1;
        Todo.push_back(From);
      }
  }
}

}  // namespace

void TSearch::RunPhase1(uint32_t Root) {
  // Visits are left out here; an exit is entered as if over the limit, so
  // that it shuts and play goes on: the arrangements found are every one that
  // play can reach, whatever the counts.
  std::vector<std::vector<uint32_t>> Into;  // per arrangement: where it is reached from
  std::vector<uint8_t> EntersExit;
  std::deque<uint32_t> Todo{Root};
  THopList ShutInto, ClearInto;  // hops that shut an exit, and that fire a clear cell
  auto Grow = [&] {
    Into.resize(ConfigCount);
    EntersExit.resize(ConfigCount, 0);
    Succ.resize(static_cast<size_t>(ConfigCount) * 4, None);
    ExitHop.resize(ConfigCount, -1);
  };
  Grow();
  while (!Todo.empty()) {
    const uint32_t Config = Todo.front();
    Todo.pop_front();
    Load(Config, nullptr);
    const auto Cell = static_cast<int32_t>(KeyOf(Config)[0]);
    const int32_t Row = Cell / Cols, Col = Cell % Cols;
    THopPlan Plans[4];
    for (int d = 0; d < 4; d++) {
      int32_t dRow, dCol;
      HopStep(AllHops[d], dRow, dCol);
      Plans[d] = PlanHop(Scratch, Row, Col, dRow, dCol);
    }
    for (int d = 0; d < 4; d++) {
      const THopPlan& Plan = Plans[d];
      if (!Plan.Moves) continue;
      Work += static_cast<uint64_t>(CellCount);
      Load(Config, nullptr);
      const TCell& Target = Scratch.Cell(Plan.Row, Plan.Col);
      const bool Clears = Target.Kind == ckClear && !Target.Triggered;
      Scratch.MarkVisited(Plan.Row, Plan.Col);
      Scratch.VisitCount = Infinite;  // over any limit
      const TEntryEffect Effect = Scratch.TriggerCell(Plan.Row, Plan.Col);
      if (Effect.Won || Effect.ExitShut) {
        EntersExit[Config] = 1;
        ExitHop[Config] = static_cast<int8_t>(d);
      }
      const bool Shuts = Effect.ExitShut;
      if (Effect.Won) {  // only a limit of the largest count lets the exit open
        ScratchFlat = true;
        continue;
      }
      bool Added;
      const uint32_t Next = FindOrAddConfig(Plan.Row * Cols + Plan.Col, Added);
      if (Added) {
        // No pruning from this phase then.
        if (ConfigCount > Options.MaxStates || OutOfRoom() || OutOfTime()) return;
        Grow();
        Todo.push_back(Next);
      }
      Into[Next].push_back(Config);
      Succ[static_cast<size_t>(Config) * 4 + d] = Next;
      if (Shuts) ShutInto.emplace_back(Config, Next);
      if (Clears) ClearInto.emplace_back(Config, Next);
    }
  }
  // Backwards from every arrangement with a hop into an exit.
  Live.assign(ConfigCount, 0);
  std::deque<uint32_t> Back;
  for (uint32_t Id = 0; Id < ConfigCount; Id++)
    if (EntersExit[Id]) {
      Live[Id] = 1;
      Back.push_back(Id);
    }
  MarkBackwards(Into, Live, Back);
  LiveKnown = true;
  FindShutThenClear(Into, ShutInto, ClearInto);
  Phase1Count = ConfigCount;
  FindMustFire(Into, EntersExit);
  FindClearPlans(Into, EntersExit);
}

int TSearch::Expand(uint32_t NodeIndex, TChild* Children, uint64_t* ChildBits,
                    int32_t Incumbent) {
  const TNode Node = Nodes[NodeIndex];
  // Phase 1 played every hop of every arrangement it found (with no limit
  // that an exit could open under): where a hop leads and what it fires
  // are known, and only the visits need working out.
  if (LiveKnown && Node.Config < Phase1Count && Base.VisitLimit < Infinite)
    return ExpandKnown(NodeIndex, Children, ChildBits, Incumbent);
  const auto Cell = static_cast<int32_t>(KeyOf(Node.Config)[0]);
  const int32_t Row = Cell / Cols, Col = Cell % Cols;
  const std::vector<uint64_t> Mine(VisitsOf(NodeIndex), VisitsOf(NodeIndex) + VWords);
  Load(Node.Config, Mine.data());
  THopPlan Plans[4];
  for (int d = 0; d < 4; d++) {
    int32_t dRow, dCol;
    HopStep(AllHops[d], dRow, dCol);
    Plans[d] = PlanHop(Scratch, Row, Col, dRow, dCol);
  }
  int Made = 0;
  for (int d = 0; d < 4; d++) {
    const THopPlan& Plan = Plans[d];
    if (!Plan.Moves) continue;  // a hop in place changes nothing
    TChild& Child = Children[Made];
    Child = TChild{};
    Child.Move = AllHops[d];
    Work += static_cast<uint64_t>(CellCount);
    Load(Node.Config, Mine.data());
    Scratch.MarkVisited(Plan.Row, Plan.Col);
    const TEntryEffect Effect = Scratch.TriggerCell(Plan.Row, Plan.Col);
    Child.Count = Scratch.VisitCount;
    Child.EntersExit = Effect.Won || Effect.ExitShut;
    Child.Won = Effect.Won;
    if (Effect.Won) {
      ScratchFlat = true;  // the level ends here; nothing goes on from it
      Made++;
      continue;
    }
    const int32_t Next = Plan.Row * Cols + Plan.Col;
    bool New;
    Child.Config = FindOrAddConfig(Next, New);
    if (LiveKnown && New) Live.push_back(1);  // not met in phase 1; kept to be safe
    Made++;
    if (LiveKnown && !Live[Child.Config]) continue;  // no exit can be entered from there
    SweepDoomed(Child.Config);
    uint64_t* Bits = &ChildBits[(Made - 1) * VWords];
    ExtractVisits(Bits);
    const TStandIn StandIn = Kept->Dominated(Child.Config, Bits, Incumbent);
    if (StandIn == TStandIn::Drop) continue;
    if (StandIn == TStandIn::Park) {
      if (Kept->Repeats(Child.Config, Bits)) continue;
      Child.Parked = true;
    }
    TBoundAsk Ask;
    Ask.ClearsOnly = Child.Parked;
    const TBound Bound = BoundOf(Next, Child.Config, Ask);
    if (Bound.Value == Infinite) continue;
    Child.Bound = Bound.Value;
    Child.Ahead = Bound.Ahead;
    Child.GoesOn = true;
  }
  return Made;
}

int TSearch::ExpandKnown(uint32_t NodeIndex, TChild* Children, uint64_t* ChildBits,
                         int32_t Incumbent) {
  const uint32_t Config = Nodes[NodeIndex].Config;
  const uint64_t* Fired = KeyOf(Config) + 1;
  const uint64_t* Mine = VisitsOf(NodeIndex);
  int32_t Count = 0;
  for (size_t w = 0; w < VWords; w++) Count += __builtin_popcountll(Mine[w]);
  int Made = 0;
  for (int d = 0; d < 4; d++) {
    const uint32_t To = Succ[static_cast<size_t>(Config) * 4 + d];
    if (To == None) continue;  // no hop (a hop in place changes nothing)
    TChild& Child = Children[Made];
    Child = TChild{};
    Child.Move = AllHops[d];
    Work += static_cast<uint64_t>(CellCount);
    uint64_t* Bits = &ChildBits[Made * VWords];
    std::copy(Mine, Mine + VWords, Bits);
    const auto Next = static_cast<int32_t>(KeyOf(To)[0]);
    Child.Count = Count;
    if (const int32_t p = PlainBitAt[Next]; p >= 0) {
      if (!TestBit(Bits, static_cast<size_t>(p))) {
        SetBit(Bits, static_cast<size_t>(p));
        Child.Count++;
      }
    } else if (const int32_t k = SpecialAt[Next]; k >= 0 && !TestBit(Fired, static_cast<size_t>(k))) {
      const auto Kind = Base.Cell(Next / Cols, Next % Cols).Kind;
      if (Kind == ckExit) {
        Child.EntersExit = true;
        Child.Won = Count <= Base.VisitLimit;
      } else if (Kind == ckClear) {
        const uint64_t* Wipe = &ClearAreaBits[static_cast<size_t>(ClearAt[Next]) * VWords];
        Child.Count = 0;
        for (size_t w = 0; w < VWords; w++) {
          Bits[w] &= ~Wipe[w];
          Child.Count += __builtin_popcountll(Bits[w]);
        }
      }
    }
    Made++;
    if (Child.Won) continue;  // the level ends here; nothing goes on from it
    Child.Config = To;
    if (!Live[To]) continue;  // no exit can be entered from there
    SweepDoomedBits(To, Bits);
    const TStandIn StandIn = Kept->Dominated(To, Bits, Incumbent);
    if (StandIn == TStandIn::Drop) continue;
    if (StandIn == TStandIn::Park) {
      if (Kept->Repeats(To, Bits)) continue;
      Child.Parked = true;
    }
    Load(To, Bits);
    TBoundAsk Ask;
    Ask.ClearsOnly = Child.Parked;
    const TBound Bound = BoundOf(Next, To, Ask);
    if (Bound.Value == Infinite) continue;
    Child.Bound = Bound.Value;
    Child.Ahead = Bound.Ahead;
    Child.GoesOn = true;
  }
  return Made;
}

void TSearch::SweepDoomedBits(uint32_t Config, uint64_t* Bits) const {
  // As SweepDoomed, on packed visits.
  if (!MustKnown || Config >= MustCount) return;
  const uint64_t* Needed = &Must[static_cast<size_t>(Config) * MWords];
  const uint64_t* Fired = KeyOf(Config) + 1;
  for (size_t k = 0; k < ClearCells.size(); k++) {
    const int32_t i = ClearCells[k];
    const int32_t Bit = WatchBit[i];
    if (Bit < 0 || !TestBit(Needed, static_cast<size_t>(Bit))) continue;
    if (TestBit(Fired, static_cast<size_t>(SpecialAt[i]))) continue;
    const uint64_t* Wipe = &ClearAreaBits[k * VWords];
    for (size_t w = 0; w < VWords; w++) Bits[w] &= ~Wipe[w];
  }
}

void TSearch::FindShutThenClear(const std::vector<std::vector<uint32_t>>& Into,
                                const THopList& ShutInto, const THopList& ClearInto) {
  // Backwards over the hops of phase 1, three times: the arrangements from
  // which a clear cell can fire and an exit be entered after it; those from
  // which a hop can shut an exit and lead to one of them; those from which a
  // clear cell can fire and lead to one of those.
  auto Mark = [&Into, this](const std::vector<std::pair<uint32_t, uint32_t>>& Hops,
                            const std::vector<uint8_t>& After) {
    std::vector<uint8_t> Marked(ConfigCount, 0);
    std::deque<uint32_t> Todo;
    for (const auto& [From, To] : Hops)
      if (After[To] && !Marked[From]) {
        Marked[From] = 1;
        Todo.push_back(From);
      }
    MarkBackwards(Into, Marked, Todo);
    return Marked;
  };
  // After the last clear cell fires, every cell landed on stays marked up
  // to the next exit entry: the fewest plain cells on a walk from it to an
  // exit (heights ignored) is the least count it can lead to there. A clear
  // cell can only bring the smaller set's count within the limit at an exit
  // if that is at most the limit, and the larger set's below it (so below
  // the limit) only if it is less than the limit.
  const int32_t Limit = Base.VisitLimit;
  std::vector<std::pair<uint32_t, uint32_t>> ToUnder, ToBelow;
  for (const auto& Hop : ClearInto) {
    // The hop lands on the clear cell: the piece's cell of where it leads.
    const int32_t Least = LeastToExit(static_cast<int32_t>(KeyOf(Hop.second)[0]));
    if (Least <= Limit) ToUnder.push_back(Hop);
    if (Least < Limit) ToBelow.push_back(Hop);
  }
  const std::vector<uint8_t> ClearThenExit = Mark(ToBelow, Live);
  ShutThenClear = Mark(ShutInto, ClearThenExit);
  ClearShutClear = Mark(ToUnder, ShutThenClear);
  ShutThenClearKnown = true;
}

int32_t TSearch::LeastToExit(int32_t From) {
  auto Found = LeastFrom.find(From);
  if (Found != LeastFrom.end()) return Found->second;
  // A 0-1 search over the cells that are not walls: landing on a plain cell
  // costs 1, on any other cell 0; it ends on entering an exit.
  std::vector<int32_t> Cost(static_cast<size_t>(CellCount), Infinite);
  std::deque<int32_t> Todo{From};
  Cost[From] = 0;
  int32_t Least = Infinite;
  while (!Todo.empty()) {
    const int32_t i = Todo.front();
    Todo.pop_front();
    const int32_t r = i / Cols, c = i % Cols;
    if (Base.Cells[r][c].Kind == ckExit && i != From) {
      Least = std::min(Least, Cost[i]);
      continue;
    }
    static constexpr int32_t dR[] = {1, 0, -1, 0};
    static constexpr int32_t dC[] = {0, 1, 0, -1};
    for (int d = 0; d < 4; d++) {
      const int32_t nr = r + dR[d], nc = c + dC[d];
      if (!Base.InGrid(nr, nc)) continue;
      const TCell& Next = Base.Cells[nr][nc];
      if (Next.Kind == ckWall) continue;
      const int32_t n = nr * Cols + nc;
      const int32_t Step = Next.Kind == ckPlain ? 1 : 0;
      if (Cost[i] + Step >= Cost[n]) continue;
      Cost[n] = Cost[i] + Step;
      if (Step == 0)
        Todo.push_front(n);
      else
        Todo.push_back(n);
    }
  }
  LeastFrom.emplace(From, Least);
  return Least;
}

void TSearch::Keep(uint32_t Config, const uint64_t* ChildVisitBits, uint32_t Node) {
  const bool Drop = Kept->Keep(Config, ChildVisitBits, Node, KeptDropped);
  for (const uint32_t Other : KeptDropped) (Drop ? Nodes[Other].Dropped : Nodes[Other].Parked) = true;
}

bool TSearch::WayOut(uint32_t From, const uint64_t* Mine, int32_t Clear, std::vector<int>& Hops,
                     uint32_t& End) {
  // A 0-1 search over the arrangements of phase 1, the fewest cells new to
  // Mine first. With Clear, it ends at the hop that fires that clear cell,
  // and landings in the clear's area are free (the clear wipes them); else
  // at a hop into an exit.
  std::vector<int32_t> PlainBit(CellCount, -1);
  for (size_t p = 0; p < PlainCells.size(); p++) PlainBit[PlainCells[p]] = static_cast<int32_t>(p);
  std::vector<uint8_t> Wiped(CellCount, 0);
  size_t ClearBit = 0;
  if (Clear >= 0) {
    for (const int32_t p : ClearPlains[static_cast<size_t>(Clear)]) Wiped[p] = 1;
    ClearBit = static_cast<size_t>(
        std::find(SpecialCells.begin(), SpecialCells.end(), ClearCells[static_cast<size_t>(Clear)]) -
        SpecialCells.begin());
  }
  std::vector<int32_t> Cost(Phase1Count, Infinite);
  std::vector<uint32_t> Back(Phase1Count, None);
  std::vector<int8_t> By(Phase1Count, -1);
  std::deque<uint32_t> Todo{From};
  Cost[From] = 0;
  uint32_t Found = None;
  int Last = -1;
  while (!Todo.empty() && Found == None) {
    const uint32_t Id = Todo.front();
    Todo.pop_front();
    if (Clear < 0) {
      if (ExitHop[Id] >= 0) {
        Found = Id;
        Last = ExitHop[Id];
        End = None;
      }
    } else if (!TestBit(KeyOf(Id) + 1, ClearBit)) {
      for (int d = 0; d < 4 && Found == None; d++) {
        const uint32_t To = Succ[static_cast<size_t>(Id) * 4 + d];
        if (To == None || To >= Phase1Count || !Live[To]) continue;
        if (static_cast<int32_t>(KeyOf(To)[0]) != ClearCells[static_cast<size_t>(Clear)]) continue;
        Found = Id;
        Last = d;
        End = To;
      }
    }
    if (Found != None) break;
    for (int d = 0; d < 4; d++) {
      const uint32_t To = Succ[static_cast<size_t>(Id) * 4 + d];
      if (To == None || To >= Phase1Count || !Live[To]) continue;
      const auto Cell = static_cast<int32_t>(KeyOf(To)[0]);
      const int32_t Bit = PlainBit[Cell];
      const int32_t Step =
          Bit >= 0 && !Wiped[Cell] && !TestBit(Mine, static_cast<size_t>(Bit)) ? 1 : 0;
      if (Cost[Id] + Step >= Cost[To]) continue;
      Cost[To] = Cost[Id] + Step;
      Back[To] = Id;
      By[To] = static_cast<int8_t>(d);
      if (Step)
        Todo.push_back(To);
      else
        Todo.push_front(To);
    }
  }
  if (Found == None) return false;
  Hops.assign(1, Last);
  for (uint32_t Id = Found; Id != From; Id = Back[Id]) Hops.push_back(By[Id]);
  std::reverse(Hops.begin(), Hops.end());
  return true;
}

uint32_t TSearch::Finish(uint32_t NodeIndex, int32_t Clear) {
  // The hops of phase 1's graph from the node's arrangement to an exit
  // entry, the fewest cells new to the node first, then played from the
  // node's state by the rules. With Clear, the way goes first to that clear
  // cell (the cells it wipes free on the way) and from there out.
  const TNode Node = Nodes[NodeIndex];
  if (!LiveKnown || Node.Config == None || Node.Config >= Phase1Count) return None;
  std::vector<uint64_t> Mine(VisitsOf(NodeIndex), VisitsOf(NodeIndex) + VWords);
  Load(Node.Config, Mine.data());
  auto Cell = static_cast<int32_t>(KeyOf(Node.Config)[0]);
  uint32_t Config = Node.Config;
  uint32_t Parent = NodeIndex;
  uint32_t Depth = Node.Depth;
  std::vector<int> Hops;
  for (int Leg = Clear >= 0 ? 0 : 1; Leg < 2; Leg++) {
    uint32_t End = None;
    if (!WayOut(Config, Mine.data(), Leg == 0 ? Clear : -1, Hops, End)) return None;
    for (const int d : Hops) {
      int32_t dRow, dCol;
      HopStep(AllHops[d], dRow, dCol);
      const THopPlan Plan = PlanHop(Scratch, Cell / Cols, Cell % Cols, dRow, dCol);
      if (!Plan.Moves) return None;  // cannot happen: phase 1 made this hop
      Scratch.MarkVisited(Plan.Row, Plan.Col);
      const TEntryEffect Effect = Scratch.TriggerCell(Plan.Row, Plan.Col);
      Cell = Plan.Row * Cols + Plan.Col;
      const bool Entered = Effect.Won || Effect.ExitShut;
      if (Effect.Won) ScratchFlat = true;
      // Only the hops are needed of the nodes on the way: they are never queued.
      Parent = AddNode(TNode{None, Parent, ++Depth, Scratch.VisitCount, AllHops[d], Entered, !Entered},
                       nullptr);
      if (Entered) return Parent;
    }
    if (End == None) return None;
    Config = End;
    ExtractVisits(Mine.data());
  }
  return None;
}

std::vector<THop> TSearch::PathTo(uint32_t Node) const {
  std::vector<THop> Path;
  for (uint32_t n = Node; Nodes[n].Parent != None; n = Nodes[n].Parent)
    Path.push_back(Nodes[n].Move);
  std::reverse(Path.begin(), Path.end());
  return Path;
}

bool TSearch::OutOfTime() {
  if (TimeUp) return true;
  if (Options.Seconds <= 0) return false;
  const int32_t Every = std::clamp(262144 / std::max(CellCount, 1), 1, 256);
  if (ClockCalls++ % static_cast<uint32_t>(Every) != 0) return false;
  TimeUp = std::chrono::steady_clock::now() >= Deadline;
  return TimeUp;
}

TBound TSearch::Retree(const TEntry& Top, uint32_t Config) {
  // Levels where the tree seldom moves a state back stop paying for it. A
  // small tree first; the large one only where the small one left cells
  // out. It seldom does better, but where it does it can decide the answer,
  // so only a level where it never does in a first trial stops paying for
  // it. A state the small tree moves back gets the large one when it comes
  // up again.
  Load(Config, VisitsOf(Top.Node));
  const auto Cell = static_cast<int32_t>(KeyOf(Config)[0]);
  TBound Tree{Top.Bound, Top.Ahead, Top.Large};
  // Only whether a tree is over Top.Bound matters here (the bound's
  // Above), except while the large tree is on trial: that counts how often
  // it beats the small one.
  TBoundAsk Ask;
  Ask.WithTree = true;
  Ask.Above =
      Trials.UseLargeTree && Trials.LargeTried < TBoundTrials::LargeTreeTrial ? -1 : Top.Bound;
  if (Top.Rough) {
    Ask.Terminals = SmallTreeTerminals;
    Tree = BoundOf(Cell, Config, Ask);
    Trials.TreeTried++;
    Trials.TreeHelped += Tree.Value > Top.Bound;
    if ((Trials.TreeTried == TBoundTrials::TreeFirstTrial && Trials.TreeHelped == 0) ||
        (Trials.TreeTried == TBoundTrials::TreeTrial && Trials.TreeHelped * 50 < Trials.TreeTried))
      Trials.UseTree = false;
  }
  if (Tree.Value <= Top.Bound && Tree.Cut && Trials.UseLargeTree) {
    Ask.Terminals = MaxMarkerTerminals;
    const TBound Large = BoundOf(Cell, Config, Ask);
    Trials.LargeTried++;
    Trials.LargeHelped += Large.Value > Tree.Value;
    if (Trials.LargeTried == TBoundTrials::LargeTreeTrial && Trials.LargeHelped == 0)
      Trials.UseLargeTree = false;
    Tree.Value = std::max(Tree.Value, Large.Value);
    Tree.Ahead = Large.Ahead;
    Tree.Cut = false;
  }
  return Tree;
}

TSolution TSearch::Run() {
  TSolution Result;
  if (Options.Seconds > 0) {
    const auto Budget = std::chrono::duration<double>(std::min(Options.Seconds, 1e9));
    const auto From = Options.Started == std::chrono::steady_clock::time_point{}
                          ? std::chrono::steady_clock::now()
                          : Options.Started;
    Deadline = From + std::chrono::duration_cast<std::chrono::steady_clock::duration>(Budget);
  }
  if (!Base.HasGrid()) {
    Result.Reason = "the level has no grid";
    return Result;
  }
  if (!Prepare(Result)) return Result;
  const int32_t Limit = Base.VisitLimit;

  // The first landing, on the start cell, before any hop.
  const TGridPoint Start = StartCell(Base);
  Scratch.MarkVisited(Start.Row, Start.Col);
  const TEntryEffect First = Scratch.TriggerCell(Start.Row, Start.Col);
  const int32_t RootCount = Scratch.VisitCount;
  if (First.Won) {
    Result.Verdict = TVerdict::Won;
    Result.VerdictProven = Result.BestProven = true;
    Result.Best = Result.LowerBound = RootCount;
    return Result;
  }
  const int32_t StartIndex = Start.Row * Cols + Start.Col;
  if (!First.ExitShut && BoundOf(StartIndex, None, TBoundAsk{}).Value == Infinite) {
    // Not even a walk that ignores heights leads to an unused exit.
    Result.Verdict = TVerdict::NoExitReachable;
    Result.VerdictProven = Result.BestProven = true;
    Result.Reason = Base.Exits.empty() ? "no exit reachable: the level has no exit"
                                       : "no exit reachable: walls cut off every exit";
    return Result;
  }
  std::vector<uint64_t> RootVisits(VWords, 0);
  ExtractVisits(RootVisits.data());
  bool Added;
  const uint32_t RootConfig = FindOrAddConfig(StartIndex, Added);

  RunPhase1(RootConfig);
  const uint64_t Phase1States = ConfigCount;
  const TTables& Tables = *this;
  Kept = std::make_unique<TKeptStore>(Tables, Nodes, Visits, Base.VisitLimit,
                                      Options.MergeBehindClears, Options.KeptListMax);

  int32_t Incumbent = Infinite;  // the lowest count an exit was entered with so far
  uint32_t IncumbentNode = None;
  TOpenList Queue;
  if (First.ExitShut) {  // started on an exit, over the limit
    IncumbentNode = AddNode(TNode{None, None, 0, RootCount, THop::RowPlus, true, false}, nullptr);
    Incumbent = RootCount;
    Queue.Push(TEntry{RootCount, 0, 0, IncumbentNode, true});
  }
  if (!LiveKnown || Live[RootConfig]) {
    Load(RootConfig, RootVisits.data());
    SweepDoomed(RootConfig);
    ExtractVisits(RootVisits.data());
    TBoundAsk Ask;
    Ask.WithTree = true;
    const TBound Bound = BoundOf(StartIndex, RootConfig, Ask);
    if (Bound.Value < Incumbent) {
      const uint32_t Root = AddNode(
          TNode{RootConfig, None, 0, RootCount, THop::RowPlus, false, false}, RootVisits.data());
      Keep(RootConfig, RootVisits.data(), Root);
      Queue.Push(TEntry{Bound.Value, Bound.Ahead, 0, Root, false});
    }
  }

  // States that a kept state with fewer visits stands in for, except where
  // that one could be made to take an exit that the larger set walks across
  // (SubsetsDominate): they wait here, and go back into the queue only if an
  // answer would otherwise be given that their bound could still beat.
  TOpenList Parked;
  // A parked state can only do better than the one standing in for it with
  // a count under the limit: over it, the smaller set's forced win is no worse.
  auto Unpark = [&](int32_t Below) {
    Below = std::min(Below, Limit);
    while (Parked.LowestBound() < Below) {
      Nodes[Parked.Top().Node].Parked = false;
      Queue.Push(Parked.Top());
      Parked.Pop();
    }
  };
  uint64_t Popped = 0;  // states taken from the queue
  TChild Children[4];
  std::vector<uint64_t> ChildVisits(4 * VWords, 0);  // their visits
  while (!Queue.Empty() || Parked.LowestBound() < Limit) {
    if (Queue.Empty()) Unpark(Infinite);
    const TEntry Top = Queue.Top();
    Queue.Pop();
    const TNode Node = Nodes[Top.Node];
    if (Node.Dropped) continue;
    if (Node.Parked) {
      Parked.Push(Top);
      continue;
    }
    if (Options.StopOverLimit && Top.Bound > Limit &&
        (Parked.Empty() || Parked.Top().Bound > Limit)) {
      // Every state still open has a bound over the limit: no exit can be
      // taken within it.
      Result.States = Phase1States + Nodes.size();
      Result.LowerBound = std::min(Top.Bound, Parked.LowestBound());
      Result.Verdict = TVerdict::LimitTooLow;
      Result.VerdictProven = true;
      if (IncumbentNode != None) {
        Result.Best = Nodes[IncumbentNode].Count;
        Result.Path = PathTo(IncumbentNode);
      }
      Result.Reason = "limit too low: no path does better than " + std::to_string(Result.LowerBound);
      return Result;
    }
    if ((Top.Rough && Trials.UseTree) || (Top.Large && Trials.UseLargeTree)) {
      // The quick bound got this state here; the tree may show that it
      // belongs further back.
      const TBound Tree = Retree(Top, Node.Config);
      if (Tree.Value > Top.Bound) {
        if (Tree.Value < Incumbent && Tree.Value != Infinite)
          Queue.Push(TEntry{Tree.Value, Tree.Ahead, Top.Depth, Top.Node, false, false, Tree.Cut});
        continue;
      }
    }
    if (Node.Goal) {
      if (Parked.LowestBound() < std::min(Node.Count, Limit)) {
        Unpark(Node.Count);
        Queue.Push(Top);
        continue;
      }
      // Phase 1 stopping early only cost pruning: this is still exact.
      Result.States = Phase1States + Nodes.size();
      Result.Best = Result.LowerBound = Node.Count;
      Result.BestProven = Result.VerdictProven = true;
      Result.Verdict = Result.Best <= Limit ? TVerdict::Won : TVerdict::LimitTooLow;
      if (Result.Verdict == TVerdict::LimitTooLow)
        Result.Reason = "limit too low: best " + std::to_string(Result.Best);
      Result.Path = PathTo(Top.Node);
      return Result;
    }
    const uint64_t Round = Popped / FinishEvery;
    if ((Popped++ % FinishEvery) == 0) {
      // A win in hand matters: with a time budget it is the answer when
      // time runs out, and in any search it lets states merge behind clear
      // cells (Dominated) and children that cannot beat it go unstored.
      // Finish the most promising state by the shortest way out now and
      // then.
      // Also by way of each clear cell still to fire, on the first round
      // and one in ClearFinishEvery after: a path that lets a clear wipe
      // what it walked over can be far better than the plain one.
      const bool ByClears = Round % ClearFinishEvery == 0;
      const auto Clears = ByClears ? static_cast<int32_t>(ClearCells.size()) : 0;
      for (int32_t Clear = -1; Clear < Clears; Clear++) {
        const uint32_t Goal = Finish(Top.Node, Clear);
        if (Goal != None && Nodes[Goal].Count < Incumbent) {
          Incumbent = Nodes[Goal].Count;
          IncumbentNode = Goal;
          Queue.Push(TEntry{Incumbent, 0, Nodes[Goal].Depth, Goal, true});
        }
      }
    }
    const bool Late = OutOfTime();
    if (Nodes.size() >= Options.MaxStates || OutOfRoom() || Late) {
      // Out of room or time: say what is known. The queue's top has the
      // lowest bound of every state still open.
      Result.HitBound = !Late;
      Result.OutOfTime = Late;
      Result.States = Phase1States + Nodes.size();
      Result.LowerBound = std::min(Top.Bound, Parked.LowestBound());
      if (Late)
        Result.Reason = "the search stopped when its time ran out";
      else
        Result.Reason = "the search stopped at the bound of " + std::to_string(Options.MaxStates) +
                        (Nodes.size() >= Options.MaxStates ? " states" : " states' work on this grid");
      if (IncumbentNode != None) {
        Result.Best = Nodes[IncumbentNode].Count;
        Result.Path = PathTo(IncumbentNode);
      }
      if (Result.Best >= 0 && Result.Best <= Limit) {
        Result.Verdict = TVerdict::Won;
        Result.VerdictProven = true;
      } else if (Result.LowerBound > Limit) {
        Result.Verdict = TVerdict::LimitTooLow;
        Result.VerdictProven = true;
        Result.Reason += "; limit too low: no path does better than " +
                         std::to_string(Result.LowerBound);
      }
      return Result;
    }

    const int Made = Expand(Top.Node, Children, ChildVisits.data(), Incumbent);
    for (int k = 0; k < Made; k++) {
      const TChild& Child = Children[k];
      const uint32_t Depth = Node.Depth + 1;
      if (Child.EntersExit && Child.Count < Incumbent) {
        Incumbent = Child.Count;
        IncumbentNode =
            AddNode(TNode{None, Top.Node, Depth, Child.Count, Child.Move, true, false}, nullptr);
        Queue.Push(TEntry{Child.Count, 0, Depth, IncumbentNode, true});
      }
      if (!Child.GoesOn || Child.Bound >= Incumbent) continue;  // cannot beat what is found
      const uint64_t* Bits = &ChildVisits[k * VWords];
      const uint32_t Kid =
          AddNode(TNode{Child.Config, Top.Node, Depth, Child.Count, Child.Move, false, false}, Bits);
      const TEntry Entry{Child.Bound, Child.Ahead, Depth, Kid, false, true};
      if (!Kept->SubsetsDominate(Child.Config, false) || !Kept->SubsetsDominate(Child.Config, true))
        Kept->Store(Kid);
      if (Child.Parked) {
        Nodes[Kid].Parked = true;
        Parked.Push(Entry);
        continue;
      }
      Keep(Child.Config, Bits, Kid);
      Queue.Push(Entry);
    }
  }

  // Every state was explored and no exit can be entered.
  Result.States = Phase1States + Nodes.size();
  Result.Verdict = TVerdict::NoExitReachable;
  Result.VerdictProven = true;
  Result.BestProven = true;
  Result.LowerBound = 0;
  Result.Reason = "no exit reachable: no series of hops climbs onto an exit";
  return Result;
}

uint64_t TSearch::Bytes() const {
  auto Of = [](const auto& V) { return static_cast<uint64_t>(V.capacity() * sizeof(V[0])); };
  uint64_t Sum = Of(Keys) + Of(Slots) + Of(Live) + Of(Succ) + Of(ExitHop) + Of(Must) +
                 Of(Nodes) + Of(Visits) + Of(PlanTable[0]) + Of(PlanTable[1]) +
                 Of(PlanTable[2]) + Of(PlanHops) + Of(FiredClears) + Bounds.Bytes();
  if (Kept) Sum += Kept->Bytes();
  return Sum;
}

}  // namespace search

TSolution Solve(const TMap& Level, const TSolveOptions& Options) {
  search::TSearch Search(Level, Options);
  TSolution S = Search.Run();
  S.Bytes = Search.Bytes();
  return S;
}

TExhaustiveResult ExhaustiveSearch(const TMap& Level) {
  auto KeyOf = [](const TMap& M, TGridPoint P) {
    std::string K = std::to_string(P.Row) + "," + std::to_string(P.Col) + ":";
    for (const auto& Row : M.Cells)
      for (const auto& C : Row)
        K += std::to_string(C.Height) + (C.Triggered ? "t" : "-") + (C.Visited ? "v" : "-");
    return K;
  };
  TExhaustiveResult Result;
  auto Note = [&Result](int32_t Count) {
    if (Result.Best < 0 || Count < Result.Best) Result.Best = Count;
  };
  TMap First = Level;
  const TGridPoint Start = StartCell(First);
  First.MarkVisited(Start.Row, Start.Col);
  const TEntryEffect E = First.TriggerCell(Start.Row, Start.Col);
  if (E.Won || E.ExitShut) Note(First.VisitCount);
  if (E.Won) return Result;
  std::unordered_set<std::string> Seen{KeyOf(First, Start)};
  std::deque<std::pair<TMap, TGridPoint>> Todo;
  Todo.emplace_back(First, Start);
  while (!Todo.empty()) {
    auto [M, P] = Todo.front();
    Todo.pop_front();
    for (const THop H : AllHops) {
      int32_t dRow, dCol;
      HopStep(H, dRow, dCol);
      const THopPlan Plan = PlanHop(M, P.Row, P.Col, dRow, dCol);
      if (!Plan.Moves) continue;
      TMap Next = M;
      Next.MarkVisited(Plan.Row, Plan.Col);
      const TEntryEffect Effect = Next.TriggerCell(Plan.Row, Plan.Col);
      if (Effect.Won || Effect.ExitShut) Note(Next.VisitCount);
      if (Effect.Won) continue;
      const TGridPoint Q = MakeGridPoint(Plan.Row, Plan.Col);
      if (Seen.insert(KeyOf(Next, Q)).second) Todo.emplace_back(std::move(Next), Q);
    }
  }
  Result.States = Seen.size();
  return Result;
}

}  // namespace quendal
