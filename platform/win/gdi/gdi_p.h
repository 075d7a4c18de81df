// Drawing objects, device contexts and the pixel targets they draw into. Only the implementation
// includes this header.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QRegion>

#include "platform/win/windows.h"

namespace qvw {

struct Window;

// The faces the program names that are drawn with another family, each with that family (UTF-8).
std::vector<std::pair<std::string, std::string>> substitutedFaces();

enum class ObjKind { Pen, Brush, Bitmap, Region, Font, Palette, Icon };

struct GdiObject {
  explicit GdiObject(ObjKind k) : kind(k) {}
  virtual ~GdiObject() = default;
  ObjKind kind;
  HGDIOBJ handle = nullptr;
  bool stock = false;
  int selected = 0;  // device contexts holding it
  bool deletePending = false;
};

// What fills a span: a colour, or a pattern tiled from the brush origin.
struct Paint {
  bool null = false;
  uint32_t colour = 0;  // 0x00RRGGBB, as the pixels hold it
  std::vector<uint32_t> pattern;
  int pw = 0, ph = 0;
  POINT org{0, 0};  // pattern origin in device coordinates
};

struct Brush : GdiObject {
  Brush() : GdiObject(ObjKind::Brush) {}
  UINT style = BS_SOLID;
  COLORREF colour = 0;
  bool mono = false;               // 1-bit pattern: 0 draws the text colour, 1 the background colour
  std::vector<uint32_t> pattern;   // colour patterns as pixels; mono patterns as 0 or 1
  int pw = 0, ph = 0;
};

struct Pen : GdiObject {
  Pen() : GdiObject(ObjKind::Pen) {}
  int style = PS_SOLID;  // with the type, cap and join bits
  int width = 1;
  COLORREF colour = 0;
  bool ext = false;
  std::shared_ptr<Brush> brush;  // a geometric pen's pattern
};

struct Bitmap : GdiObject {
  Bitmap() : GdiObject(ObjKind::Bitmap) {}
  int width = 0, height = 0, bpp = 32;
  int stride = 0;  // bytes per row
  bool topDown = true;
  bool dibSection = false;
  bool rgb565 = false;  // 16-bit pixels with 5-6-5 bit fields instead of 5-5-5
  uint8_t *bits = nullptr;
  std::vector<uint8_t> own;
  std::vector<RGBQUAD> palette;  // for 1, 4 and 8 bits
  HDC selectedIn = nullptr;
  uint8_t *row(int y) const { return bits + static_cast<ptrdiff_t>(topDown ? y : height - 1 - y) * stride; }
};

struct Region : GdiObject {
  Region() : GdiObject(ObjKind::Region) {}
  QRegion rgn;
};

struct Font : GdiObject {
  Font() : GdiObject(ObjKind::Font) {}
  LOGFONTA lf{};
};

GdiObject *findObject(HGDIOBJ h);
template <class T>
T *objectAs(HGDIOBJ h, ObjKind k) {
  GdiObject *o = findObject(h);
  return o && o->kind == k ? static_cast<T *>(o) : nullptr;
}
HGDIOBJ addObject(std::unique_ptr<GdiObject> o);
Region *regionOf(HRGN h);
void releaseSelected(HGDIOBJ h);  // a device context let go of the object

struct DCState {
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  HFONT font = nullptr;
  HBITMAP bitmap = nullptr;
  COLORREF bk = RGB(255, 255, 255);
  COLORREF text = RGB(0, 0, 0);
  COLORREF dcBrush = RGB(255, 255, 255);
  COLORREF dcPen = RGB(0, 0, 0);
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int fillMode = ALTERNATE;
  int stretchMode = BLACKONWHITE;
  UINT textAlign = TA_LEFT | TA_TOP;
  POINT brushOrg{0, 0};
  POINT viewportOrg{0, 0};
  POINT pos{0, 0};
  bool hasClip = false;
  QRegion clip;  // device coordinates
};

struct DC {
  enum Kind { Memory, WindowDC, Screen };
  HDC handle = nullptr;
  Kind kind = Memory;
  HWND hwnd = nullptr;
  bool whole = false;   // a GetWindowDC: the origin is the window's corner, not the client's
  bool paint = false;   // from BeginPaint
  QRegion paintClip;    // the update region a BeginPaint DC is limited to, device coordinates
  QRegion dirty;        // surface pixels a paint DC changed, shown at EndPaint
  // Figures in logical coordinates gathered between BeginPath and EndPath.
  struct Path {
    bool open = false;
    bool done = false;
    std::vector<std::vector<POINT>> figures;
    std::vector<bool> closed;
  } path;
  DCState s;
  std::vector<DCState> saved;
};

DC *findDC(HDC h);
// What a DC may draw on, in device coordinates: its device's visible area, its clip and its paint clip.
QRegion effectiveClip(DC *dc);
// Printer DCs (printdc.cpp): their own device figures, and their job dropped once the DC is gone.
bool printerDeviceCaps(HDC h, int index, int &value);
void forgetPrinterDC(HDC h);
// A device context drawing into a window's surface; released with destroyWindowDC.
HDC createWindowDC(Window *w, bool whole, const QRegion *paintClip);
void destroyWindowDC(HDC h);
void forgetWindowDCs(HWND hwnd);

// 32-bit pixels a drawing call writes, in device coordinates, with the rectangles it may touch.
struct Target {
  uint32_t *origin = nullptr;  // the pixel at device (0, 0), which may lie outside the buffer
  ptrdiff_t stride = 0;        // in pixels; negative for bottom-up bitmaps
  int width = 0, height = 0;   // of the device
  std::vector<QRect> clip;     // device coordinates, within the device
  QRect bounds;                // of clip
  bool readOnly = false;
  uint32_t alpha = 0;  // the top byte every written pixel carries: opaque for surfaces
  // Write-back for bitmaps that are not 32-bit.
  Bitmap *scratchOf = nullptr;
  std::vector<uint32_t> scratch;
  DC *dc = nullptr;
  QRect touched;
  uint32_t *at(int x, int y) const { return origin + static_cast<ptrdiff_t>(y) * stride + x; }
};

// within, in device coordinates, bounds what the drawing may touch: a bitmap of another depth is converted
// only there, and nothing outside it can be written. overwrites: the drawing writes every pixel of within
// that the clip lets through, without reading it first.
bool beginTarget(DC *dc, Target &t, const QRect *within = nullptr, bool overwrites = false);
// An icon or cursor that takes over its bitmaps; a shared one outlives every DestroyIcon.
HICON makeIcon(HBITMAP colour, HBITMAP mask, bool isIcon, POINT hotspot, bool shared);
// A cursor's picture as the screen shows it over anything (clear where its mask lets the screen
// through) and its hot spot; a null image for a handle that is no cursor.
QImage cursorPicture(HCURSOR cursor, POINT &hotspot);
void endTarget(Target &t);

inline uint32_t toPixel(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF toColour(uint32_t p) { return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF); }

// Pixel access for bitmaps of every depth, as 0x00RRGGBB.
uint32_t readPixel(const Bitmap &b, int x, int y);
void writePixel(Bitmap &b, int x, int y, uint32_t p);
uint32_t nearestIndex(const std::vector<RGBQUAD> &palette, uint32_t p);
inline int dibStride(int width, int bpp) { return ((width * bpp + 31) / 32) * 4; }
// A view of packed DIB bits as a bitmap, for reading and writing them in place; false for a layout
// the layer does not take.
bool wrapDib(const BITMAPINFO *info, const void *bits, Bitmap &out);

// Raster operations on 0x00RRGGBB pixels.
inline uint32_t rop2(int code, uint32_t pen, uint32_t dst) {
  unsigned r = static_cast<unsigned>(code - 1) & 15;
  uint32_t out = 0;
  if (r & 1) out |= ~pen & ~dst;
  if (r & 2) out |= ~pen & dst;
  if (r & 4) out |= pen & ~dst;
  if (r & 8) out |= pen & dst;
  return out & 0x00FFFFFF;
}
inline uint32_t rop3(DWORD code, uint32_t pat, uint32_t src, uint32_t dst) {
  unsigned r = (code >> 16) & 0xFF;
  uint32_t out = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if (!(r & (1u << i))) continue;
    uint32_t p = (i & 4) ? pat : ~pat, s = (i & 2) ? src : ~src, d = (i & 1) ? dst : ~dst;
    out |= p & s & d;
  }
  return out & 0x00FFFFFF;
}

// Span filling through the clip: with a SetROP2 code, or with a ternary code whose source is absent.
void fillSpan(Target &t, int y, int x0, int x1, const Paint &p, int rop);
void fillSpanRop3(Target &t, int y, int x0, int x1, const Paint &p, DWORD rop);
inline bool ropUsesPattern(DWORD rop) { return (((rop >> 16) >> 4) & 0xF) != ((rop >> 16) & 0xF); }
inline bool ropUsesSource(DWORD rop) { return (((rop >> 16) >> 2) & 0x33) != ((rop >> 16) & 0x33); }
Paint brushPaint(DC *dc, HBRUSH brush);
Paint penPaint(DC *dc);
int penWidth(DC *dc);

}  // namespace qvw
