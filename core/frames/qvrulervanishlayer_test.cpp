/*
 * Checks the older ruler layers from creation to conversion: the default points, the archive
 * format with damaged input, the drawing over a view, and the ruler object each kind turns into.
 * The fixture supplies one page, and Made builds a layer of a given kind on it through the
 * registered factory. Expected positions are in ruler units, 9600 to the inch, so they follow from
 * the page size.
 */
#include "core/frames/qvrulervanishlayer.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvrulerguide.h"
#include "core/frames/qvrulervanish.h"
#include "core/layers/qvunknownlayer.h"
#include "core/render/testsupport/bitmaptest.h"
#include "core/render/testsupport/goldenpng.h"

namespace qvrulervanishlayer_test {

using L = QVRulerVanishLayer;

// A page of 8 x 10 inches at 600 dpi.
class OlderRulerLayers : public testing::Test {
 protected:
  OlderRulerLayers() { qvTestGeometry(page, 4800, 6000); }
  // Ownership is released only after the cast has succeeded. If the factory returns another class,
  // the first pointer still deletes the layer and the caller gets null.
  std::unique_ptr<L> Made(uint32_t kind) {
    std::unique_ptr<QVLayer> made(QVLayer::CreateLayer(kind, 0xFFFFFFFFu, &page, 0));
    auto *older = dynamic_cast<L *>(made.get());
    if (!older) return nullptr;
    made.release();
    older->Create(kind, UCString("older"));
    return std::unique_ptr<L>(older);
  }
  QVTestMain main;
  QVPageDocument page;
};

TEST_F(OlderRulerLayers, ANewPerspectiveLayerOnAnEightByTenInchPage) {
  auto l = Made(L::kPerspective);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->IsModifiable(), 0) << "the factory makes them read-only";
  EXPECT_EQ(l->GetResolution(), 9600);
  L::_VANISHPOINTINFO p[3];
  for (int i = 0; i < 3; ++i) l->GetVanishPointInfo(p[i], i);
  // Eight inches make 76800 units and ten make 96000, so the centre is (38400, 48000). The points
  // lie in the middle of the top, left and right edges.
  EXPECT_EQ(p[0].position, UCPointD(38400, 0));
  EXPECT_EQ(p[1].position, UCPointD(0, 48000));
  EXPECT_EQ(p[2].position, UCPointD(76800, 48000));
  ASSERT_EQ(p[0].throughPoints.size(), 2u);
  // One inch either side of the centre: 38400 - 9600 and 38400 + 9600. The side points instead
  // have theirs one and two inches below it.
  EXPECT_EQ(p[0].throughPoints[0].point, UCPointD(28800, 48000));
  EXPECT_EQ(p[0].throughPoints[1].point, UCPointD(48000, 48000));
  for (int i : {1, 2}) {
    EXPECT_EQ(p[i].throughPoints[0].point, UCPointD(38400, 57600));
    EXPECT_EQ(p[i].throughPoints[1].point, UCPointD(38400, 67200));
  }
  EXPECT_EQ(l->GetSnapPointCount(), 3);
  L::_THROUGHPOINTINFO centre;
  l->GetCenterPos(centre);
  EXPECT_EQ(centre.point, UCPointD(38400, 48000));

  // The other kinds leave the records empty; an unknown kind stays a perspective layer.
  auto focus = Made(L::kConcentrate);
  EXPECT_EQ(focus->GetLayerType(), L::kConcentrate);
  EXPECT_EQ(focus->GetSnapPointCount(), 0);
  L other;
  other.Create(0x1234, UCString("x"));
  EXPECT_EQ(other.GetLayerType(), L::kPerspective);
}

QVBytes Section(L &l) {
  auto out = qvStoringArchive(4);
  l.WriteSelf(*out);
  return qvStoredBytes(*out);
}

TEST_F(OlderRulerLayers, LayerFilesRoundTrip) {
  struct Case {
    uint32_t kind;
    const char *extension;
  } cases[] = {{L::kPerspective, "qrv"}, {L::kConcentrate, "qrc"}, {L::kParallel, "qrp"}};
  for (const Case &c : cases) {
    for (uint32_t order : {4u, 8u}) {
      SCOPED_TRACE(testing::Message() << c.extension << " " << order);
      auto l = Made(c.kind);
      UCString ext;
      l->GetExtension(ext);
      EXPECT_EQ(ext, c.extension);
      auto out = qvStoringArchive(order);
      l->Write(*out);
      const QVBytes bytes = qvStoredBytes(*out);
      auto in = qvLoadingArchive(bytes, order);
      std::unique_ptr<QVLayer> back(QVLayer::CreateLayer(*in, &page, 0));
      ASSERT_TRUE(back);
      back->Read(*in);
      auto *b = dynamic_cast<L *>(back.get());
      ASSERT_TRUE(b);
      EXPECT_EQ(b->GetLayerType(), c.kind);
      L::_VANISHPOINTINFO p;
      b->GetVanishPointInfo(p, 2);
      L::_VANISHPOINTINFO want;
      l->GetVanishPointInfo(want, 2);
      EXPECT_EQ(p.position, want.position);
      // The sizes agree because the layer read back was never given default points by Create;
      // otherwise reading would have added to them.
      EXPECT_EQ(p.throughPoints.size(), want.throughPoints.size());
      EXPECT_EQ(Section(*b), Section(*l)) << "the class section writes the same again";
    }
  }
}

TEST_F(OlderRulerLayers, ReadingAppendsThroughPointsAndRefusesDamage) {
  auto l = Made(L::kPerspective);
  const QVBytes good = Section(*l);
  auto again = Made(L::kPerspective);
  again->ReadSelf(*qvLoadingArchive(good, 4));
  L::_VANISHPOINTINFO p;
  again->GetVanishPointInfo(p, 1);
  // Two points come from Create and two from the archive, so index 2 is the first one read.
  ASSERT_EQ(p.throughPoints.size(), 4u);
  EXPECT_EQ(p.throughPoints[2].point, UCPointD(38400, 57600));

  // Every cut of the section, and a through-point count beyond the data, fails with an error.
  for (size_t n = 0; n + 1 < good.size(); n += 5) {
    L back;
    EXPECT_THROW(back.ReadSelf(*qvLoadingArchive(QVBytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)), 4)),
                 UCException)
        << n;
  }
  // Record 0's count sits behind the ruler layer's section, the section length, the centre (20 bytes)
  // and record 0's first fields (28 bytes).
  L empty;
  // An empty layer's class section is 4 + 20 + 96 + 8 = 128 bytes, so subtracting that leaves the
  // length of the base part, and the count sits 52 bytes further on. This needs the base part to
  // be equally long in the empty and the created layer.
  const size_t countAt = Section(empty).size() - (4 + 20 + 3 * 32 + 8) + 4 + 20 + 28;
  QVBytes bad = good;
  // With the low byte first this reads as 268435455 points, or over 5 billion bytes; with the high
  // byte first it is negative. ReadSelf refuses both.
  bad[countAt] = 0xFF, bad[countAt + 1] = 0xFF, bad[countAt + 2] = 0xFF, bad[countAt + 3] = 0x0F;
  L back;
  EXPECT_EQ(qvErrorOf([&] { back.ReadSelf(*qvLoadingArchive(bad, 4)); }), UC_ERR_FILE_FORMAT);
  // The records are still empty because ReadSelf fills local copies and assigns them only at the
  // end.
  L::_VANISHPOINTINFO untouched;
  back.GetVanishPointInfo(untouched, 0);
  EXPECT_TRUE(untouched.throughPoints.empty());
}

TEST_F(OlderRulerLayers, EachKindShowsOverTheViewOnly) {
  struct Case {
    uint32_t kind;
    const char *golden;
  } cases[] = {{L::kPerspective, "older_perspective.png"},
               {L::kConcentrate, "older_focus.png"},
               {L::kParallel, "older_parallel.png"}};
  QVFakePageView view(&page, 512);  // an eighth: the page is 600 x 750 view pixels
  for (const Case &c : cases) {
    auto l = Made(c.kind);
    l->SetMainColor(0x00FF6000u);
    QVBitmap b = qvFilledBitmap(800, 600, 32, 0);
    l->BitmapRender(&b, &view, UCRect(0, 0, 800, 600));
    qvExpectGoldenImage(qvPictureOf(b), c.golden);
    // A layer switched off must leave the bitmap exactly as it was filled, so a small one is
    // enough here.
    QVBitmap hidden = qvFilledBitmap(40, 40, 32, 0);
    l->SetVisibility(0);
    l->BitmapRender(&hidden, &view, UCRect(0, 0, 40, 40));
    EXPECT_EQ(qvPictureOf(hidden), qvPictureOf(qvFilledBitmap(40, 40, 32, 0))) << c.golden;
  }
}

// The frame-line dialogs hide the rulers of the page they reshape; the older guides still show. Only a view
// that holds back every ruler hides them.
TEST_F(OlderRulerLayers, GuidesShowThroughAFrameLinePreviewButNotWhileRulersAreHeldBack) {
  QVFakePageView view(&page, 512);
  // This stays 0 for the whole test, which shows that drawing does not depend on it. Only
  // m_rulerSuppressed changes between the two pictures.
  view.m_rulerVisible = 0;
  const QImage empty = qvPictureOf(qvFilledBitmap(800, 600, 32, 0));
  for (uint32_t kind : {L::kPerspective, L::kConcentrate, L::kParallel}) {
    auto l = Made(kind);
    l->SetMainColor(0x00FF6000u);
    view.m_rulerSuppressed = 0;
    QVBitmap shown = qvFilledBitmap(800, 600, 32, 0);
    l->BitmapRender(&shown, &view, UCRect(0, 0, 800, 600));
    EXPECT_NE(qvPictureOf(shown), empty) << kind;
    view.m_rulerSuppressed = 1;
    QVBitmap held = qvFilledBitmap(800, 600, 32, 0);
    l->BitmapRender(&held, &view, UCRect(0, 0, 800, 600));
    EXPECT_EQ(qvPictureOf(held), empty) << kind;
  }
}

TEST_F(OlderRulerLayers, EachKindBecomesARulerLayerWithOneRuler) {
  struct Case {
    uint32_t kind;
    int rulerKind;
  } cases[] = {{L::kPerspective, QVRulerVanishV3::kType},
               {L::kConcentrate, QVRulerConcentrateV3::kType},
               {L::kParallel, QVRulerParallelV3::kType}};
  for (const Case &c : cases) {
    QVUnknownLayer held;
    held.SetPageDocument(&page);
    held.SetOrgLayerType(c.kind);
    // The raw pointer is handed over with release(), so the temporary unique_ptr does not delete
    // the layer while the holder still refers to it.
    held.SetOrgLayer(Made(c.kind).release());
    QVLayerPtrArray out;
    held.ConvertCurrentlyLayer(out);
    ASSERT_EQ(out.GetSize(), 1);
    std::unique_ptr<QVLayer> ruler(out[0]);
    EXPECT_EQ(ruler->GetLayerType(), QVKIND_RULER);
    ASSERT_EQ(ruler->GetRulerCount(), 1);
    EXPECT_EQ(ruler->GetRulerObject(0)->GetType(), c.rulerKind);
    // The cast gives null for the other kinds, so these checks run for the perspective ruler only.
    // They show that the through points arrive as guides: the second is still two inches below the
    // centre, at 48000 + 19200 = 67200.
    if (auto *v = dynamic_cast<QVRulerVanishV3 *>(ruler->GetRulerObject(0))) {
      EXPECT_EQ(v->GetVanishCount(), 3);
      EXPECT_EQ(v->GetVanishPointInfoDirect(2)->position, UCPointD(76800, 48000));
      EXPECT_EQ(v->GetVanishPointInfoDirect(2)->guides.size(), 2u);
      EXPECT_EQ(v->GetVanishPointInfoDirect(2)->guides[1].points[0], UCPointD(38400, 67200));
    }
    if (auto *f = dynamic_cast<QVRulerConcentrateV3 *>(ruler->GetRulerObject(0))) {
      EXPECT_EQ(f->GetPoint(0), UCPointD(38400, 48000));
    }
  }
}

}  // namespace qvrulervanishlayer_test
