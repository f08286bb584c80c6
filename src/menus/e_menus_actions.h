// e_menus_actions.h -- the four menu pages, the menu keys, and the game-state
// switching they drive.
#pragma once

#include <cstdint>

namespace quendal {

class TMenu;

extern TMenu* MainMenu;
extern TMenu* LevelMenu;
extern TMenu* OptionsMenu;
extern TMenu* AboutMenu;
extern TMenu* ActiveMenu;  // the page that receives the menu keys

}  // namespace quendal
