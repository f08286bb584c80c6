// quendal-gen: proposes levels for a designer to finish, each with its proven
// minimum and every special cell needed. See generator/gen_tool.h.
#include <iostream>
#include <string>
#include <vector>

#include "gen_tool.h"

int main(int argc, char** argv) {
  std::vector<std::string> Args(argv + 1, argv + argc);
  return quendal::RunGenTool(Args, std::cout, std::cerr);
}
