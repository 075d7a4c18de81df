/*
 * Checks the V4 vector layer by putting strokes straight into its store and index and then reading
 * single pixels of the images it draws. The helper that adds a stroke leaves the image alone, so a
 * test has to cause a drawing before it looks for ink, and several tests use that gap to tell a
 * redrawn area from an untouched one. The anti-alias and centre-line switches belong to the QVMain
 * of the running test, which must exist before they are set.
 */
#include "core/layers/qvvectorv4layer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/image/ucvoffscreen.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/qvvectorsetting.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/render/qvbitmap.h"
#include "core/vector/qvvec4database.h"
#include "core/vector/qvvec4search.h"
#include "core/vector/testsupport/imagefixture.h"

namespace qvvectorv4layer_test {

namespace {

// The setting is changed by a toggle, so it is compared first; pass 0 or 1. The page list handed
// over is empty.
void SetAntiAlias(int on) {
  QVVectorSetting *s = QVMain::GetMain()->m_vectorSetting;
  UCTArray<QVPageDocument *> none;
  if (s->IsAntiAlias() != on) s->ToggleAntiAlias(none);
}

void SetCenterLine(int on) {
  QVVectorSetting *s = QVMain::GetMain()->m_vectorSetting;
  if (s->IsCenterLine() != on) s->ToggleCenterLine();
}

// A horizontal line 2 px wide through pixel row y from x0 to x1 (layer pixels).
QVVStroke *Line(QVVectorV4Layer &layer, int x0, int x1, int y, uint32_t colour = 0xFF000000) {
  // The ends lie at pixel centres: row 20 becomes 20 * 16 + 8 = 328 units. The bound is
  // recalculated before the stroke is indexed, so that the index sees its final extent. Nothing is
  // drawn.
  QVVec4DataBase *store = layer.GetDataBase();
  PEN_HEAD_STRUCT ph{};
  ph.ratio = 1;
  const UCPoint a(x0 * 16 + 8, y * 16 + 8), b(x1 * 16 + 8, y * 16 + 8);
  QVVStroke *s = store->AddStroke(QVV_STRAIGHT | QVV_NO_LINESCALE, store->AddPenHead(&ph), 16, colour, nullptr);
  s->AddCurve(a, (a + b) / 2);
  s->SetTailPoint(b);
  s->RecalcRect();
  layer.GetSearch()->AddStrokeDirect(s);
  return s;
}

// Drawn pixels of a 2-bit image (black or white ink) or with coverage in a 16- or 32-bit one.
bool Inked(UCVOffscreen *image, int x, int y) {
  const uint32_t v = QvGetRaw(image, x, y);
  // Counted as no ink before the depth is looked at, as its low and high bytes are nonzero and
  // would pass for coverage.
  if (v == 0xDEADBEEF) return false;
  switch (image->GetBitCount()) {
    case 2:
      return v != 0;
    case 16:
      return (v & 0xFF) != 0;
    case 32:
      return (v >> 24) != 0;
    default:
      return v != 0;
  }
}

struct Fixture {
  // Declared first, so it is built before the page and the layer and destroyed after them.
  QVTestMain main;
  QVPageDocument page;
  std::unique_ptr<QVVectorV4Layer> layer;
  explicit Fixture(int bits = 2, int w = 300, int h = 200, int antiAlias = 0) {
    page.GetPageInfo()->SetBaseResolution(600);
    // Set before Create, which turns a 2-bit request into 16-bit when the switch is on.
    SetAntiAlias(antiAlias);
    layer = std::make_unique<QVVectorV4Layer>();
    layer->SetPageDocument(&page);
    layer->Create(w, h, bits, 600, "vector");
  }
};

_RENDERLAYERINFO Info(const UCRect &r) {
  _RENDERLAYERINFO info{};
  info.targetRect = r;
  return info;
}

TEST(QVVectorV4Layer, ConstructionAndCreateDepth) {
  QVTestMain main;
  QVVectorV4Layer fresh;
  EXPECT_EQ(fresh.GetLayerType(), 0x80001u);
  EXPECT_EQ(fresh.GetPrintability(), 1u);
  EXPECT_EQ(fresh.GetDataBase(), nullptr);
  const struct {
    int antiAlias, bits, expected;
  } cases[] = {{1, 2, 16}, {0, 2, 2}, {1, 32, 32}, {0, 32, 32}};
  // Only the 2-bit request reacts to the switch. The index must span at least 300 * 16 = 4800
  // units and may be larger.
  for (const auto &c : cases) {
    SetAntiAlias(c.antiAlias);
    QVVectorV4Layer layer;
    layer.Create(300, 200, c.bits, 600, "v");
    EXPECT_EQ(layer.GetBitCount(), c.expected) << c.antiAlias << " " << c.bits;
    EXPECT_EQ(layer.GetOffscreenImage()->GetBitCount(), c.expected);
    ASSERT_NE(layer.GetDraw(), nullptr);
    EXPECT_EQ(layer.GetDataBase()->GetLayer(), &layer);
    EXPECT_GE(layer.GetSearch()->GetImageSize().cx, 300 * 16);
    EXPECT_EQ(layer.CanColorize(), c.expected != 32);
  }
}

TEST(QVVectorV4Layer, ChangeAntiAliasSwitchesDepthOnlyBetween2And16) {
  const struct {
    int bits, flag, expected;
  } cases[] = {{2, 1, 16}, {16, 0, 2}, {16, 1, 16}, {2, 0, 2}, {32, 1, 32}, {32, 0, 32}};
  for (const auto &c : cases) {
    // A 16-bit layer is made by asking for 2 bits with the switch on, the way Create produces one.
    Fixture f(c.bits == 16 ? 2 : c.bits, 300, 200, c.bits == 16);
    ASSERT_EQ(f.layer->GetBitCount(), c.bits);
    Line(*f.layer, 10, 100, 20);
    const int modified = f.layer->GetModifyCount();
    f.layer->ChangeAntiAlias(c.flag);
    EXPECT_EQ(f.layer->GetBitCount(), c.expected) << c.bits << " " << c.flag;
    EXPECT_EQ(f.layer->GetOffscreenImage()->GetBitCount(), c.expected);
    // The count rises by one even in the cases that keep their depth.
    EXPECT_EQ(f.layer->GetModifyCount(), modified + 1);
    // No drawing was asked for after Line, so ink here proves that the change redrew the image.
    EXPECT_TRUE(Inked(f.layer->GetOffscreenImage(), 50, 20));
    EXPECT_FALSE(Inked(f.layer->GetOffscreenImage(), 50, 60));
  }
}

TEST(QVVectorV4Layer, FinerTargetsDrawTheStrokesAndTheLayerKeepsItsImage) {
  Fixture f(2);
  Line(*f.layer, 10, 100, 20);
  f.layer->DrawOffscreen(UCRect(0, 0, 300, 200), nullptr);
  f.layer->SetOffset(UCPoint(0, 0));
  UCVOffscreen *own = f.layer->GetOffscreenImage();
  // The stored rendering loses its ink: only a target that draws the strokes again shows the line.
  own->DestroyAllBlock();
  // The target has the layer's own 600 dpi, so the emptied stored image is what shows.
  QvTestImage same = QvNewTestImage(32, 300, 200, 600);
  f.layer->Render(same.get(), nullptr, Info(UCRect(0, 0, 300, 200)));
  EXPECT_FALSE(Inked(same.get(), 100, 20));

  QvTestImage fine = QvNewTestImage(32, 600, 400, 1200);
  f.layer->Render(fine.get(), nullptr, Info(UCRect(0, 0, 600, 400)));
  // Row 20 has its centre at 20.5 layer pixels, which is 41 at twice the resolution.
  EXPECT_TRUE(Inked(fine.get(), 100, 41));
  EXPECT_FALSE(Inked(fine.get(), 100, 120));
  EXPECT_EQ(f.layer->GetOffscreenImage(), own);
  EXPECT_EQ(f.layer->GetOffset(), UCPoint(0, 0));

  // A scratch layer of the stroke preview shows what it holds at any resolution.
  f.layer->SetAsDummyLayer();
  QvTestImage dummy = QvNewTestImage(32, 600, 400, 1200);
  f.layer->Render(dummy.get(), nullptr, Info(UCRect(0, 0, 600, 400)));
  EXPECT_FALSE(Inked(dummy.get(), 100, 41));
}

TEST(QVVectorV4Layer, CentreLinesOnlyOnAPlainViewWithTheSettingOrASelection) {
  Fixture f(2, 64, 64);
  QVVStroke *a = Line(*f.layer, 4, 60, 10);
  Line(*f.layer, 4, 60, 40);
  QVFakePageView view(&f.page);
  // Each call starts from a zeroed bitmap, so earlier lines cannot leak in. Three rows at column
  // 30 are searched, because a thin line may fall just beside the expected row; the fourth byte is
  // ignored.
  const auto drawn = [&](int y) {
    QVBitmap bitmap;
    bitmap.Create(64, 64, 32);
    std::memset(bitmap.GetBaseAddress(), 0, static_cast<size_t>(bitmap.GetRowBytes()) * 64);
    f.layer->BitmapRender(&bitmap, &view, UCRect(0, 0, 64, 64));
    for (int yy = y - 1; yy <= y + 1; ++yy) {
      const unsigned char *p = bitmap.GetBaseAddress() + yy * bitmap.GetRowBytes() + 30 * 4;
      if (p[0] | p[1] | p[2]) return true;
    }
    return false;
  };
  SetCenterLine(0);
  EXPECT_FALSE(drawn(10));
  SetCenterLine(1);
  EXPECT_TRUE(drawn(10));
  EXPECT_TRUE(drawn(40));
  // A view mode other than 0 suppresses the lines, and so does a hidden layer.
  view.m_viewMode = 0x100;
  EXPECT_FALSE(drawn(10));
  view.m_viewMode = 0;
  f.layer->SetVisibility(0);
  EXPECT_FALSE(drawn(10));
  f.layer->SetVisibility(1);
  SetCenterLine(0);
  // With the setting off, the stroke's mark and the layer's flag are both set, and only the marked
  // stroke at row 10 shows.
  a->type |= QVV_SELECTED;
  f.layer->SetVectorSelect(1);
  EXPECT_TRUE(drawn(10));
  EXPECT_FALSE(drawn(40));
  f.layer->ClearVectorSelect();
  EXPECT_EQ(a->type & QVV_SELECTED, 0u);
  EXPECT_FALSE(drawn(10));
}

TEST(QVVectorV4Layer, CentreLinesOnAViewLieOverTheirStrokesWhereverTheViewShowsThem) {
  Fixture f(2, 64, 64);
  Line(*f.layer, 4, 60, 10);
  SetCenterLine(1);
  // The layer moved 20 page pixels down, shown at half size.
  const double o = f.page.GetPageInfo()->GetOffsetResolution() / 600;
  // Offsets have a resolution of their own: o is the number of offset units per page pixel at 600
  // dpi.
  f.layer->SetOffset(UCPoint(0, static_cast<int32_t>(20 * o)));
  QVFakePageView view(&f.page, 2048);
  QVBitmap bitmap;
  bitmap.Create(64, 64, 32);
  std::memset(bitmap.GetBaseAddress(), 0, static_cast<size_t>(bitmap.GetRowBytes()) * 64);
  f.layer->BitmapRender(&bitmap, &view, UCRect(0, 0, 64, 64));
  const auto drawnNear = [&](int x, int y) {
    for (int yy = y - 1; yy <= y + 1; ++yy) {
      const unsigned char *p = bitmap.GetBaseAddress() + yy * bitmap.GetRowBytes() + x * 4;
      if (p[0] | p[1] | p[2] | p[3]) return true;
    }
    return false;
  };
  // Layer row 10 is page row 30, window row 15.
  EXPECT_TRUE(drawnNear(15, 15));
  // Ink at row 30 would mean that the view's scale was missed, ink at row 10 that both offset and
  // scale were.
  EXPECT_FALSE(drawnNear(30, 30));
  EXPECT_FALSE(drawnNear(30, 10));
  SetCenterLine(0);
}

TEST(QVVectorV4Layer, CentreLinesIntoAnImageFollowTheTargetResolution) {
  Fixture f(2, 64, 64);
  Line(*f.layer, 4, 60, 10);
  for (double dpi : {600.0, 1200.0}) {
    const int k = dpi == 600 ? 1 : 2;
    QvTestImage target = QvNewTestImage(32, 64 * k, 64 * k, dpi);
    f.layer->RenderCenterLine(target.get(), nullptr, Info(UCRect(0, 0, 64 * k, 64 * k)));
    // The comparison value comes from row 40, away from the line, so the test does not depend on
    // what an empty pixel reads as. At 1200 dpi the line's centre is 10.5 * 2 = 21, within the
    // rows 19 to 22 searched below.
    const uint32_t away = QvGetRaw(target.get(), 30 * k, 40 * k);
    bool near = false;
    for (int y = 10 * k - 1; y <= 10 * k + 2; ++y) near = near || QvGetRaw(target.get(), 30 * k, y) != away;
    EXPECT_TRUE(near) << dpi;
  }
  f.layer->SetVisibility(0);
  QvTestImage hidden = QvNewTestImage(32, 64, 64, 600);
  f.layer->RenderCenterLine(hidden.get(), nullptr, Info(UCRect(0, 0, 64, 64)));
  EXPECT_FALSE(hidden->IsBlockExist());
}

TEST(QVVectorV4Layer, GrowingRightKeepsStrokesAndDrawsOnlyTheNewBand) {
  Fixture f(2, 300, 200);
  Line(*f.layer, 10, 100, 20);
  f.layer->DrawOffscreen(UCRect(0, 0, 300, 200), nullptr);
  // Ink that no stroke explains: kept where nothing is redrawn.
  QvPutRaw(f.layer->GetOffscreenImage(), 200, 100, 3);
  Line(*f.layer, 250, 290, 150);  // not drawn yet: the old area keeps showing without it
  // Growing from 300 to 700 gives a zero shift, so only columns 300 to 699 are drawn. The second
  // line lies at 250 to 290 and stays missing from the image, although the store has it.
  const UCPoint shift = f.layer->ExtensionOffscr(UCRect(0, 0, 700, 200), UCPoint(0, 0));
  EXPECT_EQ(shift, UCPoint(0, 0));
  EXPECT_EQ(f.layer->GetWidth(), 700);
  const UCRect bound = f.layer->GetDataBase()->GetStroke().GetHead()->bound;
  EXPECT_LT(bound.left, 10 * 16 + 8);
  EXPECT_TRUE(Inked(f.layer->GetOffscreenImage(), 200, 100));
  EXPECT_FALSE(Inked(f.layer->GetOffscreenImage(), 270, 150));
  EXPECT_GE(f.layer->GetSearch()->GetImageSize().cx, 700 * 16);

  // Growing left moves the strokes by the shift and draws the new left band, where a stroke that
  // reached out of the old image now shows.
  Fixture g(2, 300, 200);
  // Starts 40 pixels outside the image, on ground that only the growth to the left uncovers.
  Line(*g.layer, -40, 100, 20);
  const UCPoint left = g.layer->ExtensionOffscr(UCRect(-50, 0, 300, 200), UCPoint(0, 0));
  ASSERT_LT(left.x, 0);
  // With a shift of -64, for instance, the tail moves from pixel 100 to 164, or 164 * 16 + 8 =
  // 2632 units.
  EXPECT_EQ(g.layer->GetDataBase()->GetStroke().GetHead()->tailPoint.x, (100 - left.x) * 16 + 8);
  // Old column -20 is in the new band and shows the line; old column 50 was never drawn and stays
  // empty.
  EXPECT_TRUE(Inked(g.layer->GetOffscreenImage(), -left.x - 20, 20));
  EXPECT_FALSE(Inked(g.layer->GetOffscreenImage(), -left.x + 50, 20));
}

TEST(QVVectorV4Layer, CopiesTakeTheStrokesAndWhiteModeLeavesWhiteOut) {
  Fixture f(32, 100, 100);
  Line(*f.layer, 10, 90, 20);
  Line(*f.layer, 10, 90, 60, 0xFFFFFFFF);
  f.layer->DrawOffscreen(UCRect(0, 0, 100, 100), nullptr);
  QvPutRaw(f.layer->GetOffscreenImage(), 50, 90, 0xFF000000);  // not from a stroke
  f.layer->SetVectorSelect(1);

  std::unique_ptr<QVLayer> plain(f.layer->CopyLayer(1, &f.page, 0, 0));
  auto *p = dynamic_cast<QVVectorV4Layer *>(plain.get());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetDataBase()->GetStroke().GetCount(), 2);
  EXPECT_EQ(p->GetDataBase()->GetLayer(), p);
  EXPECT_EQ(p->IsVectorSelect(), 1);
  // Same resolution and place: the copied image is not redrawn.
  EXPECT_EQ(QvGetRaw(p->GetOffscreenImage(), 50, 90), 0xFF000000u);

  std::unique_ptr<QVLayer> white(f.layer->CopyLayer(1, &f.page, 1, 0));
  auto *w = dynamic_cast<QVVectorV4Layer *>(white.get());
  ASSERT_NE(w, nullptr);
  // The white stroke is not in the copy. The stray pixel at row 90 is gone as well, because white
  // mode draws the image again from strokes alone.
  EXPECT_EQ(w->GetDataBase()->GetStroke().GetCount(), 1);
  EXPECT_TRUE(Inked(w->GetOffscreenImage(), 50, 20));
  EXPECT_FALSE(Inked(w->GetOffscreenImage(), 50, 90));

  // White pixels of the image cut the strokes that cross them.
  for (int y = 16; y < 25; ++y)
    for (int x = 40; x < 60; ++x) QvPutRaw(f.layer->GetOffscreenImage(), x, y, 0xFFFFFFFF);
  std::unique_ptr<QVLayer> cut(f.layer->CopyLayer(1, &f.page, 1, 0));
  auto *c = dynamic_cast<QVVectorV4Layer *>(cut.get());
  ASSERT_NE(c, nullptr);
  // The white patch spans columns 40 to 59 and the full thickness of the line, so the black stroke
  // becomes two pieces, one on each side. With the white stroke left out, the count is 2.
  EXPECT_EQ(c->GetDataBase()->GetStroke().GetCount(), 2);
  EXPECT_FALSE(Inked(c->GetOffscreenImage(), 50, 20));
  EXPECT_TRUE(Inked(c->GetOffscreenImage(), 20, 20));
  EXPECT_TRUE(Inked(c->GetOffscreenImage(), 80, 20));

  std::unique_ptr<QVLayer> empty(f.layer->CopyLayer(0, &f.page, 0, 0));
  auto *e = dynamic_cast<QVVectorV4Layer *>(empty.get());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetDataBase()->GetStroke().GetCount(), 0);
}

// A black line partly painted over by a white stroke, as a person corrects ink: a copy that leaves white
// out keeps the black hidden where the white lay, at the depths a vector layer is drawn in.
TEST(QVVectorV4Layer, ACopyLeavingWhiteOutKeepsWhatTheWhiteHid) {
  for (int antiAlias : {0, 1}) {
    // The 2-bit request gives a 2-bit layer with the switch off and a 16-bit one with it on.
    Fixture f(2, 100, 100, antiAlias);
    SCOPED_TRACE(f.layer->GetBitCount());
    Line(*f.layer, 10, 90, 20);
    QVVec4DataBase *store = f.layer->GetDataBase();
    PEN_HEAD_STRUCT ph{};
    ph.ratio = 1;
    // A vertical stroke at column 50 from row 5 to 40, wide enough to hide the line there while
    // columns 20 and 80 stay clear of it.
    const UCPoint a(50 * 16 + 8, 5 * 16), b(50 * 16 + 8, 40 * 16);
    // The sub colour, white, as a pen drawing in it leaves the stroke.
    QVVStroke *white = store->AddStroke(QVV_STRAIGHT | QVV_NO_LINESCALE | QVV_WHITE_2BIT, store->AddPenHead(&ph), 8 * 16,
                                        0xFFFFFFFF, nullptr);
    white->AddCurve(a, (a + b) / 2);
    white->SetTailPoint(b);
    white->RecalcRect();
    f.layer->GetSearch()->AddStrokeDirect(white);
    f.layer->DrawOffscreen(UCRect(0, 0, 100, 100), nullptr);
    ASSERT_TRUE(Inked(f.layer->GetOffscreenImage(), 50, 20));  // white paint over the line

    std::unique_ptr<QVLayer> made(f.layer->CopyLayer(1, &f.page, 1, 0));
    auto *copy = dynamic_cast<QVVectorV4Layer *>(made.get());
    ASSERT_NE(copy, nullptr);
    // Black ink: the 2-bit code 3, or a covered 16-bit pixel of a dark gray.
    const auto black = [&](int x, int y) {
      // In 16-bit pixels the low byte is coverage and the next one gray, so white paint, though
      // covered, fails the 128 limit.
      const uint32_t v = QvGetRaw(copy->GetOffscreenImage(), x, y);
      return copy->GetBitCount() == 2 ? v == 3 : (v & 0xFF) != 0 && ((v >> 8) & 0xFF) < 128;
    };
    EXPECT_FALSE(black(50, 20)) << "the hidden black came back";
    EXPECT_TRUE(black(20, 20));
    EXPECT_TRUE(black(80, 20));
  }
}

TEST(QVVectorV4Layer, DeleteAllDataEmptiesStoreAndIndexButNotTheImage) {
  // Both forms must leave the store and index empty and usable: 1 sets them up anew, 0 only
  // empties them.
  for (int reset : {0, 1}) {
    Fixture f(2);
    Line(*f.layer, 10, 100, 20);
    f.layer->DrawOffscreen(UCRect(0, 0, 300, 200), nullptr);
    f.layer->DeleteAllData(reset);
    EXPECT_EQ(f.layer->GetDataBase()->GetStroke().GetCount(), 0) << reset;
    EXPECT_EQ(f.layer->GetDataBase()->GetPenHead().GetCount(), 0);
    EXPECT_EQ(f.layer->GetSearch()->GetBlockStroke(0, 0).GetCount(), 0);
    // The old ink stays until the next DrawOffscreen, which also wipes it from the rectangle, as
    // the last check shows.
    EXPECT_TRUE(Inked(f.layer->GetOffscreenImage(), 50, 20));
    Line(*f.layer, 10, 100, 50);  // usable again
    f.layer->DrawOffscreen(UCRect(0, 0, 300, 200), nullptr);
    EXPECT_TRUE(Inked(f.layer->GetOffscreenImage(), 50, 50));
    EXPECT_FALSE(Inked(f.layer->GetOffscreenImage(), 50, 20));
  }
}

TEST(QVVectorV4Layer, ResetSizeMovesStrokesAndRemembersTheMove) {
  Fixture f(2, 300, 200);
  Line(*f.layer, 10, 100, 20);
  f.layer->SetOffset(UCPoint(40, 60));
  f.layer->InitOrgOffset();
  UCPoint offset;
  UCRect rect;
  f.layer->GetOrgOffset(offset, rect);
  EXPECT_EQ(offset, UCPoint(40, 60));
  EXPECT_EQ(rect, UCRect(0, 0, 300, 200));
  // The strokes move by (5, 10) pixels, so the line goes from row 20 to 30, and column 55 lies
  // within its new span of 15 to 105. The last point replaces the layer's offset and moves no
  // stroke.
  f.layer->ResetSize(400, 250, UCPoint(5, 10), UCPoint(-8, 2));
  EXPECT_EQ(f.layer->GetSize(), UCSize(400, 250));
  EXPECT_EQ(f.layer->GetOffscreenImage()->GetWidth(), 400);
  f.layer->GetOrgOffset(offset, rect);
  EXPECT_EQ(offset, UCPoint(-8, 2));
  EXPECT_EQ(rect, UCRect(0, 0, 400, 250));
  EXPECT_TRUE(Inked(f.layer->GetOffscreenImage(), 55, 30));
  EXPECT_FALSE(Inked(f.layer->GetOffscreenImage(), 55, 20));
}

TEST(QVVectorV4Layer, LayerFileRoundTripsInBothByteOrdersAndRefusesDamage) {
  for (uint32_t order : {4u, 8u}) {
    Fixture f(2);
    QVMain::GetMain()->SetEndianMode(order, 0);
    QVMain::GetMain()->SetEndianMode(order, 1);
    Line(*f.layer, 10, 100, 20, 0xFF102030);
    Line(*f.layer, 30, 250, 150);
    f.layer->DrawOffscreen(UCRect(0, 0, 300, 200), nullptr);
    f.layer->SetSerializeVersion(0x500);
    auto out = qvStoringArchive(order);
    f.layer->Write(*out);
    const QVBytes bytes = qvStoredBytes(*out);

    auto in = qvLoadingArchive(bytes, order);
    std::unique_ptr<QVLayer> read(QVLayer::CreateLayer(*in, &f.page, 0));
    auto *back = dynamic_cast<QVVectorV4Layer *>(read.get());
    ASSERT_NE(back, nullptr) << order;
    back->Read(*in);
    ASSERT_NE(back->GetDataBase(), nullptr);
    EXPECT_EQ(back->GetDataBase()->GetStroke().GetCount(), 2);
    EXPECT_EQ(back->GetDataBase()->GetStroke().GetHead()->color, 0xFF102030u);
    EXPECT_EQ(back->GetDataBase()->GetLayer(), back);
    EXPECT_GE(back->GetSearch()->GetImageSize().cx, 300 * 16);
    // WriteSelf stores no index; reading rebuilds it, so both strokes must be found in its first
    // block again.
    EXPECT_EQ(back->GetSearch()->GetBlockStroke(0, 0).GetCount(), 2);
    EXPECT_TRUE(UCVOffscreen::IsEqual(back->GetOffscreenImage(), f.layer->GetOffscreenImage()));
    // The class sections match byte for byte (the header takes a new layer id).
    const auto section = [order](QVVectorV4Layer &l) {
      auto ar = qvStoringArchive(order);
      l.WriteSelf(*ar);
      return qvStoredBytes(*ar);
    };
    EXPECT_TRUE(section(*back) == section(*f.layer));

    // Cut short inside the stroke store, the file is refused.
    const QVBytes cut(bytes.begin(), bytes.end() - 40);
    QVVectorV4Layer damaged;
    damaged.SetPageDocument(&f.page);
    auto bad = qvLoadingArchive(cut, order);
    // The read has to fail with a nonzero error code rather than return normally with part of the
    // strokes.
    EXPECT_NE(qvErrorOf([&] { damaged.Read(*bad); }), 0);
  }
}

}  // namespace

}  // namespace qvvectorv4layer_test
