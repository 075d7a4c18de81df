/*
 * Drives the real dialog through scripted input and compares what it shows and returns with the
 * page it was given. Each test registers a driver for dialog 423 before DoModal, because DoModal
 * returns only once the dialog has ended. The driver saves what it sees in locals, which are
 * checked afterwards together with GetPageInfo.
 */
#include "app/dialogs/pagetemplatedlg.h"

#include <gtest/gtest.h>

#include "app/dialogs/testsupport/pagedialogtest.h"

namespace pagetemplatedlg_test {

using namespace pagedialogtest;
using F = CWPageInputCtrl;

QVPageInfo page(const char *name) {
  QVPageInfo info;
  info.SetBaseResolution(600);
  info.SetUnit(2);
  info.SetPaperType(1, 0);
  info.SetName(UCString(name));
  info.SetMemo(UCString("four panels"));
  return info;
}

// The pane's fields are children of the pane, not of the dialog, so they are looked up through
// Pane().
HWND field(CWPageTemplateDlg &d, int f) { return GetDlgItem(d.Pane(), F::FieldId(f)); }

TEST(PageTemplateDialog, NameMemoReadOnlyAndSizeOptions) {
  runIn([](HostApp &) {
    struct Case {
      const char *what;
      int readOnly, keepSize;
      const char *name;
    };
    // The nameless case covers the substitute text: nothing is typed into the name, yet OK must
    // store the text shown. The factory case types a new memo as well and expects it to be
    // dropped.
    const Case cases[] = {{"a nameless template", 0, 0, ""}, {"a factory template", 1, 0, "Factory"},
                          {"a new template", 0, 1, "Fresh"}};
    for (const Case &c : cases) {
      const QVPageInfo given = page(c.name);
      CWPageTemplateDlg dialog(given, c.readOnly, c.keepSize);
      std::string shownName;
      int widthReadOnly = -1, memoReadOnly = -1;
      winDriverOnDialog("#423", [&](HWND d) {
        shownName = text(GetDlgItem(d, CWPageTemplateDlg::ID_NAME));
        widthReadOnly = (GetWindowLongA(field(dialog, F::F_WIDTH), GWL_STYLE) & ES_READONLY) != 0;
        memoReadOnly = (GetWindowLongA(GetDlgItem(d, CWPageTemplateDlg::ID_MEMO), GWL_STYLE) & ES_READONLY) != 0;
        type(GetDlgItem(d, CWPageTemplateDlg::ID_MEMO), "two panels");
        SendMessageA(d, WM_COMMAND, IDOK, 0);
        PostMessageA(d, WM_COMMAND, IDCANCEL, 0);  // ends it only when OK was refused
      });
      ASSERT_EQ(dialog.DoModal(nullptr), IDOK) << c.what;
      UCString name, memo;
      dialog.GetPageInfo().GetName(name);
      dialog.GetPageInfo().GetMemo(memo);
      if (*c.name) EXPECT_EQ(shownName, c.name) << c.what;
      else EXPECT_EQ(shownName, programText(4005)) << "an empty name shows the new-template text";
      // The width is locked by either cause: the first case has keepSize 0 and is locked though
      // not read-only, while the third has keepSize 1 and readOnly 0 and stays editable.
      EXPECT_EQ(widthReadOnly, !c.keepSize || c.readOnly) << c.what;
      EXPECT_EQ(memoReadOnly, c.readOnly) << c.what;
      if (c.readOnly) {
        EXPECT_STREQ(name, c.name) << "read only: nothing read back";
        EXPECT_STREQ(memo, "four panels");
      } else {
        EXPECT_STREQ(name, shownName.c_str()) << c.what << ": the shown name is stored as typed";
        EXPECT_STREQ(memo, "two panels");
      }
    }
  });
}

TEST(PageTemplateDialog, AWidthTypedRedrawsThePreviewAndCancelKeepsTheResult) {
  runIn([](HostApp &) {
    const QVPageInfo given = page("A4");
    CWPageTemplateDlg dialog(given, 0, 1);
    double previewed = 0;
    winDriverOnDialog("#423", [&](HWND d) {
      EXPECT_EQ(dialog.Preview().GetDetailMode(), 0);
      type(field(dialog, F::F_WIDTH), "182");
      // This is read before the cancel, so the 182 can only have come through the pane's change
      // message and not through ControlsToData.
      previewed = dialog.Preview().GetPageInfo().GetWidth().GetAs(2);
      SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.DoModal(nullptr), IDCANCEL);
    EXPECT_NEAR(previewed, 182, 0.01);
    EXPECT_NEAR(dialog.GetPageInfo().GetWidth().GetAs(2), 210, 0.01);
  });
}

}  // namespace pagetemplatedlg_test
