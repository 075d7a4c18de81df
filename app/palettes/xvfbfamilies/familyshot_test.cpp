// The tool option palette of the running application on a virtual X server, showing the panes of the
// eraser, the raster brush, the custom brush with its airbrush pane and the joint line with its filter
// pane in turn: toggles clicked, a size typed and the size preview dragged with the injector, what each
// writes checked, and the palette's screen compared with the one stored in testdata (QV_UPDATE_GOLDEN
// writes it anew). Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "app/dialogs/penpanes.h"
#include "app/dialogs/rasterbrushpanes.h"
#include "app/palettes/testsupport/injectedclick.h"
#include "app/palettes/tooloptionpalette.h"
#include "app/shell/paletteobjects.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/toolmanager.h"
#include "app/tools/erasertool.h"
#include "app/tools/filtertool.h"
#include "app/tools/jointlinetool.h"
#include "app/tools/rasterbrushtool.h"
#include "app/tools/toolranges.h"
#include "app/tools/tooltable.h"
#include "common/vmem/ucvirtualmemory.h"
#include "platform/win/testsupport/pumploop.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace familyshot_test {

using palettetest::click;
using palettetest::pump;

// The raster brush's own block, which no tool of the program's table uses yet.
class RasterTool : public CRasterbrushTool {
 public:
  RasterTool() : CRasterbrushTool(ToolFourCC("SMBR"), 6017) {}
  CToolParam *CreateParam() override {
    return new CRasterbrushToolParam(FindToolKindInfo(ToolFourCC("SMBR")), GetToolValueRanges().brushSize);
  }
  int32_t GetNameID() override { return 6017; }
};

class FamilyApp : public HostApp {
 public:
  CToolOptionPalette *options = nullptr;
  CTool *eraser = nullptr, *raster = nullptr, *custom = nullptr, *joint = nullptr;

 protected:
  int CreateTools(CToolManager *manager) override {
    manager->AddTool(eraser = new CEraserTool);
    manager->AddTool(raster = new RasterTool);
    manager->AddTool(custom = new CCustombrushTool);
    manager->AddTool(joint = new CJointLineTool);
    manager->LoadAll();
    // Without factory presets a tool has no block yet.
    for (CTool *tool : {eraser, raster, custom, joint})
      if (!manager->GetCurrentParam(tool->GetKindId())) manager->AddParam(tool, tool->CreateParam());
    manager->SelectTool(eraser);
    return manager->FinishSetup();
  }
  void CreateMainWindows() override {
    HostApp::CreateMainWindows();
    auto *o = new CToolOptionPaletteObject;
    AddPalette(o);
    const RECT place{40, 20, 300, 300};
    o->Create(frame, &place);
    ::ShowWindow(*o, SW_SHOWNOACTIVATE);
    options = o;
  }
};

POINT middleOf(HWND w, int dx = 0, int dy = 0) {
  RECT r;
  GetWindowRect(w, &r);
  return POINT{(r.left + r.right) / 2 + dx, (r.top + r.bottom) / 2 + dy};
}

void clickItem(HWND pane, int id) {
  HWND item = GetDlgItem(pane, id);
  ASSERT_TRUE(item && IsWindowVisible(item)) << id;
  click(middleOf(item));
}

// A click into the edit, its text cleared by keys and the text typed.
void typeItem(HWND pane, int id, const char *text) {
  HWND edit = GetDlgItem(pane, id);
  ASSERT_TRUE(edit && IsWindowVisible(edit)) << id;
  click(middleOf(edit));
  for (int vk : {VK_END})
    for (bool down : {true, false}) winInjectKey(vk, down);
  for (int i = 0; i < 10; ++i)
    for (bool down : {true, false}) winInjectKey(VK_BACK, down);
  winInjectChars(text);
  pump(4);
}

// Pressed a little right of the preview's middle and dragged further out: the last place sets the size.
// The preview follows the pointer by capture, not by a press loop, so the moves and the release go into
// the queue in order once it holds the press. Input left for a polling query would be taken by whichever
// thread asks first, the preview's render thread too, and could land after the release.
void dragPreview(HWND pane, int id, int out) {
  HWND host = GetDlgItem(pane, id);
  ASSERT_TRUE(host && IsWindowVisible(host)) << id;
  const POINT start = middleOf(host, 4, 0), end = middleOf(host, out, 0);
  winInjectMouseMove(start);
  pump(2);
  winInjectMouseButton(VK_LBUTTON, true, start);
  ASSERT_TRUE(QvPumpUntil([host] { return GetCapture() == host; }, 20000)) << "the press was not taken";
  for (int dx = 4; dx <= out; dx += 3) winInjectMouseMove(middleOf(host, dx, 0));
  winInjectMouseMove(end);
  winInjectMouseButton(VK_LBUTTON, false, end);
  ASSERT_TRUE(QvPumpUntil([host] { return GetCapture() != host; }, 20000)) << "the release was not taken";
  pump(4);
}

template <class Pane>
Pane *paneOf(CToolOptionPalette &palette) {
  CPaneContainer &c = palette.GetContainer();
  for (int i = 0; i < c.GetPaneCount(); ++i)
    if (auto *p = dynamic_cast<Pane *>(c.GetPaneView(i)); p && IsWindowVisible(*p)) return p;
  return nullptr;
}

// The palette's window on the screen once two reads agree.
QImage paletteOnScreen(HWND palette) {
  RECT r;
  GetWindowRect(palette, &r);
  QImage last;
  for (int i = 0; i < 40; ++i) {
    pump(3);
    QImage now = QGuiApplication::primaryScreen()
                     ->grabWindow(0)
                     .toImage()
                     .convertToFormat(QImage::Format_RGB32)
                     .copy(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (!last.isNull() && now == last) return now;
    last = std::move(now);
  }
  return last;
}

// Saved for the eye, and compared with the stored screen of the same name.
void expectStored(HWND palette, const std::string &name) {
  const QImage shot = paletteOnScreen(palette);
  ASSERT_FALSE(shot.isNull());
  shot.save(QString::fromStdString(name));
  const char *dir = std::getenv("QV_TEST_SOURCE_DIR");
  ASSERT_TRUE(dir);
  const std::string stored = std::string(dir) + "/testdata/" + name;
  if (std::getenv("QV_UPDATE_GOLDEN")) shot.save(QString::fromStdString(stored));
  const QImage want = QImage(QString::fromStdString(stored)).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(want.isNull()) << "missing " << stored;
  ASSERT_EQ(shot.size(), want.size()) << name;
  int differing = 0;
  for (int y = 0; y < want.height(); ++y)
    for (int x = 0; x < want.width(); ++x) differing += shot.pixel(x, y) != want.pixel(x, y);
  EXPECT_EQ(differing, 0) << name;
}

TEST(ToolFamiliesOnScreen, EachFamilysPanesTakeInputAndShowAsStored) {
  QvTestXServer x;
  if (!x.Start("1000x800x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  const std::string font = std::string(std::getenv("QV_SOURCE_DIR") ? std::getenv("QV_SOURCE_DIR") : ".") +
                           "/platform/win/testdata/DejaVuSansMono.ttf";
  winDriverSubstituteFace("MS UI Gothic", winDriverAddFont(font.c_str()));
  ShellHome home;
  FamilyApp app;
  app.body = [&](HostApp &) {
    // The previews draw their dabs in the program's virtual memory.
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(16u << 20, static_cast<const char *>(nullptr), 0);
    CToolManager *tools = app.GetToolManager();
    CToolOptionPalette &palette = *app.options;
    // Every pane of a family shows at once, each under its caption.
    palette.SetViewMode(1);
    const auto choose = [&](CTool *tool) {
      tools->SelectTool(tool);
      pump();
      // The caret blinks: the keyboard goes back to the frame before a screen is read.
      SetFocus(app.frame);
    };
    const auto done = [&](const std::string &name) {
      SetFocus(app.frame);
      pump();
      expectStored(palette, name);
    };

    {
      SCOPED_TRACE("eraser");
      choose(app.eraser);
      auto *general = paneOf<CWEraserGeneralToolDlg>(palette);
      ASSERT_TRUE(general);
      auto *param = dynamic_cast<CEraserToolParam *>(general->GetParam());
      ASSERT_TRUE(param);
      clickItem(*general, CWPenGeneralToolDlgBase::kSyncViewScale);
      EXPECT_EQ(param->m_syncViewScale, 1);
      typeItem(*general, CWPenGeneralToolDlgBase::kSizeEdit, "4");
      EXPECT_NEAR(param->m_general.m_size.GetAs(2), 4.0, 1e-9);
      dragPreview(*general, CWPenGeneralToolDlgBase::kPreviewId, 14);
      EXPECT_NEAR(param->m_general.m_size.GetAsPixelD(600.0), 28.0, 0.25);
      done("eraser.png");
    }
    for (CTool *brush : {app.raster, app.custom}) {
      const bool isCustom = brush == app.custom;
      SCOPED_TRACE(isCustom ? "custom brush" : "raster brush");
      choose(brush);
      auto *general = paneOf<CWRasterbrushGeneralToolDlg>(palette);
      ASSERT_TRUE(general);
      auto *param = dynamic_cast<CRasterbrushToolParam *>(general->GetParam());
      ASSERT_TRUE(param);
      typeItem(*general, CWRasterbrushGeneralToolDlg::kOpacity, "60");
      EXPECT_EQ(param->m_color.m_opacity, 60);
      typeItem(*general, CWRasterbrushGeneralToolDlg::kSize, "3");
      EXPECT_NEAR(param->m_general.m_size.GetAs(2), 3.0, 1e-9);
      dragPreview(*general, CWRasterbrushGeneralToolDlg::kPreviewId, 12);
      EXPECT_NEAR(param->m_general.m_size.GetAsPixelD(600.0), 24.0, 0.25);
      auto *airbrush = paneOf<CWRasterbrushAirbrushToolDlg>(palette);
      EXPECT_EQ(airbrush != nullptr, isCustom);
      if (airbrush) {
        param->m_brushStyle = CRasterbrushToolParam::kStyleAirbrush;
        airbrush->UpdatePane();
        general->UpdatePane();
        typeItem(*airbrush, CWRasterbrushAirbrushToolDlg::kDensity, "12");
        EXPECT_EQ(param->m_airbrush.m_density, 12);
      }
      done(isCustom ? "custom_brush.png" : "raster_brush.png");
    }
    {
      SCOPED_TRACE("joint line");
      choose(app.joint);
      auto *filter = paneOf<CWFilterToolDlg>(palette);
      auto *colours = paneOf<CWJointLineToolDlg>(palette);
      ASSERT_TRUE(filter && colours);
      auto *area = dynamic_cast<CFilterToolParam *>(filter->GetPart());
      auto *line = dynamic_cast<CJointLineParam *>(colours->GetPart());
      ASSERT_TRUE(area && line);
      clickItem(*filter, 2168);
      EXPECT_EQ(area->m_areaKind, 1);
      clickItem(*filter, CWFilterToolDlg::kSyncViewScale);
      EXPECT_EQ(area->m_syncViewScale, 1);
      typeItem(*filter, CWFilterToolDlg::kSize, "2");
      EXPECT_NEAR(area->m_effectSize.GetAs(2), 2.0, 1e-9);
      dragPreview(*filter, CWFilterToolDlg::kPreviewId, 16);
      EXPECT_NEAR(area->m_effectSize.GetAsPixelD(600.0), 32.0, 0.25);
      clickItem(*colours, 2090);
      EXPECT_EQ(line->m_jointColor, 2);
      typeItem(*colours, CWJointLineToolDlg::kWidth, "1");
      EXPECT_NEAR(line->m_jointWidth.GetAs(2), 1.0, 1e-9);
      done("joint_line.png");
    }
  };
  ASSERT_EQ(RunApplication(app), 0);
}

}  // namespace familyshot_test
