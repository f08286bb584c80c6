// game_drawing_test.h -- a render test's fixture for whole game frames: a
// real OpenGL context of Width x Height, the run folder as the current
// directory, the level list, the menus and the game's drawing set up as the
// start-up does; afterwards the level in play and the font are let go and
// the previous directory comes back. A test starts its level through Play.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "game_drawing.h"
#include "gl_context.h"
#include "graphics/e_font.h"
#include "headless_play.h"
#include "menus/e_menus_actions.h"
#include "test_support.h"
#include "world/e_level.h"
#include "world/e_map.h"

namespace quendal::test {

class TGameDrawingTest : public ::testing::Test {
 protected:
  TGameDrawingTest(int Width, int Height) : GL{Width, Height}, Width(Width), Height(Height) {}
  void SetUp() override {
    ASSERT_TRUE(GL.Ok());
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
    std::filesystem::current_path(Previous);
  }
  TGLContext GL;
  std::unique_ptr<THeadlessPlay> Play;

 private:
  int Width, Height;
  std::filesystem::path Previous;
};

}  // namespace quendal::test
