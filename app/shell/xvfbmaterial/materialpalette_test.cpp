#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/materials/materialview.h"
#include "app/shell/testsupport/storypage.h"
#include "app/shell/userenvironment.h"
#include "common/pref/ucregkey.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/tones/qvtone.h"
#include "app/shell/testsupport/programjourney.h"
#include "platform/win/testsupport/goldenimage.h"
#include "app/shell/testsupport/layerpalettescreen.h"
#include "app/shell/testsupport/materialpalettescreen.h"
#include "app/shell/testsupport/preferencekey.h"

namespace {

class MaterialPaletteJourney : public QvProgramJourney {
 protected:
  MaterialPaletteJourney() : QvProgramJourney("material") {}
};

TEST_P(MaterialPaletteJourney, TheWindowMenuShowsThePaletteAndATonesDraggedFromTheUsersFolderOntoThePage) {
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {}, 40000);
  ASSERT_GT(f.width, 0);
  QvSettle(x);
  // A first start shows the palette; the menu item hides it and shows it again.
  EXPECT_TRUE(x.AwaitByName("Material", 5000)) << "no material palette at the first start";
  for (int round = 0; round < 2; ++round) {
    s.OpenMenu(f, QvPageScreen::kWindowTitleX, "window_menu");
    for (int i = 0; i < kQvMaterialWindowItem; ++i) x.Key(XK_Down);
    s.Shot("material_item");
    x.Key(XK_Return);
    if (round == 0) {
      QvXWait::Poll([&] { return !x.FindByName("Material"); }, 5000);
      EXPECT_FALSE(x.FindByName("Material")) << "Window, Material left the palette shown";
    }
  }
  const Window palette = x.AwaitByName("Material");
  ASSERT_TRUE(palette) << "the Window menu showed no material palette";
  const QvXWindow p = x.Geometry(palette);
  ASSERT_GT(p.width, 300);
  // The item list (right of the tree, below the path box) holds the tone root's stores: its cells are
  // framed in the highlight colour, so the area is not one flat face colour.
  const QvBox list{p.x + p.width / 2, p.y + p.height / 3, p.x + p.width - 30, p.y + p.height - 40};
  const auto lighter = [&](const QImage &shot) {
    int n = 0;
    const QRgb face = shot.pixel(list.right - 2, list.bottom - 2);
    for (int yy = list.top; yy < list.bottom; ++yy)
      for (int xx = list.left; xx < list.right; ++xx) n += shot.pixel(xx, yy) != face;
    return n;
  };
  // A palette shown again paints its list some time after it maps.
  EXPECT_GT(lighter(s.AwaitShot("palette", [&](const QImage &shot) { return lighter(shot) > 50; })), 50)
      << "the item list shows nothing";

  // A tone of the person's own, in the tone folder the program made for them.
  const std::string tones = QvUserToneFolder(Home().Data());
  ASSERT_FALSE(tones.empty()) << "no user tone folder after the first start";
  const char *source = std::getenv("QV_SOURCE_DIR");
  ASSERT_TRUE(source);
  // The tone reader's fuzz seed: a mode byte, then the file.
  const std::string seed = ShellHome::ReadFile(std::string(source) + "/fuzz/seeds/tonefile/current_halftone");
  ASSERT_GT(seed.size(), 1u);
  ShellHome::WriteFile(tones + "/dots.tne", seed.substr(1));
  ShellHome::WriteFile(tones + "/spots.tne", seed.substr(1));
  // A tone folder of the person's own: its mark is the icon and kind in eight bytes.
  std::filesystem::create_directories(tones + "/kept");
  ShellHome::WriteFile(tones + "/kept/tzw.fif", std::string("\x01\0\0\0\0\0\0\0", 8));

  // The palette raised, then the user's tone folder opened from the list of the tone stores by a double
  // click: the stores come in name order, the factory tones first.
  QvXWindow q;
  int cx = 0, cy = 0;
  ASSERT_TRUE(QvRaiseMaterialPalette(x, s, palette, GetParam() == QvTestWm::kNone, q, cx, cy, "raised"));
  POINT items{};
  ASSERT_TRUE(QvMaterialViewCorner(s.Last(), cx, cy, items)) << "no list beside the material tree";
  const int cellW = CMaterialView::MetricsOf(2).cellWidth, cellH = CMaterialView::MetricsOf(2).cellHeight;
  // The cells a row: the list counts one that shows most of itself.
  const int columns = std::max(1, (QvMaterialListWidth(s.Last(), items) + 3 * cellW / 10) / cellW);
  const int userX = items.x + cellW - 1 + cellW / 2, userY = items.y + cellH / 2;
  x.Move(userX, userY);
  QvSettle(x);
  x.Click(userX, userY);
  x.Click(userX, userY);
  // Folders first: kept, then the two tones. The first tone's grey fills its cell's picture, which the
  // list's worker draws in its own time.
  auto cellOf = [&](int index) {
    const int col = index % columns, row = index / columns;
    return QvBox{items.x + col * (cellW - 1), items.y + row * (cellH - 1), items.x + (col + 1) * (cellW - 1),
                 items.y + row * (cellH - 1) + cellH};
  };
  const QvBox picture{cellOf(1).left + 10, items.y + 8, cellOf(1).right - 12, items.y + 36};
  const auto grey = [&](const QImage &shot) {
    int n = 0;
    for (int yy = picture.top; yy <= picture.bottom; ++yy)
      for (int xx = picture.left; xx <= picture.right; ++xx) {
        const QRgb c = shot.pixel(xx, yy);
        n += qGray(c) > 100 && qGray(c) < 200 && std::abs(qRed(c) - qBlue(c)) < 60;
      }
    return n;
  };
  const QImage listed = s.AwaitShot("user_tones", [&](const QImage &shot) { return grey(shot) > 100; });
  EXPECT_GT(grey(listed), 100) << "the user's tone folder does not show the tone";

  // Ctrl-clicks select both tones and leave the folder alone.
  auto centre = [&](int index) { return POINT{(cellOf(index).left + cellOf(index).right) / 2, cellOf(index).top + 20}; };
  XTestFakeKeyEvent(x.display(), XKeysymToKeycode(x.display(), XK_Control_L), True, CurrentTime);
  XFlush(x.display());
  for (int index : {1, 2}) {
    x.Click(centre(index).x, centre(index).y);
    QvSettle(x);
  }
  XTestFakeKeyEvent(x.display(), XKeysymToKeycode(x.display(), XK_Control_L), False, CurrentTime);
  XFlush(x.display());
  const QImage chosen = s.AwaitShot("ctrl_clicked", [&](const QImage &shot) {
    return QvChanged(listed, shot, cellOf(1)) > 20 && QvChanged(listed, shot, cellOf(2)) > 20;
  });
  EXPECT_GT(QvChanged(listed, chosen, cellOf(1)), 20) << "the first tone does not show selected";
  EXPECT_GT(QvChanged(listed, chosen, cellOf(2)), 20) << "the second tone does not show selected";
  // Inside its border, which it shares with the tone below it.
  const QvBox folderCell = cellOf(0);
  EXPECT_LT(QvChanged(listed, chosen, QvBox{folderCell.left + 2, folderCell.top + 2, folderCell.right - 2, folderCell.bottom - 2}), 5)
      << "the folder changed with the tones";

  // Both dragged onto the tone folder move into it.
  {
    const POINT from = centre(2), to = centre(0);
    std::vector<std::pair<int, int>> path;
    for (int i = 0; i <= 20; ++i) path.emplace_back(from.x + (to.x - from.x) * i / 20, from.y + (to.y - from.y) * i / 20);
    x.Drag(path, 40);
  }
  QvXWait::Poll([&] { return !std::filesystem::exists(tones + "/spots.tne"); }, 5000);
  s.Shot("moved");
  EXPECT_TRUE(std::filesystem::exists(tones + "/kept/dots.tne")) << "the first tone did not move";
  EXPECT_TRUE(std::filesystem::exists(tones + "/kept/spots.tne")) << "the second tone did not move";
  EXPECT_FALSE(std::filesystem::exists(tones + "/dots.tne"));
  EXPECT_FALSE(std::filesystem::exists(tones + "/spots.tne"));

  // The folder renamed: a click selects it, a second click on its name opens the edit, which takes the
  // keyboard by a click (as the layer palette's name edit does); the typed name and Return rename it
  // on disk. The new name differs only by letter case, which this file system tells apart.
  // The name lies under the picture, where its text cell puts it; the edit shows over it with the name
  // selected, and the click that gives it the keyboard goes to the middle of that selection.
  POINT name{centre(0).x, items.y + CMaterialView::MetricsOf(2).pictureHeight + 14};
  // Each click apart from the one before by more than the double-click time, or they open the folder.
  x.Click(name.x, name.y);
  QvSettle(x);
  QvXInput::OutlastDoubleClick();
  x.Click(name.x, name.y);
  QvSettle(x);
  QvXInput::OutlastDoubleClick();
  const QImage &editing = s.Shot("rename_edit");
  {
    long sumX = 0, sumY = 0, n = 0;
    const QvBox folder = cellOf(0);
    for (int yy = items.y + 38; yy < folder.bottom; ++yy)
      for (int xx = folder.left; xx < folder.right; ++xx) {
        const QRgb c = editing.pixel(xx, yy);
        if (qBlue(c) > 180 && qBlue(c) - qRed(c) > 100) sumX += xx, sumY += yy, ++n;
      }
    ASSERT_GT(n, 20) << "no name edit with its name selected under the folder's picture";
    name = POINT{static_cast<int>(sumX / n), static_cast<int>(sumY / n)};
  }
  x.Click(name.x, name.y);
  QvSettle(x);
  x.Key(XK_End);
  for (int i = 0; i < 8; ++i) x.Key(XK_BackSpace);
  x.Type("Kept");
  s.Shot("typed");
  x.Key(XK_Return);
  QvXWait::Poll([&] { return std::filesystem::exists(tones + "/Kept"); }, 5000);
  s.Shot("renamed");
  EXPECT_TRUE(std::filesystem::is_directory(tones + "/Kept")) << "the typed name did not rename the folder";
  EXPECT_FALSE(std::filesystem::exists(tones + "/kept"));
  EXPECT_TRUE(std::filesystem::exists(tones + "/Kept/spots.tne"));

  // Inside it, modes 0 and 3 chosen in the view-mode box (small, large, list, details); the list is
  // compared with its golden picture, the files' times fixed so that the table's dates stay.
  for (const char *file : {"/Kept/dots.tne", "/Kept/spots.tne"})
    std::filesystem::last_write_time(tones + file, std::filesystem::file_time_type::clock::now() -
                                                      std::chrono::hours(24 * 365 * 3));
  x.Click(centre(0).x, centre(0).y);
  x.Click(centre(0).x, centre(0).y);
  QvSettle(x);
  s.Shot("inside");
  const QvBox view{items.x, items.y, q.x + q.width - 30, q.y + q.height - 40};
  struct Mode {
    int downs;
    const char *golden;
  } modes[] = {{2, "palette_mode0"}, {4, "palette_mode3"}};
  for (const Mode &m : modes) {
    const QImage before = s.Shot(std::string("before_") + m.golden);
    x.Click(cx + 198, cy + 12);
    QvSettle(x);
    s.Shot(std::string("menu_") + m.golden);
    for (int i = 0; i < m.downs; ++i) x.Key(XK_Down);
    x.Key(XK_Return);
    EXPECT_TRUE(s.AwaitChange(before, view, 200)) << m.golden << ": the mode box changed nothing";
    // The new mode's cells come in as the list's worker draws them.
    const QImage golden = QImage(QString::fromStdString(qvGoldenPath((std::string(m.golden) + "_golden.png").c_str())))
                              .convertToFormat(QImage::Format_RGB32);
    const QImage shown = s.AwaitShot(m.golden, [&](const QImage &shot) {
      return golden.isNull() || std::getenv("QV_WRITE_GOLDEN") ||
             shot.copy(view.left, view.top, view.Width(), view.Height()) == golden;
    });
    qvExpectGoldenImage(shown.copy(view.left, view.top, view.Width(), view.Height()),
                        (std::string(m.golden) + "_golden.png").c_str());
  }
  // A right click on a tone's row opens the view's context menu beside the pointer; Escape closes it.
  {
    const QImage table = s.Shot("table");
    const POINT row{items.x + 62, items.y + CMaterialView::kHeaderHeight + 10};
    x.Click(row.x, row.y, 3);
    const QvBox beside{row.x - 200, row.y - 300, row.x + 200, std::min(row.y + 300, table.height() - 1)};
    EXPECT_TRUE(s.AwaitChange(table, beside, 2000, 4000)) << "no context menu on a right click";
    s.Shot("context_menu");
    x.Key(XK_Escape);
    QvSettle(x);
  }
  // Back to small icons for the drag onto the page.
  x.Click(cx + 198, cy + 12);
  QvSettle(x);
  x.Key(XK_Down);
  x.Key(XK_Return);
  QvSettle(x);

  // The tone dragged onto the upper part of the page, clear of the palettes: a tone layer of its dots
  // shows where it was dropped.
  const QvBox paper = FindPaper(f);
  ASSERT_GT(paper.Width(), 0);
  const int tx = (paper.left + paper.right) / 2, ty = paper.top + paper.Height() / 4;
  const QvBox around{tx - 40, ty - 40, tx + 40, ty + 40};
  const QImage before = s.Shot("before_drop");
  const int toneX = items.x + cellW / 2, toneY = items.y + 20;
  std::vector<std::pair<int, int>> points;
  for (int i = 0; i <= 30; ++i) points.emplace_back(toneX + (tx - toneX) * i / 30, toneY + (ty - toneY) * i / 30);
  x.Drag(points, 30);
  // A new tone layer renders in time slices, behind the list's thumbnail worker on a busy machine.
  const bool toned = s.AwaitChange(before, around, 400, 30000);
  s.Shot("dropped");
  EXPECT_TRUE(toned) << "the dropped tone did not show on the page";
  EXPECT_TRUE(x.FindByName("Material")) << "the palette went away";
  EXPECT_EQ(x.Geometry(palette).x, q.x) << "the drag moved the palette instead of the tone";

  // The user's own materials: the tone root folded by its button, the third root chosen; the selected
  // layer dragged from the layer palette into the list becomes a material folder on disk.
  const std::string materials = std::filesystem::path(tones).parent_path().string() + "/Material";
  ASSERT_TRUE(std::filesystem::is_directory(materials)) << "no user material folder after the first start";
  auto folders = [&] {
    int n = 0;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(materials, error)) n += entry.is_directory();
    return n;
  };
  const int foldersBefore = folders();
  // Home, the tone root; Left folds it; End, the last root.
  EXPECT_TRUE(QvWalkMaterialTree(x, s, cx, cy, {XK_Home, XK_Left, XK_End}, "user_materials"));
  const Window layers = x.AwaitByName("Layers");
  ASSERT_TRUE(layers) << "no layer palette";
  int lx = 0, ly = 0;
  ASSERT_TRUE(QvLayerPaletteClient(s.Last(), x.Geometry(layers), lx, ly)) << "no layer palette client";
  const QvLayerRows rows(lx, ly);
  {
    const POINT from{rows.NameX(), rows.Y(0)};
    POINT list{};
    ASSERT_TRUE(QvMaterialViewCorner(s.Last(), cx, cy, list)) << "no list beside the material tree";
    const POINT to{list.x + 72, cy + 120};
    x.Move(from.x, from.y);
    QvSettle(x);
    x.Button(1, true);
    QvSettle(x);
    for (int i = 1; i <= 30; ++i) {
      x.Move(from.x + (to.x - from.x) * i / 30, from.y + (to.y - from.y) * i / 30);
      QvXInput::Pause(40);
    }
    QvSettle(x);
    x.Button(1, false);
  }
  QvXWait::Poll([&] { return folders() != foldersBefore; }, 8000);
  s.Shot("layer_material");
  EXPECT_EQ(folders(), foldersBefore + 1) << "the dropped layer made no material folder";

  // F8 hides it again and shows it once more.
  x.Key(XK_F8);
  QvXWait::Poll([&] { return !x.FindByName("Material"); }, 5000);
  EXPECT_FALSE(x.FindByName("Material")) << "F8 left the palette shown";
  x.Key(XK_F8);
  EXPECT_TRUE(x.AwaitByName("Material", 5000));
  s.Shot("shown_again");

  s.QuitProgram(program, f, QvPageScreen::AtQuit::kDeclineStoryUnchecked);
}

// A tone the person used before: its own copy in the history's folder, listed in the history. Made in an ASCII folder, then copied: the user's folder name is not in the program's code page.
std::string StoreHistoryTone(const std::string &data, const std::string &scratch) {
  const std::string tones = QvUserToneFolder(data);
  if (tones.empty()) return {};
  const std::string folder = (std::filesystem::path(tones).parent_path() / "ToneRecord").string();
  std::filesystem::create_directories(folder);
  const std::string copy = folder + "/tzw0001.tne";
  CUserEnvironment env;
  env.Init(CUserEnvironment::INIT_PREFERENCE | CUserEnvironment::INIT_USERDATA);
  UCFilePath entry;
  env.GetUserDataPath(entry, UE_TONERECORD, 0);
  entry.CatSubPath("tzw0001.tne");
  {
    QVTestMain core;
    _CREATEVMPARAM memory{16, nullptr, 0, 0};
    ucCreateVirtualMemory(&memory);
    QVTone tone;
    tone.SetName("Used");
    tone.SetDensity(40);
    std::filesystem::create_directories(scratch);
    const std::string made = scratch + "/used.tne";
    UCFilePath target(made.c_str());
    if (!tone.OnSaveDocument(&target)) return {};
    std::filesystem::copy_file(made, copy, std::filesystem::copy_options::overwrite_existing);
  }
  UCRegKey key;
  if (!key.Open(env.GetPreferenceFolder(), MakeRegKeyPath("Data", "ItemLink"), UCRegKey::kWrite)) return {};
  key.SetValue(static_cast<int32_t>(1), "ToneRecordItemCount");
  key.SetValue(entry, "ToneRecordItemPath1");
  return copy;
}

int StoredHistoryCount() {
  UCRegKey key;
  int32_t count = -1;
  if (QvOpenPreferenceKey(key, MakeRegKeyPath("Data", "ItemLink"), UCRegKey::kRead))
    key.GetValue(count, "ToneRecordItemCount");
  return count;
}

// On a story page: the tone history opened in the tree, its entry shown in the property palette by a
// double click, then deleted with the palette's Delete button and Yes. The entry leaves the list; the
// tone's copy stays on disk.
TEST_P(MaterialPaletteJourney, DeletingAToneFromTheHistoryLeavesItsFileOnDisk) {
  const std::string start = Home().Tmp() + "/story/page.qpg";
  ASSERT_TRUE(QvWriteStoryPage(start, QvStoryLayout(kQvA4Width, kQvA4Height)));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  QvXWindow f;
  const QvBox paper = StartOnStoryPaper(program, f, {start});
  ASSERT_GT(paper.Width(), 0);
  // Stored once the program has made the person's folders; the history is read each time it is shown.
  const std::string copy = StoreHistoryTone(Home().Data(), Home().Tmp() + "/scratch");
  ASSERT_FALSE(copy.empty()) << "the history could not be stored";
  const Window palette = x.AwaitByName("Material", 5000);
  ASSERT_TRUE(palette) << "no material palette";
  QvXWindow q;
  int cx = 0, cy = 0;
  ASSERT_TRUE(QvRaiseMaterialPalette(x, s, palette, GetParam() == QvTestWm::kNone, q, cx, cy, "raised"));
  // The tone root's rows: the factory tones, the person's tones, the favourites, the history.
  ASSERT_TRUE(QvWalkMaterialTree(x, s, cx, cy, {XK_Home, XK_Down, XK_Down, XK_Down, XK_Down}, "history"));
  POINT items{};
  ASSERT_TRUE(QvMaterialViewCorner(s.Last(), cx, cy, items)) << "no list beside the material tree";
  const int cellW = CMaterialView::MetricsOf(2).cellWidth, cellH = CMaterialView::MetricsOf(2).cellHeight;
  const QvBox cell{items.x, items.y, items.x + cellW - 1, items.y + cellH - 1};
  const QImage listed = s.AwaitShot("history_listed", [&](const QImage &shot) {
    int n = 0;
    for (int yy = cell.top + 8; yy < cell.top + 36; ++yy)
      for (int xx = cell.left + 10; xx < cell.right - 10; ++xx) n += qGray(shot.pixel(xx, yy)) < 160;
    return n > 50;
  });
  x.Click((cell.left + cell.right) / 2, cell.top + 20);
  QvSettle(x);
  const QImage chosen = s.AwaitShot("history_chosen", [&](const QImage &shot) { return QvChanged(listed, shot, cell) > 20; });
  ASSERT_GT(QvChanged(listed, chosen, cell), 20) << "the history's tone does not show selected";
  // A double click shows the tone in the property palette, whose material tab comes to the front.
  const Window properties = x.AwaitByName("Properties", 5000);
  ASSERT_TRUE(properties) << "no property palette";
  const QvXWindow pp = x.Geometry(properties);
  const QvBox propertyBox{pp.x + 2, pp.y + 2, pp.x + pp.width - 2, pp.y + pp.height - 2};
  const QImage before = s.Shot("before_double_click");
  x.Click((cell.left + cell.right) / 2, cell.top + 20);
  x.Click((cell.left + cell.right) / 2, cell.top + 20);
  EXPECT_TRUE(s.AwaitChange(before, propertyBox, 200, 5000)) << "the property palette does not show the tone";
  s.Shot("tone_in_properties");
  QvXInput::OutlastDoubleClick();
  // The grown property palette covers the material palette's buttons: a click on its caption's left end
  // brings it back to the front.
  x.Click(q.x + 12, q.y + 6);
  ASSERT_TRUE(QvRaiseMaterialPalette(x, s, palette, false, q, cx, cy, "raised_again"));
  // The Delete button, fourth in the row of tool buttons.
  x.Click(cx + 104, cy + 12);
  static const QvStartupQuestion kYes{QvProgramName(), "Yes", 0, 0, RECT{}, 0, 2};
  ASSERT_TRUE(AnswerQuestion(kYes, 8000, "delete_question", "Delete asked nothing"));
  const QImage gone = s.AwaitShot("history_emptied", [&](const QImage &shot) { return QvChanged(chosen, shot, cell) > 20; });
  EXPECT_GT(QvChanged(chosen, gone, cell), 20) << "the entry stayed in the list";
  QvXWait::Poll([&] { return StoredHistoryCount() == 0; }, 5000);
  EXPECT_EQ(StoredHistoryCount(), 0) << "the history still lists the tone";
  EXPECT_TRUE(std::filesystem::exists(copy)) << "deleting the entry deleted the tone's copy " << copy;

  // A palette's menu is explained as the main menu is: the pointer resting on the colour palette's view
  // menu's first row (the gray slider) brings the help popup beside the menu.
  const auto popups = [&] {
    std::vector<QvXWindow> out;
    for (const QvXWindow &t : x.TopLevels()) {
      const Window c = x.Client(t.id);
      for (const std::string &type : x.WindowTypes(c))
        if (type == "_NET_WM_WINDOW_TYPE_POPUP_MENU" && x.Geometry(c).width > 0) out.push_back(x.Geometry(c));
    }
    return out;
  };
  const Window colours = x.AwaitByName("Colour", 5000);
  ASSERT_TRUE(colours) << "no colour palette";
  const QvXWindow cp = x.Geometry(colours);
  const POINT viewMenu = QvFindPicture(s.Shot("colour_palette"), QvBox{cp.x, cp.y + 20, cp.x + cp.width, cp.y + cp.height}, "menu");
  ASSERT_GE(viewMenu.x, 0) << "no view menu button in the colour palette";
  x.Click(viewMenu.x, viewMenu.y);
  ASSERT_TRUE(x.AwaitWindowType("_NET_WM_WINDOW_TYPE_POPUP_MENU")) << "the view menu did not open";
  QvSettle(x);
  const std::vector<QvXWindow> menus = popups();
  ASSERT_EQ(menus.size(), 1u) << "something besides the view menu shows before a row is reached";
  x.Move(menus[0].x + 30, menus[0].y + 1 + 10);
  const bool explained = QvXWait::Poll([&] { return popups().size() >= 2; }, 5000);
  QvSettle(x);
  s.Shot("view_menu_help");
  EXPECT_TRUE(explained) << "resting on the view menu's row showed no help";
  x.Key(XK_Escape);
  QvXWait::Poll([&] { return popups().size() <= 1; }, 5000);
  s.QuitProgram(program, f, QvPageScreen::AtQuit::kDeclineStoryUnchecked);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, MaterialPaletteJourney,
                         ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox), QvJourneyName);

}  // namespace
