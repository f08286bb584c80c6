// Screenshots of the game as a player sees it, saved as PNG artifacts under
// <build>/artifacts/ for looking at: the main menu, a level at its start, in
// the middle of play with a highlighted area and stars, and won. Every frame
// is the real Frame drawing of the real game state at 1024 x 768 (and the
// menu also at 800 x 600), played through the real update loop.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "game_drawing.h"
#include "gl_context.h"
#include "graphics/e_font.h"
#include "graphics/e_screen.h"
#include "headless_play.h"
#include "menus/e_menu.h"
#include "menus/e_menus_actions.h"
#include "shell/e_main.h"
#include "shell/e_render.h"
#include "test_support.h"
#include "world/e_level.h"
#include "world/e_map.h"
#include "world/e_particles.h"
#include "world/e_player.h"

using namespace quendal;
using namespace quendal::test;

namespace {

// A showcase level: a raise cell that lifts the sunken way to the exit, a
// lower cell whose area the piece aims at mid-level, a clear cell, walls.
const std::vector<std::string> Showcase = {
    "1P0 1.0 1.0 1R1 1.0 1D2 1W0 1.0",
    "1.0 1W0 1.0 1.0 1.0 1.0 1.0 1.0",
    "1.0 1.0 2.0 2.0 1.0 1.0 1.0 1.0",
    "1.0 1C3 2.0 3.0 2.0 1.0 1W0 1.0",
    "1.0 1.0 1.0 2.0 1.0 1.0 1.0 1.0",
    "1W0 1.0 1.0 1.0 1.0 0.0 0.0 1.0",
    "1.0 1.0 1W0 1.0 1.0 0.0 2E0 1.0",
    "1.0 1.0 1.0 1.0 1.0 1.0 1.0 1.0",
};
const std::vector<TArea> ShowcaseAreas = {
    {5, 5, 6, 5},  // 1: raised by (0, 3)
    {2, 6, 3, 7},  // 2: lowered by (0, 5)
    {0, 0, 2, 2},  // 3: cleared by (3, 1)
};

std::filesystem::path Artifacts() {
  const auto Folder = std::filesystem::path(QUENDAL_BINARY_DIR) / "artifacts";
  std::filesystem::create_directories(Folder);
  return Folder;
}

// The game's start-up, as far as drawing goes, in a context of the given
// size: meshes, textures, lights, menus, font, background, timers.
class Screenshots : public ::testing::Test {
 protected:
  void Open(int Width, int Height) {
    GL = std::make_unique<TGLContext>(Width, Height);
    ASSERT_TRUE(GL->Ok());
    Previous = std::filesystem::current_path();
    std::filesystem::current_path(RunDir());
    MapList = std::make_unique<TMapList>();
    LoadMenus();
    OpenGameDrawing(Width, Height);
  }
  void TearDown() override {
    Play.reset();
    if (InGame) EndLevel();
    Font.reset();
    if (!Previous.empty()) std::filesystem::current_path(Previous);
  }
  // Draws one frame and saves it as Name.png; returns the share of pixels
  // that differ from the background.
  double Shot(const std::string& Name) {
    DrawGameFrame();
    const auto Ppm = Artifacts() / (Name + ".ppm");
    const auto Png = Artifacts() / (Name + ".png");
    GL->SavePPM(Ppm.string().c_str());
    const std::string Command = "convert '" + Ppm.string() + "' '" + Png.string() + "'";
    if (std::system(Command.c_str()) == 0) std::filesystem::remove(Ppm);
    EXPECT_TRUE(std::filesystem::exists(Png) || std::filesystem::exists(Ppm));
    const auto All = GL->Pixels();
    size_t Drawn = 0;
    for (const TPixel& P : All) Drawn += std::abs(P.R - 71) + std::abs(P.G - 64) + std::abs(P.B - 51) > 12;
    return static_cast<double>(Drawn) / All.size();
  }
  void StartShowcase() {
    Play = std::make_unique<THeadlessPlay>();
    ASSERT_TRUE(Play->StartText(LevelText(20, ShowcaseAreas, Showcase, "Showcase")));
  }
  void Hops(const std::string& Path) {
    std::vector<THop> Moves;
    ASSERT_TRUE(ParsePath(Path, Moves));
    for (THop D : Moves) ASSERT_TRUE(Play->Hop(D).Landed) << HopText(D);
  }
  std::unique_ptr<TGLContext> GL;
  std::unique_ptr<THeadlessPlay> Play;
  std::filesystem::path Previous;
};

int LivingParticles() {
  int N = 0;
  for (const TParticle& P : Particles->Items) N += P.Life > 0;
  return N;
}

}  // namespace

TEST_F(Screenshots, MainMenu) {
  for (const auto& Size : {std::pair{1024, 768}, std::pair{800, 600}}) {
    Open(Size.first, Size.second);
    // Let the page slide in and take its colours.
    for (int i = 0; i < 80; i++) UpdateGame(25);
    ASSERT_TRUE(MainMenu->Visible);
    const double Drawn =
        Shot("menu_" + std::to_string(Size.first) + "x" + std::to_string(Size.second));
    EXPECT_GT(Drawn, 0.005);  // border, menu text, frame rate
    TearDown();
    GL.reset();
  }
}

// Every glyph at the three sizes the game uses, over the background, with
// the menus hidden.
TEST_F(Screenshots, FontAtItsSizes) {
  const char* const Lines[] = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz",
                               "0123456789 ). ^1red ^2green ^3magenta ^4gold", "fps 60   3 of 12"};
  for (const auto& Size : {std::pair{800, 600}, std::pair{1024, 768}}) {
    Open(Size.first, Size.second);
    MainMenu->Visible = false;
    for (int i = 0; i < 2; i++) {
      BeginFrame();
      RenderScene();
    }
    float Y = 0.8f;
    for (float TextSize : {0.17f, 0.25f, 0.3f}) {
      for (const char* Line : Lines) {
        glColor4f(1, 1, 1, 1);
        Font->Print(Line, TextSize, -0.95f, Y);
        Y -= 0.19f * TextSize + 0.01f;
      }
      Y -= 0.05f;
    }
    glFinish();
    const auto Png = Artifacts() / ("font_" + std::to_string(Size.first) + "x" +
                                    std::to_string(Size.second) + ".png");
    const auto Ppm = Artifacts() / "font.ppm";
    GL->SavePPM(Ppm.string().c_str());
    EXPECT_EQ(std::system(("convert '" + Ppm.string() + "' '" + Png.string() + "'").c_str()), 0);
    std::filesystem::remove(Ppm);
    TearDown();
    GL.reset();
  }
}

TEST_F(Screenshots, LevelStartMiddleAndWon) {
  Open(1024, 768);
  StartShowcase();
  Play->Step(59);  // the grid grows out of the ground
  Play->MoveMouse(QuadrantPoint(THop::ColPlus));
  Play->Step(1);  // the step that re-aims the piece
  EXPECT_GT(Shot("level_start"), 0.05);

  // Up the row to the raise cell, which lifts the sunken way to the exit,
  // then aim at the lower cell: its area lights up.
  Hops("C+ C+ C+ C+");
  EXPECT_EQ(Map->Cell(5, 5).Height, 1);
  Play->MoveMouse(QuadrantPoint(THop::ColPlus));
  Play->Step(240);  // stars come out
  EXPECT_TRUE(Map->Cell(2, 6).Highlighted);
  EXPECT_GT(LivingParticles(), 5);
  EXPECT_GT(Shot("level_middle"), 0.05);

  // Down to the exit within the limit.
  Hops("R+ R+ R+ R+ R+ C+ R+ C+");
  ASSERT_TRUE(LevelComplete);
  Play->Step(160);  // the grid flattens, the menu slides in
  EXPECT_TRUE(MainMenu->Visible);
  EXPECT_GT(Shot("level_won"), 0.05);
}
