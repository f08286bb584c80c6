// e_main.h -- the spine of the game: the clock, the fixed update step and
// the game's answer to what the rules report. The level's life cycle is in
// world/e_level.
#pragma once

#include <cstdint>
#include <string>

namespace quendal {

struct TEntryEffect;
struct TPlayerStep;
struct TStepInput;

// One update step, in clock milliseconds and as the step game logic receives
// (25.0: every step is exactly this long).
inline constexpr uint32_t StepMilliseconds = 25;

// Milliseconds from a counter reading: Counter x 1000 / Frequency, rounded to
// nearest (ties to even), low 32 bits; exact for every counter reading, the
// product is never formed.
uint32_t CounterToMilliseconds(uint64_t Counter, uint64_t Frequency);
// The 32-bit millisecond clock of the main loop; differences wrap modulo 2^32.
uint32_t GetTime();

inline constexpr uint32_t MaxCatchUpSteps = 8;  // steps one pass runs at most (200 ms)

// Runs UpdateGame(25.0, TakeStepInput()) once for every 25 ms between
// LastTime and CurrentTime (unsigned, modulo 2^32), but at most
// MaxCatchUpSteps times, and moves LastTime so that the remainder carries
// into the next pass. Time beyond the cap is dropped from the game's time:
// when steps cost more than they stand for, catching up with all of them
// would make every pass longer than the one before and the game fall behind
// for ever. Returns the number of steps run.
uint32_t RunUpdateSteps(uint32_t CurrentTime, uint32_t& LastTime);

// The frame-rate counters of the main loop; the frame (shell/e_render)
// advances them once per pass.
extern uint32_t FrameTick;    // system ticks at the start of the current frame
extern uint32_t FpsTick;      // start of the current one-second frame-rate window
extern int32_t FrameCount;    // frames counted in that window
extern std::string FpsText;   // "fps " and the frame count of the last full second

// FrameCount := 0, FpsTick := now, TotalTime := 0.
void ResetTimers();

// Loads and creates everything the game needs once the window and its
// context exist, in this order: the level list, the menu pages,
// InitDrawing, the sound, InitLettering and the timers.
void InitGame();
// The drawing part of InitGame: the meshes, the textures and the lights.
// Needs a current rendering context. (The render tests start the same way.)
void InitDrawing();
// The lettering part of InitGame: the font and the background colour.
void InitLettering();
// The game's answer to what entering a cell did: its sound, and on a win
// LevelComplete set and the main menu shown.
void ReactToEntry(const TEntryEffect& Effect);
// The game's answer to an update step of the piece: the move sound, then
// what the landing's entry did (see ReactToEntry).
void ReactToPlayerStep(const TPlayerStep& Step);
// One fixed update step of Step milliseconds (always 25.0) given the input
// In: the clock, the menus with In's key presses, then (unless paused) the
// piece with In's button and quadrant (re-aimed first when the cursor
// moved), whose report moves the camera and is answered by
// ReactToPlayerStep, the cells and the particles.
void UpdateGame(float Step, const TStepInput& In);
// The same step with no input at all: no presses, the button up, the cursor
// in the middle.
void UpdateGame(float Step);

}  // namespace quendal
