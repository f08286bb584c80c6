// quendal-gen: proposes levels whose proven lowest count needs every special
// cell, for a level designer to finish. See solver/gen_tool.h.
#include <iostream>
#include <string>
#include <vector>

#include "gen_tool.h"

int main(int argc, char** argv) {
  std::vector<std::string> Args(argv + 1, argv + argc);
  return quendal::RunGenTool(Args, std::cout, std::cerr);
}
