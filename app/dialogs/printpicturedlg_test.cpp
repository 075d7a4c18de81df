/*
 * Runs the print dialog under a host application, with scripts that press its controls and then
 * read back the settings, the view and the registry. Most cases prepare the dialog without a view,
 * which is enough to check how controls and settings map to each other. The preview and refusal
 * tests add PrintPageFixture, because the print control and the placement check need a page view.
 * The printer limit is tested without a window, through the static IsPlacementPrintable.
 */
#include "app/dialogs/printpicturedlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "app/canvas/printcontrol.h"
#include "app/commands/exportdata.h"
#include "app/dialogs/dialogitems.h"
#include "app/dialogs/testsupport/pagedialogtest.h"
#include "app/view/testsupport/pageviewtest.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvmain.h"
#include "platform/win/windriver.h"

namespace printpicturedlg_test {

namespace {

// Printing a page of a page window on A4-like paper of 4800 x 6800 pixels at 600 dpi, with crop marks.
QVPrintSettings printPageSettings(uint32_t kind = 1) {
  // With the default kind 1, area 2 and size 0 are values that Prepare accepts as they are, so a
  // test sees just the corrections for the fields it changes itself.
  QVPrintSettings s;
  s.m_srcKind = kind;
  s.m_paperWidth = 4800;
  s.m_paperHeight = 6800;
  s.m_paperResolution = 600;
  s.m_details.m_area = 2;
  s.m_details.m_dimension = 1;
  s.m_selection = 0;
  s.m_outputSize = 0;
  s.m_separateCount = 1;
  return s;
}

// A page and its window-bound view under the running application's core.
struct PrintPageFixture {
  // The handler is given the page and is the one object released by hand. The destructor detaches
  // and closes the view first, so the view does not hold a handler that has been released.
  CPageDocHandler *handler = new CPageDocHandler;
  QVPageDocument *page = new QVPageDocument;
  TestPageView view;
  PrintPageFixture() {
    QVPageInfo info;
    info.SetBaseResolution(600);
    info.SetUnit(0);
    info.SetPageSize(UCLength(300, 0, 600), UCLength(400, 0, 600));
    page->CreateNewPage(info, 0);
    handler->SetDocument(page);
    const RECT r{0, 0, 400, 300};
    view.Create(nullptr, &r);
    view.AttachDocHandler(handler);
  }
  ~PrintPageFixture() {
    view.DetachDocHandler();
    view.Close();
    handler->Release();
  }
  CPrintControl *control() { return static_cast<CPrintControl *>(view.GetControlLayer(PAGEVIEW_CONTROL_PRINT)); }
};

// Runs the dialog; the body answers it, and a dialog left open is cancelled.
INT_PTR runPrintDialog(CWPrintPictureDlg &dialog, const std::function<void(HWND)> &body) {
  // The name is the dialog's template number. The cancel is posted, not sent, so the script
  // returns before it is handled, and a dialog that refused OK still ends instead of blocking the
  // test.
  winDriverOnDialog("#2557", [=](HWND d) {
    body(d);
    if (IsWindow(d)) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  const INT_PTR result = dialog.DoModal(nullptr);
  // Without this the script would remain registered after its dialog has ended.
  winDriverClearDialogScripts();
  return result;
}

int printVisible(HWND d, int id) { return IsWindowVisible(GetDlgItem(d, id)) ? 1 : 0; }
int printEnabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) ? 1 : 0; }
int printEntry(HWND d, int id) { return static_cast<int>(SendDlgItemMessageA(d, id, CB_GETCURSEL, 0, 0)); }

}  // namespace

// Sizes 2, 4, 5 and 6 must come back as 0, while 0, 1 and 3 survive. Size 1 is the one that greys
// out the split box. The stored rotation and split are both 1, so the zeros expected after Prepare
// prove the corrections.
TEST(PrintSettingsDialog, StoredSizesRotationAndSplitOpenCorrected) {
  pagedialogtest::runIn([](HostApp &) {
    struct Case {
      uint32_t size, shownKind;
      int splitEnabled;
    } cases[] = {{0, 0, 1}, {1, 1, 0}, {2, 0, 1}, {3, 3, 1}, {4, 0, 1}, {5, 0, 1}, {6, 0, 1}};
    for (const Case &c : cases) {
      QVPrintSettings stored = printPageSettings();
      stored.m_outputSize = c.size;
      stored.m_rotate = 1;
      stored.m_separate = 1;
      CWPrintPictureDlg dialog;
      dialog.Prepare(stored, nullptr);
      // The rotation is folded into the paper; splitting starts off.
      EXPECT_EQ(std::tie(dialog.GetSettings().m_paperWidth, dialog.GetSettings().m_paperHeight),
                std::make_tuple(6800, 4800));
      EXPECT_EQ(dialog.GetSettings().m_rotate, 0u);
      EXPECT_EQ(dialog.GetSettings().m_separate, 0u);
      int splitEnabled = -1, rotateChecked = -1;
      ASSERT_EQ(runPrintDialog(dialog,
                               [&](HWND d) {
                                 splitEnabled = printEnabled(d, QV_PRINTPICTURE_SPLIT);
                                 rotateChecked = DlgItemChecked(d, QV_PRINTPICTURE_ROTATE);
                                 SendMessageA(d, WM_COMMAND, IDOK, 0);
                               }),
                IDOK)
          << c.size;
      EXPECT_EQ(dialog.GetResult(), 0);
      EXPECT_EQ(dialog.GetSettings().m_outputSize, c.shownKind) << c.size;
      EXPECT_EQ(splitEnabled, c.splitEnabled) << c.size;
      EXPECT_EQ(rotateChecked, 0);
      EXPECT_EQ(dialog.GetSettings().m_details.m_outputResolution, 600.0) << "the pane's OK";
    }
  });
}

// The count list: entry 0 is two sheets; a checked box that is disabled counts as unchecked.
TEST(PrintSettingsDialog, SplittingFollowsTheEnabledBoxAndTheCountList) {
  pagedialogtest::runIn([](HostApp &) {
    // The third row picks size entry 2, which is kind 3, and count entry 1, which is 1 + 2 = 3
    // sheets. The last row picks kind 1, which disables the ticked box, so splitting reads as 0
    // and the count falls back to 1 despite entry 2.
    struct Case {
      int kindEntry, countEntry;
      uint32_t separate;
      int32_t count;
    } cases[] = {{0, 0, 1, 2}, {0, 2, 1, 4}, {2, 1, 1, 3}, {1, 2, 0, 1}};
    for (const Case &c : cases) {
      QVPrintSettings stored = printPageSettings();
      stored.m_separateCount = 1;
      CWPrintPictureDlg dialog;
      dialog.Prepare(stored, nullptr);
      int openedOn = -1, countEnabledByBox = -1;
      runPrintDialog(dialog, [&](HWND d) {
        openedOn = printEntry(d, QV_PRINTPICTURE_SPLIT_COUNT);
        pagedialogtest::click(d, QV_PRINTPICTURE_SPLIT);
        countEnabledByBox = printEnabled(d, QV_PRINTPICTURE_SPLIT_COUNT);
        // Ticking the box does not enable the count list, but a size change does. Size entry 0 is
        // therefore chosen first, then the count, and the size under test comes last.
        pagedialogtest::choose(d, QV_PRINTPICTURE_SIZE, 0);
        pagedialogtest::choose(d, QV_PRINTPICTURE_SPLIT_COUNT, c.countEntry);
        pagedialogtest::choose(d, QV_PRINTPICTURE_SIZE, c.kindEntry);
        SendMessageA(d, WM_COMMAND, IDOK, 0);
      });
      EXPECT_EQ(openedOn, 0) << "a stored count of 1";
      EXPECT_EQ(countEnabledByBox, 0) << "the box alone leaves the count list";
      EXPECT_EQ(std::tie(dialog.GetSettings().m_separate, dialog.GetSettings().m_separateCount),
                std::tie(c.separate, c.count))
          << c.kindEntry << " " << c.countEntry;
    }
  });
}

// For source kind 0, Prepare sets the rotation to 2 whatever the box says. Accepting with the box
// clear must bring it to 0, and with the box ticked both the split and the rotation must read 2.
TEST(PrintSettingsDialog, AStoryPrintHidesRotationAndTheCountAndSplitsInItsOwnForm) {
  pagedialogtest::runIn([](HostApp &) {
    for (int split : {0, 1}) {
      CWPrintPictureDlg dialog;
      dialog.Prepare(printPageSettings(0), nullptr);
      std::vector<int> shown;
      runPrintDialog(dialog, [&](HWND d) {
        for (int id : {QV_PRINTPICTURE_ROTATE, QV_PRINTPICTURE_SPLIT, QV_PRINTPICTURE_SPLIT_COUNT, QV_PRINTPICTURE_PREVIEW})
          shown.push_back(printVisible(d, id));
        if (split) pagedialogtest::click(d, QV_PRINTPICTURE_SPLIT);
        SendMessageA(d, WM_COMMAND, IDOK, 0);
      });
      EXPECT_EQ(shown, (std::vector<int>{0, 1, 0, 0})) << "no page view, no preview";
      EXPECT_EQ(dialog.GetSettings().m_separate, split ? 2u : 0u);
      EXPECT_EQ(dialog.GetSettings().m_rotate, split ? 2u : 0u);
    }
  });
}

// The first enabled sheet, left before right slot by slot, decides; the paper turns with the rotation.
TEST(PrintSettingsDialog, OnlyTheFirstEnabledSheetIsCheckedAgainstThePrinterLimit) {
  const double mm = 25.4 / 600;  // one pixel at 600 dpi
  struct Case {
    const char *what;
    int leftEnable1;
    double left1W, right1W, left2W;
    uint32_t rotate;
    int printable;
  } cases[] = {
      {"no sheet", 0, 0, 0, 0, 0, 1},
      {"paper-wide sheet", 1, 4800 * mm, 0, 0, 0, 1},
      {"exactly 2400 dpi", 1, 1200 * mm, 0, 0, 0, 1},
      {"finer than 2400 dpi", 1, 1190 * mm, 0, 0, 0, 0},
      {"under a pixel", 1, 0.5 * mm, 0, 0, 0, 0},
      {"a small later sheet is not looked at", 0, 0, 4800 * mm, 10 * mm, 0, 1},
      {"the right sheet comes before the second left", 0, 0, 10 * mm, 4800 * mm, 0, 0},
      {"rotated paper is 6800 wide", 1, 1650 * mm, 0, 0, 1, 0},
      {"rotated paper, wide enough", 1, 1700 * mm, 0, 0, 1, 1},
  };
  // Paper is 4800 wide, so 1200 pixels need 600 * 4800 / 1200 = 2400 and pass, while 1190 need
  // about 2420. Rotated paper is 6800 wide: 1700 pixels need exactly 2400, and 1650 need about
  // 2473 and are refused.
  for (const Case &c : cases) {
    QVPrintSettings s = printPageSettings();
    s.m_rotate = c.rotate;
    auto put = [&](QVPrintPlacement &p, int enable, double width) {
      p = QVPrintPlacement{enable, 50, 50, width, width * 6800 / 4800 / 4};
    };
    put(s.GetLeftData(1), c.leftEnable1, c.left1W);
    // A width of 0 doubles as the switch that leaves this sheet disabled.
    put(s.GetRightData(1), c.right1W > 0, c.right1W);
    put(s.GetLeftData(2), c.left2W > 0, c.left2W);
    // A tall enough sheet, so that the width alone decides.
    for (QVPrintPlacement *p : {&s.GetLeftData(1), &s.GetRightData(1), &s.GetLeftData(2)}) p->height = p->width / 100;
    EXPECT_EQ(CWPrintPictureDlg::IsPlacementPrintable(s, 600), c.printable) << c.what;
  }
}

// With a page view: the layout is shown while open; the preview switches the view to the print output
// and its details into the core; every ending puts the view back and leaves the core's print details.
TEST(PrintSettingsDialog, ThePreviewFollowsTheBoxAndEveryEndingPutsTheViewBack) {
  pagedialogtest::runIn([](HostApp &) {
    PrintPageFixture f;
    f.control()->SetPaper(4800, 6800, 600);
    QVMain *main = QVMain::GetMain();
    ASSERT_TRUE(main && main->m_printSettings && main->m_writeSettings);
    // The core starts at 1 and the dialog's settings at 2, so the value found later tells whose
    // details were written.
    main->m_printSettings->m_details.m_colorMode = 1;
    // The printer's paper shares the section with the preview flag.
    SavePrintPaperSettings(4800, 6800, 600, UCString("studio"));
    for (const auto &[button, answer, result] :
         {std::tuple<int, int, int>{IDOK, IDOK, 0}, {QV_PRINTPICTURE_PRINT, 2, 2}, {IDCANCEL, IDCANCEL, 1}}) {
      QVPrintSettings stored = printPageSettings();
      stored.m_details.m_colorMode = 2;
      stored.m_details.m_autoColorSetting = 0;
      CWPrintPictureDlg dialog;
      dialog.Prepare(stored, &f.view);
      int layoutShown = -1, attached = -1;
      // Three samples cover both directions of the switch. The first dialog gives off, on, off and
      // is then clicked on; the later ones open on and give on, off, on.
      std::vector<std::pair<int, int>> seen;  // box and mode, on opening and after each click
      // The 9 is neither colour used here, so a preview that did not come on would fail the check
      // below.
      uint32_t coreColorWhileOn = 9;
      EXPECT_EQ(runPrintDialog(dialog,
                               [&](HWND d) {
                                 layoutShown = f.view.IsShowPrintControl();
                                 attached = f.control()->GetSettings() == &dialog.GetSettings();
                                 for (int i = 0; i < 3; ++i) {
                                   if (i) pagedialogtest::click(d, QV_PRINTPICTURE_PREVIEW);
                                   seen.emplace_back(DlgItemChecked(d, QV_PRINTPICTURE_PREVIEW),
                                                     f.view.GetOutputPreviewMode());
                                   if (seen.back().first) coreColorWhileOn = main->m_printSettings->m_details.m_colorMode;
                                 }
                                 // Left on for the next dialog.
                                 if (!DlgItemChecked(d, QV_PRINTPICTURE_PREVIEW))
                                   pagedialogtest::click(d, QV_PRINTPICTURE_PREVIEW);
                                 SendMessageA(d, WM_COMMAND, static_cast<WPARAM>(button), 0);
                               }),
                answer);
      EXPECT_EQ(dialog.GetResult(), result);
      EXPECT_EQ(std::tie(layoutShown, attached), std::make_tuple(1, 1));
      ASSERT_EQ(seen.size(), 3u);
      for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].second, seen[i].first ? 0x101 : 0) << i;
        if (i) {
          EXPECT_NE(seen[i].first, seen[i - 1].first) << i;
        }
      }
      // The first dialog finds the registry key with paper values but no preview flag, and opens
      // with the box off. It leaves the box on, so the next two open ticked.
      EXPECT_EQ(seen[0].first, button == IDOK ? 0 : 1) << "the flag of the dialog before";
      EXPECT_EQ(coreColorWhileOn, 2u);
      EXPECT_EQ(main->m_printSettings->m_details.m_colorMode, 2u) << "the initial copy's details";
      EXPECT_EQ(f.view.GetOutputPreviewMode(), 0);
      EXPECT_EQ(f.view.IsShowPrintControl(), 0);
      EXPECT_EQ(f.control()->GetSettings(), nullptr);
      EXPECT_EQ(dialog.GetSettings().m_paperWidth, 4800) << "the layout's paper";
      // Puts the core back to 1, so the 2 expected in the next round cannot be left over from this
      // one.
      main->m_printSettings->m_details.m_colorMode = 1;
    }
    // The box was left on: the next dialog opens with the preview.
    CWPrintPictureDlg again;
    again.Prepare(printPageSettings(), &f.view);
    int checked = -1, mode = -1;
    // The script just reads and leaves the window open, so runPrintDialog cancels it. Cancel
    // stores the flag too, which is why the registry still holds 1 below.
    runPrintDialog(again, [&](HWND d) {
      checked = DlgItemChecked(d, QV_PRINTPICTURE_PREVIEW);
      mode = f.view.GetOutputPreviewMode();
    });
    EXPECT_EQ(std::tie(checked, mode), std::make_tuple(1, 0x101));
    UCRegKey reg;
    ASSERT_TRUE(reg.Open(*GetAppSettingsFolder(), "Data\\PrintPaperSetting", UCRegKey::kRead));
    int32_t stored = 0;
    EXPECT_TRUE(reg.GetValue(stored, "PrintSettingsPreview"));
    EXPECT_EQ(stored, 1);
    int32_t w = 0, h = 0;
    double r = 0;
    UCString printer;
    // Writing the preview flag must leave the paper values under the same key as they were.
    EXPECT_EQ(LoadPrintPaperSettings(w, h, r, printer), 1);
    EXPECT_EQ(std::tie(w, h), std::make_tuple(4800, 6800));
  });
}

// A printer too fine for the page's layout refuses OK with the alert and keeps the dialog; one at 600 dpi
// takes it.
TEST(PrintSettingsDialog, ALayoutTooFineForThePrinterKeepsTheDialogOpen) {
  pagedialogtest::runIn([](HostApp &) {
    PrintPageFixture f;
    // Both papers measure 8 by 11 inches and differ in pixel density. A sheet as wide as the paper
    // covers 4800 page pixels at 600 dpi: against 48000 printer pixels that needs 6000 per inch,
    // over the limit of 2400, and against 4800 it needs 600.
    for (const auto &[resolution, answer] : {std::pair{6000.0, IDCANCEL}, std::pair{600.0, IDOK}}) {
      winDriverClearMessageBoxes();
      const int32_t w = static_cast<int32_t>(8 * resolution), h = static_cast<int32_t>(11 * resolution);
      f.control()->SetPaper(w, h, resolution);
      QVPrintSettings stored = printPageSettings();
      stored.m_paperWidth = w;
      stored.m_paperHeight = h;
      stored.m_paperResolution = resolution;
      CWPrintPictureDlg dialog;
      dialog.Prepare(stored, &f.view);
      // The refused OK leaves the window open, so the answer IDCANCEL comes from the cancel that
      // runPrintDialog posts.
      EXPECT_EQ(runPrintDialog(dialog, [](HWND d) { SendMessageA(d, WM_COMMAND, IDOK, 0); }), answer) << resolution;
      const auto &boxes = winDriverMessageBoxes();
      ASSERT_EQ(boxes.size(), answer == IDOK ? 0u : 1u) << resolution;
      if (!boxes.empty()) {
        EXPECT_NE(boxes[0].text.find("too small"), std::string::npos) << boxes[0].text;
      }
      EXPECT_EQ(f.control()->GetSettings(), nullptr);
    }
  });
}

}  // namespace printpicturedlg_test
