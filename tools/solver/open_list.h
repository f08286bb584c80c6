// open_list.h -- the solver's open list: the states still to be expanded,
// the one with the lowest lower bound first. The search in solver.cpp keeps
// two of them, the queue and the parked states (docs/solver.md).
#pragma once

#include <cstdint>
#include <limits>
#include <queue>
#include <vector>

namespace quendal::search {

// A state waiting in an open list, by its node number.
struct TEntry {
  int32_t Bound;  // the lower bound on the count of any path through it
  int32_t Ahead;  // hops still to go, roughly
  uint32_t Depth;
  uint32_t Node;
  bool Goal;           // an exit entry: Bound is its count
  bool Rough = false;  // Bound is the quick one; the tree may raise it
  bool Large = false;  // Bound is the small tree's; the large one may raise it
};

class TOpenList {
 public:
  bool Empty() const { return Heap.empty(); }
  // The entry taken next. The smallest bound; at equal bounds exit entries
  // first, then the state with the fewest hops still to go (so a plateau of
  // equally good states is followed to its end rather than spread over),
  // then the fewest hops made. The order among equal bounds decides which
  // best path is found, never its count.
  const TEntry& Top() const { return Heap.top(); }
  void Push(const TEntry& Entry) { Heap.push(Entry); }
  void Pop() { Heap.pop(); }
  // The bound of the top entry; the largest value for an empty list.
  int32_t LowestBound() const {
    return Heap.empty() ? std::numeric_limits<int32_t>::max() : Heap.top().Bound;
  }

 private:
  struct TLater {
    bool operator()(const TEntry& A, const TEntry& B) const {
      if (A.Bound != B.Bound) return A.Bound > B.Bound;
      if (A.Goal != B.Goal) return B.Goal;
      if (A.Ahead != B.Ahead) return A.Ahead > B.Ahead;
      return A.Depth > B.Depth;
    }
  };
  std::priority_queue<TEntry, std::vector<TEntry>, TLater> Heap;
};

}  // namespace quendal::search
