#include "core/vector/qvvectorrjl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "core/layers/testsupport/qvtestlayer.h"
#include "core/vector/testsupport/imagefixture.h"
#include "platform/ulw/ulhooks.h"

namespace qvvectorrjl_test {
namespace {

// A layer of the depth with horizontal runs of black ink.
struct Sheet {
  QVTestLayer layer;
  Sheet(int bits, int w, int h) {
    QvNewTestImage(bits, 1, 1);  // makes the image memory
    layer.Create(w, h, bits, 600, "ink");
  }
  UCVOffscreen *Image() { return layer.GetOffscreenImage(); }
  void Run(int x0, int x1, int y, uint32_t colour = 0xFF000000u) {
    Image()->RectFill(UCRect(x0, y, x1 + 1, y + 1), 0, colour);
  }
  bool Ink(int x, int y) {
    UCVOffscreenAutoLock lock(Image(), 0);
    Image()->MoveCursor(x, y);
    return Image()->GetCurrentAddress() && (Image()->Get32BitColor() >> 24) != 0;
  }
};

std::set<std::pair<int, int>> Links(const QVVectorRJL &j) {
  std::set<std::pair<int, int>> s;
  for (int i = 0; i < j.GetConnectionCount(); ++i) s.insert({j.GetConnection(i).groupA, j.GetConnection(i).groupB});
  return s;
}

TEST(QVVectorRJL, JoinsGapsBetweenOutlines) {
  struct Case {
    const char *what;
    std::vector<std::pair<int, int>> runs;  // on row 30
    double distance;
    int result;
    std::set<std::pair<int, int>> links;
  };
  // Two runs 4 pixels apart leave their outlines 2 apart.
  const Case cases[] = {
      {"no ink", {}, 10, 0, {}},
      {"a gap below the distance", {{5, 20}, {24, 40}}, 3, 1, {{0, 1}}},
      {"a gap equal to the distance", {{5, 20}, {24, 40}}, 2, 0, {}},
      {"the target of a link starts none", {{5, 20}, {24, 40}, {44, 60}}, 3, 1, {{0, 1}, {2, 1}}},
  };
  for (const Case &c : cases) {
    Sheet s(8, 64, 64);
    for (auto [x0, x1] : c.runs) s.Run(x0, x1, 30);
    QVVectorRJL j;
    j.Init();
    UCRect changed;
    EXPECT_EQ(j.JointLine(&s.layer, UCRect(2, 2, 62, 62), 3, 0xFF000000u, 1, c.distance, changed, nullptr), c.result)
        << c.what;
    EXPECT_EQ(j.GetGroupCount(), static_cast<int>(c.runs.size())) << c.what;
    EXPECT_EQ(Links(j), c.links) << c.what;
    if (c.result) {
      EXPECT_TRUE(s.Ink(22, 30) && s.Ink(23, 30)) << c.what << ": the gap is drawn";
      EXPECT_TRUE(changed.PtInRect(UCPoint(22, 30))) << c.what;
    } else {
      EXPECT_FALSE(s.Ink(22, 30)) << c.what;
      EXPECT_TRUE(changed.IsRectEmpty()) << c.what;
    }
  }
}

TEST(QVVectorRJL, ColourTests) {
  // One run of each colour on a 32-bit layer; the rest transparent.
  struct Case {
    int test, groups;
  };
  const Case cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {7, 0}};  // transparent: the runs are two holes
  for (const Case &c : cases) {
    Sheet s(32, 40, 40);
    s.Run(5, 15, 10, 0xFF000000u);
    s.Run(5, 15, 20, 0xFFFFFFFFu);
    QVVectorRJL j;
    j.Init();
    UCRect changed;
    j.JointLine(&s.layer, UCRect(1, 1, 39, 39), c.test, 0xFF000000u, 1, 1, changed, nullptr);
    EXPECT_EQ(j.GetGroupCount(), c.groups) << "test " << c.test;
  }
}

TEST(QVVectorRJL, InkAtTheRectangleEdgeClosesOnTheRing) {
  // Runs from the rectangle's left edge and to its right edge: the map's ring outside the rectangle
  // closes both outlines, and no joint lies on it.
  Sheet s(1, 64, 64);
  s.Run(10, 30, 30);
  s.Run(34, 53, 30);
  QVVectorRJL j;
  j.Init();
  UCRect changed;
  ASSERT_EQ(j.JointLine(&s.layer, UCRect(10, 20, 54, 40), 3, 0xFF000000u, 1, 3, changed, nullptr), 1);
  ASSERT_EQ(j.GetGroupCount(), 2);
  const int w = 54 - 10 + 2, h = 40 - 20 + 2;
  for (int g = 0; g < 2; ++g)
    for (int k = 0; k < j.GetGroupJointCount(g); ++k) {
      const tagPOINT &p = j.GetGroupJoint(g, k);
      EXPECT_TRUE(p.x > 0 && p.y > 0 && p.x < w - 1 && p.y < h - 1) << g << "/" << k;
    }
  EXPECT_TRUE(s.Ink(32, 30));
}

TEST(QVVectorRJL, LongOutlinesGetAJointEveryFewSteps) {
  // A square of 249 ink pixels a side: its outline of 1,000 steps gets 256 joints 3 steps apart.
  Sheet s(8, 300, 300);
  for (int y = 10; y < 259; ++y) s.Run(10, 258, y);
  QVVectorRJL j;
  j.Init();
  UCRect changed;
  EXPECT_EQ(j.JointLine(&s.layer, UCRect(0, 0, 300, 300), 3, 0xFF000000u, 1, 5, changed, nullptr), 0)
      << "one piece links to nothing";
  ASSERT_EQ(j.GetGroupCount(), 1);
  EXPECT_EQ(j.GetGroupJointCount(0), 256);
  for (int k = 1; k < 60; ++k) {
    const tagPOINT &a = j.GetGroupJoint(0, k - 1), &b = j.GetGroupJoint(0, k);
    EXPECT_EQ(std::abs(a.x - b.x) + std::abs(a.y - b.y), 3) << k;
  }
}

TEST(QVVectorRJL, AMaskBlocksALinkWithAnEndOutsideIt) {
  for (int blocked = 0; blocked < 2; ++blocked) {
    Sheet s(8, 64, 64);
    s.Run(5, 20, 30);
    s.Run(24, 40, 30);
    QvTestImage mask = QvNewTestImage(1, 64, 64);
    mask->RectFill(UCRect(0, 0, 64, 64), 0, 0xFF000000u);
    if (blocked) mask->RectFill(UCRect(23, 0, 64, 64), 1, 0);
    QVVectorRJL j;
    j.Init();
    UCRect changed;
    EXPECT_EQ(j.JointLine(&s.layer, UCRect(2, 2, 62, 62), 3, 0xFF000000u, 1, 3, changed, mask.get()), !blocked);
    EXPECT_EQ(s.Ink(22, 30), !blocked);
  }
}

int g_calls = 0;
int g_abortAfter = 0;
int AbortLater() { return ++g_calls > g_abortAfter; }

TEST(QVVectorRJL, AnAbortMidTraceDrawsNothing) {
  Sheet s(8, 64, 64);
  s.Run(5, 20, 30);
  s.Run(24, 40, 30);
  // 62 x 62 map cells are classified (the polls per cell and per row), then the scan reaches row 31.
  g_calls = 0;
  g_abortAfter = 62 * 62 + 62 + 31 * 62;
  ulSetAbortProcs(AbortLater, nullptr);
  QVVectorRJL j;
  j.Init();
  UCRect changed;
  const int result = j.JointLine(&s.layer, UCRect(2, 2, 62, 62), 3, 0xFF000000u, 1, 3, changed, nullptr);
  ulSetAbortProcs(nullptr, nullptr);
  EXPECT_EQ(result, 0);
  EXPECT_GT(g_calls, g_abortAfter);
  EXPECT_FALSE(s.Ink(22, 30));
}

}  // namespace
}  // namespace qvvectorrjl_test
