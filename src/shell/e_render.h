// e_render.h -- the drawing of one frame: the lit 3-D world through the follow
// camera, then the flat overlay (progress row, border, menus, text).
#pragma once

#include <cstdint>

#include "common/e_types.h"
#include "graphics/e_camera.h"

namespace quendal {

// Draws one frame: BeginFrame, RenderScene, EndFrame. Called once per pass of
// the main loop.
void Frame();
// Counts the frame, sets the viewport to the screen and clears colour and
// depth to BackColor.
void BeginFrame();
// The 3-D world (while a level is loaded) and the whole overlay, in order.
void RenderScene();
// Leaves an identity modelview current and shows the back buffer.
void EndFrame();
// Counts a frame at the system tick; FpsText is refreshed whenever a full
// second has passed since FpsTick, which then moves on by exactly 1000 ms.
void UpdateFps();
// UpdateFps at the given tick (milliseconds, wrapping).
void UpdateFpsAt(uint32_t Tick);
// Perspective projection of C (field of view, Screen's aspect, near and far
// planes); leaves the modelview matrix current and the identity.
void SetPerspective(TCamera C);
// The overlay projection: -1 .. 1 on both axes, Y up; leaves the modelview
// matrix current and the identity.
void SetOrtho();
// The cubes of the progress row.
inline constexpr int32_t ProgressCubes = 24;
// How many of the ProgressCubes cubes are orange: Trunc(VisitCount /
// (VisitLimit + 1) x 25), at most the whole row, none when the divisor is 0
// (an infinite or undefined quotient). The row fills at 24/25 of the limit.
int32_t FilledCubes(int32_t VisitCount, int32_t VisitLimit);
// The row of ProgressCubes spinning cubes near the top of the overlay, each
// with an additive glow copy. Needs a level (Map).
void DrawProgressBar();
// The thin white border and the corner marker of the cursor's quadrant.
void DrawScreenFrame();

}  // namespace quendal
