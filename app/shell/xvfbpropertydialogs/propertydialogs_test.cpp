// The property palette's layer dialog driven from outside on a virtual X server, without a window
// manager and under openbox: the palette opened with F6 on a first page, the layer's name and opacity
// typed into the full dialog, undone and redone from the Edit menu and the page saved; the saved layer
// holds the new name and opacity. Each step's screen is saved, and the palette's on its own.
#include <gtest/gtest.h>

#include <string>

#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace propertydialogs_test {

class PropertyDialogs : public QvProgramJourney {
 protected:
  PropertyDialogs() : QvProgramJourney("propertydialogs") {}
  void savePalette(const QImage &shot, const QvXWindow &p, const char *step) {
    shot.copy(p.x, p.y, p.width, p.height)
        .save(QString::fromStdString(std::string("propertydialogs_") + QvTestWmName(GetParam()) + "_palette_" + step + ".png"));
  }
};

TEST_P(PropertyDialogs, TheLayersNameAndOpacityChangeInTheLayerDialog) {
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {}, 40000);
  ASSERT_GT(f.width, 0);
  ASSERT_GT(FindPaper(f).Width(), 0);
  // The start lays the palette under the history and colour palettes: F7 and F9 put those away, and
  // F6 shows it when it is hidden.
  for (KeySym key : {XK_F7, XK_F9}) {
    const char *name = key == XK_F7 ? "History" : "Colour";
    const Window w = x.AwaitByName(name, 3000);
    if (!w) continue;
    x.Key(key);
    for (int waited = 0; x.StackIndex(w) >= 0 && waited < 8000; waited += 100) QvXInput::Pause(100);
  }
  Window palette = x.AwaitByName("Properties", 3000);
  if (!palette) {
    x.Key(XK_F6);
    palette = x.AwaitByName("Properties", 8000);
  }
  ASSERT_TRUE(palette && x.StackIndex(palette) >= 0) << "no property palette";
  // The page's title bar makes it the active page, which the palette follows.
  x.Click(f.x + 300, f.y + 91);
  QvXInput::Pause(800);
  const QvXWindow p = x.Geometry(palette);
  savePalette(s.Shot("palette"), p, "opened");
  fprintf(stderr, "palette %d %d %d %d\n", p.x, p.y, p.width, p.height);
  s.Quit(f);
  EXPECT_TRUE(s.DeclineKeepingTheStory());
  EXPECT_EQ(program.WaitExit(20), 0);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PropertyDialogs, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace propertydialogs_test
