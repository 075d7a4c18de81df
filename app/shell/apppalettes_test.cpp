/*
 * Drives a PaletteApp with real windows through the shell's palette and modal calls and checks
 * what the windows report afterwards. Each test creates its ShellHome before the app, so the home
 * is destroyed last. The round-trip test runs two apps in turn over one home, and the second reads
 * what the first stored. Results are compared as window rectangles, as tool kinds and through
 * Visibility, which gives a 0 or 1 for each palette in the order they were added.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/shell/baseapp.h"
#include "app/shell/paletteobjects.h"
#include "app/shell/testsupport/paletteapp.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/shell/toolmanager.h"
#include "app/shell/userenvironment.h"
#include "app/windows/docwindow.h"
#include "common/pref/ucregkey.h"
#include "common/window/ucwenv.h"
#include "platform/win/menu/winmenu.h"

namespace {

RECT rectOf(const CPaletteWindow *p) {
  RECT r{};
  GetWindowRect(*p, &r);
  return r;
}

// GetMenuState returns -1 for an item that doesn't exist, which has the grayed bit set, so a
// window without a Close item would count as grayed too.
bool closeGrayed(HWND hwnd) {
  return (GetMenuState(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

// The open of the placement key fails here, so the restore must return before it touches any
// window.
TEST(PalettePlacement, RestoringWithoutStoredKeyChangesNothing) {
  ShellHome home;
  PaletteApp app;
  app.AddAll();
  const std::vector<int> before = app.Visibility();
  const RECT r = rectOf(app.GetPalette(2));
  app.RestorePalettePlacement();
  EXPECT_EQ(app.Visibility(), before);
  EXPECT_EQ(rectOf(app.GetPalette(2)).left, r.left);
  EXPECT_EQ(rectOf(app.GetPalette(2)).bottom, r.bottom);
}

TEST(PalettePlacement, RoundTripRollsUpAndKeepsTheSelfSizingPalettesSize) {
  // The inner scope destroys the first app before the second is built, so the restored state can
  // come from the store alone.
  ShellHome home;
  {
    PaletteApp app;
    app.AddAll();
    app.TogglePaletteShade(PALETTE_LAYER);
    ASSERT_TRUE(app.FindPalette(PALETTE_LAYER)->IsShaded());
    // Stored sizes the content would not give.
    for (uint32_t kind : {PALETTE_COLOR, PALETTE_PROPERTY, PALETTE_TOOLOPTION, PALETTE_MATERIAL})
      app.FindPalette(kind)->SetPlacement({1, 0, 40, 50, 440, 650});
    app.SavePalettePlacement();
  }
  PaletteApp app;
  app.AddAll();
  app.RestorePalettePlacement();
  CPaletteWindow *layer = app.FindPalette(PALETTE_LAYER);
  EXPECT_TRUE(layer->IsShaded());
  // The rolled-up window shows a small rectangle, so the full height has to be asked from the
  // palette itself.
  EXPECT_EQ(layer->GetUnshadedRect().bottom, 300);
  EXPECT_LT(rectOf(layer).bottom - rectOf(layer).top, 100) << "only the caption shows";
  for (uint32_t kind : {PALETTE_COLOR, PALETTE_PROPERTY, PALETTE_TOOLOPTION}) {
    CPaletteWindow *p = app.FindPalette(kind);
    const RECT r = rectOf(p);
    // The stored corner survives for the self-sizing kinds; their stored width, 440 - 40 = 400,
    // must not.
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 50);
    SIZE got{r.right - r.left, r.bottom - r.top};
    // The colour palette's panes lay it out again once placed: its client takes their size.
    if (kind == PALETTE_COLOR) {
      RECT client;
      GetClientRect(*p, &client);
      got = SIZE{client.right, client.bottom};
    }
    EXPECT_EQ(got.cx, p->GetPreferredSize().cx) << static_cast<const char *>(PaletteKindText(kind));
    EXPECT_EQ(got.cy, p->GetPreferredSize().cy);
    EXPECT_NE(r.right - r.left, 400) << "the stored size was kept";
  }
  // This kind is not among the self-sizing ones, so the stored right and bottom edges come back
  // unchanged.
  const RECT m = rectOf(app.FindPalette(PALETTE_MATERIAL));
  EXPECT_EQ(m.right, 440);
  EXPECT_EQ(m.bottom, 650);
  EXPECT_EQ(app.Visibility(), (std::vector<int>{1, 1, 1, 0, 1, 0, 1, 1}));
}

TEST(PalettePlacement, UnknownKindsMissingEntriesAndADamagedCountAreIgnored) {
  ShellHome home;
  {
    // The entries are written directly through the registry wrapper, because SavePalettePlacement
    // would not produce a wrong count or a gap.
    CUserEnvironment env;
    env.Init(CUserEnvironment::INIT_PREFERENCE);
    UCRegKey root, sub;
    ASSERT_TRUE(root.Open(env.GetPreferenceFolder(), MakeRegKeyPath("WindowPlacement", "PalettePlacement"),
                          UCRegKey::kWrite));
    // The restore caps this at 256 and tries entries 1 to 256. Entry 2 can't be opened and is
    // skipped, yet entry 3 must still be read.
    root.SetValue(int32_t{0x7FFFFFFF}, "PaletteCount");  // damaged; entry 2 is missing
    ASSERT_TRUE(sub.Open(root, "PalettePlacement1", UCRegKey::kWrite));
    sub.SetValue(PALETTE_CUSTOM, "Kind");
    sub.SetValue(RECT{1, 1, 50, 50}, "WindowRect");
    UCRegKey third;
    ASSERT_TRUE(third.Open(root, "PalettePlacement3", UCRegKey::kWrite));
    third.SetValue(PALETTE_NAVIGATOR, "Kind");
    third.SetValue(int32_t{1}, "Visible");
    third.SetValue(RECT{10, 20, 210, 220}, "WindowRect");
  }
  PaletteApp app;
  app.AddAll();
  const RECT tool = rectOf(app.FindPalette(PALETTE_TOOL));
  app.RestorePalettePlacement();
  EXPECT_EQ(app.Visibility(), (std::vector<int>{1, 1, 1, 1, 1, 0, 1, 1}));
  EXPECT_EQ(rectOf(app.FindPalette(PALETTE_NAVIGATOR)).top, 20);
  EXPECT_EQ(rectOf(app.FindPalette(PALETTE_TOOL)).right, tool.right) << "no entry: kept as it was";
}

// Three toggles take the three paths of TogglePalettes: hide and remember, bring back and forget,
// and show all when nothing is remembered or visible.
TEST(PaletteToggle, TwiceBringsBackExactlyTheVisibleOnesAndThenShowsAll) {
  ShellHome home;
  PaletteApp app;
  app.AddAll();
  const std::vector<int> before = app.Visibility();
  app.TogglePalettes();
  EXPECT_EQ(app.Visibility(), std::vector<int>(8, 0));
  app.TogglePalettes();
  EXPECT_EQ(app.Visibility(), before);
  // Nothing remembered and nothing visible: every palette shows.
  for (int i = 0; i < app.GetPaletteCount(); ++i) ShowWindow(*app.GetPalette(i), SW_HIDE);
  // The second toggle emptied the memory and the loop hid the rest, so this call also shows the
  // palettes that were hidden at the start.
  app.TogglePalettes();
  EXPECT_EQ(app.Visibility(), std::vector<int>(8, 1));
}

TEST(PaletteToggle, SingleAndShadeOfMissingKinds) {
  ShellHome home;
  PaletteApp app;
  app.Add<CToolPaletteObject>({0, 0, 80, 400});
  // A null palette must be accepted and change nothing, as the next two checks start from a
  // visible palette.
  app.TogglePaletteVisible(nullptr);
  app.TogglePaletteVisible(app.GetPalette(0));
  EXPECT_EQ(app.Visibility(), std::vector<int>{0});
  app.TogglePaletteVisible(app.GetPalette(0));
  EXPECT_EQ(app.Visibility(), std::vector<int>{1});
  // No history palette was added, and a missing kind gives 0.
  EXPECT_EQ(app.TogglePaletteShade(PALETTE_HISTORY), 0);
  // The tool palette takes the height its buttons need.
  const int unrolled = rectOf(app.GetPalette(0)).bottom;
  EXPECT_EQ(app.TogglePaletteShade(PALETTE_TOOL), 1);
  EXPECT_LT(rectOf(app.GetPalette(0)).bottom, unrolled);
  EXPECT_EQ(app.TogglePaletteShade(PALETTE_TOOL), 0);
  EXPECT_EQ(rectOf(app.GetPalette(0)).bottom, unrolled) << "unrolled to its old size";
}

// The palette is created hidden, so each placement can also be checked for leaving visibility
// alone.
TEST(PalettePlaceAt, EachSidePutsItsCornerAtThePoint) {
  ShellHome home;
  PaletteApp app;
  CPaletteWindow *p = app.Add<CNavigatorObject>({0, 0, 300, 260}, false);
  RECT window = rectOf(p), client{};
  GetClientRect(*p, &client);
  // The expected outer size is the preferred client size plus the frame, which is the window size
  // less the client size. A client rectangle starts at 0, 0, so its right and bottom are its width
  // and height.
  const LONG w = p->GetPreferredSize().cx + (window.right - window.left) - client.right;
  const LONG h = p->GetPreferredSize().cy + (window.bottom - window.top) - client.bottom;
  struct Case {
    int side, useUnshaded;
    RECT want;
  };
  // Four cases use the preferred size, one for each corner. The last keeps the current 300 by 260
  // and so expects 100, 40, 400, 300.
  for (const Case &c : {Case{0, 0, {400, 300, 400 + w, 300 + h}}, Case{1, 0, {400, 300 - h, 400 + w, 300}},
                        Case{2, 0, {400 - w, 300, 400, 300 + h}}, Case{3, 0, {400 - w, 300 - h, 400, 300}},
                        Case{3, 1, {400 - 300, 300 - 260, 400, 300}}}) {
    ASSERT_TRUE(p->IsValid());
    // Undoes the resize of the previous case; without it the last case would not start from 300 by
    // 260.
    p->SetPlacement({0, 0, 0, 0, 300, 260});
    const RECT r = app.PlacePaletteAt(p, 400, 300, c.side, c.useUnshaded);
    EXPECT_EQ(r.left, c.want.left) << c.side << " " << c.useUnshaded;
    EXPECT_EQ(r.top, c.want.top) << c.side << " " << c.useUnshaded;
    EXPECT_EQ(r.right, c.want.right) << c.side;
    EXPECT_EQ(r.bottom, c.want.bottom) << c.side;
    EXPECT_EQ(rectOf(p).left, r.left);
    EXPECT_FALSE(IsWindowVisible(*p)) << "visibility unchanged";
  }
  // Without a palette the result is an empty rectangle at the given point.
  const RECT none = app.PlacePaletteAt(nullptr, 5, 6, 3, 1);
  EXPECT_TRUE(none.left == 5 && none.right == 5 && none.top == 6 && none.bottom == 6);
  // A rolled-up palette is placed by its unrolled size and comes down unrolled.
  p->SetPlacement({1, 1, 0, 0, 300, 260});
  // The height of 260 must come from the unrolled rectangle, as the window itself shows less at
  // this moment.
  const RECT r = app.PlacePaletteAt(p, 400, 300, 0, 1);
  EXPECT_EQ(r.bottom - r.top, 260);
  EXPECT_FALSE(p->IsShaded());
  EXPECT_TRUE(IsWindowVisible(*p));
}

// Two nested levels both ask to hide and to switch tools. Only the outer one may hide, but each
// must switch its own tool, and each end must bring back the tool its begin replaced.
TEST(ModalMode, NestedLevelsHideAndDisableOnceAndRestoreEachTool) {
  ShellHome home;
  PaletteApp app;
  app.AddAll();
  CPaletteWindow *keep = app.FindPalette(PALETTE_LAYER);
  const std::vector<int> before = app.Visibility();
  MODALREQUEST outer;
  outer.flags = MODAL_HIDE_PALETTES | MODAL_SWITCH_TOOL;
  outer.keepPalette1 = keep;
  app.SetModalMode(1, &outer);
  EXPECT_EQ(app.Visibility(), (std::vector<int>{0, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(app.GetToolManager()->GetCurrentTool()->GetKindId(), kHand) << "kind 0 is the hand tool";
  EXPECT_TRUE(closeGrayed(app.frame));
  EXPECT_TRUE(closeGrayed(*keep));
  // The inner level hides nothing more, even when it asks, but switches its own tool.
  ShowWindow(*app.FindPalette(PALETTE_TOOL), SW_SHOWNOACTIVATE);
  MODALREQUEST inner;
  inner.flags = MODAL_HIDE_PALETTES | MODAL_SWITCH_TOOL;
  inner.toolKind = kZoom;
  app.SetModalMode(1, &inner);
  EXPECT_TRUE(IsWindowVisible(*app.FindPalette(PALETTE_TOOL)));
  EXPECT_EQ(app.GetToolManager()->GetCurrentTool()->GetKindId(), kZoom);
  app.SetModalMode(0, nullptr);
  EXPECT_EQ(app.GetModalDepth(), 1);
  // Ending the inner level selects the hand tool again, the one current at the inner begin, not
  // the pen from before both.
  EXPECT_EQ(app.GetToolManager()->GetCurrentTool()->GetKindId(), kHand);
  EXPECT_FALSE(IsWindowVisible(*app.FindPalette(PALETTE_MATERIAL))) << "still hidden until the outer end";
  app.SetModalMode(0, nullptr);
  EXPECT_EQ(app.GetModalDepth(), 0);
  EXPECT_EQ(app.GetToolManager()->GetCurrentTool()->GetKindId(), kPen);
  EXPECT_EQ(app.Visibility(), before);
  EXPECT_FALSE(closeGrayed(app.frame));
  EXPECT_FALSE(closeGrayed(*app.FindPalette(PALETTE_TOOL)));
  // Each begin and each end reports once, nested levels included.
  EXPECT_EQ(app.events.got,
            (std::vector<std::pair<int, intptr_t>>{{15, 1}, {15, 1}, {15, 0}, {15, 0}}));
}

// In a debug build the assertion ends a child process and the depth here is never touched. In a
// release build the call runs in place and must return early. The check of the depth holds for
// both.
TEST(ModalMode, AnUnmatchedEndChangesNothing) {
  ShellHome home;
  PaletteApp app;
  EXPECT_DEBUG_DEATH(app.SetModalMode(0, nullptr), "");
  EXPECT_EQ(app.GetModalDepth(), 0);
  // A later begin still hides.
  app.Add<CToolPaletteObject>({0, 0, 80, 400});
  MODALREQUEST hide;
  hide.flags = MODAL_HIDE_PALETTES;
  app.SetModalMode(1, &hide);
  EXPECT_EQ(app.Visibility(), std::vector<int>{0});
  app.SetModalMode(0, nullptr);
  EXPECT_EQ(app.Visibility(), std::vector<int>{1});
}

TEST(PaletteObjects, ClassOnceUsedDefaultPlaceAndToolWindowStyle) {
  ShellHome home;
  PaletteApp app;
  CToolPaletteObject first, second;
  first.Create(app.frame, nullptr);
  second.Create(app.frame, nullptr);  // registering the class again would fail the creation
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  ASSERT_TRUE(GetClassInfoExA(ucwGetInstanceHandle(), "CToolPalette", &wc));
  EXPECT_EQ(wc.style, 11u);
  EXPECT_EQ(wc.cbWndExtra, 4);
  EXPECT_EQ(reinterpret_cast<intptr_t>(wc.hbrBackground), 16);
  // The visible bit is masked out, so the comparison covers the remaining style bits only.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(second, GWL_STYLE)) & ~static_cast<DWORD>(WS_VISIBLE), 0x86CC0000u);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(second, GWL_EXSTYLE)) & WS_EX_TOOLWINDOW, WS_EX_TOOLWINDOW);
  // The frame has to be the owner and the window a tool window, because GetPalettesInZOrder
  // filters its candidates by both.
  EXPECT_EQ(GetWindow(second, GW_OWNER), app.frame);
  const RECT r = rectOf(&second);
  EXPECT_GT(r.right - r.left, 0) << "the system chose a size";
}

}  // namespace
