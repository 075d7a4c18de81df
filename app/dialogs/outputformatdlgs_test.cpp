/*
 * Runs the format dialogs by script inside a test application and checks what they store, lock and
 * restore. The Photoshop and TIFF tests build their dialog themselves and read its copy of the
 * details afterwards; the quality test goes through RunFormatOptions and so also covers the choice
 * by caption and the copying back. The TIFF tests replace the application's environment with one
 * whose profile folders lie below the test's home, because they empty and fill those folders.
 */
#include "app/dialogs/outputformatdlgs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "app/dialogs/dialogitems.h"
#include "app/dialogs/testsupport/pagedialogtest.h"
#include "app/shell/apppreference.h"
#include "app/shell/userenvironment.h"
#include "core/documents/qvmain.h"
#include "platform/win/windriver.h"

namespace outputformatdlgs_test {

namespace {

namespace fs = std::filesystem;

// Runs the dialog; the body answers it, and a dialog left open is cancelled.
template <class Dialog>
INT_PTR formatRun(Dialog &dialog, const char *templateName, std::function<void(HWND)> body) {
  // The script has to be registered first, as DoModal blocks until the dialog is answered. The
  // Cancel is posted so that it is handled after the script has returned.
  winDriverOnDialog(templateName, [=](HWND d) {
    body(d);
    if (IsWindow(d)) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  const INT_PTR result = dialog.DoModal(nullptr);
  winDriverClearDialogScripts();
  return result;
}

// The items are direct children here, so the dialog itself is addressed. Checking a radio button
// this way does not clear its neighbours; a test that switches between two has to uncheck the
// other one first.
void formatClick(HWND d, int id) {
  HWND item = GetDlgItem(d, id);
  const LONG kind = GetWindowLongA(item, GWL_STYLE) & 0xF;
  CheckDlgButton(d, id, kind == BS_AUTORADIOBUTTON || !IsDlgButtonChecked(d, id));
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(item));
}

// The ids arrive as a copy, and each is overwritten with its own state, so the answers keep the
// order of the ids.
std::vector<int> formatEnabled(HWND d, std::vector<int> ids) {
  for (int &id : ids) id = IsWindowEnabled(GetDlgItem(d, id)) ? 1 : 0;
  return ids;
}

TEST(FormatOptions, PhotoshopLayerChoicesOpenOnlyWhenTheLayersAreKept) {
  pagedialogtest::runIn([](HostApp &) {
    CWOutputPhotoshopDlg dialog;
    dialog.m_details.m_mergeLayer = 1;
    dialog.m_details.m_useLayerSet = 0;
    dialog.m_details.m_layerClass = 1;
    // Each row of the result follows this order. Merged layers lock all four, kept layers free the
    // first two, and checking the layer sets box frees the last two as well.
    const std::vector<int> ids{QV_FORMAT_LAYER_SETS, QV_FORMAT_TEXT_LAYERS, QV_FORMAT_SETS_TOP, QV_FORMAT_SETS_NESTED};
    std::vector<std::vector<int>> seen;
    ASSERT_EQ(formatRun(dialog, "#1107",
                        [&](HWND d) {
                          seen.push_back(formatEnabled(d, ids));
                          CheckDlgButton(d, QV_FORMAT_MERGE, BST_UNCHECKED);  // the radio group's other button
                          formatClick(d, QV_FORMAT_KEEP_LAYERS);
                          seen.push_back(formatEnabled(d, ids));
                          formatClick(d, QV_FORMAT_LAYER_SETS);
                          seen.push_back(formatEnabled(d, ids));
                          SendMessageA(d, WM_COMMAND, IDOK, 0);
                        }),
              IDOK);
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{0, 0, 0, 0}, {1, 1, 0, 0}, {1, 1, 1, 1}}));
    // The merge value went from 1 to 0 and the layer sets from 0 to 1 by the clicks; the layer
    // class was not clicked and keeps its 1.
    EXPECT_EQ(std::tie(dialog.m_details.m_mergeLayer, dialog.m_details.m_useLayerSet, dialog.m_details.m_layerClass),
              std::make_tuple(0, 1, 1));
  });
}

// A quality outside 0..100 is corrected with a beep and the first OK is refused; the title names the format.
TEST(FormatOptions, AQualityOutOfRangeIsCorrectedAndTheFirstOkRefused) {
  pagedialogtest::runIn([](HostApp &) {
    int beeps = 0;
    // The hook counts into a local variable, so it has to be taken off again before that variable
    // goes out of scope.
    winDriverOnBeep([&](UINT) { ++beeps; });
    QVOutputDetails details;
    details.m_quality = 80;
    std::string title, corrected;
    int stayed = 0;
    winDriverOnDialog("#1108", [&](HWND d) {
      char text[128] = "";
      GetWindowTextA(d, text, sizeof text);
      title = text;
      SetDlgItemTextA(d, QV_FORMAT_QUALITY, "150");
      SendMessageA(d, WM_COMMAND, IDOK, 0);
      stayed = IsWindow(d) ? 1 : 0;
      // Read between the two OKs: the first has corrected the field, and the second closes the
      // window.
      corrected = DlgItemText(d, QV_FORMAT_QUALITY).GetStr();
      if (stayed) SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    // The lower-case caption still finds the JPEG dialog and appears in the title as it was
    // passed.
    EXPECT_EQ(RunFormatOptions("jpeg", details, nullptr, nullptr), 1);
    winDriverClearDialogScripts();
    winDriverOnBeep(nullptr);
    EXPECT_EQ(title, "jpeg Options");
    EXPECT_EQ(stayed, 1);
    // Only the digits are compared, since the field is also given a unit text.
    EXPECT_EQ(corrected.substr(0, 3), "100") << corrected;
    EXPECT_GE(beeps, 1);
    EXPECT_EQ(details.m_quality, 100);
    EXPECT_EQ(RunFormatOptions("PNG", details, nullptr, nullptr), 0) << "PNG has no options";
  });
}

// An environment whose program lies in a folder of the test's own, so that its profile folders are the
// test's to empty and fill.
class ProfileEnvironment : public CUserEnvironment {
 public:
  explicit ProfileEnvironment(const std::string &root) : m_program(root + "/prog/bin/sprig") {
    fs::create_directories(root + "/prog/bin");
    // Called in this constructor's body because the member is set by then and virtual calls reach
    // the override below; during the base's constructor they would not.
    Init(7);
  }

 protected:
  UCFilePath ModuleFileName() const override { return UCFilePath(m_program.c_str()); }

 private:
  std::string m_program;
};

// Runs the body with the application answering a ProfileEnvironment below the test's home.
void runWithOwnProfiles(const std::function<void(HostApp &)> &body) {
  pagedialogtest::runIn([&](HostApp &app) {
    const char *home = std::getenv("HOME");
    ASSERT_TRUE(home);
    ProfileEnvironment env(std::string(home) + "/profiles");
    // The environment is a local object, so the former one is put back before it is destroyed. A
    // failed ASSERT in the body only leaves the body, and the swap back still runs.
    CUserEnvironment *kept = app.SwapEnvironment(&env);
    body(app);
    app.SwapEnvironment(kept);
  });
}

class TiffOptions : public ::testing::Test {
 protected:
  // The content does not matter, since the dialog lists profiles by their name and by being plain
  // files.
  static void touchProfile(const UCFilePath &folder, const std::string &name) {
    UCString path;
    folder.GetFullPath(path);
    fs::create_directories(path.GetStr());
    std::ofstream(std::string(path.GetStr()) + "/" + name) << "profile";
  }
  static std::vector<std::string> listed(HWND d, int list) {
    std::vector<std::string> out;
    for (int i = 0; i < SendDlgItemMessageA(d, list, CB_GETCOUNT, 0, 0); ++i) {
      char text[256] = "";
      SendDlgItemMessageA(d, list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      out.push_back(text);
    }
    return out;
  }
};

// Profiles of either extension in any case are listed, nothing else; a vanished stored name selects the
// first; Cancel puts back the preferences and the core's paths the dialog changed on the way.
TEST_F(TiffOptions, ProfilesAreListedAndCancelRestoresPreferencesAndCorePaths) {
  runWithOwnProfiles([](HostApp &app) {
    CUserEnvironment &env = *app.GetUserEnvironment();
    // Both folders are emptied first, so that files left by an earlier run cannot appear in the
    // lists. The error code keeps a failed removal from throwing.
    for (const UCFilePath *folder : {&env.GetCMYKProfileFolder(), &env.GetRGBProfileFolder()}) {
      UCString path;
      folder->GetFullPath(path);
      std::error_code ignored;
      fs::remove_all(path.GetStr(), ignored);
    }
    // Two of the four names may be listed: notes.txt fails by its extension and .hidden.icc by its
    // dot. The folder sub.icc made below has a fitting name but is no file.
    for (const char *name : {"b.icc", "a.ICM", "notes.txt", ".hidden.icc"}) touchProfile(env.GetCMYKProfileFolder(), name);
    UCString cmykFolder;
    env.GetCMYKProfileFolder().GetFullPath(cmykFolder);
    fs::create_directories(std::string(cmykFolder.GetStr()) + "/sub.icc");
    touchProfile(env.GetRGBProfileFolder(), "srgb.icc");
    touchProfile(env.GetRGBProfileFolder(), "wide.icc");
    CAppPreference &prefs = *app.GetPreferences();
    prefs.m_iccProfCMYKProfName = "gone.icc";
    prefs.m_iccProfRGBProfName = "srgb.icc";
    prefs.m_iccProfRenderingIntent = 1;
    QVMain *core = QVMain::GetMain();
    ASSERT_TRUE(core);
    // The core starts with the path that belongs to the stored preference, which is the path
    // Cancel has to arrive at again.
    core->m_rgbProfile = prefs.GetRGBProfilePath();
    const UCFilePath coreRgbBefore = core->m_rgbProfile;

    CWOutputTiffDlg dialog(nullptr);
    dialog.m_details.m_tiffCmykOutput = 1;
    std::vector<std::string> cmyk;
    std::string firstChosen, rgbAfterChange;
    ASSERT_EQ(formatRun(dialog, "#1109",
                        [&](HWND d) {
                          cmyk = listed(d, QV_FORMAT_CMYK_PROFILE);
                          firstChosen = DlgItemText(d, QV_FORMAT_CMYK_PROFILE).GetStr();
                          // Entry 1 of the sorted list is wide.icc. The selection alone sends no
                          // notification, so the one after it makes the dialog apply the change.
                          SendDlgItemMessageA(d, QV_FORMAT_RGB_PROFILE, CB_SETCURSEL, 1, 0);
                          SendMessageA(d, WM_COMMAND, MAKEWPARAM(QV_FORMAT_RGB_PROFILE, CBN_SELCHANGE),
                                       reinterpret_cast<LPARAM>(GetDlgItem(d, QV_FORMAT_RGB_PROFILE)));
                          rgbAfterChange = prefs.m_iccProfRGBProfName.GetStr();
                          // Turns the CMYK output from 1 to 0, which gives Cancel a third thing to
                          // undo besides the preferences and the core's path.
                          formatClick(d, QV_FORMAT_CMYK);
                          SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
                        }),
              IDCANCEL);
    EXPECT_EQ(cmyk, (std::vector<std::string>{"a.ICM", "b.icc"}));
    EXPECT_EQ(firstChosen, "a.ICM");
    EXPECT_EQ(rgbAfterChange, "wide.icc") << "a change reaches the preferences at once";
    // The change of the RGB profile had also written the CMYK list's "a.ICM" to the preferences,
    // so the old name has to be put back even though its file does not exist.
    EXPECT_STREQ(prefs.m_iccProfCMYKProfName.GetStr(), "gone.icc");
    EXPECT_STREQ(prefs.m_iccProfRGBProfName.GetStr(), "srgb.icc");
    EXPECT_EQ(prefs.m_iccProfRenderingIntent, 1);
    UCString before, after;
    coreRgbBefore.GetFullPath(before);
    core->m_rgbProfile.GetFullPath(after);
    EXPECT_STREQ(after.GetStr(), before.GetStr());
    EXPECT_EQ(dialog.m_details.m_tiffCmykOutput, 1);
  });
}

// Without a profile to convert with, CMYK output goes off and cannot be chosen.
TEST_F(TiffOptions, AnEmptyProfileFolderSwitchesCmykOff) {
  runWithOwnProfiles([](HostApp &app) {
    UCString cmykFolder;
    app.GetUserEnvironment()->GetCMYKProfileFolder().GetFullPath(cmykFolder);
    std::error_code ignored;
    fs::remove_all(cmykFolder.GetStr(), ignored);
    // The RGB folder does hold a profile, so the test shows that one empty folder is enough to
    // switch the output off.
    touchProfile(app.GetUserEnvironment()->GetRGBProfileFolder(), "srgb.icc");
    CWOutputTiffDlg dialog(nullptr);
    dialog.m_details.m_tiffCmykOutput = 1;
    int enabled = -1;
    ASSERT_EQ(formatRun(dialog, "#1109",
                        [&](HWND d) {
                          enabled = IsWindowEnabled(GetDlgItem(d, QV_FORMAT_CMYK)) ? 1 : 0;
                          SendMessageA(d, WM_COMMAND, IDOK, 0);
                        }),
              IDOK);
    EXPECT_EQ(enabled, 0);
    // The details came in with 1; OK stores the 0 that the dialog set on opening.
    EXPECT_EQ(dialog.m_details.m_tiffCmykOutput, 0);
  });
}

}  // namespace

}  // namespace outputformatdlgs_test
