/*
 * Checks the frame-line layer from both sides: the 2-bit page image it builds and the frames it
 * draws onto a view's bitmap. The cases share a fixture that supplies the application settings, a
 * 1000 x 800 page and a layer. They usually create the layer without a base frame or image, add
 * panels built in page pixels, refresh, and then read single pixels at points chosen outside, on
 * and inside the lines. A change made on the ruler object needs an explicit refresh before
 * reading, while the layer's own fill-white setter rebuilds the image itself. Further cases cover
 * copying, masks, raster targets and archives.
 */
#include "core/frames/qvframelinelayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulercubicbezier.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/testsupport/qvtestimage.h"
#include "core/render/qvbitmap.h"
#include "core/render/testsupport/bitmaptest.h"
#include "core/layers/qvrenderlayerinfo.h"

namespace qvframelinelayer_test {

const int kT = UCVOffscreen::cbTransmit2Bit, kW = UCVOffscreen::cbWhite2Bit, kB = UCVOffscreen::cbBlack2Bit;

// Yields 0 when the cursor has no address at that point, so a 0 can also mean that no pixel was
// reachable there. The lock lives until the function returns, which keeps the read inside it.
int Pixel2(UCVOffscreen *image, int x, int y) {
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  return image->GetCurrentAddress() ? image->Get2BitColor() : 0;
}

// Reads by the image's own depth: 1 bit, 2 bits, and anything else as 8 bits. The raster and mask
// cases can therefore share one reader, with the same 0 for a missing address.
int Pixel(UCVOffscreen *image, int x, int y) {
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  if (!image->GetCurrentAddress()) return 0;
  return image->GetBitCount() == 1 ? image->Get1BitColor() : image->GetBitCount() == 2 ? image->Get2BitColor()
                                                                                       : image->Get8BitColor();
}

// A rectangle panel in page pixels (600 dpi), 1 mm lines.
QVRulerObject *Panel(int l, int t, int r, int b, bool doubleLine = false) {
  auto *o = QVRuler::CreateRulerObject(0);
  // Vertices are held in sixteenths of a page pixel, so a corner at 520 is stored as 8320. The
  // corners run clockwise from the top left, which makes vertices 0 and 1 the ends of the top
  // side.
  for (const UCPointD &p : {UCPointD(l, t), UCPointD(r, t), UCPointD(r, b), UCPointD(l, b)})
    o->AddVertex(UCPointD(p.x * 16, p.y * 16));
  o->SetClosed(1);
  o->SetLineWidth(UCLength(1, 2, 600));
  // The 2 mm ditch is given in both cases; the first argument alone decides between a single and a
  // double line.
  o->SetLineDitch(doubleLine ? 1 : 0, UCLength(2, 2, 600));
  return o;
}

// Member order matters: the layer is given a pointer to the page, and since members are destroyed
// in reverse, the layer goes before the page and the page before the main object.
class FrameLineLayer : public testing::Test {
 protected:
  FrameLineLayer() {
    // The virtual memory is shared by the whole process, so only the first fixture to find it
    // missing creates it, with 64 MB.
    if (!ucGetVirtualMemory()->IsCreated())
      ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    qvTestGeometry(page, 1000, 800);
    layer.SetPageDocument(&page);
  }
  QVTestMain main;
  QVPageDocument page;
  QVFrameLineLayer layer;
};

TEST_F(FrameLineLayer, FillWhiteWhitensOutsideThePanelsOnly) {
  layer.Create("frames", 0, 0);
  layer.AddRulerObject(Panel(100, 100, 500, 400));
  // Setting the switch on the ruler bypasses the layer's setter, so the refresh on the next line
  // is what brings the white into the image.
  layer.GetRuler()->SetFillWhite(1);
  ASSERT_EQ(layer.RefreshRulerImage(), 1);
  UCVOffscreen *image = layer.GetOffscreenImage();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetBitCount(), 2);
  EXPECT_EQ(image->GetWidth(), 1000);
  EXPECT_EQ(Pixel2(image, 50, 50), kW) << "outside";
  EXPECT_EQ(Pixel2(image, 300, 250), kT) << "inside";
  EXPECT_EQ(Pixel2(image, 100, 250), kB) << "on the line";
  EXPECT_EQ(layer.GetImageState(), 0);

  layer.SetFillWhite(0);
  // The pointer is fetched again because changing the switch rebuilds the image, and the earlier
  // pointer need not survive that.
  image = layer.GetOffscreenImage();
  EXPECT_EQ(Pixel2(image, 50, 50), kT) << "fill white off leaves only lines";
  EXPECT_EQ(Pixel2(image, 100, 250), kB);
  // The same value again keeps the image that is there.
  layer.SetFillWhite(0);
  EXPECT_EQ(layer.GetOffscreenImage(), image);
}

TEST_F(FrameLineLayer, OnASpreadOnlyThePageWithFramesIsWhitened) {
  QVPageDocument spread;
  qvTestGeometry(spread, 2000, 800);
  spread.GetPageInfo()->SetStructure(0, 0);
  QVFrameLineLayer l;
  l.SetPageDocument(&spread);
  l.Create("frames", 0, 0);
  l.SetFillingType(1);
  // The panel lies wholly in the left half of the 2000 pixel spread. With filling type 1 the left
  // page is whitened at (50, 50), while (1500, 400) on the frameless right page stays transparent.
  l.AddRulerObject(Panel(100, 100, 800, 700));
  l.GetRuler()->SetFillWhite(1);
  l.RefreshRulerImage();
  EXPECT_EQ(Pixel2(l.GetOffscreenImage(), 50, 50), kW);
  EXPECT_EQ(Pixel2(l.GetOffscreenImage(), 1500, 400), kT);
  l.SetFillingType(0);
  l.RefreshRulerImage();
  EXPECT_EQ(Pixel2(l.GetOffscreenImage(), 1500, 400), kW) << "filling type 0 whitens the whole spread";
}

// The same panel as a curve path whose controls lie on its sides.
QVRulerObject *CurvePanel(const QVRulerObject &polygon) {
  auto *c = new QVRulerCubicBezier;
  const int n = polygon.GetVertexCount();
  for (int i = 0; i < n; ++i) {
    // The neighbours wrap round the closed path; adding n - 1 instead of subtracting 1 keeps the
    // index from going negative at vertex 0.
    const UCPointD p = polygon.GetPoint(i), prev = polygon.GetPoint((i + n - 1) % n), next = polygon.GetPoint((i + 1) % n);
    // Controls at a third of each side keep the cubic exactly straight. For a side from x = 200 to
    // 600 they lie at about 333 and 467, so the path should render like the polygon.
    c->AddVertex(p, UCPointD(p.x + (prev.x - p.x) / 3, p.y + (prev.y - p.y) / 3),
                 UCPointD(p.x + (next.x - p.x) / 3, p.y + (next.y - p.y) / 3), 1);
  }
  c->SetClosed(1);
  // Takes over the line settings too; the double-line case depends on the curve having the
  // polygon's ditch.
  c->CopyLineInfo(polygon);
  return c;
}

TEST_F(FrameLineLayer, DoubleLinesKeepTheBandWhite) {
  for (bool curve : {false, true}) {
    SCOPED_TRACE(curve ? "curve path" : "polygon");
    QVFrameLineLayer l;
    l.SetPageDocument(&page);
    l.Create("frames", 0, 0);
    std::unique_ptr<QVRulerObject> polygon(Panel(200, 200, 600, 600, true));
    // The layer takes over the object it is given. In the polygon case release() hands it on; in
    // the curve case only the new path is added and the unique_ptr still frees the polygon.
    l.AddRulerObject(curve ? CurvePanel(*polygon) : polygon.release());
    l.RefreshRulerImage();
    UCVOffscreen *image = l.GetOffscreenImage();
    // Inner line at 200, the ditch of 2 mm (47 px) outside it, the band between white.
    EXPECT_EQ(Pixel2(image, 200, 400), kB);
    // The outer line lies near 200 - 47 = 153, so 176 is about the middle of the band. The
    // transparent pixel at 100 shows that this white belongs to the double line and not to a
    // whitened outside.
    EXPECT_EQ(Pixel2(image, 176, 400), kW);
    EXPECT_EQ(Pixel2(image, 153, 400), kB);
    EXPECT_EQ(Pixel2(image, 100, 400), kT);
    EXPECT_EQ(Pixel2(image, 400, 400), kT);
  }
}

TEST_F(FrameLineLayer, CreatingGivesABaseFrameAndAnImage) {
  // The setting has to be in place before Create, since the new layer takes its fill-white switch
  // from it.
  QVMain::GetMain()->m_frameLineFillWhite = 1;
  layer.Create("frames", 1, 1);
  EXPECT_EQ(layer.GetLayerType(), QVKIND_FRAME_LINE);
  EXPECT_EQ(layer.GetRulerCount(), 1);
  EXPECT_EQ(layer.GetFillWhite(), 1);
  EXPECT_EQ(layer.IsNonCloseOK(), 0);
  EXPECT_EQ(layer.IsFrameEdit(), 1);
  ASSERT_TRUE(layer.GetOffscreenImage());
  EXPECT_EQ(layer.GetOffscreenImage()->GetWidth(), 1000);
  EXPECT_EQ(layer.GetOffscreenImage()->GetHeight(), 800);

  std::unique_ptr<QVLayer> fresh(layer.CopyLayer(0, &page, 0, 0));
  auto *copy = dynamic_cast<QVFrameLineLayer *>(fresh.get());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetRulerCount(), 1);
  EXPECT_EQ(copy->GetFillWhite(), 1);
  EXPECT_TRUE(copy->GetOffscreenImage());

  // The 3 mm width and the second panel make this layer differ from a fresh one. A full copy then
  // has two panels, while a copy without rulers has one, whose width must not be the altered one.
  layer.GetRulerObject(0)->SetLineWidth(UCLength(3, 2, 600));
  layer.AddRulerObject(Panel(100, 100, 200, 200));
  std::unique_ptr<QVLayer> whole(layer.CopyLayer(1, &page, 0, 0));
  EXPECT_EQ(dynamic_cast<QVFrameLineLayer *>(whole.get())->GetRulerCount(), 2);
  std::unique_ptr<QVLayer> based(layer.CopyLayer(0, &page, 0, 0));
  auto *b = dynamic_cast<QVFrameLineLayer *>(based.get());
  ASSERT_EQ(b->GetRulerCount(), 1) << "without the rulers, a fresh base frame";
  EXPECT_NE(b->GetRulerObject(0)->GetLineWidth().GetAsPixel(9600),
            layer.GetRulerObject(0)->GetLineWidth().GetAsPixel(9600));
}

TEST_F(FrameLineLayer, ThePagesNewLayerStartsWithTheBaseFrame) {
  // The layer comes from the page's factory here, not from a direct Create, and the unique_ptr
  // owns the result.
  std::unique_ptr<QVLayer> made(page.CreateNewLayer(0, 0, 0, 0, "frames", QVKIND_FRAME_LINE, 1));
  auto *frames = dynamic_cast<QVFrameLineLayer *>(made.get());
  ASSERT_TRUE(frames);
  EXPECT_EQ(frames->GetRulerCount(), 1);
  EXPECT_STREQ(frames->GetName().GetStr(), "frames");
  ASSERT_TRUE(frames->GetOffscreenImage());
  EXPECT_EQ(frames->GetOffscreenImage()->GetWidth(), 1000);
}

TEST_F(FrameLineLayer, DraggedFramesShowNothingUntilRefreshed) {
  layer.Create("frames", 0, 0);
  layer.AddRulerObject(Panel(100, 100, 500, 400));
  layer.RefreshRulerImage();
  QVTestImage target = qvTestImage(32, 200, 200, 600);
  _RENDERLAYERINFO info;
  info.targetRect = UCRect(0, 0, 200, 200);
  QVFakePageView view(&page);
  // Moving the layer leaves its image out of date, state 2, and Render draws nothing in that
  // state. The target's extent is therefore still empty until a refresh brings the state back to
  // 0.
  layer.OffsetOffset(UCPoint(10, 0));
  EXPECT_EQ(layer.GetImageState(), 2);
  layer.Render(target.get(), &view, info);
  tagRECT extent{};
  EXPECT_EQ(target->GetExtentRect(extent, nullptr), 0) << "nothing rendered while dragged";
  layer.RefreshRulerImage();
  EXPECT_EQ(layer.GetImageState(), 0);
  layer.Render(target.get(), &view, info);
  EXPECT_NE(qvTestPixel(target.get(), 100, 150), 0u) << "the line shows once refreshed";
  // No refresh call is needed here, because the setter has rebuilt the image by the time Render
  // runs.
  layer.SetFillWhite(1);
  layer.Render(target.get(), &view, info);
  EXPECT_EQ(qvTestPixel(target.get(), 50, 50) & 0xFFFFFFu, 0xFFFFFFu) << "and the white outside the panels";
}

TEST_F(FrameLineLayer, GuideOpacityFollowsTheRulerTransparency) {
  // The expected top byte is percent x opacity / 100, cut to a whole number and capped at 255: 80
  // x 256 / 100 = 204.8 gives 204, and 100 x 256 / 100 = 256 gives 255. The lower three bytes stay
  // those of the frame-line colour.
  struct Case {
    int percent, opacity, expected;
  } cases[] = {{80, 256, 204}, {100, 256, 255}, {50, 100, 50}, {0, 256, 0}};
  layer.Create("frames", 0, 0);
  for (const Case &c : cases) {
    QVMain::GetMain()->m_rulerTransparency = c.percent;
    layer.SetTransparency(c.opacity);
    EXPECT_EQ(layer.GuideColour() >> 24, static_cast<uint32_t>(c.expected)) << c.percent << " " << c.opacity;
    EXPECT_EQ(layer.GuideColour() & 0xFFFFFFu, QVMain::GetMain()->m_frameLineColor & 0xFFFFFFu);
  }
}

TEST_F(FrameLineLayer, MaskHoldsEverythingButThePanel) {
  layer.Create("frames", 0, 0);
  layer.AddRulerObject(Panel(100, 100, 300, 300));
  QVTestImage mask = qvTestImage(1, 1000, 800, 600);
  // Enlarged by 4, the rectangle begins at 46, so x = 47 is set although it lies outside the
  // rectangle passed in. The pixel at (600, 600) is not reached and keeps the 0 it started with.
  const UCRect around(50, 50, 350, 350);
  layer.FrameMaskRender(mask.get(), -1, &around);
  EXPECT_EQ(Pixel(mask.get(), 200, 200), 0) << "the panel";
  EXPECT_EQ(Pixel(mask.get(), 100, 200), 0) << "its border";
  EXPECT_EQ(Pixel(mask.get(), 60, 60), 1) << "outside, inside the rectangle";
  EXPECT_EQ(Pixel(mask.get(), 47, 200), 1) << "the rectangle grows by 4";
  EXPECT_EQ(Pixel(mask.get(), 600, 600), 0) << "beyond the rectangle";
}

TEST_F(FrameLineLayer, RasterCopiesWholeIntoAnEmptyLayerAndPerDepthIntoADrawnOne) {
  layer.Create("frames", 0, 0);
  layer.AddRulerObject(Panel(100, 100, 500, 400));
  layer.GetRuler()->SetFillWhite(1);
  layer.RefreshRulerImage();
  {
    QVBitmapLayer raster;
    raster.SetPageDocument(&page);
    // Size, depth and resolution match the frame image and nothing is drawn yet, which is the
    // condition for copying it whole.
    raster.Create(1000, 800, 2, 600, "r");
    ASSERT_EQ(layer.FrameLineRenderForRaster(&raster), 1);
    for (auto [x, y] : {std::pair{50, 50}, {300, 250}, {100, 250}})
      EXPECT_EQ(Pixel2(raster.GetOffscreenImage(), x, y), Pixel2(layer.GetOffscreenImage(), x, y)) << x;
  }
  // Here the layer already holds something, so the frames are drawn over it. In 2 bits the outside
  // turns white and in 1 bit it is 0, while the mark inside the panel survives in both.
  struct Case {
    int bits;
    int drawn;               // value put at (300, 250) first
    int outside, line, inside;  // then read at (50, 50), (100, 250) and (300, 250)
  } cases[] = {
      {2, kB, kW, kB, kB},
      {1, 1, 0, 1, 1},
      {8, 100, 0, 255, 0},  // 8 bits: what was there stays outside the lines
  };
  for (const Case &c : cases) {
    QVBitmapLayer raster;
    raster.SetPageDocument(&page);
    raster.Create(1000, 800, c.bits, 600, "r");
    UCVOffscreen *image = raster.GetOffscreenImage();
    {
      UCVOffscreenAutoLock lock(image, 1);
      if (c.bits == 8) {
        image->RectFill(UCRect(0, 0, 1000, 800), 0, 100u);
      } else {
        // One marked pixel is enough to make the layer count as drawn. A whole copy would replace
        // this mark with the frame image's transparent inside.
        image->MoveCursor(300, 250);
        if (c.bits == 2) image->Set2BitColor(static_cast<unsigned char>(c.drawn));
        else image->Set1BitColor(static_cast<unsigned char>(c.drawn));
      }
    }
    // Read back before rendering, so the 8-bit case compares outside and inside with what the
    // image really held after the fill.
    const int drawn = Pixel(image, 300, 250);
    ASSERT_EQ(layer.FrameLineRenderForRaster(&raster), 1) << c.bits;
    EXPECT_EQ(Pixel(image, 50, 50), c.bits == 8 ? drawn : c.outside) << c.bits;
    EXPECT_EQ(Pixel(image, 100, 250), c.line) << c.bits;
    EXPECT_EQ(Pixel(image, 300, 250), c.bits == 8 ? drawn : c.inside) << c.bits;
  }
}

TEST_F(FrameLineLayer, RoundTripsInBothByteOrdersAndRefusesACutSection) {
  layer.Create("frames", 0, 0);
  layer.AddRulerObject(Panel(100, 100, 500, 400));
  layer.AddRulerObject(Panel(520, 100, 900, 400, true));
  layer.GetRuler()->SetFillWhite(1);
  layer.RefreshRulerImage();
  // Runs once for each byte order; storing and loading must use the same one.
  for (uint32_t order : {4u, 8u}) {
    auto ar = qvStoringArchive(order);
    layer.Write(*ar);
    const QVBytes bytes = qvStoredBytes(*ar);
    auto in = qvLoadingArchive(bytes, order);
    // CreateLayer has to come first: it picks the class from the start of the section, and Read
    // then continues from the same archive.
    std::unique_ptr<QVLayer> back(QVLayer::CreateLayer(*in, &page, 0));
    ASSERT_TRUE(back) << order;
    back->Read(*in);
    auto *l = dynamic_cast<QVFrameLineLayer *>(back.get());
    ASSERT_TRUE(l) << "the frame-line class reads its own kind";
    ASSERT_EQ(l->GetRulerCount(), 2);
    EXPECT_EQ(l->GetFillWhite(), 1);
    EXPECT_EQ(l->GetRulerObject(1)->IsDoubleLine(), 1);
    EXPECT_EQ(l->GetRulerObject(1)->GetPoint(0).x, 520 * 16);

    // Three quarters of the bytes still contain the start that CreateLayer needs, so the layer is
    // made and it is Read that runs out of data and must throw.
    QVBytes cut(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() * 3 / 4));
    auto short_ = qvLoadingArchive(cut, order);
    std::unique_ptr<QVLayer> damaged(QVLayer::CreateLayer(*short_, &page, 0));
    ASSERT_TRUE(damaged);
    EXPECT_ANY_THROW(damaged->Read(*short_)) << order;
  }
}

TEST_F(FrameLineLayer, AnOldFileRebuildsItsImage) {
  layer.Create("frames", 0, 0);
  layer.AddRulerObject(Panel(100, 100, 500, 400));
  // The version must be set before Write. No image was refreshed on this layer, so the line found
  // after loading has to come from a rebuild during Read.
  layer.SetSerializeVersion(0x200);
  auto ar = qvStoringArchive(4);
  layer.Write(*ar);
  auto in = qvLoadingArchive(qvStoredBytes(*ar), 4);
  std::unique_ptr<QVLayer> back(QVLayer::CreateLayer(*in, &page, 0));
  ASSERT_TRUE(back);
  back->Read(*in);
  ASSERT_TRUE(back->GetOffscreenImage());
  EXPECT_EQ(back->GetOffscreenImage()->GetWidth(), 1000);
  EXPECT_EQ(Pixel2(back->GetOffscreenImage(), 100, 250), kB);
}

// ---- the display

class FrameDisplay : public FrameLineLayer {
 protected:
  static QVBitmap Blank(uint32_t fill = 0) { return qvFilledBitmap(500, 400, 32, fill); }
};

TEST_F(FrameDisplay, FillWhiteOffLeavesTheViewOutsideLinesAndFills) {
  layer.Create("frames", 0, 0);
  layer.AddRulerObject(Panel(100, 100, 300, 300));
  QVFakePageView view(&page);
  // Each byte is filled with 0x99, so a touched pixel shows up in whichever channel changes.
  QVBitmap b = qvFilledBitmap(500, 400, 32, 0x99);
  layer.InternalRenderForBitmap(&b, &view, UCRect(0, 0, 500, 400));
  const unsigned char *far = qvPixelAt(b, 450, 350);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(far[c], 0x99) << c;
  const unsigned char *line = qvPixelAt(b, 99, 200);
  EXPECT_NE(std::vector<int>(line, line + 4), std::vector<int>(4, 0x99)) << "the frame line shows";
}

TEST_F(FrameDisplay, ADoubleLineShowsTwoLinesAndTheBandWhite) {
  layer.Create("frames", 0, 0);
  QVMain::GetMain()->m_rulerTransparency = 100;
  // Opaque black at full transparency percentage separates the two parts: line pixels have blue 0
  // and band pixels blue 255.
  QVMain::GetMain()->m_frameLineColor = 0xFF000000u;
  layer.AddRulerObject(Panel(200, 100, 400, 300, true));
  QVFakePageView view(&page);
  QVBitmap b = qvFilledBitmap(500, 400, 32, 0);
  layer.DrawRulerForBitmap(&b, &view, UCRect(0, 0, 500, 400));
  auto alpha = [&](int x) { return qvPixelAt(b, x, 200)[3]; };
  auto blue = [&](int x) { return qvPixelAt(b, x, 200)[0]; };
  // The frame a little left of 200 (half the line width), the outer line one ditch (47 px) further out.
  int lines = 0, white = 0;
  for (int x = 140; x < 205; ++x) {
    // Alpha is tested first because the untouched bitmap also has blue 0. Both counters count
    // pixel columns along the row y = 200, from left of the outer line to just past the inner one.
    if (alpha(x) && blue(x) == 0) ++lines;
    if (alpha(x) && blue(x) == 255) ++white;
  }
  EXPECT_GE(lines, 2);
  EXPECT_GE(white, 15) << "the band";
  EXPECT_EQ(alpha(300), 0) << "the panel stays clear";
  EXPECT_EQ(alpha(100), 0) << "outside the outer line";
}

// A panel whose top side bows up through its control points shows the bow, not the straight chord.
TEST_F(FrameDisplay, ACurvePanelShowsItsCurve) {
  layer.Create("frames", 0, 0);
  QVMain::GetMain()->m_rulerTransparency = 100;
  QVMain::GetMain()->m_frameLineColor = 0xFF000000u;
  std::unique_ptr<QVRulerObject> box(Panel(100, 150, 400, 350));
  // The box serves only as a pattern and is freed by its unique_ptr; the curve passes to the layer
  // when it is added.
  auto *curve = static_cast<QVRulerCubicBezier *>(CurvePanel(*box));
  // The top side's controls a hundred pixels above it: the curve's middle lies 75 pixels up, at y 75.
  curve->GetVertex(0).ctrlNext = UCPointD(200 * 16, 50 * 16);
  // At the middle of a cubic the weights are 1/8, 3/8, 3/8, 1/8: y = (150 + 3 x 50 + 3 x 50 + 150)
  // / 8 = 75 and x = (100 + 3 x 200 + 3 x 300 + 400) / 8 = 250, the column scanned below.
  curve->GetVertex(1).ctrlPrev = UCPointD(300 * 16, 50 * 16);
  layer.AddRulerObject(curve);
  QVFakePageView view(&page);
  QVBitmap b = qvFilledBitmap(500, 400, 32, 0);
  layer.DrawRulerForBitmap(&b, &view, UCRect(0, 0, 500, 400));
  int bow = 0, chord = 0;
  // Twenty rows around y = 75 leave room for the line's width and position. The rows just above
  // 150 would be touched if the straight side between the anchors were drawn.
  for (int y = 65; y < 85; ++y) bow += qvPixelAt(b, 250, y)[3] != 0;
  for (int y = 145; y < 150; ++y) chord += qvPixelAt(b, 250, y)[3] != 0;
  EXPECT_GT(bow, 0) << "the curve's top";
  EXPECT_EQ(chord, 0) << "the anchors' chord";
}

}  // namespace qvframelinelayer_test
