/*
 * Reads SDL's clocks; the milliseconds are cut to 32 bits and wrap after about 49.7 days.
 */
#include "platform/p_time.h"

#include <SDL.h>

namespace quendal {

uint64_t PerformanceCounter() { return SDL_GetPerformanceCounter(); }

uint64_t PerformanceFrequency() { return SDL_GetPerformanceFrequency(); }

uint32_t TickCount() { return static_cast<uint32_t>(SDL_GetTicks64()); }

}  // namespace quendal
