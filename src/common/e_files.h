// e_files.h -- the one reading layer under every file format: the checked
// text and binary readers, little-endian decoding, and the run-time error
// report. By default an input/output error after a file has been opened is
// never returned to the caller: it stops the program with the report. A text
// reader opened to report instead keeps the first fault (what, where in the
// file, and where in the code) and reads on with zeros, so that a tool can
// say FILE:LINE and go on while the game turns the same fault into its
// run-time error.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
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

// Hands the report to ShowError (standard error, and the game's error box),
// and exits with Code. Never returns.
[[noreturn]] void RunError(int Code,
                           TCodeSite Where = TCodeSite::current());
// The same, with Detail on the lines under the report: what failed, in words
// a player can act on (the file, the line, what to do).
[[noreturn]] void RunError(int Code, const std::string& Detail,
                           TCodeSite Where = TCodeSite::current());

// FileName as a player finds it from the game's folder (the current one):
// relative when it lies inside, as given otherwise.
std::string GamePath(const std::string& FileName);

// How an error report reaches the player: the game sets a hook that puts the
// desktop's display mode back and shows the report in a message box (and on
// standard error); ExitCode is what the program will end with, should the
// session end while the box is up. Without a hook (the tools, the tests)
// ShowError writes the report to standard error only.
using TErrorShowHook = void (*)(const std::string& Text, int ExitCode);
extern TErrorShowHook ErrorShowHook;
void ShowError(const std::string& Text, int ExitCode);

// When set, RunError calls it instead of reporting and exiting. The fuzzing
// harness installs one that throws, so that a malformed file ends one run of
// a loader rather than the whole process; it must not return.
using TRunErrorHook = void (*)(int Code);
extern TRunErrorHook RunErrorHook;

// Little-endian values from the bytes at P, as every binary format stores them.
uint16_t LittleU16(const uint8_t* P);
uint32_t LittleU32(const uint8_t* P);
int32_t LittleI32(const uint8_t* P);
float LittleF32(const uint8_t* P);

// How a text reader meets a fault: stop the program with the run-time error
// report, or keep the first fault for the caller (see TReadFault).
enum class TReadMode { Stop, Report };

// The first fault of a reader opened with TReadMode::Report.
struct TReadFault {
  int Code = 0;          // the run-time error it stands for; 0 while there is none
  int32_t Line = 0;      // the line of the file (from 1); 0 for the file as a whole
  std::string Message;   // what is wrong, for a person
  TCodeSite Where = TCodeSite::current();  // the code that read it, for RunError
};

// What a fault says to a player: the file as seen from the game's folder,
// the line where there is one, and what is wrong ("maps/a.txt line 3: the
// visit limit: "x" is not a whole number").
std::string FaultText(const std::string& FileName, const TReadFault& Fault);

// Text in memory for a TTextReader: the reader reads it in place, so it must
// outlive the reader.
struct TTextInMemory {
  std::string_view Text;
};

// A text file, or text in memory, read by lines and whole-number words. Lines
// end with LF, CR LF or a lone CR. Reading past the end gives empty lines and
// the number 0.
class TTextReader {
 public:
  // Opens FileName; a file that cannot be opened is a run-time error with the
  // system's error code.
  explicit TTextReader(const std::string& FileName,
                       TCodeSite Where = TCodeSite::current());
  // Opens FileName in the given mode; with TReadMode::Report a file that
  // cannot be opened is the reader's fault and every read gives nothing.
  TTextReader(const std::string& FileName, TReadMode Mode,
              TCodeSite Where = TCodeSite::current());
  // Reads Text as it would read a file that holds it, in the given mode.
  TTextReader(TTextInMemory Text, TReadMode Mode);
  ~TTextReader();
  TTextReader(const TTextReader&) = delete;
  TTextReader& operator=(const TTextReader&) = delete;

  // The rest of the current line, without its line break; moves past it.
  std::string ReadLine();
  // The same, but reads no more than MaxLength characters: Whole is false
  // when the line goes on beyond them, and the reader then stays inside it.
  std::string ReadLine(size_t MaxLength, bool& Whole);
  // Skips blanks, control characters and line breaks, then reads the word up
  // to the next character below 33 (at most 32 characters) as a decimal
  // integer with an optional sign. 0 at the end of the file. Anything else is
  // run-time error 106.
  int32_t ReadInt(TCodeSite Where = TCodeSite::current());
  // The same, naming the item read for the fault's message ("the visit
  // limit: "x" is not a whole number").
  int32_t ReadInt(const char* What, TCodeSite Where = TCodeSite::current());
  // Moves past the end of the current line, keeping none of it.
  void SkipLine();
  // Reads no further than Bytes into the file: what lies beyond reads as the
  // end, so that a huge file costs no more than Bytes of it.
  void LimitTo(uint64_t Bytes) { Limit = Bytes; }
  bool Eof();
  // The line the reader stands on, counting from 1.
  int32_t Line() const { return CurrentLine; }
  // The first fault, in TReadMode::Report; Code 0 when there was none.
  const TReadFault& Fault() const { return FirstFault; }
  bool Failed() const { return FirstFault.Code != 0; }

 private:
  int Peek();
  int Get();
  // Stops the program (TReadMode::Stop) or keeps the fault if it is the first.
  void Refuse(int Code, int32_t Line, const std::string& Message, TCodeSite Where);
  std::FILE* File = nullptr;  // null for text in memory
  std::string_view Memory;    // the text in memory; Next is the position in it
  size_t Next = 0;
  std::string Name;           // the file's name, for the reports
  TReadMode Mode = TReadMode::Stop;
  int32_t CurrentLine = 1;
  uint64_t Limit = UINT64_MAX;  // bytes that may be read
  uint64_t Consumed = 0;        // bytes read so far
  TReadFault FirstFault;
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
  void Seek(uint64_t Offset);
  uint64_t Size();      // the file's length in bytes
  uint64_t Position();
  uint16_t ReadU16(TCodeSite Where = TCodeSite::current());
  int32_t ReadI32(TCodeSite Where = TCodeSite::current());
  uint32_t ReadU32(TCodeSite Where = TCodeSite::current());
  float ReadF32(TCodeSite Where = TCodeSite::current());
  // Stops the program with error 100 for a file that is shorter than it
  // says, naming the file.
  [[noreturn]] void CutShort(TCodeSite Where = TCodeSite::current());

 private:
  std::FILE* File = nullptr;
  std::string Name;  // the file's name, for the reports
};

// A text file written line by line with CR LF line ends. The lines go to a
// new file of a name of its own beside FileName, which replaces FileName only
// once it is complete and on the disk, so that at every moment FileName holds
// either its old contents or the new ones, and two programs saving at once
// never meet: the last complete save wins. The new file takes the old one's
// permission bits. Where the folder cannot take a new file, or the old file
// is someone else's, the old file is rewritten in place instead. An old file
// that cannot be written is refused: a run-time error with the system's code
// (13 for one without write permission). A new file that cannot be made is
// the system's error code; a failed write or flush is error 101; a file that
// cannot be replaced is the system's error code. Each report says, under its
// first line, that Contents (in words: "the options") were not saved. After
// an error, and when the writer goes without Close, the old file is left as
// it was, except after a failed rewrite in place.
class TTextWriter {
 public:
  explicit TTextWriter(const std::string& FileName, const std::string& Contents = "the contents",
                       TCodeSite Where = TCodeSite::current());
  ~TTextWriter();
  TTextWriter(const TTextWriter&) = delete;
  TTextWriter& operator=(const TTextWriter&) = delete;

  void WriteLine(const std::string& Text);
  // Writes the lines, puts them on the disk and in FileName's place.
  void Close(TCodeSite Where = TCodeSite::current());

 private:
  // Closes and removes the new file; the old one stays.
  void Abandon();
  std::string Target;     // the file replaced (a link's own file)
  std::string Temporary;  // the new file, until it replaces Target; empty in place
  std::string Lost;       // "the options were not saved", for the reports
  std::string Bytes;      // the lines written so far
  std::FILE* File = nullptr;
};

}  // namespace quendal
