// The palettes' places across starts, read on a virtual X server without a window manager and under
// openbox: a first start lays them out, File, Quit keeps their places, and each later start shows every
// palette where it was, none over the frame's menu bar.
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
};

TEST_P(PalettePlaces, ALaterStartShowsEveryPaletteWhereTheLastOneLeftIt) {
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  std::map<std::string, QvXWindow> left;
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
    ASSERT_TRUE(s.QuitProgram(again, X().Geometry(frame), QvPageScreen::AtQuit::kDeclineStoryUnchecked));
  }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PalettePlaces, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace
