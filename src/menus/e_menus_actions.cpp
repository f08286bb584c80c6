#include "menus/e_menus_actions.h"

#include "menus/e_menu.h"

namespace quendal {

TMenu* MainMenu = nullptr;
TMenu* LevelMenu = nullptr;
TMenu* OptionsMenu = nullptr;
TMenu* AboutMenu = nullptr;
TMenu* ActiveMenu = nullptr;

}  // namespace quendal
