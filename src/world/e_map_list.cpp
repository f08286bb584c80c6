// e_map_list.cpp -- the list of level files the level menu offers, read from
// a folder and its sub-folders, and the page of it that the menu shows.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/e_files.h"
#include "common/e_utils.h"
#include "world/e_map.h"

namespace quendal {

std::unique_ptr<TMapList> MapList;

namespace {

// One entry of a folder listing: its name and whether it is a folder.
struct TFolderEntry {
  std::string Name;
  bool IsFolder = false;
};

// Name with 'A'..'Z' turned into 'a'..'z', for ordering without regard to case.
std::string FoldCase(const std::string& Name) {
  std::string Folded = Name;
  for (char& C : Folded)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return Folded;
}

// The entries of the folder Path whose names do not begin with a dot, ordered
// by name compared without regard to letter case (names equal but for case
// keep a fixed order by their exact bytes). An unreadable or missing folder
// gives no entries.
std::vector<TFolderEntry> ListFolder(const std::filesystem::path& Path) {
  std::vector<TFolderEntry> Entries;
  std::error_code Error;
  std::filesystem::directory_iterator It(Path, Error);
  if (Error) return Entries;
  for (const std::filesystem::directory_iterator End; It != End; It.increment(Error)) {
    if (Error) break;
    const std::string Name = It->path().filename().string();
    if (Name.empty() || Name[0] == '.') continue;
    std::error_code KindError;
    Entries.push_back({Name, It->is_directory(KindError)});
  }
  std::sort(Entries.begin(), Entries.end(), [](const TFolderEntry& A, const TFolderEntry& B) {
    const std::string FA = FoldCase(A.Name), FB = FoldCase(B.Name);
    return FA != FB ? FA < FB : A.Name < B.Name;
  });
  return Entries;
}

}  // namespace

void TMapList::ScanFolder(const std::string& Path) {
  Items.clear();
  Page = 0;
  Walking.clear();
  Scan(Path);
}

// Adds the files of Path in name order; a sub-folder is walked where it is met.
void TMapList::Scan(const std::string& Path) {
  std::string Folder = Path;
  if (Folder.empty() || (Folder.back() != '/' && Folder.back() != '\\')) Folder += '/';

  std::error_code Error;
  const std::filesystem::path Canonical = std::filesystem::canonical(Folder, Error);
  if (Error) return;  // a missing folder adds nothing
  // A folder reached again through a link inside itself is not walked twice.
  const std::string Key = Canonical.generic_string();
  if (std::find(Walking.begin(), Walking.end(), Key) != Walking.end()) return;
  Walking.push_back(Key);

  for (const TFolderEntry& Entry : ListFolder(Folder)) {
    if (Entry.IsFolder)
      Scan(Folder + Entry.Name);
    else
      AddFile(Folder + Entry.Name);
  }
  Walking.pop_back();
}

void TMapList::AddFile(const std::string& FilePath) {
  TMapInfo Info;
  Info.FileName = FilePath;
  // The default title drops the last four characters, the length of ".txt",
  // whatever the name really ends in.
  Info.Title = FilePath.size() > 4 ? FilePath.substr(0, FilePath.size() - 4) : std::string();
  if (FileExists(FilePath)) {
    TTextReader Reader(FilePath);
    Info.Title = Reader.ReadLine();
    Info.Comment = Reader.ReadLine();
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
