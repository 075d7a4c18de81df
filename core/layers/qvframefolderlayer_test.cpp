/*
 * Checks frame folders on small pages, from their drawn images and hit tests to their stored form.
 * In most tests panels are built in pixels, handed to a folder with AddRulerObject2 and drawn by
 * RefreshRulerImage, which must run before the mask or frame image is read. The rendering tests
 * fill a target with one colour and compare single pixels, so a difference shows what the mask
 * erased or the outline drew. The storage tests write a section to bytes, alter or cut them where
 * needed, and load them into a folder that has no page. Each test builds its own Page, so no state
 * passes between them.
 */
#include "core/layers/qvframefolderlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "common/base/ucexception.h"

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/layers/qvlayerarray.h"
#include "core/render/qvbitmap.h"
#include "core/render/qvrender.h"
#include "core/render/testsupport/bitmaptest.h"
#include "core/layers/testsupport/qvtestpanel.h"

namespace qvframefolderlayer_test {

namespace {

// Page pixels at 600 dpi to the panels' 1/9600 inch.
constexpr double kUnit = 16;

// Scales each vertex by kUnit, so pixel (10, 10) becomes (160, 160) in panel units. The line width
// passed on is 32 units, which is 2 pixels; the bounds and outline positions expected further down
// depend on it.
QVRulerObject *Panel(std::vector<UCPoint> pixels, int closed = 1) {
  std::vector<UCPointD> points;
  for (const UCPoint &p : pixels) points.emplace_back(p.x * kUnit, p.y * kUnit);
  return qvPanel(points, closed, 2 * kUnit);
}

// A 64 by 48 pixel page with the main object it runs under. Expected areas and loops below use
// these two sizes directly, so changing them here means changing those too.
struct Page {
  Page() { qvTestGeometry(page, 64, 48); }
  QVFrameFolderLayer *AddFolder() {
    // The static cast holds only because the kind asked for is the frame folder. The tests use the
    // returned pointer while the Page lives and do not delete it.
    auto *f = static_cast<QVFrameFolderLayer *>(qvAddLayer(page, QVKIND_FRAME_FOLDER, 8, "frame"));
    return f;
  }
  // Declared before the page because members are built in order and destroyed in reverse: the main
  // object is there before the document is made and outlives it.
  QVTestMain main;
  QVPageDocument page;
};

// Reads one pixel as a 32-bit colour, whatever the image's own depth. The lock is held until the
// return value has been computed. A position without an address reads as 0, the same as a clear
// mask pixel.
uint32_t Pixel(UCVOffscreen *image, int x, int y) {
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  return image->GetCurrentAddress() ? image->Get32BitColor() : 0u;
}

// Any nonzero colour counts as set, which in the mask means outside the closed panels. A position
// without an address therefore counts as clear, so keep the coordinates inside the image.
int MaskSet(UCVOffscreen *mask, int x, int y) { return Pixel(mask, x, y) != 0; }

// Covers the mask from both sides: with only an open panel the outside stays clear, while a closed
// panel leaves the outside set and clears its inside.
TEST(QVFrameFolderLayer, MaskClearsClosedPanelsOnly) {
  Page p;
  QVFrameFolderLayer *f = p.AddFolder();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->IsNonCloseOK(), 0);
  EXPECT_EQ(f->IsFrameEdit(), 1);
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
  // The extra vertex (20, 10) lies on the top side between (10, 10) and (30, 10), so the shape is
  // unchanged and only the vertex count differs.
  b->AddRulerObject2(Panel({{10, 10}, {20, 10}, {30, 10}, {30, 20}, {10, 20}}));
  b->RefreshRulerImage();
  int differ = 0, cleared = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      differ += MaskSet(a->GetMaskImage(), x, y) != MaskSet(b->GetMaskImage(), x, y);
      cleared += !MaskSet(a->GetMaskImage(), x, y);
    }
  EXPECT_EQ(differ, 0);
  // Both edges of the rectangle belong to the cleared area: x runs from 10 to 30, which is 21
  // pixels, and y from 10 to 20, which is 11, giving 231.
  EXPECT_EQ(cleared, 21 * 11);
  EXPECT_TRUE(MaskSet(a->GetMaskImage(), 2, 2));
}

TEST(QVFrameFolderLayer, HiddenPanelsAreNotHit) {
  Page p;
  QVFrameFolderLayer *f = p.AddFolder();
  f->AddRulerObject2(Panel({{10, 10}, {30, 10}, {30, 20}, {10, 20}}));
  f->RefreshRulerImage();
  // SearchPixelForFrame is given panel units here, so pixel (20, 15) is passed as (320, 240).
  // SearchPixel below gets plain pixels; mixing the two would move the point by a factor of 16.
  const UCPoint inside(20 * 16, 15 * 16), outside(50 * 16, 40 * 16);
  EXPECT_EQ(f->SearchPixelForFrame(&inside, 1), 1);
  EXPECT_EQ(f->SearchPixelForFrame(&outside, 1), 0);
  // A small square around the corner at (10, 10), so it crosses the outline itself instead of
  // lying wholly inside the panel.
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
  // Offscreens are released through DeleteOffscreen, so the pointer carries that function as its
  // deleter in place of plain delete.
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> target(qvNewTestImage(32, 64, 48, 600),
                                                               UCVOffscreen::DeleteOffscreen);
  target->RectFill(UCRect(0, 0, 64, 48), 0, 0xFF336699);
  _RENDERLAYERINFO info;
  info.targetRect = UCRect(0, 0, 64, 48);
  f->FrameRender(target.get(), nullptr, info, 1);
  // The target starts in one colour, and (20, 15) lies inside the panel away from its outline.
  // Equality with that pixel means that neither the mask at (2, 2) nor the outline at (10, 10)
  // changed anything.
  EXPECT_EQ(Pixel(target.get(), 2, 2), Pixel(target.get(), 20, 15));
  EXPECT_EQ(Pixel(target.get(), 10, 10), Pixel(target.get(), 20, 15));
  f->SetInvisibleFrame(0);
  f->FrameRender(target.get(), nullptr, info, 1);
  EXPECT_NE(Pixel(target.get(), 2, 2), Pixel(target.get(), 20, 15)) << "the mask erases outside the panel";
  EXPECT_NE(Pixel(target.get(), 10, 10), Pixel(target.get(), 20, 15)) << "the outline is drawn";
}

// Renders the whole layer array with the folder open or closed and with different layers current.
// In all five cases both sampled pixels must keep the colour of what lies below, so neither the
// ink nor an erasing mask may reach the target outside the panel.
TEST(QVFrameFolderLayer, ItsLayersShowOnlyInsideThePanelsAlsoWhileOneIsCurrent) {
  Page p;
  // The layer is added before the folder and with a last argument of 1, which makes it one of the
  // folder's contents; the layer named "other" is added without it and stays outside.
  QVLayer *ink = qvAddLayer(p.page, QVKIND_BITMAP, 8, "ink", 1);
  QVFrameFolderLayer *f = p.AddFolder();
  QVLayer *other = qvAddLayer(p.page, QVKIND_BITMAP, 8, "other");
  f->AddRulerObject2(Panel({{10, 10}, {30, 10}, {30, 20}, {10, 20}}));
  f->RefreshRulerImage();
  // The panel covers rows 10 to 20 and the ink starts at row 30, so none of it may be seen.
  ink->GetOffscreenImage()->RectFill(UCRect(0, 30, 64, 40), 0, 0xFF000000);  // all below the panel
  QVFakePageView view(&p.page);
  constexpr uint32_t kBelow = 0xFF336699;
  // The target stands for the layers below the folder; (2, 2) is outside the panel and the ink,
  // (2, 35) outside the panel on the ink.
  auto render = [&] {
    std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> target(qvNewTestImage(32, 64, 48, 600),
                                                                 UCVOffscreen::DeleteOffscreen);
    target->RectFill(UCRect(0, 0, 64, 48), 0, kBelow);
    _RENDERLAYERINFO info;
    info.targetRect = UCRect(0, 0, 64, 48);
    QVRender::BlockRender(target.get(), p.page.GetLayerArray(), info, &view);
    return std::vector<uint32_t>{Pixel(target.get(), 2, 2), Pixel(target.get(), 2, 35)};
  };
  struct Case {
    const char *name;
    int open;
    QVLayer *current;
  } cases[] = {
      {"closed, another layer current", 0, other},
      {"open, another layer current", 1, other},
      {"open, the folder current", 1, f},
      {"closed, its layer current", 0, ink},
      {"open, its layer current", 1, ink},
  };
  for (const Case &c : cases) {
    f->SetOpen(c.open);
    // Set anew for each case, after the open state, because the loop reuses one page and the
    // previous case's current layer would otherwise remain.
    p.page.GetLayerArray()->SetCurrentLayer(c.current, 1, 1);
    const std::vector<uint32_t> px = render();
    EXPECT_EQ(px[0], kBelow) << c.name;
    EXPECT_EQ(px[1], kBelow) << c.name << ": the ink outside the panel shows";
  }
}

TEST(QVFrameFolderLayer, AClosedFolderWhosePanelsWereMovedShowsItsLayersOnceItsImagesAreRemade) {
  Page p;
  QVLayer *ink = qvAddLayer(p.page, QVKIND_BITMAP, 8, "ink", 1);
  QVFrameFolderLayer *f = p.AddFolder();
  f->AddRulerObject2(Panel({{10, 10}, {30, 10}, {30, 20}, {10, 20}}));
  f->RefreshRulerImage();
  f->CalcFrameArea();
  // This ink crosses the panel at rows 14 and 15, between the outline's sides at 10 and 20, so
  // pixel (20, 15) can turn black only through the ink.
  ink->GetOffscreenImage()->RectFill(UCRect(0, 14, 64, 16), 0, 0xFF000000);
  f->SetOpen(0);
  p.page.GetLayerArray()->RefreshLowerStatus();
  // Made after the ink is drawn, the folder is closed and the lower status is refreshed, so that
  // the preview holds the final contents for the output render below.
  f->RefreshPreview(1);
  // An output render, which draws a closed folder's preview.
  auto inkInside = [&] {
    std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> target(qvNewTestImage(32, 64, 48, 600),
                                                                 UCVOffscreen::DeleteOffscreen);
    target->RectFill(UCRect(0, 0, 64, 48), 0, UCVOffscreen::ccrWhite32Bit);
    _RENDERLAYERINFO info;
    info.targetRect = UCRect(0, 0, 64, 48);
    info.renderFlags = QVRENDER_NO_PAGE_VIEW | QVRENDER_OUTPUT;
    QVRender::BlockRender(target.get(), p.page.GetLayerArray(), info, nullptr);
    // Drops the top byte and compares the colour alone. The target starts white, so black here
    // means that the ink came through.
    return (Pixel(target.get(), 20, 15) & 0xFFFFFF) == 0;
  };
  ASSERT_TRUE(inkInside());
  // A drag marks the images out of date; the release remakes them.
  f->SetImageState(2);
  // Remaking the images must also end the out-of-date state set above. If it stayed, the closed
  // folder would go on being treated as if in a drag and its layers would not show.
  f->RefreshRulerImage();
  EXPECT_TRUE(inkInside()) << "the folder still counts as being moved";
}

// Calls the folder's own Render instead of drawing the whole array. The result then depends on the
// current layer: the outside is erased to transparent white when another layer is current, and
// left as it was when the folder is.
TEST(QVFrameFolderLayer, DrawnOnItsOwnTheCurrentFolderKeepsTheOutsideInSight) {
  Page p;
  QVFrameFolderLayer *f = p.AddFolder();
  QVLayer *other = qvAddLayer(p.page, QVKIND_BITMAP, 8, "other");
  f->AddRulerObject2(Panel({{10, 10}, {30, 10}, {30, 20}, {10, 20}}));
  f->RefreshRulerImage();
  QVFakePageView view(&p.page);
  constexpr uint32_t kBelow = 0xFF336699;
  auto outside = [&](QVLayer *current) {
    p.page.GetLayerArray()->SetCurrentLayer(current, 1, 1);
    std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> target(qvNewTestImage(32, 64, 48, 600),
                                                                 UCVOffscreen::DeleteOffscreen);
    target->RectFill(UCRect(0, 0, 64, 48), 0, kBelow);
    _RENDERLAYERINFO info;
    info.targetRect = UCRect(0, 0, 64, 48);
    f->Render(target.get(), &view, info);
    return Pixel(target.get(), 2, 2);
  };
  EXPECT_EQ(outside(other), 0x00FFFFFFu) << "another layer current: the mask erases outside the panels";
  EXPECT_EQ(outside(f), kBelow) << "the folder current: what lies below shows outside the panels";
}

// At 600 dpi 10 mm is 10 / 25.4 * 600 = 236.2, so 236 pixels. A one-pixel rectangle at 500 grows
// by half of that to each side and starts at 382.
TEST(QVFrameFolderLayer, FrameAreaIsAtLeastTenMillimetres) {
  Page p;
  QVFrameFolderLayer *f = p.AddFolder();
  // The page is enlarged after the folder was added, so the clipping checked below has to follow
  // the page's present size and not the 64 by 48 it had before.
  qvTestGeometry(p.page, 1000, 1000);
  const UCRect r = f->CalcFrameAreaSub(UCRect(500, 500, 501, 501));
  EXPECT_EQ(r.right - r.left, 236);
  EXPECT_EQ(r.left, 500 - 118);
  // Needs both rules at once: centring the 236 pixels on a rectangle at x 0 would start left of
  // the page, and the bottom of 2000 lies beyond it. The sides are held to 0 and 1000.
  const UCRect edge = f->CalcFrameAreaSub(UCRect(0, 990, 1, 2000));
  EXPECT_EQ(edge.left, 0);
  EXPECT_EQ(edge.bottom, 1000);
}

// Splits a folder of three panels, at x 2, 22 and 42, with one layer inside. The original keeps
// the first panel, and the other two come back as new folders, the last panel first.
TEST(QVFrameFolderLayer, SeparateFrameMakesOneFolderPerPanel) {
  Page p;
  qvAddLayer(p.page, QVKIND_BITMAP, 8, "ink", 1);
  QVFrameFolderLayer *f = p.AddFolder();
  for (int i = 0; i < 3; ++i) f->AddRulerObject2(Panel({{2 + 20 * i, 2}, {18 + 20 * i, 2}, {18 + 20 * i, 40}, {2 + 20 * i, 40}}));
  QVLayerPtrArray made, sources;
  // Only a split into two weighs the panels' places; the second lies right of the first here, which with
  // two panels would answer 0.
  EXPECT_EQ(f->SeparateFrame(made, sources, 0, 1), 1) << "three panels answer 1";
  // Two new folders, each followed by a copy of the single ink layer: folder with panel 42, ink,
  // folder with panel 22, ink. That is why the casts below take entries 0 and 2.
  ASSERT_EQ(made.GetSize(), 4);
  std::vector<std::unique_ptr<QVLayer>> own;
  // The new layers are not added to the page here, so the test takes ownership. Declared after the
  // page, they are also destroyed before it.
  for (int i = 0; i < made.GetSize(); ++i) own.emplace_back(made[i]);
  auto *second = dynamic_cast<QVFrameFolderLayer *>(made[0]);
  auto *first = dynamic_cast<QVFrameFolderLayer *>(made[2]);
  ASSERT_TRUE(second && first);
  EXPECT_EQ(second->GetRulerCount(), 1);
  EXPECT_EQ(second->GetRulerObject(0)->GetPointDirect(0)->x, 42 * kUnit);
  EXPECT_EQ(first->GetRulerObject(0)->GetPointDirect(0)->x, 22 * kUnit);
  EXPECT_EQ(made[1]->GetLayerType(), QVKIND_BITMAP);
  EXPECT_EQ(sources[1]->GetName(), made[1]->GetName());
  ASSERT_EQ(f->GetRulerCount(), 1);
  EXPECT_EQ(f->GetRulerObject(0)->GetPointDirect(0)->x, 2 * kUnit);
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
  // No page is attached, so what this folder shows after reading comes from the bytes alone. The
  // mask must be read back, and both companion layers must exist without a call to
  // RefreshRulerImage.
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

// Cuts the section at every seventh length, starting with an empty one, and loads each piece. A
// piece may load or throw UCException; an exception of another type would leave the loop and fail
// the test.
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
  // Not every cut has to be refused, since the last fields of the section are optional for older
  // files and a cut may fall where they begin.
  EXPECT_GT(refused, 0);
}

QVBytes SectionBytes(QVFrameFolderLayer &f) {
  auto ar = qvStoringArchive();
  f.WriteSelf(*ar);
  return qvStoredBytes(*ar);
}

// Searches for the four tag bytes that open the older panel form. When there is no tag the answer
// is the size of the bytes, which the caller compares against, so check it before using it as an
// index.
size_t TagAt(const QVBytes &bytes) {
  const unsigned char tag[] = {'Q', 'V', 'P', 'N'};
  auto it = std::search(bytes.begin(), bytes.end(), std::begin(tag), std::end(tag));
  return it == bytes.end() ? bytes.size() : static_cast<size_t>(it - bytes.begin());
}

// The section with its ruler part replaced by the panel form an older build wrote.
QVBytes WithPanelForm(QVFrameFolderLayer &f, const QVBytes &panels) {
  // The section is written whole and then the folder part alone; the size of that part is the
  // offset where the ruler section begins. This works only while the folder part comes first and
  // is written the same way both times.
  const QVBytes whole = SectionBytes(f);
  auto head = qvStoringArchive();
  // The qualified call skips the frame folder's override, so only the base folder's section is
  // written.
  f.QVFolderLayer::WriteSelf(*head);
  const size_t at = qvStoredBytes(*head).size();
  uint32_t length = 0;
  // The ruler section opens with a 4-byte length that does not count itself, so the rest resumes
  // at at + 4 + length. It is copied out with memcpy because the offset need not be aligned for a
  // uint32_t.
  std::memcpy(&length, &whole[at], 4);
  QVBytes out(whole.begin(), whole.begin() + static_cast<long>(at));
  const uint32_t size = static_cast<uint32_t>(panels.size());
  out.insert(out.end(), reinterpret_cast<const unsigned char *>(&size), reinterpret_cast<const unsigned char *>(&size) + 4);
  out.insert(out.end(), panels.begin(), panels.end());
  out.insert(out.end(), whole.begin() + static_cast<long>(at + 4 + length), whole.end());
  return out;
}

// Writes the tag, the panel count, and for each panel: closed, double line, line width, line
// distance, vertex count and the coordinates as doubles. The fields are packed, so from the tag
// the count is at 4, the first width at 16 and the first vertex at 36; the corruption checks rely
// on these offsets.
QVBytes PanelForm() {
  auto ar = qvStoringArchive();
  *ar << uint32_t{0x4E505651} << int32_t{2};
  *ar << int32_t{1} << int32_t{0} << 32.0 << 0.0 << int32_t{4};
  // Coordinates are in panel units: 160 to 480 by 160 to 320 is the rectangle from (10, 10) to
  // (30, 20) in pixels.
  for (double v : {160.0, 160.0, 480.0, 160.0, 480.0, 320.0, 160.0, 320.0}) *ar << v;
  *ar << int32_t{0} << int32_t{1} << 20.0 << 48.0 << int32_t{3};
  // The fractions .5 and .25 are exact in binary, so the reader can be checked with plain equality
  // and rounding to whole units would show.
  for (double v : {16.5, 32.0, 400.0, 32.0, 400.0, 600.25}) *ar << v;
  return qvStoredBytes(*ar);
}

TEST(QVFrameFolderLayer, PanelsOfTheOlderFormReadAsRulerObjects) {
  Page p;
  QVFrameFolderLayer *f = p.AddFolder();
  const QVBytes older = WithPanelForm(*f, PanelForm());
  QVFrameFolderLayer back;
  back.ReadSelf(*qvLoadingArchive(older));
  ASSERT_EQ(back.GetRulerCount(), 2);
  const QVRulerObject *closed = back.GetRulerObject(0);
  EXPECT_EQ(closed->GetType(), 0);
  EXPECT_EQ(closed->IsClosed(), 1);
  EXPECT_EQ(closed->GetPoint(2), UCPointD(480, 320));
  EXPECT_DOUBLE_EQ(closed->GetLineWidth().GetAsPixelD(9600), 32);
  const QVRulerObject *open = back.GetRulerObject(1);
  EXPECT_EQ(open->IsClosed(), 0);
  EXPECT_EQ(open->IsDoubleLine(), 1);
  EXPECT_DOUBLE_EQ(open->GetLineWidth().GetAsPixelD(9600), 20);
  EXPECT_DOUBLE_EQ(open->GetLineDitch().GetAsPixelD(9600), 48);
  EXPECT_EQ(open->GetPoint(2).y, 600.25);
  // Written again in the ruler form, which reads back the same.
  const QVBytes now = SectionBytes(back);
  // TagAt answers the full size when it finds nothing, so this says that the older form is not
  // written again.
  EXPECT_EQ(TagAt(now), now.size());
  QVFrameFolderLayer again;
  again.ReadSelf(*qvLoadingArchive(now));
  ASSERT_EQ(again.GetRulerCount(), 2);
  EXPECT_EQ(again.GetRulerObject(1)->GetPoint(0), UCPointD(16.5, 32));
  EXPECT_EQ(SectionBytes(again), now);

  const size_t at = TagAt(older);
  // Three claims one panel more than the form holds, 0x7FFFFFFF is the largest int32, and
  // 0x80000000 reads as negative in an int32. Each must end in the file format error and not in a
  // read past the panels or a huge allocation.
  for (uint32_t count : {3u, 0x7FFFFFFFu, 0x80000000u}) {
    QVBytes bad = older;
    std::memcpy(&bad[at + 4], &count, 4);
    QVFrameFolderLayer refused;
    EXPECT_EQ(qvErrorOf([&] { refused.ReadSelf(*qvLoadingArchive(bad)); }), int(UC_ERR_FILE_FORMAT)) << count;
  }
  // A first vertex that is no number, or a width beyond any page.
  for (size_t field : {at + 36, at + 16}) {
    QVBytes bad = older;
    // Little-endian, the eight bytes make 0x7FF8000000000000, a quiet NaN. It is written over the
    // first x at offset 36 and then over the first width at offset 16, and either one must make
    // the reader refuse the section.
    for (int i = 0; i < 8; ++i) bad[field + i] = i == 7 ? 0x7F : i == 6 ? 0xF8 : 0;
    QVFrameFolderLayer refused;
    EXPECT_EQ(qvErrorOf([&] { refused.ReadSelf(*qvLoadingArchive(bad)); }), int(UC_ERR_FILE_FORMAT)) << field - at;
  }
}

// Loads a closed single-line panel and an open double-line one and writes them again. Comparing
// the bytes also covers fields that have no check of their own here.
TEST(QVFrameFolderLayer, PanelsRoundTripInTheRulerForm) {
  Page p;
  QVFrameFolderLayer *f = p.AddFolder();
  f->AddRulerObject2(Panel({{10, 10}, {30, 10}, {30, 20}, {10, 20}}));
  f->AddRulerObject2(qvPanel({{16.5, 32}, {400, 32}, {400, 600.25}}, 0, 20, 1, 48));
  f->RefreshRulerImage();
  const QVBytes first = SectionBytes(*f);
  QVFrameFolderLayer back;
  back.ReadSelf(*qvLoadingArchive(first));
  ASSERT_EQ(back.GetRulerCount(), 2);
  EXPECT_EQ(back.GetRulerObject(1)->IsDoubleLine(), 1);
  EXPECT_EQ(back.GetRulerObject(0)->GetPointDirect(1)->x, 30 * kUnit);
  EXPECT_EQ(SectionBytes(back), first);
}

TEST(QVFrameFolderLayer, NewFolderTakesTheBasePanelAndTheDefaultSpace) {
  Page p;
  // Set before Create, because a new folder takes its frame space from this value; the 3 is
  // checked again below.
  p.main->m_frameMargin = UCLength(3, 2);
  QVFrameFolderLayer f;
  // The folder is not added through qvAddLayer, so it gets its page by hand. This comes before
  // Create, whose base panel is expected to follow the page's inner frame.
  f.SetPageDocument(&p.page);
  f.Create(64, 48, 8, 600, "frame", 1);
  EXPECT_EQ(f.GetRuler()->GetPageResolution(), 600);
  EXPECT_EQ(f.GetFrameSpace().GetData(), 3);
  ASSERT_EQ(f.GetRulerCount(), 1);
  QVRulerObject *base = f.GetRulerObject(0);
  EXPECT_EQ(base->IsClosed(), 1);
  ASSERT_EQ(base->GetVertexCount(), 4);
  int leftOn = 0, rightOn = 0;
  UCRect left, right;
  p.page.GetPageInfo()->GetEdgePos(100, 2, leftOn, left, rightOn, right);
  // The base panel follows the left page's inner frame when that is on and not empty, and
  // otherwise the whole page.
  const UCRect want = leftOn && !left.IsRectEmpty() ? left : UCRect(0, 0, 64, 48);
  // The inner frame's margins are halved exactly, not to whole pixels.
  EXPECT_NEAR(base->GetPointDirect(0)->x, want.left * kUnit, kUnit);
  EXPECT_NEAR(base->GetPointDirect(2)->y, want.bottom * kUnit, kUnit);
  f.RefreshRulerImage();
  EXPECT_FALSE(MaskSet(f.GetMaskImage(), (want.left + want.right) / 2, (want.top + want.bottom) / 2));

  QVFrameFolderLayer plain;
  plain.SetPageDocument(&p.page);
  // The overload without the last argument passes makeBase as 0, so no base panel is made.
  plain.Create(64, 48, 8, 600, "frame");
  EXPECT_EQ(plain.GetRulerCount(), 0);
}

// In the first case the bounds 8, 8, 32, 22 widen by 3, 4, 5, 6 to 5, 4, 37, 28. In the second the
// page cuts the area to 0, 0, 64, 48, so the distances read back are 8, 8, 64 - 32 = 32 and 48 -
// 22 = 26.
TEST(QVFrameFolderLayer, FrameMarginsRoundTripInsideThePage) {
  Page p;
  QVFrameFolderLayer *f = p.AddFolder();
  f->SetFrameSpace(UCLength(0, 0, 600));
  f->AddRulerObject2(Panel({{10, 10}, {30, 10}, {30, 20}, {10, 20}}));  // bounds 8..32 x 8..22 with the line
  struct Case {
    int l, t, r, b;
    UCRect area;
    int gl, gt, gr, gb;
  } cases[] = {
      {3, 4, 5, 6, UCRect(5, 4, 37, 28), 3, 4, 5, 6},
      {20, 20, 50, 50, UCRect(0, 0, 64, 48), 8, 8, 32, 26},
  };
  for (const Case &c : cases) {
    f->SetFrameMergin(c.l, c.t, c.r, c.b);
    EXPECT_EQ(f->GetFrameArea(), c.area) << c.l;
    int l = 0, t = 0, r = 0, b = 0;
    f->GetFrameMergin(l, t, r, b);
    EXPECT_EQ((std::vector<int>{l, t, r, b}), (std::vector<int>{c.gl, c.gt, c.gr, c.gb})) << c.l;
  }
  // With a frame space of 6 pixels the distances 3, 4 and 5 lie below the minimum, so all four
  // read back as 6.
  f->SetFrameSpace(UCLength(6, 0, 600));
  f->SetFrameMergin(3, 4, 5, 6);
  int l = 0, t = 0, r = 0, b = 0;
  f->GetFrameMergin(l, t, r, b);
  EXPECT_EQ((std::vector<int>{l, t, r, b}), (std::vector<int>{6, 6, 6, 6}));
}

TEST(QVFrameFolderLayer, PrintSettingsRegisterAndMarkChangesOnly) {
  Page p;
  QVFrameFolderLayer *f = p.AddFolder();
  QVPrintSettings out;
  EXPECT_EQ(f->GetPrintSettings(out), 0);
  QVPrintSettings s;
  s.InitStruct();
  s.m_paperWidth = 1234;
  f->SetPrintSettings(s);
  // Resets the count that the first SetPrintSettings may have raised, so the check below sees only
  // the effect of the second call with equal settings.
  f->InitModify();
  f->SetPrintSettings(s);
  EXPECT_EQ(f->IsRegistPrintSettings(), 1);
  EXPECT_EQ(f->GetModifyCount(), 0) << "equal settings do not mark the folder";
  ASSERT_EQ(f->GetPrintSettings(out), 1);
  // Replaces the paper fields but leaves the settings registered, so the next GetPrintSettings
  // still answers 1.
  f->ClearPaperSettings(10, 20, 300.0, UCString("printer"));
  ASSERT_EQ(f->GetPrintSettings(out), 1);
  EXPECT_EQ(out.m_paperHeight, 20);
  EXPECT_EQ(out.m_paperResolution, 300.0);
}

// The checks build on each other, as view and folder keep their state. Being current draws the
// panels in the main colour, a highlight draws them in the sub colour even while the view hides
// frame lines, and an invisible frame or an output view mode wins over both.
TEST(QVFrameFolderLayer, OverlayDrawsPanelsWhenHighlightedOrEdited) {
  Page p;
  QVFrameFolderLayer *f = p.AddFolder();
  f->SetMainColor(0x00FF00);
  f->SetSubColor(0xFF0000);
  f->AddRulerObject2(Panel({{10, 10}, {30, 10}, {30, 20}, {10, 20}}));
  struct View : QVFakePageView {
    using QVFakePageView::QVFakePageView;
    QVLayer *GetCurrentLayer() override { return current; }
    int IsShowFrameLine() override { return show; }
    QVLayer *current = nullptr;
    int show = 1;
  } view(&p.page, 4096);
  const UCRect all(0, 0, 64, 48);
  auto drawn = [&] {
    // A fresh black bitmap for each call, so a colour found in it comes from this one overlay.
    QVBitmap bitmap = qvFilledBitmap(64, 48, 32, 0);
    f->BitmapRender(&bitmap, &view, all);
    // The colour of the top side, wherever its pen puts it; the edge may be blended.
    for (int y = 0; y < 20; ++y) {
      std::vector<int> px = qvPixelBytes(bitmap, 20, y);
      // Keeps the three colour bytes and drops the fourth, so black is recognised whatever that
      // byte holds. The scan stops before row 20, where the bottom side lies, and column 20 is
      // clear of the left and right sides.
      px.resize(3);
      if (px != std::vector<int>{0, 0, 0}) return px;
    }
    return std::vector<int>{0, 0, 0};
  };
  const std::vector<int> none{0, 0, 0}, green{0, 255, 0}, red{255, 0, 0};
  EXPECT_EQ(drawn(), none) << "not edited, not highlighted";
  view.current = f;
  EXPECT_EQ(drawn(), green);
  view.show = 0;
  EXPECT_EQ(drawn(), none) << "a panel dialog hides the lines";
  f->SetHighlightFlags(1);
  EXPECT_EQ(drawn(), red);
  f->SetInvisibleFrame(1);
  EXPECT_EQ(drawn(), none);
  f->SetInvisibleFrame(0);
  view.m_viewMode = 258;
  EXPECT_EQ(drawn(), none) << "output previews draw no overlay";
}

TEST(QVFrameFolderLayer, DoubleLinePanelsDrawTheirOuterLine) {
  Page p;
  QVFrameFolderLayer *f = p.AddFolder();
  std::vector<UCPointD> outline;
  for (const UCPoint &q : std::vector<UCPoint>{{10, 10}, {50, 10}, {50, 40}, {10, 40}})
    outline.emplace_back(q.x * kUnit, q.y * kUnit);
  // The line distance of 6 * 16 = 96 units is 6 pixels, so the outer line runs from (4, 4) to (56,
  // 46) and still fits on the page.
  f->AddRulerObject2(qvPanel(outline, 1, 2 * kUnit, 1, 6 * kUnit));
  f->RefreshRulerImage();
  // Reads the frame image in its own 2-bit colours, because the checks must tell white from
  // transparent: the band between the lines is painted, while the inside has to let the contents
  // show through.
  auto at = [&](int x, int y) {
    UCVOffscreenAutoLock lock(f->GetFrameImage(), 0);
    f->GetFrameImage()->MoveCursor(x, y);
    return f->GetFrameImage()->GetCurrentAddress() ? f->GetFrameImage()->Get2BitColor() : 0;
  };
  EXPECT_EQ(at(30, 10), UCVOffscreen::cbBlack2Bit) << "the frame line";
  EXPECT_EQ(at(30, 4), UCVOffscreen::cbBlack2Bit) << "the outer line, 6 pixels out";
  EXPECT_EQ(at(30, 7), UCVOffscreen::cbWhite2Bit) << "the band between";
  EXPECT_EQ(at(30, 25), UCVOffscreen::cbTransmit2Bit) << "inside";
}

}  // namespace

}  // namespace qvframefolderlayer_test
