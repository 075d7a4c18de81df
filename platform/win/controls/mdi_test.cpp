#include <gtest/gtest.h>

#include <vector>

#include "platform/win/windows.h"

namespace {

struct Activation {
  HWND hwnd;
  WPARAM from;
  LPARAM to;
};
std::vector<Activation> g_activations;

LRESULT docProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_MDIACTIVATE) g_activations.push_back({h, w, l});
  return DefMDIChildProcA(h, m, w, l);
}

HWND g_client = nullptr;
LRESULT frameProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefFrameProcA(h, g_client, m, w, l); }

TEST(Mdi, DocumentsActivateCloseAndArrange) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = frameProc;
  wc.lpszClassName = "QvFrame";
  RegisterClassExA(&wc);
  wc.lpfnWndProc = docProc;
  wc.lpszClassName = "QvDoc";
  RegisterClassExA(&wc);
  HWND frame = CreateWindowExA(0, "QvFrame", "frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                               nullptr, nullptr);
  CLIENTCREATESTRUCT ccs{nullptr, 63000};
  g_client = CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 10, 10,
                             frame, nullptr, nullptr, &ccs);
  ASSERT_TRUE(g_client);
  MoveWindow(frame, 0, 0, 420, 320, TRUE);  // the frame's default sizing fills it with the client
  RECT cr;
  GetWindowRect(g_client, &cr);
  EXPECT_EQ(cr.right - cr.left, 420);

  MDICREATESTRUCTA mc{"QvDoc", "one", nullptr, 0, 0, 100, 80, 0, 0};
  HWND one = reinterpret_cast<HWND>(SendMessageA(g_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mc)));
  mc.szTitle = "two";
  HWND two = reinterpret_cast<HWND>(SendMessageA(g_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mc)));
  ASSERT_TRUE(one && two);
  EXPECT_EQ(GetParent(two), g_client);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(g_client, WM_MDIGETACTIVE, 0, 0)), two);
  ASSERT_GE(g_activations.size(), 3u);
  const Activation &last = g_activations.back();  // the new document learns who was active before
  EXPECT_EQ(last.hwnd, two);
  EXPECT_EQ(reinterpret_cast<HWND>(last.from), one);
  EXPECT_EQ(GetFocus(), two);

  SendMessageA(g_client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(one), 0);
  EXPECT_EQ(GetWindow(g_client, GW_CHILD), one);
  SendMessageA(g_client, WM_MDITILE, MDITILE_VERTICAL, 0);
  RECT a, b;
  GetClientRect(g_client, &cr);
  GetWindowRect(one, &a);
  GetWindowRect(two, &b);
  EXPECT_EQ((a.right - a.left) + (b.right - b.left), cr.right);
  EXPECT_EQ(SendMessageA(g_client, WM_MDICASCADE, 0, 0), 2);

  // Documents placed by default step down one caption from the ones before them and take three quarters
  // of the client, rather than coming out with no size.
  const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  mc = MDICREATESTRUCTA{"QvDoc", "three", nullptr, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};
  HWND three = reinterpret_cast<HWND>(SendMessageA(g_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mc)));
  ASSERT_TRUE(three);
  RECT placed, clientScreen{0, 0, 0, 0};
  GetWindowRect(three, &placed);
  ClientToScreen(g_client, reinterpret_cast<POINT *>(&clientScreen));
  EXPECT_EQ(placed.left - clientScreen.left, 2 * step);
  EXPECT_EQ(placed.top - clientScreen.top, 2 * step);
  EXPECT_EQ(placed.right - placed.left, cr.right * 3 / 4);
  EXPECT_EQ(placed.bottom - placed.top, cr.bottom * 3 / 4);
  SendMessageA(g_client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(three), 0);

  // Closing the active document activates the one left.
  SendMessageA(one, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(one));
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(g_client, WM_MDIGETACTIVE, 0, 0)), two);
  SendMessageA(g_client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(two), 0);
  EXPECT_EQ(SendMessageA(g_client, WM_MDIGETACTIVE, 0, 0), 0);
  DestroyWindow(frame);
  UnregisterClassA("QvFrame", nullptr);
  UnregisterClassA("QvDoc", nullptr);
}

}  // namespace
