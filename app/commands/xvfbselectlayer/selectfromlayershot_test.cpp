// A page window on a virtual X server: over a whole-page selection, the selection from the current layer
// is chosen through the driver's menu chooser from the menu of the commands that no menu bar shows. The
// outline then runs, moving, around the layer's two inked rectangles and nowhere else: not around the old
// selection, not across the gap between the two. Runs in its own process, as the display is chosen before
// the first window.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/commands/testsupport/spreadscreen.h"
#include "app/controls/menu.h"
#include "app/view/selectarea.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayerarray.h"
#include "platform/win/testsupport/xserver.h"

namespace {

constexpr UINT kSelectFromLayer = 40574, kSelectAll = 40400;

// The menus ask the command table, as the application's command handler does.
class TableHooks : public CMenuHooks {
 public:
  explicit TableHooks(QvSpreadOnScreen &s) : s_(s) {}
  int32_t QueryCommandState(int32_t id) override {
    intptr_t state = APPCMD_DISABLED;
    s_.table.GetState(s_.Context(), id, state);
    return static_cast<int32_t>(state);
  }

 private:
  QvSpreadOnScreen &s_;
};

// What a user gets from the menu: the command when the menu lists it enabled, else nothing.
UINT choose(HMENU menu, HWND owner, UINT id) {
  winDriverSetMenuChooser([id](HMENU m, POINT, UINT) -> UINT {
    return QvMenuHolds(m, id) && !(GetMenuState(m, id, MF_BYCOMMAND) & MF_GRAYED) ? id : 0;
  });
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, 100, 40, 0, owner, nullptr));
  winDriverSetMenuChooser(nullptr);
  return chosen;
}

// Screen rectangles of a page rectangle's outline: the band of each side, and the whole ring.
struct Ring {
  UCRect sides[4];
  UCRect outer, inner;
};

Ring ringOf(CPageEditView *view, const UCRect &page) {
  POINT o{0, 0};
  ClientToScreen(*view, &o);
  UCRect w;
  view->PageToWindowRect(w, page);
  w.OffsetRect(o.x, o.y);
  Ring r;
  r.sides[0] = UCRect(w.left + 4, w.top - 3, w.right - 4, w.top + 3);
  r.sides[1] = UCRect(w.left + 4, w.bottom - 3, w.right - 4, w.bottom + 3);
  r.sides[2] = UCRect(w.left - 3, w.top + 4, w.left + 3, w.bottom - 4);
  r.sides[3] = UCRect(w.right - 3, w.top + 4, w.right + 3, w.bottom - 4);
  r.outer = w;
  r.outer.InflateRect(4, 4);
  r.inner = w;
  r.inner.InflateRect(-4, -4);
  return r;
}

int changedIn(const QImage &a, const QImage &b, const UCRect &r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (a.valid(x, y) && a.pixel(x, y) != b.pixel(x, y)) ++n;
  return n;
}

TEST(SelectFromLayerOnScreen, TheOutlineRunsAroundTheLayersPixelsOnly) {
  QvTestXServer x;
  if (!x.Start("900x700x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QVTestMain main;
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);

  QvSpreadOnScreen s;
  s.Open("QvSelectFromLayerShot");
  if (HasFatalFailure()) return;
  s.view->SetShowSelectLauncher(0, 0);  // only the outline may change the screen
  TableHooks hooks(s);
  CMenuHooks *previous = SetMenuHooks(&hooks);
  struct Restore {
    CMenuHooks *hooks;
    ~Restore() { SetMenuHooks(hooks); }
  } restore{previous};

  QVLayerArray *layers = s.page->GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i) layers->GetLayer(i)->Select(0);
  const UCRect inks[] = {UCRect(150, 250, 450, 500), UCRect(600, 800, 950, 1200)};
  QVLayer *inked = qvAddLayer(*s.page, QVKIND_RASTER_V3, 2, "inked");
  ASSERT_NE(inked, nullptr);
  for (const UCRect &r : inks) inked->GetOffscreenImage()->RectFill(r, 0, 0xFF000000);
  inked->Select(1);
  layers->SetCurrentIndex(layers->GetCount() - 1, 1, 1);
  layers->RefreshLowerStatus();
  s.view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
  const QImage before = QvSettledScreen(s.view);
  s.Save(before, "layer_select_area_before_screenshot.png");

  const Ring rings[] = {ringOf(s.view, inks[0]), ringOf(s.view, inks[1])};
  const auto inRings = [&](int x, int y) {
    const UCPoint p(x, y);
    return rings[0].outer.PtInRect(p) || rings[1].outer.PtInRect(p);
  };
  // Dashes along every side of both rectangles; outside the rings the screen is as before any selection.
  const auto expectOutline = [&](const QImage &shot) {
    for (const Ring &r : rings) {
      EXPECT_EQ(changedIn(before, shot, r.inner), 0) << "the outline crosses the inked pixels";
      for (const UCRect &side : r.sides)
        EXPECT_GT(changedIn(before, shot, side), std::max(side.Width(), side.Height()) / 4)
            << "no outline along the side at " << side.left << "," << side.top;
    }
    int elsewhere = 0;
    for (int y = s.area.top; y < s.area.bottom; ++y)
      for (int x = s.area.left; x < s.area.right; ++x)
        if (!inRings(x, y) && before.pixel(x, y) != shot.pixel(x, y)) ++elsewhere;
    EXPECT_EQ(elsewhere, 0) << "an outline stands where the layer has no pixels";
  };

  CMenu hidden;
  ASSERT_TRUE(hidden.CreateFromMenuMap(CDummyMenuMap()));
  // Two selected layers grey the item out.
  layers->GetLayer(0)->Select(1);
  hidden.UpdateItemStates();
  EXPECT_EQ(choose(hidden.GetHandle(), s.frame, kSelectFromLayer), 0u) << "enabled with two layers selected";
  layers->GetLayer(0)->Select(0);
  const auto selectFromLayer = [&] {
    hidden.UpdateItemStates();
    const UINT chosen = choose(hidden.GetHandle(), s.frame, kSelectFromLayer);
    ASSERT_EQ(chosen, kSelectFromLayer) << "the menu does not offer the selection from the layer";
    ASSERT_EQ(s.table.Execute(s.Context(), static_cast<int>(chosen)), COMMAND_DONE);
    CSelectArea *area = s.window->GetPageDocHandler()->GetSelectArea();
    UCRect bounds;
    area->GetRect(bounds, 0);
    EXPECT_TRUE(bounds == UCRect(150, 250, 950, 1200))
        << bounds.left << "," << bounds.top << "," << bounds.right << "," << bounds.bottom;
  };

  // Over a whole-page selection from the main menu, whose outline must go.
  ASSERT_EQ(choose(s.bar, s.frame, kSelectAll), kSelectAll);
  ASSERT_EQ(s.table.Execute(s.Context(), static_cast<int>(kSelectAll)), COMMAND_DONE);
  ASSERT_GT(changedIn(before, QvSettledScreen(s.view), s.area), 200) << "the whole-page selection shows no outline";
  selectFromLayer();
  if (HasFatalFailure()) return;
  const QImage after = QvSettledScreen(s.view);
  s.Save(after, "layer_select_area_screenshot.png");
  expectOutline(after);
  {
    // The outline's clock runs: its dashes move along the rings and nothing else changes.
    winDriverUseTestClock(true);
    struct RealClock {
      ~RealClock() { winDriverUseTestClock(false); }
    } realClock;
    const auto step = [&] {
      winDriverAdvanceClock(333);
      for (int i = 0; i < 5; ++i) QvSpreadPump();
      return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage first = step(), second = step();
    int moved = 0, movedElsewhere = 0;
    for (int y = s.area.top; y < s.area.bottom; ++y)
      for (int x = s.area.left; x < s.area.right; ++x)
        if (first.pixel(x, y) != second.pixel(x, y)) ++(inRings(x, y) ? moved : movedElsewhere);
    EXPECT_GT(moved, 50) << "the outline stands still";
    EXPECT_EQ(movedElsewhere, 0);
  }
}

}  // namespace
