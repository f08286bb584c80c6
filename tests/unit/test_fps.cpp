// The frame-rate counter: a one-second window that moves on by exactly
// 1000 ms, so a stall is caught up one frame at a time.
#include <gtest/gtest.h>

#include <cstdint>

#include "shell/e_main.h"
#include "shell/e_render.h"

using namespace quendal;

namespace {

void StartWindow(uint32_t Tick) {
  FpsTick = Tick;
  FrameCount = 0;
  FpsText.clear();
}

}  // namespace

TEST(UpdateFps, RefreshesAfterExactlyOneSecond) {
  StartWindow(5000);
  // 60 frames, the last at 5999: still within the first second.
  for (int i = 0; i < 60; i++) UpdateFpsAt(5000 + static_cast<uint32_t>(i) * 999 / 59);
  EXPECT_EQ(FrameTick, 5999u);
  EXPECT_EQ(FrameCount, 60);
  EXPECT_EQ(FpsText, "");
  UpdateFpsAt(6000);
  EXPECT_EQ(FpsText, "fps 61");
  EXPECT_EQ(FrameCount, 0);
  EXPECT_EQ(FpsTick, 6000u);
  UpdateFpsAt(6500);
  EXPECT_EQ(FpsText, "fps 61");  // kept until the next full second
  EXPECT_EQ(FrameCount, 1);
}

TEST(UpdateFps, CatchesUpAfterAStallOneFrameAtATime) {
  StartWindow(0);
  UpdateFpsAt(10);
  UpdateFpsAt(3500);  // a stall of three and a half seconds
  EXPECT_EQ(FpsText, "fps 2");
  EXPECT_EQ(FpsTick, 1000u);
  UpdateFpsAt(3510);
  EXPECT_EQ(FpsText, "fps 1");
  EXPECT_EQ(FpsTick, 2000u);
  UpdateFpsAt(3520);
  EXPECT_EQ(FpsTick, 3000u);
  UpdateFpsAt(3530);  // caught up: 3530 - 3000 < 1000
  EXPECT_EQ(FpsTick, 3000u);
  EXPECT_EQ(FrameCount, 1);
  EXPECT_EQ(FpsText, "fps 1");
}

TEST(UpdateFps, DifferenceIsSignedAcrossTheTickWrap) {
  StartWindow(0xFFFFFF00u);
  UpdateFpsAt(0xFFFFFFF0u);
  EXPECT_EQ(FpsText, "");
  UpdateFpsAt(0x000002E8u);  // 1000 ms after the start, past the wrap
  EXPECT_EQ(FpsText, "fps 2");
  EXPECT_EQ(FpsTick, 0x000002E8u);
  // A tick behind the window (negative as a signed difference) never counts
  // as a second.
  StartWindow(5000);
  UpdateFpsAt(4000);
  UpdateFpsAt(0x80000000u + 5000u);  // the most negative difference
  EXPECT_EQ(FpsText, "");
  EXPECT_EQ(FrameCount, 2);
}
