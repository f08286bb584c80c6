// e_camera.h -- the follow camera and the small OpenGL helpers the drawing
// code shares: billboards, texture binding and filtering, sphere mapping, and
// undoable texture-matrix transforms.
#pragma once

#include <cstdint>

#include "common/e_types.h"

namespace quendal {

struct TCamera {
  TVector Eye;               // derived from Focus by ApplyCamera
  TVector Target;            // derived from Focus by ApplyCamera
  TVector Up;                // derived from Focus by ApplyCamera
  float FieldOfView = 0;     // vertical, degrees
  float NearPlane = 0;
  float FarPlane = 0;
  TVector Focus;             // the point the camera follows
};

extern TCamera Camera;  // the view camera; FieldOfView 30, NearPlane 0.1, FarPlane 300

}  // namespace quendal
