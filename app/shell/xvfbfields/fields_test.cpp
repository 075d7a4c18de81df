// Fields, lists and keys as a person uses them, driven from outside on a virtual X server, without a
// window manager and under openbox.
// The pen's size field gets a new value by a click after its text, Shift+Home and typing over the
// selection; Ctrl+A and Ctrl+C there and Ctrl+V in the start field copy it; Ctrl with the keypad's +
// and - zooms; a double-click on a number's decimals selects the whole number; a double-click on the
// layer's name and a new one rename it; digits and Ctrl+A typed into
// the navigator's zoom field stay in it; the wheel scrolls the material tree under the pointer. A text
// typed as key events beyond ASCII is saved through the folder browser, scrolled by wheel and keys; the
// new layer dialog's kind list lies over its controls; the new page dialog's template tree scrolls and
// its resolution box drops down and takes a choice. Each step's screen is saved; the saved pages and the
// pen's preset are read back.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/tools/pentool.h"
#include "core/documents/qvpageinfo.h"
#include "core/layers/qvlayerarray.h"
#include "core/text/qvtextlayer.h"
#include "platform/ulw/ulfile.h"
#include "app/shell/testsupport/usertemplate.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace fields_test {

// The near-black pixels of a screen area: the ink drawn on the page as the view shows it.
int darkPixels(const QImage &shot, const QvBox &box) {
  int n = 0;
  for (int y = std::max(0, box.top); y < std::min(shot.height(), box.bottom); ++y)
    for (int x = std::max(0, box.left); x < std::min(shot.width(), box.right); ++x) {
      const QRgb p = shot.pixel(x, y);
      n += qRed(p) < 96 && qGreen(p) < 96 && qBlue(p) < 96;
    }
  return n;
}

// The texts of the saved page's text layers, one after another.
std::u16string savedWords(const std::string &path) {
  QvSavedPage saved(path);
  std::u16string out;
  if (!saved.opened) return out;
  QVLayerArray *layers = saved.page.GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i) {
    auto *t = dynamic_cast<QVTextLayer *>(layers->GetLayer(i));
    if (!t) continue;
    const QVText &text = t->GetText();
    for (int k = 0; k < text.GetWordCount(); ++k)
      if (!text.GetWord(k)->IsReturnCode()) out += text.GetWord(k)->GetText().GetStr();
  }
  return out;
}

// The size and the start of each pen preset written under the home, in millimetres.
std::vector<std::pair<double, double>> penPresets(const std::string &home) {
  std::vector<std::string> files;
  QvFilesBelow(home, files);
  std::vector<std::pair<double, double>> out;
  for (const std::string &path : files) {
    if (path.find("/PenTool/") == std::string::npos || path.size() < 4 || path.substr(path.size() - 4) != ".tpf") continue;
    std::string own;
    if (!ulPathFromNative(path.c_str(), own)) continue;
    UCFilePath file(own.c_str());
    CPenToolParam params;
    if (params.LoadFile(file) == 1)
      out.emplace_back(params.m_general.m_size.GetAs(2), params.m_sampling.m_taperInLength.GetAs(2));
  }
  return out;
}

class Fields : public QvProgramJourney {
 protected:
  Fields() : QvProgramJourney("fields") {}

  // A click on the field's first word twice in quick succession.
  void DoubleClick(int x, int y) {
    X().Click(x, y);
    X().Click(x, y);
  }
};

TEST_P(Fields, SizeCopiedValueZoomRenameAndKeysThatStayInTheirFields) {
  const std::string saved = Home().Tmp() + "/fields/fields.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QV_START_ON_PAPER(program, f, paper);
    const int cy = (paper.top + paper.bottom) / 2;
    const Window options = ChooseToolOnPaper(paper, "p", "Pen ");
    ASSERT_TRUE(options);
    const std::string pen = x.Name(options);
    const QvXWindow palette = x.Geometry(options);

    s.AwaitShot("pen_options", [&](const QImage &shot) { return QvPenFields(shot, palette).size() >= 3; });
    const std::vector<QvField> fields = QvPenFields(s.Last(), palette);
    ASSERT_GE(fields.size(), 3u) << "no size and start fields in the palette";
    const QvField size = fields[0], start = fields[2];
    // A click after the text puts the caret there; Shift+Home selects back to the start, and what is
    // typed takes the selection's place.
    x.Click(size.right - 3, size.y);
    s.Settle();
    x.Key(XK_Home, {XK_Shift_L});
    s.Shot("size_selected");
    x.Type("1.5");
    x.Key(XK_Return);
    s.Shot("size_typed");

    // Ctrl+A and Ctrl+C in the size field, Ctrl+A and Ctrl+V in the start field: the same length.
    x.Click(size.right - 3, size.y);
    s.Settle();
    x.Key(XK_a, {XK_Control_L});
    x.Key(XK_c, {XK_Control_L});
    x.Click(start.right - 3, start.y);
    s.Settle();
    x.Key(XK_a, {XK_Control_L});
    x.Key(XK_v, {XK_Control_L});
    s.Shot("start_pasted");
    x.Key(XK_Return);
    s.Settle();
    // A double-click on the decimals of "1.50 mm" selects the whole number, which the typing replaces
    // (on the decimals alone it would make 1.15).
    DoubleClick(start.left + 16, start.y);
    s.Shot("start_number_selected");
    x.Type("1.5");
    x.Key(XK_Return);
    s.Settle();

    // The stroke in the size typed.
    x.Move((paper.left + paper.right) / 2, cy);
    const QImage blank = s.Shot("before_stroke");
    const int x0 = paper.left + paper.Width() / 5, x1 = paper.right - paper.Width() / 5;
    std::vector<std::pair<int, int>> points;
    for (int i = 0; i <= 40; ++i) points.emplace_back(x0 + (x1 - x0) * i / 40, cy);
    x.Drag(points, 20);
    EXPECT_TRUE(s.AwaitChange(blank, QvBox{x0 - 8, cy - 40, x1 + 8, cy + 40}, 40)) << "the stroke did not show";
    // The ink the view shows about the stroke's row, left of the palettes beside the page.
    const QvBox band{paper.left - paper.Width() / 4, cy - 60, paper.right - 5, cy + 60};
    const int drawn = darkPixels(s.Shot("stroke"), band);
    EXPECT_GT(drawn, 100) << "no stroke on the screen";

    // Ctrl+Num+ and Ctrl+Num- as the View menu prints them, about the pointer in the page's middle.
    x.Move((paper.left + paper.right) / 2, cy);
    x.Key(XK_KP_Add, {XK_Control_L});
    const int larger =
        darkPixels(s.AwaitShot("zoomed_in", [&](const QImage &shot) { return darkPixels(shot, band) > drawn * 3 / 2; }), band);
    EXPECT_GT(larger, drawn * 3 / 2) << "Ctrl+Num+ did not zoom in";
    x.Key(XK_KP_Subtract, {XK_Control_L});
    const int back =
        darkPixels(s.AwaitShot("zoomed_out", [&](const QImage &shot) { return darkPixels(shot, band) < larger * 4 / 5; }), band);
    EXPECT_LT(back, larger * 4 / 5) << "Ctrl+Num- did not zoom out";

    // A double-click on the layer's name in the property palette selects the word; the new name
    // takes its place.
    const Window properties = x.AwaitByName("Properties");
    ASSERT_TRUE(properties) << "no property palette";
    const QvXWindow props = x.Geometry(properties);
    const std::vector<QvField> names =
        QvWhiteBoxes(s.Shot("properties"), props.x + 40, props.x + props.width - 5, props.y + 20, props.y + 120, 80);
    ASSERT_FALSE(names.empty()) << "no name field in the property palette";
    DoubleClick(names[0].left + 12, names[0].y);
    s.Shot("name_selected");
    x.Type("Inks");
    x.Key(XK_Return);
    s.Shot("renamed");

    // Digits and Ctrl+A typed into the navigator's zoom field are the field's: the tool, the colour,
    // the selection and the page stay as they were.
    const Window navigator = x.AwaitByName("Navigator");
    ASSERT_TRUE(navigator) << "no navigator";
    const QvXWindow nav = x.Geometry(navigator);
    const std::vector<QvField> zoom = QvWhiteBoxes(s.Shot("navigator"), nav.x + 30, nav.x + 100, nav.y + 15, nav.y + 45, 20);
    ASSERT_FALSE(zoom.empty()) << "no zoom field in the navigator";
    const Window colours = x.AwaitByName("Colour");
    const QvXWindow colour = colours ? x.Geometry(colours) : QvXWindow{};
    x.Click(zoom[0].right - 3, zoom[0].y);
    const QImage before = s.Shot("zoom_field");
    x.Key(XK_a, {XK_Control_L});
    x.Type("2");
    x.Key(XK_a, {XK_Control_L});
    x.Type("25");
    s.Shot("zoom_typed");
    EXPECT_EQ(x.Name(options), pen) << "a key typed into the field chose another tool";
    const QvBox page{paper.left - 3, paper.top - 3, paper.right + 3, paper.bottom + 3};
    EXPECT_FALSE(s.AwaitChange(before, page, 10, 800)) << "a key typed into the field changed the page";
    if (colours) {
      EXPECT_FALSE(s.AwaitChange(before, QvBox{colour.x, colour.y, colour.x + colour.width, colour.y + colour.height}, 4, 400))
          << "a key typed into the field changed the colour";
    }
    EXPECT_TRUE(s.AwaitChange(before, QvBox{zoom[0].left, zoom[0].y - 6, zoom[0].right, zoom[0].y + 6}, 4, 400))
        << "the keys did not reach the zoom field";
    x.Key(XK_Escape);
    s.Settle();

    // The wheel over the material palette's tree scrolls it, though the keyboard is elsewhere.
    const Window materials = x.AwaitByName("Material");
    ASSERT_TRUE(materials) << "no material palette";
    const QvXWindow m = x.Geometry(materials);
    const QvBox tree{m.x + 6, m.y + 46, m.x + 110, m.y + 140};
    x.Move((tree.left + tree.right) / 2, (tree.top + tree.bottom) / 2);
    const QImage unrolled = s.Shot("material_tree");
    for (int notch = 0; notch < 3; ++notch) {
      x.Button(5, true);
      x.Button(5, false);
      s.Taken();
    }
    EXPECT_TRUE(s.AwaitChange(unrolled, tree, 50)) << "the wheel did not scroll the material tree under the pointer";
    s.Shot("material_tree_wheeled");

    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.QuitProgram(program, f);
  }

  const std::vector<QvSavedLayer> layers = QvSavedLayers(saved, true);
  const QvSavedLayer *drawn = QvMostDrawn(layers);
  ASSERT_TRUE(drawn) << "the saved page's layers hold no stroke";
  ASSERT_GT(drawn->resolution, 0);
  EXPECT_NEAR(QvStrokeWidth(*drawn), 1.5 * drawn->resolution / 25.4, 2.0) << "at " << drawn->resolution << " ppi";
  EXPECT_EQ(drawn->name, "Inks") << "the layer drawn on was not renamed";

  const std::vector<std::pair<double, double>> presets = penPresets(Home().Root());
  ASSERT_FALSE(presets.empty()) << "no pen preset after closing";
  EXPECT_TRUE(std::any_of(presets.begin(), presets.end(), [](const std::pair<double, double> &p) {
    return std::abs(p.first - 1.5) < 1e-6 && std::abs(p.second - 1.5) < 1e-6;
  })) << "no pen preset holds 1.5 mm as its size and its start";
}

TEST_P(Fields, TextTypedAsKeysSavedThroughTheFolderBrowserAndANewPagesResolutionChosen) {
  // A folder below the temporary folder, reached in the browser by keys.
  const std::string target = Home().Tmp() + "/chosen";
  ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
  const std::string saved = target + "/words/words.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QV_START_ON_PAPER(program, f, paper);

  // The text tool's click, then the words as key events of another layout.
  const int tx = paper.left + paper.Width() / 3, ty = paper.top + paper.Height() / 4;
  x.Move(tx, ty);
  x.Key(XK_t);
  s.Settle();
  x.Click(tx, ty);
  s.Settle();
  ASSERT_TRUE(s.TypeUnicode(U"\u3053\u3093\u306B\u3061\u306F\u00E9")) << "no free key to type on";
  s.Shot("typed");

  // Save As: the name typed, the folder chosen in the browser its button opens.
  static const QvStartupQuestion kName{"Save As", "", 260, 126, RECT{50, 44, 253, 56}};
  static const QvStartupQuestion kBrowse{"Save As", "", 260, 126, RECT{239, 27, 253, 41}};
  static const QvStartupQuestion kOk{"Save As", "OK", 260, 126, RECT{148, 108, 198, 122}};
  x.Key(XK_s, {XK_Alt_L, XK_Shift_L});
  const Window dialog = x.AwaitByName("Save As");
  ASSERT_TRUE(dialog) << "no save dialog";
  s.Settle();
  const POINT name = QvQuestionButtonCentre(x, QvShownQuestion{dialog, &kName});
  x.Click(name.x, name.y);
  s.Settle();
  x.Key(XK_a, {XK_Control_L});
  x.Type("words");
  const POINT browse = QvQuestionButtonCentre(x, QvShownQuestion{dialog, &kBrowse});
  x.Click(browse.x, browse.y);
  const Window browser = x.AwaitByName("Browse for Folder");
  ASSERT_TRUE(browser) << "no folder browser";
  s.Shot("browser");
  const QvXWindow b = x.Geometry(browser);
  const int treeX = b.x + b.width / 2, treeY = b.y + b.height / 2;
  x.Move(treeX, treeY);
  for (unsigned button : {5u, 5u, 5u, 4u}) {
    x.Button(button, true);
    x.Button(button, false);
    s.Taken();
  }
  s.Shot("browser_wheeled");
  // From the root down by the folders' first letters: Right opens a folder, its name typed finds it.
  x.Key(XK_Home);
  x.Key(XK_Left);
  s.Settle();
  std::vector<std::string> parts;
  for (size_t i = 1; i < target.size();) {
    const size_t end = std::min(target.find('/', i), target.size());
    parts.push_back(target.substr(i, end - i));
    i = end + 1;
  }
  for (const std::string &part : parts) {
    x.Key(XK_Right);
    s.Settle();
    x.Type(part);
    // Type-ahead starts again after a second without letters: a time the tree measures.
    x.OutlastTypeAhead();
  }
  s.Shot("browser_chosen");
  x.Key(XK_Return);
  QvXWait wait(x);
  wait.ForGone(browser, "the folder browser");
  s.Shot("folder_taken");
  ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{dialog, &kOk})) << "the save dialog did not take OK";
  QvXWait::Poll([&] { return access(saved.c_str(), F_OK) == 0; }, 10000);
  // The first start's story page goes as a copy, and the program says where it went.
  static const QvStartupQuestion kNoted{QvProgramName(), "OK", 0, 0, RECT{}, 0, 1};
  const Window noted = QvAwaitProgramMessageBox(x, 8000);
  EXPECT_TRUE(noted) << "nothing was said of where the story page's copy went";
  if (noted) {
    EXPECT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{noted, &kNoted})) << "the note stayed";
  }
  s.Shot("saved");
  EXPECT_EQ(access(saved.c_str(), F_OK), 0) << "the page was not saved in the folder chosen: " << saved;

  // Layer, New: the kind list opened by a click on its box lies over the pane's controls below it.
  static const QvStartupQuestion kKind{"New Layer", "", 240, 160, RECT{61, 20, 221, 32}};
  s.OpenMenu(f, QvPageScreen::kLayerTitleX, "layer_menu");
  x.Key(XK_Down);
  x.Key(XK_Return);
  const Window newLayer = x.AwaitByName("New Layer");
  ASSERT_TRUE(newLayer) << "no new layer dialog";
  const QImage closed = s.Shot("new_layer_dialog");
  const POINT kind = QvQuestionButtonCentre(x, QvShownQuestion{newLayer, &kKind});
  x.Click(kind.x, kind.y);
  EXPECT_TRUE(s.AwaitChange(closed, QvBox{kind.x - 60, kind.y + 20, kind.x + 60, kind.y + 120}, 200))
      << "the kind list did not show over the controls below its box";
  s.Shot("kinds");
  x.Key(XK_Escape);
  s.Settle();
  x.Key(XK_Escape);
  QvXWait::Poll([&] { return !x.FindByName("New Layer"); }, 5000);
  EXPECT_FALSE(x.FindByName("New Layer")) << "Escape did not close the list and then the dialog";

  // File, New, New Page; the resolution box opened by its arrow and its first entry clicked.
  s.OpenMenu(f, QvPageScreen::kFileTitleX, "file_menu");
  x.Key(XK_Down);
  x.Key(XK_Right);
  s.Settle();
  x.Key(XK_Down);
  x.Key(XK_Down);
  x.Key(XK_Return);
  const Window newPage = x.AwaitByName("New Page");
  ASSERT_TRUE(newPage) << "no new page dialog";
  s.Shot("new_page_dialog");
  // Places in the dialog's layout (520 by 250 units): the two tabs, the templates' tree and the arrow of
  // the size pane's resolution box.
  static const QvStartupQuestion kSizeTab{"New Page", "", 520, 250, RECT{17, 13, 22, 18}};
  static const QvStartupQuestion kTemplatesTab{"New Page", "", 520, 250, RECT{49, 13, 54, 18}};
  static const QvStartupQuestion kTree{"New Page", "", 520, 250, RECT{64, 77, 68, 81}};
  static const QvStartupQuestion kResolutionArrow{"New Page", "", 520, 250, RECT{146, 34, 154, 40}};
  auto at = [&](const QvStartupQuestion &place) { return QvQuestionButtonCentre(x, QvShownQuestion{newPage, &place}); };
  // The templates' tree on its tab scrolls by the wheel and keys; then back to the size tab.
  const POINT templatesTab = at(kTemplatesTab), sizeTab = at(kSizeTab), tree = at(kTree), arrow = at(kResolutionArrow);
  x.Click(templatesTab.x, templatesTab.y);
  s.Shot("templates");
  x.Click(tree.x, tree.y);
  x.Move(tree.x, tree.y);
  for (unsigned button : {5u, 5u, 4u}) {
    x.Button(button, true);
    x.Button(button, false);
    s.Taken();
  }
  x.Key(XK_End);
  s.Shot("templates_end");
  x.Key(XK_Home);
  x.Click(sizeTab.x, sizeTab.y);
  s.Settle();
  x.Click(arrow.x, arrow.y);
  s.Shot("resolutions");
  // The list opens below the box, its first entry just under the box's lower edge.
  x.Click(arrow.x - 40, arrow.y + 20);
  s.Shot("resolution_chosen");
  x.Key(XK_Return);
  wait.ForGone(newPage, "the new page dialog");
  s.Shot("new_page");
  const std::string second = Home().Tmp() + "/low/low.qpg";
  ASSERT_TRUE(s.SaveAs(second)) << "the new page was not saved";
  s.QuitProgram(program, f, QvPageScreen::AtQuit::kDeclineStoryUnchecked);

  EXPECT_EQ(savedWords(saved), u"\u3053\u3093\u306B\u3061\u306F\u00E9") << "the words typed as keys";
  EXPECT_DOUBLE_EQ(QvSavedPageInfo(second).GetBaseResolution(), 300) << "the resolution chosen in the box";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, Fields, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox), QvJourneyName);

}  // namespace fields_test
