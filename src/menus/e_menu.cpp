// e_menu.cpp -- menu pages and their entries: reading a menu file, the level
// page built from the level list, the slide in and out, the highlight and the
// drawing.
#include "menus/e_menu.h"

#include <GL/gl.h>

#include "common/e_files.h"
#include "common/e_utils.h"
#include "graphics/e_camera.h"
#include "graphics/e_font.h"
#include "graphics/e_screen.h"
#include "menus/e_about.h"
#include "menus/e_menus_actions.h"
#include "world/e_map.h"

namespace quendal {

namespace {

constexpr float ShownY = -0.1f;         // Position.Y of a page in view
constexpr float HiddenY = -0.7f;        // Position.Y of a page at rest below the window
constexpr float SlideSpeed = 0.001f;    // per millisecond
constexpr float ValueOffset = 0.35f;    // ekCaptionValue: the value's X after the caption
constexpr float CommentOffset = 0.7f;   // ekLevel: the comment's X after the title
constexpr float TitleSize = 0.3f;       // the product name above the main page
constexpr TColor NormalColor{1, 1, 1, 1};
constexpr TColor HighlightColor{1, 0.8f, 0.1f, 1};

// Prints through the one font; without a font (before start-up has made it)
// nothing is drawn.
void PrintText(const std::string& Text, float Size, float X, float Y) {
  if (Font) Font->Print(Text, Size, X, Y);
}

// The current item of S, or an empty text when its Index lies outside the list.
std::string CurrentItem(const TSelect& S) {
  if (S.Index < 1 || S.Index > static_cast<int32_t>(S.Items.size())) return std::string();
  return S.Items[S.Index - 1];
}

}  // namespace

// ------------------------------------------------------------------ entries

void TMenuElement::Bind(const std::string* Value) {
  Kind = ekCaptionValue;
  Data = Value;
}

void TMenuElement::Bind(const bool* Value) {
  Kind = ekSwitch;
  Data = Value;
}

void TMenuElement::Bind(const TSelect* Value) {
  Kind = ekChoice;
  Data = Value;
}

void TMenuElement::Bind(const TMapInfo* Value) {
  Kind = ekLevel;
  Data = Value;
}

void TMenuElement::UpdateColor(bool IsSelected) {
  Color = NormalColor;
  if (IsSelected) Color = HighlightColor;
}

std::string TMenuElement::MainText() const {
  // A kind bound to nothing shows its caption.
  if (const bool* Switch = Bound<bool>()) return Caption + " " + OnOff(*Switch);
  if (const TSelect* List = Bound<TSelect>()) return CurrentItem(*List);
  if (const TMapInfo* Level = Bound<TMapInfo>()) return Level->Title;
  return Caption;
}

void TMenuElement::Draw() const {
  ApplyColor(Color);
  if (const std::string* Value = Bound<std::string>())
    PrintText(*Value, MenuTextSize, X + ValueOffset, Y);
  if (const TMapInfo* Level = Bound<TMapInfo>())
    PrintText(Level->Comment, MenuTextSize, X + CommentOffset, Y);
  // A value printed above may have left a colour of its own codes behind.
  ApplyColor(Color);
  PrintText(MainText(), MenuTextSize, X, Y);
}

// ------------------------------------------------------------------ pages

TMenu::TMenu(const TVector& NewPosition) {
  Position = NewPosition;
  Selected = 0;
  Visible = false;
}

TMenu::TMenu(const std::string& FileName, const TVector& NewPosition) : TMenu(NewPosition) {
  if (!FileExists(FileName)) return;
  TTextReader Reader(FileName);
  while (!Reader.Eof() && Elements.size() < MaxPageEntries) {
    bool Whole = true;
    AddElement(Reader.ReadLine(MaxEntryLength, Whole));
    if (!Whole) Reader.SkipLine();
  }
}

void TMenu::AddElement(const std::string& Caption) {
  const int32_t Index = static_cast<int32_t>(Elements.size());
  auto Element = std::make_unique<TMenuElement>();
  Element->Caption = Caption;
  Element->X = 0;
  Element->Y = -static_cast<float>(Index + 10) * 0.05f;
  Element->Kind = ekPlain;
  Element->Data = std::monostate{};
  Element->Color = BackColor;
  Elements.push_back(std::move(Element));
}

// Fills the page with the levels of MapList's current page: up to five, the
// last of one page being the first of the next, then 'next' and 'back' with
// the number of pages after and before this one. Selected is left alone.
void TMenu::BuildLevelPage() {
  Elements.clear();
  const int32_t Count = MapList ? static_cast<int32_t>(MapList->Items.size()) : 0;
  const int32_t Page = MapList ? MapList->Page : 0;
  for (int32_t K = 0; K <= 4 && Page * 4 + K < Count; K++) {
    AddElement("");
    Elements.back()->Bind(&MapList->Items[Page * 4 + K]);
  }
  AddElement("next   " + IntToStr((Count - 1) / 4 - Page));  // truncates toward 0
  AddElement("back   " + IntToStr(Page));
}

void TMenu::OpenLevelList() {
  // The level entries point into the list, so they go before it is rebuilt.
  Elements.clear();
  if (MapList) MapList->ScanFolder("maps/");
  BuildLevelPage();
}

void TMenu::Toggle() {
  Visible = !Visible;
  if (this == LevelMenu && Visible) OpenLevelList();
}

bool TMenu::AtRest() const { return Position.Y == (Visible ? ShownY : HiddenY); }

// Slides the page toward its resting place and colours its entries; the
// credits page never shows a highlight.
void TMenu::Update(float Step) {
  Approach(Position.Y, Visible ? ShownY : HiddenY, SlideSpeed * Step);
  const bool Highlights = this != AboutMenu;
  for (size_t I = 0; I < Elements.size(); I++)
    Elements[I]->UpdateColor(Highlights && static_cast<int32_t>(I) == Selected);
}

void TMenu::Draw() const {
  glDisable(GL_BLEND);
  glPushMatrix();
  glTranslatef(Position.X, Position.Y, Position.Z);
  for (const auto& Element : Elements) Element->Draw();
  glPopMatrix();
  glColor4f(1, 1, 1, 1);
  // The title rises with the main page and settles at 0.6 above it.
  if (this == MainMenu) PrintText(Credits[2], TitleSize, Position.X, 0.5f - Position.Y);
}

}  // namespace quendal
