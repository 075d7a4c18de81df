#include "app/tools/selectwand.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/filters/imagesmooth.h"
#include "app/history/doitemselectarea.h"
#include "app/tools/fillinselectarea.h"
#include "app/view/selectarea.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/thread/ucabort.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/render/qvrender.h"

namespace {

constexpr int kBlock = UCVOffscreen::kBlockSize;
constexpr uint32_t kTransparentKind = 0x1000, kOpaqueKind = 0x2000;
constexpr uint32_t kTwoPass = 0x100000, kSilhouette = 0x200000, kToDark = 0x800000, kAntiAlias = 0x1000000,
                   kKeepAlpha = 0x2000000, kSelectionTarget = 0x2, kNotContiguous = 0x4;

bool isFolderKind(uint32_t kind) {
  return kind == QVKIND_FOLDER || kind == QVKIND_TEXT_FOLDER || kind == QVKIND_FRAME_FOLDER;
}

int combineDepth(int a, int b) {
  if (a == b) return a;
  if (a == 32 || b == 32) return 32;
  if (a == 16 || b == 16) return 16;
  const int lo = std::min(a, b), hi = std::max(a, b);
  if (lo == 1 && hi == 2) return 2;
  if (lo == 1 && hi == 8) return 8;
  if (lo == 2 && hi == 8) return 16;
  return 32;
}

UCRect byteWide(UCRect r, int limit) {
  r.left &= ~7;
  r.right = std::min((r.right + 7) & ~7, limit);
  return r;
}

UCRect moved(UCRect r, int dx, int dy) {
  r.OffsetRect(dx, dy);
  return r;
}

void pollAbort() { UCAbort(1).CheckAbort(); }

unsigned alphaOf(uint32_t c) { return c >> 24; }
unsigned channel(uint32_t c, int i) { return (c >> (8 * i)) & 0xFF; }

// 1-, 2-, 8-bit: the level; 16: alpha << 24 | gray; 32: the colour (red lowest). Missing: the clear value.
uint32_t nativeAt(UCVOffscreen *image, int x, int y) {
  int n = 0;
  const unsigned char *p = image->GetSpan(x, y, n);
  const int bits = image->GetBitCount();
  if (!p) return bits >= 16 ? 0x00FFFFFFu : 0u;
  switch (bits) {
    case 1: return (*p >> (7 - (x & 7))) & 1;
    case 2: return (*p >> (6 - 2 * (x & 3))) & 3;
    case 8: return *p;
    case 16: return uint32_t(p[0]) << 24 | p[1];
    default: return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
}

}  // namespace

void CSelectWand::Bitmap::Create(int w, int h) {
  width = w;
  height = h;
  stride = (w + 7) >> 3;
  bits.assign(size_t(stride) * size_t(std::max(h, 0)), 0);
}

UCRect CSelectWand::Bitmap::Bounds() const {
  UCRect r;
  for (int y = 0; y < height; ++y) {
    const uint8_t *row = bits.data() + size_t(y) * size_t(stride);
    for (int b = 0; b < stride; ++b) {
      if (!row[b]) continue;
      for (int x = b * 8; x < std::min(width, b * 8 + 8); ++x)
        if (Get(x, y)) r |= UCRect(x, y, x + 1, y + 1);
    }
  }
  return r;
}

CSelectWand::CSelectWand(uint32_t flags) : m_flags(flags) {}

CSelectWand::~CSelectWand() {
  if (m_coverage) UCVOffscreen::DeleteOffscreen(m_coverage);
  if (m_merged) UCVOffscreen::DeleteOffscreen(m_merged);
}

int CSelectWand::GetReferenceDepth() const { return m_reference ? m_reference->GetBitCount() : 0; }

// ---- preparation

int CSelectWand::Execute(CPageView *, QVPageDocument *page, QVLayer *targetLayer, CSelectArea *area,
                         UCVOffscreen *target, QVLayer *single) {
  m_references.clear();
  m_targetIsTone = m_hasReverse = 0;
  m_targetLayer = targetLayer;
  if (!targetLayer) return 0;
  const auto passes = [&](QVLayer *l) {
    if (!l->IsEssentialVisibility() || l->GetTransparency() == 0) return false;
    switch (l->GetLayerType()) {
      case QVKIND_RASTER_V3: case QVKIND_VECTOR: case QVKIND_GROUP: case QVKIND_FRAME_GROUP:
      case QVKIND_TEXT_GROUP: case QVKIND_FOLDER: case QVKIND_VECTOR_V4: case QVKIND_SELECT_AREA:
      case QVKIND_ADJUSTMENT: case QVKIND_FRAME_FOLDER: case QVKIND_MASK: case QVKIND_FRAME_LINE:
        return true;
      case QVKIND_REVERSE: m_hasReverse = 1; return true;
      case QVKIND_RULER: return l->GetOffscreenImage() != nullptr;
      case QVKIND_TONE:
        if (l == targetLayer) {
          m_targetIsTone = 1;
          return false;
        }
        return true;
      case QVKIND_TEXT: case QVKIND_TEXT_FOLDER: case QVKIND_TEXT_FRAME_V4: return !(m_flags & 0x400);
      default: return false;
    }
  };
  if (single) {
    m_references.push_back(single);
  } else if (m_flags & 0x80) {
    if (passes(targetLayer)) m_references.push_back(targetLayer);
  } else if (page) {
    QVLayerArray *array = page->GetLayerArray();
    QVLayer *current = page->GetCurrentLayer();
    QVLayer *folder = (m_flags & 0x20) && current ? array->GetUpperIndentLayer(current) : nullptr;
    const auto own = [&](QVLayer *l) {
      return l == current || l == folder || (m_flags & 0x10) || ((m_flags & 0x40) && l->IsSelected()) ||
             ((m_flags & 0x800) && l->IsReferLayer());
    };
    for (int i = array->GetCount() - 1; i >= 0; --i) {
      QVLayer *l = array->GetLayer(i);
      bool candidate = false;
      for (QVLayer *up = l; up && !candidate; up = array->GetUpperIndentLayer(up))
        candidate = up->IsEssentialVisibility() && own(up);
      if (!candidate || !l->IsEssentialVisibility()) continue;
      // Folders draw through their members.
      if (isFolderKind(l->GetLayerType()) || !l->GetOffscreenImage()) {
        passes(l);
        continue;
      }
      if (passes(l)) m_references.push_back(l);
    }
  }
  if (m_references.empty() && !m_targetIsTone) return 0;

  m_depth = 1;
  double resolution = 0;
  for (QVLayer *l : m_references) {
    const uint32_t kind = l->GetLayerType();
    resolution = std::max(resolution, l->GetResolution());
    if (kind == QVKIND_TONE || kind == QVKIND_ADJUSTMENT) {
      m_depth = 32;
    } else if (kind == QVKIND_REVERSE) {
      m_hasReverse = 1;
    } else if (l->GetTransparency() > 255 && !l->IsColorize() && l->GetOffscreenImage()) {
      m_depth = combineDepth(m_depth, l->GetOffscreenImage()->GetBitCount());
    } else {
      m_depth = 32;
    }
  }

  const double res = targetLayer->GetResolution();
  if (page)
    m_page = UCRect(0, 0, page->GetPageInfo()->GetWidth().GetAsPixel(res),
                    page->GetPageInfo()->GetHeight().GetAsPixel(res));
  else
    m_page = UCRect(0, 0, targetLayer->GetWidth(), targetLayer->GetHeight());
  m_work = m_page;

  UCPoint noted;
  QVLayer *alone = m_references.size() == 1 ? m_references[0] : m_references.empty() ? targetLayer : nullptr;
  m_reference = nullptr;
  if (alone && alone->GetResolution() == res && alone->GetOffscreenImage()) {
    const UCPoint at = alone->GetRealOffset();
    UCVOffscreen *own = alone->GetOffscreenImage();
    if ((moved(own->GetRect(), at.x, at.y) & m_work) == m_work) {
      m_reference = own;
      m_work.OffsetRect(-at.x, -at.y);
      noted = alone->GetOffset();
    }
  }
  if (!m_reference) {
    if (m_merged) UCVOffscreen::DeleteOffscreen(m_merged);
    m_merged = UCVOffscreen::CreateOffscreen(std::max(m_depth, 16));
    if (!m_merged) return 0;
    m_merged->Create(targetLayer->GetOffscreenImage() ? targetLayer->GetOffscreenImage()->GetVirtualMemory()
                                                      : nullptr,
                     m_work.Width(), m_work.Height(), res);
    m_reference = m_merged;
  }

  m_target = target ? target : targetLayer->GetOffscreenImage();
  if (!m_target) return 0;
  const double scale = res / targetLayer->GetOffsetResolution();
  const UCPoint to = targetLayer->GetOffset();
  m_offset = UCPoint(static_cast<int>((to.x - noted.x) * scale), static_cast<int>((to.y - noted.y) * scale));

  m_selection = nullptr;
  const uint32_t state = area ? area->GetState() : uint32_t(SELECTAREA_NONE);
  if (state == SELECTAREA_RECT || state == SELECTAREA_SHAPE) {
    int factor = 0;
    UCVOffscreen *mask = area->GetReducedMask(res, &factor);
    if (mask && factor > 0) {
      UCRect r;
      area->GetRect(r, 0);
      r = UCRect(r.left / factor, r.top / factor, r.right / factor, r.bottom / factor);
      UCPoint so;
      area->GetOffset(so);
      m_selectionOffset = UCPoint(static_cast<int>((so.x - noted.x) * scale), static_cast<int>((so.y - noted.y) * scale));
      if (state == SELECTAREA_SHAPE) {
        r = byteWide(r, mask->GetWidth());
        m_selection = mask;
      }
      m_work &= moved(r, m_selectionOffset.x, m_selectionOffset.y);
    }
  }
  return !m_work.IsRectEmpty();
}

void CSelectWand::Reset() {
  int across = 0, down = 0;
  m_reference->GetBlockCount(&across, &down);
  m_blockStates.assign(size_t(across) * size_t(down), 0);
  m_origin = UCPoint(m_work.left, m_work.top);
  m_region.Create(m_work.Width(), m_work.Height());
  m_walls.Create(m_work.Width(), m_work.Height());
  m_seedSampled = 0;
  m_stack.clear();
}

int CSelectWand::PrepareBlockAt(int x, int y) {
  const int index = m_reference->GetBlockIndex(x, y);
  if (index < 0) return -1;
  uint32_t &state = m_blockStates[size_t(index)];
  if (state & 2) return index;
  const UCRect rect = m_reference->GetBlockRect(index) & m_work;
  if (m_merged && !(state & 1)) {
    state |= 1;
    RenderReference(rect);
  }
  if (!m_seedSampled) SampleSeedColor(m_seed);
  state |= 2;
  BuildWallMap(rect);
  return index;
}

void CSelectWand::RenderReference(const UCRect &rect) {
  if (rect.IsRectEmpty()) return;
  QVLayerPtrArray list;
  for (QVLayer *l : m_references) list.Add(l);
  QVLayerArray array(0, list);
  _RENDERLAYERINFO info;
  info.targetRect = rect;
  info.renderFlags = 80;
  UCVOffscreenAutoLock lock(m_merged, 1);
  QVRender::BlockRender(m_merged, &array, info, nullptr);
}

void CSelectWand::PrepareAll() {
  for (int y = m_work.top; y < m_work.bottom; y = (y & ~(kBlock - 1)) + kBlock)
    for (int x = m_work.left; x < m_work.right; x = (x & ~(kBlock - 1)) + kBlock) {
      PrepareBlockAt(x, y);
      pollAbort();
    }
}

void CSelectWand::SampleSeedColor(const UCPoint &point) {
  m_seedSampled = 1;
  if ((m_flags & (kTransparentKind | kOpaqueKind)) || m_kindOverride) return;
  UCVOffscreen *source = m_targetIsTone && m_references.empty() ? m_targetLayer->GetOffscreenImage() : m_reference;
  UCVOffscreenAutoLock lock(source, 0);
  const uint32_t v = nativeAt(source, point.x, point.y);
  if (source->GetBitCount() <= 8) {
    m_seedLevel = int(v);
  } else {
    m_seedColour = source->GetBitCount() == 16 && v == UCVOffscreen::ccrTransmit16Bit ? 0x00FFFFFFu : v;
  }
}

// ---- walls

void CSelectWand::BuildWallMap(const UCRect &rect) {
  if (rect.IsRectEmpty()) return;
  const uint32_t kind = m_kindOverride ? m_kindOverride : (m_flags & (kTransparentKind | kOpaqueKind));
  const int bits = m_reference->GetBitCount();
  const int m = m_margin;
  const bool keepAlpha = m_flags & kKeepAlpha;
  const int s = m_seedLevel;
  const int sa = int(alphaOf(m_seedColour));
  const auto within = [m](int a, int b) { return std::abs(a - b) <= m; };
  const auto fillable = [&](uint32_t v) -> bool {
    if (kind == kTransparentKind) return bits <= 2 ? v == 0 : bits == 8 ? int(v) <= m : int(alphaOf(v)) <= m;
    if (kind == kOpaqueKind) return bits == 1 ? v == 1 : bits == 2 ? v != 0 : bits == 8 ? int(v) > m : int(alphaOf(v)) > m;
    if (bits <= 2) return int(v) == s;
    if (bits == 8) return within(int(v), s);
    const int a = int(alphaOf(v));
    if (bits == 16) return (a <= m && sa <= m) || (within(a, sa) && within(int(v & 0xFF), int(m_seedColour & 0xFF)));
    bool rgb = within(int(channel(v, 0)), int(channel(m_seedColour, 0))) &&
               within(int(channel(v, 1)), int(channel(m_seedColour, 1))) &&
               within(int(channel(v, 2)), int(channel(m_seedColour, 2)));
    if (keepAlpha) {
      if (a == 0 && sa == 0) return true;
      return (sa > 0 ? a >= 1 : a == 0) && rgb;
    }
    return (a <= m && sa <= m) || (within(a, sa) && rgb);
  };
  UCVOffscreenAutoLock lock(m_reference, 0);
  const bool exists = m_reference->GetBlockExist(rect.left, rect.top);
  bool blank = false;
  if (!exists) {
    if (kind == kTransparentKind) blank = true;
    else if (kind == kOpaqueKind) blank = false;
    else if (bits <= 2) blank = s == 0;
    else if (bits == 8) blank = s <= m;
    else blank = keepAlpha ? sa == 0 : sa <= m;
  }
  const int first = bits == 1 ? (rect.left & 7) : bits == 2 ? (rect.left & 3) : 0;
  for (int y = rect.top; y < rect.bottom; ++y) {
    const int by = y - m_origin.y;
    int n = 0;
    const unsigned char *row = exists ? m_reference->GetSpan(rect.left, y, n) : nullptr;
    for (int i = 0, x = rect.left; x < rect.right; ++i, ++x) {
      if (!row) {
        m_walls.Set(x - m_origin.x, by, blank);
        continue;
      }
      uint32_t v = 0;
      const int p = first + i;
      switch (bits) {
        case 1: v = (row[p >> 3] >> (7 - (p & 7))) & 1; break;
        case 2: v = (row[p >> 2] >> (6 - 2 * (p & 3))) & 3; break;
        case 8: v = row[i]; break;
        case 16: v = uint32_t(row[2 * i]) << 24 | row[2 * i + 1]; break;
        default: {
          const unsigned char *q = row + 4 * i;
          v = uint32_t(q[3]) << 24 | uint32_t(q[0]) << 16 | uint32_t(q[1]) << 8 | q[2];
        }
      }
      m_walls.Set(x - m_origin.x, by, fillable(v));
    }
  }
  ApplyMasks(rect);
}

void CSelectWand::ApplyMasks(const UCRect &rect) {
  if (m_selection) {
    UCVOffscreenAutoLock lock(m_selection, 0);
    const UCRect inside = moved(m_selection->GetRect(), m_selectionOffset.x, m_selectionOffset.y);
    for (int y = rect.top; y < rect.bottom; ++y)
      for (int x = rect.left; x < rect.right; ++x) {
        const bool in = inside.PtInRect(UCPoint(x, y)) &&
                        nativeAt(m_selection, x - m_selectionOffset.x, y - m_selectionOffset.y) != 0;
        if (!in) m_walls.Set(x - m_origin.x, y - m_origin.y, m_outsideFillable);
      }
  }
  if (m_targetIsTone && m_targetLayer->GetOffscreenImage()) {
    // A fill stays where the tone's mask is clear, an erasure where it is set.
    UCVOffscreen *mask = m_targetLayer->GetOffscreenImage();
    UCVOffscreenAutoLock lock(mask, 0);
    for (int y = rect.top; y < rect.bottom; ++y)
      for (int x = rect.left; x < rect.right; ++x) {
        const UCPoint t(x - m_offset.x, y - m_offset.y);
        const bool set = mask->GetRect().PtInRect(t) && nativeAt(mask, t.x, t.y) != 0;
        if (set != static_cast<bool>(m_erase)) m_walls.Set(x - m_origin.x, y - m_origin.y, false);
      }
  }
}

// ---- seed fill

int CSelectWand::SeedFill(Bitmap &region, const Bitmap &walls, UCPoint seed, int lazy, UCRect &out, int64_t *count) {
  out = UCRect();
  const int w = region.width, h = region.height;
  if (seed.x < 0 || seed.y < 0 || seed.x >= w || seed.y >= h) return 0;
  if (lazy) PrepareBlockAt(seed.x + m_origin.x, seed.y + m_origin.y);
  if (region.Get(seed.x, seed.y) || !walls.Get(seed.x, seed.y)) return 0;
  const auto fillable = [&](int x, int y) {
    if (lazy) {
      const int bx = (x + m_origin.x) >> 8, by = (y + m_origin.y) >> 8;
      const int index = m_reference->GetBlockIndexFast(x + m_origin.x, y + m_origin.y);
      (void)bx;
      (void)by;
      if (!(m_blockStates[size_t(index)] & 2)) PrepareBlockAt(x + m_origin.x, y + m_origin.y);
    }
    return walls.Get(x, y) && !region.Get(x, y);
  };
  int minX = seed.x, maxX = seed.x, minY = seed.y, maxY = seed.y;
  int64_t n = 0;
  const auto set = [&](int x, int y) {
    region.Set(x, y, true);
    ++n;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  };
  m_stack.clear();
  const auto push = [&](int row, int l, int r, int step) {
    if (row + step >= 0 && row + step < h) m_stack.push_back({row, l, r, step});
  };
  m_stack.push_back({seed.y, seed.x, seed.x, 1});
  m_stack.push_back({seed.y + 1, seed.x, seed.x, -1});
  UCAbort abort(1);
  try {
    while (!m_stack.empty()) {
      abort.CheckAbort();
      const SeedScanLine s = m_stack.back();
      m_stack.pop_back();
      const int y = s.row + s.step;
      if (y < 0 || y >= h) continue;
      int x = s.left;
      for (; x >= 0 && fillable(x, y); --x) set(x, y);
      int l = 0;
      if (x >= s.left) goto skip;
      l = x + 1;
      if (l < s.left) push(y, l, s.left - 1, -s.step);
      x = s.left + 1;
      do {
        for (; x < w && fillable(x, y); ++x) set(x, y);
        push(y, l, x - 1, s.step);
        if (x > s.right + 1) push(y, s.right + 1, x - 1, -s.step);
      skip:
        for (++x; x <= s.right && !fillable(x, y); ++x) {
        }
        l = x;
      } while (x <= s.right);
    }
  } catch (...) {
    out = UCRect(minX, minY, maxX + 1, maxY + 1);
    throw;
  }
  if (count) *count = n;
  if (!n) return 0;
  out = UCRect(minX, minY, maxX + 1, maxY + 1);
  return 1;
}

int CSelectWand::SelectAllSimilar(const UCPoint &seed, UCRect &out) {
  PrepareBlockAt(seed.x + m_origin.x, seed.y + m_origin.y);
  if (!m_walls.Get(seed.x, seed.y)) return 0;
  PrepareAll();
  m_region.bits = m_walls.bits;
  out = m_region.Bounds();
  return !out.IsRectEmpty();
}

// ---- closed areas

namespace {

bool onAreaEdge(const CSelectWand::Bitmap &a, int x, int y) {
  if (x == 0 || y == 0 || x == a.width - 1 || y == a.height - 1) return true;
  return !a.Get(x - 1, y) || !a.Get(x + 1, y) || !a.Get(x, y - 1) || !a.Get(x, y + 1);
}

}  // namespace

int CSelectWand::FillFromAreaEdge(const Bitmap &area, UCRect &out) {
  out = UCRect();
  for (int y = 0; y < area.height; ++y)
    for (int x = 0; x < area.width; ++x) {
      if (!area.Get(x, y) || m_region.Get(x, y) || !onAreaEdge(area, x, y)) continue;
      // Every start compares with its own colour.
      for (uint32_t &s : m_blockStates) s &= ~6u;
      m_seedSampled = 0;
      m_seed = UCPoint(x + m_origin.x, y + m_origin.y);
      UCRect found;
      if (SeedFill(m_region, m_walls, UCPoint(x, y), 1, found, nullptr)) out |= found;
    }
  return !out.IsRectEmpty();
}

// Fills from everything outside the area (and the fillable area pixels on the work border); the region
// holds what was reached.
int CSelectWand::FillClosedAreas(const Bitmap &area, UCRect &) {
  m_outsideFillable = 1;
  PrepareAll();
  for (int y = 0; y < area.height; ++y)
    for (int x = 0; x < area.width; ++x) {
      if (m_region.Get(x, y)) continue;
      const bool border = x == 0 || y == 0 || x == area.width - 1 || y == area.height - 1;
      if (area.Get(x, y) && !(border && m_walls.Get(x, y))) continue;
      UCRect found;
      SeedFill(m_region, m_walls, UCPoint(x, y), 0, found, nullptr);
    }
  return 1;
}

void CSelectWand::InvertRegion() {
  for (int y = 0; y < m_region.height; ++y)
    for (int x = 0; x < m_region.width; ++x) m_region.Set(x, y, !m_region.Get(x, y));
}

int CSelectWand::FillArea(UCVOffscreen *areaImage, const UCRect &rect, uint32_t colour, int closeGap, double margin,
                          int expand, int alpha, UCRect &out) {
  out = UCRect();
  if (!m_reference || !m_target) return 0;
  m_selection = areaImage;
  m_selectionOffset = m_offset;
  UCRect r = moved(rect, m_offset.x, m_offset.y);
  r.left &= ~7;
  r.right = (r.right + 7) & ~7;
  m_work &= r;
  if (m_work.IsRectEmpty()) return 0;
  m_closeGap = closeGap;
  m_margin = static_cast<int>(margin * 2.55);
  m_expand = expand;
  m_erase = alphaOf(colour) == 0;
  Reset();
  Bitmap area;
  area.Create(m_work.Width(), m_work.Height());
  if (areaImage) {
    UCVOffscreenAutoLock lock(areaImage, 0);
    for (int y = 0; y < area.height; ++y)
      for (int x = 0; x < area.width; ++x) {
        const UCPoint a(x + m_origin.x - m_offset.x, y + m_origin.y - m_offset.y);
        area.Set(x, y, areaImage->GetRect().PtInRect(a) && nativeAt(areaImage, a.x, a.y) != 0);
      }
  } else {
    std::fill(area.bits.begin(), area.bits.end(), uint8_t(0xFF));
  }
  const uint32_t savedFlags = m_flags;
  try {
    UCRect found;
    if (m_flags & kTwoPass) {
      m_kindOverride = kOpaqueKind;
      FillClosedAreas(area, found);
      for (size_t i = 0; i < m_walls.bits.size(); ++i)
        m_walls.bits[i] = static_cast<uint8_t>(~m_walls.bits[i] | m_region.bits[i]);
      std::fill(m_region.bits.begin(), m_region.bits.end(), uint8_t(0));
      FillClosedAreas(area, found);
      InvertRegion();
    } else if (m_flags & kSilhouette) {
      m_kindOverride = kTransparentKind;
      FillClosedAreas(area, found);
      InvertRegion();
    } else if (m_flags & (kTransparentKind | kOpaqueKind)) {
      FillClosedAreas(area, found);
      for (size_t i = 0; i < m_region.bits.size(); ++i)
        m_region.bits[i] = static_cast<uint8_t>(m_walls.bits[i] & ~m_region.bits[i]);
      for (size_t i = 0; i < m_region.bits.size(); ++i) m_region.bits[i] &= area.bits[i];
    } else {
      m_flags &= ~kAntiAlias;
      FillFromAreaEdge(area, found);
    }
    m_kindOverride = 0;
    found = m_region.Bounds();
    if (found.IsRectEmpty()) {
      m_flags = savedFlags;
      return 0;
    }
    if (m_expand) ExpandRegion(found, m_flags & kToDark);
    out = moved(found, m_origin.x - m_offset.x, m_origin.y - m_offset.y);
    WriteResult(found, colour, alpha);
  } catch (const UCException &e) {
    m_flags = savedFlags;
    m_kindOverride = 0;
    if (e.GetErrorCode() == UC_ERR_CANCEL) return 0;
    throw;
  }
  m_flags = savedFlags;
  return 1;
}

// ---- gap closing

void CSelectWand::BuildGapMap(Bitmap &gap, const UCRect &rect, const UCRect &seedSquare) {
  const int g = m_closeGap, h = g >> 1, odd = g & 1;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) gap.Set(x, y, false);
  const auto fillable = [&](int x, int y) { return rect.PtInRect(UCPoint(x, y)) && m_walls.Get(x, y); };
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) {
      if (m_walls.Get(x, y)) continue;
      gap.Set(x, y, true);
      if (!fillable(x - 1, y) && !fillable(x + 1, y) && !fillable(x, y - 1) && !fillable(x, y + 1)) continue;
      // The outline of a square of side g + 1 about the wall pixel.
      const int l = std::max(x - h, rect.left), r = std::min(x + h + odd, rect.right - 1);
      const int t = std::max(y - h, rect.top), b = std::min(y + h + odd, rect.bottom - 1);
      for (int i = l; i <= r; ++i) {
        gap.Set(i, t, true);
        gap.Set(i, b, true);
      }
      for (int j = t; j <= b; ++j) {
        gap.Set(l, j, true);
        gap.Set(r, j, true);
      }
    }
  const UCRect square = seedSquare & rect;
  for (int y = square.top; y < square.bottom; ++y)
    for (int x = square.left; x < square.right; ++x)
      if (m_walls.Get(x, y)) gap.Set(x, y, false);
}

void CSelectWand::SoakRuns(Bitmap &output, int run, const UCRect &a) {
  for (int y = a.top; y < a.bottom; ++y) {
    pollAbort();
    for (int x = a.left; x < a.right; ++x) {
      if (!m_region.Get(x, y)) continue;
      int top = y, bottom = y;
      if (y + 1 < a.bottom && !m_region.Get(x, y + 1))
        for (int j = y + 1; j < a.bottom && j <= y + run && m_walls.Get(x, j); ++j) {
          output.Set(x, j, true);
          bottom = j;
        }
      if (y - 1 >= a.top && !m_region.Get(x, y - 1))
        for (int j = y - 1; j >= a.top && j >= y - run && m_walls.Get(x, j); --j) {
          output.Set(x, j, true);
          top = j;
        }
      const bool right = x + 1 < a.right && !m_region.Get(x + 1, y), left = x - 1 >= a.left && !m_region.Get(x - 1, y);
      for (int j = top; j <= bottom; ++j) {
        if (right)
          for (int i = x + 1; i < a.right && i <= x + run && m_walls.Get(i, j); ++i) output.Set(i, j, true);
        if (left)
          for (int i = x - 1; i >= a.left && i >= x - run && m_walls.Get(i, j); --i) output.Set(i, j, true);
      }
    }
  }
}

void CSelectWand::ErodeNearContacts(int rounds, int radius, const UCRect &a) {
  std::vector<UCRect> handled;
  const Bitmap grown = m_region;
  const auto outsideFillable = [&](const Bitmap &r, int x, int y) {
    return a.PtInRect(UCPoint(x, y)) && m_walls.Get(x, y) && !r.Get(x, y);
  };
  for (int y = a.top; y < a.bottom; ++y) {
    pollAbort();
    for (int x = a.left; x < a.right; ++x) {
      if (!m_walls.Get(x, y) || grown.Get(x, y)) continue;
      const bool contact = (x > a.left && grown.Get(x - 1, y)) || (x + 1 < a.right && grown.Get(x + 1, y)) ||
                           (y > a.top && grown.Get(x, y - 1)) || (y + 1 < a.bottom && grown.Get(x, y + 1));
      if (!contact) continue;
      if (std::any_of(handled.begin(), handled.end(), [&](const UCRect &r) { return r.PtInRect(UCPoint(x, y)); }))
        continue;
      UCRect sq = byteWide(UCRect(x - radius, y - radius, x + radius + 1, y + radius), a.right) & a;
      Bitmap part = grown;
      for (int round = 0; round < rounds; ++round) {
        Bitmap next = part;
        for (int j = sq.top; j < sq.bottom; ++j)
          for (int i = sq.left; i < sq.right; ++i)
            if (part.Get(i, j) && (outsideFillable(part, i - 1, j) || outsideFillable(part, i + 1, j) ||
                                   outsideFillable(part, i, j - 1) || outsideFillable(part, i, j + 1)))
              next.Set(i, j, false);
        part = next;
      }
      for (int j = sq.top; j < sq.bottom; ++j)
        for (int i = sq.left; i < sq.right; ++i) m_region.Set(i, j, part.Get(i, j) && m_region.Get(i, j));
      handled.push_back(sq);
    }
  }
}

void CSelectWand::AbsorbPockets(UCRect &out) {
  const int g = m_closeGap;
  UCRect r = out;
  r.InflateRect(4 * g, 4 * g);
  r = byteWide(r & UCRect(0, 0, m_region.width, m_region.height), m_region.width);
  Bitmap leftover;
  leftover.Create(m_region.width, m_region.height);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) leftover.Set(x, y, m_walls.Get(x, y) && !m_region.Get(x, y));
  Bitmap part;
  part.Create(m_region.width, m_region.height);
  const int64_t largest = int64_t(8) * g * g;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      if (!leftover.Get(x, y)) continue;
      const bool touches = (x > 0 && m_region.Get(x - 1, y)) || (x + 1 < m_region.width && m_region.Get(x + 1, y)) ||
                           (y > 0 && m_region.Get(x, y - 1)) || (y + 1 < m_region.height && m_region.Get(x, y + 1));
      if (!touches) continue;
      UCRect box;
      int64_t count = 0;
      SeedFill(part, leftover, UCPoint(x, y), 0, box, &count);
      const bool enclosed = box.left > r.left && box.top > r.top && box.right < r.right && box.bottom < r.bottom;
      for (int j = box.top; j < box.bottom; ++j)
        for (int i = box.left; i < box.right; ++i) {
          if (!part.Get(i, j)) continue;
          part.Set(i, j, false);
          leftover.Set(i, j, false);
          if (enclosed && count <= largest) m_region.Set(i, j, true);
        }
      if (enclosed && count <= largest) out |= box;
      pollAbort();
    }
}

int CSelectWand::FillClosingGaps(const UCPoint &seed, UCRect &out) {
  out = UCRect();
  const int g = m_closeGap, h = g >> 1;
  const int w = m_region.width, hh = m_region.height;
  const UCRect bitmap(0, 0, w, hh);
  // Built for the whole work at once: the thickened walls reach across block borders.
  PrepareAll();
  const UCRect seedSquare = UCRect(seed.x - (h + 2), seed.y - (h + 2), seed.x + h + 3, seed.y + h + 3) & bitmap;
  Bitmap gap;
  gap.Create(w, hh);
  BuildGapMap(gap, bitmap, seedSquare);
  Bitmap open = gap;
  for (uint8_t &b : open.bits) b = static_cast<uint8_t>(~b);
  UCRect found;
  if (!SeedFill(m_region, open, seed, 0, found, nullptr)) return 0;
  UCRect a = found;
  a.InflateRect(g + 2, g + 2);
  a = byteWide(a & bitmap, w);
  Bitmap soaked = m_region;
  SoakRuns(soaked, g, a);
  m_region = soaked;
  if (h) ErodeNearContacts((h >> 1) + 1, 2 * g, a);
  out = m_region.Bounds();
  if (out.IsRectEmpty()) return 0;
  AbsorbPockets(out);
  return 1;
}

// ---- entry points

int CSelectWand::PickColor(const UCPoint &point, uint32_t &colour) {
  const UCPoint at(point.x + m_offset.x, point.y + m_offset.y);
  if (!m_reference || !m_work.PtInRect(at)) return 0;
  UCVOffscreen *source = m_targetIsTone && m_references.empty() ? m_targetLayer->GetOffscreenImage() : m_reference;
  if (m_merged) RenderReference(UCRect(at.x, at.y, at.x + 1, at.y + 1));
  UCVOffscreenAutoLock lock(source, 1);
  source->MoveCursor(at.x, at.y);
  colour = source->GetColor();
  if (m_merged) {
    // The block is rendered whole later.
    uint32_t clear = 0;
    source->GetClearColor(&clear);
    source->RectFill(UCRect(at.x, at.y, at.x + 1, at.y + 1), 1, clear);
  }
  return 1;
}

int CSelectWand::FillAt(const UCPoint &point, uint32_t colour, int closeGap, double margin, int expand, int alpha,
                        UCRect &out, CSelectArea *, CDoItemSelectArea *record) {
  out = UCRect();
  if (!m_reference || !m_target) return 0;
  const UCPoint seed(point.x + m_offset.x, point.y + m_offset.y);
  if (!m_work.PtInRect(seed)) return 0;
  m_closeGap = closeGap;
  m_margin = static_cast<int>(margin * 2.55);
  m_expand = expand;
  m_erase = alphaOf(colour) == 0;
  m_outsideFillable = 0;
  Reset();
  m_seed = seed;
  UCRect found;
  try {
    const UCPoint b(seed.x - m_origin.x, seed.y - m_origin.y);
    const int ok = (m_flags & kNotContiguous) ? SelectAllSimilar(b, found)
                   : m_closeGap > 0          ? FillClosingGaps(b, found)
                                             : SeedFill(m_region, m_walls, b, 1, found, nullptr);
    if (!ok || found.IsRectEmpty()) return 0;
    if (m_expand) {
      ExpandRegion(found, m_flags & kToDark);
      if (found.IsRectEmpty()) return 0;
    }
  } catch (const UCException &e) {
    if (e.GetErrorCode() == UC_ERR_CANCEL) return 0;
    throw;
  }
  out = moved(found, m_origin.x - m_offset.x, m_origin.y - m_offset.y);
  if (record) record->SaveArea(out);
  WriteResult(found, colour, alpha);
  return 1;
}

// ---- growth

void CSelectWand::GrowRegion(const Bitmap &source, Bitmap &target, int e, UCRect &rect) {
  const int w = source.width, h = source.height;
  const int y0 = std::max(rect.top - 1, 0), y1 = std::min(rect.bottom + 1, h);
  const int x0 = std::max(rect.left - 1, 0), x1 = std::min(rect.right + 1, w);
  for (int y = y0; y < y1; ++y) {
    pollAbort();
    for (int x = x0; x < x1; ++x) {
      if (!source.Get(x, y)) continue;
      const bool left = x > 0 && !source.Get(x - 1, y), right = x + 1 < w && !source.Get(x + 1, y);
      const bool up = y > 0 && !source.Get(x, y - 1), down = y + 1 < h && !source.Get(x, y + 1);
      if (!left && !right && !up && !down) continue;
      const int l = std::max(left ? x - e : x, 0), r = std::min(right ? x + e : x, w - 1);
      const int t = std::max(up ? y - e : y, 0), b = std::min(down ? y + e : y, h - 1);
      for (int yy = t; yy <= b; ++yy)
        for (int xx = l; xx <= r; ++xx) target.Set(xx, yy, true);
    }
  }
  rect.InflateRect(e, e);
  rect &= UCRect(0, 0, w, h);
}

int CSelectWand::IsNotLighter(const UCPoint &c, const UCPoint &n, int plateau) {
  const uint32_t C = ReferencePixel(c.x, c.y), N = ReferencePixel(n.x, n.y);
  const auto lighter = [](uint32_t a, uint32_t b) {
    return alphaOf(a) < alphaOf(b) || channel(a, 0) > channel(b, 0) || channel(a, 1) > channel(b, 1) ||
           channel(a, 2) > channel(b, 2);
  };
  if (plateau && C == N) {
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
  if (m_merged) PrepareBlockAt(rx, ry);
  UCVOffscreenAutoLock lock(m_reference, 0);
  m_reference->MoveCursor(rx, ry);
  return m_reference->Get32BitColor();
}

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
          if (!IsNotLighter(UCPoint(x, y), n, round > 0)) continue;
          grown.Set(x, y, true);
          rect |= UCRect(x, y, x + 1, y + 1);
          ++added;
          break;
        }
      }
    if (!added) break;
    input = grown;
  }
}

void CSelectWand::ExpandRegion(UCRect &rect, int towardsDark) {
  const int e = m_expand;
  if (e > 0) {
    rect.InflateRect(e, e);
    rect &= UCRect(0, 0, m_region.width, m_region.height);
  }
  rect = byteWide(rect, m_region.width);
  Bitmap grown = m_region;
  UCRect inner = rect;
  if (towardsDark && e > 0) {
    inner = m_region.Bounds();
    ExpandToDark(grown, e, inner);
  } else if (e > 0) {
    inner = m_region.Bounds();
    GrowRegion(m_region, grown, e, inner);
  }
  rect |= inner;
  const int targetBits = m_target->GetBitCount();
  if ((m_flags & kAntiAlias) && targetBits >= 8) {
    BuildCoverage(grown, rect);
    return;
  }
  m_region = grown;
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

void CSelectWand::BuildCoverage(const Bitmap &grown, const UCRect &rect) {
  if (m_coverage) UCVOffscreen::DeleteOffscreen(m_coverage);
  m_coverage = UCVOffscreen::CreateOffscreen(8);
  m_coverage->Create(m_target->GetVirtualMemory(), m_target->GetWidth(), m_target->GetHeight(),
                     m_target->GetResolution());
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
  SmoothImageEdges(m_coverage, t);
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
        if (eight)
          *c = static_cast<unsigned char>(v == 255 ? *c : *c * v / 255);
        else if (!v)
          *c = 0;
      }
  }
}

// ---- writing

void CSelectWand::WriteResult(const UCRect &rect, uint32_t colour, int alpha) {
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
  if (bits == 2) pixel = !A ? 0 : (colour | 0xFF000000u) == UCVOffscreen::ccrWhite32Bit ? 2 : 3;
  const int dx = m_origin.x - m_offset.x, dy = m_origin.y - m_offset.y;
  const UCRect t = moved(rect, dx, dy) & m_target->GetRect();
  UCVOffscreenAutoLock lock(m_target, 1);
  std::unique_ptr<UCVOffscreenAutoLock> sl(weighted ? new UCVOffscreenAutoLock(m_selection, 0) : nullptr);
  const int threshold = m_selection ? m_selection->GetMonoTransThreshold() : 127;
  for (int y = t.top; y < t.bottom; ++y)
    for (int x = t.left; x < t.right; ++x) {
      if (!m_region.Get(x - dx, y - dy)) continue;
      unsigned s = 255;
      if (weighted) {
        const UCPoint p(x + m_offset.x - m_selectionOffset.x, y + m_offset.y - m_selectionOffset.y);
        s = m_selection->GetRect().PtInRect(p) ? nativeAt(m_selection, p.x, p.y) : 0;
        if (!s) continue;
      }
      if (bits <= 2 && alpha < 255 && !UCVOffscreen::GetDitherValue255(alpha, x, y)) continue;
      int n = 0;
      unsigned char *p = m_target->GetSpan(x, y, n);
      if (!p) continue;
      if (bits == 1) {
        if (weighted && int(s) <= threshold) continue;
        const unsigned char bit = static_cast<unsigned char>(0x80 >> (x & 7));
        *p = pixel ? (*p | bit) : (*p & ~bit);
      } else if (bits == 2) {
        if (weighted && int(s) <= threshold) continue;
        const int sh = 6 - 2 * (x & 3);
        *p = static_cast<unsigned char>((*p & ~(3u << sh)) | pixel << sh);
      } else if (bits == 8) {
        *p = static_cast<unsigned char>(s == 255 ? A : (*p * (255 - s) + A * s) / 255);
      } else if (bits == 32) {
        const unsigned a = p[3];
        const unsigned c[3] = {channel(colour, 2), channel(colour, 1), channel(colour, 0)};  // blue, green, red
        if (s == 255) {
          for (int i = 0; i < 3; ++i) p[i] = static_cast<unsigned char>(c[i]);
          if (!keepAlpha) p[3] = static_cast<unsigned char>(A);
          continue;
        }
        const unsigned wc = A * s, wp = a * (255 - s), sum = wc + wp;
        if (!sum) continue;
        for (int i = 0; i < 3; ++i) p[i] = static_cast<unsigned char>((wp * p[i] + wc * c[i]) / sum);
        if (!keepAlpha) p[3] = static_cast<unsigned char>(sum / 255);
      }
    }
}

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
    if (alphaOf(c) == 0) {
      d = int(alphaOf(m_seedColour));
    } else {
      d = std::abs(int(alphaOf(m_seedColour)) - int(alphaOf(c)));
      for (int i = 0; i < 3; ++i) d = std::max(d, std::abs(int(channel(m_seedColour, i)) - int(channel(c, i))));
    }
  }
  int t = 0;
  if (inner)
    t = threshold ? (threshold - d) * 255 / threshold : 0;
  else
    t = threshold < 255 ? (threshold - d) * 255 / (255 - threshold) + 255 : 0;
  return std::clamp(t, 0, 255);
}

void CSelectWand::WriteSmoothRegion(const UCRect &rect, uint32_t colour) {
  int inner = 0, threshold = 0, level = 0;
  if (m_flags & kOpaqueKind) {
    inner = 1, threshold = 254, level = 255;
  } else if (m_flags & kTransparentKind) {
    inner = 0, threshold = 0, level = 0;
  } else if (m_flags & (kTwoPass | kSilhouette)) {
    inner = 1, threshold = 254, level = 255;
  } else {
    inner = m_margin >= 128;
    threshold = m_margin;
    level = m_reference->GetBitCount() <= 8 ? m_seedLevel : int(alphaOf(m_seedColour));
  }
  const int bits = m_target->GetBitCount();
  const bool keepAlpha = m_flags & kKeepAlpha;
  const unsigned A = alphaOf(colour);
  const int w = m_region.width, h = m_region.height;
  UCRect r = rect;
  r.InflateRect(1, 1);
  r &= UCRect(0, 0, w, h);
  const int dx = m_origin.x - m_offset.x, dy = m_origin.y - m_offset.y;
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
        const unsigned cu = A * u, v = p[3] * (255 - u), sum = cu + v;
        if (!keepAlpha) p[3] = static_cast<unsigned char>(sum / 255);
        if (sum)
          for (int i = 0; i < 3; ++i) p[i] = static_cast<unsigned char>((v * p[i] + cu * c[i]) / sum);
      }
    }
}
