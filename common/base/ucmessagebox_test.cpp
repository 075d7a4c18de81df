/*
 * Checks the default answers, the swapping of the procedure and the path to the window system's
 * box. The procedure is shared by the whole process, so a test that installs its own must put the
 * old one back.
 */
#include "common/base/ucmessagebox.h"

#include <gtest/gtest.h>

#include "platform/win/windows.h"

namespace {

TEST(MessageBox, DefaultAnswersTheDefaultButton) {
  const struct {
    UINT style;
    int answer;
  } cases[] = {
      {MB_OK | MB_ICONERROR, IDOK},
      {MB_OKCANCEL, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL, IDYES},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(ucDefaultMessageBoxAnswer(c.style), c.answer) << c.style;
    EXPECT_EQ(ucMessageBox(nullptr, "text", "title", c.style), c.answer) << c.style;
  }
}

int AlwaysNo(HWND, const char *, const char *, UINT) { return IDNO; }

TEST(MessageBox, ReplacingAndRestoring) {
  UCMessageBoxProc before = ucSetMessageBoxProc(AlwaysNo);
  EXPECT_EQ(ucMessageBox(nullptr, "t", "c", MB_YESNO), IDNO);
  // The exchange hands back the procedure it removes, here AlwaysNo, and the earlier one answers
  // again.
  EXPECT_EQ(ucSetMessageBoxProc(before), AlwaysNo);
  EXPECT_EQ(ucMessageBox(nullptr, "t", "c", MB_YESNO), IDYES);
  ucSetMessageBoxProc(nullptr);
  EXPECT_EQ(ucMessageBox(nullptr, "t", "c", MB_OKCANCEL), IDOK);
}

TEST(MessageBox, TheDefaultIsTheWindowSystemsBox) {
  // Drops boxes recorded earlier, so the count of 1 below belongs to this call alone.
  winDriverClearMessageBoxes();
  winDriverAnswerMessageBox("Replace", IDNO);
  // The default button here is Yes, so IDNO can only come from the prepared answer.
  EXPECT_EQ(ucMessageBox(nullptr, "Replace the file?", "Save", MB_YESNO | MB_ICONQUESTION), IDNO);
  ASSERT_EQ(winDriverMessageBoxes().size(), 1u);
  EXPECT_EQ(winDriverMessageBoxes()[0].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  winDriverClearMessageBoxes();
}

}  // namespace
