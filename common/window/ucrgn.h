// A region held by an object that either owns it (deletes it on release) or only refers to it.
#pragma once

#include "platform/win/windows.h"

class UCRgn {
 public:
  UCRgn() = default;
  UCRgn(HRGN rgn) { Attach(rgn); }
  UCRgn operator=(const UCRgn &other);
  HRGN operator=(const HRGN &rgn);
  virtual ~UCRgn();

  // Refers to the region; used only on an object that holds no region of its own.
  void Attach(HRGN rgn);
  void Destroy();
  void Detach();

  // Each replaces the held region with a new one it owns; error 8 when it cannot be made.
  void CreateRectRgn(RECT rect);
  void CreateEllipticRgn(RECT rect);
  void CreateRoundRectRgn(RECT rect, int width, int height);
  void CreatePolygonRgn(const POINT *points, int count);
  // The pixels of the bitmap that differ from the key (0x00RRGGBB), row by row as runs.
  void CreateRgnFromHPICT(HBITMAP bitmap, uint32_t key);

  int EqualRgn(HRGN other);
  int PtInRgn(int x, int y);
  int PtInRgn(POINT pt) { return PtInRgn(pt.x, pt.y); }
  int RectInRgn(RECT rect);
  int EmptyRgn();
  void OffsetRgn(int dx, int dy);
  void OffsetRgn(POINT d) { OffsetRgn(d.x, d.y); }
  void SetRectRgn(int left, int top, int right, int bottom);
  void SetRectRgn(RECT r) { SetRectRgn(r.left, r.top, r.right, r.bottom); }
  // Modes: 0 and, 1 copy of the other, 2 difference, 3 or, 4 xor. 1 when the result is not empty.
  int CombineRgn(HRGN other, int mode);

  int IsValid() const { return m_hRgn != nullptr; }
  operator HRGN() const { return m_hRgn; }

 private:
  UCRgn(const UCRgn &) = default;
  void own(HRGN rgn);

  int32_t m_attached = 0;
  int32_t m_owned = 0;
  HRGN m_hRgn = nullptr;
};
