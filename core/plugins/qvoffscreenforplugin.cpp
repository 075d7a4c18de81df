#include "core/plugins/qvoffscreenforplugin.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "platform/ulw/ulmath.h"
#include "platform/win/wingdi.h"
#include "platform/win/winuser.h"

QVOffscreenForPlugIn::~QVOffscreenForPlugIn() { Destroy(); }

void QVOffscreenForPlugIn::Delete(int flags) {
  if (flags & 1)
    delete this;
  else
    Destroy();
}

void QVOffscreenForPlugIn::Attach(UCVOffscreen *image) {
  Destroy();
  m_image = image;
}

int32_t QVOffscreenForPlugIn::IsAttached() { return m_image ? 1 : 0; }

int32_t QVOffscreenForPlugIn::Create(int32_t width, int32_t height, int32_t bits, double resolution) {
  Destroy();
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(bits);
  if (!image) return 0;
  try {
    image->Create(ucGetVirtualMemory(), width, height, resolution);
  } catch (...) {
    UCVOffscreen::DeleteOffscreen(image);
    return 0;
  }
  m_image = image;
  m_owned = 1;
  return 1;
}

void QVOffscreenForPlugIn::Lock(int32_t mode) {
  if (m_image && !m_lock) m_lock = new UCVOffscreenAutoLock(m_image, 0, 0, mode ? 1 : 0);
}

void QVOffscreenForPlugIn::Unlock() {
  delete m_pins;
  m_pins = nullptr;
  if (m_lock && !m_fillBlocks.empty()) EndRowFill(m_fillRows);
  m_fillBlocks.clear();
  m_fillClear.clear();
  delete m_lock;
  m_lock = nullptr;
}

void QVOffscreenForPlugIn::Destroy() {
  Unlock();
  if (m_owned) UCVOffscreen::DeleteOffscreen(m_image);
  m_image = nullptr;
  m_owned = 0;
}

namespace {

// A block whose rows the writer fills for less than this is cleared whole when made: a row's copy costs
// about as much as clearing this many bytes, so its few columns do not pay for the rest of each row.
constexpr size_t kNarrowRowBytes = 64;

}  // namespace

int32_t QVOffscreenForPlugIn::BeginRowFill(int32_t y, int32_t rows) {
  if (!m_fillBlocks.empty()) EndRowFill(m_fillRows);
  m_fillBlocks.clear();
  if (!m_image || !m_lock || rows <= 0 || y < 0 || y >= m_image->GetHeight()) return 0;
  const int32_t size = UCVOffscreen::kBlockSize, top = y / size * size;
  if (rows > top + size - y || rows > m_image->GetHeight() - y) return 0;
  m_fillTop = y;
  m_fillRows = rows;
  // The image's own clear is held off only while the blocks are made.
  struct ClearOff {
    UCVOffscreen *image;
    int was;
    ~ClearOff() { image->EnableClear(was); }
  } off{m_image, m_image->IsEnableClear()};
  const int32_t width = m_image->GetWidth(), bits = m_image->GetBitCount();
  const size_t rowBytes = size_t(m_image->GetBlockRowBytes());
  for (int32_t x = 0; x < width; x += size) {
    if (m_image->GetBlockExist(x, y)) continue;
    const size_t inside = std::min(rowBytes, (size_t(std::min(size, width - x)) * size_t(bits) + 7) / 8);
    const bool narrow = off.was && inside < rowBytes && inside < kNarrowRowBytes;
    m_image->EnableClear(narrow ? off.was : 0);
    m_image->MoveCursor(x, top);
    if (m_image->GetCurrentAddress() && !narrow) m_fillBlocks.push_back(m_image->GetBlockIndex(x, top));
  }
  return 1;
}

int32_t QVOffscreenForPlugIn::HoldBlockRow(int32_t y, unsigned char **rows, int32_t count) {
  if (m_pins) m_pins->Release();
  if (!m_image || !m_lock || !rows || count < 0 || y < 0 || y >= m_image->GetHeight()) return 0;
  const int32_t size = UCVOffscreen::kBlockSize, width = m_image->GetWidth();
  if (count > (width + size - 1) / size) return 0;
  if (!m_pins) m_pins = new UCVOffscreenBlockPins(m_image);
  // Off the image, the cursor holds no block that a later move could give back under the writers.
  m_image->MoveCursor(-1, -1);
  for (int32_t i = 0; i < count; ++i) rows[i] = m_pins->Address(i * size, y);
  return m_image->GetBlockRowBytes();
}

int32_t QVOffscreenForPlugIn::SetBlockRowValue(int32_t y, int32_t count, uint32_t value) {
  if (!m_image || !m_lock || !m_image->IsWriteMode() || count < 0 || y < 0 || y >= m_image->GetHeight()) return 0;
  const int32_t size = UCVOffscreen::kBlockSize;
  if (count > (m_image->GetWidth() + size - 1) / size) return 0;
  if (!m_fillBlocks.empty()) EndRowFill(m_fillRows);
  if (m_pins) m_pins->Release();
  m_image->MoveCursor(-1, -1);
  int32_t taken = 1;
  for (int32_t i = 0; i < count; ++i)
    if (!m_image->SetBlockOneValue(m_image->GetBlockIndex(i * size, y), value)) taken = 0;
  return taken;
}

void QVOffscreenForPlugIn::EndRowFill(int32_t written) {
  if (m_pins) m_pins->Release();
  std::vector<int> blocks;
  blocks.swap(m_fillBlocks);
  if (blocks.empty() || !m_image) return;
  written = std::clamp(written, 0, m_fillRows);
  const int32_t size = UCVOffscreen::kBlockSize, bits = m_image->GetBitCount(), width = m_image->GetWidth();
  const size_t rowBytes = size_t(m_image->GetBlockRowBytes());
  // A new block as the image clears it, copied where the writer did not write; made once a lock.
  std::vector<unsigned char> &clear = m_fillClear;
  if (clear.empty()) {
    clear.resize(size_t(m_image->GetBlockBytes()));
    m_image->ClearBlock(clear.data());
  }
  int across = 0;
  m_image->GetBlockCount(&across, nullptr);
  for (int index : blocks) {
    const int32_t left = index % across * size, top = index / across * size;
    const int32_t pixels = std::min(size, width - left);
    const size_t inside = std::min(rowBytes, (size_t(pixels) * size_t(bits) + 7) / 8);
    // The block's rows the writer wrote, [first, last).
    const int32_t first = std::clamp(m_fillTop - top, 0, size), last = std::clamp(m_fillTop + written - top, first, size);
    // A block written whole is not reached again.
    if (inside == rowBytes && first == 0 && last == size) continue;
    m_image->MoveCursor(left, top);
    unsigned char *base = m_image->GetCurrentAddress();
    if (!base) continue;
    // Rows above and below the written ones in one copy each, the rest of each written row after it.
    std::memcpy(base, clear.data(), size_t(first) * rowBytes);
    std::memcpy(base + size_t(last) * rowBytes, clear.data() + size_t(last) * rowBytes, size_t(size - last) * rowBytes);
    if (inside < rowBytes)
      for (int32_t r = first; r < last; ++r) {
        const size_t at = size_t(r) * rowBytes + inside;
        std::memcpy(base + at, clear.data() + at, rowBytes - inside);
      }
  }
  // The list keeps its room for the next block row.
  blocks.clear();
  m_fillBlocks.swap(blocks);
}

int32_t QVOffscreenForPlugIn::GetWidth() { return m_image->GetWidth(); }
int32_t QVOffscreenForPlugIn::GetHeight() { return m_image->GetHeight(); }
int32_t QVOffscreenForPlugIn::GetBitCount() { return m_image->GetBitCount(); }
double QVOffscreenForPlugIn::GetResolution() { return m_image->GetResolution(); }
void QVOffscreenForPlugIn::GetCursorPos(int32_t *x, int32_t *y) {
  int cx = 0, cy = 0;
  m_image->GetCursorPos(cx, cy);
  if (x) *x = cx;
  if (y) *y = cy;
}
uint32_t QVOffscreenForPlugIn::Get1BitColor() { return m_image->Get1BitColor(); }
uint32_t QVOffscreenForPlugIn::Get2BitColor() { return m_image->Get2BitColor(); }
uint32_t QVOffscreenForPlugIn::Get8BitColor() { return m_image->Get8BitColor(); }
uint32_t QVOffscreenForPlugIn::Get24BitColor() { return m_image->Get24BitColor(); }
uint32_t QVOffscreenForPlugIn::Get32BitColor() { return m_image->Get32BitColor(); }
void QVOffscreenForPlugIn::Set1BitColor(uint32_t v) { m_image->Set1BitColor(static_cast<unsigned char>(v)); }
void QVOffscreenForPlugIn::Set2BitColor(uint32_t v) { m_image->Set2BitColor(static_cast<unsigned char>(v)); }
void QVOffscreenForPlugIn::Set8BitColor(uint32_t v) { m_image->Set8BitColor(static_cast<unsigned char>(v)); }
void QVOffscreenForPlugIn::Set24BitColor(uint32_t v) { m_image->Set24BitColor(v); }
void QVOffscreenForPlugIn::Set32BitColor(uint32_t v) { m_image->Set32BitColor(v); }
void QVOffscreenForPlugIn::MoveCursor(int32_t x, int32_t y) { m_image->MoveCursor(x, y); }
void QVOffscreenForPlugIn::NextCursorX() { m_image->NextCursorX(); }
void QVOffscreenForPlugIn::NextCursorY() { m_image->NextCursorY(); }
void QVOffscreenForPlugIn::PrevCursorX() { m_image->PrevCursorX(); }
void QVOffscreenForPlugIn::PrevCursorY() { m_image->PrevCursorY(); }
int32_t QVOffscreenForPlugIn::GetCursorPosX() { return m_image->GetCursorPosX(); }
int32_t QVOffscreenForPlugIn::GetCursroPosY() { return m_image->GetCursorPosY(); }
void QVOffscreenForPlugIn::MoveCursorX(int32_t x) { MoveCursor(x, GetCursroPosY()); }
void QVOffscreenForPlugIn::MoveCursorY(int32_t y) { MoveCursor(GetCursorPosX(), y); }

void QVOffscreenForPlugIn::DrawGDI(HDC dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx, int32_t sy,
                                   int32_t sw, int32_t sh) {
  if (!m_image || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  const UCRect source(sx, sy, sx + sw, sy + sh);
  UCVOffscreenAutoLock lock(m_image, 0);
  UCTArray<tagRECT> blocks;
  m_image->GetBlockArea(source, blocks, 1);
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  std::vector<unsigned char> bits;
  for (int i = 0; i < blocks.GetSize(); ++i) {
    const UCRect c = UCRect(blocks[i]) & source;
    if (c.IsRectEmpty()) continue;
    const RECT to{dx + ulMulDiv(c.left - sx, dw, sw), dy + ulMulDiv(c.top - sy, dh, sh),
                  dx + ulMulDiv(c.right - sx, dw, sw), dy + ulMulDiv(c.bottom - sy, dh, sh)};
    if (to.right <= to.left || to.bottom <= to.top) continue;
    if (!m_image->GetBlockExist(c.left, c.top)) {
      FillRect(dc, &to, white);
      continue;
    }
    // The block's part as a top-down 24-bit picture, stretched onto its destination. The pixels are shown
    // as their memory holds them, coverage aside: a layer rendered over clear white carries the colours
    // the page shows, and folding its coverage in would turn the untouched white black.
    const int w = c.Width(), h = c.Height(), stride = (w * 3 + 3) & ~3;
    bits.assign(static_cast<size_t>(stride) * h, 0xFF);
    for (int y = 0; y < h; ++y) {
      unsigned char *row = bits.data() + static_cast<size_t>(y) * stride;
      m_image->MoveCursor(c.left, c.top + y);
      for (int x = 0; x < w; ++x, m_image->NextCursorX()) {
        const uint32_t colour = m_image->Get24BitImage();
        row[x * 3] = static_cast<unsigned char>(colour >> 16);
        row[x * 3 + 1] = static_cast<unsigned char>(colour >> 8);
        row[x * 3 + 2] = static_cast<unsigned char>(colour);
      }
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, 0, 0, w, h, bits.data(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
  }
  DeleteObject(white);
}

void QVOffscreenForPlugIn::CopyAll(QVOffscreenForPlugIn *source) {
  UCVOffscreen *s = source ? source->GetImage() : nullptr;
  if (s) m_image->Copy(0, 0, s->GetWidth(), s->GetHeight(), s, 0, 0, 1);
}

void QVOffscreenForPlugIn::Copy(int32_t x, int32_t y, int32_t width, int32_t height, QVOffscreenForPlugIn *source,
                                int32_t sx, int32_t sy) {
  if (source && source->GetImage()) m_image->Copy(x, y, width, height, source->GetImage(), sx, sy, 1);
}

void QVOffscreenForPlugIn::Fill(uint32_t colour) { m_image->RectFill(m_image->GetRect(), 0, colour); }
void QVOffscreenForPlugIn::RectFill(const tagRECT *rect, uint32_t colour) {
  if (rect) m_image->RectFill(UCRect(*rect), 0, colour);
}
void QVOffscreenForPlugIn::DrawSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                                       uint32_t colour) {
  m_image->DrawSegment(x1, y1, x2, y2, width, colour, 0, 0);
}
void QVOffscreenForPlugIn::Clear() { m_image->RectFill(m_image->GetRect(), 1, 0); }
int32_t QVOffscreenForPlugIn::GetExtentRect(tagRECT *rect) { return rect ? m_image->GetExtentRect(*rect, nullptr) : 0; }
int32_t QVOffscreenForPlugIn::GetBlockCount() { return m_image->GetBlockCount(nullptr, nullptr); }
int32_t QVOffscreenForPlugIn::GetBlockRowBytes() { return m_image->GetBlockRowBytes(); }
int32_t QVOffscreenForPlugIn::GetBlockRect(tagRECT *rect, int32_t index) {
  return rect ? m_image->GetBlockArea(m_image->GetRect(), index, rect, 1) : 0;
}
unsigned char *QVOffscreenForPlugIn::GetBlockAddress(const POINT *point) {
  if (point) m_image->MoveCursor(point->x, point->y);
  return GetCurrentAddress();
}
unsigned char *QVOffscreenForPlugIn::GetCurrentAddress() { return m_image->GetCurrentAddress(); }

IUCVOffscreenImplT::IUCVOffscreenImplT(UCVOffscreen *image) : m_image(new QVOffscreenForPlugIn(image)) {}
IUCVOffscreenImplT::~IUCVOffscreenImplT() { m_image->Delete(1); }
void IUCVOffscreenImplT::Delete(int flags) {
  if (flags & 1) delete this;
}
unsigned char *IUCVOffscreenImplT::GetBaseAddress() {
  UCVOffscreen *image = m_image->GetImage();
  return image ? image->GetBaseAddress() : nullptr;
}
