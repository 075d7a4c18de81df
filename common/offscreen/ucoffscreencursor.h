// A position in a locked UCOffscreen that keeps the address of its pixel, so that scans step by
// additions. Reads and writes convert between the requested form and the image's depth. Nothing is
// bounds-checked: a cursor may stand outside the image as long as nothing is read or written there.
#pragma once

#include "common/offscreen/ucoffscreen.h"

// Keeps two addresses: m_row for the start of the current row and m_cur for the pixel's byte in
// it. Each move must keep them in step with m_x and m_y, and at 1 bit also keep m_bit equal to m_x
// & 7. The image isn't owned and its pixels must stay at the same address while the cursor is in
// use.
class UCOffscreenCursor {
 public:
  UCOffscreenCursor() {}  // nowhere: assign a cursor before use
  UCOffscreenCursor(UCOffscreen *image, int x, int y) : m_image(image) { MoveCursor(x, y); }
  UCOffscreenCursor(const UCOffscreenCursor &src) { CopyMembers(src); }
  UCOffscreenCursor &operator=(const UCOffscreenCursor &src) {
    CopyMembers(src);
    return *this;
  }
  virtual ~UCOffscreenCursor() {}

  // Unlike the pixel accessors, these tests compare the position with the image size, so callers
  // can check before they read or write.
  int CursorInOffscreen() const { return CursorXInOffscreen() && CursorYInOffscreen(); }
  int CursorXInOffscreen() const { return m_x >= 0 && m_x < m_image->GetWidth(); }
  int CursorYInOffscreen() const { return m_y >= 0 && m_y < m_image->GetHeight(); }

  void MoveCursor(int x, int y) {
    m_y = y;
    // m_row has to be set first, because MoveCursorX derives m_cur from it.
    m_row = m_image->GetBaseAddress() + static_cast<intptr_t>(y) * m_image->GetRowBytes();
    MoveCursorX(x);
  }
  void MoveCursorX(int x) {
    m_x = x;
    if (m_image->GetBitCount() == 1) {
      // The shift rounds down and the mask stays positive, so x = -1 gives byte -1 and bit 7.
      m_cur = m_row + (x >> 3);
      m_bit = x & 7;
    } else {
      m_cur = m_row + static_cast<intptr_t>(x) * m_image->GetPixelSize();
    }
  }
  // Goes through the difference so that m_cur keeps its column.
  void MoveCursorY(int y) { OffsetCursorY(y - m_y); }
  void OffsetCursor(int dx, int dy) {
    OffsetCursorX(dx);
    OffsetCursorY(dy);
  }
  void OffsetCursorX(int dx) {
    m_x += dx;
    if (m_image->GetBitCount() == 1) {
      // Splits dx into whole bytes and 0 to 7 remaining bits. From bit 6 with dx = 13 that is 1
      // byte and 5 bits; 6 + 5 = 11 carries once more, giving 2 bytes further on and bit 3.
      m_cur += dx >> 3;
      m_bit += dx & 7;
      // Two values of at most 7 add up to 14 at most, so one carry is enough.
      if (m_bit > 7) {
        m_bit -= 8;
        ++m_cur;
      }
    } else {
      m_cur += static_cast<intptr_t>(dx) * m_image->GetPixelSize();
    }
  }
  void OffsetCursorY(int dy) {
    m_y += dy;
    const intptr_t step = static_cast<intptr_t>(dy) * m_image->GetRowBytes();
    // Both addresses move by the same step, which leaves column and bit unchanged.
    m_row += step;
    m_cur += step;
  }
  void NextCursorX() {
    ++m_x;
    if (m_image->GetBitCount() == 1) {
      if (++m_bit > 7) {
        m_bit = 0;
        ++m_cur;
      }
    } else {
      m_cur += m_image->GetPixelSize();
    }
  }
  void PrevCursorX() {
    --m_x;
    if (m_image->GetBitCount() == 1) {
      // Stepping left from bit 0 continues at the last bit of the previous byte.
      if (--m_bit < 0) {
        m_bit = 7;
        --m_cur;
      }
    } else {
      m_cur -= m_image->GetPixelSize();
    }
  }
  void NextCursorY() { OffsetCursorY(1); }
  void PrevCursorY() { OffsetCursorY(-1); }
  void ResetCursor() {
    m_x = m_y = 0;
    m_bit = 0;
    m_row = m_cur = m_image->GetBaseAddress();
  }
  void ResetCursorX() {
    // The row stays, so a scan can return to column 0 without computing the row address again.
    m_x = 0;
    m_bit = 0;
    m_cur = m_row;
  }
  void ResetCursorY() { OffsetCursorY(-m_y); }

  int GetX() const { return m_x; }
  int GetY() const { return m_y; }
  // Has a meaning only for 1-bit images; moves at other depths don't maintain it.
  int GetCurBit() const { return m_bit; }
  BYTE *GetCurAddress() const { return m_cur; }
  BYTE *GetRowAddress() const { return m_row; }

  BYTE Get1BitPixel() const;
  BYTE Get8BitPixel() const;
  DWORD Get24BitPixel() const;
  DWORD Get32BitPixel() const;
  void Set1BitPixel(const BYTE &value);
  void Set8BitPixel(const BYTE &value);
  void Set24BitPixel(const DWORD &color);
  void Set32BitPixel(const DWORD &color);

  // The channel references index from m_cur by the image's byte offsets, so they are meant for 24-
  // and 32-bit pixels, and alpha only for 32-bit ones.
  BYTE &GetRReference() { return m_cur[m_image->GetOffsetByteRed()]; }
  BYTE &GetGReference() { return m_cur[m_image->GetOffsetByteGreen()]; }
  BYTE &GetBReference() { return m_cur[m_image->GetOffsetByteBlue()]; }
  BYTE &GetAReference() { return m_cur[m_image->GetOffsetByteAlpha()]; }
  const BYTE &GetRConstReference() const { return m_cur[m_image->GetOffsetByteRed()]; }
  const BYTE &GetGConstReference() const { return m_cur[m_image->GetOffsetByteGreen()]; }
  const BYTE &GetBConstReference() const { return m_cur[m_image->GetOffsetByteBlue()]; }
  const BYTE &GetAConstReference() const { return m_cur[m_image->GetOffsetByteAlpha()]; }
  // Sets the colour pointers for 24 and 32 bits and the alpha pointer only for 4-byte pixels.
  void GetRGBAReference(BYTE *&r, BYTE *&g, BYTE *&b, BYTE *&a);

 protected:
  void CopyMembers(const UCOffscreenCursor &src) {
    m_image = src.m_image;
    m_x = src.m_x;
    m_y = src.m_y;
    m_bit = src.m_bit;
    m_cur = src.m_cur;
    m_row = src.m_row;
  }

 private:
  // Expects a 1-bit image, as it uses m_bit.
  void SetBit(bool black);
  void SetGrey(BYTE v);

  // Null only after default construction; the moves and pixel accessors dereference it without a
  // check.
  UCOffscreen *m_image = nullptr;
  int m_x = 0;
  int m_y = 0;
  int m_bit = 0;
  BYTE *m_cur = nullptr;
  BYTE *m_row = nullptr;
};
