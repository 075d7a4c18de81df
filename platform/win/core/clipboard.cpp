// The text part of the system clipboard over the desktop's clipboard. Text is held there as Unicode;
// CF_TEXT is converted from and to CP932 at the border, so either format reads what the other put.
#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include <cstring>
#include <mutex>
#include <string>

#include "platform/win/core/wincore_p.h"
#include "platform/win/windows.h"

namespace {

struct ClipboardState {
  std::mutex lock;
  bool open = false;
  HWND opener = nullptr;
  DWORD sequence = 0;
  bool connected = false;
  HGLOBAL text = nullptr;     // the CF_TEXT block last read, the clipboard's
  HGLOBAL unicode = nullptr;  // the CF_UNICODETEXT block last read
  HGLOBAL given = nullptr;    // the block last put, the clipboard's until the next change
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
  s.text = s.unicode = s.given = nullptr;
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
  if (format != CF_TEXT && format != CF_UNICODETEXT) return FALSE;
  std::lock_guard<std::mutex> g(state().lock);
  QClipboard *c = board();
  return c && !c->text().isEmpty() ? TRUE : FALSE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  ClipboardState &s = state();
  std::lock_guard<std::mutex> g(s.lock);
  if (!s.open || !data || (format != CF_TEXT && format != CF_UNICODETEXT)) return nullptr;
  QClipboard *c = board();
  if (!c) return nullptr;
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
  if (!s.open || (format != CF_TEXT && format != CF_UNICODETEXT)) return nullptr;
  QClipboard *c = board();
  if (!c) return nullptr;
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
