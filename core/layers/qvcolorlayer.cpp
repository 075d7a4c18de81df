/*
 * Implements a layer whose pixels are palette indices: colour lookup, index replacement, storage
 * of the palette and the reduced copy used for small views. The palette travels with the layer
 * through copying and the class section. Indices cannot be averaged, so the reduced copy holds
 * finished 32-bit colours made by drawing the layer itself, and a later palette change does not
 * reach it until it is built again.
 */
#include "core/layers/qvcolorlayer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "common/archive/ucarchive.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpageinfo.h"
#include "core/layers/qvlocklayersettings.h"
#include "core/layers/qvrenderlayerinfo.h"

namespace {
// Registration happens as a side effect of initialising this constant, before any layer of this
// kind is requested by its kind word.
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_COLOR, qvMakeLayer<QVColorLayer>);

constexpr int kPaletteSize = 256;
}  // namespace

QVColorLayer::QVColorLayer() {
  SetLayerType(QVKIND_COLOR);
  SetPrintability(0);
  m_canColorize = 0;
  m_lut.SetColor(0xFF00FF00u, 255);
}

// Entry 0 and entries 33 to 255 stay 0, fully transparent. Base colours take 1 to 16 and their
// halves 17 to 32: 0xFFCCCC00 sits at 2, and its half 0xFF666600 at 18. Odd channel values round
// down, 255 to 127.
void QVColorLayer::InitColorLUT(QVColorLUT &table) {
  static const uint32_t kBase[16] = {0xFF0000FF, 0xFFCCCC00, 0xFF00B3B3, 0xFFFF4C4C, 0xFF0073E6, 0xFF00B300,
                                     0xFFFF00FF, 0xFFFF8000, 0xFF0033CC, 0xFF997300, 0xFF00CC66, 0xFF8F51CC,
                                     0xFF00C0FF, 0xFFCC287A, 0xFF80FF00, 0xFF000000};
  uint32_t colours[kPaletteSize] = {};
  for (int k = 0; k < 16; ++k) {
    const uint32_t c = kBase[k];
    colours[1 + k] = c;
    const auto half = [c](int shift) { return uint32_t(static_cast<int>(((c >> shift) & 0xFF) * 0.5)) << shift; };
    colours[17 + k] = 0xFF000000u | half(0) | half(8) | half(16);
  }
  table.Destroy();
  table.Create(colours, kPaletteSize);
}

// The colour is both input and result: a match at index 5 comes back as 0x05000000. A return of 1
// therefore does not mean that the colour was found, only that the layer is a colour layer.
int QVColorLayer::GetColorfromIndexColorLayer(QVLayer *layer, uint32_t *colour, int addIfMissing) {
  auto *self = dynamic_cast<QVColorLayer *>(layer);
  if (!self || !colour) return 0;
  if ((*colour >> 24) == 0) {
    *colour = 0;
    return 1;
  }
  QVColorLUT &lut = self->m_lut;
  int i = lut.GetMatchIndex(*colour, 1, addIfMissing ? 1 : 0);
  if (i < 0 && addIfMissing) i = lut.AddColor(*colour);
  *colour = i < 0 ? 0 : uint32_t(i) << 24;
  return 1;
}

int QVColorLayer::ReplaceColorIndex(UCRect &changed, BYTE from, BYTE to) {
  changed.SetRectEmpty();
  UCVOffscreen *image = GetOffscreenImage();
  if (!image || image->GetBitCount() != 8) return 0;
  UCVOffscreenAutoLock lock(image, 1);
  UCBlockGetter blocks(image, image->GetRect(), 1);
  UCRect piece;
  while (blocks.GetNextBlock(piece)) {
    // Blocks that do not exist hold no pixels to rewrite and are passed over.
    if (!image->GetBlockExist(piece.left, piece.top)) continue;
    for (int y = piece.top; y < piece.bottom; ++y) {
      int count = 0;
      unsigned char *p = image->GetSpan(piece.left, y, count);
      if (!p) continue;
      // The span may run on past this block, so it is cut to the piece's width.
      count = std::min(count, piece.right - piece.left);
      int first = -1, last = -1;
      for (int i = 0; i < count; ++i) {
        if (p[i] != from) continue;
        p[i] = to;
        if (first < 0) first = i;
        last = i;
      }
      if (first >= 0) {
        // The right edge is exclusive: a piece starting at 64 with first 3 and last 9 gives
        // columns 67 up to, but not including, 74.
        const UCRect cells(piece.left + first, y, piece.left + last + 1, y + 1);
        changed.UnionRect(&cells);
      }
    }
  }
  return changed.IsRectEmpty() ? 0 : 1;
}

QVLayer *QVColorLayer::CopyLayer(int copyImage, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) {
  QVLayer *copy = QVBitmapLayer::CopyLayer(copyImage, page, whiteMode, addCopySuffix);
  if (auto *colour = dynamic_cast<QVColorLayer *>(copy)) colour->m_lut = m_lut;
  return copy;
}

// ---- class section --------------------------------------------------------------------------------

void QVColorLayer::ReadSelfMain(UCArchive &ar) {
  QVBitmapLayer::ReadSelfMain(ar);
  if (GetSerializeVersion() > 0x200) readColorLayerParameter(ar);
}

void QVColorLayer::WriteSelfMain(UCArchive &ar) {
  QVBitmapLayer::WriteSelfMain(ar);
  writeColorLayerParameter(ar);
}

// The display kernels index the palette by a byte, so it always holds 256 entries.
void QVColorLayer::readColorLayerParameter(UCArchive &ar) {
  ar.BeginSection();
  uint16_t count = 0;
  ar >> count;
  // Checked before allocating, so a damaged count cannot ask for more than the section holds; 300
  // entries need 1200 bytes.
  if (uint64_t(count) * 4 > ar.GetRemainingSectionSize()) ucThrowError(UC_ERR_FILE_FORMAT);
  // Short tables are padded with transparent entries. Longer ones are read in full, but only the
  // first 256 entries reach the palette.
  std::vector<uint32_t> colours(std::max<int>(count, kPaletteSize), 0);
  for (uint16_t i = 0; i < count; ++i) ar >> colours[i];
  ar.EndSection();
  m_lut.Create(colours.data(), kPaletteSize);
}

void QVColorLayer::writeColorLayerParameter(UCArchive &ar) {
  ar.BeginSection();
  const uint16_t count = static_cast<uint16_t>(m_lut.GetColorNum());
  ar << count;
  for (uint16_t i = 0; i < count; ++i) ar << m_lut.GetColor(i);
  ar.EndSection();
}

// ---- reduced copy ---------------------------------------------------------------------------------

int QVColorLayer::NeedRefreshMipmap() {
  if (!QVLayer::NeedRefreshMipmap()) return 0;
  static const QVPageInfo fallback;
  const QVPageInfo &page = GetPageInfo() ? *GetPageInfo() : fallback;
  const double lowest = page.GetLowestResolution();
  // A copy pays off only from a fourfold reduction: 600 / 150 = 4 asks for one, while 600 / 200 =
  // 3 drops whatever copy is there.
  if (lowest > 0 && page.GetBaseResolution() / lowest >= 4) return 1;
  GetLowOffscreen().Destroy();
  return 0;
}

void QVColorLayer::CreateMipmap() {
  // A copy of an earlier state is never kept.
  GetLowOffscreen().Destroy();
  UCVOffscreen *image = GetOffscreenImage();
  if (!image || !image->IsLoadImage()) return;
  tagRECT drawn{0, 0, 0, 0};
  if (!image->GetExtentRect(drawn, nullptr)) return;
  static const QVPageInfo fallback;
  const QVPageInfo &page = GetPageInfo() ? *GetPageInfo() : fallback;
  const double low = page.GetLowestResolution(), res = GetResolution();
  // At equal resolutions the copy would only repeat the image, and a resolution of zero cannot be
  // divided by.
  if (std::abs(low - res) < 1e-8 || res <= 0) return;
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> made(UCVOffscreen::CreateOffscreen(32),
                                                               UCVOffscreen::DeleteOffscreen);
  // A reduced copy that cannot be made is simply missing; drawing then uses the full image.
  try {
    // The size follows the ratio of resolutions, cut to whole pixels: 2000 pixels at 600 become
    // 500 at 150.
    made->Create(ucGetVirtualMemory(), static_cast<int>(GetWidth() * low / res),
                 static_cast<int>(GetHeight() * low / res), low);
    QVLockLayerSettings settings(this, 0, 0, 0);
    // The copy must not depend on the layer's current opacity or on whether it is hidden, so both
    // are overridden for the drawing below.
    SetTransparency(256);
    SetVisibility(1);
    UCTArray<tagRECT> pieces;
    made->GetBlockArea(made->GetRect(), pieces, 1);
    for (int i = 0; i < pieces.GetSize(); ++i) {
      _RENDERLAYERINFO info;
      info.targetRect = UCRect(pieces[i]);
      // The copy has the size of the layer, not of the page, so the layer's own offset serves as
      // the origin.
      info.origin = GetOffset();
      QVBitmapLayer::Render(made.get(), nullptr, info);
    }
    // Ownership passes to the layer only once every piece is drawn; if drawing throws, the pointer
    // still owns the image and frees it.
    GetLowOffscreen().SetLowOffscreenImage(made.release());
  } catch (const UCException &) {
  }
}
