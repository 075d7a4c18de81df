/*
 * Fills the area of equal value around a seed point, either in the image itself or as marks in a
 * separate 1-bit mask. The public methods check their input, lock the images and read the seed's
 * value, then hand a region object to ScanFill. ScanFill asks the region what matches and lets it
 * paint, and keeps pending points on a stack, so deep shapes need no recursion. It works only if a
 * painted pixel no longer matches, which both regions ensure in their own way.
 */
#include <initializer_list>

#include "common/memory/uctarray.h"
#include "common/offscreen/ucoffscreen.h"
#include "common/offscreen/ucoffscreen_p.h"
#include "common/offscreen/ucoffscreencursor.h"
#include "platform/ulw/ulhooks.h"

namespace {

// The first 1024 seeds need no allocation; the rest go to a growable array.
class SeedPointStack {
 public:
  bool Empty() const { return m_count == 0 && m_more.GetSize() == 0; }
  void Push(int x, int y) {
    // The array receives points only while the inline part is full, and Pop empties the array
    // first, so the order stays last in, first out.
    if (m_count < kInline)
      m_points[m_count++] = POINT{x, y};
    else
      m_more.Add(POINT{x, y});
  }
  // The stack must not be empty, as m_count would drop below 0.
  POINT Pop() {
    const int n = m_more.GetSize();
    if (n > 0) {
      const POINT p = m_more.GetAtDirect(n - 1);
      m_more.SetSize(n - 1);
      return p;
    }
    return m_points[--m_count];
  }

 private:
  static constexpr int kInline = 1024;
  int m_count = 0;
  POINT m_points[kInline];
  UCTArray<POINT> m_more;
};

// The value of the searched image's depth at a cursor: 1-bit, 8-bit or the 24-bit colour.
DWORD ValueAt(const UCOffscreenCursor &c, int bits) {
  if (bits == 1) return c.Get1BitPixel();
  if (bits == 8) return c.Get8BitPixel();
  // The mask drops the top byte, so pixels that differ only in alpha count as equal.
  return c.Get24BitPixel() & 0xFFFFFF;
}

// A scan-line seed fill over Region, which says what matches and paints one pixel.
template <class Region>
void ScanFill(Region &region, int width, int height, POINT seed, RECT *rect) {
  RECT box = {seed.x, seed.y, seed.x, seed.y};
  SeedPointStack stack;
  stack.Push(seed.x, seed.y);
  while (!stack.Empty()) {
    const POINT p = stack.Pop();
    if (p.y < box.top) box.top = p.y;
    if (p.y > box.bottom) box.bottom = p.y;
    // A seed may have been reached from another run meanwhile; painting it again does no harm.
    region.Paint(p.x, p.y);
    int right = p.x;
    while (right + 1 < width && region.Matches(right + 1, p.y)) region.Paint(++right, p.y);
    int left = p.x;
    while (left - 1 >= 0 && region.Matches(left - 1, p.y)) region.Paint(--left, p.y);
    if (left < box.left) box.left = left;
    if (right > box.right) box.right = right;
    // Looking just above and below the painted span makes the fill four-connected, so it does not
    // leak through diagonal gaps.
    for (const int y : {p.y + 1, p.y - 1}) {
      if (y < 0 || y >= height) continue;
      // One seed per run of matching pixels, at the run's last column within left .. right.
      bool previous = false;
      for (int x = left; x <= right; ++x) {
        const bool match = region.Matches(x, y);
        // For a span 0..6 with matches at 1, 2, 5 and 6, this pushes 2 when x is 3, and the next
        // line pushes 6 at the right end.
        if (!match && x != left && previous) stack.Push(x - 1, y);
        if (match && x == right) stack.Push(x, y);
        previous = match;
      }
    }
    // An abort leaves the part painted so far, and the rectangle covers just that part.
    if (ulAbort()) break;
  }
  // The box is inclusive until here; a single pixel at (3, 3) is reported as 3, 3, 4, 4.
  if (rect) *rect = RECT{box.left, box.top, box.right + 1, box.bottom + 1};
}

class ImageRegion {
 public:
  ImageRegion(UCOffscreen *image, DWORD oldValue, DWORD newValue, DWORD foreColor)
      : m_image(image), m_bits(image->GetBitCount()), m_old(oldValue), m_new(newValue), m_fore(foreColor) {}
  bool Matches(int x, int y) { return ValueAt(UCOffscreenCursor(m_image, x, y), m_bits) == m_old; }
  void Paint(int x, int y) {
    UCOffscreenCursor c(m_image, x, y);
    if (m_bits == 1 || m_bits == 8) {
      const BYTE v = static_cast<BYTE>(m_new);
      if (m_bits == 1)
        c.Set1BitPixel(v);
      else
        c.Set8BitPixel(v);
    } else {
      c.Set24BitPixel(m_fore);
    }
  }

 private:
  UCOffscreen *m_image;
  int m_bits;
  DWORD m_old;
  DWORD m_new;
  DWORD m_fore;
};

// Reads the image but paints into the mask, so the marks are what keeps pixels from being visited
// twice. Marks set beforehand act as walls.
class MaskRegion {
 public:
  MaskRegion(UCOffscreen *image, UCOffscreen *mask, DWORD oldValue, BYTE mark)
      : m_image(image), m_mask(mask), m_bits(image->GetBitCount()), m_old(oldValue), m_mark(mark) {}
  bool Matches(int x, int y) {
    return ValueAt(UCOffscreenCursor(m_image, x, y), m_bits) == m_old &&
           UCOffscreenCursor(m_mask, x, y).Get1BitPixel() != m_mark;
  }
  void Paint(int x, int y) { UCOffscreenCursor(m_mask, x, y).Set1BitPixel(m_mark); }

 private:
  UCOffscreen *m_image;
  UCOffscreen *m_mask;
  int m_bits;
  DWORD m_old;
  BYTE m_mark;
};

}  // namespace

void UCOffscreen::SeedScanFill(const POINT &seed, RECT *rect) {
  if (!IsValid()) return;
  UCStLockOff lock(this);
  if (!PointInOffscreen(seed.x, seed.y)) return;
  const int bits = GetBitCount();
  const DWORD oldValue = ValueAt(UCOffscreenCursor(this, seed.x, seed.y), bits);
  const DWORD newValue = bits == 1 ? m_fore1Bit : bits == 8 ? m_fore8Bit : (m_foreColor & 0xFFFFFF);
  // If both values were equal, painted pixels would go on matching and the fill would not end. The
  // rectangle is left untouched on this and the other early returns.
  if (newValue == oldValue) return;
  ImageRegion region(this, oldValue, newValue, m_foreColor);
  ScanFill(region, GetWidth(), GetHeight(), seed, rect);
}

void UCOffscreen::SeedScanFill1BitMask(UCOffscreen *mask, const POINT &seed, RECT *rect) {
  if (!IsValid() || !mask || !mask->IsValid() || mask->GetBitCount() != 1) return;
  // Image coordinates are used in the mask unchanged, so the mask has to cover the image.
  if (mask->GetWidth() < GetWidth() || mask->GetHeight() < GetHeight()) return;
  UCStLockOff lock(this);
  UCStLockOff maskLock(mask);
  if (!PointInOffscreen(seed.x, seed.y)) return;
  const DWORD oldValue = ValueAt(UCOffscreenCursor(this, seed.x, seed.y), GetBitCount());
  MaskRegion region(this, mask, oldValue, mask->Get1BitForeColor());
  ScanFill(region, GetWidth(), GetHeight(), seed, rect);
}
