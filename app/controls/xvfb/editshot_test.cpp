// A dialog of typed fields from a compiled template on a virtual X server: typed into with the injector
// (a refused character, a number corrected into its range) and captured from the screen. Runs in its own
// process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/controls/testsupport/fieldsdialog.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

class FieldsDialog : public QvTestFieldsDialog {
 public:
  void AttachControls() override {
    QvTestFieldsDialog::AttachControls();
    angle.SetNumberRange(0, 180, -180, 0, 0);
    width.SetNumberRange(1.0, 100, 5, 25, 0);
    width.SetUnitText("mm");
    name.SetKind(UCWEdit::KIND_FILE_NAME, 0);
  }
  int DataToControls() override {
    angle.SetInt(0);
    width.SetDouble(25);
    name.SetText("page");
    return 1;
  }
};

std::string textOf(HWND hwnd) {
  char buffer[64] = "";
  GetWindowTextA(hwnd, buffer, sizeof buffer);
  return buffer;
}

QRgb rgbOf(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

void pump(HWND dlg) {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    if (!IsDialogMessageA(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
}

void typeInto(HWND dlg, HWND edit, const char *chars) {
  SetFocus(edit);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  winInjectChars(chars);
  pump(dlg);
}

TEST(TypedFieldsOnScreen, TypingIsFilteredAndCorrectedAndTheDialogIsCaptured) {
  QvTestXServer x;
  if (!x.Start("800x600x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  std::vector<UINT> beeps;
  winDriverOnBeep([&](UINT type) { beeps.push_back(type); });

  FieldsDialog dialog;
  ASSERT_TRUE(dialog.Create());
  HWND dlg = dialog;
  SetWindowPos(dlg, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(dlg, SW_SHOW);
  ASSERT_TRUE(winDriverHasNativeWindow(dlg));

  typeInto(dlg, dialog.angle, "-1x35");  // the letter is refused
  EXPECT_EQ(textOf(dialog.angle), "-135");
  EXPECT_EQ(beeps, std::vector<UINT>{MB_OK});
  typeInto(dlg, dialog.width, "250");
  typeInto(dlg, dialog.name, "page:2");  // leaving the width corrects it into its range
  EXPECT_EQ(textOf(dialog.width), "100.0 mm");
  EXPECT_EQ(textOf(dialog.name), "page2");
  EXPECT_EQ(beeps, (std::vector<UINT>{MB_OK, MB_ICONWARNING, MB_OK}));

  // The dialog face shows where the layer put it once the screen has caught up.
  RECT client;
  GetClientRect(dlg, &client);
  POINT face{client.right - 3, client.bottom - 3};
  ClientToScreen(dlg, &face);
  QImage shot;
  bool seen = false;
  for (int i = 0; i < 300 && !seen; ++i) {
    pump(dlg);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    seen = !shot.isNull() && shot.pixel(face.x, face.y) == rgbOf(GetSysColor(COLOR_BTNFACE));
  }
  ASSERT_TRUE(seen);
  // Some text ink inside the corrected field.
  RECT field;
  GetWindowRect(dialog.width, &field);
  int ink = 0;
  for (int y = field.top + 2; y < field.bottom - 2; ++y)
    for (int x2 = field.left + 2; x2 < field.right - 2; ++x2)
      if (qGray(shot.pixel(x2, y)) < 100) ++ink;
  EXPECT_GT(ink, 10);
  EXPECT_TRUE(shot.save("typed_fields_screenshot.png"));
  winDriverOnBeep(nullptr);
  dialog.Destroy();
}

}  // namespace
