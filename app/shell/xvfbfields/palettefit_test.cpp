// The palettes of a first start seen from outside on a virtual X server, without a window manager and
// under openbox: the property palette's tab row ends in its layer tab drawn whole inside the palette,
// no palette covers the main window's status bar, and the labels of the material tree's first two levels
// read whole without a sideways scroll. On a page whose current layer is a tone layer the tone tab, in the one row of tabs, clicked,
// sizes the palette to the tone's dialog, on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/materialpalettescreen.h"
#include "app/shell/testsupport/propertypalettescreen.h"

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

  // The material tree's first two levels read whole at first sight, with no sideways scroll: beside the
  // tree's upright bar (the first column right of the labels that is grey all down the tree) no label
  // reaches into the two columns its margin keeps.
  const Window material = x.AwaitByName("Material");
  ASSERT_TRUE(material) << "no material palette";
  QvXWindow m;
  int cx = 0, cy = 0;
  ASSERT_TRUE(QvRaiseMaterialPalette(x, s, material, GetParam() == QvTestWm::kNone, m, cx, cy, "material_first"));
  const QImage tree = s.Last();
  const int top = cy + 26, bottom = cy + 122;
  const auto greyDown = [&](int col) {
    for (int y = top; y < bottom; ++y)
      if (QvWhite(tree.pixel(col, y))) return false;
    return true;
  };
  int bar = cx + 60;
  while (bar < cx + 260 && !greyDown(bar)) ++bar;
  ASSERT_LT(bar, cx + 260) << "no upright bar beside the material tree; palette at " << cx << "," << cy;
  int inked = 0;
  for (int y = top; y < bottom; ++y)
    for (int col = bar - 2; col < bar; ++col) inked += !QvWhite(tree.pixel(col, y));
  EXPECT_EQ(inked, 0) << "a label of the material tree runs under its bar, " << bar - cx << " px into the palette";
  QuitProgram(program, f);
}

// A page whose current layer is a tone layer over a raster layer.
bool WriteTonePage(const std::string &path) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument page;
  qvTestGeometry(page, 1200, 1600);
  qvAddLayer(page, QVKIND_RASTER_V3, 1, "Ink");
  QVLayer *tone = qvAddLayer(page, QVKIND_TONE, 8, "Tone");
  if (!tone) return false;
  page.GetLayerArray()->SetCurrentLayer(tone, 0, 1);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  UCFilePath file(path.c_str());
  return page.OnSaveDocument(&file) != 0;
}

TEST_P(PaletteFit, TheToneTabSizesThePaletteToTheTonesDialogOnTheScreen) {
  const std::string page = Home().Tmp() + "/tone/tone.qpg";
  ASSERT_TRUE(WriteTonePage(page));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  QvXWindow f;
  ASSERT_GT(StartOnPaper(program, f, {page}).Width(), 0);
  const Window properties = x.AwaitByName("Properties");
  ASSERT_TRUE(properties) << "no property palette";
  s.Shot("layer_tab");
  // The tone tab is the lower strip's last, at the palette's right end.
  const QvXWindow before = x.Geometry(properties);
  x.Click(before.x + before.width - 24, before.y + 26);
  QvXWait::Poll([&] { return x.Geometry(properties).width != before.width; }, 8000);
  const QImage &shot = s.Shot("tone_tab");
  const QvXWindow p = x.Geometry(properties);
  // The tone's dialog (330 dialog units wide) and its tab row, not the bare frame.
  EXPECT_GT(p.width, before.width) << p.width << " x " << p.height;
  EXPECT_GT(p.height, 150) << p.width << " x " << p.height;
  EXPECT_GE(p.x, 0);
  EXPECT_GE(p.y, 0);
  EXPECT_LE(p.x + p.width, shot.width());
  EXPECT_LE(p.y + p.height, shot.height());
  // The layer tab, left of the tone tab, ends the tone's modal tool mode, which would keep the program
  // from quitting.
  x.Click(p.x + p.width - 80, p.y + 26);
  QvXWait::Poll([&] { return x.Geometry(properties).width != p.width; }, 8000);
  s.Shot("layer_tab_again");
  QuitProgram(program, f);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PaletteFit, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace palettefit_test
