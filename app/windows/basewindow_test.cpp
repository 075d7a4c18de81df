/*
 * Drives real windows through the window base and checks what comes out: messages are sent with
 * SendMessageA or methods are called directly, and small host classes record what reaches their
 * overrides. Most hosts replace the creation of the handle so that they stand alone as popups
 * without a parent, and their client area then equals the rectangle they were given. Logs of
 * strings show not only that a call arrived but in which order. Such a log has to be declared
 * before the host that writes to it, because controls and child windows still append to it while
 * they are being deleted.
 */
#include "app/windows/basewindow.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/controls/basecontrol.h"
#include "app/controls/sliderbutton.h"
#include "app/controls/staticctrl.h"
#include "app/controls/testsupport/testhost.h"
#include "app/windows/docwindow.h"
#include "app/windows/dropserver.h"
#include "common/base/ucexception.h"
#include "common/resource/ucstringresource.h"
#include "platform/win/dialog/windialog.h"

namespace {

// The host owns the probe once it is added, so callers may use the returned pointer only until the
// host deletes its controls. Control rectangles are in the host's client coordinates.
QvProbe *addProbe(QvTestHost &host, std::vector<std::string> &log, const char *name, int id, RECT rect) {
  auto *p = new QvProbe(log, name);
  p->Create(&host, id, rect);
  host.AddControl(p);
  return p;
}

struct Scrolled {
  int id, delta, kind;
};

// Records the scroll calls it gets, in order. It serves as the base of the other popup hosts here.
class ScrollHost : public CBaseWindow {
 public:
  void GetWndClassName(UCString &name) override { name = "QvScrollHost"; }
  std::vector<Scrolled> got;

 protected:
  // The base would make a child window, which needs a parent. This makes a popup instead, so
  // Create can be given a null parent, but the rectangle must not be null. Edges become a size:
  // {10, 10, 210, 160} gives a window of 200 by 150.
  int CreateWindowHandle(HWND, const RECT *rect) override {
    return UCWWindowImplT<UCWindow>::Create(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, "host", rect->left, rect->top,
                                            rect->right - rect->left, rect->bottom - rect->top);
  }
  void OnScroll(int id, int delta, int kind) override {
    // Throws before the record is made, so a failed call leaves no entry in the list. Only the end
    // of a scroll on bar 9 fails; its other codes are recorded as usual.
    if (kind == kScrollEnd && id == 9) ucThrowError(ERROR_ACCESS_DENIED);
    got.push_back(Scrolled{id, delta, kind});
  }
};

TEST(BaseWindow, ScrollCodesGiveTheirDeltaAndKind) {
  // The lower end stays 0 from the initialisation, so the range is 0 to 90. The tracked position
  // 42 lies 12 beyond the current 30, which is the delta expected of both thumb codes.
  SCROLLINFO info{};
  info.nMax = 90;
  info.nPage = 10;
  info.nPos = 30;
  info.nTrackPos = 42;
  // Top and bottom answer the whole range, 90, and not the distance from the position: 30 - 90 is
  // -60, so position plus delta can lie outside the range. The unknown code 99 must give kind -1
  // with no change.
  struct Case {
    int code, delta, kind;
  } cases[] = {
      {SB_LINEUP, -1, CBaseWindow::kScrollLineUp},      {SB_LINEDOWN, 1, CBaseWindow::kScrollLineDown},
      {SB_PAGEUP, -10, CBaseWindow::kScrollPageUp},     {SB_PAGEDOWN, 10, CBaseWindow::kScrollPageDown},
      {SB_TOP, -90, CBaseWindow::kScrollTop},           {SB_BOTTOM, 90, CBaseWindow::kScrollBottom},
      {SB_THUMBTRACK, 12, CBaseWindow::kScrollTrack},   {SB_THUMBPOSITION, 12, CBaseWindow::kScrollTrack},
      {SB_ENDSCROLL, 0, CBaseWindow::kScrollEnd},       {99, 0, -1},
  };
  for (const Case &c : cases) {
    const CBaseWindow::ScrollStep s = CBaseWindow::ScrollStepOf(c.code, info);
    EXPECT_EQ(s.delta, c.delta) << c.code;
    EXPECT_EQ(s.kind, c.kind) << c.code;
  }
}

TEST(BaseWindow, ScrollMessagesOfAChildBarCarryItsIdAndRange) {
  ScrollHost host;
  const RECT r{10, 10, 210, 160};
  EXPECT_FALSE(host.IsCreated());
  host.Create(nullptr, &r);
  EXPECT_TRUE(host.IsCreated());
  HWND bar = host.CreateScrollBar(RECT{0, 140, 200, 150}, 7, 0);
  ASSERT_TRUE(bar);
  EXPECT_EQ(GetParent(bar), static_cast<HWND>(host));
  EXPECT_EQ(GetDlgCtrlID(bar), 7);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMax = 50;
  // A page of 5, a maximum of 50 and a position of 20 differ from each other, so the deltas below
  // show which field of the bar was used.
  info.nPage = 5;
  info.nPos = 20;
  SetScrollInfo(bar, SB_CTL, &info, FALSE);

  // The bar's handle in lParam is what leads to id 7 and to the bar's own range; a page down gives
  // its page, 5.
  SendMessageA(host, WM_HSCROLL, SB_PAGEDOWN, reinterpret_cast<LPARAM>(bar));
  // The vertical message is sent for a horizontal bar on purpose: the id and the range come from
  // the bar, whichever of the two messages arrives. To the bottom gives the full range of 50.
  SendMessageA(host, WM_VSCROLL, SB_BOTTOM, reinterpret_cast<LPARAM>(bar));
  // Fatal when it fails, because the lines after it index the list.
  ASSERT_EQ(host.got.size(), 2u);
  EXPECT_EQ(host.got[0].id, 7);
  EXPECT_EQ(host.got[0].delta, 5);
  EXPECT_EQ(host.got[0].kind, CBaseWindow::kScrollPageDown);
  EXPECT_EQ(host.got[1].delta, 50);
  // An unknown code is left to the default procedure.
  SendMessageA(host, WM_HSCROLL, 77, reinterpret_cast<LPARAM>(bar));
  EXPECT_EQ(host.got.size(), 2u);

  ::DestroyWindow(host);
  // Windows destroys child windows with their parent, so the bar needs no call of its own. The
  // host object is still alive here, only without its window.
  EXPECT_FALSE(IsWindow(bar));
  EXPECT_FALSE(host.IsCreated());
}

TEST(BaseWindow, AThrowingHandlerShowsItsAlertAndTheWindowLivesOn) {
  ScrollHost host;
  const RECT r{10, 10, 210, 160};
  host.Create(nullptr, &r);
  HWND bar = host.CreateScrollBar(RECT{0, 0, 12, 12}, 9, 1);
  winDriverClearMessageBoxes();
  // The answer has to be arranged before the send, because the alert comes up while SendMessageA
  // is still running.
  winDriverAnswerMessageBox("", IDOK);
  SendMessageA(host, WM_VSCROLL, SB_ENDSCROLL, reinterpret_cast<LPARAM>(bar));
  EXPECT_EQ(winDriverMessageBoxes().size(), 1u);
  winDriverClearMessageBoxes();
  ASSERT_TRUE(IsWindow(host));
  // The same bar with another code does not throw. Finding exactly one record afterwards proves
  // both that the window still routes messages and that the failed call recorded nothing.
  SendMessageA(host, WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(bar));
  ASSERT_EQ(host.got.size(), 1u);
  EXPECT_EQ(host.got[0].id, 9);
}

TEST(BaseWindow, EachSizingEdgeMovesOnlyItsSidesToTheAnsweredSize) {
  const RECT dragged{100, 100, 300, 250};
  // The client of 150 by 100 plus the frame of 8 by 30 asks for a window of 158 by 130. Dragging
  // the left edge keeps the right one at 300, so left becomes 300 - 158 = 142; dragging the top
  // keeps the bottom at 250, so top becomes 250 - 130 = 120. A plain side drag leaves the height
  // at 150 although 130 was asked for.
  const SIZE frame{8, 30}, client{150, 100};
  struct Case {
    int edge;
    RECT want;
  } cases[] = {
      {WMSZ_LEFT, {142, 100, 300, 250}},     {WMSZ_RIGHT, {100, 100, 258, 250}},
      {WMSZ_TOP, {100, 120, 300, 250}},      {WMSZ_BOTTOM, {100, 100, 300, 230}},
      {WMSZ_TOPLEFT, {142, 120, 300, 250}},  {WMSZ_TOPRIGHT, {100, 120, 258, 250}},
      {WMSZ_BOTTOMLEFT, {142, 100, 300, 230}}, {WMSZ_BOTTOMRIGHT, {100, 100, 258, 230}},
  };
  for (const Case &c : cases) {
    const RECT r = CBaseWindow::SizedRect(dragged, c.edge, frame, client);
    EXPECT_TRUE(EqualRect(&r, &c.want)) << c.edge << ": " << r.left << "," << r.top << "," << r.right << ","
                                        << r.bottom;
  }
}

class SizingHost : public ScrollHost {
 protected:
  // Integer division rounds the width down to a multiple of 50, so 178 becomes 3 * 50 = 150. The
  // height is left as it was asked.
  void OnSizing(SIZE &client, int) override { client.cx = client.cx / 50 * 50; }
};

TEST(BaseWindow, SizingMessageAsksTheClientSizeAndAdjustsTheDraggedRect) {
  SizingHost host;
  const RECT r{0, 0, 100, 100};
  host.Create(nullptr, &r);
  RECT dragged{0, 0, 178, 90};  // a popup has no frame, so the client is the whole rectangle
  // The rectangle is changed in place through lParam, and TRUE says that the message was handled.
  // With the right edge dragged, only the right side may move.
  EXPECT_EQ(SendMessageA(host, WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&dragged)), TRUE);
  EXPECT_EQ(dragged.right, 150);
  EXPECT_EQ(dragged.bottom, 90);
}

TEST(BaseWindow, ControlsByIdAndUnknownIdsChangeNothing) {
  std::vector<std::string> log;
  QvTestHost host;
  const RECT r{0, 0, 200, 100};
  host.Create(nullptr, &r);
  QvProbe *a = addProbe(host, log, "a", 4, RECT{0, 0, 20, 20});
  EXPECT_EQ(host.FindControl(4), a);
  EXPECT_EQ(host.FindControl(5), nullptr);
  host.EnableControl(4, 0, 0);
  host.ShowControl(4, 0, 0);
  EXPECT_EQ(a->GetStyle() & (CONTROL_STYLE_ENABLED | CONTROL_STYLE_VISIBLE), 0u);
  // Update rebuilds visible controls only, so the control has to be shown again before the hints
  // are tried. It stays disabled, which does not keep it from being rebuilt.
  host.ShowControl(4, 1, 0);
  // A move keeps the size: the 20 by 20 control placed at (30, 40) ends at bottom 60.
  host.MoveControl(4, 30, 40, 0);
  EXPECT_EQ(a->GetRect().left, 30);
  EXPECT_EQ(a->GetRect().bottom, 60);
  // The rectangle holds edges and not a size, so right is 3 and not 1 + 3.
  host.SetControlRect(4, RECT{1, 2, 3, 4}, 0);
  EXPECT_EQ(a->GetRect().right, 3);
  // Hint 0 and odd hints rebuild the controls; even ones leave them.
  struct Hint {
    int hint;
    bool rebuilds;
  } hints[] = {{0, true}, {1, true}, {2, false}};
  for (const Hint &h : hints) {
    // Cleared on each round, so a non-empty log can only come from this hint.
    log.clear();
    host.Update(h.hint, nullptr);
    EXPECT_EQ(!log.empty(), h.rebuilds) << h.hint;
  }
  CStatic *label = host.AddStatic(6, 0, 30, 80, 16, "Opacity");
  host.AddSeparator(7, 0, 50, 80, 1, 0);
  EXPECT_EQ(host.FindControl(6), label);
  EXPECT_STREQ(static_cast<const char *>(label->GetText()), "Opacity");
  // The last argument of AddSeparator was 0, not vertical, which has to show up as the horizontal
  // style bit.
  EXPECT_EQ(host.FindControl(7)->GetStyle() & SEPARATOR_HORIZONTAL, SEPARATOR_HORIZONTAL);
  EXPECT_EQ(host.GetControlCount(), 3);
  const uint32_t before = a->GetStyle();
  host.EnableControl(5, 0, 0);
  host.MoveControl(5, 0, 0, 0);
  EXPECT_EQ(a->GetStyle(), before);
  // Still the 1 set by SetControlRect; a move that reached this control would have made it 0.
  EXPECT_EQ(a->GetRect().left, 1);
}

class WheelHost : public ScrollHost {
 public:
  struct Turn {
    int notches, vertical;
  };
  std::vector<Turn> turns;
  // Answers 1 for handled, and keeps whole notches with their direction, so a test can see both
  // how many calls came and how the deltas were added up.
  int OnMouseWheel(POINT, int notches, int, int, int, int vertical) override {
    turns.push_back(Turn{notches, vertical});
    return 1;
  }
};

TEST(BaseWindow, WheelDeltasCarryAcrossMessagesAndTheHorizontalWheelNeedsTheFlag) {
  WheelHost host;
  const RECT r{0, 0, 100, 100};
  host.Create(nullptr, &r);
  // Wheel messages carry screen coordinates. The popup sits at the screen's origin, so they equal
  // its client coordinates here.
  const LPARAM at = MAKELPARAM(10, 10);
  // One notch is a delta of 120. The first 60 is only kept, the second completes 120 and gives one
  // call with 1 notch, and nothing is left over to disturb the -120 that follows.
  SendMessageA(host, WM_MOUSEWHEEL, MAKEWPARAM(0, 60), at);
  EXPECT_TRUE(host.turns.empty());
  SendMessageA(host, WM_MOUSEWHEEL, MAKEWPARAM(0, 60), at);
  // The delta travels as a signed value in the high word, so the negative number is narrowed to a
  // WORD first.
  SendMessageA(host, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), at);
  ASSERT_EQ(host.turns.size(), 2u);
  EXPECT_EQ(host.turns[0].notches, 1);
  EXPECT_EQ(host.turns[1].notches, -1);

  SendMessageA(host, WM_MOUSEHWHEEL, MAKEWPARAM(0, 120), at);
  EXPECT_EQ(host.turns.size(), 2u);
  host.SetHorizontalWheel(1);
  // Gives 2 notches and not 3: the 120 sent while the flag was off was not saved up.
  SendMessageA(host, WM_MOUSEHWHEEL, MAKEWPARAM(0, 240), at);
  ASSERT_EQ(host.turns.size(), 3u);
  EXPECT_EQ(host.turns[2].notches, 2);
  EXPECT_EQ(host.turns[2].vertical, 0);
}

// A window that is also a drop server. Its answers differ, 1 for a drag and 2 for a drop, so the
// value SendDragEvent returns tells which of the two calls was made.
class DropHost : public ScrollHost, public CDropServer {
 public:
  DropHost(std::vector<std::string> &log, const char *name, RECT where) : log_(log), name_(name) {
    // Runs while the object is still being built, so the handle comes from ScrollHost's override;
    // an override in a class derived from this one would not be used yet.
    Create(nullptr, &where);
  }
  int refuseBelow = 0;  // client y from which the drop area ends
  // Answers 1 in both cases; the comma drops the result of GetClientRect. A limited area starts at
  // the client's origin and is 1000 wide, more than any window of the scene.
  int GetDropRect(RECT *rect) override {
    if (!refuseBelow) return CBaseWindow::GetClientRect(rect), 1;
    *rect = RECT{0, 0, 1000, refuseBelow};
    return 1;
  }
  int DragOver(int, int phase, UCPoint, void *, void *) override {
    // Any phase other than enter and leave is logged as over.
    log_.push_back(name_ + (phase == kEnter ? ".enter" : phase == kLeave ? ".leave" : ".over"));
    return 1;
  }
  int Drop(int, UCPoint, void *, void *) override {
    log_.push_back(name_ + ".drop");
    return 2;
  }

 private:
  std::vector<std::string> &log_;
  std::string name_;
};

// Kept in globals because the provider is a plain function pointer and cannot carry an object
// along.
HWND g_order[4];
int g_orderCount = 0;
int orderedWindows(HWND *out, int max) {
  const int n = g_orderCount < max ? g_orderCount : max;
  for (int i = 0; i < n; ++i) out[i] = g_order[i];
  return n;
}

// Two palettes over a document window, asked in that order.
struct DragScene {
  // Must stay the first member: the windows below hold a reference to it, and members are
  // destroyed in reverse order, so it outlives them.
  std::vector<std::string> log;
  DropHost left{log, "left", RECT{0, 0, 100, 100}};
  DropHost right{log, "right", RECT{200, 0, 300, 100}};
  DropHost doc{log, "doc", RECT{0, 0, 400, 300}};
  DragScene() {
    g_order[0] = left;
    g_order[1] = right;
    g_order[2] = doc;
    g_orderCount = 3;
    CBaseWindow::SetDragWindowsProvider(orderedWindows);
  }
  // The provider is shared by all windows and would outlast the scene. The body of a destructor
  // runs before the members go, so it is withdrawn while the three windows still exist.
  ~DragScene() { CBaseWindow::SetDragWindowsProvider(nullptr); }
  // Each event is sent through the document window, whichever window lies under the point; the
  // target comes from the point and the provider's list, not from the sender.
  int drag(int x, int y, int dropped = 0) { return doc.SendDragEvent(1, POINT{x, y}, dropped, nullptr, nullptr); }
};

TEST(BaseWindowDrag, PhasesFollowTheCursorAcrossPalettesAndTheDocument) {
  DragScene s;
  EXPECT_EQ(s.drag(10, 10), 1);
  s.drag(20, 10);
  s.drag(250, 10);
  s.drag(150, 200);
  // The drop goes straight to the window entered last, with no further over and no leave, and its
  // 2 is passed back.
  EXPECT_EQ(s.drag(150, 200, 1), 2);
  EXPECT_EQ(s.log, (std::vector<std::string>{"left.enter", "left.over", "left.leave", "right.enter", "right.leave",
                                             "doc.enter", "doc.drop"}));
  s.log.clear();
  // No leave is logged either, so the drop has already ended the drag and the document is no
  // longer the current target.
  EXPECT_EQ(s.drag(500, 500), 0);  // nothing under the point
  EXPECT_TRUE(s.log.empty());
}

TEST(BaseWindowDrag, RefusingAreasButtonsAndDestroyedTargetsGetNoCall) {
  DragScene s;
  s.left.refuseBelow = 50;
  EXPECT_EQ(s.drag(10, 70), 0);  // the palette is on top but its area refuses; no fall through
  EXPECT_TRUE(s.log.empty());

  // A standard button is no server: the window holding it takes the drag.
  HWND button = CreateWindowExA(0, "BUTTON", "b", WS_CHILD | WS_VISIBLE, 10, 10, 40, 20, s.right, nullptr,
                                nullptr, nullptr);
  ASSERT_TRUE(button);
  // The point is (20, 20) in the right palette's client area, inside the button that covers 10 to
  // 50 across and 10 to 30 down.
  EXPECT_EQ(s.drag(220, 20), 1);
  EXPECT_EQ(s.log, (std::vector<std::string>{"right.enter"}));

  s.log.clear();
  ::DestroyWindow(s.right);
  // The palette was the current target when it was destroyed. The next event must not send it a
  // leave, and starts afresh with an enter for the document.
  s.drag(150, 200);
  EXPECT_EQ(s.log, (std::vector<std::string>{"doc.enter"}));
  // A drop ends the drag, so no target is remembered when the scene's windows are destroyed.
  s.drag(150, 200, 1);
}

}  // namespace

namespace {

// A document window whose consent to closing is set by the test. Its popup is created without the
// visible style, so it never shows.
class ClosingDoc : public CDocWindow {
 public:
  ClosingDoc() : CDocWindow(0x50414745u) {}
  void GetWndClassName(UCString &name) override { name = "QvClosingDoc"; }
  int refuse = 0;
  int QueryClose() override { return refuse ? 0 : 1; }

 protected:
  int CreateWindowHandle(HWND, const RECT *rect) override {
    return UCWWindowImplT<UCWindow>::Create(nullptr, WS_POPUP, 0, 0, "doc", rect->left, rect->top,
                                            rect->right - rect->left, rect->bottom - rect->top);
  }
};

TEST(DocWindow, CloseAsksFirstAndARefusalKeepsTheWindow) {
  ClosingDoc doc;
  const RECT r{0, 0, 50, 50};
  doc.Create(nullptr, &r);
  EXPECT_EQ(doc.GetKind(), 0x50414745u);
  EXPECT_EQ(doc.GetPresetCloseAnswer(), -1);
  EXPECT_EQ(doc.GetCloseAnswer(), -1);
  doc.refuse = 1;
  // Closing through the base pointer checks that the call reaches the document window's version,
  // which asks first.
  CBaseWindow *base = &doc;
  EXPECT_EQ(base->Close(), 0);
  EXPECT_TRUE(IsWindow(doc));
  doc.refuse = 0;
  // Copied before closing, so that the old handle can still be tested once the object has lost its
  // window.
  const HWND handle = doc;
  // Closing destroys the window but not the object. The owner deletes that, so a window on the
  // stack is fine here.
  EXPECT_EQ(doc.Close(), 1);
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_FALSE(doc.IsCreated());
}

}  // namespace

namespace {

// A child window that logs what reaches it, and its own end.
class LoggingChild : public CBaseWindow {
 public:
  LoggingChild(std::vector<std::string> &log, const char *name) : log_(log), name_(name) {}
  // The body runs before the base class's destructor, so a window that still owns children logs
  // its end before theirs.
  ~LoggingChild() override { log_.push_back(name_ + ".deleted"); }
  void GetWndClassName(UCString &name) override { name = "QvLoggingChild"; }
  void OnActivate(int active) override {
    log_.push_back(name_ + (active ? ".active" : ".inactive"));
    // Without this call the activation would stop here and the nested child would hear nothing.
    // Logging first gives the order parent, then child.
    CBaseWindow::OnActivate(active);
  }

 private:
  std::vector<std::string> &log_;
  std::string name_;
};

TEST(BaseWindow, ChildWindowsHearActivationAndGoWithTheirParent) {
  // Declared outside the block, because it is compared after the host object itself is gone.
  std::vector<std::string> log;
  {
    QvTestHost host;
    const RECT r{0, 0, 200, 100};
    host.Create(nullptr, &r);
    auto *first = new LoggingChild(log, "first");
    auto *nested = new LoggingChild(log, "nested");
    const RECT cr{0, 0, 50, 50};
    // Each parent needs its handle before a child can be created in it, hence host, first, nested.
    // Ownership is a separate step: AddChildWindow hands over the heap objects, and the test must
    // not delete them.
    first->Create(host, &cr);
    nested->Create(*first, &cr);
    first->AddChildWindow(nested);
    host.AddChildWindow(first);
    addProbe(host, log, "probe", 1, RECT{0, 0, 10, 10});
    ASSERT_EQ(host.GetChildWindowCount(), 1);
    EXPECT_EQ(host.GetChildWindow(0), first);

    host.MoveChildWindow(first, RECT{10, 20, 70, 60});
    RECT moved;
    GetWindowRect(*first, &moved);
    // GetWindowRect answers in screen coordinates. The rectangle is mapped as two points to the
    // host's client area, the system in which the move was given.
    MapWindowPoints(nullptr, host, reinterpret_cast<POINT *>(&moved), 2);
    EXPECT_EQ(moved.left, 10);
    EXPECT_EQ(moved.bottom, 60);

    host.OnActivate(1);
    host.OnActivate(0);
    EXPECT_EQ(log, (std::vector<std::string>{"first.active", "nested.active", "first.inactive", "nested.inactive"}));
    log.clear();
    // Read now, because destroying the host deletes the child object and leaves the pointer
    // dangling.
    const HWND child = *first;
    ::DestroyWindow(host);
    EXPECT_FALSE(IsWindow(child));
    // The children are let go as the window is destroyed, not only when the host object ends.
    EXPECT_EQ(host.GetChildWindowCount(), 0);
  }
  // Controls first, then the children, each before its own children.
  EXPECT_EQ(log, (std::vector<std::string>{"probe.hostdestroy", "probe.deleted", "first.deleted", "nested.deleted"}));
}

TEST(BaseWindow, AWindowHandlesNoCommandAndADocumentWindowNoDocument) {
  QvTestHost host;
  EXPECT_EQ(host.GetCommandState(40001), APPCMD_NOTHANDLED);
  EXPECT_EQ(host.DoCommand(40001), 0);
  // Never created, so all the answers below are given without a window handle.
  ClosingDoc doc;
  // Unlike the plain window above, a document window does claim the command, and answers that it
  // is disabled.
  EXPECT_EQ(doc.GetCommandState(40001), APPCMD_DISABLED);
  EXPECT_EQ(doc.GetDocumentHandler(), nullptr);
  EXPECT_EQ(doc.IsModified(), 0);
  // With no document handler, all eight calls must give the same answer, 3, even with null
  // arguments.
  const int answers[] = {doc.New(nullptr), doc.OpenPage(UCFilePath("/a.qpg")), doc.OpenStory(UCFilePath("/a")),
                         doc.NewStory(nullptr, 1), doc.OpenStoryPage(nullptr, 0, 0), doc.Save(1),
                         doc.SaveStoryAs(0), doc.Revert(1)};
  for (int a : answers) EXPECT_EQ(a, 3);
}

}  // namespace

namespace {

TEST(BaseWindow, ButtonMakersCheckedStateAndDeletingEveryControl) {
  std::vector<std::string> log;
  QvTestHost host;
  const RECT r{0, 0, 200, 100};
  host.Create(nullptr, &r);
  const RECT face{0, 0, 16, 16};
  BUTTONRESINFO image;
  image.flags = BBR_NORMAL | BBR_NORMAL_RECT | BBR_CURRENT;
  image.normal = CResourceID(9901, 1);
  image.normalRect = &face;
  static const char kTip[] = "49001 \"Pen\"\n";
  // Static, so the text is added to the shared string table just once even if the test runs again
  // in the same process. The length leaves out the terminating zero.
  static const int added = ucGetStringResource()->AddText(kTip, sizeof kTip - 1);
  ASSERT_EQ(added, 1);
  // Position and size become edges: 10 + 24 = 34 for both right and bottom.
  CBitmapButton *button = host.AddBitmapButton(3, 10, 10, 24, 24, 49001, image, BB_TOGGLE);
  EXPECT_EQ(host.FindControl(3), button);
  EXPECT_EQ(button->GetRect(), (UCRect{10, 10, 34, 34}));
  EXPECT_EQ(button->GetResourceCount(), 1);
  EXPECT_TRUE(button->IsAttached());
  EXPECT_STREQ(static_cast<const char *>(button->GetToolTipText()), "Pen");
  // Tip id 0 gives no tip, so the slider adds nothing to the hints counted below.
  CSliderButton *slider = host.AddSliderButton(4, 40, 10, 12, 24, 0);
  EXPECT_EQ(host.FindControl(4), slider);
  EXPECT_TRUE(slider->GetToolTipText().IsEmpty());
  CStatic *label = host.AddStaticText(5, 0, 40, 50, 16, 49001);
  EXPECT_STREQ(static_cast<const char *>(label->GetText()), "Pen");
  // Hint 8 belongs to no control; a hint needs only an id, a text and a rectangle.
  host.SetToolHint(8, 49001u, &face, 0);
  EXPECT_EQ(host.GetToolHints()->GetHintCount(), 2);  // the button's and this one

  host.SetControlCheck(3, 1, 0);
  EXPECT_EQ(button->IsChecked(), 1);
  host.SetControlCheck(3, 0, 0);
  EXPECT_EQ(button->IsChecked(), 0);
  host.SetControlCheck(5, 1, 0);  // no button: nothing happens
  host.SetControlCheck(99, 1, 0);

  // The fourth control, so its index is 3. The mouse at (110, 10) falls inside its 100 to 120 and
  // makes it the hovered one.
  addProbe(host, log, "probe", 6, RECT{100, 0, 120, 20});
  SendMessageA(host, WM_MOUSEMOVE, 0, MAKELPARAM(110, 10));
  EXPECT_EQ(host.GetHoverIndex(), 3);
  log.clear();
  host.DeleteAllControls();
  EXPECT_EQ(host.GetControlCount(), 0);
  // The hover is kept as an index into the list of controls, so it has to go back to -1 when the
  // list is emptied.
  EXPECT_EQ(host.GetHoverIndex(), -1);
  EXPECT_EQ(log, (std::vector<std::string>{"probe.hostdestroy", "probe.deleted"}));
  EXPECT_TRUE(IsWindow(host));
}

TEST(BaseWindow, HiddenAndUnattachedControlsNeitherPaintNorTakeClicks) {
  std::vector<std::string> log;
  QvTestHost host;
  const RECT r{0, 0, 200, 100};
  host.Create(nullptr, &r);
  // All three probes cover the same area. The usable one is added last, so it can get the press
  // only if the two before it are skipped.
  addProbe(host, log, "hidden", 1, RECT{10, 10, 60, 60})->Show(0, 0);
  addProbe(host, log, "unattached", 0, RECT{10, 10, 60, 60});
  addProbe(host, log, "shown", 3, RECT{10, 10, 60, 60});
  // Carries out the paint still due from creation, so that after the clear the log holds only the
  // paint asked for below.
  UpdateWindow(host);
  log.clear();
  InvalidateRect(host, nullptr, TRUE);
  UpdateWindow(host);
  SendMessageA(host, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
  EXPECT_EQ(log, (std::vector<std::string>{"shown.draw", "shown.down"}));
  // Nothing under the point: the press is not handled.
  log.clear();
  SendMessageA(host, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 80));
  EXPECT_TRUE(log.empty());
}

class ChildWheel : public WheelHost {
 public:
  POINT last{};
  // Notes the point it was given, which shows the coordinates a child receives, then records the
  // turn as its base does.
  int OnMouseWheel(POINT pt, int notches, int control, int shift, int alt, int vertical) override {
    last = pt;
    return WheelHost::OnMouseWheel(pt, notches, control, shift, alt, vertical);
  }

 protected:
  // A child of the host, as every base window is by default.
  int CreateWindowHandle(HWND parent, const RECT *rect) override { return CBaseWindow::CreateWindowHandle(parent, rect); }
};

TEST(BaseWindow, TheWheelGoesToTheChildWindowUnderTheCursorFirst) {
  std::vector<std::string> log;
  QvTestHost host;
  const RECT r{0, 0, 200, 100};
  host.Create(nullptr, &r);
  // Covers the whole host, the child's area included, so it would take the wheel there if controls
  // were asked before child windows.
  addProbe(host, log, "probe", 1, RECT{0, 0, 200, 100});
  auto *child = new ChildWheel;
  const RECT cr{100, 20, 180, 80};
  child->Create(host, &cr);
  host.AddChildWindow(child);
  log.clear();
  // The point is given in the host's client coordinates and reaches the child in its own: (110,
  // 30) less the child's corner (100, 20) is (10, 10).
  EXPECT_EQ(host.OnMouseWheel(POINT{110, 30}, 1, 0, 0, 0, 1), 1);
  ASSERT_EQ(child->turns.size(), 1u);
  EXPECT_EQ(child->last.x, 10);
  EXPECT_EQ(child->last.y, 10);
  EXPECT_TRUE(log.empty());
  // Left of the child, which starts at 100, so the turn falls to the host's own probe.
  EXPECT_EQ(host.OnMouseWheel(POINT{20, 30}, -1, 0, 0, 0, 1), 1);
  EXPECT_EQ(log, std::vector<std::string>{"probe.wheel-1"});
  EXPECT_EQ(child->turns.size(), 1u);
}

class HookHost : public QvTestHost {
 public:
  std::vector<UINT> pad, other;
  int erase = 0;

 protected:
  int OnEraseBkgnd(HDC) override { return erase; }
  void OnPadmoteStick(UINT msg, WPARAM, LPARAM) override { pad.push_back(msg); }
  // Adds 100, so that one list tells which of the two handlers got a message: 1181 through this
  // one is stored as 1281.
  void OnPadmoteButtons(UINT msg, WPARAM, LPARAM) override { pad.push_back(msg + 100); }
  // Records every message that the routing leaves over, but handles just one, whose result of 77
  // must come back to the sender.
  int DefProc(UINT msg, WPARAM, LPARAM, LRESULT &result) override {
    other.push_back(msg);
    if (msg != WM_USER + 500) return 0;
    result = 77;
    return 1;
  }
};

TEST(BaseWindow, EraseSideDeviceAndOtherMessagesReachTheirHandlers) {
  HookHost host;
  const RECT r{0, 0, 100, 100};
  host.Create(nullptr, &r);
  HDC dc = GetDC(host);
  EXPECT_EQ(SendMessageA(host, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);  // the default erases
  host.erase = 1;
  EXPECT_EQ(SendMessageA(host, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
  ReleaseDC(host, dc);
  // WM_USER is 1024, so these are the offsets 153 to 158: the first four belong to the stick, the
  // last two to the buttons.
  for (UINT m = 1177; m <= 1182; ++m) SendMessageA(host, m, 0, 0);
  EXPECT_EQ(host.pad, (std::vector<UINT>{1177, 1178, 1179, 1180, 1281, 1282}));
  // Creating the window and the sends above may have left entries here, so the list is emptied
  // before the exact comparison.
  host.other.clear();
  EXPECT_EQ(SendMessageA(host, WM_USER + 500, 0, 0), 77);
  SendMessageA(host, WM_MOUSEHWHEEL, MAKEWPARAM(0, 120), 0);  // no horizontal wheel here
  EXPECT_EQ(host.other, (std::vector<UINT>{WM_USER + 500, WM_MOUSEHWHEEL}));
}

}  // namespace
