// One paint of a thumbnail list of 500 items in the large-thumbnail view whose pictures are cached
// bitmaps (25 columns by 20 rows of 72-pixel cells), beside one copy of a finished picture of the same
// area in the same program.
#include <benchmark/benchmark.h>

#include "app/controls/thumbnaillist.h"
#include "common/bitmap/ucbitmap.h"
#include "common/window/ucgdi.h"

namespace {

// Measures how much painting a list cell by cell costs over copying the finished area in one go.
// The fixture makes a real list window but paints it into a 32-bit memory bitmap of 25 * 72 + 2 =
// 1802 by 20 * 72 + 2 = 1442 pixels. Each benchmark builds its own fixture outside the timed loop.
constexpr int kColumns = 25, kRows = 20, kCell = 72;
constexpr int kWidth = kColumns * kCell + 2, kHeight = kRows * kCell + 2;

class CachedList : public CThumbnailListCtrl {
 public:
  static constexpr const char *kClassName = "QvBenchThumbnailList";
  int GetCount() override { return kColumns * kRows; }
  // The index is ignored: all 500 items copy the same picture. m_picture is borrowed and must be
  // set before the first paint.
  void DrawItemImage(UCGdi *gdi, const RECT &rect, int) override {
    gdi->DrawGDI(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, m_picture, 0, 0, 0);
  }
  UCGdi *m_picture = nullptr;
};

struct Fixture {
  HWND parent;
  CWThumbnailListCtrl<CachedList> list;
  UCBitmap picture, screen;
  UCGdi *pictureGdi = nullptr, *screenGdi = nullptr;
  Fixture() {
    parent = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth + 40, kHeight + 40, nullptr,
                             nullptr, nullptr, nullptr);
    list.m_viewMode = TLV_LARGE;
    list.Create(parent, WS_CHILD | WS_VISIBLE, 0, 1, "", 0, 0, kWidth, kHeight);
    picture.Create(list, kCell, kCell, 24, 1);
    pictureGdi = picture.GetGDI(list);
    pictureGdi->RectFill(0, 0, kCell, kCell, RGB(200, 120, 40));
    list.m_picture = pictureGdi;
    screen.Create(list, kWidth, kHeight, 32, 1);
    screenGdi = screen.GetGDI(list);
  }
  ~Fixture() {
    // The contexts are released while their bitmaps still exist, since members are destroyed after
    // this body. Destroying the parent also destroys the list's child window.
    screen.ReleaseGDI(screenGdi);
    picture.ReleaseGDI(pictureGdi);
    DestroyWindow(parent);
  }
};

void BM_ThumbnailListPaint500(benchmark::State &state) {
  Fixture f;
  for (auto _ : state) f.list.Draw(f.screenGdi, nullptr);
}
BENCHMARK(BM_ThumbnailListPaint500);

void BM_OneBitBltOfTheArea(benchmark::State &state) {
  Fixture f;
  // Painted once, untimed, to give the copy its source. Source and target are both 32-bit, so
  // BitBlt converts no colours.
  f.list.Draw(f.screenGdi, nullptr);
  UCBitmap target;
  target.Create(f.list, kWidth, kHeight, 32, 1);
  UCGdi *gdi = target.GetGDI(f.list);
  for (auto _ : state) BitBlt(*gdi, 0, 0, kWidth, kHeight, *f.screenGdi, 0, 0, SRCCOPY);
  target.ReleaseGDI(gdi);
}
BENCHMARK(BM_OneBitBltOfTheArea);

}  // namespace
