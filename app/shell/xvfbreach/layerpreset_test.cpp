// A layer kind's preset edited in the preferences, driven from outside on a virtual X server, without a
// window manager and under openbox: File, Preferences, on its layer page the raster layer kind
// double-clicked in its list of kinds, a new name typed into the layer settings dialog, OK in both
// dialogs; then a new raster layer made from the layer palette's new-layer menu and the page saved.
// Read back, the new layer carries the typed name, and the preferences the program stored at its end keep
// the preset. Each step's screen is saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/userenvironment.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlayerproperty.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/layerpalettescreen.h"
#include "app/shell/testsupport/preferencekey.h"

namespace layerpreset_test {

// The preferences dialog (template 220 by 150): its page list, the layer page's list of kinds, OK.
const QvStartupQuestion kPages{"Preferences", "", 220, 150, RECT{7, 7, 47, 119}};
const QvStartupQuestion kKinds{"Preferences", "", 220, 150, RECT{52, 7, 213, 119}};
const QvStartupQuestion kPrefOk{"Preferences", "OK", 220, 150, RECT{108, 128, 158, 142}};
// The layer settings dialog (template 260 by 230): the name edit and OK.
const QvStartupQuestion kName{"Layer Settings", "", 260, 230, RECT{60, 21, 253, 33}};
const QvStartupQuestion kLayerOk{"Layer Settings", "OK", 260, 230, RECT{148, 209, 198, 223}};
// The raster layer's place in the list of kinds, which follows the presets' order and leaves out the
// one kind without a name.
constexpr int kRasterRow = 24;

std::vector<std::string> RasterNames(const std::string &path) {
  QvSavedPage saved(path);
  std::vector<std::string> names;
  QVLayerArray *layers = saved.opened ? saved.page.GetLayerArray() : nullptr;
  for (int i = 0; layers && i < layers->GetCount(); ++i)
    if (QVLayer *layer = layers->GetLayer(i); layer->GetLayerType() == QVKIND_RASTER_V3)
      names.push_back(layer->GetName().GetStr());
  return names;
}

// The name of the raster preset in the preferences the program stored; "?" when none was read.
std::string StoredRasterPresetName() {
  UCRegKey key;
  if (!QvOpenPreferenceKey(key, "PrefInfo", UCRegKey::kRead)) return "?";
  QVLayerPropertyArray presets;
  QVMain::InitLayerPropertyArray(presets);
  QVMain::RegQueryLayerProperty(key, presets);
  std::string name = "?";
  for (int i = 0; kQVPresetLayerKinds[i] != -1 && i < presets.GetSize(); ++i)
    if (kQVPresetLayerKinds[i] == 0x10D) name = presets[i]->name.GetStr();
  QVMain::DeleteLayerPropertyArray(presets);
  return name;
}

// The middle of the list's selected row: the first row from the top whose middle column shows the
// selection's blue. -1 when none shows.
int SelectedRowY(const QImage &shot, const QvBox &list) {
  const int x = (list.left + list.right) / 2;
  for (int y = list.top; y < list.bottom && y < shot.height(); ++y) {
    const QRgb c = shot.pixel(x, y);
    if (qBlue(c) > 150 && qRed(c) < 120 && qBlue(c) > qRed(c) + 60) {
      int end = y;
      while (end + 1 < list.bottom && qBlue(shot.pixel(x, end + 1)) > qRed(shot.pixel(x, end + 1)) + 60) ++end;
      return (y + end) / 2;
    }
  }
  return -1;
}

class LayerPreset : public QvProgramJourney {
 protected:
  LayerPreset() : QvProgramJourney("layerpreset") {}
};

TEST_P(LayerPreset, ARasterPresetNamedInThePreferencesNamesTheNextRasterLayer) {
  const std::string saved = Home().Tmp() + "/inked/inked.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QV_START_ON_PAPER(program, f, paper);

    // File, Preferences: four items up from the menu's end (Quit, the material installer, Customize).
    s.OpenMenu(f, QvPageScreen::kFileTitleX, "file_menu");
    for (int i = 0; i < 4; ++i) x.Key(XK_Up);
    s.Shot("preferences_item");
    x.Key(XK_Return);
    const Window prefs = x.AwaitByName("Preferences");
    ASSERT_TRUE(prefs) << "no preferences dialog";
    s.Shot("preferences");

    // The layer page, the only page with settings, shows its list of kinds at once.
    const POINT pages = QvQuestionButtonCentre(x, QvShownQuestion{prefs, &kPages});
    const QvXWindow g = x.Geometry(prefs);
    const QvBox list{pages.x + 30, g.y + 30, g.x + g.width - 30, g.y + g.height - 60};
    EXPECT_GT(QvBlack(s.Shot("layer_page"), list), 200) << "the layer page shows no list of kinds";

    // The raster kind chosen by keys, then double-clicked where the list shows it chosen.
    const POINT kinds = QvQuestionButtonCentre(x, QvShownQuestion{prefs, &kKinds});
    x.Click(kinds.x, g.y + 60);
    s.Settle();
    x.Key(XK_Home);
    for (int i = 0; i < kRasterRow; ++i) x.Key(XK_Down);
    const QImage &chosen = s.Shot("raster_kind");
    const int row = SelectedRowY(chosen, QvBox{kinds.x - 40, g.y + 30, kinds.x + 40, g.y + g.height - 60});
    ASSERT_GT(row, 0) << "the list of kinds shows no chosen row";
    x.Click(kinds.x, row);
    x.Click(kinds.x, row);
    const Window settings = x.AwaitByName("Layer Settings");
    ASSERT_TRUE(settings) << "no layer settings dialog for the raster kind";
    s.Shot("layer_settings");
    const POINT name = QvQuestionButtonCentre(x, QvShownQuestion{settings, &kName});
    x.Click(name.x, name.y);
    x.Key(XK_End);
    for (int i = 0; i < 40; ++i) x.Key(XK_BackSpace);
    x.Type("Inks");
    s.Shot("name_typed");
    ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{settings, &kLayerOk})) << "the layer settings stayed";
    s.Shot("preset_edited");
    ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{prefs, &kPrefOk})) << "the preferences stayed";

    // The raster section's header opens its new-layer menu; its first item makes a raster layer.
    const Window palette = x.AwaitByName("Layers");
    ASSERT_TRUE(palette) << "no layer palette";
    int cx = 0, cy = 0;
    ASSERT_TRUE(QvLayerPaletteClient(s.Shot("layers"), x.Geometry(palette), cx, cy)) << "no layer palette client";
    const QvLayerRows rows(cx, cy);
    x.Click(rows.NameX(), rows.HeaderY());
    x.AwaitWindowType("_NET_WM_WINDOW_TYPE_POPUP_MENU");
    s.Settle();
    x.Move(f.x + 20, f.y + f.height - 20);
    s.Settle();
    x.Key(XK_Down);
    s.Shot("new_layer_menu");
    x.Key(XK_Return);
    s.Shot("new_layer");

    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.QuitProgram(program, f);
  }
  const std::vector<std::string> names = RasterNames(saved);
  bool inks = false;
  for (const std::string &n : names) inks |= n.rfind("Inks", 0) == 0;
  EXPECT_TRUE(inks) << "no raster layer named after the preset among " << names.size();
  EXPECT_EQ(StoredRasterPresetName(), "Inks");
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, LayerPreset, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace layerpreset_test
