#include "app/dialogs/tonefolderdlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/dialogitems.h"
#include "app/dialogs/testsupport/pagedialogtest.h"
#include "app/dialogs/testsupport/toneregistanswer.h"
#include "app/materials/tonefolder.h"
#include "platform/win/windriver.h"

namespace tonefolderdlg_test {

using namespace pagedialogtest;
using namespace toneregistanswer;

namespace {

template <class Dialog>
int run(Dialog &dialog, const char *key, std::function<void(HWND)> body) {
  winDriverOnDialog(key, [=](HWND d) {
    body(d);
    if (IsWindow(d)) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  const int result = static_cast<int>(dialog.DoModal(nullptr));
  winDriverClearDialogScripts();
  return result;
}

void ok(HWND d) { SendMessageA(d, WM_COMMAND, IDOK, 0); }

std::vector<std::string> boxes() {
  std::vector<std::string> out;
  for (const WinDriverMessageBox &b : winDriverMessageBoxes()) out.push_back(b.text);
  winDriverClearMessageBoxes();
  return out;
}

UCFilePath Path(const std::string &text) { return UCFilePath(text.c_str()); }

void unselect(HWND d, int item) {
  LVITEMA state{};
  state.stateMask = LVIS_SELECTED;
  state.state = 0;
  SendDlgItemMessageA(d, CWToneFolderDlg::ID_ICONS, LVM_SETITEMSTATE, static_cast<WPARAM>(item),
                      reinterpret_cast<LPARAM>(&state));
}

}  // namespace

TEST(ToneFolderDialog, RenamesRefuseASiblingsNameAndTakeTheirOwn) {
  runIn([](HostApp &) {
    const std::string own = MakeToneFolder("dots"), sibling = MakeToneFolder("lines");
    struct Case {
      const char *typed;
      int result;
      const char *shown;  // the edit after OK
      bool alert;
    } cases[] = {
        {"dots", IDOK, "dots", false},
        {"lines", IDCANCEL, "lines", true},
        {"  lines  ", IDCANCEL, "lines", true},
        {"   ", IDCANCEL, "", false},  // blanks only: empty, refused without a word
        {"stripes", IDOK, "stripes", false},
    };
    for (const Case &c : cases) {
      CWToneFolderDlg dialog(Path(own), CWToneFolderDlg::MODE_RENAME);
      dialog.m_iconIndex = 5;
      std::string name, shown;
      EXPECT_EQ(run(dialog, "#378",
                    [&](HWND d) {
                      name = DlgItemText(d, CWToneFolderDlg::ID_NAME).GetStr();
                      SetDlgItemTextA(d, CWToneFolderDlg::ID_NAME, c.typed);
                      ok(d);
                      if (IsWindow(d)) shown = DlgItemText(d, CWToneFolderDlg::ID_NAME).GetStr();
                    }),
                c.result)
          << c.typed;
      EXPECT_EQ(name, "dots");
      const std::vector<std::string> shownBoxes = boxes();
      EXPECT_EQ(shownBoxes.size(), c.alert ? 1u : 0u) << c.typed;
      if (c.alert && !shownBoxes.empty()) {
        EXPECT_NE(shownBoxes[0].find("lines"), std::string::npos);
      }
      if (c.result == IDOK) {
        EXPECT_EQ(std::string(dialog.m_name.GetStr()), c.typed);
        EXPECT_EQ(dialog.m_iconIndex, 5) << "the preset icon stays chosen";
        UCFilePath want = UserToneRoot();
        want.CatSubPath(c.typed);
        EXPECT_TRUE(dialog.m_resultPath == want);
      } else {
        EXPECT_EQ(shown, c.shown) << c.typed;
      }
    }
    (void)sibling;
  });
}

TEST(ToneFolderDialog, NewFoldersGetAFreeNameAndIconThreeWithoutAChoice) {
  runIn([](HostApp &) {
    const UCFilePath root = UserToneRoot();
    std::string first, second;
    CWToneFolderDlg dialog(root, CWToneFolderDlg::MODE_NEW);
    EXPECT_EQ(run(dialog, "#378",
                  [&](HWND d) {
                    first = DlgItemText(d, CWToneFolderDlg::ID_NAME).GetStr();
                    EXPECT_EQ(SendDlgItemMessageA(d, CWToneFolderDlg::ID_ICONS, LVM_GETITEMCOUNT, 0, 0), 22);
                    unselect(d, 0);  // the preset icon 0 unchosen
                    ok(d);
                  }),
              IDOK);
    EXPECT_EQ(dialog.m_iconIndex, CWToneFolderDlg::kFallbackIcon);
    UCFilePath made(root);
    made.CatSubPath(first.c_str());
    ASSERT_TRUE(made == dialog.m_resultPath);
    CToneFolder folder;
    ASSERT_TRUE(folder.Create(dialog.m_resultPath, dialog.m_iconIndex));

    CWToneFolderDlg next(root, CWToneFolderDlg::MODE_NEW);
    run(next, "#378", [&](HWND d) {
      second = DlgItemText(d, CWToneFolderDlg::ID_NAME).GetStr();
      SetDlgItemTextA(d, CWToneFolderDlg::ID_NAME, first.c_str());
      ok(d);  // taken
    });
    EXPECT_EQ(first, "New folder");
    EXPECT_EQ(second, "New folder(1)");
    EXPECT_EQ(boxes().size(), 1u);
  });
}

TEST(PatternRegistration, OkNeedsAnUnlockedToneFolder) {
  runIn([](HostApp &) {
    MakeToneFolder("plain");
    MakeToneFolder("locked", 1);
    std::filesystem::create_directories(Native(std::string(UserToneRoot()) + "/bare"));
    struct Case {
      const char *folder;  // null: as the dialog opens
      int enabled;
      const char *status;
    } cases[] = {
        {nullptr, 0, "This is no tone folder. Choose a tone folder."},
        {"plain", 1, ""},
        {"locked", 0, "This tone folder is locked. Choose another folder."},
        {"bare", 0, "This is no tone folder. Choose a tone folder."},
    };
    for (const Case &c : cases) {
      CWRegistPatternToneDlg dialog;
      int enabled = -1;
      std::string status, name;
      run(dialog, "#530", [&](HWND d) {
        if (c.folder) ChooseFolder(d, c.folder);
        enabled = IsWindowEnabled(GetDlgItem(d, IDOK)) ? 1 : 0;
        status = DlgItemText(d, CWRegistPatternToneDlg::ID_STATUS).GetStr();
        name = DlgItemText(d, CWRegistPatternToneDlg::ID_NAME).GetStr();
      });
      const char *what = c.folder ? c.folder : "root";
      EXPECT_EQ(enabled, c.enabled) << what;
      EXPECT_EQ(status, c.status) << what;
      EXPECT_EQ(name, "Pattern tone") << what;
    }

    // A preset folder and name come back as chosen.
    CWRegistPatternToneDlg preset;
    preset.m_name = "mine";
    UCFilePath plain = UserToneRoot();
    plain.CatSubPath("plain");
    preset.m_folder = plain;
    EXPECT_EQ(run(preset, "#530", [](HWND d) { ok(d); }), IDOK);
    EXPECT_TRUE(preset.m_folder == plain);
    EXPECT_EQ(std::string(preset.m_name.GetStr()), "mine");
  });
}

TEST(PatternRegistration, NewFoldersAreMadeUpToTwoHundredCharacters) {
  runIn([](HostApp &) {
    MakeToneFolder("plain");
    UCFilePath plain = UserToneRoot();
    plain.CatSubPath("plain");
    const int base = plain.GetFullPathLength() + 1;  // the separator
    ASSERT_LT(base, 190);
    for (const auto &[length, made] : {std::pair{200, true}, std::pair{201, false}}) {
      const std::string name(static_cast<size_t>(length - base), 'n');
      CWRegistPatternToneDlg dialog;
      dialog.m_folder = plain;
      int answer = -1;
      run(dialog, "#530", [&](HWND d) {
        winDriverOnDialog("#378", [=](HWND inner) {
          SetDlgItemTextA(inner, CWToneFolderDlg::ID_NAME, name.c_str());
          ok(inner);
        });
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(CWRegistPatternToneDlg::ID_NEW_FOLDER, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(d, CWRegistPatternToneDlg::ID_NEW_FOLDER)));
        answer = 1;
      });
      ASSERT_EQ(answer, 1);
      UCFilePath child(plain);
      child.CatSubPath(name.c_str());
      EXPECT_EQ(child.IsExistence() != 0, made) << length;
      const std::vector<std::string> shown = boxes();
      EXPECT_EQ(shown.size(), made ? 0u : 1u) << length;
      if (!made && !shown.empty()) {
        EXPECT_NE(shown[0].find("too long"), std::string::npos);
      }
      if (made) {
        CToneFolder folder(child);
        EXPECT_TRUE(folder.FindDescriptor()) << "the new folder is a tone folder";
      }
    }
  });
}

}  // namespace tonefolderdlg_test
