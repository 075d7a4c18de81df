// The assistant panel driven from outside on a virtual X server, without a window manager and under
// openbox: a page of four layers opened through the File menu, the panel shown through the Window menu,
// each tab chosen, the split between the lists dragged, a layer renamed in place, another dragged two
// rows up, its opacity typed, a tone dragged from the material palette onto the tone list, Edit, Undo
// and Redo, File, Save. The saved page holds the names, the order, the opacity and the tone layer, and
// the settings store keeps the panel's layout after the program quit. Each tab's panel is saved.
// A second journey picks colours on the drawing and sketch tabs and finds the layer colour in the saved page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/materials/materialview.h"
#include "app/shell/userenvironment.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/layerpalettescreen.h"
#include "app/shell/testsupport/materialpalettescreen.h"
#include <X11/keysym.h>

namespace assistant_journey {

// Window, Assistant: the ninth item (after the new window, placement and zoom items and Hide Palettes).
constexpr int kAssistantWindowItem = 9;
// File: New, Open, Recent, Close, Save.
constexpr int kOpenFileItem = 2, kSaveFileItem = 5;

// The panel's parts, from its client's corner: the caption is 18 high, the layer block starts 20 below
// it and the tab strip 134 below it; the buttons' column is the last 20 pixels.
constexpr int kPanelWidth = 240, kBlockTop = 38, kRow = 23, kTabStripY = 18 + 134 + 9;

struct SavedLayer {
  std::string name;
  uint32_t kind = 0;
  int opacity = 0;
};

std::vector<SavedLayer> savedLayers(const std::string &path) {
  QvSavedPage saved(path);
  std::vector<SavedLayer> out;
  if (!saved.opened) return out;
  QVLayerArray *layers = saved.page.GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i) {
    QVLayer *l = layers->GetLayer(i);
    out.push_back({static_cast<const char *>(l->GetName()), l->GetLayerType(), l->GetTransparency(1)});
  }
  return out;
}

// Four raster layers of one bit (no tone function), bottom first, the lowest current.
void saveFourLayers(const std::string &path) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument page;
  qvTestGeometry(page, 800, 1100);
  std::vector<QVLayer *> made;
  for (const char *name : {"Base", "One", "Two", "Three"}) made.push_back(qvAddLayer(page, QVKIND_RASTER_V3, 1, name));
  page.GetLayerArray()->SetCurrentLayer(made[0], 0, 1);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  UCFilePath target(path.c_str());
  ASSERT_TRUE(page.OnSaveDocument(&target));
}

// The panel's layout values in the settings store, -1 when missing.
int storedLayout(const char *name) {
  CUserEnvironment env;
  env.Init(CUserEnvironment::INIT_PREFERENCE);
  UCRegKey key;
  int32_t v = -1;
  if (key.Open(env.GetPreferenceFolder(), MakeRegKeyPath("Data", "BeginnersAssistant"), UCRegKey::kRead))
    key.GetValue(v, name);
  return v;
}

class AssistantJourney : public QvProgramJourney {
 protected:
  AssistantJourney() : QvProgramJourney("assistant") {}

  void ChooseMenuItem(const QvXWindow &frame, int titleX, int downs, const std::string &step) {
    QvXInput &x = X();
    Screen().OpenMenu(frame, titleX, step);
    for (int i = 0; i < downs; ++i) x.Key(XK_Down);
    Screen().Shot(step + "_item");
    x.Key(XK_Return);
    QvSettle(x);
  }

  // The panel's client corner: the first changed pixel down the frame's left part once it shows.
  bool FindPanel(const QImage &before, const QImage &after, const QvXWindow &frame, POINT &corner) {
    const int column = frame.x + kPanelWidth / 2;
    for (int y = frame.y + QvPageScreen::kMenuY; y < frame.y + frame.height / 2; ++y)
      if (before.pixel(column, y) != after.pixel(column, y)) {
        int left = column;
        while (left > frame.x && before.pixel(left - 1, y + 4) != after.pixel(left - 1, y + 4)) --left;
        corner = POINT{left, y};
        return true;
      }
    return false;
  }

  // Window, Assistant shows the panel at the frame's left.
  bool ShowPanel(const QvXWindow &frame, POINT &panel) {
    const QImage hidden = Screen().Shot("no_panel");
    ChooseMenuItem(frame, QvPageScreen::kWindowTitleX, kAssistantWindowItem, "window_menu");
    const QImage &shown =
        Screen().AwaitShot("panel", [&](const QImage &shot) { return FindPanel(hidden, shot, frame, panel); });
    return FindPanel(hidden, shown, frame, panel);
  }

  // The panel's part of a shot, kept as assistant_<name>.png.
  static void CropPanel(const QImage &shot, POINT panel, int height, const std::string &name) {
    shot.copy(panel.x, panel.y, kPanelWidth, height).save(QString::fromStdString("assistant_" + name + ".png"));
  }

  // File, Open, the path typed into the name box.
  bool OpenThroughFileMenu(const QvXWindow &frame, const std::string &path) {
    QvXInput &x = X();
    ChooseMenuItem(frame, QvPageScreen::kFileTitleX, kOpenFileItem, "file_open");
    Window dialog = 0;
    for (int waited = 0; waited < 10000 && !dialog; waited += 50) {
      for (const QvXWindow &t : x.TopLevels())
        if (x.Name(x.Client(t.id)) == "Open") dialog = x.Client(t.id);
      if (!dialog) QvXInput::Pause(50);
    }
    if (!dialog) return false;
    QvSettle(x);
    x.Key(XK_Tab);
    QvSettle(x);
    x.Type(path);
    Screen().Shot("path_typed");
    x.Key(XK_Return);
    QvXWait::Poll([&] { return x.StackIndex(dialog) < 0; }, 10000);
    return x.StackIndex(dialog) < 0;
  }
};

TEST_P(AssistantJourney, ThePanelsListsRenameMoveAndTakeAToneAndTheLayoutIsKept) {
  const std::string page = Home().Tmp() + "/four/four.qpg";
  saveFourLayers(page);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  const std::string wm = QvTestWmName(GetParam());
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {}, 40000);
    ASSERT_GT(f.width, 0);
    QvSettle(x);

    POINT panel{};
    ASSERT_TRUE(ShowPanel(f, panel)) << "Window, Assistant showed no panel";
    auto at = [&](int px, int py) { return POINT{panel.x + px, panel.y + py}; };
    auto crop = [&](const QImage &shot, const std::string &name) { CropPanel(shot, panel, 420, wm + "_" + name); };

    ASSERT_TRUE(OpenThroughFileMenu(f, page)) << "File, Open did not open the page";
    ASSERT_GT(FindPaper(f).Width(), 0) << "no page after File, Open";
    // The drawing tab lists the four layers on the right: its top row is Three.
    const POINT topRow = at(200, kBlockTop + 11);
    const QImage &listed = s.AwaitShot("page_listed", [&](const QImage &shot) { return QvWhite(shot.pixel(topRow.x, topRow.y)); });
    EXPECT_TRUE(QvWhite(listed.pixel(topRow.x, topRow.y))) << "the drawing list shows no rows";
    crop(listed, "tab2_opened");

    // Each tab, chosen by its strip: the kind icon at the information row changes with it.
    const QvBox icon{panel.x + 1, panel.y + 19, panel.x + 23, panel.y + 39};
    for (int tab : {0, 1, 3, 4, 2}) {
      const QImage before = s.Last();
      const POINT t = at(kPanelWidth * (2 * tab + 1) / 10, kTabStripY);
      x.Click(t.x, t.y);
      QvSettle(x);
      const QImage &chosen = s.Shot("tab" + std::to_string(tab));
      crop(chosen, "tab" + std::to_string(tab));
      if (tab != 2) {
        EXPECT_GT(QvChanged(before, chosen, icon), 5) << "tab " << tab << " changed no kind icon";
      }
    }

    // The split dragged left widens the drawing list.
    {
      std::vector<std::pair<int, int>> path;
      const POINT from = at(151, kBlockTop + 40), to = at(60, kBlockTop + 40);
      for (int i = 0; i <= 10; ++i) path.emplace_back(from.x + (to.x - from.x) * i / 10, from.y);
      x.Drag(path, 30);
      s.Shot("split_dragged");
    }
    // The right list now runs from 94 to 220; its rows, top first: Three, Two, One, Base.
    const int nameX = panel.x + 94 + 20 + 28 + 20;
    auto rowY = [&](int fromTop) { return panel.y + kBlockTop + fromTop * kRow + 11; };

    // Two, the second row, renamed in place by a double click on its name; the edit holds the name
    // selected, so the typing replaces it.
    x.Click(nameX, rowY(1));
    QvXInput::Pause(40);
    x.Click(nameX, rowY(1));
    s.Shot("rename_edit");
    x.Type("Inked");
    x.Key(XK_Return);
    s.Shot("renamed");

    // Base, the lowest row, dragged two rows up onto Inked: it goes just above it.
    {
      QvXInput::OutlastDoubleClick();
      std::vector<std::pair<int, int>> path;
      for (int i = 0; i <= 12; ++i) path.emplace_back(nameX, rowY(3) + (rowY(1) - rowY(3)) * i / 12);
      x.Drag(path, 40);
      s.Shot("dragged");
    }

    // The moved layer is current: its opacity typed as 40 into the information row's edit.
    {
      const POINT edit = at(kPanelWidth - 82 + 20, 28);
      x.Click(edit.x, edit.y);
      QvSettle(x);
      x.Key(XK_End);
      for (int i = 0; i < 8; ++i) x.Key(XK_BackSpace);
      x.Type("40");
      x.Key(XK_Return);
      s.Shot("opacity_typed");
    }

    // A tone of the person's own, dragged from the material palette onto the tone tab's list.
    const std::string tones = QvUserToneFolder(Home().Data());
    ASSERT_FALSE(tones.empty()) << "no user tone folder after the first start";
    const char *source = std::getenv("QV_SOURCE_DIR");
    ASSERT_TRUE(source);
    const std::string seed = ShellHome::ReadFile(std::string(source) + "/fuzz/seeds/tonefile/current_halftone");
    ASSERT_GT(seed.size(), 1u);
    ShellHome::WriteFile(tones + "/dots.tne", seed.substr(1));
    {
      const POINT t = at(kPanelWidth * 7 / 10, kTabStripY);
      x.Click(t.x, t.y);
      QvSettle(x);
    }
    const Window materials = x.AwaitByName("Material", 8000);
    ASSERT_TRUE(materials) << "no material palette";
    QvXWindow q;
    int cx = 0, cy = 0;
    ASSERT_TRUE(QvRaiseMaterialPalette(x, s, materials, GetParam() == QvTestWm::kNone, q, cx, cy, "materials"));
    const POINT items{cx + 127 + 1, cy + 50 + 1};
    const int cellW = CMaterialView::MetricsOf(2).cellWidth, cellH = CMaterialView::MetricsOf(2).cellHeight;
    const int userX = items.x + cellW - 1 + cellW / 2, userY = items.y + cellH / 2;
    x.Move(userX, userY);
    QvSettle(x);
    x.Click(userX, userY);
    x.Click(userX, userY);
    const QvBox picture{items.x + 10, items.y + 8, items.x + cellW - 12, items.y + 36};
    const auto grey = [&](const QImage &shot) {
      int n = 0;
      for (int yy = picture.top; yy <= picture.bottom; ++yy)
        for (int xx = picture.left; xx <= picture.right; ++xx) {
          const QRgb c = shot.pixel(xx, yy);
          n += qGray(c) > 100 && qGray(c) < 200 && std::abs(qRed(c) - qBlue(c)) < 60;
        }
      return n;
    };
    EXPECT_GT(grey(s.AwaitShot("user_tones", [&](const QImage &shot) { return grey(shot) > 100; })), 100)
        << "the user's tone folder does not show the tone";
    {
      const POINT from{items.x + cellW / 2, items.y + 20}, to = at(150, kBlockTop + 30);
      std::vector<std::pair<int, int>> path;
      for (int i = 0; i <= 24; ++i) path.emplace_back(from.x + (to.x - from.x) * i / 24, from.y + (to.y - from.y) * i / 24);
      x.Drag(path, 40);
    }
    crop(s.Shot("tone_dropped"), "tone_dropped");

    // Edit, Undo takes the tone layer back, Edit, Redo brings it again.
    s.Undo(f);
    ChooseMenuItem(f, QvPageScreen::kEditTitleX, 2, "redo");
    crop(s.Shot("redone"), "redone");

    ChooseMenuItem(f, QvPageScreen::kFileTitleX, kSaveFileItem, "file_save");
    s.Shot("saved");
    s.QuitProgram(program, f);
  }

  const std::vector<SavedLayer> layers = savedLayers(page);
  ASSERT_EQ(layers.size(), 5u) << "the saved page";
  std::vector<std::string> rasters;
  int toneLayers = 0;
  for (const SavedLayer &l : layers) {
    if (l.kind == QVKIND_TONE) ++toneLayers;
    else rasters.push_back(l.name);
  }
  EXPECT_EQ(toneLayers, 1) << "the dropped tone";
  EXPECT_EQ(rasters, (std::vector<std::string>{"One", "Inked", "Base", "Three"})) << "bottom first";
  for (const SavedLayer &l : layers) {
    if (l.name == "Base") {
      EXPECT_EQ(l.opacity, 40);
    }
  }
  EXPECT_EQ(storedLayout("EasyViewTabIndex"), 3);
  EXPECT_EQ(storedLayout("EasyViewTabTop"), 134);
  EXPECT_EQ(storedLayout("EasyViewLayerSeparater"), 90);
}

// The main colours of the saved page's layers, 0x00BBGGRR.
std::vector<uint32_t> savedMainColours(const std::string &path) {
  QvSavedPage saved(path);
  std::vector<uint32_t> out;
  if (!saved.opened) return out;
  QVLayerArray *layers = saved.page.GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i) out.push_back(layers->GetLayer(i)->GetMainColor() & 0xFFFFFF);
  return out;
}

// The drawing tab's pen pressed in its grid and a colour-set colour picked; on the sketch tab a chart
// colour given to the current layer, Edit, Undo and Redo, File, Save: the saved page has a layer in it.
TEST_P(AssistantJourney, TheDrawingAndSketchTabsPickColoursAndTheLayerColourIsSaved) {
  const std::string page = Home().Tmp() + "/sketch/four.qpg";
  saveFourLayers(page);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  const std::string wm = QvTestWmName(GetParam());
  uint32_t picked = 0;
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {}, 40000);
    ASSERT_GT(f.width, 0);
    QvSettle(x);
    POINT panel{};
    ASSERT_TRUE(ShowPanel(f, panel)) << "Window, Assistant showed no panel";
    auto at = [&](int px, int py) { return POINT{panel.x + px, panel.y + py}; };
    auto crop = [&](const QImage &shot, const std::string &name) { CropPanel(shot, panel, 660, wm + "_" + name); };
    ASSERT_TRUE(OpenThroughFileMenu(f, page)) << "File, Open did not open the page";
    ASSERT_GT(FindPaper(f).Width(), 0) << "no page after File, Open";
    const int tabTop = 18 + 134 + 18;

    // The drawing tab: the pen, the first button of the second row, and a colour of the colour-set page.
    const POINT pen = at(20, tabTop + 36 + 17);
    x.Click(pen.x, pen.y);
    QvSettle(x);
    const POINT colourSet = at(13 * 4 + 6, tabTop + 240 + 51 + 13 * 2 + 6);
    const QImage before = s.Shot("pen_pressed");
    x.Click(colourSet.x, colourSet.y);
    QvSettle(x);
    const QvBox large{panel.x + kPanelWidth - 50, panel.y + tabTop + 240 + 10, panel.x + kPanelWidth - 12,
                      panel.y + tabTop + 240 + 40};
    const QImage &drawing = s.AwaitShot("colour_set_picked", [&](const QImage &shot) { return QvChanged(before, shot, large) > 20; });
    EXPECT_GT(QvChanged(before, drawing, large), 20) << "the large chip did not take the picked colour";
    crop(drawing, "drawing_tab");

    // The sketch tab: a chart colour goes to the current layer.
    const POINT sketch = at(kPanelWidth / 10, kTabStripY);
    x.Click(sketch.x, sketch.y);
    QvSettle(x);
    const POINT chip = at(13 * 5 + 6, tabTop + 206 + 49 + 13 * 2 + 6);
    const QImage &tab = s.Shot("sketch_tab");
    const QRgb c = tab.pixel(chip.x, chip.y);
    ASSERT_FALSE(QvWhite(c)) << "no chart colour under the pick";
    picked = static_cast<uint32_t>(qRed(c)) | static_cast<uint32_t>(qGreen(c)) << 8 | static_cast<uint32_t>(qBlue(c)) << 16;
    x.Click(chip.x, chip.y);
    QvSettle(x);
    crop(s.Shot("draft_colour_picked"), "sketch_tab");

    s.Undo(f);
    ChooseMenuItem(f, QvPageScreen::kEditTitleX, 2, "redo");
    ChooseMenuItem(f, QvPageScreen::kFileTitleX, kSaveFileItem, "file_save");
    s.Shot("saved");
    s.QuitProgram(program, f);
  }
  const std::vector<uint32_t> colours = savedMainColours(page);
  ASSERT_EQ(colours.size(), 4u) << "the saved page";
  EXPECT_EQ(std::count(colours.begin(), colours.end(), picked), 1) << "one layer in the picked colour";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, AssistantJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace assistant_journey
