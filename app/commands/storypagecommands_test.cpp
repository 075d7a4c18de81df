/*
 * Runs story page commands by number against small test stories and checks what happens to
 * entries, page counts, page files and message boxes. In a story's list, 1 makes a single page and
 * 0 a spread that takes two pages, so {1, 0, 1} is three entries on four pages. A test opens the
 * story, selects entries, sets up the answer to the dialog it expects, and then runs the command.
 * The answer has to come first, because the command does not return until its dialog has closed.
 * Values the command will change, such as counts and folder names, are read beforehand for the
 * same reason.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>
#include <string>

#include "app/commands/storycommanddata.h"
#include "app/commands/storycommands.h"
#include "app/commands/testsupport/storycommandtest.h"
#include "app/materials/materialfolderinfo.h"
#include "common/file/ucfindfile.h"
#include "app/shell/userenvironment.h"
#include "app/windows/storyrecords.h"
#include "app/windows/testsupport/newpagewindow.h"
#include "common/base/ucmessagebox.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstorypage.h"
#include "core/layers/qvlayerkind.h"

namespace storypagecommands_test {

namespace {

using StoryPageCommands = StoryCommandTest;

// The buffer starts as an empty string, so the result is empty if no path is written into it.
std::string Native(const UCFilePath &path) {
  char buffer[4096] = "";
  path.GetNativePath(buffer);
  return buffer;
}

// Gives the folder as text, which stays comparable after a command has moved the page or given the
// entry another folder.
std::string Folder(QVStoryLayer *e) {
  UCFilePath folder;
  e->GetPageFolderPath(folder);
  return Native(folder);
}

// Presses OK after setting the insert dialog's count and place, the pages described on the size tab.
void AnswerInsert(int count, int before) {
  // The lambda copies count and before, since it runs when the dialog opens, after this function
  // has returned.
  winDriverOnDialog("#424", [=](HWND d) {
    SendMessageA(GetDlgItem(d, 1523), TCM_SETCURSEL, 0, 0);
    SetDlgItemInt(d, 1033, static_cast<UINT>(count), FALSE);
    CheckRadioButton(d, 1169, 1170, before ? 1169 : 1170);
    // Sent, not posted: OK is handled to the end before the cancel below is queued, so the cancel
    // can't overtake it.
    SendMessageA(d, WM_COMMAND, IDOK, 0);
    PostMessageA(d, WM_COMMAND, IDCANCEL, 0);  // ends it only when OK was refused
  });
}

// Sets up the answer to the backup question. With keep the page is copied to the page backup,
// without it the page goes to the trash; yes = 0 cancels the command.
void AnswerBackup(int keep, int yes = 1) {
  winDriverOnDialog("#1239", [=](HWND d) {
    CheckDlgButton(d, 1599, keep ? BST_CHECKED : BST_UNCHECKED);
    PostMessageA(d, WM_COMMAND, yes ? IDOK : IDCANCEL, 0);
  });
}

TEST_F(StoryPageCommands, InsertGoesBehindTheFirstSelectedEntry) {
  Run([&](HostApp &) {
    QvTestStory story({1, 0, 1}, 0);
    CPageWindow *w = Open(story);
    // With entries 0 and 2 selected the two new pages go to indexes 1 and 2, and the spread moves
    // from 1 to 3. Had they gone behind entry 2, the spread would still be at 1.
    Select(w, {0, 2});
    const int pages = Doc(w)->GetPageCount();
    EXPECT_EQ(Exec(40206, w), COMMAND_DONE);
    EXPECT_EQ(Doc(w)->GetLayerCount(0), 5) << "a pair in front of a spread";
    EXPECT_EQ(Doc(w)->GetPageCount(), pages + 2);
    EXPECT_EQ(Doc(w)->GetLayer(3)->IsDoubleStructure(), 1);
    EXPECT_EQ(StoredEntries(w), 5);

    // A read-only story is refused with one message.
    Doc(w)->SetReadOnly(1);
    EXPECT_EQ(Exec(40206, w), COMMAND_FAILED);
    EXPECT_EQ(Shown("read-only"), 1);
  });
}

TEST_F(StoryPageCommands, InsertSelectBeforeAfterAndFromATemplate) {
  Run([&](HostApp &) {
    QvTestStory story({1, 1}, 0);
    CPageWindow *w = Open(story);
    // Large enough for the dialog's page pane to take it.
    Doc(w)->SetPageInfo(qvStoryGeometry(50, 60, 150));
    // The entries are held by pointer, so the checks can tell the old entries from the new ones
    // whatever their index becomes.
    QVStoryLayer *first = Doc(w)->GetLayer(0), *second = Doc(w)->GetLayer(1);
    Select(w, {1});
    // Two pages in front of entry 1 take indexes 1 and 2 and push the second entry to 3.
    AnswerInsert(2, 1);
    EXPECT_EQ(Exec(40207, w), COMMAND_DONE);
    ASSERT_EQ(Doc(w)->GetLayerCount(0), 4);
    EXPECT_EQ(Doc(w)->GetLayer(0), first);
    EXPECT_EQ(Doc(w)->GetLayer(3), second) << "in front of the selection";

    // With before = 0 the new page goes behind entry 0, which therefore keeps its index.
    Select(w, {0});
    AnswerInsert(1, 0);
    EXPECT_EQ(Exec(40207, w), COMMAND_DONE);
    ASSERT_EQ(Doc(w)->GetLayerCount(0), 5);
    EXPECT_EQ(Doc(w)->GetLayer(0), first);
    EXPECT_EQ(StoredEntries(w), 5);

    // A template page: its file lands in every new page folder.
    UCFilePath templateFile;
    first->GetPageFilePath(templateFile);
    Select(w, {0});
    UCString full;
    templateFile.GetFullPath(full);
    CCommandStoryInsertSelectData fromTemplate;
    fromTemplate.pageInfo = *Doc(w)->GetPageInfo();
    fromTemplate.count = 1;
    fromTemplate.before = 0;
    fromTemplate.templatePath = UCFilePath(full.GetStr());
    // The first flag makes the command take its values from the record, so no dialog answer is set
    // up here. It is cleared again below because the last step needs the dialog.
    table.SetFlagsForTest(1, 0, 0);
    EXPECT_EQ(Exec(40207, w, &fromTemplate), COMMAND_DONE);
    table.SetFlagsForTest(0, 0, 0);
    EXPECT_TRUE(Doc(w)->GetLayer(1)->IsExistencePage());

    // Cancelling adds nothing: the count stays at 2 + 2 + 1 + 1 = 6.
    winDriverOnDialog("#424", [](HWND d) { PostMessageA(d, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(Exec(40207, w), COMMAND_CANCELLED);
    EXPECT_EQ(Doc(w)->GetLayerCount(0), 6);
  });
}

// The rows share one story and build on each other. The first is refused and leaves 3 entries, the
// second makes 6, the third is refused, and the fourth makes 16.
TEST_F(StoryPageCommands, ReplayedInsertSelectIsCheckedLikeTheDialog) {
  Run([&](HostApp &) {
    QvTestStory story({1, 0, 1}, 0);
    CPageWindow *w = Open(story);
    table.SetFlagsForTest(1, 0, 0);
    // A pageCount of -1 leaves the story's count as it is; other values are set just before the
    // command to reach the limit without building that many pages. A null alert marks a row that
    // has to succeed.
    struct Case {
      const char *what;
      int count, before, select, pageCount;
      int result;
      const char *alert;
    } cases[] = {
        {"odd count in front of a spread", 3, 1, 1, -1, COMMAND_FAILED, "odd number"},
        {"odd count after the last spread", 3, 0, 1, -1, COMMAND_DONE, nullptr},
        {"95 + 10 passes 99", 10, 1, 0, 95, COMMAND_FAILED, "at most"},
        {"89 + 10 fits", 10, 0, 0, 89, COMMAND_DONE, nullptr},
    };
    for (const Case &c : cases) {
      // Messages of earlier rows would otherwise be counted in this row's check.
      winDriverClearMessageBoxes();
      Select(w, {c.select});
      if (c.pageCount >= 0) Doc(w)->SetPageCount(c.pageCount);
      // Read anew for each row, since rows that succeed lengthen the story.
      const int entries = Doc(w)->GetLayerCount(0);
      CCommandStoryInsertSelectData record;
      record.pageInfo = *Doc(w)->GetPageInfo();
      record.count = c.count;
      record.before = c.before;
      EXPECT_EQ(Exec(40207, w, &record), c.result) << c.what;
      if (c.alert) {
        EXPECT_EQ(Shown(c.alert), 1) << c.what;
        EXPECT_EQ(Doc(w)->GetLayerCount(0), entries) << c.what;
      } else {
        EXPECT_EQ(Doc(w)->GetLayerCount(0), entries + c.count) << c.what;
      }
    }
    table.SetFlagsForTest(0, 0, 0);
  });
}

// Entries 0 to 2 are copied to indexes 3 to 5, and the unselected last entry moves to 6. The
// copies take 1 + 2 + 1 = 4 pages, although they are three entries.
TEST_F(StoryPageCommands, CopiesGoBehindTheLastSelectedInSelectionOrder) {
  Run([&](HostApp &) {
    QvTestStory story({1, 0, 1, 1}, 0);
    CPageWindow *w = Open(story);
    const std::vector<std::string> sources = {Folder(Doc(w)->GetLayer(0)), Folder(Doc(w)->GetLayer(1)),
                                              Folder(Doc(w)->GetLayer(2))};
    Select(w, {0, 1, 2});
    const int pages = Doc(w)->GetPageCount();
    EXPECT_EQ(Exec(40223, w), COMMAND_DONE);
    ASSERT_EQ(Doc(w)->GetLayerCount(0), 7);
    EXPECT_EQ(Doc(w)->GetPageCount(), pages + 4);
    // Each copy must match its source in kind, with the spread in the middle, and have a page in a
    // folder of its own.
    for (int j = 0; j < 3; ++j) {
      QVStoryLayer *copy = Doc(w)->GetLayer(3 + j);
      EXPECT_NE(Folder(copy), sources[j]);
      EXPECT_EQ(copy->IsDoubleStructure(), j == 1) << j;
      EXPECT_TRUE(copy->IsExistencePage()) << j;
    }
    EXPECT_EQ(StoredEntries(w), 7);
  });
}

TEST_F(StoryPageCommands, CopiesStopAtNinetyNinePages) {
  Run([&](HostApp &) {
    QvTestStory story({1, 1, 0}, 0);
    CPageWindow *w = Open(story);
    // Copies made by one row shift the indexes for the next, so the rows pick their entries by
    // pointer.
    QVStoryLayer *const entries[] = {Doc(w)->GetLayer(0), Doc(w)->GetLayer(1), Doc(w)->GetLayer(2)};
    struct Case {
      const char *what;
      int pages;
      std::vector<int> select;
      int result;
    } cases[] = {
        {"97 + two single pages", 97, {0, 1}, COMMAND_DONE},
        {"98 + one spread", 98, {2}, COMMAND_FAILED},
        {"98 + one single page", 98, {0}, COMMAND_DONE},
    };
    for (const Case &c : cases) {
      winDriverClearMessageBoxes();
      Doc(w)->SetPageCount(c.pages);
      // Clears the old selection first, as the loop below just adds to it.
      Select(w, {});
      for (int i : c.select) entries[i]->Select(1);
      EXPECT_EQ(Exec(40223, w), c.result) << c.what;
      EXPECT_EQ(Shown("at most"), c.result == COMMAND_DONE ? 0 : 1) << c.what;
    }
  });
}

// The material folder of the page backup whose name is name; empty when there is none.
UCFilePath BackupOf(HostApp &a, const char *name) {
  // The name of the backup folder comes from the string table, so the lookup doesn't depend on the
  // language of the program.
  UCString backupName;
  backupName.LoadStringA(4725);
  UCFilePath folder;
  a.GetUserEnvironment()->GetUserDataPath(folder, UE_MATERIAL, 0);
  folder.CatSubPath(backupName.GetStr());
  UCFindFile entries;
  // Walks the direct entries of the backup folder and returns the first match. Entries whose
  // folder information can't be read are passed over.
  for (int more = entries.First(folder); more; more = entries.Next()) {
    if (entries.IsParentFolder()) continue;
    MATERIALFOLDERINFO info;
    if (info.ReadFromFolder(entries.GetFilePath()) && info.name == name) return entries.GetFilePath();
  }
  return UCFilePath();
}

TEST_F(StoryPageCommands, ClearingKeepsACopyOrMovesThePageToTheTrash) {
  Run([&](HostApp &a) {
    QvTestStory story({1, 0, 1}, 0);
    CPageWindow *w = Open(story);
    // Entry 0 is page 1 and entry 1 the spread on pages 2 and 3, which is where the two backup
    // names below come from.
    Select(w, {0, 1});
    AnswerBackup(1);
    EXPECT_EQ(Exec(40204, w), COMMAND_DONE);
    // Each kept page is a material of the page backup, named after its pages.
    for (const char *name : {"story page 1", "story pages 2-3"}) EXPECT_TRUE(BackupOf(a, name).IsFolder()) << name;
    // Clearing takes the page away but leaves the entry in the story, so the entry can still be
    // asked at its old index.
    EXPECT_FALSE(Doc(w)->GetLayer(0)->IsExistencePage());
    EXPECT_TRUE(Doc(w)->GetLayer(2)->IsExistencePage());

    Select(w, {2});
    AnswerBackup(0);
    // Taken before the command, because the folder is looked up in the trash by this name
    // afterwards.
    const std::string old = Folder(Doc(w)->GetLayer(2));
    EXPECT_EQ(Exec(40204, w), COMMAND_DONE);
    EXPECT_FALSE(Doc(w)->GetLayer(2)->IsExistencePage());
    const std::filesystem::path trash = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Trash" / "files";
    EXPECT_TRUE(std::filesystem::exists(trash / std::filesystem::path(old).filename())) << old;

    // Gives the cleared entry a page again, so that the cancelled run has something it could have
    // lost.
    story.Page(Doc(w)->GetLayer(2));
    AnswerBackup(1, 0);
    EXPECT_EQ(Exec(40204, w), COMMAND_CANCELLED);
    EXPECT_TRUE(Doc(w)->GetLayer(2)->IsExistencePage());
  });
}

// Loads the file into a document of its own. The count therefore shows what is stored on disk, not
// what an open window holds in memory.
int LayersIn(const UCFilePath &file) {
  QVPageDocument page;
  page.ShowProgress(0);
  page.OnOpenDocument(const_cast<UCFilePath &>(file));
  return page.GetLayerCount();
}

TEST_F(StoryPageCommands, ClearingAnOpenPageSavesOrDiscardsItFirst) {
  Run([&](HostApp &a) {
    QvTestStory story({1, 1}, 0);
    CPageWindow *w = Open(story);
    // Both rounds use the same entry. The first leaves it without a page, so each round starts by
    // giving it one.
    for (int keep : {1, 0}) {
      QVStoryLayer *e = Doc(w)->GetLayer(0);
      story.Page(e);
      UCFilePath file, folder;
      e->GetPageFilePath(file);
      e->GetPageFolderPath(folder);
      // The count before the change, against which the stored file is compared at the end.
      const int stored = LayersIn(file);
      ASSERT_EQ(w->OpenStoryPage(e, 0, 1), 1);
      QVPageDocument *page = w->GetPageDocument();
      // The extra layer exists just in the open document, which is marked as modified but not
      // saved. Whether it reaches the file is up to the command.
      page->InsertLayer(page->CreateNewLayer(0, 0, 0, 0, "added", QVKIND_GUIDE, 1), -1, 0);
      page->PushModify();
      w->SetViewMode(0);
      Select(w, {0});
      AnswerBackup(keep);
      // Counted before the command, so that a question about saving would show up as a difference.
      int asked = Boxes();
      EXPECT_EQ(Exec(40204, w), COMMAND_DONE) << keep;
      EXPECT_EQ(Boxes(), asked) << "saved or discarded without a question";
      EXPECT_EQ(w->GetPageDocHandler(), nullptr) << keep;
      EXPECT_FALSE(e->IsExistencePage()) << keep;
      // The copy kept holds the change; the page in the trash does not.
      UCString fileName, folderName;
      file.GetFileName(fileName);
      folder.GetFileName(folderName);
      UCFilePath where;
      if (keep) {
        where = BackupOf(a, "story page 1");
      } else {
        where.SetNativePath((std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/files").c_str());
        where.CatSubPath(folderName.GetStr());
      }
      where.CatSubPath(fileName.GetStr());
      ASSERT_TRUE(where.IsExistence()) << keep;
      // If the file held 2 layers, the copy in the backup has 3, because the change was saved
      // first, and the one in the trash still has 2.
      EXPECT_EQ(LayersIn(where), keep ? stored + 1 : stored) << keep;
    }
  });
}

// A panel's own window stands for its panel, not for the page: taking the page away closes it whole
// instead of leaving an empty window behind, whichever of the page's windows is found first.
TEST_F(StoryPageCommands, DeletingAnOpenPageClosesItsPanelsOwnWindowToo) {
  Run([&](HostApp &a) {
    QvTestStory story({1, 1, 1}, 0);
    CPageWindow *w = Open(story);
    for (int panelFirst : {0, 1}) {
      // The entry deleted in the first round is gone, so the second round finds the next one at
      // index 0. Three entries leave one over after both rounds.
      QVStoryLayer *e = Doc(w)->GetLayer(0);
      ASSERT_EQ(w->OpenStoryPage(e, 0, 1), 1);
      CPageWindow *panel = OpenTestPanelWindow(w->GetPageDocHandler(), UCRect(10, 10, 60, 60));
      ASSERT_NE(panel, nullptr);
      // Activating the page window changes the order of the windows, so that the two rounds meet
      // them in different orders.
      if (!panelFirst) SendMessageA(GetParent(*w), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(static_cast<HWND>(*w)), 0);
      w->SetViewMode(0);
      Select(w, {0});
      AnswerBackup(0);
      EXPECT_EQ(Exec(40205, w), COMMAND_DONE) << panelFirst;
      // The story's own window is the one that remains.
      EXPECT_EQ(a.CountDocWindows(DOC_KIND_PAGE), 1) << panelFirst << ": a window of the deleted page stayed";
      EXPECT_EQ(w->GetPageDocHandler(), nullptr) << panelFirst;
    }
  });
}

TEST_F(StoryPageCommands, DeletingKeepsTheLastEntryAndTheSpreadsOnTheirSides) {
  Run([&](HostApp &) {
    QvTestStory story({1, 0, 1, 1, 0}, 0);
    CPageWindow *w = Open(story);
    Doc(w)->SetPageEnding(1);
    Doc(w)->SetPageStart(0);
    // The spreads must fit at the start, or the refusal below would prove nothing about the
    // deletion.
    ASSERT_TRUE(qvStorySpreadsFit(*Doc(w), 1, 0));
    // Taking page 4 away moves the last spread to the other side. The refusal comes while the
    // thumbnail worker rests, and the worker runs again after it.
    CStoryThumbnailLoader *loader = w->GetStoryDocHandler()->GetThumbnailLoader();
    ASSERT_TRUE(loader->IsRunning());
    // The message box procedure is a plain function pointer, so its lambda can't capture anything.
    // Static variables carry the values in and out.
    static CStoryThumbnailLoader *watched;
    static int runningAtAlert;
    static std::string alert;
    watched = loader;
    // -1 stands for no alert seen, which differs from both answers IsRunning can give here.
    runningAtAlert = -1;
    const UCMessageBoxProc previous = ucSetMessageBoxProc([](HWND, const char *text, const char *, UINT) -> int {
      runningAtAlert = watched->IsRunning();
      alert = text ? text : "";
      return IDOK;
    });
    // Entry 2 is page 4. Without it the last spread would move from pages 6 and 7 to 5 and 6.
    Select(w, {2});
    AnswerBackup(0);
    EXPECT_EQ(Exec(40205, w), COMMAND_FAILED);
    // Put back before the checks, so that later messages reach the fixture's own counting again.
    ucSetMessageBoxProc(previous);
    EXPECT_NE(alert.find("wrong side"), std::string::npos) << alert;
    EXPECT_EQ(runningAtAlert, 0);
    EXPECT_TRUE(loader->IsRunning());
    EXPECT_EQ(Doc(w)->GetLayerCount(0), 5);
    EXPECT_TRUE(Doc(w)->GetLayer(2)->IsExistencePage());

    // Even with all five selected one entry is left, since a story keeps at least one. The command
    // is disabled from then on.
    Select(w, {0, 1, 2, 3, 4});
    AnswerBackup(0);
    EXPECT_EQ(Exec(40205, w), COMMAND_DONE);
    EXPECT_EQ(Doc(w)->GetLayerCount(0), 1);
    EXPECT_EQ(StoredEntries(w), 1);
    EXPECT_EQ(State(40205, w), APPCMD_DISABLED);

    // Running it directly shows that Execute guards itself too and doesn't rely on the disabled
    // state.
    Doc(w)->SetReadOnly(1);
    EXPECT_EQ(Exec(40205, w), COMMAND_CANCELLED);
    EXPECT_EQ(Shown("read-only"), 1);
  });
}

TEST_F(StoryPageCommands, TheImpositionViewChangesNoEntries) {
  Run([&](HostApp &) {
    QvTestStory story({1, 1}, 0);
    CPageWindow *w = Open(story);
    Doc(w)->SetPageView(1);
    Select(w, {0});
    for (int id : {40206, 40207, 40223, 40205}) {
      // The message is counted for each command by itself, so one command's refusal can't stand in
      // for another's.
      winDriverClearMessageBoxes();
      AnswerBackup(0);
      EXPECT_EQ(Exec(id, w), COMMAND_FAILED) << id;
      EXPECT_EQ(Shown("imposition"), 1) << id;
    }
    EXPECT_EQ(Doc(w)->GetLayerCount(0), 2);
  });
}

}  // namespace

namespace {

// Keeps the steps the commands record.
class RecordingTable : public CCommandTable {
 public:
  // Takes ownership of data: the unique_ptr built in the list frees it with the table.
  void RecordStep(int32_t id, CCommandDataBase *data) override { steps.emplace_back(id, data); }
  std::vector<std::pair<int32_t, std::unique_ptr<CCommandDataBase>>> steps;
};

TEST_F(StoryPageCommands, ARecordedInsertSelectKeepsTheValuesUsed) {
  Run([&](HostApp &) {
    QvTestStory story({1, 1}, 0);
    CPageWindow *w = Open(story);
    Doc(w)->SetPageInfo(qvStoryGeometry(50, 60, 150));
    Select(w, {1});
    RecordingTable recorder;
    // The second flag turns recording on. With the first one off, the values still come from the
    // dialog.
    recorder.SetFlagsForTest(0, 1, 0);
    AnswerInsert(2, 0);
    // The command is executed directly, because the context has to name the recorder as its table.
    std::unique_ptr<CCommandBase> c(CreateCommand(40207));
    COMMAND_CONTEXT context{&recorder, nullptr, w, nullptr};
    ASSERT_EQ(c->Execute(&context), COMMAND_DONE);
    ASSERT_EQ(recorder.steps.size(), 1u);
    EXPECT_EQ(recorder.steps[0].first, 40207);
    const auto *used = dynamic_cast<const CCommandStoryInsertSelectData *>(recorder.steps[0].second.get());
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(used->count, 2);
    EXPECT_EQ(used->before, 0);

    // The recorded step replays to the same change.
    recorder.SetFlagsForTest(1, 0, 0);
    const int entries = Doc(w)->GetLayerCount(0);
    // The context borrows the record, which stays owned by the recorder and so outlives the
    // replay.
    COMMAND_CONTEXT replay{&recorder, recorder.steps[0].second.get(), w, nullptr};
    EXPECT_EQ(c->Execute(&replay), COMMAND_DONE);
    EXPECT_EQ(Doc(w)->GetLayerCount(0), entries + 2);
  });
}

}  // namespace

}  // namespace storypagecommands_test
