/*
 * Checks the handle cursors as plain resource numbers over view angles and mirrorings, then the
 * defaults of a bare control. The tables hold expected cursors in handle order, and the Cursors
 * helper turns the filled resource ids into a comparable array.
 */
#include "app/canvas/bitmapcontrol.h"

#include <gtest/gtest.h>

#include <array>

#include "app/controls/resourceid.h"

namespace bitmapcontrol_test {

std::array<int, 8> Cursors(int angle, int mirrorH, int mirrorV) {
  CResourceID ids[8];
  EXPECT_EQ(CBitmapControl::SetResizeCursors(ids, angle, mirrorH, mirrorV), 1);
  std::array<int, 8> out{};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(ids[i].IsFromResLib(), 1);
    out[static_cast<size_t>(i)] = ids[i].GetID();
  }
  return out;
}

// The angles sit on both sides of the octant edges: 22 gives 44 / 45 = 0 and 23 gives 45 / 45 = 1,
// while 337 gives 359 / 45 = 7, which is turn 3, and 338 is back at turn 0.
TEST(CBitmapControl, ResizeCursorsTurnWithTheViewInOctants) {
  struct Case {
    int angle;
    std::array<int, 4> firstFour;  // handles 0-3; 4-7 repeat them
  } cases[] = {
      {-10, {332, 329, 330, 331}}, {0, {332, 329, 330, 331}},   {22, {332, 329, 330, 331}},
      {23, {331, 332, 329, 330}},  {67, {331, 332, 329, 330}},  {68, {330, 331, 332, 329}},
      {157, {329, 330, 331, 332}}, {158, {332, 329, 330, 331}}, {337, {329, 330, 331, 332}},
      {338, {332, 329, 330, 331}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.angle);
    const std::array<int, 8> got = Cursors(c.angle, 0, 0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(got[static_cast<size_t>(i)], c.firstFour[static_cast<size_t>(i % 4)]) << i;
  }
}

// At 90 degrees the turn is 112 / 45 = 2, so handles 0 and 6 start as 330 and 332 and trade places
// when mirrored horizontally.
TEST(CBitmapControl, MirroringSwapsTheCornerCursors) {
  struct Case {
    int angle, h, v;
    std::array<int, 8> cursors;
  } cases[] = {
      {0, 1, 0, {330, 329, 332, 331, 330, 329, 332, 331}},
      {0, 0, 1, {330, 329, 332, 331, 330, 329, 332, 331}},
      // Horizontal first, then vertical: the two swaps undo each other's corners.
      {0, 1, 1, {332, 329, 330, 331, 332, 329, 330, 331}},
      {90, 1, 0, {332, 331, 330, 329, 332, 331, 330, 329}},
      {23, 1, 1, {331, 332, 329, 330, 331, 332, 329, 330}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.angle << " " << c.h << c.v);
    EXPECT_EQ(Cursors(c.angle, c.h, c.v), c.cursors);
  }
}

// The null views are fine here because the base handlers ignore their arguments.
TEST(CBitmapControl, TheBaseControlIsAnInertLayerNeverPrinted) {
  CBitmapControl c;
  EXPECT_EQ(c.GetPrintability(), 3u);
  EXPECT_EQ(c.GetLayerType(), 0u);
  EXPECT_EQ(c.IsDrawable(), 0);
  EXPECT_EQ(c.CanLock(), 0);
  EXPECT_EQ(c.IsActive(nullptr), 1);
  CResourceID cursor;
  EXPECT_EQ(c.OnPress(UCPoint(1, 2), nullptr), 0);
  EXPECT_EQ(c.OnHover(UCPoint(1, 2), 0, &cursor, nullptr), 0);
  // A control that does not want the pointer leaves the caller's cursor as it was.
  EXPECT_FALSE(cursor.IsValid());
  EXPECT_EQ(c.IsEdited(), 0);
  c.SetEdited(1);
  EXPECT_EQ(c.IsEdited(), 1);
}

}  // namespace bitmapcontrol_test
