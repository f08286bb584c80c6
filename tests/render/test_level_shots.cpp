// Every shipped level as the player first sees it: the real frame at
// 1024 x 768 once the grid has grown to its full heights, saved as a PNG
// artifact under <build>/artifacts/levels/ named by chapter and level file,
// for a person to read the heights off. Each frame must show the world, and
// must show what the level measures say it shows: the exit and the special
// cells are projected through the matrices the frame really loaded (read
// back from GL) and held against the measures' own arithmetic; every level
// shows them all at the start or within the first counting hops of every
// best way.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game_drawing.h"
#include "gl_context.h"
#include "graphics/e_font.h"
#include "graphics/e_camera.h"
#include "headless_play.h"
#include "measures.h"
#include "shell/e_render.h"
#include "menus/e_menus_actions.h"
#include "test_support.h"
#include "world/e_level.h"
#include "common/e_utils.h"
#include "common/e_view.h"
#include "world/e_map.h"

using namespace quendal;
using namespace quendal::test;

TEST(LevelShots, EveryShippedLevelAtItsStart) {
  constexpr int W = 1024, H = 768;
  TGLContext GL(W, H);
  ASSERT_TRUE(GL.Ok());
  const auto Previous = std::filesystem::current_path();
  std::filesystem::current_path(RunDir());
  MapList = std::make_unique<TMapList>();
  LoadMenus();
  OpenGameDrawing(W, H);
  const auto Folder = std::filesystem::path(QUENDAL_BINARY_DIR) / "artifacts" / "levels";
  std::filesystem::create_directories(Folder);

  std::vector<std::filesystem::path> Levels;
  for (const auto& E : std::filesystem::recursive_directory_iterator("maps"))
    if (E.is_regular_file() && E.path().extension() == ".txt") Levels.push_back(E.path());
  std::sort(Levels.begin(), Levels.end());
  ASSERT_GE(Levels.size(), 8u);
  for (const auto& Level : Levels) {
    SCOPED_TRACE(Level.string());
    auto Play = std::make_unique<THeadlessPlay>();
    ASSERT_TRUE(Play->Start(Level.string()));
    Play->Step(240);  // every cell has risen to its height
    DrawGameFrame();
    const auto All = GL.Pixels();
    size_t Drawn = 0;
    for (const TPixel& P : All)
      Drawn += std::abs(P.R - 71) + std::abs(P.G - 64) + std::abs(P.B - 51) > 12;
    EXPECT_GT(static_cast<double>(Drawn) / All.size(), 0.05);

    // The world's matrices of this frame, loaded again as the frame did.
    SetPerspective(Camera);
    ApplyCamera(Camera);
    double Projection[16], Modelview[16];
    GLint Viewport[4];
    glGetDoublev(GL_PROJECTION_MATRIX, Projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, Modelview);
    glGetIntegerv(GL_VIEWPORT, Viewport);
    const TLevelMeasures M = MeasureLevel(*Map);
    size_t Compared = 0;
    EXPECT_TRUE(M.AllInViewAtStart || M.RevealedEarly);
    EXPECT_TRUE(M.RevealKnown);
    for (const TCellMeasure& C : M.Cells) {
      double X = 0, Y = 0, Z = 0;
      const TCell& Cell = Map->Cell(C.Row, C.Col);
      ASSERT_TRUE(gluProject(C.Row, C.Col, Half(Cell.Height), Modelview, Projection, Viewport, &X,
                             &Y, &Z));
      TScreenPoint S;
      S.X = 2 * (X - Viewport[0]) / Viewport[2] - 1;
      S.Y = 2 * (Y - Viewport[1]) / Viewport[3] - 1;
      S.InFront = Z > 0 && Z < 1;
      // Far from every edge of the clear view, the two must agree.
      const double Edge = 1 - ScreenBorder;
      const double Margin = std::min({std::abs(S.X + Edge), std::abs(S.X - Edge),
                                      std::abs(S.Y + Edge), std::abs(S.Y - ProgressRowBottom)});
      if (Margin > 0.01) {
        EXPECT_EQ(InClearView(S), C.InViewAtStart)
            << "cell at row " << C.Row << ", column " << C.Col;
        Compared++;
      }
    }
    EXPECT_GE(Compared, 1u) << "no cell was far enough from an edge to compare";
    const std::string Name = Level.parent_path().filename().string() + "-" + Level.stem().string();
    const auto Ppm = Folder / (Name + ".ppm");
    GL.SavePPM(Ppm.string().c_str());
    const auto Png = Folder / (Name + ".png");
    EXPECT_EQ(std::system(("convert '" + Ppm.string() + "' '" + Png.string() + "'").c_str()), 0);
    std::filesystem::remove(Ppm);
  }
  EndLevel();
  Font.reset();
  std::filesystem::current_path(Previous);
}
