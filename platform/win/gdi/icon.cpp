// Icons: a colour image and a mask, drawn as the mask ANDed and the image XORed onto the destination.
#include <cstring>
#include <initializer_list>

#include "platform/win/core/wincore_p.h"
#include "platform/win/gdi/gdi_p.h"

namespace qvw {

namespace {

// Creates, copies, draws and destroys icons, and cursors through the same type. An icon owns its
// two bitmaps and deletes them with itself, so CreateIconIndirect stores copies of the caller's
// bitmaps and GetIconInfo hands out copies, while makeIcon takes over the ones it is given.
// Drawing looks at the colour bitmap first: one with a nonzero alpha byte is blended, and the rest
// go through the two mask and image steps.
struct Icon : GdiObject {
  Icon() : GdiObject(ObjKind::Icon) {}
  ICONINFO info{};
  bool shared = false;  // loaded once for every caller, never destroyed
  ~Icon() override {
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
  }
};

Icon *iconOf(HICON h) { return objectAs<Icon>(reinterpret_cast<HGDIOBJ>(h), ObjKind::Icon); }

// The copy is 1-bit for a 1-bit source and 32-bit for every other depth, so palette pixels are
// resolved through readPixel on the way. The caller owns the result, which is null when src is no
// bitmap or the new one cannot be made.
HBITMAP copyBitmap(HBITMAP src) {
  Bitmap *b = objectAs<Bitmap>(src, ObjKind::Bitmap);
  if (!b) return nullptr;
  HBITMAP out = CreateBitmap(b->width, b->height, 1, b->bpp == 1 ? 1 : 32, nullptr);
  Bitmap *o = objectAs<Bitmap>(out, ObjKind::Bitmap);
  if (!o) return nullptr;
  for (int y = 0; y < b->height; ++y) {
    // 32-bit colour keeps its alpha byte, which an icon drawn with alpha reads.
    if (b->bpp == 32) {
      std::memcpy(o->row(y), b->row(y), static_cast<size_t>(b->width) * 4);
      continue;
    }
    for (int x = 0; x < b->width; ++x) writePixel(*o, x, y, readPixel(*b, x, y));
  }
  return out;
}

// One nonzero top byte is enough. Colour with all alpha bytes zero counts as having none, since
// blending it would draw nothing at all.
bool hasAlpha(const Bitmap *b) {
  if (!b || b->bpp != 32) return false;
  for (int y = 0; y < b->height; ++y)
    for (int x = 0; x < b->width; ++x)
      if (reinterpret_cast<const uint32_t *>(b->row(y))[x] >> 24) return true;
  return false;
}

// An icon whose colour carries alpha is blended over the destination, its mask unused.
void drawBlended(HDC hdc, int x, int y, int width, int height, const Bitmap &colour) {
  BITMAPINFO bi{};
  // The negative height makes the rows run top-down, so row j of the icon lands at j * width in
  // bits.
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), colour.width, -colour.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void *bits = nullptr;
  HBITMAP pre = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!pre) return;
  auto *out = static_cast<uint32_t *>(bits);
  for (int j = 0; j < colour.height; ++j)
    for (int i = 0; i < colour.width; ++i) {
      uint32_t p = reinterpret_cast<const uint32_t *>(colour.row(j))[i], a = p >> 24, v = a << 24;
      // AlphaBlend expects colour already multiplied by its alpha. For 0x80FF4000, a is 128, so
      // red 255 becomes 128, green 64 becomes 32, and v ends as 0x80802000.
      for (int shift : {0, 8, 16}) v |= (((p >> shift) & 0xFF) * a / 255) << shift;
      out[static_cast<size_t>(j) * colour.width + i] = v;
    }
  HDC src = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(src, pre);
  AlphaBlend(hdc, x, y, width, height, src, 0, 0, colour.width, colour.height, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
  // DeleteObject only marks a bitmap that is still selected, so pre is taken out of the DC before
  // it is deleted.
  SelectObject(src, old);
  DeleteDC(src);
  DeleteObject(pre);
}

}  // namespace

// Takes ownership of both bitmaps: the caller must not delete them afterwards.
HICON makeIcon(HBITMAP colour, HBITMAP mask, bool isIcon, POINT hotspot, bool shared) {
  auto icon = std::make_unique<Icon>();
  icon->info = ICONINFO{isIcon ? TRUE : FALSE, static_cast<DWORD>(hotspot.x), static_cast<DWORD>(hotspot.y), mask, colour};
  icon->shared = shared;
  return reinterpret_cast<HICON>(addObject(std::move(icon)));
}

// Returns an empty image, leaving hotspot untouched, when the handle or its mask is not usable.
// Alpha is copied unmultiplied, which is what Format_ARGB32 holds.
QImage cursorPicture(HCURSOR h, POINT &hotspot) {
  Icon *icon = iconOf(reinterpret_cast<HICON>(h));
  Bitmap *mask = icon ? objectAs<Bitmap>(icon->info.hbmMask, ObjKind::Bitmap) : nullptr;
  if (!mask) return QImage();
  Bitmap *colour = objectAs<Bitmap>(icon->info.hbmColor, ObjKind::Bitmap);
  // A monochrome cursor holds its mask above its image in one bitmap of twice the height.
  const int w = mask->width, ht = colour ? mask->height : mask->height / 2;
  if (w <= 0 || ht <= 0) return QImage();
  const bool alpha = hasAlpha(colour);
  QImage out(w, ht, QImage::Format_ARGB32);
  for (int y = 0; y < ht; ++y) {
    auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const bool inColour = colour && x < colour->width && y < colour->height;
      if (alpha) {
        row[x] = inColour ? reinterpret_cast<const uint32_t *>(colour->row(y))[x] : 0;
        continue;
      }
      // For a 32 x 64 monochrome mask ht is 32, so the pixel at row 5 takes its mask from row 5
      // and its image from row 37.
      const uint32_t image = colour ? (inColour ? readPixel(*colour, x, y) : 0) : readPixel(*mask, x, y + ht);
      // Where the mask lets the screen through, a set image pixel inverts it: shown black.
      if (readPixel(*mask, x, y)) row[x] = image ? 0xFF000000u : 0;
      else row[x] = 0xFF000000u | image;
    }
  }
  hotspot = POINT{static_cast<LONG>(icon->info.xHotspot), static_cast<LONG>(icon->info.yHotspot)};
  return out;
}

}  // namespace qvw

using namespace qvw;

HICON CreateIconIndirect(const ICONINFO *info) {
  if (!info || !objectAs<Bitmap>(info->hbmMask, ObjKind::Bitmap)) {
    setLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto icon = std::make_unique<Icon>();
  icon->info = *info;
  // The copies let the caller delete its own bitmaps as soon as this returns.
  icon->info.hbmMask = copyBitmap(info->hbmMask);
  icon->info.hbmColor = info->hbmColor ? copyBitmap(info->hbmColor) : nullptr;
  return reinterpret_cast<HICON>(addObject(std::move(icon)));
}

BOOL GetIconInfo(HICON h, ICONINFO *info) {
  Icon *icon = iconOf(h);
  if (!icon || !info) {
    setLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *info = icon->info;
  // The caller must delete these copies; the icon's own bitmaps stay private to it.
  info->hbmMask = copyBitmap(icon->info.hbmMask);
  info->hbmColor = icon->info.hbmColor ? copyBitmap(icon->info.hbmColor) : nullptr;
  return TRUE;
}

HICON CopyIcon(HICON h) {
  Icon *icon = iconOf(h);
  // The new icon is not shared even when its source is, so DestroyIcon really frees it.
  return icon ? CreateIconIndirect(&icon->info) : nullptr;
}

BOOL DestroyIcon(HICON h) {
  Icon *icon = iconOf(h);
  if (!icon) {
    setLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (icon->shared) return TRUE;
  return DeleteObject(reinterpret_cast<HGDIOBJ>(h));
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON h, int width, int height, UINT, HBRUSH, UINT flags) {
  Icon *icon = iconOf(h);
  if (!icon || !findDC(hdc)) return FALSE;
  Bitmap *mask = objectAs<Bitmap>(icon->info.hbmMask, ObjKind::Bitmap);
  Bitmap *colour = objectAs<Bitmap>(icon->info.hbmColor, ObjKind::Bitmap);
  // A monochrome icon holds its mask above its image in one bitmap of twice the height.
  int w = mask->width, ht = colour ? mask->height : mask->height / 2;
  if (width == 0) width = w;
  if (height == 0) height = ht;
  // Blending needs both flags; asking for the mask or image alone takes the raster steps below
  // even with alpha present.
  if ((flags & DI_NORMAL) == DI_NORMAL && hasAlpha(colour)) {
    drawBlended(hdc, x, y, width, height, *colour);
    return TRUE;
  }
  HDC src = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(src, icon->info.hbmMask);
  // A 1-bit source is drawn with 0 bits in the text colour and 1 bits in the background colour.
  // Black and white make the AND clear the 0 pixels and keep the 1 pixels, whatever colours the
  // caller had set.
  COLORREF text = SetTextColor(hdc, RGB(0, 0, 0)), bk = SetBkColor(hdc, RGB(255, 255, 255));
  if (flags & DI_MASK) StretchBlt(hdc, x, y, width, height, src, 0, 0, w, ht, SRCAND);
  if (flags & DI_IMAGE) {
    if (colour) {
      SelectObject(src, icon->info.hbmColor);
      // After the AND, cleared pixels XOR to the image itself, and kept pixels stay as they are
      // where the image is black. With no mask step there is nothing to combine with, so the image
      // is simply copied.
      StretchBlt(hdc, x, y, width, height, src, 0, 0, w, ht, (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
    } else {
      StretchBlt(hdc, x, y, width, height, src, 0, ht, w, ht, (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
    }
  }
  SetTextColor(hdc, text);
  SetBkColor(hdc, bk);
  SelectObject(src, old);
  DeleteDC(src);
  return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) { return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }
