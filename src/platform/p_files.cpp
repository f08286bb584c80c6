/*
 * Opens, creates and rewrites files through POSIX descriptors, then hands them to the caller as
 * stdio streams. The openers share one pattern: open with close-on-exec, check the descriptor
 * where the name may already exist, wrap it with fdopen, and on failure close it and put the saved
 * error back in errno. A returned stream owns its descriptor, so the caller's fclose closes both.
 * The remaining functions work on such open streams or answer questions about paths and folders.
 */
#include "platform/p_files.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <sys/vfs.h>
#endif
#include <unistd.h>

namespace quendal {

std::FILE* OpenRegularFile(const std::string& FileName) {
  if (FileName.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  // Without O_NONBLOCK the open of a FIFO waits for a writer.
  const int Fd = ::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (Fd < 0) return nullptr;
  struct stat Status;
  int Error = 0;
  // The type is read from the descriptor, not the name, so replacing the name after the open
  // cannot change what was checked.
  if (::fstat(Fd, &Status) != 0)
    Error = errno;
  else if (S_ISDIR(Status.st_mode))
    Error = EISDIR;
  else if (!S_ISREG(Status.st_mode))
    Error = ENXIO;
  if (Error == 0) {
    // O_NONBLOCK served only the open; it is cleared so the stream gets an ordinary descriptor. If
    // the flags cannot be read, the file is still handed out.
    const int Flags = ::fcntl(Fd, F_GETFL);
    if (Flags >= 0) ::fcntl(Fd, F_SETFL, Flags & ~O_NONBLOCK);
    if (std::FILE* File = ::fdopen(Fd, "rb")) return File;
    Error = errno;
  }
  ::close(Fd);
  // close may overwrite errno, so the first error is put back after it.
  errno = Error;
  return nullptr;
}

std::FILE* CreateNewFile(const std::string& FileName) {
  if (::unlink(FileName.c_str()) != 0 && errno != ENOENT) return nullptr;
  return CreateFileIfNone(FileName);
}

std::FILE* CreateFileIfNone(const std::string& FileName) {
  // O_EXCL: a link of that name, even a dangling one, is never followed.
  const int Fd = ::open(FileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0666);
  if (Fd < 0) return nullptr;
  if (std::FILE* File = ::fdopen(Fd, "wb")) return File;
  const int Error = errno;
  ::close(Fd);
  errno = Error;
  return nullptr;
}

std::FILE* CreateFileBeside(const std::string& FileName, std::string& Made) {
  // mkostemp writes its six characters over the X's in place, so Name must be a modifiable copy.
  // The file starts with mode 0600; TakeMode can copy another file's bits to it.
  std::string Name = FileName + ".new-XXXXXX";
  const int Fd = ::mkostemp(Name.data(), O_CLOEXEC);
  if (Fd < 0) return nullptr;
  if (std::FILE* File = ::fdopen(Fd, "wb")) {
    Made = Name;
    return File;
  }
  const int Error = errno;
  ::close(Fd);
  ::unlink(Name.c_str());
  errno = Error;
  return nullptr;
}

std::FILE* OpenForRewrite(const std::string& FileName) {
  const int Fd = ::open(FileName.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (Fd < 0) return nullptr;
  struct stat Status;
  int Error = 0;
  if (::fstat(Fd, &Status) != 0)
    Error = errno;
  else if (!S_ISREG(Status.st_mode))
    Error = ENXIO;
  if (Error == 0) {
    const int Flags = ::fcntl(Fd, F_GETFL);
    if (Flags >= 0) ::fcntl(Fd, F_SETFL, Flags & ~O_NONBLOCK);
    // Unlike fopen, fdopen with "wb" does not truncate: the old contents stay until something is
    // written, as RewriteFile does.
    if (std::FILE* File = ::fdopen(Fd, "wb")) return File;
    Error = errno;
  }
  ::close(Fd);
  errno = Error;
  return nullptr;
}

bool OwnedByUs(std::FILE* File) {
  struct stat Status;
  return ::fstat(::fileno(File), &Status) == 0 && Status.st_uid == ::geteuid();
}

void TakeMode(std::FILE* New, std::FILE* Old) {
  struct stat Status;
  if (::fstat(::fileno(Old), &Status) == 0)
    (void)::fchmod(::fileno(New), Status.st_mode & 07777);
}

bool RewriteFile(std::FILE* File, const std::string& Bytes) {
  if (std::fseek(File, 0, SEEK_SET) != 0) return false;
  if (std::fwrite(Bytes.data(), 1, Bytes.size(), File) != Bytes.size()) return false;
  if (std::fflush(File) != 0) return false;
  // The cut follows the flush, when all new bytes are in the file. With 100 old bytes and 60 new
  // ones, it removes the last 40.
  if (::ftruncate(::fileno(File), static_cast<off_t>(Bytes.size())) != 0) return false;
  return ::fsync(::fileno(File)) == 0;
}

bool FlushToDisk(std::FILE* File) {
  if (std::fflush(File) != 0) return false;
  return ::fsync(::fileno(File)) == 0;
}

std::string PlayerSettingsFolder() { return std::string(); }

char FolderSeparator() { return '/'; }

std::string ProgramFolder() {
#if defined(__linux__)
  std::string Name(256, '\0');
  for (;;) {
    const ssize_t Length = ::readlink("/proc/self/exe", Name.data(), Name.size());
    if (Length < 0) return std::string();
    // readlink cuts a long name without an error, so a result that fills the buffer may be
    // incomplete: 256 bytes returned means another try with 512.
    if (static_cast<size_t>(Length) < Name.size()) {
      Name.resize(static_cast<size_t>(Length));
      break;
    }
    Name.resize(Name.size() * 2);
  }
  const size_t Slash = Name.rfind('/');
  if (Slash == std::string::npos) return std::string();
  // "/opt/game/run" gives "/opt/game"; "/run" has its only slash at 0 and gives "/", not an empty
  // string.
  return Slash == 0 ? std::string("/") : Name.substr(0, Slash);
#else
  return std::string();
#endif
}

bool EnterGameFolder() { return true; }

bool SameFileName(const std::string& A, const std::string& B) { return A == B; }

bool OnSystemFileSystem(const std::string& Path) {
#if defined(__linux__)
  struct statfs Status;
  if (::statfs(Path.c_str(), &Status) != 0) return false;
  switch (static_cast<unsigned long>(Status.f_type)) {
    case 0x9fa0:      // proc
    case 0x62656572:  // sysfs
    case 0x1cd1:      // devpts
    case 0x64626720:  // debugfs
    case 0x74726163:  // tracefs
    case 0x27e0eb:    // cgroup
    case 0x63677270:  // cgroup2
    case 0x73636673:  // securityfs
    case 0xcafe4a11:  // bpf
    case 0x62656570:  // configfs
    case 0x6165676c:  // pstore
    case 0xde5e81e4:  // efivarfs
      return true;
    default:
      return false;
  }
#else
  (void)Path;
  return false;
#endif
}

bool FolderIdentity(const std::string& Path, TFolderIdentity& Identity) {
  struct stat Status;
  // Identity is written only after both checks pass, so a failure leaves the caller's value as it
  // was.
  if (::stat(Path.c_str(), &Status) != 0 || !S_ISDIR(Status.st_mode)) return false;
  Identity.Device = static_cast<uint64_t>(Status.st_dev);
  Identity.Inode = static_cast<uint64_t>(Status.st_ino);
  return true;
}

}  // namespace quendal
