/*
 * Exercises the selection commands through the command factory by their numeric ids, on a small
 * page with one raster layer. Each test sets up layers and a selection, runs a command or asks its
 * state, then compares the answer, the selection bounds, the layer stack and the number of history
 * steps. Answers of a run are 1 for done, 2 for cancelled and 3 for failed; a state is 1 for
 * enabled and 2 for disabled. Several tests finish with an undo, to show that the command formed a
 * single step.
 */
#include "app/commands/selectcommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/commands/commandfactory.h"
#include "app/commands/testsupport/layerpage.h"
#include "app/commands/testsupport/programtexts.h"
#include "app/view/selectarea.h"
#include "common/image/ucvoffscreen.h"
#include "common/pref/ucregkey.h"
#include "common/file/testsupport/uctestfolder.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvvectorsetting.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayerkind.h"
#include "platform/win/windriver.h"

namespace {

// A page of one raster layer, current and selected, with an empty selection mask.
struct SelectPage : LayerPage {
  QVLayer *ink = nullptr;
  // Layers the base fixture brought along are removed first, so that ink sits at index 0 and layer
  // counts start from one.
  SelectPage() {
    while (Layers().GetCount()) Layers().Delete(0, 1);
    ink = qvAddLayer(*page, QVKIND_RASTER_V3, 8, "ink");
    ink->Select(1);
    Layers().SetCurrentIndex(0, 1, 1);
    Area().CreateMaskLayers(1);
  }
  CSelectArea &Area() { return *handler->GetSelectArea(); }
  void Select(const UCRect &r) { Area().SelectRect(window.GetPageView(), r, SELECT_NEW, 0, 0); }
  // An empty rectangle leaves the new layer blank. Otherwise the rectangle is filled in opaque
  // black, which is what the commands read as selected.
  QVLayer *AddSelectionLayer(const UCRect &r, int visible) {
    QVLayer *l = qvAddLayer(*page, QVKIND_SELECT_AREA, 1, "sel");
    if (!r.IsRectEmpty()) l->GetOffscreenImage()->RectFill(r, 0, 0xFF000000u);
    l->SetVisibility(visible);
    return l;
  }
  // A fresh command is created for each run, so no state carries over between calls and the
  // factory's id mapping is tested as well.
  int32_t Run(int32_t id) {
    std::unique_ptr<CCommandBase> c(CreateCommand(id));
    COMMAND_CONTEXT context = Context();
    return c->Execute(&context);
  }
  int32_t State(int32_t id, bool withWindow = true) {
    std::unique_ptr<CCommandBase> c(CreateCommand(id));
    COMMAND_CONTEXT context = Context();
    // Clearing the page window imitates a program with no open page, the case in which the
    // commands have to be disabled.
    if (!withWindow) context.pageWindow = nullptr;
    return c->GetState(&context);
  }
  UCRect Bounds() {
    UCRect r;
    Area().GetRect(r, 0);
    return r;
  }
};

std::string S(const UCRect &r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
         std::to_string(r.bottom);
}

TEST(SelectCommands, StateTable) {
  // The setups combine three ingredients: a selection, a selection layer and the edit mode. The
  // pair kLayer and kLayerAndSelected separates replacing, which needs just the layer, from adding
  // and subtracting, which need both.
  enum Setup { kNoWindow, kNothing, kSelected, kEditMode, kLayer, kHiddenLayer, kLayerAndSelected };
  struct Case {
    int32_t id;
    Setup setup;
    int32_t state;
  } cases[] = {
      {40400, kNoWindow, 2},         {40400, kNothing, 1},          {40401, kNothing, 2},
      {40401, kSelected, 1},         {40402, kNothing, 2},          {40402, kSelected, 1},
      {40407, kSelected, 1},         {40407, kEditMode, 2},         {40407, kNothing, 2},
      {40408, kLayer, 1},            {40408, kHiddenLayer, 2},      {40408, kNothing, 2},
      {40409, kLayer, 2},            {40409, kLayerAndSelected, 1}, {40410, kLayer, 2},
      {40410, kLayerAndSelected, 1}, {40411, kSelected, 1},         {40411, kEditMode, 2},
      {40411, kNothing, 2},          {40401, kNoWindow, 2},         {40408, kNoWindow, 2},
  };
  for (const Case &c : cases) {
    // Each case gets its own page, so selections, layers and edit mode cannot leak into the next.
    SelectPage p;
    if (c.setup == kSelected || c.setup == kEditMode || c.setup == kLayerAndSelected) p.Select(UCRect(10, 10, 50, 50));
    if (c.setup == kEditMode) p.handler->SetEditMode(1);
    if (c.setup == kLayer || c.setup == kLayerAndSelected) p.AddSelectionLayer(UCRect(0, 0, 5, 5), 1);
    if (c.setup == kHiddenLayer) p.AddSelectionLayer(UCRect(0, 0, 5, 5), 0);
    EXPECT_EQ(c.state, p.State(c.id, c.setup != kNoWindow)) << c.id << " setup " << c.setup;
  }
  // The frame command wants a raster current layer outside a frame.
  SelectPage p;
  p.Select(UCRect(10, 10, 50, 50));
  // The selection is kept valid here, so the folder as current layer is the one reason left for
  // the disabled state.
  QVLayer *folder = qvAddLayer(*p.page, QVKIND_FOLDER, 8, "folder");
  p.Layers().SetCurrentLayer(folder, 0, 0);
  EXPECT_EQ(2, p.State(40411));

  // Nor in a panel's own window.
  SelectPage own;
  own.Select(UCRect(10, 10, 50, 50));
  // Ink is filled so that the run cannot end in the nothing-inside failure, which would answer 3.
  // The expected 2 then shows that the panel's window stopped it, and the equal layer count that
  // nothing was inserted.
  own.ink->GetOffscreenImage()->RectFill(UCRect(0, 0, 300, 400), 0, 0xFF000000u);
  own.window.GetPageView()->SetTargetLayer(qvAddLayer(*own.page, QVKIND_FRAME_FOLDER, 8, "panel"));
  own.Layers().SetCurrentLayer(own.ink, 0, 0);
  const int layers = own.Layers().GetCount();
  EXPECT_EQ(2, own.State(40411));
  EXPECT_EQ(2, own.Run(40411));
  EXPECT_EQ(layers, own.Layers().GetCount());
}

TEST(SelectCommands, SelectAllDeselectAndInvertSteps) {
  SelectPage p;
  EXPECT_EQ(1, p.Run(40400));
  EXPECT_EQ(SELECTAREA_ALL, static_cast<int>(p.Area().GetState()));
  EXPECT_EQ(1, p.History().GetCount());
  // Already the whole page: nothing changes, no step, still done.
  EXPECT_EQ(1, p.Run(40400));
  EXPECT_EQ(1, p.History().GetCount());

  EXPECT_EQ(1, p.Run(40401));
  EXPECT_EQ(0u, p.Area().GetState());
  EXPECT_EQ(2, p.History().GetCount());
  // Nothing left to deselect: cancelled, no step.
  EXPECT_EQ(2, p.Run(40401));
  EXPECT_EQ(2, p.History().GetCount());

  // The page is 300 by 400, so inverting the top 200 rows has to leave rows 200 to 400.
  p.Select(UCRect(0, 0, 300, 200));
  EXPECT_EQ(1, p.Run(40402));
  EXPECT_EQ(UCRect(0, 200, 300, 400), p.Bounds());
  p.History().Undo(p.window.GetPageView(), 0);
  EXPECT_EQ(UCRect(0, 0, 300, 200), p.Bounds());
}

TEST(SelectCommands, SelectionLayersReplaceAddAndSubtract) {
  SelectPage p;
  p.AddSelectionLayer(UCRect(10, 10, 20, 20), 1);
  p.AddSelectionLayer(UCRect(30, 30, 40, 40), 1);
  p.AddSelectionLayer(UCRect(100, 100, 200, 200), 0);  // hidden layers stay out
  EXPECT_EQ(1, p.Run(40408));
  // The bounds enclose both visible layers, 10..20 and 30..40. Had the hidden layer been counted,
  // they would reach 200.
  EXPECT_EQ(UCRect(10, 10, 40, 40), p.Bounds());
  EXPECT_EQ(1, p.History().GetCount());

  // This direct selection adds no history step: the final count of 3 comes from the three commands
  // alone.
  p.Select(UCRect(50, 50, 60, 60));
  EXPECT_EQ(1, p.Run(40409));
  // Adding joins 50..60 to the layers' 10..40, giving 10..60. Subtracting the same layers then
  // leaves the 50..60 square.
  EXPECT_EQ(UCRect(10, 10, 60, 60), p.Bounds());
  EXPECT_EQ(1, p.Run(40410));
  EXPECT_EQ(UCRect(50, 50, 60, 60), p.Bounds());
  EXPECT_EQ(3, p.History().GetCount());
  p.History().Undo(p.window.GetPageView(), 0);
  EXPECT_EQ(UCRect(10, 10, 60, 60), p.Bounds());
}

TEST(SelectCommands, SelectionToLayerIsOneStep) {
  SelectPage p;
  p.Select(UCRect(5, 6, 25, 26));
  const int before = p.Layers().GetCount();
  EXPECT_EQ(1, p.Run(40407));
  // The new layer goes to the top with the ruler layer below it.
  ASSERT_EQ(before + 2, p.Layers().GetCount());
  QVLayer *top = p.Layers().GetLayer(p.Layers().GetCount() - 1);
  QVLayer *ruler = p.Layers().GetLayer(p.Layers().GetCount() - 2);
  EXPECT_EQ(QVKIND_SELECT_AREA, top->GetLayerType());
  EXPECT_EQ(QVKIND_RULER, ruler->GetLayerType());
  // An indent one deeper makes the ruler a child of the selection layer above it.
  EXPECT_EQ(top->GetPaletteIndent() + 1, ruler->GetPaletteIndent());
  RECT drawn{};
  top->GetOffscreenImage()->GetExtentRect(drawn, nullptr);
  // The drawn extent equals the selected rectangle, so the mask arrived at its own place on the
  // page and nothing outside was filled.
  EXPECT_EQ(UCRect(5, 6, 25, 26), UCRect(drawn.left, drawn.top, drawn.right, drawn.bottom));
  EXPECT_EQ(1, p.History().GetCount());
  // One undo has to take away the selection layer and its ruler together.
  p.History().Undo(p.window.GetPageView(), 0);
  EXPECT_EQ(before, p.Layers().GetCount());
}

TEST(SelectCommands, SelectionToFrameFolder) {
  AddProgramTexts();
  SelectPage p;
  p.ink->GetOffscreenImage()->RectFill(UCRect(0, 0, 300, 400), 0, 0xFF000000u);
  // A second layer above ink shows that the folder goes directly over the current layer and not to
  // the top of the stack.
  QVLayer *above = qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "above", 2);
  (void)above;
  p.ink->SetPaletteIndent(2);
  p.Layers().SetCurrentLayer(p.ink, 0, 0);
  // Three pixels square is far below the least frame size, so both axes have to be widened.
  p.Select(UCRect(100, 150, 103, 153));
  EXPECT_EQ(1, p.Run(40411));
  // The folder, the copy in it and the copy's empty ruler below it.
  ASSERT_EQ(5, p.Layers().GetCount());
  // Counted from the bottom the stack is ink 0, ruler 1, copy 2, folder 3 and the upper layer 4.
  QVLayer *cut = p.Layers().GetLayer(2), *folder = p.Layers().GetLayer(3);
  EXPECT_EQ(cut, p.Layers().GetUpperIndentLayer(p.Layers().GetLayer(1)));
  EXPECT_EQ(QVKIND_FRAME_FOLDER, folder->GetLayerType());
  EXPECT_EQ(2, folder->GetPaletteIndent());
  EXPECT_EQ(3, cut->GetPaletteIndent());
  EXPECT_EQ(QVKIND_RASTER_V3, cut->GetLayerType());
  // 10 mm at 600 dpi is 236 pixels, centred on the selection's centre (101, 151), in the folder's pixels.
  const UCRect frame = folder->PageToLayer(UCRect(101 - 118, 151 - 118, 101 + 118, 151 + 118));
  EXPECT_EQ(S(frame), S(folder->GetFrameArea()));
  // Only the selected pixels were kept in the copy.
  RECT e{};
  cut->GetExtentRect(e);
  // The frame was widened but the copy was not: its pixels still end at the selection's edge.
  EXPECT_EQ(UCRect(100, 150, 103, 153), UCRect(e.left, e.top, e.right, e.bottom));
  EXPECT_EQ(1, p.History().GetCount());
  p.History().Undo(p.window.GetPageView(), 0);
  EXPECT_EQ(2, p.Layers().GetCount());
}

TEST(SelectCommands, FrameWithNothingInsideAlerts) {
  AddProgramTexts();
  SelectPage p;
  // Ink is left undrawn here, so the copy has no extent even though the selection itself is valid.
  p.Select(UCRect(100, 150, 103, 153));
  const size_t boxes = winDriverMessageBoxes().size();
  EXPECT_EQ(3, p.Run(40411));
  // Exactly one message box is expected, and the checks below show that neither a layer nor a
  // history step stayed behind.
  EXPECT_EQ(boxes + 1, winDriverMessageBoxes().size());
  EXPECT_EQ(1, p.Layers().GetCount());
  EXPECT_EQ(0, p.History().GetCount());
}

TEST(SelectCommands, VectorSelectionTypeIsStored) {
  SelectPage p;
  QVVectorSetting *setting = QVMain::GetMain()->m_vectorSetting;
  ASSERT_NE(nullptr, setting);
  // The ids stand in the order of the types they set, so the index into the array is also the
  // expected type.
  const int32_t ids[] = {40414, 40415, 40416};
  for (uint32_t type = 0; type < 3; ++type) {
    EXPECT_EQ(1, p.Run(ids[type]));
    EXPECT_EQ(type, setting->GetSelectType());
    // Checks all nine pairs, so that the chosen type is checked and the other two are merely
    // enabled.
    for (uint32_t other = 0; other < 3; ++other)
      EXPECT_EQ(other == type ? APPCMD_CHECKED : APPCMD_ENABLED, p.State(ids[other])) << type << " " << other;
  }
  // The type goes to the settings store with the core's other vector settings.
  UCTestFolder dir;
  {
    // The inner scope closes the writing key before the same store is opened again for reading.
    UCRegKey key;
    ASSERT_TRUE(key.Open(UCFilePath(dir.Path().c_str()), "VectorSetting", UCRegKey::kWrite));
    // The loop above ended with type 2, so storing 1 makes sure that the value read back is the
    // one set here.
    setting->SetVecSelectType(1);
    setting->RegSetValueA(key);
  }
  UCRegKey key;
  ASSERT_TRUE(key.Open(UCFilePath(dir.Path().c_str()), "VectorSetting", UCRegKey::kRead));
  // A separate object does the reading, so the 1 has to come from the store and not from the live
  // setting.
  QVVectorSetting read;
  read.RegQueryValueA(key);
  EXPECT_EQ(1u, read.GetSelectType());
}

}  // namespace
