#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/frames/qvrulerobject.h"
#include "core/frames/qvruler.h"
#include "core/render/testsupport/bitmaptest.h"
#include "core/render/testsupport/goldenpng.h"
#include "platform/win/windriver.h"

namespace qvrulerdraw_test {

constexpr double kMm = 9600 / 25.4;  // ruler units

// The screen's own face, which the graduation numbers use, drawn with the fixture font.
void FixScreenFont() {
  static const bool done = [] {
    const char *root = std::getenv("QV_SOURCE_DIR");
    const std::string path = std::string(root ? root : ".") + "/platform/win/testdata/DejaVuSansMono.ttf";
    if (const char *name = winDriverAddFont(path.c_str())) winDriverSubstituteFace("MS UI Gothic", name);
    return true;
  }();
  (void)done;
}

class RulerDrawing : public testing::Test {
 protected:
  RulerDrawing() {
    FixScreenFont();
    page.GetPageInfo()->SetBaseResolution(600);
    page.GetPageInfo()->SetUnit(2);
    ruler.SetPageResolution(600);
    ruler.SetColor(0x00FF6000u);
    ruler.SetSelectColor(0x000000FFu);
    ruler.SetSelectLineColor(0x0000C0FFu);
    ruler.SetLockedColor(0x00808080u);
  }
  // A view of the page at scale word / 4096, its bitmap white.
  QVBitmap Draw(QVRulerObject &r, int scaleWord, int w, int h, uint32_t flags = 0, uint32_t tool = 0) {
    QVFakePageView view(&page, scaleWord);
    view.SetCurrentTool(tool);
    QVBitmap b = qvFilledBitmap(w, h, 32, 0xFF);
    ruler.DrawObject(&view, &b, &r, 255, flags, 0);
    return b;
  }
  // A straight 100 mm ruler starting 10 view pixels in, at view height y, for the scale.
  static std::unique_ptr<QVRulerObject> Straight(double scale, double y = 30) {
    auto r = std::make_unique<QVRulerObject>(0);
    const double x0 = 10 / scale * 16, y0 = y / scale * 16;
    r->AddVertex(UCPointD(x0, y0));
    r->AddVertex(UCPointD(x0 + 100 * kMm, y0));
    return r;
  }

  QVTestMain main;
  QVPageDocument page;
  QVRuler ruler;
};

TEST_F(RulerDrawing, AStraightRulerIsGraduatedInThePageUnit) {
  struct Case {
    int unit, scaleWord;
    const char *golden;
  } cases[] = {
      {2, 256, "ruler_mm_small.png"},  // 600 x 1/16: ticks, no numbers
      {2, 512, "ruler_mm.png"},        // 600 x 1/8 = 75: numbered 10 to 100
      {1, 512, "ruler_cm.png"},
      {3, 512, "ruler_inch.png"},
      {0, 512, "ruler_pixel.png"},
  };
  for (const Case &c : cases) {
    page.GetPageInfo()->SetUnit(c.unit);
    auto r = Straight(c.scaleWord / 4096.0);
    qvExpectGoldenImage(qvPictureOf(Draw(*r, c.scaleWord, 320, 60)), c.golden);
  }
}

TEST_F(RulerDrawing, WithoutGraduationsOnlyTheLineIsDrawn) {
  auto plain = Straight(0.125);
  QVBitmap line = qvFilledBitmap(320, 60, 32, 0xFF);
  line.DrawSegment(8, 28, 303, 28, 2, 0xFF000000u | ruler.GetColor(), 0);
  const auto same = [](const QVBitmap &a, const QVBitmap &b) {
    return std::memcmp(a.GetBaseAddress(), b.GetBaseAddress(), size_t(a.GetRowBytes()) * a.GetHeight()) == 0;
  };
  plain->SetDrawDivision(0);
  EXPECT_TRUE(same(Draw(*plain, 512, 320, 60), line));
  plain->SetDrawDivision(1);
  main->m_showRulerDivision = 0;
  EXPECT_TRUE(same(Draw(*plain, 512, 320, 60), line));
  main->m_showRulerDivision = 1;
  EXPECT_FALSE(same(Draw(*plain, 512, 320, 60), line));
  // Three vertices make a polyline, which never shows graduations.
  plain->AddVertex(plain->GetPoint(1) + UCPointD(0, 10 * kMm));
  QVBitmap poly = line;
  poly.DrawSegment(303, 28, 303, 58, 2, 0xFF000000u | ruler.GetColor(), 0);
  EXPECT_TRUE(same(Draw(*plain, 512, 320, 60), poly));
}

TEST_F(RulerDrawing, CurvesEllipsesAndSelectionsMatchTheirPictures) {
  for (uint32_t tool : {0u, QVTOOL_SELECT_OBJECT}) {
    QVRulerDataBase held;
    auto *curve = new QVRulerObject(1);
    held.AddObject(curve);
    for (UCPointD p : {UCPointD(10, 50), UCPointD(60, 5), UCPointD(110, 55), UCPointD(150, 10)})
      curve->AddVertex(UCPointD(p.x * 32, p.y * 32));
    curve->SelectLine(0, 1);
    curve->SelectVertex(2, 1);
    qvExpectGoldenImage(qvPictureOf(Draw(*curve, 2048, 160, 60, 0, tool)),
                        tool ? "ruler_curve_tool.png" : "ruler_curve.png");
  }

  QVRulerDataBase data;
  auto *ellipse = new QVRulerObject(1);
  data.AddObject(ellipse);
  for (int i = 0; i < 8; ++i) {
    const double t = M_PI / 4 * i;
    ellipse->AddVertex(UCPointD((80 + 60 * std::cos(t)) * 32, (40 + 30 * std::sin(t)) * 32));
  }
  ellipse->SetClosed(1);
  ellipse->SetEllipseAxis(0);
  const UCPointD corners[4] = {{20 * 32, 10 * 32}, {140 * 32, 10 * 32}, {140 * 32, 70 * 32}, {20 * 32, 70 * 32}};
  ellipse->CreateBoundHandle(corners);
  ellipse->SelectBoundHandle(1, 1);
  qvExpectGoldenImage(qvPictureOf(Draw(*ellipse, 2048, 160, 80, 0, QVTOOL_SELECT_OBJECT)), "ruler_ellipse.png");

  auto selected = Straight(0.125);
  selected->SetSelectID(1);
  qvExpectGoldenImage(qvPictureOf(Draw(*selected, 512, 320, 60, 1, QVTOOL_SELECT_OBJECT)), "ruler_selected.png");
}

TEST_F(RulerDrawing, ABadEllipseAxisIsClearedWhenDrawn) {
  QVRulerObject r(1);
  for (int i = 0; i < 4; ++i) r.AddVertex(UCPointD(i * 100.0, (i % 2) * 100.0));
  r.SetClosed(1);
  r.SetEllipseAxis(8);
  Draw(r, 4096, 40, 40);
  EXPECT_EQ(r.GetEllipseAxis(), -1);
  QVRulerObject hidden(0);
  hidden.AddVertex(UCPointD(0, 0));
  hidden.AddVertex(UCPointD(320, 320));
  hidden.SetVisible(0);
  const QVBitmap b = Draw(hidden, 4096, 40, 40);
  for (int i = 0; i < b.GetRowBytes() * 40; ++i) ASSERT_EQ(b.GetBaseAddress()[i], 0xFF);
}

}  // namespace qvrulerdraw_test
