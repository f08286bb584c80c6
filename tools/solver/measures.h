// measures.h -- what a level asks of a player, in numbers a designer can
// compare: the proven minimum and the work of its proof, how far a greedy
// player falls short of it, how many first hops keep the minimum, how much of
// the board is plain floor, which special cells every best way needs, and
// whether the exit and the special cells are in the picture at the start,
// judged with the game's own camera arithmetic.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "solver.h"

namespace quendal {

class TMap;

// An exit or a special cell, and what the measures found about it.
struct TCellMeasure {
  int32_t Row = 0, Col = 0;
  int16_t Kind = 0;  // ckExit, ckRaise, ckLower or ckClear
  // Every path that wins with the minimum enters it (markers only): with
  // the cell made a wall the level's minimum rises, or it cannot be won.
  bool Needed = false;
  bool NeedKnown = true;  // false when the search for it stopped undecided
  // Its top is in the picture, clear of the border and below the progress
  // row, once the level has risen and the camera rests on the start cell.
  bool InViewAtStart = false;
  // The first hop of the solver's path after which the camera, resting on
  // the piece, shows it (0 at the start); -1 when it never does.
  int32_t SeenAfterHop = -1;
  // Over every path that wins with the minimum: the most counting hops
  // (see RevealHops) any of them makes before the camera, resting on the
  // piece, has shown it (0: in view at the start); -1 when some such path
  // makes RevealHops counting hops, or wins, without showing it.
  int32_t SeenOnEveryBestBy = -1;
};

struct TLevelMeasures {
  TSolution Solution;  // the proof: Best, BestProven, States
  // The count with which the greedy player enters an exit, -1 when it finds
  // none: over every order of every choice of special cells, it walks to the
  // next one by the route that lands on the fewest uncounted cells, fires
  // it, and at the end walks to the nearest exit the same way.
  int32_t Greedy = -1;
  bool GreedyComplete = true;  // false when the orders were cut at the work bound
  // The first hops from the start after which the minimum can still be
  // reached, out of the hops that leave the start cell.
  int32_t BestFirstHops = 0;
  int32_t FirstHops = 0;
  double PlainShare = 0;  // plain cells (the start among them) of height 1, of all cells
  std::vector<TCellMeasure> Cells;  // exits and special cells, in reading order
  bool AllInViewAtStart = false;
  // Every exit and special cell is in view at the start or, along every
  // path that wins with the minimum, within its first RevealHops counting
  // hops (SeenOnEveryBestBy of every cell is at least 0).
  bool RevealedEarly = false;
  // False when a search that decides whether a way can still win with the
  // minimum stopped undecided: such a way was followed as if it could.
  bool RevealKnown = true;
  // The positions on best ways that the check looked at.
  uint64_t RevealStates = 0;
  int32_t KindsOfSpecial = 0;  // how many of raise, lower, clear the level has

  // The greedy player's shortfall; -1 when it cannot win at all.
  int32_t GreedyGap() const { return Greedy < 0 ? -1 : Greedy - Solution.Best; }
};

// A counting hop lands on a plain cell not yet counted, fires a special cell
// or enters an exit: a hop back onto counted floor changes nothing on the
// board, and a best way may make any number of them, so only counting hops
// measure how far along a way is. Eight such hops are a few seconds of
// play: the far door of The Far Door, the one shipped level that hides a
// cell at the start, comes into view by the eighth on every best way.
inline constexpr int32_t RevealHops = 8;
// The greedy player tries at most this many legs before it settles.
inline constexpr uint64_t GreedyLegBound = 200000;

// Measures a loaded level; each of its searches uses Options.
TLevelMeasures MeasureLevel(const TMap& Level, const TSolveOptions& Options = {});

// The difficulty the campaign is ordered by:
//   log10(states of the proof) + the greedy gap (4 when the greedy player
//   cannot win at all, at most 4) + 0.5 for each kind of special cell
//   + 0.5 when at most one first hop keeps the minimum.
// It rises with the work a search (and a player) must do to be sure of the
// best way, with how much an obvious plan loses, and with the variety of
// devices.
double Difficulty(const TLevelMeasures& M);

// The measures as quendal-solve --measure prints them, each line indented
// by two blanks.
void PrintMeasures(const TLevelMeasures& M, std::ostream& Out);

}  // namespace quendal
