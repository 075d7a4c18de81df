/*
 * Draws an 8-bit mask as the strength of a colour inversion over whatever the target already
 * holds. A render enters through the raster layer's Render, while RenderRoute rebuilds the
 * reversing tables, turns away targets that are neither 16 nor 32 bits deep and picks a path by
 * the two resolutions. The fixed-scale paths walk the mask in pieces and end in the callers at the
 * bottom, which add the three tables to the arguments of the look-up kernels. Reading and writing
 * keep mode and tables in a section behind the raster layer's own.
 */
#include "core/layers/qvadjustlayer.h"

#include <algorithm>
#include <vector>

#include "common/archive/ucarchive.h"
#include "common/base/ucerror.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvformerror.h"
#include "core/layers/qvrenderblocks.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/render/qvdisplaykernels.h"
#include "core/render/qvrenderparam.h"

namespace {
// The registration runs as a side effect of initialising this constant; nothing here reads its
// value.
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_ADJUSTMENT, qvMakeLayer<QVAdjustmentLayer>);
// One entry for each value of an 8-bit channel, and the upper bound for every table length used
// below.
constexpr int kTableSize = 256;
}  // namespace

QVAdjustmentLayer::QVAdjustmentLayer() {
  SetLayerType(QVKIND_ADJUSTMENT);
  m_kindState = QVKIND_ADJUSTMENT;
  SetPrintability(3);
  SetDrawable(1);
  SetVisibility(1);
  Colorize(1);
  SetModifiable(1);
  m_canLock = 1;
  m_canColorize = 1;
  m_haveThumbnail = 1;
  m_haveSetting = 0;
  SetCommonLayer(1);
  // A newly made table is the identity, 200 giving 200; the reversed values come later, from
  // SetLookUpTable_Reversing().
  for (UCLookUpTable &t : m_tables) t.Create(1);
}

QVAdjustmentLayer::~QVAdjustmentLayer() {
  for (UCLookUpTable &t : m_tables) t.Destroy();
}

// The tables are not touched here: after Destroy() this brings back the image, but the tables stay
// gone until SetLookUpTable_Reversing() or ReadSelf() makes them again.
void QVAdjustmentLayer::Create(int width, int height, int bitCount, double resolution, UCString name) {
  QVBitmapLayer::Create(width, height, bitCount, resolution, name);
  UCVOffscreen *image = GetOffscreenImage();
  UCVOffscreenAutoLock lock(image, 1);
  image->RectFill(image->GetRect(), 0, 0xFF000000u);
}

void QVAdjustmentLayer::Destroy() {
  QVBitmapLayer::Destroy();
  for (UCLookUpTable &t : m_tables) t.Destroy();
}

// Writes n - 1 - i into entry i, so with the usual length of 256 black (0) becomes 255 and 200
// becomes 55. A shorter length reverses only its own range: with 100, entry 0 becomes 99 and
// entries 100 to 255 keep what they held. The clamp keeps a length set from elsewhere inside the
// table.
void QVAdjustmentLayer::SetLookUpTable_Reversing() {
  const int n = std::clamp(m_tableLength, 0, kTableSize);
  for (UCLookUpTable &t : m_tables) {
    // A destroyed table is made again rather than written through a null pointer.
    if (!t.IsValid()) t.Create(1);
    unsigned char *entries = t.Get32BitTable();
    for (int i = n - 1; i >= 0; --i) entries[i] = static_cast<unsigned char>(n - 1 - i);
  }
}

// ---- the class section ----------------------------------------------------------------------------------

void QVAdjustmentLayer::ReadSelf(UCArchive &ar) {
  QVBitmapLayer::ReadSelf(ar);
  int32_t mode = 0, length = 0;
  // The section is read into these locals and copied to the members only at the end, so an error
  // halfway leaves mode, length and table contents unchanged.
  std::vector<unsigned char> tables[3];
  // Each table's present contents are copied below as a starting value, so a table dropped by
  // Destroy() has to exist again first.
  for (UCLookUpTable &t : m_tables)
    if (!t.IsValid()) t.Create(1);
  qvReadStoredForm([&] {
    ar.BeginSection();
    ar >> mode >> length;
    // Three tables of the stored length must lie in the section: a damaged length allocates nothing.
    if (length < 0 || 3ull * static_cast<uint32_t>(length) > ar.GetRemainingSectionSize())
      ucThrowError(UC_ERR_FILE_FORMAT);
    const uint32_t kept = static_cast<uint32_t>(std::min(length, kTableSize));
    std::vector<unsigned char> rest;
    for (int c = 0; c < 3; ++c) {
      // Starting from the current entries keeps those that a shorter stored table does not reach:
      // with a stored length of 100, entries 100 to 255 stay as they are.
      tables[c].assign(Table(c), Table(c) + kTableSize);
      if (ar.Read(tables[c].data(), kept) != kept) ucThrowError(UC_ERR_FILE_FORMAT);
      // A stored length of 300 gives kept = 256 and leaves 44 bytes per table; they must be read
      // past, or the next table would start 44 bytes too early.
      if (static_cast<uint32_t>(length) > kept) {
        // Entries beyond the 256 a table holds are skipped, never written anywhere.
        rest.resize(static_cast<uint32_t>(length) - kept);
        if (ar.Read(rest.data(), static_cast<uint32_t>(rest.size())) != rest.size()) ucThrowError(UC_ERR_FILE_FORMAT);
      }
    }
    ar.EndSection();
  });
  // Reached only when the whole section was read. The length is cut to 256 here as well, so
  // writing the layer again stores the shorter tables.
  m_adjustMode = mode;
  m_tableLength = std::min(length, kTableSize);
  for (int c = 0; c < 3; ++c) std::copy(tables[c].begin(), tables[c].end(), m_tables[c].Get32BitTable());
}

void QVAdjustmentLayer::WriteSelf(UCArchive &ar) {
  QVBitmapLayer::WriteSelf(ar);
  // The same clamped length is stored and used for the writes, so the number in the section
  // matches the bytes behind it and no write runs past a table.
  const int32_t length = std::clamp(m_tableLength, 0, kTableSize);
  ar.BeginSection();
  ar << m_adjustMode << length;
  for (int c = 0; c < 3; ++c) ar.Write(Table(c), static_cast<uint32_t>(length));
  ar.EndSection();
}

// ---- rendering --------------------------------------------------------------------------------------------

void QVAdjustmentLayer::RenderAdd(UCVOffscreen *dst, QVPageView *view, const _RENDERLAYERINFO &info) {
  // The qualified call matters: Render() of this class forwards to RenderAdd(), so an unqualified
  // call would recurse without end.
  QVBitmapLayer::Render(dst, view, info);
}

void QVAdjustmentLayer::RenderRoute(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info,
                                    int smoothable) {
  // Done before any path is chosen, so table entries below m_tableLength that came from a stored
  // section are replaced before a kernel sees them.
  SetLookUpTable_Reversing();
  const int dstBits = dst->GetBitCount();
  if (dstBits != 16 && dstBits != 32) return;
  // Runs a path once for each destination block with an info of its own, because the paths take
  // the destination address just once per mask piece.
  const auto blocks = [&](auto &&path) { qvForEachDestinationBlock(dst, info, path); };
  switch (const int step = GetScaleType(dst->GetResolution(), src->GetResolution())) {
    case 0:
      blocks([&](const _RENDERLAYERINFO &i) { Render100(src, dst, i); });
      return;
    case -1:
      blocks([&](const _RENDERLAYERINFO &i) { Render050(src, dst, i); });
      return;
    case -2:
      blocks([&](const _RENDERLAYERINFO &i) { Render025(src, dst, i); });
      return;
    case -3:
      blocks([&](const _RENDERLAYERINFO &i) { Render012_5(src, dst, i); });
      return;
    case -4:
      blocks([&](const _RENDERLAYERINFO &i) { Render006_25(src, dst, i); });
      return;
    case -5:
      blocks([&](const _RENDERLAYERINFO &i) { Render003_125(src, dst, i); });
      return;
    // Steps 1, 2 and 3 enlarge by 1 << step, that is 2, 4 and 8 times. The smoothed variant
    // receives the whole info instead of being split into blocks.
    case 1:
    case 2:
    case 3:
      if (smoothable)
        RenderXXXFor2BitSP(src, dst, info);
      else
        blocks([&](const _RENDERLAYERINFO &i) { RenderX00(src, dst, i, 1 << step); });
      return;
    default:
      RenderAnyScale(src, dst, info, smoothable);
      return;
  }
}

void QVAdjustmentLayer::CreateMipmap() { GetLowOffscreen().CreateMipmap(GetOffscreenImage(), GetPageInfo()); }

// This and the five functions below differ only in k, the number of mask pixels along each axis
// that fall on one destination pixel: 1, 2, 4, 8, 16 or 32.
void QVAdjustmentLayer::Render100(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info) {
  RenderMaskBlocks(src, dst, info, 1);
}
void QVAdjustmentLayer::Render050(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info) {
  RenderMaskBlocks(src, dst, info, 2);
}
void QVAdjustmentLayer::Render025(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info) {
  RenderMaskBlocks(src, dst, info, 4);
}
void QVAdjustmentLayer::Render012_5(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info) {
  RenderMaskBlocks(src, dst, info, 8);
}
void QVAdjustmentLayer::Render006_25(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info) {
  RenderMaskBlocks(src, dst, info, 16);
}
void QVAdjustmentLayer::Render003_125(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info) {
  RenderMaskBlocks(src, dst, info, 32);
}

// Turns the target rectangle into mask coordinates, then maps each mask piece back to its place in
// the destination. k must be a power of two, since the offset is divided by shifting. A piece has
// to fall inside one destination block, because existence and address are looked up only for its
// upper left corner.
void QVAdjustmentLayer::RenderMaskBlocks(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info, int k) {
  const bool rgb = dst->GetBitCount() == 32;
  if (src->GetBitCount() != 8 || (!rgb && dst->GetBitCount() != 16)) return;
  const UCPoint p = RenderOffset(src->GetResolution(), info);
  int shift = 0;
  while ((1 << shift) < k) ++shift;
  // The offset in destination pixels. For k = 4 and p.x = 40, shift is 2 and o.x is 10; a target
  // from 20 to 30 then needs mask columns 40 to 80, and the piece starting at 40 maps back to 40 /
  // 4 + 10 = 20.
  const UCPoint o(p.x >> shift, p.y >> shift);
  const UCRect &t = info.targetRect;
  const UCRect area((t.left - o.x) * k, (t.top - o.y) * k, (t.right - o.x) * k, (t.bottom - o.y) * k);
  UCBlockGetter pieces(src, area, 1);
  if (!pieces.IsExist()) return;
  UCVOffscreenAutoLock dstLock(dst, 1), srcLock(src, 0);
  const int ds = dst->GetBlockRowBytes(), ss = src->GetBlockRowBytes();
  // Sized for 256 colours, though only the first is passed on to the callers.
  uint32_t colours[256];
  PrepareRenderColor(8, colours);
  // The value acts as opacity despite the name: 256 applies the mask at full strength and 0 leaves
  // the target unchanged.
  const int opacity = GetTransparency();
  UCRect r;
  while (pieces.GetNextBlock(r)) {
    const int dx = r.left / k + o.x, dy = r.top / k + o.y;
    // Nothing lies where the target has no block, and the write cursor would make one.
    if (!dst->GetBlockExist(dx, dy)) continue;
    src->MoveCursor(r.left, r.top);
    const unsigned char *s = src->GetCurrentAddress();
    // A piece of the mask without memory behind it is passed over, which leaves the picture below
    // it unchanged.
    if (!s) continue;
    dst->MoveCursor(dx, dy);
    unsigned char *d = dst->GetCurrentAddress();
    if (!d) continue;
    // r is still in mask pixels here, whereas RenderX00() hands its callers a rectangle in
    // destination pixels.
    Call8BitCaller(rgb, k, opacity, r, d, s, ds, ss, colours[0], 1);
  }
}

// Enlarges the mask a times: each mask pixel covers a by a destination pixels, cut to the target
// rectangle. As in RenderMaskBlocks(), one address per piece requires the target to lie within one
// destination block.
void QVAdjustmentLayer::RenderX00(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info, int a) {
  const bool rgb = dst->GetBitCount() == 32;
  if (src->GetBitCount() != 8 || (!rgb && dst->GetBitCount() != 16)) return;
  const UCPoint p = RenderOffset(src->GetResolution(), info);
  const UCPoint o(a * p.x, a * p.y);
  const UCRect &t = info.targetRect;
  // Division rounding down for negative values too: with a = 4, -1 gives -1, where plain integer
  // division would give 0 and lose the mask pixel left of the origin.
  const auto down = [a](int v) { return (v >= 0 ? v / a : -((-v + a - 1) / a)); };
  // Left and top round down, right and bottom round up, so partly covered mask pixels are
  // included. With a = 4, no offset and a target from 5 to 11, columns 1 to 3 are taken; they
  // cover 4 to 12 and are trimmed back below.
  const UCRect area(down(t.left - o.x), down(t.top - o.y), down(t.right + a - o.x - 1), down(t.bottom + a - o.y - 1));
  UCBlockGetter pieces(src, area, 1);
  if (!pieces.IsExist()) return;
  UCVOffscreenAutoLock dstLock(dst, 1), srcLock(src, 0);
  const int ds = dst->GetBlockRowBytes(), ss = src->GetBlockRowBytes();
  uint32_t colours[256];
  PrepareRenderColor(8, colours);
  const int opacity = GetTransparency();
  UCRect b;
  while (pieces.GetNextBlock(b)) {
    UCRect r(a * (p.x + b.left), a * (p.y + b.top), a * (p.x + b.right), a * (p.y + b.bottom));
    if (!r.IntersectRect(&t) || !dst->GetBlockExist(r.left, r.top)) continue;
    // Rounding down put the area's start less than one enlarged pixel before the target, so the
    // trimmed r still begins inside mask pixel b.left and the source address needs no correction.
    src->MoveCursor(b.left, b.top);
    const unsigned char *s = src->GetCurrentAddress();
    if (!s) continue;
    dst->MoveCursor(r.left, r.top);
    unsigned char *d = dst->GetCurrentAddress();
    if (!d) continue;
    rgb ? RenderRGBX00_8bitCaller(opacity, r, d, s, ds, ss, colours[0], a, 1)
        : RenderGRAYX00_8bitCaller(opacity, r, d, s, ds, ss, colours[0], a, 1);
  }
}

// ---- the look-up callers ----------------------------------------------------------------------------------

#define QV_LKUP_CALLER(zoom)                                                                                   \
  void QVAdjustmentLayer::RenderRGB##zoom##_8bitCaller(int32_t o, const RECT *r, unsigned char *d,             \
                                                       const unsigned char *s, int32_t ds, int32_t ss,         \
                                                       uint32_t c, int32_t f) {                               \
    _QVLRENDERPARAM param;                                                                                     \
    MakeRenderParam(&param);                                                                                   \
    param.color1 = c;                                                                                          \
    RenderRGB##zoom##_8bit_Lkup(o, r, d, s, ds, ss, &param, f, Table(0), Table(1), Table(2));                  \
  }                                                                                                            \
  void QVAdjustmentLayer::RenderGRAY##zoom##_8bitCaller(int32_t o, const RECT *r, unsigned char *d,            \
                                                        const unsigned char *s, int32_t ds, int32_t ss,        \
                                                        uint32_t c, int32_t f) {                              \
    RenderGRAY##zoom##_8bit_Lkup(o, r, d, s, ds, ss, c, f, Table(0), Table(1), Table(2));                      \
  }
// Each use defines an RGB and a GRAY override for one scale. The argument is pasted into the
// names, so it must match both the declarations in the class and a pair of kernels. The RGB
// kernels take the colour inside a parameter block, the GRAY ones take it directly.
QV_LKUP_CALLER(100)
QV_LKUP_CALLER(050)
QV_LKUP_CALLER(025)
QV_LKUP_CALLER(012_5)
QV_LKUP_CALLER(006_25)
QV_LKUP_CALLER(003_125)
#undef QV_LKUP_CALLER

void QVAdjustmentLayer::RenderRGBX00_8bitCaller(int32_t o, const RECT *r, unsigned char *d, const unsigned char *s,
                                                int32_t ds, int32_t ss, uint32_t c, int32_t zoom, int32_t f) {
  _QVLRENDERPARAM param;
  MakeRenderParam(&param);
  // Set after MakeRenderParam() has filled the block, so that the filling cannot replace the
  // colour.
  param.color1 = c;
  RenderRGBX00_8bit_Lkup(o, r, d, s, ds, ss, &param, zoom, f, Table(0), Table(1), Table(2));
}

void QVAdjustmentLayer::RenderGRAYX00_8bitCaller(int32_t o, const RECT *r, unsigned char *d, const unsigned char *s,
                                                 int32_t ds, int32_t ss, uint32_t c, int32_t zoom, int32_t f) {
  RenderGRAYX00_8bit_Lkup(o, r, d, s, ds, ss, c, zoom, f, Table(0), Table(1), Table(2));
}
