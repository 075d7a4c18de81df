/*
 * Works out which pixels a fill or selection covers and hands them to WriteResult as a one-bit
 * map. Execute has to succeed first: it picks the reference layers, settles which image is read
 * and sets m_work, the rectangle of reference pixels that may be touched. An entry point then
 * calls Reset, directly or through BeginArea, to size m_walls and m_region to that rectangle.
 * PrepareBlockAt renders reference blocks on demand and turns them into m_walls, where a set bit
 * means fillable. SeedFill walks those bits and marks what it reaches in m_region. Both bitmaps
 * count from m_origin, while callers pass and receive target pixels, m_offset apart.
 */
#include "app/tools/selectwand.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/history/doitemselectarea.h"
#include "app/tools/selectwand_p.h"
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

using namespace selectwand;

namespace {

bool isFolderKind(uint32_t kind) {
  return kind == QVKIND_FOLDER || kind == QVKIND_TEXT_FOLDER || kind == QVKIND_FRAME_FOLDER;
}

bool isDraft(const QVLayer *l) { return l->GetPrintability() == 2 || l->GetPrintability() == 3; }

// The cast gives null for a layer that is not a folder, so such a layer answers false.
bool showsPreview(QVLayer *l) {
  auto *folder = dynamic_cast<QVFolderLayer *>(l);
  return folder && folder->CanUsePreview(0u) == 1;
}

// Picks a depth for two images drawn together. The result can exceed both: 2 and 8 bits give 16,
// while 1 and 8 stay at 8. Unequal depths outside the listed pairs fall through to 32.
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

}  // namespace


void CSelectWand::Bitmap::Create(int w, int h) {
  width = w;
  height = h;
  // Rows start on whole bytes: 10 pixels take 2 bytes, and the 6 spare bits stay zero after
  // Create.
  stride = (w + 7) >> 3;
  bits.assign(size_t(stride) * size_t(std::max(h, 0)), 0);
}

UCRect CSelectWand::Bitmap::Bounds() const { return Bounds(UCRect(0, 0, width, height)); }

// Finds the smallest rectangle around the set bits inside within, a byte at a time. An empty
// overlap or a map without set bits gives an empty rectangle.
UCRect CSelectWand::Bitmap::Bounds(const UCRect &within) const {
  const UCRect r = within & UCRect(0, 0, width, height);
  if (r.IsRectEmpty()) return UCRect();
  int top = -1, bottom = -1, left = r.right, right = r.left - 1;
  const int b0 = r.left >> 3, b1 = (r.right - 1) >> 3;
  // These masks drop pixels outside r in the edge bytes. With left 3, first is 0x1F; with right
  // 13, last is 0xF8, the top five bits. When both edges share a byte, both masks apply.
  const uint8_t first = static_cast<uint8_t>(0xFFu >> (r.left & 7));
  const uint8_t last = static_cast<uint8_t>(0xFF00u >> (((r.right - 1) & 7) + 1));
  for (int y = r.top; y < r.bottom; ++y) {
    const uint8_t *row = Row(y);
    for (int b = b0; b <= b1; ++b) {
      uint8_t v = row[b];
      if (b == b0) v &= first;
      if (b == b1) v &= last;
      // Besides saving time, this keeps zero away from the bit-counting builtins below, whose
      // result is undefined for it.
      if (!v) continue;
      if (top < 0) top = y;
      bottom = y;
      // The byte sits in the low end of a 32-bit value, hence the 24. For v = 0x20 there are 26
      // leading zeros, so the pixel is number 2 from the left; the trailing count 5 gives 7 - 5 =
      // 2 as well.
      left = std::min(left, b * 8 + __builtin_clz(unsigned(v)) - 24);
      right = std::max(right, b * 8 + 7 - __builtin_ctz(unsigned(v)));
    }
  }
  return top < 0 ? UCRect() : UCRect(left, top, right + 1, bottom + 1);
}

// Copies whole bytes, so up to seven pixels on either side of r come along. The clip uses this
// bitmap's size alone; from must have the same row layout and reach at least as far.
void CSelectWand::Bitmap::CopyBytes(const Bitmap &from, const UCRect &r) {
  const UCRect c = r & UCRect(0, 0, width, height);
  if (c.IsRectEmpty()) return;
  const int b0 = c.left >> 3, n = ((c.right + 7) >> 3) - b0;
  for (int y = c.top; y < c.bottom; ++y) std::memcpy(Row(y) + b0, from.Row(y) + b0, size_t(n));
}

void CSelectWand::Bitmap::ClearBytes(const UCRect &r) {
  const UCRect c = r & UCRect(0, 0, width, height);
  if (c.IsRectEmpty()) return;
  // Clears in whole bytes too: left 5 and right 9 give b0 = 0 and n = 2, which wipes pixels 0 to
  // 15.
  const int b0 = c.left >> 3, n = ((c.right + 7) >> 3) - b0;
  for (int y = c.top; y < c.bottom; ++y) std::memset(Row(y) + b0, 0, size_t(n));
}

CSelectWand::CSelectWand(uint32_t flags) : m_flags(flags) {}

// m_reference is left alone: it points at m_centre, at m_merged or at an image that belongs to a
// layer.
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
    // With a view, the layers as displayed replace the page's own list for the rest of this
    // method.
    view->BuildDisplayLayerArray(shown, *array, 0);
    array = &shown;
  }
  // Tells whether a layer may serve as reference, and as a side effect notes m_hasReverse and
  // m_targetIsTone. The notes are taken only after the visibility, preview and draft tests have
  // let the layer through.
  const auto passes = [&](QVLayer *l) {
    if (!l->IsEssentialVisibility() || l->GetTransparency() == 0) return false;
    // A folder showing its preview draws for its members.
    for (QVLayer *up = array ? array->GetUpperIndentLayer(l) : nullptr; up; up = array->GetUpperIndentLayer(up))
      if (showsPreview(up)) return false;
    // The target layer is exempt, so a draft can still be filled by its own lines.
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
        // A tone that is the target does not become a reference to itself. ApplyMasks and
        // SampleSeedColor use its image instead.
        if (l == targetLayer) {
          m_targetIsTone = 1;
          return false;
        }
        return true;
      case QVKIND_TEXT: case QVKIND_TEXT_FOLDER: case QVKIND_TEXT_FRAME_V4: return !(m_flags & 0x400);
      default: return false;
    }
  };
  // A layer given by the caller skips the passes test, so its visibility and kind are not looked
  // at.
  if (single) {
    m_references.push_back(single);
  } else if (m_flags & 0x80) {
    if (passes(targetLayer)) m_references.push_back(targetLayer);
  } else if (array) {
    QVLayer *current = page->GetCurrentLayer();
    QVLayer *folder = (m_flags & 0x20) && current ? array->GetUpperIndentLayer(current) : nullptr;
    // Tells whether a layer is picked by the flags. The loop below also asks this of the folders
    // above a layer, so choosing a folder chooses its members.
    const auto own = [&](QVLayer *l) {
      return l == current || l == folder || (m_flags & 0x10) || ((m_flags & 0x40) && l->IsSelected()) ||
             ((m_flags & 0x800) && l->IsReferLayer());
    };
    for (int i = array->GetCount() - 1; i >= 0; --i) {
      QVLayer *l = array->GetLayer(i);
      bool candidate = false;
      // One visible, chosen layer on the way up is enough. The layer's own visibility is tested
      // separately below, because the chosen one may be its folder.
      for (QVLayer *up = l; up && !candidate; up = array->GetUpperIndentLayer(up))
        candidate = up->IsEssentialVisibility() && own(up);
      if (!candidate || !l->IsEssentialVisibility()) continue;
      // Folders draw through their members, unless they show their preview.
      const bool vector = (m_flags & 0x200) && l->GetLayerType() == QVKIND_VECTOR_V4;
      if ((isFolderKind(l->GetLayerType()) && !showsPreview(l)) || (!l->GetOffscreenImage() && !vector)) {
        // Called for its side effects alone: a layer that adds no pixels here can still set
        // m_hasReverse or m_targetIsTone.
        passes(l);
        continue;
      }
      if (passes(l)) m_references.push_back(l);
    }
  }
  // A tone target can go on without references, because its own mask then serves as the picture.
  if (m_references.empty() && !m_targetIsTone) return 0;

  // Starts at the smallest depth and grows with the references. Opaque 1-bit and 8-bit layers give
  // 8; one tone, adjustment or partly transparent layer gives 32.
  m_depth = 1;
  double resolution = 0;
  for (QVLayer *l : m_references) {
    const uint32_t kind = l->GetLayerType();
    resolution = std::max(resolution, l->GetResolution());
    // Centre lines go to the separate one-bit m_centre, so they do not raise the depth.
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

  // The target's resolution rules: the page size, the reference image and the selection mask are
  // all taken at it.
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

  // Holds the offset of a layer whose own image becomes the reference, and stays zero otherwise.
  // The offsets below subtract it to end up in that image's pixels.
  UCPoint noted;
  // A single reference may be read without rendering. With no references the tone target itself
  // stands in.
  QVLayer *alone = m_references.size() == 1 ? m_references[0] : m_references.empty() ? targetLayer : nullptr;
  m_reference = nullptr;
  // When one centre-line layer is the sole reference, the one-bit drawing is the reference and no
  // merged image is needed.
  if (alone && alone->GetResolution() == res && m_centreLines && m_references.size() == 1) {
    m_reference = m_centre;
  } else if (alone && alone->GetResolution() == res && alone->GetOffscreenImage()) {
    const UCPoint at = alone->GetRealOffset();
    UCVOffscreen *own = alone->GetOffscreenImage();
    // The layer's image is used directly only if it covers the page. On a page 1000 wide, an image
    // of that width shifted by 10 leaves columns 0 to 9 without pixels, so the merged image is
    // used instead.
    if ((moved(own->GetRect(), at.x, at.y) & m_work) == m_work) {
      m_reference = own;
      // From here on m_work counts in the layer image's pixels and no longer in page pixels.
      m_work.OffsetRect(-at.x, -at.y);
      noted = alone->GetOffset();
    }
  }
  if (!m_reference) {
    if (m_merged) UCVOffscreen::DeleteOffscreen(m_merged);
    // Merged images have at least 16 bits, so depths 1, 2 and 8 end up as 16 here.
    m_merged = UCVOffscreen::CreateOffscreen(std::max(m_depth, 16));
    if (!m_merged) return 0;
    m_merged->Create(memory, m_work.Width(), m_work.Height(), res);
    m_reference = m_merged;
  }
  // Kept before the selection narrows m_work, since the frame clip below still needs the full
  // page.
  const UCRect pageInReference = m_work;

  m_target = target ? target : targetLayer->GetOffscreenImage();
  if (!m_target) return 0;
  const double scale = res / targetLayer->GetOffsetResolution();
  const UCPoint to = targetLayer->GetOffset();
  // Adding m_offset to a target pixel gives the reference pixel. With offsets 300 and 100 and a
  // scale of 0.5 it is 100; fractions are cut towards zero.
  m_offset = UCPoint(static_cast<int>((to.x - noted.x) * scale), static_cast<int>((to.y - noted.y) * scale));

  m_selection = nullptr;
  const uint32_t state = area ? area->GetState() : uint32_t(SELECTAREA_NONE);
  if (state == SELECTAREA_RECT || state == SELECTAREA_SHAPE) {
    int factor = 0;
    UCVOffscreen *mask = area->GetReducedMask(res, &factor);
    if (mask && factor > 0) {
      UCRect r;
      area->GetRect(r, 0);
      // The selection's rectangle is in full-size units while the mask is reduced by factor, so it
      // is divided to match.
      r = UCRect(r.left / factor, r.top / factor, r.right / factor, r.bottom / factor);
      UCPoint so;
      area->GetOffset(so);
      m_selectionOffset = UCPoint(static_cast<int>((so.x - noted.x) * scale), static_cast<int>((so.y - noted.y) * scale));
      // For a plain rectangle, narrowing m_work is enough. A shape also keeps its mask, which
      // ApplyMasks tests pixel by pixel.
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

// Finds the frame folder whose area limits the work, or null for no limit. The answer depends on
// the view's target mode first and on the flags after that.
QVLayer *CSelectWand::FrameFolder(CPageView *view, QVPageDocument *page, QVLayerArray *array) const {
  if (!array) return nullptr;
  QVLayer *current = page ? page->GetCurrentLayer() : nullptr;
  // Climbs from the layer's parent, so a frame folder is not its own answer; the innermost frame
  // wins.
  const auto folderOf = [&](QVLayer *l) -> QVLayer * {
    for (QVLayer *up = l ? array->GetUpperIndentLayer(l) : nullptr; up; up = array->GetUpperIndentLayer(up))
      if (up->GetLayerType() == QVKIND_FRAME_FOLDER) return up;
    return nullptr;
  };
  const auto isFrame = [](QVLayer *l) { return l && l->GetLayerType() == QVKIND_FRAME_FOLDER; };
  if (view && view->IsTargetLayer()) return isFrame(current) ? current : folderOf(current);
  if (!(m_flags & kSelectionTarget)) return folderOf(m_targetLayer);
  // The references must agree on one frame. Two layers in the same frame and a third outside any
  // frame give null, so no frame limits the work.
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
    // An enclosing frame is preferred to the current layer here, the reverse of the target-mode
    // case above. The two differ when frames are nested.
    return f ? f : isFrame(current) ? current : nullptr;
  }
  return nullptr;
}

// Starts a run. m_reference must be set and m_work final, because the block table and both bitmaps
// take their size from them. Clearing the states makes the blocks render and build again.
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

// Takes reference pixels and makes the block around them usable. Bit 1 of the state means
// rendered, bit 2 means its walls are built; a repeated call returns at once. The answer is the
// block index, or -1 outside the image.
int CSelectWand::PrepareBlockAt(int x, int y) {
  const int index = m_reference->GetBlockIndex(x, y);
  if (index < 0) return -1;
  uint32_t &state = m_blockStates[size_t(index)];
  if (state & 2) return index;
  // The walls cover just m_work, so a block that sticks out is cut to it.
  const UCRect rect = m_reference->GetBlockRect(index) & m_work;
  // Rendering has its own bit so that walls can be rebuilt for another seed colour without drawing
  // the layers again.
  if ((m_merged || m_centre) && !(state & 1)) {
    state |= 1;
    RenderReference(rect);
  }
  // The colour has to be read after the block is rendered and before its walls are built, as the
  // walls compare with it. The first block prepared in a run should therefore be the one that
  // holds m_seed.
  if (!m_seedSampled) SampleSeedColor(m_seed);
  state |= 2;
  BuildWallMap(rect);
  return index;
}

// Draws the references into the working images for one rectangle. Centre-line vectors go to
// m_centre and the remaining layers to m_merged.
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
  // Steps to the next block border, which needs kBlock to be a power of two. If kBlock were 256, a
  // left edge at 300 would be followed by 512.
  for (int y = m_work.top; y < m_work.bottom; y = (y & ~(kBlock - 1)) + kBlock)
    for (int x = m_work.left; x < m_work.right; x = (x & ~(kBlock - 1)) + kBlock) {
      PrepareBlockAt(x, y);
      pollAbort();
    }
}

void CSelectWand::SampleSeedColor(const UCPoint &point) {
  m_seedSampled = 1;
  // The transparent and opaque kinds judge a pixel by itself, so they need no seed colour.
  if ((m_flags & (kTransparentKind | kOpaqueKind)) || m_kindOverride) return;
  UCVOffscreen *source = m_targetIsTone && m_references.empty() ? m_targetLayer->GetOffscreenImage() : m_reference;
  UCVOffscreenAutoLock lock(source, 0);
  const uint32_t v = nativeAt(source, point.x, point.y);
  if (source->GetBitCount() <= 8) {
    m_seedLevel = int(v);
  } else {
    // Up to 8 bits the seed goes to m_seedLevel, above that to m_seedColour. The 16-bit
    // transparent marker becomes a colour with zero alpha, so that alpha comparisons treat it as
    // clear.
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
  // Loads the pixels before x from the first byte so that they are written back unchanged. For x =
  // 11, out is the second byte, n is 3 and acc holds its top three bits.
  BitSink(uint8_t *row, int x) : out(row + (x >> 3)), n(x & 7), acc(n ? uint64_t(*out >> (8 - n)) : 0) {}
  // The value must have no bits set above count. Old bits drop off the top of acc, which does no
  // harm because they have been written by then.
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
  // Writes the last partial byte and keeps the pixels after it. With n = 3, the low five bits
  // survive. Without this call up to seven answers would be lost.
  void Flush() {
    if (n) *out = static_cast<uint8_t>(((acc << (8 - n)) & 0xFFu) | (*out & (0xFFu >> n)));
    n = 0;
  }
};

}  // namespace

// Sets a wall bit for each fillable pixel of rect, given in reference pixels. Three steps override
// one another in order: the reference, centre lines drawn apart, then the masks. The kind in
// m_kindOverride goes before the one in the flags.
void CSelectWand::BuildWallMap(const UCRect &rect) {
  if (rect.IsRectEmpty()) return;
  const uint32_t kind = m_kindOverride ? m_kindOverride : (m_flags & (kTransparentKind | kOpaqueKind));
  const int bits = m_reference->GetBitCount();
  const int m = m_margin;
  const bool keepAlpha = m_flags & kKeepAlpha;
  const int s = m_seedLevel;
  const int sa = int(alphaOf(m_seedColour));
  const auto within = [m](int a, int b) { return std::abs(a - b) <= m; };
  // Decides one pixel. With no kind set it is compared with the seed within the margin, or exactly
  // at 1 and 2 bits.
  const auto fillable = [&](uint32_t v) -> bool {
    if (kind == kTransparentKind) return bits <= 2 ? v == 0 : bits == 8 ? int(v) <= m : int(alphaOf(v)) <= m;
    if (kind == kOpaqueKind) return bits == 1 ? v == 1 : bits == 2 ? v != 0 : bits == 8 ? int(v) > m : int(alphaOf(v)) > m;
    if (bits <= 2) return int(v) == s;
    if (bits == 8) return within(int(v), s);
    const int a = int(alphaOf(v));
    // Two nearly clear pixels match whatever their colour: with margin 5, alphas 4 and 3 are
    // enough. Otherwise both the alpha and the level in the low byte must be close.
    if (bits == 16) return (a <= m && sa <= m) || (within(a, sa) && within(int(v & 0xFF), int(m_seedColour & 0xFF)));
    bool rgb = within(int(channel(v, 0)), int(channel(m_seedColour, 0))) &&
               within(int(channel(v, 1)), int(channel(m_seedColour, 1))) &&
               within(int(channel(v, 2)), int(channel(m_seedColour, 2)));
    // The amount of alpha does not count here, just whether there is some. A seed with alpha 128
    // accepts the same colour at alpha 1, but not at alpha 0.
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
      // Packs the answers with the leftmost pixel highest. At 2 bits, byte 0x1B holds pixels 0, 1,
      // 2, 3; for the opaque kind the entry is 0111 in binary.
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
          // Edge bytes may belong to rect in part. At 1 bit, from x = 5 to 20, the steps take 3, 8
          // and 4 answers; the last shift of 4 drops the pixels past the edge.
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
          // Puts the fourth byte on top as alpha, the form that alphaOf and channel take.
          v = uint32_t(q[3]) << 24 | uint32_t(q[0]) << 16 | uint32_t(q[1]) << 8 | q[2];
        }
        sink.Push(fillable(v), 1);
      }
      sink.Flush();
    }
  }
  // If the centre lines are the reference itself, the steps above have already read them.
  if (m_centre && m_centre != m_reference) {
    // Centre lines drawn apart are walls, or fillable where drawn pixels are sought.
    const bool open = kind == kOpaqueKind && !(m_flags & kTwoPass);
    UCVOffscreenAutoLock centre(m_centre, 0);
    for (int y = rect.top; y < rect.bottom; ++y) {
      int count = 0;
      const unsigned char *p = m_centre->GetSpan(rect.left, y, count);
      if (!p) continue;
      for (int x = rect.left; x < rect.right; ++x) {
        // The span starts at the byte that holds rect.left, so a left edge at 13 begins at bit 5.
        const int i = (rect.left & 7) + (x - rect.left);
        if ((p[i >> 3] >> (7 - (i & 7))) & 1) m_walls.Set(x - m_origin.x, y - m_origin.y, open);
      }
    }
  }
  // Masks come last so that a centre line marked fillable cannot open a pixel they close.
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
        // Outside the mask the value depends on the caller: closed stops a fill at the selection,
        // while FillClosedAreas opens it so that its fills can run around the area.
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
        // Target pixels beyond the tone's mask count as clear.
        const bool set = mask->GetRect().PtInRect(t) && nativeAt(mask, t.x, t.y) != 0;
        if (set != static_cast<bool>(m_erase)) m_walls.Set(x - m_origin.x, y - m_origin.y, false);
      }
  }
}

// ---- seed fill

namespace {

// Covers pixels from up to but not including to, counted from the left: 2 and 5 give 0x38. A to of
// 8 reaches the end of the byte.
uint8_t spanMask(int from, int to) { return static_cast<uint8_t>((0xFFu >> from) & ~(0xFFu >> to)); }

// A pixel is open if its wall bit equals wv and the region has not marked it. Counting marked
// pixels as closed is what stops a fill from going round twice.
uint8_t openBits(const uint8_t *w, const uint8_t *r, int b, bool wv) {
  return static_cast<uint8_t>((wv ? w[b] : ~w[b]) & ~r[b]);
}

// Marks the open pixels from x rightwards, before e; answers the first position not marked.
int runRight(const uint8_t *w, uint8_t *r, int x, int e, bool wv) {
  while (x < e) {
    const int b = x >> 3, base = b << 3;
    // Looks for closed pixels from x to the end of the byte. From x = 10 with a closed pixel at
    // 13, pixels 10 to 12 are marked and 13 is returned.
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
    // Starts one pixel right of the nearest closed one. If x itself is closed, this gives x + 1
    // and nothing is marked.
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
    // The open pixel found may lie past right in the same byte, hence the clamp.
    if (open) return std::min(base + __builtin_clz(open) - 24, right + 1);
    x = base + 8;
  }
  return right + 1;
}

// Thrown to leave the nested helpers of SeedFill at once, and caught inside it.
struct LimitReached {};

}  // namespace

// Fills by horizontal runs from seed, in bitmap pixels, over pixels whose wall bit equals
// wallValue. With lazy, blocks are prepared as they are reached; otherwise their walls must be
// built beforehand. A limit makes the fill fail when it gets outside or meets an unbuilt block.
// The answer is 0 then, yet the region keeps the marks made so far. All calls share m_stack, so
// one fill cannot start inside another.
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
  // Converts between bitmap and block borders. If kBlock were 256 and the origin 300, the first
  // block would end at bitmap column 212.
  const auto blockEnd = [&](int x) { return std::min(w, ((x + ox) | (kBlock - 1)) + 1 - ox); };
  const auto blockStart = [&](int x) { return std::max(0, ((x + ox) & ~(kBlock - 1)) - ox); };
  const auto goRight = [&](const uint8_t *wr, uint8_t *rr, int x, int y) {
    if (!blockwise) return runRight(wr, rr, x, w, wv);
    for (;;) {
      ready(x, y);
      const int e = blockEnd(x), nx = runRight(wr, rr, x, e, wv);
      // A run that stops before the block border has met a closed pixel. One that reaches the
      // border goes on in the next block, after that is made ready.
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
  // A stack entry asks for the row at row + step, under the span left to right. This one leads to
  // the seed row and, being on top, runs first; the entry below it covers the row after the seed.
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
      // Say the parent span is 10 to 20 and the open run 7 to 25. Going left gives start = 7 and
      // counts 4 pixels; going right from 11 gives e = 26 and counts the other 15.
      int start = goLeft(wr, rr, s.left, y), x = s.left + 1;
      bool running = start <= s.left;
      if (running) {
        // Touching the side of the limit counts as leaving it, unless the bitmap ends there too.
        if (limit && start - 1 >= 0 && start - 1 < limit->left) throw LimitReached();
        n += s.left - start + 1;
        minX = std::min(minX, start);
        // Pixels left of the parent span, 7 to 9 in that case, were not seen from the parent's
        // row, so the fill must also look back there. The right overhang, 21 to 25, gets the same
        // treatment below.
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
        // Pixel e is closed, so the search for another run under the same parent span begins after
        // it.
        x = start = skip(wr, rr, e + 1, s.right, y);
        running = x <= s.right;
      }
    }
  } catch (const LimitReached &) {
    return 0;
  } catch (...) {
    // On cancel or failure the bounds so far are still handed out, because the region is already
    // marked.
    out = UCRect(minX, minY, maxX + 1, maxY + 1);
    throw;
  }
  if (count) *count = n;
  if (!n) return 0;
  out = UCRect(minX, minY, maxX + 1, maxY + 1);
  return 1;
}

int CSelectWand::SelectAllSimilar(const UCPoint &seed, UCRect &out) {
  // The seed's block goes first so that the colour is sampled before other blocks are compared
  // with it.
  PrepareBlockAt(seed.x + m_origin.x, seed.y + m_origin.y);
  // A seed closed by a mask ends the call before the whole image is prepared.
  if (!m_walls.Get(seed.x, seed.y)) return 0;
  PrepareAll();
  // The wall map itself is the answer, as connection to the seed does not matter here.
  m_region.bits = m_walls.bits;
  out = m_region.Bounds();
  return !out.IsRectEmpty();
}

// ---- closed areas

namespace {

// The border test comes first and also keeps the four neighbour lookups inside the bitmap.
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
  // Must be set before PrepareAll, since ApplyMasks reads it while the walls are built.
  m_outsideFillable = 1;
  PrepareAll();
  const bool gaps = closeGaps && m_closeGap > 0;
  for (int y = 0; y < area.height; ++y)
    for (int x = 0; x < area.width; ++x) {
      if (m_region.Get(x, y)) continue;
      const bool border = x == 0 || y == 0 || x == area.width - 1 || y == area.height - 1;
      // An area pixel on the work border is a start as well if it is fillable, because nothing
      // closes the area on that side.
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
  // The drawn area takes the place of the selection found by Execute. Its image is in target
  // pixels, so it shares the target's offset.
  m_selection = areaImage;
  m_selectionOffset = m_offset;
  UCRect r = moved(rect, m_offset.x, m_offset.y);
  // Widens to whole bytes: 13 to 21 becomes 8 to 24. The clip with m_work may cut this again, and
  // the narrowed m_work outlasts the call until Execute sets it afresh.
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
    // Without an image the whole rectangle is the area.
    std::fill(area.bits.begin(), area.bits.end(), uint8_t(0xFF));
  }
  return 1;
}

// The fillable pixels of the area that no fill from outside it reached.
void CSelectWand::FindClosedAreas(const Bitmap &area) {
  UCRect found;
  FillClosedAreas(area, found, 1);
  // For walls 11110000, reached 11000000 and area 01111110, the byte left is 00110000.
  for (size_t i = 0; i < m_region.bits.size(); ++i)
    m_region.bits[i] = static_cast<uint8_t>(m_walls.bits[i] & ~m_region.bits[i] & area.bits[i]);
}

// Fills inside a drawn area in one of four ways, chosen by the flags in the order two-pass,
// silhouette, fixed kind, edge colours. The rectangle in out is in target pixels.
int CSelectWand::FillArea(UCVOffscreen *areaImage, const UCRect &rect, uint32_t colour, int closeGap, double margin,
                          int expand, int alpha, UCRect &out) {
  out = UCRect();
  m_closeGap = closeGap;
  // Turns a percentage into a step on the 0 to 255 scale: 10 becomes 25.
  m_margin = static_cast<int>(margin * 2.55);
  m_expand = expand;
  m_erase = alphaOf(colour) == 0;
  Bitmap area;
  if (!BeginArea(areaImage, rect, area)) return 0;
  // One branch below clears a flag, so every way out from here on has to put the flags back.
  const uint32_t savedFlags = m_flags;
  try {
    UCRect found;
    if (m_flags & kTwoPass) {
      // The first pass treats drawn pixels as fillable and marks those connected to the outside of
      // the area.
      m_kindOverride = kOpaqueKind;
      FillClosedAreas(area, found, 0);
      // Undrawn pixels and drawn ones just reached become fillable; drawn pixels that were not
      // reached stay closed.
      for (size_t i = 0; i < m_walls.bits.size(); ++i)
        m_walls.bits[i] = static_cast<uint8_t>(~m_walls.bits[i] | m_region.bits[i]);
      std::fill(m_region.bits.begin(), m_region.bits.end(), uint8_t(0));
      m_gapReady = 0;
      // The blocks already count as built, so PrepareAll leaves the altered walls alone. Resetting
      // their states in between would undo the first pass.
      FillClosedAreas(area, found, 1);
      InvertRegion();
    } else if (m_flags & kSilhouette) {
      m_kindOverride = kTransparentKind;
      FillClosedAreas(area, found, 1);
      // Whatever the outside could not reach is filled, lines included; FindClosedAreas, in
      // contrast, leaves the lines out.
      InvertRegion();
    } else if (m_flags & (kTransparentKind | kOpaqueKind)) {
      FindClosedAreas(area);
    } else {
      m_flags &= ~kAntiAlias;
      FillFromAreaEdge(area, found);
    }
    m_kindOverride = 0;
    // Taken from the region itself, because FillClosedAreas reports no rectangle.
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

// Keeps in m_region the closed areas whose box is at most largest in both directions: with 10, a
// 10 by 3 area stays and an 11 by 1 area goes. The centres it adds are in bitmap pixels.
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
      // The byte is read again at each step, since removing an area may empty it and make the
      // remaining pixels pointless to test.
      for (int x = b * 8; m_walls.Row(y)[b] && x < std::min(b * 8 + 8, m_walls.width); ++x) {
        UCRect box;
        if (!m_walls.Get(x, y) || !SeedFill(one, m_walls, UCPoint(x, y), 1, 0, box, nullptr)) continue;
        const bool keep = box.Width() <= largest && box.Height() <= largest;
        const int b0 = box.left >> 3, b1 = (box.right + 7) >> 3;
        for (int r = box.top; r < box.bottom; ++r) {
          uint8_t *w = m_walls.Row(r), *k = m_region.Row(r), *o = one.Row(r);
          for (int i = b0; i < b1; ++i) {
            // Taking the area out of the walls means it is measured once. Clearing it from one as
            // well leaves that bitmap empty for the next fill.
            w[i] = static_cast<uint8_t>(w[i] & ~o[i]);
            if (keep) k[i] = static_cast<uint8_t>(k[i] | o[i]);
            o[i] = 0;
          }
        }
        if (!keep) continue;
        out |= box;
        // This is the middle of the box, which for a ring or a bent shape may lie outside the
        // area.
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
  // A zero margin makes the kind test strict: at 8 bits, level 0 alone counts as transparent.
  m_closeGap = m_margin = m_expand = 0;
  m_erase = alphaOf(colour) == 0;
  Bitmap area;
  if (!BeginArea(areaImage, rect, area)) return 0;
  // The caller's list may already hold points. Those before first are neither shifted nor removed
  // on failure.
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

// ---- entry points

int CSelectWand::PickColor(const UCPoint &point, uint32_t &colour) {
  const UCPoint at(point.x + m_offset.x, point.y + m_offset.y);
  if (!m_reference || !m_work.PtInRect(at)) return 0;
  UCVOffscreen *source = m_targetIsTone && m_references.empty() ? m_targetLayer->GetOffscreenImage() : m_reference;
  // Draws a single pixel, so a colour can be picked without Reset and without preparing a block.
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

// Fills or selects from one point given in target pixels. It returns 0 without writing when the
// point is outside m_work, nothing is reached or the user cancels.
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
  // Keeps the fill inside the selection. It is set before the run because the walls take it in as
  // they are built.
  m_outsideFillable = 0;
  Reset();
  m_seed = seed;
  UCRect found;
  try {
    const UCPoint b(seed.x - m_origin.x, seed.y - m_origin.y);
    // Three ways to the same result in m_region: similar pixels anywhere, a fill that closes gaps,
    // or a plain fill that prepares blocks as it spreads.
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
  // The record gets the rectangle before WriteResult changes the target, so it can still save the
  // old pixels.
  if (record) record->SaveArea(out);
  WriteResult(found, colour, alpha);
  return 1;
}
