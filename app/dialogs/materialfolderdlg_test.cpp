/*
 * Covers the fitting of images into the folder icon and the folder dialog's handling of names and
 * pictures. The dialog tests set the public fields, let run open the dialog with a script that
 * acts as the user, and compare results, alerts and fields afterwards. Folders and image files are
 * created in a test folder on disk, so name clashes come from real directory entries. The dialog
 * object outlives its window, which lets the tests look at its picture after DoModal has returned.
 */
#include "app/dialogs/materialfolderdlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "app/dialogs/dialogitems.h"
#include "app/dialogs/testsupport/pagedialogtest.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/geometry/ucrect.h"
#include "core/layers/testsupport/qvtestimage.h"
#include "core/render/qvimageconvert.h"
#include "platform/win/windriver.h"

namespace materialfolderdlg_test {

using namespace pagedialogtest;

namespace {

// The trailing cancel ends the modal loop when body left the window open, so a refused OK comes
// back as IDCANCEL. It is posted to let the script return first.
int run(CWMaterialFolderDlg &dialog, std::function<void(HWND)> body) {
  winDriverOnDialog("#264", [=](HWND d) {
    body(d);
    if (IsWindow(d)) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  const int result = static_cast<int>(dialog.DoModal(nullptr));
  winDriverClearDialogScripts();
  return result;
}

// The bounds of the pixels that are not white.
UCRect Inked(UCVOffscreen *image) {
  // Starts inside out, so the first inked pixel sets all four sides; an all-white image comes back
  // still inside out. Right and bottom lie one past the last inked pixel, so a fully inked icon
  // gives (0, 0, 58, 58).
  UCRect r(image->GetWidth(), image->GetHeight(), 0, 0);
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x)
      if ((qvTestPixel(image, x, y) & 0xFFFFFF) != 0xFFFFFF) {
        r.left = std::min<int>(r.left, x);
        r.top = std::min<int>(r.top, y);
        r.right = std::max<int>(r.right, x + 1);
        r.bottom = std::max<int>(r.bottom, y + 1);
      }
  return r;
}

}  // namespace

TEST(MaterialFolderPicture, ImagesBecomeFiftyEightSquareCentredOnWhite) {
  runIn([](HostApp &) {
  // Each inked side ends at margin plus size: 9 + 40 = 49 and 14 + 30 = 44 for the unscaled image,
  // 14 + 29 = 43 for the reduced one.
  struct Case {
    int w, h;
    UCRect inked;
  } cases[] = {
      {58, 58, UCRect(0, 0, 58, 58)},
      {200, 100, UCRect(0, 14, 58, 43)},  // 58 x 29
      {40, 30, UCRect(9, 14, 49, 44)},    // unscaled
  };
  for (const Case &c : cases) {
    QVTestImage image = qvTestImage(24, c.w, c.h, 600);
    image->RectFill(UCRect(0, 0, c.w, c.h), 0, 0x000000);
    UCVOffscreen *icon = MakeIconPicture(image.get());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetWidth(), 58);
    EXPECT_EQ(icon->GetHeight(), 58);
    const UCRect inked = Inked(icon);
    EXPECT_EQ(inked, c.inked) << c.w << " x " << c.h << ": " << inked.left << "," << inked.top << "," << inked.right
                              << "," << inked.bottom;
    UCVOffscreen::DeleteOffscreen(icon);
  }
  EXPECT_EQ(MakeIconPicture(nullptr), nullptr);
  });
}

TEST(MaterialFolderDialog, NamesAreCleanedAndMustBeFreeInTheParent) {
  runIn([](HostApp &) {
    const UCTestFolder dir;
    std::filesystem::create_directories(dir.Native("taken"));
    // Takes the plain proposal, so each new dialog has to offer the numbered name instead.
    std::filesystem::create_directories(dir.Native("New folder"));
    // Cleaning comes before the check for a taken name: " taken " loses its blanks, then meets the
    // existing folder and raises an alert. The second name has nothing left, which refuses OK
    // without one.
    struct Case {
      const char *typed;
      int result;
      const char *shown;
      size_t alerts;
    } cases[] = {
        {"a/b:c", IDOK, "abc", 0},
        {"\\/:*?\"<>|.", IDCANCEL, "", 0},  // nothing left
        {" taken ", IDCANCEL, "taken", 1},
    };
    for (const Case &c : cases) {
      // A fresh dialog for each case, because a name is proposed only while m_name is empty.
      CWMaterialFolderDlg dialog(CWMaterialFolderDlg::MODE_NEW);
      dialog.m_parentFolder = UCFilePath(dir.Path().c_str());
      std::string proposed, shown;
      winDriverClearMessageBoxes();
      EXPECT_EQ(run(dialog,
                    [&](HWND d) {
                      proposed = DlgItemText(d, CWMaterialFolderDlg::ID_NAME).GetStr();
                      SetDlgItemTextA(d, CWMaterialFolderDlg::ID_NAME, c.typed);
                      SendMessageA(d, WM_COMMAND, IDOK, 0);
                      // The edit can be read only while the window lives, as after a refusal; an
                      // accepted name is read from m_name below.
                      if (IsWindow(d)) shown = DlgItemText(d, CWMaterialFolderDlg::ID_NAME).GetStr();
                    }),
                c.result)
          << c.typed;
      EXPECT_EQ(proposed, "New folder(1)");
      EXPECT_EQ(winDriverMessageBoxes().size(), c.alerts) << c.typed;
      if (c.result == IDOK) {
        EXPECT_EQ(std::string(dialog.m_name.GetStr()), c.shown);
      } else {
        EXPECT_EQ(shown, c.shown) << c.typed;
      }
      // Without a picture file the folder picture is shown.
      EXPECT_NE(dialog.GetDefaultBitmap(), nullptr);
      EXPECT_EQ(dialog.GetPicture(), nullptr);
    }
  });
}

TEST(MaterialFolderDialog, InItsSettingsAFolderKeepsItsOwnNameButNotASiblings) {
  runIn([](HostApp &) {
    const UCTestFolder dir;
    std::filesystem::create_directories(dir.Native("Skies"));
    std::filesystem::create_directories(dir.Native("Seas"));
    // The three names are typed for a folder called Skies: its own name passes although the entry
    // exists, Seas meets its sibling and raises one alert, and Woods is free.
    for (const auto &[typed, result] :
         {std::pair{"Skies", IDOK}, std::pair{"Seas", IDCANCEL}, std::pair{"Woods", IDOK}}) {
      CWMaterialFolderDlg dialog(CWMaterialFolderDlg::MODE_SETTINGS);
      dialog.m_parentFolder = UCFilePath(dir.Path().c_str());
      dialog.m_name = "Skies";
      winDriverClearMessageBoxes();
      EXPECT_EQ(run(dialog,
                    [&](HWND d) {
                      SetDlgItemTextA(d, CWMaterialFolderDlg::ID_NAME, typed);
                      SendMessageA(d, WM_COMMAND, IDOK, 0);
                    }),
                result)
          << typed;
      EXPECT_EQ(winDriverMessageBoxes().size(), result == IDOK ? 0u : 1u) << typed;
    }
  });
}

TEST(MaterialFolderDialog, TheIconFileIsShownAndAnUnreadableChoiceChangesNothing) {
  runIn([](HostApp &) {
    const UCTestFolder dir;
    const UCFilePath icon(dir.Native("icon.jpg").c_str());
    {
      QVTestImage image = qvTestImage(24, 58, 58, 600);
      image->RectFill(UCRect(0, 0, 58, 58), 0, 0x0000FF);
      qvOffscreenToJPEG(icon, 0, image.get(), 90);
    }
    const UCFilePath junk(dir.Native("junk.jpg").c_str());
    std::filesystem::copy_file(dir.Native("icon.jpg"), dir.Native("other.jpg"));
    { FILE *f = std::fopen(dir.Native("junk.jpg").c_str(), "wb"); std::fputs("no picture", f); std::fclose(f); }

    CWMaterialFolderDlg dialog(CWMaterialFolderDlg::MODE_SETTINGS);
    // The name is not edited, so OK accepts it as the folder's own and no entry of the unset
    // m_parentFolder is looked for.
    dialog.m_name = "Mine";
    dialog.m_picturePath = icon;
    int kept = -1;
    char caption[64] = {};
    EXPECT_EQ(run(dialog,
                  [&](HWND d) {
                    GetWindowTextA(d, caption, sizeof caption);
                    UCVOffscreen *before = dialog.GetPicture();
                    // The last operand rules out a pass in which no picture was loaded at all and
                    // null equals null.
                    kept = dialog.TakePictureFile(junk) == 0 && dialog.GetPicture() == before && before;
                    SendMessageA(d, WM_COMMAND, IDOK, 0);
                  }),
              IDOK);
    EXPECT_EQ(kept, 1);

    // A wide picture chosen: read through its plug-in and fitted.
    {
      QVTestImage wide = qvTestImage(24, 200, 100, 600);
      wide->RectFill(UCRect(0, 0, 200, 100), 0, 0x000000);
      qvOffscreenToJPEG(UCFilePath(dir.Native("wide.jpg").c_str()), 0, wide.get(), 90);
    }
    CWMaterialFolderDlg chosen(CWMaterialFolderDlg::MODE_SETTINGS);
    chosen.m_name = "Mine";
    int took = -1;
    // The body only takes the picture, and run then cancels the dialog. The picture stays: it is
    // released by the next load, a replacement or the destructor.
    run(chosen, [&](HWND) { took = chosen.TakePictureFile(UCFilePath(dir.Native("wide.jpg").c_str())); });
    EXPECT_EQ(took, 1);
    ASSERT_NE(chosen.GetPicture(), nullptr);
    EXPECT_EQ(chosen.GetDefaultBitmap(), nullptr) << "the folder picture goes with the first chosen one";
    const UCRect inked = Inked(chosen.GetPicture());
    // The white margins are added after the JPEG is decoded, so its compression does not touch
    // them.
    EXPECT_EQ(inked.top, 14);
    EXPECT_EQ(inked.bottom, 43);
    EXPECT_STREQ(caption, "Folder Settings");
    EXPECT_EQ(std::string(dialog.m_name.GetStr()), "Mine");
    ASSERT_NE(dialog.GetPicture(), nullptr);
    EXPECT_EQ(dialog.GetPicture()->GetWidth(), 58);
    EXPECT_EQ(dialog.GetDefaultBitmap(), nullptr);
    EXPECT_TRUE(dialog.m_picturePath == icon);
  });
}

}  // namespace materialfolderdlg_test
