#include "core/legacy/qvvectorrender.h"

#include <gtest/gtest.h>

#include "core/layers/testsupport/qvtestimage.h"
#include "core/legacy/qvvectordata.h"
#include "core/legacy/testsupport/qvvectortestdata.h"

namespace qvvectorrender_test {
namespace {

// A 40 by 20 pixel target at 600 pixels per inch over the page's top left, and a store over it.
struct Render {
  QVTestImage img;
  QVVector vector;
  explicit Render(int bits = 8) : img(qvTestImage(bits, 40, 20, 600)) {
    vector.Init();
    vector.GetDataBaseObject()->InitSearch(tagRECT{0, 0, 40 * 8, 20 * 8});
  }
  QVVectorDataBase &Db() { return *vector.GetDataBaseObject(); }
  _VECTORRENDERINFO Info(const RECT &rect) const {
    _VECTORRENDERINFO info;
    info.targetRect = rect;
    info.offsetResolution = 600;
    return info;
  }
  // The pixel's density.
  int Ink(int x, int y) const { return static_cast<int>(qvTestPixel(img.get(), x, y) >> 24); }
};

TEST(QVVectorRender, AnEmptyStoreClearsWhenAskedAndDrawsNothing) {
  Render r;
  {
    UCVOffscreenAutoLock lock(r.img.get(), 1);
    r.img->RectFill(UCRect(0, 0, 40, 20), 0, 0xFF000000u);
  }
  _VECTORRENDERINFO info = r.Info(RECT{0, 0, 10, 10});
  info.erase = 1;
  EXPECT_EQ(r.vector.VectorRender(r.img.get(), info), 0);
  EXPECT_EQ(r.Ink(5, 5), 0) << "not cleared";
  EXPECT_EQ(r.Ink(15, 5), 255) << "cleared outside the rectangle";
}

TEST(QVVectorRender, DrawsThePacketsMeetingTheRectangleAtItsTransparency) {
  Render r(32);
  // Two strokes: one from (2, 2) pixels, one from (2, 14); qvAddTestStroke runs 25 pixels right and 6 down.
  const int upper = qvAddTestStroke(r.Db(), 16, 16, 0), lower = qvAddTestStroke(r.Db(), 16, 112, 0);
  ASSERT_NE(upper, 0);
  ASSERT_NE(lower, 0);
  r.Db().GetPacketTable().GetPacket(upper).color = 0xFF000000u;
  _VECTORRENDERINFO info = r.Info(RECT{0, 0, 40, 8});
  info.opacity = 128;
  EXPECT_EQ(r.vector.VectorRender(r.img.get(), info), 1);
  EXPECT_EQ(qvTestPixel(r.img.get(), 5, 2), 0xFF7F7F7Fu) << "black at transparency 128 is not grey 0x7F";
  int lowerInk = 0;
  for (int y = 12; y < 20; ++y)
    for (int x = 0; x < 40; ++x) lowerInk += r.Ink(x, y) > 0;
  EXPECT_EQ(lowerInk, 0) << "a packet outside the rectangle was drawn";

  // Listed, the lower packet draws whatever the rectangle.
  const int list[] = {lower};
  _VECTORRENDERINFO all = r.Info(RECT{0, 0, 40, 20});
  EXPECT_EQ(QVVector::VectorRenderPacket(r.Db(), list, 1, r.img.get(), all), 1);
  EXPECT_GT(r.Ink(5, 14), 0);
}

}  // namespace
}  // namespace qvvectorrender_test
