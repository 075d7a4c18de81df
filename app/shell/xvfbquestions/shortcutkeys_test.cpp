// The shortcut keys as a person sets them, without a window manager and under openbox: File, Customize,
// Shortcut Keys opened with the pointer; Preferences chosen in the command tree, F12 pressed in the key field and
// assigned; F12 then opens the preferences. After a restart F12 still does, until the key is cleared in the
// same dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace {

// The dialog (300 x 212 dialog units): the first row of its command tree, the key field and the buttons.
constexpr const char *kDialog = "Shortcut keys";
const QvStartupQuestion kFirstRow{kDialog, "", 300, 212, RECT{22, 25, 32, 29}};
const QvStartupQuestion kKeyField{kDialog, "", 300, 212, RECT{7, 162, 117, 174}};
const QvStartupQuestion kAssign{kDialog, "Assign", 300, 212, RECT{122, 161, 172, 175}};
const QvStartupQuestion kClear{kDialog, "Clear", 300, 212, RECT{177, 161, 227, 175}};
const QvStartupQuestion kOk{kDialog, "OK", 300, 212, RECT{188, 192, 238, 206}};
// Rows of the File menu and of its Customize submenu, separators included (each row 20 pixels).
constexpr int kCustomizeRow = 19, kShortcutRow = 2, kMenuRowHeight = 20;
// Preferences below File in the tree: New, Open, Close, Save, Save All, Save As, Revert, Template, Import,
// Export, Page Setup, Print Setup and Print come first.
constexpr int kPreferencesDowns = 14;

class ShortcutKeys : public QvProgramJourney {
 protected:
  ShortcutKeys() : QvProgramJourney("shortcuts") {}

  std::vector<Window> Popups() {
    std::vector<Window> out;
    for (const QvXWindow &t : X().TopLevels()) {
      const Window c = X().Client(t.id);
      for (const std::string &type : X().WindowTypes(c))
        if (type == "_NET_WM_WINDOW_TYPE_POPUP_MENU" && X().Geometry(c).width > 0) out.push_back(c);
    }
    return out;
  }

  void ClickRow(Window popup, int row) {
    const QvXWindow g = X().Geometry(popup);
    X().Click(g.x + 30, g.y + 1 + row * kMenuRowHeight + kMenuRowHeight / 2);
  }

  // File clicked, Customize opened by the pointer resting on it, Shortcut Keys clicked; the dialog, or 0
  // with the failure recorded.
  Window OpenFromMenu(const QvXWindow &frame, const std::string &step) {
    QvXInput &x = X();
    Screen().OpenMenu(frame, QvPageScreen::kFileTitleX, step + "_file_menu");
    const std::vector<Window> file = Popups();
    if (file.size() != 1) {
      ADD_FAILURE() << "the File menu did not open";
      return 0;
    }
    // Resting on Customize opens it, as a person's pointer does on its way to the submenu.
    const QvXWindow g = x.Geometry(file[0]);
    x.Move(g.x + 30, g.y + 1 + kCustomizeRow * kMenuRowHeight + kMenuRowHeight / 2);
    std::vector<Window> shown;
    QvXWait::Poll([&] { return (shown = Popups()).size() == 2; }, 10000);
    Screen().Shot(step + "_customize_menu");
    Window customize = 0;
    for (Window w : shown)
      if (w != file[0]) customize = w;
    if (!customize) {
      ADD_FAILURE() << "the Customize submenu did not open";
      return 0;
    }
    ClickRow(customize, kShortcutRow);
    const Window dialog = x.AwaitByName(kDialog);
    if (!dialog) ADD_FAILURE() << "no shortcut dialog";
    QvSettle(x);
    return dialog;
  }

  // File, then Preferences in the tree: its first row clicked, opened, and walked down to.
  void ChoosePreferences(Window dialog, const std::string &step) {
    QvXInput &x = X();
    const POINT row = QvQuestionButtonCentre(x, QvShownQuestion{dialog, &kFirstRow});
    x.Click(row.x, row.y);
    QvSettle(x);
    x.Key(XK_Right);
    for (int i = 0; i < kPreferencesDowns; ++i) x.Key(XK_Down);
    QvSettle(x);
    Screen().Shot(step + "_preferences_chosen");
  }

  bool Press(Window dialog, const QvStartupQuestion &button, const std::string &step) {
    QvXInput &x = X();
    const POINT at = QvQuestionButtonCentre(x, QvShownQuestion{dialog, &button});
    x.Click(at.x, at.y);
    QvSettle(x);
    Screen().Shot(step);
    return true;
  }

  bool CloseDialog(Window dialog) {
    if (!QvAnswerStartupQuestion(X(), QvShownQuestion{dialog, &kOk})) {
      ADD_FAILURE() << "the shortcut dialog stayed";
      return false;
    }
    QvSettle(X());
    return true;
  }

  // F12 over the page; true when it opened the preferences, which Esc then closes. Where it should not,
  // the File menu opened after it is the mark that the key was taken: its answer comes after the key's.
  bool F12OpensPreferences(const QvXWindow &frame, const QvBox &paper, const std::string &step, bool expected) {
    QvXInput &x = X();
    x.Move((paper.left + paper.right) / 2, (paper.top + paper.bottom) / 2);
    x.Key(XK_F12);
    Window prefs = 0;
    if (expected) {
      prefs = x.AwaitByName("Preferences");
    } else {
      Screen().OpenMenu(frame, QvPageScreen::kFileTitleX, step + "_after_f12");
      prefs = x.FindByName("Preferences");
      if (!prefs) {
        x.Key(XK_Escape);
        QvSettle(x);
        return false;
      }
    }
    if (!prefs) {
      Screen().Shot(step + "_no_preferences");
      return false;
    }
    QvSettle(x);
    Screen().Shot(step + "_preferences");
    x.Key(XK_Escape);
    QvXWait::Poll([&] { return x.StackIndex(prefs) < 0 || x.Geometry(prefs).width == 0; }, 10000);
    QvSettle(x);
    return true;
  }
};

TEST_P(ShortcutKeys, AKeyAssignedInTheDialogRunsItsCommandAfterARestartUntilItIsCleared) {
  QvXInput &x = X();
  {
    QV_START_ON_PAPER(program, frame, paper);
    EXPECT_FALSE(F12OpensPreferences(frame, paper, "unassigned", false));
    const Window dialog = OpenFromMenu(frame, "assign");
    ASSERT_TRUE(dialog);
    Screen().Shot("dialog");
    ChoosePreferences(dialog, "assign");
    const POINT field = QvQuestionButtonCentre(x, QvShownQuestion{dialog, &kKeyField});
    x.Click(field.x, field.y);
    QvSettle(x);
    x.Key(XK_F12);
    QvSettle(x);
    Screen().Shot("f12_in_field");
    Press(dialog, kAssign, "assigned");
    ASSERT_TRUE(CloseDialog(dialog));
    EXPECT_TRUE(F12OpensPreferences(frame, paper, "assigned", true)) << "F12 did not open the preferences";
    QuitProgram(program, frame);
  }
  {
    QV_START_ON_PAPER(program, frame, paper);
    EXPECT_TRUE(F12OpensPreferences(frame, paper, "restarted", true)) << "F12 was not kept";
    const Window dialog = OpenFromMenu(frame, "clear");
    ASSERT_TRUE(dialog);
    ChoosePreferences(dialog, "clear");
    Press(dialog, kClear, "cleared");
    ASSERT_TRUE(CloseDialog(dialog));
    EXPECT_FALSE(F12OpensPreferences(frame, paper, "cleared", false)) << "F12 still opens the preferences";
    QuitProgram(program, frame);
  }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ShortcutKeys, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace
