// The layouts and their checks. A layout is built around the ideas the
// campaign's levels use: an exit raised so high that only a stair built by
// every raise cell reaches it, ridges across the floor that a lower cell
// opens a door in (or an exit that a lower cell brings down), and clear cells
// whose area lies where the piece must walk. Where the cells stand, which
// way the stair runs, how wide the areas are, and where the walls and holes
// go is drawn from the seed; the solver then decides what is kept.
#include "generator.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "measures.h"
#include "world/e_map.h"

namespace quendal {

namespace {

// A small generator with a fixed algorithm (SplitMix64), so that a seed
// gives the same numbers everywhere.
class TRandom {
 public:
  explicit TRandom(uint64_t Seed) : State(Seed) {}
  uint64_t Next() {
    uint64_t Z = (State += 0x9E3779B97F4A7C15ull);
    Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
    Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
    return Z ^ (Z >> 31);
  }
  // A whole number from 0 to N - 1 (N at least 1).
  int32_t Below(int32_t N) { return static_cast<int32_t>(Next() % static_cast<uint64_t>(N)); }
  int32_t Between(int32_t Low, int32_t High) { return Low + Below(High - Low + 1); }
  bool Chance(int32_t Percent) { return Below(100) < Percent; }

 private:
  uint64_t State;
};

struct TPoint {
  int32_t Row = 0, Col = 0;
};

// The numbers of layout Try, apart from those of every other layout and seed.
TRandom LayoutRandom(uint64_t Seed, uint64_t Try) {
  TRandom Mix(Seed);
  const uint64_t Base = Mix.Next();
  TRandom Spread(Base ^ (Try * 0xD1B54A32D192ED03ull));
  return TRandom(Spread.Next());
}

TArea Around(TPoint A, TPoint B) {
  return TArea{std::min(A.Row, B.Row), std::min(A.Col, B.Col), std::max(A.Row, B.Row),
               std::max(A.Col, B.Col)};
}

// Builds one layout: the cells no one else may take are marked in Taken.
class TLayoutBuilder {
 public:
  TLayoutBuilder(const TGenRequest& Request, uint64_t Try, TDraft& Draft)
      : Q(Request), R(LayoutRandom(Request.Seed, Try)), D(Draft) {}

  bool Build() {
    D = TDraft{};
    D.Rows = Q.Rows;
    D.Cols = Q.Cols;
    D.Cells.assign(static_cast<size_t>(Q.Rows) * Q.Cols, TDraftCell{});
    Taken.assign(D.Cells.size(), 0);
    // The start near the corner the camera looks from, the exit in the far one.
    const int32_t NearRows = std::max(1, Q.Rows / 3), NearCols = std::max(1, Q.Cols / 3);
    Start = {R.Below(NearRows), R.Below(NearCols)};
    Exit = {Q.Rows - 1 - R.Below(NearRows), Q.Cols - 1 - R.Below(NearCols)};
    Take(Start);
    Take(Exit);
    D.At(Start.Row, Start.Col).Kind = 'P';
    D.At(Exit.Row, Exit.Col).Kind = 'E';
    if (!BuildStair()) return false;
    int32_t ExitLowers = 0;
    std::vector<TPoint> Lowers;  // the ridge of each lower cell; {-1, -1} for the exit's
    for (int32_t i = 0; i < Q.Lowers; i++) {
      TPoint Ridge;
      if (R.Chance(60) && BuildRidge(Ridge)) {
        Lowers.push_back(Ridge);
      } else {
        // The exit one level higher, and a lower cell that brings it down.
        ExitLowers++;
        Lowers.push_back({-1, -1});
        Areas.push_back(Around(Exit, Exit));
      }
    }
    // The exit stands one level above the top of the stair (the floor without
    // one), and one more for each lower cell that must bring it down.
    const int32_t Height = 2 + Q.Raises + ExitLowers;
    if (Height > 9) return false;
    D.At(Exit.Row, Exit.Col).Height = Height;
    // Clear cells: an area of a third to two thirds of each side, half the
    // time over the start, where every way begins.
    for (int32_t i = 0; i < Q.Clears; i++) {
      const int32_t Rows = R.Between(std::max(1, Q.Rows / 3), std::max(1, 2 * Q.Rows / 3));
      const int32_t Cols = R.Between(std::max(1, Q.Cols / 3), std::max(1, 2 * Q.Cols / 3));
      TPoint Corner;
      if (R.Chance(50)) {
        Corner.Row = std::clamp(Start.Row - R.Below(Rows), 0, Q.Rows - Rows);
        Corner.Col = std::clamp(Start.Col - R.Below(Cols), 0, Q.Cols - Cols);
      } else {
        Corner = {R.Below(Q.Rows - Rows + 1), R.Below(Q.Cols - Cols + 1)};
      }
      Areas.push_back(TArea{Corner.Row, Corner.Col, Corner.Row + Rows - 1, Corner.Col + Cols - 1});
    }
    // The markers, on free floor; the area digits follow the order above.
    int32_t AreaNumber = 1;
    for (int32_t i = 0; i < Q.Raises; i++)
      if (!PlaceMarker('R', AreaNumber++, false)) return false;
    for (const TPoint& Ridge : Lowers)
      if (!PlaceMarker('D', AreaNumber++, Ridge.Row >= 0 || Ridge.Col >= 0, Ridge)) return false;
    for (int32_t i = 0; i < Q.Clears; i++)
      if (!PlaceMarker('C', AreaNumber++, false)) return false;
    D.Areas = Areas;
    for (int32_t i = 0; i < Q.Walls; i++) {
      TPoint P;
      if (!FreeCell(P)) return false;
      Take(P);
      D.At(P.Row, P.Col) = TDraftCell{2, 'W', 0};
    }
    for (int32_t i = 0; i < Q.Holes; i++) {
      TPoint P;
      if (!FreeCell(P)) return false;
      Take(P);
      D.At(P.Row, P.Col).Height = 0;
    }
    return true;
  }

 private:
  bool InGrid(TPoint P) const { return P.Row >= 0 && P.Row < Q.Rows && P.Col >= 0 && P.Col < Q.Cols; }
  size_t Index(TPoint P) const { return static_cast<size_t>(P.Row) * Q.Cols + P.Col; }
  bool Free(TPoint P) const { return InGrid(P) && !Taken[Index(P)]; }
  void Take(TPoint P) { Taken[Index(P)] = 1; }

  // A stair of one cell per raise cell runs straight away from the exit. Raise
  // cell j lifts the first Raises + 1 - j cells of it from the exit, so that
  // with all of them fired the stair climbs 2, 3, ... up to one below the
  // exit; some areas are one cell wider to one side.
  bool BuildStair() {
    const int32_t n = Q.Raises;
    if (n == 0) return true;
    const TPoint Ways[4] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
    int32_t Order[4] = {0, 1, 2, 3};
    for (int32_t i = 3; i > 0; i--) std::swap(Order[i], Order[R.Below(i + 1)]);
    for (const int32_t w : Order) {
      const TPoint Way = Ways[w];
      bool Fits = true;
      for (int32_t k = 1; k <= n && Fits; k++)
        Fits = Free({Exit.Row + Way.Row * k, Exit.Col + Way.Col * k});
      if (!Fits) continue;
      for (int32_t k = 1; k <= n; k++) Take({Exit.Row + Way.Row * k, Exit.Col + Way.Col * k});
      const TPoint First = {Exit.Row + Way.Row, Exit.Col + Way.Col};
      for (int32_t j = 1; j <= n; j++) {
        const int32_t Length = n + 1 - j;
        const TPoint Last = {Exit.Row + Way.Row * Length, Exit.Col + Way.Col * Length};
        TArea A = Around(First, Last);
        if (R.Chance(35)) {
          const int32_t Side = R.Chance(50) ? 1 : -1;
          if (Way.Row == 0) {
            (Side > 0 ? A.Row2 : A.Row1) += Side;
          } else {
            (Side > 0 ? A.Col2 : A.Col1) += Side;
          }
          A.Row1 = std::max(A.Row1, 0);
          A.Col1 = std::max(A.Col1, 0);
          A.Row2 = std::min(A.Row2, Q.Rows - 1);
          A.Col2 = std::min(A.Col2, Q.Cols - 1);
        }
        Areas.push_back(A);
      }
      return true;
    }
    return false;
  }

  // A ridge at height 3 across the whole floor between the start and the
  // exit, and the area of a lower cell: one or two cells of it, the door.
  // Ridge says where it runs: {row, -1} or {-1, column}.
  bool BuildRidge(TPoint& Ridge) {
    std::vector<TPoint> Lines;  // {row, -1} for a row, {-1, column} for a column
    for (int32_t r = Start.Row + 1; r < Exit.Row; r++) {
      bool Clear = true;
      for (int32_t c = 0; c < Q.Cols && Clear; c++) Clear = Free({r, c});
      if (Clear) Lines.push_back({r, -1});
    }
    for (int32_t c = Start.Col + 1; c < Exit.Col; c++) {
      bool Clear = true;
      for (int32_t r = 0; r < Q.Rows && Clear; r++) Clear = Free({r, c});
      if (Clear) Lines.push_back({-1, c});
    }
    if (Lines.empty()) return false;
    const TPoint Line = Lines[R.Below(static_cast<int32_t>(Lines.size()))];
    const bool IsRow = Line.Row >= 0;
    const int32_t Across = IsRow ? Q.Cols : Q.Rows;
    for (int32_t k = 0; k < Across; k++) {
      const TPoint P = IsRow ? TPoint{Line.Row, k} : TPoint{k, Line.Col};
      Take(P);
      D.At(P.Row, P.Col).Height = 3;
    }
    const int32_t Width = std::min(Across, R.Between(1, 2));
    const int32_t From = R.Below(Across - Width + 1);
    Areas.push_back(IsRow ? TArea{Line.Row, From, Line.Row, From + Width - 1}
                          : TArea{From, Line.Col, From + Width - 1, Line.Col});
    Ridge = Line;
    return true;
  }

  // A free cell of the floor, or with OnStartSide one on the start's side of
  // the ridge Side ({row, -1} or {-1, column}).
  bool FreeCell(TPoint& P, bool OnStartSide = false, TPoint Side = {-1, -1}) {
    std::vector<TPoint> Cells;
    for (int32_t r = 0; r < Q.Rows; r++)
      for (int32_t c = 0; c < Q.Cols; c++) {
        if (!Free({r, c})) continue;
        if (OnStartSide && Side.Row >= 0 && r >= Side.Row) continue;
        if (OnStartSide && Side.Col >= 0 && c >= Side.Col) continue;
        Cells.push_back({r, c});
      }
    if (Cells.empty()) return false;
    P = Cells[R.Below(static_cast<int32_t>(Cells.size()))];
    return true;
  }

  bool PlaceMarker(char Kind, int32_t AreaNumber, bool OnStartSide, TPoint Side = {-1, -1}) {
    TPoint P;
    if (!FreeCell(P, OnStartSide, Side)) return false;
    Take(P);
    TDraftCell& C = D.At(P.Row, P.Col);
    C.Kind = Kind;
    C.Area = AreaNumber;
    return true;
  }

  const TGenRequest& Q;
  TRandom R;
  TDraft& D;
  std::vector<uint8_t> Taken;
  std::vector<TArea> Areas;
  TPoint Start, Exit;
};

std::string Plural(int32_t N, const char* Word) { return std::to_string(N) + " " + Word; }

}  // namespace


TMap ReadDraft(const TDraft& Draft) {
  TMap Level;
  Level.ParseText(LevelText(Draft));
  return Level;
}

std::string RequestProblem(const TGenRequest& Q) {
  if (Q.Rows < GenMinSide || Q.Rows > GenMaxSide || Q.Cols < GenMinSide || Q.Cols > GenMaxSide)
    return "the size must be " + std::to_string(GenMinSide) + " to " + std::to_string(GenMaxSide) +
           " rows and columns";
  if (Q.Raises < 0 || Q.Lowers < 0 || Q.Clears < 0 || Q.Walls < 0 || Q.Holes < 0)
    return "the numbers of cells cannot be negative";
  const int32_t Specials = Q.Raises + Q.Lowers + Q.Clears;
  if (Specials < 1 || Specials > GenMaxSpecials)
    return "ask for 1 to " + std::to_string(GenMaxSpecials) +
           " raise, lower and clear cells in all (each needs an area of its own)";
  if (Q.Raises + Q.Lowers > 7)
    return "at most 7 raise and lower cells in all: the exit's height is a single digit";
  if (Specials + Q.Walls + Q.Holes + 2 + Q.Raises > Q.Rows * Q.Cols)
    return "that many cells do not fit in a grid of " + std::to_string(Q.Rows) + " x " +
           std::to_string(Q.Cols);
  if (Q.Count < 1 || Q.Count > GenMaxCount)
    return "ask for 1 to " + std::to_string(GenMaxCount) + " levels";
  if (Q.Seed > GenMaxSeed) return "the seed must be 0 to " + std::to_string(GenMaxSeed);
  if (Q.Tries < 1 || Q.MaxStates < 1 || Q.FirstStates < 1) return "the tries and the states must be at least 1";
  if (Q.Jobs < 1 || Q.Jobs > GenMaxJobs)
    return "the jobs must be 1 to " + std::to_string(GenMaxJobs);
  return "";
}

bool ProvesOtherMinimum(const TSolution& S, int32_t Minimum) {
  switch (S.Verdict) {
    case TVerdict::Won:
      return (S.Best >= 0 && S.Best < Minimum) || (S.BestProven && S.Best != Minimum);
    case TVerdict::LimitTooLow:
    case TVerdict::NoExitReachable: return S.VerdictProven;
    case TVerdict::Unknown: return false;
  }
  return false;
}

std::vector<TNeed> SpecialCellNeeds(const TMap& Level, int32_t Minimum,
                                    const TSolveOptions& Options, bool StopWhenUnneeded,
                                    const std::atomic<bool>* Cancel) {
  auto Cancelled = [Cancel] { return Cancel && Cancel->load(); };
  std::vector<TNeed> Needs;
  for (int32_t r = 0; r <= Level.RowHigh; r++)
    for (int32_t c = 0; c <= Level.ColHigh; c++) {
      const int16_t Kind = Level.Cell(r, c).Kind;
      if (Kind != ckRaise && Kind != ckLower && Kind != ckClear) continue;
      TNeed Need;
      Need.Row = r;
      Need.Col = c;
      Need.Kind = Kind;
      if (Cancelled()) {
        Needs.push_back(Need);
        return Needs;
      }
      // As the loader reads the cell with its kind written "." and its area
      // digit 0; no exit moves, so the copies' exits stay right.
      TMap Without(Level);
      Without.Cell(r, c).Kind = ckPlain;
      Without.Cell(r, c).Area = NoArea;
      Need.Without = Solve(Without, Options);
      const bool WithoutChanges = ProvesOtherMinimum(Need.Without, Minimum);
      if ((WithoutChanges || !StopWhenUnneeded) && !Cancelled()) {
        TMap Idle(Level);
        Idle.Cell(r, c).Area = NoArea;
        Need.WithoutEffect = Solve(Idle, Options);
        Need.Needed = WithoutChanges && ProvesOtherMinimum(Need.WithoutEffect, Minimum);
      }
      Needs.push_back(Need);
      if (StopWhenUnneeded && !Need.Needed) return Needs;
    }
  return Needs;
}

bool MakeLayout(const TGenRequest& Request, uint64_t Try, TDraft& Draft) {
  TLayoutBuilder Builder(Request, Try, Draft);
  return Builder.Build();
}

namespace {
// The short search that finds a first win to prove from.
constexpr uint64_t QuickSearchStates = 3000;
}  // namespace

TCheck CheckLayoutWithin(const TDraft& Layout, uint64_t MaxStates, TProposal& Proposal,
                         const std::atomic<bool>* Cancel) {
  TSolveOptions Options;
  Options.MaxStates = MaxStates;
  TDraft Level = Layout;
  // Nearly all of a proof's work goes into showing that no count below the
  // minimum wins, at any limit, so the level is searched in full once. A
  // short search first finds a win to start from (the solver finishes
  // promising states by the shortest way out): its count is the first
  // limit. A full search at that limit wins with the minimum. Without a win
  // in hand, the limit rises with the bound of searches that stop once every
  // open state's bound is over the limit.
  TSolveOptions Rising = Options;
  Rising.StopOverLimit = true;
  TSolveOptions Quick = Options;
  Quick.MaxStates = std::min<uint64_t>(Options.MaxStates, QuickSearchStates);
  Level.Limit = Level.Rows * Level.Cols;  // no count can be higher
  const TSolution Guess = Solve(ReadDraft(Level), Quick);
  if (Guess.Verdict == TVerdict::NoExitReachable ||
      (Guess.Verdict == TVerdict::LimitTooLow && Guess.VerdictProven))
    return TCheck::TurnedDown;
  Level.Limit = Guess.Best >= 0 ? Guess.Best : Guess.LowerBound;
  TSolution Proof;
  for (;;) {
    if (Cancel && Cancel->load()) return TCheck::TurnedDown;
    Proof = Solve(ReadDraft(Level), Rising);
    if (Proof.Verdict == TVerdict::Won && Proof.BestProven) break;
    if (Proof.HitBound || Proof.Verdict == TVerdict::Unknown) return TCheck::Undecided;
    if (Proof.Verdict != TVerdict::LimitTooLow || !Proof.VerdictProven ||
        Proof.LowerBound <= Level.Limit || Proof.LowerBound > Level.Rows * Level.Cols)
      return TCheck::TurnedDown;
    Level.Limit = Proof.LowerBound;
  }
  const int32_t Minimum = Proof.Best;
  const bool Again = Minimum < Level.Limit;
  Level.Limit = Minimum;
  // Every special cell, taken away and then robbed of its effect, must
  // change the minimum. Only whether each copy is won within the limit
  // matters there, not its best count above it. A check that stopped at the
  // bound leaves the layout undecided: a larger bound may still prove it.
  for (const TNeed& Need : SpecialCellNeeds(ReadDraft(Level), Minimum, Rising, true, Cancel))
    if (!Need.Needed) {
      auto Cut = [](const TSolution& S) { return S.HitBound || S.Verdict == TVerdict::Unknown; };
      const bool Stopped = Cut(Need.Without) ||
                           (ProvesOtherMinimum(Need.Without, Minimum) && Cut(Need.WithoutEffect));
      return Stopped ? TCheck::Undecided : TCheck::TurnedDown;
    }
  if (Cancel && Cancel->load()) return TCheck::TurnedDown;
  // With the limit lowered from the first guess to the minimum, the proof
  // above still holds for the level as proposed when it has one exit: a
  // way that entered the exit with a count between the two limits won
  // before and shuts the only exit now, and every way that enters it within
  // the minimum is the same. Only a second exit, which a way could reach
  // after the first shut (and a clear cell brought its count down), makes
  // another search worth its time; it is as long as the first.
  const TMap Proposed = ReadDraft(Level);
  if (Again && Proposed.Exits.size() > 1) {
    Proof = Solve(Proposed, Options);
    if (Proof.HitBound || Proof.Verdict == TVerdict::Unknown) return TCheck::Undecided;
    if (Proof.Verdict != TVerdict::Won || !Proof.BestProven || Proof.Best != Minimum)
      return TCheck::TurnedDown;
  }
  Proposal.Level = Level;
  Proposal.Minimum = Minimum;
  Proposal.States = Proof.States;
  Proposal.Path = Proof.Path;
  return TCheck::Kept;
}

bool CheckLayout(const TDraft& Layout, uint64_t MaxStates, TProposal& Proposal,
                 const std::atomic<bool>* Cancel) {
  return CheckLayoutWithin(Layout, MaxStates, Proposal, Cancel) == TCheck::Kept;
}

namespace {

// Names a proposal: only letters, digits, "." and ")" have glyphs; the title
// fits in 22 characters and the hint in 26 for any seed and number allowed.
void NameProposal(const TGenRequest& Request, int32_t Number, TProposal& Proposal) {
  Proposal.Level.Title = "Draft " + std::to_string(Request.Seed) + "." + std::to_string(Number);
  std::string Hint;
  auto Add = [&](int32_t N, const char* Word) {
    if (N == 0) return;
    if (!Hint.empty()) Hint += ' ';
    Hint += Plural(N, Word);
  };
  Add(Request.Raises, "raise");
  Add(Request.Lowers, "lower");
  Add(Request.Clears, "clear");
  Proposal.Level.Hint = Hint;
}

// Layout Try, checked with at most Bound states a search.
TCheck TryLayout(const TGenRequest& Request, uint64_t Try, uint64_t Bound, TProposal& Proposal,
                 const std::atomic<bool>* Cancel = nullptr) {
  TDraft Layout;
  if (!MakeLayout(Request, Try, Layout)) return TCheck::TurnedDown;
  const TCheck Check = CheckLayoutWithin(Layout, Bound, Proposal, Cancel);
  if (Check != TCheck::Kept) return Check;
  if (Proposal.States < Request.MinStates) return TCheck::TurnedDown;
  if (Request.MinGreedyGap > 0 || Request.FitView) {
    // Measured with the request's own bound at either check, so that the
    // filters keep the same layouts whichever check proved them.
    TSolveOptions Options;
    Options.MaxStates = Request.MaxStates;
    const TLevelMeasures M = MeasureLevel(ReadDraft(Proposal.Level), Options);
    const int32_t Gap = M.GreedyGap();
    if (Gap >= 0 && Gap < Request.MinGreedyGap) return TCheck::TurnedDown;
    if (Request.FitView && !M.AllInViewAtStart) return TCheck::TurnedDown;
  }
  Proposal.Try = Try;
  return TCheck::Kept;
}

// One check of one layout: its first (with the first bound) or its second.
struct TTask {
  uint64_t Try = 0;
  bool Second = false;
  bool operator<(const TTask& O) const {
    return Try != O.Try ? Try < O.Try : Second < O.Second;
  }
};

struct TResult {
  TCheck Check = TCheck::TurnedDown;
  TProposal Proposal;
};

}  // namespace

int32_t Propose(const TGenRequest& Request,
                const std::function<bool(const TProposal&, int32_t Number)>& Found) {
  const uint64_t FirstBound = std::min(Request.MaxStates, Request.FirstStates);
  const bool TwoChecks = FirstBound < Request.MaxStates;
  auto Bound = [&](const TTask& T) { return T.Second ? Request.MaxStates : FirstBound; };
  int32_t Count = 0;
  uint64_t BestStates = 0, Tried = 0;

  // Each result in the order the windows give: the caller's thread waits in
  // Take for the one it needs next, which workers (or, with one job, Take
  // itself) work out.
  std::mutex Lock;
  std::condition_variable Ready;
  std::map<TTask, TResult> Done;
  // Set once the proposals are all handed on: the layouts still being
  // checked give up at their next solve, since no one reads their results.
  std::atomic<bool> Stop = false;
  // The work handed out: first checks by number; second checks of a window
  // as soon as every first check of it is done, before any further first one.
  uint64_t NextTry = 0;
  std::vector<TTask> Seconds;
  std::map<uint64_t, uint64_t> FirstsDone;  // window -> its first checks done
  std::map<uint64_t, std::vector<uint64_t>> UndecidedIn;  // window -> layouts left undecided
  uint64_t Running = 0;                      // checks being worked out
  const uint64_t Tries = Request.Tries;
  auto WindowSize = [&](uint64_t W) { return std::min(GenWindow, Tries - W * GenWindow); };

  // Under Lock: the next check to work out; false when none is left for now.
  auto Next = [&](TTask& T) {
    if (!Seconds.empty()) {
      T = Seconds.front();
      Seconds.erase(Seconds.begin());
      return true;
    }
    if (NextTry >= Tries) return false;
    T = TTask{NextTry++, false};
    return true;
  };
  // Under Lock: stores a result, and lets the window's second checks out
  // once its first checks are all in.
  auto Store = [&](const TTask& T, TResult&& R) {
    const bool Open = R.Check == TCheck::Undecided;
    Done[T] = std::move(R);
    if (T.Second || !TwoChecks) return;
    const uint64_t W = T.Try / GenWindow;
    if (Open) UndecidedIn[W].push_back(T.Try);
    if (++FirstsDone[W] < WindowSize(W)) return;
    FirstsDone.erase(W);
    std::vector<uint64_t>& Open2 = UndecidedIn[W];
    std::sort(Open2.begin(), Open2.end());
    for (const uint64_t t : Open2) Seconds.push_back({t, true});
    UndecidedIn.erase(W);
  };
  auto Work = [&](const TTask& T) {
    TResult R;
    R.Check = TryLayout(Request, T.Try, Bound(T), R.Proposal, &Stop);
    R.Proposal.SecondCheck = T.Second;
    return R;
  };

  const bool Threads = Request.Jobs > 1;
  std::vector<std::thread> Workers;
  if (Threads) {
    auto Worker = [&] {
      std::unique_lock<std::mutex> Hold(Lock);
      for (;;) {
        TTask T;
        if (Stop) return;
        if (!Next(T)) {
          // Second checks may still come from the checks under way.
          if (Running == 0) return;
          Ready.wait(Hold);
          continue;
        }
        Running++;
        Hold.unlock();
        TResult R = Work(T);
        Hold.lock();
        Running--;
        Store(T, std::move(R));
        Ready.notify_all();
      }
    };
    for (int32_t j = 0; j < Request.Jobs; j++) Workers.emplace_back(Worker);
  }
  // The result of T, once it is known.
  auto Take = [&](const TTask& T) {
    std::unique_lock<std::mutex> Hold(Lock);
    if (!Threads) {
      // One job: the checks are made in the order they are read.
      TTask Mine;
      while (!Done.count(T) && Next(Mine)) {
        Hold.unlock();
        TResult R = Work(Mine);
        Hold.lock();
        Store(Mine, std::move(R));
      }
    }
    Ready.wait(Hold, [&] { return Done.count(T) > 0; });
    TResult R = std::move(Done[T]);
    Done.erase(T);
    return R;
  };
  // Hands a result on; false once no more are wanted.
  auto Settle = [&](TResult& R, bool First) {
    Tried += First;
    const bool Kept = R.Check == TCheck::Kept;
    if (Kept) BestStates = std::max(BestStates, R.Proposal.States);
    if (Request.Progress) Request.Progress(Tried, Count + (Kept ? 1 : 0), BestStates);
    if (!Kept) return true;
    NameProposal(Request, ++Count, R.Proposal);
    return Found(R.Proposal, Count) && Count < Request.Count;
  };

  bool More = Count < Request.Count;
  for (uint64_t W = 0; More && W * GenWindow < Tries; W++) {
    std::vector<uint64_t> Undecided;
    for (uint64_t t = W * GenWindow; More && t < W * GenWindow + WindowSize(W); t++) {
      TResult R = Take({t, false});
      if (R.Check == TCheck::Undecided && TwoChecks) Undecided.push_back(t);
      More = Settle(R, true);
    }
    for (size_t k = 0; More && k < Undecided.size(); k++) {
      TResult R = Take({Undecided[k], true});
      More = Settle(R, false);
    }
  }
  {
    const std::lock_guard<std::mutex> Hold(Lock);
    Stop = true;
  }
  Ready.notify_all();
  for (std::thread& W : Workers) W.join();
  return Count;
}

}  // namespace quendal
