/*
 * Drives a real strip window inside a running test application and checks it through its getters,
 * the stored list and the events it sends. FavoriteStrip writes the favourites to storage, opens
 * the strip on them and imitates mouse drags by calling the handlers directly. RunWithStrip wraps
 * each test body, so the strip is created and destroyed while the application is still there. What
 * counts as saved is read back through a separate list object.
 */
#include "app/assistant/easyfavoritetoneview.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/materials/browseitem.h"
#include "app/materials/itemlink.h"
#include "app/materials/materialview.h"
#include "app/materials/testsupport/materialtree.h"
#include "app/shell/testsupport/apphost.h"
#include "platform/win/dialog/windialog.h"

namespace easyfavoritetoneview_test {

// Every event the strip sends, as another part of the program hears it.
struct FavoriteEventLog : CEventHandler {
  std::vector<int> types;
  void OnEvent(int type, intptr_t, void *) override { types.push_back(type); }
};

struct FavoriteStrip {
  // Declared before the strip, so the files outlive the window that shows them.
  MaterialTree tree;
  std::unique_ptr<CEasyFavoriteToneViewObject> strip;

  // The names are tones in the user's tone folder, "folder" a tone folder, listed in this order.
  void Favourites(const std::vector<std::string> &names) {
    // The list starts from what is already stored, so a second call adds to the favourites instead
    // of replacing them.
    CItemLink list(ITEMLINK_TONE_FAVORITE, 1);
    for (const std::string &n : names) {
      const std::string relative = "User/Tone/" + n + (n == "folder" ? "" : ".tne");
      if (n == "folder") tree.ToneFolder(relative, 0, 1);
      else tree.Tone(relative, n.c_str());
      CBrowseItem item(tree.Path(relative));
      list.Append(&item, 0);
    }
    // The strip does not see this by itself: call it before Open, or send an event afterwards.
    list.Save();
  }
  void Open(HWND parent, int width) {
    strip = std::make_unique<CEasyFavoriteToneViewObject>();
    const RECT r{0, 0, width, CEasyFavoriteToneView::kViewHeight};
    strip->Create(parent, &r);
    ::ShowWindow(*strip, SW_SHOW);
  }
  std::vector<std::string> Stored() const {
    std::vector<std::string> out;
    // A list of its own, so the result shows what was saved and not what the strip holds in
    // memory. Names come back without their extension.
    CItemLink list(ITEMLINK_TONE_FAVORITE, 1);
    for (int i = 0; i < list.GetCount(); ++i) {
      UCString name, extension;
      list.GetAt(i)->GetPath().GetNameAndExtension(name, extension);
      out.push_back(name.GetStr());
    }
    return out;
  }
  POINT Centre(int tone) const {
    const RECT r = strip->GetItemRect(tone);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // A press on one tone, a move past the drag distance, a move to the other and the release there.
  void DragInside(int from, int to) {
    const POINT a = Centre(from), b = Centre(to);
    strip->OnLButtonDown(a, 0);
    // Exactly the drag distance, downwards, is enough to start the drag, but it sets no target
    // yet; the next move does that.
    strip->OnMouseMove(POINT{a.x, a.y + CEasyFavoriteToneView::kDragDistance});
    strip->OnMouseMove(b);
    strip->OnLButtonUp(b);
  }
};

// The body runs inside the application's run, and its strip is destroyed before that run ends,
// while the event handler can still be withdrawn.
void RunWithStrip(const std::function<void(HostApp &, FavoriteStrip &)> &test) {
  ShellHome home;
  HostApp app;
  app.body = [&](HostApp &a) {
    FavoriteStrip s;
    test(a, s);
  };
  ASSERT_EQ(RunApplication(app), 0);
}

std::vector<std::string> TenTones() {
  std::vector<std::string> names;
  for (int i = 0; i < 10; ++i) names.push_back("t" + std::to_string(i));
  return names;
}

TEST(EasyFavoriteToneView, TheBarIsEnabledOnlyWhileTheTonesAreWiderThanTheArea) {
  RunWithStrip([](HostApp &app, FavoriteStrip &s) {
    s.Favourites(TenTones());
    // A width of 292 leaves a page of 290, one less than the 291 that ten tones need, so the bar
    // is enabled with a single step of travel.
    s.Open(app.frame, 292);
    ASSERT_EQ(s.strip->CountTones(), 10);
    EXPECT_EQ(CEasyFavoriteToneView::ContentWidth(10), 291);
    EXPECT_TRUE(::IsWindowEnabled(s.strip->GetScrollBar()));
    s.strip->OnScroll(CEasyFavoriteToneView::kScrollBarId, 5, CBaseWindow::kScrollTrack);
    EXPECT_EQ(s.strip->GetScrollOffset(), 1) << "no more than the content less the page";
    ::MoveWindow(*s.strip, 0, 0, 293, CEasyFavoriteToneView::kViewHeight, TRUE);
    // At 293 the page is 291, just as wide as the content, and the offset falls back from 1 to 0.
    EXPECT_FALSE(::IsWindowEnabled(s.strip->GetScrollBar()));
    EXPECT_TRUE(::IsWindowVisible(s.strip->GetScrollBar())) << "a disabled bar stays";
    EXPECT_EQ(s.strip->GetScrollOffset(), 0);
    EXPECT_EQ(s.strip->GetItemRect(2).left, 59);
    // The button fills the bottom right corner: 293 - 20 is 273 and 52 - 20 is 32.
    EXPECT_EQ(s.strip->FindControl(CEasyFavoriteToneView::kDeleteId)->GetRect(), UCRect(273, 32, 293, 52));
  });
}

TEST(EasyFavoriteToneView, LineStepsLandOnWholeItems) {
  RunWithStrip([](HostApp &app, FavoriteStrip &s) {
    s.Favourites(TenTones());
    // The page is 98 wide here, so the highest offset is 291 - 98 = 193.
    s.Open(app.frame, 100);
    struct Case {
      // From 1 a step up would reach -28 and is held at 0. From 190 the base is 175, and the step
      // down to 204 is held at 193.
      int from, kind, to;
    } cases[] = {{1, CBaseWindow::kScrollLineDown, 30}, {0, CBaseWindow::kScrollLineDown, 30},
                 {30, CBaseWindow::kScrollLineUp, 1},   {1, CBaseWindow::kScrollLineUp, 0},
                 {17, CBaseWindow::kScrollLineUp, 1},   {190, CBaseWindow::kScrollLineDown, 193}};
    for (const Case &c : cases) {
      // Tracking by the difference brings the strip to the starting offset, whatever the case
      // before left behind.
      s.strip->OnScroll(CEasyFavoriteToneView::kScrollBarId, c.from - s.strip->GetScrollOffset(), CBaseWindow::kScrollTrack);
      ASSERT_EQ(s.strip->GetScrollOffset(), c.from);
      s.strip->OnScroll(CEasyFavoriteToneView::kScrollBarId, c.kind == CBaseWindow::kScrollLineUp ? -1 : 1, c.kind);
      EXPECT_EQ(s.strip->GetScrollOffset(), c.to) << c.from << " kind " << c.kind;
      EXPECT_EQ(::GetScrollPos(s.strip->GetScrollBar(), SB_CTL), c.to);
    }
  });
}

TEST(EasyFavoriteToneView, ReorderingCountsTheToneFoldersOfTheList) {
  RunWithStrip([](HostApp &app, FavoriteStrip &s) {
    s.Favourites({"a", "folder", "b", "c"});
    s.Open(app.frame, 300);
    FavoriteEventLog log;
    app.AddEventHandler(&log);
    ASSERT_EQ(s.strip->CountTones(), 3) << "the folder is not shown";
    EXPECT_TRUE(s.strip->GetTone(1)->GetPath() == s.tree.Path("User/Tone/b.tne"));

    // The drag does start, but its second move returns to the tone's own centre, so no target is
    // set.
    s.DragInside(1, 1);
    EXPECT_EQ(s.Stored(), (std::vector<std::string>{"a", "folder", "b", "c"})) << "released over its own tone";
    EXPECT_TRUE(log.types.empty());

    s.DragInside(1, 0);
    // Tone 1 is b at list position 2 and goes to position 0; the folder keeps its place behind a.
    EXPECT_EQ(s.Stored(), (std::vector<std::string>{"b", "a", "folder", "c"}));
    EXPECT_EQ(s.strip->GetSelectedIndex(), 0) << "the selection goes with the tone";
    s.DragInside(0, 2);
    // Tone 0 is at position 0, and tone 2 is c at position 3 because the folder counts, so b ends
    // up last.
    EXPECT_EQ(s.Stored(), (std::vector<std::string>{"a", "folder", "c", "b"}));
    // One list event for each of the two real moves, none for the release over its own tone.
    EXPECT_EQ(log.types, (std::vector<int>{21, 21}));
    EXPECT_EQ(s.strip->GetPressIndex(), -1);
    EXPECT_EQ(s.strip->GetDraggedTone(), nullptr) << "no press, no tone";
    app.RemoveEventHandler(&log);
  });
}

// A tone dragged onto a page is announced as used; the strip reads its list again on that news while the
// views after it still read the tone.
TEST(EasyFavoriteToneView, TheDraggedToneOutlivesTheStripReadingItsListAgain) {
  RunWithStrip([](HostApp &app, FavoriteStrip &s) {
    s.Favourites({"a", "b"});
    s.Open(app.frame, 300);
    CMaterialView list;
    const RECT r{0, 60, 300, 260};
    list.Create(app.frame, &r);
    // The press is held until the end of the test, since the release would clear the press index
    // and with it the dragged tone.
    s.strip->OnLButtonDown(s.Centre(1), 0);
    CBrowseItem *dragged = s.strip->GetDraggedTone();
    ASSERT_NE(dragged, nullptr);
    // Makes the strip load its list again while the pointer is in use, as a broadcast would.
    s.strip->OnEvent(CMaterialView::kEventChanged, 0, dragged);
    list.OnEvent(CMaterialView::kEventChanged, 0, dragged);
    EXPECT_TRUE(dragged->GetPath() == s.tree.Path("User/Tone/b.tne"));
    // Asking again refreshes the same copy, so the address does not change.
    EXPECT_EQ(s.strip->GetDraggedTone(), dragged);
    s.strip->OnLButtonUp(s.Centre(1));
  });
}

TEST(EasyFavoriteToneView, TonesDroppedFromAListGoInFrontInTheirOrder) {
  RunWithStrip([](HostApp &app, FavoriteStrip &s) {
    s.Favourites({"folder", "old"});
    for (const char *n : {"p", "q", "r"}) s.tree.Tone(std::string("Settings/Tone/box/") + n + ".tne", n);
    // SelectAll selects this file as well; it is no tone and must not be added.
    s.tree.File("Settings/Tone/box/notes.txt");
    s.Open(app.frame, 300);
    FavoriteEventLog log;
    app.AddEventHandler(&log);
    CMaterialView list;
    const RECT r{0, 60, 300, 260};
    list.Create(app.frame, &r);
    CBrowseItem box(s.tree.Path("Settings/Tone/box"));
    ASSERT_TRUE(list.ShowFolder(&box));
    list.SelectAll();
    // The folder is not shown, so tone 0 is "old". DragOver expects screen coordinates, hence the
    // conversion.
    POINT at = s.Centre(0);
    ::ClientToScreen(*s.strip, &at);
    EXPECT_EQ(s.strip->DragOver(1, CDropServer::kEnter, UCPoint(at.x, at.y), nullptr, &list), 1);
    EXPECT_TRUE(s.strip->IsDragOver());
    EXPECT_EQ(s.strip->GetInsertIndex(), 0);
    EXPECT_EQ(s.strip->Drop(1, UCPoint(at.x, at.y), nullptr, &list), 0);
    // Insert index 0 becomes list position 1, behind the folder; p, q and r then take 1, 2 and 3
    // and push "old" to the end.
    EXPECT_EQ(s.Stored(), (std::vector<std::string>{"folder", "p", "q", "r", "old"}));
    EXPECT_FALSE(s.strip->IsDragOver());
    EXPECT_EQ(log.types, std::vector<int>{21});

    // The same again: the list holds them already, and nothing is said.
    s.strip->DragOver(1, CDropServer::kEnter, UCPoint(at.x, at.y), nullptr, &list);
    // Insert refuses tones the list already has, so nothing is added and no second event follows.
    s.strip->Drop(1, UCPoint(at.x, at.y), nullptr, &list);
    EXPECT_EQ(log.types, std::vector<int>{21});

    // A list that shows the favourites themselves gives nothing.
    CBrowseItem favourites;
    favourites.SetVirtual(VIRTUAL_TONE_FAVORITES);
    ASSERT_TRUE(list.ShowFolder(&favourites));
    list.SelectAll();
    s.strip->DragOver(1, CDropServer::kEnter, UCPoint(at.x, at.y), nullptr, &list);
    EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, IDC_NO));
    EXPECT_FALSE(s.strip->IsDragOver());
    s.strip->Drop(1, UCPoint(at.x, at.y), nullptr, &list);
    // The folder, the three dropped tones and "old" remain, with nothing added.
    EXPECT_EQ(s.Stored().size(), 5u);
    EXPECT_EQ(s.strip->DragOver(2, CDropServer::kEnter, UCPoint(at.x, at.y), nullptr, &list), 0) << "only material lists";
    app.RemoveEventHandler(&log);
    ::DestroyWindow(list);
  });
}

TEST(EasyFavoriteToneView, DeletingAsksFirstAndNoKeepsTheTone) {
  RunWithStrip([](HostApp &app, FavoriteStrip &s) {
    s.Favourites({"a", "b"});
    s.Open(app.frame, 300);
    FavoriteEventLog log;
    app.AddEventHandler(&log);
    // With no selection the call returns before it asks, so no answer has to be prepared.
    s.strip->DeleteSelected();
    EXPECT_EQ(s.Stored().size(), 2u) << "nothing selected";
    s.strip->OnLButtonDown(s.Centre(1), 0);
    s.strip->OnLButtonUp(s.Centre(1));
    ASSERT_EQ(s.strip->GetSelectedIndex(), 1);
    // The answer is set up before the call, because DeleteSelected waits for the question to be
    // answered.
    winDriverAnswerMessageBox("", IDNO);
    s.strip->DeleteSelected();
    EXPECT_EQ(s.Stored().size(), 2u);
    EXPECT_TRUE(log.types.empty());
    winDriverAnswerMessageBox("", IDYES);
    s.strip->DeleteSelected();
    EXPECT_EQ(s.Stored(), std::vector<std::string>{"a"});
    EXPECT_TRUE(s.tree.Path("User/Tone/b.tne").IsExistence()) << "the file stays";
    // A removal sends its own event type, not the 21 that moves and drops send, and the refused
    // attempt has added none.
    EXPECT_EQ(log.types, std::vector<int>{19});
    EXPECT_EQ(s.strip->GetSelectedIndex(), -1);
    winDriverClearMessageBoxes();
    app.RemoveEventHandler(&log);
  });
}

TEST(EasyFavoriteToneView, AChangeElsewhereReloadsTheList) {
  RunWithStrip([](HostApp &app, FavoriteStrip &s) {
    s.Favourites({"a"});
    s.Open(app.frame, 300);
    // Changes the stored list behind the strip's back; the count stays at 1 until an event makes
    // it load again.
    s.Favourites({"b"});
    EXPECT_EQ(s.strip->CountTones(), 1);
    app.FireEvent(CMaterialView::kEventChanged, 0, nullptr, nullptr);
    EXPECT_EQ(s.strip->CountTones(), 2);
  });
}

}  // namespace easyfavoritetoneview_test
