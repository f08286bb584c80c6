// The display modes: the list built from the display's settings, its
// default, and applying a mode to the window and the display. The display is
// a table installed by each test.
#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "graphics/e_screen.h"
#include "platform/p_window.h"
#include "platform/p_window_testing.h"
#include "shell/e_system.h"

#include "test_support.h"

using namespace quendal;

namespace {

// Without a display, the test's window is made by SDL's offscreen driver,
// which the game uses only when it is asked for by name.
void UseOffscreenWithoutDisplay() {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    test::SetEnv("SDL_VIDEODRIVER", "offscreen", false);
}

TDisplayTableEntry Mode(int32_t W, int32_t H, int32_t Bits, bool Passes = true,
                        int32_t Hz = 60) {
  TDisplayTableEntry E;
  E.Setting = {W, H, Bits, Hz};
  E.Passes = Passes;
  return E;
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen = TScreen{};
    Table.Desktop = {1024, 768, 32, 60};
    Table.Current = Table.Desktop;
    InstallDisplayTable(&Table);
  }
  void TearDown() override {
    InstallDisplayTable(nullptr);
    if (WindowHandle) DestroyGameWindow(WindowHandle);
    WindowHandle = nullptr;
    Screen = TScreen{};
  }
  TDisplayTable Table;
};

TEST_F(ScreenTest, ModeLists) {
  struct {
    const char* What;
    std::vector<TDisplayTableEntry> Entries;
    std::vector<std::string> Labels;
    int32_t Index;
  } Cases[] = {
      {"four sizes at two depths",
       {Mode(640, 480, 16), Mode(640, 480, 32), Mode(800, 600, 16), Mode(800, 600, 32),
        Mode(1024, 768, 16), Mode(1024, 768, 32), Mode(1280, 1024, 16), Mode(1280, 1024, 32)},
       {"640x480", "800x600", "1024x768", "1280x1024"},
       3},
      {"too narrow or too low",
       {Mode(600, 800, 32), Mode(639, 480, 32), Mode(640, 479, 32), Mode(1024, 400, 32),
        Mode(640, 480, 32)},
       {"640x480"},
       1},
      {"a size whose first entry fails the test switch",
       {Mode(800, 600, 16, false), Mode(640, 480, 32), Mode(800, 600, 32)},
       {"640x480", "800x600"},
       2},
      {"a size whose entries all fail",
       {Mode(640, 480, 32), Mode(800, 600, 16, false), Mode(800, 600, 32, false)},
       {"640x480"},
       1},
      {"no size within 1024 x 768: the first listed",
       {Mode(1280, 1024, 32), Mode(1600, 1200, 32), Mode(1025, 768, 32)},
       {"1280x1024", "1600x1200", "1025x768"},
       1},
      {"the default is the last fitting one in list order",
       {Mode(1024, 768, 32), Mode(1280, 720, 32), Mode(800, 600, 32), Mode(1920, 1080, 32)},
       {"1024x768", "1280x720", "800x600", "1920x1080"},
       3},
      {"other refresh rates of a listed size",
       {Mode(640, 480, 32, true, 60), Mode(640, 480, 32, true, 75), Mode(720, 480, 32)},
       {"640x480", "720x480"},
       2},
      {"nothing usable", {Mode(320, 240, 32), Mode(640, 480, 32, false)}, {}, 0},
      {"no modes at all", {}, {}, 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    Table.Entries = C.Entries;
    EnumDisplayModes(Screen);
    EXPECT_EQ(Screen.Modes.Items, C.Labels);
    EXPECT_EQ(Screen.Modes.Index, C.Index);
    EXPECT_EQ(Table.InFullscreen, false);  // building the list changes nothing
  }
}

TEST_F(ScreenTest, LabelsMatchTheirSizes) {
  Table.Entries = {Mode(640, 480, 32), Mode(800, 600, 32), Mode(1280, 1024, 32)};
  EnumDisplayModes(Screen);
  EXPECT_EQ(ModeSize(1).Width, 640);
  EXPECT_EQ(ModeSize(2).Height, 600);
  EXPECT_EQ(ModeSize(3).Width, 1280);
  EXPECT_EQ(ModeSize(3).Height, 1024);
  EXPECT_EQ(ModeSize(0).Width, 0);  // outside the list
  EXPECT_EQ(ModeSize(4).Height, 0);
}

TEST_F(ScreenTest, FullScreenSwitchesTheDisplay) {
  Table.Entries = {Mode(640, 480, 32), Mode(800, 600, 32), Mode(1024, 768, 32)};
  EnumDisplayModes(Screen);
  Screen.Modes.Index = 2;
  ApplyScreenMode(Screen);
  EXPECT_EQ(Screen.Width, 800);
  EXPECT_EQ(Screen.Height, 600);
  EXPECT_EQ(Screen.Aspect, static_cast<float>(800.0 / 600.0));
  EXPECT_TRUE(Table.InFullscreen);
  EXPECT_EQ(Table.Current.Width, 800);
  EXPECT_EQ(Table.Current.Height, 600);
  EXPECT_EQ(Table.Current.BitsPerPixel, 32);
  // Shut-down clears the flag and the desktop comes back.
  Screen.Fullscreen = false;
  SetDisplayMode(Screen);
  EXPECT_FALSE(Table.InFullscreen);
  EXPECT_EQ(Table.Current.Width, 1024);
  EXPECT_EQ(Table.Restores, 1);
}

TEST_F(ScreenTest, WindowedKeepsTheDesktopMode) {
  Table.Entries = {Mode(640, 480, 32), Mode(800, 600, 32)};
  EnumDisplayModes(Screen);
  Screen.Modes.Index = 1;
  Screen.Fullscreen = false;
  ApplyScreenMode(Screen);
  EXPECT_EQ(Screen.Width, 640);
  EXPECT_EQ(Screen.Height, 480);
  EXPECT_EQ(Table.Changes, 0);
  EXPECT_EQ(Table.Restores, 1);
  EXPECT_EQ(Table.Current.Width, 1024);
}

// The full-screen depth is asked for as it is: a display without 32-bit
// modes refuses, and the game still takes the size.
TEST_F(ScreenTest, ARefusedSwitchLeavesTheDisplayAsItWas) {
  Table.Entries = {Mode(640, 480, 16), Mode(800, 600, 16)};
  EnumDisplayModes(Screen);
  ASSERT_EQ(Screen.Modes.Index, 2);
  ApplyScreenMode(Screen);
  EXPECT_EQ(Table.Changes, 1);
  EXPECT_FALSE(Table.InFullscreen);
  EXPECT_EQ(Table.Current.Width, 1024);
  EXPECT_EQ(Screen.Width, 800);
  EXPECT_EQ(Screen.Height, 600);
}

TEST_F(ScreenTest, NoListedModeRunsInADesktopSizedWindow) {
  Table.Desktop = {1280, 720, 32, 60};
  Table.Entries = {Mode(320, 200, 32)};
  EnumDisplayModes(Screen);
  ASSERT_EQ(Screen.Modes.Index, 0);
  ApplyScreenMode(Screen);
  EXPECT_EQ(Screen.Width, 1280);
  EXPECT_EQ(Screen.Height, 720);
  EXPECT_EQ(Screen.Aspect, static_cast<float>(1280.0 / 720.0));
  EXPECT_EQ(Table.Changes, 0);  // nothing to switch to, even in full screen
  EXPECT_TRUE(Screen.Fullscreen);  // the player's choice is kept for the file
  // An index past the list is no mode either.
  Screen.Modes.Index = 5;
  ApplyScreenMode(Screen);
  EXPECT_EQ(Screen.Width, 1280);
}

// A real window takes the mode's size at (0, 0), whether or not the display
// accepts the switch.
TEST_F(ScreenTest, TheWindowTakesTheModeSize) {
  UseOffscreenWithoutDisplay();
  WindowHandle = CreateMainWindow();
  ASSERT_NE(WindowHandle, nullptr) << "no window could be made";
  Table.Entries = {Mode(640, 480, 32), Mode(800, 600, 32, true), Mode(1024, 768, 32)};
  EnumDisplayModes(Screen);
  struct {
    int32_t Index;
    bool Fullscreen;
    bool Refuse;
    int32_t W, H;         // the window afterwards
    int32_t DisplayWidth;  // the display's mode afterwards
    bool InFullscreen;
  } Cases[] = {
      {2, true, false, 800, 600, 800, true},
      {1, true, true, 640, 480, 800, true},  // refused: the display stays as it was
      {3, false, false, 1024, 768, 1024, false},
      {1, false, false, 640, 480, 1024, false},
      {1, true, false, 640, 480, 640, true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Index);
    for (auto& E : Table.Entries) E.Passes = !C.Refuse;
    Screen.Modes.Index = C.Index;
    Screen.Fullscreen = C.Fullscreen;
    ApplyScreenMode(Screen);
    int32_t X = -1, Y = -1, W = 0, H = 0;
    ASSERT_TRUE(GetGameWindowRect(WindowHandle, X, Y, W, H));
    EXPECT_EQ(X, 0);
    EXPECT_EQ(Y, 0);
    EXPECT_EQ(W, C.W);
    EXPECT_EQ(H, C.H);
    EXPECT_EQ(Table.Current.Width, C.DisplayWidth);
    EXPECT_EQ(Table.InFullscreen, C.InFullscreen);
  }
}

}  // namespace
