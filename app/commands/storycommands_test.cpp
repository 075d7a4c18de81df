/*
 * Runs the story commands by menu id and checks four things: the state, the result code, the
 * message boxes raised and the story left behind. The StoryCommandTest fixture supplies the
 * application, the window and the Exec and State calls, so a case opens a story, sets its
 * selection and then executes an id. A table of the whole family drives the two broad cases, and
 * the later cases follow single commands through stepping, opening and closing. Records are tested
 * apart from the windows, by a trip through a memory archive.
 */
#include "app/commands/storycommands.h"

#include <gtest/gtest.h>

#include "app/commands/storycommanddata.h"
#include "app/commands/testsupport/storycommandtest.h"
#include "app/shell/appmenumap.h"
#include "app/windows/storyview.h"
#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "core/documents/qvstorypage.h"
#include "platform/ulw/ulmem.h"

#include <algorithm>
#include <cstring>

namespace {

using StoryCommands = StoryCommandTest;

// The run-time counterpart of StoryMenuCode, for codes held as table strings. "3001" becomes
// 0x33303031, and the string must have at least four characters because all four are read
// unchecked.
int32_t Code(const char *c) {
  return static_cast<int32_t>((static_cast<uint32_t>(c[0]) << 24) | (static_cast<uint32_t>(c[1]) << 16) |
                              (static_cast<uint32_t>(c[2]) << 8) | static_cast<uint32_t>(c[3]));
}

// One expected menu row: step is compared with the command's stepText, menuText with the text id
// of the menu item, and code with commandCode once packed.
struct FamilyRow {
  int32_t id;
  const char *name;
  int32_t step;
  int32_t menuText;
  const char *code;
};
const FamilyRow kFamily[] = {
    {40200, "STORY_PAGE_OPEN", 1000, 30201, "3001"},      {40221, "STORY_PAGE_OPEN_NEWWND", 1021, 30223, "3002"},
    {40201, "STORY_PAGE_CLOSE", 1011, 30202, "3003"},     {40202, "STORY_PAGE_NEXT", 1012, 30203, "3004"},
    {40203, "STORY_PAGE_PREV", 1013, 30204, "3005"},      {40223, "STORY_PAGE_COPY", 1023, 30225, "3006"},
    {40204, "STORY_PAGE_CLEAR", 1003, 30205, "3007"},     {40205, "STORY_PAGE_DELETE", 1002, 30206, "3008"},
    {40206, "STORY_PAGE_INSERT", 1014, 30207, "3009"},    {40207, "STORY_PAGE_INSERT_SELECT", 1001, 30208, "300A"},
    {40215, "STORY_VIEW_LIST", 1015, 30212, "300I"},      {40222, "STORY_VIEW_LISTFIT", 1022, 30224, "300J"},
    {40216, "STORY_VIEW_PAGEINFO", 1016, 30213, "300K"},  {40217, "STORY_VIEW_TOMBOW", 1017, 30214, "300L"},
    {40218, "STORY_VIEW_NORMAL", 1006, 30215, "300M"},    {40219, "STORY_VIEW_FORME", 1007, 30216, "300N"},
    {40224, "STORY_VIEW_HISPEED", 1024, 30226, "300P"},   {40225, "STORY_VIEW_HIQUALITY", 1025, 30227, "300Q"},
    {40210, "STORY_SETTINGS", 1008, 30217, "300D"},       {40211, "STORY_ENDINGSTART", 1019, 30218, "300E"},
    {40212, "STORY_TOMBOW", 1009, 30219, "300F"},         {40213, "STORY_TOMBOW_SELECT", 1018, 30220, "300G"},
    {40214, "STORY_MEMO", 1010, 30221, "300H"},
};

TEST(StoryCommandFamily, EveryRowMakesItsCommandWithItsTextsAndCode) {
  CAppMenuMap menu;
  for (const FamilyRow &r : kFamily) {
    std::unique_ptr<CCommandBase> c(CreateCommand(r.id));
    auto *story = dynamic_cast<CCommandStoryBase *>(c.get());
    if (!story) continue;  // a Part still to come answers through the pending class
    EXPECT_EQ(story->stepText, r.step) << r.name;
    EXPECT_EQ(story->commandCode, Code(r.code)) << r.name;
    // An ASSERT, because item is dereferenced next; a missing menu row ends the whole test rather
    // than just this pass of the loop.
    const CMenuItem *item = menu.FindCommand(r.id);
    ASSERT_NE(item, nullptr) << r.name;
    EXPECT_EQ(item->GetTextId(), r.menuText) << r.name;
    EXPECT_STREQ(item->GetName().GetStr(), r.name);
  }
}

TEST_F(StoryCommands, WithoutAStoryWindowTheFamilyIsOffAndFails) {
  Run([&](HostApp &) {
    for (const FamilyRow &r : kFamily) {
      // Close also serves a window with a single page and no story, so only its state is checked,
      // after the loop. The two thumbnail qualities are left out of this rule.
      if (r.id == 40201 || r.id == 40224 || r.id == 40225) continue;
      std::unique_ptr<CCommandBase> c(CreateCommand(r.id));
      if (!dynamic_cast<CCommandStoryBase *>(c.get())) continue;
      EXPECT_EQ(State(r.id, nullptr), APPCMD_DISABLED) << r.name;
      EXPECT_EQ(Exec(r.id, nullptr), COMMAND_FAILED) << r.name;
    }
    EXPECT_EQ(State(40201, nullptr), APPCMD_DISABLED);
  });
}

TEST_F(StoryCommands, NextOnTheLastPageAsksBeforeAppending) {
  Run([&](HostApp &a) {
    QvTestStory story({1, 1});
    CPageWindow *w = Open(story);
    // Entry 1 is the last of two, so the next step has nowhere to go without a new page.
    ASSERT_EQ(w->OpenStoryPage(Doc(w)->GetLayer(1), 0, 1), 1);
    winDriverAnswerMessageBox("", IDNO);
    EXPECT_EQ(Exec(40202, w), COMMAND_CANCELLED);
    EXPECT_EQ(Shown("no next page"), 1);
    EXPECT_EQ(Doc(w)->GetLayerCount(0), 2);

    winDriverAnswerMessageBox("", IDYES);
    EXPECT_EQ(Exec(40202, w), COMMAND_DONE);
    EXPECT_EQ(Doc(w)->GetLayerCount(0), 3);
    EXPECT_EQ(w->GetShownEntry(), Doc(w)->GetLayer(2));
    EXPECT_EQ(StoredEntries(w), 3);

    a.Preferences()->m_storyAutoCreateNewPage = 1;
    // The count is taken before the step, so an equal count afterwards proves that the preference
    // suppressed the question while the page was still appended.
    const int asked = Boxes();
    EXPECT_EQ(Exec(40202, w), COMMAND_DONE);
    EXPECT_EQ(Boxes(), asked);
    EXPECT_EQ(w->GetShownEntry(), Doc(w)->GetLayer(3));
  });
}

TEST_F(StoryCommands, NextAndPreviousInTheStoryView) {
  Run([&](HostApp &) {
    // Entry 1 is the blank one; it separates the two views below, since stepping from 0 reaches 2
    // in one and 1 in the other.
    QvTestStory story({1, -1, 1, 1});
    CPageWindow *w = Open(story);
    Select(w, {});
    EXPECT_EQ(State(40203, w), APPCMD_ENABLED) << "no selection leaves previous on";
    EXPECT_EQ(Exec(40203, w), COMMAND_FAILED);
    // With nothing selected, next starts at the first entry, while previous has just failed.
    EXPECT_EQ(Exec(40202, w), COMMAND_DONE);
    EXPECT_EQ(Doc(w)->GetFirstSelectedIndex(), 0);
    EXPECT_TRUE(Doc(w)->GetLayer(0)->IsCurrent());
    EXPECT_EQ(State(40203, w), APPCMD_DISABLED) << "on the first entry";

    // The normal view passes the blank entry over, the imposition view selects it.
    EXPECT_EQ(Exec(40202, w), COMMAND_DONE);
    EXPECT_EQ(Doc(w)->GetFirstSelectedIndex(), 2);
    EXPECT_EQ(Exec(40203, w), COMMAND_DONE);
    EXPECT_EQ(Doc(w)->GetFirstSelectedIndex(), 0);
    Doc(w)->SetPageView(1);
    Select(w, {0});
    EXPECT_EQ(Exec(40202, w), COMMAND_DONE);
    EXPECT_EQ(Doc(w)->GetFirstSelectedIndex(), 1);
    // Stepping moves the selection and does not extend it.
    EXPECT_EQ(Doc(w)->GetSelectedLayerCount(), 1);
  });
}

TEST_F(StoryCommands, OpeningThePageShownOnlySwitchesToIt) {
  Run([&](HostApp &) {
    QvTestStory story({1, 1});
    CPageWindow *w = Open(story);
    Select(w, {0});
    EXPECT_EQ(State(40200, w), APPCMD_ENABLED);
    ASSERT_EQ(Exec(40200, w), COMMAND_DONE);
    // The handler is remembered to prove that the second run reuses the loaded page: the window
    // goes back to the story view, and the command must only return it to view 1.
    CPageDocHandler *shown = w->GetPageDocHandler();
    w->SetViewMode(0);
    EXPECT_EQ(Exec(40200, w), COMMAND_DONE);
    EXPECT_EQ(w->GetPageDocHandler(), shown);
    EXPECT_EQ(w->GetViewMode(), 1);
  });
}

TEST_F(StoryCommands, AThirtyFirstPageWindowIsRefused) {
  Run([&](HostApp &a) {
    QvTestStory story({1, 1});
    CPageWindow *w = Open(story);
    Select(w, {1});
    // The 29 windows made here and the story's own window give the 30 that the limit allows;
    // opening one more must throw.
    for (int i = 0; i < 29; ++i) (new FakePageWindow)->OpenPage(UCFilePath("/other.qpg"));
    ASSERT_EQ(a.CountDocWindows(DOC_KIND_PAGE), 30);
    // Zero stands for no exception, so a command that returns normally also fails the comparison
    // with 493.
    int code = 0;
    try {
      Exec(40221, w);
    } catch (const UCException &e) {
      code = e.GetErrorCode();
    }
    EXPECT_EQ(code, 493);
    EXPECT_EQ(a.CountDocWindows(DOC_KIND_PAGE), 30);
  });
}

TEST_F(StoryCommands, ClosingTheLastWindowOfASinglePageTellsTheApplication) {
  Run([&](HostApp &a) {
    // The windows' own event 1 names the window; the broadcast names none.
    std::vector<int> events;
    struct Recorder : CEventHandler {
      std::vector<int> *log;
      void OnEvent(int type, intptr_t, void *pointer) override {
        if (!pointer) log->push_back(type);
      }
    } recorder;
    recorder.log = &events;
    a.AddEventHandler(&recorder);
    UCTestFolder dir;
    QVPageDocument page;
    // The page is saved to disk first, so that the window opens a real file that belongs to no
    // story.
    page.ShowProgress(0);
    page.CreateNewPage(qvStoryGeometry(), 1);
    page.SetDocumentFilePath(dir.PathOf("single.qpg"));
    page.OnSaveDocument(nullptr);
    auto *w = new CPageWindowObject;
    ASSERT_EQ(w->OpenPage(dir.PathOf("single.qpg")), 1);
    EXPECT_EQ(State(40201, w), APPCMD_ENABLED);
    CCommandStoryClosePageData discard;
    discard.answer = 7;
    // The flag is raised just for this call, which carries its answer in a record, and is lowered
    // again so that later commands run as usual.
    table.SetFlagsForTest(1, 0, 0);
    EXPECT_EQ(Exec(40201, w, &discard), COMMAND_DONE);
    table.SetFlagsForTest(0, 0, 0);
    EXPECT_EQ(a.CountDocWindows(0), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), 1), 1);
    // The recorder lives on this stack frame, so it has to leave the application's handlers before
    // the scope ends.
    a.RemoveEventHandler(&recorder);
  });
}

TEST_F(StoryCommands, ClosingAStoryPageLeavesTheWindowOnTheStoryView) {
  Run([&](HostApp &) {
    QvTestStory story({1, 1});
    CPageWindow *w = Open(story);
    ASSERT_EQ(w->OpenStoryPage(Doc(w)->GetLayer(0), 0, 1), 1);
    CCommandStoryClosePageData save;
    save.answer = 6;
    table.SetFlagsForTest(1, 0, 0);
    EXPECT_EQ(Exec(40201, w, &save), COMMAND_DONE);
    table.SetFlagsForTest(0, 0, 0);
    // The window survives without a page handler, and close is then off because no page is left in
    // it to close.
    EXPECT_EQ(w->GetPageDocHandler(), nullptr);
    EXPECT_EQ(w->GetViewMode(), 0);
    EXPECT_EQ(State(40201, w), APPCMD_DISABLED);
  });
}

// ---- records ----------------------------------------------------------------------------------------

template <class Record>
void RoundTrip(Record &in, Record &out) {
  // Writes one record to memory and reads it back into another, so that the caller can compare the
  // fields. Both records must be of the same type, since the bytes carry over unconverted.
  UCArchiveMem store(UCARCHIVE_STORE | UCARCHIVE_LITTLEENDIAN, 0);
  in.Serialize(store);
  UCArchiveMem load(UCARCHIVE_LOAD, 0);
  DWORD error = 0;
  // Attach takes a memory handle, so the stored bytes are copied into a block of their own with
  // exactly the stored size.
  ULHANDLE h = ulAlloc(store.GetDataSize(), 0, &error);
  std::memcpy(h, store.GetData(), store.GetDataSize());
  load.Attach(h, store.GetDataSize());
  // The byte order has to be set before Serialize reads the first value.
  load.SetEndianMode(4);
  out.Serialize(load);
}

TEST(StoryCommandRecords, CloseRecordDescribesItsAnswerAndSurvivesTheArchive) {
  QvTestStory story({1});  // the core library and its texts
  qvTestProgramTexts();
  // A record without an answer counts as empty and offers no line of text.
  CCommandStoryClosePageData none;
  EXPECT_EQ(none.IsEmpty(), 1);
  EXPECT_EQ(none.GetTextCount(), 0);
  CCommandStoryClosePageData save;
  save.answer = 6;
  UCString line;
  save.GetText(line, 0);
  EXPECT_STREQ(line.GetStr(), "Save the page");
  CCommandStoryClosePageData back;
  RoundTrip(save, back);
  EXPECT_EQ(back.answer, 6);
}

}  // namespace

namespace {

TEST_F(StoryCommands, EveryChangingCommandRefusesAReadOnlyStory) {
  Run([&](HostApp &) {
    QvTestStory story({1, 1}, 0);
    CPageWindow *w = Open(story);
    // Delete is the one row that reports a cancel; the others report a failure.
    const struct {
      int32_t id;
      int result;
      int imposition;  // the command needs the imposition view to change anything
    } cases[] = {{40206, COMMAND_FAILED, 0}, {40207, COMMAND_FAILED, 0}, {40223, COMMAND_FAILED, 0},
                 {40204, COMMAND_FAILED, 0}, {40205, COMMAND_CANCELLED, 0}, {40218, COMMAND_FAILED, 1},
                 {40219, COMMAND_FAILED, 0}, {40210, COMMAND_FAILED, 0}, {40212, COMMAND_FAILED, 0},
                 {40213, COMMAND_FAILED, 0}};
    for (const auto &c : cases) {
      winDriverClearMessageBoxes();
      // The read-only mark is lifted while the view and the selection are set up, then put back
      // just before the command runs.
      Doc(w)->SetReadOnly(0);
      Doc(w)->SetPageView(c.imposition);
      Select(w, {0});
      Doc(w)->SetReadOnly(1);
      EXPECT_EQ(Exec(c.id, w), c.result) << c.id;
      // Exactly one box means that the read-only refusal came first and that no question or second
      // alert followed it.
      EXPECT_EQ(Boxes(), 1) << c.id;
      EXPECT_EQ(Shown("read-only"), 1) << c.id;
      EXPECT_EQ(Doc(w)->GetLayerCount(0), 2) << c.id;
    }
  });
}

}  // namespace
