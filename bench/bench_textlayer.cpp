// A 200-character vertical text layer with an edge: refreshing its bitmaps, and rendering them into a
// 32-bit image at 100 % and 25 %, against one ExtTextOutW of the same string into a one-bit DIB of the
// same size and a flat loop reading every bit of the bitmap once.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "common/image/ucvoffscreenkinds.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucwfontlist.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/text/qvtextlayer.h"
#include "platform/res/qvres.h"
#include "platform/win/testsupport/fixturefont.h"
#include "platform/win/wingdi.h"

namespace {

// Times the refresh of a text layer's bitmaps and its rendering, with two plain reference loops
// over an area of the same size. A single fixture brings up the core, the font list and a finished
// layer on first use, and the benchmarks share it until the process ends. The bitmap size it
// records after the first refresh sets the size of the render target, the GDI section and the bit
// loop.
constexpr int kChars = 200;
constexpr int kLine = 20;

struct Fixture {
  Fixture() {
    QVMAININITIALIZE init{};
    init.productCode = 0x51565444;
    init.resourceModule = qvResGetModule();
    init.textResource = qvResFind(init.resourceModule, qvResIntResource(2), QVRES_TYPE_TEXT);
    QVMain::Initialize(init);
    ucGetVirtualMemory()->Create(256u << 20, static_cast<const char *>(nullptr), 0);
    if (HFONT probe = qvTestFixtureFont(12)) DeleteObject(probe);
    const WinDriverFontFamily family{"QvFixture", ANSI_CHARSET, false, FW_NORMAL};
    // The family is registered before the enumeration so that the list can find QvFixture, the
    // name that both the layer and the GDI reference ask for.
    winDriverSetFontFamilies(&family, 1, false);
    fonts.Enumerate(UCWFontList::kWithVertical);
    QVMain::GetMain()->m_fontList = &fonts;
    for (int i = 0; i < kChars; ++i) {
      if (i && i % kLine == 0) string += u"\r\n";
      // i % 3 picks U+6F22, U+3042 or a Latin letter: i = 2 gives 'c', i = 5 gives 'f'. With a CR
      // LF before i = 20, 40 and so on up to 180, the string has 200 + 9 * 2 = 218 code units.
      string += static_cast<char16_t>(i % 3 == 0 ? 0x6F22 : (i % 3 == 1 ? 0x3042 : u'a' + i % 26));
    }
    layer.reset(static_cast<QVTextLayer *>(QVLayer::CreateLayer(QVKIND_TEXT, 0xFFFFFFFFu, &page, 0)));
    layer->Create(600, nullptr);
    layer->SetString(string.c_str(), "QvFixture", 9, QVTEXT_VERTICAL | QVTEXT_EDGE);
    layer->GetTextRef().SetEdgeWidth(0.2);
    layer->RefreshTextBitmap();
    // Read after the refresh, which itself follows SetEdgeWidth, so the size belongs to the text
    // with its edge set.
    width = layer->GetTextBitmap().GetWidth();
    height = layer->GetTextBitmap().GetHeight();
  }
  ~Fixture() {
    // Members are destroyed after this body, which would be after QVMain::Terminate, so the layer
    // is released by hand first. The list pointer is cleared while fonts still exists.
    layer.reset();
    QVMain::GetMain()->m_fontList = nullptr;
    winDriverClearFontFamilies();
    QVMain::Terminate();
  }
  UCWFontList fonts;
  QVPageDocument page;
  std::unique_ptr<QVTextLayer> layer;
  std::u16string string;
  int width = 0, height = 0;
};

Fixture &Shared() {
  static Fixture f;
  return f;
}

void BM_TextLayerRefresh(benchmark::State &state) {
  Fixture &f = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(f.layer->RefreshTextBitmap());
  state.counters["pixels"] = f.width * f.height;
}
BENCHMARK(BM_TextLayerRefresh)->Unit(benchmark::kMillisecond);

// Argument: the image's resolution as a percentage of the layer's.
void BM_TextLayerRender(benchmark::State &state) {
  Fixture &f = Shared();
  const double resolution = 600.0 * static_cast<double>(state.range(0)) / 100;
  // The + 1 makes room for the fraction that the cast cuts off: at 25 % the resolution is 150, so
  // a width of 1001 gives 250.25, cut to 250, and w is 251.
  const int w = static_cast<int>(f.width * resolution / 600) + 1, h = static_cast<int>(f.height * resolution / 600) + 1;
  UCVOffscreen32Bit image;
  image.Create(ucGetVirtualMemory(), w, h, resolution);
  _RENDERLAYERINFO info;
  info.targetRect = UCRect(0, 0, w, h);
  for (auto _ : state) f.layer->Render(&image, nullptr, info);
}
BENCHMARK(BM_TextLayerRender)->Arg(100)->Arg(25)->Unit(benchmark::kMillisecond);

void BM_ExtTextOutReference(benchmark::State &state) {
  Fixture &f = Shared();
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = QVText::CreateBitmap(f.width, f.height);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HFONT font = f.fonts.CreateFont("QvFixture", 9, 0, 0, 0, 0, 0, 600);
  HGDIOBJ was = SelectObject(dc, font);
  for (auto _ : state) {
    PatBlt(dc, 0, 0, f.width, f.height, WHITENESS);
    ExtTextOutW(dc, 0, 0, 0, nullptr, f.string.c_str(), static_cast<UINT>(f.string.size()), nullptr);
  }
  // GDI does not free an object that is still selected, so the font and the bitmap are each
  // swapped out before they are deleted.
  SelectObject(dc, was);
  DeleteObject(font);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}
BENCHMARK(BM_ExtTextOutReference)->Unit(benchmark::kMillisecond);

// Every bit of the text bitmap read once, the least a render at 100 % has to do.
void BM_FlatBitmapLoop(benchmark::State &state) {
  Fixture &f = Shared();
  auto &bitmap = const_cast<UCBitmap &>(f.layer->GetTextBitmap());
  bitmap.Lock();
  const BYTE *base = bitmap.GetBaseAddress();
  const int stride = bitmap.GetRowBytes();
  for (auto _ : state) {
    int ink = 0;
    for (int y = 0; y < f.height; ++y) {
      const BYTE *row = base + static_cast<size_t>(y) * stride;
      // The leftmost pixel is the highest bit: x = 10 reads byte 1, bit 5. A clear bit counts as
      // ink, matching the WHITENESS fill above, which sets the bits.
      for (int x = 0; x < f.width; ++x) ink += !((row[x >> 3] >> (7 - (x & 7))) & 1);
    }
    benchmark::DoNotOptimize(ink);
  }
  bitmap.Unlock();
}
BENCHMARK(BM_FlatBitmapLoop)->Unit(benchmark::kMillisecond);

}  // namespace
