/*
 * Holds one GDI bitmap, owned or borrowed, and gives access to its pixels. Two flags record the
 * ownership, and Cleanup reads them to delete the old handle or merely forget it before another is
 * taken in. Pixels are reached by address after Lock, or by drawing on a surface from GetGDI;
 * while that surface is out, Lock and Unlock change nothing. Size, depth and row direction are not
 * stored but asked of the system through Info, and CopyToOffscreen and UCBitmapCursor use them to
 * find an image row in memory.
 */
#include "common/bitmap/ucbitmap.h"

#include <cstring>
#include <new>

#include "common/base/ucexception.h"
#include "common/geometry/ucrect.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/window/ucgdi.h"
#include "common/window/ucwenv.h"
#include "platform/ulw/ulmem.h"
#include "platform/ulw/ultext.h"

UCBitmap::UCBitmap()
    : m_attached(0),
      m_owned(0),
      m_gdiOut(0),
      m_bitmap(nullptr),
      m_previous(nullptr),
      m_window(nullptr),
      m_windowDC(nullptr),
      m_format(nullptr),
      m_locked(0) {}

UCBitmap::UCBitmap(HBITMAP bitmap) : UCBitmap() { Attach(bitmap, 0); }

UCBitmap::UCBitmap(const UCBitmap &src) : UCBitmap() { Attach(src.m_bitmap, 0); }

UCBitmap::~UCBitmap() { Cleanup(); }

UCBitmap UCBitmap::operator=(const UCBitmap &src) {
  // Self-assignment must be skipped: Attach would delete an owned bitmap first and then keep its
  // dead handle.
  if (this != &src) Attach(src.m_bitmap, 0);
  return *this;
}

HBITMAP UCBitmap::operator=(HBITMAP bitmap) {
  Attach(bitmap, 0);
  return m_bitmap;
}

// Lets the old bitmap go before storing the new one, so the handle passed in must not be one this
// object already owns. At most one of the two flags is set afterwards, and neither for a null
// handle.
void UCBitmap::Attach(HBITMAP bitmap, int own) {
  Cleanup();
  m_bitmap = bitmap;
  if (!bitmap) return;
  m_owned = own ? 1 : 0;
  m_attached = own ? 0 : 1;
}

void UCBitmap::Detach() {
  m_bitmap = nullptr;
  m_attached = 0;
  m_locked = 0;
}

void UCBitmap::Destroy() {
  if (m_bitmap) DeleteObject(m_bitmap);
  ulFreePtr(m_format);
  m_format = nullptr;
  m_bitmap = nullptr;
  m_owned = 0;
  m_locked = 0;
}

void UCBitmap::Cleanup() {
  if (m_owned)
    Destroy();
  else if (m_attached)
    Detach();
}

// The old bitmap is released first, so after a throw the object holds none, unlike the two load
// methods.
void UCBitmap::Create(HWND window, int width, int height, int bitCount, int dib) {
  Cleanup();
  if (dib) {
    // Palette entries follow the header in the same block: 8 bits need 40 + 256 * 4 = 1064 bytes,
    // while 24 and 32 bits need the header alone.
    const int entries = bitCount == 1 ? 2 : bitCount == 4 ? 16 : bitCount == 8 ? 256 : 0;
    DWORD error = 0;
    auto *format = static_cast<BITMAPINFO *>(
        ulAllocPtr(sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * static_cast<size_t>(entries), 0, &error));
    if (!format) ucThrowError(static_cast<int>(error ? error : ERROR_NOT_ENOUGH_MEMORY), UC_ALERT_SYSTEM_ERROR);
    BITMAPINFOHEADER &h = format->bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bitCount);
    h.biCompression = BI_RGB;
    h.biClrUsed = static_cast<DWORD>(entries);
    RGBQUAD *palette = format->bmiColors;
    if (bitCount == 1) {
      palette[1] = RGBQUAD{255, 255, 255, 0};
    } else if (bitCount == 8) {
      // Inverted grey: index 0 white, 255 black, as densities read.
      for (int i = 0; i < 256; ++i) {
        const BYTE v = static_cast<BYTE>(255 - i);
        palette[i] = RGBQUAD{v, v, v, 0};
      }
    }
    HDC screen = GetDC(nullptr);
    void *bits = nullptr;
    m_bitmap = CreateDIBSection(screen, format, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Returned before the result is checked, so the failure path gives the context back too. The
    // bits pointer is not kept, as GetBaseAddress asks for it again.
    ReleaseDC(nullptr, screen);
    if (!m_bitmap) {
      // m_format does not hold the block yet, so nothing else would free it.
      ulFreePtr(format);
      ucThrowError(ERROR_NOT_ENOUGH_MEMORY, UC_ALERT_SYSTEM_ERROR);
    }
    m_format = format;
  } else {
    HDC dc = GetDC(window);
    // A compatible bitmap has no row direction to choose; a height of -3 simply means 3 rows.
    m_bitmap = CreateCompatibleBitmap(dc, width, height < 0 ? -height : height);
    ReleaseDC(window, dc);
    if (!m_bitmap) ucThrowError(ERROR_NOT_ENOUGH_MEMORY, UC_ALERT_SYSTEM_ERROR);
  }
  m_owned = 1;
}

int UCBitmap::LoadImageA(UINT id, HINSTANCE instance, int dib) {
  if (!instance) instance = ulGetModuleHandle(nullptr);
  HANDLE image = ::LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0,
                              dib ? LR_CREATEDIBSECTION : LR_DEFAULTCOLOR);
  if (!image) return 0;
  // Loaded without LR_SHARED, so the handle is this object's to delete.
  Attach(static_cast<HBITMAP>(image), 1);
  return 1;
}

int UCBitmap::LoadIconA(UINT id, HINSTANCE instance) {
  if (!instance) instance = ulGetModuleHandle(nullptr);
  HICON icon = static_cast<HICON>(::LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
  if (!icon) return 0;
  HBITMAP bitmap = ucwCreateBitmapFromIcon(icon);
  // The icon is destroyed before the bitmap is checked, so it goes in both outcomes.
  DestroyIcon(icon);
  // A monochrome icon gives no colour bitmap: that is a failure, not an empty success.
  if (!bitmap) return 0;
  Attach(bitmap, 1);
  return 1;
}

UCGdi *UCBitmap::GetGDI(HWND window) {
  // The bitmap can sit in one memory context only, and the held window context would be lost.
  if (!m_bitmap || m_gdiOut) return nullptr;
  UCGdi *gdi = new (std::nothrow) UCGdi;
  if (!gdi) return nullptr;
  HDC windowDC = GetDC(window);
  HDC dc = windowDC ? CreateCompatibleDC(windowDC) : nullptr;
  // A failure at any step leaves previous null, so one branch can undo whatever was obtained. The
  // members are set only after that check.
  HGDIOBJ previous = dc ? SelectObject(dc, m_bitmap) : nullptr;
  if (!previous) {
    if (dc) DeleteDC(dc);
    if (windowDC) ReleaseDC(window, windowDC);
    delete gdi;
    return nullptr;
  }
  m_gdiOut = 1;
  m_window = window;
  m_windowDC = windowDC;
  m_previous = previous;
  gdi->Attach(dc);
  return gdi;
}

void UCBitmap::ReleaseGDI(UCGdi *gdi) {
  if (!gdi) return;
  m_gdiOut = 0;
  if (HDC dc = *gdi) {
    // The former bitmap goes back in first; a bitmap still selected into a context cannot be
    // deleted by DeleteObject.
    SelectObject(dc, m_previous);
    DeleteDC(dc);
  }
  if (m_windowDC) ReleaseDC(m_window, m_windowDC);
  m_previous = nullptr;
  m_window = nullptr;
  m_windowDC = nullptr;
  gdi->Detach();
  delete gdi;
}

void UCBitmap::Lock() {
  if (m_gdiOut) return;
  // Only a flag, which GetBaseAddress demands before it gives out an address.
  m_locked = 1;
}

void UCBitmap::Unlock() {
  if (m_gdiOut) return;
  m_locked = 0;
}

bool UCBitmap::Info(DIBSECTION &ds) const {
  // For a bitmap that is no DIB section, GetObjectA fills just the leading BITMAP part. The zeroed
  // rest then reads as height 0, so IsTopDown answers 0.
  std::memset(&ds, 0, sizeof(ds));
  return m_bitmap && GetObjectA(m_bitmap, sizeof(ds), &ds) != 0;
}

BYTE *UCBitmap::GetBaseAddress() const {
  DIBSECTION ds;
  if (!m_locked || !Info(ds)) return nullptr;
  return static_cast<BYTE *>(ds.dsBm.bmBits);
}

int UCBitmap::IsTopDown() const {
  DIBSECTION ds;
  return Info(ds) && ds.dsBmih.biHeight < 0;
}

void UCBitmap::GetSize(UCRect &rect) const { rect.SetRect(0, 0, GetWidth(), GetHeight()); }

int UCBitmap::GetWidth() const {
  DIBSECTION ds;
  return Info(ds) ? ds.dsBm.bmWidth : 0;
}

int UCBitmap::GetHeight() const {
  DIBSECTION ds;
  return Info(ds) ? ds.dsBm.bmHeight : 0;
}

int UCBitmap::GetBitCount() const {
  DIBSECTION ds;
  return Info(ds) ? ds.dsBm.bmBitsPixel : 0;
}

int UCBitmap::GetRowBytes() const {
  DIBSECTION ds;
  if (!Info(ds)) return 0;
  // Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8
  // words, 32 bytes.
  return ((ds.dsBm.bmBitsPixel * ds.dsBm.bmWidth + 31) / 32) * 4;
}

void UCBitmap::DeleteOffscreen(HBITMAP bitmap) {
  if (bitmap) DeleteObject(bitmap);
}

int UCBitmap::CopyToOffscreen(UCVOffscreen *image, int x, int y) {
  if (!m_bitmap || !image) return 0;
  const int bits = GetBitCount();
  if (bits != 24 && bits != 32) return 0;
  // Locks do not nest, so the caller's own lock is remembered and left in place at the end.
  const int wasLocked = m_locked;
  Lock();
  int result = 0;
  try {
    UCVOffscreenAutoLock lock(image, 1);
    const BYTE *base = GetBaseAddress();
    if (base) {
      const int width = GetWidth(), height = GetHeight(), rowBytes = GetRowBytes(), pixel = bits / 8;
      const bool topDown = IsTopDown() != 0;
      UCBlockGetter blocks(image, UCRect(x, y, x + width, y + height), 1);
      UCRect piece;
      while (blocks.GetNextBlock(piece)) {
        for (int r = piece.top; r < piece.bottom; ++r) {
          // Pieces are in image coordinates. A bottom-up bitmap of height 2 placed at y = 7 has
          // its row 0 at r = 7, read from memory row 1, and its row 1 at r = 8, read from memory
          // row 0.
          const int row = r - y;
          const BYTE *src = base + static_cast<intptr_t>(topDown ? row : height - 1 - row) * rowBytes +
                            static_cast<intptr_t>(piece.left - x) * pixel;
          image->MoveCursor(piece.left, r);
          for (int c = piece.left; c < piece.right; ++c, src += pixel) {
            // 24-bit pixels have no alpha and become opaque; 32-bit ones keep their fourth byte,
            // even when it is 0.
            const DWORD alpha = pixel == 4 ? src[3] : 255;
            image->Set32BitColor(alpha << 24 | static_cast<DWORD>(src[0]) << 16 | static_cast<DWORD>(src[1]) << 8 |
                                 src[2]);
            image->NextCursorX();
          }
        }
      }
      result = 1;
    }
  } catch (...) {
    // An exception while locking or copying becomes a plain 0; pixels already written to the image
    // stay.
    result = 0;
  }
  if (!wasLocked) Unlock();
  return result;
}

// Fetches pixel size and row step once, so later moves are plain additions. The bitmap must be
// locked, or there is no base address to start from, and positions are not range-checked. With
// height 3, bottom-up, y = 2 starts at memory row 3 - 2 - 1 = 0 and the step is negative.
void UCBitmapCursor::MoveCursor(int x, int y) {
  const intptr_t rowBytes = m_bitmap->GetRowBytes();
  const bool topDown = m_bitmap->IsTopDown() != 0;
  m_pixelSize = m_bitmap->GetPixelSize();
  m_rowStep = topDown ? rowBytes : -rowBytes;
  m_y = y;
  m_row = m_bitmap->GetBaseAddress() + (topDown ? y : m_bitmap->GetHeight() - y - 1) * rowBytes;
  MoveCursorX(x);
}
