#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/window/ucbuttonicon.h"
#include "common/window/uccontrol.h"
#include "common/window/uccursor.h"
#include "common/window/ucrgn.h"
#include "common/window/ucwindow.h"

namespace {

struct Windows : ::testing::Test {
  HWND top = nullptr;
  static LRESULT proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }
  void SetUp() override {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = "QvWrapperTest";
    RegisterClassExA(&wc);
    top = CreateWindowExA(0, "QvWrapperTest", "top", WS_POPUP | WS_VISIBLE, 50, 60, 200, 100, nullptr, nullptr,
                          nullptr, nullptr);
  }
  void TearDown() override {
    DestroyWindow(top);
    UnregisterClassA("QvWrapperTest", nullptr);
  }
  RECT rect() const {
    RECT r;
    GetWindowRect(top, &r);
    return r;
  }
};

TEST_F(Windows, MoveLockGathersMovesAndAppliesThemOnce) {
  UCWindow w(top);
  w.LockMoveWindow();
  EXPECT_EQ(w.MoveWindow(10, 20, 300, 200, 0), 0);
  EXPECT_EQ(rect(), (RECT{50, 60, 250, 160}));
  EXPECT_EQ(w.UnlockMoveWindow(), 1);
  EXPECT_EQ(rect(), (RECT{10, 20, 310, 220}));
  EXPECT_EQ(w.UnlockMoveWindow(), 0);  // not locked any more

  w.LockMoveWindow();
  w.MoveWindow(30, 40, 0, 0, UCW_MOVE_KEEP_SIZE);
  w.UnlockMoveWindow();
  EXPECT_EQ(rect(), (RECT{30, 40, 330, 240}));  // moved, not sized

  // A gathered move to exactly (-1, -1) is no move.
  w.LockMoveWindow();
  w.MoveWindow(-1, -1, 100, 50, 0);
  w.UnlockMoveWindow();
  EXPECT_EQ(rect(), (RECT{30, 40, 130, 90}));
  EXPECT_EQ(w.MoveWindow(0, 0, 0, 0, UCW_MOVE_KEEP_SIZE | UCW_MOVE_KEEP_POS), 1);
  EXPECT_EQ(rect(), (RECT{30, 40, 130, 90}));
}

TEST_F(Windows, SmoothMoveStepsTenTimesAndEndsExactly) {
  UCWindow w(top);
  EXPECT_EQ(w.SmoothMoveWindow(55, 60, 0, 0, UCW_MOVE_KEEP_SIZE), 0);
  EXPECT_EQ(rect().left, 50);
  static std::vector<int> xs;
  xs.clear();
  // Each step arrives as a position change.
  LONG_PTR old = SetWindowLongPtrA(top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM a, LPARAM b) -> LRESULT {
                                     if (m == WM_WINDOWPOSCHANGED) xs.push_back(reinterpret_cast<WINDOWPOS *>(b)->x);
                                     return DefWindowProcA(h, m, a, b);
                                   }));
  EXPECT_EQ(w.SmoothMoveWindow(153, 60, 0, 0, UCW_MOVE_KEEP_SIZE), 1);
  SetWindowLongPtrA(top, GWLP_WNDPROC, old);
  ASSERT_EQ(xs.size(), 11u);
  EXPECT_EQ(xs[0], 60);
  EXPECT_EQ(xs[9], 150);
  EXPECT_EQ(xs[10], 153);
  EXPECT_EQ(rect().left, 153);
}

TEST_F(Windows, TextCoordinatesAndControls) {
  UCWindow w(top);
  std::string long300(300, 'x');
  w.SetTitleText(long300.c_str());
  UCString title;
  w.GetTitleText(title);
  EXPECT_EQ(std::string(static_cast<const char *>(title)), std::string(255, 'x'));
  RECT c;
  w.GetScreenClientRect(&c);
  EXPECT_EQ(c, (RECT{50, 60, 250, 160}));
  EXPECT_EQ(w.GetWidthMargin(), 0);

  HWND b = CreateWindowExA(0, "Button", "caption", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, 0, 0, 50, 19, top,
                           reinterpret_cast<HMENU>(7), nullptr, nullptr);
  EXPECT_EQ(w.FindControl(7), b);
  UCButton button(b);
  button.SetText("changed");
  char buf[16] = "untouched";
  button.GetText(buf, sizeof buf);
  EXPECT_STREQ(buf, "untouched");
  UCString text;
  button.GetText(text);
  EXPECT_EQ(std::string(static_cast<const char *>(text)), "caption");
  button.SetChecked(1);
  EXPECT_EQ(button.IsChecked(), 1);
  w.EnableButton(7, 0);
  EXPECT_EQ(button.IsEnabled(), 0);
  w.ShowControl(7, 0);
  EXPECT_EQ(UCControl(b).IsVisible(), 0);
  UCControl(b).SetText("plain");
  UCControl(b).GetText(text);
  EXPECT_EQ(std::string(static_cast<const char *>(text)), "plain");
}

TEST_F(Windows, ScrollInfoConvertsTheEndOfTheRange) {
  HWND sb = CreateWindowExA(0, "ScrollBar", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, 80, 200, 17, top, nullptr,
                            nullptr, nullptr);
  UCScrollBar bar(sb);
  bar.SetScrollInfo(UCScrollBar::_UCSCROLLINFO{3, 20, 100, 0, 10});
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(sb, SB_CTL, &si);
  EXPECT_EQ(si.nMax, 99);
  EXPECT_EQ(si.nPage, 10u);
  UCScrollBar::_UCSCROLLINFO got{3, 0, 0, 0, 0};
  bar.GetScrollInfo(got, 0);
  EXPECT_EQ(got.end, 100);
  EXPECT_EQ(got.start, 0);
  EXPECT_EQ(got.page, 10);
  EXPECT_EQ(got.position, 20);
  bar.SetScrollPos(95);
  EXPECT_EQ(bar.GetScrollPos(), 90);
  bar.EnableControl(0);
  got = UCScrollBar::_UCSCROLLINFO{3, 1, 1, 1, 1};
  bar.GetScrollInfo(got, 0);
  EXPECT_EQ(got.end, 1);  // range 0 to 0
  EXPECT_EQ(got.start, 0);
  EXPECT_EQ(got.page, 0);
  EXPECT_EQ(got.position, 0);
  EXPECT_TRUE(IsWindowVisible(sb));
}

TEST_F(Windows, ScrollWindowInvalidatesWhatItUncovers) {
  UCWindow w(top);
  UpdateWindow(top);
  RECT r{0, 0, 100, 50};
  UCRgn update;
  update.CreateRectRgn(RECT{0, 0, 0, 0});
  EXPECT_EQ(w.ScrollWindow(0, 10, &r, &update, 1), 1);
  EXPECT_TRUE(update.PtInRgn(5, 5));
  EXPECT_FALSE(update.PtInRgn(5, 15));
  RECT u;
  EXPECT_TRUE(GetUpdateRect(top, &u, FALSE));
  EXPECT_EQ(u, (RECT{0, 0, 100, 10}));
}

TEST(Cursor, ShowAndHideChangeTheDisplayCountOnce) {
  auto count = [] {
    int c = ShowCursor(TRUE);
    ShowCursor(FALSE);
    return c - 1;
  };
  const int start = count();
  UCCursor::Show();
  EXPECT_EQ(count(), start);  // shown already at start
  UCCursor::Hide();
  UCCursor::Hide();
  EXPECT_EQ(count(), start - 1);
  EXPECT_EQ(UCCursor::IsHide(), 1);
  UCCursor::Show();
  EXPECT_EQ(count(), start);
}

TEST(Cursor, WaitCursorRestoresWhatItSaved) {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW), wait = LoadCursorA(nullptr, IDC_WAIT);
  SetCursor(arrow);
  {
    UCWaitCursor w;
    EXPECT_EQ(GetCursor(), wait);
  }
  EXPECT_EQ(GetCursor(), arrow);
  // A second Show saves the wait cursor itself, so Hide leaves the wait cursor up.
  UCWaitCursor w(0);
  w.Show();
  w.Show();
  w.Hide();
  EXPECT_EQ(GetCursor(), wait);
  SetCursor(arrow);
}

TEST(ButtonIcon, OwnsOrRefersAndReportsItsSize) {
  const BYTE maskBits[6] = {};
  HBITMAP mask = CreateBitmap(3, 3, 1, 1, maskBits);
  HBITMAP colour = CreateBitmap(3, 3, 1, 32, nullptr);
  ICONINFO ii{TRUE, 0, 0, mask, colour};
  HICON a = CreateIconIndirect(&ii);
  HICON b = CreateIconIndirect(&ii);
  {
    UCButtonIcon icon;
    icon.Attach(a, 1);
    EXPECT_EQ(icon.GetWidth(), 3);
    EXPECT_EQ(icon.GetBitCount(), 32);
    icon.Attach(b, 0);  // lets the owned icon go
    EXPECT_FALSE(DestroyIcon(a));
  }
  EXPECT_TRUE(DestroyIcon(b));  // only referred to
  UCButtonIcon none;
  UCRect r(1, 1, 2, 2);
  none.GetSize(r);
  EXPECT_EQ(r.right, 0);
  DeleteObject(mask);
  DeleteObject(colour);
}

TEST(Rgn, CombinationModesAndBitmapRuns) {
  UCRgn a;
  a.CreateRectRgn(RECT{0, 0, 10, 10});
  HRGN far = CreateRectRgn(20, 20, 30, 30);
  EXPECT_EQ(a.CombineRgn(far, 7), 0);
  EXPECT_EQ(a.EmptyRgn(), 0);
  EXPECT_EQ(a.CombineRgn(far, 0), 0);
  EXPECT_EQ(a.EmptyRgn(), 1);
  EXPECT_EQ(a.CombineRgn(far, 1), 1);
  EXPECT_EQ(a.EqualRgn(far), 1);
  DeleteObject(far);

  // 3 x 2, the middle column the key colour: four single pixels.
  HBITMAP bm = CreateBitmap(3, 2, 1, 32, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  RECT all{0, 0, 3, 2};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SetPixel(dc, 1, 0, RGB(0, 0, 255));
  SetPixel(dc, 1, 1, RGB(0, 0, 255));
  SelectObject(dc, old);
  DeleteDC(dc);
  UCRgn runs;
  runs.CreateRgnFromHPICT(bm, 0x0000FF);
  DWORD size = GetRegionData(runs, 0, nullptr);
  EXPECT_EQ(size, sizeof(RGNDATAHEADER) + 4 * sizeof(RECT));
  EXPECT_EQ(runs.PtInRgn(0, 1), 1);
  EXPECT_EQ(runs.PtInRgn(1, 1), 0);
  UCRgn column;
  column.CreateRgnFromHPICT(bm, 0x000000);
  EXPECT_EQ(column.EmptyRgn(), 0);  // the blue column differs from black
  EXPECT_EQ(column.PtInRgn(1, 1), 1);
  // A bitmap all of the key colour gives an empty region.
  UCRgn none;
  HBITMAP plain = CreateBitmap(2, 2, 1, 32, nullptr);
  none.CreateRgnFromHPICT(plain, 0);
  EXPECT_EQ(none.EmptyRgn(), 1);
  DeleteObject(bm);
  DeleteObject(plain);
}

// Only a window the program linked to its object answers one; a value someone else put in a window's
// slot is never taken for an object.
TEST_F(Windows, WindowObjectsAreFoundOnlyInWindowsTheProgramLinked) {
  HWND other = CreateWindowExA(0, "QvWrapperTest", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  UCWindow unlinked(other);
  SetWindowLongPtrA(other, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&unlinked));  // foreign code, same kind of value
  EXPECT_EQ(UCWindow::FromHandle(other), nullptr);
  SetWindowLongPtrA(other, GWLP_USERDATA, 0x5A5A5A5A);
  EXPECT_EQ(UCWindow::FromHandle(other), nullptr);

  EXPECT_EQ(UCWindow::FromHandle(top), nullptr);
  {
    UCWindow object(top);
    object.RelativeWindow();
    EXPECT_EQ(UCWindow::FromHandle(top), &object);
    EXPECT_EQ(UCWindow::FromHandle(other), nullptr);
    // Someone else takes the slot over: the window no longer holds the object.
    SetWindowLongPtrA(top, GWLP_USERDATA, 77);
    EXPECT_EQ(UCWindow::FromHandle(top), nullptr);
    object.RelativeWindow();
  }
  EXPECT_EQ(UCWindow::FromHandle(top), nullptr);  // the object is gone, its address still in the slot
  EXPECT_EQ(UCWindow::FromHandle(nullptr), nullptr);

  // A dialog keeps its object in the dialog's user slot, not in the user data.
  // A template without menu, class, title or font: the header, then three zero words.
  alignas(4) WORD words[16] = {};
  const DLGTEMPLATE header{WS_POPUP, 0, 0, 0, 0, 50, 50};
  std::memcpy(words, &header, 18);
  HWND dlg = CreateDialogIndirectParamA(nullptr, reinterpret_cast<const DLGTEMPLATE *>(words), nullptr,
                                        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_TRUE(dlg);
  UCWindow dialog(dlg);
  dialog.RelativeDialog();
  EXPECT_EQ(UCWindow::FromHandle(dlg), &dialog);
  dialog.RelativeWindow();
  SetWindowLongPtrA(dlg, DWLP_USER, 0);
  EXPECT_EQ(UCWindow::FromHandle(dlg), nullptr);
  DestroyWindow(dlg);
  EXPECT_EQ(UCWindow::FromHandle(dlg), nullptr);
  DestroyWindow(other);
}

}  // namespace
