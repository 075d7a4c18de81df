/*
 * Fills small polygons into fresh images and compares the result with expected pixels drawn as
 * rows of text. Fill supplies an 8-bit image, an initialised converter and the rectangle it
 * reports; Run passes the polygons in one call and Drawn reads the image back. Further cases cover
 * input that must leave the image untouched, a converter without Init, and the effect of a key
 * state on 2-bit images.
 */
#include "core/legacy/qvvectorscanconv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/layers/testsupport/qvtestimage.h"
#include "platform/ulw/ulhooks.h"

namespace {

using Mask = std::vector<std::string>;

// '#' where the 8-bit image holds ink.
Mask Drawn(UCVOffscreen *img) {
  // Rows come out top to bottom, one string each, so a failed comparison prints as a picture. The
  // address is tested before the colour is read, so a position without one counts as blank.
  Mask out;
  UCVOffscreenAutoLock lock(img, 0);
  for (int y = 0; y < img->GetHeight(); ++y) {
    std::string row;
    for (int x = 0; x < img->GetWidth(); ++x) {
      img->MoveCursor(x, y);
      row += img->GetCurrentAddress() && img->Get8BitColor() ? '#' : '.';
    }
    out.push_back(row);
  }
  return out;
}

// Each case takes a new Fill, because ink stays in the image and would show up in the next mask.
struct Fill {
  QVTestImage img = qvTestImage(8, 12, 8, 600);
  QVVectorScanConv conv;
  tagRECT rect{};
  Fill() { conv.Init(); }
  int Run(const std::vector<std::vector<tagPOINTF>> &polygons, const tagRECT *clip = nullptr) {
    // Only pointers into the caller's vectors are collected, so those vectors have to live until
    // the call returns.
    std::vector<const tagPOINTF *> p;
    std::vector<int> n;
    for (const auto &poly : polygons) {
      p.push_back(poly.data());
      n.push_back(static_cast<int>(poly.size()));
    }
    // The lock ends with Run, before Drawn takes its own.
    UCVOffscreenAutoLock lock(img.get(), 1);
    return conv.ScanConvPoint(img.get(), p.data(), n.data(), static_cast<int>(p.size()), 0xFF000000u, 0, rect,
                              nullptr, tagPOINT{0, 0}, clip);
  }
};

// Polygons are closed by repeating their first point. A lower edge at y = 7 fills down to row 6,
// and the expected rectangle names that last filled row and column: rows 3 to 6 and columns 3 to 8
// give {3, 3, 8, 6}.
TEST(QVVectorScanConv, GoldenMasks) {
  struct Case {
    const char *what;
    std::vector<std::vector<tagPOINTF>> polygons;
    Mask want;
    tagRECT rect;
  };
  const Case cases[] = {
      {"closed rectangle: rows 3 to 6, ends pulled in by half a pixel",
       {{{2, 3}, {2, 7}, {8, 7}, {8, 3}, {2, 3}}},
       {"............", "............", "............", "...######...", "...######...", "...######...",
        "...######...", "............"},
       {3, 3, 8, 6}},
      {"a 0.4-pixel strip keeps a pixel per row",
       {{{10, 1}, {10, 5}, {10.4f, 5}, {10.4f, 1}, {10, 1}}},
       {"............", "..........#.", "..........#.", "..........#.", "..........#.", "............",
        "............", "............"},
       {10, 1, 10, 4}},
      {"clipped on the left, the right end comes in by 0.9",
       {{{-5, 2}, {-5, 4}, {6.3f, 4}, {6.3f, 2}, {-5, 2}}},
       {"............", "............", "######......", "######......", "............", "............",
        "............", "............"},
       {0, 2, 5, 3}},
      {"two polygons in one call fill even-odd",
       {{{1, 1}, {1, 7}, {11, 7}, {11, 1}, {1, 1}}, {{4, 3}, {4, 5}, {8, 5}, {8, 3}, {4, 3}}},
       {"............", "..##########", "..##########", "..###....###", "..###....###", "..##########",
        "..##########", "............"},
       {2, 1, 11, 6}},
      // Span ends are taken at the bottom of each row: row 1 reaches x = 3.2, row 5 x = 8.
      {"a closed triangle", {{{2, 1}, {8, 6}, {2, 6}, {2, 1}}},
       {"............", "...#........", "...##.......", "...###......", "...####.....", "...######...",
        "............", "............"},
       {3, 1, 8, 5}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Fill f;
    EXPECT_EQ(f.Run(c.polygons), 1);
    EXPECT_EQ(Drawn(f.img.get()), c.want);
    EXPECT_EQ(f.rect.left, c.rect.left);
    EXPECT_EQ(f.rect.top, c.rect.top);
    EXPECT_EQ(f.rect.right, c.rect.right);
    EXPECT_EQ(f.rect.bottom, c.rect.bottom);
  }
}

TEST(QVVectorScanConv, NothingToFill) {
  const std::vector<std::vector<std::vector<tagPOINTF>>> cases = {
      {{{2, 1}, {8, 6}, {2, 6}}},          // open: the closing edge is not added
      {{{2, 1}, {8, 6}}},                  // two points
      {{{3, 3}, {3, 3}, {3, 3}, {3, 3}}},  // one point
      {{{0, 2}, {9, 2}, {0, 2}}},          // only horizontal edges
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    Fill f;
    EXPECT_EQ(f.Run(cases[i]), 0) << i;
    EXPECT_EQ(Drawn(f.img.get()), Mask(8, "............")) << i;
  }
  // Without Init even a properly closed square returns 0.
  QVVectorScanConv idle;
  tagRECT r{};
  QVTestImage img = qvTestImage(8, 4, 4, 600);
  const tagPOINTF square[] = {{0, 0}, {0, 3}, {3, 3}, {3, 0}, {0, 0}};
  EXPECT_EQ(idle.ScanConvPoint(img.get(), square, 5, 0xFF000000u, 0, r, nullptr, {0, 0}, nullptr), 0);
}

// The hook is a plain function, so the state it reports has to sit outside it.
int g_shift = 0;
int ShiftState(int key) { return key == 16 ? g_shift : 0; }

TEST(QVVectorScanConv, ShiftKeepsBlackUnderWhiteOnTwoBitImages) {
  ulSetKeyStateProc(ShiftState);
  for (int shift : {0, 1}) {
    g_shift = shift;
    QVTestImage two = qvTestImage(2, 8, 4, 600);
    UCVOffscreenAutoLock lock(two.get(), 1);
    // Only (3, 1) holds 3 before the fill. The pixel beside it starts blank and ends as 2 for
    // either key state, which shows that the key matters only where 3 was already there.
    two->MoveCursor(3, 1);
    two->Set2BitColor(3);
    QVVectorScanConv conv;
    conv.Init();
    tagRECT r{};
    const tagPOINTF square[] = {{0, 0}, {0, 4}, {8, 4}, {8, 0}, {0, 0}};
    ASSERT_EQ(conv.ScanConvPoint(two.get(), square, 5, 0xFFFFFFFFu, 0, r, nullptr, {0, 0}, nullptr), 1);
    two->MoveCursor(3, 1);
    EXPECT_EQ(two->Get2BitColor(), shift ? 3 : 2) << shift;
    two->MoveCursor(4, 1);
    EXPECT_EQ(two->Get2BitColor(), 2) << shift;
  }
  // Takes the hook out again so that it doesn't reach other tests.
  ulSetKeyStateProc(nullptr);
}

}  // namespace
