// e_menu.h -- a menu page: a list of entries read from a menu file, sliding
// into and out of view, with a highlighted entry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/e_types.h"

namespace quendal {

// Entry kinds: what an entry's Data refers to and how it is drawn.
enum : uint16_t {
  ekPlain = 0,
  ekCaptionValue = 2,  // a std::string, shown 0.35 to the right
  ekSwitch = 4,        // a bool, shown as "on" or "off" after the caption
  ekChoice = 5,        // a TSelect, whose current item replaces the caption
  ekLevel = 7,         // a TMapInfo: title in place of the caption, comment at +0.7
};

inline constexpr float MenuTextSize = 0.25f;

class TMenuElement {
 public:
  std::string Caption;
  float X = 0;          // relative to the page's Position
  float Y = 0;          // relative to the page's Position
  uint16_t Kind = ekPlain;
  const void* Data = nullptr;  // the value shown; its type follows Kind
  TColor Color;         // chosen anew at every update step

  void Bind(uint16_t NewKind, const void* NewData);
  void UpdateColor(bool IsSelected);
  void Draw() const;
};

class TMenu {
 public:
  std::vector<std::unique_ptr<TMenuElement>> Elements;
  TVector Position;
  int32_t Selected = 0;
  bool Visible = false;

  TMenu() = default;
  // Reads one entry per line of FileName (none when it does not exist).
  TMenu(const std::string& FileName, const TVector& NewPosition);

  void AddElement(const std::string& Caption);
  void BuildLevelPage();
  void OpenLevelList();
  void Toggle();
  void Update(float Step);
  void Draw() const;
};

}  // namespace quendal
