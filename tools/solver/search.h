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

#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

#include "solver.h"
#include "world/e_map.h"

namespace quendal::search {

inline constexpr uint32_t None = std::numeric_limits<uint32_t>::max();
inline constexpr int32_t Infinite = std::numeric_limits<int32_t>::max();
inline constexpr int32_t MaxStoredHeight = 32767;  // heights are kept in 16 bits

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
    int32_t Ahead;  // hops still to go, roughly
    uint32_t Depth;
    uint32_t Node;
    bool Goal;
  };
  struct TLater {
    // The queue's top is the smallest bound; at equal bounds exit entries
    // first, then the state with the fewest hops still to go (so a plateau
    // of equally good states is followed to its end rather than spread
    // over), then the fewest hops made.
    bool operator()(const TEntry& A, const TEntry& B) const {
      if (A.Bound != B.Bound) return A.Bound > B.Bound;
      if (A.Goal != B.Goal) return B.Goal;
      if (A.Ahead != B.Ahead) return A.Ahead > B.Ahead;
      return A.Depth > B.Depth;
    }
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
  };

  // --- search_state.cpp
  bool Prepare(TSolution& Result);
  // The state of Scratch in the packed forms, into KeyBuf and VisitBuf.
  void ExtractKey(int32_t Cell);
  void ExtractVisits(uint64_t* Into);
  // Puts a stored state into Scratch; Visits may be null (nothing visited).
  void Load(uint32_t Config, const uint64_t* Visits);
  uint32_t FindOrAddConfig(bool& Added);
  const uint64_t* KeyOf(uint32_t Config) const { return &Keys[Config * KeyWords]; }
  const uint64_t* VisitsOf(uint32_t Node) const { return &Visits[Node * VWords]; }
  // The lower bound on the count at the exit of the state in Scratch, with
  // the piece on Cell; Infinite when no unused exit is within reach. Sets
  // LastAhead.
  int32_t LowerBound(int32_t Cell);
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
  // Keeps a child unless a kept state of its arrangement has a subset of its
  // visits; kept states with a superset of its visits are dropped.
  bool Keep(uint32_t Config, const uint64_t* ChildVisitBits);
  std::vector<THop> PathTo(uint32_t Node) const;

  const TMap& Base;
  TSolveOptions Options;
  TMap Scratch;
  bool ScratchFlat = false;  // a win flattened Scratch: restore it from Base first

  int32_t Cols = 0, CellCount = 0;
  int32_t StartIndex = 0;
  uint32_t RootConfig = None;
  int32_t RootCount = 0;
  std::vector<uint64_t> RootVisits;
  std::vector<int32_t> PlainCells, SpecialCells, MutableCells;
  std::vector<int32_t> ClearCells;                // cells of kind ckClear
  std::vector<std::vector<int32_t>> ClearPlains;  // per clear cell: the plain cells of its area
  size_t TWords = 0, HWords = 0, VWords = 0, KeyWords = 0;

  std::vector<uint64_t> Keys;  // KeyWords per arrangement: cell, fired cells, heights
  std::vector<uint32_t> Slots;
  uint32_t ConfigCount = 0;
  std::vector<uint8_t> Live;  // phase 1: an exit can still be entered from it
  bool LiveKnown = false;

  std::vector<TNode> Nodes;
  std::vector<uint64_t> Visits;             // VWords per node
  std::vector<std::vector<uint32_t>> Kept;  // per arrangement: its undominated nodes

  std::vector<uint64_t> KeyBuf, ChildVisits;
  std::vector<uint32_t> Stamp, Seen;
  std::vector<int32_t> Dist;
  uint32_t StampNow = 0, SeenNow = 0;
  std::deque<int32_t> Open;
  std::vector<int32_t> ClearSources;
  int32_t LastAhead = 0;
  uint64_t Work = 0;  // cells walked over by hops played so far
  bool OutOfRoom() const {
    return Work / Options.WorkCellsPerState >= Options.MaxStates;
  }
};

}  // namespace quendal::search
