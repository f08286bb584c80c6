// e_main.h -- the spine of the game: the clock, the fixed update step, and
// the start and end of a level.
#pragma once

#include <cstdint>
#include <string>

namespace quendal {

struct TEntryEffect;
struct TPlayerStep;

inline constexpr uint32_t StepMilliseconds = 25;  // one update step
inline constexpr float StepLength = 25.0f;        // what game logic receives

// Milliseconds from a counter reading: Counter x 1000 / Frequency, rounded to
// nearest (ties to even), low 32 bits.
uint32_t CounterToMilliseconds(uint64_t Counter, uint64_t Frequency);
// The 32-bit millisecond clock of the main loop; differences wrap modulo 2^32.
uint32_t GetTime();

// Runs UpdateGame(25.0) once for every 25 ms between LastTime and
// CurrentTime (unsigned, modulo 2^32, no cap) and moves LastTime so that the
// remainder carries into the next pass. Returns the number of steps run.
uint32_t RunUpdateSteps(uint32_t CurrentTime, uint32_t& LastTime);

// FrameCount := 0, FpsTick := now, TotalTime := 0.
void ResetTimers();
// Starts the level stored in FileName, ending any level in play first. False,
// with nothing changed, when the file cannot be opened or holds no playable
// grid. Hiding the menus is the caller's work.
bool StartLevel(const std::string& FileName);
// Ends the current level and frees its objects.
void EndLevel();
// The game's answer to what entering a cell did: its sound, and on a win
// LevelComplete set and the main menu shown.
void ReactToEntry(const TEntryEffect& Effect);
// The game's answer to an update step of the piece: the move sound, then
// what the landing's entry did (see ReactToEntry).
void ReactToPlayerStep(const TPlayerStep& Step);
// One fixed update step of Step milliseconds (always 25.0): the clock, the
// menus, then (unless paused) the piece, whose report moves the camera and
// is answered by ReactToPlayerStep, the cells and the particles.
void UpdateGame(float Step);

}  // namespace quendal
