/*
 * Checks that Enter and Escape reach the owning view from a snapshot dialog and not from a plain
 * one. Key imitates the message loop, RecordingView counts the commits and reverts that arrive,
 * and SnapshotDialog lets a case choose what CanLeave answers. Both dialogs share one view, so its
 * counters are cleared before each key.
 */
#include "app/dialogs/propertydialogs.h"

#include <gtest/gtest.h>

#include "app/palettes/testsupport/propertypage.h"
#include "app/windows/testsupport/storytest.h"

namespace propertydialogs_test {

struct RecordingView : CPropertyView {
  using CPropertyView::CPropertyView;
  void Apply() override { ++commits; }
  void Cancel() override { ++reverts; }
  int commits = 0, reverts = 0;
};

struct SnapshotDialog : CPropertySnapshotDlg {
  using CPropertySnapshotDlg::CPropertySnapshotDlg;
  int CanLeave() override { return leave; }
  int leave = 1;
};

// A key as the message loop takes it: offered to the filters, else dispatched.
void Key(HostApp &app, HWND to, WPARAM key) {
  MSG m{};
  m.hwnd = to;
  m.message = WM_KEYDOWN;
  m.wParam = key;
  if (!app.PreTranslateMessage(&m)) DispatchMessageA(&m);
}

TEST_F(PropertyTest, OnlyFilteredDialogsTakeEnterAndEscape) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    RecordingView view(p.palette);
    SnapshotDialog filtered(&view);
    CPropertyOwnedDlg plain(&view);
    ASSERT_TRUE(filtered.CreateInPalette(*p.palette));
    ASSERT_TRUE(plain.CreateInPalette(*p.palette));
    filtered.SetShown(1);
    plain.SetShown(1);
    struct Case {
      CPropertyOwnedDlg &dialog;
      int leave;
      WPARAM key;
      int commits, reverts;
    } cases[] = {
        {filtered, 1, VK_RETURN, 1, 0}, {filtered, 0, VK_RETURN, 0, 0}, {filtered, 0, VK_ESCAPE, 0, 1},
        {plain, 1, VK_RETURN, 0, 0},    {plain, 1, VK_ESCAPE, 0, 0},
    };
    // With leave 0, Enter must not commit, but Escape still reverts, because RevertThroughOwner
    // does not ask CanLeave.
    for (const Case &c : cases) {
      view.commits = view.reverts = 0;
      filtered.leave = c.leave;
      Key(p.app, c.dialog, c.key);
      EXPECT_EQ(view.commits, c.commits) << c.key << " " << c.leave;
      EXPECT_EQ(view.reverts, c.reverts) << c.key << " " << c.leave;
      EXPECT_TRUE(c.dialog.IsValid());
      EXPECT_TRUE(IsWindowVisible(c.dialog));
    }
    filtered.DestroyInPalette();
    // Gone from the loop's filters with its window.
    view.commits = 0;
    // The last case left filtered.leave at 1, so a commit sent by a filter still registered would
    // not be held back by CanLeave and would show in the count.
    Key(p.app, *p.palette, VK_RETURN);
    EXPECT_EQ(view.commits, 0);
  });
}

}  // namespace propertydialogs_test

