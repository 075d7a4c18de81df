/*
 * Drives the variant dialogs the way a person would, with window messages. Each test registers a
 * script through winDriverOnDialog and then calls DoModal; the script runs while the dialog is up,
 * reads its controls, makes the choices and sends IDOK so that the modal call returns. What the
 * script saw is left in locals of the test and checked afterwards, next to the dialog's own
 * fields. Picking a file opens a second dialog, so its script has to be registered before the
 * click that opens it. Scripts, message boxes and virtual memory are shared by the whole process,
 * which is why tests clear or test them first.
 */
#include "app/dialogs/toolvariantdlg.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/plugins/qvfpimanager.h"
#include "core/render/qvimageconvert.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/wincommdlg.h"

namespace toolvariantdlg_test {

namespace {

// A grey picture of the size, written as JPEG.
std::string writePicture(const std::string &name, int w, int h) {
  // Virtual memory belongs to the process, so a second call, or an earlier test, may already have
  // created it.
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(16u << 20, static_cast<const char *>(nullptr), 0);
  // The process id keeps test runs going on at the same time from writing over each other's files.
  const std::string path = "/tmp/qv_variantdlg_" + std::to_string(getpid()) + name;
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(24);
  image->Create(ucGetVirtualMemory(), w, h, 600);
  image->RectFill(UCRect(0, 0, w, h), 0, 0x404040);
  // The file must be written while the offscreen still exists. The caller gets the path and has to
  // remove the file.
  qvOffscreenToJPEG(UCFilePath(path.c_str()), 0, image, 90);
  UCVOffscreen::DeleteOffscreen(image);
  return path;
}

// Only registers the answer; nothing happens until a file dialog opens. The path is captured by
// value because the script outlives this call.
void chooseFile(const std::string &path) {
  winDriverOnDialog(QV_FILEDIALOG_TEMPLATE, [path](HWND d) {
    SetDlgItemTextA(d, edt1, path.c_str());
    SendMessageA(d, WM_COMMAND, IDOK, 0);
  });
}

class VariantDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without the JPEG module in the manager there would be nothing to read the test picture with.
    plugins.AddModule(QVFPICreateJPEGModule());
    main->m_fpiManager = &plugins;
  }
  void TearDown() override {
    // plugins is declared after main and so is destroyed before it; the pointer has to leave main
    // first.
    main->m_fpiManager = nullptr;
    winDriverClearDialogScripts();
  }
  QVTestMain main;
  QVFPIManager plugins;
};

TEST_F(VariantDialog, TitleNameAndTheIconChoicesEndAsThePersonLeftThem) {
  const std::string picture = writePicture("a.jpg", 60, 30);
  // One run of the dialog: the steps are carried out in order, then name and OK follow, and the
  // other fields tell what must remain.
  struct Case {
    const char *what;
    int isNew;
    std::vector<int> steps;  // 1 colour, 2 picture, 3 clear
    uint32_t colour;          // iconColor after
    int changed;
    bool withPicture;
  };
  // Every run starts from colour 0x0000FF. A colour step gives 0xFF0000FF and sets changed, so {2,
  // 1} ends with that colour and no picture, while {1, 2} ends with both. A picture alone leaves
  // changed at 0, although the path is set; clearing sets changed and leaves colour 0.
  const Case cases[] = {
      {"a picture alone", 1, {2}, 0x0000FF, 0, true},
      {"a colour after a picture drops the picture", 1, {2, 1}, 0xFF0000FFu, 1, false},
      {"a picture after a colour keeps the colour", 0, {1, 2}, 0xFF0000FFu, 1, true},
      {"clearing forgets colour and picture", 0, {2, 1, 3}, 0, 1, false},
      {"nothing touched", 0, {}, 0x0000FF, 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The constructor decides the mode: with a path it makes a new variant, with the single
    // pointer it changes an existing one. The title checked below depends on it.
    std::unique_ptr<CWToolVariantDlg> made(c.isNew ? new CWToolVariantDlg(UCFilePath("/tmp"), nullptr)
                                                   : new CWToolVariantDlg(nullptr));
    CWToolVariantDlg &dialog = *made;
    dialog.m_name = "Pen 1";
    dialog.m_iconColor = 0x0000FF;
    std::string title, shownName;
    int previewSide = 0, limit = 0;
    bool imageShown = false;
    // Capturing by reference works because the script runs inside DoModal below, while these
    // locals are alive.
    winDriverOnDialog("#980", [&](HWND d) {
      char text[128] = {};
      GetWindowTextA(d, text, sizeof text);
      title = text;
      GetDlgItemTextA(d, TOOLVARIANT_NAME, text, sizeof text);
      shownName = text;
      limit = static_cast<int>(SendDlgItemMessageA(d, TOOLVARIANT_NAME, EM_GETLIMITTEXT, 0, 0));
      RECT r;
      // A client rectangle starts at 0, 0, so its right edge is the width.
      GetClientRect(GetDlgItem(d, TOOLVARIANT_PREVIEW), &r);
      previewSide = r.right;
      for (int step : c.steps) {
        if (step == 1) {
          // The colour button tells that it took a colour (here the one it shows); the dialog reads it there.
          SendMessageA(d, WM_COMMAND, MAKEWPARAM(TOOLVARIANT_COLOR, 0x2000), 0);
        } else if (step == 2) {
          // The click below does not return until the file dialog has closed, so the answer must
          // be waiting beforehand.
          chooseFile(picture);
          SendMessageA(d, WM_COMMAND, MAKEWPARAM(TOOLVARIANT_IMAGE, BN_CLICKED), 0);
        } else {
          SendMessageA(d, WM_COMMAND, MAKEWPARAM(TOOLVARIANT_CLEAR, BN_CLICKED), 0);
        }
      }
      // Sampled before OK, while the preview control still exists.
      imageShown = dialog.GetImage() && !dialog.GetPreview().IsValid();
      // Typed over the name last, so that the check of m_name shows the text was taken back from
      // the edit at OK.
      SetDlgItemTextA(d, TOOLVARIANT_NAME, "Inked");
      SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(dialog.DoModal(nullptr), IDOK);
    EXPECT_EQ(title, c.isNew ? "New Variant" : "Change Variant");
    EXPECT_EQ(shownName, "Pen 1");
    EXPECT_EQ(limit, 80);
    EXPECT_EQ(previewSide, 50);
    EXPECT_STREQ(dialog.m_name, "Inked");
    EXPECT_EQ(dialog.m_iconChanged, c.changed);
    EXPECT_EQ(!dialog.m_imagePath.IsEmpty(), c.withPicture);
    if (c.withPicture) {
      EXPECT_STREQ(dialog.m_imagePath, picture.c_str());
    }
    EXPECT_EQ(dialog.m_iconColor, c.colour) << "a picked colour carries the high byte";
    if (c.steps == std::vector<int>{2}) {
      EXPECT_TRUE(imageShown) << "the picture is what the preview shows";
    }
    // Removes this run's script, so that the next run meets only its own.
    winDriverClearDialogScripts();
  }
  std::remove(picture.c_str());
}

TEST_F(VariantDialog, ADamagedPictureIsToldAndChangesNothing) {
  const std::string broken = "/tmp/qv_variantdlg_" + std::to_string(getpid()) + "bad.jpg";
  FILE *f = std::fopen(broken.c_str(), "wb");
  std::fputs("not a picture", f);
  std::fclose(f);
  // Boxes are collected across tests; starting from none makes the count of one below meaningful.
  winDriverClearMessageBoxes();
  winDriverAnswerMessageBox("", IDOK);
  CWToolVariantDlg dialog(nullptr);
  winDriverOnDialog("#980", [&](HWND d) {
    chooseFile(broken);
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(TOOLVARIANT_IMAGE, BN_CLICKED), 0);
    // OK is still accepted after the failed load, which shows that a bad file does not block the
    // dialog.
    SendMessageA(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(dialog.DoModal(nullptr), IDOK);
  EXPECT_TRUE(dialog.m_imagePath.IsEmpty());
  EXPECT_EQ(dialog.GetImage(), nullptr);
  EXPECT_EQ(winDriverMessageBoxes().size(), 1u) << "the damaged file is told";
  std::remove(broken.c_str());
}

// Checks how list rows and kinds correspond. A new variant has six rows, with hyphens in row 1; a
// change has four rows and no hyphens. Choosing row 3 in a new variant therefore gives kind 1,
// while kind 4 in a change is preselected at row 2.
TEST(CustombrushVariantDialog, RowsPreselectTheKindAndTheSeparatorCannotBeConfirmed) {
  struct Case {
    int isNew;
    int32_t kind;
    int row;          // preselected
    int choose;       // row chosen before OK, -1 none
    bool okEnabled;   // with the chosen row
    int32_t kindAfter;
  };
  const Case cases[] = {
      {1, 0, 0, -1, true, 0},   // a new variant keeps the copied kind at first
      {1, 0, 0, 1, false, 0},   // the hyphen row
      {1, 0, 0, 3, true, 1},    // rows 0, -1, 2, 1, 4, 3
      {0, 4, 2, -1, true, 4},   // rows 2, 1, 4, 3
      {0, 7, 0, -1, true, 2},   // an unknown kind: the first row
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.isNew << " " << c.kind << " " << c.choose);
    std::unique_ptr<CWCustombrushVariantDlg> made(c.isNew ? new CWCustombrushVariantDlg(UCFilePath("/tmp"), nullptr)
                                                          : new CWCustombrushVariantDlg(nullptr));
    CWCustombrushVariantDlg &dialog = *made;
    dialog.m_kind = c.kind;
    // LB_GETCURSEL gives -1 for no selection, so -2 can only mean that the script never ran.
    int row = -2, rows = 0;
    bool ok = false;
    std::string description, separator;
    winDriverOnDialog("#981", [&](HWND d) {
      HWND list = GetDlgItem(d, TOOLVARIANT_KIND);
      row = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
      rows = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
      if (c.isNew) {
        char text[64] = {};
        SendMessageA(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
        separator = text;
      }
      if (c.choose >= 0) {
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(c.choose), 0);
        // LB_SETCURSEL sends no notification of its own, so the script sends the one a click would
        // cause.
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(TOOLVARIANT_KIND, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
      }
      char text[256] = {};
      GetDlgItemTextA(d, TOOLVARIANT_KIND_TEXT, text, sizeof text);
      description = text;
      ok = IsWindowEnabled(GetDlgItem(d, IDOK));
      // After the hyphen row OK is disabled and the dialog could not end sensibly. Going back to
      // row 0 makes the kind afterwards 0; the state of OK was recorded before this.
      if (!ok) SendMessageA(list, LB_SETCURSEL, 0, 0);
      SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(dialog.DoModal(nullptr), IDOK);
    EXPECT_EQ(rows, c.isNew ? 6 : 4);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(ok, c.okEnabled);
    // The hyphen row has no description, so an empty text and a disabled OK must go together.
    EXPECT_EQ(description.empty(), !c.okEnabled);
    if (c.isNew) {
      EXPECT_EQ(separator, std::string(36, '-'));
    }
    EXPECT_EQ(dialog.m_kind, c.kindAfter);
    winDriverClearDialogScripts();
  }
}

}  // namespace

}  // namespace toolvariantdlg_test
