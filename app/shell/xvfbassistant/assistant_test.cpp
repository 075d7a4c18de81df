// The assistant panel driven from outside on a virtual X server, without a window manager and under
// openbox: a page of four layers opened through the File menu, the panel shown through the Window menu,
// each tab chosen, the split between the lists dragged, a layer renamed in place, another dragged two
// rows up, its opacity typed, a tone dragged from the material palette onto the tone list, Edit, Undo
// and Redo, File, Save. The saved page holds the names, the order, the opacity and the tone layer, and
// the settings store keeps the panel's layout after the program quit. Each tab's panel is saved.
// A second journey makes layers from the drawing and drafting tabs, draws in a chart colour at a size
// dragged on the slider and gives the draft layer a colour; the saved page and the pen's preset keep them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/materials/materialview.h"
#include "app/palettes/testsupport/strokecolour.h"
#include "app/shell/userenvironment.h"
#include "app/tools/pentool.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "platform/ulw/ulfile.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/assistantpanel.h"
#include "app/shell/testsupport/layerpalettescreen.h"
#include "app/shell/testsupport/materialpalettescreen.h"
#include "app/shell/testsupport/preferencekey.h"
#include <X11/keysym.h>

namespace assistant_journey {

// File: New, Open, Recent, Close, Save.
constexpr int kOpenFileItem = 2, kSaveFileItem = 5;

// The panel's parts, from its client's corner: the caption is 18 high, the layer block starts 20 below
// it and the tab strip 134 below it; the buttons' column is the last 20 pixels.
constexpr int kPanelWidth = kQvAssistantWidth, kBlockTop = 38, kRow = 23, kTabStripY = 18 + 134 + 9;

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

// Four raster layers of one bit (no tone function), bottom first, the lowest current; the page mode
// decides the bit count of layers made later.
void saveFourLayers(const std::string &path, uint32_t mode = 0) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument page;
  qvTestGeometry(page, 800, 1100);
  if (mode) page.GetPageInfo()->SetPageMode(mode);
  std::vector<QVLayer *> made;
  for (const char *name : {"Base", "One", "Two", "Three"}) made.push_back(qvAddLayer(page, QVKIND_RASTER_V3, 1, name));
  page.GetLayerArray()->SetCurrentLayer(made[0], 0, 1);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  UCFilePath target(path.c_str());
  ASSERT_TRUE(page.OnSaveDocument(&target));
}

// The panel's layout values in the settings store, -1 when missing.
int storedLayout(const char *name) {
  UCRegKey key;
  int32_t v = -1;
  if (QvOpenPreferenceKey(key, MakeRegKeyPath("Data", "BeginnersAssistant"), UCRegKey::kRead))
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

  // The program started and the panel shown; false when either failed.
  bool StartWithPanel(QvProgram &program, QvXWindow &frame, POINT &panel) {
    frame = StartProgram(program, {}, 40000);
    if (frame.width <= 0) return false;
    QvSettle(X());
    return QvShowAssistant(X(), Screen(), frame, panel);
  }

  // The dark pixels of the tab strip: its frame and captions; none while it is blank.
  static int StripInk(const QImage &shot, POINT panel) {
    int n = 0;
    for (int y = panel.y + 18 + 134; y < panel.y + 18 + 134 + 18; ++y)
      for (int x = panel.x; x < panel.x + kPanelWidth; ++x) n += qGray(shot.pixel(x, y)) < 100;
    return n;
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
    QvXWindow f;
    POINT panel{};
    ASSERT_TRUE(StartWithPanel(program, f, panel)) << "no program, or Window, Assistant showed no panel";
    auto at = [&](int px, int py) { return POINT{panel.x + px, panel.y + py}; };
    auto crop = [&](const QImage &shot, const std::string &name) { CropPanel(shot, panel, 420, wm + "_" + name); };

    ASSERT_TRUE(OpenThroughFileMenu(f, page)) << "File, Open did not open the page";
    ASSERT_GT(FindPaper(f).Width(), 0) << "no page after File, Open";
    // The drawing tab lists the four layers on the right: its top row is Three.
    const POINT topRow = at(200, kBlockTop + 11);
    const QImage &listed = s.AwaitShot("page_listed", [&](const QImage &shot) { return QvWhite(shot.pixel(topRow.x, topRow.y)); });
    EXPECT_TRUE(QvWhite(listed.pixel(topRow.x, topRow.y))) << "the drawing list shows no rows";
    EXPECT_GT(StripInk(listed, panel), 40) << "the tab strip is blank";
    crop(listed, "tab2_opened");

    // Each tab, chosen by its strip: the kind icon at the information row changes with it.
    const QvBox icon{panel.x + 1, panel.y + 19, panel.x + 23, panel.y + 39};
    for (int tab : {0, 1, 3, 4, 2}) {
      const QImage before = s.Last();
      const POINT t = at(QvAssistantTabX(tab), kTabStripY);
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
    // The right list now runs from 94 to 340; its rows, top first: Three, Two, One, Base.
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
      const POINT t = at(QvAssistantTabX(3), kTabStripY);
      x.Click(t.x, t.y);
      QvSettle(x);
    }
    const Window materials = x.AwaitByName("Material", 8000);
    ASSERT_TRUE(materials) << "no material palette";
    QvXWindow q;
    int cx = 0, cy = 0;
    ASSERT_TRUE(QvRaiseMaterialPalette(x, s, materials, GetParam() == QvTestWm::kNone, q, cx, cy, "materials"));
    POINT items{};
    ASSERT_TRUE(QvMaterialViewCorner(s.Last(), cx, cy, items)) << "no list beside the material tree";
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

// What the saved page holds of the journey: the drawn 32-bit layer's stroke colour (0x00RRGGBB) and
// the main colours of the draft layers (0x00BBGGRR).
struct SavedColours {
  int layers = 0, inked = 0;
  uint32_t stroke = 0;
  std::vector<uint32_t> drafts;
};

SavedColours savedColours(const std::string &path) {
  QvSavedPage saved(path);
  SavedColours out;
  if (!saved.opened) return out;
  QVLayerArray *layers = saved.page.GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i) {
    QVLayer *l = layers->GetLayer(i);
    // The empty rulers the raster layers keep below them are theirs, no layers of the count.
    if (l->IsRulerInLayer()) continue;
    ++out.layers;
    if (l->IsColorize()) out.drafts.push_back(l->GetMainColor() & 0xFFFFFF);
    int n = 0;
    if (l->GetBitCount() == 32 && l->DecodeStoredImage() == 0) {
      const uint32_t c = QvStrokeColour(l, n);
      if (n > out.inked) out.inked = n, out.stroke = c;
    }
  }
  return out;
}

// The pens' presets written when the program closed: each one's size and its range's upper limit, in mm.
std::vector<std::pair<double, double>> savedPenSizes(const std::string &home) {
  std::vector<std::string> files;
  QvFilesBelow(home, files);
  std::vector<std::pair<double, double>> out;
  for (const std::string &path : files) {
    if (path.find("/PenTool/") == std::string::npos || !path.ends_with(".tpf")) continue;
    std::string own;
    if (!ulPathFromNative(path.c_str(), own)) continue;
    CPenToolParam pen;
    if (pen.LoadFile(UCFilePath(own.c_str())) != 1) continue;
    UCLength upper;
    pen.m_sizeRange.GetLengthMax(upper, 2, pen.m_general.m_size.GetResolution());
    out.emplace_back(pen.m_general.m_size.GetAs(2), upper.GetData());
  }
  return out;
}

uint32_t bgrOf(QRgb c) {
  return static_cast<uint32_t>(qRed(c)) | static_cast<uint32_t>(qGreen(c)) << 8 | static_cast<uint32_t>(qBlue(c)) << 16;
}

// On a colour page: the drawing tab's new-layer button, its pen, a chart colour, the size slider dragged
// to its top and a stroke; the drafting tab's new-layer button and a draft colour, Edit, Undo and Redo,
// File, Save. The saved page has the stroke in the chart colour and the draft layer in the draft colour,
// and the pen's preset the slider's size.
TEST_P(AssistantJourney, TheDrawingAndDraftingTabsMakeLayersDrawInTheirColoursAndThePenKeepsTheSlidersSize) {
  const std::string page = Home().Tmp() + "/sketch/four.qpg";
  saveFourLayers(page, 0x40);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  const std::string wm = QvTestWmName(GetParam());
  uint32_t drawn = 0, draft = 0;
  {
    QvProgram program;
    QvXWindow f;
    POINT panel{};
    ASSERT_TRUE(StartWithPanel(program, f, panel)) << "no program, or Window, Assistant showed no panel";
    auto at = [&](int px, int py) { return POINT{panel.x + px, panel.y + py}; };
    auto crop = [&](const QImage &shot, const std::string &name) { CropPanel(shot, panel, 660, wm + "_" + name); };
    ASSERT_TRUE(OpenThroughFileMenu(f, page)) << "File, Open did not open the page";
    const QvBox paper = FindPaper(f);
    ASSERT_GT(paper.Width(), 0) << "no page after File, Open";
    const int tabTop = kQvAssistantTabTop;
    EXPECT_GT(StripInk(s.Shot("opened"), panel), 40) << "the tab strip is blank";
    const POINT newLayer = at(kPanelWidth - 10, 94 + 10);

    // The drawing tab: a new layer, the pen (the first button of the second row), a chart colour.
    x.Click(newLayer.x, newLayer.y);
    QvSettle(x);
    const POINT pen = at(20, tabTop + 36 + 17);
    x.Click(pen.x, pen.y);
    QvSettle(x);
    const POINT chart = at(13 * 4 + 6, tabTop + 240 + 51 + 13 * 2 + 6);
    const QImage before = s.Shot("pen_pressed");
    drawn = before.pixel(chart.x, chart.y) & 0xFFFFFF;
    ASSERT_FALSE(QvWhite(before.pixel(chart.x, chart.y))) << "no chart colour under the pick";
    x.Click(chart.x, chart.y);
    QvSettle(x);
    const QvBox large{panel.x + kPanelWidth - 50, panel.y + tabTop + 240 + 10, panel.x + kPanelWidth - 12,
                      panel.y + tabTop + 240 + 40};
    const QImage &picked = s.AwaitShot("chart_picked", [&](const QImage &shot) { return QvChanged(before, shot, large) > 20; });
    EXPECT_GT(QvChanged(before, picked, large), 20) << "the large chip did not take the picked colour";

    // The size slider, the band's right edge, pressed on its bar and dragged past its top.
    {
      const QvBox preview{panel.x + kPanelWidth - 176, panel.y + tabTop + 103, panel.x + kPanelWidth - 26,
                          panel.y + tabTop + 238};
      const QImage thin = s.Last();
      const POINT from = at(kPanelWidth - 13, tabTop + 102 + 90), to = at(kPanelWidth - 13, tabTop + 102 - 20);
      std::vector<std::pair<int, int>> path;
      for (int i = 0; i <= 12; ++i) path.emplace_back(from.x, from.y + (to.y - from.y) * i / 12);
      x.Drag(path, 30);
      EXPECT_TRUE(s.AwaitChange(thin, preview, 200)) << "the preview's stroke did not widen";
    }
    crop(s.Shot("size_dragged"), "drawing_tab");

    // A stroke across the page.
    {
      const QImage blank = s.Last();
      const int cy = (paper.top + paper.bottom) / 2, x0 = paper.left + paper.Width() / 4, x1 = paper.right - paper.Width() / 4;
      std::vector<std::pair<int, int>> points;
      for (int i = 0; i <= 30; ++i) points.emplace_back(x0 + (x1 - x0) * i / 30, cy);
      x.Drag(points, 20);
      EXPECT_TRUE(s.AwaitChange(blank, QvBox{x0, cy - 20, x1, cy + 20}, 40)) << "the stroke did not show";
    }
    s.Shot("stroke");

    // The drafting tab: a draft layer from the same button, and a draft colour given to it.
    const POINT drafting = at(QvAssistantTabX(0), kTabStripY);
    x.Click(drafting.x, drafting.y);
    QvSettle(x);
    x.Click(newLayer.x, newLayer.y);
    QvSettle(x);
    const POINT chip = at(13 * 5 + 6, tabTop + 206 + 49 + 13 * 2 + 6);
    const QImage &tab = s.Shot("drafting_tab");
    const QRgb c = tab.pixel(chip.x, chip.y);
    ASSERT_FALSE(QvWhite(c)) << "no chart colour under the draft pick";
    draft = bgrOf(c);
    x.Click(chip.x, chip.y);
    QvSettle(x);
    crop(s.Shot("draft_colour_picked"), "drafting_tab");

    s.Undo(f);
    ChooseMenuItem(f, QvPageScreen::kEditTitleX, 2, "redo");
    ChooseMenuItem(f, QvPageScreen::kFileTitleX, kSaveFileItem, "file_save");
    s.Shot("saved").save(QString::fromStdString("assistant_" + wm + "_page.png"));
    s.QuitProgram(program, f);
  }
  const SavedColours saved = savedColours(page);
  ASSERT_EQ(saved.layers, 6) << "the four, the drawing tab's layer and the draft layer";
  EXPECT_GT(saved.inked, 100) << "no stroke on a 32-bit layer";
  EXPECT_EQ(saved.stroke, drawn) << "the stroke in the chart colour, " << std::hex << saved.stroke;
  EXPECT_EQ(saved.drafts, std::vector<uint32_t>{draft}) << "one draft layer, in the draft colour";

  const auto sizes = savedPenSizes(Home().Root());
  ASSERT_FALSE(sizes.empty()) << "no pen preset after closing";
  EXPECT_TRUE(std::any_of(sizes.begin(), sizes.end(), [](const auto &p) { return std::abs(p.first - p.second) < p.second * 5e-3; }))
      << "no pen preset at the slider's top size";
}

// The tone tab's keywords: "Sky", which no factory tone carries, is told as found nowhere; "Dots" lists
// the dot screens.
TEST_P(AssistantJourney, TheToneKeywordsFindTheFactoryTonesOrSaySoWhenNothingIs) {
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  const std::string wm = QvTestWmName(GetParam());
  QvProgram program;
  QvXWindow f;
  POINT panel{};
  ASSERT_TRUE(StartWithPanel(program, f, panel)) << "no program, or Window, Assistant showed no panel";
  auto at = [&](int px, int py) { return POINT{panel.x + px, panel.y + py}; };
  const int tabTop = kQvAssistantTabTop, height = std::min(f.height - (panel.y - f.y) - 4, 760);
  auto crop = [&](const QImage &shot, const std::string &name) { CropPanel(shot, panel, height, wm + "_" + name); };
  const POINT tones = at(QvAssistantTabX(3), kTabStripY);
  x.Click(tones.x, tones.y);
  QvSettle(x);
  crop(s.Shot("tone_tab"), "tone_tab");
  // The keyword list's rows of three: Browse, Dots, Lines; Noise, Pattern, Sky.
  const int cell = kPanelWidth / 3;
  const POINT dots = at(cell + cell / 2, tabTop + 206 + 10), sky = at(2 * cell + cell / 2, tabTop + 206 + 31);
  const QvBox results{panel.x + 4, panel.y + tabTop + 320, panel.x + kPanelWidth - 24, panel.y + tabTop + 420};

  x.Click(sky.x, sky.y);
  const Window told = QvAwaitProgramMessageBox(x, 15000);
  s.Shot("sky_searched").save(QString::fromStdString("assistant_" + wm + "_nothing_found.png"));
  ASSERT_NE(told, 0u) << "a search that found nothing said nothing";
  x.Key(XK_Return);
  QvXWait::Poll([&] { return x.StackIndex(told) < 0; }, 10000);
  EXPECT_LT(x.StackIndex(told), 0) << "Return did not close the box";
  QvSettle(x);

  const QImage empty = s.Shot("sky_closed");
  x.Click(dots.x, dots.y);
  EXPECT_TRUE(s.AwaitChange(empty, results, 200)) << "Dots listed no tones";
  QvSettle(x);
  const QImage &listed = s.Shot("dots_listed");
  crop(listed, "dots_listed");
  EXPECT_EQ(QvAwaitProgramMessageBox(x, 0), 0u) << "a search that found tones told nothing found";
  s.QuitProgram(program, f);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, AssistantJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace assistant_journey
