// The pen's size set through its option pane, driven from outside on a virtual X server, without a
// window manager and under openbox: the pen chosen by its key, 2 mm typed into the size edit of the
// tool option palette, a stroke dragged across the page, the page saved through the save dialog and the
// program quit. The saved layer's stroke is as wide as the size says, and the pen's preset file keeps
// the size. Each step's screen is saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/tools/pentool.h"
#include "platform/ulw/ulfile.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace pensize_test {

class PenSize : public QvProgramJourney {
 protected:
  PenSize() : QvProgramJourney("pensize") {}
};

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
    const Window options = x.AwaitByName("options");
    ASSERT_TRUE(options) << "no tool option palette";
    ASSERT_TRUE(ChooseTool(options, "p", "Pen ", (paper.left + paper.right) / 2, cy)) << x.Name(options);
    const QvXWindow palette = x.Geometry(options);

    // The size edit takes the keyboard by a click; its text is cleared and the size typed. The palette
    // shows the pen's panes some time after its title names the pen.
    s.AwaitShot("pen_options", [&](const QImage &shot) { return !QvPenFields(shot, palette).empty(); });
    const std::vector<QvField> fields = QvPenFields(s.Last(), palette);
    ASSERT_FALSE(fields.empty()) << "no size edit in the palette";
    x.Click((fields[0].left + fields[0].right) / 2, fields[0].y);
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
  const QvSavedLayer *drawn = QvMostDrawn(layers);
  ASSERT_TRUE(drawn) << "the saved page's layers hold no stroke";
  ASSERT_GT(drawn->resolution, 0);
  const double expected = 2.0 * drawn->resolution / 25.4;
  EXPECT_NEAR(QvStrokeWidth(*drawn), expected, 1.0) << "at " << drawn->resolution << " pixels per inch";

  // Written when the program closed: the pen's preset holds the size.
  std::vector<std::string> files;
  QvFilesBelow(Home().Root(), files);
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
