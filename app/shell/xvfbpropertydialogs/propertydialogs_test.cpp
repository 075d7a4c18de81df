// The property palette's dialogs driven from outside on a virtual X server, without a window manager and
// under openbox. The layer dialog: a stroke drawn on a first page, the palette shown with F6, the dialog
// switched to the full form, the layer locked and unlocked, its name and opacity typed into it (the stroke turns grey at once),
// both undone and redone from the Edit menu and the page saved; the saved layer holds the new name and
// opacity. The tone dialog: a tone layer made over the page, the palette's tone tab chosen, a density
// typed into the tone setting control and committed with Enter (on the way the selection tab's dialog
// switches the selection to 8 bits); the saved tone holds it and its name,
// and one undo gives the old tone back. Each step's screen is saved, and the palette's on its own.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/tonejourney.h"
#include "app/shell/testsupport/propertypalettescreen.h"

namespace propertydialogs_test {

class PropertyDialogs : public QvToneJourney {
 protected:
  PropertyDialogs() : QvToneJourney("propertydialogs") {}
  void savePalette(const QImage &shot, const QvXWindow &p, const char *step) {
    shot.copy(p.x, p.y, p.width, p.height)
        .save(QString::fromStdString(std::string("propertydialogs_") + QvTestWmName(GetParam()) + "_palette_" + step + ".png"));
  }
};

constexpr int kEditTitleX = 52;

// Where a control of the layer dialog lies on the screen: the dialog fills the palette's width (140
// dialog units) below its caption and tab strip, two pixels to a vertical unit.
struct DialogPlace {
  QvXWindow palette;
  POINT At(double x, double y) const {
    return POINT{palette.x + static_cast<int>(x * palette.width / 140.0), palette.y + 44 + static_cast<int>(y * 2)};
  }
};

// The dialog's layout ids, as dialog-unit centres of the full form.
constexpr double kViewModeX = 103, kViewModeY = 9;
constexpr double kLockX = 126, kLockY = 9;
constexpr double kNameX = 85, kNameY = 25;
constexpr double kOpacityX = 74, kOpacityY = 55;

// Replaces the edit's text with the typed one and confirms it with Enter.
void typeInto(QvXInput &x, POINT at, const std::string &text) {
  x.Click(at.x, at.y);
  QvXInput::Pause(200);
  x.Key(XK_End);
  for (int i = 0; i < 20; ++i) x.Key(XK_BackSpace);
  x.Type(text);
  x.Key(XK_Return);
}

// The ink's mean darkness inside the box: 0 white paper, 255 black.
int darkness(const QImage &shot, const QvBox &b) {
  long sum = 0, n = 0;
  for (int y = b.top; y <= b.bottom; ++y)
    for (int x = b.left; x <= b.right; ++x) {
      const QRgb c = shot.pixel(x, y);
      const int grey = (qRed(c) + qGreen(c) + qBlue(c)) / 3;
      if (grey < 250) sum += 255 - grey, ++n;
    }
  return n ? static_cast<int>(sum / n) : 0;
}

TEST_P(PropertyDialogs, TheLayersNameAndOpacityChangeInTheLayerDialog) {
  const std::string saved = Home().Tmp() + "/renamed/renamed.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {}, 40000);
    ASSERT_GT(f.width, 0);
    const QvBox paper = FindPaper(f);
    ASSERT_GT(paper.Width(), 0);

    // A stroke across the middle of the page, in the current layer.
    const int y = paper.top + paper.Height() / 2;
    std::vector<std::pair<int, int>> path;
    for (int i = 0; i <= 20; ++i) path.emplace_back(paper.left + paper.Width() / 4 + i * paper.Width() / 40, y);
    const QImage blank = x.Screen();
    x.Drag(path, 20);
    const QvBox stroke{paper.left + paper.Width() / 4, y - 6, paper.left + 3 * paper.Width() / 4, y + 6};
    ASSERT_TRUE(s.AwaitChange(blank, stroke, 20)) << "the stroke did not show";
    const int black = darkness(s.Shot("stroke"), stroke);
    ASSERT_GT(black, 150);

    const Window palette = QvShowPropertyPalette(x);
    ASSERT_TRUE(palette);
    const QvXWindow compact = x.Geometry(palette);
    savePalette(s.Shot("palette"), compact, "compact");

    // The button beside the lock switches to the full form, which makes the palette taller.
    const POINT mode = DialogPlace{compact}.At(kViewModeX, kViewModeY);
    x.Click(mode.x, mode.y);
    QvXWindow full = x.Geometry(palette);
    for (int waited = 0; full.height <= compact.height && waited < 8000; waited += 100) {
      QvXInput::Pause(100);
      full = x.Geometry(palette);
    }
    ASSERT_GT(full.height, compact.height) << "the full form did not come";
    QvXInput::Pause(500);
    savePalette(s.Shot("full_form"), full, "full");
    const DialogPlace place{full};

    // The lock: locked, the dialog greys everything but the lock and the name; unlocked again.
    const POINT lock = place.At(kLockX, kLockY);
    x.Click(lock.x, lock.y);
    ASSERT_TRUE(s.AwaitChange(s.Last(), QvBox{full.x, full.y, full.x + full.width - 1, full.y + full.height - 1}, 50))
        << "the lock changed nothing in the dialog";
    QvXInput::Pause(300);
    savePalette(s.Shot("locked"), full, "locked");
    x.Click(lock.x, lock.y);
    QvXInput::Pause(800);
    savePalette(s.Shot("unlocked"), full, "unlocked");

    typeInto(x, place.At(kNameX, kNameY), "Inked");
    QvXInput::Pause(500);
    savePalette(s.Shot("renamed"), full, "renamed");
    const QImage before = s.Last();
    typeInto(x, place.At(kOpacityX, kOpacityY), "40");
    ASSERT_TRUE(s.AwaitChange(before, stroke, 20)) << "the page did not follow the opacity";
    QvXInput::Pause(500);
    const int grey = darkness(s.Shot("opacity"), stroke);
    savePalette(s.Last(), full, "opacity");
    EXPECT_LT(grey, black - 60) << "the stroke is not lighter at 40 %";

    // Edit, Undo twice: the opacity, then the name; the stroke is black again.
    for (int i = 0; i < 2; ++i) {
      s.OpenMenu(f, kEditTitleX, "edit_menu");
      x.Key(XK_Down);
      x.Key(XK_Return);
      QvXInput::Pause(800);
    }
    const int undone = darkness(s.Shot("undone"), stroke);
    savePalette(s.Last(), x.Geometry(palette), "undone");
    EXPECT_GT(undone, black - 30) << "the undo left the stroke light";
    // Edit, Redo (the second item) twice.
    for (int i = 0; i < 2; ++i) {
      s.OpenMenu(f, kEditTitleX, "edit_menu");
      x.Key(XK_Down);
      x.Key(XK_Down);
      x.Key(XK_Return);
      QvXInput::Pause(800);
    }
    const int redone = darkness(s.Shot("redone"), stroke);
    savePalette(s.Last(), x.Geometry(palette), "redone");
    EXPECT_LT(redone, black - 60) << "the redo did not make the stroke light again";
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
    s.Quit(f);
    EXPECT_TRUE(s.DeclineKeepingTheStory());
    EXPECT_EQ(program.WaitExit(20), 0);
  }

  QvSavedPage page(saved);
  ASSERT_TRUE(page.opened);
  QVLayerArray *layers = page.page.GetLayerArray();
  QVLayer *inked = nullptr;
  for (int i = 0; i < layers->GetCount(); ++i)
    if (layers->GetLayer(i)->GetName() == "Inked") inked = layers->GetLayer(i);
  ASSERT_NE(inked, nullptr) << "no layer of the new name in the saved page";
  EXPECT_EQ(inked->GetTransparency(1), 40);
}

TEST_P(PropertyDialogs, AToneEditIsCommittedWithEnter) {
  const std::string saved = Home().Tmp() + "/toned/toned.qpg", undone = Home().Tmp() + "/untoned/untoned.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {}, 40000);
    ASSERT_GT(f.width, 0);
    const QvBox paper = FindPaper(f);
    ASSERT_GT(paper.Width(), 0);
    // A tone layer over the whole page: everything selected, the raster section's new-layer menu, New
    // Tone Layer, and the simple tone dialog's values.
    x.Move((paper.left + paper.right) / 2, (paper.top + paper.bottom) / 2);
    x.Key(XK_a, {XK_Control_L});
    QvXInput::Pause(500);
    const Window layers = x.AwaitByName("Layers");
    ASSERT_TRUE(layers) << "no layer palette";
    int cx = 0, cy = 0;
    ASSERT_TRUE(QvLayerPaletteClient(s.Shot("all_selected"), x.Geometry(layers), cx, cy));
    const QvLayerRows rows(cx, cy);
    x.Click(rows.NameX(), rows.HeaderY());
    QvXInput::Pause(500);
    x.Move(f.x + 20, f.y + f.height - 20);
    QvXInput::Pause(200);
    for (int i = 0; i < 3; ++i) x.Key(XK_Down);
    x.Key(XK_Return);
    const Window dialog = x.AwaitByName(kToneOk.name);
    ASSERT_TRUE(dialog) << "no simple tone dialog";
    TypeInto(dialog, kDensity, "70");
    TypeInto(dialog, kLines, "42.5");
    ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{dialog, &kToneOk})) << "the tone dialog stayed";
    for (int waited = 0; waited < 8000 && x.FindByName(kToneOk.name); waited += 100) QvXInput::Pause(100);
    QvXInput::Pause(1000);
    s.Shot("toned");

    const Window palette = QvShowPropertyPalette(x);
    ASSERT_TRUE(palette);
    QvXWindow layerForm = x.Geometry(palette);
    savePalette(s.Shot("palette"), layerForm, "tone_layer");

    // The selection made for the tone is still there: the selection tab, first of the upper strip,
    // shows its dialog at 1 bit; its depth box is set to 8 bits by the keyboard.
    x.Click(layerForm.x + 22, layerForm.y + 36);
    QvXInput::Pause(800);
    const QvXWindow selection = x.Geometry(palette);
    savePalette(s.Shot("selection"), selection, "selection");
    const POINT depth = DialogPlace{selection}.At(79, 39);
    x.Click(depth.x, depth.y);
    QvXInput::Pause(400);
    x.Key(XK_Down);
    x.Key(XK_Return);
    QvXInput::Pause(800);
    savePalette(s.Shot("selection_8bit"), selection, "selection_8bit");
    layerForm = x.Geometry(palette);
    // The tone tab, the last of the lower strip at the palette's right.
    x.Click(layerForm.x + layerForm.width - 20, layerForm.y + 36);
    QvXWindow toneForm = x.Geometry(palette);
    for (int waited = 0; toneForm.width == layerForm.width && waited < 8000; waited += 100) {
      QvXInput::Pause(100);
      toneForm = x.Geometry(palette);
    }
    QvXInput::Pause(800);
    ASSERT_GT(toneForm.width, layerForm.width) << "the tone dialog did not come";
    savePalette(s.Shot("tone_tab"), toneForm, "tone");

    // The density edit of the tone setting control, beside the kind box; the page follows the typing,
    // and Enter commits the edit.
    const QImage before = s.Last();
    x.Click(toneForm.x + 298, toneForm.y + 100);
    QvXInput::Pause(200);
    x.Key(XK_End);
    for (int i = 0; i < 8; ++i) x.Key(XK_BackSpace);
    x.Type("40");
    QvXInput::Pause(500);
    s.Shot("density_typed");
    savePalette(s.Last(), toneForm, "density");
    EXPECT_TRUE(s.AwaitChange(before, paper, 200)) << "the page did not follow the density";
    x.Key(XK_Return);
    QvXInput::Pause(800);
    s.Shot("committed");
    savePalette(s.Last(), x.Geometry(palette), "committed");
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
    // Edit, Undo: the commit was one step, and the tone is as the dialog found it.
    s.OpenMenu(f, kEditTitleX, "edit_menu");
    x.Key(XK_Down);
    x.Key(XK_Return);
    QvXInput::Pause(800);
    s.Shot("undone");
    ASSERT_TRUE(s.SaveAs(undone)) << "the page was not saved after the undo";
    s.Quit(f);
    EXPECT_TRUE(s.DeclineKeepingTheStory());
    EXPECT_EQ(program.WaitExit(20), 0);
  }
  const std::vector<QvSavedTone> committed = QvReadTones(saved), back = QvReadTones(undone);
  ASSERT_EQ(committed.size(), 1u);
  EXPECT_EQ(committed[0].density, 40);
  EXPECT_DOUBLE_EQ(committed[0].line, 42.5);
  // Named after the tone, as the control's box asked.
  EXPECT_NE(committed[0].name.find("40"), std::string::npos) << committed[0].name;
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].density, 70);
  EXPECT_NE(back[0].name.find("70"), std::string::npos) << back[0].name;
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PropertyDialogs, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace propertydialogs_test
