// The window procedure turns window messages into the input state: the key
// table, the normalised cursor, the button flag, the quit flag, and the
// player's aim while a level is in play with the main menu hidden.
#include <gtest/gtest.h>

#include <cstdlib>

#include <cstring>

#include "common/e_input.h"
#include "graphics/e_screen.h"
#include "menus/e_menu.h"
#include "menus/e_menus_actions.h"
#include "platform/p_window.h"
#include "platform/p_window_testing.h"
#include "shell/e_main.h"
#include "shell/e_system.h"
#include "test_support.h"
#include "world/e_level.h"
#include "world/e_player.h"

using namespace quendal;

namespace {

// Without a display, the test's window is made by SDL's offscreen driver,
// which the game uses only when it is asked for by name.
void UseOffscreenWithoutDisplay() {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
}

intptr_t At(uint32_t X, uint32_t Y) { return static_cast<intptr_t>(X | (Y << 16)); }

// Everything a message can change, for comparing one state with another.
struct TInput {
  bool Keys[256];
  float MouseX, MouseY;
  bool MouseDown, QuitRequested;
};

TInput Input() {
  TInput S;
  std::memcpy(S.Keys, quendal::Keys, sizeof S.Keys);
  S.MouseX = Mouse.X;
  S.MouseY = Mouse.Y;
  S.MouseDown = quendal::MouseDown;
  S.QuitRequested = quendal::QuitRequested;
  return S;
}

// Drops whatever a test left in the message queue.
void DrainQueue() {
  TMessage Msg;
  while (PeekWindowMessage(Msg)) {
  }
}

class WindowProcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(Keys, 0, sizeof Keys);
    Mouse = TMouse{};
    MouseDown = false;
    QuitRequested = false;
    Screen.Width = 800;
    Screen.Height = 600;
    EndLevel();
    MainMenu = nullptr;
    DrainQueue();
  }
  void TearDown() override {
    EndLevel();
    MainMenu = nullptr;
    QuitRequested = false;
    DrainQueue();
  }
};

TEST_F(WindowProcTest, MessageTable) {
  struct {
    const char* What;
    uint32_t Message;
    uintptr_t WParam;
    intptr_t LParam;
    uint32_t Key;       // the key entry to look at
    bool KeyDown;       // its state afterwards
    float X, Y;         // Mouse afterwards
    bool Button, Quit;  // MouseDown and QuitRequested afterwards
  } Cases[] = {
      {"key down", WM_KEYDOWN, VK_UP, 0, VK_UP, true, 0, 0, false, false},
      {"letter key down", WM_KEYDOWN, 'Q', 0, 'Q', true, 0, 0, false, false},
      {"key up", WM_KEYUP, VK_UP, 0, VK_UP, false, 0, 0, false, false},
      {"system key", WM_SYSKEYDOWN, VK_F10, 0, VK_F10, false, 0, 0, false, false},
      {"top-left corner", WM_MOUSEMOVE, 0, At(0, 0), 0, false, -1, 1, false, false},
      {"bottom-right corner", WM_MOUSEMOVE, 0, At(800, 600), 0, false, 1, -1, false, false},
      {"centre", WM_MOUSEMOVE, 0, At(400, 300), 0, false, 0, 0, false, false},
      {"quarter", WM_MOUSEMOVE, 0, At(200, 450), 0, false, -0.5f, -0.5f, false, false},
      {"button down", WM_LBUTTONDOWN, 1, At(10, 10), 0, false, 0, 0, true, false},
      {"button up", WM_LBUTTONUP, 0, At(10, 10), 0, false, 0, 0, false, false},
      {"end of session", WM_QUERYENDSESSION, 0, 0, 0, false, 0, 0, false, true},
      {"close", WM_CLOSE, 0, 0, 0, false, 0, 0, false, true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    SetUp();
    if (C.Message == WM_KEYUP) Keys[C.Key] = true;
    if (C.Message == WM_LBUTTONUP) MouseDown = true;
    const TInput Before = Input();
    WindowProc(nullptr, C.Message, C.WParam, C.LParam);
    const TInput After = Input();
    EXPECT_EQ(After.Keys[C.Key], C.KeyDown);
    for (int k = 0; k < 256; k++) {
      if (k == static_cast<int>(C.Key)) continue;
      EXPECT_EQ(After.Keys[k], Before.Keys[k]) << "key " << k;
    }
    if (C.Message == WM_MOUSEMOVE) {
      EXPECT_FLOAT_EQ(After.MouseX, C.X);
      EXPECT_FLOAT_EQ(After.MouseY, C.Y);
    } else {
      EXPECT_EQ(After.MouseX, Before.MouseX);
      EXPECT_EQ(After.MouseY, Before.MouseY);
    }
    EXPECT_EQ(After.MouseDown, C.Button);
    EXPECT_EQ(After.QuitRequested, C.Quit);
  }
}

TEST_F(WindowProcTest, HeldKeyRepeatsStayDownUntilReleased) {
  for (int i = 0; i < 5; i++) {
    WindowProc(nullptr, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(Keys[VK_SPACE]);
  }
  WindowProc(nullptr, WM_KEYUP, VK_SPACE, 0);
  EXPECT_FALSE(Keys[VK_SPACE]);
}

TEST_F(WindowProcTest, PositionsAreReadAsUnsignedSixteenBits) {
  // Only the low 16 bits of each half count, read without sign.
  WindowProc(nullptr, WM_MOUSEMOVE, 0, At(0xFFFF, 0) | (intptr_t{1} << 40));
  EXPECT_FLOAT_EQ(Mouse.X, 65535.0f / 800 * 2 - 1);
  EXPECT_FLOAT_EQ(Mouse.Y, 1.0f);
}

TEST_F(WindowProcTest, DestroyPostsTheQuitMessage) {
  EXPECT_EQ(WindowProc(nullptr, WM_DESTROY, 0, 0), 0);
  TMessage Msg;
  ASSERT_TRUE(PeekWindowMessage(Msg));
  EXPECT_EQ(Msg.Message, static_cast<uint32_t>(WM_QUIT));
  EXPECT_EQ(Msg.WParam, 0u);
  EXPECT_FALSE(QuitRequested);  // the main loop sets it when it takes WM_QUIT
}

TEST_F(WindowProcTest, EndOfSessionIsAllowed) {
  EXPECT_EQ(WindowProc(nullptr, WM_QUERYENDSESSION, 0, 0), 1);
  EXPECT_TRUE(QuitRequested);
}

// A real window: closing it destroys it through the default handling, whose
// WM_DESTROY queues the quit message for the main loop.
TEST_F(WindowProcTest, CloseDestroysTheWindowAndQueuesQuit) {
  UseOffscreenWithoutDisplay();
  PWindow* Window = CreateMainWindow();
  ASSERT_NE(Window, nullptr) << "no window could be made";
  EXPECT_GE(WindowDepthBits(Window), 16);
  TMessage Close;
  Close.Window = Window;
  Close.Message = WM_CLOSE;
  PostWindowMessage(Close);
  bool SawQuit = false;
  TMessage Msg;
  while (PeekWindowMessage(Msg)) {
    if (Msg.Message == WM_QUIT) SawQuit = true;
    DispatchWindowMessage(Msg);
  }
  EXPECT_TRUE(QuitRequested);
  EXPECT_FALSE(WindowExists(Window));
  EXPECT_TRUE(SawQuit);
  // Shut-down steps on the destroyed window do nothing.
  SwapWindowBuffers(Window);
  MoveGameWindow(Window, 0, 0, 640, 480);
  RestoreDesktopMode(Window);
  DestroyGameWindow(Window);
  EXPECT_FALSE(WindowExists(Window));
}

const char* Level = "aim\n-\n9\n0\n3 3\n-\n   1.0  1.0  1.0\n   1.0  1P0  1.0\n   1.0  1.0  1E0\n";

// Mouse moves re-aim the piece only while a level is in play and the main
// menu is hidden.
TEST_F(WindowProcTest, MouseMovesReachThePlayerOnlyDuringPlay) {
  test::TTempDir Dir;
  const std::string File = Dir.Write("aim.txt", Level);
  TMenu Menu;
  struct {
    const char* What;
    bool Level;
    TMenu* Main;
    bool MenuVisible;
    bool Reaches;
  } Cases[] = {
      {"no level", false, nullptr, false, false},
      {"playing, no menu page yet", true, nullptr, false, true},
      {"playing, menu hidden", true, &Menu, false, true},
      {"paused: menu shown", true, &Menu, true, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    EndLevel();
    if (C.Level) {
      ASSERT_TRUE(StartLevel(File));
      ASSERT_EQ(Player->AimRow, 0);
      ASSERT_EQ(Player->AimCol, 0);
    }
    Menu.Visible = C.MenuVisible;
    MainMenu = C.Main;
    // The upper-left quadrant aims along the columns.
    WindowProc(nullptr, WM_MOUSEMOVE, 0, At(100, 100));
    EXPECT_LT(Mouse.X, 0);
    EXPECT_GT(Mouse.Y, 0);
    if (C.Level) {
      EXPECT_EQ(Player->AimCol, C.Reaches ? 1 : 0);
      EXPECT_EQ(Player->AimRow, 0);
    }
  }
}

}  // namespace
