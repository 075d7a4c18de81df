// The palettes' places across starts, read on a virtual X server without a window manager and under
// openbox: a first start lays them out, File, Quit keeps their places, and each later start shows every
// palette where it was, none over the frame's menu bar; the places saved under Window, Placement outlive
// the quits after them.
#include <gtest/gtest.h>

#include <map>
#include <string>

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace {

class PalettePlaces : public QvProgramJourney {
 protected:
  PalettePlaces() : QvProgramJourney("paletteplaces") {}

  // The shown palettes (the frame's utility windows) by name, where the server shows them.
  std::map<std::string, QvXWindow> Palettes(Window frame) {
    QvXInput &x = X();
    std::map<std::string, QvXWindow> out;
    for (const QvXWindow &t : x.TopLevels()) {
      const Window c = x.Client(t.id);
      if (x.TransientFor(c) != frame) continue;
      const auto types = x.WindowTypes(c);
      if (types.empty() || types.front() != "_NET_WM_WINDOW_TYPE_UTILITY") continue;
      out[x.Name(c)] = x.Geometry(c);
    }
    return out;
  }
  // The palettes once the start has shown at least that many and two reads a while apart agree: a
  // loaded machine maps them one by one.
  std::map<std::string, QvXWindow> SettledPalettes(Window frame, size_t atLeast) {
    const auto same = [](const std::map<std::string, QvXWindow> &a, const std::map<std::string, QvXWindow> &b) {
      if (a.size() != b.size()) return false;
      for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || i->second.x != j->second.x || i->second.y != j->second.y) return false;
      return true;
    };
    std::map<std::string, QvXWindow> last = Palettes(frame);
    for (int waited = 0; waited < 15000; waited += 500) {
      QvSettle(X());
      std::map<std::string, QvXWindow> next = Palettes(frame);
      if (next.size() >= atLeast && same(next, last)) return next;
      last = std::move(next);
    }
    return last;
  }
  // The shown popup menus (a menu, its submenus, the help beside them).
  int PopupMenus() {
    QvXInput &x = X();
    int n = 0;
    for (const QvXWindow &t : x.TopLevels())
      for (const std::string &type : x.WindowTypes(x.Client(t.id))) n += type == "_NET_WM_WINDOW_TYPE_POPUP_MENU";
    return n;
  }
  // Window, Placement (its second row), then the submenu's row reached by that many Downs, chosen; false,
  // with the failure recorded, when the submenu did not show.
  bool ChoosePlacementRow(const QvXWindow &frame, int downs, const std::string &step) {
    QvXInput &x = X();
    Screen().OpenMenu(frame, QvPageScreen::kWindowTitleX, step + "_window_menu");
    x.Key(XK_Down);
    x.Key(XK_Down);
    QvSettle(x);
    const int shown = PopupMenus();
    x.Key(XK_Right);
    if (!QvXWait::Poll([&] { return PopupMenus() > shown; }, 8000)) {
      ADD_FAILURE() << step << ": the Placement submenu did not show";
      x.Key(XK_Escape);
      x.Key(XK_Escape);
      return false;
    }
    for (int i = 0; i < downs; ++i) x.Key(XK_Down);
    Screen().Shot(step + "_row");
    x.Key(XK_Return);
    QvSettle(x);
    return true;
  }
  // Window, Layer: the menu's fourteenth row.
  void ToggleLayerPalette(const QvXWindow &frame) {
    Screen().OpenMenu(frame, QvPageScreen::kWindowTitleX, "layer_window_menu");
    for (int i = 0; i < 14; ++i) X().Key(XK_Down);
    X().Key(XK_Return);
    QvSettle(X());
  }
};

TEST_P(PalettePlaces, ALaterStartShowsEveryPaletteWhereTheLastOneLeftIt) {
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  std::map<std::string, QvXWindow> left;
  QvXWindow layersSaved{};
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {}, 40000);
    ASSERT_GT(f.width, 0);
    left = SettledPalettes(QvProgramFrame(x), 3);
    s.Shot("first_start");
    ASSERT_GE(left.size(), 3u) << "the first start shows too few palettes";
    ASSERT_TRUE(s.QuitProgram(program, f));
  }
  // The window manager has a moment to place a palette itself only while one is shown before its place
  // is applied; more than one start gives it more than one chance.
  for (int start = 2; start <= 3; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    QvProgram again;
    const QvXWindow f = StartProgram(again, {}, 20000);
    ASSERT_GT(f.width, 0);
    const Window frame = QvProgramFrame(x);
    const std::map<std::string, QvXWindow> now = SettledPalettes(frame, left.size());
    s.Shot("start_" + std::to_string(start));
    EXPECT_EQ(now.size(), left.size());
    for (const auto &[name, was] : left) {
      SCOPED_TRACE(name);
      const auto it = now.find(name);
      ASSERT_NE(it, now.end()) << "the palette did not show again";
      EXPECT_EQ(it->second.x, was.x);
      EXPECT_EQ(it->second.y, was.y);
    }
    if (start == 2) {
      // Window, Placement, Save keeps these places; Window, Layer then hides the layer palette, and the
      // quit keeps it hidden for the next start.
      ASSERT_NE(now.find("Layers"), now.end()) << "no layer palette";
      layersSaved = now.at("Layers");
      ASSERT_TRUE(ChoosePlacementRow(X().Geometry(frame), 3, "save_placement"));
      ToggleLayerPalette(X().Geometry(frame));
      ASSERT_TRUE(QvXWait::Poll([&] { return !Palettes(frame).count("Layers"); }, 5000)) << "Window, Layer hid nothing";
      s.Shot("layers_hidden");
      left.erase("Layers");
    } else {
      // Window, Placement, Load: the places saved, the layer palette shown where it was; the quit after the
      // save did not put its own places in their stead.
      ASSERT_TRUE(ChoosePlacementRow(X().Geometry(frame), 1, "load_placement"));
      const bool back = QvXWait::Poll([&] { return Palettes(frame).count("Layers") == 1; }, 5000);
      s.Shot("placement_loaded");
      ASSERT_TRUE(back) << "Load Placement left the layer palette hidden";
      EXPECT_EQ(Palettes(frame).at("Layers").x, layersSaved.x);
      EXPECT_EQ(Palettes(frame).at("Layers").y, layersSaved.y);
    }
    ASSERT_TRUE(s.QuitProgram(again, X().Geometry(frame), QvPageScreen::AtQuit::kDeclineStoryUnchecked));
  }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PalettePlaces, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace
