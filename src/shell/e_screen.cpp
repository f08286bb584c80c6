#include "shell/e_screen.h"

namespace quendal {

TScreen Screen;

}  // namespace quendal
