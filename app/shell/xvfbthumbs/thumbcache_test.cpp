// The material list's thumbnails kept on disk from outside: two TIFF pictures made by ImageMagick in the
// user's material folder are shown, the program quits, the first picture is replaced by another with its old
// time put back, and after a restart the list still shows the kept thumbnail; the folder's index file
// holds one entry per picture. A parent folder chosen in the path box is listed and a tone dropped on a
// folder of the tree moves there. A picture clicked in the image import dialog shows its thumbnail there.
// Without a window manager and under openbox.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/fileio/thumbnailcache.h"
#include "app/materials/materialview.h"
#include "platform/ulw/ulfile.h"
#include "app/shell/testsupport/programjourney.h"
#include "app/shell/testsupport/materialpalettescreen.h"

namespace {

class ThumbnailJourney : public QvProgramJourney {
 protected:
  ThumbnailJourney() : QvProgramJourney("thumbs") {}
};

// A plain RGB picture of one colour through ImageMagick; false when it could not be made.
bool thumbsMakePicture(const std::string &path, const char *colour) {
  const bool jpeg = std::filesystem::path(path).extension() == ".jpg";
  const std::string command = "/usr/bin/convert -size 120x90 xc:" + std::string(colour) + " -type TrueColor -depth 8 " +
                              (jpeg ? "-quality 95" : "-compress none") + " '" + path + "'";
  return std::system(command.c_str()) == 0 && std::filesystem::exists(path);
}

// A path of the disk as the program spells it.
UCFilePath thumbsProgramPath(const std::string &native) {
  std::string path;
  EXPECT_TRUE(ulPathFromNative(native.c_str(), path)) << native;
  return UCFilePath(path.c_str());
}

// Every index file below the folder.
std::vector<std::string> thumbsIndexFiles(const std::string &root) {
  std::vector<std::string> out;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    if (it->path().extension() == ".qtc") out.push_back(it->path().string());
  return out;
}

TEST_P(ThumbnailJourney, AMaterialFolderShowsItsKeptThumbnailsAfterARestart) {
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  std::string materials;
  // How red and how blue the first cell's picture is.
  int reds[2] = {}, blues[2] = {};
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run ? "after the restart" : "first start");
    QvProgram program;
    const QvXWindow f = StartProgram(program, {}, 40000);
    ASSERT_GT(f.width, 0);
    QvSettle(x);
    const Window palette = x.AwaitByName("Material", 8000);
    ASSERT_TRUE(palette) << "no material palette";
    if (run == 0) {
      const std::string tones = QvUserToneFolder(Home().Data());
      ASSERT_FALSE(tones.empty()) << "no user tone folder after the first start";
      materials = std::filesystem::path(tones).parent_path().string() + "/Material";
      ASSERT_TRUE(std::filesystem::is_directory(materials));
      ASSERT_TRUE(thumbsMakePicture(materials + "/a_first.tif", "red"));
      ASSERT_TRUE(thumbsMakePicture(materials + "/b_second.tif", "lime"));
    }
    QvXWindow q;
    int cx = 0, cy = 0;
    ASSERT_TRUE(QvRaiseMaterialPalette(x, s, palette, GetParam() == QvTestWm::kNone, q, cx, cy, "raised"));
    // Home, the tone root; Left folds it; End, the last root: the user's own materials.
    ASSERT_TRUE(QvWalkMaterialTree(x, s, cx, cy, {XK_Home, XK_Left, XK_End}, "user_materials"));
    // In the large-thumbnail mode the list's worker makes the pictures.
    POINT items{};
    ASSERT_TRUE(QvMaterialViewCorner(s.Last(), cx, cy, items)) << "no list beside the material tree";
    const QvBox picture{items.x + 24, items.y + 20, items.x + 108, items.y + 80};
    auto colours = [&](const QImage &shot, int &red, int &blue) {
      red = blue = 0;
      for (int yy = picture.top; yy <= picture.bottom; ++yy)
        for (int xx = picture.left; xx <= picture.right; ++xx) {
          const QRgb c = shot.pixel(xx, yy);
          red += qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
          blue += qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60;
        }
    };
    auto pictured = [&](const QImage &shot) {
      int red = 0, blue = 0;
      colours(shot, red, blue);
      return red + blue > 1000;
    };
    {
      x.Click(cx + 198, cy + 12);
      QvSettle(x);
      s.Shot("mode_menu");
      for (int i = 0; i < 2; ++i) x.Key(XK_Down);
      x.Key(XK_Return);
    }
    const QImage shown = s.AwaitShot("pictures", pictured);
    colours(shown, reds[run], blues[run]);
    s.QuitProgram(program, f, QvPageScreen::AtQuit::kDeclineStoryUnchecked);

    if (run == 0) {
      // One index file for the folder, one entry for each picture.
      const std::vector<std::string> indexes = thumbsIndexFiles(Home().Data());
      std::vector<std::string> names;
      for (const std::string &file : indexes) {
        CThumbnailCache cache;
        cache.SetFolder(thumbsProgramPath(materials));
        if (!cache.Open(thumbsProgramPath(file))) continue;
        for (const CThumbnailCache::INFO &entry : cache.GetEntries()) names.emplace_back(entry.name.GetStr());
      }
      std::multiset<std::string> held(names.begin(), names.end());
      EXPECT_EQ(held, (std::multiset<std::string>{"a_first.tif", "b_second.tif"})) << indexes.size() << " index files";
      // The first picture replaced by a blue one, its time put back as it was.
      const std::string first = materials + "/a_first.tif";
      const std::string kept = materials + "/a_first.time";
      ASSERT_EQ(std::system(("touch -r '" + first + "' '" + kept + "'").c_str()), 0);
      ASSERT_TRUE(thumbsMakePicture(first, "blue"));
      ASSERT_EQ(std::system(("touch -r '" + kept + "' '" + first + "'").c_str()), 0);
      std::filesystem::remove(kept);
    }
  }
  EXPECT_GT(reds[0], 1000) << "the first picture did not show";
  EXPECT_GT(reds[1], 1000) << "after the restart the kept thumbnail did not show";
  EXPECT_EQ(blues[1], 0) << "the picture was read again instead of taken from the cache";
}

// The user's tone folder opened from the list and its sub-folder inside it; the path box's entry one
// up, chosen by its keys, lists the tone folder again. Its tone dragged onto the sub-folder's row of the
// tree moves into it.
TEST_P(ThumbnailJourney, ThePathBoxListsAParentAndTheTreeTakesADroppedTone) {
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {}, 40000);
  ASSERT_GT(f.width, 0);
  QvSettle(x);
  const Window palette = x.AwaitByName("Material", 8000);
  ASSERT_TRUE(palette) << "no material palette";
  const std::string tones = QvUserToneFolder(Home().Data());
  ASSERT_FALSE(tones.empty()) << "no user tone folder after the first start";
  const char *source = std::getenv("QV_SOURCE_DIR");
  ASSERT_TRUE(source);
  const std::string seed = ShellHome::ReadFile(std::string(source) + "/fuzz/seeds/tonefile/current_halftone");
  ASSERT_GT(seed.size(), 1u);
  ShellHome::WriteFile(tones + "/dots.tne", seed.substr(1));
  std::filesystem::create_directories(tones + "/Box");
  ShellHome::WriteFile(tones + "/Box/tzw.fif", std::string("\x01\0\0\0\0\0\0\0", 8));
  QvXWindow q;
  int cx = 0, cy = 0;
  ASSERT_TRUE(QvRaiseMaterialPalette(x, s, palette, GetParam() == QvTestWm::kNone, q, cx, cy, "raised"));
  POINT items{};
  ASSERT_TRUE(QvMaterialViewCorner(s.Last(), cx, cy, items)) << "no list beside the material tree";
  const int cellW = CMaterialView::MetricsOf(2).cellWidth;
  auto cellCentre = [&](int index) { return POINT{items.x + index * (cellW - 1) + cellW / 2, items.y + 20}; };
  // The stores of the tone root: the factory tones, then the user's folder.
  const POINT user = cellCentre(1);
  x.Move(user.x, user.y);
  QvSettle(x);
  x.Click(user.x, user.y);
  x.Click(user.x, user.y);
  // Box first, then the tone, whose grey fills its picture.
  const QvBox tonePicture{cellCentre(1).x - 20, items.y + 8, cellCentre(1).x + 18, items.y + 36};
  const auto grey = [&](const QImage &shot) {
    int n = 0;
    for (int yy = tonePicture.top; yy <= tonePicture.bottom; ++yy)
      for (int xx = tonePicture.left; xx <= tonePicture.right; ++xx) {
        const QRgb c = shot.pixel(xx, yy);
        n += qGray(c) > 100 && qGray(c) < 200 && std::abs(qRed(c) - qBlue(c)) < 60;
      }
    return n;
  };
  EXPECT_GT(grey(s.AwaitShot("user_tones", [&](const QImage &shot) { return grey(shot) > 100; })), 100)
      << "the user's tone folder does not show its tone";
  QvXInput::OutlastDoubleClick();
  const POINT box = cellCentre(0);
  x.Click(box.x, box.y);
  x.Click(box.x, box.y);
  const QImage inside = s.AwaitShot("inside_box", [&](const QImage &shot) { return grey(shot) < 20; });
  ASSERT_LT(grey(inside), 20) << "the sub-folder did not open";
  // The path box stands above the list: opened by a click, one entry up, Return.
  x.Click(items.x + 72, cy + 38);
  QvSettle(x);
  s.Shot("path_open");
  x.Key(XK_Up);
  x.Key(XK_Return);
  const QImage back = s.AwaitShot("parent_listed", [&](const QImage &shot) { return grey(shot) > 100; });
  EXPECT_GT(grey(back), 100) << "the parent chosen in the path box is not listed";

  // The tree's selected row (the tone folder) in the highlight colour, looked for right of the places'
  // blue icons; the sub-folder's row is next.
  long sumY = 0, n = 0;
  int top = 1 << 30, bottom = -1;
  for (int yy = cy + 30; yy < cy + 200; ++yy)
    for (int xx = cx + 66; xx < cx + 118; ++xx) {
      const QRgb c = back.pixel(xx, yy);
      if (qBlue(c) > 180 && qBlue(c) - qRed(c) > 100) sumY += yy, ++n, top = std::min(top, yy), bottom = std::max(bottom, yy);
    }
  ASSERT_GT(n, 20) << "no selected row in the tree";
  const int selectedY = static_cast<int>(sumY / n), rowHeight = bottom - top + 1;
  // Along the row's text, as the names stand indented one step further.
  const POINT from = cellCentre(1), to{cx + 100, selectedY + rowHeight};
  std::vector<std::pair<int, int>> path;
  for (int i = 0; i <= 20; ++i) path.emplace_back(from.x + (to.x - from.x) * i / 20, from.y + (to.y - from.y) * i / 20);
  x.Drag(path, 40);
  QvXWait::Poll([&] { return std::filesystem::exists(tones + "/Box/dots.tne"); }, 5000);
  s.Shot("dropped_on_tree");
  EXPECT_TRUE(std::filesystem::exists(tones + "/Box/dots.tne")) << "the tone dropped on the tree's folder did not move";
  EXPECT_FALSE(std::filesystem::exists(tones + "/dots.tne"));
  s.QuitProgram(program, f, QvPageScreen::AtQuit::kDeclineStoryUnchecked);
}

// File, Import, Import Image: the picture clicked in the list; the dialog's pane shows its thumbnail
// before Open takes it.
TEST_P(ThumbnailJourney, TheImportDialogShowsTheClickedPicturesThumbnail) {
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  // A JPEG in the folder the dialog first opens on, the user's documents: listed after its folders.
  const std::string documents = Home().Documents();
  std::filesystem::create_directories(documents);
  ASSERT_TRUE(thumbsMakePicture(documents + "/wide.jpg", "red"));
  QvProgram program;
  const QvXWindow f = StartProgram(program, {}, 40000);
  ASSERT_GT(f.width, 0);
  QvSettle(x);
  s.OpenMenu(f, QvPageScreen::kFileTitleX, "file_menu");
  for (int i = 0; i < 10; ++i) x.Key(XK_Down);
  x.Key(XK_Right);
  QvSettle(x);
  x.Key(XK_Down);
  s.Shot("import_menu");
  x.Key(XK_Return);
  Window dialog = 0;
  for (int waited = 0; waited < 10000 && !dialog; waited += 50) {
    for (const QvXWindow &t : x.TopLevels())
      if (x.Name(x.Client(t.id)) == "Open") dialog = x.Client(t.id);
    if (!dialog) QvXInput::Pause(50);
  }
  ASSERT_TRUE(dialog) << "no import dialog";
  QvSettle(x);
  const QvXWindow d = x.Geometry(dialog);
  s.Shot("dialog");
  // Rows of 16 pixels from 62 below the dialog's top: "../", the story folder, the picture; the program's
  // settings stay out of the documents folder.
  x.Click(d.x + 60, d.y + 62 + 2 * 16);
  const QvBox preview{d.x + 20, d.y + 300, d.x + 250, d.y + 410};
  auto red = [&](const QImage &shot) {
    int n = 0;
    for (int yy = preview.top; yy <= preview.bottom; ++yy)
      for (int xx = preview.left; xx <= preview.right; ++xx) {
        const QRgb c = shot.pixel(xx, yy);
        n += qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
      }
    return n;
  };
  const QImage shown = s.AwaitShot("picture_clicked", [&](const QImage &shot) { return red(shot) > 1000; });
  EXPECT_GT(red(shown), 1000) << "the pane shows no thumbnail of the clicked picture";
  // Open takes it: the dialog goes and the placement begins, which Escape leaves.
  x.Key(XK_Return);
  QvXWait::Poll([&] { return x.StackIndex(dialog) < 0; }, 10000);
  EXPECT_LT(x.StackIndex(dialog), 0) << "the import dialog stayed";
  QvSettle(x);
  s.Shot("placing");
  x.Key(XK_Escape);
  QvSettle(x);
  s.QuitProgram(program, f, QvPageScreen::AtQuit::kDeclineStoryUnchecked);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ThumbnailJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace
