// e_clock.h -- the game clock. UpdateGame (shell/e_main) advances it by one
// step at a time; the drawing reads it for its animations.
#pragma once

namespace quendal {

extern float TotalTime;  // milliseconds of game time since ResetTimers
extern float AnimPhase;  // TotalTime x 0.0005

}  // namespace quendal
