// e_about.cpp -- the credit lines. The font has glyphs for letters, digits,
// ")" and "." only, so the lines use nothing else (colour codes aside).
#include "menus/e_about.h"

namespace quendal {

const std::string Credits[6] = {
    "",
    "quendal",
    "^4quend^0a^4l",
    "the first spring release",
    "opensource",
    "^2moss^0 ^2lantern",
};

}  // namespace quendal
