// lower_bound.h -- the solver's lower bound: for a state, a count that no
// path from it can enter an exit with less (an admissible bound,
// docs/solver.md, "The bounds"). It reads the search's tables (TTables) and
// the state it is asked of, both passed to each call; it writes only its
// own work space and the trials of the run (TBoundTrials).
//
// The parts: 0-1 walks over the cells (Walk), node-weighted Steiner trees
// over the cells every path lands on (SteinerCost, by dynamic programming
// over subsets of terminals), the clear plans' tables (ClearPlanBound), and
// the trees over gates and two layers (GatedCost).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "search_tables.h"
#include "world/e_map.h"

namespace quendal::search {

// The state a bound is asked of: the level with the state put in (its
// cells' heights, fired and visited flags, and its visit count), the same
// cells by number, the piece's cell, and the state's arrangement (None
// when not yet known: no table of phase 1 is used then).
struct TBoundState {
  const TMap& Map;
  const TCell* const* At;
  int32_t Start;
  uint32_t Config;
};

// What a caller asks of the bound.
struct TBoundAsk {
  // The Steiner tree over the cells every path lands on (costly), else only
  // the walk to the nearest exit.
  bool WithTree = false;
  // >= 0: the caller only needs to know whether the bound is over Above,
  // so any value up to Above may be returned when the bound is no more.
  int32_t Above = -1;
  // For a parked state: only the paths on that fire a clear cell (see
  // TSearch::Expand).
  bool ClearsOnly = false;
  // The most terminals the tree takes (the farthest first).
  size_t Terminals = MaxMarkerTerminals;
};

struct TBound {
  int32_t Value = Infinite;  // Infinite: no unused exit within reach
  // Hops still to go, for the order of equal bounds in the queue: straight
  // to an exit, or by way of a clear cell when the bound counts on one; 0
  // when Above settled the call.
  int32_t Ahead = 0;
  bool Cut = false;  // the tree left some of the cells every path lands on out
};

// The terminals a bound's tree used: the cells every path from the state
// lands on that can still be landed on, and the groups of terminals (the
// farthest of those cells, one group each, and last the cells from which
// an unused exit can be entered).
struct TTreeTerms {
  std::vector<int32_t> Must;
  std::vector<std::vector<int32_t>> Groups;
};

// Parts of the bound that only sharpen it or only speed it up are tried on
// a level and switched off for the rest of its run where they seldom pay
// (docs/solver.md): a weaker bound is still a lower bound, so this changes
// the time and the states stored, never the answer. The run (TSearch) owns
// this state and hands it to each bound.
struct TBoundTrials {
  // The tree over a state taken from the queue with its quick bound
  // (TSearch::Run): off after TreeFirstTrial trees that never raised a
  // bound, or TreeTrial that raised fewer than one in 50.
  static constexpr uint64_t TreeFirstTrial = 200, TreeTrial = 4000;
  bool UseTree = true;
  uint64_t TreeTried = 0, TreeHelped = 0;
  // The large tree (MaxMarkerTerminals) after a small one that left cells
  // out: off after LargeTreeTrial that never beat the small one.
  static constexpr uint64_t LargeTreeTrial = 64;
  bool UseLargeTree = true;
  uint64_t LargeTried = 0, LargeHelped = 0;
  // Settling a bound asked with Above by the first tree found no dearer
  // than Above: off after StarTrial such asks settled fewer than one in 10.
  static constexpr uint64_t StarTrial = 1000;
  bool UseStar = true;
  uint64_t StarTried = 0, StarSettled = 0;
  // The tree per clear plan: off when it does not raise the bound of the
  // first state it is tried on, or after PlanTreeTrial tries that raised
  // fewer than one in 50.
  static constexpr uint64_t PlanTreeTrial = 2000;
  bool UsePlanTrees = true;
  uint64_t PlanTreeTried = 0, PlanTreeHelped = 0;
};

// The graph a tree is worked out on: Nodes nodes, Degree neighbours each
// (Near; Nodes or another node with Wall set where there is none), and the
// nodes no walk may use (Wall, which holds an entry for that node too).
// Cells: the grid of cells itself, whose walks may go over its bits.
struct TTreeGraph {
  int32_t Nodes;
  int Degree;
  const int32_t* Near;
  const uint8_t* Wall;
  bool Cells;
};

// A cell-weight table packed as bits, once for all the walks of one tree:
// the cells that can be landed on, by weight 0 (Free) and 1 (Paid). On the
// two layers of GatedCost, the lower layer's and the upper layer's (Up).
struct TPackedWeight {
  uint64_t Free[TGridBits::MaxWords];
  uint64_t Paid[TGridBits::MaxWords];
  uint64_t UpFree[TGridBits::MaxWords];
  uint64_t UpPaid[TGridBits::MaxWords];
};

// A gate: cells that no hop can land on in the arrangement now unless one
// particular raise or lower cell still to fire has fired first (too high
// to climb onto from any neighbour, or too low to land on, without it). A
// path that lands on any cell of a gate lands on its effect cell first.
struct TGate {
  int32_t Effect;              // the raise or lower cell
  std::vector<int32_t> Cells;  // the cells it opens
};

class TLowerBound {
 public:
  // Sizes the work space for the level of T and sets the heights and the
  // cells no hop can land on that never change.
  void Prepare(const TTables& T, const TMap& Level);
  // The bound of state S (docs/solver.md, "The bounds"). Terms, when given,
  // gets the terminals of the tree (set once the exits are known to be
  // within reach).
  TBound Of(const TTables& T, const TBoundState& S, const TBoundAsk& Ask, TBoundTrials& Trials,
            TTreeTerms* Terms = nullptr);
  // The graph of the cells, with the cells that no hop can land on in the
  // state last bounded as its walls.
  TTreeGraph CellGraph(const TTables& T) const;
  // The fewest cells of weight 1 that a connected set of G's nodes holding
  // Root, one node of each group of Groups and one of the last group must
  // have (a node-weighted Steiner tree, walls left out); Weight per node is
  // 0 or 1. Infinite when no such set exists.
  // RootDist: the distances from Root with Weight, or null to work them out.
  // Cap >= 0: when some tree costs no more than Cap, that tree's cost may
  // be returned instead of the least. Below: only a least under it is
  // wanted; when the least is not under it, any value from Below up may be
  // returned.
  int32_t SteinerCost(const TTables& T, const TTreeGraph& G, int32_t Root,
                      const std::vector<std::vector<int32_t>>& Groups,
                      const std::vector<uint8_t>& Weight, const int32_t* RootDist,
                      int32_t Cap = -1, int32_t Below = Infinite);
  // The trees of a search are kept (TreeMemos) and given again when asked
  // anew: the value is the one worked out then.

  uint64_t Bytes() const;

 private:
  // What a walk toward an unused exit costs: a new visit that will last, any
  // new visit, a visit on the last leg after the last clear, or each hop
  // (to an exit, or to an unfired clear cell, one of Clears).
  enum class TWalk { LastingVisits, AllVisits, LegVisits, HopsToExit, HopsToClear };
  int32_t Walk(const TTables& T, const TBoundState& S, const std::vector<int32_t>& From,
               TWalk Kind, uint32_t Clearable, const std::vector<int32_t>& Clears);
  uint32_t NextStamp();  // two fresh stamp values: the one returned and the next
  // SteinerCost worked out, by dynamic programming over subsets of groups.
  int32_t TreeCost(const TTables& T, const TTreeGraph& G, int32_t Root,
                   const std::vector<std::vector<int32_t>>& Groups,
                   const std::vector<uint8_t>& Weight, const int32_t* RootDist, int32_t Cap,
                   int32_t Below);
  // The fewest weight-1 nodes on a walk from Root to one of Targets.
  int32_t NearestCost(const TTables& T, const TTreeGraph& G, int32_t Root,
                      const std::vector<int32_t>& Targets, const std::vector<uint8_t>& Weight);
  // Fills Into with the fewest weight-1 nodes on a walk from the nodes of
  // Sources to each node (the sources' own weights counted). Packed: the
  // same weights as bits, or null.
  void Distances(const TTables& T, const TTreeGraph& G, const std::vector<int32_t>& Sources,
                 const std::vector<uint8_t>& Weight, int32_t* Into,
                 const TPackedWeight* Packed = nullptr);
  // Relaxes the table Into (one value per node) so that no node's value can
  // be lowered by a walk from another: Into[u] <= Into[v] + Weight[u].
  // Nodes whose least value is over Upto may be left at any value over it.
  void Relax(const TTables& T, const TTreeGraph& G, const std::vector<uint8_t>& Weight,
             int32_t* Into, int32_t Upto = Infinite, const TPackedWeight* Packed = nullptr);
  // The cells of Weight that can be landed on, by weight 0 (Free) and 1.
  void PackBits(const TTables& T, const std::vector<uint8_t>& Weight, uint64_t* Free,
                uint64_t* Paid) const;
  // Whether the walks over G can go over the grid's bits (the cells, or
  // the two layers of GatedCost, each a copy of the grid), and G's weights
  // packed for them.
  static bool OverBits(const TTables& T, const TTreeGraph& G);
  void PackGraph(const TTables& T, const TTreeGraph& G, const std::vector<uint8_t>& Weight,
                 TPackedWeight& Into) const;
  // Relax over the two layers, a layer's cells at once (TGridBits::
  // RelaxLayers: per value the lower layer's cells first, then the upper
  // ones, since no walk goes from the upper layer down).
  void RelaxLayers(const TTables& T, int32_t* Into, int32_t Upto, const TPackedWeight& Packed);
  // The gates of the state S (Blocked and HeightMax set for it); the first
  // MaxGates effect cells found, in cell order, are kept.
  static constexpr size_t MaxGates = 2;
  std::vector<TGate> FindGates(const TTables& T, const TBoundState& S) const;
  // SteinerCost over Terms (cells; the exit group last) with the gates: the
  // least over each choice, per gate, of leaving its cells out or taking
  // its effect cell as one more terminal (a path either avoids them or
  // lands on the effect cell as well).
  // Last (an index into ClearCells, whose cell is one of Terms' single
  // cells): the path fires that clear cell after every other clear it
  // fires, so the plain cells of its area that it lands on after it count
  // too. The tree is therefore worked out over two layers of cells: the
  // cells landed on from there to the exit (the upper layer, a connected
  // set from the clear cell to the exit group, where those cells weigh 1
  // more) and the others (the lower, each set joined to the upper one next
  // to it). A node of the lower layer may hang from a node of either, one
  // of the upper only from the upper, so that the upper layer's part is
  // connected. Below: as SteinerCost's.
  int32_t GatedCost(const TTables& T, int32_t Root, const std::vector<std::vector<int32_t>>& Terms,
                    const std::vector<uint8_t>& Weight, int32_t Last,
                    const std::vector<TGate>& Gates, int32_t Below = Infinite);

  // The tree per clear plan takes at most this many of the cells every
  // path lands on as terminals, besides the plan's clear cells and an exit.
  static constexpr size_t PlanMustTerminals = 3;

  // Per cell, for the state last bounded: its height if every raise over
  // it fired, and whether no hop can land on it again (one entry more, for
  // the neighbours off the grid). Only T.ChangingCells and the start of the
  // last call change from state to state; BlockedStart is that start.
  std::vector<int32_t> HeightMax;
  std::vector<uint8_t> Blocked;
  int32_t BlockedStart = -1;
  uint64_t OpenBits[TGridBits::MaxWords] = {};  // the cells not Blocked, as bits
  // Per cell: Clearable for the cells an unfired clear cell may still
  // reset, Clearable + 1 for those clear cells (see Of).
  std::vector<uint32_t> Stamp;
  uint32_t StampNow = 0;
  std::vector<int32_t> ClearSources;  // the unfired clear cells
  // The weights of the walks and trees: a new lasting visit, any new visit,
  // a visit on the last leg (TWalk::LegVisits), a new visit a plan keeps.
  std::vector<uint8_t> WeightLasting, WeightAll, WeightLeg, WeightPlan;
  TTreeTerms Terms;
  std::vector<std::vector<int32_t>> PlanTerms;
  // Per arrangement, the hops still to go: straight to an exit, and by way
  // of a clear cell; -1 not known yet. They depend on the arrangement alone.
  std::vector<int32_t> AheadOf;
  // The trees' tables and work lists.
  std::vector<int32_t> Table, RootDist;
  std::vector<int32_t> WideWeight;   // SteinerCost: the weights as 32-bit values
  std::vector<int32_t> WideBlocked;  // and its walls, all ones for a wall
  std::vector<size_t> LevelStart, LevelFill;
  std::vector<int32_t> LevelNow, LevelNext;
  std::vector<uint64_t> RelaxSeeds;  // TGridBits::Relax's work space
  std::vector<uint32_t> TargetMark, Seen;
  uint32_t TargetNow = 0, SeenNow = 0;
  std::vector<int32_t> Dist;
  std::deque<int32_t> Open;
  // The two layers of GatedCost: their walls, weights and terminals.
  std::vector<uint8_t> LayerWall, LayerWeight;
  std::vector<std::vector<int32_t>> LayerTerms;
  // The trees of SteinerCost over the grid's bits, kept by all they are
  // worked out from (the graph's walls and weights as bits, the root, Cap
  // and the groups, in TreeKey): states of a search share many of them. Value came back for a Below:
  // under it, the least itself; else the least is no less than Below.
  // One table for the trees over the cells, one for those over the two
  // layers, each in two generations: when the newer holds MaxTreeMemos it
  // becomes the older, and the older is dropped; a tree found in the older
  // moves to the newer. So the trees in use stay.
  struct TTreeMemo {
    int32_t Value;
    int32_t Below;
  };
  struct TKeyHash {
    size_t operator()(const std::vector<uint64_t>& Key) const;
  };
  static constexpr size_t MaxTreeMemos = size_t{1} << 17;
  using TTreeMemos = std::unordered_map<std::vector<uint64_t>, TTreeMemo, TKeyHash>;
  TTreeMemos TreeMemos[2], OlderMemos[2];
  // The trees over the cells are kept on trial: off for the rest of a run
  // when, after CellTreeTrial asks, fewer than one in 5 was found kept.
  static constexpr uint64_t CellTreeTrial = 4096;
  bool KeepCellTrees = true;
  uint64_t CellTreesAsked = 0, CellTreesFound = 0;
  std::vector<uint64_t> TreeKey;
  size_t TreeKeyWords = 0;  // the most words a key has had, for Bytes
};

// The least over every clear plan S of what its tables and the walks say
// for it (docs/solver.md, "Clear plans"): ByCover holds the state's
// visited plain cells per cover (the set of clear cells whose areas hold a
// cell); IfNoMore and IfLeg are the walks' bounds for no clear firing and
// for one firing (Infinite when out of reach). Value 0 when there are no
// tables for Config.
// Hops: the fewest hops to an exit entry that fires the clear cells of the
// S that gave the bound (ties: the fewest hops), or Infinite. TreeOf (with
// WithTrees): per S, a bound of its own for the paths that fire S. Chosen:
// the S that gave the bound.
struct TPlanBound {
  int32_t Value = Infinite;
  int32_t Hops = Infinite;
  size_t Chosen = 0;
};
TPlanBound ClearPlanBound(const TTables& T, uint32_t Config, const int32_t* ByCover,
                          int32_t IfNoMore, int32_t IfLeg, const int32_t* TreeOf, bool WithTrees);

}  // namespace quendal::search
