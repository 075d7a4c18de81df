/*
 * Checks command names, the record and replay protocol, the story window filter and the formatting
 * of command texts. DialogCommand logs the number each of its dialogs opens with and
 * RecordingTable logs what reaches the table, so a case is judged by comparing both logs. The name
 * and text tests share one string resource, which addFixtureTexts fills before they look anything
 * up.
 */
#include "app/commands/commandbase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/commands/commandtable.h"
#include "app/commands/commandtext.h"
#include "app/commands/testsupport/commandtestapp.h"
#include "app/commands/testsupport/testcommanddata.h"
#include "app/shell/appmenumap.h"
#include "app/windows/pagewindow.h"
#include "common/length/uclength.h"
#include "common/resource/ucstringresource.h"

namespace {

// ASSERT_EQ returns from the function it stands in, so that function must return void; a failure
// here ends the helper, not the test that called it.
void addTexts(const char *texts) { ASSERT_EQ(ucGetStringResource()->AddText(texts, std::strlen(texts)), 1); }

void addFixtureTexts() {
  // The string resource outlives a single test, so the flag keeps the three tests that call this
  // from adding the same ids again, whichever runs first.
  static bool added = false;
  if (added) return;
  added = true;
  addTexts(
      "7000 \"on\"\n7001 \"off\"\n7036 \"%.2fmm\"\n7037 \"%.3fin\"\n"
      "30100 \"&Edit\"\n30107 \"Cu&t\\tCtrl+X\"\n30113 \"Fill with &Current Colour...\"\n"
      "30115 \"&Transform\"\n30122 \"Flip &Vertical\"\n"
      "60001 \"Count %d\"\n60002 \"Scale %.1f\"\n60003 \"Smooth: %s\"\n60004 \"Kind: %s\"\n60005 \"Width: %s.\"\n"
      "60006 \"Raster\"\n");
}

TEST(CommandBase, NameFromTheMainMenuThenTheHiddenCommands) {
  addFixtureTexts();
  struct Case {
    int32_t id;
    const char *name;
  };
  // The main menu's path leaves its top level out; the hidden commands lie on the root itself.
  for (const Case &c : {Case{40102, "Cut"}, Case{40116, "Transform/Flip Vertical"},
                        Case{40108, "Fill with Current Colour"}}) {
    // Names come out without the &, the shortcut after the tab and the trailing dots: "Cu&t" with
    // its Ctrl+X gives "Cut".
    CCommandBase command(c.id);
    EXPECT_STREQ(command.GetName().GetStr(), c.name) << c.id;
    EXPECT_STREQ(command.name.GetStr(), c.name) << c.id;
  }
  // Known to the main menu, but its texts are not there yet: the next call asks again.
  CCommandBase tone(40117);
  EXPECT_TRUE(tone.GetName().IsEmpty());
  EXPECT_TRUE(tone.name.IsEmpty());
  // GetName stored nothing while the path was empty, so the same object finds the path once both
  // of its texts exist.
  addTexts("30123 \"&Register...\"\n30152 \"T&one\"\n");
  EXPECT_STREQ(tone.GetName().GetStr(), "Tone/Register");
  CCommandBase unknown(49999);
  EXPECT_TRUE(unknown.GetName().IsEmpty());
}

// A command with a dialog and a record, as every recorded command is written.
class DialogCommand : public CCommandBase {
 public:
  DialogCommand() : CCommandBase(40107) {}
  int32_t HasDialog() override { return 1; }
  CCommandDataBase *CreateData() override { return new CTestCommandData; }
  int32_t EditData(CCommandDataBase *data) override {
    auto *record = static_cast<CTestCommandData *>(data);
    dialogs.push_back(record->number);
    if (!accept) return 2;
    record->number = chosen;
    record->edited = 1;
    return 1;
  }
  int32_t Execute(const COMMAND_CONTEXT *context) override {
    // Starting from the last accepted values makes the next dialog open with them; working on a
    // copy keeps a cancelled dialog from changing last.
    CTestCommandData params = last;
    const auto *replayed = dynamic_cast<const CTestCommandData *>(context->data);
    if (TakesReplayedData(context) && replayed) {
      params.CopyFrom(*replayed);
    } else {
      // A record that may not replace the dialog still supplies its opening values.
      if (replayed) params.CopyFrom(*replayed);
      if (EditData(&params) != 1) return COMMAND_CANCELLED;
    }
    last = params;
    RecordStep(context, &params);
    return COMMAND_DONE;
  }
  CTestCommandData last;
  std::vector<int32_t> dialogs;  // the value each dialog was shown with
  int accept = 1;
  int32_t chosen = 5;
};

class RecordingTable : public CCommandTable {
 public:
  using CCommandTable::CCommandTable;
  void RecordStep(int32_t id, CCommandDataBase *data) override {
    const auto *record = dynamic_cast<CTestCommandData *>(data);
    // -1 marks a step without a CTestCommandData record. The number is read before the base class
    // gets the pointer, so the log does not depend on what happens to the record there.
    steps.emplace_back(id, record ? record->number : -1);
    CCommandTable::RecordStep(id, data);
  }
  std::vector<std::pair<int32_t, int32_t>> steps;
};

TEST(CommandBase, ReplayedRecordsSkipTheDialogAndSuccessfulRunsAreRecorded) {
  // The cases count full, which has a text, as usable and empty, which has only a number, as
  // empty.
  CTestCommandData full;
  full.text = "x";
  full.number = 9;
  CTestCommandData empty;
  empty.number = 8;
  struct Case {
    const char *what;
    int32_t replaying, recording, askInReplay;
    CCommandDataBase *data;
    int accept;
    int32_t result;
    std::vector<int32_t> dialogs;
    std::vector<std::pair<int32_t, int32_t>> steps;
  };
  // An accepted dialog sets the number to chosen, so 5 is recorded whatever the dialog opened
  // with: the empty record opens it with 8 and the step still holds 5. Only the first case goes
  // without a dialog and records the 9 it was given.
  const Case cases[] = {
      {"a usable replayed record", 1, 1, 0, &full, 1, COMMAND_DONE, {}, {{40107, 9}}},
      {"an empty replayed record", 1, 1, 0, &empty, 1, COMMAND_DONE, {8}, {{40107, 5}}},
      {"no replayed record", 1, 1, 0, nullptr, 1, COMMAND_DONE, {0}, {{40107, 5}}},
      {"a command that asks in replay", 1, 1, 1, &full, 1, COMMAND_DONE, {9}, {{40107, 5}}},
      {"a record while not replaying", 0, 1, 0, &full, 1, COMMAND_DONE, {9}, {{40107, 5}}},
      {"a cancelled dialog", 0, 1, 0, nullptr, 0, COMMAND_CANCELLED, {0}, {}},
      {"not recording", 0, 0, 0, nullptr, 1, COMMAND_DONE, {0}, {}},
  };
  for (const Case &c : cases) {
    RecordingTable table;
    table.SetFlagsForTest(c.replaying, c.recording, 0);
    DialogCommand command;
    command.askInReplay = c.askInReplay;
    command.accept = c.accept;
    const COMMAND_CONTEXT context{&table, c.data, nullptr, nullptr};
    EXPECT_EQ(command.Execute(&context), c.result) << c.what;
    EXPECT_EQ(command.dialogs, c.dialogs) << c.what;
    EXPECT_EQ(table.steps, c.steps) << c.what;
  }
}

// A command without a record hands over its id alone.
class PlainCommand : public CCommandBase {
 public:
  PlainCommand() : CCommandBase(40401) {}
  using CCommandBase::RecordStep;
};

TEST(CommandBase, ACommandWithoutARecordRecordsItsIdAlone) {
  RecordingTable table;
  table.SetFlagsForTest(0, 1, 0);
  const COMMAND_CONTEXT context{&table, nullptr, nullptr, nullptr};
  PlainCommand plain;
  // CreateData of the base class returns null, so the table gets a null record, which the log
  // shows as -1.
  plain.RecordStep(&context, nullptr);
  EXPECT_EQ(table.steps, (std::vector<std::pair<int32_t, int32_t>>{{40401, -1}}));
  DialogCommand dialog;
  EXPECT_EQ(dialog.CanSkipDialog(), 1) << "follows HasDialog";
  EXPECT_EQ(dialog.NeedsDialog(nullptr), 1) << "follows HasDialog";
}

// A page window that belongs to a story when told so; the story is never looked into.
class StoryPageWindow : public CPageWindow {
 public:
  CStoryDocHandler *GetStoryDocHandler() const override {
    // The address of a static char serves as a non-null pointer; AsStoryPageWindow only tests it
    // against null.
    static char tag;
    return story ? reinterpret_cast<CStoryDocHandler *>(&tag) : nullptr;
  }
  int story = 0;
};

TEST(CommandBase, AsStoryPageWindowWantsAPageWindowOfAStory) {
  StoryPageWindow single, ofStory;
  ofStory.story = 1;
  StoryPageWindow otherKind;
  otherKind.story = 1;
  // This is still a CPageWindow with a story, so only the kind can make the helper refuse it.
  otherKind.SetKind(0x53545259u);  // 'STRY'
  EXPECT_EQ(AsStoryPageWindow(nullptr), nullptr);
  EXPECT_EQ(AsStoryPageWindow(&single), nullptr);
  EXPECT_EQ(AsStoryPageWindow(&otherKind), nullptr);
  EXPECT_EQ(AsStoryPageWindow(&ofStory), &ofStory);
}

TEST(CommandText, ValuesPutIntoTheirFormats) {
  addFixtureTexts();
  UCString text;
  FormatIntText(text, 60001, -3);
  EXPECT_STREQ(text.GetStr(), "Count -3");
  // 2.25 is exact in binary and lies halfway between 2.2 and 2.3, so rounding half to even gives
  // 2.2.
  FormatRealText(text, 60002, 2.25);
  EXPECT_STREQ(text.GetStr(), "Scale 2.2");
  // The 4 checks that a non-zero value other than 1 counts as on.
  FormatOnOffText(text, 60003, 4);
  EXPECT_STREQ(text.GetStr(), "Smooth: on");
  FormatOnOffText(text, 60003, 0);
  EXPECT_STREQ(text.GetStr(), "Smooth: off");
  FormatTextIdText(text, 60004, 60006);
  EXPECT_STREQ(text.GetStr(), "Kind: Raster");
  FormatStringText(text, 60004, UCString("Tone"));
  EXPECT_STREQ(text.GetStr(), "Kind: Tone");
}

TEST(CommandText, LengthsInTheApplicationsUnit) {
  addFixtureTexts();
  std::vector<std::string> texts;
  CommandTestApp app;
  app.Run([&](CommandTestApp &a) {
    // 25.4 mm is one inch. For units 0 and 9 the value is expected to be empty while the text
    // around it stays.
    for (int32_t unit : {2, 3, 0, 9}) {
      a.LengthUnit() = unit;
      UCString text;
      FormatLengthText(text, 60005, UCLength(25.4, 2));
      texts.emplace_back(text.GetStr());
    }
  });
  EXPECT_EQ(texts, (std::vector<std::string>{"Width: 25.40mm.", "Width: 1.000in.", "Width: .", "Width: ."}));
}

}  // namespace
