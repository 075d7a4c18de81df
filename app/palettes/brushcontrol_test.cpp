/*
 * Drives the brush control buttons, the one popup they share and the views inside it, using real
 * windows on a test host. A button is given a tool parameter, which decides the kinds the popup
 * offers; toggling the button opens the popup, and its views then read and write that parameter
 * directly. The tests play the user by sending the control notifications themselves, and play the
 * other palettes by calling OnEvent. The popup and the shared curves outlive a single button, so
 * the order in which buttons go and the resetting of curves matter here.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "app/controls/tabctrl.h"
#include "app/controls/testsupport/testhost.h"
#include "app/palettes/brushcontrolpalette.h"
#include "app/palettes/brushcontrolview.h"
#include "app/tools/brushparam.h"
#include "app/tools/pentool.h"
#include "common/resource/ucstringresource.h"
#include "platform/res/qvres.h"

namespace {

// Reads the control's own style bit. IsWindowVisible would also ask the parents, so a control in a
// hidden pane would look hidden itself. An absent control counts as not shown.
bool shownStyle(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item && (GetWindowLongA(item, GWL_STYLE) & WS_VISIBLE);
}
bool enabled(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item && IsWindowEnabled(item);
}

// The program's texts, so that the panes have their titles and the popup its tabs.
void loadTexts() {
  // The static runs the loading once per process; later calls just check the remembered result, so
  // the texts are not added twice.
  static const bool loaded = [] {
    HMODULE m = qvResGetModule();
    HRSRC r = qvResFindEx(m, QVRES_TYPE_TEXT, qvResIntResource(1), 1033);
    return r && ucGetStringResource()->AddResource(m, r) == 1;
  }();
  // ASSERT_TRUE returns from the function on failure, which works in a void function but not in a
  // constructor; hence this helper outside Buttons.
  ASSERT_TRUE(loaded);
}

// A host window with a column of buttons, which it owns. Tests declare their tool parameters
// before it, so that the parameters are destroyed after the buttons and the popup that point to
// them.
struct Buttons {
  QvTestHost host;
  std::vector<CBrushControlButton *> buttons;
  Buttons() {
    loadTexts();
    const RECT r{20, 20, 420, 220};
    host.Create(nullptr, &r);
  }
  CBrushControlButton *Add(int kind, CToolParam *param) {
    auto *b = new CBrushControlButton;
    b->SetKindIndex(kind);
    const int i = static_cast<int>(buttons.size());
    // Buttons are 22 high at steps of 26: the second has id 11 and spans 30 to 52.
    b->Create(&host, 10 + i, RECT{4, 4 + 26 * i, 124, 26 + 26 * i});
    host.AddControl(b);
    // Comes last, after the kind is set and the window exists. As the popup follows the last
    // button told, the parameter of the latest Add decides its kinds.
    b->SetToolParam(param);
    buttons.push_back(b);
    return b;
  }
  // The host lets go of the button before it is deleted, so it is never left with a dead pointer.
  // The erase then compares pointer values and does not touch the object.
  void Remove(CBrushControlButton *b) {
    host.RemoveControl(b);
    delete b;
    std::erase(buttons, b);
  }
  ~Buttons() {
    while (!buttons.empty()) Remove(buttons.back());
    // The host window goes after its last button has been removed.
    host.Destroy();
  }
  // Null once the last button is gone, so View, which dereferences it, needs a living button.
  CBrushControlPalette *Popup() const { return CBrushControlButton::PeekSharedPopup(); }
  // The index counts panes, not kinds. The two agree when all eight kinds are offered, as for a
  // raster brush; for a pen, which lacks some, a kind's number may name another pane. A pane with
  // some other sort of view gives null.
  CWBrushControlViewBase *View(int index) const {
    return dynamic_cast<CWBrushControlViewBase *>(Popup()->GetContainer().GetPaneView(index));
  }
};

std::vector<uint32_t> kindsOf(const CBrushControlPalette &p) {
  std::vector<uint32_t> out;
  for (int i = 0; i < p.GetKinds().GetSize(); ++i) out.push_back(p.GetKinds()[i]);
  return out;
}

TEST(BrushControlButton, OffersTheKindsOfTheParameterAndDisablesTheOthers) {
  CPenToolParam pen;
  CRasterbrushToolParam brush;
  Buttons f;
  CBrushControlButton *size = f.Add(BRUSHCONTROL_SIZE, &pen);
  CBrushControlButton *interval = f.Add(BRUSHCONTROL_INTERVAL, &pen);
  CBrushControlButton *spray = f.Add(BRUSHCONTROL_SPRAY, &pen);
  // The last button told decides; for a pen no interval, spray or density.
  for (uint32_t k : kindsOf(*f.Popup()))
    for (int gone : {BRUSHCONTROL_INTERVAL, BRUSHCONTROL_SPRAY, BRUSHCONTROL_DENSITY})
      EXPECT_NE(k, BrushControlKindCode(gone));
  // With some kinds left out the rest move up, and size still leads, so its tab index is 0.
  EXPECT_EQ(kindsOf(*f.Popup()).front(), BrushControlKindCode(BRUSHCONTROL_SIZE));
  EXPECT_TRUE(size->IsOffered());
  EXPECT_EQ(size->GetTabIndex(), 0);
  EXPECT_EQ(size->GetCurrent(), 2);  // the pen's size follows the pressure
  for (CBrushControlButton *off : {interval, spray}) {
    EXPECT_FALSE(off->IsOffered());
    EXPECT_EQ(off->GetTabIndex(), -1);
    EXPECT_EQ(off->GetCurrent(), 0);
    EXPECT_TRUE(off->GetToolTipText().IsEmpty());
    // A press on a button whose kind is not offered opens nothing.
    EXPECT_EQ(off->OnLButtonDown(POINT{off->GetRect().left + 2, off->GetRect().top + 2}, 0), 1);
    EXPECT_FALSE(f.Popup()->IsOpen());
  }
  // A raster brush has all five blocks: all eight kinds, in table order.
  interval->SetToolParam(&brush);
  std::vector<uint32_t> all;
  for (int i = 0; i < BRUSHCONTROL_KIND_COUNT; ++i) all.push_back(BrushControlKindCode(i));
  EXPECT_EQ(kindsOf(*f.Popup()), all);
  // With no kind left out, the tab index equals the kind's own number.
  EXPECT_EQ(interval->GetTabIndex(), BRUSHCONTROL_INTERVAL);
  EXPECT_EQ(interval->GetCurrent(), 1);
}

TEST(BrushControlButton, PressesOpenAndCloseTheOnePopup) {
  CPenToolParam pen;
  CPencilToolParam pencil;
  Buttons f;
  CBrushControlButton *size = f.Add(BRUSHCONTROL_SIZE, &pen);
  CBrushControlButton *rate = f.Add(BRUSHCONTROL_HEADRATE, &pen);
  size->TogglePopup();
  ASSERT_TRUE(f.Popup()->IsOpen());
  EXPECT_EQ(f.Popup()->GetViewMode(), 2);
  EXPECT_GE(f.Popup()->GetContainer().GetPaneCount(), 1);
  // Tabs in the order of the kinds, the button's own chosen.
  CTabCtrl *tabs = f.Popup()->GetContainer().GetTabCtrl();
  EXPECT_EQ(tabs->GetTabCount(), f.Popup()->GetContainer().GetPaneCount());
  EXPECT_STREQ(tabs->GetTab(0).text, "Size");
  EXPECT_EQ(tabs->GetCurSel(), size->GetTabIndex());
  size->TogglePopup();
  EXPECT_FALSE(f.Popup()->IsOpen());
  // A press on another button while it is open closes it.
  size->TogglePopup();
  // The press closes the popup and does not move it to the second button; another press would be
  // needed to open it there.
  rate->TogglePopup();
  EXPECT_FALSE(f.Popup()->IsOpen());
  // A new parameter closes it too.
  size->TogglePopup();
  ASSERT_TRUE(f.Popup()->IsOpen());
  // This button did not open the popup, yet its new parameter closes it, since the kinds on offer
  // may change.
  rate->SetToolParam(&pencil);
  EXPECT_FALSE(f.Popup()->IsOpen());
}

TEST(BrushControlButton, ButtonsGoingInAnyOrderLeaveTheOthersAPopup) {
  CPenToolParam pen;
  // Each row is an order of removal: {2, 1, 0} opens the popup from the third button and removes
  // that one first.
  const int orders[][3] = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}};
  for (const auto &order : orders) {
    Buttons f;
    CBrushControlButton *made[3] = {f.Add(BRUSHCONTROL_SIZE, &pen), f.Add(BRUSHCONTROL_SIZE, &pen),
                                    f.Add(BRUSHCONTROL_SIZE, &pen)};
    made[order[0]]->TogglePopup();
    ASSERT_TRUE(f.Popup()->IsOpen());
    // The button goes while the popup it opened is still open. The popup must close but survive
    // for the two that remain.
    f.Remove(made[order[0]]);
    ASSERT_NE(f.Popup(), nullptr);
    EXPECT_FALSE(f.Popup()->IsOpen());
    made[order[1]]->TogglePopup();
    EXPECT_TRUE(f.Popup()->IsOpen());
    f.Remove(made[order[1]]);
    made[order[2]]->TogglePopup();
    EXPECT_TRUE(f.Popup()->IsOpen());
    f.Remove(made[order[2]]);
    // The last button takes the popup with it, so the next round starts with none.
    EXPECT_EQ(CBrushControlButton::PeekSharedPopup(), nullptr);
  }
}

TEST(BrushControlView, ThePensSizeOffersOnlyThePressureAndWritesIt) {
  CPenToolParam pen;
  // Starts with no source, so that the flag found below must have been written by the view.
  pen.m_general.m_sizeControl.m_flags = 0;
  Buttons f;
  f.Add(BRUSHCONTROL_SIZE, &pen)->TogglePopup();
  CWBrushControlViewBase *view = f.View(0);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetSourceList().GetCount(), 1);
  EXPECT_FALSE(IsWindowEnabled(view->GetSourceList()));
  EXPECT_EQ(view->GetSourceList().GetCurSel(), 0);
  EXPECT_EQ(view->GetSourceList().GetItemData(0), static_cast<LPARAM>(CBrushControlParam::kPressure));
  // Opening the view is enough to write the single possible source; nothing was selected by hand.
  EXPECT_EQ(pen.m_general.m_sizeControl.m_flags, CBrushControlParam::kPressure);
  // No minimum for the pen, and the step belongs to the orientation only.
  for (int id : {BCV_MINIMUM_LABEL, BCV_MINIMUM, BCV_STEP_LABEL, BCV_STEP}) EXPECT_FALSE(shownStyle(*view, id)) << id;
  EXPECT_TRUE(shownStyle(*view, BCV_VALUE));
  ASSERT_NE(view->GetCurveGraph(), nullptr);
  EXPECT_TRUE(IsWindowVisible(*view->GetCurveGraph()));
  EXPECT_EQ(view->GetCurveGraph()->GetGraph()->m_xMax, 4095);
}

TEST(BrushControlView, NoSourceHidesTheCurveAndDisablesTheMinimum) {
  CRasterbrushToolParam brush;
  brush.m_general.m_sizeControl.m_flags = CBrushControlParam::kPressure;
  Buttons f;
  f.Add(BRUSHCONTROL_SIZE, &brush)->TogglePopup();
  CWBrushControlViewBase *view = f.View(0);
  ASSERT_NE(view, nullptr);
  UCWListBox &list = view->GetSourceList();
  // The no-input entry first, then pressure, tilt, speed and random.
  ASSERT_EQ(list.GetCount(), 5);
  EXPECT_EQ(list.GetItemData(0), 0);
  EXPECT_EQ(list.GetCurSel(), 1);
  EXPECT_TRUE(enabled(*view, BCV_MINIMUM));
  list.SetCurSel(0);
  // SetCurSel from code sends no LBN_SELCHANGE, so the notification a click would cause is sent by
  // hand.
  SendMessageA(*view, WM_COMMAND, MAKEWPARAM(BCV_SOURCE_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(HWND(list)));
  // The source flags sit in the upper 16 bits; the lower ones are left out of the comparison.
  EXPECT_EQ(brush.m_general.m_sizeControl.m_flags & 0xFFFF0000u, 0u);
  EXPECT_FALSE(IsWindowVisible(*view->GetCurveGraph()));
  EXPECT_TRUE(shownStyle(*view, BCV_NO_CURVE));
  for (int id : {BCV_MINIMUM_LABEL, BCV_MINIMUM, BCV_MINIMUM_SLIDER}) EXPECT_FALSE(enabled(*view, id)) << id;
  // Tilt has its own range.
  list.SetCurSel(2);
  SendMessageA(*view, WM_COMMAND, MAKEWPARAM(BCV_SOURCE_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(HWND(list)));
  EXPECT_EQ(brush.m_general.m_sizeControl.m_flags & 0xFFFF0000u, CBrushControlParam::kTilt);
  EXPECT_EQ(view->GetCurveGraph()->GetGraph()->m_xMax, 254);
}

TEST(BrushControlView, AnEditedCurveReachesEveryViewAndTheParameter) {
  // The shared curves last for the whole process. A curve left by another test would spoil the
  // count of 0 expected for random below.
  ResetSharedCurvesForTests();
  CRasterbrushToolParam brush;
  // Both controls follow the pressure, so both views show the same curve and an edit in one must
  // appear in the other.
  brush.m_general.m_sizeControl.m_flags = CBrushControlParam::kPressure;
  brush.m_color.m_opacityControl.m_flags = CBrushControlParam::kPressure;
  Buttons f;
  f.Add(BRUSHCONTROL_SIZE, &brush)->TogglePopup();
  CWBrushControlViewBase *size = f.View(0), *opacity = f.View(1);
  ASSERT_TRUE(size && opacity);
  const POINT edited[3] = {{0, 0}, {2000, 3000}, {4095, 4095}};
  size->GetCurveGraph()->GetGraph()->SetPoints(edited, 3);
  SendMessageA(*size, WM_COMMAND, MAKEWPARAM(BCV_CURVE, 2), reinterpret_cast<LPARAM>(HWND(*size->GetCurveGraph())));
  EXPECT_EQ(brush.m_pressureCurve.count, 3);
  EXPECT_EQ(brush.m_pressureCurve.points[1].x, 2000);
  EXPECT_EQ(brush.m_pressureCurve.points[1].y, 3000);
  POINT shared[8];
  EXPECT_EQ(GetSharedCurve(CBrushControlParam::kPressure, shared, 8), 3);
  EXPECT_EQ(GetSharedCurve(CBrushControlParam::kRandom, shared, 8), 0);
  // Called as if the user had switched to this tab; the view must now show the curve edited in the
  // other one.
  opacity->OnActivated();
  POINT shown[8] = {};
  ASSERT_EQ(opacity->GetCurveGraph()->GetGraph()->GetPoints(shown, 8), 3);
  EXPECT_EQ(shown[1].x, 2000);
  EXPECT_EQ(shown[1].y, 3000);
}

TEST(BrushControlView, AViewFollowsOthersAnnouncementsButNotItsOwn) {
  CRasterbrushToolParam brush;
  Buttons f;
  f.Add(BRUSHCONTROL_OPACITY, &brush)->TogglePopup();
  CWBrushControlViewBase *opacity = f.View(BRUSHCONTROL_OPACITY);
  ASSERT_NE(opacity, nullptr);
  const auto shown = [&] {
    char text[32] = {};
    GetDlgItemTextA(*opacity, BCV_VALUE, text, sizeof text);
    return std::atoi(text);
  };
  brush.m_color.m_opacity = 37;
  // The last argument names the sender's window. With the view's own handle the announcement is
  // ignored, and the field keeps its old text although the parameter already holds 37.
  opacity->OnEvent(6, 2, static_cast<void *>(HWND(*opacity)));
  EXPECT_NE(shown(), 37);
  opacity->OnEvent(6, 2, nullptr);
  EXPECT_EQ(shown(), 37);
  opacity->OnEvent(6, 3, nullptr);  // another value's announcement leaves it
  // The parameter moves to 50, but the code 3 is not the opacity's, so the field stays at 37.
  brush.m_color.m_opacity = 50;
  opacity->OnEvent(6, 3, nullptr);
  EXPECT_EQ(shown(), 37);
}

TEST(BrushControlView, TheHardnessFollowsTheHeadType) {
  CRasterbrushToolParam brush;
  brush.m_general.m_hardnessControl.m_flags = 0;
  brush.m_shape.m_headType = 1;
  Buttons f;
  f.Add(BRUSHCONTROL_HARDNESS, &brush)->TogglePopup();
  CWBrushControlViewBase *hardness = f.View(BRUSHCONTROL_HARDNESS);
  ASSERT_NE(hardness, nullptr);
  EXPECT_FALSE(enabled(*hardness, BCV_VALUE));
  brush.m_shape.m_headType = 0;
  // Changing the field alone tells the view nothing; the announcement makes it look at the head
  // type again.
  hardness->OnEvent(6, 7, nullptr);
  EXPECT_TRUE(enabled(*hardness, BCV_VALUE));
  EXPECT_TRUE(enabled(*hardness, BCV_SOURCE_LIST));
  // No input is selected: the minimum stays off.
  EXPECT_FALSE(enabled(*hardness, BCV_MINIMUM));
  // The interval and the airbrush values follow the brush style.
  CWBrushControlViewBase *interval = f.View(BRUSHCONTROL_INTERVAL), *spray = f.View(BRUSHCONTROL_SPRAY);
  // The value fields expected to be enabled for each style: none for the pen, the interval for the
  // stamp, both for the airbrush.
  struct Case {
    int32_t style;
    bool interval, spray;
  } cases[] = {{CRasterbrushToolParam::kStylePen, false, false},
               {CRasterbrushToolParam::kStyleStamp, true, false},
               {CRasterbrushToolParam::kStyleAirbrush, true, true}};
  for (const Case &c : cases) {
    brush.m_brushStyle = c.style;
    interval->OnEvent(6, 14, nullptr);
    spray->OnEvent(6, 14, nullptr);
    EXPECT_EQ(enabled(*interval, BCV_VALUE), c.interval) << c.style;
    EXPECT_EQ(enabled(*spray, BCV_VALUE), c.spray) << c.style;
  }
}

}  // namespace
