#include "world/e_level.h"

#include "common/e_utils.h"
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

std::string LevelFault;

namespace {

// Puts the level NewMap, read from FileName as Parse says, in play.
bool StartReadLevel(std::unique_ptr<TMap> NewMap, const TLevelParse& Parse,
                    const std::string& FileName) {
  // The file is read before the level in play is touched, so that a file
  // that cannot be read or played leaves it running. A level file is the
  // player's to write: its fault is said, not a reason to stop the game.
  if (!Parse.Ok || !NewMap->HasGrid()) {
    LevelFault = LevelFaultText(FileName, Parse);
    return false;
  }
  if (InGame) EndLevel();
  LevelComplete = false;
  MapFileName = FileName;
  Map = std::move(NewMap);
  Player = std::make_unique<TPlayer>(*Map);  // places itself on the new map
  Particles = std::make_unique<TParticlesEngine>(*Map);
  InGame = true;
  return true;
}

}  // namespace

bool StartLevel(const std::string& FileName) {
  auto NewMap = std::make_unique<TMap>();
  const TLevelParse Parse = NewMap->ParseFile(FileName);
  return StartReadLevel(std::move(NewMap), Parse, FileName);
}

bool StartLevelText(std::string_view Text, const std::string& FileName) {
  auto NewMap = std::make_unique<TMap>();
  const TLevelParse Parse = NewMap->ParseText(Text);
  return StartReadLevel(std::move(NewMap), Parse, FileName);
}

void EndLevel() {
  InGame = false;
  // The piece and the particles point into the map, so they go first.
  Player.reset();
  Particles.reset();
  Map.reset();
}

}  // namespace quendal
