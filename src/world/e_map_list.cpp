// e_map_list.cpp -- the list of level files the level menu offers, read from
// a folder and its sub-folders, and the page of it that the menu shows.
#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "common/e_files.h"
#include "common/e_paths.h"
#include "common/e_utils.h"
#include "platform/p_files.h"
#include "world/e_map.h"

namespace quendal {

std::unique_ptr<TMapList> MapList;

namespace {

// One entry of a folder listing: its name and what it is (links followed).
struct TFolderEntry {
  std::string Name;
  bool IsFolder = false;
  bool IsLevel = false;  // a regular file of a size a level can have
};

// Name with 'A'..'Z' turned into 'a'..'z', for ordering without regard to case.
std::string FoldCase(const std::string& Name) {
  std::string Folded = Name;
  for (char& C : Folded)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return Folded;
}

// The entries of the folder Path (UTF-8) whose names do not begin with a dot, ordered
// by name compared without regard to letter case (names equal but for case
// keep a fixed order by their exact bytes). An unreadable or missing folder
// gives no entries. Each entry read, shown or not, takes one of EntriesLeft;
// none are read once it is 0.
std::vector<TFolderEntry> ListFolder(const std::string& Path, int32_t& EntriesLeft) {
  std::vector<TFolderEntry> Entries;
  std::error_code Error;
  std::filesystem::directory_iterator It(PathFromUtf8(Path), Error);
  if (Error) return Entries;
  for (const std::filesystem::directory_iterator End; It != End && EntriesLeft > 0;
       It.increment(Error)) {
    if (Error) break;
    EntriesLeft--;
    const std::string Name = Utf8Name(It->path().filename());
    if (Name.empty() || Name[0] == '.') continue;
    std::error_code KindError;
    TFolderEntry Entry{Name, It->is_directory(KindError), false};
    if (!Entry.IsFolder && It->is_regular_file(KindError)) {
      const uintmax_t Size = It->file_size(KindError);
      Entry.IsLevel = !KindError && Size <= MaxLevelFileBytes;
    }
    Entries.push_back(std::move(Entry));
  }
  std::sort(Entries.begin(), Entries.end(), [](const TFolderEntry& A, const TFolderEntry& B) {
    const std::string FA = FoldCase(A.Name), FB = FoldCase(B.Name);
    return FA != FB ? FA < FB : A.Name < B.Name;
  });
  return Entries;
}

}  // namespace

// What one walk has seen: every real folder it has walked, and the folders
// that hold its starting folder, which a link must not lead it back into.
struct TMapList::TWalk {
  std::set<std::pair<uint64_t, uint64_t>> Walked;      // device, inode
  std::set<std::pair<uint64_t, uint64_t>> Enclosing;   // device, inode
  int32_t EntriesLeft = MaxListedEntries;              // folder entries still to read
};

namespace {

std::pair<uint64_t, uint64_t> Key(const TFolderIdentity& Id) { return {Id.Device, Id.Inode}; }

// Path ending in a separator: a folder named without one gets the system's
// own ('\\' on Windows), so that the entries' names are joined as the
// system joins them.
std::string WithSeparator(const std::string& Path) {
  if (!Path.empty() && (Path.back() == '/' || Path.back() == '\\')) return Path;
  return Path + FolderSeparator();
}

}  // namespace

void TMapList::ScanFolder(const std::string& Path) {
  Items.clear();
  Page = 0;
  TWalk Walk;
  // Every folder above the real starting folder, up to the root.
  std::error_code Error;
  const std::filesystem::path Start = std::filesystem::canonical(PathFromUtf8(WithSeparator(Path)), Error);
  if (Error) return;  // a missing folder adds nothing
  for (std::filesystem::path Up = Start.parent_path();; Up = Up.parent_path()) {
    TFolderIdentity Id;
    if (FolderIdentity(Utf8Name(Up), Id)) Walk.Enclosing.insert(Key(Id));
    if (Up == Up.parent_path()) break;
  }
  Scan(Path, 0, Walk);
}

// Adds the files of Path in name order; a sub-folder is walked where it is met.
void TMapList::Scan(const std::string& Path, int32_t Depth, TWalk& Walk) {
  const std::string Folder = WithSeparator(Path);
  TFolderIdentity Id;
  if (!FolderIdentity(Folder, Id)) return;  // a missing folder adds nothing
  if (Walk.Enclosing.count(Key(Id))) return;
  if (!Walk.Walked.insert(Key(Id)).second) return;  // met before, by another way
  if (OnSystemFileSystem(Folder)) return;  // /proc, /sys: no one's levels

  for (const TFolderEntry& Entry : ListFolder(Folder, Walk.EntriesLeft)) {
    if (Entry.IsLevel)
      AddFile(Folder + Entry.Name);
    else if (Entry.IsFolder && Depth < MaxFolderDepth)
      Scan(Folder + Entry.Name, Depth + 1, Walk);
  }
}

void TMapList::AddFile(const std::string& FilePath) {
  TMapInfo Info;
  Info.FileName = FilePath;
  // The default title drops the last four characters, the length of ".txt",
  // whatever the name really ends in.
  Info.Title = FilePath.size() > 4 ? FilePath.substr(0, FilePath.size() - 4) : std::string();
  if (FileExists(FilePath)) {
    // Only the first two lines, each cut at MaxListedLineLength characters,
    // and nothing past the first MaxListedBytes: a huge file, or one whose
    // first line never ends, costs no more than a level does. After a title
    // that was cut the rest of its line is skipped, so that the comment is
    // still the second line.
    TTextReader Reader(FilePath);
    Reader.LimitTo(MaxListedBytes);
    bool Whole = true;
    Info.Title = Reader.ReadLine(MaxListedLineLength, Whole);
    if (!Whole) Reader.SkipLine();
    Info.Comment = Reader.ReadLine(MaxListedLineLength, Whole);
  }
  Items.push_back(std::move(Info));
}

void TMapList::ChangePage(int32_t Delta) {
  Page = Page + Delta;
  const int32_t LastPage = (static_cast<int32_t>(Items.size()) - 1) / 4;  // truncates toward 0
  if (Page < 0) Page = 0;
  if (Page > LastPage) Page = LastPage;
}

}  // namespace quendal
