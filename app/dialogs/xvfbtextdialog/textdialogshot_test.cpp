// The text dialog on a virtual X server, drawn with the fixture font: characters typed and a reading
// composed while a window beside it has the keyboard go into the text, a click on the bold box makes the
// text bold, the balloon tab and its guide button are clicked, and the character table is shown; each
// face is compared with its golden picture. Runs in its own process, as the display is chosen before the
// first window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/commands/testsupport/commandtestapp.h"
#include "app/commands/testsupport/programtexts.h"
#include "app/controls/tabctrl.h"
#include "app/dialogs/fontlistbutton.h"
#include "app/dialogs/propertytextdlg.h"
#include "app/dialogs/testsupport/dialogshot.h"
#include "app/dialogs/testsupport/texteditfake.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace {

// As the program's loop: the dialog's filter sees every message first.
void pump(CWPropertyTextDlg &dialog) {
  for (int i = 0; i < 3; ++i) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (dialog.PreTranslateMessage(&m)) continue;
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
}

void click(CWPropertyTextDlg &dialog, POINT at) {
  winInjectMouseButton(VK_LBUTTON, true, at);
  winInjectMouseButton(VK_LBUTTON, false, at);
  pump(dialog);
}

// Typed into, clicked and compared with the golden pictures.
void ShowDialog() {
  HWND frame = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 20, 20, 420, 420, nullptr, nullptr, nullptr,
                               nullptr);
  HWND page = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 500, 20, 200, 200, nullptr, nullptr, nullptr,
                              nullptr);
  // A default face that the system draws with a substitute is installed: the button shows it black.
  EXPECT_EQ(IsFontInstalled("Sans"), 1);
  QvFakeTextView view;
  view.layer->GetTextRef().SetStyle(0);
  CWPropertyTextDlg dialog;
  dialog.SetView(&view);
  ASSERT_TRUE(dialog.Create(frame, RECT{0, 0, 400, 400}));
  pump(dialog);

  // The page beside has the keyboard: typed characters and a committed reading reach the text.
  SetFocus(page);
  winInjectChars("ab");
  pump(dialog);
  winInjectComposition(u"かん", {}, {0, 2}, 2);
  pump(dialog);
  EXPECT_TRUE(dialog.GetWordPage().GetInputEdit().IsComposing());
  winInjectCompositionResult(u"漢");
  pump(dialog);
  const QVText &text = view.layer->GetTextRef();
  EXPECT_EQ(QvTextWords(text), u"ab漢");

  click(dialog, DialogShotCentre(ucwFindDlgItem(dialog.GetWordPage(), CWPropertyWordDlg::kBold)));
  for (int i = 0; i < text.GetWordCount(); ++i) EXPECT_EQ(text.GetWord(i)->GetStyle() & QVTEXTWORD_BOLD, QVTEXTWORD_BOLD);
  DialogShotCompare(dialog, "text_dialog_word");

  // The balloon tab, then its text-area guide.
  RECT tabs{};
  GetWindowRect(GetDlgItem(dialog, CWPropertyTextDlg::kTabs), &tabs);
  const CTabCtrl::TABINFO &second = dialog.GetTabs()->GetTab(1);
  click(dialog, POINT{tabs.left + (second.left + second.right) / 2, (tabs.top + tabs.bottom) / 2});
  ASSERT_TRUE(IsWindowVisible(dialog.GetFramePage()));
  EXPECT_FALSE(IsWindowVisible(dialog.GetWordPage()));
  click(dialog, DialogShotCentre(ucwFindDlgItem(dialog.GetFramePage(), CWPropertyTextFrameDlg::kTextGuide)));
  DialogShotCompare(dialog, "text_dialog_balloon");

  // The character table, shown by its check box.
  click(dialog, DialogShotCentre(GetDlgItem(dialog, CWPropertyTextDlg::kShowInputField)));
  CTextInputPalette *table = dialog.GetTextInputPalette();
  ASSERT_TRUE(table && IsWindowVisible(*table));
  // The program places it at its document area's corner, which this test has none of.
  RECT placed{};
  GetWindowRect(*table, &placed);
  MoveWindow(*table, 20, 460, placed.right - placed.left, placed.bottom - placed.top, TRUE);
  pump(dialog);
  DialogShotCompare(dialog, "text_input_palette", *table);

  dialog.Destroy();
  DestroyWindow(page);
  DestroyWindow(frame);
}

TEST(TextDialogOnScreen, TypedComposedAndClickedAsAPersonWould) {
  QvTestXServer x;
  if (!x.Start("800x600x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  WinDriverMonitor screen{{0, 0, 800, 600}, {0, 0, 800, 600}};
  winDriverSetMonitors(&screen, 1);
  const std::string font = std::string(std::getenv("QV_SOURCE_DIR") ? std::getenv("QV_SOURCE_DIR") : ".") +
                           "/platform/win/testdata/DejaVuSansMono.ttf";
  winDriverSubstituteFace("MS UI Gothic", winDriverAddFont(font.c_str()));
  AddProgramTexts();
  QVTestMain main;
  // The font button and the words ask the program's font list, as in the running program.
  CommandTestApp app;
  app.Run([&](CommandTestApp &a) {
    main->m_fontList = &a.ListFonts();
    ShowDialog();
    main->m_fontList = nullptr;
  });
}

}  // namespace
