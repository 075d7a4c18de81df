// Icons: a colour image and a mask, drawn as the mask ANDed and the image XORed onto the destination.
#include "platform/win/core/wincore_p.h"
#include "platform/win/gdi/gdi_p.h"

namespace qvw {

namespace {

struct Icon : GdiObject {
  Icon() : GdiObject(ObjKind::Icon) {}
  ICONINFO info{};
  ~Icon() override {
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
  }
};

Icon *iconOf(HICON h) { return objectAs<Icon>(reinterpret_cast<HGDIOBJ>(h), ObjKind::Icon); }

HBITMAP copyBitmap(HBITMAP src) {
  Bitmap *b = objectAs<Bitmap>(src, ObjKind::Bitmap);
  if (!b) return nullptr;
  HBITMAP out = CreateBitmap(b->width, b->height, 1, b->bpp == 1 ? 1 : 32, nullptr);
  Bitmap *o = objectAs<Bitmap>(out, ObjKind::Bitmap);
  if (!o) return nullptr;
  for (int y = 0; y < b->height; ++y)
    for (int x = 0; x < b->width; ++x) writePixel(*o, x, y, readPixel(*b, x, y));
  return out;
}

}  // namespace

}  // namespace qvw

using namespace qvw;

HICON CreateIconIndirect(const ICONINFO *info) {
  if (!info || !objectAs<Bitmap>(info->hbmMask, ObjKind::Bitmap)) {
    setLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto icon = std::make_unique<Icon>();
  icon->info = *info;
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
  info->hbmMask = copyBitmap(icon->info.hbmMask);
  info->hbmColor = icon->info.hbmColor ? copyBitmap(icon->info.hbmColor) : nullptr;
  return TRUE;
}

HICON CopyIcon(HICON h) {
  Icon *icon = iconOf(h);
  return icon ? CreateIconIndirect(&icon->info) : nullptr;
}

BOOL DestroyIcon(HICON h) {
  if (!iconOf(h)) {
    setLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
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
  HDC src = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(src, icon->info.hbmMask);
  COLORREF text = SetTextColor(hdc, RGB(0, 0, 0)), bk = SetBkColor(hdc, RGB(255, 255, 255));
  if (flags & DI_MASK) StretchBlt(hdc, x, y, width, height, src, 0, 0, w, ht, SRCAND);
  if (flags & DI_IMAGE) {
    if (colour) {
      SelectObject(src, icon->info.hbmColor);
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
