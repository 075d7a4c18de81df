/*
 * Moves pixels between a host's tiled offscreens and plain memory, and builds halftone threshold
 * masks. A QVFPBlock locks one tile and exposes it as a raster; QVFPOffscreenImage gathers the
 * tiles into one image, while QVFPBlockImage gives a filter one tile with at least a byte per
 * pixel and packs 1 and 2 bit results back through GetBlock. SetBlock must therefore come before
 * the cursor is used, and GetBlock after the edits. Apart from that, QVFPHalfToneSel turns screen
 * settings into a table in SetParam, which GetMask then repeats over a requested rectangle.
 */
#include "core/plugins/qvfpraster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Unpacked pixels for each possible source byte, leftmost pixel in the high bits: 0xA0 gives 1 0 1
// 0 0 0 0 0 in one, and 0x1B gives 0 1 2 3 in two.
struct ExpandTables {
  unsigned char one[256][8];
  unsigned char two[256][4];
  ExpandTables() {
    for (int v = 0; v < 256; ++v) {
      for (int b = 0; b < 8; ++b) one[v][b] = static_cast<unsigned char>((v >> (7 - b)) & 1);
      for (int b = 0; b < 4; ++b) two[v][b] = static_cast<unsigned char>((v >> (6 - 2 * b)) & 3);
    }
  }
};

const ExpandTables &Tables() {
  // Built on the first call, and initialized only once even when threads race for it.
  static const ExpandTables tables;
  return tables;
}

// Rounds up to whole bytes: 10 pixels of 1 bit take 2. The product is 64-bit, as width times 32
// can pass the int range.
int32_t RowBytes(int32_t width, int32_t bits) { return static_cast<int32_t>((int64_t(width) * bits + 7) / 8); }

}  // namespace

// ---- rasters --------------------------------------------------------------------------------------

void QVFPRaster::Init() { Tables(); }

// Stores the pointer without taking ownership; whoever supplies the pixels must keep them alive as
// long as the raster is used.
void QVFPRaster::SetRaster(unsigned char *data, int32_t width, int32_t height, int32_t pitch, int32_t bits) {
  m_data = data;
  m_width = width;
  m_height = height;
  m_pitch = pitch;
  m_bits = bits;
}

uint32_t QVFPRaster::Get32BitColor(int32_t x, int32_t y) const {
  uint32_t v;
  // memcpy because the pixel address need not be aligned for a uint32_t.
  std::memcpy(&v, GetLine(y) + static_cast<intptr_t>(x) * 4, 4);
  return v;
}

void QVFPRaster::Clear() {
  if (!m_data) return;
  if (m_bits == 1 || m_bits == 2 || m_bits == 8 || m_bits == 24) {
    // Blank is 0 up to 8 bits, 255 in each byte at 24 bits, and 0x00FFFFFF at 32, whose top byte
    // stays 0. Other depths are left untouched.
    const unsigned char fill = m_bits == 24 ? 255 : 0;
    for (int32_t y = 0; y < m_height; ++y) std::memset(GetLine(y), fill, static_cast<size_t>(m_pitch));
  } else if (m_bits == 32) {
    const uint32_t white = 0x00FFFFFF;
    for (int32_t y = 0; y < m_height; ++y) {
      unsigned char *row = GetLine(y);
      for (int32_t x = 0; x < m_width; ++x) std::memcpy(row + x * 4, &white, 4);
    }
  }
}

void QVFPRaster::Copy(int32_t x, int32_t y, const QVFPRaster &source, int32_t sx, int32_t sy, int32_t width,
                      int32_t height) {
  if (!m_data || source.IsEmpty() || width <= 0 || height <= 0) return;
  // Counted in the source's depth with no conversion, so both rasters should have the same one.
  // Nothing is clipped either: the rectangle must lie inside both.
  const int32_t n = RowBytes(width, source.m_bits);
  unsigned char *to = GetLine(x, y);
  const unsigned char *from = source.GetLine(sx, sy);
  // Equal pitches without padding make the rows contiguous, so one copy covers them all.
  if (m_pitch == n && source.m_pitch == n) {
    std::memcpy(to, from, static_cast<size_t>(n) * height);
    return;
  }
  for (int32_t r = 0; r < height; ++r, to += m_pitch, from += source.m_pitch) std::memcpy(to, from, static_cast<size_t>(n));
}

void QVFPRaster::ExpandBit(int32_t x, int32_t y, const QVFPRaster &source, int32_t sx, int32_t sy, int32_t width,
                           int32_t height) {
  const int32_t bits = source.m_bits;
  if (!m_data || source.IsEmpty() || (bits != 1 && bits != 2) || width <= 0 || height <= 0) return;
  const int32_t perByte = 8 / bits;
  for (int32_t r = 0; r < height; ++r) {
    // The destination is addressed at one byte per pixel, whatever its recorded depth.
    unsigned char *to = GetLine(y + r) + x;
    const unsigned char *from = source.GetLine(sy + r);
    int32_t i = 0;
    // Whole source bytes through the tables, the ends pixel by pixel.
    if ((sx % perByte) == 0) {
      // For 20 pixels of 1 bit starting at sx 8, two source bytes give 16 pixels and the loop
      // below does the last 4. An sx inside a byte sends the whole row through that loop.
      const int32_t whole = width / perByte;
      if (bits == 1)
        Expand1Bit(to, from + sx / 8, whole);
      else
        Expand2Bit(to, from + sx / 4, whole);
      i = whole * perByte;
    }
    for (; i < width; ++i) {
      const int32_t px = sx + i;
      to[i] = bits == 1 ? static_cast<unsigned char>((from[px / 8] >> (7 - px % 8)) & 1)
                        : static_cast<unsigned char>((from[px / 4] >> (6 - 2 * (px % 4))) & 3);
    }
  }
}

void QVFPRaster::CompressBit(int32_t x, int32_t y, const QVFPRaster &source, int32_t sx, int32_t sy, int32_t width,
                             int32_t height) {
  if (!m_data || source.IsEmpty() || (m_bits != 1 && m_bits != 2) || width <= 0 || height <= 0) return;
  const int32_t perByte = 8 / m_bits;
  for (int32_t r = 0; r < height; ++r) {
    unsigned char *to = GetLine(y + r);
    const unsigned char *from = source.GetLine(sy + r) + sx;
    int32_t i = 0;
    // Here the destination column decides, since whole bytes can be stored only from a byte
    // boundary; the source has a byte per pixel and can start anywhere.
    if ((x % perByte) == 0) {
      const int32_t whole = width / perByte;
      if (m_bits == 1)
        Compress1Bit(to + x / 8, from, whole);
      else
        Compress2Bit(to + x / 4, from, whole);
      i = whole * perByte;
    }
    for (; i < width; ++i) {
      const int32_t px = x + i;
      if (m_bits == 1) {
        const int shift = 7 - px % 8;
        // Only the pixel's own bits are replaced, which keeps neighbours outside the rectangle.
        // Pixel 10 is bit 5 of byte 1.
        to[px / 8] = static_cast<unsigned char>((to[px / 8] & ~(1 << shift)) | ((from[i] & 1) << shift));
      } else {
        const int shift = 6 - 2 * (px % 4);
        to[px / 4] = static_cast<unsigned char>((to[px / 4] & ~(3 << shift)) | ((from[i] & 3) << shift));
      }
    }
  }
}

void QVFPRaster::Expand1Bit(unsigned char *destination, const unsigned char *source, int32_t bytes) {
  const ExpandTables &t = Tables();
  for (int32_t i = 0; i < bytes; ++i) std::memcpy(destination + i * 8, t.one[source[i]], 8);
}

void QVFPRaster::Expand2Bit(unsigned char *destination, const unsigned char *source, int32_t bytes) {
  const ExpandTables &t = Tables();
  for (int32_t i = 0; i < bytes; ++i) std::memcpy(destination + i * 4, t.two[source[i]], 4);
}

void QVFPRaster::Compress1Bit(unsigned char *destination, const unsigned char *source, int32_t destinationBytes) {
  for (int32_t i = 0; i < destinationBytes; ++i, source += 8) {
    unsigned v = 0;
    // The first of 8 pixels ends in the top bit. Only the low bit of each source byte counts, so
    // 255 packs as 1 and 2 as 0.
    for (int b = 0; b < 8; ++b) v = v << 1 | (source[b] & 1);
    destination[i] = static_cast<unsigned char>(v);
  }
}

void QVFPRaster::Compress2Bit(unsigned char *destination, const unsigned char *source, int32_t destinationBytes) {
  for (int32_t i = 0; i < destinationBytes; ++i, source += 4) {
    unsigned v = 0;
    for (int b = 0; b < 4; ++b) v = v << 2 | (source[b] & 3);
    destination[i] = static_cast<unsigned char>(v);
  }
}

QVFPRasterImage::QVFPRasterImage(const QVFPRasterImage &other) : QVFPRaster(other), m_pixels(other.m_pixels) {
  // The base copy still points at the other image's pixels; this aims it at the deep copy.
  SetRaster(m_pixels.GetData(), other.GetWidth(), other.GetHeight(), other.GetPitch(), other.GetBitCount());
}

QVFPRasterImage &QVFPRasterImage::operator=(const QVFPRasterImage &other) {
  if (this == &other) return *this;
  m_pixels = other.m_pixels;
  SetRaster(m_pixels.GetData(), other.GetWidth(), other.GetHeight(), other.GetPitch(), other.GetBitCount());
  return *this;
}

void QVFPRasterImage::SetSize(int32_t width, int32_t height, int32_t bits) {
  // Emptied first, so a failure below leaves an empty image and no pointer to freed pixels.
  m_pixels.Empty();
  SetRaster(nullptr, 0, 0, 0, 0);
  if (width <= 0 || height <= 0 || bits <= 0) return;
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 15 bytes and get a pitch of 16.
  const int64_t pitch = ((int64_t(width) * bits + 7) / 8 + 3) & ~int64_t(3);
  const int64_t total = pitch * height;
  // Checked in 64 bits, before the total is narrowed to the 32-bit size that SetSize takes.
  if (total <= 0 || total > INT32_MAX) QVFPError::Throw(1);
  m_pixels.SetSize(static_cast<int32_t>(total));
  SetRaster(m_pixels.GetData(), width, height, static_cast<int32_t>(pitch), bits);
}

// ---- host offscreens in memory ----------------------------------------------------------------------

void QVFPOffscreenImage::Create(QVFPOffscreen &offscreen, int expand) {
  SetSize(0, 0, 0);
  if (!offscreen.IsAttachOffscreen()) return;
  const int32_t bw = offscreen.GetBlockWidth(), bh = offscreen.GetBlockHeight();
  if (bw <= 0 || bh <= 0) return;
  // Rounded up to whole tiles, as edge tiles are copied at full size: a width of 100 with 64-pixel
  // tiles gives 128.
  const int32_t width = bw * ((offscreen.GetWidth() + bw - 1) / bw);
  const int32_t height = bh * ((offscreen.GetHeight() + bh - 1) / bh);
  const int32_t bits = offscreen.GetBitCount();
  const bool widen = expand && bits < 8;
  SetSize(width, height, widen ? 8 : bits);
  // Tiles that are skipped below stay blank.
  Clear();
  const int32_t count = offscreen.GetBlockCount();
  for (int32_t i = 0; i < count; ++i) {
    // Locked for reading and released at the end of each pass, so one tile is held at a time.
    QVFPBlock block(offscreen, i, 0);
    if (!block.IsBlock()) continue;
    const RECT &r = block.GetBlockRect();
    if (widen)
      ExpandBit(r.left, r.top, block, 0, 0, block.GetWidth(), block.GetHeight());
    else
      Copy(r.left, r.top, block, 0, 0, block.GetWidth(), block.GetHeight());
  }
}

QVFPBlock::QVFPBlock(QVFPOffscreen &offscreen, int32_t index, int write) : m_offscreen(offscreen) {
  if (!offscreen.IsAttachOffscreen()) return;
  // The address is asked for only after locking. The earlier mode is kept and put back by the
  // destructor, so nested blocks on one offscreen should end in reverse order.
  m_previousMode = offscreen.LockOffscreen(write);
  offscreen.GetBlockRect(&m_rect, index);
  SetRaster(offscreen.GetBlockAddress(&m_rect), offscreen.GetBlockWidth(), offscreen.GetBlockHeight(),
            offscreen.GetBlockRowBytes(), offscreen.GetBitCount());
}

QVFPBlock::~QVFPBlock() {
  if (m_offscreen.IsAttachOffscreen()) m_offscreen.SetLockMode(m_previousMode);
}

// ---- the block working image ----------------------------------------------------------------------

QVFPBlockImage::QVFPBlockImage(const QVFPBlockImage &other)
    : QVFPRaster(other), m_work(other.m_work), m_filter(other.m_filter), m_row(other.m_row), m_cursor(other.m_cursor),
      m_cursorPitch(other.m_cursorPitch), m_bytesPerPixel(other.m_bytesPerPixel), m_blockBits(other.m_blockBits) {
  Rebase(other);
}

QVFPBlockImage &QVFPBlockImage::operator=(const QVFPBlockImage &other) {
  if (this == &other) return *this;
  QVFPRaster::operator=(other);
  m_work = other.m_work;
  m_filter = other.m_filter;
  m_row = other.m_row;
  m_cursor = other.m_cursor;
  m_cursorPitch = other.m_cursorPitch;
  m_bytesPerPixel = other.m_bytesPerPixel;
  m_blockBits = other.m_blockBits;
  Rebase(other);
  return *this;
}

// Pointers into the source's work buffer point into this one's.
void QVFPBlockImage::Rebase(const QVFPBlockImage &other) {
  const unsigned char *base = other.m_work.GetData();
  if (!base) return;
  // Pointers outside the work buffer, such as those into a host tile, stay as they are and the two
  // images share those pixels.
  const auto inside = [&](const unsigned char *p) { return p >= base && p < base + other.m_work.GetSize(); };
  unsigned char *mine = m_work.GetData();
  if (inside(GetOrigin())) SetRaster(mine + (GetOrigin() - base), GetWidth(), GetHeight(), GetPitch(), GetBitCount());
  if (inside(m_row)) m_row = mine + (m_row - base);
  if (inside(m_cursor)) m_cursor = mine + (m_cursor - base);
}

void QVFPBlockImage::SetBlock(const QVFPBlock &block, const RECT &filter, int expand) {
  const int32_t bits = block.GetBitCount();
  // At 8 bits and more the raster is the tile itself, so edits reach the host's memory at once and
  // depend on the block staying locked.
  if (block.IsBlock() && bits >= 8) {
    SetRaster(block.GetOrigin(), block.GetWidth(), block.GetHeight(), block.GetPitch(), bits);
  } else {
    constexpr int32_t kWorkBytes = 1048576;
    // Allocated on first need and kept for later tiles. The check below refuses larger ones: 1024
    // by 1024 at 8 bits fits exactly.
    if (m_work.IsEmpty()) m_work.SetSize(kWorkBytes);
    const int32_t workBits = std::max(bits, 8);
    const int32_t pitch = RowBytes(block.GetWidth(), workBits);
    if (int64_t(pitch) * block.GetHeight() > m_work.GetSize()) QVFPError::Throw(1);
    SetRaster(m_work.GetData(), block.GetWidth(), block.GetHeight(), pitch, workBits);
    // A missing tile, or one not to be expanded, starts as zeros, so the caller still has a
    // full-size area to work on.
    if (block.IsBlock() && expand)
      ExpandBit(0, 0, block, 0, 0, block.GetWidth(), block.GetHeight());
    else
      QVFPMemory::Clear(m_work.GetData(), 0, pitch * block.GetHeight());
  }
  m_filter = filter;
  const RECT &b = block.GetBlockRect();
  m_cursorPitch = GetPitch();
  // The cursor starts at the filter rectangle's corner within the tile. With filter.left 260, tile
  // left 256 and 24 bits, that is 4 * 24 / 8 = 12 bytes in. The corner must lie inside the tile,
  // as it is not clipped.
  m_row = GetOrigin() + static_cast<intptr_t>(filter.top - b.top) * GetPitch() +
          static_cast<intptr_t>(filter.left - b.left) * GetBitCount() / 8;
  m_cursor = m_row;
  m_bytesPerPixel = GetBitCount() / 8;
  // The tile's own depth, which can be 1 or 2 while the raster says 8.
  m_blockBits = bits;
}

void QVFPBlockImage::GetBlock(QVFPBlock &block) const {
  // Deeper tiles were edited in place, so only 1 and 2 bit ones need packing back.
  if ((block.GetBitCount() != 1 && block.GetBitCount() != 2) || !block.IsBlock()) return;
  block.CompressBit(0, 0, *this, 0, 0, block.GetWidth(), block.GetHeight());
}

uint32_t QVFPBlockImage::GetDWORD() const {
  uint32_t v;
  std::memcpy(&v, m_cursor, 4);
  return v;
}

void QVFPBlockImage::SetDWORD(uint32_t value) { std::memcpy(m_cursor, &value, 4); }

// ---- halftone screens -----------------------------------------------------------------------------

namespace {

constexpr int kGrid = 512;

// Floor division for a positive divisor.
int64_t FloorDiv(int64_t a, int64_t n) { return a >= 0 ? a / n : -((-a + n - 1) / n); }

int64_t Spot(int32_t type, double u, double v) {
  // Keeps the fraction in 16 bits. Masking wraps negatives into the cell: -0.25 is -16384 and
  // becomes 49152, or 0.75.
  const int64_t U = static_cast<int64_t>(std::trunc(u * 65536.0)) & 0xFFFF;
  const int64_t V = static_cast<int64_t>(std::trunc(v * 65536.0)) & 0xFFFF;
  const int64_t du = std::llabs(U - 32768), dv = std::llabs(V - 32768);
  switch (type) {
    case HALFTONE_ROUND_DOT: {
      // The angle is only a tie-break: U and V are not negative, so it stays within 0 to 256, far
      // below the steps of the main term.
      const auto a = static_cast<int64_t>(std::atan2(static_cast<double>(V), static_cast<double>(U)) * 512.0 / M_PI);
      if (du + dv == 32768) return a;
      const double h = dv / 32768.0, l = du / 32768.0;
      // Inside the diamond the value is positive and peaks at the centre; outside it is negative
      // and lowest at the corners. Sorted upwards, pixels therefore run from the corners through
      // the diamond's edge to the centre.
      if (du + dv < 32768) return a + static_cast<int64_t>(65536.0 * 2000.0 * (3.0 - (h * h + l * l)));
      return a + static_cast<int64_t>(65536.0 * 2000.0 * ((1 - h) * (1 - h) + (1 - l) * (1 - l) - 3.0));
    }
    case HALFTONE_LINE:
      // Distance from the middle row dominates: one step of dv adds 256, while the position along
      // the line adds at most 128.
      return (dv << 8) + (U < 32768 ? U / 256 : (65536 - U) / 256);
    case HALFTONE_SQUARE_DOT: {
      const int64_t m = std::min(U, V), M = std::max(U, V);
      // Lowest where the smaller coordinate is largest, so the order starts at the far corner and
      // ends along the two sides through the origin.
      return 65535 - (m << 8) - (M < 32768 ? M / 256 : (65536 - M) / 256);
    }
    default:
      // With all values equal, the stable sort keeps scan order.
      return 0;
  }
}

}  // namespace

// One halftone cell and its thresholds. The cell is the square spanned by (vx, vy) and (-vy, vx),
// so n, the squared side, is also its pixel count. Both dither and threshold are 16.16 values,
// added together in GetMask.
struct QVFPHalfToneSel::Screen {
  int32_t vx = 0, vy = 0;
  int64_t n = 1;
  uint32_t dither[16][16] = {};
  // The cell's box in grid coordinates and each of its rows' x span (first > last: none).
  int32_t left = 0, top = 0, right = -1, bottom = -1;
  std::vector<int32_t> first, last;
  std::vector<uint32_t> threshold = std::vector<uint32_t>(size_t(kGrid) * kGrid, 0);
  int32_t builds = 0;

  void Build(int32_t type, double a, double b, double c);
};

void QVFPHalfToneSel::Screen::Build(int32_t type, double a, double b, double c) {
  ++builds;
  std::fill(threshold.begin(), threshold.end(), 0u);
  std::memset(dither, 0, sizeof dither);
  // The side in pixels. At most 300 keeps a cell at any angle within about 424 pixels each way,
  // inside the 512 grid and the threshold table.
  const double d = std::clamp(a / std::max(b, 1.0), 1.0, 300.0);
  const double theta = c * 3.141592 / 180.0;
  // Rounding to whole pixels lets identical cells tile the plane. A side of 8 at 45 degrees gives
  // (6, 6), so n is 72 and not 64.
  vx = static_cast<int32_t>(std::round(std::cos(theta) * d));
  vy = static_cast<int32_t>(std::round(std::sin(theta) * d));
  n = int64_t(vx) * vx + int64_t(vy) * vy;
  if (n == 0) {
    vx = 1;
    n = 1;
  }
  const double ll = static_cast<double>(n);  // L * L
  // Shifts only where the spot function is sampled; membership of the cell is tested on unshifted
  // integers, so the pixel set is the same.
  const double o = type == HALFTONE_ROUND_DOT ? 0.01 : 0.0;

  struct Point {
    int32_t x, y;
    int64_t s;
  };
  std::vector<Point> points;
  std::vector<int32_t> rowFirst(2 * kGrid, INT32_MAX), rowLast(2 * kGrid, INT32_MIN);
  left = top = INT32_MAX;
  right = bottom = INT32_MIN;
  for (int32_t y = -kGrid; y < kGrid; ++y)
    for (int32_t x = -kGrid; x < kGrid; ++x) {
      // A pixel belongs when both of its cell indices are 0. Flooring makes the test half-open, so
      // neighbouring cells neither overlap nor leave gaps.
      if (FloorDiv(int64_t(x) * vx + int64_t(y) * vy, n) != 0 || FloorDiv(int64_t(y) * vx - int64_t(x) * vy, n) != 0)
        continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
      // The cell is convex, so first and last describe a row completely.
      rowFirst[y + kGrid] = std::min(rowFirst[y + kGrid], x);
      rowLast[y + kGrid] = std::max(rowLast[y + kGrid], x);
      const double u = ((x + o) * vx + (y + o) * vy) / ll;
      const double v = ((y + o) * vx - (x + o) * vy) / ll;
      points.push_back({x, y, Spot(type, u, v)});
    }
  first.assign(static_cast<size_t>(std::max(bottom - top + 1, 0)), 0);
  last.assign(first.size(), -1);
  for (size_t r = 0; r < first.size(); ++r) {
    first[r] = rowFirst[static_cast<size_t>(top + kGrid) + r];
    last[r] = rowLast[static_cast<size_t>(top + kGrid) + r];
  }
  // Stable, so pixels of equal value keep scan order and the table is the same on each build.
  std::stable_sort(points.begin(), points.end(), [](const Point &p, const Point &q) { return p.s < q.s; });
  const auto count = static_cast<int64_t>(points.size());
  for (int64_t i = 0; i < count; ++i) {
    const Point &p = points[static_cast<size_t>(i)];
    // Ranks are spread evenly from 1.0 to just below 256.0. With 64 pixels the first gets 1.0 and
    // the last 63 / 64 * 255 + 1, about 252.
    const double t = static_cast<double>(i) / static_cast<double>(count) * 255.0 * 65536.0 + 65536.0;
    threshold[static_cast<size_t>(p.y - top) * kGrid + static_cast<size_t>(p.x - left)] = static_cast<uint32_t>(t);
  }
  // The gap between two neighbouring thresholds. The dither adds less than one gap, so the sum
  // stays below 256.0 and the mask byte cannot wrap.
  const uint64_t step = count ? 0xFF0000u / static_cast<uint64_t>(count) : 0;
  // Places k in a 16 by 16 ordered pattern. The lowest bit pair moves by 8, the next by 4, so
  // successive values land far apart: 0 at row 0, column 0, then 1 at 8, 8 and 2 at 0, 8. Each
  // position gets one value.
  for (uint32_t k = 0; k < 256; ++k) {
    int row = 0, col = 0;
    for (int level = 0; level < 4; ++level) {
      const int off = 8 >> level;
      switch ((k >> (2 * level)) & 3) {
        case 1:
          row += off, col += off;
          break;
        case 2:
          col += off;
          break;
        case 3:
          row += off;
          break;
        default:
          break;
      }
    }
    dither[row][col] = static_cast<uint32_t>(k * step / 256);
  }
}

void QVFPHalfToneSel::SetParam(int32_t type, double resolution, double ruling, double angle) {
  // Building scans the whole grid and sorts, so unchanged settings return at once.
  const bool same = m_screen && type == m_type && resolution == m_resolution && ruling == m_ruling && angle == m_angle;
  if (same) return;
  // A table shared with a copy stays the copy's.
  if (!m_screen || m_screen.use_count() > 1) {
    // Carried over so the count goes on rising across a replaced table.
    const int32_t builds = m_screen ? m_screen->builds : 0;
    try {
      m_screen = std::make_shared<Screen>();
    } catch (const std::bad_alloc &) {
      QVFPError::Throw(1);
    }
    m_screen->builds = builds;
  }
  m_type = type;
  m_resolution = resolution;
  m_ruling = ruling;
  m_angle = angle;
  m_screen->Build(type, resolution, ruling, angle);
}

int32_t QVFPHalfToneSel::GetBuildCount() const { return m_screen ? m_screen->builds : 0; }

void QVFPHalfToneSel::GetMask(unsigned char *buffer, int32_t pitch, int32_t x0, int32_t y0, int32_t width,
                              int32_t height) const {
  if (!buffer || width <= 0 || height <= 0) return;
  // Clears pitch * height bytes, so the buffer must hold the last row's padding too. Without a
  // screen the mask stays 0.
  std::memset(buffer, 0, static_cast<size_t>(height) * static_cast<size_t>(pitch));
  if (!m_screen || m_screen->first.empty()) return;
  const Screen &s = *m_screen;
  // Cell indices are linear in x and y, so their extremes over the rectangle occur at its corners.
  const int64_t cornersX[4] = {x0, x0 + width, x0, x0 + width}, cornersY[4] = {y0, y0, y0 + height, y0 + height};
  int64_t f0 = INT64_MAX, f1 = INT64_MIN, i0 = INT64_MAX, i1 = INT64_MIN;
  for (int k = 0; k < 4; ++k) {
    const int64_t f = FloorDiv(cornersX[k] * s.vx + cornersY[k] * s.vy, s.n);
    const int64_t i = FloorDiv(cornersY[k] * s.vx - cornersX[k] * s.vy, s.n);
    f0 = std::min(f0, f), f1 = std::max(f1, f), i0 = std::min(i0, i), i1 = std::max(i1, i);
  }
  const int32_t rows = static_cast<int32_t>(s.first.size());
  for (int64_t i = i0; i <= i1; ++i)
    for (int64_t f = f0; f <= f1; ++f) {
      // The cell's origin in absolute coordinates: with (6, 6), f = 1 and i = 0 start at 6, 6.
      // Because positions are absolute, masks of adjoining rectangles fit together without a seam.
      const int64_t X = f * s.vx - i * s.vy, Y = f * s.vy + i * s.vx;
      // The second modulo brings negative cell indices into 0 to 15.
      const uint32_t dot = s.dither[((i % 16) + 16) % 16][((f % 16) + 16) % 16];
      for (int32_t r = 0; r < rows; ++r) {
        const int64_t y = Y + s.top + r;
        if (y < y0 || y >= int64_t(y0) + height) continue;
        unsigned char *line = buffer + (y - y0) * pitch;
        // The span is cut to the rectangle in 64 bits; a row without pixels has first above last
        // and is skipped.
        const int64_t from = std::max<int64_t>(X + s.first[static_cast<size_t>(r)], x0);
        const int64_t to = std::min<int64_t>(X + s.last[static_cast<size_t>(r)], int64_t(x0) + width - 1);
        const uint32_t *t = s.threshold.data() + static_cast<size_t>(r) * kGrid;
        for (int64_t x = from; x <= to; ++x)
          line[x - x0] = static_cast<unsigned char>((dot + t[x - X - s.left]) >> 16);
      }
    }
}
