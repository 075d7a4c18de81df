/*
 * Checks the sort on five entries, two of them with equal keys, and on an empty vector.
 */
#include "app/tools/sortpointers.h"

#include <gtest/gtest.h>

namespace {

struct Entry {
  int key, order;
};

int KeepLowerOrEqual(const void *best, const void *candidate) {
  return static_cast<const Entry *>(best)->key <= static_cast<const Entry *>(candidate)->key;
}

TEST(SortPointers, OrdersByTheComparisonAndKeepsTheFirstOfEqualsFirst) {
  Entry e[] = {{3, 0}, {1, 1}, {2, 2}, {1, 3}, {0, 4}};
  std::vector<void *> items;
  for (Entry &x : e) items.push_back(&x);
  SortPointers(items, KeepLowerOrEqual);
  std::vector<int> orders;
  for (void *p : items) orders.push_back(static_cast<Entry *>(p)->order);
  // The first swap sends order 0 to the back for order 4; of the key-1 entries, 1 still comes
  // before 3.
  EXPECT_EQ(orders, (std::vector<int>{4, 1, 3, 2, 0}));
  std::vector<void *> none;
  SortPointers(none, KeepLowerOrEqual);
  EXPECT_TRUE(none.empty());
}

}  // namespace
