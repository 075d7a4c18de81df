/*
 * Builds GDI regions from shapes or from the pixels of a bitmap, and queries, moves and combines
 * them. The creating functions first drop the held region, then pass the new handle to own, which
 * throws on null and otherwise marks the object as owner. Attach only stores a handle, so a change
 * made through it is seen by everyone else who uses that region.
 */
#include "common/window/ucrgn.h"

#include <cstring>
#include <vector>

#include "common/base/ucexception.h"

UCRgn UCRgn::operator=(const UCRgn &other) {
  Attach(other.m_hRgn);
  return *this;
}

HRGN UCRgn::operator=(const HRGN &rgn) {
  Attach(rgn);
  return rgn;
}

UCRgn::~UCRgn() {
  // Destroy has to come first: Detach nulls the handle, and an owned region could then no longer
  // be deleted.
  if (m_owned) Destroy();
  if (m_attached) Detach();
}

void UCRgn::Attach(HRGN rgn) {
  m_attached = 1;
  m_hRgn = rgn;
}

void UCRgn::Destroy() {
  if (m_hRgn) DeleteObject(m_hRgn);
  m_owned = 0;
  m_hRgn = nullptr;
}

void UCRgn::Detach() {
  m_attached = 0;
  m_hRgn = nullptr;
}

void UCRgn::own(HRGN rgn) {
  // The creating functions have already dropped the old region, so the object is empty when this
  // throws.
  if (!rgn) ucThrowError(ERROR_NOT_ENOUGH_MEMORY, 0xFFFFFFFFu);
  m_hRgn = rgn;
  m_owned = 1;
}

void UCRgn::CreateRectRgn(RECT r) {
  Destroy();
  own(::CreateRectRgnIndirect(&r));
}

void UCRgn::CreateEllipticRgn(RECT r) {
  Destroy();
  own(::CreateEllipticRgnIndirect(&r));
}

void UCRgn::CreateRoundRectRgn(RECT r, int width, int height) {
  Destroy();
  own(::CreateRoundRectRgn(r.left, r.top, r.right, r.bottom, width, height));
}

void UCRgn::CreatePolygonRgn(const POINT *points, int count) {
  Destroy();
  own(::CreatePolygonRgn(points, count, ALTERNATE));
}

void UCRgn::CreateRgnFromHPICT(HBITMAP bitmap, uint32_t key) {
  Destroy();
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  if (!dc) ucThrowError(ERROR_NOT_ENOUGH_MEMORY, 0xFFFFFFFFu);
  BITMAP bm{};
  GetObjectA(bitmap, sizeof bm, &bm);
  const int w = bm.bmWidth, h = bm.bmHeight;
  std::vector<RECT> rects;
  // Rows are read from the top as 0x00RRGGBB values.
  std::vector<uint32_t> all(static_cast<size_t>(w > 0 ? w : 0) * (h > 0 ? h : 0));
  BITMAPINFO full{};
  full.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  full.bmiHeader.biWidth = w;
  // A negative height asks for top-down rows, so row y of the buffer is row y of the region.
  full.bmiHeader.biHeight = -h;
  full.bmiHeader.biPlanes = 1;
  full.bmiHeader.biBitCount = 32;
  if (w > 0 && h > 0) GetDIBits(dc, bitmap, 0, static_cast<UINT>(h), all.data(), &full, DIB_RGB_COLORS);
  for (int y = 0; y < h; ++y) {
    const uint32_t *px = all.data() + static_cast<size_t>(y) * w;
    int x = 0;
    // Skips key pixels, then measures a run whose right edge is exclusive. With w = 5 and the key
    // at columns 0 and 3, the runs are 1 to 3 and 4 to 5. Trailing key pixels leave start equal to
    // x and add nothing.
    while (x < w) {
      while (x < w && (px[x] & 0xFFFFFF) == (key & 0xFFFFFF)) ++x;
      int start = x;
      while (x < w && (px[x] & 0xFFFFFF) != (key & 0xFFFFFF)) ++x;
      if (x > start) rects.push_back(RECT{start, y, x, y + 1});
    }
  }
  DeleteDC(dc);
  std::vector<char> data(sizeof(RGNDATAHEADER) + (rects.size() + 2) * sizeof(RECT));
  auto *rd = reinterpret_cast<RGNDATA *>(data.data());
  rd->rdh = RGNDATAHEADER{sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(rects.size()),
                          static_cast<DWORD>((rects.size() + 2) * sizeof(RECT)), RECT{0, 0, w, h}};
  if (!rects.empty()) std::memcpy(rd->Buffer, rects.data(), rects.size() * sizeof(RECT));
  own(ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), rd));
}

int UCRgn::EqualRgn(HRGN other) { return ::EqualRgn(m_hRgn, other) ? 1 : 0; }
int UCRgn::PtInRgn(int x, int y) { return ::PtInRegion(m_hRgn, x, y) ? 1 : 0; }
int UCRgn::RectInRgn(RECT r) { return ::RectInRegion(m_hRgn, &r) ? 1 : 0; }

// An object holding no region answers 0 as well, since GetRgnBox then returns its error value, not
// NULLREGION.
int UCRgn::EmptyRgn() {
  RECT r;
  return ::GetRgnBox(m_hRgn, &r) == NULLREGION ? 1 : 0;
}

void UCRgn::OffsetRgn(int dx, int dy) { ::OffsetRgn(m_hRgn, dx, dy); }
void UCRgn::SetRectRgn(int l, int t, int r, int b) { ::SetRectRgn(m_hRgn, l, t, r, b); }

int UCRgn::CombineRgn(HRGN other, int mode) {
  static const int modes[5] = {RGN_AND, RGN_COPY, RGN_DIFF, RGN_OR, RGN_XOR};
  if (mode < 0 || mode > 4) return 0;
  // RGN_COPY takes a single source, so mode 1 passes the other region first. The remaining modes
  // write their result back into the held region, which must already exist.
  int kind = mode == 1 ? ::CombineRgn(m_hRgn, other, nullptr, RGN_COPY) : ::CombineRgn(m_hRgn, m_hRgn, other, modes[mode]);
  return kind == SIMPLEREGION || kind == COMPLEXREGION ? 1 : 0;
}
