// The search. Phase 1 walks every arrangement of the level that hops can
// reach, ignoring which cells are visited (the piece's cell, the heights and
// which special cells have fired decide every move), and keeps those from
// which an exit can still be entered. Phase 2 is a best-first search over
// whole states (arrangement + visited cells) ordered by a lower bound on the
// count at the exit:
//
//   visited cells that no remaining clear cell can reset, plus the fewest
//   such cells a walk to an unused exit must newly visit (walls avoided,
//   heights ignored).
//
// The bound never falls along a path, so the first exit entry taken from the
// queue has the lowest count of all. A state is dropped when another state of
// the same arrangement has a subset of its visited cells: every continuation
// then ends with no more visits from the smaller set.
#include "solver.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <queue>

#include "world/e_map.h"
#include "world/e_player.h"

namespace quendal {

const char* HopText(THop H) {
  switch (H) {
    case THop::RowPlus: return "R+";
    case THop::ColPlus: return "C+";
    case THop::RowMinus: return "R-";
    case THop::ColMinus: return "C-";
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

namespace {

constexpr uint32_t None = std::numeric_limits<uint32_t>::max();
constexpr int32_t Infinite = std::numeric_limits<int32_t>::max();
constexpr int32_t MaxStoredHeight = 32767;  // heights are kept in 16 bits

size_t WordsFor(size_t Bits) { return (Bits + 63) / 64; }

bool TestBit(const uint64_t* Words, size_t Bit) { return (Words[Bit / 64] >> (Bit % 64)) & 1u; }
void SetBit(uint64_t* Words, size_t Bit) { Words[Bit / 64] |= uint64_t{1} << (Bit % 64); }

bool IsSubset(const uint64_t* A, const uint64_t* B, size_t Words) {
  for (size_t i = 0; i < Words; i++)
    if (A[i] & ~B[i]) return false;
  return true;
}

class TSearch {
 public:
  TSearch(const TMap& Level, const TSolveOptions& SolveOptions)
      : Base(Level), Options(SolveOptions), Scratch(Level) {}

  TSolution Run();

 private:
  struct TNode {
    uint32_t Config;  // None for an exit entry
    uint32_t Parent;  // None for the start
    uint32_t Depth;   // hops from the start
    int32_t Count;    // VisitCount of the state
    THop Move;        // the hop from the parent
    bool Goal;        // an exit entry: Count is the count it was entered with
    bool Dropped;     // a state with fewer visited cells replaced it
  };
  struct TEntry {
    int32_t Bound;
    uint32_t Depth;
    uint32_t Node;
    bool Goal;
  };
  struct TLater {
    // The queue's top is the smallest bound; at equal bounds exit entries
    // first, then the fewest hops.
    bool operator()(const TEntry& A, const TEntry& B) const {
      if (A.Bound != B.Bound) return A.Bound > B.Bound;
      if (A.Goal != B.Goal) return B.Goal;
      return A.Depth > B.Depth;
    }
  };

  bool Prepare(TSolution& Result);
  void RunPhase1(uint32_t Root);
  TSolution Finish(uint32_t GoalNode, TSolution Result);

  // The state of Scratch in the packed forms.
  void ExtractKey(int32_t Cell);
  void ExtractVisits();
  // Puts a stored state into Scratch; Visits may be null (nothing visited).
  void Load(uint32_t Config, const uint64_t* Visits);
  uint32_t FindOrAddConfig(bool& Added);
  const uint64_t* KeyOf(uint32_t Config) const { return &Keys[Config * KeyWords]; }
  const uint64_t* VisitsOf(uint32_t Node) const { return &Visits[Node * VWords]; }
  // The lower bound of the state in Scratch; Infinite when no exit is left
  // within reach.
  int32_t LowerBound(int32_t Cell);
  uint32_t AddNode(const TNode& Node);

  const TMap& Base;
  TSolveOptions Options;
  TMap Scratch;
  bool ScratchFlat = false;  // a win flattened Scratch: restore it from Base first

  int32_t Cols = 0, CellCount = 0;
  std::vector<int32_t> PlainCells, SpecialCells, MutableCells;
  std::vector<int32_t> PlainBit;             // per cell: its visited bit, or -1
  std::vector<int32_t> ClearCells;           // cells of kind ckClear
  std::vector<std::vector<int32_t>> ClearPlains;  // per clear cell: the plain cells of its area
  size_t TWords = 0, HWords = 0, VWords = 0, KeyWords = 0;

  std::vector<uint64_t> Keys;  // KeyWords per arrangement: cell, fired cells, heights
  std::vector<uint32_t> Slots;
  uint32_t ConfigCount = 0;
  std::vector<uint8_t> Live;  // phase 1: an exit can still be entered from it
  bool LiveKnown = false;

  std::vector<TNode> Nodes;
  std::vector<uint64_t> Visits;  // VWords per node
  std::vector<std::vector<uint32_t>> Kept;  // per arrangement: its undominated nodes

  std::vector<uint64_t> KeyBuf, VisitBuf;
  std::vector<uint32_t> Stamp, Seen;
  std::vector<int32_t> Dist;
  uint32_t StampNow = 0, SeenNow = 0;
  std::deque<int32_t> Open;
  uint32_t NextStamp();
};

bool TSearch::Prepare(TSolution& Result) {
  Cols = Base.ColHigh + 1;
  CellCount = (Base.RowHigh + 1) * Cols;
  PlainBit.assign(CellCount, -1);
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
  KeyBuf.assign(KeyWords, 0);
  VisitBuf.assign(VWords, 0);
  Stamp.assign(CellCount, 0);
  Seen.assign(CellCount, 0);
  Dist.assign(CellCount, 0);
  Slots.assign(1024, None);
  return true;
}

void TSearch::ExtractKey(int32_t Cell) {
  std::fill(KeyBuf.begin(), KeyBuf.end(), 0);
  KeyBuf[0] = static_cast<uint64_t>(Cell);
  uint64_t* Fired = &KeyBuf[1];
  for (size_t k = 0; k < SpecialCells.size(); k++) {
    const int32_t i = SpecialCells[k];
    if (Scratch.Cell(i / Cols, i % Cols).Triggered) SetBit(Fired, k);
  }
  uint64_t* Heights = &KeyBuf[1 + TWords];
  for (size_t j = 0; j < MutableCells.size(); j++) {
    const int32_t i = MutableCells[j];
    const auto H = static_cast<uint16_t>(Scratch.Cell(i / Cols, i % Cols).Height);
    Heights[j / 4] |= static_cast<uint64_t>(H) << (16 * (j % 4));
  }
}

void TSearch::ExtractVisits() {
  std::fill(VisitBuf.begin(), VisitBuf.end(), 0);
  for (size_t p = 0; p < PlainCells.size(); p++) {
    const int32_t i = PlainCells[p];
    if (Scratch.Cell(i / Cols, i % Cols).Visited) SetBit(VisitBuf.data(), p);
  }
}

void TSearch::Load(uint32_t Config, const uint64_t* VisitBits) {
  if (ScratchFlat) {
    Scratch = Base;
    ScratchFlat = false;
  }
  const uint64_t* Key = KeyOf(Config);
  const uint64_t* Fired = Key + 1;
  for (size_t k = 0; k < SpecialCells.size(); k++) {
    const int32_t i = SpecialCells[k];
    Scratch.Cell(i / Cols, i % Cols).Triggered = TestBit(Fired, k);
  }
  const uint64_t* Heights = Key + 1 + TWords;
  for (size_t j = 0; j < MutableCells.size(); j++) {
    const int32_t i = MutableCells[j];
    const auto H = static_cast<uint16_t>(Heights[j / 4] >> (16 * (j % 4)));
    Scratch.Cell(i / Cols, i % Cols).Height = static_cast<int16_t>(H);
  }
  int32_t Count = 0;
  for (size_t p = 0; p < PlainCells.size(); p++) {
    const int32_t i = PlainCells[p];
    const bool Visited = VisitBits && TestBit(VisitBits, p);
    Scratch.Cell(i / Cols, i % Cols).Visited = Visited;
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

int32_t TSearch::LowerBound(int32_t Start) {
  // Cells that an unfired clear cell may still reset: their visits may not
  // last, so they count for nothing here.
  const uint32_t Clearable = NextStamp();
  for (size_t k = 0; k < ClearCells.size(); k++) {
    const int32_t i = ClearCells[k];
    if (Scratch.Cell(i / Cols, i % Cols).Triggered) continue;
    for (const int32_t p : ClearPlains[k]) Stamp[p] = Clearable;
  }
  int32_t Lasting = 0;
  for (const int32_t i : PlainCells)
    if (Stamp[i] != Clearable && Scratch.Cell(i / Cols, i % Cols).Visited) Lasting++;

  // The fewest lasting new visits on a walk to an unused exit, by a 0-1
  // breadth-first search: cells come off the deque in order of distance, so
  // the first unused exit is the nearest. Dist is valid where Seen is current.
  if (++SeenNow == 0) {
    std::fill(Seen.begin(), Seen.end(), 0);
    SeenNow = 1;
  }
  Open.clear();
  Dist[Start] = 0;
  Seen[Start] = SeenNow;
  Open.push_back(Start);
  while (!Open.empty()) {
    const int32_t i = Open.front();
    Open.pop_front();
    const int32_t r = i / Cols, c = i % Cols;
    const TCell& Here = Scratch.Cell(r, c);
    if (i != Start && Here.Kind == ckExit && !Here.Triggered) return Lasting + Dist[i];
    static constexpr int32_t dR[] = {1, 0, -1, 0};
    static constexpr int32_t dC[] = {0, 1, 0, -1};
    for (int d = 0; d < 4; d++) {
      const int32_t nr = r + dR[d], nc = c + dC[d];
      if (!Scratch.InGrid(nr, nc)) continue;
      const TCell& Next = Scratch.Cell(nr, nc);
      if (Next.Kind == ckWall) continue;
      const int32_t n = nr * Cols + nc;
      const int32_t Cost =
          (Next.Kind == ckPlain && !Next.Visited && Stamp[n] != Clearable) ? 1 : 0;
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

uint32_t TSearch::NextStamp() {
  if (++StampNow == 0) {
    std::fill(Stamp.begin(), Stamp.end(), 0);
    StampNow = 1;
  }
  return StampNow;
}

uint32_t TSearch::AddNode(const TNode& Node) {
  Nodes.push_back(Node);
  if (Node.Goal)
    Visits.insert(Visits.end(), VWords, 0);
  else
    Visits.insert(Visits.end(), VisitBuf.begin(), VisitBuf.end());
  return static_cast<uint32_t>(Nodes.size() - 1);
}

void TSearch::RunPhase1(uint32_t Root) {
  // Visits are left out here; an exit is entered as if over the limit, so
  // that it shuts and play goes on: the arrangements found are every one that
  // play can reach, whatever the counts.
  std::vector<std::vector<uint32_t>> Into;  // per arrangement: where it is reached from
  std::vector<uint8_t> EntersExit;
  std::deque<uint32_t> Todo{Root};
  auto Grow = [&] {
    Into.resize(ConfigCount);
    EntersExit.resize(ConfigCount, 0);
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
    for (const THopPlan& Plan : Plans) {
      if (!Plan.Moves) continue;
      Load(Config, nullptr);
      Scratch.MarkVisited(Plan.Row, Plan.Col);
      Scratch.VisitCount = Infinite;  // over any limit
      const TEntryEffect Effect = Scratch.TriggerCell(Plan.Row, Plan.Col);
      if (Effect.Won || Effect.ExitShut) EntersExit[Config] = 1;
      if (Effect.Won) {  // only a limit of the largest count lets the exit open
        ScratchFlat = true;
        continue;
      }
      ExtractKey(Plan.Row * Cols + Plan.Col);
      bool Added;
      const uint32_t Next = FindOrAddConfig(Added);
      if (Added) {
        if (ConfigCount > Options.MaxStates) return;  // too many: no pruning from this phase
        Grow();
        Todo.push_back(Next);
      }
      Into[Next].push_back(Config);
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
  while (!Back.empty()) {
    const uint32_t Id = Back.front();
    Back.pop_front();
    for (const uint32_t From : Into[Id])
      if (!Live[From]) {
        Live[From] = 1;
        Back.push_back(From);
      }
  }
  LiveKnown = true;
}

TSolution TSearch::Finish(uint32_t GoalNode, TSolution Result) {
  Result.Best = Nodes[GoalNode].Count;
  for (uint32_t n = GoalNode; Nodes[n].Parent != None; n = Nodes[n].Parent)
    Result.Path.push_back(Nodes[n].Move);
  std::reverse(Result.Path.begin(), Result.Path.end());
  return Result;
}

TSolution TSearch::Run() {
  TSolution Result;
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
  const int32_t StartCount = Scratch.VisitCount;
  if (First.Won) {
    Result.Verdict = TVerdict::Won;
    Result.VerdictProven = Result.BestProven = true;
    Result.Best = Result.LowerBound = StartCount;
    return Result;
  }
  const int32_t StartIndex = Start.Row * Cols + Start.Col;
  if (!First.ExitShut && LowerBound(StartIndex) == Infinite) {
    // Not even a walk that ignores heights leads to an unused exit.
    Result.Verdict = TVerdict::NoExitReachable;
    Result.VerdictProven = Result.BestProven = true;
    Result.Reason = Base.Exits.empty() ? "no exit reachable: the level has no exit"
                                       : "no exit reachable: walls cut off every exit";
    return Result;
  }
  ExtractKey(StartIndex);
  ExtractVisits();
  bool Added;
  const uint32_t RootConfig = FindOrAddConfig(Added);
  const std::vector<uint64_t> RootVisits = VisitBuf;

  RunPhase1(RootConfig);
  Result.States = ConfigCount;
  if (!LiveKnown) {
    Result.HitBound = true;
    Result.Reason = "the arrangements of the level exceed the bound of " +
                    std::to_string(Options.MaxStates) + " states";
  }

  int32_t Incumbent = Infinite;  // the lowest count an exit was entered with so far
  uint32_t IncumbentNode = None;
  std::priority_queue<TEntry, std::vector<TEntry>, TLater> Queue;
  if (First.ExitShut) {  // started on an exit, over the limit
    IncumbentNode = AddNode(TNode{None, None, 0, StartCount, THop::RowPlus, true, false});
    Incumbent = StartCount;
    Queue.push(TEntry{StartCount, 0, IncumbentNode, true});
  }
  if (!LiveKnown || Live[RootConfig]) {
    Load(RootConfig, RootVisits.data());
    const int32_t Bound = LowerBound(StartIndex);
    if (Bound < Incumbent) {
      VisitBuf = RootVisits;
      const uint32_t Root =
          AddNode(TNode{RootConfig, None, 0, StartCount, THop::RowPlus, false, false});
      Kept.resize(ConfigCount);
      Kept[RootConfig].push_back(Root);
      Queue.push(TEntry{Bound, 0, Root, false});
    }
  }

  const uint64_t Phase1States = Result.States;
  while (!Queue.empty()) {
    const TEntry Top = Queue.top();
    Queue.pop();
    const TNode Node = Nodes[Top.Node];
    if (Node.Dropped) continue;
    if (Node.Goal) {
      Result.States = Phase1States + Nodes.size();
      Result = Finish(Top.Node, Result);
      // Phase 1 stopping early only cost pruning: this is still exact.
      Result.HitBound = false;
      Result.Reason.clear();
      Result.LowerBound = Result.Best;
      Result.BestProven = true;
      Result.Verdict = Result.Best <= Limit ? TVerdict::Won : TVerdict::LimitTooLow;
      Result.VerdictProven = true;
      if (Result.Verdict == TVerdict::LimitTooLow)
        Result.Reason = "limit too low: best " + std::to_string(Result.Best);
      return Result;
    }
    if (Nodes.size() >= Options.MaxStates) {
      // Out of room: say what is known.
      Result.HitBound = true;
      Result.States = Phase1States + Nodes.size();
      Result.LowerBound = Top.Bound;
      Result.Reason = "the search stopped at the bound of " + std::to_string(Options.MaxStates) +
                      " states";
      if (IncumbentNode != None) Result = Finish(IncumbentNode, Result);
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

    // Every hop from this state, each played on Scratch from the state.
    const auto Cell = static_cast<int32_t>(KeyOf(Node.Config)[0]);
    const int32_t Row = Cell / Cols, Col = Cell % Cols;
    const std::vector<uint64_t> Mine(VisitsOf(Top.Node), VisitsOf(Top.Node) + VWords);
    Load(Node.Config, Mine.data());
    THopPlan Plans[4];
    for (int d = 0; d < 4; d++) {
      int32_t dRow, dCol;
      HopStep(AllHops[d], dRow, dCol);
      Plans[d] = PlanHop(Scratch, Row, Col, dRow, dCol);
    }
    for (int d = 0; d < 4; d++) {
      const THopPlan& Plan = Plans[d];
      if (!Plan.Moves) continue;  // a hop in place changes nothing
      Load(Node.Config, Mine.data());
      Scratch.MarkVisited(Plan.Row, Plan.Col);
      const TEntryEffect Effect = Scratch.TriggerCell(Plan.Row, Plan.Col);
      const int32_t Count = Scratch.VisitCount;
      if ((Effect.Won || Effect.ExitShut) && Count < Incumbent) {
        Incumbent = Count;
        IncumbentNode =
            AddNode(TNode{None, Top.Node, Node.Depth + 1, Count, AllHops[d], true, false});
        Queue.push(TEntry{Count, Node.Depth + 1, IncumbentNode, true});
      }
      if (Effect.Won) {
        ScratchFlat = true;
        continue;
      }
      const int32_t Next = Plan.Row * Cols + Plan.Col;
      ExtractKey(Next);
      bool New;
      const uint32_t Config = FindOrAddConfig(New);
      if (LiveKnown) {
        if (New) Live.push_back(1);  // not met in phase 1; kept to be safe
        if (!Live[Config]) continue;  // no exit can be entered from there
      }
      const int32_t Bound = LowerBound(Next);
      if (Bound >= Incumbent) continue;  // cannot beat what is already found
      ExtractVisits();
      Kept.resize(ConfigCount);
      auto& Same = Kept[Config];
      bool Dominated = false;
      for (const uint32_t Other : Same)
        if (IsSubset(VisitsOf(Other), VisitBuf.data(), VWords)) {
          Dominated = true;
          break;
        }
      if (Dominated) continue;
      for (size_t k = 0; k < Same.size();) {
        if (IsSubset(VisitBuf.data(), VisitsOf(Same[k]), VWords)) {
          Nodes[Same[k]].Dropped = true;
          Same[k] = Same.back();
          Same.pop_back();
        } else {
          k++;
        }
      }
      const uint32_t Child =
          AddNode(TNode{Config, Top.Node, Node.Depth + 1, Count, AllHops[d], false, false});
      Same.push_back(Child);
      Queue.push(TEntry{Bound, Node.Depth + 1, Child, false});
    }
  }

  // Every state was explored and no exit can be entered.
  Result.States = Phase1States + Nodes.size();
  Result.HitBound = false;
  Result.Verdict = TVerdict::NoExitReachable;
  Result.VerdictProven = true;
  Result.BestProven = true;
  Result.LowerBound = 0;
  Result.Reason = "no exit reachable: no series of hops climbs onto an exit";
  return Result;
}

}  // namespace

TSolution Solve(const TMap& Level, const TSolveOptions& Options) {
  TSearch Search(Level, Options);
  return Search.Run();
}

}  // namespace quendal
