// e_menu.h -- a menu page: a list of entries read from a menu file, sliding
// into and out of view, with a highlighted entry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "common/e_types.h"

namespace quendal {

struct TMapInfo;

// Entry kinds: what an entry's Data points at and how it is drawn.
enum : uint16_t {
  ekPlain = 0,
  ekCaptionValue = 2,  // a std::string, shown 0.35 to the right
  ekSwitch = 4,        // a bool, shown as "on" or "off" after the caption
  ekChoice = 5,        // a TSelect, whose current item replaces the caption
  ekLevel = 7,         // a TMapInfo: title in place of the caption, comment at +0.7
};

inline constexpr float MenuTextSize = 0.25f;

// The value an entry shows, by kind: nothing (ekPlain), a text (ekCaptionValue),
// a switch (ekSwitch), a list (ekChoice) or a level (ekLevel).
using TEntryData = std::variant<std::monostate, const std::string*, const bool*, const TSelect*,
                                const TMapInfo*>;

class TMenuElement {
 public:
  std::string Caption;
  float X = 0;          // relative to the page's Position
  float Y = 0;          // relative to the page's Position
  uint16_t Kind = ekPlain;
  TEntryData Data;      // the value shown, of the type its Kind names
  TColor Color;         // chosen anew at every update step

  // Sets what the entry shows and its kind; the value must outlive the entry.
  void Bind(const std::string* Value);  // ekCaptionValue
  void Bind(const bool* Value);         // ekSwitch
  void Bind(const TSelect* Value);      // ekChoice
  void Bind(const TMapInfo* Value);     // ekLevel
  // The bound value when it is a T, else nullptr.
  template <class T>
  const T* Bound() const {
    const auto* Value = std::get_if<const T*>(&Data);
    return Value ? *Value : nullptr;
  }
  // White, or golden yellow when IsSelected.
  void UpdateColor(bool IsSelected);
  // The text drawn at the entry's X, read from the bound value now: the
  // caption, the caption and "on"/"off", the list's current item (empty when
  // the list is empty or its Index is outside it), or the level's title.
  std::string MainText() const;
  // Draws the entry in the current matrix, which the page has moved to its
  // Position.
  void Draw() const;
};

class TMenu {
 public:
  std::vector<std::unique_ptr<TMenuElement>> Elements;
  TVector Position;
  int32_t Selected = 0;
  bool Visible = false;
  // True once the page has slid to where it rests, shown or hidden.
  bool AtRest() const;

  TMenu() = default;
  // A page without entries, for a page built in code; it starts hidden at
  // NewPosition with entry 0 highlighted.
  explicit TMenu(const TVector& NewPosition);
  // Reads one entry per line of FileName (none when it does not exist); the
  // page starts hidden at NewPosition with entry 0 highlighted. An entry
  // keeps at most MaxEntryLength characters of its line and a page at most
  // MaxPageEntries entries, both far more than a screen shows: every page is
  // laid out at every frame, and a huge line would slow each one.
  TMenu(const std::string& FileName, const TVector& NewPosition);
  static constexpr size_t MaxEntryLength = 256;
  static constexpr size_t MaxPageEntries = 256;

  // Appends a plain entry one line below the last, in BackColor until the
  // next Update gives it its colour.
  void AddElement(const std::string& Caption);
  // Level page: the levels of MapList's current page, then 'next' and 'back'.
  void BuildLevelPage();
  // Level page: reads "maps/" again, back to its first page, and rebuilds.
  void OpenLevelList();
  // Shows or hides the page; the level page reads the level folder anew each
  // time it is shown.
  void Toggle();
  // One update step: slides toward its resting place and colours the entries.
  void Update(float Step);
  // Draws the entries at the page's Position (and the title above the main
  // page). Hidden pages at rest lie below the window.
  void Draw() const;
};

}  // namespace quendal
