// What the option panes of the shape, selection, fill, frame, layer move, ruler cut, colour pick, text
// and view tools write survives each block's preset file.
#include "app/dialogs/tooloptionpanes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/fillpanes.h"
#include "app/dialogs/framepanes.h"
#include "app/dialogs/oppanes.h"
#include "app/dialogs/pickpanes.h"
#include "app/dialogs/selectpanes.h"
#include "app/dialogs/shapepanes.h"
#include "app/dialogs/testsupport/panecontrols.h"
#include "app/dialogs/viewpane.h"
#include "app/tools/buckettool.h"
#include "app/tools/frametool.h"
#include "app/tools/layermovetool.h"
#include "app/tools/rulercuttool.h"
#include "app/tools/selectlayertool.h"
#include "app/tools/selectobjecttool.h"
#include "app/tools/selecttool.h"
#include "app/tools/shapetool.h"
#include "app/tools/spuittool.h"
#include "app/tools/texttool.h"
#include "app/tools/viewtools.h"

#include <unistd.h>

namespace tooloptionpanes_test {

using namespace panetest;

// Each call builds a Tool on the stack, asks it for a parameter block and lets the Tool die on
// return. The block must therefore stand on its own, and the caller owns it; the test puts it
// straight into a unique_ptr.
template <class Tool>
std::function<CToolParam *()> maker() {
  return [] {
    Tool tool;
    return tool.CreateParam();
  };
}

// The cast is to a reference, so a block of another class throws std::bad_cast and fails the test
// instead of reading unrelated memory as T.
template <class T>
T &as(CToolParam &p) {
  return dynamic_cast<T &>(p);
}

// Turns a length into a plain number in one fixed unit, so lengths can sit in the same list as
// flags and counts and be compared with the same tolerance.
double mm(const UCLength &l) { return l.GetAs(2); }

// Presets written after pane edits, in a folder of the process's own, or kept in the folder
// QV_KEEP_PRESETS names (the preset reader's fuzz seeds come from there).
struct PresetFolder {
  // Must stay declared before path: members are initialised in declaration order, and path's
  // initialiser reads kept. The process id in the default folder keeps test runs side by side from
  // sharing files.
  const char *kept = std::getenv("QV_KEEP_PRESETS");
  std::string path = kept ? std::string(kept)
                          : std::filesystem::temp_directory_path().string() + "/qv_panepresets2_" + std::to_string(getpid());
  PresetFolder() { std::filesystem::create_directories(path); }
  ~PresetFolder() {
    // A folder named from outside is left with its files; only the temporary one is deleted.
    if (!kept) std::filesystem::remove_all(path);
  }
  UCFilePath File(const std::string &name) const { return UCFilePath((path + "/" + name).c_str()); }
};

// One row of the table: how to get a block, which panes to open over it, what to do in them and
// which values to look at afterwards. Supporting another tool takes a new row, not new test code.
struct Case {
  const char *name;
  std::function<CToolParam *()> make;
  // Pane indices as the block numbers them. The edit function gets the windows by position in this
  // list, so with {1, 3} p[0] is pane 1 and p[1] is pane 3.
  std::vector<int> panes;
  // Works the panes made for the indices, in their order.
  std::function<void(const std::vector<HWND> &)> edit;
  // Flattens the values under test to doubles. List only fields that the edit changes, because the
  // test also demands that every one differs from a fresh block. A failure names a field by its
  // position here.
  std::function<std::vector<double>(CToolParam &)> fields;
};

// Each row runs a full round trip: open the panes over a block, work them, save the block, load
// the file into a second block and compare the two. A third, untouched block supplies the
// defaults.
TEST(PanePresets, WhatTheseToolsPanesWriteSurvivesThePresetFile) {
  const Case cases[] = {
      {"rectangle", maker<CShapeRectTool>(), {1, 3},
       [](const std::vector<HWND> &p) {
         click(p[0], CWShapeToolGeneralDlg::kTypeIds[2]);
         click(p[0], CWShapeToolGeneralDlg::kFillClose);
         click(p[0], CWShapeToolGeneralDlg::kSharpCorner);
         retype(p[0], CWShapeToolGeneralDlg::kWidth, "2");
         retype(p[0], CWShapeToolGeneralDlg::kOpacity, "40");
         toggle(p[1], CWOpFaceToolDlg::kStartCenter);
         toggle(p[1], CWOpFaceToolDlg::kRateLock);
         retype(p[1], CWOpFaceToolDlg::kHorzRate, "3.5");
         toggle(p[1], CWOpFaceToolDlg::kEnableRotate);
         // The angle controls go by CWOpLineToolDlg's ids although they are worked in the same
         // window as the CWOpFaceToolDlg ones above.
         click(p[1], CWOpLineToolDlg::kAngleLock);
         retype(p[1], CWOpLineToolDlg::kAngleStep, "30");
       },
       [](CToolParam &b) -> std::vector<double> {
         auto &s = as<CShapeDrawToolParamBase>(b);
         // Eleven values for the eleven edits above, in the same order, so "field 3" in a failure
         // is the width typed as 2 and "field 7" the rate typed as 3.5.
         return {double(s.m_createType), double(s.m_fillClose), double(s.m_sampling.m_sharpCorner),
                 mm(s.m_general.m_size), double(s.m_color.m_opacity), double(s.m_shapeOp.m_startCenter),
                 double(s.m_shapeOp.m_rateLock), s.m_shapeOp.m_horzRate, double(s.m_shapeOp.m_enableRotate),
                 double(s.m_shapeOp.m_angleLock), double(s.m_shapeOp.m_angleLockStep)};
       }},
      {"polygon", maker<CShapePolygonTool>(), {1},
       [](const std::vector<HWND> &p) { retype(p[0], CWShapePolygonToolDlg::kCorners, "7"); },
       [](CToolParam &b) -> std::vector<double> { return {double(as<CShapePolygonToolParam>(b).m_polyPoints)}; }},
      {"polyline", maker<CShapePolylineTool>(), {1},
       [](const std::vector<HWND> &p) {
         toggle(p[0], CWShapeToolGeneralDlg::kSpline);
         click(p[0], CWShapeToolGeneralDlg::kTaperIn);
         retype(p[0], CWShapeToolGeneralDlg::kTaperInLength, "3");
       },
       [](CToolParam &b) -> std::vector<double> {
         auto &s = as<CShapePolylineToolParam>(b);
         return {double(s.m_polySpline), double(s.m_sampling.m_taperIn), mm(s.m_sampling.m_taperInLength)};
       }},
      {"wand", maker<CSelectWandTool>(), {1, 2, 3},
       [](const std::vector<HWND> &p) {
         // The mode buttons are addressed by offset from the first, so this clicks the third; the
         // result is read back from m_selectLock.
         click(p[0], CWSelectToolGeneralDlg::kFirstMode + 2);
         toggle(p[1], CWFillReferToolDlg::kMultiLayer);
         choose(p[1], CWFillReferToolDlg::kLayerType, 2);
         // The fraction here and the negative length below show that neither the decimals nor the
         // sign get lost on the way through the block and the file.
         retype(p[1], CWFillReferToolDlg::kColorMargin, "25.5");
         toggle(p[2], CWSelectWandToolDlg::kExpandUse);
         retype(p[2], CWSelectWandToolDlg::kExpand, "-0.4");
       },
       [](CToolParam &b) -> std::vector<double> {
         auto &w = as<CSelectWandToolParam>(b);
         return {double(w.m_selectLock), double(w.m_flood.m_referMultiLayer), double(w.m_flood.m_referLayerType),
                 w.m_flood.m_colorMargin, double(w.m_flood.m_expandUse), mm(w.m_flood.m_expand)};
       }},
      {"bucket", maker<CBucketTool>(), {2},
       [](const std::vector<HWND> &p) {
         retype(p[0], CWBuckerToolDlg::kOpacity, "35");
         toggle(p[0], CWBuckerToolDlg::kKeepAlpha);
         click(p[0], CWBuckerToolDlg::kDragFill);
       },
       [](CToolParam &b) -> std::vector<double> {
         auto &k = as<CBucketToolParam>(b);
         return {double(k.m_color.m_opacity), double(k.m_keepAlpha), double(k.m_dragFill)};
       }},
      {"object", maker<CSelectObjectTool>(), {0},
       [](const std::vector<HWND> &p) {
         click(p[0], CWSelectObjectToolDlg::kContinuous);
         click(p[0], CWSelectObjectToolDlg::kAllLayers);
         retype(p[0], CWSelectObjectToolDlg::kInterval, "3");
       },
       [](CToolParam &b) -> std::vector<double> {
         auto &o = as<CSelectObjectToolParam>(b);
         return {double(o.m_continuous), double(o.m_allLayers), mm(o.m_guideInterval)};
       }},
      {"layer selection", maker<CSelectLayerTool>(), {0},
       [](const std::vector<HWND> &p) { toggle(p[0], CWSelectLayerToolDlg::kSelectShow); },
       [](CToolParam &b) -> std::vector<double> { return {double(as<CSelectLayerToolParam>(b).selectShow)}; }},
      {"frame", maker<CFrameTool>(), {0},
       [](const std::vector<HWND> &p) {
         // Row 0 has to stand for a resolution other than the block's default, or the check
         // against the fresh block fails.
         choose(p[0], CWFrameToolDlg::kResolution, 0);
         toggle(p[0], CWFrameToolDlg::kNonOptimize);
       },
       [](CToolParam &b) -> std::vector<double> {
         auto &f = as<CFrameToolParam>(b);
         // The order is the reverse of the edits: field 0 is the toggle, field 1 the resolution.
         return {double(f.m_nonOptimize), f.m_resolution};
       }},
      {"layer move", maker<CLayerMoveTool>(), {0},
       [](const std::vector<HWND> &p) {
         choose(p[0], CWLayerMoveToolDlg::kToneMove, 2);
         toggle(p[0], CWLayerMoveToolDlg::kLayerMode);
       },
       [](CToolParam &b) -> std::vector<double> {
         auto &m = as<CLayerMoveToolParam>(b);
         return {double(m.toneMoveMode), double(m.selectLayerMode)};
       }},
      {"ruler cut", maker<CRulerCutTool>(), {0},
       [](const std::vector<HWND> &p) {
         click(p[0], CWRulerCutToolDlg::kAngleLock);
         click(p[0], CWRulerCutToolDlg::kUseLineWidth);
       },
       [](CToolParam &b) -> std::vector<double> {
         auto &r = as<CRulerCutToolParam>(b);
         return {double(r.m_angleLock), double(r.m_useLineWidth)};
       }},
      {"colour pick", maker<CSpuitTool>(), {0},
       [](const std::vector<HWND> &p) {
         choose(p[0], CWSpuitToolDlg::kReferType, 2);
         toggle(p[0], CWSpuitToolDlg::kUseRound);
         retype(p[0], CWSpuitToolDlg::kRound, "0.5");
       },
       [](CToolParam &b) -> std::vector<double> {
         auto &s = as<CSpuitToolParam>(b);
         return {double(s.referType), double(s.useRound), mm(s.round)};
       }},
      {"text", maker<CTextTool>(), {0}, [](const std::vector<HWND> &p) { click(p[0], CWTextToolDlg::kTextFolder); },
       [](CToolParam &b) -> std::vector<double> { return {double(as<CTextToolParam>(b).m_textFolder)}; }},
      {"zoom", maker<CZoomTool>(), {0},
       [](const std::vector<HWND> &p) {
         // The zoom-out button has no field of its own; its click shows as a change of
         // m_zoomExpand.
         click(p[0], CWViewToolDlg::kZoomOut);
         click(p[0], CWViewToolDlg::kZoomCenter);
       },
       [](CToolParam &b) -> std::vector<double> {
         auto &z = as<CZoomToolParam>(b);
         return {double(z.m_zoomExpand), double(z.m_zoomCenter)};
       }},
  };
  runIn([&](PaneApp &run) {
    // Lives inside the callback, so the folder is also cleaned up when an ASSERT below returns
    // early from it.
    PresetFolder folder;
    for (const Case &c : cases) {
      // The edited block, the one that loads the file, and the one that keeps the defaults. They
      // are declared ahead of the windows' use and outlive them: the panes over block are
      // destroyed at the end of the pass, before block is freed.
      std::unique_ptr<CToolParam> block(c.make()), read(c.make()), fresh(c.make());
      std::vector<HWND> panes;
      for (int index : c.panes) {
        UCWindow *pane = run.Make(*block, index);
        ASSERT_TRUE(pane) << c.name << " " << index;
        panes.push_back(*pane);
      }
      c.edit(panes);
      const UCFilePath file = folder.File(std::string(c.name) + "_edited.tpf");
      ASSERT_EQ(block->SaveFile(&file), 1) << c.name;
      ASSERT_EQ(read->LoadFile(file), 1) << c.name;
      // Expected values come from the edited block, not from the typed text, so the comparison is
      // about the file alone, whatever rounding the pane applied.
      const std::vector<double> written = c.fields(*block), back = c.fields(*read), defaults = c.fields(*fresh);
      // Guards the loop below, which indexes all three lists by the size of written.
      ASSERT_EQ(back.size(), written.size());
      for (size_t i = 0; i < written.size(); ++i) {
        // The tolerance forgives the rounding of lengths and rates in the file; flags and counts
        // differ by at least 1 and cannot slip through.
        EXPECT_NEAR(back[i], written[i], 1e-6) << c.name << " field " << i;
        // Without this the round trip could pass on nothing: if a pane ignored the typed opacity
        // of 40, both blocks would hold the default and agree.
        EXPECT_NE(written[i], defaults[i]) << c.name << " field " << i << " was not changed by the pane";
      }
      // The windows go before their pane objects, and both before the next row. Clearing the list
      // afterwards leaves no pointer to a deleted pane in run.
      for (UCWindow *w : run.made) {
        DestroyWindow(*w);
        delete w;
      }
      run.made.clear();
    }
  });
}

}  // namespace tooloptionpanes_test
