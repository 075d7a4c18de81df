/*
 * Builds 256-entry tables from tone settings and passes pixels through them within the selection;
 * it also resamples images in 8 bits. The table makers fill a caller's table, and ApplyLookUpTable
 * or ApplyLookUpTables hands the entries to Apply, which clips the area, asks SelectionMask for a
 * mask and works along the destination's blocks. In mode 0 tables are indexed by density, 0 for no
 * ink, so colour channels go in and come out inverted; mode 1 looks up a grey and writes black
 * ink. Rows are converted directly in block memory where depths and mask allow it, otherwise pixel
 * by pixel through cursors.
 */
#include "app/filters/layerfilterapply.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/filters/filterraster.h"
#include "app/view/pageeditview.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/geometry/ulgeometry.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/resource/ucstringresource.h"
#include "common/string/ucstring.h"
#include "common/thread/ucprogressbar.h"
#include "core/layers/qvlayer.h"

namespace {

int roundHalfAway(double v) { return static_cast<int>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

// A usable table keeps its old contents, so the caller has to write all 256 entries.
unsigned char *entries(UCLookUpTable &table) {
  if (!table.IsValid() || table.GetTableType() != 1) table.Create(1);
  return table.Get32BitTable();
}

// Lets a unique_ptr release an offscreen through its own delete call; an empty pointer never gets
// here.
struct OffscreenDeleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using OffscreenPtr = std::unique_ptr<UCVOffscreen, OffscreenDeleter>;

inline uint32_t pack(unsigned r, unsigned g, unsigned b, unsigned a) { return r | (g << 8) | (b << 16) | (a << 24); }

// One raw pixel of a block turned into black ink (mode 1); chained tables leave transparent pixels alone.
inline void inkRaw(unsigned char *d, const unsigned char *s, int bytes, int chained, const unsigned char *table) {
  if (bytes == 1) {
    *d = table[*s];
    return;
  }
  // Raw bytes run alpha, grey for 16 bits and blue, green, red, alpha for colour, while a packed
  // pixel has red lowest. A 24-bit pixel has no alpha and counts as opaque.
  const uint32_t pixel = bytes == 2   ? pack(s[1], s[1], s[1], s[0])
                         : bytes == 3 ? pack(s[2], s[1], s[0], 255)
                                      : pack(s[2], s[1], s[0], s[3]);
  if (chained && !(pixel >> 24)) return;
  const uint32_t v = CLayerFilterApply::LookUpPixel(pixel, bytes * 8, 1, table);
  if (bytes == 2) {
    d[0] = static_cast<unsigned char>(v >> 24), d[1] = static_cast<unsigned char>(v);
    return;
  }
  d[0] = static_cast<unsigned char>(v >> 16), d[1] = static_cast<unsigned char>(v >> 8);
  d[2] = static_cast<unsigned char>(v);
  if (bytes == 4) d[3] = static_cast<unsigned char>(v >> 24);
}

// One raw pixel, and one raw row only where sel (when given) is set, through the table. Densities take
// the table; colour channels take inverse, 255 - table[255 - c]; chained tables leave transparent pixels
// alone.
template <int Bytes>
inline void pixelThrough(unsigned char *d, const unsigned char *s, int chained, const unsigned char *table,
                         const unsigned char *inverse) {
  if constexpr (Bytes == 1) {
    *d = table[*s];
  } else if constexpr (Bytes == 3) {
    d[0] = inverse[s[0]], d[1] = inverse[s[1]], d[2] = inverse[s[2]];
  } else if constexpr (Bytes == 2) {
    // With zero alpha the pixel is written as white, so colour left beneath it does not survive.
    if (s[0])
      d[0] = s[0], d[1] = inverse[s[1]];
    else if (!chained)
      d[0] = 0, d[1] = 0xFF;
  } else {
    if (s[3])
      d[0] = inverse[s[0]], d[1] = inverse[s[1]], d[2] = inverse[s[2]], d[3] = s[3];
    else if (!chained)
      d[0] = d[1] = d[2] = 0xFF, d[3] = 0;
  }
}

template <int Bytes>
void rowThrough(unsigned char *d, const unsigned char *s, int w, const unsigned char *sel, int chained,
                const unsigned char *table, const unsigned char *inverse) {
  if (!sel) {
    for (int k = 0; k < w; ++k) pixelThrough<Bytes>(d + k * Bytes, s + k * Bytes, chained, table, inverse);
    return;
  }
  for (int k = 0; k < w; ++k)
    if (sel[k]) pixelThrough<Bytes>(d + k * Bytes, s + k * Bytes, chained, table, inverse);
}

}  // namespace

// Mind the argument order: end comes before start. Entries below start take startValue, those from
// end on take endValue, and a line joins them, so all 256 are written. An end below start is
// raised to it, which leaves a plain step.
void FillLinearRamp(unsigned char *table, int end, int start, int startValue, int endValue) {
  start = std::clamp(start, 0, 256);
  end = std::clamp(end, start, 256);
  for (int i = 0; i < start; ++i) table[i] = static_cast<unsigned char>(std::clamp(startValue, 0, 255));
  const double s = end == start ? 0.0 : double(endValue - startValue) / double(end - start);
  // The intercept is rounded before the line is drawn. With start 20, end 235 and values 0 to 255,
  // s is 1.186 and c is -24, so entry 21 comes to 0.9 and is stored as 1, entry 127 to 126.6,
  // stored as 127.
  const int c = roundHalfAway(startValue - s * start);
  for (int i = start; i < end; ++i) table[i] = static_cast<unsigned char>(std::clamp(roundHalfAway(c + s * i), 0, 255));
  for (int i = end; i < 256; ++i) table[i] = static_cast<unsigned char>(std::clamp(endValue, 0, 255));
}

// A nonzero flag skips the active window. While pageView is null, SelectionMask finds no selection
// and the area is filtered unmasked.
CLayerFilterApply::CLayerFilterApply(int noActiveView) {
  if (!noActiveView)
    if (CPageWindow *w = GetActivePageWindow()) pageView = w->GetPageView();
}

CLayerFilterApply::~CLayerFilterApply() = default;

// Answers 0 and leaves the table alone for 0 or a value out of range. A positive v steepens the
// ramp: 30 sends entries below 30 to 0 and those from 225 on to 255. A negative one flattens it:
// -30 maps 0..255 onto 30..225.
int CLayerFilterApply::MakeContrastTable(UCLookUpTable &table, int v) {
  if (v == 0 || v < -127 || v > 127) return 0;
  if (v > 0)
    FillLinearRamp(entries(table), 255 - v, v, 0, 255);
  else
    FillLinearRamp(entries(table), 255, 0, -v, 255 + v);
  return 1;
}

// Works on densities, so brighter means smaller entries: 40 sends everything below 40 to 0 and 255
// to 215, while -40 sends 0 to 40 and everything from 215 on to 255.
int CLayerFilterApply::MakeBrightnessTable(UCLookUpTable &table, int v) {
  if (v == 0 || v < -127 || v > 127) return 0;
  if (v > 0)
    FillLinearRamp(entries(table), 255, v, 0, 255 - v);
  else
    FillLinearRamp(entries(table), 255 + v, 0, -v, 255);
  return 1;
}

int CLayerFilterApply::MakeLookUpTable(UCLookUpTable &table) {
  table.Create(1);
  UCLookUpTable scratch;
  scratch.Create(1);
  // The order contrast, brightness, tone curve affects the result. A maker that answers 0 must not
  // be merged, because scratch may still hold the curve before it.
  if (MakeContrastTable(scratch, filterData.contrast)) table.Merge(scratch);
  if (MakeBrightnessTable(scratch, filterData.brightness)) table.Merge(scratch);
  if (filterData.toneTable.IsValid() && filterData.toneTable.GetTableType() == 1) table.Merge(filterData.toneTable);
  progressTextId = 5359;
  return 1;
}

int CLayerFilterApply::MakeThresholdTable(UCLookUpTable &table) {
  unsigned char *t = entries(table);
  const int threshold = filterData.threshold;
  // The threshold itself belongs to the 0 side: with 127, entry 127 gives 0 and 128 gives 255. The
  // table in CFilterThresholdSmartDraw differs, as there only entries below its level give 0.
  for (int i = 0; i < 256; ++i) t[i] = i <= threshold ? 0 : 255;
  progressTextId = 5362;
  return 1;
}

int CLayerFilterApply::MakePosterizeTable(UCLookUpTable &table) {
  unsigned char *t = entries(table);
  const int n = std::clamp(filterData.posterize, 2, 20);
  double v = 0.0, b = 256.0 / n;
  // The entry is written before the step is tested, so a boundary still takes the lower level.
  // With n = 4, entries 0..64 give 0, 65..128 give 85, 129..192 give 170 and the rest 255. The
  // lower clamp of 2 keeps n - 1 from being zero.
  for (int i = 0; i < 256; ++i) {
    t[i] = static_cast<unsigned char>(v);
    if (i >= b) {
      v = std::min(v + 255.0 / (n - 1), 255.0);
      b += 256.0 / n;
    }
  }
  progressTextId = 5365;
  return 1;
}

int CLayerFilterApply::MakeLevelTable(UCLookUpTable &table) {
  table.Create(1);
  unsigned char *t = table.Get32BitTable();
  const double highIn = filterData.levelPosition[0], midIn = filterData.levelPosition[1],
               lowIn = filterData.levelPosition[2];
  const int highOut = filterData.levelValue[0], midOut = filterData.levelValue[1], lowOut = filterData.levelValue[2];
  // Here x runs against the table: x = 0 writes entry 255 and x = 255 writes entry 0. Only the
  // index is mirrored, not the value.
  auto put = [&](int x, double y) {
    t[255 - x] = static_cast<unsigned char>(std::clamp(static_cast<int>(std::trunc(y)), 0, 255));
  };
  // The loops share x, each going on where the last one stopped, so every entry is written once
  // and a stretch whose end has already been passed is skipped.
  int x = 0;
  put(x++, lowOut);
  if (lowIn > 1.0)
    for (; x < 256 && x < lowIn; ++x) put(x, lowOut);
  for (; x < 127; ++x) put(x, ulGet2PointsToLineY(x, midIn, midOut, lowIn, lowOut));
  for (; x < 256 && x < highIn; ++x) put(x, ulGet2PointsToLineY(x, midIn, midOut, highIn, highOut));
  for (; x < 256; ++x) put(x, highOut);
  return 1;
}

uint32_t CLayerFilterApply::LookUpPixel(uint32_t pixel, int bitCount, int mode, const unsigned char *t) {
  if (bitCount == 8 || bitCount == 1) return t[pixel & 0xFF];
  const unsigned r = pixel & 0xFF, g = (pixel >> 8) & 0xFF, b = (pixel >> 16) & 0xFF, a = pixel >> 24;
  // Mode 1 flattens the colour onto white, looks up its grey and returns black whose alpha is the
  // inverted result. A channel of 55 at alpha 128 becomes 255 - 200 * 128 / 255 = 155. The grey
  // weights 1, 4 and 2 add up to 7, so white stays 255.
  if (mode == 1) {
    if (a == 0) return 0x00FFFFFFu;
    unsigned rr = r, gg = g, bb = b;
    if (a < 255) {
      rr = 255 - (255 - r) * a / 255;
      gg = 255 - (255 - g) * a / 255;
      bb = 255 - (255 - b) * a / 255;
    }
    const unsigned gray = (rr + 4 * gg + 2 * bb) / 7;
    return uint32_t(255 - t[gray]) << 24;
  }
  // Each channel is looked up as ink. With brightness 40, a channel of 200 is density 55, the
  // table gives 15, and the result is 240.
  const unsigned nr = 255 - t[255 - r], ng = 255 - t[255 - g], nb = 255 - t[255 - b];
  if (bitCount == 24) return pack(nr, ng, nb, 255);
  if (a == 0) return 0x00FFFFFFu;
  return pack(nr, ng, nb, a);
}

// The two unnamed integers are ignored: the source is read at the destination's own coordinates,
// so both images have to line up. An invalid table or one of another type changes nothing.
void CLayerFilterApply::ApplyLookUpTable(UCVOffscreen *destination, int x, int y, int width, int height,
                                         UCVOffscreen *source, int, int, const UCLookUpTable &table, int mode) {
  if (!table.IsValid() || table.GetTableType() != 1) return;
  Apply(destination, UCRect(x, y, x + width, y + height), source, table.Get32BitTable(), mode, 0);
}

void CLayerFilterApply::ApplyLookUpTables(UCVOffscreen *destination, int x, int y, int width, int height,
                                          UCVOffscreen *source, int, int, const UCLookUpTable *tables, int count) {
  // Passing a value through every table in turn is passing it through their composition.
  UCLookUpTable chain;
  chain.Create(1);
  for (int i = 0; i < count; ++i)
    if (tables[i].IsValid() && tables[i].GetTableType() == 1) chain.Merge(tables[i]);
  Apply(destination, UCRect(x, y, x + width, y + height), source, chain.Get32BitTable(), 0, 1);
}

// Narrows work to the selection's bounds and returns a mask if one is needed. Null does not mean
// that nothing is selected: there may be no selection, or a rectangular one that the clipping
// already expresses, unless always asks for its mask. The caller has to delete the mask only when
// owned is set.
UCVOffscreen *CLayerFilterApply::SelectionMask(UCRect &work, int always, UCVOffscreen *&owned) const {
  owned = nullptr;
  QVLayer *target = layer ? layer : (pageView ? pageView->GetCurrentLayer() : nullptr);
  CPageDocHandler *handler = pageView ? pageView->GetDocHandler() : nullptr;
  CSelectArea *selection = handler ? handler->GetSelectArea() : nullptr;
  if (ignoreSelection || !selection || !target ||
      (selection->GetState() != SELECTAREA_RECT && selection->GetState() != SELECTAREA_SHAPE))
    return nullptr;
  UCRect bounds;
  selection->GetLayerRect(bounds, target);
  work = work & bounds;
  if (!always && selection->CheckRectangular() == 1) return nullptr;
  int took = 0;
  UCVOffscreen *mask = selection->GetMaskForLayer(&took, target);
  if (took) owned = mask;
  return mask;
}

void CLayerFilterApply::Apply(UCVOffscreen *destination, const UCRect &area, UCVOffscreen *source,
                              const unsigned char *table, int mode, int chained) {
  if (!destination || !source) return;
  UCRect work = area & destination->GetRect();
  UCVOffscreen *owned = nullptr;
  UCVOffscreen *mask = SelectionMask(work, chained, owned);
  // Declared ahead of the locks, so on leaving the function the mask is unlocked first and deleted
  // afterwards.
  OffscreenPtr ownedMask(owned);
  if (work.IsRectEmpty()) return;
  const int bits = destination->GetBitCount();
  const int bytes = bits / 8;
  const bool raw = bits >= 8 && source->GetBitCount() == bits;
  // What the table makes of no ink, which decides below whether a missing source block needs work.
  const unsigned char zero = table[0];
  unsigned char inverse[256];
  for (int i = 0; i < 256; ++i) inverse[i] = static_cast<unsigned char>(255 - table[255 - i]);

  UCVOffscreenAutoLock out(destination, 1), in(source, 0), maskLock;
  if (mask) maskLock.Lock(mask, 0);
  UCTArray<tagRECT> pieces;
  destination->GetBlockArea(work, pieces, 1);
  UCProgressBar bar;
  if (showProgress) {
    UCString caption;
    if (progressTextId) ucGetStringResource()->LoadStringA(caption, int(progressTextId));
    caption += "...";
    bar.Create(pieces.GetSize(), caption.GetStr());
  }

  // The slow path, for differing depths, one-bit images and masks that cannot be read from memory.
  // Mode 1 with a mask also comes here.
  auto perPixel = [&](const UCRect &r) {
    for (int py = r.top; py < r.bottom; ++py)
      for (int px = r.left; px < r.right; ++px) {
        if (mask) {
          mask->MoveCursor(px, py);
          if (mask->Get1BitColor() != UCVOffscreen::cbNotTransmit1Bit) continue;
        }
        source->MoveCursor(px, py);
        destination->MoveCursor(px, py);
        if (bits == 8 || (bits == 1 && !chained)) {
          destination->Set8BitColor(table[source->Get8BitColor()]);
        } else if (mode == 1) {
          destination->Set32BitColor(LookUpPixel(source->Get16BitColor(), bits, 1, table));
        } else if (bits == 24) {
          destination->Set24BitColor(LookUpPixel(source->Get24BitColor(), 24, 0, table));
        } else {
          const uint32_t v = source->Get32BitColor();
          if (chained && !(v >> 24)) continue;
          destination->Set32BitColor(LookUpPixel(v, bits, 0, table));
        }
      }
  };

  // A mask in the destination's own block grid is read from its memory like the pixels.
  const bool rawMask = mask && mode != 1 && (mask->GetBitCount() == 1 || mask->GetBitCount() == 8) &&
                       mask->GetWidth() == destination->GetWidth() && mask->GetHeight() == destination->GetHeight();
  // In the raw path an 8-bit mask only selects: coverage above this threshold converts the pixel
  // fully, with no blending.
  const int maskThreshold = mask ? mask->GetMonoTransThreshold() : 0;
  // What a missing source block reads as, one block row of it.
  static unsigned char blank[UCVOffscreen::kBlockSize * 4], white[UCVOffscreen::kBlockSize * 4];
  if (!white[0]) std::fill(std::begin(white), std::end(white), 0xFF);

  for (int i = 0; i < pieces.GetSize(); ++i) {
    // Steps before any skip, so the bar still reaches the number of pieces it was created with.
    if (showProgress) bar.Step();
    const UCRect r(pieces[i]);
    if (r.IsRectEmpty()) continue;
    const bool present = source->GetBlockExist(r.left, r.top) != 0;
    // A missing source block is skipped if no ink stays no ink. Otherwise, without a mask, an
    // 8-bit destination is filled with the new value, for example 40 at brightness -40, and deeper
    // images are left alone. With a mask, an unchained pass goes on and reads the block as blank.
    if (!present) {
      if (zero == 0) continue;
      if (!mask && (chained || bits >= 8)) {
        if (bits == 8)
          for (int py = r.top; py < r.bottom; ++py) {
            destination->MoveCursor(r.left, py);
            if (unsigned char *d = destination->GetCurrentAddress()) std::fill(d, d + r.Width(), zero);
          }
        continue;
      }
      if (chained) continue;
    }
    if (!raw || (mask && !rawMask)) {
      perPixel(r);
      continue;
    }
    // Nothing of a block without mask memory is selected.
    if (mask && !mask->GetBlockExist(r.left, r.top)) continue;
    // The blocks' memory row by row.
    destination->MoveCursor(r.left, r.top);
    unsigned char *d = destination->GetCurrentAddress();
    const unsigned char *s = bits == 24 ? white : blank;
    // A stride of 0 makes every row of a missing block read the same blank row.
    int sStride = 0;
    if (present) {
      source->MoveCursor(r.left, r.top);
      s = source->GetCurrentAddress();
      sStride = source->GetBlockRowBytes();
    }
    const unsigned char *m = nullptr;
    int mStride = 0, mx = 0;
    if (mask) {
      mask->MoveCursor(r.left, r.top);
      m = mask->GetCurrentAddress();
      mStride = mask->GetBlockRowBytes();
      // The first mask byte may begin before the piece. With left = 13, mx is 5, so pixel 0 is bit
      // 2 of the first byte and pixel 3 is bit 7 of the second.
      mx = r.left & 7;
    }
    if (!s || !d || (mask && !m)) continue;
    const int dStride = destination->GetBlockRowBytes();
    const int w = r.Width();
    const int maskBits = mask ? mask->GetBitCount() : 0;
    unsigned char sel[UCVOffscreen::kBlockSize];
    for (int py = r.top; py < r.bottom; ++py, s += sStride, d += dStride, m += mStride) {
      if (mask) {
        if (maskBits == 1)
          for (int k = 0; k < w; ++k) sel[k] = (m[(mx + k) >> 3] >> (7 - ((mx + k) & 7))) & 1;
        else
          for (int k = 0; k < w; ++k) sel[k] = m[k] > maskThreshold;
      }
      const unsigned char *only = mask ? sel : nullptr;
      if (mode == 1) {
        for (int k = 0; k < w; ++k)
          if (!only || only[k]) inkRaw(d + k * bytes, s + k * bytes, bytes, chained, table);
        continue;
      }
      switch (bytes) {
        case 1: rowThrough<1>(d, s, w, only, chained, table, inverse); break;
        case 2: rowThrough<2>(d, s, w, only, chained, table, inverse); break;
        case 3: rowThrough<3>(d, s, w, only, chained, table, inverse); break;
        default: rowThrough<4>(d, s, w, only, chained, table, inverse);
      }
    }
  }
}

// Resamples in two passes through an 8-bit work image, widths first: 100 x 50 to 200 x 25 goes by
// way of 200 x 50. Sizes below 1 are ignored, but a work image that cannot be created raises an
// error.
void CLayerFilterApply::ResampleCubic(UCVOffscreen *destination, int dx, int dy, int dw, int dh, UCVOffscreen *source,
                                      int sx, int sy, int sw, int sh) {
  if (!destination || !source || dw < 1 || dh < 1 || sw < 1 || sh < 1) return;
  OffscreenPtr work(UCVOffscreen::CreateOffscreen(8));
  if (!work) ucThrowError(8);
  work->Create(source->GetVirtualMemory(), dw, sh, source->GetResolution());
  ResampleRowsCubic(work.get(), 0, 0, dw, source, sx, sy, sw, sh);
  ResampleColumnsCubic(destination, dx, dy, dh, work.get(), 0, 0, dw, sh);
}

void CLayerFilterApply::ResampleColumnsCubic(UCVOffscreen *destination, int dx, int dy, int dh, UCVOffscreen *source,
                                             int sx, int sy, int w, int sh) {
  if (!destination || !source || dh < 1 || w < 1 || sh < 1) return;
  // The first and last rows map onto each other exactly. From 5 rows to 9 the step is 0.5, so row
  // 3 lies at 1.5 and draws on source rows 0 to 3. A single output row takes position 0 and avoids
  // the division by zero.
  const double s = dh > 1 ? double(sh - 1) / double(dh - 1) : 0.0;
  UCVOffscreenAutoLock in(source, 0), out(destination, 1);
  std::vector<unsigned char> rows[4], result(static_cast<size_t>(w));
  for (auto &row : rows) row.resize(size_t(w));
  for (int y = 0; y < dh; ++y) {
    const double p = y * s;
    const int m = static_cast<int>(std::floor(p));
    int32_t c[4];
    CubicWeights(p - m + 1, c);
    // At the edges the outermost row is repeated: for position 0 the rows -1, 0, 1, 2 become 0, 0,
    // 1, 2.
    for (int k = 0; k < 4; ++k) ReadRow8(source, sx, sy + std::clamp(m - 1 + k, 0, sh - 1), w, rows[k].data());
    for (int x = 0; x < w; ++x) {
      // The sum carries 20 fraction bits and starts at one half for rounding. It is clamped to
      // 0..255 before the shift, so a sum beyond that range cannot wrap in the byte.
      int64_t v = 0x80000;
      for (int k = 0; k < 4; ++k) v += int64_t(c[k]) * rows[k][size_t(x)];
      result[size_t(x)] = static_cast<unsigned char>(std::clamp<int64_t>(v, 0, 0xFF00000) >> 20);
    }
    WriteRow8(destination, dx, dy + y, w, result.data());
  }
}
