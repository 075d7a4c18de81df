// The property palette's dialogs driven from outside on a virtual X server, without a window manager and
// under openbox. The layer dialog: a stroke drawn on a first page, the palette shown with F6, the dialog
// switched to the full form, the layer locked and unlocked, its name and opacity typed into it (the stroke turns grey at once),
// both undone and redone from the Edit menu and the page saved; the saved layer holds the new name and
// opacity. The tone dialog: a tone layer made over the page, the palette's tone tab chosen, a density
// typed into the tone setting control and committed with Enter (on the way the selection tab's dialog
// switches the selection to 8 bits); the saved tone holds it and its name,
// and one undo gives the old tone back. The material dialog: a layer material of the person's own chosen
// in the material palette and shown by its settings button, renamed in the dialog, its tone taken into
// the tone history by a click on the preview, and pasted into the page. The tone material dialog: a tone of the person's own shown likewise, a density typed into it,
// saved into its file and pasted as a tone layer. Each step's screen is saved, and the palette's on its own; the dialogs whose faces hold still
// are compared with stored pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/materials/materialfolderinfo.h"
#include "app/materials/materialview.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "platform/ulw/ulfile.h"
#include "platform/win/testsupport/goldenimage.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/tonejourney.h"
#include "app/shell/testsupport/materialpalettescreen.h"
#include "app/shell/testsupport/propertypalettescreen.h"

namespace propertydialogs_test {

class PropertyDialogs : public QvToneJourney {
 protected:
  PropertyDialogs() : QvToneJourney("propertydialogs") {}
  void savePalette(const QImage &shot, const QvXWindow &p, const char *step) {
    shot.copy(p.x, p.y, p.width, p.height)
        .save(QString::fromStdString(std::string("propertydialogs_") + QvTestWmName(GetParam()) + "_palette_" + step + ".png"));
  }

  // The program's first start with the person's tone folder made; the folder, or empty with the failure
  // recorded.
  std::string startWithToneFolder(QvProgram &program, QvXWindow &frame) {
    frame = StartProgram(program, {}, 40000);
    if (frame.width <= 0) return {};
    const std::string tones = QvUserToneFolder(Home().Data());
    if (tones.empty()) ADD_FAILURE() << "no user tone folder after the first start";
    return tones;
  }

  // The property palette shown and the material palette's client found (cx, cy); 0, with the failure
  // recorded, when either is missing.
  Window showPaletteBesideLibrary(int &cx, int &cy) {
    QvXInput &x = X();
    const Window palette = QvShowPropertyPalette(x);
    const Window library = palette ? x.AwaitByName("Material", 5000) : 0;
    if (!palette || !library) {
      ADD_FAILURE() << (palette ? "no material palette at the first start" : "no property palette");
      return 0;
    }
    if (!QvMaterialPaletteClient(Screen().Shot("library"), x.Geometry(library), cx, cy)) {
      ADD_FAILURE() << "no material palette client";
      return 0;
    }
    return palette;
  }

  // The pointer moved off the palettes, so that no tool tip lies over the dialog; the palette's place then.
  QvXWindow pointerAwayFrom(Window palette, const QvXWindow &frame) {
    X().Move(frame.x + 20, frame.y + frame.height - 20);
    QvSettle(X());
    return X().Geometry(palette);
  }
};

constexpr int kEditTitleX = 52;

// The dialog below the palette's caption and tab strip (its left part when a width is given), compared
// with its stored picture.
constexpr int kFormTop = kQvPropertyFormTop;
constexpr double kUnitY = kQvPropertyUnitY;

void expectDialogFace(const QImage &shot, const QvXWindow &p, const char *golden, int width = 0) {
  qvExpectGoldenImage(shot.copy(p.x, p.y + kFormTop, width > 0 ? width : p.width, p.height - kFormTop), golden);
}

using DialogPlace = QvPropertyDialogPlace;

// A dialog template of width x height dialog units filling the palette below its strip.
struct FilledDialog {
  QvXWindow palette;
  double width, height;
  POINT At(double x, double y) const {
    return POINT{palette.x + static_cast<int>(x * palette.width / width),
                 palette.y + kFormTop + static_cast<int>(y * (palette.height - kFormTop) / height)};
  }
};

// Types into the density edit of the tone setting control, which lies at the same place in the tone
// layer's and the tone material's dialogs.
void typeToneDensity(QvXInput &x, const QvXWindow &form, const char *density) {
  x.Click(form.x + 298, form.y + kFormTop + static_cast<int>(30 * kUnitY));
  QvSettle(x);
  x.Key(XK_End);
  for (int i = 0; i < 8; ++i) x.Key(XK_BackSpace);
  x.Type(density);
  QvSettle(x);
}

// The dialog's layout ids, as dialog-unit centres of the full form.
constexpr double kViewModeX = 103, kViewModeY = 9;
constexpr double kLockX = 126, kLockY = 9;
constexpr double kNameX = 85, kNameY = 25;
constexpr double kOpacityX = 74, kOpacityY = 55;

// Replaces the edit's text with the typed one and confirms it with Enter.
void typeInto(QvXInput &x, POINT at, const std::string &text) {
  x.Click(at.x, at.y);
  QvSettle(x);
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

// A stroke across the middle of the page, in the current layer: the box it lies in, or an empty box with
// the failure recorded.
QvBox drawStroke(QvXInput &x, QvPageScreen &s, const QvBox &paper) {
  if (paper.Width() <= 0) {
    ADD_FAILURE() << "no paper on the screen";
    return QvBox{};
  }
  const int y = paper.top + paper.Height() / 2;
  std::vector<std::pair<int, int>> path;
  for (int i = 0; i <= 20; ++i) path.emplace_back(paper.left + paper.Width() / 4 + i * paper.Width() / 40, y);
  const QImage blank = x.Screen();
  x.Drag(path, 20);
  const QvBox stroke{paper.left + paper.Width() / 4, y - 6, paper.left + 3 * paper.Width() / 4, y + 6};
  if (!s.AwaitChange(blank, stroke, 20)) {
    ADD_FAILURE() << "the stroke did not show";
    return QvBox{};
  }
  s.Shot("stroke");
  return stroke;
}

// The button beside the lock switches the layer dialog to the full form, which makes the palette taller:
// the palette's place then.
QvXWindow showFullForm(QvXInput &x, Window palette, const QvXWindow &compact) {
  const POINT mode = DialogPlace{compact}.At(kViewModeX, kViewModeY);
  x.Click(mode.x, mode.y);
  QvXWindow full = x.Geometry(palette);
  QvXWait::Poll([&] { return (full = x.Geometry(palette)).height > compact.height; }, 8000);
  QvSettle(x);
  return full;
}

// Edit, Undo (item 1) or Redo (item 2).
void editItem(QvXInput &x, QvPageScreen &s, const QvXWindow &frame, int item) {
  s.OpenMenu(frame, kEditTitleX, "edit_menu");
  for (int i = 0; i < item; ++i) x.Key(XK_Down);
  x.Key(XK_Return);
  QvSettle(x);
}

TEST_P(PropertyDialogs, TheLayersNameAndOpacityChangeInTheLayerDialog) {
  const std::string saved = Home().Tmp() + "/renamed/renamed.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {}, 40000);
    ASSERT_GT(f.width, 0);
    const QvBox stroke = drawStroke(x, s, FindPaper(f));
    ASSERT_GT(stroke.Width(), 0);
    const int black = darkness(s.Last(), stroke);
    ASSERT_GT(black, 150);

    const Window palette = QvShowPropertyPalette(x);
    ASSERT_TRUE(palette);
    const QvXWindow compact = x.Geometry(palette);
    savePalette(s.Shot("palette"), compact, "compact");
    expectDialogFace(s.Last(), compact, "layer_compact_golden.png");
    const QvXWindow full = showFullForm(x, palette, compact);
    ASSERT_GT(full.height, compact.height) << "the full form did not come";
    savePalette(s.Shot("full_form"), full, "full");
    expectDialogFace(s.Last(), full, "layer_full_golden.png");
    const DialogPlace place{full};

    // The lock: locked, the dialog greys everything but the lock and the name; unlocked again.
    const POINT lock = place.At(kLockX, kLockY);
    x.Click(lock.x, lock.y);
    ASSERT_TRUE(s.AwaitChange(s.Last(), QvBox{full.x, full.y, full.x + full.width - 1, full.y + full.height - 1}, 50))
        << "the lock changed nothing in the dialog";
    QvSettle(x);
    savePalette(s.Shot("locked"), full, "locked");
    x.Click(lock.x, lock.y);
    QvSettle(x);
    savePalette(s.Shot("unlocked"), full, "unlocked");

    typeInto(x, place.At(kNameX, kNameY), "Inked");
    QvSettle(x);
    savePalette(s.Shot("renamed"), full, "renamed");
    const QImage before = s.Last();
    typeInto(x, place.At(kOpacityX, kOpacityY), "40");
    ASSERT_TRUE(s.AwaitChange(before, stroke, 20)) << "the page did not follow the opacity";
    QvSettle(x);
    const int grey = darkness(s.Shot("opacity"), stroke);
    savePalette(s.Last(), full, "opacity");
    EXPECT_LT(grey, black - 60) << "the stroke is not lighter at 40 %";

    // Edit, Undo twice: the opacity, then the name; the stroke is black again.
    for (int i = 0; i < 2; ++i) editItem(x, s, f, 1);
    const int undone = darkness(s.Shot("undone"), stroke);
    savePalette(s.Last(), x.Geometry(palette), "undone");
    EXPECT_GT(undone, black - 30) << "the undo left the stroke light";
    // Edit, Redo (the second item) twice.
    for (int i = 0; i < 2; ++i) editItem(x, s, f, 2);
    const int redone = darkness(s.Shot("redone"), stroke);
    savePalette(s.Last(), x.Geometry(palette), "redone");
    EXPECT_LT(redone, black - 60) << "the redo did not make the stroke light again";
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
    QuitProgram(program, f);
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

// The opacity's popup slider, pressed and held on its arrow, follows the pointer down: the stroke lightens
// as it moves, and the drag is one step of the history.
TEST_P(PropertyDialogs, AnOpacityDragOnThePopupSliderIsOneStep) {
  const std::string saved = Home().Tmp() + "/dragged/dragged.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {}, 40000);
    ASSERT_GT(f.width, 0);
    const QvBox stroke = drawStroke(x, s, FindPaper(f));
    ASSERT_GT(stroke.Width(), 0);
    const int black = darkness(s.Last(), stroke);
    const Window palette = QvShowPropertyPalette(x);
    ASSERT_TRUE(palette);
    const QvXWindow full = showFullForm(x, palette, x.Geometry(palette));
    const POINT arrow = DialogPlace{full}.At(100, 55);
    x.Move(arrow.x, arrow.y);
    const QImage before = s.Shot("before_drag");
    x.Button(1, true);
    // Held, the button opens the slider beside it.
    const QvBox beside{arrow.x - 60, arrow.y - 200, arrow.x + 60, arrow.y + 200};
    EXPECT_TRUE(s.AwaitChange(before, beside, 50, 3000)) << "no popup slider while the arrow is held";
    s.Shot("slider_open");
    for (int i = 1; i <= 15; ++i) {
      x.Move(arrow.x, arrow.y + 4 * i);
      QvXInput::Pause(40);
    }
    QvSettle(x);
    const int live = darkness(s.Shot("dragging"), stroke);
    x.Button(1, false);
    QvSettle(x);
    savePalette(s.Shot("dragged"), x.Geometry(palette), "dragged");
    EXPECT_LT(live, black - 30) << "the stroke did not follow the drag";
    // One undo gives the full opacity back; the redo the dragged one.
    editItem(x, s, f, 1);
    EXPECT_GT(darkness(s.Shot("drag_undone"), stroke), black - 20) << "one undo did not undo the whole drag";
    editItem(x, s, f, 2);
    EXPECT_LT(darkness(s.Shot("drag_redone"), stroke), black - 30);
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
    QuitProgram(program, f);
  }
  // The stroke's layer, the one with ink, holds the dragged opacity.
  QvSavedPage page(saved);
  ASSERT_TRUE(page.opened);
  QVLayerArray *layers = page.page.GetLayerArray();
  int inked = 0;
  for (int i = 0; i < layers->GetCount(); ++i) {
    QVLayer *layer = layers->GetLayer(i);
    UCVOffscreen *image = layer->DecodeStoredImage() == 0 ? layer->GetOffscreenImage() : nullptr;
    tagRECT extent{};
    if (!image || !image->GetExtentRect(extent, nullptr) || extent.right <= extent.left) continue;
    ++inked;
    const int opacity = layer->GetTransparency(1);
    EXPECT_GT(opacity, 0);
    EXPECT_LT(opacity, 100);
  }
  EXPECT_EQ(inked, 1);
}

TEST_P(PropertyDialogs, AToneEditIsCommittedWithEnter) {
  const std::string saved = Home().Tmp() + "/toned/toned.qpg", undone = Home().Tmp() + "/untoned/untoned.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QV_START_ON_PAPER(program, f, paper);
    // A tone layer over the whole page: everything selected, the raster section's new-layer menu, New
    // Tone Layer, and the simple tone dialog's values.
    x.Move((paper.left + paper.right) / 2, (paper.top + paper.bottom) / 2);
    x.Key(XK_a, {XK_Control_L});
    QvSettle(x);
    const Window layers = x.AwaitByName("Layers");
    ASSERT_TRUE(layers) << "no layer palette";
    int cx = 0, cy = 0;
    ASSERT_TRUE(QvLayerPaletteClient(s.Shot("all_selected"), x.Geometry(layers), cx, cy));
    const QvLayerRows rows(cx, cy);
    x.Click(rows.NameX(), rows.HeaderY());
    QvSettle(x);
    x.Move(f.x + 20, f.y + f.height - 20);
    QvSettle(x);
    for (int i = 0; i < 3; ++i) x.Key(XK_Down);
    x.Key(XK_Return);
    const Window dialog = x.AwaitByName(kToneOk.name);
    ASSERT_TRUE(dialog) << "no simple tone dialog";
    TypeInto(dialog, kDensity, "70");
    TypeInto(dialog, kLines, "42.5");
    ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{dialog, &kToneOk})) << "the tone dialog stayed";
    QvXWait::Poll([&] { return !x.FindByName(kToneOk.name); }, 8000);
    QvSettle(x);
    s.Shot("toned");

    const Window palette = QvShowPropertyPalette(x);
    ASSERT_TRUE(palette);
    QvXWindow layerForm = x.Geometry(palette);
    savePalette(s.Shot("palette"), layerForm, "tone_layer");

    // The selection made for the tone is still there: the selection tab, first of the upper strip,
    // shows its dialog at 1 bit; its depth box is set to 8 bits by the keyboard.
    x.Click(layerForm.x + 22, layerForm.y + 36);
    QvSettle(x);
    const QvXWindow selection = x.Geometry(palette);
    savePalette(s.Shot("selection"), selection, "selection");
    const POINT depth = DialogPlace{selection}.At(79, 39);
    x.Click(depth.x, depth.y);
    QvSettle(x);
    x.Key(XK_Down);
    x.Key(XK_Return);
    QvSettle(x);
    savePalette(s.Shot("selection_8bit"), selection, "selection_8bit");
    expectDialogFace(s.Last(), selection, "selection_8bit_golden.png");
    layerForm = x.Geometry(palette);
    // The tone tab, the last of the lower strip at the palette's right.
    x.Click(layerForm.x + layerForm.width - 20, layerForm.y + 36);
    QvXWindow toneForm = x.Geometry(palette);
    QvXWait::Poll([&] { return (toneForm = x.Geometry(palette)).width != layerForm.width; }, 8000);
    QvSettle(x);
    ASSERT_GT(toneForm.width, layerForm.width) << "the tone dialog did not come";
    savePalette(s.Shot("tone_tab"), toneForm, "tone");
    expectDialogFace(s.Last(), toneForm, "tone_golden.png");

    // The density edit of the tone setting control, beside the kind box; the page follows the typing,
    // and Enter commits the edit.
    const QImage before = s.Last();
    typeToneDensity(x, toneForm, "40");
    s.Shot("density_typed");
    savePalette(s.Last(), toneForm, "density");
    EXPECT_TRUE(s.AwaitChange(before, paper, 200)) << "the page did not follow the density";
    x.Key(XK_Return);
    QvSettle(x);
    s.Shot("committed");
    const QvXWindow handedBack = x.Geometry(palette);
    savePalette(s.Last(), handedBack, "committed");
    // Back in the layer view, nothing of the tone dialog stays on the palette.
    expectDialogFace(s.Last(), handedBack, "tone_layer_golden.png");
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
    // Edit, Undo: the commit was one step, and the tone is as the dialog found it.
    editItem(x, s, f, 1);
    s.Shot("undone");
    ASSERT_TRUE(s.SaveAs(undone)) << "the page was not saved after the undo";
    QuitProgram(program, f);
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

// The user's folders are named in the file system's text; the program's paths are in its own.
UCFilePath nativePath(const std::string &path) {
  std::string own;
  EXPECT_TRUE(ulPathFromNative(path.c_str(), own)) << path;
  return UCFilePath(own.c_str());
}

// A press and, a moment later, its release, as a person clicks: a release sent at once can overtake the
// press while the click moves the keyboard focus.
void pressAndRelease(QvXInput &x, POINT at) {
  x.Move(at.x, at.y);
  QvSettle(x);
  x.Button(1, true);
  QvSettle(x);
  x.Button(1, false);
}

// The tone history's copies below the data folder, in name order.
std::vector<std::string> toneRecords(const std::string &data) {
  std::vector<std::string> out;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(data, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    if (it->path().parent_path().filename() == "ToneRecord" && it->path().extension() == ".tne")
      out.push_back(it->path().string());
  std::sort(out.begin(), out.end());
  return out;
}

// The density of the tone file; -1 when it does not read.
int toneDensity(const std::string &file) {
  QVTestMain core;
  QVTone tone;
  UCFilePath path = nativePath(file);
  try {
    return tone.OnOpenDocument(path) ? tone.GetDensity() : -1;
  } catch (...) {
    return -1;
  }
}

// A layer material of one halftone layer (42.5 lines, 30 %) shown over the left half of a small page,
// registered into the folder; false when it could not be.
bool registerToneMaterial(const std::string &folder) {
  QVTestMain core;
  _CREATEVMPARAM param{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&param);
  QVPageDocument page;
  QVPageInfo info;
  info.SetBaseResolution(600);
  info.SetUnit(0);
  info.SetPageSize(UCLength(800, 0, 600), UCLength(600, 0, 600));
  page.CreateNewPage(info, 0);
  auto *tone = dynamic_cast<QVToneLayer *>(page.CreateNewLayer(0, 0, 1, 600, "Dots", QVKIND_TONE, 0));
  if (!tone) return false;
  page.InsertLayer(tone, -1, 0);
  QVTone dots = tone->GetTone();
  dots.SetToneType(QVTone::TONE_HALFTONE);
  dots.SetLine(42.5);
  dots.SetDensity(30);
  const UCRect left(0, 0, 400, 600);
  tone->SetToneAndMask(dots, 1, &left);
  QVLayerPtrArray layers;
  layers.Add(tone);
  MATERIALFOLDERINFO material;
  return material.RegisterLayers(nativePath(folder), layers) == MATERIAL_REGISTERED;
}

std::string materialName(const std::string &folder) {
  MATERIALFOLDERINFO info;
  return info.ReadFromFolder(nativePath(folder)) == 1 ? std::string(info.name.GetStr()) : std::string();
}

TEST_P(PropertyDialogs, AMaterialOfThePersonsOwnIsRenamedAndPastedFromItsDialog) {
  const std::string saved = Home().Tmp() + "/pasted/pasted.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  std::string material;
  {
    QvProgram program;
    QvXWindow f;
    const std::string tones = startWithToneFolder(program, f);
    ASSERT_FALSE(tones.empty());
    const std::string materials = std::filesystem::path(tones).parent_path().string() + "/Material";
    ASSERT_TRUE(std::filesystem::is_directory(materials)) << "no user material folder after the first start";
    ASSERT_TRUE(registerToneMaterial(materials));
    material = materials + "/mt0001";
    ASSERT_EQ(materialName(material), "Dots");

    int cx = 0, cy = 0;
    const Window palette = showPaletteBesideLibrary(cx, cy);
    ASSERT_TRUE(palette);
    // The person's own materials, the last root: Home, the tone root; Left folds it; End, the last root.
    ASSERT_TRUE(QvWalkMaterialTree(x, s, cx, cy, {XK_Home, XK_Left, XK_End}, "own_materials"));
    POINT items{};
    ASSERT_TRUE(QvMaterialViewCorner(s.Last(), cx, cy, items)) << "no list beside the material tree";
    // The material, the list's first cell, chosen; the palette's settings button shows it in the
    // property palette.
    const int cellW = CMaterialView::MetricsOf(2).cellWidth;
    x.Click(items.x + cellW / 2, items.y + 20);
    QvSettle(x);
    const QvXWindow layerForm = x.Geometry(palette);
    const QImage before = s.Shot("material_chosen");
    x.Click(cx + 130, cy + 12);
    const QvBox area{layerForm.x, layerForm.y + kFormTop, layerForm.x + layerForm.width - 1, layerForm.y + layerForm.height - 1};
    ASSERT_TRUE(s.AwaitChange(before, area, 200)) << "the settings button showed nothing in the property palette";
    const QvXWindow form = pointerAwayFrom(palette, f);
    savePalette(s.Shot("material_dialog"), form, "material");
    expectDialogFace(s.Last(), form, "material_golden.png");
    // Template 1020 is 140 by 196 dialog units.
    const auto place = [&](double ux, double uy) { return FilledDialog{form, 140, 196}.At(ux, uy); };
    const auto press = [&](POINT at) { pressAndRelease(x, at); };

    typeInto(x, place(70, 10), "Spots");
    QvXWait::Poll([&] { return materialName(material) == "Spots"; }, 5000);
    savePalette(s.Shot("material_renamed"), form, "material_renamed");
    EXPECT_EQ(materialName(material), "Spots") << "the typed name was not saved";

    // Pressed and released as a person does, the release a moment after the press.
    // A click on the tone the preview shows puts a copy of it into the tone history's folder.
    const std::vector<std::string> kept = toneRecords(Home().Data());
    const POINT preview = place(86, 101);
    press(preview);
    std::vector<std::string> records;
    QvXWait::Poll([&] { return (records = toneRecords(Home().Data())).size() != kept.size(); }, 5000);
    s.Shot("preview_clicked");
    ASSERT_EQ(records.size(), kept.size() + 1) << "the click on the preview recorded no tone";
    EXPECT_EQ(toneDensity(records.back()), 30);

    press(place(36, 167));
    QvSettle(x);
    s.Shot("pasted");
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
    QuitProgram(program, f);
  }
  EXPECT_EQ(materialName(material), "Spots");
  const std::vector<QvSavedTone> pasted = QvReadTones(saved);
  ASSERT_EQ(pasted.size(), 1u) << "the paste put no tone layer on the page";
  EXPECT_EQ(pasted[0].density, 30);
  EXPECT_DOUBLE_EQ(pasted[0].line, 42.5);
  EXPECT_EQ(pasted[0].name, "Dots");
}

TEST_P(PropertyDialogs, AToneMaterialOfThePersonsOwnIsSavedAndPastedFromItsDialog) {
  const std::string saved = Home().Tmp() + "/toned/toned.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  std::string dots;
  {
    QvProgram program;
    QvXWindow f;
    const std::string tones = startWithToneFolder(program, f);
    ASSERT_FALSE(tones.empty());
    const char *source = std::getenv("QV_SOURCE_DIR");
    ASSERT_TRUE(source);
    // The tone reader's fuzz seed: a mode byte, then the file.
    const std::string seed = ShellHome::ReadFile(std::string(source) + "/fuzz/seeds/tonefile/current_halftone");
    ASSERT_GT(seed.size(), 1u);
    dots = tones + "/dots.tne";
    ShellHome::WriteFile(dots, seed.substr(1));
    ASSERT_GE(toneDensity(dots), 0);
    ASSERT_NE(toneDensity(dots), 35);

    int cx = 0, cy = 0;
    const Window palette = showPaletteBesideLibrary(cx, cy);
    ASSERT_TRUE(palette);
    // The person's tone folder, the second of the tone stores, opened by a double click; its tone chosen
    // and shown in the property palette by the settings button.
    POINT items{};
    ASSERT_TRUE(QvMaterialViewCorner(s.Last(), cx, cy, items)) << "no list beside the material tree";
    const int cellW = CMaterialView::MetricsOf(2).cellWidth, cellH = CMaterialView::MetricsOf(2).cellHeight;
    const int userX = items.x + cellW - 1 + cellW / 2, userY = items.y + cellH / 2;
    x.Move(userX, userY);
    QvSettle(x);
    x.Click(userX, userY);
    x.Click(userX, userY);
    QvSettle(x);
    x.Click(items.x + cellW / 2, items.y + 20);
    QvSettle(x);
    const QvXWindow layerForm = x.Geometry(palette);
    const QImage before = s.Shot("tone_chosen");
    x.Click(cx + 130, cy + 12);
    QvXWindow form = x.Geometry(palette);
    QvXWait::Poll([&] { return (form = x.Geometry(palette)).width > layerForm.width; }, 8000);
    ASSERT_GT(form.width, layerForm.width) << "the settings button showed no tone material dialog";
    form = pointerAwayFrom(palette, f);
    savePalette(s.Shot("tone_material"), form, "tone_material");
    // The wide palette may reach past the screen's edge: the tone's values and the buttons' left part.
    expectDialogFace(s.Last(), form, "tone_material_golden.png", 400);
    // Template 1023 is 330 by 196 dialog units.
    const auto place = [&](double ux, double uy) { return FilledDialog{form, 330, 196}.At(ux, uy); };
    const auto press = [&](POINT at) { pressAndRelease(x, at); };

    // The density edit of the tone setting control, then Save: the file is written in place.
    typeToneDensity(x, form, "35");
    savePalette(s.Shot("tone_density"), form, "tone_density");
    press(place(290, 185));
    QvXWait::Poll([&] { return toneDensity(dots) == 35; }, 5000);
    s.Shot("tone_saved");
    EXPECT_EQ(toneDensity(dots), 35) << "Save did not write the typed density";

    // Paste: a tone layer of it on the page.
    press(place(215, 185));
    QvSettle(x);
    s.Shot("tone_pasted");
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
    QuitProgram(program, f);
  }
  const std::vector<QvSavedTone> pasted = QvReadTones(saved);
  ASSERT_EQ(pasted.size(), 1u) << "the paste put no tone layer on the page";
  EXPECT_EQ(pasted[0].density, 35);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PropertyDialogs, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace propertydialogs_test
