/*
 * Exercises the store's pools, its stroke and pen head lists and the stroke's colour and flag
 * accessors. Each test builds a store without a layer and calls InitList first. The pool tests
 * watch the block count, the next free slot and the last used index, since these three decide
 * where the next record goes.
 */
#include "core/vector/qvvec4database.h"

#include <gtest/gtest.h>

#include "common/base/ucexception.h"
#include "platform/ulw/ulmem.h"

namespace {

// Gives -1 for a pointer that lies in no block of the pool.
int Index(QVVec4DataBase::CurvePool &pool, const QVVCurve *c) {
  int i = -1;
  pool.GetIndex(c, i);
  return i;
}

template <class Pool>
void ExpectFresh(const Pool &pool) {
  // An activated pool already owns one block; -1 says that no slot has been used yet.
  EXPECT_EQ(pool.GetBlockCount(), 1);
  EXPECT_EQ(pool.GetNextFree(), 0);
  EXPECT_EQ(pool.GetLastUsed(), -1);
}

TEST(QVVec4DataBase, FreshStore) {
  QVVec4DataBase store(nullptr);
  store.InitList();
  ExpectFresh(store.GetMemPenHead());
  ExpectFresh(store.GetMemLineScale());
  ExpectFresh(store.GetMemCorner());
  ExpectFresh(store.GetMemCurve());
  ExpectFresh(store.GetMemStroke());
  ExpectFresh(store.GetMemStrokePtr());
  EXPECT_EQ(store.GetStroke().GetCount(), 0);
  EXPECT_EQ(store.GetPenHead().GetCount(), 0);
  EXPECT_EQ(store.GetLayer(), nullptr);

  // Emptied and re-initialised: fresh again.
  store.AddStroke(0, nullptr, 0, 0, nullptr);
  // ClearList gives back even the first block, so the count is 0 here and not 1 as in a fresh
  // pool.
  store.ClearList();
  EXPECT_EQ(store.GetMemStroke().GetBlockCount(), 0);
  store.InitList();
  ExpectFresh(store.GetMemStroke());
  EXPECT_EQ(store.GetStroke().GetHead(), nullptr);
}

// The last slot of a block adds the next at once; its first record has index N.
template <class Pool>
void FillFirstBlock(Pool &pool) {
  // Stops one slot short of a full block, the last state in which a single block is enough.
  for (int i = 0; i < Pool::kBlockSize - 1; ++i) pool.New();
  EXPECT_EQ(pool.GetBlockCount(), 1);
  pool.New();
  EXPECT_EQ(pool.GetBlockCount(), 2);
  EXPECT_EQ(pool.GetNextFree(), Pool::kBlockSize);
  int index = -1;
  // The New before this one took the last slot, index N - 1, so this record is the first of the
  // second block.
  EXPECT_EQ(pool.GetIndex(pool.New(), index), 1);
  EXPECT_EQ(index, Pool::kBlockSize);
}

TEST(QVVec4DataBase, BlocksGrowAtTheLastSlot) {
  QVVec4DataBase store(nullptr);
  store.InitList();
  FillFirstBlock(store.GetMemPenHead());
  FillFirstBlock(store.GetMemStroke());
  FillFirstBlock(store.GetMemCorner());
  FillFirstBlock(store.GetMemCurve());
  FillFirstBlock(store.GetMemLineScale());
  FillFirstBlock(store.GetMemStrokePtr());
}

TEST(QVVec4DataBase, ABlockThatCannotBeHadGivesTheLastSlotBack) {
  QVVec4DataBase store(nullptr);
  store.InitList();
  auto &pool = store.GetMemCurve();
  using Pool = QVVec4DataBase::CurvePool;
  for (int i = 0; i < Pool::kBlockSize - 1; ++i) pool.New();
  // A countdown of 0 makes the allocation inside the next New fail, and -1 switches the failure
  // off again. That New would take the last slot, which is the moment a new block is requested.
  ulSetAllocFailureCountdownForTest(0);
  EXPECT_THROW(pool.New(), UCException);
  ulSetAllocFailureCountdownForTest(-1);
  EXPECT_EQ(pool.GetBlockCount(), 1);
  // The failed call leaves no trace: the last slot is still the next free one, and the highest
  // used index is the one before it.
  EXPECT_EQ(pool.GetNextFree(), Pool::kBlockSize - 1);
  EXPECT_EQ(pool.GetLastUsed(), Pool::kBlockSize - 2);
  EXPECT_FALSE(pool.IsUsed(Pool::kBlockSize - 1));
  // Once memory is there again the pool goes on where it stopped.
  EXPECT_EQ(Index(pool, pool.New()), Pool::kBlockSize - 1);
  EXPECT_EQ(Index(pool, pool.New()), Pool::kBlockSize);
  EXPECT_EQ(pool.GetBlockCount(), 2);
}

TEST(QVVec4DataBase, DeleteAndReuse) {
  QVVec4DataBase store(nullptr);
  store.InitList();
  auto &pool = store.GetMemCurve();
  QVVCurve *c[6];
  // A fresh pool hands out slots in order, so c[i] has index i, which the expectations below
  // depend on.
  for (QVVCurve *&x : c) x = pool.New();
  EXPECT_EQ(pool.GetLastUsed(), 5);

  // The highest index below nextFree: lastUsed comes down with it.
  EXPECT_EQ(pool.Delete(c[5]), 1);
  EXPECT_EQ(pool.GetNextFree(), 5);
  EXPECT_EQ(pool.GetLastUsed(), 4);
  // Freed from the bottom up: nextFree drops to the first, lastUsed stays where it was.
  pool.Delete(c[1]);
  pool.Delete(c[4]);
  EXPECT_EQ(pool.GetNextFree(), 1);
  EXPECT_EQ(pool.GetLastUsed(), 4);
  // The lowest freed slot is reused first, then the scan finds the next hole.
  EXPECT_EQ(Index(pool, pool.New()), 1);
  EXPECT_EQ(pool.GetNextFree(), 4);
  EXPECT_EQ(Index(pool, pool.New()), 4);
  // Slots 1 and 4 are filled again, so the third record goes to 5, the slot freed first.
  EXPECT_EQ(Index(pool, pool.New()), 5);
  EXPECT_EQ(pool.GetLastUsed(), 5);

  // A pointer that belongs to no block changes nothing.
  QVVCurve stray{};
  // Starts at 7 to show that a failed lookup overwrites the index with -1.
  int i = 7;
  EXPECT_EQ(pool.GetIndex(&stray, i), 0);
  EXPECT_EQ(i, -1);
  EXPECT_EQ(pool.Delete(&stray), 0);
  EXPECT_EQ(pool.GetIndex(nullptr, i), 0);
}

TEST(QVVec4DataBase, StrokeOwnsCurvesSamplesAndCorners) {
  QVVec4DataBase store(nullptr);
  store.InitList();
  QVVStroke *a = store.AddStroke(0x2, nullptr, 0, 0xFF0000FF, nullptr);
  QVVStroke *b = store.AddStroke(0, nullptr, 0, 0, a);  // in front of a
  EXPECT_EQ(store.GetStroke().GetHead(), b);
  EXPECT_EQ(store.GetStroke().GetTail(), a);
  EXPECT_EQ(a->GetDataBase(), &store);
  EXPECT_EQ(a->Get32BitColor(), 0xFF0000FFu);

  QVVCurve *c = a->AddCurve(UCPoint(0, 0), UCPoint(5, 5));
  QVVCurve *d = a->AddCurve(UCPoint(10, 0), UCPoint(15, 5));
  // A curve's next point is the vertex of the curve after it; the last curve takes the stroke's
  // tail point instead.
  a->SetTailPoint(UCPoint(20, 0));
  EXPECT_EQ(c->GetNextPoint(), UCPoint(10, 0));
  EXPECT_EQ(d->GetNextPoint(), UCPoint(20, 0));
  EXPECT_EQ(d->Prev(), c);
  EXPECT_EQ(a->GetHeadPoint(), UCPoint(0, 0));

  QVVLineScale *s = c->AddLineScale(0.8f, 0.5f);
  EXPECT_EQ(c->AddLineScale(0.3f, 0.5f), s);  // an equal t adds nothing
  EXPECT_EQ(s->scale, 0.8f);
  // A t of 0.25 lies before the existing 0.5 and adds nothing, which is why the count below is 2
  // and not 3.
  EXPECT_EQ(c->AddLineScale(0.3f, 0.25f), s);
  QVVLineScale *s2 = c->AddLineScale(0.4f, 0.75f, 10.0f, 0.5f);
  EXPECT_NE(s2, s);
  EXPECT_EQ(c->GetLineScale().GetCount(), 2);
  EXPECT_EQ(s2->angle, 10.0f);

  QVVCorner *k = c->AddCorner();
  k->kind = 1;
  k->tipLength = 4;
  EXPECT_EQ(c->AddCorner(), k);
  EXPECT_EQ(k->kind, 0);  // reset to its first values
  // Gives each of the two curves a corner, so that slots 0 and 1 of the corner pool are both in
  // use before the stroke is deleted.
  d->AddCorner();

  EXPECT_EQ(store.GetMemCurve().GetLastUsed(), 1);
  EXPECT_EQ(store.GetMemLineScale().GetLastUsed(), 1);
  store.DeleteStroke(a);
  EXPECT_EQ(store.GetStroke().GetCount(), 1);
  EXPECT_EQ(store.GetStroke().GetTail(), b);
  // Curves, their samples and corners went back to their pools.
  EXPECT_EQ(store.GetMemCurve().GetNextFree(), 0);
  EXPECT_FALSE(store.GetMemCurve().IsUsed(0) || store.GetMemCurve().IsUsed(1));
  EXPECT_FALSE(store.GetMemLineScale().IsUsed(0) || store.GetMemLineScale().IsUsed(1));
  EXPECT_FALSE(store.GetMemCorner().IsUsed(0) || store.GetMemCorner().IsUsed(1));
}

TEST(QVVec4DataBase, SharedPenHeads) {
  QVVec4DataBase store(nullptr);
  store.InitList();
  for (uint32_t kind : {0u, 1u, 2u}) {
    PEN_HEAD_STRUCT a{};
    a.ratio = 0.5f;
    a.angle = 30;
    a.kind = kind;
    a.pointCount = 3;
    a.points[0] = UCPoint(1, 2);
    PEN_HEAD_STRUCT b = a;
    b.points[0] = UCPoint(9, 9);
    QVVPenHead *first = store.GetSamePenHead(&a);
    QVVPenHead *second = store.GetSamePenHead(&b);
    // Points count for polygons only.
    if (kind == 2)
      EXPECT_NE(first, second);
    else
      EXPECT_EQ(first, second);
    // Looking up a stored record finds that record itself and adds no copy.
    EXPECT_EQ(store.GetSamePenHead(first), first);
  }
  // Kinds 0 and 1 add one head each and kind 2 adds two, which makes 4.
  EXPECT_EQ(store.GetPenHead().GetCount(), 4);
  PEN_HEAD_STRUCT c{};
  c.ratio = 0.5f;
  c.angle = 30.0001f;
  EXPECT_EQ(store.GetSamePenHead(&c)->angle, 30.0001f);
  EXPECT_EQ(store.GetPenHead().GetCount(), 5);
  // A non-polygon keeps its point count when set up.
  QVVPenHead *p = store.AddPenHead(&c);
  EXPECT_EQ(p->pointCount, 0);
}

TEST(QVVStroke, TwoBitColour) {
  QVVec4DataBase store(nullptr);
  store.InitList();
  // The type flag decides the 2-bit value, so the unrelated colour 0x123456 still reads as white,
  // 2.
  QVVStroke *s = store.AddStroke(QVV_WHITE_2BIT, nullptr, 0, 0x123456, nullptr);
  EXPECT_EQ(s->Get2BitColor(), 2);
  s->Set2BitColor(0);  // transparent is stored as black
  EXPECT_EQ(s->Get32BitColor(), 0xFF000000u);
  EXPECT_EQ(s->GetType(), QVV_BLACK_2BIT);
  EXPECT_EQ(s->Get2BitColor(), 3);
  s->Set2BitColor(2);
  EXPECT_EQ(s->Get32BitColor(), 0xFFFFFFFFu);
  EXPECT_EQ(s->GetType(), QVV_WHITE_2BIT);
  s->SetType(0);
  EXPECT_EQ(s->Get2BitColor(), 0);

  UCPoint p(5, 5), q(6, 6);
  // Without a head cut the call returns 0 and leaves both points untouched.
  EXPECT_EQ(s->GetHeadCutPoint(p, q), 0);
  EXPECT_EQ(p, UCPoint(5, 5));
  s->SetHeadCutPoint(UCPoint(1, 2), UCPoint(3, 4));
  EXPECT_EQ(s->GetTypeFlag(QVV_HEAD_CUT), 1);
  EXPECT_EQ(s->GetHeadCutPoint(p, q), 1);
  EXPECT_EQ(q, UCPoint(3, 4));
  // Sets two flags in one call and clears one of them, so exactly the other must remain.
  s->SetTypeFlag(QVV_HEAD_CUT | QVV_SELECTED, 1);
  s->SetTypeFlag(QVV_HEAD_CUT, 0);
  EXPECT_EQ(s->GetType(), QVV_SELECTED);
}

}  // namespace
