// search.h -- the inside of the solver: how a state of a level is packed,
// stored and bounded, and the search over them (solver.cpp).
//
// A state is an arrangement (the piece's cell, which special cells have
// fired, the heights of the cells that raise and lower cells can change)
// together with the set of visited plain cells. Arrangements are kept once
// each in a hash table; states point at theirs. To play a hop from a state,
// the state is put into a copy of the level (Scratch) and the game's rules
// run on it.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "grid_bits.h"
#include "kept_sets.h"
#include "open_list.h"
#include "solver.h"
#include "world/e_map.h"

namespace quendal::search {

inline constexpr uint32_t None = std::numeric_limits<uint32_t>::max();
inline constexpr int32_t Infinite = std::numeric_limits<int32_t>::max();
inline constexpr int32_t MaxStoredHeight = 32767;  // heights are kept in 16 bits
// More cells than this that every way to an exit lands on are left out of
// the bound's tree (fewer terminals only weaken it); its table grows as 2 to
// this power and its work as 3 to it. Six let the tree see every raise cell
// of a stair of four and the cells around them.
inline constexpr size_t MaxMarkerTerminals = 6;
// The tree tried first on a state taken from the queue (see TSearch::Run),
// and how many large trees are tried before a level where none raised a
// bound is left with the small one.
inline constexpr size_t SmallTreeTerminals = 3;
inline constexpr uint64_t LargeTreeTrial = 64;
// After this many trees, the tree is left out if it raised the bound of
// fewer than one state in 50 taken from the queue.
inline constexpr uint64_t TreeTrial = 4000;
// A level where not one of its first trees raised a bound stops paying for
// them sooner: where they help at all, they help from the start.
inline constexpr uint64_t TreeFirstTrial = 200;
// With a time budget, a state is played on to an exit once in this many.
inline constexpr uint64_t FinishEvery = 1024;
// Of those, one in this many also goes by way of each clear cell.
inline constexpr uint64_t ClearFinishEvery = 8;

inline size_t WordsFor(size_t Bits) { return (Bits + 63) / 64; }
inline bool TestBit(const uint64_t* Words, size_t Bit) {
  return (Words[Bit / 64] >> (Bit % 64)) & 1u;
}
inline void SetBit(uint64_t* Words, size_t Bit) { Words[Bit / 64] |= uint64_t{1} << (Bit % 64); }
inline bool IsSubset(const uint64_t* A, const uint64_t* B, size_t Words) {
  for (size_t i = 0; i < Words; i++)
    if (A[i] & ~B[i]) return false;
  return true;
}

class TSearch {
 public:
  TSearch(const TMap& Level, const TSolveOptions& SolveOptions)
      : Base(Level), Options(SolveOptions), Scratch(Level) {}

  TSolution Run();
  // The memory held by the search's tables now.
  uint64_t Bytes() const;

 private:
  struct TNode {
    uint32_t Config;  // None for an exit entry
    uint32_t Parent;  // None for the start
    uint32_t Depth;   // hops from the start
    int32_t Count;    // VisitCount of the state
    THop Move;        // the hop from the parent
    bool Goal;        // an exit entry: Count is the count it was entered with
    bool Dropped;     // a state with fewer visited cells replaced it
    bool Parked = false;  // one stands in for it unless an answer is near (SubsetsDominate)
  };
  // One hop from a state, as Expand found it.
  struct TChild {
    THop Move;
    bool EntersExit = false;  // into an unused exit, with Count visits
    bool Won = false;
    int32_t Count = 0;
    bool GoesOn = false;      // leaves a state worth going on from:
    uint32_t Config = None;   //   its arrangement,
    int32_t Bound = 0;        //   its lower bound,
    int32_t Ahead = 0;        //   and its hops still to go; visits in ChildVisits
    bool Parked = false;      // a kept state stands in for it (SubsetsDominate)
  };

  // --- search_state.cpp
  bool Prepare(TSolution& Result);
  // The state of Scratch in the packed forms, into KeyBuf and VisitBuf.
  void ExtractKey(int32_t Cell);
  void ExtractVisits(uint64_t* Into);
  // Puts a stored state into Scratch; Visits may be null (nothing visited).
  void Load(uint32_t Config, const uint64_t* Visits);
  // Points ScratchCell at Scratch's cells (after Scratch was assigned).
  void PointScratch();
  uint32_t FindOrAddConfig(bool& Added);
  const uint64_t* KeyOf(uint32_t Config) const { return &Keys[Config * KeyWords]; }
  const uint64_t* VisitsOf(uint32_t Node) const { return &Visits[Node * VWords]; }
  // A lower bound on the count at the exit of the state in Scratch, with
  // the piece on Cell in the arrangement Config (None when not yet known);
  // Infinite when no unused exit is within reach. Sets LastAhead.
  // WithTree: the tree over the cells every way lands on (costly), else
  // only the walk to the nearest exit. Above >= 0: the caller only needs
  // to know whether the bound is over Above, so any value up to Above may
  // be returned when the bound is no more than that.
  // ClearsOnly: for a parked state, only the ways on that fire a clear cell
  // (see the call in Expand).
  int32_t LowerBound(int32_t Cell, uint32_t Config, bool WithTree, int32_t Above = -1,
                     bool ClearsOnly = false);
  // The fewest cells of weight 1 that a connected set of cells holding Root,
  // one cell of each group of Groups and a cell of the last group must have
  // (a node-weighted Steiner tree, walls and blocked cells left out); Weight
  // per cell is 0 or 1. Infinite when no such set exists.
  // RootDist already holds the distances from Root with Weight when
  // RootDistReady. Nearest: the cost of the walk to the last group alone.
  // Cap >= 0: when some tree costs no more than Cap, that tree's cost may
  // be returned instead of the least. Below: only a least under it is
  // wanted; when the least is not under it, any value from Below up may be
  // returned.
  int32_t SteinerCost(int32_t Root, const std::vector<std::vector<int32_t>>& Groups,
                      const std::vector<uint8_t>& Weight, bool RootDistReady,
                      int32_t& Nearest, int32_t Cap = -1, int32_t Below = Infinite);
  // The fewest weight-1 cells on a walk from Root to one of Targets.
  int32_t NearestCost(int32_t Root, const std::vector<int32_t>& Targets,
                      const std::vector<uint8_t>& Weight);
  // Fills Into with the fewest weight-1 cells on a walk from the cells of
  // Sources to each cell (the sources' own weights counted).
  void Distances(const std::vector<int32_t>& Sources, const std::vector<uint8_t>& Weight,
                 int32_t* Into);
  // Relaxes the table Into (one value per cell) so that no cell's value can
  // be lowered by a walk from another: Into[u] <= Into[v] + Weight[u].
  // Cells whose least value is over Upto may be left at any value over it.
  void Relax(const std::vector<uint8_t>& Weight, int32_t* Into, int32_t Upto = Infinite);
  // After phase 1: for each arrangement, the cells that every series of hops
  // from it to an exit entry lands on (Must).
  // Wipes, in Scratch, the visits that a clear cell still to fire on every
  // way to an exit will wipe anyway: no exit can be entered before it fires,
  // so they change nothing that matters, and states that differ only there
  // become one.
  void SweepDoomed(uint32_t Config);
  void FindMustFire(const std::vector<std::vector<uint32_t>>& Into,
                    const std::vector<uint8_t>& EntersExit);
  // What a walk toward an unused exit costs: a new visit that will last, any
  // new visit, a visit on the last leg after the last clear, or each hop
  // (to an exit, or to an unfired clear cell).
  enum class TWalk { LastingVisits, AllVisits, LegVisits, HopsToExit, HopsToClear };
  int32_t Walk(const std::vector<int32_t>& From, TWalk Kind, uint32_t Clearable);
  uint32_t NextStamp();  // two fresh stamp values: the one returned and the next
  uint32_t AddNode(const TNode& Node, const uint64_t* NodeVisits);

  // --- solver.cpp
  void RunPhase1(uint32_t Root);
  // Plays every hop from Node on Scratch; returns how many Children it made
  // (their visits in ChildVisits, VWords each).
  int Expand(uint32_t Node, TChild* Children);
  // Expand for an arrangement of a finished phase 1, from its hops (Succ)
  // and the packed visits, with no rules played.
  int ExpandKnown(uint32_t Node, TChild* Children);
  // SweepDoomed on packed visits of arrangement Config.
  void SweepDoomedBits(uint32_t Config, uint64_t* Bits) const;
  // Per cell: its bit among the plain cells, its index in SpecialCells and
  // in ClearCells, or -1; per clear cell, VWords: the plain cells it wipes.
  std::vector<int32_t> PlainBitAt, SpecialAt, ClearAt;
  std::vector<uint64_t> ClearAreaBits;
  // --- the kept states (solver.cpp, kept_sets.cpp)
  // A state A of an arrangement makes a state B of it needless when A's
  // visits are B's but for cells that every way from the arrangement to an
  // exit lands on (the free cells): each way on from B ends with no fewer
  // visits than the same way from A, since the landing marks those cells
  // again before any exit is entered.
  // Some kept state makes one with these visits needless. Asked before the
  // bound is worked out, which the needless then do not pay for.
  // Whether a kept state of Config with fewer visits (and a count over the
  // limit, or not) stands in for one with more, so that the larger is
  // dropped. It does unless a clear cell can still bring the larger set's
  // count below the smaller's after the larger walked across an exit that
  // the smaller had to take: that needs a hop that shuts an exit and then a
  // clear cell firing with an exit entered after it, and, for a smaller set
  // already over the limit, a clear cell firing before that to bring it
  // under. There the larger state is parked instead (TNode::Parked).
  enum class TStandIn { None, Drop, Park };
  TStandIn Dominated(uint32_t Config, const uint64_t* ChildVisitBits);
  bool SubsetsDominate(uint32_t Config, bool Over) const;
  void FindShutThenClear(const std::vector<std::vector<uint32_t>>& Into);
  // Phase 1: hops that shut an exit, and hops that fire a clear cell.
  std::vector<std::pair<uint32_t, uint32_t>> ShutInto, ClearInto;
  // The fewest plain cells landed on from a cell to an exit entry, walls
  // left out and heights ignored; kept per cell asked.
  int32_t LeastToExit(int32_t From);
  std::unordered_map<int32_t, int32_t> LeastFrom;
  std::vector<uint8_t> ShutThenClear, ClearShutClear;  // per arrangement of phase 1
  bool ShutThenClearKnown = false;
  // The states stored in arrangements where subsets do not stand in, by a
  // hash of arrangement and visits: a state met again there is dropped.
  // Open addressing: node numbers, None where free, at most half full.
  std::vector<uint32_t> Stored;
  size_t StoredCount = 0;
  void Store(uint32_t Node);
  uint64_t HashOf(uint32_t Config, const uint64_t* VisitBits) const;
  bool Repeats(uint32_t Config, const uint64_t* VisitBits) const;
  // Keeps a state that is not Dominated; the kept states of its
  // arrangement that it makes needless are dropped.
  void Keep(uint32_t Config, const uint64_t* ChildVisitBits, uint32_t Node);
  // The free cells of an arrangement (a bit per plain cell), or null.
  const uint64_t* FreeOf(uint32_t Config);
  std::unique_ptr<TKeptSets> Kept;  // per arrangement: its kept nodes
  std::vector<uint32_t> KeptDropped;
  std::vector<uint32_t> FreeAt;  // per arrangement of phase 1: its mask in FreeMasks, or None
  std::vector<uint64_t> FreeMasks;
  // The free cells, and the plain cells that every clear cell still to
  // fire wipes, or null when no clear cell is left; see Dominated.
  const uint64_t* WipedOf(uint32_t Config);
  std::vector<uint32_t> WipedAt;  // as FreeAt, into WipedMasks
  std::vector<uint64_t> WipedMasks, ClearBits;  // ClearBits: per clear cell, its plain cells
  std::vector<int32_t> ClearSpecial;            // per clear cell, its index in SpecialCells
  int32_t IncumbentCount = Infinite;  // the lowest count an exit was entered with so far
  // --- end of the kept states
  std::vector<THop> PathTo(uint32_t Node) const;
  // Plays on from a node along the way out that phase 1 found, to the first
  // exit entry; returns the node of that entry (not queued), or None.
  // With Clear (an index into ClearCells, or -1), by way of that clear cell.
  uint32_t Finish(uint32_t Node, int32_t Clear);
  // The hops of phase 1's graph from From to an exit entry (Clear -1) or to
  // the firing of a clear cell, the fewest cells new to Mine first; End is
  // the arrangement the last hop leads to (None for an exit entry).
  bool WayOut(uint32_t From, const uint64_t* Mine, int32_t Clear, std::vector<int>& Hops,
              uint32_t& End);
  uint64_t Popped = 0;
  uint32_t Phase1Count = 0;  // the arrangements phase 1 found, all of them

  const TMap& Base;
  TSolveOptions Options;
  TMap Scratch;
  bool ScratchFlat = false;  // a win flattened Scratch: restore it from Base first

  int32_t Cols = 0, CellCount = 0;
  int32_t StartIndex = 0;
  uint32_t RootConfig = None;
  int32_t RootCount = 0;
  std::vector<uint64_t> RootVisits;
  std::vector<int32_t> PlainCells, SpecialCells, MutableCells, ExitIndex;
  std::vector<int32_t> ClearCells;                // cells of kind ckClear
  std::vector<std::vector<int32_t>> ClearPlains;  // per clear cell: the plain cells of its area
  size_t TWords = 0, HWords = 0, VWords = 0, KeyWords = 0;

  std::vector<uint64_t> Keys;  // KeyWords per arrangement: cell, fired cells, heights
  std::vector<uint32_t> Slots;
  uint32_t ConfigCount = 0;
  std::vector<uint8_t> Live;  // phase 1: an exit can still be entered from it
  bool LiveKnown = false;
  std::vector<uint32_t> Succ;  // phase 1: 4 per arrangement, where its hops lead (or None)
  std::vector<int8_t> ExitHop;  // phase 1: per arrangement, a hop into an exit, or -1
  // Per arrangement of phase 1, MWords: the watched cells that every series
  // of hops from it to an exit entry lands on.
  std::vector<uint64_t> Must;
  std::vector<int32_t> Watched, WatchBit;  // the cells watched; per cell its bit or -1
  size_t MWords = 0;
  uint32_t MustCount = 0;
  bool MustKnown = false;
  bool UseTree = true;
  // The most terminals LowerBound's tree takes now, and whether the last
  // tree left some out; the large tree is given up on a level where its
  // first LargeTreeTrial never raised a bound.
  size_t TreeTerminals = MaxMarkerTerminals;
  bool TreeCut = false;
  bool UseLargeTree = true;
  uint64_t LargeTried = 0, LargeHelped = 0;
  std::vector<uint32_t> TargetMark;
  uint32_t TargetNow = 0;
  uint64_t TreeTried = 0, TreeHelped = 0;
  // LowerBound with Above: how often, and how often the cheap trees settled it.
  static constexpr uint64_t StarTrial = 1000;
  uint64_t StarTried = 0, StarSettled = 0;
  std::vector<uint8_t> WeightScratch;
  std::vector<int32_t> MustCells;
  // Per cell: the lower cells (indices into SpecialCells) whose areas hold
  // it.
  std::vector<std::vector<int32_t>> LowerersOf;
  std::vector<TCell*> ScratchCell;  // per cell: its cell in Scratch
  // The raise cells (indices into SpecialCells) and, for each, its cells.
  std::vector<int32_t> RaiseSpecials;
  std::vector<std::vector<int32_t>> RaiseAreas;
  std::vector<int32_t> HeightMax;  // per state: a cell's height if every raise over it fired
  std::vector<uint8_t> Blocked;  // per state: a cell no future hop can land on
  // The cells whose height or Blocked can change, and the cell LowerBound
  // last unblocked as its start (-1 for none).
  std::vector<int32_t> ChangingCells;
  int32_t BlockedStart = -1;
  // The grid as bits (when it fits), and the cells not Blocked (set with it).
  TGridBits Grid;
  uint64_t OpenBits[TGridBits::MaxWords] = {};
  std::vector<uint64_t> RelaxSeeds;  // TGridBits::Relax's work space
  // The cells of Weight that are not Blocked, by weight 0 (Free) and 1.
  void PackBits(const std::vector<uint8_t>& Weight, uint64_t* Free, uint64_t* Paid) const;
  // While SteinerCost runs: its weights, packed.
  const std::vector<uint8_t>* PackedWeight = nullptr;
  uint64_t PackedFree[TGridBits::MaxWords] = {}, PackedPaid[TGridBits::MaxWords] = {};
  std::vector<uint8_t> WeightLasting, WeightAll;
  std::vector<uint8_t> WeightLeg;  // per plain cell: a new visit on the last leg (TWalk::LegVisits)
  std::vector<int32_t> Table, RootDist;
  std::vector<int32_t> WideWeight;  // SteinerCost: the weights as 32-bit values
  std::vector<int32_t> WideBlocked;  // and its walls (GraphWall), all ones for a wall
  std::vector<std::vector<int32_t>> Groups;
  // Relax's work lists; Neighbours: per cell its four neighbours, CellCount
  // off the grid, a cell that is always Blocked (set by Prepare).
  std::vector<size_t> LevelStart, LevelFill;
  std::vector<int32_t> Sorted, LevelNow, LevelNext, Neighbours;
  // Per arrangement, the hops still to go of LowerBound's order: straight to
  // an exit, and by way of a clear cell; -1 not known yet.
  std::vector<int32_t> AheadOf;
  std::vector<int32_t> Queue01;

  // --- the clear plans (search_bound.cpp), built after phase 1.
  // For an arrangement and a set S of its unfired clear cells that are the
  // ones to fire on the rest of the way, three tables of the fewest visits
  // that must stand at the exit entry, seen through the arrangements of
  // phase 1 (heights and effects still to fire included), each with its own
  // way of counting each such visit once (search_bound.cpp).
  void FindClearPlans(const std::vector<std::vector<uint32_t>>& Into,
                      const std::vector<uint8_t>& EntersExit);
  // The least over every S of what the tables and the walks say for it:
  // ByCover holds the state's visited plain cells per cover (the set of
  // clear cells whose areas hold a cell); IfNoMore and IfLeg are the walks'
  // bounds for no clear firing and for one firing (Infinite when out of
  // reach). Returns 0 when there are no tables for Config.
  // Hops: the fewest hops to an exit entry that fires the clear cells of
  // the S that gave the bound (ties: the fewest hops), or Infinite.
  // TreeOf (WithTrees): per S, a bound of its own for the ways that fire S.
  // Chosen: the S that gave the bound.
  int32_t ClearPlanBound(uint32_t Config, const int32_t* ByCover, int32_t IfNoMore,
                         int32_t IfLeg, const int32_t* TreeOf, int32_t& Hops,
                         bool WithTrees = true, size_t* Chosen = nullptr) const;
  static constexpr size_t MaxPlanClears = 4;
  static constexpr uint8_t PlanFar = 255;  // no way to an exit in the plan
  std::vector<uint8_t> PlanTable[3];       // per way of counting; see FindClearPlans
  std::vector<uint16_t> PlanHops;           // per arrangement and S: the fewest hops to an exit
  std::vector<uint8_t> FiredClears;        // per arrangement of phase 1: its fired clear cells
  std::vector<uint8_t> CoverOf;            // per cell: the clear cells whose areas hold it
  std::vector<int32_t> ClearOf;            // per cell: its index in ClearCells, or -1
  std::vector<int32_t> SpecialOf;          // per cell: its index in SpecialCells, or -1
  uint32_t PlanCount = 0;                  // arrangements with tables; 0 for none
  size_t PlanSets = 0, PlanSegs = 0;
  int32_t PlanByCover[1 << MaxPlanClears] = {};
  // LowerBound's tree per plan (see there): its cells' weights, its
  // terminals (at most PlanMustTerminals of the cells every way lands on,
  // the plan's clear cells and the exits) and its bound per plan.
  static constexpr size_t PlanMustTerminals = 3;
  std::vector<uint8_t> WeightPlan;
  std::vector<std::vector<int32_t>> PlanTerms;
  int32_t PlanTreeOf[1 << MaxPlanClears] = {};
  // After PlanTreeTrial of them, the trees per plan are left out if they
  // raised fewer than one bound in 50.
  static constexpr uint64_t PlanTreeTrial = 2000;
  // Gates: a cell that no hop can land on in the arrangement now unless
  // one particular raise or lower cell still to fire has fired first (too
  // high to climb onto from any neighbour, or too low to land on, without
  // it). A walk that lands on any cell a gate holds lands on its effect
  // cell too. FindGates fills Gates for the arrangement in Scratch (the
  // piece on Start; Blocked and HeightMax set); the first MaxGates effect
  // cells found, in cell order, are kept.
  struct TGate {
    int32_t Effect;              // the raise or lower cell
    std::vector<int32_t> Cells;  // the cells it opens
  };
  static constexpr size_t MaxGates = 2;
  void FindGates(int32_t Start);
  std::vector<TGate> Gates;
  std::vector<std::vector<int32_t>> RaisersOf;  // per cell: the raise cells (SpecialCells) over it
  // SteinerCost over Terms (cells; the exit group last) with the gates: the
  // least over each choice, per gate, of leaving its cells out or taking
  // its effect cell as one more terminal (a walk over the cells either
  // avoids them or lands on the effect cell as well). Cells of weight 1
  // landed on by such a walk come to at least this.
  // Last (an index into ClearCells, whose cell is one of Terms' single
  // cells): the walk fires that clear cell after every other clear it
  // fires, so the plain cells of its area that the walk lands on after it
  // count too. The tree is therefore worked out over two layers of cells:
  // the cells landed on from there to the exit (the upper layer, a
  // connected set from the clear cell to the exit group, where those cells
  // weigh 1 more) and the others (the lower, each set joined to the upper
  // one next to it).
  // Below: as SteinerCost's.
  int32_t GatedCost(int32_t Root, const std::vector<std::vector<int32_t>>& Terms,
                    const std::vector<uint8_t>& Weight, int32_t Last, int32_t Below = Infinite);
  // The graph the trees are worked out on (Distances, Relax, NearestCost,
  // SteinerCost): its nodes, their neighbours (GraphDegree each, GraphNodes
  // off the graph) and the nodes no walk may use (GraphNodes among them).
  // The cells (Neighbours, Blocked), or the two layers of GatedCost, where
  // the tree is one grown out of the upper layer (the last clear cell): a
  // node of the lower layer may hang from a node of either, one of the
  // upper only from the upper, so that the upper layer's part is connected.
  // The walks go from a node to those it may hang from (the trees are
  // built from the terminals up): LayerNear lists, per node, its
  // neighbours in the same layer and, for a lower node, its own upper cell
  // and that one's neighbours.
  int32_t GraphNodes = 0;
  int GraphDegree = 4;
  const int32_t* GraphNear = nullptr;
  const uint8_t* GraphWall = nullptr;
  static constexpr int LayerDegree = 9;
  std::vector<int32_t> LayerNear;
  std::vector<uint8_t> LayerWall, LayerWeight;
  std::vector<std::vector<int32_t>> LayerTerms;
  void UseCellGraph();
  uint64_t PlanTreeTried = 0, PlanTreeHelped = 0;
  bool UsePlanTrees = true;
  // --- end of the clear plans

  std::vector<TNode> Nodes;
  std::vector<uint64_t> Visits;             // VWords per node

  std::vector<uint64_t> KeyBuf, ChildVisits;
  std::vector<uint32_t> Stamp, Seen;
  std::vector<int32_t> Dist;
  uint32_t StampNow = 0, SeenNow = 0;
  std::deque<int32_t> Open;
  std::vector<int32_t> ClearSources;
  int32_t LastAhead = 0;
  uint64_t Work = 0;  // cells walked over by hops played so far
  // Seconds ran out. A call stands for work over the whole grid (a state
  // loaded, a hop walked), so the clock is read once every 256 calls on a
  // grid of up to 1024 cells and more often on larger ones, down to every
  // call from 262144 cells up: between two readings lies about the same
  // work whatever the grid's size.
  bool OutOfTime();
  std::chrono::steady_clock::time_point Deadline;
  uint32_t ClockCalls = 0;
  bool TimeUp = false;
  bool OutOfRoom() const {
    return Work / Options.WorkCellsPerState >= Options.MaxStates;
  }
};

}  // namespace quendal::search
