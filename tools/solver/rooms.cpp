#include "rooms.h"

#include <algorithm>
#include <vector>

#include "world/e_level_text.h"

namespace quendal {

std::string RoomText(int Side, int Raises, TRoomExtra Extra) {
  Side = std::max(Side, 4);
  Raises = std::clamp(Raises, 1, std::min(4, Side - 2));
  const int Last = Side - 1;
  TDraft Room;
  Room.Title = RoomName(Side, Raises, Extra);
  Room.Hint = "A stair from far corners";
  Room.Limit = 999;
  Room.Rows = Room.Cols = Side;
  Room.Cells.assign(static_cast<size_t>(Side) * Side, TDraftCell{1, '.', 0});
  Room.At(0, 0).Kind = 'P';
  const int ExitHeight = Raises + 2 + (Extra == TRoomExtra::Lower ? 1 : 0);
  Room.At(Last, Last) = TDraftCell{ExitHeight, 'E', 0};
  // Raise cell k lifts the Raises - k cells of the last row just before the
  // exit, so the stair climbs 2, 3, ... toward it.
  const int Places[4][2] = {{0, Last}, {Last, 0}, {Side / 2, Last}, {Last / 2, 0}};
  // Each special cell names the area added just before it.
  auto Special = [&Room](int Row, int Col, char Kind, TArea Area) {
    Room.Areas.push_back(Area);
    Room.At(Row, Col) = TDraftCell{1, Kind, static_cast<int32_t>(Room.Areas.size())};
  };
  for (int k = 0; k < Raises; k++)
    Special(Places[k][0], Places[k][1], 'R', TArea{Last, Last - Raises + k, Last, Last - 1});
  const int Middle = Side / 2;
  if (Extra == TRoomExtra::Lower)
    Special(Middle, Middle - 1, 'D', TArea{Last, Last, Last, Last});
  else if (Extra == TRoomExtra::Clear)
    Special(Middle, Middle - 1, 'C', TArea{0, 0, Middle - 1, Last});
  return LevelText(Room);
}

std::string RoomName(int Side, int Raises, TRoomExtra Extra) {
  std::string Name = "room-" + std::to_string(Side) + "-raise-" + std::to_string(Raises);
  if (Extra == TRoomExtra::Lower) Name += "-lower";
  if (Extra == TRoomExtra::Clear) Name += "-clear";
  return Name;
}

}  // namespace quendal
