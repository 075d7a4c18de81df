// Dialogs that keep the page live, driven from outside on a virtual X server: Selection, Colour Level
// with a colour picked on the page selecting at once and kept with OK; a new frame border layer whose
// frame is expanded from the Ruler menu, the preview showing while a side is checked and Cancel taking
// it back; Filter, Vanishing Point on a tone layer, two points clicked, the first dragged and the
// sub-lines drawn, and a frame folder cut two by two, the page saved and read back. Each step's screen
// is saved.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// Last: Xlib defines names the other headers use.
#include "app/shell/xvfbframes/framepanels.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/frames/qvrulervanish.h"
#include "core/plugins/qvfiltervanishingpoint.h"
#include "core/plugins/qvfilter.h"
#include "core/layers/qvrulerlayer.h"
#include "common/image/ucvoffscreenlock.h"
#include "app/shell/testsupport/tonejourney.h"

namespace livedialogs_test {

// The colour-level dialog (190 x 84 dialog units) and its OK.
const QvStartupQuestion kLevelOk{"Select Colour Level", "OK", 190, 84, RECT{133, 7, 183, 21}};
// The expand dialog (200 x 90): its first side and Cancel.
const QvStartupQuestion kSide1{"Expand Frames", "", 200, 90, RECT{7, 25, 97, 37}};
const QvStartupQuestion kExpandCancel{"Expand Frames", "Cancel", 200, 90, RECT{143, 69, 193, 83}};

// The vanishing-point dialog (200 x 132): drawing into the layer, and OK.
const QvStartupQuestion kDrawLines{"Vanishing Point", "", 200, 132, RECT{100, 61, 195, 73}};
const QvStartupQuestion kClearFirst{"Vanishing Point", "", 200, 132, RECT{7, 93, 127, 105}};
const QvStartupQuestion kVanishOk{"Vanishing Point", "OK", 200, 132, RECT{88, 111, 138, 125}};
// The separate dialog (200 x 100) and its OK.
const QvStartupQuestion kSeparateOk{"Separate Frames", "OK", 200, 100, RECT{88, 79, 138, 93}};
constexpr int kSeparateRow = 8;
// The Filter menu's title, between Ruler and Window.
constexpr int kFilterTitleX = 326;

// Rows counted by the arrow keys: Colour Level and Deselect in the Selection menu, Frame Line Expand in
// the Ruler menu.
constexpr int kColourLevelRow = 6, kDeselectRow = 2, kExpandRow = 9;

class LiveDialogJourney : public QvToneJourney {
 protected:
  LiveDialogJourney() : QvToneJourney("livedialogs") {}
  // Waits until the named window is gone; false after the time.
  bool AwaitGone(const char *name) {
    return QvXWait::Poll([&] { return !X().FindByName(name); }, 8000);
  }
};

TEST_P(LiveDialogJourney, AColourPickedOnThePageSelectsAndAnExpandPreviewIsTakenBackByCancel) {
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QV_START_ON_PAPER(program, f, paper);
  // The white found is the inside of the page's inner frame; the sheet's edges lie well outside it.
  const QvBox sheet{paper.left - 90, paper.top - 100, paper.right + 90, paper.bottom + 100};

  // Selection, Colour Level: the page stays live under the dialog; a click on the empty paper picks its
  // colour and selects the page at once, the outline running along the sheet's edge.
  s.OpenMenu(f, QvPageScreen::kSelectionTitleX, "selection_menu");
  for (int i = 0; i < kColourLevelRow; ++i) x.Key(XK_Down);
  x.Key(XK_Return);
  const Window level = x.AwaitByName(kLevelOk.name);
  ASSERT_TRUE(level) << "no colour-level dialog";
  QvSettle(x);
  const QImage unpicked = s.Shot("colour_level_dialog");
  const QvBox edge{sheet.left, sheet.top, sheet.right, paper.top - 10};
  x.Click(paper.left + 30, paper.top + 30);
  const bool selected = s.AwaitChange(unpicked, edge, 20);
  s.Shot("colour_picked");
  EXPECT_TRUE(selected) << "picking a colour on the page selected nothing";
  ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{level, &kLevelOk})) << "the colour-level dialog stayed";
  EXPECT_TRUE(AwaitGone(kLevelOk.name));
  QvSettle(x);
  s.Shot("colour_level_kept");

  // Selection, Deselect, so that the running outline leaves the pictures below alone.
  s.OpenMenu(f, QvPageScreen::kSelectionTitleX, "selection_menu_again");
  for (int i = 0; i < kDeselectRow; ++i) x.Key(XK_Down);
  x.Key(XK_Return);
  QvSettle(x);

  // A frame border layer, then Ruler, Frame Line Expand: checking a side pushes the frame out to the
  // page's edge at once; Cancel gives the frame back as it was.
  ASSERT_TRUE(QvNewFrameBorderLayer(x, s, f));
  x.Move(f.x + 5, f.y + f.height - 5);
  QvSettle(x);
  const QImage framed = s.Shot("frame_layer");
  s.OpenMenu(f, QvPageScreen::kRulerTitleX, "ruler_menu");
  for (int i = 0; i < kExpandRow; ++i) x.Key(XK_Down);
  s.Shot("expand_chosen");
  x.Key(XK_Return);
  const Window expand = x.AwaitByName(kSide1.name);
  ASSERT_TRUE(expand) << "no expand dialog";
  QvSettle(x);
  const QImage opened = s.Shot("expand_dialog");
  const POINT side = QvQuestionButtonCentre(x, QvShownQuestion{expand, &kSide1});
  x.Click(side.x, side.y);
  const bool previewed = s.AwaitChange(opened, sheet, 200);
  s.Shot("expand_preview");
  EXPECT_TRUE(previewed) << "the checked side did not preview on the page";
  ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{expand, &kExpandCancel})) << "the expand dialog stayed";
  EXPECT_TRUE(AwaitGone(kSide1.name));
  x.Move(f.x + 5, f.y + f.height - 5);
  QvSettle(x);
  const QImage back = s.Shot("expand_cancelled");
  EXPECT_LT(QvChanged(framed, back, sheet), 40) << "cancel did not take the preview back";

  // Saved and read back: the one frame as the layer made it, not expanded.
  const std::string saved = Home().Tmp() + "/live/live.qpg";
  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
  s.QuitProgram(program, f);
  const std::vector<UCRectD> panels = QvSavedPanels(saved);
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_GT(panels[0].left, 0) << "the cancelled expansion reached the saved page";
}

// The whole page selected by colour, a tone layer made from the selection launcher (it holds a ruler
// layer), that ruler layer listed and made current, then Filter, Vanishing Point: two points clicked on
// the page, the first dragged below the second, the sub-lines drawn into the cleared tone with OK; a
// new frame folder cut two by two from the Ruler menu. The saved page holds four frame folders, a layer with the lines alone and a
// vanishing-point filter holding the points drawn, and the ruler with the dragged point; an undo of the
// lines, saved on the way and redone, gives the layers back as they were.
TEST_P(LiveDialogJourney, SubLinesDrawnAndAFrameFolderCutTwoByTwoAreSaved) {
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QV_START_ON_PAPER(program, f, paper);

  s.OpenMenu(f, QvPageScreen::kSelectionTitleX, "selection_menu");
  for (int i = 0; i < kColourLevelRow; ++i) x.Key(XK_Down);
  x.Key(XK_Return);
  const Window level = x.AwaitByName(kLevelOk.name);
  ASSERT_TRUE(level) << "no colour-level dialog";
  QvSettle(x);
  x.Click(paper.left + 30, paper.top + 30);
  QvSettle(x);
  ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{level, &kLevelOk})) << "the colour-level dialog stayed";
  ASSERT_TRUE(AwaitGone(kLevelOk.name));
  QvSettle(x);
  const int cx = (paper.left + paper.right) / 2;
  ASSERT_TRUE(MakeTone(s.Shot("page_selected"), cx + 30 * 4 + 15, paper.bottom + 2, "30", "60"));
  // The tone keeps its ruler layer inside; listed as a layer of its own (the property palette's check
  // box, 4 64 in dialog units below the caption and tab strip), that ruler layer, the row below the
  // tone's, becomes current: the vanishing point is placed on it and draws its sub-lines into the tone.
  {
    const Window properties = x.AwaitByName("Properties");
    const Window layers = x.AwaitByName("Layers");
    ASSERT_TRUE(properties && layers) << "no property or layer palette";
    const QvXWindow pp = x.Geometry(properties);
    int lx = 0, ly = 0;
    const QImage toned = s.Shot("tone_rulers_inside");
    ASSERT_TRUE(QvLayerPaletteClient(toned, x.Geometry(layers), lx, ly)) << "no layer palette";
    const QvLayerRows rows(lx, ly);
    x.Click(pp.x + 9 * pp.width / 140, pp.y + 22 + 12 + 6 + 1 + 70 * 12 / 8);
    EXPECT_TRUE(s.AwaitChange(toned, QvBox{rows.NameX() - 20, rows.Y(1) - 5, rows.NameX() + 20, rows.Y(1) + 5}, 3))
        << "the tone's ruler layer was not listed";
    const QImage listed = s.Shot("tone_rulers_listed");
    x.Click(rows.NameX(), rows.Y(1));
    EXPECT_TRUE(s.AwaitChange(listed, QvBox{rows.NameX() - 20, rows.Y(0) - 5, rows.NameX() + 20, rows.Y(0) + 5}, 3))
        << "the tone's ruler layer did not become current";
    QvSettle(x);
    s.Shot("tone_ruler_current");
  }

  const std::string before = Home().Tmp() + "/before/before.qpg", undone = Home().Tmp() + "/undone/undone.qpg";
  ASSERT_TRUE(s.SaveAs(before)) << "the page was not saved before the vanishing point";
  s.OpenMenu(f, kFilterTitleX, "filter_menu");
  x.Key(XK_Down);
  x.Key(XK_Return);
  const Window vanish = x.AwaitByName(kVanishOk.name);
  ASSERT_TRUE(vanish) << "no vanishing-point dialog";
  QvSettle(x);
  const QImage opened = s.Shot("vanish_dialog");
  // A point where neither the dialog nor a palette lies.
  const QvXWindow d = x.Geometry(vanish);
  const int px = d.x > cx ? paper.left + 40 : paper.right - 40, py = paper.top + 60;
  x.Click(px, py);
  EXPECT_TRUE(s.AwaitChange(opened, QvBox{px - 20, py - 20, px + 20, py + 20}, 10)) << "no point showed";
  // A second point further in and lower; it is the selected one now.
  const int inward = d.x > cx ? 150 : -150;
  const int qx = px + inward, qy = py + 120;
  const QImage one = s.Shot("vanish_point_one");
  x.Click(qx, qy);
  EXPECT_TRUE(s.AwaitChange(one, QvBox{qx - 20, qy - 20, qx + 20, qy + 20}, 10)) << "no second point showed";
  // The first point dragged straight above the second. A press this soon after the click would be its
  // double click, which no handle takes.
  QvSettle(x);
  const QImage two = s.Shot("vanish_point_two");
  x.Move(px, py);
  QvXInput::Pause(50);
  x.Button(1, true);
  // Taken: the pressed point is the selected one and shows so.
  EXPECT_TRUE(s.AwaitChange(two, QvBox{px - 12, py - 12, px + 12, py + 12}, 10)) << "the press on the point was not taken";
  for (int k = 1; k <= 10; ++k) {
    x.Move(px + inward * k / 10, py);
    QvXInput::Pause(40);
  }
  EXPECT_TRUE(s.AwaitChange(two, QvBox{qx - 12, py - 12, qx + 12, py + 12}, 10)) << "the point did not follow the drag";
  x.Button(1, false);
  QvSettle(x);
  s.Shot("vanish_point_dragged");
  const POINT draw = QvQuestionButtonCentre(x, QvShownQuestion{vanish, &kDrawLines});
  x.Click(draw.x, draw.y);
  QvSettle(x);
  // The tone filled the whole page; cleared first, the layer keeps only the lines.
  const POINT clear = QvQuestionButtonCentre(x, QvShownQuestion{vanish, &kClearFirst});
  x.Click(clear.x, clear.y);
  QvSettle(x);
  s.Shot("vanish_point");
  ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{vanish, &kVanishOk})) << "the vanishing-point dialog stayed";
  EXPECT_TRUE(AwaitGone(kVanishOk.name));
  QvSettle(x);
  s.Shot("sub_lines");
  // Edit, Undo gives the layers back as they were; Edit, Redo brings the lines and the filter again.
  s.Undo(f);
  QvSettle(x);
  ASSERT_TRUE(s.SaveAs(undone)) << "the page was not saved after the undo";
  s.OpenMenu(f, QvPageScreen::kEditTitleX, "edit_menu_redo");
  x.Key(XK_Down);
  x.Key(XK_Down);
  x.Key(XK_Return);
  QvSettle(x);
  s.Shot("redone");

  // A new frame folder from the raster section's new-layer menu (its last row), cut two by two with
  // Ruler, Frame Line Separate and OK.
  const Window palette = x.AwaitByName("Layers");
  int lx = 0, ly = 0;
  ASSERT_TRUE(palette && QvLayerPaletteClient(s.Shot("palette"), x.Geometry(palette), lx, ly)) << "no layer palette";
  const QvLayerRows rows(lx, ly);
  x.Click(rows.NameX(), rows.HeaderY(0, 0));
  QvSettle(x);
  x.Key(XK_Up);
  QvSettle(x);
  s.Shot("new_folder_menu");
  x.Key(XK_Return);
  QvSettle(x);
  s.Shot("frame_folder");
  s.OpenMenu(f, QvPageScreen::kRulerTitleX, "ruler_menu");
  for (int i = 0; i < kSeparateRow; ++i) x.Key(XK_Down);
  x.Key(XK_Return);
  const Window separate = x.AwaitByName(kSeparateOk.name);
  ASSERT_TRUE(separate) << "no separate dialog";
  QvSettle(x);
  s.Shot("separate_dialog");
  ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{separate, &kSeparateOk})) << "the separate dialog stayed";
  EXPECT_TRUE(AwaitGone(kSeparateOk.name));
  QvSettle(x);
  s.Shot("separated");

  const std::string saved = Home().Tmp() + "/vanish/vanish.qpg";
  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
  s.QuitProgram(program, f);
  QvSavedPage page(saved);
  ASSERT_TRUE(page.opened);
  int filtered = 0, samples = 0, inked = 0, folders = 0;
  QVRulerVanishV3 *ruler = nullptr;
  QVFilterVanishingPoint *rays = nullptr;
  QVBitmapLayer *filteredLayer = nullptr;
  for (int i = 0; i < page.page.GetLayerCount(); ++i) {
    folders += page.page.GetLayer(i)->GetLayerType() == QVKIND_FRAME_FOLDER;
    if (auto *rulers = dynamic_cast<QVRulerLayer *>(page.page.GetLayer(i))) {
      UCTArray<QVRulerObject *> objects;
      rulers->GetTypeRuler(objects, QVRulerVanishV3::kType);
      if (objects.GetSize() == 1) ruler = dynamic_cast<QVRulerVanishV3 *>(objects[0]);
    }
    auto *layer = dynamic_cast<QVBitmapLayer *>(page.page.GetLayer(i));
    if (!layer || !layer->GetFilter() || layer->GetFilter()->GetType() != QVFILTER_VANISHING_POINT) continue;
    ++filtered;
    rays = dynamic_cast<QVFilterVanishingPoint *>(layer->GetFilter());
    filteredLayer = layer;
    UCVOffscreen *image = layer->GetOffscreenImage();
    if (!image) continue;
    if (auto *tone = dynamic_cast<QVToneLayer *>(layer)) tone->DecodeStoredImage();
    UCVOffscreenAutoLock lock(image, 0);
    for (int y = 0; y < image->GetHeight(); y += 16)
      for (int xx = 0; xx < image->GetWidth(); xx += 16, ++samples) {
        image->MoveCursor(xx, y);
        inked += image->GetCurrentAddress() && (image->Get32BitColor() >> 24) != 0;
      }
  }
  EXPECT_EQ(folders, 4) << "frame folders of the saved page";
  EXPECT_EQ(filtered, 1) << "no layer of the saved page holds the vanishing-point filter";
  // Lines alone: some of the page, far from all of it.
  EXPECT_GT(inked, samples / 1000) << "the filtered layer holds no lines";
  EXPECT_LT(inked, samples / 2) << "the filtered layer holds more than the lines";
  // Clicked apart, the first point would lie further out than the second by more than it lies above it;
  // dragged, it lies straight above.
  ASSERT_NE(ruler, nullptr) << "the saved page holds no perspective ruler";
  ASSERT_EQ(ruler->GetVanishCount(), 2);
  const UCPointD first = ruler->GetVanishPointInfoDirect(0)->position, second = ruler->GetVanishPointInfoDirect(1)->position;
  EXPECT_GT(second.y - first.y, 0) << "the points were not saved where they were clicked";
  EXPECT_LT(std::abs(first.x - second.x) * 10, second.y - first.y) << "the drag did not move the saved point";
  // The undone page holds the layers of the page before, pixel for pixel, and no filter.
  // A layer whose image was never allocated before may come back with an empty one.
  const std::vector<QvSavedLayer> was = QvSavedLayers(before, true), back = QvSavedLayers(undone, true);
  size_t matched = 0;
  for (const QvSavedLayer &l : back) {
    if (matched < was.size() && l.name == was[matched].name && l.width == was[matched].width) {
      EXPECT_TRUE(l.ink == was[matched].ink) << l.name << " differs after the undo";
      ++matched;
    } else {
      EXPECT_EQ(l.drawn, 0) << l.name << " holds ink after the undo";
    }
  }
  EXPECT_EQ(matched, was.size()) << "a layer of the page before is missing after the undo";
  {
    QvSavedPage undonePage(undone);
    ASSERT_TRUE(undonePage.opened);
    for (int i = 0; i < undonePage.page.GetLayerCount(); ++i) {
      auto *layer = dynamic_cast<QVBitmapLayer *>(undonePage.page.GetLayer(i));
      EXPECT_TRUE(!layer || !layer->GetFilter()) << "a filter is left after the undo";
    }
  }
  // The filter holds both points in page pixels, with the steps their sub-lines were drawn at.
  ASSERT_NE(rays, nullptr);
  ASSERT_EQ(rays->m_vpData.Count, 2);
  const double r = page.page.GetBaseResolution();
  for (int i = 0; i < 2; ++i) {
    const auto *point = ruler->GetVanishPointInfoDirect(i);
    EXPECT_EQ(rays->m_vpData.Points[i][0], static_cast<int32_t>(std::trunc(point->position.x * r / 9600))) << i;
    EXPECT_EQ(rays->m_vpData.Points[i][1], static_cast<int32_t>(std::trunc(point->position.y * r / 9600))) << i;
    EXPECT_EQ(rays->m_vpData.Steps[i], point->assistStep) << i;
  }
  // The layer, cleared first, holds the filter's rays alone: drawn again on the emptied layer, they give
  // the saved pixels back.
  UCVOffscreen *image = filteredLayer->GetOffscreenImage();
  ASSERT_NE(image, nullptr);
  const auto pixels = [&] {
    std::vector<uint32_t> out;
    UCVOffscreenAutoLock lock(image, 0);
    for (int y = 0; y < image->GetHeight(); y += 4)
      for (int xx = 0; xx < image->GetWidth(); xx += 4) {
        image->MoveCursor(xx, y);
        out.push_back(image->GetCurrentAddress() ? image->Get32BitColor() : 0);
      }
    return out;
  };
  const std::vector<uint32_t> stored = pixels();
  image->DestroyAllBlock();
  rays->Initialize(filteredLayer, nullptr, nullptr,
                   UCRect(0, 0, page.page.GetWidthAsPixel(), page.page.GetHeightAsPixel()), r, nullptr, 0);
  rays->DoFilter(0);
  rays->Finalize();
  EXPECT_TRUE(pixels() == stored) << "the saved layer is not the filter's rays";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, LiveDialogJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace livedialogs_test
