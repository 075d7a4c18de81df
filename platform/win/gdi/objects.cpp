// The table of drawing objects, stock objects, pens and brushes.
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/win/core/wincore_p.h"
#include "platform/win/gdi/gdi_p.h"

namespace qvw {

namespace {

// Owns the drawing objects behind GDI handles and turns brushes and pens into the Paint that
// drawing code uses. Creation functions fill in an object and pass it to addObject, which gives it
// a handle; later calls get back to it through findObject. An object's life depends on two marks:
// stock objects are never removed, and selected ones are only flagged by DeleteObject until
// releaseSelected drops the last selection. Colours that depend on a device context are resolved
// in brushPaint and penPaint at drawing time, not stored in the object. One mutex guards the table
// itself, not the fields of the objects in it.
struct ObjectTable {
  std::mutex lock;
  std::unordered_map<uintptr_t, std::unique_ptr<GdiObject>> objects;
  uintptr_t next = 0x20000;
};

ObjectTable &table() {
  // Never freed, so handles can still be looked up and deleted by destructors that run at program
  // exit.
  static ObjectTable *t = new ObjectTable;
  return *t;
}

HGDIOBJ stockObject(int index);

// DC_BRUSH and DC_PEN take their colour from the device context they are drawn with.
bool isDCBrush(HGDIOBJ h) { return h && h == stockObject(DC_BRUSH); }
bool isDCPen(HGDIOBJ h) { return h && h == stockObject(DC_PEN); }

HGDIOBJ makeStock(std::unique_ptr<GdiObject> o) {
  // Set before the object gets a handle, so that DeleteObject can never meet it unmarked.
  o->stock = true;
  return addObject(std::move(o));
}

HGDIOBJ stockObject(int index) {
  static HGDIOBJ stock[20] = {};
  static std::once_flag once;
  // Nothing in this lambda may call stockObject, directly or through another function: entering
  // call_once again on the same flag would deadlock.
  std::call_once(once, [] {
    auto brush = [](UINT style, COLORREF c) {
      auto b = std::make_unique<Brush>();
      b->style = style;
      b->colour = c;
      return makeStock(std::move(b));
    };
    auto pen = [](int style, COLORREF c) {
      auto p = std::make_unique<Pen>();
      p->style = style;
      p->colour = c;
      return makeStock(std::move(p));
    };
    auto font = [](const char *face, LONG height, LONG weight) {
      auto f = std::make_unique<Font>();
      f->lf.lfHeight = height;
      f->lf.lfWeight = weight;
      f->lf.lfCharSet = SHIFTJIS_CHARSET;
      std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
      return makeStock(std::move(f));
    };
    stock[WHITE_BRUSH] = brush(BS_SOLID, RGB(255, 255, 255));
    stock[LTGRAY_BRUSH] = brush(BS_SOLID, RGB(192, 192, 192));
    stock[GRAY_BRUSH] = brush(BS_SOLID, RGB(128, 128, 128));
    stock[DKGRAY_BRUSH] = brush(BS_SOLID, RGB(64, 64, 64));
    stock[BLACK_BRUSH] = brush(BS_SOLID, RGB(0, 0, 0));
    stock[NULL_BRUSH] = brush(BS_NULL, 0);
    stock[WHITE_PEN] = pen(PS_SOLID, RGB(255, 255, 255));
    stock[BLACK_PEN] = pen(PS_SOLID, RGB(0, 0, 0));
    stock[NULL_PEN] = pen(PS_NULL, 0);
    stock[OEM_FIXED_FONT] = font("MS Gothic", -16, FW_NORMAL);
    stock[ANSI_FIXED_FONT] = font("MS Gothic", -16, FW_NORMAL);
    stock[ANSI_VAR_FONT] = font("MS UI Gothic", -12, FW_NORMAL);
    stock[SYSTEM_FONT] = font("MS UI Gothic", -16, FW_BOLD);
    stock[DEFAULT_GUI_FONT] = font("MS UI Gothic", -12, FW_NORMAL);
    // This white, like the black of DC_PEN below, is only what GetObjectA reports; painting takes
    // the colour from the device context.
    stock[DC_BRUSH] = brush(BS_SOLID, RGB(255, 255, 255));
    stock[DC_PEN] = pen(PS_SOLID, RGB(0, 0, 0));
    auto mono = std::make_unique<Bitmap>();
    mono->width = mono->height = 1;
    mono->bpp = 1;
    // One pixel needs one bit, but bitmap rows are padded to 16 bits, hence two bytes.
    mono->stride = 2;
    mono->own.assign(2, 0);
    // bits points into own, so own must not be resized after this.
    mono->bits = mono->own.data();
    mono->palette = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    stock[9] = makeStock(std::move(mono));  // the 1 x 1 bitmap of a new memory DC
  });
  // Indexes out of range and slots that were not filled both give null.
  return index >= 0 && index < 20 ? stock[index] : nullptr;
}

std::vector<uint32_t> monoPattern(const Brush &b, COLORREF text, COLORREF bk) {
  std::vector<uint32_t> out(b.pattern.size());
  // Done at each paint because the colours belong to the device context and may change between two
  // uses of one brush. With black text on a white background, the pattern 1, 0 becomes white,
  // black.
  for (size_t i = 0; i < out.size(); ++i) out[i] = toPixel(b.pattern[i] ? bk : text);
  return out;
}

}  // namespace

HBITMAP defaultBitmap() { return stockObject(9); }

// The lock is released on return, so the pointer is good only until the object is deleted. Don't
// hold it across a call that may delete the handle.
GdiObject *findObject(HGDIOBJ h) {
  if (!h) return nullptr;
  std::lock_guard<std::mutex> g(table().lock);
  auto it = table().objects.find(reinterpret_cast<uintptr_t>(h));
  return it == table().objects.end() ? nullptr : it->second.get();
}

HGDIOBJ addObject(std::unique_ptr<GdiObject> o) {
  std::lock_guard<std::mutex> g(table().lock);
  auto &t = table();
  HGDIOBJ h = reinterpret_cast<HGDIOBJ>(t.next);
  // Handles start at 0x20000 and go up by 4 without being reused, so a deleted handle is not found
  // again under a newer object. They also stay clear of the values 1 to 31, which brushPaint reads
  // as system colours.
  t.next += 4;
  o->handle = h;
  t.objects[reinterpret_cast<uintptr_t>(h)] = std::move(o);
  return h;
}

Region *regionOf(HRGN h) { return objectAs<Region>(h, ObjKind::Region); }

void releaseSelected(HGDIOBJ h) {
  GdiObject *o = findObject(h);
  if (!o) return;
  // The count must drop before DeleteObject is called, which would otherwise find the object still
  // selected and just mark it again.
  if (--o->selected <= 0 && o->deletePending) DeleteObject(h);
}

// The order of the tests matters: small values are not handles and must be caught before the
// lookup, and DC_BRUSH must be caught before its stored colour is used. A null or unknown handle
// paints nothing, like BS_NULL.
Paint brushPaint(DC *dc, HBRUSH h) {
  Paint p;
  // A brush may be a system colour index plus one, as class backgrounds and FillRect allow.
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  if (v > 0 && v <= 31) {
    // For example, COLOR_WINDOW + 1 arrives as 6 and asks for system colour 5.
    p.colour = toPixel(GetSysColor(static_cast<int>(v - 1)));
    return p;
  }
  Brush *b = objectAs<Brush>(h, ObjKind::Brush);
  if (!b || b->style == BS_NULL) {
    p.null = true;
    return p;
  }
  if (isDCBrush(h)) {
    p.colour = toPixel(dc->s.dcBrush);
    return p;
  }
  if (b->pw > 0) {
    p.pattern = b->mono ? monoPattern(*b, dc->s.text, dc->s.bk) : b->pattern;
    p.pw = b->pw;
    p.ph = b->ph;
    // The pattern is anchored at the brush origin of the device context, so neighbouring fills
    // line up.
    p.org = dc->s.brushOrg;
    return p;
  }
  p.colour = toPixel(b->colour);
  return p;
}

Paint penPaint(DC *dc) {
  Pen *pen = objectAs<Pen>(dc->s.pen, ObjKind::Pen);
  Paint p;
  // Pens from ExtCreatePen carry type, cap and join bits next to the line style. PS_GEOMETRIC |
  // PS_NULL is 0x10005, and only the masked 5 compares equal to PS_NULL.
  if (!pen || (pen->style & PS_STYLE_MASK) == PS_NULL) {
    p.null = true;
    return p;
  }
  if (isDCPen(dc->s.pen)) {
    p.colour = toPixel(dc->s.dcPen);
    return p;
  }
  if (pen->brush && pen->brush->pw > 0) {
    p.pattern = pen->brush->mono ? monoPattern(*pen->brush, dc->s.text, dc->s.bk) : pen->brush->pattern;
    p.pw = pen->brush->pw;
    p.ph = pen->brush->ph;
    p.org = dc->s.brushOrg;
    return p;
  }
  p.colour = toPixel(pen->colour);
  return p;
}

// Gives at least 1, also when no pen is found. The style is not looked at, so whether a line is
// drawn at all must come from penPaint.
int penWidth(DC *dc) {
  Pen *pen = objectAs<Pen>(dc->s.pen, ObjKind::Pen);
  return pen && pen->width > 1 ? pen->width : 1;
}

}  // namespace qvw

using namespace qvw;

HGDIOBJ GetStockObject(int index) {
  // Slot 9 is internal, reached through defaultBitmap; it is not a stock object number in the
  // Windows API.
  if (index == 9) return nullptr;
  return stockObject(index);
}

BOOL DeleteObject(HGDIOBJ h) {
  GdiObject *o = findObject(h);
  if (!o) {
    setLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Reports success without doing anything, so callers may delete stock brushes and pens like
  // their own.
  if (o->stock) return TRUE;
  if (o->selected > 0) {
    // Still selected: it goes when the last device context lets it go.
    o->deletePending = true;
    return TRUE;
  }
  // Declared outside the locked block so that the object is destroyed after the lock is released.
  // An icon's destructor calls DeleteObject for its bitmaps, and taking this non-recursive mutex a
  // second time would deadlock.
  std::unique_ptr<GdiObject> gone;
  {
    std::lock_guard<std::mutex> g(table().lock);
    auto it = table().objects.find(reinterpret_cast<uintptr_t>(h));
    gone = std::move(it->second);
    table().objects.erase(it);
  }
  return TRUE;
}

DWORD GetObjectType(HGDIOBJ h) {
  // Device contexts are found through findDC, so they are tried before the object table.
  if (findDC(reinterpret_cast<HDC>(h))) {
    DC *dc = findDC(reinterpret_cast<HDC>(h));
    return dc->kind == DC::Memory ? OBJ_MEMDC : OBJ_DC;
  }
  GdiObject *o = findObject(h);
  if (!o) return 0;
  switch (o->kind) {
    case ObjKind::Pen: return static_cast<Pen *>(o)->ext ? OBJ_EXTPEN : OBJ_PEN;
    case ObjKind::Brush: return OBJ_BRUSH;
    case ObjKind::Bitmap: return OBJ_BITMAP;
    case ObjKind::Region: return OBJ_REGION;
    case ObjKind::Font: return OBJ_FONT;
    case ObjKind::Palette: return OBJ_PAL;
    // An icon gives the same 0 as an unknown handle, since it has no OBJ_ type.
    case ObjKind::Icon: return 0;
  }
  return 0;
}

int GetObjectA(HGDIOBJ h, int size, LPVOID out) {
  GdiObject *o = findObject(h);
  if (!o) {
    setLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // Without a buffer the result is the size needed. With one, the copy is cut to fit: 28 bytes of
  // room for a 60-byte structure gets the first 28 bytes and returns 28.
  auto give = [&](const void *src, int n) {
    if (!out) return n;
    if (size < n) n = size;
    std::memcpy(out, src, static_cast<size_t>(n));
    return n;
  };
  switch (o->kind) {
    case ObjKind::Pen: {
      auto *p = static_cast<Pen *>(o);
      if (p->ext) {
        EXTLOGPEN e{static_cast<DWORD>(p->style), static_cast<DWORD>(p->width),
                    p->brush ? static_cast<UINT>(p->brush->style) : static_cast<UINT>(BS_SOLID), p->colour, 0, 0, {0}};
        // The structure ends in an array with room for one dash entry. The entry count given is 0,
        // so that last DWORD is left out of the size.
        return give(&e, static_cast<int>(sizeof(EXTLOGPEN) - sizeof(DWORD)));
      }
      LOGPEN lp{static_cast<UINT>(p->style), POINT{p->width, 0}, p->colour};
      return give(&lp, sizeof lp);
    }
    case ObjKind::Brush: {
      auto *b = static_cast<Brush *>(o);
      LOGBRUSH lb{b->style, b->colour, 0};
      return give(&lb, sizeof lb);
    }
    case ObjKind::Font: return give(&static_cast<Font *>(o)->lf, sizeof(LOGFONTA));
    case ObjKind::Bitmap: {
      auto *b = static_cast<Bitmap *>(o);
      DIBSECTION ds{};
      ds.dsBm = BITMAP{0, b->width, b->height, b->stride, 1, static_cast<WORD>(b->bpp), b->dibSection ? b->bits : nullptr};
      // The longer DIBSECTION goes out only if the buffer holds all of it or the caller is asking
      // for the size. A DIB section queried with a smaller buffer gets the plain BITMAP, which
      // includes its pixel pointer.
      if (b->dibSection && (size >= static_cast<int>(sizeof(DIBSECTION)) || !out)) {
        // The sign of biHeight tells the row order, negative for top-down, while the height in
        // BITMAP stays positive.
        ds.dsBmih = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), b->width, b->topDown ? -b->height : b->height, 1,
                                     static_cast<WORD>(b->bpp), BI_RGB, static_cast<DWORD>(b->stride * b->height),
                                     0, 0, static_cast<DWORD>(b->palette.size()), 0};
        return give(&ds, sizeof ds);
      }
      return give(&ds.dsBm, sizeof(BITMAP));
    }
    default: break;
  }
  return 0;
}

HPEN CreatePen(int style, int width, COLORREF color) {
  auto p = std::make_unique<Pen>();
  p->style = style;
  p->width = width < 1 ? 1 : width;
  // Only the low 24 bits of a COLORREF are red, green and blue; the top byte is dropped.
  p->colour = color & 0xFFFFFF;
  return addObject(std::move(p));
}

HPEN CreatePenIndirect(const LOGPEN *pen) {
  if (!pen) return nullptr;
  return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH *brush, DWORD, const DWORD *) {
  if (!brush) {
    setLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto p = std::make_unique<Pen>();
  p->ext = true;
  p->style = static_cast<int>(style);
  // Only geometric pens take the width asked for, at least 1; cosmetic ones are always one pixel
  // wide.
  p->width = (style & PS_TYPE_MASK) == PS_GEOMETRIC ? static_cast<int>(std::max<DWORD>(width, 1)) : 1;
  p->colour = brush->lbColor & 0xFFFFFF;
  if (brush->lbStyle == BS_DIBPATTERN || brush->lbStyle == BS_DIBPATTERNPT || brush->lbStyle == BS_PATTERN) {
    HBRUSH hb = brush->lbStyle == BS_PATTERN ? CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch))
                                             : CreateDIBPatternBrushPt(reinterpret_cast<const void *>(brush->lbHatch), DIB_RGB_COLORS);
    // The pen keeps its own copy of the brush, outside the table, so the temporary handle can be
    // deleted straight away. If no brush could be made, the pen has none and penPaint falls back
    // to its plain colour.
    if (Brush *b = objectAs<Brush>(hb, ObjKind::Brush)) p->brush = std::make_shared<Brush>(*b);
    DeleteObject(hb);
  }
  return addObject(std::move(p));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto b = std::make_unique<Brush>();
  b->colour = color & 0xFFFFFF;
  return addObject(std::move(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH *lb) {
  if (!lb) return nullptr;
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    // This is the shared stock brush and not a new one; deleting it has no effect.
    case BS_NULL: return GetStockObject(NULL_BRUSH);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    case BS_DIBPATTERNPT: return CreateDIBPatternBrushPt(reinterpret_cast<const void *>(lb->lbHatch), DIB_RGB_COLORS);
  }
  notBuilt("CreateBrushIndirect of this brush style");
  return nullptr;
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  Bitmap *bm = objectAs<Bitmap>(bitmap, ObjKind::Bitmap);
  if (!bm || bm->width <= 0 || bm->height <= 0) {
    setLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto b = std::make_unique<Brush>();
  b->style = BS_PATTERN;
  b->pw = bm->width;
  b->ph = bm->height;
  // A 1-bit bitmap takes its two colours from the device context when painted. A 1-bit DIB section
  // has colours of its own and is stored as ready pixels.
  b->mono = bm->bpp == 1 && !bm->dibSection;
  b->pattern.resize(static_cast<size_t>(b->pw) * b->ph);
  for (int y = 0; y < b->ph; ++y)
    for (int x = 0; x < b->pw; ++x) {
      uint32_t p = readPixel(*bm, x, y);
      // Pixels are copied row by row, so the bitmap can be deleted once the brush exists. In a
      // pattern 8 wide, the pixel at x 3, y 2 is entry 19.
      b->pattern[static_cast<size_t>(y) * b->pw + x] = b->mono ? (p ? 1u : 0u) : p;
    }
  return addObject(std::move(b));
}

HBRUSH CreateDIBPatternBrushPt(const void *packedDib, UINT usage) {
  auto *bmi = static_cast<const BITMAPINFO *>(packedDib);
  if (!bmi || usage != DIB_RGB_COLORS || bmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
    setLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BITMAPINFOHEADER &h = bmi->bmiHeader;
  // A biClrUsed of 0 means a full colour table: 4 bits per pixel gives 1 << 4 = 16 entries. Above
  // 8 bits no table is counted.
  int colours = h.biBitCount <= 8 ? (h.biClrUsed ? static_cast<int>(h.biClrUsed) : 1 << h.biBitCount) : 0;
  // In a packed DIB the pixels follow the header and colour table. A 40-byte header and 16 entries
  // of 4 bytes put them at offset 104. biSize is used because longer header versions exist.
  const uint8_t *bits = reinterpret_cast<const uint8_t *>(bmi) + h.biSize + colours * sizeof(RGBQUAD);
  void *dst = nullptr;
  HBITMAP tmp = CreateDIBSection(nullptr, bmi, DIB_RGB_COLORS, &dst, nullptr, 0);
  Bitmap *bm = objectAs<Bitmap>(tmp, ObjKind::Bitmap);
  if (!bm) return nullptr;
  std::memcpy(dst, bits, static_cast<size_t>(bm->stride) * bm->height);
  HBRUSH b = CreatePatternBrush(tmp);
  // CreatePatternBrush has set BS_PATTERN, so the style is corrected here for GetObjectA to
  // report.
  if (Brush *br = objectAs<Brush>(b, ObjKind::Brush)) br->style = BS_DIBPATTERN;
  DeleteObject(tmp);
  return b;
}

// Each index gets one brush, made on first request with the system colour of that moment and then
// handed to every caller. It is marked as stock, so a caller's DeleteObject cannot take it away
// from the others.
HBRUSH GetSysColorBrush(int index) {
  static HBRUSH brushes[31] = {};
  static std::mutex lock;
  if (index < 0 || index >= 31) return nullptr;
  // Held while makeStock takes the table's lock, so code holding the table's lock must not call
  // this function.
  std::lock_guard<std::mutex> g(lock);
  if (!brushes[index]) {
    auto b = std::make_unique<Brush>();
    b->colour = GetSysColor(index);
    brushes[index] = makeStock(std::move(b));
  }
  return brushes[index];
}
