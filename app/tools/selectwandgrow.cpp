// The selection wand's growth of the filled region and its writing into the target.
#include "app/tools/selectwand.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/filters/edgesmoother.h"
#include "app/tools/fillinselectarea.h"
#include "app/tools/selectwand_p.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"

using namespace selectwand;

// ---- growth

void CSelectWand::GrowRegion(const Bitmap &source, Bitmap &target, int e, UCRect &rect) {
  // The source is read while the target is written, so the two must be separate bitmaps. Squares
  // stamped into the source would stamp again, and growth would run past e pixels.
  const int w = source.width, h = source.height;
  // Shrinking is growth of the unset pixels: they stamp cleared squares into the region.
  const bool shrink = e < 0;
  const int k = std::abs(e);
  const auto stamps = [&](int x, int y) { return source.Get(x, y) != shrink; };
  // When shrinking, the unset pixels that eat into the region lie just outside rect, so the scan
  // reaches one pixel further on each side.
  const int y0 = std::max(rect.top - 1, 0), y1 = std::min(rect.bottom + 1, h);
  const int x0 = std::max(rect.left - 1, 0), x1 = std::min(rect.right + 1, w);
  for (int y = y0; y < y1; ++y) {
    pollAbort();
    for (int x = x0; x < x1; ++x) {
      if (!stamps(x, y)) continue;
      // A neighbour beyond the bitmap makes no edge, so a region that ends at the bitmap's border
      // is not shrunk from that side.
      const bool left = x > 0 && !stamps(x - 1, y), right = x + 1 < w && !stamps(x + 1, y);
      const bool up = y > 0 && !stamps(x, y - 1), down = y + 1 < h && !stamps(x, y + 1);
      if (!left && !right && !up && !down) continue;
      // The stamp reaches only towards sides whose neighbour differs. With e = 2, a lone set pixel
      // at (10, 10) fills 8..12 both ways, while one in a straight top edge fills column 10, rows
      // 8..10.
      const int l = std::max(left ? x - k : x, 0), r = std::min(right ? x + k : x, w - 1);
      const int t = std::max(up ? y - k : y, 0), b = std::min(down ? y + k : y, h - 1);
      for (int yy = t; yy <= b; ++yy)
        for (int xx = l; xx <= r; ++xx) target.Set(xx, yy, !shrink);
    }
  }
  rect.InflateRect(e, e);
  if (!shrink) rect &= UCRect(0, 0, w, h);
}

// Answers 1 when c may join the region through its neighbour n. A lower alpha or a higher value in
// a single colour channel already makes c lighter, even if its other channels are darker.
int CSelectWand::IsNotLighter(const UCPoint &c, const UCPoint &n, int plateau) {
  const uint32_t C = ReferencePixel(c.x, c.y), N = ReferencePixel(n.x, n.y);
  const auto lighter = [](uint32_t a, uint32_t b) {
    return alphaOf(a) < alphaOf(b) || channel(a, 0) > channel(b, 0) || channel(a, 1) > channel(b, 1) ||
           channel(a, 2) > channel(b, 2);
  };
  if (plateau && C == N) {
    // The pixel on the far side of c: for c = (5, 3) and n = (4, 3) it is (6, 3). If it is
    // lighter, growth along a run of equal colour stops one pixel before the run ends. Beyond the
    // bitmap there is nothing to compare and c is accepted.
    const UCPoint beyond(2 * c.x - n.x, 2 * c.y - n.y);
    if (beyond.x >= 0 && beyond.y >= 0 && beyond.x < m_region.width && beyond.y < m_region.height &&
        lighter(ReferencePixel(beyond.x, beyond.y), N))
      return 0;
    return 1;
  }
  return !lighter(C, N);
}

// The reference colour at a bitmap position, as 32 bits.
uint32_t CSelectWand::ReferencePixel(int x, int y) {
  const int rx = x + m_origin.x, ry = y + m_origin.y;
  // The block is prepared before the lock is taken and the pixel read. The call also leaves the
  // reference's cursor at this pixel.
  if (m_merged) PrepareBlockAt(rx, ry);
  UCVOffscreenAutoLock lock(m_reference, 0);
  m_reference->MoveCursor(rx, ry);
  return m_reference->Get32BitColor();
}

// Adds at most one ring of pixels per round, testing each candidate against its four direct
// neighbours in the region. The bounds in rect widen with every pixel added.
void CSelectWand::ExpandToDark(Bitmap &grown, int e, UCRect &rect) {
  Bitmap input = grown;
  for (int round = 0; round < e; ++round) {
    pollAbort();
    int added = 0;
    const UCRect scan = UCRect(rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1) &
                        UCRect(0, 0, grown.width, grown.height);
    for (int y = scan.top; y < scan.bottom; ++y)
      for (int x = scan.left; x < scan.right; ++x) {
        if (input.Get(x, y)) continue;
        const UCPoint around[4] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const UCPoint &n : around) {
          if (n.x < 0 || n.y < 0 || n.x >= grown.width || n.y >= grown.height || !input.Get(n.x, n.y)) continue;
          // The look-ahead on equal colours starts with the second round. The first takes a pixel
          // of the neighbour's colour without asking what lies beyond.
          if (!IsNotLighter(UCPoint(x, y), n, round > 0)) continue;
          grown.Set(x, y, true);
          rect |= UCRect(x, y, x + 1, y + 1);
          ++added;
          break;
        }
      }
    // Later rounds would see the same input and apply a test at least as strict, so they could add
    // nothing either.
    if (!added) break;
    // Advancing the snapshot only between rounds keeps pixels added in this round from passing
    // growth on at once.
    input = grown;
  }
}

// Leaves the result in one of two places: in m_coverage when smoothing onto a target of 8 bits or
// more, with m_region still ungrown, or else in m_region itself. On return rect bounds the result
// and is empty when shrinking removed everything.
void CSelectWand::ExpandRegion(UCRect &rect, int towardsDark) {
  const int e = m_expand;
  if (e > 0) {
    rect.InflateRect(e, e);
    rect &= UCRect(0, 0, m_region.width, m_region.height);
  }
  rect = byteWide(rect, m_region.width);
  Bitmap grown = m_region;
  UCRect inner = rect;
  // Only growth can follow dark pixels. A negative e shrinks evenly whatever towardsDark says.
  if (towardsDark && e > 0) {
    inner = m_region.Bounds();
    ExpandToDark(grown, e, inner);
  } else if (e > 0) {
    inner = m_region.Bounds();
    GrowRegion(m_region, grown, e, inner);
  } else if (e < 0) {
    inner = m_region.Bounds();
    GrowRegion(m_region, grown, e, inner);
    // What is left of the region may be nothing.
    inner = rect = grown.Bounds(rect);
    if (rect.IsRectEmpty()) {
      m_region = grown;
      return;
    }
    rect = byteWide(rect, m_region.width);
  }
  rect |= inner;
  const int targetBits = m_target->GetBitCount();
  if ((m_flags & kAntiAlias) && targetBits >= 8) {
    BuildCoverage(grown, rect);
    return;
  }
  m_region = grown;
  // Growth can cross the selection's border, so pixels where the selection reads zero are cleared
  // again. Any non-zero value keeps the pixel.
  if (!(m_flags & kSelectionTarget) && e > 0 && m_selection) {
    UCVOffscreenAutoLock lock(m_selection, 0);
    const UCRect inside = moved(m_selection->GetRect(), m_selectionOffset.x, m_selectionOffset.y);
    for (int y = rect.top; y < rect.bottom; ++y)
      for (int x = rect.left; x < rect.right; ++x) {
        const UCPoint p(x + m_origin.x, y + m_origin.y);
        if (!inside.PtInRect(p) || !nativeAt(m_selection, p.x - m_selectionOffset.x, p.y - m_selectionOffset.y))
          m_region.Set(x, y, false);
      }
  }
}

// Draws the grown region as 255 into an 8-bit picture of the target's size, smooths its edge, then
// limits it by the selection. WriteResult fills through this picture.
void CSelectWand::BuildCoverage(const Bitmap &grown, const UCRect &rect) {
  if (m_coverage) UCVOffscreen::DeleteOffscreen(m_coverage);
  m_coverage = UCVOffscreen::CreateOffscreen(8);
  m_coverage->Create(m_target->GetVirtualMemory(), m_target->GetWidth(), m_target->GetHeight(),
                     m_target->GetResolution());
  // Turns bitmap positions into target positions: with an origin of 100 and an offset of 30,
  // bitmap column 5 is target column 75.
  const int dx = m_origin.x - m_offset.x, dy = m_origin.y - m_offset.y;
  const UCRect t = moved(rect, dx, dy) & m_target->GetRect();
  {
    UCVOffscreenAutoLock lock(m_coverage, 1);
    for (int y = t.top; y < t.bottom; ++y)
      for (int x = t.left; x < t.right; ++x)
        if (grown.Get(x - dx, y - dy)) {
          int n = 0;
          *m_coverage->GetSpan(x, y, n) = 255;
        }
  }
  COffscreenEdgeSmoother().Smooth(m_coverage, t, nullptr);
  // The limit comes after the smoothing, which could otherwise soften the selection's own border
  // or carry ink over it.
  if (m_selection && !(m_flags & kSelectionTarget) && (m_expand > 0 || m_selection->GetBitCount() == 8)) {
    UCVOffscreenAutoLock lock(m_coverage, 1), sl(m_selection, 0);
    const int eight = m_selection->GetBitCount() == 8;
    for (int y = t.top; y < t.bottom; ++y)
      for (int x = t.left; x < t.right; ++x) {
        int n = 0;
        unsigned char *c = m_coverage->GetSpan(x, y, n);
        if (!c || !*c) continue;
        const UCPoint s(x + m_offset.x - m_selectionOffset.x, y + m_offset.y - m_selectionOffset.y);
        const unsigned v = m_selection->GetRect().PtInRect(s) ? nativeAt(m_selection, s.x, s.y) : 0;
        // An 8-bit selection scales the coverage: 200 under a selection value of 128 becomes 200 *
        // 128 / 255 = 100. Other depths only keep or clear it.
        if (eight)
          *c = static_cast<unsigned char>(v == 255 ? *c : *c * v / 255);
        else if (!v)
          *c = 0;
      }
  }
}

// ---- writing

void CSelectWand::WriteResult(const UCRect &rect, uint32_t colour, int alpha) {
  // Coverage takes precedence, as m_region does not hold the growth in that case. The alpha
  // argument reaches only WritePlain; the other two ways take alpha from the colour.
  if (m_coverage) {
    const UCRect t = moved(rect, m_origin.x - m_offset.x, m_origin.y - m_offset.y) & m_target->GetRect();
    CFillInSelectArea().FillBlocks(m_target, m_coverage, colour, t, UCPoint(), 0, (m_flags & kKeepAlpha) ? 3 : 0);
    return;
  }
  if ((m_flags & kAntiAlias) && m_target->GetBitCount() >= 8 && m_reference->GetBitCount() >= 8) {
    WriteSmoothRegion(rect, colour);
    return;
  }
  WritePlain(rect, colour, alpha);
}

void CSelectWand::WritePlain(const UCRect &rect, uint32_t colour, int alpha) {
  const int bits = m_target->GetBitCount();
  const unsigned A = alphaOf(colour);
  const bool keepAlpha = m_flags & kKeepAlpha;
  const bool weighted = m_selection && m_selection->GetBitCount() == 8 && !(m_flags & kSelectionTarget);
  unsigned pixel = 0;
  if (bits == 1) pixel = A ? 1 : 0;
  // Two-bit pixels hold 0 for clear, 2 for white and 3 for other colours. Alpha is forced to full
  // for the comparison, so half-transparent white still counts as white.
  if (bits == 2) pixel = !A ? 0 : (colour | 0xFF000000u) == UCVOffscreen::ccrWhite32Bit ? 2 : 3;
  const int dx = m_origin.x - m_offset.x, dy = m_origin.y - m_offset.y;
  const UCRect t = moved(rect, dx, dy) & m_target->GetRect();
  UCVOffscreenAutoLock lock(m_target, 1);
  std::unique_ptr<UCVOffscreenAutoLock> sl(weighted ? new UCVOffscreenAutoLock(m_selection, 0) : nullptr);
  const int threshold = m_selection ? m_selection->GetMonoTransThreshold() : 127;
  const unsigned c[3] = {channel(colour, 2), channel(colour, 1), channel(colour, 0)};  // blue, green, red
  // The leftmost pixel is the highest bit: for rx = 10 this reads byte 1 and shifts it by 5.
  const auto found = [&](const uint8_t *row, int rx) { return (row[rx >> 3] >> (7 - (rx & 7))) & 1; };
  for (int y = t.top; y < t.bottom; ++y) {
    const uint8_t *row = m_region.Row(y - dy);
    // One target row pointer per block row; blocks the region misses are not touched (nor made).
    for (int x0 = t.left; x0 < t.right;) {
      // Ends the run at the next block boundary, which needs kBlock to be a power of two. The
      // pointer in base is used only up to x1.
      const int x1 = std::min(t.right, (x0 | (kBlock - 1)) + 1);
      const UCRect inRegion = m_region.Bounds(UCRect(x0 - dx, y - dy, x1 - dx, y - dy + 1));
      if (inRegion.IsRectEmpty()) {
        x0 = x1;
        continue;
      }
      int count = 0;
      unsigned char *base = m_target->GetSpan(x0, y, count);
      if (!base) {
        x0 = x1;
        continue;
      }
      for (int x = inRegion.left + dx; x < inRegion.right + dx; ++x) {
        const int rx = x - dx;
        // The shortcut works on whole bytes of the region's row, so it is the bitmap column rx,
        // not the target column, that must be a multiple of 8. Adding 7 leaves the eighth step to
        // the loop.
        if (!(rx & 7) && x + 8 <= x1) {
          const uint8_t eight = row[rx >> 3];
          if (!eight) {
            x += 7;
            continue;
          }
          if (eight == 0xFF && !weighted && bits >= 8) {
            // Eight whole pixels.
            unsigned char *p = base + (bits == 8 ? 1 : 4) * (x - x0);
            if (bits == 8) {
              std::memset(p, int(A), 8);
            } else {
              for (int k = 0; k < 8; ++k, p += 4) {
                p[0] = static_cast<unsigned char>(c[0]);
                p[1] = static_cast<unsigned char>(c[1]);
                p[2] = static_cast<unsigned char>(c[2]);
                if (!keepAlpha) p[3] = static_cast<unsigned char>(A);
              }
            }
            x += 7;
            continue;
          }
        }
        if (!found(row, rx)) continue;
        unsigned sel = 255;
        if (weighted) {
          const UCPoint q(x + m_offset.x - m_selectionOffset.x, y + m_offset.y - m_selectionOffset.y);
          sel = m_selection->GetRect().PtInRect(q) ? nativeAt(m_selection, q.x, q.y) : 0;
          if (!sel) continue;
        }
        if (bits <= 2 && alpha < 255 && !UCVOffscreen::GetDitherValue255(alpha, x, y)) continue;
        const int i = x - x0;
        if (bits == 1) {
          if (weighted && int(sel) <= threshold) continue;
          // base is the byte that holds x0, so the bits before x0 count too. For x0 = 13 and x =
          // 20 this gives (5 + 7) >> 3 = 1, and the bit is 0x80 >> 4.
          unsigned char *p = base + (((x0 & 7) + i) >> 3);
          const unsigned char bit = static_cast<unsigned char>(0x80 >> (x & 7));
          *p = pixel ? (*p | bit) : (*p & ~bit);
        } else if (bits == 2) {
          if (weighted && int(sel) <= threshold) continue;
          unsigned char *p = base + (((x0 & 3) + i) >> 2);
          const int sh = 6 - 2 * (x & 3);
          *p = static_cast<unsigned char>((*p & ~(3u << sh)) | pixel << sh);
        } else if (bits == 8) {
          unsigned char *p = base + i;
          *p = static_cast<unsigned char>(sel == 255 ? A : (*p * (255 - sel) + A * sel) / 255);
        } else if (bits == 32) {
          unsigned char *p = base + 4 * i;
          if (sel == 255) {
            for (int k = 0; k < 3; ++k) p[k] = static_cast<unsigned char>(c[k]);
            if (!keepAlpha) p[3] = static_cast<unsigned char>(A);
            continue;
          }
          // Colours are weighted by alpha. Opaque ink at sel = 128 over an empty pixel gives sum =
          // 32640: the ink's colour unmixed, with alpha 128. Two zero weights would divide by
          // zero, so that pixel is left alone.
          const unsigned wc = A * sel, wp = p[3] * (255 - sel), sum = wc + wp;
          if (!sum) continue;
          for (int k = 0; k < 3; ++k) p[k] = static_cast<unsigned char>((wp * p[k] + wc * c[k]) / sum);
          if (!keepAlpha) p[3] = static_cast<unsigned char>(sum / 255);
        }
      }
      x0 = x1;
    }
  }
}

// Reads the reference at its cursor, which the caller must place first. The answer runs from 0 to
// 255.
int CSelectWand::EdgeCoverage(int inner, int threshold, int level) {
  const int bits = m_reference->GetBitCount();
  const uint32_t v = m_reference->GetColor();
  const bool levels = bits == 8 || (m_flags & (kTransparentKind | kOpaqueKind | kTwoPass | kSilhouette)) ||
                      alphaOf(m_seedColour) == 0;
  int d = 0;
  if (levels) {
    const int px = bits == 8 ? m_reference->Get8BitColor() : m_reference->Get8BitMask();
    d = std::abs(level - px);
  } else {
    const uint32_t c = bits == 16 ? v : nativeAt(m_reference, m_reference->GetCursorPosX(), m_reference->GetCursorPosY());
    // A fully transparent pixel has no meaningful colour, so only the alpha difference counts.
    if (alphaOf(c) == 0) {
      d = int(alphaOf(m_seedColour));
    } else {
      d = std::abs(int(alphaOf(m_seedColour)) - int(alphaOf(c)));
      for (int i = 0; i < 3; ++i) d = std::max(d, std::abs(int(channel(m_seedColour, i)) - int(channel(c, i))));
    }
  }
  int t = 0;
  // Inside, coverage falls from 255 at d = 0 to 0 at the threshold. Outside, it falls from 255 at
  // the threshold to 0 at d = 255: threshold 32 and d = 100 give 178. The tests on threshold avoid
  // a division by zero.
  if (inner)
    t = threshold ? (threshold - d) * 255 / threshold : 0;
  else
    t = threshold < 255 ? (threshold - d) * 255 / (255 - threshold) + 255 : 0;
  return std::clamp(t, 0, 255);
}

// Softens the edge in one of two ways. With inner set, the region's own edge pixels lose coverage;
// otherwise the region stays solid and the pixels touching it get partial ink.
void CSelectWand::WriteSmoothRegion(const UCRect &rect, uint32_t colour) {
  int inner = 0, threshold = 0, level = 0;
  if (m_flags & kOpaqueKind) {
    inner = 1, threshold = 254, level = 255;
  } else if (m_flags & kTransparentKind) {
    inner = 0, threshold = 0, level = 0;
  } else if (m_flags & (kTwoPass | kSilhouette)) {
    inner = 1, threshold = 254, level = 255;
  } else {
    // The inner ramp spans threshold levels and the outer one 255 - threshold, so this picks the
    // longer: 128 against 127 at a margin of 128.
    inner = m_margin >= 128;
    threshold = m_margin;
    level = m_reference->GetBitCount() <= 8 ? m_seedLevel : int(alphaOf(m_seedColour));
  }
  const int bits = m_target->GetBitCount();
  const bool keepAlpha = m_flags & kKeepAlpha;
  const unsigned A = alphaOf(colour);
  const int w = m_region.width, h = m_region.height;
  UCRect r = rect;
  // The outer way writes to pixels beside the region, which may lie one pixel outside rect.
  r.InflateRect(1, 1);
  r &= UCRect(0, 0, w, h);
  const int dx = m_origin.x - m_offset.x, dy = m_origin.y - m_offset.y;
  // Positions beyond the bitmap count as inside, so its border is not softened as an edge.
  const auto in = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h || m_region.Get(x, y); };
  UCVOffscreenAutoLock lock(m_target, 1), rl(m_reference, 0);
  const bool eightLimit = m_selection && m_selection->GetBitCount() == 8;
  std::unique_ptr<UCVOffscreenAutoLock> sl(m_selection ? new UCVOffscreenAutoLock(m_selection, 0) : nullptr);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const bool mine = m_region.Get(x, y);
      const bool edge = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
      const bool touches = (x > 0 && m_region.Get(x - 1, y)) || (x + 1 < w && m_region.Get(x + 1, y)) ||
                           (y > 0 && m_region.Get(x, y - 1)) || (y + 1 < h && m_region.Get(x, y + 1));
      int t = 0;
      const UCPoint sp(x + m_origin.x - m_selectionOffset.x, y + m_origin.y - m_selectionOffset.y);
      const unsigned s = m_selection && m_selection->GetRect().PtInRect(sp) ? nativeAt(m_selection, sp.x, sp.y)
                                                                            : (m_selection ? 0u : 255u);
      if (inner) {
        if (!mine) continue;
        if (!edge) {
          t = 255;
        } else {
          m_reference->MoveCursor(x + m_origin.x, y + m_origin.y);
          t = EdgeCoverage(1, threshold, level);
        }
      } else if (mine) {
        t = 255;
      } else {
        if (!touches) continue;
        if (m_selection && !eightLimit && !s) continue;
        m_reference->MoveCursor(x + m_origin.x, y + m_origin.y);
        t = EdgeCoverage(0, threshold, level);
      }
      if (eightLimit && s != 255) t = t * int(s) / 255;
      if (t <= 0) continue;
      const UCPoint tp(x + dx, y + dy);
      if (!m_target->GetRect().PtInRect(tp)) continue;
      int n = 0;
      unsigned char *p = m_target->GetSpan(tp.x, tp.y, n);
      if (!p) continue;
      const unsigned u = unsigned(t);
      if (bits == 8) {
        *p = static_cast<unsigned char>(u == 255 ? A : (A * u + *p * (255 - u)) / 255);
      } else if (bits == 32) {
        const unsigned c[3] = {channel(colour, 2), channel(colour, 1), channel(colour, 0)};
        if (u == 255) {
          for (int i = 0; i < 3; ++i) p[i] = static_cast<unsigned char>(c[i]);
          if (!keepAlpha) p[3] = static_cast<unsigned char>(A);
          continue;
        }
        // The old alpha goes into v before p[3] is overwritten, and the colours below still need
        // that old weight.
        const unsigned cu = A * u, v = p[3] * (255 - u), sum = cu + v;
        if (!keepAlpha) p[3] = static_cast<unsigned char>(sum / 255);
        if (sum)
          for (int i = 0; i < 3; ++i) p[i] = static_cast<unsigned char>((v * p[i] + cu * c[i]) / sum);
      }
    }
}
