/*
 * Tests the palettes first by themselves and then inside a running application. The first group
 * drives a recording palette through placing, rolling up, saving and loading, with settings in a
 * temporary folder, and then checks which events, settings and updates it gets from the
 * application. The second group builds the real palettes beside page windows and moves a page
 * forward while events are suppressed, so that a palette still shows the old page. In that state
 * the first press must change no page and refresh the palette, and the second must act on the page
 * in front.
 */
#include "app/windows/palettewindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/controls/bitmapbutton.h"
#include "app/dialogs/testsupport/panecontrols.h"
#include "app/dialogs/viewpane.h"
#include "app/materials/materialpalette.h"
#include "app/palettes/historypalette.h"
#include "app/palettes/layerpalette.h"
#include "app/palettes/layerview.h"
#include "app/palettes/navigator.h"
#include "app/palettes/tooloptionpalette.h"
#include "app/shell/paletteobjects.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/tools/viewtools.h"
#include "app/windows/docwindow.h"
#include "common/file/testsupport/uctestfolder.h"
#include "app/windows/testsupport/newpagewindow.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"

namespace {

// It has the layer kind and, unless given one, no name, so its settings go under "PaletteLYER".
class TestPalette : public CPaletteWindow {
 public:
  explicit TestPalette(const char *name = nullptr) : CPaletteWindow(PALETTE_LAYER, name) {}
  void GetWndClassName(UCString &name) override { name = "QvTestPalette"; }
  // A plain field, so that a test can switch the answer on a living palette and load the same key
  // both ways.
  int canShade = 1;
  int CanShade() const override { return canShade; }
  std::vector<int> events;
  int updates = 0;
  // Only the type is kept and the base is not called, so an event has no effect here beyond the
  // record.
  void OnEvent(int type, intptr_t, void *) override { events.push_back(type); }
  void Update(int hint, void *param) override {
    ++updates;
    CPaletteWindow::Update(hint, param);
  }
};

// A client rectangle starts at 0, 0, so its right and bottom are the width and height.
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
  // The window is 350 - 50 = 300 high; what the client does not take of that is frame and caption,
  // the height expected once it is rolled up.
  const int frame = 300 - clientOf(palette).cy;
  palette.SetPlacement(CPaletteWindow::_PLACEMENT{1, 1, 40, 50, 240, 350});
  RECT now;
  GetWindowRect(palette, &now);
  EXPECT_EQ(now.bottom - now.top, frame);  // only the frame and caption
  EXPECT_EQ(now.right - now.left, 200);
  // Saved while rolled up, so a save that took the live window's rectangle would store the caption
  // height and fail the checks on the loaded bottom below.
  palette.SavePlacementTo(root);

  palette.GetCurrentPlacement(p);
  EXPECT_EQ(p.shaded, 1);
  EXPECT_EQ(p.bottom, 350);
  // The wanted size is the unrolled client, whatever the frame.
  const SIZE shadedWant = palette.GetPreferredSize();
  // The wanted size was taken while rolled up; unrolling now gives the real client to compare it
  // with.
  palette.SetShade(0);
  GetWindowRect(palette, &now);
  EXPECT_EQ(now.bottom, 350);
  EXPECT_EQ(shadedWant.cx, clientOf(palette).cx);
  EXPECT_EQ(shadedWant.cy, clientOf(palette).cy);
  EXPECT_EQ(palette.GetPreferredSize().cy, clientOf(palette).cy);

  // A second palette with the same default name reads the first one's key. It has no window, which
  // loading does not need.
  TestPalette again;
  ASSERT_EQ(again.LoadPlacementFrom(root, p), 1);
  EXPECT_EQ(p.visible, 1);
  EXPECT_EQ(p.shaded, 1);
  EXPECT_EQ(p.top, 50);
  EXPECT_EQ(p.bottom, 350);  // the unrolled rectangle
  // The key still holds a roll-up state of 1, but a palette that cannot roll up never reads it and
  // reports 0.
  again.canShade = 0;
  ASSERT_EQ(again.LoadPlacementFrom(root, p), 1);
  EXPECT_EQ(p.shaded, 0);
}

// A palette that counts the times it is told it is hidden.
class HideCountingPalette : public TestPalette {
 public:
  int hides = 0;
  // Windows sends WM_SHOWWINDOW with a zero wParam when a visible window is about to be hidden.
  // The message is counted and passed on, so the palette behaves as usual.
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override {
    if (msg == WM_SHOWWINDOW && !wParam) ++hides;
    return TestPalette::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
  }
};

// The tool option palette is placed anew at every change of tool: a shown palette moves and sizes in view.
TEST(PaletteWindow, AShownPaletteIsPlacedWithoutBeingHiddenOnTheWay) {
  HideCountingPalette palette;
  const RECT r{40, 50, 240, 350};
  palette.Create(nullptr, &r);
  ASSERT_TRUE(IsWindowVisible(palette));
  // Both position and size change here, from 200 by 300 to 240 by 350, while the palette stays
  // visible.
  palette.SetPlacement(CPaletteWindow::_PLACEMENT{1, 0, 60, 70, 300, 420});
  EXPECT_EQ(palette.hides, 0);
  EXPECT_TRUE(IsWindowVisible(palette));
  RECT now;
  GetWindowRect(palette, &now);
  EXPECT_EQ(now.left, 60);
  EXPECT_EQ(now.bottom, 420);
  // A placement that is not visible hides the palette once and still moves it, so the new
  // rectangle can be read from the hidden window.
  palette.SetPlacement(CPaletteWindow::_PLACEMENT{0, 0, 10, 20, 210, 320});
  EXPECT_EQ(palette.hides, 1);
  EXPECT_FALSE(IsWindowVisible(palette));
  GetWindowRect(palette, &now);
  EXPECT_EQ(now.top, 20);
  palette.SetPlacement(CPaletteWindow::_PLACEMENT{1, 0, 10, 20, 210, 320});
  EXPECT_TRUE(IsWindowVisible(palette));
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
  // This value shows that the key was written at all, so the missing roll-up state above is not
  // just a failed save.
  EXPECT_TRUE(reg.GetValue(visible, "Visible"));
}

TEST(PaletteWindow, PlacementsNeedEveryValueAndLiveUnderThePalettesName) {
  UCTestFolder dir;
  const UCFilePath root(dir.Path().c_str());
  TestPalette named("PropertyPalette");
  EXPECT_STREQ(static_cast<const char *>(named.GetName()), "PropertyPalette");
  // The unnamed palette gets "Palette" followed by the four characters of its kind.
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
  // Every case writes the key without the one value it names. "Shade" comes twice: its absence
  // spoils the placement for a palette that rolls up, answer 0, and makes no difference to one
  // that does not, answer 1.
  for (const Case &c : cases) {
    UCTestFolder other;
    const UCFilePath at(other.Path().c_str());
    UCRegKey w;
    ASSERT_TRUE(w.Open(at, "WindowPlacement\\PropertyPalette", UCRegKey::kWrite));
    if (std::string(c.leftOut) != "Visible") w.SetValue(int32_t{1}, "Visible");
    if (std::string(c.leftOut) != "Shade") w.SetValue(int32_t{0}, "Shade");
    if (std::string(c.leftOut) != "WindowRect") w.SetValue(RECT{1, 2, 3, 4}, "WindowRect");
    w.Close();
    // The reader must carry the name the key was written under, since the name is the last part of
    // the key's path.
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
    // Made inside the running application, because the constructor registers for events only when
    // it finds one.
    auto *front = new TestPalette;
    const RECT r{0, 0, 100, 100};
    front->Create(a.GetMainWindow(), &r);
    a.AddPalette(front);
    {
      // It has no window and was never added as a palette; being constructed is enough to hear
      // events, and leaving the block ends that.
      TestPalette passing;
      a.FireEvent(26, 0, nullptr, nullptr);
      EXPECT_EQ(passing.events, std::vector<int>{26});
    }
    // The palette gone is asked nothing, the others still are (9: an event the application itself
    // answers with no event of its own).
    a.FireEvent(9, 0, nullptr, nullptr);
    // The exact list also shows that the palette heard each event once, although it was both
    // constructed under the application and added to it.
    EXPECT_EQ(front->events, (std::vector<int>{26, 9}));

    UCRegKey key;
    ASSERT_TRUE(front->OpenSettingsKey(key, UCRegKey::kWrite));
    key.SetValue(int32_t{5}, "Opacity");
    // Closed before the key is opened again by its full path, which shows that the palette's data
    // lies in the preference folder under "Data" and its name.
    key.Close();
    UCRegKey read;
    EXPECT_TRUE(read.Open(a.GetUserEnvironment()->GetPreferenceFolder(), "Data\\PaletteLYER", UCRegKey::kRead));

    ShowWindow(*front, SW_HIDE);
    // Reset after the hiding, so that the one update counted comes from the showing alone.
    front->updates = 0;
    ShowWindow(*front, SW_SHOWNOACTIVATE);
    EXPECT_EQ(front->updates, 1);

    auto *doc = new FakePageWindow;
    doc->OpenPage(UCFilePath("/drag.qpg"));
    // Static so that the lambda below can read it without a capture; a lambda with captures would
    // not convert to a plain function pointer.
    static HWND tab = nullptr;
    tab = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    SetTabViewWindows([](HWND *out, int max) { return max > 0 ? (out[0] = tab, 1) : 0; });
    HWND order[8];
    const int n = GetAppDragWindows(order, 8);
    // Taken back before the window is destroyed, so that nobody is handed a dead handle later.
    SetTabViewWindows(nullptr);
    // The order is the palette, the page window, the tab window and last the client window of the
    // main frame.
    EXPECT_EQ(std::vector<HWND>(order, order + n),
              (std::vector<HWND>{*front, *doc, tab, a.client}));
    DestroyWindow(tab);
    doc->DeleteWindow();
  };
  EXPECT_EQ(RunApplication(app), 0);
}

}  // namespace

// The palettes that show a page act on that page only, and offer nothing to do with none open.

namespace palette_front_page {

// An application with the real palettes, kept by pointer so that the tests can press their
// controls and ask which page they show.
class PalettesApp : public HostApp {
 public:
  CLayerPalette *layers = nullptr;
  CHistoryPalette *history = nullptr;
  CNavigator *navigator = nullptr;
  CMaterialPalette *material = nullptr;
  CToolOptionPalette *options = nullptr;
  CPageWindow *NewPageWindow() override { return new CPageWindowObject; }
  // The desktop moves another page forward while the palettes hear nothing of it.
  void ActivateUnheard(CPageWindow *window) {
    // SendMessageA returns after the activation has been handled, so everything it sets off falls
    // between the two steps of the counter. A posted message would be handled after the events
    // were let through again.
    ++eventsSuppressed;
    SendMessageA(ucwGetClientWnd(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(static_cast<HWND>(*window)), 0);
    --eventsSuppressed;
  }

 protected:
  void CreateMainWindows() override {
    // The base comes first, since the palettes are created with its frame as their parent.
    HostApp::CreateMainWindows();
    layers = add<CLayerPaletteObject>(RECT{560, 0, 790, 420});
    history = add<CHistoryPaletteObject>(RECT{300, 200, 560, 420});
    navigator = add<CNavigatorObject>(RECT{300, 0, 580, 200});
    add<CPropertyPaletteObject>(RECT{0, 420, 300, 700});
    options = add<CToolOptionPaletteObject>(RECT{0, 200, 300, 420});
    material = add<CMaterialPaletteObject>(RECT{300, 420, 700, 700});
  }

 private:
  template <class Object>
  Object *add(RECT r) {
    auto *p = new Object;
    AddPalette(p);
    p->Create(frame, &r);
    ShowWindow(*p, SW_SHOWNOACTIVATE);
    return p;
  }
};

// The notice goes straight to the palette's handler and does not pass through the button, so a
// disabled control can be pressed too. A failed assertion leaves only this function; the calling
// test goes on.
void press(CPaletteWindow *palette, int id) {
  CBaseControl *control = palette->FindControl(id);
  ASSERT_TRUE(control) << id;
  palette->OnControlNotify(control, 0, 0, nullptr);
}

// A control that is not found answers 0 just like a disabled one, so a check for "not enabled"
// alone does not prove that the control exists.
int enabled(CPaletteWindow *palette, int id) {
  CBaseControl *control = palette->FindControl(id);
  return control && control->IsEnabled();
}

TEST(PaletteFrontPage, WithNoPageOpenThePalettesOfferNothingToDoToAPage) {
  ShellHome home;
  PalettesApp app;
  app.body = [&](HostApp &) {
    ASSERT_EQ(app.CountDocWindows(0), 0);
    struct Button {
      CPaletteWindow *palette;
      int id;
    };
    const Button buttons[] = {
        {app.layers, CLayerPalette::kColorize}, {app.layers, CLayerPalette::kOpacitySlider},
        {app.layers, CLayerPalette::kNew},      {app.layers, CLayerPalette::kFolder},
        {app.layers, CLayerPalette::kDelete},   {app.layers, CLayerPalette::kLock},
        {app.layers, CLayerPalette::kMenu},     {app.history, 1000},
        {app.history, 1001},                    {app.history, 1003},
        {app.navigator, CNavigator::kZoomIn},   {app.navigator, CNavigator::kZoomOut},
        {app.navigator, CNavigator::kRotateLeft}, {app.navigator, CNavigator::kArrowRight},
    };
    // Disabled buttons are half of the check; the palette must also have no page noted.
    for (const Button &b : buttons) {
      EXPECT_FALSE(enabled(b.palette, b.id)) << static_cast<const char *>(b.palette->GetName()) << " " << b.id;
      EXPECT_EQ(b.palette->GetShownPage(), nullptr);
    }
    // What the palettes send for a page, and the material palette's paste, are refused by the program.
    for (int command : {40500, 40501, 40502, 40511, 40512, 40542, 40100, 40101, 40700})
      EXPECT_FALSE(app.QueryCommandState(command) & 1) << command;
    // Pressed although disabled: the handlers themselves must cope with no page and must not open
    // one. The press also asserts that each control exists.
    for (const Button &b : buttons) press(b.palette, b.id);
    EXPECT_EQ(app.CountDocWindows(0), 0);
  };
  ASSERT_EQ(RunApplication(app), 0);
}

// A button that loaded no picture draws nothing at all: the palette shows a gap where it lies.
TEST(PaletteFrontPage, EveryButtonOfThePageFollowingPalettesHasAPicture) {
  // A control counts as having a picture when its first resource holds a bitmap; the drawing
  // itself is not looked at.
  ShellHome home;
  PalettesApp app;
  app.body = [&](HostApp &) {
    const std::pair<CPaletteWindow *, std::vector<int>> palettes[] = {
        {app.layers,
         {CLayerPalette::kColorize, CLayerPalette::kNew, CLayerPalette::kFolder, CLayerPalette::kDelete,
          CLayerPalette::kLock, CLayerPalette::kMenu}},
        {app.history, {1000, 1001, 1003}},
        {app.navigator,
         {CNavigator::kZoomIn, CNavigator::kZoomOut, CNavigator::kRotateLeft, CNavigator::kRotateRight,
          CNavigator::kMenu}},
    };
    for (const auto &[palette, ids] : palettes)
      for (int id : ids) {
        auto *button = dynamic_cast<CBitmapButton *>(palette->FindControl(id));
        ASSERT_TRUE(button) << static_cast<const char *>(palette->GetName()) << " " << id;
        EXPECT_TRUE(button->GetResourceCount() > 0 && button->GetResource(0)->GetBitmap())
            << static_cast<const char *>(palette->GetName()) << " " << id;
      }
    // Each of the material palette's buttons shows its own picture, not its menu button's.
    auto picture = [&](int id) {
      auto *button = dynamic_cast<CBitmapButton *>(app.material->FindControl(id));
      // A missing control, one of another class and one without resources all come back as null.
      return button && button->GetResourceCount() > 0 ? button->GetResource(0)->GetBitmap() : nullptr;
    };
    const HBITMAP menu = picture(CMaterialPalette::kMenuButton);
    // Needed before the comparisons below, since every loaded picture would differ from a null
    // one.
    ASSERT_TRUE(menu);
    for (int id : {CMaterialPalette::kPasteButton, CMaterialPalette::kNewTone, CMaterialPalette::kNewFolder,
                   CMaterialPalette::kImport, CMaterialPalette::kDelete, CMaterialPalette::kSettings,
                   CMaterialPalette::kFavorite, CMaterialPalette::kTreeToggle, CMaterialPalette::kPreviewToggle,
                   CMaterialPalette::kUp, CMaterialPalette::kOpen}) {
      EXPECT_TRUE(picture(id)) << id;
      EXPECT_NE(picture(id), menu) << id;
    }
  };
  ASSERT_EQ(RunApplication(app), 0);
}

TEST(PaletteFrontPage, APressActsOnlyOnThePageThePaletteShows) {
  ShellHome home;
  PalettesApp app;
  app.body = [&](HostApp &) {
    // The page made last is in front, so the palettes start out showing pages[1].
    CPageWindowObject *pages[2];
    for (auto *&p : pages) {
      p = NewTestPageWindow(300, 400, 600);
      ASSERT_TRUE(p);
      p->PresetCloseAnswer(0);
    }
    auto lockedAt = [&](int i) {
      QVLayer *l = pages[i]->GetPageDocument()->GetCurrentLayer();
      // A page without a current layer counts as not locked.
      return l && l->IsLocked();
    };
    ASSERT_FALSE(lockedAt(0));
    ASSERT_FALSE(lockedAt(1));
    for (CPaletteWindow *p : {static_cast<CPaletteWindow *>(app.layers), static_cast<CPaletteWindow *>(app.history),
                              static_cast<CPaletteWindow *>(app.navigator)})
      ASSERT_EQ(p->GetShownPage(), pages[1]) << static_cast<const char *>(p->GetName());

    // Shown the back page while the front one changed unheard: the press does nothing, and the
    // palette shows the front page from then on.
    app.ActivateUnheard(pages[0]);
    // From here the layer palette still shows pages[1] while pages[0] is in front.
    ASSERT_EQ(GetActivePageWindow(), pages[0]);
    // The first press finds the mismatch: it locks neither page and turns the palette to pages[0].
    press(app.layers, CLayerPalette::kLock);
    EXPECT_FALSE(lockedAt(0));
    EXPECT_FALSE(lockedAt(1));
    EXPECT_EQ(app.layers->GetShownPage(), pages[0]);
    const QVLayerPtrArray &rows = app.layers->GetLowerView()->GetDisplayList();
    ASSERT_GT(rows.GetSize(), 0);
    // The rows themselves must belong to the new page; the noted handle alone would not show that
    // the list was filled again.
    EXPECT_EQ(rows[0]->GetPageDocument(), pages[0]->GetPageDocument());
    // The same press now passes, as the shown page and the front page agree.
    press(app.layers, CLayerPalette::kLock);
    EXPECT_TRUE(lockedAt(0));
    EXPECT_FALSE(lockedAt(1));

    // The back page comes forward unheard: the history palette's undo steps nothing back on either.
    app.history->Update(0, nullptr);
    ASSERT_EQ(app.history->GetShownPage(), pages[0]);
    ASSERT_TRUE(enabled(app.history, 1000));
    app.ActivateUnheard(pages[1]);
    // The palette shows pages[0] and pages[1] is in front, so the undo is refused and the lock on
    // pages[0] stays.
    press(app.history, 1000);
    EXPECT_TRUE(lockedAt(0));
    EXPECT_FALSE(lockedAt(1));
    EXPECT_EQ(app.history->GetShownPage(), pages[1]);
    // Brought forward the ordinary way, the page's own step is undone from the palette.
    SendMessageA(ucwGetClientWnd(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(static_cast<HWND>(*pages[0])), 0);
    // This activation was not suppressed, so the palette followed by itself, with no lost press in
    // between.
    EXPECT_EQ(app.history->GetShownPage(), pages[0]);
    press(app.history, 1000);
    EXPECT_FALSE(lockedAt(0));

    // The navigator's zoom goes to the view it shows, never to another.
    ASSERT_EQ(app.navigator->GetShownPage(), pages[0]);
    app.ActivateUnheard(pages[1]);
    // Taken after the switch, so that any later difference comes from the presses.
    const double scale[2] = {pages[0]->GetPageView()->GetScale(), pages[1]->GetPageView()->GetScale()};
    press(app.navigator, CNavigator::kZoomIn);
    // Compared exactly, as a refused press must not touch the scale at all.
    EXPECT_EQ(pages[0]->GetPageView()->GetScale(), scale[0]);
    EXPECT_EQ(pages[1]->GetPageView()->GetScale(), scale[1]);
    EXPECT_EQ(app.navigator->GetShownPage(), pages[1]);
    press(app.navigator, CNavigator::kZoomIn);
    EXPECT_EQ(pages[0]->GetPageView()->GetScale(), scale[0]);
    // Only growth is asked for, so the test does not depend on the size of a zoom step.
    EXPECT_GT(pages[1]->GetPageView()->GetScale(), scale[1]);

    for (CPageWindowObject *p : pages) p->DeleteWindow();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

TEST(PaletteFrontPage, TheToolOptionPanesZoomOnlyTheViewThePaletteShows) {
  ShellHome home;
  PalettesApp app;
  app.body = [&](HostApp &) {
    CPageWindowObject *pages[2];
    for (auto *&p : pages) {
      p = NewTestPageWindow(300, 400, 600);
      ASSERT_TRUE(p);
      p->PresetCloseAnswer(0);
      // Both views start at 1.0, so that a typed 250 percent, a scale of 2.5, is plain to see
      // wherever it lands.
      p->GetPageView()->SetScaleAt(1.0, nullptr, 0);
    }
    ASSERT_EQ(app.options->GetShownPage(), pages[1]);
    // The hand tool's pane in the palette.
    CHandToolParam hand;
    UCWindow parent(*app.options);
    // The test owns the pane object, while its window is a child of the palette.
    std::unique_ptr<UCWindow> made(hand.CreatePane(&parent, 0));
    auto *pane = dynamic_cast<CWViewToolDlg *>(made.get());
    ASSERT_TRUE(pane);
    const auto scale = [&](int i) { return pages[i]->GetPageView()->GetScale(); };
    // Typing the text and pressing Enter are both part of one try, so the two tries below differ
    // only in the page the palette shows.
    const auto typeZoom = [&] {
      panetest::retype(*pane, CWViewToolDlg::kZoom, "250");
      panetest::enter(*pane, CWViewToolDlg::kZoom);
    };

    // The pane showed the back page's view: the typed zoom goes nowhere, and the palette shows the front.
    app.ActivateUnheard(pages[0]);
    ASSERT_EQ(GetActivePageWindow(), pages[0]);
    // The palette still shows pages[1] here, so the zoom reaches neither view, and the refused try
    // turns the palette to pages[0].
    typeZoom();
    EXPECT_EQ(scale(0), 1.0);
    EXPECT_EQ(scale(1), 1.0);
    EXPECT_EQ(app.options->GetShownPage(), pages[0]);
    // The second try goes to pages[0] alone: 250 percent becomes 2.5, and pages[1] stays at 1.0.
    typeZoom();
    EXPECT_NEAR(scale(0), 2.5, 1e-9);
    EXPECT_EQ(scale(1), 1.0);

    // The pane's window goes while its object is still alive, as the pointer that owns it is
    // released at the end of the body.
    DestroyWindow(*pane);
    for (CPageWindowObject *p : pages) p->DeleteWindow();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

}  // namespace palette_front_page
