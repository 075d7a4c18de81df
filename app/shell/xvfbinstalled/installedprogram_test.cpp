// The program as a package installs it: the tests' build installed with `cmake --install` into a stage
// below the build folder, and started from there on a page. It finds its factory folders and its
// plug-ins beside its own folder: the material palette lists the factory tones, and the page exports as
// a TIFF through the installed plug-in.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/materials/materialview.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/materialpalettescreen.h"
#include "app/shell/testsupport/stagedinstall.h"
#include "app/shell/testsupport/tonejourney.h"

namespace installedprogram_test {

namespace fs = std::filesystem;

constexpr const char *kPrefix = kQvStagedPrefix;

class InstalledJourney : public QvProgramJourney {
 protected:
  InstalledJourney() : QvProgramJourney("installed") {}

  // One install for both window managers, in the test's own folder below the build folder.
  static void SetUpTestSuite() {
    stage = (fs::current_path() / ("stage-" + std::to_string(getpid()))).string();
    std::error_code ignored;
    fs::remove_all(stage, ignored);
    installed = QvStageInstall(stage, log);
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(stage, ignored);
  }
  // The program's own folder in the install: its bin/ and the factory folders beside it.
  static std::string Installed() { return stage + kPrefix + "/lib/quillvessel"; }

  void SetUp() override {
    QvProgramJourney::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(installed) << log;
    setenv("QV_START_COMMAND", (stage + kPrefix + "/bin/QV_Sprig").c_str(), 1);
  }
  void TearDown() override { unsetenv("QV_START_COMMAND"); }

  // The cells of the list's first row (small icons) whose picture shows something besides the face.
  static int PictureCells(const QImage &shot, int cx, int cy, const QvXWindow &palette) {
    POINT items{};
    if (!QvMaterialViewCorner(shot, cx, cy, items)) return 0;
    const int w = CMaterialView::MetricsOf(2).cellWidth - 1;
    const QRgb face = shot.pixel(items.x + 2, items.y + 2);
    int cells = 0;
    for (int col = 0; items.x + (col + 1) * w < palette.x + palette.width; ++col) {
      int n = 0;
      for (int yy = items.y + 8; yy < items.y + 40; ++yy)
        for (int xx = items.x + col * w + 12; xx < items.x + col * w + w - 12; ++xx) n += shot.pixel(xx, yy) != face;
      if (n < 40) break;
      cells = col + 1;
    }
    return cells;
  }

  static inline std::string stage, log;
  static inline bool installed = false;
};

TEST_P(InstalledJourney, TheInstalledProgramListsTheFactoryTonesAndExportsThroughItsPlugIn) {
  // What the palette will show lies in the install.
  int toneFolders = 0;
  std::error_code error;
  for (const auto &entry : fs::directory_iterator(Installed() + "/Settings/Tone", error)) toneFolders += entry.is_directory();
  EXPECT_GT(toneFolders, 5) << "the install carries no factory tones";
  int layouts = 0;
  for (const auto &entry : fs::directory_iterator(Installed() + "/Settings/3d\u30c7\u30fc\u30bf", error))
    layouts += entry.path().extension() == ".z3d";
  EXPECT_EQ(layouts, 3) << "the install carries no factory 3D layout data";
  EXPECT_TRUE(fs::exists(Installed() + "/PlugIn/qvwTIFF.qsl")) << "the install carries no TIFF plug-in";

  const std::string page = Home().Tmp() + "/page.qpg";
  QvWriteSelectionPage(page, 1200, 1600, UCRect(100, 100, 300, 300), false);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {page}, 40000);
  ASSERT_GT(f.width, 0);
  // The program that runs is the installed one, not the build's.
  {
    char exe[PATH_MAX];
    const ssize_t n = readlink(("/proc/" + std::to_string(program.Pid()) + "/exe").c_str(), exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    EXPECT_EQ(fs::path(std::string(exe, n)), fs::canonical(Installed() + "/bin/QV_Sprig"));
  }

  // Home, the tone root; Down, its first store, the factory's; Right opens it; Down to its eighth folder,
  // the 60-line dots, whose tones the list shows as their pictures come in.
  const Window shown = x.AwaitByName("Material", 8000);
  ASSERT_TRUE(shown) << "no material palette at the first start";
  QvXWindow palette;
  int cx = 0, cy = 0;
  ASSERT_TRUE(QvRaiseMaterialPalette(x, s, shown, GetParam() == QvTestWm::kNone, palette, cx, cy));
  std::vector<KeySym> keys{XK_Home, XK_Down, XK_Right};
  for (int i = 0; i < 8; ++i) keys.push_back(XK_Down);
  EXPECT_TRUE(QvWalkMaterialTree(x, s, cx, cy, keys, "factory_dots")) << "the factory tone store holds no folders";
  const QImage listed = s.AwaitShot("factory_tones", [&](const QImage &shot) {
    return PictureCells(shot, cx, cy, palette) >= 2;
  });
  EXPECT_GE(PictureCells(listed, cx, cy, palette), 2) << "the factory folder lists no tones";

  const std::string exported = s.ExportImage(f, Home().Tmp() + "/exported");
  ASSERT_FALSE(exported.empty()) << "File, Export wrote no TIFF: the plug-in was not found";
  const std::string head = ShellHome::ReadFile(exported).substr(0, 4);
  EXPECT_TRUE(head == std::string("II*\0", 4) || head == std::string("MM\0*", 4)) << exported;
  QuitProgram(program, f);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, InstalledJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace installedprogram_test
