/*
 * Drives the image export commands through their real dialogs and checks the files written, the
 * current write settings and the recorded steps. A test swaps in a writer plug-in, queues the
 * dialog answer with Answer, runs the command and then looks at the output folder and at QVMain's
 * settings. Those settings and the remembered folder are shared state, so the order of exports
 * inside a test matters. The last tests cover editing a recorded step and the command's unit
 * range.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/exportcommands.h"
#include "app/commands/exportdata.h"
#include "app/commands/testsupport/storycommandtest.h"
#include "app/tools/qvfpimanager.h"
#include "app/view/pageeditview.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/testsupport/newpagewindow.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvwritesettings.h"

namespace exportimage_test {

namespace {

namespace fs = std::filesystem;

// A table that keeps the recorded steps.
class RecordingTable : public CCommandTable {
 public:
  // Takes ownership of data, and fills both vectors together so that ids[i] and records[i] belong
  // to the same step.
  void RecordStep(int32_t id, CCommandDataBase *data) override {
    ids.push_back(id);
    records.emplace_back(data);
  }
  std::vector<int32_t> ids;
  std::vector<std::unique_ptr<CCommandDataBase>> records;
};

class ImageExport : public StoryCommandTest {
 protected:
  // A writing test plug-in for "TIF" in place of the program's plug-ins while the test runs.
  struct Writer {
    // Keeps the program's manager before replacing it, so that the destructor can put it back.
    Writer() : kept(QVMain::GetMain()->m_fpiManager) {
      tif = new QVFPITestModule(QVFPI_TYPE_READ | QVFPI_TYPE_WRITE, {"TIF"});
      plugins.AddModule(tif);
      QVMain::GetMain()->m_fpiManager = &plugins;
    }
    // The destructor body runs before the members are destroyed, so the global pointer leaves
    // plugins before plugins goes away.
    ~Writer() { QVMain::GetMain()->m_fpiManager = kept; }
    QVFPIManager *kept;
    QVFPIManager plugins;
    QVFPITestModule *tif;
  };
  // The export dialog answered with the folder, made for an OK as one chosen in the browser is, and the
  // only writer; the base name and folder it proposed are kept.
  void Answer(const std::string &folder, int button = IDOK) {
    // Cleared so that a check on the proposed name cannot pass on the text of an earlier dialog.
    proposed.clear();
    if (button == IDOK) fs::create_directories(folder);
    // The handler runs later, when the export command opens its dialog, so folder and button are
    // captured by value. It reads the proposed base name (1196) and folder (1199) before it
    // overwrites the folder.
    winDriverOnDialog("#477", [this, folder, button](HWND d) {
      char text[256] = "";
      GetDlgItemTextA(d, 1196, text, sizeof text);
      proposed = text;
      GetDlgItemTextA(d, 1199, text, sizeof text);
      proposedFolder = text;
      SetDlgItemTextA(d, 1199, folder.c_str());
      // Sends the command message a press of that button would send, so OK and cancel both take
      // the dialog's normal way out.
      SendMessageA(d, WM_COMMAND, button, 0);
    });
  }
  static std::vector<std::string> Files(const std::string &folder) {
    std::vector<std::string> out;
    if (fs::exists(folder))
      for (const auto &e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    // Directory iteration has no guaranteed order; sorting lets the tests compare against a fixed
    // list. A missing folder gives an empty list.
    std::sort(out.begin(), out.end());
    return out;
  }
  // Dimension 1 is switched on in the saved page, and the page test expects it back in m_details
  // when no layer is targeted.
  static CPageWindowObject *OpenPage(const std::string &folder) {
    return OpenSavedTestPage(folder, [](QVPageInfo &geometry) { geometry.EnableDimension(1); });
  }
  // Runs the command with the given table in its context and with no replayed data, so that the
  // test can read what was recorded.
  int ExecIn(RecordingTable &t, int id, CDocWindow *w) {
    std::unique_ptr<CCommandBase> c(CreateCommand(id));
    COMMAND_CONTEXT context{&t, nullptr, w, GetActivePageWindow()};
    return c->Execute(&context);
  }
  static const QVWriteSettings &Current() { return *QVMain::GetMain()->m_writeSettings; }

  std::string proposed, proposedFolder;
};

TEST_F(ImageExport, TheSourceDecidesThePagesAndTheSettings) {
  Run([&](HostApp &) {
    Writer writer;
    RecordingTable recording;
    recording.SetFlagsForTest(0, 1, 0);
    // Two single pages and a spread: pages 1 and 2, then 3 and 4 together. That is four pages but
    // three images.
    QvTestStory story({1, 1, 0}, 0);
    CPageWindow *w = Open(story);
    Doc(w)->SetTitle("Sea");

    // The whole story: every page, by pixel size.
    Answer(home.Tmp() + "/all");
    // Drops earlier boxes, so the count of the finished message below covers this export alone.
    winDriverClearMessageBoxes();
    ASSERT_EQ(ExecIn(recording, 40051, w), COMMAND_DONE);
    EXPECT_EQ(proposed, "Sea");
    EXPECT_EQ(Files(home.Tmp() + "/all"),
              (std::vector<std::string>{"Sea0001.TIF", "Sea0002.TIF", "Sea0003.TIF"}))
        << "the spread of pages 3 and 4 is one image";
    EXPECT_EQ(Current().m_srcKind, 0u);
    EXPECT_EQ(Current().m_singlePage, 0u);
    EXPECT_EQ(Current().m_globalUnit, 0u);
    EXPECT_EQ(Current().m_srcResolution, Doc(w)->GetPageInfo()->GetBaseResolution());
    EXPECT_EQ(Current().m_selection, 0);
    // No selection: the crop is the destination the command proposed; the same size keeps the zoom at 100.
    EXPECT_EQ(Current().m_zoom, 100);
    EXPECT_EQ(Shown("export is finished"), 1);
    ASSERT_EQ(recording.ids, std::vector<int32_t>{40051});
    auto *record = dynamic_cast<CCommandFileExportData *>(recording.records[0].get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->settings.m_srcKind, 0u);

    // The spread shown as page 3: pages 3 and 4 only, by physical size; a selection sets the crop.
    w->OpenStoryPage(Doc(w)->GetLayer(2), 0, 1);
    // Layer index 2 is the third entry, the spread, which the export names after its first page,
    // 3.
    w->SetViewMode(1);
    CPageEditView *view = w->GetPageView();
    ASSERT_TRUE(view && view->GetDocHandler());
    CSelectArea *area = view->GetDocHandler()->GetSelectArea();
    // The selection needs mask layers to be drawn into; they are made here when the area has none
    // yet.
    if (!area->GetOffscreen(0)) area->CreateMaskLayers(1);
    // The rectangle runs from 10 to 110 across and from 20 to 70 down, so the crop checked below
    // must be 100 by 50 pixels at the page's base resolution.
    area->SelectRect(view, UCRect(10, 20, 110, 70), 0, 0, 0);
    ASSERT_TRUE(view->HasSelection());
    Answer(home.Tmp() + "/spread");
    ASSERT_EQ(ExecIn(recording, 40052, w), COMMAND_DONE);
    EXPECT_EQ(proposedFolder, home.Tmp() + "/all") << "the dialog remembers the last export";
    // The number in the name is the page number in the story, not a count within this export, so
    // the single file is 0003.
    EXPECT_EQ(Files(home.Tmp() + "/spread"), (std::vector<std::string>{"Sea0003.TIF"}));
    EXPECT_EQ(Current().m_globalUnit, 1u);
    EXPECT_EQ(Current().m_selection, 1);
    const double r = view->GetDocHandler()->GetPageDocument()->GetPageInfo()->GetBaseResolution();
    EXPECT_EQ(Current().m_cropWidth.GetAsPixel(r), 100);
    EXPECT_EQ(Current().m_cropHeight.GetAsPixel(r), 50);

    // Cancelled: nothing written, nothing recorded.
    Answer(home.Tmp() + "/none", IDCANCEL);
    EXPECT_EQ(ExecIn(recording, 40051, w), COMMAND_CANCELLED);
    // Answer makes the folder for OK alone, so a folder found here could come only from the
    // cancelled export.
    EXPECT_FALSE(fs::exists(home.Tmp() + "/none"));
    // The two steps are the finished exports, 40051 and 40052; the cancelled run adds none.
    EXPECT_EQ(recording.ids.size(), 2u);
  });
}

// A story page never opened has no file yet: the export writes it with the others and leaves the story's
// folder as it was.
TEST_F(ImageExport, AStoryPageNeverOpenedIsExportedToo) {
  Run([&](HostApp &) {
    Writer writer;
    QvTestStory story({1, 1, 1}, 0);
    CPageWindow *w = Open(story);
    Doc(w)->SetTitle("Bay");
    // Deleting the third page's file puts the story in the state of one whose page was not opened
    // yet.
    UCFilePath third;
    Doc(w)->GetLayer(2)->GetPageFilePath(third);
    third.Delete();
    ASSERT_FALSE(third.IsExistence());
    const fs::path folder(static_cast<const char *>(story.dir.PathOf()));
    // Maps each path below the story folder to its bytes, and a directory to the word "folder", so
    // that new empty directories show up as well.
    const auto contents = [&] {
      std::map<std::string, std::string> out;
      for (const auto &e : fs::recursive_directory_iterator(folder)) {
        std::ifstream in(e.path(), std::ios::binary);
        out[fs::relative(e.path(), folder).string()] =
            e.is_regular_file() ? std::string(std::istreambuf_iterator<char>(in), {}) : "folder";
      }
      return out;
    };
    // Taken after the deletion, so a third page file written back into the story's folder counts
    // as a difference.
    const auto before = contents();
    Answer(home.Tmp() + "/every");
    winDriverClearMessageBoxes();
    ASSERT_EQ(Exec(40051, w), COMMAND_DONE);
    const auto after = contents();
    // The first pass finds entries added or changed, the second those removed. The count check
    // comes first because at() throws for a missing name.
    for (const auto &[name, bytes] : after)
      EXPECT_TRUE(before.count(name) && before.at(name) == bytes) << name << " made or changed by the export";
    for (const auto &[name, bytes] : before) EXPECT_TRUE(after.count(name)) << name << " gone after the export";
    EXPECT_EQ(Files(home.Tmp() + "/every"),
              (std::vector<std::string>{"Bay0001.TIF", "Bay0002.TIF", "Bay0003.TIF"}));
    EXPECT_EQ(Shown("export is finished"), 1);
  });
}

TEST_F(ImageExport, APageAloneAndItsTargetLayer) {
  Run([&](HostApp &) {
    Writer writer;
    CPageWindowObject *w = OpenPage(home.Tmp() + "/single");
    CPageEditView *view = w->GetPageView();
    QVPageDocument *page = w->GetPageDocHandler()->GetPageDocument();
    // Without a target the whole page is exported and dimension 1 is expected; with the first
    // layer as target it is 0.
    struct Case {
      bool target;
      int dimension;
    } cases[] = {{false, 1}, {true, 0}};
    int n = 0;
    for (const Case &c : cases) {
      view->SetTargetLayer(c.target ? page->GetLayerArray()->GetLayer(0) : nullptr);
      // A new folder for each case, out0 and out1, keeps the first case's page.TIF from satisfying
      // the second.
      const std::string folder = home.Tmp() + "/out" + std::to_string(n++);
      Answer(folder);
      ASSERT_EQ(Exec(40051, w), COMMAND_DONE);
      EXPECT_EQ(proposed, "page");
      EXPECT_EQ(Files(folder), std::vector<std::string>{"page.TIF"});
      EXPECT_EQ(Current().m_srcKind, 1u);
      EXPECT_EQ(Current().m_singlePage, 1u);
      EXPECT_EQ(Current().m_srcResolution, 600);
      EXPECT_EQ(Current().m_details.m_dimension, c.dimension) << c.target;
      if (c.target) {
        // The target's own area is the source.
        UCSize size;
        view->GetPageSizeAt(size, 600, 0);
        EXPECT_EQ(Current().m_srcWidth.GetAsPixel(600), size.cx);
        EXPECT_EQ(Current().m_srcHeight.GetAsPixel(600), size.cy);
      } else {
        EXPECT_EQ(Current().m_srcWidth.GetAsPixel(600), 300);
        EXPECT_EQ(Current().m_srcHeight.GetAsPixel(600), 400);
      }
    }
    view->SetTargetLayer(nullptr);
  });
}

TEST_F(ImageExport, EditingARecordedStepNeedsAPageWindowAndKeepsTheDestination) {
  Run([&](HostApp &) {
    CCommandFileExport command(40052, 1);
    CCommandFileExportData record;
    // 72 differs from the page's 600, so the last check would notice if editing replaced the
    // destination with the source's resolution.
    record.settings.m_dstResolution = 72;
    winDriverClearMessageBoxes();
    // No page window is open yet, so the edit ends with a message box before any settings dialog.
    EXPECT_EQ(command.EditData(&record), COMMAND_CANCELLED);
    EXPECT_EQ(Boxes(), 1) << "no page window";

    CPageWindowObject *w = OpenPage(home.Tmp() + "/edit");
    (void)w;
    winDriverAnswerDialog("#406", IDCANCEL);
    EXPECT_EQ(command.EditData(&record), COMMAND_CANCELLED);
    // A cancelled dialog must leave the record unmarked; the same record is then edited again with
    // OK.
    EXPECT_EQ(record.edited, 0);
    winDriverAnswerDialog("#406", IDOK);
    EXPECT_EQ(command.EditData(&record), COMMAND_DONE);
    EXPECT_EQ(record.edited, 1);
    EXPECT_EQ(record.settings.m_srcKind, 1u);
    EXPECT_EQ(record.settings.m_globalUnit, 1u);
    EXPECT_EQ(record.settings.m_srcResolution, 600);
    EXPECT_EQ(record.settings.m_dstResolution, 72) << "the destination stays as recorded";
  });
}

TEST(ImageExportCommand, UnitsOutsideTheRangeBecomePhysicalSize) {
  // Units 0 to 3 are kept. Both -1 and 4 lie just outside and become 2.
  for (auto [given, kept] : {std::pair{0, 0}, {3, 3}, {-1, 2}, {4, 2}}) EXPECT_EQ(CCommandFileExport(40051, given).unit, kept);
}

}  // namespace

}  // namespace exportimage_test
