// The pen's size set with the popup slider beside its field, driven from outside on a virtual X server,
// without a window manager and under openbox: a click on the slider button opens the slider beside it,
// Page Up raises the size and Escape closes it; opened again, its thumb is dragged up and a click on the
// status bar closes it. The stroke then drawn is saved as wide as the pen's preset says, well
// past the size it started at. Each step's screen is saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/tools/pentool.h"
#include "platform/ulw/ulfile.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace slidersize_test {

class SliderSize : public QvProgramJourney {
 protected:
  SliderSize() : QvProgramJourney("slidersize") {}

  // The popup slider: a small top-level window, taller than wide, that was not there before.
  QvXWindow FindSlider(const std::vector<QvXWindow> &before) {
    for (const QvXWindow &w : X().TopLevels()) {
      const bool old = std::any_of(before.begin(), before.end(), [&](const QvXWindow &b) { return b.id == w.id; });
      if (!old && w.width >= 20 && w.width <= 60 && w.height >= 70 && w.height <= 110) return w;
    }
    return QvXWindow{};
  }
  QvXWindow AwaitSlider(const std::vector<QvXWindow> &before) {
    QvXWindow found{};
    QvXWait::Poll([&] { return (found = FindSlider(before)).id != 0; }, 5000);
    return found;
  }
  bool AwaitGone(Window slider) {
    return QvXWait::Poll(
        [&] {
          const std::vector<QvXWindow> tops = X().TopLevels();
          return std::none_of(tops.begin(), tops.end(), [&](const QvXWindow &w) { return w.id == slider; });
        },
        5000);
  }
};

// The sizes the pen's preset files hold, in millimetres.
std::vector<double> PresetSizes(const std::string &root) {
  std::vector<std::string> files;
  QvFilesBelow(root, files);
  std::vector<double> sizes;
  for (const std::string &path : files) {
    if (path.find("/PenTool/") == std::string::npos || path.size() < 4 || path.substr(path.size() - 4) != ".tpf") continue;
    CPenToolParam pen;
    std::string own;
    if (!ulPathFromNative(path.c_str(), own)) continue;
    UCFilePath file(own.c_str());
    if (pen.LoadFile(file) == 1) sizes.push_back(pen.m_general.m_size.GetAs(2));
  }
  return sizes;
}

TEST_P(SliderSize, ASizeSetWithTheSliderDrawsAStrokeOfThatWidth) {
  const std::string saved = Home().Tmp() + "/slidersize/slidersize.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QV_START_ON_PAPER(program, f, paper);
    const Window options = ChooseToolOnPaper(paper, "p", "Pen ");
    ASSERT_TRUE(options);
    const QvXWindow palette = x.Geometry(options);
    s.AwaitShot("pen_options", [&](const QImage &shot) { return !QvPenFields(shot, palette).empty(); });
    const std::vector<QvField> fields = QvPenFields(s.Last(), palette);
    ASSERT_FALSE(fields.empty()) << "no size edit in the palette";
    const QvField size = fields[0];
    // The slider's button: a square of the field's height just right of its frame.
    const int bx = size.right + 3 + size.height / 2, by = size.y;
    const QvBox button{size.right + 2, size.y - size.height / 2 - 1, size.right + 4 + size.height, size.y + size.height / 2 + 1};

    // The stroke, drawn once the slider has closed, across the paper's lower part.
    const int x0 = paper.left + paper.Width() / 5, x1 = paper.right - paper.Width() / 5;
    const auto stroke = [&](int y, const char *step) {
      const QImage blank = s.Shot(std::string("before_") + step);
      std::vector<std::pair<int, int>> points;
      for (int i = 0; i <= 40; ++i) points.emplace_back(x0 + (x1 - x0) * i / 40, y);
      x.Drag(points, 20);
      EXPECT_TRUE(s.AwaitChange(blank, QvBox{x0 - 8, y - 40, x1 + 8, y + 40}, 40)) << step << " did not show";
      // The stroke ends once the program has taken the release: the next press is another gesture.
      s.Settle();
      s.Shot(step);
    };
    const int lower = paper.bottom - paper.Height() / 4;

    // Opened by a click, moved by Page Up, closed by Escape.
    std::vector<QvXWindow> tops = x.TopLevels();
    x.Click(bx, by);
    QvXWindow slider = AwaitSlider(tops);
    s.Shot("slider_open");
    ASSERT_TRUE(slider.id) << "the click opened no slider";
    EXPECT_TRUE(slider.x >= button.right || slider.x + slider.width <= button.left)
        << "the slider at " << slider.x << "-" << slider.x + slider.width << " covers its button at " << button.left
        << "-" << button.right;
    const QImage shown = s.Shot("slider_before_keys");
    for (int i = 0; i < 2; ++i) x.Key(XK_Page_Up);
    EXPECT_TRUE(s.AwaitChange(shown, QvBox{size.left, size.y - size.height / 2, size.right, size.y + size.height / 2}, 3))
        << "the size field did not follow the slider";
    s.Shot("slider_keys");
    x.Key(XK_Escape);
    EXPECT_TRUE(AwaitGone(slider.id)) << "Escape left the slider open";
    s.Shot("slider_escaped");

    // Opened again, its thumb dragged up; a click elsewhere closes it.
    tops = x.TopLevels();
    x.Click(bx, by);
    slider = AwaitSlider(tops);
    ASSERT_TRUE(slider.id) << "the second click opened no slider";
    s.Shot("slider_again");
    const QImage again = s.Shot("slider_before_drag");
    // The thumb stands under the pointer's row; the track runs down the slider's left part.
    const int tx = slider.x + 10, ty = std::clamp(by, slider.y + 12, slider.y + slider.height - 10);
    std::vector<std::pair<int, int>> up;
    for (int i = 0; i <= 8; ++i) up.emplace_back(tx, std::max(slider.y + 8, ty - i));
    x.Drag(up, 20);
    EXPECT_TRUE(s.AwaitChange(again, QvBox{size.left, size.y - size.height / 2, size.right, size.y + size.height / 2}, 3))
        << "the drag did not move the size";
    s.Shot("slider_dragged");
    // Elsewhere: the main window's status bar, where a click does nothing else.
    x.Click(f.x + f.width / 2, f.y + f.height - 6);
    EXPECT_TRUE(AwaitGone(slider.id)) << "a click elsewhere left the slider open";
    QvSettle(x);
    s.Shot("slider_closed");

    stroke(lower, "stroke");
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.QuitProgram(program, f);
  }
  const std::vector<double> sizes = PresetSizes(Home().Root());
  ASSERT_FALSE(sizes.empty()) << "no pen preset after closing";
  const double mm = *std::max_element(sizes.begin(), sizes.end());

  const std::vector<QvSavedLayer> layers = QvSavedLayers(saved, true);
  const QvSavedLayer *drawn = QvMostDrawn(layers);
  ASSERT_TRUE(drawn) << "the saved page's layers hold no stroke";
  ASSERT_GT(drawn->resolution, 0);
  // A fresh home's pen starts at 0.5 mm (its field shows it in the first shots); the slider took it
  // past 1.5 mm, and the stroke is as wide as the preset says.
  EXPECT_GT(mm, 1.5) << "the slider did not reach the pen";
  EXPECT_NEAR(QvStrokeWidth(*drawn), mm * drawn->resolution / 25.4, 1.5)
      << mm << " mm at " << drawn->resolution << " pixels per inch";
}

// A zoom typed into the navigator and left with Tab is the page's zoom, as Return would make it.
TEST_P(SliderSize, AZoomTypedIntoTheNavigatorAndLeftWithTabApplies) {
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QV_START_ON_PAPER(program, f, paper);
  const Window navigator = x.AwaitByName("Navigator");
  ASSERT_TRUE(navigator) << "no navigator";
  const QvXWindow nav = x.Geometry(navigator);
  const std::vector<QvField> zoom = QvWhiteBoxes(s.Shot("navigator"), nav.x + 30, nav.x + 100, nav.y + 15, nav.y + 45, 20);
  ASSERT_FALSE(zoom.empty()) << "no zoom field in the navigator";
  x.Click(zoom[0].right - 3, zoom[0].y);
  QvSettle(x);
  x.Key(XK_a, {XK_Control_L});
  x.Type("40");
  const QImage typed = s.Shot("zoom_typed");
  const QvBox page{paper.left - 3, paper.top - 3, paper.right + 3, paper.bottom + 3};
  EXPECT_FALSE(s.AwaitChange(typed, page, 10, 600)) << "typing alone changed the page";
  x.Key(XK_Tab);
  EXPECT_TRUE(s.AwaitChange(typed, page, 200)) << "the zoom left with Tab did not apply";
  s.Shot("zoom_tabbed");
  // The paper is larger now: its top left corner moved out.
  const QvBox larger = FindPaper(f);
  EXPECT_GT(larger.Width(), paper.Width() * 5 / 4) << paper.Width() << " then " << larger.Width();
  s.QuitProgram(program, f);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, SliderSize, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace slidersize_test
