// The game allocates nothing in a frame of play or of the menu: the update
// step and the frame drawn through the game's own BeginFrame and
// RenderScene, in a real OpenGL context, once the first frames have made
// what they make (the renderer's shaders, the texts' first strings). Every
// C++ allocation of the test program is counted, the renderer's own
// included, so a frame that builds a string or grows a vector fails here.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "game_drawing.h"
#include "game_drawing_test.h"
#include "gl_context.h"
#include "graphics/e_font.h"
#include "headless_play.h"
#include "menus/e_menu.h"
#include "menus/e_menus_actions.h"
#include "shell/e_main.h"
#include "test_support.h"
#include "world/e_level.h"
#include "world/e_map.h"

static std::atomic<long> Allocations{0};
// GCC takes the malloc/free pair behind these replacements for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t Size) {
  Allocations++;
  if (void* p = std::malloc(Size ? Size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t Size) {
  Allocations++;
  if (void* p = std::malloc(Size ? Size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept {
  Allocations++;
  return std::malloc(Size ? Size : 1);
}
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept {
  Allocations++;
  return std::malloc(Size ? Size : 1);
}
// Every form of delete frees with free: under AddressSanitizer a block that
// the renderer got from one of the new operators above and gave back through
// a form left to the sanitizer would be reported as a mismatch.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using namespace quendal;
using namespace quendal::test;

namespace {

constexpr int W = 640, H = 480;

class FrameAllocations : public TGameDrawingTest {
 protected:
  FrameAllocations() : TGameDrawingTest(W, H) {}
  // Allocations over Count steps and frames, after as many to warm up.
  long Over(int Count) {
    for (int i = 0; i < Count; i++) UpdateGame(StepMilliseconds), DrawGameFrame();
    const long Start = Allocations;
    for (int i = 0; i < Count; i++) UpdateGame(StepMilliseconds), DrawGameFrame();
    return Allocations - Start;
  }
};

}  // namespace

TEST_F(FrameAllocations, NoneInTheMenu) {
  ASSERT_TRUE(MainMenu->Visible);
  EXPECT_EQ(Over(40), 0);
}

TEST_F(FrameAllocations, NoneInALevelWithItsStarsOut) {
  Play = std::make_unique<THeadlessPlay>();
  ASSERT_TRUE(Play->Start("maps/05-high-country/06-the-far-door.txt"));
  Play->Step(240);  // the grid grown and the stars out
  ASSERT_TRUE(InGame);
  EXPECT_EQ(Over(40), 0);
}

// The counter sees what the game's frame would allocate: a text longer than
// a string holds in place, made as the frame's counter text is.
TEST_F(FrameAllocations, TheCounterSeesAStringTheFrameWouldMake) {
  const long Start = Allocations;
  FpsText = "fps " + std::string(40, '9');
  EXPECT_GT(Allocations - Start, 0);
}
