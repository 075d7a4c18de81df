/*
 * Drives the export dialog and the work limit dialog through scripted window messages and checks
 * what they show, refuse and hand back. runNcp registers a script for the dialog, runs it modally
 * and cancels it if the script leaves it open, so a refused OK is seen as IDCANCEL. The fixture
 * supplies a temporary folder, a valid record and two recording writers, inside a running test
 * application. Other tests cover the text of the limit, the CMYK decision and the round trip
 * through the stored settings.
 */
#include "app/dialogs/outputncpdlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "app/dialogs/dialogitems.h"
#include "app/dialogs/testsupport/pagedialogtest.h"
#include "app/fileio/testsupport/exportjobs.h"
#include "app/shell/baseapp.h"
#include "common/file/testsupport/uctestfolder.h"
#include "core/documents/qvmain.h"
#include "platform/icc/testsupport/icctestprofiles.h"
#include "platform/win/windriver.h"

namespace outputncpdlg_test {

namespace fs = std::filesystem;

namespace {

// Reading also clears the recorded boxes, so a case in a loop sees just the alerts raised since
// the last call.
std::vector<std::string> ncpBoxes() {
  std::vector<std::string> out;
  for (const WinDriverMessageBox &b : winDriverMessageBoxes()) out.push_back(b.text);
  winDriverClearMessageBoxes();
  return out;
}

// Runs the dialog; the body answers it, and a dialog left open is cancelled.
INT_PTR runNcp(CWOutputNCPDlg &dialog, const std::function<void(HWND)> &body) {
  // An accepted OK has closed the window by the time the body returns, and IsWindow then prevents
  // a stray cancel. Without the cancel, a refused dialog would keep DoModal from returning.
  winDriverOnDialog("#592", [=](HWND d) {
    body(d);
    if (IsWindow(d)) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  const INT_PTR result = dialog.DoModal(nullptr);
  // Scripts are cleared after the run so that this one does not answer a later dialog with the
  // same template.
  winDriverClearDialogScripts();
  return result;
}

// Sent, not posted: validation has finished when this returns, and the IsWindow test in runNcp
// depends on that.
void ncpOk(HWND d) { SendMessageA(d, WM_COMMAND, IDOK, 0); }

}  // namespace

TEST(WorkLimitDialog, TheLimitShowsInWholeAndTenthMegabytes) {
  qvTestProgramTexts();
  // 2,550,000 and 123,456,789 show that the tenth is cut, not rounded: the latter gives 1234 -
  // 1230 = 4. 0 and -5 take the default limit.
  for (const auto &[limit, shown] : {std::pair<int64_t, const char *>{2000000, " 2.0MB "}, {2550000, " 2.5MB "},
                                     {0, " 2.0MB "}, {-5, " 2.0MB "}, {123456789, " 123.4MB "}}) {
    const std::string text = CWOutputLimitWorkDlg::LimitText(limit).GetStr();
    const size_t first = text.find(shown);
    ASSERT_NE(first, std::string::npos) << limit << ": " << text;
    // The loaded text must name the size in two places, so a second search starts just behind the
    // first hit.
    EXPECT_NE(text.find(shown, first + 1), std::string::npos) << "twice: " << text;
  }
}

class PrintReadyExport : public ::testing::Test {
 protected:
  // The body runs in the application with two writers installed.
  void run(const std::function<void()> &body) {
    pagedialogtest::runIn([&](HostApp &) {
      // The order of adding sets the entries of the format box: EPS is 0 and TIFF is 1. The tests
      // below use these numbers. The object has to live until the body has run.
      QvExportPlugIns plugIns;
      plugIns.Add(new QvRecordingWriter(QVFPI_TYPE_WRITE, "EPS", {"eps"}));
      plugIns.Add(new QvRecordingWriter(QVFPI_TYPE_WRITE, "TIFF", {"tif"}));
      body();
    });
  }
  void SetUp() override {
    record.baseFileName = "sea";
    record.selectFolder = UCFilePath(dir.Path().c_str());
    // A size that matches none of the fixed papers, so a width of 100 mm in a result can be traced
    // to paper kind 4.
    settings.m_dstWidth = UCLength(100, 2, 600);
    settings.m_dstHeight = UCLength(150, 2, 600);
  }
  UCTestFolder dir;
  NONCOMEXPORT_INFO record;
  QVWriteSettings settings;
};

TEST_F(PrintReadyExport, EachRefusalKeepsTheDialogOpenWithItsAlert) {
  run([&] {
    // Gives the job folder for the base name sea a file, so that the case in full meets a folder
    // that is not empty.
    fs::create_directories(dir.Path() + "/full/sea");
    std::ofstream(dir.Path() + "/full/sea/old.tif") << "x";
    const std::string name60(60, 'n');
    std::string folder81 = dir.Path() + "/";
    // Pads the path to exactly 81 characters. The temporary path plus its slash must not be longer
    // than that, or the unsigned subtraction would wrap around.
    folder81 += std::string(81 - folder81.size(), 'f');
    std::string folder80 = folder81.substr(0, 80);
    fs::create_directories(folder81);
    // The folder of 80 has to exist, or the question about a missing folder would add a box to a
    // case that expects none.
    fs::create_directories(folder80);
    // The two cases with name60 sit on either side of the length limit: 120 + 81 = 201 is refused
    // and 120 + 80 = 200 is accepted.
    struct Case {
      std::string name, folder;
      const char *says;  // nullptr: accepted
    } cases[] = {
        {"", dir.Path(), "Give a file name"},
        {"\\/:*?\"<>|.", dir.Path(), "Give a file name"},
        {name60, folder81, "too long"},
        {name60, folder80, nullptr},
        {"sea", dir.Path() + "/missing", "does not exist. Create it?"},
        {"sea", dir.Path() + "/full", "already holds files"},
        {"sea", dir.Path(), nullptr},
    };
    for (const Case &c : cases) {
      // Asked to make the missing folder, the person declines.
      if (c.folder.ends_with("/missing")) winDriverAnswerMessageBox("", IDNO);
      CWOutputNCPDlg dialog(settings, record);
      const INT_PTR answer = runNcp(dialog, [&](HWND d) {
        SetDlgItemTextA(d, QV_NCP_BASENAME, c.name.c_str());
        SetDlgItemTextA(d, QV_NCP_FOLDER, c.folder.c_str());
        ncpOk(d);
      });
      const std::vector<std::string> seen = ncpBoxes();
      EXPECT_EQ(answer, c.says ? IDCANCEL : IDOK) << c.name << " in " << c.folder;
      // Guards the access to seen[0] below. Inside a lambda a failed ASSERT leaves just that
      // lambda, which here ends the remaining cases.
      ASSERT_EQ(seen.size(), c.says ? 1u : 0u) << c.name << " in " << c.folder;
      if (c.says) {
        EXPECT_NE(seen[0].find(c.says), std::string::npos) << seen[0];
      } else {
        EXPECT_TRUE(fs::is_directory(c.folder + "/" + c.name)) << "the job folder is made";
      }
    }
  });
}

TEST_F(PrintReadyExport, TheWorkLimitButtonShowsTheApplicationsLimit) {
  run([&] {
    EXPECT_EQ(GetApp()->GetWorkLimit(), 0) << "none after construction";
    for (const auto &[limit, shown] : {std::pair<int64_t, const char *>{0, " 2.0MB "}, {2550000, " 2.5MB "}}) {
      GetApp()->SetWorkLimit(limit);
      std::string text;
      CWOutputNCPDlg dialog(settings, record);
      runNcp(dialog, [&](HWND d) {
        // The inner script is registered before the button is pressed, since the press does not
        // return until the limit dialog has closed. That also keeps the captured references valid.
        winDriverOnDialog("#2558", [&](HWND w) {
          char buffer[1024] = "";
          GetDlgItemTextA(w, QV_WORK_LIMIT_TEXT, buffer, sizeof buffer);
          text = buffer;
          PostMessageA(w, WM_COMMAND, IDOK, 0);
        });
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(QV_NCP_WORK_LIMIT, BN_CLICKED), 0);
      });
      EXPECT_NE(text.find(shown), std::string::npos) << limit << ": " << text;
    }
    // Restores the value asserted at the start, so the limit does not leak out of this test.
    GetApp()->SetWorkLimit(0);
  });
}

// What opens corrected is stored corrected; the file type is the one the format box shows.
TEST_F(PrintReadyExport, ResolutionsPaperAndColourOpenAndComeBackAsTheDialogOffersThem) {
  run([&] {
    const std::string cmyk = dir.Path() + "/cmyk.icc";
    ASSERT_TRUE(icctest::WriteCmyk(cmyk));
    // A usable profile is needed for the m_tiffCmykOutput of 1 expected at the end of the loop.
    QVMain::GetMain()->m_cmykProfile = cmyk.c_str();
    // The inputs include values the dialog does not offer: 700 and 599 dpi come back as 600 and
    // 350, and 300 as 350. Paper 4 is the one case with an enabled width field and the 100 mm from
    // SetUp.
    struct Case {
      double mono, color;
      int32_t paper;
      uint32_t colorMode;
      double monoOut, colorOut;
      int colorEntry, noteShown, widthEnabled;
      double widthMm;
      int formatEntry;  // of the box: EPS, then TIFF
      const char *fileType;
    } cases[] = {
        {600, 300, 2, 3, 600, 350, 4, 0, 0, 182, 0, "EPS"}, {1200, 600, 0, 4, 1200, 600, 2, 1, 0, 257, 1, "TIF"},
        {700, 599, 4, 5, 600, 350, 3, 1, 1, 100, 1, "TIF"}, {600, 350, 1, 0, 600, 350, 0, 0, 0, 210, 0, "EPS"},
    };
    for (const Case &c : cases) {
      NONCOMEXPORT_INFO r = record;
      r.monoResolution = c.mono;
      r.colorResolution = c.color;
      r.sampleMode = c.paper;
      r.colorMode = c.colorMode;
      // The record starts with the format opposite to the one chosen later, so a box that ignored
      // the record, or an OK that ignored the box, would fail.
      r.fileType = c.formatEntry == 0 ? "TIF" : "EPS";
      CWOutputNCPDlg dialog(settings, r);
      int colorEntry = -1, note = -1, widthEnabled = -1, shownFormat = -1;
      ASSERT_EQ(runNcp(dialog,
                       [&](HWND d) {
                         // The opening state is read before choose changes the selection.
                         shownFormat = static_cast<int>(SendDlgItemMessageA(d, QV_NCP_FILETYPE, CB_GETCURSEL, 0, 0));
                         colorEntry = static_cast<int>(SendDlgItemMessageA(d, QV_NCP_COLOR, CB_GETCURSEL, 0, 0));
                         note = IsWindowVisible(GetDlgItem(d, QV_NCP_COLOR_NOTE)) ? 1 : 0;
                         widthEnabled = IsWindowEnabled(GetDlgItem(d, QV_NCP_WIDTH)) ? 1 : 0;
                         pagedialogtest::choose(d, QV_NCP_FILETYPE, c.formatEntry);
                         ncpOk(d);
                       }),
                IDOK)
          << c.mono << " " << c.color;
      // GetResult fills in part of the write settings, so it starts from a copy of the ones the
      // dialog was given.
      QVWriteSettings out = settings;
      NONCOMEXPORT_INFO back;
      dialog.GetResult(out, back);
      EXPECT_EQ(std::tie(back.monoResolution, back.colorResolution), std::tie(c.monoOut, c.colorOut));
      EXPECT_EQ(std::tie(colorEntry, note, widthEnabled), std::tie(c.colorEntry, c.noteShown, c.widthEnabled));
      EXPECT_EQ(back.colorMode, c.colorMode);
      EXPECT_STREQ(back.fileType.GetStr(), c.fileType) << "the format the box shows";
      EXPECT_EQ(shownFormat, c.formatEntry == 0 ? 1 : 0) << "the box opens on the kept format " << r.fileType.GetStr();
      EXPECT_NEAR(out.m_dstWidth.GetAs(2), c.widthMm, 0.01) << c.paper;
      EXPECT_EQ(out.m_dstResolution, c.monoOut);
      EXPECT_EQ(out.m_sizeBase, 2);
      EXPECT_EQ(std::tie(out.m_details.m_area, out.m_details.m_tiffCmykOutput, out.m_details.m_finish),
                std::make_tuple(2u, 1, 1));
    }
  });
}

TEST_F(PrintReadyExport, ColourPagesGoOutInCmykOnlyWithACmykProfileToConvertBy) {
  run([&] {
    const std::string cmyk = dir.Path() + "/cmyk.icc";
    ASSERT_TRUE(icctest::WriteCmyk(cmyk));
    // Each profile but the last fails a different condition: an empty path, a folder, and a file
    // that does not exist.
    const struct {
      std::string profile;
      int32_t cmykOutput;
    } cases[] = {{"", 0}, {dir.Path(), 0}, {dir.Path() + "/gone.icc", 0}, {cmyk, 1}};
    for (const auto &c : cases) {
      QVMain::GetMain()->m_cmykProfile = c.profile.c_str();
      CWOutputNCPDlg dialog(settings, record);
      // The same job folder is accepted in each round: the first one makes it, and it stays empty
      // because no export runs.
      ASSERT_EQ(runNcp(dialog, ncpOk), IDOK) << c.profile;
      QVWriteSettings out = settings;
      NONCOMEXPORT_INFO back;
      dialog.GetResult(out, back);
      EXPECT_EQ(out.m_details.m_tiffCmykOutput, c.cmykOutput) << c.profile;
    }
  });
}

TEST_F(PrintReadyExport, TheChoicesGoIntoTheDetailsAndTheSectionIsReadBack) {
  run([&] {
    // With crop marks and nombre both off at the start, an m_paper of 1 can come only from the
    // click on the crop marks.
    record.outputTombow = 0;
    settings.m_details.m_nombre = 0;
    CWOutputNCPDlg dialog(settings, record);
    ASSERT_EQ(runNcp(dialog,
                     [&](HWND d) {
                       pagedialogtest::click(d, QV_NCP_CROP_MARKS);
                       CheckDlgItem(d, QV_NCP_TONE, 1);
                       CheckDlgItem(d, QV_NCP_DRAFT, 0);
                       SetDlgItemTextA(d, QV_NCP_COMMENT, "for the printer");
                       // Entry 1 stands for colour mode 2, which the checks on back and read
                       // expect.
                       pagedialogtest::choose(d, QV_NCP_COLOR, 1);
                       ncpOk(d);
                     }),
              IDOK);
    QVWriteSettings out = settings;
    NONCOMEXPORT_INFO back;
    dialog.GetResult(out, back);
    EXPECT_EQ(std::tie(out.m_details.m_tombow, out.m_details.m_paper, out.m_details.m_tone, out.m_details.m_draft),
              std::make_tuple(1, 1, 1, 0));
    EXPECT_EQ(back.colorMode, 2u);
    EXPECT_STREQ(back.comment.GetStr(), "for the printer");
    SaveNCPExportSettings(back, out.m_details);

    NONCOMEXPORT_INFO read;
    // Set away from the expected value, so that the comparison below proves the load replaced it.
    read.sampleMode = 0;
    QVOutputDetails details;
    LoadNCPExportSettings(read, details);
    // The colour resolution is 350 although a fresh record has 300: the dialog corrected it on
    // opening, and the corrected value was stored.
    EXPECT_EQ(std::tie(read.sampleMode, read.colorMode, read.outputTombow, read.colorResolution),
              std::make_tuple(back.sampleMode, 2u, 1, 350.0));
    EXPECT_STREQ(read.baseFileName.GetStr(), "sea");
    EXPECT_STREQ(read.comment.GetStr(), "") << "the comment is not kept";
    // The flag arrives through the details, which store it separately from the record's
    // outputTombow.
    EXPECT_EQ(details.m_tombow, 1);
  });
}

// Nothing stored: every field takes its default, whatever the record held.
TEST(PrintReadySettings, NothingStoredGivesTheDefaults) {
  pagedialogtest::runIn([](HostApp &) {
    NONCOMEXPORT_INFO r;
    // Values unlike the defaults, so a load that returned early without resetting the record would
    // be noticed.
    r.sampleMode = 0;
    r.fileType = "EPS";
    r.colorResolution = 600;
    QVOutputDetails details;
    LoadNCPExportSettings(r, details);
    EXPECT_EQ(std::tie(r.sampleMode, r.checkOther, r.colorMode, r.outputTombow), std::make_tuple(2, 1, 3u, 0));
    // 300 is the record's own default, though the dialog offers 350 and 600; it turns into 350
    // once a dialog opens on it.
    EXPECT_EQ(std::tie(r.monoResolution, r.colorResolution), std::make_tuple(600.0, 300.0));
    EXPECT_STREQ(r.fileType.GetStr(), "TIF");
    EXPECT_NEAR(r.ditch.GetAs(2), 5.0, 1e-9);
  });
}

}  // namespace outputncpdlg_test
