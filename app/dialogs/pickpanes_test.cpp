// The ruler cut, colour pick and text panes: the ruler cut lengths kept with the preferences and the
// core library, and the enabling of the colour pick options.
#include "app/dialogs/pickpanes.h"

#include <gtest/gtest.h>

#include "app/dialogs/testsupport/panecontrols.h"
#include "app/shell/apppreference.h"
#include "app/tools/rulercuttool.h"
#include "app/tools/spuittool.h"
#include "app/tools/texttool.h"
#include "core/documents/qvmain.h"

namespace pickpanes_test {

using namespace panetest;
using Cut = CWRulerCutToolDlg;
using Pick = CWSpuitToolDlg;

// Types into each length edit and expects the block, the preference and the core library's copy to
// hold the same result, then goes the other way by changing a preference and refreshing.
TEST(RulerCutPane, ItsLengthsAreThePreferencesAndTheCoreLibrarysToo) {
  runIn([](PaneApp &run) {
    CAppPreference &pref = *run.app.GetPreferences();
    QVMain *core = QVMain::GetMain();
    ASSERT_TRUE(core);
    // Set before the pane is made, because the block picks the preference up while the pane is
    // being built.
    pref.m_rulerHorzSetLength = UCLength(3, 2);
    CRulerCutToolParam cut;
    auto *pane = run.Make<Cut>(cut, 0);
    ASSERT_TRUE(pane);
    EXPECT_NEAR(cut.m_cutIntervalHorz.GetAs(2), 3.0, 1e-6) << "the block takes the preference";

    // One row is an id, the text typed, the length expected in millimetres and the three places
    // that must hold it. Empty text does not mean zero: it gives 2 mm horizontally and 5 mm
    // vertically, while 30 typed vertically is held to 20. Each row expects a different length
    // from the row before it, so a change that went unhandled would show up as a stale value.
    struct Typed {
      int id;
      const char *keys;
      double mm;
      UCLength *block, *preference, *copy;
    } lengths[] = {
        {Cut::kHorz, "4", 4.0, &cut.m_cutIntervalHorz, &pref.m_rulerHorzSetLength, &core->m_horzFrameGap},
        {Cut::kHorz, "", 2.0, &cut.m_cutIntervalHorz, &pref.m_rulerHorzSetLength, &core->m_horzFrameGap},
        {Cut::kVert, "7", 7.0, &cut.m_cutIntervalVert, &pref.m_rulerVertSetLength, &core->m_vertFrameGap},
        {Cut::kVert, "", 5.0, &cut.m_cutIntervalVert, &pref.m_rulerVertSetLength, &core->m_vertFrameGap},
        {Cut::kVert, "30", 20.0, &cut.m_cutIntervalVert, &pref.m_rulerVertSetLength, &core->m_vertFrameGap},
        {Cut::kLineWidth, "1.5", 1.5, &cut.m_cutLineWidth, &pref.m_rulerFrameLineWidth, &core->m_frameLineWidth},
    };
    for (const Typed &t : lengths) {
      retype(*pane, t.id, t.keys);
      EXPECT_NEAR(t.block->GetAs(2), t.mm, 1e-6) << t.id << " '" << t.keys << "'";
      EXPECT_NEAR(t.preference->GetAs(2), t.mm, 1e-6) << t.id << " '" << t.keys << "'";
      EXPECT_NEAR(t.copy->GetAs(2), t.mm, 1e-6) << t.id << " '" << t.keys << "'";
    }
    // The preferences changed elsewhere show at the next refresh.
    pref.m_rulerVertSetLength = UCLength(9, 2);
    // Nothing is typed here, so the 9 mm can reach the block and the edit only through
    // UpdateControls.
    pane->UpdatePane();
    EXPECT_NEAR(cut.m_cutIntervalVert.GetAs(2), 9.0, 1e-6);
    EXPECT_NE(text(*pane, Cut::kVert).find('9'), std::string::npos) << text(*pane, Cut::kVert);
    // Neither the six edits nor the refresh may have notified anyone.
    EXPECT_TRUE(run.recorder.seen.empty());
  });
}

// Sets the boxes by hand to disagree with the block, to show that the stored value decides the
// outcome of a click.
TEST(RulerCutPane, ItsBoxesToggleTheStoredValueAndTheWidthEditAlone) {
  runIn([](PaneApp &run) {
    CRulerCutToolParam cut;
    cut.m_useLineWidth = 1;
    auto *pane = run.Make<Cut>(cut, 0);
    ASSERT_TRUE(pane);
    // BM_SETCHECK raises no BN_CLICKED, so the box is now clear while the block still holds 1.
    SendMessageA(item(*pane, Cut::kUseLineWidth), BM_SETCHECK, BST_UNCHECKED, 0);
    click(*pane, Cut::kUseLineWidth);
    EXPECT_EQ(cut.m_useLineWidth, 0);
    EXPECT_FALSE(enabled(*pane, Cut::kLineWidth));
    // Only the edit's window is disabled, so its slider button has to stay usable.
    EXPECT_TRUE(sliderEnabled(pane->GetLineWidthEdit())) << "the slider button keeps its state";
    click(*pane, Cut::kUseLineWidth);
    EXPECT_EQ(cut.m_useLineWidth, 1);
    EXPECT_TRUE(enabled(*pane, Cut::kLineWidth));
    // The block still holds 0 here; the click must store 1 and leave the box checked.
    SendMessageA(item(*pane, Cut::kAngleLock), BM_SETCHECK, BST_CHECKED, 0);
    click(*pane, Cut::kAngleLock);
    EXPECT_EQ(cut.m_angleLock, 1);
    EXPECT_TRUE(checked(*pane, Cut::kAngleLock));
  });
}

// Follows two separate rules: useRound governs the size controls, and referType governs the tone
// box.
TEST(ColourPickPane, TheWholePageTakesNoToneAndTheAreaGovernsItsSize) {
  runIn([](PaneApp &run) {
    CSpuitToolParam pick;
    pick.useRound = 0;
    HWND pane = *run.Make(pick, 0);
    EXPECT_FALSE(shown(pane, Pick::kGetTone));
    // The edit and its label are switched through m_round and kRoundItem by a call of its own, so
    // all three are checked.
    for (int id : {Pick::kRound, Pick::kRoundLabel, Pick::kRoundItem}) EXPECT_FALSE(enabled(pane, id)) << id;
    // This pane reads the box, so the box itself has to change along with the notification.
    toggle(pane, Pick::kUseRound);
    EXPECT_EQ(pick.useRound, 1);
    for (int id : {Pick::kRound, Pick::kRoundLabel, Pick::kRoundItem}) EXPECT_TRUE(enabled(pane, id)) << id;
    retype(pane, Pick::kRound, "0.5");
    EXPECT_NEAR(pick.round.GetAs(2), 0.5, 1e-6);
    // Starting with 2 disables the tone box first, so the following 0 has to enable it again. The
    // box is hidden all along, but a window's enabled state does not depend on its being visible.
    for (int type : {2, 0, 1}) {
      choose(pane, Pick::kReferType, type);
      EXPECT_EQ(pick.referType, type);
      EXPECT_EQ(enabled(pane, Pick::kGetTone), type != 2) << type;
    }
    toggle(pane, Pick::kGetColor);
    EXPECT_EQ(pick.getColor, 1);
    EXPECT_TRUE(run.recorder.seen.empty());
  });
}

// Two clicks take the stored value from 0 to 1 and back, and the box must follow it.
TEST(TextPane, TheFolderBoxTogglesTheStoredValue) {
  runIn([](PaneApp &run) {
    CTextToolParam text;
    HWND pane = *run.Make(text, 0);
    EXPECT_FALSE(checked(pane, CWTextToolDlg::kTextFolder));
    // Changes only the box; the stored value is still 0 until the click.
    SendMessageA(item(pane, CWTextToolDlg::kTextFolder), BM_SETCHECK, BST_CHECKED, 0);
    click(pane, CWTextToolDlg::kTextFolder);
    EXPECT_EQ(text.m_textFolder, 1);
    click(pane, CWTextToolDlg::kTextFolder);
    EXPECT_EQ(text.m_textFolder, 0);
    EXPECT_FALSE(checked(pane, CWTextToolDlg::kTextFolder));
  });
}

}  // namespace pickpanes_test
