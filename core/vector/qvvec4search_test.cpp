#include "core/vector/qvvec4search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "common/base/ucexception.h"
#include "platform/ulw/ulmem.h"

namespace qvvec4search_test {

namespace {

// A store and index over a 1000 x 600 pixel layer.
struct Index {
  QVVec4DataBase store{nullptr};
  QVVec4Search search{&store};
  Index() {
    store.InitList();
    search.Init(16 * 1000, 16 * 600);
  }
  // A stroke of radius 0 whose bound is exactly the rectangle (one straight curve across it).
  QVVStroke *Add(const UCRect &r) {
    QVVStroke *s = store.AddStroke(QVV_STRAIGHT, nullptr, 0, 0, nullptr);
    s->AddCurve(UCPoint(r.left, r.top), UCPoint(r.left, r.top));
    s->SetTailPoint(UCPoint(r.right - 1, r.bottom - 1));
    s->RecalcRect();
    search.AddStrokeDirect(s);
    return s;
  }
  std::vector<QVVStroke *> Find(const UCRect &r) {
    std::vector<QVVStroke *> out;
    QVVStrokeIterator it;
    for (int more = it.BeginSearch(&search, r); more; more = it.NextStroke()) out.push_back(it.GetStroke());
    return out;
  }
  std::vector<QVVStroke *> Order(int column, int row) {
    std::vector<QVVStroke *> out;
    for (auto *n = search.Block(column, row).GetStrokePtr().GetHead(); n; n = n->next) out.push_back(n->data);
    return out;
  }
};

TEST(QVVec4Search, BlocksOfALayer) {
  Index x;
  EXPECT_EQ(x.search.GetColumnCount(), 4);
  EXPECT_EQ(x.search.GetRowCount(), 3);
  EXPECT_EQ(x.search.GetImageSize(), UCSize(16384, 12288));
  EXPECT_EQ(x.search.Block(3, 2).GetBlock(), UCRect(12288, 8192, 16384, 12288));
  QVVec4Search exact(&x.store);
  exact.Init(4096, 4097);
  EXPECT_EQ(exact.GetColumnCount(), 1);
  EXPECT_EQ(exact.GetRowCount(), 2);
}

TEST(QVVec4Search, ReportedOnceFromTheFirstBlockOfTheSearch) {
  Index x;
  QVVStroke *s = x.Add(UCRect(4000, 10, 4200, 20));
  ASSERT_EQ(s->GetBound(), UCRect(4000, 10, 4200, 20));
  EXPECT_EQ(x.Order(0, 0), std::vector<QVVStroke *>{s});
  EXPECT_EQ(x.Order(1, 0), std::vector<QVVStroke *>{s});
  EXPECT_EQ(x.search.GetBlockStroke(5000, 100).GetHead()->data, s);

  QVVStrokeIterator it;
  ASSERT_EQ(it.BeginSearch(&x.search, UCRect(0, 0, 8192, 4096)), 1);
  EXPECT_EQ(it.GetStroke(), s);
  EXPECT_EQ(x.search.Block(0, 0).GetStrokePtr().GetHead(), it.GetStrokePtr());
  QVVStrokeIterator copy = it;  // a copy goes on from the same place
  EXPECT_EQ(it.NextStroke(), 0);
  EXPECT_EQ(copy.NextStroke(), 0);

  ASSERT_EQ(it.BeginSearch(&x.search, UCRect(4100, 0, 8192, 4096)), 1);
  EXPECT_EQ(it.GetStrokePtr(), x.search.Block(1, 0).GetStrokePtr().GetHead());
  EXPECT_EQ(it.NextStroke(), 0);

  // Touching edges do not meet.
  EXPECT_TRUE(x.Find(UCRect(4200, 0, 5000, 100)).empty());
  EXPECT_TRUE(x.Find(UCRect(0, 20, 5000, 100)).empty());
  EXPECT_EQ(x.Find(UCRect(4199, 19, 4200, 20)).size(), 1u);
  // Rectangles beyond the area are clipped to it.
  EXPECT_EQ(x.Find(UCRect(-100000, -100000, 100000, 100000)).size(), 1u);
  EXPECT_TRUE(x.Find(UCRect(50000, 0, 60000, 100)).empty());
}

TEST(QVVec4Search, RandomSearchesMatchBruteForce) {
  Index x;
  std::mt19937 rng(34);
  std::uniform_int_distribution<int> pos(-2000, 18000), size(1, 9000);
  std::vector<QVVStroke *> all;
  for (int i = 0; i < 300; ++i) {
    const int l = pos(rng), t = pos(rng);
    all.push_back(x.Add(UCRect(l, t, l + size(rng), t + size(rng) / 3)));
  }
  for (int q = 0; q < 300; ++q) {
    const int l = pos(rng), t = pos(rng);
    const UCRect r(l, t, l + size(rng), t + size(rng));
    std::vector<QVVStroke *> got = x.Find(r);
    // The search is clipped to the indexed area: every stroke meeting the clipped rectangle is found,
    // and nothing is found that misses the rectangle.
    UCRect clipped = r;
    clipped.IntersectRect(UCRect(0, 0, 16384, 12288));
    std::sort(got.begin(), got.end());
    ASSERT_EQ(std::adjacent_find(got.begin(), got.end()), got.end()) << "a stroke reported twice";
    for (QVVStroke *s : got) EXPECT_TRUE(s->GetBound().IsIntersectRect(&r)) << q;
    for (QVVStroke *s : all) {
      if (!clipped.IsRectEmpty() && s->GetBound().IsIntersectRect(&clipped)) {
        EXPECT_TRUE(std::binary_search(got.begin(), got.end(), s)) << q;
      }
    }
  }
}

TEST(QVVec4Search, ApplyEditStroke) {
  Index x;
  QVVStroke *keep = x.Add(UCRect(100, 100, 200, 200));
  QVVStroke *gone = x.Add(UCRect(5000, 100, 5100, 200));
  QVVStroke *moved = x.Add(UCRect(300, 300, 400, 400));

  UCRect changed;
  x.search.ApplyEditStroke(changed, 1, 1);  // nothing pending: nothing changes
  EXPECT_TRUE(changed.IsRectEmpty());

  QVVStroke *added = x.search.AddStroke(QVV_STRAIGHT, nullptr, 0, 0, keep);  // stacked below keep
  added->AddCurve(UCPoint(9000, 9000), UCPoint(0, 0));
  added->SetTailPoint(UCPoint(9009, 9009));
  moved->GetCurve().GetHead()->SetVertexPoint(UCPoint(4500, 300));
  moved->SetTailPoint(UCPoint(4600, 400));
  x.search.RefreshStroke(moved);
  x.search.RefreshStroke(moved);  // once is enough
  x.search.DeleteStroke(gone);
  // Nothing is effective until applied.
  EXPECT_TRUE(x.Find(UCRect(9000, 9000, 9010, 9010)).empty());
  x.search.ApplyEditStroke(changed, 1, 1);

  EXPECT_EQ(x.Find(UCRect(9000, 9000, 9010, 9010)), std::vector<QVVStroke *>{added});
  EXPECT_EQ(x.Find(UCRect(4096, 0, 8192, 4096)), std::vector<QVVStroke *>{moved});
  EXPECT_EQ(x.store.GetStroke().GetCount(), 3);
  EXPECT_EQ(x.store.GetStroke().GetHead(), added);
  EXPECT_FALSE(x.store.GetMemStroke().IsUsed(1));  // the deleted stroke's slot
  // The changed rectangle holds every touched stroke, old and new places.
  UCRect want(300, 300, 400, 400);
  for (QVVStroke *s : {added, moved}) want.UnionRect(&s->GetBound());
  want.UnionRect(UCRect(5000, 100, 5100, 200));
  EXPECT_EQ(changed, want);

  // Cancelling forgets what is pending and touches nothing.
  x.search.DeleteStroke(keep);
  x.search.RefreshStroke(keep);
  x.search.CancelEditStroke();
  UCRect none;
  x.search.ApplyEditStroke(none, 1, 0);
  EXPECT_TRUE(none.IsRectEmpty());
  EXPECT_EQ(x.store.GetStroke().GetCount(), 3);
}

TEST(QVVec4Search, SortingRestoresStackingOrder) {
  Index x;
  QVVStroke *a = x.Add(UCRect(100, 100, 200, 200));
  QVVStroke *b = x.Add(UCRect(4000, 100, 4200, 200));
  QVVStroke *c = x.Add(UCRect(150, 150, 250, 250));
  EXPECT_EQ(x.Order(0, 0), (std::vector<QVVStroke *>{a, b, c}));
  // a grows into block (1, 0), where it stands behind b until the block is sorted.
  a->SetTailPoint(UCPoint(4300, 199));
  UCRect changed;
  x.search.RefreshStrokeDirect(a, changed);
  EXPECT_EQ(x.Order(1, 0), (std::vector<QVVStroke *>{b, a}));
  EXPECT_EQ(x.Order(0, 0), (std::vector<QVVStroke *>{a, b, c}));  // kept its node and place
  x.search.SortStroke(changed);
  EXPECT_EQ(x.Order(1, 0), (std::vector<QVVStroke *>{a, b}));
  EXPECT_EQ(x.store.GetMemStrokePtr().GetLastUsed() >= 0, true);
  for (QVVStroke *s : {a, b, c}) EXPECT_EQ(s->GetTypeFlag(QVV_SORT_MARK), 0);

  // Moving out of a block removes its node there.
  a->GetCurve().GetHead()->SetVertexPoint(UCPoint(4150, 150));
  x.search.RefreshStrokeDirect(a, changed);
  EXPECT_EQ(x.Order(0, 0), (std::vector<QVVStroke *>{b, c}));

  // Rebuilding follows the store's order; clearing empties every block.
  x.search.BuildData();
  EXPECT_EQ(x.Order(1, 0), (std::vector<QVVStroke *>{a, b}));
  x.search.ClearData();
  EXPECT_TRUE(x.Order(1, 0).empty());
  EXPECT_TRUE(x.Find(UCRect(0, 0, 16384, 12288)).empty());
}

TEST(QVVec4Search, AStrokeThatCannotBeStagedLeavesTheStore) {
  Index x;
  x.Add(UCRect(100, 100, 200, 200));
  // The first staged stroke makes the staging list allocate.
  ulSetAllocFailureCountdownForTest(0);
  EXPECT_THROW(x.search.AddStroke(QVV_STRAIGHT, nullptr, 0, 0, nullptr), UCException);
  ulSetAllocFailureCountdownForTest(-1);
  EXPECT_EQ(x.store.GetStroke().GetCount(), 1);
  EXPECT_EQ(x.search.GetStrokeToAdd().GetSize(), 0);
}

TEST(QVVec4Search, AFailedApplyLeavesTheEditsStaged) {
  // The stroke lists of all blocks share one node pool of 4096 nodes a block: with 4093 in use, a
  // stroke reaching three more blocks needs a new pool block part way, and that allocation fails.
  for (int refresh : {0, 1}) {
    SCOPED_TRACE(refresh);
    Index x;
    QVVStroke *moved = x.Add(UCRect(10, 10, 20, 20));
    for (int i = 1; i < 4093; ++i) x.Add(UCRect(10, 10, 20, 20));
    const UCRect across(4000, 4000, 4200, 4200);  // the corner of four blocks
    QVVStroke *s = moved;
    if (refresh) {
      moved->GetCurve().GetHead()->SetVertexPoint(UCPoint(across.left, across.top));
      moved->SetTailPoint(UCPoint(across.right - 1, across.bottom - 1));
      x.search.RefreshStroke(moved);
    } else {
      s = x.search.AddStroke(QVV_STRAIGHT, nullptr, 0, 0, nullptr);
      s->AddCurve(UCPoint(across.left, across.top), UCPoint(across.left, across.top));
      s->SetTailPoint(UCPoint(across.right - 1, across.bottom - 1));
    }
    auto listed = [&](int column, int row) {
      int n = 0;
      for (auto *node = x.search.Block(column, row).GetStrokePtr().GetHead(); node; node = node->next)
        n += node->data == s;
      return n;
    };
    UCRect changed(0, 0, 0, 0);
    ulSetAllocFailureCountdownForTest(0);
    EXPECT_THROW(x.search.ApplyEditStroke(changed, 1, 1), UCException);
    ulSetAllocFailureCountdownForTest(-1);
    EXPECT_EQ(x.search.GetStrokeToAdd().GetSize(), refresh ? 0 : 1);
    EXPECT_EQ(s->GetBound(), refresh ? UCRect(10, 10, 20, 20) : across);
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) EXPECT_EQ(listed(c, r), refresh && c == 0 && r == 0) << c << "," << r;
    // Applied again, the edit lands whole, each block listing the stroke once.
    x.search.ApplyEditStroke(changed, 1, 1);
    EXPECT_EQ(s->GetBound(), across);
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) EXPECT_EQ(listed(c, r), 1) << c << "," << r;
  }
}

}  // namespace

}  // namespace qvvec4search_test
