// The shape tools' pane: what each tool shows, what each creation type allows, opacity by the layer, and
// which changes reach the other views.
#include "app/dialogs/shapepanes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "app/dialogs/headshapepanes.h"
#include "app/dialogs/testsupport/panecontrols.h"
#include "app/palettes/tooloptionpalette.h"
#include "app/shell/apppreference.h"
#include "app/shell/paletteobjects.h"
#include "app/shell/toolmanager.h"
#include "app/tools/shapetool.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"

namespace shapepanes_test {

using namespace panetest;
using Pane = CWShapeToolGeneralDlg;

// Makes a block through a short-lived tool, so a test can open a pane without a tool manager or a
// selected tool.
template <class Tool>
std::unique_ptr<CToolParam> blockOf() {
  Tool tool;
  return std::unique_ptr<CToolParam>(tool.CreateParam());
}

// Gives the part of the block that the shape tools share; a block of another kind throws here.
CShapeDrawToolParamBase &shapeOf(std::unique_ptr<CToolParam> &block) {
  return dynamic_cast<CShapeDrawToolParamBase &>(*block);
}

// Goes through the six tools and checks visibility alone; what is enabled is left to the tests
// below.
TEST(ShapePane, EachToolShowsItsOwnControls) {
  runIn([](PaneApp &run) {
    // The row owns its block through a unique_ptr and cannot be copied, which is why the loop
    // takes it by reference.
    struct Case {
      const char *tool;
      std::unique_ptr<CToolParam> block;
      bool fillClose, panelType, sharp, tapers, spline, polygon;
    } cases[] = {
        {"line", blockOf<CShapeLineTool>(), false, false, false, true, false, false},
        {"curve", blockOf<CShapeCurveTool>(), false, false, false, true, false, false},
        {"polyline", blockOf<CShapePolylineTool>(), true, true, true, true, true, false},
        {"rectangle", blockOf<CShapeRectTool>(), true, true, true, false, false, false},
        {"ellipse", blockOf<CShapeEllipseTool>(), true, true, false, false, false, false},
        {"polygon", blockOf<CShapePolygonTool>(), true, true, true, false, false, true},
    };
    for (Case &c : cases) {
      UCWindow *made = run.Make(*c.block, 1);
      ASSERT_TRUE(dynamic_cast<Pane *>(made)) << c.tool;
      // The polygon's pane derives from the general one and passes the assertion above too, so a
      // second cast has to tell them apart.
      EXPECT_EQ(dynamic_cast<CWShapePolygonToolDlg *>(made) != nullptr, c.polygon) << c.tool;
      HWND pane = *made;
      EXPECT_EQ(shown(pane, Pane::kFillClose), c.fillClose) << c.tool;
      EXPECT_EQ(shown(pane, Pane::kTypeIds[3]), c.panelType) << c.tool;
      EXPECT_EQ(shown(pane, Pane::kSharpCorner), c.sharp) << c.tool;
      // Follows from the two columns before it and needs none of its own: the ellipse has closing
      // without corners, hence no separator.
      EXPECT_EQ(shown(pane, Pane::kSeparator), c.fillClose && c.sharp) << c.tool;
      // The two check boxes are tested with the lengths because they are shown through them, as
      // their companions.
      for (int id : {Pane::kTaperInLength, Pane::kTaperOutLength, Pane::kTaperIn, Pane::kTaperOut})
        EXPECT_EQ(shown(pane, id), c.tapers) << c.tool << " " << id;
      EXPECT_EQ(shown(pane, Pane::kSpline), c.spline) << c.tool;
      EXPECT_FALSE(shown(pane, Pane::kMagnetOn)) << c.tool;
      EXPECT_FALSE(shown(pane, Pane::kMagnetPower)) << c.tool;
      EXPECT_TRUE(dynamic_cast<Pane *>(made)->GetPreview()) << c.tool;
    }
  });
}

// Uses the polyline because it shows all the controls in question, the spline box and tapers
// included.
TEST(ShapePane, TheCreationTypeDecidesWhatCanBeSet) {
  runIn([](PaneApp &run) {
    auto block = blockOf<CShapePolylineTool>();
    auto *pane = run.Make<Pane>(*block, 1);
    ASSERT_TRUE(pane);
    // The row number is the creation type, so the rows must stay in type order whatever order the
    // loop clicks in.
    struct Row {
      bool width, fillClose, sharp, tapers;
    } rows[] = {{true, true, true, true}, {false, false, false, false}, {true, true, true, true},
                {true, false, true, false}};
    // Ends on type 0 on purpose: closing and corners are clicked after the loop, and types 1 and 3
    // would leave the closing disabled.
    for (int type : {1, 3, 2, 0}) {
      click(*pane, Pane::kTypeIds[type]);
      EXPECT_EQ(shapeOf(block).m_createType, type);
      for (int i = 0; i < 4; ++i) EXPECT_EQ(pane->GetTypeButton(i).GetCheck(), i == type ? 1 : 0) << type;
      const Row &r = rows[type];
      EXPECT_EQ(enabled(*pane, Pane::kWidth), r.width) << type;
      // The label is never enabled by id in the pane; it has to follow the width edit as its
      // companion.
      EXPECT_EQ(enabled(*pane, Pane::kWidthLabel), r.width) << type;
      EXPECT_EQ(enabled(*pane, Pane::kFillClose), r.fillClose) << type;
      EXPECT_EQ(enabled(*pane, Pane::kSharpCorner), r.sharp) << type;
      for (int id : {Pane::kTaperInLength, Pane::kTaperOutLength, Pane::kTaperIn, Pane::kTaperOut})
        EXPECT_EQ(enabled(*pane, id), r.tapers) << type << " " << id;
    }
    click(*pane, Pane::kFillClose);
    click(*pane, Pane::kSharpCorner);
    // Both settings are expected to be 1 after one click, so a fresh block has to start with them
    // off.
    EXPECT_EQ(shapeOf(block).m_fillClose, 1);
    EXPECT_EQ(shapeOf(block).m_sampling.m_sharpCorner, 1);
    toggle(*pane, Pane::kSpline);
    EXPECT_EQ(dynamic_cast<CShapePolylineToolParam &>(*block).m_polySpline, 1);
  });
}

// Hands layers straight to the pane, so no document or page window is needed.
TEST(ShapePane, OpacityFollowsTheCurrentLayer) {
  runIn([](PaneApp &run) {
    auto block = blockOf<CShapeRectTool>();
    auto *pane = run.Make<Pane>(*block, 1);
    ASSERT_TRUE(pane);
    // The first five rows vary depth and dithering: 8 bits are enough, while 1 bit needs both a V3
    // raster layer and dithering. The last three show the vector layer trading opacity for the
    // magnet, and a type other than 0 turning both off.
    struct Case {
      uint32_t kind;
      int bits, dither, type;
      bool opacity, magnet;
    } cases[] = {
        {QVKIND_BITMAP, 8, 0, 0, true, false},      {QVKIND_BITMAP, 1, 0, 0, false, false},
        {QVKIND_RASTER_V3, 1, 1, 0, true, false},   {QVKIND_RASTER_V3, 1, 0, 0, false, false},
        {QVKIND_BITMAP, 1, 1, 0, false, false},     {QVKIND_VECTOR_V4, 32, 0, 0, false, true},
        {QVKIND_BITMAP, 32, 0, 1, false, false},    {QVKIND_VECTOR_V4, 32, 0, 2, false, false},
    };
    for (const Case &c : cases) {
      run.app.GetPreferences()->m_toolUseDither = c.dither;
      // Written without a click, which works because UpdateLayerEnabling reads the type from the
      // block at every call.
      shapeOf(block).m_createType = c.type;
      // The layer is freed at the end of each round; the pane only looks at it during the call and
      // keeps no pointer.
      std::unique_ptr<QVLayer> layer(QVLayer::CreateLayer(c.kind, 0, nullptr, 1));
      ASSERT_TRUE(layer);
      layer->SetBitCount(c.bits);
      pane->UpdateLayerEnabling(layer.get());
      EXPECT_EQ(enabled(*pane, Pane::kOpacity), c.opacity) << c.kind << " " << c.bits << " " << c.dither;
      EXPECT_EQ(enabled(*pane, Pane::kOpacityLabel), c.opacity) << c.kind;
      EXPECT_EQ(enabled(*pane, Pane::kMagnetPower), c.magnet) << c.kind << " " << c.type;
    }
    // Without a layer nothing changes.
    const bool before = enabled(*pane, Pane::kOpacity);
    // The last row left opacity disabled, and a null layer must leave that state alone, not fall
    // back to some default.
    pane->UpdateLayerEnabling(nullptr);
    EXPECT_EQ(enabled(*pane, Pane::kOpacity), before);
  });
}

TEST(ShapePane, ListsAndCornersStoreWithinTheirRanges) {
  runIn([](PaneApp &run) {
    auto block = blockOf<CShapePolygonTool>();
    auto &polygon = dynamic_cast<CShapePolygonToolParam &>(*block);
    // Set before the pane is made, so that the list has to show the stored power 3 as entry 2;
    // choosing entry 0 then stores 1.
    polygon.m_magnetPower = 3;
    HWND pane = *run.Make(*block, 1);
    EXPECT_EQ(chosen(pane, Pane::kMagnetPower), 2);
    choose(pane, Pane::kMagnetPower, 0);
    EXPECT_EQ(polygon.m_magnetPower, 1);
    // The rows are typed one after the other into the same edit. The row before the empty one
    // stores 3, so the 5 must come from the range and cannot be left over.
    struct Typed {
      const char *keys;
      int32_t stored;
    } corners[] = {{"6", 6}, {"40", 32}, {"2", 3}, {"", 5}};
    for (const Typed &t : corners) {
      retype(pane, CWShapePolygonToolDlg::kCorners, t.keys);
      EXPECT_EQ(polygon.m_polyPoints, t.stored) << t.keys;
      EXPECT_EQ(text(pane, CWShapePolygonToolDlg::kCorners), t.keys) << "the text stays as typed";
    }
    // Neither the magnet's power nor the number of corners is broadcast.
    EXPECT_TRUE(run.recorder.seen.empty());
  });
}

// Two panes share one block. The edits go into the first, and the second can learn of them only
// through the broadcasts.
TEST(ShapePane, WidthOpacityAndTapersAreToldAndFollowed) {
  runIn([](PaneApp &run) {
    auto block = blockOf<CShapeLineTool>();
    CShapeDrawToolParamBase &shape = shapeOf(block);
    auto *pane = run.Make<Pane>(*block, 1);
    auto *other = run.Make<Pane>(*block, 1);
    ASSERT_TRUE(pane && other);
    // Emptied once both panes exist, so the list compared below holds just what the edits cause.
    run.recorder.seen.clear();
    retype(*pane, Pane::kWidth, "2");
    EXPECT_NEAR(shape.m_general.m_size.GetAs(2), 2.0, 1e-6);
    retype(*pane, Pane::kOpacity, "40");
    EXPECT_EQ(shape.m_color.m_opacity, 40);
    click(*pane, Pane::kTaperIn);
    click(*pane, Pane::kTaperOut);
    EXPECT_EQ(shape.m_sampling.m_taperIn, 1);
    EXPECT_EQ(shape.m_sampling.m_taperOut, 1);
    // This length is typed after the switches, yet the list below ends with code 11, because taper
    // lengths are stored without a broadcast.
    retype(*pane, Pane::kTaperInLength, "3");
    EXPECT_NEAR(shape.m_sampling.m_taperInLength.GetAs(2), 3.0, 1e-6);
    using Seen = std::vector<std::pair<int, void *>>;
    // The sender is the first pane's window. An entry with another sender would mean that the
    // second pane had passed the change on.
    void *sender = static_cast<void *>(*pane);
    EXPECT_EQ(run.recorder.seen, (Seen{{1, sender}, {2, sender}, {2, sender}, {10, sender}, {11, sender}}));
    // The second pane followed every one of them without a word of its own.
    EXPECT_DOUBLE_EQ(std::atof(text(*other, Pane::kWidth).c_str()), 2.0);
    EXPECT_EQ(std::atoi(text(*other, Pane::kOpacity).c_str()), 40);
    EXPECT_TRUE(checked(*other, Pane::kTaperIn));

    // A width from elsewhere (the brush size drag) is shown, not told again.
    shape.m_general.m_size = UCLength(1.5, 2);
    run.recorder.seen.clear();
    // Plays the part of a change made outside both panes: the block is already written and the
    // event carries only the code.
    run.app.FireEvent(6, TOOL_CHANGE_BRUSH_SIZE, nullptr, nullptr);
    EXPECT_EQ(text(*pane, Pane::kWidth), text(*other, Pane::kWidth));
    EXPECT_NE(text(*pane, Pane::kWidth).find("1.5"), std::string::npos) << text(*pane, Pane::kWidth);
    // The single entry is the event fired above; a second one would be a pane answering it.
    EXPECT_EQ(run.recorder.seen.size(), 1u);
    // Showing the width must not write it back, or the stored length could drift to whatever the
    // edit displays.
    EXPECT_NEAR(shape.m_general.m_size.GetAs(2), 1.5, 1e-6);
  });
}

// The rectangle tool current and the tool option palette with its panes.
class RectangleApp : public HostApp {
 public:
  // Set in CreateMainWindows and used by the test body, which runs later, inside RunApplication.
  CToolOptionPalette *palette = nullptr;

 protected:
  // Adds the rectangle tool alone and selects it, so the palette builds its panes for a shape
  // tool.
  int CreateTools(CToolManager *manager) override {
    auto *rect = new CShapeRectTool;
    manager->AddTool(rect);
    manager->AddParam(rect, rect->CreateParam());
    manager->SelectTool(rect);
    return manager->FinishSetup();
  }
  void CreateMainWindows() override {
    // The host's windows come first, since the palette is created with frame as its parent.
    HostApp::CreateMainWindows();
    auto *p = new CToolOptionPaletteObject;
    AddPalette(p);
    const RECT r{100, 0, 300, 300};
    p->Create(frame, &r);
    palette = p;
  }
};

// Needs the real palette, because ApplyCreateType reaches the head pane through it and skips that
// step when there is none.
TEST(ShapePane, OnlyAStrokeLeavesTheHeadPaneEnabled) {
  ShellHome home;
  RectangleApp app;
  app.body = [&](HostApp &) {
    app.palette->RebuildPanes();
    // Both start as null, so a pane that the palette did not build is caught by the assertion
    // after the loop.
    CWPaneViewDlg *shape = nullptr, *head = nullptr;
    for (int i = 0; i < app.palette->GetCreatedPanes().GetSize(); ++i) {
      const CToolOptionPalette::CREATED_TOOL_OPTION &c = app.palette->GetCreatedPanes()[i];
      // The panes are found by their kind and not by position, with the same code that
      // ApplyCreateType uses for the head pane.
      if (c.kind == ToolFourCC("SHAP")) shape = c.pane;
      if (c.kind == ToolFourCC("HDSH")) head = c.pane;
    }
    ASSERT_TRUE(shape && head);
    // Returns to type 0 after 1 and again after 2, so enabling the head pane again is tested as
    // well as disabling it.
    for (int type : {1, 0, 3, 2, 0}) {
      click(*shape, Pane::kTypeIds[type]);
      EXPECT_EQ(IsWindowEnabled(*head) != 0, type == 0) << type;
      // A disabled parent does not mark its children as disabled, so a control inside the pane is
      // checked besides the pane's own window.
      EXPECT_EQ(enabled(*head, CWShapePaneBase::kRate), type == 0) << type;
    }
  };
  ASSERT_EQ(RunApplication(app), 0);
}

}  // namespace shapepanes_test
