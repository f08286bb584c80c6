/*
 * Reads text and binary files, saves text files and brings their faults to one error path. That
 * path ends in RunError, which calls the hook, shows a message through ShowError and ends the
 * process, so its callers have no error result to test. A text reader not in Stop mode keeps its
 * first fault instead and reads on. A writer gathers its lines in memory and puts them in the file
 * only in Close; one destroyed without Close saves nothing.
 */
#include "common/e_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "common/e_paths.h"
#include "platform/p_files.h"

namespace quendal {

uint32_t CodeLocation(const TCodeSite& Where) {
  // FNV-1a of the file name and line: stable from build to build, and
  // different for every place that can fail.
  uint32_t Hash = 2166136261u;
  for (const char* p = Where.file_name(); *p; p++) {
    Hash ^= static_cast<unsigned char>(*p);
    Hash *= 16777619u;
  }
  // The line goes in as one 32-bit value, not byte by byte as the name does.
  Hash ^= Where.line();
  Hash *= 16777619u;
  return Hash;
}

std::string RuntimeErrorText(int Code, uint32_t Location) {
  char Text[64];
  // Code 2 at location 0xABC gives "Runtime error   2 at 00000ABC"; even the longest int leaves
  // the text well within 64 bytes.
  std::snprintf(Text, sizeof Text, "Runtime error %3d at %08X", Code, Location);
  return Text;
}

// Both hooks are optional. RunErrorHook may leave by an exception, as the fuzzers' does;
// ErrorShowHook takes the place of the output to stderr.
TRunErrorHook RunErrorHook = nullptr;
TErrorShowHook ErrorShowHook = nullptr;

void ShowError(const std::string& Text, int ExitCode) {
  if (ErrorShowHook) {
    ErrorShowHook(Text, ExitCode);
    return;
  }
  std::fprintf(stderr, "%s\n", Text.c_str());
  std::fflush(stderr);
}

void RunError(int Code, TCodeSite Where) { RunError(Code, std::string(), Where); }

void RunError(int Code, const std::string& Detail, TCodeSite Where) {
  // A hook that throws leaves from here, before anything is shown; after one that returns, the
  // process still ends below.
  if (RunErrorHook) RunErrorHook(Code);
  std::string Text = RuntimeErrorText(Code, CodeLocation(Where));
  if (!Detail.empty()) Text += "\n" + Detail;
  ShowError(Text, Code);
  // _Exit neither flushes the standard streams nor runs destructors, so stdout is flushed by hand,
  // and callers must remove their own temporary files before they come here.
  std::fflush(stdout);
  std::_Exit(Code);
}

std::string GamePath(const std::string& FileName) {
  // The game runs in its own folder, and names its files from there.
  std::error_code Error;
  const std::filesystem::path Here = std::filesystem::current_path(Error);
  const std::filesystem::path Path = PathFromUtf8(FileName);
  // A relative name is only tidied: "maps/../sounds/a.wav" becomes "sounds/a.wav".
  if (Error || !Path.is_absolute()) return Utf8GenericName(Path.lexically_normal());
  const std::filesystem::path Inside = Path.lexically_normal().lexically_relative(Here);
  // With /games/q as the current folder, /games/q/maps/a.txt becomes maps/a.txt, while
  // /games/other/a.txt would start with ".." and keeps its full name.
  if (Inside.empty() || *Inside.begin() == "..") return FileName;
  return Utf8GenericName(Inside);
}

namespace {
// Never returns 0, even when the open failed without setting errno. Callers clear errno first, so
// that an older error is not reported.
int OpenErrorCode() { return errno != 0 ? errno : 2; }
}  // namespace

// ------------------------------------------------------------ little-endian

uint16_t LittleU16(const uint8_t* P) { return static_cast<uint16_t>(P[0] | (P[1] << 8)); }

// Each byte is widened before its shift: P[3] << 24 as a plain int would overflow from 128 up.
// Bytes 78 56 34 12 (hex) give 0x12345678.
uint32_t LittleU32(const uint8_t* P) {
  return static_cast<uint32_t>(P[0]) | (static_cast<uint32_t>(P[1]) << 8) |
         (static_cast<uint32_t>(P[2]) << 16) | (static_cast<uint32_t>(P[3]) << 24);
}

int32_t LittleI32(const uint8_t* P) { return static_cast<int32_t>(LittleU32(P)); }

float LittleF32(const uint8_t* P) {
  const uint32_t Bits = LittleU32(P);
  float Value;
  // Copying the bits avoids a pointer cast that would break the aliasing rules. Bytes 00 00 80 3F
  // (hex) give 1.0.
  std::memcpy(&Value, &Bits, sizeof Value);
  return Value;
}

// ---------------------------------------------------------------- text reader

TTextReader::TTextReader(const std::string& FileName, TCodeSite Where)
    : TTextReader(FileName, TReadMode::Stop, Where) {}

std::string FaultText(const std::string& FileName, const TReadFault& Fault) {
  std::string Text = GamePath(FileName);
  if (Fault.Line > 0) Text += " line " + std::to_string(Fault.Line);
  return Text + ": " + Fault.Message;
}

TTextReader::TTextReader(const std::string& FileName, TReadMode ReadMode, TCodeSite Where)
    : Name(FileName), Mode(ReadMode) {
  errno = 0;
  File = OpenRegularFile(FileName);
  if (!File) {
    const int Code = OpenErrorCode();
    Refuse(Code, 0,
           Mode == TReadMode::Stop ? "cannot be opened (" + std::string(std::strerror(Code)) + ")"
                                   : "cannot be opened",
           Where);
  }
}

TTextReader::TTextReader(TTextInMemory Text, TReadMode ReadMode)
    : Memory(Text.Text), Mode(ReadMode) {}

void TTextReader::Refuse(int Code, int32_t AtLine, const std::string& Message,
                         TCodeSite Where) {
  // In Stop mode this call does not come back: RunError ends the process or its hook throws.
  if (Mode == TReadMode::Stop) {
    TReadFault Fault;
    Fault.Line = AtLine;
    Fault.Message = Message;
    RunError(Code, FaultText(Name, Fault) + ".", Where);
  }
  // Later faults often follow from the first, so only the first is kept.
  if (Failed()) return;
  FirstFault.Code = Code;
  FirstFault.Line = AtLine;
  FirstFault.Message = Message;
  FirstFault.Where = Where;
}

TTextReader::~TTextReader() {
  if (File) std::fclose(File);
}

// Returns the next byte without counting it in Consumed, or EOF once Limit bytes are consumed.
// Bytes come back as 0 to 255, so 0xFF is never mistaken for EOF.
int TTextReader::Peek() {
  if (Consumed >= Limit) return EOF;
  if (!File) {
    // Text in memory, or a file that could not be opened, which reads as empty.
    return Next < Memory.size() ? static_cast<unsigned char>(Memory[Next]) : EOF;
  }
  const int ch = std::fgetc(File);
  if (ch != EOF) std::ungetc(ch, File);
  return ch;
}

int TTextReader::Get() {
  if (Consumed >= Limit) return EOF;
  const int ch = File ? std::fgetc(File)
                 : Next < Memory.size() ? static_cast<unsigned char>(Memory[Next++])
                                        : EOF;
  if (ch != EOF) Consumed++;
  // LF, CR LF and a lone CR each end one line.
  if (ch == '\n' || (ch == '\r' && Peek() != '\n')) CurrentLine++;
  return ch;
}

bool TTextReader::Eof() { return Peek() == EOF; }

// At the end of the file this returns an empty string, just as for a blank line; Eof tells them
// apart.
std::string TTextReader::ReadLine() {
  bool Whole;
  return ReadLine(std::numeric_limits<size_t>::max(), Whole);
}

// Returns at most MaxLength bytes without their line break. With a bound of 3, "abc" and a break
// gives "abc", Whole, with the break consumed; "abcd" gives "abc", not Whole, and leaves the "d"
// for the next read or SkipLine.
std::string TTextReader::ReadLine(size_t MaxLength, bool& Whole) {
  std::string Line;
  Whole = true;
  for (;;) {
    if (Line.size() >= MaxLength) {
      const int ch = Peek();
      // Only a line break (or the end) right at the bound keeps it whole.
      if (ch == EOF) break;
      if (ch == '\n' || ch == '\r') {
        Get();
        if (ch == '\r' && Peek() == '\n') Get();
        break;
      }
      Whole = false;
      break;
    }
    const int ch = Get();
    if (ch == EOF || ch == '\n') break;
    if (ch == '\r') {
      if (Peek() == '\n') Get();
      break;
    }
    Line.push_back(static_cast<char>(ch));
  }
  return Line;
}

void TTextReader::SkipLine() {
  for (;;) {
    const int ch = Get();
    if (ch == EOF || ch == '\n') return;
    if (ch == '\r') {
      if (Peek() == '\n') Get();
      return;
    }
  }
}

int32_t TTextReader::ReadInt(TCodeSite Where) { return ReadInt("a number", Where); }

// Skips blanks, control characters and line breaks, so the number may stand on a later line. The
// end of the file gives 0 without a fault. What follows the word, its line break included, stays
// unread.
int32_t TTextReader::ReadInt(const char* What, TCodeSite Where) {
  int ch = Peek();
  while (ch != EOF && ch < 33) {
    Get();
    ch = Peek();
  }
  if (ch == EOF) return 0;
  std::string Word;
  while (Word.size() < 32) {
    ch = Peek();
    if (ch == EOF || ch < 33) break;
    Word.push_back(static_cast<char>(Get()));
  }
  size_t i = 0;
  bool Negative = false;
  // Word has at least one character here, since the loop above stopped at a byte of 33 or more.
  if (Word[i] == '+' || Word[i] == '-') {
    Negative = Word[i] == '-';
    i++;
  }
  // A sign with no digits after it is not a number.
  bool Whole = i < Word.size();
  int64_t Value = 0;
  for (; Whole && i < Word.size(); i++) {
    if (Word[i] < '0' || Word[i] > '9') Whole = false;
    Value = Value * 10 + (Word[i] - '0');
    // The magnitude may reach 2147483648 because -2147483648 is valid; the check after the sign is
    // applied refuses the positive one. Stopping here also keeps Value from overflowing.
    if (Value > 2147483648LL) Whole = false;
  }
  if (Negative) Value = -Value;
  if (Value > 2147483647LL) Whole = false;
  if (!Whole) {
    // The break after the word is still unread, so CurrentLine is the word's own line.
    Refuse(ErrorInvalidNumber, CurrentLine,
           std::string(What) + ": \"" + Word + "\" is not a whole number", Where);
    return 0;
  }
  return static_cast<int32_t>(Value);
}

// -------------------------------------------------------------- binary reader

TBinaryReader::TBinaryReader(const std::string& FileName, TCodeSite Where) : Name(FileName) {
  errno = 0;
  File = OpenRegularFile(FileName);
  if (!File) {
    const int Code = OpenErrorCode();
    RunError(Code,
             GamePath(FileName) + ": cannot be opened (" + std::strerror(Code) +
                 "): the game's data are missing or damaged; reinstall the game.",
             Where);
  }
}

void TBinaryReader::CutShort(TCodeSite Where) {
  RunError(ErrorReadPastEnd,
           GamePath(Name) +
               " is cut short (it ends before the data it announces): the game's data are "
               "damaged; reinstall the game.",
           Where);
}

TBinaryReader::~TBinaryReader() {
  if (File) std::fclose(File);
}

void TBinaryReader::Read(void* Buffer, size_t Count, TCodeSite Where) {
  if (Count == 0) return;
  // A short read never returns to the caller, so the fixed-size reads below use their buffers
  // unchecked.
  if (std::fread(Buffer, 1, Count, File) != Count) CutShort(Where);
}

// Moving beyond the end is not an error in itself; the next Read there reports the file as cut
// short.
void TBinaryReader::Seek(uint64_t Offset) {
  std::fseek(File, static_cast<long>(Offset), SEEK_SET);
}

uint64_t TBinaryReader::Position() {
  const long Here = std::ftell(File);
  return Here < 0 ? 0 : static_cast<uint64_t>(Here);
}

// Measures by moving to the end, then goes back, so that reading continues where it was.
uint64_t TBinaryReader::Size() {
  const long Here = std::ftell(File);
  std::fseek(File, 0, SEEK_END);
  const long End = std::ftell(File);
  std::fseek(File, Here, SEEK_SET);
  return End < 0 ? 0 : static_cast<uint64_t>(End);
}

uint16_t TBinaryReader::ReadU16(TCodeSite Where) {
  uint8_t b[2];
  Read(b, 2, Where);
  return LittleU16(b);
}

uint32_t TBinaryReader::ReadU32(TCodeSite Where) {
  uint8_t b[4];
  Read(b, 4, Where);
  return LittleU32(b);
}

int32_t TBinaryReader::ReadI32(TCodeSite Where) {
  uint8_t b[4];
  Read(b, 4, Where);
  return LittleI32(b);
}

float TBinaryReader::ReadF32(TCodeSite Where) {
  uint8_t b[4];
  Read(b, 4, Where);
  return LittleF32(b);
}

// ---------------------------------------------------------------- text writer

namespace {

// Where a file is written before it replaces FileName: beside the file it
// replaces, so that the rename stays on one file system. A link is followed
// to the file it names, which is the one replaced.
std::string ReplacedFile(const std::string& FileName) {
  const std::filesystem::path Path = PathFromUtf8(FileName);
  std::error_code Error;
  if (std::filesystem::is_symlink(Path, Error)) {
    const std::filesystem::path Target = std::filesystem::canonical(Path, Error);
    // A link that leads nowhere has no canonical path and keeps its own name.
    if (!Error) return Utf8Name(Target);
  }
  return FileName;
}

// A folder refuses a new file for want of rights or on a read-only disk;
// the file itself may still be writable.
bool FolderRefusesNewFiles(int Error) {
  return Error == EACCES || Error == EPERM || Error == EROFS;
}

}  // namespace

// Settles how Close will save: a name in Temporary means a new file that is renamed over Target,
// an empty one means that File is the old file, rewritten in place.
TTextWriter::TTextWriter(const std::string& FileName, const std::string& Contents,
                         TCodeSite Where)
    : Target(ReplacedFile(FileName)), Lost(Contents + " were not saved") {
  // The old file must itself be writable: a file the player made read-only
  // is never replaced behind their back.
  errno = 0;
  std::FILE* Old = OpenForRewrite(Target);
  const int OldError = Old ? 0 : errno;
  // A missing old file is no fault: the save then creates it.
  if (!Old && OldError != ENOENT && OldError != ENXIO) {
    RunError(OldError,
             GamePath(Target) + " cannot be written (" + std::strerror(OldError) + "): " +
                 Lost + ".",
             Where);
  }
  // A file of someone else's is rewritten in place, so that it keeps its
  // owner; so is one in a folder that cannot take a new file.
  if (Old && !OwnedByUs(Old)) {
    File = Old;
    return;
  }
  errno = 0;
  File = CreateFileBeside(Target, Temporary);
  if (File) {
    if (Old) {
      // Needs both files open, so it comes before the old one is closed.
      TakeMode(File, Old);
      std::fclose(Old);
    }
    return;
  }
  const int NewError = OpenErrorCode();
  if (Old && FolderRefusesNewFiles(NewError)) {
    File = Old;
    return;
  }
  // Closed by hand, because a constructor left by an exception does not run its own destructor.
  if (Old) std::fclose(Old);
  const std::filesystem::path Folder = PathFromUtf8(Target).parent_path();
  RunError(NewError,
           "the folder " + GamePath(Folder.empty() ? "." : Utf8Name(Folder)) +
               " cannot take the new " + GamePath(Target) + " (" + std::strerror(NewError) +
               "): " + Lost + ".",
           Where);
}

TTextWriter::~TTextWriter() { Abandon(); }

// Can be called again without harm, since it clears both File and Temporary; the destructor relies
// on this after Close.
void TTextWriter::Abandon() {
  if (File) std::fclose(File);
  File = nullptr;
  std::error_code Error;
  if (!Temporary.empty()) std::filesystem::remove(PathFromUtf8(Temporary), Error);
  Temporary.clear();
}

void TTextWriter::WriteLine(const std::string& Text) {
  Bytes += Text;
  Bytes += "\r\n";
}

void TTextWriter::Close(TCodeSite Where) {
  if (!File) return;
  const std::string Refused = GamePath(Target) +
                              " could not be written, the disk is full or refused the write: " +
                              Lost + (Temporary.empty() ? "." : " (the old file is kept).");
  if (Temporary.empty()) {
    // In place: the only way left when the folder cannot take a new file.
    const bool Written = RewriteFile(File, Bytes);
    // Closed even when the rewrite failed. The result counts too, as buffered bytes may only fail
    // to be written here.
    const bool Closed = std::fclose(File) == 0;
    File = nullptr;
    if (!Written || !Closed) RunError(ErrorDiskWrite, Refused, Where);
    return;
  }
  const bool Written = std::fwrite(Bytes.data(), 1, Bytes.size(), File) == Bytes.size();
  // The bytes must reach the disk before the rename below; otherwise a crash could leave Target
  // naming an incomplete file.
  const bool Failed = !Written || !FlushToDisk(File) || std::ferror(File);
  const bool CloseFailed = std::fclose(File) != 0;
  File = nullptr;
  if (Failed || CloseFailed) {
    // The temporary file must go before RunError, which may end the process without running the
    // destructor.
    Abandon();
    RunError(ErrorDiskWrite, Refused, Where);
  }
  std::error_code Error;
  // The rename puts the new file in the old one's place in a single step, so Target names either
  // the old contents or the new.
  std::filesystem::rename(PathFromUtf8(Temporary), PathFromUtf8(Target), Error);
  if (Error) {
    Abandon();
    RunError(Error.value(),
             GamePath(Target) + " cannot be replaced (" + Error.message() + "): " + Lost + ".",
             Where);
  }
  Temporary.clear();
}

}  // namespace quendal
