// UCBitmap wraps one bitmap of the window system: a DIB section with its own pixel memory, a bitmap
// compatible with a window, one loaded from a module's resources, or a handle taken over. DIB pixels are
// B, G, R(, A), bottom-up unless the height given to Create was negative. UCBitmapCursor walks the pixels
// of a locked DIB section with y counting image rows from the top.
#pragma once

#include "platform/win/windows.h"

class UCGdi;
class UCRect;
class UCVOffscreen;

class UCBitmap {
 public:
  UCBitmap();
  UCBitmap(HBITMAP bitmap);
  // A copy attaches the same handle without owning it.
  UCBitmap(const UCBitmap &src);
  virtual ~UCBitmap();
  UCBitmap operator=(const UCBitmap &src);
  HBITMAP operator=(HBITMAP bitmap);

  void Attach(HBITMAP bitmap, int own);
  void Detach();
  void Destroy();
  void Cleanup();

  // Throws the system's last error when the format block cannot be had, 8 when no bitmap can be made.
  void Create(HWND window, int width, int height, int bitCount, int dib);
  // A null instance is the program's own module. Both keep the bitmap held before when they fail.
  int LoadImageA(UINT id, HINSTANCE instance, int dib);
  int LoadIconA(UINT id, HINSTANCE instance);

  // A drawing surface on a memory context holding the bitmap, owned by the caller until ReleaseGDI;
  // null without a bitmap, or while another surface is still out.
  UCGdi *GetGDI(HWND window);
  void ReleaseGDI(UCGdi *gdi);

  // Both do nothing while a drawing context lent out has not come back; they do not nest.
  void Lock();
  void Unlock();
  BYTE *GetBaseAddress() const;

  void GetSize(UCRect &rect) const;
  int GetWidth() const;
  int GetHeight() const;
  int GetBitCount() const;
  int GetPixelSize() const { return GetBitCount() / 8; }
  int GetRowBytes() const;
  int GetOffsetByteRed() const { return 2; }
  int GetOffsetByteGreen() const { return 1; }
  int GetOffsetByteAlpha() const { return 3; }
  int IsValid() const { return m_bitmap != nullptr; }
  operator HBITMAP() const { return m_bitmap; }
  // 1 while the memory rows run from the top of the image down.
  int IsTopDown() const;

  static void DeleteOffscreen(HBITMAP bitmap);
  // Copies a 24- or 32-bit DIB section into the tiled image at (x, y); 0 when nothing could be copied.
  int CopyToOffscreen(UCVOffscreen *image, int x, int y);

 protected:
  int m_attached;
  int m_owned;
  int m_gdiOut;
  HBITMAP m_bitmap;
  HGDIOBJ m_previous;
  HWND m_window;
  HDC m_windowDC;
  BITMAPINFO *m_format;
  int m_locked;

 private:
  bool Info(DIBSECTION &ds) const;
};

class UCBitmapCursor {
 public:
  UCBitmapCursor() {}
  UCBitmapCursor(UCBitmap *bitmap, int x, int y) : m_bitmap(bitmap) { MoveCursor(x, y); }
  UCBitmapCursor(const UCBitmapCursor &) = default;
  UCBitmapCursor &operator=(const UCBitmapCursor &) = default;
  virtual ~UCBitmapCursor() {}

  void MoveCursor(int x, int y);
  void ResetCursor() { MoveCursor(0, 0); }
  void ResetCursorX() { MoveCursorX(0); }
  void ResetCursorY() { OffsetCursorY(-m_y); }
  void MoveCursorX(int x) {
    m_x = x;
    m_pixel = m_row + static_cast<intptr_t>(x) * m_pixelSize;
  }
  void MoveCursorY(int y) { OffsetCursorY(y - m_y); }
  void NextCursorX() { OffsetCursorX(1); }
  void PrevCursorX() { OffsetCursorX(-1); }
  void NextCursorY() { OffsetCursorY(1); }
  void PrevCursorY() { OffsetCursorY(-1); }
  void OffsetCursorX(int dx) {
    m_x += dx;
    m_pixel += static_cast<intptr_t>(dx) * m_pixelSize;
  }
  void OffsetCursorY(int dy) {
    m_y += dy;
    m_row += static_cast<intptr_t>(dy) * m_rowStep;
    m_pixel += static_cast<intptr_t>(dy) * m_rowStep;
  }
  void OffsetCursor(int dx, int dy) {
    OffsetCursorX(dx);
    OffsetCursorY(dy);
  }

  int CursorInBitmap() const { return CursorXInBitmap() && CursorYInBitmap(); }
  int CursorXInBitmap() const { return m_x >= 0 && m_x < m_bitmap->GetWidth(); }
  int CursorYInBitmap() const { return m_y >= 0 && m_y < m_bitmap->GetHeight(); }
  int GetX() const { return m_x; }
  int GetY() const { return m_y; }

  // A Windows colour value: blue << 16 | green << 8 | red.
  COLORREF GetBitPixel() const { return RGB(m_pixel[2], m_pixel[1], m_pixel[0]); }
  void SetBitPixel(const COLORREF &color) {
    m_pixel[2] = GetRValue(color);
    m_pixel[1] = GetGValue(color);
    m_pixel[0] = GetBValue(color);
  }
  BYTE &GetRReference() { return m_pixel[2]; }
  BYTE &GetGReference() { return m_pixel[1]; }
  BYTE &GetBReference() { return m_pixel[0]; }
  const BYTE &GetRConstReference() const { return m_pixel[2]; }
  const BYTE &GetGConstReference() const { return m_pixel[1]; }
  const BYTE &GetBConstReference() const { return m_pixel[0]; }
  void GetRGBReference(BYTE *&r, BYTE *&g, BYTE *&b) {
    if (m_pixelSize < 3) return;
    r = &m_pixel[2];
    g = &m_pixel[1];
    b = &m_pixel[0];
  }

 private:
  UCBitmap *m_bitmap = nullptr;
  int m_x = 0;
  int m_y = 0;
  int m_pixelSize = 0;
  intptr_t m_rowStep = 0;  // from one image row to the next below it
  BYTE *m_pixel = nullptr;
  BYTE *m_row = nullptr;
};
