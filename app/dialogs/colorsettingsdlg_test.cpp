#include "app/dialogs/colorsettingsdlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "app/controls/testsupport/buttonparent.h"
#include "app/dialogs/colorselectbutton.h"
#include "platform/ulw/ulmath.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace colorsettingsdlg_test {

constexpr int kEdits[6] = {1472, 1473, 1474, 1476, 1477, 1478};
constexpr int kRadios[6] = {1523, 1524, 1526, 1527, 1528, 1529};

class ColorSettings : public ::testing::Test {
 protected:
  void TearDown() override { winDriverClearDialogScripts(); }

  // Runs the dialog on the colour with the script, then answers it with the button.
  INT_PTR Run(CWColorSettingsDlg &dialog, std::function<void(HWND)> script, int answer = IDOK) {
    winDriverOnDialog("#920", [&, script, answer](HWND d) {
      script(d);
      ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(d, answer)));
    });
    return dialog.DoModal(nullptr);
  }

  // The number an edit shows, its unit left out.
  static int Shown(HWND d, int channel) {
    char text[32] = {};
    ::GetDlgItemTextA(d, kEdits[channel], text, sizeof text);
    return std::atoi(text);
  }

  // Typed as a person does: the focus in the edit, its text, then the edit's change.
  static void Type(HWND d, int channel, const char *text) {
    HWND edit = ::GetDlgItem(d, kEdits[channel]);
    ::SetFocus(edit);
    ::SetWindowTextA(edit, text);
    ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(kEdits[channel], EN_CHANGE), reinterpret_cast<LPARAM>(edit));
  }

  static void Mouse(HWND control, UINT msg, int x, int y) {
    ::SendMessageA(control, msg, msg == WM_LBUTTONUP ? WPARAM(0) : WPARAM(MK_LBUTTON), MAKELPARAM(x, y));
  }

  // The top-right pixel of the field's gradient: full saturation and value in the hue modes.
  static uint32_t FieldCorner(CWColorDlgSquareCtrl &field) {
    UCBitmap &back = const_cast<UCBitmap &>(field.GetBackBuffer());
    back.Lock();
    const int y = 5, x = 5 + field.m_size - 1;
    const BYTE *row = back.GetBaseAddress() + (back.IsTopDown() ? y : back.GetHeight() - 1 - y) * back.GetRowBytes();
    const uint32_t p = uint32_t(row[4 * x + 2]) << 16 | uint32_t(row[4 * x + 1]) << 8 | row[4 * x];
    back.Unlock();
    return p;
  }
};

// Opening shows the six values of the colour, checks the hue radio, hides the spare controls and lays
// the field and the bar out beside the empty chart; OK gives the colour back with its alpha.
TEST_F(ColorSettings, OpensOnTheColourAndOkGivesItBack) {
  CWColorSettingsDlg dialog(0, UCColor(0x80FF8000u));  // blue 255, green 128, red 0
  int shown[6] = {}, checked = -1, chartCount = -1;
  bool hidden = true, fits = false;
  ASSERT_EQ(Run(dialog,
                [&](HWND d) {
                  for (int i = 0; i < 6; ++i) {
                    shown[i] = Shown(d, i);
                    if (::IsDlgButtonChecked(d, kRadios[i]) == BST_CHECKED) checked = i;
                  }
                  for (int id : {1530, 1531, 2315, 1522, 2585, 4}) hidden = hidden && !::IsWindowVisible(::GetDlgItem(d, id));
                  chartCount = dialog.GetChart().GetCount();
                  RECT client, bar;
                  ::GetClientRect(d, &client);
                  ::GetWindowRect(dialog.GetBar(), &bar);
                  ::MapWindowPoints(nullptr, d, reinterpret_cast<POINT *>(&bar), 2);
                  fits = bar.right <= client.right && bar.bottom <= client.bottom;
                }),
            IDOK);
  EXPECT_EQ(std::string(std::to_string(shown[0]) + " " + std::to_string(shown[1]) + " " + std::to_string(shown[2])),
            "0 128 255");
  EXPECT_EQ(shown[3], 209);
  EXPECT_EQ(shown[4], 100);
  EXPECT_EQ(shown[5], 100);
  EXPECT_EQ(checked, 3);
  EXPECT_TRUE(hidden);
  EXPECT_EQ(chartCount, 0);
  EXPECT_TRUE(fits) << "the bar lies outside the dialog";
  EXPECT_EQ(dialog.GetField().GetMode(), 203);
  EXPECT_EQ(dialog.GetColor().GetColor(), 0x80FF8000u);

  CWColorSettingsDlg cancelled(0, UCColor(0xFF102030u));
  EXPECT_EQ(Run(cancelled, [](HWND d) { Type(d, 0, "200"); }, IDCANCEL), IDCANCEL);
  EXPECT_EQ(cancelled.GetResultColor().GetColor(), 0xFF102030u);
}

// A typed red sets only the 16-bit red and the HSV edits; the green and blue edits keep their text.
TEST_F(ColorSettings, TypedRedMovesTheChannelAndOnlyTheHsvEdits) {
  struct Case {
    const char *typed;
    uint16_t red16;
    uint32_t colour;
  } cases[] = {{"255", 65535, 0xFF3020FFu}, {"128", 32896, 0xFF302080u}};
  for (const Case &c : cases) {
    CWColorSettingsDlg dialog(0, UCColor(0xFF302010u));
    std::string greenBlue;
    int hue = -1, red16 = -1;
    Run(dialog, [&](HWND d) {
      // An edit without the focus takes no change: the text stays as a marker.
      ::SetDlgItemTextA(d, kEdits[1], "7");
      ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(kEdits[1], EN_CHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(d, kEdits[1])));
      Type(d, 0, c.typed);
      greenBlue = std::to_string(Shown(d, 1)) + "/" + std::to_string(Shown(d, 2));
      hue = Shown(d, 3);
      red16 = dialog.GetRgb().red;
    });
    EXPECT_EQ(red16, c.red16) << c.typed;
    EXPECT_EQ(greenBlue, "7/48") << c.typed;
    EXPECT_EQ(hue, ulDouble2Int(UCHsvColor(static_cast<DWORD>(c.colour)).hue * 359.0 / 65535.0)) << c.typed;
    EXPECT_EQ(dialog.GetColor().GetColor(), c.colour) << c.typed;
  }
}

// Hue and saturation typed onto black leave the 8-bit colour black, so the 16-bit channels are kept;
// the value typed last then shows that hue.
TEST_F(ColorSettings, ChannelsTypedWithoutAColourChangeAreKept) {
  CWColorSettingsDlg dialog(0, UCColor(0xFF000000u));
  int hueShown = -1;
  Run(dialog, [&](HWND d) {
    Type(d, 3, "240");
    Type(d, 4, "100");
    hueShown = Shown(d, 3);
    Type(d, 5, "100");
  });
  EXPECT_EQ(hueShown, 240);
  // 240 of 359 is a little past blue on the circle of 360.
  EXPECT_EQ(dialog.GetColor().GetColor(), 0xFFFF0002u);
}

// The field in the hue mode sets saturation and value from the point and renders the bar, not itself;
// the bar dragged renders the field on the press and the release but not while it moves.
TEST_F(ColorSettings, FieldAndBarDragsKeepEachOtherInStep) {
  CWColorSettingsDlg dialog(0, UCColor(0xFF0000FFu));  // red
  int s = -1, v = -1, topHue = -1;
  uint32_t pressed = 0, firstMove = 0, secondMove = 0, released = 0, before = 0;
  Run(dialog, [&](HWND d) {
    CWColorDlgSquareCtrl &field = dialog.GetField(), &bar = dialog.GetBar();
    // A quarter across, three quarters up.
    Mouse(field, WM_LBUTTONDOWN, 5 + 50, 5 + 50);
    Mouse(field, WM_LBUTTONUP, 5 + 50, 5 + 50);
    s = Shown(d, 4);
    v = Shown(d, 5);
    before = FieldCorner(field);
    // The bar pressed a third down, moved, then released at the top: hue 65535.
    Mouse(bar, WM_LBUTTONDOWN, 10, 5 + 200 / 3);
    pressed = FieldCorner(field);
    Mouse(bar, WM_MOUSEMOVE, 10, 5 + 200 / 2);
    firstMove = FieldCorner(field);
    Mouse(bar, WM_MOUSEMOVE, 10, 5 + 200 / 4);
    secondMove = FieldCorner(field);
    Mouse(bar, WM_MOUSEMOVE, 10, 0);
    Mouse(bar, WM_LBUTTONUP, 10, 0);
    released = FieldCorner(field);
    topHue = Shown(d, 3);
  });
  EXPECT_EQ(s, 25);
  EXPECT_EQ(v, 75);
  // The corner is saturation and value 199/200 of the field's hue.
  EXPECT_EQ(before, 0xFD0101u) << std::hex << before;
  EXPECT_NE(pressed, before) << "the press did not render the field";
  EXPECT_NE(firstMove, pressed) << "the first move renders the field";
  EXPECT_EQ(secondMove, firstMove) << "the field was rendered while the bar moved";
  EXPECT_EQ(topHue, 359) << "hue 65535 shows as 359";
  EXPECT_EQ(dialog.GetHsv().hue, 65535);
  EXPECT_EQ(released, 0xFD0105u) << std::hex << released;
}

// A radio puts its channel on the bar; a chart notice without a selection changes nothing, and with one
// takes its colour whole.
TEST_F(ColorSettings, RadiosSetTheModeAndTheChartGivesItsSelectedColour) {
  CWColorSettingsDlg dialog(0, UCColor(0xFF102030u));
  int barMode = -1;
  uint32_t unselected = 0;
  Run(dialog, [&](HWND d) {
    ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(1524, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(d, 1524)));
    barMode = dialog.GetBar().GetMode();
    auto &chart = dialog.GetChart();
    chart.GetColors().AddItem(0xFF00C000u);
    ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(CWColorSettingsDlg::kChart, TLN_CLICK), reinterpret_cast<LPARAM>(HWND(chart)));
    unselected = dialog.GetColor().GetColor();
    chart.SetSelected(0);
    ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(CWColorSettingsDlg::kChart, TLN_SELCHANGE), reinterpret_cast<LPARAM>(HWND(chart)));
  });
  EXPECT_EQ(barMode, 201);
  EXPECT_EQ(dialog.GetField().GetMode(), 201);
  EXPECT_EQ(unselected, 0xFF102030u);
  EXPECT_EQ(dialog.GetColor().GetColor(), 0xFF00C000u);
  EXPECT_EQ(dialog.GetRgb().green, 0xC0C0);
}

// The colour button tells its parent 0x2000 for a changed colour, 0x8000 for one confirmed unchanged,
// nothing for Cancel; PickColorDialog leaves the colour alone on Cancel.
TEST_F(ColorSettings, TheColourButtonReportsChangedAndUnchangedColours) {
  QvButtonParent parent;
  ASSERT_TRUE(parent.Open());
  HWND hwnd = ::CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 30, 20, parent, nullptr,
                                nullptr, nullptr);
  ::SetWindowLongA(hwnd, GWL_ID, 77);
  CWColorSelectButton button;
  button.Attach(hwnd);
  button.SetColor(0x102030, 0);
  struct Case {
    int answer;
    const char *typed;
    std::vector<WORD> codes;
    COLORREF colour;
  } cases[] = {{IDOK, nullptr, {COLORSELECT_SAME}, 0x102030},
               {IDCANCEL, "200", {}, 0x102030},
               {IDOK, "200", {COLORSELECT_CHANGED}, 0x1020C8}};
  for (const Case &c : cases) {
    parent.commands.clear();
    winDriverOnDialog("#920", [&](HWND d) {
      if (c.typed) Type(d, 0, c.typed);
      ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(c.answer, BN_CLICKED), 0);
    });
    button.OpenColorPicker();
    std::vector<WORD> codes;
    for (const QvCommand &k : parent.commands)
      if (k.id == 77) codes.push_back(k.code);
    EXPECT_EQ(codes, c.codes) << c.answer;
    EXPECT_EQ(button.GetColor(), c.colour) << c.answer;
  }
  // Gives the window its own procedure back: the window outlives the wrapper.
  button.Attach(nullptr);
  winDriverAnswerDialog("#920", IDCANCEL);
  UCColor colour(0xFF112233u);
  EXPECT_EQ(PickColorDialog(nullptr, colour), 0);
  EXPECT_EQ(colour.GetColor(), 0xFF112233u);
}

}  // namespace colorsettingsdlg_test
