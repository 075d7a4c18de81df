/*
 * Drives the story settings commands by number through Exec and State on small stories, then reads
 * the outcome back from the document, the page window and the undo history. Answers to dialogs and
 * message boxes are registered before the Exec that needs them, because a command shows its
 * dialogs while it runs. Most cases use the fixture's Run, Open and Select; the last one needs no
 * window and passes command records through a memory archive and back. One case also reads the
 * saved story into a second document, so that the disk is checked and not just memory.
 */
#include <gtest/gtest.h>

#include <string>

#include <fstream>
#include <iterator>
#include <vector>

#include "app/commands/storycommanddata.h"
#include "app/commands/storycommands.h"
#include "app/commands/testsupport/storycommandtest.h"
#include "app/history/domanager.h"
#include "app/windows/pagedochandler.h"
#include "core/documents/qvpagedocument.h"
#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "core/documents/qvstorypage.h"
#include "platform/ulw/ulmem.h"

#include <cstring>

namespace storysettingscommands_test {

namespace {

using StorySettingsCommands = StoryCommandTest;

// Fills a fixed buffer of 4096 characters with the native form of the path and returns a copy, so
// the result outlives the buffer. The file streams below need this form.
std::string Native(const UCFilePath &path) {
  char buffer[4096] = "";
  path.GetNativePath(buffer);
  return buffer;
}

// The page file's head rewritten as an older version wrote it.
void MakeOld(QVStoryLayer *e) {
  UCFilePath file;
  e->GetPageFilePath(file);
  std::vector<char> bytes;
  {
    // The inner block closes the input stream before the same file is opened again for truncating
    // and writing.
    std::ifstream in(Native(file), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Bytes 4 and 5 are read next, so a shorter file must stop here. A fatal assertion leaves just
  // this helper; the calling test carries on and is marked as failed.
  ASSERT_GT(bytes.size(), 6u);
  // The word may be stored in either byte order, and the byte holding the 5 tells which: 05 00
  // becomes 04 00, and 00 05 becomes 00 04. The other bytes go back as they were read.
  if (bytes[4] == 0x05 && bytes[5] == 0x00)
    bytes[4] = 0x04;
  else if (bytes[4] == 0x00 && bytes[5] == 0x05)
    bytes[5] = 0x04;
  else
    FAIL() << "no version word where it was expected";
  std::ofstream out(Native(file), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(StorySettingsCommands, SettingsAreRefusedWhileAPageIsOpenAndAskAboutOldPages) {
  Run([&](HostApp &) {
    QvTestStory story({1, 1}, 0);
    CPageWindow *w = Open(story);
    ASSERT_EQ(w->OpenStoryPage(Doc(w)->GetLayer(0), 0, 1), 1);
    // The open page is enough to refuse the command with a message. The page is closed next so
    // that the later calls get past this check.
    EXPECT_EQ(Exec(40210, w), COMMAND_FAILED);
    EXPECT_EQ(Shown("Close the pages"), 1);
    ASSERT_EQ(w->ClosePage(1, nullptr), 1);

    // Changes the second page's file on disk while the story is open. The command then has to ask
    // before going on: No cancels it, and Yes leads to the settings dialog.
    MakeOld(Doc(w)->GetLayer(1));
    winDriverAnswerMessageBox("older version", IDNO);
    EXPECT_EQ(Exec(40210, w), COMMAND_CANCELLED);
    winDriverAnswerMessageBox("older version", IDYES);
    winDriverOnDialog("#324", [](HWND d) {
      SetDlgItemTextA(d, 1031, "Night Ferry");
      CheckDlgButton(d, 1514, BST_UNCHECKED);
      // Posted and not sent, so OK is handled after this callback has returned and the fields are
      // filled in.
      PostMessageA(d, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(Exec(40210, w), COMMAND_DONE);
    UCString title;
    Doc(w)->GetTitle(title);
    EXPECT_STREQ(title.GetStr(), "Night Ferry");
    UCFilePath path;
    Doc(w)->GetDocumentFilePath(path);
    // A second document opened from the same path shows that the command saved the title; the open
    // document alone would show the change in memory only.
    QVStoryDocument read;
    read.OnOpenDocument(path);
    read.GetTitle(title);
    EXPECT_STREQ(title.GetStr(), "Night Ferry");
  });
}

TEST_F(StorySettingsCommands, CropMarksOfAnOpenPageAreOneUndoStep) {
  Run([&](HostApp &) {
    QvTestStory story({1, 1}, 0);
    CPageWindow *w = Open(story);
    ASSERT_EQ(w->OpenStoryPage(Doc(w)->GetLayer(0), 0, 1), 1);
    CPageDocHandler *page = w->GetPageDocHandler();
    // A copy, not a reference: the command changes the page's own info, and the undo check at the
    // end needs the old values.
    const QVPageInfo before(*page->GetPageDocument()->GetPageInfo());
    ASSERT_TRUE(before.IsEnableDimension());
    const int steps = page->GetDoManager()->GetCount();

    // Starts from the story's settings and switches just the dimension off, so the resolution is
    // equal and no question is expected.
    QVPageInfo next(*Doc(w)->GetPageInfo());
    next.EnableDimension(0);
    CCommandStoryChangeTombowData record;
    record.pageInfo = next;
    // The flag is raised for this one Exec, which gets a filled record in place of a dialog, and
    // is lowered again straight after.
    table.SetFlagsForTest(1, 0, 0);
    const int asked = Boxes();
    EXPECT_EQ(Exec(40212, w, &record), COMMAND_DONE);
    table.SetFlagsForTest(0, 0, 0);
    EXPECT_EQ(Boxes(), asked) << "the same resolution asks nothing";
    EXPECT_EQ(w->GetPageDocHandler(), page) << "and closes no window";

    const QVPageInfo &now = *page->GetPageDocument()->GetPageInfo();
    EXPECT_EQ(page->GetDoManager()->GetCount(), steps + 1);
    EXPECT_EQ(now.IsEnableDimension(), 0);
    // Without crop marks both outer heights shrink to the paper height and the ditch becomes 0.
    // The lengths are floating point, hence the small tolerances.
    EXPECT_NEAR(now.GetTombowHeight().GetAs(2), next.GetPaperHeight().GetAs(2), 1e-6);
    EXPECT_NEAR(now.GetEdgeHeight().GetAs(2), next.GetPaperHeight().GetAs(2), 1e-6);
    EXPECT_NEAR(now.GetTombowDitch().GetAs(2), 0, 1e-9);
    EXPECT_EQ(Doc(w)->GetPageInfo()->IsEnableDimension(), 0) << "the story's default";

    // One Undo has to bring back the switch and the measures together, which matches the single
    // step counted above.
    page->GetDoManager()->Undo(nullptr, 0);
    const QVPageInfo &undone = *page->GetPageDocument()->GetPageInfo();
    EXPECT_EQ(undone.IsEnableDimension(), before.IsEnableDimension());
    EXPECT_NEAR(undone.GetTombowHeight().GetAs(2), before.GetTombowHeight().GetAs(2), 1e-6);
    EXPECT_NEAR(undone.GetTombowDitch().GetAs(2), before.GetTombowDitch().GetAs(2), 1e-6);
  });
}

TEST_F(StorySettingsCommands, ANewResolutionAsksAndClosesThePagesWindows) {
  Run([&](HostApp &) {
    // Pages large enough for the dialog's page pane at half their resolution.
    QvTestStory story({}, 0);
    story.doc->SetPageInfo(qvStoryGeometry(120, 160, 300));
    story.Add(1, 0);
    story.Add(1, 0);
    CPageWindow *w = Open(story);
    Select(w, {0});
    ASSERT_EQ(w->OpenStoryPage(Doc(w)->GetLayer(0), 0, 1), 1);
    w->SetViewMode(0);
    EXPECT_EQ(State(40213, w), APPCMD_ENABLED);
    // The dialog gets this number cut to an int, so the exact comparison below needs an even base
    // resolution: 300 gives 150 on both sides, while 301 would type 150 and compare with 150.5.
    const double dpi = Doc(w)->GetPageInfo()->GetBaseResolution() / 2;
    winDriverOnDialog("#957", [=](HWND d) {
      // The resolution box of the page pane inside the dialog.
      HWND box = nullptr;
      // The box sits in a pane inside the dialog, and EnumChildWindows also visits nested windows,
      // which GetDlgItem would not. The callback captures nothing, so the address of box travels
      // through the LPARAM; returning FALSE ends the search.
      EnumChildWindows(
          d,
          [](HWND c, LPARAM found) -> BOOL {
            if (GetDlgCtrlID(c) != 1536) return TRUE;
            *reinterpret_cast<HWND *>(found) = c;
            return FALSE;
          },
          reinterpret_cast<LPARAM>(&box));
      // The box is an extended combo box, whose text lives in a separate edit control. If either
      // is not found nothing is typed, and the resolution check below reports it.
      HWND edit = box ? reinterpret_cast<HWND>(SendMessageA(box, CBEM_GETEDITCONTROL, 0, 0)) : nullptr;
      if (edit) SetWindowTextA(edit, std::to_string(static_cast<int>(dpi)).c_str());
      SendMessageA(d, WM_COMMAND, IDOK, 0);
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);  // ends it only when OK was refused
    });
    int asked = 0;
    // The counter is captured by reference, which holds because the dialog runs inside the Exec
    // below, while asked is still in scope.
    winDriverOnDialog("#1239", [&asked](HWND d) {
      ++asked;
      CheckDlgButton(d, 1599, BST_UNCHECKED);
      PostMessageA(d, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(Exec(40213, w), COMMAND_DONE);
    EXPECT_EQ(asked, 1) << "the backup question";
    // The page opened earlier no longer has a handler in the window: changing its resolution
    // closed it.
    EXPECT_EQ(w->GetPageDocHandler(), nullptr);
    EXPECT_DOUBLE_EQ(Doc(w)->GetLayer(0)->GetPageInfo()->GetBaseResolution(), dpi);
    EXPECT_NE(Doc(w)->GetLayer(1)->GetPageInfo()->GetBaseResolution(), dpi) << "only the selected page";

    Select(w, {});
    EXPECT_EQ(State(40213, w), APPCMD_DISABLED);
  });
}

TEST_F(StorySettingsCommands, EndingAndStart) {
  Run([&](HostApp &) {
    QvTestStory story({1, 1}, 0);
    CPageWindow *w = Open(story);
    const int32_t ending = Doc(w)->GetPageEnding(), start = Doc(w)->GetPageStart();
    // Accepting the dialog untouched must leave both values as they were.
    winDriverAnswerDialog("#1118", IDOK);
    EXPECT_EQ(Exec(40211, w), COMMAND_DONE);
    EXPECT_EQ(Doc(w)->GetPageEnding(), ending);
    EXPECT_EQ(Doc(w)->GetPageStart(), start);

    CCommandStoryEndingStartData record;
    record.ending = ending;
    // Picks the opposite of the current start, so the record is a real change whichever value the
    // story began with: 0 gives 1, and a nonzero start gives 0.
    record.start = start ? 0 : 1;
    table.SetFlagsForTest(1, 0, 0);
    EXPECT_EQ(Exec(40211, w, &record), COMMAND_DONE);
    table.SetFlagsForTest(0, 0, 0);
    EXPECT_EQ(Doc(w)->GetPageStart(), record.start);

    // Sets the view on the document directly, without the view command and its dialog, to reach
    // the refusal.
    Doc(w)->SetPageView(1);
    EXPECT_EQ(Exec(40211, w), COMMAND_FAILED);
    EXPECT_EQ(Shown("imposition view"), 1);
  });
}

TEST_F(StorySettingsCommands, TheMemoOfEachView) {
  Run([&](HostApp &) {
    QvTestStory story({1, 1}, 0);
    CPageWindow *w = Open(story);
    Select(w, {1});
    // The same command on the same page fills a different memo depending on the view. The page is
    // selected again after each switch, before the command looks for it.
    for (int view : {0, 1}) {
      Doc(w)->SetPageView(view);
      Select(w, {1});
      const char *text = view ? "sheet note" : "page note";
      winDriverOnDialog("#331", [=](HWND d) {
        SetDlgItemTextA(d, 1036, text);
        PostMessageA(d, WM_COMMAND, IDOK, 0);
      });
      EXPECT_EQ(Exec(40214, w), COMMAND_DONE);
    }
    UCString memo;
    // The second argument picks the memo, 0 for the page and 1 for the sheet, so both can be read
    // whatever the current view is. Reading them after the loop shows that the second did not
    // overwrite the first.
    Doc(w)->GetLayer(1)->GetMemo(memo, 0);
    EXPECT_STREQ(memo.GetStr(), "page note");
    Doc(w)->GetLayer(1)->GetMemo(memo, 1);
    EXPECT_STREQ(memo.GetStr(), "sheet note");
  });
}

// ---- records ----------------------------------------------------------------------------------------

template <class Record>
void StoreAndLoad(Record &in, Record &out, size_t cut = 0) {
  UCArchiveMem store(UCARCHIVE_STORE | UCARCHIVE_LITTLEENDIAN, 0);
  in.Serialize(store);
  // A nonzero cut drops that many bytes from the end to imitate a damaged record. It must not
  // exceed the stored size, or the unsigned subtraction wraps round.
  const uint32_t size = store.GetDataSize() - static_cast<uint32_t>(cut);
  UCArchiveMem load(UCARCHIVE_LOAD, 0);
  DWORD error = 0;
  // Asks for at least one byte, so an empty record still gets a block. The bytes are copied
  // because the loading archive is attached to a block of its own.
  ULHANDLE h = ulAlloc(size ? size : 1, 0, &error);
  std::memcpy(h, store.GetData(), size);
  load.Attach(h, size);
  // The loading archive was made without a byte order flag, so the order is set here, before
  // Serialize reads the first value.
  load.SetEndianMode(4);
  out.Serialize(load);
}

TEST(StorySettingsRecords, RecordsRoundTripAndADamagedOneChangesNothing) {
  QvTestStory story({1});
  CCommandStoryInsertSelectData insert;
  insert.pageInfo.SetBaseResolution(350);
  insert.count = 4;
  insert.before = 0;
  insert.templatePath = story.dir.PathOf("template.qpg");
  CCommandStoryInsertSelectData insertBack;
  StoreAndLoad(insert, insertBack);
  EXPECT_EQ(insertBack.count, 4);
  EXPECT_EQ(insertBack.before, 0);
  EXPECT_DOUBLE_EQ(insertBack.pageInfo.GetBaseResolution(), 350);
  EXPECT_EQ(insertBack.templatePath, insert.templatePath);

  CCommandStoryEndingStartData ending;
  ending.ending = 0;
  ending.start = 1;
  CCommandStoryEndingStartData endingBack;
  StoreAndLoad(ending, endingBack);
  EXPECT_EQ(endingBack.ending, 0);
  EXPECT_EQ(endingBack.start, 1);

  CCommandStoryChangeTombowData tombow;
  tombow.pageInfo.EnableDimension(0);
  CCommandStoryChangeTombowData tombowBack;
  StoreAndLoad(tombow, tombowBack);
  EXPECT_EQ(tombowBack.pageInfo.IsEnableDimension(), 0);

  // Starts with a count of 9 where the stored record has 4. With the last 3 bytes missing the load
  // throws, and the 9 must survive: a record may take over loaded values only once the whole of it
  // has been read.
  CCommandStoryInsertSelectData damaged;
  damaged.count = 9;
  EXPECT_THROW(StoreAndLoad(insert, damaged, 3), UCException);
  EXPECT_EQ(damaged.count, 9);
}

}  // namespace

}  // namespace storysettingscommands_test
