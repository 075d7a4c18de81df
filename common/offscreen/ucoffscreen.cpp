/*
 * Manages a raster held in one image block, together with the drawing state that the fill and copy
 * members use. Create and SetRTImage both pass through AttachImage, which takes the block over,
 * makes a buffer one row long and caches the geometry found in the block's header. Pixel access
 * needs the base address, which exists only between the first Lock and the matching last Unlock;
 * UCStLockOff pairs the two over a scope. A changed fore colour marks the row buffer stale, and
 * FillRowLineBuffer rebuilds it. Serialize streams the raw rows inside an archive section, and a
 * failed load leaves no image.
 */
#include "common/offscreen/ucoffscreen.h"

#include <algorithm>
#include <cstring>

#include "common/archive/ucarchive.h"
#include "common/base/ucexception.h"
#include "common/color/uccolor.h"
#include "common/memory/uchandle.h"
#include "common/offscreen/ucoffscreencursor.h"

const BYTE UCOffscreen::cbBitArray[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
const BYTE UCOffscreen::cbXorBitArray[8] = {0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE};
// Polarity depends on depth: black is the high value at 1 and 8 bits but zero at 24 bits. The
// not-transmit values equal black and the transmit values equal white at each depth.
const BYTE UCOffscreen::cbBlack1Bit = 1;
const BYTE UCOffscreen::cbWhite1Bit = 0;
const BYTE UCOffscreen::cbNotTransmit1Bit = 1;
const BYTE UCOffscreen::cbTransmit1Bit = 0;
const BYTE UCOffscreen::cbBlack8Bit = 255;
const BYTE UCOffscreen::cbWhite8Bit = 0;
const BYTE UCOffscreen::cbNotTransmit8Bit = 255;
const BYTE UCOffscreen::cbTransmit8Bit = 0;
const DWORD UCOffscreen::ccrBlack24Bit = 0x000000;
const DWORD UCOffscreen::ccrWhite24Bit = 0xFFFFFF;
const DWORD UCOffscreen::ccrNotTransmit24Bit = 0x000000;
const DWORD UCOffscreen::ccrTransmit24Bit = 0xFFFFFF;
const int UCOffscreen::cnMostLowLevelRes = 0;
const int UCOffscreen::cnLowLevelRes = 1;
const int UCOffscreen::cnHighLevelRes = 2;

// The cached forms 1 and 255 must match the starting fore colour 0, because SetForeColor returns
// early for an equal colour and would not derive them.
UCOffscreen::UCOffscreen()
    : m_image(nullptr),
      m_rowBuffer(nullptr),
      m_rowBufferAddress(nullptr),
      m_lockCount(0),
      m_foreColor(0),
      m_fore1Bit(1),
      m_fore8Bit(255),
      m_rowBufferStale(1),
      m_transparency(255),
      m_foreWeight(1.0),
      m_backWeight(0.0),
      m_mode(0),
      m_clipMode(0),
      m_clipRect{0, 0, 0, 0},
      m_clipMask(nullptr),
      m_clipOriginX(0),
      m_clipOriginY(0),
      m_clipScale(1) {
  ClearInfo();
}

UCOffscreen::UCOffscreen(const UCOffscreen &src) : UCOffscreen() { CopyImageFrom(src); }

UCOffscreen::~UCOffscreen() { Destroy(); }

UCOffscreen &UCOffscreen::operator=(const UCOffscreen &src) {
  if (this != &src) CopyImageFrom(src);
  return *this;
}

// The old image goes first, so copying an object onto itself would lose the pixels; operator=
// checks for that. The locks are scoped inside the try block and are therefore given back before
// the handler destroys a half-made copy.
void UCOffscreen::CopyImageFrom(const UCOffscreen &src) {
  Destroy();
  if (!src.IsValid()) return;
  try {
    Create(src.GetWidth(), src.GetHeight(), src.GetBitCount(), 0xFFFFFFFF, 0);
    // Locking only pins the source's block, so a const source may be locked for the copy.
    UCOffscreen *source = const_cast<UCOffscreen *>(&src);
    UCStLockOff sourceLock(source);
    UCStLockOff lock(this);
    Copy(0, 0, GetWidth(), GetHeight(), source, 0, 0, 0);
  } catch (...) {
    Destroy();
    throw;
  }
}

void UCOffscreen::ClearInfo() {
  std::memset(&m_info, 0, sizeof(m_info));
  m_info.size = sizeof(m_info);
}

// Only a fill of 1 uses the colour. Otherwise the block keeps its zero bytes, which read as white
// at 1 and 8 bits but as black at 24 bits.
void UCOffscreen::Create(int width, int height, int bitCount, DWORD color, int fill) {
  Destroy();
  try {
    DWORD error = 0;
    ULHANDLE block = UCImageBlock::Create(width, height, static_cast<DWORD>(bitCount), &error);
    if (!block) ucThrowError(static_cast<int>(error), UC_ALERT_SYSTEM_ERROR);
    AttachImage(block, bitCount);
    if (fill == 1) {
      UCStLockOff lock(this);
      // RectFill paints in the fore colour, so the caller's colour is put back afterwards; going
      // through SetForeColor also keeps the cached forms and the stale flag in step.
      const DWORD remembered = m_foreColor;
      SetForeColor(color);
      const RECT all = {0, 0, width, height};
      RectFill(all);
      SetForeColor(remembered);
    }
  } catch (...) {
    Destroy();
    throw;
  }
}

void UCOffscreen::SetRTImage(ULHANDLE image) {
  Destroy();
  if (!image) return;
  try {
    AttachImage(image, static_cast<int>(UCImageBlock::GetBitCount(image)));
  } catch (...) {
    Destroy();
    throw;
  }
}

// Takes the block over (it is freed with the object even when a later step fails).
void UCOffscreen::AttachImage(ULHANDLE image, int bitCount) {
  m_image = new UCHandle();
  m_image->Attach(image, static_cast<DWORD>(ulGetHandleSize(image)), 1);
  const int width = UCImageBlock::GetWidth(image);
  m_rowBuffer = new UCHandle();
  // For a block adopted through SetRTImage, this call is also what refuses an unsupported bit
  // count, by throwing.
  m_rowBuffer->Alloc(static_cast<DWORD>(CalcRowLineBufferSize(width, bitCount)));
  // Byte positions inside a pixel. Images of 1 and 8 bits keep the zeros from ClearInfo, and at 24
  // bits the alpha offset is no real position, since byte 0 is red.
  if (bitCount == 24) {
    m_info.offsetRed = 0;
    m_info.offsetGreen = 1;
    m_info.offsetBlue = 2;
    m_info.offsetAlpha = 0;
  } else if (bitCount == 32) {
    m_info.offsetAlpha = 0;
    m_info.offsetRed = 1;
    m_info.offsetGreen = 2;
    m_info.offsetBlue = 3;
  }
  SetRCImageInfo();
  m_rowBufferStale = 1;
}

void UCOffscreen::SetRCImageInfo() {
  if (!m_image) return;
  // A local lock record leaves m_info.lock alone, which belongs to Lock and Unlock.
  tagUCIMAGELOCK lock = {};
  if (!UCImageBlock::Lock(m_image->GetHandle(), &lock)) ucThrowError(ERROR_NOT_ENOUGH_MEMORY, UC_ALERT_SYSTEM_ERROR);
  m_info.width = lock.header->width;
  m_info.height = lock.header->height;
  m_info.bitCount = static_cast<int>(lock.header->bitCount);
  m_info.kind = lock.kind;
  m_info.rowBytes = static_cast<int>(lock.rowBytes);
  // At 1 bit the division would give 0, so the pixel size is set to 1 there; the other depths give
  // 1, 3 and 4 bytes.
  m_info.pixelSize = m_info.bitCount == 1 ? 1 : m_info.bitCount / 8;
  UCImageBlock::Unlock(&lock);
}

// Every lock level is unwound while both handles still exist, because the last Unlock needs them.
// Fore colour, transparency, mode and clip survive, so an object can be created anew without
// losing its drawing state.
void UCOffscreen::Destroy() {
  while (m_lockCount > 0) Unlock();
  m_lockCount = 0;
  delete m_image;
  m_image = nullptr;
  delete m_rowBuffer;
  m_rowBuffer = nullptr;
  m_rowBufferAddress = nullptr;
  ClearInfo();
}

UCOffscreen::operator ULHANDLE() const { return m_image ? m_image->GetHandle() : nullptr; }

// Only the first level pins the block and the row buffer; deeper levels just count. Without an
// image the call does nothing and the count stays 0.
void UCOffscreen::Lock() {
  if (!m_image) return;
  if (m_lockCount > 0) {
    ++m_lockCount;
    return;
  }
  if (!UCImageBlock::Lock(m_image->GetHandle(), &m_info.lock)) ucThrowError(ERROR_NOT_ENOUGH_MEMORY, UC_ALERT_SYSTEM_ERROR);
  if (m_rowBuffer) {
    m_rowBufferAddress = static_cast<BYTE *>(m_rowBuffer->Lock());
    if (!m_rowBufferAddress) {
      // The count is still 0 here, so a later Unlock would return at once; the image must be
      // released by hand before throwing.
      UCImageBlock::Unlock(&m_info.lock);
      ucThrowError(ERROR_NOT_ENOUGH_MEMORY, UC_ALERT_SYSTEM_ERROR);
    }
  }
  m_info.base = m_info.lock.bits;
  m_lockCount = 1;
}

// Surplus calls are ignored. The last level clears the addresses, since the block may move once it
// is unpinned.
void UCOffscreen::Unlock() {
  if (m_lockCount <= 0) return;
  if (m_lockCount > 1) {
    --m_lockCount;
    return;
  }
  if (m_image) UCImageBlock::Unlock(&m_info.lock);
  if (m_rowBuffer && m_rowBufferAddress) m_rowBuffer->Unlock();
  m_rowBufferAddress = nullptr;
  m_lockCount = 0;
  m_info.base = nullptr;
}

void UCOffscreen::SetForeColor(const DWORD &color) {
  if (color == m_foreColor) return;
  m_foreColor = color;
  m_rowBufferStale = 1;
  // The top byte takes no part. The average is cut to an integer and then inverted into a density:
  // 0x7F7F7F sums to 381, giving 127 and then 128, so the 1-bit form is black; 0x808080 gives 127
  // and white.
  const int sum = static_cast<int>((color & 0xFF) + ((color >> 8) & 0xFF) + ((color >> 16) & 0xFF));
  m_fore8Bit = static_cast<BYTE>((sum / 3) ^ 0xFF);
  m_fore1Bit = m_fore8Bit >= 128 ? 1 : 0;
}

void UCOffscreen::SetForeColor(const tagULRGBCOLOR16 &color) {
  const DWORD packed = UCRgbColor(color);
  SetForeColor(packed);
}

// Values are clamped to 0-255 so that both weights stay within 0 to 1 and add up to 1; 51 gives
// 0.2 for the fore colour and 0.8 for the background.
void UCOffscreen::SetTransparency(int transparency) {
  if (transparency < 0) transparency = 0;
  if (transparency >= 256) transparency = 255;
  m_transparency = transparency;
  if (transparency == 255) {
    m_foreWeight = 1.0;
    m_backWeight = 0.0;
  } else if (transparency == 0) {
    m_foreWeight = 0.0;
    m_backWeight = 1.0;
  } else {
    m_foreWeight = transparency / 255.0;
    m_backWeight = 1.0 - transparency / 255.0;
  }
}

void UCOffscreen::GetRect(RECT &rect) const { rect = RECT{0, 0, GetWidth(), GetHeight()}; }

void UCOffscreen::ResetClip() {
  m_clipMode = 0;
  m_clipMask = nullptr;
  m_clipOriginX = m_clipOriginY = 0;
  m_clipScale = 1;
  m_clipRect = RECT{0, 0, 0, 0};
}

// An all-zero rectangle means no clipping. Any other rectangle is stored as it is, even an empty
// one such as {5, 5, 5, 5}.
void UCOffscreen::SetClipRect(const RECT &rect) {
  ResetClip();
  if (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0) return;
  m_clipMode = 1;
  m_clipRect = rect;
}

// The mask is borrowed, not owned, so it must outlive its use as a clip. A positive scale
// multiplies and a negative one divides: 10 pixels from the origin map to mask position 20 at
// scale 2 and to 5 at scale -2.
void UCOffscreen::SetClipMask(UCOffscreen *mask, int originX, int originY, int scale) {
  ResetClip();
  if (!mask) return;
  m_clipMode = 2;
  m_clipMask = mask;
  m_clipOriginX = originX;
  m_clipOriginY = originY;
  m_clipScale = scale == 0 ? 1 : scale;  // a zero scale would divide by zero
}

// The cast is needed because the cursor is built on a non-const image. Each of these pixel members
// sets up a new cursor for its single point.
BYTE UCOffscreen::Get1BitPixel(const int &x, const int &y) const {
  return UCOffscreenCursor(const_cast<UCOffscreen *>(this), x, y).Get1BitPixel();
}
BYTE UCOffscreen::Get8BitPixel(const int &x, const int &y) const {
  return UCOffscreenCursor(const_cast<UCOffscreen *>(this), x, y).Get8BitPixel();
}
DWORD UCOffscreen::Get24BitPixel(const int &x, const int &y) const {
  return UCOffscreenCursor(const_cast<UCOffscreen *>(this), x, y).Get24BitPixel();
}
DWORD UCOffscreen::Get32BitPixel(const int &x, const int &y) const {
  return UCOffscreenCursor(const_cast<UCOffscreen *>(this), x, y).Get32BitPixel();
}
void UCOffscreen::Set1BitPixel(const BYTE &value, const int &x, const int &y) {
  UCOffscreenCursor(this, x, y).Set1BitPixel(value);
}
void UCOffscreen::Set8BitPixel(const BYTE &value, const int &x, const int &y) {
  UCOffscreenCursor(this, x, y).Set8BitPixel(value);
}
void UCOffscreen::Set24BitPixel(const DWORD &color, const int &x, const int &y) {
  UCOffscreenCursor(this, x, y).Set24BitPixel(color);
}
void UCOffscreen::Set32BitPixel(const DWORD &color, const int &x, const int &y) {
  UCOffscreenCursor(this, x, y).Set32BitPixel(color);
}

// The width in bits is rounded up to 32 before the division: 10 pixels at 24 bits are 240 bits,
// rounded to 256, hence 32 bytes. The product must fit an int.
int UCOffscreen::CalcRowLineBufferSize(int width, int bitCount) {
  if (bitCount != 1 && bitCount != 8 && bitCount != 24 && bitCount != 32) ucThrowError(UC_ERR_PARAMETER, UC_ALERT_SYSTEM_ERROR);
  return Align32Bit(width * bitCount) / 8;
}

int UCOffscreen::CalcBufferSize(int width, int height, int bitCount) {
  return height * CalcRowLineBufferSize(width, bitCount);
}

// Moves the left edge down to a byte boundary, so 13 becomes 8; the right edge stays, and other
// depths need no change.
void UCOffscreen::CalcAlign8BitRect(RECT &rect, int bitCount) {
  if (bitCount == 1) rect.left &= ~7;
}

int UCOffscreen::CalcSafetyArea(const RECT *rects, POINT *points, int count, int &width, int &height) {
  for (int i = 0; i < count; ++i) {
    // A copy is required, because the loop below moves points[i] as well and the remaining shifts
    // must still be measured from the old place.
    const POINT p = points[i];
    const int left = std::max<int>(p.x, rects[i].left);
    const int top = std::max<int>(p.y, rects[i].top);
    const int right = std::min<int>(p.x + width, rects[i].right);
    const int bottom = std::min<int>(p.y + height, rects[i].bottom);
    if (left >= right || top >= bottom) {
      width = height = 0;
      return 0;
    }
    // Equal shifts keep source, destination and mask positions matched. The window only ever
    // shrinks, so it still fits the rectangles already handled and one pass is enough.
    for (int k = 0; k < count; ++k) {
      points[k].x += left - p.x;
      points[k].y += top - p.y;
    }
    width = right - left;
    height = bottom - top;
  }
  return 1;
}

// Needs the image locked; otherwise it returns with the stale flag still set. The length is the
// padded row, so padding bytes are written too.
void UCOffscreen::FillRowLineBuffer() {
  if (!m_rowBuffer || !m_rowBufferAddress) return;
  BYTE *buffer = m_rowBufferAddress;
  const int n = GetRowBytes();
  const DWORD c = m_foreColor;
  switch (GetBitCount()) {
    case 1:
      // Only pure black sets bits here, whatever m_fore1Bit says: 0x010101 has a 1-bit form of 1
      // yet fills white.
      std::memset(buffer, (c & 0xFFFFFF) == 0 ? 0xFF : 0x00, static_cast<size_t>(n));
      break;
    case 8:
      std::memset(buffer, m_fore8Bit, static_cast<size_t>(n));
      break;
    case 24:
      if ((c & 0xFFFFFF) == 0x000000) {
        std::memset(buffer, 0x00, static_cast<size_t>(n));
      } else if ((c & 0xFFFFFF) == 0xFFFFFF) {
        std::memset(buffer, 0xFF, static_cast<size_t>(n));
      } else {
        // The bound stops at whole pixels: a 32-byte row takes ten triples and leaves its last two
        // bytes untouched.
        for (int i = 0; i + 3 <= n; i += 3) {
          buffer[i + m_info.offsetRed] = static_cast<BYTE>(c);
          buffer[i + m_info.offsetGreen] = static_cast<BYTE>(c >> 8);
          buffer[i + m_info.offsetBlue] = static_cast<BYTE>(c >> 16);
        }
      }
      break;
    case 32:
      for (int i = 0; i + 4 <= n; i += 4) {
        buffer[i + m_info.offsetRed] = static_cast<BYTE>(c);
        buffer[i + m_info.offsetGreen] = static_cast<BYTE>(c >> 8);
        buffer[i + m_info.offsetBlue] = static_cast<BYTE>(c >> 16);
        buffer[i + m_info.offsetAlpha] = static_cast<BYTE>(c >> 24);
      }
      break;
    default:
      break;
  }
  m_rowBufferStale = 0;
}

void UCOffscreen::Serialize(UCArchive &ar, int invert) {
  if (ar.IsLoading())
    Read(ar, invert);
  else
    Write(ar, invert);
}

void UCOffscreen::Write(UCArchive &ar, int invert) {
  ar.BeginSection();
  if (!IsValid()) {
    // Three zeros stand for an object without an image; Read recognises exactly this triple.
    ar << int32_t{0} << int32_t{0} << int32_t{0};
    ar.EndSection();
    return;
  }
  ar << static_cast<int32_t>(GetWidth()) << static_cast<int32_t>(GetHeight()) << static_cast<int32_t>(GetBitCount());
  UCStLockOff lock(this);
  // The image itself is inverted for the write and inverted back afterwards, on failure as well,
  // so the caller sees it unchanged. Other depths are written as they are.
  const int inverting = invert != 0 && (GetBitCount() == 1 || GetBitCount() == 8);
  if (inverting) Reverse();
  try {
    ar.Write(GetBaseAddress(), static_cast<uint32_t>(GetBufferSize()));
  } catch (...) {
    if (inverting) Reverse();
    throw;
  }
  if (inverting) Reverse();
  lock.Unlock();
  ar.EndSection();
}

void UCOffscreen::Read(UCArchive &ar, int invert) {
  ar.BeginSection();
  try {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitCount = 0;
    ar >> width >> height >> bitCount;
    if (width == 0 && height == 0 && bitCount == 0) {
      // Written from an object without an image.
      Destroy();
      ar.EndSection();
      return;
    }
    if (width <= 0 || height <= 0) ucThrowError(UC_ERR_PARAMETER, UC_ALERT_SYSTEM_ERROR);
    // Width 1 keeps the product small, so only the bit count is tested; the real size is worked
    // out in 64 bits below.
    CalcRowLineBufferSize(1, bitCount);  // refuses an unknown bit count
    const int64_t bytes = static_cast<int64_t>(UCImageBlock::RowBytes(width, static_cast<DWORD>(bitCount))) * height;
    // A damaged size must not make a huge image the section cannot fill.
    const int64_t left = std::min<int64_t>(ar.GetRemainingSectionSize(),
                                           static_cast<int64_t>(ar.GetLength()) - ar.GetPosition());
    // Both limits matter, because a damaged section length may claim more than the archive holds.
    // The test comes before Create, so no memory is requested for a false size.
    if (bytes > left) ucThrowError(UC_ERR_PARAMETER, UC_ALERT_SYSTEM_ERROR);
    Create(width, height, bitCount, 0xFFFFFFFF, 0);
    UCStLockOff lock(this);
    if (ar.Read(GetBaseAddress(), static_cast<uint32_t>(GetBufferSize())) != static_cast<uint32_t>(GetBufferSize()))
      ucThrowError(UC_ERR_PARAMETER, UC_ALERT_SYSTEM_ERROR);
    if (invert) Reverse();
  } catch (...) {
    Destroy();
    throw;
  }
  ar.EndSection();
}

void UCStLockOff::Lock(UCOffscreen *offscreen) {
  Unlock();
  if (!offscreen) return;
  // The pointer is recorded only after the lock succeeds; if it throws, the guard holds nothing
  // and its destructor gives nothing back.
  offscreen->Lock();
  m_offscreen = offscreen;
}

void UCStLockOff::Unlock() {
  if (!m_offscreen) return;
  UCOffscreen *image = m_offscreen;
  m_offscreen = nullptr;
  image->Unlock();
}
