// The vector store's hot paths beside flat references doing the same work: finding strokes in a
// rectangle (against testing every stroke's bound), taking and freeing pooled records (against the
// heap), reading a stored store (against copying its bytes), and sampling a pen drag into curves
// (against a flat loop doing its per-packet arithmetic: arc length and the deviation scan), and drawing
// strokes into a block (against pixman rasterising the same outlines).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include <pixman.h>

#include "common/archive/ucarchivemem.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/vector/qvvec4draw.h"
#include "core/vector/qvvec4sampling.h"
#include "core/vector/qvvec4search.h"

namespace {

constexpr int kLayer = 4000;  // pixels
constexpr int kStrokes = 20000;

// A store of short two-curve strokes spread over the layer, with its index.
struct Scene {
  // The store is declared before the index because the index is built on a pointer to it. Members
  // are made in this order and destroyed in reverse, so the pointer never outlives the store.
  QVVec4DataBase store{nullptr};
  QVVec4Search search{&store};
  Scene() {
    store.InitList();
    // At 16 stroke units to a pixel each side is 64000 units.
    search.Init(kLayer * 16, kLayer * 16);
    // The fixed seed repeats the same strokes on each run of a build, so timings stay comparable.
    std::mt19937 rng(34);
    // A step of 800 units is at most 50 pixels along each axis, so strokes stay short against the
    // layer. Points near an edge may fall outside it, as nothing here clamps them.
    std::uniform_int_distribution<int> pos(0, kLayer * 16), step(-800, 800);
    PEN_HEAD_STRUCT round{1.0f, 0, 0, 0, {}};
    QVVPenHead *tip = store.GetSamePenHead(&round);
    for (int i = 0; i < kStrokes; ++i) {
      QVVStroke *s = store.AddStroke(QVV_SCALE_RADIUS, tip, 24, 0xFF000000, nullptr);
      const UCPoint a(pos(rng), pos(rng));
      const UCPoint b(a.x + step(rng), a.y + step(rng));
      // A curve is given its start and one control point. It ends where the next one starts, so
      // the first runs from a to b and the tail point closes the second.
      s->AddCurve(a, UCPoint(a.x + step(rng), a.y + step(rng)))->AddLineScale(0.8f, 0.5f);
      s->AddCurve(b, UCPoint(b.x + step(rng), b.y + step(rng)))->AddLineScale(1.0f, 0.5f);
      s->SetTailPoint(UCPoint(b.x + step(rng), b.y + step(rng)));
      // The bound is worked out once the tail is set, so that it takes in the whole stroke, and
      // before the stroke goes into the index. The flat loop tests the same bound.
      s->RecalcRect();
      search.AddStrokeDirect(s);
    }
  }
};

// Built on the first call and shared by the search and store benchmarks. Each of them calls it
// before its timed loop, which keeps the building out of the figures.
Scene &TheScene() {
  static Scene scene;
  return scene;
}

const UCRect kView(16 * 1000, 16 * 1000, 16 * 1512, 16 * 1512);  // a 512-pixel view

void BM_SearchRect(benchmark::State &state) {
  Scene &s = TheScene();
  for (auto _ : state) {
    QVVStrokeIterator it;
    int n = 0;
    // BeginSearch already yields the first hit, so the body counts before NextStroke moves on; a
    // view without strokes leaves n at 0.
    for (int more = it.BeginSearch(&s.search, kView); more; more = it.NextStroke()) ++n;
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_SearchRect);

void BM_SearchRect_FlatLoop(benchmark::State &state) {
  Scene &s = TheScene();
  for (auto _ : state) {
    int n = 0;
    // The walk visits all 20000 strokes whatever the view, the cost the index has to beat.
    for (const QVVStroke *k = s.store.GetStroke().GetHead(); k; k = k->next) n += k->GetBound().IsIntersectRect(&kView);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_SearchRect_FlatLoop);

void BM_PoolNewDelete(benchmark::State &state) {
  QVVec4DataBase store(nullptr);
  store.InitList();
  std::vector<QVVCurve *> taken(100000);
  for (auto _ : state) {
    // All 100000 records are held at once before the first is given back, so this measures a large
    // live set and not one record reused over and over. The malloc loop keeps the same count and
    // order.
    for (QVVCurve *&c : taken) c = store.GetMemCurve().New();
    for (QVVCurve *c : taken) store.GetMemCurve().Delete(c);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PoolNewDelete);

void BM_PoolNewDelete_Malloc(benchmark::State &state) {
  std::vector<void *> taken(100000);
  for (auto _ : state) {
    for (void *&c : taken) {
      c = std::malloc(sizeof(QVVCurve));
      // Clearing makes the heap loop write to every byte of its records, so the memory is really
      // touched and not just reserved.
      std::memset(c, 0, sizeof(QVVCurve));
    }
    for (void *c : taken) std::free(c);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PoolNewDelete_Malloc);

std::vector<unsigned char> Stored() {
  UCArchiveMem ar(UCARCHIVE_STORE | UCARCHIVE_BIGENDIAN, 0);
  // The head goes before the list, and BM_ReadStore has to read them back in that order.
  TheScene().store.SerializeListHead(ar);
  TheScene().store.SerializeList(ar);
  // The bytes are copied out because the archive ends with this function.
  return std::vector<unsigned char>(ar.GetData(), ar.GetData() + ar.GetDataSize());
}

void BM_ReadStore(benchmark::State &state) {
  const std::vector<unsigned char> bytes = Stored();
  for (auto _ : state) {
    UCArchiveMem ar(UCARCHIVE_LOAD, 0);
    DWORD error = 0;
    // The timed pass takes in the block's allocation, the copy into it, the parse and the tearing
    // down of the loaded store. One copy of the same length as BM_ReadStore_Memcpy's is therefore
    // part of the figure.
    ULHANDLE h = ulAlloc(bytes.size(), 0, &error);
    std::memcpy(h, bytes.data(), bytes.size());
    ar.Attach(h, static_cast<uint32_t>(bytes.size()));
    QVVec4DataBase store(nullptr);
    store.InitList();
    store.SerializeListHead(ar);
    store.SerializeList(ar);
    benchmark::DoNotOptimize(store.GetStroke().GetCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadStore)->Unit(benchmark::kMillisecond);

void BM_ReadStore_Memcpy(benchmark::State &state) {
  const std::vector<unsigned char> bytes = Stored();
  std::vector<unsigned char> copy(bytes.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadStore_Memcpy)->Unit(benchmark::kMillisecond);

}  // namespace

// A wavy drag of 2000 packets with a pressure swell, in stroke units.
struct Drag {
  // The three arrays run in step: index i in each belongs to packet i.
  std::vector<int> x, y;
  std::vector<float> p;
  Drag() {
    // x climbs from 1000 to 40980 in steps of 20, and y swings 3000 either side of 20000 for a
    // little over three waves. The pressure rises from 0.2 to 1.0 at packet 1000 and falls back to
    // about 0.2.
    for (int i = 0; i < 2000; ++i) {
      x.push_back(1000 + 20 * i);
      y.push_back(20000 + static_cast<int>(3000 * std::sin(i * 0.01)));
      p.push_back(0.2f + 0.8f * static_cast<float>(std::sin(i * 3.14159 / 2000)));
    }
  }
};

void BM_SampleDrag(benchmark::State &state) {
  static const Drag drag;
  QVVec4DataBase store(nullptr);
  store.InitList();
  QVVec4Sampling sampler(1);
  sampler.BindStore(&store, 1, 1);
  PEN_HEAD_STRUCT round{1.0f, 0, 0, 0, {}};
  const int n = static_cast<int>(drag.x.size());
  for (auto _ : state) {
    sampler.StartSampling(64, 64, 64, 0.05f, 193, QVV_SCALE_RADIUS | QVV_CORNER_BOUND, &round, 32, 0xFF000000, 0, 0,
                          64);
    UCRect a, b;
    // The flag is 1 on the first packet, 2 on the last (i = 1999) and 0 between.
    for (int i = 0; i < n; ++i)
      sampler.Sampling(drag.x[i], drag.y[i], drag.p[i], 0, 1, i == 0 ? 1 : i == n - 1 ? 2 : 0, i, a, b, nullptr);
    sampler.EndSampling(a);
    benchmark::DoNotOptimize(sampler.GetSampledStroke()->GetCurve().GetCount());
    // The curve count is read before the stroke goes. Deleting it in each pass keeps strokes from
    // piling up in the store.
    store.DeleteStroke(sampler.GetSampledStroke());
    sampler.ProtectSampledStroke();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SampleDrag);

void BM_SampleDrag_FlatLoop(benchmark::State &state) {
  static const Drag drag;
  const int n = static_cast<int>(drag.x.size());
  const double minDistance = 64;
  for (auto _ : state) {
    // first is the index of the last point accepted as a control, and the chord is measured from
    // there to the current packet.
    int first = 0, controls = 0;
    float length = 0;
    for (int i = 1; i < n; ++i) {
      length += static_cast<float>(std::hypot(drag.x[i] - drag.x[i - 1], drag.y[i] - drag.y[i - 1]));
      const double px = drag.x[first], py = drag.y[first], qx = drag.x[i], qy = drag.y[i];
      const double chord = std::hypot(qx - px, qy - py);
      // Packets 0 and 1 are about 35 units apart, so no scan happens until packet 2, at about 71.
      if (chord < minDistance) continue;
      // The limit is a squared distance: 64 * 64 * 4 = 16384, so a candidate must lie more than
      // 128 units from both ends of the chord.
      const double limit = minDistance * minDistance * 4, chordSq = chord * chord;
      // The scan runs backwards and stops at the first match, so the latest fitting packet wins.
      // Until one fits, first stays put and the scan grows longer with each packet.
      for (int k = i - 1; k > first; --k) {
        const double rx = drag.x[k], ry = drag.y[k];
        const double toP = (rx - px) * (rx - px) + (ry - py) * (ry - py);
        if (!(toP > limit && (rx - qx) * (rx - qx) + (ry - qy) * (ry - qy) > limit)) continue;
        const double area = std::fabs((qx - px) * (ry - py) - (qy - py) * (rx - px)) * 0.5;
        // Twice the area is the chord times the point's distance from its line, so the second test
        // asks for a deviation above 64 without dividing. With a chord of 1000, a point 70 off
        // gives 70000 against 64000 and is taken. The first test catches a point farther from the
        // start than the chord is long.
        if (toP > chordSq || 2 * area > minDistance * chord) {
          first = k;
          ++controls;
          break;
        }
      }
    }
    benchmark::DoNotOptimize(length);
    benchmark::DoNotOptimize(controls);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SampleDrag_FlatLoop);

// ---- drawing strokes into a block

namespace {

constexpr int kDrawStrokes = 1000;

// 1000 two-curve strokes of elliptic tips within one 256 x 256 block.
struct DrawScene {
  QVVec4DataBase store{nullptr};
  QVVec4Search search{&store};
  DrawScene() {
    store.InitList();
    // 4096 units are 256 pixels of 16 units, the side of the block that is drawn.
    search.Init(4096, 4096);
    std::mt19937 rng(36);
    std::uniform_int_distribution<int> pos(200, 3900), step(-600, 600);
    std::uniform_real_distribution<float> radius(8, 40);
    PEN_HEAD_STRUCT round{1.0f, 0, 0, 0, {}};
    QVVPenHead *tip = store.GetSamePenHead(&round);
    // Starts lie within 200 to 3900, but a step of 600 could carry a point out of the block: 3900
    // + 600 becomes 4000, and 200 - 600 becomes 100.
    auto clamp = [](int v) { return std::min(4000, std::max(100, v)); };
    for (int i = 0; i < kDrawStrokes; ++i) {
      QVVStroke *s = store.AddStroke(QVV_NO_LINESCALE, tip, radius(rng), 0xFF000000, nullptr);
      const UCPoint a(pos(rng), pos(rng));
      const UCPoint b(clamp(a.x + step(rng)), clamp(a.y + step(rng)));
      s->AddCurve(a, UCPoint(clamp(a.x + step(rng)), clamp(a.y + step(rng))));
      s->AddCurve(b, UCPoint(clamp(b.x + step(rng)), clamp(b.y + step(rng))));
      s->SetTailPoint(UCPoint(clamp(b.x + step(rng)), clamp(b.y + step(rng))));
      s->RecalcRect();
      search.AddStrokeDirect(s);
    }
  }
};

DrawScene &TheDrawScene() {
  static DrawScene scene;
  return scene;
}

UCVOffscreen *BlockImage(int bits) {
  // The static initialiser creates the virtual memory once, on the first call, before any image is
  // made in it. The caller frees the returned image with DeleteOffscreen.
  static const bool ready = [] {
    ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    return true;
  }();
  (void)ready;
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(bits);
  image->Create(ucGetVirtualMemory(), 256, 256, 600);
  return image;
}

// Arg: the work image depth, 0 for none (8-bit target; 2 and 32 draw into a 32-bit target).
void BM_RenderNormal(benchmark::State &state) {
  DrawScene &scene = TheDrawScene();
  const int aa = int(state.range(0));
  UCVOffscreen *image = BlockImage(aa >= 2 ? 32 : 8);
  QVVec4Draw draw(&scene.search);
  for (auto _ : state) {
    draw.Initialize(image, 0);
    // Arguments 0 and 1 both pass a depth of 1 and differ only in the flag before it.
    draw.RenderNormal(UCRect(0, 0, 256, 256), aa != 0, aa ? aa : 1);
    draw.Finalize();
  }
  state.SetItemsProcessed(state.iterations() * kDrawStrokes);
  UCVOffscreen::DeleteOffscreen(image);
}
BENCHMARK(BM_RenderNormal)->Arg(0)->Arg(1)->Arg(2)->Arg(32)->Unit(benchmark::kMillisecond);

// The same outline polygons (one per curve, and the two caps) rasterised by pixman as triangle fans into
// an a8 image; the outlines are built once, outside the timing.
void BM_RenderNormal_Pixman(benchmark::State &state) {
  DrawScene &scene = TheDrawScene();
  UCVOffscreen *image = BlockImage(8);
  QVVec4Draw draw(&scene.search);
  draw.Initialize(image, 0);
  std::vector<pixman_triangle_t> tris;
  auto take = [&]() {
    UCTArray<UCPointD> &poly = draw.GetPolygon();
    auto fx = [](double v) { return pixman_double_to_fixed(v); };
    // The fan shares point 0, so an outline of n points gives n - 2 triangles: 6 points give 4,
    // and fewer than 3 give none.
    for (int i = 1; i + 1 < poly.GetSize(); ++i)
      tris.push_back({{fx(poly[0].x), fx(poly[0].y)}, {fx(poly[i].x), fx(poly[i].y)},
                      {fx(poly[i + 1].x), fx(poly[i + 1].y)}});
    // Emptied so that the next outline does not join on to this one.
    poly.SetSize(0);
  };
  for (QVVStroke *s = scene.store.GetStroke().GetHead(); s; s = s->Next()) {
    const float r = s->GetPenRadius() + draw.radiusAdd;
    draw.StorePenHeadPoint(s->GetHeadPoint(), s->GetPenHead(), r, 0, 1);
    take();
    for (QVVCurve *c = s->GetCurve().GetHead(); c; c = c->Next()) {
      draw.StoreCurvePoint(c, 0, 1, s->GetPenRadius(), s->GetPenHead());
      take();
    }
    draw.StorePenHeadPoint(s->GetTailPoint(), s->GetPenHead(), r, 0, 1);
    take();
  }
  draw.Finalize();
  UCVOffscreen::DeleteOffscreen(image);
  // An a8 pixel is one byte, so 65536 bytes are held as 16384 words. The word type gives pixman
  // the 4-byte alignment it needs, and the row stride is 256 bytes.
  std::vector<uint32_t> pixels(256 * 256 / 4);
  pixman_image_t *a8 = pixman_image_create_bits(PIXMAN_a8, 256, 256, pixels.data(), 256);
  for (auto _ : state) {
    // pixman adds coverage to what the image already holds, so without clearing, each pass would
    // build on the one before. The clearing is part of the timing.
    std::memset(pixels.data(), 0, pixels.size() * 4);
    pixman_add_triangles(a8, 0, 0, int(tris.size()), tris.data());
    benchmark::DoNotOptimize(pixels.data());
  }
  pixman_image_unref(a8);
  state.SetItemsProcessed(state.iterations() * kDrawStrokes);
}
BENCHMARK(BM_RenderNormal_Pixman)->Unit(benchmark::kMillisecond);

}  // namespace
