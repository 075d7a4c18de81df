// The joint line tool on small fixtures: which gaps close, on raster and vector layers, inside the marked
// area only, and its settings.
#include "app/tools/jointlinetool.h"

#include <gtest/gtest.h>

#include "app/history/domanager.h"
#include "app/tools/testsupport/areagesture.h"
#include "app/tools/testsupport/pengesture.h"
#include "common/pref/ucpreferencefile.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4database.h"
#include "core/vector/qvvec4vjl.h"
#include "core/vector/qvvectorrjl.h"

namespace jointlinetool_test {

namespace {

// One layer with the tool set up on it. The joint width is 6 at 600 dpi, and the gaps in the tests
// are chosen around that limit.
struct Joint {
  AreaGesture g;
  QVLayer *layer = nullptr;
  CJointLineTool tool;
  CJointLineToolParam param;
  Joint(uint32_t kind, int bits, int areaKind, int width = 64, int height = 64) {
    layer = g.AddLayer(kind, bits, width, height);
    param.m_area.m_areaKind = areaKind;
    param.m_joint.m_jointWidth = UCLength(6, 0, 600);
    tool.SetParam(&param);
    tool.Initialize();
  }
  // param is declared after tool and so is destroyed first; the tool must let go of it before
  // that.
  ~Joint() { tool.SetParam(nullptr); }
  // A thin horizontal line from x0 to x1.
  void Line(int x0, int x1, int y) {
    layer->GetOffscreenImage()->DrawSegment2(x0, y, x1, y, 1, 0xFF000000u, 0, 0);
    g.page.handler->BackupLayer(layer, 1);
  }
  void Rectangle(int l, int t, int r, int b) {
    tool.OnLButtonDown(g.At(l, t));
    tool.OnLButtonDrag(g.At(r, b));
    tool.OnLButtonUp(g.At(r, b));
  }
  // Gives exactly 0 or 1, so the tests can compare it directly with their expected flags.
  int Ink(int x, int y) { return LayerByte(layer, x, y) > 0; }
};

TEST(JointLine, AGapJoinsWhenTheOutlinesLieCloserThanTheWidth) {
  // The joints lie on the background next to the ink, so a gap of g pixels leaves g - 2 between them.
  struct Case {
    // Against the width of 6, a gap of 7 leaves 5 and joins, while 8 leaves 6, which is not less
    // than the width. A gap of 2 leaves 0: both ends share the one background pixel between them.
    int gap;
    int joined;
  } cases[] = {{8, 0}, {7, 1}, {2, 1}, {11, 0}};
  for (const Case &c : cases) {
    Joint j(QVKIND_RASTER_V3, 8, CFilterToolParam::kRectangle);
    j.Line(5, 20, 30);
    j.Line(20 + c.gap, 55, 30);
    j.Rectangle(2, 2, 62, 62);
    // x = 21 is the first background pixel after the left line for each gap, so one probe serves
    // all the cases.
    EXPECT_EQ(j.Ink(21, 30), c.joined) << "gap " << c.gap;
    CDoManager *history = j.g.page.handler->GetDoManager();
    // A pass that joins nothing must not leave an empty undo step.
    EXPECT_EQ(history->GetCount(), c.joined) << "gap " << c.gap;
  }
}

TEST(JointLine, TheAreaBrushDraggedAlongTheGapJoinsIt) {
  for (int bits : {8, 2, 1}) {
    Joint j(QVKIND_RASTER_V3, bits, CFilterToolParam::kBrush);
    j.Line(5, 20, 30);
    j.Line(24, 55, 30);
    j.tool.OnLButtonDown(j.g.At(12, 30));
    // The stroke runs from x = 12 to 48 along the line, so the brush passes over both ends, at 20
    // and 24.
    for (int x = 14; x <= 48; x += 2) j.tool.OnLButtonDrag(j.g.At(x, 30));
    j.tool.OnLButtonUp(j.g.At(48, 30));
    EXPECT_EQ(j.Ink(22, 30), 1) << bits << " bits";
  }
}

TEST(JointLine, AnEndOutsideTheMaskIsNotJoined) {
  // The lasso's triangle holds the left line's end at (20, 30) but not the right one's at (25, 30).
  for (int covered = 0; covered < 2; ++covered) {
    Joint j(QVKIND_RASTER_V3, 8, CFilterToolParam::kLasso);
    j.Line(5, 20, 30);
    j.Line(25, 55, 30);
    // The third corner is (2, 60). At y = 30 the slanted side lies near x = 33 when far is 62, and
    // near x = 21.7 when it is 40, so only the wider triangle takes in the end at 25.
    const int far = covered ? 62 : 40;
    j.tool.OnLButtonDown(j.g.At(2, 2));
    j.tool.OnLButtonDrag(j.g.At(far, 2));
    j.tool.OnLButtonUp(j.g.At(2, 60));
    EXPECT_EQ(j.Ink(22, 30), covered) << covered;
  }
}

// Choice 2 is kept at both depths tried, 0 is kept at 32 bits but becomes 3 at 8 bits, and 1
// becomes 3 at either depth yet stays 1 on a 1-bit layer.
TEST(JointLine, JointColourPerDepth) {
  struct Case {
    int kind, bits, want;
  } cases[] = {{0, 8, 3}, {1, 8, 3}, {2, 8, 2}, {0, 32, 0}, {1, 32, 3}, {2, 32, 2}, {1, 1, 1}};
  for (const Case &c : cases)
    EXPECT_EQ(QVVectorRJL::AdjustJointColor(c.kind, c.bits), c.want) << c.kind << " on " << c.bits;
}

// The layer must be a vector layer, since the result of the cast is used unchecked.
int StrokeCount(QVLayer *layer) {
  auto *v = dynamic_cast<QVVectorV4Layer *>(layer);
  int n = 0;
  for (QVVStroke *s = v->GetDataBase()->GetStroke().GetHead(); s; s = s->next) ++n;
  return n;
}

TEST(JointLine, OnAVectorLayerTheJointIsOneStrokeUndoneInOneStep) {
  Joint j(QVKIND_VECTOR_V4, 8, CFilterToolParam::kRectangle, 300, 400);
  j.g.page.handler->BackupLayer(j.layer, 1);
  j.Line(5, 20, 30);
  j.Line(24, 55, 30);
  j.Rectangle(2, 2, 62, 62);
  // Line puts down pixels and no strokes, so the single stroke counted here is the joint itself.
  ASSERT_EQ(StrokeCount(j.layer), 1);
  QVVStroke *joint = dynamic_cast<QVVectorV4Layer *>(j.layer)->GetDataBase()->GetStroke().GetHead();
  EXPECT_EQ(joint->GetType(), 1025u);
  // Stroke sizes are in sixteenths of a pixel, so a radius of 16 is one pixel.
  EXPECT_FLOAT_EQ(joint->GetPenRadius(), 16.0f) << "two pixels wide";
  // From the background beside one end to the background beside the other.
  EXPECT_EQ(joint->GetHeadPoint(), UCPoint(21 * 16, 30 * 16));
  EXPECT_EQ(joint->GetTailPoint(), UCPoint(23 * 16, 30 * 16));
  CDoManager *history = j.g.page.handler->GetDoManager();
  ASSERT_EQ(history->GetCount(), 1);
  history->Undo(&j.g.page.view, 0);
  EXPECT_EQ(StrokeCount(j.layer), 0);

  struct Flags {
    int bits;
    uint32_t color;
    unsigned want;
  } flags[] = {{8, 0xFF000000u, 1025}, {32, 0xFF000000u, 1025}, {1, 0xFF000000u, 1281}, {1, 0xFFFFFFFFu, 1537},
               {16, 0xFFFFFFFFu, 1537}, {16, 0xFF0000FFu, 1281}};
  // In these cases the colour matters at 1 and 16 bits, where 0xFFFFFFFF gives 1537 and the other
  // colours 1281. The 8-bit and 32-bit cases give 1025.
  for (const Flags &f : flags) EXPECT_EQ(QVVec4VJL::StrokeFlags(f.bits, f.color), f.want) << f.bits;
}

TEST(JointLineParam, StoredValues) {
  const UCFilePath path("/tmp/qv_jointline_param.tpf");
  {
    // The block ends the writer's life before the same path is opened for reading.
    UCPreferenceFile f;
    ASSERT_TRUE(f.OpenPreferenceFile(1, path));
    f.SetPreferenceFile("JointColor", int32_t{5});
    f.SetPreferenceFile("BrushHeadType", int32_t{7});
  }
  CJointLineToolParam p;
  // Starts from a valid value other than 0, so the 0 found later must come from rejecting the
  // stored 5.
  p.m_joint.m_jointColor = 2;
  {
    UCPreferenceFile f;
    ASSERT_TRUE(f.OpenPreferenceFile(0, path));
    p.ReadValues(f);
  }
  EXPECT_EQ(p.m_joint.m_jointColor, 0);
  // The 7 was stored under "BrushHeadType", which shows that ReadValues fills the area part from
  // the same file as the joint part.
  EXPECT_EQ(p.m_area.m_areaKind, 7);
  EXPECT_EQ(p.GetPaneCount(), 3);
  PANEINFO info;
  ASSERT_EQ(p.GetPaneInfo(info, 2), 1);
  EXPECT_EQ(info.kind, ToolFourCC("JINT"));
  std::remove(static_cast<const char *>(path));
}

}  // namespace

}  // namespace jointlinetool_test
