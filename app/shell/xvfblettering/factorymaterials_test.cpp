// The factory materials used from outside on a virtual X server, as a person finishing a page uses
// them: a dot tone of 60 lines and 30 % found in the material palette's tree and dragged onto a
// rectangle selected on the page, saved, exported as a TIFF and compared with a render of the saved
// page; and a balloon found by its keyword through the palette's search and dragged onto the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtextframev4layer.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/materialpalettescreen.h"
#include "app/shell/testsupport/renderedpage.h"
#include "app/shell/testsupport/tonejourney.h"

namespace factorymaterials_test {

constexpr int kWidth = 2000, kHeight = 2400;
// The selection of the page, in page pixels.
const UCRect kRectangle(600, 800, 1400, 1600);

// The names of the saved page's layers, bottom first, and how many are balloons.
struct SavedLayers {
  std::vector<std::string> names;
  int balloons = 0;
};

SavedLayers ReadLayers(const std::string &path) {
  QvSavedPage saved(path);
  SavedLayers out;
  QVLayerArray *layers = saved.opened ? saved.page.GetLayerArray() : nullptr;
  for (int i = 0; layers && i < layers->GetCount(); ++i) {
    QVLayer *l = layers->GetLayer(i);
    out.names.emplace_back(l->GetName().GetStr());
    out.balloons += dynamic_cast<QVTextFrameV4Layer *>(l) != nullptr;
  }
  return out;
}

class FactoryMaterialJourney : public QvToneJourney {
 protected:
  FactoryMaterialJourney() : QvToneJourney("factory") {}

  // The material palette raised, and where its client lies; false, recorded, when it does not show.
  bool RaisePalette(QvXWindow &palette, int &cx, int &cy) {
    const Window shown = X().AwaitByName("Material", 8000);
    if (!shown) {
      ADD_FAILURE() << "no material palette at the first start";
      return false;
    }
    return QvRaiseMaterialPalette(X(), Screen(), shown, GetParam() == QvTestWm::kNone, palette, cx, cy);
  }
  bool WalkTree(int cx, int cy, const std::vector<KeySym> &keys, const std::string &step) {
    return QvWalkMaterialTree(X(), Screen(), cx, cy, keys, step);
  }
  using Cells = QvMaterialCells;
  static Cells CountColumns(const QImage &shot, int cx, int cy, const QvXWindow &palette) {
    return QvCountMaterialColumns(shot, cx, cy, palette);
  }
  void DragOnto(POINT from, int tx, int ty) { QvDragMaterialOnto(X(), from, tx, ty); }
  std::string Png(const std::string &what) const {
    return "factory_" + QvJourneyName(::testing::TestParamInfo<QvTestWm>(GetParam(), 0)) + "_" + what + ".png";
  }
};

// The rectangle selected from the page's selection layer; in the material palette's tree the tone root,
// its factory store opened and its eighth folder, the 60-line dots, chosen; its sixth tone, 30 %,
// dragged onto the selection. The saved page holds one tone layer of 60 lines and 30 % masked by the
// rectangle; the exported TIFF is about 30 % ink inside it and white outside, and its dots are those of
// a render of the saved page.
TEST_P(FactoryMaterialJourney, AFactoryToneDraggedOntoTheSelectionTonesItInTheSavedPageAndTheExport) {
  const std::string start = Home().Tmp() + "/selection.qpg", saved = Home().Tmp() + "/toned/toned.qpg";
  QvWriteSelectionPage(start, kWidth, kHeight, kRectangle, false);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {start}, 40000);
  ASSERT_GT(f.width, 0);
  // Before the selection's outline runs through the paper's middle.
  const QvBox paper = FindPaper(f);
  ASSERT_GT(paper.Width(), 0);
  const double scale = double(paper.Width() + 1) / kWidth;
  const int tx = paper.left + static_cast<int>((kRectangle.left + kRectangle.right) / 2 * scale);
  const int ty = paper.top + static_cast<int>((kRectangle.top + kRectangle.bottom) / 2 * scale);

  // Selection, to Select: the selection from the page's selection layer.
  s.OpenMenu(f, QvPageScreen::kSelectionTitleX, "selection_menu");
  for (int i = 0; i < 8; ++i) x.Key(XK_Down);
  x.Key(XK_Return);
  QvSettle(x);
  s.Shot("rectangle_selected");

  QvXWindow palette;
  int cx = 0, cy = 0;
  ASSERT_TRUE(RaisePalette(palette, cx, cy));
  // Home, the tone root; Down, its first store, the factory's; Right opens it; its folders come in name
  // order: the cross tones, then the dot tones by line count, the 60 lines eighth.
  std::vector<KeySym> keys{XK_Home, XK_Down, XK_Right};
  for (int i = 0; i < 8; ++i) keys.push_back(XK_Down);
  ASSERT_TRUE(WalkTree(cx, cy, keys, "dots_60"));
  // The tones by name, "60L 10%" first ("60L 5%" comes after "60L 45%"); their pictures come in as the
  // list's worker draws them.
  Cells cells;
  const QImage listed = s.AwaitShot("dots_60_listed", [&](const QImage &shot) {
    return CountColumns(shot, cx, cy, palette).columns >= 2;
  });
  cells = CountColumns(listed, cx, cy, palette);
  ASSERT_GE(cells.columns, 2) << "the 60-line folder lists no tones";
  const int thirty = 4;
  // The list keeps two cells a row at its narrowest: a row below it comes up by its bar's down arrow, a
  // row a click.
  const QvBox shownList = QvMaterialListBox(listed, cells.items);
  for (int i = 0; i < 4 && cells.Of(thirty).bottom >= shownList.bottom; ++i) {
    const QImage before = s.Shot("before_scroll");
    x.Click(shownList.right + 9, shownList.bottom - 6);
    ASSERT_TRUE(s.AwaitChange(before, shownList, 200)) << "the list's down arrow scrolled nothing";
    QvSettle(x);
    cells.items.y -= CMaterialView::MetricsOf(2).cellHeight;
  }
  ASSERT_LT(cells.Of(thirty).bottom, palette.y + palette.height - 20) << "the 30 % tone lies below the list";
  x.Click(cells.Centre(thirty).x, cells.Centre(thirty).y);
  QvSettle(x);
  const QImage chosen = s.Shot("tone_chosen");
  const QvBox around{tx - 40, ty - 40, tx + 40, ty + 40};
  DragOnto(cells.Centre(thirty), tx, ty);
  EXPECT_TRUE(s.AwaitChange(chosen, around, 400)) << "the dropped tone did not show on the selection";
  s.Shot("toned");

  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
  const std::string exported = s.ExportImage(f, Home().Tmp() + "/exported");
  ASSERT_FALSE(exported.empty()) << "File, Export wrote no image";
  s.QuitProgram(program, f);

  ExpectToneOver(saved, exported, kRectangle, kWidth, kHeight, 30, 60, Png("export"));
  // The dots where a render of the saved page has them.
  const QvSavedLayer render = QvRenderedPage(saved).render, image = QvExportedImage(exported);
  ASSERT_EQ(render.width, kWidth) << "the saved page did not render";
  QvSaveInk(render, Png("render"));
  UCRect core = kRectangle;
  core.InflateRect(-8, -8);
  EXPECT_NEAR(QvMeanInk(render, core), 0.30, 0.06) << "the render's ink inside the rectangle";
  EXPECT_GT(QvInkAgreement(render, image, kRectangle), 0.97) << "the exported dots differ from the render's";
}

// In the material palette's tree the tone root folded and the material root chosen; Find from the
// list's context menu, the name left out and the keyword "flash" typed, OK: the search's results hold
// the factory's flash balloon, which dragged onto the page becomes a balloon there, saved.
TEST_P(FactoryMaterialJourney, AMaterialFoundByItsKeywordIsDraggedOntoThePage) {
  const std::string saved = Home().Tmp() + "/flash/flash.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QV_START_ON_PAPER(program, f, paper);
  QvXWindow palette;
  int cx = 0, cy = 0;
  ASSERT_TRUE(RaisePalette(palette, cx, cy));
  ASSERT_TRUE(WalkTree(cx, cy, {XK_Home, XK_Left, XK_Down}, "material_root"));

  // The context menu of the list's empty part: Find is the fourth row from its end, above the sort
  // submenu and the two rows for new tones and folders.
  const QImage root = s.Shot("material_root_list");
  POINT items{};
  ASSERT_TRUE(QvMaterialViewCorner(root, cx, cy, items)) << "no list beside the material tree";
  const QvBox list{items.x, items.y, palette.x + palette.width - 24, palette.y + palette.height - 30};
  x.Click(list.right - 6, list.bottom - 6, 3);
  x.AwaitWindowType("_NET_WM_WINDOW_TYPE_POPUP_MENU");
  QvSettle(x);
  s.Shot("list_menu");
  for (int i = 0; i < 4; ++i) x.Key(XK_Up);
  s.Shot("find_row");
  x.Key(XK_Return);
  // The dialog (236 x 196 dialog units): the name's and the keyword's check boxes, the keyword, OK.
  static const QvStartupQuestion kName{"Find Materials", "", 236, 196, RECT{7, 7, 67, 17}};
  static const QvStartupQuestion kUseKeyword{"Find Materials", "", 236, 196, RECT{7, 39, 67, 49}};
  static const QvStartupQuestion kKeyword{"Find Materials", "", 236, 196, RECT{70, 38, 229, 50}};
  static const QvStartupQuestion kFindOk{"Find Materials", "OK", 236, 196, RECT{124, 175, 174, 189}};
  const Window dialog = x.AwaitByName(kFindOk.name);
  ASSERT_TRUE(dialog) << "Find did not open the search dialog";
  QvSettle(x);
  for (const QvStartupQuestion *box : {&kName, &kUseKeyword}) {
    const POINT at = QvQuestionButtonCentre(x, QvShownQuestion{dialog, box});
    x.Click(at.x, at.y);
    QvSettle(x);
  }
  TypeInto(dialog, kKeyword, "flash");
  s.Shot("search_typed");
  ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{dialog, &kFindOk})) << "the search dialog stayed";
  // The results come in as the search finds them; the first cell's picture once drawn.
  const QImage found = s.AwaitShot("found", [&](const QImage &shot) { return CountColumns(shot, cx, cy, palette).columns >= 1; });
  const Cells cells = CountColumns(found, cx, cy, palette);
  ASSERT_GE(cells.columns, 1) << "the search found nothing";
  EXPECT_EQ(cells.columns, 1) << "the keyword finds one factory material";
  x.Click(cells.Centre(0).x, cells.Centre(0).y);
  QvSettle(x);
  const QImage chosen = s.Shot("flash_chosen");
  const int tx = (paper.left + paper.right) / 2, ty = paper.top + paper.Height() / 3;
  DragOnto(cells.Centre(0), tx, ty);
  EXPECT_TRUE(s.AwaitChange(chosen, QvBox{tx - 60, ty - 60, tx + 60, ty + 60}, 100)) << "the dropped balloon did not show";
  s.Shot("flash_dropped");
  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
  s.QuitProgram(program, f);

  const SavedLayers back = ReadLayers(saved);
  std::string names;
  for (const std::string &n : back.names) names += " [" + n + "]";
  EXPECT_EQ(back.balloons, 1) << "the saved page's layers:" << names;
  EXPECT_NE(names.find("Flash"), std::string::npos) << "the saved page's layers:" << names;
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, FactoryMaterialJourney,
                         ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox), QvJourneyName);

}  // namespace factorymaterials_test
