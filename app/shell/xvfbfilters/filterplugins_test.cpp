// Filter plug-ins met from outside on a virtual X server, without a window manager and under openbox: a
// copy of the program whose plug-in folder holds two test plug-ins lists them in the Filter menu, one
// popup per category; a page whose raster layer carries a plug-in's settings, saved again through File,
// Save As and reopened, keeps the plug-in and its settings byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/memory/uchandle.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/plugins/qvlpimodule.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace filterplugins_test {

namespace fs = std::filesystem;

constexpr int kFilterTitleX = 321;
constexpr uint32_t kSoftId = 101;

// The program as installed beside a plug-in folder of the test's own: the program file linked into a
// folder below the build folder, the factory folders beside it, and PlugIn holding the TIFF plug-in and
// the two test filters. The program finds its plug-ins beside its own folder.
class PrivateInstall {
 public:
  explicit PrivateInstall(const std::string &name) {
    const fs::path program = fs::canonical(QvProgramPath());
    const fs::path build = program.parent_path().parent_path();
    root_ = build / "testout" / ("filterplugins_" + name + "_" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "app");
    fs::create_directories(root_ / "PlugIn");
    std::error_code error;
    fs::create_hard_link(program, root_ / "app" / "QV_Sprig", error);
    if (error) fs::copy_file(program, root_ / "app" / "QV_Sprig");
    for (const char *beside : {"Settings", "ICCProfiles", "hicolor", "qvhicolor"})
      if (fs::exists(build / beside)) fs::create_directory_symlink(build / beside, root_ / beside);
    fs::copy_file(build / "PlugIn" / "qvwTIFF.qsl", root_ / "PlugIn" / "qvwTIFF.qsl");
    for (const char *filter : {"softfilter.qfl", "linesfilter.qfl"})
      fs::copy_file(fs::path(QV_TEST_FILTER_DIR) / filter, root_ / "PlugIn" / filter);
    setenv("QV_START_COMMAND", (root_ / "app" / "QV_Sprig").c_str(), 1);
  }
  ~PrivateInstall() {
    unsetenv("QV_START_COMMAND");
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  PrivateInstall(const PrivateInstall &) = delete;
  PrivateInstall &operator=(const PrivateInstall &) = delete;
  fs::path PlugIns() const { return root_ / "PlugIn"; }

 private:
  fs::path root_;
};

// A saved page opened by the core library with the install's filter plug-ins known.
struct OpenedPage {
  explicit OpenedPage(const fs::path &plugIns) {
    _CREATEVMPARAM memory{16, nullptr, 0, 0};
    ucCreateVirtualMemory(&memory);
    lpi.Initialize(UCFilePath(plugIns.c_str()));
    core->m_lpiManager = &lpi;
  }
  ~OpenedPage() { core->m_lpiManager = nullptr; }
  bool Open(const std::string &path) {
    page.ShowProgress(0);
    UCFilePath file(path.c_str());
    return page.OnOpenDocument(file) != 0;
  }
  QVBitmapLayer *FirstRaster() {
    QVLayerArray *layers = page.GetLayerArray();
    for (int i = 0; layers && i < layers->GetCount(); ++i)
      if (auto *b = dynamic_cast<QVBitmapLayer *>(layers->GetLayer(i))) return b;
    return nullptr;
  }
  QVTestMain core;
  QVLPIManager lpi;
  QVPageDocument page;
};

// The menus shown as popups at the moment.
int PopupMenus(const QvXInput &x) {
  int n = 0;
  for (const QvXWindow &t : x.TopLevels())
    for (const std::string &type : x.WindowTypes(x.Client(t.id))) n += type == "_NET_WM_WINDOW_TYPE_POPUP_MENU";
  return n;
}

class FilterPlugIns : public QvProgramJourney {
 protected:
  FilterPlugIns() : QvProgramJourney("filterplugins") {}
};

TEST_P(FilterPlugIns, ListedByCategoryAndTheirSettingsKeptThroughSaveAs) {
  PrivateInstall install(QvTestWmName(GetParam()));
  const std::string tmp = Home().Tmp();
  const std::string plain = tmp + "/plain/plain.qpg", again = tmp + "/again/again.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {}, 40000);
    ASSERT_GT(f.width, 0);
    ASSERT_GT(FindPaper(f).Width(), 0);

    // Filter: the three filters of the program, then Artistic and Blur; the last, Blur, opens its list.
    s.OpenMenu(f, kFilterTitleX, "filter_menu");
    x.Key(XK_Up);
    x.Key(XK_Right);
    const bool opened = QvXWait::Poll([&] { return PopupMenus(x) >= 2; }, 8000);
    s.Shot("blur_popup");
    EXPECT_TRUE(opened) << "the category's popup did not show";
    x.Key(XK_Left);
    x.Key(XK_Up);
    x.Key(XK_Right);
    QvXWait::Poll([&] { return PopupMenus(x) >= 2; }, 8000);
    s.Shot("artistic_popup");
    x.Key(XK_Escape);
    x.Key(XK_Escape);
    QvXWait::Poll([&] { return PopupMenus(x) == 0; }, 8000);
    ASSERT_TRUE(s.SaveAs(plain)) << "the first page was not saved";
    s.QuitProgram(program, f);
  }

  // The page's raster layer takes the soft filter with settings of its own, as a run would leave them.
  const std::string settingsBytes("\x07\x00\xFFsoft\x80", 8);
  {
    OpenedPage page(install.PlugIns());
    ASSERT_EQ(page.lpi.GetLPICount(), 2);
    ASSERT_TRUE(page.Open(plain));
    QVBitmapLayer *raster = page.FirstRaster();
    ASSERT_NE(raster, nullptr) << "the new page has no raster layer";
    QVLPIModule *soft = page.lpi.GetLPIModule(kSoftId, 2);
    ASSERT_NE(soft, nullptr);
    UCHandle settings;
    settings.Alloc(static_cast<DWORD>(settingsBytes.size()));
    settings.Copy(settingsBytes.data(), static_cast<DWORD>(settingsBytes.size()));
    raster->SetLPIFilter(soft, settings);
    raster->PushModify();
    UCFilePath file(plain.c_str());
    ASSERT_TRUE(page.page.OnSaveDocument(&file)) << "the page with the filter was not saved";
  }

  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {plain}, 40000);
    ASSERT_GT(f.width, 0);
    // The page's window carries the page's name.
    ASSERT_TRUE(QvXWait::Poll([&] { return program.Idle(); }, 20000));
    s.Shot("opened");
    ASSERT_TRUE(s.SaveAs(again)) << "the page was not saved again";
    s.QuitProgram(program, f, QvPageScreen::AtQuit::kDeclineStoryUnchecked);
  }

  OpenedPage reopened(install.PlugIns());
  ASSERT_TRUE(reopened.Open(again));
  QVBitmapLayer *raster = reopened.FirstRaster();
  ASSERT_NE(raster, nullptr);
  ASSERT_NE(raster->GetLPIModule(), nullptr) << "the layer lost its filter";
  EXPECT_EQ(raster->GetLPIModule()->GetID(), kSoftId);
  const UCHandle &kept = raster->GetLPISettingParam();
  ASSERT_TRUE(kept.IsValid());
  EXPECT_EQ(std::string(static_cast<const char *>(kept.GetHandle()), kept.GetMemSize()), settingsBytes);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, FilterPlugIns, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace filterplugins_test
