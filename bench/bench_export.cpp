// The export and print paths on a B4 page at 600 dpi (6071 x 8598 pixels, 30 layers), each beside a
// reference in the same run: the page rendered to 1-, 8- and 24-bit output beside memcpy of the output
// and a flat 32-to-8-bit block reduction; the page cut into four A5 sheets on the sink printer beside
// memcpy of the sheets; the EPS writer beside a flat hexadecimal loop and Ghostscript's eps2write.
#include <benchmark/benchmark.h>
#include <ghostscript/iapi.h>
#include <ghostscript/ierrors.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/fileio/epswriter.h"
#include "app/fileio/fileexportrender.h"
#include "bench/benchimage.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvwritesettings.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "platform/res/qvres.h"
#include "platform/win/wincommdlg.h"
#include "platform/win/windows.h"

namespace {

// Two lazily built pictures feed the measurements: Page() makes the layered document that RenderTo
// and PrintFourSheets pass through CFileExportRender, and EpsImage() makes the one-bit image for
// the EPS benchmarks. Both are function-local statics, built on first use and shared from then on.
// The reference loops need neither and work on flat buffers of matching size. Rates count page
// pixels for rendering and packed one-bit page bytes for EPS, whatever the output size, so a
// benchmark and its reference compare directly; the two sheet benchmarks compare by time alone.
constexpr int kWidth = 6071, kHeight = 8598, kLayers = 30;
using Image = std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)>;

// The deleter travels with the pointer, so an image is freed at the end of the caller's scope
// unless the caller uses release(), as Page() and EpsImage() do to keep theirs.
Image NewImage(int bits, int width, int height) {
  Image image(UCVOffscreen::CreateOffscreen(bits), UCVOffscreen::DeleteOffscreen);
  image->Create(qvBenchMemory(), width, height, 600);
  return image;
}

// The page once per process: 30 one-bit layers, each inked in bands across the page.
QVPageDocument &Page() {
  static QVPageDocument *page = [] {
    qvBenchMemory();
    QVMAININITIALIZE init{};
    init.productCode = 0x51565442;
    init.resourceModule = qvResGetModule();
    init.textResource = qvResFind(init.resourceModule, qvResIntResource(2), QVRES_TYPE_TEXT);
    QVMain::Initialize(init);
    auto *p = new QVPageDocument;
    QVPageInfo *info = p->GetPageInfo();
    info->SetBaseResolution(600);
    info->SetUnit(0);
    info->SetPageSize(UCLength(kWidth, 0, 600), UCLength(kHeight, 0, 600));
    for (int i = 0; i < kLayers; ++i) {
      QVLayer *layer = p->CreateNewLayer(0, 0, 1, 600, "ink", QVKIND_RASTER_V3, 1);
      Image image = NewImage(1, kWidth, kHeight);
      {
        // The inner scope ends the lock before the image is handed to the layer.
        UCVOffscreenAutoLock lock(image.get(), 1);
        // Layer i starts at row 40 * i and repeats every 1200 rows with bands of 25, so the 30
        // layers interleave without overlapping: layer 0 starts at 0, layer 1 at 40, and layer 0
        // comes round again at 1200. The side edges vary as well: layer 10 runs from x 470 to
        // 5941.
        for (int y = i * 40; y < kHeight; y += kLayers * 40)
          image->RectFill(UCRect(i * 97 % 500, y, kWidth - i * 53 % 400, y + 25), 0, 0xFF000000);
      }
      // The image the layer came with is deleted before its replacement is set; release() then
      // gives up this scope's claim, or the new image would be freed at the end of the pass while
      // the layer still pointed to it.
      UCVOffscreen::DeleteOffscreen(layer->GetOffscreenImage());
      layer->SetOffscreenImage(image.release());
      p->GetLayerArray()->SimpleInsert(layer, -1);
    }
    p->GetLayerArray()->RefreshLowerStatus();
    return p;
  }();
  return *page;
}

void RenderTo(benchmark::State &state) {
  const int bits = static_cast<int>(state.range(0));
  QVPageDocument &page = Page();
  QVWriteSettings settings;
  settings.m_details.m_area = 2;
  // The colour mode follows the output depth (24 bits gives 2, 8 gives 1, 1 gives 0) and has to
  // agree with the depth passed to NewImage below.
  settings.m_details.m_colorMode = bits == 24 ? 2 : bits == 8 ? 1 : 0;
  QVMain::GetMain()->m_writeSettings = &settings;
  for (auto _ : state) {
    // The output is created and freed inside the timed loop, so its allocation is part of the
    // result; at 24 bits that is about 157 MB.
    Image out = NewImage(bits, kWidth, kHeight);
    UCVOffscreen *target = out.get();
    _EXPORT_RENDERINFO request;
    request.outputWidth = request.workWidth = kWidth;
    request.outputHeight = request.workHeight = kHeight;
    request.memory = qvBenchMemory();
    SetupExportRenderInfo(request, &page, nullptr, nullptr, settings, 1, &target, nullptr, 100, 1);
    CFileExportRender render;
    render.Init(&page, nullptr, nullptr, 0);
    render.RenderToImage(request, 0);
    benchmark::DoNotOptimize(target);
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}
BENCHMARK(RenderTo)->Arg(1)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond)->Iterations(2);

void MemcpyOutput(benchmark::State &state) {
  // Each row is rounded up to whole bytes: 6071 one-bit pixels take 759 bytes, 24-bit ones 18213.
  const size_t bytes = (size_t{kWidth} * static_cast<size_t>(state.range(0)) + 7) / 8 * kHeight;
  std::vector<unsigned char> a(bytes, 1), b(bytes);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}
BENCHMARK(MemcpyOutput)->Arg(1)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);

// 32-bit pixels to 8-bit gray, block by block over the page, as the flat floor of the conversion.
void FlatBlockReduction(benchmark::State &state) {
  // One block is converted again and again, so the source stays small and the loop measures
  // arithmetic more than memory traffic.
  std::vector<unsigned char> block(256 * 256 * 4, 200), out(256 * 256);
  // Partial blocks at the right and bottom count as whole ones: 24 across and 34 down give 816
  // blocks, about 2 percent more pixels than the rate below counts.
  const int blocks = ((kWidth + 255) / 256) * ((kHeight + 255) / 256);
  for (auto _ : state) {
    for (int b = 0; b < blocks; ++b) {
      const unsigned char *s = block.data();
      // The weights 1, 4 and 2 add up to 7, so the quotient stays within a byte; the fill value
      // 200 gives 1400 / 7 = 200.
      for (int i = 0; i < 256 * 256; ++i, s += 4) out[size_t(i)] = static_cast<unsigned char>((s[2] + 4 * s[1] + 2 * s[0]) / 7);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}
BENCHMARK(FlatBlockReduction)->Unit(benchmark::kMillisecond);

void PrintFourSheets(benchmark::State &state) {
  QVPageDocument &page = Page();
  const std::filesystem::path sink = std::filesystem::temp_directory_path() / "qv-bench-print";
  // The name registered here is the one CreateDCA asks for below, and the sink is set before the
  // device context is opened.
  winDriverSetPrinters({{"bench", true}});
  winDriverSetPrintSink(sink.string());
  DEVMODEA m{};
  m.dmSize = sizeof m;
  // A5 sheets: the B4 page takes two across and two down.
  m.dmFields = DM_PAPERWIDTH | DM_PAPERLENGTH | DM_ORIENTATION;
  // Paper sizes in a DEVMODE are in tenths of a millimetre, so this is 148 by 210 mm.
  m.dmPaperWidth = 1480;
  m.dmPaperLength = 2100;
  m.dmOrientation = DMORIENT_PORTRAIT;
  m.dmPrintQuality = 600;
  HDC dc = CreateDCA("cups", "bench", "cups:", &m);
  QVPrintSettings settings;
  settings.m_details.m_area = 2;
  settings.m_details.m_colorMode = 0;
  settings.m_outputSize = 3;
  settings.m_separate = 1;
  // The sheet size is read back from the device in pixels, so the layout follows what the driver
  // offers.
  settings.m_paperWidth = GetDeviceCaps(dc, HORZRES);
  settings.m_paperHeight = GetDeviceCaps(dc, VERTRES);
  settings.m_paperResolution = 600;
  QVMain::GetMain()->m_printSettings = &settings;
  CFileExportRender render;
  render.Init(&page, nullptr, nullptr, -1);
  // CalcPrintLayout works on this copy, with settings as its other input. It has to run before
  // PrintPage, which takes the copy, and before its m_separateCount is reported as the sheet
  // counter. It stays outside the timing.
  QVPrintSettings pc = settings;
  render.CalcPrintLayout(&page, pc, settings);
  for (auto _ : state) {
    // Each pass prints a complete document, so starting and ending it are timed along with the
    // page.
    DOCINFOA info{sizeof(DOCINFOA), "bench", nullptr, nullptr, 0};
    StartDocA(dc, &info);
    QVPRINTJOB job;
    job.dc = dc;
    job.hasDeviceMode = 1;
    render.PrintPage(pc, job, 1, nullptr);
    EndDocA(dc);
  }
  state.counters["sheets"] = pc.m_separateCount;
  // The device context is closed before the directory it printed to is removed.
  DeleteDC(dc);
  std::filesystem::remove_all(sink);
}
BENCHMARK(PrintFourSheets)->Unit(benchmark::kMillisecond)->Iterations(1);

void MemcpyFourSheets(benchmark::State &state) {
  // A5 at 600 dpi is 3496 by 4960 pixels; with 4 bytes a pixel and 4 sheets that makes about 277
  // MB.
  const size_t bytes = size_t{3496} * 4960 * 4 * 4;
  std::vector<unsigned char> a(bytes, 1), b(bytes);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
  }
}
BENCHMARK(MemcpyFourSheets)->Unit(benchmark::kMillisecond);

// A one-bit page image of the B4 size, as the writer receives it.
UCVOffscreen *EpsImage() {
  static UCVOffscreen *image = [] {
    Image made = NewImage(1, kWidth, kHeight);
    // The lock is destroyed after release() has taken the pointer out, which works because
    // release() does not free the image.
    UCVOffscreenAutoLock lock(made.get(), 1);
    for (int y = 0; y < kHeight; y += 64) made->RectFill(UCRect(100, y, kWidth - 100, y + 20), 0, 0xFF000000);
    return made.release();
  }();
  return image;
}

std::string EpsPath() { return (std::filesystem::temp_directory_path() / "qv-bench-page.eps").string(); }

void WriteEps(benchmark::State &state) {
  for (auto _ : state) WriteEpsFile(EpsImage(), nullptr, 600, UCFilePath(EpsPath().c_str()));
  state.SetBytesProcessed(state.iterations() * int64_t{(kWidth + 7) / 8} * kHeight);
}
BENCHMARK(WriteEps)->Unit(benchmark::kMillisecond);

void FlatHexLoop(benchmark::State &state) {
  const size_t bytes = size_t{(kWidth + 7) / 8} * kHeight;
  std::vector<unsigned char> in(bytes, 0x5A);
  // Two digits a byte, plus a carriage return and line feed for each full 32 bytes, with two
  // characters to spare.
  std::string out(bytes * 2 + bytes / 32 * 2 + 2, '\0');
  static const char hex[] = "0123456789ABCDEF";
  for (auto _ : state) {
    char *o = out.data();
    for (size_t i = 0; i < bytes; ++i) {
      // The complement is computed as an int, so it is cut back to a byte before it indexes the
      // digit table: 0x5A becomes 0xA5 and is written as "A5".
      const unsigned char c = static_cast<unsigned char>(~in[i]);
      *o++ = hex[c >> 4];
      *o++ = hex[c & 15];
      if ((i & 31) == 31) {
        *o++ = '\r';
        *o++ = '\n';
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(FlatHexLoop)->Unit(benchmark::kMillisecond);

// Ghostscript turning the same page into EPS with its own writer.
void GhostscriptEps2Write(benchmark::State &state) {
  // The input is written here, untimed, so this benchmark does not depend on WriteEps having run.
  WriteEpsFile(EpsImage(), nullptr, 600, UCFilePath(EpsPath().c_str()));
  const std::string output = "-sOutputFile=" + (std::filesystem::temp_directory_path() / "qv-bench-gs.eps").string();
  const std::string input = EpsPath();
  for (auto _ : state) {
    // A fresh interpreter is made on each pass, so its start-up and shutdown are part of the time.
    void *gs = nullptr;
    if (gsapi_new_instance(&gs, nullptr) < 0) {
      state.SkipWithError("no Ghostscript instance");
      return;
    }
    gsapi_set_arg_encoding(gs, GS_ARG_ENCODING_UTF8);
    const char *args[] = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-r600", "-sDEVICE=eps2write",
                          output.c_str(), input.c_str()};
    const int code = gsapi_init_with_args(gs, static_cast<int>(sizeof args / sizeof *args), const_cast<char **>(args));
    // The instance is shut down and deleted before the code is examined, so the error path leaks
    // nothing.
    gsapi_exit(gs);
    gsapi_delete_instance(gs);
    // A quit is reported as a negative code too, although it is a normal end, so it is let
    // through.
    if (code < 0 && code != gs_error_Quit) {
      state.SkipWithError("Ghostscript failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * int64_t{(kWidth + 7) / 8} * kHeight);
}
BENCHMARK(GhostscriptEps2Write)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
