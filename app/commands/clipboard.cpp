#include "app/commands/clipboard.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "app/tools/fillinselectarea.h"
#include "app/commands/layermerge.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/uccursor.h"
#include "common/window/ucwenv.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrulerlayer.h"
#include "core/text/qvtextlayer.h"
#include "core/render/qvbitmap.h"
#include "platform/ulw/ultext.h"
#include "platform/win/windows.h"

namespace {

constexpr unsigned kExportFailedAlert = 0x808001E8u;
constexpr int kOutOfMemory = 8;
// A tiled image keeps its pixel indexes in 32 bits: no side beyond 2^20 and no more than 2^31 pixels.
constexpr int64_t kMostSide = int64_t{1} << 20;
constexpr int64_t kMostPixels = int64_t{1} << 31;

void alert(unsigned id) {
  UCAlert a;
  a.SetAlertID(id, 0);
  a.doAlert(nullptr);
}

struct ImageDeleter {
  void operator()(UCVOffscreen *image) const {
    if (image) UCVOffscreen::DeleteOffscreen(image);
  }
};
using ImagePtr = std::unique_ptr<UCVOffscreen, ImageDeleter>;

// The system clipboard open for the length of a scope.
class OpenBoard {
 public:
  OpenBoard() : m_open(OpenClipboard(ucwGetMainWnd()) != FALSE) {}
  ~OpenBoard() { Close(); }
  OpenBoard(const OpenBoard &) = delete;
  OpenBoard &operator=(const OpenBoard &) = delete;
  bool IsOpen() const { return m_open; }
  void Close() {
    if (m_open) CloseClipboard();
    m_open = false;
  }

 private:
  bool m_open;
};

BITMAPINFO topDown32(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = static_cast<DWORD>(ClipboardImportBytes(width, height));
  return info;
}

// Rows of top-down 32-bit DIB pixels (blue, green, red, unused) into the image at (0, 0), made opaque.
void storeRows(UCVOffscreen *image, const uint8_t *rows, int width, int height) {
  UCVOffscreenAutoLock lock(image, 1);
  for (int y = 0; y < height; ++y) {
    const uint8_t *src = rows + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
    for (int x = 0; x < width;) {
      int count = 0;
      unsigned char *dst = image->GetSpan(x, y, count);
      if (count <= 0) break;
      count = std::min(count, width - x);
      if (dst)
        for (int i = 0; i < count; ++i, src += 4, dst += 4) {
          dst[0] = src[0];
          dst[1] = src[1];
          dst[2] = src[2];
          dst[3] = 0xFF;
        }
      else
        src += static_cast<size_t>(count) * 4;
      x += count;
    }
  }
}

// The flattened image into a new system bitmap, block by block; padding columns and missing blocks white.
HBITMAP drawExport(UCVOffscreen *copy, int width, int height) {
  HWND main = ucwGetMainWnd();
  HDC screen = GetDC(main);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  if (!bitmap) {
    DeleteDC(memory);
    ReleaseDC(main, screen);
    return nullptr;
  }
  HGDIOBJ old = SelectObject(memory, bitmap);
  try {
    UCTArray<tagRECT> blocks;
    copy->GetBlockArea(UCRect(0, 0, width, height), blocks, 1);
    UCVOffscreenAutoLock lock(copy, 0);
    for (int b = 0; b < blocks.GetSize(); ++b) {
      const tagRECT &r = blocks[b];
      const int bw = r.right - r.left, bh = r.bottom - r.top;
      const int padded = (bw + 31) / 32 * 32;
      QVBitmap piece;
      piece.Create(padded, bh, 32);
      unsigned char *base = piece.GetBaseAddress();
      const int rowBytes = piece.GetRowBytes();
      if (!copy->GetBlockExist(r.left, r.top)) {
        std::memset(base, 0xFF, static_cast<size_t>(rowBytes) * static_cast<size_t>(bh));
      } else {
        for (int y = 0; y < bh; ++y) {
          unsigned char *row = base + static_cast<size_t>(y) * static_cast<size_t>(rowBytes);
          int count = 0;
          const unsigned char *src = copy->GetSpan(r.left, r.top + y, count);
          const int n = std::min(count, bw);
          if (src && n > 0)
            std::memcpy(row, src, static_cast<size_t>(n) * 4);
          else
            std::memset(row, 0xFF, static_cast<size_t>(bw) * 4);
          std::memset(row + static_cast<size_t>(bw) * 4, 0xFF, static_cast<size_t>(padded - bw) * 4);
        }
      }
      piece.DrawGDI(memory, r.left, r.top, padded, bh, 0, 0, padded, bh);
    }
  } catch (...) {
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(main, screen);
    throw;
  }
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(main, screen);
  return bitmap;
}

}  // namespace

uint64_t ClipboardImportBytes(int64_t width, int64_t height) {
  if (width < 1 || height < 1 || width > kMostSide || height > kMostSide || width * height > kMostPixels) return 0;
  return static_cast<uint64_t>(width) * 4u * static_cast<uint64_t>(height);
}

std::vector<char> ClipboardTerminatedText(const char *block, size_t bytes) {
  const size_t n = block ? static_cast<size_t>(std::find(block, block + bytes, '\0') - block) : 0;
  std::vector<char> text(block, block + n);
  text.push_back('\0');
  return text;
}

CClipboard::CClipboard() : m_page(new QVPageDocument) {}

CClipboard::~CClipboard() {
  ClearLayers();
  delete m_page;
}

CClipboard *CClipboard::GetInstance() {
  static CClipboard instance;
  return &instance;
}

void CClipboard::Reset(QVPageDocument *source) {
  bounds = UCRect();
  if (source) *m_page->GetPageInfo() = *source->GetPageInfo();
  ClearLayers();
}

void CClipboard::ClearLayers() {
  for (int i = m_layers.GetSize() - 1; i >= 0; --i) delete m_layers[i];
  m_layers.SetSize(0);
}

void CClipboard::AddLayer(QVLayer *layer) {
  if (!layer) return;
  layer->SetPageDocument(m_page);
  m_layers.Add(layer);
}

void CClipboard::AddLayers(const QVLayerPtrArray &layers) {
  for (int i = 0; i < layers.GetSize(); ++i) AddLayer(layers[i]);
}

void CClipboard::PutBackText() {
  OpenBoard board;
  if (!board.IsOpen()) return;
  if (IsClipboardFormatAvailable(CF_BITMAP) || IsClipboardFormatAvailable(CF_METAFILEPICT) ||
      !IsClipboardFormatAvailable(CF_TEXT))
    return;
  HANDLE data = GetClipboardData(CF_TEXT);
  if (!data) return;
  const auto *text = static_cast<const char *>(GlobalLock(data));
  std::vector<char> copy = ClipboardTerminatedText(text, text ? GlobalSize(data) : 0);
  GlobalUnlock(data);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, copy.size());
  if (!block) {
    board.Close();
    ucThrowError(kOutOfMemory);
  }
  std::memcpy(GlobalLock(block), copy.data(), copy.size());
  GlobalUnlock(block);
  EmptyClipboard();
  if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
}

void CClipboard::EndCopy(CSelectArea *area, int exportImage) {
  PutBackText();
  m_copyNumber = GetClipboardSequenceNumber();
  if (exportImage != 1 || m_layers.GetSize() == 0) return;
  for (int i = 0; i < m_layers.GetSize(); ++i)
    if (m_layers[i]->IsCommonLayer() == 1) return;
  std::unique_ptr<QVLayer> made(QVLayer::CreateLayer(QVKIND_RASTER_V3, 0, m_page, 0));
  auto *merged = dynamic_cast<QVBitmapLayer *>(made.get());
  if (!merged) return;
  UCWaitCursor wait;
  const double resolution = m_page->GetPageInfo()->GetBaseResolution();
  QVLayerPtrArray list;
  for (int i = 0; i < m_layers.GetSize(); ++i) list.Add(m_layers[i]);
  MergeLayersToBitmap(merged, list, 32, resolution, UCString(""), 1, 0, 0);
  UCVOffscreen *image = merged->GetOffscreenImage();
  if (!image) return;
  if (area) {
    uint32_t clear = 0;
    image->GetClearColor(&clear);
    UCRect changed;
    if (CFillInSelectArea().Fill(merged, area, clear, 0, 1, changed, 0)) image->Optimize();
  }
  tagRECT extent{0, 0, 0, 0};
  image->GetExtentRect(extent, nullptr);
  const int width = extent.right - extent.left, height = extent.bottom - extent.top;
  if (width <= 0 || height <= 0) return;
  ImagePtr copy(UCVOffscreen::CreateOffscreen(32));
  copy->Create(ucGetVirtualMemory(), width, height, resolution);
  copy->Copy(0, 0, width, height, image, extent.left, extent.top, 0);
  HBITMAP bitmap = drawExport(copy.get(), width, height);
  if (!bitmap) {
    alert(kExportFailedAlert);
    return;
  }
  OpenBoard board;
  if (!board.IsOpen()) {
    DeleteObject(bitmap);
    alert(kExportFailedAlert);
    return;
  }
  EmptyClipboard();
  if (!SetClipboardData(CF_BITMAP, bitmap)) DeleteObject(bitmap);
  board.Close();
  m_copyNumber = GetClipboardSequenceNumber();
}

int CClipboard::GetSystemFormat() const {
  if (m_lockCount > 0) return 0;
  int format = 0;
  if (IsClipboardFormatAvailable(CF_BITMAP))
    format = 2;
  else if (IsClipboardFormatAvailable(CF_METAFILEPICT))
    format = 3;
  else if (IsClipboardFormatAvailable(CF_TEXT))
    format = 1;
  return GetClipboardSequenceNumber() == m_copyNumber ? 0 : format;
}

int CClipboard::HasData() const { return GetSystemFormat() != 0 || m_layers.GetSize() > 0; }

int CClipboard::GetLayerCount() const { return GetSystemFormat() ? 1 : m_layers.GetSize(); }

QVLayer *CClipboard::GetLayer(int index) const {
  if (GetSystemFormat() || index < 0 || index >= m_layers.GetSize()) return nullptr;
  return m_layers[index];
}

int CClipboard::GetContainLayerCount() const {
  if (GetSystemFormat()) return 1;
  int n = 0;
  for (int i = 0; i < m_layers.GetSize(); ++i) n += m_layers[i]->GetContainLayerCount();
  return n;
}

double CClipboard::GetMaxResolution(int mode) const {
  if (GetSystemFormat()) return m_page->GetPageInfo()->GetBaseResolution();
  double best = 0;
  for (int i = 0; i < m_layers.GetSize(); ++i) best = std::max(best, m_layers[i]->GetContainLayerResolution(mode));
  return best;
}

int CClipboard::HasFrameLayer() const {
  if (GetSystemFormat()) return 0;
  for (int i = 0; i < m_layers.GetSize(); ++i) {
    const uint32_t kind = m_layers[i]->GetLayerType();
    if (kind == QVKIND_FRAME_GROUP || kind == QVKIND_FRAME_FOLDER) return 1;
  }
  return 0;
}

int CClipboard::IsRulerOnly() const {
  if (GetSystemFormat()) return 0;
  for (int i = 0; i < m_layers.GetSize(); ++i)
    if (!m_layers[i]->IsRulerLayer() || m_layers[i]->IsBalloonLayer() == 1) return 0;
  return 1;
}

int CClipboard::IsCommonLayer() const {
  if (GetSystemFormat() || m_layers.GetSize() == 0) return 0;
  return m_layers[0]->IsCommonLayer();
}

uint64_t CClipboard::GetUsedMemory(int mode) const {
  if (GetSystemFormat()) return 0;
  uint64_t sum = 0;
  for (int i = 0; i < m_layers.GetSize(); ++i) sum += m_layers[i]->GetUsedMemory(mode);
  return sum;
}

QVLayer *CClipboard::ImportBitmap(QVPageDocument *target, HBITMAP bitmap) {
  BITMAP bm{};
  if (!bitmap || GetObjectA(bitmap, sizeof bm, &bm) != static_cast<int>(sizeof bm)) return nullptr;
  const uint64_t bytes = ClipboardImportBytes(bm.bmWidth, bm.bmHeight);
  if (bytes == 0) return nullptr;
  const int width = bm.bmWidth, height = bm.bmHeight;
  // Every byte is written by the read below: no need to clear it first.
  std::unique_ptr<uint8_t[]> rows(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]);
  if (!rows) return nullptr;
  BITMAPINFO info = topDown32(width, height);
  HWND main = ucwGetMainWnd();
  HDC screen = GetDC(main);
  const int read = GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), rows.get(), &info, DIB_RGB_COLORS);
  ReleaseDC(main, screen);
  if (read != height) return nullptr;
  std::unique_ptr<QVLayer> layer(QVLayer::CreateLayer(QVKIND_RASTER_V3, 1, target, 0));
  if (!layer) return nullptr;
  const QVPageInfo *own = m_page->GetPageInfo();
  layer->Create(std::max(width, own->GetWidthAsPixel()), std::max(height, own->GetHeightAsPixel()), 32,
                own->GetBaseResolution(), layer->GetName());
  UCVOffscreen *image = layer->GetOffscreenImage();
  if (!image) return nullptr;
  storeRows(image, rows.get(), width, height);
  image->Optimize();
  return layer.release();
}

std::vector<QVLayer *> CClipboard::ImportText(QVPageDocument *target) {
  std::vector<QVLayer *> made;
  HANDLE data = GetClipboardData(CF_TEXT);
  if (!data) return made;
  const auto *text = static_cast<const char *>(GlobalLock(data));
  std::vector<char> copy = ClipboardTerminatedText(text, text ? GlobalSize(data) : 0);
  GlobalUnlock(data);
  // Each layer takes as many lines as a text holds; the break between two layers is dropped.
  std::vector<std::string> parts(1);
  int lines = 1;
  for (size_t i = 0; copy[i]; ++i) {
    const bool pair = copy[i] == '\r' && copy[i + 1] == '\n';
    if (copy[i] == '\r' || copy[i] == '\n') {
      if (++lines > QVTEXT_MAX_LINES) {
        parts.emplace_back();
        lines = 1;
        if (pair) ++i;
        continue;
      }
      if (pair) parts.back() += copy[i++];
    } else if (ulIsDoubleByteCheckEx(copy.data(), static_cast<int>(i)) == 1 && copy[i + 1]) {
      parts.back() += copy[i++];
    }
    parts.back() += copy[i];
  }
  try {
    for (const std::string &part : parts) {
      std::unique_ptr<QVLayer> layer(QVLayer::CreateLayer(QVKIND_TEXT, 0, target, 0));
      auto *textLayer = dynamic_cast<QVTextLayer *>(layer.get());
      if (!textLayer) break;
      textLayer->Create(m_page->GetPageInfo()->GetBaseResolution(), nullptr);
      if (!textLayer->SetString(part.c_str())) break;
      textLayer->SetTextAttribute(9);
      made.push_back(layer.release());
    }
  } catch (...) {
    for (QVLayer *l : made) delete l;
    throw;
  }
  return made;
}

int CClipboard::ImportSystem(QVPageDocument *target) {
  if (GetSystemFormat() == 0) return 1;
  OpenBoard board;
  if (!board.IsOpen()) return 0;
  std::vector<QVLayer *> made;
  try {
    if (IsClipboardFormatAvailable(CF_BITMAP)) {
      if (QVLayer *image = ImportBitmap(target, static_cast<HBITMAP>(GetClipboardData(CF_BITMAP))))
        made.push_back(image);
    } else if (IsClipboardFormatAvailable(CF_METAFILEPICT)) {
      // This window system never offers a metafile picture, so there is no player to draw one with.
    } else if (IsClipboardFormatAvailable(CF_TEXT)) {
      made = ImportText(target);
    }
  } catch (...) {
    return 0;
  }
  if (made.empty()) return 0;
  m_copyNumber = GetClipboardSequenceNumber();
  board.Close();
  ClearLayers();
  for (QVLayer *layer : made) AddLayer(layer);
  return 1;
}

CClipboardLock::CClipboardLock(CClipboard *clipboard) : m_clipboard(clipboard) {
  if (m_clipboard) ++m_clipboard->m_lockCount;
}

CClipboardLock::~CClipboardLock() {
  if (m_clipboard && --m_clipboard->m_lockCount < 0) m_clipboard->m_lockCount = 0;
}

CRulerClipboard::~CRulerClipboard() { Clear(); }

CRulerClipboard *CRulerClipboard::GetInstance() {
  static CRulerClipboard instance;
  return &instance;
}

void CRulerClipboard::Clear() {
  while (!m_rulers.empty()) {
    delete m_rulers.back();
    m_rulers.pop_back();
  }
}

void CRulerClipboard::Add(QVRulerObject *clone) {
  if (clone) m_rulers.push_back(clone);
}

QVRulerObject *CRulerClipboard::GetRuler(int index) const {
  return index >= 0 && index < GetCount() ? m_rulers[static_cast<size_t>(index)] : nullptr;
}
