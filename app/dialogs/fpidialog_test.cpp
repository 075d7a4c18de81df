/*
 * Drives the import dialog over a temporary folder with test plug-ins, and checks the pane by its
 * texts and by pixels of the painted preview. Each test builds an FpiFixture inside runIn, and its
 * Run opens the dialog and hands it to a body. That body has to post IDOK or IDCANCEL, since
 * DoModal returns only once the dialog closes. The worker's answers arrive as window messages, so
 * the helpers wait by pumping messages rather than by sleeping alone.
 */
#include "app/dialogs/fpidialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "app/dialogs/testsupport/pagedialogtest.h"
#include "app/shell/userenvironment.h"
#include "common/file/testsupport/uctestfolder.h"
#include "core/documents/qvmain.h"
#include "core/plugins/qvfpibuiltin.h"
#include "core/plugins/qvfpimanager.h"
#include "platform/win/windriver.h"

namespace fpidialog_test {

namespace {

using pagedialogtest::runIn;

// The test plug-in's images as the preview draws them.
constexpr COLORREF kFpiGrey = RGB(128, 128, 128);

// The two size texts of the pane, compared as a pair. A default one, both texts empty, stands for
// a cleared pane.
struct FpiPane {
  std::string width, height;
  bool operator==(const FpiPane &) const = default;
};

std::string fpiText(HWND pane, int id) {
  char buffer[64] = {};
  GetDlgItemTextA(pane, id, buffer, sizeof buffer);
  return buffer;
}

FpiPane fpiTexts(HWND pane) { return {fpiText(pane, CWFPIDialog::ID_WIDTH), fpiText(pane, CWFPIDialog::ID_HEIGHT)}; }

// Handles waiting messages, then sleeps 10 ms, until the time is used up: 50 gives five rounds.
// Slow handlers make it longer, so the time is a minimum.
void fpiPump(int ms) {
  for (int waited = 0; waited < ms; waited += 10) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Waits until the pane's texts are what is wanted, or a while has gone.
bool fpiAwait(HWND pane, const FpiPane &want) {
  // 200 rounds of 20 ms, so at least 4 seconds pass before giving up. A match returns at once.
  for (int i = 0; i < 200; ++i) {
    if (fpiTexts(pane) == want) return true;
    fpiPump(20);
  }
  return false;
}

// Selects a name in the dialog's file list as a click does.
void fpiSelect(HWND dialog, const char *name) {
  HWND list = GetDlgItem(dialog, lst1);
  // Starting at -1 searches the list from its top. A name not found answers a negative row, which
  // the assertion catches.
  const LRESULT row = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
  ASSERT_GE(row, 0) << name << " is not listed";
  SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  // LB_SETCURSEL sends no notification of its own, so the dialog would not learn of the new
  // selection without this.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(lst1, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

// The preview as the pane paints it, looked at in a memory bitmap of its size.
void fpiDrawPreview(HWND pane, const std::function<void(const RECT &, HDC)> &look) {
  pagedialogtest::drawItem(pane, CWFPIDialog::ID_PREVIEW, look);
}

// Ticks or unticks the preview box as a click does.
void fpiTogglePreview(HWND pane) {
  HWND box = GetDlgItem(pane, CWFPIDialog::ID_SHOW_PREVIEW);
  CheckDlgButton(pane, CWFPIDialog::ID_SHOW_PREVIEW, IsDlgButtonChecked(pane, CWFPIDialog::ID_SHOW_PREVIEW) ? 0 : 1);
  // CheckDlgButton only changes the mark; the dialog acts on the click notification, which has to
  // be sent by hand.
  SendMessageA(pane, WM_COMMAND, MAKEWPARAM(CWFPIDialog::ID_SHOW_PREVIEW, BN_CLICKED), reinterpret_cast<LPARAM>(box));
}

COLORREF fpiCentre(HWND pane) {
  COLORREF c = 0;
  fpiDrawPreview(pane, [&](const RECT &r, HDC dc) { c = GetPixel(dc, r.right / 2, r.bottom / 2); });
  return c;
}

// Puts its own plug-in manager in place of the program's for as long as it lives. The destructor
// restores the old one before the member manager goes, and resets the read hook and the preview
// flag, which are shared by the whole run and would carry over into the next test.
struct FpiFixture {
  QVFPIManager plugins;
  QVFPIManager *before = nullptr;
  UCTestFolder dir;
  FpiFixture() {
    plugins.AddModule(new QVFPITestModule(QVFPI_TYPE_READ, {"png"}, 64, 48));
    plugins.AddModule(new QVFPITestModule(QVFPI_TYPE_READ, {"bmp"}, 700, 300));
    before = QVMain::GetMain()->m_fpiManager;
    QVMain::GetMain()->m_fpiManager = &plugins;
    std::filesystem::create_directories(dir.Path() + "/inner");
    // One byte each is enough: the sizes the tests expect, 64 by 48 and 700 by 300, are those
    // given to the test modules, not read from the files.
    for (const char *name : {"slow.png", "grey.png", "wide.bmp", "note.txt"}) UCTestFolder::WriteBytes(dir.Path() + "/" + name, {1});
  }
  ~FpiFixture() {
    CFPIThumbnailThread::BeforeRead() = nullptr;
    CWFPIDialog::PreviewFlag() = 1;
    QVMain::GetMain()->m_fpiManager = before;
  }
  // Runs a dialog over the fixture's folder; the body gets the dialog, its pane and the file dialog.
  INT_PTR Run(const std::function<void(CWFPIDialog &, HWND, HWND)> &body, const char *start = nullptr) {
    // The trailing slash makes the fixture's folder the place to open. Only a null start is
    // replaced; an empty string is passed on, and the dialog then uses the remembered folder.
    const std::string file = start ? start : dir.Path() + "/";
    CWFPIDialog dialog(1, nullptr, 600.0, file.c_str());
    // Registered ahead of DoModal, which blocks until the dialog closes, and cleared afterwards so
    // that the script cannot act on a later dialog.
    winDriverOnDialog(QV_FILEDIALOG_TEMPLATE, [&](HWND d) { body(dialog, static_cast<HWND>(dialog), d); });
    const INT_PTR r = dialog.DoModal();
    winDriverClearDialogScripts();
    return r;
  }
};

}  // namespace

TEST(FpiDialog, ThePaneShowsTheSelectedImageAndClearsForWhatIsNoImage) {
  runIn([](HostApp &) {
    FpiFixture f;
    const std::string slow = f.dir.Path() + "/slow.png";
    // Holds back the read of slow.png alone by 300 ms, so that its answer would come after that of
    // grey.png, which is selected next.
    CFPIThumbnailThread::BeforeRead() = [&](const UCFilePath &path, IUCAbort *) {
      if (std::string(static_cast<const char *>(path)) == slow) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const FpiPane sized{"64 pixel", "48 pixel"};
    struct Case {
      std::string path;
      FpiPane want;
    };
    // A folder, the root, a file of a type neither test module is registered for, and a file that
    // does not exist: each has to leave the pane empty.
    const Case cases[] = {
        {f.dir.Path() + "/inner", {}}, {"/", {}}, {f.dir.Path() + "/note.txt", {}}, {f.dir.Path() + "/gone.png", {}}};
    FpiPane quick, shown[4];
    COLORREF centre = 0, corner = 0, outside = 0, cleared[4] = {};
    EXPECT_EQ(f.Run([&](CWFPIDialog &dialog, HWND pane, HWND d) {
                // A slow file and then a quick one: only the second's answer reaches the pane.
                fpiSelect(d, "slow.png");
                fpiSelect(d, "grey.png");
                EXPECT_TRUE(fpiAwait(pane, sized));
                // Longer than the 300 ms delay, so a late answer for slow.png would have had its
                // chance to reach the pane.
                fpiPump(500);
                quick = fpiTexts(pane);
                fpiDrawPreview(pane, [&](const RECT &r, HDC dc) {
                  // Where a 64 by 48 picture starts when centred at its own size: in a box of 200
                  // by 100 that is 68 and 26. The pixel there has to be picture, and the one two
                  // further up and left has to be ground.
                  const int left = (r.right - 64) / 2, top = (r.bottom - 48) / 2;
                  centre = GetPixel(dc, r.right / 2, r.bottom / 2);
                  corner = GetPixel(dc, left, top);
                  outside = GetPixel(dc, left - 2, top - 2);
                });
                for (int i = 0; i < 4; ++i) {
                  dialog.ShowFile(UCFilePath(cases[i].path.c_str()));
                  fpiPump(100);
                  shown[i] = fpiTexts(pane);
                  cleared[i] = fpiCentre(pane);
                  // Fills the pane again, so that the next case has something to clear; an already
                  // empty pane would prove nothing.
                  dialog.ShowFile(UCFilePath((f.dir.Path() + "/grey.png").c_str()));
                  fpiAwait(pane, sized);
                }
                PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
              }),
              2);
    EXPECT_EQ(quick, sized);
    EXPECT_EQ(centre, kFpiGrey) << "the thumbnail is not drawn";
    EXPECT_EQ(corner, kFpiGrey) << "a small thumbnail does not stand centred at its own size";
    EXPECT_EQ(outside, face);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(shown[i], cases[i].want) << cases[i].path;
      EXPECT_EQ(cleared[i], face) << cases[i].path;
    }
  });
}

TEST(FpiDialog, APictureLargerThanThePreviewIsFittedIntoItWithItsOwnColours) {
  runIn([](HostApp &) {
    FpiFixture f;
    COLORREF centre = 0, left = 0, above = 0;
    RECT box{};
    f.Run([&](CWFPIDialog &dialog, HWND pane, HWND d) {
      dialog.ShowFile(f.dir.PathOf("wide.bmp"));
      EXPECT_TRUE(fpiAwait(pane, FpiPane{"700 pixel", "300 pixel"}));
      fpiDrawPreview(pane, [&](const RECT &r, HDC dc) {
        box = r;
        centre = GetPixel(dc, r.right / 2, r.bottom / 2);
        // Two pixels in from the side, to be clear of the frame drawn around the box.
        left = GetPixel(dc, 2, r.bottom / 2);
        above = GetPixel(dc, r.right / 2, 2);
      });
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    // In a box 700 wide or more the picture would fit unscaled, and the checks below would say
    // nothing about fitting.
    ASSERT_LT(box.right, 700);
    EXPECT_EQ(centre, kFpiGrey);
    // As wide as the box, so lower than it: the ground shows above and the picture reaches the sides.
    EXPECT_EQ(left, kFpiGrey);
    // Keeping its proportions, a picture 700 by 300 scaled to a width of 210 is 90 high, which
    // leaves ground above and below in a taller box.
    EXPECT_EQ(above, GetSysColor(COLOR_BTNFACE));
  });
}

TEST(FpiDialog, WithThePreviewOffOnlyTheSizeIsReadUntilItIsOnAgain) {
  runIn([](HostApp &) {
    FpiFixture f;
    const FpiPane sized{"64 pixel", "48 pixel"};
    int checkedAtStart = -1;
    FpiPane offTexts;
    COLORREF off = 0, on = 0;
    int reads = 0;
    // The cast holds because the fixture adds only QVFPITestModule objects. The name a.png is not
    // a file in the folder; it serves to find the png module, whose read counter is checked below.
    auto *module = static_cast<QVFPITestModule *>(f.plugins.GetFPIModule(UCFilePath("a.png"), 0));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(f.Run([&](CWFPIDialog &, HWND pane, HWND d) {
                checkedAtStart = IsDlgButtonChecked(pane, CWFPIDialog::ID_SHOW_PREVIEW);
                fpiTogglePreview(pane);
                fpiSelect(d, "grey.png");
                EXPECT_TRUE(fpiAwait(pane, sized));
                offTexts = fpiTexts(pane);
                off = fpiCentre(pane);
                // Taken before the preview is switched on again, since that run does read the
                // image.
                reads = module->reads;
                // Switching it on reads the selected file again, now with its picture.
                fpiTogglePreview(pane);
                // Waits for the pixel and not for the texts: these already show 64 and 48 from the
                // run before, so fpiAwait would return before the picture is there.
                for (int i = 0; i < 200 && fpiCentre(pane) != kFpiGrey; ++i) fpiPump(20);
                on = fpiCentre(pane);
                PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
              }),
              2);
    EXPECT_EQ(checkedAtStart, BST_CHECKED);
    EXPECT_EQ(offTexts, sized);
    EXPECT_EQ(off, GetSysColor(COLOR_BTNFACE)) << "a thumbnail is drawn with the preview off";
    EXPECT_EQ(reads, 0) << "the image was read for its size only";
    EXPECT_EQ(on, kFpiGrey);
    EXPECT_EQ(CWFPIDialog::PreviewFlag(), 1);
  });
}

TEST(FpiDialog, AChosenFileIsRememberedAndACancelLeavesWhatWasRemembered) {
  runIn([](HostApp &app) {
    FpiFixture f;
    // Builds a new CInitialFolder each time, so it sees what was saved and not what a dialog
    // holds. Run's dialog is a local, so its destructor has done the saving before Run returns.
    auto remembered = [&] {
      CInitialFolder initial(CInitialFolder::OPEN_IMAGE, *app.GetUserEnvironment());
      UCString path;
      initial.GetPath().GetFullPath(path);
      return std::make_pair(std::string(path.GetStr()), initial.GetFilterIndex());
    };
    EXPECT_EQ(f.Run([&](CWFPIDialog &, HWND, HWND d) {
                fpiSelect(d, "grey.png");
                PostMessageA(d, WM_COMMAND, IDOK, 0);
              }),
              1);
    const auto afterOk = remembered();
    // The folder is expected without the trailing slash that Run adds to open it.
    EXPECT_EQ(afterOk.first, f.dir.Path());
    EXPECT_EQ(afterOk.second, 1);
    // A run started elsewhere and cancelled.
    EXPECT_EQ(f.Run([&](CWFPIDialog &, HWND, HWND d) { PostMessageA(d, WM_COMMAND, IDCANCEL, 0); },
                    (f.dir.Path() + "/inner/").c_str()),
              2);
    // The cancelled dialog stood in the inner folder, so a cancel that saved would show up as a
    // different path here.
    EXPECT_EQ(remembered(), afterOk);
    // Without a start of its own the dialog opens where the last choice was made.
    std::string opened;
    f.Run([&](CWFPIDialog &, HWND, HWND d) {
      char folder[260] = {};
      SendMessageA(d, CDM_GETFOLDERPATH, sizeof folder, reinterpret_cast<LPARAM>(folder));
      opened = folder;
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    }, "");
    EXPECT_EQ(opened, f.dir.Path());
  });
}

}  // namespace fpidialog_test
