// The export dialog on a virtual X server in a running application: the writers listed, a story's page
// range typed and the format chosen with the keyboard; then the output colours and the Photoshop options.
// The print settings, the print-ready export and its work limit after them; the print settings and the
// export over a page window, whose page the export's preview draws in colour and in monochrome.
// Their faces compared with their golden pictures drawn with the fixture font. Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/commands/commandfactory.h"
#include "app/commands/commandtable.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/dialogs/dialogitems.h"
#include "app/dialogs/outputcommonctrl.h"
#include "app/dialogs/outputdetailsdlg.h"
#include "app/dialogs/outputformatdlgs.h"
#include "app/dialogs/outputncpdlg.h"
#include "app/dialogs/outputpicturedlg.h"
#include "app/dialogs/printpicturedlg.h"
#include "app/dialogs/testsupport/outputsettingstest.h"
#include "app/dialogs/testsupport/dialogshot.h"
#include "app/dialogs/testsupport/pagedialogtest.h"
#include "app/fileio/testsupport/exportjobs.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagewindow.h"
#include "app/windows/testsupport/storytest.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerkind.h"
#include "platform/win/wincommdlg.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace outputdialogsshot_test {

using namespace pagedialogtest;

TEST(OutputDialogsOnScreen, TheExportDialogIsDrivenAndCaptured) {
  QvTestXServer x;
  if (!DialogShotScreen(x, 800, 600)) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();

  runIn([](HostApp &) {
    QvExportPlugIns plugIns;
    plugIns.Add(new QvRecordingWriter(QVFPI_TYPE_WRITE, "EPS", {"eps"}));
    plugIns.Add(new QvRecordingWriter(QVFPI_TYPE_WRITE, "TIFF", {"tif"}));
    QVWriteSettings settings = qvOutputTestSettings();
    EXPORTFILE_INFO job;
    job.baseName = "chapter";
    // A folder of every machine, so that the picture does not follow the test's home.
    job.outputFolder = UCFilePath("/usr");
    job.firstPage = job.fromPage = 1;
    job.lastPage = job.toPage = 8;
    CWOutputPictureDlg dialog(settings, job, nullptr, 0, 0);
    std::string chosen;
    EXPECT_EQ(DialogShotRun(dialog, "#477",
                            [&](HWND d) {
                              DialogShotType(d, GetDlgItem(d, QV_OUTPUT_FIRST), "2");
                              DialogShotType(d, GetDlgItem(d, QV_OUTPUT_LAST), "5");
                              DialogShotClick(d, GetDlgItem(d, QV_OUTPUT_BASENAME));
                              SetFocus(GetDlgItem(d, QV_OUTPUT_FORMAT));
                              DialogShotPump(d);
                              SendMessageA(GetDlgItem(d, QV_OUTPUT_FORMAT), WM_CHAR, 't', 0);
                              DialogShotPump(d);
                              chosen = DlgItemText(d, QV_OUTPUT_FORMAT).GetStr();
                              DialogShotCompare(d, "export_image");
                            }),
              IDCANCEL);
    EXPECT_EQ(chosen, "TIFF");

    // The colour details of the print form, with its CMYK box, and the Photoshop options with the layers kept.
    QVOutputDetails details;
    details.m_textColor = 5;
    details.m_tiffCmykOutput = 1;
    CWOutputColorDetailsDlg colors(&details, nullptr, 1);
    EXPECT_EQ(DialogShotRun(colors, "#407", [&](HWND d) { DialogShotCompare(d, "output_colours"); }), IDCANCEL);
    CWOutputPhotoshopDlg photoshop;
    photoshop.m_details.m_mergeLayer = 0;
    photoshop.m_details.m_useLayerSet = 1;
    EXPECT_EQ(DialogShotRun(photoshop, "#1107", [&](HWND d) { DialogShotCompare(d, "photoshop_options"); }), IDCANCEL);

    // The print settings of a page, "Fit to the paper" chosen: splitting goes off; then the print-ready
    // export with its colour note and the work limit it opens.
    QVPrintSettings print;
    print.m_srcKind = 1;
    print.m_details.m_dimension = 1;
    print.m_details.m_area = 0;
    CWPrintPictureDlg printDialog;
    printDialog.Prepare(print, nullptr);
    int splitEnabled = -1;
    EXPECT_EQ(DialogShotRun(printDialog, "#2557",
                            [&](HWND d) {
                              choose(d, QV_PRINTPICTURE_SIZE, 1);
                              DialogShotPump(d);
                              splitEnabled = IsWindowEnabled(GetDlgItem(d, QV_PRINTPICTURE_SPLIT)) ? 1 : 0;
                              DialogShotCompare(d, "print_settings");
                            }),
              IDCANCEL);
    EXPECT_EQ(splitEnabled, 0);

    // Over a page window: the print settings run by the print command, the layout shown on its page view.
    winDriverSetPrinters({{"studio", true}});
    {
      QvTestStory story({1}, 0);
      story.Page(story.doc->GetLayer(0));
      auto *w = new CPageWindowObject;
      ASSERT_EQ(w->OpenStory(story.Save()), 1);
      w->OpenStoryPage(w->GetStoryDocHandler()->GetStoryDocument()->GetLayer(0), 0, 1);
      w->SetViewMode(1);
      CCommandTable table;
      std::unique_ptr<CCommandBase> settingsCommand(CreateCommand(40061));
      COMMAND_CONTEXT context{&table, nullptr, w, GetActivePageWindow()};
      int layoutShown = -1;
      DialogShotScript("#2557", [&](HWND d) {
        // Met while the modeless dialog is being made, before it shows itself.
        ShowWindow(d, SW_SHOW);
        CPageEditView *view = w->GetPageView();
        layoutShown = view ? view->IsShowPrintControl() : 0;
        // The view alone: the window's panes show the time the page was made.
        if (view) DialogShotCompare(d, "print_over_page", *view);
        DialogShotCompare(d, "print_over_page_dialog");
      });
      EXPECT_EQ(settingsCommand->Execute(&context), COMMAND_CANCELLED);
      EXPECT_EQ(layoutShown, 1);
      w->DeleteWindow();
    }
    winDriverClearPrinters();

    // Over a page window: the export command's dialog with the preview on, the page drawn in colour and
    // then in monochrome as the export would write it; Cancel gives the page back.
    {
      QvTestStory story({1}, 0);
      story.Page(story.doc->GetLayer(0));
      auto *w = new CPageWindowObject;
      ASSERT_EQ(w->OpenStory(story.Save()), 1);
      w->OpenStoryPage(w->GetStoryDocHandler()->GetStoryDocument()->GetLayer(0), 0, 1);
      w->SetViewMode(1);
      CPageEditView *view = w->GetPageView();
      ASSERT_TRUE(view && view->GetPageDocument());
      QVPageDocument *page = view->GetPageDocument();
      const double resolution = page->GetPageInfo()->GetBaseResolution();
      const int width = page->GetPageInfo()->GetWidth().GetAsPixel(resolution);
      const int height = page->GetPageInfo()->GetHeight().GetAsPixel(resolution);
      QVLayer *colour = page->CreateNewLayer(width, height, 32, resolution, "colour", QVKIND_RASTER_V3, 1);
      page->InsertLayer(colour, -1, 1);
      {
        UCVOffscreen *image = colour->GetOffscreenImage();
        UCVOffscreenAutoLock lock(image, 1);
        image->RectFill(UCRect(width / 4, height / 4, width * 3 / 4, height / 2), 0, 0xFFD02818);
        image->RectFill(UCRect(width / 4, height / 2, width * 3 / 4, height * 3 / 4), 0, 0xFF1850C8);
      }
      CCommandTable table;
      std::unique_ptr<CCommandBase> exportCommand(CreateCommand(40051));
      COMMAND_CONTEXT context{&table, nullptr, w, GetActivePageWindow()};
      int modeColour = -1, modeMono = -1;
      DialogShotScript("#477", [&](HWND d) {
        ShowWindow(d, SW_SHOW);
        // A folder of every machine, and the dialog moved off the page while the view is taken.
        SetDlgItemTextA(d, QV_OUTPUT_FOLDER, "/usr");
        RECT viewRect;
        GetWindowRect(*view, &viewRect);
        SetWindowPos(d, nullptr, viewRect.right, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        if (!IsDlgButtonChecked(d, QV_OUTPUT_PREVIEW)) click(d, QV_OUTPUT_PREVIEW);
        const auto shoot = [&](int entry, const char *name, int &mode) {
          HWND list = ucwFindDlgItem(d, QV_OUTPUT_COLOR_LIST);
          SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
          SendMessageA(GetParent(list), WM_COMMAND, MAKEWPARAM(QV_OUTPUT_COLOR_LIST, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(list));
          DialogShotPump(d);
          mode = view->GetOutputPreviewMode();
          // Every block drawn before the view is taken.
          for (int pass = 0; pass < 2; ++pass) {
            view->Update(PAGEVIEW_IMMEDIATE, nullptr);
            DialogShotPump(d);
          }
          DialogShotCompare(d, name, *view);
        };
        shoot(3, "export_preview_colour", modeColour);
        shoot(1, "export_preview_mono", modeMono);
        SetWindowPos(d, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        DialogShotCompare(d, "export_over_page_dialog");
      });
      EXPECT_EQ(exportCommand->Execute(&context), COMMAND_CANCELLED);
      EXPECT_EQ(modeColour, 0x102);
      EXPECT_EQ(modeMono, 0x102);
      EXPECT_EQ(view->GetOutputPreviewMode(), 0);
      w->DeleteWindow();
    }

    NONCOMEXPORT_INFO record;
    record.baseFileName = "chapter";
    record.selectFolder = UCFilePath("/usr");
    record.colorMode = 4;
    CWOutputNCPDlg ready(QVWriteSettings(), record);
    EXPECT_EQ(DialogShotRun(ready, "#592",
                            [&](HWND d) {
                              DialogShotCompare(d, "print_ready_export");
                              winDriverOnDialog("#2558", [](HWND limit) {
                                DialogShotCompare(limit, "work_limit");
                                PostMessageA(limit, WM_COMMAND, IDOK, 0);
                              });
                              DialogShotClick(d, GetDlgItem(d, QV_NCP_WORK_LIMIT));
                              DialogShotPump(d);
                            }),
              IDCANCEL);
  });
}

}  // namespace outputdialogsshot_test
