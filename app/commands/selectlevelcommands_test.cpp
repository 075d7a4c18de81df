/*
 * Runs the dialog-driven selection commands on a test page and checks the selection bounds, the
 * history count and the remembered values. A script registered with winDriverOnDialog operates
 * each dialog by control id once it opens, so it must be in place before the command or dialog
 * starts. LevelPage supplies the page and the selection, and Run creates a command by its id and
 * executes it.
 */
#include "app/commands/selectlevelcommands.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/commands/commandfactory.h"
#include "app/commands/selectdata.h"
#include "app/dialogs/selectdialogs.h"
#include "app/commands/testsupport/layerpage.h"
#include "app/view/selectarea.h"
#include "app/tools/selectcolor.h"
#include "common/image/ucvoffscreen.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayerkind.h"
#include "platform/win/windriver.h"
#include "platform/win/winuser.h"

namespace {

struct LevelPage : LayerPage {
  QVLayer *ink = nullptr;
  LevelPage() {
    while (Layers().GetCount()) Layers().Delete(0, 1);
    // The page is reduced to this one raster layer, made selected and current, so the picked
    // colours can come from nowhere else. The page owns the layer; ink just refers to it.
    ink = qvAddLayer(*page, QVKIND_RASTER_V3, 8, "ink");
    ink->Select(1);
    Layers().SetCurrentIndex(0, 1, 1);
    Area().CreateMaskLayers(1);
  }
  // Scripts are registered outside the page object, so they are cleared here to keep one test's
  // answers from reaching the next.
  ~LevelPage() { winDriverClearDialogScripts(); }
  CSelectArea &Area() { return *handler->GetSelectArea(); }
  void Select(const UCRect &r) { Area().SelectRect(window.GetPageView(), r, SELECT_NEW, 0, 0); }
  UCRect Bounds() {
    UCRect r;
    Area().GetRect(r, 0);
    return r;
  }
  int32_t Run(int32_t id) {
    std::unique_ptr<CCommandBase> c(CreateCommand(id));
    COMMAND_CONTEXT context = Context();
    return c->Execute(&context);
  }
};

void Click(HWND dialog, int id, int code = BN_CLICKED) {
  // This sends the notification alone and does not press the control, so a checkbox needs its
  // state set before the call.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Answers the expand or reduce dialog with a width in pixels (or the text in millimetres) and a shape.
void AnswerWidth(const char *dialog, const char *width, int pixels, int shape, int ok) {
  // The script runs later and captures by value, but that copies just the pointer to the width
  // text, which must stay valid until then. String literals do.
  winDriverOnDialog(dialog, [=](HWND d) {
    // The unit is chosen before the text is entered, so the number is read in that unit. Index 1
    // means pixels.
    SendDlgItemMessageA(d, 1165, CB_SETCURSEL, pixels ? 1 : 0, 0);
    Click(d, 1165, CBN_SELCHANGE);
    SetDlgItemTextA(d, 1077, width);
    Click(d, 2226 + shape);
    // Posting the close lets the script return before the dialog handles it.
    PostMessageA(d, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
  });
}

// The cases cover a wide, a tall and a square area, a width under the limit, and rounding down: 7
// by 3 with 9 pixels gives 7 / 2 = 3.
TEST(SelectLevelCommands, ReduceAmountIsAtMostHalfTheLargerSide) {
  struct Case {
    UCRect bounds;
    int pixels, used;
  } cases[] = {{UCRect(0, 0, 100, 40), 80, 50}, {UCRect(0, 0, 40, 100), 80, 50}, {UCRect(0, 0, 100, 40), 30, 30},
               {UCRect(0, 0, 41, 41), 30, 20}, {UCRect(0, 0, 7, 3), 9, 3}};
  for (const Case &c : cases) EXPECT_EQ(c.used, SelectReduceAmount(c.bounds, c.pixels)) << c.bounds.Width();
}

TEST(SelectLevelCommands, ExpandAndReduceThroughTheirDialogs) {
  LevelPage p;
  p.Select(UCRect(100, 100, 140, 120));
  AnswerWidth("#1134", "10", 1, 0, 1);
  EXPECT_EQ(COMMAND_DONE, p.Run(40403));
  // Ten pixels are added on each side: 100 becomes 90 and 140 becomes 150. Shape 0 keeps the
  // corners square, so the bounds are exact.
  EXPECT_EQ(UCRect(90, 90, 150, 130), p.Bounds());
  EXPECT_EQ(1, p.History().GetCount());

  // The width is remembered by expand alone, and only for the run.
  EXPECT_EQ(10.0, CCommandSelectExpandBase::LastValues(0).width.GetData());
  EXPECT_EQ(0, CCommandSelectExpandBase::LastValues(0).width.GetUnit());
  // The remembered records are static and outlive the page, so this check relies on no earlier
  // test in the process having confirmed a reduce dialog.
  EXPECT_EQ(UCLength(0.1, 2, 600.0), CCommandSelectExpandBase::LastValues(1).width);

  AnswerWidth("#1135", "5", 1, 0, 1);
  EXPECT_EQ(COMMAND_DONE, p.Run(40404));
  // Five pixels come off each side, well below the limit of 30 for a selection 60 wide.
  EXPECT_EQ(UCRect(95, 95, 145, 125), p.Bounds());
  EXPECT_EQ(2, p.History().GetCount());

  // Cancel and a width below one pixel leave the selection as it is.
  AnswerWidth("#1134", "10", 1, 0, 0);
  EXPECT_EQ(COMMAND_CANCELLED, p.Run(40403));
  AnswerWidth("#1134", "0.01", 0, 0, 1);
  EXPECT_EQ(COMMAND_CANCELLED, p.Run(40403));
  EXPECT_EQ(UCRect(95, 95, 145, 125), p.Bounds());
  // Both runs return before a selection change is recorded, so the count stays at two.
  EXPECT_EQ(2, p.History().GetCount());
}

TEST(SelectLevelCommands, ExpandDialogControls) {
  struct Case {
    int click;
    int shape;
  } cases[] = {{2226, 0}, {2227, 1}, {2228, 2}};
  for (const Case &c : cases) {
    CWSelectExpandDlg dialog;
    dialog.m_data.width = UCLength(3, 0, 600);
    int offeredUnit = -1;
    // The script captures locals of this loop pass by reference, so it is cleared before the pass
    // ends.
    winDriverOnDialog("#1134", [&](HWND d) {
      offeredUnit = static_cast<int>(SendDlgItemMessageA(d, 1165, CB_GETCURSEL, 0, 0));
      Click(d, c.click);
      SendDlgItemMessageA(d, 1165, CB_SETCURSEL, 0, 0);
      Click(d, 1165, CBN_SELCHANGE);
      SetDlgItemTextA(d, 1077, "1.5");
      PostMessageA(d, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    winDriverClearDialogScripts();
    EXPECT_EQ(1, offeredUnit);  // a pixel width offers "px"
    EXPECT_EQ(c.shape, dialog.m_data.shape);
    EXPECT_EQ(2, dialog.m_data.width.GetUnit());
    EXPECT_DOUBLE_EQ(1.5, dialog.m_data.width.GetData());
    EXPECT_EQ(0, dialog.m_data.reduce);
  }
  CWSelectReduceDlg reduce;
  EXPECT_EQ(1, reduce.m_data.reduce);
}

TEST(SelectLevelCommands, ColourDialogDrivesTheEngine) {
  LevelPage p;
  p.ink->GetOffscreenImage()->RectFill(UCRect(10, 10, 30, 30), 0, 0xFF000000u);
  CSelectColor engine;
  // The dialog is built directly here, so the test has to call Begin and End itself, as Execute
  // does otherwise.
  ASSERT_TRUE(engine.Begin(p.window.GetPageView()));
  engine.dialogPos = POINT{50, 60};
  CWSelectColorDlg dialog(engine);
  int checked[4] = {};
  RECT shown{}, opened{};
  winDriverOnDialog("#1189", [&](HWND d) {
    GetWindowRect(d, &opened);
    SetWindowPos(d, nullptr, 37, 41, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    GetWindowRect(d, &shown);
    // The third mode is clicked and the four buttons are read before the first mode is chosen
    // again. This shows that the check mark moves, while createType ends at 0.
    Click(d, 2077);
    for (int i = 0; i < 4; ++i) checked[i] = static_cast<int>(SendDlgItemMessageA(d, 2075 + i, BM_GETCHECK, 0, 0));
    Click(d, 2075);
    Click(d, 2112);
    // The box is checked first because Click only notifies the dialog, which then reads the state.
    CheckDlgButton(d, 2459, BST_CHECKED);
    Click(d, 2459);
    SetDlgItemTextA(d, 1229, "25.5");
    Click(d, 1229, EN_CHANGE);
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(IDOK, dialog.DoModalLoop(1));
  winDriverClearDialogScripts();
  EXPECT_EQ(0, checked[0]);
  EXPECT_EQ(1, checked[2]);
  // The dialog opens where the engine says, and the engine keeps where it stood.
  EXPECT_EQ(50, opened.left);
  EXPECT_EQ(60, opened.top);
  EXPECT_EQ(shown.left, engine.dialogPos.x);
  EXPECT_EQ(shown.top, engine.dialogPos.y);
  EXPECT_EQ(0, engine.createType);
  EXPECT_EQ(1, engine.allLayer);
  EXPECT_DOUBLE_EQ(25.5, engine.colourMargin);
  ASSERT_EQ(1, engine.colours.GetSize());
  EXPECT_EQ(0xFF000000u, engine.colours[0]);
  // The selection already matches the black square before End; End(1) then turns it into one
  // history entry.
  EXPECT_EQ(UCRect(10, 10, 30, 30), p.Bounds());
  engine.End(1);
  EXPECT_EQ(1, p.History().GetCount());
}

TEST(SelectLevelCommands, CancelledColourLevelRestoresTheSelection) {
  LevelPage p;
  p.ink->GetOffscreenImage()->RectFill(UCRect(10, 10, 30, 30), 0, 0xFF000000u);
  p.Select(UCRect(100, 100, 120, 130));
  UCRect during;
  winDriverOnDialog("#1189", [&](HWND d) {
    Click(d, 2112);
    // The bounds are read while the dialog is open, to show that the picked colour changes the
    // selection at once and that cancelling takes it back.
    during = p.Bounds();
    PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  // Cancelling still returns COMMAND_DONE, so the restored bounds and the empty history are what
  // prove the cancel.
  EXPECT_EQ(COMMAND_DONE, p.Run(40406));
  EXPECT_EQ(UCRect(10, 10, 30, 30), during);
  EXPECT_EQ(UCRect(100, 100, 120, 130), p.Bounds());
  EXPECT_EQ(0, p.History().GetCount());

  winDriverOnDialog("#1189", [&](HWND d) {
    Click(d, 2112);
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(COMMAND_DONE, p.Run(40406));
  // After OK the black square replaces the earlier selection, and the whole dialog session counts
  // as one history step.
  EXPECT_EQ(UCRect(10, 10, 30, 30), p.Bounds());
  EXPECT_EQ(1, p.History().GetCount());
}

}  // namespace
