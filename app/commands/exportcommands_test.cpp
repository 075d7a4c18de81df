/*
 * Runs the noncom delivery export and the page text export on opened test stories and checks the
 * files they leave on disk. Longer outputs are compared with golden files under testdata, and
 * image writing goes to test plug-in modules, one of which counts its writes. Dialogs open inside
 * the command call, so the answer to each one is set up before Exec. The golden and folder helpers
 * at the top are shared by the tests below.
 */
#include "app/commands/exportcommands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/dialogs/outputncpdlg.h"
#include "platform/icc/testsupport/icctestprofiles.h"
#include "app/commands/testsupport/storycommandtest.h"
#include "app/tools/qvfpimanager.h"
#include "common/base/ucexception.h"
#include "app/view/pageeditview.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstorypage.h"
#include "core/documents/qvwritesettings.h"
#include "platform/win/wincommdlg.h"

namespace {

using ExportCommands = StoryCommandTest;

// Binary mode keeps the CR LF pairs, so comparisons cover the line ends too. A file that cannot be
// opened reads as an empty string rather than raising an error.
std::string ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes against the golden file of the name beside this test; QV_WRITE_GOLDEN writes it instead.
// Every file and folder under the folder with its bytes.
std::map<std::string, std::string> Contents(const std::string &folder) {
  // Keys are paths relative to the folder, which lets two snapshots taken at different times be
  // compared name by name.
  std::map<std::string, std::string> out;
  for (const auto &e : std::filesystem::recursive_directory_iterator(folder)) {
    // A folder gets this fixed word instead of bytes, so an empty folder that appears or vanishes
    // shows up as well.
    std::string bytes = "folder";
    if (e.is_regular_file()) bytes = ReadAll(e.path().string());
    out[std::filesystem::relative(e.path(), folder).string()] = bytes;
  }
  return out;
}

// With QV_WRITE_GOLDEN set, whatever its value, the output becomes the new golden file and nothing
// is compared, so such a run proves nothing. Without QV_TEST_SOURCE_DIR the testdata folder is
// looked for under the current directory.
void ExpectGolden(const std::string &got, const std::string &name) {
  const char *dir = std::getenv("QV_TEST_SOURCE_DIR");
  const std::string golden = std::string(dir ? dir : ".") + "/testdata/" + name;
  if (std::getenv("QV_WRITE_GOLDEN")) {
    std::ofstream(golden, std::ios::binary) << got;
    return;
  }
  EXPECT_EQ(got, ReadAll(golden)) << golden;
}

TEST_F(ExportCommands, PageListsMatchTheirGoldenFilesAndLeaveMissingImagesEmpty) {
  Run([&](HostApp &) {
    struct Case {
      int pages;
      int sampleMode;
      const char *golden;
    } cases[] = {{2, 1, "pagelist2.txt"}, {3, 7, "pagelist3.txt"}};
    // The loop below writes two images in both cases: the two-page story has them all, while the
    // three-page story lacks its last one.
    for (const Case &c : cases) {
      QvTestStory story(std::vector<int>(static_cast<size_t>(c.pages), 1), 0);
      CPageWindow *w = Open(story);
      CStoryDocHandler *s = w->GetStoryDocHandler();
      // A memo in CP932 pads by its bytes, as the list is read in a fixed-width font.
      Doc(w)->GetLayer(0)->SetMemo("\x95\x5c\x8e\x86", 1);
      Doc(w)->GetLayer(1)->SetMemo("inside", 1);
      NONCOMEXPORT_INFO n;
      n.sampleMode = c.sampleMode;
      n.baseFileName = "book";
      n.comment = "Deliver by Friday";
      // The page count is part of the path, so the second case does not find the first one's
      // images or list.
      const std::string folder = home.Tmp() + "/noncom" + std::to_string(c.pages) + "/book";
      std::filesystem::create_directories(folder);
      n.selectFolder = UCFilePath(folder.c_str());
      // The third page's image was never written.
      for (int p = 1; p <= 2; ++p) std::ofstream(folder + "/book000" + std::to_string(p) + ".TIF") << "tif";
      // The per-page arrays are emptied first, so that entry p belongs to page p.
      s->noncomResolutions.SetSize(0);
      s->noncomColorModes.SetSize(0);
      for (int p = 0; p < c.pages; ++p) {
        // The first page differs in resolution and the second in colour mode, so a list that read
        // another page's entry would not match the golden file.
        s->noncomResolutions.Add(p == 0 ? 600.0 : 350.5);
        s->noncomColorModes.Add(p == 1 ? 1 : 0);
      }
      QVWriteSettings settings;
      // Width and height carry different unit codes, 1 and 2, so the list has to cope with mixed
      // units.
      settings.m_dstWidth = UCLength(18.2, 1, 600);
      settings.m_dstHeight = UCLength(257, 2, 600);
      // An older, longer list is replaced whole.
      std::ofstream(folder + "/book.txt") << std::string(4000, 'x');
      // Called directly as a static method, so neither the dialog nor the image writing takes
      // part; the list depends on the arguments and the files placed above.
      CCommandFileExportNoncom::WritePageList(s, settings, n);
      ExpectGolden(ReadAll(folder + "/book.txt"), c.golden);
      // The window goes before the story it shows, which is destroyed at the end of this
      // iteration.
      w->DeleteWindow();
    }
  });
}

TEST_F(ExportCommands, NoncomNeedsTheImpositionViewAndAWritingTIFPlugIn) {
  Run([&](HostApp &) {
    QvTestStory story({1, 1}, 0);
    CPageWindow *w = Open(story);
    QVMain *main = QVMain::GetMain();
    QVFPIManager *kept = main->m_fpiManager;
    QVFPIManager plugins;
    // The local manager replaces the program's own, so that only the modules added here decide
    // whether TIF can be written.
    main->m_fpiManager = &plugins;
    plugins.AddModule(new QVFPITestModule(QVFPI_TYPE_READ, {"tif"}));
    CCommandFileExportNoncom noncom(40054);
    COMMAND_CONTEXT context{&table, nullptr, w, GetActivePageWindow()};
    // Disabled, it says why: the text of what is missing.
    const auto why = [&](const COMMAND_CONTEXT &c) {
      UCString text;
      return noncom.GetDisabledText(&c, text) ? std::string(text.GetStr()) : std::string("none");
    };
    // Expected messages are loaded by their string ID, so a change of wording does not break the
    // test.
    const auto text = [](int id) {
      UCString t;
      t.LoadStringA(static_cast<UINT>(id));
      return std::string(t.GetStr());
    };
    Doc(w)->SetPageView(1);
    EXPECT_EQ(noncom.GetState(&context), APPCMD_DISABLED) << "a TIF reader cannot write";
    EXPECT_EQ(why(context), text(10322));
    // The writer offers "Tif" as its second format, so the search must ignore case and look past
    // the first name.
    plugins.AddModule(new QVFPITestModule(QVFPI_TYPE_READ | QVFPI_TYPE_WRITE, {"png", "Tif"}));
    EXPECT_EQ(noncom.GetState(&context), APPCMD_ENABLED);
    EXPECT_EQ(why(context), "none");
    // The writing plug-in is still there, so the view alone disables the command now.
    Doc(w)->SetPageView(0);
    EXPECT_EQ(noncom.GetState(&context), APPCMD_DISABLED) << "only in the imposition view";
    EXPECT_EQ(why(context), text(10321));
    const COMMAND_CONTEXT none{&table, nullptr, nullptr, nullptr};
    EXPECT_EQ(noncom.GetState(&none), APPCMD_DISABLED);
    EXPECT_EQ(why(none), text(10320));
    // If the strings failed to load, the comparisons above would match empty text with empty text;
    // this rules that out.
    EXPECT_FALSE(text(10320).empty() || text(10321).empty() || text(10322).empty());
    // The pointer must be put back before the local manager is destroyed at the end of the lambda.
    main->m_fpiManager = kept;
  });
}

TEST_F(ExportCommands, NoncomWritesEveryPageThroughTheTIFWriterAndThenTheList) {
  Run([&](HostApp &) {
    QvTestStory story({1, 1, 1}, 0);
    // Colour pages: the default rule gives the covers colour unless a page is drawn in monochrome.
    for (int i = 0; i < story.doc->GetLayerCount(0); ++i) {
      QVPageInfo info = *story.doc->GetLayer(i)->GetPageInfo();
      info.ModifyPageMode(QVPAGEMODE_BITS_MASK, QVPAGEMODE_BITS_32);
      story.doc->GetLayer(i)->SetPageInfo(info);
    }
    CPageWindow *w = Open(story);
    Doc(w)->SetPageView(1);
    QVMain *main = QVMain::GetMain();
    QVFPIManager *kept = main->m_fpiManager;
    QVFPIManager plugins;
    // The pointer is kept so that the module's write counter can be read after each export.
    auto *tif = new QVFPITestModule(QVFPI_TYPE_READ | QVFPI_TYPE_WRITE, {"TIF"});
    plugins.AddModule(tif);
    main->m_fpiManager = &plugins;
    // What the dialog was last confirmed with.
    NONCOMEXPORT_INFO remembered;
    remembered.baseFileName = "sea";
    std::filesystem::create_directories(home.Tmp() + "/delivery");
    remembered.selectFolder = UCFilePath((home.Tmp() + "/delivery").c_str());
    remembered.sampleMode = 4;
    QVWriteSettings details;
    // Stored before the command runs, so the dialog opens with these values and a plain OK exports
    // with them.
    SaveNCPExportSettings(remembered, details.m_details);
    // Colour pages go out as CMYK TIFFs, through the core's profiles.
    const std::string rgbProfile = home.Tmp() + "/srgb.icc", cmykProfile = home.Tmp() + "/cmyk.icc";
    ASSERT_TRUE(icctest::WriteSrgb(rgbProfile) && icctest::WriteCmyk(cmykProfile));
    main->m_rgbProfile = rgbProfile.c_str();
    main->m_cmykProfile = cmykProfile.c_str();

    // Cancelling comes first, while the write counter is still zero, to show that no image is
    // written before the dialog is confirmed.
    winDriverAnswerDialog("#592", IDCANCEL);
    EXPECT_EQ(Exec(40054, w), COMMAND_CANCELLED);
    EXPECT_EQ(tif->writes, 0);

    // The third page was never opened: it has no file in the story's folder.
    UCFilePath third;
    Doc(w)->GetLayer(2)->GetPageFilePath(third);
    third.Delete();
    ASSERT_FALSE(third.IsExistence());
    const std::string storyFolder = static_cast<const char *>(story.dir.PathOf());
    // Taken after the third page's file is deleted, so a page file that the export made and left
    // behind would count as a change.
    const auto before = Contents(storyFolder);
    winDriverAnswerDialog("#592", IDOK);
    winDriverClearMessageBoxes();
    // An exception is turned into a failure with its error code, so the checks below still run and
    // the plug-in manager is still put back.
    try {
      EXPECT_EQ(Exec(40054, w), COMMAND_DONE);
    } catch (const UCException &e) {
      ADD_FAILURE() << "error " << e.GetErrorCode();
    }
    EXPECT_EQ(tif->writes, 3);
    const auto after = Contents(storyFolder);
    // This loop finds files that are new or altered; the next one finds those that disappeared.
    for (const auto &[name, bytes] : after)
      EXPECT_TRUE(before.count(name) && before.at(name) == bytes) << name << " made or changed by the export";
    for (const auto &[name, bytes] : before) EXPECT_TRUE(after.count(name)) << name << " gone after the export";
    const std::string folder = home.Tmp() + "/delivery/sea";
    for (const char *name : {"sea0001.TIF", "sea0002.TIF", "sea0003.TIF"})
      EXPECT_TRUE(std::filesystem::exists(folder + "/" + name)) << name;
    const std::string list = ReadAll(folder + "/sea.txt");
    EXPECT_NE(list.find("Width: 18.2 cm\r\nHeight: 25.7 cm"), std::string::npos) << list;
    EXPECT_NE(list.find("Last    "), std::string::npos) << list;
    // Colour rule 3 makes the first two and the last two pages colour: all three here, at the dialog's 350 dpi.
    EXPECT_NE(list.find("sea0003.TIF  350.0 dpi   Colour"), std::string::npos) << list;
    EXPECT_EQ(Shown("export is finished"), 1);
    main->m_fpiManager = kept;
  });
}

TEST_F(ExportCommands, TextExportProposesThePageNumbersAndWritesThePageText) {
  Run([&](HostApp &) {
    QvTestStory story({1, 1, 0}, 0);
    CPageWindow *w = Open(story);
    Doc(w)->SetTitle("Sea");
    // Index 2 is the story's third layer. The name expected further down shows that it covers
    // pages 3 and 4, which with the title "Sea" gives Sea_03-04.txt.
    w->OpenStoryPage(Doc(w)->GetLayer(2), 0, 1);
    w->SetViewMode(1);
    ASSERT_TRUE(w->GetPageView() && w->GetPageView()->GetDocHandler());

    // The page's text comes from a text file read in first.
    const std::string words = home.Tmp() + "/words.txt";
    std::ofstream(words, std::ios::binary) << "Wave one\r\n\r\nWave two\r\nand more\r\n";
    winDriverOnDialog(QV_FILEDIALOG_TEMPLATE, [&](HWND d) {
      SetDlgItemTextA(d, edt1, words.c_str());
      SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(Exec(40045, w), COMMAND_DONE);

    std::string proposed;
    std::string chosen = home.Tmp() + "/out.txt";
    // An older file of 3000 bytes stands at the target, so leftovers from an incomplete
    // replacement would show in the golden comparison.
    std::ofstream(chosen) << std::string(3000, 'o');
    auto answer = [&] {
      winDriverOnDialog(QV_FILEDIALOG_TEMPLATE, [&](HWND d) {
        char text[512] = "";
        // The proposed name has to be read before the next call overwrites the same edit field.
        GetDlgItemTextA(d, edt1, text, sizeof text);
        proposed = text;
        SetDlgItemTextA(d, edt1, chosen.c_str());
        SendMessageA(d, WM_COMMAND, IDOK, 0);
      });
    };
    answer();
    winDriverClearMessageBoxes();
    EXPECT_EQ(Exec(40055, w), COMMAND_DONE);
    EXPECT_EQ(std::filesystem::path(proposed).filename().string(), "Sea_03-04.txt");
    EXPECT_EQ(Shown("export is finished"), 1);
    ExpectGolden(ReadAll(chosen), "pagetext.txt");

    // A path longer than the program stores is refused; the dialog itself already keeps it out.
    const std::string first = chosen, before = ReadAll(chosen);
    // The part after the temporary folder alone has 306 characters: two separators, 200 and 100
    // letters, and the four of ".txt".
    chosen = home.Tmp() + "/" + std::string(200, 'n') + "/" + std::string(100, 'n') + ".txt";
    winDriverOnDialog(QV_FILEDIALOG_TEMPLATE, [&](HWND d) {
      SetDlgItemTextA(d, edt1, chosen.c_str());
      SendMessageA(d, WM_COMMAND, IDOK, 0);
      // When OK is refused the dialog stays open, and without this Cancel the Exec call below
      // would not return.
      if (IsWindow(d)) SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(Exec(40055, w), COMMAND_CANCELLED);
    std::error_code missing;
    // The error code overload returns false where the plain one could throw on a name this long.
    EXPECT_FALSE(std::filesystem::exists(chosen, missing));
    EXPECT_EQ(ReadAll(first), before);
  });
}

}  // namespace
