/*
 * Opens the three paint dialogs modally and plays the user through a script that sends window
 * messages. RunDialog registers the script under the dialog's template key, runs DoModal and
 * clears the script again. What the dialog shows is copied into locals while it is open, and the
 * record it edits is checked after it has closed.
 */
#include "app/dialogs/paintdialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "app/dialogs/dialogitems.h"
#include "app/dialogs/testsupport/colordialoganswer.h"
#include "app/windows/basewindow.h"
#include "platform/win/windriver.h"

namespace paintdialogs_test {

namespace {

// Runs the dialog; the body answers it (it is cancelled if still open after).
template <class Dialog>
int RunDialog(Dialog &dialog, const char *key, std::function<void(HWND)> body) {
  // The key is "#" and the number GetTemplateID returns, so "#1201" is the black and white dialog.
  winDriverOnDialog(key, [=](HWND d) {
    body(d);
    // Keeps a body that forgets to close the dialog from blocking the run: DoModal then ends as
    // cancelled and the caller's comparison with IDOK fails. The message is posted, so the script
    // returns before the dialog closes.
    if (IsWindow(d)) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  const int result = static_cast<int>(dialog.DoModal(nullptr));
  // Otherwise the script would still be registered when the next dialog opens.
  winDriverClearDialogScripts();
  return result;
}

// The control's handle goes in lParam as for a real click; without it the dialog does not reflect
// the command to its owner-drawn button.
void click(HWND d, int id) {
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}

// A derived class, because the buttons and ChipChecked are protected.
class MonoProbe : public CWSelectPaintMonoDlg {
 public:
  using CWSelectPaintMonoDlg::CWSelectPaintMonoDlg;
  // 0 black, 1 white, 2 transparent, 3 the chip; -1 none, -2 more than one.
  int Checked() const {
    const int on[4] = {m_black.GetCheck(), m_white.GetCheck(), m_transparent.GetCheck(), ChipChecked()};
    int which = -1;
    // The first check found gives its index; a second turns it into -2, which further ones cannot
    // change.
    for (int i = 0; i < 4; ++i)
      if (on[i]) which = which == -1 ? i : -2;
    return which;
  }
};

TEST(SelectPaintDialogs, AColourThatCannotBePaintedMovesToOneThatCan) {
  struct Case {
    int black, white, transparent;
    int stored, opened;
  } cases[] = {
      {0, 1, 1, 0, 1}, {0, 0, 1, 0, 2}, {1, 0, 1, 1, 0}, {0, 0, 1, 1, 2},
      {1, 1, 0, 2, 0}, {0, 1, 0, 2, 1}, {1, 1, 1, 2, 2},
  };
  for (const Case &c : cases) {
    MonoProbe dialog(c.black, c.white, c.transparent);
    dialog.m_values.monoColour = c.stored;
    // Start values that no open dialog would give, so a script that never ran is noticed.
    int opened = -3, blackEnabled = -1;
    ASSERT_EQ(RunDialog(dialog, "#1201",
                  [&](HWND d) {
                    opened = dialog.Checked();
                    blackEnabled = IsWindowEnabled(GetDlgItem(d, 2112)) ? 1 : 0;
                    SendMessageA(d, WM_COMMAND, IDOK, 0);
                  }),
              IDOK);
    EXPECT_EQ(opened, c.opened) << c.black << c.white << c.transparent << " " << c.stored;
    EXPECT_EQ(blackEnabled, c.black);
    // The replacement is stored, not just shown: with black stored and only transparent allowed, 0
    // comes back as 2.
    EXPECT_EQ(dialog.m_values.monoColour, c.opened);
  }
}

TEST(SelectPaintDialogs, ButtonsAndChipExcludeEachOtherAndTheChipStoresTheDrawingColour) {
  MonoProbe dialog(1, 1, 1);
  dialog.m_values.monoColour = 1;
  int afterChip = -3, afterBlack = -3;
  ASSERT_EQ(RunDialog(dialog, "#1201",
                [&](HWND d) {
                  // Stands in for a click on the chip, which the dialog recognises by this
                  // pointer.
                  SendMessageA(d, QV_CONTROL_POSTNOTIFY, 0, reinterpret_cast<LPARAM>(dialog.GetChip()));
                  afterChip = dialog.Checked();
                  click(d, 2112);
                  afterBlack = dialog.Checked();
                  SendMessageA(d, QV_CONTROL_POSTNOTIFY, 0, reinterpret_cast<LPARAM>(dialog.GetChip()));
                  SendMessageA(d, WM_COMMAND, IDOK, 0);
                }),
            IDOK);
  EXPECT_EQ(afterChip, 3);
  EXPECT_EQ(afterBlack, 0);
  EXPECT_EQ(dialog.m_values.useDrawingColour, 1);
  // Black was clicked in between, but a click alone writes nothing; with the chip checked at OK,
  // monoColour is still the 1 it started with.
  EXPECT_EQ(dialog.m_values.monoColour, 1);

  // Nothing checked: the record stays as it came.
  MonoProbe none(1, 1, 1);
  // A value outside 0 to 2 checks no button, so OK finds nothing to store.
  none.m_values.monoColour = 5;
  ASSERT_EQ(RunDialog(none, "#1201", [](HWND d) { SendMessageA(d, WM_COMMAND, IDOK, 0); }), IDOK);
  EXPECT_EQ(none.m_values.monoColour, 5);
  EXPECT_EQ(none.m_values.useDrawingColour, 0);
}

TEST(SelectPaintDialogs, TheGraySliderAndEditFollowEachOtherWithoutEcho) {
  CWSelectPaintGrayDlg dialog;
  dialog.m_values.grayPercent = 30;
  int atStart = -1, fromSlider = -1, sliderAfterTyping = -1;
  std::string typed;
  ASSERT_EQ(RunDialog(dialog, "#1202",
                [&](HWND d) {
                  CWColorSliderCtrl *slider = dialog.GetSlider();
                  atStart = slider->GetChannelValue();
                  slider->SetChannelValue(40);
                  // The notification is sent by hand after the value is set, as a drag would send
                  // it.
                  SendMessageA(d, WM_COMMAND, MAKEWPARAM(10001, COLORCTRL_DRAGGING), reinterpret_cast<LPARAM>(HWND(*slider)));
                  // atoi stops at the first character that is no digit, so a unit after the number
                  // does no harm.
                  fromSlider = std::atoi(DlgItemText(d, 2349).GetStr());
                  // As typed: the text, then the edit's change.
                  SetDlgItemTextA(d, 2349, "150");
                  SendMessageA(d, WM_COMMAND, MAKEWPARAM(2349, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, 2349)));
                  sliderAfterTyping = slider->GetChannelValue();
                  typed = DlgItemText(d, 2349).GetStr();
                  SendMessageA(d, WM_COMMAND, IDOK, 0);
                }),
            IDOK);
  EXPECT_EQ(atStart, 30);
  EXPECT_EQ(fromSlider, 40);
  EXPECT_EQ(sliderAfterTyping, 100);
  // The typed text must still begin with 150 although the slider took 100: the dialog does not
  // write the limited value back into the edit while the user types.
  EXPECT_EQ(typed.rfind("150", 0), 0u) << typed;
  EXPECT_EQ(dialog.m_values.grayPercent, 100);
  EXPECT_EQ(dialog.m_values.useDrawingColour, 0);
}

TEST(SelectPaintDialogs, AChosenColourThenTransparentKeepsTheColour) {
  CWSelectPaintColorDlg dialog;
  dialog.m_values.colour = 0x80112233u;
  // The prepared answer sets one channel to 200 (0xC8) and leaves the others, as the expected
  // 0x1122C8 further down shows.
  QvAnswerColorDialog(200, -1, -1);
  ASSERT_EQ(RunDialog(dialog, "#1203",
                [&](HWND d) {
                  click(d, 2100);
                  click(d, 2090);
                  SendMessageA(d, WM_COMMAND, IDOK, 0);
                }),
            IDOK);
  EXPECT_EQ(dialog.m_values.colourTransparent, 1);
  // The chooser changed the colour on the button, but transparent was checked at OK, so the stored
  // colour is untouched.
  EXPECT_EQ(dialog.m_values.colour, 0x80112233u);

  // The colour itself, with the opacity edit in the top byte.
  CWSelectPaintColorDlg chosen;
  chosen.m_values.colour = 0x80112233u;
  chosen.m_values.colourTransparent = 1;
  QvAnswerColorDialog(200, -1, -1);
  ASSERT_EQ(RunDialog(chosen, "#1203",
                [&](HWND d) {
                  click(d, 2100);
                  // 300 is over the edit's limit of 255, which becomes the top byte 0xFF.
                  SetDlgItemTextA(d, 1227, "300");
                  SendMessageA(d, WM_COMMAND, IDOK, 0);
                }),
            IDOK);
  EXPECT_EQ(chosen.m_values.colourTransparent, 0);
  EXPECT_EQ(chosen.m_values.colour, 0xFF1122C8u);
}

}  // namespace

}  // namespace paintdialogs_test
