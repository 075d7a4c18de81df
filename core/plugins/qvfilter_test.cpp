/*
 * Runs the filters on small layers made in memory and looks at single pixels, resolutions and
 * stored bytes afterwards. The first part covers what the filters share: creation, names,
 * restoring the layer at each render level, selection, position conversion and copying. The second
 * draws vanishing point rays and counts them along a circle or a column, then reads stored
 * parameter sections with odd counts. The last test sends the three kinds through a layer's file
 * form and back.
 */
#include "core/plugins/qvfilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "common/archive/ucarchivemem.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/resource/ucstringresource.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "platform/res/qvres.h"
#include "core/documents/qvselectarea.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/plugins/qvfilterlines.h"
#include "core/plugins/qvfiltervanishingpoint.h"

namespace qvfilter_test {
namespace {

// The filter borrows the layer, and Finalize still writes to it, so a test must keep the layer
// alive until then.
std::unique_ptr<QVBitmapLayer> Layer(int w, int h, int bits, double resolution) {
  auto layer = std::make_unique<QVBitmapLayer>();
  layer->Create(w, h, bits, resolution, UCString(""));
  return layer;
}

// A 4 x 4 square, so that its half and quarter reductions stay black.
void Ink(UCVOffscreen *image, int x, int y) {
  UCVOffscreenAutoLock lock(image, 1);
  image->RectFill(UCRect(x, y, x + 4, y + 4), 0, 0xFF000000u);
}

bool Inked(UCVOffscreen *image, int x, int y) {
  UCVOffscreenAutoLock lock(image, 0);
  // A block that does not exist counts as no ink, so the cursor is not moved into it.
  if (!image->GetBlockExist(x, y)) return false;
  image->MoveCursor(x, y);
  return image->Get32BitColor() == 0xFF000000u;
}

// A selection that consists of nothing but a rectangle. GetRect answers 0 for an empty one while
// still filling in the output.
class FixedArea : public QVSelectArea {
 public:
  explicit FixedArea(const UCRect &rect) : m_rect(rect) {}
  QVLayer *GetLayer(int) override { return nullptr; }
  UCVOffscreen *GetOffscreen(int) override { return nullptr; }
  int GetRect(UCRect &out, int) override {
    out = m_rect;
    return m_rect.IsRectEmpty() ? 0 : 1;
  }
  void GetOffset(UCPoint &out) override { out = UCPoint(0, 0); }

 private:
  UCRect m_rect;
};

TEST(QVFilter, CreateFilterMakesTheThreeKindsOnly) {
  // Kinds 0 and 4 lie just outside the valid range on either side.
  const struct {
    uint32_t kind;
    bool made;
  } cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, false}};
  for (const auto &c : cases) {
    std::unique_ptr<QVFilter> f(QVFilter::CreateFilter(c.kind));
    ASSERT_EQ(f != nullptr, c.made) << c.kind;
    if (f) {
      EXPECT_EQ(f->GetType(), c.kind);
    }
  }
  // Checks the class itself, which the kind number alone does not prove. The temporary owner lives
  // to the end of the statement, so the cast looks at a living filter.
  EXPECT_NE(dynamic_cast<QVFilterConcentrateLine *>(std::unique_ptr<QVFilter>(QVFilter::CreateFilter(1)).get()), nullptr);
  EXPECT_NE(dynamic_cast<QVFilterStreamLine *>(std::unique_ptr<QVFilter>(QVFilter::CreateFilter(3)).get()), nullptr);
}

TEST(QVFilter, DisplayNamesComeFromTheCoreTextTable) {
  QVTestMain main;
  const struct {
    uint32_t kind;
    const char *name;
  } cases[] = {{1, "Focus Lines"}, {2, "Vanishing Point"}, {3, "Speed Lines"}};
  for (const auto &c : cases) {
    std::unique_ptr<QVFilter> f(QVFilter::CreateFilter(c.kind));
    EXPECT_STREQ(f->GetFilterName().GetStr(), c.name);
  }
  HMODULE m = qvResGetModule();
  for (WORD language : {LANG_ID_ENGLISH, LANG_ID_JAPANESE}) {
    // A fresh table for each language, so that a text missing in one cannot be supplied by the
    // other.
    UCStringResource table;
    ASSERT_EQ(table.AddResource(m, qvResFindEx(m, QVRES_TYPE_TEXT, qvResIntResource(2), language)), 1);
    for (int id : {4000, 4001, 4002}) {
      UCString text;
      EXPECT_EQ(table.LoadStringA(text, id), 1) << id << " in " << language;
      EXPECT_FALSE(text.IsEmpty()) << id;
    }
  }
}

TEST(QVFilter, RenderLevelWithoutALayerChangesNothing) {
  std::unique_ptr<QVFilter> f(QVFilter::CreateFilter(QVFILTER_SPEED_LINE));
  f->SetRenderLevel(2);
  // SetRenderLevel returns before it stores the level, which leaves the initial 0.
  EXPECT_EQ(f->GetRenderLevel(), 0);
}

// Ink at (20, 20) and (280, 280) of a 600 ppi layer across block edges: each level restores the image
// at its own resolution, the reduced copies in the top-left part.
TEST(QVFilter, RecoverLayerByRenderLevel) {
  // Expected positions shrink with the level: 280 becomes 140 at half and 70 at quarter
  // resolution, and 20 becomes 10 and 5. Levels 3 and 4 both scale by 1 and bring back the full
  // image. The clearing cases name no points, so theirs are (0, 0).
  const struct {
    int level;
    double resolution;
    int clear;
    UCPoint inked[2];
  } cases[] = {
      {0, 600, 0, {{20, 20}, {280, 280}}}, {1, 300, 0, {{10, 10}, {140, 140}}}, {2, 150, 0, {{5, 5}, {70, 70}}},
      {3, 600, 0, {{20, 20}, {280, 280}}}, {4, 600, 0, {{20, 20}, {280, 280}}}, {0, 600, 1, {}},
      {1, 300, 1, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << " clear " << c.clear);
    auto layer = Layer(300, 300, 8, 600);
    UCVOffscreen *image = layer->GetOffscreenImage();
    Ink(image, 20, 20);
    Ink(image, 280, 280);
    std::unique_ptr<QVFilter> f(QVFilter::CreateFilter(QVFILTER_SPEED_LINE));
    f->Initialize(layer.get(), nullptr, nullptr, UCRect(0, 0, 300, 300), 600, nullptr, c.level);
    ASSERT_TRUE(f->IsInitialized());
    EXPECT_EQ(layer->GetResolution(), c.resolution);
    EXPECT_EQ(image->GetResolution(), c.resolution);
    Ink(image, 150, 150);  // a stroke of the last run, gone after the restore
    if (c.clear) f->SetClearLayer(1);
    // At levels 1 and 2 the first call makes the reduced copy and the second uses the kept one;
    // both must leave the same picture.
    for (int twice = 0; twice < 2; ++twice) f->RecoverLayer();
    EXPECT_FALSE(Inked(image, 150, 150));
    if (c.clear) {
      EXPECT_FALSE(image->IsBlockExist());
    }
    for (const UCPoint &p : c.inked) {
      // Skips the (0, 0) entries of the clearing cases, which stand for no point.
      if (p.x || p.y) {
        EXPECT_TRUE(Inked(image, p.x, p.y)) << p.x;
      }
    }
    f->Finalize();
    // Finalize must undo the lowered resolution on the layer and on its image, since
    // SetRenderLevel changes both.
    EXPECT_EQ(layer->GetResolution(), 600);
    EXPECT_EQ(image->GetResolution(), 600);
    EXPECT_FALSE(f->IsInitialized());
  }
}

// Preview runs restore the layer again and again: each reduced copy is made once per saved image, kept
// across level changes, and made afresh from a new saved image.
TEST(QVFilter, ReducedCopiesAreMadeOncePerSavedImage) {
  auto layer = Layer(300, 300, 8, 600);
  UCVOffscreen *image = layer->GetOffscreenImage();
  Ink(image, 20, 20);
  std::unique_ptr<QVFilter> f(QVFilter::CreateFilter(QVFILTER_FOCUS_LINE));
  f->Initialize(layer.get(), nullptr, nullptr, UCRect(0, 0, 300, 300), 600, nullptr, 1);
  // The copies are a running total. The first visit to level 1 makes one and the first visit to
  // level 2 another; going back to level 1 finds its copy still there, and level 0 uses the saved
  // image itself.
  const struct {
    int level;
    int copies;
  } steps[] = {{1, 1}, {1, 1}, {2, 2}, {2, 2}, {1, 2}, {0, 2}, {2, 2}};
  for (const auto &s : steps) {
    SCOPED_TRACE(::testing::Message() << "level " << s.level);
    f->SetRenderLevel(s.level);
    for (int run = 0; run < 3; ++run) f->RecoverLayer();
    EXPECT_EQ(f->GetReductionCount(), s.copies);
  }
  // The last step left level 2, where the ink from (20, 20) lies at 20 / 4 = 5.
  EXPECT_TRUE(Inked(image, 5, 5));

  // Saved again with other ink: the old copies would bring back the first image.
  f->Finalize();
  Ink(image, 200, 200);
  f->Initialize(layer.get(), nullptr, nullptr, UCRect(0, 0, 300, 300), 600, nullptr, 1);
  for (int run = 0; run < 2; ++run) f->RecoverLayer();
  // The counter runs on through Finalize and Initialize: two copies from the first saved image and
  // one new half copy make 3.
  EXPECT_EQ(f->GetReductionCount(), 3);
  // The ink added at (200, 200) shows up at half its position, which the half copy of the first
  // image could not give.
  EXPECT_TRUE(Inked(image, 100, 100));
  f->Finalize();
}

TEST(QVFilter, AnEmptySelectionIsNone) {
  auto layer = Layer(64, 64, 8, 600);
  // The first rectangle is 4 high but has no width, which is enough to make it empty.
  FixedArea empty(UCRect(5, 5, 5, 9)), some(UCRect(1, 2, 30, 40));
  std::unique_ptr<QVFilter> f(QVFilter::CreateFilter(QVFILTER_FOCUS_LINE));
  f->Initialize(layer.get(), nullptr, nullptr, UCRect(0, 0, 64, 64), 600, &empty, 0);
  EXPECT_EQ(f->GetSelectArea(), nullptr);
  // Initializing again without Finalize works here because level 0 left the layer at its full
  // resolution.
  f->Initialize(layer.get(), nullptr, nullptr, UCRect(0, 0, 64, 64), 600, &some, 0);
  EXPECT_EQ(f->GetSelectArea(), &some);
  f->Finalize();
  EXPECT_EQ(f->GetSelectArea(), nullptr);
}

TEST(QVFilter, OverSamplingUpTo720PixelsPerInch) {
  for (const auto &[resolution, can] : {std::pair{720.0, 1}, {721.0, 0}, {150.0, 1}}) {
    auto layer = Layer(8, 8, 8, resolution);
    std::unique_ptr<QVFilter> f(QVFilter::CreateFilter(QVFILTER_SPEED_LINE));
    // Setting the layer is enough, as the answer depends on nothing but its resolution; no image
    // has to be saved.
    f->SetLayer(layer.get());
    EXPECT_EQ(f->CanOverSampling(), can) << resolution;
  }
}

// A 300 ppi layer on a 600 ppi page at offset (10, 20): in the layer's own offset units (1200 per
// inch) or in the document's.
TEST(QVFilter, PageToLayerTakesTheOffsetAtItsResolution) {
  auto layer = Layer(100, 100, 8, 300);
  layer->SetOffset(UCPoint(10, 20));
  std::unique_ptr<QVFilter> f(QVFilter::CreateFilter(QVFILTER_FOCUS_LINE));
  f->Initialize(layer.get(), nullptr, nullptr, UCRect(0, 0, 200, 200), 600, nullptr, 0);
  const double documentQ = layer->GetDocumentOffsetResolution();
  // With 1200 the layer's own value is used; 0 makes the filter fall back to the document's.
  for (double own : {1200.0, 0.0}) {
    layer->SetOffsetResolution(own);
    const double q = own > 0 ? own : documentQ;
    // The negative y shows which way the result is cut. At 1200 the value is -3.5 - 5 = -8.5,
    // which must give -8, where rounding down would give -9.
    const UCPoint got = f->PageToLayer(UCPoint(101, -7));
    EXPECT_EQ(got.x, static_cast<int>(std::trunc(0.5 * 101 - 300 * 10 / q))) << own;
    EXPECT_EQ(got.y, static_cast<int>(std::trunc(0.5 * -7 - 300 * 20 / q))) << own;
    // The corners are passed in reverse, so the result is in order only if it is normalized after
    // the conversion.
    const UCRect r = f->PageToLayer(UCRect(200, 200, 0, 0));
    EXPECT_TRUE(r.left <= r.right && r.top <= r.bottom);
  }
  f->Finalize();
}

TEST(QVFilter, ACopyKeepsSettingsButNotTheSavedImage) {
  auto layer = Layer(40, 40, 8, 600);
  auto *source = new QVFilterStreamLine;
  // Level 2 gives the source a lowered resolution and a saved image, so there is state that a copy
  // could wrongly take over.
  source->Initialize(layer.get(), nullptr, nullptr, UCRect(1, 2, 30, 40), 600, nullptr, 2);
  source->m_slData.LineCount = 3;
  QVFilterStreamLine copied(*source);
  EXPECT_FALSE(copied.IsInitialized());
  EXPECT_EQ(copied.m_slData.LineCount, 3);
  std::unique_ptr<QVFilter> viaCopy(QVFilter::CreateFilter(QVFILTER_SPEED_LINE));
  // Copy is called through the base class, yet it must bring the speed line's own data along with
  // the shared settings.
  viaCopy->Copy(*source);
  EXPECT_EQ(viaCopy->GetPageRect(), UCRect(1, 2, 30, 40));
  EXPECT_EQ(viaCopy->GetRenderLevel(), 2);
  EXPECT_EQ(static_cast<QVFilterStreamLine *>(viaCopy.get())->m_slData.LineCount, 3);
  source->Finalize();
  // The copy outlives its source. If the two shared a saved image, it would be deleted twice.
  delete source;
}

// ---- vanishing point

// Ink runs met along a closed 4-connected circle about (cx, cy): one per ray crossing it.
int RaysAround(UCVOffscreen *image, int cx, int cy, int radius) {
  std::vector<UCPoint> path;
  // The circle of radius 150 is about 942 pixels long, so 20000 steps take some 21 samples for
  // each pixel and skip none.
  for (int i = 0; i <= 20000; ++i) {
    const double a = i * 2 * M_PI / 20000;
    const UCPoint p(cx + static_cast<int>(std::lround(radius * std::cos(a))),
                    cy + static_cast<int>(std::lround(radius * std::sin(a))));
    // Where both coordinates change, a corner pixel is put in between. Otherwise a thin diagonal
    // ray could pass between two path pixels that touch only at their corners.
    if (!path.empty() && path.back().x != p.x && path.back().y != p.y) path.push_back(UCPoint(p.x, path.back().y));
    if (path.empty() || path.back() != p) path.push_back(p);
  }
  int runs = 0;
  // Starts from the last pixel of the path because the circle is closed. A ray at 0 degrees lies
  // right on the seam and would otherwise be counted at both ends.
  bool previous = Inked(image, path.back().x, path.back().y);
  for (const UCPoint &p : path) {
    const bool now = Inked(image, p.x, p.y);
    if (now && !previous) ++runs;
    previous = now;
  }
  return runs;
}

// One full run on a blank 400 x 400 layer. The parameters must be set before Run. The drawing can
// be examined afterwards because Finalize gives back the resolution and leaves the pixels alone.
struct VanishRun {
  std::unique_ptr<QVBitmapLayer> layer = Layer(400, 400, 8, 600);
  QVFilterVanishingPoint filter;
  void Run() {
    filter.Initialize(layer.get(), nullptr, nullptr, UCRect(0, 0, 400, 400), 600, nullptr, 0);
    filter.DoFilter(0);
    filter.Finalize();
  }
  UCVOffscreen *Image() { return layer->GetOffscreenImage(); }
};

TEST(QVFilterVanishingPoint, RaysAtEqualSteps) {
  const struct {
    double step;
    int rays;
  } cases[] = {{10, 36}, {7, 52}, {0, 0}, {-10, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}};
  // A full turn takes 360 / 10 = 36 rays. A step of 7 does not divide it: 360 / 7 is about 51.4,
  // so 52 rays start below 360 degrees. Zero, negative and NaN steps must draw nothing, and the
  // run must still end.
  for (const auto &c : cases) {
    VanishRun run;
    run.filter.m_vpData.Count = 1;
    run.filter.m_vpData.Points[0][0] = 200, run.filter.m_vpData.Points[0][1] = 200;
    run.filter.m_vpData.Steps[0] = c.step;
    run.Run();
    EXPECT_EQ(RaysAround(run.Image(), 200, 200, 150), c.rays) << c.step;
  }
  // The last of the 52 rays at 7 degrees lies at 357: up and right of the point by 3 degrees.
  VanishRun seven;
  seven.filter.m_vpData.Count = 1;
  seven.filter.m_vpData.Points[0][0] = 200, seven.filter.m_vpData.Points[0][1] = 200;
  seven.filter.m_vpData.Steps[0] = 7;
  seven.Run();
  // At 357 degrees the cosine is about 0.999 and the sine about -0.052, so the pixel looked at is
  // (350, 208).
  const double a = 357 * M_PI / 180;
  EXPECT_TRUE(Inked(seven.Image(), 200 + static_cast<int>(std::lround(150 * std::cos(a))),
                    200 - static_cast<int>(std::lround(150 * std::sin(a)))));
}

TEST(QVFilterVanishingPoint, APointOutsideThePageDrawsTheRaysThatCrossIt) {
  VanishRun run;
  run.filter.m_vpData.Count = 1;
  // The point lies 110 pixels left of the column that is counted. A ray at 60 degrees has moved
  // 110 * tan 60, about 191 pixels, up or down by then and stays within the 400 rows; at 70
  // degrees it would be about 302 and outside. The steps of ten from -60 to 60 make 13 rays.
  run.filter.m_vpData.Points[0][0] = -100, run.filter.m_vpData.Points[0][1] = 200;
  run.filter.m_vpData.Steps[0] = 10;
  run.Run();
  // Rays at -60 to 60 degrees cross the column x = 10 (those at 70 leave the page first).
  int runs = 0;
  bool previous = false;
  for (int y = 0; y < 400; ++y) {
    const bool now = Inked(run.Image(), 10, y);
    runs += now && !previous;
    previous = now;
  }
  EXPECT_EQ(runs, 13);
}

TEST(QVFilterVanishingPoint, AWidthBelowAPixelIsOnePixelWide) {
  // At 600 ppi, 0.5 mm is 0.5 / 25.4 * 600, about 11.8 pixels, so 11 is accepted with one pixel of
  // tolerance. 0.01 mm is about 0.24 pixels and must still give exactly one.
  for (const auto &[mm, pixels] : {std::pair{0.01, 1}, {0.5, 11}}) {
    VanishRun run;
    run.filter.m_vpData.LineWidth = mm;
    run.filter.m_vpData.Count = 1;
    run.filter.m_vpData.Points[0][0] = 50, run.filter.m_vpData.Points[0][1] = 200;
    run.filter.m_vpData.Steps[0] = 180;  // rays at 0 and 180 degrees: one horizontal line
    run.Run();
    int inked = 0;
    for (int y = 150; y < 250; ++y) inked += Inked(run.Image(), 300, y);
    EXPECT_NEAR(inked, pixels, pixels > 1 ? 1 : 0) << mm;
  }
}

// A step of 1e-9 degrees asks for 3.6e11 rays: the point stops at its bound and the run ends.
TEST(QVFilterVanishingPoint, AVeryFineStepEndsAtTheRayBound) {
  VanishRun run;
  run.filter.m_vpData.Count = 1;
  run.filter.m_vpData.Points[0][0] = 200, run.filter.m_vpData.Points[0][1] = 200;
  run.filter.m_vpData.Steps[0] = 1e-9;
  run.Run();
  EXPECT_EQ(QVFilterVanishingPoint::RayCount(1e-9), QVFILTER_MAX_VP_RAYS);
  // This pixel lies on the ray at 0 degrees, so stopping at the bound must not mean drawing
  // nothing.
  EXPECT_TRUE(Inked(run.Image(), 300, 200));
}

// Writes a parameter section by hand. The count is given apart from the numbers of pairs and steps
// really written, so it can promise more than the data holds. Point i is (10 * i, -i) and step i
// is i + 1, which makes item 9 the point (90, -9) with step 10. The marker after the section shows
// whether a reader stopped at its end.
QVBytes VanishSection(int32_t whole, int32_t count, int pairs, int steps, bool withDefault) {
  auto ar = qvStoringArchive();
  ar->BeginSection();
  *ar << whole << 0.3 << count;
  for (int i = 0; i < pairs; ++i) *ar << int32_t(i * 10) << int32_t(-i);
  for (int i = 0; i < steps; ++i) *ar << double(i + 1);
  if (withDefault) *ar << 12.5;
  ar->EndSection();
  *ar << int32_t(0x5A5A5A5A);  // what follows the section
  return qvStoredBytes(*ar);
}

TEST(QVFilterVPData, StoredFormsReadWithinTheirSection) {
  const struct {
    const char *what;
    QVBytes bytes;
    int count;
    double step9, defaultStep;
  } cases[] = {
      {"twelve points keep ten", VanishSection(10, 12, 12, 12, true), 10, 10, 12.5},
      {"older: steps from item 1", VanishSection(15, 2, 2, 0, false), 2, 0, 15},
      {"a count beyond the data", VanishSection(10, 2000000000, 3, 0, false), 10, 0, 10},
      {"a negative count", VanishSection(10, -4, 0, 0, true), 0, 0, 12.5},
  };
  // Of twelve stored points ten are kept, and the default step must still be found behind the two
  // dropped ones. A section without steps uses its leading whole number for them, 15 in the second
  // case. A count of 2000000000 is cut to 10 and one of -4 to 0.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    auto in = qvLoadingArchive(c.bytes);
    QVFilterVPData d;
    d.Serialize(*in);
    int32_t marker = 0;
    *in >> marker;
    // Reading the marker correctly proves that the archive stands just behind the section, however
    // much of it was used.
    EXPECT_EQ(marker, 0x5A5A5A5A);
    EXPECT_EQ(d.Count, c.count);
    EXPECT_EQ(d.DefaultStep, c.defaultStep);
    EXPECT_EQ(d.LineWidth, 0.3);
    // A zero here means that the case has no tenth step to check.
    if (c.step9) {
      EXPECT_EQ(d.Points[9][0], 90);
      EXPECT_EQ(d.Steps[9], c.step9);
    }
    if (c.count == 2) {
      EXPECT_EQ(d.Steps[1], 15);
    }
  }
}

// Each filter's section round-trips through the layer's class section and writes back byte for byte, and
// through the copy an undo record keeps.
TEST(QVFilter, EachKindRoundTripsThroughTheLayerFile) {
  auto focus = std::make_unique<QVFilterConcentrateLine>();
  focus->m_clData.Curve = 33;
  focus->m_clData.LineLagTable[7] = 4.5;
  focus->m_clData.Center = UCPoint(-3, 9);
  auto speed = std::make_unique<QVFilterStreamLine>();
  speed->m_slData.LineCount = 17;
  speed->m_slData.ArrangeType = 2;
  speed->m_slData.LineLagTable[511] = -1;
  auto vanish = std::make_unique<QVFilterVanishingPoint>();
  vanish->m_vpData.Count = 2;
  vanish->m_vpData.Points[1][0] = 77;
  vanish->m_vpData.Steps[1] = 7;
  std::vector<std::unique_ptr<QVFilter>> filters;
  filters.push_back(std::move(focus));
  filters.push_back(std::move(speed));
  filters.push_back(std::move(vanish));
  for (auto &filter : filters) {
    // The kind is read now because the release below leaves this pointer empty.
    const uint32_t kind = filter->GetType();
    QVBitmapLayer layer;
    layer.Create(16, 16, 8, 600, UCString(""));
    layer.SetFilter(filter.release());
    auto out = qvStoringArchive();
    layer.WriteSelf(*out);
    const QVBytes bytes = qvStoredBytes(*out);
    QVBitmapLayer back;
    back.Create(16, 16, 8, 600, UCString(""));
    back.ReadSelf(*qvLoadingArchive(bytes));
    ASSERT_NE(back.GetFilter(), nullptr);
    EXPECT_EQ(back.GetFilter()->GetType(), kind);
    auto again = qvStoringArchive();
    back.WriteSelf(*again);
    // Comparing whole byte strings covers each stored field without naming it: a value lost in
    // reading would come out different when written again.
    EXPECT_EQ(qvStoredBytes(*again), bytes) << kind;
    // An undo record keeps a filter as a new one of its kind given a copy: the same section again.
    std::unique_ptr<QVFilter> record(QVFilter::CreateFilter(kind));
    // The new filter has no layer and no saved image, so what it stores can come from nothing but
    // the copied parameters.
    record->Copy(*back.GetFilter());
    auto kept = qvStoringArchive(), original = qvStoringArchive();
    record->Serialize(*kept);
    back.GetFilter()->Serialize(*original);
    // Fails when Copy leaves out a value that Serialize writes, unless that value happens to equal
    // the new filter's own.
    EXPECT_EQ(qvStoredBytes(*kept), qvStoredBytes(*original)) << kind;
  }
}

}  // namespace
}  // namespace qvfilter_test
