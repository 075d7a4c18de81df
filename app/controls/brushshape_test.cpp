/*
 * Checks the two drag helpers by themselves and then the control inside a host window, reading
 * pixels from its composition. ShapeHost makes the control a 100 by 100 square at the window's
 * corner with a largest size of 80, so its centre is 50, 50 and the expected numbers follow from
 * that. Presses and moves are direct calls of the handlers, but notifications are posted, so Pump
 * must run before they are counted.
 */
#include "app/controls/brushshape.h"

#include <gtest/gtest.h>

namespace {

// The inputs lie just on either side of the switching points: 62.4 + 27.5 is cut to 89 and gives
// 45, while 62.5 reaches 90. The last two rows show that both ends of the range give 180.
TEST(BrushShapeDrag, DirectionSnapsWithAMarginOf27AndAHalf) {
  struct Case {
    double in, out;
  } cases[] = {{0, 0},     {17.4, 0},     {17.5, 45},   {-17.5, -45}, {-17.4, 0},   {62.5, 90},
               {62.4, 45}, {152.5, 180},  {-152.4, -135}, {-152.5, 180}, {-180, 180}, {179, 180}};
  for (const Case &c : cases) EXPECT_DOUBLE_EQ(SnapBrushDirection(c.in), c.out) << c.in;
}

// The point 500, -500 is far outside on both axes, so one case shows both limits; with 101 they
// differ by a pixel, and with 0 there is no room at all.
TEST(BrushShapeDrag, OffsetStaysWithinHalfTheLargestSize) {
  struct Case {
    int x, y, maximum;
    UCPoint out;
  } cases[] = {{60, 40, 100, UCPoint(10, -10)},  {500, -500, 100, UCPoint(50, -50)},
               {500, -500, 101, UCPoint(51, -50)}, {50, 50, 0, UCPoint(0, 0)}};
  for (const Case &c : cases) EXPECT_EQ(ClampBrushOffset(c.x, c.y, UCPoint(50, 50), c.maximum), c.out) << c.x;
}

}  // namespace

#include "app/controls/testsupport/testhost.h"
#include "app/tools/brushparam.h"
#include "common/vmem/ucvirtualmemory.h"

namespace {

// The composition's pixel as 0x00BBGGRR.
COLORREF composed(const CBrushShapeCtrl &shape, int x, int y) {
  // Lock needs a non-const bitmap, though the pixels are only read here.
  UCBitmap &image = const_cast<UCBitmap &>(shape.GetComposition());
  image.Lock();
  const BYTE *base = image.GetBaseAddress();
  // A bottom-up bitmap stores its last row first: y 0 of 100 rows is row 99.
  const int row = image.IsTopDown() ? y : image.GetHeight() - 1 - y;
  const BYTE *p = base + row * image.GetRowBytes() + x * 4;
  const COLORREF c = RGB(p[2], p[1], p[0]);
  image.Unlock();
  return c;
}

struct ShapeHost {
  QvTestHost host;
  CBrushShapeCtrl &shape = *new CBrushShapeCtrl;  // the host deletes its controls
  ShapeHost() {
    // The preview plots into an offscreen image that takes its memory from here, so it must exist
    // before the first drawing. All hosts share it, hence it is created only once.
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(16u << 20, static_cast<const char *>(nullptr), 0);
    const RECT r{30, 30, 230, 230};
    host.Create(nullptr, &r);
    shape.Create(&host, 5, RECT{0, 0, 100, 100});
    host.AddControl(&shape);
    shape.SetStyle(CONTROL_STYLE_VISIBLE | CONTROL_STYLE_ENABLED, 0);
    shape.SetMaxSize(80);
  }
};

TEST(BrushShapeCtrl, DragsChangeSizeDirectionAndOffset) {
  ShapeHost h;
  h.shape.SetEditMode(BRUSHSHAPE_EDIT_SIZE);
  h.shape.OnLButtonDown(POINT{50, 50}, 0);
  EXPECT_EQ(h.shape.GetSize(), 0) << "on the centre the size is stored as it comes";
  EXPECT_TRUE(h.shape.IsDragging());
  h.shape.OnMouseMove(POINT{62, 45});
  EXPECT_EQ(h.shape.GetSize(), 24);
  // 49 pixels from the centre would give 98.
  h.shape.OnMouseMove(POINT{99, 99});
  EXPECT_EQ(h.shape.GetSize(), 80) << "at most the largest size";
  h.shape.OnLButtonUp(POINT{99, 99});
  EXPECT_FALSE(h.shape.IsDragging());
  h.shape.SetSize(0);
  EXPECT_EQ(h.shape.GetSize(), 1) << "the setter keeps at least 1";

  h.shape.SetEditMode(BRUSHSHAPE_EDIT_DIRECTION);
  h.shape.OnLButtonDown(POINT{50, 20}, 0);  // straight up
  EXPECT_DOUBLE_EQ(h.shape.GetDirection(), 90.0);
  EXPECT_DOUBLE_EQ(h.shape.GetAngle(), 0.0);
  h.shape.OnMouseMove(POINT{80, 50});  // right
  EXPECT_DOUBLE_EQ(h.shape.GetAngle(), 90.0);
  h.shape.OnLButtonUp(POINT{80, 50});

  h.shape.SetEditMode(BRUSHSHAPE_EDIT_OFFSET);
  h.shape.OnLButtonDown(POINT{99, 0}, 0);
  // 49 across and 50 up are both cut to 40, half of the largest size.
  EXPECT_EQ(h.shape.GetOffset(), UCPoint(40, -40));
  h.shape.OnLButtonUp(POINT{99, 0});
  h.host.Pump();
  std::vector<int> codes;
  for (const QvNotice &n : h.host.notices) codes.push_back(n.code);
  // One code for each press and each move, none for the releases or for SetSize.
  EXPECT_EQ(codes, (std::vector<int>{0, 0, 0, 1, 1, 2}));

  // No drag without an edit mode or when disabled.
  h.host.notices.clear();
  h.shape.SetEditMode(BRUSHSHAPE_EDIT_NONE);
  // The press counts as handled even though it changes nothing.
  EXPECT_EQ(h.shape.OnLButtonDown(POINT{10, 10}, 0), 1);
  h.shape.SetEditMode(BRUSHSHAPE_EDIT_SIZE);
  h.shape.Enable(0, 0);
  h.shape.OnLButtonDown(POINT{10, 10}, 0);
  h.host.Pump();
  EXPECT_FALSE(h.shape.IsDragging());
  EXPECT_TRUE(h.host.notices.empty());
}

// The handle's radius is 35 here, so the line runs from x 50 to 85, the arrow from 85 to 91 and
// the reference mark from y 15 up to 9. The probed pixels fall inside these parts.
TEST(BrushShapeCtrl, DirectionHandleHidesItsCircleAndLineAtTenPixelsOrLess) {
  ShapeHost h;
  h.shape.SetEditMode(BRUSHSHAPE_EDIT_DIRECTION);
  h.shape.OnLButtonDown(POINT{90, 50}, 0);  // pointing right
  h.shape.OnLButtonUp(POINT{90, 50});
  const COLORREF handle = 0x9696FF;
  // The two sides of the limit, as the circle and line need a size above 10.
  for (int size : {11, 10}) {
    h.shape.SetSize(size);
    h.shape.Update();
    const bool shown = size > 10;
    EXPECT_EQ(composed(h.shape, 50, 50) == handle, shown) << "circle, " << size;
    EXPECT_EQ(composed(h.shape, 70, 50) == handle, shown) << "line, " << size;
    EXPECT_EQ(composed(h.shape, 87, 50), handle) << "the arrow stays, " << size;
    EXPECT_EQ(composed(h.shape, 50, 12), 0xFF9696u) << "the reference mark points up, " << size;
  }
  EXPECT_EQ(composed(h.shape, 0, 0), GetSysColor(COLOR_3DDKSHADOW));
}

TEST(BrushShapeCtrl, PreviewDiameterAndAPatternHeadWithoutPattern) {
  ShapeHost h;
  // SetSize does not apply the largest size of 80, so 95 gets as far as the limit in the drawing.
  h.shape.SetSize(95);
  h.shape.Update();
  EXPECT_TRUE(h.shape.IsDabShown());
  EXPECT_DOUBLE_EQ(h.shape.GetLastDiameter(), 85.0) << "within 85 % of the height";
  EXPECT_EQ(composed(h.shape, 50, 50), RGB(0, 0, 0));
  EXPECT_EQ(composed(h.shape, 3, 3), RGB(255, 255, 255));

  h.shape.SetEditMode(BRUSHSHAPE_EDIT_OFFSET);
  // Without a head pattern the preview stops after its background fill, but the mark and the frame
  // still follow.
  h.shape.SetHeadType(3, 1);
  EXPECT_FALSE(h.shape.IsDabShown());
  // This pixel was inside the earlier dab, so white proves that the preview was cleared.
  EXPECT_EQ(composed(h.shape, 50, 40), RGB(255, 255, 255));
  EXPECT_EQ(composed(h.shape, 47, 47), 0x9696FFu) << "the offset mark is drawn";
  EXPECT_EQ(composed(h.shape, 99, 99), GetSysColor(COLOR_3DDKSHADOW)) << "and the frame";
  h.shape.SetHeadType(7, 1);
  EXPECT_EQ(h.shape.GetHeadType(), 3) << "unknown types are ignored";
}

TEST(BrushShapeCtrl, ShapeAndToolParameters) {
  ShapeHost h;
  CBrushShapeParam defaults;
  EXPECT_EQ(defaults.GetFlags(), 3u);
  EXPECT_EQ(defaults.m_headType, 0);
  EXPECT_EQ(defaults.m_antiAlias, 0);
  CBrushShapeParam withPattern(CBrushShapeParam::kHasPatternParam);
  EXPECT_EQ(withPattern.GetHeadPattern(), nullptr);

  CBrushToolParam brush;
  brush.m_general.m_size = UCLength(2.0, 2);  // 2 mm
  brush.m_general.m_hardness = 50;
  brush.m_color.m_opacity = 40;
  brush.m_shape.m_headType = 2;
  brush.m_shape.m_circleRate = 50;
  brush.m_shape.m_orientation = 30;
  h.shape.SetToolParam(&brush, nullptr, nullptr, 0, 1);
  // 2 / 25.4 * 600 is 47.2, cut to 47, whereas the largest size of 2362.2 goes up.
  EXPECT_EQ(h.shape.GetSize(), 47) << "2 mm at 600 dpi";
  EXPECT_EQ(h.shape.GetMaxSize(), 2363) << "100 mm, rounded up";
  EXPECT_EQ(h.shape.GetOpacity(), 102);
  // 50 * 255 / 100 is 127.5, cut by the integer division.
  EXPECT_EQ(h.shape.GetHardness(), 127);
  EXPECT_EQ(h.shape.GetHeadType(), 2);
  EXPECT_DOUBLE_EQ(h.shape.GetFlatness(), 0.5);
  // The orientation of 30 is stored as direction 60, and GetAngle turns it back.
  EXPECT_DOUBLE_EQ(h.shape.GetAngle(), 30.0);
  ASSERT_EQ(h.shape.GetPolygon().GetSize(), 3);
  EXPECT_DOUBLE_EQ(h.shape.GetPolygon()[1].x, -1.0);
  const UCLength given(0.5, 2);
  h.shape.SetToolParam(&brush, nullptr, &given, 0, 0);
  // The given 0.5 mm is 11.8 pixels, cut to 11, and wins over the brush's own 2 mm.
  EXPECT_EQ(h.shape.GetSize(), 11);

  // Other tools give no block: only the size given counts.
  CToolParam other;
  h.shape.SetToolParam(&other, nullptr, nullptr, 0, 0);
  EXPECT_EQ(h.shape.GetSize(), 11);
  EXPECT_EQ(h.shape.GetOpacity(), 102);
}

}  // namespace
