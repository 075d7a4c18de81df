// A story of three pages exported as EPS from the menu, driven from outside on a virtual X server, without a window
// manager and under openbox: EPS chosen in the format list, the folder and the name typed, pages 2 to 3, OK; the
// progress dialog closes by itself. Ghostscript's rendering of each file is its page at the export size, and its TIFF
// preview, read with libtiff, the page reduced to 72 ppi.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/shell/xvfbstory/inkstory.h"
// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace storyeps_test {

namespace {

namespace fs = std::filesystem;

constexpr int kEpsPages = 3;
constexpr int kEpsWidth = 400, kEpsHeight = 560, kEpsDpi = 100;

// Page n's black band: a height of its own.
UCRect EpsBandOf(int n) { return UCRect(0, 100 * (n - 1) + 40, kEpsWidth, 100 * (n - 1) + 120); }

// The export dialog (430 x 248 dialog units): name, folder, the page-range radio and its two fields, OK.
const QvStartupQuestion kEpsName{"Export Image", "", 430, 248, RECT{60, 7, 253, 19}};
const QvStartupQuestion kEpsFolder{"Export Image", "", 430, 248, RECT{60, 23, 235, 35}};
const QvStartupQuestion kEpsRange{"Export Image", "", 430, 248, RECT{15, 85, 55, 95}};
const QvStartupQuestion kEpsFirst{"Export Image", "", 430, 248, RECT{80, 84, 110, 96}};
const QvStartupQuestion kEpsLast{"Export Image", "", 430, 248, RECT{142, 84, 172, 96}};
const QvStartupQuestion kEpsOk{"Export Image", "OK", 430, 248, RECT{318, 226, 368, 240}};
const QvStartupQuestion kEpsFinished{QvProgramName(), "OK", 0, 0, RECT{}, 0, 1};

std::string EpsBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t EpsWord(const std::string &b, size_t at) {
  if (at + 4 > b.size()) return 0;
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}

// Pixels of the picture that are not the band's page, two pixels at each band edge aside; -1 when the picture is not of
// the size.
int EpsWrongPixels(const QImage &picture, int page, int width, int height, double scale) {
  if (picture.width() != width || picture.height() != height) return -1;
  const UCRect band = EpsBandOf(page);
  const int top = static_cast<int>(band.top * scale), bottom = static_cast<int>(band.bottom * scale);
  int wrong = 0;
  for (int y = 0; y < height; ++y) {
    if (std::abs(y - top) <= 2 || std::abs(y - bottom) <= 2) continue;
    for (int x = 0; x < width; ++x) wrong += (qGray(picture.pixel(x, y)) < 128) != (y >= top && y < bottom);
  }
  return wrong;
}

class StoryEpsJourney : public QvProgramJourney {
 protected:
  StoryEpsJourney() : QvProgramJourney("storyeps") {}

  // Clicks into the dialog's field and types over what it holds.
  void TypeInto(Window dialog, const QvStartupQuestion &field, const std::string &text) {
    const POINT at = QvQuestionButtonCentre(X(), QvShownQuestion{dialog, &field});
    X().Click(at.x, at.y);
    QvSettle(X());
    X().Key(XK_End);
    for (int i = 0; i < 40; ++i) X().Key(XK_BackSpace);
    X().Type(text);
  }
};

TEST_P(StoryEpsJourney, PagesTwoToThreeGoOutAsEpsWithTheirPreviews) {
  const std::string storyPath = Home().Tmp() + "/pier/pier.qst";
  fs::create_directories(Home().Tmp() + "/pier");
  QvSaveInkStory(storyPath, kEpsPages, kEpsWidth, kEpsHeight, kEpsDpi, EpsBandOf);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {storyPath}, 40000);
  ASSERT_GT(f.width, 0);
  s.Shot("story_view");

  const std::string folder = Home().Tmp() + "/eps";
  const Window dialog = s.OpenExportDialog(f, 1, "export_menu", kEpsOk, kEpsFolder, folder);
  ASSERT_TRUE(dialog) << "no export dialog";
  // Past the browse button to the format list, closed: the letter chooses.
  x.Key(XK_Tab);
  x.Key(XK_Tab);
  QvSettle(x);
  x.Type("E");
  QvSettle(x);
  TypeInto(dialog, kEpsName, "pier");
  const POINT range = QvQuestionButtonCentre(x, QvShownQuestion{dialog, &kEpsRange});
  x.Click(range.x, range.y);
  QvSettle(x);
  TypeInto(dialog, kEpsFirst, "2");
  TypeInto(dialog, kEpsLast, "3");
  QvSettle(x);
  s.Shot("eps_dialog");
  ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{dialog, &kEpsOk}));
  const QvShownQuestion done = QvAwaitStartupQuestion(x, 120000);
  s.Shot("exported");
  ASSERT_TRUE(done.window) << "no message at the export's end";
  QvAnswerStartupQuestion(x, QvShownQuestion{done.window, &kEpsFinished});
  QvSettle(x);

  std::vector<std::string> names;
  for (const auto &e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"pier0002.EPS", "pier0003.EPS"}));
  for (int page = 2; page <= 3; ++page) {
    char name[32];
    std::snprintf(name, sizeof name, "pier%04d.EPS", page);
    const std::string path = folder + "/" + name;
    const std::string bytes = EpsBytes(path);
    ASSERT_EQ(EpsWord(bytes, 0), 0xC6D3D0C5u) << name << " is no binary EPS";

    // Ghostscript at the export resolution: the page at its own size.
    const std::string png = Home().Tmp() + "/" + name + ".png";
    const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=pnggray -r" +
                                std::to_string(kEpsDpi) + " -sOutputFile='" + png + "' '" + path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const QImage rendered(png.c_str());
    rendered.save((std::string("storyeps_gs_") + name + ".png").c_str());
    EXPECT_EQ(EpsWrongPixels(rendered, page, kEpsWidth, kEpsHeight, 1.0), 0) << name;

    // The TIFF preview, reduced to 72 ppi.
    const uint32_t offset = EpsWord(bytes, 20), length = EpsWord(bytes, 24);
    ASSERT_TRUE(length > 0 && size_t(offset) + length <= bytes.size()) << name;
    const std::string tiffPath = Home().Tmp() + "/" + name + ".tif";
    std::ofstream(tiffPath, std::ios::binary).write(bytes.data() + offset, length);
    TIFF *tif = TIFFOpen(tiffPath.c_str(), "r");
    ASSERT_TRUE(tif) << name;
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    QImage preview(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
    std::vector<uint32_t> rgba(size_t(w) * h);
    const int read = TIFFReadRGBAImageOriented(tif, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0);
    TIFFClose(tif);
    ASSERT_TRUE(read) << name;
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t px = 0; px < w; ++px) {
        const uint32_t p = rgba[size_t(y) * w + px];
        preview.setPixel(static_cast<int>(px), static_cast<int>(y), qRgb(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p)));
      }
    EXPECT_EQ(EpsWrongPixels(preview, page, kEpsWidth * 72 / kEpsDpi, kEpsHeight * 72 / kEpsDpi, 72.0 / kEpsDpi), 0)
        << name << " preview";
  }
  QuitProgram(program, f);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, StoryEpsJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace

}  // namespace storyeps_test
