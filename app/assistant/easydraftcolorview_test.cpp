/*
 * Checks the drafting colour view in a running host application, against layers of several depths
 * and with no page at all. Chart clicks are imitated by selecting a cell and sending WM_COMMAND to
 * the view, as the chart's window would. The tests follow one pick into the layer, the undo
 * history and the drawing slots, and then check how the chips follow the slots a layer allows.
 */
#include "app/assistant/easydraftcolorview.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/controls/colorchip.h"
#include "app/history/domanager.h"
#include "app/history/doitem.h"
#include "app/shell/appcolorset.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/shell/toolmanager.h"
#include "app/tools/tool.h"
#include "app/windows/pagedochandler.h"
#include "app/view/pageeditview.h"
#include "app/windows/testsupport/newpagewindow.h"
#include "common/resource/ucstringresource.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"

namespace easydraftcolor_test {

constexpr uint32_t kDraftPen = 0x50454E20u;

class DraftApp : public HostApp {
 public:
  CPageWindow *NewPageWindow() override { return new CPageWindowObject; }

 protected:
  int CreateTools(CToolManager *manager) override {
    manager->AddTool(new CTool(kDraftPen, 0));
    manager->SelectTool(manager->FindTool(kDraftPen));
    return manager->FinishSetup();
  }
};

std::unique_ptr<CEasyDraftColorViewObject> MakeDraftView(HWND parent) {
  auto view = std::make_unique<CEasyDraftColorViewObject>();
  // Create makes the chart object; its window comes with the resize, and a click needs that
  // window's handle to be recognised.
  view->Create(parent, nullptr);
  ::MoveWindow(*view, 0, 0, 240, 200, FALSE);
  return view;
}

// Selects the chart's item and clicks it as the chart tells its parent.
void ClickDraftChart(CEasyDraftColorView &view, int index, int code) {
  CEasyColorChart *chart = view.GetChart();
  chart->SetSelected(index);
  ::SendMessageA(view, WM_COMMAND, MAKEWPARAM(CEasyDraftColorView::kChartId, code),
                 reinterpret_cast<LPARAM>(chart->GetHandle()));
}

uint32_t ChartColor(CEasyDraftColorView &view, int index) { return view.GetChart()->GetColors().GetItem(index)->GetColor(); }

TEST(EasyDraftColorView, APickColoursTheLayerWithOneStepAndDraftingGoesOnInBlackAndWhite) {
  ShellHome home;
  DraftApp app;
  app.body = [&](HostApp &) {
    QvOneLayerPage page(8);
    auto view = MakeDraftView(app.frame);
    ASSERT_NE(view->GetChart()->GetHandle(), nullptr) << "the chart's window comes with the first size";
    ASSERT_GT(view->GetChart()->GetCount(), 3) << "the chart starts with the default colours";
    CAppColorSet *slots = app.GetColorSlots();
    // Neither slot starts as plain black or white, so the reset after the pick can be seen.
    slots->SetColor(0, 0xFF123456u);
    slots->SetColor(1, 0x80654321u);
    const uint32_t before = page.layer->GetMainColor();
    // Looks for the first cell that differs from the layer's colour. Picking an equal one would
    // record no undo step, and the history count below would fail.
    int index = 0;
    while (ChartColor(*view, index) == before) ++index;
    const uint32_t picked = ChartColor(*view, index);

    ClickDraftChart(*view, index, TLN_SELCHANGE);
    EXPECT_EQ(page.layer->GetMainColor(), picked);
    ASSERT_EQ(page.History()->GetCount(), 1);
    UCString name;
    // The step's name is compared with the string resource, so the check does not depend on the
    // wording.
    ucGetStringResource()->LoadStringA(name, 5502);
    EXPECT_STREQ(page.History()->GetItem(0)->GetName().GetStr(), name.GetStr());
    EXPECT_EQ(slots->GetStoredColor(0), 0xFF000000u);
    EXPECT_EQ(slots->GetStoredColor(1), 0xFFFFFFFFu);

    // The selected colour clicked again: nothing to record, the drawing colours still reset.
    slots->SetColor(0, 0xFF00FF00u);
    ClickDraftChart(*view, index, TLN_CLICK);
    EXPECT_EQ(page.History()->GetCount(), 1);
    EXPECT_EQ(slots->GetStoredColor(0), 0xFF000000u);

    // No selection picks nothing.
    slots->SetColor(0, 0xFF00FF00u);
    // With selection -1, ApplyDraftColor returns before its reset, so the green stays.
    ClickDraftChart(*view, -1, TLN_CLICK);
    EXPECT_EQ(slots->GetStoredColor(0), 0xFF00FF00u);

    // The single recorded step has to carry the layer both back to its first colour and forward to
    // the picked one.
    page.History()->Undo(page.window->GetPageView(), 1);
    EXPECT_EQ(page.layer->GetMainColor(), before);
    page.History()->Redo(page.window->GetPageView(), 1);
    EXPECT_EQ(page.layer->GetMainColor(), picked);
  };
  ASSERT_EQ(RunApplication(app), 0);
}

TEST(EasyDraftColorView, WithoutAPageOnlyTheDrawingColoursReset) {
  ShellHome home;
  DraftApp app;
  app.body = [&](HostApp &) {
    // No page is opened in this test, so there is no layer to colour and the slots are all that
    // can change.
    auto view = MakeDraftView(app.frame);
    CAppColorSet *slots = app.GetColorSlots();
    slots->SetColor(1, 0xFF00FF00u);
    ClickDraftChart(*view, 2, TLN_SELCHANGE);
    EXPECT_EQ(slots->GetStoredColor(1), 0xFFFFFFFFu);
  };
  ASSERT_EQ(RunApplication(app), 0);
}

TEST(EasyDraftColorView, ChipsFollowTheSlotsTheLayerAllowsAndAPressedChipMakesItsSlotCurrent) {
  ShellHome home;
  DraftApp app;
  app.body = [&](HostApp &) {
    auto view = MakeDraftView(app.frame);
    // Looks the chip up by slot index on each call, using the same id sum as the view.
    auto chip = [&](int i) { return static_cast<CColorIcon *>(view->FindControl(EASYCOLOR_CHIP_FIRST_ID + i)); };
    CAppColorSet *slots = app.GetColorSlots();
    {
      // The page lives in its own block, so it is gone before the next layer depth is tried.
      QvOneLayerPage page(24);  // colour layers take no transparent colour
      // Fits the slots to the new layer; the chips then follow through the colour event, with no
      // direct call to the view.
      slots->UpdateForCurrentLayer();
      EXPECT_TRUE(chip(0)->IsEnabled());
      EXPECT_TRUE(chip(1)->IsEnabled());
      EXPECT_FALSE(chip(2)->IsEnabled());
    }
    {
      QvOneLayerPage page(1);  // nor do 1-bit layers a sub colour
      slots->UpdateForCurrentLayer();
      EXPECT_TRUE(chip(2)->IsEnabled()) << "enabled again by the next event";
      EXPECT_FALSE(chip(1)->IsEnabled());
      // Calls the handler directly with sent 0 and code 0, the form in which a chip press arrives.
      view->OnControlNotify(chip(2), 0, 0, nullptr);
      EXPECT_EQ(slots->GetCurrentSlot(), 2);
      EXPECT_TRUE(chip(2)->GetCheck());
      EXPECT_FALSE(chip(0)->GetCheck());
      // The same chip and code with sent set must be refused, which the return value 0 reports.
      EXPECT_EQ(view->OnControlNotify(chip(0), 1, 0, nullptr), 0) << "sent notifications are not the chips'";
    }
  };
  ASSERT_EQ(RunApplication(app), 0);
}

}  // namespace easydraftcolor_test
