// p_files.h -- what the game asks of files beyond the standard library:
// opening only regular files (so that a FIFO or a device in a data file's
// place can never block a read), new files of a private name beside another,
// writing a file in place, pushing a written file to the disk, and a
// folder's identity on its file system.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace quendal {

// Opens FileName for binary reading when it is a regular file, checked on the
// opened handle (the open itself never waits, whatever the name turns out to
// be). Null otherwise, with errno set: the system's code when it cannot be
// opened, EISDIR for a folder, ENXIO for anything else that is not a regular
// file (FIFO, socket, device).
std::FILE* OpenRegularFile(const std::string& FileName);

// Makes a new regular file FileName for binary writing; a file or link of
// that name is removed first, so the open never follows a link or waits on
// a FIFO. Null with errno set when it cannot be made. Used to learn whether
// a folder can take a new file at all; saves go through CreateFileBeside.
std::FILE* CreateNewFile(const std::string& FileName);

// Makes the regular file FileName for binary writing only when nothing has
// that name yet: an existing file, folder or link (even one to nothing) is
// left as it is, and null comes back with errno EEXIST. Null with the
// system's code when it cannot be made.
std::FILE* CreateFileIfNone(const std::string& FileName);

// Makes a new regular file for binary writing in the folder of FileName,
// under a name of its own (FileName + ".new-" and six random characters) that
// no other process can be using; the name is put in Made. Null with errno set
// when the folder cannot take a new file.
std::FILE* CreateFileBeside(const std::string& FileName, std::string& Made);

// Opens the existing regular file FileName for writing in place, without
// cutting it and without waiting on a FIFO. Null with errno set when it
// cannot be written (EACCES, EROFS, EISDIR for a folder), ENXIO when it is
// not a regular file, ENOENT when there is none.
std::FILE* OpenForRewrite(const std::string& FileName);

// Whether the file open as File belongs to the user the program runs as.
bool OwnedByUs(std::FILE* File);
// Gives New the permission bits of Old; failures are ignored.
void TakeMode(std::FILE* New, std::FILE* Old);
// Replaces the whole contents of File (open for writing) by Bytes and puts
// them on the disk. False when a write, the cut or the flush fails.
bool RewriteFile(std::FILE* File, const std::string& Bytes);

// Flushes File's buffer and asks the system to put its bytes on the disk.
// False when either fails.
bool FlushToDisk(std::FILE* File);

// The folder of the player's own settings for this game, when the system
// has one for programs whose own folder cannot be written: on Windows the
// player's application data folder (%APPDATA%\quendal), not made yet;
// empty on Linux, where the game plays from the player's own folder.
std::string PlayerSettingsFolder();

// The character the system's own paths put between a folder and a name
// within it: a backslash on Windows, '/' on Linux. The level list joins its
// paths with it.
char FolderSeparator();

// The folder that holds the running program, as UTF-8, without a separator
// at its end unless it is a root ("/", or a drive's root on Windows); empty
// when the system cannot tell.
std::string ProgramFolder();

// Makes the folder the game plays from (its data, its options file) the
// current folder. On Windows that is the program's own folder, where the
// player unpacked the game: a shortcut or a console that starts it from
// another folder changes nothing. On Linux the current folder stays: the
// launcher starts the game in the player's own folder, which links to the
// installed data. False when the folder cannot be entered (the current
// folder then stays).
bool EnterGameFolder();

// Whether two file names name the same file as far as their spelling goes:
// letter for letter on Linux; without regard to letter case on Windows,
// whose file systems ignore it.
bool SameFileName(const std::string& A, const std::string& B);

// Whether the folder Path lies on one of the system's own file systems
// (process, kernel and device information: /proc, /sys and the like), whose
// files are no one's data. False when it cannot be told.
bool OnSystemFileSystem(const std::string& Path);

// A folder as the file system knows it: the same folder reached by two paths
// (through links) has the same identity.
struct TFolderIdentity {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  bool operator==(const TFolderIdentity&) const = default;
};
// The identity of the folder Path names (links followed); false when Path is
// not a folder that can be looked at.
bool FolderIdentity(const std::string& Path, TFolderIdentity& Identity);

}  // namespace quendal
