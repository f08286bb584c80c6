// e_files.h -- the checked file readers every loader uses, and the run-time
// error report. An input/output error after a file has been opened is never
// returned to the caller: it stops the program with the report.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace quendal {

// The place in the code that reports an error: as a default argument,
// current() names the place of the call. Where the standard library has no
// source_location (clang 14 with libstdc++ 12), the compiler's own
// __builtin_FILE and __builtin_LINE, which every supported compiler has, do
// the same.
#if defined(__cpp_lib_source_location)
using TCodeSite = std::source_location;
#else
struct TCodeSite {
  static constexpr TCodeSite current(const char* File = __builtin_FILE(),
                                     uint32_t Line = __builtin_LINE()) {
    TCodeSite Site;
    Site.File = File;
    Site.Line = Line;
    return Site;
  }
  constexpr const char* file_name() const { return File; }
  constexpr uint32_t line() const { return Line; }
  const char* File = "";
  uint32_t Line = 0;
};
#endif

inline constexpr int ErrorReadPastEnd = 100;     // binary file shorter than announced
inline constexpr int ErrorDiskWrite = 101;       // a write or close that failed
inline constexpr int ErrorInvalidNumber = 106;   // a word that is not a whole number

// The report text: "Runtime error" + blank + number right-aligned in three
// characters + " at " + eight upper-case hexadecimal digits.
std::string RuntimeErrorText(int Code, uint32_t Location);
// The code location of a source position, as the report shows it.
uint32_t CodeLocation(const TCodeSite& Where);

// Shows the report in a message box captioned "Error" (skipped without a
// display), writes it to standard error, and exits with Code. Never returns.
[[noreturn]] void RunError(int Code,
                           TCodeSite Where = TCodeSite::current());

// When set, RunError calls it instead of reporting and exiting. The fuzzing
// harness installs one that throws, so that a malformed file ends one run of
// a loader rather than the whole process; it must not return.
using TRunErrorHook = void (*)(int Code);
extern TRunErrorHook RunErrorHook;

// A text file read by lines and whole-number words. Lines end with LF, CR LF
// or a lone CR. Reading past the end gives empty lines and the number 0.
class TTextReader {
 public:
  // Opens FileName; a file that cannot be opened is a run-time error with the
  // system's error code.
  explicit TTextReader(const std::string& FileName,
                       TCodeSite Where = TCodeSite::current());
  ~TTextReader();
  TTextReader(const TTextReader&) = delete;
  TTextReader& operator=(const TTextReader&) = delete;

  // The rest of the current line, without its line break; moves past it.
  std::string ReadLine();
  // Skips blanks, control characters and line breaks, then reads the word up
  // to the next character below 33 (at most 32 characters) as a decimal
  // integer with an optional sign. 0 at the end of the file. Anything else is
  // run-time error 106.
  int32_t ReadInt(TCodeSite Where = TCodeSite::current());
  // Moves past the end of the current line.
  void SkipLine();
  bool Eof();

 private:
  int Peek();
  int Get();
  std::FILE* File = nullptr;
};

// A binary file read in blocks; a block that the file cannot fill is
// run-time error 100.
class TBinaryReader {
 public:
  explicit TBinaryReader(const std::string& FileName,
                         TCodeSite Where = TCodeSite::current());
  ~TBinaryReader();
  TBinaryReader(const TBinaryReader&) = delete;
  TBinaryReader& operator=(const TBinaryReader&) = delete;

  void Read(void* Buffer, size_t Count,
            TCodeSite Where = TCodeSite::current());
  // Reads as much as there is, up to Count bytes; returns the number read.
  size_t ReadSome(void* Buffer, size_t Count);
  void Seek(uint64_t Offset);
  uint64_t Size();      // the file's length in bytes
  uint64_t Position();
  uint16_t ReadU16(TCodeSite Where = TCodeSite::current());
  int32_t ReadI32(TCodeSite Where = TCodeSite::current());
  uint32_t ReadU32(TCodeSite Where = TCodeSite::current());
  float ReadF32(TCodeSite Where = TCodeSite::current());

 private:
  std::FILE* File = nullptr;
};

// A text file written line by line with CR LF line ends. The lines go to a
// new file beside FileName (FileName + ".new"), which replaces FileName only
// once it is complete and on the disk, so that at every moment FileName holds
// either its old contents or the new ones. A file that cannot be made is a
// run-time error with the system's error code; a failed write or flush is
// error 101; a file that cannot be replaced (a folder in its place) is the
// system's error code. After an error, and when the writer goes without
// Close, the old file is left as it was.
class TTextWriter {
 public:
  explicit TTextWriter(const std::string& FileName,
                       TCodeSite Where = TCodeSite::current());
  ~TTextWriter();
  TTextWriter(const TTextWriter&) = delete;
  TTextWriter& operator=(const TTextWriter&) = delete;

  void WriteLine(const std::string& Text);
  // Puts the new file on the disk and in FileName's place.
  void Close(TCodeSite Where = TCodeSite::current());

 private:
  // Closes and removes the new file; the old one stays.
  void Abandon();
  std::string Target;     // the file replaced (a link's own file)
  std::string Temporary;  // the new file, until it replaces Target
  std::FILE* File = nullptr;
};

}  // namespace quendal
