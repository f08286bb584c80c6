#include "common/e_input.h"

namespace quendal {

bool QuitRequested = false;
bool Keys[256] = {};
TMouse Mouse;
bool MouseDown = false;

}  // namespace quendal
