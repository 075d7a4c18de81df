/*
 * Draws a stored vector drawing of either of two formats into a bitmap layer. FileConvertToRaster
 * opens the drawing, picks the format by the version word at byte 12 and closes the drawing again.
 * The first format is a tree of chunks drawn as they are read; the second is one zlib stream of
 * parallel sections, loaded into tables indexed by stroke before RenderV2 draws. Both pass strokes
 * through m_sampler in a fixed order (start, pressures, sync, curve sampling, DrawCurves, end).
 * Bytes are consumed through Take, which throws at the end of the data, so the cursor must stay
 * exactly in step with the layout.
 */
#include "core/legacy/qvvectorfileconv.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/base/ucexception.h"
#include "common/archive/uczlib.h"
#include "core/layers/qvbitmaplayer.h"

namespace {

// Takes the place of the running index on a stroke's last sample, in both formats.
constexpr int32_t kLast = QVVSAMPLE_LAST_INDEX;
constexpr double kUnits = QVVECTOR_UNITS_PER_INCH;
constexpr uint32_t kBadBlock = 0x2001000B;
// Header chunks nest; deeper than this the block is not a drawing.
constexpr int kMaxDepth = 64;

// Compares n with the bytes left instead of forming cursor + n, which a huge n would carry past
// the buffer. The cursor moves only when the check passes, and a cursor already beyond end is
// refused too.
const unsigned char *Take(const unsigned char *&cursor, const unsigned char *end, uint32_t n) {
  if (!cursor || !end || end < cursor || static_cast<size_t>(end - cursor) < n) ucThrowError(kBadBlock);
  const unsigned char *at = cursor;
  cursor += n;
  return at;
}

uint32_t Le32(const unsigned char *p) {
  // The casts come before the shifts: a byte of 128 or more shifted by 24 as a plain int would
  // overflow.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float LeFloat(const unsigned char *p) {
  const uint32_t bits = Le32(p);
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// A count of items of that many bytes each, none of which may lie past the end.
uint32_t ReadCount(const unsigned char *&cursor, const unsigned char *end, uint32_t itemBytes) {
  const uint32_t n = Le32(Take(cursor, end, 4));
  // itemBytes is the least an item can take, not always its full size: a stroke list passes 4
  // because a stroke has at least its own count. A damaged count therefore fails here, before a
  // loop runs on it.
  if (itemBytes && n > static_cast<size_t>(end - cursor) / itemBytes) ucThrowError(kBadBlock);
  return n;
}

int32_t ReadINT32(const unsigned char *&cursor, const unsigned char *end) {
  return static_cast<int32_t>(Le32(Take(cursor, end, 4)));
}

void Skip(const unsigned char *&cursor, const unsigned char *end, uint32_t n) { Take(cursor, end, n); }

int32_t Trunc(double v) { return QVVectorMath::TruncInt(v); }

}  // namespace

void QVVectorFileConv::Init() {
  if (m_init) return;
  m_db.Init();
  m_draw.Init();
  m_sampler.Init();
  // Runs before m_init is set and again at the start of a conversion, so tables from an earlier
  // block never mix with the next one's.
  Cleanup();
  m_init = 1;
}

// Clearing leaves the vectors their capacity for the next conversion; Release is what asks for the
// memory back.
void QVVectorFileConv::Cleanup() {
  m_pos.clear();
  m_prs.clear();
  m_heads.clear();
  m_ctl.clear();
  m_scales.clear();
  m_penHeads.clear();
  m_poly.clear();
  m_sampler.Cleanup();
}

void QVVectorFileConv::Release() {
  if (!m_init) return;
  m_draw.Release();
  m_sampler.Release();
  m_db.Release();
  Cleanup();
  m_pos.shrink_to_fit();
  m_ctl.shrink_to_fit();
  m_scales.shrink_to_fit();
  m_poly.shrink_to_fit();
  m_init = 0;
}

// Takes points in inches and gives the largest absolute x or y in vector units, so it is half the
// side of a square about the origin, not a true radius: (0.01, -0.02) gives about 96 at 4800 units
// per inch. No points give -1.
float QVVectorFileConv::GetPenHeadRadius(const tagPOINTF *points, int n) {
  if (n <= 0) return -1;
  float r = 0;
  for (int i = 0; i < n; ++i)
    r = std::max({r, static_cast<float>(std::fabs(points[i].x * kUnits)), static_cast<float>(std::fabs(points[i].y * kUnits))});
  return r;
}

// Scales the outline so that its largest coordinate lands near 30, the unit _VBIGPENHEAD expects,
// and keeps the real extent in size. With r = 48 units, a vertex at 0.005 inch (24 units) becomes
// about 15. Vertices after the 32nd are dropped.
int QVVectorFileConv::MakePenHead(const tagPOINTF *points, int n, _VBIGPENHEAD &out) {
  out = _VBIGPENHEAD{};
  out.kind = 2;
  out.flatness = 1;
  n = std::min(n, 32);
  const float r = GetPenHeadRadius(points, n);
  // Written as a negated comparison so that r = -1 and r = 0 both fail, ahead of the divisions by
  // r. The caller then holds a head with count and size 0.
  if (!(r > 0) || !std::isfinite(r)) return 0;
  out.size = r;
  out.count = static_cast<int16_t>(n);
  for (int i = 0; i < n; ++i) {
    out.vertex[i][0] = static_cast<int16_t>(Trunc(points[i].x / r * kUnits * 30));
    out.vertex[i][1] = static_cast<int16_t>(Trunc(points[i].y / r * kUnits * 30));
  }
  return 1;
}

// The file's top byte is dropped and replaced by 255, so a colour is either fully opaque or 0.
// With m_whiteTransparent set, 0x12FFFFFF first becomes 0xFFFFFFFF and then 0.
uint32_t QVVectorFileConv::StrokeColour(uint32_t colour, bool transparent) const {
  if (transparent) return 0;
  const uint32_t c = (colour & 0x00FFFFFFu) | 0xFF000000u;
  return m_whiteTransparent && c == 0xFFFFFFFFu ? 0 : c;
}

void QVVectorFileConv::FileConvertToRaster(const unsigned char *block, uint32_t size, const UCRect &rect,
                                           QVBitmapLayer *layer, int whiteTransparent) {
  if (!block || !layer || !layer->GetOffscreenImage()) return;
  Init();
  Cleanup();
  SetLayerObject(layer);
  m_db.SetLayerObject(layer);
  m_draw.SetLayerObject(layer);
  m_sampler.SetLayerObject(layer);
  m_whiteTransparent = whiteTransparent;
  const tagRECT clip{rect.left, rect.top, rect.right, rect.bottom};
  if (!m_draw.BeginDraw(layer, &m_db, nullptr, &clip)) return;
  // File coordinates are relative to the rectangle's top left corner; this is that corner in
  // vector units, and both formats add it to their points.
  PosLayerToVector(tagPOINT{rect.left, rect.top}, m_origin);
  const unsigned char *end = block + size;
  try {
    const unsigned char *cursor = block + 12;
    const uint32_t version = Le32(Take(cursor, end, 4));
    if (version == QVVFILE_VERSION1) {
      cursor = block;
      Skip(cursor, end, 512);
      RenderVectorVER1(cursor, end);
    } else if (version == QVVFILE_VERSION2) {
      // This format gets the block's start, not the cursor, because it goes back for header words
      // at byte 16 before it moves on to byte 512.
      RenderVectorVER2(block, end);
    }
  } catch (const UCException &) {
    // A damaged block ends its drawing; what was drawn stays.
  }
  // Reached after a caught exception as well, which may have left the sampler in the middle of a
  // stroke. Without EndDraw the next BeginDraw would be refused.
  m_sampler.Cleanup();
  m_draw.EndDraw();
}

// ---- version 0x10000 --------------------------------------------------------------------------------

void QVVectorFileConv::RenderVectorVER1(const unsigned char *&cursor, const unsigned char *end) {
  ReadChunk(cursor, end, 0);
}

// The length word serves only to step over types that are not drawn. The three known readers must
// consume exactly their own layout, since the next sibling starts where they stop.
void QVVectorFileConv::ReadChunk(const unsigned char *&cursor, const unsigned char *end, int depth) {
  if (depth > kMaxDepth) ucThrowError(kBadBlock);
  const uint32_t type = ReadUINT32(cursor, end), length = ReadUINT32(cursor, end), children = ReadUINT32(cursor, end);
  switch (type) {
    case 2: ReadHeaderChunk(cursor, end, children, depth); break;
    case 3: ReadSplineChunk(cursor, end); break;
    case 4: ReadFillChunk(cursor, end); break;
    default: Skip(cursor, end, length); break;
  }
}

void QVVectorFileConv::ReadHeaderChunk(const unsigned char *&cursor, const unsigned char *end, uint32_t children,
                                       int depth) {
  Skip(cursor, end, 16);
  const uint32_t length = ReadUINT32(cursor, end);
  if (length) {
    // These two words are present only when length is not zero; reading them regardless would
    // shift everything that follows by eight bytes.
    const uint32_t method = ReadUINT32(cursor, end);
    ReadUINT32(cursor, end);  // the unpacked size of data nothing draws from
    if (method != 0 && method != 1) ucThrowError(kBadBlock);
  }
  Skip(cursor, end, length);
  Skip(cursor, end, 28);
  // The child count needs no check of its own: a child takes at least 12 bytes, so a damaged count
  // runs into the end of the block and throws.
  for (uint32_t i = 0; i < children; ++i) ReadChunk(cursor, end, depth + 1);
}

void QVVectorFileConv::ReadSplineChunk(const unsigned char *&cursor, const unsigned char *end) {
  Skip(cursor, end, 16);
  const uint32_t colour = ReadUINT32(cursor, end), flags = ReadUINT32(cursor, end);
  const uint32_t penKind = ReadUINT32(cursor, end);
  Skip(cursor, end, 4);
  m_pos.clear();
  m_prs.clear();
  bool headMissing = false;
  if (penKind == 1) {
    const uint32_t n = ReadCount(cursor, end, 8);
    std::vector<tagPOINTF> vertices;
    for (uint32_t i = 0; i < n; ++i) {
      const tagPOINTF v = ReadPointF(cursor, end);
      // Vertices past the 32nd are still read, because the point list starts after the last of
      // them.
      if (i < 32) vertices.push_back(v);
    }
    m_penHeads.clear();
    _VBIGPENHEAD h;
    headMissing = !MakePenHead(vertices.data(), static_cast<int>(vertices.size()), h);
    RegPenHead(h);
  } else {
    // Other pen kinds carry no outline and reuse the head registered by an earlier spline chunk of
    // the same block.
    headMissing = m_penHeads.empty();
  }
  const uint32_t m = ReadCount(cursor, end, 12);
  for (uint32_t i = 0; i < m; ++i) {
    const tagPOINTF xy = ReadPointF(cursor, end);
    const float distance = ReadFLOAT(cursor, end);
    // Points arrive without a scale; the scales form a separate list keyed by distance, which
    // PresStrokeSync brings together with the points.
    AddPos(_VSTROKE{m_origin.x + Trunc(xy.x * kUnits), m_origin.y + Trunc(xy.y * kUnits), 0, 0, 0, distance,
                    i + 1 == m ? kLast : static_cast<int32_t>(i), 0, 0});
  }
  const uint32_t k = ReadCount(cursor, end, 8);
  for (uint32_t i = 0; i < k; ++i) {
    const float scale = ReadFLOAT(cursor, end), distance = ReadFLOAT(cursor, end);
    AddPrs(_VVPRESSURE{scale, 1, 0, distance});
  }
  Skip(cursor, end, 16);
  // Leaving comes only after the whole chunk is consumed. An earlier return would make the next
  // chunk start in the middle of this one.
  if (headMissing || m < 2 || k < 2) return;
  const _VBIGPENHEAD head = GetPenHead(0);
  Airbrush dots;
  if (flags & 0x400) {
    const double s = (flags >> 24) & 0xF, c = (flags >> 28) & 0xF;
    dots.on = true;
    dots.randomSize = (flags & 0x800) ? 1 : 0;
    // The top byte holds two 4-bit settings. The low one gives a dot diameter of 0.01 to about
    // 0.94 mm, turned into a radius in vector units: 8 gives 0.505 mm, about 47.7 units before
    // Trunc.
    dots.dotRadius = Trunc(((s * 0.99 / 16 + 0.01) / 25.4) / 2 * kUnits);
    // Runs from 8 to 248 dots at scale 1, which stays under the 256 that DrawAirbrushCircle draws
    // at most.
    dots.countFactor = 16 * c + 8;
    dots.spread = head.size;
    dots.step = 96;
  }
  if (!m_sampler.StartSampling(1, 0, 0, 0.1f, 5)) return;
  // There are no tapers in this format, so the pressures go straight into the list without passing
  // through InOutSampling.
  for (const _VVPRESSURE &p : m_prs) m_sampler.AddPresList(p);
  m_sampler.PresStrokeSync(m_pos.data(), GetPosCount());
  m_sampler.CurveSampling(m_pos.data(), GetPosCount());
  // 1 lets the pressure set the head's size; 5 adds 4, which turns the head along the stroke.
  DrawCurves(head, StrokeColour(colour, flags & 0x10), (flags & 0x40) ? 5 : 1, dots);
  m_sampler.EndSampling();
}

void QVVectorFileConv::ReadFillChunk(const unsigned char *&cursor, const unsigned char *end) {
  Skip(cursor, end, 16);
  const uint32_t colour = ReadUINT32(cursor, end), flags = ReadUINT32(cursor, end);
  const tagPOINTF seed = ReadPointF(cursor, end);
  const uint32_t n = ReadUINT32(cursor, end);
  Skip(cursor, end, n);
  Skip(cursor, end, 16);
  tagPOINT at;
  m_draw.PosVectorToLayer(tagPOINT{m_origin.x + Trunc(seed.x * kUnits), m_origin.y + Trunc(seed.y * kUnits)}, at);
  tagRECT filled{};
  // The region is found from the pixels already in the target, so the result depends on the
  // strokes drawn before this chunk. Chunks have to be drawn in file order.
  m_draw.SeedScanFill(at, StrokeColour(colour, flags & 0x10), filled);
}

// Draws the sampler's current curves, either by sweeping the head or as groups of airbrush dots.
// The airbrush path replaces m_pos with the dot centres, so the caller's samples are gone
// afterwards, and it ignores flags.
void QVVectorFileConv::DrawCurves(const _VBIGPENHEAD &head, uint32_t colour, uint32_t flags, const Airbrush &dots) {
  const _VCURVE *curves = m_sampler.LockCurve();
  const int n = m_sampler.GetCurveCount();
  const _VVPRESSURE *pres = m_sampler.LockPres();
  if (!curves) return;
  tagRECT r{};
  if (!dots.on) {
    for (int i = 0; i < n; ++i) m_draw.DrawPenHeadCurve(curves[i], pres, head, colour, flags, r);
    return;
  }
  CalcAirbrushPoint(curves, n, pres, dots.step);
  // The scale shrinks both the circle and the number of dots: with countFactor 72 and scale 0.5,
  // 36 dots fall within half the spread.
  for (const _VSTROKE &p : m_pos)
    m_draw.DrawAirbrushCircle(tagPOINT{p.x, p.y}, Trunc(p.scale * dots.spread), dots.dotRadius, colour,
                              Trunc(dots.countFactor * p.scale), dots.randomSize, 0, r);
}

void QVVectorFileConv::CalcAirbrushPoint(const _VCURVE *curves, int n, const _VVPRESSURE *pressures, float step) {
  m_pos.clear();
  for (int i = 0; i < n; ++i) {
    const _VCURVE &c = curves[i];
    // One centre per started step: length 200 and step 96 give 3 centres, at distances 0, 66.7 and
    // 133.3. The upper bound keeps k inside t, so a curve longer than 63 steps gets wider gaps.
    const int m = std::clamp(Trunc(c.length / step) + 1, 1, 63);
    const tagPOINT seg[3] = {c.start, c.control, c.end};
    double t[64];
    Bezier2DDivideCalc(seg, m, t);
    int pos = c.firstPres;
    tagPOINT prev{};
    // The curve's end point is left out, because a following curve begins there and would spray it
    // twice.
    for (int k = 0; k < m; ++k) {
      tagPOINT p;
      BezierPoint2D(seg, t[k], p);
      _VVPRESSURE pres{1, 1, 0, 0};
      // The distance restarts at 0 for each curve and grows with k, as GetDrawPres needs for the
      // search position it carries in pos.
      QVVectorDraw::GetDrawPres(c, pressures, static_cast<float>(k * static_cast<double>(c.length) / m), pos, pres);
      if (k == 0 || p.x != prev.x || p.y != prev.y) AddPos(_VSTROKE{p.x, p.y, pres.scale, 0, 0, 0, 0, 0, 0});
      prev = p;
    }
  }
}

// ---- version 0x20000 --------------------------------------------------------------------------------

double QVVectorFileConv::V2Distance(int32_t d) const {
  // Distances are finer than coordinates by 2^distanceShift. With 1200 units per inch and a shift
  // of 4, d = 19200 is one inch, 4800 vector units. ldexp works in floating point, so shifts of 32
  // and more are valid; units is known to be nonzero by now.
  return kUnits * d / (static_cast<double>(m_header2.units) * std::ldexp(1.0, static_cast<int>(std::min(m_header2.distanceShift, 64u))));
}

// The sections carry no sizes, so they must be read in this order, including those that nothing is
// drawn from. m_penHeads is not cleared here: the strokes' head indices count from 0 and rely on
// the Cleanup in FileConvertToRaster.
void QVVectorFileConv::RenderVectorVER2(const unsigned char *block, const unsigned char *end) {
  m_heads.clear();
  m_ctl.clear();
  m_scales.clear();
  m_poly.clear();
  const unsigned char *cursor = block + 16;
  m_header2.units = ReadUINT32(cursor, end);
  m_header2.scaleShift = ReadUINT32(cursor, end);
  m_header2.distanceShift = ReadUINT32(cursor, end);
  m_header2.unused[0] = ReadUINT32(cursor, end);
  m_header2.unused[1] = ReadUINT32(cursor, end);
  m_header2.unpacked = ReadUINT32(cursor, end);
  m_header2.packed = ReadUINT32(cursor, end);
  if (!m_header2.units || !m_header2.unpacked) return;
  cursor = block;
  Skip(cursor, end, 512);
  // Taken before anything is allocated, so a packed size larger than the block throws instead of
  // reserving memory for it.
  const unsigned char *packed = Take(cursor, end, m_header2.packed);
  // zlib expands at most 1032 times; a larger size is not the data's.
  const uint64_t most = static_cast<uint64_t>(m_header2.packed) * 1032 + 64;
  const uint32_t unpacked = static_cast<uint32_t>(std::min<uint64_t>(m_header2.unpacked, most));
  std::vector<unsigned char> stream(4 + static_cast<size_t>(m_header2.packed));
  const uint32_t length = m_header2.packed;
  // Decompress is handed the packed bytes behind their own length, written low byte first whatever
  // the machine's byte order.
  for (int i = 0; i < 4; ++i) stream[static_cast<size_t>(i)] = static_cast<unsigned char>(length >> (8 * i));
  if (length) std::memcpy(stream.data() + 4, packed, length);
  std::vector<unsigned char> data(static_cast<size_t>(unpacked) + 4096, 0);
  UCZLib().Decompress(stream.data(), data.data(), unpacked, 0);
  // The readable range includes the 4096 zero bytes after the data. If the last sections are
  // absent, their counts read as 0 and they come out empty instead of throwing.
  const unsigned char *at = data.data(), *stop = data.data() + data.size();
  LoadV2CtlPos(at, stop);
  LoadV2Scale(at, stop);
  SkipV2Segment(at, stop);
  SkipV2Polygon(at, stop);
  LoadV2Param(at, stop);
  LoadV2PenHead(at, stop);
  AdjustV2Distance();
  RenderV2();
}

// Creates the stroke heads that the later sections fill in by index, so it has to run first.
// Strokes are held as a first index and a count, which stay valid while m_ctl grows.
void QVVectorFileConv::LoadV2CtlPos(const unsigned char *&cursor, const unsigned char *end) {
  const uint32_t strokes = ReadCount(cursor, end, 4);
  for (uint32_t s = 0; s < strokes; ++s) {
    _VV2HEAD h{};
    h.ctlFirst = static_cast<int32_t>(m_ctl.size());
    const uint32_t n = ReadCount(cursor, end, 16);
    for (uint32_t i = 0; i < n; ++i) {
      _VV2CTLPOS c{};
      c.x = ReadINT32(cursor, end);
      c.y = ReadINT32(cursor, end);
      c.distance = ReadINT32(cursor, end);
      c.flags = ReadINT32(cursor, end);
      // A point repeated in place replaces the one before it, which keeps the later distance and
      // flags. Testing ctlCount first stops a stroke's first point from being merged into the
      // previous stroke's last.
      if (h.ctlCount && m_ctl.back().x == c.x && m_ctl.back().y == c.y) {
        OverwriteV2CtlPos(static_cast<int>(m_ctl.size()) - 1, c);
      } else {
        AddV2CtlPos(c);
        ++h.ctlCount;
      }
    }
    AddV2Head(h);
  }
}

void QVVectorFileConv::LoadV2Scale(const unsigned char *&cursor, const unsigned char *end) {
  const uint32_t strokes = ReadCount(cursor, end, 4);
  for (uint32_t s = 0; s < strokes; ++s) {
    const bool kept = s < m_heads.size();
    const int first = static_cast<int>(m_scales.size());
    int count = 0;
    const uint32_t n = ReadCount(cursor, end, 8);
    for (uint32_t i = 0; i < n; ++i) {
      _VV2SCALE v{};
      v.scale = ReadINT32(cursor, end);
      v.distance = ReadINT32(cursor, end);
      // Scales of strokes that have no head are read to move the cursor, then dropped.
      if (!kept) continue;
      // Of neighbouring samples at the same distance the later one wins, leaving no step of zero
      // length between them.
      if (count && m_scales.back().distance == v.distance) {
        OverwriteV2Scale(static_cast<int>(m_scales.size()) - 1, v);
      } else {
        AddV2Scale(v);
        ++count;
      }
    }
    if (kept) {
      m_heads[s].scaleFirst = first;
      m_heads[s].scaleCount = count;
    }
  }
}

// Nothing is kept, but the nested counts must be walked because no total size is stored to jump
// by.
void QVVectorFileConv::SkipV2Segment(const unsigned char *&cursor, const unsigned char *end) {
  const uint32_t a = ReadCount(cursor, end, 4);
  for (uint32_t i = 0; i < a; ++i) {
    const uint32_t b = ReadCount(cursor, end, 8);
    for (uint32_t j = 0; j < b; ++j) {
      const uint32_t c = ReadCount(cursor, end, 16);
      Skip(cursor, end, 4);
      Skip(cursor, end, c * 16);
    }
  }
}

// Despite its name it keeps the points: all groups of a stroke are joined into one run in m_poly,
// without the group boundaries. RenderV2 then cuts that run into fours.
void QVVectorFileConv::SkipV2Polygon(const unsigned char *&cursor, const unsigned char *end) {
  const uint32_t strokes = ReadCount(cursor, end, 4);
  for (uint32_t s = 0; s < strokes; ++s) {
    const int first = static_cast<int>(m_poly.size());
    const uint32_t groups = ReadCount(cursor, end, 28);
    for (uint32_t g = 0; g < groups; ++g) {
      const uint32_t d = ReadCount(cursor, end, 8);
      Skip(cursor, end, 24);
      for (uint32_t k = 0; k < d; ++k) {
        const uint32_t points = ReadCount(cursor, end, 8);
        Skip(cursor, end, 4);
        for (uint32_t i = 0; i < points; ++i) {
          const int32_t x = ReadINT32(cursor, end);
          AddPolyPos(tagPOINT{x, ReadINT32(cursor, end)});
        }
      }
    }
    if (s < m_heads.size()) {
      m_heads[s].polyFirst = first;
      m_heads[s].polyCount = static_cast<int32_t>(m_poly.size()) - first;
    }
  }
}

void QVVectorFileConv::LoadV2Param(const unsigned char *&cursor, const unsigned char *end) {
  const uint32_t n = ReadCount(cursor, end, 32);
  for (uint32_t i = 0; i < n; ++i) {
    int32_t v[8];
    for (int32_t &x : v) x = ReadINT32(cursor, end);
    // Tested after the eight words are read, so surplus entries still move the cursor. A head with
    // no entry keeps the zeros it was created with.
    if (i >= m_heads.size()) continue;
    _VV2HEAD &h = m_heads[i];
    h.flags = v[0], h.color = v[1], h.penHead = v[2], h.startTaper = v[3], h.endTaper = v[4];
    h.unused1 = v[5], h.unused2 = v[6], h.airbrush = v[7];
  }
}

void QVVectorFileConv::LoadV2PenHead(const unsigned char *&cursor, const unsigned char *end) {
  const uint32_t n = ReadCount(cursor, end, 8);
  const double u = m_header2.units;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t count = ReadCount(cursor, end, 8);
    Skip(cursor, end, 4);
    std::vector<tagPOINTF> vertices;
    for (uint32_t k = 0; k < count; ++k) {
      const int32_t x = ReadINT32(cursor, end), y = ReadINT32(cursor, end);
      // Divided by the units per inch because MakePenHead takes inches, as in the first format.
      if (k < 32) vertices.push_back(tagPOINTF{static_cast<float>(x / u), static_cast<float>(y / u)});
    }
    // A head of no extent is kept empty so the indices of the others stay.
    _VBIGPENHEAD h;
    MakePenHead(vertices.data(), static_cast<int>(vertices.size()), h);
    RegPenHead(h);
  }
}

// Makes the positions and the scales of a stroke end at the same distance, the larger of the two:
// ends at 950 and 1000 both become 1000. RenderV2 measures the end taper back from this value, so
// this must come before it.
void QVVectorFileConv::AdjustV2Distance() {
  for (const _VV2HEAD &h : m_heads) {
    if (h.ctlCount <= 0 || h.scaleCount <= 0) continue;
    _VV2CTLPOS &c = m_ctl[static_cast<size_t>(h.ctlFirst + h.ctlCount - 1)];
    _VV2SCALE &s = m_scales[static_cast<size_t>(h.scaleFirst + h.scaleCount - 1)];
    c.distance = s.distance = std::max(c.distance, s.distance);
  }
}

void QVVectorFileConv::RenderV2() {
  // Coordinates need only this factor (4 at 1200 units per inch); distances also carry
  // distanceShift and go through V2Distance.
  const double u = m_header2.units, perUnit = kUnits / u;
  const double scaleDiv = std::ldexp(1.0, static_cast<int>(std::min(m_header2.scaleShift, 64u)));
  for (const _VV2HEAD &h : m_heads) {
    const uint32_t flags = static_cast<uint32_t>(h.flags);
    const uint32_t colour = StrokeColour(static_cast<uint32_t>(h.color), flags & 0x100);
    // These strokes are stored as ready outlines: every four points form a quadrilateral, closed
    // by repeating the first. One to three points left over are ignored.
    if (flags & 0x20) {
      for (int g = 0; g + 4 <= h.polyCount; g += 4) {
        tagPOINTF pts[5];
        for (int i = 0; i < 4; ++i) {
          const tagPOINT &p = GetPolyPos(h.polyFirst + g + i);
          pts[i] = tagPOINTF{static_cast<float>(m_origin.x + p.x * perUnit), static_cast<float>(m_origin.y + p.y * perUnit)};
        }
        pts[4] = pts[0];
        tagRECT r{};
        m_draw.DrawPolygon(pts, 5, colour, 0, r);
      }
      continue;
    }
    // With at least two scales, the first and last samples below are different ones, so each can
    // carry its own mark.
    if (h.ctlCount < 2 || h.scaleCount < 2 || h.penHead < 0 || h.penHead >= GetPenHeadCount()) continue;
    const _VBIGPENHEAD head = GetPenHead(h.penHead);
    const _VV2SCALE &lastScale = GetV2Scale(h.scaleFirst + h.scaleCount - 1);
    const float in = (flags & 0x1000) ? static_cast<float>(V2Distance(h.startTaper)) : 0;
    // Unlike the start taper, which is a length, this is the distance at which the end taper
    // begins: a last distance of 1000 and an endTaper of 200 give the position of 800.
    const float out = (flags & 0x2000) ? static_cast<float>(V2Distance(lastScale.distance - h.endTaper)) : 0;
    if (!m_sampler.StartSampling(1, in, out, 0.1f, 5)) continue;
    for (int j = 0; j < h.scaleCount; ++j) {
      const _VV2SCALE &v = GetV2Scale(h.scaleFirst + j);
      const bool last = j + 1 == h.scaleCount;
      const _VSTROKE s{0, 0, static_cast<float>(v.scale / scaleDiv), 0, 1, static_cast<float>(V2Distance(v.distance)),
                       last ? kLast : j, j == 0 ? 1 : last ? 2 : 0, 0};
      const int released = m_sampler.InOutSampling(s);
      // One input may release several samples or none, so the released ones are collected before
      // the next is put in.
      for (int k = 0; k < released; ++k) {
        const _VSTROKE &o = m_sampler.GetTmpStroke(k);
        m_sampler.AddPresList(_VVPRESSURE{o.scale, 1, 0, o.distance});
      }
    }
    m_pos.clear();
    for (int j = 0; j < h.ctlCount; ++j) {
      const _VV2CTLPOS &c = GetV2CtlPos(h.ctlFirst + j);
      AddPos(_VSTROKE{m_origin.x + Trunc(c.x * perUnit), m_origin.y + Trunc(c.y * perUnit), 1, 0, 1,
                      static_cast<float>(V2Distance(c.distance)), j + 1 == h.ctlCount ? kLast : j, 0, c.flags & 1});
    }
    m_sampler.PresStrokeSync(m_pos.data(), GetPosCount());
    m_sampler.CurveSampling(m_pos.data(), GetPosCount());
    Airbrush dots;
    uint32_t drawFlags = 0;
    if (flags & 0x10) {
      dots.on = true;
      dots.randomSize = (flags & 0x400) ? 1 : 0;
      // The word holds two values: the upper 16 bits are the dot radius in file units, the lower
      // 16 the dot count at scale 1. 0x00080032 means radius 8 and 50 dots.
      dots.dotRadius = Trunc((static_cast<uint32_t>(h.airbrush) >> 16) * perUnit);
      dots.countFactor = static_cast<uint32_t>(h.airbrush) & 0xFFFF;
      dots.spread = head.size;
      // The step is a quarter of the head's size but at least 16 file units. An empty head has
      // size 0, and CalcAirbrushPoint divides by the step.
      dots.step = static_cast<float>((flags & 0x20000) ? 128 * perUnit : std::max(dots.spread / 4, 16 * perUnit));
    } else {
      // Here the pressure changes the head's size only if 0x80 is set, whereas the first format
      // always applies it.
      drawFlags = ((flags & 0x80) ? 1u : 0u) | ((flags & 0x200) ? 4u : 0u);
    }
    DrawCurves(head, colour, drawFlags, dots);
    m_sampler.EndSampling();
  }
}

int16_t QVVectorFileConv::ReadINT16(const unsigned char *&cursor, const unsigned char *end) {
  const unsigned char *p = Take(cursor, end, 2);
  // Built from single bytes, so neither alignment nor the machine's byte order matters; FE FF
  // reads as -2.
  return static_cast<int16_t>(uint16_t(p[0]) | uint16_t(p[1]) << 8);
}

uint16_t QVVectorFileConv::ReadUINT16(const unsigned char *&cursor, const unsigned char *end) {
  const unsigned char *p = Take(cursor, end, 2);
  return static_cast<uint16_t>(uint16_t(p[0]) | uint16_t(p[1]) << 8);
}

char QVVectorFileConv::ReadCHAR(const unsigned char *&cursor, const unsigned char *end) {
  return static_cast<char>(*Take(cursor, end, 1));
}

uint32_t QVVectorFileConv::ReadUINT32(const unsigned char *&cursor, const unsigned char *end) {
  return Le32(Take(cursor, end, 4));
}

float QVVectorFileConv::ReadFLOAT(const unsigned char *&cursor, const unsigned char *end) {
  return LeFloat(Take(cursor, end, 4));
}

tagPOINTF QVVectorFileConv::ReadPointF(const unsigned char *&cursor, const unsigned char *end) {
  const unsigned char *p = Take(cursor, end, 8);
  return {LeFloat(p), LeFloat(p + 4)};
}

tagRECTF QVVectorFileConv::ReadRectF(const unsigned char *&cursor, const unsigned char *end) {
  const unsigned char *p = Take(cursor, end, 16);
  return {LeFloat(p), LeFloat(p + 4), LeFloat(p + 8), LeFloat(p + 12)};
}

void QVVectorFileConv::ReadBlk(const unsigned char *&cursor, const unsigned char *end, void *to, uint32_t n) {
  const unsigned char *p = Take(cursor, end, n);
  // A length of zero skips memcpy, which may not be given a null pointer even for no bytes.
  if (n) std::memcpy(to, p, n);
}
