#include "measures.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <limits>
#include <map>
#include <string>
#include <unordered_set>
#include <ostream>
#include <sstream>

#include "common/e_utils.h"
#include "common/e_view.h"
#include "world/e_map.h"
#include "world/e_player.h"

namespace quendal {

namespace {

bool IsSpecial(int16_t Kind) { return Kind == ckRaise || Kind == ckLower || Kind == ckClear; }

// The greedy player. Its legs play the game's own rules on copies of the
// level: PlanHop for each hop, MarkVisited and TriggerCell for each landing.
class TGreedy {
 public:
  explicit TGreedy(const TMap& Level) : Rows(Level.RowHigh + 1), Cols(Level.ColHigh + 1) {}

  int32_t Best = -1;
  uint64_t Legs = 0;
  bool Complete = true;

  void Explore(const TMap& M, int32_t Row, int32_t Col, std::vector<int32_t> Left) {
    if (Legs >= GreedyLegBound) {
      Complete = false;
      return;
    }
    // End here: the cheapest walk to an exit.
    {
      TMap Copy = M;
      int32_t R = Row, C = Col;
      Legs++;
      if (Walk(Copy, R, C, Left, -1)) {
        if (Best < 0 || Copy.VisitCount < Best) Best = Copy.VisitCount;
      }
    }
    for (size_t k = 0; k < Left.size(); k++) {
      TMap Copy = M;
      int32_t R = Row, C = Col;
      std::vector<int32_t> Rest = Left;
      const int32_t Target = Rest[k];
      Rest.erase(Rest.begin() + static_cast<std::ptrdiff_t>(k));
      Legs++;
      if (!Walk(Copy, R, C, Rest, Target)) continue;
      Explore(Copy, R, C, Rest);
    }
  }

 private:
  int32_t Rows, Cols;

  // Walks from (Row, Col) to Target (a cell index), or to any exit when
  // Target is -1, by the route that lands on the fewest plain cells not yet
  // visited, without entering the special cells in Avoid (nor an exit on
  // the way to a special cell), and plays it on M. False when no route
  // leads there.
  bool Walk(TMap& M, int32_t& Row, int32_t& Col, const std::vector<int32_t>& Avoid,
            int32_t Target) {
    const int32_t N = Rows * Cols;
    std::vector<uint8_t> Blocked(N, 0);
    for (const int32_t i : Avoid) Blocked[i] = 1;
    const int32_t From = Row * Cols + Col;
    std::vector<int32_t> Cost(N, std::numeric_limits<int32_t>::max());
    std::vector<int8_t> Via(N, -1);
    std::deque<int32_t> Queue;
    Cost[From] = 0;
    Queue.push_back(From);
    int32_t Reached = -1;
    std::vector<uint8_t> Done(N, 0);
    while (!Queue.empty()) {
      const int32_t u = Queue.front();
      Queue.pop_front();
      if (Done[u]) continue;
      Done[u] = 1;
      const TCell& U = M.Cell(u / Cols, u % Cols);
      const bool IsGoal = Target >= 0 ? u == Target : (U.Kind == ckExit && u != From);
      if (IsGoal) {
        Reached = u;
        break;
      }
      // Only the start of the leg and plain cells (or spent markers and
      // shut exits, which are free) lead on.
      if (u != From && (Blocked[u] || U.Kind == ckExit)) continue;
      for (int d = 0; d < 4; d++) {
        int32_t dR = 0, dC = 0;
        HopStep(AllHops[d], dR, dC);
        const THopPlan Plan = PlanHop(M, u / Cols, u % Cols, dR, dC);
        if (!Plan.Moves) continue;
        const int32_t v = Plan.Row * Cols + Plan.Col;
        if (Done[v]) continue;
        const TCell& V = M.Cell(Plan.Row, Plan.Col);
        if (Blocked[v] && v != Target) continue;
        if (IsSpecial(V.Kind) && !V.Triggered && v != Target) continue;
        if (V.Kind == ckExit && Target >= 0) continue;
        const int32_t Step = V.Kind == ckPlain && !V.Visited ? 1 : 0;
        if (Cost[u] + Step < Cost[v]) {
          Cost[v] = Cost[u] + Step;
          Via[v] = static_cast<int8_t>(d);
          if (Step == 0)
            Queue.push_front(v);
          else
            Queue.push_back(v);
        }
      }
    }
    if (Reached < 0) return false;
    // The route back from the goal, then played forward.
    std::vector<THop> Route;
    for (int32_t v = Reached; v != From;) {
      const THop H = AllHops[Via[v]];
      Route.push_back(H);
      int32_t dR = 0, dC = 0;
      HopStep(H, dR, dC);
      v = (v / Cols - dR) * Cols + (v % Cols - dC);
    }
    std::reverse(Route.begin(), Route.end());
    for (const THop H : Route) {
      int32_t dR = 0, dC = 0;
      HopStep(H, dR, dC);
      const THopPlan Plan = PlanHop(M, Row, Col, dR, dC);
      Row = Plan.Row;
      Col = Plan.Col;
      M.MarkVisited(Row, Col);
      const TEntryEffect E = M.TriggerCell(Row, Col);
      if (E.Won || E.ExitShut) break;
    }
    return true;
  }
};

// The camera's focus once the piece rests on (Row, Col) of M: the piece
// stands RestAbove over the cell's dipped top.
TVector RestingFocus(const TMap& M, int32_t Row, int32_t Col) {
  const TCell& C = M.Cell(Row, Col);
  const float Dip = C.Visited || C.Triggered ? TouchedDip : 0;
  return MakeVector(static_cast<float>(Row), static_cast<float>(Col),
                    Half(C.Height) - Dip + RestAbove);
}

bool CellInView(const TMatrix4& View, const TMap& M, int32_t Row, int32_t Col) {
  const TVector Top = MakeVector(static_cast<float>(Row), static_cast<float>(Col),
                                 Half(M.Cell(Row, Col).Height));
  return InClearView(ProjectPoint(View, Top));
}

// The game after the first hop in direction H, as a level the solver starts
// from: the piece on the cell it landed on, the start and that cell counted
// and fired as the game's rules did it. The solver reads the visited and
// fired cells and the heights of the map it is given. False when the hop
// does not leave the start cell; Won when the hop itself takes an exit.
bool AfterFirstHop(const TMap& Level, THop H, TMap& Out, bool& Won, int32_t& Count) {
  const TGridPoint Start = StartCell(Level);
  int32_t dR = 0, dC = 0;
  HopStep(H, dR, dC);
  const THopPlan Plan = PlanHop(Level, Start.Row, Start.Col, dR, dC);
  if (!Plan.Moves) return false;
  Out = Level;
  Out.MarkVisited(Start.Row, Start.Col);
  Out.TriggerCell(Start.Row, Start.Col);
  Out.MarkVisited(Plan.Row, Plan.Col);
  const TEntryEffect E = Out.TriggerCell(Plan.Row, Plan.Col);
  Won = E.Won;
  Count = Out.VisitCount;
  Out.PlayerPos = MakeVector(static_cast<float>(Plan.Row), static_cast<float>(Plan.Col), 0);
  return true;
}

// Whether every way that wins with the minimum shows each cell early: for
// each cell out of view at the start, a search over the positions of best
// ways (the board as play left it, and the piece's cell) that do not show
// it yet, for one that makes RevealHops counting hops or wins without
// showing it. Whether a position is on a best way is asked of the solver,
// started from it.
class TRevealCheck {
 public:
  TRevealCheck(const TMap& Level, int32_t Minimum, const TSolveOptions& Options)
      : Level(Level), Minimum(Minimum), Options(Options) {}

  bool Known = true;
  uint64_t Positions = 0;

  // The most counting hops a best way makes before it shows Cell; -1 when
  // one makes RevealHops of them, or wins, without.
  int32_t WorstReveal(const TCellMeasure& Cell) {
    struct TAt {
      TMap M;
      int32_t Row, Col, Hops;
    };
    const TGridPoint Start = StartCell(Level);
    TMap First = Level;
    First.MarkVisited(Start.Row, Start.Col);
    First.TriggerCell(Start.Row, Start.Col);
    if (Shows(First, Start.Row, Start.Col, Cell)) return 0;
    std::deque<TAt> Queue;
    std::unordered_set<std::string> Queued;
    Queue.push_back({First, Start.Row, Start.Col, 0});
    Queued.insert(Key(First, Start.Row, Start.Col) + "/0");
    int32_t Worst = 0;
    while (!Queue.empty()) {
      const TAt At = std::move(Queue.front());
      Queue.pop_front();
      for (const THop H : AllHops) {
        int32_t dR = 0, dC = 0;
        HopStep(H, dR, dC);
        const THopPlan Plan = PlanHop(At.M, At.Row, At.Col, dR, dC);
        if (!Plan.Moves) continue;
        TMap M = At.M;
        const TCell Before = M.Cell(Plan.Row, Plan.Col);
        M.MarkVisited(Plan.Row, Plan.Col);
        const TEntryEffect E = M.TriggerCell(Plan.Row, Plan.Col);
        const TCell& After = M.Cell(Plan.Row, Plan.Col);
        const bool Counts = E.Won || After.Visited != Before.Visited ||
                            After.Triggered != Before.Triggered;
        const int32_t Hops = At.Hops + (Counts ? 1 : 0);
        if (E.Won) {
          if (M.VisitCount != Minimum) continue;  // not a best way
          if (!Shows(M, Plan.Row, Plan.Col, Cell)) return -1;
          Worst = std::max(Worst, Hops);
          continue;
        }
        if (!OnBestWay(M, Plan.Row, Plan.Col)) continue;
        if (Shows(M, Plan.Row, Plan.Col, Cell)) {
          Worst = std::max(Worst, Hops);
          continue;
        }
        if (Hops >= RevealHops) return -1;
        if (!Queued.insert(Key(M, Plan.Row, Plan.Col) + "/" + std::to_string(Hops)).second)
          continue;
        Queue.push_back({std::move(M), Plan.Row, Plan.Col, Hops});
      }
    }
    return Worst;
  }

 private:
  const TMap& Level;
  int32_t Minimum;
  const TSolveOptions& Options;
  std::map<std::string, bool> Best;  // position -> a win with the minimum is still open

  static std::string Key(const TMap& M, int32_t Row, int32_t Col) {
    std::string K = std::to_string(Row) + "," + std::to_string(Col) + "," +
                    std::to_string(M.VisitCount) + ":";
    for (int32_t r = 0; r <= M.RowHigh; r++)
      for (int32_t c = 0; c <= M.ColHigh; c++) {
        const TCell& C = M.Cell(r, c);
        K += static_cast<char>('0' + C.Height);
        K += static_cast<char>('a' + (C.Visited ? 1 : 0) + (C.Triggered ? 2 : 0) + 4 * C.Kind);
      }
    return K;
  }

  static bool Shows(const TMap& M, int32_t Row, int32_t Col, const TCellMeasure& Cell) {
    const TMatrix4 View = FollowViewMatrix(RestingFocus(M, Row, Col), ViewReferenceAspect);
    return CellInView(View, M, Cell.Row, Cell.Col);
  }

  bool OnBestWay(const TMap& M, int32_t Row, int32_t Col) {
    const std::string K = Key(M, Row, Col);
    const auto Found = Best.find(K);
    if (Found != Best.end()) return Found->second;
    TMap From = M;
    From.PlayerPos = MakeVector(static_cast<float>(Row), static_cast<float>(Col), 0);
    const TSolution S = Solve(From, Options);
    Positions++;
    // A win with the minimum found settles it; so does a proof that no win
    // within it is left. Anything else is followed as if it were on a best
    // way, so that none is missed, and the check says it was not sure.
    bool On = true;
    if (S.Verdict == TVerdict::Won && S.Best == Minimum) {
      On = true;
    } else if (S.VerdictProven && S.Verdict != TVerdict::Won) {
      On = false;
    } else if (S.Verdict == TVerdict::Won && S.BestProven) {
      On = false;  // its best is above the minimum
    } else {
      Known = false;
    }
    Best[K] = On;
    return On;
  }
};

}  // namespace

TLevelMeasures MeasureLevel(const TMap& Level, const TSolveOptions& Options) {
  TLevelMeasures R;
  R.Solution = Solve(Level, Options);
  const int32_t Rows = Level.RowHigh + 1, Cols = Level.ColHigh + 1;
  const TGridPoint Start = StartCell(Level);

  // The board.
  int32_t Plain1 = 0;
  bool Kinds[3] = {false, false, false};
  std::vector<int32_t> Specials;
  for (int32_t r = 0; r < Rows; r++)
    for (int32_t c = 0; c < Cols; c++) {
      const TCell& C = Level.Cell(r, c);
      if (C.Kind == ckPlain && C.Height == 1) Plain1++;
      if (IsSpecial(C.Kind)) {
        Kinds[C.Kind == ckRaise ? 0 : C.Kind == ckLower ? 1 : 2] = true;
        Specials.push_back(r * Cols + c);
      }
      if (C.Kind == ckExit || IsSpecial(C.Kind)) {
        TCellMeasure Cell;
        Cell.Row = r;
        Cell.Col = c;
        Cell.Kind = C.Kind;
        R.Cells.push_back(Cell);
      }
    }
  R.PlainShare = Rows * Cols > 0 ? static_cast<double>(Plain1) / (Rows * Cols) : 0;
  R.KindsOfSpecial = Kinds[0] + Kinds[1] + Kinds[2];

  // The view at the start, then after each hop of the solver's path.
  {
    TMap M = Level;
    int32_t Row = Start.Row, Col = Start.Col;
    M.MarkVisited(Row, Col);
    M.TriggerCell(Row, Col);
    auto Look = [&](int32_t Hop) {
      const TMatrix4 View = FollowViewMatrix(RestingFocus(M, Row, Col), ViewReferenceAspect);
      for (TCellMeasure& Cell : R.Cells)
        if (Cell.SeenAfterHop < 0 && CellInView(View, M, Cell.Row, Cell.Col))
          Cell.SeenAfterHop = Hop;
    };
    Look(0);
    for (TCellMeasure& Cell : R.Cells) Cell.InViewAtStart = Cell.SeenAfterHop == 0;
    int32_t Hop = 0;
    for (const THop H : R.Solution.Path) {
      int32_t dR = 0, dC = 0;
      HopStep(H, dR, dC);
      const THopPlan Plan = PlanHop(M, Row, Col, dR, dC);
      Row = Plan.Row;
      Col = Plan.Col;
      M.MarkVisited(Row, Col);
      M.TriggerCell(Row, Col);
      Look(++Hop);
    }
  }
  R.AllInViewAtStart = std::all_of(R.Cells.begin(), R.Cells.end(),
                                   [](const TCellMeasure& C) { return C.InViewAtStart; });
  for (TCellMeasure& Cell : R.Cells)
    if (Cell.InViewAtStart) Cell.SeenOnEveryBestBy = 0;
  R.RevealedEarly = R.AllInViewAtStart;

  const bool Proven = R.Solution.Verdict == TVerdict::Won && R.Solution.BestProven;
  if (!Proven) {
    R.RevealKnown = R.AllInViewAtStart;
    return R;
  }
  const int32_t Minimum = R.Solution.Best;

  // What every best way shows early.
  if (!R.AllInViewAtStart) {
    TRevealCheck Check(Level, Minimum, Options);
    for (TCellMeasure& Cell : R.Cells)
      if (!Cell.InViewAtStart) Cell.SeenOnEveryBestBy = Check.WorstReveal(Cell);
    R.RevealKnown = Check.Known;
    R.RevealStates = Check.Positions;
    R.RevealedEarly = std::all_of(R.Cells.begin(), R.Cells.end(),
                                  [](const TCellMeasure& C) { return C.SeenOnEveryBestBy >= 0; });
  }

  // The greedy player.
  {
    TGreedy G(Level);
    TMap M = Level;
    M.MarkVisited(Start.Row, Start.Col);
    M.TriggerCell(Start.Row, Start.Col);
    G.Explore(M, Start.Row, Start.Col, Specials);
    R.Greedy = G.Best;
    R.GreedyComplete = G.Complete;
  }

  // The first hops that keep the minimum.
  for (const THop H : AllHops) {
    TMap After;
    int32_t Count = 0;
    bool Won = false;
    if (!AfterFirstHop(Level, H, After, Won, Count)) continue;
    R.FirstHops++;
    if (Won) {
      R.BestFirstHops += Count == Minimum;
      continue;
    }
    const TSolution S = Solve(After, Options);
    if (S.Verdict == TVerdict::Won && S.BestProven && S.Best == Minimum) R.BestFirstHops++;
  }

  // The special cells every best way enters: made walls, the level's
  // minimum rises or it is lost. Taking a way away never lowers it.
  for (TCellMeasure& Cell : R.Cells) {
    if (!IsSpecial(Cell.Kind)) continue;
    TMap Without = Level;
    Without.Cell(Cell.Row, Cell.Col).Kind = ckWall;
    const TSolution S = Solve(Without, Options);
    if (S.Verdict == TVerdict::Won) {
      Cell.Needed = S.Best > Minimum;
      Cell.NeedKnown = S.BestProven || S.Best == Minimum;
    } else {
      Cell.Needed = S.Verdict != TVerdict::Unknown;
      Cell.NeedKnown = S.VerdictProven;
    }
  }
  return R;
}

double Difficulty(const TLevelMeasures& M) {
  const double States = std::max<double>(1, static_cast<double>(M.Solution.States));
  const int32_t Gap = M.GreedyGap();
  const double GapPart = Gap < 0 ? 4 : std::min(4, Gap);
  return std::log10(States) + GapPart + 0.5 * M.KindsOfSpecial +
         (M.BestFirstHops <= 1 ? 0.5 : 0);
}

namespace {

const char* KindName(int16_t Kind) {
  switch (Kind) {
    case ckExit: return "exit";
    case ckRaise: return "raise";
    case ckLower: return "lower";
    case ckClear: return "clear";
    default: return "cell";
  }
}

}  // namespace

void PrintMeasures(const TLevelMeasures& M, std::ostream& Out) {
  const TSolution& S = M.Solution;
  Out << "  measures:\n";
  if (S.Verdict == TVerdict::Won && S.BestProven)
    Out << "    minimum " << S.Best << ", proven with " << S.States << " states\n";
  else
    Out << "    minimum not proven (" << S.States << " states)\n";
  if (M.Greedy >= 0)
    Out << "    greedy player " << M.Greedy << " (gap " << M.GreedyGap() << ")"
        << (M.GreedyComplete ? "" : " (orders cut at the work bound)") << "\n";
  else if (S.BestProven)
    Out << "    greedy player finds no exit\n";
  Out << "    best first hops " << M.BestFirstHops << " of " << M.FirstHops << "\n";
  std::ostringstream Share;
  Share.setf(std::ios::fixed);
  Share.precision(0);
  Share << M.PlainShare * 100;
  Out << "    plain height 1 cells " << Share.str() << "%\n";
  Out << "    kinds of special cell " << M.KindsOfSpecial << "\n";
  for (const TCellMeasure& C : M.Cells) {
    Out << "    " << KindName(C.Kind) << " at row " << C.Row << ", column " << C.Col << ":";
    if (C.Kind != ckExit) {
      if (!C.NeedKnown)
        Out << " need undecided;";
      else
        Out << (C.Needed ? " every best way needs it;" : " not needed by every best way;");
    }
    if (C.InViewAtStart) {
      Out << " in view at the start\n";
      continue;
    }
    if (C.SeenAfterHop > 0)
      Out << " in view after hop " << C.SeenAfterHop << " of the path";
    else
      Out << " NOT IN VIEW along the path";
    if (C.SeenOnEveryBestBy > 0)
      Out << ", by counting hop " << C.SeenOnEveryBestBy << " of every best way\n";
    else if (S.BestProven)
      Out << ", NOT within " << RevealHops << " counting hops of some best way\n";
    else
      Out << "\n";
  }
  Out << "    view: "
      << (M.AllInViewAtStart ? "everything in view at the start"
          : M.RevealedEarly ? "everything in view within " + std::to_string(RevealHops) +
                                  " counting hops of every best way"
                            : std::string("NOT everything in view early on every best way"))
      << (M.RevealKnown ? "" : " (some searches stopped undecided)") << "\n";
  std::ostringstream D;
  D.setf(std::ios::fixed);
  D.precision(2);
  D << Difficulty(M);
  if (S.BestProven) Out << "    difficulty " << D.str() << "\n";
}

}  // namespace quendal
