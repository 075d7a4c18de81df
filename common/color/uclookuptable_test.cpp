#include "common/color/uclookuptable.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

UCLookUpTable Table8(int (*f)(int)) {
  UCLookUpTable t;
  t.Create(1);
  for (int i = 0; i < 256; ++i) t.Get32BitTable()[i] = static_cast<unsigned char>(f(i));
  return t;
}

int Invert(int i) { return 255 - i; }
int Double(int i) { return std::min(2 * i, 255); }

TEST(UCLookUpTable, KindsAndIdentity) {
  UCLookUpTable t;
  EXPECT_EQ(t.GetTableType(), 0);
  EXPECT_FALSE(t.IsValid());
  EXPECT_EQ(t.Get32BitTable(), nullptr);
  t.Create(1);
  ASSERT_NE(t.Get32BitTable(), nullptr);
  EXPECT_EQ(t.Get64BitTable(), nullptr);
  EXPECT_EQ(t.Get32BitTable()[200], 200);
  t.Create(2);
  EXPECT_EQ(t.GetTableType(), 2);
  ASSERT_NE(t.Get64BitTable(), nullptr);
  EXPECT_EQ(t.Get32BitTable(), nullptr);
  EXPECT_EQ(t.Get64BitTable()[65535], 65535);
  t.Destroy();
  EXPECT_EQ(t.GetTableType(), 0);
  EXPECT_FALSE(t.IsValid());
}

TEST(UCLookUpTable, Composition) {
  UCLookUpTable inv = Table8(Invert);
  UCLookUpTable twice = inv;
  twice.Merge(inv);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(twice.Get32BitTable()[i], i);
  // Composed with itself the table reads from its old entries.
  UCLookUpTable self = Table8(Invert);
  self.Merge(self);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(self.Get32BitTable()[i], i);

  const UCLookUpTable dbl = Table8(Double);
  UCLookUpTable a, b;
  a.Merge(dbl, inv);
  EXPECT_EQ(a.Get32BitTable()[10], 235);
  b.Merge(inv, dbl);
  EXPECT_EQ(b.Get32BitTable()[10], 255);

  // A 16-bit argument re-creates an 8-bit table as a 16-bit identity first.
  UCLookUpTable wide;
  wide.Create(2);
  for (int i = 0; i < 65536; ++i) wide.Get64BitTable()[i] = static_cast<unsigned short>(65535 - i);
  UCLookUpTable narrow = Table8(Double);
  narrow.Merge(wide);
  ASSERT_EQ(narrow.GetTableType(), 2);
  EXPECT_TRUE(std::equal(wide.Get64BitTable(), wide.Get64BitTable() + 65536, narrow.Get64BitTable()));
}

TEST(UCLookUpTable, CopiesAreIndependent) {
  UCLookUpTable a = Table8(Invert);
  UCLookUpTable b(a);
  b.Get32BitTable()[0] = 7;
  EXPECT_EQ(a.Get32BitTable()[0], 255);
  UCLookUpTable empty;
  b = empty;
  EXPECT_FALSE(b.IsValid());
}

}  // namespace
