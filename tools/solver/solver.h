// solver.h -- finds the lowest visit count with which a level can be won,
// and a path of hops that achieves it, by playing the game's own rules
// (PlanHop, MarkVisited, TriggerCell, CanEnterFrom, ApplyToArea) on copies of
// the level.
//
// One hop is what one click does in the game: the piece starts a hop from
// standing, comes down on the cell it chose (or on its own cell when the
// target refuses it, which changes nothing), and lands: a plain cell is
// counted, and the cell's effect fires on its first entry. The piece lands
// on its start cell before the first hop. Because the landing cell is chosen
// when the hop starts and heights change only at landings, whole hops are
// exact steps of the game.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "world/e_player.h"  // THop, the hops of a path

namespace quendal {

class TMap;

enum class TVerdict {
  Won,              // an exit can be taken within the limit
  LimitTooLow,      // exits can be reached, but never within the limit
  NoExitReachable,  // no exit can ever be entered
  Unknown,          // the search stopped at its bound before deciding
};

struct TSolveOptions {
  // The search stores at most this many states; then it stops and says so.
  // On very large grids it also stops after the work of MaxStates states on
  // a grid of WorkCellsPerState cells, so that no level makes it run for
  // hours.
  uint64_t MaxStates = 3000000;
  // When above 0, the search also stops after this many seconds of its own
  // run and says what it knows by then.
  double Seconds = 0;
  // Where those seconds count from, when set: the start of the level's
  // reading, say, so that the copies the search makes of a large level are
  // counted too. Unset, they count from the start of the search.
  std::chrono::steady_clock::time_point Started{};
  uint64_t WorkCellsPerState = 1000;
  // The kept visited sets of an arrangement are split into a tree once more
  // than this many share a branch; any value finds the same states, a small
  // one only costs time.
  size_t KeptListMax = 32;
  // Once a win is in hand, states compare as if the cells that every clear
  // cell still to fire wipes were not visited, where only ways through a
  // clear cell can still do better. Off only to check the search against
  // itself.
  bool MergeBehindClears = true;
  // Stop as soon as no state left can enter an exit within the limit: the
  // verdict LimitTooLow is then proven, but not the best count above the
  // limit. For checks that only ask whether a level is won within it.
  bool StopOverLimit = false;
};

struct TSolution {
  TVerdict Verdict = TVerdict::Unknown;
  // The verdict is certain (the search finished, or what it found settles it).
  bool VerdictProven = false;
  // Best is the lowest count any path can enter an exit with.
  bool BestProven = false;
  // The lowest VisitCount with which the search entered an exit; -1 for none.
  // Within the limit the level is won with it; above it the exit shuts.
  int32_t Best = -1;
  // No path enters an exit with a lower count than this.
  int32_t LowerBound = 0;
  // The hops from the start cell to the exit entry that gave Best.
  std::vector<THop> Path;
  uint64_t States = 0;    // states stored, in both phases
  uint64_t Bytes = 0;     // memory the search's tables held at the end
  bool HitBound = false;  // the search stopped at MaxStates
  bool OutOfTime = false;  // the search stopped when its Seconds ran out
  std::string Reason;     // why the level cannot be won, or what stopped the search
};

// Solves a loaded level (it must have a grid). Level itself is not changed.
TSolution Solve(const TMap& Level, const TSolveOptions& Options = {});

// The plain search the solver is checked and measured against: every state
// reachable by whole hops, with no pruning at all, each kept by the piece's
// cell and every cell's height, trigger and visit. For small levels only: its
// states grow with every arrangement of the grid.
struct TExhaustiveResult {
  int32_t Best = -1;   // the lowest count any state enters an exit with; -1 for none
  size_t States = 0;   // the states it stored
};
TExhaustiveResult ExhaustiveSearch(const TMap& Level);

}  // namespace quendal
