/*
 * Draws random candidate levels from one seeded random engine, writes each as level text, and
 * keeps those the solver shows to need each of their markers. The command loop takes a candidate
 * from Propose and hands it to Check, which solves it once as drawn, once without each marker and
 * once more with its limit at the minimum. Each solve goes through the same scratch file and the
 * game's own parser. Propose advances the shared engine, so its calls must keep their order, while
 * Check draws nothing and its verdicts do not change later candidates.
 */
#include "gen_tool.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <system_error>

#include "solver.h"
#include "world/e_map.h"

namespace quendal {

namespace {

namespace fs = std::filesystem;

// The defaults in parentheses repeat TGenOptions and the ranges repeat the checks in RunGenTool,
// so a change there must be made here too.
constexpr const char* Usage =
    "usage: quendal-gen [options]\n"
    "Proposes levels whose proven lowest visit count needs every special cell:\n"
    "with any one of them replaced by plain floor the count changes or the level\n"
    "cannot be won. The limit of each is that count. For each level it prints\n"
    "the count, the states its proof took (a measure of how hard it is), the path\n"
    "and the level itself. The same options and seed give the same levels.\n"
    "  --size RxC       rows and columns, 4 to 24 each (12x12)\n"
    "  --raise N        raise cells (2)\n"
    "  --lower N        lower cells (0)\n"
    "  --clear N        clear cells (0); at most 9 special cells in all\n"
    "  --walls N        short wall lines across the floor (0)\n"
    "  --seed N         the seed (1)\n"
    "  --count N        levels to propose (3)\n"
    "  --tries N        candidates to try at most (300)\n"
    "  --max-states N   the solver's bound for each proof (300000)\n"
    "  --out FOLDER     write the levels there as gen-SEED-K.txt instead of\n"
    "                   printing them\n"
    "Exit status: 0 as many levels as asked for were found, 1 fewer, 2 bad\n"
    "arguments or a folder that cannot be written.\n";

struct TGenOptions {
  int Rows = 12, Cols = 12;
  int Raises = 2, Lowers = 0, Clears = 0, Walls = 0;
  uint64_t Seed = 1;
  int Count = 3, Tries = 300;
  uint64_t MaxStates = 300000;
  std::string OutFolder;
};

// One cell of a candidate: its three characters and its area, if a marker.
struct TGenCell {
  int Height = 1;
  char Kind = '.';
  int Area = 0;  // 1-based into the candidate's areas
};

struct TCandidate {
  int Rows = 0, Cols = 0;
  // A loose limit while the minimum is unknown; Check replaces it with the proven count.
  int Limit = 999;
  std::vector<TGenCell> Cells;  // row-major
  std::vector<TArea> Areas;
};

// Writes title, hint, limit, number of areas, one numbered line per area, the grid size, a dashed
// line and then the rows. A cell is height, kind and area number: plain floor is 1.0, and a raise
// cell using the second area is 1R2.
std::string LevelText(const TCandidate& L, const std::string& Title, const std::string& Hint) {
  std::string Text = Title + "\n" + Hint + "\n" + std::to_string(L.Limit) + "\n" +
                     std::to_string(L.Areas.size()) + "\n";
  for (size_t a = 0; a < L.Areas.size(); a++) {
    const TArea& A = L.Areas[a];
    Text += std::to_string(a + 1) + " " + std::to_string(A.Row1) + " " + std::to_string(A.Col1) +
            " " + std::to_string(A.Row2) + " " + std::to_string(A.Col2) + "\n";
  }
  // The dashes are as wide as a row: 3 leading spaces, 3 characters per cell and 2 between cells.
  // For 12 columns that is 3 + 36 + 22 = 61, or 5 * 12 + 1.
  Text += std::to_string(L.Rows) + " " + std::to_string(L.Cols) + "\n" +
          std::string(static_cast<size_t>(5 * L.Cols + 1), '-') + "\n";
  for (int r = 0; r < L.Rows; r++) {
    std::string Line = "   ";
    for (int c = 0; c < L.Cols; c++) {
      const TGenCell& C = L.Cells[static_cast<size_t>(r * L.Cols + c)];
      Line += std::to_string(C.Height);
      Line += C.Kind;
      Line += std::to_string(C.Area);
      if (c + 1 < L.Cols) Line += "  ";
    }
    Text += Line + "\n";
  }
  return Text;
}

// The scratch folder must exist before the first Check and belong to this generator alone, since
// every solve overwrites the same file in it.
class TGenerator {
 public:
  TGenerator(const TGenOptions& GenOptions, const fs::path& Scratch)
      : Options(GenOptions), Random(GenOptions.Seed), Folder(Scratch) {}

  // Each call advances the shared engine, so adding, removing or moving one changes the levels a
  // seed gives from there on. Low must not exceed High.
  int Pick(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(Random); }

  // A floor at height 1 with the start in the near corner, the exit high in
  // the far half, and the special cells and walls at random; raise cells
  // lift the ground near the exit, lower cells the exit or any ground, clear
  // cells wipe a stretch of floor.
  TCandidate Propose() {
    TCandidate L;
    L.Rows = Options.Rows;
    L.Cols = Options.Cols;
    L.Cells.assign(static_cast<size_t>(L.Rows * L.Cols), TGenCell{});
    auto At = [&L](int r, int c) -> TGenCell& { return L.Cells[static_cast<size_t>(r * L.Cols + c)]; };
    // Only the kind changes, so the start keeps floor height 1. Walls begin at row and column 1 or
    // later and only grow outward, and the exit lies in the far half, so neither can overwrite it.
    At(0, 0).Kind = 'P';
    for (int w = 0; w < Options.Walls; w++) {
      const bool Across = Pick(0, 1) == 1;
      // On a 12x12 board a wall is 2 to 6 cells long. The outer max keeps the upper bound from
      // falling below the lower one.
      const int Length = Pick(2, std::max(2, std::min(L.Rows, L.Cols) / 2));
      int r = Pick(1, L.Rows - 1), c = Pick(1, L.Cols - 1);
      // A wall that reaches the edge is cut short there; walls may also cross one another.
      for (int k = 0; k < Length && r < L.Rows && c < L.Cols; k++) {
        At(r, c) = TGenCell{3, 'W', 0};
        (Across ? c : r)++;
      }
    }
    // Drawn after the walls, so that the exit replaces a wall cell it lands on and not the other
    // way round.
    const int ExitRow = Pick(L.Rows / 2, L.Rows - 1), ExitCol = Pick(L.Cols / 2, L.Cols - 1);
    // Floor height plus one for each raise cell: two raises put the exit at 3, and with lower
    // cells in the mix at 3 or 4.
    At(ExitRow, ExitCol) = TGenCell{1 + Options.Raises + (Options.Lowers > 0 ? Pick(0, 1) : 0), 'E', 0};
    // Probes random cells until one is plain floor. The cap of 1000 probes ends the search on a
    // board with little or no floor left.
    auto FreeCell = [&](int& r, int& c) {
      for (int k = 0; k < 1000; k++) {
        r = Pick(0, L.Rows - 1);
        c = Pick(0, L.Cols - 1);
        if (At(r, c).Kind == '.') return true;
      }
      return false;
    };
    // The rectangle always contains (r, c), even after clipping to the board. With 12 rows, r =
    // 10, h = 3 and an offset of 0, it covers rows 10 to 11.
    auto Rectangle = [&](int r, int c, int MaxSide) {
      const int h = Pick(1, MaxSide), w = Pick(1, MaxSide);
      const int r1 = std::clamp(r - Pick(0, h - 1), 0, L.Rows - 1);
      const int c1 = std::clamp(c - Pick(0, w - 1), 0, L.Cols - 1);
      return TArea{r1, c1, std::min(r1 + h - 1, L.Rows - 1), std::min(c1 + w - 1, L.Cols - 1)};
    };
    auto Place = [&](char Kind, const TArea& A) {
      int r, c;
      // Leaving before the area is stored keeps areas and markers paired one to one.
      if (!FreeCell(r, c)) return;
      L.Areas.push_back(A);
      // The area was pushed just above, so the new size is its 1-based number.
      At(r, c) = TGenCell{1, Kind, static_cast<int>(L.Areas.size())};
    };
    for (int k = 0; k < Options.Raises; k++) {
      const int r = std::clamp(ExitRow + Pick(-2, 2), 0, L.Rows - 1);
      const int c = std::clamp(ExitCol + Pick(-2, 2), 0, L.Cols - 1);
      Place('R', Rectangle(r, c, 3));
    }
    for (int k = 0; k < Options.Lowers; k++) {
      // About half of the lower cells get an area that is sure to cover the exit, the others one
      // anywhere on the board.
      if (Pick(0, 1) == 0)
        Place('D', Rectangle(ExitRow, ExitCol, 2));
      else
        Place('D', Rectangle(Pick(0, L.Rows - 1), Pick(0, L.Cols - 1), 3));
    }
    for (int k = 0; k < Options.Clears; k++)
      Place('C', Rectangle(Pick(0, L.Rows - 1), Pick(0, L.Cols - 1),
                           std::max(2, std::max(L.Rows, L.Cols) / 2)));
    return L;
  }

  // Solves a candidate through a file, as a designer's level would be.
  bool SolveText(const std::string& Text, TSolution& S) {
    const fs::path File = Folder / "candidate.txt";
    {
      // The inner block closes the stream, so the text is flushed before ParseFile opens the file.
      // Binary mode keeps the line ends as written.
      std::ofstream Stream(File, std::ios::binary);
      Stream << Text;
      if (!Stream) return false;
    }
    TMap Level;
    if (!Level.ParseFile(File.string()).Ok) return false;
    TSolveOptions SolveOptions;
    // The bound holds for each solve, and a candidate with n markers can take n + 2 of them.
    SolveOptions.MaxStates = Options.MaxStates;
    S = Solve(Level, SolveOptions);
    return true;
  }

  // The candidate's proven minimum if every special cell is needed for it,
  // else -1.
  int32_t Check(TCandidate& L, TSolution& Proof) {
    // The first solve and those without a marker all run under this same limit, so that their
    // counts can be compared.
    L.Limit = 999;
    if (!SolveText(LevelText(L, "Candidate", "Candidate"), Proof)) return -1;
    // A win whose count is not proven lowest is turned down, as the comparisons below need an
    // exact minimum.
    if (Proof.Verdict != TVerdict::Won || !Proof.BestProven) return -1;
    const int32_t Minimum = Proof.Best;
    for (size_t i = 0; i < L.Cells.size(); i++) {
      const char Kind = L.Cells[i].Kind;
      if (Kind != 'R' && Kind != 'D' && Kind != 'C') continue;
      // The copy keeps the marker's area in its list, though no cell names it any more; removing
      // it would renumber the areas of the other markers.
      TCandidate Without = L;
      Without.Cells[i].Kind = '.';
      Without.Cells[i].Area = 0;
      TSolution S;
      if (!SolveText(LevelText(Without, "Candidate", "Candidate"), S)) return -1;
      // A search that stopped before it could prove its answer says nothing about the marker, so
      // the candidate is dropped rather than kept on a guess.
      if (!S.VerdictProven || (S.Verdict == TVerdict::Won && !S.BestProven)) return -1;
      // With a minimum of 14, another proven 14 without the marker drops the candidate, while 16,
      // 12 or a proven lack of any win moves on to the next marker.
      if (S.Verdict == TVerdict::Won && S.Best == Minimum) return -1;  // not needed
    }
    // With the limit at the minimum, the minimum must still hold: a lower
    // limit can shut exits on the way and open other routes.
    L.Limit = Minimum;
    TSolution AtLimit;
    if (!SolveText(LevelText(L, "Candidate", "Candidate"), AtLimit)) return -1;
    if (AtLimit.Verdict != TVerdict::Won || !AtLimit.BestProven || AtLimit.Best != Minimum)
      return -1;
    // The caller reports states and path from this solve, so they belong to the level as written,
    // with its final limit.
    Proof = AtLimit;
    return Minimum;
  }

 private:
  TGenOptions Options;
  std::mt19937_64 Random;
  fs::path Folder;
};

bool ReadNumber(const std::string& Text, uint64_t Low, uint64_t High, uint64_t& Into) {
  // Only digits pass, so signs and spaces are refused, and at most 18 of them, which always fit in
  // 64 bits and keep stoull from throwing.
  if (Text.empty() || Text.size() > 18 ||
      !std::all_of(Text.begin(), Text.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
    return false;
  // Into is set even when the range check then fails, so callers must test the result before using
  // it.
  Into = std::stoull(Text);
  return Into >= Low && Into <= High;
}

}  // namespace

int RunGenTool(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err) {
  TGenOptions Options;
  for (size_t i = 0; i < Args.size(); i++) {
    const std::string& A = Args[i];
    // Tested before a value is required, since help takes none.
    if (A == "-h" || A == "--help") {
      Out << Usage;
      return GenFound;
    }
    // Every other option needs a value, so an unknown word in last place also ends here, hence the
    // double message.
    if (i + 1 >= Args.size()) {
      Err << "quendal-gen: unknown argument or missing value: " << A << "\n" << Usage;
      return GenBadInput;
    }
    // Steps over the value, so that the loop goes on with the next option. An option given twice
    // keeps its last value.
    const std::string& Value = Args[++i];
    uint64_t N = 0;
    bool Good = true;
    if (A == "--size") {
      const size_t X = Value.find('x');
      uint64_t R = 0, C = 0;
      // For 12x8 the x is at position 2, giving 12 rows and 8 columns. On a bad value zeros may be
      // stored below, but the check of Good ends the run before they are used.
      Good = X != std::string::npos && ReadNumber(Value.substr(0, X), 4, 24, R) &&
             ReadNumber(Value.substr(X + 1), 4, 24, C);
      Options.Rows = static_cast<int>(R);
      Options.Cols = static_cast<int>(C);
    } else if (A == "--raise" || A == "--lower" || A == "--clear") {
      Good = ReadNumber(Value, 0, 9, N);
      (A == "--raise" ? Options.Raises : A == "--lower" ? Options.Lowers : Options.Clears) =
          static_cast<int>(N);
    } else if (A == "--walls") {
      Good = ReadNumber(Value, 0, 40, N);
      Options.Walls = static_cast<int>(N);
    } else if (A == "--seed") {
      Good = ReadNumber(Value, 0, 999999999999999999ull, N);
      Options.Seed = N;
    } else if (A == "--count") {
      Good = ReadNumber(Value, 1, 1000, N);
      Options.Count = static_cast<int>(N);
    } else if (A == "--tries") {
      Good = ReadNumber(Value, 1, 1000000, N);
      Options.Tries = static_cast<int>(N);
    } else if (A == "--max-states") {
      Good = ReadNumber(Value, 1, 100000000, N);
      Options.MaxStates = N;
    } else if (A == "--out") {
      Options.OutFolder = Value;
    } else {
      Err << "quendal-gen: unknown option " << A << "\n" << Usage;
      return GenBadInput;
    }
    if (!Good) {
      Err << "quendal-gen: " << A << " cannot be \"" << Value << "\"\n";
      return GenBadInput;
    }
  }
  // Each kind may be 0 to 9 by itself, so the sum needs its own check. Without a marker Check
  // would have nothing to prove, and above 9 an area number would no longer fit its one character
  // in a cell.
  const int Specials = Options.Raises + Options.Lowers + Options.Clears;
  if (Specials < 1 || Specials > 9) {
    Err << "quendal-gen: ask for 1 to 9 special cells in all, not " << Specials << "\n";
    return GenBadInput;
  }
  std::error_code Error;
  if (!Options.OutFolder.empty()) {
    fs::create_directories(Options.OutFolder, Error);
    // This test decides, not the error of the call above, so a folder that already exists is
    // accepted.
    if (!fs::is_directory(Options.OutFolder, Error)) {
      Err << "quendal-gen: the folder " << Options.OutFolder << " cannot be made\n";
      return GenBadInput;
    }
  }
  // A private folder for the candidates, gone when the command ends.
  const fs::path Scratch =
      fs::temp_directory_path(Error) / ("quendal-gen-" + std::to_string(std::random_device{}()));
  // The folder's name comes from random_device and not from the seed, so runs with the same seed
  // do not share a candidate file, and the levels do not depend on it.
  fs::create_directories(Scratch, Error);
  if (Error) {
    Err << "quendal-gen: no folder for the candidates: " << Error.message() << "\n";
    return GenBadInput;
  }

  TGenerator Generator(Options, Scratch);
  int Found = 0;
  // Try counts every candidate and Found only the kept ones, which number the titles and file
  // names.
  for (int Try = 1; Try <= Options.Tries && Found < Options.Count; Try++) {
    TCandidate L = Generator.Propose();
    TSolution Proof;
    const int32_t Minimum = Generator.Check(L, Proof);
    if (Minimum < 0) continue;
    Found++;
    const std::string Title = "Generated " + std::to_string(Options.Seed) + " " + std::to_string(Found);
    // Built after Check, so the text carries the proven minimum as its limit.
    const std::string Text = LevelText(L, Title, "Needs every marker");
    Out << "level " << Found << " (candidate " << Try << "): minimum " << Minimum << ", "
        << Proof.States << " states\n  path: " << PathString(Proof.Path) << "\n";
    if (Options.OutFolder.empty()) {
      Out << Text;
    } else {
      const fs::path File = fs::path(Options.OutFolder) /
                            ("gen-" + std::to_string(Options.Seed) + "-" + std::to_string(Found) + ".txt");
      std::ofstream Stream(File, std::ios::binary);
      Stream << Text;
      // Closing first flushes the buffer, so a write that fails only then still shows in the test
      // below.
      Stream.close();
      if (!Stream) {
        Err << "quendal-gen: " << File.string() << " cannot be written\n";
        // Nothing else removes the scratch folder on this early return.
        fs::remove_all(Scratch, Error);
        return GenBadInput;
      }
      Out << "  written to " << File.generic_string() << "\n";
    }
  }
  fs::remove_all(Scratch, Error);
  // Reached with too few levels only when the tries ran out; those already found stay printed or
  // written.
  if (Found < Options.Count) {
    Out << "found " << Found << " of " << Options.Count << " levels in " << Options.Tries
        << " candidates\n";
    return GenShort;
  }
  return GenFound;
}

}  // namespace quendal
