// Shape operations: the feedback region of a 255-vertex ellipse band built and inverted into a window-sized
// surface per pointer move, and a filled shape committed into an 8-bit B4 page layer at 600 dpi (6071 x
// 8598), a thin polygon on the plain-segment path and a thick ellipse through the stroke rasteriser. Beside
// each, pixman rasterising the same polygon (as triangles, which it turns into trapezoids) into an a8 image.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <vector>

#include "app/tools/brushparam.h"
#include "app/tools/shapeop.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucgdi.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"

namespace {

constexpr int kWindowW = 1024, kWindowH = 768;
constexpr int kPageW = 6071, kPageH = 8598;

// A window-sized 32-bit surface.
struct Surface {
  HBITMAP bitmap = nullptr;
  HDC dc = nullptr;
  HGDIOBJ old = nullptr;
  void *bits = nullptr;
  Surface() {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = kWindowW;
    bi.bmiHeader.biHeight = -kWindowH;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
  }
  ~Surface() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
};

// The band's outline for a pointer at (x, y) from a corner at (12, 12).
int BandOutline(int x, int y, std::vector<UCPoint> &out) {
  UCPointD pts[256];
  const int n = MakeShapeOutline(UCPointD(12, 12), UCPointD(x, y), pts, 256, 0, 1, 0, 8, 0);
  out.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    out[size_t(i)] = UCPoint(static_cast<int>(std::lround(pts[i].x)), static_cast<int>(std::lround(pts[i].y)));
  return n;
}

void BM_EllipseBandFeedback(benchmark::State &state) {
  Surface s;
  UCGdi gdi(s.dc);
  std::vector<UCPoint> outline;
  int move = 0;
  for (auto _ : state) {
    const int n = BandOutline(1000 - (move & 15), 740 - (move & 7), outline);
    ++move;
    UCRgn region;
    AddClosedBandToRegion(region, outline.data(), n, 1);
    gdi.InvertRgn(region);
    benchmark::DoNotOptimize(s.bits);
  }
  state.counters["vertices"] = BandOutline(1000, 740, outline) - 1;
}
BENCHMARK(BM_EllipseBandFeedback)->Unit(benchmark::kMicrosecond);

pixman_point_fixed_t Fixed(const UCPointD &p) {
  return pixman_point_fixed_t{pixman_double_to_fixed(p.x), pixman_double_to_fixed(p.y)};
}

// A closed polygon as a fan of triangles about its first point (the shapes here are convex).
std::vector<pixman_triangle_t> Fan(const std::vector<UCPointD> &p) {
  std::vector<pixman_triangle_t> out;
  for (size_t i = 1; i + 1 < p.size(); ++i) out.push_back(pixman_triangle_t{Fixed(p[0]), Fixed(p[i]), Fixed(p[i + 1])});
  return out;
}

// The band of the same outline as one quadrilateral per edge, each two triangles.
std::vector<pixman_triangle_t> BandTriangles(const std::vector<UCPoint> &p) {
  std::vector<pixman_triangle_t> out;
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    const double dx = p[i + 1].x - p[i].x, dy = p[i + 1].y - p[i].y, l = std::max(1e-9, std::hypot(dx, dy));
    const double nx = -dy / l * 0.5, ny = dx / l * 0.5;
    const UCPointD a(p[i].x + nx, p[i].y + ny), b(p[i + 1].x + nx, p[i + 1].y + ny), c(p[i + 1].x - nx, p[i + 1].y - ny),
        d(p[i].x - nx, p[i].y - ny);
    out.push_back(pixman_triangle_t{Fixed(a), Fixed(b), Fixed(c)});
    out.push_back(pixman_triangle_t{Fixed(a), Fixed(c), Fixed(d)});
  }
  return out;
}

void BM_PixmanBandTriangles(benchmark::State &state) {
  std::vector<uint8_t> bits(static_cast<size_t>(kWindowW) * kWindowH);
  std::vector<UCPoint> outline;
  int move = 0;
  for (auto _ : state) {
    BandOutline(1000 - (move & 15), 740 - (move & 7), outline);
    ++move;
    const std::vector<pixman_triangle_t> tris = BandTriangles(outline);
    pixman_image_t *mask = pixman_image_create_bits(PIXMAN_a8, kWindowW, kWindowH,
                                                    reinterpret_cast<uint32_t *>(bits.data()), kWindowW);
    pixman_add_triangles(mask, 0, 0, static_cast<int>(tris.size()), tris.data());
    pixman_image_unref(mask);
    benchmark::DoNotOptimize(bits.data());
  }
}
BENCHMARK(BM_PixmanBandTriangles)->Unit(benchmark::kMicrosecond);

// The B4 page with one 8-bit layer and the drawing settings of a filled shape.
struct Page {
  QVTestMain main;
  QVPageDocument page;
  QVLayer *layer = nullptr;
  CBrushShapeParam head;
  SHAPE_DRAW_INFO info;
  Page(int widthPixels, int antiAlias) {
    if (!ucGetVirtualMemory()->IsCreated())
      ucGetVirtualMemory()->Create(512u << 20, static_cast<const char *>(nullptr), 0);
    qvTestGeometry(page, kPageW, kPageH);
    layer = page.CreateNewLayer(kPageW, kPageH, 8, 600, "ink", QVKIND_RASTER_V3, 1);
    page.InsertLayer(layer, -1, 0);
    head.m_antiAlias = antiAlias;
    info.width = UCLength(widthPixels, 0, 600);
    info.head = &head;
    info.colour = 0xFF000000u;
    info.fill = 1;
  }
};

constexpr int kLeft = 800, kTop = 1200, kRight = 5200, kBottom = 7400;

void Commit(benchmark::State &state, int kind, int vertices, int width, int antiAlias) {
  Page p(width, antiAlias);
  CShapeFaceOp face;
  face.kind = kind;
  face.vertexCount = vertices;
  face.windowAligned = 0;
  UCPoint a(kLeft, kTop), b(kRight, kBottom);
  face.Begin(nullptr, a, 0, p.layer, 0, 0);
  face.SetEndPoint(b, nullptr);
  for (auto _ : state) {
    UCRect changed;
    benchmark::DoNotOptimize(face.Commit(&changed, p.layer, nullptr, p.info));
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kRight - kLeft) * (kBottom - kTop));
}

void BM_CommitFilledPolygonSegments(benchmark::State &state) { Commit(state, 2, 63, 1, 0); }
BENCHMARK(BM_CommitFilledPolygonSegments)->Unit(benchmark::kMillisecond);

void BM_CommitFilledEllipseRasteriser(benchmark::State &state) { Commit(state, 1, 0, 8, 1); }
BENCHMARK(BM_CommitFilledEllipseRasteriser)->Unit(benchmark::kMillisecond);

void BM_PixmanFilledEllipse(benchmark::State &state) {
  UCPointD pts[64];
  const int n = MakeShapeOutline(UCPointD(kLeft, kTop), UCPointD(kRight, kBottom), pts, 64, 0, 1, 0, 16, 1);
  const std::vector<pixman_triangle_t> tris = Fan(std::vector<UCPointD>(pts, pts + n));
  const int stride = (kPageW + 3) / 4 * 4;
  std::vector<uint8_t> bits(static_cast<size_t>(stride) * kPageH);
  for (auto _ : state) {
    pixman_image_t *mask =
        pixman_image_create_bits(PIXMAN_a8, kPageW, kPageH, reinterpret_cast<uint32_t *>(bits.data()), stride);
    pixman_add_triangles(mask, 0, 0, static_cast<int>(tris.size()), tris.data());
    pixman_image_unref(mask);
    benchmark::DoNotOptimize(bits.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kRight - kLeft) * (kBottom - kTop));
}
BENCHMARK(BM_PixmanFilledEllipse)->Unit(benchmark::kMillisecond);

}  // namespace
