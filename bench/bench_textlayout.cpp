// Laying out and drawing a 400-character vertical text with ruby into a one-bit section, against
// drawing the same characters with one ExtTextOutW call into the same section.
#include <benchmark/benchmark.h>

#include <string>

#include "common/window/ucgdi.h"
#include "common/window/ucwfontlist.h"
#include "core/documents/qvmain.h"
#include "core/text/qvtext.h"
#include "platform/res/qvres.h"
#include "platform/win/testsupport/fixturefont.h"
#include "platform/win/wingdi.h"

namespace {

// Measures the text object's own layout and drawing against a single GDI call, both into one 1600
// x 1600 section. The shared fixture builds the text, its ruby and the device context once, and
// neither benchmark changes the text afterwards. Each timed pass starts by clearing the section,
// so that cost is on both sides.
constexpr int kChars = 400;
constexpr int kLine = 20;

struct Fixture {
  Fixture() {
    QVMAININITIALIZE init{};
    init.productCode = 0x51565444;
    init.resourceModule = qvResGetModule();
    init.textResource = qvResFind(init.resourceModule, qvResIntResource(2), QVRES_TYPE_TEXT);
    QVMain::Initialize(init);
    if (HFONT probe = qvTestFixtureFont(12)) DeleteObject(probe);
    const WinDriverFontFamily family{"QvFixture", ANSI_CHARSET, false, FW_NORMAL};
    winDriverSetFontFamilies(&family, 1, false);
    fonts.Enumerate(UCWFontList::kWithVertical);
    QVMain::GetMain()->m_fontList = &fonts;
    for (int i = 0; i < kChars; ++i) {
      if (i && i % kLine == 0) string += u"\r\n";
      string += static_cast<char16_t>(i % 3 == 0 ? 0x6F22 : (i % 3 == 1 ? 0x3042 : u'a' + i % 26));
    }
    text.SetResolution(300);
    text.SetString(string.c_str(), "QvFixture", 9);
    text.SetStyle(QVTEXT_VERTICAL);
    // The bound keeps word i + 1 valid. Every seventh word starts a pair, 0 and 1, then 7 and 8,
    // and a pair touching a line break gets no ruby. The ruby is two kana at 4.5, half the text's
    // size of 9.
    for (int i = 0; i + 1 < text.GetWordCount(); i += 7) {
      if (text.GetWord(i)->IsReturnCode() || text.GetWord(i + 1)->IsReturnCode()) continue;
      QVTextRubi r;
      r.SetText(UCWideString(u"\u304B\u306A"));
      r.SetFontName("QvFixture");
      r.SetFontSize(4.5);
      r.SetWordStart(i);
      r.SetWordEnd(i + 1);
      text.AddRubi(r);
    }
    dc = CreateCompatibleDC(nullptr);
    bitmap = QVText::CreateBitmap(1600, 1600);
    old = SelectObject(dc, bitmap);
    gdi.Attach(dc);
  }
  ~Fixture() {
    // Taken down in the reverse order of the set-up: the wrapper lets go of the context first, and
    // the bitmap is deselected before it is deleted.
    gdi.Detach();
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    QVMain::GetMain()->m_fontList = nullptr;
    winDriverClearFontFamilies();
    QVMain::Terminate();
  }
  UCWFontList fonts;
  std::u16string string;
  QVText text;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  UCGdi gdi;
};

Fixture &Shared() {
  static Fixture f;
  return f;
}

void BM_TextLayoutAndDraw(benchmark::State &state) {
  Fixture &f = Shared();
  for (auto _ : state) {
    PatBlt(f.dc, 0, 0, 1600, 1600, WHITENESS);
    // Both the measuring call and the drawing call are timed, and r is kept alive below so that
    // the measuring counts as used.
    UCRect r;
    f.text.GetDrawRect(&f.gdi, r);
    f.text.DrawGDI(&f.gdi, 0, 0);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_TextLayoutAndDraw)->Unit(benchmark::kMillisecond);

void BM_ExtTextOutReference(benchmark::State &state) {
  Fixture &f = Shared();
  // Size 9 at 300 matches the text's font size and resolution, so the glyphs compare in scale.
  HFONT font = f.fonts.CreateFont("QvFixture", 9, 0, 0, 0, 0, 0, 300);
  HGDIOBJ was = SelectObject(f.dc, font);
  for (auto _ : state) {
    PatBlt(f.dc, 0, 0, 1600, 1600, WHITENESS);
    ExtTextOutW(f.dc, 0, 0, 0, nullptr, f.string.c_str(), static_cast<UINT>(f.string.size()), nullptr);
  }
  // The context belongs to the shared fixture, so its former font goes back before this one is
  // deleted.
  SelectObject(f.dc, was);
  DeleteObject(font);
}
BENCHMARK(BM_ExtTextOutReference)->Unit(benchmark::kMillisecond);

}  // namespace
