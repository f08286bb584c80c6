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

extern TVector BillboardAxisU;      // in-screen axis of billboards: toward screen left
extern TVector BillboardAxisV;      // in-screen axis of billboards: toward screen bottom
extern TVector TextureTranslation;  // the last vector given to TranslateTexture
extern TVector TextureScale;        // the last vector given to ScaleTexture

// Places C's eye 20 units back along X and Y and 30 above C.Focus, looking at
// the focus dropped to Z = 0 with Z up, and multiplies the current matrix by
// that look-at. Called by the frame with an identity modelview current; it
// then refreshes the billboard axes for this frame.
void ApplyCamera(TCamera& C);
// Derives the billboard axes from the current modelview matrix: U across the
// view (to the left), V down the screen, both unit length.
void UpdateBillboardAxes(const TVector& Up);
// One textured diamond with corners one unit from the current origin along
// +-U and +-V. No normal or colour: the caller sets colour, blending, texture.
void DrawBillboard();
void ApplyColor(const TColor& C);  // makes C the current GL colour
void BindTexture(uint32_t Texture);
// GL_LINEAR magnification and minification on the bound 2-D texture.
void SetLinearFiltering();
// GL_NEAREST magnification and minification on the bound 2-D texture.
void SetNearestFiltering();
// Sets sphere-map generation for S and T, then turns generation on or off.
void SetSphereMapping(bool Enabled);
// Multiply the texture matrix by a translation or scale by V and remember V;
// the current matrix mode is GL_MODELVIEW afterwards.
void TranslateTexture(const TVector& V);
void ScaleTexture(const TVector& V);
// Apply the inverse of the last translation or scale (and remember that
// inverse). Undo a scale before the translation that preceded it.
void UndoTextureTranslation();
void UndoTextureScale();

// The six planes (a, b, c, d: inside where a x + b y + c z + d >= 0) of the
// volume the current projection and modelview matrices show, in the
// modelview's own space.
struct TViewVolume {
  float Planes[6][4] = {};
};
// Reads the current matrices. The drawing takes it once per frame, after the
// camera is applied, to skip what lies wholly outside the picture.
TViewVolume CurrentViewVolume();
// True when the box from Low to High lies wholly outside one of V's planes:
// nothing of it can be seen. A box that may show is never called outside.
bool BoxOutside(const TViewVolume& V, const TVector& Low, const TVector& High);

}  // namespace quendal
