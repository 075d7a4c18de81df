/*
 * Checks polygon filling, pen tips, stroke renders and the anti-alias resolve by drawing small
 * known shapes and reading pixels back. NewImage supplies the target, Scan wraps a drawer for bare
 * polygons, and StrokeLayer supplies one known stroke for the render tests. A stroke render
 * follows a fixed order: Initialize on a target, optional settings such as SetMask or
 * SetDrawColor, one Render call, then Finalize, after which the pixels are read. Stroke
 * coordinates count 16 units to a pixel at NewImage's default 600 dpi. The last test compares a
 * whole block with stored files, byte for byte.
 */
#include "core/vector/qvvec4draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/vmem/ucvirtualmemory.h"
#include "core/vector/testsupport/vectorfixture.h"

namespace {

// Images are released through the class's own static function, so the unique_ptr needs this
// deleter instead of a plain delete.
struct ImageDel {
  void operator()(UCVOffscreen *p) const { UCVOffscreen::DeleteOffscreen(p); }
};
using Image = std::unique_ptr<UCVOffscreen, ImageDel>;

Image NewImage(int bits, int w = 256, int h = 256, double dpi = 600) {
  // A function-local static runs its initialiser once even when two threads arrive together, which
  // the two-thread test below depends on. The memory must exist before the first image's Create is
  // handed a pointer to it.
  static const bool ready = [] {
    ucGetVirtualMemory()->Create(32u << 20, static_cast<const char *>(nullptr), 0);
    return true;
  }();
  (void)ready;
  Image im(UCVOffscreen::CreateOffscreen(bits));
  im->Create(ucGetVirtualMemory(), w, h, dpi);
  return im;
}

const unsigned char *Pixel(UCVOffscreen *im, int x, int y) {
  int count = 0;
  return im->GetSpan(x, y, count);
}

// Gives byte k of the pixel, or -1 when GetSpan has no data there. The -1 differs from a stored 0,
// so tests that treat a block without pixels as blank wrap the call in std::max(0, ...). The lock
// is held until the byte has been copied out.
int Byte(UCVOffscreen *im, int x, int y, int k = 0) {
  UCVOffscreenAutoLock lock(im, 0);
  const unsigned char *p = Pixel(im, x, y);
  return p ? p[k] : -1;
}

// A drawer on one block of an image, ready for FillPolygon.
struct Scan {
  // Members are built from the top down and destroyed from the bottom up: the drawer needs the
  // layer's search when it is constructed, and it goes away before the image and the layer it
  // refers to.
  QVVecTestLayer layer{256, 256};
  Image image;
  QVVec4Draw draw{layer.GetSearch()};
  explicit Scan(int bits, UCRect clip = UCRect(0, 0, 256, 256)) : image(NewImage(bits)) {
    draw.Initialize(image.get(), 0);
    draw.clipRect = clip;
    image->MoveCursor(clip.left, clip.top);
  }
  // Points are appended to the drawer's own polygon, and FillPolygon must leave that polygon
  // empty. Otherwise a second Fill on the same Scan would join its points to the first shape.
  void Fill(std::vector<UCPointD> pts, uint32_t colour = 0xFF000000, int white = 0) {
    for (const UCPointD &p : pts) draw.GetPolygon().Add(p);
    draw.FillPolygon(colour, white, 255);
    EXPECT_EQ(draw.GetPolygon().GetSize(), 0);
  }
  int Count(int value) {
    int n = 0;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) n += Byte(image.get(), x, y) == value;
    return n;
  }
};

TEST(QVVec4Draw, ScanConversionCases) {
  struct Case {
    const char *name;
    std::vector<UCPointD> pts;
    UCRect clip;
    // Expected count of inked pixels. Edges are half-open: the square from 2 to 6 inks columns and
    // rows 2 to 5, so 4 * 4 = 16. The clipped case keeps columns 5 to 19 and rows 10 and 11, so 15
    // * 2 = 30. The far vertices leave two full rows, 2 * 256 = 512. A shape between 3.2 and 3.7
    // contains no whole column and inks nothing.
    int filled;
  } cases[] = {
      {"square", {{2, 2}, {6, 2}, {6, 6}, {2, 6}}, UCRect(0, 0, 256, 256), 16},
      {"one point", {{3, 3}}, UCRect(0, 0, 256, 256), 0},
      {"two points", {{3, 3}, {9, 9}}, UCRect(0, 0, 256, 256), 0},
      {"narrower than a pixel", {{3.2, 2}, {3.7, 2}, {3.7, 9}, {3.2, 9}}, UCRect(0, 0, 256, 256), 0},
      {"starts outside the clip", {{-50, 10}, {20, 10}, {20, 14}, {-50, 14}}, UCRect(0, 0, 256, 256), 80},
      {"clipped", {{-50, 10}, {20, 10}, {20, 14}, {-50, 14}}, UCRect(5, 0, 256, 12), 30},
      {"box misses the clip", {{300, 10}, {320, 10}, {320, 14}}, UCRect(0, 0, 256, 256), 0},
      // Two squares listed as one polygon overlap in the middle: even-odd leaves the overlap empty.
      {"even-odd",
       {{0, 0}, {8, 0}, {8, 8}, {0, 8}, {0, 0}, {4, 4}, {12, 4}, {12, 12}, {4, 12}, {4, 4}},
       UCRect(0, 0, 256, 256),
       64 + 64 - 32},
      {"far outside vertices", {{-1e9, 20}, {1e9, 20}, {1e9, 22}, {-1e9, 22}}, UCRect(0, 0, 256, 256), 512},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh image per case keeps ink from one shape out of the next count.
    Scan s(8, c.clip);
    s.Fill(c.pts);
    EXPECT_EQ(s.Count(255), c.filled);
  }
  Scan s(8);
  s.Fill({{2, 2}, {6, 2}, {4, 6}});  // flat top on an integer row starts on that row
  EXPECT_EQ(Byte(s.image.get(), 3, 2), 255);
  EXPECT_EQ(Byte(s.image.get(), 3, 1), 0);
}

// Rows above the clip are skipped with each edge moved on to the clip: below it, a clipped polygon
// equals the same polygon drawn whole, for slanted edges that start above the clip, end inside it and
// cross each other.
TEST(QVVec4Draw, ClipTopCutsOnlyRowsAboveIt) {
  std::vector<UCPointD> ring;
  // The 13 points lie on a tilted ellipse whose rows run from about 22.6 to 158.6. Top 1 therefore
  // cuts nothing, while 41 and 97 cut through slanted edges. The second shape starts at row 3.5
  // and crosses itself, so the same holds for it.
  for (int i = 0; i < 13; ++i) {
    const double a = i * 6.283185307179586 / 13;
    ring.emplace_back(100.3 + 70.7 * std::cos(a) - 20.1 * std::sin(a), 90.6 + 30.2 * std::cos(a) + 60.9 * std::sin(a));
  }
  const std::vector<UCPointD> shapes[] = {
      ring,
      {{10.25, 3.5}, {200.75, 60.125}, {30.5, 170.875}, {150.1, 20.2}, {240.9, 250.3}},
  };
  for (const auto &shape : shapes)
    for (int top : {1, 41, 97}) {
      SCOPED_TRACE(top);
      Scan whole(8), cut(8, UCRect(0, top, 256, 256));
      whole.Fill(shape);
      cut.Fill(shape);
      int differing = 0, drawn = 0;
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
          const int want = y < top ? 0 : Byte(whole.image.get(), x, y), got = Byte(cut.image.get(), x, y);
          // Only the question of full ink is compared, so -1 from a block without pixels and 0
          // from a blank pixel count as the same.
          differing += (got == 255) != (want == 255);
          drawn += got == 255;
        }
      EXPECT_EQ(differing, 0);
      // Without a minimum of ink, two blank images would also agree.
      EXPECT_GT(drawn, 500);
    }
}

TEST(QVVec4Draw, SpansPerDepth) {
  Scan one(1);
  one.Fill({{3, 0}, {13, 0}, {13, 1}, {3, 1}});
  {
    UCVOffscreenAutoLock lock(one.image.get(), 0);
    const unsigned char *p = Pixel(one.image.get(), 0, 0);
    // Pixels 3 to 12 are inked and the leftmost pixel is the highest bit: five low bits of the
    // first byte give 0x1F, and five high bits of the second give 0xF8.
    EXPECT_EQ(p[0], 0x1F);
    EXPECT_EQ(p[1], 0xF8);
  }
  Scan two(2);
  two.Fill({{0, 0}, {4, 0}, {4, 1}, {0, 1}});  // black
  // Set between the two fills, so it acts on the white one alone. Pixels 2 and 3 are hit by both
  // fills, and the first byte must still read as four black pixels, 0xFF.
  two.draw.clipBlack = 1;
  two.Fill({{2, 0}, {8, 0}, {8, 1}, {2, 1}}, 0xFFFFFFFF, 1);  // white never covers black
  EXPECT_EQ(Byte(two.image.get(), 0, 0) & 0xFF, 0xFF);
  Scan c32(32);
  // The colour holds red in its low byte and alpha in its high byte, while a stored pixel runs
  // blue, green, red, alpha. So 0x80332211 puts 0x33 at byte 0, 0x11 at byte 2 and 0x80 at byte 3.
  c32.Fill({{0, 0}, {2, 0}, {2, 1}, {0, 1}}, 0x80332211);
  EXPECT_EQ(Byte(c32.image.get(), 1, 0, 0), 0x33);
  EXPECT_EQ(Byte(c32.image.get(), 1, 0, 2), 0x11);
  EXPECT_EQ(Byte(c32.image.get(), 1, 0, 3), 0x80);
}

TEST(QVVec4Draw, PenHeadOutlines) {
  QVVecTestLayer layer(256, 256);
  QVVec4Draw draw(layer.GetSearch());
  Image im = NewImage(8);
  draw.Initialize(im.get(), 0);
  QVVPenHead head;
  head.Init();
  head.ratio = 1;
  head.kind = 0;
  // The outline of a round tip gets more points as the radius grows: 6 at radius 0 and 66 at
  // radius 5000. Even a zero radius must give a usable polygon.
  draw.StorePenHeadPoint(UCPoint(0, 0), &head, 0, 0, 1);
  EXPECT_EQ(draw.GetPolygon().GetSize(), 6);
  // StorePenHeadPoint appends and no fill follows here to empty the polygon, so it is cleared by
  // hand before the next count.
  draw.GetPolygon().SetSize(0);
  draw.StorePenHeadPoint(UCPoint(0, 0), &head, 5000, 0, 1);
  EXPECT_EQ(draw.GetPolygon().GetSize(), 66);
  draw.GetPolygon().SetSize(0);
  // A polygon tip at 90 degrees is the tip's points turned by 90 degrees.
  head.kind = 2;
  head.pointCount = 3;
  head.points[0] = UCPoint(30, 0), head.points[1] = UCPoint(0, 30), head.points[2] = UCPoint(-30, -30);
  head.angle = 90;
  // The first tip point (30, 0) turns to (0, 30). A point 30 from the centre lands one radius
  // away, and a radius of 16 units is one pixel, hence the expected (0, 1).
  draw.StorePenHeadPoint(UCPoint(0, 0), &head, 16, 0, 1);
  ASSERT_EQ(draw.GetPolygon().GetSize(), 3);
  const UCPointD p = draw.GetPolygon()[2];  // the first point, stored last, in pixels
  EXPECT_NEAR(p.x, 0, 1e-5);
  EXPECT_NEAR(p.y, 1, 1e-5);
  // At 5 dpi the step would round to 0.
  Image low = NewImage(8, 256, 256, 5);
  draw.Initialize(low.get(), 0);
  EXPECT_GE(draw.stepLength, 1);
  // The low-resolution image is declared after the drawer and so is destroyed before it. Finalize
  // makes the drawer let go of it in time.
  draw.Finalize();  // before the image goes
}

TEST(QVVec4AntiAlias, ResolvesCoverage) {
  QVVecTestLayer layer(256, 256);
  {  // 1 bit: 8 of 16 sub-pixels
    Image im = NewImage(8);
    QVVec4AntiAlias aa(1);
    aa.ClearRect(UCRect(0, 0, 256, 256), 0, 0);
    // One output pixel is resolved from 4 by 4 sub-pixels. 0xF0 inks four of them in each of two
    // rows, so 8 * 255 / 16 = 127 after rounding down. The low half of the byte belongs to the
    // second pixel, which stays 0.
    for (int r = 0; r < 2; ++r) aa.GetBaseAddress()[r * aa.GetRowBytes()] = 0xF0;
    UCVOffscreenAutoLock lock(im.get(), 0, 0, 1);
    aa.Output(im.get(), 0, UCRect(0, 0, 2, 1), 0, 0, nullptr, nullptr);
    EXPECT_EQ(im->GetBaseAddress()[0], 127);
    EXPECT_EQ(im->GetBaseAddress()[1], 0);
  }
  {  // 2 bits: 8 black and 8 white
    Image im = NewImage(16);
    QVVec4AntiAlias aa(2);
    aa.ClearRect(UCRect(0, 0, 256, 256), 0, 0);
    // Two bits per sub-pixel make one byte per row for each output pixel. Each of four rows holds
    // two black and two white, so all 16 are covered and alpha is 255, while only the 8 black ones
    // count as ink, giving 127.
    for (int r = 0; r < 4; ++r) aa.GetBaseAddress()[r * aa.GetRowBytes()] = 0xFA;  // 3 3 2 2
    UCVOffscreenAutoLock lock(im.get(), 0, 0, 1);
    aa.Output(im.get(), 0, UCRect(0, 0, 2, 1), 0, 0, nullptr, nullptr);
    EXPECT_EQ(im->GetBaseAddress()[0], 255);
    EXPECT_EQ(im->GetBaseAddress()[1], 127);
    EXPECT_EQ(im->GetBaseAddress()[2], 0);  // uncovered: alpha 0
  }
  {  // 32 bits: uncovered mode 0 is transparent white; mode 1 never lowers alpha
    Image im = NewImage(32);
    QVVec4AntiAlias aa(1);
    aa.ClearRect(UCRect(0, 0, 256, 256), 0, 0);
    // Four of 16 sub-pixels give alpha 4 * 255 / 16 = 63. The red byte stays at 255, so coverage
    // goes into alpha alone and does not darken the colour.
    aa.GetBaseAddress()[0] = 0xF0;
    UCVOffscreenAutoLock lock(im.get(), 0, 0, 1);
    unsigned char *p = im->GetBaseAddress();
    const uint32_t red = 0xFF0000FF;
    aa.Output(im.get(), 0, UCRect(0, 0, 2, 1), 0, 0, &red, nullptr);
    EXPECT_EQ(p[3], 63);
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(p[4], 255);
    EXPECT_EQ(p[7], 0);
    // An alpha above the 63 that this coverage would give is planted by hand. Mode 1 must keep the
    // larger value.
    p[3] = 200;
    aa.Output(im.get(), 1, UCRect(0, 0, 1, 1), 0, 0, &red, nullptr);
    EXPECT_EQ(p[3], 200);
  }
}

// A layer with one horizontal stroke across the first block, 4 pixels wide.
struct StrokeLayer {
  QVVecTestLayer layer{512, 256};
  QVVStroke *stroke;
  // The no-line-scale flag is added whatever type is passed, so this stroke has its full width and
  // opacity until a test clears the flag.
  explicit StrokeLayer(uint32_t type = 0) {
    QVVec4DataBase *store = layer.GetDataBase();
    PEN_HEAD_STRUCT ph{};
    ph.ratio = 1;
    QVVPenHead *head = store->AddPenHead(&ph);
    stroke = store->AddStroke(type | QVV_NO_LINESCALE, head, 32, 0xFF000000, nullptr);
    // The curve has a start point and a control point; its end is the next curve's start or, for
    // the last curve, the tail point. The line runs from pixel 40 to pixel 120 in row 100, and
    // radius 32 is 2 pixels either side.
    stroke->AddCurve(UCPoint(16 * 40, 16 * 100), UCPoint(16 * 80, 16 * 100));
    stroke->SetTailPoint(UCPoint(16 * 120, 16 * 100));
    // The bounds are computed once the tail point is set, so that they span the full stroke when
    // it enters the search.
    stroke->RecalcRect();
    layer.GetSearch()->AddStrokeDirect(stroke);
  }
};

TEST(QVVec4Draw, RendersStrokesIntoBlocks) {
  for (int aa : {0, 1}) {
    SCOPED_TRACE(aa);
    StrokeLayer s;
    Image im = NewImage(8, 512, 256);
    QVVec4Draw draw(s.layer.GetSearch());
    draw.Initialize(im.get(), 1);
    draw.RenderNormal(UCRect(0, 0, 512, 256), aa, 1);
    draw.Finalize();
    EXPECT_EQ(Byte(im.get(), 80, 100), 255);
    EXPECT_EQ(Byte(im.get(), 80, 110), 0);
    // The cap reaches 2 pixels before the start at 40, so column 38 gets some ink while 30 is well
    // clear.
    EXPECT_GT(Byte(im.get(), 38, 100), 0);  // the round start cap
    EXPECT_EQ(Byte(im.get(), 30, 100), 0);
    EXPECT_EQ(im->CheckAreaType(300, 100), UCVOffscreen::AREA_NONE);  // the empty block released
  }
  StrokeLayer cut(QVV_HEAD_CUT | QVV_TAIL_CUT);
  // Each cut is a line as wide as the stroke, rows 98 to 102, at the end column itself. Taken in
  // order, the head pair and the tail pair go round the stroke's rectangle in one direction.
  cut.stroke->SetHeadCutPoint(UCPoint(16 * 40, 16 * 98), UCPoint(16 * 40, 16 * 102));
  cut.stroke->SetTailCutPoint(UCPoint(16 * 120, 16 * 102), UCPoint(16 * 120, 16 * 98));
  Image im = NewImage(8);
  QVVec4Draw draw(cut.layer.GetSearch());
  draw.Initialize(im.get(), 0);
  draw.RenderNormal(UCRect(0, 0, 256, 256), 0, 1);
  draw.Finalize();
  EXPECT_EQ(Byte(im.get(), 80, 100), 255);
  EXPECT_EQ(Byte(im.get(), 38, 100), 0);  // no caps
  EXPECT_EQ(Byte(im.get(), 122, 100), 0);
}

// A zigzag of short curves drawn as a stroke being drawn, across a block edge and, moved by half a block,
// inside one block: each block piece draws every curve that reaches into it, so the two agree pixel for
// pixel.
TEST(QVVec4Draw, TemporaryLineAcrossABlockEdgeEqualsItInsideOneBlock) {
  // With shift 0 the zigzag runs from column 200 to 330 and crosses the block edge at 256. With
  // shift 128 it runs from 72 to 202 and stays in the first block.
  auto draw = [](int shift) {
    QVVecTestLayer layer{512, 256};
    QVVec4DataBase *store = layer.GetDataBase();
    PEN_HEAD_STRUCT ph{};
    ph.ratio = 1;
    QVVStroke *stroke = store->AddStroke(QVV_NO_LINESCALE, store->AddPenHead(&ph), 40, 0xFF000000, nullptr);
    int x = 200 - shift;
    // The small offset of 0, 7 or 14 units moves two of every three vertices off whole pixels, and
    // the peaks alternate 6 pixels above and below row 100.
    for (int i = 0; x < 330 - shift; ++i, x += 5)
      stroke->AddCurve(UCPoint(16 * x + 7 * (i % 3), 16 * (100 + (i % 2 ? 6 : -6))), UCPoint(16 * x + 40, 16 * 100));
    stroke->SetTailPoint(UCPoint(16 * x, 16 * 100));
    stroke->RecalcRect();
    Image im = NewImage(8, 512, 256);
    QVVec4Draw d(layer.GetSearch());
    d.Initialize(im.get(), 0);
    // The stroke was never added to the search, so what appears comes from the pointer passed
    // here.
    d.RenderTempLine(UCRect(0, 0, 512, 256), stroke, nullptr, nullptr, nullptr, 1, 0, 0);
    d.Finalize();
    return im;
  };
  Image across = draw(0), inside = draw(128);
  int differing = 0, drawn = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 128; x < 512; ++x) {
      // The blocks that hold ink differ between the two images, so a missing block is read as
      // blank before the pixels are compared. Column 256 of one image matches column 128 of the
      // other.
      const int a = std::max(0, Byte(across.get(), x, y)), b = std::max(0, Byte(inside.get(), x - 128, y));
      differing += a != b;
      drawn += a > 0;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(drawn, 1000);
}

// Renders one block without anti-aliasing and returns a copy of all its bytes, so the result can
// be compared after the image is gone.
std::string RenderBytes(StrokeLayer &s) {
  Image im = NewImage(8);
  QVVec4Draw draw(s.layer.GetSearch());
  draw.Initialize(im.get(), 0);
  draw.RenderNormal(UCRect(0, 0, 256, 256), 0, 1);
  draw.Finalize();
  UCVOffscreenAutoLock lock(im.get(), 0, 0, 0);
  return std::string(reinterpret_cast<const char *>(im->GetBaseAddress()), size_t(im->GetBlockBytes()));
}

TEST(QVVec4Draw, SamplesAndEmptyCurves) {
  StrokeLayer plain(QVV_SCALE_RADIUS), unread(QVV_SCALE_RADIUS);
  // Samples that would thin the stroke to nothing are never read under 0x1.
  unread.stroke->GetCurve().GetHead()->AddLineScale(0, 0);
  // Scale 0 at both ends of the curve would shrink it to nothing if read. StrokeLayer has set the
  // no-line-scale flag, so both renders must match exactly.
  unread.stroke->GetCurve().GetHead()->AddLineScale(0, 1);
  EXPECT_EQ(RenderBytes(plain), RenderBytes(unread));
  // A curve whose vertex is its end point draws only the caps.
  StrokeLayer dot;
  // The control point still lies at column 80, yet nothing may be drawn towards it: column 60 must
  // be blank while the caps ink column 40.
  dot.stroke->SetTailPoint(dot.stroke->GetHeadPoint());
  dot.stroke->RecalcRect();
  const std::string bytes = RenderBytes(dot);
  EXPECT_EQ(uint8_t(bytes[100 * 256 + 40]), 255);
  EXPECT_EQ(uint8_t(bytes[100 * 256 + 60]), 0);
}

// A flat elliptic tip turned by an angle: across a level stroke its body reaches as far as the tip turned
// once by that angle does, r sqrt(g^2 sin^2 u + cos^2 u) plus the 0.2 pixel the drawer adds.
TEST(QVVec4Draw, AnAngledFlatTipDrawsItsBodyTurnedByItsAngleOnce) {
  struct Case {
    float angle;
    // For 30 degrees the half thickness is 10 * 0.875 + 0.2 = 8.95, so about 17.9 rows. Turning
    // the tip twice would act like 60 degrees and give about 11.3, well outside the tolerance of
    // 1.5. For 45 degrees the values are about 15.0 and 5.4.
    double thickness;  // pixels, in the middle column
  } cases[] = {{30, 2 * (10 * std::sqrt(0.0625 * 0.25 + 0.75) + 0.2)}, {45, 2 * (10 * std::sqrt(1.0625 / 2) + 0.2)}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.angle);
    QVVecTestLayer layer{256, 256};
    QVVec4DataBase *store = layer.GetDataBase();
    PEN_HEAD_STRUCT ph{};
    ph.ratio = 0.25f;
    ph.angle = c.angle;
    QVVStroke *s = store->AddStroke(QVV_NO_LINESCALE, store->AddPenHead(&ph), 160, 0xFF000000, nullptr);
    s->AddCurve(UCPoint(16 * 40, 16 * 100), UCPoint(16 * 128, 16 * 100));
    s->SetTailPoint(UCPoint(16 * 216, 16 * 100));
    s->RecalcRect();
    layer.GetSearch()->AddStrokeDirect(s);
    Image im = NewImage(8);
    QVVec4Draw draw(layer.GetSearch());
    draw.Initialize(im.get(), 0);
    draw.RenderNormal(UCRect(0, 0, 256, 256), 0, 1);
    draw.Finalize();
    int inked = 0;
    // The stroke runs from column 40 to 216, so the middle column shows pure body. The caps, 10
    // pixels long at most, are far away.
    for (int y = 0; y < 256; ++y) inked += Byte(im.get(), 128, y) > 0;
    EXPECT_NEAR(inked, c.thickness, 1.5);
  }
}

TEST(QVVec4Draw, TransformsAndLooseStrokes) {
  StrokeLayer s;
  const std::string normal = RenderBytes(s);
  {  // The plain scale of stroke units draws what the layer's own render draws.
    Image im = NewImage(8);
    QVVec4Draw draw(s.layer.GetSearch());
    draw.Initialize(im.get(), 0);
    UCMatrix2D m;
    // 0.0625 is 1/16, the step from stroke units to pixels, so the result must equal the
    // untransformed render in every byte.
    m *= 0.0625;
    draw.RenderTransform(UCRect(0, 0, 256, 256), m, 0, 1);
    draw.Finalize();
    UCVOffscreenAutoLock lock(im.get(), 0, 0, 0);
    const std::string got(reinterpret_cast<const char *>(im->GetBaseAddress()), size_t(im->GetBlockBytes()));
    EXPECT_TRUE(got == normal);
  }
  {  // At 3200 % the step stays at least 1 unit.
    Image im = NewImage(8, 1536, 3328);
    QVVec4Draw draw(s.layer.GetSearch());
    draw.Initialize(im.get(), 0);
    UCMatrix2D m;
    // Two pixels per unit is 32 times the plain scale. The stroke's row 1600 lands at 3200 and its
    // radius of 32 units becomes 64 pixels, so rows 3136 to 3264 are inked: 3200 is inside and
    // 3100 is not.
    m *= 2.0;
    draw.RenderTransform(UCRect(1300, 3050, 1500, 3250), m, 1, 1);
    EXPECT_GE(draw.stepLength, 1);
    draw.Finalize();
    EXPECT_EQ(Byte(im.get(), 1400, 3200), 255);
    EXPECT_EQ(Byte(im.get(), 1400, 3100), 0);
  }
  {  // A loose stroke drawn alone, not through the index.
    QVVecTestLayer empty(256, 256);
    Image im = NewImage(8);
    QVVec4Draw draw(empty.GetSearch());
    draw.Initialize(im.get(), 0);
    // The layer is empty and the stroke belongs to another one. Passed as the third argument, it
    // must still give the same bytes as a render through the search.
    draw.RenderTempLine(UCRect(0, 0, 256, 256), nullptr, s.stroke, nullptr, nullptr, 0, 0, 0);
    draw.Finalize();
    UCVOffscreenAutoLock lock(im.get(), 0, 0, 0);
    const std::string got(reinterpret_cast<const char *>(im->GetBaseAddress()), size_t(im->GetBlockBytes()));
    EXPECT_TRUE(got == normal);
  }
}

TEST(QVVec4Draw, PressureSetsOpacity) {
  struct Case {
    float scale;
    int value;
  } cases[] = {{0, 0}, {0.5f, 127}, {1, 255}};
  for (const Case &c : cases) {
    StrokeLayer s;
    // Clearing the flag makes the samples count. The stroke lacks QVV_SCALE_RADIUS, so the scale
    // changes opacity and not width.
    s.stroke->SetTypeFlag(QVV_NO_LINESCALE, 0);
    for (QVVCurve *k = s.stroke->GetCurve().GetHead(); k; k = k->Next()) {
      // Equal samples at both ends keep the opacity constant along the curve. A scale of 0.5 gives
      // 0.5 * 255, stored as 127.
      k->AddLineScale(c.scale, 0);
      k->AddLineScale(c.scale, 1);
    }
    Image im = NewImage(8);
    QVVec4Draw draw(s.layer.GetSearch());
    draw.Initialize(im.get(), 0);
    draw.SetDrawColor(0xFF000000, 255, 0, 0, 1);
    draw.RenderNormal(UCRect(0, 0, 256, 256), 0, 1);
    draw.Finalize();
    EXPECT_EQ(std::max(0, Byte(im.get(), 80, 100)), c.value) << c.scale;
    EXPECT_EQ(std::max(0, Byte(im.get(), 38, 100)), c.value) << c.scale;  // the cap too
  }
}

TEST(QVVec4Draw, CentreLines) {
  // Each colour byte flips to the far end of its range and alpha is kept: 0x80 and above become 0,
  // 0x7F and below become 0xFF. A mid grey therefore still gets a clearly different colour.
  EXPECT_EQ(QVVec4Draw::CalcSelectColor(0xFF0080FF), 0xFFFF0000u);
  EXPECT_EQ(QVVec4Draw::CalcSelectColor(0xFF7F7F7F), 0xFFFFFFFFu);
  StrokeLayer s;
  QVBitmap display;
  display.Create(256, 256, 32);
  // Clearing with 0 leaves the display white, as the checks for 255 show. White, the opposite of
  // black, would be invisible on it, so magenta is expected for the black stroke.
  display.ClearRect(UCRect(0, 0, 256, 256), 0);
  QVVec4Draw draw(s.layer.GetSearch());
  draw.Initialize(&display);
  UCMatrix2D m;
  m *= 0.0625;
  draw.RenderCenterLine(UCRect(0, 0, 256, 256), &m, 0);
  draw.Finalize();
  const unsigned char *on = display.GetBaseAddress() + 100 * display.GetRowBytes() + 4 * 80;
  EXPECT_EQ(on[0], 255);  // black strokes show magenta
  EXPECT_EQ(on[1], 0);
  EXPECT_EQ(on[2], 255);
  // Two rows below the centre must still be background: the line is thin and does not take the
  // stroke's width.
  const unsigned char *off = display.GetBaseAddress() + 102 * display.GetRowBytes() + 4 * 80;
  EXPECT_EQ(off[1], 255);
  // Only selected strokes: none here.
  display.ClearRect(UCRect(0, 0, 256, 256), 0);
  draw.Initialize(&display);
  draw.RenderCenterLine(UCRect(0, 0, 256, 256), &m, 1);
  draw.Finalize();
  EXPECT_EQ(on[1], 255);
}

TEST(QVVec4Draw, MaskLimitsWhatIsDrawn) {
  // The mask lets pixels through in x 0..79, y 140..159; the offset says where the target's origin
  // lies in the mask.
  Image mask = NewImage(1);
  {
    UCVOffscreenAutoLock lock(mask.get(), 1);
    mask->RectFill(UCRect(0, 140, 80, 160), 0, 0xFF000000);
    mask->MoveCursor(10, 150);
    // Confirms which bit value lets ink through before the renders rely on it: 1 inside the filled
    // rectangle and 0 outside.
    ASSERT_EQ(mask->Get1BitColor(), 1);
    mask->MoveCursor(90, 150);
    ASSERT_EQ(mask->Get1BitColor(), 0);
  }
  // A target pixel is looked up in the mask at its own position plus the offset. With {30, 50},
  // column 45 reads mask column 75 and is drawn, while column 60 reads 90 and is held back. With
  // {0, 0}, row 100 lies above the open rows, so nothing passes.
  struct Case {
    UCPoint offset;
    int x, value;
  } cases[] = {
      {{0, 50}, 60, 255}, {{0, 50}, 100, 0},  // only the part over the mask's columns
      {{0, 0}, 60, 0},                        // no mask row under the stroke
      {{30, 50}, 45, 255}, {{30, 50}, 60, 0},  // the columns move with the offset
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.y << " at " << c.x);
    StrokeLayer s;
    Image im = NewImage(8);
    QVVec4Draw draw(s.layer.GetSearch());
    draw.Initialize(im.get(), 0);
    draw.SetMask(mask.get(), c.offset);
    draw.RenderNormal(UCRect(0, 0, 256, 256), 0, 1);
    draw.Finalize();
    // Finalize drops the mask, so a later render with the same drawer has to set it again.
    EXPECT_EQ(draw.mask, nullptr);
    EXPECT_EQ(std::max(0, Byte(im.get(), c.x, 100)), c.value);
  }
}

TEST(QVVec4Draw, AntiAliasedRendersOnTwoThreads) {
  // Each run owns its layer, image and drawer. A difference from the lone run could therefore come
  // only from state shared beneath them.
  auto run = [](std::vector<int> *out) {
    StrokeLayer s;
    Image im = NewImage(8);
    QVVec4Draw draw(s.layer.GetSearch());
    // Twenty rounds make it likely that the two threads render at the same time.
    for (int i = 0; i < 20; ++i) {
      draw.Initialize(im.get(), 1);
      draw.RenderNormal(UCRect(0, 0, 256, 256), 1, 1);
      draw.Finalize();
    }
    for (int y = 95; y < 106; ++y) out->push_back(Byte(im.get(), 60, y));
  };
  std::vector<int> a, b, alone;
  std::thread t1(run, &a), t2(run, &b);
  t1.join();
  t2.join();
  // The reference run starts after both joins, so no other render can disturb it.
  run(&alone);
  EXPECT_EQ(a, alone);
  EXPECT_EQ(b, alone);
}

// Strokes of every drawing method within one 256 x 256 block.
void BuildFixture(QVVecTestLayer &layer) {
  QVVec4DataBase *store = layer.GetDataBase();
  PEN_HEAD_STRUCT ph{};
  ph.ratio = 1;
  QVVPenHead *round = store->AddPenHead(&ph);
  // The same struct is reused, so a field keeps its last value until it is set again. That is why
  // the triangle resets angle and ratio.
  ph.ratio = 0.5f;
  ph.angle = 45;
  QVVPenHead *flat = store->AddPenHead(&ph);
  ph.kind = 1;
  ph.angle = 30;
  ph.ratio = 0.6f;
  QVVPenHead *rect = store->AddPenHead(&ph);
  ph.kind = 2;
  ph.angle = 0;
  ph.ratio = 1;
  ph.pointCount = 3;
  ph.points[0] = UCPoint(0, -30), ph.points[1] = UCPoint(26, 15), ph.points[2] = UCPoint(-26, 15);
  QVVPenHead *tri = store->AddPenHead(&ph);
  auto add = [&](uint32_t type, QVVPenHead *head, float radius, uint32_t colour, std::vector<UCPoint> pts) {
    QVVStroke *s = store->AddStroke(type, head, radius, colour, nullptr);
    // Points alternate between curve start and control, and the last one is the tail. Five points
    // give two curves, at i = 0 and i = 2. Adding 2 to i, rather than subtracting from the size,
    // avoids unsigned wrap-around for short lists.
    for (size_t i = 0; i + 2 < pts.size(); i += 2) {
      QVVCurve *c = s->AddCurve(pts[i], pts[i + 1]);
      if (!(type & QVV_NO_LINESCALE)) {
        // The first curve starts at scale 0.3 and the second at 0.7, so the width jumps where they
        // meet as well as varying along each curve.
        c->AddLineScale(0.3f + 0.2f * float(i), 0);
        c->AddLineScale(1, 0.5f);
        c->AddLineScale(0.6f, 1);
      }
    }
    s->SetTailPoint(pts.back());
    s->RecalcRect();
    layer.GetSearch()->AddStrokeDirect(s);
    return s;
  };
  add(QVV_SCALE_RADIUS, round, 40, 0xFF2040C0, {{300, 300}, {1200, 200}, {2000, 900}, {2800, 1600}, {3700, 700}});
  add(QVV_NO_LINESCALE | QVV_TURN_PEN | QVV_WHITE_2BIT, flat, 60, 0xFFFFFFFF,
      {{400, 1800}, {1500, 3000}, {2600, 1900}});
  add(QVV_NO_LINESCALE | QVV_STRAIGHT, rect, 50, 0xFF10A030, {{600, 3600}, {0, 0}, {1800, 3300}, {0, 0}, {2500, 3800}});
  add(QVV_SCALE_RADIUS, tri, 70, 0xC0000000, {{3000, 2400}, {3800, 2800}, {3400, 3800}});
}

TEST(QVVec4Draw, FixtureMatchesGoldenImages) {
  struct Case {
    int bits, aa, aaDepth;
  } cases[] = {{1, 0, 1}, {2, 0, 1}, {8, 0, 1}, {32, 0, 1}, {8, 1, 1}, {32, 1, 32}, {32, 1, 2}};
  const char *dir = std::getenv("QV_TEST_SOURCE_DIR");
  ASSERT_TRUE(dir);
  for (const Case &c : cases) {
    // Without anti-aliasing the depth is left out of the name, so such a case ends in _aa0
    // whatever its third value is.
    const std::string name = std::string(dir) + "/testdata/render" + std::to_string(c.bits) + "_aa" +
                             std::to_string(c.aa ? c.aaDepth : 0) + ".raw";
    SCOPED_TRACE(name);
    if (c.aa) {
      // A drawer before leaves its anti-alias buffer inked all over; none of it may show in the next.
      QVVecTestLayer ink(256, 256);
      PEN_HEAD_STRUCT ph{};
      ph.ratio = 1;
      // A radius of 3000 units is 187.5 pixels, more than the 128 from the centre row to either
      // edge, so the stroke covers the whole block.
      QVVStroke *s = ink.GetDataBase()->AddStroke(QVV_NO_LINESCALE, ink.GetDataBase()->AddPenHead(&ph), 3000,
                                                  0xFF8040C0, nullptr);
      s->AddCurve(UCPoint(0, 2048), UCPoint(2048, 2048));
      s->SetTailPoint(UCPoint(4096, 2048));
      s->RecalcRect();
      ink.GetSearch()->AddStrokeDirect(s);
      Image scratch = NewImage(c.bits);
      QVVec4Draw inked(ink.GetSearch());
      inked.Initialize(scratch.get(), 1);
      inked.RenderNormal(UCRect(0, 0, 256, 256), c.aa, c.aaDepth);
      inked.Finalize();
    }
    QVVecTestLayer layer(256, 256);
    BuildFixture(layer);
    Image im = NewImage(c.bits);
    QVVec4Draw draw(layer.GetSearch());
    draw.Initialize(im.get(), 1);
    draw.RenderNormal(UCRect(0, 0, 256, 256), c.aa, c.aaDepth);
    draw.Finalize();
    std::string got;
    {
      UCVOffscreenAutoLock lock(im.get(), 0, 0, 0);
      const char *base = reinterpret_cast<const char *>(im->GetBaseAddress());
      ASSERT_TRUE(base);
      got.assign(base, size_t(im->GetBlockBytes()));
    }
    // The temporary stream is closed at the end of this statement, so the read below sees the
    // complete file. In this mode the comparison is with the bytes just written and proves nothing
    // about the drawing.
    if (std::getenv("QV_UPDATE_GOLDEN")) std::ofstream(name, std::ios::binary) << got;
    std::ifstream in(name, std::ios::binary);
    ASSERT_TRUE(in) << "missing";
    const std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Comparing inside EXPECT_TRUE keeps tens of thousands of raw bytes out of a failure message.
    EXPECT_TRUE(got == want);
  }
}

}  // namespace
