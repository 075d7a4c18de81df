/*
 * Tests the balloon layer from drawing through storing to fitting, on a 400 x 300 page at 600 dpi
 * that holds one eight-point ellipse. The fixture builds a fresh page and frame for each test, and
 * the helpers make outlines, draw the page into a grey-filled image and read single pixels back,
 * so results are checked as pixels, as numbers or as stored bytes. Outlines only become pixels
 * once RefreshRulerImage has run, so tests that look at the image call it after changing rulers.
 * Storage tests write a layer to an in-memory archive, create a layer from the same bytes and
 * compare the two; damaged input comes from a subclass that writes a section of its own making.
 * Fit tests work in layer coordinates and convert to page coordinates for comparison.
 */
#include "core/text/qvtextframev4layer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/file/testsupport/uctestfolder.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvoutputdetails.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvwritesettings.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvruler.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/layers/testsupport/qvtestimage.h"
#include "core/render/qvbitmap.h"
#include "core/text/qvtextframev4info.h"
#include "core/text/qvtextlayer.h"
#include "core/tones/qvtonelayer.h"
#include "platform/win/testsupport/goldenimage.h"

namespace qvtextframev4layer_test {

// Stores the layer into an archive in memory and returns its bytes. Two calls with the same order
// can be compared directly, which is how the tests check that copies and re-read layers are equal.
QVBytes Written(QVLayer &layer, uint32_t order = 4) {
  auto ar = qvStoringArchive(order);
  layer.Write(*ar);
  return qvStoredBytes(*ar);
}

// A closed curve through eight points of the ellipse in the box.
QVRulerObject *Ellipse(int l, int t, int r, int b, double widthPx = 5) {
  // Vertices go in at sixteen units to the pixel. For the box (100, 60)-(300, 220) the centre is
  // (200, 140) and the radii are 100 and 80, so i = 0 gives pixel (300, 140), stored as (4800,
  // 2240), and i = 3 gives about (129.3, 196.6), the lower left point.
  QVRulerObject *e = QVRuler::CreateRulerObject(1);
  const double cx = (l + r) / 2.0, cy = (t + b) / 2.0, rx = (r - l) / 2.0, ry = (b - t) / 2.0;
  for (int i = 0; i < 8; ++i) {
    const double a = i * 3.14159265358979 / 4;
    e->AddVertex(UCPointD((cx + rx * std::cos(a)) * 16, (cy + ry * std::sin(a)) * 16));
  }
  e->SetClosed(1);
  e->SetLineWidth(UCLength(widthPx, 0, 600));
  e->SetDrawMode(3);
  return e;
}

// A tail is an open path with a width of its own: SetTailWidth sets how broad it is, while
// SetLineWidth sets its outline. The points are given in pixels and scaled by 16 as in Ellipse.
// The tests pass the result to AddRulerObject2 and never delete it, since the layer takes it over.
QVRulerObject *Tail(std::initializer_list<UCPointD> pixels, double widthPx = 40) {
  QVRulerObject *t = QVRuler::CreateRulerObject(0);
  for (const UCPointD &p : pixels) t->AddVertex(UCPointD(p.x * 16, p.y * 16));
  t->SetTail(1);
  t->SetClosed(0);
  t->SetTailWidth(UCLength(widthPx, 0, 600));
  t->SetLineWidth(UCLength(5, 0, 600));
  t->SetDrawMode(3);
  return t;
}

// The red channel of a 32-bit page image; -1 where no block was drawn.
int Grey(UCVOffscreen *image, int x, int y) {
  // The lock has to last until the byte has been read, because the address points into the image's
  // own memory. Callers that count dark pixels must remember that -1 is also below any dark limit.
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  const unsigned char *p = image->GetCurrentAddress();
  return p ? p[2] : -1;
}

// The page image as an 8-bit grey picture.
QImage PictureOf(UCVOffscreen *image) {
  // Pixels without a block come back from Grey as -1 and turn into 255 in the cast, so they look
  // white in a golden picture.
  QImage out(image->GetWidth(), image->GetHeight(), QImage::Format_Grayscale8);
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) out.bits()[y * out.bytesPerLine() + x] = static_cast<uchar>(Grey(image, x, y));
  return out;
}

// A 400 x 300 pixel page at 600 dpi holding one balloon: an ellipse over (100, 60)-(300, 220).
class Balloon : public testing::Test {
 protected:
  // A fixture object is built for each test, but the virtual memory is shared by the whole
  // process, so it is created only when no earlier test has done so. The images drawn later depend
  // on it.
  Balloon() {
    if (!ucGetVirtualMemory()->IsCreated())
      ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    qvTestGeometry(page, 400, 300);
    frame.reset(static_cast<QVTextFrameV4Layer *>(QVLayer::CreateLayer(QVKIND_TEXT_FRAME_V4, 1, &page, 0)));
    frame->SetPageDocument(&page);
    frame->Create("balloon", 1, 0);
    // The outline is added but not yet rasterised. Tests that need pixels call RefreshRulerImage
    // themselves, which lets the visibility test start from a frame without an image.
    frame->AddRulerObject(Ellipse(100, 60, 300, 220));
  }
  // Valid only for a frame created with 1 as the second argument of Create. One created with 0 has
  // no text layer, and this would dereference null.
  QVTextLayer &Text() { return *frame->GetFrameTextLayer(); }
  // The page drawn into a 32-bit page image filled with grey, so that white shows.
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> Drawn(uint32_t flags = 0) {
    std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> target(qvNewTestImage(32, 400, 300, 600),
                                                                    UCVOffscreen::DeleteOffscreen);
    // Grey 128 differs from both the white inside (255) and the black outline (0), so one pixel
    // tells whether the frame painted there and with what.
    target->RectFill(UCRect(0, 0, 400, 300), 0, 0xFF808080u);
    _RENDERLAYERINFO info;
    info.targetRect = UCRect(0, 0, 400, 300);
    info.renderFlags = flags;
    frame->Render(target.get(), nullptr, info);
    return target;
  }
  // Order matters here: members are destroyed in reverse, so the frame goes before the page it
  // points to, and the page before main.
  QVTestMain main;
  QVPageDocument page;
  std::unique_ptr<QVTextFrameV4Layer> frame;
};

TEST_F(Balloon, ColoursVisibilityAndTheFrameImageOnlyWhenShown) {
  EXPECT_EQ(frame->GetLayerType(), QVKIND_TEXT_FRAME_V4);
  EXPECT_EQ(frame->GetLayerCategory(), 1u);
  // The return value tells whether the colour changed. A new balloon's line is already opaque
  // black, so setting black gives 0 and setting another colour gives 1.
  EXPECT_EQ(frame->SetLineColor(0xFF000000u), 0);
  EXPECT_EQ(frame->SetLineColor(0xFF0000FFu), 1);
  EXPECT_EQ(frame->GetLineColor(), 0xFF0000FFu);

  frame->SetFrameVisible(0);
  EXPECT_EQ(frame->RefreshRulerImage(), 1);
  EXPECT_EQ(frame->IsRefreshPending(), 1);
  EXPECT_EQ(frame->GetOffscreenImage(), nullptr) << "a hidden frame only notes the refresh";
  // Hiding a frame that is already hidden must not carry out the pending refresh. Only the switch
  // to visible below builds the image.
  frame->SetFrameVisible(0);
  EXPECT_EQ(frame->GetOffscreenImage(), nullptr);
  frame->SetFrameVisible(1);
  EXPECT_NE(frame->GetOffscreenImage(), nullptr);

  frame->SetFrameVisible(0);
  frame->RefreshRulerImage();
  frame->SetVisibility(0);
  frame->SetVisibility(1);
  EXPECT_EQ(frame->IsFrameVisible(), 1) << "showing the layer shows its frame";
}

TEST_F(Balloon, TheImageHoldsOutlineAndInsideWithTheTailsMerged) {
  // The first tail starts inside the ellipse and bends out at the lower right, the second leaves
  // towards the upper left corner. Both cross the outline, which must vanish where they join.
  frame->AddRulerObject2(Tail({{200, 200}, {230, 260}, {260, 290}}));
  frame->AddRulerObject2(Tail({{150, 110}, {40, 40}}));
  frame->RefreshRulerImage();
  Text().SetString("\x82\xa0\x82\xa2\x82\xa4");
  Text().RefreshTextBitmap();
  frame->FitPosWork(1, 0);
  auto white = Drawn();
  qvExpectGoldenImage(PictureOf(white.get()), "balloon_white.png");
  EXPECT_EQ(Grey(white.get(), 150, 100), 255) << "white inside";
  // Walks along y = 140, the ellipse's widest row, until the first black pixel. The curve's
  // leftmost point is at x = 100, and the slack of 8 leaves room for the line's thickness. If no
  // outline is drawn the walk ends at 200 and the check fails.
  int outline = 0;
  while (outline < 200 && Grey(white.get(), outline, 140) != 0) ++outline;
  EXPECT_NEAR(outline, 100, 8) << "the outline where the ellipse meets the row";
  EXPECT_EQ(Grey(white.get(), 10, 10), 128) << "the page shows outside";
  EXPECT_EQ(Grey(white.get(), 230, 250), 255) << "inside the tail";

  // The tone's dots take the inside colour.
  frame->SetUseTone(1);
  frame->SetInsideColor(0xFF000000u);
  QVTone tone;
  tone.SetDensity(30);
  tone.SetLine(60);
  frame->GetToneLayer()->SetTone(tone);
  auto toned = Drawn();
  qvExpectGoldenImage(PictureOf(toned.get()), "balloon_tone.png");
  // Counts over a run of 40 pixels, because one fixed pixel could fall between two dots. The
  // inside colour is black now, so dots are the dark pixels and the gaps between them are not
  // counted.
  int dots = 0;
  for (int x = 130; x < 170; ++x) dots += Grey(toned.get(), x, 100) < 60;
  EXPECT_GT(dots, 2) << "the tone inside";
  EXPECT_EQ(Grey(toned.get(), 10, 10), 128);
}

// Mirrored, the outline runs the other way round; a tail leaving through one of its points still
// leaves the whole inside white, not a wedge from that point.
TEST_F(Balloon, AMirroredBalloonKeepsItsInsideWithATailLeavingThroughOneOfItsPoints) {
  // Corners are passed as left top, left bottom, right bottom, right top for an unchanged frame.
  // Swapping left and right here mirrors the outline within its own extent: the eight points land
  // on one another, so the shape stays and only its direction turns round.
  const UCRect r = frame->GetRulerExtent();
  const UCPointD mirrored[4] = {{double(r.right), double(r.top)}, {double(r.right), double(r.bottom)},
                                {double(r.left), double(r.bottom)}, {double(r.left), double(r.top)}};
  frame->TransformRulerFix(mirrored, -1, 0);
  // From the middle out through the ellipse's lower left point.
  frame->AddRulerObject2(Tail({{200, 140}, {60, 252}}));
  frame->RefreshRulerImage();
  auto drawn = Drawn();
  for (const UCPoint &inside : {UCPoint(200, 100), UCPoint(260, 100), UCPoint(270, 170), UCPoint(150, 90)})
    EXPECT_EQ(Grey(drawn.get(), inside.x, inside.y), 255) << inside.x << ", " << inside.y;
  EXPECT_EQ(Grey(drawn.get(), 90, 230), 255) << "inside the tail";
}

TEST_F(Balloon, FlagsLeaveOutFrameOrTextAndOutputFollowsItsDetails) {
  frame->RefreshRulerImage();
  Text().SetString("ab");
  Text().SetOffset(UCPoint(180, 120));
  Text().RefreshTextBitmap();
  // Counts pixels darker than 60. The grey page (128) and the white inside (255) don't count,
  // which leaves the black of the outline and of the letters.
  auto inked = [](UCVOffscreen *image, const UCRect &r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += Grey(image, x, y) < 60;
    return n;
  };
  const UCRect text = Text().GetTextAreaForPage(0);
  // A small window round (100, 140), where the ellipse's left side crosses its middle row. It
  // holds outline and no text.
  const UCRect outline(95, 135, 106, 145);
  struct Case {
    uint32_t flags;
    bool frameShown, textShown;
  } cases[] = {{0, true, true}, {0x8000, false, true}, {0x4000, true, false}, {0xC000, false, false}};
  // Bit 0x8000 leaves out the frame and bit 0x4000 the text. Each is tried alone and both
  // together, to show that they act independently.
  for (const Case &c : cases) {
    auto image = Drawn(c.flags);
    EXPECT_EQ(inked(image.get(), outline) > 0, c.frameShown) << c.flags;
    EXPECT_EQ(inked(image.get(), text) > 0, c.textShown) << c.flags;
  }
  QVOutputDetails &d = QVMain::GetMain()->m_writeSettings->m_details;
  d.m_finish = 0;
  auto unfinished = Drawn(QVRENDER_OUTPUT);
  EXPECT_EQ(inked(unfinished.get(), outline), 0) << "finish off: text only";
  EXPECT_GT(inked(unfinished.get(), text), 0);

  // The rule turns a grey into pure black or white with the limit at 128: 0x80 becomes white and
  // 0x7F black. The alpha byte passes through, as the half-transparent white shows.
  EXPECT_EQ(QVTextFrameV4Layer::GreyRule(0xFF808080u), 0xFFFFFFFFu);
  EXPECT_EQ(QVTextFrameV4Layer::GreyRule(0xFF7F7F7Fu), 0xFF000000u);
  EXPECT_EQ(QVTextFrameV4Layer::GreyRule(0x80FFFFFFu), 0x80FFFFFFu);
}

TEST_F(Balloon, TheStoredFormReadsBackInBothByteOrders) {
  frame->AddRulerObject2(Tail({{200, 200}, {230, 260}, {260, 290}}));
  frame->RefreshRulerImage();
  frame->SetInsideColor(0xFF00FFFFu);
  frame->SetUseTone(1);
  QVTone tone;
  tone.SetDensity(45);
  tone.SetLine(85.5);
  frame->GetToneLayer()->SetTone(tone);
  Text().SetString("words");
  Text().SetOffset(UCPoint(150, 120));
  Text().SetMainColor(0xFF112233u);
  // Fractions such as 120.5, 200.25, 85.5 and 12.5 are exact in binary, so they can be compared
  // with plain equality after the round trip.
  frame->SetFitRect(UCRectD(120.5, 90, 280, 200.25));
  frame->SetUseFit(1);
  frame->SetUserFit(1);
  frame->SetUseRasterFrame(1);
  QVLayer *raster = QVLayer::CreateLayer(QVKIND_BITMAP, 1, &page, 0);
  raster->Create(40, 30, 8, 600, "r");
  // The frame takes the raster layer over, so the test doesn't delete it.
  frame->AddRasterFrame(raster, 1);
  QVRulerArrangeData arrange;
  arrange.baseShape = 3;
  arrange.pattern = 4;
  arrange.height = 12.5;
  arrange.cornerDivisor = 6;
  arrange.straight = 1;
  // Entries far apart in the table are set, so that a table cut short or shifted would show in the
  // memcmp below. A value such as 0x7FFF also changes when its bytes are swapped, which matters as
  // the loop stores in both orders.
  arrange.randomTable[0] = 32767;
  arrange.randomTable[1023] = 7;
  frame->SetRulerArrangeData(arrange);
  for (uint32_t order : {4u, 8u}) {
    const QVBytes bytes = Written(*frame, order);
    auto ar = qvLoadingArchive(bytes, order);
    // CreateLayer reads from the archive which class to make, and Read then goes on from the same
    // position to fill it. The two calls must therefore share one archive and come in this order.
    std::unique_ptr<QVLayer> back(QVLayer::CreateLayer(*ar, &page, 0));
    ASSERT_TRUE(back);
    back->Read(*ar);
    auto *b = dynamic_cast<QVTextFrameV4Layer *>(back.get());
    ASSERT_NE(b, nullptr) << order;
    EXPECT_EQ(b->GetRulerCount(), 2);
    EXPECT_EQ(b->GetInsideColor(), 0xFF00FFFFu);
    ASSERT_NE(b->GetFrameTextLayer(), nullptr);
    EXPECT_EQ(b->GetFrameTextLayer()->GetString(), UCString("words"));
    EXPECT_EQ(b->GetFrameTextLayer()->GetOffset(), UCPoint(150, 120));
    EXPECT_EQ(b->GetFrameTextLayer()->GetMainColor(), 0xFF112233u);
    EXPECT_EQ(b->GetFitRect().right, 280);
    EXPECT_EQ(b->GetFitRect().bottom, 200.25);
    EXPECT_EQ(b->IsUseFit(), 1);
    EXPECT_EQ(b->GetUserFit(), 1);
    EXPECT_EQ(b->IsUseTone(), 1);
    ASSERT_NE(b->GetToneLayer(), nullptr);
    EXPECT_EQ(b->GetToneLayer()->GetTone().GetDensity(), 45);
    EXPECT_EQ(b->GetToneLayer()->GetTone().GetLine(), 85.5);
    EXPECT_EQ(b->IsUseRasterFrame(), 1);
    EXPECT_EQ(b->GetRasterFrameCount(), 1);
    EXPECT_EQ(b->GetRasterFrames(1).GetSize(), 1);
    QVRulerArrangeData a;
    b->GetRulerArrangeData(a);
    EXPECT_EQ(a.baseShape, 3);
    EXPECT_EQ(a.pattern, 4);
    EXPECT_EQ(a.height, 12.5);
    EXPECT_EQ(a.cornerDivisor, 6);
    EXPECT_EQ(a.straight, 1);
    EXPECT_EQ(std::memcmp(a.randomTable, arrange.randomTable, sizeof a.randomTable), 0) << order;
    // The second writing is compared with a third, not with the first. What is required is that
    // reading and writing settle: once a layer has been read, storing and reading it again changes
    // no byte.
    const QVBytes again = Written(*b, order);
    auto ar2 = qvLoadingArchive(again, order);
    std::unique_ptr<QVLayer> third(QVLayer::CreateLayer(*ar2, &page, 0));
    third->Read(*ar2);
    EXPECT_EQ(Written(*third, order), again) << "what was read is written again the same";
  }
}

// A layer's width that differs from its outlines' (a width set on the outlines alone, a layer made
// without one) leaves each outline its own when read back; an outline without one takes the layer's.
TEST_F(Balloon, EachOutlineKeepsItsOwnWidthWhenReadBack) {
  struct Case {
    const char *what;
    double layer, outline, expected;  // pixels at 600 dpi
  } cases[] = {{"a layer without a width", 0, 12, 12}, {"the outlines' width changed", 5, 20, 20}, {"an outline without one", 8, 0, 8}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The layer's width is set first and the outline's own after it, so that the two really
    // differ. The other way round the outline would end up with the layer's width. Each case sets
    // both, so nothing carries over from the case before.
    frame->SetAllRulerLineWidth(UCLength(c.layer, 0, 600));
    frame->GetRulerObject(0)->SetLineWidth(UCLength(c.outline, 0, 600));
    frame->RefreshRulerImage();
    const QVBytes bytes = Written(*frame);
    auto ar = qvLoadingArchive(bytes, 4);
    std::unique_ptr<QVLayer> back(QVLayer::CreateLayer(*ar, &page, 0));
    ASSERT_TRUE(back);
    back->Read(*ar);
    auto *b = dynamic_cast<QVTextFrameV4Layer *>(back.get());
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->GetRulerObject(0)->GetLineWidth().GetAsPixelD(600), c.expected, 0.01);
  }
}

// The frame's own section, the ruler part before it kept as written.
struct Sections {
  QVBytes head;  // everything before the balloon's section
  uint32_t order = 4;
};

TEST_F(Balloon, ShorterAndDamagedSectionsReadWithDefaults) {
  frame->RefreshRulerImage();
  frame->SetUseRasterFrame(1);
  QVLayer *raster = QVLayer::CreateLayer(QVKIND_BITMAP, 1, &page, 0);
  raster->Create(40, 30, 8, 600, "r");
  frame->AddRasterFrame(raster, 1);
  const QVBytes whole = Written(*frame);
  // The balloon's section is the last of the layer file: its length word is found by walking back from
  // the end over a known count of bytes. Build short forms by rewriting it.
  auto withSection = [&](std::function<void(UCArchive &)> body) {
    // Written through a layer whose section is replaced.
    struct Crafted : QVTextFrameV4Layer {
      std::function<void(UCArchive &)> body;
      void WriteSelf(UCArchive &ar) override {
        // The qualified call goes past QVTextFrameV4Layer's own WriteSelf. Calling that one would
        // write a complete balloon section before the made-up one.
        QVRulerLayer::WriteSelf(ar);
        ar.BeginSection();
        body(ar);
        ar.EndSection();
      }
    } crafted;
    crafted.SetPageDocument(&page);
    crafted.Create("c", 1, 0);
    crafted.AddRulerObject(Ellipse(100, 60, 300, 220));
    crafted.RefreshRulerImage();
    // Must be set before Written, since WriteSelf calls it and an empty std::function throws when
    // called.
    crafted.body = body;
    return Written(crafted);
  };
  // Reads a layer that is expected to load without an error, however short or damaged its inner
  // parts are. The caller gets ownership through the returned pointer.
  auto read = [&](const QVBytes &bytes) {
    auto ar = qvLoadingArchive(bytes);
    std::unique_ptr<QVLayer> back(QVLayer::CreateLayer(*ar, &page, 0));
    // An EXPECT, because gtest's ASSERT macros return nothing and can't be used in a lambda that
    // returns a value.
    EXPECT_EQ(qvErrorOf([&] { back->Read(*ar); }), 0u);
    return std::unique_ptr<QVTextFrameV4Layer>(static_cast<QVTextFrameV4Layer *>(back.release()));
  };
  const UCLength width(5, 0, 600);
  {
    // The shortest form: a line width and two colours, with no text after them. The reader must
    // still make a text layer, empty, black with white as its second colour, and placed on the
    // balloon.
    auto b = read(withSection([&](UCArchive &ar) { ar << width << 0xFF000000u << 0xFFFFFFFFu; }));
    ASSERT_NE(b->GetFrameTextLayer(), nullptr);
    EXPECT_EQ(b->GetTextWordCount(), 0);
    EXPECT_EQ(b->GetFrameTextLayer()->GetMainColor(), 0xFF000000u);
    EXPECT_EQ(b->GetFrameTextLayer()->GetSubColor(), 0xFFFFFFFFu);
    const UCPoint o = b->GetFrameTextLayer()->GetOffset();
    RECT e{};
    b->QVRulerLayer::GetExtentRect(e);
    // The offset is brought from the document's offset resolution to 600 dpi before comparing. The
    // added 10 * 5 is ten line widths of 5 pixels: an extent 200 wide would give 100 + 50 = 150,
    // with 60 either way allowed.
    EXPECT_NEAR(o.x * 600.0 / b->GetDocumentOffsetResolution(), (e.right - e.left) / 2 + 10 * 5, 60)
        << "centred on the image's extent";
  }
  {
    auto b = read(withSection([&](UCArchive &ar) {
      ar << width << 0xFF000000u << 0xFFFFFFFFu;
      QVText().Write(ar);
      ar << int32_t(1) << int32_t(2) << 0xFF000000u << 0xFFFFFFFFu << int32_t(0);
      // The empty section stands where the arrangement data goes, and the balloon's section ends
      // right after it. The fit area and its flags are missing, so the flags read as 0 and the
      // area is worked out from the image.
      ar.BeginSection();
      ar.EndSection();
    }));
    EXPECT_EQ(b->IsUseFit(), 0);
    EXPECT_EQ(b->GetUserFit(), 0);
    EXPECT_FALSE(b->GetFitRect().IsRectEmpty()) << "a fit area computed afresh";
  }
  // Builds a section that is complete up to the raster frames and lets the case fill in that last
  // part. Having its own nested section, it can be damaged without disturbing the fields before
  // it.
  auto rasterPart = [&](std::function<void(UCArchive &)> inside) {
    return withSection([&](UCArchive &ar) {
      ar << width << 0xFF000000u << 0xFFFFFFFFu;
      QVText().Write(ar);
      ar << int32_t(1) << int32_t(2) << 0xFF000000u << 0xFFFFFFFFu << int32_t(0);
      ar.BeginSection();
      ar.EndSection();
      // The four doubles are the fit area as left, top, right and bottom, so its right side reads
      // back as 3.0. The loop below uses this to see that the fields before the damage survived.
      ar << 1.0 << 2.0 << 3.0 << 4.0 << int32_t(1) << int32_t(1) << int32_t(0);
      ar.BeginSection();
      inside(ar);
      ar.EndSection();
    });
  };
  const QVBytes balloonFile = Written(*frame);
  const struct Case {
    const char *what;
    std::function<void(UCArchive &)> inside;
  } cases[] = {
      {"a count beyond the bytes", [](UCArchive &ar) {
         ar << int32_t(1);
         ar.BeginSection();
         // Claims a thousand frames with no bytes behind the number. The count can't be believed
         // before it is held against what the section has left.
         ar << int32_t(1000);
         ar.EndSection();
       }},
      {"a balloon inside a balloon", [&](UCArchive &ar) {
         ar << int32_t(1);
         ar.BeginSection();
         ar << int32_t(1);
         // Puts a whole stored balloon, itself holding a raster frame, in the place of a raster
         // frame. Such nesting must be refused, or reading would go down into balloon after
         // balloon.
         ar.Write(balloonFile.data(), static_cast<uint32_t>(balloonFile.size()));
         ar.EndSection();
       }},
      {"cut short", [](UCArchive &ar) { ar << int16_t(1); }},
  };
  for (const Case &c : cases) {
    // Damage in this part costs all the raster frames, in the count and in the list, and turns
    // their use off, but Read reports no error. The ruler and the fit area must be as stored.
    auto b = read(rasterPart(c.inside));
    EXPECT_EQ(b->IsUseRasterFrame(), 0) << c.what;
    EXPECT_EQ(b->GetRasterFrameCount(), 0) << c.what;
    EXPECT_EQ(b->GetRasterFrames(1).GetSize(), 0) << c.what;
    EXPECT_EQ(b->GetFitRect().right, 3.0) << c.what << ": the rest intact";
    EXPECT_EQ(b->GetRulerCount(), 1) << c.what;
  }
  (void)whole;
  // An arrangement section longer than the balloon's own is damage, told as such.
  const QVBytes longer = withSection([&](UCArchive &ar) {
    ar << width << 0xFF000000u << 0xFFFFFFFFu;
    QVText().Write(ar);
    // The last number stands where the arrangement section's length belongs, and 0x7FFFFFF0
    // reaches far past the end of the balloon's section. Unlike the damaged raster part, this must
    // stop the reading with an error.
    ar << int32_t(1) << int32_t(2) << 0xFF000000u << 0xFFFFFFFFu << int32_t(0) << uint32_t(0x7FFFFFF0u);
  });
  // Read by hand, because the read helper expects loading to succeed.
  auto ar = qvLoadingArchive(longer);
  std::unique_ptr<QVLayer> back(QVLayer::CreateLayer(*ar, &page, 0));
  EXPECT_EQ(qvErrorOf([&] { back->Read(*ar); }), UC_ERR_FILE_FORMAT);

  // Arrangement data comes back as it was stored: a block with its table, and an empty section (of
  // files from before arrangement patterns) that stays empty rather than gaining a table.
  QVRulerArrangeData stored;
  stored.baseShape = 1;
  stored.pattern = 2;
  stored.density = 9.25;
  // Gives the bytes of the arrangement data alone, which holds can then look for anywhere in a
  // written layer. This needs no knowledge of where in the file the block lies.
  auto block = [](const QVRulerArrangeData &d) {
    auto ar = qvStoringArchive();
    d.WriteSelf(*ar);
    return qvStoredBytes(*ar);
  };
  auto holds = [](const QVBytes &file, const QVBytes &part) {
    return std::search(file.begin(), file.end(), part.begin(), part.end()) != file.end();
  };
  for (const bool withData : {true, false}) {
    auto b = read(withSection([&](UCArchive &ar) {
      ar << width << 0xFF000000u << 0xFFFFFFFFu;
      QVText().Write(ar);
      ar << int32_t(1) << int32_t(2) << 0xFF000000u << 0xFFFFFFFFu << int32_t(0);
      ar.BeginSection();
      if (withData) stored.WriteSelf(ar);
      ar.EndSection();
      ar << 1.0 << 2.0 << 3.0 << 4.0 << int32_t(1) << int32_t(1) << int32_t(0);
    }));
    QVRulerArrangeData got;
    b->GetRulerArrangeData(got);
    const QVBytes written = Written(*b);
    // With an empty section the layer still reports arrangement data, but writing must not add it
    // to the file: finding its block there would mean the section had grown. With stored data the
    // block must be found.
    EXPECT_EQ(holds(written, block(got)), withData);
    if (!withData) continue;
    EXPECT_EQ(got.pattern, 2);
    EXPECT_EQ(got.density, 9.25);
    EXPECT_TRUE(holds(written, block(stored))) << "the stored block written back byte for byte";
  }
}

TEST_F(Balloon, WithoutImagesTheFieldsAfterTheFrameImageStillRead) {
  frame->RefreshRulerImage();
  // The frame gets a copy, not its own offscreen image, since it keeps the two as separate images.
  frame->SetFrameImage(frame->GetOffscreenImage()->CreateAndCopyAll());
  frame->SetFitRect(UCRectD(1, 2, 30, 40));
  frame->SetUseTone(1);
  const QVBytes bytes = Written(*frame);
  auto ar = qvLoadingArchive(bytes);
  std::unique_ptr<QVLayer> back(QVLayer::CreateLayer(*ar, &page, 0));
  // Has to come before Read. The frame image lies ahead of the fit area and tone flag in the file,
  // so its bytes must be stepped over for those fields to read correctly.
  back->SetNoReadImage(1);
  back->Read(*ar);
  auto *b = static_cast<QVTextFrameV4Layer *>(back.get());
  EXPECT_EQ(b->GetFrameImage(), nullptr);
  EXPECT_EQ(b->GetFitRect().bottom, 40);
  EXPECT_EQ(b->IsUseTone(), 1);
}

// A copy on a page of the same resolution takes the balloon's images as they are, its frame image too.
TEST_F(Balloon, ACopyKeepsTheFrameImage) {
  frame->RefreshRulerImage();
  frame->SetFrameImage(frame->GetOffscreenImage()->CreateAndCopyAll());
  std::unique_ptr<QVLayer> copied(frame->CopyLayer(1, &page, 0, 0));
  auto *copy = dynamic_cast<QVTextFrameV4Layer *>(copied.get());
  ASSERT_TRUE(copy);
  UCVOffscreen *mine = frame->GetFrameImage(), *theirs = copy->GetFrameImage();
  ASSERT_TRUE(theirs) << "the copy lost the frame image";
  // The copy must own a second image. If both layers held the same one, deleting it from the
  // balloon below would leave the copy with a dangling pointer.
  EXPECT_NE(theirs, mine);
  EXPECT_EQ(theirs->GetWidth(), mine->GetWidth());
  EXPECT_EQ(theirs->GetHeight(), mine->GetHeight());
  EXPECT_EQ(theirs->GetBitCount(), mine->GetBitCount());
  EXPECT_EQ(Written(*copy), Written(*frame)) << "the copy writes what the balloon writes";
  // Done after the bytes were compared. The second copy shows that a missing frame image stays
  // null in a copy and isn't made up from the other image.
  frame->DeleteFrameImage();
  std::unique_ptr<QVLayer> bare(frame->CopyLayer(1, &page, 0, 0));
  EXPECT_EQ(static_cast<QVTextFrameV4Layer *>(bare.get())->GetFrameImage(), nullptr);
}

TEST_F(Balloon, WithoutATextLayerTheDefaultsAreWritten) {
  std::unique_ptr<QVTextFrameV4Layer> bare(
      static_cast<QVTextFrameV4Layer *>(QVLayer::CreateLayer(QVKIND_TEXT_FRAME_V4, 1, &page, 0)));
  bare->SetPageDocument(&page);
  // The 0 creates the frame without a text layer. Writing must then put default text fields in the
  // file, because the reader expects them and makes a text layer from them.
  bare->Create("bare", 0, 0);
  ASSERT_EQ(bare->GetFrameTextLayer(), nullptr);
  const QVBytes bytes = Written(*bare);
  auto ar = qvLoadingArchive(bytes);
  std::unique_ptr<QVLayer> back(QVLayer::CreateLayer(*ar, &page, 0));
  back->Read(*ar);
  auto *b = static_cast<QVTextFrameV4Layer *>(back.get());
  ASSERT_NE(b->GetFrameTextLayer(), nullptr);
  EXPECT_EQ(b->GetTextWordCount(), 0);
  EXPECT_EQ(b->GetFrameTextLayer()->GetOffset(), UCPoint(0, 0));
  EXPECT_EQ(b->GetFrameTextLayer()->GetMainColor(), 0xFF000000u);
  EXPECT_EQ(b->GetFrameTextLayer()->GetSubColor(), 0xFFFFFFFFu);
}

TEST_F(Balloon, SettingsGoToANewFrameAndComeFromAnOldOne) {
  frame->AddRulerObject2(Tail({{200, 200}, {260, 290}}));
  frame->SetNewLayer(1);
  QVTextFrameV4Info info;
  info.m_lineWidth = UCLength(0, 0, 600);
  info.m_lineColor = 0x00102030u;
  info.m_insideColor = 0x00FFFFFFu;
  // Which way the settings go depends on the new-layer flag, whatever the name says: with the flag
  // set the call applies info to the frame, and corrects info where needed; without it the call
  // fills info from the frame.
  frame->GetTextFrameInfo(info);
  EXPECT_EQ(info.m_lineWidth, UCLength(1, 0, 600)) << "a width of no pixel becomes one";
  // An alpha of 0 in a colour switches its part off in info. The line's colour still reaches the
  // frame with full alpha: 0x00102030 becomes 0xFF102030.
  EXPECT_EQ(info.m_drawLine, 0);
  EXPECT_EQ(info.m_fillInside, 0);
  EXPECT_EQ(frame->GetLineColor(), 0xFF102030u) << "always opaque";
  EXPECT_EQ(frame->GetRulerObject(0)->GetLineWidth(), UCLength(1, 0, 600));
  // Object 0 is the ellipse and object 1 the tail, in the order they were added. The tail gets a
  // width of its own from info, apart from the line width.
  EXPECT_EQ(frame->GetRulerObject(1)->GetTailWidth(), info.m_tailWidth);

  frame->SetNewLayer(0);
  frame->SetInsideColor(0x00FFFFFFu);
  QVTextFrameV4Info out;
  frame->GetTextFrameInfo(out);
  EXPECT_EQ(out.m_fillInside, 0);
  EXPECT_EQ(out.m_drawLine, 1);
  // This width is the one pixel that the first half of the test put on the frame, so the two
  // halves can't be swapped.
  EXPECT_NEAR(out.m_lineWidth.GetAsPixelD(600), 1, 1e-9);
}

TEST_F(Balloon, RasterFramesMoveBetweenBalloonsOnlyWhenUsed) {
  QVTextFrameV4Layer other;
  other.SetPageDocument(&page);
  other.Create("o", 0, 0);
  QVLayer *raster = QVLayer::CreateLayer(QVKIND_BITMAP, 1, &page, 0);
  raster->Create(40, 30, 8, 600, "r");
  other.AddRasterFrame(raster, 1);
  // Moves the frames rather than copying them: afterwards the other balloon has none. Nothing
  // happens while the source's own use flag is off.
  frame->CopyRasterFrame(other);
  EXPECT_EQ(frame->GetRasterFrameCount(), 0) << "the other does not use them";
  other.SetUseRasterFrame(1);
  frame->CopyRasterFrame(other);
  EXPECT_EQ(frame->GetRasterFrameCount(), 1);
  EXPECT_EQ(frame->GetRasterFrames(1).GetSize(), 1);
  EXPECT_EQ(other.GetRasterFrameCount(), 0);
  EXPECT_EQ(other.GetRasterFrames(1).GetSize(), 0);
  EXPECT_EQ(frame->IsUseRasterFrame(), 0) << "the flag is not copied";
  // The count and the list from GetRasterFrames(1) are cleared separately: 0 empties the one and
  // leaves the other at 1, which a second call with 1 then empties.
  frame->ClearRasterFrame(0);
  EXPECT_EQ(frame->GetRasterFrameCount(), 0);
  EXPECT_EQ(frame->GetRasterFrames(1).GetSize(), 1);
  frame->ClearRasterFrame(1);
  EXPECT_EQ(frame->GetRasterFrames(1).GetSize(), 0);
}

TEST_F(Balloon, ASavedPageOpensWithItsBalloon) {
  UCTestFolder folder;
  UCFilePath path = folder.PathOf("page.qpg");
  {
    QVPageDocument saved;
    qvTestGeometry(saved, 400, 300);
    auto *b = static_cast<QVTextFrameV4Layer *>(QVLayer::CreateLayer(QVKIND_TEXT_FRAME_V4, 1, &saved, 0));
    b->SetPageDocument(&saved);
    b->Create("balloon", 1, 0);
    b->AddRulerObject(Ellipse(100, 60, 300, 220));
    b->RefreshRulerImage();
    b->GetFrameTextLayer()->SetString("inside the balloon");
    // The page takes the layer over here, so b is never deleted by the test.
    saved.GetLayerArray()->SimpleInsert(b, -1);
    ASSERT_TRUE(saved.OnSaveDocument(&path));
  }
  // The saved page has gone out of scope by now, so everything found in this one came from the
  // file.
  QVPageDocument opened;
  ASSERT_TRUE(opened.OnOpenDocument(path));
  ASSERT_EQ(qvKinds(opened), (std::vector<uint32_t>{QVKIND_TEXT_FRAME_V4}));
  auto *b = dynamic_cast<QVTextFrameV4Layer *>(opened.GetLayer(0));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetFrameTextLayer()->GetString(), UCString("inside the balloon"));
  EXPECT_EQ(b->GetRulerCount(), 1);
  EXPECT_NE(b->GetOffscreenImage(), nullptr);
}

TEST(QVTextFrameV4Fit, SeedsHaveTheFramesProportions) {
  struct Case {
    UCRect extent, seed;
  } cases[] = {
      {UCRect(0, 0, 300, 100), UCRect(120, 40, 180, 60)},
      {UCRect(0, 0, 100, 100), UCRect(40, 40, 60, 60)},
      {UCRect(0, 0, 100, 250), UCRect(40, 100, 60, 150)},
      {UCRect(0, 0, 100, 0), UCRect()},
      {UCRect(0, 0, 0, 50), UCRect()},
  };
  for (const Case &c : cases) EXPECT_EQ(QVTextFrameV4Layer::FitSeed(c.extent), c.seed) << c.extent.Width();
}

TEST_F(Balloon, TheFitAreaGrowsInsideTheBalloonAndFollowsTheFrame) {
  frame->RefreshRulerImage();
  frame->CalcFitRect();
  const UCRectD fit = frame->GetFitRect();
  ASSERT_FALSE(fit.IsRectEmpty());
  // The call is qualified because the frame inherits two LayerToPage conversions, one from QVLayer
  // and one from QVRulerFunction. The fit area is kept in the coordinates of QVLayer.
  const UCRectD onPage = frame->QVLayer::LayerToPage(fit);
  EXPECT_GT(onPage.left, 100);
  EXPECT_LT(onPage.right, 300);
  EXPECT_NEAR((onPage.left + onPage.right) / 2, 200, 3);

  // A user's fit area stays; a balloon with an empty image has none.
  frame->SetUserFit(1);
  frame->SetFitRect(UCRectD(1, 2, 3, 4));
  frame->CalcFitRect();
  EXPECT_EQ(frame->GetFitRect().right, 3);
  frame->SetUserFit(0);
  // Switched on so that the 0 expected below can only come from CalcFitRect, which turns fitting
  // off when it finds no area.
  frame->SetUseFit(1);
  frame->GetOffscreenImage()->DestroyAllBlock();
  frame->CalcFitRect();
  EXPECT_TRUE(frame->GetFitRect().IsRectEmpty());
  EXPECT_EQ(frame->IsUseFit(), 0);

  struct Size {
    double w, h;
    bool recomputed;
  } sizes[] = {{19, 41, true}, {19, 42, false}, {20, 41, false}, {41, 19, true}};
  // The image was emptied above, and a recomputed fit area needs the outline back in it.
  frame->RefreshRulerImage();
  for (const Size &s : sizes) {
    frame->SetFitRect(UCRectD(0, 0, s.w, s.h));
    // A small area is replaced by a computed one, but a long narrow one is kept: 19 x 41 is
    // recomputed, while 19 x 42 and 20 x 41 stay. 41 x 19 shows that the sides may change places.
    frame->NormalizeFitRect();
    EXPECT_EQ(frame->GetFitRect().Width() != s.w, s.recomputed) << s.w << " x " << s.h;
  }

  // Doubling the frame's width carries a placed fit area along: its width doubles, its height stays and
  // its distance from the frame's centre doubles across.
  frame->SetUserFit(1);
  const UCRect e = frame->GetRulerExtent();
  // Takes the centre from ruler coordinates to the page and from there to the layer's coordinates,
  // in which the fit area is given. Mixing up the two conversions would put the area in the wrong
  // place.
  const UCPointD centre = frame->QVLayer::PageToLayer(frame->QVRulerFunction::LayerToPage(
      UCPointD((e.left + e.right) / 2, (e.top + e.bottom) / 2)));
  // The area is 60 wide and 40 high, with its centre 10 to the right of the frame's. At double
  // width that becomes 120 by 40 with the centre 20 to the right.
  frame->SetFitRect(UCRectD(centre.x - 20, centre.y - 20, centre.x + 40, centre.y + 20));
  const double cx = (e.left + e.right) / 2.0;
  // Corners run left top, left bottom, right bottom, right top. Going a full width to each side of
  // the centre makes the frame twice as wide, and the unchanged top and bottom keep its height.
  const UCPointD wide[4] = {{cx - e.Width(), double(e.top)}, {cx - e.Width(), double(e.bottom)},
                            {cx + e.Width(), double(e.bottom)}, {cx + e.Width(), double(e.top)}};
  frame->TransformRuler(wide, -1, 0);
  const UCRectD moved = frame->GetFitRect();
  EXPECT_NEAR(moved.Width(), 120, 1);
  EXPECT_NEAR(moved.Height(), 40, 1);
  EXPECT_NEAR((moved.left + moved.right) / 2 - centre.x, 20, 1);
  EXPECT_NEAR((moved.top + moved.bottom) / 2, centre.y, 1);
}

TEST_F(Balloon, FittingScalesTheFrameToTheText) {
  frame->RefreshRulerImage();
  Text().SetString("ab");
  Text().RefreshTextBitmap();
  const UCRect t = Text().GetTextAreaForPage(0);
  ASSERT_FALSE(t.IsRectEmpty());
  // Sets a fit area of the given page size on the centre of the words, so the scale FitWork needs
  // is simply the text's size divided by the area's.
  auto fitAround = [&](double fw, double fh) {
    const UCPointD c((t.left + t.right) / 2.0, (t.top + t.bottom) / 2.0);
    frame->SetFitRect(frame->QVLayer::PageToLayer(UCRectD(c.x - fw / 2, c.y - fh / 2, c.x + fw / 2, c.y + fh / 2)));
  };
  // The text is only 1.004 times the area's size, which is too little to act on, so FitWork
  // returns 0.
  fitAround(t.Width() / 1.004, t.Height() / 1.004);
  EXPECT_EQ(frame->FitWork(0, 0, 0), 0) << "close enough: nothing changes";
  // The first case needs 4 across and 1 down, but the factors may differ by no more than 1.5, so
  // the smaller rises to 4 / 1.5 = 2.67. The second asks for 10 and stops at 5. The third keeps
  // proportions and uses the larger of 0.5 and 0.8 for both.
  struct Case {
    double wide, high;
    int keep;
    double sx, sy;
  } cases[] = {{4, 1, 0, 4, 4 / 1.5}, {10, 10, 0, 5, 5}, {0.5, 0.8, 1, 0.8, 0.8}};
  for (const Case &c : cases) {
    while (frame->GetRulerCount() > 0) frame->DeleteRulerObject(frame->GetRulerObject(0));
    // Each case starts from the same ellipse, as the case before has scaled and moved the frame.
    frame->AddRulerObject(Ellipse(100, 60, 300, 220));
    const UCRect before = frame->GetRulerExtent();
    fitAround(t.Width() / c.wide, t.Height() / c.high);
    EXPECT_EQ(frame->FitWork(0, c.keep, 0), 1);
    const UCRect after = frame->GetRulerExtent();
    EXPECT_NEAR(double(after.Width()) / before.Width(), c.sx, 0.02) << c.wide;
    EXPECT_NEAR(double(after.Height()) / before.Height(), c.sy, 0.02) << c.wide;
    // The frame moves so that its fit area's centre lies on the words' centre.
    const UCRectD fit = frame->QVLayer::LayerToPage(frame->GetFitRect());
    const UCRect words = Text().GetTextAreaForPage(0);
    EXPECT_NEAR((fit.left + fit.right) / 2, (words.left + words.right) / 2.0, 2) << c.wide;
    EXPECT_NEAR((fit.top + fit.bottom) / 2, (words.top + words.bottom) / 2.0, 2) << c.wide;
  }
}

}  // namespace qvtextframev4layer_test

namespace qvtextframev4layer_test {

TEST_F(Balloon, ABalloonOverThePageEdgeGivesItsWholeImageAndAThumbnail) {
  frame->RefreshRulerImage();
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> inside(frame->CreateBalloonImage(100),
                                                                  UCVOffscreen::DeleteOffscreen);
  ASSERT_NE(inside, nullptr);
  frame->DeleteRulerObject(frame->GetRulerObject(0));
  // The same ellipse moved 160 pixels to the left, so that 60 of its 200 pixels lie off the page.
  // An image cut at the page edge would come out narrower than the one made before.
  frame->AddRulerObject(Ellipse(-60, 60, 140, 220));
  frame->RefreshRulerImage();
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> image(frame->CreateBalloonImage(100),
                                                                 UCVOffscreen::DeleteOffscreen);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), inside->GetWidth()) << "the part left of the page is there too";
  EXPECT_EQ(image->GetHeight(), inside->GetHeight());
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> half(frame->CreateBalloonImage(50),
                                                                UCVOffscreen::DeleteOffscreen);
  ASSERT_NE(half, nullptr);
  EXPECT_NEAR(half->GetWidth(), image->GetWidth() / 2, 1);

  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> thumb(qvNewTestImage(32, 100, 100, 600),
                                                                 UCVOffscreen::DeleteOffscreen);
  frame->RenderThumbnail(thumb.get(), 1);
  EXPECT_EQ(Grey(thumb.get(), 50, 50), 255) << "the white inside, centred";
  int outline = 0;
  // The thumbnail image isn't filled beforehand, so Grey can return -1 where nothing was drawn.
  // Without the first condition those pixels would count as outline.
  for (int x = 0; x < 100; ++x) outline += Grey(thumb.get(), x, 50) >= 0 && Grey(thumb.get(), x, 50) < 60;
  EXPECT_GE(outline, 2) << "the outline on both sides";
}

TEST_F(Balloon, OlderVersionsGetARasterLayerAndTheText) {
  frame->RefreshRulerImage();
  Text().SetString("kept");
  Text().RefreshTextBitmap();
  struct Case {
    uint16_t version;
    uint32_t kind;
  } cases[] = {{0x200, QVKIND_BITMAP}, {0x400, QVKIND_RASTER_V3}};
  for (const Case &c : cases) {
    QVLayer::CHECKANDCONVERTINFO info;
    info.saveVersion = c.version;
    QVLayerPtrArray unused;
    frame->ConvertToRasterAndText(info, unused);
    // The converted layer and the extra one come back as plain pointers that the caller owns, so
    // each goes into a unique_ptr. The frame itself is not used up: the second case converts it
    // again.
    std::unique_ptr<QVLayer> raster(info.converted);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->GetLayerType(), c.kind) << c.version;
    ASSERT_EQ(info.extraLayers.GetSize(), 1);
    std::unique_ptr<QVLayer> text(info.extraLayers[0]);
    EXPECT_EQ(text->GetLayerType(), QVKIND_TEXT);
    tagRECT e{};
    ASSERT_TRUE(raster->GetOffscreenImage()->GetExtentRect(e, nullptr));
    // The centre of the ellipse over (100, 60)-(300, 220) is (200, 140).
    EXPECT_NEAR((e.left + e.right) / 2, 200, 4) << "the balloon where it was";
    EXPECT_NEAR((e.top + e.bottom) / 2, 140, 4);
  }
}

}  // namespace qvtextframev4layer_test

namespace qvtextframev4layer_test {

TEST_F(Balloon, TheFoundAreaShrinksByATwentiethAndTextFitsItsArea) {
  frame->RefreshRulerImage();
  UCRect extent;
  frame->GetExtentRectExcludeTail(extent);
  UCRect grown = QVTextFrameV4Layer::FitSeed(extent);
  // Does by hand what CalcFitRect is expected to do: take the extent without tails, set a seed and
  // let it grow inside the outline. The rectangle is changed in place, so afterwards grown holds
  // the area found.
  ASSERT_EQ(frame->QVBitmapLayer::GetInscribedRect(grown, 128), 1);
  frame->CalcFitRect();
  const UCRectD found = frame->QVLayer::PageToLayer(UCRectD(grown.left, grown.top, grown.right, grown.bottom));
  const UCRectD fit = frame->GetFitRect();
  // A twentieth comes off at each side, two per direction, which leaves 0.9: a found width of 100
  // becomes 90, with 5 taken from the left and 5 from the right.
  EXPECT_NEAR(fit.Width(), found.Width() * 0.9, 1e-9);
  EXPECT_NEAR(fit.Height(), found.Height() * 0.9, 1e-9);
  EXPECT_NEAR(fit.left + fit.right, found.left + found.right, 1e-9) << "centred on the found one";

  // Text mode: a fit area twice as wide and three times as high as the text scales the text by 3 and
  // puts it on the area's centre.
  Text().SetString("ab");
  Text().RefreshTextBitmap();
  const UCRect t = Text().GetTextAreaForPage(0);
  const UCPointD c(200, 140);
  frame->SetFitRect(frame->QVLayer::PageToLayer(
      UCRectD(c.x - t.Width(), c.y - 1.5 * t.Height(), c.x + t.Width(), c.y + 1.5 * t.Height())));
  const double sizeBefore = Text().GetWord(0).GetFontSize();
  // With 1 as the first argument the text is scaled and moved instead of the frame. The needed
  // factors are 2 across and 3 down and the larger wins, so the words may end up wider than the
  // area.
  EXPECT_EQ(frame->FitWork(1, 0, 0), 1);
  EXPECT_DOUBLE_EQ(Text().GetWord(0).GetFontSize(), 3 * sizeBefore);
  const UCRect after = Text().GetTextAreaForPage(0);
  EXPECT_NEAR((after.left + after.right) / 2.0, c.x, 2);
  EXPECT_NEAR((after.top + after.bottom) / 2.0, c.y, 2);
}

TEST_F(Balloon, MovingRulersShowAtFortyPercent) {
  frame->RefreshRulerImage();
  QVFakePageView view(&page);
  view.m_showFrames = 0;  // no text-area guide
  // The mean opacity of the pixels drawn.
  auto darkness = [&](auto draw) {
    QVBitmap bitmap;
    bitmap.Create(400, 300, 32);
    // Clearing to zero gives every untouched pixel an alpha of 0. The loop can then average the
    // alpha byte over drawn pixels alone, and the size of the drawing has no effect on the result.
    std::memset(bitmap.GetBaseAddress(), 0, size_t(bitmap.GetRowBytes()) * 300);
    draw(bitmap);
    double sum = 0;
    int n = 0;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x)
        if (const int a = bitmap.GetBaseAddress()[y * bitmap.GetRowBytes() + 4 * x + 3]; a > 0) sum += a, ++n;
    // Nothing drawn gives 0, which the ASSERT_GT on full catches before the division.
    return n ? sum / n : 0.0;
  };
  // The base class's BitmapRender is called directly as the reference, drawing the frame at full
  // strength without the balloon's own handling of movement.
  const double full =
      darkness([&](QVBitmap &b) { frame->QVRulerLayer::BitmapRender(&b, &view, UCRect(0, 0, 400, 300)); });
  frame->SetImageState(2);
  const double moving = darkness([&](QVBitmap &b) { frame->BitmapRender(&b, &view, UCRect(0, 0, 400, 300)); });
  // BitmapRender lowers the opacity only while it draws. If it were not put back, the layer would
  // stay faint in later drawing.
  EXPECT_EQ(frame->GetTransparency(), 256) << "given back";
  ASSERT_GT(full, 0);
  EXPECT_NEAR(moving / full, 0.4, 0.08) << full << " " << moving;
}

}  // namespace qvtextframev4layer_test
