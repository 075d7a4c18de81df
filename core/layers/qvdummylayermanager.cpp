/*
 * Keeps the scratch layers and images behind a stroke preview and combines them with the layer's
 * image. SetCurrentLayer fits them to the layer first; SetSelectArea comes after it, since it
 * shapes the masked layer after line layer 0. The merge and render calls then send each stroke
 * through MaskOffscreen when a selection is in use, and MergeOffscreenMain passes the result on
 * with the current render type and colour. EndDraw empties the images but keeps the objects for
 * the next stroke. The source layer and the selection mask are borrowed, while the line layers,
 * masked layer and merged images are owned.
 */
#include "core/layers/qvdummylayermanager.h"

#include <cstring>
#include <memory>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvdummymerge.h"
#include "core/vector/qvvec4search.h"

namespace {

// The guard deletes the image if Create throws; on success the caller becomes the owner.
UCVOffscreen *NewImage(int bitCount, int width, int height, double resolution) {
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> image(UCVOffscreen::CreateOffscreen(bitCount),
                                                                 [](UCVOffscreen *i) { UCVOffscreen::DeleteOffscreen(i); });
  image->Create(ucGetVirtualMemory(), width, height, resolution);
  return image.release();
}

// Takes the pointer by reference so that the member is null afterwards and a second call does
// nothing.
void DeleteImage(UCVOffscreen *&image) {
  if (image) UCVOffscreen::DeleteOffscreen(image);
  image = nullptr;
}

// Gives the layer a new empty image of that geometry, the old one deleted.
void ReplaceLayerImage(QVLayer *layer, int bitCount, int width, int height, double resolution) {
  // The new image is made before the old one goes, so a failed allocation leaves the layer as it
  // was. The layer's own size, depth and resolution must follow the image, because SameGeometry
  // compares those fields and not the image's.
  UCVOffscreen *image = NewImage(bitCount, width, height, resolution);
  if (UCVOffscreen *old = layer->GetOffscreenImage()) UCVOffscreen::DeleteOffscreen(old);
  layer->SetOffscreenImage(image);
  layer->SetBitCount(bitCount);
  layer->SetWidth(width);
  layer->SetHeight(height);
  layer->SetResolution(resolution);
}

bool SameGeometry(const QVLayer *l, int bitCount, int width, int height, double resolution) {
  return l->GetBitCount() == bitCount && l->GetWidth() == width && l->GetHeight() == height &&
         l->GetResolution() == resolution;
}

// The leftmost pixel is the highest bit: pixel 10 is in byte 1, shifted down by 5.
inline int Bit(const unsigned char *p, int i) { return (p[i >> 3] >> (7 - (i & 7))) & 1; }
inline void PutBit(unsigned char *p, int i, int v) {
  const auto m = static_cast<unsigned char>(0x80 >> (i & 7));
  p[i >> 3] = static_cast<unsigned char>(v ? (p[i >> 3] | m) : (p[i >> 3] & ~m));
}
// Four pixels share a byte, leftmost highest: pixel 5 is in byte 1, shifted down by 4.
inline int Get2(const unsigned char *p, int i) { return (p[i >> 2] >> (6 - 2 * (i & 3))) & 3; }
// v must be 0 to 3; a larger value would spill into the neighbouring pixel.
inline void Put2(unsigned char *p, int i, int v) {
  const int s = 6 - 2 * (i & 3);
  p[i >> 2] = static_cast<unsigned char>((p[i >> 2] & ~(3 << s)) | (v << s));
}

// One row of the masking; s, m and d point at the bytes holding the first pixel, whose bit positions
// are sx (source and destination) and mx (mask).
template <int mBits>
void MaskRow(int sBits, int dBits, int threshold, const unsigned char *s, const unsigned char *m, unsigned char *d,
             int sx, int mx, int n) {
  // Gives 0 or 1 for a 1-bit mask but the raw 0 to 255 for an 8-bit one, so the code below has to
  // tell the two apart before it multiplies.
  const auto maskAt = [&](int i) { return mBits == 1 ? Bit(m, mx + i) : m[i]; };
  // For destinations that cannot hold partial coverage: an 8-bit mask value must be strictly above
  // the threshold, so a value equal to it drops the pixel.
  const auto keep = [&](int i) { return mBits == 1 ? Bit(m, mx + i) != 0 : m[i] > threshold; };
  switch (sBits) {
    case 1:
      if (mBits == 1 && dBits == 1 && sx == 0) {
        // Whole source bytes, the mask's bits shifted into their places (mx is below 8; every mask byte
        // read holds a bit of this row).
        const int bytes = n >> 3;
        // Offset 0 has its own loop because the shifting form would also read m[j + 1], which
        // after the last whole byte may lie past the row. With mx 3, the first source byte meets
        // the lower five bits of m[0] followed by the top three of m[1].
        if (mx == 0)
          for (int j = 0; j < bytes; ++j) d[j] = static_cast<unsigned char>(s[j] & m[j]);
        else
          for (int j = 0; j < bytes; ++j) d[j] = static_cast<unsigned char>(s[j] & ((m[j] << mx) | (m[j + 1] >> (8 - mx))));
        // The last n % 8 pixels go bit by bit, so destination bits beyond the row keep their
        // values.
        for (int i = bytes << 3; i < n; ++i) PutBit(d, i, Bit(s, i) & Bit(m, mx + i));
      } else if (dBits == 1) {
        for (int i = 0; i < n; ++i) PutBit(d, sx + i, keep(i) ? Bit(s, sx + i) : 0);
      } else if (dBits == 8) {
        // Widening to 8 bits keeps the mask's softness: a set source pixel under mask value 200
        // becomes 200, and under a set 1-bit mask 255.
        for (int i = 0; i < n; ++i) {
          const int v = maskAt(i);
          d[i] = static_cast<unsigned char>(v && Bit(s, sx + i) ? (mBits == 1 ? 255 : v) : 0);
        }
      }
      break;
    case 2:
      for (int i = 0; i < n; ++i) Put2(d, sx + i, keep(i) ? Get2(s, sx + i) : 0);
      break;
    case 8:
      // Under an 8-bit mask the two coverages multiply: 128 and 128 give 16384 / 255 = 64. The
      // shortcuts for 0 and 255 return what the division would. A 1-bit mask must not reach the
      // product, as its 1 would count as 1/255.
      for (int i = 0; i < n; ++i) {
        const uint32_t sv = s[i], mv = maskAt(i);
        uint32_t out;
        if (mBits == 1)
          out = sv && mv ? sv : 0;
        else if (sv == 0 || mv == 0)
          out = 0;
        else
          out = mv == 255 ? sv : sv == 255 ? mv : sv * mv / 255;
        d[i] = static_cast<unsigned char>(out);
      }
      break;
    case 32:
      for (int i = 0; i < n; ++i) {
        const unsigned char *p = s + 4 * i;
        unsigned char *o = d + 4 * i;
        const uint32_t mv = maskAt(i);
        // A masked-out pixel becomes white with alpha 0 instead of all zeros.
        if (mv == 0) {
          o[0] = o[1] = o[2] = 255;
          o[3] = 0;
          continue;
        }
        std::memcpy(o, p, 4);
        // Only alpha is scaled and the colour bytes stay: alpha 200 under mask 128 becomes 25600 /
        // 255 = 100.
        if (mBits == 8) {
          const uint32_t a = p[3];
          o[3] = static_cast<unsigned char>(a == 0 || mv == 255 ? a : a == 255 ? mv : a * mv / 255);
        }
      }
      break;
    default:
      break;
  }
}

}  // namespace

// The selection switch and the mask pointer stay behind too, so a copy starts with the selection
// off although it has the origin and rectangle.
QVDummyLayerManager::QVDummyLayerManager(const QVDummyLayerManager &other)
    : m_renderType(other.m_renderType),
      m_showLine(other.m_showLine),
      m_drawColor(other.m_drawColor),
      m_selectAreaOrigin(other.m_selectAreaOrigin),
      m_selectAreaRect(other.m_selectAreaRect) {}

// The target keeps its own layers, images and selection switch; only the five settings change.
QVDummyLayerManager &QVDummyLayerManager::operator=(const QVDummyLayerManager &other) {
  if (this == &other) return *this;
  m_renderType = other.m_renderType;
  m_showLine = other.m_showLine;
  m_drawColor = other.m_drawColor;
  m_selectAreaOrigin = other.m_selectAreaOrigin;
  m_selectAreaRect = other.m_selectAreaRect;
  return *this;
}

// Walks all twelve slots, since unused ones are null and deleting null does nothing. The source
// layer and the selection mask belong to others and are not touched.
QVDummyLayerManager::~QVDummyLayerManager() {
  for (QVLayer *&l : m_lineLayers) {
    delete l;
    l = nullptr;
  }
  DeleteImage(m_mergedOffscreen);
  DeleteImage(m_secondOffscreen);
  delete m_maskedLayer;
}

// Slots at or above the current count are null. The static cast holds because SetCurrentLayer
// fills the slots with vector layers and nothing else.
QVVectorV4Layer *QVDummyLayerManager::GetLineLayer(int index) const {
  if (index < 0 || index >= kMaxLineLayers) return nullptr;
  return static_cast<QVVectorV4Layer *>(m_lineLayers[index]);
}

QVBitmapLayer *QVDummyLayerManager::GetMaskedLayer() const { return dynamic_cast<QVBitmapLayer *>(m_maskedLayer); }

// Lets go of the source layer but keeps the line layers and images, which the next SetCurrentLayer
// may reuse.
void QVDummyLayerManager::UnsetDummyLayer() {
  m_sourceLayer = nullptr;
  m_renderType = 0;
  m_showLine = 0;
}

// The second image follows the merged one whenever it exists: MergeOffscreenAllSymmetry alternates
// between the two and may copy one to the other, so both need the same depth and size.
void QVDummyLayerManager::ReplaceMerged(int bitCount, int width, int height, double resolution) {
  UCVOffscreen *merged = NewImage(bitCount, width, height, resolution);
  DeleteImage(m_mergedOffscreen);
  m_mergedOffscreen = merged;
  if (m_secondOffscreen) {
    UCVOffscreen *second = NewImage(bitCount, width, height, resolution);
    DeleteImage(m_secondOffscreen);
    m_secondOffscreen = second;
  }
}

// Takes one of three ways: with the same count and geometry the line layers stay untouched, with
// the same count alone they get new images, and with another count they are deleted and built
// anew. The masked layer is checked separately, and the offset, clip, frame and page are refreshed
// in every case.
void QVDummyLayerManager::SetCurrentLayer(QVLayer *layer, int count, int bitCount, int renderType, int showLine) {
  if (!layer || count < 0 || count > kMaxLineLayers) return;
  // A layer whose content is no image, such as a text, gets no scratch images to draw in.
  const auto imageDepth = [](int bits) { return bits == 1 || bits == 2 || bits == 8 || bits == 16 || bits == 24 || bits == 32; };
  if (!imageDepth(layer->GetBitCount()) || !imageDepth(bitCount)) {
    UnsetDummyLayer();
    return;
  }
  m_renderType = renderType;
  m_showLine = showLine;
  m_sourceLayer = layer;
  const int w = layer->GetWidth(), h = layer->GetHeight(), lb = layer->GetBitCount();
  const double res = layer->GetResolution();
  QVPageDocument *page = layer->GetPageDocument();

  // A count of 0 has to take the rebuilding branch, because there is no line layer 0 to compare
  // with.
  if (count == m_lineLayerCount && count != 0) {
    // Layer 0 stands for all of them, as they are created and resized together. The merged image
    // has the target layer's depth, not the lines': 1-bit lines over an 8-bit layer still merge
    // into 8 bits.
    if (SameGeometry(m_lineLayers[0], bitCount, w, h, res)) {
      if (!m_mergedOffscreen || m_mergedOffscreen->GetBitCount() != lb) ReplaceMerged(lb, w, h, res);
    } else {
      for (int i = 0; i < count; ++i) ReplaceLayerImage(m_lineLayers[i], bitCount, w, h, res);
      ReplaceMerged(lb, w, h, res);
      for (int i = 0; i < count; ++i) {
        // The index is in vector units, sixteen to the pixel.
        QVVec4Search *search = GetLineLayer(i)->GetSearch();
        const UCSize size = search->GetImageSize();
        // The index is replaced only when too small, so it may stay larger than the image. A width
        // of 600 pixels needs 9600 units.
        if (size.cx < w * 16 || size.cy < h * 16) search->Init(w * 16, h * 16);
      }
    }
  } else {
    m_lineLayerCount = count;
    for (int i = 0; i < kMaxLineLayers; ++i) {
      delete m_lineLayers[i];
      m_lineLayers[i] = nullptr;
      if (i >= count) continue;
      // The guard owns the layer until it is complete, so a throw on the way frees it and leaves
      // the slot null.
      std::unique_ptr<QVLayer> line(QVLayer::CreateLayer(QVKIND_VECTOR_V4, 3, page, 0));
      line->Create(w, h, bitCount, res, UCString("DummyLayer"));
      static_cast<QVVectorV4Layer *>(line.get())->SetAsDummyLayer();
      m_lineLayers[i] = line.release();
    }
    // Runs before the second image is settled: an existing one is remade to the new geometry here,
    // then dropped below if fewer than two lines remain.
    ReplaceMerged(lb, w, h, res);
    if (count < 2)
      DeleteImage(m_secondOffscreen);
    else if (!m_secondOffscreen)
      m_secondOffscreen = NewImage(lb, w, h, res);
  }

  // The masked layer is tied to its page when created, so another page means a new one; the line
  // layers are simply given the page further down.
  if (m_maskedLayer && (m_maskedLayer->GetPageDocument() != page || !SameGeometry(m_maskedLayer, bitCount, w, h, res))) {
    delete m_maskedLayer;
    m_maskedLayer = nullptr;
  }
  if (!m_maskedLayer) {
    std::unique_ptr<QVLayer> masked(QVLayer::CreateLayer(QVKIND_BITMAP, 3, page, 0));
    masked->Create(w, h, bitCount, res, UCString("MaskedDummyLayer"));
    m_maskedLayer = masked.release();
  }

  // Null for a target that is no bitmap layer. The frame area is then cleared, so that one from an
  // earlier target does not go on limiting the lines.
  auto *bitmap = dynamic_cast<QVBitmapLayer *>(layer);
  for (int i = 0; i < m_lineLayerCount; ++i) {
    QVVectorV4Layer *line = GetLineLayer(i);
    line->SetOffset(layer->GetOffset());
    line->SetRenderClipArea(layer->GetRenderClipArea());
    if (bitmap)
      line->SetFrameArea(bitmap->GetFrameArea());
    else
      line->ClearFrameArea();
    line->SetPageDocument(page);
    // Other render types leave the line layers' colours and transparency as they were.
    if (renderType == 2) {
      line->Colorize(layer->IsColorize());
      line->SetMainColor(layer->GetMainColor());
      line->SetSubColor(layer->GetSubColor());
      line->SetTransparency(layer->GetTransparency());
    }
  }
}

// The settings are stored even when no line layer exists yet, but the masked layer is fitted only
// if both are there. The mask image is borrowed and must stay alive while the selection is in use.
void QVDummyLayerManager::SetSelectArea(UCVOffscreen *mask, const UCPoint &origin, const UCRect &rect) {
  m_useSelectArea = 1;
  m_selectAreaImage = mask;
  m_selectAreaOrigin = origin;
  m_selectAreaRect = rect;
  QVLayer *first = m_lineLayers[0];
  if (!first || !m_maskedLayer) return;
  int bits = first->GetBitCount();
  // Thin 1-bit lines under an 8-bit mask get an 8-bit result when the target layer can show it.
  // Mask value 200 then survives as 200 instead of being cut to on or off.
  if (bits == 1 && mask && mask->GetBitCount() == 8 && m_sourceLayer && m_sourceLayer->GetBitCount() > 7) bits = 8;
  if (!SameGeometry(m_maskedLayer, bits, first->GetWidth(), first->GetHeight(), first->GetResolution()))
    ReplaceLayerImage(m_maskedLayer, bits, first->GetWidth(), first->GetHeight(), first->GetResolution());
  m_maskedLayer->SetOffset(first->GetOffset());
  if (m_renderType == 1 || m_renderType == 2) {
    m_maskedLayer->Colorize(first->IsColorize());
    m_maskedLayer->SetMainColor(first->GetMainColor());
    m_maskedLayer->SetSubColor(first->GetSubColor());
    m_maskedLayer->SetTransparency(first->GetTransparency());
  }
}

// Reaches the line layers only; the masked layer copies its colours from line layer 0 in
// SetSelectArea, for render types 1 and 2.
void QVDummyLayerManager::Colorize(int on) {
  for (int i = 0; i < m_lineLayerCount; ++i) m_lineLayers[i]->Colorize(on);
}

void QVDummyLayerManager::SetMainColor(uint32_t colour) {
  for (int i = 0; i < m_lineLayerCount; ++i) m_lineLayers[i]->SetMainColor(colour);
}

// ---- masking -------------------------------------------------------------------------------------------

void QVDummyLayerManager::MaskBlocks(UCVOffscreen *source, UCVOffscreen *dest, const UCRect &r) {
  UCVOffscreen *mask = m_selectAreaImage;
  const UCPoint o = m_selectAreaOrigin;
  const bool plain = o.x == 0 && o.y == 0;
  const int sBits = source->GetBitCount(), mBits = mask->GetBitCount(), dBits = dest->GetBitCount();
  // Other depths are left out entirely and the destination stays as it is.
  if (sBits != 1 && sBits != 2 && sBits != 8 && sBits != 32) return;
  if (mBits != 1 && mBits != 8) return;
  const int threshold = mask->GetMonoTransThreshold();
  UCVOffscreenAutoLock ls(source, 0), lm(mask, 0), ld(dest, 1);
  const int rowS = source->GetBlockRowBytes(), rowM = mask->GetBlockRowBytes(), rowD = dest->GetBlockRowBytes();
  // Source pixels per byte, the unit to which pieces are widened below.
  const int sub = sBits == 1 ? 8 : sBits == 2 ? 4 : 1;
  UCBlockGetter blocks(source, r, 1);
  UCRect piece;
  while (blocks.GetNextBlock(piece)) {
    // Sub-byte sources under a plain 1-bit mask go byte by byte.
    if (plain && mBits == 1 && sub > 1) {
      // For 1-bit sources, pixels 5 to 13 widen to 0 to 16. Starting on a byte boundary lets
      // MaskRow combine whole bytes, at the price of also writing the few pixels around the
      // rectangle that share those bytes.
      piece.left -= piece.left % sub;
      piece.right = (piece.right + sub - 1) / sub * sub;
    }
    UCRect inMask = piece;
    // Into mask coordinates: with origin (3, 2), layer pixel (10, 10) is mask pixel (7, 8). The
    // inner loop splits the piece again at the mask's own block borders, so that the row steps
    // below stay within one block of each image.
    inMask.OffsetRect(-o.x, -o.y);
    UCBlockGetter maskBlocks(mask, inMask, 1);
    UCRect q;
    while (maskBlocks.GetNextBlock(q)) {
      const int sx0 = q.left + o.x, sy0 = q.top + o.y;
      mask->MoveCursor(q.left, q.top);
      const unsigned char *m = mask->GetCurrentAddress();
      // Where the mask or the source has no storage, the destination keeps its old pixels. Callers
      // that reuse the masked image for several strokes therefore empty it in between.
      if (!m) continue;
      source->MoveCursor(sx0, sy0);
      const unsigned char *s = source->GetCurrentAddress();
      if (!s) continue;
      dest->MoveCursor(sx0, sy0);
      unsigned char *d = dest->GetCurrentAddress();
      if (!d) continue;
      // Position of the first pixel within its byte: for 1 bit, column 10 gives 2.
      const int sx = sBits == 1 ? (sx0 & 7) : sBits == 2 ? (sx0 & 3) : 0;
      const int mx = mBits == 1 ? (q.left & 7) : 0;
      for (int y = q.top; y < q.bottom; ++y, s += rowS, m += rowM, d += rowD)
        if (mBits == 1)
          MaskRow<1>(sBits, dBits, threshold, s, m, d, sx, mx, q.Width());
        else
          MaskRow<8>(sBits, dBits, threshold, s, m, d, sx, mx, q.Width());
    }
  }
}

void QVDummyLayerManager::MaskOffscreen(const UCRect &rect, int index) {
  QVLayer *line = GetLineLayer(index);
  if (!line || !m_maskedLayer) return;
  UCRect r;
  // Pixels outside the selection's rectangle are not cleared, just not written.
  if (!r.IntersectRect(&rect, &m_selectAreaRect) || r.IsRectEmpty()) return;
  UCVOffscreen *source = line->GetOffscreenImage(), *dest = m_maskedLayer->GetOffscreenImage();
  if (!source || !dest) return;
  // Without a mask image the rectangle alone is the selection, and the stroke is copied as it is,
  // provided that the depths agree.
  if (!m_selectAreaImage) {
    if (source->GetBitCount() == dest->GetBitCount())
      dest->Copy(r.left, r.top, r.Width(), r.Height(), source, r.left, r.top, 0);
    return;
  }
  MaskBlocks(source, dest, r);
}

// ---- merging -------------------------------------------------------------------------------------------

void QVDummyLayerManager::MergeOffscreenMain(UCVOffscreen *base, UCVOffscreen *stroke, UCVOffscreen *out,
                                             const UCRect &rect, int keepAlpha) {
  if (!base || !stroke || !out) return;
  qvDummyMergeOffscreen(base, stroke, out, rect, QVDummyMergeParam{m_renderType, m_drawColor, keepAlpha});
}

// MergeOffscreenMain reads the render type from the member, so the override is put there for the
// call and restored on both the normal and the throwing path.
void QVDummyLayerManager::MergeOffscreen(UCVOffscreen *base, const UCRect &rect, int renderType, int index,
                                         int keepAlpha) {
  QVLayer *line = GetLineLayer(index);
  if (!line || index >= m_lineLayerCount) return;
  const int saved = m_renderType;
  if (renderType >= 0) m_renderType = renderType;
  try {
    UCVOffscreen *stroke = line->GetOffscreenImage();
    if (m_useSelectArea && m_maskedLayer) {
      MaskOffscreen(rect, index);
      stroke = m_maskedLayer->GetOffscreenImage();
    }
    MergeOffscreenMain(base, stroke, m_mergedOffscreen, rect, keepAlpha);
  } catch (...) {
    m_renderType = saved;
    throw;
  }
  m_renderType = saved;
}

void QVDummyLayerManager::MergeOffscreenAllSymmetry(UCVOffscreen *base, const UCRect &rect, int renderType) {
  const int n = m_lineLayerCount;
  if (n == 0) return;
  if (n == 1 || !m_secondOffscreen) {
    MergeOffscreen(base, rect, renderType, 0, 0);
    return;
  }
  const int saved = m_renderType;
  if (renderType >= 0) m_renderType = renderType;
  try {
    UCVOffscreen *in = base, *out = m_mergedOffscreen;
    for (int i = 0; i < n; ++i) {
      UCVOffscreen *stroke = m_lineLayers[i]->GetOffscreenImage();
      const bool masked = m_useSelectArea && m_maskedLayer;
      // All passes share the one masked image. It is emptied after each merge, since MaskOffscreen
      // leaves some pixels unwritten and line i would show up again in the pass for line i + 1.
      if (masked) {
        MaskOffscreen(rect, i);
        stroke = m_maskedLayer->GetOffscreenImage();
      }
      MergeOffscreenMain(in, stroke, out, rect, 0);
      if (masked && stroke) stroke->DestroyAllBlock();
      in = out;
      out = out == m_mergedOffscreen ? m_secondOffscreen : m_mergedOffscreen;
    }
    // An even number of passes ends in the second image, so the result is copied back; callers
    // read the merged image.
    if (n % 2 == 0)
      m_mergedOffscreen->Copy(rect.left, rect.top, rect.Width(), rect.Height(), m_secondOffscreen, rect.left, rect.top, 1);
  } catch (...) {
    m_renderType = saved;
    throw;
  }
  m_renderType = saved;
}

// Draws the strokes without the layer beneath them. With a selection, the visible area is first
// worked out in the masked layer's coordinates and only that part is masked and drawn, one line
// after another.
void QVDummyLayerManager::RenderAlone(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info) {
  if (!target) return;
  auto *masked = dynamic_cast<QVBitmapLayer *>(m_maskedLayer);
  for (int i = 0; i < m_lineLayerCount; ++i) {
    if (!m_useSelectArea || !masked) {
      m_lineLayers[i]->Render(target, view, info);
      continue;
    }
    UCRect area;
    masked->CalcOffsetRenderArea(target, info, area);
    MaskOffscreen(area, i);
    masked->Render(target, view, info);
    // With several lines the shared image must be empty before the next one; a single line's
    // result may stay until EndDraw.
    if (m_lineLayerCount > 1)
      if (UCVOffscreen *image = masked->GetOffscreenImage()) image->DestroyAllBlock();
  }
}

// The layers and images themselves survive without blocks, and the source layer stays set until
// UnsetDummyLayer.
void QVDummyLayerManager::EndDraw(int deleteData) {
  m_showLine = 0;
  if (m_mergedOffscreen) m_mergedOffscreen->DestroyAllBlock();
  if (m_secondOffscreen) m_secondOffscreen->DestroyAllBlock();
  for (int i = 0; i < m_lineLayerCount; ++i) {
    QVVectorV4Layer *line = GetLineLayer(i);
    if (UCVOffscreen *image = line->GetOffscreenImage()) image->DestroyAllBlock();
    if (deleteData) line->DeleteAllData(0);
  }
  if (m_useSelectArea && m_maskedLayer)
    if (UCVOffscreen *image = m_maskedLayer->GetOffscreenImage()) image->DestroyAllBlock();
}
