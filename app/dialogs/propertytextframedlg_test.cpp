/*
 * Clicks the buttons of the text frame page and checks what the delete button takes from a balloon
 * and what it leaves alone. The view double hands the page objects of a single BalloonPage, so the
 * dialog, the frame control and the rulers read by the test belong to the same balloon. The test
 * runs a table of modes and selections, with a new page, frame window and dialog for each case.
 */
#include "app/dialogs/propertytextframedlg.h"

#include <gtest/gtest.h>

#include "app/canvas/testsupport/balloonpage.h"
#include "app/commands/testsupport/programtexts.h"
#include "app/dialogs/testsupport/texteditfake.h"

namespace propertytextframedlg_test {

namespace {

using balloonpage::BalloonPage;

// The text view as the palette's, over the balloon of a page in a view.
struct BalloonView : QvFakeTextView {
  // Keeps a reference, so the page must outlive the view; the test declares the page first for
  // that reason.
  explicit BalloonView(BalloonPage &p) : p(p) {}
  QVLayer *GetWorkingLayer() override { return p.balloon; }
  QVLayer *GetSourceLayer() override { return p.balloon; }
  QVText *GetWorkingText() override { return &p.Text()->GetTextRef(); }
  CPageView *GetPageView() override { return p.view(); }
  CPageDocHandler *GetDocHandler() override { return p.t.handler; }
  // Counts the calls, so the test can tell one recorded change from two.
  void SetModified() override { ++modified; }
  BalloonPage &p;
  int modified = 0;
};

// Sends the command that a button click gives its parent. SendMessage returns after the handler
// has run, so the results can be read on the next line.
void Click(HWND page, int id) {
  ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(ucwFindDlgItem(page, id)));
}

TEST(FramePage, DeleteTailsRemovesTheSelectedOrAllAndKeepsTheMode) {
  AddProgramTexts();
  struct Case {
    const char *name;
    int mode;          // button chosen before
    int selectedTail;  // its first point selected; -1: nothing
    int tailsLeft;
  };
  const Case cases[] = {
      {"the selected tail goes, curve mode stays", CWPropertyTextFrameDlg::kCurveTail, 1, 1},
      {"nothing selected takes every tail", CWPropertyTextFrameDlg::kMove, -1, 0},
      {"line mode stays", CWPropertyTextFrameDlg::kLineTail, 0, 1},
  };
  for (const Case &c : cases) {
    BalloonPage p({{{600, 300}, {700, 300}}, {{400, 500}, {420, 560}, {440, 620}}});
    ASSERT_EQ(p.balloon->GetRulerCount(), 3);
    // Ruler 0 is the balloon's own and tail n has ruler n + 1. Deleting tail 1 leaves ruler 1;
    // deleting tail 0 leaves ruler 2, which must then have moved up to index 1.
    const QVRulerObject *kept = p.balloon->GetRulerObject(c.selectedTail == 1 ? 1 : 2);
    HWND frame = ::CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
    BalloonView view(p);
    CWPropertyTextFrameDlg page;
    page.SetView(&view);
    ASSERT_TRUE(page.Create(frame, 0)) << c.name;
    page.UpdateControls();
    Click(page, c.mode);
    const int mode = p.control->GetMode();
    // One selected point is enough to mark its whole tail for deletion.
    if (c.selectedTail >= 0) p.control->Tail(c.selectedTail).point[0].selected = 1;
    Click(page, CWPropertyTextFrameDlg::kDeleteTails);
    EXPECT_EQ(p.control->GetTailCount(), c.tailsLeft) << c.name;
    EXPECT_EQ(p.balloon->GetRulerCount(), 1 + c.tailsLeft) << c.name;
    if (c.tailsLeft) {
      EXPECT_EQ(p.balloon->GetRulerObject(1), kept) << c.name;
    }
    EXPECT_EQ(view.modified, 1) << c.name << ": the editing records the change";
    EXPECT_EQ(p.control->GetMode(), mode) << c.name;
    EXPECT_EQ(page.GetControlMode(), mode) << c.name;
    EXPECT_EQ(::IsDlgButtonChecked(page, c.mode), static_cast<UINT>(BST_CHECKED)) << c.name;
    EXPECT_EQ(::IsDlgButtonChecked(page, CWPropertyTextFrameDlg::kDeleteTails), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(::GetFocus(), ucwFindDlgItem(page, c.mode)) << c.name;
    page.Destroy();
    ::DestroyWindow(frame);
  }
}

}  // namespace

}  // namespace propertytextframedlg_test
