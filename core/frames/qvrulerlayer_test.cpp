/*
 * Checks what a ruler layer keeps and hands on: its fresh settings, its stored form, its extent,
 * its copies and the rulers it makes from vector strokes. The tests share a fixture holding one
 * page and one layer, and its helpers turn pixel corners into a ruler, a layer into bytes and
 * bytes into a new layer. Stored data is compared by writing a layer, reading it back and writing
 * it again, or by damaging the bytes in between. The layer needs its page before Create or Read,
 * so the tests set that first.
 */
#include "core/frames/qvrulerlayer.h"

#include <gtest/gtest.h>

#include "common/vmem/ucvirtualmemory.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "common/base/ucerror.h"
#include "common/image/ucvoffscreen.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerguide.h"
#include "core/layers/qvrulerlayer.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4database.h"

namespace qvrulerlayer_test {

constexpr double kMm = 9600 / 25.4;

// A 1000 x 800 pixel page at 600 dpi with a ruler layer on it.
class RulerLayer : public testing::Test {
 protected:
  RulerLayer() {
    // The virtual memory is shared by the whole process, so only the first fixture to run creates
    // it.
    if (!ucGetVirtualMemory()->IsCreated())
      ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    qvTestGeometry(page, 1000, 800);
    layer.SetPageDocument(&page);
    layer.Create("rulers");
  }
  // Corners come in page pixels and are kept in ruler units of 1/9600 inch. At 600 dpi a pixel is
  // 9600 / 600 = 16 units, so pixel 10 becomes 160. The ruler is returned as a bare pointer, and
  // the tests pass it straight to AddRulerObject.
  static QVRulerObject *Polyline(std::initializer_list<UCPointD> pixels, int closed, double widthMm = 1) {
    auto *r = QVRuler::CreateRulerObject(0);
    for (const UCPointD &p : pixels) r->AddVertex(UCPointD(p.x * 16, p.y * 16));
    r->SetClosed(closed);
    r->SetLineWidth(UCLength(widthMm, 2, 600));
    return r;
  }
  QVBytes Written(QVLayer &l, uint32_t order) {
    auto ar = qvStoringArchive(order);
    l.Write(*ar);
    return qvStoredBytes(*ar);
  }
  // Goes through the factory, so the stored head has to name the right kind of layer. The result
  // is null when the factory makes no layer, which callers must check.
  std::unique_ptr<QVLayer> ReadBack(const QVBytes &bytes, uint32_t order) {
    auto ar = qvLoadingArchive(bytes, order);
    // The factory only looks at the head; reading is the layer's.
    std::unique_ptr<QVLayer> back(QVLayer::CreateLayer(*ar, &page, 0));
    if (back) back->Read(*ar);
    return back;
  }
  QVTestMain main;
  QVPageDocument page;
  QVRulerLayer layer;
};

TEST_F(RulerLayer, FreshLayerSettings) {
  EXPECT_EQ(layer.GetLayerType(), QVKIND_RULER);
  EXPECT_EQ(layer.GetPrintability(), 3u);
  EXPECT_EQ(layer.GetLineColor(), 0xFF000000u);
  EXPECT_EQ(layer.GetDrawOption(), 1);
  ASSERT_TRUE(layer.GetRuler());
  EXPECT_EQ(layer.GetRuler()->GetPageResolution(), 600);
  // Of these three categories just 0x801 makes the layer a common one.
  for (uint32_t category : {1u, 0x100001u, 0x801u}) {
    layer.SetLayerCategory(category);
    EXPECT_EQ(layer.IsCommonLayer(), category == 0x801u ? 1 : 0) << std::hex << category;
  }
  layer.AddRulerObject(Polyline({{0, 0}, {10, 0}}, 0));
  layer.GetRulerObject(0)->SetSelectID(3);
  // Lock(0) leaves the selection alone, while Lock(1) clears it.
  layer.Lock(0);
  EXPECT_TRUE(layer.GetRulerObject(0)->IsSelected());
  layer.Lock(1);
  EXPECT_FALSE(layer.GetRulerObject(0)->IsSelected());
}

TEST_F(RulerLayer, EveryKindRoundTripsInBothByteOrders) {
  // Kinds 6 and 10 are left out, so the nine entries do not sit at the index of their kind: index
  // 6 holds kind 7 and index 8 holds kind 9.
  for (int kind : {0, 1, 2, 3, 4, 5, 7, 8, 9}) {
    QVRulerObject *r = QVRuler::CreateRulerObject(kind);
    ASSERT_TRUE(r) << kind;
    // Kinds 0, 1 and 7 get three vertices here; the others keep what they were created with.
    if (kind <= 1 || kind == 7)
      for (int i = 0; i < 3; ++i) r->AddVertex(UCPointD(100 + kind, 50 * i));
    layer.AddRulerObject(r);
  }
  QVFakePageView view(&page);
  // Index 8 is the symmetry ruler, kind 9, which gets its position from a view instead of from
  // vertices.
  dynamic_cast<QVRulerSymmetry *>(layer.GetRulerObject(8))->ResetPosition(&view, 1, 6);
  layer.GetRuler()->SetColor(0x123456);
  // Layer colours read back opaque.
  layer.SetMainColor(0xFF0000FFu);
  // The colours are set opaque from the start, because a lower top byte would change on reading
  // and the rewritten bytes would differ.
  layer.SetSubColor(0xFFFFFFFFu);
  layer.SetPaletteColor(0xFFFFFFFFu);
  layer.SetMaskColor(0xFFFFFFFFu);
  for (uint32_t order : {4u, 8u}) {
    const QVBytes bytes = Written(layer, order);
    auto back = ReadBack(bytes, order);
    auto *rulers = dynamic_cast<QVRulerLayer *>(back.get());
    ASSERT_TRUE(rulers) << order;
    ASSERT_EQ(rulers->GetRulerCount(), 9);
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ(rulers->GetRulerObject(i)->GetType(), layer.GetRulerObject(i)->GetType());
      EXPECT_EQ(rulers->GetRulerObject(i)->GetVertexCount(), layer.GetRulerObject(i)->GetVertexCount()) << i;
    }
    EXPECT_EQ(rulers->GetRuler()->GetColor(), 0x123456u);
    // Comparing whole byte strings also covers stored fields that have no check of their own
    // above.
    EXPECT_TRUE(Written(*rulers, order) == bytes) << "rewritten the same, order " << order;
  }
}

TEST_F(RulerLayer, AStoredRulerResolutionReadsAsThePages) {
  for (double stored : {9600.0, 1200.0}) {
    layer.SetResolution(stored);
    auto back = ReadBack(Written(layer, 4), 4);
    ASSERT_TRUE(back);
    // A stored 9600 is the rulers' unit and comes back as the page's 600, while another value such
    // as 1200 is kept.
    EXPECT_EQ(back->GetResolution(), stored == 9600 ? 600 : stored);
  }
}

TEST_F(RulerLayer, DamagedRulerSectionsLeaveTheLayerEmpty) {
  layer.AddRulerObject(Polyline({{0, 0}, {10, 0}, {10, 10}}, 1));
  layer.AddRulerObject(Polyline({{20, 0}, {30, 0}}, 0));
  const QVBytes good = Written(layer, 4);
  // The second ruler's vertex count stands right before its first x (320.0).
  const double x = 320;
  // The search uses the machine's own bytes of the double, so it relies on order 4 storing numbers
  // the way the machine holds them.
  const auto first = std::search(good.begin(), good.end(), reinterpret_cast<const unsigned char *>(&x),
                                 reinterpret_cast<const unsigned char *>(&x) + 8);
  ASSERT_NE(first, good.end());
  const size_t at = size_t(first - good.begin()) - 4;
  int32_t two = 0;
  std::memcpy(&two, &good[at], 4);
  // Proves that the four bytes found really are the count of 2 before the test overwrites them.
  ASSERT_EQ(two, 2);
  // Cut inside its vertices, and a count far beyond the data.
  QVBytes cut(good.begin(), first + 12);
  QVBytes counted = good;
  const int32_t huge = 0x10000000;
  std::memcpy(&counted[at], &huge, 4);
  // The cut copy ends 12 bytes after the start of the first x, four bytes beyond that value. The
  // other copy claims 0x10000000, or 268435456, vertices with data for two.
  for (const QVBytes *bad : {&cut, &counted}) {
    QVRulerLayer read;
    read.SetPageDocument(&page);
    EXPECT_NE(qvErrorOf([&] { read.Read(*qvLoadingArchive(*bad, 4)); }), 0);
    // The first ruler is undamaged in both copies, yet it must not stay behind alone: a failed
    // read leaves no rulers at all.
    EXPECT_EQ(read.GetRulerCount(), 0);
  }
}

TEST_F(RulerLayer, ExtentsTruncateTwice) {
  // Offsets count at 1200 dpi by default: 9600 units of 1/9600 inch are 1200 offset and 600 layer pixels.
  layer.AddRulerObject(Polyline({{0, 0}, {0, 0}}, 0));
  // Fractions just below a whole unit or pixel, and 19201, one unit past a pixel edge, make the
  // truncation matter.
  layer.GetRulerObject(0)->SetPoint(0, UCPointD(7.9, 15.9));
  layer.GetRulerObject(0)->SetPoint(1, UCPointD(9600, 19201));
  RECT e;
  layer.GetExtentRect(e);
  const double r = layer.GetDocumentOffsetResolution();
  // Cuts to whole offset units first and to whole layer pixels second. With r at 1200, a side of
  // 19201 gives 2400.125, cut to 2400, and then 1200 pixels.
  auto twice = [&](double side) { return int(int(side * r / 9600) * 600 / r); };
  const UCRect ruler = layer.GetRulerExtent();
  EXPECT_EQ(e.left, twice(ruler.left));
  EXPECT_EQ(e.top, twice(ruler.top));
  EXPECT_EQ(e.right, twice(ruler.right));
  EXPECT_EQ(e.bottom, twice(ruler.bottom));
}

TEST_F(RulerLayer, CopiesCarryTheRulersOnlyWithContents) {
  layer.AddRulerObject(Polyline({{10, 10}, {200, 10}, {200, 200}}, 1));
  // Without a draw mode RefreshRulerImage would find nothing to draw, and there would be no image
  // to copy.
  layer.GetRulerObject(0)->SetDrawMode(1);
  layer.SetPrintability(1);
  ASSERT_EQ(layer.RefreshRulerImage(), 1);
  QVPageDocument twice;
  qvTestGeometry(twice, 2000, 1600, 1200);
  struct Case {
    int contents;
    QVPageDocument *target;
    int rulers;
    double resolution;
  } cases[] = {{0, &page, 0, 600}, {1, &page, 1, 600}, {1, &twice, 1, 1200}};
  // The copy without contents has no rulers but still takes the page's resolution. The copy for
  // the 1200 dpi page has an image twice as wide as the original's.
  for (const Case &c : cases) {
    std::unique_ptr<QVLayer> copy(layer.CopyLayer(c.contents, c.target, 0, 0));
    auto *rulers = dynamic_cast<QVRulerLayer *>(copy.get());
    ASSERT_TRUE(rulers);
    EXPECT_EQ(rulers->GetRulerCount(), c.rulers);
    EXPECT_EQ(rulers->GetRuler()->GetPageResolution(), c.resolution);
    if (c.contents) {
      ASSERT_TRUE(rulers->GetOffscreenImage());
      EXPECT_EQ(rulers->GetOffscreenImage()->GetResolution(), c.resolution);
      EXPECT_EQ(rulers->GetOffscreenImage()->GetWidth(),
                int(layer.GetOffscreenImage()->GetWidth() * c.resolution / 600));
    }
  }
}

TEST_F(RulerLayer, StrokesBecomeRulers) {
  QVVectorV4Layer *vector = dynamic_cast<QVVectorV4Layer *>(QVLayer::CreateLayer(QVKIND_VECTOR_V4, 0, &page, 0));
  ASSERT_TRUE(vector);
  std::unique_ptr<QVLayer> owner(vector);
  vector->Create(1000, 800, 8, 600, "lines");
  QVVec4DataBase *db = vector->GetDataBase();
  ASSERT_TRUE(db);
  // A straight stroke of 3 curves gives 3 starts and the tail, so 4 vertices. A curved one gives 3
  // for each curve and the tail, so 10, and each of the 2 corners adds one more for 12.
  struct Case {
    int straight, curves, corners, vertices;
  } cases[] = {{1, 3, 0, 4}, {0, 3, 0, 10}, {0, 3, 2, 12}};
  for (const Case &c : cases) {
    QVRulerLayer into;
    into.SetPageDocument(&page);
    into.Create("r");
    QVVStroke *s = db->AddStroke(nullptr);
    s->SetTypeFlag(0x400, c.straight);
    for (int k = 0; k < c.curves; ++k) {
      QVVCurve *curve = s->AddCurve(UCPoint(160 * k, 0), UCPoint(160 * k + 80, 80));
      // The first curve gets no corner, since a corner belongs to a joint between two curves.
      if (k > 0 && k <= c.corners) curve->AddCorner();
    }
    // The tail ends the last curve, here at 480 sixteenths.
    s->SetTailPoint(UCPoint(160 * c.curves, 0));
    into.VectorToRuler(vector);
    ASSERT_EQ(into.GetRulerCount(), 1);
    EXPECT_EQ(into.GetRulerObject(0)->GetType(), c.straight ? 0 : 1);
    EXPECT_EQ(into.GetRulerObject(0)->GetVertexCount(), c.vertices);
    // 160 sixteenths are 10 pixels, 160 ruler units at 600 dpi.
    EXPECT_EQ(into.GetRulerObject(0)->GetPoint(1).x, c.straight ? 160 : 40);
    // The database is shared by the cases, so the stroke must go or the next conversion would find
    // two.
    db->DeleteStroke(s);
  }
}

}  // namespace qvrulerlayer_test

namespace qvrulerlayer_test {

TEST_F(RulerLayer, OnlyOlderFrameLineFilesRebuildTheirImage) {
  // Counts the calls that Read makes through the virtual RefreshRulerImage, and still does the
  // real work.
  struct Counted : QVFrameLineLayer {
    int refreshes = 0;
    int RefreshRulerImage() override {
      ++refreshes;
      return QVFrameLineLayer::RefreshRulerImage();
    }
  };
  // 0x200 is the last version that rebuilds, 0x201 the first that does not, and 0x500 lies well
  // beyond the limit.
  for (uint16_t version : {uint16_t(0x200), uint16_t(0x201), uint16_t(0x500)}) {
    QVFrameLineLayer lines;
    lines.SetPageDocument(&page);
    lines.Create("frames", 0, 1);
    lines.AddRulerObject(Polyline({{10, 10}, {200, 10}, {200, 200}, {10, 200}}, 1));
    lines.SetSerializeVersion(version);
    auto ar = qvStoringArchive(4);
    lines.Write(*ar);
    // Read directly and not through the factory, which could not create this counting type.
    Counted back;
    back.SetPageDocument(&page);
    back.Read(*qvLoadingArchive(qvStoredBytes(*ar), 4));
    EXPECT_EQ(back.GetRulerCount(), 1);
    EXPECT_EQ(back.refreshes, version <= 0x200 ? 1 : 0) << std::hex << version;
  }
}

}  // namespace qvrulerlayer_test
