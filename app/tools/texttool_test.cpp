/*
 * Runs the text tool against a page with a view, handing it presses, drags, releases and double
 * clicks built from page points. The results are read back from the layer list, the undo history,
 * the layers' offsets and the commands sent to a logging handler. One fixture holds the page, the
 * tool and its settings, and each test builds its own, so no text or undo step carries over.
 */
#include "app/tools/texttool.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/shell/appcommand.h"
#include "app/shell/baseapp.h"
#include "app/tools/testsupport/bodyapp.h"
#include "app/tools/testsupport/rulertoolpage.h"
#include "core/layers/qvfolderlayer.h"
#include "core/text/qvtextlayer.h"

namespace {

// Reports each command as enabled and only notes its id, so a test sees what the tool sent without
// the command being carried out.
struct CommandLog : CAppCommand {
  std::vector<int> ran;
  int GetCommandState(int) override { return APPCMD_ENABLED; }
  int DoCommand(int id) override {
    ran.push_back(id);
    return 1;
  }
};

struct TextPage : RulerToolPage {
  CTextTool tool;
  CTextToolParam *param = new CTextToolParam;
  TextPage() { tool.SetParam(param); }
  ~TextPage() {
    // The fixture owns the block. The tool is a member and is destroyed after this body, so it has
    // to let go of the block first.
    tool.SetParam(nullptr);
    delete param;
  }
  // The event of a page point, its window point taken from the view.
  TOOL_EVENT Event(int x, int y) {
    TOOL_EVENT e;
    e.view = View();
    e.page = UCPoint(x, y);
    // The window point depends on the view's scale at this moment, so a test sets the scale before
    // it builds events.
    View()->PageToWindowPoint(e.window, x, y);
    return e;
  }
  void Press(int x, int y) { tool.OnLButtonDown(Event(x, y)); }
  void Release(int x, int y) { tool.OnLButtonUp(Event(x, y)); }
  void Click(int x, int y) {
    Press(x, y);
    Release(x, y);
  }
  std::vector<QVTextLayer *> Texts() {
    std::vector<QVTextLayer *> out;
    for (int i = 0; i < Layers().GetCount(); ++i)
      if (auto *t = dynamic_cast<QVTextLayer *>(Layers().GetLayer(i))) out.push_back(t);
    return out;
  }
  // A text with characters whose area covers the page point, inserted at the index (-1 the top).
  QVTextLayer *AddText(int x, int y, int index = -1, int indent = 0) {
    auto *t = dynamic_cast<QVTextLayer *>(QVLayer::CreateLayer(QVKIND_TEXT, 0, page, 0));
    t->Create(600, nullptr);
    t->SetString("abc");
    // The characters go in first because the area is measured from them. Taking off half of it
    // centres the text on the point: an area 40 wide around x 150 starts at 130 page pixels, which
    // toOffset turns into offset units.
    const UCRect area = t->GetTextAreaForPage(0);
    const double toOffset = page->GetOffsetResolution() / page->GetBaseResolution();
    t->SetOffset(UCPoint(static_cast<int>((x - area.Width() / 2) * toOffset),
                         static_cast<int>((y - area.Height() / 2) * toOffset)));
    t->SetPaletteIndent(indent);
    page->InsertLayer(t, index, 0);
    return t;
  }
};

TEST(TextTool, AClickMakesAVerticalTextWhereTheReleaseStaysWithinTenWindowPixels) {
  struct Case {
    int distance, made;
  };
  // At view scale 2 ten window pixels are five page pixels, both ways.
  for (const Case c : {Case{0, 1}, Case{5, 1}, Case{6, 0}}) {
    TextPage p;
    p.View()->SetScale(2.0, 0, nullptr, 1);
    ASSERT_DOUBLE_EQ(p.View()->GetScale(), 2.0);
    const int steps = p.History().GetCount();
    p.Press(100, 120);
    // Right and up by the same distance, so both axes reach the limit together: 5 gives 10 window
    // pixels each way and still counts, 6 gives 12 and does not.
    p.Release(100 + c.distance, 120 - c.distance);
    const std::vector<QVTextLayer *> texts = p.Texts();
    ASSERT_EQ(static_cast<int>(texts.size()), c.made) << c.distance;
    if (!c.made) {
      EXPECT_EQ(p.History().GetCount(), steps);
      continue;
    }
    QVTextLayer *t = texts[0];
    EXPECT_TRUE(t->GetText().IsVertical()) << "the stored style of an empty store is vertical";
    EXPECT_EQ(t->GetText().GetStyle(), 0x200010u);
    EXPECT_EQ(p.page->GetCurrentLayer(), t);
    // Placed at the release point, in offset units.
    const double toOffset = p.page->GetOffsetResolution() / p.page->GetBaseResolution();
    EXPECT_EQ(t->GetOffset().x, static_cast<int>((100 + c.distance) * toOffset));
    // With a distance of 5 the left edge must be 105 and not 100, which shows that the release
    // places the text and not the press.
    EXPECT_EQ(t->GetTextAreaForPage(0).left, 100 + c.distance);
    EXPECT_EQ(t->IsNewLayer(), 1);
    EXPECT_EQ(p.History().GetCount(), steps + 1);
    p.History().Undo(nullptr, 0);
    EXPECT_TRUE(p.Texts().empty()) << "the new text is one undo step";
  }
}

TEST(TextTool, APressGrabsATextAndAltMakesANewOneOverIt) {
  TextPage p;
  QVTextLayer *text = p.AddText(150, 150);
  ASSERT_FALSE(text->GetTextAreaForPage(0).IsRectEmpty());
  EXPECT_EQ(p.tool.FindTextLayer(p.View(), p.Event(150, 150).window, 0), text);
  const UCPoint before = text->GetOffset();
  const int steps = p.History().GetCount();
  // Grabbed and dragged: the text moves with the pointer, as one step, and no text is made.
  p.Press(150, 150);
  EXPECT_EQ(p.tool.GetGrabbedLayer(), text);
  p.tool.OnLButtonDrag(p.Event(160, 155));
  p.tool.OnLButtonDrag(p.Event(170, 160));
  p.Release(170, 160);
  const double toOffset = p.page->GetOffsetResolution() / p.page->GetBaseResolution();
  // The move counts from the press to the last point, 20 and 10. Adding up both events' distances
  // from the press would give 30 and 15.
  EXPECT_EQ(text->GetOffset().x - before.x, static_cast<int>(20 * toOffset));
  EXPECT_EQ(text->GetOffset().y - before.y, static_cast<int>(10 * toOffset));
  EXPECT_EQ(p.Texts().size(), 1u);
  EXPECT_EQ(p.History().GetCount(), steps + 1);
  p.History().Undo(nullptr, 0);
  EXPECT_TRUE(text->GetOffset() == before);
  // With Alt held a click on the text makes a second one.
  {
    // Alt is held only while this object lives, so the press and the release both belong inside
    // the block.
    HeldKeys alt(0, 0, 1);
    p.Click(150, 150);
  }
  ASSERT_EQ(p.Texts().size(), 2u);
  EXPECT_EQ(p.tool.GetGrabbedLayer(), nullptr);
}

TEST(TextTool, ALockedTextIsNotGrabbedAndThePressBecomesAClick) {
  TextPage p;
  QVTextLayer *text = p.AddText(150, 150);
  text->Lock(1);
  const UCPoint before = text->GetOffset();
  p.Press(150, 150);
  EXPECT_EQ(p.tool.GetGrabbedLayer(), nullptr);
  // Nothing was grabbed, so this release makes a new text over the locked one: one text before,
  // two after.
  p.Release(150, 150);
  EXPECT_TRUE(text->GetOffset() == before);
  EXPECT_EQ(p.Texts().size(), 2u);
}

TEST(TextTool, APageNumberTextIsNotFoundWhileTheViewHidesPageNumbers) {
  TextPage p;
  QVTextLayer *number = p.AddText(150, 150);
  number->SetTextAttribute(3);
  p.View()->SetShowPageNumber(0);
  EXPECT_EQ(p.tool.FindTextLayer(p.View(), p.Event(150, 150).window, 0), nullptr);
  // Page numbers stay hidden for this second lookup too. Only the attribute changes, which proves
  // that the text does lie under the point.
  number->SetTextAttribute(0);
  EXPECT_EQ(p.tool.FindTextLayer(p.View(), p.Event(150, 150).window, 0), number);
  // A spot next to the text finds nothing.
  EXPECT_EQ(p.tool.FindTextLayer(p.View(), p.Event(20, 20).window, 0), nullptr);
}

TEST(TextTool, ADoubleClickOnATextInAClosedFolderOpensItAndTheLayerSettings) {
  TextPage p;
  BodyApp app;
  CommandLog log;
  app.AddCommandHandler(&log);
  QVLayer *folder = p.Add(QVKIND_FOLDER);
  QVTextLayer *text = p.AddText(150, 150, 0, 1);
  // The text sits below its folder, one indent in; the folder shows but is closed.
  ASSERT_EQ(p.Layers().GetUpperIndentLayer(text), folder);
  if (folder->IsOpen()) folder->OpenClose(0);
  ASSERT_EQ(folder->IsOpen(), 0);
  app.body = [&](CAppPreference &) {
    p.tool.OnDoubleClick(p.Event(150, 150));
    EXPECT_EQ(folder->IsOpen(), 1);
    EXPECT_EQ(p.page->GetCurrentLayer(), text);
    EXPECT_EQ(log.ran, std::vector<int>{40519});
    // On a locked text nothing happens.
    log.ran.clear();
    text->Lock(1);
    p.tool.OnDoubleClick(p.Event(150, 150));
    EXPECT_TRUE(log.ran.empty());
  };
  RunApplication(app);
  // The log is declared after the app and so destroyed before it; the app must not keep a pointer
  // to it.
  app.RemoveCommandHandler(&log);
}

TEST(TextTool, ATextClickedIntoAPanelGoesIntoItsFrameFolder) {
  TextPage p;
  QVLayer *folder = p.Add(QVKIND_FRAME_FOLDER);
  RulerToolPage::Panel(folder, 20, 20, 120, 200);
  p.Click(60, 100);
  ASSERT_EQ(p.Texts().size(), 1u);
  EXPECT_EQ(p.Layers().GetUpperIndentLayer(p.Texts()[0]), folder);
  // Outside every panel the text goes onto the page beside the current layer.
  p.Click(200, 300);
  ASSERT_EQ(p.Texts().size(), 2u);
  EXPECT_EQ(p.View()->GetLayerForNewObject(UCPoint(200, 300)), nullptr);
  EXPECT_EQ(p.View()->GetLayerForNewObject(UCPoint(60, 100)), folder);
  // The same point found the folder just above, so the lock alone accounts for the null.
  folder->Lock(1);
  EXPECT_EQ(p.View()->GetLayerForNewObject(UCPoint(60, 100)), nullptr) << "a locked folder takes nothing";
}

TEST(TextTool, TheFolderSettingIsCorrectedAndHandedToTheText) {
  TextPage p;
  p.param->m_textFolder = 7;
  EXPECT_NE(p.param->CorrectWrongValue(), 0);
  EXPECT_EQ(p.param->m_textFolder, 1);
  p.Click(100, 100);
  ASSERT_EQ(p.Texts().size(), 1u);
  EXPECT_EQ(p.Texts()[0]->GetInsertTextFolder(), 1);
}

}  // namespace
