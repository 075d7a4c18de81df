// The system clipboard over the desktop's clipboard. Text is held there as Unicode; CF_TEXT is
// converted from and to CP932 at the border, so either format reads what the other put. A bitmap is
// held as an image; the HBITMAP read is a 32-bit copy of it.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QString>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/core/wincore_p.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

struct ClipboardState {
  std::mutex lock;
  bool open = false;
  HWND opener = nullptr;
  DWORD sequence = 1;  // what the desktop held at start counts as a change
  bool connected = false;
  HGLOBAL text = nullptr;     // the CF_TEXT block last read, the clipboard's
  HGLOBAL unicode = nullptr;  // the CF_UNICODETEXT block last read
  HGLOBAL given = nullptr;    // the block last put, the clipboard's until the next change
  HBITMAP bitmap = nullptr;   // the CF_BITMAP last read or put
};

ClipboardState &state() {
  static ClipboardState s;
  return s;
}

QClipboard *board() {
  if (!qvw::ensureGui() || !qvw::onGuiThread()) return nullptr;
  QClipboard *c = QGuiApplication::clipboard();
  ClipboardState &s = state();
  if (c && !s.connected) {
    s.connected = true;
    QObject::connect(c, &QClipboard::dataChanged, [] { ++state().sequence; });
  }
  return c;
}

void dropReadBlocks(ClipboardState &s) {
  if (s.text) GlobalFree(s.text);
  if (s.unicode) GlobalFree(s.unicode);
  if (s.given) GlobalFree(s.given);
  if (s.bitmap) DeleteObject(s.bitmap);
  s.text = s.unicode = s.given = nullptr;
  s.bitmap = nullptr;
}

bool hasImage(QClipboard *c) {
  const QMimeData *m = c ? c->mimeData() : nullptr;
  return m && m->hasImage();
}

// The bitmap's pixels as a 32-bit image; a null image when it cannot be read. 32-bit rows of both are
// whole words, so the pixels move in one copy.
QImage imageOf(HBITMAP bitmap) {
  BITMAP bm{};
  if (GetObjectA(bitmap, sizeof bm, &bm) != sizeof bm || bm.bmWidth < 1 || bm.bmHeight < 1) return QImage();
  QImage image(bm.bmWidth, bm.bmHeight, QImage::Format_RGB32);
  if (image.isNull() || image.bytesPerLine() != static_cast<qsizetype>(bm.bmWidth) * 4) return QImage();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = bm.bmWidth;
  info.bmiHeader.biHeight = -bm.bmHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  if (GetDIBits(nullptr, bitmap, 0, static_cast<UINT>(bm.bmHeight), image.bits(), &info, DIB_RGB_COLORS) != bm.bmHeight)
    return QImage();
  return image;
}

HBITMAP bitmapOf(const QImage &source) {
  QImage image = source.convertToFormat(QImage::Format_RGB32);
  if (image.isNull() || image.width() < 1 || image.height() < 1) return nullptr;
  if (image.bytesPerLine() != static_cast<qsizetype>(image.width()) * 4) return nullptr;
  return CreateBitmap(image.width(), image.height(), 1, 32, image.constBits());
}

HGLOBAL copyBlock(const void *data, size_t bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!h) return nullptr;
  void *p = GlobalLock(h);
  std::memcpy(p, data, bytes);
  GlobalUnlock(h);
  return h;
}

QString fromCP932(const char *text, size_t size) {
  std::u16string wide;
  int n = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(size), nullptr, 0);
  if (n <= 0) return QString();
  wide.resize(static_cast<size_t>(n));
  MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(size), wide.data(), n);
  return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

std::string toCP932(const QString &text) {
  std::u16string wide(reinterpret_cast<const char16_t *>(text.utf16()), static_cast<size_t>(text.size()));
  if (wide.empty()) return std::string();
  int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// The text of a block up to its terminator or its end.
template <class Char>
size_t terminatedLength(const Char *p, size_t bytes) {
  size_t n = bytes / sizeof(Char), i = 0;
  while (i < n && p[i]) ++i;
  return i;
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
  ClipboardState &s = state();
  std::lock_guard<std::mutex> g(s.lock);
  if (s.open) return FALSE;
  s.open = true;
  s.opener = owner;
  return TRUE;
}

BOOL CloseClipboard() {
  ClipboardState &s = state();
  std::lock_guard<std::mutex> g(s.lock);
  if (!s.open) return FALSE;
  s.open = false;
  s.opener = nullptr;
  return TRUE;
}

BOOL EmptyClipboard() {
  ClipboardState &s = state();
  std::lock_guard<std::mutex> g(s.lock);
  if (!s.open) return FALSE;
  dropReadBlocks(s);
  if (QClipboard *c = board()) c->clear();
  ++s.sequence;
  return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  if (format != CF_TEXT && format != CF_UNICODETEXT && format != CF_BITMAP) return FALSE;
  std::lock_guard<std::mutex> g(state().lock);
  QClipboard *c = board();
  if (format == CF_BITMAP) return hasImage(c) ? TRUE : FALSE;
  return c && !c->text().isEmpty() ? TRUE : FALSE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  ClipboardState &s = state();
  std::lock_guard<std::mutex> g(s.lock);
  if (!s.open || !data || (format != CF_TEXT && format != CF_UNICODETEXT && format != CF_BITMAP)) return nullptr;
  QClipboard *c = board();
  if (!c) return nullptr;
  if (format == CF_BITMAP) {
    QImage image = imageOf(static_cast<HBITMAP>(data));
    if (image.isNull()) return nullptr;
    dropReadBlocks(s);
    c->setImage(image);
    ++s.sequence;
    s.bitmap = static_cast<HBITMAP>(data);
    return data;
  }
  const void *p = GlobalLock(data);
  if (!p) return nullptr;
  size_t bytes = GlobalSize(data);
  QString text;
  if (format == CF_TEXT) {
    const char *t = static_cast<const char *>(p);
    text = fromCP932(t, terminatedLength(t, bytes));
  } else {
    const char16_t *t = static_cast<const char16_t *>(p);
    text = QString::fromUtf16(t, static_cast<qsizetype>(terminatedLength(t, bytes)));
  }
  GlobalUnlock(data);
  dropReadBlocks(s);
  c->setText(text);
  ++s.sequence;
  s.given = data;
  return data;
}

HANDLE GetClipboardData(UINT format) {
  ClipboardState &s = state();
  std::lock_guard<std::mutex> g(s.lock);
  if (!s.open || (format != CF_TEXT && format != CF_UNICODETEXT && format != CF_BITMAP)) return nullptr;
  QClipboard *c = board();
  if (!c) return nullptr;
  if (format == CF_BITMAP) {
    if (!hasImage(c)) return nullptr;
    if (s.bitmap) DeleteObject(s.bitmap);
    s.bitmap = bitmapOf(c->image());
    return s.bitmap;
  }
  QString text = c->text();
  if (text.isEmpty()) return nullptr;
  if (format == CF_TEXT) {
    if (s.text) GlobalFree(s.text);
    std::string bytes = toCP932(text);
    s.text = copyBlock(bytes.c_str(), bytes.size() + 1);
    return s.text;
  }
  if (s.unicode) GlobalFree(s.unicode);
  s.unicode = copyBlock(text.utf16(), (static_cast<size_t>(text.size()) + 1) * sizeof(char16_t));
  return s.unicode;
}

DWORD GetClipboardSequenceNumber() {
  std::lock_guard<std::mutex> g(state().lock);
  return state().sequence;
}

void winDriverPutForeignClipboard(const uint32_t *pixels, int width, int height, const char *utf8Text) {
  ClipboardState &s = state();
  std::lock_guard<std::mutex> g(s.lock);
  QClipboard *c = board();
  if (!c) return;
  auto *data = new QMimeData;
  if (pixels && width > 0 && height > 0) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
      std::memcpy(image.scanLine(y), pixels + static_cast<size_t>(y) * static_cast<size_t>(width),
                  static_cast<size_t>(width) * 4);
    data->setImageData(image);
  }
  if (utf8Text) data->setText(QString::fromUtf8(utf8Text));
  dropReadBlocks(s);
  c->setMimeData(data);
  ++s.sequence;
}

bool winDriverReadClipboardImage(std::vector<uint32_t> *pixels, int *width, int *height) {
  std::lock_guard<std::mutex> g(state().lock);
  QClipboard *c = board();
  if (!hasImage(c)) return false;
  QImage image = c->image().convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) return false;
  *width = image.width();
  *height = image.height();
  pixels->resize(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y)
    std::memcpy(pixels->data() + static_cast<size_t>(y) * static_cast<size_t>(image.width()), image.constScanLine(y),
                static_cast<size_t>(image.width()) * 4);
  return true;
}

std::string winDriverReadClipboardText() {
  std::lock_guard<std::mutex> g(state().lock);
  QClipboard *c = board();
  return c ? c->text().toStdString() : std::string();
}
