// bench_frame -- the time of the game's own Frame at 1024 x 768 in a real
// window, for the main menu, every level under the run folder's maps/ (so a
// chapter added later is measured without being named here) and the large
// benchmark fields in bench/levels/, each beside the time of a frame that
// only clears and swaps, measured in the same run in alternating blocks (the
// machine is shared and noisy). The table is printed slowest first, once
// every scene has been measured; a line per scene goes to the error stream
// as it is done.
//
// Every scene is the real game state: the run folder's models, textures and
// font, a level started by StartLevel and grown by update steps, one update
// step between frames as the main loop runs them. For each scene it prints
// the median and 95th percentile of the frame time, the same for the clear
// and swap, the median processor time of the process's threads per frame
// (less moved by a shared machine's load than the clock), and, when the driver offers pipeline statistics, the triangles
// sent per frame (and those left after clipping), the fragment shader's
// invocations and the samples that passed the depth test. The software
// renderer shades whole 4 x 4 blocks: its invocation count is 16 for every
// block a triangle touches (a full-screen quad counts 792,576, not 786,432),
// so it measures blocks filled, not pixels; the samples passed count each
// covered pixel once per triangle that wins its depth test. Which of these a
// change saves shows what it gains. With --plain the frame of the plain
// drawing (every cell, face and level sent, nothing skipped: PlainDrawing)
// is timed in the same blocks too.
//
// A shipped level meets the frame budget when its median is at most 16.7 ms
// and its 95th percentile at most 20 ms; the last column says which do not.
//
// Usage: bench_frame [--frames N] [--run-folder DIR] [--scene NAME ...]
//                    [--plain]
// A scene is named by the level file's path under maps/ or bench/levels/
// without ".txt" (05-high-country/06-the-far-door, field-32x32) or "menu";
// --scene takes a name or any part of one. Needs a display (DISPLAY) or
// SDL_VIDEODRIVER=offscreen. bench/frame.sh runs it with the renderer's
// default threads and with LP_NUM_THREADS=2.
#include <SDL.h>
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "graphics/e_camera.h"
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
#include "world/e_player.h"

using namespace quendal;

namespace {

constexpr int Width = 1024, Height = 768;

// GL_ARB_pipeline_statistics_query, fetched at run time.
constexpr GLenum PrimitivesSubmitted = 0x82EF;
constexpr GLenum ClippingOutputPrimitives = 0x82F7;
constexpr GLenum FragmentShaderInvocations = 0x82F4;
constexpr GLenum SamplesPassed = 0x8914;  // GL 1.5's occlusion query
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

// The processor time of every thread of the process: on a shared machine
// it moves less with the others' load than the time on the clock does.
double CpuNow() {
  timespec T;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
  return T.tv_sec * 1e3 + T.tv_nsec / 1e6;
}

double Percentile(std::vector<double> V, double P) {
  if (V.empty()) return 0;
  std::sort(V.begin(), V.end());
  const size_t I = std::min(V.size() - 1, static_cast<size_t>(P * (V.size() - 1) + 0.5));
  return V[I];
}

// One game frame as the main loop draws it, waited for.
void GameFrame() {
  UpdateGame(StepMilliseconds);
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
  std::string Name;
  std::filesystem::path Level;  // empty for the main menu
  bool Shipped = false;         // a level of the game's chapters
};

// Every level file under Folder, by path, named by its path under Folder
// without the extension.
void AddLevels(const std::filesystem::path& Folder, bool Shipped, std::vector<TScene>& Scenes) {
  std::vector<TScene> Found;
  std::error_code Error;
  for (std::filesystem::recursive_directory_iterator It(Folder, Error), End; !Error && It != End;
       It.increment(Error)) {
    if (!It->is_regular_file() || It->path().extension() != ".txt") continue;
    TScene S;
    S.Name = It->path().lexically_relative(Folder).replace_extension().generic_string();
    S.Level = It->path();
    S.Shipped = Shipped;
    Found.push_back(S);
  }
  std::sort(Found.begin(), Found.end(),
            [](const TScene& A, const TScene& B) { return A.Name < B.Name; });
  Scenes.insert(Scenes.end(), Found.begin(), Found.end());
}

// Puts the game into the scene: the menu slid in, or the level started from
// its file, the menu hidden as choosing a level does, and the grid grown.
bool Enter(const TScene& S) {
  if (InGame) EndLevel();
  MainMenu->Visible = true;
  if (S.Level.empty()) {
    for (int i = 0; i < 80; i++) UpdateGame(StepMilliseconds);
    return true;
  }
  if (!StartLevel(S.Level.string())) return false;
  Camera.Focus = Player->Position;
  MainMenu->Visible = false;
  for (int i = 0; i < 240; i++) UpdateGame(StepMilliseconds);
  return true;
}

struct TResult {
  std::string Name;
  bool Shipped = false;
  double Median = 0, P95 = 0, RefMedian = 0, RefP95 = 0, Plain = 0, Cpu = 0, RefCpu = 0;
  uint64_t Submitted = 0, Clipped = 0, Fragments = 0, Passed = 0, PlainSubmitted = 0;
};

constexpr double BudgetMedian = 16.7, BudgetP95 = 20.0;  // ms

}  // namespace

int main(int argc, char** argv) {
  int Frames = 120;
  bool WithPlain = false;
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
    else if (A == "--plain")
      WithPlain = true;
    else {
      std::fprintf(stderr,
                   "usage: bench_frame [--frames N] [--run-folder DIR] [--scene NAME ...] [--plain]\n");
      return 2;
    }
  }
  const std::filesystem::path Sources = std::filesystem::path(QUENDAL_SOURCE_DIR);
  RunFolder = std::filesystem::absolute(RunFolder);
  std::filesystem::current_path(RunFolder);

  std::vector<TScene> Scenes = {{"menu", {}, false}};
  AddLevels(RunFolder / "maps", true, Scenes);
  AddLevels(Sources / "bench" / "levels", false, Scenes);
  if (!Only.empty())
    Scenes.erase(std::remove_if(Scenes.begin(), Scenes.end(),
                                [&](const TScene& S) {
                                  return std::none_of(Only.begin(), Only.end(), [&](const std::string& O) {
                                    return S.Name.find(O) != std::string::npos;
                                  });
                                }),
                 Scenes.end());
  if (Scenes.empty()) {
    std::fprintf(stderr, "bench_frame: no scene matches\n");
    return 2;
  }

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
  GLuint Queries[4] = {0, 0, 0, 0};
  if (Statistics) GenQueries(4, Queries);

  const char* Threads = std::getenv("LP_NUM_THREADS");
  std::printf("frame at %d x %d, %s, renderer threads: %s, %d frames per scene\n", Width, Height,
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              Threads ? Threads : "default", Frames);
  std::fflush(stdout);

  std::vector<TResult> Results;
  for (const TScene& S : Scenes) {
    if (!Enter(S)) {
      std::fprintf(stderr, "bench_frame: cannot start %s\n", S.Level.string().c_str());
      return 1;
    }
    for (int i = 0; i < 10; i++) GameFrame(), ClearAndSwap();
    TResult R;
    R.Name = S.Name;
    R.Shipped = S.Shipped;
    if (Statistics) {
      const GLenum Kinds[4] = {PrimitivesSubmitted, ClippingOutputPrimitives,
                               FragmentShaderInvocations, SamplesPassed};
      uint64_t* Into[4] = {&R.Submitted, &R.Clipped, &R.Fragments, &R.Passed};
      for (int k = 0; k < 4; k++) {
        BeginQuery(Kinds[k], Queries[k]);
        Frame();
        EndQuery(Kinds[k]);
        GetQueryObjectui64v(Queries[k], QueryResult, Into[k]);
      }
      if (WithPlain) {
        PlainDrawing = true;
        BeginQuery(PrimitivesSubmitted, Queries[0]);
        Frame();
        EndQuery(PrimitivesSubmitted);
        PlainDrawing = false;
        GetQueryObjectui64v(Queries[0], QueryResult, &R.PlainSubmitted);
      }
    }
    // Alternating blocks of ten, so that a drift of the machine's speed
    // touches both alike.
    std::vector<double> Game, Reference, Plain, GameCpu, ReferenceCpu;
    while (static_cast<int>(Game.size()) < Frames) {
      for (int i = 0; i < 10; i++) {
        const double T0 = Now(), C0 = CpuNow();
        GameFrame();
        Game.push_back(Now() - T0);
        GameCpu.push_back(CpuNow() - C0);
      }
      for (int i = 0; i < 10; i++) {
        const double T0 = Now(), C0 = CpuNow();
        ClearAndSwap();
        Reference.push_back(Now() - T0);
        ReferenceCpu.push_back(CpuNow() - C0);
      }
      if (!WithPlain) continue;
      PlainDrawing = true;
      for (int i = 0; i < 10; i++) {
        const double T0 = Now();
        GameFrame();
        Plain.push_back(Now() - T0);
      }
      PlainDrawing = false;
    }
    R.Median = Percentile(Game, 0.5);
    R.P95 = Percentile(Game, 0.95);
    R.RefMedian = Percentile(Reference, 0.5);
    R.RefP95 = Percentile(Reference, 0.95);
    R.Plain = Percentile(Plain, 0.5);
    R.Cpu = Percentile(GameCpu, 0.5);
    R.RefCpu = Percentile(ReferenceCpu, 0.5);
    std::fprintf(stderr, "%-34s %7.2f ms %7.2f ms (clear and swap %.2f ms)\n", R.Name.c_str(),
                 R.Median, R.P95, R.RefMedian);
    Results.push_back(R);
  }

  std::stable_sort(Results.begin(), Results.end(),
                   [](const TResult& A, const TResult& B) { return A.Median > B.Median; });
  std::printf("%-34s %9s %9s %9s %9s %6s %9s %9s %9s %9s %10s %10s", "scene (slowest first)",
              "median", "p95", "clr+swp", "clr p95", "fps", "cpu", "clr cpu", "triangles", "clipped",
              "frag 4x4", "passed");
  if (WithPlain) std::printf(" %9s %10s", "plain", "plain tris");
  std::printf(" %s\n", "budget");
  int Over = 0;
  for (const TResult& R : Results) {
    std::printf("%-34s %6.2f ms %6.2f ms %6.2f ms %6.2f ms %6.1f %6.2f ms %6.2f ms", R.Name.c_str(),
                R.Median, R.P95, R.RefMedian, R.RefP95, 1000 / R.Median, R.Cpu, R.RefCpu);
    if (Statistics)
      std::printf(" %9llu %9llu %10llu %10llu", static_cast<unsigned long long>(R.Submitted),
                  static_cast<unsigned long long>(R.Clipped),
                  static_cast<unsigned long long>(R.Fragments),
                  static_cast<unsigned long long>(R.Passed));
    else
      std::printf(" %9s %9s %10s %10s", "n/a", "n/a", "n/a", "n/a");
    if (WithPlain) {
      std::printf(" %6.2f ms", R.Plain);
      if (Statistics)
        std::printf(" %10llu", static_cast<unsigned long long>(R.PlainSubmitted));
      else
        std::printf(" %10s", "n/a");
    }
    const bool Within = R.Median <= BudgetMedian && R.P95 <= BudgetP95;
    if (R.Shipped && !Within) Over++;
    std::printf(" %s\n", !R.Shipped ? "-" : Within ? "ok" : "OVER");
  }
  std::printf(
      "cpu: the processor time of all the process's threads (the renderer's too) per frame.\n"
      "frag 4x4: fragment shader invocations, 16 for every 4 x 4 block a triangle touches; passed:\n"
      "samples that passed the depth test, one per covered pixel per triangle drawn there.\n"
      "budget: a shipped level's median at most %.1f ms and its 95th percentile at most %.0f ms;\n"
      "%d of the shipped levels measured are over it.\n",
      BudgetMedian, BudgetP95, Over);
  if (InGame) EndLevel();
  MakeGLContextCurrent(DeviceContext, nullptr);
  DeleteGLContext(RenderContext);
  DestroyGameWindow(WindowHandle);
  return 0;
}
