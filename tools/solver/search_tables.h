// search_tables.h -- what the solver knows of a level before and after its
// first phase, in the plain tables that the search builds and the lower
// bound reads (lower_bound.h): the level's cells by kind, its areas and
// neighbours (filled once by TSearch::Prepare), and per arrangement the
// facts phase 1 found (FindMustFire, FindClearPlans). The words of
// docs/solver.md: an arrangement is a state without its visited set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "grid_bits.h"

namespace quendal::search {

inline constexpr uint32_t None = std::numeric_limits<uint32_t>::max();
inline constexpr int32_t Infinite = std::numeric_limits<int32_t>::max();
inline constexpr int32_t MaxStoredHeight = 32767;  // heights are kept in 16 bits
// More cells than this that every path to an exit lands on are left out of
// the bound's tree (fewer terminals only weaken it); its table grows as 2 to
// this power and its work as 3 to it. Six let the tree see every raise cell
// of a stair of four and the cells around them.
inline constexpr size_t MaxMarkerTerminals = 6;
// The tree tried first on a state taken from the queue (see TSearch::Run).
inline constexpr size_t SmallTreeTerminals = 3;
// With a time budget, a state is played on to an exit once in this many.
inline constexpr uint64_t FinishEvery = 1024;
// Of those, one in this many also goes by way of each clear cell.
inline constexpr uint64_t ClearFinishEvery = 8;
// The clear plans are worked out for levels of at most this many clear
// cells; PlanFar in their tables is "no path to an exit in the plan".
inline constexpr size_t MaxPlanClears = 4;
inline constexpr uint8_t PlanFar = 255;
// The neighbours of a node of the two-layer graph (TTables::LayerNear).
inline constexpr int LayerDegree = 9;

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

struct TTables {
  // --- the level (TSearch::Prepare). Cells are numbered row by row.
  int32_t Rows = 0, Cols = 0, CellCount = 0;
  std::vector<int32_t> PlainCells, SpecialCells, MutableCells, ExitIndex;
  std::vector<int32_t> ClearCells;                // cells of kind ckClear
  std::vector<std::vector<int32_t>> ClearPlains;  // per clear cell: the plain cells of its area
  size_t TWords = 0, HWords = 0, VWords = 0, KeyWords = 0;
  // Per cell: its bit among the plain cells, its index in SpecialCells and
  // in ClearCells, or -1; per clear cell, VWords: the plain cells it wipes.
  std::vector<int32_t> PlainBitAt, SpecialAt, ClearAt;
  std::vector<uint64_t> ClearAreaBits;
  // Per cell: the lower cells (indices into SpecialCells) whose areas hold
  // it, and the raise cells over it.
  std::vector<std::vector<int32_t>> LowerersOf, RaisersOf;
  // The raise cells (indices into SpecialCells) and, for each, its cells.
  std::vector<int32_t> RaiseSpecials;
  std::vector<std::vector<int32_t>> RaiseAreas;
  // The cells whose height or whether they can be landed on can change:
  // those raise and lower cells reach, and the exits.
  std::vector<int32_t> ChangingCells;
  // Per cell its four neighbours, CellCount off the grid.
  std::vector<int32_t> Neighbours;
  // The two layers of the gated trees (TLowerBound::GatedCost): node c is
  // cell c on the lower layer, c + CellCount on the upper. Per node,
  // LayerDegree entries: its neighbours in the same layer (0 to 3) and, for
  // a lower node, its own upper node (4) and that one's neighbours (5 to 8);
  // 2 * CellCount where there is none. The tree is grown out of the upper
  // layer: a node of the lower layer may hang from a node of either, one of
  // the upper only from the upper, so that the upper layer's part is
  // connected; the walks go from a node to those it may hang from (the
  // trees are built from the terminals up).
  std::vector<int32_t> LayerNear;
  TGridBits Grid;  // the grid as bits, when it fits

  // --- the arrangements. Their number grows as the search finds them.
  uint32_t ConfigCount = 0;
  std::vector<uint64_t> Keys;  // KeyWords per arrangement: cell, fired cells, heights
  const uint64_t* KeyOf(uint32_t Config) const { return &Keys[Config * KeyWords]; }
  // Per arrangement of phase 1, MWords: the watched cells that every path
  // from it to an exit entry lands on (Must in docs/solver.md).
  std::vector<uint64_t> Must;
  std::vector<int32_t> Watched, WatchBit;  // the cells watched; per cell its bit or -1
  size_t MWords = 0;
  uint32_t MustCount = 0;  // arrangements with Must; MustKnown once worked out
  bool MustKnown = false;
  // The clear plans (FindClearPlans): for an arrangement and a set S of its
  // unfired clear cells that are the ones to fire on the rest of the path,
  // three tables of the fewest visits that must stand at the exit entry,
  // each with its own way of counting each such visit once.
  std::vector<uint8_t> PlanTable[3];
  std::vector<uint16_t> PlanHops;    // per arrangement and S: the fewest hops to an exit
  std::vector<uint8_t> FiredClears;  // per arrangement of phase 1: its fired clear cells
  std::vector<uint8_t> CoverOf;      // per cell: the clear cells whose areas hold it
  std::vector<int32_t> ClearOf;      // per cell: its index in ClearCells, or -1
  std::vector<int32_t> SpecialOf;    // per cell: its index in SpecialCells, or -1
  uint32_t PlanCount = 0;            // arrangements with tables; 0 for none
  size_t PlanSets = 0, PlanSegs = 0;
  // Per arrangement of phase 1 (FindShutThenClear): a path from it can shut
  // an exit and then fire a clear cell before it enters one, and can first
  // fire a clear cell as well (see TKeptStore::SubsetsDominate).
  std::vector<uint8_t> ShutThenClear, ClearShutClear;
  bool ShutThenClearKnown = false;
};

}  // namespace quendal::search
