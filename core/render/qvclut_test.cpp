/*
 * Checks QVColorLUT through its public calls: filling and copying a table, finding the nearest or
 * an exact colour, comparing two tables and counting the used colours. The tests build small
 * tables by hand; those for matching, copying and comparing show that only entries 1 to 249 take
 * part.
 */
#include "core/render/qvclut.h"

#include <gtest/gtest.h>

namespace {

// Red is the lowest byte and alpha the highest: Rgb(1, 2, 3) is 0xFF030201.
uint32_t Rgb(int r, int g, int b, int a = 0xFF) {
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

}  // namespace

TEST(QVColorLUT, NewTablesAreZeroAndFillFromEntryZero) {
  QVColorLUT lut;
  EXPECT_EQ(lut.GetTable().tag, 8);
  ASSERT_EQ(lut.GetColorNum(), 256);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(lut.GetColor(uint16_t(i)), 0u);
  EXPECT_EQ(lut.AddColor(Rgb(1, 2, 3)), 0);
  EXPECT_EQ(lut.AddColor(Rgb(4, 5, 6)), 1);
  // A zero entry counts as free, so the next AddColor takes slot 0 again instead of going on to 2.
  lut.SetColor(0, 0);
  EXPECT_EQ(lut.AddColor(Rgb(7, 8, 9)), 0);
  for (int i = 2; i < 256; ++i) lut.SetColor(1, uint16_t(i));
  EXPECT_EQ(lut.AddColor(Rgb(7, 8, 9)), -1);

  // Copies own their entries.
  QVColorLUT copy(lut);
  copy.SetColor(0xAB, 5);
  EXPECT_EQ(lut.GetColor(5), 1u);
  const uint32_t three[] = {1, 2, 3};
  copy.Create(three, 3);
  EXPECT_EQ(copy.GetTable().tag, 0);
  EXPECT_EQ(copy.GetColorNum(), 3);
  // Three entries give two available ones, because the range starts at entry 1.
  EXPECT_EQ(copy.EndAvailableColor() - copy.BeginAvailableColor(), 2);
  copy.Destroy();
  EXPECT_EQ(copy.GetColorNum(), 0);
  EXPECT_EQ(copy.AddColor(5), -1);
  EXPECT_EQ(copy.GetMatchIndex(5, 0, 0), -1);
}

TEST(QVColorLUT, MatchingLooksOnlyAtTheAvailableEntries) {
  QVColorLUT lut;
  lut.SetColor(Rgb(10, 10, 10), 0);    // outside: never answered
  lut.SetColor(Rgb(10, 10, 10), 250);  // outside
  for (int i = 1; i < 250; ++i) lut.SetColor(Rgb(200, 200, 200), uint16_t(i));
  lut.SetColor(Rgb(20, 10, 10), 7);
  lut.SetColor(Rgb(0, 10, 10), 9);  // as near as entry 7: the lower wins
  lut.SetColor(Rgb(10, 10, 10, 0), 12);
  const struct {
    uint32_t color;
    int withAlpha, exact, index;
  } cases[] = {
      {Rgb(10, 10, 10), 0, 0, 12},   {Rgb(10, 10, 10), 1, 0, 7},    {Rgb(10, 10, 10), 0, 1, 12},
      {Rgb(10, 10, 10), 1, 1, -1},   {Rgb(10, 10, 10, 0), 1, 1, 12}, {Rgb(255, 255, 255), 0, 0, 1},
      {Rgb(200, 200, 200), 1, 1, 1}, {Rgb(3, 3, 3), 0, 1, -1},
  };
  // With alpha ignored, entry 12 matches (10, 10, 10) at no distance. With alpha counted it is 255
  // off, so entry 7, only 10 off in red, wins.
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.color << " " << c.withAlpha << c.exact);
    EXPECT_EQ(lut.GetMatchIndex(c.color, c.withAlpha, c.exact), c.index);
    EXPECT_EQ(lut.GetMatchColor(c.color, c.withAlpha, c.exact), c.index < 0 ? 0 : lut.GetColor(uint16_t(c.index)));
  }
  lut.SetColor(Rgb(10, 10, 10), 12);
  lut.SetColor(Rgb(11, 10, 10), 7);
  lut.SetColor(Rgb(11, 10, 10), 9);
  // Entry 12 differs by 1 in blue only, entries 7 and 9 by 1 in red and in blue, so the nearer one
  // wins over the lower index.
  EXPECT_EQ(lut.GetMatchIndex(Rgb(10, 10, 11), 0, 0), 12);
}

TEST(QVColorLUT, ComparisonAndCopyIgnoreEntryZeroAndTheTop) {
  QVColorLUT a, b;
  for (int i = 0; i < 256; ++i) a.SetColor(uint32_t(i), uint16_t(i));
  b.CopyAvailableColor(a);
  EXPECT_EQ(b.GetColor(0), 0u);
  EXPECT_EQ(b.GetColor(249), 249u);
  EXPECT_EQ(b.GetColor(250), 0u);
  // Entries 250 to 255 differ here, 250 against 0 for the first, and the tables still compare
  // equal.
  EXPECT_TRUE(a.IsEqual(b));
  b.SetColor(7, 100);
  EXPECT_FALSE(a.IsEqual(b));
  QVColorLUT small;
  const uint32_t three[] = {0, 1, 2};
  small.Create(three, 3);
  EXPECT_FALSE(small.IsEqual(a));
}

TEST(QVColorLUT, UsedColoursEndAtTheSecondOpaqueBlack) {
  QVColorLUT lut;
  lut.SetColor(0xFF000000u, 0);
  lut.SetColor(Rgb(255, 0, 0), 1);
  lut.SetColor(Rgb(0, 255, 0), 2);
  // Without a second opaque black the answer is 1, although two colours follow entry 0.
  EXPECT_EQ(lut.GetUseColorNum(), 1);
  lut.SetColor(0xFF000000u, 3);
  EXPECT_EQ(lut.GetUseColorNum(), 3);
}
