/*
 * Checks the page view's binding, window, activation, events and control dispatch on a test page.
 * LifeView notes update codes and opens up members that the tests plant values in, while recording
 * controls put into the slots write down each call as text, so that the exact order and the points
 * handed over can be compared. A TestPage already has a view of its own on the handler, so
 * LifeView is usually the second one, and reference counts are compared with a value taken
 * beforehand. The timer test runs on the driver's test clock and switches it off at the end.
 */
#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

#include "app/3d/c3dltcontrol.h"
#include "app/canvas/bitmapcontrol.h"
#include "app/canvas/filtercontrol.h"
#include "app/canvas/launchercontrol.h"
#include "app/canvas/pageresizecontrol.h"
#include "app/canvas/printcontrol.h"
#include "app/canvas/rulercontrol.h"
#include "app/canvas/textframecontrol.h"
#include "app/canvas/vanishcontrol.h"
#include "app/view/testsupport/controlrecorder.h"
#include "app/view/testsupport/pageviewtest.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreencache.h"
#include "core/layers/qvlayerkind.h"
#include "core/render/qvbitmap.h"
#include "core/render/qvrender.h"
#include "platform/win/windriver.h"

namespace {

// A page view that notes its update codes and shows its images and keys.
class LifeView : public TestPageView {
 public:
  std::vector<int> codes;
  // Answers HasSelection directly, so that the timer cases need no real selection on the page.
  int selection = 0;
  void Update(int code, void *rect) override {
    codes.push_back(code);
    TestPageView::Update(code, rect);
  }
  int HasSelection() override { return selection; }
  using CPageView::baseImage;
  using CPageView::baseImageKey;
  using CPageView::overlayImage;
  using CPageView::overlayImageKey;
  void SetRuler(int on) { showRuler = on; }
  void SetTarget(QVLayer *layer) { targetLayer.Keep(layer); }
};

class TrackedPage : public QVPageDocument {
 public:
  // The flag belongs to the test and has to outlive the object, as it is read after the deletion.
  explicit TrackedPage(bool *gone) : m_gone(gone) {}
  ~TrackedPage() override { *m_gone = true; }

 private:
  bool *m_gone;
};

class TrackedHandler : public CPageDocHandler {
 public:
  explicit TrackedHandler(bool *gone) : m_gone(gone) {}
  ~TrackedHandler() override { *m_gone = true; }

 private:
  bool *m_gone;
};

void Pump(HWND only) {
  MSG m;
  while (PeekMessageA(&m, only, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

// The ids of the timers that fire for the window within ms of the test clock.
std::vector<unsigned> TimersWithin(HWND hwnd, DWORD ms) {
  // The clock is moved first, so that timers become due. Their messages are then taken from the
  // queue without being dispatched, so the view does not react to them.
  winDriverAdvanceClock(ms);
  std::vector<unsigned> fired;
  MSG m;
  while (PeekMessageA(&m, hwnd, WM_TIMER, WM_TIMER, PM_REMOVE)) fired.push_back(static_cast<unsigned>(m.wParam));
  return fired;
}

bool Has(const std::vector<unsigned> &ids, unsigned id) {
  for (unsigned i : ids)
    if (i == id) return true;
  return false;
}

TEST(PageViewBinding, TheBoundHandlerAgainAddsNoReference) {
  TestPage t;
  LifeView view;
  // Taken before the first attach, so it already includes what the fixture and its own view hold.
  const int before = t.handler->GetRefCount();
  view.AttachDocHandler(t.handler);
  view.AttachDocHandler(t.handler);
  // Two calls, one reference: the second attach returns at once because the handler is bound
  // already.
  EXPECT_EQ(t.handler->GetRefCount(), before + 1);
  EXPECT_EQ(t.handler->GetViewCount(), 2);  // the fixture's view and this one
  EXPECT_EQ(view.DetachDocHandler(), 1);
  EXPECT_EQ(view.DetachDocHandler(), 0);
  EXPECT_EQ(t.handler->GetRefCount(), before);
  EXPECT_EQ(view.GetDocHandler(), nullptr);
}

TEST(PageViewBinding, DetachingTheLastViewDeletesTheHandlerAndItsPage) {
  QVTestMain main;
  bool handlerGone = false, pageGone = false;
  auto *handler = new TrackedHandler(&handlerGone);
  handler->SetDocument(new TrackedPage(&pageGone));
  LifeView first, second;
  first.AttachDocHandler(handler);
  second.AttachDocHandler(handler);
  // From here the two views hold the only references, so the first detach must leave the handler
  // alive and the second must delete it and its page.
  handler->Release();  // the maker's reference
  first.DetachDocHandler();
  EXPECT_FALSE(handlerGone);
  second.DetachDocHandler();
  EXPECT_TRUE(handlerGone);
  EXPECT_TRUE(pageGone);
}

TEST(PageViewBinding, AReattachDropsTheImagesAndMakesTheTenControlsAgain) {
  TestPage a, b;
  LifeView view;
  view.AttachDocHandler(a.handler);
  // Images and keys are planted by hand, so that a leftover from the first page would show after
  // the second is bound.
  view.baseImage = new QVBitmap;
  view.overlayImage = new QVBitmap;
  for (int i = 0; i < 6; ++i) view.baseImageKey[i] = view.overlayImageKey[i] = 7;
  ControlLog log;
  // Replaces the real controls by recorders. Attaching the other page has to delete them without
  // calling them, which the empty log confirms further down.
  FillWithRecorders(view, log);
  // Includes this view's own reference, so moving to the other handler has to lower it by exactly
  // one.
  const int aRefs = a.handler->GetRefCount();

  view.AttachDocHandler(b.handler);
  EXPECT_EQ(a.handler->GetRefCount(), aRefs - 1);
  EXPECT_EQ(a.handler->GetViewCount(), 1);
  EXPECT_EQ(view.baseImage, nullptr);
  EXPECT_EQ(view.overlayImage, nullptr);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(view.baseImageKey[i], 0);
    EXPECT_EQ(view.overlayImageKey[i], 0);
  }
  // The expected class by slot number. The order is more than a convention, since presses, hovers,
  // keys and drawing go through the slots from 0 upwards.
  const std::type_info *order[PAGEVIEW_CONTROL_COUNT] = {
      &typeid(CFilterControl),     &typeid(CPrintControl),      &typeid(CRulerManipulator), &typeid(CTextFrameControl),
      &typeid(CPageResizeControl), &typeid(C3DLTControl),       &typeid(CRulerControlMng),  &typeid(CVanishControl),
      &typeid(CLauncherControl),   &typeid(CLightningControl)};
  for (int i = 0; i < PAGEVIEW_CONTROL_COUNT; ++i) {
    CBitmapControl *c = view.GetControlLayer(i);
    ASSERT_NE(c, nullptr) << i;
    EXPECT_EQ(typeid(*c), *order[i]) << i;
    // The controls must have been made anew with the second page, not carried over from the first.
    EXPECT_EQ(c->GetPageDocument(), b.page) << i;
  }
  EXPECT_EQ(static_cast<CLauncherControl *>(view.GetControlLayer(PAGEVIEW_CONTROL_LAUNCHER))->GetCount(), 10);
  EXPECT_EQ(static_cast<CTextFrameControl *>(view.GetControlLayer(PAGEVIEW_CONTROL_TEXT_FRAME))->GetView(), &view);
  EXPECT_TRUE(log.calls.empty());

  view.DetachDocHandler();
  for (int i = 0; i < PAGEVIEW_CONTROL_COUNT; ++i) EXPECT_EQ(view.GetControlLayer(i), nullptr);
  EXPECT_EQ(view.GetDisplayLayers(), nullptr);
}

TEST(PageViewWindow, TheWindowMakesBarsCornerRenderCacheAndMask) {
  struct Case {
    int navigator;
    bool barsVisible;
    bool corner;
  } cases[] = {{0, true, true}, {1, false, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.navigator);
    TestPage t;
    LifeView view;
    // Set before the binding, which decides by this flag whether the control slots are filled.
    view.SetNavigator(c.navigator);
    view.SetDocHandler(t.handler, nullptr);
    ASSERT_TRUE(view.IsValid());
    // The bars have the child ids 0 and 1 and exist in both cases; only their visibility differs.
    for (int id : {0, 1}) {
      HWND bar = GetDlgItem(view, id);
      ASSERT_NE(bar, nullptr);
      char cls[32] = {};
      GetClassNameA(bar, cls, sizeof cls);
      EXPECT_STRCASEEQ(cls, "SCROLLBAR");
      EXPECT_EQ(IsWindowVisible(bar) != 0, c.barsVisible);
    }
    EXPECT_EQ(GetDlgItem(view, 2) != nullptr, c.corner);
    EXPECT_NE(view.GetRender(), nullptr);
    EXPECT_NE(view.GetSelectionMask(), nullptr);
    // A navigator's view gets the render object and the selection mask like any other, but its
    // slots stay empty.
    for (int i = 0; i < PAGEVIEW_CONTROL_COUNT; ++i)
      EXPECT_EQ(view.GetControlLayer(i) != nullptr, !c.navigator) << i;
    view.Close();
  }
}

TEST(PageViewWindow, TheNavigatorsViewIgnoresEventsAndOffersControlsNothing) {
  TestPage t;
  LifeView view;
  view.SetNavigator(1);
  view.AttachDocHandler(t.handler);
  ControlLog log;
  // A navigator's slots are empty after attaching, so recorders are put in by hand, and the first
  // would take a press. The zeros below therefore come from the closed gate and not from a lack of
  // controls.
  FillWithRecorders(view, log)[0]->takesPress = 1;
  // Events 7 and 8 would both build the display arrays in an ordinary view.
  view.OnEvent(7, 0, nullptr);
  view.OnEvent(8, 0, nullptr);
  EXPECT_EQ(view.GetDisplayLayers(), nullptr);
  CResourceID cursor;
  EXPECT_EQ(view.ControlsPress(UCPoint(5, 5)), 0);
  EXPECT_EQ(view.ControlsMove(UCPoint(5, 5), 0, cursor), 0);
  EXPECT_EQ(view.ControlsKey(0x25, 0), 0);
  // With an open gate a null overlay would give 1, so the 0 shows that the gate is what refuses.
  EXPECT_EQ(view.RenderControls(nullptr, UCRect(0, 0, 10, 10)), 0);
  EXPECT_TRUE(log.calls.empty());
}

TEST(PageViewWindow, ResizeRestartsTheOutlineTimerOnlyWithASelection) {
  // Makes time advance only when the test moves it, so the result does not depend on the machine's
  // speed.
  winDriverUseTestClock(true);
  struct Case {
    int selection;
    int navigator;
    bool outline;
  } cases[] = {{0, 0, false}, {1, 0, true}, {1, 1, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.selection << c.navigator);
    TestPage t;
    LifeView view;
    view.SetNavigator(c.navigator);
    view.selection = c.selection;
    view.SetDocHandler(t.handler, nullptr);
    Pump(view);
    // Started by the test itself, so that the cases without a restart prove that the resize stops
    // a running timer rather than merely not starting one.
    SetTimer(view, 16001, 333, nullptr);
    MoveWindow(view, 0, 0, 320, 240, TRUE);
    // 340 ms is just past one step of 333 ms, enough for a running timer to fire.
    EXPECT_EQ(Has(TimersWithin(view, 340), 16001), c.outline);
    // The render cache follows the page at the render scale.
    UCVOffscreen *cache = view.GetRender()->m_pageCache ? view.GetRender()->m_pageCache->GetThisOffscreen() : nullptr;
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->GetWidth(), view.GetRenderPageSize().cx);
    EXPECT_EQ(cache->GetHeight(), view.GetRenderPageSize().cy);
    view.Close();
  }
  winDriverUseTestClock(false);
}

TEST(PageViewActivation, TheKeptSelectionComesBackOnlyWithoutAnEditingMode) {
  struct Case {
    int editMode;
    bool mask;  // the layer made current meanwhile is a mask, which needs the page rendered
    bool restored;
    // The full list of update codes that the activation alone has to produce, in order.
    std::vector<int> codes;
  } cases[] = {
      {0, false, true, {PAGEVIEW_OVERLAY}},
      {0, true, true, {PAGEVIEW_UPDATE_ALL}},
      {1, false, false, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.editMode << c.mask);
    TestPage t;
    QVLayer *one = t.Add(QVKIND_RASTER_V3);
    QVLayer *two = t.Add(c.mask ? QVKIND_MASK : QVKIND_RASTER_V3);
    LifeView view;
    view.AttachDocHandler(t.handler);
    t.Layers().SetCurrentLayer(one, 0, 0);
    t.handler->SetEditMode(c.editMode);

    view.OnActivate(0);
    // In an editing mode nothing is kept, so the activation below has nothing to put back.
    EXPECT_EQ(view.GetStatusKeeper().GetCount() > 0, c.editMode == 0);
    // Another window makes another layer current meanwhile.
    t.Layers().SetCurrentLayer(two, 0, 0);
    // Forgets what the steps before asked for, so that only the activation's updates are compared.
    view.codes.clear();
    view.OnActivate(1);
    EXPECT_EQ(t.Layers().GetCurrentLayer(), c.restored ? one : two);
    EXPECT_EQ(view.GetStatusKeeper().GetCount(), 0);
    // Putting the selection back changes the current layer from two to one, and this is what has a
    // backup taken. Without that change there is none.
    EXPECT_EQ(t.handler->GetLayerBackup()->GetLayer(), c.restored ? one : nullptr);
    EXPECT_EQ(view.codes, c.codes);
  }
}

TEST(PageViewActivation, ActivationShowsAHiddenTargetAndUnboundViewsDoNothing) {
  TestPage t;
  QVLayer *frame = t.Add(QVKIND_FRAME_FOLDER);
  frame->SetVisibility(0);
  LifeView view;
  // Must return before it looks for a page or layers, since there is no handler yet.
  view.OnActivate(1);  // unbound
  view.AttachDocHandler(t.handler);
  view.SetTarget(frame);
  view.OnActivate(1);
  EXPECT_TRUE(frame->IsVisibility());
}

TEST(PageViewEvents, EachEventReachesWhatItChanges) {
  TestPage t;
  QVLayer *one = t.Add(QVKIND_RASTER_V3);
  LifeView view;
  view.AttachDocHandler(t.handler);
  // Counts how often an event reaches the ruler manager's slot, in place of the real
  // synchronising.
  struct Rulers : CRulerControlMng {
    int told = 0;
    int Sync(CPageView *) override { return ++told, -1; }
  };
  auto *rulers = new Rulers;
  // The slot owns the object now; the local pointer is good only while the slot keeps it.
  view.SetControlLayer(PAGEVIEW_CONTROL_RULER_MANAGER, rulers);

  for (int type : {13, 14}) view.OnEvent(type, 0, nullptr);
  // One notice for each of the two ruler events.
  EXPECT_EQ(rulers->told, 2);
  EXPECT_EQ(view.GetDisplayLayers(), nullptr);  // rulers alone rebuild nothing
  // The layer array event builds both display arrays, which had been null until now.
  view.OnEvent(8, 0, nullptr);
  ASSERT_NE(view.GetDisplayLayers(), nullptr);
  ASSERT_NE(view.GetCurrentDisplayLayers(), nullptr);
  EXPECT_EQ(view.GetDisplayLayers()->GetCount(), t.Layers().GetCount());
  rulers->told = 0;
  view.OnEvent(7, 0, nullptr);
  // Only a lower limit, unlike the exact count for the two ruler events above.
  EXPECT_GE(rulers->told, 1);
  EXPECT_EQ(view.GetDisplayLayers()->GetCount(), t.Layers().GetCount());

  // The selection tool's pick is cleared by a tool change and by a page change.
  for (int type : {4, 26}) {
    t.page->AddSLToolSelect(one);
    // The value matters only to the tool change, as the new tool's id; the page change does not
    // look at it.
    view.OnEvent(type, 0x48414E44 /* 'HAND' */, nullptr);
    EXPECT_FALSE(t.page->IsSLToolSelect()) << type;
  }
  view.codes.clear();
  view.OnEvent(99, 0, nullptr);
  EXPECT_TRUE(view.codes.empty());
}

// ---- control dispatch

struct Dispatch {
  TestPage t;
  LifeView view;
  ControlLog log;
  // Borrowed pointers, indexed by slot; the view owns the recorders and deletes them with its
  // slots.
  std::vector<RecordingControl *> c;
  explicit Dispatch(int withWindow = 0) : t(300, 400, 1, withWindow) {
    view.AttachDocHandler(t.handler);
    if (withWindow) {
      const RECT r{0, 0, 200, 150};
      view.Create(nullptr, &r);
    }
    c = FillWithRecorders(view, log);
    // Off unless a test turns it on, so that the gate depends on the option bits and presses pass
    // this slot by.
    c[PAGEVIEW_CONTROL_RULER_MANIPULATOR]->active = 0;
  }
  // The page point the controls are handed for a window point.
  std::string At(int x, int y) {
    // Uses the view's own conversion, so the expected text follows whatever scale and scroll
    // position the view has.
    const UCPoint p = view.ControlPoint(UCPoint(x, y));
    return std::to_string(p.x) + "," + std::to_string(p.y);
  }
};

TEST(PageViewControls, TheFirstActiveTakerCapturesThePressInPagePoints) {
  Dispatch d(1);
  // Needed to make window and page points differ. If they were equal, the test could not tell
  // which of them the controls were handed, and the assertion below guards that.
  d.view.SetScaleValue(8192);
  ASSERT_NE(d.At(40, 60), "40,60");
  d.c[1]->active = 0;
  // Slot 1 would take the press but is inactive, so it is not asked. Slot 0 is asked and refuses,
  // slot 3 takes it, and slot 5 is never reached.
  d.c[1]->takesPress = 1;
  d.c[3]->takesPress = 1;
  d.c[5]->takesPress = 1;
  EXPECT_EQ(d.view.ControlsPress(UCPoint(40, 60)), 1);
  EXPECT_EQ(d.view.GetCapturedControl(), 3);
  const std::string at = d.At(40, 60);
  EXPECT_EQ(d.log.calls, (std::vector<std::string>{"c0 press " + at, "c3 press " + at}));

  d.log.calls.clear();
  d.c[3]->takesPress = 0;
  d.c[5]->takesPress = 0;
  EXPECT_EQ(d.view.ControlsSecondPress(UCPoint(1, 1)), 0);
  // The capture from the first press is gone although no control took the second.
  EXPECT_EQ(d.view.GetCapturedControl(), -1);
  // Ten slots less slot 1 and the manipulator's slot 2.
  EXPECT_EQ(d.log.calls.size(), 8u);  // all but the inactive ones
  EXPECT_EQ(d.log.calls[0], "c0 second " + d.At(1, 1));

  // Hovers and keys ask the inactive ones too; each control checks for itself.
  d.log.calls.clear();
  // Slot 1 is still inactive and takes the hover all the same; the asking stops there.
  d.c[1]->takesHover = 1;
  CResourceID cursor;
  EXPECT_EQ(d.view.ControlsMove(UCPoint(2, 3), 1, cursor), 1);
  EXPECT_EQ(d.log.calls, (std::vector<std::string>{"c0 hover busy " + d.At(2, 3), "c1 hover busy " + d.At(2, 3)}));
  d.log.calls.clear();
  d.c[2]->takesKey = 1;
  EXPECT_EQ(d.view.ControlsKey(VK_UP, 0), 1);
  EXPECT_EQ(d.log.calls, (std::vector<std::string>{"c0 key 38,0", "c1 key 38,0", "c2 key 38,0"}));
  d.log.calls.clear();
  // 0x2E is 46 and lies past the last arrow key, 40.
  EXPECT_EQ(d.view.ControlsKey(0x2E, 1), 0);  // only the arrows reach controls
  EXPECT_TRUE(d.log.calls.empty());
  d.view.Close();
}

TEST(PageViewControls, TheGateOpensByAnOptionBitOrAnActiveManipulatorAndNeverWhileBusy) {
  struct Case {
    uint32_t flags;
    int active;
    int busy;
    int taken;
  } cases[] = {{0x100, 0, 0, 1}, {0, 0, 0, 0}, {0, 1, 0, 1}, {0x1, 0, 0, 1}, {0x1, 1, 1, 0}};
  for (const Case &k : cases) {
    SCOPED_TRACE(::testing::Message() << k.flags << " " << k.active << " " << k.busy);
    Dispatch d;
    d.view.SetViewFlags(k.flags);
    d.view.SetBusy(k.busy);
    d.c[PAGEVIEW_CONTROL_RULER_MANIPULATOR]->active = k.active;
    d.c[0]->takesPress = 1;
    d.c[0]->takesKey = 1;
    d.c[0]->takesHover = 1;
    CResourceID cursor;
    QVBitmap overlay;
    overlay.Create(4, 4, 32);
    EXPECT_EQ(d.view.ControlsPress(UCPoint(0, 0)), k.taken);
    EXPECT_EQ(d.view.OnCapturedControlMove(UCPoint(1, 1)), 0);
    // Ends the capture made by the press, so that the second press starts without one.
    EXPECT_EQ(d.view.OnCapturedControlRelease(UCPoint(1, 1)), 0);
    EXPECT_EQ(d.view.ControlsSecondPress(UCPoint(0, 0)), k.taken);
    // When the gate is open, slot 0 holds the second press and is asked as the captured control.
    // When it is shut, nothing was captured and the answer comes from the gate.
    EXPECT_EQ(d.view.ControlsMove(UCPoint(0, 0), 0, cursor), k.taken);
    EXPECT_EQ(d.view.ControlsKey(VK_LEFT, 1), k.taken);
    // Cleared so that only the drawing is counted: ten calls, one for each slot, whether its
    // control is active or not.
    d.log.calls.clear();
    EXPECT_EQ(d.view.RenderControls(&overlay, UCRect(0, 0, 4, 4)), k.taken);
    EXPECT_EQ(d.log.calls.size(), k.taken ? 10u : 0u);
  }
}

TEST(PageViewControls, DragAndReleaseGoOnlyToTheCapturedControl) {
  Dispatch d(1);
  CResourceID cursor;
  // Nothing captured: neither drag nor release reaches a control.
  EXPECT_EQ(d.view.OnCapturedControlMove(UCPoint(3, 3)), 0);
  EXPECT_EQ(d.view.OnCapturedControlRelease(UCPoint(3, 3)), 0);
  EXPECT_TRUE(d.log.calls.empty());

  for (RecordingControl *c : d.c) c->takesDrag = 1;
  // Turned on because an inactive control would not be offered the press and could not capture it.
  d.c[2]->active = 1;
  d.c[2]->takesPress = 1;
  ASSERT_EQ(d.view.ControlsPress(UCPoint(10, 10)), 1);
  d.log.calls.clear();
  // The captured control declines the hover, and its 0 must be passed on without asking another
  // control.
  d.c[2]->takesHover = 0;
  EXPECT_EQ(d.view.ControlsMove(UCPoint(11, 12), 1, cursor), 0);  // the captured one's own answer
  // A drag reaches the control as two calls at the same point, first the drag and then a busy
  // hover, as the log below shows.
  EXPECT_EQ(d.view.OnCapturedControlMove(UCPoint(13, 14)), 1);
  d.c[2]->releaseAnswer = 5;
  // The control's answer comes back unchanged, and the release ends the capture; a second release
  // then finds no control and gives 0.
  EXPECT_EQ(d.view.OnCapturedControlRelease(UCPoint(12, 12)), 5);
  EXPECT_EQ(d.log.calls, (std::vector<std::string>{"c2 hover busy " + d.At(11, 12), "c2 drag " + d.At(13, 14),
                                                   "c2 hover busy " + d.At(13, 14), "c2 release " + d.At(12, 12)}));
  EXPECT_EQ(d.view.GetCapturedControl(), -1);
  EXPECT_EQ(d.view.OnCapturedControlRelease(UCPoint(12, 12)), 0);

  d.log.calls.clear();
  // The window now has the mouse while no control holds a press, so hovers are withheld even from
  // slot 0, which would take them. After ReleaseCapture the same move gets through.
  SetCapture(d.view);
  d.c[0]->takesHover = 1;
  EXPECT_EQ(d.view.ControlsMove(UCPoint(1, 1), 0, cursor), 0);
  EXPECT_TRUE(d.log.calls.empty());
  ReleaseCapture();
  EXPECT_EQ(d.view.ControlsMove(UCPoint(1, 1), 0, cursor), 1);
  d.view.Close();
}

TEST(PageViewControls, ControlsDrawPlainOrBlendedByTheBaseImage) {
  struct Case {
    int base;  // 0 none, 1 of the overlay's size, 2 of another size
    const char *drawn;
  } cases[] = {{0, "c0 render"}, {1, "c0 blend"}, {2, "c0 render"}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.base);
    Dispatch d;
    QVBitmap overlay;
    overlay.Create(8, 8, 32);
    if (k.base) {
      d.view.baseImage = new QVBitmap;
      // One pixel more in width is enough to rule out blending: 9 x 8 against the overlay's 8 x 8.
      d.view.baseImage->Create(k.base == 1 ? 8 : 9, 8, 32);
    }
    EXPECT_EQ(d.view.RenderControls(&overlay, UCRect(0, 0, 8, 8)), 1);
    // All ten recorders draw in each case; the choice between plain and blended is made once for
    // the whole pass, so looking at the first is enough.
    ASSERT_EQ(d.log.calls.size(), 10u);
    EXPECT_EQ(d.log.calls[0], k.drawn);
  }
}

TEST(PageViewControls, TheMadeControlsAreLayersOutsideThePageAndTheSpareSlotsStayInert) {
  TestPage t;
  LifeView view;
  view.AttachDocHandler(t.handler);
  // Ten option bits on, so the gate is open and the answers below come from the controls
  // themselves.
  view.SetViewFlags(0x3FF);
  for (int i = 0; i < PAGEVIEW_CONTROL_COUNT; ++i) {
    CBitmapControl *c = view.GetControlLayer(i);
    EXPECT_EQ(c->GetPrintability(), 3u) << i;
    EXPECT_EQ(c->GetLayerType(), 0u) << i;
    // The controls are layers by class, but they must never turn up in the page's own layer array.
    EXPECT_FALSE(t.Layers().IsContainLayer(c)) << i;
  }
  CBitmapControl *spare = view.GetControlLayer(PAGEVIEW_CONTROL_BITMAP);
  CBitmapControl *lightning = view.GetControlLayer(PAGEVIEW_CONTROL_LIGHTNING);
  // The 3D layout control takes the pointer only on a 3D layout, which this page has not.
  EXPECT_EQ(spare->IsActive(&view), 0);
  // Takes bit 0x200 away again, after which the lightning control has to be inactive.
  view.SetViewFlags(0x1FF);
  EXPECT_EQ(lightning->IsActive(&view), 0);
  CResourceID cursor;
  // The calls go straight to the controls, past the gate and the IsActive test, so they must
  // decline by themselves and leave the cursor unset.
  for (CBitmapControl *c : {spare, lightning}) {
    EXPECT_EQ(c->OnPress(UCPoint(5, 5), &view), 0);
    EXPECT_EQ(c->OnDoublePress(UCPoint(5, 5), &view), 0);
    EXPECT_EQ(c->OnDrag(UCPoint(5, 5), &view), 0);
    EXPECT_EQ(c->OnRelease(UCPoint(5, 5), &view), 0);
    EXPECT_EQ(c->OnHover(UCPoint(5, 5), 0, &cursor, &view), 0);
    EXPECT_EQ(c->OnKey(VK_LEFT, 1, &view), 0);
    EXPECT_FALSE(cursor.IsValid());
  }
  // Nothing takes a press on an empty page: it goes to the tool.
  EXPECT_EQ(view.ControlsPress(UCPoint(5, 5)), 0);
  // A press nobody takes must not leave a capture behind, or the following moves would go to a
  // control instead of the tool.
  EXPECT_EQ(view.GetCapturedControl(), -1);
}

}  // namespace
