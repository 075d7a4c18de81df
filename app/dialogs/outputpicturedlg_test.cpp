/*
 * Exercises the folder and file checks made before an export and the dialog that gathers the
 * export's choices. A typical test lays out files in a temporary folder, queues the answers for
 * the message boxes it expects, runs the check or the dialog, and compares the result and the
 * recorded box texts. Answers have to be queued before the call, and reading the boxes empties the
 * record, so a count covers just the calls since the last look. The dialog tests build on the
 * folder fixture and add writers, settings and a three-page job, while a scripted body plays the
 * person at the open window.
 */
#include "app/dialogs/outputpicturedlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "app/dialogs/dialogitems.h"
#include "app/dialogs/testsupport/outputsettingstest.h"
#include "app/dialogs/testsupport/pagedialogtest.h"
#include "app/fileio/testsupport/exportjobs.h"
#include "app/windows/testsupport/storytest.h"
#include "common/file/testsupport/uctestfolder.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "platform/win/windriver.h"

namespace outputpicturedlg_test {

namespace fs = std::filesystem;

namespace {

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// is complete on disk before the next check looks at it. An existing file is truncated.
void touch(const std::string &path, const char *text = "") { std::ofstream(path) << text; }

// Directory iteration has no specified order, so the names are sorted to make the result
// comparable with a literal list. Sub-folders and dot files are included, but nothing below the
// first level.
std::vector<std::string> entries(const std::string &folder) {
  std::vector<std::string> out;
  for (const auto &e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

class OutputFolderChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    qvTestProgramTexts();
    // The driver's record of boxes outlives a single test, so it is emptied here; otherwise boxes
    // of an earlier test would be counted in this one.
    winDriverClearMessageBoxes();
  }
  // The texts of the boxes shown since the last look.
  static std::vector<std::string> boxes() {
    std::vector<std::string> out;
    for (const WinDriverMessageBox &b : winDriverMessageBoxes()) out.push_back(b.text);
    winDriverClearMessageBoxes();
    return out;
  }
  std::string folder() const { return dir.Path(); }

  // Members are built in this order and destroyed in reverse, so the temporary folder goes away
  // while main still exists.
  QVTestMain main;
  UCTestFolder dir;
};

// A folder that is not there is offered to be made: No keeps the export back, Yes makes it and the
// export goes on; one that cannot be made is told by name.
TEST_F(OutputFolderChecks, AMissingFolderIsMadeAfterAskingOrRefusedByName) {
  // A plain file stands where the blocked path needs a folder, so "plain/inside" cannot be made
  // even after a Yes.
  touch(folder() + "/plain");
  const std::string missing = folder() + "/out/deeper", blocked = folder() + "/plain/inside";
  struct Case {
    std::string path;
    int answer;
    int result;
    // The number of boxes expected: the question alone, or the question followed by the failure
    // message. The order of the rows matters, because the No for the missing folder has to come
    // before the Yes that makes it; afterwards there would be nothing to ask.
    size_t told;
  } cases[] = {{missing, IDNO, 0, 1}, {blocked, IDYES, 0, 2}, {missing, IDYES, 1, 1}};
  for (const Case &c : cases) {
    winDriverAnswerMessageBox("", c.answer);
    EXPECT_EQ(CheckOutputFiles(c.path.c_str(), "pic", 1, 3, "tif", nullptr), c.result) << c.path;
    const std::vector<std::string> seen = boxes();
    ASSERT_EQ(seen.size(), c.told) << c.path;
    // The last box is the one that must name the path: the failure message for the blocked folder,
    // the question for the other rows.
    EXPECT_NE(seen.back().find(c.path), std::string::npos) << seen.back();
  }
  // Neither "out" nor "out/deeper" existed, so this also shows that the parent folders are made
  // along with the last one.
  EXPECT_TRUE(std::filesystem::is_directory(missing));
  const std::string job = folder() + "/job";
  winDriverAnswerMessageBox("", IDYES);
  EXPECT_EQ(CheckOutputFolder(job.c_str(), 0, nullptr), 1);
  EXPECT_TRUE(std::filesystem::is_directory(job));
}

TEST_F(OutputFolderChecks, AFolderThatCannotTakeTheExportIsRefusedWithItsReason) {
  touch(folder() + "/plain");
  const std::string missing = folder() + "/missing", file = folder() + "/plain";
  // The rows are an empty text, a folder that does not exist, the root folder and a plain file.
  // Both checks run on each of them, which is why the missing folder needs two queued answers.
  for (const auto &[text, says] :
       {std::tuple{std::string(), "Give the folder"}, std::tuple{missing, "does not exist. Create it?"},
        std::tuple{std::string("/"), "cannot be used"}, std::tuple{file, "cannot be used"}}) {
    // Asked by each check, the person declines.
    for (int i = 0; text == missing && i < 2; ++i) winDriverAnswerMessageBox("", IDNO);
    EXPECT_EQ(CheckOutputFiles(text.c_str(), "pic", 1, 3, "tif", nullptr), 0) << text;
    EXPECT_EQ(CheckOutputFolder(text.c_str(), 0, nullptr), 0) << text;
    const std::vector<std::string> seen = boxes();
    ASSERT_EQ(seen.size(), 2u) << text;
    EXPECT_NE(seen[0].find(says), std::string::npos) << seen[0];
    // Comparing the two texts ties CheckOutputFiles and CheckOutputFolder to the same wording for
    // the same fault; a change to the message of one has to be made in the other too.
    EXPECT_EQ(seen[0], seen[1]);
  }
}

// A file of the range asks once; a PDF is one file, so only its plain name counts.
TEST_F(OutputFolderChecks, AFileTheExportWouldReplaceAsksOnceAndTheAnswerDecides) {
  // Page files are named from the base name, the page as four digits and the extension. For pages
  // 1 to 3, pic0002.tif is therefore in the way and pic0004.tif is not, while pic.tif without a
  // number asks as well. The row with "PDF" in capitals shows that the rule for one file does not
  // depend on the case of the extension.
  struct Case {
    const char *existing, *extension;
    int asked, answer, result;
  } cases[] = {
      {"pic0002.tif", "tif", 1, IDYES, 1}, {"pic0002.tif", "tif", 1, IDNO, 0}, {"pic.tif", "tif", 1, IDNO, 0},
      {"pic0004.tif", "tif", 0, 0, 1},     {"pic0001.pdf", "PDF", 0, 0, 1},    {"pic.pdf", "pdf", 1, IDNO, 0},
      {"other.tif", "tif", 0, 0, 1},
  };
  for (const Case &c : cases) {
    // A folder for each row, so that a file left by one row cannot raise the question in the next.
    UCTestFolder here;
    touch(here.Path() + "/" + c.existing);
    // This begins with the full name of page 3 but goes on after the extension, so a check that
    // compared just the start of the name would ask wrongly.
    touch(here.Path() + "/pic0003.tif.bak");
    fs::create_directory(here.Path() + "/pic0001.tif");  // a folder of that name is no file
    // An answer is queued just where a question is expected; an unused one could otherwise be
    // taken by a box of a later row. The zero answers in the table are therefore not used.
    if (c.asked) winDriverAnswerMessageBox("Overwrite", c.answer);
    EXPECT_EQ(CheckOutputFiles(here.Path().c_str(), "pic", 1, 3, c.extension, nullptr), c.result) << c.existing;
    EXPECT_EQ(boxes().size(), static_cast<size_t>(c.asked)) << c.existing;
  }
}

// The write test probes with a name of its own: a user's file of any name is left as it was, and the folder
// holds nothing new afterwards.
TEST_F(OutputFolderChecks, TheWriteTestLeavesTheFolderAsItWas) {
  touch(folder() + "/test.tmp", "the user's");
  EXPECT_EQ(CheckOutputFiles(folder().c_str(), "pic", 1, 2, "tif", nullptr), 1);
  // Comparing the whole listing catches a probe file left behind under whatever name; the content
  // read below catches one that was written over the user's file.
  EXPECT_EQ(entries(folder()), std::vector<std::string>{"test.tmp"});
  std::ifstream in(folder() + "/test.tmp");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's");
  EXPECT_TRUE(boxes().empty());
}

// A folder of the process table: it holds only sub-folders and takes no file, not even the superuser's.
TEST_F(OutputFolderChecks, AFolderThatTakesNoFileIsRefused) {
  const std::string locked = "/proc/self/task";
  EXPECT_EQ(CheckOutputFiles(locked.c_str(), "pic", 1, 1, "tif", nullptr), 0);
  EXPECT_EQ(CheckOutputFolder(locked.c_str(), 0, nullptr), 0);
  const std::vector<std::string> seen = boxes();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[0].find("cannot be written"), std::string::npos) << seen[0];
}

// The print-ready job folder must be empty of visible files; sub-folders and hidden entries do not count.
TEST_F(OutputFolderChecks, TheJobFolderMustHoldNoVisibleFile) {
  // The same folder is checked twice: first with entries that do not count, then with one visible
  // file added, so the refusal can come from page.tif alone.
  fs::create_directory(folder() + "/sub");
  touch(folder() + "/.hidden");
  EXPECT_EQ(CheckOutputFolder(folder().c_str(), 0, nullptr), 1);
  EXPECT_TRUE(boxes().empty());
  touch(folder() + "/page.tif");
  EXPECT_EQ(CheckOutputFolder(folder().c_str(), 0, nullptr), 0);
  const std::vector<std::string> seen = boxes();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].find("already holds files"), std::string::npos) << seen[0];
}

TEST(OutputFormats, OnlyFormatsWithOptionsEnableTheOptionsButton) {
  // "jpeg" in small letters is recognised, so the caption is compared without regard to case. For
  // TIFF the colour decides, with 2 giving options and 0 and 1 none, while EPS and PNG have none
  // even with 2.
  for (const auto &[caption, color, has] :
       {std::tuple{"Photoshop", 0u, 1}, std::tuple{"jpeg", 1u, 1}, std::tuple{"PDF", 0u, 1}, std::tuple{"TIFF", 2u, 1},
        std::tuple{"tiff", 1u, 0}, std::tuple{"TIFF", 0u, 0}, std::tuple{"EPS", 2u, 0}, std::tuple{"PNG", 2u, 0}})
    EXPECT_EQ(CWOutputPictureDlg::HasFormatOptions(caption, color), has) << caption << " " << color;
}

// ---- the export dialog ------------------------------------------------------------------------------------

class PictureOutputDialog : public OutputFolderChecks {
 protected:
  // The base fixture's members exist by now, so folder() can be used, although SetUp has not run
  // yet. The reader stands between the two writers on purpose of the indexes: TIFF is the third
  // plug-in but entry 1 of the dialog's list.
  PictureOutputDialog() {
    plugIns.Add(new QvRecordingWriter(QVFPI_TYPE_WRITE, "EPS", {"eps"}));
    plugIns.Add(new QvRecordingWriter(QVFPI_TYPE_READ, "Reader", {"rd"}));
    plugIns.Add(new QvRecordingWriter(QVFPI_TYPE_WRITE, "TIFF", {"tif", "tiff"}));
    job.baseName = "pic";
    job.outputFolder = UCFilePath(folder().c_str());
    job.firstPage = job.fromPage = 1;
    job.lastPage = job.toPage = 3;
  }
  // Runs the dialog over a three-page story; the body answers it, and a dialog left open is cancelled.
  int run(CWOutputPictureDlg &dialog, std::function<void(HWND)> body) {
    // The script runs once the dialog is up. A refused OK leaves the window alive, and without the
    // posted cancel the modal loop would not end; posting lets the body return before the cancel
    // is handled. IDCANCEL from a body that pressed OK thus means that OK was refused.
    winDriverOnDialog("#477", [=](HWND d) {
      body(d);
      if (IsWindow(d)) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    const int result = static_cast<int>(dialog.DoModal(nullptr));
    // The script holds the body, whose captures refer to locals of the calling test, so it must
    // not stay registered after that test has gone on.
    winDriverClearDialogScripts();
    return result;
  }
  static void ok(HWND d) { SendMessageA(d, WM_COMMAND, IDOK, 0); }
  static void choose(HWND d, int index) {
    // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE that a person's choice would
    // cause is sent by hand.
    SendDlgItemMessageA(d, QV_OUTPUT_FORMAT, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(QV_OUTPUT_FORMAT, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(d, QV_OUTPUT_FORMAT)));
  }
  static void pages(HWND d, int first, int last) {
    // Both buttons are set explicitly, so that exactly one of the two choices is on when OK reads
    // them.
    CheckDlgItem(d, QV_OUTPUT_ALL_PAGES, 0);
    CheckDlgItem(d, QV_OUTPUT_PAGE_RANGE, 1);
    SetDlgItemTextA(d, QV_OUTPUT_FIRST, std::to_string(first).c_str());
    SetDlgItemTextA(d, QV_OUTPUT_LAST, std::to_string(last).c_str());
  }

  QvExportPlugIns plugIns;
  QVWriteSettings settings = qvOutputTestSettings();
  EXPORTFILE_INFO job;
};

TEST_F(PictureOutputDialog, TheWritersAreListedAndTheChosenOnesExtensionAndPagesComeBack) {
  CWOutputPictureDlg dialog(settings, job, nullptr, 0, 0);
  std::vector<std::string> listed;
  int optionsOnTiff = -1;
  ASSERT_EQ(run(dialog,
                [&](HWND d) {
                  // Each turn reads the current entry and then selects the next, starting from the
                  // one the dialog opened with. With two writers the last turn selects entry 2,
                  // which does not exist and leaves no selection, so entry 1 is chosen again
                  // before the button is looked at.
                  for (int i = 0; i < SendDlgItemMessageA(d, QV_OUTPUT_FORMAT, CB_GETCOUNT, 0, 0); ++i)
                    listed.push_back(DlgItemText(d, QV_OUTPUT_FORMAT).GetStr()), choose(d, i + 1);
                  choose(d, 1);
                  optionsOnTiff = IsWindowEnabled(GetDlgItem(d, QV_OUTPUT_OPTIONS)) ? 1 : 0;
                  pages(d, 2, 3);
                  ok(d);
                }),
            IDOK);
  // "Reader" is missing from the list because it is registered for reading, not writing.
  EXPECT_EQ(listed, (std::vector<std::string>{"EPS", "TIFF"}));
  EXPECT_EQ(optionsOnTiff, 0) << "TIFF has options only in colour";
  QVWriteSettings out;
  EXPORTFILE_INFO result;
  dialog.GetResult(out, result);
  // The result carries an extension and not the caption "TIFF"; of the writer's two extensions it
  // is the first.
  EXPECT_STREQ(result.formatName.GetStr(), "tif");
  EXPECT_STREQ(result.baseName.GetStr(), "pic");
  EXPECT_EQ(std::tie(result.allPages, result.fromPage, result.toPage, result.openFolderFlag, result.optionFlag),
            std::make_tuple(0, 2, 3, 1, 0));
  EXPECT_TRUE(boxes().empty());
}

// Every refusal keeps the dialog open with one alert; the emptied name is shown before it is refused.
TEST_F(PictureOutputDialog, EachRefusalKeepsTheDialogOpenWithItsAlert) {
  const std::string missing = folder() + "/missing";
  // A row has one fault and is otherwise valid, so its single alert can be tied to that fault. The
  // story has pages 1 to 3, hence 0 is too low, 4 is too high and 3 to 2 runs backwards. "?*"
  // consists of characters a file name may not hold, and nothing is left of it.
  struct Case {
    const char *name;
    int first, last;
    std::string folderText;
    const char *says, *nameShown;
  } cases[] = {
      {"", 1, 3, folder(), "Give a file name", ""},    {"?*", 1, 3, folder(), "Give a file name", ""},
      {"pic", 0, 3, folder(), "page range", "pic"},    {"pic", 1, 4, folder(), "page range", "pic"},
      {"pic", 3, 2, folder(), "page range", "pic"},    {"pic", 1, 3, "", "Give the folder", "pic"},
      {"pic", 1, 3, missing, "does not exist. Create it?", "pic"},
  };
  for (const Case &c : cases) {
    // Asked to make the missing folder, the person declines.
    if (c.folderText == missing) winDriverAnswerMessageBox("", IDNO);
    CWOutputPictureDlg dialog(settings, job, nullptr, 0, 0);
    std::string shown;
    EXPECT_EQ(run(dialog,
                  [&](HWND d) {
                    SetDlgItemTextA(d, QV_OUTPUT_BASENAME, c.name);
                    SetDlgItemTextA(d, QV_OUTPUT_FOLDER, c.folderText.c_str());
                    pages(d, c.first, c.last);
                    ok(d);
                    // Read after OK but before the cancel, while the refused dialog still stands,
                    // so it shows what OK made of the name.
                    shown = DlgItemText(d, QV_OUTPUT_BASENAME).GetStr();
                  }),
              IDCANCEL)
        << c.name << " " << c.first << "-" << c.last << " " << c.folderText;
    const std::vector<std::string> seen = boxes();
    ASSERT_EQ(seen.size(), 1u) << c.name << " " << c.first << "-" << c.last;
    EXPECT_NE(seen[0].find(c.says), std::string::npos) << seen[0];
    EXPECT_EQ(shown, c.nameShown);
  }
}

// The folder text and twice the name may take 200 bytes.
TEST_F(PictureOutputDialog, TheFolderAndTwiceTheNameMayTakeTwoHundredBytes) {
  // Twice 26 is 52, so a folder text of 148 bytes comes to exactly 200 and passes, while 149 comes
  // to 201 and is refused.
  const std::string name(26, 'n');
  for (const auto &[length, result] : {std::pair{148, IDOK}, std::pair{149, IDCANCEL}}) {
    std::string deep = folder() + "/";
    // The last path part is padded so that the whole text has the wanted length. This needs a
    // temporary folder path shorter than that length, since the subtraction is unsigned.
    deep += std::string(static_cast<size_t>(length) - deep.size(), 'f');
    // The folder has to exist, or the question about making it would be counted along with the
    // length alert.
    fs::create_directories(deep);
    CWOutputPictureDlg dialog(settings, job, nullptr, 0, 0);
    EXPECT_EQ(run(dialog,
                  [&](HWND d) {
                    SetDlgItemTextA(d, QV_OUTPUT_BASENAME, name.c_str());
                    SetDlgItemTextA(d, QV_OUTPUT_FOLDER, deep.c_str());
                    ok(d);
                  }),
              result)
        << length;
    const std::vector<std::string> seen = boxes();
    ASSERT_EQ(seen.size(), result == IDOK ? 0u : 1u) << length;
    if (!seen.empty()) {
      EXPECT_NE(seen[0].find("too long"), std::string::npos) << seen[0];
    }
  }
}

// All pages export the story's whole range; the selection as output area writes the first page only.
TEST_F(PictureOutputDialog, AllPagesAndTheSelectionAreaSetTheRangeWrittenWhateverTheFieldsSay) {
  // The fields say 1 to 3 and the job starts at page 2. Area 2 with all pages still gives 1 to 3,
  // the story's range; area 3 gives 2 to 2, so the page written is the job's fromPage and not the
  // story's first. The lambda copies "all" by name because C++17 does not let it capture a
  // structured binding directly.
  for (const auto &[area, all, from, to] : {std::tuple{2u, 1, 1, 3}, std::tuple{3u, 0, 2, 2}}) {
    settings.m_details.m_area = area;
    settings.m_selection = area == 3;
    job.fromPage = 2;
    CWOutputPictureDlg dialog(settings, job, nullptr, 0, 0);
    ASSERT_EQ(run(dialog,
                  [&, all = all](HWND d) {
                    pages(d, 1, 3);
                    // pages() has just switched to the page range, so both buttons are turned back
                    // here.
                    if (all) CheckDlgItem(d, QV_OUTPUT_ALL_PAGES, 1), CheckDlgItem(d, QV_OUTPUT_PAGE_RANGE, 0);
                    ok(d);
                  }),
              IDOK);
    QVWriteSettings out;
    EXPORTFILE_INFO result;
    dialog.GetResult(out, result);
    EXPECT_EQ(std::tie(result.allPages, result.fromPage, result.toPage), std::make_tuple(all, from, to)) << area;
  }
}

// A single page has no page group, and its range is the one handed in.
TEST_F(PictureOutputDialog, ASinglePageHidesThePageGroup) {
  settings.m_singlePage = settings.m_srcKind = 1;
  job.firstPage = job.fromPage = 1;
  job.lastPage = job.toPage = 2;
  CWOutputPictureDlg dialog(settings, job, nullptr, 0, 0);
  // Starts at -1 so that a body that never ran fails the comparison with 0 instead of passing as
  // "nothing visible".
  int visible = -1;
  ASSERT_EQ(run(dialog,
                [&](HWND d) {
                  visible = 0;
                  for (int id : std::vector<int>{QV_OUTPUT_ALL_PAGES, QV_OUTPUT_PAGE_RANGE, QV_OUTPUT_FIRST,
                                                 QV_OUTPUT_LAST, 11014})
                    visible += IsWindowVisible(GetDlgItem(d, id)) ? 1 : 0;
                  ok(d);
                }),
            IDOK);
  EXPECT_EQ(visible, 0);
  QVWriteSettings out;
  EXPORTFILE_INFO result;
  dialog.GetResult(out, result);
  EXPECT_EQ(std::tie(result.fromPage, result.toPage), std::make_tuple(1, 2));
}

// A story of one page leaves only "all pages".
TEST_F(PictureOutputDialog, AOnePageStoryDisablesTheRangeChoice) {
  job.firstPage = job.fromPage = job.lastPage = job.toPage = 1;
  job.allPages = 1;
  CWOutputPictureDlg dialog(settings, job, nullptr, 0, 0);
  std::vector<int> enabled;
  // OK is not pressed here; run() cancels the dialog, and the states collected before that are
  // what counts.
  run(dialog, [&](HWND d) {
    for (int id : std::vector<int>{QV_OUTPUT_ALL_PAGES, QV_OUTPUT_PAGE_RANGE, QV_OUTPUT_FIRST, QV_OUTPUT_LAST})
      enabled.push_back(IsWindowEnabled(GetDlgItem(d, id)) ? 1 : 0);
  });
  EXPECT_EQ(enabled, (std::vector<int>{1, 0, 0, 0}));
}


// A confirmed export is remembered: the next dialog opens with its name (only where none is handed in),
// folder, writer and size values, but keeps the command's choice between pixels and lengths.
TEST(PictureOutputSettings, AConfirmedExportIsSavedAndReadBack) {
  pagedialogtest::runIn([](HostApp &) {
    QvExportPlugIns plugIns;
    plugIns.Add(new QvRecordingWriter(QVFPI_TYPE_WRITE, "EPS", {"eps"}));
    plugIns.Add(new QvRecordingWriter(QVFPI_TYPE_WRITE, "TIFF", {"tif"}));
    UCTestFolder dir;
    QVWriteSettings settings = qvOutputTestSettings();
    settings.m_globalUnit = 1;
    // With size base 0 the size pane would set the zoom back to 100 on opening, so base 1 is
    // needed for the 37 to survive until OK.
    settings.m_sizeBase = 1;
    settings.m_zoom = 37;
    EXPORTFILE_INFO job;
    job.baseName = "kept";
    job.firstPage = job.fromPage = 1;
    job.lastPage = job.toPage = 2;
    {
      // The block ends the first dialog before the next is built, so what comes back has to come
      // from what was saved and not from a dialog still alive.
      CWOutputPictureDlg dialog(settings, job, nullptr, 0, 0);
      winDriverOnDialog("#477", [&](HWND d) {
        SetDlgItemTextA(d, QV_OUTPUT_FOLDER, dir.Path().c_str());
        SendDlgItemMessageA(d, QV_OUTPUT_FORMAT, CB_SETCURSEL, 1, 0);
        SendMessageA(d, WM_COMMAND, IDOK, 0);
      });
      ASSERT_EQ(dialog.DoModal(nullptr), IDOK);
      winDriverClearDialogScripts();
    }
    QVWriteSettings fresh;
    // The saved unit was 1, so 0 here can tell the command's own choice from the remembered one.
    fresh.m_globalUnit = 0;
    for (const auto &[handed, name] : {std::pair{"", "kept"}, std::pair{"given", "given"}}) {
      EXPORTFILE_INFO next;
      next.baseName = handed;
      // The remembered values are expected right after construction, before DoModal; the window is
      // opened later just to see which writer the list shows.
      CWOutputPictureDlg again(fresh, next, nullptr, 0, 1);
      EXPECT_STREQ(again.m_job.baseName.GetStr(), name);
      UCString folder;
      again.m_job.outputFolder.GetFullPath(folder);
      EXPECT_EQ(std::string(folder.GetStr()), dir.Path());
      EXPECT_STREQ(again.m_job.formatName.GetStr(), "tif");
      EXPECT_EQ(again.GetSettings().m_zoom, 37);
      EXPECT_EQ(again.GetSettings().m_globalUnit, 0u) << "pixels stay pixels";
      std::string listed;
      winDriverOnDialog("#477", [&](HWND d) {
        listed = DlgItemText(d, QV_OUTPUT_FORMAT).GetStr();
        PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
      });
      again.DoModal(nullptr);
      winDriverClearDialogScripts();
      EXPECT_EQ(listed, "TIFF") << "the writer of the last export is chosen again";
    }
  });
}

}  // namespace

}  // namespace outputpicturedlg_test
