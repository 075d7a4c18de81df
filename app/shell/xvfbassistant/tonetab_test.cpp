// The assistant's tone tab driven from outside on a virtual X server, without a window manager and
// under openbox, on a page of crop marks and two raster layers, one of them named with 20 characters:
// the panel's layer lists read every name whole; the tone tab, clicked, shows its keywords and makes
// the crop marks current, which the layer palette shows at once; its large tone cells lie two abreast;
// a word typed into its folder box leaves the current tool as it was. On a story page the folder box
// still opens after a keyword search, keeps the keys typed at it, and a folder chosen there lists it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

#include "app/shell/testsupport/journeypage.h"
#include "app/shell/testsupport/storypage.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"
#include "app/shell/testsupport/assistantpanel.h"
#include <X11/keysym.h>

namespace tonetab_journey {

// The panel, from its client's corner: the layer block 38 below, its rows 23 high; the tab strip
// 18 + 134 below, the tab's view 18 lower.
constexpr int kPanelWidth = kQvAssistantWidth, kBlockTop = 38, kRow = 23, kTabStripY = 18 + 134 + 9, kTabTop = kQvAssistantTabTop;
// The split between the layer lists at a first start, and where the names start in each list.
constexpr int kSeparator = 150, kFrameNameLeft = 1 + 28, kLayerNameLeft = kSeparator + 4 + 1 + 20 + 28;
constexpr const char *kLongName = "Twenty characters ab";

// Crop marks below two raster layers; the lowest raster layer current.
bool SavePage(const std::string &path) {
  return QvWriteJourneyPage(path, 800, 1100, [](QVPageDocument &page) {
    qvAddLayer(page, QVKIND_TOMBOW, 1, "crop")->SetCommonLayer(1);
    QVLayer *first = qvAddLayer(page, QVKIND_RASTER_V3, 1, "Layer 1");
    qvAddLayer(page, QVKIND_RASTER_V3, 1, kLongName);
    return first;
  });
}

bool Ink(QRgb c) { return qGray(c) < 110; }

// Whether the name in the row, drawn from x0 to at most x1, ends in a letter rather than in the dots
// of an ellipsis: the ink's last columns hold a mark taller than a dot. False when the row has no ink.
bool ReadsWhole(const QImage &shot, int x0, int x1, int rowTop) {
  int last = -1;
  for (int x = x0, gap = 0; x < x1 && gap < 10; ++x) {
    bool any = false;
    for (int y = rowTop + 2; y < rowTop + kRow - 2; ++y) any = any || Ink(shot.pixel(x, y));
    if (any) last = x, gap = 0;
    else if (last >= 0) ++gap;
  }
  if (last < 0) return false;
  int top = rowTop + kRow, bottom = rowTop;
  for (int x = last - 1; x <= last; ++x)
    for (int y = rowTop + 2; y < rowTop + kRow - 2; ++y)
      if (Ink(shot.pixel(x, y))) top = std::min(top, y), bottom = std::max(bottom, y);
  return bottom - top + 1 >= 4 && last < x1 - 1;
}

// The name of the tool option palette, which names the current tool.
std::string ToolOptionsName(QvXInput &x) {
  for (const QvXWindow &t : x.TopLevels()) {
    const std::string name = x.Name(x.Client(t.id));
    if (name.size() > 8 && name.ends_with(" options")) return name;
  }
  return "";
}

// The panel's column of the shot, down to the frame's bottom, saved for the eye.
void SavePanel(const QImage &shot, POINT panel, const QvXWindow &f, const std::string &name) {
  shot.copy(panel.x, panel.y, kPanelWidth, f.y + f.height - panel.y).save(QString::fromStdString("tonetab_" + name + ".png"));
}

class ToneTabJourney : public QvProgramJourney {
 protected:
  ToneTabJourney() : QvProgramJourney("tonetab") {}
};

TEST_P(ToneTabJourney, TheToneTabShowsAtOnceMakesTheCropMarksCurrentAndKeepsTypedKeys) {
  const std::string page = Home().Tmp() + "/tone/page.qpg";
  ASSERT_TRUE(SavePage(page));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  const std::string wm = QvTestWmName(GetParam());
  QvProgram program;
  const QvXWindow f = StartProgram(program, {page}, 40000);
  ASSERT_GT(f.width, 0);
  QvSettle(x);
  POINT panel{};
  ASSERT_TRUE(QvShowAssistant(x, s, f, panel)) << "Window, Assistant showed no panel";
  auto at = [&](int px, int py) { return POINT{panel.x + px, panel.y + py}; };
  auto crop = [&](const QImage &shot, const std::string &name) { SavePanel(shot, panel, f, wm + "_" + name); };

  // The drawing tab: the crop marks in the frame list on the left, the two layers on the right, the
  // long one on top; each name ends in its last letter, not in an ellipsis.
  const QImage &drawing = s.Shot("drawing_tab");
  crop(drawing, "drawing_tab");
  auto rowTop = [&](int fromTop) { return panel.y + kBlockTop + fromTop * kRow; };
  EXPECT_TRUE(ReadsWhole(drawing, panel.x + kFrameNameLeft, panel.x + kSeparator, rowTop(0))) << "the crop marks' name";
  EXPECT_TRUE(ReadsWhole(drawing, panel.x + kLayerNameLeft, panel.x + kPanelWidth - 20, rowTop(0))) << kLongName;
  EXPECT_TRUE(ReadsWhole(drawing, panel.x + kLayerNameLeft, panel.x + kPanelWidth - 20, rowTop(1))) << "Layer 1";

  // The tone tab: its keywords show and the layer palette shows the crop marks current (the tone list
  // has no layer to offer) within a second of the click, with no input after it: both come in about a
  // tenth of that on a busy machine, while a repaint left to a timer or to the next event comes later.
  const Window layers = x.AwaitByName("Layers");
  ASSERT_TRUE(layers) << "no layer palette";
  const QvXWindow l = x.Geometry(layers);
  const QvBox palette{l.x, l.y + 40, l.x + l.width - 1, l.y + l.height - 30};
  const QvBox keywords{panel.x + 2, panel.y + kTabTop + 208, panel.x + kPanelWidth - 2, panel.y + kTabTop + 284};
  const QImage before = x.Screen();
  const POINT tones = at(QvAssistantTabX(3), kTabStripY);
  x.Click(tones.x, tones.y);
  const auto clicked = std::chrono::steady_clock::now();
  long long shownMs = -1;
  for (;;) {
    const QImage now = x.Screen();
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - clicked).count();
    if (QvChanged(before, now, keywords) > 200 && QvChanged(before, now, palette) > 50) {
      shownMs = ms;
      break;
    }
    if (ms > 1000) break;
    QvXInput::Pause(20);
  }
  EXPECT_GE(shownMs, 0) << "the tone tab or the layer palette had not changed a second after the click";
  const QImage &tab = s.Shot("tone_tab");
  crop(tab, "tone_tab");

  // Between the folder box and the list below it the tab's own face, not what the last tab left there.
  int stale = 0;
  for (int yy = panel.y + kTabTop + 311; yy < panel.y + kTabTop + 314; ++yy)
    for (int xx = panel.x + 126; xx < panel.x + kPanelWidth - 46; ++xx) {
      const QRgb c = tab.pixel(xx, yy);
      stale += std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}) > 40;
    }
  EXPECT_EQ(stale, 0) << "the drawing tab's colours below the folder box";

  // The browse list at its large cells: the tone root's first two folders side by side.
  const int listTop = panel.y + kTabTop + 314;
  const QvBox second{panel.x + 132 + 10, listTop + 10, panel.x + 264 - 10, listTop + 108};
  int coloured = 0;
  for (int yy = second.top; yy < second.bottom; ++yy)
    for (int xx = second.left; xx < std::min(second.right, panel.x + kPanelWidth - 20); ++xx)
      coloured += qGray(tab.pixel(xx, yy)) < 200;
  EXPECT_GT(coloured, 40) << "the large cells fill one column";

  // The folder box, opened by a click and closed with Escape, keeps the focus: a word of tool letters
  // typed into it chooses no tool.
  const std::string tool = ToolOptionsName(x);
  ASSERT_FALSE(tool.empty()) << "no tool option palette";
  const POINT box = at(126 + 30, kTabTop + 300);
  x.Click(box.x, box.y);
  QvSettle(x);
  s.Shot("folder_box_open");
  x.Key(XK_Escape);
  QvSettle(x);
  const QvBox boxArea{panel.x + 126, panel.y + kTabTop + 289, panel.x + kPanelWidth - 46, panel.y + kTabTop + 311};
  const QImage closed = s.Shot("folder_box_closed");
  x.Type("pet");
  QvSettle(x);
  const QImage &typed = s.Shot("typed");
  crop(typed, "typed");
  EXPECT_EQ(ToolOptionsName(x), tool) << "a letter typed into the folder box chose a tool";
  EXPECT_EQ(QvChanged(closed, typed, QvBox{f.x, f.y + f.height - 30, f.x + f.width - 1, f.y + f.height - 1}), 0)
      << "the status bar names another tool";
  EXPECT_LT(QvChanged(closed, typed, boxArea), 40) << "the folder box went to another folder";
  s.QuitProgram(program, f, QvPageScreen::AtQuit::kDeclineStory, "the program");
}

// On a story page, the tone tab's "Dots" listed: the folder box opens at a click, keeps a word of tool
// letters typed at it, and a folder chosen there is browsed again.
TEST_P(ToneTabJourney, AfterAKeywordSearchTheFolderBoxOpensAndKeepsItsKeys) {
  const std::string page = Home().Tmp() + "/story/page.qpg";
  ASSERT_TRUE(QvWriteStoryPage(page, QvStoryLayout(kQvA4Width, kQvA4Height)));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  const std::string wm = QvTestWmName(GetParam());
  QvProgram program;
  QvXWindow f;
  ASSERT_GT(StartOnStoryPaper(program, f, {page}).Width(), 0);
  POINT panel{};
  ASSERT_TRUE(QvShowAssistant(x, s, f, panel)) << "Window, Assistant showed no panel";
  auto at = [&](int px, int py) { return POINT{panel.x + px, panel.y + py}; };
  auto crop = [&](const QImage &shot, const std::string &name) { SavePanel(shot, panel, f, wm + "_" + name); };
  const POINT tones = at(QvAssistantTabX(3), kTabStripY);
  x.Click(tones.x, tones.y);
  QvSettle(x);
  const std::string tool = ToolOptionsName(x);
  ASSERT_FALSE(tool.empty()) << "no tool option palette";

  // Dots, the keyword list's second cell: the dot screens replace the folders below the box.
  const QvBox list{panel.x + 4, panel.y + kTabTop + 320, panel.x + kPanelWidth - 24, panel.y + kTabTop + 420};
  const QImage browsing = s.Shot("browsing");
  const POINT dots = at(kPanelWidth / 3 + kPanelWidth / 6, kTabTop + 206 + 10);
  x.Click(dots.x, dots.y);
  ASSERT_TRUE(s.AwaitChange(browsing, list, 200, 20000)) << "Dots listed no tones";
  QvSettle(x);
  ASSERT_EQ(QvAwaitProgramMessageBox(x, 0), 0u) << "the search told nothing found";
  const QImage &listed = s.Shot("dots_listed");
  crop(listed, "dots_listed");

  const POINT box = at(126 + 30, kTabTop + 300);
  x.Click(box.x, box.y);
  EXPECT_TRUE(s.AwaitChange(listed, list, 200)) << "the folder box did not open";
  QvSettle(x);
  crop(s.Shot("box_open"), "box_open");
  x.Key(XK_Escape);
  QvSettle(x);
  const QImage closed = s.Shot("box_closed");
  x.Type("pet");
  QvSettle(x);
  crop(s.Shot("typed"), "typed_after_search");
  EXPECT_EQ(ToolOptionsName(x), tool) << "a letter typed at the folder box chose a tool";

  // The box's list opened again and the folder below the tones' own place taken: Browse is on again in
  // the keyword row, and that folder, not the dots, lies below the box.
  x.Click(box.x, box.y);
  QvSettle(x);
  x.Key(XK_Down);
  x.Key(XK_Return);
  QvSettle(x);
  const QImage &browsed = s.Shot("browsed_again");
  crop(browsed, "browsed_again");
  const QvBox keywordRow{panel.x + 2, panel.y + kTabTop + 208, panel.x + kPanelWidth - 2, panel.y + kTabTop + 226};
  EXPECT_GT(QvChanged(closed, browsed, keywordRow), 200) << "the keyword row still has Dots on";
  EXPECT_GT(QvChanged(closed, browsed, list), 200) << "the dots are still listed";
  s.QuitProgram(program, f, QvPageScreen::AtQuit::kDeclineStory, "the program");
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ToneTabJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace tonetab_journey
