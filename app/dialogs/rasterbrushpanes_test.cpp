// The raster brush and joint line panes: one dialog class per index, bound to the block or to its part.
#include "app/dialogs/rasterbrushpanes.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/tools/jointlinetool.h"
#include "app/tools/rasterbrushtool.h"
#include "app/tools/tooltable.h"
#include "common/window/ucwenv.h"
#include "platform/res/qvres.h"
#include "platform/win/windows.h"

namespace rasterbrushpanes_test {

class PaneHost : public ::testing::Test {
 protected:
  void SetUp() override {
    host = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(host);
    parent = UCWindow(host);
    before = ucwSetInstanceHandle(qvResGetModule());
  }
  void TearDown() override {
    for (UCWindow *w : made) {
      DestroyWindow(*w);
      delete w;
    }
    ucwSetInstanceHandle(before);
    DestroyWindow(host);
  }
  UCWindow *Make(CToolParam &param, int index) {
    UCWindow *w = param.CreatePane(&parent, index);
    if (w) made.push_back(w);
    return w;
  }
  HWND host = nullptr;
  UCWindow parent;
  HINSTANCE before = nullptr;
  std::vector<UCWindow *> made;
};

TEST_F(PaneHost, RasterBrushPanesPerIndexAndBlock) {
  CRasterbrushToolParam raster;
  CCustombrushToolParam custom;
  struct Case {
    int index;
    char kind[5];
    const char *title;
  } cases[] = {
      {0, "STNG", ""}, {1, "BCMN", ""}, {2, "RBGL", "Brush"}, {3, "RBSP", "Brush shape"}, {4, "RBAB", "Airbrush"}};
  for (const Case &c : cases)
    for (CToolParam *param : {static_cast<CToolParam *>(&raster), static_cast<CToolParam *>(&custom)}) {
      const bool has = param == &custom || c.index < 4;
      PANEINFO info{};
      ASSERT_EQ(param->GetPaneInfo(info, c.index), has ? 1 : 0) << c.index;
      UCWindow *pane = Make(*param, c.index);
      EXPECT_EQ(pane != nullptr, has) << c.index;
      if (!has) continue;
      EXPECT_EQ(info.kind, ToolFourCC(c.kind));
      EXPECT_STREQ(info.title, c.title);
      EXPECT_EQ(dynamic_cast<CWToolOptionDlg *>(pane)->GetParam(), param);
      EXPECT_EQ(GetParent(*pane), host);
    }
  UCWindow *shape = Make(custom, 3);
  UCWindow *air = Make(custom, 4);
  ASSERT_TRUE(shape && air);
  EXPECT_TRUE(dynamic_cast<CWRasterbrushShapeToolDlg *>(shape));
  EXPECT_TRUE(dynamic_cast<CWRasterbrushAirbrushToolDlg *>(air));
  // Another block takes over a pane of the right class only; the raster brush has no airbrush pane.
  CCustombrushToolParam other;
  other.AttachPane(shape, 4);
  EXPECT_EQ(dynamic_cast<CWToolOptionDlg *>(shape)->GetParam(), &custom);
  other.AttachPane(shape, 3);
  EXPECT_EQ(dynamic_cast<CWToolOptionDlg *>(shape)->GetParam(), &other);
  raster.AttachPane(air, 4);
  EXPECT_EQ(dynamic_cast<CWToolOptionDlg *>(air)->GetParam(), &custom);
}

TEST_F(PaneHost, JointLinePanesBindTheirParts) {
  CJointLineToolParam joint;
  EXPECT_EQ(Make(joint, 3), nullptr);
  UCWindow *settings = Make(joint, 0);
  UCWindow *area = Make(joint, 1);
  UCWindow *line = Make(joint, 2);
  ASSERT_TRUE(settings && area && line);
  EXPECT_TRUE(dynamic_cast<CWToolSettingDlg *>(settings));
  auto *areaPane = dynamic_cast<CWFilterAreaToolDlg *>(area);
  auto *linePane = dynamic_cast<CWJointLineToolDlg *>(line);
  ASSERT_TRUE(areaPane && linePane);
  EXPECT_EQ(areaPane->GetPart(), &joint.m_area);
  EXPECT_EQ(linePane->GetPart(), &joint.m_joint);
  EXPECT_EQ(areaPane->GetParam(), &joint);
  PANEINFO info{};
  ASSERT_EQ(joint.GetPaneInfo(info, 1), 1);
  EXPECT_STREQ(info.title, "Area");
  CJointLineToolParam other;
  other.AttachPane(area, 2);
  EXPECT_EQ(areaPane->GetPart(), &joint.m_area);
  other.AttachPane(area, 1);
  EXPECT_EQ(areaPane->GetPart(), &other.m_area);
  EXPECT_EQ(areaPane->GetParam(), &other);
}

}  // namespace rasterbrushpanes_test
