/*
 * Runs the document commands at three depths: their records as bytes, their window rules over fake
 * windows, and whole saves and reverts over real files. Record tests pass bytes from WriteRecord
 * to ReadRecord and compare what comes back. Window tests work inside Run and reach commands by
 * number through State and Exec: 40001 new page, 40003 close, 40010 save, 40011 save all, 40012
 * save as, 40014 revert, 40020 template. Answers to dialogs and message boxes are scripted before
 * the command that asks. File hooks and event handlers outlive a single command, so each test that
 * sets them also takes them away.
 */
#include "app/commands/filecommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/commands/filecommanddata.h"
#include "app/commands/testsupport/layerpage.h"
#include "app/commands/testsupport/recordbytes.h"
#include "app/commands/testsupport/storycommandtest.h"
#include "app/shell/userenvironment.h"
#include "common/base/ucexception.h"
#include "common/fileop/ucfileop.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"

namespace {

using FileCommands = StoryCommandTest;

// ---- records ----------------------------------------------------------------------------------------

NEWPAGEINFO SamplePage() {
  // Structure is 0 here because the readers below preset it to 1: a value that slips in from a
  // short or damaged record then shows.
  NEWPAGEINFO info;
  info.pageInfo.SetBaseResolution(350);
  info.pageInfo.SetUnit(0);
  info.pageInfo.SetPageSize(UCLength(1000, 0, 350), UCLength(1400, 0, 350));
  info.structure = 0;
  info.templatePath = UCFilePath("/tmp/templates/page0003");
  return info;
}

// Compares bytes, not fields: what was read is written again in the same order and must match the
// first record, so a field lost on either side of the trip shows up without being named here.
TEST(FileCommandRecords, NewPageRoundTripsInBothOrdersAndDescribesItselfInSixLines) {
  for (uint32_t order : {UCARCHIVE_BIGENDIAN, UCARCHIVE_LITTLEENDIAN}) {
    CCommandFileNewPageData written;
    written.info = SamplePage();
    CCommandFileNewPageData read;
    ReadRecord(read, WriteRecord(written, order), order);
    EXPECT_EQ(WriteRecord(read, order), WriteRecord(written, order));
    EXPECT_EQ(read.info.structure, 0);
    EXPECT_STREQ(read.info.templatePath, "/tmp/templates/page0003");
  }
  CCommandFileNewPageData r;
  r.info = SamplePage();
  EXPECT_EQ(r.GetTextCount(), 6);
  EXPECT_EQ(r.IsEmpty(), 0);
  UCString line;
  r.GetText(line, 4);
  EXPECT_NE(std::string(line.GetStr()).find("350 dpi"), std::string::npos);
  UCString kept("kept");
  // The valid lines are 0 to 5, so 6 is the first index past the end and must leave the caller's
  // string as it was.
  r.GetText(kept, 6);
  EXPECT_STREQ(kept.GetStr(), "kept");
}

// Cuts a full record down to its page properties and reads that. The resolution must arrive from
// the record, while structure and template path, absent from it, must keep what the reader held
// before.
TEST(FileCommandRecords, NewPageOfTheFirstFormKeepsPathAndKind) {
  CCommandFileNewPageData full;
  full.info = SamplePage();
  // Serialized on its own only to learn how many bytes the page properties take, which gives the
  // length of the part to drop.
  UCArchiveMem alone(UCARCHIVE_STORE | UCARCHIVE_BIGENDIAN, 0);
  QVPageInfo(full.info.pageInfo).Serialize(alone);
  const RecordBytes b = WriteRecord(full);
  CCommandFileNewPageData read;
  read.info.structure = 1;
  read.info.templatePath = UCFilePath("/kept");
  // The version, the size word and the section's size word go first; the page properties follow.
  const uint32_t tail = static_cast<uint32_t>(b.size()) - 10 - alone.GetDataSize();
  // The 10 bytes ahead of the properties and the properties themselves stay. A record of 200 bytes
  // with 120 of properties would lose its last 70.
  ReadRecord(read, DropSectionEnd(b, tail));
  EXPECT_EQ(read.info.structure, 1);
  EXPECT_STREQ(read.info.templatePath, "/kept");
  EXPECT_EQ(read.info.pageInfo.GetBaseResolution(), 350);
}

TEST(FileCommandRecords, OpenRoundTripsAndDamagedRecordsChangeNothing) {
  CCommandFileOpenData written;
  EXPECT_EQ(written.IsEmpty(), 1);
  EXPECT_EQ(written.GetTextCount(), 0);
  written.path = UCFilePath("/tmp/pages/one.qpg");
  CCommandFileOpenData read;
  ReadRecord(read, WriteRecord(written));
  EXPECT_STREQ(read.path, "/tmp/pages/one.qpg");
  EXPECT_EQ(read.GetTextCount(), 1);

  const RecordBytes good = WriteRecord(written);
  // The cuts fall inside the first few bytes, in the middle, and one byte before the end. A reader
  // that assigned the path before it had the whole record would lose "/kept" in one of them.
  for (size_t cut : {size_t{3}, good.size() / 2, good.size() - 1}) {
    CCommandFileOpenData kept;
    kept.path = UCFilePath("/kept");
    EXPECT_THROW(ReadRecord(kept, RecordBytes(good.begin(), good.begin() + cut)), UCException) << cut;
    EXPECT_STREQ(kept.path, "/kept");
  }
  CCommandFileNewPageData page;
  page.info = SamplePage();
  const RecordBytes pageBytes = WriteRecord(page);
  CCommandFileNewPageData kept;
  kept.info.structure = 1;
  // Two bytes short at the very end: most fields could already be read by then, yet none may reach
  // the caller's record once the read throws.
  EXPECT_THROW(ReadRecord(kept, RecordBytes(pageBytes.begin(), pageBytes.end() - 2)), UCException);
  EXPECT_EQ(kept.info.structure, 1);
}

// ---- windows ----------------------------------------------------------------------------------------

// A document window whose save answers as scripted, noting the order of the saves.
class ScriptedWindow : public FakePageWindow {
 public:
  // The saves vector is shared by the windows of one test and not owned, so it must outlive every
  // call to Save.
  ScriptedWindow(std::vector<int> *saves, int tag, int answer) : m_saves(saves), m_tag(tag), m_answer(answer) {}
  int IsModified() const override { return modified; }
  int Save(int) override {
    m_saves->push_back(m_tag);
    // Only answer 1 counts as saved and clears the flag. With any other answer the window stays
    // modified, as after a cancelled or failed save.
    if (m_answer == 1) modified = 0;
    return m_answer;
  }
  int modified = 1;

 private:
  std::vector<int> *m_saves;
  int m_tag;
  int m_answer;
};

// The tag names both the file and the entry in the save list: tag 2 opens /tmp/w2.qpg and pushes
// 2.
ScriptedWindow *Show(std::vector<int> *saves, int tag, int answer) {
  auto *w = new ScriptedWindow(saves, tag, answer);
  w->OpenPage(UCFilePath(("/tmp/w" + std::to_string(tag) + ".qpg").c_str()));
  return w;
}

QVPageInfo TestGeometry() {
  QVPageInfo geometry;
  geometry.SetBaseResolution(600);
  geometry.SetUnit(0);
  geometry.SetPageSize(UCLength(300, 0, 600), UCLength(400, 0, 600));
  return geometry;
}

// A page file of one default layer at the path, opened in a new page window.
CPageWindowObject *OpenSavedPage(const std::string &file) {
  {
    // The document that writes the file lives in its own block, so it is destroyed before the
    // window opens the same path.
    QVPageDocument made;
    made.ShowProgress(0);
    made.CreateNewPage(TestGeometry(), 1);
    UCFilePath path(file.c_str());
    made.SetDocumentFilePath(path);
    if (!made.OnSaveDocument(nullptr)) return nullptr;
  }
  auto *w = new CPageWindowObject;
  if (w->OpenPage(UCFilePath(file.c_str())) != 1) return nullptr;
  return w;
}

TEST_F(FileCommands, ThirtyPageWindowsRefuseANewPageBeforeAnyWindowIsMade) {
  Run([&](HostApp &a) {
    for (int i = 0; i < kMaxPageWindows; ++i)
      (new FakePageWindow)->OpenPage(UCFilePath(("/tmp/p" + std::to_string(i) + ".qpg").c_str()));
    // Starts at 0 so that a command which throws nothing fails the comparison below.
    int code = 0;
    try {
      Exec(40001, a.FindDocWindow(0));
    } catch (UCException &e) {
      code = e.GetErrorCode();
    }
    EXPECT_EQ(code, QVERROR_FILE_PAGE_WINDOW_LIMIT);
    // The count is still exactly 30: the alert came before a thirty-first window was made, not
    // after one was made and removed.
    EXPECT_EQ(a.CountDocWindows(DOC_KIND_PAGE), kMaxPageWindows);
  });
}

TEST_F(FileCommands, SaveAllStopsAtTheFirstAnswerOtherThanDone) {
  Run([&](HostApp &a) {
    // The command needs a document window for both answers: the state is disabled, and executing
    // it regardless fails without a throw.
    EXPECT_EQ(State(40011, nullptr), APPCMD_DISABLED);
    EXPECT_EQ(Exec(40011, nullptr), COMMAND_FAILED) << "no document window";
    std::vector<int> saves;
    // Made last is frontmost: the walk meets 1, 2, 3.
    ScriptedWindow *third = Show(&saves, 3, 1);
    Show(&saves, 2, 2);
    Show(&saves, 1, 1);
    EXPECT_EQ(State(40011, a.FindDocWindow(0)), APPCMD_ENABLED);
    // Window 1 answers 1 and the walk goes on; window 2 answers 2, which ends it and comes back as
    // cancelled. Window 3 is never asked, so its changes stay unsaved.
    EXPECT_EQ(Exec(40011, a.FindDocWindow(0)), COMMAND_CANCELLED);
    EXPECT_EQ(saves, (std::vector<int>{1, 2}));
    EXPECT_EQ(third->modified, 1);
  });
}

// Execute makes the same check as GetState rather than relying on a disabled menu item. The single
// save counted at the end shows that the refused call never reached the window.
TEST_F(FileCommands, SaveNeedsAModifiedWindow) {
  Run([&](HostApp &) {
    std::vector<int> saves;
    ScriptedWindow *w = Show(&saves, 1, 1);
    w->modified = 0;
    EXPECT_EQ(State(40010, w), APPCMD_DISABLED);
    EXPECT_EQ(Exec(40010, w), COMMAND_FAILED);
    w->modified = 1;
    EXPECT_EQ(State(40010, w), APPCMD_ENABLED);
    EXPECT_EQ(Exec(40010, w), COMMAND_DONE);
    EXPECT_EQ(saves.size(), 1u);
  });
}

// Notes how many windows the application still counts at the moment event 1 arrives, which tells
// whether the closing window had already gone.
class EventNote : public CEventHandler {
 public:
  void OnEvent(int type, intptr_t, void *) override {
    if (type == 1) windowsAtEvent.push_back(GetApp()->CountDocWindows(0));
  }
  std::vector<int> windowsAtEvent;
};

TEST_F(FileCommands, ClosingTheLastWindowFiresEventOneAfterItIsGone) {
  Run([&](HostApp &a) {
    EventNote note;
    a.AddEventHandler(&note);
    (new FakePageWindow)->OpenPage(UCFilePath("/tmp/a.qpg"));
    (new FakePageWindow)->OpenPage(UCFilePath("/tmp/b.qpg"));
    auto *refusing = dynamic_cast<FakePageWindow *>(a.FindDocWindow(0));
    refusing->refuse = 1;
    // A window that refuses to close turns the command into a cancel and stays open, so both later
    // closes still find a window.
    EXPECT_EQ(Exec(40003, refusing), COMMAND_CANCELLED);
    refusing->refuse = 0;
    EXPECT_EQ(Exec(40003, a.FindDocWindow(0)), COMMAND_DONE);
    // Drops whatever the earlier closes noted, so that the entries checked below come from closing
    // the last window.
    note.windowsAtEvent.clear();
    EXPECT_EQ(Exec(40003, a.FindDocWindow(0)), COMMAND_DONE);
    ASSERT_FALSE(note.windowsAtEvent.empty());
    EXPECT_EQ(note.windowsAtEvent.back(), 0);
    EXPECT_EQ(State(40003, nullptr), APPCMD_DISABLED);
    EXPECT_EQ(Exec(40003, nullptr), COMMAND_FAILED);
    // The handler is a local object, so it has to be taken off the application before it goes out
    // of scope.
    a.RemoveEventHandler(&note);
  });
}

// ---- save as, revert and templates over a page ------------------------------------------------------

TEST(FileCommandPage, SaveAsAndRevertStates) {
  LayerPage p;
  COMMAND_CONTEXT c = p.Context();
  std::unique_ptr<CCommandBase> saveAs(CreateCommand(40012));
  std::unique_ptr<CCommandBase> revert(CreateCommand(40014));
  EXPECT_EQ(saveAs->GetState(&c), APPCMD_ENABLED) << "a page window with a page";
  // Holds the command table and nothing else, the case of no window at all.
  COMMAND_CONTEXT none{&p.table, nullptr, nullptr, nullptr};
  EXPECT_EQ(saveAs->GetState(&none), APPCMD_DISABLED);
  EXPECT_EQ(saveAs->Execute(&none), COMMAND_FAILED);

  // A page that was never saved has no file to go back to, so revert stays off although there is a
  // page and a window.
  EXPECT_EQ(revert->GetState(&c), APPCMD_DISABLED) << "a new page";
  EXPECT_EQ(revert->Execute(&c), COMMAND_FAILED);
  EXPECT_EQ(revert->GetState(&none), APPCMD_DISABLED);
}

}  // namespace

namespace {

TEST_F(FileCommands, TemplatesGoToNumberedFoldersAndSpreadsAreRefused) {
  Run([&](HostApp &a) {
    winDriverAnswerDialog("#423", IDOK);
    CPageWindowObject *w = OpenSavedPage(home.Tmp() + "/template.qpg");
    ASSERT_NE(w, nullptr);
    QVPageDocument *page = w->GetPageDocument();
    page->GetPageInfo()->EnableDimension(0);  // the dialog checks crop marks against the page
    COMMAND_CONTEXT c{&table, nullptr, w, w};
    std::unique_ptr<CCommandBase> command(CreateCommand(40020));
    EXPECT_EQ(command->GetState(&c), APPCMD_ENABLED);
    const double resolution = page->GetPageInfo()->GetBaseResolution();
    ASSERT_EQ(command->Execute(&c), COMMAND_DONE);
    // The same page is stored twice in a row. The second run must take the next free number,
    // page0002, and not write over page0001.
    ASSERT_EQ(command->Execute(&c), COMMAND_DONE);
    // Making a template must leave the open page's own resolution alone.
    EXPECT_EQ(page->GetPageInfo()->GetBaseResolution(), resolution);
    UCFilePath base;
    a.GetUserEnvironment()->GetUserDataPath(base, 8, 0);
    auto at = [&](const char *folder, const char *file) {
      // With a null file the path is that of the folder itself, used to check that no folder was
      // made.
      UCFilePath p = base;
      p.CatSubPath(folder);
      if (file) p.CatSubPath(file);
      return p;
    };
    EXPECT_TRUE(at("page0001", "page.qpg").IsExistence());
    EXPECT_TRUE(at("page0002", "page.qpg").IsExistence());
    QVPageDocument read;
    UCFilePath first = at("page0001", "page.qpg");
    EXPECT_TRUE(read.OnOpenDocument(first));

    winDriverAnswerDialog("#423", IDCANCEL);
    // page0003 would be the next number, so its absence shows that a cancelled dialog leaves not
    // even an empty folder behind.
    EXPECT_EQ(command->Execute(&c), COMMAND_CANCELLED);
    EXPECT_FALSE(at("page0003", nullptr).IsExistence());

    page->GetPageInfo()->SetStructure(0, 0);
    winDriverClearMessageBoxes();
    // The dialog is still scripted to cancel, so failed instead of cancelled shows that the spread
    // is refused before the dialog's answer counts.
    EXPECT_EQ(command->Execute(&c), COMMAND_FAILED);
    EXPECT_EQ(Shown("spread cannot be made"), 1);
    EXPECT_FALSE(at("page0003", nullptr).IsExistence());
  });
}

}  // namespace

namespace {

TEST_F(FileCommands, RevertNeedsASavedChangedPageWithoutATargetAnywhereAndAsksFirst) {
  Run([&](HostApp &) {
    const std::string file = home.Tmp() + "/revert.qpg";
    CPageWindowObject *a = OpenSavedPage(file);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(State(40014, a), APPCMD_DISABLED) << "unchanged";
    EXPECT_EQ(State(40012, a), APPCMD_ENABLED) << "save as of a page";

    a->GetPageDocument()->PushModify();
    EXPECT_EQ(State(40014, a), APPCMD_ENABLED);

    // A second window of the same page with a target layer.
    auto *b = new CPageWindowObject;
    ASSERT_EQ(b->OpenPage(UCFilePath(file.c_str())), 1);
    // Both windows must share one handler for the next check, so if opening the file gave the
    // second window its own, it takes over the first one's.
    if (b->GetPageDocHandler() != a->GetPageDocHandler()) b->SetPageDocHandler(a->GetPageDocHandler());
    ASSERT_NE(b->GetPageView(), nullptr);
    // The target is set in the second window's view only, yet revert must be off in the first: it
    // replaces the page under every window that shows it.
    b->GetPageView()->SetTargetLayer(a->GetPageDocument()->GetLayerArray()->GetLayer(0));
    EXPECT_EQ(State(40014, a), APPCMD_DISABLED) << "a target in another window";
    EXPECT_EQ(Exec(40014, a), COMMAND_FAILED);
    b->GetPageView()->SetTargetLayer(nullptr);
    b->DeleteWindow();

    winDriverAnswerMessageBox("Go back", IDNO);
    // Answering no must leave both the page and its modified mark in place.
    EXPECT_EQ(Exec(40014, a), COMMAND_CANCELLED);
    EXPECT_TRUE(a->GetPageDocument()->IsModified());
    winDriverAnswerMessageBox("Go back", IDYES);
    // Kept for comparison only. Revert gives the window a new handler, so the document is fetched
    // from the window again afterwards and no earlier page pointer is used.
    CPageDocHandler *old = a->GetPageDocHandler();
    EXPECT_EQ(Exec(40014, a), COMMAND_DONE);
    EXPECT_NE(a->GetPageDocHandler(), old);
    EXPECT_FALSE(a->GetPageDocument()->IsModified());

    auto *fresh = new CPageWindowObject;
    NEWPAGEINFO info;
    info.pageInfo = TestGeometry();
    ASSERT_EQ(fresh->New(&info), 1);
    EXPECT_EQ(State(40014, fresh), APPCMD_DISABLED) << "a new page";
  });
}

// ---- a story saved with its pages ---------------------------------------------------------------------

namespace fs = std::filesystem;

DWORD g_failOperation = 0;
// Fails one kind of operation, and only on the story file: a replace of /tmp/a/story.qst gives a
// full disk, while the same operation on a page file passes. A null path counts as empty and
// matches nothing.
DWORD FailStoryCommit(int operation, const char *path) {
  const std::string p = path ? path : "";
  const std::string end = "/story.qst";
  // The length test comes first because the subtraction below it would wrap for a path shorter
  // than the ending.
  return static_cast<DWORD>(operation) == g_failOperation && p.size() >= end.size() &&
                 p.compare(p.size() - end.size(), end.size(), end) == 0
             ? DWORD{ERROR_DISK_FULL}
             : DWORD{0};
}

// Each entry's layer names, as the story file and its page folders on disk hold them. Read plainly: the
// story is still open in the program, and only its own save settles what a failed one left.
std::vector<std::string> StoredPages(const UCFilePath &storyFile) {
  QVStoryDocument read;
  UCFilePath path(storyFile);
  // Naming the base class bypasses the story's own override, which keeps this a plain read.
  read.QVDocument::OnOpenDocument(path);
  std::vector<std::string> pages;
  for (int i = 0; i < read.GetLayerCount(0); ++i) {
    UCFilePath file;
    read.GetLayer(i)->GetPageFilePath(file);
    QVPageDocument page;
    page.ShowProgress(0);
    page.OnOpenDocument(file);
    std::string names;
    // Each name ends in a bar, so a layer added last simply appends to the string: "a|" becomes
    // "a|added|".
    for (int l = 0; l < page.GetLayerCount(); ++l) names += std::string(page.GetLayer(l)->GetName().GetStr()) + "|";
    pages.push_back(names);
  }
  return pages;
}

// Maps each file's path relative to dir to its full bytes. Folders are skipped, so an empty one
// leaves no trace here.
std::map<std::string, std::string> FilesOf(const std::string &dir) {
  std::map<std::string, std::string> out;
  for (const auto &e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream f(e.path(), std::ios::binary);
    out[fs::relative(e.path(), dir).string()] = std::string(std::istreambuf_iterator<char>(f), {});
  }
  return out;
}

// Three pages open, the first and the last changed: Save All saves them with the story as one unit. A
// failure before the story file's commit (copying a page folder, the commit's own step, or the commit
// failing on disk) leaves every old file byte for byte and the changed pages modified; the next Save
// All goes through and leaves no folder the story does not list.
TEST_F(FileCommands, SaveAllSavesAStorysPagesWithItsFileAsOneUnit) {
  // Each case uses one of the two failure routes and leaves the other at 0. Steps are counted from
  // 1, so a failingStep of 0 never matches.
  struct Case {
    const char *what;
    int failingStep;  // of the story's steps: 1, 2 the page folders copied, 3 the commit
    DWORD failingOperation;
  } cases[] = {
      {"second page folder", 2, 0},
      {"before the commit", 3, 0},
      {"commit on disk", 0, UCFILEOP_REPLACE},
  };
  // The scale holds beyond this test's own objects, which is why the last line sets it to 100
  // again.
  ucSetFileOperationDelayScaleForTest(0);
  Run([&](HostApp &) {
    for (const Case &c : cases) {
      SCOPED_TRACE(c.what);
      QvTestStory story({1, 1, 1});
      CPageWindow *w = Open(story);
      CStoryDocHandler *handler = w->GetStoryDocHandler();
      // The first page opens in the story's own window and the other two in windows of their own,
      // so Save All has to gather pages from several windows.
      ASSERT_EQ(w->OpenStoryPage(Doc(w)->GetLayer(0), 0, 1), 1);
      ASSERT_EQ(w->OpenStoryPageInNewWindow(Doc(w)->GetLayer(1)), 1);
      ASSERT_EQ(w->OpenStoryPageInNewWindow(Doc(w)->GetLayer(2)), 1);
      QVPageDocument *pages[3];
      for (int i = 0; i < 3; ++i) {
        CPageDocHandler *open = handler->FindOpenPage(Doc(w)->GetLayer(i));
        ASSERT_TRUE(open);
        pages[i] = open->GetPageDocument();
      }
      // The middle page stays unchanged, so just two page folders are copied, and the third step
      // is the commit.
      for (int i : {0, 2}) {
        pages[i]->InsertLayer(pages[i]->CreateNewLayer(0, 0, 0, 0, "added", QVKIND_GUIDE, 1), -1, 0);
        pages[i]->PushModify();
      }
      UCFilePath storyFile;
      Doc(w)->GetDocumentFilePath(storyFile);
      const std::string folder = story.dir.Native("");
      // Both pictures of the disk are taken before any fault is set: the layer names show what the
      // story means, the bytes show that no file was touched.
      const std::vector<std::string> old = StoredPages(storyFile);
      const auto before = FilesOf(folder);

      int steps = 0;
      QVStoryDocument::SetFileStepHook([&](const UCFilePath &) {
        // In the first case step 1 passes and step 2 throws, so one new page folder is already on
        // disk when the save breaks off.
        if (++steps == c.failingStep) ucThrowError(ERROR_DISK_FULL);
      });
      g_failOperation = c.failingOperation;
      const UCFileOperationFaultProc previous = ucSetFileOperationFaultProcForTest(FailStoryCommit);
      EXPECT_THROW(Exec(40011, w), UCException);
      // Both faults come off before anything is checked, since the second Save All below must run
      // undisturbed.
      ucSetFileOperationFaultProcForTest(previous);
      QVStoryDocument::SetFileStepHook(nullptr);

      const auto after = FilesOf(folder);
      // Walks the old files only. New files left by the failed save are allowed at this point; a
      // missing or altered old one is not.
      for (const auto &[name, bytes] : before) {
        auto kept = after.find(name);
        EXPECT_TRUE(kept != after.end() && kept->second == bytes) << name;
      }
      EXPECT_EQ(StoredPages(storyFile), old);
      EXPECT_TRUE(pages[0]->IsModified());
      EXPECT_FALSE(pages[1]->IsModified());
      EXPECT_TRUE(pages[2]->IsModified());

      // Repeats the command over the same open pages, so the retry has to work from the state the
      // failure left.
      EXPECT_EQ(Exec(40011, w), COMMAND_DONE);
      for (QVPageDocument *page : pages) EXPECT_FALSE(page->IsModified());
      const std::vector<std::string> saved = StoredPages(storyFile);
      ASSERT_EQ(saved.size(), 3u);
      EXPECT_EQ(saved[0], old[0] + "added|");
      EXPECT_EQ(saved[1], old[1]);
      EXPECT_EQ(saved[2], old[2] + "added|");
      std::set<std::string> listed, folders;
      for (int i = 0; i < 3; ++i) {
        UCString name;
        Doc(w)->GetLayer(i)->GetPageFolderName(name);
        listed.insert(name.GetStr());
      }
      for (const auto &e : fs::directory_iterator(folder))
        if (e.is_directory()) folders.insert(e.path().filename().string());
      // Equal sets mean that every listed page has its folder and that the copies left by the
      // failed attempt are gone.
      EXPECT_EQ(folders, listed);
      while (CDocWindow *d = GetApp()->FindDocWindow(0)) d->DeleteWindow();
    }
  });
  ucSetFileOperationDelayScaleForTest(100);
}

}  // namespace
