// The assistant's layer lists over a real page window of a running application.
#include "app/assistant/easylayerview.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/history/domanager.h"
#include "app/materials/browseitem.h"
#include "app/materials/itemlink.h"
#include "app/materials/testsupport/materialtree.h"
#include "app/shell/testsupport/apphost.h"
#include "app/windows/pagedochandler.h"
#include "app/view/pageeditview.h"
#include "app/windows/testsupport/newpagewindow.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrasterv3layer.h"

namespace easylayerview_test {

// The page window the host asks for is a CPageWindowObject, the same concrete type under which
// WithLists holds the window it opens.
class ListApp : public HostApp {
 public:
  CPageWindow *NewPageWindow() override { return new CPageWindowObject; }
};

// Counts the layer settings it is asked to open instead of opening the dialog.
class CountingLayerView : public CEasyLayerViewObject {
 public:
  // Several cases of the double-click test share one view, so that test sets the count back to 0
  // before it sends the click.
  int settingsOpened = 0;
  // A modal dialog would wait for input while the test is still inside SendMessage. The returned
  // count is at least 1, so the caller sees a nonzero result.
  int OpenLayerSettings() override { return ++settingsOpened; }
};

// The index is the list mode, 0 to 4, and isn't checked. Indexing yields the base type; the
// double-click test casts back to CountingLayerView to reach the counter, which holds because the
// elements are of that type.
struct Views {
  CountingLayerView list[CEasyLayerView::kModeCount];
  CEasyLayerView &operator[](int mode) { return list[mode]; }
};

// Runs the body with a page window open (its own layers removed) and one list per mode, 200 x 100.
void WithLists(const std::function<void(ListApp &, CPageWindow *, QVPageDocument &, Views &)> &body) {
  // Declared before the application, so it is destroyed after it.
  ShellHome home;
  ListApp app;
  app.body = [&](HostApp &) {
    // The window can be made only once the application runs, so the whole setup sits in this
    // callback. An ASSERT that fails here leaves the callback alone, not WithLists.
    CPageWindowObject *window = NewTestPageWindow(300, 400, 600);
    ASSERT_TRUE(window);
    QVPageDocument &page = *window->GetPageDocument();
    QVLayerArray &layers = *page.GetLayerArray();
    // The current layer is cleared before the layers are deleted, so that the array isn't left
    // with a deleted layer as its current one. The rename test keeps the same order.
    layers.SetCurrentLayer(nullptr, 0, 1);
    while (layers.GetCount() > 0) layers.SimpleDelete(0, 1);
    {
      // The inner block ends the views' lives before DeleteWindow takes away the window and page
      // whose layers they list.
      Views views;
      for (int mode = 0; mode < CEasyLayerView::kModeCount; ++mode) {
        views[mode].SetListMode(mode);
        // With rows of 23 pixels, a height of 100 holds four whole rows and 8 pixels of a fifth.
        // The scrolling and pixel tests count on this size unless they resize the view first.
        const RECT r{0, 0, 200, 100};
        views[mode].Create(app.frame, &r);
        ::ShowWindow(views[mode], SW_SHOW);
      }
      // A failed ASSERT in a test body returns from that body alone, so the clearing of the
      // current layer and the deletion of the window below still run.
      body(app, window, page, views);
      layers.SetCurrentLayer(nullptr, 0, 1);
    }
    window->DeleteWindow();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

// A new layer goes on top of the page, so calls run from the bottom up, and what belongs in a
// folder is added before the folder with an indent one higher. ASSERT can't be used in a function
// that returns a value: a failure is reported, but the null pointer still reaches the caller.
QVLayer *Add(QVPageDocument &page, uint32_t kind, const char *name, int indent = 0, int bits = 1) {
  QVLayer *layer = qvAddLayer(page, kind, bits, name, indent);
  EXPECT_NE(layer, nullptr) << name;
  return layer;
}

// The update comes first because the view's list is a copy made at the last refresh; without it,
// layers added since then would be absent. The names come lowest first, the reverse of the rows on
// screen.
std::vector<std::string> Names(CEasyLayerView &view) {
  view.Update(0, nullptr);
  std::vector<std::string> out;
  for (int i = 0; i < view.GetList().GetSize(); ++i) out.push_back(static_cast<const char *>(view.GetList()[i]->GetName()));
  return out;
}

// The offscreen pixel at (x, y) as a COLORREF.
COLORREF PixelAt(CEasyLayerView &view, int x, int y) {
  // GetImage hands out a const bitmap, but locking it for access to its bytes needs a mutable one.
  // The pixels are only read.
  UCBitmap &image = const_cast<UCBitmap &>(view.GetImage());
  image.Lock();
  const int row = image.IsTopDown() ? y : image.GetHeight() - 1 - y;
  // A pixel takes four bytes in the order blue, green, red, so the channels are swapped for RGB
  // below. The coordinates aren't checked and must lie inside the image.
  const BYTE *p = image.GetBaseAddress() + row * image.GetRowBytes() + x * 4;
  const COLORREF c = RGB(p[2], p[1], p[0]);
  image.Unlock();
  return c;
}

// Counts the pixels whose three channels are all below 80, which finds drawn text without relying
// on its exact shapes. The right and bottom edges are exclusive, as usual for a RECT.
int DarkPixels(CEasyLayerView &view, const RECT &r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const COLORREF c = PixelAt(view, x, y);
      n += GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80;
    }
  return n;
}

// A page of every kind the modes sort, bottom first.
struct MixedPage {
  QVLayer *paper, *sketch, *tone, *grayTone, *text, *inFrame, *frame, *crop;
  // The order of the calls is the page order which the expected lists repeat. The members keep the
  // layers that tests may want to select; the others are found by name alone.
  explicit MixedPage(QVPageDocument &page) {
    paper = Add(page, QVKIND_RASTER_V3, "paper");
    sketch = Add(page, QVKIND_RASTER_V3, "sketch");
    // Printability 2 moves a raster layer from the drawing list to the sketch list. The 8-bit one
    // below is listed under tones as well, while this 1-bit one is not.
    sketch->SetPrintability(2);
    Add(page, QVKIND_RASTER_V3, "gray sketch", 0, 8)->SetPrintability(2);
    tone = Add(page, QVKIND_TONE, "tone");
    grayTone = Add(page, QVKIND_RASTER_V3, "gray tone", 0, 8);
    // The tone trace type puts this 8-bit raster layer on the tone list while it also stays on the
    // drawing list. The cast relies on the layer having just been made as QVKIND_RASTER_V3.
    static_cast<QVRasterV3Layer *>(grayTone)->SetMonoTraceType(QVTRACE_TONE, 100);
    text = Add(page, QVKIND_TEXT, "text");
    Add(page, QVKIND_RASTER_V3, "in the layout", 1);
    QVLayer *layout = Add(page, QVKIND_FOLDER, "layout");
    // This extra data type makes the drawing list show the folder itself as one entry and pass
    // over its content. With the plain folder below it is the other way round: its content is
    // listed and the folder is not.
    static_cast<QVFolderLayer *>(layout)->SetExtraDataType(QVFolderLayer::EXTRA_3DLT);
    layout->SetOpen(1);
    Add(page, QVKIND_RASTER_V3, "in the folder", 1);
    Add(page, QVKIND_FOLDER, "folder")->SetOpen(1);
    inFrame = Add(page, QVKIND_RASTER_V3, "in the frame", 1);
    frame = Add(page, QVKIND_FRAME_FOLDER, "frame");
    frame->SetOpen(1);
    crop = Add(page, QVKIND_TOMBOW, "crop");
    crop->SetCommonLayer(1);
    // This common raster layer and the temporary one after it belong to no list. The crop marks
    // are common too, yet they appear among the frames.
    Add(page, QVKIND_RASTER_V3, "common")->SetCommonLayer(1);
    Add(page, QVKIND_RASTER_V3, "temporary")->SetSettingTemp(1);
  }
};

using NameList = std::vector<std::string>;

TEST(EasyLayerView, EachModeListsItsKindsInPageOrderAndFramesOnlyWhileEdited) {
  WithLists([](ListApp &, CPageWindow *window, QVPageDocument &page, Views &views) {
    MixedPage p(page);
    page.GetLayerArray()->SetCurrentLayer(p.paper, 0, 1);
    // One layer may stand in two lists: "gray sketch" is in the sketch and tone lists, "gray tone"
    // in the drawing and tone lists. The layer inside the frame is in none, as no frame is being
    // edited.
    const NameList whole[] = {
        {"sketch", "gray sketch"},
        {"frame", "crop"},
        {"paper", "gray tone", "layout", "in the folder"},
        {"gray sketch", "tone", "gray tone"},
        {"text"},
    };
    for (int mode = 0; mode < CEasyLayerView::kModeCount; ++mode) EXPECT_EQ(Names(views[mode]), whole[mode]) << mode;

    // Editing the frame lists its contents in the content modes only.
    window->GetPageView()->SetTargetLayer(p.frame);
    // The tone and text lists come out empty although the page has such layers, because those lie
    // outside the frame. The sketch and frame lists still cover the whole page.
    const NameList edited[] = {{"sketch", "gray sketch"}, {"frame", "crop"}, {"in the frame"}, {}, {}};
    for (int mode = 0; mode < CEasyLayerView::kModeCount; ++mode) EXPECT_EQ(Names(views[mode]), edited[mode]) << mode;
    // With a target set, the view would take the frame from it. It has to be cleared for the next
    // check to show that the current layer alone decides.
    window->GetPageView()->SetTargetLayer(nullptr);
    // A current layer inside the frame edits that frame too.
    page.GetLayerArray()->SetCurrentLayer(p.inFrame, 0, 1);
    EXPECT_EQ(Names(views[2]), NameList{"in the frame"});
  });
}

TEST(EasyLayerView, AnEmptyListShowsItsTwoLinesExceptForFrames) {
  WithLists([](ListApp &, CPageWindow *, QVPageDocument &page, Views &views) {
    // A plain 1-bit raster layer is listed under drawing layers only, so the page has a current
    // layer while the lists checked below stay empty.
    page.GetLayerArray()->SetCurrentLayer(Add(page, QVKIND_RASTER_V3, "paper"), 0, 1);
    for (int mode : {0, 1, 4}) {
      views[mode].Update(0, nullptr);
      ASSERT_EQ(views[mode].GetList().GetSize(), 0);
    }
    // The area covers the first two rows, 2 x 23 = 46 pixels high, less a margin of 4 at the left,
    // top and right.
    const RECT lines{4, 4, 196, 46};
    EXPECT_GT(DarkPixels(views[0], lines), 20);
    EXPECT_GT(DarkPixels(views[4], lines), 20);
    EXPECT_EQ(DarkPixels(views[1], lines), 0) << "frames show nothing but the face";
    EXPECT_EQ(PixelAt(views[1], 50, 50), GetSysColor(COLOR_3DFACE));
  });
}

// A list as narrow as the panel's right-hand one: the lines break between words instead of losing both
// ends, so nothing is drawn at the list's sides and the broken-off words go on below the two rows.
TEST(EasyLayerView, TheEmptyListsLinesBreakToFitANarrowList) {
  WithLists([](ListApp &, CPageWindow *, QVPageDocument &page, Views &views) {
    page.GetLayerArray()->SetCurrentLayer(Add(page, QVKIND_RASTER_V3, "paper"), 0, 1);
    constexpr int kNarrow = 120;
    for (int mode : {0, 3, 4}) {
      ::MoveWindow(views[mode], 0, 0, kNarrow, 160, TRUE);
      views[mode].Update(0, nullptr);
      ASSERT_EQ(views[mode].GetList().GetSize(), 0) << mode;
      // The strips at both sides are 3 pixels wide and must stay free of text, since a centred
      // line wider than the list would run over both edges.
      EXPECT_EQ(DarkPixels(views[mode], RECT{0, 4, 3, 120}), 0) << mode << ": a line cut at the left";
      EXPECT_EQ(DarkPixels(views[mode], RECT{kNarrow - 3, 4, kNarrow, 120}), 0) << mode << ": cut at the right";
      EXPECT_GT(DarkPixels(views[mode], RECT{3, 34, kNarrow - 3, 120}), 20) << mode << ": the rest on further lines";
    }
  });
}

TEST(EasyLayerView, RowsAlternateAndTheCurrentOneTakesTheSelectionColour) {
  WithLists([](ListApp &app, CPageWindow *, QVPageDocument &page, Views &views) {
    Add(page, QVKIND_RASTER_V3, "zero");
    QVLayer *one = Add(page, QVKIND_RASTER_V3, "one");
    Add(page, QVKIND_RASTER_V3, "two");
    page.GetLayerArray()->SetCurrentLayer(one, 0, 1);
    // Set before the update, because the rows are drawn into the offscreen bitmap there. The
    // colour is far from the grays of the other rows, so a match can't come from them.
    app.Preferences()->m_otherSelectedItemColor = RGB(10, 200, 120);
    CEasyLayerView &v = views[2];
    v.Update(0, nullptr);
    // Top row is index 2 (even), then the current one, then index 0; sampled right of the name.
    EXPECT_EQ(PixelAt(v, 190, 11), RGB(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(PixelAt(v, 190, 34), RGB(10, 200, 120));
    EXPECT_EQ(PixelAt(v, 190, 57), RGB(0xF0, 0xF0, 0xF0));
    // Rows count from the top and list indices from the bottom: y = 30 lies in the second row, 30
    // / 23 = 1, which is index 3 - 1 - 1 = 1. Three rows end at 69, so y = 80 hits none.
    EXPECT_EQ(v.HitTestRow(UCPoint(50, 30)), 1);
    EXPECT_EQ(v.HitTestRow(UCPoint(50, 80)), -1);
    // The drop line under the lowest row.
    v.SetDropTarget(-1);
    // SetDropTarget just stores the index; the line appears in the bitmap when the rows are drawn
    // again.
    v.RenderRows();
    EXPECT_EQ(PixelAt(v, 100, 67), RGB(255, 0, 0));
  });
}

TEST(EasyLayerView, ScrollingStepsByRowsAndResizingLeavesNoSpaceBelowTheLowestRow) {
  WithLists([](ListApp &, CPageWindow *, QVPageDocument &page, Views &views) {
    for (int i = 0; i < 10; ++i) Add(page, QVKIND_RASTER_V3, "row");
    page.GetLayerArray()->SetCurrentLayer(page.GetLayer(0), 0, 1);
    CEasyLayerView &v = views[2];
    v.Update(0, nullptr);
    ASSERT_EQ(v.GetListRect().Height(), 100);
    EXPECT_TRUE(v.ScrollTo(0, CEasyLayerView::kRowDown));
    EXPECT_EQ(v.GetScrollPos(), 23);
    // Without flags the value is an absolute position. From 30, one row up leads to 23 and not to
    // 7: a step that starts inside a row first goes to that row's upper edge.
    v.ScrollTo(30, 0);
    EXPECT_TRUE(v.ScrollTo(0, CEasyLayerView::kRowUp));
    EXPECT_EQ(v.GetScrollPos(), 23);
    EXPECT_TRUE(v.ScrollTo(0, CEasyLayerView::kRowUp));
    EXPECT_EQ(v.GetScrollPos(), 0);
    EXPECT_FALSE(v.ScrollTo(0, CEasyLayerView::kRowUp)) << "already at the top";
    EXPECT_TRUE(v.ScrollTo(0, CEasyLayerView::kToEnd));
    // Ten rows take 230 pixels and the view shows 100, so the last position is 130. The 500 asked
    // for next is cut to that same 130, and ScrollTo returns false because nothing moved.
    EXPECT_EQ(v.GetScrollPos(), 130);
    EXPECT_FALSE(v.ScrollTo(500, 0));

    ::MoveWindow(v, 0, 0, 200, 200, TRUE);
    // 230 - 200 = 30 is the new last position, so the old 130 is pulled back. At a height of 300
    // the rows fit and the position falls to 0.
    EXPECT_EQ(v.GetScrollPos(), 30);
    ::MoveWindow(v, 0, 0, 200, 300, TRUE);
    EXPECT_EQ(v.GetScrollPos(), 0);
    EXPECT_FALSE(v.ScrollTo(0, CEasyLayerView::kRowDown)) << "no scrolling without the bar";
  });
}

TEST(EasyLayerView, TheButtonQueriesFollowTheModeAndTheCurrentLayer) {
  WithLists([](ListApp &, CPageWindow *, QVPageDocument &page, Views &views) {
    QVLayerArray &layers = *page.GetLayerArray();
    QVLayer *only = Add(page, QVKIND_RASTER_V3, "only");
    layers.SetCurrentLayer(only, 0, 1);
    for (int m = 0; m < 5; ++m) views[m].Update(0, nullptr);
    EXPECT_FALSE(views[2].CanDeleteLayer()) << "the last drawing layer stays";
    // The sole drawing layer has no place to go, neither among the listed layers nor past others
    // on the page.
    EXPECT_EQ(views[2].GetMoveFlags(), 0);
    QVLayer *top = Add(page, QVKIND_RASTER_V3, "top");
    QVLayer *frame = Add(page, QVKIND_FRAME_FOLDER, "frame");
    QVLayer *text = Add(page, QVKIND_TEXT, "text");
    views[2].Update(0, nullptr);
    EXPECT_TRUE(views[2].CanDeleteLayer());
    // The lowest drawing layer moves up; the free layers above it in the page count as well.
    EXPECT_EQ(views[2].GetMoveFlags(), CEasyLayerView::kMoveTop | CEasyLayerView::kMoveUp);
    layers.SetCurrentLayer(top, 0, 1);
    // No listed layer is above "top", so there is no step up. The frame and the text layer above
    // it still let it go to the very top, which gives 4 + 8 + 1 = 13. The flags follow the current
    // layer at the call; the list itself hasn't changed and needs no update.
    EXPECT_EQ(views[2].GetMoveFlags(),
              CEasyLayerView::kMoveDown | CEasyLayerView::kMoveBottom | CEasyLayerView::kMoveTop);
    layers.SetCurrentLayer(frame, 0, 1);
    views[1].Update(0, nullptr);
    EXPECT_FALSE(views[1].CanDeleteLayer()) << "frames are never deleted from the tab";
    EXPECT_TRUE(views[1].IsCurrentLayerListed());
    layers.SetCurrentLayer(text, 0, 1);
    views[4].Update(0, nullptr);
    // A single text layer may be deleted, unlike the last drawing layer.
    EXPECT_TRUE(views[4].CanDeleteLayer());
    const bool add[] = {true, false, true, true, false};
    for (int m = 0; m < 5; ++m) EXPECT_EQ(views[m].CanAddLayer(), add[m]) << m;
  });
}

TEST(EasyLayerView, SelectingShowsAHiddenLayerUnlessKeptAndTheDefaultIsTheTopRow) {
  WithLists([](ListApp &, CPageWindow *, QVPageDocument &page, Views &views) {
    QVLayerArray &layers = *page.GetLayerArray();
    QVLayer *paper = Add(page, QVKIND_RASTER_V3, "paper");
    QVLayer *hidden = Add(page, QVKIND_RASTER_V3, "hidden");
    Add(page, QVKIND_TONE, "tone");
    QVLayer *upper = Add(page, QVKIND_TONE, "upper tone");
    layers.SetCurrentLayer(paper, 0, 1);
    hidden->SetVisibility(0);
    views[2].SelectLayer(hidden, 1, 1);
    EXPECT_EQ(layers.GetCurrentLayer(), hidden);
    EXPECT_FALSE(hidden->IsVisibility());
    // The layer is current already, yet the call still shows it: visibility is handled even when
    // the selection doesn't change.
    views[2].SelectLayer(hidden, 1, 0);
    EXPECT_TRUE(hidden->IsVisibility());

    CEasyLayerView &tones = views[3];
    tones.Update(0, nullptr);
    upper->SetVisibility(0);
    // The current layer is a drawing layer and so not on the tone list, which is why a default is
    // chosen here. The second call finds the chosen tone current and returns false.
    EXPECT_TRUE(tones.SelectDefaultLayer(1));
    EXPECT_EQ(layers.GetCurrentLayer(), upper);
    EXPECT_FALSE(upper->IsVisibility()) << "the default choice keeps a hidden layer hidden";
    EXPECT_FALSE(tones.SelectDefaultLayer(1)) << "the current layer is listed already";
  });
}

// ---- the pointer

void Mouse(CEasyLayerView &view, UINT msg, int x, int y) {
  // Moves are sent without MK_LBUTTON even in the middle of a drag, so the view can't rely on that
  // flag to keep one going.
  const WPARAM buttons = msg == WM_LBUTTONUP || msg == WM_MOUSEMOVE ? 0 : static_cast<WPARAM>(MK_LBUTTON);
  ::SendMessageA(view, msg, buttons, MAKELPARAM(x, y));
}

// The middle of the row of list index i among n rows, unscrolled.
int RowY(int n, int i) { return (n - i - 1) * CEasyLayerView::kRowHeight + 11; }

// Read from the page itself, so it needs no update of a view and also holds the layers that the
// view doesn't list.
std::vector<std::string> PageNames(QVPageDocument &page) {
  std::vector<std::string> out;
  QVLayerArray &layers = *page.GetLayerArray();
  for (int i = 0; i < layers.GetCount(); ++i) out.push_back(static_cast<const char *>(layers.GetLayer(i)->GetName()));
  return out;
}

// The count runs on through a test, so an expected number includes the records of the steps before
// it.
int UndoCount(CPageWindow *window) { return window->GetPageDocHandler()->GetDoManager()->GetCount(); }

TEST(EasyLayerViewPointer, NinePixelsIsAClickTenADragAndTheTargetSitsBesideTheHoveredRow) {
  WithLists([](ListApp &, CPageWindow *window, QVPageDocument &page, Views &views) {
    const char *names[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (const char *n : names) Add(page, QVKIND_RASTER_V3, n);
    page.GetLayerArray()->SetCurrentLayer(page.GetLayer(5), 0, 1);
    CEasyLayerView &v = views[2];
    ::MoveWindow(v, 0, 0, 200, 300, TRUE);
    v.Update(0, nullptr);
    // (10 - 5 - 1) * 23 + 11 = 103, in a row that spans 92 to 114. The steps of up to 9 pixels
    // therefore stay on the pressed row.
    const int y5 = RowY(10, 5);
    // The distance is taken along x and y separately: 9 and 9 make almost 13 pixels on the
    // diagonal and still count as a click, while 10 along one axis starts a drag.
    struct Step {
      int dx, dy, state;
    } steps[] = {{9, 0, 1}, {0, 9, 1}, {-9, -9, 1}, {9, 9, 1}, {10, 0, 2}};
    for (const Step &k : steps) {
      SCOPED_TRACE(testing::Message() << k.dx << "," << k.dy);
      Mouse(v, WM_LBUTTONDOWN, 100, y5);
      Mouse(v, WM_MOUSEMOVE, 100 + k.dx, y5 + k.dy);
      EXPECT_EQ(v.GetDragState(), k.state);
      Mouse(v, WM_LBUTTONUP, 100 + k.dx, y5 + k.dy);
      EXPECT_EQ(v.GetDragState(), 0);
      EXPECT_EQ(PageNames(page)[5], "5") << "a click or a drag onto its own row moves nothing";
    }
    EXPECT_EQ(UndoCount(window), 0);
    // A drag whose capture went elsewhere ends there and moves nothing at the release.
    Mouse(v, WM_LBUTTONDOWN, 100, y5);
    Mouse(v, WM_MOUSEMOVE, 100, RowY(10, 8));
    ::ReleaseCapture();
    // The lost capture shows at the next move, which ends the drag, so the release over row 8 has
    // nothing left to move.
    Mouse(v, WM_MOUSEMOVE, 100, RowY(10, 8));
    EXPECT_EQ(v.GetDragState(), 0);
    Mouse(v, WM_LBUTTONUP, 100, RowY(10, 8));
    EXPECT_EQ(UndoCount(window), 0);

    struct Drag {
      // The layer goes just above its target. Dragged down from 5 onto 2, it aims at 1 and lands
      // between 1 and 2; dragged up from 5 onto 8, it aims at 8 and lands above it. Dragged onto
      // the lowest row, it aims at -1 and becomes the lowest layer.
      int from, onto, target;
      std::vector<std::string> order;
    } drags[] = {
        {5, 2, 1, {"0", "1", "5", "2", "3", "4", "6", "7", "8", "9"}},
        {5, 8, 8, {"0", "1", "2", "3", "4", "6", "7", "8", "5", "9"}},
        {1, 0, -1, {"1", "0", "2", "3", "4", "5", "6", "7", "8", "9"}},
    };
    for (const Drag &d : drags) {
      SCOPED_TRACE(d.from * 10 + d.onto);
      QVLayerArray &layers = *page.GetLayerArray();
      // Every drag starts from the page in number order.
      for (int i = 0; i < 10; ++i) ASSERT_EQ(PageNames(page)[i], names[i]);
      v.Update(0, nullptr);
      Mouse(v, WM_LBUTTONDOWN, 100, RowY(10, d.from));
      Mouse(v, WM_MOUSEMOVE, 100, RowY(10, d.onto));
      // Read while the button is still down, since the release sets the target back to -2.
      EXPECT_EQ(v.GetDropTarget(), d.target);
      Mouse(v, WM_LBUTTONUP, 100, RowY(10, d.onto));
      EXPECT_EQ(PageNames(page), d.order);
      EXPECT_EQ(layers.GetCurrentLayer()->GetName(), names[d.from]) << "the moved layer is current";
      EXPECT_EQ(v.GetDropTarget(), -2);
      // One undo must bring back the number order, because the next drag starts from it. The
      // view's list is stale after this until the update at the top of the loop.
      window->GetPageDocHandler()->GetDoManager()->Undo(window->GetPageView(), 1);
    }
  });
}

TEST(EasyLayerViewPointer, TheOrderButtonsKeepABlockInsideItsFrame) {
  WithLists([](ListApp &, CPageWindow *window, QVPageDocument &page, Views &views) {
    Add(page, QVKIND_RASTER_V3, "paper");
    QVLayer *low = Add(page, QVKIND_RASTER_V3, "low", 1);
    Add(page, QVKIND_RASTER_V3, "middle", 1);
    Add(page, QVKIND_RASTER_V3, "high", 1);
    QVLayer *frame = Add(page, QVKIND_FRAME_FOLDER, "frame");
    frame->SetOpen(1);
    Add(page, QVKIND_RASTER_V3, "over");
    QVLayerArray &layers = *page.GetLayerArray();
    layers.SetCurrentLayer(low, 0, 1);
    CEasyLayerView &v = views[2];
    v.Update(0, nullptr);
    // The current layer lies in the frame, so its three siblings make up the whole list and
    // "paper" and "over" are left out.
    ASSERT_EQ(Names(v), (NameList{"low", "middle", "high"}));
    // The top is the place right below the frame's own entry, not above "over", and the indent of
    // 1 must survive the move or the layer would drop out of the frame.
    v.MoveCurrentLayer(CEasyLayerView::kMoveTop);
    EXPECT_EQ(PageNames(page), (NameList{"paper", "middle", "high", "low", "frame", "over"}));
    EXPECT_EQ(low->GetPaletteIndent(), 1);
    v.MoveCurrentLayer(CEasyLayerView::kMoveBottom);
    EXPECT_EQ(PageNames(page), (NameList{"paper", "low", "middle", "high", "frame", "over"}));
    v.MoveCurrentLayer(CEasyLayerView::kMoveUp);
    EXPECT_EQ(PageNames(page), (NameList{"paper", "middle", "low", "high", "frame", "over"}));
    EXPECT_EQ(UndoCount(window), 3);
    // With one other layer left in the frame the block still stays inside.
    layers.SetCurrentLayer(layers.GetLayer(2), 0, 1);
    // The order is now paper, middle, low, high, frame, over. Index 2 is therefore "low", made
    // current just before, and index 3 is "high", which goes.
    layers.SimpleDelete(layers.GetLayer(3), 1);
    v.Update(0, nullptr);
    v.MoveCurrentLayer(CEasyLayerView::kMoveBottom);
    EXPECT_EQ(PageNames(page), (NameList{"paper", "low", "middle", "frame", "over"}));
    v.MoveCurrentLayer(CEasyLayerView::kMoveTop);
    EXPECT_EQ(PageNames(page), (NameList{"paper", "middle", "low", "frame", "over"}));
    EXPECT_EQ(layers.GetLayer(2)->GetPaletteIndent(), 1);
  });
}

TEST(EasyLayerViewPointer, DoubleClicksRenameOrOpenTheSettingsButNotOfFramesOrCropMarks) {
  WithLists([](ListApp &, CPageWindow *window, QVPageDocument &page, Views &views) {
    QVLayer *paper = Add(page, QVKIND_RASTER_V3, "paper");
    Add(page, QVKIND_FRAME_FOLDER, "frame")->SetOpen(1);
    QVLayer *crop = Add(page, QVKIND_TOMBOW, "crop");
    crop->SetCommonLayer(1);
    page.GetLayerArray()->SetCurrentLayer(paper, 0, 1);
    // The kind icon lies 4 to 23 pixels right of the eye column.
    struct Case {
      // The row is a list index counted from the bottom and rows is the list's length, as RowY
      // takes them. Frames have no eye column, so their x starts at 0, where the drawing list adds
      // 20.
      int mode, row, rows, x, opened;
    } cases[] = {{2, 0, 1, 20 + 4, 1}, {2, 0, 1, 20 + 23, 1}, {2, 0, 1, 20 + 2, 0},
                 {1, 1, 2, 4, 0},      {1, 0, 2, 10, 0}};
    for (const Case &k : cases) {
      SCOPED_TRACE(testing::Message() << k.mode << " " << k.x);
      auto &v = static_cast<CountingLayerView &>(views[k.mode]);
      v.Update(0, nullptr);
      v.settingsOpened = 0;
      Mouse(v, WM_LBUTTONDBLCLK, k.x, RowY(k.rows, k.row));
      EXPECT_EQ(v.settingsOpened, k.opened);
      EXPECT_FALSE(::IsWindowVisible(v.GetRenameEdit())) << "a double click on the icon renames nothing";
      ::ReleaseCapture();
    }
    CEasyLayerView &drawing = views[2];
    // x = 44 is the first pixel past the icon, whose last one at 43 opened the settings above;
    // from here on a double click renames.
    Mouse(drawing, WM_LBUTTONDBLCLK, 20 + 24, RowY(1, 0));
    EXPECT_TRUE(::IsWindowVisible(drawing.GetRenameEdit()));
    // A crop-mark layer keeps its name.
    CEasyLayerView &frames = views[1];
    ASSERT_EQ(frames.GetList()[1], crop);
    frames.BeginRename(window->GetPageDocHandler(), 1);
    EXPECT_FALSE(::IsWindowVisible(frames.GetRenameEdit()));
  });
}

TEST(EasyLayerViewPointer, TheEyeColumnShowsAHiddenLayerWithoutMakingItCurrent) {
  WithLists([](ListApp &, CPageWindow *, QVPageDocument &page, Views &views) {
    QVLayer *hidden = Add(page, QVKIND_RASTER_V3, "hidden");
    QVLayer *current = Add(page, QVKIND_RASTER_V3, "current");
    hidden->SetVisibility(0);
    QVLayerArray &layers = *page.GetLayerArray();
    layers.SetCurrentLayer(current, 0, 1);
    CEasyLayerView &v = views[2];
    v.Update(0, nullptr);
    // The hidden layer is the lower of two rows: (2 - 0 - 1) * 23 + 11 = 34.
    const int y = RowY(2, 0);
    // Pressed in the eye column but let go outside it: nothing changes.
    Mouse(v, WM_LBUTTONDOWN, 10, y);
    Mouse(v, WM_LBUTTONUP, 30, y);
    EXPECT_FALSE(hidden->IsVisibility());
    // The eye acts at the release, and only if that also falls in the column, x below 20. The
    // release at 30 before this did not count.
    Mouse(v, WM_LBUTTONDOWN, 10, y);
    Mouse(v, WM_LBUTTONUP, 12, y);
    EXPECT_TRUE(hidden->IsVisibility());
    EXPECT_EQ(layers.GetCurrentLayer(), current);
    // Outside the eye column a press makes the layer current, and shows it when hidden.
    hidden->SetVisibility(0);
    Mouse(v, WM_LBUTTONDOWN, 100, y);
    Mouse(v, WM_LBUTTONUP, 100, y);
    EXPECT_EQ(layers.GetCurrentLayer(), hidden);
    EXPECT_TRUE(hidden->IsVisibility());
  });
}

TEST(EasyLayerViewPointer, RenamingToTheSameOrAnEmptyNameRecordsNothing) {
  WithLists([](ListApp &, CPageWindow *window, QVPageDocument &page, Views &views) {
    QVLayer *layer = Add(page, QVKIND_RASTER_V3, "ink");
    page.GetLayerArray()->SetCurrentLayer(layer, 0, 1);
    CEasyLayerView &v = views[2];
    v.Update(0, nullptr);
    struct Case {
      const char *text;
      const char *name;
      int undo;
    } cases[] = {{"ink", "ink", 0}, {"", "ink", 0}, {"lines", "lines", 1}};
    // The cases share one page and one undo list, so their order matters: the two that record
    // nothing come before the one that does.
    for (const Case &k : cases) {
      SCOPED_TRACE(k.text);
      v.BeginRename(window->GetPageDocHandler(), 0);
      ASSERT_TRUE(::IsWindowVisible(v.GetRenameEdit()));
      v.GetRenameEdit().SetText(k.text);
      ::SendMessageA(v, WM_COMMAND, MAKEWPARAM(CEasyLayerView::kRenameId, EN_KILLFOCUS),
                     reinterpret_cast<LPARAM>(static_cast<HWND>(v.GetRenameEdit())));
      EXPECT_FALSE(::IsWindowVisible(v.GetRenameEdit()));
      EXPECT_EQ(layer->GetName(), k.name);
      EXPECT_EQ(UndoCount(window), k.undo);
    }
    // A layer gone from the page while its name was edited is left alone.
    v.BeginRename(window->GetPageDocHandler(), 0);
    // The rename is still open when the layer goes. The commit must notice that the layer has left
    // its page, and then neither rename it nor add an undo record.
    page.GetLayerArray()->SetCurrentLayer(nullptr, 0, 1);
    page.GetLayerArray()->SimpleDelete(layer, 1);
    v.CommitRename("late");
    EXPECT_EQ(UndoCount(window), 1);
  });
}

TEST(EasyLayerViewPointer, AToneIsTakenByTheToneListAndRefusedByTheTextList) {
  WithLists([](ListApp &, CPageWindow *, QVPageDocument &page, Views &views) {
    MaterialTree tree;
    tree.Tone("dots.tne", "Dots");
    CBrowseItem tone(tree.Path("dots.tne"));
    ASSERT_TRUE(tone.IsTone());
    QVLayerArray &layers = *page.GetLayerArray();
    layers.SetCurrentLayer(Add(page, QVKIND_RASTER_V3, "paper"), 0, 1);
    // LoadCursor returns the same shared handle for a system cursor, so it can be compared
    // directly with GetCursor.
    HCURSOR no = LoadCursorA(nullptr, IDC_NO);
    CEasyLayerView &text = views[4], &tones = views[3];
    text.Update(0, nullptr);
    tones.Update(0, nullptr);
    text.DragOver(1, CDropServer::kEnter, UCPoint(5, 5), &tone, nullptr);
    EXPECT_EQ(GetCursor(), no);
    EXPECT_FALSE(text.IsDropHighlight());
    // A refused drop also returns 1, so the result doesn't tell whether the item was taken; the
    // unchanged layer count does.
    EXPECT_EQ(text.Drop(1, UCPoint(5, 5), &tone, nullptr), 1);
    EXPECT_EQ(layers.GetCount(), 1);
    EXPECT_EQ(tones.DragOver(2, CDropServer::kEnter, UCPoint(5, 5), &tone, nullptr), 0) << "only materials";

    tones.DragOver(1, CDropServer::kEnter, UCPoint(5, 5), &tone, nullptr);
    EXPECT_NE(GetCursor(), no);
    EXPECT_TRUE(tones.IsDropHighlight());
    tones.DragOver(1, CDropServer::kLeave, UCPoint(5, 5), &tone, nullptr);
    EXPECT_FALSE(tones.IsDropHighlight());
    // The drag comes back after leaving, this time without an enter phase, and the drop still
    // works. The list has no rows yet, so the tone lands above "paper" at index 1.
    tones.DragOver(1, CDropServer::kOver, UCPoint(5, 5), &tone, nullptr);
    EXPECT_EQ(tones.Drop(1, UCPoint(5, 5), &tone, nullptr), 1);
    EXPECT_FALSE(tones.IsDropHighlight());
    ASSERT_EQ(layers.GetCount(), 2);
    EXPECT_EQ(layers.GetLayer(1)->GetLayerType(), static_cast<uint32_t>(QVKIND_TONE));
    EXPECT_EQ(CItemLink(ITEMLINK_TONE_RECORD, 1).GetCount(), 1) << "the tone goes into the history";
  });
}

}  // namespace easylayerview_test
