// Tone thumbnails, drawn by the tone drawing into a small image, and the density of a gradation tone at
// one layer pixel.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "common/base/ucexception.h"
#include "common/bitmap/ucbitmap.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/thread/ucabort.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucwenv.h"
#include "core/documents/qvmain.h"
#include "core/render/qvimageconvert.h"
#include "core/tones/qvtone.h"
#include "core/tones/qvtonedraw.h"
#include "core/tones/qvtoneworkdata.h"
#include "platform/ulw/ulerror.h"

namespace {

using ImagePtr = std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)>;

// The pointer carries DeleteOffscreen as its deleter, so the image is also freed when a later step
// throws.
ImagePtr NewImage(int width, int height) {
  ImagePtr image(UCVOffscreen::CreateOffscreen(24), UCVOffscreen::DeleteOffscreen);
  image->Create(ucGetVirtualMemory(), width, height, 600);
  return image;
}

// Used when no size is given, and the only size for which a stored thumbnail is tried.
constexpr int kStoredSide = 30;

}  // namespace

// Draws with the tone's own fields set to thumbnail values for the time of the call, so the tone
// must not be used elsewhere meanwhile. Returns 0 when the image cannot be loaded or the drawing
// is aborted.
int QVTone::RenderThumbnail(UCVOffscreen *image, IUCAbort *abort) {
  const int type = m_toneType;
  // Noted before loading, so that restore frees just the images this call brought in.
  const bool hadImage = m_offImage != nullptr, hadMask = m_maskPattern != nullptr, hadJPEG = m_jpegData.IsValid();
  if (type == TONE_IMAGE || type == TONE_MOSAIC) {
    if (!GetJPEGOffscreen(abort)) return 0;
  } else if (type == TONE_PATTERN) {
    if (!ReadPatternImageAndMask(abort)) return 0;
  }
  const int32_t viewType = m_viewType;
  const double imageResolution = m_imageResolution;
  QVTone::_DRAWPARAM param;
  std::memset(&param, 0, sizeof param);
  param.target = image;
  param.opacity = 256;
  param.renderMode = 1;
  param.resolution = 600;
  if (type == TONE_HALFTONE) {
    if (m_viewType != 2) m_viewType = 3;
    param.zoom = 50;
  } else if (type == TONE_GRADATION) {
    m_viewType = 1;
    param.zoom = 12.5;
    param.resolution = 36;
  } else {
    const int side = std::min(m_patternExtent.Width(), m_patternExtent.Height());
    m_viewType = 2;
    m_imageResolution = 100.0;
    // The shorter pattern side fills the image width: a side of 200 in a 30 pixel image gives 15
    // %. An empty extent falls back to 100 and avoids a division by zero.
    param.zoom = side > 0 ? 100.0 * image->GetWidth() / side : 100.0;
  }
  int result = 1;
  auto restore = [&] {
    m_viewType = viewType;
    m_imageResolution = imageResolution;
    if (!hadImage && type != TONE_GRAY) DeleteImage(m_offImage);
    if (!hadMask) DeleteImage(m_maskPattern);
    if (!hadJPEG && type == TONE_IMAGE) m_jpegData.Free();
  };
  try {
    UCBlockGetter blocks(image, image->GetRect(), 1);
    UCRect piece;
    while (blocks.GetNextBlock(piece)) {
      // Checked between blocks, so an aborted image may be partly drawn.
      if (abort && abort->IsAbort()) {
        result = 0;
        break;
      }
      param.blockRect = tagRECT{piece.left, piece.top, piece.right, piece.bottom};
      QVToneDraw().Draw(&param, this, nullptr, 0, 0);
    }
  } catch (...) {
    // The tone gets its settings back before the error goes on.
    restore();
    throw;
  }
  restore();
  return result;
}

int QVTone::CreateThumbnail(UCHandle &out, int width, int height, IUCAbort *abort) {
  if (width == 0 && height == 0) width = height = kStoredSide;
  ImagePtr image = NewImage(width, height);
  // A grey tone is not drawn and gives 0, but out still receives a bitmap.
  const int result = m_toneType == TONE_GRAY ? 0 : RenderThumbnail(image.get(), abort);
  if (!qvOffscreenToDIB(out, image.get())) ucThrowError(static_cast<int>(ulGetLastError()));
  return result;
}

void QVTone::CreateThumbnailFile(const UCFilePath &path, int width, int height) {
  ReadImageInfo(0, nullptr);
  ImagePtr image = NewImage(width, height);
  RenderThumbnail(image.get(), nullptr);
  const QVMain *main = QVMain::GetMain();
  qvOffscreenToJPEG(path, main ? main->m_productCode : 0, image.get(), 100);
}

// Prefers the stored thumbnail and draws one otherwise. Returns null if drawing fails; on success
// the caller owns the bitmap.
HBITMAP QVTone::CreateThumbnailBitmap(int width, int height, IUCAbort *abort) {
  UCHandle dib;
  bool stored = false;
  if ((width == 0 && height == 0) || (width == kStoredSide && height == kStoredSide)) {
    width = height = kStoredSide;
    stored = ReadThumbnail(dib) != 0;
  }
  if (!stored && !CreateThumbnail(dib, width, height, abort)) return nullptr;
  // A stored thumbnail of the older records is raw rows from the top; the current one a packed bitmap.
  const bool legacy = stored && IsVersion100Tone();
  UCBitmap bitmap;
  bitmap.Create(ucwGetMainWnd(), width, height, 24, 1);
  bitmap.Lock();
  BYTE *base = bitmap.GetBaseAddress();
  // Rows are padded to 4 bytes: 30 pixels take 90 bytes and become 92.
  const int rowBytes = (width * 24 + 31) / 32 * 4;
  {
    const unsigned char *src = static_cast<const unsigned char *>(dib.Lock());
    const size_t size = dib.GetMemSize();
    // A packed 24-bit bitmap has a 40 byte header and no palette before its rows.
    const size_t skip = legacy ? 0 : 40;
    for (int i = 0; i < height; ++i) {
      // Memory rows run bottom to top.
      const int memoryRow = bitmap.IsTopDown() ? height - 1 - i : i;
      // Row i counts from the bottom. With 30 rows, i = 0 is source row 29 in the older top-first
      // data and row 0 in a packed bitmap.
      const int sourceRow = legacy ? height - 1 - i : i;
      const size_t at = skip + size_t(sourceRow) * size_t(rowBytes);
      BYTE *dst = base + size_t(memoryRow) * size_t(bitmap.GetRowBytes());
      // Short data is copied as far as it goes, never past its end.
      if (at < size) std::memcpy(dst, src + at, std::min<size_t>(size_t(rowBytes), size - at));
    }
    dib.Unlock();
  }
  // Draws a black frame one pixel wide.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
        std::memset(base + size_t(y) * size_t(bitmap.GetRowBytes()) + size_t(x) * 3, 0, 3);
  bitmap.Unlock();
  HBITMAP handle = bitmap;
  // Without this the local bitmap would still own the handle being returned.
  bitmap.Detach();
  return handle;
}

// ---- point density

void QVTone::GetPointDensityLock(QVToneWorkData &work) {
  const double k = m_circleFlatness * 0.01;
  // Squared once here because it scales u * u: a flatness of 50 gives 0.25.
  m_densityFlatness = k * k;
  // Points into work's table, which must stay alive and unchanged until the unlock.
  m_densityTable = const_cast<int32_t *>(work.GetGradationTable().data());
}

void QVTone::GetPointDensityUnlock() { m_densityTable = nullptr; }

// Turns the pixel about the angle point, subtracts the offset, and uses the distance along x or
// from the centre as a table index. Gives 0 when not locked or when the length exceeds the table.
int QVTone::GetPointDensity(int x, int y, const UCPoint &anglePoint, const UCPointD &toneOffset, QVToneWorkData &work) {
  const auto *table = static_cast<const int32_t *>(m_densityTable);
  const int n = work.GetGradationLength();
  if (!table || n <= 0 || size_t(n) > work.GetGradationTable().size()) return 0;
  double u, v;
  if (m_defaultViewAngle != 0) {
    const double c = work.GetViewCosine(), s = work.GetViewSine();
    const double dx = x - anglePoint.x, dy = y - anglePoint.y;
    u = anglePoint.x + (dx * c + dy * s) - toneOffset.x;
    v = anglePoint.y + (dy * c - dx * s) - toneOffset.y;
  } else {
    u = x - toneOffset.x;
    v = y - toneOffset.y;
  }
  double position;
  if (m_gradationType == 1)
    position = u;
  else if (m_gradationType == 2)
    position = std::sqrt(u * u * m_densityFlatness + v * v);
  else
    return 0;
  if (m_repeatType != 3) {
    const double whole = std::trunc(position);
    // Written as a negation so that NaN is caught too; the cast below needs a value that fits an
    // int.
    if (!(std::fabs(whole) < 2e9)) return table[0];
    int i = static_cast<int>(whole) % n;
    // The remainder keeps the sign: with 600 entries, -5 becomes 595.
    if (i < 0) i += n;
    return table[i];
  }
  // Without repetition, the end entries continue outwards on both sides.
  if (position <= 0) return table[0];
  if (position >= n - 1) return table[n - 1];
  return table[static_cast<int>(position)];
}
