/*
 * Checks who frees the elements of a pointer array: RemoveAt only takes an element out, while
 * AllDelete and the destructor delete what the array still holds. Copies get elements of their
 * own.
 */
#include "common/string/ucstringarray.h"

#include <gtest/gtest.h>

namespace {

int g_deleted = 0;

class CountedString : public UCString {
 public:
  using UCString::UCString;
  ~CountedString() override { ++g_deleted; }
};

TEST(StringArray, OwnsOnlyWhatItDeletes) {
  g_deleted = 0;
  CountedString *kept = new CountedString("kept");
  {
    UCStringArray a;
    a.PushBack(new CountedString("a"));
    a.PushBack(kept);
    a.PushBack(new CountedString("c"));
    a.RemoveAt(1);
    // Indexes outside the array are ignored, so 5 and -1 leave "a" and "c" in place.
    a.RemoveAt(5);
    a.RemoveAt(-1);
    EXPECT_EQ(g_deleted, 0);
    EXPECT_EQ(a.GetSize(), 2);
    a.InsertAt(1, new CountedString("b"));
    // An index past the end appends: 99 puts "d" at index 3.
    a.InsertAt(99, new CountedString("d"));
    ASSERT_EQ(a.GetSize(), 4);
    EXPECT_STREQ(*a.GetAt(1), "b");
    EXPECT_STREQ(*a.GetAt(3), "d");
    a.AllDelete();
    EXPECT_EQ(g_deleted, 4);
    EXPECT_EQ(a.GetSize(), 0);
    a.PushBack(new CountedString("e"));
  }
  EXPECT_EQ(g_deleted, 5);
  delete kept;
}

TEST(StringArray, CopiesOwnTheirOwnElements) {
  UCWideStringArray a;
  a.PushBack(new UCWideString(u"x"));
  // A null element is allowed and stays null in the copy.
  a.PushBack(nullptr);
  UCWideStringArray b(a);
  ASSERT_EQ(b.GetSize(), 2);
  EXPECT_NE(b.GetAt(0), a.GetAt(0));
  EXPECT_EQ(*b.GetAt(0), u"x");
  EXPECT_EQ(b.GetAt(1), nullptr);
  UCWideStringArray c;
  c.PushBack(new UCWideString(u"y"));
  c = a;
  ASSERT_EQ(c.GetSize(), 2);
  EXPECT_EQ(*c.GetAt(0), u"x");
  EXPECT_EQ(a.GetArrayPointer()->GetCapacity(), 256);
}

}  // namespace
