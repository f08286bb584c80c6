// search.h -- the inside of the solver: the search over the states of a
// level (solver.cpp), its two phases and how a state is packed and played.
// Its parts are types of their own: the tables it builds (TTables,
// search_tables.h), the lower bound that reads them (TLowerBound,
// lower_bound.h), the closed set (TKeptStore, kept_store.h) and the open
// list (TOpenList, open_list.h). docs/solver.md tells the whole story.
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

#include "kept_store.h"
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
  // One hop from a state, as Expand found it.
  struct TChild {
    THop Move;
    bool EntersExit = false;  // into an unused exit, with Count visits
    bool Won = false;
    int32_t Count = 0;
    bool GoesOn = false;      // leaves a state worth going on from:
    uint32_t Config = None;   //   its arrangement,
    int32_t Bound = 0;        //   its lower bound,
    int32_t Ahead = 0;        //   and its hops still to go; visits beside it (Expand)
    bool Parked = false;      // a kept state stands in for it (SubsetsDominate)
  };

  // --- search_state.cpp
  bool Prepare(TSolution& Result);
  // The state of Scratch in the packed forms: its arrangement with the
  // piece on Cell (KeyWords), its visited plain cells (VWords).
  void ExtractKey(int32_t Cell, uint64_t* Into) const;
  void ExtractVisits(uint64_t* Into);
  // Puts a stored state into Scratch; Visits may be null (nothing visited).
  void Load(uint32_t Config, const uint64_t* Visits);
  // Points ScratchCell at Scratch's cells (after Scratch was assigned).
  void PointScratch();
  // The arrangement of the state in Scratch with the piece on Cell; Added
  // when it is new.
  uint32_t FindOrAddConfig(int32_t Cell, bool& Added);
  const uint64_t* VisitsOf(uint32_t Node) const { return &Visits[Node * VWords]; }
  // Wipes, in Scratch, the visits that a clear cell still to fire on every
  // path to an exit will wipe anyway: no exit can be entered before it
  // fires, so they change nothing that matters, and states that differ only
  // there become one.
  void SweepDoomed(uint32_t Config);
  // After phase 1: for each arrangement, the cells that every path from it
  // to an exit entry lands on (TTables::Must).
  void FindMustFire(const std::vector<std::vector<uint32_t>>& Into,
                    const std::vector<uint8_t>& EntersExit);
  uint32_t AddNode(const TNode& Node, const uint64_t* NodeVisits);

  // --- solver.cpp
  // Phase 1: every arrangement play can reach from Root, visits left out,
  // and its facts (Live, Succ, ExitHop and the tables' per arrangement).
  void RunPhase1(uint32_t Root);
  // Plays every hop from Node on Scratch; returns how many Children it made,
  // their visits in ChildBits (VWords each). Incumbent: the lowest count an
  // exit was entered with so far.
  int Expand(uint32_t Node, TChild* Children, uint64_t* ChildBits, int32_t Incumbent);
  // Expand for an arrangement of a finished phase 1, from its hops (Succ)
  // and the packed visits, with no rules played.
  int ExpandKnown(uint32_t Node, TChild* Children, uint64_t* ChildBits, int32_t Incumbent);
  // The bound of a state taken from the queue with its quick bound (Rough)
  // or the small tree's (Large), worked out again with the tree(s) the
  // trials still allow; Top's own when no tree raises it.
  TBound Retree(const TEntry& Top, uint32_t Config);
  // SweepDoomed on packed visits of arrangement Config.
  void SweepDoomedBits(uint32_t Config, uint64_t* Bits) const;
  // The kept states, from the end of phase 1 on.
  std::unique_ptr<TKeptStore> Kept;
  std::vector<uint32_t> KeptDropped;  // Keep's needless states
  // Keeps node Node in the store and drops or parks the kept states it
  // makes needless.
  void Keep(uint32_t Config, const uint64_t* ChildVisitBits, uint32_t Node);
  // Works out TTables::ShutThenClear from phase 1's hops back (Into), its
  // hops that shut an exit and those that fire a clear cell (from, to).
  using THopList = std::vector<std::pair<uint32_t, uint32_t>>;
  void FindShutThenClear(const std::vector<std::vector<uint32_t>>& Into, const THopList& ShutInto,
                         const THopList& ClearInto);
  // The fewest plain cells landed on from a cell to an exit entry, walls
  // left out and heights ignored; kept per cell asked.
  int32_t LeastToExit(int32_t From);
  std::unordered_map<int32_t, int32_t> LeastFrom;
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
  uint32_t Phase1Count = 0;  // the arrangements phase 1 found, all of them

  const TMap& Base;
  TSolveOptions Options;
  TMap Scratch;
  bool ScratchFlat = false;  // a win flattened Scratch: restore it from Base first
  std::vector<TCell*> ScratchCell;  // per cell: its cell in Scratch

  std::vector<uint32_t> Slots;  // the arrangements by a hash of their keys
  std::vector<uint8_t> Live;  // phase 1: an exit can still be entered from it
  bool LiveKnown = false;
  std::vector<uint32_t> Succ;  // phase 1: 4 per arrangement, where its hops lead (or None)
  std::vector<int8_t> ExitHop;  // phase 1: per arrangement, a hop into an exit, or -1
  // The bound, and the trials of its parts that switch off for the rest of
  // the run (TBoundTrials).
  TLowerBound Bounds;
  TBoundTrials Trials;
  // The bound of the state in Scratch, with the piece on Cell in the
  // arrangement Config (None when not yet known).
  TBound BoundOf(int32_t Cell, uint32_t Config, const TBoundAsk& Ask,
                 TTreeTerms* Terms = nullptr);

  // The clear plans' tables (TTables::PlanTable), built after phase 1
  // (search_bound.cpp).
  void FindClearPlans(const std::vector<std::vector<uint32_t>>& Into,
                      const std::vector<uint8_t>& EntersExit);

  std::vector<TNode> Nodes;
  std::vector<uint64_t> Visits;             // VWords per node

  std::vector<uint64_t> KeyBuf;  // FindOrAddConfig's key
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
