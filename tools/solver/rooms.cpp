#include "rooms.h"

#include <algorithm>
#include <vector>

namespace quendal {

std::string RoomText(int Side, int Raises, TRoomExtra Extra) {
  Side = std::max(Side, 4);
  Raises = std::clamp(Raises, 1, std::min(4, Side - 2));
  const int Last = Side - 1;
  // Cell texts, row by row: height, kind, area digit.
  std::vector<std::vector<std::string>> Grid(Side, std::vector<std::string>(Side, "1.0"));
  Grid[0][0] = "1P0";
  const int ExitHeight = Raises + 2 + (Extra == TRoomExtra::Lower ? 1 : 0);
  Grid[Last][Last] = std::to_string(ExitHeight) + "E0";
  // Raise cell k lifts the Raises - k cells of the last row just before the
  // exit, so the stair climbs 2, 3, ... toward it.
  const int Places[4][2] = {{0, Last}, {Last, 0}, {Side / 2, Last}, {Last / 2, 0}};
  std::string Areas;
  int AreaCount = 0;
  for (int k = 0; k < Raises; k++) {
    AreaCount++;
    const int FirstCol = Last - Raises + k;
    Areas += std::to_string(AreaCount) + " " + std::to_string(Last) + " " +
             std::to_string(FirstCol) + " " + std::to_string(Last) + " " +
             std::to_string(Last - 1) + "\n";
    Grid[Places[k][0]][Places[k][1]] = "1R" + std::to_string(AreaCount);
  }
  const int Middle = Side / 2;
  if (Extra == TRoomExtra::Lower) {
    AreaCount++;
    Areas += std::to_string(AreaCount) + " " + std::to_string(Last) + " " + std::to_string(Last) +
             " " + std::to_string(Last) + " " + std::to_string(Last) + "\n";
    Grid[Middle][Middle - 1] = "1D" + std::to_string(AreaCount);
  } else if (Extra == TRoomExtra::Clear) {
    AreaCount++;
    Areas += std::to_string(AreaCount) + " 0 0 " + std::to_string(Middle - 1) + " " +
             std::to_string(Last) + "\n";
    Grid[Middle][Middle - 1] = "1C" + std::to_string(AreaCount);
  }
  std::string Text = RoomName(Side, Raises, Extra) + "\nA stair from far corners\n999\n" +
                     std::to_string(AreaCount) + "\n" + Areas + std::to_string(Side) + " " +
                     std::to_string(Side) + "\n" + std::string(5 * Side + 1, '-') + "\n";
  for (const auto& Row : Grid) {
    std::string Line = "   ";
    for (size_t c = 0; c < Row.size(); c++) Line += Row[c] + (c + 1 < Row.size() ? "  " : "");
    Text += Line + "\n";
  }
  return Text;
}

std::string RoomName(int Side, int Raises, TRoomExtra Extra) {
  std::string Name = "room-" + std::to_string(Side) + "-raise-" + std::to_string(Raises);
  if (Extra == TRoomExtra::Lower) Name += "-lower";
  if (Extra == TRoomExtra::Clear) Name += "-clear";
  return Name;
}

}  // namespace quendal
