/*
 * Lays out pane views in a real palette window and checks the measured windows and the order of
 * the panes. The fixture's palette hosts the container: Fill makes the views and a state list to
 * match, ApplyLayout arranges them, and the tests read the client area, captions and strip back.
 * The list reaches the container only while useStates is set. The drag test also feeds queued
 * cursor input to the container's polling loop. The tests after the fixture's need no palette:
 * they use a bare container or plain windows.
 */
#include "app/palettes/panecontainer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/controls/captionctrl.h"
#include "app/controls/tabctrl.h"
#include "app/palettes/panecontainerpopup.h"
#include "app/tools/tooltable.h"
#include "app/windows/palettewindow.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/pref/ucregkey.h"
#include "platform/res/qvres.h"
#include "platform/win/windriver.h"

namespace {

constexpr int kFilledPane = 64003;  // one visible text 4..16 dialog units down
constexpr int kEmptyPane = 775;     // no children

class TestPane : public CWPaneViewDlg {
 public:
  explicit TestPane(int templateId) : m_template(templateId) { SetModule(qvResGetModule()); }
  int GetTemplateID() override { return m_template; }

 private:
  int m_template;
};

class TestPalette : public CPaneContainerPalette {
 public:
  TestPalette() : CPaneContainerPalette(ToolFourCC("TEST"), "TestPanes") {}
  void GetWndClassName(UCString &name) override { name = "QvTestPanePalette"; }
  // Null makes the container keep its own order with nothing folded, so a test must set useStates
  // before its changes to the list count.
  UCTArray<PANEVIEWSTATE> *GetPaneViewStates() override { return useStates ? &states : nullptr; }
  UCTArray<PANEVIEWSTATE> states;
  bool useStates = false;
};

struct PaneSpec {
  const char *kind;
  const char *title;
  int templateId;
};

// A client rectangle starts at 0,0, so its right and bottom are the width and height.
SIZE clientOf(HWND h) {
  RECT c;
  GetClientRect(h, &c);
  return SIZE{c.right, c.bottom};
}

class PaneContainer : public ::testing::Test {
 protected:
  void SetUp() override {
    const RECT place{100, 100, 400, 300};
    palette.Create(nullptr, &place);
    ASSERT_TRUE(palette.IsCreated());
  }
  void TearDown() override { winDriverClearPolledInput(); }

  CPaneContainer &container() { return palette.GetContainer(); }
  // The panes, made as modeless children of the palette and added in the mode.
  void Fill(int mode, const std::vector<PaneSpec> &panes) {
    // The old panes go before the mode changes, because a change of mode adds the present panes
    // again.
    container().DestroyAllPanes();
    palette.SetViewMode(mode);
    palette.states.SetSize(0);
    for (const PaneSpec &p : panes) {
      auto *view = new TestPane(p.templateId);
      ASSERT_TRUE(view->Create(palette));
      ::PANEINFO desc{};
      // The cast needs each kind to be a literal of four letters and its terminator, five chars in
      // all.
      desc.kind = ToolFourCC(*reinterpret_cast<const char(*)[5]>(p.kind));
      desc.style = 3;
      // The descriptor starts zeroed and the last byte is left out of the copy, so a title that is
      // too long is cut but still terminated.
      std::strncpy(desc.title, p.title, sizeof desc.title - 1);
      container().AddPane(view, desc);
      // One unfolded entry per pane, in the order of the panes; a list that misses a pane would be
      // ignored by the layout.
      palette.states.Add(PANEVIEWSTATE{desc.kind, 0});
    }
  }
  // The height comes from dialog units and so from the font, hence it is measured on a probe
  // instead of written down. The probe is never added to the container and is gone before the
  // panes are made.
  int FilledHeight() {
    TestPane probe(kFilledPane);
    EXPECT_TRUE(probe.Create(palette));
    FitPaneHeight(probe);
    const int h = WindowHeight(probe);
    probe.Destroy();
    return h;
  }

  TestPalette palette;
};

TEST_F(PaneContainer, TheHostsClientAreaFollowsThePanesInEveryMode) {
  const int filled = FilledHeight();
  ASSERT_GT(filled, 8);
  // Heights add up from the parts: a caption is made only for a titled pane, so A titled over B
  // untitled gives 18 + 2 * filled in mode 1. A pane without children still takes one pixel, which
  // makes 18 + 1 = 19 with a title.
  struct Case {
    int mode;
    std::vector<PaneSpec> panes;
    int height;  // -1: the width is the host's own, the height 0
  } cases[] = {
      {0, {}, -1},
      {1, {}, -1},
      {2, {}, -1},
      {0, {{"AAAA", "", kEmptyPane}}, 1},
      {1, {{"AAAA", "", kEmptyPane}}, 1},
      {1, {{"AAAA", "Titled", kEmptyPane}}, PANE_CAPTION_HEIGHT + 1},
      {2, {{"AAAA", "Titled", kEmptyPane}}, PaneTabStripHeight() + 1},
      {0, {{"AAAA", "A", kFilledPane}, {"BBBB", "B", kFilledPane}}, 2 * filled},
      {1, {{"AAAA", "A", kFilledPane}, {"BBBB", "", kFilledPane}}, PANE_CAPTION_HEIGHT + 2 * filled},
      // Only the selected tab's pane shows; untitled panes stack beside the strip.
      {2, {{"AAAA", "A", kFilledPane}, {"BBBB", "B", kFilledPane}}, PaneTabStripHeight() + filled},
      {2, {{"AAAA", "", kFilledPane}, {"BBBB", "", kFilledPane}}, 2 * filled},
  };
  for (const Case &c : cases) {
    const int widthBefore = clientOf(palette).cx;
    Fill(c.mode, c.panes);
    palette.ApplyLayout();
    const SIZE client = clientOf(palette);
    if (c.height < 0) {
      EXPECT_EQ(client.cx, widthBefore) << c.mode;
      EXPECT_EQ(client.cy, 0) << c.mode;
    } else {
      EXPECT_EQ(client.cy, c.height) << c.mode << " " << c.panes.size();
      // The panes of one case share a template, so the first one's width stands for the widest.
      EXPECT_EQ(client.cx, 0 + [&] {
        RECT r;
        GetWindowRect(*container().GetPaneView(0), &r);
        return r.right - r.left;
      }()) << c.mode;
    }
    // The strip shows in mode 2 exactly when a pane has a title.
    bool titled = false;
    for (const PaneSpec &p : c.panes) titled = titled || p.title[0];
    EXPECT_EQ(container().GetTabCtrl()->IsVisible() != 0, c.mode == 2 && titled) << c.mode;
  }
}

TEST_F(PaneContainer, ShadedAndCollapsedPanesKeepTheirStrip) {
  const int filled = FilledHeight();
  Fill(1, {{"AAAA", "A", kFilledPane}, {"BBBB", "B", kFilledPane}});
  palette.useStates = true;
  palette.states[0].shade = 1;
  palette.ApplyLayout();
  // A keeps its caption and one pixel, B its caption and full height: 18 + 1 + 18 + filled. B's
  // view therefore starts at 37.
  EXPECT_EQ(clientOf(palette).cy, 2 * PANE_CAPTION_HEIGHT + 1 + filled);
  EXPECT_FALSE(IsWindowVisible(*container().GetPaneView(0)));
  EXPECT_TRUE(container().GetPane(0).caption->IsFolded());
  EXPECT_EQ(WindowRectIn(*container().GetPaneView(1), palette).top, 2 * PANE_CAPTION_HEIGHT + 1);
  // A state list that does not name every pane keeps the order and folds nothing.
  palette.states[1].kind = ToolFourCC("ZZZZ");
  palette.ApplyLayout();
  // A's entry still says shaded, but B is no longer named, so the whole list is passed over and
  // both panes stand open.
  EXPECT_EQ(clientOf(palette).cy, 2 * PANE_CAPTION_HEIGHT + 2 * filled);

  palette.useStates = false;
  Fill(2, {{"AAAA", "", kFilledPane}, {"BBBB", "B", kFilledPane}});
  // With the arrow this way the layout hides the selected tab's pane B, while the untitled A stays
  // above the strip.
  container().GetTabCtrl()->SetArrowDirection(1, 0);
  palette.ApplyLayout();
  EXPECT_EQ(clientOf(palette).cy, filled + PaneTabStripHeight());
  EXPECT_FALSE(IsWindowVisible(*container().GetPaneView(1)));
  EXPECT_EQ(container().GetTabCtrl()->GetRect().top, filled);
  // Clicking the selected tab again unfolds the strip.
  CONTROLNOTIFY again{container().GetTabCtrl(), PANE_TAB_ID, 3, 0};
  palette.OnControlNotify(container().GetTabCtrl(), 1, 3, &again);
  // No layout is asked for here: the notice itself has to bring B's height back.
  EXPECT_EQ(clientOf(palette).cy, 2 * filled + PaneTabStripHeight());
}

TEST_F(PaneContainer, TheActiveTabIsChosenOnlyWhenItNamesATab) {
  Fill(2, {{"AAAA", "A", kFilledPane}, {"BBBB", "B", kFilledPane}, {"CCCC", "C", kFilledPane}});
  struct Case {
    // The cases build on each other. 7 names no tab and falls back to the first, while -1 leaves
    // the selection where the case before put it, at 1.
    int active, selected;
  } cases[] = {{2, 2}, {7, 0}, {1, 1}, {-1, 1}};
  for (const Case &c : cases) {
    palette.SetActiveTabIndex(c.active);
    palette.ApplyLayout();
    EXPECT_EQ(container().GetSelectedTab(), c.selected) << c.active;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(IsWindowVisible(*container().GetPaneView(i)) != 0, i == c.selected);
  }
  // The user's choice on the strip becomes the active tab.
  container().GetTabCtrl()->SetCurSel(2, 1);
  EXPECT_EQ(palette.GetActiveTabIndex(), 2);
  EXPECT_TRUE(IsWindowVisible(*container().GetPaneView(2)));
}

TEST_F(PaneContainer, ADraggedCaptionDropsWhereTheCursorLeavesIt) {
  Fill(1, {{"AAAA", "A", kFilledPane}, {"BBBB", "B", kFilledPane}, {"CCCC", "C", kFilledPane}});
  palette.useStates = true;
  palette.ApplyLayout();
  RECT client;
  GetClientRect(palette, &client);
  // The cursor is injected in screen coordinates, so the client rectangle is mapped as its two
  // corner points.
  MapWindowPoints(palette, nullptr, reinterpret_cast<POINT *>(&client), 2);
  const auto order = [&] {
    std::string s;
    // The four letters of a kind are alike here, so the top byte is enough to name the pane.
    for (int i = 0; i < palette.states.GetSize(); ++i) s += static_cast<char>(palette.states[i].kind >> 24);
    return s;
  };
  enum Where { kOwnPlace, kAboveHost, kBelowHost };
  struct Case {
    // A position in the current order, not a fixed pane: after the second case the order is CAB,
    // so dragging 0 below the host moves C and gives ABC again.
    int dragged;
    Where to;
    const char *after;
  } cases[] = {{1, kOwnPlace, "ABC"}, {2, kAboveHost, "CAB"}, {0, kBelowHost, "ABC"}};
  for (const Case &c : cases) {
    palette.ApplyLayout();
    RECT grab;
    container().GetPaneScreenRect(c.dragged, &grab);
    const POINT start{grab.left + 30, grab.top + 5};
    // The grab is 5 pixels into the 18 pixel caption, and the drop in its own place at 8 is still
    // on it.
    const POINT end{grab.left + 30, c.to == kOwnPlace   ? grab.top + 8
                                    : c.to == kAboveHost ? client.top - 50
                                                         : client.bottom + 200};
    winInjectMouseMove(start);
    winInjectMouseButton(VK_LBUTTON, true, start);
    // DragPane does not return before the button is up, so the moves and the release must be
    // queued before the call.
    winDriverQueuePolledInput([end] { winInjectMouseMove(POINT{end.x, end.y - 1}); });
    winDriverQueuePolledInput([end] { winInjectMouseMove(end); });
    winDriverQueuePolledInput([end] { winInjectMouseButton(VK_LBUTTON, false, end); });
    container().DragPane(container().GetPane(c.dragged).caption, &palette.states);
    // Steps the loop did not use must not run into the next case's drag.
    winDriverClearPolledInput();
    EXPECT_EQ(order(), c.after) << c.dragged;
    // The panes stand in the order of the list.
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(container().GetPane(i).desc.kind, palette.states[i].kind);
    // The drag dispatches no messages, so those left waiting are handled before the next case.
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  }
}

TEST(PaneContainerMode, SetViewModeAnswersWhetherItWasAChange) {
  CPaneContainer c;
  struct Case {
    // The answer tells whether the mode asked for differs from the current one, not whether it was
    // kept: 5 answers 1 and the mode stays 1, -1 answers 1 and it stays 2.
    int mode, answer, after;
  } cases[] = {{1, 0, 1}, {5, 1, 1}, {0, 1, 0}, {2, 1, 2}, {-1, 1, 2}};
  for (const Case &k : cases) {
    EXPECT_EQ(c.SetViewMode(k.mode), k.answer) << k.mode;
    EXPECT_EQ(c.GetViewMode(), k.after) << k.mode;
  }
}

TEST(PaneContainerMode, AStoredModeIsTakenOnlyAtZeroToTwo) {
  UCTestFolder dir;
  const UCFilePath root(dir.Path().c_str());
  struct Case {
    uint16_t stored;
    int after;
  } cases[] = {{0, 0}, {2, 2}, {3, 1}, {0xFFFF, 1}};
  for (const Case &k : cases) {
    {
      // The writing key goes out of scope before the same path is opened for reading.
      UCRegKey key;
      ASSERT_TRUE(key.Open(root, "Data\\Panes", UCRegKey::kWrite));
      key.SetValue(k.stored, "ViewMode");
    }
    // A new container starts in mode 1, which is what the refused values 3 and 0xFFFF leave in
    // place.
    CPaneContainer c;
    UCRegKey key;
    ASSERT_TRUE(key.Open(root, "Data\\Panes", UCRegKey::kRead));
    c.LoadViewMode(key);
    EXPECT_EQ(c.GetViewMode(), k.after) << k.stored;
  }
}

TEST(PaneWindows, FitsDescendantsAndPositions) {
  HWND top = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 50, 50, top, nullptr, nullptr, nullptr);
  HWND grandchild = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 5, 5, child, nullptr, nullptr, nullptr);
  EXPECT_EQ(IsDescendantWindow(top, child), 1);
  EXPECT_EQ(IsDescendantWindow(top, grandchild), 1);
  EXPECT_EQ(IsDescendantWindow(child, top), 0);
  // A window does not count as its own descendant.
  EXPECT_EQ(IsDescendantWindow(top, top), 0);
  SetPanePosition(child, 7, 9);
  RECT r = WindowRectIn(child, top);
  EXPECT_EQ(r.left, 7);
  EXPECT_EQ(r.top, 9);
  // Positioning moves the pane and leaves its size alone.
  EXPECT_EQ(r.right - r.left, 50);
  DestroyWindow(top);
}

}  // namespace
