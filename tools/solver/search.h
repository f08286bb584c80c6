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

#include "kept_sets.h"
#include "lower_bound.h"
#include "open_list.h"
#include "search_tables.h"
#include "solver.h"
#include "world/e_map.h"

namespace quendal::search {

class TSearch : private TTables {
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
  // After phase 1: for each arrangement, the cells that every series of hops
  // from it to an exit entry lands on (Must).
  // Wipes, in Scratch, the visits that a clear cell still to fire on every
  // way to an exit will wipe anyway: no exit can be entered before it fires,
  // so they change nothing that matters, and states that differ only there
  // become one.
  void SweepDoomed(uint32_t Config);
  void FindMustFire(const std::vector<std::vector<uint32_t>>& Into,
                    const std::vector<uint8_t>& EntersExit);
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

  int32_t StartIndex = 0;
  uint32_t RootConfig = None;
  int32_t RootCount = 0;
  std::vector<uint64_t> RootVisits;

  std::vector<uint64_t> Keys;  // KeyWords per arrangement: cell, fired cells, heights
  std::vector<uint32_t> Slots;
  std::vector<uint8_t> Live;  // phase 1: an exit can still be entered from it
  bool LiveKnown = false;
  std::vector<uint32_t> Succ;  // phase 1: 4 per arrangement, where its hops lead (or None)
  std::vector<int8_t> ExitHop;  // phase 1: per arrangement, a hop into an exit, or -1
  std::vector<TCell*> ScratchCell;  // per cell: its cell in Scratch
  // The bound, and the trials of its parts that switch off for the rest of
  // the run (TBoundTrials).
  TLowerBound Bounds;
  TBoundTrials Trials;
  // The bound of the state in Scratch, with the piece on Cell in the
  // arrangement Config (None when not yet known).
  TBound BoundOf(int32_t Cell, uint32_t Config, const TBoundAsk& Ask,
                 TTreeTerms* Terms = nullptr);

  // The clear plans' tables (TTables::PlanTable), built after phase 1.
  void FindClearPlans(const std::vector<std::vector<uint32_t>>& Into,
                      const std::vector<uint8_t>& EntersExit);

  std::vector<TNode> Nodes;
  std::vector<uint64_t> Visits;             // VWords per node

  std::vector<uint64_t> KeyBuf, ChildVisits;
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
