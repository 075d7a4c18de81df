// The pen's size set through its option pane, driven from outside on a virtual X server, without a
// window manager and under openbox: the pen chosen by its key, 2 mm typed into the size edit of the
// tool option palette, a stroke dragged across the page, the page saved through the save dialog and the
// program quit. The saved layer's stroke is as wide as the size says, and the pen's preset file keeps
// the size. Each step's screen is saved.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/tools/pentool.h"
#include "platform/ulw/ulfile.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace pensize_test {

// The files below the folder, at any depth.
void filesBelow(const std::string &folder, std::vector<std::string> &out) {
  DIR *d = opendir(folder.c_str());
  if (!d) return;
  while (dirent *e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    if (e->d_type == DT_DIR)
      filesBelow(path, out);
    else
      out.push_back(path);
  }
  closedir(d);
}

// The stroke's width on the layer: across a stroke that runs from left to right, the ink of each column
// summed as coverage, the median over the middle half of the stroke's columns, where the tapers are
// long over. Zero without ink.
double strokeWidth(const QvSavedLayer &layer) {
  int left = layer.width, right = -1;
  for (int y = 0; y < layer.height; ++y)
    for (int x = 0; x < layer.width; ++x)
      if (layer.Ink(x, y) > 0) left = std::min(left, x), right = std::max(right, x);
  if (right < left) return 0;
  std::vector<double> widths;
  for (int x = left + (right - left) / 4; x <= right - (right - left) / 4; ++x) {
    double sum = 0;
    for (int y = 0; y < layer.height; ++y) sum += layer.Ink(x, y) / 255.0;
    widths.push_back(sum);
  }
  std::sort(widths.begin(), widths.end());
  return widths[widths.size() / 2];
}

class PenSize : public QvProgramJourney {
 protected:
  PenSize() : QvProgramJourney("pensize") {}
};

// The size edit of the pen's general pane: below the stroke preview, the first white box between the
// pane's labels and its size preview; its middle, or none.
bool findSizeEdit(const QImage &shot, const QvXWindow &palette, int &x, int &y) {
  bool inPreview = false, belowPreview = false;
  for (int row = palette.y + 20; row < palette.y + palette.height; ++row) {
    int run = 0, end = -1;
    for (int col = palette.x + 100; col < palette.x + 215 && end < 0; ++col) {
      run = QvWhite(shot.pixel(col, row)) ? run + 1 : 0;
      if (run >= 40) end = col;
    }
    if (end >= 0 && belowPreview) {
      x = end - run / 2;
      y = row + 8;
      return true;
    }
    if (end >= 0) inPreview = true;
    else if (inPreview) belowPreview = true;
  }
  return false;
}

TEST_P(PenSize, TwoMillimetresTypedIntoThePaneDrawATwoMillimetreStrokeAndStayInThePreset) {
  const std::string saved = Home().Tmp() + "/pensize/pensize.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {}, 40000);
    ASSERT_GT(f.width, 0);
    const QvBox paper = FindPaper(f);
    ASSERT_GT(paper.Width(), 0);

    const int cy = (paper.top + paper.bottom) / 2;
    x.Move((paper.left + paper.right) / 2, cy);
    // The key passes along the pen family; the palette's title names the tool it came to.
    const Window options = x.AwaitByName("options");
    ASSERT_TRUE(options) << "no tool option palette";
    for (int presses = 0; presses < 6 && x.Name(options).rfind("Pen ", 0) != 0; ++presses) {
      const std::string before = x.Name(options);
      x.Key(XK_p);
      QvXWait::Poll([&] { return x.Name(options) != before; }, 3000);
    }
    ASSERT_EQ(x.Name(options).rfind("Pen ", 0), 0u) << x.Name(options);
    const QvXWindow palette = x.Geometry(options);

    // The size edit takes the keyboard by a click; its text is cleared and the size typed. The palette
    // shows the pen's panes some time after its title names the pen.
    int editX = 0, editY = 0;
    s.AwaitShot("pen_options", [&](const QImage &shot) { return findSizeEdit(shot, palette, editX, editY); });
    ASSERT_TRUE(findSizeEdit(s.Last(), palette, editX, editY)) << "no size edit in the palette";
    x.Click(editX, editY);
    QvSettle(x);
    x.Key(XK_End);
    for (int i = 0; i < 12; ++i) x.Key(XK_BackSpace);
    x.Type("2");
    QvSettle(x);
    s.Shot("size_typed");

    const QImage blank = s.Shot("before_stroke");
    const int x0 = paper.left + paper.Width() / 5, x1 = paper.right - paper.Width() / 5;
    std::vector<std::pair<int, int>> points;
    for (int i = 0; i <= 40; ++i) points.emplace_back(x0 + (x1 - x0) * i / 40, cy);
    const QvBox stroke{x0 - 8, cy - 40, x1 + 8, cy + 40};
    x.Drag(points, 20);
    EXPECT_TRUE(s.AwaitChange(blank, stroke, 40)) << "the stroke did not show";
    s.Shot("stroke");

    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.QuitProgram(program, f);
  }

  const std::vector<QvSavedLayer> layers = QvSavedLayers(saved, true);
  const QvSavedLayer *drawn = nullptr;
  for (const QvSavedLayer &layer : layers)
    if (!drawn || layer.drawn > drawn->drawn) drawn = &layer;
  ASSERT_TRUE(drawn && drawn->drawn > 0) << "the saved page's layers hold no stroke";
  ASSERT_GT(drawn->resolution, 0);
  const double expected = 2.0 * drawn->resolution / 25.4;
  EXPECT_NEAR(strokeWidth(*drawn), expected, 1.0) << "at " << drawn->resolution << " pixels per inch";

  // Written when the program closed: the pen's preset holds the size.
  std::vector<std::string> files;
  filesBelow(Home().Root(), files);
  std::vector<double> sizes;
  for (const std::string &path : files) {
    if (path.find("/PenTool/") == std::string::npos || path.size() < 4 || path.substr(path.size() - 4) != ".tpf") continue;
    CPenToolParam pen;
    // The program's paths are in its own code page; the folder names are not all ASCII.
    std::string own;
    ASSERT_TRUE(ulPathFromNative(path.c_str(), own)) << path;
    UCFilePath file(own.c_str());
    if (pen.LoadFile(file) == 1) sizes.push_back(pen.m_general.m_size.GetAs(2));
  }
  ASSERT_FALSE(sizes.empty()) << "no pen preset after closing";
  EXPECT_NE(std::find_if(sizes.begin(), sizes.end(), [](double mm) { return std::abs(mm - 2.0) < 1e-6; }), sizes.end())
      << "no pen preset holds 2 mm";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PenSize, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox), QvJourneyName);

}  // namespace pensize_test
