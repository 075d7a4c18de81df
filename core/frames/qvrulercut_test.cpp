#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "common/base/ucmessagebox.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/frames/qvrulerfunction.h"

namespace qvrulercut_test {

struct Mixin : QVRulerFunction {
  Mixin() { CreateRulerObject(600); }
  int refreshes = 0;
  int RefreshRulerImage() override { return ++refreshes; }
};

QVRulerObject *Frame(std::vector<UCPointD> points) {
  auto *o = new QVRulerObject(0);
  for (const UCPointD &p : points) o->AddVertex(p);
  o->SetClosed(1);
  return o;
}

QVRulerObject *Square(double x, double y, double side) {
  return Frame({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}});
}

UCTArray<UCPointD> Line(std::vector<UCPointD> points) {
  UCTArray<UCPointD> out;
  for (const UCPointD &p : points) out.Add(p);
  return out;
}

int Cut(Mixin &m, const UCTArray<UCPointD> &line, int *alert = nullptr, double horz = 3, double vert = 5) {
  return m.CutRuler(line, UCLength(horz, 2, 600), UCLength(vert, 2, 600), 0, UCLength(1, 2, 600), 1, alert, -1);
}

TEST(CuttingPanels, StraightCutsLeaveTheGapOfTheirDirection) {
  QVTestMain main;
  struct Case {
    const char *name;
    std::vector<UCPointD> line;
    double half;  // half the gap in ruler units
    bool horizontal;
  } cases[] = {
      {"horizontal cut, vertical gap", {{-1000, 4800}, {10600, 4800}}, 945, true},  // 5 mm
      {"vertical cut, horizontal gap", {{4800, -1000}, {4800, 10600}}, 567, false},  // 3 mm
  };
  for (const Case &c : cases) {
    Mixin m;
    m.AddRulerObject(Square(0, 0, 9600));
    EXPECT_EQ(Cut(m, Line(c.line)), 1) << c.name;
    ASSERT_EQ(m.GetRulerCount(), 2) << c.name;
    EXPECT_EQ(m.refreshes, 1);
    const UCRectD a = m.GetRulerObject(0)->GetBoundingBox(), b = m.GetRulerObject(1)->GetBoundingBox();
    if (c.horizontal) {
      EXPECT_NEAR(a.bottom - 1, 4800 - c.half, 0.01) << c.name;
      EXPECT_NEAR(b.top, 4800 + c.half, 0.01) << c.name;
    } else {
      EXPECT_NEAR(std::min(a.right, b.right) - 1, 4800 - c.half, 0.01) << c.name;
      EXPECT_NEAR(std::max(a.left, b.left), 4800 + c.half, 0.01) << c.name;
    }
    EXPECT_EQ(m.GetRulerObject(0)->GetVertexCount(), 4) << c.name;
    EXPECT_TRUE(m.GetRulerObject(1)->IsClosed());
    EXPECT_EQ(m.GetHorzGap(), main->m_horzFrameGap.GetAs(2)) << "the gaps are the mixin's again";
  }
}

TEST(CuttingPanels, FortyFiveDegreesCountsAsVertical) {
  QVTestMain main;
  for (double dy : {9600.0, 9600 / 1.005}) {
    Mixin m;
    m.AddRulerObject(Square(0, 0, 9600));
    // Clear of the corners, so each piece meets the top side once.
    ASSERT_EQ(Cut(m, Line({{1400, -1000 * dy / 9600}, {13000, 10600 * dy / 9600}})), 1);
    // Where the pieces meet the top side lies the gap, seen along the side.
    std::vector<double> xs;
    for (int i = 0; i < 2; ++i)
      for (int v = 0; v < m.GetRulerObject(i)->GetVertexCount(); ++v) {
        const UCPointD p = m.GetRulerObject(i)->GetPoint(v);
        if (std::fabs(p.y) < 1e-6 && p.x > 0 && p.x < 9600) xs.push_back(p.x);
      }
    ASSERT_EQ(xs.size(), 2u) << dy;
    const double along = std::fabs(xs[0] - xs[1]) * std::sin(std::atan2(dy, 9600));
    EXPECT_NEAR(along, 1134, 1) << "the horizontal gap, 3 mm";
  }
}

TEST(CuttingPanels, ACutEndingInsideAFrameLeavesItWhole) {
  QVTestMain main;
  Mixin m;
  m.AddRulerObject(Square(0, 0, 9600));
  m.AddRulerObject(Square(20000, 0, 9600));
  EXPECT_EQ(Cut(m, Line({{4800, 4800}, {31000, 4800}})), 1);
  ASSERT_EQ(m.GetRulerCount(), 3);
  EXPECT_EQ(m.GetRulerObject(0)->GetBoundingBox().right, 9601) << "the first frame stays as it was";
  EXPECT_EQ(Cut(m, Line({{4800, 4800}, {5000, 4800}})), 0);
  EXPECT_EQ(m.GetRulerCount(), 3);
}

TEST(CuttingPanels, CrossingsThroughAVertexCountOnce) {
  QVTestMain main;
  Mixin m;
  m.AddRulerObject(Frame({{4800, 0}, {9600, 4800}, {4800, 9600}, {0, 4800}}));
  // One offset line runs through the top and bottom vertices.
  EXPECT_EQ(Cut(m, Line({{4800 - 567, -1000}, {4800 - 567, 10600}})), 1);
  ASSERT_EQ(m.GetRulerCount(), 2);
  EXPECT_EQ(m.GetRulerObject(0)->GetVertexCount(), 3);
  EXPECT_EQ(m.GetRulerObject(1)->GetVertexCount(), 3);
}

int g_boxes = 0;
int CountBox(HWND, const char *, const char *, UINT) {
  ++g_boxes;
  return IDOK;
}

TEST(CuttingPanels, AZigzagOverAFrameWarnsOnceAndCutsNothing) {
  QVTestMain main;
  const UCMessageBoxProc old = ucSetMessageBoxProc(CountBox);
  g_boxes = 0;
  Mixin m;
  m.AddRulerObject(Square(0, 0, 9600));
  m.AddRulerObject(Square(0, 20000, 9600));
  const auto zigzag = Line({{1000, -1000}, {3000, 1000}, {5000, -1000}, {7000, 1000}, {7000, 21000},
                            {5000, 19000}, {3000, 21000}, {1000, 19000}});
  int alert = 1;
  EXPECT_EQ(Cut(m, zigzag, &alert), 0);
  EXPECT_EQ(g_boxes, 1);
  EXPECT_EQ(alert, 0);
  EXPECT_EQ(m.GetRulerCount(), 2);
  EXPECT_EQ(Cut(m, zigzag, &alert), 0);
  EXPECT_EQ(g_boxes, 1) << "the caller's flag says it was shown";
  ucSetMessageBoxProc(old);
}

TEST(CuttingPanels, NoGapIsAHundredthOfAMillimetre) {
  QVTestMain main;
  Mixin m;
  m.AddRulerObject(Square(0, 0, 9600));
  ASSERT_EQ(Cut(m, Line({{-1000, 4800}, {10600, 4800}}), nullptr, 0, 0), 1);
  // 0.01 mm is 3.8 ruler units, taken whole.
  EXPECT_EQ(m.GetRulerObject(0)->GetBoundingBox().bottom - 1, 4798);
  EXPECT_EQ(m.GetRulerObject(1)->GetBoundingBox().top, 4802);
}

TEST(CuttingPanels, PiecesKeepTheLineSettingsUnlessAsked) {
  QVTestMain main;
  for (int set : {0, 1}) {
    Mixin m;
    QVRulerObject *frame = m.AddRulerObject(Square(0, 0, 9600));
    frame->SetLineWidth(UCLength(2, 2, 600));
    frame->SetLineDitch(1, UCLength(3, 2, 600));
    ASSERT_EQ(m.CutRuler(Line({{-1000, 4800}, {10600, 4800}}), UCLength(3, 2, 600), UCLength(5, 2, 600), set,
                         UCLength(0.5, 2, 600), 0, nullptr, 0),
              1);
    EXPECT_EQ(m.refreshes, 0);
    for (int i = 0; i < 2; ++i) {
      EXPECT_DOUBLE_EQ(m.GetRulerObject(i)->GetLineWidth().GetAs(2), set ? 0.5 : 2) << set;
      EXPECT_EQ(m.GetRulerObject(i)->IsDoubleLine(), 1);
    }
  }
}

TEST(CuttingPanels, GuideLinesLeaveAFrameAtTheirFirstCrossings) {
  auto square = std::unique_ptr<QVRulerObject>(Square(0, 0, 100));
  _CROSSPOINTINFO info;
  info.start0 = UCPointD(50, 50);
  info.end0 = UCPointD(50, -50);
  info.start1 = UCPointD(50, 50);
  info.end1 = UCPointD(150, 50);
  QVRulerFunction::GetCrossPointInfo(square.get(), 1, UCPointD(50, 50), &info);
  EXPECT_EQ(info.edge0, 0);
  EXPECT_EQ(info.point0, UCPointD(50, 0));
  EXPECT_EQ(info.distance0, 50);
  EXPECT_EQ(info.edge1, 1);
  EXPECT_EQ(info.point1, UCPointD(100, 50));
  // As lines the guides reach twice as far.
  _CROSSPOINTINFO lines;
  lines.start0 = UCPointD(50, 50);
  lines.end0 = UCPointD(50, 30);
  lines.start1 = UCPointD(500, 500);
  lines.end1 = UCPointD(600, 500);
  QVRulerFunction::GetCrossPointInfo(square.get(), 0, UCPointD(50, 50), &lines);
  EXPECT_EQ(lines.edge0, -1) << "twice 20 units falls short of the side";
  lines.end0 = UCPointD(50, 20);
  QVRulerFunction::GetCrossPointInfo(square.get(), 0, UCPointD(50, 50), &lines);
  EXPECT_EQ(lines.edge0, 0);
}

// The base frame.

struct PageSetUp {
  const char *name;
  int wp, hp, dimension, structure, merge, mergeDitch, ew, eh, ox, oy, tw, right, choice;
  std::vector<UCRect> frames;  // page pixels
};

TEST(BaseFrame, FollowsTheInnerFrameOfEveryPageSetUp) {
  QVTestMain main;
  const PageSetUp setups[] = {
      {"no inner frame", 2000, 1400, 0, 0, 0, 0, 800, 1200, 10, 20, 900, 0, 1, {{0, 0, 2000, 1400}}},
      {"single left page", 1000, 1400, 1, 1, 0, 0, 800, 1200, 10, 20, 900, 0, 0, {{110, 120, 910, 1320}}},
      {"single right page", 1000, 1400, 1, 1, 0, 0, 800, 1200, 10, 20, 900, 1, 0, {{90, 120, 890, 1320}}},
      {"spread, both pages", 2001, 1400, 1, 0, 0, 0, 800, 1200, 10, 20, 900, 0, 0,
       {{110, 80, 910, 1280}, {1090, 80, 1890, 1280}}},
      {"spread, left page", 2001, 1400, 1, 0, 0, 0, 800, 1200, 10, 20, 900, 0, 1, {{110, 80, 910, 1280}}},
      {"spread, right page", 2001, 1400, 1, 0, 0, 0, 800, 1200, 10, 20, 900, 0, 2, {{1090, 80, 1890, 1280}}},
      {"merged crop marks", 2000, 1400, 1, 0, 1, 30, 800, 1200, 10, 20, 900, 0, 1, {{130, 120, 1870, 1280}}},
      {"merge switch 2", 2000, 1400, 1, 0, 2, 30, 800, 1200, 10, 20, 900, 0, 0, {{160, 120, 1840, 1280}}},
  };
  auto px = [](double v) { return UCLength(v, 0, 600); };
  for (const PageSetUp &s : setups) {
    QVPageDocument page;
    QVPageInfo *info = page.GetPageInfo();
    info->SetBaseResolution(600);
    info->SetStructure(s.structure, 0);
    info->SetPageSize(px(s.wp), px(s.hp));
    info->EnableDimension(s.dimension);
    info->SetEdgeWidth(px(s.ew));
    info->SetEdgeHeight(px(s.eh));
    info->SetEdgeOffsetX(px(s.ox));
    info->SetEdgeOffsetY(px(s.oy));
    info->SetTombowWidth(px(s.tw));
    info->SetTombowMerge(s.merge, px(s.mergeDitch));
    if (s.right) info->SetRightPage();
    else info->SetLeftPage();
    Mixin m;
    m.GetRuler()->GetDataBase()->AddObject(Square(1, 1, 5));  // others are left alone
    m.CreateBaseFrame(&page, s.choice);
    ASSERT_EQ(m.GetRulerCount(), 1 + static_cast<int>(s.frames.size())) << s.name;
    for (size_t f = 0; f < s.frames.size(); ++f) {
      const QVRulerObject *o = m.GetRulerObject(1 + static_cast<int>(f));
      const UCRect &r = s.frames[f];
      ASSERT_EQ(o->GetVertexCount(), 4) << s.name;
      EXPECT_EQ(o->GetPoint(0), UCPointD(r.left * 16.0, r.top * 16.0)) << s.name;
      EXPECT_EQ(o->GetPoint(2), UCPointD(r.right * 16.0, r.bottom * 16.0)) << s.name;
      EXPECT_EQ(o->IsClosed(), 1);
      EXPECT_DOUBLE_EQ(o->GetLineWidth().GetAs(2), 1);
      EXPECT_EQ(o->IsDoubleLine(), 0);
      EXPECT_DOUBLE_EQ(o->GetLineDitch().GetAs(2), 5);
    }
  }
}

}  // namespace qvrulercut_test
