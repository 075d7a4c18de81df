/*
 * Runs the tool option band inside a hosted application with real tools and checks what it shows
 * after changes of tool, size, palette view, layer and variant. BandApp supplies the tools,
 * MakeBand a visible band, and SliderNotify stands in for the notices a slider sends. Each test
 * puts its steps into app.body before it calls RunApplication, because the tools and variants
 * exist only once the application has been set up. The bands are locals of the body, so they are
 * destroyed before the application is.
 */
#include "app/assistant/easytooloptionview.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/controls/imageslider.h"
#include "app/controls/strokectrl.h"
#include "app/palettes/propertypalette.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/shell/toolmanager.h"
#include "app/tools/erasertool.h"
#include "app/tools/pentool.h"
#include "app/tools/tool.h"
#include "app/tools/toolparam.h"
#include "app/tools/tooltable.h"
#include "app/windows/testsupport/newpagewindow.h"
#include "common/length/uclength.h"
#include "core/documents/qvlengthrange.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayerarray.h"

namespace easytooloption_test {

// A pen with two variants, an eraser, a rectangle selection and the hand, the pen current.
class BandApp : public HostApp {
 public:
  // These stay null until CreateTools fills them, so a test may read them only from within its
  // body.
  CTool *pen = nullptr, *eraser = nullptr, *select = nullptr, *hand = nullptr;
  CPenToolParam *pens[2] = {};
  CEraserToolParam *eraserParam = nullptr;
  CPageWindow *NewPageWindow() override { return new CPageWindowObject; }

 protected:
  int CreateTools(CToolManager *manager) override {
    manager->AddTool(pen = new CTool(*FindToolKindInfo(ToolFourCC("PEN "))));
    manager->AddTool(eraser = new CTool(*FindToolKindInfo(ToolFourCC("ERAS"))));
    manager->AddTool(select = new CTool(*FindToolKindInfo(ToolFourCC("SLRC"))));
    manager->AddTool(hand = new CTool(*FindToolKindInfo(ToolFourCC("HAND"))));
    // The loop variable is a reference to the array slot, so each new variant is both stored in
    // pens and handed to the manager.
    for (auto *&p : pens) manager->AddParam(pen, p = new CPenToolParam);
    manager->AddParam(eraser, eraserParam = new CEraserToolParam);
    manager->AddParam(select, new CToolParam(&select->GetKindInfo()));
    manager->AddParam(hand, new CToolParam(&hand->GetKindInfo()));
    // The pen is selected only after its variants are added, so a band made later starts on one of
    // them.
    manager->SelectTool(pen);
    return manager->FinishSetup();
  }
};

// Keeps the value of each options-refresh event in order of arrival, so the vector shows how many
// were sent as well as which.
struct OptionEvents : CEventHandler {
  std::vector<intptr_t> values;
  void OnEvent(int type, intptr_t value, void *) override {
    if (type == TOOLEVENT_OPTIONS_REFRESH) values.push_back(value);
  }
};

std::unique_ptr<CEasyToolOptionViewObject> MakeBand(HWND parent, uint32_t flags = 0) {
  auto band = std::make_unique<CEasyToolOptionViewObject>();
  // The flags go in before Create, so the band already has them while its controls are being set
  // up.
  band->SetFlags(flags);
  band->Create(parent, nullptr);
  ::MoveWindow(*band, 0, 0, 300, 138, FALSE);
  ::ShowWindow(*band, SW_SHOW);
  return band;
}

// Calls the band's handler directly with sent = 1. The band's answer is read from record.result,
// not from the return value; the record starts zeroed, so 0 means the band left the step to the
// slider.
int SliderNotify(CEasyToolOptionView &band, int code) {
  CONTROLNOTIFYRESULT record{};
  record.control = band.GetSlider();
  record.id = CEasyToolOptionView::kSliderId;
  record.code = code;
  band.OnControlNotify(band.GetSlider(), 1, code, &record);
  return record.result;
}

TEST(EasyToolOptionView, TheBandFollowsToolsWithAPreviewAndKeepsTheLastForOthers) {
  ShellHome home;
  BandApp app;
  app.body = [&](HostApp &) {
    auto band = MakeBand(app.frame);
    CToolManager *tools = app.GetToolManager();
    CToolParam *pen = tools->GetCurrentParam(app.pen->GetKindId());
    EXPECT_EQ(band->GetShownParam(), pen);
    ASSERT_NE(band->GetList()->GetHandle(), nullptr);
    EXPECT_EQ(band->GetList()->GetCount(), 2);
    EXPECT_TRUE(band->GetSlider()->IsVisible());

    tools->SelectTool(app.hand);
    EXPECT_EQ(band->GetShownParam(), pen) << "the hand has no preview";
    EXPECT_EQ(band->GetList()->GetCount(), 2);
    EXPECT_EQ(band->GetPreview()->GetToolParam(), pen);

    tools->SelectTool(app.eraser);
    EXPECT_EQ(band->GetShownParam(), app.eraserParam);
    EXPECT_EQ(band->GetList()->GetCount(), 1);

    tools->SelectTool(app.select);
    // BandApp keeps no pointer to the selection's variant, so this checks only that the band has
    // left the eraser's.
    EXPECT_NE(band->GetShownParam(), app.eraserParam);
    EXPECT_FALSE(band->GetSlider()->IsVisible()) << "a selection has no size";

    // Choosing a variant in the list makes it current.
    tools->SelectTool(app.pen);
    band->GetList()->SetSelected(1);
    ::SendMessageA(*band, WM_COMMAND, MAKEWPARAM(CEasyToolOptionView::kListId, TLN_SELCHANGE),
                   reinterpret_cast<LPARAM>(band->GetList()->GetHandle()));
    // The expected variant is read from the list row itself, so the test does not depend on the
    // order in which the list shows the pens.
    CToolParam *chosen = band->GetList()->GetItem(1).param;
    EXPECT_EQ(tools->GetCurrentParam(app.pen->GetKindId()), chosen);
    EXPECT_EQ(band->GetShownParam(), chosen);
  };
  ASSERT_EQ(RunApplication(app), 0);
}

TEST(EasyToolOptionView, AReleasedSliderTellsTheOtherBandsOnceAndStepsStayInTheRange) {
  ShellHome home;
  BandApp app;
  app.body = [&](HostApp &) {
    auto first = MakeBand(app.frame);
    auto second = MakeBand(app.frame);
    OptionEvents events;
    app.AddEventHandler(&events);
    // The block points into the shown variant, so later reads through block.size see what the
    // slider did without fetching it again.
    EASYSIZEBLOCK block;
    ASSERT_TRUE(GetSizeParamBlock(first->GetShownParam(), block));
    UCLength lower;
    // The limit is asked for in the size's own resolution, so the GetData values of both lengths
    // can be compared directly below.
    block.range->GetLengthMin(lower, static_cast<uint32_t>(app.GetGlobalLengthUnit()), block.size->GetResolution());

    const int before = second->GetSlider()->GetValue();
    // 40 pixels lie at 10000 log10(400000), about 56021 on the slider. One slider step there is
    // roughly 0.009 pixels, so the tolerance of 0.05 below leaves room for rounding to a whole
    // step.
    first->GetSlider()->SetValue(EasySizeToSlider(40.0), 0);
    EXPECT_EQ(SliderNotify(*first, IMAGESLIDER_CHANGED), 0);
    EXPECT_NEAR(block.size->GetAsPixelD(block.size->GetResolution()), 40.0, 0.05);
    EXPECT_EQ(second->GetSlider()->GetValue(), before) << "the others follow once the slider is let go";
    SliderNotify(*first, IMAGESLIDER_ENDED);
    // Comparing the whole vector also proves that the earlier change notice sent no event of this
    // type.
    EXPECT_EQ(events.values, std::vector<intptr_t>{EASYTOOLOPTION_SIZE_CHANGED});
    EXPECT_EQ(second->GetSlider()->GetValue(), first->GetSlider()->GetValue());

    // Below the lower limit the size stops at it, and a step down there stays.
    first->GetSlider()->SetValue(EasySizeToSlider(1e-3), 0);
    // 0.001 pixels is 10000 log10(10) = 10000 on the slider, which must lie below the variant's
    // lower limit for this check to mean anything.
    SliderNotify(*first, IMAGESLIDER_CHANGED);
    EXPECT_DOUBLE_EQ(block.size->GetData(), lower.GetData());
    EXPECT_EQ(SliderNotify(*first, IMAGESLIDER_QUERYDOWN), 1) << "the band steps, not the slider";
    EXPECT_DOUBLE_EQ(block.size->GetData(), lower.GetData());
    // A step up right after the refused step down shows that the limit holds the size only from
    // below.
    EXPECT_EQ(SliderNotify(*first, IMAGESLIDER_QUERYUP), 1);
    EXPECT_GT(block.size->GetData(), lower.GetData());
    // The handler is a local of this body, so it has to be taken off the application before it
    // goes out of scope.
    app.RemoveEventHandler(&events);
  };
  ASSERT_EQ(RunApplication(app), 0);
}

// A property palette that also lists one line-filter view, as a page with such a filter layer would.
class LineFilterPalette : public CPropertyPalette {
 public:
  // The view kind to list in addition to the usual ones; 0 adds none. It is read when the kinds
  // are collected, so a change needs a palette update to take effect.
  int32_t extra = 0;

 protected:
  void CollectListedKinds(UCTArray<int32_t> &kinds) override {
    CPropertyPalette::CollectListedKinds(kinds);
    if (extra) kinds.Add(extra);
  }
};

TEST(EasyToolOptionView, WhileThePropertyPaletteShowsALineFilterTheBandHoldsStillAndThePreviewIsOff) {
  for (int32_t kind : {PROPERTY_CONCENTRATE, PROPERTY_STREAM}) {
    SCOPED_TRACE(kind);
    // Each kind gets its own home and application, so the second round starts with no palette or
    // tool state from the first.
    ShellHome home;
    BandApp app;
    app.body = [&](HostApp &) {
      auto band = MakeBand(app.frame);
      CToolParam *pen = band->GetShownParam();
      ASSERT_TRUE(pen);
      EXPECT_TRUE(band->GetPreview()->IsEnabled());
      EXPECT_TRUE(band->GetPreview()->GetSample()) << "the pen's sample picture lies under its stroke";

      auto *property = new LineFilterPalette;
      property->extra = kind;
      const RECT r{0, 0, 200, 180};
      property->Create(app.frame, &r);
      app.AddPalette(property);
      property->Update(0, nullptr);
      ASSERT_EQ(property->SelectViewByKind(kind), 1);
      ASSERT_EQ(property->GetCurrentViewKind(), kind);

      app.GetToolManager()->SelectTool(app.eraser);
      EXPECT_EQ(band->GetShownParam(), pen);
      EXPECT_EQ(band->GetList()->GetCount(), 2) << "still the pen's variants";
      // The preview's enabled state is looked at only after an explicit update, both here and once
      // the filter's view is gone.
      band->UpdatePreview(nullptr, EASYPREVIEW_IMAGE);
      EXPECT_FALSE(band->GetPreview()->IsEnabled());

      // Once the filter's view is gone the preview comes back.
      property->extra = 0;
      property->Update(0, nullptr);
      ASSERT_NE(property->GetCurrentViewKind(), kind);
      band->UpdatePreview(nullptr, EASYPREVIEW_IMAGE);
      EXPECT_TRUE(band->GetPreview()->IsEnabled());
    };
    ASSERT_EQ(RunApplication(app), 0);
  }
}

TEST(EasyToolOptionView, OnAToneLayerThePenShowsTheColourChipsAndTheEraserNone) {
  ShellHome home;
  BandApp app;
  app.body = [&](HostApp &) {
    CPageWindowObject *window = NewTestPageWindow(300, 400, 600);
    QVPageDocument *page = window->GetPageDocument();
    QVLayer *tone = qvAddLayer(*page, 0x101, 8, "tone");
    page->GetLayerArray()->SetCurrentLayer(tone, 0, 1);
    auto band = MakeBand(app.frame, EASYTOOLOPTION_TONE);
    // The two bands differ only in the tone flag, so a difference in their chips can come from
    // nothing else.
    auto plain = MakeBand(app.frame);
    const int32_t chips = STROKE_CHIP0 | STROKE_CHIP1 | STROKE_CHIP2;
    app.FireEvent(7, 0, nullptr, nullptr);
    // Masking and comparing with the full mask requires all three chips; a plain non-zero test
    // would pass with one.
    EXPECT_EQ(band->GetPreview()->m_flags & chips, chips);
    EXPECT_EQ(plain->GetPreview()->m_flags & chips, 0) << "only the tone tab's band";
    app.GetToolManager()->SelectTool(app.eraser);
    EXPECT_EQ(band->GetPreview()->m_flags & chips, 0);
    page->GetLayerArray()->SetCurrentLayer(nullptr, 0, 1);
    window->DeleteWindow();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

TEST(EasyToolOptionView, VariantsAddedReplacedAndDeletedKeepTheBandOnLiveOnes) {
  ShellHome home;
  BandApp app;
  app.body = [&](HostApp &) {
    auto band = MakeBand(app.frame);
    CToolManager *tools = app.GetToolManager();
    auto *added = new CPenToolParam;
    tools->AddParam(app.pen, added);
    // The test announces the added variant itself with event 23. For the replacement and deletion
    // below it fires nothing, so the band must learn of those through the manager's own calls.
    app.FireEvent(23, 0, added, nullptr);
    EXPECT_EQ(band->GetList()->GetCount(), 3);

    CToolParam *shown = band->GetShownParam();
    auto *replacement = new CPenToolParam;
    ASSERT_TRUE(tools->ReplaceParam(shown, replacement));
    // From here the old variant's pointer is used no more; only the replacement stands for the
    // shown one.
    EXPECT_EQ(band->GetShownParam(), replacement);

    CToolParam *gone = replacement;
    ASSERT_TRUE(tools->DeleteParam(gone));
    CToolParam *now = band->GetShownParam();
    EXPECT_EQ(now, tools->GetCurrentParam(app.pen->GetKindId())) << "no variant left behind";
    EXPECT_EQ(band->GetPreview()->GetToolParam(), now);
    // Two pens plus the added one make three, replacing keeps three, and deleting leaves two.
    EXPECT_EQ(band->GetList()->GetCount(), 2);
  };
  ASSERT_EQ(RunApplication(app), 0);
}

}  // namespace easytooloption_test
