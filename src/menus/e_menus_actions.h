// e_menus_actions.h -- the four menu pages, the menu keys, and the game-state
// switching they drive.
#pragma once

#include <cstdint>
#include <vector>

namespace quendal {

class TMenu;

extern TMenu* MainMenu;     // continue, restart, levels, options, credits, quit
extern TMenu* LevelMenu;    // the level choice, built from MapList when shown
extern TMenu* OptionsMenu;  // display mode, full screen, sound, music, accept, cancel
extern TMenu* AboutMenu;    // the credits; never highlights an entry
extern TMenu* ActiveMenu;   // the page that receives the menu keys

// The four option settings as they were when the options page was opened.
struct TOptionsSnapshot {
  int32_t ModeIndex = 0;    // Index of Screen.Modes
  bool Fullscreen = false;
  bool SoundOn = false;
  bool MusicOn = false;
};

extern TOptionsSnapshot OptionsSnapshot;

// Creates the four pages from the menu files under "menus/" and binds their
// entries; the main page is shown and active with entry 2 highlighted. Called
// once at start-up, before the models, textures and font exist; calling it
// again replaces the pages.
void LoadMenus();
// The menu part of every update step, in every game state: each key press of
// Presses in turn, as if each came in a step of its own: while the main page
// is shown, the arrow (or W, S), space and return keys move the highlight and
// choose; escape goes back whether or not a page is shown. Then every page
// slides and recolours.
void UpdateMenus(float Step, const std::vector<uint32_t>& Presses);
// The same step without key presses.
void UpdateMenus(float Step);
// Draws the four pages; called in the flat overlay projection of each frame.
void DrawMenus();

// Choose (true) or back (false) on the active page; plays sound 7 first.
// Back hides a sub-page (the options are then applied, as by accept) or, on
// the main page during play, pauses or resumes.
void MenuCommand(bool Choose);
// The main page's entry under the highlight: continue, restart, the level
// choice, the options, the credits or quit; by index, so it acts even when the
// menu file lacks the entry.
void MainMenuCommand();
// A level entry starts its level (nothing changes when it cannot); 'next' and
// 'back' turn the page.
void LevelMenuCommand();
// Steps the display mode, flips a switch, accepts (applies) or cancels
// (restores the settings saved on opening).
void OptionsMenuCommand();
// Makes Page the active page and shows it if it is hidden.
void OpenMenu(TMenu* Page);

// Copies the display-mode index, full screen, sound and music into
// OptionsSnapshot, and back.
void SaveOptionsSnapshot();
void RestoreOptionsSnapshot();

}  // namespace quendal
