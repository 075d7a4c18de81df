// The material list's thumbnails kept on disk from outside: two TIFF pictures made by ImageMagick in the
// user's material folder are shown, the program quits, the first picture is replaced by another with its old
// time put back, and after a restart the list still shows the kept thumbnail; the folder's index file
// holds one entry per picture. A picture clicked in the image import dialog shows its thumbnail there.
// Without a window manager and under openbox.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/fileio/thumbnailcache.h"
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
    const POINT items{cx + 127 + 1, cy + 50 + 1};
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

// File, Import, Import Image: the picture clicked in the list; the dialog's pane shows its thumbnail
// before Open takes it.
TEST_P(ThumbnailJourney, TheImportDialogShowsTheClickedPicturesThumbnail) {
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  // A JPEG in the folder the dialog first opens on, the user's documents: listed after its folders.
  const std::string documents = Home().Data() + "/Quillvessel";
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
  // Rows of 16 pixels from 62 below the dialog's top: "../", the story folder, the settings folder, the
  // picture.
  x.Click(d.x + 60, d.y + 62 + 3 * 16);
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
