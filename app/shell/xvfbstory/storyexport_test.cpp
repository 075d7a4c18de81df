// A story of twelve pages exported as grey TIFF from the menu, driven from outside on a virtual X server,
// without a window manager and under openbox: the progress dialog shows its three jobs, Pause and Resume
// are clicked, and every file read with libtiff is its page at the export size. A second export cancelled
// while paused leaves no partial file behind, and one that misses a page file says so.
#include <gtest/gtest.h>

#include <fstream>
#include <tiffio.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/userenvironment.h"
#include "app/shell/xvfbstory/inkstory.h"
#include "common/pref/ucregkey.h"
// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace storyexport_test {

namespace {

namespace fs = std::filesystem;

constexpr int kPages = 12;
constexpr int kWidth = 800, kHeight = 1120;

// Page n's black square: a place of its own on the page.
UCRect InkOf(int n) {
  const int x = 40 + (n * 53) % (kWidth - 240), y = 40 + (n * 89) % (kHeight - 240);
  return UCRect(x, y, x + 160, y + 160);
}

// Twelve pages at 200 dpi, each white with its black square.
void SaveStory(const std::string &storyPath) { QvSaveInkStory(storyPath, kPages, kWidth, kHeight, 200, InkOf); }

// The export dialog's output details remembered as grey, as a person who chose grey before left them.
void RememberGreyExport() {
  CUserEnvironment env;
  env.Init(7);
  UCRegKey key;
  ASSERT_TRUE(key.Open(env.GetPreferenceFolder(), "Data\\WriteSettingsForDlg", UCRegKey::kWrite));
  key.SetValue(static_cast<int32_t>(1), "_DetailsColor");
  key.Close();
}

struct ReadTiff {
  int width = 0, height = 0;
  // Pixels that are not their page's: dark outside the square or light inside it.
  int wrong = -1;
};

ReadTiff ReadPage(const std::string &path, int page) {
  ReadTiff out;
  TIFF *tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return out;
  uint32_t w = 0, h = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  std::vector<uint32_t> rgba(size_t(w) * h);
  if (TIFFReadRGBAImageOriented(tif, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0)) {
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.wrong = 0;
    const UCRect ink = InkOf(page);
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x) {
        const bool dark = TIFFGetG(rgba[size_t(y) * w + x]) < 128;
        out.wrong += dark != (x >= ink.left && x < ink.right && y >= ink.top && y < ink.bottom);
      }
  }
  TIFFClose(tif);
  return out;
}

std::vector<std::string> FilesIn(const std::string &folder) {
  std::vector<std::string> out;
  if (fs::exists(folder))
    for (const auto &e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// The progress dialog (260 x 132 dialog units).
const QvStartupQuestion kPause{"Exporting", "Pause", 260, 132, RECT{148, 112, 198, 126}};
const QvStartupQuestion kCancel{"Exporting", "Cancel", 260, 132, RECT{203, 112, 253, 126}};
const QvStartupQuestion kFinished{QvProgramName(), "OK", 0, 0, RECT{}, 0, 1};

class StoryExport : public QvProgramJourney {
 protected:
  StoryExport() : QvProgramJourney("storyexport") {}

  // File, Export, Export Image by Pixels into the folder as TIFF: the progress dialog it brings, or 0.
  Window StartExport(const QvXWindow &frame, const std::string &folder) {
    if (!Screen().AnswerExportDialog(frame, folder)) return 0;
    return X().AwaitByName(kPause.name);
  }

  // Clicks Pause and waits until the jobs took it: Cancel, disabled until then, comes alive.
  bool Pause(Window progress, const std::string &step) {
    QvXInput &x = X();
    const POINT c = QvQuestionButtonCentre(x, QvShownQuestion{progress, &kCancel});
    const QvBox cancel{c.x - 20, c.y - 5, c.x + 20, c.y + 5};
    // Not settled first: the progress moves until the pause, and the jobs may end while the screen is
    // waited for.
    const QImage before = x.Screen();
    const POINT p = QvQuestionButtonCentre(x, QvShownQuestion{progress, &kPause});
    x.Click(p.x, p.y);
    const QImage &after =
        Screen().AwaitShot(step, [&](const QImage &shot) { return QvChanged(before, shot, cancel) > 20; }, 30000);
    return QvChanged(before, after, cancel) > 20;
  }

  // Off the button's centre by `dx`: a second click where the first one was reads as a double click.
  void Click(Window progress, const QvStartupQuestion &button, int dx = 0) {
    const POINT p = QvQuestionButtonCentre(X(), QvShownQuestion{progress, &button});
    X().Click(p.x + dx, p.y);
  }
};

TEST_P(StoryExport, ThreeJobsPauseResumeAndWriteEveryPageACancelLeavesNoPartialFile) {
  const std::string storyPath = Home().Tmp() + "/harbour/harbour.qst";
  fs::create_directories(Home().Tmp() + "/harbour");
  SaveStory(storyPath);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  RememberGreyExport();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {storyPath}, 40000);
  ASSERT_GT(f.width, 0);
  s.Shot("story_view");

  const std::string folder = Home().Tmp() + "/exported";
  const Window progress = StartExport(f, folder);
  ASSERT_TRUE(progress) << "no progress dialog";
  QvXWait::Poll([&] { return x.Geometry(progress).width > 0; }, 5000);
  ASSERT_TRUE(Pause(progress, "paused")) << "the jobs never paused";
  s.Shot("three_jobs");
  const std::vector<std::string> whilePaused = FilesIn(folder);
  EXPECT_LT(whilePaused.size(), size_t(kPages)) << "the export ended before its pause";
  Click(progress, kPause, 15);
  const QvShownQuestion done = QvAwaitStartupQuestion(x, 120000);
  s.Shot("exported");
  ASSERT_TRUE(done.window) << "no message at the export's end";
  const QvXWindow finishedBox = x.Geometry(done.window);
  QvAnswerStartupQuestion(x, QvShownQuestion{done.window, &kFinished});
  QvSettle(x);

  const std::vector<std::string> files = FilesIn(folder);
  ASSERT_EQ(files.size(), size_t(kPages));
  for (int page = 1; page <= kPages; ++page) {
    char name[32];
    std::snprintf(name, sizeof name, "harbour%04d.tif", page);
    const ReadTiff read = ReadPage(folder + "/" + name, page);
    EXPECT_EQ(read.width, kWidth) << name;
    EXPECT_EQ(read.height, kHeight) << name;
    EXPECT_EQ(read.wrong, 0) << name;
  }

  // Paused, then cancelled: what was written is whole and nothing else is left.
  const std::string cancelled = Home().Tmp() + "/cancelled";
  const Window again = StartExport(f, cancelled);
  ASSERT_TRUE(again) << "no progress dialog the second time";
  ASSERT_TRUE(Pause(again, "paused_again")) << "the jobs never paused";
  Click(again, kCancel);
  ASSERT_TRUE(QvXWait::Poll([&] { return x.StackIndex(again) < 0; }, 20000)) << "the cancelled dialog stayed";
  s.Shot("cancelled");
  EXPECT_FALSE(QvFindStartupQuestion(x).window) << "a cancelled export told of its end";
  const std::vector<std::string> left = FilesIn(cancelled);
  EXPECT_LT(left.size(), size_t(kPages));
  for (const std::string &name : left) {
    const int page = std::atoi(name.substr(std::string("harbour").size(), 4).c_str());
    const ReadTiff read = ReadPage(cancelled + "/" + name, page);
    EXPECT_EQ(read.wrong, 0) << name << " is not a whole page";
  }

  // A page file damaged: the other pages go out and the person is told not every page did.
  for (const auto &e : fs::directory_iterator(Home().Tmp() + "/harbour/page5"))
    if (e.path().extension() == ".qpg") std::ofstream(e.path(), std::ios::binary | std::ios::trunc) << "not a page";
  const std::string short_ = Home().Tmp() + "/short";
  ASSERT_TRUE(StartExport(f, short_)) << "no progress dialog the third time";
  const QvShownQuestion told = QvAwaitStartupQuestion(x, 120000);
  s.Shot("not_every_page");
  ASSERT_TRUE(told.window) << "no message at the end of an export that missed a page";
  const QvXWindow toldBox = x.Geometry(told.window);
  EXPECT_TRUE(toldBox.width != finishedBox.width || toldBox.height != finishedBox.height)
      << "the export that missed a page told of its end as of a whole one";
  QvAnswerStartupQuestion(x, QvShownQuestion{told.window, &kFinished});
  QvSettle(x);
  // A failed page ends its job (pages 5 to 8 of the three jobs); the jobs that did not meet it write
  // every page.
  const std::vector<std::string> shortFiles = FilesIn(short_);
  for (int page = 1; page <= kPages; ++page) {
    char name[32];
    std::snprintf(name, sizeof name, "harbour%04d.tif", page);
    if (page < 5 || page > 8) {
      EXPECT_EQ(std::count(shortFiles.begin(), shortFiles.end(), name), 1) << name;
    }
  }
  EXPECT_EQ(std::count(shortFiles.begin(), shortFiles.end(), "harbour0005.tif"), 0);
  QuitProgram(program, f);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, StoryExport, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace

}  // namespace storyexport_test
