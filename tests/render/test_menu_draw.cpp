// The menus on screen: the main page at rest with the game's own menu files
// and font, read back by pixels. The title and the highlighted entry are
// golden yellow (the title's a white), every other entry white.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "common/e_clock.h"
#include "common/e_types.h"
#include "gl_context.h"
#include "graphics/e_font.h"
#include "menus/e_menu.h"
#include "menus/e_menus_actions.h"
#include "shell/e_main.h"
#include "sound/e_sound.h"
#include "test_support.h"

using namespace quendal;
using quendal::test::RunDir;
using quendal::test::TGLContext;
using quendal::test::TPixel;

namespace {

constexpr int ViewWidth = 800;
constexpr int ViewHeight = 600;

// A TotalTime at which every glyph of the main page's entries (phases 1 to 13)
// and of the title rests on its line: cos(0.004 t + 0.2 phase) <= 0 for all.
constexpr float RestingTime = 425.0f;

enum TShade { shNone, shGold, shWhite, shOther };

// Text is drawn on black, so an edge pixel is its colour times its coverage;
// the ratios of the channels tell the colour. Faint edge pixels are not
// judged.
TShade ShadeOf(const TPixel& P) {
  if (std::max({P.R, P.G, P.B}) < 120) return shNone;
  if (P.R < 120) return shOther;
  const float G = P.G / static_cast<float>(P.R), B = P.B / static_cast<float>(P.R);
  if (G > 0.7f && G < 0.9f && B < 0.25f) return shGold;
  if (G > 0.9f && B > 0.9f) return shWhite;
  return shOther;
}

struct TCount {
  int Gold = 0, White = 0, Other = 0;
};

// Counts the shades in the overlay rectangle (X0, Y0) .. (X1, Y1), in the
// units of the flat projection (-1 .. 1, y up).
TCount CountShades(const TGLContext& GL, float X0, float Y0, float X1, float Y1) {
  TCount Count;
  const int PX0 = static_cast<int>((X0 + 1) / 2 * ViewWidth);
  const int PX1 = static_cast<int>((X1 + 1) / 2 * ViewWidth);
  const int PY0 = static_cast<int>((Y0 + 1) / 2 * ViewHeight);
  const int PY1 = static_cast<int>((Y1 + 1) / 2 * ViewHeight);
  for (int Y = PY0; Y <= PY1; Y++)
    for (int X = PX0; X <= PX1; X++) {
      const TShade S = ShadeOf(GL.Pixel(X, Y));
      Count.Gold += S == shGold;
      Count.White += S == shWhite;
      Count.Other += S == shOther;
    }
  return Count;
}

// The flat overlay projection the frame draws the menus in.
void FlatProjection() {
  glViewport(0, 0, ViewWidth, ViewHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1, 1, -1, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
}

class MenuDraw : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GL.Ok());
    Previous = std::filesystem::current_path();
    std::filesystem::current_path(RunDir());  // the shipped menus and font
    Font = std::make_unique<TFont>("textures/font.fnt");
    ASSERT_NE(Font->Texture, 0u) << "no font file in the run folder";
    SoundOn = false;
    LoadMenus();
  }
  void TearDown() override {
    Font.reset();
    std::filesystem::current_path(Previous);
  }

  TGLContext GL{ViewWidth, ViewHeight};
  std::filesystem::path Previous;
};

TEST_F(MenuDraw, MainPageAtRestTitleAndHighlightGoldenOthersWhite) {
  for (int I = 0; I < 40; I++) UpdateMenus(StepMilliseconds);
  ASSERT_EQ(MainMenu->Position.Y, -0.1f);
  ASSERT_EQ(MainMenu->Elements.size(), 6u);
  TotalTime = RestingTime;
  FlatProjection();
  DrawMenus();
  if (HasFailure()) GL.SavePPM("menu_draw_main.ppm");

  // Entry i rests with its text centred at y = -0.6 - 0.05 i; its glyphs
  // are 0.05 high and 0.03 apart from x = -0.9 on.
  const float Left = -0.93f, Right = -0.9f + 13 * 0.03f;
  for (int I = 0; I < 6; I++) {
    SCOPED_TRACE(testing::Message() << "entry " << I << " "
                                    << MainMenu->Elements[I]->Caption);
    const float Y = -0.6f - 0.05f * I;
    const TCount C = CountShades(GL, Left, Y - 0.02f, Right, Y + 0.02f);
    if (I == 2) {
      EXPECT_GT(C.Gold, 40);
      EXPECT_EQ(C.White, 0);
    } else {
      EXPECT_GT(C.White, 40);
      EXPECT_EQ(C.Gold, 0);
    }
    EXPECT_EQ(C.Other, 0);
  }
  // The captions stay clear of the sub-pages, which start at x = -0.5.
  const TCount Beside = CountShades(GL, -0.5f, -0.9f, 1.0f, -0.5f);
  EXPECT_EQ(Beside.Gold + Beside.White + Beside.Other, 0);

  // The title, at size 0.3 centred on y = 0.6: q u e n d golden, a white, l golden.
  const float Advance = 0.036f;
  const auto Glyph = [&](int K) {
    const float X = -0.9f + Advance * K;
    return CountShades(GL, X - 0.012f, 0.58f, X + 0.012f, 0.62f);
  };
  for (int K : {0, 1, 2, 3, 4, 6}) {
    SCOPED_TRACE(testing::Message() << "title glyph " << K);
    EXPECT_GT(Glyph(K).Gold, 5);
    EXPECT_EQ(Glyph(K).White, 0);
  }
  EXPECT_GT(Glyph(5).White, 5);
  EXPECT_EQ(Glyph(5).Gold, 0);
}

TEST_F(MenuDraw, TitleLeavesThroughTheTopAsTheMainPageHides) {
  MainMenu->Visible = false;
  for (int I = 0; I < 40; I++) UpdateMenus(StepMilliseconds);
  ASSERT_EQ(MainMenu->Position.Y, -0.7f);
  TotalTime = RestingTime;
  FlatProjection();
  DrawMenus();
  const TCount All = CountShades(GL, -1, -1, 0.999f, 0.999f);
  EXPECT_EQ(All.Gold + All.White + All.Other, 0);
}

TEST_F(MenuDraw, ChoiceWithoutACurrentItemDrawsNothing) {
  TSelect Empty;
  TSelect One{{"800x600"}, 1};
  struct Case {
    const TSelect* List;
    bool Drawn;
  } Cases[] = {{&Empty, false}, {&One, true}};
  for (const Case& C : Cases) {
    FlatProjection();
    TMenuElement E;
    E.Caption = "caption";
    E.Bind(C.List);
    E.UpdateColor(false);
    E.Draw();
    const TCount All = CountShades(GL, -1, -1, 0.999f, 0.999f);
    EXPECT_EQ(All.White > 0, C.Drawn);
  }
}

}  // namespace
