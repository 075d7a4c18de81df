#include "core/legacy/qvvectorfileconv.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/archive/uczlib.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/testsupport/qvtestimage.h"
#include "platform/win/testsupport/goldentext.h"
#include "platform/ulw/ulmem.h"
#include "platform/ulw/ulrand.h"

namespace qvvectorfileconv_test {
namespace {

// Little-endian bytes of a hand-made block.
struct Bytes {
  std::vector<unsigned char> b;
  Bytes &U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return *this;
  }
  Bytes &I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  Bytes &F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return U32(v);
  }
  Bytes &Zeros(size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
  Bytes &Add(const Bytes &o) {
    b.insert(b.end(), o.b.begin(), o.b.end());
    return *this;
  }
};

Bytes Chunk(uint32_t type, const Bytes &body, uint32_t children = 0) {
  Bytes c;
  c.U32(type).U32(static_cast<uint32_t>(body.b.size())).U32(children).Add(body);
  return c;
}

// A header chunk whose children follow it.
Bytes Header(const std::vector<Bytes> &children) {
  Bytes body;
  body.Zeros(16).U32(0).Zeros(28);
  Bytes c = Chunk(2, body, static_cast<uint32_t>(children.size()));
  for (const Bytes &child : children) c.Add(child);
  return c;
}

struct Pt {
  float x, y;
};

// A stroke through the points (inches) with one pressure sample per point; pen kind 1 when a pen
// head is given.
Bytes Spline(const std::vector<Pt> &points, const std::vector<Pt> &head, uint32_t flags = 0, uint32_t colour = 0,
             float scale = 1) {
  Bytes body;
  body.Zeros(16).U32(colour).U32(flags).U32(head.empty() ? 0 : 1).Zeros(4);
  if (!head.empty()) {
    body.U32(static_cast<uint32_t>(head.size()));
    for (const Pt &p : head) body.F32(p.x).F32(p.y);
  }
  body.U32(static_cast<uint32_t>(points.size()));
  float d = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    if (i) d += static_cast<float>(std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y) * 4800);
    body.F32(points[i].x).F32(points[i].y).F32(d);
  }
  body.U32(static_cast<uint32_t>(points.size()));
  d = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    if (i) d += static_cast<float>(std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y) * 4800);
    body.F32(scale).F32(d);
  }
  body.Zeros(16);
  return Chunk(3, body);
}

Bytes Fill(Pt seed, uint32_t colour, uint32_t flags = 0) {
  Bytes body;
  body.Zeros(16).U32(colour).U32(flags).F32(seed.x).F32(seed.y).U32(3).Zeros(3).Zeros(16);
  return Chunk(4, body);
}

Bytes Version1(const Bytes &root) {
  Bytes b;
  b.Zeros(12).U32(0x10000).Zeros(512 - 16).Add(root);
  return b;
}

// A square pen head of half-side h inches.
std::vector<Pt> Square(float h) { return {{-h, -h}, {h, -h}, {h, h}, {-h, h}}; }

struct Layer {
  QVBitmapLayer layer;
  explicit Layer(int bits = 8, int w = 200, int h = 100) { layer.Create(w, h, bits, 600, "converted"); }
  UCVOffscreen *Image() { return layer.GetOffscreenImage(); }
  void Convert(const Bytes &block, int whiteTransparent = 0, size_t size = 0) {
    // A heap copy of exactly the bytes handed over, so a read past them is a read past the block.
    const size_t n = size ? size : block.b.size();
    std::vector<unsigned char> exact(block.b.begin(), block.b.begin() + static_cast<long>(n));
    QVVectorFileConv conv;
    conv.Init();
    conv.FileConvertToRaster(exact.data(), static_cast<uint32_t>(n), UCRect(0, 0, Image()->GetWidth(), Image()->GetHeight()),
                             &layer, whiteTransparent);
  }
  uint32_t Pixel(int x, int y) { return qvTestPixel(Image(), x, y); }
  bool Ink(int x, int y) { return (Pixel(x, y) >> 24) != 0 && (Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF; }
  // Bounds of the inked pixels, right and bottom exclusive; left > right when none.
  UCRect Inked() {
    UCRect r(1 << 20, 1 << 20, -1, -1);
    for (int y = 0; y < Image()->GetHeight(); ++y)
      for (int x = 0; x < Image()->GetWidth(); ++x)
        if (Ink(x, y)) {
          r.left = std::min<int>(r.left, x), r.top = std::min<int>(r.top, y);
          r.right = std::max<int>(r.right, x + 1), r.bottom = std::max<int>(r.bottom, y + 1);
        }
    return r;
  }
  // The drawing as a picture for a golden file: the inked bounds and two pixels about them, a pixel as "."
  // when transparent, else the hex digit of its darkness (its colour's red).
  std::string Picture() {
    const UCRect ink = Inked();
    if (ink.right < ink.left) return "(nothing drawn)\n";
    std::string s;
    for (int y = std::max<int>(0, ink.top - 2); y < std::min<int>(Image()->GetHeight(), ink.bottom + 2); ++y) {
      for (int x = std::max<int>(0, ink.left - 2); x < std::min<int>(Image()->GetWidth(), ink.right + 2); ++x) {
        const uint32_t p = Pixel(x, y);
        s += (p >> 24) == 0 ? '.' : "0123456789ABCDEF"[(255 - ((p >> 16) & 0xFF)) >> 4];
      }
      s += '\n';
    }
    return s;
  }
  std::string Rows() {
    std::string s;
    for (int y = 0; y < Image()->GetHeight(); ++y) {
      for (int x = 0; x < Image()->GetWidth(); ++x) s += Ink(x, y) ? '#' : '.';
      s += '\n';
    }
    return s;
  }
};

// 600 pixels per inch: 0.05 inch is 30 pixels.
const std::vector<Pt> kLine{{0.05f, 0.05f}, {0.1f, 0.05f}, {0.15f, 0.05f}};
const std::vector<Pt> kLower{{0.05f, 0.12f}, {0.1f, 0.12f}, {0.15f, 0.12f}};

TEST(QVVectorFileConv, ChunkBlocksDrawTheirStrokes) {
  struct Case {
    const char *what;
    Bytes root;
    UCRect ink;  // empty: nothing drawn
  };
  std::vector<Pt> forty;
  for (int i = 0; i < 32; ++i) forty.push_back({0.005f * std::cos(i * 0.19634954f), 0.005f * std::sin(i * 0.19634954f)});
  for (int i = 0; i < 8; ++i) forty.push_back({0.05f, 0.05f});
  const Case cases[] = {
      {"a header with a stroke of a square pen", Header({Spline(kLine, Square(0.005f))}), UCRect(27, 27, 94, 32)},
      {"a stroke of another pen kind takes the earlier pen head",
       Header({Spline(kLine, Square(0.005f)), Spline(kLower, {})}), UCRect(27, 27, 94, 74)},
      {"another pen kind with no earlier head draws nothing", Spline(kLower, {}), UCRect()},
      {"a pen head of 40 vertices uses its first 32", Spline(kLine, forty), UCRect(27, 27, 94, 32)},
      {"one position draws nothing", Spline({{0.05f, 0.05f}}, Square(0.005f)), UCRect()},
      {"a chunk of another kind is stepped over",
       Header({Chunk(9, Bytes().Zeros(40)), Spline(kLine, Square(0.005f))}), UCRect(27, 27, 94, 32)},
  };
  std::string pictures;
  for (const Case &c : cases) {
    Layer l;
    l.Convert(Version1(c.root));
    pictures += std::string("== ") + c.what + "\n" + l.Picture();
    const UCRect got = l.Inked();
    if (c.ink.IsRectEmpty()) {
      EXPECT_LT(got.right, got.left) << c.what;
      continue;
    }
    EXPECT_NEAR(got.left, c.ink.left, 1) << c.what;
    EXPECT_NEAR(got.top, c.ink.top, 1) << c.what;
    EXPECT_NEAR(got.right, c.ink.right, 1) << c.what;
    EXPECT_NEAR(got.bottom, c.ink.bottom, 1) << c.what;
  }
  qvExpectGoldenText(pictures, "qvvectorfileconv_chunks.txt");
}

TEST(QVVectorFileConv, AirbrushStrokesScatterDotsAboutThePath) {
  // Dot size step 8 and count step 2 (bits 24 to 31), a pen head 0.02 inch (12 pixels) about.
  const uint32_t flags = 0x400 | 8u << 24 | 2u << 28;
  ulSRand(7);
  Layer a;
  a.Convert(Version1(Spline(kLine, Square(0.02f), flags)));
  const UCRect ink = a.Inked();
  ASSERT_LT(ink.left, ink.right) << "dots drawn";
  EXPECT_GE(ink.left, 30 - 14);
  EXPECT_LE(ink.right, 90 + 14);
  EXPECT_GE(ink.top, 30 - 14);
  EXPECT_LE(ink.bottom, 30 + 14);
  EXPECT_FALSE(a.Ink(60, 10));
  qvExpectGoldenText(a.Picture(), "qvvectorfileconv_airbrush.txt");
  // The same seed draws the same dots.
  ulSRand(7);
  Layer b;
  b.Convert(Version1(Spline(kLine, Square(0.02f), flags)));
  EXPECT_EQ(a.Rows(), b.Rows());
}

TEST(QVVectorFileConv, FillChunksFillFromTheirSeed) {
  struct Case {
    int bits, whiteTransparent;
    uint32_t colour, want;
  };
  // Seeded inside a black square; a white fill is transparent when asked.
  const Case cases[] = {
      {32, 0, 0x00FFFFFFu, 0xFFFFFFFFu}, {32, 1, 0x00FFFFFFu, 0u}, {32, 0, 0x000000FFu, 0xFF0000FFu},
      {1, 1, 0x00FFFFFFu, 0u},  // the white fill of a 1-bit layer ends
  };
  for (const Case &c : cases) {
    Layer l(c.bits, 60, 60);
    l.Image()->RectFill(UCRect(10, 10, 30, 30), 0, 0xFF000000u);
    l.Convert(Version1(Fill({20 / 600.0f, 20 / 600.0f}, c.colour)), c.whiteTransparent);
    EXPECT_EQ(l.Pixel(15, 15), c.want) << c.bits << " bits, colour " << std::hex << c.colour;
    EXPECT_EQ(l.Pixel(40, 40) >> 24, 0u) << "outside the square untouched";
  }
}

// A version 0x20000 block: the sections, packed, behind the header.
struct Stroke {
  std::vector<std::array<int32_t, 4>> ctl;  // x, y, distance, flags (vector units: U = 4800)
  std::vector<std::array<int32_t, 2>> scales;
  std::vector<std::array<int32_t, 2>> polygon;
  int32_t flags = 0x80, colour = 0, penHead = 0, startTaper = 0, endTaper = 0, airbrush = 0;
};

Bytes Version2(const std::vector<Stroke> &strokes, int32_t half = 24, uint32_t packedExtra = 0, uint32_t sizeExtra = 0) {
  Bytes s;
  s.U32(static_cast<uint32_t>(strokes.size()));
  for (const Stroke &k : strokes) {
    s.U32(static_cast<uint32_t>(k.ctl.size()));
    for (auto &c : k.ctl) s.I32(c[0]).I32(c[1]).I32(c[2]).I32(c[3]);
  }
  s.U32(static_cast<uint32_t>(strokes.size()));
  for (const Stroke &k : strokes) {
    s.U32(static_cast<uint32_t>(k.scales.size()));
    for (auto &v : k.scales) s.I32(v[0]).I32(v[1]);
  }
  s.U32(1).U32(1).U32(2).Zeros(4).Zeros(32);  // the section nothing draws from
  s.U32(static_cast<uint32_t>(strokes.size()));
  for (const Stroke &k : strokes) {
    s.U32(k.polygon.empty() ? 0 : 1);
    if (k.polygon.empty()) continue;
    s.U32(1).Zeros(24).U32(static_cast<uint32_t>(k.polygon.size())).Zeros(4);
    for (auto &p : k.polygon) s.I32(p[0]).I32(p[1]);
  }
  s.U32(static_cast<uint32_t>(strokes.size()));
  for (const Stroke &k : strokes) s.I32(k.flags).I32(k.colour).I32(k.penHead).I32(k.startTaper).I32(k.endTaper).I32(0).I32(0).I32(k.airbrush);
  s.U32(1).U32(4).Zeros(4).I32(-half).I32(-half).I32(half).I32(-half).I32(half).I32(half).I32(-half).I32(half);
  void *out = nullptr;
  uint32_t size = 0;
  UCZLib().Compress(&out, s.b.data(), static_cast<uint32_t>(s.b.size()), &size, 0);
  Bytes b;
  b.Zeros(12).U32(0x20000).U32(4800).U32(0).U32(0).Zeros(8).U32(static_cast<uint32_t>(s.b.size()) + sizeExtra);
  b.U32(size - 4 + packedExtra).Zeros(512 - 44);
  const auto *p = static_cast<const unsigned char *>(out);
  b.b.insert(b.b.end(), p + 4, p + size);
  ulFreePtr(out);
  return b;
}

// From (240, 240) to (720, 240) units: pixels 30 to 90 on row 30.
Stroke Straight() {
  Stroke k;
  k.ctl = {{240, 240, 0, 0}, {480, 240, 240, 0}, {720, 240, 480, 0}};
  k.scales = {{1, 0}, {1, 480}};
  return k;
}

TEST(QVVectorFileConv, PackedBlocksDrawTheirStrokes) {
  Layer plain;
  plain.Convert(Version2({Straight()}));
  const UCRect ink = plain.Inked();
  EXPECT_NEAR(ink.left, 27, 1);
  EXPECT_NEAR(ink.right, 94, 1);
  EXPECT_NEAR(ink.top, 27, 1);
  EXPECT_NEAR(ink.bottom, 32, 1);

  // Repeated control positions keep the last of each run: the same drawing.
  Stroke repeated = Straight();
  repeated.ctl = {{240, 240, 0, 0}, {240, 240, 0, 0}, {480, 240, 240, 0}, {480, 240, 240, 0}, {720, 240, 480, 0}};
  Layer again;
  again.Convert(Version2({repeated}));
  EXPECT_EQ(again.Rows(), plain.Rows());

  // Tapers at both ends: thin ends, the full width in the middle.
  Stroke tapered = Straight();
  tapered.flags |= 0x1000 | 0x2000;
  tapered.startTaper = 160;
  tapered.endTaper = 480 - 160;
  Layer thin;
  thin.Convert(Version2({tapered}));
  const auto height = [&](int x) {
    int n = 0;
    for (int y = 0; y < 100; ++y) n += thin.Ink(x, y);
    return n;
  };
  EXPECT_GE(height(60), 5);
  EXPECT_LT(height(32), height(60));
  EXPECT_LT(height(88), height(60));
  qvExpectGoldenText("== plain\n" + plain.Picture() + "== tapered\n" + thin.Picture(), "qvvectorfileconv_packed.txt");
}

TEST(QVVectorFileConv, PolygonStrokesDrawWholeGroupsOfFour) {
  Stroke k;
  k.flags = 0x20;
  k.polygon = {{80, 80}, {240, 80}, {240, 240}, {80, 240},        // pixels 10 to 30
               {400, 80}, {560, 80}, {560, 240}, {400, 240},      // pixels 50 to 70
               {640, 80}, {800, 80}, {800, 240}};                 // a group of three: left out
  Layer l;
  l.Convert(Version2({k}));
  EXPECT_TRUE(l.Ink(20, 20));
  EXPECT_TRUE(l.Ink(60, 20));
  EXPECT_FALSE(l.Ink(90, 15));
  EXPECT_FALSE(l.Ink(40, 20));
  qvExpectGoldenText(l.Picture(), "qvvectorfileconv_polygons.txt");
}

TEST(QVVectorFileConv, DamagedBlocksStopWithoutReadingPastThem) {
  const Bytes one = Version1(Header({Spline(kLine, Square(0.005f)), Fill({0.3f, 0.1f}, 0), Spline(kLower, {})}));
  const Bytes two = Version2({Straight(), Straight()});
  // Cut anywhere: no failure escapes.
  for (const Bytes *block : {&one, &two}) {
    for (size_t n = 0; n < block->b.size(); n += 3) {
      Layer l;
      l.Convert(*block, 0, n);
    }
  }
  // Counts and sizes beyond the block end the conversion; what came before stays.
  Bytes bigCount = Version1(Header({Spline(kLine, Square(0.005f))}));
  Bytes huge = Spline(kLower, Square(0.005f));
  std::memset(huge.b.data() + 12 + 32, 0xFF, 4);  // its vertex count
  bigCount.b.insert(bigCount.b.end() - 0, huge.b.begin(), huge.b.end());
  bigCount.b[512 + 8] = 2;  // the header now has two children
  Layer l;
  l.Convert(bigCount);
  EXPECT_TRUE(l.Ink(60, 30)) << "the first stroke stays";
  EXPECT_FALSE(l.Ink(60, 72));
  struct Case {
    const char *what;
    Bytes block;
  };
  const Case cases[] = {
      {"a packed size beyond the block", Version2({Straight()}, 24, 1000)},
      {"another version", [] {
         Bytes b = Version2({Straight()});
         b.b[14] = 3;
         return b;
       }()},
  };
  for (const Case &c : cases) {
    Layer d;
    d.Convert(c.block);
    EXPECT_LT(d.Inked().right, d.Inked().left) << c.what;
  }
  // An unpacked size far beyond what the packed data can hold is cut to it; the data still draws.
  Layer large;
  large.Convert(Version2({Straight()}, 24, 0, 1u << 30));
  EXPECT_TRUE(large.Ink(60, 30));
}

}  // namespace
}  // namespace qvvectorfileconv_test
