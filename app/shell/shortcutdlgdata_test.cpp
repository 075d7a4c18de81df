#include "app/shell/shortcutdlgdata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/appcolorset.h"
#include "app/shell/testsupport/shelltesthooks.h"
#include "app/shell/toolmanager.h"
#include "common/base/ucmessagebox.h"

namespace {

// Answers every question with the answer set and keeps the texts asked.
struct Questions {
  Questions() { previous = ucSetMessageBoxProc(&Questions::Ask); }
  ~Questions() { ucSetMessageBoxProc(previous); }
  static int Ask(HWND, const char *text, const char *, UINT) {
    asked().push_back(text);
    return answer();
  }
  static std::vector<std::string> &asked() {
    static std::vector<std::string> list;
    return list;
  }
  static int &answer() {
    static int a = IDYES;
    return a;
  }
  UCMessageBoxProc previous;
};

std::string PathOf(int32_t id) {
  CAppMenuMap app;
  UCString path;
  CShortcutDlgData::FindCommandPath(app.GetRoot(), id, path, "");
  return std::string(path);
}

struct DialogFixture : ::testing::Test {
  DialogFixture() {
    LoadProgramTexts();
    Questions::asked().clear();
    Questions::answer() = IDYES;
    tools.AddTool(new CTool(0x50454E20u, 30101, 'P'));
    tools.AddTool(new CTool(0x504E434Cu, 30104, 'P'));
    hooks.tools = &tools;
    set.AddItem(0, 40100, 'Z', ACCEL_CTRL);
    set.AddItem(0, 40101, 'Y', ACCEL_CTRL);
    set.AddItem(0, 40101, 'Z', ACCEL_CTRL | ACCEL_SHIFT);
    set.AddItem(0, 40102, 'P', 0);
    set.AddToolKey(0x50454E20u, 'P');
    set.AddToolKey(0x504E434Cu, 'P');
    set.AddToolKey(COLORSLOT_SUB, '5');
  }
  std::vector<int32_t> Commands(uint16_t key, uint16_t mods) const {
    std::vector<int32_t> out;
    for (int i = 0; i < set.GetItemCount(); ++i) {
      CAccelItem item;
      set.GetItem(item, i);
      if (item.keyCode == key && item.modifiers == mods) out.push_back(item.commandId);
    }
    return out;
  }
  Questions questions;
  TestHooks hooks;
  CToolManager tools;
  CAccelerator set;
};

TEST_F(DialogFixture, AConflictIsAskedOnceWithTheOtherCommandsPath) {
  ASSERT_FALSE(PathOf(40100).empty());
  for (int answer : {IDNO, IDYES}) {
    Questions::answer() = answer;
    Questions::asked().clear();
    CShortcutDlgData data(&set);
    bool done = data.SetCommandKey(0, 40101, 'z', ACCEL_CTRL);
    ASSERT_EQ(Questions::asked().size(), 1u);
    EXPECT_NE(Questions::asked()[0].find("Ctrl+Z"), std::string::npos);
    EXPECT_NE(Questions::asked()[0].find(PathOf(40100)), std::string::npos);
    if (answer == IDNO) {
      EXPECT_FALSE(done);
      EXPECT_EQ(Commands('Z', ACCEL_CTRL), std::vector<int32_t>{40100});
      EXPECT_EQ(set.FindCommand(40101)->keyCode, 'Y');
    } else {
      EXPECT_TRUE(done);
      EXPECT_EQ(Commands('Z', ACCEL_CTRL), std::vector<int32_t>{40101});
      // The other command's key went and the first entry was overwritten; the second one stays.
      EXPECT_EQ(set.GetItemCount(), 3);
      EXPECT_EQ(Commands('Z', ACCEL_CTRL | ACCEL_SHIFT), std::vector<int32_t>{40101});
    }
  }
}

TEST_F(DialogFixture, AKeyWithoutModifiersListsToolsAndSlots) {
  CShortcutDlgData data(&set);
  UCString text;
  EXPECT_TRUE(data.DescribeKeyUsers(text, 0, 'p', 0));
  EXPECT_EQ(std::string(text), PathOf(40102) + "\r\nTool: Undo\r\nTool: Redo");
  EXPECT_TRUE(data.DescribeKeyUsers(text, 0, '5', 0));
  EXPECT_STREQ(text, "Sub colour");
  EXPECT_FALSE(data.DescribeKeyUsers(text, 0, 'Q', ACCEL_CTRL));
  EXPECT_STREQ(text, "This key is not used.");

  Questions::answer() = IDYES;
  EXPECT_TRUE(data.SetCommandKey(0, 40100, '5', 0));
  ASSERT_EQ(Questions::asked().size(), 1u);
  EXPECT_EQ(set.FindToolKey(COLORSLOT_SUB), nullptr);
}

TEST_F(DialogFixture, ToolKeysShareKeysButNotWithPlainShortcuts) {
  CShortcutDlgData data(&set);
  EXPECT_TRUE(data.SetToolKey(0x504E434Cu, '5' | 0x100));  // passed as one byte; the sub colour's key
  EXPECT_TRUE(Questions::asked().empty());
  EXPECT_EQ(set.GetToolKeyCode(0x504E434Cu), '5');
  EXPECT_EQ(set.GetToolKeyCode(COLORSLOT_SUB), '5');
  // A command uses 'P' without modifiers: asked, and No changes nothing.
  Questions::answer() = IDNO;
  EXPECT_FALSE(data.SetToolKey(COLORSLOT_MAIN, 'P'));
  ASSERT_EQ(Questions::asked().size(), 1u);
  EXPECT_NE(Questions::asked()[0].find(PathOf(40102)), std::string::npos);
  EXPECT_EQ(set.FindToolKey(COLORSLOT_MAIN), nullptr);
  Questions::answer() = IDYES;
  EXPECT_TRUE(data.SetToolKey(COLORSLOT_MAIN, 'P'));
  EXPECT_EQ(set.FindCommand(40102), nullptr);
  EXPECT_EQ(set.GetToolKeyCode(0x50454E20u), 'P');  // the other tool keeps it
  EXPECT_EQ(set.GetToolKeyCode(COLORSLOT_MAIN), 'P');
}

TEST_F(DialogFixture, OwnKeyClearingAndReservedKeys) {
  CShortcutDlgData data(&set);
  EXPECT_TRUE(data.SetCommandKey(0, 40101, 'Y', ACCEL_CTRL));  // only the edited command uses it
  EXPECT_TRUE(Questions::asked().empty());
  EXPECT_TRUE(data.SetCommandKey(0, 40101, 0, 0));
  ASSERT_NE(set.FindCommand(40101), nullptr);  // the second default stays
  EXPECT_EQ(set.FindCommand(40101)->modifiers, ACCEL_CTRL | ACCEL_SHIFT);
  EXPECT_EQ(data.RemoveCommandKey(40101), 1);
  EXPECT_EQ(data.RemoveCommandKey(40101), 0);
  EXPECT_EQ(data.RemoveToolKey(COLORSLOT_SUB), 1);
  EXPECT_EQ(data.RemoveToolKey(COLORSLOT_SUB), 0);
  EXPECT_TRUE(IsReservedShortcutKey(0x0100));
  EXPECT_TRUE(IsReservedShortcutKey(0x0200));
  EXPECT_FALSE(IsReservedShortcutKey(0x0300));
}

TEST_F(DialogFixture, ResetAndRestore) {
  CAccelerator defaults;
  defaults.AddItem(0, 40000, 'N', ACCEL_CTRL);
  hooks.defaults = &defaults;
  CShortcutDlgData data(&set);
  data.RemoveCommandKey(40100);
  Questions::answer() = IDNO;
  EXPECT_EQ(data.ResetToDefault(), 0);
  EXPECT_EQ(set.FindCommand(40100), nullptr);
  EXPECT_EQ(set.GetItemCount(), 3);
  Questions::answer() = IDYES;
  EXPECT_EQ(data.ResetToDefault(), 1);
  EXPECT_EQ(set.GetItemCount(), 1);
  EXPECT_EQ(set.GetToolKeyCount(), 0);
  EXPECT_EQ(data.Restore(), 1);
  EXPECT_EQ(set.GetItemCount(), 4);
  EXPECT_EQ(set.GetToolKeyCount(), 3);
  EXPECT_NE(data.GetShortcutMenu(), nullptr);
  EXPECT_NE(data.GetMaterialMenu(), nullptr);
}

TEST_F(DialogFixture, ApplyHandsTheToolKeysOver) {
  CAppColorSet slots;
  hooks.slots = &slots;
  CShortcutDlgData data(&set);
  data.SetToolKey(COLORSLOT_TRANS, '6');
  EXPECT_EQ(data.Apply(), 1);
  EXPECT_EQ(slots.GetKindKey(COLORSLOT_TRANS), '6');
  EXPECT_EQ(slots.GetKindKey(COLORSLOT_SUB), '5');
  EXPECT_NE(set.GetAcceleratorTable(), nullptr);
}

}  // namespace
