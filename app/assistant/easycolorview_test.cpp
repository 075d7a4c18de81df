/*
 * Checks the colour view inside a running host application, with real windows and a real file of
 * registered colours. Each test puts its work in app.body, which RunApplication carries out, and
 * builds the view there. Clicks are imitated by selecting a chart cell and sending WM_COMMAND to
 * the chart's parent; the outcome is read from the slots, the chips or the saved file. The tests
 * cover loading and saving the row, picks by slot and by layer depth, and the tabs with their
 * layout.
 */
#include "app/assistant/easycolorview.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "app/controls/colorchip.h"
#include "app/controls/tabctrl.h"
#include "app/palettes/colorctrlview.h"
#include "app/shell/appcolorset.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/shell/toolmanager.h"
#include "app/shell/userenvironment.h"
#include "app/tools/tool.h"
#include "app/windows/testsupport/newpagewindow.h"
#include "platform/ulw/ulfile.h"

namespace easycolorview_test {

class ColorApp : public HostApp {
 public:
  CPageWindow *NewPageWindow() override { return new CPageWindowObject; }

 protected:
  int CreateTools(CToolManager *manager) override {
    manager->AddTool(new CTool(0x50454E20u, 0));
    // The tool is added and selected before FinishSetup, whose result decides what CreateTools
    // reports.
    manager->SelectTool(manager->FindTool(0x50454E20u));
    return manager->FinishSetup();
  }
};

struct ColorEvents : CEventHandler {
  int count = 0;
  // Adds 1 for a colour event and 0 for other types.
  void OnEvent(int type, intptr_t, void *) override { count += type == APP_EVENT_COLOR; }
};

// Follows the same steps as the view's own path, so test and view meet at one file.
UCFilePath RegisteredFile(ColorApp &app) {
  UCFilePath path;
  app.GetUserEnvironment()->GetUserDataPath(path, UE_TOOLSET, 1);
  path.CatSubPath(EASYCOLOR_REGISTERED_FILE);
  return path;
}

// Cell i gets first + i, which lets a test tell from a colour which cell it came from. A failed
// ASSERT leaves just this helper, not the calling test.
void WriteRegistered(ColorApp &app, int count, uint32_t first) {
  QVColorSet set;
  set.Cleanup();
  for (int i = 0; i < count; ++i) set.AddItem(first + static_cast<uint32_t>(i));
  UCFilePath path = RegisteredFile(app);
  ASSERT_TRUE(set.OnSaveDocument(&path));
}

// The colours the file holds, or -1 items when it cannot be read.
QVColorSet ReadRegistered(ColorApp &app) {
  QVColorSet set;
  set.Cleanup();
  UCFilePath path = RegisteredFile(app);
  try {
    set.OnOpenDocument(path);
  } catch (...) {
    // An exception yields an empty set, so the callers' count check fails before an item is
    // touched.
    set.Cleanup();
  }
  return set;
}

std::unique_ptr<CEasyColorViewObject> MakeColorView(HWND parent) {
  auto view = std::make_unique<CEasyColorViewObject>();
  // Create builds the controls; the sizing that follows lays them out and gives the charts their
  // windows, without which IsChartClick would refuse the clicks.
  view->Create(parent, nullptr);
  ::MoveWindow(*view, 0, 0, 240, 232, FALSE);
  return view;
}

void ClickColorChart(CBaseWindow &owner, CEasyColorChart *chart, int id, int index, int code) {
  // The selection must be set first, because the handler reads the chart's selected cell and not a
  // cell from the message. SendMessage returns after the handler is done, so results can be
  // checked at once.
  chart->SetSelected(index);
  ::SendMessageA(owner, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(chart->GetHandle()));
}

TEST(EasyColorView, RegisteredColoursOfAnotherCountOrDamagedBecomeAWhiteRowWrittenBackWhole) {
  const struct {
    const char *what;
    int count;
    bool damaged;
  } cases[] = {{"31 colours", 31, false}, {"33 colours", 33, false}, {"missing", 0, false}, {"damaged", 32, true}};
  // A new home and application for each case, so no case finds a file left by the one before.
  for (const auto &c : cases) {
    ShellHome home;
    ColorApp app;
    app.body = [&](HostApp &) {
      // A count of 0 writes nothing and stands for the missing file.
      if (c.count) WriteRegistered(app, c.count, 0xFF102030u);
      if (c.damaged) {
        std::string native;
        ASSERT_TRUE(ulPathToNative(RegisteredFile(app), native));
        // Overwrites the valid file of 32 just written, so it is the content and not the count
        // that makes the load fail.
        std::ofstream f(native, std::ios::binary | std::ios::trunc);
        f << "not a colour set";
      }
      {
        // The view is closed and gone before the file is read back below.
        auto view = MakeColorView(app.frame);
        QVColorSet &row = view->GetRegisteredChart()->GetColors();
        ASSERT_EQ(row.GetItemCount(), EASYCOLOR_REGISTERED_COUNT) << c.what;
        for (int i = 0; i < row.GetItemCount(); ++i) EXPECT_EQ(row.GetItem(i)->GetColor(), 0xFFFFFFFFu) << c.what;
        // One changed cell among the white ones shows that the saved file holds this row and not
        // the earlier content.
        row.SetItem(5, 0xFF0000FFu);
        view->Close();
      }
      QVColorSet saved = ReadRegistered(app);
      ASSERT_EQ(saved.GetItemCount(), EASYCOLOR_REGISTERED_COUNT) << c.what;
      EXPECT_EQ(saved.GetItem(5)->GetColor(), 0xFF0000FFu) << c.what;
    };
    ASSERT_EQ(RunApplication(app), 0);
  }
}

TEST(EasyColorView, ThirtyTwoRegisteredColoursAreKept) {
  ShellHome home;
  ColorApp app;
  app.body = [&](HostApp &) {
    WriteRegistered(app, 32, 0xFF000100u);
    auto view = MakeColorView(app.frame);
    // The last cell, 0xFF00011F, shows that the row was loaded to its end and not replaced by
    // white.
    EXPECT_EQ(view->GetRegisteredChart()->GetColors().GetItem(31)->GetColor(), 0xFF000100u + 31);
  };
  ASSERT_EQ(RunApplication(app), 0);
}

TEST(EasyColorView, PicksGoToTheCurrentSlotButNeverChangeTheTransparentOne) {
  ShellHome home;
  ColorApp app;
  app.body = [&](HostApp &) {
    // Cell n holds 0xFF112200 + n, so a pick of cell 3 must give 0xFF112203.
    WriteRegistered(app, 32, 0xFF112200u);
    auto view = MakeColorView(app.frame);
    CAppColorSet *slots = app.GetColorSlots();
    ColorEvents events;
    app.AddEventHandler(&events);
    CEasyColorChart *row = view->GetRegisteredChart();
    EXPECT_EQ(view->GetCurrentChart()->GetColors().GetItem(0)->GetColor(), 0xFF000000u) << "black until an event";

    slots->SetCurrentSlot(0);
    ClickColorChart(*view, row, CEasyColorView::kRegisteredChartId, 3, TLN_SELCHANGE);
    EXPECT_EQ(slots->GetStoredColor(0), 0xFF112203u);
    EXPECT_EQ(view->GetCurrentChart()->GetColors().GetItem(0)->GetColor(), 0xFF112203u);
    auto *mainChip = static_cast<CColorIcon *>(view->FindControl(EASYCOLOR_CHIP_FIRST_ID));
    // The view's chips show the colour with opacity, so the expected value is not the stored
    // colour.
    EXPECT_EQ(mainChip->GetColor(), slots->GetItemColorWithOpacity(0));

    // The selected colour clicked again is picked again.
    slots->SetColor(0, 0xFF000000u);
    // The slot was set to black just before, so the pick shows even though the chart's selection
    // did not change.
    ClickColorChart(*view, row, CEasyColorView::kRegisteredChartId, 3, TLN_CLICK);
    EXPECT_EQ(slots->GetStoredColor(0), 0xFF112203u);

    slots->SetCurrentSlot(2);
    const uint32_t transparent = slots->GetStoredColor(2);
    // Selecting a slot may raise events too, so counting starts after it.
    events.count = 0;
    ClickColorChart(*view, row, CEasyColorView::kRegisteredChartId, 7, TLN_SELCHANGE);
    EXPECT_EQ(slots->GetStoredColor(2), transparent);
    EXPECT_EQ(events.count, 1) << "the update still tells everyone";

    // The large chip is only dragged.
    slots->SetCurrentSlot(0);
    const uint32_t before = slots->GetStoredColor(0);
    events.count = 0;
    CEasyColorChart *large = view->GetCurrentChart();
    // Differs from slot 0's colour, so a click wrongly taken as a pick would show.
    large->GetColors().SetItem(0, 0xFF445566u);
    ClickColorChart(*view, large, CEasyColorView::kCurrentChartId, 0, TLN_SELCHANGE);
    EXPECT_EQ(slots->GetStoredColor(0), before);
    EXPECT_EQ(events.count, 0);

    // The colour-set page picks as well.
    CEasyColorSetSubView *page = view->GetColorSetPage();
    // Sent to the page and not to the view, since the page is this chart's parent and handles its
    // clicks in its own DefProc.
    ClickColorChart(*page, page->GetChart(), CEasyColorSetSubView::kChartId, 1, TLN_SELCHANGE);
    EXPECT_EQ(slots->GetStoredColor(0), page->GetChart()->GetColors().GetItem(1)->GetColor());
    // The handler is a local of this body and must be unregistered before it goes out of scope.
    app.RemoveEventHandler(&events);
  };
  ASSERT_EQ(RunApplication(app), 0);
}

// A colour-set cell picked on a layer of each depth: where black and white are ink (2 bits) white goes
// to the sub colour and other colours to the drawing colour; elsewhere the current slot takes the pick,
// shown on 1 and 8 bits as black ink at the colour's density, or full black where dithering is off.
TEST(EasyColorView, AColourSetPickIsTheInkTheLayerDraws) {
  // Indexes of the black and white cells in the default colour set.
  constexpr int kBlack = 0, kWhite = 1;
  // slot is the current slot before the pick, current the one expected after it, and shown the
  // expected display colour. In the first case slot 0 is current on a 2-bit layer; picking white
  // makes slot 1 current and shows opaque white.
  const struct Case {
    int bits, dither, slot, cell, current;
    uint32_t shown;
  } cases[] = {
      {2, 1, 0, kWhite, 1, 0xFFFFFFFFu}, {2, 1, 1, kBlack, 0, 0xFF000000u}, {2, 1, 1, kWhite, 1, 0xFFFFFFFFu},
      {2, 0, 0, kWhite, 1, 0xFFFFFFFFu}, {2, 1, 2, kWhite, 2, 0x00000000u}, {1, 1, 0, kWhite, 0, 0x00000000u},
      {1, 0, 0, kWhite, 0, 0xFF000000u}, {8, 1, 0, kWhite, 0, 0x00000000u}, {32, 1, 0, kWhite, 0, 0xFFFFFFFFu},
      {32, 1, 1, kBlack, 1, 0xFF000000u},
  };
  ShellHome home;
  ColorApp app;
  app.body = [&](HostApp &) {
    auto view = MakeColorView(app.frame);
    CEasyColorSetSubView *page = view->GetColorSetPage();
    CAppColorSet *slots = app.GetColorSlots();
    for (const Case &c : cases) {
      SCOPED_TRACE(testing::Message() << c.bits << " bits, dither " << c.dither << ", slot " << c.slot << ", cell " << c.cell);
      app.Preferences()->m_toolUseDither = c.dither;
      QvOneLayerPage layer(c.bits);
      // Each case leaves its pick in the slots, so both colours are put back before the next. The
      // update comes last, to fit the slots to the new layer.
      slots->SetColor(0, 0xFF000000u);
      slots->SetColor(1, 0xFFFFFFFFu);
      slots->SetCurrentSlot(c.slot);
      slots->UpdateForCurrentLayer();
      // Makes sure the layer allows the starting slot; otherwise a change of slot could not be put
      // down to the pick.
      ASSERT_EQ(slots->GetCurrentSlot(), c.slot);
      ClickColorChart(*page, page->GetChart(), CEasyColorSetSubView::kChartId, c.cell, TLN_SELCHANGE);
      EXPECT_EQ(slots->GetCurrentSlot(), c.current);
      EXPECT_EQ(slots->GetCurrentDisplayColor(), c.shown) << std::hex << slots->GetCurrentDisplayColor();
      // The checked chip shows that the change also reached the view through its colour event.
      auto *chip = static_cast<CColorIcon *>(view->FindControl(EASYCOLOR_CHIP_FIRST_ID + c.current));
      EXPECT_TRUE(chip->GetCheck());
    }
  };
  ASSERT_EQ(RunApplication(app), 0);
}

// Counts the tab strip's change notices the view gets.
class TabNoticeColorView : public CEasyColorViewObject {
 public:
  int notices = 0;
  int OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) override {
    if (control && control->GetID() == kTabsId && sent && code == 1) ++notices;
    // Passed on after counting, so the view still switches its pages.
    return CEasyColorViewObject::OnControlNotify(control, sent, code, record);
  }
};

TEST(EasyColorView, TheTabsShowOnePageAndBothKeepTheirContents) {
  ShellHome home;
  ColorApp app;
  app.body = [&](HostApp &) {
    {
      // Events reach a detail page before its colour area is made: they go nowhere.
      CEasyColorDetailSubViewObject early;
      // The page was never given a window or controls, but its constructor has already registered
      // it for events.
      early.OnEvent(APP_EVENT_COLOR, 0, nullptr);
      EXPECT_EQ(early.GetAreaView(), nullptr);
    }
    // Built by hand because MakeColorView would create the class that does not count.
    auto view = std::make_unique<TabNoticeColorView>();
    view->Create(app.frame, nullptr);
    ::MoveWindow(*view, 0, 0, 240, 232, FALSE);
    EXPECT_EQ(view->notices, 0) << "building chooses no tab";
    CEasyColorSetSubView *colorSet = view->GetColorSetPage();
    CEasyColorDetailSubView *detail = view->GetDetailPage();
    ASSERT_TRUE(colorSet && detail && view->GetTabs());
    EXPECT_EQ(view->GetTabs()->GetCurSel(), 0);
    EXPECT_TRUE(::IsWindowVisible(*colorSet));
    EXPECT_FALSE(::IsWindowVisible(*detail));
    ASSERT_NE(detail->GetAreaView(), nullptr);
    EXPECT_EQ(detail->GetAreaView()->GetMode(), 205);
    const int colours = colorSet->GetChart()->GetCount();
    EXPECT_GT(colours, 0);

    view->GetTabs()->SetCurSel(1, 1);
    EXPECT_EQ(view->notices, 1);
    EXPECT_FALSE(::IsWindowVisible(*colorSet));
    EXPECT_TRUE(::IsWindowVisible(*detail));
    view->GetTabs()->SetCurSel(0, 1);
    EXPECT_TRUE(::IsWindowVisible(*colorSet));
    // The same number of cells after hiding and showing again: switching changes visibility and
    // does not rebuild the page.
    EXPECT_EQ(colorSet->GetChart()->GetCount(), colours);
    EXPECT_EQ(detail->GetAreaView()->GetMode(), 205);

    // The layout from the top: chips, tabs, the page, the registered row at the bottom.
    RECT page{};
    ::GetWindowRect(*colorSet, &page);
    ::MapWindowPoints(nullptr, *view, reinterpret_cast<POINT *>(&page), 2);
    RECT row{};
    ::GetWindowRect(view->GetRegisteredChart()->GetHandle(), &row);
    ::MapWindowPoints(nullptr, *view, reinterpret_cast<POINT *>(&row), 2);
    // 51 is the tab strip's lower edge and 232 the height given to the view. The row's top depends
    // on the system's scroll bar height, so it is compared with the page's bottom and not with a
    // number.
    EXPECT_EQ(page.top, 51);
    EXPECT_EQ(page.bottom, row.top);
    EXPECT_EQ(row.bottom, 232);
  };
  ASSERT_EQ(RunApplication(app), 0);
}

}  // namespace easycolorview_test
