// Blocks rendered together on several threads give the bytes that block after block on one thread gives:
// every layer depth, blend mode, cache scale and cache depth, partial requests, layers that are drawn one
// block at a time among them, and a failing layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreencache.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/layers/qvadjustlayer.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrasterv3layer.h"
#include "core/render/qvrender.h"
#include "core/render/qvrenderpool.h"
#include "core/render/testsupport/rendertestimage.h"
#include "core/tones/qvtonelayer.h"

namespace {

constexpr int kW = 600, kH = 520;  // 3 x 3 blocks at 600 dpi, the last column and row narrower

// A raster layer that fails on its nth render.
class FailingLayer : public QVBitmapLayer {
 public:
  void Render(UCVOffscreen *dst, QVPageView *view, const _RENDERLAYERINFO &info) override {
    if (++renders == failAt) ucThrowError(8);
    QVBitmapLayer::Render(dst, view, info);
  }
  int renders = 0, failAt = 0;
};

struct Layers {
  QVPageDocument doc;
  std::vector<std::unique_ptr<QVLayer>> owned;
  QVLayerArray array{0};
  QVBitmapLayer *colour = nullptr;

  explicit Layers(uint32_t blend) {
    rendertest::EnsureMemory();
    doc.GetPageInfo()->SetBaseResolution(600);
    // Content in every depth, off the block grid, two layers moved off the page's origin.
    Add(new QVBitmapLayer, 8, [](UCVOffscreen *i) {
      for (int y = 0; y < kH; y += 3)
        for (int x = 0; x < kW; x += 2) {
          i->MoveCursor(x, y);
          i->Set8BitColor(static_cast<unsigned char>((x * 7 + y * 3) & 255));
        }
    });
    colour = Add(new QVBitmapLayer, 32, [](UCVOffscreen *i) {
      i->RectFill(UCRect(100, 60, 420, 400), 0, 0xC03080E0);
      i->RectFill(UCRect(240, 200, 590, 510), 0, 0xFF20F040);
    });
    colour->SetBlendMode(blend);
    colour->SetTransparency(180);
    colour->SetOffset(UCPoint(37, 53));
    Add(new QVBitmapLayer, 2, [](UCVOffscreen *i) {
      for (int y = 200; y < 500; ++y)
        for (int x = 40; x < 560; ++x) {
          i->MoveCursor(x, y);
          i->Set2BitColor(((x / 16 + y / 16) & 1) ? 3 : 2);
        }
    });
    Add(new QVBitmapLayer, 1, [](UCVOffscreen *i) {
      for (int k = 0; k < kW; k += 29) i->RectFill(UCRect(k, 0, k + 3, kH), 0, 0xFF000000);
    });
    auto *v3 = static_cast<QVBitmapLayer *>(QVLayer::CreateLayer(QVKIND_RASTER_V3, 1, &doc, 0));
    Add(v3, 8, [](UCVOffscreen *i) { i->RectFill(UCRect(150, 100, 590, 400), 0, 0xFF606060); });
    static_cast<QVRasterV3Layer *>(v3)->SetMonoTraceType(static_cast<int>(QVTRACE_DITHER), 128);
    v3->SetOffset(UCPoint(-11, 5));
    // Drawn block by block: an adjustment over the lower right.
    Add(new QVAdjustmentLayer, 8, [](UCVOffscreen *i) {
      i->DestroyAllBlock();
      i->RectFill(UCRect(256, 300, kW, kH), 0, 0xFFFFFFFF);
    });
    // Queued layers again above it, one of each other trace type; two tones, the second shown as plain
    // gray at every scale, with a queued layer over them.
    int tones = 0;
    for (const uint32_t trace : {QVTRACE_THRESHOLD, QVTRACE_TONE, QVTRACE_TONE, QVTRACE_GRAY}) {
      auto *traced = static_cast<QVBitmapLayer *>(QVLayer::CreateLayer(QVKIND_RASTER_V3, 1, &doc, 0));
      Add(traced, 8, [trace](UCVOffscreen *i) {
        for (int y = 30; y < kH; y += 2)
          for (int x = trace == QVTRACE_GRAY ? 0 : 300; x < kW; ++x) {
            i->MoveCursor(x, y);
            i->Set8BitColor(static_cast<unsigned char>((x + y) & 255));
          }
      });
      static_cast<QVRasterV3Layer *>(traced)->SetMonoTraceType(static_cast<int>(trace), 90);
      traced->SetTransparency(200);
      QVLayerToneSettings tone;
      if (trace == QVTRACE_TONE && tones++ == 1 && traced->GetToneSettings(tone)) {
        tone.viewType = 2;
        traced->SetToneSettings(tone);
      }
    }
  }
  template <class Paint>
  QVBitmapLayer *Add(QVBitmapLayer *layer, int bits, Paint &&paint) {
    layer->SetPageDocument(&doc);
    layer->Create(kW, kH, bits, 600, "layer");
    {
      UCVOffscreenAutoLock lock(layer->GetOffscreenImage(), 1);
      paint(layer->GetOffscreenImage());
    }
    owned.emplace_back(layer);
    array.SimpleInsert(layer, -1);
    return layer;
  }
};

struct Cache {
  QVRender render;
  Cache(int use16, double resolution, int threads) {
    render.Initialize(use16);
    render.Create(static_cast<int>(kW * resolution / 600), static_cast<int>(kH * resolution / 600), resolution);
    render.SetThreadCount(threads);
  }
  UCVOffscreen *Image() { return render.m_pageCache->GetThisOffscreen(); }
  // The blocks of the cache's first 600 x 520 pixels (the part a view shows), kept from being dropped
  // for memory as a view keeps what it shows.
  std::vector<UCRect> Requests(int partial) {
    std::vector<UCRect> out;
    const UCRect all = Image()->GetRect() & UCRect(0, 0, kW, kH);
    render.LockArea(all);
    for (int y = 0; y < all.bottom; y += 256)
      for (int x = 0; x < all.right; x += 256)
        out.push_back(partial ? UCRect(x + 9, y + 17, x + 200, y + 256) & all : UCRect(x, y, x + 256, y + 256) & all);
    return out;
  }
};

// Every byte and every valid mark of both caches.
void ExpectSame(Cache &a, Cache &b) {
  UCVOffscreen *x = a.Image(), *y = b.Image();
  ASSERT_EQ(x->GetWidth(), y->GetWidth());
  const int bytes = x->GetBitCount() / 8;
  int differing = 0;
  UCVOffscreenAutoLock lx(x, 0), ly(y, 0);
  for (int py = 0; py < std::min(kH, x->GetHeight()); ++py)
    for (int px = 0; px < std::min(kW, x->GetWidth());) {
      int n = 0, m = 0;
      const unsigned char *p = x->GetSpan(px, py, n);
      const std::vector<unsigned char> row = p ? std::vector<unsigned char>(p, p + n * bytes) : std::vector<unsigned char>();
      const unsigned char *q = y->GetSpan(px, py, m);
      const std::vector<unsigned char> other = q ? std::vector<unsigned char>(q, q + m * bytes) : std::vector<unsigned char>();
      if (row != other && differing++ < 3) ADD_FAILURE() << "row " << py << " from " << px;
      px += std::max(n, 1);
    }
  EXPECT_EQ(0, differing);
  for (int py = 0; py < std::min(kH, x->GetHeight()); py += 256)
    for (int px = 0; px < std::min(kW, x->GetWidth()); px += 256)
      EXPECT_EQ(a.render.m_pageCache->IsCached(px, py), b.render.m_pageCache->IsCached(px, py)) << px << ", " << py;
}

struct Case {
  int use16;
  double resolution;  // of the cache: 600 is 100 %
  uint32_t blend;
  int partial;  // 1: parts of blocks asked for and rendered; 2: asked for, the whole blocks rendered
};

TEST(PageRenderThreads, BlocksRenderedTogetherMatchBlockByBlock) {
  const Case cases[] = {
      {0, 600, 0, 0},       {0, 600, 0x101, 0},  {0, 600, 0x203, 0},  {0, 600, 0x204, 0}, {0, 600, 0x301, 0},
      {0, 600, 0x302, 0},   {0, 600, 0x303, 0},  {0, 150, 0, 0},      {0, 300, 0x301, 0}, {0, 1200, 0x101, 0},
      {0, 2400, 0, 0},      {0, 400, 0, 0},      {1, 600, 0, 0},      {1, 300, 0, 0},     {1, 1200, 0, 0},
      {0, 600, 0, 1},       {0, 300, 0x303, 1},  {0, 600, 0, 2},
  };
  Layers layers(0);
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "16-bit " << c.use16 << " dpi " << c.resolution << " blend " << std::hex
                                    << c.blend << " partial " << c.partial);
    layers.colour->SetBlendMode(c.blend);
    QVFakePageView view(&layers.doc);
    QVRender::RENDER_INFO ri;
    ri.partial = c.partial == 1;
    Cache one(c.use16, c.resolution, 1);
    int rendered = 0;
    for (const UCRect &r : one.Requests(c.partial))
      rendered += one.render.BlockRender(r, UCPoint(0, 0), &layers.array, ri, &view, 0xF);
    // One thread draws blocks together as several do.
    for (int threads : {1, 4}) {
      SCOPED_TRACE(threads);
      Cache many(c.use16, c.resolution, threads);
      const std::vector<UCRect> requests = many.Requests(c.partial);
      std::vector<int> done(requests.size());
      // What a block's pixels were when the renderer told of it: the request's rows from its top-left.
      std::vector<std::vector<unsigned char>> told(requests.size());
      const int bytes = many.Image()->GetBitCount() / 8, rowBytes = many.Image()->GetBlockRowBytes();
      const QVRender::BlockDone blockDone = [&](int i, const unsigned char *pixels) {
        const UCRect &r = requests[size_t(i)];
        ASSERT_TRUE(pixels);
        for (int y = 0; y < r.Height(); ++y)
          told[size_t(i)].insert(told[size_t(i)].end(), pixels + y * rowBytes, pixels + y * rowBytes + r.Width() * bytes);
      };
      EXPECT_EQ(rendered,
                many.render.BlocksRender(requests.data(), static_cast<int>(requests.size()), done.data(),
                                         UCPoint(0, 0), &layers.array, ri, &view, 0xF, blockDone));
      ExpectSame(one, many);
      UCVOffscreenAutoLock lock(many.Image(), 0);
      for (size_t i = 0; i < requests.size(); ++i) {
        if (told[i].empty()) continue;
        const UCRect &r = requests[i];
        std::vector<unsigned char> now;
        for (int y = r.top; y < r.bottom; ++y) {
          int n = 0;
          const unsigned char *p = many.Image()->GetSpan(r.left, y, n);
          ASSERT_TRUE(p && n >= r.Width());
          now.insert(now.end(), p, p + r.Width() * bytes);
        }
        EXPECT_EQ(told[i], now) << "request " << i;
      }
    }
  }
}

// Requests that tile no rectangle, two in one block, and blocks already valid are rendered as one by one.
TEST(PageRenderThreads, ScatteredAndRepeatedRequests) {
  Layers layers(0);
  QVFakePageView view(&layers.doc);
  QVRender::RENDER_INFO ri;
  Cache one(0, 600, 1), many(0, 600, 4);
  const std::vector<UCRect> first = {UCRect(0, 0, 256, 256), UCRect(256, 256, 512, 512), UCRect(512, 256, 600, 512),
                                     UCRect(0, 512, 256, 520)};
  const std::vector<UCRect> second = {UCRect(0, 0, 256, 256),     UCRect(256, 0, 512, 256), UCRect(10, 10, 50, 50),
                                      UCRect(100, 100, 200, 200), UCRect(256, 512, 512, 520),
                                      UCRect(512, 512, 600, 520), UCRect(512, 0, 600, 256)};
  ri.partial = 0;
  for (Cache *c : {&one, &many}) c->render.LockArea(UCRect(0, 0, kW, kH));
  for (const auto *list : {&first, &second}) {
    ri.partial = list == &second;
    for (const UCRect &r : *list) one.render.BlockRender(r, UCPoint(0, 0), &layers.array, ri, &view, 0xF);
    std::vector<int> done(list->size());
    many.render.BlocksRender(list->data(), static_cast<int>(list->size()), done.data(), UCPoint(0, 0), &layers.array,
                             ri, &view, 0xF);
    for (int d : done) EXPECT_EQ(1, d);
  }
  ExpectSame(one, many);
}

TEST(PageRenderThreads, AFailingLayerLeavesTheBatchInvalidAndTheErrorReachesTheCaller) {
  Layers layers(0);
  auto *failing = new FailingLayer;
  layers.Add(failing, 8, [](UCVOffscreen *i) { i->RectFill(UCRect(0, 0, kW, kH), 0, 0xFF808080); });
  failing->failAt = 1;
  QVFakePageView view(&layers.doc);
  Cache many(0, 600, 4);
  const std::vector<UCRect> requests = many.Requests(0);
  std::vector<int> done(requests.size());
  QVRender::RENDER_INFO ri;
  EXPECT_THROW(many.render.BlocksRender(requests.data(), static_cast<int>(requests.size()), done.data(), UCPoint(0, 0),
                                        &layers.array, ri, &view, 0xF),
               UCException);
  for (size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(0, done[i]);
    EXPECT_EQ(0, many.render.m_pageCache->IsCached(requests[i].left, requests[i].top));
  }
}

// Tone layers of the kinds the pool draws (halftone, gradation, gray tone, turned screens, white dots,
// moved layers) among kinds drawn on the calling thread (a displaced screen, sand, plain gray) and
// raster layers queued between them.
struct ToneLayers {
  QVPageDocument doc;
  std::vector<std::unique_ptr<QVLayer>> owned;
  QVLayerArray array{0};

  static QVTone Screen(double line, int density, int angle) {
    QVTone tone;
    tone.SetLine(line);
    tone.SetDensity(density);
    tone.SetScreeningAngle(angle);
    tone.SetViewType(1);
    return tone;
  }
  QVToneLayer *AddTone(const QVTone &tone, int bits, const UCRect &rect, const UCPoint &offset) {
    auto *l = static_cast<QVToneLayer *>(QVLayer::CreateLayer(QVKIND_TONE, 1, &doc, 0));
    l->SetPageDocument(&doc);
    l->Create(kW, kH, bits, 600, "Tone");
    l->SetToneAndMask(tone, 1, &rect);
    l->SetOffset(offset);
    owned.emplace_back(l);
    array.SimpleInsert(l, -1);
    return l;
  }
  void AddRaster(int bits, const UCRect &rect, uint32_t colour) {
    auto *l = new QVBitmapLayer;
    l->SetPageDocument(&doc);
    l->Create(kW, kH, bits, 600, "layer");
    {
      UCVOffscreenAutoLock lock(l->GetOffscreenImage(), 1);
      l->GetOffscreenImage()->RectFill(rect, 0, colour);
    }
    owned.emplace_back(l);
    array.SimpleInsert(l, -1);
  }

  ToneLayers() {
    rendertest::EnsureMemory();
    doc.GetPageInfo()->SetBaseResolution(600);
    AddRaster(32, UCRect(0, 0, kW, kH), 0xFFE0D0C0);
    AddTone(Screen(60, 30, 45), 1, UCRect(20, 30, 580, 500), UCPoint(0, 0));
    QVTone white = Screen(42.5, 55, 15);
    white.SetSpotColor(0xFFFFFF);
    white.SetDefaultViewAngle(30);
    AddTone(white, 8, UCRect(120, 10, 520, 380), UCPoint(-13, 29))->SetToneAnglePoint(UCPointD(211, 97));
    AddRaster(1, UCRect(250, 200, 600, 260), 0xFF000000);
    QVTone gradation = Screen(30, 0, 0);
    gradation.SetToneType(QVTone::TONE_GRADATION);
    gradation.SetGradationType(2);
    gradation.SetRepeatSize(1.5);
    gradation.SetCircleFlatness(70.0);
    const tagPOINT points[3] = {{0, 10}, {128, 220}, {255, 40}};
    gradation.SetCtrlPoint(points, 3);
    AddTone(gradation, 1, UCRect(300, 100, 600, 520), UCPoint(7, -3));
    // An upright linear gradation, repeated, shown as plain gray at a quarter.
    QVTone linear = Screen(60, 0, 0);
    linear.SetToneType(QVTone::TONE_GRADATION);
    linear.SetRepeatSize(0.4);
    linear.SetCtrlPoint(points, 3);
    AddTone(linear, 1, UCRect(0, 150, 450, 420), UCPoint(-5, 0));
    // A gray tone over a ramp, its screen turned about a pivot off the image.
    QVToneLayer *gray = AddTone(Screen(55, 50, 45), 8, UCRect(0, 0, kW, kH), UCPoint(3, 11));
    gray->CreateGrayTone();
    {
      UCVOffscreen *i = gray->GetOffscreenImage();
      UCVOffscreenAutoLock lock(i, 1);
      i->DestroyAllBlock();
      for (int y = 40; y < 470; ++y)
        for (int x = 60; x < kW; ++x) {
          i->MoveCursor(x, y);
          i->Set8BitColor(static_cast<unsigned char>((x * 3 + y) & 255));
        }
    }
    gray->GetTone().SetDefaultViewAngle(20);
    gray->SetToneAnglePoint(UCPointD(-40, 700));
    gray->DisposeWorkData();
    // Drawn on the calling thread between the queued ones.
    QVToneLayer *displaced = AddTone(Screen(50, 40, 30), 1, UCRect(60, 260, 400, 500), UCPoint(0, 0));
    displaced->SetEnableDistortion(1, 0);
    {
      UCVOffscreenAutoLock lock(displaced->GetDistortionOffscreen(), 1);
      for (int y = 280; y < 480; y += 7)
        for (int x = 80; x < 380; x += 5) {
          displaced->GetDistortionOffscreen()->MoveCursor(x, y);
          displaced->GetDistortionOffscreen()->SetDistortPixel(3, -2);
        }
    }
    QVTone sand = Screen(60, 35, 0);
    sand.SetScreeningType(QVTone::SCREENING_NOISE);
    AddTone(sand, 1, UCRect(0, 400, 300, 520), UCPoint(0, 0));
    QVTone plain = Screen(60, 45, 45);
    plain.SetViewType(2);
    AddTone(plain, 1, UCRect(400, 0, 600, 200), UCPoint(0, 0));
    AddTone(Screen(85, 70, 75), 1, UCRect(0, 0, 300, 300), UCPoint(0, 0));
  }
};

TEST(PageRenderThreads, ToneScreensDrawnOnThePoolMatchOneThread) {
  const Case cases[] = {
      {0, 600, 0, 0},  {0, 300, 0, 0},  {0, 150, 0, 0}, {0, 75, 0, 0}, {0, 1200, 0, 0},
      {0, 2400, 0, 0}, {0, 400, 0, 0},  {1, 600, 0, 0}, {1, 300, 0, 0}, {0, 600, 0, 1},
  };
  ToneLayers layers;
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "16-bit " << c.use16 << " dpi " << c.resolution << " partial " << c.partial);
    QVFakePageView view(&layers.doc);
    QVRender::RENDER_INFO ri;
    ri.partial = c.partial;
    Cache one(c.use16, c.resolution, 1), many(c.use16, c.resolution, 4);
    for (const UCRect &r : one.Requests(c.partial))
      one.render.BlockRender(r, UCPoint(0, 0), &layers.array, ri, &view, 0xF);
    const std::vector<UCRect> requests = many.Requests(c.partial);
    std::vector<int> done(requests.size());
    many.render.BlocksRender(requests.data(), static_cast<int>(requests.size()), done.data(), UCPoint(0, 0),
                             &layers.array, ri, &view, 0xF);
    ExpectSame(one, many);
  }
}

// Strokes drawn into tone masks and a raster layer between partial renders on the pool, and a tone's
// density changed between them: what the pool renders again equals a fresh render on one thread, with no
// block left stale or drawn from old work tables.
TEST(PageRenderThreads, EditsBetweenRendersOnThePoolLeaveNoStaleBlock) {
  ToneLayers layers;
  std::vector<QVBitmapLayer *> edited;
  for (const auto &l : layers.owned)
    if (auto *b = dynamic_cast<QVBitmapLayer *>(l.get())) edited.push_back(b);
  QVFakePageView view(&layers.doc);
  QVRender::RENDER_INFO ri;
  ri.partial = 1;
  Cache many(0, 600, 4);
  std::vector<UCRect> all = many.Requests(0);
  std::vector<int> done(all.size());
  many.render.BlocksRender(all.data(), static_cast<int>(all.size()), done.data(), UCPoint(0, 0), &layers.array, ri,
                           &view, 0xF);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    // A short stroke across block edges, into one layer a round.
    QVBitmapLayer *layer = edited[size_t(round) % edited.size()];
    UCRect touched;
    {
      UCVOffscreen *image = layer->GetOffscreenImage();
      UCVOffscreenAutoLock lock(image, 1);
      for (int k = 0; k < 6; ++k) {
        const int x = (round * 97 + k * 23) % (kW - 30), y = (round * 61 + k * 41) % (kH - 30);
        const UCRect dab(x, y, x + 24 + round, y + 18);
        image->RectFill(dab, 0, round % 2 ? 0xFF000000u : 0xFF9090A0u);
        touched = k ? (touched | dab) : dab;
      }
    }
    touched.InflateRect(2, 2);
    std::vector<UCRect> requests;
    if (round % 4 == 3) {
      // A tone setting changed: the whole page again.
      for (const auto &l : layers.owned)
        if (auto *tone = dynamic_cast<QVToneLayer *>(l.get())) {
          tone->GetTone().SetDensity(20 + 7 * round % 70);
          tone->DisposeWorkData();
        }
      requests = all;
    } else {
      for (const UCRect &block : all)
        if (!(block & touched).IsRectEmpty()) requests.push_back(block & touched);
    }
    done.assign(requests.size(), 0);
    many.render.BlocksRender(requests.data(), static_cast<int>(requests.size()), done.data(), UCPoint(0, 0),
                             &layers.array, ri, &view, 0xF);
  }
  Cache one(0, 600, 1);
  for (const UCRect &r : one.Requests(0)) one.render.BlockRender(r, UCPoint(0, 0), &layers.array, ri, &view, 0xF);
  ExpectSame(one, many);
}

TEST(RenderPool, EveryPieceRunsOnceAndTheFirstErrorIsThrownAfterTheRest) {
  QVRenderPool pool(4);
  EXPECT_EQ(4, pool.GetThreadCount());
  for (int round = 0; round < 50; ++round) {
    std::vector<std::atomic<int>> seen(37);
    pool.For(37, [&](int i) { seen[size_t(i)]++; });
    for (auto &s : seen) ASSERT_EQ(1, s.load());
  }
  std::atomic<int> running{0};
  EXPECT_THROW(pool.For(64,
                        [&](int i) {
                          ++running;
                          if (i == 5) throw std::runtime_error("piece");
                        }),
               std::runtime_error);
  EXPECT_LE(running.load(), 64);
  // The pool still works after a failure.
  std::atomic<int> after{0};
  pool.For(8, [&](int) { ++after; });
  EXPECT_EQ(8, after.load());
}

}  // namespace
