// game_drawing.h -- the game's drawing set-up for render tests, as its
// start-up does it, and the drawing of whole frames as its main loop does.
#pragma once

namespace quendal::test {

// Sets the game up for drawing into the current OpenGL context of Width x
// Height: the screen size, meshes, textures, lights, font, background colour
// and timers, with a frame-rate text that stays the same whatever the
// machine's speed. Call it with the run folder as the current directory.
void OpenGameDrawing(int Width, int Height);
// Draws the frame the player would see (clear, world, overlay) and waits for
// it. Twice: a frame starts from the state the previous one left (the blend
// function of the border, for one), as every frame but the first does.
void DrawGameFrame();

}  // namespace quendal::test
