/*
 * Runs the environment helpers against real windows, memory blocks, icons and messages. The record
 * behind them, the abort callback and the dispatch function are shared by the whole process, so
 * the tests put the instance, windows, font callback and abort callback back before they end.
 * Window classes are registered per test, and their windows are destroyed before the class is
 * unregistered.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/thread/ucabort.h"
#include "common/window/ucwenv.h"

namespace {

LRESULT plainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

// Registers the class for as long as the object lives. Windows from make have to be destroyed
// before it goes out of scope, because a class with open windows cannot be unregistered.
struct PlainClass {
  PlainClass() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = plainProc;
    wc.lpszClassName = "QvEnvTest";
    RegisterClassExA(&wc);
  }
  ~PlainClass() { UnregisterClassA("QvEnvTest", nullptr); }
  HWND make(DWORD style, int x, int y, int w, int h, HWND parent = nullptr) {
    return CreateWindowExA(0, "QvEnvTest", "", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
  }
};

TEST(WindowEnv, InstanceMainWindowsAndDialogCount) {
  HINSTANCE exe = ucwGetInstanceHandle();
  EXPECT_NE(exe, nullptr);
  // An arbitrary value will do, since the handle is only stored and compared.
  HINSTANCE other = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x1234));
  EXPECT_EQ(ucwSetInstanceHandle(other), exe);
  EXPECT_EQ(ucwGetInstanceHandle(), other);
  ucwSetInstanceHandle(exe);

  PlainClass cls;
  HWND frame = cls.make(WS_OVERLAPPEDWINDOW, 0, 0, 300, 200);
  HWND orphan = cls.make(WS_POPUP, 0, 0, 10, 10);
  EXPECT_EQ(ucwIsMDIChildWnd(orphan), 0);  // no client window stored
  HWND client = cls.make(WS_CHILD | WS_VISIBLE, 0, 0, 280, 150, frame);
  HWND doc = cls.make(WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, client);
  ucwSetMainWnd(frame, client);
  EXPECT_EQ(ucwGetMainWnd(), frame);
  EXPECT_EQ(ucwIsMDIChildWnd(doc), 1);
  // The client's own parent is the frame, so the client is not one of its children.
  EXPECT_EQ(ucwIsMDIChildWnd(client), 0);
  ucwSetMainWnd(nullptr, nullptr);
  // Destroying the frame takes client and doc with it; orphan has no parent and needs its own
  // call.
  DestroyWindow(frame);
  DestroyWindow(orphan);

  // From 0 the count runs -1, 0, 1 and, with the last call, back to 0, so later tests start level.
  ucwIncrementShowDlgCount(0);
  EXPECT_EQ(ucwIsModalDlgVisible(), 0);  // the count went below zero
  ucwIncrementShowDlgCount(1);
  ucwIncrementShowDlgCount(1);
  EXPECT_EQ(ucwIsModalDlgVisible(), 1);
  ucwIncrementShowDlgCount(0);

  EXPECT_EQ(ucwQueryHDDialogUIFont(), nullptr);
  ucwSetQueryHDDialogUIFontProc([]() -> HFONT { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); });
  EXPECT_EQ(ucwQueryHDDialogUIFont(), GetStockObject(DEFAULT_GUI_FONT));
  ucwSetQueryHDDialogUIFontProc(nullptr);
}

TEST(WindowEnv, DropFileBlocksGrowPathByPath) {
  HDROP d = ucwDragCreateFiles(nullptr, POINT{5, 5});
  ASSERT_TRUE(d);
  // GlobalSize may report more than was asked for, hence at least 21 and not exactly 21.
  EXPECT_EQ(GlobalSize(reinterpret_cast<HGLOBAL>(d)) >= 21, true);
  ASSERT_EQ(ucwDragAppendFile(&d, "abcde"), 1);
  ASSERT_EQ(ucwDragAppendFile(&d, "f"), 1);
  auto *p = static_cast<const char *>(GlobalLock(reinterpret_cast<HGLOBAL>(d)));
  DROPFILES df;
  std::memcpy(&df, p, sizeof df);
  EXPECT_EQ(df.pFiles, 20u);
  // Without a window the point given, 5, 5, is not used.
  EXPECT_EQ(df.pt, (POINT{0, 0}));
  EXPECT_EQ(df.fNC, 0);
  // The list holds "abcde", NUL, "f", NUL and the closing NUL: 9 bytes after the 20 of the header.
  EXPECT_EQ(std::memcmp(p + 20, "abcde\0f\0\0", 9), 0);  // 29 bytes in all
  GlobalUnlock(reinterpret_cast<HGLOBAL>(d));
  // The index 0xFFFFFFFF asks for the number of paths instead of one of them.
  EXPECT_EQ(DragQueryFileA(d, 0xFFFFFFFF, nullptr, 0), 2u);
  DragFinish(d);
  HDROP none = nullptr;
  EXPECT_EQ(ucwDragAppendFile(&none, "x"), 0);

  PlainClass cls;
  HWND w = cls.make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
  RECT wr;
  GetWindowRect(w, &wr);
  // The window's top is at 100, so 5 pixels below the sizing frame lies in the caption, outside
  // the client area.
  HDROP onCaption = ucwDragCreateFiles(w, POINT{150, 105 + GetSystemMetrics(SM_CYFRAME)});
  auto *q = static_cast<const DROPFILES *>(GlobalLock(reinterpret_cast<HGLOBAL>(onCaption)));
  EXPECT_EQ(q->fNC, 1);
  GlobalUnlock(reinterpret_cast<HGLOBAL>(onCaption));
  DragFinish(onCaption);
  POINT inside{150, 200};
  HDROP inClient = ucwDragCreateFiles(w, inside);
  POINT pt;
  // DragQueryPoint answers non-zero only for a drop in the client area, so this checks the flag
  // and the point together.
  EXPECT_TRUE(DragQueryPoint(inClient, &pt));
  ScreenToClient(w, &inside);
  EXPECT_EQ(pt, inside);
  DragFinish(inClient);
  DestroyWindow(w);
}

TEST(WindowEnv, MemoryMonitorsAndIdentifiers) {
  MEMORYSTATUSEX ms;
  // The structure goes in uninitialised: the helper clears it and sets the length itself.
  ucwGlobalMemoryStatus(&ms);
  EXPECT_EQ(ms.dwLength, 64u);
  EXPECT_GT(ms.ullTotalPhys, 0u);
  // Holds only where the display has a single monitor, which is then number 0 below.
  EXPECT_EQ(ucGetMonitorCount(), 1);
  RECT work{}, whole{};
  ucGetMonitorRect(work, 0, 1);
  ucGetMonitorRect(whole, 0, 0);
  EXPECT_EQ(whole.bottom, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_LT(work.bottom, whole.bottom);  // the work area leaves out the task bar
  GUID a, b;
  ucCreateULUID(a);
  ucCreateULUID(b);
  EXPECT_NE(std::memcmp(&a, &b, sizeof a), 0);
  EXPECT_EQ(ucwIsUseCommCtlVersion60(), 1);
}

TEST(WindowEnv, BitmapsFromIcons) {
  // One-bit rows are padded to 16 bits, so two rows of two pixels take 4 bytes.
  const BYTE maskBits[4] = {0, 0, 0, 0};
  HBITMAP mask = CreateBitmap(2, 2, 1, 1, maskBits);
  HBITMAP colour = CreateBitmap(2, 2, 1, 32, nullptr);
  ICONINFO ii{TRUE, 0, 0, mask, colour};
  HICON icon = CreateIconIndirect(&ii);
  HBITMAP dib = ucwCreateBitmapFromIcon(icon);
  ASSERT_TRUE(dib);
  DIBSECTION ds{};
  // GetObject fills the whole DIBSECTION only for a DIB section; for a device-dependent bitmap it
  // returns the smaller size of BITMAP.
  ASSERT_EQ(GetObjectA(dib, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmBitsPixel, 32);
  EXPECT_GT(ds.dsBmih.biHeight, 0);  // bottom-up rows
  DeleteObject(dib);
  DestroyIcon(icon);
  // A monochrome icon has no colour image.
  ICONINFO mono{TRUE, 0, 0, mask, nullptr};
  // CreateIconIndirect copies its bitmaps, so mask can serve both icons and is still the test's to
  // delete.
  HICON m = CreateIconIndirect(&mono);
  EXPECT_EQ(ucwCreateBitmapFromIcon(m), nullptr);
  DestroyIcon(m);
  DeleteObject(mask);
  DeleteObject(colour);
}

// The abort check repaints while the host says "wait", and leaves every other message queued.
struct PaintCount {
  // Static because the window procedure and the abort callback are plain functions with no object
  // to count in.
  static int paints, answers;
  static LRESULT proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_PAINT) {
      ++paints;
      PAINTSTRUCT ps;
      // BeginPaint validates the window. Without it the system would go on producing WM_PAINT for
      // it.
      BeginPaint(h, &ps);
      EndPaint(h, &ps);
      return 0;
    }
    return DefWindowProcA(h, m, w, l);
  }
  // Wait twice, then go on.
  static int callback() { return ++answers <= 2 ? UCAbort::kWait : UCAbort::kContinue; }
};
int PaintCount::paints = 0;
int PaintCount::answers = 0;

TEST(WindowEnv, AbortCheckThatWaitsRepaintsOnly) {
  ucwInitializeWindowEnvironment();
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = PaintCount::proc;
  wc.lpszClassName = "QvAbortPaint";
  RegisterClassExA(&wc);
  HWND a = CreateWindowExA(0, "QvAbortPaint", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr, nullptr, nullptr);
  HWND b = CreateWindowExA(0, "QvAbortPaint", "", WS_POPUP | WS_VISIBLE, 50, 0, 40, 30, nullptr, nullptr, nullptr, nullptr);
  // Empties the queue first, so that the paints from creating the windows are not counted.
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  // This message must survive the waiting; it is looked for again at the end.
  PostMessageA(a, WM_USER + 7, 0, 0);
  InvalidateRect(a, nullptr, TRUE);
  InvalidateRect(b, nullptr, TRUE);
  PaintCount::paints = PaintCount::answers = 0;
  UCAbort::SetCallback(PaintCount::callback);
  EXPECT_EQ(UCAbort(0, 0).CheckAbort(), 0);
  UCAbort::SetCallback(nullptr);
  // Two answers of wait and one of continue make 3. The first wait paints both windows, and the
  // second finds nothing invalid.
  EXPECT_EQ(PaintCount::answers, 3);
  EXPECT_EQ(PaintCount::paints, 2);  // both windows, once each
  EXPECT_TRUE(PeekMessageA(&m, a, WM_USER + 7, WM_USER + 7, PM_REMOVE));
  DestroyWindow(a);
  DestroyWindow(b);
  UnregisterClassA("QvAbortPaint", nullptr);
}

// The system's warning mark: opaque inside, fully transparent in the corners, with its alpha kept.
TEST(WindowEnv, BitmapsFromIconResourcesKeepTheirAlpha) {
  HBITMAP dib = ucwCreateBitmapFromIconResource(nullptr, 32515);
  ASSERT_TRUE(dib);
  DIBSECTION ds{};
  ASSERT_EQ(GetObjectA(dib, sizeof ds, &ds), static_cast<int>(sizeof ds));
  ASSERT_EQ(ds.dsBm.bmBitsPixel, 32);
  const int w = ds.dsBm.bmWidth, h = ds.dsBm.bmHeight;
  const auto *px = static_cast<const uint32_t *>(ds.dsBm.bmBits);
  // The last row in memory is the top of the picture, and the top byte of a pixel is its alpha.
  EXPECT_EQ(px[static_cast<size_t>(h - 1) * w] >> 24, 0u);           // top-left, bottom-up rows
  EXPECT_EQ(px[static_cast<size_t>(3) * w + w / 2] >> 24, 255u);     // near the bottom middle
  DeleteObject(dib);
  EXPECT_EQ(ucwCreateBitmapFromIconResource(nullptr, 4242), nullptr);
}

TEST(WindowEnv, KnownFolderPassesThrough) {
  char path[MAX_PATH];
  EXPECT_EQ(ucwSHGetFolderPath(nullptr, CSIDL_WINDOWS, nullptr, 0, path), S_OK);
  EXPECT_STREQ(path, "/");
}

}  // namespace
