// p_files_windows.cpp -- the file seam on Windows. Every path the game hands
// over is UTF-8 and is opened through the wide-character calls, so that a
// game folder such as C:\Spiele\Rätsel works whatever the system's code page.
#include "platform/p_files.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace quendal {

namespace {

std::wstring Wide(const std::string& Utf8) {
  if (Utf8.empty()) return {};
  const int Size = MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()),
                                       nullptr, 0);
  std::wstring Out(static_cast<size_t>(Size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), Out.data(), Size);
  return Out;
}

// The standard streams are binary, as on Linux: a line a program prints
// ends in LF alone, so that its output is the same bytes on both systems
// (the console shows it alike). Every program of the game links this file.
const bool BinaryStreams = [] {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return true;
}();

std::string Utf8(const wchar_t* Text) {
  const int Size = WideCharToMultiByte(CP_UTF8, 0, Text, -1, nullptr, 0, nullptr, nullptr);
  if (Size <= 1) return {};
  std::string Out(static_cast<size_t>(Size - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Text, -1, Out.data(), Size, nullptr, nullptr);
  return Out;
}

}  // namespace

std::string PlayerSettingsFolder() {
  wchar_t* Folder = nullptr;
  std::string Out;
  // Read as wide characters and turned into UTF-8, so that a profile
  // named beyond the code page (C:\Users\Γιώργος) is named right; not
  // required to exist yet, since the game makes its folder there itself.
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DONT_VERIFY, nullptr,
                                     &Folder)))
    Out = Utf8(Folder);
  CoTaskMemFree(Folder);
  return Out.empty() ? Out : Out + "\\quendal";
}

char FolderSeparator() { return '\\'; }

std::string ProgramFolder() {
  // The name may be longer than MAX_PATH (a long path under \\?\): the
  // buffer grows until the whole name fits.
  std::wstring Name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD Length = GetModuleFileNameW(nullptr, Name.data(), static_cast<DWORD>(Name.size()));
    if (Length == 0) return std::string();
    if (Length < Name.size()) {
      Name.resize(Length);
      break;
    }
    Name.resize(Name.size() * 2);
  }
  const size_t Separator = Name.find_last_of(L"\\/");
  if (Separator == std::wstring::npos) return std::string();
  Name.resize(Separator);
  // A drive's root keeps its separator: "C:" alone names the drive's current folder.
  if (Name.size() == 2 && Name[1] == L':') Name += L'\\';
  return Utf8(Name.c_str());
}

bool EnterGameFolder() {
  const std::string Folder = ProgramFolder();
  return !Folder.empty() && SetCurrentDirectoryW(Wide(Folder).c_str());
}

std::FILE* OpenRegularFile(const std::string& FileName) {
  const std::wstring Name = Wide(FileName);
  if (Name.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  const DWORD Attributes = GetFileAttributesW(Name.c_str());
  if (Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    errno = EISDIR;
    return nullptr;
  }
  std::FILE* File = _wfopen(Name.c_str(), L"rb");
  if (!File) return nullptr;
  // A device name (NUL, CON, COM1) opens as a character device.
  struct _stat64 Status;
  if (_fstat64(_fileno(File), &Status) != 0 || (Status.st_mode & _S_IFMT) != _S_IFREG) {
    std::fclose(File);
    errno = ENXIO;
    return nullptr;
  }
  return File;
}

std::FILE* CreateNewFile(const std::string& FileName) {
  if (_wunlink(Wide(FileName).c_str()) != 0 && errno != ENOENT) return nullptr;
  return CreateFileIfNone(FileName);
}

std::FILE* CreateFileIfNone(const std::string& FileName) {
  const std::wstring Name = Wide(FileName);
  const int Fd = _wopen(Name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                        _S_IREAD | _S_IWRITE);
  if (Fd < 0) return nullptr;
  if (std::FILE* File = _fdopen(Fd, "wb")) return File;
  const int Error = errno;
  _close(Fd);
  errno = Error;
  return nullptr;
}

std::FILE* CreateFileBeside(const std::string& FileName, std::string& Made) {
  // Six characters of a name no other game is using: tried afresh, with the
  // process, the clock and a counter stirred in, until one is new.
  static uint64_t Counter = 0;
  static const char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  uint64_t Seed = (static_cast<uint64_t>(GetCurrentProcessId()) << 32) ^ GetTickCount64();
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    uint64_t Mix = Seed ^ (++Counter * 0x9E3779B97F4A7C15ull);
    std::string Name = FileName + ".new-";
    for (int Letter = 0; Letter < 6; ++Letter) {
      Mix ^= Mix >> 29;
      Mix *= 0xBF58476D1CE4E5B9ull;
      Mix ^= Mix >> 32;
      Name += Letters[Mix % 36];
    }
    const int Fd = _wopen(Wide(Name).c_str(),
                          _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                          _S_IREAD | _S_IWRITE);
    if (Fd < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    if (std::FILE* File = _fdopen(Fd, "wb")) {
      Made = Name;
      return File;
    }
    const int Error = errno;
    _close(Fd);
    _wunlink(Wide(Name).c_str());
    errno = Error;
    return nullptr;
  }
  errno = EEXIST;
  return nullptr;
}

std::FILE* OpenForRewrite(const std::string& FileName) {
  const std::wstring Name = Wide(FileName);
  const DWORD Attributes = Name.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(Name.c_str());
  if (Attributes == INVALID_FILE_ATTRIBUTES) {
    errno = ENOENT;
    return nullptr;
  }
  if (Attributes & FILE_ATTRIBUTE_DIRECTORY) {
    errno = EISDIR;
    return nullptr;
  }
  if (Attributes & FILE_ATTRIBUTE_READONLY) {
    errno = EACCES;
    return nullptr;
  }
  const int Fd = _wopen(Name.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
  if (Fd < 0) return nullptr;
  struct _stat64 Status;
  int Error = 0;
  if (_fstat64(Fd, &Status) != 0)
    Error = errno;
  else if ((Status.st_mode & _S_IFMT) != _S_IFREG)
    Error = ENXIO;  // a device name such as NUL or CON
  if (Error == 0) {
    if (std::FILE* File = _fdopen(Fd, "wb")) return File;
    Error = errno;
  }
  _close(Fd);
  errno = Error;
  return nullptr;
}

// Windows files have no owner the game could keep or lose by replacing one:
// a file the game may write is its own to replace.
bool OwnedByUs(std::FILE*) { return true; }

// The only permission bit a file has here is read-only, and the old file,
// open for writing, has it off: the new file is already like it.
void TakeMode(std::FILE*, std::FILE*) {}

bool RewriteFile(std::FILE* File, const std::string& Bytes) {
  if (std::fseek(File, 0, SEEK_SET) != 0) return false;
  if (std::fwrite(Bytes.data(), 1, Bytes.size(), File) != Bytes.size()) return false;
  if (std::fflush(File) != 0) return false;
  if (_chsize_s(_fileno(File), static_cast<__int64>(Bytes.size())) != 0) return false;
  return _commit(_fileno(File)) == 0;
}

bool FlushToDisk(std::FILE* File) {
  if (std::fflush(File) != 0) return false;
  return _commit(_fileno(File)) == 0;
}

bool SameFileName(const std::string& A, const std::string& B) {
  const std::wstring WideA = Wide(A), WideB = Wide(B);
  return CompareStringOrdinal(WideA.data(), static_cast<int>(WideA.size()), WideB.data(),
                              static_cast<int>(WideB.size()), TRUE) == CSTR_EQUAL;
}

// Windows has no file systems of process or kernel information in a folder.
bool OnSystemFileSystem(const std::string&) { return false; }

bool FolderIdentity(const std::string& Path, TFolderIdentity& Identity) {
  const HANDLE Handle =
      CreateFileW(Wide(Path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (Handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION Info;
  const bool Ok = GetFileInformationByHandle(Handle, &Info) &&
                  (Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  CloseHandle(Handle);
  if (!Ok) return false;
  Identity.Device = Info.dwVolumeSerialNumber;
  Identity.Inode = (static_cast<uint64_t>(Info.nFileIndexHigh) << 32) | Info.nFileIndexLow;
  return true;
}

}  // namespace quendal
