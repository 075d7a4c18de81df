/*
 * Checks merging, tracing and converting layers on small pages built in memory. MergePage supplies
 * a page and the layers on it; a test draws ink into them, runs one call from layermerge.h and
 * reads the result back as a text picture, single pixels, strokes or layer properties. Probe and
 * CountingGroup stand in for real layers to record what happens during a merge, while plain
 * functions with global counters record the progress bars. Several tests run the same case once
 * normally and once with a forced exception, because the render overrides have to be cleared on
 * both paths. Sources are checked again afterwards, since a conversion has to leave them as they
 * were.
 */
#include "app/commands/layermerge.h"
#include "app/filters/filterdlgdata.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/commands/layerfunctions.h"
#include "app/commands/layernewdata.h"
#include "app/windows/testsupport/storytest.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/thread/ucabort.h"
#include "common/thread/ucprogressbar.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvvectorsetting.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qveffectlayer.h"
#include "core/layers/qvgrouplayer.h"
#include "core/layers/qvguidelayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrasterv3layer.h"
#include "core/frames/qvrulerfunction.h"
#include "core/layers/qvrulerlayer.h"
#include "core/tones/qvtonelayer.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/render/testsupport/rendertestimage.h"
#include "core/vector/qvvec4database.h"

namespace {

using rendertest::Raw;
constexpr uint32_t kBlack = 0xFF000000u;

// A page of 64 x 48 pixels at 600 dpi; the layers are owned here, not by the page's list.
struct MergePage {
  // Member order matters: destruction runs backwards, so the owned layers go before the page they
  // point to, and the page goes before the main object.
  QVTestMain main;
  QVPageDocument page;
  std::vector<std::unique_ptr<QVLayer>> owned;
  QVLayerPtrArray list;

  explicit MergePage(int width = 64, int height = 48) {
    rendertest::EnsureMemory();
    page.GetPageInfo()->SetBaseResolution(600);
    page.GetPageInfo()->SetUnit(0);
    // The lengths are given in pixels at 600 dpi, the base resolution set above, so one unit of
    // width or height is one page pixel.
    page.GetPageInfo()->SetPageSize(UCLength(width, 0, 600), UCLength(height, 0, 600));
  }
  template <class Layer = QVBitmapLayer>
  Layer *Add(std::unique_ptr<Layer> layer, int listed = 1) {
    // The page is set before the layer is sized or listed, so Create already runs on a layer that
    // knows its page.
    layer->SetPageDocument(&page);
    Layer *raw = layer.get();
    owned.emplace_back(std::move(layer));
    // The list takes a plain pointer while ownership stays in owned. Layers are appended, so the
    // first one added is the uppermost.
    if (listed) list.Add(raw);
    return raw;
  }
  // A raster layer of the page's size with ink over the rectangle; listed top first.
  template <class Layer = QVBitmapLayer>
  Layer *Ink(int bits, const UCRect &ink, uint32_t colour = kBlack, double resolution = 600) {
    Layer *l = Add(std::make_unique<Layer>());
    // The size follows the resolution so that the layer still covers the page: at 300 dpi it is 32
    // x 24 pixels. The ink rectangle is therefore in the layer's own pixels, not in page pixels.
    l->Create(64 * resolution / 600, 48 * resolution / 600, bits, resolution, "ink");
    if (!ink.IsRectEmpty()) l->GetOffscreenImage()->RectFill(ink, 0, colour);
    return l;
  }
  QVLayer *Made(QVLayer *l) {
    // Takes ownership of a conversion result without listing it. A null result is accepted, so a
    // test can wrap the call first and assert on the pointer afterwards.
    owned.emplace_back(l);
    return l;
  }
};

// The image as text, one character per 4 x 4 cell at its top-left pixel: '#' ink, '.' none.
std::string Picture(UCVOffscreen *image) {
  std::string out;
  UCVOffscreenAutoLock lock(image, 0);
  // A 64 x 48 image gives 12 rows of 16 characters. Only one pixel of each cell is read, so
  // rectangles with edges on multiples of 4 show exactly, while a change inside a cell goes
  // unnoticed.
  for (int y = 0; y < image->GetHeight(); y += 4) {
    for (int x = 0; x < image->GetWidth(); x += 4) {
      image->MoveCursor(x, y);
      bool ink = false;
      // Ink is stored differently at each depth: a set bit, the black code, a high 8-bit value, or
      // a black colour whose alpha is masked off. A 2-bit pixel with another code than black
      // counts as no ink.
      switch (image->GetBitCount()) {
        case 1: ink = image->Get1BitColor() != 0; break;
        case 2: ink = image->Get2BitColor() == UCVOffscreen::cbBlack2Bit; break;
        case 8: ink = image->Get8BitColor() > 128; break;
        default: ink = (Raw(image, x, y) & 0xFFFFFF) == 0; break;
      }
      out += ink ? '#' : '.';
    }
    out += '\n';
  }
  return out;
}

// Two overlapping rectangles: (8, 8)-(40, 32) below and (24, 16)-(56, 40) above.
const char *const kTwoRects =
    "................\n"
    "................\n"
    "..########......\n"
    "..########......\n"
    "..############..\n"
    "..############..\n"
    "..############..\n"
    "..############..\n"
    "......########..\n"
    "......########..\n"
    "................\n"
    "................\n";

TEST(MergeLayersToBitmap, TwoRasterLayersGiveTheGoldenImageAtEveryDepth) {
  for (int depth : {1, 2, 8, 32}) {
    MergePage p;
    // Added first, so this is the upper rectangle. It covers columns 6 to 13 and rows 4 to 9 of
    // the picture; the lower one covers columns 2 to 9 and rows 2 to 7.
    p.Ink(8, UCRect(24, 16, 56, 40));
    p.Ink(8, UCRect(8, 8, 40, 32));
    QVBitmapLayer target;
    target.SetPageDocument(&p.page);
    MergeLayersToBitmap(&target, p.list, depth, 600, "merged", 0, 1, 0);
    SCOPED_TRACE(depth);
    ASSERT_NE(target.GetOffscreenImage(), nullptr);
    EXPECT_EQ(target.GetBitCount(), depth);
    EXPECT_EQ(target.GetName(), UCString("merged"));
    EXPECT_EQ(target.GetWidth(), 64);
    EXPECT_EQ(target.GetHeight(), 48);
    EXPECT_EQ(Picture(target.GetOffscreenImage()), kTwoRects);
  }
}

TEST(MergeLayersToBitmap, TheUpperLayerCoversTheLowerOneInA32BitTarget) {
  MergePage p;
  p.Ink(32, UCRect(24, 16, 56, 40), 0xFF0000FFu);  // red above (colour words hold red lowest)
  p.Ink(32, UCRect(8, 8, 40, 32), 0xFFFF0000u);    // blue below
  QVBitmapLayer target;
  target.SetPageDocument(&p.page);
  MergeLayersToBitmap(&target, p.list, 32, 600, "merged", 1, 0, 0);
  UCVOffscreen *image = target.GetOffscreenImage();
  // Raw returns red in the high byte, the reverse of the words given to RectFill, so the fill
  // 0xFF0000FF reads back as 0xFF0000. The pixel (30, 20) lies in both rectangles, (10, 10) only
  // in the lower one and (60, 44) in neither, where the target is white.
  EXPECT_EQ(Raw(image, 30, 20) & 0xFFFFFF, 0xFF0000u);  // the overlap shows the upper one
  EXPECT_EQ(Raw(image, 10, 10) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(Raw(image, 60, 44) & 0xFFFFFF, 0xFFFFFFu);
}

// Notes the render overrides it is drawn with and can fail while drawn.
template <class Base>
class Probe : public Base {
 public:
  void Render(UCVOffscreen *dst, QVPageView *view, const _RENDERLAYERINFO &info) override {
    // The state is noted before the forced failure and before the base class draws, so a test can
    // also read it after an exception.
    seenInRender = this->IsInRender();
    seenOpacity = this->GetRenderTransparency();
    seenColorize = this->GetRenderColorize();
    seenBits = this->GetBitCount();
    // Only effect layers are asked for this override; a raster probe compiles without the call and
    // keeps -1.
    if constexpr (std::is_base_of_v<QVEffectLayer, Base>) seenOwnPixels = this->GetRenderAsImage();
    if (fail) ucThrowError(UC_ERR_PARAMETER);
    Base::Render(dst, view, info);
  }
  int fail = 0;
  // The start value -1 tells a layer that was not drawn from one drawn with an override of 0.
  int seenInRender = -1, seenOpacity = -1, seenColorize = -1, seenOwnPixels = -1, seenBits = -1;
};

TEST(MergeLayersToBitmap, TheVariantsForceTheOverridesAndResetThemAlsoOnFailure) {
  for (int fail : {0, 1}) {
    for (int maskPixels : {0, 1}) {
      MergePage p;
      auto *raster = p.Ink<Probe<QVBitmapLayer>>(8, UCRect(0, 0, 8, 8));
      // The raster layer enters with overrides of its own, so the values seen while drawing show
      // that the merge replaced them and did not merely find suitable defaults.
      raster->SetRenderSettings(1, 0, 0xFFFFFF, 100);
      // Added second, so it is the lower layer and is drawn first. Its state is therefore recorded
      // even in the pass where the raster layer above it throws.
      auto *mask = p.Add(std::make_unique<Probe<QVMaskLayer>>());
      mask->Create(64, 48, 1, 600, "mask");
      raster->fail = fail;
      QVBitmapLayer target;
      target.SetPageDocument(&p.page);
      SCOPED_TRACE(std::to_string(fail) + " " + std::to_string(maskPixels));
      auto run = [&] {
        if (maskPixels)
          MergeLayersWithMaskPixels(&target, p.list, 8, 600, "m", 1, 0);
        else
          MergeLayersFullOpacity(&target, p.list, 8, 600, "m", 1, 0);
      };
      if (fail) {
        EXPECT_THROW(run(), UCException);
      } else {
        run();
      }
      EXPECT_EQ(raster->seenInRender, 1);
      // 256 is full opacity on this scale.
      EXPECT_EQ(raster->seenOpacity, 256);
      EXPECT_EQ(raster->seenColorize, 0);
      EXPECT_EQ(mask->seenOwnPixels, maskPixels);
      // The overrides are cleared after the call, not put back to what SetRenderSettings gave the
      // raster layer before it.
      EXPECT_EQ(raster->IsInRender(), 0);
      EXPECT_EQ(mask->IsInRender(), 0);
      EXPECT_EQ(mask->GetRenderAsImage(), 0);
      // A failed merge must drop the image it had begun, so a null image marks failure here.
      EXPECT_EQ(target.GetOffscreenImage() == nullptr, fail == 1);
    }
  }
}

TEST(MergeLayersToBitmap, AVectorLayerIsDrawnWithoutAntiAliasBelow8BitsAndGetsItBack) {
  for (int fail : {0, 1}) {
    MergePage p;
    ASSERT_NE(p.main->m_vectorSetting, nullptr);
    UCTArray<QVPageDocument *> none;
    // The setting can only be flipped, so it is read first; an unconditional toggle would switch
    // anti-aliasing off where it is already on. The empty array means that no page is handed to
    // the toggle.
    if (!p.main->m_vectorSetting->IsAntiAlias()) p.main->m_vectorSetting->ToggleAntiAlias(none);
    auto *vector = p.Add(std::make_unique<Probe<QVVectorV4Layer>>());
    vector->Create(64, 48, 2, 600, "vector");
    ASSERT_EQ(vector->GetBitCount(), 16);  // anti-aliased 2-bit vectors draw in 16 bits
    vector->fail = fail;
    QVBitmapLayer target;
    target.SetPageDocument(&p.page);
    if (fail) {
      EXPECT_THROW(MergeLayersToBitmap(&target, p.list, 2, 600, "m", 0, 1, 0), UCException);
    } else {
      MergeLayersToBitmap(&target, p.list, 2, 600, "m", 0, 1, 0);
    }
    // While drawn, the layer reports the plain 2 bits. The next check finds 16 again, also after
    // the exception, so the temporary change does not leak into later drawing of the same layer.
    EXPECT_EQ(vector->seenBits, 2) << fail;
    EXPECT_EQ(vector->GetBitCount(), 16) << fail;
  }
}

// The progress callbacks are plain function pointers and cannot carry state, so the count is
// global and a test has to reset it before use.
int g_progressBars = 0;
int CountBar(int, const char *) { return ++g_progressBars; }
void NoPos(int) {}
void NoStep() {}
void NoDestroy() {}

TEST(MergeLayersToBitmap, AListWithoutBlocksLeavesAnEmptyImageAndNoProgressBar) {
  // A page of no size and an empty list leave the merge no block to draw, although progress is
  // asked for in the call below.
  MergePage p(0, 0);
  UCProgressBarRecover bars(CountBar, NoPos, NoStep, NoDestroy);
  g_progressBars = 0;
  QVBitmapLayer target;
  target.SetPageDocument(&p.page);
  MergeLayersToBitmap(&target, p.list, 8, 600, "empty", 0, 1, 1);
  // An image of width 0 is still a success; only a failed merge leaves the target without an
  // image.
  ASSERT_NE(target.GetOffscreenImage(), nullptr);
  EXPECT_EQ(target.GetWidth(), 0);
  EXPECT_EQ(g_progressBars, 0);
  // With blocks the bar is shown.
  MergePage q;
  q.Ink(8, UCRect(0, 0, 4, 4));
  QVBitmapLayer drawn;
  drawn.SetPageDocument(&q.page);
  MergeLayersToBitmap(&drawn, q.list, 8, 600, "drawn", 0, 1, 1);
  EXPECT_EQ(g_progressBars, 1);
}

class CountingGroup : public QVGroupLayer {
 public:
  void OffsetPreview(const UCPoint &point, int rebase) override {
    // Counts the call and then forwards it, so the group still moves as it would without the
    // counter.
    ++moves;
    QVGroupLayer::OffsetPreview(point, rebase);
  }
  int moves = 0;
};

TEST(MergeLayersToBitmap, AGroupTargetIsMovedOnlyWhenItLiesElsewhere) {
  const struct {
    const char *what;
    UCPoint inkOffset;  // of the source, page pixels
    int moves;
  } cases[] = {{"at the origin", UCPoint(0, 0), 0}, {"left of the page", UCPoint(-40, 0), 1}};
  for (const auto &c : cases) {
    MergePage p;
    QVBitmapLayer *ink = p.Ink(8, UCRect(0, 0, 8, 8));
    // The case gives page pixels at 600 dpi and layer offsets are stored at 1200 dpi, hence the
    // factor 2: -40 becomes -80.
    ink->SetOffset(UCPoint(c.inkOffset.x * 2, c.inkOffset.y * 2));  // offsets at 1200
    CountingGroup group;
    group.SetPageDocument(&p.page);
    MergeLayersToBitmap(&group, p.list, 8, 600, "group", 0, 1, 0);
    // At the origin the merge must not call OffsetPreview at all; a move by zero would also be
    // counted and fail the first case.
    EXPECT_EQ(group.moves, c.moves) << c.what;
  }
}

// ---- tracing

struct TraceFixture : MergePage {
  // The target is a member of the derived struct, so it is destroyed before the page in MergePage.
  // It is in neither the list nor owned.
  QVVectorV4Layer target;
  TraceFixture() { target.SetPageDocument(&page); }
  std::set<uint32_t> StrokeColours() {
    // A set, because one colour may give several strokes and the tests compare only which colours
    // were traced.
    std::set<uint32_t> out;
    for (QVVStroke *s = target.GetDataBase()->GetStroke().GetHead(); s; s = s->next) out.insert(s->Get32BitColor());
    return out;
  }
};

// A 32-bit layer with one 6 x 6 square of each colour; the first is white.
QVBitmapLayer *Squares(MergePage &p, int colours) {
  QVBitmapLayer *l = p.Ink(32, UCRect());
  for (int i = 0; i < colours; ++i) {
    // The factor keeps the colours distinct without a carry between channels: index 1 gives
    // 0x0B0907 and index 16 gives 0xB09070, neither black nor white.
    const uint32_t c = i == 0 ? 0xFFFFFFFFu : 0xFF000000u | static_cast<uint32_t>(i * 0x0B0907);
    // Six squares to a row, 10 pixels apart, leave gaps of 4 pixels, so neighbours do not touch.
    // Index 16 lands at (42, 22) and still fits the 64 x 48 layer.
    const int x = 2 + (i % 6) * 10, y = 2 + (i / 6) * 10;
    l->GetOffscreenImage()->RectFill(UCRect(x, y, x + 6, y + 6), 0, c);
  }
  return l;
}

TEST(VectorizeLayersInto, SixteenColoursTraceOnePassEachWhiteOnlyWhenAsked) {
  for (int white : {0, 1}) {
    TraceFixture f;
    Squares(f, 16);
    VectorizeSettings settings;
    settings.vectorizeWhite = white;
    ASSERT_EQ(VectorizeLayersInto(&f.target, f.list, 32, "traced", &settings, 0), 1);
    const auto colours = f.StrokeColours();
    // Sixteen colours are still accepted. Without vectorizeWhite the white square yields no
    // stroke, which leaves 15.
    EXPECT_EQ(colours.size(), white ? 16u : 15u) << white;
    EXPECT_EQ(colours.count(0xFFFFFFFFu), static_cast<size_t>(white));
  }
}

TEST(VectorizeLayersInto, SeventeenColoursAreRefusedWithTheLimit) {
  TraceFixture f;
  // The white square is one of the seventeen; the other sixteen alone would not exceed the limit.
  Squares(f, 17);
  QvAlertRecorder alerts;
  // A refusal answers 0 just as a cancel does; the alert is what tells the user why.
  EXPECT_EQ(VectorizeLayersInto(&f.target, f.list, 32, "traced", nullptr, 0), 0);
  ASSERT_EQ(alerts.Count(), 1u);
  EXPECT_NE(QvAlertRecorder::Shown()[0].find("16"), std::string::npos) << QvAlertRecorder::Shown()[0];
}

TEST(VectorizeLayersInto, AVectorSourceContributesItsStrokesAtItsRealOffset) {
  TraceFixture f;
  // The source's strokes come from tracing a bar.
  TraceFixture source;
  source.Ink(2, UCRect(10, 20, 40, 23));
  ASSERT_EQ(VectorizeLayersInto(&source.target, source.list, 2, "source", nullptr, 0), 1);
  ASSERT_GT(source.target.GetDataBase()->GetStroke().GetCount(), 0);
  // The bounds are taken before the source layer is moved, so the comparison at the end shows the
  // effect of the offset alone.
  const UCRect before = source.target.GetDataBase()->GetStroke().GetHead()->GetBound();
  source.target.SetOffset(UCPoint(6, -4));  // (3, -2) page pixels at 1200
  ASSERT_EQ(source.target.GetRealOffset(), UCPoint(3, -2));
  // Listed without being owned: the layer stays a member of the other fixture, which lives until
  // the end of the test.
  f.list.Add(&source.target);
  ASSERT_EQ(VectorizeLayersInto(&f.target, f.list, 2, "copy", nullptr, 0), 1);
  ASSERT_EQ(f.target.GetDataBase()->GetStroke().GetCount(), source.target.GetDataBase()->GetStroke().GetCount());
  const UCRect after = f.target.GetDataBase()->GetStroke().GetHead()->GetBound();
  // Stroke coordinates have 16 units to a page pixel, so the offset of (3, -2) shifts the copied
  // strokes by 48 and -32. The layer offset has to end up in the strokes themselves.
  EXPECT_EQ(after.left - before.left, 48);
  EXPECT_EQ(after.top - before.top, -32);
}

int AlwaysStop() { return UCAbort::kStop; }

TEST(VectorizeLayersInto, ACancelThroughTheAbortCheckAnswersZero) {
  TraceFixture f;
  f.Ink(2, UCRect(10, 20, 40, 23));
  UCAbort::SetCallback(&AlwaysStop);
  const int result = VectorizeLayersInto(&f.target, f.list, 2, "traced", nullptr, 0);
  // The callback is global, so it is removed right after the call and before the check; left in
  // place it would stop the tracing of later tests too.
  UCAbort::SetCallback(nullptr);
  EXPECT_EQ(result, 0);
}

// ---- guides, rulers and frame lines

TEST(MergeRulers, RulersAreClonedFrameLinesTakeOnlyClosedOnesAndCategoriesMustAgree) {
  MergePage p;
  auto *a = p.Add(std::make_unique<QVRulerLayer>());
  auto *b = p.Add(std::make_unique<QVRulerLayer>());
  auto *open = new QVRulerObject(0, UCRectD(0, 0, 10, 10));
  auto *closed = new QVRulerObject(0, UCRectD(5, 5, 20, 20));
  closed->SetClosed(1);
  a->AddRulerObject(open);
  b->AddRulerObject(closed);
  a->SetLayerCategory(4);
  b->SetLayerCategory(4);
  // Counts the image refreshes: the merge is expected to refresh once for the whole set, not once
  // for each ruler added.
  struct Counted : QVRulerLayer {
    int refreshes = 0;
    int RefreshRulerImage() override {
      ++refreshes;
      return QVRulerLayer::RefreshRulerImage();
    }
  } rulers;
  MergeRulersInto(&rulers, p.list, "rulers");
  ASSERT_EQ(rulers.GetRulerCount(), 2);
  // The target must hold its own copies, because the source layers keep their objects. The second
  // ruler has the bounds of the closed one, so the list order is kept.
  EXPECT_NE(rulers.GetRulerObject(0), open);
  EXPECT_EQ(rulers.GetRulerObject(1)->GetBoundingBox(), closed->GetBoundingBox());
  EXPECT_EQ(rulers.GetLayerCategory(), 4u);
  EXPECT_EQ(rulers.GetName(), UCString("rulers"));
  EXPECT_EQ(rulers.refreshes, 1);

  // From here the two sources disagree, 4 against 1, so there is no common category to hand to the
  // target.
  b->SetLayerCategory(1);
  QVFrameLineLayer lines;
  MergeFrameLinesInto(&lines, p.list, "lines");
  // The open ruler is dropped and only the closed one arrives, although both layers are in the
  // list.
  ASSERT_EQ(lines.GetRulerCount(), 1);
  EXPECT_EQ(lines.GetRulerObject(0)->IsClosed(), 1);
  EXPECT_EQ(lines.QVLayer::GetLayerCategory(), lines.GetLayerCategory());  // categories differ: none set
}

TEST(MergeGuides, EveryGuideOfEveryLayerInOrder) {
  MergePage p;
  for (int n : {2, 1}) {
    auto *g = p.Add(std::make_unique<QVGuideLayer>());
    for (int i = 0; i < n; ++i) {
      QVGuideLayer::_tagGUIDEDATA d;
      // The first layer gets the positions 20 and 21, the second gets 10. Index 2 of the merged
      // guides is therefore 10: layers in list order, without sorting by position.
      d.position = UCLength(10 * n + i, 0, 600);
      g->AddGuide(d);
    }
  }
  QVGuideLayer target;
  MergeGuidesInto(&target, p.list, "guides");
  ASSERT_EQ(target.GetGuideCount(), 3);
  QVGuideLayer::_tagGUIDEDATA d;
  target.GetGuideData(d, 2);
  EXPECT_EQ(d.position.GetAsPixel(600), 10);
}

// ---- conversion

TEST(ConvertLayerToKind, MaskAndReverseAreOneBitAtTheBaseResolution) {
  for (uint32_t kind : {QVKIND_MASK, QVKIND_REVERSE}) {
    MergePage p;
    QVBitmapLayer *source = p.Ink<QVRasterV3Layer>(8, UCRect(8, 8, 16, 16));
    source->SetLayerType(QVKIND_RASTER_V3);
    // The call asks for 8 bits at 300 dpi, and both are overruled for these kinds: the result has
    // 1 bit at the page's 600 dpi.
    QVLayer *made = p.Made(ConvertLayerToKind(source, kind, 0, 8, 300, 0, "converted", nullptr, nullptr));
    ASSERT_NE(made, nullptr) << kind;
    EXPECT_EQ(made->GetLayerType(), kind);
    EXPECT_EQ(made->GetBitCount(), 1) << kind;
    EXPECT_EQ(made->GetResolution(), 600) << kind;
  }
}

TEST(ConvertLayerToKind, AWhiteToneKeepsItsSpotAtTwoBitsAndTurnsWhiteAtEight) {
  const struct {
    int depth;
    uint32_t main;
    int colorize;
  } cases[] = {{2, 0x000000u, 0}, {8, 0xFFFFFFu, 1}};
  // At 2 bits the new layer keeps black as its main colour and is not colourized. At 8 bits the
  // white spot colour becomes the main colour and colourizing is switched on.
  for (const auto &c : cases) {
    MergePage p;
    auto *tone = p.Ink<QVToneLayer>(8, UCRect(8, 8, 16, 16));
    tone->SetLayerType(QVKIND_TONE);
    tone->SetSpotColor(0xFFFFFF);
    tone->SetMainColor(0x000000);
    const int opacity = tone->GetTransparency();
    QVLayer *made =
        p.Made(ConvertLayerToKind(tone, QVKIND_RASTER_V3, 0, c.depth, 600, 0, "converted", nullptr, nullptr));
    ASSERT_NE(made, nullptr) << c.depth;
    EXPECT_EQ(made->GetBitCount(), c.depth);
    EXPECT_EQ(made->GetMainColor() & 0xFFFFFF, c.main) << c.depth;
    EXPECT_EQ(made->IsColorize(), c.colorize) << c.depth;
    // The source is left as it was, its spot colour too.
    EXPECT_EQ(tone->GetSpotColor(), 0xFFFFFFu) << c.depth;
    EXPECT_EQ(tone->GetTransparency(), opacity);
    EXPECT_EQ(tone->IsInRender(), 0);
  }
}

TEST(ConvertLayerToKind, AKindWithoutAConversionAnswersNull) {
  MergePage p;
  QVBitmapLayer *source = p.Ink(8, UCRect(0, 0, 4, 4));
  EXPECT_EQ(ConvertLayerToKind(source, QVKIND_TEXT, 0, 8, 600, 0, "t", nullptr, nullptr), nullptr);
  // The early exit without a result must also leave no render override behind on the source.
  EXPECT_EQ(source->IsInRender(), 0);
}

TEST(ConvertLayerToKind, ASelectionDrawsTheSourceOpaque) {
  MergePage p;
  QVBitmapLayer *source = p.Ink(8, UCRect(8, 8, 16, 16));
  // 64 of 256 is a quarter opacity. Drawn that way, full ink would come out near 64; a value above
  // 200 shows that the opacity was overridden for the drawing, while the layer's own setting stays
  // at 64.
  source->SetTransparency(64);
  QVLayer *made = p.Made(ConvertLayerToKind(source, QVKIND_SELECT_AREA, 0, 8, 600, 0, "s", nullptr, nullptr));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetLayerType(), QVKIND_SELECT_AREA);
  UCVOffscreenAutoLock lock(made->GetOffscreenImage(), 0);
  made->GetOffscreenImage()->MoveCursor(10, 10);
  EXPECT_GT(made->GetOffscreenImage()->Get8BitColor(), 200);
  EXPECT_EQ(source->GetTransparency(), 64);
}

int g_thresholdBars = 0, g_thresholdTotal = 0, g_thresholdOpen = 0;
int CountThresholdBar(int total, const char *) {
  g_thresholdTotal = total;
  // The open flag is set here and cleared by EndThresholdBar, so a bar left open at the end of the
  // conversion would be noticed.
  g_thresholdOpen = 1;
  return ++g_thresholdBars;
}
void EndThresholdBar() { g_thresholdOpen = 0; }

TEST(ConvertLayerToKind, TheThresholdPathMakesTheLayerAtTheAskedResolutionAndLeavesTheSource) {
  MergePage p;
  // At 300 dpi the layer is 32 x 24 pixels. The square from 8 to 16 becomes 16 to 32 at 600 dpi,
  // which is columns and rows 4 to 7 of the picture below.
  QVBitmapLayer *source = p.Ink(8, UCRect(8, 8, 16, 16), kBlack, 300);
  source->SetTransparency(64);
  CFilterSHDDlgData shd;
  shd.thresholdSize = 100;
  UCProgressBarRecover bars(CountThresholdBar, NoPos, NoStep, EndThresholdBar);
  g_thresholdBars = g_thresholdTotal = g_thresholdOpen = 0;
  QVLayer *made = p.Made(ConvertLayerToKind(source, QVKIND_RASTER_V3, 0, 2, 600, 0, "t", nullptr, &shd));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(g_thresholdBars, 1);
  EXPECT_EQ(g_thresholdTotal, 10);
  EXPECT_EQ(g_thresholdOpen, 0);
  EXPECT_EQ(made->GetLayerType(), QVKIND_RASTER_V3);
  EXPECT_EQ(made->GetBitCount(), 2);
  EXPECT_EQ(made->GetResolution(), 600);
  EXPECT_EQ(made->GetName(), UCString("t"));
  // The opacity is carried over as a setting and not drawn into the pixels: the new layer has 64
  // as well, yet its square is solid black.
  EXPECT_EQ(made->GetTransparency(), 64);
  // The square at 300 dpi resized to 600 dpi: it keeps its corners.
  EXPECT_EQ(Picture(made->GetOffscreenImage()),
            "................\n"
            "................\n"
            "................\n"
            "................\n"
            "....####........\n"
            "....####........\n"
            "....####........\n"
            "....####........\n"
            "................\n"
            "................\n"
            "................\n"
            "................\n");
  EXPECT_EQ(source->GetTransparency(), 64);
  EXPECT_EQ(source->GetBitCount(), 8);
  EXPECT_EQ(source->IsInRender(), 0);
  EXPECT_EQ(made->GetPrintability(), 1u);
  // A draft layer stays one.
  QVLayer *draft = p.Made(ConvertLayerToKind(source, QVKIND_RASTER_V3, 0, 1, 600, 1, "d", nullptr, &shd));
  EXPECT_EQ(draft->GetBitCount(), 1);
  // The draft argument decides the printability: 2 with it set, 1 without it as in the first
  // conversion.
  EXPECT_EQ(draft->GetPrintability(), 2u);
  // Above 2 bits the threshold is not used.
  QVLayer *deep = p.Made(ConvertLayerToKind(source, QVKIND_RASTER_V3, 0, 8, 600, 0, "t", nullptr, &shd));
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep->GetBitCount(), 8);
}

}  // namespace
