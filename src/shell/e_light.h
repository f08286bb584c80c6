// e_light.h -- the one light and the material of the 3-D world.
#pragma once

namespace quendal {

// Where light 0 is sent from: a direction (w = 0) straight down the Z axis.
extern const float LightPosition[4];

// Sets up lighting, light 0 and the material once at start-up, with the
// rendering context current. The colours then stay for the whole run.
void SetupLighting();
// Sends LightPosition for light 0. Called after the camera is applied, so the
// light falls straight down onto the grid whatever the camera does.
void SetLightPosition();

}  // namespace quendal
