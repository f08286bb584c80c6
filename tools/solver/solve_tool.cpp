#include "solve_tool.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <set>
#include <system_error>

#include "common/e_files.h"
#include "common/e_paths.h"
#include "measures.h"
#include "platform/p_files.h"
#include "solver.h"
#include "world/e_map.h"
#include "world/e_map_layout.h"

namespace quendal {

namespace {

namespace fs = std::filesystem;

constexpr const char* Usage =
    "usage: quendal-solve [--max-states N] [--seconds N] [--strict] [--measure]\n"
    "                     FILE_OR_FOLDER...\n"
    "Solves level files (folders are searched recursively) and prints, for each,\n"
    "its title, its visit limit, the lowest visit count it can be won with and a\n"
    "path of hops that does it: R+ row + 1, R- row - 1, C+ column + 1, C- column - 1.\n"
    "  --max-states N  store at most N states per level (3000000 unless given)\n"
    "  --seconds N     stop each level's search after N seconds and print what is\n"
    "                  known: the best win found with its path and the count no\n"
    "                  win can beat, or that no win was found yet\n"
    "  --strict        a warning about a file's layout (a row out of its columns,\n"
    "                  too short or too long, rows missing, no separator line, a\n"
    "                  tab, a number not on its own line) is an error: the level\n"
    "                  is not solved\n"
    "  --measure       also print the level's measures: the proof's states, the\n"
    "                  greedy player's count, the best first hops, the share of\n"
    "                  plain height 1 cells, the special cells every best way\n"
    "                  needs, what is in view at the start, and the difficulty\n"
    "Exit status: 0 every level can be won within its limit, 1 some level cannot,\n"
    "2 some input cannot be read, 3 some level is undecided because the search\n"
    "stopped at --max-states, 4 the --seconds budget ran out on some level before\n"
    "its lowest count was proven, 5 with --strict some file has a layout warning.\n"
    "When several apply: 2, then 5, then 1, then 3, then 4.\n"
    "Control characters in titles and names are printed as \\xNN.\n";

// The most states --max-states takes: the search numbers its states in 32
// bits.
constexpr uint64_t MaxStatesBound = 4000000000ull;

// Which of two statuses the command ends with: the higher rank.
int StatusRank(int Status) {
  switch (Status) {
    case SolveAllWon: return 0;
    case SolveBadInput: return 4;
    case SolveStrictWarning: return 3;
    case SolveSomeLost: return 2;
    case SolveUndecided: return 1;
    default: return 0;  // SolveOutOfTime, above only SolveAllWon
  }
}
int Worse(int A, int B) {
  if (StatusRank(A) == StatusRank(B)) return A == SolveAllWon ? B : A;
  return StatusRank(B) > StatusRank(A) ? B : A;
}

std::string Lowered(std::string S) {
  for (char& ch : S)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return S;
}

// A folder as the file system knows it, told by its device and inode rather
// than by its full path, which a user who may not pass through the folders
// above it could not work out.
using TWalked = std::set<std::pair<uint64_t, uint64_t>>;
bool FirstVisit(const fs::path& Folder, TWalked& Walked) {
  TFolderIdentity Id;
  return FolderIdentity(Utf8Name(Folder), Id) && Walked.insert({Id.Device, Id.Inode}).second;
}

// Walks Folder and every folder under it, links to folders followed but
// each real folder (in Walked) once, adding its regular files. A folder
// that cannot be read, whole or in part, is reported and the walk goes on
// with the rest; false when one was.
bool WalkFolder(const fs::path& Folder, std::vector<std::string>& Found,
                TWalked& Walked, std::ostream& Err) {
  std::error_code Error;
  fs::directory_iterator It(Folder, Error);
  if (Error) {
    Err << EscapedForTerminal(Utf8GenericName(Folder)) << ": error: the folder cannot be read ("
        << Error.message() << ")\n";
    return false;
  }
  bool Whole = true;
  for (; It != fs::directory_iterator(); It.increment(Error)) {
    if (Error) break;
    std::error_code KindError;
    if (It->is_directory(KindError)) {
      if (FirstVisit(It->path(), Walked))
        Whole = WalkFolder(It->path(), Found, Walked, Err) && Whole;
    } else if (It->is_regular_file(KindError)) {
      Found.push_back(Utf8GenericName(It->path()));
    }
  }
  if (Error) {
    Err << EscapedForTerminal(Utf8GenericName(Folder))
        << ": error: the folder cannot be read completely (" << Error.message() << ")\n";
    return false;
  }
  return Whole;
}

// The files to solve: each named file, and every file under each named
// folder, in name order (without regard to letter case) so that runs compare.
// False, with the reason on Err, when something named cannot be read: it is
// missing, it is neither a file nor a folder (a FIFO, a device), a folder
// under it cannot be read, or a folder holds no file at all. Names, given
// and found, are UTF-8 on every system.
bool CollectFiles(const std::string& Arg, std::vector<std::string>& Files, std::ostream& Err) {
  std::error_code Error;
  const fs::path Path = PathFromUtf8(Arg);
  const fs::file_status Status = fs::status(Path, Error);
  if (!fs::exists(Status)) {
    if (Error && Error != std::errc::no_such_file_or_directory)
      Err << EscapedForTerminal(Arg) << ": error: cannot be looked at (" << Error.message()
          << ")\n";
    else
      Err << EscapedForTerminal(Arg) << ": error: no such file or folder\n";
    return false;
  }
  if (fs::is_regular_file(Status)) {
    Files.push_back(Arg);
    return true;
  }
  if (!fs::is_directory(Status)) {
    Err << EscapedFileName(Arg)
        << ": error: not a level file: neither a regular file nor a folder\n";
    return false;
  }
  std::vector<std::string> Found;
  // Links to folders are followed, as the game's level list follows the
  // link campaign in the player's maps folder; a folder already walked (a
  // link back up, two links to one place) is walked only once.
  TWalked Walked;
  FirstVisit(Path, Walked);
  const bool Whole = WalkFolder(Path, Found, Walked, Err);
  std::sort(Found.begin(), Found.end(), [](const std::string& A, const std::string& B) {
    const std::string a = Lowered(A), b = Lowered(B);
    return a != b ? a < b : A < B;
  });
  Files.insert(Files.end(), Found.begin(), Found.end());
  if (Whole && Found.empty()) {
    Err << EscapedFileName(Arg) << ": error: the folder holds no level files\n";
    return false;
  }
  return Whole;
}

std::string Visits(int32_t N) { return std::to_string(N) + (N == 1 ? " visit" : " visits"); }

std::string PathLine(const TSolution& S) {
  return S.Path.empty() ? "(none: the piece starts on the exit)" : PathString(S.Path);
}

int ReportSolution(const std::string& File, const std::string& Title, const TMap& Level,
                   const TSolution& S, std::ostream& Out);

// Solves one file and prints its report. Returns its exit status.
int SolveFile(const std::string& File, const TSolveOptions& Options, bool Strict, bool Measure,
              std::ostream& Out, std::ostream& Err) {
  // The game's own loader, in the mode that reports a malformed file
  // instead of stopping the program.
  // The time a level's budget counts from: the reading of a large level
  // takes part of it.
  const auto Began = std::chrono::steady_clock::now();
  TMap Level;
  const TLevelParse Check = Level.ParseFile(File);
  if (!Check.Ok) {
    Err << EscapedFileName(File) << EscapedForTerminal(LevelFaultText(File, Check).substr(File.size())) << "\n";
    return SolveBadInput;
  }
  if (ReportLayoutWarnings(File, Strict, Err) > 0 && Strict) return SolveStrictWarning;

  // (The measures solve the level again, changed: each of those counts its
  // seconds from its own start.)
  TSolveOptions Budget = Options;
  Budget.Started = Began;
  const TLevelMeasures Measures = Measure ? MeasureLevel(Level, Options) : TLevelMeasures{};
  const TSolution S = Measure ? Measures.Solution : Solve(Level, Budget);
  const int Status = ReportSolution(File, Check.Title, Level, S, Out);
  if (Measure) PrintMeasures(Measures, Out);
  return Status;
}

int ReportSolution(const std::string& File, const std::string& Title, const TMap& Level,
                   const TSolution& S, std::ostream& Out) {
  Out << EscapedFileName(File) << ": \"" << EscapedForTerminal(Title) << "\"\n";
  Out << "  limit " << Level.VisitLimit << "; ";
  if (S.OutOfTime && S.Verdict != TVerdict::LimitTooLow) {
    // Only the lowest count is still open; say what the time found.
    const bool Won = S.Best >= 0 && S.Best <= Level.VisitLimit;
    if (Won)
      Out << "won with " << Visits(S.Best);
    else if (S.Best >= 0)
      Out << "no win found yet (an exit with " << Visits(S.Best) << ")";
    else
      Out << "no win found yet";
    Out << "; no win with fewer than " << S.LowerBound << " exists (out of time)\n";
    if (S.Best >= 0)
      Out << (Won ? "  path: " : "  path to an exit with " + Visits(S.Best) + ": ") << PathLine(S)
          << "\n";
    return SolveOutOfTime;
  }
  int Status = SolveSomeLost;
  switch (S.Verdict) {
    case TVerdict::Won:
      Status = SolveAllWon;
      Out << "won with " << Visits(S.Best);
      if (S.BestProven)
        Out << " (proven minimum)";
      else
        Out << " (not proven minimal: " << S.Reason << "; no path does better than "
            << S.LowerBound << ")";
      Out << "\n  path: " << PathLine(S) << "\n";
      break;
    case TVerdict::LimitTooLow:
      Out << "cannot be won: limit too low: best ";
      if (S.BestProven) {
        Out << S.Best << "\n  path to an exit with " << Visits(S.Best) << ": " << PathLine(S)
            << "\n";
      } else {
        Out << "at least " << S.LowerBound << " (" << S.Reason << ")\n";
        if (S.Best >= 0)
          Out << "  path to an exit with " << Visits(S.Best) << ": " << PathLine(S) << "\n";
      }
      break;
    case TVerdict::NoExitReachable:
      Out << "cannot be won: " << S.Reason << "\n";
      break;
    case TVerdict::Unknown:
      Status = SolveUndecided;
      Out << "undecided: " << S.Reason << "; no path does better than " << S.LowerBound;
      if (S.Best >= 0)
        Out << "; best found " << S.Best << "\n  path to an exit with " << Visits(S.Best) << ": "
            << PathLine(S) << "\n";
      else
        Out << "; no exit entry found\n";
      break;
  }
  return Status;
}

}  // namespace

std::string EscapedFileName(const std::string& Name) {
  if (fs::path::preferred_separator != '\\') return EscapedForTerminal(Name);
  std::string Out;
  size_t Start = 0;
  for (size_t End; (End = Name.find('\\', Start)) != std::string::npos; Start = End + 1)
    Out += EscapedForTerminal(Name.substr(Start, End - Start)) + '\\';
  return Out + EscapedForTerminal(Name.substr(Start));
}

std::string EscapedForTerminal(const std::string& Text) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string Out;
  Out.reserve(Text.size());
  auto Escape = [&](unsigned char Byte) {
    Out += "\\x";
    Out += Hex[Byte >> 4];
    Out += Hex[Byte & 15];
  };
  for (size_t i = 0; i < Text.size(); i++) {
    const auto Byte = static_cast<unsigned char>(Text[i]);
    const auto Next = i + 1 < Text.size() ? static_cast<unsigned char>(Text[i + 1]) : 0;
    if (Byte < 0x20 || Byte == 0x7F || Byte == '\\') {
      Escape(Byte);
    } else if (Byte == 0xC2 && Next >= 0x80 && Next <= 0x9F) {
      Escape(Byte);  // U+0080 to U+009F in UTF-8: the C1 controls
      Escape(Next);
      i++;
    } else {
      Out += static_cast<char>(Byte);
    }
  }
  return Out;
}

size_t ReportLayoutWarnings(const std::string& File, bool Strict, std::ostream& Err) {
  const std::vector<TLayoutWarning> Warnings = CheckLevelLayout(File);
  for (const TLayoutWarning& W : Warnings)
    Err << EscapedFileName(File) << ":" << W.Line << (Strict ? ": error: " : ": warning: ")
        << EscapedForTerminal(W.Message) << "\n";
  return Warnings.size();
}

int RunSolveTool(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err) {
  TSolveOptions Options;
  bool Strict = false;
  bool Measure = false;
  std::vector<std::string> Names;
  for (size_t i = 0; i < Args.size(); i++) {
    const std::string& A = Args[i];
    if (A == "-h" || A == "--help") {
      Out << Usage;
      return SolveAllWon;
    }
    if (A == "--strict") {
      Strict = true;
      continue;
    }
    if (A == "--measure") {
      Measure = true;
      continue;
    }
    if (A == "--max-states") {
      if (i + 1 >= Args.size()) {
        Err << "quendal-solve: --max-states needs a number\n" << Usage;
        return SolveBadInput;
      }
      const std::string& Number = Args[++i];
      // Digits only; past MaxStatesBound the count would not fit the
      // solver's 32-bit state numbers anyway.
      const bool Digits = !Number.empty() &&
                          std::all_of(Number.begin(), Number.end(),
                                      [](char ch) { return ch >= '0' && ch <= '9'; });
      const size_t Lead = Digits ? Number.find_first_not_of('0') : 0;
      const bool Fits = Digits && (Lead == std::string::npos || Number.size() - Lead <= 12);
      if (!Digits || (Fits && std::stoull(Number) == 0)) {
        Err << "quendal-solve: --max-states needs a positive number, not \"" << EscapedForTerminal(Number) << "\"\n";
        return SolveBadInput;
      }
      if (!Fits || std::stoull(Number) > MaxStatesBound) {
        Err << "quendal-solve: --max-states takes at most " << MaxStatesBound << ", not "
            << EscapedForTerminal(Number) << "\n";
        return SolveBadInput;
      }
      Options.MaxStates = std::stoull(Number);
      continue;
    }
    if (A == "--seconds") {
      if (i + 1 >= Args.size()) {
        Err << "quendal-solve: --seconds needs a number\n" << Usage;
        return SolveBadInput;
      }
      const std::string& Number = Args[++i];
      // Digits with at most one point among them, and not zero.
      const bool Digits =
          !Number.empty() && Number.size() <= 12 &&
          std::all_of(Number.begin(), Number.end(),
                      [](char ch) { return (ch >= '0' && ch <= '9') || ch == '.'; }) &&
          std::count(Number.begin(), Number.end(), '.') <= 1 && Number != ".";
      if (!Digits || std::stod(Number) <= 0) {
        Err << "quendal-solve: --seconds needs a positive number, not \""
            << EscapedForTerminal(Number) << "\"\n";
        return SolveBadInput;
      }
      Options.Seconds = std::stod(Number);
      continue;
    }
    Names.push_back(A);
  }
  if (Names.empty()) {
    Err << Usage;
    return SolveBadInput;
  }

  int Status = SolveAllWon;
  for (const std::string& Name : Names) {
    std::vector<std::string> Files;
    if (!CollectFiles(Name, Files, Err)) Status = Worse(Status, SolveBadInput);
    for (const std::string& File : Files)
      Status = Worse(Status, SolveFile(File, Options, Strict, Measure, Out, Err));
  }
  return Status;
}

}  // namespace quendal
