// The older vector engine's hot paths beside flat references doing comparable work: reading and writing a
// full 16,383-packet store (against inflating and copying the same bytes), inserting, searching and
// deleting in the packet tree (against scanning every extent), filling 10,000 small convex hulls,
// drawing tapered pen-head strokes radiating from a centre as the focus-line filter draws them, and
// rendering a full store into an A4 page at 600 pixels per inch (each against pixman rasterising the
// same hull polygons).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <pixman.h>

#include "common/archive/ucarchivemem.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/legacy/qvvectordata.h"
#include "core/legacy/qvvectordraw.h"
#include "core/legacy/qvvectorrender.h"
#include "core/legacy/qvvectorscanconv.h"

namespace {

// Times the vector store's loading, saving, tree searching, hull filling, stroke drawing and page
// rendering, with flat references beside most of them. Seeded generators make the stores, queries
// and hulls, so paired benchmarks work on the same data. The storage and tree benchmarks share one
// lazily built store, and the one that indexes its packets in another tree must restore the
// store's own index afterwards. For the drawing references, the polygons are worked out before
// timing starts, so the pixman figures cover rasterising alone. Coordinates run at 4800 units to
// the inch, which is 8 units to a pixel at 600 per inch.
constexpr int kPackets = 16383;
constexpr tagRECT kArea{0, 0, 48000, 48000};  // ten inches square

// A full store over the area: one two-segment stroke with pressures per packet, each starting between
// lo and hi on both axes.
QVVectorDataBase *NewStore(const tagRECT &area, unsigned seed, const tagPOINT &lo, const tagPOINT &hi) {
  // The caller gets a raw pointer; both callers keep it in a function static, so a store lives
  // until the process ends.
  auto *d = new QVVectorDataBase;
  d->Init();
  d->InitSearch(area);
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> x(lo.x, hi.x), y(lo.y, hi.y), step(-300, 300);
  _VREGISTINFO info{};
  info.color = 0xFF000000;
  info.drawFlg = 1;
  info.penHead.Set(1.0f, 0, 12.0f, 0, nullptr, 0);
  // The last member of a sample is its distance along the curve. The first curve below takes
  // samples 0 and 1, the second takes 2 and 3, through its first index and count.
  const _VVPRESSURE samples[] = {{1, 1, 0, 0}, {1.5f, 1, 0, 100}, {1.2f, 1, 0, 200}, {1, 1, 0, 300}};
  for (int i = 0; i < kPackets; ++i) {
    const tagPOINT a{x(rng), y(rng)};
    const tagPOINT b{a.x + step(rng), a.y + step(rng)}, c{b.x + step(rng), b.y + step(rng)};
    const tagPOINT d2{c.x + step(rng), c.y + step(rng)}, e{d2.x + step(rng), d2.y + step(rng)};
    // The length of 300 is a nominal figure, not measured from the random points.
    const _VCURVE curves[] = {{a, b, c, 300, 0, 2, 0}, {c, d2, e, 300, 2, 2, 0}};
    d->RegPacketFromCurve(curves, 2, samples, info);
  }
  return d;
}

QVVectorDataBase &TheStore() {
  static QVVectorDataBase *db = NewStore(kArea, 158, tagPOINT{0, 0}, tagPOINT{47000, 47000});
  return *db;
}

// The store's own tree over the area again, after a benchmark indexed its packets elsewhere.
void Reindex(QVVectorDataBase &db) {
  // The old tree has to go before InitSearch sets up an empty one over the same area.
  db.GetSearch().Release();
  db.InitSearch(kArea);
  QVVectorPacket &t = db.GetPacketTable();
  for (int p = t.GetPacketHead(); p; p = t.GetNextPacket(p)) {
    // The node is kept in the packet table, not in the tree, so a value left by another tree is
    // cleared before the packet is inserted here.
    t.SetPacketGDBNode(p, 0);
    db.GetSearch().InsertTree(&t, p);
  }
}

std::vector<unsigned char> Stored() {
  UCArchiveMem ar(UCARCHIVE_STORE | UCARCHIVE_LITTLEENDIAN, 0);
  TheStore().Save(ar);
  // The bytes are copied out because the archive that holds them ends with this function.
  return std::vector<unsigned char>(ar.GetData(), ar.GetData() + ar.GetDataSize());
}

void BM_LoadStore(benchmark::State &state) {
  const std::vector<unsigned char> bytes = Stored();
  for (auto _ : state) {
    UCArchiveMem ar(UCARCHIVE_LOAD, 0);
    DWORD error = 0;
    // Each pass needs its own block, since the archive is attached to it. The allocation and copy
    // are therefore part of the timed work, as are building and destroying the database.
    ULHANDLE h = ulAlloc(bytes.size(), 0, &error);
    std::memcpy(h, bytes.data(), bytes.size());
    ar.Attach(h, static_cast<uint32_t>(bytes.size()));
    ar.SetEndianMode(4);
    QVVectorDataBase db;
    db.Init();
    db.InitSearch(kArea);
    db.Load(ar);
    benchmark::DoNotOptimize(db.GetIDCounter());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_LoadStore)->Unit(benchmark::kMillisecond);

void BM_SaveStore(benchmark::State &state) {
  QVVectorDataBase &db = TheStore();
  size_t size = 0;
  for (auto _ : state) {
    // A fresh archive per pass makes every save start from an empty buffer, so the cost of growing
    // it is included.
    UCArchiveMem ar(UCARCHIVE_STORE | UCARCHIVE_LITTLEENDIAN, 0);
    db.Save(ar);
    size = ar.GetDataSize();
    benchmark::DoNotOptimize(ar.GetData());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_SaveStore)->Unit(benchmark::kMillisecond);

void BM_LoadStore_ZlibInflate(benchmark::State &state) {
  const std::vector<unsigned char> bytes = Stored();
  uLongf packedSize = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<unsigned char> packed(packedSize);
  // compress takes the buffer's capacity in packedSize and replaces it with the real packed
  // length, which is what uncompress is given later. The vector itself stays at the worst-case
  // size.
  compress(packed.data(), &packedSize, bytes.data(), static_cast<uLong>(bytes.size()));
  std::vector<unsigned char> out(bytes.size());
  for (auto _ : state) {
    // uncompress overwrites n with the length it produced, so the capacity is set again for each
    // pass.
    uLongf n = static_cast<uLongf>(out.size());
    uncompress(out.data(), &n, packed.data(), packedSize);
    benchmark::DoNotOptimize(out.data());
  }
  // Counts unpacked bytes, as the store's load does, so the two rates compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_LoadStore_ZlibInflate)->Unit(benchmark::kMillisecond);

void BM_LoadStore_Memcpy(benchmark::State &state) {
  const std::vector<unsigned char> bytes = Stored();
  std::vector<unsigned char> copy(bytes.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_LoadStore_Memcpy)->Unit(benchmark::kMillisecond);

std::vector<tagRECT> Queries() {
  std::mt19937 rng(7);
  // The largest query still fits the area: 46000 + 2000 = 48000, the edge of kArea.
  std::uniform_int_distribution<int> pos(0, 46000), size(200, 2000);
  std::vector<tagRECT> q;
  for (int i = 0; i < 1000; ++i) {
    const int x = pos(rng), y = pos(rng);
    q.push_back({x, y, x + size(rng), y + size(rng)});
  }
  return q;
}

// Every packet into an empty tree, 1000 searches, then every packet out again.
void BM_TreeInsertSearchDelete(benchmark::State &state) {
  // The table belongs to the shared store, so indexing its packets in the local tree disturbs what
  // the store's own tree relies on.
  QVVectorPacket &table = TheStore().GetPacketTable();
  const std::vector<tagRECT> queries = Queries();
  QVVectorSearch tree;
  tree.Init(kArea);
  for (auto _ : state) {
    for (int p = table.GetPacketHead(); p; p = table.GetNextPacket(p)) tree.InsertTree(&table, p);
    int found = 0;
    for (const tagRECT &q : queries) {
      tree.SearchTree(&table, q);
      found += tree.GetFindCount();
    }
    benchmark::DoNotOptimize(found);
    // Emptying the tree lets the next pass insert into it again. The walk follows links in the
    // table, not in the tree.
    for (int p = table.GetPacketHead(); p; p = table.GetNextPacket(p)) tree.DeleteTree(&table, p);
  }
  // Without this, later searches of the shared store would meet node values that belong to the
  // local tree.
  Reindex(TheStore());
  // Items are queries, though the time also covers every insertion and deletion, so this rate is
  // not that of searching alone.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(queries.size()));
}

void BM_TreeSearch(benchmark::State &state) {
  QVVectorDataBase &db = TheStore();
  // Starts from a freshly built index, so the result does not depend on which benchmark ran
  // before.
  Reindex(db);
  const std::vector<tagRECT> queries = Queries();
  for (auto _ : state) {
    int found = 0;
    for (const tagRECT &q : queries) found += db.SearchVector(q);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(queries.size()));
}

// The same searches by testing every packet's extent, sorted by ID as the tree answers.
void BM_TreeSearch_BruteForce(benchmark::State &state) {
  const QVVectorPacket &table = TheStore().GetPacketTable();
  std::vector<tagRECT> extents;
  std::vector<int> ids;
  for (int p = table.GetPacketHead(); p; p = table.GetNextPacket(p)) {
    extents.push_back(table.GetPacketExtent(p));
    ids.push_back(table.GetPacketID(p));
  }
  const std::vector<tagRECT> queries = Queries();
  std::vector<int> hits;
  for (auto _ : state) {
    int found = 0;
    for (const tagRECT &q : queries) {
      hits.clear();
      for (size_t i = 0; i < extents.size(); ++i) {
        const tagRECT &e = extents[i];
        // The comparisons are strict, so rectangles that merely share an edge do not meet: an
        // extent ending at 100 misses a query starting at 100.
        if (e.left < q.right && q.left < e.right && e.top < q.bottom && q.top < e.bottom) hits.push_back(ids[i]);
      }
      found += static_cast<int>(hits.size());
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(queries.size()));
}
BENCHMARK(BM_TreeSearch);
BENCHMARK(BM_TreeSearch_BruteForce);
BENCHMARK(BM_TreeInsertSearchDelete)->Unit(benchmark::kMillisecond);

constexpr int kHulls = 10000;
constexpr int kImage = 1024;

// Closed octagons of 3 to 8 pixels' radius, the shape a round pen head's step leaves.
std::vector<std::vector<tagPOINTF>> Hulls() {
  std::mt19937 rng(30);
  // With centres from 10 to 1014 and radii up to 8, each octagon stays between 2 and 1022 and
  // needs no clipping.
  std::uniform_real_distribution<float> pos(10, kImage - 10), radius(3, 8);
  std::vector<std::vector<tagPOINTF>> out;
  for (int i = 0; i < kHulls; ++i) {
    const float cx = pos(rng), cy = pos(rng), r = radius(rng);
    std::vector<tagPOINTF> poly;
    for (int k = 0; k <= 8; ++k) {
      // k % 8 makes the ninth point use angle 0 again, so it equals the first exactly instead of
      // differing by rounding.
      const double a = (k % 8) * 3.141592653589793 / 4;
      poly.push_back({cx + r * static_cast<float>(std::cos(a)), cy + r * static_cast<float>(std::sin(a))});
    }
    out.push_back(poly);
  }
  return out;
}

UCVOffscreen *Image(int width = kImage, int height = kImage) {
  // The static's initialiser runs once, so the virtual memory is created before the first image
  // and not again for later ones. The caller must release the image with DeleteOffscreen.
  static const bool ready = [] {
    ucGetVirtualMemory()->Create(512u << 20, static_cast<const char *>(nullptr), 0);
    return true;
  }();
  (void)ready;
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(8);
  image->Create(ucGetVirtualMemory(), width, height, 600);
  return image;
}

void BM_FillHulls(benchmark::State &state) {
  const auto hulls = Hulls();
  UCVOffscreen *image = Image();
  QVVectorScanConv conv;
  conv.Init();
  {
    // The inner scope ends the lock before the image is deleted. The image is not cleared between
    // passes, so later ones fill over existing ink.
    UCVOffscreenAutoLock lock(image, 1);
    for (auto _ : state) {
      tagRECT r{};
      int filled = 0;
      for (const auto &h : hulls)
        filled += conv.ScanConvPoint(image, h.data(), static_cast<int>(h.size()), 0xFF000000u, 0, r, nullptr, {0, 0},
                                     nullptr);
      benchmark::DoNotOptimize(filled);
    }
  }
  UCVOffscreen::DeleteOffscreen(image);
  state.SetItemsProcessed(state.iterations() * kHulls);
}
BENCHMARK(BM_FillHulls)->Unit(benchmark::kMillisecond);

void BM_FillHulls_Pixman(benchmark::State &state) {
  const auto hulls = Hulls();
  std::vector<pixman_triangle_t> tris;
  auto fx = [](double v) { return pixman_double_to_fixed(v); };
  for (const auto &h : hulls)
    for (size_t i = 1; i + 2 < h.size(); ++i)
      tris.push_back({{fx(h[0].x), fx(h[0].y)}, {fx(h[i].x), fx(h[i].y)}, {fx(h[i + 1].x), fx(h[i + 1].y)}});
  // One byte per pixel held in 32-bit words, hence the division by 4. pixman draws straight into
  // this vector, so it must outlive the image.
  std::vector<uint32_t> pixels(kImage * kImage / 4);
  pixman_image_t *a8 = pixman_image_create_bits(PIXMAN_a8, kImage, kImage, pixels.data(), kImage);
  for (auto _ : state) {
    pixman_add_triangles(a8, 0, 0, static_cast<int>(tris.size()), tris.data());
    benchmark::DoNotOptimize(pixels.data());
  }
  pixman_image_unref(a8);
  state.SetItemsProcessed(state.iterations() * kHulls);
}
BENCHMARK(BM_FillHulls_Pixman)->Unit(benchmark::kMillisecond);

// ---- pen-head strokes and rendering ----------------------------------------------------------------

using Polygons = std::vector<std::vector<tagPOINTF>>;

// The hulls DrawPenHeadCurve fills for a curve without the follow flag, in pixels at 600 per inch: the
// same steps, pen polygons and hulls, so pixman is given the drawing's own polygons.
void StepHulls(const _VCURVE &curve, const _VVPRESSURE *pres, const _VPENHEAD &head, Polygons &out) {
  // One step per 96 units, but no fewer than the pressure samples and within 1 to 32. A length of
  // 300 gives 3 steps; 3500 gives 36, cut to 32. The upper limit also keeps the n + 1 parameters
  // inside t[33].
  int n = static_cast<int>(curve.length / 96);
  if (n < curve.presCount) n = curve.presCount;
  n = std::clamp(n, 1, 32);
  const tagPOINT seg[3] = {curve.start, curve.control, curve.end};
  double t[33];
  QVVectorMath::Bezier2DDivideCalc(seg, n, t);
  const tagPOINTD d[3] = {{double(seg[0].x), double(seg[0].y)}, {double(seg[1].x), double(seg[1].y)},
                          {double(seg[2].x), double(seg[2].y)}};
  const auto at = [&](int e) {
    tagPOINTD p;
    QVVectorMath::BezierPoint2D(d, t[e], p);
    // Points are cut to whole units, toward zero, before the pen polygon is placed on them.
    return tagPOINTF{static_cast<float>(static_cast<int>(p.x)), static_cast<float>(static_cast<int>(p.y))};
  };
  // One position variable goes through all the GetDrawPres calls, which ask for distances rising
  // from 0 to the curve's length.
  int pos = curve.firstPres;
  _VVPRESSURE prev{}, cur{};
  QVVectorDraw::GetDrawPres(curve, pres, 0, pos, prev);
  tagPOINTF p0 = at(0);
  for (int e = 1; e <= n; ++e) {
    const tagPOINTF p1 = at(e);
    QVVectorDraw::GetDrawPres(curve, pres, static_cast<float>(e * static_cast<double>(curve.length) / n), pos, cur);
    // Holds the pen outlines at both ends of the step; the second is written right after the
    // first, and their common hull is the area swept between them.
    tagPOINTF two[140], hull[141];
    int k = QVVectorDraw::CreatePenHeadPolygon(head, p0, prev.scale, prev.direct, prev.flat, two);
    k += QVVectorDraw::CreatePenHeadPolygon(head, p1, cur.scale, cur.direct, cur.flat, two + k);
    const int h = QVVectorDraw::GrahamScanWrap(two, k, hull);
    // Fewer than three points enclose no area, so such a step adds nothing.
    if (h >= 3) {
      std::vector<tagPOINTF> poly(hull, hull + h);
      // From units to pixels: 4800 / 600 = 8.
      for (tagPOINTF &q : poly) q = tagPOINTF{q.x / 8, q.y / 8};
      out.push_back(std::move(poly));
    }
    // The end of this step is the start of the next, so neighbouring hulls share a pen outline and
    // the stroke has no gaps.
    prev = cur;
    p0 = p1;
  }
}

// pixman filling the polygons as triangle fans into an 8-bit alpha image of that size.
void FillWithPixman(benchmark::State &state, const Polygons &polygons, int width, int height, int64_t items) {
  std::vector<pixman_triangle_t> tris;
  auto fx = [](double v) { return pixman_double_to_fixed(v); };
  for (const auto &h : polygons)
    for (size_t i = 1; i + 2 < h.size(); ++i)
      tris.push_back({{fx(h[0].x), fx(h[0].y)}, {fx(h[i].x), fx(h[i].y)}, {fx(h[i + 1].x), fx(h[i + 1].y)}});
  // pixman needs rows that are a multiple of 4 bytes: a width of 4961 gives a stride of 4964.
  const int stride = (width + 3) / 4 * 4;
  std::vector<uint32_t> pixels(static_cast<size_t>(stride) * height / 4);
  pixman_image_t *a8 = pixman_image_create_bits(PIXMAN_a8, width, height, pixels.data(), stride);
  for (auto _ : state) {
    pixman_add_triangles(a8, 0, 0, static_cast<int>(tris.size()), tris.data());
    benchmark::DoNotOptimize(pixels.data());
  }
  pixman_image_unref(a8);
  state.SetItemsProcessed(state.iterations() * items);
}

// 2,000 focus lines: straight from near the centre outwards, thin at the centre, full at two thirds,
// thin again at the end, drawn with a round pen head of 24 units.
constexpr int kRays = 2000;
struct Rays {
  std::vector<_VCURVE> curves;
  std::vector<_VVPRESSURE> pres;
  _VPENHEAD head{};
  Rays() {
    head.Set(1.0f, 0, 24.0f, 0, nullptr, 0);
    // The image centre in units, 1024 * 8 / 2 = 4096. Rays end 3900 from it, leaving 196 units,
    // about 24 pixels, to the image edge.
    const double c = kImage * 8 / 2.0;
    for (int i = 0; i < kRays; ++i) {
      const double a = i * 2 * 3.141592653589793 / kRays;
      const tagPOINT s{static_cast<int32_t>(c + 400 * std::cos(a)), static_cast<int32_t>(c + 400 * std::sin(a))};
      const tagPOINT e{static_cast<int32_t>(c + 3900 * std::cos(a)), static_cast<int32_t>(c + 3900 * std::sin(a))};
      const tagPOINT m{(s.x + e.x) / 2, (s.y + e.y) / 2};
      // The rays run from 400 to 3900 units out, so the length is 3500, apart from the rounding of
      // their ends.
      const float len = 3500;
      // The first sample's index is the size of the shared array before this ray's three samples
      // are added, so ray 5 starts at 15. The pushes must stay after this line.
      _VCURVE k{s, m, e, len, static_cast<int32_t>(pres.size()), 3, 0};
      pres.push_back({0.1f, 1, 0, 0});
      pres.push_back({1.0f, 1, 0, len * 2 / 3});
      pres.push_back({0.1f, 1, 0, len});
      curves.push_back(k);
    }
  }
  // The indices in the curves count from the start of the shared array, so the whole array is
  // passed for each one.
  Polygons Hulls() const {
    Polygons out;
    for (const _VCURVE &k : curves) StepHulls(k, pres.data(), head, out);
    return out;
  }
};

void BM_PenHeadCurves(benchmark::State &state) {
  const Rays rays;
  UCVOffscreen *image = Image();
  QVVectorDataBase db;
  db.Init();
  QVVectorDraw draw;
  draw.Init();
  // Drawing happens between BeginDraw and EndDraw, and the image is deleted only after EndDraw.
  // The database is initialised but holds no packets; the curves come from rays.
  draw.BeginDraw(image, tagPOINT{0, 0}, 600, 600, &db, nullptr, nullptr);
  for (auto _ : state) {
    int any = 0;
    for (const _VCURVE &k : rays.curves) {
      tagRECT r{};
      any |= draw.DrawPenHeadCurve(k, rays.pres.data(), rays.head, 0xFF000000u, 1, r);
    }
    benchmark::DoNotOptimize(any);
  }
  draw.EndDraw();
  UCVOffscreen::DeleteOffscreen(image);
  state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BM_PenHeadCurves)->Unit(benchmark::kMillisecond);

void BM_PenHeadCurves_Pixman(benchmark::State &state) {
  const Rays rays;
  // The hulls are built here, outside the timed loop, whereas DrawPenHeadCurve works out its steps
  // and outlines while being timed.
  FillWithPixman(state, rays.Hulls(), kImage, kImage, kRays);
}
BENCHMARK(BM_PenHeadCurves_Pixman)->Unit(benchmark::kMillisecond);

// A4 at 600 pixels per inch, and a full store of strokes spread over it.
constexpr int kA4Width = 4961, kA4Height = 7016;
QVVectorDataBase &A4Store() {
  // The area is the page in units, 39688 by 56128. Starting points keep 400 units, or 50 pixels,
  // from each edge.
  static QVVectorDataBase *db = NewStore(tagRECT{0, 0, kA4Width * 8, kA4Height * 8}, 159, tagPOINT{400, 400},
                                         tagPOINT{kA4Width * 8 - 400, kA4Height * 8 - 400});
  return *db;
}

void BM_RenderStoreA4(benchmark::State &state) {
  QVVectorDataBase &db = A4Store();
  UCVOffscreen *image = Image(kA4Width, kA4Height);
  _VECTORRENDERINFO info;
  // Covers the whole image, so the render is asked for the full page in each pass.
  info.targetRect = RECT{0, 0, kA4Width, kA4Height};
  info.offsetResolution = 600;
  for (auto _ : state) benchmark::DoNotOptimize(QVVector::VectorRenderDB(db, image, info));
  UCVOffscreen::DeleteOffscreen(image);
  state.SetItemsProcessed(state.iterations() * kPackets);
}
BENCHMARK(BM_RenderStoreA4)->Unit(benchmark::kMillisecond);

void BM_RenderStoreA4_Pixman(benchmark::State &state) {
  QVVectorDataBase &db = A4Store();
  const QVVectorPacket &t = db.GetPacketTable();
  Polygons hulls;
  for (int p = t.GetPacketHead(); p; p = t.GetNextPacket(p)) {
    tagPOINT from = t.GetPacketPoint(p);
    for (int r = t.GetPacketRec(p); r; r = t.GetNextRec(r)) {
      UCTArray<_VVPRESSURE> pres;
      t.GetRecPresArray(r, pres);
      const tagPOINT control = t.GetRecPoint(r, 0), to = t.GetRecPoint(r, 1);
      const tagPOINT seg[3] = {from, control, to};
      // The table gives no start point or length here, so the start is carried from the previous
      // record and the length is measured. Each record's samples are fetched into their own array,
      // so the first index is 0.
      _VCURVE k{from, control, to, static_cast<float>(QVVectorMath::BezierLength2D(seg, 64)), 0, pres.GetSize(), 0};
      std::vector<_VVPRESSURE> v(pres.GetSize());
      for (int i = 0; i < pres.GetSize(); ++i) v[static_cast<size_t>(i)] = pres[i];
      StepHulls(k, v.data(), t.GetPacketPenHead(p), hulls);
      from = to;
    }
  }
  // Items are packets, not hulls, to match the rate reported by the store's own render.
  FillWithPixman(state, hulls, kA4Width, kA4Height, kPackets);
}
BENCHMARK(BM_RenderStoreA4_Pixman)->Unit(benchmark::kMillisecond);

}  // namespace
