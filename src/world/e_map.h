// e_map.h -- the level: its file format and grid of cells, the rules of the
// cells, the list of level files, and the drawing of the cells.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/e_files.h"
#include "common/e_types.h"

namespace quendal {

// Cell kinds; the values 3, 4 and 5 double as the area effects they cause.
enum : int16_t {
  ckPlain = 1,
  ckExit = 2,
  ckLower = 3,
  ckRaise = 4,
  ckClear = 5,
  ckWall = 6,
};

// Area effects applied by TMap::ApplyToArea.
enum : int32_t {
  aeFlatten = 2,
  aeLower = 3,
  aeRaise = 4,
  aeClear = 5,
  aeHighlight = 7,
  aeUnhighlight = 8,
};

// How far a visited or triggered cell sits below its rest height.
inline constexpr float TouchedDip = 0.12f;

// The most cells a level may have (rows x columns), in whatever shape.
inline constexpr int64_t MaxGridCells = 1048576;

class TCell {
 public:
  TVector Position;          // X = row, Y = column, Z = animated drawn height
  int32_t Height = 0;        // height level; below 1 cannot be entered
  int16_t Kind = ckPlain;
  TArea Area = NoArea;       // where the cell's effect acts; highlighted when aimed at
  bool Visited = false;      // landed on (plain cells); counted in VisitCount
  bool Triggered = false;    // entered at least once; effects fire on first entry
  bool Highlighted = false;  // inside the area of the cell the player aims at
  bool HasParticle = false;  // a particle is attached (set by the particles)

  // True when the cell's Height is 1 or more, at most FromHeight + 1, and the
  // cell is not a wall.
  bool CanEnterFrom(int32_t FromHeight) const;
  // Moves the drawn height toward the rest height (0.5 x Height, 0.12 lower
  // once visited or triggered) at 0.0004 per millisecond. True while the
  // cell has not reached it.
  bool Update(float dt);
  // True once the cell stands at the height it is moving to.
  bool AtRest() const;
  // One of the two passes of the cell drawing (solid, or the additive glow),
  // with the body's side drawn down Depth levels (0: down to the ground,
  // GroundDepth). The solid body is opaque: unless PlainDrawing is set, it
  // sends only the faces that can face the eye, and both passes blend with
  // (1, 1 - source alpha), the body at alpha 1 and the glow at alpha 0 (the
  // plain drawing sends every face of the body and blends each pass with its
  // own function). In both drawings a floor cell's glow shows only its
  // faces turned toward the eye; a wall's glow shows all of them.
  void Draw(bool Glow, int32_t Depth = 0) const;
  // The levels of side from the drawn top down to the ground (1 to the
  // model's 8): one band for each level the cell stands high.
  int32_t GroundDepth() const;
};

// What a cell's letter in a level file (upper case) makes of the cell at
// (Row, Col): C clear, D lower, R raise, W wall, E exit (whose area is its own
// cell); any other letter, the start P among them, a plain cell. True for P,
// so that the reader can put the piece there. The loader and the level
// generator both build cells through it.
bool SetCellKind(TCell& C, char Letter, int32_t Row, int32_t Col);

// What the first entry of a cell did, for the caller to make heard and seen:
// the game loop plays the sound and, on a win, sets LevelComplete and shows
// the main menu; a search only reads it.
struct TEntryEffect {
  uint16_t Sound = SoundNone;  // SoundLower, SoundRaise, SoundClear or SoundExit
  bool Won = false;       // an open exit was taken; the grid is flattened
  bool ExitShut = false;  // an exit was entered over the limit and stays shut
};

// What reading a level file found. Not Ok when the file cannot be opened, a
// word that must be a whole number is not one (Code is then the run-time
// error it stands for), or the grid is not playable (Code 0); Line and
// Message say where and what, for a person.
struct TLevelParse {
  bool Ok = false;
  int Code = 0;          // ErrorInvalidNumber, the system's open error, or 0
  int32_t Line = 0;      // the line of the fault (from 1); 0 for the file as a whole
  std::string Message;   // what is wrong, when not Ok
  TCodeSite Where = TCodeSite::current();  // the loader's read that failed, for RunError
  std::string Title;     // line 1 of the file
  std::string Comment;   // line 2 of the file
  int32_t Rows = 0, Cols = 0;  // the grid's size as the file gives it
};

// The fault of a parse that is not Ok, as the game and quendal-solve say it:
// "FILE:LINE: error: WHAT" ("FILE: error: WHAT" for the file as a whole).
std::string LevelFaultText(const std::string& FileName, const TLevelParse& Parse);

class TMap {
 public:
  int32_t RowHigh = -1;     // rows - 1
  int32_t ColHigh = -1;     // columns - 1
  int32_t VisitLimit = 0;   // the exit opens only while VisitCount <= VisitLimit
  int32_t VisitCount = 0;   // cells whose Visited flag is set
  std::vector<std::vector<TCell>> Cells;  // [row][column]; never resized after loading
  std::vector<TCell*> Exits;              // every exit, row-major, pointing into Cells
  TVector PlayerPos;        // start cell after loading; the player's position in play

  TMap() = default;
  // A copy owns its own cells; its Exits point into them, not into Other's.
  TMap(const TMap& Other);
  TMap& operator=(const TMap& Other);

  // Fills this new, empty map from a level file. A word that is not a whole
  // number where one is expected stops the program (run-time error 106). A
  // grid with no rows or columns, or of more than MaxGridCells cells, is left
  // without cells (see HasGrid). The time it takes follows the number of
  // cells and the bytes of the file.
  void LoadFromFile(const std::string& FileName);
  // The same reading without stopping: a malformed word reads as 0 and the
  // first fault is returned with its line, as a tool reports it.
  // LoadFromFile is ParseFile with the fault turned into the run-time error.
  TLevelParse ParseFile(const std::string& FileName);
  // Fills this map from the text of a level file, as ParseFile reads a file
  // that holds Text: the one reader of level text, which ParseFile uses too.
  TLevelParse ParseText(std::string_view Text);
  // True when the loaded level has a playable grid.
  bool HasGrid() const { return RowHigh >= 0 && ColHigh >= 0 && !Cells.empty(); }
  bool InGrid(int32_t Row, int32_t Col) const {
    return Row >= 0 && Row <= RowHigh && Col >= 0 && Col <= ColHigh;
  }
  TCell& Cell(int32_t Row, int32_t Col) { return Cells[Row][Col]; }
  const TCell& Cell(int32_t Row, int32_t Col) const { return Cells[Row][Col]; }

  // The player landed on (Row, Col): fires the cell's effect on its first
  // entry (the exit wins while VisitCount <= VisitLimit) and says what
  // happened. Touches nothing but this map.
  TEntryEffect EnterCell(int32_t Row, int32_t Col) { return TriggerCell(Row, Col); }
  // Marks the cell Triggered and changes the grid; returns the sound and the
  // win. The rule behind EnterCell, which a search plays on copies of a level.
  TEntryEffect TriggerCell(int32_t Row, int32_t Col);
  // The player landed on (Row, Col): a plain cell not yet visited is marked
  // and counted; any other cell is left alone.
  void MarkVisited(int32_t Row, int32_t Col);
  // Changes every cell of A that lies in the grid as Effect says.
  void ApplyToArea(const TArea& A, int32_t Effect);
  void AddToCounter(int32_t Delta);
  // One update step of every cell still on its way to its rest height. A
  // cell comes to rest and costs nothing more until the rules change it
  // (TriggerCell, MarkVisited, ApplyToArea) or a level is read, so that a
  // step's cost follows what moves, not the grid's area. Code that changes
  // a cell's height or marks by hand calls StartMoving for it.
  void Update(float dt);
  // Puts the cell at (Row, Col) among those Update animates.
  void StartMoving(int32_t Row, int32_t Col);
  // A random cell without a particle (or an exit), in up to 20 attempts; or
  // nullptr.
  TCell* RandomCell();
  // A random exit, or nullptr when the level has none.
  TCell* RandomExit();
  // Draws every cell, solid then glow, row by row, each side down to the
  // ground. Unless PlainDrawing is set, cells wholly outside the current
  // view are skipped, each cell's side is drawn only as deep as its lowest
  // neighbour leaves it open to the view (SeenBelow, cut where the model's
  // faces begin), the blending and depth test are set once for all cells,
  // and the commands are flushed every so many cells.
  void Draw() const;
  // How many levels of the cell's side at (Row, Col) can show (1 to 8): its
  // drawn height above the lowest of the neighbours on the sides that face
  // the camera, with a margin for the view down the gaps between the cells;
  // 8 where such a side is the edge of the grid.
  int32_t SeenDepth(int32_t Row, int32_t Col) const;
  // How far down, in world units under its anchor, the side of the cell at
  // (Row, Col) can show: SeenDepth before it is rounded up to whole levels.
  float SeenBelow(int32_t Row, int32_t Col) const;

 private:
  // Reads a level from Reader, which may already hold the fault of a file
  // that could not be opened.
  TLevelParse Parse(TTextReader& Reader);
  // Points Exits at this map's own exit cells, in row-major order.
  void CollectExits();
  std::vector<uint32_t> Moving;   // row x columns + column of each cell in motion
  std::vector<uint8_t> InMotion;  // per cell, row-major: listed in Moving
};

// The plain drawing: every cell and every face, each side down to the
// ground, with nothing skipped. The tests and the frame benchmark draw it to
// check that the savings do not change the picture and to see what they gain.
extern bool PlainDrawing;

// The character at position 5 x Col + K + 3 (counting from 1) of an
// upper-cased row line; a blank beyond the end of the line.
char CellChar(const std::string& Line, int32_t Col, int32_t K);

// ------------------------------------------------------------------ level list

struct TMapInfo {
  std::string FileName;  // the scanned folder path (ending in a separator) + file name
  std::string Title;     // line 1 of the file
  std::string Comment;   // line 2 of the file
};

class TMapList {
 public:
  std::vector<TMapInfo> Items;  // in the order the scan found them
  int32_t Page = 0;             // page p begins with entry 4 x p

  // Empties the list, returns to page 0 and fills it from Path and its
  // sub-folders, depth-first: each folder's entries in name order regardless
  // of letter case, names beginning with "." skipped, every file taken. A
  // folder's path that does not end in "/" or "\" gets the system's own
  // separator (FolderSeparator: a backslash on Windows, "/" on Linux) before its
  // entries' names; a missing folder gives an empty list. Links to
  // folders are followed, but each real folder is walked once, at the first
  // place the walk meets it; a link to a folder that holds Path (its parent,
  // say) is not followed out of it; and folders more than MaxFolderDepth
  // below Path are not walked. Only regular files of at most
  // MaxLevelFileBytes are taken, nothing on the system's own file systems
  // (/proc, /sys) is, and the walk reads no more than MaxListedEntries
  // folder entries in all: a link to a huge tree costs no more than that.
  void ScanFolder(const std::string& Path);
  // Moves Page by Delta, kept within 0 .. (entries - 1) div 4.
  void ChangePage(int32_t Delta);
  // Appends FilePath titled by its first line, with its second as comment
  // (each cut at MaxListedLineLength characters, and nothing read past
  // MaxListedBytes); a file that cannot be opened is titled by FilePath
  // without its last four characters.
  void AddFile(const std::string& FilePath);

 private:
  struct TWalk;
  void Scan(const std::string& Path, int32_t Depth, TWalk& Walk);
};

// How deep below the maps folder the level list looks: far beyond any
// chapter layout, and a bound on the walk's work.
inline constexpr int32_t MaxFolderDepth = 32;
// The most characters of a level's title and comment the list reads.
inline constexpr size_t MaxListedLineLength = 256;
// The most bytes of a file the list reads for its title and comment.
inline constexpr uint64_t MaxListedBytes = 64 * 1024;
// The most folder entries one walk of the level list reads: far above any
// real collection of levels, and a bound on the walk's work.
inline constexpr int32_t MaxListedEntries = 20000;
// The largest file the list takes for a level: the largest grid the loader
// takes is about 5 MB of text.
inline constexpr uint64_t MaxLevelFileBytes = 64ull * 1024 * 1024;

extern std::unique_ptr<TMapList> MapList;  // the list of level files, made at start-up

}  // namespace quendal
