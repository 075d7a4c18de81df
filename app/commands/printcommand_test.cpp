/*
 * Runs the print command in a hosted application with a simulated printer driver and checks its
 * dialog record, finished jobs, messages and stored settings. Printers, the folder that receives
 * the output and the answers to dialogs are set up through the winDriver functions. An answer has
 * to be registered before the command starts, because the command returns only once its dialogs
 * are closed. Finished jobs arrive in the sink folder, where the tests count their pages or look
 * at the sheets.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/canvas/printcontrol.h"
#include "app/commands/exportcommands.h"
#include "app/commands/exportdata.h"
#include "app/commands/testsupport/storycommandtest.h"
#include "app/fileio/testsupport/inkblobs.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvstorypage.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "platform/win/wincommdlg.h"

namespace {

namespace fs = std::filesystem;

// Gives each test two printers and an output folder below the test's home, and takes both away
// afterwards so that the next test does not inherit them.
class PrintCommand : public StoryCommandTest {
 protected:
  void SetUp() override {
    sink = home.Tmp() + "/printed";
    winDriverSetPrinters({{"studio", true}, {"proof", false}});
    winDriverSetPrintSink(sink);
  }
  void TearDown() override {
    winDriverClearPrinters();
    winDriverSetPrintSink("");
  }
  // Finished jobs, each with its page count.
  std::vector<int> Jobs() const {
    std::vector<int> pages;
    // The folder may not exist before the first job; that reads as no jobs.
    if (!fs::exists(sink)) return pages;
    // The directory's order is not defined, so a test with several jobs sorts the result before
    // comparing.
    for (const auto &e : fs::directory_iterator(sink)) {
      // The sink also holds a picture of each sheet as .png; counting only the .pdf files gives
      // one entry per job.
      if (e.path().extension() != ".pdf") continue;
      std::ifstream in(e.path(), std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // Matches the type entry of a single page. The lookahead keeps out /Type /Pages, the node
      // that groups the pages, which would add one to the count.
      const std::regex page("/Type\\s*/Page(?![a-zA-Z])");
      pages.push_back(static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), page),
                                                     std::sregex_iterator())));
    }
    return pages;
  }
  static void AnswerPrint(int button) {
    // Presses the given button by sending its command to the dialog when it opens. The tests call
    // this again before each run that reaches the print dialog.
    winDriverOnDialog(QV_PRINTDLG_TEMPLATE, [button](HWND d) { SendMessageA(d, WM_COMMAND, button, 0); });
  }
  // The print command run in the window with the print dialog cancelled: the record it filled.
  PRINTDLGA Filled(CDocWindow *w) {
    // Built by hand instead of going through Exec, because the filled record is a member of the
    // command and is read after the run. The 0 skips the settings dialog.
    CCommandFilePrint print(40062, 0);
    COMMAND_CONTEXT context{&table, nullptr, w, GetActivePageWindow()};
    // Cancelling ends the run right after the dialog, before a printer is opened or a paper
    // remembered, so the call can be repeated without leaving a job.
    AnswerPrint(IDCANCEL);
    EXPECT_EQ(print.Execute(&context), COMMAND_CANCELLED);
    return print.printDialog;
  }

  std::string sink;
};

TEST_F(PrintCommand, TheDialogRecordFollowsTheSource) {
  Run([&](HostApp &) {
    // Pages 1, 2-3 (a spread) and 4.
    QvTestStory story({1, 0, 1}, 0);
    CPageWindow *w = Open(story);
    // The cases run in order on one window and build on each other: the last one changes only the
    // page ending and needs the spread and the target layer set by those before it.
    struct Case {
      const char *what;
      std::function<void()> arrange;
      DWORD flags;
      int from, to, max;
    } cases[] = {
        {"the story", [] {}, 0x100004, 1, 4, 4},
        {"two entries selected, the last a spread", [&] { Select(w, {0, 1}); }, 0x100004, 1, 3, 4},
        {"the spread shown", [&] {
           Select(w, {});
           w->OpenStoryPage(Doc(w)->GetLayer(1), 0, 1);
           w->SetViewMode(1);
         },
         0x100006, 2, 3, 4},
        // A target layer prints one side: the page ending picks which.
        {"one side of the spread, ending 0", [&] {
           Doc(w)->SetPageEnding(0);
           CPageEditView *v = w->GetPageView();
           v->SetTargetLayer(v->GetDocHandler()->GetPageDocument()->GetLayerArray()->GetLayer(0));
         },
         0x10000E, 2, 2, 4},
        {"one side of the spread, ending 1", [&] { Doc(w)->SetPageEnding(1); }, 0x10000E, 3, 3, 4},
    };
    for (const Case &c : cases) {
      c.arrange();
      const PRINTDLGA pd = Filled(w);
      EXPECT_EQ(pd.lStructSize, 66u);
      EXPECT_EQ(pd.Flags, c.flags) << c.what;
      EXPECT_EQ(pd.nFromPage, c.from) << c.what;
      EXPECT_EQ(pd.nToPage, c.to) << c.what;
      EXPECT_EQ(pd.nMinPage, 1) << c.what;
      EXPECT_EQ(pd.nMaxPage, c.max) << c.what;
    }
    // Without the target layer the spread prints both sides again, which is why the next check
    // expects 0x100006 and not 0x10000E.
    w->GetPageView()->SetTargetLayer(nullptr);
    // Copies left to the driver.
    CAppPreference *prefs = GetApp()->GetPreferences();
    ASSERT_NE(prefs, nullptr);
    prefs->m_printCopiesByDriver = 1;
    EXPECT_EQ(Filled(w).Flags, 0x100006u | 0x40000u);
    // Put back, as the preference belongs to the application and not to this window.
    prefs->m_printCopiesByDriver = 0;
    // Each run so far was cancelled in the dialog, so nothing may have reached the printer.
    EXPECT_TRUE(Jobs().empty());
  });
}

TEST_F(PrintCommand, APageAlonePrintsIntoTheSinkAndRemembersThePaper) {
  Run([&](HostApp &) {
    QvTestStory story({1}, 0);
    Open(story);
    auto *w = new CPageWindowObject;
    UCFilePath file;
    // Opening the page by its file path gives a page window of its own, so the command numbers the
    // page by itself and not by its place in the story.
    story.doc->GetLayer(0)->GetPageFilePath(file);
    ASSERT_EQ(w->OpenPage(file), 1);
    const PRINTDLGA pd = Filled(w);
    // 0x100000, 0x8 and 0x4 together: no print to file, no page range, no selection.
    EXPECT_EQ(pd.Flags, 0x10000Cu);
    EXPECT_EQ(pd.nToPage, 1);
    EXPECT_EQ(pd.nMaxPage, 1);

    AnswerPrint(IDOK);
    winDriverClearMessageBoxes();
    EXPECT_EQ(Exec(40062, w), COMMAND_DONE);
    EXPECT_EQ(Jobs(), std::vector<int>{1});
    EXPECT_EQ(Shown("printing is finished"), 1);
    int32_t width = 0, height = 0;
    double resolution = 0;
    UCString printer;
    // The cancelled run above stored no paper, so what is loaded here comes from the job.
    ASSERT_EQ(LoadPrintPaperSettings(width, height, resolution, printer), 1);
    EXPECT_STREQ(printer.GetStr(), "studio");
    EXPECT_GT(width, 0);
    QVPrintSettings own;
    ASSERT_TRUE(w->GetPageView()->GetPrintSettings(own));
    EXPECT_EQ(own.m_paperWidth, width) << "the page keeps the paper it was printed on";
    // The control got its paper in step 3, from the default printer. Choosing the same printer in
    // the dialog leaves both on one paper.
    const auto *control =
        static_cast<const CPrintControl *>(w->GetPageView()->GetControlLayer(PAGEVIEW_CONTROL_PRINT));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetPaperWidth(), width) << "the print areas are laid on the same paper";
    EXPECT_EQ(control->GetPaperHeight(), height);
    EXPECT_EQ(control->GetPaperResolution(), resolution);
    // The run itself used source kind 1 for the page, but only in its own copy of the settings.
    EXPECT_EQ(QVMain::GetMain()->m_printSettings->m_srcKind, 0u) << "printing alone leaves the current settings";
  });
}

TEST_F(PrintCommand, AChangedPrinterAsksAndNoCancels) {
  Run([&](HostApp &) {
    QvTestStory story({1, 1, 1}, 0);
    CPageWindow *w = Open(story);
    w->OpenStoryPage(Doc(w)->GetLayer(0), 0, 1);
    w->SetViewMode(1);
    // The paper of another printer was remembered.
    SavePrintPaperSettings(4800, 6800, 600, UCString("elsewhere"));
    winDriverClearMessageBoxes();
    winDriverAnswerMessageBox("Print anyway", IDNO);
    AnswerPrint(IDOK);
    EXPECT_EQ(Exec(40062, w), COMMAND_CANCELLED);
    EXPECT_EQ(Shown("Print anyway"), 1);
    EXPECT_TRUE(Jobs().empty());

    // Yes prints the shown page; the whole story without a page view asks nothing.
    winDriverAnswerMessageBox("Print anyway", IDYES);
    // Has to be saved again: the refused run stored the chosen printer before it asked, and
    // without this line the papers would agree and no question would appear.
    SavePrintPaperSettings(4800, 6800, 600, UCString("elsewhere"));
    AnswerPrint(IDOK);
    EXPECT_EQ(Exec(40062, w), COMMAND_DONE);
    // Leaves the page view, so the command has no view and prints all three pages.
    w->SetViewMode(0);
    SavePrintPaperSettings(4800, 6800, 600, UCString("elsewhere"));
    AnswerPrint(IDOK);
    // Clears the earlier questions so that the count of 0 below speaks of this run alone.
    winDriverClearMessageBoxes();
    EXPECT_EQ(Exec(40062, w), COMMAND_DONE);
    EXPECT_EQ(Shown("Print anyway"), 0);
    // One job for the shown page and one for the story; sorted, because the folder lists them in
    // no fixed order.
    std::vector<int> jobs = Jobs();
    std::sort(jobs.begin(), jobs.end());
    EXPECT_EQ(jobs, (std::vector<int>{1, 3}));
  });
}

// A story page larger than the sheet at actual size: before the job the person is told what the sheet
// cannot hold; Cancel goes back with nothing printed, OK prints.
TEST_F(PrintCommand, WhatTheSheetCannotHoldIsToldBeforePrinting) {
  Run([&](HostApp &) {
    QvTestStory story({}, 0);
    QVPageInfo info = *story.doc->GetPageInfo();
    info.SetBaseResolution(100);
    info.SetUnit(0);
    // The frames lie inside each other: edges of 760 by 1100, crop marks of 900 by 1240, and the
    // page of 1000 by 1300. The sheet is too small even for the innermost, so both edges and crop
    // marks are reported.
    info.SetPageSize(UCLength(1000, 0, 100), UCLength(1300, 0, 100));
    info.SetTombowWidth(UCLength(900, 0, 100));
    info.SetTombowHeight(UCLength(1240, 0, 100));
    info.SetTombowDitch(UCLength(30, 0, 100));
    info.SetEdgeWidth(UCLength(760, 0, 100));
    info.SetEdgeHeight(UCLength(1100, 0, 100));
    info.EnableDimension(1);
    story.doc->SetPageInfo(info);
    story.Add(1, 0);
    CPageWindow *w = Open(story);
    ASSERT_EQ(w->OpenStoryPage(Doc(w)->GetLayer(0), 0, 1), 1);
    w->SetViewMode(1);
    // A reference to the current settings, from which the command makes its copy when it starts;
    // changes made here therefore act on the runs below.
    QVPrintSettings &settings = *QVMain::GetMain()->m_printSettings;
    settings.m_outputSize = 0;
    settings.m_separate = 0;
    settings.m_details.m_area = 0;
    settings.m_details.m_tombow = 1;
    winDriverClearMessageBoxes();
    winDriverAnswerMessageBox("not printed", IDCANCEL);
    AnswerPrint(IDOK);
    EXPECT_EQ(Exec(40062, w), COMMAND_CANCELLED);
    // One box carries all of it: a line for each part and the printer's name, so each text is
    // found exactly once.
    EXPECT_EQ(Shown("crop marks"), 1);
    EXPECT_EQ(Shown("edges of the page"), 1);
    EXPECT_EQ(Shown("studio"), 1) << "the printer is named";
    EXPECT_TRUE(Jobs().empty());
    winDriverAnswerMessageBox("not printed", IDOK);
    AnswerPrint(IDOK);
    EXPECT_EQ(Exec(40062, w), COMMAND_DONE);
    EXPECT_EQ(Jobs(), std::vector<int>{1});
  });
}

TEST_F(PrintCommand, TheSettingsDialogStoresPrintsOrCancels) {
  Run([&](HostApp &) {
    QvTestStory story({1, 1}, 0);
    CPageWindow *w = Open(story);
    w->OpenStoryPage(Doc(w)->GetLayer(1), 0, 1);
    w->SetViewMode(1);
    // The command sets the source kind to 0, 1 or 2, so a 9 that is still there shows that the
    // cancelled dialog stored nothing.
    QVMain::GetMain()->m_printSettings->m_srcKind = 9;
    winDriverAnswerDialog("#2557", IDCANCEL);
    EXPECT_EQ(Exec(40061, w), COMMAND_CANCELLED);
    EXPECT_EQ(QVMain::GetMain()->m_printSettings->m_srcKind, 9u);

    // OK stores the settings, in the page too, and prints nothing.
    winDriverAnswerDialog("#2557", IDOK);
    EXPECT_EQ(Exec(40061, w), COMMAND_DONE);
    // 1 stands for a shown page without a target layer. It replaces the 9 because OK writes the
    // dialog's settings back.
    EXPECT_EQ(QVMain::GetMain()->m_printSettings->m_srcKind, 1u);
    QVPrintSettings own;
    EXPECT_TRUE(w->GetPageView()->GetPrintSettings(own));
    EXPECT_TRUE(Jobs().empty());

    // Print now goes on to the print dialog.
    winDriverAnswerDialog("#2557", 1236);
    AnswerPrint(IDOK);
    EXPECT_EQ(Exec(40061, w), COMMAND_DONE);
    EXPECT_EQ(Jobs(), std::vector<int>{1});
  });
}

TEST_F(PrintCommand, NoPrinterAndAFailingJobAreShown) {
  Run([&](HostApp &) {
    QvTestStory story({1}, 0);
    CPageWindow *w = Open(story);
    // With no printer and no remembered paper the search for a default printer fails before any
    // dialog opens, so no answer is registered.
    winDriverSetPrinters({});
    winDriverClearMessageBoxes();
    EXPECT_EQ(Exec(40062, w), COMMAND_FAILED);
    EXPECT_EQ(Shown("No printer"), 1);

    // The sink cannot be written: the job does not start.
    winDriverSetPrinters({{"studio", true}});
    // A plain file stands where the sink's parent folder would have to be, so the folder below it
    // cannot be made.
    std::ofstream(home.Tmp() + "/blocked") << "a file";
    winDriverSetPrintSink(home.Tmp() + "/blocked/sub");
    AnswerPrint(IDOK);
    winDriverClearMessageBoxes();
    // The tiny page's story marks lie off it; going on, the job is what fails.
    winDriverAnswerMessageBox("not printed", IDOK);
    EXPECT_EQ(Exec(40062, w), COMMAND_FAILED);
    // The question about unprinted parts and the message of the failed job. The count would miss
    // nothing else that popped up, such as a printing finished message.
    ASSERT_EQ(Boxes(), 2);
    EXPECT_EQ(Shown("not printed"), 1);
    EXPECT_EQ(Shown("No printer"), 0) << winDriverMessageBoxes().back().text;
    EXPECT_TRUE(Jobs().empty());
  });
}

// Every file and folder under the folder with its bytes.
std::map<std::string, std::string> Contents(const std::string &folder) {
  std::map<std::string, std::string> out;
  for (const auto &e : fs::recursive_directory_iterator(folder)) {
    // Folders get a fixed text in place of bytes, so a folder that was added or removed, even an
    // empty one, shows up in the comparison.
    std::string bytes = "folder";
    if (e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      bytes = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Paths are relative to the folder, which keeps the names in the failure messages short.
    out[fs::relative(e.path(), folder).string()] = bytes;
  }
  return out;
}

// The filled black squares in each quarter of the sheet: upper left, upper right, lower left, lower right.
std::vector<int> SquaresByQuarter(const QImage &sheet) {
  std::vector<int> squares(4, 0);
  const int w = sheet.width(), h = sheet.height();
  for (const QvInkBlob &b : QvInkBlobs(sheet)) {
    // Crop marks are lines and the page numbers' figures are no squares; a square's corners may be cut.
    const int width = b.Width();
    // A blob counts as a square when it is at least 8 wide, its sides differ by at most 1, and it
    // fills nine tenths of its box: a 10 by 10 blob needs 90 black pixels.
    if (width >= 8 && std::abs(width - b.Height()) <= 1 && b.count >= width * b.Height() * 9 / 10)
      ++squares[size_t((b.top < h / 2 ? 0 : 2) + (b.left < w / 2 ? 0 : 1))];
  }
  return squares;
}

TEST_F(PrintCommand, SeveralPagesPerSheetPutEachPageInItsQuarterAndLeaveTheStoryAsItWas) {
  Run([&](HostApp &) {
    QvTestStory story({0, 0, 0}, 0);
    // Page n carries n black squares; the third spread was never opened and has no file.
    for (int spread = 0; spread < 2; ++spread) {
      QVStoryLayer *e = story.doc->GetLayer(spread);
      QVPageDocument page;
      page.CreateNewPage(*e->GetPageInfo(), 1);
      const QVPageInfo &info = *page.GetPageInfo();
      ASSERT_EQ(info.GetPageCount(), 2);
      // Squares are a twelfth of a side wide and start at 2, 4, 6 and 8 of these units. The fourth
      // ends at 9, so even page 4 keeps its squares apart and inside its side.
      const int half = info.GetWidthAsPixel() / 2, size = half / 12;
      QVLayer *ink = qvAddLayer(page, QVKIND_RASTER_V3, 1, "ink");
      UCVOffscreen *image = qvNewTestImage(1, info.GetWidthAsPixel(), info.GetHeightAsPixel(), info.GetBaseResolution());
      {
        // The lock lives only in this block, so drawing is over and the image unlocked before the
        // layer gets it.
        UCVOffscreenAutoLock lock(image, 1);
        // The page number is 2 * spread + side + 1: the second side of the second spread gets 2 +
        // 1 + 1 = 4 squares.
        for (int side = 0; side < 2; ++side)
          for (int k = 0; k < 2 * spread + side + 1; ++k) {
            const int x = side * half + size * (2 + 2 * k), y = info.GetHeightAsPixel() / 2;
            image->RectFill(UCRect(x, y, x + size, y + size), 0, 0xFF000000);
          }
      }
      // The image the layer came with is deleted before the drawn one takes its place.
      UCVOffscreen::DeleteOffscreen(ink->GetOffscreenImage());
      ink->SetOffscreenImage(image);
      UCFilePath file;
      e->GetPageFilePath(file);
      // Saved to the story's own file, as the printing reads pages from there.
      ASSERT_TRUE(page.OnSaveDocument(&file));
    }
    CPageWindow *w = Open(story, 0);
    UCFilePath third;
    Doc(w)->GetLayer(2)->GetPageFolderPath(third);
    // Removes the third spread's folder to make it a page without a file. This has to come before
    // the snapshot, so that a folder made by the print and left behind would be noticed.
    fs::remove_all(static_cast<const char *>(third));
    const std::string folder = static_cast<const char *>(story.dir.PathOf());
    const auto before = Contents(folder);
    // With 5 four pages share a sheet, as the checks below show.
    QVMain::GetMain()->m_printSettings->m_outputSize = 5;
    // Left pages open the spreads: pages 1 and 2 above, 3 and 4 below; 5 and 6 on a sheet of their own.
    Doc(w)->SetPageEnding(0);
    AnswerPrint(IDOK);
    winDriverClearMessageBoxes();
    EXPECT_EQ(Exec(40062, w), COMMAND_DONE);
    EXPECT_EQ(Jobs(), std::vector<int>{2}) << "six pages, two sheets";
    EXPECT_EQ(Shown("printing is finished"), 1);
    // The current settings are shared by the application, so the value is set back.
    QVMain::GetMain()->m_printSettings->m_outputSize = 0;
    std::vector<std::string> sheets;
    for (const auto &e : fs::directory_iterator(sink))
      if (e.path().extension() == ".png") sheets.push_back(e.path().string());
    // The order of the file names is taken as the order of the sheets.
    std::sort(sheets.begin(), sheets.end());
    ASSERT_EQ(sheets.size(), 2u);
    // Each page carries as many squares as its number, so the counts show both that a page is
    // there and which quarter it is in.
    EXPECT_EQ(SquaresByQuarter(QImage(QString::fromStdString(sheets[0]))), (std::vector<int>{1, 2, 3, 4}));
    // Pages 5 and 6 come from the spread without a file and are blank.
    EXPECT_EQ(SquaresByQuarter(QImage(QString::fromStdString(sheets[1]))), (std::vector<int>{0, 0, 0, 0}));
    const auto after = Contents(folder);
    // This loop finds files that were made or changed, the next one those that are gone; neither
    // would do alone.
    for (const auto &[name, bytes] : after)
      EXPECT_TRUE(before.count(name) && before.at(name) == bytes) << name << " made or changed by the print";
    for (const auto &[name, bytes] : before) EXPECT_TRUE(after.count(name)) << name << " gone after the print";
  });
}

}  // namespace

