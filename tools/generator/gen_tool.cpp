/*
 * Runs the quendal-gen command: it turns the argument list into a TGenRequest or a list of files,
 * and from there takes one of two roads. With --check, CheckFile solves each file and reports on
 * its special cells; otherwise the output folder is prepared and Propose searches, handing each
 * level found to a callback that prints it and, with --out, stores it through WriteNew. During the
 * search a second thread prints the progress line, so the counters and the error stream are shared
 * under one mutex until that thread is joined. Results go to Out, complaints and progress to Err,
 * and the outcome comes back as an exit status.
 */
#include "gen_tool.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "common/e_paths.h"
#include "generator.h"
#include "platform/p_files.h"
#include "solve_tool.h"  // EscapedForTerminal, EscapedFileName
#include "solver.h"
#include "world/e_map.h"

namespace quendal {

namespace {

namespace fs = std::filesystem;

// The ranges and defaults in this text are written by hand, while the table in RunGenTool enforces
// its own bounds. A change to either has to be carried over to the other.
constexpr const char* Usage =
    "usage: quendal-gen ROWSxCOLS [--raise N] [--lower N] [--clear N] [--walls N]\n"
    "                   [--holes N] [--seed N] [--count N] [--tries N]\n"
    "                   [--max-states N] [--jobs N] [--out FOLDER [--force]]\n"
    "                   [--min-states N] [--min-greedy-gap N] [--fit-view]\n"
    "   or: quendal-gen --check [--max-states N] FILE...\n"
    "Proposes levels of ROWS x COLS cells (3 to 32 of each; --size ROWSxCOLS says\n"
    "the same) with the given numbers of raise, lower and clear cells (2 raise\n"
    "cells unless told; 1 to 9 in all), walls and holes. The minimum of each\n"
    "proposal is proven by the solver, its limit is set to that minimum, and it\n"
    "needs every special cell: without the cell (a plain cell in its place), or\n"
    "with the cell but without its effect, the proven minimum changes. The\n"
    "solver checks each of these.\n"
    "For each level it prints its number, its minimum, the number of states the\n"
    "proof took (how hard the level is), the layout it came from, a path that\n"
    "wins with the minimum (R+ row + 1, R- row - 1, C+ column + 1, C- column - 1)\n"
    "and the text of the level file; at the end, how many were found. While it\n"
    "searches, a line on standard error says how many layouts were tried and\n"
    "kept, the most states a kept one's proof took, and the time so far.\n"
    "With --check it proves each level file given instead (a level finished by\n"
    "hand, say) and tells for each special cell whether it is still needed.\n"
    "  --seed N        0 to 4294967295 (1): the same seed gives the same levels\n"
    "  --count N       levels to propose, 1 to 999 (1)\n"
    "  --tries N       layouts to try at most (2000)\n"
    "  --max-states N  the solver's bound of states for each proof (200000); each\n"
    "                  layout is first checked with 20000, and again with N if\n"
    "                  that left it undecided\n"
    "  --jobs N        layouts to check at the same time, 1 to 256 (1); the levels\n"
    "                  found are the same for any number\n"
    "  --min-states N  keep only levels whose proof took at least N states\n"
    "  --min-greedy-gap N  keep only levels where the greedy player (see\n"
    "                  quendal-solve --measure) ends at least N visits above the\n"
    "                  minimum, or finds no exit at all\n"
    "  --fit-view      keep only levels whose exits and special cells are all in\n"
    "                  view at the start\n"
    "  --out FOLDER    also write each level to FOLDER/draft-SEED-NN.txt (the\n"
    "                  folder is made if it is missing)\n"
    "  --force         replace those files if they exist; without it an existing\n"
    "                  file is refused before the search begins\n"
    "Exit status: 0 every level asked for was found, 1 fewer were found within\n"
    "--tries, 2 the arguments are malformed, 3 a file cannot be written or exists.\n"
    "With --check: 0 every special cell of every level is needed, 1 some cell is\n"
    "not, or a level is not won within its limit with a proven minimum, 2 a file\n"
    "cannot be read or is malformed (or the arguments are).\n";

// Takes plain decimal digits only: no sign, no space, no empty text. The bound of 12 characters
// keeps std::stoull from overflowing and throwing, and it just admits 999999999999, the largest
// bound in the option table. Leading zeros count toward the 12. Value is left alone on failure.
bool ParseNumber(const std::string& Text, uint64_t& Value) {
  if (Text.empty() || Text.size() > 12) return false;
  if (!std::all_of(Text.begin(), Text.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
    return false;
  Value = std::stoull(Text);
  return true;
}

// "7x9" (or "7X9"): rows, then columns.
bool ParseSize(const std::string& Text, int32_t& Rows, int32_t& Cols) {
  // Splits at the first x, so "7x9" gives 7 and 9, while "7x9x2" fails because "9x2" is not all
  // digits, and "x9" fails on its empty first half.
  const size_t By = Text.find_first_of("xX");
  if (By == std::string::npos) return false;
  uint64_t R, C;
  if (!ParseNumber(Text.substr(0, By), R) || !ParseNumber(Text.substr(By + 1), C)) return false;
  // This cap only keeps the casts to int32_t exact. The range of 3 to 32 that the help promises is
  // not tested here, so the caller still has to pass the request through RequestProblem.
  if (R > 100000 || C > 100000) return false;
  Rows = static_cast<int32_t>(R);
  Cols = static_cast<int32_t>(C);
  return true;
}

std::string Visits(int32_t N) { return std::to_string(N) + (N == 1 ? " visit" : " visits"); }

// Writes Text to Path. Without Replace an existing file (or link) is never
// touched: the file is made only if nothing has that name. With Replace the
// text goes to a new file beside it first, which then takes the name, so a
// link at Path is replaced, not followed.
bool WriteNew(const fs::path& Path, const std::string& Text, bool Replace, std::string& Problem) {
  fs::path Target = Path;
  if (Replace) {
    // Appends to the whole name, so draft-1-01.txt is written as draft-1-01.txt.part in the same
    // folder, which lets the rename below work without crossing file systems. A .part file left by
    // an interrupted run is removed first, since CreateFileIfNone would refuse its name.
    Target += ".part";
    std::error_code Error;
    fs::remove(Target, Error);
  }
  std::FILE* File = CreateFileIfNone(Utf8Name(Target));
  if (!File) {
    std::error_code Error;
    // symlink_status looks at the name itself and does not follow a link, so a link that points
    // nowhere still counts as existing.
    Problem = fs::symlink_status(Target, Error).type() != fs::file_type::not_found
                  ? "the file exists (--force replaces it)"
                  : "the file cannot be made";
    return false;
  }
  const bool Written = std::fwrite(Text.data(), 1, Text.size(), File) == Text.size();
  // The close is done whether or not the write succeeded, and its result matters: buffered bytes
  // may reach the disk only now, so a full disk can show up here first.
  const bool Closed = std::fclose(File) == 0;
  if (!Written || !Closed) {
    std::error_code Error;
    // Target was made by this very call, so removing it destroys nothing older. With Replace the
    // previous file at Path is still untouched at this point.
    fs::remove(Target, Error);
    Problem = "the file cannot be written";
    return false;
  }
  if (Replace) {
    std::error_code Error;
    fs::rename(Target, Path, Error);
    if (Error) {
      fs::remove(Target, Error);
      Problem = "the file cannot be replaced";
      return false;
    }
  }
  return true;
}

// Special cells come in three kinds; whatever is neither raise nor lower is named clear, so a new
// kind would need its own case here.
const char* KindName(int16_t Kind) {
  switch (Kind) {
    case ckRaise: return "raise";
    case ckLower: return "lower";
    default: return "clear";
  }
}

// What a solution says, in a few words.
std::string Outcome(const TSolution& S) {
  switch (S.Verdict) {
    case TVerdict::Won:
      return "won with " + Visits(S.Best) + (S.BestProven ? "" : " (not proven minimal)");
    case TVerdict::LimitTooLow:
      // The verdict alone does not tell whether Best is meaningful: the number is quoted only when
      // it is proven, otherwise all that can be said is that the limit was not met.
      return S.BestProven ? "best " + Visits(S.Best) + ", over the limit"
                          : "no win within the limit";
    case TVerdict::NoExitReachable: return "cannot be won";
    case TVerdict::Unknown: break;
  }
  return "undecided: " + S.Reason;
}

// Proves one level file and says of each special cell whether it is needed.
// Returns the exit status for it.
int CheckFile(const std::string& File, const TSolveOptions& Options, std::ostream& Out,
              std::ostream& Err) {
  TMap Level;
  const TLevelParse Parse = Level.ParseFile(File);
  if (!Parse.Ok) {
    // The fault text begins with the file name, which is cut off by its length here because the
    // name is escaped by EscapedFileName and the rest by EscapedForTerminal. If LevelFaultText
    // ever stopped starting with the name, this substr would cut into the message or throw.
    Err << EscapedFileName(File) << EscapedForTerminal(LevelFaultText(File, Parse).substr(File.size())) << "\n";
    return GenBadArguments;
  }
  ReportLayoutWarnings(File, false, Err);
  Out << EscapedFileName(File) << ": \"" << EscapedForTerminal(Parse.Title) << "\"\n";
  const TSolution S = Solve(Level, Options);
  Out << "  limit " << Level.VisitLimit << "; ";
  // The needs are judged by comparing against the minimum, so without a proven one there is
  // nothing to compare with. The file then counts as failed, not as malformed.
  if (S.Verdict != TVerdict::Won || !S.BestProven) {
    Out << Outcome(S) << ": a level is checked once it is won with a proven minimum\n";
    return GenFewerFound;
  }
  Out << "proven minimum " << S.Best << " (" << S.States << " states)\n";
  const std::vector<TNeed> Needs = SpecialCellNeeds(Level, S.Best, Options, false);
  int Unneeded = 0;
  for (const TNeed& N : Needs) {
    // Adds 1 for a cell that is not needed and 0 for one that is. A level without special cells
    // therefore ends at 0 and passes.
    Unneeded += !N.Needed;
    Out << "  " << KindName(N.Kind) << " at row " << N.Row << ", column " << N.Col << ": "
        << (N.Needed ? "needed" : "NOT NEEDED") << " (without it " << Outcome(N.Without)
        << "; without its effect " << Outcome(N.WithoutEffect) << ")\n";
  }
  if (Needs.empty())
    Out << "  the level has no special cells\n";
  else if (Unneeded == 0)
    Out << "  every special cell is needed\n";
  else
    Out << "  " << Unneeded << " of " << Needs.size() << " special cells not needed\n";
  return Unneeded == 0 ? GenAllFound : GenFewerFound;
}

}  // namespace

// Pads the number with zeros to the width of Count, but to two digits at least: seed 5, number 7
// gives draft-5-07.txt for a count of 1 and draft-5-007.txt for a count of 120. Since the width
// hangs on Count, the early check for existing files and the later writing must pass the same
// Count to arrive at the same names.
std::string DraftFileName(uint64_t Seed, int Number, int Count) {
  std::string N = std::to_string(Number);
  const size_t Width = std::max<size_t>(2, std::to_string(Count).size());
  if (N.size() < Width) N.insert(0, Width - N.size(), '0');
  return "draft-" + std::to_string(Seed) + "-" + N + ".txt";
}

int RunGenTool(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err) {
  TGenRequest Request;
  // ForGeneration notes that some option was given that makes no sense with --check. The clash is
  // judged only after the loop, so the order of the arguments does not matter.
  bool Force = false, Check = false, ForGeneration = false;
  std::string Folder;
  bool HaveFolder = false;
  std::vector<std::string> Words;  // the size, or with --check the files
  auto Refuse = [&](const std::string& Message) {
    Err << "quendal-gen: " << EscapedForTerminal(Message) << "\n"
        << "(quendal-gen --help tells how to use it)\n";
    return GenBadArguments;
  };
  for (size_t i = 0; i < Args.size(); i++) {
    const std::string& A = Args[i];
    if (A == "-h" || A == "--help") {
      Out << Usage;
      return GenAllFound;
    }
    if (A == "--check") {
      Check = true;
      continue;
    }
    if (A == "--fit-view") {
      Request.FitView = ForGeneration = true;
      continue;
    }
    if (A == "--force") {
      Force = ForGeneration = true;
      continue;
    }
    if (A == "--out") {
      // The next argument is taken as the folder whatever it looks like, even if it starts with a
      // dash; only a missing or empty one is refused.
      if (i + 1 >= Args.size() || Args[i + 1].empty()) return Refuse("--out needs a folder");
      Folder = Args[++i];
      HaveFolder = ForGeneration = true;
      continue;
    }
    if (A == "--size") {
      if (i + 1 >= Args.size()) return Refuse("--size needs ROWSxCOLS, like 7x7");
      // The size joins the bare words, so "--size 7x7 8x8" is caught by the same test as two bare
      // sizes. Setting ForGeneration keeps --check from taking it for a file name.
      Words.push_back(Args[++i]);
      ForGeneration = true;
      continue;
    }
    // Each range as the help names it; a number outside is refused here
    // with those same bounds.
    struct TNumberOption {
      const char* Name;
      uint64_t Least, Most;
      // Each row sets exactly one of the two pointers, by the width of the field it fills. A row
      // with Narrow needs a Most that fits int32_t, because the value is cast after the range test
      // alone.
      uint64_t* Wide;
      int32_t* Narrow;
    };
    const TNumberOption Options[] = {
        {"--raise", 0, 99, nullptr, &Request.Raises},
        {"--lower", 0, 99, nullptr, &Request.Lowers},
        {"--clear", 0, 99, nullptr, &Request.Clears},
        {"--walls", 0, 100000, nullptr, &Request.Walls},
        {"--holes", 0, 100000, nullptr, &Request.Holes},
        {"--seed", 0, GenMaxSeed, &Request.Seed, nullptr},
        {"--count", 1, GenMaxCount, nullptr, &Request.Count},
        {"--tries", 1, 999999999999ull, &Request.Tries, nullptr},
        {"--max-states", 1, 999999999999ull, &Request.MaxStates, nullptr},
        {"--jobs", 1, GenMaxJobs, nullptr, &Request.Jobs},
        {"--min-states", 0, 999999999999ull, &Request.MinStates, nullptr},
        {"--min-greedy-gap", 0, 999, nullptr, &Request.MinGreedyGap},
    };
    const auto Option = std::find_if(std::begin(Options), std::end(Options),
                                     [&](const TNumberOption& O) { return A == O.Name; });
    if (Option != std::end(Options)) {
      if (i + 1 >= Args.size()) return Refuse(A + " needs a number");
      const std::string& Text = Args[++i];
      uint64_t Value = 0;
      if (!ParseNumber(Text, Value) || Value < Option->Least || Value > Option->Most)
        return Refuse(A + " needs a number from " + std::to_string(Option->Least) + " to " +
                      std::to_string(Option->Most) + ", not \"" + Text + "\"");
      if (Option->Wide) *Option->Wide = Value;
      if (Option->Narrow) *Option->Narrow = static_cast<int32_t>(Value);
      // --max-states is the one number that both modes accept.
      if (A != "--max-states") ForGeneration = true;
      continue;
    }
    // A lone "-" passes as a word. A level file whose name starts with a dash has to be given with
    // a folder in front, like ./-name.
    if (A.size() > 1 && A[0] == '-') return Refuse("unknown option \"" + A + "\"");
    Words.push_back(A);
  }
  if (Check) {
    if (ForGeneration) return Refuse("--check takes only --max-states and level files");
    if (Words.empty()) return Refuse("--check needs the level files to check");
    if (Request.MaxStates < 1) return Refuse("the states must be at least 1");
    TSolveOptions Options;
    Options.MaxStates = Request.MaxStates;
    int Status = GenAllFound;
    for (const std::string& File : Words) {
      const int One = CheckFile(File, Options, Out, Err);
      // Keeps the worst result: a bad file overrides everything, and a failed level overrides only
      // success. Statuses 0, 1, 2, 0 in turn end as 2. The remaining files are still checked after
      // a failure.
      if (One == GenBadArguments || Status == GenAllFound) Status = One;
    }
    return Status;
  }
  if (Words.empty()) return Refuse("give the size of the levels, like 7x7");
  if (Words.size() > 1) return Refuse("one size only, not \"" + Words[1] + "\" as well");
  if (!ParseSize(Words[0], Request.Rows, Request.Cols))
    return Refuse("the size is written ROWSxCOLS, like 7x7, not \"" + Words[0] + "\"");
  if (Force && !HaveFolder) return Refuse("--force only goes with --out");
  const std::string Problem = RequestProblem(Request);
  if (!Problem.empty()) return Refuse(Problem);

  // The output folder, and no file in it that would be lost, before the
  // search spends its time. Names on the command line are UTF-8 on every
  // system, and so are the names printed.
  const fs::path Where = PathFromUtf8(Folder);
  if (HaveFolder) {
    std::error_code Error;
    if (!fs::is_directory(Where, Error)) {
      // is_directory follows links, so a link to a folder is accepted above. Anything else that
      // bears the name, a dangling link included, is refused here before create_directories is
      // tried.
      if (fs::exists(fs::symlink_status(Where, Error))) {
        Err << EscapedFileName(Folder) << ": error: not a folder\n";
        return GenCannotWrite;
      }
      fs::create_directories(Where, Error);
      if (Error) {
        Err << EscapedFileName(Folder) << ": error: the folder cannot be made\n";
        return GenCannotWrite;
      }
    }
    if (!Force)
      for (int n = 1; n <= Request.Count; n++) {
        const fs::path File = Where / DraftFileName(Request.Seed, n, Request.Count);
        // Only a clear "not found" lets the search go on; a name whose status cannot be read is
        // refused too. A file that appears later is still protected, since WriteNew without
        // Replace creates its file only if the name is free.
        if (fs::symlink_status(File, Error).type() != fs::file_type::not_found) {
          Err << EscapedFileName(Utf8Name(File))
              << ": error: the file exists (--force replaces it)\n";
          return GenCannotWrite;
        }
      }
  }

  // A progress line on standard error, rewritten in place once a second
  // while the search runs (a single layout can take a minute) and once more
  // at its end. Propose reports on this thread; a ticker thread prints.
  const auto Began = std::chrono::steady_clock::now();
  // Guards the three counters and Done, and also Err for as long as the ticker runs.
  std::mutex ProgressLock;
  std::condition_variable Finished;
  bool Done = false;
  uint64_t Tried = 0, BestStates = 0;
  int32_t Kept = 0;
  // Reads the counters without locking, so it may be called only with ProgressLock held or after
  // the ticker has been joined.
  auto LineNow = [&] {
    const double Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Began).count();
    return "quendal-gen: " + std::to_string(Tried) + " drafts tried, " + std::to_string(Kept) +
           " kept, best " + std::to_string(BestStates) + " states, " +
           std::to_string(static_cast<int64_t>(Seconds)) + " s";
  };
  Request.Progress = [&](uint64_t T, int32_t K, uint64_t B) {
    const std::lock_guard<std::mutex> Hold(ProgressLock);
    Tried = T;
    Kept = K;
    BestStates = B;
  };
  std::thread Ticker([&] {
    std::unique_lock<std::mutex> Hold(ProgressLock);
    // wait_for gives up the lock while it sleeps, which lets Progress update the counters. It
    // returns false after a second without Done, and a line is printed; once Done is set it
    // returns true and the thread ends. A search shorter than a second prints only the closing
    // line.
    while (!Finished.wait_for(Hold, std::chrono::seconds(1), [&] { return Done; }))
      Err << "\r" << LineNow() << std::flush;
  });
  // Has to run before this function returns, because destroying a thread that was not joined ends
  // the program. Done is set under the lock so that the ticker cannot miss the wake-up between
  // testing it and going to sleep. After the join the last line needs no lock.
  auto StopTicker = [&] {
    {
      const std::lock_guard<std::mutex> Hold(ProgressLock);
      Done = true;
    }
    Finished.notify_all();
    Ticker.join();
    Err << "\r" << LineNow() << "\n";
  };
  int Status = GenAllFound;
  // Runs for each level found. The text is made once, so the file and the printed level are
  // identical. A failed write is carried out through Status, as the return value of Propose is
  // only a count.
  const int32_t Found = Propose(Request, [&](const TProposal& P, int32_t Number) {
    const std::string Text = LevelText(P.Level);
    Out << "level " << Number << ": minimum " << Visits(P.Minimum) << ", proven with "
        << P.States << " states (layout " << P.Try << ")\n";
    Out << "path: " << (P.Path.empty() ? "(none)" : PathString(P.Path)) << "\n";
    if (HaveFolder) {
      const fs::path File = Where / DraftFileName(Request.Seed, Number, Request.Count);
      std::string Why;
      if (!WriteNew(File, Text, Force, Why)) {
        const std::lock_guard<std::mutex> Hold(ProgressLock);  // the ticker writes there too
        // The leading line break moves off the progress line, which is left unfinished on the
        // terminal.
        Err << "\n" << EscapedFileName(Utf8Name(File)) << ": error: " << Why << "\n";
        Status = GenCannotWrite;
        return false;
      }
      Out << "file: " << EscapedFileName(Utf8Name(File)) << "\n";
    }
    Out << Text << "\n";
    // Shows each level as soon as it is found, since the search for the next one may take long.
    Out.flush();
    return true;
  });
  StopTicker();
  // After a failed write the summary is left out, and its status wins over the count of levels
  // found.
  if (Status != GenAllFound) return Status;
  Out << Found << " of " << Request.Count << (Request.Count == 1 ? " level" : " levels")
      << " found";
  if (Found < Request.Count)
    Out << " in " << Request.Tries << " layouts (--tries); try another seed, more tries, or "
        << "fewer cells";
  Out << "\n";
  return Found == Request.Count ? GenAllFound : GenFewerFound;
}

}  // namespace quendal
