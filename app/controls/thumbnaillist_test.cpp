/*
 * Exercises the list engine, its window class and the drag tracking, partly through real window
 * messages and partly by direct calls. The fakes derive from the production classes and append
 * what they are asked to do to vectors, so a test drives the list first and then compares those
 * vectors or the pixels of an off-screen bitmap. Owner notifications arrive at the fixture's
 * parent window, whose recorded commands are cleared between steps. Much of the arithmetic rests
 * on text rows 23 pixels high, so item n of a one-column list starts at 23 * n minus the scroll
 * position.
 */
#include "app/controls/thumbnaillist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/controls/testsupport/buttonparent.h"
#include "app/windows/basewindow.h"
#include "common/bitmap/ucbitmap.h"
#include "common/window/ucgdi.h"
#include "common/window/ucwenv.h"
#include "platform/win/wintooltip.h"

namespace {

// A list with a settable number of items and no real pictures. Its pure virtual window operations
// are supplied by CWThumbnailListCtrl, so it can only be instantiated through ListWindow.
class FakeList : public CBehaviorListCtrl {
 public:
  // CWThumbnailListCtrl::GetWndClassName reads this as T::kClassName, so a type used as its
  // argument must provide the constant.
  static constexpr const char *kClassName = "QvTestThumbnailList";
  int GetCount() override { return count; }
  bool GetItemText(UCString &text, int index) override {
    text = ("item " + std::to_string(index)).c_str();
    return true;
  }
  // Draws nothing and only records which picture was requested, in request order. In expensive
  // mode it also flags the picture through m_imagePending and moves the test clock by 30 ms, so
  // the paint budget is used up without real waiting.
  void DrawItemImage(UCGdi *, const RECT &, int index) override {
    pictures.push_back(index);
    if (expensive) {
      m_imagePending = 1;
      winDriverAdvanceClock(30);
    }
  }
  bool GetToolTipText(UCString &text) override {
    text = tip.c_str();
    return !tip.empty();
  }
  // Records the insertion index and the source. A drop that the list discards as a move onto its
  // own place leaves no entry here.
  int DropItems(int kind, int index, void *, void *source) override {
    drops.push_back(index);
    dropSources.push_back(source);
    return kind;
  }
  int count = 0;
  std::string tip;
  bool expensive = false;
  std::vector<int> pictures, drops;
  std::vector<void *> dropSources;
};
using ListWindow = CWThumbnailListCtrl<FakeList>;

// A window of the program that accepts drags and records what it is offered.
class FakeDropWindow : public UCWWindowImplT<UCWindow>, public CDropServer {
 public:
  void GetWndClassName(UCString &name) override { name = "QvTestDropWindow"; }
  // Returns the offered kind, which is nonzero for the drags in these tests and so accepts them.
  // The phases seen are 1 on entering, 3 on moving within the window and 2 on leaving.
  int DragOver(int kind, int phase, UCPoint, void *, void *) override {
    phases.push_back(phase);
    return kind;
  }
  // The result 7 differs from the kinds offered, so a caller's return value shows whether it came
  // from Drop or from DragOver.
  int Drop(int kind, UCPoint, void *, void *) override {
    drops.push_back(kind);
    return 7;
  }
  std::vector<int> phases, drops;
};

class ThumbnailList : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(parent.Open(100, 100, 400, 300)); }
  void TearDown() override { QvButtonParent::Pump(); }
  // Count and mode are set before Create so that the window's first layout already sees them.
  // ASSERT_TRUE needs a void function and on failure leaves only this helper, not the test that
  // called it.
  void Make(ListWindow &list, int count, int mode, int x, int y, int w, int h, int id = 100) {
    list.count = count;
    list.m_viewMode = mode;
    ASSERT_TRUE(list.Create(parent, WS_CHILD | WS_VISIBLE, 0, static_cast<UINT_PTR>(id), "", x, y, w, h));
    list.UpdateScrollBar();
  }
  static HWND Bar(ListWindow &list) { return GetDlgItem(list, list.m_scrollBarId); }
  LPARAM At(int x, int y) { return MAKELPARAM(x, y); }
  QvButtonParent parent;
};

TEST(ThumbnailLayout, CellsFollowTheViewMode) {
  // The widths and heights add up from the parts: a text cell is 130 x 23 and the pictures are 72,
  // 48 and 23 pixels square. Large pictures carry the text below, so 0x11 is 72 + 23 = 95 high;
  // medium and small ones carry it beside, so 0x21 is 48 + 130 = 178 wide and 0x41 is 23 + 130 =
  // 153 wide.
  struct Case {
    int mode, width, height, frameCell, frameImage;
  } cases[] = {{0, 0, 23, 1, 0},     {0x01, 130, 23, 1, 1}, {0x10, 72, 72, 1, 0}, {0x11, 72, 95, 0, 0},
               {0x20, 48, 48, 1, 0}, {0x21, 178, 48, 1, 1}, {0x41, 153, 23, 1, 1}};
  for (const Case &c : cases) {
    // The list is never created as a window here: GetLayout has to work from the rectangles passed
    // in and the list's own fields.
    ListWindow list;
    list.count = 5;
    list.m_viewMode = c.mode;
    CThumbnailListCtrl::LAYOUTINFO layout;
    const RECT area{0, 0, 400, 400};
    list.GetLayout(layout, &area, &area);
    EXPECT_EQ(layout.cellWidth, c.width) << c.mode;
    EXPECT_EQ(layout.cellHeight, c.height) << c.mode;
    EXPECT_EQ(layout.frameCell, c.frameCell) << c.mode;
    EXPECT_EQ(layout.frameImage, c.frameImage) << c.mode;
  }
  // Text under a large picture: the picture at the top, the text band below it.
  ListWindow list;
  list.count = 1;
  list.m_viewMode = 0x11;
  CThumbnailListCtrl::LAYOUTINFO layout;
  const RECT area{0, 0, 400, 400};
  list.GetLayout(layout, &area, &area);
  EXPECT_EQ(layout.textRect, UCRect(0, 72, 72, 95));
}

TEST(ThumbnailTip, TheTipIsThePartAfterTheLineBreakAndKeepsWholeCharacters) {
  const std::string longText(100, 'a');
  std::string split(78, 'a');
  // The literal is split because a hex escape takes in every hex digit that follows, and b is one.
  // The two bytes form one double-byte character at positions 78 and 79, so a cut at 79 bytes
  // would keep only its lead byte; the expected tip therefore ends at 78.
  split += "\x82\xa0" "b";
  struct Case {
    std::string in, out;
  } cases[] = {{"status\ntip", "tip"},
               {"whole", "whole"},
               {longText, std::string(79, 'a')},
               {split, std::string(78, 'a')},
               {"a\nb\nc", "b\nc"}};
  for (const Case &c : cases) EXPECT_EQ(std::string(ThumbnailTipText(c.in.c_str())), c.out) << c.in;
}

TEST_F(ThumbnailList, AnEmptyListPaintsItsBackgroundAndHitsNothing) {
  ListWindow list;
  Make(list, 0, 0x10, 0, 0, 200, 200);
  EXPECT_EQ(list.HitTest(10, 10), -1);
  EXPECT_FALSE(list.ScrollBy(1, 1, list.m_scrollBarId));
  UCBitmap image;
  image.Create(list, 200, 200, 32, 1);
  UCGdi *gdi = image.GetGDI(list);
  ASSERT_NE(gdi, nullptr);
  list.m_backColor = RGB(10, 200, 30);
  list.Draw(gdi, nullptr);
  EXPECT_EQ(GetPixel(*gdi, 50, 50) & 0xFFFFFF, RGB(10, 200, 30));
  // The corner pixel belongs to the border, which TLS_BORDER in the default style turns on; the
  // background colour starts inside it.
  EXPECT_EQ(GetPixel(*gdi, 0, 0) & 0xFFFFFF, GetSysColor(COLOR_3DDKSHADOW) & 0xFFFFFF);
  image.ReleaseGDI(gdi);
  EXPECT_TRUE(list.pictures.empty());
}

TEST_F(ThumbnailList, AButtonStyleItemPaintsItsFaceInvertedWhenSelected) {
  ListWindow list;
  Make(list, 2, TLV_TEXT, 0, 0, 200, 200);
  list.m_style |= TLS_BUTTONFACE;
  // SetSelected only stores the index. It neither repaints nor notifies, so the Draw below is what
  // makes the selection visible.
  list.SetSelected(1);
  UCBitmap image;
  image.Create(list, 200, 200, 32, 1);
  UCGdi *gdi = image.GetGDI(list);
  ASSERT_NE(gdi, nullptr);
  list.Draw(gdi, nullptr);
  // Each item's rows at the left edge, clear of the centred text.
  auto rows = [&](int index, int &top, int &bottom) {
    // The starting values are deliberately the wrong way round: if no row hits the item, top stays
    // above bottom and the ASSERT_LT after the call fails.
    top = 1000, bottom = -1;
    for (int y = 0; y < 200; ++y)
      if (list.HitTest(4, y) == index) top = std::min(top, y), bottom = std::max(bottom, y);
  };
  int top = 0, bottom = 0;
  rows(0, top, bottom);
  ASSERT_LT(top, bottom);
  EXPECT_EQ(GetPixel(*gdi, 4, top + 2) & 0xFFFFFF, RGB(255, 255, 255));
  const int band = GetRValue(GetPixel(*gdi, 4, bottom - 1));
  EXPECT_TRUE(band >= 240 && band <= 245) << band;
  rows(1, top, bottom);
  ASSERT_LT(top, bottom);
  EXPECT_EQ(GetPixel(*gdi, 4, top + 2) & 0xFFFFFF, RGB(0, 0, 0));
  const int inverted = GetRValue(GetPixel(*gdi, 4, bottom - 1));
  // Inversion maps a level v to 255 - v, so the 240 to 245 of the unselected face becomes 10 to
  // 15.
  EXPECT_TRUE(inverted >= 10 && inverted <= 15) << inverted;
  image.ReleaseGDI(gdi);
}

TEST_F(ThumbnailList, ItemsThatFitHideOrDisableTheBarAndResetThePosition) {
  for (int autoHide : {1, 0}) {
    ListWindow list;
    list.m_autoHideScrollBar = autoHide;
    Make(list, 30, 1, 0, 0, 160, 100);
    ASSERT_TRUE(IsWindowVisible(Bar(list)));
    // The position must be nonzero before the count shrinks, otherwise the check for 0 below would
    // prove nothing. Two items take 2 * 23 = 46 of the 100 pixels and need no scrolling.
    ASSERT_TRUE(list.ScrollBy(60, 0, list.m_scrollBarId));
    list.count = 2;
    list.UpdateScrollBar();
    EXPECT_EQ(list.GetScrollPos(), 0) << autoHide;
    EXPECT_EQ(IsWindowVisible(Bar(list)) != 0, autoHide == 0);
    // This has force only when autoHide is 0: the bar then stays visible but must be disabled.
    // With autoHide 1 the expression is false whatever the bar's state.
    EXPECT_FALSE(IsWindowEnabled(Bar(list)) && !autoHide);
    DestroyWindow(list);
  }
}

TEST_F(ThumbnailList, LineScrollsAlignAHalfVisibleRowFirst) {
  ListWindow list;
  Make(list, 40, 1, 0, 0, 160, 100);
  const int id = list.m_scrollBarId;
  // Position 10 lies inside row 0, so a line forwards goes to the next row edge at 23 and not to
  // 33. Later 46 - 10 = 36 lies inside row 1, and a line backwards goes to that row's own top,
  // again 23.
  ASSERT_TRUE(list.ScrollBy(10, 0, id));
  EXPECT_TRUE(list.ScrollBy(1, 1, id));
  EXPECT_EQ(list.GetScrollPos(), 23);
  EXPECT_TRUE(list.ScrollBy(1, 1, id));
  EXPECT_EQ(list.GetScrollPos(), 46);
  ASSERT_TRUE(list.ScrollBy(-10, 0, id));
  EXPECT_TRUE(list.ScrollBy(-1, 1, id));
  EXPECT_EQ(list.GetScrollPos(), 23);
  EXPECT_TRUE(list.ScrollBy(-1, 1, id));
  EXPECT_EQ(list.GetScrollPos(), 0);
  EXPECT_FALSE(list.ScrollBy(-1, 1, id));
  // The end of the content is as far as it goes.
  EXPECT_TRUE(list.ScrollBy(100000, 0, id));
  EXPECT_EQ(list.GetScrollPos(), 40 * 23 - 100);
  // The wheel moves one cell per message, whatever its delta.
  SendMessageA(list, WM_MOUSEWHEEL, MAKEWPARAM(0, 360), 0);
  EXPECT_EQ(list.GetScrollPos(), 35 * 23);  // 820 lies 15 pixels into row 35
  SendMessageA(list, WM_MOUSEWHEEL, MAKEWPARAM(0, 360), 0);
  EXPECT_EQ(list.GetScrollPos(), 35 * 23 - 23);
  // A zero delta scrolls forwards, as a notch towards the person does.
  SendMessageA(list, WM_MOUSEWHEEL, MAKEWPARAM(0, 0), 0);
  EXPECT_EQ(list.GetScrollPos(), 35 * 23);
}

TEST_F(ThumbnailList, ClicksAndEnterNotifyTheOwner) {
  ListWindow list;
  Make(list, 10, 1, 0, 0, 160, 300);
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, At(10, 30));
  // y = 30 falls in row 1, which covers 23 to 45.
  SendMessageA(list, WM_LBUTTONUP, 0, At(10, 30));
  EXPECT_EQ(list.GetSelected(), 1);
  parent.commands.clear();
  // A release whose press went elsewhere (a menu chose with it) does nothing.
  SendMessageA(list, WM_KEYUP, VK_RETURN, 0);
  EXPECT_TRUE(parent.commands.empty());
  SendMessageA(list, WM_KEYDOWN, VK_RETURN, 0);
  SendMessageA(list, WM_KEYUP, VK_RETURN, 0);
  // Return reports a selection change and then a click, even though item 1 was already selected.
  // The mouse click on the same item further down sends the click code alone.
  EXPECT_EQ(parent.Codes(), (std::vector<int>{2, 1}));
  parent.commands.clear();
  SendMessageA(list, WM_KEYUP, VK_RETURN, 0);
  EXPECT_TRUE(parent.commands.empty()) << "one press, one choice";
  parent.commands.clear();
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, At(10, 30));
  SendMessageA(list, WM_LBUTTONUP, 0, At(10, 30));
  EXPECT_EQ(parent.Codes(), (std::vector<int>{1}));
  parent.commands.clear();
  SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, At(10, 80));
  SendMessageA(list, WM_LBUTTONUP, 0, At(10, 80));
  // Row 3 covers 69 to 91, so the double click selects a new item and reports that first. The
  // release that ends it adds no click code of its own.
  EXPECT_EQ(parent.Codes(), (std::vector<int>{2, 3}));
  EXPECT_EQ(parent.commands.back().id, 100);
  // Outside every item the selection stays.
  parent.commands.clear();
  // Ten rows end at y = 230, so this point lies below the last item.
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, At(150, 290));
  EXPECT_EQ(list.GetSelected(), 3);
  EXPECT_TRUE(parent.commands.empty());
}

TEST_F(ThumbnailList, KeysAndNoticesThatAreNotTheListsStayWithIt) {
  ListWindow list;
  Make(list, 3, 1, 0, 0, 160, 300);
  // ThumbnailListMessage returns TRUE for a message it has dealt with and FALSE for one that
  // should go on to the default window procedure; result matters only in the first case.
  LRESULT result = 7;
  HWND tip = nullptr;
  EXPECT_TRUE(ThumbnailListMessage(list, list, tip, WM_KEYUP, 'A', 0, result)) << "other keys are swallowed";
  NMHDR other{list, 5, static_cast<UINT>(NM_CLICK)};
  EXPECT_FALSE(ThumbnailListMessage(list, list, tip, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&other), result))
      << "a notice that is not the tip's goes to the default procedure";
  NMHDR pop{list, 5, static_cast<UINT>(TTN_POP)};
  // The tip handle is null and both notices name the list as sender, so it is the notification
  // code that tells them apart.
  EXPECT_TRUE(ThumbnailListMessage(list, list, tip, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&pop), result));
}

TEST_F(ThumbnailList, AListWhoseBarCannotBeMadeIsNotCreated) {
  ListWindow list;
  HWND tip = nullptr;
  LRESULT result = 0;
  // A window that is gone cannot be the bar's parent.
  HWND gone = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
  DestroyWindow(gone);
  EXPECT_TRUE(ThumbnailListMessage(list, gone, tip, WM_CREATE, 0, 0, result));
  // A WM_CREATE answer of -1 makes Windows destroy the new window and CreateWindowExA return null.
  EXPECT_EQ(result, -1);
}

// Records the status texts the lists send to the main window.
class StatusWindow : public QvButtonParent {
 public:
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override {
    if (msg == QV_LIST_HELPTEXT) {
      // A null text is recorded as "(none)", because building a std::string from a null pointer is
      // undefined. It also keeps a null text distinct from no message at all, which is what the
      // tip without a line break must produce.
      texts.push_back(lParam ? reinterpret_cast<const char *>(lParam) : "(none)");
      return TRUE;
    }
    return QvButtonParent::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
  }
  std::vector<std::string> texts;
};

TEST_F(ThumbnailList, TheTipShowsThePartAfterTheBreakAndTheStatusThePartBefore) {
  StatusWindow main;
  ASSERT_TRUE(main.Open(500, 100, 100, 100));
  const HWND oldMain = ucwGetMainWnd();
  // The main window is a different window from the list's parent, so texts arriving in main show
  // that the status part is sent there. The setting is global, hence the restore at the end of the
  // test.
  ucwSetMainWnd(main, nullptr);
  ListWindow list;
  Make(list, 3, 1, 0, 0, 160, 100);
  struct Case {
    std::string tip, shown;
    std::vector<std::string> status;
  } cases[] = {{"Status\nTip", "Tip", {"Status"}}, {"Whole", "Whole", {}}};
  for (const Case &c : cases) {
    list.tip = c.tip;
    main.texts.clear();
    NMTTDISPINFOA info{};
    info.hdr.code = TTN_GETDISPINFO;
    SendMessageA(list, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(std::string(info.lpszText), c.shown);
    NMHDR show{};
    show.code = TTN_SHOW;
    SendMessageA(list, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&show));
    EXPECT_EQ(main.texts, c.status) << c.tip;
  }
  ucwSetMainWnd(oldMain, nullptr);
}

TEST_F(ThumbnailList, ThePicturePassStopsOnceItsBudgetIsSpent) {
  winDriverUseTestClock(true);
  ListWindow list;
  // In large mode the cells are 72 pixels square, so 5 columns and 4 rows take 360 x 288 and all
  // 20 items are visible at once. The number of pictures drawn is then limited by the budget
  // alone.
  Make(list, 20, 0x10, 0, 0, 380, 290);
  list.expensive = true;
  UCBitmap image;
  image.Create(list, 380, 290, 32, 1);
  UCGdi *gdi = image.GetGDI(list);
  ASSERT_NE(gdi, nullptr);
  list.Draw(gdi, nullptr);
  // 30 ms per picture: the fourth passes 100 ms.
  EXPECT_EQ(list.pictures, (std::vector<int>{0, 1, 2, 3}));
  list.pictures.clear();
  list.expensive = false;
  list.Draw(gdi, nullptr);
  EXPECT_EQ(list.pictures.size(), 20u);
  image.ReleaseGDI(gdi);
  winDriverUseTestClock(false);
}

TEST_F(ThumbnailList, DragsGoToTheWindowsUnderTheCursorInPhases) {
  FakeDropWindow left, right;
  ASSERT_TRUE(left.Create(parent, WS_CHILD | WS_VISIBLE, 0, 1, "", 200, 0, 100, 100));
  ASSERT_TRUE(right.Create(parent, WS_CHILD | WS_VISIBLE, 0, 2, "", 300, 0, 100, 100));
  HWND plain = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 200, 150, 100, 100, parent, nullptr, nullptr,
                               nullptr);
  ListWindow list;
  list.m_behavior = CBehaviorListCtrl::kDragOut;
  Make(list, 5, 1, 0, 0, 160, 200);
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
  auto moveTo = [&](HWND over, int x, int y) {
    // Mouse messages carry client coordinates of the window that receives them, so a point over
    // another window is converted to screen and then to the list's own coordinates.
    POINT p = parent.Screen(over, x, y);
    ScreenToClient(list, &p);
    SendMessageA(list, WM_MOUSEMOVE, MK_LBUTTON, At(p.x, p.y));
  };
  moveTo(left, 50, 50);
  moveTo(left, 60, 50);
  moveTo(right, 50, 50);
  moveTo(plain, 50, 50);
  moveTo(right, 50, 50);
  POINT p = parent.Screen(right, 20, 20);
  ScreenToClient(list, &p);
  SendMessageA(list, WM_LBUTTONUP, 0, At(p.x, p.y));
  EXPECT_EQ(left.phases, (std::vector<int>{1, 3, 2}));
  // The move onto the plain window, which accepts no drags, still tells right that the drag left.
  // On return it is entered afresh, and the drop follows without a leaving phase.
  EXPECT_EQ(right.phases, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(right.drops, (std::vector<int>{4}));
  EXPECT_EQ(DropServerFromWindow(plain), nullptr);
  // A target that goes away mid-drag is forgotten: the next move offers it nothing.
  {
    auto *gone = new FakeDropWindow;
    ASSERT_TRUE(gone->Create(parent, WS_CHILD | WS_VISIBLE, 0, 3, "", 200, 250, 50, 40));
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
    moveTo(*gone, 10, 10);
    ASSERT_EQ(gone->phases, (std::vector<int>{1}));
    DestroyWindow(*gone);
    // The object is freed while the drag is still running, so a tracker that kept its pointer
    // would call into released memory on the next move.
    delete gone;
    moveTo(left, 10, 10);
    EXPECT_EQ(left.phases, (std::vector<int>{1, 3, 2, 1}));
    SendMessageA(list, WM_LBUTTONUP, 0, At(10, 10));
  }
  // CDropServer is the second base of the window class, so its address differs from that of the
  // window object. The cast adjusts the pointer before the comparison.
  EXPECT_EQ(DropServerFromWindow(left), static_cast<CDropServer *>(&left));
  DestroyWindow(left);
  DestroyWindow(right);
}

TEST_F(ThumbnailList, AMoveOntoItsOwnPlaceShowsNoMarker) {
  ListWindow list;
  list.m_behavior = CBehaviorListCtrl::kDragOut | CBehaviorListCtrl::kAcceptDrops | CBehaviorListCtrl::kInsertDrops;
  Make(list, 6, 1, 0, 0, 160, 200);
  list.SetSelected(2);
  // The source travels as void *, which drops all type information, so the address must be that of
  // the CBehaviorListCtrl part. The complete window object starts with a different base and has
  // another address.
  void *self = static_cast<void *>(static_cast<CBehaviorListCtrl *>(&list));
  struct Case {
    int y, index;
  } cases[] = {{2 * 23 + 5, -1}, {2 * 23 + 20, -1}, {3 * 23 + 5, -1}, {4 * 23 + 5, 4}, {0 * 23 + 20, 1}, {190, 6}};
  // The nearer edge of a cell gives the insertion index. For the selected item 2, y = 51 gives 2
  // and y = 66 or 74 gives 3, both of which leave the item where it is and become -1. y = 97 is in
  // the upper half of row 4 and gives 4, y = 20 in the lower half of row 0 gives 1, and y = 190
  // below the last row gives the end, 6.
  for (const Case &c : cases) {
    EXPECT_EQ(list.HitTestDrop(UCPoint(10, c.y), self, 0), c.index) << c.y;
    EXPECT_EQ(list.GetDropInfo().index, c.index) << c.y;
  }
  // From another list the same place is a real target, marked on the cell's top edge.
  EXPECT_EQ(list.HitTestDrop(UCPoint(10, 2 * 23 + 5), nullptr, 0), 2);
  EXPECT_EQ(list.GetDropInfo().markerStart, UCPoint(0, 46));
  // With leaving set, the index is still returned but the stored marker is cleared.
  EXPECT_EQ(list.HitTestDrop(UCPoint(10, 2 * 23 + 5), nullptr, 1), 2);
  EXPECT_EQ(list.GetDropInfo().index, -1);
  // Dropping a drag of the list onto its own place changes nothing; elsewhere the items go there.
  POINT own = parent.Screen(list, 10, 2 * 23 + 5), far = parent.Screen(list, 10, 5 * 23 + 5);
  // Drop takes screen coordinates, unlike HitTestDrop above. It answers 1 here without calling
  // DropItems, so the only recorded drop is the one at row 5.
  EXPECT_EQ(list.Drop(4, UCPoint(own.x, own.y), nullptr, self), 1);
  EXPECT_EQ(list.Drop(4, UCPoint(far.x, far.y), nullptr, self), 1);
  EXPECT_EQ(list.drops, (std::vector<int>{5}));
  EXPECT_EQ(list.Drop(9, UCPoint(far.x, far.y), nullptr, self), 0);
  list.m_behavior = 0;
  EXPECT_EQ(list.DragOver(4, 1, UCPoint(far.x, far.y), nullptr, self), 0);
}

// The provider lambda captures nothing, so the candidates it hands out are kept at file scope.
int g_dragWindowCount = 0;
HWND g_dragWindows[2];

TEST_F(ThumbnailList, TheWindowBaseOffersDragsToItsCandidatesInOrder) {
  FakeDropWindow first, second;
  ASSERT_TRUE(first.Create(parent, WS_CHILD | WS_VISIBLE, 0, 1, "", 0, 0, 200, 200));
  ASSERT_TRUE(second.Create(parent, WS_CHILD | WS_VISIBLE, 0, 2, "", 100, 0, 200, 200));
  // Both overlap at the point; the earlier candidate wins even though the later one lies on top.
  g_dragWindows[0] = first;
  g_dragWindows[1] = second;
  g_dragWindowCount = 2;
  CBaseWindow::SetDragWindowsProvider([](HWND *out, int max) {
    const int n = g_dragWindowCount < max ? g_dragWindowCount : max;
    for (int i = 0; i < n; ++i) out[i] = g_dragWindows[i];
    return n;
  });
  CBaseWindow host;
  const POINT p = parent.Screen(parent, 150, 50);
  // The point lies at x = 150, where first (0 to 200) and second (100 to 300) overlap. A drop
  // argument of 0 offers the drag and returns the target's DragOver result, 4; an argument of 1
  // drops and returns 7.
  EXPECT_EQ(host.SendDragEvent(4, p, 0, nullptr, nullptr), 4);
  EXPECT_EQ(host.SendDragEvent(4, p, 1, nullptr, nullptr), 7);
  EXPECT_EQ(first.phases, (std::vector<int>{1}));
  EXPECT_EQ(first.drops, (std::vector<int>{4}));
  EXPECT_TRUE(second.phases.empty());
  CBaseWindow::SetDragWindowsProvider(nullptr);
  DestroyWindow(first);
  DestroyWindow(second);
}

}  // namespace
