#include "graphics/e_camera.h"

namespace quendal {

TCamera Camera = [] {
  TCamera C;
  C.FieldOfView = 30.0f;
  C.NearPlane = 0.1f;
  C.FarPlane = 300.0f;
  return C;
}();

}  // namespace quendal
