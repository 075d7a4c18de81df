/*
 * Exercises the shortcut dialog's model, and then the dialog window itself, against a small
 * shortcut set that every test gets afresh. A message box hook answers the questions the model
 * asks and records their texts, so a test can set the answer first and afterwards check what was
 * asked, or that nothing was. The tests edit the set through the model and read the result back
 * from the set, because the model works on it in place. The last test runs the real dialog modally
 * and drives its controls from a callback; its helpers walk the dialog's tree and the menu models.
 */
#include "app/shell/shortcutdlgdata.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/shell/appcolorset.h"
#include "app/shell/appdialogs.h"
#include "app/shell/testsupport/shelltesthooks.h"
#include "app/shell/toolmanager.h"
#include "common/base/ucmessagebox.h"
#include "platform/win/dialog/windialog.h"

namespace {

// Answers every question with the answer set and keeps the texts asked.
struct Questions {
  // The hook is a plain function without an object, so the answer and the recorded texts live in
  // function statics. They outlast a test, which is why the fixture clears both before it sets
  // anything up; the previous hook comes back in the destructor.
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
    // The tools borrow the text ids 30101 and 30104, whose texts are "Undo" and "Redo"; the
    // expected lines such as "Tool: Undo" and the tool labels in the dialog test rest on this.
    tools.AddTool(new CTool(0x50454E20u, 30101, 'P'));
    tools.AddTool(new CTool(0x504E434Cu, 30104, 'P'));
    hooks.tools = &tools;
    // Four command entries and three tool keys, counts that the later tests rely on. Command 40101
    // has two entries, so replacing one can be told from replacing both, and plain 'P' is shared
    // by a command and two tools.
    set.AddItem(0, 40100, 'Z', ACCEL_CTRL);
    set.AddItem(0, 40101, 'Y', ACCEL_CTRL);
    set.AddItem(0, 40101, 'Z', ACCEL_CTRL | ACCEL_SHIFT);
    set.AddItem(0, 40102, 'P', 0);
    set.AddToolKey(0x50454E20u, 'P');
    set.AddToolKey(0x504E434Cu, 'P');
    set.AddToolKey(COLORSLOT_SUB, '5');
  }
  // Lists the commands with exactly this key and these modifiers, in set order. Comparing the
  // whole list also shows that no second command kept the key.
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
  // An empty path would be found in any text, and the check of the question below would then prove
  // nothing.
  ASSERT_FALSE(PathOf(40100).empty());
  // No comes first because it must leave the set untouched for the Yes round, which starts from
  // the same four entries.
  for (int answer : {IDNO, IDYES}) {
    Questions::answer() = answer;
    Questions::asked().clear();
    CShortcutDlgData data(&set);
    // The key is passed in lower case, while the question and the set are expected to show 'Z'.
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
  // Commands come before tools, one user per line. A colour slot, as in the next case, is listed
  // by its bare name without "Tool: ".
  EXPECT_EQ(std::string(text), PathOf(40102) + "\r\nTool: Undo\r\nTool: Redo");
  EXPECT_TRUE(data.DescribeKeyUsers(text, 0, '5', 0));
  EXPECT_STREQ(text, "Sub colour");
  EXPECT_FALSE(data.DescribeKeyUsers(text, 0, 'Q', ACCEL_CTRL));
  EXPECT_STREQ(text, "This key is not used.");

  Questions::answer() = IDYES;
  // '5' belongs to the sub colour alone, so a command that takes it without modifiers has to ask,
  // and Yes removes the slot's key.
  EXPECT_TRUE(data.SetCommandKey(0, 40100, '5', 0));
  ASSERT_EQ(Questions::asked().size(), 1u);
  EXPECT_EQ(set.FindToolKey(COLORSLOT_SUB), nullptr);
}

TEST_F(DialogFixture, ToolKeysShareKeysButNotWithPlainShortcuts) {
  CShortcutDlgData data(&set);
  // The extra bit is dropped: 0x135 becomes 0x35, which is '5'. The sub colour holds that key
  // already, yet no question comes, since tools and slots may share a key among themselves.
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
  // Key code 0 clears the command's first entry, Ctrl+Y, and leaves its second, Ctrl+Shift+Z,
  // which the next two checks find.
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
  // The model takes its backup here, before the removal below. Restore therefore brings back all
  // four entries, including 40100, and not the three that were left when the reset was asked for.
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
  // '6' was assigned through the model and '5' comes from the fixture: Apply passes on the whole
  // set of tool keys, not just the edited ones.
  EXPECT_EQ(slots.GetKindKey(COLORSLOT_TRANS), '6');
  EXPECT_EQ(slots.GetKindKey(COLORSLOT_SUB), '5');
  EXPECT_NE(set.GetAcceleratorTable(), nullptr);
}


// The dialog's tree item with the target (a command id or a tool's kind), selected; its label, or empty.
std::string selectTarget(HWND dialog, LPARAM target) {
  HWND tree = GetDlgItem(dialog, 1002);
  std::vector<HTREEITEM> pending{reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0))};
  while (!pending.empty()) {
    HTREEITEM at = pending.back();
    pending.pop_back();
    // Missing siblings and children are pushed as null handles and dropped here, which spares a
    // test at each push.
    if (!at) continue;
    char text[260] = "";
    TVITEMA item{};
    item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_HANDLE;
    item.hItem = at;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    if (item.lParam == target) {
      SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(at));
      return text;
    }
    // The sibling goes on the stack before the child, so the child is popped first and the items
    // are visited in the order the tree shows them.
    pending.push_back(
        reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(at))));
    pending.push_back(
        reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(at))));
  }
  return {};
}

// Searches depth first for a command with a nonzero id, so the tests need no fixed ids for these
// menus. A null node or a menu without commands gives 0.
int32_t firstCommand(const CMenuItem *node) {
  for (int i = 0; node && i < node->GetChildCount(); ++i) {
    const CMenuItem *child = node->GetChild(i);
    if ((child->GetKind() & CMenuItem::COMMAND) && child->GetCommandId()) return child->GetCommandId();
    if (int32_t id = firstCommand(child)) return id;
  }
  return 0;
}

std::string fieldText(HWND dialog) {
  char text[64] = "";
  GetDlgItemTextA(dialog, 1003, text, sizeof text);
  return text;
}

// The dialog window over the set: each page lists what it can key with the keys in force, the field takes
// the key pressed as it is stored and refuses Enter and Esc, Assign and Clear act on the selected item, a
// tool takes only a character alone, and Cancel gives the set back as it was.
TEST_F(DialogFixture, TheDialogsPagesKeyFieldAssignClearAndCancel) {
  const CAccelerator before(set);
  const int32_t shortcutOnly = firstCommand(CShortcutMenuMap().GetRoot());
  const int32_t material = firstCommand(CMaterialMenuMap().GetRoot());
  ASSERT_NE(shortcutOnly, 0);
  ASSERT_NE(material, 0);
  CWShortcutDlg dialog(&set);
  std::vector<std::string> labels, fields;
  std::vector<bool> taken;
  // A value that no check expects, so a shortcut that was not stored fails the scope check below.
  int32_t shortcutScope = -2;
  uint16_t toolKey = 0;
  // The callback is handed over before DoModal and runs while the dialog is up. It just collects
  // results, which are checked once the dialog has closed, and it has to end with IDCANCEL or
  // DoModal would not return.
  winDriverOnDialog("#2421", [&](HWND d) {
    labels.push_back(selectTarget(d, 40100));
    labels.push_back(selectTarget(d, material).empty() ? "" : "material");
    for (auto [vk, mods] : {std::pair<UINT, uint16_t>{VK_RETURN, 0}, {VK_ESCAPE, ACCEL_CTRL}, {'N', ACCEL_CTRL}}) {
      taken.push_back(dialog.TakeFieldKey(vk, mods));
      fields.push_back(fieldText(d));
    }
    // The search for the material command moved the selection, so the command is selected again.
    // The Ctrl+N taken by the field is still pending and is what Assign uses.
    selectTarget(d, 40100);
    taken.push_back(dialog.Assign());
    labels.push_back(selectTarget(d, 40100));
    taken.push_back(dialog.Clear());
    labels.push_back(selectTarget(d, 40100));
    taken.push_back(dialog.Clear());  // nothing left to clear
    // The page box's choice: the shortcut-only commands, whose keys are of their page.
    HWND pages = GetDlgItem(d, 1001);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the notification is sent by hand to make the dialog
    // change its page.
    SendMessageA(pages, CB_SETCURSEL, CWShortcutDlg::PAGE_SHORTCUT, 0);
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(1001, CBN_SELCHANGE), reinterpret_cast<LPARAM>(pages));
    labels.push_back(selectTarget(d, 40100).empty() ? "" : "undo on the shortcut page");
    selectTarget(d, shortcutOnly);
    dialog.TakeFieldKey(VK_F11, ACCEL_SHIFT);
    taken.push_back(dialog.Assign());
    dialog.ShowPage(CWShortcutDlg::PAGE_TOOL);
    labels.push_back(selectTarget(d, 0x50454E20u));
    taken.push_back(dialog.Assign());  // Shift+F11 is no tool key
    dialog.TakeFieldKey('Q', 0);
    taken.push_back(dialog.Assign());
    labels.push_back(selectTarget(d, 0x50454E20u));
    // Read before Cancel, which puts the old keys back.
    if (const CAccelItem *item = set.FindCommand(shortcutOnly)) shortcutScope = item->scope;
    toolKey = set.GetToolKeyCode(0x50454E20u);
    SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(labels, (std::vector<std::string>{"Undo  [Ctrl+Z]", "material", "Undo  [Ctrl+N]", "Undo", "",
                                              "Undo  [P]", "Undo  [Q]"}));
  EXPECT_EQ(fields, (std::vector<std::string>{"", "", "Ctrl+N"}));
  EXPECT_EQ(taken, (std::vector<bool>{false, false, true, true, true, false, true, false, true}));
  EXPECT_EQ(shortcutScope, 1);
  EXPECT_EQ(toolKey, 'Q');
  // Cancel: every edit undone.
  ASSERT_EQ(set.GetItemCount(), before.GetItemCount());
  // Compared index by index, so Cancel has to bring back the order of the entries as well as their
  // keys.
  for (int i = 0; i < set.GetItemCount(); ++i) {
    CAccelItem a, b;
    set.GetItem(a, i);
    before.GetItem(b, i);
    EXPECT_EQ(std::tie(a.commandId, a.keyCode, a.modifiers), std::tie(b.commandId, b.keyCode, b.modifiers));
  }
  EXPECT_EQ(set.GetToolKeyCode(0x50454E20u), 'P');
}

}  // namespace
