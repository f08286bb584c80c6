// Every shipped level as the player first sees it: the real frame at
// 1024 x 768 once the grid has grown to its full heights, saved as a PNG
// artifact under <build>/artifacts/levels/ named by chapter and level file,
// for a person to read the heights off. Each frame must show the world.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game_drawing.h"
#include "gl_context.h"
#include "graphics/e_font.h"
#include "headless_play.h"
#include "menus/e_menus_actions.h"
#include "test_support.h"
#include "world/e_level.h"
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
