// A working page's own speed: a B4 page at 600 dpi (6071 x 8598) with ten tone layers (dot, line and
// gradation tones at 60 lines, each masked over the whole page) and twenty raster layers of 1, 8 and 32
// bits, drawn in part, redrawn whole in a 1920 x 1080 view at 25 % and 100 %, on one renderer thread per
// core and on one, with no layer current, with every layer drawn at each redraw (nothing kept between
// redraws) and with the ink layer current. A display frame (16.7 ms) is the limit at 25 % on one thread
// and at 100 % on one per core; memcpy of the view's bytes stands beside it. Then that page saved in
// place with every layer changed, and opened to its first view at 25 %, beside zlib compressing (limit
// 1.5 x) and uncompressing (limit 2 x) the same block bytes. Then the page exported: rendered at its own
// size in 1 and 8 bits and written through the TIFF plug-in as CCITT Group 4 and LZW, beside libtiff
// writing the same strips (limit 1.3 x). Last, a 1000-point pen stroke on the page in the view at 25 %,
// from the press to the pixels in the window: the 99th percentile of the time from an event to its
// pixels is held to 8 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/fileio/fileexportrender.h"
#include "app/tools/penop.h"
#include "app/tools/toolevent.h"
#include "app/windows/pagedochandler.h"
#include "bench/benchimage.h"
#include "bench/benchpage.h"
#include "bench/benchpageview.h"
#include "bench/benchpentrack.h"
#include "bench/benchtiff.h"
#include "bench/benchzlib.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/path/ucfilepath.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvwritesettings.h"
#include "core/layers/qvlayerkind.h"
#include "core/render/qvrender.h"
#include "core/tones/qvtone.h"
#include "core/tones/qvtonelayer.h"

namespace {

constexpr int kViewW = kQvBenchViewW, kViewH = kQvBenchViewH;

using SpeedView = QvBenchCentredView;

// Dot, line and gradation tones in turn.
QVTone SpeedTone(int i) {
  QVTone tone;
  tone.SetLine(60);
  tone.SetDensity(20 + 5 * i);
  if (i % 3 == 1) tone.SetScreeningType(2);
  if (i % 3 == 2) tone.SetToneType(QVTone::TONE_GRADATION);
  return tone;
}

struct SpeedPage {
  CPageDocHandler *handler = new CPageDocHandler;
  QVPageDocument *page = new QVPageDocument;
  SpeedView view;

  SpeedPage() {
    qvBenchRasterPage(page, 20, 1);
    for (int i = 0; i < 10; ++i) {
      auto *tone = new QVToneLayer;
      tone->Create(kQvBenchB4W, kQvBenchB4H, 1, 600, "Tone");
      tone->SetToneAndMask(SpeedTone(i), 1, nullptr);
      page->InsertLayer(tone, -1, 0);
    }
    handler->SetDocument(page);
    view.AttachDocHandler(handler);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    const RECT r{0, 0, kViewW + bar, kViewH + bar};
    view.Create(nullptr, &r);
  }
  static SpeedPage &Get() {
    static SpeedPage *p = new SpeedPage;
    return *p;
  }
};

void BM_PageSpeedViewMemcpy(benchmark::State &state) { qvBenchViewMemcpy(state); }
BENCHMARK(BM_PageSpeedViewMemcpy)->Unit(benchmark::kMillisecond);

// The page's first 8-bit layer (under the tones and most raster layers), as a pen draws on it.
QVLayer *SpeedInk() {
  QVPageDocument *page = SpeedPage::Get().page;
  for (int i = 0; i < page->GetLayerCount(); ++i)
    if (page->GetLayer(i)->GetLayerType() == QVKIND_RASTER_V3 && page->GetLayer(i)->GetOffscreenImage() &&
        page->GetLayer(i)->GetOffscreenImage()->GetBitCount() == 8)
      return page->GetLayer(i);
  return nullptr;
}

// The redraw limits: 16.7 ms at 25 % on one thread and at 100 % on one per core.
double RedrawLimit(const benchmark::State &state) {
  return (state.range(0) == 25 && state.range(1) == 1) || (state.range(0) == 100 && state.range(1) == 0) ? 16.7 : 0;
}

// Args: the display scale in percent, the renderer's threads (0: one per core); the limit in ms is the
// counter "limit_ms" (0: none), the current layer's index the counter "current" (-1: none, as the page
// is made). The CPU time counts every thread.
void BM_PageSpeedRedraw(benchmark::State &state) {
  QVPageDocument *page = SpeedPage::Get().page;
  qvBenchFullRedraw(state, SpeedPage::Get().view, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  state.counters["limit_ms"] = RedrawLimit(state);
  state.counters["current"] = page->GetCurrentLayer() ? page->GetLayerArray()->GetIndex(page->GetCurrentLayer()) : -1;
}
BENCHMARK(BM_PageSpeedRedraw)
    ->ArgsProduct({{25, 100}, {0, 1}})
    ->ArgNames({"scale", "threads"})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same with every layer drawn at each redraw, nothing kept between them.
void BM_PageSpeedRedrawEveryLayer(benchmark::State &state) {
  QVRender *render = SpeedPage::Get().view.GetRender();
  render->SetBaseCache(0);
  qvBenchFullRedraw(state, SpeedPage::Get().view, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  render->SetBaseCache(1);
  render->DropBaseCache();
}
BENCHMARK(BM_PageSpeedRedrawEveryLayer)
    ->ArgsProduct({{25, 100}, {0, 1}})
    ->ArgNames({"scale", "threads"})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// With the ink layer current.
void BM_PageSpeedRedrawOnInk(benchmark::State &state) {
  SpeedPage &p = SpeedPage::Get();
  QVLayer *const before = p.page->GetCurrentLayer();
  p.page->SetCurrentLayer(SpeedInk());
  p.view.RebuildLayerArray();
  qvBenchFullRedraw(state, p.view, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  state.counters["limit_ms"] = RedrawLimit(state);
  state.counters["current"] = p.page->GetLayerArray()->GetIndex(p.page->GetCurrentLayer());
  p.page->SetCurrentLayer(before);
  p.view.RebuildLayerArray();
}
BENCHMARK(BM_PageSpeedRedrawOnInk)
    ->ArgsProduct({{25, 100}, {0, 1}})
    ->ArgNames({"scale", "threads"})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// ---- saving and opening

namespace fs = std::filesystem;

// The page saved once into a folder of its own, and the raw bytes of every block that holds data.
struct SpeedFile {
  fs::path folder;
  std::string path;
  std::vector<std::vector<unsigned char>> blocks;
  SpeedFile() {
    SpeedPage &p = SpeedPage::Get();
    const char *tmp = std::getenv("TMPDIR");
    folder = fs::path(tmp && *tmp ? tmp : "/tmp") / ("qvbenchpagespeed-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    path = (folder / "page.qpg").string();
    p.page->ShowProgress(0);
    UCFilePath target(path.c_str());
    p.page->OnSaveDocument(&target);
    for (int i = 0; i < p.page->GetLayerCount(); ++i) {
      UCVOffscreen *image = p.page->GetLayer(i)->GetOffscreenImage();
      if (!image) continue;
      UCVOffscreenAutoLock lock(image, 0);
      for (int y = 0; y < image->GetHeight(); y += 256)
        for (int x = 0; x < image->GetWidth(); x += 256) {
          image->MoveCursor(x, y);
          if (const unsigned char *base = image->GetBaseAddress())
            blocks.emplace_back(base, base + size_t(image->GetBlockRowBytes()) * 256);
        }
    }
  }
  ~SpeedFile() { fs::remove_all(folder); }
  static SpeedFile &Get() {
    static SpeedFile f;
    return f;
  }
  int64_t Bytes() const {
    int64_t n = 0;
    for (const auto &b : blocks) n += int64_t(b.size());
    return n;
  }
};

// One pixel of every layer changed, then the page saved where it is.
void BM_PageSpeedSaveInPlace(benchmark::State &state) {
  SpeedFile &f = SpeedFile::Get();
  QVPageDocument *page = SpeedPage::Get().page;
  int round = 0;
  for (auto _ : state) {
    for (int i = 0; i < page->GetLayerCount(); ++i) {
      QVLayer *layer = page->GetLayer(i);
      if (UCVOffscreen *image = layer->GetOffscreenImage()) {
        UCVOffscreenAutoLock lock(image, 1);
        const int x = (i * 211 + round) % kQvBenchB4W, y = (i * 389) % kQvBenchB4H;
        image->RectFill(UCRect(x, y, x + 1, y + 1), 0, round % 2 ? 0xFF000000u : 0xFFFFFFFFu);
      }
      layer->PushModify();
    }
    page->OnSaveDocument(nullptr);
    ++round;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * f.Bytes());
}
BENCHMARK(BM_PageSpeedSaveInPlace)->Unit(benchmark::kMillisecond)->UseRealTime();

// The saved page opened and shown at 25 % in a view of its own.
void BM_PageSpeedOpen(benchmark::State &state) {
  SpeedFile &f = SpeedFile::Get();
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  const RECT r{0, 0, kViewW + bar, kViewH + bar};
  for (auto _ : state) {
    auto *handler = new CPageDocHandler;
    auto *page = new QVPageDocument;
    page->ShowProgress(0);
    UCFilePath path(f.path.c_str());
    page->OnOpenDocument(path);
    handler->SetDocument(page);
    SpeedView view;
    view.AttachDocHandler(handler);
    view.Create(nullptr, &r);
    view.Show(1024);
    view.InvalidateDocRect(nullptr);
    view.OnPaint(nullptr, nullptr);
    view.DetachDocHandler();
    view.Close();
    handler->Release();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * f.Bytes());
}
BENCHMARK(BM_PageSpeedOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PageSpeedRefDeflate(benchmark::State &state) {
  SpeedFile &f = SpeedFile::Get();
  std::vector<unsigned char> out(compressBound(256 * 256 * 4));
  for (auto _ : state)
    for (const auto &b : f.blocks) {
      uLongf n = out.size();
      compress2(out.data(), &n, b.data(), b.size(), Z_DEFAULT_COMPRESSION);
      benchmark::DoNotOptimize(n);
    }
  state.SetBytesProcessed(int64_t(state.iterations()) * f.Bytes());
}
BENCHMARK(BM_PageSpeedRefDeflate)->Unit(benchmark::kMillisecond);

void BM_PageSpeedRefInflate(benchmark::State &state) {
  SpeedFile &f = SpeedFile::Get();
  const std::vector<std::vector<unsigned char>> packed = qvBenchPackBlocks(f.blocks);
  std::vector<unsigned char> back(256 * 256 * 4);
  for (auto _ : state)
    for (size_t i = 0; i < packed.size(); ++i) {
      uLongf n = f.blocks[i].size();
      uncompress(back.data(), &n, packed[i].data(), packed[i].size());
      benchmark::DoNotOptimize(back.data());
    }
  state.SetBytesProcessed(int64_t(state.iterations()) * f.Bytes());
}
BENCHMARK(BM_PageSpeedRefInflate)->Unit(benchmark::kMillisecond);

// ---- exporting

// The page rendered at its own size for a 1- or 8-bit file, as the export renders it before writing.
UCVOffscreen *ExportRender(int bits) {
  QVPageDocument *page = SpeedPage::Get().page;
  QVWriteSettings settings;
  settings.m_details.m_area = 2;
  settings.m_details.m_colorMode = bits == 8 ? 1 : 0;
  QVWriteSettings *const before = QVMain::GetMain()->m_writeSettings;
  QVMain::GetMain()->m_writeSettings = &settings;
  UCVOffscreen *out = UCVOffscreen::CreateOffscreen(bits);
  out->Create(qvBenchMemory(), kQvBenchB4W, kQvBenchB4H, 600);
  _EXPORT_RENDERINFO request;
  request.outputWidth = request.workWidth = kQvBenchB4W;
  request.outputHeight = request.workHeight = kQvBenchB4H;
  request.memory = qvBenchMemory();
  UCVOffscreen *slot = out;
  SetupExportRenderInfo(request, page, nullptr, nullptr, settings, 1, &slot, nullptr, 100, 1);
  CFileExportRender render;
  render.Init(page, nullptr, nullptr, 0);
  render.RenderToImage(request, 0);
  QVMain::GetMain()->m_writeSettings = before;
  return out;
}

// The rendered page in both depths, its rows as libtiff takes them, and the file both writers write.
struct SpeedExport {
  UCVOffscreen *image[2] = {ExportRender(1), ExportRender(8)};
  std::vector<unsigned char> rows[2] = {qvBenchTiffRows(image[0]), qvBenchTiffRows(image[1])};
  std::string path;
  SpeedExport() {
    const char *tmp = std::getenv("TMPDIR");
    path = (fs::path(tmp && *tmp ? tmp : "/tmp") / ("qvbenchpagespeed-" + std::to_string(::getpid()) + ".tif")).string();
  }
  ~SpeedExport() { fs::remove(path); }
  static SpeedExport &Get() {
    static SpeedExport e;
    return e;
  }
  static int Slot(int bits) { return bits == 1 ? 0 : 1; }
};

void BM_PageSpeedExportRender(benchmark::State &state) {
  for (auto _ : state) UCVOffscreen::DeleteOffscreen(ExportRender(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_PageSpeedExportRender)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The rendered page written through the plug-in: Group 4 for 1 bit, LZW for 8.
void BM_PageSpeedExportTiff(benchmark::State &state) {
  const int bits = static_cast<int>(state.range(0));
  SpeedExport &e = SpeedExport::Get();
  QvBenchTiffModule module;
  QVFPIWRITEREQUEST request;
  request.path = e.path.c_str();
  request.image = e.image[SpeedExport::Slot(bits)];
  request.compression = bits == 1 ? 1 : 0;
  for (auto _ : state) module.WriteImage(request);
  state.counters["limit_x"] = 1.3;
}
BENCHMARK(BM_PageSpeedExportTiff)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_PageSpeedRefLibtiff(benchmark::State &state) {
  const int bits = static_cast<int>(state.range(0));
  SpeedExport &e = SpeedExport::Get();
  for (auto _ : state)
    qvBenchLibtiffWriteStrips(e.path.c_str(), kQvBenchB4W, kQvBenchB4H, bits, e.rows[SpeedExport::Slot(bits)]);
}
BENCHMARK(BM_PageSpeedRefLibtiff)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

// ---- drawing

// Pen events in the speed page's view, through pen operations of its own (a test page would end the core
// library's set-up when it goes).
struct SpeedPen {
  std::vector<std::unique_ptr<CPenOp>> ops;
  std::vector<CPenOp *> installed;
  SpeedPen() {
    for (int i = 0; i < CPenOp::kCopies; ++i) installed.push_back(ops.emplace_back(std::make_unique<CPenOp>()).get());
    SetPenOps(installed.data());
  }
  ~SpeedPen() { SetPenOps(nullptr); }
  SpeedPen(const SpeedPen &) = delete;
  SpeedPen &operator=(const SpeedPen &) = delete;
  TOOL_EVENT At(int x, int y, double pressure) const {
    TOOL_EVENT e;
    e.view = &SpeedPage::Get().view;
    e.page = e.window = UCPoint(x, y);
    e.color = 0xFF000000u;
    e.packet.pressure = pressure;
    e.packet.pointerKind = QVD_POINTER_PEN;
    return e;
  }
};

// A 30 px pen on an 8-bit layer under the tones; each event ends with its pixels in the window.
void BM_PageSpeedPenStroke(benchmark::State &state) {
  SpeedPage &p = SpeedPage::Get();
  p.page->SetCurrentLayer(SpeedInk());
  p.view.Show(1024);
  p.view.InvalidateDocRect(nullptr);
  p.view.OnPaint(nullptr, nullptr);
  SpeedPen g;
  QvBenchPenStroke(state, g, p.handler->GetDoManager(), 30);
  state.counters["limit_p99_us"] = 8000;
}
BENCHMARK(BM_PageSpeedPenStroke)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
