// bench_frame -- the time of the game's own Frame at 1024 x 768 in a real
// window, for the main menu, The Far Door and two large fields, each beside
// the time of a frame that only clears and swaps, measured in the same run
// in alternating blocks (the machine is shared and noisy).
//
// Every scene is the real game state: the run folder's models, textures and
// font, a level started by StartLevel and grown by update steps, one update
// step between frames as the main loop runs them. For each scene it prints
// the median and 95th percentile of the frame time, the same for the clear
// and swap, and the triangles sent per frame (and those left after clipping)
// when the driver offers pipeline statistics, with the fragment shader's
// invocations: which of the two a change saves shows what it gains. The frame of the plain drawing
// (every cell, face and level sent, nothing skipped: PlainDrawing) is timed
// in the same blocks, so that what the savings gain shows in one run.
//
// Usage: bench_frame [--frames N] [--run-folder DIR] [--scene NAME ...]
// Needs a display (DISPLAY) or SDL_VIDEODRIVER=offscreen. bench/frame.sh runs
// it with the renderer's default threads and with LP_NUM_THREADS=2.
#include <SDL.h>
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "graphics/e_font.h"
#include "graphics/e_models.h"
#include "graphics/e_textures.h"
#include "menus/e_menu.h"
#include "menus/e_menus_actions.h"
#include "platform/p_time.h"
#include "platform/p_window.h"
#include "world/e_level.h"
#include "shell/e_light.h"
#include "shell/e_main.h"
#include "shell/e_render.h"
#include "graphics/e_screen.h"
#include "world/e_map.h"

using namespace quendal;

namespace {

constexpr int Width = 1024, Height = 768;

// GL_ARB_pipeline_statistics_query, fetched at run time.
constexpr GLenum PrimitivesSubmitted = 0x82EF;
constexpr GLenum ClippingOutputPrimitives = 0x82F7;
constexpr GLenum FragmentShaderInvocations = 0x82F4;
constexpr GLenum QueryResult = 0x8866;
using TGenQueries = void (*)(GLsizei, GLuint*);
using TBeginQuery = void (*)(GLenum, GLuint);
using TEndQuery = void (*)(GLenum);
using TGetQueryObjectui64v = void (*)(GLuint, GLenum, uint64_t*);
TGenQueries GenQueries;
TBeginQuery BeginQuery;
TEndQuery EndQuery;
TGetQueryObjectui64v GetQueryObjectui64v;

bool HasStatistics() {
  const char* Extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!Extensions || !std::strstr(Extensions, "GL_ARB_pipeline_statistics_query")) return false;
  GenQueries = reinterpret_cast<TGenQueries>(SDL_GL_GetProcAddress("glGenQueries"));
  BeginQuery = reinterpret_cast<TBeginQuery>(SDL_GL_GetProcAddress("glBeginQuery"));
  EndQuery = reinterpret_cast<TEndQuery>(SDL_GL_GetProcAddress("glEndQuery"));
  GetQueryObjectui64v =
      reinterpret_cast<TGetQueryObjectui64v>(SDL_GL_GetProcAddress("glGetQueryObjectui64v"));
  return GenQueries && BeginQuery && EndQuery && GetQueryObjectui64v;
}

intptr_t BenchWindowProc(PWindow* Window, uint32_t Message, uintptr_t WParam, intptr_t LParam) {
  return DefaultWindowProc(Window, Message, WParam, LParam);
}

double Now() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double Percentile(std::vector<double> V, double P) {
  if (V.empty()) return 0;
  std::sort(V.begin(), V.end());
  const size_t I = std::min(V.size() - 1, static_cast<size_t>(P * (V.size() - 1) + 0.5));
  return V[I];
}

// One game frame as the main loop draws it, waited for.
void GameFrame() {
  UpdateGame(StepLength);
  Frame();
  glFinish();
}

// The reference: a clear of colour and depth and a swap, waited for.
void ClearAndSwap() {
  glClearColor(BackColor.R, BackColor.G, BackColor.B, BackColor.A);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SwapWindowBuffers(DeviceContext);
  glFinish();
}

struct TScene {
  const char* Name;
  const char* Level;  // null for the main menu
  int Row, Col;       // where the camera is put (-1: the level's start)
};

// Puts the game into the scene: the menu slid in, or the level started from
// its file, the menu hidden as choosing a level does, and the grid grown.
bool Enter(const TScene& S, const std::filesystem::path& Sources) {
  if (InGame) EndLevel();
  MainMenu->Visible = true;
  if (!S.Level) {
    for (int i = 0; i < 80; i++) UpdateGame(StepLength);
    return true;
  }
  std::filesystem::path File = S.Level;
  if (!std::filesystem::exists(File)) File = Sources / S.Level;
  if (!StartLevel(File.string())) return false;
  MainMenu->Visible = false;
  for (int i = 0; i < 240; i++) UpdateGame(StepLength);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int Frames = 120;
  std::filesystem::path RunFolder = QUENDAL_RUN_DIR;
  std::vector<std::string> Only;
  for (int i = 1; i < argc; i++) {
    const std::string A = argv[i];
    if (A == "--frames" && i + 1 < argc)
      Frames = std::max(10, std::atoi(argv[++i]));
    else if (A == "--run-folder" && i + 1 < argc)
      RunFolder = argv[++i];
    else if (A == "--scene" && i + 1 < argc)
      Only.push_back(argv[++i]);
    else {
      std::fprintf(stderr, "usage: bench_frame [--frames N] [--run-folder DIR] [--scene NAME]\n");
      return 2;
    }
  }
  const std::filesystem::path Sources = std::filesystem::path(QUENDAL_SOURCE_DIR);
  std::filesystem::current_path(RunFolder);

  WindowHandle = CreateGameWindow("quendal bench", BenchWindowProc, 0, 0, Width, Height);
  if (!WindowHandle) {
    std::fprintf(stderr, "bench_frame: no window (set DISPLAY or SDL_VIDEODRIVER=offscreen)\n");
    return 1;
  }
  DeviceContext = WindowHandle;
  RenderContext = CreateGLContext(DeviceContext);
  if (!RenderContext || !MakeGLContextCurrent(DeviceContext, RenderContext)) {
    std::fprintf(stderr, "bench_frame: no OpenGL context\n");
    return 1;
  }
  ShowGameWindow(WindowHandle);

  // The game's start-up, as far as drawing goes.
  Screen.Width = Width;
  Screen.Height = Height;
  Screen.Aspect = static_cast<float>(Width) / Height;
  MapList = std::make_unique<TMapList>();
  LoadMenus();
  LoadModels();
  LoadTextures();
  SetupLighting();
  Font = std::make_unique<TFont>("textures/font.fnt");
  BackColor = MakeColor(0.28f, 0.25f, 0.2f, 1.0f);
  ResetTimers();

  const bool Statistics = HasStatistics();
  GLuint Queries[3] = {0, 0, 0};
  if (Statistics) GenQueries(3, Queries);

  const char* Threads = std::getenv("LP_NUM_THREADS");
  std::printf("frame at %d x %d, %s, renderer threads: %s, %d frames per scene\n", Width, Height,
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              Threads ? Threads : "default", Frames);
  std::printf("%-12s %9s %9s %9s %9s %7s %11s %11s %11s %9s %11s\n", "scene", "median", "p95",
              "clr+swp", "clr p95", "fps", "triangles", "clipped", "fragments", "plain", "plain tris");

  const TScene Scenes[] = {
      {"menu", nullptr, -1, -1},
      {"far-door", "maps/04-high-country/06-the-far-door.txt", -1, -1},
      {"field-32", "bench/levels/field-32x32.txt", -1, -1},
      {"field-64", "bench/levels/field-64x64.txt", -1, -1},
  };
  for (const TScene& S : Scenes) {
    if (!Only.empty() && std::find(Only.begin(), Only.end(), S.Name) == Only.end()) continue;
    if (!Enter(S, Sources)) {
      std::fprintf(stderr, "bench_frame: cannot start %s\n", S.Level);
      return 1;
    }
    for (int i = 0; i < 10; i++) GameFrame(), ClearAndSwap();
    uint64_t Submitted = 0, Clipped = 0, Fragments = 0, PlainSubmitted = 0;
    if (Statistics) {
      BeginQuery(PrimitivesSubmitted, Queries[0]);
      Frame();
      EndQuery(PrimitivesSubmitted);
      BeginQuery(ClippingOutputPrimitives, Queries[1]);
      Frame();
      EndQuery(ClippingOutputPrimitives);
      BeginQuery(FragmentShaderInvocations, Queries[2]);
      Frame();
      EndQuery(FragmentShaderInvocations);
      GetQueryObjectui64v(Queries[0], QueryResult, &Submitted);
      GetQueryObjectui64v(Queries[1], QueryResult, &Clipped);
      GetQueryObjectui64v(Queries[2], QueryResult, &Fragments);
      PlainDrawing = true;
      BeginQuery(PrimitivesSubmitted, Queries[0]);
      Frame();
      EndQuery(PrimitivesSubmitted);
      PlainDrawing = false;
      GetQueryObjectui64v(Queries[0], QueryResult, &PlainSubmitted);
    }
    // Alternating blocks of ten, so that a drift of the machine's speed
    // touches both alike.
    std::vector<double> Game, Reference, Plain;
    while (static_cast<int>(Game.size()) < Frames) {
      for (int i = 0; i < 10; i++) {
        const double T0 = Now();
        GameFrame();
        Game.push_back(Now() - T0);
      }
      for (int i = 0; i < 10; i++) {
        const double T0 = Now();
        ClearAndSwap();
        Reference.push_back(Now() - T0);
      }
      PlainDrawing = true;
      for (int i = 0; i < 10; i++) {
        const double T0 = Now();
        GameFrame();
        Plain.push_back(Now() - T0);
      }
      PlainDrawing = false;
    }
    const double Median = Percentile(Game, 0.5);
    std::printf("%-12s %6.2f ms %6.2f ms %6.2f ms %6.2f ms %7.1f", S.Name, Median,
                Percentile(Game, 0.95), Percentile(Reference, 0.5), Percentile(Reference, 0.95),
                1000 / Median);
    if (Statistics)
      std::printf(" %11llu %11llu %11llu", static_cast<unsigned long long>(Submitted),
                  static_cast<unsigned long long>(Clipped), static_cast<unsigned long long>(Fragments));
    else
      std::printf(" %11s %11s %11s", "n/a", "n/a", "n/a");
    std::printf(" %6.2f ms", Percentile(Plain, 0.5));
    if (Statistics)
      std::printf(" %11llu\n", static_cast<unsigned long long>(PlainSubmitted));
    else
      std::printf(" %11s\n", "n/a");
    std::fflush(stdout);
  }
  if (InGame) EndLevel();
  MakeGLContextCurrent(DeviceContext, nullptr);
  DeleteGLContext(RenderContext);
  DestroyGameWindow(WindowHandle);
  return 0;
}
