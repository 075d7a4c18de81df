#include "core/layers/qvframefolderlayer.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/base/ucexception.h"

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/layers/qvlayerarray.h"

namespace {

// Page pixels at 600 dpi to the panels' 1/9600 inch.
constexpr double kUnit = 16;

QVRulerPanel *Panel(std::vector<UCPoint> pixels, int closed = 1) {
  std::vector<UCPointD> points;
  for (const UCPoint &p : pixels) points.emplace_back(p.x * kUnit, p.y * kUnit);
  return new QVRulerPanel(points, closed, 2 * kUnit);
}

struct Page {
  Page() { qvTestGeometry(page, 64, 48); }
  QVFrameFolderLayer *AddFolder() {
    auto *f = static_cast<QVFrameFolderLayer *>(qvAddLayer(page, QVKIND_FRAME_FOLDER, 8, "frame"));
    return f;
  }
  QVTestMain main;
  QVPageDocument page;
};

uint32_t Pixel(UCVOffscreen *image, int x, int y) {
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  return image->GetCurrentAddress() ? image->Get32BitColor() : 0u;
}

int MaskSet(UCVOffscreen *mask, int x, int y) { return Pixel(mask, x, y) != 0; }

TEST(QVFrameFolderLayer, MaskClearsClosedPanelsOnly) {
  Page p;
  QVFrameFolderLayer *f = p.AddFolder();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->GetRulerOption(0), 0);
  EXPECT_EQ(f->GetRulerOption(1), 1);
  f->AddRulerObject2(Panel({{10, 10}, {30, 10}, {30, 20}, {10, 20}}, 0));  // open
  f->RefreshRulerImage();
  ASSERT_TRUE(f->GetMaskImage());
  EXPECT_FALSE(MaskSet(f->GetMaskImage(), 2, 2)) << "an open panel leaves the mask clear";
  EXPECT_EQ(f->GetFrameImage()->GetWidth(), 64);

  // The same rectangle as 4 vertices and as a 5-vertex polygon clears the same pixels.
  QVFrameFolderLayer *a = p.AddFolder();
  a->AddRulerObject2(Panel({{10, 10}, {30, 10}, {30, 20}, {10, 20}}));
  a->RefreshRulerImage();
  QVFrameFolderLayer *b = p.AddFolder();
  b->AddRulerObject2(Panel({{10, 10}, {20, 10}, {30, 10}, {30, 20}, {10, 20}}));
  b->RefreshRulerImage();
  int differ = 0, cleared = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      differ += MaskSet(a->GetMaskImage(), x, y) != MaskSet(b->GetMaskImage(), x, y);
      cleared += !MaskSet(a->GetMaskImage(), x, y);
    }
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(cleared, 21 * 11);
  EXPECT_TRUE(MaskSet(a->GetMaskImage(), 2, 2));
}

TEST(QVFrameFolderLayer, HiddenPanelsAreNotHit) {
  Page p;
  QVFrameFolderLayer *f = p.AddFolder();
  f->AddRulerObject2(Panel({{10, 10}, {30, 10}, {30, 20}, {10, 20}}));
  f->RefreshRulerImage();
  const UCPoint inside(20 * 16, 15 * 16), outside(50 * 16, 40 * 16);
  EXPECT_EQ(f->SearchPixelForFrame(&inside, 1), 1);
  EXPECT_EQ(f->SearchPixelForFrame(&outside, 1), 0);
  UCPoint onLine[4] = {{9, 9}, {12, 9}, {12, 12}, {9, 12}};
  EXPECT_EQ(f->SearchPixel(onLine, 4), 1);
  f->SetInvisibleFrame(1);
  EXPECT_EQ(f->SearchPixelForFrame(&inside, 1), 0);
  EXPECT_EQ(f->SearchPixel(onLine, 4), 0);
}

TEST(QVFrameFolderLayer, InvisibleFrameDrawsNothing) {
  Page p;
  QVFrameFolderLayer *f = p.AddFolder();
  f->AddRulerObject2(Panel({{10, 10}, {30, 10}, {30, 20}, {10, 20}}));
  f->RefreshRulerImage();
  f->SetInvisibleFrame(1);
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> target(qvTestImage(32, 64, 48, 600),
                                                               UCVOffscreen::DeleteOffscreen);
  target->RectFill(UCRect(0, 0, 64, 48), 0, 0xFF336699);
  _RENDERLAYERINFO info;
  info.targetRect = UCRect(0, 0, 64, 48);
  f->FrameRender(target.get(), nullptr, info, 1);
  EXPECT_EQ(Pixel(target.get(), 2, 2), Pixel(target.get(), 20, 15));
  EXPECT_EQ(Pixel(target.get(), 10, 10), Pixel(target.get(), 20, 15));
  f->SetInvisibleFrame(0);
  f->FrameRender(target.get(), nullptr, info, 1);
  EXPECT_NE(Pixel(target.get(), 2, 2), Pixel(target.get(), 20, 15)) << "the mask erases outside the panel";
  EXPECT_NE(Pixel(target.get(), 10, 10), Pixel(target.get(), 20, 15)) << "the outline is drawn";
}

TEST(QVFrameFolderLayer, FrameAreaIsAtLeastTenMillimetres) {
  Page p;
  QVFrameFolderLayer *f = p.AddFolder();
  qvTestGeometry(p.page, 1000, 1000);
  const UCRect r = f->CalcFrameAreaSub(UCRect(500, 500, 501, 501));
  EXPECT_EQ(r.right - r.left, 236);
  EXPECT_EQ(r.left, 500 - 118);
  const UCRect edge = f->CalcFrameAreaSub(UCRect(0, 990, 1, 2000));
  EXPECT_EQ(edge.left, 0);
  EXPECT_EQ(edge.bottom, 1000);
}

TEST(QVFrameFolderLayer, SeparateFrameMakesOneFolderPerPanel) {
  Page p;
  qvAddLayer(p.page, QVKIND_BITMAP, 8, "ink", 1);
  QVFrameFolderLayer *f = p.AddFolder();
  for (int i = 0; i < 3; ++i) f->AddRulerObject2(Panel({{2 + 20 * i, 2}, {18 + 20 * i, 2}, {18 + 20 * i, 40}, {2 + 20 * i, 40}}));
  QVLayerPtrArray made, sources;
  f->SeparateFrame(made, sources, 0, 1);
  ASSERT_EQ(made.GetSize(), 4);
  std::vector<std::unique_ptr<QVLayer>> own;
  for (int i = 0; i < made.GetSize(); ++i) own.emplace_back(made[i]);
  auto *second = dynamic_cast<QVFrameFolderLayer *>(made[0]);
  auto *first = dynamic_cast<QVFrameFolderLayer *>(made[2]);
  ASSERT_TRUE(second && first);
  EXPECT_EQ(second->GetPanelCount(), 1);
  EXPECT_EQ(second->GetPanel(0)->GetPointDirect(0)->x, 42 * kUnit);
  EXPECT_EQ(first->GetPanel(0)->GetPointDirect(0)->x, 22 * kUnit);
  EXPECT_EQ(made[1]->GetLayerType(), QVKIND_BITMAP);
  EXPECT_EQ(sources[1]->GetName(), made[1]->GetName());
  ASSERT_EQ(f->GetPanelCount(), 1);
  EXPECT_EQ(f->GetPanel(0)->GetPointDirect(0)->x, 2 * kUnit);
}

TEST(QVFrameFolderLayer, SectionRoundTripAndOlderTail) {
  Page p;
  QVFrameFolderLayer *f = p.AddFolder();
  f->AddRulerObject2(Panel({{10, 10}, {30, 10}, {30, 20}, {10, 20}}));
  f->RefreshRulerImage();
  f->SetInvisibleFrame(1);
  f->SetSeparateFrame(1);
  auto ar = qvStoringArchive();
  f->WriteSelf(*ar);
  QVFrameFolderLayer back;
  back.ReadSelf(*qvLoadingArchive(qvStoredBytes(*ar)));
  EXPECT_EQ(back.IsInvisibleFrame(), 1);
  EXPECT_EQ(back.IsSeparateFrame(), 1);
  ASSERT_TRUE(back.GetMaskImage());
  EXPECT_EQ(MaskSet(back.GetMaskImage(), 2, 2), 1);
  EXPECT_EQ(MaskSet(back.GetMaskImage(), 20, 15), 0);
  EXPECT_TRUE(back.GetMaskLayer());
  EXPECT_TRUE(back.GetFrameImageLayer());
}

TEST(QVFrameFolderLayer, CutSectionsFailCleanly) {
  Page p;
  QVFrameFolderLayer *f = p.AddFolder();
  f->AddRulerObject2(Panel({{10, 10}, {30, 10}, {30, 20}, {10, 20}}));
  f->RefreshRulerImage();
  auto ar = qvStoringArchive();
  f->WriteSelf(*ar);
  const QVBytes good = qvStoredBytes(*ar);
  int refused = 0;
  for (size_t n = 0; n < good.size(); n += 7) {
    QVFrameFolderLayer back;
    try {
      back.ReadSelf(*qvLoadingArchive(QVBytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n))));
    } catch (const UCException &) {
      ++refused;
    }
  }
  EXPECT_GT(refused, 0);
}

}  // namespace
