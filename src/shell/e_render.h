// e_render.h -- the drawing of one frame: the lit 3-D world through the follow
// camera, then the flat overlay (progress row, border, menus, text).
#pragma once

#include "common/e_types.h"
#include "graphics/e_camera.h"

namespace quendal {

// BeginFrame, RenderScene, EndFrame: called once per pass of the main loop.
void Frame();
void BeginFrame();
void RenderScene();
void EndFrame();
void UpdateFps();
void SetPerspective(TCamera C);
void SetOrtho();
void DrawProgressBar();
void DrawScreenFrame();

}  // namespace quendal
