// The assistant's tone tab driven from outside: an own keyword clicked runs the search dialog over the
// user's fixture tones, a found tone dropped on the favourite strip, two favourites reordered, one
// dragged onto the page, File, Save. The saved page holds a tone layer of that tone and the settings
// store the favourites in their new order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/assistant/easyfavoritetoneview.h"
#include "app/assistant/easytoneview.h"
#include "app/materials/itemlink.h"
#include "app/shell/userenvironment.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/tones/qvtone.h"
#include "core/tones/qvtonelayer.h"

#include "app/shell/testsupport/journeypage.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/assistantpanel.h"
#include "app/shell/testsupport/materialpalettescreen.h"
#include "app/shell/testsupport/preferencekey.h"
#include <X11/keysym.h>

namespace assistanttones_journey {

// File, Save: the fifth item.
constexpr int kSaveItem = 5;
// The panel, from its client's corner: the tab strip 18 + 134 below, the tab's view 18 lower.
constexpr int kPanelWidth = kQvAssistantWidth, kTabStripY = 18 + 134 + 9, kTabTop = kQvAssistantTabTop;
constexpr const char *kOwnKeyword = "Zebra";

// A page of one raster layer.
bool SaveOneLayer(const std::string &path) {
  return QvWriteJourneyPage(path, 800, 1100, [](QVPageDocument &page) { return qvAddLayer(page, QVKIND_RASTER_V3, 1, "Paper"); });
}

// Made in an ASCII folder, then copied: the user's folder name is not in the program's code page.
void SaveTone(const std::string &scratch, const std::string &path, const char *name, int density) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVTone tone;
  tone.SetName(name);
  tone.SetDensity(density);
  std::filesystem::create_directories(scratch);
  const std::string made = scratch + "/" + std::to_string(density) + ".tne";
  UCFilePath target(made.c_str());
  ASSERT_TRUE(tone.OnSaveDocument(&target));
  std::filesystem::copy_file(made, path, std::filesystem::copy_options::overwrite_existing);
}

// The tone tab's own keyword and the small-icon view, as an earlier run left them.
void StoreToneTabSettings() {
  UCRegKey key;
  ASSERT_TRUE(QvOpenPreferenceKey(key, MakeRegKeyPath("Data", "ToolSetTone"), UCRegKey::kWrite));
  key.SetValue(static_cast<int32_t>(1), "RecCount");
  key.SetValue(kOwnKeyword, "Record1");
  key.SetValue(static_cast<int32_t>(2), "ViewMode");
}

// The file names (without folder) of the stored favourites, in order.
std::vector<std::string> StoredFavourites() {
  std::vector<std::string> out;
  UCRegKey key;
  if (!QvOpenPreferenceKey(key, MakeRegKeyPath("Data", "ItemLink"), UCRegKey::kRead)) return out;
  int32_t count = 0;
  key.GetValue(count, "ToneFavoriteItemCount");
  for (int i = 1; i <= count; ++i) {
    UCFilePath path;
    if (!key.GetValue(path, ("ToneFavoriteItemPath" + std::to_string(i)).c_str())) continue;
    UCString name;
    path.GetFileName(name);
    out.push_back(name.GetStr());
  }
  return out;
}

struct SavedTones {
  int opened = 0, toneLayers = 0;
  std::string toneName;
};

SavedTones ReadSavedTones(const std::string &path) {
  QvSavedPage saved(path);
  SavedTones out;
  out.opened = saved.opened;
  QVLayerArray *layers = saved.opened ? saved.page.GetLayerArray() : nullptr;
  for (int i = 0; layers && i < layers->GetCount(); ++i)
    if (QVLayer *l = layers->GetLayer(i); l->GetLayerType() == QVKIND_TONE) {
      ++out.toneLayers;
      if (auto *tone = dynamic_cast<QVToneLayer *>(l)) out.toneName = tone->GetTone().GetName().GetStr();
    }
  return out;
}

class AssistantToneJourney : public QvProgramJourney {
 protected:
  AssistantToneJourney() : QvProgramJourney("assistant_tones") {}

  void Drag(POINT from, POINT to, int steps) {
    std::vector<std::pair<int, int>> path;
    for (int i = 0; i <= steps; ++i) path.emplace_back(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
    Screen().Drag(path);
  }
};

TEST_P(AssistantToneJourney, AFoundToneIsPinnedReorderedAndPutOnThePage) {
  const std::string page = Home().Tmp() + "/tones/page.qpg";
  ASSERT_TRUE(SaveOneLayer(page));
  StoreToneTabSettings();
  if (HasFailure()) return;
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  const std::string wm = QvTestWmName(GetParam());
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {page}, 40000);
    ASSERT_GT(f.width, 0);
    QvSettle(x);
    // The user's own tones: three of the keyword, one other.
    const std::string tones = QvUserToneFolder(Home().Data());
    ASSERT_FALSE(tones.empty()) << "no user tone folder after the first start";
    SaveTone(Home().Tmp() + "/made", tones + "/zebra a.tne", "Zebra a", 30);
    SaveTone(Home().Tmp() + "/made", tones + "/zebra b.tne", "Zebra b", 60);
    SaveTone(Home().Tmp() + "/made", tones + "/zebra c.tne", "Zebra c", 90);
    SaveTone(Home().Tmp() + "/made", tones + "/plain.tne", "Plain", 50);

    POINT panel{};
    ASSERT_TRUE(QvShowAssistant(x, Screen(), f, panel)) << "Window, Assistant showed no panel";
    auto at = [&](int px, int py) { return POINT{panel.x + px, panel.y + py}; };
    const POINT toneTab = at(QvAssistantTabX(3), kTabStripY);
    const QvBox keywordBand{panel.x + 2, panel.y + kTabTop + 208, panel.x + kPanelWidth - 2, panel.y + kTabTop + 284};
    const QImage before = s.Shot("drawing_tab");
    // The strip draws its names at the first click on it.
    const POINT sketchTab = at(QvAssistantTabX(0), kTabStripY);
    x.Click(sketchTab.x, sketchTab.y);
    QvSettle(x);
    x.Click(toneTab.x, toneTab.y);
    EXPECT_TRUE(s.AwaitChange(before, keywordBand, 200)) << "the tone tab did not show its keywords";
    const QImage &tab = s.Shot("tone_tab");
    tab.copy(panel.x, panel.y, kPanelWidth, f.y + f.height - panel.y)
        .save(QString::fromStdString("assistant_tones_" + wm + "_tab.png"));
    // The strip's top: its sunken edge's dark line down the panel's left column, below the lists.
    int stripTop = 0;
    for (int yy = panel.y + kTabTop + 330; yy < f.y + f.height && !stripTop; ++yy)
      if (const int g = qGray(tab.pixel(panel.x + 5, yy)); g > 0x50 && g < 0x80) stripTop = yy - 1;
    ASSERT_GT(stripTop, 0) << "no favourite strip at the tab's foot";
    auto favourite = [&](int i) { return POINT{panel.x + 16 + 29 * i, stripTop + 16}; };
    const POINT stripEnd{panel.x + 200, stripTop + 16};

    // The own keyword, the eighth entry: the search dialog runs over the user's tones and closes, and
    // the result list shows the three of the keyword, the user's folder searched first.
    const POINT zebra = at(kPanelWidth / 2, kTabTop + 206 + 2 * 20 + 10);
    x.Click(zebra.x, zebra.y);
    auto result = [&](int i) { return POINT{panel.x + 32 + 63 * i, panel.y + kTabTop + 314 + 30}; };
    const auto found = [&](const QImage &shot) {
      int n = 0;
      for (int i = 0; i < 3; ++i)
        for (int dy = -12; dy < 12; ++dy) n += qGray(shot.pixel(result(i).x, result(i).y + dy)) < 200;
      return n > 20;
    };
    const QImage &listed = s.AwaitShot("found", found, 20000);
    EXPECT_TRUE(found(listed)) << "the search listed no tones";
    listed.copy(panel.x, panel.y, kPanelWidth, f.y + f.height - panel.y)
        .save(QString::fromStdString("assistant_tones_" + wm + "_found.png"));

    // Each result dragged onto the strip's free end joins the favourites at the end.
    for (int i = 0; i < 3; ++i) {
      Drag(result(i), stripEnd, 24);
      QvSettle(x);
    }
    const QImage &pinned = s.Shot("pinned");
    pinned.copy(panel.x, stripTop - 80, kPanelWidth, 140).save(QString::fromStdString("assistant_tones_" + wm + "_pinned.png"));
    EXPECT_EQ(StoredFavourites(), (std::vector<std::string>{"zebra a.tne", "zebra b.tne", "zebra c.tne"}));

    // The first favourite dragged onto the third: it goes after it.
    Drag(favourite(0), favourite(2), 16);
    QvSettle(x);
    s.Shot("reordered");
    EXPECT_EQ(StoredFavourites(), (std::vector<std::string>{"zebra b.tne", "zebra c.tne", "zebra a.tne"}));

    // The first favourite now, dragged onto the page: a tone layer of it, with nothing selected an empty
    // one, which shows as a new row of the layer palette (the page itself stays as it was).
    const QvBox paper = FindPaper(f);
    ASSERT_GT(paper.Width(), 0) << "no page";
    const POINT onPage{(paper.left + paper.right) / 2, paper.top + paper.Height() / 3};
    const Window layers = x.AwaitByName("Layers");
    ASSERT_TRUE(layers) << "no layer palette";
    const QvXWindow l = x.Geometry(layers);
    const QvBox layerRows{l.x, l.y, l.x + l.width - 1, l.y + l.height - 1};
    const QImage beforeDrop = s.Shot("before_drop");
    Drag(favourite(0), onPage, 30);
    EXPECT_TRUE(s.AwaitChange(beforeDrop, layerRows, 200, 30000)) << "the favourite made no layer";
    s.Shot("dropped").save(QString::fromStdString("assistant_tones_" + wm + "_page.png"));

    const auto written = std::filesystem::last_write_time(page);
    s.OpenMenu(f, QvPageScreen::kFileTitleX, "file_menu");
    for (int i = 0; i < kSaveItem; ++i) x.Key(XK_Down);
    x.Key(XK_Return);
    EXPECT_TRUE(QvXWait::Poll([&] { return std::filesystem::last_write_time(page) != written; }, 10000))
        << "File, Save did not write the page";
    s.QuitProgram(program, f);
  }
  const SavedTones saved = ReadSavedTones(page);
  ASSERT_TRUE(saved.opened) << "the saved page";
  EXPECT_EQ(saved.toneLayers, 1) << "the favourite's tone layer";
  EXPECT_EQ(saved.toneName, "Zebra b");
  EXPECT_EQ(StoredFavourites(), (std::vector<std::string>{"zebra b.tne", "zebra c.tne", "zebra a.tne"}))
      << "the favourites' order after the program quit";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, AssistantToneJourney,
                         ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox), QvJourneyName);

}  // namespace assistanttones_journey
