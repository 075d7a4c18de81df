// The kit's filterings inside real plug-in modules, run from their selectors against a host whose page
// and layer suites a test stands in for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/memory/uchandle.h"
#include "core/plugins/qvfpcloud.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/plugins/qvlpimodule.h"
#include "core/plugins/testsupport/qvfpfakehost.h"

namespace {

using namespace qvfptest;

// Global because the folder callback is a plain function pointer, and its lambda can capture
// nothing.
std::string g_settingsFolder;

std::string KitPath(const char *effect) {
  std::string path = QV_TEST_KIT_FILTER_DIR;
  path.append("/kit").append(effect).append("filter.qfl");
  return path;
}

// The member order matters: current is built from host.record, so host has to come first. The
// window table lives here because the host's record points to it for the whole test.
struct KitPlugInTest : ::testing::Test {
  qvfptest::Host host;
  QVWindowCallbacks window{};
  QVFPFilterRecord current{host.record};
  QVFPOffscreen image;
  std::filesystem::path folder;

  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    std::string name = "qvkit-";
    name.append(std::to_string(getpid()));
    folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(folder);
    g_settingsFolder = folder.string();
    // The host's callbacks are copied and one is replaced, so that the others go on working and
    // settings files land in the test's folder.
    window = *host.record.GetRecord()->window;
    window.GetPrefFolderPath = [](char *path) { std::snprintf(path, MAX_PATH, "%s", g_settingsFolder.c_str()); };
    host.record.GetRecord()->window = &window;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::vector<uint32_t> Pixels() { return qvfptest::Pixels(image); }
};

// Takes one module through information, initial settings, dialog and run in that order on one
// record, then stores and reloads the settings the run left.
TEST_F(KitPlugInTest, TheCloudModuleRunsFromItsSelectors) {
  image.CreateOffscreen(300, 300, 8, 300.0);
  host.layer = {&image, 2};
  host.page.frameCloseup = 1;
  host.page.frame = {40, 60, 232, 220};
  QVLPIModule module(UCFilePath(KitPath("cloud").c_str()));
  ASSERT_EQ(module.Open(), 1);
  ASSERT_EQ(module.CallPlugIn(QVLPI_INFO, host.record), 0);
  EXPECT_EQ(host.record.GetInfo()->id, 201u);
  EXPECT_STREQ(host.record.GetInfo()->category, "Kit");
  ASSERT_EQ(module.CallPlugIn(QVLPI_INIT_SETTING_PARAM, host.record), 0);
  ASSERT_EQ(module.CallPlugIn(QVLPI_DIALOG, host.record), 0);
  EXPECT_EQ(host.record.GetDlgResult(), 1);
  ASSERT_EQ(module.CallPlugIn(QVLPI_RUN, host.record), 0);
  // The same golden filtering as the kit's own cloud test at 8 bits.
  EXPECT_EQ(Fnv(Pixels()), 0x4d8a872eu);
  // The last-used settings went to the host's settings folder, the seed into the setting parameters.
  EXPECT_TRUE(std::filesystem::exists(folder / "kit201-param.fpf"));
  // The first 4 bytes stand before the parameters and are skipped below, so a larger size means
  // that parameters were stored.
  EXPECT_GT(host.settings.GetMemSize(), 4u);
  module.Close();
  // The settings the run left go through the module's serialisation whole.
  auto out = qvStoringArchive(4);
  out->BeginSection();
  // The module is already closed here, so this also relies on Serialize working after Close.
  ASSERT_EQ(module.Serialize(*out, host.settings), 1);
  out->EndSection();
  auto in = qvLoadingArchive(qvStoredBytes(*out), 4);
  UCHandle back;
  in->BeginSection();
  ASSERT_EQ(module.Serialize(*in, back), 1);
  in->EndSection();
  // The sizes are compared first, because the parameter length below is taken from the reloaded
  // block.
  ASSERT_EQ(back.GetMemSize(), host.settings.GetMemSize());
  QVFPParam stored;
  stored.SetBytes(static_cast<unsigned char *>(back) + 4, static_cast<int32_t>(back.GetMemSize()) - 4);
  QVFPGetParam reader(stored);
  EXPECT_EQ(reader.GetHeaderID(), QVFPCloudFiltering::kHeaderId);
  ASSERT_TRUE(reader.FindParam(1, QVFP_PARAM_INT));
  EXPECT_EQ(reader.GetInt(), 7);
}

TEST_F(KitPlugInTest, EveryKitModuleFiltersTheLayer) {
  for (const char *effect : {"wave", "spiral", "zigzag", "waveform", "polar", "wind", "figure"}) {
    {
      // The picture is made anew for each effect, so that none filters the result of the one
      // before.
      image.CreateOffscreen(300, 300, 8, 300.0);
      // The inner block ends the lock before the pixels are read and the module runs.
      QVFPOffscreenLocker lock(&image, 1);
      for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 300; ++x) {
          image.MoveCursor(x, y);
          // Values run from 1 to 250 and differ between neighbours, so moving pixels shows; on an
          // even picture a distortion could leave no trace.
          image.Set8BitColor(static_cast<unsigned char>((x * 7 + y * 13) % 250 + 1));
        }
    }
    host.layer = {&image, 2};
    const std::vector<uint32_t> before = Pixels();
    QVLPIModule module(UCFilePath(KitPath(effect).c_str()));
    ASSERT_EQ(module.Open(), 1) << effect;
    // The run comes straight after Open, without the initial settings or the dialog, on the record
    // all effects share.
    ASSERT_EQ(module.CallPlugIn(QVLPI_RUN, host.record), 0) << effect;
    // Only some change is asked for, not a particular picture.
    EXPECT_NE(Pixels(), before) << effect;
    module.Close();
  }
}

}  // namespace
