#include "app/windows/palettewindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/testsupport/apphost.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/windows/docwindow.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/pref/ucregkey.h"

namespace {

class TestPalette : public CPaletteWindow {
 public:
  explicit TestPalette(const char *name = nullptr) : CPaletteWindow(PALETTE_LAYER, name) {}
  void GetWndClassName(UCString &name) override { name = "QvTestPalette"; }
  int canShade = 1;
  int CanShade() const override { return canShade; }
  std::vector<int> events;
  int updates = 0;
  void OnEvent(int type, intptr_t, void *) override { events.push_back(type); }
  void Update(int hint, void *param) override {
    ++updates;
    CPaletteWindow::Update(hint, param);
  }
};

SIZE clientOf(HWND h) {
  RECT c;
  GetClientRect(h, &c);
  return SIZE{c.right, c.bottom};
}

TEST(PaletteWindow, PlacementRoundTripsAndAShadedPaletteSavesItsFullRect) {
  UCTestFolder dir;
  const UCFilePath root(dir.Path().c_str());
  TestPalette palette;
  CPaletteWindow::_PLACEMENT p{};
  EXPECT_EQ(palette.LoadPlacementFrom(root, p), 0);  // no key yet

  const RECT r{40, 50, 240, 350};
  palette.Create(nullptr, &r);
  const int frame = 300 - clientOf(palette).cy;
  palette.SetPlacement(CPaletteWindow::_PLACEMENT{1, 1, 40, 50, 240, 350});
  RECT now;
  GetWindowRect(palette, &now);
  EXPECT_EQ(now.bottom - now.top, frame);  // only the frame and caption
  EXPECT_EQ(now.right - now.left, 200);
  palette.SavePlacementTo(root);

  palette.GetCurrentPlacement(p);
  EXPECT_EQ(p.shaded, 1);
  EXPECT_EQ(p.bottom, 350);
  // The wanted size is the unrolled client, whatever the frame.
  const SIZE shadedWant = palette.GetPreferredSize();
  palette.SetShade(0);
  GetWindowRect(palette, &now);
  EXPECT_EQ(now.bottom, 350);
  EXPECT_EQ(shadedWant.cx, clientOf(palette).cx);
  EXPECT_EQ(shadedWant.cy, clientOf(palette).cy);
  EXPECT_EQ(palette.GetPreferredSize().cy, clientOf(palette).cy);

  TestPalette again;
  ASSERT_EQ(again.LoadPlacementFrom(root, p), 1);
  EXPECT_EQ(p.visible, 1);
  EXPECT_EQ(p.shaded, 1);
  EXPECT_EQ(p.top, 50);
  EXPECT_EQ(p.bottom, 350);  // the unrolled rectangle
  again.canShade = 0;
  ASSERT_EQ(again.LoadPlacementFrom(root, p), 1);
  EXPECT_EQ(p.shaded, 0);
}

TEST(PaletteWindow, APaletteThatCannotShadeWritesNoShade) {
  UCTestFolder dir;
  const UCFilePath root(dir.Path().c_str());
  TestPalette palette;
  palette.canShade = 0;
  const RECT r{0, 0, 100, 100};
  palette.Create(nullptr, &r);
  palette.SavePlacementTo(root);
  UCRegKey reg;
  ASSERT_TRUE(reg.Open(root, "WindowPlacement\\PaletteLYER", UCRegKey::kRead));
  int32_t shade = 7, visible = 0;
  EXPECT_FALSE(reg.GetValue(shade, "Shade"));
  EXPECT_TRUE(reg.GetValue(visible, "Visible"));
}

TEST(PaletteWindow, PlacementsNeedEveryValueAndLiveUnderThePalettesName) {
  UCTestFolder dir;
  const UCFilePath root(dir.Path().c_str());
  TestPalette named("PropertyPalette");
  EXPECT_STREQ(static_cast<const char *>(named.GetName()), "PropertyPalette");
  EXPECT_STREQ(static_cast<const char *>(TestPalette().GetName()), "PaletteLYER");
  const RECT r{0, 0, 120, 90};
  named.Create(nullptr, &r);
  named.SavePlacementTo(root);
  UCRegKey reg;
  ASSERT_TRUE(reg.Open(root, "WindowPlacement\\PropertyPalette", UCRegKey::kRead));
  reg.Close();

  // A key missing one of its values holds no placement.
  struct Case {
    const char *leftOut;
    int canShade;
    int answer;
  } cases[] = {{"Visible", 1, 0}, {"WindowRect", 1, 0}, {"Shade", 1, 0}, {"Shade", 0, 1}};
  for (const Case &c : cases) {
    UCTestFolder other;
    const UCFilePath at(other.Path().c_str());
    UCRegKey w;
    ASSERT_TRUE(w.Open(at, "WindowPlacement\\PropertyPalette", UCRegKey::kWrite));
    if (std::string(c.leftOut) != "Visible") w.SetValue(int32_t{1}, "Visible");
    if (std::string(c.leftOut) != "Shade") w.SetValue(int32_t{0}, "Shade");
    if (std::string(c.leftOut) != "WindowRect") w.SetValue(RECT{1, 2, 3, 4}, "WindowRect");
    w.Close();
    TestPalette reader("PropertyPalette");
    reader.canShade = c.canShade;
    CPaletteWindow::_PLACEMENT p{};
    EXPECT_EQ(reader.LoadPlacementFrom(at, p), c.answer) << c.leftOut << c.canShade;
  }
}

TEST(PaletteWindow, EventsSettingsShowingAndDragOrderComeFromTheApplication) {
  ShellHome home;
  HostApp app;
  app.body = [&](HostApp &a) {
    auto *front = new TestPalette;
    const RECT r{0, 0, 100, 100};
    front->Create(a.GetMainWindow(), &r);
    a.AddPalette(front);
    {
      TestPalette passing;
      a.FireEvent(26, 0, nullptr, nullptr);
      EXPECT_EQ(passing.events, std::vector<int>{26});
    }
    // The palette gone is asked nothing, the others still are (9: an event the application itself
    // answers with no event of its own).
    a.FireEvent(9, 0, nullptr, nullptr);
    EXPECT_EQ(front->events, (std::vector<int>{26, 9}));

    UCRegKey key;
    ASSERT_TRUE(front->OpenSettingsKey(key, UCRegKey::kWrite));
    key.SetValue(int32_t{5}, "Opacity");
    key.Close();
    UCRegKey read;
    EXPECT_TRUE(read.Open(a.GetUserEnvironment()->GetPreferenceFolder(), "Data\\PaletteLYER", UCRegKey::kRead));

    ShowWindow(*front, SW_HIDE);
    front->updates = 0;
    ShowWindow(*front, SW_SHOWNOACTIVATE);
    EXPECT_EQ(front->updates, 1);

    auto *doc = new FakePageWindow;
    doc->OpenPage(UCFilePath("/drag.qpg"));
    static HWND tab = nullptr;
    tab = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    SetTabViewWindows([](HWND *out, int max) { return max > 0 ? (out[0] = tab, 1) : 0; });
    HWND order[8];
    const int n = GetAppDragWindows(order, 8);
    SetTabViewWindows(nullptr);
    EXPECT_EQ(std::vector<HWND>(order, order + n),
              (std::vector<HWND>{*front, *doc, tab, a.client}));
    DestroyWindow(tab);
    doc->DeleteWindow();
  };
  EXPECT_EQ(RunApplication(app), 0);
}

}  // namespace
