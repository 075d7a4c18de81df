/*
 * Keeps one process-wide record of the module, the main and client windows, the dialog count and
 * the host's font callback, and serves it through free functions. The host fills the record with
 * the setters, and the getters read it without a lock. The other helpers mostly wrap single system
 * calls; those that build drop-file blocks, bitmaps or icons hand the result to the caller and
 * free their own intermediate handles.
 */
#include "common/window/ucwenv.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/dialog/ucwdialog.h"
#include "common/thread/ucabort.h"
#include "platform/ulw/ultext.h"

namespace {

struct Environment {
  HINSTANCE instance = nullptr;
  HWND main = nullptr;
  HWND client = nullptr;
  int32_t shownDialogs = 0;
  HFONT (*dialogFont)() = nullptr;
  int32_t commCtl60 = 0;
};

// The record is built on the first call, so code that runs during static initialisation can use it
// too.
Environment &env() {
  static Environment e;
  return e;
}

HINSTANCE executable() { return ulGetModuleHandle(nullptr); }

// Dispatches the waiting messages of one kind. A window that answers its paint without validating comes
// back at once; it is left for the next round rather than looping here.
void dispatchWaiting(UINT message) {
  std::vector<HWND> done;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, message, message, PM_REMOVE)) {
    // PeekMessage does not really take a WM_PAINT away while its window is still invalid, so
    // breaking here loses no paint: the system produces it again.
    if (std::find(done.begin(), done.end(), msg.hwnd) != done.end()) break;
    done.push_back(msg.hwnd);
    DispatchMessageA(&msg);
  }
}

}  // namespace

void ucwInitializeWindowEnvironment() { UCAbort::SetDispatchProc(dispatchWaiting); }

// The executable's handle is filled in on first use. Storing null through ucwSetInstanceHandle
// therefore brings the executable back at the next call.
HINSTANCE ucwGetInstanceHandle() {
  if (!env().instance) env().instance = executable();
  return env().instance;
}

HINSTANCE ucwSetInstanceHandle(HINSTANCE instance) {
  // Read through the getter, so the first caller gets the executable's handle back and not null.
  HINSTANCE old = ucwGetInstanceHandle();
  env().instance = instance;
  return old;
}

void ucwSetMainWnd(HWND main, HWND client) {
  env().main = main;
  env().client = client;
}

HWND ucwGetMainWnd() { return env().main; }
HWND ucwGetClientWnd() { return env().client; }

int ucwIsMDIChildWnd(HWND hwnd) {
  if (!env().client) return 0;
  // Only the direct parent counts: a control inside a document window answers 0.
  HWND parent = GetParent(hwnd);
  return parent && parent == env().client ? 1 : 0;
}

int ucwIsModalDlgVisible() { return env().shownDialogs > 0 ? 1 : 0; }
// The calls must balance. One 0 too many takes the count from 0 to -1, and the next dialog shown
// only brings it back to 0, which reads as no dialog visible.
void ucwIncrementShowDlgCount(int show) { env().shownDialogs += show ? 1 : -1; }
int ucwIsHDIgnoreUI() { return ucwGetHiDpiHelper()->IsHiDpiIgnoreUI(); }
void ucwSetQueryHDDialogUIFontProc(HFONT (*proc)()) { env().dialogFont = proc; }
HFONT ucwQueryHDDialogUIFont() { return env().dialogFont ? env().dialogFont() : nullptr; }

LONG ucwSHGetFolderPath(HWND hwnd, int folder, void *token, uint32_t flags, char *path) {
  return SHGetFolderPathA(hwnd, folder, token, static_cast<DWORD>(flags), path);
}

void ucwGlobalMemoryStatus(MEMORYSTATUSEX *status) {
  if (!status) return;
  std::memset(status, 0, sizeof *status);
  // GlobalMemoryStatusEx refuses a structure whose length is not set. After a failure the other
  // fields stay 0 from the clearing above.
  status->dwLength = sizeof *status;
  GlobalMemoryStatusEx(status);
}

HDROP ucwDragCreateFiles(HWND hwnd, POINT screen) {
  // The extra byte, zeroed by the allocation, is the NUL that ends an empty path list: 20 bytes of
  // header and 1 make 21.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + 1);
  if (!h) return nullptr;
  DROPFILES df{sizeof(DROPFILES), {0, 0}, FALSE, FALSE};
  if (hwnd) {
    POINT p = screen;
    ScreenToClient(hwnd, &p);
    df.pt = p;
    // WM_NCHITTEST takes screen coordinates, so the original point is sent here and not the
    // converted one.
    LRESULT hit = SendMessageA(hwnd, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
    df.fNC = hit != HTCLIENT;
  }
  std::memcpy(GlobalLock(h), &df, sizeof df);
  GlobalUnlock(h);
  return reinterpret_cast<HDROP>(h);
}

// Finds the closing NUL of the list and writes the path over it with two NULs behind. Appending
// "abcde" to an empty block starts at 20 and needs 20 + 5 + 2 = 27 bytes; "f" then starts at 26
// and makes it 29. Paths are single-byte strings, matching the FALSE wide flag of the header.
int ucwDragAppendFile(HDROP *drop, const char *path) {
  if (!drop || !*drop || !path) return 0;
  HGLOBAL h = reinterpret_cast<HGLOBAL>(*drop);
  const size_t size = GlobalSize(h);
  auto *block = static_cast<const char *>(GlobalLock(h));
  if (!block) return 0;
  // The list ends at the first empty path.
  size_t end = sizeof(DROPFILES);
  while (end < size && block[end]) end += strnlen(block + end, size - end) + 1;
  // The block has to be unlocked before GlobalReAlloc may move it. The handle can change as well,
  // so it is written back through drop, and other copies of the old handle must not be used
  // afterwards.
  GlobalUnlock(h);
  if (end >= size) return 0;  // a damaged block without its closing NUL
  const size_t len = std::strlen(path);
  HGLOBAL grown = GlobalReAlloc(h, end + len + 2, GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (!grown) return 0;
  char *p = static_cast<char *>(GlobalLock(grown));
  std::memcpy(p + end, path, len + 1);
  p[end + len + 1] = 0;
  GlobalUnlock(grown);
  *drop = reinterpret_cast<HDROP>(grown);
  return 1;
}

// The window system's own common controls are the current version.
int ucwIsUseCommCtlVersion60() {
  env().commCtl60 = 1;
  return 1;
}

HBITMAP ucwCreateBitmapFromIcon(HICON icon) {
  ICONINFO ii{};
  // GetIconInfo makes new colour and mask bitmaps that belong to the caller, which is why both are
  // deleted below whether or not a result was made.
  if (!GetIconInfo(icon, &ii)) return nullptr;
  HBITMAP result = nullptr;
  if (ii.hbmColor) {
    BITMAP bm{};
    GetObjectA(ii.hbmColor, sizeof bm, &bm);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = bm.bmWidth;
    bi.bmiHeader.biHeight = bm.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    void *bits = nullptr;
    result = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Converts the colour image from whatever depth it has to 32 bits, straight into the section's
    // own memory. The mask is not applied.
    if (result) GetDIBits(screen, ii.hbmColor, 0, static_cast<UINT>(bm.bmHeight), bits, &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
  }
  if (ii.hbmColor) DeleteObject(ii.hbmColor);
  if (ii.hbmMask) DeleteObject(ii.hbmMask);
  return result;
}

HBITMAP ucwCreateBitmapFromIconResource(HINSTANCE module, int id) {
  HICON icon = static_cast<HICON>(
      LoadImageA(module, MAKEINTRESOURCEA(static_cast<uintptr_t>(id)), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
  if (!icon) return nullptr;
  HBITMAP bitmap = ucwCreateBitmapFromIcon(icon);
  DestroyIcon(icon);
  return bitmap;
}

int ucGetMonitorCount() { return GetSystemMetrics(SM_CMONITORS); }

// Monitors are numbered from 0 in enumeration order. For monitor 1 the first callback sees 0, goes
// on, and the second matches and stops the enumeration. A number outside the range finds nothing
// and leaves rect unchanged, so callers should give it a value first.
void ucGetMonitorRect(RECT &rect, int monitor, int workArea) {
  struct Find {
    int wanted, seen;
    HMONITOR found;
  } f{monitor, 0, nullptr};
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR m, HDC, LPRECT, LPARAM p) -> BOOL {
        auto *f = reinterpret_cast<Find *>(p);
        if (f->seen++ != f->wanted) return TRUE;
        f->found = m;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&f));
  MONITORINFO mi{sizeof mi, {}, {}, 0};
  if (f.found && GetMonitorInfoA(f.found, &mi)) rect = workArea ? mi.rcWork : mi.rcMonitor;
}

void ucCreateULUID(GUID &id) { UuidCreate(&id); }
