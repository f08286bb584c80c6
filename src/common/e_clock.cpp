/*
 * Storage for the two clock values, both zero at start-up.
 */
#include "common/e_clock.h"

namespace quendal {

float TotalTime = 0;
float AnimPhase = 0;

}  // namespace quendal
