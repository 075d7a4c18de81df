// The layer palette driven from outside on a virtual X server, without a window manager and under
// openbox: a raster layer made with the palette's new-layer button and its dialog, renamed in place, the
// lowest layer dragged above it, the new layer hidden by its eye, the page saved through the save
// dialog and the program quit; the saved page holds the layers in that order with that visibility, and
// the program starts again on it with its layer palette. A second journey opens a page of six layers,
// renames one with typed Japanese, hides one, drags one into a folder and reads names, visibility and
// order back from the saved page. Another opens a page with an older vector layer: its strokes show on
// the page, and the page saved again keeps its picture and its strokes. Each step's screen is saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstorydocument.h"
#include "core/documents/qvstorypage.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrasterv3layer.h"
#include "core/layers/qvvectorlayer.h"
#include "core/legacy/qvvectorrender.h"

#include "app/shell/testsupport/journeypage.h"
#include "app/shell/testsupport/storypage.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/layerpalettescreen.h"
#include <X11/keysym.h>

namespace layers_test {

class LayerJourney : public QvProgramJourney {
 protected:
  LayerJourney() : QvProgramJourney("layers") {}

  // At a first start each palette lies apart from the others, its title in view, and none over the
  // story's page list at the document area's left. The tool palette, which has no title, is saved alone
  // to be looked at.
  void ExpectPalettesApart(const QvXWindow &frame) {
    QvXInput &x = X();
    std::vector<std::pair<std::string, QvXWindow>> shown;
    for (const char *name : {"Layers", "Navigator", "Properties", "Material", "History", "Colour", "options"}) {
      const Window w = x.AwaitByName(name, 8000);
      EXPECT_TRUE(w) << "no palette " << name;
      if (w) shown.emplace_back(name, x.Geometry(w));
    }
    for (const QvXWindow &t : x.TopLevels()) {
      const QvXWindow g = x.Geometry(x.Client(t.id));
      // The tool palette: the one tall narrow window, named after the program's class alone.
      if (g.width > 30 && g.width < 100 && g.height > 200) shown.emplace_back("tools", g);
    }
    std::string all;
    for (const QvXWindow &t : x.TopLevels()) {
      const QvXWindow g = x.Geometry(x.Client(t.id));
      all += "[" + x.Name(x.Client(t.id)) + " " + std::to_string(g.x) + "," + std::to_string(g.y) + " " +
             std::to_string(g.width) + "x" + std::to_string(g.height) + "] ";
    }
    ASSERT_EQ(shown.size(), 8u) << "not every palette shows: " << all;
    const QImage &screen = Screen().Shot("first_start_palettes");
    for (size_t i = 0; i < shown.size(); ++i) {
      const QvXWindow &a = shown[i].second;
      EXPECT_GE(a.x, frame.x + 200) << shown[i].first << " lies over the page list";
      for (size_t k = i + 1; k < shown.size(); ++k) {
        const QvXWindow &b = shown[k].second;
        EXPECT_FALSE(a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height)
            << shown[i].first << " and " << shown[k].first << " overlap";
      }
      if (shown[i].first == "tools")
        screen.copy(a.x, a.y, a.width, a.height)
            .save(QString::fromStdString(std::string("layers_") + QvTestWmName(GetParam()) + "_tool_palette.png"));
    }
  }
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
    ExpectPalettesApart(f);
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
bool saveSixLayers(const std::string &path) {
  return QvWriteJourneyPage(path, 800, 1100, [](QVPageDocument &page) {
    QVLayer *base = qvAddLayer(page, QVKIND_RASTER_V3, 8, "Base");
    qvAddLayer(page, QVKIND_RASTER_V3, 8, "Inside", 1);
    qvAddLayer(page, QVKIND_FOLDER, 8, "Box")->SetOpen(1);
    for (const char *name : {"Sky", "Line", "Ink"}) qvAddLayer(page, QVKIND_RASTER_V3, 8, name);
    return base;
  });
}

TEST_P(LayerJourney, SixLayersRenamedInJapaneseHiddenAndMovedIntoAFolderAreSavedSo) {
  const std::string made = Home().Tmp() + "/six.qpg", saved = Home().Tmp() + "/six_saved/six_saved.qpg";
  ASSERT_TRUE(saveSixLayers(made));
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
    ASSERT_TRUE(s.TypeUnicode(U"\u7DDA\u753B")) << "no free key to type on";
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

// A page of raster layers by name, bottom first, the current one given, saved where the path says.
void savePage(const std::string &path, const std::vector<const char *> &names, int current) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument page;
  qvTestGeometry(page, 800, 1100);
  std::vector<QVLayer *> made;
  for (const char *name : names) made.push_back(qvAddLayer(page, QVKIND_RASTER_V3, 8, name));
  page.GetLayerArray()->SetCurrentLayer(made[static_cast<size_t>(current)], 0, 1);
  UCFilePath target(path.c_str());
  ASSERT_TRUE(page.OnSaveDocument(&target));
}

std::vector<std::string> namesOf(const std::vector<StoredLayer> &layers) {
  std::vector<std::string> out;
  for (const StoredLayer &l : layers) out.push_back(l.name);
  return out;
}

// Two pages open, the front one closed: the layer palette shows the other at once, its Delete takes that
// page's current layer and nothing of the closed one, and a drag on the palette's caption moves it.
TEST_P(LayerJourney, AfterTheFrontPageClosesThePalettesDeleteActsOnThePageLeft) {
  const std::string back = Home().Tmp() + "/back.qpg", front = Home().Tmp() + "/front.qpg",
                    saved = Home().Tmp() + "/left/left.qpg";
  savePage(back, {"Base", "One", "Two", "Three"}, 1);
  savePage(front, {"X", "Y"}, 1);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {back, front}, 40000);
    ASSERT_GT(f.width, 0);
    const Window palette = x.AwaitByName("Layers");
    ASSERT_TRUE(palette) << "no layer palette";
    const QvXWindow p = x.Geometry(palette);
    int cx = 0, cy = 0;
    ASSERT_TRUE(QvLayerPaletteClient(
        s.AwaitShot("two_pages", [&](const QImage &shot) { return QvLayerPaletteClient(shot, p, cx, cy); }), p, cx, cy))
        << "no opacity edit in the palette";
    const QvLayerRows rows(cx, cy);
    const QImage &both = s.AwaitShot("front_page_listed", [&](const QImage &shot) { return rasterRows(shot, rows) == 2; });
    ASSERT_EQ(rasterRows(both, rows), 2) << "the palette does not list the front page";

    x.Key(XK_w, {XK_Control_L});
    const QImage &left = s.AwaitShot("front_closed", [&](const QImage &shot) { return rasterRows(shot, rows) == 4; });
    ASSERT_EQ(rasterRows(left, rows), 4) << "the palette does not list the page left";

    // The palette's Delete asks first; Yes takes the current layer.
    x.Click(cx + 144, cy + 12);
    static const QvStartupQuestion kYes{QvProgramName(), "Yes", 0, 0, RECT{}, 0, 2};
    ASSERT_TRUE(AnswerQuestion(kYes, 8000, "delete_question", "Delete asked nothing"));
    const QImage &deleted = s.AwaitShot("deleted", [&](const QImage &shot) { return rasterRows(shot, rows) == 3; });
    EXPECT_EQ(rasterRows(deleted, rows), 3) << "no row went";

    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";

    // The caption dragged left and down: the palette follows, without a window manager by the program's
    // own loop, under one by the manager's.
    const int fromX = cx + 80, fromY = cy - 8;
    std::vector<std::pair<int, int>> path;
    for (int i = 0; i <= 12; ++i) path.emplace_back(fromX - 150 * i / 12, fromY + 60 * i / 12);
    x.Drag(path, 40);
    int mx = 0, my = 0;
    // Under a window manager the move is the manager's, which the program's rest does not wait for.
    const QImage &moved = s.AwaitShot("palette_dragged", [&](const QImage &shot) {
      return QvLayerPaletteClient(shot, x.Geometry(palette), mx, my) && std::abs(mx - (cx - 150)) <= 12 &&
             std::abs(my - (cy + 60)) <= 12;
    }, 8000);
    EXPECT_TRUE(QvLayerPaletteClient(moved, x.Geometry(palette), mx, my)) << "no palette after the drag";
    // A window manager may take a few pixels to pick the move up.
    EXPECT_NEAR(mx, cx - 150, 12) << "the palette did not follow its caption";
    EXPECT_NEAR(my, cy + 60, 12) << "the palette did not follow its caption";
    s.QuitProgram(program, f, QvPageScreen::AtQuit::kNothing);
  }
  EXPECT_EQ(namesOf(storedLayers(saved)), (std::vector<std::string>{"Base", "Two", "Three"}))
      << "the page left lost its current layer and nothing else";
  EXPECT_EQ(namesOf(storedLayers(front)), (std::vector<std::string>{"X", "Y"})) << "the closed page was touched";
}

// A story of four pages of 400 x 560 pixels in its folder: the first three blank, the fourth all ink.
void saveStoryWithADarkFourthPage(const std::string &storyPath) {
  QVTestMain core;
  _CREATEVMPARAM memory{32, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  const UCFilePath storyFile(storyPath.c_str());
  UCFilePath folder;
  storyFile.GetFolderPath(folder);
  QVStoryDocument story;
  story.SetDocumentFilePath(storyFile);
  QVPageInfo info;
  info.SetBaseResolution(200);
  info.SetUnit(0);
  info.SetPageSize(UCLength(400, 0, 200), UCLength(560, 0, 200));
  story.SetPageInfo(info);
  for (int i = 0; i < 4; ++i) {
    auto *e = new QVStoryLayer(folder, 0);
    const std::string name = "page" + std::to_string(i + 1);
    e->SetPageFolderName(name.c_str());
    e->SetPageInfo(info);
    e->CreatePageFolder();
    story.AddStoryLayer(e);
    UCFilePath pagePath;
    e->GetPageFilePath(pagePath);
    QVPageDocument page;
    qvTestGeometry(page, 400, 560);
    QVLayer *ink = qvAddLayer(page, QVKIND_RASTER_V3, 8, "ink");
    if (i == 3) {
      ink->SetMonoTraceType(static_cast<int>(QVTRACE_GRAY), -1);
      UCVOffscreenAutoLock lock(ink->GetOffscreenImage(), 1);
      ink->GetOffscreenImage()->RectFill(UCRect(0, 0, 400, 560), 0, 0xFF000000);
    }
    ASSERT_TRUE(page.OnSaveDocument(&pagePath));
  }
  ASSERT_TRUE(story.OnSaveDocument(nullptr));
}

// The share of dark pixels in a box of the screen, in hundredths.
int darkHundredths(const QImage &shot, const QvBox &box) {
  int dark = 0, all = 0;
  for (int y = box.top; y <= box.bottom; y += 3)
    for (int x = box.left; x <= box.right; x += 3) {
      const QRgb c = shot.pixel(x, y);
      dark += qGray(c) < 64;
      ++all;
    }
  return all ? dark * 100 / all : 0;
}

// A story's page shown after another in its window is drawn at once: after the dark fourth page, the
// blank third shows blank without the view being fitted again.
TEST_P(LayerJourney, AStorysThirdPageAfterItsFourthShowsAtOnce) {
  const std::string storyPath = Home().Tmp() + "/dark/dark.qst";
  std::filesystem::create_directories(Home().Tmp() + "/dark");
  saveStoryWithADarkFourthPage(storyPath);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {storyPath}, 40000);
  ASSERT_GT(f.width, 0);
  // The story view lists the pages; a double click on a cell opens that page in the window.
  // A right-bound story lists its pages from the right, the last one leftmost.
  auto firstCell = [&](const QImage &shot) {
    QvBox cell;
    for (int y = f.y + 110; !cell.Width() && y < f.y + 500; y += 6)
      for (int px = f.x + 30; !cell.Width() && px < f.x + 1000; px += 6) {
        const QvBox b = QvPaperAround(shot, px, y);
        if (b.Width() >= 40 && b.Width() <= 100 && b.Height() >= 50 && b.Height() <= 200) cell = b;
      }
    return cell;
  };
  const QImage listed = s.AwaitShot("story_view", [&](const QImage &shot) { return firstCell(shot).Width() > 0; });
  const QvBox cell = firstCell(listed);
  ASSERT_GT(cell.Width(), 0) << "no page cell in the story view";
  const int cx = (cell.left + cell.right) / 2, cy = (cell.top + cell.bottom) / 2;
  x.Click(cx, cy);
  x.Click(cx, cy);
  // Where the page lies once shown: around the document area's middle, left of the palettes, where the
  // story view leaves its bare background.
  const QvBox middle{f.x + 500, f.y + 200, f.x + 700, f.y + 500};
  s.AwaitShot("page_opened",
              [&](const QImage &shot) { return QvChanged(listed, shot, middle) > middle.Width() * middle.Height() / 2; });
  // Next page until the dark one shows (the opened page may be any of the first three).
  bool dark = false;
  for (int step = 0; step < 4 && !dark; ++step) {
    dark = darkHundredths(s.Last(), middle) > 90;
    if (dark) break;
    x.Type("<");
    s.AwaitShot("next_page", [&](const QImage &shot) { return darkHundredths(shot, middle) > 90; }, 4000);
    dark = darkHundredths(s.Last(), middle) > 90;
  }
  ASSERT_TRUE(dark) << "the fourth page never showed";
  // The dark page's whole extent on the screen, which the blank page takes over.
  QvBox page{f.x + 1000, f.y + 700, f.x + 200, f.y + 100};
  for (int y = f.y + 100; y < f.y + 700; ++y)
    for (int px = f.x + 200; px < f.x + 1000; ++px)
      if (qGray(s.Last().pixel(px, y)) < 64) {
        page.left = std::min(page.left, px), page.right = std::max(page.right, px);
        page.top = std::min(page.top, y), page.bottom = std::max(page.bottom, y);
      }
  ASSERT_GT(page.Width(), 100);
  x.Type(">");
  const QImage &third = s.AwaitShot("third_page", [&](const QImage &shot) { return darkHundredths(shot, page) < 2; }, 8000);
  EXPECT_LT(darkHundredths(third, page), 2) << "the third page shows the fourth page's drawing";
  QuitProgram(program, f);
}

// A page of 800 x 1100 pixels with an older vector layer of two strokes across its upper half, drawn
// into the layer's picture.
void saveOlderVectorPage(const std::string &path) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument page;
  qvTestGeometry(page, 800, 1100);
  auto *layer = dynamic_cast<QVVectorLayer *>(qvAddLayer(page, QVKIND_VECTOR, 2, "Older"));
  ASSERT_TRUE(layer && layer->GetDataBase());
  _VREGISTINFO info{};
  info.color = 0xFF000000u;
  info.drawFlg = 1;
  info.penHead.Set(1.0f, 0, 120.0f, 0, nullptr, 0);
  const _VVPRESSURE pres[] = {{1, 1, 0, 0}, {1, 1, 0, 4000}};
  for (int32_t y : {3000, 4400}) {
    const _VCURVE c{{1600, y + 600}, {3200, y - 600}, {4800, y + 600}, 4000, 0, 2, 0};
    layer->GetDataBase()->RegPacketFromCurve(&c, 1, pres, info);
  }
  UCVOffscreen *image = layer->GetOffscreenImage();
  layer->GetVectorObject()->VectorRender(
      image, layer->MakeRenderInfo(POINT{0, 0}, RECT{0, 0, image->GetWidth(), image->GetHeight()}, nullptr, 1, 0));
  page.GetLayerArray()->SetCurrentLayer(layer, 0, 1);
  UCFilePath target(path.c_str());
  ASSERT_TRUE(page.OnSaveDocument(&target));
}

int olderVectorPackets(const std::string &path) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument page;
  page.ShowProgress(0);
  UCFilePath file(path.c_str());
  if (!page.OnOpenDocument(file)) return -1;
  for (int i = 0; i < page.GetLayerCount(); ++i)
    if (auto *v = dynamic_cast<QVVectorLayer *>(page.GetLayer(i))) return v->GetDataBase()->GetPacketCount();
  return -1;
}

TEST_P(LayerJourney, AnOlderVectorLayerShowsItsStrokesAndKeepsThemThroughASave) {
  const std::string made = Home().Tmp() + "/older.qpg", saved = Home().Tmp() + "/older_saved/older_saved.qpg";
  saveOlderVectorPage(made);
  const std::vector<QvSavedLayer> golden = QvSavedLayers(made, true);
  const QvSavedLayer *drawn = QvMostDrawn(golden);
  ASSERT_TRUE(drawn && drawn->drawn > 1000) << "the fixture's layer holds no picture";
  QvPageScreen &s = Screen();
  {
    QV_START_ON_PAPER(program, f, paper, {made});
    // The strokes run from a fifth to four fifths of the page across, between 0.24 and 0.63 of its height
    // down; nothing lies below them.
    const int w = paper.Width(), h = paper.Height();
    const QvBox strokes{paper.left + w / 5, paper.top + h * 24 / 100, paper.left + w * 4 / 5, paper.top + h * 63 / 100};
    const QvBox below{paper.left + w / 5, paper.top + h * 75 / 100, paper.left + w * 4 / 5, paper.top + h * 95 / 100};
    const QImage &shown = s.AwaitShot("older_vector", [&](const QImage &shot) { return QvBlack(shot, strokes) > 200; });
    EXPECT_GT(QvBlack(shown, strokes), 200) << "the strokes do not show";
    EXPECT_LT(QvBlack(shown, below), 10);
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.QuitProgram(program, f);
  }
  const std::vector<QvSavedLayer> back = QvSavedLayers(saved, true);
  const QvSavedLayer *again = QvMostDrawn(back);
  ASSERT_TRUE(again) << "the saved page's layer holds no picture";
  EXPECT_EQ(again->width, drawn->width);
  EXPECT_EQ(again->height, drawn->height);
  EXPECT_EQ(again->ink, drawn->ink) << "the picture changed";
  EXPECT_EQ(olderVectorPackets(saved), 2) << "the strokes were not kept";
}

// On a story page, the opacity field takes what the person types: a double click selects the number,
// "40" and Return make the current layer 40 % opaque, once, and the saved page keeps it.
TEST_P(LayerJourney, AnOpacityTypedIntoTheFieldOnAStoryPageIsTheLayersOpacity) {
  const std::string made = Home().Tmp() + "/story/page.qpg", saved = Home().Tmp() + "/opacity/opacity.qpg";
  ASSERT_TRUE(QvWriteStoryPage(made, QvStoryLayout(kQvA4Width / 2, kQvA4Height / 2)));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {made}, 40000);
    ASSERT_GT(f.width, 0);
    const Window palette = x.AwaitByName("Layers");
    ASSERT_TRUE(palette) << "no layer palette";
    s.Settle();
    int cx = 0, cy = 0;
    ASSERT_TRUE(QvLayerPaletteClient(s.Shot("story_page"), x.Geometry(palette), cx, cy)) << "no opacity edit";
    // The field's middle: it lies at (24, 2) in the palette, 40 x 18.
    const int ex = cx + 44, ey = cy + 11;
    x.Click(ex, ey);
    QvXInput::Pause(40);
    x.Click(ex, ey);
    s.Shot("opacity_selected");
    x.Type("40");
    s.Shot("opacity_typed");
    x.Key(XK_Return);
    s.Shot("opacity_applied");
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.QuitProgram(program, f, QvPageScreen::AtQuit::kNothing);
  }
  QvSavedPage page(saved);
  ASSERT_TRUE(page.opened);
  QVLayer *ink = page.page.GetLayerArray()->GetCurrentLayer();
  ASSERT_TRUE(ink);
  EXPECT_EQ(std::string(ink->GetName().GetStr()), "Ink 1");
  EXPECT_EQ(ink->GetTransparency(1), 40);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, LayerJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace layers_test
