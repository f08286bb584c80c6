// generator.h -- proposes levels for a designer to finish: random layouts of
// a given size and given special cells, each kept only when the solver
// proves its minimum and proves that every special cell is needed for it.
//
// A special cell is needed when the level changes its proven minimum (or
// cannot be won at all) both without the cell (a plain cell of its height in
// its place) and without its effect (the cell kept, its area taken away, so
// that it is a free cell that does nothing). The limit of a proposal is its
// proven minimum. Everything follows from the seed: the same request gives
// the same proposals on every machine.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/e_types.h"
#include "solver.h"
#include "world/e_level_text.h"  // TDraft
#include "world/e_player.h"  // THop

namespace quendal {

class TMap;

// The level as the game reads it from LevelText(Draft): the generator
// solves exactly what it writes.
TMap ReadDraft(const TDraft& Draft);

// What the designer asks for.
struct TGenRequest {
  int32_t Rows = 6, Cols = 6;
  int32_t Raises = 2;  // raise cells
  int32_t Lowers = 0;  // lower cells
  int32_t Clears = 0;  // clear cells
  int32_t Walls = 0;   // wall cells
  int32_t Holes = 0;   // plain cells at height 0
  uint64_t Seed = 1;
  int32_t Count = 1;          // proposals wanted
  uint64_t Tries = 2000;      // layouts tried at most
  uint64_t MaxStates = 200000;  // the solver's bound for each proof
  // The bound of each layout's first check (see GenWindow); at
  // MaxStates or above, each layout is checked once.
  uint64_t FirstStates = 20000;
  int32_t Jobs = 1;  // layouts checked at the same time; the proposals do not depend on it
  // Filters on the measures of a kept layout (see measures.h): the states
  // of its proof, the greedy player's gap (a greedy player that finds no
  // exit passes any gap), and everything in view at the start.
  uint64_t MinStates = 0;
  int32_t MinGreedyGap = 0;
  bool FitView = false;
  // Called on the caller's thread after each layout is settled, in order:
  // how many were tried, how many kept, and the most states a kept one's
  // proof took.
  std::function<void(uint64_t Tried, int32_t Kept, uint64_t BestStates)> Progress;
};

// The largest request the generator takes: heights are single digits, and
// each area needs its own digit.
inline constexpr int32_t GenMinSide = 3;
inline constexpr int32_t GenMaxSide = 32;
inline constexpr int32_t GenMaxSpecials = 9;  // raise + lower + clear cells
inline constexpr int32_t GenMaxCount = 999;   // proposals in one run
inline constexpr uint64_t GenMaxSeed = 4294967295u;  // so that a title fits
inline constexpr int32_t GenMaxJobs = 256;

// Why a request cannot be generated; empty when it can.
std::string RequestProblem(const TGenRequest& Request);

struct TProposal {
  TDraft Level;
  uint64_t Try = 0;        // the layout's number (from 0) among those tried
  bool SecondCheck = false;  // kept by its second check, with the full bound
  int32_t Minimum = 0;     // the proven minimum, also the level's limit
  uint64_t States = 0;     // states the solver stored to prove it
  std::vector<THop> Path;  // a path that wins with Minimum visits
};

// What taking one special cell away does to a level.
struct TNeed {
  int32_t Row = 0, Col = 0;
  int16_t Kind = 0;         // ckRaise, ckLower or ckClear
  TSolution Without;        // the cell replaced by a plain cell of its height
  TSolution WithoutEffect;  // the cell kept, without its area
  bool Needed = false;      // both prove a minimum other than the level's
};

// True when S, the solution of a changed copy of a level whose proven
// minimum is Minimum (with the same limit), proves that the copy's minimum
// is another: a win with fewer visits, a proven win with more, no win
// within the limit, or no win at all.
bool ProvesOtherMinimum(const TSolution& S, int32_t Minimum);

// Solves Level, whose proven minimum is Minimum, once without each special
// cell and once without each one's effect, in reading order. With
// StopWhenUnneeded it stops after the first cell that is not needed. When
// Cancel is set (by another thread) it gives up before the next solve, and
// its last cell counts as not needed.
std::vector<TNeed> SpecialCellNeeds(const TMap& Level, int32_t Minimum,
                                    const TSolveOptions& Options, bool StopWhenUnneeded,
                                    const std::atomic<bool>* Cancel = nullptr);

// Layout number Try of the request (the same for the same seed and number),
// before any check. False when this layout does not fit the grid.
bool MakeLayout(const TGenRequest& Request, uint64_t Try, TDraft& Draft);

// What checking a layout found.
enum class TCheck {
  Kept,        // proven, and it needs every special cell
  TurnedDown,  // not won, or a special cell is proven not needed
  Undecided,   // a search stopped at the bound before it could tell
};

// Checks a layout as the generator does: proves its minimum, sets the limit
// to it and proves each special cell needed, each search with at most
// MaxStates states. Kept with the proposal filled in.
// Cancel, when set, makes it give up (TurnedDown) before its next solve.
TCheck CheckLayoutWithin(const TDraft& Layout, uint64_t MaxStates, TProposal& Proposal,
                         const std::atomic<bool>* Cancel = nullptr);
// The same, true only when the layout is kept.
bool CheckLayout(const TDraft& Layout, uint64_t MaxStates, TProposal& Proposal,
                 const std::atomic<bool>* Cancel = nullptr);

// Layouts are first checked with a bound of Request.FirstStates states (or
// Request.MaxStates when that is lower); those it leaves undecided are
// checked again with Request.MaxStates once the GenWindow layouts of their
// window have had their first check. Most levels a designer keeps are proven
// in a few thousand states, while a layout that runs to the full bound costs
// a minute on a large board: the cheap ones are found first, and no layout
// is turned down for want of states that the request allows.
inline constexpr uint64_t GenWindow = 8;

// Tries layouts 0, 1, 2 ... until Request.Count proposals are found or
// Request.Tries layouts were tried, window by window of GenWindow layouts:
// first each layout of the window in order with the first bound, then those
// it left undecided, in order, with the full one. It hands each proposal to
// Found as it is found (numbered from 1 in its title); when Found returns
// false the search stops there. Returns how many were found. With Request.Jobs above
// 1, that many layouts are checked at once on as many threads; the
// proposals and their order stay the same, and Found is called on the
// caller's thread.
int32_t Propose(const TGenRequest& Request,
                const std::function<bool(const TProposal&, int32_t Number)>& Found);

}  // namespace quendal
