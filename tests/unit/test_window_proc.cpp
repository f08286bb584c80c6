// The window procedure turns window messages into the input state: the key
// table, the normalised cursor, the button flag, the quit flag, and the
// player's aim while a level is in play with the main menu hidden.
#include <gtest/gtest.h>

#include <cstdlib>

#include <cstring>
#include <vector>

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
    test::SetEnv("SDL_VIDEODRIVER", "offscreen", false);
}

intptr_t At(uint32_t X, uint32_t Y) { return static_cast<intptr_t>(X | (Y << 16)); }

// Drops whatever a test left in the message queue.
void DrainQueue() {
  TMessage Msg;
  while (PeekWindowMessage(Msg)) {
  }
}

class WindowProcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearInput();
    Mouse = TMouse{};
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

// What each message leaves for the next update step.
TEST_F(WindowProcTest, MessageTable) {
  struct {
    const char* What;
    uint32_t Message;
    uintptr_t WParam;
    intptr_t LParam;
    std::vector<uint32_t> Presses;  // the step's key presses afterwards
    bool Moved;                     // the step sees a move
    float X, Y;                     // the cursor afterwards
    bool Button, Quit;              // the step's button and QuitRequested afterwards
  } Cases[] = {
      {"key down", WM_KEYDOWN, VK_UP, 0, {VK_UP}, false, 0, 0, false, false},
      {"letter key down", WM_KEYDOWN, 'Q', 0, {'Q'}, false, 0, 0, false, false},
      {"key up", WM_KEYUP, VK_UP, 0, {}, false, 0, 0, false, false},
      {"system key", WM_SYSKEYDOWN, VK_F10, 0, {}, false, 0, 0, false, false},
      {"top-left corner", WM_MOUSEMOVE, 0, At(0, 0), {}, true, -1, 1, false, false},
      {"bottom-right corner", WM_MOUSEMOVE, 0, At(800, 600), {}, true, 1, -1, false, false},
      {"centre", WM_MOUSEMOVE, 0, At(400, 300), {}, true, 0, 0, false, false},
      {"quarter", WM_MOUSEMOVE, 0, At(200, 450), {}, true, -0.5f, -0.5f, false, false},
      {"button down", WM_LBUTTONDOWN, 1, At(10, 10), {}, false, 0, 0, true, false},
      {"button up", WM_LBUTTONUP, 0, At(10, 10), {}, false, 0, 0, false, false},
      {"end of session", WM_QUERYENDSESSION, 0, 0, {}, false, 0, 0, false, true},
      {"close", WM_CLOSE, 0, 0, {}, false, 0, 0, false, true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    SetUp();
    WindowProc(nullptr, C.Message, C.WParam, C.LParam);
    const TStepInput In = TakeStepInput();
    EXPECT_EQ(In.Presses, C.Presses);
    EXPECT_EQ(In.MouseMoved, C.Moved);
    EXPECT_FLOAT_EQ(In.Mouse.X, C.X);
    EXPECT_FLOAT_EQ(In.Mouse.Y, C.Y);
    EXPECT_EQ(In.Button, C.Button);
    EXPECT_EQ(QuitRequested, C.Quit);
    // Taken once: the next step sees no press and no move.
    const TStepInput Next = TakeStepInput();
    EXPECT_TRUE(Next.Presses.empty());
    EXPECT_FALSE(Next.MouseMoved);
  }
}

TEST_F(WindowProcTest, EveryKeyDownIsAPressTheRepeatsToo) {
  for (int i = 0; i < 5; i++) WindowProc(nullptr, WM_KEYDOWN, VK_SPACE, 0);
  WindowProc(nullptr, WM_KEYUP, VK_SPACE, 0);
  EXPECT_EQ(TakeStepInput().Presses, std::vector<uint32_t>(5, VK_SPACE));
}

TEST_F(WindowProcTest, PressesBetweenTwoStepsAreBounded) {
  for (size_t i = 0; i < MaxPressesPerStep + 10; i++) WindowProc(nullptr, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(TakeStepInput().Presses.size(), MaxPressesPerStep);
}

// A click whose press and release both come between two steps counts as
// pressed for the next step, and for that step only; a held button stays
// pressed from step to step.
TEST_F(WindowProcTest, AClickBetweenTwoStepsIsSeenByTheNextStep) {
  WindowProc(nullptr, WM_LBUTTONDOWN, 1, At(10, 10));
  WindowProc(nullptr, WM_LBUTTONUP, 0, At(10, 10));
  EXPECT_TRUE(TakeStepInput().Button);
  EXPECT_FALSE(TakeStepInput().Button);
  WindowProc(nullptr, WM_LBUTTONDOWN, 1, At(10, 10));
  EXPECT_TRUE(TakeStepInput().Button);
  EXPECT_TRUE(TakeStepInput().Button);
  WindowProc(nullptr, WM_LBUTTONUP, 0, At(10, 10));
  EXPECT_FALSE(TakeStepInput().Button);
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

// A mouse move changes nothing in the level by itself: the next update step
// re-aims the piece (and moves the highlight), and only while a level is in
// play and the main menu is hidden.
TEST_F(WindowProcTest, MouseMovesReachThePlayerAtTheNextStepOnlyDuringPlay) {
  test::TTempDir Dir;
  const std::string File = Dir.Write("aim.txt", Level);
  Dir.Chdir();
  LoadMenus();  // empty pages: there are no menu files here
  struct {
    const char* What;
    bool Level;
    bool MenuVisible;
    bool Reaches;
  } Cases[] = {
      {"no level", false, false, false},
      {"playing, menu hidden", true, false, true},
      {"paused: menu shown", true, true, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    EndLevel();
    ClearInput();
    if (C.Level) {
      ASSERT_TRUE(StartLevel(File));
      ASSERT_EQ(Player->AimRow, 0);
      ASSERT_EQ(Player->AimCol, 0);
    }
    MainMenu->Visible = C.MenuVisible;
    // The upper-left quadrant aims along the columns.
    WindowProc(nullptr, WM_MOUSEMOVE, 0, At(100, 100));
    EXPECT_LT(Mouse.X, 0);
    EXPECT_GT(Mouse.Y, 0);
    if (!C.Level) continue;
    EXPECT_EQ(Player->AimCol, 0) << "the move alone re-aimed the piece";
    UpdateGame(StepMilliseconds, TakeStepInput());
    EXPECT_EQ(Player->AimCol, C.Reaches ? 1 : 0);
    EXPECT_EQ(Player->AimRow, 0);
  }
}

// A zero-length click at rest, given to the main loop's step, hops.
TEST_F(WindowProcTest, AZeroLengthClickHops) {
  test::TTempDir Dir;
  ASSERT_TRUE(StartLevel(Dir.Write("aim.txt", Level)));
  Dir.Chdir();
  LoadMenus();
  MainMenu->Visible = false;
  UpdateGame(StepMilliseconds, TakeStepInput());  // the piece lands on its start
  ASSERT_EQ(Player->VerticalSpeed, 0.0f);
  WindowProc(nullptr, WM_MOUSEMOVE, 0, At(100, 100));
  WindowProc(nullptr, WM_LBUTTONDOWN, 1, At(100, 100));
  WindowProc(nullptr, WM_LBUTTONUP, 0, At(100, 100));
  UpdateGame(StepMilliseconds, TakeStepInput());
  EXPECT_GT(Player->VerticalSpeed, 0.0f);
  EXPECT_EQ(Player->Col, 2);
  for (int i = 0; i < 40; i++) UpdateGame(StepMilliseconds, TakeStepInput());
  EXPECT_EQ(Player->VerticalSpeed, 0.0f);
  EXPECT_EQ(Player->Col, 2) << "one click, one hop";
}

}  // namespace
