/*
 * Exercises how a page view's options, layer controls, ruler bars and window messages change its
 * state and which redraws they ask for. A fixture joins a one-page document to a view that logs
 * the code of each update before handling it, so a test can compare the requested redraws with an
 * exact list. That log only grows, so tests that act several times empty it between steps. Tests
 * that depend on focus, a cursor, erasing or the ruler bars' geometry create a real window; the
 * others run on a view without one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/canvas/bitmapcontrol.h"
#include "app/canvas/textframecontrol.h"
#include "app/canvas/pageresizecontrol.h"
#include "app/controls/resourceids.h"
#include "app/view/testsupport/controlrecorder.h"
#include "app/view/testsupport/pageviewtest.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"
#include "core/tones/qvtonelayer.h"
#include "platform/res/qvres.h"
#include "platform/win/windriver.h"

namespace {

// Logs the code before the base class handles it, so codes keeps the order of the requests
// whatever the base then does with them. The two setters reach state that the tests need in place
// without going through a public option.
class OptionView : public TestPageView {
 public:
  std::vector<int> codes;
  void Update(int code, void *rect) override {
    codes.push_back(code);
    TestPageView::Update(code, rect);
  }
  // Written straight to the member, so the change itself logs no code.
  void SetRuler(int on) { showRuler = on; }
  void SetTarget(QVLayer *layer) { targetLayer.Keep(layer); }
};

// Member order matters: t is built before the view and destroyed after it, so the document and its
// handler outlive the view that is attached to them.
struct OptionPage {
  TestPage t{300, 400, 1, 0};
  OptionView view;
  explicit OptionPage(int withWindow = 0) {
    // The window, when asked for, exists before the handler is attached, so attaching already runs
    // on a created view.
    if (withWindow) {
      const RECT r{0, 0, 400, 300};
      view.Create(nullptr, &r);
    }
    view.AttachDocHandler(t.handler);
  }
  ~OptionPage() {
    // Runs before the members are destroyed, so the window closes while the handler is still
    // alive. A view that never had a window is left alone.
    if (view.IsCreated()) view.Close();
  }
};

// Each setter returns the value now in force. Setting the value it already has must log nothing,
// and a real change must log one code, the one in the table.
TEST(PageViewOptions, ASetterRefreshesOnlyAChangeWithItsCode) {
  struct Case {
    const char *name;
    int (CPageView::*set)(int);
    // Null where the option is not read back; the loop then checks only the return value and the
    // logged code.
    int (CPageView::*get)() const;
    int code;
  } cases[] = {
      {"story name", &CPageView::SetShowStoryName, &CPageView::IsShowStoryName, PAGEVIEW_UPDATE_ALL},
      {"page number", &CPageView::SetShowPageNumber, &CPageView::IsShowPageNumber, PAGEVIEW_UPDATE_ALL},
      {"nombre", &CPageView::SetShowNombre, &CPageView::IsShowNombre, PAGEVIEW_UPDATE_ALL},
      {"frame area", &CPageView::SetShowFrameArea, nullptr, PAGEVIEW_OVERLAY},
      {"text area", &CPageView::SetShowTextArea, nullptr, PAGEVIEW_OVERLAY},
      {"frame line", &CPageView::SetFrameLineOption, nullptr, PAGEVIEW_OVERLAY},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh page per case, so each option is met at its starting value and the log starts empty.
    OptionPage p;
    EXPECT_EQ((p.view.*c.set)(1), 1);  // every one of these starts on
    EXPECT_TRUE(p.view.codes.empty());
    EXPECT_EQ((p.view.*c.set)(0), 0);
    // Comparing with a one-element list fixes the count as well as the code: a second refresh
    // would fail here too.
    EXPECT_EQ(p.view.codes, std::vector<int>{c.code});
    if (c.get) {
      EXPECT_EQ((p.view.*c.get)(), 0);
    }
  }
  // This option starts off, unlike those in the table, so the order is turned round: 0 is the call
  // without effect and 1 is the change.
  OptionPage p;
  EXPECT_EQ(p.view.SetFitOnResize(0), 0);
  EXPECT_TRUE(p.view.codes.empty());
  EXPECT_EQ(p.view.SetFitOnResize(1), 1);
  EXPECT_EQ(p.view.IsFitOnResize(), 1);
  EXPECT_EQ(p.view.codes, std::vector<int>{PAGEVIEW_OVERLAY});
  // No setter for these three ran on this page, so the reads show what a new view starts with.
  EXPECT_EQ(p.view.IsShowRuler(), 0);
  EXPECT_EQ(p.view.IsTransmitView(), 0);
  EXPECT_EQ(p.view.IsShowOtherLayer(), 0);
}

// Covers three rules: whether a repeated call counts as a change, whether refresh 0 silences the
// redraw, and which bit redraws regardless.
TEST(PageViewOptions, ViewFlagsSetClearAndRefreshAsAsked) {
  struct Step {
    unsigned bit;
    int on, refresh;
    // The whole flag word after the step, not just the bit. Bit 8 (0x100) is set from the start;
    // adding bit 0 gives 0x101, bit 3 gives 0x109, and bit 9 on 0x101 gives 0x301.
    uint32_t flags;
    int updates;
  } steps[] = {
      {0, 1, 1, 0x101, 1},
      {0, 1, 1, 0x101, 0},  // bit 0 alone is found set
      {3, 1, 1, 0x109, 1},
      {3, 1, 1, 0x109, 1},  // set again: redrawn again
      {3, 1, 0, 0x109, 0},
      {3, 0, 1, 0x101, 1},
      {3, 0, 1, 0x101, 0},  // clear already
      {9, 1, 0, 0x301, 0},
      {2, 1, 0, 0x305, 1},  // the manipulator always redraws
      {2, 0, 0, 0x301, 1},
  };
  // One view runs through all the steps, so each expected word includes what earlier rows left
  // behind. Moving or inserting a row changes the values after it.
  OptionPage p;
  for (const Step &s : steps) {
    SCOPED_TRACE(::testing::Message() << s.bit << " " << s.on << " " << s.refresh);
    // Emptied per step, so the size below counts this step's requests alone.
    p.view.codes.clear();
    p.view.SetViewFlag(s.bit, s.on, s.refresh);
    EXPECT_EQ(p.view.GetViewFlags(), s.flags);
    EXPECT_EQ(static_cast<int>(p.view.codes.size()), s.updates);
  }
  // Bit 9 was set by the eighth step and no later row touches it.
  EXPECT_EQ(p.view.IsViewFlag9(), 1);

  p.view.codes.clear();
  p.view.SetShowSelectLauncher(1, 1);  // on by default
  p.view.SetShowRulerControl(0, 1);
  EXPECT_TRUE(p.view.codes.empty());
  p.view.SetShowSelectLauncher(0, 1);
  // Changes the option but passes 0 for the refresh, so the single code expected next comes from
  // the launcher call before it.
  p.view.SetShowRulerControl(1, 0);
  EXPECT_EQ(p.view.codes, std::vector<int>{PAGEVIEW_OVERLAY});
  EXPECT_EQ(p.view.IsShowSelectLauncher(), 0);
  EXPECT_EQ(p.view.IsShowRulerControl(), 1);
}

// Showing the manipulator moves it only when its body lies outside the view. One that is already
// visible there must keep its place.
TEST(PageViewOptions, TheManipulatorComesUnderTheViewsCentreOnlyFromOutside) {
  OptionPage p(1);
  p.view.SetRuler(1);
  ControlLog log;
  auto *m = new RecordingControl(&log, "m");
  p.view.SetControlLayer(PAGEVIEW_CONTROL_RULER_MANIPULATOR, m);
  // The control's body is held in the page's offset resolution while the view's points are in base
  // resolution, hence the factor o / b and the truncation to int in the expected values.
  const double b = p.t.page->GetPageInfo()->GetBaseResolution();
  const double o = p.t.page->GetPageInfo()->GetOffsetResolution();
  UCRect r;
  p.view.GetViewRect(r, 1);
  ASSERT_EQ(r.left, 22);  // the ruler bars move the rectangle, not the point it is centred on

  // Far from any point the view can show, so the next call has to bring the control in.
  m->SetBody(UCPoint(-1000000, -1000000));
  p.view.SetShowRulerManipulator(1, 0);
  UCPoint centre;
  // Half the size is taken without adding r.left or r.top. With the bars shown, adding the left
  // edge would expect a point 22 pixels too far right.
  p.view.WindowToPagePoint(centre, r.Width() / 2, r.Height() / 2);
  EXPECT_EQ(m->GetBody(), UCPoint(static_cast<int>(centre.x * o / b), static_cast<int>(centre.y * o / b)));
  EXPECT_EQ(m->layouts, 1);
  EXPECT_EQ(p.view.IsShowRulerManipulator(), 1);

  // Hidden first, so that the second showing is a real change and not a repeat.
  p.view.SetShowRulerManipulator(0, 0);
  UCPoint inside;
  // Thirty pixels right of and twenty below the rectangle's corner, hence a point the view shows;
  // the body set from it must come back unchanged.
  p.view.WindowToPagePoint(inside, r.left + 30, r.top + 20);
  const int ax = static_cast<int>(inside.x * o / b), ay = static_cast<int>(inside.y * o / b);
  m->SetBody(UCPoint(ax, ay));
  p.view.codes.clear();
  p.view.SetShowRulerManipulator(1, 1);
  EXPECT_EQ(m->GetBody(), UCPoint(ax, ay));
  EXPECT_EQ(p.view.codes, std::vector<int>{PAGEVIEW_OVERLAY});
}

// The text control serves text layers and balloons. The resize control serves frame folders, 3DLT
// folders and, when the view has a target, whatever raster layer is current. A locked or hidden
// layer gets neither.
TEST(PageViewOptions, LayerControlsFollowTheCurrentLayer) {
  enum Layer { kText, kLockedText, kHiddenText, kBalloon, kFrame, kLockedFrame, k3DLT, kTargetRaster, kRaster };
  struct Case {
    Layer layer;
    bool textShown, resizeShown;
  } cases[] = {
      {kText, true, false},   {kLockedText, false, false}, {kHiddenText, false, false},
      {kBalloon, true, false}, {kFrame, false, true},       {kLockedFrame, false, false},
      {k3DLT, false, true},   {kTargetRaster, false, true}, {kRaster, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(static_cast<int>(c.layer));
    OptionPage p;
    // Stays null except in the target case, which lets the check at the end choose between target
    // and current layer.
    QVLayer *target = nullptr;
    QVLayer *l = nullptr;
    switch (c.layer) {
      case kText:
      case kLockedText:
      case kHiddenText:
        l = p.t.Add(QVKIND_TEXT);
        if (c.layer == kLockedText) l->Lock(1);
        if (c.layer == kHiddenText) l->SetVisibility(0);
        break;
      case kBalloon: {
        auto *balloon = new QVTextFrameV4Layer;
        // Set here so that GetAutoFit below can show that the control took the value from the
        // layer.
        balloon->SetUseFit(1);
        p.t.page->InsertLayer(balloon, -1, 0);
        l = balloon;
        break;
      }
      case kFrame:
      case kLockedFrame:
        l = p.t.Add(QVKIND_FRAME_FOLDER);
        if (c.layer == kLockedFrame) l->Lock(1);
        break;
      case k3DLT:
        l = p.t.Add(QVKIND_FOLDER);
        static_cast<QVFolderLayer *>(l)->SetExtraDataType(QVFolderLayer::EXTRA_3DLT);
        // Stops the case if the folder is not recognised as a 3DLT layer; otherwise the rest would
        // be testing a plain folder.
        ASSERT_NE(QVFolderLayer::LayerTo3DLTLayer(l), nullptr);
        break;
      case kTargetRaster:
        target = p.t.Add(QVKIND_FRAME_FOLDER);
        p.view.SetTarget(target);
        // Both raster cases add the same kind of layer, so the target alone accounts for the
        // resize control showing in one and not in the other.
        [[fallthrough]];
      case kRaster:
        l = p.t.Add(QVKIND_RASTER_V3);
        break;
    }
    p.t.Layers().SetCurrentLayer(l, 0, 0);
    // Returns 1 even for layers that show neither control, so the result does not tell whether a
    // control is visible.
    EXPECT_EQ(p.view.UpdateLayerControls(1), 1);
    EXPECT_EQ(p.view.IsShowTextFrameControl() == 1, c.textShown);
    EXPECT_EQ(p.view.IsShowFrameControl() == 1, c.resizeShown);
    auto *text = static_cast<CTextFrameControl *>(p.view.GetControlLayer(PAGEVIEW_CONTROL_TEXT_FRAME));
    auto *resize = static_cast<CPageResizeControl *>(p.view.GetControlLayer(PAGEVIEW_CONTROL_PAGE_RESIZE));
    if (c.layer == kText) {
      EXPECT_EQ(text->GetTextLayer(), l);
      EXPECT_EQ(text->GetBalloon(), nullptr);
    }
    if (c.layer == kBalloon) {
      EXPECT_EQ(text->GetBalloon(), l);
      EXPECT_EQ(text->GetAutoFit(), 1);
    }
    if (c.resizeShown) {
      // With a target the control is bound to that folder and not to the current raster layer.
      EXPECT_EQ(resize->GetTarget(), target ? target : l);
      EXPECT_EQ(resize->GetDocument(), p.t.page);
    }
  }
}

TEST(PageViewOptions, AnUnlockedTextLayerShowsItsControlAgain) {
  OptionPage p;
  QVLayer *text = p.t.Add(QVKIND_TEXT);
  text->Lock(1);
  p.t.Layers().SetCurrentLayer(text, 0, 0);
  p.view.SetViewFlag(3, 1, 0);
  p.view.UpdateLayerControls(1);
  EXPECT_EQ(p.view.IsShowTextFrameControl(), 0);
  // Only the lock changes; the current layer stays the same. An update that merely compared the
  // layer with the last one would leave the control hidden.
  text->Lock(0);
  auto *control = static_cast<CTextFrameControl *>(p.view.GetControlLayer(PAGEVIEW_CONTROL_TEXT_FRAME));
  p.view.UpdateLayerControls(1);
  EXPECT_EQ(p.view.IsShowTextFrameControl(), 1);
  EXPECT_EQ(control->GetTextLayer(), text);
  EXPECT_NE(control->GetPendingTextUndo(), nullptr) << "a record waits for the next edit of the text";
}

TEST(PageViewOptions, SwitchingBetweenTwoFrameFoldersRebindsAndRedrawsEachTime) {
  OptionPage p;
  QVLayer *first = p.t.Add(QVKIND_FRAME_FOLDER);
  QVLayer *second = p.t.Add(QVKIND_FRAME_FOLDER);
  auto *resize = static_cast<CPageResizeControl *>(p.view.GetControlLayer(PAGEVIEW_CONTROL_PAGE_RESIZE));
  // Both layers are of one kind, so the control stays shown throughout and only its target
  // differs. Going back to the first proves that a layer bound before is bound again.
  for (QVLayer *l : {first, second, first}) {
    p.t.Layers().SetCurrentLayer(l, 0, 0);
    // Emptied after the layer change, so only requests made by UpdateLayerControls are compared.
    p.view.codes.clear();
    p.view.UpdateLayerControls(1);
    EXPECT_EQ(resize->GetTarget(), l);
    EXPECT_EQ(p.view.codes, std::vector<int>{PAGEVIEW_OVERLAY});
  }
  // Without a page nothing is bound.
  OptionView unbound;
  EXPECT_EQ(unbound.UpdateLayerControls(1), 0);
}

TEST(PageViewOptions, ACapturedMoveSetsTheControlsCursor) {
  OptionPage p(1);
  ControlLog log;
  auto controls = FillWithRecorders(p.view, log);
  controls[4]->takesPress = 1;
  controls[4]->takesDrag = 1;
  controls[4]->cursorId = RID_CURSOR_156;
  EXPECT_EQ(p.view.OnCapturedControlMove(UCPoint(3, 3)), 0);  // nothing captured yet
  // The press is what captures control 4. The same kind of move returned 0 just before it.
  ASSERT_EQ(p.view.ControlsPress(UCPoint(3, 3)), 1);
  log.calls.clear();
  EXPECT_EQ(p.view.OnCapturedControlMove(UCPoint(8, 9)), 1);
  // Controls receive converted coordinates, so the expected text is built from the converted point
  // and not from the window pixels 8, 9.
  const UCPoint at = p.view.ControlPoint(UCPoint(8, 9));
  const std::string page = std::to_string(at.x) + "," + std::to_string(at.y);
  // The order is part of the check: the drag comes first, then the hover.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"c4 drag " + page, "c4 hover busy " + page}));
  // LoadCursorA returns the existing handle for a cursor already loaded from the same module, so
  // the handles can be compared directly.
  HCURSOR expected = LoadCursorA(qvResGetModuleHandle("qvwRes"), MAKEINTRESOURCEA(156));
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrA(p.view, GCLP_HCURSOR)), expected);
  // The control now refuses the drag, and the move reports 0 although the press was taken.
  controls[4]->takesDrag = 0;
  EXPECT_EQ(p.view.OnCapturedControlMove(UCPoint(9, 9)), 0);
}

TEST(PageViewOptions, RulerBarsLieBesideTheViewRectangleAndNotInItsCorner) {
  OptionPage p(1);
  UCRect r;
  p.view.GetViewRect(r, 1);
  EXPECT_EQ(p.view.IsInRulerBar(r.left - 5, r.top + 10, 1), 0);  // no rulers shown
  p.view.SetRuler(1);
  // Read again because showing the rulers moves the rectangle; the old corner would put the cases
  // in the wrong place.
  p.view.GetViewRect(r, 1);
  // Points are given relative to the rectangle's corner. With its left edge at 22, r.left - 5 is
  // 17 and falls in the vertical bar, while r.left - 23 is -1 and lies outside the window.
  struct Case {
    int x, y;
    int vertical, horizontal;
  } cases[] = {
      {r.left - 5, r.top + 10, 1, 0},
      {r.left + 10, r.top - 5, 0, 1},
      {r.left - 5, r.top - 5, 0, 0},  // the corner square belongs to neither bar
      {r.left + 10, r.top + 10, 0, 0},
      {r.left - 23, r.top + 10, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(p.view.IsInRulerBar(c.x, c.y, 1), c.vertical);
    EXPECT_EQ(p.view.IsInRulerBar(c.x, c.y, 0), c.horizontal);
  }
}

TEST(PageViewOptions, TheSmallHandlers) {
  OptionPage p(1);
  // A click into the view gives it the keyboard.
  SetFocus(nullptr);
  // Focus was cleared first, so finding it on the view can only come from this message.
  SendMessageA(p.view, WM_MOUSEACTIVATE, 0, 0);
  EXPECT_EQ(GetFocus(), static_cast<HWND>(p.view));
  // The reported state and the execution have to agree: a command shown as disabled is also
  // declined with 0.
  EXPECT_EQ(p.view.GetCommandState(40308), APPCMD_DISABLED);
  EXPECT_EQ(p.view.DoCommand(40308), 0);
}

// Children of an MDI client must pass their messages to DefMDIChildProcA; DefWindowProcA would
// leave out the activation handling that this test relies on.
LRESULT documentProc(HWND h, UINT msg, WPARAM w, LPARAM l) { return DefMDIChildProcA(h, msg, w, l); }

TEST(PageViewOptions, AClickInTheViewActivatesItsDocumentWindow) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = documentProc;
  wc.lpszClassName = "QvOptionDocument";
  RegisterClassExA(&wc);
  // The same structure is registered twice; only the procedure and the class name differ for the
  // frame.
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "QvOptionFrame";
  RegisterClassExA(&wc);
  HWND frame = CreateWindowExA(0, "QvOptionFrame", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 700, nullptr,
                               nullptr, nullptr, nullptr);
  // An MDICLIENT window takes this structure as its creation parameter; 100 is the identifier
  // given to the first document window.
  CLIENTCREATESTRUCT ccs{nullptr, 100};
  HWND client =
      CreateWindowExA(0, "MDICLIENT", "", WS_CHILD | WS_VISIBLE, 0, 0, 880, 660, frame, nullptr, nullptr, &ccs);
  ASSERT_TRUE(client);
  const auto document = [&](int x) {
    MDICREATESTRUCTA mc{"QvOptionDocument", "page", nullptr, x, 0, 420, 400, WS_VISIBLE, 0};
    return reinterpret_cast<HWND>(SendMessageA(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mc)));
  };
  // Each document is 420 wide, so the first ends at 420 and the second starts at 440. They do not
  // overlap, and a click on the first cannot land on the second.
  HWND first = document(0), second = document(440);
  ASSERT_TRUE(first && second);
  // The view as a page window holds it: a child of the document window.
  TestPage t{300, 400, 1, 0};
  CPageView view;
  const RECT r{0, 0, 300, 300};
  view.Create(first, &r);
  view.AttachDocHandler(t.handler);
  // Shows the view without activating anything, which leaves activation to the click.
  ShowWindow(view, SW_SHOWNA);
  // The second document is made active and confirmed as such, so that the first being active later
  // is the click's doing.
  SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(second), 0);
  ASSERT_EQ(reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)), second);
  POINT at{150, 150};
  ClientToScreen(view, &at);
  // Confirms that the point hits the view before the click is sent; a window covering it would
  // take the click instead.
  ASSERT_EQ(WindowFromPoint(at), static_cast<HWND>(view));
  winInjectMouseButton(VK_LBUTTON, true, at);
  winInjectMouseButton(VK_LBUTTON, false, at);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)), first);
  EXPECT_EQ(GetFocus(), static_cast<HWND>(view));
  // Closed before the frame, whose destruction also destroys the windows inside it.
  view.Close();
  DestroyWindow(frame);
}

TEST(PageViewOptions, OnlyTheNavigatorsViewErasesItsBackground) {
  for (int navigator : {0, 1}) {
    SCOPED_TRACE(navigator);
    OptionPage p(1);
    p.view.SetNavigator(navigator);
    HDC dc = GetDC(p.view);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT client;
    GetClientRect(p.view, &client);
    // Painted by hand so that erasing leaves a visible difference: the colour survives in an
    // ordinary view and is replaced in the navigator's.
    FillRect(dc, &client, red);
    DeleteObject(red);
    // A nonzero result tells Windows that the background is dealt with. Both views answer so,
    // including the one that paints nothing.
    EXPECT_NE(SendMessageA(p.view, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 0);
    ReleaseDC(p.view, dc);
    WinSurfacePixels s{};
    // The index counts words and not bytes, so this is the pixel at 10, 10. The mask drops the top
    // byte, which carries no colour.
    ASSERT_TRUE(winDriverSurface(p.view, &s));
    // Blue, green, red in the surface's words.
    EXPECT_EQ(s.pixels[10 * s.stride + 10] & 0xFFFFFFu, navigator ? 0xC8C8C8u : 0xFF0000u);
  }
}

}  // namespace
