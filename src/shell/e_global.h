// e_global.h -- the game state shared by every subsystem. The level objects
// Map, Player and Particles exist exactly while InGame is true.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/e_types.h"
#include "graphics/e_camera.h"
#include "shell/e_screen.h"

namespace quendal {

struct PWindow;
struct PGLContext;
class TMap;
class TPlayer;
class TParticlesEngine;
class TMapList;
class TFont;

struct TMouse {
  float X = 0, Y = 0;  // -1 at the left and bottom edges, +1 at the right and top
};

extern PWindow* WindowHandle;       // the one game window
extern PWindow* DeviceContext;      // the window's drawing surface (buffer swaps)
extern PGLContext* RenderContext;   // the rendering context

extern bool QuitRequested;     // the main loop ends after the pass in which it is set
extern bool Keys[256];         // key-down state by virtual-key code
extern TMouse Mouse;           // cursor position in the window
extern bool MouseDown;         // left button held
extern TColor BackColor;       // clear colour; start colour of new menu entries
extern float TotalTime;        // milliseconds of game time since ResetTimers
extern float AnimPhase;        // TotalTime x 0.0005
extern uint32_t FrameTick;     // system ticks at the start of the current frame
extern uint32_t FpsTick;       // start of the current one-second frame-rate window
extern int32_t FrameCount;     // frames counted in that window
extern std::string FpsText;    // "fps " and the frame count of the last full second
extern bool InGame;            // a level is loaded
extern bool LevelComplete;     // the current level has been won
extern std::string MapFileName;  // the level being played, for restarts
extern bool SoundOn;           // sound effects wanted
extern bool MusicOn;           // background music wanted

extern std::unique_ptr<TMap> Map;                    // the current level
extern std::unique_ptr<TPlayer> Player;              // the piece of the current level
extern std::unique_ptr<TParticlesEngine> Particles;  // the current level's particles
extern std::unique_ptr<TMapList> MapList;            // the list of level files
extern std::unique_ptr<TFont> Font;                  // the one font

}  // namespace quendal
