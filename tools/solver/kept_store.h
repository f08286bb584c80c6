// kept_store.h -- the solver's closed set: the states kept so far, and the
// questions the search asks of them for each new state (docs/solver.md,
// "The pruning rules"). A kept state of the same arrangement whose visited
// set is within the new one's, but for the free cells, stands in for it
// (dominance): each path on from the new state ends with no fewer visits
// than the same path from the kept one, since the free cells (those every
// path from the arrangement to an exit lands on) are marked again before
// any exit is entered. The new state is dropped, or parked where a path
// may shut an exit on purpose. Where subsets do not stand in, a state met again
// with the same visited set is dropped (a repeat).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kept_sets.h"
#include "search_tables.h"
#include "world/e_player.h"

namespace quendal::search {

// A state the search found, or an exit entry; its visited set is kept in
// a table beside it (VWords words per node).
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

// What a kept state does for a new one: nothing, or it stands in for it,
// so that the new state is dropped or parked.
enum class TStandIn { None, Drop, Park };

class TKeptStore {
 public:
  // After phase 1: the tables (its facts per arrangement), the nodes and
  // their visited sets (read whenever a state is compared; they may grow),
  // the level's limit, and the options.
  TKeptStore(const TTables& Tables, const std::vector<TNode>& Nodes,
             const std::vector<uint64_t>& Visits, int32_t Limit, bool MergeBehindClears,
             size_t KeptListMax);

  // Whether a kept state of Config with fewer visits (and a count over the
  // limit, or not) stands in for one with more, so that the larger is
  // dropped. It does unless a clear cell can still bring the larger set's
  // count below the smaller's after the larger walked across an exit that
  // the smaller had to take: that needs a hop that shuts an exit and then a
  // clear cell firing with an exit entered after it, and, for a smaller set
  // already over the limit, a clear cell firing before that to bring it
  // under (TTables::ShutThenClear). There the larger state is parked.
  bool SubsetsDominate(uint32_t Config, bool Over) const;
  // What the kept states of Config do for a new state with these visits.
  // Asked before the bound is worked out, which the needless then do not
  // pay for. Incumbent: the lowest count an exit was entered with so far
  // (Infinite for none); with MergeBehindClears, a state that cannot beat
  // it but by a clear cell compares as if the cells every clear cell still
  // to fire wipes were free.
  TStandIn Dominated(uint32_t Config, const uint64_t* ChildVisitBits, int32_t Incumbent);
  // Keeps node Node (of Config, with these visits), which nothing stands in
  // for. The kept states it stands in for are taken out and put in
  // Needless; returns whether they are to be dropped (else parked).
  bool Keep(uint32_t Config, const uint64_t* ChildVisitBits, uint32_t Node,
            std::vector<uint32_t>& Needless);
  // Stores node Node for Repeats; whether a stored node has the same
  // arrangement and visits.
  void Store(uint32_t Node);
  bool Repeats(uint32_t Config, const uint64_t* VisitBits) const;
  uint64_t Bytes() const;

 private:
  const uint64_t* VisitsOf(uint32_t Node) const { return &Visits[Node * VWords]; }
  uint64_t HashOf(uint32_t Config, const uint64_t* VisitBits) const;
  // The free cells of an arrangement (a bit per plain cell): those every
  // path from it to an exit lands on; null when not known.
  const uint64_t* FreeOf(uint32_t Config);
  // The free cells, and the plain cells that every clear cell still to
  // fire wipes, or null when no clear cell is left; see Dominated.
  const uint64_t* WipedOf(uint32_t Config);

  const TTables& T;
  const std::vector<TNode>& Nodes;
  const std::vector<uint64_t>& Visits;
  size_t VWords;
  int32_t Limit;
  bool MergeBehindClears;
  // Per arrangement and whether its count is over the limit: its kept nodes.
  TKeptSets Kept;
  // The stored nodes by a hash of arrangement and visits. Open addressing:
  // node numbers, None where free, at most half full.
  std::vector<uint32_t> Stored;
  size_t StoredCount = 0;
  std::vector<uint32_t> FreeAt;  // per arrangement of phase 1: its mask in FreeMasks, or None
  std::vector<uint64_t> FreeMasks;
  std::vector<uint32_t> WipedAt;  // as FreeAt, into WipedMasks
  std::vector<uint64_t> WipedMasks, ClearBits;  // ClearBits: per clear cell, its plain cells
  std::vector<int32_t> ClearSpecial;            // per clear cell, its index in SpecialCells
};

}  // namespace quendal::search
