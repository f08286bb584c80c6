// e_menus_actions.cpp -- the four menu pages, the menu keys, and what choosing
// an entry does: starting and restarting levels, pausing and resuming play,
// the options, the credits and quitting.
#include "menus/e_menus_actions.h"

#include <memory>

#include "common/e_input.h"
#include "common/e_types.h"
#include "graphics/e_camera.h"
#include "graphics/e_screen.h"
#include "menus/e_about.h"
#include "menus/e_menu.h"
#include "platform/p_window.h"
#include "sound/e_sound.h"
#include "world/e_level.h"
#include "world/e_map.h"
#include "world/e_player.h"

namespace quendal {

TMenu* MainMenu = nullptr;
TMenu* LevelMenu = nullptr;
TMenu* OptionsMenu = nullptr;
TMenu* AboutMenu = nullptr;
TMenu* ActiveMenu = nullptr;
TOptionsSnapshot OptionsSnapshot;

namespace {

// The pages themselves; the globals above point at them.
std::unique_ptr<TMenu> MainPage, LevelPage, OptionsPage, AboutPage;

// Main page entries.
enum : int32_t { mmContinue, mmRestart, mmLevels, mmOptions, mmCredits, mmQuit };
// Options page entries.
enum : int32_t { omMode, omFullscreen, omSound, omMusic, omAccept, omCancel };

// The entry at Index of Page, or nullptr when the page has no such entry.
TMenuElement* EntryAt(TMenu* Page, int32_t Index) {
  if (!Page || Index < 0 || Index >= static_cast<int32_t>(Page->Elements.size())) return nullptr;
  return Page->Elements[Index].get();
}

// Binds entry Index of Page to Value when the page's file gave it one.
template <class T>
void BindEntry(TMenu* Page, int32_t Index, const T* Value) {
  if (TMenuElement* Entry = EntryAt(Page, Index)) Entry->Bind(Value);
}

// True when entry Index of the options page exists and is bound to Value.
template <class T>
bool BoundTo(int32_t Index, const T* Value) {
  const TMenuElement* Entry = EntryAt(OptionsMenu, Index);
  return Entry && Entry->Bound<T>() == Value;
}

// Starts the level of FileName with the camera on its piece.
bool StartLevelInView(const std::string& FileName) {
  if (!StartLevel(FileName)) return false;
  Camera.Focus = Player->Position;
  return true;
}

}  // namespace

void LoadMenus() {
  MainPage = std::make_unique<TMenu>("menus/main.txt", MakeVector(-0.9f, -1, 0));
  LevelPage = std::make_unique<TMenu>(MakeVector(-0.5f, -1, 0));  // built when shown
  OptionsPage = std::make_unique<TMenu>("menus/options.txt", MakeVector(-0.5f, -1, 0));
  AboutPage = std::make_unique<TMenu>("menus/about.txt", MakeVector(-0.5f, -1, 0));
  MainMenu = MainPage.get();
  LevelMenu = LevelPage.get();
  OptionsMenu = OptionsPage.get();
  AboutMenu = AboutPage.get();

  MainMenu->Visible = true;
  MainMenu->Selected = mmLevels;

  BindEntry(OptionsMenu, omMode, &Screen.Modes);
  BindEntry(OptionsMenu, omFullscreen, &Screen.Fullscreen);
  BindEntry(OptionsMenu, omSound, &SoundOn);
  BindEntry(OptionsMenu, omMusic, &MusicOn);

  for (int32_t I = 0; I < 4; I++) BindEntry(AboutMenu, I, &Credits[I + 2]);

  ActiveMenu = MainMenu;
}

void UpdateMenus(float Step) { UpdateMenus(Step, {}); }

namespace {

// Moves the active page's highlight by Delta, wrapping round its ends (a
// highlight left past the end of a page that became shorter wraps too), with
// the highlight sound when it moved.
void MoveHighlight(int32_t Delta) {
  TMenu& M = *ActiveMenu;
  const int32_t Old = M.Selected;
  M.Selected += Delta;
  const int32_t Last = static_cast<int32_t>(M.Elements.size()) - 1;
  if (M.Selected < 0) M.Selected = Last;
  if (M.Selected > Last) M.Selected = 0;
  if (M.Selected != Old) PlaySound(SoundHighlight);
}

}  // namespace

void UpdateMenus(float Step, const std::vector<uint32_t>& Presses) {
  if (!MainMenu) return;
  if (MainMenu->Visible && ActiveMenu) MoveHighlight(0);
  for (const uint32_t Code : Presses) {
    // A choice may change the active page (or hide the main one): the next
    // press acts on what this one left.
    if (MainMenu->Visible && ActiveMenu) {
      if (Code == VK_UP || Code == 'W') MoveHighlight(-1);
      if (Code == VK_DOWN || Code == 'S') MoveHighlight(+1);
      if (Code == VK_SPACE || Code == VK_RETURN) MenuCommand(true);
    }
    if (Code == VK_ESCAPE) MenuCommand(false);
  }

  MainMenu->Update(Step);
  LevelMenu->Update(Step);
  OptionsMenu->Update(Step);
  AboutMenu->Update(Step);
}

void DrawMenus() {
  if (!MainMenu) return;
  MainMenu->Draw();
  LevelMenu->Draw();
  OptionsMenu->Draw();
  AboutMenu->Draw();
}

void MenuCommand(bool Choose) {
  PlaySound(SoundCommand);
  TMenu* Page = ActiveMenu;
  if (!Page) return;
  if (Choose) {
    if (Page == MainMenu) {
      MainMenuCommand();
    } else if (Page == LevelMenu) {
      LevelMenuCommand();
    } else if (Page == OptionsMenu) {
      OptionsMenuCommand();
    } else if (Page == AboutMenu) {
      ActiveMenu = MainMenu;
      AboutMenu->Toggle();
    }
    return;
  }
  // Back: the main page pauses or resumes play; a sub-page slides away and
  // gives the keys back to the main page. Leaving the options this way keeps
  // and applies the changes.
  if (Page == MainMenu) {
    if (InGame) MainMenu->Toggle();
  } else {
    Page->Toggle();
  }
  if (Page == LevelMenu || Page == AboutMenu) ActiveMenu = MainMenu;
  if (Page == OptionsMenu) {
    ApplyScreenMode(Screen);
    UpdateMusic();
    ActiveMenu = MainMenu;
  }
}

// Acts by the highlight's index whether or not the page has that entry, so a
// main page without a file still resumes, restarts and quits by position.
void MainMenuCommand() {
  switch (MainMenu->Selected) {
    case mmContinue:
      if (InGame && !LevelComplete) MainMenu->Toggle();
      break;
    case mmRestart:
      // StartLevel assigns MapFileName; a copy keeps its argument apart.
      if (InGame && StartLevelInView(std::string(MapFileName))) {
        ActiveMenu = MainMenu;
        MainMenu->Toggle();
      }
      break;
    case mmLevels:
      OpenMenu(LevelMenu);
      break;
    case mmOptions:
      OpenMenu(OptionsMenu);
      SaveOptionsSnapshot();
      break;
    case mmCredits:
      OpenMenu(AboutMenu);
      break;
    case mmQuit:
      QuitRequested = true;
      break;
    default:
      break;
  }
}

// The level page holds its levels, then 'next', then 'back'.
void LevelMenuCommand() {
  const TMenuElement* Entry = EntryAt(LevelMenu, LevelMenu->Selected);
  if (!Entry) return;
  const int32_t Count = static_cast<int32_t>(LevelMenu->Elements.size());
  if (const TMapInfo* Level = Entry->Bound<TMapInfo>()) {
    const std::string FileName = Level->FileName;
    if (StartLevelInView(FileName)) {
      ActiveMenu = MainMenu;
      LevelMenu->Toggle();
      MainMenu->Toggle();
    }
  } else if (LevelMenu->Selected == Count - 2) {
    if (MapList) MapList->ChangePage(+1);
    LevelMenu->BuildLevelPage();
  } else if (LevelMenu->Selected == Count - 1) {
    if (MapList) MapList->ChangePage(-1);
    LevelMenu->BuildLevelPage();
  }
}

// The four settings change only through their entries' bindings, so an
// options file too short to hold an entry leaves its setting alone.
void OptionsMenuCommand() {
  switch (OptionsMenu->Selected) {
    case omMode:
      if (BoundTo(omMode, &Screen.Modes)) SelectNext(Screen.Modes);
      break;
    case omFullscreen:
      if (BoundTo(omFullscreen, &Screen.Fullscreen)) Screen.Fullscreen = !Screen.Fullscreen;
      break;
    case omSound:
      if (BoundTo(omSound, &SoundOn)) SoundOn = !SoundOn;
      break;
    case omMusic:
      if (BoundTo(omMusic, &MusicOn)) MusicOn = !MusicOn;
      break;
    case omAccept:
      ApplyScreenMode(Screen);
      UpdateMusic();
      OptionsMenu->Toggle();
      OpenMenu(MainMenu);
      break;
    case omCancel:
      RestoreOptionsSnapshot();
      OptionsMenu->Toggle();
      OpenMenu(MainMenu);
      break;
    default:
      break;
  }
}

void OpenMenu(TMenu* Page) {
  ActiveMenu = Page;
  if (!Page->Visible) Page->Toggle();
}

void SaveOptionsSnapshot() {
  OptionsSnapshot.ModeIndex = Screen.Modes.Index;
  OptionsSnapshot.Fullscreen = Screen.Fullscreen;
  OptionsSnapshot.SoundOn = SoundOn;
  OptionsSnapshot.MusicOn = MusicOn;
}

void RestoreOptionsSnapshot() {
  Screen.Modes.Index = OptionsSnapshot.ModeIndex;
  Screen.Fullscreen = OptionsSnapshot.Fullscreen;
  SoundOn = OptionsSnapshot.SoundOn;
  MusicOn = OptionsSnapshot.MusicOn;
}

}  // namespace quendal
