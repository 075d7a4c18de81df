// The layer palette and its views in a running application over a real page window.
#include "app/palettes/layerpalette.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/controls/controlnotifyfrom.h"
#include "app/controls/popupwindow.h"
#include "app/controls/sliderbutton.h"
#include "app/history/domanager.h"
#include "app/palettes/layerview.h"
#include "app/shell/paletteobjects.h"
#include "app/shell/testsupport/apphost.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/testsupport/newpagewindow.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvaliaslayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvunknownlayer.h"
#include "platform/win/windriver.h"

namespace layerpalette_test {

// Runs the layer palette and its row view inside a live application and checks them from outside,
// mostly against a page of hand-built layers. WithPage starts the application, opens a page
// window, hands both to the test body and tears the page down again. Bodies change the model
// directly, call Update so that the view rebuilds its list, then drive it by direct calls, by sent
// window messages or by injected mouse and key input. Mouse input is queued before the press,
// because the view's polling loops run inside message dispatch and take the queue from there.
// Results are read back from the layers, the undo history, the row geometry or the drawn image.
class LayerApp : public HostApp {
 public:
  CLayerPalette *palette = nullptr;
  CPageWindow *NewPageWindow() override { return new CPageWindowObject; }

 protected:
  // The base call comes first because the palette is created as a child of the frame made there.
  // The rectangle gives a palette of 230 by 420 pixels, which the splitter and scroll tests rely
  // on for their distances.
  void CreateMainWindows() override {
    HostApp::CreateMainWindows();
    palette = new CLayerPaletteObject;
    AddPalette(palette);
    const RECT r{560, 0, 790, 420};
    palette->Create(frame, &r);
  }
};

// Runs the body inside the application with a page window of the given layers (bottom first) open.
void WithPage(const std::function<void(LayerApp &, CPageWindow *, QVPageDocument &)> &body, int mode = 0) {
  // Declared before the application, so it is destroyed after it and outlives whatever the
  // application does while shutting down.
  ShellHome home;
  LayerApp app;
  // Capturing by reference is sound because RunApplication calls this before WithPage returns,
  // while the app, the body and the mode are still alive.
  app.body = [&](HostApp &) {
    // Set before the page window exists and before the first Update of a test, so that row heights
    // are computed from the requested mode.
    app.Preferences()->m_layerPaletteThumbnailMode = mode;
    CPageWindowObject *window = NewTestPageWindow(300, 400, 600);
    ASSERT_TRUE(window);
    ASSERT_EQ(GetActivePageWindow(), window);
    // A failing ASSERT in a test body returns from that body alone, so the two cleanup lines below
    // still run and the application can end.
    body(app, window, *window->GetPageDocument());
    // The current layer is dropped while the page still exists, just before its window is deleted.
    window->GetPageDocument()->GetLayerArray()->SetCurrentLayer(nullptr, 0, 1);
    window->DeleteWindow();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

// The lower view is the one shown at first start, so list tests can use it without moving the
// splitter. The reference comes from the palette and must not be used after the application has
// ended.
CLayerView &View(LayerApp &app) { return *app.palette->GetLowerView(); }

// Reads the view's own list, which changes with Update and not with the page. Index 0 is the
// bottom layer, so expected names are written bottom first, the reverse of how the rows look on
// screen.
std::vector<std::string> Names(const CLayerView &view) {
  std::vector<std::string> out;
  const QVLayerPtrArray &list = view.GetDisplayList();
  for (int i = 0; i < list.GetSize(); ++i) out.push_back(static_cast<const char *>(list[i]->GetName()));
  return out;
}

// Reads the page itself, so layers that the view leaves out are included and no Update is needed.
// Comparing this with Names tells a change of the model from a change of the display.
std::vector<std::string> PageNames(QVPageDocument &page) {
  std::vector<std::string> out;
  for (int i = 0; i < page.GetLayerCount(); ++i) out.push_back(static_cast<const char *>(page.GetLayer(i)->GetName()));
  return out;
}

// Removes the page's own starting layers so that a test lists only its own.
void ClearPage(QVPageDocument &page) {
  QVLayerArray &layers = *page.GetLayerArray();
  // No layer may stay current while the loop below deletes them one by one from the bottom.
  layers.SetCurrentLayer(nullptr, 0, 1);
  while (layers.GetCount() > 0) layers.SimpleDelete(0, 1);
}

// Layers stack upwards in the order of the calls, and a folder follows its contents. So a child is
// added first with indent 1 and its folder next with indent 0. The result can be null, which is
// why some tests check it.
QVLayer *Add(QVPageDocument &page, uint32_t kind, const char *name, int indent = 0) {
  return qvAddLayer(page, kind, 8, name, indent);
}

// The point is taken by value, so the conversion changes a local copy and the caller's client
// point stays usable.
POINT ScreenOf(HWND hwnd, POINT client) {
  ::ClientToScreen(hwnd, &client);
  return client;
}

// Gives the middle of one part of a layer's row, for example its eye or its name. The layer must
// be listed and the view updated since the last change, because the row comes from the display
// list and moves with folding, scrolling and added layers.
POINT RowPoint(CLayerView &view, QVLayer *layer, int part) {
  // Filled in by RowOfLayer and needed by RowGeometry, so the two calls cannot be swapped.
  int section = -1;
  const int row = view.RowOfLayer(layer, &section);
  UCRect g[CLayerView::kRowRectCount];
  view.RowGeometry(section, row, g);
  const UCRect &r = g[part];
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Empties the message queue and returns without waiting for more. Dispatching a button press may
// run a whole drag, since the view polls inside its handler, so one call can cover everything from
// press to release.
void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// A press at the client point, then moves through the points, the release at the last: the moves are
// taken by the view's polling loops one at each state query. Each move is offered a few times, as a hand
// rests a moment at each place, since the view also asks for the modifier keys.
void PressDrag(CLayerView &view, POINT from, const std::vector<POINT> &through) {
  // Everything after the press is queued before the press is sent. Once the view has entered its
  // polling loop, control does not come back here until the loop has seen the release.
  const HWND h = view;
  for (const POINT &p : through) {
    // Converted now and captured by value, as the queued function runs long after this loop
    // variable is gone. Two points give eight queued moves, followed by one release.
    const POINT s = ScreenOf(h, p);
    for (int k = 0; k < 4; ++k) winDriverQueuePolledInput([s] { winInjectMouseMove(s); });
  }
  // Without any points to pass through, the button is let go where it was pressed, which makes a
  // plain click.
  const POINT end = ScreenOf(h, through.empty() ? from : through.back());
  // Queued last, since the release is what ends the view's loop. It carries the last position, so
  // the drop is judged at that place.
  winDriverQueuePolledInput([end] { winInjectMouseButton(VK_LBUTTON, false, end); });
  const POINT start = ScreenOf(h, from);
  winInjectMouseMove(start);
  winInjectMouseButton(VK_LBUTTON, true, start);
  Pump();
  // The view may ask for its state fewer times than there are entries. Leftover moves would
  // otherwise be fed into the next press or key query of the same test.
  winDriverClearPolledInput();
  Pump();
}

// Eight layers are added and five must be listed. The contents of the closed folder, the temporary
// layer and the template text are the three left out, each for a reason of its own.
TEST(LayerView, TheDisplayListLeavesOutClosedContentsTemplateTextsAndSettingLayers) {
  WithPage([](LayerApp &app, CPageWindow *, QVPageDocument &page) {
    ClearPage(page);
    Add(page, QVKIND_RASTER_V3, "paper");
    Add(page, QVKIND_RASTER_V3, "inside closed", 1);
    QVLayer *closed = Add(page, QVKIND_FOLDER, "closed");
    closed->SetOpen(0);
    Add(page, QVKIND_RASTER_V3, "inside open", 1);
    QVLayer *open = Add(page, QVKIND_FOLDER, "open");
    open->SetOpen(1);
    Add(page, QVKIND_RASTER_V3, "temporary")->SetSettingTemp(1);
    QVLayer *text = Add(page, QVKIND_TEXT, "template text");
    text->SetLayerCategory(0x801);
    Add(page, QVKIND_GUIDE, "guides");
    CLayerView &view = View(app);
    // The display list is rebuilt here, so changes to open state, category or the temporary mark
    // made above take effect in the view together.
    view.Update(0, nullptr);
    EXPECT_EQ(Names(view), (std::vector<std::string>{"paper", "closed", "inside open", "open", "guides"}));
    // The first section shows paper, closed, inside open and open, which makes 4. The guide layer
    // is counted in the section with index 3.
    EXPECT_EQ(view.SectionCount(0, 0), 4);
    EXPECT_EQ(view.SectionCount(3, 0), 1);
    // With 1 as the second argument hidden layers count too: the four shown ones plus "inside
    // closed" and "temporary" make 6. The text would be the seventh, and is left out as long as it
    // keeps the category set above.
    EXPECT_EQ(view.SectionCount(0, 1), text->GetLayerCategory() == 0x801 ? 6 : 7);
  });
}

// Two scenarios share one page window. The first toggles whether a layer lists its rulers; the
// second makes a frame folder the view's target and checks which rows remain and how far they are
// indented.
TEST(LayerView, AClosedBitmapFolderHidesItsRulersAndAnEditedFrameShowsOnlyItsContentsAndTheCommonLayers) {
  WithPage([](LayerApp &app, CPageWindow *window, QVPageDocument &page) {
    ClearPage(page);
    Add(page, QVKIND_RASTER_V3, "paper");
    QVLayer *ruler = Add(page, QVKIND_RULER, "held ruler", 1);
    ASSERT_NE(ruler, nullptr);
    // The category and the indent of 1 together make the ruler belong to the layer added after it.
    // The assertion below makes sure of this before the display is judged.
    ruler->SetLayerCategory(1);
    ASSERT_TRUE(ruler->IsRulerInLayer());
    QVLayer *ink = Add(page, QVKIND_TONE, "ink");
    ASSERT_TRUE(ink->IsBitmapFolderLayer());
    // A bitmap folder is open while it lists its rulers as layers.
    ink->SetLayerizeRuler(0);
    CLayerView &view = View(app);
    view.Update(0, nullptr);
    EXPECT_EQ(Names(view), (std::vector<std::string>{"paper", "ink"}));
    ink->SetLayerizeRuler(1);
    view.Update(0, nullptr);
    EXPECT_EQ(Names(view), (std::vector<std::string>{"paper", "held ruler", "ink"}));

    ClearPage(page);
    Add(page, QVKIND_RASTER_V3, "outside");
    Add(page, QVKIND_RASTER_V3, "common")->SetCommonLayer(1);
    QVLayer *inside = Add(page, QVKIND_RASTER_V3, "in the frame", 1);
    QVLayer *frame = Add(page, QVKIND_FRAME_FOLDER, "frame");
    ASSERT_NE(frame, nullptr);
    frame->SetOpen(1);
    Add(page, QVKIND_RASTER_V3, "above");
    view.Update(0, nullptr);
    EXPECT_EQ(Names(view), (std::vector<std::string>{"outside", "common", "in the frame", "frame", "above"}));
    // With the frame as target, the frame's own row disappears along with its unrelated
    // neighbours. What stays is its contents and the layer marked as common.
    window->GetPageView()->SetTargetLayer(frame);
    view.Update(0, nullptr);
    EXPECT_EQ(Names(view), (std::vector<std::string>{"common", "in the frame"}));
    // The contents are indented from the frame folder: one level less than in the whole page.
    int section = 0;
    UCRect edited[CLayerView::kRowRectCount], common[CLayerView::kRowRectCount];
    view.RowGeometry(0, view.RowOfLayer(inside, &section), edited);
    // Index 1 is the layer "common", which has indent 0. The layer in the frame has indent 1,
    // which counts as 0 once measured from the frame, so both names must start at the same x.
    view.RowGeometry(0, view.RowOfLayer(page.GetLayer(1), &section), common);
    EXPECT_EQ(edited[CLayerView::kNameRect].left, common[CLayerView::kNameRect].left);
    // The target points at a layer of this page, so it is taken back before the page window is
    // torn down.
    window->GetPageView()->SetTargetLayer(nullptr);
  });
}

// The table covers the three modes, where a thumbnail mode has rows 3 pixels higher than the
// thumbnail, such as 39 for 36. The page part then runs with mode 1, passed as the last argument
// of WithPage.
TEST(LayerView, RowHeightsAndThumbnailsFollowTheMode) {
  struct Case {
    int mode, row, thumb;
  };
  for (const Case &c : {Case{0, 21, 0}, Case{1, 39, 36}, Case{2, 27, 24}}) {
    EXPECT_EQ(CLayerView::RowHeightForMode(c.mode), c.row);
    EXPECT_EQ(CLayerView::ThumbnailSizeForMode(c.mode), c.thumb);
  }
  WithPage(
      [](LayerApp &app, CPageWindow *, QVPageDocument &page) {
        ClearPage(page);
        QVLayer *a = Add(page, QVKIND_RASTER_V3, "a");
        Add(page, QVKIND_RASTER_V3, "b");
        CLayerView &view = View(app);
        view.Update(0, nullptr);
        // Five section headers of 14 pixels are there even when a section is empty, so two rows of
        // 39 give 70 + 78 = 148.
        EXPECT_EQ(view.ContentHeight(), 5 * 14 + 2 * 39);
        UCRect g[CLayerView::kRowRectCount];
        view.RowGeometry(0, 0, g);
        EXPECT_EQ(g[CLayerView::kRowRect].Height(), 39);
        // A layer that has no thumbnail gets a rectangle of zero width, not a missing one, so the
        // rectangle can be read either way.
        EXPECT_EQ(g[CLayerView::kThumbRect].Width(), a->HaveThumbnail() ? 36 : 0);
        // The lower layer is the section's last row.
        UCRect top[CLayerView::kRowRectCount];
        // Row numbers count from the bottom like the layers: row 1 is "b", drawn above row 0, and
        // its bottom edge is the top edge of row 0 with no gap.
        view.RowGeometry(0, 1, top);
        EXPECT_EQ(g[CLayerView::kRowRect].top, top[CLayerView::kRowRect].bottom);
        // In the tall rows the icon stays in the upper half and is not centred.
        EXPECT_LT(g[CLayerView::kIconRect].bottom, (g[CLayerView::kRowRect].top + g[CLayerView::kRowRect].bottom) / 2);
      },
      1);
}

// Forty rows of 21 pixels and five headers make 910 pixels, more than the palette's height, so
// there is a scroll range to clamp. Folding the section takes the range away while the view is
// scrolled to its end.
TEST(LayerView, FoldedSectionsKeepTheScrollInRange) {
  WithPage([](LayerApp &app, CPageWindow *, QVPageDocument &page) {
    ClearPage(page);
    for (int i = 0; i < 40; ++i) Add(page, QVKIND_RASTER_V3, ("layer " + std::to_string(i)).c_str());
    CLayerView &view = View(app);
    view.Update(0, nullptr);
    ASSERT_TRUE(view.Scroll(100000, 0));
    RECT client;
    GetClientRect(view, &client);
    // The request for 100000 is cut to the last position at which the content still fills the
    // client area.
    EXPECT_EQ(view.GetScrollPos(), view.ContentHeight() - client.bottom);
    view.SetSectionOpen(0, 0);
    view.Update(0, nullptr);
    // The old position would lie far beyond the 70 pixels that remain, so Update has to bring it
    // back to 0.
    EXPECT_EQ(view.GetScrollPos(), 0);
    EXPECT_EQ(view.ContentHeight(), 5 * 14);
    // A row step down moves to the next header or row end exactly.
    view.SetSectionOpen(0, 1);
    view.Update(0, nullptr);
    // With 1 as the second argument the amount counts rows, not pixels. From 0 the first step
    // passes the 14-pixel header, the next one a 21-pixel row to 35, and a step back returns to
    // 14.
    view.Scroll(1, 1);
    EXPECT_EQ(view.GetScrollPos(), 14);
    view.Scroll(1, 1);
    EXPECT_EQ(view.GetScrollPos(), 14 + 21);
    view.Scroll(-1, 1);
    EXPECT_EQ(view.GetScrollPos(), 14);
  });
}

// Does not use WithPage, since that would open a page. The view and the palette are both updated
// by hand and must cope with there being no document.
TEST(LayerView, WithoutAPageOnlyTheFiveHeadersShowAndEveryControlIsOff) {
  ShellHome home;
  LayerApp app;
  app.body = [&](HostApp &) {
    CLayerView &view = View(app);
    view.Update(0, nullptr);
    app.palette->Update(0, nullptr);
    EXPECT_EQ(view.GetDisplayList().GetSize(), 0);
    EXPECT_EQ(view.ContentHeight(), 5 * 14);
    LayerViewHit hit;
    // At a header height of 14, y = 33 falls in the third header, and y = 75 in the second probe
    // lies below the last one, which ends at 70.
    ASSERT_TRUE(view.HitTest(POINT{60, 14 * 2 + 5}, hit));
    // Compared as a whole and not bit by bit, so a button flag set beside the header flag fails
    // the test.
    EXPECT_EQ(hit.flags, uint32_t{LayerViewHit::kHeader}) << "no button answers without a page";
    EXPECT_FALSE(view.HitTest(POINT{60, 14 * 5 + 5}, hit));
    for (int id : {1000, 1002, 1003, 1004, 1006, 1007, 1008})
      EXPECT_FALSE(app.palette->FindControl(id)->IsEnabled()) << id;
    EXPECT_FALSE(IsWindowEnabled(app.palette->GetOpacityEdit()));
    UCString text;
    app.palette->GetOpacityEdit().GetText(text);
    EXPECT_TRUE(text.IsEmpty());
  };
  ASSERT_EQ(RunApplication(app), 0);
}

// Checks the drawing itself, by counting red pixels in the name area of the single row, because
// the colour is visible nowhere else in the view's interface.
TEST(LayerView, AnUnknownKindShowsItsSourceKindInRed) {
  WithPage([](LayerApp &app, CPageWindow *, QVPageDocument &page) {
    ClearPage(page);
    QVLayer *unknown = Add(page, QVKIND_UNKNOWN, "odd");
    ASSERT_TRUE(unknown);
    CLayerView &view = View(app);
    view.Update(0, nullptr);
    ASSERT_EQ(view.GetDisplayList().GetSize(), 1);
    UCRect g[CLayerView::kRowRectCount];
    view.RowGeometry(0, 0, g);
    UCBitmap &image = const_cast<UCBitmap &>(view.GetImage());
    // The cast above is needed because locking is not a const operation. The pixel address is read
    // after the lock and not used after the unlock.
    image.Lock();
    int red = 0;
    for (int y = g[CLayerView::kNameRect].top; y < g[CLayerView::kNameRect].bottom; ++y)
      for (int x = g[CLayerView::kNameRect].left; x < g[CLayerView::kNameRect].right; ++x) {
        const int row = image.IsTopDown() ? y : image.GetHeight() - 1 - y;
        // Pixels take four bytes in the order blue, green, red, so p[2] is the red part. The test
        // asks for strong red with little of the others, which leaves out grey and white.
        const BYTE *p = image.GetBaseAddress() + row * image.GetRowBytes() + x * 4;
        red += p[2] > 200 && p[1] < 60 && p[0] < 60;
      }
    image.Unlock();
    // A small threshold is enough, since thin strokes of text cover few pixels and blended edges
    // may miss the colour limits.
    EXPECT_GT(red, 5);
  });
}

// Walks the splitter through its states in one sequence, each step starting from the one before:
// attached at the top, free at 150, attached at the top again, attached at the bottom, free at
// 300, and attached at the bottom through a resize.
TEST(LayerPalette, TheSplitterSnapsAndAShorterPaletteAttachesBelow) {
  WithPage([](LayerApp &app, CPageWindow *, QVPageDocument &) {
    CLayerPalette &p = *app.palette;
    EXPECT_TRUE(p.IsAttachTop()) << "first start shows only the lower view";
    EXPECT_FALSE(IsWindowVisible(*p.GetUpperView()));
    EXPECT_TRUE(IsWindowVisible(*p.GetLowerView()));
    p.MoveSplitter(150);
    EXPECT_FALSE(p.IsAttachTop());
    EXPECT_EQ(p.GetBorder(), 150);
    EXPECT_TRUE(IsWindowVisible(*p.GetUpperView()));
    // A position this close to the top is not kept as a border of 10 pixels but snaps to the
    // attached state.
    p.MoveSplitter(10);
    EXPECT_TRUE(p.IsAttachTop());
    p.MoveSplitter(100000);
    EXPECT_TRUE(p.IsAttachBottom());
    EXPECT_FALSE(IsWindowVisible(*p.GetLowerView()));
    // In the palette of 420 pixels 300 leaves room for both views. The palette is then cut to 260
    // pixels, so the same border no longer fits.
    p.MoveSplitter(300);
    ASSERT_FALSE(p.IsAttachBottom());
    RECT w;
    GetWindowRect(p, &w);
    // The size message arrives during this call, as the window belongs to this thread, so the
    // state can be checked without pumping.
    MoveWindow(p, w.left, w.top, w.right - w.left, 260, TRUE);
    EXPECT_TRUE(p.IsAttachBottom()) << "the stored border lies below the shorter palette";
  });
}

TEST(LayerPalette, OpacityIsOffForLockedReverseAndAliasLayersAndTheInfoLineNamesTheKind) {
  WithPage([](LayerApp &app, CPageWindow *, QVPageDocument &page) {
    ClearPage(page);
    QVLayerArray &layers = *page.GetLayerArray();
    QVLayer *ink = Add(page, QVKIND_RASTER_V3, "ink");
    QVLayer *reverse = Add(page, QVKIND_REVERSE, "reverse");
    auto *alias = new QVAliasLayer;
    alias->SetName("alias");
    layers.SimpleInsert(alias, -1);
    ASSERT_EQ(alias->GetLayerType(), static_cast<uint32_t>(QVKIND_ALIAS));
    // One row of the table: the layer made current, the lock given to it first, and whether the
    // opacity field and its slider button must then be enabled.
    struct Case {
      QVLayer *layer;
      int lock;
      bool enabled;
    };
    // The second case leaves the ink layer locked, and it stays so until it is unlocked after the
    // loop. The first two cases differ in the lock alone, which shows that the lock decides.
    for (const Case &c : {Case{ink, 0, true}, Case{ink, 1, false}, Case{reverse, 0, false}, Case{alias, 0, false}}) {
      if (!c.layer) continue;
      c.layer->Lock(c.lock);
      layers.SetCurrentLayer(c.layer, 0, 1);
      // The palette reads the current layer and its lock here, so both have to be set before this
      // call.
      app.palette->Update(0, nullptr);
      EXPECT_EQ(IsWindowEnabled(app.palette->GetOpacityEdit()) != 0, c.enabled) << c.layer->GetName();
      EXPECT_EQ(app.palette->FindControl(1002)->IsEnabled() != 0, c.enabled);
    }
    ink->Lock(0);
    // Gives the text a known number, independent of the resolution the layer was created with.
    ink->SetResolution(600);
    const std::string text = static_cast<const char *>(CLayerPalette::InfoText(ink));
    EXPECT_NE(text.find(" 600 dpi("), std::string::npos) << text;
    EXPECT_NE(text.find(')'), std::string::npos) << text;
  });
}

// Compares whole strings, so spacing and the missing blank before "Finish" count as well. Depth
// and kind are varied apart: the same raster kind appears with 1 and 32 bits, the same vector kind
// with 1 and 16.
TEST(LayerPalette, TheInformationLineNamesKindResolutionAndDepth) {
  WithPage([](LayerApp &, CPageWindow *, QVPageDocument &page) {
    ClearPage(page);
    struct Case {
      uint32_t kind;
      int bits;
      const char *text;
    } cases[] = {
        // Raster kinds: resolution and depth, the raster layer its printability too.
        {QVKIND_RASTER_V3, 1, "Raster Layer 600 dpi(Monochrome (1 bit))Finish"},
        {QVKIND_RASTER_V3, 32, "Raster Layer 600 dpi(Color (32 bits))Finish"},
        {QVKIND_TONE, 8, "Gray Tone Layer 600 dpi(Gray (8 bits))"},
        // The vector and selection layers: their depth alone, 16 bits of a vector layer named as 2.
        {QVKIND_VECTOR_V4, 1, "Vector Layer (Monochrome (1 bit))"},
        {QVKIND_VECTOR_V4, 16, "Vector Layer (Monochrome with shade (2 bits))"},
        {QVKIND_SELECT_AREA, 8, "Selection Layer (Gray (8 bits))"},
        // Others: the kind's name.
        {QVKIND_GUIDE, 1, "Guide Layer"},
        {QVKIND_VECTOR, 8, "Vector Layer (Ver.3)"},
    };
    for (const Case &c : cases) {
      QVLayer *l = page.CreateNewLayer(0, 0, c.bits, 600, "x", c.kind, 1);
      // A kind that the page does not create stops the test here, before the null layer could be
      // inserted or named.
      ASSERT_NE(l, nullptr) << c.text;
      page.GetLayerArray()->SimpleInsert(l, -1);
      l->SetResolution(600);
      EXPECT_STREQ(CLayerPalette::InfoText(l), c.text);
    }
  });
}

// Plays the three notifications of a slider popup by hand. Opening marks the start value, changes
// go straight to the layer, and closing turns the difference between start and end into a single
// undo step.
TEST(LayerPalette, ASliderDragIsOneUndoStepAndNoneWhenReleasedAtTheStart) {
  WithPage([](LayerApp &app, CPageWindow *window, QVPageDocument &page) {
    ClearPage(page);
    QVLayer *ink = Add(page, QVKIND_RASTER_V3, "ink");
    page.GetLayerArray()->SetCurrentLayer(ink, 0, 1);
    CDoManager &history = *window->GetPageDocHandler()->GetDoManager();
    // Counts are compared with this value and not with zero, so steps recorded earlier do not
    // matter.
    const int before = history.GetCount();
    CBaseControl *slider = app.palette->FindControl(1002);
    auto *button = dynamic_cast<CSliderButton *>(slider);
    ASSERT_TRUE(button);
    CONTROLNOTIFYFROM from{};
    // The palette is told through this structure which slider speaks, so it has to name the
    // button's own slider.
    from.from = button->GetSlider();
    app.palette->OnControlNotify(slider, 1, POPUPNOTIFY_OPENING, &from);
    // Moves the slider itself; the layer follows with the notification below. The order matters,
    // since the palette takes the new value from the slider.
    button->GetSlider()->SetPos(40, 0);
    app.palette->OnControlNotify(slider, 1, POPUPNOTIFY_CHANGED, &from);
    EXPECT_EQ(ink->GetTransparency(1), 40);
    EXPECT_EQ(history.GetCount(), before) << "no step while the slider moves";
    app.palette->OnControlNotify(slider, 1, POPUPNOTIFY_DESTROYING, &from);
    EXPECT_EQ(history.GetCount(), before + 1);
    // The second opening starts from 40, and no change comes before the close. Start and end are
    // equal, so nothing is recorded.
    app.palette->OnControlNotify(slider, 1, POPUPNOTIFY_OPENING, &from);
    app.palette->OnControlNotify(slider, 1, POPUPNOTIFY_DESTROYING, &from);
    EXPECT_EQ(history.GetCount(), before + 1) << "released where it began";
  });
}

// Sends the palette the notification it would get when the field loses the focus, three times:
// untouched, after an edit, and again with nothing new typed. Only the middle one may change the
// layer and the history.
TEST(LayerPalette, AnOpacityTypedAndLeftIsAppliedOnceAndAFieldPassedThroughChangesNothing) {
  WithPage([](LayerApp &app, CPageWindow *window, QVPageDocument &page) {
    ClearPage(page);
    QVLayer *ink = Add(page, QVKIND_RASTER_V3, "ink");
    page.GetLayerArray()->SetCurrentLayer(ink, 0, 1);
    CDoManager &history = *window->GetPageDocHandler()->GetDoManager();
    const int before = history.GetCount();
    UCWEdit &edit = app.palette->GetOpacityEdit();
    // The low word holds the field's id and the high word the notification code, as an edit
    // control reports to its parent.
    const WPARAM left = MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(edit)), EN_KILLFOCUS);
    HWND palette = *app.palette;
    SendMessageA(palette, WM_COMMAND, left, reinterpret_cast<LPARAM>(HWND(edit)));
    EXPECT_EQ(history.GetCount(), before) << "passed through";
    edit.SetText("30");
    // Setting text from the program does not count as a user's edit, so the flag is raised by
    // hand. Without it the next notification would look like the untouched case.
    SendMessageA(edit, EM_SETMODIFY, TRUE, 0);  // as typing leaves it
    SendMessageA(palette, WM_COMMAND, left, reinterpret_cast<LPARAM>(HWND(edit)));
    EXPECT_EQ(ink->GetTransparency(1), 30);
    EXPECT_EQ(history.GetCount(), before + 1);
    SendMessageA(palette, WM_COMMAND, left, reinterpret_cast<LPARAM>(HWND(edit)));
    EXPECT_EQ(history.GetCount(), before + 1) << "applied once";
    // The field writes its unit once, so that a typed two-digit number fits beside it.
    char shown[32] = "";
    GetWindowTextA(edit, shown, sizeof shown);
    EXPECT_STREQ(shown, "30 %");
  });
}

// The arguments of SelectClick are section, row, Ctrl and Shift. Rows count from the bottom, so
// "a" is row 0 and "d" is row 3.
TEST(LayerViewClicks, ShiftAndCtrlSelectInTheCurrentSectionOnly) {
  WithPage([](LayerApp &app, CPageWindow *, QVPageDocument &page) {
    ClearPage(page);
    QVLayerArray &layers = *page.GetLayerArray();
    QVLayer *a = Add(page, QVKIND_RASTER_V3, "a");
    QVLayer *b = Add(page, QVKIND_RASTER_V3, "b");
    QVLayer *c = Add(page, QVKIND_RASTER_V3, "c");
    QVLayer *d = Add(page, QVKIND_RASTER_V3, "d");
    QVLayer *guide = Add(page, QVKIND_GUIDE, "guide");
    layers.SetCurrentLayer(a, 0, 1);
    CLayerView &view = View(app);
    view.Update(0, nullptr);
    // Shift selects from the current layer at row 0 up to row 2, which takes in a, b and c. The
    // current layer itself does not change.
    view.SelectClick(0, 2, 0, 1);
    EXPECT_TRUE(a->IsSelected() && b->IsSelected() && c->IsSelected());
    EXPECT_FALSE(d->IsSelected());
    EXPECT_EQ(layers.GetCurrentLayer(), a);
    view.SelectClick(0, 0, 1, 0);
    EXPECT_TRUE(a->IsSelected()) << "Ctrl on the current layer keeps it";
    view.SelectClick(0, 3, 1, 0);
    EXPECT_TRUE(d->IsSelected());
    view.SelectClick(0, 3, 1, 0);
    EXPECT_FALSE(d->IsSelected());
    // A selection does not reach across sections, so here Ctrl cannot add the guide to the raster
    // layers and works like a plain click.
    view.SelectClick(3, 0, 1, 0);
    EXPECT_EQ(layers.GetCurrentLayer(), guide) << "Ctrl in another section makes current";
  });
}

// Selecting together requires a common parent. First Ctrl is tried between a held ruler and a
// layer outside its holder, then between two rulers of one holder, where it must work.
TEST(LayerViewClicks, ARulerHeldInALayerIsNotSelectedTogetherWithALayerOfAnotherParent) {
  WithPage([](LayerApp &app, CPageWindow *, QVPageDocument &page) {
    ClearPage(page);
    QVLayerArray &layers = *page.GetLayerArray();
    QVLayer *other = Add(page, QVKIND_RASTER_V3, "other");
    QVLayer *ruler = Add(page, QVKIND_RULER, "held ruler", 1);
    ruler->SetLayerCategory(1);
    QVLayer *holder = Add(page, QVKIND_TONE, "holder");
    holder->SetLayerizeRuler(1);
    QVLayer *ruler2 = nullptr;
    // The ruler is current, so it is the layer that the click on the other one is compared with.
    layers.SetCurrentLayer(ruler, 0, 1);
    CLayerView &view = View(app);
    view.Update(0, nullptr);
    int section = 0;
    ASSERT_GE(view.RowOfLayer(ruler, &section), 0) << "the holder lists its ruler";
    view.SelectClick(0, view.RowOfLayer(other, &section), 1, 0);
    EXPECT_EQ(layers.GetCurrentLayer(), other) << "the clicked layer becomes current instead";
    EXPECT_TRUE(other->IsSelected());
    EXPECT_FALSE(ruler->IsSelected());
    // Two rulers of the same holder go together.
    ruler2 = page.CreateNewLayer(0, 0, 8, 600, "second ruler", QVKIND_RULER, 1);
    ruler2->SetLayerCategory(1);
    ruler2->SetPaletteIndent(1);
    // The slot right after the first ruler is still below the holder. The order becomes other,
    // ruler, second ruler, holder, and with indent 1 the new ruler belongs to the same holder.
    layers.SimpleInsert(ruler2, layers.GetIndex(ruler) + 1);
    layers.SetCurrentLayer(ruler, 0, 1);
    // The first half left "other" selected. Selection is separate from being current, so it is
    // reset for all layers and the click below starts with the first ruler alone.
    for (int i = 0; i < layers.GetCount(); ++i) layers.GetLayer(i)->Select(layers.GetLayer(i) == ruler);
    view.Update(0, nullptr);
    view.SelectClick(0, view.RowOfLayer(ruler2, &section), 1, 0);
    EXPECT_EQ(layers.GetCurrentLayer(), ruler);
    EXPECT_TRUE(ruler->IsSelected() && ruler2->IsSelected());
  });
}

// Two uses of the eye column: a drag that carries the first row's new state over the rows it
// passes, and a click with Alt that shows one layer alone and, when repeated, puts the others
// back.
TEST(LayerViewClicks, TheEyeSweepStaysInItsSectionAndAltSoloRestores) {
  WithPage([](LayerApp &app, CPageWindow *, QVPageDocument &page) {
    ClearPage(page);
    QVLayer *a = Add(page, QVKIND_RASTER_V3, "a");
    QVLayer *b = Add(page, QVKIND_RASTER_V3, "b");
    QVLayer *c = Add(page, QVKIND_RASTER_V3, "c");
    QVLayer *guide = Add(page, QVKIND_GUIDE, "guide");
    page.GetLayerArray()->SetCurrentLayer(a, 0, 1);
    CLayerView &view = View(app);
    view.Update(0, nullptr);
    // From c's eye down over b and a, then on into the guide section.
    PressDrag(view, RowPoint(view, c, CLayerView::kEyeRect),
              {RowPoint(view, b, CLayerView::kEyeRect), RowPoint(view, a, CLayerView::kEyeRect),
               RowPoint(view, guide, CLayerView::kEyeRect)});
    // The press hides c, and the sweep gives the same state to b and a instead of toggling them
    // independently.
    EXPECT_FALSE(a->IsVisibility() || b->IsVisibility() || c->IsVisibility());
    EXPECT_TRUE(guide->IsVisibility()) << "another section is left alone";
    a->SetVisibility(1);
    b->SetVisibility(1);
    c->SetVisibility(1);
    view.Update(0, nullptr);
    const POINT eye = RowPoint(view, b, CLayerView::kEyeRect);
    // Alt stays down over both clicks and is released after the second, since the view asks for
    // the key state while handling each press.
    winInjectKey(VK_MENU, true);
    PressDrag(view, eye, {});
    EXPECT_TRUE(b->IsVisibility());
    EXPECT_FALSE(a->IsVisibility() || c->IsVisibility());
    // A little aside, so that the second click is no double click.
    PressDrag(view, POINT{eye.x + 6, eye.y}, {});
    winInjectKey(VK_MENU, false);
    EXPECT_TRUE(a->IsVisibility() && b->IsVisibility() && c->IsVisibility()) << "the second Alt-click restores";
  });
}

// The bytes of the view's list image inside the rectangle (list-area coordinates).
std::vector<unsigned char> ImageBytes(CLayerView &view, const UCRect &r) {
  // Locking is done on a local bitmap object, as the view hands out its image as const. The bytes
  // describe the moment of the call, so two calls can be compared to find out whether something
  // was redrawn.
  UCBitmap image(view.GetImage());
  image.Lock();
  std::vector<unsigned char> out;
  const unsigned char *base = image.GetBaseAddress();
  const UCRect area = view.ListArea();
  const int rowBytes = image.GetRowBytes(), pixel = image.GetPixelSize();
  // Without a pixel address the loop does not run and the result is empty.
  for (int y = r.top; base && y < r.bottom; ++y) {
    const int row = image.IsTopDown() ? y + area.top : image.GetHeight() - 1 - (y + area.top);
    const unsigned char *p = base + static_cast<size_t>(row) * rowBytes + static_cast<size_t>(r.left + area.left) * pixel;
    // Takes just the bytes inside the rectangle and skips the rest of the line. A button of 10 by
    // 14 pixels at 4 bytes each gives 560 bytes.
    out.insert(out.end(), p, p + static_cast<size_t>(r.Width()) * pixel);
  }
  image.Unlock();
  return out;
}

// Each button is checked in two ways that must agree: whether the hit test reports its flag, and
// whether its pixels change while the mouse button is held on it.
TEST(LayerViewClicks, ADisabledHeaderButtonGivesNoHitAndShowsNoPressedState) {
  WithPage([](LayerApp &app, CPageWindow *, QVPageDocument &page) {
    ClearPage(page);
    page.GetLayerArray()->SetCurrentLayer(Add(page, QVKIND_RASTER_V3, "a"), 0, 1);
    CLayerView &view = View(app);
    view.Update(0, nullptr);
    struct Case {
      int section, button;  // the button's index in the header geometry
      uint32_t flag;
      bool enabled;
    } cases[] = {{0, 1, LayerViewHit::kNewLayer, true},
                 {4, 1, LayerViewHit::kNewLayer, false},  // page aids are made otherwise
                 {1, 2, LayerViewHit::kSelectToLayer, false}};  // no selection to take
    for (const Case &c : cases) {
      UCRect header[7];
      view.HeaderGeometry(c.section, header);
      const UCRect &b = header[c.button];
      const UCRect area = view.ListArea();
      // The header geometry is relative to the list area, while HitTest and the mouse use client
      // coordinates, so the area's offset is added.
      const POINT at{(b.left + b.right) / 2 + area.left, (b.top + b.bottom) / 2 + area.top};
      LayerViewHit hit;
      ASSERT_TRUE(view.HitTest(at, hit));
      EXPECT_EQ((hit.flags & c.flag) != 0, c.enabled) << c.section;
      // Held down a while, then let go away from the button, so that nothing is dispatched.
      const std::vector<unsigned char> flat = ImageBytes(view, b);
      std::vector<unsigned char> held;
      const POINT screen = ScreenOf(view, at), away = ScreenOf(view, POINT{at.x, at.y + 60});
      for (int k = 0; k < 3; ++k) winDriverQueuePolledInput([screen] { winInjectMouseMove(screen); });
      // Runs at the fourth poll, after three moves on the button have given the view time to draw
      // the pressed state. It refers to local variables of this round, so the queue has to be
      // empty before the round ends.
      winDriverQueuePolledInput([&] { held = ImageBytes(view, b); });
      winDriverQueuePolledInput([away] { winInjectMouseMove(away); });
      for (int k = 0; k < 3; ++k) winDriverQueuePolledInput([away] { winInjectMouseMove(away); });
      winDriverQueuePolledInput([away] { winInjectMouseButton(VK_LBUTTON, false, away); });
      winInjectMouseMove(screen);
      winInjectMouseButton(VK_LBUTTON, true, screen);
      Pump();
      // A press that is no button's polls nothing: the image is read with the button still down.
      if (held.empty()) {
        held = ImageBytes(view, b);
        // The queued release goes away with the rest of the queue, so the mouse button has to be
        // let go explicitly below or it would still be down in the next case.
        winDriverClearPolledInput();
        // Let go outside the palette: a release on a header may open its menu.
        const POINT outside{-500, -500};
        winInjectMouseMove(outside);
        winInjectMouseButton(VK_LBUTTON, false, outside);
      }
      winDriverClearPolledInput();
      Pump();
      EXPECT_EQ(held != flat, c.enabled) << "pressed state shown in section " << c.section;
      // After the release the button must look as it did before, whichever way the press ended.
      EXPECT_TRUE(ImageBytes(view, b) == flat) << c.section;
    }
  });
}

// The state remembered by an Alt-click belongs to the list of layers it was taken from. The second
// click therefore begins a new record, in which a is hidden while b and c are visible, and the
// third click restores exactly that.
TEST(LayerViewClicks, AnAltClickRestoresOnlyWhileTheSectionListsTheSameLayers) {
  WithPage([](LayerApp &app, CPageWindow *, QVPageDocument &page) {
    ClearPage(page);
    QVLayer *a = Add(page, QVKIND_RASTER_V3, "a");
    QVLayer *b = Add(page, QVKIND_RASTER_V3, "b");
    page.GetLayerArray()->SetCurrentLayer(a, 0, 1);
    CLayerView &view = View(app);
    view.Update(0, nullptr);
    winInjectKey(VK_MENU, true);
    POINT eye = RowPoint(view, b, CLayerView::kEyeRect);
    PressDrag(view, eye, {});
    EXPECT_FALSE(a->IsVisibility());
    // Another layer in the section: the record no longer fits, so the next Alt-click shows b alone again.
    QVLayer *c = Add(page, QVKIND_RASTER_V3, "c");
    view.Update(0, nullptr);
    // The new layer went in on top, which moved b's row down by one row height, so the old point
    // would now hit another eye.
    eye = RowPoint(view, b, CLayerView::kEyeRect);
    PressDrag(view, POINT{eye.x + 6, eye.y}, {});
    EXPECT_TRUE(b->IsVisibility());
    EXPECT_FALSE(a->IsVisibility() || c->IsVisibility()) << "solo again, not restored";
    // With the same list, the next one restores what the last solo found.
    PressDrag(view, POINT{eye.x - 6, eye.y}, {});
    winInjectKey(VK_MENU, false);
    EXPECT_FALSE(a->IsVisibility()) << "a was hidden when the second solo began";
    EXPECT_TRUE(b->IsVisibility() && c->IsVisibility());
  });
}

// Runs four edits on the same layer. Empty text, the unchanged name and an edit ended with Escape
// leave both name and history alone. The edit that really renames comes last, because the others
// expect the name still to be "ink".
TEST(LayerViewClicks, RenamingRecordsOnlyARealChangeAndEscapeCancels) {
  WithPage([](LayerApp &app, CPageWindow *window, QVPageDocument &page) {
    ClearPage(page);
    QVLayer *ink = Add(page, QVKIND_RASTER_V3, "ink");
    CDoManager &history = *window->GetPageDocHandler()->GetDoManager();
    CLayerView &view = View(app);
    view.Update(0, nullptr);
    struct Case {
      const char *typed;
      int escape;
      const char *name;
      int steps;
    };
    for (const Case &c : {Case{"", 0, "ink", 0}, Case{"ink", 0, "ink", 0}, Case{"line art", 1, "ink", 0},
                          Case{"line art", 0, "line art", 1}}) {
      const int before = history.GetCount();
      view.StartRename(0, 0);
      ASSERT_EQ(view.GetRenameLayer(), ink);
      view.GetRenameEdit().SetText(c.typed);
      if (c.escape) {
        winInjectKey(VK_ESCAPE, true);
        winInjectKey(VK_ESCAPE, false);
        // The key has to be handled before the focus moves, or leaving the field would take the
        // typed text.
        Pump();
      }
      // Moving the focus to the view ends an edit that is still open and takes over its text.
      // After Escape there is nothing left to take over.
      SetFocus(view);
      Pump();
      EXPECT_EQ(std::string(static_cast<const char *>(ink->GetName())), c.name) << c.typed;
      EXPECT_EQ(history.GetCount() - before, c.steps) << c.typed;
      EXPECT_EQ(view.GetRenameLayer(), nullptr);
    }
  });
}

// The edit remembers a layer while the page may change beneath it. Each case makes that layer go
// away in its own manner and then ends the edit, which must neither write a name nor record a
// step.
TEST(LayerViewClicks, ANameEditedWhileItsLayerLeftThePageIsKeptNowhere) {
  WithPage([](LayerApp &app, CPageWindow *window, QVPageDocument &page) {
    CDoManager &history = *window->GetPageDocHandler()->GetDoManager();
    CLayerView &view = View(app);
    struct Case {
      const char *what;
      std::function<void(QVLayer *)> leave;
    };
    // In the second case the address stays valid and equal but the ID is a new one, so comparing
    // pointers would take it for the same layer. The ID has to be compared as well.
    const Case cases[] = {
        {"freed", [&](QVLayer *l) { page.DeleteLayer(l, 1); }},
        // Another layer at the freed one's address, as an allocator may hand it out again.
        {"another in its place", [&](QVLayer *l) { l->SetLayerID(QVLayer::NextLayerID()); }},
    };
    for (const Case &c : cases) {
      ClearPage(page);
      QVLayer *ink = Add(page, QVKIND_RASTER_V3, "ink");
      view.Update(0, nullptr);
      view.StartRename(0, 0);
      ASSERT_EQ(view.GetRenameLayer(), ink) << c.what;
      view.GetRenameEdit().SetText("line art");
      const int before = history.GetCount();
      // The view is not updated afterwards, so ending the edit has to find out for itself that the
      // layer is gone.
      c.leave(ink);
      SetFocus(view);
      Pump();
      EXPECT_EQ(history.GetCount(), before) << c.what;
      EXPECT_EQ(view.GetRenameLayer(), nullptr) << c.what;
      for (int i = 0; i < page.GetLayerCount(); ++i)
        EXPECT_NE(std::string(static_cast<const char *>(page.GetLayer(i)->GetName())), "line art") << c.what;
    }
  });
}

// Rows are 21 pixels high here, and a move of 15 pixels is enough to start a drag. The first drag
// returns to its start, the second ends above the top layer and is then undone.
TEST(LayerViewDrag, ARowDraggedAboveAnotherMovesInOneUndoStepAndBackHomeChangesNothing) {
  WithPage([](LayerApp &app, CPageWindow *window, QVPageDocument &page) {
    ClearPage(page);
    QVLayerArray &layers = *page.GetLayerArray();
    QVLayer *a = Add(page, QVKIND_RASTER_V3, "a");
    Add(page, QVKIND_RASTER_V3, "b");
    QVLayer *c = Add(page, QVKIND_RASTER_V3, "c");
    layers.SetCurrentLayer(a, 0, 1);
    CDoManager &history = *window->GetPageDocHandler()->GetDoManager();
    CLayerView &view = View(app);
    view.Update(0, nullptr);
    const POINT name = RowPoint(view, a, CLayerView::kNameRect);
    const int before = history.GetCount();
    PressDrag(view, name, {POINT{name.x, name.y - 15}, name});
    EXPECT_EQ(PageNames(page), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(history.GetCount(), before) << "back to its place";
    UCRect g[CLayerView::kRowRectCount];
    int section = 0;
    // The top layer's row is looked up for its upper edge. Three pixels below that edge is in the
    // row's upper quarter, which means the place above the layer.
    view.RowGeometry(0, view.RowOfLayer(c, &section), g);
    const POINT onC{name.x, g[CLayerView::kRowRect].top + 3};
    PressDrag(view, POINT{name.x + 6, name.y}, {POINT{name.x, name.y - 15}, onC});
    EXPECT_EQ(PageNames(page), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(history.GetCount(), before + 1);
    // Going back to the earlier count undoes the move in one jump, which shows that the single
    // step holds the whole move.
    history.JumpTo(window->GetPageView(), before, 1);
    EXPECT_EQ(PageNames(page), (std::vector<std::string>{"a", "b", "c"}));
  });
}

// The drop point is the middle of the folder's name. Taking the layer in changes its parent, so
// the parent is checked and not the order of names.
TEST(LayerViewDrag, TheMiddleOfAFolderRowTakesTheLayersIn) {
  WithPage([](LayerApp &app, CPageWindow *, QVPageDocument &page) {
    ClearPage(page);
    QVLayerArray &layers = *page.GetLayerArray();
    QVLayer *a = Add(page, QVKIND_RASTER_V3, "a");
    Add(page, QVKIND_RASTER_V3, "inside", 1);
    QVLayer *folder = Add(page, QVKIND_FOLDER, "folder");
    folder->SetOpen(1);
    layers.SetCurrentLayer(a, 0, 1);
    CLayerView &view = View(app);
    view.Update(0, nullptr);
    const POINT from = RowPoint(view, a, CLayerView::kNameRect);
    const POINT into = RowPoint(view, folder, CLayerView::kNameRect);
    PressDrag(view, from, {POINT{from.x, from.y - 15}, into});
    EXPECT_TRUE(a->IsThisParentLayer(folder));
  });
}

TEST(LayerViewDrag, LayersDroppedOnTheDeleteButtonAreDeletedWithoutAPrompt) {
  WithPage([](LayerApp &app, CPageWindow *, QVPageDocument &page) {
    ClearPage(page);
    QVLayer *a = Add(page, QVKIND_RASTER_V3, "a");
    Add(page, QVKIND_RASTER_V3, "b");
    page.GetLayerArray()->SetCurrentLayer(a, 0, 1);
    CLayerView &view = View(app);
    view.Update(0, nullptr);
    // The button's rectangle is relative to the palette, but PressDrag expects points relative to
    // the view. The point goes through screen coordinates to get from one to the other, and the
    // drop lies outside the view.
    const UCRect del = app.palette->FindControl(CLayerPalette::kDelete)->GetRect();
    POINT button{(del.left + del.right) / 2, (del.top + del.bottom) / 2};
    ClientToScreen(*app.palette, &button);
    POINT inView = button;
    ScreenToClient(view, &inView);
    const POINT from = RowPoint(view, a, CLayerView::kNameRect);
    PressDrag(view, from, {POINT{from.x, from.y - 15}, inView});
    EXPECT_EQ(PageNames(page), std::vector<std::string>{"b"}) << "deleted, and no question was asked";
  });
}

// A press at from that goes above the view's top and stays there for the given number of polls before
// it lets go there; first, when asked, a move 15 pixels up that starts a drag. Under the test clock:
// the rows the list scrolled, and in elapsed the milliseconds the press took.
int HoldAboveTheList(CLayerView &view, POINT from, bool dragFirst, int polls, DWORD &elapsed) {
  const HWND h = view;
  // Kept so that the distance scrolled can be measured. Scrolling towards the top lowers the
  // position, which makes the difference positive.
  const int scrolled = view.GetScrollPos();
  // Above the palette: its own bar takes a drag as the drop server of its buttons.
  RECT palette;
  GetWindowRect(GetParent(h), &palette);
  POINT above = ScreenOf(h, from);
  above.y = palette.top - 20;
  if (dragFirst)
    for (int k = 0; k < 4; ++k) {
      const POINT s = ScreenOf(h, POINT{from.x, from.y - 15});
      winDriverQueuePolledInput([s] { winInjectMouseMove(s); });
    }
  // The pointer does not move between these polls, so any scrolling comes from the time passing
  // and not from mouse movement.
  for (int k = 0; k < polls; ++k) winDriverQueuePolledInput([above] { winInjectMouseMove(above); });
  winDriverQueuePolledInput([above] { winInjectMouseButton(VK_LBUTTON, false, above); });
  // Switched on after the queue is filled and before the press, so the view's waiting and the
  // measurement here use the same clock.
  winDriverUseTestClock(true);
  const DWORD start = GetTickCount();
  const POINT at = ScreenOf(h, from);
  winInjectMouseMove(at);
  winInjectMouseButton(VK_LBUTTON, true, at);
  Pump();
  // Read before the test clock is switched off, since both readings must come from the same clock.
  elapsed = GetTickCount() - start;
  winDriverUseTestClock(false);
  winDriverClearPolledInput();
  Pump();
  // Whole rows only: 50 pixels at a row height of 21 count as 2.
  return (scrolled - view.GetScrollPos()) / view.RowHeight();
}

// Runs the same hold twice, from the eye column for the sweep and from the name for the drag. Both
// start at the bottom of a list of 40 layers, so there are rows above to scroll to.
TEST(LayerViewClicks, SweepingOrDraggingPastTheListsTopScrollsItOneRowEvery100Milliseconds) {
  WithPage([](LayerApp &app, CPageWindow *, QVPageDocument &page) {
    ClearPage(page);
    std::vector<QVLayer *> made;
    for (int i = 0; i < 40; ++i) made.push_back(Add(page, QVKIND_RASTER_V3, ("l" + std::to_string(i)).c_str()));
    page.GetLayerArray()->SetCurrentLayer(made[0], 0, 1);
    CLayerView &view = View(app);
    // Room above the palette on the screen.
    MoveWindow(*app.palette, 560, 200, 230, 420, TRUE);
    for (int part : {CLayerView::kEyeRect, CLayerView::kNameRect}) {
      view.Update(0, nullptr);
      view.Scroll(100000, 0);
      ASSERT_GT(view.GetScrollPos(), 3 * view.RowHeight());
      // The lowest rows show: the press is on the first row in sight, l9 at most.
      const UCRect area = view.ListArea();
      LayerViewHit hit;
      // Half a row below the list's top lies in the first row in sight, whatever position the
      // scroll ended at. The layer is looked up from the hit and not assumed.
      ASSERT_TRUE(view.HitTest(POINT{area.left + 40, area.top + view.RowHeight() / 2}, hit));
      QVLayer *pressed = view.LayerAt(hit.section, hit.row);
      ASSERT_NE(pressed, nullptr);
      DWORD elapsed = 0;
      const int rows = HoldAboveTheList(view, RowPoint(view, pressed, part), part == CLayerView::kNameRect, 30, elapsed);
      // Rules out a pass in which neither time nor list moved, which the comparison below would
      // accept as 0 and 0.
      EXPECT_GE(rows, 2) << part;
      // A step may first bring a row partly shown fully into sight.
      EXPECT_NEAR(static_cast<int>(elapsed / 100), rows, 1) << "one row each 100 ms: " << elapsed << " ms, part " << part;
      // The sweep hid only the pressed row; the drag, let go outside the list, moved nothing.
      int hidden = 0;
      for (QVLayer *l : made) hidden += l->IsVisibility() ? 0 : 1;
      EXPECT_EQ(hidden, part == CLayerView::kEyeRect ? 1 : 0);
      // Visibility is put back, as the second round counts hidden layers again and expects none.
      for (QVLayer *l : made) l->SetVisibility(1);
      EXPECT_EQ(PageNames(page).front(), "l0");
    }
  });
}

// Tries two downward moves among layers that may not have others dropped below them. Order and
// history must both stay as they were.
TEST(LayerViewDrag, NothingIsDroppedBelowACropMarkOrGridLayer) {
  WithPage([](LayerApp &app, CPageWindow *window, QVPageDocument &page) {
    ClearPage(page);
    QVLayerArray &layers = *page.GetLayerArray();
    QVLayer *grid = Add(page, QVKIND_GRID, "grid");
    QVLayer *marks = Add(page, QVKIND_TOMBOW, "marks");
    QVLayer *grid2 = Add(page, QVKIND_GRID, "grid 2");
    CDoManager &history = *window->GetPageDocHandler()->GetDoManager();
    CLayerView &view = View(app);
    const int before = history.GetCount();
    // Top first: grid 2, marks, grid, all in the page aids. Each is dragged onto the lower quarter of the
    // row below it, where the layer above the boundary is a crop-mark or grid layer.
    const std::pair<QVLayer *, QVLayer *> moves[] = {{grid2, marks}, {marks, grid}};
    for (const auto &[moved, below] : moves) {
      layers.SetCurrentLayer(moved, 0, 1);
      view.Update(0, nullptr);
      ASSERT_EQ(CLayerView::SectionOfLayer(moved), 0x500u);
      int section = 0;
      UCRect g[CLayerView::kRowRectCount];
      view.RowGeometry(4, view.RowOfLayer(below, &section), g);
      const POINT from = RowPoint(view, moved, CLayerView::kNameRect);
      // Twelve pixels down is past the limit at which a press becomes a drag. Two pixels above the
      // lower edge is in the row's lower quarter, which means the place below that row.
      PressDrag(view, from, {POINT{from.x, from.y + 12}, POINT{from.x, g[CLayerView::kRowRect].bottom - 2}});
      EXPECT_EQ(PageNames(page), (std::vector<std::string>{"grid", "marks", "grid 2"})) << moved->GetName();
    }
    EXPECT_EQ(history.GetCount(), before);
  });
}

// The palette button's middle in the view's client coordinates.
POINT ButtonInView(LayerApp &app, CLayerView &view, int id) {
  const UCRect r = app.palette->FindControl(id)->GetRect();
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(*app.palette, &p);
  ScreenToClient(view, &p);
  return p;
}

TEST(LayerViewDrag, APressThatStaysWithinTenPixelsLeftAndAboveAndNineRightAndBelowIsAClick) {
  WithPage([](LayerApp &app, CPageWindow *, QVPageDocument &page) {
    ClearPage(page);
    QVLayerArray &layers = *page.GetLayerArray();
    QVLayer *a = Add(page, QVKIND_RASTER_V3, "a");
    QVLayer *b = Add(page, QVKIND_RASTER_V3, "b");
    Add(page, QVKIND_RASTER_V3, "c");
    CLayerView &view = View(app);
    // A click on a layer already selected keeps only it once the press ends without a drag; a drag
    // dropped where it began leaves both selected.
    struct Case {
      int dx, dy;
      bool drags;
    } cases[] = {{-10, 0, false}, {9, 0, false}, {0, -10, false}, {0, 9, false}, {9, 9, false},
                 {-11, 0, true},  {10, 0, true}, {0, -11, true},  {0, 10, true}};
    int side = 1;
    for (const Case &c : cases) {
      layers.SetCurrentLayer(a, 0, 1);
      view.Update(0, nullptr);
      // Shift from the current layer a to row 1 selects a and b. That b keeps or loses its
      // selection is how the test tells a drag from a click.
      view.SelectClick(0, 1, 0, 1);
      ASSERT_TRUE(a->IsSelected() && b->IsSelected());
      // Presses far apart are no double clicks.
      POINT from = RowPoint(view, a, CLayerView::kNameRect);
      // The sign flips each round, so the presses lie in turn 20 pixels left and right of the
      // middle, 40 pixels apart.
      from.x += (side = -side) * 20;
      PressDrag(view, from, {POINT{from.x + c.dx, from.y + c.dy}});
      EXPECT_EQ(b->IsSelected() != 0, c.drags) << c.dx << ", " << c.dy;
      EXPECT_EQ(PageNames(page), (std::vector<std::string>{"a", "b", "c"})) << c.dx << ", " << c.dy;
    }
  });
}

TEST(LayerViewDrag, AFolderRowTakesLayersInAtItsMiddleAndPutsThemAboveAtItsUpperQuarter) {
  // One drop place on the folder's row with the expected result. In the middle case the names keep
  // their order, because the layer already lies right below the folder's contents, and the indent
  // alone shows that it went in.
  struct Case {
    const char *where;
    int fromTop;  // pixels into the folder's row
    std::vector<std::string> names;
    int indent;  // of the moved layer
    int steps;
  } cases[] = {{"upper quarter", 2, {"base", "inside", "folder", "a", "top"}, 0, 1},
               {"middle", 10, {"base", "a", "inside", "folder", "top"}, 1, 1},
               {"lower quarter: its own place", 18, {"base", "a", "inside", "folder", "top"}, 0, 0}};
  for (const Case &c : cases) {
    WithPage([&](LayerApp &app, CPageWindow *window, QVPageDocument &page) {
      ClearPage(page);
      QVLayerArray &layers = *page.GetLayerArray();
      Add(page, QVKIND_RASTER_V3, "base");
      QVLayer *a = Add(page, QVKIND_RASTER_V3, "a");
      Add(page, QVKIND_RASTER_V3, "inside", 1);
      QVLayer *folder = Add(page, QVKIND_FOLDER, "folder");
      // Closed, so that "inside" has no row and the folder's row lies directly above that of a.
      // Its lower quarter is then the place where a already is.
      folder->SetOpen(0);
      Add(page, QVKIND_RASTER_V3, "top");
      layers.SetCurrentLayer(a, 0, 1);
      CDoManager &history = *window->GetPageDocHandler()->GetDoManager();
      const int before = history.GetCount();
      CLayerView &view = View(app);
      view.Update(0, nullptr);
      UCRect g[CLayerView::kRowRectCount];
      int section = 0;
      view.RowGeometry(0, view.RowOfLayer(folder, &section), g);
      const POINT from = RowPoint(view, a, CLayerView::kNameRect);
      // With rows of 21 pixels a quarter is about 5, so 2 falls in the upper quarter, 10 in the
      // middle and 18 in the lower one.
      const POINT onto{from.x, g[CLayerView::kRowRect].top + c.fromTop};
      PressDrag(view, from, {POINT{from.x, from.y - 12}, onto});
      EXPECT_EQ(PageNames(page), c.names) << c.where;
      EXPECT_EQ(a->GetPaletteIndent(), c.indent) << c.where;
      ASSERT_EQ(history.GetCount() - before, c.steps) << c.where;
      if (c.steps) {
        history.JumpTo(window->GetPageView(), before, 1);
        EXPECT_EQ(PageNames(page), (std::vector<std::string>{"base", "a", "inside", "folder", "top"})) << c.where;
        // Undo has to bring back the indent along with the order, since in the middle case the
        // order never changed.
        EXPECT_EQ(a->GetPaletteIndent(), 0) << c.where;
      }
    });
  }
}

// The folder alone is selected, yet its contents must move with it, keep their place below it and
// their indent, and end up unselected as they were.
TEST(LayerViewDrag, ADraggedFolderTakesItsContentsAlongAndGivesThemTheirSelectionBack) {
  WithPage([](LayerApp &app, CPageWindow *, QVPageDocument &page) {
    ClearPage(page);
    QVLayerArray &layers = *page.GetLayerArray();
    Add(page, QVKIND_RASTER_V3, "a");
    QVLayer *inside = Add(page, QVKIND_RASTER_V3, "inside", 1);
    QVLayer *folder = Add(page, QVKIND_FOLDER, "folder");
    folder->SetOpen(1);
    QVLayer *top = Add(page, QVKIND_RASTER_V3, "top");
    layers.SetCurrentLayer(folder, 0, 1);
    CLayerView &view = View(app);
    view.Update(0, nullptr);
    ASSERT_FALSE(inside->IsSelected());
    UCRect g[CLayerView::kRowRectCount];
    int section = 0;
    view.RowGeometry(0, view.RowOfLayer(top, &section), g);
    const POINT from = RowPoint(view, folder, CLayerView::kNameRect);
    // Two pixels into the top row means above that layer, so the folder and its contents move over
    // it together.
    PressDrag(view, from, {POINT{from.x, from.y - 12}, POINT{from.x, g[CLayerView::kRowRect].top + 2}});
    EXPECT_EQ(PageNames(page), (std::vector<std::string>{"a", "top", "inside", "folder"}));
    EXPECT_EQ(inside->GetPaletteIndent(), 1);
    EXPECT_TRUE(inside->IsThisParentLayer(folder));
    EXPECT_FALSE(inside->IsSelected()) << "the contents got their own selection back";
  });
}

TEST(LayerViewDrag, OntoTheNewButtonALayerIsDuplicatedAndOntoTheFolderButtonPutIntoANewFolder) {
  WithPage([](LayerApp &app, CPageWindow *, QVPageDocument &page) {
    ClearPage(page);
    QVLayerArray &layers = *page.GetLayerArray();
    QVLayer *a = Add(page, QVKIND_RASTER_V3, "a");
    Add(page, QVKIND_RASTER_V3, "b");
    layers.SetCurrentLayer(a, 0, 1);
    CLayerView &view = View(app);
    view.Update(0, nullptr);
    POINT from = RowPoint(view, a, CLayerView::kNameRect);
    // The drag ends on a button of the palette, outside the view. The copy lands right above its
    // source, between a and b.
    PressDrag(view, from, {POINT{from.x, from.y - 15}, ButtonInView(app, view, CLayerPalette::kNew)});
    ASSERT_EQ(page.GetLayerCount(), 3) << "a copy of a";
    EXPECT_EQ(PageNames(page)[0], "a");
    EXPECT_EQ(PageNames(page)[2], "b");
    QVLayer *copy = page.GetLayer(1);
    EXPECT_NE(copy, a);
    EXPECT_EQ(copy->GetLayerType(), a->GetLayerType());

    layers.SetCurrentLayer(a, 0, 1);
    // The duplication may have left another selection. With a alone selected, the next drag puts
    // one layer and not the copy into the new folder.
    for (int i = 0; i < page.GetLayerCount(); ++i) page.GetLayer(i)->Select(page.GetLayer(i) == a);
    view.Update(0, nullptr);
    from = RowPoint(view, a, CLayerView::kNameRect);
    // Far enough from the first press not to count as a double click, which would not begin a
    // drag.
    from.x += 20;
    PressDrag(view, from, {POINT{from.x, from.y - 15}, ButtonInView(app, view, CLayerPalette::kFolder)});
    ASSERT_EQ(page.GetLayerCount(), 4) << "a new folder";
    QVLayer *made = nullptr;
    // The new folder is found by its kind, as neither its index nor its name is fixed by the test.
    for (int i = 0; i < page.GetLayerCount(); ++i)
      if (page.GetLayer(i)->GetLayerType() == QVKIND_FOLDER) made = page.GetLayer(i);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(a->IsThisParentLayer(made));
    // The copy was not selected, so it has to stay outside the folder although it was next to the
    // dragged layer.
    EXPECT_FALSE(copy->IsThisParentLayer(made));
  });
}

}  // namespace layerpalette_test
