// Filter plug-ins met from outside on a virtual X server, without a window manager and under openbox: a
// copy of the program whose plug-in folder holds two test plug-ins lists them in the Filter menu, one
// popup per category; a page whose raster layer carries a plug-in's settings, saved again through File,
// Save As and reopened, keeps the plug-in and its settings byte for byte. A layer carrying the kit's
// cloud plug-in runs it again through Layer, Layer Settings: the saved layer holds the cloud, one Edit,
// Undo the blank layer. The cloud chosen in the Filter menu on a layer that carries no plug-in opens the
// plug-in's own window, whose preview pane shows the layer as the run leaves it and scrolls by hand; OK
// leaves the layer with the cloud a fresh run of the filtering draws, and the plug-in attached.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/memory/uchandle.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/plugins/qvfpcloud.h"
#include "core/plugins/qvlpimodule.h"
#include "core/plugins/qvoffscreenforplugin.h"
#include "core/plugins/testsupport/qvfpfakehost.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace filterplugins_test {

namespace fs = std::filesystem;

constexpr int kFilterTitleX = 321;
constexpr uint32_t kSoftId = 101;

// The program as installed beside a plug-in folder of the test's own: the program file linked into a
// folder below the build folder, the factory folders beside it, and PlugIn holding the TIFF plug-in and
// the given test filters. The program finds its plug-ins beside its own folder.
class PrivateInstall {
 public:
  explicit PrivateInstall(const std::string &name, const std::vector<fs::path> &filters = {
                                                       fs::path(QV_TEST_FILTER_DIR) / "softfilter.qfl",
                                                       fs::path(QV_TEST_FILTER_DIR) / "linesfilter.qfl"}) {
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
    for (const fs::path &filter : filters) fs::copy_file(filter, root_ / "PlugIn" / filter.filename());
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
  // The layer the program shows selected on opening.
  QVBitmapLayer *CurrentRaster() {
    QVLayerArray *layers = page.GetLayerArray();
    return layers ? dynamic_cast<QVBitmapLayer *>(layers->GetCurrentLayer()) : nullptr;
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

constexpr uint32_t kCloudId = 201;

// Pixels off the paper in all the page's layers.
int InkedPixels(const std::string &path) {
  int n = 0;
  for (const QvSavedLayer &layer : QvSavedLayers(path, true))
    for (unsigned char v : layer.ink) n += v > 0;
  return n;
}

TEST_P(FilterPlugIns, TheLayersCloudPlugInRunsFromLayerSettingsAndIsOneUndoStep) {
  PrivateInstall install(std::string(QvTestWmName(GetParam())) + "_cloud",
                         {fs::path(QV_TEST_KIT_FILTER_DIR) / "kitcloudfilter.qfl"});
  const std::string tmp = Home().Tmp();
  const std::string plain = tmp + "/plain/plain.qpg", clouded = tmp + "/clouded/clouded.qpg",
                    undone = tmp + "/undone/undone.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {}, 40000);
    ASSERT_GT(f.width, 0);
    ASSERT_TRUE(s.SaveAs(plain)) << "the first page was not saved";
    s.QuitProgram(program, f);
  }
  {
    OpenedPage page(install.PlugIns());
    ASSERT_EQ(page.lpi.GetLPICount(), 1);
    ASSERT_TRUE(page.Open(plain));
    QVBitmapLayer *raster = page.CurrentRaster();
    ASSERT_NE(raster, nullptr) << "the new page has no raster layer";
    QVLPIModule *cloud = page.lpi.GetLPIModule(kCloudId, 2);
    ASSERT_NE(cloud, nullptr);
    UCHandle settings;
    ASSERT_EQ(cloud->InitSettingParam(settings), 1);
    raster->SetLPIFilter(cloud, settings);
    raster->PushModify();
    UCFilePath file(plain.c_str());
    ASSERT_TRUE(page.page.OnSaveDocument(&file)) << "the page with the plug-in was not saved";
  }
  ASSERT_EQ(InkedPixels(plain), 0) << "the layer was not blank before the run";

  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {plain}, 40000);
    ASSERT_GT(f.width, 0);
    ASSERT_TRUE(QvXWait::Poll([&] { return program.Idle(); }, 20000));
    // Layer, Layer Settings: the sixteenth item; the plug-in answers its dialog itself.
    s.OpenMenu(f, QvPageScreen::kLayerTitleX, "layer_menu");
    for (int i = 0; i < 16; ++i) x.Key(XK_Down);
    s.Shot("layer_settings_item");
    x.Key(XK_Return);
    QvSettle(x);
    ASSERT_TRUE(QvXWait::Poll([&] { return program.Idle(); }, 20000));
    s.Shot("clouded");
    ASSERT_TRUE(s.SaveAs(clouded)) << "the clouded page was not saved";
    s.Undo(f);
    s.Shot("undone");
    ASSERT_TRUE(s.SaveAs(undone)) << "the undone page was not saved";
    s.QuitProgram(program, f, QvPageScreen::AtQuit::kDeclineStoryUnchecked);
  }

  const int inked = InkedPixels(clouded);
  EXPECT_GT(inked, 1000) << "the layer holds no cloud";
  EXPECT_EQ(InkedPixels(undone), 0) << "Undo left the cloud";
  OpenedPage reopened(install.PlugIns());
  ASSERT_TRUE(reopened.Open(clouded));
  QVBitmapLayer *raster = reopened.CurrentRaster();
  ASSERT_NE(raster, nullptr);
  ASSERT_NE(raster->GetLPIModule(), nullptr) << "the layer lost its plug-in";
  EXPECT_EQ(raster->GetLPIModule()->GetID(), kCloudId);
  // The run's settings, the cloud's parameter block, replaced the plug-in's four default bytes.
  EXPECT_GT(raster->GetLPISettingParam().GetMemSize(), 4u) << "the run's settings were not kept";
}

constexpr uint32_t kCloudDialogId = 209;

// An 8-bit layer's values row by row; blocks without data read 0.
struct LayerValues {
  int width = 0, height = 0;
  double resolution = 0;
  std::vector<unsigned char> v;
  int At(int x, int y) const { return v[static_cast<size_t>(y) * width + x]; }
};

LayerValues ReadValues(QVBitmapLayer *layer) {
  LayerValues out;
  UCVOffscreen *image = layer ? layer->GetOffscreenImage() : nullptr;
  if (!image || image->GetBitCount() != 8) return out;
  out.width = image->GetWidth();
  out.height = image->GetHeight();
  out.resolution = image->GetResolution();
  out.v.assign(static_cast<size_t>(out.width) * out.height, 0);
  UCVOffscreenAutoLock lock(image, 0);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width;) {
      int count = 0;
      const unsigned char *p = image->GetSpan(x, y, count);
      if (count <= 0) break;
      for (int k = 0; p && k < count; ++k) out.v[static_cast<size_t>(y) * out.width + x + k] = p[k];
      x += count;
    }
  return out;
}

// The plug-in's window: the pane's top left on the screen, its OK button's centre.
struct CloudDialog {
  static constexpr int kPaneLeft = 10, kPaneTop = 10, kPaneWidth = 240, kPaneHeight = 180;
  POINT client{};
  explicit CloudDialog(const QvXInput &x, Window w) {
    const QvXWindow g = x.Geometry(w);
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, FALSE, 0);
    client = POINT{g.x - frame.left, g.y - frame.top};
  }
  QvBox Pane() const {
    return QvBox{client.x + kPaneLeft, client.y + kPaneTop, client.x + kPaneLeft + kPaneWidth,
                 client.y + kPaneTop + kPaneHeight};
  }
  POINT Ok() const { return POINT{client.x + 40 + 40, client.y + kPaneTop + kPaneHeight + 12 + 12}; }
};

// The layer at a quarter of its resolution as the page shows it: over opaque white paper.
QImage RenderedQuarter(QVBitmapLayer *layer) {
  QVOffscreenForPlugIn image;
  const int w = layer->GetWidth() / 4, h = layer->GetHeight() / 4;
  if (!image.Create(w, h, 32, layer->GetResolution() / 4)) return {};
  UCVOffscreen *o = image.GetImage();
  {
    UCVOffscreenAutoLock lock(o, 1);
    o->RectFill(o->GetRect(), 0, UCVOffscreen::ccrWhite32Bit);
    _RENDERLAYERINFO info;
    info.targetRect = UCRect(0, 0, w, h);
    info.renderFlags = QVRENDER_NO_PAGE_VIEW;
    layer->Render(o, nullptr, info);
  }
  QImage out(w, h, QImage::Format_RGB32);
  UCVOffscreenAutoLock lock(o, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      o->MoveCursor(x, y);
      out.setPixel(x, y, 0xFF000000u | (o->Get24BitColor() & 0xFFFFFFu));
    }
  return out;
}

// Pane pixels that are not the rendered layer's pixel at origin + pane pixel.
int PreviewMismatches(const QImage &shot, const QvBox &pane, const QImage &rendered, POINT origin) {
  int wrong = 0;
  for (int fy = 0; fy < pane.Height(); ++fy)
    for (int fx = 0; fx < pane.Width(); ++fx) {
      const int x = origin.x + fx, y = origin.y + fy;
      if (!rendered.valid(x, y)) {
        ++wrong;
        continue;
      }
      wrong += std::abs(qGray(shot.pixel(pane.left + fx, pane.top + fy)) - qGray(rendered.pixel(x, y))) > 3;
    }
  return wrong;
}

TEST_P(FilterPlugIns, TheCloudChosenInTheFilterMenuPreviewsScrollsByHandAndRunsOnOk) {
  PrivateInstall install(std::string(QvTestWmName(GetParam())) + "_menu",
                         {fs::path(QV_TEST_KIT_FILTER_DIR) / "kitclouddialogfilter.qfl"});
  const std::string tmp = Home().Tmp();
  const std::string plain = tmp + "/plain/plain.qpg", clouded = tmp + "/clouded/clouded.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QImage before, after;
  QvBox pane{};
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {}, 40000);
    ASSERT_GT(f.width, 0);
    ASSERT_TRUE(NewRasterLayer(f, 8));
    ASSERT_TRUE(s.SaveAs(plain)) << "the blank page was not saved";
    // Filter, Kit, cloud: the last category's first item.
    s.OpenMenu(f, kFilterTitleX, "filter_menu");
    x.Key(XK_Up);
    x.Key(XK_Right);
    ASSERT_TRUE(QvXWait::Poll([&] { return PopupMenus(x) >= 2; }, 8000)) << "the Kit popup did not show";
    x.Key(XK_Down);
    s.Shot("kit_popup");
    x.Key(XK_Return);
    const Window dialog = x.AwaitByName("Kit cloud", 20000);
    ASSERT_TRUE(dialog) << "the plug-in's window did not show: the item is greyed or did not run";
    const CloudDialog d(x, dialog);
    pane = d.Pane();
    // The pane shows once it has painted the filtered layer: two grabs alike.
    const auto settled = [&](const std::string &step, QImage &out) {
      QImage last;
      QvXWait::Poll([&] {
        const QImage shot = x.Screen();
        const bool same = !last.isNull() && shot.copy(pane.left, pane.top, pane.Width(), pane.Height()) ==
                                                last.copy(pane.left, pane.top, pane.Width(), pane.Height());
        last = shot;
        std::set<QRgb> colours;
        for (int y = pane.top; y < pane.bottom; y += 7)
          for (int x0 = pane.left; x0 < pane.right; x0 += 7) colours.insert(shot.pixel(x0, y));
        return same && colours.size() > 20;
      }, 8000);
      out = last;
      s.Shot(step);
    };
    settled("preview", before);
    // The hand: a drag of (-60, -40) from the pane's centre.
    const int cx = (pane.left + pane.right) / 2, cy = (pane.top + pane.bottom) / 2;
    x.Drag({{cx, cy}, {cx - 15, cy - 10}, {cx - 30, cy - 20}, {cx - 45, cy - 30}, {cx - 60, cy - 40}});
    QvSettle(x);
    settled("preview_scrolled", after);
    const POINT ok = d.Ok();
    x.Click(ok.x, ok.y);
    ASSERT_TRUE(QvXWait::Poll([&] { return x.StackIndex(dialog) < 0; }, 8000)) << "the plug-in's window stayed";
    ASSERT_TRUE(QvXWait::Poll([&] { return program.Idle(); }, 20000));
    s.Shot("clouded");
    ASSERT_TRUE(s.SaveAs(clouded)) << "the clouded page was not saved";
    s.QuitProgram(program, f, QvPageScreen::AtQuit::kDeclineStoryUnchecked);
  }

  // A fresh run of the plug-in's filtering on the blank layer, through the kit's own host.
  LayerValues golden;
  {
    OpenedPage fresh(install.PlugIns());
    ASSERT_TRUE(fresh.Open(plain));
    QVBitmapLayer *blank = fresh.CurrentRaster();
    ASSERT_NE(blank, nullptr);
    ASSERT_EQ(blank->GetOffscreenImage()->GetBitCount(), 8);
    qvfptest::Host host;
    QVOffscreenForPlugIn wrapped(blank->GetOffscreenImage());
    QVFPOffscreen image(static_cast<void *>(&wrapped), 0);
    host.layer = {&image, 1};
    host.page.width = blank->GetWidth();
    host.page.height = blank->GetHeight();
    QVFPFilterRecord current(host.record);
    qvfptest::Process process;
    QVFPCloudFiltering cloud(7);
    ASSERT_TRUE(cloud.Filtering());
    cloud.FixFiltering();
    golden = ReadValues(blank);
  }

  OpenedPage reopened(install.PlugIns());
  ASSERT_TRUE(reopened.Open(clouded));
  QVBitmapLayer *raster = reopened.CurrentRaster();
  ASSERT_NE(raster, nullptr);
  ASSERT_NE(raster->GetLPIModule(), nullptr) << "the layer did not keep the plug-in";
  EXPECT_EQ(raster->GetLPIModule()->GetID(), kCloudDialogId);
  const LayerValues saved = ReadValues(raster);
  ASSERT_EQ(saved.width, golden.width);
  ASSERT_EQ(saved.height, golden.height);
  int inked = 0;
  for (unsigned char v : saved.v) inked += v > 0;
  EXPECT_GT(inked, saved.width * saved.height / 4) << "the layer holds no cloud";
  EXPECT_TRUE(saved.v == golden.v) << "the run differs from a fresh run of the filtering";

  // The pane at a quarter of the page's size shows the layer centred, then moved by the drag.
  ASSERT_EQ(saved.resolution, reopened.page.GetBaseResolution()) << "the layer is not at the page's resolution";
  const int scrollX = (saved.width >> 1) / 4 - CloudDialog::kPaneWidth / 2;
  const int scrollY = (saved.height >> 1) / 4 - CloudDialog::kPaneHeight / 2;
  // The pane maps its frame to page pixels and those to the quarter image's, truncating each.
  const auto inQuarter = [](int frame, int side) {
    return static_cast<int>(frame / 0.25 * (double(side / 4) / side));
  };
  const POINT centred{inQuarter(scrollX, saved.width), inQuarter(scrollY, saved.height)};
  const POINT dragged{inQuarter(scrollX + 60, saved.width), inQuarter(scrollY + 40, saved.height)};
  const int most = pane.Width() * pane.Height() / 100;
  const QImage rendered = RenderedQuarter(raster);
  ASSERT_FALSE(rendered.isNull());
  EXPECT_LE(PreviewMismatches(before, pane, rendered, centred), most)
      << "the preview is not the run's layer as the page shows it";
  EXPECT_LE(PreviewMismatches(after, pane, rendered, dragged), most)
      << "the hand did not scroll the preview by the drag";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, FilterPlugIns, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace filterplugins_test
