#include "app/dialogs/resizedlgbase.h"

#include <gtest/gtest.h>

namespace resizedlgbase_test {

TEST(ResizeDlgBase, AnchorsMoveOrGrowEachAxis) {
  const RECT start{10, 20, 110, 70};
  struct Case {
    uint32_t anchors;
    RECT want;  // after the client grew by 30 across and 5 down
  };
  const Case cases[] = {
      {0xF, {10, 20, 140, 75}},                                        // grows both ways
      {0xE, {40, 20, 140, 75}},                                        // follows the right edge, grows down
      {0xC, {40, 25, 140, 75}},                                        // follows the bottom right corner
      {RESIZE_LEFT | RESIZE_TOP, {10, 20, 110, 70}},                   // stays
      {0x0, {10, 20, 140, 75}},                                        // unanchored: the far edges follow
      {RESIZE_LEFT | RESIZE_BOTTOM, {10, 25, 110, 75}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.anchors);
    const RECT r = ucwAnchoredRect(start, 30, 5, c.anchors);
    EXPECT_EQ(r.left, c.want.left);
    EXPECT_EQ(r.top, c.want.top);
    EXPECT_EQ(r.right, c.want.right);
    EXPECT_EQ(r.bottom, c.want.bottom);
  }
  // Shrinking is the same rule backwards.
  const RECT back = ucwAnchoredRect(ucwAnchoredRect(start, 30, 5, 0xC), -30, -5, 0xC);
  EXPECT_EQ(back.left, start.left);
  EXPECT_EQ(back.bottom, start.bottom);
}

}  // namespace resizedlgbase_test
