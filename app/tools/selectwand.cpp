#include "app/tools/selectwand.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/filters/edgesmoother.h"
#include "app/history/doitemselectarea.h"
#include "app/tools/fillinselectarea.h"
#include "app/view/selectarea.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/thread/ucabort.h"
#include "core/documents/qvpagedocument.h"
#include "app/view/pageview.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/render/qvrender.h"
#include "core/vector/qvfilterthining.h"
#include "core/vector/qvmath.h"

namespace {

constexpr int kBlock = UCVOffscreen::kBlockSize;
constexpr uint32_t kTransparentKind = 0x1000, kOpaqueKind = 0x2000;
constexpr uint32_t kTwoPass = 0x100000, kSilhouette = 0x200000, kToDark = 0x800000, kAntiAlias = 0x1000000,
                   kKeepAlpha = 0x2000000, kSoak = 0x4000000, kSelectionTarget = 0x2, kNotContiguous = 0x4,
                   kNoDraftReferences = 0x100;

bool isFolderKind(uint32_t kind) {
  return kind == QVKIND_FOLDER || kind == QVKIND_TEXT_FOLDER || kind == QVKIND_FRAME_FOLDER;
}

bool isDraft(const QVLayer *l) { return l->GetPrintability() == 2 || l->GetPrintability() == 3; }

bool showsPreview(QVLayer *l) {
  auto *folder = dynamic_cast<QVFolderLayer *>(l);
  return folder && folder->CanUsePreview(0u) == 1;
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

UCRect CSelectWand::Bitmap::Bounds() const { return Bounds(UCRect(0, 0, width, height)); }

UCRect CSelectWand::Bitmap::Bounds(const UCRect &within) const {
  const UCRect r = within & UCRect(0, 0, width, height);
  if (r.IsRectEmpty()) return UCRect();
  int top = -1, bottom = -1, left = r.right, right = r.left - 1;
  const int b0 = r.left >> 3, b1 = (r.right - 1) >> 3;
  const uint8_t first = static_cast<uint8_t>(0xFFu >> (r.left & 7));
  const uint8_t last = static_cast<uint8_t>(0xFF00u >> (((r.right - 1) & 7) + 1));
  for (int y = r.top; y < r.bottom; ++y) {
    const uint8_t *row = Row(y);
    for (int b = b0; b <= b1; ++b) {
      uint8_t v = row[b];
      if (b == b0) v &= first;
      if (b == b1) v &= last;
      if (!v) continue;
      if (top < 0) top = y;
      bottom = y;
      left = std::min(left, b * 8 + __builtin_clz(unsigned(v)) - 24);
      right = std::max(right, b * 8 + 7 - __builtin_ctz(unsigned(v)));
    }
  }
  return top < 0 ? UCRect() : UCRect(left, top, right + 1, bottom + 1);
}

void CSelectWand::Bitmap::CopyBytes(const Bitmap &from, const UCRect &r) {
  const UCRect c = r & UCRect(0, 0, width, height);
  if (c.IsRectEmpty()) return;
  const int b0 = c.left >> 3, n = ((c.right + 7) >> 3) - b0;
  for (int y = c.top; y < c.bottom; ++y) std::memcpy(Row(y) + b0, from.Row(y) + b0, size_t(n));
}

void CSelectWand::Bitmap::ClearBytes(const UCRect &r) {
  const UCRect c = r & UCRect(0, 0, width, height);
  if (c.IsRectEmpty()) return;
  const int b0 = c.left >> 3, n = ((c.right + 7) >> 3) - b0;
  for (int y = c.top; y < c.bottom; ++y) std::memset(Row(y) + b0, 0, size_t(n));
}

CSelectWand::CSelectWand(uint32_t flags) : m_flags(flags) {}

CSelectWand::~CSelectWand() {
  if (m_centre) UCVOffscreen::DeleteOffscreen(m_centre);
  if (m_coverage) UCVOffscreen::DeleteOffscreen(m_coverage);
  if (m_merged) UCVOffscreen::DeleteOffscreen(m_merged);
}

int CSelectWand::GetReferenceDepth() const { return m_reference ? m_reference->GetBitCount() : 0; }

// ---- preparation

int CSelectWand::Execute(CPageView *view, QVPageDocument *page, QVLayer *targetLayer, CSelectArea *area,
                         UCVOffscreen *target, QVLayer *single) {
  m_references.clear();
  m_targetIsTone = m_hasReverse = m_centreLines = 0;
  m_targetLayer = targetLayer;
  m_view = view;
  if (!targetLayer) return 0;
  QVLayerArray shown(0);  // borrows the page's layers
  QVLayerArray *array = page ? page->GetLayerArray() : nullptr;
  if (view && array) {
    view->BuildDisplayLayerArray(shown, *array, 0);
    array = &shown;
  }
  const auto passes = [&](QVLayer *l) {
    if (!l->IsEssentialVisibility() || l->GetTransparency() == 0) return false;
    // A folder showing its preview draws for its members.
    for (QVLayer *up = array ? array->GetUpperIndentLayer(l) : nullptr; up; up = array->GetUpperIndentLayer(up))
      if (showsPreview(up)) return false;
    if ((m_flags & kNoDraftReferences) && l != targetLayer) {
      if (isDraft(l)) return false;
      // A ruler is as much a draft as the layer that holds it.
      QVLayer *holder = l->GetLayerType() == QVKIND_RULER && array ? array->GetUpperIndentLayer(l) : nullptr;
      if (holder && holder->IsBitmapFolderLayer() && isDraft(holder)) return false;
    }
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
  } else if (array) {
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
      // Folders draw through their members, unless they show their preview.
      const bool vector = (m_flags & 0x200) && l->GetLayerType() == QVKIND_VECTOR_V4;
      if ((isFolderKind(l->GetLayerType()) && !showsPreview(l)) || (!l->GetOffscreenImage() && !vector)) {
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
    if (kind == QVKIND_VECTOR_V4 && (m_flags & 0x200)) {
      m_centreLines = 1;
    } else if (kind == QVKIND_TONE || kind == QVKIND_ADJUSTMENT) {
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
  if (m_centre) UCVOffscreen::DeleteOffscreen(m_centre);
  m_centre = nullptr;
  UCVirtualMemory *memory =
      targetLayer->GetOffscreenImage() ? targetLayer->GetOffscreenImage()->GetVirtualMemory() : nullptr;
  if (m_centreLines) {
    m_centre = UCVOffscreen::CreateOffscreen(1);
    if (!m_centre) return 0;
    m_centre->Create(memory, m_page.Width(), m_page.Height(), res);
  }

  UCPoint noted;
  QVLayer *alone = m_references.size() == 1 ? m_references[0] : m_references.empty() ? targetLayer : nullptr;
  m_reference = nullptr;
  if (alone && alone->GetResolution() == res && m_centreLines && m_references.size() == 1) {
    m_reference = m_centre;
  } else if (alone && alone->GetResolution() == res && alone->GetOffscreenImage()) {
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
    m_merged->Create(memory, m_work.Width(), m_work.Height(), res);
    m_reference = m_merged;
  }
  const UCRect pageInReference = m_work;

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
  if (QVLayer *frame = FrameFolder(view, page, array)) {
    // The frame area in the target's pixels, then the reference's.
    UCRect area = targetLayer->PageToLayer(frame->LayerToPage(frame->GetFrameArea()));
    area.OffsetRect(m_offset.x, m_offset.y);
    m_work &= area;
    if (m_work.IsRectEmpty()) return 0;
    m_work &= pageInReference;
  }
  return !m_work.IsRectEmpty();
}

QVLayer *CSelectWand::FrameFolder(CPageView *view, QVPageDocument *page, QVLayerArray *array) const {
  if (!array) return nullptr;
  QVLayer *current = page ? page->GetCurrentLayer() : nullptr;
  const auto folderOf = [&](QVLayer *l) -> QVLayer * {
    for (QVLayer *up = l ? array->GetUpperIndentLayer(l) : nullptr; up; up = array->GetUpperIndentLayer(up))
      if (up->GetLayerType() == QVKIND_FRAME_FOLDER) return up;
    return nullptr;
  };
  const auto isFrame = [](QVLayer *l) { return l && l->GetLayerType() == QVKIND_FRAME_FOLDER; };
  if (view && view->IsTargetLayer()) return isFrame(current) ? current : folderOf(current);
  if (!(m_flags & kSelectionTarget)) return folderOf(m_targetLayer);
  if (m_flags & 0x40) {
    QVLayer *shared = nullptr;
    for (size_t i = 0; i < m_references.size(); ++i) {
      QVLayer *f = folderOf(m_references[i]);
      if (i && f != shared) return nullptr;
      shared = f;
    }
    return shared;
  }
  if (!(m_flags & 0x10) || ((m_flags & 0x1) && (m_flags & 0x400000))) {
    QVLayer *f = folderOf(current);
    return f ? f : isFrame(current) ? current : nullptr;
  }
  return nullptr;
}

void CSelectWand::Reset() {
  int across = 0, down = 0;
  m_reference->GetBlockCount(&across, &down);
  m_blockStates.assign(size_t(across) * size_t(down), 0);
  m_origin = UCPoint(m_work.left, m_work.top);
  m_region.Create(m_work.Width(), m_work.Height());
  m_walls.Create(m_work.Width(), m_work.Height());
  m_seedSampled = 0;
  m_gapReady = 0;
  m_stack.clear();
}

int CSelectWand::PrepareBlockAt(int x, int y) {
  const int index = m_reference->GetBlockIndex(x, y);
  if (index < 0) return -1;
  uint32_t &state = m_blockStates[size_t(index)];
  if (state & 2) return index;
  const UCRect rect = m_reference->GetBlockRect(index) & m_work;
  if ((m_merged || m_centre) && !(state & 1)) {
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
  std::vector<QVVectorV4Layer *> vectors;
  for (QVLayer *l : m_references) {
    auto *v = m_centreLines ? dynamic_cast<QVVectorV4Layer *>(l) : nullptr;
    if (v)
      vectors.push_back(v);
    else
      list.Add(l);
  }
  _RENDERLAYERINFO info;
  info.targetRect = rect;
  info.renderFlags = 80;
  if (m_merged && list.GetSize()) {
    QVLayerArray array(0, list);
    UCVOffscreenAutoLock lock(m_merged, 1);
    QVRender::BlockRender(m_merged, &array, info, nullptr);
  }
  if (m_centre) {
    UCVOffscreenAutoLock lock(m_centre, 1);
    for (QVVectorV4Layer *v : vectors) v->RenderCenterLine(m_centre, m_view, info);
  }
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

namespace {

// Packs answers into a bitmap row from pixel x on, most significant bit first, keeping the bits around.
struct BitSink {
  uint8_t *out;
  int n;
  uint64_t acc;
  BitSink(uint8_t *row, int x) : out(row + (x >> 3)), n(x & 7), acc(n ? uint64_t(*out >> (8 - n)) : 0) {}
  void Push(unsigned bits, int count) {
    acc = (acc << count) | bits;
    n += count;
    while (n >= 8) {
      n -= 8;
      *out++ = static_cast<uint8_t>(acc >> n);
    }
  }
  void Fill(bool on, int count) {
    for (; count >= 8; count -= 8) Push(on ? 0xFFu : 0u, 8);
    if (count) Push(on ? (1u << count) - 1 : 0u, count);
  }
  void Flush() {
    if (n) *out = static_cast<uint8_t>(((acc << (8 - n)) & 0xFFu) | (*out & (0xFFu >> n)));
    n = 0;
  }
};

}  // namespace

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
  const int bx = rect.left - m_origin.x, n = rect.Width();
  if (!m_reference->GetBlockExist(rect.left, rect.top)) {
    // A block never drawn is its clear value throughout.
    bool blank = false;
    if (kind == kTransparentKind) blank = true;
    else if (kind == kOpaqueKind) blank = false;
    else if (bits <= 2) blank = s == 0;
    else if (bits == 8) blank = s <= m;
    else blank = keepAlpha ? sa == 0 : sa <= m;
    for (int y = rect.top; y < rect.bottom; ++y) {
      BitSink sink(m_walls.Row(y - m_origin.y), bx);
      sink.Fill(blank, n);
      sink.Flush();
    }
  } else if (bits <= 8) {
    // Each source byte through a table: 8, 4 or 1 answers per byte.
    uint8_t table[256];
    const int per = 8 / bits;
    for (int v = 0; v < 256; ++v) {
      unsigned out = 0;
      for (int k = 0; k < per; ++k) out = out << 1 | fillable(bits == 8 ? unsigned(v) : (v >> (8 - bits * (k + 1))) & ((1 << bits) - 1));
      table[v] = static_cast<uint8_t>(out);
    }
    for (int y = rect.top; y < rect.bottom; ++y) {
      int count = 0;
      const unsigned char *p = m_reference->GetSpan(rect.left, y, count);
      BitSink sink(m_walls.Row(y - m_origin.y), bx);
      if (bits == 8) {
        int i = 0;
        for (; i + 8 <= n; i += 8, p += 8)
          sink.Push(unsigned(table[p[0]]) << 7 | unsigned(table[p[1]]) << 6 | unsigned(table[p[2]]) << 5 |
                        unsigned(table[p[3]]) << 4 | unsigned(table[p[4]]) << 3 | unsigned(table[p[5]]) << 2 |
                        unsigned(table[p[6]]) << 1 | table[p[7]],
                    8);
        for (; i < n; ++i) sink.Push(table[*p++], 1);
      } else {
        for (int x = rect.left; x < rect.right;) {
          const int phase = x % per, take = std::min(per - phase, rect.right - x);
          sink.Push((unsigned(table[*p++]) >> (per - phase - take)) & ((1u << take) - 1), take);
          x += take;
        }
      }
      sink.Flush();
    }
  } else {
    for (int y = rect.top; y < rect.bottom; ++y) {
      int count = 0;
      const unsigned char *p = m_reference->GetSpan(rect.left, y, count);
      BitSink sink(m_walls.Row(y - m_origin.y), bx);
      for (int i = 0; i < n; ++i) {
        uint32_t v;
        if (bits == 16) {
          v = uint32_t(p[2 * i]) << 24 | p[2 * i + 1];
        } else {
          const unsigned char *q = p + 4 * i;
          v = uint32_t(q[3]) << 24 | uint32_t(q[0]) << 16 | uint32_t(q[1]) << 8 | q[2];
        }
        sink.Push(fillable(v), 1);
      }
      sink.Flush();
    }
  }
  if (m_centre && m_centre != m_reference) {
    // Centre lines drawn apart are walls, or fillable where drawn pixels are sought.
    const bool open = kind == kOpaqueKind && !(m_flags & kTwoPass);
    UCVOffscreenAutoLock centre(m_centre, 0);
    for (int y = rect.top; y < rect.bottom; ++y) {
      int count = 0;
      const unsigned char *p = m_centre->GetSpan(rect.left, y, count);
      if (!p) continue;
      for (int x = rect.left; x < rect.right; ++x) {
        const int i = (rect.left & 7) + (x - rect.left);
        if ((p[i >> 3] >> (7 - (i & 7))) & 1) m_walls.Set(x - m_origin.x, y - m_origin.y, open);
      }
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

namespace {

uint8_t spanMask(int from, int to) { return static_cast<uint8_t>((0xFFu >> from) & ~(0xFFu >> to)); }

uint8_t openBits(const uint8_t *w, const uint8_t *r, int b, bool wv) {
  return static_cast<uint8_t>((wv ? w[b] : ~w[b]) & ~r[b]);
}

// Marks the open pixels from x rightwards, before e; answers the first position not marked.
int runRight(const uint8_t *w, uint8_t *r, int x, int e, bool wv) {
  while (x < e) {
    const int b = x >> 3, base = b << 3;
    const unsigned closed = ~unsigned(openBits(w, r, b, wv)) & (0xFFu >> (x & 7)) & 0xFFu;
    const int end = std::min(closed ? base + __builtin_clz(closed) - 24 : base + 8, e);
    r[b] |= spanMask(x - base, end - base);
    x = end;
    if (end < base + 8) break;
  }
  return x;
}

// Marks the open pixels from x leftwards, down to lo; answers the leftmost marked (x + 1 when none).
int runLeft(const uint8_t *w, uint8_t *r, int x, int lo, bool wv) {
  while (x >= lo) {
    const int b = x >> 3, base = b << 3;
    const unsigned closed = ~unsigned(openBits(w, r, b, wv)) & (0xFFu << (7 - (x & 7))) & 0xFFu;
    const int start = std::max(closed ? base + 8 - __builtin_ctz(closed) : base, lo);
    if (start <= x) r[b] |= spanMask(start - base, x - base + 1);
    x = start - 1;
    if (start > base) break;
  }
  return x + 1;
}

// The first open pixel from x to right; right + 1 when none.
int skipClosed(const uint8_t *w, const uint8_t *r, int x, int right, bool wv) {
  while (x <= right) {
    const int b = x >> 3, base = b << 3;
    const unsigned open = unsigned(openBits(w, r, b, wv)) & (0xFFu >> (x & 7));
    if (open) return std::min(base + __builtin_clz(open) - 24, right + 1);
    x = base + 8;
  }
  return right + 1;
}

struct LimitReached {};

}  // namespace

int CSelectWand::SeedFill(Bitmap &region, const Bitmap &walls, UCPoint seed, int wallValue, int lazy, UCRect &out,
                          int64_t *count, const UCRect *limit) {
  out = UCRect();
  const int w = region.width, h = region.height;
  const bool wv = wallValue != 0;
  if (seed.x < 0 || seed.y < 0 || seed.x >= w || seed.y >= h) return 0;
  const int ox = m_origin.x, oy = m_origin.y;
  const auto built = [&](int x, int y) {
    return (m_blockStates[size_t(m_reference->GetBlockIndexFast(x + ox, y + oy))] & 2) != 0;
  };
  if (limit && (!limit->PtInRect(seed) || !built(seed.x, seed.y))) return 0;
  if (lazy) PrepareBlockAt(seed.x + ox, seed.y + oy);
  if (region.Get(seed.x, seed.y) || walls.Get(seed.x, seed.y) != wv) return 0;
  // Walls are read a block column at a time, each made ready first.
  const bool blockwise = lazy || limit;
  const auto ready = [&](int x, int y) {
    if (built(x, y)) return;
    if (limit) throw LimitReached();
    PrepareBlockAt(x + ox, y + oy);
  };
  const auto blockEnd = [&](int x) { return std::min(w, ((x + ox) | (kBlock - 1)) + 1 - ox); };
  const auto blockStart = [&](int x) { return std::max(0, ((x + ox) & ~(kBlock - 1)) - ox); };
  const auto goRight = [&](const uint8_t *wr, uint8_t *rr, int x, int y) {
    if (!blockwise) return runRight(wr, rr, x, w, wv);
    for (;;) {
      ready(x, y);
      const int e = blockEnd(x), nx = runRight(wr, rr, x, e, wv);
      if (nx < e || e >= w) return nx;
      x = nx;
    }
  };
  const auto goLeft = [&](const uint8_t *wr, uint8_t *rr, int x, int y) {
    if (!blockwise) return runLeft(wr, rr, x, 0, wv);
    for (;;) {
      ready(x, y);
      const int lo = blockStart(x), l = runLeft(wr, rr, x, lo, wv);
      if (l > lo || lo == 0) return l;
      x = lo - 1;
    }
  };
  const auto skip = [&](const uint8_t *wr, const uint8_t *rr, int x, int right, int y) {
    if (!blockwise) return skipClosed(wr, rr, x, right, wv);
    while (x <= right) {
      ready(x, y);
      const int e = std::min(blockEnd(x) - 1, right), nx = skipClosed(wr, rr, x, e, wv);
      if (nx <= e) return nx;
      x = e + 1;
    }
    return right + 1;
  };
  int minX = seed.x, maxX = seed.x, minY = seed.y, maxY = seed.y;
  int64_t n = 0;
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
      if (limit && (y < limit->top || y >= limit->bottom)) throw LimitReached();
      const uint8_t *wr = walls.Row(y);
      uint8_t *rr = region.Row(y);
      int start = goLeft(wr, rr, s.left, y), x = s.left + 1;
      bool running = start <= s.left;
      if (running) {
        if (limit && start - 1 >= 0 && start - 1 < limit->left) throw LimitReached();
        n += s.left - start + 1;
        minX = std::min(minX, start);
        if (start < s.left) push(y, start, s.left - 1, -s.step);
      } else {
        x = start = skip(wr, rr, s.left + 1, s.right, y);
        running = x <= s.right;
      }
      if (running) {
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
      while (running) {
        const int e = goRight(wr, rr, x, y);
        if (limit && e < w && e >= limit->right) throw LimitReached();
        n += e - x;
        maxX = std::max(maxX, e - 1);
        push(y, start, e - 1, s.step);
        if (e > s.right + 1) push(y, s.right + 1, e - 1, -s.step);
        x = start = skip(wr, rr, e + 1, s.right, y);
        running = x <= s.right;
      }
    }
  } catch (const LimitReached &) {
    return 0;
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
      if (SeedFill(m_region, m_walls, UCPoint(x, y), 1, 1, found, nullptr)) out |= found;
    }
  return !out.IsRectEmpty();
}

// Fills from everything outside the area (and the fillable area pixels on the work border); the region
// holds what was reached.
int CSelectWand::FillClosedAreas(const Bitmap &area, UCRect &, int closeGaps) {
  m_outsideFillable = 1;
  PrepareAll();
  const bool gaps = closeGaps && m_closeGap > 0;
  for (int y = 0; y < area.height; ++y)
    for (int x = 0; x < area.width; ++x) {
      if (m_region.Get(x, y)) continue;
      const bool border = x == 0 || y == 0 || x == area.width - 1 || y == area.height - 1;
      if (area.Get(x, y) && !(border && m_walls.Get(x, y))) continue;
      UCRect found;
      if (gaps)
        FillClosingGaps(UCPoint(x, y), 0, found);
      else
        SeedFill(m_region, m_walls, UCPoint(x, y), 1, 0, found, nullptr);
    }
  return 1;
}

void CSelectWand::InvertRegion() {
  for (int y = 0; y < m_region.height; ++y)
    for (int x = 0; x < m_region.width; ++x) m_region.Set(x, y, !m_region.Get(x, y));
}

// Limits the work to rect, reads the area image into the area bitmap and resets the run; 0 when no work
// remains.
int CSelectWand::BeginArea(UCVOffscreen *areaImage, const UCRect &rect, Bitmap &area) {
  if (!m_reference || !m_target) return 0;
  m_selection = areaImage;
  m_selectionOffset = m_offset;
  UCRect r = moved(rect, m_offset.x, m_offset.y);
  r.left &= ~7;
  r.right = (r.right + 7) & ~7;
  m_work &= r;
  if (m_work.IsRectEmpty()) return 0;
  Reset();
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
  return 1;
}

// The fillable pixels of the area that no fill from outside it reached.
void CSelectWand::FindClosedAreas(const Bitmap &area) {
  UCRect found;
  FillClosedAreas(area, found, 1);
  for (size_t i = 0; i < m_region.bits.size(); ++i)
    m_region.bits[i] = static_cast<uint8_t>(m_walls.bits[i] & ~m_region.bits[i] & area.bits[i]);
}

int CSelectWand::FillArea(UCVOffscreen *areaImage, const UCRect &rect, uint32_t colour, int closeGap, double margin,
                          int expand, int alpha, UCRect &out) {
  out = UCRect();
  m_closeGap = closeGap;
  m_margin = static_cast<int>(margin * 2.55);
  m_expand = expand;
  m_erase = alphaOf(colour) == 0;
  Bitmap area;
  if (!BeginArea(areaImage, rect, area)) return 0;
  const uint32_t savedFlags = m_flags;
  try {
    UCRect found;
    if (m_flags & kTwoPass) {
      m_kindOverride = kOpaqueKind;
      FillClosedAreas(area, found, 0);
      for (size_t i = 0; i < m_walls.bits.size(); ++i)
        m_walls.bits[i] = static_cast<uint8_t>(~m_walls.bits[i] | m_region.bits[i]);
      std::fill(m_region.bits.begin(), m_region.bits.end(), uint8_t(0));
      m_gapReady = 0;
      FillClosedAreas(area, found, 1);
      InvertRegion();
    } else if (m_flags & kSilhouette) {
      m_kindOverride = kTransparentKind;
      FillClosedAreas(area, found, 1);
      InvertRegion();
    } else if (m_flags & (kTransparentKind | kOpaqueKind)) {
      FindClosedAreas(area);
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
    if (found.IsRectEmpty()) {
      m_flags = savedFlags;
      return 0;
    }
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

int CSelectWand::KeepSmallAreas(const Bitmap &area, int largest, std::vector<UCPoint> *centres, UCRect &out) {
  out = UCRect();
  FindClosedAreas(area);
  // The walls now hold the areas still to be measured, the region those kept.
  m_walls.bits = m_region.bits;
  std::fill(m_region.bits.begin(), m_region.bits.end(), uint8_t(0));
  Bitmap one;
  one.Create(m_region.width, m_region.height);
  for (int y = 0; y < m_walls.height; ++y)
    for (int b = 0; b < m_walls.stride; ++b) {
      for (int x = b * 8; m_walls.Row(y)[b] && x < std::min(b * 8 + 8, m_walls.width); ++x) {
        UCRect box;
        if (!m_walls.Get(x, y) || !SeedFill(one, m_walls, UCPoint(x, y), 1, 0, box, nullptr)) continue;
        const bool keep = box.Width() <= largest && box.Height() <= largest;
        const int b0 = box.left >> 3, b1 = (box.right + 7) >> 3;
        for (int r = box.top; r < box.bottom; ++r) {
          uint8_t *w = m_walls.Row(r), *k = m_region.Row(r), *o = one.Row(r);
          for (int i = b0; i < b1; ++i) {
            w[i] = static_cast<uint8_t>(w[i] & ~o[i]);
            if (keep) k[i] = static_cast<uint8_t>(k[i] | o[i]);
            o[i] = 0;
          }
        }
        if (!keep) continue;
        out |= box;
        if (centres) centres->push_back(UCPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2));
      }
    }
  return !out.IsRectEmpty();
}

int CSelectWand::FillSmallAreas(UCVOffscreen *areaImage, const UCRect &rect, uint32_t colour, int largest,
                                UCRect &out, std::vector<UCPoint> *centres) {
  out = UCRect();
  // Closed areas are told from the rest by their kind alone.
  if (!(m_flags & (kTransparentKind | kOpaqueKind))) return 0;
  m_closeGap = m_margin = m_expand = 0;
  m_erase = alphaOf(colour) == 0;
  Bitmap area;
  if (!BeginArea(areaImage, rect, area)) return 0;
  const size_t first = centres ? centres->size() : 0;
  try {
    UCRect found;
    if (!KeepSmallAreas(area, largest, centres, found)) return 0;
    const UCPoint shift(m_origin.x - m_offset.x, m_origin.y - m_offset.y);
    for (size_t i = first; centres && i < centres->size(); ++i) (*centres)[i] += shift;
    out = moved(found, shift.x, shift.y);
    WriteResult(found, colour, 255);
  } catch (const UCException &e) {
    if (centres) centres->resize(first);
    out = UCRect();
    if (e.GetErrorCode() == UC_ERR_CANCEL) return 0;
    throw;
  }
  return 1;
}

// ---- gap closing

namespace {

void drawSegment(CSelectWand::Bitmap &bm, UCPoint p, const UCPoint &q, bool on) {
  const int dx = std::abs(q.x - p.x), dy = -std::abs(q.y - p.y);
  const int sx = p.x < q.x ? 1 : -1, sy = p.y < q.y ? 1 : -1;
  for (int err = dx + dy;;) {
    if (p.x >= 0 && p.y >= 0 && p.x < bm.width && p.y < bm.height) bm.Set(p.x, p.y, on);
    if (p.x == q.x && p.y == q.y) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      p.x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      p.y += sy;
    }
  }
}

}  // namespace

void CSelectWand::BuildGapMap(Bitmap &gap, const UCRect &rect) {
  const int g = m_closeGap, h = g >> 1, odd = g & 1;
  gap.ClearBytes(rect);
  const auto fillable = [&](int x, int y) { return rect.PtInRect(UCPoint(x, y)) && m_walls.Get(x, y); };
  for (int y = rect.top; y < rect.bottom; ++y) {
    const uint8_t *row = m_walls.Row(y);
    for (int x = rect.left; x < rect.right; ++x) {
      if (!(x & 7) && row[x >> 3] == 0xFF && x + 8 <= rect.right) {
        x += 7;
        continue;
      }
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
  }
}

void CSelectWand::SoakRuns(Bitmap &output, int run, const UCRect &a) {
  const int stride = m_region.stride;
  for (int y = a.top; y < a.bottom; ++y) {
    pollAbort();
    const uint8_t *row = m_region.Row(y);
    const bool inner = y > a.top && y + 1 < a.bottom;
    for (int x = a.left; x < a.right; ++x) {
      const int b = x >> 3;
      if (!(x & 7) && x + 8 <= a.right) {
        if (!row[b]) {
          x += 7;
          continue;
        }
        // Eight pixels inside the region all round soak nothing.
        if (inner && row[b] == 0xFF && row[b - stride] == 0xFF && row[b + stride] == 0xFF && x > a.left &&
            x + 8 < a.right && (row[b - 1] & 1) && (row[b + 1] & 0x80)) {
          x += 7;
          continue;
        }
      }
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
  const Bitmap grown = m_region;
  Bitmap handled;  // in a's own pixels
  handled.Create(a.Width(), a.Height());
  std::vector<uint8_t> cur, next;
  for (int y = a.top; y < a.bottom; ++y) {
    pollAbort();
    for (int x = a.left; x < a.right; ++x) {
      if (!m_walls.Get(x, y) || grown.Get(x, y) || handled.Get(x - a.left, y - a.top)) continue;
      const bool contact = (x > a.left && grown.Get(x - 1, y)) || (x + 1 < a.right && grown.Get(x + 1, y)) ||
                           (y > a.top && grown.Get(x, y - 1)) || (y + 1 < a.bottom && grown.Get(x, y + 1));
      if (!contact) continue;
      const UCRect sq = byteWide(UCRect(x - radius, y - radius, x + radius + 1, y + radius), a.right) & a;
      // The rounds run on a copy of the square and a one-pixel frame round it.
      const UCRect lr = UCRect(sq.left - 1, sq.top - 1, sq.right + 1, sq.bottom + 1) & a;
      const int lw = lr.Width();
      cur.assign(size_t(lw) * size_t(lr.Height()), 0);
      for (int j = lr.top; j < lr.bottom; ++j)
        for (int i = lr.left; i < lr.right; ++i) cur[size_t(j - lr.top) * lw + size_t(i - lr.left)] = grown.Get(i, j);
      const auto at = [&](const std::vector<uint8_t> &v, int i, int j) {
        return v[size_t(j - lr.top) * lw + size_t(i - lr.left)];
      };
      const auto open = [&](int i, int j) { return lr.PtInRect(UCPoint(i, j)) && m_walls.Get(i, j) && !at(cur, i, j); };
      for (int round = 0; round < rounds; ++round) {
        next = cur;
        for (int j = sq.top; j < sq.bottom; ++j)
          for (int i = sq.left; i < sq.right; ++i)
            if (at(cur, i, j) && (open(i - 1, j) || open(i + 1, j) || open(i, j - 1) || open(i, j + 1)))
              next[size_t(j - lr.top) * lw + size_t(i - lr.left)] = 0;
        cur.swap(next);
      }
      for (int j = sq.top; j < sq.bottom; ++j)
        for (int i = sq.left; i < sq.right; ++i) {
          if (!at(cur, i, j)) m_region.Set(i, j, false);
          handled.Set(i - a.left, j - a.top, true);
        }
    }
  }
}

void CSelectWand::AbsorbPockets(UCRect &out) {
  const int g = m_closeGap;
  UCRect r = out;
  r.InflateRect(4 * g, 4 * g);
  r = byteWide(r & UCRect(0, 0, m_region.width, m_region.height), m_region.width);
  if (r.IsRectEmpty()) return;
  // The leftover and each part are kept in the rectangle's own pixels.
  Bitmap leftover, part;
  leftover.Create(r.Width(), r.Height());
  part.Create(r.Width(), r.Height());
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (m_walls.Get(x, y) && !m_region.Get(x, y)) leftover.Set(x - r.left, y - r.top, true);
  const int64_t largest = int64_t(8) * g * g;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      if (!leftover.Get(x - r.left, y - r.top)) continue;
      const bool touches = (x > 0 && m_region.Get(x - 1, y)) || (x + 1 < m_region.width && m_region.Get(x + 1, y)) ||
                           (y > 0 && m_region.Get(x, y - 1)) || (y + 1 < m_region.height && m_region.Get(x, y + 1));
      if (!touches) continue;
      UCRect box;
      int64_t count = 0;
      SeedFill(part, leftover, UCPoint(x - r.left, y - r.top), 1, 0, box, &count);
      const bool enclosed = box.left > 0 && box.top > 0 && box.right < r.Width() && box.bottom < r.Height();
      const bool small = enclosed && count <= largest;
      for (int j = box.top; j < box.bottom; ++j)
        for (int i = box.left; i < box.right; ++i) {
          if (!part.Get(i, j)) continue;
          part.Set(i, j, false);
          leftover.Set(i, j, false);
          if (small) m_region.Set(i + r.left, j + r.top, true);
        }
      if (small) out |= moved(box, r.left, r.top);
      pollAbort();
    }
}

int CSelectWand::TraceContourStep(UCPoint &point, int &direction, int clockwise, int &touch) const {
  const int w = m_region.width, h = m_region.height;
  const int turn = clockwise ? 7 : 1;
  int d = (direction + (clockwise ? 3 : 5)) & 7;
  for (int i = 0; i < 8; ++i, d = (d + turn) & 7) {
    const UCPoint q = QVFilterThining::Code2Coord(d, point.x, point.y);
    if (q.x < 0 || q.y < 0 || q.x >= w || q.y >= h) {
      touch = 1;
      continue;
    }
    if (m_region.Get(q.x, q.y)) continue;
    if (!m_walls.Get(q.x, q.y)) {
      touch = 1;
      continue;
    }
    if (d & 1) {
      // No slipping past a corner: the edge neighbour towards the incoming direction must be open too.
      const UCPoint e = QVFilterThining::Code2Coord((d + turn) & 7, point.x, point.y);
      if (!m_walls.Get(e.x, e.y)) {
        touch = 1;
        continue;
      }
      if (m_region.Get(e.x, e.y)) continue;
    }
    point = q;
    direction = d;
    return 1;
  }
  return 0;
}

int CSelectWand::FindGapSegments(UCRect &rect, std::vector<UCPoint> &segments) {
  const int w = m_region.width, h = m_region.height;
  const int g = m_closeGap;
  const int d2 = 2 * (g + 1) * (g + 1);
  // A contour round the region stays within its rectangle and a pixel more.
  const int64_t cap = 4 * (int64_t(rect.Width()) + 2) * (int64_t(rect.Height()) + 2);
  Bitmap passed;
  passed.Create(w, h);
  UCRect visited = rect;
  const auto visit = [&](const UCPoint &p) { visited |= UCRect(p.x, p.y, p.x + 1, p.y + 1); };
  int walked = 0;
  std::vector<UCPoint> listA, listB;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) {
      if (!m_walls.Get(x, y) || m_region.Get(x, y) || passed.Get(x, y)) continue;
      int start = -1;
      if (x > 0 && m_region.Get(x - 1, y)) start = 0;
      else if (x + 1 < w && m_region.Get(x + 1, y)) start = 4;
      else if (y > 0 && m_region.Get(x, y - 1)) start = 6;
      else if (y + 1 < h && m_region.Get(x, y + 1)) start = 2;
      if (start < 0) continue;
      const UCPoint contact(x, y);
      passed.Set(x, y, true);
      UCPoint ends[2];
      int dirs[2];
      bool dropped = false;
      for (int sense = 1; sense >= 0 && !dropped; --sense) {
        ends[sense] = contact;
        dirs[sense] = start;
        const UCPoint first = QVFilterThining::Code2Coord((start + (sense ? 2 : 6)) & 7, x, y);
        if (first.x < 0 || first.y < 0 || first.x >= w || first.y >= h || !m_walls.Get(first.x, first.y)) continue;
        UCPoint p = contact;
        int dir = start, touch = 0;
        if (!TraceContourStep(p, dir, sense, touch)) continue;
        for (int64_t steps = 0;; ++steps) {
          passed.Set(p.x, p.y, true);
          visit(p);
          UCPoint q = p;
          int qd = dir;
          touch = 0;
          if (!TraceContourStep(q, qd, sense, touch) || steps > cap) break;
          if (q == contact) {
            if (sense) dropped = true;
            else p = contact, dir = qd;
            break;
          }
          if (touch) break;
          p = q;
          dir = qd;
        }
        ends[sense] = p;
        dirs[sense] = dir;
      }
      if (dropped) continue;
      ++walked;
      // Walk on from both ends; the nearest pair of points next to a wall closes the opening.
      UCPoint a = ends[1], b = ends[0];
      int da = dirs[1], db = dirs[0];
      bool joinA = true, joinB = true;
      UCPoint bestA = a, bestB = b;
      int best = d2;
      bool chosen = false;
      listA.clear();
      listB.clear();
      const auto nearest = [](const std::vector<UCPoint> &list, const UCPoint &p, UCPoint &at) {
        int dist = INT32_MAX;
        for (const UCPoint &q : list) {
          const int d = QVMATH::PointSquareDist(p, q);
          if (d <= dist) {
            dist = d;
            at = q;
          }
        }
        return dist;
      };
      for (int64_t steps = 0; steps <= cap; ++steps) {
        if (joinA) listA.push_back(a);
        if (joinB) listB.push_back(b);
        UCPoint nearA, nearB;
        const int q = nearest(listA, b, nearA), o = nearest(listB, a, nearB);
        if (q >= d2 || o >= d2) {
          if (chosen) {
            segments.push_back(bestA);
            segments.push_back(bestB);
          }
          break;
        }
        if (joinB && q <= best) {
          bestA = nearA, bestB = b, best = q, chosen = true;
        }
        if (joinA && o <= best) {
          bestA = a, bestB = nearB, best = o, chosen = true;
        }
        int ta = 0, tb = 0;
        if (!TraceContourStep(a, da, 1, ta) || !TraceContourStep(b, db, 0, tb)) break;
        visit(a);
        visit(b);
        if (a == ends[0] && b == ends[1]) break;
        joinA = ta;
        joinB = tb;
      }
      pollAbort();
    }
  rect = visited & UCRect(0, 0, w, h);
  return walked > 0;
}

// Cuts the soaked region along the openings' segments, makes what lies beyond them walls for one fill over
// the real walls, and keeps that fill when it stays inside a.
void CSelectWand::SealGaps(const UCPoint &seed, UCRect &a) {
  const int w = m_region.width, h = m_region.height, g = m_closeGap;
  const UCRect bitmap(0, 0, w, h);
  Bitmap joined;
  joined.Create(w, h);
  UCRect box;
  if (!SeedFill(joined, m_region, seed, 1, 0, box, nullptr)) return;
  m_region.ClearBytes(a);
  m_region.CopyBytes(joined, a);
  std::vector<UCPoint> segments;
  UCRect r = a;
  if (!FindGapSegments(r, segments)) return;
  const Bitmap kept = m_region;
  m_region.ClearBytes(a);
  Bitmap &cut = joined;
  for (size_t i = 0; i + 1 < segments.size(); i += 2) drawSegment(cut, segments[i], segments[i + 1], false);
  a.InflateRect(g + 2, g + 2);
  a = byteWide(a & bitmap, w);
  SeedFill(m_region, cut, seed, 1, 0, box, nullptr);
  const int b0 = a.left >> 3, b1 = (a.right + 7) >> 3;
  for (int y = a.top; y < a.bottom; ++y) {
    uint8_t *c = cut.Row(y);
    const uint8_t *reached = m_region.Row(y);
    for (int b = b0; b < b1; ++b) c[b] &= static_cast<uint8_t>(~reached[b]);
  }
  for (size_t i = 0; i + 1 < segments.size(); i += 2) drawSegment(cut, segments[i], segments[i + 1], true);
  Bitmap sealed;
  sealed.Create(w, h);
  for (int y = a.top; y < a.bottom; ++y) {
    const uint8_t *c = cut.Row(y);
    uint8_t *s = sealed.Row(y), *wl = m_walls.Row(y);
    for (int b = b0; b < b1; ++b) {
      s[b] = c[b] & wl[b];
      wl[b] &= static_cast<uint8_t>(~c[b]);
    }
  }
  m_region.ClearBytes(a);
  const int inside = SeedFill(m_region, m_walls, seed, 1, 0, box, nullptr, &a);
  if (!inside) m_region = kept;
  for (int y = a.top; y < a.bottom; ++y) {
    const uint8_t *s = sealed.Row(y);
    uint8_t *wl = m_walls.Row(y), *rg = m_region.Row(y);
    for (int b = b0; b < b1; ++b) {
      wl[b] |= s[b];
      if (inside) rg[b] |= s[b];
    }
  }
}

int CSelectWand::FillClosingGaps(const UCPoint &seed, int soak, UCRect &out) {
  out = UCRect();
  const int g = m_closeGap, h = g >> 1;
  const int w = m_region.width, hh = m_region.height;
  const UCRect bitmap(0, 0, w, hh);
  // Built for the whole work at once: the thickened walls reach across block borders.
  PrepareAll();
  if (!m_gapReady) {
    m_gap.Create(w, hh);
    BuildGapMap(m_gap, bitmap);
    m_gapReady = 1;
  }
  // Near the seed the thickening is undone for this start only, so that a seed next to a line starts.
  const UCRect square = UCRect(seed.x - (h + 2), seed.y - (h + 2), seed.x + h + 3, seed.y + h + 3) & bitmap;
  const int b0 = square.left >> 3, nb = ((square.right + 7) >> 3) - b0;
  std::vector<uint8_t> saved(size_t(nb) * size_t(square.Height()));
  for (int y = square.top; y < square.bottom; ++y) {
    std::memcpy(&saved[size_t(y - square.top) * nb], m_gap.Row(y) + b0, size_t(nb));
    for (int x = square.left; x < square.right; ++x)
      if (m_walls.Get(x, y)) m_gap.Set(x, y, false);
  }
  const auto restore = [&] {
    for (int y = square.top; y < square.bottom; ++y)
      std::memcpy(m_gap.Row(y) + b0, &saved[size_t(y - square.top) * nb], size_t(nb));
  };
  UCRect found;
  int ok = 0;
  try {
    ok = SeedFill(m_region, m_gap, seed, 0, 0, found, nullptr);
  } catch (...) {
    restore();
    throw;
  }
  restore();
  if (!ok) return 0;
  UCRect a = found;
  a.InflateRect(g + 2, g + 2);
  a = byteWide(a & bitmap, w);
  Bitmap soaked = m_region;
  SoakRuns(soaked, g, a);
  m_region = std::move(soaked);
  if (h) ErodeNearContacts((h >> 1) + 1, 2 * g, a);
  if (soak) SealGaps(seed, a);
  out = m_region.Bounds(a);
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
                   : m_closeGap > 0          ? FillClosingGaps(b, (m_flags & kSoak) != 0, found)
                                             : SeedFill(m_region, m_walls, b, 1, 1, found, nullptr);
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
  // Shrinking is growth of the unset pixels: they stamp cleared squares into the region.
  const bool shrink = e < 0;
  const int k = std::abs(e);
  const auto stamps = [&](int x, int y) { return source.Get(x, y) != shrink; };
  const int y0 = std::max(rect.top - 1, 0), y1 = std::min(rect.bottom + 1, h);
  const int x0 = std::max(rect.left - 1, 0), x1 = std::min(rect.right + 1, w);
  for (int y = y0; y < y1; ++y) {
    pollAbort();
    for (int x = x0; x < x1; ++x) {
      if (!stamps(x, y)) continue;
      const bool left = x > 0 && !stamps(x - 1, y), right = x + 1 < w && !stamps(x + 1, y);
      const bool up = y > 0 && !stamps(x, y - 1), down = y + 1 < h && !stamps(x, y + 1);
      if (!left && !right && !up && !down) continue;
      const int l = std::max(left ? x - k : x, 0), r = std::min(right ? x + k : x, w - 1);
      const int t = std::max(up ? y - k : y, 0), b = std::min(down ? y + k : y, h - 1);
      for (int yy = t; yy <= b; ++yy)
        for (int xx = l; xx <= r; ++xx) target.Set(xx, yy, !shrink);
    }
  }
  rect.InflateRect(e, e);
  if (!shrink) rect &= UCRect(0, 0, w, h);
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
  COffscreenEdgeSmoother().Smooth(m_coverage, t, nullptr);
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
  const unsigned c[3] = {channel(colour, 2), channel(colour, 1), channel(colour, 0)};  // blue, green, red
  const auto found = [&](const uint8_t *row, int rx) { return (row[rx >> 3] >> (7 - (rx & 7))) & 1; };
  for (int y = t.top; y < t.bottom; ++y) {
    const uint8_t *row = m_region.Row(y - dy);
    // One target row pointer per block row; blocks the region misses are not touched (nor made).
    for (int x0 = t.left; x0 < t.right;) {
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
