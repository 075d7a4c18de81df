/*
 * Tests the rename edit inside a real window with injected keys. Owner plays the list view: Rename
 * shows and focuses the edit, Pump delivers the input, and moving the focus to the second edit
 * makes Proc apply or drop the text. The tests then compare the owner's name, the edit's text and
 * the focused edit recorded by the hooks.
 */
#include "app/shell/inlineedit.h"

#include <gtest/gtest.h>

#include <string>

#include "app/shell/testsupport/shelltesthooks.h"
#include "platform/win/windriver.h"

namespace {

// A list view's part in a rename: it ends the rename when the edit loses the focus.
struct Owner {
  // Proc is a plain callback without an object pointer, so it finds its Owner here; one Owner can
  // be live at a time.
  static Owner *&current() {
    static Owner *o = nullptr;
    return o;
  }
  static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    Owner *o = current();
    if (o && m == WM_COMMAND && HIWORD(w) == EN_KILLFOCUS && reinterpret_cast<HWND>(l) == static_cast<HWND>(o->edit)) {
      // Hiding comes before the commit check, as in a real owner. It does not touch the flag, so
      // an Esc pressed earlier still counts.
      ShowWindow(o->edit, SW_HIDE);
      if (o->edit.IsCommit()) {
        UCString text;
        o->edit.GetText(text);
        o->name = std::string(text);
      }
    }
    return DefWindowProcA(h, m, w, l);
  }
  Owner() {
    // Set before the window exists, because Proc already runs during creation.
    current() = this;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = "QvRenameOwner";
    wc.lpfnWndProc = Proc;
    RegisterClassExA(&wc);
    window = CreateWindowExA(0, "QvRenameOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                             nullptr);
    other = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 50, 100, 20, window, reinterpret_cast<HMENU>(2),
                            nullptr, nullptr);
    edit.Attach(CreateWindowExA(0, "EDIT", "", WS_CHILD, 0, 0, 100, 20, window, reinterpret_cast<HMENU>(1), nullptr,
                                nullptr));
  }
  ~Owner() {
    DestroyWindow(window);
    current() = nullptr;
  }
  // Shows the edit over the item with its name, focused, and types.
  void Rename(const char *typed) {
    SetWindowTextA(edit, name.c_str());
    // Selects the whole name, so typed characters replace it; with nothing typed the name stays in
    // the edit.
    SendMessageA(edit, EM_SETSEL, 0, -1);
    ShowWindow(edit, SW_SHOW);
    SetFocus(edit);
    winInjectChars(typed);
    Pump();
  }
  static void Key(int vk, bool ctrl = false) {
    if (ctrl) winInjectKey(VK_CONTROL, true);
    winInjectKey(vk, true);
    winInjectKey(vk, false);
    if (ctrl) winInjectKey(VK_CONTROL, false);
    Pump();
  }
  // Key presses become WM_CHAR only through TranslateMessage, so without this loop Enter and Esc
  // would never reach the edit as characters.
  static void Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
  HWND window = nullptr, other = nullptr;
  CWInlineEdit edit;
  std::string name = "Layer 1";
};

TEST(InlineEdit, EscKeepsTheOldNameEnterAndAClickElsewhereApply) {
  TestHooks hooks;
  Owner owner;
  owner.Rename("Ink");
  EXPECT_EQ(hooks.focusedEdit, static_cast<HWND>(owner.edit));
  Owner::Key(VK_ESCAPE);
  EXPECT_FALSE(IsWindowVisible(owner.edit));
  EXPECT_EQ(owner.edit.IsCommit(), 0);
  // Esc only hid the edit; losing the focus is what makes the owner decide.
  SetFocus(owner.other);
  EXPECT_EQ(owner.name, "Layer 1");
  EXPECT_EQ(hooks.focusedEdit, nullptr);

  owner.Rename("Ink");
  EXPECT_EQ(owner.edit.IsCommit(), 1);  // back at the next show
  Owner::Key(VK_RETURN);
  EXPECT_FALSE(IsWindowVisible(owner.edit));
  SetFocus(owner.other);
  EXPECT_EQ(owner.name, "Ink");

  owner.Rename("Pencil");
  SetFocus(owner.other);
  EXPECT_EQ(owner.name, "Pencil");
}

TEST(InlineEdit, ControlKeysEditTheTextWhileFocused) {
  TestHooks hooks;
  Owner owner;
  owner.Rename("");
  // On "Layer 1" this copies "Lay", pastes it at the end to give "Layer 1Lay", then cuts the first
  // six characters, "Layer ", which leaves "1Lay".
  SendMessageA(owner.edit, EM_SETSEL, 0, 3);
  Owner::Key('C', true);
  SendMessageA(owner.edit, EM_SETSEL, 7, 7);
  Owner::Key('V', true);
  SendMessageA(owner.edit, EM_SETSEL, 0, 6);
  Owner::Key('X', true);
  EXPECT_EQ(hooks.focusedEdit, static_cast<HWND>(owner.edit));
  char text[32];
  GetWindowTextA(owner.edit, text, sizeof text);
  EXPECT_STREQ(text, "1Lay");
}

}  // namespace
