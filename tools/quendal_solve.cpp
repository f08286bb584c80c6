// quendal-solve: tells a level designer the lowest visit count each level can
// be won with, and a path that does it. See solver/solve_tool.h.
#include <iostream>
#include <string>
#include <vector>

#include "solve_tool.h"

int main(int argc, char** argv) {
  std::vector<std::string> Args(argv + 1, argv + argc);
  return quendal::RunSolveTool(Args, std::cout, std::cerr);
}
