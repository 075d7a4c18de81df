/*
 * Drives the export size pane through a real modal dialog: a test fills a QVWriteSettings, opens
 * the dialog, reads and types field texts by control id, then checks those texts or the settings
 * handed back. The fixture's run() carries this path, playing the test's body while the dialog is
 * up. A body that presses no OK, or whose OK is refused, ends in IDCANCEL, so the returned code
 * tells whether the values were accepted. Message boxes are recorded by the window driver and
 * emptied on reading, so a check counts just those raised since the last read.
 */
#include "app/dialogs/outputsizectrl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/dialogitems.h"
#include "app/dialogs/outputpicturedlg.h"
#include "app/dialogs/testsupport/outputsettingstest.h"
#include "app/windows/testsupport/storytest.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "platform/win/windriver.h"

namespace outputsizectrl_test {

namespace {

// The buffer starts empty and is filled only if there is text, so a field that is not found reads
// as "" and fails the comparison instead of crashing.
std::string sizeText(HWND dialog, int id) {
  HWND item = ucwFindDlgItem(dialog, id);
  char text[256] = "";
  GetWindowTextA(item, text, sizeof text);
  return text;
}

void sizeType(HWND dialog, int id, const char *text) {
  // EN_CHANGE goes to the field's direct parent, which need not be the dialog passed in.
  // SendMessageA returns after the handler has run, so the other fields can be read at once.
  HWND item = ucwFindDlgItem(dialog, id);
  SetWindowTextA(item, text);
  SendMessageA(GetParent(item), WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(item));
}

class SizePane : public ::testing::Test {
 protected:
  void SetUp() override {
    qvTestProgramTexts();
    // Boxes left by an earlier test would otherwise count in this one.
    winDriverClearMessageBoxes();
  }
  // The settings-only dialog over its size pane; a dialog left open is cancelled.
  INT_PTR run(const QVWriteSettings &settings, std::function<void(HWND)> body, QVWriteSettings *out = nullptr) {
    CWOutputPictureBaseDlg dialog;
    dialog.SetData(settings, nullptr, 1);
    // The body is copied into the script, but the locals it captured by reference stay the test's
    // own. That holds because DoModal returns before run() does.
    winDriverOnDialog("#406", [=](HWND d) {
      body(d);
      if (IsWindow(d)) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    const INT_PTR result = dialog.DoModal(nullptr);
    // The script must go before the test's locals do; a later dialog would otherwise run this body
    // on dead references.
    winDriverClearDialogScripts();
    // Copied after a cancel as well as after OK.
    if (out) *out = dialog.GetSettings();
    return result;
  }
  static std::vector<std::string> boxes() {
    std::vector<std::string> out;
    for (const WinDriverMessageBox &b : winDriverMessageBoxes()) out.push_back(b.text);
    winDriverClearMessageBoxes();
    return out;
  }
  // Built before SetUp and kept until the test object goes, so it outlives the dialogs that run()
  // opens.
  QVTestMain main;
};

// Both pages of a spread are one image: the pane shows the spread's width and stores one page's.
TEST_F(SizePane, ASpreadShowsTwiceThePageWidthAndStoresOne) {
  QVWriteSettings settings = qvOutputTestSettings();
  settings.m_selection = 1;
  settings.m_hostWord4 = 2;
  settings.m_sizeBase = 1;
  std::string width, area;
  QVWriteSettings out;
  ASSERT_EQ(run(
                settings,
                [&](HWND d) {
                  width = sizeText(d, QV_SIZE_WIDTH);
                  area = sizeText(d, QV_SIZE_AREA_WIDTH);
                  SendMessageA(d, WM_COMMAND, IDOK, 0);
                },
                &out),
            IDOK);
  // Two pages of 1000 pixels show as 2000. Just the leading digits are compared, as more text may
  // follow them.
  EXPECT_EQ(width.substr(0, 4), "2000") << width;
  EXPECT_EQ(area.substr(0, 4), "2000") << area;
  // Halved again on the way out: 2000 shown, 1000 stored. The height of 1400 is not touched by the
  // spread.
  EXPECT_DOUBLE_EQ(out.m_dstWidth.GetAsPixelD(600), 1000);
  EXPECT_DOUBLE_EQ(out.m_dstHeight.GetAsPixelD(600), 1400);
}

// The zoom field is read to a tenth: a change below it recomputes nothing.
TEST_F(SizePane, AZoomChangeCountsOnlyByTenths) {
  QVWriteSettings settings = qvOutputTestSettings();
  settings.m_sizeBase = 1;
  settings.m_zoom = 12.3;
  std::vector<std::string> widths;
  ASSERT_EQ(run(settings,
                [&](HWND d) {
                  widths.push_back(sizeText(d, QV_SIZE_WIDTH));
                  // 12.39 is cut to 12.3, not rounded: 12.4 percent of 1000 pixels would show 124
                  // instead of 123.
                  sizeType(d, QV_SIZE_ZOOM, "12.39");
                  widths.push_back(sizeText(d, QV_SIZE_WIDTH));
                  // Shows that the field does react: 50 percent of 1000 pixels is 500.
                  sizeType(d, QV_SIZE_ZOOM, "50");
                  widths.push_back(sizeText(d, QV_SIZE_WIDTH));
                }),
            IDCANCEL);
  ASSERT_EQ(widths.size(), 3u);
  EXPECT_EQ(widths[0].substr(0, 3), "123") << widths[0];
  EXPECT_EQ(widths[1], widths[0]) << "12.39 recomputed";
  EXPECT_EQ(widths[2].substr(0, 3), "500") << widths[2];
}

// Over 32000 pixels OK is refused with the limit named; a zoom handed in above 400 opens as 400.
TEST_F(SizePane, TheOutputMayNotPassThirtyTwoThousandPixels) {
  QVWriteSettings settings = qvOutputTestSettings();
  settings.m_sizeBase = 1;
  // Wide enough to pass the limit even after the zoom is cut: 9000 pixels at 400 percent are
  // 36000.
  settings.m_srcWidth.Set(9000, 0, 600);
  settings.m_zoom = 900;
  std::string zoom;
  ASSERT_EQ(run(settings,
                [&](HWND d) {
                  zoom = sizeText(d, QV_SIZE_ZOOM);
                  SendMessageA(d, WM_COMMAND, IDOK, 0);
                }),
            IDCANCEL);
  EXPECT_EQ(zoom.substr(0, 5), "400.0") << zoom;
  std::vector<std::string> seen = boxes();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].find("32000"), std::string::npos) << seen[0];

  settings.m_sizeBase = 2;
  // 40000 typed over 20000 is a zoom of 200 percent, inside the zoom's own limit, so it is the
  // pixel limit that refuses here.
  settings.m_srcWidth.Set(20000, 0, 600);
  settings.m_zoom = 100;
  QVWriteSettings out;
  EXPECT_EQ(run(
                settings,
                [&](HWND d) {
                  sizeType(d, QV_SIZE_WIDTH, "40000");
                  SendMessageA(d, WM_COMMAND, IDOK, 0);
                },
                &out),
            IDCANCEL);
  seen = boxes();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].find("32000"), std::string::npos) << seen[0];
}

// What the pane opens on: a resolution off the list is typed into its field, a stray unit becomes
// millimetres, and the same size keeps the page's zoom.
TEST_F(SizePane, TheFieldsOpenOnTheStoredValues) {
  QVWriteSettings settings = qvOutputTestSettings();
  settings.m_dstResolution = 400;
  settings.m_globalUnit = 5;
  settings.m_sizeBase = 0;
  settings.m_zoom = 70;
  std::string resolution, unit;
  int selected = 0;
  QVWriteSettings out;
  ASSERT_EQ(run(
                settings,
                [&](HWND d) {
                  resolution = sizeText(d, QV_SIZE_RESOLUTION);
                  selected = static_cast<int>(SendMessageA(ucwFindDlgItem(d, QV_SIZE_RESOLUTION), CB_GETCURSEL, 0, 0));
                  unit = DlgItemText(GetParent(ucwFindDlgItem(d, QV_SIZE_UNIT)), QV_SIZE_UNIT).GetStr();
                  SendMessageA(d, WM_COMMAND, IDOK, 0);
                },
                &out),
            IDOK);
  EXPECT_EQ(resolution.substr(0, 3), "400") << resolution;
  // No list entry is selected; the 400 stands as typed text.
  EXPECT_EQ(selected, -1);
  // The expected text is fetched for unit 2 instead of spelled out, so the test does not depend on
  // the wording of the unit names.
  UCString mm;
  UCLength::GetUnitStr(mm, 2, 0);
  EXPECT_EQ(unit, mm.GetStr());
  EXPECT_EQ(out.m_globalUnit, 2u);
  // The 70 handed in is dropped: size base 0 comes back as 100 percent.
  EXPECT_EQ(out.m_zoom, 100);
}

// Leaving the resolution field with a value outside the list's range writes the nearest limit back.
TEST_F(SizePane, AResolutionOutOfRangeIsCorrectedOnLeavingTheField) {
  QVWriteSettings settings = qvOutputTestSettings();
  settings.m_sizeBase = 2;
  std::string shown;
  QVWriteSettings out;
  ASSERT_EQ(run(
                settings,
                [&](HWND d) {
                  HWND list = ucwFindDlgItem(d, QV_SIZE_RESOLUTION);
                  SetWindowTextA(list, "5000");
                  // The body moves no focus, so the notice of leaving the field is sent by hand.
                  SendMessageA(GetParent(list), WM_COMMAND, MAKEWPARAM(QV_SIZE_RESOLUTION, CBN_KILLFOCUS),
                               reinterpret_cast<LPARAM>(list));
                  shown = sizeText(d, QV_SIZE_RESOLUTION);
                  SendMessageA(d, WM_COMMAND, IDOK, 0);
                },
                &out),
            IDOK);
  EXPECT_EQ(shown, "2400.0");
  // The resolution is held in two places of the settings, and both must carry the corrected value.
  EXPECT_EQ(out.m_dstResolution, 2400);
  EXPECT_EQ(out.m_details.m_outputResolution, 2400);
}

}  // namespace

}  // namespace outputsizectrl_test
