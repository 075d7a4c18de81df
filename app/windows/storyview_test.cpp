/*
 * Checks the story view's layout, clicks, drags and painting, then the thumbnail scaler and the
 * text of the page information pane. Layout, scaler and text are tested by direct calls on a
 * document or pixel array, without a window. The other tests put a view into a popup host, send it
 * mouse messages and read the selection back from the document's entries. The drag test adds a
 * second window that logs what it is offered. The painting test lets the thumbnail worker finish
 * and dispatches its posted messages before it looks at a pixel.
 */
#include "app/windows/storyview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/windows/dropserver.h"
#include "app/windows/storydochandler.h"
#include "app/windows/testsupport/storytest.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

class Host : public CBaseWindow {
 public:
  // Create runs inside the constructor, so virtual calls resolve to Host's overrides even for a
  // derived class. The class name therefore comes in as an argument, and cls_ is set before Create
  // can ask for it. Only the pointer is kept, so the string must outlive the window.
  explicit Host(RECT where, const char *cls = "QvStoryTestHost") : cls_(cls) { Create(nullptr, &where); }
  void GetWndClassName(UCString &name) override { name = cls_; }

 protected:
  // A popup has no caption or border, so the client area is the whole rectangle and client points
  // differ from screen points only by its origin.
  int CreateWindowHandle(HWND, const RECT *rect) override {
    return UCWWindowImplT<UCWindow>::Create(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, "host", rect->left, rect->top,
                                            rect->right - rect->left, rect->bottom - rect->top);
  }
  const char *cls_;
};

// The story is declared first and so destroyed last: its temporary folder and core library
// instance outlast the host.
struct Viewed {
  QvTestStory story;
  CStoryDocHandler *handler = new CStoryDocHandler;
  Host host{RECT{0, 0, 400, 300}};
  CStoryView *view = new CStoryView;
  explicit Viewed(const std::vector<int> &entries) : story(entries, 0) {
    // Release hands the document to the handler, so the story no longer deletes it. The story's
    // folder stays usable for writing thumbnails.
    handler->SetDocument(story.Release());
    view->SetDocHandler(handler, host);
    host.AddChildWindow(view);
    host.MoveChildWindow(view, RECT{0, 0, 400, 300});
    view->Update(0, nullptr);
  }
  // Drops only the reference taken by creating the handler; the view holds a counted one of its
  // own.
  ~Viewed() { handler->Release(); }
  QVStoryDocument &doc() { return *handler->GetStoryDocument(); }
  void click(int entry, int key = 0) {
    const RECT &b = cellOf(entry).box;
    // The mouse messages carry no MK_ flags, so Shift or Ctrl reaches the view only through the
    // injected key state, held down over both press and release.
    if (key) winInjectKey(key, true);
    SendMessageA(*view, WM_LBUTTONDOWN, 0, MAKELPARAM(b.left + 5, b.top + 5));
    SendMessageA(*view, WM_LBUTTONUP, 0, MAKELPARAM(b.left + 5, b.top + 5));
    if (key) winInjectKey(key, false);
  }
  const CStoryView::Cell &cellOf(int entry) {
    for (const CStoryView::Cell &c : view->GetCells())
      if (c.index == entry) return c;
    // Static because a reference is returned. An unknown entry gives an empty box at 0,0, and a
    // click on it falls at 5,5, inside the margin of 8.
    static CStoryView::Cell none{};
    return none;
  }
  std::vector<int> selected() {
    std::vector<int> out;
    for (int i = 0; i < doc().GetLayerCount(0); ++i)
      if (doc().GetLayer(i)->IsSelected()) out.push_back(i);
    return out;
  }
};

// The part of a cell that the layout tables compare; the right and bottom edges and the number's
// rectangle are left out.
struct Placed {
  int left, top, page, pages;
};

std::vector<Placed> placed(const QVStoryDocument &doc, int width, int fit, CStoryView::Layout *layout = nullptr) {
  std::vector<CStoryView::Cell> cells;
  CStoryView::Layout l = CStoryView::LayoutCells(doc, width, fit, cells);
  if (layout) *layout = l;
  std::vector<Placed> out;
  for (const CStoryView::Cell &c : cells) out.push_back(Placed{c.box.left, c.box.top, c.page, c.pages});
  return out;
}

// EXPECT_EQ on vectors needs this comparison, and the stream operator below makes a failed case
// readable.
bool operator==(const Placed &a, const Placed &b) {
  return a.left == b.left && a.top == b.top && a.page == b.page && a.pages == b.pages;
}

std::ostream &operator<<(std::ostream &os, const Placed &p) {
  return os << "{" << p.left << "," << p.top << " p" << p.page << "x" << p.pages << "}";
}

TEST(StoryView, CellsFollowPagesSidesAndBinding) {
  const int m = CStoryView::kMargin, w = CStoryView::kSlotWidth;
  // 30 x 40 mm pages: a box 96 high, rows 96 + 16 + 8 apart; 4 pages to a row at this width.
  const int width = 2 * m + 4 * w + 10, row = 96 + CStoryView::kNumberHeight + CStoryView::kGap;
  // With the header's constants m is 8, w 72, width 314 and row 124. Ending and start work
  // together: start 1 skips the first slot of a left-bound story, but in a right-bound one page 1
  // takes the rightmost slot, at 8 + 3 * 72 = 224.
  struct Case {
    const char *what;
    std::vector<int> entries;
    int ending, start, imposition;
    std::vector<Placed> cells;
  } cases[] = {
      {"left-bound singles", {1, 1, 1, 1, 1}, 0, 0, 0,
       {{m, m, 1, 1}, {m + w, m, 2, 1}, {m + 2 * w, m, 3, 1}, {m + 3 * w, m, 4, 1}, {m, m + row, 5, 1}}},
      {"a spread twice as wide", {1, 0, 1}, 0, 0, 0, {{m, m, 1, 1}, {m + w, m, 2, 2}, {m + 3 * w, m, 4, 1}}},
      {"a spread does not break over rows", {1, 1, 1, 0}, 0, 0, 0,
       {{m, m, 1, 1}, {m + w, m, 2, 1}, {m + 2 * w, m, 3, 1}, {m, m + row, 4, 2}}},
      {"right-bound runs right to left", {1, 1, 0}, 1, 1, 0,
       {{m + 3 * w, m, 1, 1}, {m + 2 * w, m, 2, 1}, {m, m, 3, 2}}},
      {"a first page on the second side leaves a slot", {1, 1}, 0, 1, 0, {{m + w, m, 1, 1}, {m + 2 * w, m, 2, 1}}},
      {"imposition blanks take a slot without a number", {-1, 1, 1, -1}, 0, 0, 1,
       {{m, m, 0, 1}, {m + w, m, 1, 1}, {m + 2 * w, m, 2, 1}, {m + 3 * w, m, 0, 1}}},
  };
  for (Case &c : cases) {
    QvTestStory story(c.entries, 0);
    story.doc->SetPageEnding(c.ending);
    story.doc->SetPageStart(c.start);
    if (c.imposition) story.doc->SetPageView(1);
    CStoryView::Layout l;
    EXPECT_EQ(placed(*story.doc, width, 0, &l), c.cells) << c.what;
    EXPECT_EQ(l.columns, 4) << c.what;
    EXPECT_EQ(l.boxHeight, 96) << c.what;
  }
  // Blank entries of the normal view are not shown; the fit mode puts two pages to a row over the width.
  QvTestStory story({1, -1, 1, 1}, 0);
  story.doc->SetPageEnding(0);
  story.doc->SetPageStart(0);
  CStoryView::Layout l;
  // Two slots share 216 - 2 * 8 = 200, so each is 100 wide. The height keeps the page's 30 to 40
  // proportion: 100 * 40 / 30 gives 133 after truncation.
  const std::vector<Placed> fitted = placed(*story.doc, 216, 1, &l);
  EXPECT_EQ(l.slotWidth, 100);
  EXPECT_EQ(l.columns, 2);
  EXPECT_EQ(fitted, (std::vector<Placed>{{m, m, 1, 1}, {m + 100, m, 2, 1}, {m, m + 133 + CStoryView::kNumberHeight + CStoryView::kGap, 3, 1}}));
}

TEST(StoryView, ClicksSelectExtendWithShiftAndToggleWithCtrl) {
  Viewed v({1, 1, 1, 1, 1});
  v.click(1);
  EXPECT_EQ(v.selected(), (std::vector<int>{1}));
  EXPECT_TRUE(v.doc().GetLayer(1)->IsCurrent());
  // The range starts at entry 1, made current by the plain click, and takes in entry 2 on its way
  // to 3.
  v.click(3, VK_SHIFT);
  EXPECT_EQ(v.selected(), (std::vector<int>{1, 2, 3}));
  v.click(2, VK_CONTROL);
  EXPECT_EQ(v.selected(), (std::vector<int>{1, 3}));
  v.click(4);
  EXPECT_EQ(v.selected(), (std::vector<int>{4}));
  // Outside every cell nothing changes.
  SendMessageA(*v.view, WM_LBUTTONDOWN, 0, MAKELPARAM(2, 299));
  // The press at x 2 is left of the margin, where no slot can begin.
  EXPECT_EQ(v.selected(), (std::vector<int>{4}));
}

// Accepts whatever it is offered and logs each call as text, so that kind, phase and order are
// compared at once: "over3.1" is kind 3, phase 1.
class DropTarget : public Host, public CDropServer {
 public:
  explicit DropTarget(RECT where) : Host(where, "QvStoryDropTarget") {}
  int DragOver(int kind, int phase, UCPoint, void *, void *source) override {
    log.push_back("over" + std::to_string(kind) + "." + std::to_string(phase));
    lastSource = source;
    return 1;
  }
  int Drop(int kind, UCPoint, void *data, void *source) override {
    log.push_back("drop" + std::to_string(kind));
    lastSource = source;
    lastData = reinterpret_cast<intptr_t>(data);
    return 1;
  }
  std::vector<std::string> log;
  void *lastSource = nullptr;
  intptr_t lastData = -1;
};

// The provider is a plain function without a context argument, so the window it reports is passed
// through this global, set before the provider is installed.
HWND g_target = nullptr;
int targetOnly(HWND *out, int max) {
  if (max < 1) return 0;
  out[0] = g_target;
  return 1;
}

TEST(StoryView, ADragOfSelectedEntriesOffersKindThree) {
  Viewed v({1, 1, 1});
  DropTarget target(RECT{500, 0, 700, 200});
  g_target = target;
  CBaseWindow::SetDragWindowsProvider(targetOnly);
  v.click(0);
  v.click(1, VK_SHIFT);
  const RECT b = v.cellOf(1).box;
  // A plain press selects the entry alone; with Shift the selection stays for the drag.
  SendMessageA(*v.view, WM_LBUTTONDOWN, 0, MAKELPARAM(b.left + 5, b.top + 5));
  EXPECT_EQ(v.selected(), (std::vector<int>{1}));
  // Entry 1 is current after the plain press, so this selects 0 and 1 again for the drag.
  v.click(0, VK_SHIFT);
  winInjectKey(VK_SHIFT, true);
  SendMessageA(*v.view, WM_LBUTTONDOWN, MK_SHIFT, MAKELPARAM(b.left + 5, b.top + 5));
  winInjectKey(VK_SHIFT, false);
  SendMessageA(*v.view, WM_MOUSEMOVE, 0, MAKELPARAM(b.left + 6, b.top + 5));  // too short for a drag
  EXPECT_TRUE(target.log.empty());
  // View and host both sit at the screen's origin, so this client point is also screen point
  // 550,50, inside the target's 500 to 700.
  SendMessageA(*v.view, WM_MOUSEMOVE, 0, MAKELPARAM(550, 50));
  SendMessageA(*v.view, WM_MOUSEMOVE, 0, MAKELPARAM(560, 50));
  SendMessageA(*v.view, WM_LBUTTONUP, 0, MAKELPARAM(560, 50));
  // Reset while the target still exists; left installed, the provider would offer later drags a
  // destroyed window.
  CBaseWindow::SetDragWindowsProvider(nullptr);
  EXPECT_EQ(target.log, (std::vector<std::string>{"over3.1", "over3.3", "drop3"}));
  EXPECT_EQ(target.lastSource, static_cast<void *>(v.view));
  EXPECT_EQ(v.selected(), (std::vector<int>{0, 1}));
}

TEST(StoryView, TombowFitAndThumbnailsRepaintWithoutLosingTheLayout) {
  Viewed v({1, 0});
  v.story.Thumbnail(v.doc().GetLayer(0), 0x0000FF);
  v.handler->AddStoryView(*v.view);
  v.handler->RestartThumbnailLoader();
  // Waiting for the worker puts its messages in the queue before the loop counts them. One is
  // expected, as only entry 0 has a thumbnail file.
  v.handler->GetThumbnailLoader()->Join();
  MSG m;
  int ready = 0;
  while (PeekMessageA(&m, *v.view, QV_STORY_THUMBNAIL_READY, QV_STORY_THUMBNAIL_READY, PM_REMOVE)) {
    DispatchMessageA(&m);
    ++ready;
  }
  EXPECT_EQ(ready, 1);
  v.view->SetShowTombow(1, 1);
  EXPECT_EQ(v.view->IsShowTombow(), 1);
  // Paints at once, so the surface read next shows the thumbnail.
  UpdateWindow(v.host);
  WinSurfacePixels shown;
  ASSERT_TRUE(winDriverSurface(v.host, &shown));
  const RECT b = v.cellOf(0).box;
  const uint32_t centre = shown.pixels[(b.top + b.bottom) / 2 * shown.stride + (b.left + b.right) / 2] & 0xFFFFFF;
  // JPEG shifts colours slightly, so only the top four bits of each channel count: 0xFE0000 passes
  // as 0xF00000.
  EXPECT_EQ(centre & 0xF0F0F0, 0xF00000u & 0xF0F0F0) << std::hex << centre;  // red, stored blue first
  v.view->SetFitMode(1);
  EXPECT_EQ(v.view->IsFitMode(), 1);
  EXPECT_EQ(v.cellOf(0).box.right - v.cellOf(0).box.left, (400 - 2 * CStoryView::kMargin) / 2);
}

TEST(StoryView, ScalingKeepsFlatColourAndAveragesWhenSmooth) {
  // Two columns, black and white, shrunk to one pixel.
  const uint32_t src[4] = {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF};
  uint32_t out = 0;
  qvScaleThumbnail(src, 2, 2, &out, 1, 1, 0);
  EXPECT_EQ(out, 0x000000u);
  qvScaleThumbnail(src, 2, 2, &out, 1, 1, 1);
  // The mean of 0, 255, 0 and 255 is 127.5, which must round up to 128, or 0x80; truncation would
  // give 0x7F.
  EXPECT_EQ(out, 0x808080u);
  uint32_t big[16];
  // When enlarging, each target pixel covers part of a single source pixel, so averaging mixes
  // nothing and the corners stay pure.
  qvScaleThumbnail(src, 2, 2, big, 4, 4, 1);
  EXPECT_EQ(big[0], 0u);
  EXPECT_EQ(big[3], 0xFFFFFFu);
}

TEST(PageInfoPane, DescribesTheFirstSelectedPage) {
  QvTestStory story({1, 0, 1}, 0);
  std::vector<UCString> lines;
  CPageInfoPane::GetLines(*story.doc, lines);
  EXPECT_TRUE(lines.empty());
  story.doc->GetLayer(1)->Select(1);
  story.doc->GetLayer(1)->SetMemo("first", 0);
  story.doc->GetLayer(1)->SetMemo("sheet", 1);
  story.Page(story.doc->GetLayer(1));
  CPageInfoPane::GetLines(*story.doc, lines);
  ASSERT_EQ(lines.size(), 8u);
  // Entry 0 is page 1, so the spread after it carries pages 2 and 3.
  EXPECT_STREQ(lines[0].GetStr(), "2-3");
  EXPECT_STREQ(lines[5].GetStr(), "150 dpi");
  EXPECT_EQ(lines[6].GetLength(), 16);  // "yyyy/mm/dd hh:mm"
  EXPECT_STREQ(lines[7].GetStr(), "first");
  story.doc->SetPageView(1);  // clears the marks
  // Without a new selection the list would be empty and index 7 out of range.
  story.doc->GetLayer(1)->Select(1);
  CPageInfoPane::GetLines(*story.doc, lines);
  EXPECT_STREQ(lines[7].GetStr(), "sheet");
}

}  // namespace
