// The palettes of a first start seen from outside on a virtual X server, without a window manager and
// under openbox: the property palette's tab row ends in its layer tab drawn whole inside the palette,
// and no palette covers the main window's status bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace palettefit_test {

class PaletteFit : public QvProgramJourney {
 protected:
  PaletteFit() : QvProgramJourney("palettefit") {}
};

bool Dark(QRgb c) { return qGray(c) < 128; }

// The palettes the first start shows, by their titles, with their places.
std::vector<std::pair<std::string, QvXWindow>> ShownPalettes(QvXInput &x) {
  std::vector<std::pair<std::string, QvXWindow>> out;
  for (const char *name : {"Properties", "Material", "Colour", "Layers", "Navigator", "History", "Pen options"}) {
    const Window w = x.FindByName(name);
    if (w && x.StackIndex(w) >= 0) out.emplace_back(name, x.Geometry(w));
  }
  return out;
}

// The top row of the status bar: above it, up the frame's left column, the document area's grey.
int StatusBarTop(const QImage &shot, const QvXWindow &frame) {
  const int x = frame.x + 40;
  int y = frame.y + frame.height - 3;
  while (y > frame.y && qGray(shot.pixel(x, y)) > 200) --y;
  return y + 1;
}

TEST_P(PaletteFit, TheFirstLayoutShowsWholeTabsAndLeavesTheStatusBarUncovered) {
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  QvXWindow f;
  ASSERT_GT(StartOnPaper(program, f).Width(), 0);
  const QImage &first = s.Shot("first");

  // The layer tab, the lower strip's last, ends 6 pixels inside the palette's client: its right side
  // is a dark upright line a few pixels left of the palette's border, down the tab row.
  const Window properties = x.AwaitByName("Properties");
  ASSERT_TRUE(properties) << "no property palette";
  const QvXWindow p = x.Geometry(properties);
  int side = 0;
  for (int px = p.x + p.width - 16; px < p.x + p.width - 6; ++px) {
    int longest = 0, now = 0;
    for (int y = p.y + 20; y < p.y + 44; ++y) {
      now = Dark(first.pixel(px, y)) ? now + 1 : 0;
      longest = std::max(longest, now);
    }
    side = std::max(side, longest);
  }
  EXPECT_GE(side, 10) << "the layer tab runs past the property palette's edge";

  const int status = StatusBarTop(first, f);
  EXPECT_GT(status, f.y + f.height - 40) << "no status bar at the frame's bottom";
  for (const auto &[name, g] : ShownPalettes(x))
    EXPECT_LE(g.y + g.height, status) << name << " covers the status bar";
  QuitProgram(program, f);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PaletteFit, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace palettefit_test
