/*
 * Drives the real installer dialog through scripts and reads back what its controls show. The
 * fixture builds packs in a temporary folder and gives the window driver a mount table that
 * presents them as optical discs. Run registers a script for the dialog, enters DoModal, and
 * closes the dialog when the script is done, so the checks happen while it is open. UI language,
 * code page, mounts and scripts belong to the process, which is why tests put them back.
 */
#include "swatchloader/installer/mtwinstallerdlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/dialog/uclibrary.h"
#include "common/string/uccodepage.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ultext.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"
#include "swatchloader/shared/mttexts.h"
#include "swatchloader/shared/testsupport/mtdatahome.h"
#include "swatchloader/shared/testsupport/mtpack.h"
#include "swatchloader/shared/testsupport/mtshot.h"

namespace {

namespace fs = std::filesystem;

// Reads one entry into a fixed buffer of 512 characters, to which CB_GETLBTEXT sets no limit; the
// test's entries must stay shorter than that.
std::string ComboText(HWND combo, int i) {
  char text[512] = "";
  SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
  return text;
}

std::vector<std::string> ComboTexts(HWND combo) {
  std::vector<std::string> out;
  const int n = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) out.push_back(ComboText(combo, i));
  return out;
}

std::string ItemText(HWND dialog, int id) {
  char text[512] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// Sent, not posted: the dialog has handled the click when this returns, so its effects can be
// checked on the next line.
void Click(HWND dialog, int id) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Each test gets its own data home, with the discs and the install folder inside it.
struct InstallerDialog : ::testing::Test {
  MTDataHome home;
  HMODULE module = ulGetModuleHandle(nullptr);
  std::string discs = home.path + "/media";
  std::string target = home.path + "/install";

  void SetUp() override {
    ulSetUILanguage(LANG_ID_ENGLISH);
    ucwInitializeLibrary();
    // Ties the installer's resources to the module, from which the dialog takes its template and
    // texts; it has to come before a dialog is built.
    qvResAttachModule(module, MTMODULE_INSTALLER);
    fs::create_directories(target);
    fs::create_directories(discs + "/labels");
    winDriverClearMessageBoxes();
  }
  void TearDown() override {
    // A script left behind would run in the next test's dialog.
    winDriverClearDialogScripts();
    winDriverSetMounts(nullptr, nullptr);
  }
  // Optical discs mounted at discs/<name>, each labelled with its name.
  void Mount(const std::vector<std::string> &names) {
    // The table has the form of Linux mountinfo: the system's root first, then one line per disc,
    // with block major 11 and iso9660. Mount({"ALPHA"}) adds mount 30 under parent 22 as device
    // 11:30, at discs/ALPHA, with the source discs/dev-ALPHA.
    std::string table = "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
    int n = 30;
    for (const std::string &name : names) {
      table += std::to_string(n) + " 22 11:" + std::to_string(n) + " / " + discs + "/" + name +
               " ro - iso9660 " + discs + "/dev-" + name + " ro\n";
      const fs::path link = fs::path(discs) / "labels" / name;
      // The link's name is the volume label and its target the device, as in a by-label folder. A
      // test may mount the same disc again, and create_symlink would throw on an existing link.
      if (!fs::is_symlink(link)) fs::create_symlink(discs + "/dev-" + name, link);
      ++n;
    }
    winDriverSetMounts(table.c_str(), (discs + "/labels").c_str());
  }
  // Makes the pack the engine reads and the file that stands for the disc's device. The unique ID
  // follows from the name: ALPHA gets ALPHA-ID.
  void Disc(const std::string &name, const std::string &title) {
    MTMakePack(discs + "/" + name, "NAME=" + title + "\r\nUNIQUE=" + name + "-ID\r\n");
    MTWriteFile(discs + "/dev-" + name, "x");
  }
  // Fills what the command line would give. m_userDataPath stays empty, so tests that need the
  // tone button set it themselves.
  void Configure(MTWInstallerDlg &d) {
    d.m_appName = "Quillvessel";
    d.m_appVersion = "4.5.0";
    d.m_appGrade = "SPRIG";
    d.m_appLanguage = "ENGLISH";
    d.m_installPath = target.c_str();
  }
  // Runs the dialog with the script, which ends it.
  void Run(MTWInstallerDlg &d, std::function<void(HWND)> script) {
    bool ran = false;
    // #129 is the dialog's template number, as GetTemplateID returns it. Holding ran by reference
    // works because DoModal returns before Run does.
    winDriverOnDialog("#129", [script, &ran](HWND dialog) {
      ran = true;
      script(dialog);
      // A script may have closed the dialog itself. A failed ASSERT in a script leaves just the
      // script, so the dialog is still closed here and DoModal returns.
      if (IsWindow(dialog)) Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(d.DoModal(nullptr), IDCANCEL);
    EXPECT_TRUE(ran) << "the dialog was shown";
  }
};

TEST_F(InstallerDialog, TheListFollowsTheDiscsAndKeepsTheSelection) {
  Disc("ALPHA", "Alpha tones");
  Disc("BETA", "Beta backgrounds");
  Disc("GAMMA", "Gamma effects");
  Mount({"ALPHA", "BETA"});
  MTWInstallerDlg d(module);
  Configure(d);
  {
    // Beta is installed already.
    MATERIALINFO beta;
    // The record is made from the pack's own data, so that the engine recognises the disc as this
    // pack when it fills the list.
    ASSERT_EQ(d.ReadPackInfo(beta, UCFilePath((discs + "/BETA").c_str()), 1), 1);
    MTFilePathArray none;
    d.GetInstallInfo().Add(beta, "Quillvessel", UCFilePath(target.c_str()), none, "");
  }
  Run(d, [&](HWND dialog) {
    HWND combo = GetDlgItem(dialog, MTWInstallerDlg::IDC_PACKS);
    const std::vector<std::string> two = {"ALPHA (" + discs + "/ALPHA) Alpha tones",
                                          "BETA (" + discs + "/BETA) Beta backgrounds --- installed"};
    EXPECT_EQ(ComboTexts(combo), two);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(ItemText(dialog, MTWInstallerDlg::IDC_PROMPT), "Choose the material CD to install.");
    // Chooses BETA, now at index 1.
    SendMessageA(combo, CB_SETCURSEL, 1, 0);

    // GAMMA goes in before BETA, which moves BETA from index 1 to 2. A selection kept by index
    // would now be on GAMMA.
    Mount({"ALPHA", "GAMMA", "BETA"});
    EXPECT_EQ(ComboTexts(combo).size(), 3u);
    EXPECT_EQ(ComboText(combo, static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0))), two[1])
        << "the selection stays on the disc chosen before";

    Mount({"ALPHA", "GAMMA"});
    EXPECT_EQ(ComboTexts(combo), (std::vector<std::string>{two[0], "GAMMA (" + discs + "/GAMMA) Gamma effects"}));
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0) << "the chosen disc went: the first";
    EXPECT_TRUE(IsWindowEnabled(combo));
  });
  EXPECT_TRUE(winDriverMessageBoxes().empty());
}

// The alert's caption is checked too, as DataToControls takes it over from the dialog's title.
TEST_F(InstallerDialog, WithoutDiscsTheDiscButtonAsksForOne) {
  Mount({});
  MTWInstallerDlg d(module);
  Configure(d);
  Run(d, [&](HWND dialog) {
    HWND combo = GetDlgItem(dialog, MTWInstallerDlg::IDC_PACKS);
    EXPECT_FALSE(IsWindowEnabled(combo));
    EXPECT_EQ(ItemText(dialog, MTWInstallerDlg::IDC_PROMPT), "Insert the material CD to install.");
    Click(dialog, MTWInstallerDlg::IDC_FROM_DISC);
    ASSERT_EQ(winDriverMessageBoxes().size(), 1u);
    EXPECT_EQ(winDriverMessageBoxes()[0].text, "Please insert a Quillvessel material CD.");
    EXPECT_EQ(winDriverMessageBoxes()[0].caption, "Material Installation") << "the dialog's caption";
  });
}

// The button's visibility is settled once, as the dialog opens, so each case needs a dialog of its
// own.
TEST_F(InstallerDialog, TheToneButtonNeedsTheUserDataFolder) {
  Mount({});
  for (const bool given : {false, true}) {
    MTWInstallerDlg d(module);
    Configure(d);
    if (given) d.m_userDataPath = home.path.c_str();
    Run(d, [&](HWND dialog) {
      EXPECT_EQ(IsWindowVisible(GetDlgItem(dialog, MTWInstallerDlg::IDC_IMPORT_TONES)) != 0, given);
    });
  }
}

// Cancelling takes two steps: the click waits in the message queue, and the engine's IsCancelled
// call lets the progress dialog handle it.
TEST_F(InstallerDialog, CancelIsSeenAtTheEnginesNextCheck) {
  Mount({});
  MTWInstallerDlg d(module);
  Configure(d);
  Run(d, [&](HWND dialog) {
    d.ShowProgress(1);
    MTWProgressDlg &p = d.GetProgressDlg();
    ASSERT_TRUE(p.IsValid());
    EXPECT_FALSE(IsWindowEnabled(dialog)) << "the installer waits under its progress";
    EXPECT_EQ(d.IsCancelled(), 0);
    HWND cancel = GetDlgItem(p, IDCANCEL);
    // Posted, so that it stays in the queue until the check; a sent click would be handled at
    // once.
    PostMessageA(p, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
    EXPECT_EQ(p.IsCancelled(), 0) << "nothing before the check";
    EXPECT_EQ(d.IsCancelled(), 1);
    EXPECT_FALSE(IsWindowEnabled(cancel));
    EXPECT_TRUE(p.IsVisible()) << "the progress stays until the engine ends";
    d.ShowProgress(0);
    EXPECT_TRUE(IsWindowEnabled(dialog));
    EXPECT_FALSE(p.IsVisible());
    // Showing the progress again must clear the earlier cancel and enable the button, or the next
    // operation would end at its first check.
    d.ShowProgress(1);
    EXPECT_EQ(d.IsCancelled(), 0) << "a new operation starts uncancelled";
    EXPECT_TRUE(IsWindowEnabled(cancel));
    d.ShowProgress(0);
  });
  EXPECT_FALSE(d.GetProgressDlg().IsValid()) << "closing the installer closes its progress";
}

// Both dialogs as the person sees them, in English and in Simplified Chinese (its texts in GBK).
TEST_F(InstallerDialog, ShowsItsDialogsInEnglishAndInChinese) {
  Disc("ALPHA", "Alpha tones");
  Mount({"ALPHA"});
  const struct {
    WORD language;
    UINT page;
    const char *prompt;  // UTF-8
    const char *file;
  } cases[] = {
      {1033, 932, "Choose the material CD to install.", "installer_1033"},
      {2052, 936, "\xE8\xAF\xB7\xE9\x80\x89\xE6\x8B\xA9\xE5\xAE\x89\xE8\xA3\x85\xE7\x9A\x84\xE7\xB4\xA0\xE6\x9D\x90" "CD\xE3\x80\x82",
       "installer_2052"},
  };
  for (const auto &c : cases) {
    ulSetUILanguage(c.language);
    // Set before the dialog is built, because its texts are turned into this code page as they are
    // loaded.
    ulSetAnsiCodePage(c.page);
    {
      MTWInstallerDlg d(module);
      Configure(d);
      d.m_userDataPath = home.path.c_str();
      Run(d, [&](HWND dialog) {
        std::string prompt;
        // The control's text is in the case's code page and the expected prompt in UTF-8, so it is
        // converted before the comparison.
        ASSERT_TRUE(ucAnsiToUTF8(ItemText(dialog, MTWInstallerDlg::IDC_PROMPT).c_str(), prompt));
        EXPECT_EQ(prompt, c.prompt);
        EXPECT_TRUE(MTSaveShot(dialog, (std::string(c.file) + ".png").c_str()));
        d.ShowProgress(1);
        UCString phase;
        d.GetMessageTable().LoadStringA(phase, MTTEXT_PHASE_INSTALLING);
        d.SetProgressText(phase);
        d.SetProgressItemText((discs + "/ALPHA/Material/Tone/dots.qtn").c_str());
        // One of 4 items and 30 of 100 units done gives a picture with the progress partly filled.
        d.StartProgress(4, 100);
        d.StepProgress(1, 30);
        EXPECT_TRUE(MTSaveShot(d.GetProgressDlg(), (std::string(c.file) + "_progress.png").c_str()));
        d.ShowProgress(0);
      });
    }
    // Both settings are shared by the process; the dialog has already been destroyed at the end of
    // the block above.
    ulSetAnsiCodePage(932);
    ulSetUILanguage(LANG_ID_ENGLISH);
  }
}

}  // namespace
