/*
 * Checks the shortcut set from single key codes up to stored documents. The first tests cover key
 * names and folding, then messages are sent through TranslateShortcut and the commands that reach
 * the main window are compared. Further tests cover menu texts and tool keys. The archive tests
 * store a set in memory and load it into another one, also from cut-off data and from entries that
 * Read must refuse.
 */
#include "app/shell/accelerator.h"

#include <gtest/gtest.h>

#include "app/shell/appcolorset.h"
#include "app/shell/testsupport/shelltesthooks.h"
#include "app/shell/toolmanager.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "platform/ulw/ulhooks.h"
#include "platform/win/windriver.h"

namespace {

// Carries no modifiers: TranslateShortcut takes those from the key state, not from the message.
MSG KeyDown(HWND w, UINT vk) {
  MSG m{};
  m.hwnd = w;
  m.message = WM_KEYDOWN;
  m.wParam = vk;
  return m;
}

TEST(ShortcutKeys, KeyCodesNamesAndFolding) {
  // 0x1A00 lies in a gap of the named codes, so its row expects the modifier text with no key
  // after it.
  struct Case {
    uint16_t key, mods;
    const char *text;
  } cases[] = {
      {'S', ACCEL_CTRL | ACCEL_SHIFT, "Ctrl+Shift+S"}, {0x1700, ACCEL_ALT, "Alt+F4"}, {'5', 0, "5"},
      {0x0900, 0, "Delete"},      {0x1100, ACCEL_CTRL, "Ctrl+Num +"}, {0x2600, 0, "Tab"},
      {0x2700, ACCEL_SHIFT, "Shift+F13"}, {0x1A00, ACCEL_CTRL, "Ctrl+"}, {0, 0, ""},
  };
  for (const Case &c : cases) {
    // Filled in directly, so the key is not folded as it would be by AddItem.
    CAccelItem item{0, 1, c.key, c.mods};
    UCString text;
    item.GetKeyText(text);
    EXPECT_STREQ(text, c.text) << c.key;
  }
  EXPECT_EQ(KeyCodeToVirtualKey(0x3300), static_cast<UINT>(VK_BACK));
  EXPECT_EQ(KeyCodeToVirtualKey(0x1A00), 0u);
  EXPECT_EQ(KeyCodeToVirtualKey(0x10000 | 'a'), static_cast<UINT>('A'));  // the upper half is ignored
  EXPECT_EQ(KeyCodeToVirtualKey('<'), KeyCodeToVirtualKey(','));
  EXPECT_EQ(VirtualKeyToKeyCode(VK_F1 + 12), 0x2700);
  EXPECT_EQ(VirtualKeyToKeyCode('Q'), 'Q');
  EXPECT_TRUE(IsSameKey('a', 'A'));
  // Neither code has a virtual key; both map to 0 and therefore compare equal.
  EXPECT_TRUE(IsSameKey(0x1A00, 0x1B00));
  EXPECT_FALSE(IsSameKey('A', 'B'));
  // A sign typed with Shift is another key than the digit or sign of its key without.
  EXPECT_FALSE(IsSameKey('^', '6'));
  EXPECT_FALSE(IsSameKey('<', ','));
  EXPECT_TRUE(IsSameKey('z', 'Z'));
  struct Typed {
    UINT vk;
    bool shift;
    uint16_t code;
  } typed[] = {{'6', true, '^'}, {'6', false, '6'}, {VK_OEM_COMMA, true, '<'}, {'A', true, 'A'}, {VK_DELETE, true, 0x0900}};
  // Shift changes the code of the digit and the comma but not of the letter, nor of Delete, which
  // is a named key.
  for (const Typed &t : typed) EXPECT_EQ(TypedKeyCode(t.vk, t.shift), t.code) << t.vk << " " << t.shift;
  UCString untouched("keep");
  EXPECT_FALSE(GetKeyName(untouched, 0x1A00));
  EXPECT_STREQ(untouched, "keep");

  CAccelerator set;
  set.AddItem(0, 1, 'n', ACCEL_CTRL);
  // Alt alone does not fold the letter, so this entry keeps 'n' while the Ctrl entry above becomes
  // 'N'.
  set.AddItem(0, 2, 'n', ACCEL_ALT);
  set.AddItem(0, 3, 'n', 0);
  CAccelItem item;
  ASSERT_TRUE(set.GetItem(item, 0));
  EXPECT_EQ(item.keyCode, 'N');
  ASSERT_TRUE(set.GetItem(item, 1));
  EXPECT_EQ(item.keyCode, 'n');
  ASSERT_TRUE(set.GetItem(item, 2));
  EXPECT_EQ(item.keyCode, 'n');
  // An index out of range is ignored, so all three entries remain.
  set.RemoveItem(-1);
  EXPECT_EQ(set.GetItemCount(), 3);
}

// '1' fires from the main row and the keypad. Num + has no Ctrl here and so gets no alias, which
// is why VK_OEM_PLUS must do nothing.
TEST(ShortcutKeys, TableFiresDigitsFromBothRowsAndLeavesRulerKeysOut) {
  TestHooks hooks;
  CAccelerator set;
  set.AddItem(0, 40100, '1', 0);
  set.AddItem(0, 40101, 0x1100, 0);  // Num +
  set.AddItem(0, 46001, 'R', 0);
  struct Case {
    UINT vk;
    int command;
  } cases[] = {{'1', 40100}, {VK_NUMPAD0 + 1, 40100}, {VK_ADD, 40101}, {VK_OEM_PLUS, 0}, {'R', 0}};
  for (const Case &c : cases) {
    MSG m = KeyDown(hooks.main, c.vk);
    EXPECT_EQ(set.TranslateShortcut(&m) != 0, c.command != 0) << c.vk;
    std::vector<int> sent = hooks.TakeCommands();
    EXPECT_EQ(sent, c.command ? std::vector<int>{c.command} : std::vector<int>{}) << c.vk;
  }
  // The ruler command is missing only from the accelerator table; the list must still have it.
  ASSERT_NE(set.FindCommand(46001), nullptr);
  EXPECT_EQ(set.FindCommand(46001)->keyCode, 'R');
}

// The messages real keys queue for the main window, each handed to the set before it is translated as
// the message loop does.
std::vector<int> FireKeys(TestHooks &hooks, CAccelerator &set, std::initializer_list<int> chord) {
  // Injected keys are queued for the window with the focus.
  SetFocus(hooks.main);
  for (int k : chord) winInjectKey(k, true);
  // Released in reverse order, so the modifiers pressed first are held until the other key is up.
  for (auto k = std::rbegin(chord); k != std::rend(chord); ++k) winInjectKey(*k, false);
  MSG m;
  // TranslateMessage posts the WM_CHAR into the same queue, so a later turn of this loop hands it
  // to the set. Signs without modifiers fire only that way.
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    if (!set.TranslateShortcut(&m)) TranslateMessage(&m);
  return hooks.TakeCommands();
}

TEST(ShortcutKeys, SignsFireOnTheKeysThatTypeThemAndCtrlMainRowPlusAndMinusZoom) {
  TestHooks hooks;
  CAccelerator set;
  set.AddItem(0, 40201, '^', 0);
  set.AddItem(0, 40202, '<', 0);
  set.AddItem(0, 40203, '>', 0);
  set.AddItem(0, 40204, '+', 0);
  set.AddItem(0, 40205, '[', 0);
  set.AddItem(0, 40802, 0x1100, ACCEL_CTRL);  // Num +
  set.AddItem(0, 40803, 0x1200, ACCEL_CTRL);  // Num -
  // Meets the Shift form of the alias made for Ctrl with Num +: both are Ctrl+Shift on
  // VK_OEM_PLUS, and this entry must win.
  set.AddItem(0, 40206, '=', ACCEL_CTRL | ACCEL_SHIFT);
  struct Case {
    std::initializer_list<int> keys;
    std::vector<int> commands;
  } cases[] = {
      {{VK_SHIFT, '6'}, {40201}},
      {{'6'}, {}},
      {{VK_SHIFT, VK_OEM_COMMA}, {40202}},
      {{VK_OEM_COMMA}, {}},
      {{VK_SHIFT, VK_OEM_PERIOD}, {40203}},
      {{VK_OEM_PERIOD}, {}},
      {{VK_SHIFT, VK_OEM_PLUS}, {40204}},
      {{VK_OEM_PLUS}, {}},
      {{VK_OEM_4}, {40205}},
      {{VK_CONTROL, VK_ADD}, {40802}},
      {{VK_CONTROL, VK_SUBTRACT}, {40803}},
      {{VK_CONTROL, VK_OEM_PLUS}, {40802}},   // Ctrl+=
      {{VK_CONTROL, VK_OEM_MINUS}, {40803}},  // Ctrl+-
      {{VK_CONTROL, VK_SHIFT, VK_OEM_PLUS}, {40206}},  // a key of the set itself comes first
      {{VK_OEM_MINUS}, {}},
  };
  // The last key of the chord labels a failure.
  for (const Case &c : cases) EXPECT_EQ(FireKeys(hooks, set, c.keys), c.commands) << *std::rbegin(c.keys);

  // A layout that types "^" without Shift gives the character with its key: the sign fires the same.
  MSG typed{hooks.main, WM_CHAR, '^', 1, 0, {}};
  // Sent without any key press before it, which shows that the entry matches the character and not
  // a virtual key.
  EXPECT_EQ(set.TranslateShortcut(&typed), 1);
  EXPECT_EQ(hooks.TakeCommands(), std::vector<int>{40201});
}

// Records the commands it is given. The 1 it returns is what TranslateShortcut passes back to its
// caller.
class ZoomTool : public CTool {
 public:
  ZoomTool() : CTool(0x48414E44u, 0) {}
  int OnCommand(int32_t id) override {
    got.push_back(id);
    return 1;
  }
  std::vector<int32_t> got;
};

TEST(ShortcutKeys, DuringACaptureOnlyZoomKeysReachTheTool) {
  TestHooks hooks;
  CToolManager tools;
  auto *tool = new ZoomTool;
  tools.AddTool(tool);
  tools.SelectTool(tool);
  hooks.tools = &tools;
  CAccelerator set;
  // Stored without modifiers, so the direct lookup finds it with no key held down.
  set.AddItem(0, 40802, 0x1100, 0);
  set.AddItem(0, 40100, 'Z', 0);
  // The capture is what turns TranslateShortcut from the accelerator table to the current tool.
  SetCapture(hooks.main);
  MSG zoom = KeyDown(hooks.main, VK_ADD), other = KeyDown(hooks.main, 'Z');
  EXPECT_EQ(set.TranslateShortcut(&zoom), 1);
  // 'Z' is in the set, but its command is not one of the two let through during a capture.
  EXPECT_EQ(set.TranslateShortcut(&other), 0);
  ReleaseCapture();
  EXPECT_EQ(tool->got, std::vector<int32_t>{40802});
  // The zoom command went straight to the tool, so the main window must have received nothing.
  EXPECT_TRUE(hooks.TakeCommands().empty());
}

TEST(ShortcutKeys, MenuKeyTextsAreReplacedAndRemoved) {
  CAccelerator set;
  set.AddItem(0, 40100, 'Z', ACCEL_CTRL);
  HMENU menu = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  AppendMenuA(sub, MF_STRING, 40100, "Undo\tCtrl+Y");
  AppendMenuA(sub, MF_STRING, 40101, "Redo\tCtrl+Y");
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Edit");
  set.SetMenuShortcuts(menu);
  // The second pass shows that the old key text is replaced and not added to again.
  set.SetMenuShortcuts(menu);
  char text[64];
  GetMenuStringA(sub, 40100, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Undo\tCtrl+Z");
  GetMenuStringA(sub, 40101, text, sizeof text, MF_BYCOMMAND);
  // 40101 has no entry in the set, so the key text the menu came with is removed.
  EXPECT_STREQ(text, "Redo");
  // Destroying the menu destroys its submenu with it.
  DestroyMenu(menu);
}

TEST(ShortcutKeys, ToolKeysCollectAndApply) {
  CToolManager tools;
  tools.AddTool(new CTool(0x50454E20u, 0, 'P'));
  // The hidden tool has a key, yet only the other tool and the colour slot make up the two entries
  // expected below.
  tools.AddTool(new CTool(0x48414E44u, 0, 'H', true));
  CAppColorSet slots;
  slots.SetKindKey(COLORSLOT_SUB, '5');
  CAccelerator set;
  set.CollectToolKeys(&tools, &slots);
  ASSERT_EQ(set.GetToolKeyCount(), 2);
  EXPECT_EQ(set.GetToolKeyCode(0x50454E20u), 'P');
  EXPECT_EQ(set.GetToolKeyCode(COLORSLOT_SUB), '5');
  // Index 0 is the pen, as tools are collected before slots. With no entry left, ApplyToolKeys
  // must set its key to 0.
  set.RemoveToolKey(0);
  set.AddToolKey(COLORSLOT_MAIN, '4');
  set.ApplyToolKeys(&tools, &slots);
  EXPECT_EQ(tools.FindTool(0x50454E20u)->GetSingleKey(), 0);
  EXPECT_EQ(tools.FindTool(0x48414E44u)->GetSingleKey(), 'H');  // hidden tools keep theirs
  EXPECT_EQ(slots.GetKindKey(COLORSLOT_MAIN), '4');
}

// Mixes entries that survive storing with some that do not: 49999 has no name, 40102 carries
// ACCEL_EXTRA, and the slot key 0x0134 is wider than the byte stored for it.
CAccelerator SampleSet() {
  CAccelerator set;
  set.AddItem(1, 40101, 'Y', ACCEL_CTRL);
  set.AddItem(0, 40100, 'Z', ACCEL_CTRL);
  set.AddItem(0, 46050, 0x1400, ACCEL_SHIFT);  // a shortcut-only command
  set.AddItem(0, 41003, 'C', ACCEL_ALT);       // a material command
  set.AddItem(0, 49999, 'Q', 0);               // no name anywhere
  set.AddItem(0, 40102, 'X', ACCEL_CTRL | ACCEL_EXTRA);
  set.AddToolKey(0x50454E20u, 'P');
  set.AddToolKey(COLORSLOT_MAIN, 0x0134);
  return set;
}

TEST(ShortcutArchive, RoundTripInBothByteOrders) {
  for (uint32_t order : {4u, 8u}) {
    CAccelerator set = SampleSet();
    auto out = qvStoringArchive(order);
    set.Serialize(*out);
    CAccelerator back;
    // Must be gone after loading, because the read set replaces the old one instead of being
    // merged into it.
    back.AddItem(0, 1, 'A', 0);
    auto in = qvLoadingArchive(qvStoredBytes(*out), order);
    back.Serialize(*in);
    std::vector<int32_t> ids;
    for (int i = 0; i < back.GetItemCount(); ++i) {
      CAccelItem item;
      back.GetItem(item, i);
      ids.push_back(item.commandId);
      // The scope is not stored, so 40101 comes back with 0 although it was added with 1.
      EXPECT_EQ(item.scope, 0);
    }
    // The order of the set is kept, and only 49999 and 40102 are missing.
    EXPECT_EQ(ids, (std::vector<int32_t>{40101, 40100, 46050, 41003})) << order;
    EXPECT_EQ(back.FindCommand(46050)->keyCode, 0x1400);
    EXPECT_EQ(back.FindCommand(46050)->modifiers, ACCEL_SHIFT);
    ASSERT_EQ(back.GetToolKeyCount(), 2);
    EXPECT_EQ(back.GetToolKeyCode(0x50454E20u), 'P');
    EXPECT_EQ(back.GetToolKeyCode(COLORSLOT_MAIN), 0x34);
  }
}

TEST(ShortcutArchive, DamagedDocumentLeavesTheSetAsItWas) {
  CAccelerator set = SampleSet();
  auto out = qvStoringArchive(4);
  set.Serialize(*out);
  QVBytes bytes = qvStoredBytes(*out);
  // Cuts near the start, in the middle and one byte before the end. The last one shows that even a
  // nearly complete read changes nothing.
  for (size_t cut : {size_t(3), bytes.size() / 2, bytes.size() - 1}) {
    CAccelerator target;
    target.AddItem(0, 40100, 'U', ACCEL_CTRL);
    target.AddToolKey(0x50454E20u, 'B');
    QVBytes part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    auto in = qvLoadingArchive(part, 4);
    EXPECT_NE(qvErrorOf([&] { target.Serialize(*in); }), 0) << cut;
    ASSERT_EQ(target.GetItemCount(), 1);
    EXPECT_EQ(target.FindCommand(40100)->keyCode, 'U');
    EXPECT_EQ(target.GetToolKeyCode(0x50454E20u), 'B');
  }
}

// A file may hold what the shortcut dialog never gives: those entries are left out, counted, and the
// defaults fill in for them where their key is still free.
TEST(ShortcutArchive, KeysTheDialogRefusesAndRepeatedOnesAreLeftOut) {
  // AddItem does not check keys, so the set can hold what loading has to refuse.
  CAccelerator file;
  file.AddItem(0, 40010, 0x0200, 0);           // Esc
  file.AddItem(0, 40002, 0x0100, ACCEL_CTRL);  // Ctrl+Enter
  file.AddItem(0, 40001, 0x0150, 0);           // no key of the scheme
  file.AddItem(0, 40003, 0x0300, 0);           // Space, which the dialog takes
  file.AddItem(0, 40100, 'U', ACCEL_CTRL);
  file.AddItem(0, 40100, 'K', ACCEL_CTRL);     // the same command again
  file.AddItem(0, 40101, 'U', ACCEL_CTRL);     // the same key for another command
  file.AddItem(0, 40103, 'C', 0x10);           // a modifier outside the scheme
  auto out = qvStoringArchive(4);
  file.Serialize(*out);
  CAccelerator back;
  back.Serialize(*qvLoadingArchive(qvStoredBytes(*out), 4));
  ASSERT_EQ(back.GetItemCount(), 2);
  EXPECT_EQ(back.FindCommand(40003)->keyCode, 0x0300);
  EXPECT_EQ(back.FindCommand(40100)->keyCode, 'U');
  // Dropped are 40010, 40002, 40001, the second 40100, 40101 and 40103. The bit 0x10 is not
  // ACCEL_EXTRA, so 40103 is counted rather than passed over.
  EXPECT_EQ(back.GetDroppedCount(), 6);

  CAccelerator defaults;
  defaults.AddItem(0, 40010, 'S', ACCEL_CTRL);
  defaults.AddItem(0, 40002, 'O', ACCEL_CTRL);
  defaults.AddItem(0, 40101, 'U', ACCEL_CTRL);  // taken in the file by 40100
  defaults.AddItem(0, 40100, 'Z', ACCEL_CTRL);
  back.RestoreDropped(defaults);
  // The count falls to 0 although 40001, 40101 and 40103 got no key.
  EXPECT_EQ(back.GetDroppedCount(), 0);
  ASSERT_NE(back.FindCommand(40010), nullptr);
  EXPECT_EQ(back.FindCommand(40010)->keyCode, 'S');
  ASSERT_NE(back.FindCommand(40002), nullptr);
  EXPECT_EQ(back.FindCommand(40002)->keyCode, 'O');
  // Its default, Ctrl+U, is already used by 40100, so it stays without a shortcut.
  EXPECT_EQ(back.FindCommand(40101), nullptr);
  // 40100 was noted as dropped for its second entry, but the first one stands and the default
  // Ctrl+Z is not taken.
  EXPECT_EQ(back.FindCommand(40100)->keyCode, 'U');
  EXPECT_EQ(back.FindCommand(40001), nullptr);
}

// The tool keys of a file meet the same rule: the tools of a family may share a key.
TEST(ShortcutArchive, ToolKeysTheDialogRefusesAreLeftOutWithTheCommands) {
  constexpr uint32_t pen = 0x50454E20u, pencil = 0x50434C20u, brush = 0x42525348u, eraser = 0x45525345u;
  CAccelerator file;
  file.AddItem(0, 40100, 'B', 0);  // a command that takes B alone
  file.AddToolKey(pen, 'P');
  file.AddToolKey(pencil, 'P');     // the pen's family
  file.AddToolKey(pen, 'Q');        // the pen again
  // Added as 'b' and not folded; it still clashes with the command on 'B', since letters match in
  // either case.
  file.AddToolKey(brush, 'b');      // the command's key
  file.AddToolKey(eraser, 0x9F);    // no key of the scheme
  file.AddToolKey(COLORSLOT_MAIN, 0);
  auto out = qvStoringArchive(4);
  file.Serialize(*out);
  CAccelerator back;
  back.Serialize(*qvLoadingArchive(qvStoredBytes(*out), 4));
  ASSERT_EQ(back.GetToolKeyCount(), 2);
  EXPECT_EQ(back.GetToolKeyCode(pen), 'P');
  EXPECT_EQ(back.GetToolKeyCode(pencil), 'P');
  // The four are the second pen entry, the brush, the eraser and the colour slot with key 0.
  EXPECT_EQ(back.GetDroppedCount(), 4) << "one message tells of them";

  CAccelerator defaults;
  defaults.AddToolKey(eraser, 'E');
  defaults.AddToolKey(brush, 'B');  // still the command's
  defaults.AddToolKey(pen, 'W');    // the pen kept its key
  back.RestoreDropped(defaults);
  EXPECT_EQ(back.GetDroppedCount(), 0);
  EXPECT_EQ(back.GetToolKeyCode(eraser), 'E');
  // The default 'B' is refused for the same reason as the stored key, so the brush ends with none.
  EXPECT_EQ(back.GetToolKeyCode(brush), 0);
  EXPECT_EQ(back.GetToolKeyCode(pen), 'P');
}

}  // namespace
