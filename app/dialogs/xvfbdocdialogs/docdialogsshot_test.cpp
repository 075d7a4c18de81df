// The close-action, frame-change and save-as dialogs on a virtual X server in a running application:
// a choice ticked with the pointer, a name typed into the save dialog and its kind switched with the
// keyboard; each face compared with its golden picture drawn with the fixture font. Runs in its own
// process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "app/dialogs/docdialogs.h"
#include "app/dialogs/testsupport/dialogshot.h"
#include "app/dialogs/testsupport/pagedialogtest.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace docdialogsshot_test {

using namespace pagedialogtest;

template <class Dialog>
int run(Dialog &dialog, const char *key, std::function<void(HWND)> body) {
  winDriverOnDialog(key, [=](HWND d) {
    body(d);
    if (IsWindow(d)) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  const int result = static_cast<int>(dialog.DoModal(nullptr));
  winDriverClearDialogScripts();
  return result;
}

TEST(DocDialogsOnScreen, CloseActionFrameChangeAndSaveAsAreDrivenAndCaptured) {
  QvTestXServer x;
  if (!x.Start("1000x800x24")) GTEST_SKIP() << "no virtual X server here";
  WinDriverMonitor screen{{0, 0, 1000, 800}, {0, 0, 1000, 800}};
  winDriverSetMonitors(&screen, 1);
  const std::string font = std::string(std::getenv("QV_SOURCE_DIR") ? std::getenv("QV_SOURCE_DIR") : ".") +
                           "/platform/win/testdata/DejaVuSansMono.ttf";
  winDriverSubstituteFace("MS UI Gothic", winDriverAddFont(font.c_str()));

  runIn([](HostApp &) {
    CWActionFileCloseDlg close;
    close.m_answer = 6;
    EXPECT_EQ(run(close, "#2550",
                  [&](HWND d) {
                    DialogShotClick(d, GetDlgItem(d, 2566));
                    DialogShotCompare(d, "close_action");
                    DialogShotClick(d, GetDlgItem(d, IDOK));
                  }),
              IDOK);
    EXPECT_EQ(close.m_answer, 7) << "the pointer's choice did not take";

    CWChangePageFrameDlg frames;
    EXPECT_EQ(run(frames, "#1173",
                  [&](HWND d) {
                    DialogShotCompare(d, "frame_change");
                    DialogShotClick(d, GetDlgItem(d, 2321));
                  }),
              0);

    // A folder of no machine, so that the picture does not follow the test's home.
    CWDocSaveAsDlg save(SAVEAS_COPY_AND_VERSION | SAVEAS_PAGE | SAVEAS_STORY, nullptr, nullptr);
    save.SetFolder(UCFilePath("/nowhere/pages"));
    save.SetName("Page");
    std::string asStory;
    EXPECT_EQ(run(save, "#226",
                  [&](HWND d) {
                    DialogShotClick(d, GetDlgItem(d, 1561));
                    DialogShotCompare(d, "save_as_page");
                    // The kind box: opened by a click, the story chosen with the keys.
                    SetFocus(GetDlgItem(d, 2488));
                    DialogShotKey(d, VK_UP);
                    DialogShotPump(d);
                    char text[64] = {};
                    GetDlgItemTextA(d, 1013, text, sizeof text);
                    asStory = text;
                    DialogShotCompare(d, "save_as_story");
                  }),
              IDCANCEL);
    EXPECT_EQ(save.GetKind(), CWDocSaveAsDlg::KIND_STORY) << "the key did not choose the story";
    EXPECT_EQ(asStory, "Story");
  });
}

}  // namespace docdialogsshot_test
