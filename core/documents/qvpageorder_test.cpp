/*
 * Checks the order OrderFramePosition appends for small layouts, for empty input and at the limit
 * of 256 rectangles. Order copies the rectangles into the library's array, makes the call and
 * returns the whole output as ints, so the tables can compare plain vectors. Given an array of the
 * caller's, it also returns what earlier calls left there.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"

namespace {

std::vector<int> Order(const QVPageDocument &page, const std::vector<UCRect> &rects, int mode,
                       UCTArray<unsigned char> *into = nullptr) {
  UCTArray<UCRect> in;
  for (const UCRect &r : rects) in.Add(r);
  UCTArray<unsigned char> own;
  UCTArray<unsigned char> &out = into ? *into : own;
  page.OrderFramePosition(in, out, mode);
  std::vector<int> result;
  for (int i = 0; i < out.GetSize(); ++i) result.push_back(out[i]);
  return result;
}

TEST(QVPageOrder, ReadingOrderOfPanels) {
  QVPageDocument page;
  // At width 620 panels 0 and 3 both score 320 from the top right corner, so index order settles
  // the tie.
  qvTestGeometry(page, 620, 800);
  // 0 top left, 1 top right, 2 bottom left, 3 bottom right, 10-pixel gutters.
  const std::vector<UCRect> grid = {UCRect(0, 0, 300, 300), UCRect(310, 0, 610, 300), UCRect(0, 310, 300, 610),
                                    UCRect(310, 310, 610, 610)};
  // Zero width: left and right are both 5.
  const UCRect empty(5, 5, 5, 50);
  const struct {
    std::vector<UCRect> rects;
    int mode;
    std::vector<int> order;
  } cases[] = {
      {grid, 0, {1, 0, 3, 2}},
      {grid, 2, {0, 1, 2, 3}},
      {{empty, empty}, 0, {}},
      {{empty, UCRect(10, 10, 100, 100), empty}, 2, {1}},
      {{}, 0, {}},
      // A tall panel on the right beside two stacked ones: right to left, top down.
      {{UCRect(0, 0, 300, 300), UCRect(0, 310, 300, 610), UCRect(310, 0, 610, 610)}, 0, {2, 0, 1}},
  };
  for (const auto &c : cases) EXPECT_EQ(Order(page, c.rects, c.mode), c.order) << c.mode;

  // Two calls append the order twice.
  UCTArray<unsigned char> out;
  Order(page, grid, 0, &out);
  EXPECT_EQ(Order(page, grid, 0, &out), (std::vector<int>{1, 0, 3, 2, 1, 0, 3, 2}));
}

TEST(QVPageOrder, MoreRectanglesThanAByteCountsAppendNothing) {
  QVPageDocument page;
  qvTestGeometry(page, 3000, 3000);
  std::vector<UCRect> rects;
  // Rows of 16 cells, 100 pixels apart: the last index, 256, lands at (0, 1600), inside the page.
  for (int i = 0; i < 257; ++i) {
    const int x = (i % 16) * 100, y = (i / 16) * 100;
    rects.push_back(UCRect(x, y, x + 90, y + 90));
  }
  EXPECT_TRUE(Order(page, rects, 0).empty());
  // 256 rectangles are the most that are accepted, since index 255 still fits a byte.
  rects.pop_back();
  const std::vector<int> all = Order(page, rects, 2);
  ASSERT_EQ(all.size(), 256u);
  std::vector<bool> seen(256, false);
  // With 256 entries, 256 different indices mean that each rectangle came out exactly once.
  for (int i : all) seen[i] = true;
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);
}

}  // namespace
