// e_textures.h -- the game's three picture textures, loaded once at start-up
// from 24-bit BMP files and kept for the whole run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quendal {

extern uint32_t StarTexture;    // "textures/star.bmp": the particle billboards
extern uint32_t MetalTexture;   // "textures/metal.bmp": every cell, sphere-mapped
extern uint32_t PlayerTexture;  // "textures/player.bmp": the piece and its aim arrow

// Makes a new mipmapped RGBA texture (alpha 1) from Height rows of Width
// red-green-blue triples, bottom row first, each row padded to 4 bytes.
// Linear filtering, GL_MODULATE. Returns its name, left bound.
uint32_t CreateTexture(uint16_t Width, uint16_t Height, const uint8_t* Pixels);
// Exchanges the first and third byte of each of Count 3-byte pixels.
void SwapRedBlue(uint8_t* Pixels, int32_t Count);
// The pixels of a BMP file as CreateTexture takes them.
struct TBmpImage {
  uint16_t Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;  // red, green, blue; bottom row first; rows need no padding
};

// Reads an uncompressed 24-bit bottom-up BMP whose rows need no padding into
// Image. False, with Image's pixels left empty, for anything else; it never
// reads or allocates more than the file holds.
bool ReadBmpFile(const std::string& FileName, TBmpImage& Image);
// Reads an uncompressed 24-bit bottom-up BMP and makes a texture of it. Any
// file it cannot read exactly (missing, cut short, another bit depth,
// compressed, top-down, empty) gives 0, a name that binds no texture.
uint32_t LoadBmpTexture(const std::string& FileName);
// Loads StarTexture, MetalTexture and PlayerTexture, in that order; the
// metal is filtered by the nearest texel, the others linearly.
void LoadTextures();

}  // namespace quendal
