#include "common/memory/uctarray.h"

#include <gtest/gtest.h>

#include <string>

#include "common/base/ucexception.h"

namespace {

struct Point {
  int32_t x, y;
};

TEST(UCTArray, CapacityGrowsInWholeStepsAndNeverShrinks) {
  const struct {
    int n, capacity;
  } steps[] = {{1, 256}, {256, 256}, {257, 512}, {300, 512}, {10, 512}, {0, 512}, {513, 768}, {1000, 1024}};
  UCTArray<Point> a;
  EXPECT_EQ(a.GetCapacity(), 0);
  for (const auto &s : steps) {
    a.SetSize(s.n);
    EXPECT_EQ(a.GetSize(), s.n);
    EXPECT_EQ(a.GetCapacity(), s.capacity) << "after SetSize(" << s.n << ")";
  }
  UCTArray<Point> b;
  b.SetSize(300);
  EXPECT_EQ(b.GetCapacity(), 512);

  UCTPtrArray<Point *> p;
  const struct {
    int n, capacity;
  } ptrSteps[] = {{1, 8}, {8, 8}, {9, 16}, {3, 16}, {40, 40}};
  for (const auto &s : ptrSteps) {
    p.SetSize(s.n);
    EXPECT_EQ(p.GetCapacity(), s.capacity) << "after SetSize(" << s.n << ")";
  }
}

TEST(UCTArray, FillingAMillionEntriesMovesTheBlockLogarithmicallyOften) {
  UCTArray<Point> a;
  const size_t before = ulGetBlocksMadeForTest();
  for (int i = 0; i < 1000000; ++i) a.Add(Point{i, -i});
  const size_t made = ulGetBlocksMadeForTest() - before;
  // 3907 growth steps of 256; doubling underneath makes about log2(3907) = 12 blocks.
  EXPECT_LE(made, 14u);
  EXPECT_EQ(a.GetCapacity(), 1000192);
  EXPECT_EQ(a[999999].x, 999999);
  EXPECT_EQ(a[123456].y, -123456);
  UCTArray<int64_t> huge;
  EXPECT_THROW(huge.SetSize(INT32_MAX), UCException);  // more bytes than a block size holds
  EXPECT_EQ(huge.GetCapacity(), 0);
}

TEST(UCTArray, AppendInsertRemoveKeepOrder) {
  UCTArray<int> a;
  for (int i = 0; i < 300; ++i) a.PushBack(i);  // crosses a growth step
  EXPECT_EQ(a.Add(300), 300);
  a.InsertAt(0, -1);
  a.InsertAt(2, -2);
  a.InsertAt(a.GetSize(), 999);
  EXPECT_EQ(a[0], -1);
  EXPECT_EQ(a[1], 0);
  EXPECT_EQ(a[2], -2);
  EXPECT_EQ(a[3], 1);
  EXPECT_EQ(a[a.GetSize() - 1], 999);
  const int n = a.GetSize();
  a.RemoveAt(n);
  a.RemoveAt(-1);
  EXPECT_EQ(a.GetSize(), n);
  a.RemoveAt(2);
  a.RemoveAt(0);
  EXPECT_EQ(a[0], 0);
  EXPECT_EQ(a[1], 1);
  EXPECT_EQ(a.GetSize(), n - 2);
  EXPECT_EQ(a.GetAt(-1), 0);
  EXPECT_EQ(a.GetAt(n), 0);
  EXPECT_EQ(a.GetAt(5), 5);
  a.GetAtDirect(5) = 55;
  EXPECT_EQ(a[5], 55);
}

TEST(UCTArray, AppendingAnElementOfItselfAcrossGrowth) {
  UCTArray<Point> a;
  for (int i = 0; i < 256; ++i) a.Add(Point{i, -i});
  a.Add(a[3]);  // the reference points into the block that the growth replaces
  EXPECT_EQ(a[256].x, 3);
  EXPECT_EQ(a[256].y, -3);
  a.InsertAt(0, a[256]);
  EXPECT_EQ(a[0].x, 3);
}

TEST(UCTArray, CopiesAreIndependent) {
  UCTArray<int> a;
  a.Add(1);
  a.Add(2);
  UCTArray<int> b(a);
  b[0] = 10;
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(b.GetSize(), 2);
  EXPECT_EQ(b.GetCapacity(), 256);
  UCTArray<int> c;
  c = b;
  EXPECT_EQ(c[0], 10);
}

TEST(UCTArray, FailedGrowthRaisesError8AndChangesNothing) {
  UCTArray<int> a;
  for (int i = 0; i < 256; ++i) a.Add(i);
  ulSetAllocFailureCountdownForTest(0);
  try {
    a.Add(256);
    ADD_FAILURE();
  } catch (const UCException &e) {
    EXPECT_EQ(e.GetErrorCode(), 8);
  }
  ulSetAllocFailureCountdownForTest(-1);
  EXPECT_EQ(a.GetSize(), 256);
  EXPECT_EQ(a.GetCapacity(), 256);
  EXPECT_EQ(a[255], 255);
  a.Add(256);
  EXPECT_EQ(a.GetCapacity(), 512);

  UCTPtrArray<int *> p;
  ulSetAllocFailureCountdownForTest(0);
  EXPECT_THROW(p.Add(nullptr), UCException);
  ulSetAllocFailureCountdownForTest(-1);
  EXPECT_EQ(p.GetCapacity(), 0);
}

struct Counted {
  static int alive;
  int key;
  explicit Counted(int k) : key(k) { ++alive; }
  virtual ~Counted() { --alive; }
};
int Counted::alive = 0;

int KeyOrder(Counted *a, Counted *b) { return a->key <= b->key; }

TEST(UCTPtrArray, SortsAndDeletesItsObjectsOnlyWhenAsked) {
  {
    UCTPtrArray<Counted *> p;
    for (int k : {5, 1, 4, 1, 3}) p.Add(new Counted(k));
    p.Add(nullptr);
    p.RemoveAt(5);
    p.Sort(KeyOrder);
    const int sorted[] = {1, 1, 3, 4, 5};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p[i]->key, sorted[i]);
    Counted *kept = p[0];
    p.RemoveAt(0);  // removing does not delete
    EXPECT_EQ(Counted::alive, 5);
    p.Add(nullptr);
    p.AllDelete();
    EXPECT_EQ(p.GetSize(), 0);
    EXPECT_EQ(Counted::alive, 1);
    delete kept;
  }
  UCTPtrArray<Counted *> one;
  one.Add(new Counted(1));
  one.Sort(KeyOrder);
  one.DeleteAll();
  EXPECT_EQ(Counted::alive, 0);
}

// An element that owns memory and counts itself: every one made is destroyed exactly once.
struct Labelled {
  static int alive;
  std::string label;
  Labelled() { ++alive; }
  Labelled(const char *text) : label(text) { ++alive; }
  Labelled(const Labelled &o) : label(o.label) { ++alive; }
  Labelled(Labelled &&o) noexcept : label(std::move(o.label)) { ++alive; }
  Labelled &operator=(const Labelled &) = default;
  Labelled &operator=(Labelled &&) noexcept = default;
  ~Labelled() { --alive; }
};
int Labelled::alive = 0;

std::string Labels(const UCTPtrArray<Labelled> &a) {
  std::string s;
  for (int i = 0; i < a.GetSize(); ++i) s += a[i].label + " ";
  return s;
}

TEST(UCTArray, ElementsThatOwnMemoryAreMadeCopiedAndDestroyedByTheirOwnOperations) {
  {
    UCTPtrArray<Labelled> a;
    const std::string longText(100, 'x');  // beyond any inline buffer of the string
    for (int i = 0; i < 20; ++i) a.Add(Labelled((longText + std::to_string(i)).c_str()));  // across growth
    EXPECT_EQ(Labelled::alive, 20);
    a.Add(a[0]);  // an element of itself, while the block moves
    EXPECT_EQ(a[20].label, a[0].label);
    a.SetSize(3);
    EXPECT_EQ(Labelled::alive, 3);
    for (int i = 0; i < 3; ++i) a[i].label = std::string(1, char('a' + i));
    a.InsertAt(1, Labelled("n"));
    a.InsertAt(4, Labelled("e"));
    a.RemoveAt(0);
    a.RemoveAt(7);
    EXPECT_EQ(Labels(a), "n b c e ");
    a.SetSize(6);
    EXPECT_EQ(Labels(a), "n b c e   ") << "new elements are made empty";
    UCTPtrArray<Labelled> b(a), c;
    c.Add(Labelled("gone"));
    c = b;
    b[0].label = "changed";
    EXPECT_EQ(Labels(c), "n b c e   ");
    EXPECT_EQ(a[0].label, "n");
    const UCTPtrArray<Labelled> &same = c;
    c = same;
    EXPECT_EQ(Labels(c), "n b c e   ");
    EXPECT_EQ(Labelled::alive, 18);
  }
  EXPECT_EQ(Labelled::alive, 0);
}

}  // namespace
