// rooms.h -- a family of open rooms that are hard for a search over visited
// cells: the exit stands high in the far corner and only a stair built by
// raise cells far apart reaches it. The benchmark and the tests use them.
#pragma once

#include <string>

namespace quendal {

enum class TRoomExtra { None, Lower, Clear };

// A room of Side x Side floor cells at height 1 (Side 4 or more), the start
// in the near corner (0, 0) and the exit in the far corner at height
// Raises + 2. Raises (1 to 4) raise cells stand in the other corners and
// midway along the far edges; each raises a longer part of the row in front
// of the exit, so that together they build a stair of Raises steps up to it.
// With Lower, the exit stands one level higher and a lower cell in the middle
// of the room brings it down; with Clear, a clear cell in the middle wipes
// the visits of the near half of the room. The limit is 999.
std::string RoomText(int Side, int Raises, TRoomExtra Extra);

// "room-9-raise-3", "room-9-raise-2-lower" and so on.
std::string RoomName(int Side, int Raises, TRoomExtra Extra);

}  // namespace quendal
