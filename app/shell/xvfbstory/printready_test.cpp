// A story of three pages in its imposition view, exported print-ready from the menu, driven from outside
// on a virtual X server, without a window manager and under openbox: the folder typed in the dialog and the
// format chosen in its format box, the progress dialog closing by itself, and in the job folder every page
// as a file of that format (a 600-dpi TIFF, read with libtiff, or EPS), and the text summary naming each file.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/shell/userenvironment.h"
#include "app/shell/xvfbstory/inkstory.h"
#include "common/pref/ucregkey.h"
// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace printready_test {

namespace {

namespace fs = std::filesystem;

constexpr int kReadyPages = 3;
constexpr int kReadyWidth = 400, kReadyHeight = 560;

// Three pages at 100 dpi, each white with a black band, saved to open in the imposition view.
void SaveReadyStory(const std::string &storyPath) {
  QvSaveInkStory(storyPath, kReadyPages, kReadyWidth, kReadyHeight, 100,
                 [](int n) { return UCRect(0, 100 * (n - 1), kReadyWidth, 100 * (n - 1) + 80); }, 1);
}

// Monochrome pages, as a person who chose the monochrome rule before left it.
void RememberMonochromeRule() {
  CUserEnvironment env;
  env.Init(7);
  UCRegKey key;
  ASSERT_TRUE(key.Open(env.GetPreferenceFolder(), "Data\\WriteSettingsNCP", UCRegKey::kWrite));
  key.SetValue(static_cast<uint32_t>(0), "WriteNCPSettingsColorMode");
  key.Close();
}

struct ReadyTiff {
  int width = 0, height = 0, dark = -1;
  float resolution = 0;
};

ReadyTiff ReadReadyTiff(const std::string &path) {
  ReadyTiff out;
  TIFF *tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return out;
  uint32_t w = 0, h = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetField(tif, TIFFTAG_XRESOLUTION, &out.resolution);
  std::vector<uint32_t> rgba(size_t(w) * h);
  if (TIFFReadRGBAImageOriented(tif, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0)) {
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.dark = 0;
    for (uint32_t p : rgba) out.dark += TIFFGetG(p) < 128;
  }
  TIFFClose(tif);
  return out;
}

const QvStartupQuestion kReadyFinished{QvProgramName(), "OK", 0, 0, RECT{}, 0, 1};

class PrintReadyJourney : public QvProgramJourney {
 protected:
  PrintReadyJourney() : QvProgramJourney("printready") {}

  // The three-page story opened, exported print-ready into the folder in the format, and the message at
  // the export's end answered; false, with the failure recorded, when a step did not come.
  bool ExportStory(QvProgram &program, QvXWindow &f, const std::string &folder, const std::string &format) {
    const std::string storyPath = Home().Tmp() + "/quay/quay.qst";
    fs::create_directories(Home().Tmp() + "/quay");
    SaveReadyStory(storyPath);
    RememberMonochromeRule();
    QvXInput &x = X();
    QvPageScreen &s = Screen();
    f = StartProgram(program, {storyPath}, 40000);
    if (f.width <= 0) {
      ADD_FAILURE() << "the program did not start";
      return false;
    }
    s.Shot("imposition_view");
    if (!s.AnswerPrintReadyDialog(f, folder, format)) {
      ADD_FAILURE() << "no print-ready dialog";
      return false;
    }
    const QvShownQuestion done = QvAwaitStartupQuestion(x, 180000);
    s.Shot("exported");
    if (!done.window) {
      ADD_FAILURE() << "no message at the export's end";
      return false;
    }
    QvAnswerStartupQuestion(x, QvShownQuestion{done.window, &kReadyFinished});
    QvSettle(x);
    return true;
  }
};

TEST_P(PrintReadyJourney, EveryPageGoesOutAt600DpiWithItsSummary) {
  QvProgram program;
  QvXWindow f;
  const std::string folder = Home().Tmp() + "/press";
  ASSERT_TRUE(ExportStory(program, f, folder, "TIF"));

  // The job folder takes the base name, "Picture" when none was given; monochrome pages at 600 dpi, each
  // with its band.
  const std::string job = folder + "/Picture";
  for (int page = 1; page <= kReadyPages; ++page) {
    char name[32];
    std::snprintf(name, sizeof name, "Picture%04d.TIF", page);
    const ReadyTiff read = ReadReadyTiff(job + "/" + name);
    EXPECT_FLOAT_EQ(read.resolution, 600.0f) << name;
    ASSERT_GT(read.width, 0) << name;
    EXPECT_GT(read.dark, 0) << name << " lost its band";
    EXPECT_LT(read.dark, read.width * read.height / 4) << name << " is not its page";
  }
  std::ifstream in(job + "/Picture.txt", std::ios::binary);
  const std::string summary((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(summary.find("Width: 18.2 cm"), std::string::npos) << summary;
  for (const char *file : {"Picture0001.TIF", "Picture0002.TIF", "Picture0003.TIF"})
    EXPECT_NE(summary.find(file), std::string::npos) << file << " missing from:\n" << summary;
  QuitProgram(program, f);
}

// EPS chosen in the format box: every page goes out as an EPS file, and the summary names those files.
TEST_P(PrintReadyJourney, ThePagesGoOutInTheFormatTheBoxShows) {
  QvProgram program;
  QvXWindow f;
  const std::string folder = Home().Tmp() + "/press";
  ASSERT_TRUE(ExportStory(program, f, folder, "EPS"));
  QuitProgram(program, f);

  const std::string job = folder + "/Picture";
  std::vector<std::string> names;
  for (const auto &e : fs::directory_iterator(job)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Picture.txt", "Picture0001.EPS", "Picture0002.EPS", "Picture0003.EPS"}));
  for (int page = 1; page <= kReadyPages; ++page) {
    char name[32];
    std::snprintf(name, sizeof name, "Picture%04d.EPS", page);
    std::ifstream in(job + "/" + name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A binary EPS: its header's mark, then where its PostScript starts.
    const auto word = [&](size_t at) {
      uint32_t v = 0;
      for (int i = 3; i >= 0 && at + 4 <= bytes.size(); --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
      return v;
    };
    ASSERT_EQ(word(0), 0xC6D3D0C5u) << name << " is no binary EPS";
    EXPECT_EQ(bytes.compare(word(4), 10, "%!PS-Adobe"), 0) << name << " holds no PostScript";
  }
  std::ifstream in(job + "/Picture.txt", std::ios::binary);
  const std::string summary((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char *file : {"Picture0001.EPS", "Picture0002.EPS", "Picture0003.EPS"})
    EXPECT_NE(summary.find(file), std::string::npos) << file << " missing from:\n" << summary;
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PrintReadyJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace

}  // namespace printready_test
