// p_time.h -- the clocks.
#pragma once

#include <cstdint>

namespace quendal {

uint64_t PerformanceCounter();    // high-resolution counter
uint64_t PerformanceFrequency();  // its ticks per second
uint32_t TickCount();             // coarse system milliseconds, wrapping

}  // namespace quendal
