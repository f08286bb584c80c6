// e_models.h -- every mesh the game draws, compiled once at start-up into a
// display list: four triangle meshes read from model files under "models/"
// and three built in code (cube, sphere, cone marker).
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/e_types.h"

namespace quendal {

inline constexpr int ModelCapacity = 2001;       // faces, texture coordinates, vertices
inline constexpr int PositionSetCapacity = 6;    // position sets per vertex
inline constexpr int QuadricDetail = 12;         // slices of every quadric, stacks of the sphere
// One height level (0.5 world units) of the cell model, in model units: the
// cells are drawn 0.48 times their model's size in height.
inline constexpr float CellLevelHeight = 0.5f / 0.48f;
inline constexpr int CellLevels = 8;  // height levels of the cell model's side

// One triangle: three vertex indexes (position and normal), then three
// texture-coordinate indexes, as the file stores them.
struct TModelFace {
  int32_t Vertex[3] = {0, 0, 0};
  int32_t TexCoord[3] = {0, 0, 0};
};

// A parsed model file. About 240 KB: keep it on the heap.
struct TModelData {
  uint16_t LastPositionSet = 0;  // the header's counts
  uint16_t VertexCount = 0;
  uint16_t TexCoordCount = 0;
  uint16_t FaceCount = 0;
  TModelFace Faces[ModelCapacity];
  TVector TexCoords[ModelCapacity];                       // S in X, T in Y
  TVector Normals[ModelCapacity];                         // one per vertex
  TVector Positions[ModelCapacity][PositionSetCapacity];  // only set 0 is drawn
};

enum TModelFileResult {
  mfLoaded,    // Model holds the file's mesh and its counts
  mfNotModel,  // no "VFM" magic: nothing but the magic was read, nothing changed
  mfRejected,  // counts beyond the capacities or a vertex index outside the file's
               // vertices (a texture-coordinate index outside the file's
               // coordinates is kept: it draws as (0, 0))
};

// Parses FileName into Model and its counts. A file shorter than its
// counts announce is run-time error 100. Never writes beyond Model's arrays.
TModelFileResult ReadModelFile(const std::string& FileName, TModelData& Model);
// Reads a model file and compiles it into a new display list of triangles,
// each emitted corner 3, 2, 1 (the reverse of the file's order); a corner
// whose texture-coordinate index is not below the file's count gets (0, 0).
// A missing or
// rejected file gives 0, a list name that draws nothing; a file without the
// magic gives an empty list.
uint32_t LoadModel(const std::string& FileName);
// The cell's mesh cut at its height levels: Lists[k] draws, in the file's
// order, the triangles whose highest corner lies within k + 1 levels of
// LevelHeight model units below the top (Z = 0); the last list draws them
// all, like LoadModel's. A cell draws its side down to the ground, and only
// as far as its neighbours leave it open to the view. Zeros when the file is
// missing or rejected.
void LoadModelDepths(const std::string& FileName, float LevelHeight,
                     uint32_t (&Lists)[CellLevels]);

// A mesh cut at the depths where its faces begin, for drawing a body only as
// far down as it can be seen. Every depth where a face begins (its highest
// corner, Depth[i] model units below the top, Z = 0) ends a cut of its own,
// which holds the faces that begin no deeper: at each level the band, its
// groove and its ledge begin at depths of their own, so a side seen down to
// a level's band leaves out the groove under it. LevelCut[k] is the cut
// that ends with k + 1 whole levels, the faces of the depth list k. Whole[i]
// draws the cut's faces in the file's order. For a body drawn opaque the cut is also split by the way
// its faces look, so that the faces turned away from the eye can be left out
// before the renderer lights their corners (back-face culling would throw
// them away only afterwards): group 0 the faces that look steeply up, group
// 1 those that look steeply down, groups 2 to 9 the others by the eighth of
// the compass they face.
inline constexpr int FacingGroups = 10;
inline constexpr int MaxCuts = 32;
// The glow shell writes depth and is drawn whole, in the file's order, after
// the body. A face of it still cannot show when something drawn before it
// is nearer the eye at every pixel it covers; for an eye from any direction
// of the compass at least SeenSlope above the model (rise over run), Seen[i]
// draws the cut's faces in the file's order without those (see
// LoadCutLists).
inline constexpr float SeenSlope = 0.7f;
struct TFacePlane {
  float NX, NY, NZ, D;  // unit outward normal N and N . corner
};
struct TCutLists {
  int32_t Cuts = 0;  // 0: nothing loaded
  float Depth[MaxCuts] = {};
  int32_t LevelCut[CellLevels] = {};  // the cut that ends with k + 1 whole levels
  uint32_t Whole[MaxCuts] = {};
  uint32_t Seen[MaxCuts] = {};  // Whole[i] itself where nothing is left out
  float Reach = 0;  // the farthest corner from the model's axis (Z)
  float Top = 0;    // the highest corner's Z
  uint32_t Lists[MaxCuts][FacingGroups] = {};
  // The planes of each group's faces, and where each group's run begins.
  std::vector<TFacePlane> Planes;
  int32_t First[MaxCuts][FacingGroups + 1] = {};
};
// Reads a model file into Out with Levels whole levels of LevelHeight model
// units (1: LevelCut[0] holds the whole mesh); leaves Out empty when the file is missing
// or rejected, or its faces begin at more depths than the cuts can hold.
void LoadCutLists(const std::string& FileName, float LevelHeight, int32_t Levels, TCutLists& Out);
// The faces left out of the Seen lists: a face is hidden when, for every eye
// at least SeenSlope above the model, from any direction,
//  - the eye's ray to each of its corners rises through the cap before it
//    leaves the cap's outline: the cap is the run of upward faces that
//    begins the file and covers the model from above (the lid), and the
//    face lies wholly under it; or
//  - it turns away from the eye, and no face later in the file that
//    reaches above its lowest corner can face the eye: the ray to the face
//    comes from inside the model, so it entered the model through a face
//    turned toward the eye, higher up and so earlier in the file.
// Either way a face drawn before it is nearer the eye at each of its pixels.
// Hidden[f] is set for each hidden face f of the model. Work, when given,
// receives the number of elementary checks made (a pair of faces compared,
// or an edge of the cap's outline tried from a corner in a direction): the
// measure that stays bounded whatever model the loader takes.
void HiddenFaces(const TModelData& Model, std::vector<bool>& Hidden, uint64_t* Work = nullptr);
// The glow list of the cut for the eye (model space, as for CallFacing):
// Seen[Cut] when every corner of the model sees the eye at least SeenSlope
// above it, else Whole[Cut].
uint32_t SeenList(const TCutLists& F, int32_t Cut, const TVector& Eye, float W);
// The cut that holds every face beginning less than Below model units under
// the top, and no face below Levels whole levels (Levels >= 1).
int32_t ChooseCut(const TCutLists& F, float Below, int32_t Levels);
// Draws the groups of the cut that have a face not clearly turned away from
// the eye, given in the model's own space as a point (W = 1) or, for a
// parallel projection, as the direction toward the viewer (W = 0): all the
// faces the cut would show after back-face culling, and a few more.
void CallFacing(const TCutLists& F, int32_t Cut, const TVector& Eye, float W);

// The overlay's cube: corners at +-1, six faces counter-clockwise from outside.
uint32_t BuildCubeList();
// A unit sphere with smooth inward normals and generated texture coordinates.
uint32_t BuildSphereList(GLUquadric* Q);
// Two nested additive cone frustums (inner in the current colour, outer in
// translucent grey); calling it leaves alpha blending and colour (0.5, 0.5, 0.5, 0.5).
uint32_t BuildMarkerList(GLUquadric* Q);
// The same marker for drawing under blending (1, 1 - source alpha): the
// outer layer's grey is weighted by its alpha beforehand and its alpha is 0,
// so it adds what the other adds under (source alpha, 1), and the caller
// gives the inner layer an alpha of 0 for the same. It sets no blending, so
// drawing it changes no state of the renderer; it leaves colour (0.25,
// 0.25, 0.25, 0).
uint32_t BuildAddingMarkerList(GLUquadric* Q);
// Builds every list below. Needs a current rendering context.
void LoadModels();

extern uint32_t CubeList;    // progress row of the overlay
extern uint32_t MouseList;   // the aim arrow, pointing along +Y of its own space
extern uint32_t CellList;    // every cell but walls
extern uint32_t CellDepthLists[CellLevels];  // the cell down to 1, 2, ... levels; the last whole
extern uint32_t WallList;    // wall cells
extern TCutLists CellCuts;  // the cell model cut at its depths
extern TCutLists WallCuts;  // the wall model in one cut
extern uint32_t ExitList;    // the exit's gate
extern uint32_t SphereList;  // the piece's body
extern uint32_t MarkerList;  // lowering, raising and clearing cells
extern uint32_t AddingMarkerList;  // the same, for blending (1, 1 - source alpha)

}  // namespace quendal
