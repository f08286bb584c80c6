/*
 * Holds the start-up values of the shared game state; the font and world headers are needed
 * because destroying a unique_ptr takes the complete type.
 */
#include "shell/e_global.h"

#include "graphics/e_font.h"
#include "world/e_map.h"
#include "world/e_particles.h"
#include "world/e_player.h"

namespace quendal {

PWindow* WindowHandle = nullptr;
PWindow* DeviceContext = nullptr;
PGLContext* RenderContext = nullptr;

bool QuitRequested = false;
bool Keys[256] = {};
TMouse Mouse;
bool MouseDown = false;
TColor BackColor{0, 0, 0, 0};
float TotalTime = 0;
float AnimPhase = 0;
uint32_t FrameTick = 0;
uint32_t FpsTick = 0;
int32_t FrameCount = 0;
std::string FpsText;
bool InGame = false;
bool LevelComplete = false;
std::string MapFileName;
// Stays true when LoadOptions finds no file or a damaged one.
bool SoundOn = true;
bool MusicOn = true;

// Objects still held at exit are destroyed in reverse order, Font first and Map last.
std::unique_ptr<TMap> Map;
std::unique_ptr<TPlayer> Player;
std::unique_ptr<TParticlesEngine> Particles;
std::unique_ptr<TMapList> MapList;
std::unique_ptr<TFont> Font;

}  // namespace quendal
