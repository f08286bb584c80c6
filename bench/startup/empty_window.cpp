// empty_window -- the reference for the start-up and memory benchmark: an
// SDL2 window with an OpenGL context like the game's (double-buffered, 8 bits
// per colour, 24-bit depth), full screen in a 1024 x 768 mode or a 1024 x 768
// window, that clears and swaps until it is closed.
// Usage: empty_window fullscreen|windowed
#include <SDL.h>
#include <SDL_opengl.h>

#include <cstring>

int main(int argc, char** argv) {
  const bool Fullscreen = argc > 1 && std::strcmp(argv[1], "fullscreen") == 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* Window = SDL_CreateWindow(
      "empty", 0, 0, 1024, 768,
      SDL_WINDOW_OPENGL | (Fullscreen ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_BORDERLESS));
  if (!Window) return 1;
  SDL_GLContext Context = SDL_GL_CreateContext(Window);
  if (!Context) return 1;
  for (bool Running = true; Running;) {
    SDL_Event E;
    while (SDL_PollEvent(&E))
      if (E.type == SDL_QUIT) Running = false;
    glClearColor(0.28f, 0.25f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(Window);
  }
  SDL_GL_DeleteContext(Context);
  SDL_DestroyWindow(Window);
  SDL_Quit();
  return 0;
}
