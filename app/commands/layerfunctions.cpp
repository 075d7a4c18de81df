#include "app/commands/layerfunctions.h"

#include <algorithm>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvtextframe.h"

namespace {

void unite(UCRect &into, const UCRect &r) {
  if (r.IsRectEmpty()) return;
  if (into.IsRectEmpty()) {
    into = r;
    return;
  }
  into.left = std::min(into.left, r.left);
  into.top = std::min(into.top, r.top);
  into.right = std::max(into.right, r.right);
  into.bottom = std::max(into.bottom, r.bottom);
}

UCRect extentOf(QVLayer *layer) {
  RECT r{0, 0, 0, 0};
  const uint32_t kind = layer->GetLayerType();
  if (kind == QVKIND_TEXT || kind == QVKIND_FRAME_LINE) {
    layer->GetExtentRect(r);
    return UCRect(r.left, r.top, r.right, r.bottom);
  }
  if (kind == QVKIND_TEXT_FRAME_V4) {
    auto *frame = static_cast<QVTextFrameV4Layer *>(layer);
    frame->GetFrameExtent(r);
    UCRect u(r.left, r.top, r.right, r.bottom);
    if (QVLayer *text = frame->GetTextLayer()) {
      RECT t{0, 0, 0, 0};
      text->GetExtentRect(t);
      unite(u, UCRect(t.left, t.top, t.right, t.bottom));
    }
    return u;
  }
  UCVOffscreen *image = layer->GetOffscreenImage();
  tagRECT b{0, 0, 0, 0};
  if (!image || !image->GetExtentBlock(b)) return UCRect();
  return layer->LayerToPage(UCRect(b.left, b.top, b.right, b.bottom));
}

int floorDiv(int v, int k) { return v >= 0 ? v / k : -((-v + k - 1) / k); }

// One source row as selection values 0-255, -1 where the source has no block.
template <int Bits>
void readRow(const unsigned char *p, int x, int count, int *out) {
  for (int i = 0; i < count; ++i) {
    const int px = x + i;
    if constexpr (Bits == 1) {
      out[i] = (p[(i + (x & 7)) >> 3] >> (7 - ((px & 7)))) & 1 ? 255 : 0;
    } else if constexpr (Bits == 2) {
      out[i] = (p[(i + (x & 3)) >> 2] >> (6 - 2 * (px & 3))) & 3 ? 255 : 0;
    } else if constexpr (Bits == 8) {
      out[i] = p[i];
    } else if constexpr (Bits == 16) {
      out[i] = p[2 * i];
    } else {
      out[i] = p[4 * i + 3];
    }
  }
}

void readSourceRow(UCVOffscreen *src, int y, int left, int right, int *out) {
  std::fill(out, out + (right - left), -1);
  const int bits = src->GetBitCount();
  for (int x = left; x < right;) {
    int count = 0;
    const unsigned char *p = src->GetSpan(x, y, count);
    const int n = std::min(count, right - x);
    if (n <= 0) break;
    if (p) {
      int *o = out + (x - left);
      switch (bits) {
        case 1: readRow<1>(p, x, n, o); break;
        case 2: readRow<2>(p, x, n, o); break;
        case 8: readRow<8>(p, x, n, o); break;
        case 16: readRow<16>(p, x, n, o); break;
        default: readRow<32>(p, x, n, o); break;
      }
    }
    x += n;
  }
}

// Mask pixels [x, x + count) of one mask row from values, each value on k pixels starting at first.
template <int Bits>
void writeRow(unsigned char *d, int x, int count, const int *values, int first, int k) {
  for (int i = 0; i < count; ++i) {
    const int v = values[(x + i - first) / k];
    if (v < 0) continue;
    if constexpr (Bits == 1) {
      const int bit = (i + (x & 7));
      unsigned char &byte = d[bit >> 3];
      const unsigned char m = static_cast<unsigned char>(0x80u >> (bit & 7));
      byte = v >= 128 ? byte | m : byte & ~m;
    } else {
      d[i] = static_cast<unsigned char>(v);
    }
  }
}

}  // namespace

void CollectTraceLayers(const QVLayerPtrArray &layers, QVLayerPtrArray &out, UCRect &rect, int insideGroup) {
  for (int i = 0; i < layers.GetSize(); ++i) {
    QVLayer *layer = layers[i];
    if (!layer || layer->IsEssentialLocked()) continue;
    const uint32_t kind = layer->GetLayerType();
    if (kind == QVKIND_GROUP || kind == QVKIND_FRAME_GROUP || kind == QVKIND_TEXT_GROUP) {
      QVLayerPtrArray inner;
      layer->GetContainLayer(inner);
      if (inner.GetSize() == 1 && inner[0] == layer) continue;
      CollectTraceLayers(inner, out, rect, 1);
      continue;
    }
    const bool taken = kind == QVKIND_BITMAP || kind == QVKIND_RASTER_V3 || kind == QVKIND_TONE ||
                       kind == QVKIND_VECTOR || kind == QVKIND_VECTOR_V4 || kind == QVKIND_TEXT ||
                       kind == QVKIND_TEXT_FRAME_V4 || (kind == QVKIND_MASK && !insideGroup) ||
                       (kind == QVKIND_FRAME_LINE && insideGroup);
    if (!taken) continue;
    const UCRect extent = extentOf(layer);
    if (extent.IsRectEmpty()) continue;
    out.Add(layer);
    unite(rect, extent);
  }
}

void CopyLayerToSelectionMask(QVLayer *maskLayer, QVLayer *sourceLayer) {
  UCVOffscreen *mask = maskLayer->GetOffscreenImage();
  UCVOffscreen *src = sourceLayer->GetOffscreenImage();
  if (!mask || !src || sourceLayer->GetResolution() <= 0) return;
  const int k = static_cast<int>(maskLayer->GetResolution() / sourceLayer->GetResolution());
  if (k < 1) return;
  const int maskBits = mask->GetBitCount();
  if (maskBits != 1 && maskBits != 8) return;
  const UCPoint offset = sourceLayer->GetRealOffset();
  UCVOffscreenAutoLock srcLock(src, 0), maskLock(mask, 1);
  std::vector<int> values;
  UCBlockGetter blocks(mask, mask->GetRect(), 1);
  UCRect mb;
  while (blocks.GetNextBlock(mb)) {
    UCRect sr(floorDiv(mb.left, k) - offset.x, floorDiv(mb.top, k) - offset.y,
              floorDiv(mb.right + k - 1, k) - offset.x, floorDiv(mb.bottom + k - 1, k) - offset.y);
    sr &= src->GetRect();
    if (sr.IsRectEmpty()) continue;
    values.resize(static_cast<size_t>(sr.Width()));
    const int first = (sr.left + offset.x) * k;
    const int left = std::max(mb.left, first);
    const int right = std::min(mb.right, (sr.right + offset.x) * k);
    if (left >= right) continue;
    for (int sy = sr.top; sy < sr.bottom; ++sy) {
      readSourceRow(src, sy, sr.left, sr.right, values.data());
      if (std::all_of(values.begin(), values.end(), [](int v) { return v < 0; })) continue;
      for (int dy = 0; dy < k; ++dy) {
        const int my = (sy + offset.y) * k + dy;
        if (my < mb.top || my >= mb.bottom) continue;
        int count = 0;
        unsigned char *d = mask->GetSpan(left, my, count);
        if (!d) continue;
        const int n = std::min(count, right - left);
        if (maskBits == 1)
          writeRow<1>(d, left, n, values.data(), first, k);
        else
          writeRow<8>(d, left, n, values.data(), first, k);
      }
    }
  }
}

int SwapToneOfCurrentLayer(CPageView *, const QVTone &, int) { return 0; }
QVLayer *AddToneLayerFromMaterial(CPageView *, const QVTone &, QVLayer *, int, int) { return nullptr; }
int RecordTextLayerSettingWithUndo(CPageView *, const QVText &, const UCPoint &, QVTextLayer *) { return 0; }
int PlaceLayerInTextFolder(CPageView *, QVLayer *, QVLayer *, int) { return 1; }
int ChangeLayerOrderWithUndo(CPageView *, int, int, int) { return 0; }
int MoveLayersIntoFolder(CPageView *, uint32_t, QVLayer *) { return 0; }
int HandRulersTo3DLayout(CPageView *, QVLayer *, const QVLayerPtrArray &) { return 0; }
