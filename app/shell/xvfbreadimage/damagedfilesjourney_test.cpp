// Damaged files brought in from outside on a virtual X server onto a story page with panels, ink, a tone
// and balloons: a TIFF cut short and a JPEG cut inside its picture through File, Import, Import Image,
// and a 3D layout cut inside its objects through File, Import's 3D layout. Each is refused with a box that
// says in words which file could not be read and why, and the page stays as it was: the screen shows the
// same page, and File, Quit asks nothing about keeping changes.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <fstream>
#include <string>
#include <vector>

#include "app/3d/z3ddatafile.h"
#include "app/shell/testsupport/storypage.h"
#include "common/file/ucfile.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/xvfbreadimage/readimagejourney.h"

namespace damagedfilesjourney_test {

std::string ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFirst(const std::string &path, const std::string &bytes, size_t length) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(std::min(length, bytes.size())));
}

void Put(std::string &b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(char((v >> (8 * i)) & 0xFF));
}

// A grey TIFF of 600 x 400 as other programs write one, its directory after the pixels.
std::string GreyTiff() {
  constexpr uint32_t w = 600, h = 400, ifd = 8 + w * h;
  std::string b = "II";
  Put(b, 42, 2);
  Put(b, ifd, 4);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) b.push_back(char((x + y) & 0xFF));
  const uint32_t entries[][3] = {{256, 4, w}, {257, 4, h}, {258, 3, 8}, {259, 3, 1},
                                 {262, 3, 1}, {273, 4, 8}, {278, 4, h}, {279, 4, w * h}};
  Put(b, 8, 2);
  for (const auto &e : entries) {
    Put(b, e[0], 2);
    Put(b, e[1], 2);
    Put(b, 1, 4);
    Put(b, e[2], 4);
  }
  Put(b, 0, 4);
  return b;
}

// How many rows the words of the box's message span, right of its icon, under its caption and above its
// button: a line of its words spans some 11 to 14 rows, no words none.
int WordRows(const QImage &shot, const QvXWindow &box) {
  int first = -1, last = -1;
  for (int y = box.y + 24; y < box.y + int(box.height) - 45; ++y) {
    int dark = 0;
    for (int x = box.x + 60; x < box.x + int(box.width) - 10; ++x) dark += QvDark(shot.pixel(x, y));
    if (dark < 2) continue;
    if (first < 0) first = y;
    last = y;
  }
  return first < 0 ? 0 : last - first + 1;
}

class DamagedFilesJourney : public QvReadImageJourney {
 protected:
  DamagedFilesJourney() : QvReadImageJourney("damagedfiles") {}

  // The program's box awaited, saved as the step, the rows its words span measured, and closed with
  // Return; -1, with the failure recorded, when none came or it stayed.
  int Refusal(const std::string &step) {
    QvXInput &x = X();
    const Window box = QvAwaitProgramMessageBox(x, 30000);
    if (!box) {
      Screen().Shot(step + "_nothing");
      ADD_FAILURE() << "no box told of the damaged file";
      return -1;
    }
    QvSettle(x);
    const int rows = WordRows(Screen().Shot(step), x.Geometry(box));
    x.Key(XK_Return);
    QvXWait::Poll([&] { return x.StackIndex(box) < 0; }, 10000);
    if (x.StackIndex(box) >= 0) {
      ADD_FAILURE() << "Return did not close the box";
      return -1;
    }
    QvSettle(x);
    return rows;
  }
};

TEST_P(DamagedFilesJourney, ACutTiffJpegAnd3DLayoutAreRefusedInWordsAndThePageStaysAsItWas) {
  const std::string page = Home().Tmp() + "/story/page.qpg";
  ASSERT_TRUE(QvWriteStoryPage(page, QvStoryLayout(kQvA4Width, kQvA4Height)));
  const std::string tiff = Home().Tmp() + "/cut.tif", jpeg = Home().Tmp() + "/cut.jpg", layout = Home().Tmp() + "/cut.z3d";
  const std::string wholeTiff = GreyTiff();
  WriteFirst(tiff, wholeTiff, wholeTiff.size() / 2);
  {
    // Stripes, so that the picture's data run long and the cut falls inside them.
    QImage picture(1200, 800, QImage::Format_RGB32);
    QPainter paint(&picture);
    for (int y = 0; y < 800; y += 8) paint.fillRect(0, y, 1200, 4, QColor::fromRgb((y * 37) & 0xFF, y & 0xFF, 90));
    paint.end();
    const std::string whole = Home().Tmp() + "/whole.jpg";
    ASSERT_TRUE(picture.save(QString::fromStdString(whole), "JPG", 90));
    const std::string bytes = ReadAll(whole);
    WriteFirst(jpeg, bytes, bytes.size() / 2);
  }
  {
    WriteFactory3DData(UCFilePath((Home().Tmp() + "/3d").c_str()));
    const std::string bytes = ReadAll(Home().Tmp() + "/3d/Room.z3d");
    WriteFirst(layout, bytes, bytes.size() / 2);
  }

  QvProgram program;
  const QvXWindow f = StartProgram(program, {page}, 40000);
  ASSERT_GT(f.width, 0);
  // The page window's left half, where the page opens: the palettes lie over the rest.
  const QvBox shown{f.x + 20, f.y + 90, f.x + int(f.width) / 2, f.y + int(f.height) * 3 / 5};
  QvSettle(X());
  const QImage before = Screen().Shot("story_page");
  ASSERT_GT(QvChanged(before, QImage(before.size(), before.format()), shown), 1000) << "no page showed";
  const struct {
    const char *name;
    std::string path;
    int row;
  } files[] = {{"tiff", tiff, 1}, {"jpeg", jpeg, 1}, {"layout", layout, 3}};
  for (const auto &file : files) {
    SCOPED_TRACE(file.name);
    ASSERT_TRUE(ImportImage(f, file.path, file.row));
    // The file's name, then why: two lines of words at least.
    EXPECT_GE(Refusal(std::string("refused_") + file.name), 18) << "the box holds no words";
    const QImage after = Screen().Shot(std::string("after_") + file.name);
    EXPECT_EQ(QvChanged(before, after, shown), 0) << "the page changed";
  }
  // Nothing came in: the page has no changes to keep.
  Screen().QuitProgram(program, f, QvPageScreen::AtQuit::kNothing);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, DamagedFilesJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace damagedfilesjourney_test
