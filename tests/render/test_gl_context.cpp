// The render tests' context is a real one: it clears and reads back.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "gl_context.h"

using quendal::test::TGLContext;

TEST(GLContext, ClearsAndReadsBack) {
  TGLContext GL(64, 32);
  ASSERT_TRUE(GL.Ok());
  glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  const auto P = GL.Pixel(10, 10);
  EXPECT_EQ(P.R, 255);
  EXPECT_NEAR(P.G, 128, 1);
  EXPECT_EQ(P.B, 0);
}
