#include <gtest/gtest.h>

#include "common/image/testsupport/transformtestutil.h"

namespace {

TEST(Rotation, NearestByZeroCopiesAndByNinetySwapsTheSize) {
  ImagePtr src(NewImage(24, 300, 260));
  FillRandom(src.get(), 3);
  ImagePtr same(NewImage(24, 1, 1));
  same->CreateRotationImage(*src, 0, 0);
  EXPECT_TRUE(UCVOffscreen::IsEqual(same.get(), src.get()));
  ImagePtr turned(NewImage(24, 1, 1));
  turned->CreateRotationImage(*src, 90, 0);
  EXPECT_EQ(turned->GetWidth(), 260);
  EXPECT_EQ(turned->GetHeight(), 300);
}

TEST(Rotation, InterpolatingByZeroCopiesExceptWhiteCornersItLeaves) {
  ImagePtr src(NewImage(24, 40, 30));
  FillRandom(src.get(), 4);
  ImagePtr out(NewImage(24, 1, 1));
  out->CreateRotationImage(*src, 0, 1);
  ASSERT_EQ(out->GetWidth(), 40);
  ASSERT_EQ(out->GetHeight(), 30);
  EXPECT_TRUE(UCVOffscreen::IsEqual(out.get(), src.get()));
}

TEST(Rotation, FourQuarterTurnsAreTheIdentity) {
  for (int bits : kAllDepths) {
    ImagePtr src(NewImage(bits, 520, 300));
    FillRandom(src.get(), uint32_t(bits));
    ImagePtr a(src->CreateAndRotate90());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetWidth(), 300);
    EXPECT_EQ(a->GetHeight(), 520);
    {
      const Snapshot s = Snap(src.get(), Native), r = Snap(a.get(), Native);
      EXPECT_EQ(r.at(0, 8, 1), s.at(511, 0, 2)) << bits;
      EXPECT_EQ(r.at(0, 519, 1), s.at(0, 0, 2)) << bits;
    }
    ImagePtr b(a->CreateAndRotate90()), c(b->CreateAndRotate90()), d(c->CreateAndRotate90());
    EXPECT_TRUE(UCVOffscreen::IsEqual(d.get(), src.get())) << bits;
    EXPECT_FALSE(d->GetBlockExist(2, 0) && !src->GetBlockExist(2, 0)) << "empty blocks stay empty";
  }
}

}  // namespace
