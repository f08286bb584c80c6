#include "world/e_level.h"

#include "common/e_utils.h"
#include "graphics/e_camera.h"
#include "world/e_map.h"
#include "world/e_particles.h"
#include "world/e_player.h"

namespace quendal {

bool InGame = false;
bool LevelComplete = false;
std::string MapFileName;

std::unique_ptr<TMap> Map;
std::unique_ptr<TPlayer> Player;
std::unique_ptr<TParticlesEngine> Particles;

bool StartLevel(const std::string& FileName) {
  if (!FileExists(FileName)) return false;
  // The grid is read before the level in play is touched, so that a file
  // without a playable grid leaves it running, as a missing file does.
  auto NewMap = std::make_unique<TMap>();
  NewMap->LoadFromFile(FileName);
  if (!NewMap->HasGrid()) return false;
  if (InGame) EndLevel();
  LevelComplete = false;
  MapFileName = FileName;
  Map = std::move(NewMap);
  Player = std::make_unique<TPlayer>(*Map);  // places itself on the new map
  Particles = std::make_unique<TParticlesEngine>(*Map);
  Camera.Focus = Player->Position;
  InGame = true;
  return true;
}

void EndLevel() {
  InGame = false;
  // The piece and the particles point into the map, so they go first.
  Player.reset();
  Particles.reset();
  Map.reset();
}

}  // namespace quendal
