// The console model: the behaviours that decide what every screen looks like.
#include "shell/console.hpp"

#include <gtest/gtest.h>

#include "shell/program_stop.hpp"
#include "tests/support/headless.hpp"

namespace pwk {
namespace {

using testing::HeadlessConsole;

TEST(ConsoleViewport, InvalidViewportChangesNothing) {
  HeadlessConsole h;
  h.console.MoveTo(10, 5);
  h.console.SetViewport(0, 1, 80, 3);
  EXPECT_EQ(h.console.Viewport(), (Rect{1, 1, 80, 25}));
  EXPECT_EQ(h.console.CursorColumn(), 10);
  h.console.SetBackground(kBlue);
  h.console.ClearViewport();
  EXPECT_EQ(h.At(80, 25).attr.bg, kBlue);
}

}  // namespace
}  // namespace pwk
