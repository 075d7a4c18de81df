/*
 * Drives the text tab of the property palette on a test page with real windows, tools and undo
 * history, and compares the page before and after an edit. The usual path is that a helper puts a
 * text or a balloon on the page, Edit opens it, Type changes the working copy, and Apply, Cancel
 * or an event ends the edit. What is compared is the page's layer list, the words and visibility
 * of the source layer, the preview layer and the history. Answers to message boxes and dialogs are
 * scripted, so a script has to be set before the action that opens the box.
 */
#include "app/palettes/propertytextview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/canvas/textframecontrol.h"
#include "app/dialogs/layerlistpopup.h"
#include "app/dialogs/propertytextdlg.h"
#include "app/dialogs/propertytextframedlg.h"
#include "app/dialogs/propertyworddlg.h"
#include "app/dialogs/rubydlg.h"
#include "common/file/testsupport/uctestfolder.h"
#include "core/documents/qvpagedocument.h"
#include "app/materials/factorymaterials.h"
#include "app/materials/testsupport/materialtree.h"
#include "app/history/doitem.h"
#include "app/history/domanager.h"
#include "app/palettes/navigator.h"
#include "app/palettes/testsupport/propertypage.h"
#include "app/view/pagenavigateview.h"
#include "app/view/testsupport/rendertoend.h"
#include "common/image/ucvoffscreencache.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/render/qvbitmap.h"
#include "core/render/qvrender.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/shell/toolmanager.h"
#include "app/tools/shapetool.h"
#include "app/tools/testsupport/rulertoolpage.h"
#include "app/tools/texttool.h"
#include "app/tools/viewtools.h"
#include "app/shell/paletteobjects.h"
#include "app/tools/toolevent.h"
#include "app/view/pageview.h"
#include "app/windows/basewindow.h"
#include "app/windows/testsupport/storytest.h"
#include "common/pref/ucregkey.h"
#include "core/frames/qvrulerobject.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtextframev4info.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"
#include "platform/win/testsupport/fixturefont.h"
#include "platform/win/windriver.h"

namespace propertytextview_test {

namespace {

// The name is set apart from the words, so a test can tell whether an edit renamed the layer:
// keeping an edit names it after its words, and undo has to give "old name" back. Tests that count
// history steps read the count after this call, which keeps the insertion itself out of the
// difference.
QVTextLayer *AddText(PropertyPage &p, const char *words) {
  auto *t = dynamic_cast<QVTextLayer *>(QVLayer::CreateLayer(QVKIND_TEXT, 0, p.page, 0));
  t->Create(600, nullptr);
  t->SetString(words);
  t->RefreshTextBitmap();
  t->SetName("old name");
  p.page->InsertLayer(t, -1, 0);
  return t;
}

// The box in ruler units.
QVTextFrameV4Layer *AddBalloon(PropertyPage &p, const char *words, const UCRectD &r = UCRectD(160, 160, 800, 480)) {
  auto *b = new QVTextFrameV4Layer;
  // The balloon is put together by hand: id and page first, then its box, then its words, and last
  // its place in the list. It goes straight into the layer array, so it is complete by the time
  // the page holds it.
  b->SetLayerID(QVLayer::NextLayerID());
  b->SetPageDocument(p.page);
  b->Create("balloon", 1, 0);
  // The corners run round the box in order, so the closed outline does not cross itself. With the
  // default rectangle the box goes from 160, 160 to 800, 480, which is 640 wide and 320 high.
  const UCPointD box[4] = {{r.left, r.top}, {r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}};
  b->AddRuler(box, 4, 1, UCLength(0.5, 2, 600), 0);
  b->GetFrameTextLayer()->SetString(words);
  p.page->GetLayerArray()->SimpleInsert(b, -1);
  return b;
}

// The layer is made current and the text tab edits it, as a double click on it does.
CPropertyTextView *Edit(PropertyPage &p, QVLayer *layer) {
  p.page->GetLayerArray()->SetCurrentLayer(layer, 0, 1);
  CPropertyTextView *view = p.palette->GetTextView();
  // The request has to be set before the tab is shown or updated, because the view looks at it at
  // that moment. Without it the palette shows the text's tab with no edit running, a state that
  // the text tool's test sets up on purpose.
  view->RequestEditing();
  p.palette->Update(0, nullptr);
  // Selecting the tab shows the view, and that starts the edit. When the text tab is already the
  // current one there is no change of tab to start it, so the view is updated directly.
  if (p.palette->GetCurrentViewKind() != PROPERTY_TEXT)
    p.palette->SelectViewByKind(PROPERTY_TEXT);
  else
    view->Update();
  // A failed check here does not stop the caller, which still receives the view. Tests that go on
  // to use the working frame therefore assert the frame themselves.
  EXPECT_TRUE(view->IsEditing());
  return view;
}

// Replaces all the words instead of adding to them: after "a", typing "abcd" leaves "abcd". The
// change goes to the text in the working frame, so the page's own layer keeps its words until the
// edit is kept. The 1 passed on asks for an undo snapshot, which is what SwapUndoSnapshot later
// exchanges.
void Type(CPropertyTextView *view, const char *words) {
  view->GetEditedTextLayer()->SetString(words);
  view->RefreshText(1);
}

// The result is a copy, so it stays usable after the text it came from is changed or deleted.
std::string Words(const QVText *text) { return qvTextToMultiByte(text->GetString()).GetStr(); }

UCString StringOf(int id) {
  UCString s;
  s.LoadStringA(id);
  return s;
}

// A bare palette window of the kind PALETTE_TOOL, enough for the property palette to take it for
// the tool palette when it works out its place.
class ToolColumn : public CPaletteWindow {
 public:
  ToolColumn() : CPaletteWindow(PALETTE_TOOL, "ToolPalette") {}
  void GetWndClassName(UCString &name) override { name = "QvTestToolColumn"; }
};

// A view that grows the palette toward the tool palette standing beside it moves the grown palette off
// the tools, as far as the screen lets it; the view it grew from puts it back where it stood.
TEST_F(PropertyTest, AGrownViewLeavesTheToolPaletteBesideItUncovered) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    QVTextLayer *text = AddText(p, "WAIT");
    p.MakeCurrent(text);
    ASSERT_TRUE(p.Click(PROPERTY_LAYER));
    // Taken while the layer tab is shown, so this is the palette at its narrow width. Each case
    // starts again from this rectangle, and the moves of one case do not add up with those of the
    // next.
    RECT base{};
    ::GetWindowRect(*p.palette, &base);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    ASSERT_TRUE(::GetMonitorInfoA(::MonitorFromRect(&base, MONITOR_DEFAULTTONEAREST), &mi));
    // The numbers are screen pixels. With toolsRight 0 the 60 pixel column ends exactly at the
    // palette's left edge; with -400 it ends 400 pixels before it. A screenRoom below 100 asks for
    // the palette to be moved near the edge, while 1000 merely says that the edge plays no part.
    const struct {
      const char *what;
      LONG toolsRight;  // from the palette's left edge
      LONG screenRoom;  // beyond the palette's right edge
    } cases[] = {{"tools beside it", 0, 1000}, {"tools apart from it", -400, 1000}, {"the screen's edge near", 0, 10}};
    auto *tools = new ToolColumn;
    tools->Create(p.app.frame, &base);
    p.app.AddPalette(tools);
    ShowWindow(*tools, SW_SHOWNOACTIVATE);
    for (const auto &c : cases) {
      // Shifts the palette so that its right edge ends screenRoom pixels before the edge of the
      // work area. With a work area ending at 1920 and a palette ending at 1500, a room of 10
      // gives 1920 - 10 - 1500 = 410, and the palette then ends at 1910.
      SCOPED_TRACE(c.what);
      // Near the screen's edge the palette moves there, leaving it the room of the case on its right.
      const LONG dx = c.screenRoom < 100 ? mi.rcWork.right - c.screenRoom - base.right : 0;
      ::MoveWindow(*p.palette, base.left + dx, base.top, base.right - base.left, base.bottom - base.top, FALSE);
      // Read back from the window after the move. This is the rectangle that the palette has to
      // return to when the layer tab is chosen again.
      RECT placed{};
      ::GetWindowRect(*p.palette, &placed);
      const RECT column{placed.left + c.toolsRight - 60, placed.top, placed.left + c.toolsRight, placed.top + 300};
      ::MoveWindow(*tools, column.left, column.top, 60, 300, FALSE);
      Edit(p, text);
      RECT grown{};
      ::GetWindowRect(*p.palette, &grown);
      // The three checks that follow mean something only when the palette really grew, so a text
      // view no wider than the layer view stops the test here.
      ASSERT_GT(grown.right - grown.left, placed.right - placed.left) << "the text view widens the palette";
      // Take a palette from 300 to 600 that grows by 200. Clear of the tools it keeps its right
      // edge and covers 100 to 600. With tools ending at 300 it moves to 300 to 800. With the work
      // area ending at 610 it can move no further than 110 to 610, so part of the tools stays
      // covered.
      if (c.toolsRight == 0 && c.screenRoom > 100) {
        EXPECT_EQ(grown.left, column.right) << "the grown palette covers the tools or leaves a gap";
      } else if (c.toolsRight == 0) {
        EXPECT_EQ(grown.right, mi.rcWork.right) << "off the tools up to the screen's edge";
      } else {
        EXPECT_EQ(grown.right, placed.right) << "clear of the tools it keeps its right edge";
      }
      // The edit is dropped before the tab is changed, so the click on the layer tab is a plain
      // change of tabs and the return to the old place is all that is measured.
      p.palette->GetTextView()->EndEditing(0);
      ASSERT_TRUE(p.Click(PROPERTY_LAYER));
      RECT back{};
      ::GetWindowRect(*p.palette, &back);
      EXPECT_TRUE(::EqualRect(&back, &placed)) << back.left << ", " << back.top << " - " << back.right << ", " << back.bottom;
    }
    ShowWindow(*tools, SW_HIDE);
  });
}

// The page window goes in the middle of an edit; the page, kept by another holder, is left as before.
TEST_F(PropertyTest, APageWindowClosedMidEditLeavesThePageWithoutTheWorkingFrame) {
  Run([](PropertyPage &p) {
    QVTextLayer *text = AddText(p, "abc");
    CPageDocHandler *handler = p.handler;
    // This reference keeps the handler and its page alive after the window is deleted, so both can
    // still be examined. It is given back by the Release at the end of the test.
    handler->AddRef();
    CPropertyTextView *view = Edit(p, text);
    Type(view, "never kept");
    ASSERT_NE(handler->GetPreviewLayer(), nullptr);
    p.window->DeleteWindow();
    // The window object is gone at this point, so the pointer is cleared to keep the fixture from
    // reaching it again.
    p.window = nullptr;
    // Asks to keep the change, yet with no page window left the text has to stay "abc". The call
    // must give the same result whether the window's closing has already ended the edit or not.
    view->EndEditing(1);
    EXPECT_FALSE(view->IsEditing());
    EXPECT_EQ(handler->GetPreviewLayer(), nullptr) << "no working frame is left for the page to draw";
    EXPECT_EQ(text->IsVisibility(), 1);
    EXPECT_EQ(Words(&text->GetText()), "abc");
    handler->Release();
  });
}

TEST_F(PropertyTest, ApplyingATextRenamesItInOneStepAndCancelPutsItBack) {
  Run([](PropertyPage &p) {
    QVTextLayer *text = AddText(p, "abc");
    const int before = p.History();
    const int layers = p.page->GetLayerCount();
    CPropertyTextView *view = Edit(p, text);
    // Starting an edit hides the source layer and puts a wrapper in its place, and neither may
    // count as a change. Otherwise leaving the tab would ask about a text nobody touched.
    EXPECT_EQ(view->HasChanges(), 0);
    Type(view, "xyz");
    EXPECT_EQ(view->HasChanges(), 1);
    EXPECT_EQ(Words(&text->GetText()), "abc") << "the page's layer waits for the end";
    EXPECT_EQ(text->IsVisibility(), 0) << "the working frame stands in its place";
    EXPECT_EQ(p.page->GetLayerCount(), layers);
    view->Apply();
    EXPECT_FALSE(view->IsEditing());
    EXPECT_EQ(Words(&text->GetText()), "xyz");
    EXPECT_STREQ(text->GetName().GetStr(), "xyz");
    ASSERT_EQ(p.History(), before + 1) << "text and name are one step";
    // One undo has to restore both the words and the name. If the rename were a step of its own,
    // the name would come back here and the words would not.
    p.handler->GetDoManager()->Undo(nullptr, 0);
    EXPECT_EQ(Words(&text->GetText()), "abc");
    EXPECT_STREQ(text->GetName().GetStr(), "old name");

    view = Edit(p, text);
    Type(view, "discarded");
    view->Cancel();
    EXPECT_EQ(p.window->GetPageView()->GetPreviewLayer(), nullptr);
    EXPECT_EQ(p.page->GetLayerCount(), layers);
    EXPECT_EQ(text->IsVisibility(), 1);
    EXPECT_EQ(Words(&text->GetText()), "abc");
    EXPECT_STREQ(text->GetName().GetStr(), "old name");
    // The step undone above still counts in the history, so the number is unchanged from before
    // this second edit. The cancelled edit has neither added a step nor removed the one that can
    // be redone.
    EXPECT_EQ(p.History(), before + 1) << "a cancelled editing records nothing";
    EXPECT_EQ(view->GetEntryEnding(), 1);
  });
}

TEST_F(PropertyTest, ABalloonIsReplacedByItsEditedCopyInOneStep) {
  qvTestProgramTexts();
  // The step's name is compared with this text further down. If the text could not be loaded, two
  // empty strings would compare equal and the check would prove nothing.
  ASSERT_FALSE(StringOf(5256).IsEmpty());
  Run([](PropertyPage &p) {
    // A raster layer goes below the balloon and another above it. The index checks then show that
    // the edited copy takes the balloon's own place and is not just put at one end of the list.
    p.Add(QVKIND_RASTER_V3);
    QVTextFrameV4Layer *b = AddBalloon(p, "ab");
    p.Add(QVKIND_RASTER_V3);
    const int at = p.page->GetLayerArray()->GetIndex(b), layers = p.page->GetLayerCount();
    const int before = p.History();
    CPropertyTextView *view = Edit(p, b);
    QVTextFrameV4Layer *copy = view->GetWorkingFrame();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, b);
    EXPECT_EQ(b->IsVisibility(), 0);
    EXPECT_EQ(p.window->GetPageView()->GetPreviewLayer(), copy);
    EXPECT_EQ(p.page->GetLayerArray()->GetIndex(copy), -1) << "the layer list never holds the copy";
    Type(view, "cd");
    EXPECT_EQ(Words(&b->GetFrameTextLayer()->GetText()), "ab");
    view->Apply();
    ASSERT_EQ(p.History(), before + 1);
    // Steps are numbered from 0, so the count taken before the edit is the index of the step the
    // edit added: with 2 steps before, the new one is item 2.
    EXPECT_STREQ(p.handler->GetDoManager()->GetItem(before)->GetName().GetStr(), StringOf(5256).GetStr());
    EXPECT_EQ(p.page->GetLayerCount(), layers);
    // The working copy itself enters the layer list, by the same pointer that the preview showed.
    // Code that ends an edit must therefore not delete the working frame once the page has taken
    // it.
    EXPECT_EQ(p.page->GetLayerArray()->GetLayer(at), copy);
    EXPECT_EQ(p.page->GetCurrentLayer(), copy);
    EXPECT_EQ(p.page->GetLayerArray()->GetIndex(b), -1);
    EXPECT_EQ(copy->IsVisibility(), 1);
    EXPECT_EQ(Words(&copy->GetFrameTextLayer()->GetText()), "cd");
    EXPECT_STREQ(copy->GetName().GetStr(), "cd");
    EXPECT_EQ(p.window->GetPageView()->GetPreviewLayer(), nullptr);
    // Undo exchanges the layers back instead of copying words between them, so the original
    // balloon returns as the same object with its old name, and the redo below puts the same copy
    // in again.
    p.handler->GetDoManager()->Undo(nullptr, 0);
    EXPECT_EQ(p.page->GetLayerArray()->GetLayer(at), b);
    EXPECT_EQ(p.page->GetLayerArray()->GetIndex(copy), -1);
    EXPECT_EQ(b->IsVisibility(), 1);
    EXPECT_EQ(Words(&b->GetFrameTextLayer()->GetText()), "ab");
    EXPECT_STREQ(b->GetName().GetStr(), "balloon");
    p.handler->GetDoManager()->Redo(nullptr, 0);
    EXPECT_EQ(p.page->GetLayerArray()->GetLayer(at), copy);
  });
}

TEST_F(PropertyTest, ABalloonThatFitsItsTextFollowsTheTyping) {
  Run([](PropertyPage &p) {
    for (int fit : {1, 0}) {
      QVTextFrameV4Layer *b = AddBalloon(p, "ab");
      // The fit area is given by hand, from 15, 15 to 45, 25, well inside the balloon's box. Both
      // rounds set it alike, so SetUseFit is the one difference between a frame that follows the
      // text and one that does not.
      b->SetUserFit(1);
      b->SetFitRect(UCRectD(15, 15, 45, 25));
      b->SetUseFit(fit);
      CPropertyTextView *view = Edit(p, b);
      RECT before{}, after{};
      // The starting height is read from the page's balloon, which typing does not touch. The
      // working copy is measured after the typing, and after Cancel the balloon on the page has to
      // have this height still.
      b->GetExtentRectWithoutTail(before);
      Type(view, "a much longer text than the frame was made for, a much longer text than the frame was made for");
      view->GetWorkingFrame()->GetExtentRectWithoutTail(after);
      if (fit) {
        EXPECT_GT(after.bottom - after.top, before.bottom - before.top);
      } else {
        EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
      }
      view->Cancel();
      b->GetExtentRectWithoutTail(after);
      EXPECT_EQ(after.bottom - after.top, before.bottom - before.top) << fit << ": cancel puts the frame back";
    }
  });
}

// The first bytes of the view's rendered page at a cache pixel; -1 where the cache holds none there.
int CachePixel(CPageView *view, int x, int y) {
  // Reads the view's render cache and not the screen, so a test can tell a block that was drawn
  // again from one that was left alone. The three bytes make a value from 0 to 0xFFFFFF, so -1
  // cannot be mistaken for a colour.
  UCVOffscreen *image = view->GetRender()->m_pageCache->GetThisOffscreen();
  UCVOffscreenAutoLock lock(image, 0);
  int count = 0;
  const unsigned char *p = image->GetSpan(x, y, count);
  return p ? p[0] | p[1] << 8 | p[2] << 16 : -1;
}

// A key typed into a text on a page with more than the text on it draws the words at once and only
// there; the caret's blinking draws nothing of the page again, neither in the page window nor in the
// navigator, which follows the text when the editing ends.
TEST_F(PropertyTest, TypingRedrawsOnlyTheWordsAndTheBlinkingCaretRendersNothing) {
  Run(
      [](PropertyPage &p) {
        auto *navigator = new CNavigator;
        p.app.AddPalette(navigator);
        const RECT r{560, 0, 780, 200};
        navigator->Create(p.app.frame, &r);
        navigator->OnEvent(1, 0, nullptr);
        CPageNavigateView *small = navigator->GetNavigateView();
        // The navigator has to follow the same page. If it showed another one, the checks that it
        // draws nothing while the person types would hold for the wrong reason.
        ASSERT_EQ(small->GetDocHandler(), p.handler);
        QVLayer *ink = p.Add(QVKIND_RASTER_V3);
        {
          UCVOffscreenAutoLock lock(ink->GetOffscreenImage(), 1);
          // Gives the page something besides the text, so that drawing the text means composing it
          // with another layer.
          ink->GetOffscreenImage()->RectFill(UCRect(1000, 700, 1500, 1100), 0, 0xFF000000u);
        }
        // Words of the fixture face draw whatever fonts the machine has.
        if (HFONT probe = qvTestFixtureFont(12)) DeleteObject(probe);
        QVTextLayer *text = AddText(p, "a");
        // The words are set again with a named face and size. The typing below uses the same face,
        // so the growth of the text area comes from the added letters and not from a change of
        // font.
        text->SetString("a", "QvFixture", 24);
        CPropertyTextView *view = Edit(p, text);
        CPageView *page = p.window->GetPageView();
        MoveWindow(*p.window, 0, 0, 700, 560, TRUE);
        page->SetScaleAt(0.5, nullptr, 0);
        UCPoint corner;
        page->PageToCanvas(corner, 0, 0);
        // Brings the page's own corner to the corner of the window. PageToCanvas gives the place
        // of page point 0, 0 on the canvas, and the view scrolls by what is missing: with the
        // corner at 350 and the scroll position at 100 it moves by 250.
        page->ScrollBy(corner.x - page->GetHScrollPos(), corner.y - page->GetVScrollPos(), 0, 0);
        // All drawing still waiting has to be finished first. A paint left over from the setup
        // would show up below as an update region and be blamed on the caret or the key.
        QvRenderToEnd(page);
        ::UpdateWindow(*small);
        QVTextLayer *typed = view->GetEditedTextLayer();
        const UCRect before = typed->GetTextAreaForPage(0);
        // A pixel of the drawn page away from the text, marked in the view's cache: it stays while its
        // block is not drawn again.
        {
          UCVOffscreen *image = page->GetRender()->m_pageCache->GetThisOffscreen();
          UCVOffscreenAutoLock lock(image, 1);
          // Fills exactly one pixel, since the right and bottom of the rectangle are one past the
          // left and top. The colour is one that the page does not draw there, so any fresh
          // drawing of the block wipes it out.
          image->RectFill(UCRect(600, 300, 601, 301), 0, 0xFF123456u);
        }
        // Both failures of the mark are ruled out here: -1 would mean that the cache holds no
        // image at this pixel, and 0xFFFFFF that the fill did not take. The later comparison uses
        // this value as read, so the order of the colour bytes does not matter.
        const int marked = CachePixel(page, 600, 300);
        ASSERT_TRUE(marked >= 0 && marked != 0xFFFFFF) << "no drawn page away from the text";
        // The caret blinks as its timer makes it: the page is not drawn again anywhere.
        const QVBitmap *smallImage = small->GetBaseImage();
        view->GetDialog()->GetWordPage().RefreshText(0, 0);
        RECT update{};
        // GetUpdateRect returns FALSE when a window has nothing waiting to be painted. Together
        // with the empty list of pending blocks and the unchanged base image it shows that the
        // blink neither asked for a redraw nor began one.
        EXPECT_FALSE(::GetUpdateRect(*small, &update, FALSE)) << "the navigator draws the whole page again";
        EXPECT_EQ(small->GetPendingBlocks().GetSize(), 0);
        EXPECT_EQ(small->GetBaseImage(), smallImage);
        EXPECT_FALSE(::GetUpdateRect(*page, &update, FALSE));

        // A key: the words show at once, before any paint, and the rest of the page stays as drawn.
        typed->SetString("abcd", "QvFixture", 24);
        // RefreshText is called directly because Type sets the words without a font. The 1 makes
        // it count as a typed change, with its undo snapshot.
        view->RefreshText(1);
        const UCRect after = typed->GetTextAreaForPage(0);
        // Ensures that the typed letters cover new ground, as the next check looks for more dark
        // pixels in the larger area than in the old one.
        ASSERT_GT(after.Height() + after.Width(), before.Height() + before.Width());
        EXPECT_GT(QvDarkShown(page, after), QvDarkShown(page, before)) << "the typed words are not on the screen";
        EXPECT_EQ(CachePixel(page, 600, 300), marked) << "the page away from the words was drawn again";
        // Having no update region means that the words were drawn inside RefreshText itself. Had
        // it just invalidated the area, the letters would appear with a later paint message.
        EXPECT_FALSE(::GetUpdateRect(*page, &update, FALSE)) << "the page waits for a paint";
        EXPECT_FALSE(::GetUpdateRect(*small, &update, FALSE)) << "the navigator draws the page with each key";

        // The editing ends: the navigator shows the words.
        const int smallBefore = QvDarkShown(small, after);
        view->Apply();
        ::UpdateWindow(*small);
        EXPECT_GT(QvDarkShown(small, after), smallBefore) << "the navigator does not show the text kept";
      },
      1600, 1200);
}

// Words typed into an empty balloon that does not fit itself grow about the middle they started from,
// standing or lying; a plain text keeps its start; the kept balloon's text no longer centres itself.
TEST_F(PropertyTest, WordsTypedIntoAnEmptyBalloonGrowAboutTheMiddleTheyStartFrom) {
  Run([](PropertyPage &p) {
    struct Case {
      bool balloon, vertical;
    } cases[] = {{true, true}, {true, false}, {false, true}};
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.balloon ? "balloon" : "plain text") + (c.vertical ? ", vertical" : ", horizontal"));
      QVLayer *layer = c.balloon ? static_cast<QVLayer *>(AddBalloon(p, "")) : AddText(p, "");
      QVTextLayer *own = c.balloon ? static_cast<QVTextFrameV4Layer *>(layer)->GetFrameTextLayer() : static_cast<QVTextLayer *>(layer);
      QVText &empty = own->GetTextRef();
      // The direction is set on the page's layer before the edit opens, so the working copy is
      // made with it. The other style bits are kept.
      empty.SetStyle(c.vertical ? empty.GetStyle() | QVTEXT_VERTICAL : empty.GetStyle() & ~QVTEXT_VERTICAL);
      CPropertyTextView *view = Edit(p, layer);
      QVTextLayer *text = view->GetEditedTextLayer();
      Type(view, "a");
      const UCRect first = text->GetTextAreaForPage(0);
      Type(view, "abcd");
      const UCRect grown = text->GetTextAreaForPage(0);
      // The size along the line of writing has to grow by more than half: a first letter 20 units
      // long calls for more than 3 * 20 / 2 = 30. A smaller growth could hide a shifted middle
      // inside the tolerance of the next checks.
      ASSERT_GT(c.vertical ? grown.Height() : grown.Width(), 3 * (c.vertical ? first.Height() : first.Width()) / 2);
      if (c.balloon) {
        // Both axes are compared, so the text may not drift sideways either. Dividing by 2.0 keeps
        // the half unit of an odd sum, and one unit is allowed for rounding.
        EXPECT_NEAR((grown.left + grown.right) / 2.0, (first.left + first.right) / 2.0, 1);
        EXPECT_NEAR((grown.top + grown.bottom) / 2.0, (first.top + first.bottom) / 2.0, 1);
      } else {
        // The plain text case is vertical, so its start is the top edge; the words may grow
        // downwards from it and nothing else.
        EXPECT_EQ(grown.top, first.top) << "a plain text runs on from its start";
      }
      view->Apply();
      EXPECT_EQ(text->IsCentering(), 0);
    }
  });
}

TEST_F(PropertyTest, LeavingTheTextTabWithAChangedTextAsksWhetherToKeepIt) {
  qvTestProgramTexts();
  // Yes leaves the tab and records the text, No leaves it and drops the text, and Cancel stays
  // with the edit still open. left and kept are also used as numbers below: kept is the count of
  // history steps the answer should add.
  struct Case {
    int answer;
    int left, kept;
  } cases[] = {{IDYES, 1, 1}, {IDNO, 1, 0}, {IDCANCEL, 0, 0}};
  for (const Case &c : cases) {
    Run([c](PropertyPage &p) {
      QVTextLayer *text = AddText(p, "abc");
      const int before = p.History();
      CPropertyTextView *view = Edit(p, text);
      Type(view, "abcd");
      // Old boxes are cleared so that the count below covers this click alone. The answer must be
      // ready before the click, because the box opens and is answered inside it.
      winDriverClearMessageBoxes();
      winDriverAnswerMessageBox("", c.answer);
      EXPECT_EQ(p.Click(PROPERTY_LAYER), c.left) << c.answer;
      EXPECT_EQ(winDriverMessageBoxes().size(), 1u) << c.answer;
      EXPECT_EQ(p.palette->GetCurrentViewKind(), c.left ? PROPERTY_LAYER : PROPERTY_TEXT) << c.answer;
      EXPECT_EQ(view->IsEditing(), !c.left) << c.answer;
      // Where the words are looked for depends on the answer. After Yes or No the edit is over, so
      // the page's layer is read and holds "abcd" or "abc". After Cancel the working text is read,
      // which must still hold the unsaved "abcd".
      EXPECT_EQ(Words(c.left ? &text->GetText() : view->GetWorkingText()), c.left && !c.kept ? "abc" : "abcd")
          << c.answer;
      EXPECT_EQ(p.History(), before + c.kept) << c.answer;
      // The answer Cancel leaves the edit running, so it is ended here before the page of this
      // case is taken down.
      if (!c.left) view->Cancel();
    });
  }
}

// Hiding the other layers lasts for the editing only, and the next editing hides them again.
TEST_F(PropertyTest, TheOtherLayersHiddenForTheEditingShowAgainWhenItEnds) {
  Run([](PropertyPage &p) {
    QVLayer *other = p.Add(QVKIND_RASTER_V3);
    QVTextLayer *text = AddText(p, "abc");
    CPropertyTextView *view = Edit(p, text);
    view->SetOtherLayersVisible(0);
    EXPECT_EQ(other->IsVisibility(), 0);
    // The source text does not count among the other layers. It is hidden by the edit itself, and
    // stays hidden whichever way this switch is set.
    EXPECT_EQ(text->IsVisibility(), 0) << "its working frame shows in its place";
    EXPECT_EQ(view->GetWorkingFrame()->IsVisibility(), 1);
    view->Apply();
    EXPECT_EQ(text->IsVisibility(), 1);
    EXPECT_EQ(other->IsVisibility(), 1);
    view = Edit(p, text);
    // The choice belongs to the view and not to one edit. Ending the edit gives the layers back
    // but keeps the setting, so a new edit has to apply it again as it starts.
    EXPECT_EQ(view->GetOtherLayersVisible(), 0);
    EXPECT_EQ(other->IsVisibility(), 0);
    view->SetOtherLayersVisible(1);
    // Switching the layers on takes effect during the edit. The Cancel after it must then leave
    // them visible, and not restore the hidden state this edit began with.
    EXPECT_EQ(other->IsVisibility(), 1);
    view->Cancel();
    EXPECT_EQ(other->IsVisibility(), 1);
  });
}

TEST_F(PropertyTest, SwappingTheUndoSnapshotTwiceGivesTheTextBack) {
  Run([](PropertyPage &p) {
    CPropertyTextView *view = Edit(p, AddText(p, "one"));
    Type(view, "two");
    // Type changes the words before it asks for the snapshot, so the snapshot must hand back the
    // state before the change, "one", and not the words as they stood when it was asked for. The
    // swap keeps the present state, which is why a second swap returns "two".
    view->SwapUndoSnapshot();
    EXPECT_EQ(Words(view->GetWorkingText()), "one");
    view->SwapUndoSnapshot();
    EXPECT_EQ(Words(view->GetWorkingText()), "two");
    view->Cancel();
  });
}

TEST_F(PropertyTest, TheLayerCurrentBeforeANewTextComesBackAsThePreferenceSays) {
  struct Case {
    int keepText, apply;
    bool otherCurrent;
  };
  // The preference matters only when the text is kept: with keepText 1 the new text stays current,
  // with 0 the former layer returns. In the third case the edit is cancelled, and the former layer
  // returns although the preference is 1.
  for (const Case c : {Case{1, 1, false}, Case{0, 1, true}, Case{1, 0, true}}) {
    Run([c](PropertyPage &p) {
      GetApp()->GetPreferences()->m_layerPaletteToneTextCurrent = c.keepText;
      QVLayer *other = p.Add(QVKIND_RASTER_V3);
      QVTextLayer *text = AddText(p, "abc");
      CPropertyTextView *view = Edit(p, text);
      // Called after Edit to supply what the page handler would store for a text it had just made.
      // Without it the view has no former layer to go back to.
      view->SetLayerToCurrent(other, 0);
      Type(view, "new");
      c.apply ? view->Apply() : view->Cancel();
      EXPECT_EQ(p.page->GetCurrentLayer(), c.otherCurrent ? other : static_cast<QVLayer *>(text))
          << c.keepText << c.apply;
    });
  }
}

TEST_F(PropertyTest, ACommandOnThePageEndsTheEditingKeepingWhatChanged) {
  Run([](PropertyPage &p) {
    QVTextLayer *text = AddText(p, "abc");
    const int before = p.History();
    CPropertyTextView *view = Edit(p, text);
    // The event is fired at the application and not at the view, so the view has to hear it as one
    // of the program's listeners. An unchanged edit must end without an empty step in the undo
    // list; the second half shows the same event recording a change.
    GetApp()->FireEvent(26, 0, nullptr, nullptr);
    EXPECT_FALSE(view->IsEditing());
    EXPECT_EQ(p.History(), before) << "nothing changed, nothing recorded";

    view = Edit(p, text);
    Type(view, "abcd");
    GetApp()->FireEvent(26, 0, nullptr, nullptr);
    EXPECT_FALSE(view->IsEditing());
    EXPECT_EQ(Words(&text->GetText()), "abcd");
    EXPECT_EQ(p.History(), before + 1);
  });
}

TEST_F(PropertyTest, AnotherToolEndsTheEditingKeepingTheTextInOneStep) {
  Run([](PropertyPage &p) {
    QVTextLayer *text = AddText(p, "abc");
    const int before = p.History();
    CPropertyTextView *view = Edit(p, text);
    Type(view, "abcd");
    CShapeLineTool line;
    // The tool travels as the event's data. The view has to compare it with what the edit itself
    // asks for, since the same event with the same tool is ignored further down when the control
    // is in its line mode.
    GetApp()->FireEvent(TOOLEVENT_TOOL_CHANGED, 0, &line, nullptr);
    EXPECT_FALSE(view->IsEditing());
    EXPECT_EQ(Words(&text->GetText()), "abcd");
    EXPECT_EQ(p.History(), before + 1);
    // The line tool a balloon's straight tail asks for is the editing's own.
    view = Edit(p, AddBalloon(p, "abc"));
    view->GetTextFrameControl()->SetMode(3);
    GetApp()->FireEvent(TOOLEVENT_TOOL_CHANGED, 0, &line, nullptr);
    EXPECT_TRUE(view->IsEditing());
    // Back in mode 0 the control asks for no drawing tool, so the line tool counts as the person's
    // own choice again and ends the edit.
    view->GetTextFrameControl()->SetMode(0);
    GetApp()->FireEvent(TOOLEVENT_TOOL_CHANGED, 0, &line, nullptr);
    EXPECT_FALSE(view->IsEditing());
  });
}

// The text tool on the page beside the palette: a click where no text is makes one while another text is
// current, and a click on a balloon edits it.
TEST_F(PropertyTest, TheTextToolMakesTextsBesideACurrentTextAndEditsAClickedBalloon) {
  Run([](PropertyPage &p) {
    CTextTool tool;
    CTextToolParam param;
    tool.SetParam(&param);
    CPageView *pageView = p.window->GetPageView();
    // Hands the press and the release straight to the tool, with no window messages between. The
    // tool needs the place in both page and window coordinates, so the window point is worked out
    // from the page point.
    const auto click = [&](int x, int y) {
      TOOL_EVENT e;
      e.view = pageView;
      e.page = UCPoint(x, y);
      pageView->PageToWindowPoint(e.window, x, y);
      tool.OnLButtonDown(e);
      tool.OnLButtonUp(e);
    };
    // Counts plain texts alone. A balloon is of another layer kind, so adding one later leaves the
    // count at 2 and a text wrongly made by the click on it would show as 3.
    const auto texts = [&] {
      int n = 0;
      for (int i = 0; i < p.page->GetLayerArray()->GetCount(); ++i)
        n += p.page->GetLayerArray()->GetLayer(i)->GetLayerType() == QVKIND_TEXT;
      return n;
    };
    QVLayer *folder = p.Add(QVKIND_FRAME_FOLDER, 8, "panel");
    // The panel spans 900 to 1400 across and 100 to 1000 down, so the click at 1100, 500 falls
    // inside it. That decides which folder the new text should go into.
    RulerToolPage::Panel(folder, 900, 100, 1400, 1000);
    QVTextLayer *current = AddText(p, "abc");
    p.MakeCurrent(current);
    // The tab is chosen without RequestEditing, so it shows the current text but edits nothing. A
    // click must be able to make another text from this state.
    p.palette->SelectViewByKind(PROPERTY_TEXT);
    ASSERT_EQ(p.palette->GetCurrentViewKind(), PROPERTY_TEXT);
    ASSERT_FALSE(p.palette->GetTextView()->IsEditing());
    click(1100, 500);
    ASSERT_EQ(texts(), 2) << "the click made a text";
    QVLayer *made = p.page->GetLayerArray()->GetCurrentLayer();
    CPropertyTextView *view = p.palette->GetTextView();
    // While an edit runs, the layer that was made is the view's source layer, so it is asked for
    // there and not taken from the layer list.
    if (view->IsEditing()) made = view->GetSourceLayer();
    EXPECT_NE(made, current);
    EXPECT_EQ(p.page->GetLayerArray()->GetUpperIndentLayer(made), folder) << "the text went into the panel";
    if (view->IsEditing()) {
      Type(view, "n");
      view->Apply();
    }

    QVTextFrameV4Layer *balloon = AddBalloon(p, "ab");
    // The text area is measured from the drawn words. It is made ready here so that the middle of
    // the words, which is clicked next, lies on the balloon's text; the check below guards against
    // an empty area.
    balloon->GetFrameTextLayer()->RefreshTextBitmap();
    const UCRect words = balloon->GetFrameTextLayer()->GetTextAreaForPage(0);
    ASSERT_FALSE(words.IsRectEmpty());
    click((words.left + words.right) / 2, (words.top + words.bottom) / 2);
    EXPECT_EQ(texts(), 2) << "a click on the balloon makes no text";
    ASSERT_TRUE(view->IsEditing()) << "the clicked balloon is edited";
    EXPECT_EQ(view->GetSourceLayer(), balloon);
    // The second click of a double click that opened it leaves the words as they were, the caret after
    // them, where a double click on a balloon being edited selects its line.
    const UCPoint middle((words.left + words.right) / 2, (words.top + words.bottom) / 2);
    view->GetTextFrameControl()->OnDoublePress(middle, pageView);
    int s = -1, e = -1;
    // A return of 0 means that nothing is selected. The first double press belongs to the click
    // that opened the balloon and must be used up without effect; the same call made again is a
    // double click in its own right and selects.
    EXPECT_EQ(view->GetWorkingText()->GetEditSelection(s, e), 0);
    view->GetTextFrameControl()->OnDoublePress(middle, pageView);
    EXPECT_EQ(view->GetWorkingText()->GetEditSelection(s, e), 1) << "a later double click selects the line";
    view->Cancel();
    // param is declared after tool and so is destroyed before it. Clearing the pointer keeps the
    // tool from holding a parameter object that no longer exists.
    tool.SetParam(nullptr);

  });
}

TEST_F(PropertyTest, TheTextFrameToolFollowsTheControlsMode) {
  Run([](PropertyPage &p) {
    CPropertyTextView *view = Edit(p, AddBalloon(p, "abc"));
    CTextFrameControl *control = view->GetTextFrameControl();
    ASSERT_NE(control, nullptr);
    // Modes 0 and 1 leave the page with the hand tool, while 2 and 3 each ask for a tool of their
    // own. Mode 1 comes last on purpose: it follows a drawing mode, so a tool id left over from
    // the step before would be noticed.
    const struct {
      int mode;
      uint32_t tool;
    } cases[] = {{0, TOOL_REQUEST_HAND}, {2, 0x43555256u}, {3, 0x4C494E45u}, {1, TOOL_REQUEST_HAND}};
    for (const auto &c : cases) {
      control->SetMode(c.mode);
      EXPECT_EQ(view->GetTextFrameToolId(), c.tool) << c.mode;
    }
    control->SetMode(0);
    view->Cancel();
  });
}

TEST_F(PropertyTest, ABalloonsFrameSettingsAreKeptForTheNextStart) {
  Run([](PropertyPage &p) {
    QVTextFrameV4Layer *b = AddBalloon(p, "abc");
    // A width unlike the 0.5 that AddBalloon gives, so the value read back can be told from the
    // one the balloon was made with.
    b->SetLineWidth(UCLength(2.5, 2, 600));
    CPropertyTextView *view = Edit(p, b);
    // The edit is cancelled and the settings are still expected to be stored: they follow the last
    // balloon that was edited, not the last one that was kept.
    view->Cancel();
    view->DestroyDialogs();
    UCRegKey key;
    ASSERT_TRUE(key.Open(*GetAppSettingsFolder(), MakeRegKeyPath("Data", "TextFrameSettingInfo"), UCRegKey::kRead));
    // Read into a separate object, so the width can come from the stored key alone and not from
    // the settings the view still holds in memory.
    QVTextFrameV4Info read;
    read.RegQueryValueA(key);
    EXPECT_NEAR(read.m_lineWidth.GetAs(2), 2.5, 1e-6);
  });
}

// The page's control tells the palette the caret moved; the word page then shows the caret's word.
TEST_F(PropertyTest, TheWordPageShowsTheAttributesOfTheWordAtTheCaret) {
  Run([](PropertyPage &p) {
    QVTextLayer *text = AddText(p, "ab");
    // Gives the first letter the bold style and leaves the second plain, keeping the other style
    // bits. It is done before the edit starts, so the working copy carries it. Each letter is a
    // word of its own here, so caret 0 and caret 1 stand at words of different weight.
    text->GetTextRef().GetWord(0)->SetStyle(text->GetText().GetWord(0)->GetStyle() | QVTEXTWORD_BOLD);
    CPropertyTextView *view = Edit(p, text);
    CWPropertyWordDlg &words = view->GetDialog()->GetWordPage();
    // The caret goes to the bold word, to the plain one and back, so the box has to be cleared and
    // also set again. The message is sent and not posted, so the word page is up to date when the
    // button is read.
    for (const auto &[caret, bold] : {std::pair{0, BST_CHECKED}, std::pair{1, BST_UNCHECKED}, std::pair{0, BST_CHECKED}}) {
      view->GetWorkingText()->SetCaretIndex(caret);
      ::SendMessageA(*p.palette, QV_PROPERTY_WORD_ATTRIBUTES, 0, 0);
      EXPECT_EQ(::IsDlgButtonChecked(words, CWPropertyWordDlg::kBold), static_cast<UINT>(bold)) << caret;
    }
    view->Cancel();
  });
}

// A double click beside the edited text ends the entry unless the balloon dialog holds it; on a new text
// without words the second click of the one that made it selects instead.
TEST_F(PropertyTest, ADoubleClickBesideTheTextEndsTheEntryWhenAllowed) {
  Run([](PropertyPage &p) {
    CPropertyTextView *view = Edit(p, AddText(p, "abc"));
    CTextFrameControl *control = view->GetTextFrameControl();
    ASSERT_NE(control, nullptr);
    CPageView *page = p.window->GetPageView();
    // Puts the view in the state it has while the balloon dialog is open. The same double press is
    // repeated after the flag is set again, so the flag is the one thing that decides whether the
    // edit ends.
    view->SetEntryEnding(0);
    control->OnDoublePress(UCPoint(1400, 1100), page);
    EXPECT_TRUE(view->IsEditing()) << "held by the balloon dialog";
    view->SetEntryEnding(1);
    control->OnDoublePress(UCPoint(1400, 1100), page);
    EXPECT_FALSE(view->IsEditing());

    // With the test clock, time moves only when the test advances it, so the one second limit can
    // be met exactly and a slow machine cannot cause a failure.
    winDriverUseTestClock(true);
    QVTextLayer *empty = AddText(p, "");
    view = Edit(p, empty);
    // No former layer is given; the call is made for the time of creation. With the clock standing
    // still the first double press comes 0 ms after it, and the second 1001 ms after it, just past
    // the limit.
    view->SetLayerToCurrent(nullptr, ::GetTickCount());
    control = view->GetTextFrameControl();
    ASSERT_NE(control, nullptr);
    control->OnDoublePress(UCPoint(1400, 1100), page);
    EXPECT_TRUE(view->IsEditing()) << "within a second of its making";
    winDriverAdvanceClock(1001);
    control->OnDoublePress(UCPoint(1400, 1100), page);
    EXPECT_FALSE(view->IsEditing());
    // Real time is switched on again for the tests that follow in the same process.
    winDriverUseTestClock(false);
  });
}

// A plain text is edited in a frameless balloon around it, never thinner than half its length either way.
TEST_F(PropertyTest, APlainTextIsWrappedInAFramelessBalloonAroundIt) {
  const struct {
    const char *words;
    const char *what;
  } cases[] = {{"one long horizontal line of words", "wide"}, {"a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh", "tall"}, {"ab", "short"}};
  for (const auto &c : cases) {
    Run([c](PropertyPage &p) {
      QVTextLayer *text = AddText(p, c.words);
      RECT area{};
      text->GetExtentRect(area);
      const int layers = p.page->GetLayerCount();
      CPropertyTextView *view = Edit(p, text);
      QVTextFrameV4Layer *frame = view->GetWorkingFrame();
      ASSERT_NE(frame, nullptr) << c.what;
      EXPECT_EQ(frame->GetLayerType(), 0x800001u);
      EXPECT_EQ(frame->IsFrameVisible(), 0);
      EXPECT_EQ(frame->IsNewLayer(), 1);
      EXPECT_EQ(p.window->GetPageView()->GetPreviewLayer(), frame);
      EXPECT_EQ(p.page->GetLayerCount(), layers) << "the layer list never holds the wrapper";
      EXPECT_EQ(p.page->GetLayerArray()->GetIndex(frame), -1);
      EXPECT_EQ(Words(&frame->GetFrameTextLayer()->GetText()), c.words);
      // The wrapper's text has to stand exactly where the page's text stands, or the words would
      // jump on the screen when the edit starts.
      EXPECT_EQ(frame->GetFrameTextLayer()->GetOffset(), text->GetOffset());
      ASSERT_EQ(frame->GetRulerCount(), 1);
      const QVRulerObject *box = frame->GetRulerObject(0);
      EXPECT_EQ(box->IsClosed(), 1);
      ASSERT_EQ(box->GetVertexCount(), 8);
      // The eight points are the four corners, each given twice: points 0 and 1 are the first
      // corner, 2 and 3 the second, and so on. The loop steps by two and compares each pair.
      for (int i = 0; i < 8; i += 2) EXPECT_TRUE(box->GetPoint(i).x == box->GetPoint(i + 1).x && box->GetPoint(i).y == box->GetPoint(i + 1).y) << c.what << " corner " << i / 2;
      EXPECT_EQ(box->GetDrawMode(), 3u);
      EXPECT_NEAR(box->GetLineWidth().GetAs(2), 1.0, 1e-6);
      const UCRect e = frame->GetRulerExtent();
      // A margin of 5 mm in the units of the ruler: 5 / 25.4 turns it into inches, and times 9600
      // that is about 1889.8 units. The checks below expect at least this much room on every side
      // of the text.
      const double w = e.Width(), h = e.Height(), gap = 5 / 25.4 * 9600;
      // For a text 20000 units wide and 1000 high the margins make a box of about 23780 by 4780.
      // Half the width is 11890, so the height has to be raised to that. A tall text has its width
      // raised in the same way.
      EXPECT_GE(h, w / 2 - 1) << c.what;
      EXPECT_GE(w, h / 2 - 1) << c.what;
      // The class name picks the ruler's conversion, as the layer has one of its own for other
      // units. The text's area must be in ruler units before it can be compared with the box.
      const UCPointD a = frame->QVRulerFunction::PageToLayer(UCPointD(area.left, area.top));
      const UCPointD b = frame->QVRulerFunction::PageToLayer(UCPointD(area.right, area.bottom));
      EXPECT_LE(e.left, a.x - gap + 1) << c.what;
      EXPECT_LE(e.top, a.y - gap + 1) << c.what;
      EXPECT_GE(e.right, b.x + gap - 1) << c.what;
      EXPECT_GE(e.bottom, b.y + gap - 1) << c.what;
      // The frame keeps to the text on the side it does not have to grow.
      const bool wide = b.x - a.x > b.y - a.y;
      // A wide text needs extra height, so its left edge should lie just one margin away; a tall
      // text needs extra width, so the top edge is tested instead. The checks above would accept a
      // box that is too big, and this one does not.
      EXPECT_NEAR(wide ? e.left : e.top, (wide ? a.x : a.y) - gap, 2) << c.what;
      CTextFrameControl *control = view->GetTextFrameControl();
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(control->GetBalloon(), frame) << "the handles work on the wrapper";
      EXPECT_EQ(control->GetBoundTextLayer(), frame->GetFrameTextLayer());
      EXPECT_EQ(control->GetFrameHandlesVisible(), 0);
      view->Cancel();
      // The control points at the wrapper without owning it. When the edit ends the wrapper goes,
      // so the control has to let go of it at the same time.
      EXPECT_EQ(control->GetBalloon(), nullptr);
    });
  }
}

// The factory's balloon materials in the list of the balloon page; the one named chosen as a click does.
int ChooseBalloonMaterial(CWPropertyTextFrameDlg &page, const char *name) {
  page.OpenMaterials();
  CWLayerListPopup *popup = page.GetMaterialPopup();
  if (!popup) return -1;
  auto &list = popup->GetList();
  for (int i = 0; i < list.GetCount(); ++i) {
    // The details of an entry can be read only for the selected one, so the search selects each in
    // turn. Selecting does not choose: the shape is given to the balloon by Choose alone.
    list.SetSelected(i);
    CLayerListCtrl::LAYERFILEINFO info;
    if (list.GetSelectedInfo(info) && info.name == UCString(name)) {
      popup->Choose(i);
      return i;
    }
  }
  // Reached when no entry has the name; the list is then still open, with its last entry selected.
  // Callers assert a result of 0 or more before they rely on the new shape.
  return -1;
}

// A plain text takes a balloon's shape on the balloon page; kept, the balloon takes the text's place in
// one step, and undo brings the text back as it was.
TEST_F(PropertyTest, APlainTextGivenABalloonShapeBecomesABalloonAndUndoBringsTheTextBack) {
  qvTestProgramTexts();
  MaterialTree tree;
  // The material files are written before the page is made, so that they are there when the
  // balloon page opens its list.
  WriteFactoryBalloons(tree.folders.factoryBalloon);
  Run([](PropertyPage &p) {
    p.Add(QVKIND_RASTER_V3);
    QVTextLayer *text = AddText(p, "ab");
    const int at = p.page->GetLayerArray()->GetIndex(text), layers = p.page->GetLayerCount();
    const int before = p.History();
    CPropertyTextView *view = Edit(p, text);
    QVTextFrameV4Layer *frame = view->GetWorkingFrame();
    ASSERT_NE(frame, nullptr);
    CWPropertyTextFrameDlg &page = view->GetDialog()->GetFramePage();
    ASSERT_TRUE(page.IsValid());
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page, CWPropertyTextFrameDlg::kMaterials)))
        << "a plain text takes a balloon material";
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, CWPropertyTextFrameDlg::kLineTail)))
        << "no tail for a text without a frame";
    ASSERT_GE(ChooseBalloonMaterial(page, "Cloud balloon"), 0) << "the factory's cloud in the list";
    EXPECT_EQ(view->endKeysEnabled, 1) << "the ends of the editing come back with the list's close";
    EXPECT_EQ(view->GetEntryEnding(), 1);
    EXPECT_EQ(frame->IsFrameVisible(), 1) << "the shape shows the frame";
    ASSERT_GE(frame->GetRulerCount(), 1);
    // Eight points are the doubled corners of the plain wrapper's box, so any other number shows
    // that the box was replaced and not just made visible.
    EXPECT_NE(frame->GetRulerObject(0)->GetVertexCount(), 8) << "the cloud's outline replaces the box";
    // This answer decides what keeping the edit does. In frame mode the wrapper goes into the
    // layer list as a balloon; without it the words are written back into the text layer.
    EXPECT_EQ(view->IsFrameMode(), 1);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page, CWPropertyTextFrameDlg::kLineTail)))
        << "a balloon's frame settings once it shows a frame";
    view->Apply();
    ASSERT_EQ(p.History(), before + 1) << "one step";
    EXPECT_STREQ(p.handler->GetDoManager()->GetItem(before)->GetName().GetStr(), StringOf(5256).GetStr());
    EXPECT_EQ(p.page->GetLayerCount(), layers);
    EXPECT_EQ(p.page->GetLayerArray()->GetLayer(at), frame) << "the balloon stands where the text stood";
    EXPECT_EQ(p.page->GetLayerArray()->GetIndex(text), -1);
    EXPECT_EQ(frame->IsBalloonLayer(), 1);
    // The wrapper is marked as a new layer while it is only a working frame. The mark has to be
    // gone once the page holds it, since an empty new layer may be removed when an edit of it
    // ends.
    EXPECT_EQ(frame->IsNewLayer(), 0);
    EXPECT_EQ(Words(&frame->GetFrameTextLayer()->GetText()), "ab");
    EXPECT_EQ(p.page->GetCurrentLayer(), frame);
    p.handler->GetDoManager()->Undo(nullptr, 0);
    EXPECT_EQ(p.page->GetLayerArray()->GetLayer(at), text);
    EXPECT_EQ(p.page->GetLayerArray()->GetIndex(frame), -1);
    EXPECT_EQ(text->IsVisibility(), 1);
    EXPECT_EQ(Words(&text->GetText()), "ab");
    p.handler->GetDoManager()->Redo(nullptr, 0);
    EXPECT_EQ(p.page->GetLayerArray()->GetLayer(at), frame);
  });
}

TOOL_EVENT AtPage(CPageView *view, int x, int y) {
  TOOL_EVENT e;
  e.view = view;
  // The window point is worked out with the view's present scale and scrolling, so an event has to
  // be built after the page was last scrolled or scaled.
  UCPoint w;
  view->PageToWindowPoint(w, x, y);
  e.window = w;
  e.page = UCPoint(x, y);
  e.color = 0xFF000000u;
  return e;
}

// With the text tab open the point tools draw a balloon's tails and nothing else: a line drawn from the
// edited balloon becomes its tail, kept with the editing as one step.
TEST_F(PropertyTest, ALineDrawnFromAnEditedBalloonBecomesItsTail) {
  Run([](PropertyPage &p) {
    CShapeLineTool line;
    std::unique_ptr<CToolParam> param(line.CreateParam());
    line.SetParam(param.get());
    line.Initialize();
    CPageView *pv = p.window->GetPageView();
    CPropertyTextView *view = Edit(p, AddText(p, "ab"));
    // The wrapper is a balloon too, so it is not enough to ask whether a working frame exists: the
    // tool has to look at whether the frame is visible.
    EXPECT_EQ(line.CanStart(pv), 0) << "a text without a frame takes no tail";
    view->Cancel();

    QVTextFrameV4Layer *b = AddBalloon(p, "ab");
    const int before = p.History();
    view = Edit(p, b);
    QVTextFrameV4Layer *frame = view->GetWorkingFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(line.CanStart(pv), 1) << "a balloon's frame takes tails";
    const int rulers = frame->GetRulerCount();
    line.OnLButtonDown(AtPage(pv, 30, 30));
    line.OnLButtonDrag(AtPage(pv, 200, 250));
    line.OnLButtonDrag(AtPage(pv, 400, 600));
    line.OnLButtonUp(AtPage(pv, 400, 600));
    // The new tail is added at the end of the frame's rulers, so the count taken before the stroke
    // is its index: with one ruler before, the tail is ruler 1.
    ASSERT_EQ(frame->GetRulerCount(), rulers + 1) << "the line went into the balloon";
    EXPECT_EQ(frame->GetRulerObject(rulers)->IsTail(), 1);
    EXPECT_EQ(p.History(), before) << "the page's history waits for the end of the editing";
    EXPECT_EQ(b->GetRulerCount(), rulers) << "the page's balloon waits too";
    view->Apply();
    ASSERT_EQ(p.History(), before + 1);
    // The balloon was added last and so stood at the top of the list. The kept copy must be found
    // at that same place.
    EXPECT_EQ(p.page->GetLayerArray()->GetIndex(frame), p.page->GetLayerCount() - 1);
    p.handler->GetDoManager()->Undo(nullptr, 0);
    // The tail lives in the copy alone. The original balloon was not changed at any time, so undo
    // just has to bring it back.
    EXPECT_EQ(b->GetRulerCount(), rulers) << "undo brings the balloon without its tail";
    line.Terminate();
  });
}

// While the text tab is shown the page has the hand tool, the tool palette shown beside it and the program
// open to the person: no modal mode. However the edit ends, the layer tab comes back and with it the
// person's tool; a tool the person takes on the tool palette meanwhile ends the edit, keeping it, and
// stays the tool.
TEST_F(PropertyTest, ATextEditHoldsTheHandToolUntilItEnds) {
  Run([](PropertyPage &p) {
    CToolManager *tools = GetApp()->GetToolManager();
    ASSERT_NE(tools, nullptr);
    auto *text = new CTextTool;
    auto *zoom = new CZoomTool;
    tools->AddTool(text);
    tools->AddTool(zoom);
    // Tools given to the manager stay there until the program ends, so an earlier test may have
    // left a hand tool. It is added only when none is found, to keep a second one with the same id
    // out.
    if (!tools->FindTool(TOOL_REQUEST_HAND)) tools->AddTool(new CHandTool);
    auto *toolPalette = new CToolPaletteObject;
    const RECT place{0, 0, 80, 400};
    toolPalette->Create(p.app.frame, &place);
    ShowWindow(*toolPalette, SW_SHOWNOACTIVATE);
    p.app.AddPalette(toolPalette);
    QVTextLayer *layer = AddText(p, "abc");
    enum End { kClickBeside, kOtherTool, kEndKey, kCancelKey };
    // The cases run on one text, each from where the last one left it: "abc" becomes "abcx", then
    // "abcxy", then "abcxyz". The cancelled case types "dropped" and expects "abcxyz" again, so
    // the order of the rows matters.
    const struct {
      End end;
      const char *what;
      const char *kept;
    } cases[] = {{kClickBeside, "a click beside", "abcx"},
                 {kOtherTool, "another tool", "abcxy"},
                 {kEndKey, "Shift+Return", "abcxyz"},
                 {kCancelKey, "Escape", "abcxyz"}};
    for (const auto &c : cases) {
      SCOPED_TRACE(c.what);
      // Chosen afresh for each case, as the case with the other tool leaves the zoom tool
      // selected. This is the tool that the palette has to give back afterwards.
      tools->SelectTool(text);
      CPropertyTextView *view = Edit(p, layer);
      EXPECT_EQ(tools->GetCurrentTool()->GetKindId(), TOOL_REQUEST_HAND) << "the hand tool while the tab is shown";
      EXPECT_TRUE(IsWindowVisible(*toolPalette)) << "the tool palette stays shown";
      EXPECT_EQ(GetApp()->GetModalDepth(), 0) << "commands, keys and quitting stay the person's";
      Type(view, c.end == kCancelKey ? "dropped" : c.kept);
      if (c.end == kOtherTool) {
        // Goes through the manager as a click on the tool palette does, so the view learns of it
        // from the change of tool and not from a direct call.
        tools->SelectTool(zoom);
      } else if (c.end == kEndKey) {
        view->OnDialogOK();
      } else if (c.end == kCancelKey) {
        view->OnDialogCancel();
      } else {
        // The hand's click on the text leaves it in editing; beside it, it ends the editing, keeping it.
        CTool *held = tools->GetCurrentTool();
        // The click is given to the tool that was current when the edit began. It shows that the
        // hand tool, which the tab puts in place, leads clicks on the page to the text being
        // edited.
        const auto click = [&](const UCPoint &at) {
          TOOL_EVENT e;
          e.view = view->GetPageView();
          e.page = at;
          e.view->PageToWindowPoint(e.window, at.x, at.y);
          held->OnLButtonDown(e);
          held->OnLButtonUp(e);
        };
        const UCRect words = view->GetEditedTextLayer()->GetTextAreaForPage(0);
        click(UCPoint((words.left + words.right) / 2, (words.top + words.bottom) / 2));
        EXPECT_TRUE(view->IsEditing()) << "a click on the text";
        const UCPoint beside(1400, 1000);
        // Guards the chosen point: if the words reached as far as 1400, 1000, the click would land
        // on the text and rightly leave the edit open.
        ASSERT_FALSE(words.PtInRect(beside));
        click(beside);
      }
      EXPECT_FALSE(view->IsEditing());
      EXPECT_EQ(Words(&layer->GetText()), c.kept);
      EXPECT_EQ(p.palette->GetCurrentViewKind(), PROPERTY_LAYER) << "the layer tab is back";
      // When the person took the zoom tool, the tab must not put the text tool back over it; in
      // the other three cases the tool from before the edit returns.
      EXPECT_EQ(tools->GetCurrentTool(), c.end == kOtherTool ? static_cast<CTool *>(zoom) : text)
          << "the person's tool is back";
      EXPECT_TRUE(IsWindowVisible(*toolPalette));
    }
  });
}

// With the text tool current, the balloon page's tail buttons hand the page's drags to the curve or the
// line tool: a drag from the edited balloon becomes its tail, and the next drag is the text tool's again.
TEST_F(PropertyTest, ATailButtonMakesTheDragOfTheTextToolATail) {
  Run([](PropertyPage &p) {
    CToolManager *tools = GetApp()->GetToolManager();
    ASSERT_NE(tools, nullptr);
    auto *text = new CTextTool;
    auto *line = new CShapeLineTool;
    // The manager keeps the tools to the end of the program; the parameters stay as long.
    static std::unique_ptr<CToolParam> lineParam(line->CreateParam());
    line->SetParam(lineParam.get());
    line->Initialize();
    tools->AddTool(text);
    tools->AddTool(line);
    tools->SelectTool(text);
    // The active tool is asked of the editing view and not of the manager, since a tail button
    // changes the tool for the page's drags without a new choice on the tool palette.
    auto *pv = dynamic_cast<CPageEditView *>(p.window->GetPageView());
    ASSERT_NE(pv, nullptr);
    CPropertyTextView *view = Edit(p, AddBalloon(p, "ab"));
    QVTextFrameV4Layer *frame = view->GetWorkingFrame();
    ASSERT_NE(frame, nullptr);
    HWND page = view->GetDialog()->GetFramePage();
    // Sends the message that a clicked button sends to its dialog, so the balloon page's own
    // handling of the button is tested as well.
    const auto press = [page](int id) {
      ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(page, id)));
    };
    // Receives 1 when the tool returned is borrowed for a tail, so a caller can tell it from the
    // tool the person chose.
    int temporary = 0;
    EXPECT_EQ(pv->GetActiveTool(&temporary), text) << "the text tool while no tail button is down";
    press(CWPropertyTextFrameDlg::kLineTail);
    EXPECT_EQ(pv->GetActiveTool(&temporary), line) << "the line tail button";
    EXPECT_EQ(temporary, 1);
    // The palette shown afresh, as when the page window is activated, keeps the button's mode.
    view->GetDialog()->UpdateControls();
    EXPECT_EQ(pv->GetActiveTool(&temporary), line) << "the line tail button, the palette refreshed";

    const int rulers = frame->GetRulerCount();
    // The points are all turned into window coordinates before the first message is sent. The
    // first one is the press, those after it are moves with the button held, and the release
    // repeats the last one, so the stroke ends where it was dragged to.
    const auto drag = [pv](std::initializer_list<UCPoint> at) {
      std::vector<UCPoint> w;
      for (const UCPoint &q : at) {
        UCPoint c;
        pv->PageToWindowPoint(c, q.x, q.y);
        w.push_back(c);
      }
      HWND h = *pv;
      ::SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(w.front().x, w.front().y));
      for (size_t i = 1; i < w.size(); ++i) ::SendMessageA(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(w[i].x, w[i].y));
      ::SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(w.back().x, w.back().y));
    };
    drag({UCPoint(480, 320), UCPoint(600, 500), UCPoint(700, 700)});
    ASSERT_TRUE(view->IsEditing()) << "the drag did not end the editing";
    ASSERT_EQ(frame->GetRulerCount(), rulers + 1) << "the drag went into the balloon";
    EXPECT_EQ(frame->GetRulerObject(rulers)->IsTail(), 1);
    // The end of the stroke takes the control out of its line mode. Otherwise the next drag, meant
    // for the text tool, would add another tail.
    EXPECT_EQ(pv->GetActiveTool(nullptr), text) << "one tail for each press of the button";
    // The balloon page does not show the end of the mode by itself; this refresh makes it read the
    // control again and let the button up.
    view->RefreshWordAttributes();
    EXPECT_EQ(view->GetDialog()->GetFramePage().GetControlMode(), 0) << "the tail button came up";
    view->GetDialog()->UpdateControls();
    EXPECT_EQ(pv->GetActiveTool(nullptr), text) << "the palette refreshed after the tail";
    view->Apply();
    EXPECT_EQ(p.page->GetCurrentLayer(), frame);
    EXPECT_EQ(frame->GetRulerObject(rulers)->IsTail(), 1) << "the tail is kept with the balloon";
  });
}

// The word page's Ruby button puts the reading typed into its dialog over the selected words; kept, the
// page saved and opened again holds it.
TEST_F(PropertyTest, RubyFromTheWordPageIsKeptWithTheTextAndSaved) {
  UCTestFolder folder;
  // The path is made outside the callback because it is needed twice: for the save inside it and
  // for opening the file once the first page is gone.
  const UCFilePath file = folder.PathOf("ruby.qpg");
  Run([&file](PropertyPage &p) {
    QVTextLayer *text = AddText(p, "x");
    CPropertyTextView *view = Edit(p, text);
    QVText *words = view->GetWorkingText();
    // Empties the working text, which held "x", so the two characters put in through the word
    // page's input are words 0 and 1.
    words->Destroy();
    for (const char16_t *c : {u"\u6F22", u"\u5B57"}) view->GetDialog()->GetWordPage().GetInputEdit().InsertText(c);
    // Both ends belong to the selection, so 0 to 1 covers two words. The start and end of the
    // saved ruby, 0 and 1, follow from this.
    words->SetEditSelection(0, 1);
    // The script is set before the button is pressed, because the dialog runs inside that press:
    // it fills in the reading and presses OK, and only then does the press return.
    winDriverOnDialog("#1130", [](HWND d) {
      ::SetDlgItemTextA(d, CWRubyDlg::kReading, qvTextToMultiByte(UCWideString(u"\u304B\u3093\u3058")).GetStr());
      ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(d, IDOK)));
    });
    HWND page = view->GetDialog()->GetWordPage();
    HWND button = ::GetDlgItem(page, CWPropertyWordDlg::kRuby);
    ASSERT_NE(button, nullptr) << "the word page has its Ruby button";
    ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(CWPropertyWordDlg::kRuby, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    // Removes the script, so that it cannot answer a dialog opened later.
    winDriverClearDialogScripts();
    ASSERT_EQ(words->GetRubiCount(), 1) << "the reading went over the words";
    view->Apply();
    ASSERT_EQ(text->GetText().GetRubiCount(), 1) << "kept with the text";
    p.page->SetDocumentFilePath(file);
    ASSERT_TRUE(p.page->OnSaveDocument(nullptr));
  });
  QVPageDocument back;
  back.ShowProgress(0);
  UCFilePath path(file);
  ASSERT_TRUE(back.OnOpenDocument(path));
  const QVTextLayer *saved = nullptr;
  // Stops at the first text layer, which is enough, as the test put one text on the page.
  for (int i = 0; i < back.GetLayerCount() && !saved; ++i) saved = dynamic_cast<QVTextLayer *>(back.GetLayer(i));
  ASSERT_NE(saved, nullptr);
  ASSERT_EQ(saved->GetText().GetRubiCount(), 1);
  const QVTextRubi *r = saved->GetText().GetRubi(0);
  // Compared in UTF-16, the form the ruby is stored in, so a reading damaged on its way through
  // the dialog or the file would not pass.
  EXPECT_EQ(std::u16string(r->GetText().GetStr()), u"\u304B\u3093\u3058");
  EXPECT_EQ(r->GetWordStart(), 0);
  EXPECT_EQ(r->GetWordEnd(), 1);
}

// A text whose editing only looked at the balloon list stays a text.
TEST_F(PropertyTest, APlainTextWithoutABalloonShapeStaysAText) {
  MaterialTree tree;
  WriteFactoryBalloons(tree.folders.factoryBalloon);
  Run([](PropertyPage &p) {
    QVTextLayer *text = AddText(p, "ab");
    CPropertyTextView *view = Edit(p, text);
    CWPropertyTextFrameDlg &page = view->GetDialog()->GetFramePage();
    page.OpenMaterials();
    ASSERT_NE(page.GetMaterialPopup(), nullptr);
    EXPECT_EQ(view->endKeysEnabled, 0) << "no key ends the editing while the list is open";
    ::ShowWindow(*page.GetMaterialPopup(), SW_HIDE);
    EXPECT_EQ(view->endKeysEnabled, 1) << "the list closed without a choice";
    Type(view, "cd");
    view->Apply();
    // The same text layer is still in the list with the new words. Opening the list alone left the
    // wrapper without a visible frame, so the edit took the way of a text and did not replace the
    // layer.
    EXPECT_EQ(p.page->GetLayerArray()->GetIndex(text), 0);
    EXPECT_EQ(Words(&text->GetText()), "cd");
  });
}

// Handles moved during the editing record nothing of their own: the end makes it one step.
TEST_F(PropertyTest, ArrowKeysOnTheWorkingFrameAreRecordedOnlyWhenTheEditingEnds) {
  Run([](PropertyPage &p) {
    QVTextLayer *text = AddText(p, "abc");
    const UCPoint was = text->GetOffset();
    const int before = p.History();
    CPropertyTextView *view = Edit(p, text);
    CTextFrameControl *control = view->GetTextFrameControl();
    ASSERT_NE(control, nullptr);
    CPageView *page = p.window->GetPageView();
    // Three key-down calls without a release stand for a key held down and repeating; the call
    // with 0 is the release. Neither the repeats nor the release may add a step to the page's
    // history.
    for (int i = 0; i < 3; ++i) control->OnKey(VK_RIGHT, 1, page);
    control->OnKey(VK_RIGHT, 0, page);
    control->OnKey(VK_DOWN, 1, page);
    control->OnKey(VK_DOWN, 0, page);
    EXPECT_EQ(p.History(), before);
    EXPECT_EQ(text->GetOffset(), was);
    // The words are the same as before, so the moved place must be enough to count as a change.
    // Otherwise Apply would lose the move.
    EXPECT_EQ(view->HasChanges(), 1);
    // Copied before Apply, since the edited text layer belongs to the working frame and is not to
    // be used after the edit.
    const UCPoint moved = view->GetEditedTextLayer()->GetOffset();
    EXPECT_GT(moved.x, was.x);
    view->Apply();
    EXPECT_EQ(p.History(), before + 1);
    EXPECT_EQ(text->GetOffset(), moved);
    p.handler->GetDoManager()->Undo(nullptr, 0);
    EXPECT_EQ(text->GetOffset(), was);
  });
}

// Drags of the working text record nothing either, however many there are.
TEST_F(PropertyTest, DragsOfTheWorkingTextAreRecordedOnlyWhenTheEditingEnds) {
  Run([](PropertyPage &p) {
    QVTextLayer *text = AddText(p, "abc");
    const UCPoint was = text->GetOffset();
    const int before = p.History();
    CPropertyTextView *view = Edit(p, text);
    CTextFrameControl *control = view->GetTextFrameControl();
    ASSERT_NE(control, nullptr);
    CPageView *page = p.window->GetPageView();
    for (int i = 0; i < 2; ++i) {
      // The top-left text handle, 5 screen pixels outside the text, dragged outwards.
      const UCRect area = view->GetEditedTextLayer()->GetTextAreaForPage(0);
      // The handle sits at a fixed distance on the screen, so its distance on the page depends on
      // the scale: at a scale of 0.5 the 5 pixels are 10 page units. The area is measured again in
      // each round because the first drag moved the text.
      const int gap = static_cast<int>(5 / page->GetScale());
      const UCPoint at(area.left - gap, area.top - gap), to(at.x - 200, at.y - 200);
      // A return of 1 means that the press took hold of a handle. Without this check a miss would
      // make the drags do nothing, and the unchanged history would look like a success.
      ASSERT_EQ(control->OnPress(at, page), 1) << i;
      control->OnDrag(UCPoint(at.x - 100, at.y - 100), page);
      control->OnDrag(to, page);
      control->OnRelease(to, page);
    }
    EXPECT_EQ(p.History(), before);
    EXPECT_EQ(text->GetOffset(), was);
    const UCPoint moved = view->GetEditedTextLayer()->GetOffset();
    EXPECT_NE(moved, was);
    view->Apply();
    EXPECT_EQ(p.History(), before + 1);
    EXPECT_EQ(text->GetOffset(), moved);
  });
}

// A new text left without words goes again with its making; one with words stays.
// A new text applied without words, or cancelled (Escape), goes as if the click had not been: no step
// is left, and no redo brings the layer back.
TEST_F(PropertyTest, ANewTextIsKeptAsOneStepOrDiscardedWithoutAWord) {
  // The first row applies an empty text, the second a text with words, and the third cancels a
  // text with words. The first and the third have to end alike, with no layer and no step.
  const struct {
    const char *typed;
    bool keep;
  } cases[] = {{"", true}, {"new", true}, {"new", false}};
  for (const auto &c : cases) {
    Run([c](PropertyPage &p) {
      SCOPED_TRACE(std::string(c.typed) + (c.keep ? " applied" : " cancelled"));
      QVLayer *other = p.Add(QVKIND_RASTER_V3);
      p.MakeCurrent(other);
      CDoManager *history = p.handler->GetDoManager();
      // The position is kept and not the count, as it also moves back on an undo. Nothing is
      // undone at this time, so the two are equal and the count can be compared with it later.
      const int layers = p.page->GetLayerCount(), before = history->GetPosition();
      CPageView *page = p.window->GetPageView();
      // The handler makes the layer and opens the edit itself, so Edit is not called. It also
      // tells the view which layer was current before, and that layer is expected back when the
      // text is dropped.
      QVLayer *made = p.handler->CreateText(page, nullptr, UCPoint(3000, 3000), 0);
      ASSERT_NE(made, nullptr);
      CPropertyTextView *view = p.palette->GetTextView();
      ASSERT_TRUE(view->IsEditing());
      EXPECT_EQ(view->GetSourceLayer(), made);
      // With no words nothing at all is done to the view, so the first row covers a person who
      // clicks and leaves at once, with no refresh or snapshot taken.
      if (*c.typed) Type(view, c.typed);
      if (c.keep)
        view->Apply();
      else
        view->OnDialogCancel();
      EXPECT_FALSE(view->IsEditing());
      EXPECT_EQ(page->GetPreviewLayer(), nullptr);
      if (*c.typed && c.keep) {
        EXPECT_EQ(p.page->GetLayerCount(), layers + 1);
        EXPECT_EQ(Words(&dynamic_cast<QVTextLayer *>(made)->GetText()), c.typed);
        EXPECT_EQ(made->IsVisibility(), 1);
        // Making the layer and typing into it are two actions, but the person sees one. The
        // position may therefore rise by just one, and a single undo has to take away the layer
        // with its words.
        EXPECT_EQ(history->GetPosition(), before + 1) << "a new text is one step";
        history->Undo(page, 1);
        EXPECT_EQ(p.page->GetLayerCount(), layers) << "one undo takes the whole text away";
        history->Redo(page, 1);
        ASSERT_EQ(p.page->GetLayerCount(), layers + 1);
        EXPECT_EQ(Words(&dynamic_cast<QVTextLayer *>(made)->GetText()), c.typed) << "the redo brings its words";
      } else {
        EXPECT_EQ(p.page->GetLayerCount(), layers) << "the text is gone";
        EXPECT_EQ(history->GetPosition(), before);
        // An undone step would still stand in the history and be offered for redo. The count has
        // to fall as well, which shows that the making was removed and not merely undone.
        EXPECT_EQ(history->GetCount(), before) << "nothing is left to redo";
        EXPECT_EQ(p.page->GetCurrentLayer(), other);
        history->Redo(page, 1);
        EXPECT_EQ(p.page->GetLayerCount(), layers) << "a redo makes no layer";
      }
    });
  }
  // Only the step that made the text is taken back, never one before it.
  Run([](PropertyPage &p) {
    // This text gets its new-layer mark by hand below, and the last step in the history then
    // belongs to the other text. Leaving it without words must not take that step back.
    QVTextLayer *text = AddText(p, "");
    CPropertyTextView *view = Edit(p, AddText(p, "x"));
    Type(view, "y");
    view->Apply();
    const int position = p.handler->GetDoManager()->GetPosition();
    text->SetNewLayer(1);
    Edit(p, text)->Apply();
    EXPECT_EQ(p.handler->GetDoManager()->GetPosition(), position);
    EXPECT_GE(p.page->GetLayerArray()->GetIndex(text), 0);
  });
}

}  // namespace

}  // namespace propertytextview_test

namespace propertytextview_test {

namespace {

// The balloon page's "Fit the frame to the text" box clicked as a person clicks it.
void ClickAutoFit(CWPropertyTextFrameDlg &page, int on) {
  ::CheckDlgButton(page, CWPropertyTextFrameDlg::kAutoFit, on ? BST_CHECKED : BST_UNCHECKED);
  ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(CWPropertyTextFrameDlg::kAutoFit, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(page, CWPropertyTextFrameDlg::kAutoFit)));
}

// Dividing by 2.0 keeps halves: edges at 10 and 15 give 12.5, where whole numbers would give 12.
UCPointD Centre(const RECT &r) { return UCPointD((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0); }

// A new text given the factory oval: the box fits the frame to the text. Turned on again over a frame
// already of the text's size whose text was moved aside, it brings the frame onto the text.
TEST_F(PropertyTest, TheFitBoxFitsTheBalloonToItsTextAndCentresItOnTheText) {
  qvTestProgramTexts();
  MaterialTree tree;
  WriteFactoryBalloons(tree.folders.factoryBalloon);
  Run([](PropertyPage &p) {
    CTextTool tool;
    CTextToolParam param;
    tool.SetParam(&param);
    CPageView *pageView = p.window->GetPageView();
    // One click of the text tool on an empty place makes the text and opens its edit, so the test
    // begins as a person would, without AddText or Edit.
    TOOL_EVENT e = AtPage(pageView, 1000, 800);
    tool.OnLButtonDown(e);
    tool.OnLButtonUp(e);
    CPropertyTextView *view = p.palette->GetTextView();
    ASSERT_TRUE(view->IsEditing());
    Type(view, "abc");
    CWPropertyTextFrameDlg &page = view->GetDialog()->GetFramePage();
    ASSERT_GE(ChooseBalloonMaterial(page, "Oval balloon"), 0);
    QVTextFrameV4Layer *frame = view->GetWorkingFrame();
    QVTextLayer *text = frame->GetFrameTextLayer();
    ClickAutoFit(page, 1);
    EXPECT_EQ(frame->IsUseFit(), 1);
    RECT t{}, f{};
    text->GetExtentRect(t);
    // The fit area is kept in the layer's own units and has to be turned into page units before it
    // can be set against the text's extent. The class name picks the layer's conversion and not
    // the ruler's.
    const UCRectD fit = frame->QVLayer::LayerToPage(frame->GetFitRect());
    // The default vertical text is far taller than wide: the oval takes its proportions.
    EXPECT_GE(fit.Height(), (t.bottom - t.top) * 0.98);
    EXPECT_GE(fit.Width(), (t.right - t.left) * 0.98);
    frame->GetExtentRectWithoutTail(f);
    // Sets an upper limit to go with the lower one above: the frame has to be big enough for the
    // text but less than three times its size in either direction.
    EXPECT_LT(f.right - f.left, 3 * (t.right - t.left));
    EXPECT_LT(f.bottom - f.top, 3 * (t.bottom - t.top));

    // Off, the text moved aside, on: the frame is already of the text's size, so only its place follows.
    const UCRect sized = frame->GetRulerExtent();
    ClickAutoFit(page, 0);
    EXPECT_EQ(frame->IsUseFit(), 0);
    const UCPoint aside(300, 200);
    // Moves the text while the fit is off, so the frame stays behind. Its size is still right for
    // the words, and a fit that looked at the size alone would find nothing to do.
    text->OffsetOffset(aside);
    ClickAutoFit(page, 1);
    text->GetExtentRect(t);
    frame->GetExtentRectWithoutTail(f);
    EXPECT_NEAR(Centre(f).x, Centre(t).x, 2) << "the frame onto the text";
    EXPECT_NEAR(Centre(f).y, Centre(t).y, 2);
    // The sizes must be exactly equal. Fitting a frame that already fits may move it but not scale
    // it, or each click on the box would change the balloon a little.
    EXPECT_EQ(frame->GetRulerExtent().Width(), sized.Width());
    EXPECT_EQ(frame->GetRulerExtent().Height(), sized.Height());
    view->Cancel();
    tool.SetParam(nullptr);
  });
}

}  // namespace

}  // namespace propertytextview_test

namespace propertytextview_test {

namespace {

// Each factory balloon fitted to standing and lying words of one to twenty letters, typed a letter at a
// time with the fit box ticked: the frame holds the words inside its fit area, keeps its outline, and
// keeps its size when the editing ends.
TEST_F(PropertyTest, EachFactoryBalloonFitsWordsOfAnyLengthAndKeepsItWhenTheEditingEnds) {
  qvTestProgramTexts();
  MaterialTree tree;
  WriteFactoryBalloons(tree.folders.factoryBalloon);
  Run(
      [](PropertyPage &p) {
        CTextTool tool;
        CTextToolParam param;
        tool.SetParam(&param);
        CPageView *pageView = p.window->GetPageView();
        const std::string letters = "ABCDEFGHIJKLMNOPQRST";
        for (const FACTORYMATERIAL &material : FactoryBalloons())
          for (bool vertical : {true, false})
            for (size_t length : {1u, 2u, 5u, 10u, 20u}) {
              SCOPED_TRACE(material.name + (vertical ? ", standing " : ", lying ") + std::to_string(length));
              TOOL_EVENT e = AtPage(pageView, 800, 600);
              tool.OnLButtonDown(e);
              tool.OnLButtonUp(e);
              CPropertyTextView *view = p.palette->GetTextView();
              ASSERT_TRUE(view->IsEditing());
              QVText &words = view->GetEditedTextLayer()->GetTextRef();
              // The direction is set before the first letter is typed and before the shape is
              // chosen, so the fit sees standing or lying words from the start.
              words.SetStyle(vertical ? words.GetStyle() | QVTEXT_VERTICAL : words.GetStyle() & ~QVTEXT_VERTICAL);
              Type(view, "A");
              CWPropertyTextFrameDlg &page = view->GetDialog()->GetFramePage();
              ASSERT_GE(ChooseBalloonMaterial(page, material.name.c_str()), 0);
              QVTextFrameV4Layer *frame = view->GetWorkingFrame();
              // The line widths are noted after the shape is chosen and before the fit is turned
              // on. Fitting stretches the outline, and the lines may not become thicker or thinner
              // with it.
              std::vector<UCLength> outline;
              for (int i = 0; i < frame->GetRulerCount(); ++i) outline.push_back(frame->GetRulerObject(i)->GetLineWidth());
              ClickAutoFit(page, 1);
              // Each pass types one letter more, so the frame is fitted again and again from its
              // last size. For a length of 5 the words go from "AB" to "ABCDE"; for a length of 1
              // the loop does not run and the single "A" is measured.
              for (size_t n = 2; n <= length; ++n) Type(view, letters.substr(0, n).c_str());
              RECT t{}, f{};
              frame->GetFrameTextLayer()->GetExtentRect(t);
              frame->GetExtentRectWithoutTail(f);
              const UCRectD fit = frame->QVLayer::LayerToPage(frame->GetFitRect());
              const double tw = t.right - t.left, th = t.bottom - t.top;
              // Not a frame many times the words' size, as a single column of letters kept in the shape's
              // own proportions would be.
              EXPECT_LT(f.right - f.left, 4 * tw);
              EXPECT_LT(f.bottom - f.top, 4 * th);
              // Two per cent is allowed for rounding: words 200 units wide need a fit area of at
              // least 196.
              EXPECT_GE(fit.Width(), tw * 0.98);
              EXPECT_GE(fit.Height(), th * 0.98);
              // The middle of the fit area is compared, not that of the whole frame, because a
              // shape need not have its room for words in the middle of its outline.
              EXPECT_NEAR((fit.left + fit.right) / 2, (t.left + t.right) / 2.0, 2);
              EXPECT_NEAR((fit.top + fit.bottom) / 2, (t.top + t.bottom) / 2.0, 2);
              ASSERT_EQ(frame->GetRulerCount(), static_cast<int>(outline.size()));
              for (int i = 0; i < frame->GetRulerCount(); ++i)
                EXPECT_EQ(frame->GetRulerObject(i)->GetLineWidth(), outline[static_cast<size_t>(i)]) << "outline " << i;
              // The widths were compared with their earlier values, which two zeros would also
              // pass. This makes sure that the outline has a real thickness.
              EXPECT_GT(frame->GetRulerObject(0)->GetLineWidth().GetData(), 0);
              const UCRect sized = frame->GetRulerExtent();
              view->Apply();
              QVLayerArray *layers = p.page->GetLayerArray();
              QVTextFrameV4Layer *kept = nullptr;
              // Takes the first balloon in the list. That is the one just kept, because each round
              // deletes its balloon before the next begins.
              for (int i = 0; i < layers->GetCount() && !kept; ++i)
                kept = dynamic_cast<QVTextFrameV4Layer *>(layers->GetLayer(i));
              ASSERT_NE(kept, nullptr);
              EXPECT_EQ(kept->GetRulerExtent().Width(), sized.Width()) << "the frame does not grow when the editing ends";
              EXPECT_EQ(kept->GetRulerExtent().Height(), sized.Height());
              EXPECT_EQ(kept->IsFrameVisible(), 1);
              // Clears the place for the next round, which clicks at the same point: a balloon
              // left there would be opened for editing by that click and no new text would be
              // made.
              p.page->DeleteLayer(kept, 1);
            }
        tool.SetParam(nullptr);
      },
      1600, 1200);
}

}  // namespace

}  // namespace propertytextview_test
