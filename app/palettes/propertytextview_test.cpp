#include "app/palettes/propertytextview.h"

#include <gtest/gtest.h>

#include <string>

#include "app/canvas/textframecontrol.h"
#include "app/history/doitem.h"
#include "app/history/domanager.h"
#include "app/palettes/testsupport/propertypage.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "core/frames/qvrulerobject.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"

namespace propertytextview_test {

namespace {

QVTextLayer *AddText(PropertyPage &p, const char *words, int horizontal = 0) {
  auto *t = dynamic_cast<QVTextLayer *>(QVLayer::CreateLayer(QVKIND_TEXT, 0, p.page, 0));
  t->Create(600, nullptr);
  t->SetString(words);
  if (horizontal) t->GetTextRef().SetStyle(t->GetText().GetStyle() & ~QVTEXT_VERTICAL);
  t->RefreshTextBitmap();
  t->SetName("old name");
  p.page->InsertLayer(t, -1, 0);
  return t;
}

CPropertyTextView *Begin(PropertyPage &p, QVLayer *layer) {
  p.page->GetLayerArray()->SetCurrentLayer(layer, 0, 1);
  auto *view = dynamic_cast<CPropertyTextView *>(p.palette->GetView(PROPERTY_TEXT));
  EXPECT_NE(view, nullptr);
  if (view) view->Begin();
  return view;
}

UCString StringOf(int id) {
  UCString s;
  s.LoadStringA(id);
  return s;
}

TEST_F(PropertyTest, AOneLineTextGetsAWrapperAtLeastHalfAsHighAsWide) {
  Run([](PropertyPage &p) {
    QVTextLayer *text = AddText(p, "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz", 1);
    CPropertyTextView *view = Begin(p, text);
    ASSERT_TRUE(view && view->IsEditing());
    QVTextFrameV4Layer *wrapper = view->GetWorkingFrame();
    EXPECT_EQ(wrapper->IsFrameVisible(), 0) << "the wrapper shows no frame line";
    EXPECT_EQ(text->IsVisibility(), 0) << "the text hides behind its wrapper";
    ASSERT_EQ(wrapper->GetRulerCount(), 1);
    const UCRectD box = wrapper->GetRulerObject(0)->GetBoundingBox();
    EXPECT_GT(box.Width(), 2 * text->GetTextAreaForPage(0).Width() / 2);
    EXPECT_GE(box.Height(), box.Width() / 2 - 1);
    view->Cancel();
  });
}

TEST_F(PropertyTest, ApplyingATextRenamesItInOneStepAndCancelPutsItBack) {
  Run([](PropertyPage &p) {
    QVTextLayer *text = AddText(p, "abc");
    const int before = p.History();
    CPropertyTextView *view = Begin(p, text);
    ASSERT_TRUE(view->IsEditing());
    ASSERT_EQ(view->SetWorkingString(u"xyz"), 1);
    EXPECT_EQ(view->HasChanges(), 1);
    view->Apply();
    EXPECT_FALSE(view->IsEditing());
    EXPECT_EQ(text->IsVisibility(), 1);
    EXPECT_STREQ(text->GetString().GetStr(), "xyz");
    EXPECT_STREQ(text->GetName().GetStr(), "xyz");
    EXPECT_EQ(p.History(), before + 1);
    EXPECT_EQ(p.page->GetLayerArray()->GetIndex(text) >= 0, true);
    for (int i = 0; i < p.page->GetLayerCount(); ++i)
      EXPECT_NE(p.page->GetLayer(i)->GetLayerType(), static_cast<uint32_t>(QVKIND_TEXT_FRAME_V4)) << "the wrapper left";
    p.handler->GetDoManager()->Undo(nullptr, 0);
    EXPECT_STREQ(text->GetString().GetStr(), "abc");

    view = Begin(p, text);
    view->SetWorkingString(u"discarded");
    view->Cancel();
    EXPECT_EQ(text->IsVisibility(), 1);
    EXPECT_STREQ(text->GetString().GetStr(), "abc");
    EXPECT_EQ(p.History(), before + 1) << "a cancelled edit records nothing";
    EXPECT_EQ(view->GetEntryEnding(), 1);
  });
}

TEST_F(PropertyTest, ABalloonIsReplacedByItsEditedCopyInOneStep) {
  Run([](PropertyPage &p) {
    auto *b = new QVTextFrameV4Layer;
    b->SetLayerID(QVLayer::NextLayerID());
    b->SetPageDocument(p.page);
    b->Create("balloon", 1, 0);
    const UCPointD box[4] = {{160, 160}, {160, 480}, {800, 480}, {800, 160}};
    b->AddRuler(box, 4, 1, UCLength(0.5, 2, 600), 0);
    b->GetFrameTextLayer()->SetString("ab");
    p.page->GetLayerArray()->SimpleInsert(b, -1);
    const int before = p.History();
    CPropertyTextView *view = Begin(p, b);
    ASSERT_TRUE(view->IsEditing());
    QVTextFrameV4Layer *copy = view->GetWorkingFrame();
    ASSERT_NE(copy, b);
    view->SetWorkingString(u"cd");
    view->Apply();
    EXPECT_EQ(p.page->GetLayerArray()->GetIndex(b), -1) << "the balloon left the page";
    ASSERT_GE(p.page->GetLayerArray()->GetIndex(copy), 0);
    EXPECT_STREQ(copy->GetFrameTextLayer()->GetString().GetStr(), "cd");
    ASSERT_EQ(p.History(), before + 1);
    EXPECT_STREQ(p.handler->GetDoManager()->GetItem(before)->GetName().GetStr(), StringOf(5256).GetStr());
    p.handler->GetDoManager()->Undo(nullptr, 0);
    EXPECT_EQ(p.page->GetLayerArray()->GetIndex(copy), -1);
    ASSERT_GE(p.page->GetLayerArray()->GetIndex(b), 0);
    EXPECT_STREQ(b->GetFrameTextLayer()->GetString().GetStr(), "ab");
  });
}

TEST_F(PropertyTest, SwappingTheUndoCopyTwiceGivesTheTextBack) {
  Run([](PropertyPage &p) {
    QVTextLayer *text = AddText(p, "one");
    CPropertyTextView *view = Begin(p, text);
    view->SetWorkingString(u"two");
    ASSERT_STREQ(qvTextToMultiByte(view->GetWorkingText()->GetString()).GetStr(), "two");
    view->SwapUndo();
    EXPECT_STREQ(qvTextToMultiByte(view->GetWorkingText()->GetString()).GetStr(), "one");
    view->SwapUndo();
    EXPECT_STREQ(qvTextToMultiByte(view->GetWorkingText()->GetString()).GetStr(), "two");
    view->Cancel();
  });
}

TEST_F(PropertyTest, TheCommittedLayerBecomesCurrentOnlyWhenThePreferenceAsks) {
  for (int keep : {1, 0}) {
    Run([keep](PropertyPage &p) {
      GetApp()->GetPreferences()->m_layerPaletteToneTextCurrent = keep;
      QVLayer *other = p.Add(QVKIND_RASTER_V3);
      QVTextLayer *text = AddText(p, "abc");
      CPropertyTextView *view = Begin(p, text);
      view->SetLayerToCurrent(other, 0);
      view->SetWorkingString(u"new");
      view->Apply();
      EXPECT_EQ(p.page->GetCurrentLayer(), keep ? static_cast<QVLayer *>(text) : other) << keep;
    });
  }
}

TEST_F(PropertyTest, TheTextFrameToolFollowsTheControlsMode) {
  Run([](PropertyPage &p) {
    QVTextLayer *text = AddText(p, "abc");
    CPropertyTextView *view = Begin(p, text);
    CTextFrameControl *control = view->GetTextFrameControl();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(view->GetTextFrameToolId(), TOOL_REQUEST_HAND);
    control->SetMode(2);
    EXPECT_EQ(view->GetTextFrameToolId(), 0x43555256u);
    control->SetMode(3);
    EXPECT_EQ(view->GetTextFrameToolId(), 0x4C494E45u);
    control->SetMode(0);
    view->Cancel();
  });
}

}  // namespace

}  // namespace propertytextview_test
