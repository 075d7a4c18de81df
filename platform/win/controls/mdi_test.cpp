#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace mdi_test {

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

// A frame whose client lists its documents in a window menu, with two documents made through it.
struct MdiFrame {
  HWND frame = nullptr;
  HMENU bar = CreateMenu(), windows = CreatePopupMenu();
  HWND one = nullptr, two = nullptr;
  MdiFrame() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = frameProc;
    wc.lpszClassName = "QvFrame";
    RegisterClassExA(&wc);
    wc.lpfnWndProc = docProc;
    wc.lpszClassName = "QvDoc";
    RegisterClassExA(&wc);
    AppendMenuA(windows, MF_STRING, 100, "&Cascade");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(windows), "&Window");
    frame = CreateWindowExA(0, "QvFrame", "frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, bar, nullptr,
                            nullptr);
    CLIENTCREATESTRUCT ccs{windows, 63000};
    g_client = CreateWindowExA(0, "MDICLIENT", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 400, 300, frame,
                               nullptr, nullptr, &ccs);
    MDICREATESTRUCTA mc{"QvDoc", "one", nullptr, 0, 0, 200, 150, WS_OVERLAPPEDWINDOW, 0};
    one = reinterpret_cast<HWND>(SendMessageA(g_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mc)));
    mc = MDICREATESTRUCTA{"QvDoc", "two", nullptr, 150, 100, 200, 150, WS_OVERLAPPEDWINDOW, 0};
    two = reinterpret_cast<HWND>(SendMessageA(g_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mc)));
  }
  ~MdiFrame() {
    DestroyWindow(frame);
    DestroyMenu(bar);
    UnregisterClassA("QvFrame", nullptr);
    UnregisterClassA("QvDoc", nullptr);
  }
  HWND active() const { return reinterpret_cast<HWND>(SendMessageA(g_client, WM_MDIGETACTIVE, 0, 0)); }
  // The window menu's items after its own, as "text" with a "*" for a check.
  std::vector<std::string> listed() const {
    std::vector<std::string> out;
    for (int i = 1; i < GetMenuItemCount(windows); ++i) {
      char text[64] = "";
      GetMenuStringA(windows, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      const UINT state = GetMenuState(windows, static_cast<UINT>(i), MF_BYPOSITION);
      out.push_back((state & MF_SEPARATOR) ? "-" : std::string(text) + ((state & MF_CHECKED) ? "*" : ""));
    }
    return out;
  }
};

void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

TEST(Mdi, TheWindowMenuListsTheDocumentsAndBringsTheChosenOneUp) {
  MdiFrame f;
  ASSERT_TRUE(f.one && f.two);
  using List = std::vector<std::string>;
  EXPECT_EQ(f.listed(), (List{"-", "&1 one", "&2 two*"}));
  EXPECT_EQ(GetMenuItemID(f.windows, 2), 63000u);

  SendMessageA(f.frame, WM_COMMAND, 63000, 0);  // as the menu sends a chosen entry
  EXPECT_EQ(f.active(), f.one);
  EXPECT_EQ(GetWindow(g_client, GW_CHILD), f.one);
  EXPECT_EQ(f.listed(), (List{"-", "&1 one*", "&2 two"}));
  SendMessageA(f.frame, WM_COMMAND, 63005, 0);  // past the list: nothing happens
  EXPECT_EQ(f.active(), f.one);

  SetWindowTextA(f.two, "two.qvp");
  EXPECT_EQ(f.listed(), (List{"-", "&1 one*", "&2 two.qvp"}));
  // Closing one renumbers the rest; with none left the separator goes too.
  SendMessageA(g_client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(f.one), 0);
  EXPECT_EQ(f.listed(), (List{"-", "&1 two.qvp*"}));
  EXPECT_EQ(GetDlgCtrlID(f.two), 63000);
  SendMessageA(g_client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(f.two), 0);
  EXPECT_EQ(f.listed(), List{});

  // A menu handed over later takes the list; the one before gives it up.
  MDICREATESTRUCTA mc{"QvDoc", "three", nullptr, 0, 0, 100, 80, WS_OVERLAPPEDWINDOW, 0};
  SendMessageA(g_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mc));
  HMENU other = CreatePopupMenu();
  SendMessageA(g_client, WM_MDISETMENU, 0, reinterpret_cast<LPARAM>(other));
  EXPECT_EQ(f.listed(), List{});
  EXPECT_EQ(GetMenuItemCount(other), 2);
  DestroyMenu(other);
}

// A document destroyed without the client's message, as the program's own windows are, hands the
// activation to the one under it, which learns of it; the one destroyed hears nothing more.
TEST(Mdi, TheActiveDocumentDestroyedDirectlyActivatesTheNext) {
  MdiFrame f;
  ASSERT_TRUE(f.one && f.two);
  MDICREATESTRUCTA mc{"QvDoc", "three", nullptr, 0, 0, 100, 80, WS_OVERLAPPEDWINDOW, 0};
  HWND three = reinterpret_cast<HWND>(SendMessageA(g_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mc)));
  ASSERT_EQ(f.active(), three);
  using List = std::vector<std::string>;
  g_activations.clear();
  DestroyWindow(three);
  EXPECT_EQ(f.active(), f.two);
  EXPECT_EQ(GetWindow(g_client, GW_CHILD), f.two);
  EXPECT_EQ(GetFocus(), f.two);
  ASSERT_EQ(g_activations.size(), 1u);
  EXPECT_EQ(g_activations[0].hwnd, f.two);
  EXPECT_EQ(reinterpret_cast<HWND>(g_activations[0].to), f.two);
  EXPECT_EQ(f.listed(), (List{"-", "&1 one", "&2 two*"}));

  DestroyWindow(f.one);  // not the active one: the activation stays
  EXPECT_EQ(f.active(), f.two);
  DestroyWindow(f.two);
  EXPECT_EQ(f.active(), nullptr);
  EXPECT_EQ(f.listed(), List{});
}

// A document's caption shows its new title and whether it is the active one, as the frame's does.
TEST(Mdi, DocumentCaptionsRepaintOnNewTitlesAndActivation) {
  MdiFrame f;
  ASSERT_TRUE(f.one && f.two);
  // The caption's middle row across the document, short of the close box.
  auto row = [&](HWND doc) {
    pump();
    RECT r;
    GetWindowRect(doc, &r);
    POINT inside{0, 0};
    ClientToScreen(doc, &inside);
    WinSurfacePixels s{};
    std::vector<uint32_t> out;
    if (!winDriverSurface(f.frame, &s)) return out;
    const int at = inside.y - GetSystemMetrics(SM_CYCAPTION) / 2;
    for (int x = r.left + 8; x < r.right - 30; ++x) out.push_back(s.pixels[static_cast<ptrdiff_t>(at) * s.stride + x] & 0xFFFFFF);
    return out;
  };
  auto colour = [](int index) {
    const COLORREF c = GetSysColor(index);
    return static_cast<uint32_t>(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c));
  };
  const std::vector<uint32_t> before = row(f.two);
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(before.back(), colour(COLOR_ACTIVECAPTION));
  SetWindowTextA(f.two, "saved.qvp");
  EXPECT_NE(row(f.two), before);
  SendMessageA(g_client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(f.one), 0);
  EXPECT_EQ(row(f.two).back(), colour(COLOR_INACTIVECAPTION));
  EXPECT_EQ(row(f.one).back(), colour(COLOR_ACTIVECAPTION));
}

}  // namespace

}  // namespace mdi_test
