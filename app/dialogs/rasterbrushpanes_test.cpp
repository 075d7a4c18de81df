// The raster brush and joint line panes: one dialog class per index, bound to the block or to its part.
#include "app/dialogs/rasterbrushpanes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "app/controls/brushshape.h"
#include "app/dialogs/testsupport/paneapp.h"
#include "app/tools/jointlinetool.h"
#include "app/tools/rasterbrushtool.h"
#include "app/tools/tooltable.h"
#include "common/window/ucwenv.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "platform/res/qvres.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"
#include "platform/win/windows.h"

namespace rasterbrushpanes_test {

// Gives a test a live host window and keeps the panes that Make creates, so that TearDown can
// dispose of them. Panes are made through the block's own CreatePane here, without the PaneApp
// that the later tests run in.
class PaneHost : public ::testing::Test {
 protected:
  void SetUp() override {
    host = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(host);
    parent = UCWindow(host);
    // While a test runs, the window library takes its instance handle from the resource module.
    // The call returns the previous handle, which TearDown puts back so that the change does not
    // outlast the test.
    before = ucwSetInstanceHandle(qvResGetModule());
  }
  void TearDown() override {
    // The window is destroyed before its object is deleted, because destroying it still sends
    // messages to the object. The host goes last: destroying it would take its child windows along
    // and leave stale handles in the list.
    for (UCWindow *w : made) {
      DestroyWindow(*w);
      delete w;
    }
    ucwSetInstanceHandle(before);
    DestroyWindow(host);
  }
  // A null pane is passed back but not recorded, so tests can ask for an index that has no pane
  // and TearDown still meets real windows only.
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

// Walks the five indexes over two blocks that differ in one pane: the custom brush has all five,
// the raster brush lacks the airbrush at index 4. The second half checks which panes another block
// may take over.
TEST_F(PaneHost, RasterBrushPanesPerIndexAndBlock) {
  CRasterbrushToolParam raster;
  CCustombrushToolParam custom;
  struct Case {
    int index;
    // Four characters and the terminator; ToolFourCC packs them for comparison with the kind in
    // the pane info.
    char kind[5];
    const char *title;
  } cases[] = {
      {0, "STNG", ""}, {1, "BCMN", ""}, {2, "RBGL", "Brush"}, {3, "RBSP", "Brush shape"}, {4, "RBAB", "Airbrush"}};
  for (const Case &c : cases)
    for (CToolParam *param : {static_cast<CToolParam *>(&raster), static_cast<CToolParam *>(&custom)}) {
      // False in a single case, the raster brush at index 4. There GetPaneInfo must return 0 and
      // CreatePane null, and the remaining checks are skipped because there is no pane to look at.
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
  // Index 4 asks for the airbrush class, so the shape pane does not match and stays bound to
  // custom. With index 3 the class matches and the same pane moves to other.
  other.AttachPane(shape, 4);
  EXPECT_EQ(dynamic_cast<CWToolOptionDlg *>(shape)->GetParam(), &custom);
  other.AttachPane(shape, 3);
  EXPECT_EQ(dynamic_cast<CWToolOptionDlg *>(shape)->GetParam(), &other);
  // The pane has the right class this time, but the raster brush has no index 4, so the binding
  // must stay with custom.
  raster.AttachPane(air, 4);
  EXPECT_EQ(dynamic_cast<CWToolOptionDlg *>(air)->GetParam(), &custom);
}

// The area and joint line panes carry two pointers: GetPart gives the piece of the block they
// edit, GetParam the whole block. Both have to be right after creation, and both have to move when
// another block takes the pane over.
TEST_F(PaneHost, JointLinePanesBindTheirParts) {
  CJointLineToolParam joint;
  EXPECT_EQ(Make(joint, 3), nullptr);
  UCWindow *settings = Make(joint, 0);
  UCWindow *area = Make(joint, 1);
  UCWindow *line = Make(joint, 2);
  ASSERT_TRUE(settings && area && line);
  EXPECT_TRUE(dynamic_cast<CWToolSettingDlg *>(settings));
  auto *areaPane = dynamic_cast<CWFilterToolDlg *>(area);
  auto *linePane = dynamic_cast<CWJointLineToolDlg *>(line);
  ASSERT_TRUE(areaPane && linePane);
  EXPECT_EQ(areaPane->GetPart(), &joint.m_area);
  EXPECT_EQ(linePane->GetPart(), &joint.m_joint);
  EXPECT_EQ(areaPane->GetParam(), &joint);
  PANEINFO info{};
  ASSERT_EQ(joint.GetPaneInfo(info, 1), 1);
  EXPECT_STREQ(info.title, "Area");
  CJointLineToolParam other;
  // Index 2 stands for the joint line class, so the area pane keeps its old part. Index 1 fits it,
  // and then the part and the block change together; a pane left with one of each would edit one
  // block and report to another.
  other.AttachPane(area, 2);
  EXPECT_EQ(areaPane->GetPart(), &joint.m_area);
  other.AttachPane(area, 1);
  EXPECT_EQ(areaPane->GetPart(), &other.m_area);
  EXPECT_EQ(areaPane->GetParam(), &other);
}


using panetest::PaneApp;
using panetest::runIn;
using panetest::typeInto;

// The interval edit and its curve button are enabled for styles 2 and 3, the spray controls for
// styles 3 and 0. Style 3 turns on both groups and styles 1 and 4 neither, so the two conditions
// are tested apart from each other.
TEST(RasterbrushPanes, TheBrushStyleDecidesTheIntervalAndTheSpray) {
  runIn([](PaneApp &run) {
    CCustombrushToolParam brush;
    auto *general = run.Make<CWRasterbrushGeneralToolDlg>(brush, 2);
    auto *airbrush = run.Make<CWRasterbrushAirbrushToolDlg>(brush, 4);
    ASSERT_TRUE(general && airbrush);
    struct Case {
      int32_t style;
      bool interval, spray;
    } cases[] = {{1, false, false}, {2, true, false}, {3, true, true}, {4, false, false}, {0, false, true}};
    for (const Case &c : cases) {
      // The style is written straight into the block, which tells the panes nothing, so UpdatePane
      // has to read it again and set the enabling.
      brush.m_brushStyle = c.style;
      general->UpdatePane();
      airbrush->UpdatePane();
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(*general, CWRasterbrushGeneralToolDlg::kInterval)) != 0, c.interval) << c.style;
      // The curve buttons are numbered from kFirstControlId in the order size, opacity, hardness,
      // interval, so offset 3, id 109, is the interval's button. It has to follow its edit.
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(*general, CWRasterbrushGeneralToolDlg::kFirstControlId + 3)) != 0, c.interval)
          << c.style;
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(*airbrush, CWRasterbrushAirbrushToolDlg::kDensity)) != 0, c.spray) << c.style;
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(*airbrush, 103)) != 0, c.spray) << c.style;
    }
  });
}

// Types into the six edits one after another and checks both results of a change: the value that
// lands in the block and the code that goes out to listeners.
TEST(RasterbrushPanes, EachEditWritesItsFieldAndBroadcastsItsCode) {
  runIn([](PaneApp &run) {
    CCustombrushToolParam brush;
    auto *general = run.Make<CWRasterbrushGeneralToolDlg>(brush, 2);
    auto *airbrush = run.Make<CWRasterbrushAirbrushToolDlg>(brush, 4);
    ASSERT_TRUE(general && airbrush);
    struct Case {
      HWND pane;
      int id;
      const char *typed;
      // The lambda holds the block by reference, so the field is read when the check runs, after
      // the typing, and not when the table is built.
      std::function<double()> field;
      int code;
    } cases[] = {
        {*general, CWRasterbrushGeneralToolDlg::kOpacity, "42", [&] { return brush.m_color.m_opacity; }, 2},
        {*general, CWRasterbrushGeneralToolDlg::kHardness, "7", [&] { return brush.m_general.m_hardness; }, 3},
        {*general, CWRasterbrushGeneralToolDlg::kInterval, "300", [&] { return brush.m_interval.m_intervalPercent; }, 4},
        {*general, CWRasterbrushGeneralToolDlg::kSize, "5", [&] { return brush.m_general.m_size.GetData(); }, 1},
        {*airbrush, CWRasterbrushAirbrushToolDlg::kDensity, "9", [&] { return brush.m_airbrush.m_density; }, 9},
        {*airbrush, CWRasterbrushAirbrushToolDlg::kSpraySize, "20", [&] { return brush.m_airbrush.m_spraySize.GetData(); }, 8},
    };
    for (const Case &c : cases) {
      // Emptied for each case, since the check below compares the whole list of codes and would
      // otherwise include those of the edits before.
      run.recorder.seen.clear();
      HWND edit = GetDlgItem(c.pane, c.id);
      // Selecting the whole text first makes the typed digits replace the old value instead of
      // being added to it.
      SendMessageA(edit, EM_SETSEL, 0, -1);
      typeInto(edit, c.typed);
      EXPECT_DOUBLE_EQ(c.field(), std::atof(c.typed)) << c.id;
      std::vector<int> codes;
      for (const auto &seen : run.recorder.seen) codes.push_back(seen.first);
      // One broadcast is expected per typed character. For the interval, "300" has three
      // characters, so the list must be 4, 4, 4.
      EXPECT_EQ(codes, std::vector<int>(std::strlen(c.typed), c.code)) << c.id;
    }
  });
}

// Runs 40 combinations of layer kind, bit depth, dither preference and brush head. Opacity and
// hardness have different rules, so a case where they disagree matters: a 1-bit bitmap layer with
// dither on and head 0 has opacity disabled but hardness enabled.
TEST(RasterbrushPanes, OpacityAndHardnessFollowTheLayerAndTheHead) {
  runIn([](PaneApp &run) {
    CRasterbrushToolParam brush;
    auto *general = run.Make<CWRasterbrushGeneralToolDlg>(brush, 2);
    ASSERT_TRUE(general);
    HWND opacity = GetDlgItem(*general, CWRasterbrushGeneralToolDlg::kOpacity);
    HWND hardness = GetDlgItem(*general, CWRasterbrushGeneralToolDlg::kHardness);
    for (uint32_t kind : {QVKIND_BITMAP, QVKIND_RASTER_V3})
      for (int bits : {1, 2, 8, 24, 32})
        for (int dither : {0, 1})
          for (int32_t head : {0, 3}) {
            // Preference and head have to be set before UpdateLayerEnabling runs, because the
            // enabling is worked out during that call.
            run.app.Preferences()->m_toolUseDither = dither;
            brush.m_shape.m_headType = head;
            std::unique_ptr<QVLayer> layer(QVLayer::CreateLayer(kind, 0, nullptr, 1));
            ASSERT_TRUE(layer);
            layer->SetBitCount(bits);
            general->UpdateLayerEnabling(layer.get());
            const auto where = ::testing::Message() << "kind " << kind << " bits " << bits << " dither " << dither
                                                    << " head " << head;
            // Below 8 bits, opacity needs both a QVKIND_RASTER_V3 layer and dither. Hardness
            // accepts dither on either kind but also requires head 0, whatever the depth.
            EXPECT_EQ(IsWindowEnabled(opacity) != 0, bits >= 8 || (kind == QVKIND_RASTER_V3 && dither)) << where;
            EXPECT_EQ(IsWindowEnabled(hardness) != 0, (bits >= 8 || dither) && head == 0) << where;
          }
  });
}


// Clicks the head and colour buttons by sending their commands, then checks the records. The three
// heads without a size stand between two that have one, so the size controls must go off and come
// on again.
TEST(JointLinePanes, HeadsAndColoursWriteTheirRecordsAndTheSizeFollowsTheHead) {
  runIn([](PaneApp &run) {
    CJointLineToolParam joint;
    auto *filter = run.Make<CWFilterToolDlg>(joint, 1);
    auto *colours = run.Make<CWJointLineToolDlg>(joint, 2);
    ASSERT_TRUE(filter && colours);
    struct Head {
      int id;
      int32_t type;
      bool sized;
    } heads[] = {{2168, 1, true}, {2169, 7, false}, {2171, 5, false}, {2170, 4, false}, {2167, 0, true}};
    HWND size = GetDlgItem(*filter, CWFilterToolDlg::kSize);
    char typed[2] = "2";
    for (const Head &h : heads) {
      SendMessageA(*filter, WM_COMMAND, MAKEWPARAM(h.id, BN_CLICKED), 0);
      EXPECT_EQ(joint.m_area.m_areaKind, h.type) << h.id;
      for (int id : std::initializer_list<int>{CWFilterToolDlg::kSize, CWFilterToolDlg::kSyncViewScale, CWFilterToolDlg::kPressure,
                     CWFilterToolDlg::kPreviewId})
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(*filter, id)) != 0, h.sized) << h.id << " " << id;
      // Typed into anyway, the size of an effect head stays.
      const double before = joint.m_area.m_effectSize.GetData();
      SendMessageA(size, EM_SETSEL, 0, -1);
      // The digit moves on for each head, from 3 to 7. A size that stays the same therefore means
      // that the edit was ignored, not that the value already stored was typed again.
      ++typed[0];
      typeInto(size, typed);
      EXPECT_EQ(joint.m_area.m_effectSize.GetData() != before, h.sized) << h.id;
    }
    for (int32_t colour : {2, 1, 0}) {
      // Indexed by the colour value, so colour 2 is clicked through id 2090, colour 1 through 2089
      // and colour 0 through 2112.
      const int ids[] = {2112, 2089, 2090};
      SendMessageA(*colours, WM_COMMAND, MAKEWPARAM(ids[colour], BN_CLICKED), 0);
      EXPECT_EQ(joint.m_joint.m_jointColor, colour);
    }
    HWND width = GetDlgItem(*colours, CWJointLineToolDlg::kWidth);
    SendMessageA(width, EM_SETSEL, 0, -1);
    typeInto(width, "1");
    EXPECT_DOUBLE_EQ(joint.m_joint.m_jointWidth.GetData(), 1.0);
    // Unlike the brush panes, these two broadcast nothing: the clicks and edits so far must leave
    // the recorder empty.
    EXPECT_TRUE(run.recorder.seen.empty());

    // Values the block corrects on loading show corrected.
    joint.m_area.m_areaKind = 3;
    // Area kind 3 is none of the values the five heads write (0, 1, 4, 5, 7), and colour 5 lies
    // beyond the three colours. Both must come back as 0.
    joint.m_joint.m_jointColor = 5;
    joint.CorrectWrongValue();
    filter->UpdatePane();
    colours->UpdatePane();
    EXPECT_EQ(joint.m_area.m_areaKind, 0);
    EXPECT_EQ(joint.m_joint.m_jointColor, 0);
  });
}

TEST(JointLinePanes, TheSizePreviewFollowsTheZoomAndADragWritesTheSize) {
  runIn([](PaneApp &run) {
    CJointLineToolParam joint;
    joint.m_area.m_effectSize = UCLength(1.0, 2, 600);  // 1 mm
    auto *filter = run.Make<CWFilterToolDlg>(joint, 1);
    ASSERT_TRUE(filter && filter->GetPreview());
    CBrushShapeCtrl *preview = filter->GetPreview();
    // No page: 600 pixels per inch.
    const int atFull = preview->GetSize();
    // 600 / 25.4 is about 23.6 pixels for one millimetre, and the cast drops the fraction, giving
    // 23.
    EXPECT_EQ(atFull, static_cast<int>(600.0 / 25.4));
    QVFakePageView zoomed(nullptr, 2 * 4096);
    for (int sync : {0, 1}) {
      joint.m_area.m_syncViewScale = sync;
      filter->RedrawPreview(&zoomed);
      // The fake page is zoomed to twice the full scale of 4096. With sync off the preview grows
      // with it, 47.2 cut to 47; with sync on it stays at 23.
      EXPECT_EQ(preview->GetSize(), static_cast<int>((sync ? 1 : 2) * 600.0 / 25.4)) << sync;
    }
    filter->ShowPane(1);
    EXPECT_TRUE(preview->IsDabShown());
    // The button goes down 20 pixels to the right of (26, 26). The size expected below is twice
    // that distance, 40 pixels, so the drag sets a radius.
    preview->OnLButtonDown(POINT{26 + 20, 26}, 0);
    preview->OnLButtonUp(POINT{26 + 20, 26});
    // Messages posted during the drag are dispatched first, so that the size is checked after they
    // have been handled.
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    EXPECT_NEAR(joint.m_area.m_effectSize.GetAsPixelD(600.0), 40.0, 0.25);
    EXPECT_TRUE(run.recorder.seen.empty());
  });
}

// The interval does not change the dab, so the preview is left as it is.
TEST(RasterbrushPanes, TheStampIntervalBroadcastsWithoutRedrawingThePreview) {
  runIn([](PaneApp &run) {
    CCustombrushToolParam brush;
    // Set before the pane is made, because the interval edit is enabled for some brush styles
    // only.
    brush.m_brushStyle = CRasterbrushToolParam::kStyleStamp;
    brush.m_general.m_size = UCLength(20, 0, 600);
    auto *general = run.Make<CWRasterbrushGeneralToolDlg>(brush, 2);
    ASSERT_TRUE(general && general->GetPreview());
    general->ShowPane(1);
    ASSERT_NEAR(general->GetPreview()->GetLastDiameter(), 20.0, 1e-9);
    // Changed behind the pane: only a redraw would show it.
    brush.m_general.m_size = UCLength(30, 0, 600);
    run.recorder.seen.clear();
    HWND interval = GetDlgItem(*general, CWRasterbrushGeneralToolDlg::kInterval);
    SendMessageA(interval, EM_SETSEL, 0, -1);
    typeInto(interval, "9");
    // Carries out pending preview redraws now. Without it, an unchanged diameter could just mean
    // that the redraw had not happened yet.
    general->FlushPreviews();
    ASSERT_EQ(run.recorder.seen.size(), 1u);
    EXPECT_EQ(run.recorder.seen[0].first, 4);
    EXPECT_NEAR(general->GetPreview()->GetLastDiameter(), 20.0, 1e-9);
    // The counter-check: a hardness edit does redraw, and the preview then shows the 30 that was
    // set behind the pane. This proves that the 20 seen before came from a redraw that was never
    // asked for.
    HWND hardness = GetDlgItem(*general, CWRasterbrushGeneralToolDlg::kHardness);
    SendMessageA(hardness, EM_SETSEL, 0, -1);
    typeInto(hardness, "9");
    general->FlushPreviews();
    EXPECT_NEAR(general->GetPreview()->GetLastDiameter(), 30.0, 1e-9);
  });
}

}  // namespace rasterbrushpanes_test
