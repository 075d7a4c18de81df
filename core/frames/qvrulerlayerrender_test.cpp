/*
 * Checks the pixels and strokes a ruler layer produces: its cached image, its lines drawn into
 * raster and vector layers, its thumbnail and its rulers in the page view. Shapes are compared
 * with stored pictures, while other tests count inked pixels or strokes. The fixture gives each
 * test a small page and a layer, and most tests add rulers, choose their draw mode and then call
 * one drawing method. Failure is tested too, with a ruler that throws in the middle of drawing.
 */
#include <gtest/gtest.h>

#include "common/vmem/ucvirtualmemory.h"

#include <QImage>
#include <memory>
#include <stdexcept>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvframelinelayer.h"
#include "core/frames/qvrulerguide.h"
#include "core/frames/qvrulerlayer.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/layers/testsupport/qvtestimage.h"
#include "core/render/testsupport/bitmaptest.h"
#include "core/vector/qvvec4database.h"
#include "core/vector/qvvectorizev4.h"
#include "platform/win/testsupport/goldenimage.h"

namespace qvrulerlayerrender_test {

// A 2-bit image as a picture: line pixels black, fill pixels white, untouched ones light blue; an
// 8-bit one as its ink.
QImage PictureOf(UCVOffscreen *image) {
  QImage out(image->GetWidth(), image->GetHeight(), QImage::Format_RGB32);
  UCVOffscreenAutoLock lock(image, 0);
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      // The cursor must be moved before the address is asked for. A null address means that no
      // memory was ever given to that spot, so it counts as untouched.
      image->MoveCursor(x, y);
      if (image->GetBitCount() != 2) {
        // The ink travels in the top byte.
        const int grey = image->GetCurrentAddress() ? 255 - int(image->Get32BitColor() >> 24) : 255;
        out.setPixel(x, y, qRgb(grey, grey, grey));
        continue;
      }
      // -1 equals neither colour constant, so a spot without memory turns light blue like an
      // untouched pixel.
      const int c = image->GetCurrentAddress() ? image->Get2BitColor() : -1;
      out.setPixel(x, y, c == UCVOffscreen::cbBlack2Bit   ? qRgb(0, 0, 0)
                         : c == UCVOffscreen::cbWhite2Bit ? qRgb(255, 255, 255)
                                                          : qRgb(160, 200, 255));
    }
  return out;
}

// Counts the pixels that differ from the top left one, so the drawing must leave that corner free.
int Inked(UCVOffscreen *image) {
  int n = 0;
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) n += qvTestPixel(image, x, y) != qvTestPixel(image, 0, 0);
  return n;
}

// A 400 x 300 pixel page at 600 dpi with a ruler layer.
class RulerRender : public testing::Test {
 protected:
  RulerRender() {
    if (!ucGetVirtualMemory()->IsCreated())
      ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    qvTestGeometry(page, 400, 300);
    layer.SetPageDocument(&page);
    layer.Create("rulers");
  }
  // Takes corners in pixels, 16 ruler units each at 600 dpi, and a width in pixels. The layer owns
  // the ruler, and the pointer returned serves for later changes.
  QVRulerObject *Add(int kind, std::initializer_list<UCPointD> pixels, int closed, double widthPx, uint32_t mode) {
    QVRulerObject *r = QVRuler::CreateRulerObject(kind);
    for (const UCPointD &p : pixels) r->AddVertex(UCPointD(p.x * 16, p.y * 16));
    r->SetClosed(closed);
    r->SetLineWidth(UCLength(widthPx, 0, 600));
    r->SetDrawMode(mode);
    return layer.AddRulerObject(r);
  }
  QVTestMain main;
  QVPageDocument page;
  QVRulerLayer layer;
};

TEST_F(RulerRender, CachedImagesOfFramesCurvesAndEllipses) {
  // Mode 1 draws the line alone and mode 3 adds the fill. The double line and the curve use mode
  // 1.
  struct Case {
    const char *golden;
    int kind, closed, doubleLine;
    uint32_t mode;
  } cases[] = {
      {"rulerlayer_single.png", 0, 1, 0, 1},
      {"rulerlayer_double.png", 0, 1, 1, 1},
      {"rulerlayer_filled.png", 0, 1, 0, 3},
      {"rulerlayer_curve.png", 1, 0, 0, 1},
  };
  for (const Case &c : cases) {
    // A new layer for each case keeps the earlier shapes out of the picture.
    QVRulerLayer one;
    one.SetPageDocument(&page);
    one.Create("r");
    QVRulerObject *r = QVRuler::CreateRulerObject(c.kind);
    for (const UCPointD &p : {UCPointD(40, 40), UCPointD(200, 50), UCPointD(180, 160), UCPointD(60, 140)})
      r->AddVertex(UCPointD(p.x * 16, p.y * 16));
    r->SetClosed(c.closed);
    r->SetLineWidth(UCLength(4, 0, 600));
    r->SetLineDitch(c.doubleLine, UCLength(8, 0, 600));
    r->SetDrawMode(c.mode);
    // The inside colour needs a top byte other than 0, or the filled case would come out hollow.
    one.SetInsideColor(0xFF808080u);
    one.AddRulerObject(r);
    ASSERT_EQ(one.RefreshRulerImage(), 1) << c.golden;
    ASSERT_TRUE(one.GetOffscreenImage());
    EXPECT_EQ(one.GetOffscreenImage()->GetBitCount(), 2);
    qvExpectGoldenImage(PictureOf(one.GetOffscreenImage()), c.golden);
  }
  QVRulerLayer ellipse;
  ellipse.SetPageDocument(&page);
  ellipse.Create("e");
  QVRulerObject *e = QVRuler::CreateRulerObject(1);
  // Top, right, bottom and left of an ellipse around 200, 150, with half axes of 120 and 90
  // pixels.
  for (const UCPointD &p : {UCPointD(200, 60), UCPointD(320, 150), UCPointD(200, 240), UCPointD(80, 150)})
    e->AddVertex(UCPointD(p.x * 16, p.y * 16));
  e->SetClosed(1);
  e->SetEllipse();
  e->SetLineWidth(UCLength(3, 0, 600));
  e->SetDrawMode(1);
  ellipse.AddRulerObject(e);
  ASSERT_EQ(ellipse.RefreshRulerImage(), 1);
  qvExpectGoldenImage(PictureOf(ellipse.GetOffscreenImage()), "rulerlayer_ellipse.png");
}

TEST_F(RulerRender, UndrawnRulersReleaseTheImagesBlocks) {
  QVRulerObject *r = Add(0, {{10, 10}, {100, 10}}, 0, 4, 1);
  ASSERT_EQ(layer.RefreshRulerImage(), 1);
  UCVOffscreen *image = layer.GetOffscreenImage();
  EXPECT_GT(Inked(image), 0);
  r->SetDrawMode(0);
  // Guides are never drawn into images, whatever their draw mode.
  QVRulerObject *focus = layer.AddRulerObject(QVRuler::CreateRulerObject(4));
  // The guide's mode must be 0 as well, because the refresh looks at the modes of all rulers,
  // guides included, before it decides to release the blocks.
  focus->SetDrawMode(0);
  layer.RefreshRulerImage();
  EXPECT_EQ(layer.GetOffscreenImage(), image) << "the image object stays";
  EXPECT_EQ(image->GetUsedMemory(0), 0u);
  QVRulerLayer empty;
  empty.SetPageDocument(&page);
  empty.Create("e");
  // Without drawn rulers and without an image there is nothing to release, hence 0.
  EXPECT_EQ(empty.RefreshRulerImage(), 0);
}

TEST_F(RulerRender, ThinLinesTakeTheRasterFormAndThickOnesStrokes) {
  std::unique_ptr<QVLayer> made(QVLayer::CreateLayer(QVKIND_VECTOR_V4, 0, &page, 0));
  auto *vector = dynamic_cast<QVVectorV4Layer *>(made.get());
  ASSERT_TRUE(vector);
  vector->Create(400, 300, 2, 600, "v");
  // Counts the strokes now in the vector layer's database.
  auto strokes = [&] {
    int n = 0;
    for (QVVStroke *s = vector->GetDataBase()->GetStroke().GetHead(); s; s = s->next) ++n;
    return n;
  };
  // One width on each side of the limit of 2 pixels. The line colour stays black, so width alone
  // decides the form.
  for (double width : {1.0, 3.0}) {
    QVRulerLayer one;
    one.SetPageDocument(&page);
    one.Create("r");
    one.SetProgressFlag(0);
    QVRulerObject *r = QVRuler::CreateRulerObject(0);
    r->AddVertex(UCPointD(160, 160));
    r->AddVertex(UCPointD(3200, 1600));
    r->SetLineWidth(UCLength(width, 0, 600));
    r->SetDrawMode(1);
    one.AddRulerObject(r);
    QVTestImage image = qvTestImage(2, 400, 300, 600);
    // The vector layer serves both widths, so what counts is whether the number grows.
    const int before = strokes();
    {
      // DrawRuler expects a locked image. The block ends the lock before the pixels are counted.
      UCVOffscreenAutoLock lock(image.get(), -1, -1, 1);
      one.DrawRuler(image.get(), UCPoint(0, 0), 0, vector);
    }
    // Both widths must leave ink in the image, but only the 3 pixel line may leave a stroke.
    EXPECT_EQ(strokes() > before, width >= 2) << width;
    EXPECT_GT(Inked(image.get()), 0) << width;
  }
}

// A ruler that fails while it is drawn with the one width.
class Failing : public QVRulerObject {
 public:
  Failing() : QVRulerObject(0) {}
  int GetVertexCount() const override {
    // LayerRender with a width sets mode 1 after it has made its clones, so the error comes once
    // the rulers are already changed. In mode 2 the ruler behaves normally.
    if (GetDrawMode() == 1) throw std::runtime_error("drawing failed");
    return QVRulerObject::GetVertexCount();
  }
};

TEST_F(RulerRender, DrawingIntoOtherLayers) {
  layer.SetAllRulerLineWidth(UCLength(5, 0, 600));
  Add(0, {{20, 20}, {300, 20}, {300, 200}}, 1, 4, 3);
  // In mode 2 this ruler would draw no line of its own, and its width of 6 differs from the one
  // asked for, so both restored values can be told apart.
  QVRulerObject *second = Add(1, {{20, 250}, {200, 280}, {380, 250}}, 0, 6, 2);
  // Green, to show that LayerRender replaces the colour with black.
  layer.SetLineColor(0xFF00FF00u);
  QVLayer *raster = page.CreateNewLayer(400, 300, 8, 600, "ink", QVKIND_BITMAP, 1);
  std::unique_ptr<QVLayer> rasterOwner(raster);
  const UCLength defaultWidth = layer.GetDefaultLineWidth();
  ASSERT_EQ(layer.LayerRender(raster, UCLength(2, 0, 600), 0), 1);
  EXPECT_EQ(layer.GetLineColor(), 0xFF000000u);
  EXPECT_EQ(layer.GetInsideColor(), 0xFF000000u);
  EXPECT_GT(Inked(raster->GetOffscreenImage()), 0);
  // Widths and draw modes come back.
  EXPECT_EQ(second->GetLineWidth(), UCLength(6, 0, 600));
  EXPECT_EQ(second->GetDrawMode(), 2u);

  std::unique_ptr<QVLayer> made(QVLayer::CreateLayer(QVKIND_VECTOR_V4, 0, &page, 0));
  auto *vector = dynamic_cast<QVVectorV4Layer *>(made.get());
  ASSERT_TRUE(vector);
  vector->Create(400, 300, 8, 600, "v");
  // This overload keeps the rulers' own modes: the first ruler passes with mode 3, the second is
  // skipped.
  ASSERT_EQ(layer.LayerRender(vector, 0), 1);
  EXPECT_TRUE(vector->GetDataBase()->GetStroke().GetHead()) << "the lines became strokes";

  auto *failing = new Failing;
  failing->AddVertex(UCPointD(0, 0));
  failing->AddVertex(UCPointD(100, 100));
  failing->SetDrawMode(2);
  layer.AddRulerObject(failing);
  // The 9 must not survive in the rulers or in the default width, although drawing stops halfway.
  EXPECT_THROW(layer.LayerRender(raster, UCLength(9, 0, 600), 0), std::runtime_error);
  EXPECT_EQ(second->GetLineWidth(), UCLength(6, 0, 600));
  EXPECT_EQ(second->GetDrawMode(), 2u);
  EXPECT_EQ(layer.GetDefaultLineWidth(), defaultWidth);
}

TEST_F(RulerRender, ThumbnailsShowPlainRulersOrTheFocus) {
  // Draw mode 0 would keep the ruler out of the cached image, but the thumbnail has to show it all
  // the same.
  Add(0, {{20, 20}, {300, 40}, {200, 250}}, 1, 2, 0);
  // At 72 dpi against the page's 600, so a mix-up of the two resolutions would change the size of
  // the drawing.
  QVTestImage thumb = qvTestImage(8, 64, 48, 72);
  layer.RenderThumbnail(thumb.get(), 0);
  EXPECT_EQ(thumb->GetUsedMemory(0), 0u) << "flag 0 leaves it alone";
  layer.RenderThumbnail(thumb.get(), 1);
  qvExpectGoldenImage(PictureOf(thumb.get()), "rulerlayer_thumbnail.png");
  // The mode lent for the thumbnail is gone again.
  EXPECT_EQ(layer.GetRulerObject(0)->GetDrawMode(), 0u);

  QVRulerLayer symmetry;
  symmetry.SetPageDocument(&page);
  symmetry.Create("s");
  QVFakePageView view(&page);
  auto *s = new QVRulerSymmetry;
  s->ResetPosition(&view);
  // A symmetry ruler is neither fitted nor drawn as the single guide, so the thumbnail has to be
  // white throughout.
  symmetry.AddRulerObject(s);
  QVTestImage none = qvTestImage(8, 64, 48, 72);
  symmetry.RenderThumbnail(none.get(), 1);
  const uint32_t white = qvTestPixel(none.get(), 0, 0);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(qvTestPixel(none.get(), x, y), white) << x << "," << y;
}

TEST_F(RulerRender, GuidesShowOnlyInTheView) {
  QVFakePageView view(&page);
  auto *circles = new QVRulerCircles;
  circles->ResetPosition(&view);
  circles->SetRadius(1600);
  // With a draw mode set, it is the kind of ruler alone that keeps it out of the image.
  circles->SetDrawMode(1);
  layer.AddRulerObject(circles);
  layer.RefreshRulerImage();
  // The refresh may leave an image here, since the guide has a draw mode, but that image must be
  // of one colour.
  if (layer.GetOffscreenImage()) {
    EXPECT_EQ(Inked(layer.GetOffscreenImage()), 0) << "guides stay out of images";
  }
  // Starts with all channels at 0, so a fourth channel above 0 at the page's middle, 200, 150, can
  // only come from the ruler.
  QVBitmap b = qvFilledBitmap(400, 300, 32, 0);
  layer.BitmapRender(&b, &view, UCRect(0, 0, 400, 300));
  EXPECT_GT(qvPixelAt(b, 200, 150)[3], 0) << "the centre mark";
  layer.SetVisibility(0);
  QVBitmap hidden = qvFilledBitmap(400, 300, 32, 0);
  layer.BitmapRender(&hidden, &view, UCRect(0, 0, 400, 300));
  EXPECT_EQ(qvPixelAt(hidden, 200, 150)[3], 0);
}

// The frame-line dialogs preview over the page without the rulers and frame lines they reshape; a view
// that holds back every ruler shows none either.
TEST_F(RulerRender, ThePagesRulersAndFrameLinesStayOffAViewThatHidesThem) {
  Add(0, {{40, 40}, {300, 40}, {300, 250}, {40, 250}}, 1, 2, 1);
  QVFrameLineLayer frames;
  frames.SetPageDocument(&page);
  frames.Create("frames", 0, 0);
  QVRulerObject *panel = QVRuler::CreateRulerObject(0);
  for (const UCPointD &p : {UCPointD(60, 60), UCPointD(200, 60), UCPointD(200, 200), UCPointD(60, 200)})
    panel->AddVertex(UCPointD(p.x * 16, p.y * 16));
  panel->SetClosed(1);
  frames.AddRulerObject(panel);
  // Either flag on its own is enough to keep the rulers off: the second case changes just the
  // visibility, the third just the suppression.
  struct Case {
    const char *what;
    int visible, suppressed;
    bool drawn;
  } cases[] = {{"shown", 1, 0, true}, {"hidden by a dialog", 0, 0, false}, {"held back", 1, 1, false}};
  // The frame-line layer is cast to its base type so that both fit in one list; BitmapRender has
  // to obey the flags for either.
  for (QVRulerLayer *l : {&layer, static_cast<QVRulerLayer *>(&frames)})
    for (const Case &c : cases) {
      QVFakePageView view(&page);
      view.m_rulerVisible = c.visible;
      view.m_rulerSuppressed = c.suppressed;
      QVBitmap b = qvFilledBitmap(400, 300, 32, 0);
      l->BitmapRender(&b, &view, UCRect(0, 0, 400, 300));
      int inked = 0;
      for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) inked += qvPixelAt(b, x, y)[3] != 0;
      EXPECT_EQ(inked > 0, c.drawn) << l->GetName().GetStr() << ", " << c.what << ": " << inked;
    }
}

}  // namespace qvrulerlayerrender_test

namespace qvrulerlayerrender_test {

int Strokes(QVVectorV4Layer *vector) {
  int n = 0;
  for (QVVStroke *s = vector->GetDataBase()->GetStroke().GetHead(); s; s = s->next) ++n;
  return n;
}

// Counts the curves that carry a corner, over all strokes of the layer.
int Corners(QVVectorV4Layer *vector) {
  int n = 0;
  for (QVVStroke *s = vector->GetDataBase()->GetStroke().GetHead(); s; s = s->next)
    for (QVVCurve *c = s->GetCurve().GetHead(); c; c = c->next) n += c->GetCorner() != nullptr;
  return n;
}

TEST_F(RulerRender, FrameLinesAsStrokesOfAVectorLayer) {
  // Makes a new vector layer each time, so counts start at zero.
  auto vectorLayer = [&] {
    std::unique_ptr<QVLayer> made(QVLayer::CreateLayer(QVKIND_VECTOR_V4, 0, &page, 0));
    dynamic_cast<QVVectorV4Layer *>(made.get())->Create(400, 300, 8, 600, "v");
    return made;
  };
  // A curve ruler bends smoothly through a vertex; given twice, the vertex starts a corner.
  int corners[2] = {};
  for (int repeat : {0, 1}) {
    auto made = vectorLayer();
    auto *vector = dynamic_cast<QVVectorV4Layer *>(made.get());
    std::vector<UCPointD> points{{20, 100}, {120, 200}, {200, 110}, {280, 200}, {380, 100}};
    // Puts a second 200, 110 right beside the first, which makes six points out of five.
    if (repeat) points.insert(points.begin() + 2, UCPointD(200, 110));
    std::unique_ptr<QVRulerObject> r(QVRuler::CreateRulerObject(1));
    for (const UCPointD &p : points) r->AddVertex(p);
    r->SetLineWidth(UCLength(4, 0, 600));
    QVVectorizeLayer target = QVVectorizeLayer::Of(vector, 600, 2);
    QVVectorizeV4 sampler;
    sampler.InitDrawRuler(&target, 0xFF000000u);
    UCRect dirty;
    // Calls the stroke form directly, so no image and no choice by width or colour is involved.
    layer.DrawSingleLine(r.get(), points.data(), int(points.size()), 4, &sampler, dirty);
    EXPECT_EQ(Strokes(vector), 1);
    corners[repeat] = Corners(vector);
  }
  EXPECT_EQ(corners[0], 0);
  // The exact number is left open; what matters is that the repeated point breaks the smooth
  // curve.
  EXPECT_GT(corners[1], 0);
  // A double frame line becomes exactly two strokes.
  auto made = vectorLayer();
  auto *vector = dynamic_cast<QVVectorV4Layer *>(made.get());
  QVRulerObject *frame = Add(0, {{40, 40}, {300, 40}, {300, 200}, {40, 200}}, 1, 4, 1);
  frame->SetLineDitch(1, UCLength(10, 0, 600));
  ASSERT_EQ(layer.LayerRender(vector, 0), 1);
  // One stroke for the outline and one for its copy 10 pixels away.
  EXPECT_EQ(Strokes(vector), 2);
}

}  // namespace qvrulerlayerrender_test
