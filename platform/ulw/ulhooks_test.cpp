/*
 * Checks the defaults, the installed procedures and the return to the defaults, which also leaves
 * the shared pointers as found.
 */
#include "platform/ulw/ulhooks.h"

#include <gtest/gtest.h>

namespace {

// Answers 0x8000 rather than 1 to show that ulGetKeyState reduces it to 1.
int ShiftDown(int vk) { return vk == 16 ? 0x8000 : 0; }
int Stop() { return 1; }

TEST(UlHooks, DefaultsUntilTheWindowSystemFillsThemIn) {
  EXPECT_EQ(ulGetKeyState(16), 0);
  EXPECT_EQ(ulAbort(), 0);
  EXPECT_EQ(ulAbortEx(), 0);

  ulSetKeyStateProc(ShiftDown);
  ulSetAbortProcs(nullptr, Stop);
  EXPECT_EQ(ulGetKeyState(16), 1);
  EXPECT_EQ(ulGetKeyState(32), 0);
  EXPECT_EQ(ulAbort(), 0);
  EXPECT_NE(ulAbortEx(), 0);

  ulSetKeyStateProc(nullptr);
  ulSetAbortProcs(nullptr, nullptr);
  EXPECT_EQ(ulGetKeyState(16), 0);
  EXPECT_EQ(ulAbortEx(), 0);
}

}  // namespace
