// The layer palette driven from outside on a virtual X server, without a window manager and under
// openbox: a raster layer made with the palette's new-layer button and its dialog, renamed in place, the
// lowest layer dragged above it, the new layer hidden by its eye, the page saved through the save
// dialog and the program quit; the saved page holds the layers in that order with that visibility, and
// the program starts again on it with its layer palette. A second journey opens a page of six layers,
// renames one with typed Japanese, hides one, drags one into a folder and reads names, visibility and
// order back from the saved page. Each step's screen is saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/layerpalettescreen.h"
#include <X11/keysym.h>

namespace layers_test {

class LayerJourney : public QvProgramJourney {
 protected:
  LayerJourney() : QvProgramJourney("layers") {}
};

// Rows of the raster section: white or highlighted, never the header's grey.
int rasterRows(const QImage &shot, const QvLayerRows &r) {
  int n = 0;
  while (n < 20) {
    const QRgb c = shot.pixel(r.NameX(), r.Y(n));
    const bool grey = qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) < 240;
    if (grey) break;
    ++n;
  }
  return n;
}

TEST_P(LayerJourney, ALayerMadeMovedUnderAnotherAndHiddenInThePaletteIsSavedSo) {
  const std::string saved = Home().Tmp() + "/layers/layers.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  int before = 0;
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {}, 40000);
    ASSERT_GT(f.width, 0);
    ASSERT_GT(FindPaper(f).Width(), 0);
    const Window palette = x.AwaitByName("Layers");
    ASSERT_TRUE(palette) << "no layer palette";
    const QvXWindow p = x.Geometry(palette);
    int cx = 0, cy = 0;
    ASSERT_TRUE(QvLayerPaletteClient(s.Shot("palette"), p, cx, cy)) << "no opacity edit in the palette";
    const QvLayerRows rows(cx, cy);
    before = rasterRows(s.Last(), rows);
    ASSERT_GE(before, 1) << "the page lists no raster layer";

    // The new-layer button opens the new layer dialog; Enter takes its proposal.
    x.Click(cx + 100, cy + 12);
    const Window dialog = x.AwaitByName("New Layer", 8000);
    ASSERT_TRUE(dialog) << "no new layer dialog";
    s.Shot("new_layer_dialog");
    x.Key(XK_Return);
    QvXWait::Poll([&] { return !x.FindByName("New Layer"); }, 8000);
    const QImage &made =
        s.AwaitShot("layer_made", [&](const QImage &shot) { return rasterRows(shot, rows) == before + 1; });
    ASSERT_EQ(rasterRows(made, rows), before + 1) << "no new row in the palette";

    // The new layer sits on top: a double click on its name renames it in place. The edit takes the
    // keyboard by a click; its text is cleared and the name typed.
    x.Click(rows.NameX(), rows.Y(0));
    QvXInput::Pause(40);
    x.Click(rows.NameX(), rows.Y(0));
    s.Shot("rename_edit");
    QvXInput::OutlastDoubleClick();
    x.Click(rows.NameX(), rows.Y(0));
    s.Settle();
    x.Key(XK_End);
    for (int i = 0; i < 12; ++i) x.Key(XK_BackSpace);
    x.Type("Ink");
    x.Key(XK_Return);
    s.Shot("name_typed");

    // The lowest layer is dragged onto the upper quarter of the top row: it goes above the new one (the
    // press ends the rename).
    const int lowest = before;
    std::vector<std::pair<int, int>> path;
    for (int i = 0; i <= 12; ++i)
      path.emplace_back(rows.NameX(), rows.Y(lowest) + (rows.Y(0) - 7 - rows.Y(lowest)) * i / 12);
    x.Drag(path, 40);
    s.Shot("dragged");

    // The renamed layer, now second, is hidden by its eye.
    const QImage shown = s.Last();
    x.Click(rows.EyeX(), rows.Y(1));
    const QvBox eye{rows.EyeX() - 8, rows.Y(1) - 8, rows.EyeX() + 8, rows.Y(1) + 8};
    EXPECT_TRUE(s.AwaitChange(shown, eye, 10)) << "the eye did not change";
    s.Shot("hidden");

    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.QuitProgram(program, f);
  }

  const std::vector<QvSavedLayer> layers = QvSavedLayers(saved);
  ASSERT_EQ(static_cast<int>(layers.size()), before + 1) << "the saved page";
  // Bottom first: the old layers but the lowest, the renamed hidden layer, the lowest on top.
  const QvSavedLayer &top = layers.back(), &second = layers[layers.size() - 2];
  EXPECT_EQ(second.name, "Ink") << "the new layer, renamed in place";
  EXPECT_EQ(second.visible, 0) << "the new layer, hidden by its eye";
  EXPECT_EQ(top.visible, 1) << "the lowest layer, dragged to the top";
  EXPECT_EQ(layers.front().visible, 1);

  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {saved}, 40000);
    ASSERT_GT(f.width, 0);
    const Window palette = x.AwaitByName("Layers");
    ASSERT_TRUE(palette);
    s.Shot("reopened");
    s.QuitProgram(program, f, QvPageScreen::AtQuit::kNothing);
  }
}

// Types characters beyond ASCII: each is put on a key without symbols for the time of its press, as a
// keyboard of another language would give it.
void typeUnicode(QvXInput &x, const std::u32string &text) {
  Display *d = x.display();
  int low = 0, high = 0;
  XDisplayKeycodes(d, &low, &high);
  int per = 0;
  KeySym *map = XGetKeyboardMapping(d, static_cast<KeyCode>(low), high - low + 1, &per);
  int spare = 0;
  for (int code = high; code >= low && !spare; --code) {
    bool empty = true;
    for (int i = 0; i < per; ++i) empty = empty && map[(code - low) * per + i] == NoSymbol;
    if (empty) spare = code;
  }
  if (map) XFree(map);
  ASSERT_NE(spare, 0) << "no free key to type on";
  for (char32_t c : text) {
    KeySym sym[2] = {static_cast<KeySym>(0x1000000 | c), static_cast<KeySym>(0x1000000 | c)};
    XChangeKeyboardMapping(d, spare, 2, sym, 1);
    XSync(d, False);
    // The program takes the new map in before the key comes, and the key before the map changes again.
    QvSettle(x);
    XTestFakeKeyEvent(d, static_cast<KeyCode>(spare), True, CurrentTime);
    XTestFakeKeyEvent(d, static_cast<KeyCode>(spare), False, CurrentTime);
    XSync(d, False);
    QvSettle(x);
  }
  KeySym none[2] = {NoSymbol, NoSymbol};
  XChangeKeyboardMapping(d, spare, 2, none, 1);
  XSync(d, False);
}

// A layer as the saved page holds it.
struct StoredLayer {
  std::string name;
  int visible = 0;
  int indent = 0;
};

std::vector<StoredLayer> storedLayers(const std::string &path) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument page;
  page.ShowProgress(0);
  UCFilePath file(path.c_str());
  if (!page.OnOpenDocument(file)) return {};
  std::vector<StoredLayer> out;
  for (int i = 0; i < page.GetLayerCount(); ++i) {
    QVLayer *l = page.GetLayer(i);
    out.push_back({static_cast<const char *>(l->GetName()), l->IsVisibility(), l->GetPaletteIndent()});
  }
  return out;
}

// Bottom first: four raster layers, a folder holding a fifth. Shown top first: Ink, Line, Sky, Box
// (open) with Inside, Base.
void saveSixLayers(const std::string &path) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument page;
  qvTestGeometry(page, 800, 1100);
  QVLayer *base = qvAddLayer(page, QVKIND_RASTER_V3, 8, "Base");
  qvAddLayer(page, QVKIND_RASTER_V3, 8, "Inside", 1);
  qvAddLayer(page, QVKIND_FOLDER, 8, "Box")->SetOpen(1);
  for (const char *name : {"Sky", "Line", "Ink"}) qvAddLayer(page, QVKIND_RASTER_V3, 8, name);
  page.GetLayerArray()->SetCurrentLayer(base, 0, 1);
  UCFilePath target(path.c_str());
  ASSERT_TRUE(page.OnSaveDocument(&target));
}

TEST_P(LayerJourney, SixLayersRenamedInJapaneseHiddenAndMovedIntoAFolderAreSavedSo) {
  const std::string made = Home().Tmp() + "/six.qpg", saved = Home().Tmp() + "/six_saved/six_saved.qpg";
  saveSixLayers(made);
  ASSERT_EQ(storedLayers(made).size(), 6u);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {made}, 40000);
    ASSERT_GT(f.width, 0);
    const Window palette = x.AwaitByName("Layers");
    ASSERT_TRUE(palette) << "no layer palette";
    s.Settle();
    const QvXWindow p = x.Geometry(palette);
    int cx = 0, cy = 0;
    ASSERT_TRUE(QvLayerPaletteClient(s.Shot("six_layers"), p, cx, cy)) << "no opacity edit in the palette";
    const QvLayerRows rows(cx, cy);
    // The palette lists the page once the page window has opened it.
    s.AwaitShot("six_layers", [&](const QImage &shot) { return rasterRows(shot, rows) == 6; }, 10000);
    ASSERT_EQ(rasterRows(s.Last(), rows), 6) << "the palette does not list the six layers";

    // Line, the second row, renamed by a double click on its name; a click gives its edit the keyboard.
    x.Click(rows.NameX(), rows.Y(1));
    QvXInput::Pause(40);
    x.Click(rows.NameX(), rows.Y(1));
    s.Shot("rename_edit");
    QvXInput::OutlastDoubleClick();
    x.Click(rows.NameX(), rows.Y(1));
    s.Settle();
    x.Key(XK_End);
    for (int i = 0; i < 8; ++i) x.Key(XK_BackSpace);
    typeUnicode(x, U"\u7DDA\u753B");
    s.Shot("japanese_typed");
    x.Key(XK_Return);

    // Sky, the third row, hidden by its eye.
    const QImage shown = s.Shot("renamed");
    x.Click(rows.EyeX(), rows.Y(2));
    const QvBox eye{rows.EyeX() - 8, rows.Y(2) - 8, rows.EyeX() + 8, rows.Y(2) + 8};
    EXPECT_TRUE(s.AwaitChange(shown, eye, 10)) << "the eye did not change";
    s.Shot("sky_hidden");

    // Ink, the top row, dragged onto the middle of the folder's row.
    std::vector<std::pair<int, int>> path;
    for (int i = 0; i <= 12; ++i) path.emplace_back(rows.NameX(), rows.Y(0) + (rows.Y(3) - rows.Y(0)) * i / 12);
    x.Drag(path, 40);
    const QImage &last = s.Shot("moved_into_folder");
    last.copy(p.x, p.y, p.width, p.height)
        .save(QString::fromStdString(std::string("layers_") + QvTestWmName(GetParam()) + "_six_palette.png"));

    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.QuitProgram(program, f);
  }

  const std::vector<StoredLayer> layers = storedLayers(saved);
  ASSERT_EQ(layers.size(), 6u) << "the saved page";
  // Bottom first: Ink went into the folder, at the bottom of its contents; Line bears its new name in CP932.
  const std::vector<std::string> names = {"Base", "Ink", "Inside", "Box", "Sky", "\x90\xfc\x89\xe6"};
  const std::vector<int> visible = {1, 1, 1, 1, 0, 1}, indent = {0, 1, 1, 0, 0, 0};
  for (size_t i = 0; i < layers.size(); ++i) {
    EXPECT_EQ(layers[i].name, names[i]) << "layer " << i;
    EXPECT_EQ(layers[i].visible, visible[i]) << layers[i].name;
    EXPECT_EQ(layers[i].indent, indent[i]) << layers[i].name;
  }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, LayerJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace layers_test
