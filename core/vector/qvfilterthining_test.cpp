/*
 * Checks the thinning grid on small pictures drawn into test images, comparing statuses as text or
 * pixel by pixel. Most cases run setup, Thinning and MarkEdgeAndCross in that order, while others
 * call the fill, the outline trace or the static judgements directly. Expected values are exact,
 * so a change in peeling order or tie-breaking shows up here.
 */
#include "core/vector/qvfilterthining.h"

#include <gtest/gtest.h>

#include <string>

#include "core/vector/testsupport/imagefixture.h"

namespace {

// Brings protected members into public reach so the tests can call them directly.
class Thin : public QVFilterThining {
 public:
  using QVFilterThining::FillCircle;
  using QVFilterThining::FindStrokeEdge;
  using QVFilterThining::TraceOutlineToMarkCorner;
};

constexpr uint32_t kBlack = 0xFF000000;

// A 1-bit 64 x 64 image with the picture at (x0, y0), set up over the whole image.
void SetupPicture(Thin &t, const std::vector<const char *> &rows, int x0 = 10, int y0 = 10) {
  // The grid covers the whole image, so grid and image coordinates agree and a picture starts at
  // (10, 10) by default. A failed ASSERT leaves just this helper, not the calling test.
  QvTestImage im = QvNewTestImage(1, 64, 64);
  QvDrawPicture(im.get(), x0, y0, rows, 1);
  ASSERT_EQ(t.SetupImage(im.get(), kBlack, UCRect(0, 0, 64, 64), 0, 0), 1);
}

// The statuses of a w x h window at (x0, y0), one character per pixel, '.' for background.
std::string Statuses(const Thin &t, int x0, int y0, int w, int h) {
  std::string s;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      const int v = t.GetStatus(x, y);
      // Statuses from 10 up become letters, so each pixel keeps one character: 11 prints as 'b'.
      s += v == 0 ? '.' : static_cast<char>(v < 10 ? '0' + v : 'a' + v - 10);
    }
    s += '\n';
  }
  return s;
}


void Neighbours(std::initializer_list<int> dirs, unsigned char out[8]) {
  for (int i = 0; i < 8; ++i) out[i] = 0;
  // Direction codes become core neighbours, status 2.
  for (int d : dirs) out[d] = 2;
}

TEST(Thinning, FilledSquareLeavesCentreAndPixelBelow) {
  Thin t;
  SetupPicture(t, {"#####", "#####", "#####", "#####", "#####"});
  t.Thinning(10, 1, 0);
  t.MarkEdgeAndCross();
  // The lower pixel remains because the downward side is peeled last: by then the right column,
  // top row and left column of the inner 3 x 3 are gone, and (12, 13) has a single neighbour left,
  // which makes it a line end.
  EXPECT_EQ(Statuses(t, 9, 9, 7, 7),
            ".......\n"
            ".......\n"
            ".......\n"
            "...5...\n"
            "...5...\n"
            ".......\n"
            ".......\n");
  // The outer ring goes at depth 2. (12, 13) is fixed in the second pass at 4 and (12, 12) in the
  // third at 6.
  EXPECT_EQ(t.GetThickness(12, 12), 6);
  EXPECT_EQ(t.GetThickness(12, 13), 4);
}

TEST(Thinning, PlusSignKeepsItsCentreAndMarksCrossings) {
  Thin t;
  SetupPicture(t, {"   #   ", "   #   ", "   #   ", "#######", "   #   ", "   #   ", "   #   "});
  t.Thinning(10, 1, 0);
  t.MarkEdgeAndCross();
  // The centre stays 1: all four of its sides are occupied, so it is never exposed and never
  // becomes core. The pixels beside it have four neighbours each, two of them diagonal, and so
  // count as crossings.
  EXPECT_EQ(Statuses(t, 10, 10, 7, 7),
            "...5...\n"
            "...2...\n"
            "...6...\n"
            "5261625\n"
            "...6...\n"
            "...2...\n"
            "...5...\n");
}

TEST(Thinning, ThinLinesAndDotsSurvive) {
  Thin t;
  SetupPicture(t, {"#     ", " #    ", "  #   ", "   #  ", "      ", "     #"});
  t.Thinning(10, 1, 0);
  t.MarkEdgeAndCross();
  // The single dot has no neighbours, so it is kept as core and then marked as an end.
  EXPECT_EQ(Statuses(t, 10, 10, 6, 6),
            "5.....\n"
            ".2....\n"
            "..2...\n"
            "...5..\n"
            "......\n"
            ".....5\n");
}

TEST(Thinning, OneIterationPeelsTheOuterRingOnly) {
  Thin t;
  SetupPicture(t, {"#######", "#######", "#######", "#######", "#######", "#######", "#######"});
  t.Thinning(1, 1, 0);
  for (int y = 11; y < 16; ++y)
    for (int x = 11; x < 16; ++x) EXPECT_EQ(t.GetStatus(x, y), 1) << x << "," << y;
  Thin h;
  SetupPicture(h, {"#######", "#######", "#######", "#######", "#######", "#######", "#######"});
  // With one iteration the first pass is also the last, so the inner 5 x 5 is hollowed before the
  // ring is peeled.
  h.Thinning(1, 1, 1);
  EXPECT_EQ(h.GetStatus(13, 13), 4);
  // Its two neighbours touch each other diagonally, so the ring stays connected without it.
  EXPECT_EQ(h.GetStatus(10, 10), 0);  // a corner of the ring goes
  EXPECT_EQ(h.GetStatus(13, 10), 2);
}

TEST(Thinning, NeighbourhoodJudgements) {
  struct Row {
    std::initializer_list<int> dirs;
    int core;
    int edge;
  };
  // Directions present, then the expected JudgeCorePixel and JudgeEdgeAndCross results. {0, 2} is
  // not a core pixel because those two neighbours touch diagonally, while {0, 4} would fall apart.
  const Row rows[] = {
      {{}, 0, 5},        {{0, 1}, 0, 5},       {{0, 2}, 0, 2},     {{0, 4}, 1, 2},
      {{0, 1, 2}, 0, 2}, {{0, 2, 4}, 0, 6},    {{0, 3, 6}, 1, 6},  {{0, 1, 2, 3, 4, 5, 6, 7}, 0, 6},
  };
  for (const Row &r : rows) {
    unsigned char n[8];
    Neighbours(r.dirs, n);
    EXPECT_EQ(QVFilterThining::JudgeCorePixel(n), r.core);
    EXPECT_EQ(QVFilterThining::JudgeEdgeAndCross(n), r.edge);
  }
  // Status 4 counts as absent, 3 as present.
  unsigned char n[8] = {4, 0, 0, 0, 3, 0, 0, 0};
  EXPECT_EQ(QVFilterThining::JudgeEdgeAndCross(n), 5);
  int splitting = 0;
  for (int m = 0; m < 256; ++m) {
    // Bit i of m stands for direction i, so all 256 neighbourhoods are tried and their total pins
    // the whole predicate.
    for (int i = 0; i < 8; ++i) n[i] = (m >> i) & 1;
    splitting += QVFilterThining::JudgeCorePixel(n);
  }
  EXPECT_EQ(splitting, 123);
}

TEST(Thinning, DirectionCodes) {
  for (int code = 0; code < 8; ++code) {
    const UCPoint q = QVFilterThining::Code2Coord(code, 5, 5);
    EXPECT_EQ(QVFilterThining::Coord2Code(UCPoint(5, 5), q), code);
  }
  EXPECT_EQ(QVFilterThining::Code2Coord(8, 5, 5), UCPoint(5, 5));
  EXPECT_EQ(QVFilterThining::Code2Coord(-1, 5, 5), UCPoint(5, 5));
  // Coinciding points have no direction; the code falls through to 2.
  EXPECT_EQ(QVFilterThining::Coord2Code(UCPoint(5, 5), UCPoint(5, 5)), 2);
}

TEST(Thinning, SetupClassifiesByDepthAndLeavesTheRestBackground) {
  // 32 bits: only the target colour, opaque; invert picks every other opaque colour.
  QvTestImage im = QvNewTestImage(32, 64, 64);
  QvPutRaw(im.get(), 3, 3, 0xFF0000FF);  // blue 0xFF as stored bytes: colour word 0xFFFF0000
  QvPutRaw(im.get(), 4, 3, 0xFF00FF00);
  QvPutRaw(im.get(), 5, 3, 0x000000FF);  // transparent
  Thin t;
  ASSERT_EQ(t.SetupImage(im.get(), 0xFFFF0000, UCRect(0, 0, 64, 64), 0, 0), 1);
  EXPECT_EQ(Statuses(t, 3, 3, 3, 1), "1..\n");
  ASSERT_EQ(t.SetupImage(im.get(), 0xFFFF0000, UCRect(0, 0, 64, 64), 0, 1), 1);
  EXPECT_EQ(Statuses(t, 3, 3, 3, 1), ".1.\n");
  // An area reaching beyond the image: the pixels outside are background.
  QvTestImage one = QvNewTestImage(1, 64, 64);
  one->RectFill(UCRect(0, 0, 64, 64), 0, 0xFF000000);
  ASSERT_EQ(t.SetupImage(one.get(), kBlack, UCRect(60, 60, 70, 70), 0, 0), 1);
  // Grid (3, 3) is image pixel (63, 63), the last one inside; (4, 4) already lies beyond it.
  EXPECT_EQ(t.GetStatus(3, 3), 1);
  EXPECT_EQ(t.GetStatus(4, 4), 0);
  EXPECT_EQ(t.GetStatus(9, 9), 0);
  // A mask over the same area: pixels it leaves out become 7, also where it holds no block.
  QvTestImage mask = QvNewTestImage(1, 512, 512);
  QvPutRaw(mask.get(), 61, 61, 1);
  t.SetupMask(mask.get(), UCRect(60, 60, 70, 70));
  // Grid (1, 1) is mask pixel (61, 61), the one that is set.
  EXPECT_EQ(t.GetStatus(1, 1), 1);
  EXPECT_EQ(t.GetStatus(2, 2), 7);
  t.SetupMask(mask.get(), UCRect(300, 300, 310, 310));
  // SetupMask only adds excluded pixels to the existing grid, so the pixel that survived the first
  // mask is lost to the second.
  EXPECT_EQ(t.GetStatus(1, 1), 7);
  // 16-bit images carry no line art.
  QvTestImage deep = QvNewTestImage(16, 64, 64);
  deep->RectFill(UCRect(0, 0, 64, 64), 0, 0xFF000000);
  EXPECT_EQ(t.SetupImage(deep.get(), kBlack, UCRect(0, 0, 64, 64), 0, 0), 0);
  // Nothing of the colour: 0.
  QvTestImage empty = QvNewTestImage(1, 64, 64);
  EXPECT_EQ(t.SetupImage(empty.get(), kBlack, UCRect(0, 0, 64, 64), 0, 0), 0);
}

TEST(Thinning, FloodFillStaysFourConnected) {
  Thin t;
  SetupPicture(t, {"## ", "  #", "###"});
  t.LimitedFloodFill(10, 10, 8);
  // (11, 10) and (12, 11) meet only at a corner, which the fill does not cross.
  EXPECT_EQ(Statuses(t, 10, 10, 3, 3), "88.\n..1\n111\n");
  t.LimitedFloodFill(12, 12, 1);  // same status: nothing to do
  EXPECT_EQ(Statuses(t, 10, 10, 3, 3), "88.\n..1\n111\n");
  t.LimitedFloodFill(11, 11, 7);  // the background around reaches the whole grid
  EXPECT_EQ(t.GetStatus(0, 0), 7);
  EXPECT_EQ(t.GetStatus(63, 63), 7);
  EXPECT_EQ(t.GetStatus(12, 11), 1);
}

TEST(Thinning, FillCircleStopsBeforeTheFarEdge) {
  QvTestImage im = QvNewTestImage(32, 32, 32);
  Thin t;
  {
    // FillCircle takes no lock of its own, so one is held around the call.
    UCVOffscreenAutoLock lock(im.get(), 1);
    t.FillCircle(im.get(), 10, 10, 2, 0xFF000000);
  }
  for (int y = 6; y < 14; ++y)
    for (int x = 6; x < 14; ++x) {
      // Columns and rows 12 lie within the radius but outside the half-open range.
      const bool inside = x >= 8 && x <= 11 && y >= 8 && y <= 11 && (x - 10) * (x - 10) + (y - 10) * (y - 10) <= 4;
      EXPECT_EQ((QvGetRaw(im.get(), x, y) >> 24) != 0, inside) << x << "," << y;
    }
}

TEST(Thinning, OutlineCornersOfASquareButNotOfADisc) {
  auto corners = [](const std::vector<std::string> &picture) {
    QvTestImage im = QvNewTestImage(1, 64, 64);
    for (size_t r = 0; r < picture.size(); ++r)
      for (size_t c = 0; c < picture[r].size(); ++c)
        if (picture[r][c] != ' ') QvPutRaw(im.get(), 10 + int(c), 10 + int(r), 1);
    Thin t;
    // An EXPECT, because ASSERT cannot be used in a lambda that returns a value.
    EXPECT_EQ(t.SetupImage(im.get(), kBlack, UCRect(0, 0, 64, 64), 0, 0), 1);
    t.TraceAllOutlineToMarkCorner(5);
    std::vector<UCPoint> found;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        if (t.GetStatus(x, y) == 2) found.push_back(UCPoint(x, y));
    return found;
  };
  const std::vector<UCPoint> square = corners(std::vector<std::string>(40, std::string(40, '#')));
  // Points are collected row by row, so the first is the top left corner and the last the bottom
  // right one.
  ASSERT_EQ(square.size(), 4u);
  EXPECT_EQ(square[0], UCPoint(10, 10));
  EXPECT_EQ(square[3], UCPoint(49, 49));
  std::vector<std::string> disc(41, std::string(41, ' '));
  for (int y = 0; y <= 40; ++y)
    for (int x = 0; x <= 40; ++x)
      if ((x - 20) * (x - 20) + (y - 20) * (y - 20) <= 400) disc[y][x] = '#';
  // With a radius of 20, the outline bends too little within 5 steps either way to exceed 240
  // degrees.
  EXPECT_TRUE(corners(disc).empty());
}

TEST(Thinning, EdgeWalkAndCopiesShareTheGrid) {
  Thin t;
  SetupPicture(t, {"#####"});
  t.Thinning(10, 1, 0);
  t.MarkEdgeAndCross();
  UCPoint start(12, 10), end;
  int back = -1;
  ASSERT_EQ(t.FindStrokeEdge(start, end, back), 1);
  // Both ends are accepted, since the first step from the middle may go either way.
  EXPECT_TRUE(end == UCPoint(10, 10) || end == UCPoint(14, 10));
  Thin copy(t);
  copy.SetStatus(12, 10, 11);
  EXPECT_EQ(t.GetStatus(12, 10), 11);
  // Releases only this object's share of the grid.
  t.ClearImage();
  EXPECT_EQ(copy.GetStatus(12, 10), 11);  // the copy keeps the grid alive
}

}  // namespace
