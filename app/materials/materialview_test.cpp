#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/materials/browseitem.h"
#include "app/materials/itemlink.h"
#include "app/materials/materialview.h"
#include "app/materials/testsupport/materialtree.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/tones/qvtone.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace materialview_test {

LRESULT HostProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

// A view in a window of its own over a small tree: a user tone folder with tones and a sub-folder.
class Alerts : public CMaterialView {
 public:
  std::vector<uint32_t> shown;

 protected:
  void ShowAlert(uint32_t id, const char *, int) override { shown.push_back(id); }
};

struct View {
  QVTestMain main;
  MaterialTree tree;
  HWND host = nullptr;
  Alerts view;

  explicit View(int width = 250, int height = 300) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = "QvTestMaterialViewHost";
    RegisterClassA(&wc);
    host = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 10, 10, width + 40, height + 40, nullptr,
                           nullptr, nullptr, nullptr);
    const RECT r{0, 0, width, height};
    view.Create(host, &r);
    ShowWindow(view, SW_SHOW);
    tree.ToneFolder("User/Tone", 1, 0);
    for (const char *name : {"c", "a", "b", "d", "e"}) Tone(std::string("User/Tone/") + name + ".tne", name);
    tree.Folder("User/Tone/sub");
  }
  ~View() {
    view.StopThumbnails();
    DestroyWindow(view);
    DestroyWindow(host);
  }
  void Tone(const std::string &relative, const char *name) {
    QVTone tone;
    tone.SetName(name);
    tone.SetDensity(static_cast<int32_t>(name[0]));
    UCFilePath path = tree.Path(relative);
    tone.OnSaveDocument(&path);
  }
  bool Show(const std::string &relative) {
    CBrowseItem folder(tree.Path(relative));
    return view.ShowFolder(&folder);
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (int i = 0; i < view.GetItemCount(); ++i) out.push_back(view.GetItem(i)->GetDisplayName().GetStr());
    return out;
  }
  POINT CentreOf(int index) {
    const RECT c = view.GetItemRects(index).cell;
    return POINT{(c.left + c.right) / 2, (c.top + c.bottom) / 2};
  }
};

TEST(MaterialView, ColumnsAndCellsFollowTheModeAndTheWidth) {
  struct Case {
    int width, mode, columns;
  } cases[] = {{250, 0, 2}, {120, 0, 1}, {340, 2, 5}, {300, 2, 4}, {250, 1, 1}, {250, 3, 1}};
  for (const Case &c : cases) {
    View v(c.width + 2);  // the list is the client less a pixel on each side
    v.view.SetViewMode(c.mode);
    EXPECT_EQ(v.view.GetColumnCount(), c.columns) << c.width << " mode " << c.mode;
  }
  View v(252, 400);  // high enough for three rows without a scroll bar
  v.view.SetViewMode(0);
  ASSERT_TRUE(v.Show("User/Tone"));
  // Neighbours share their border line; the second column runs past the list (cut).
  const RECT a = v.view.GetItemRects(0).cell, b = v.view.GetItemRects(1).cell, below = v.view.GetItemRects(2).cell;
  EXPECT_EQ(b.left, a.right - 1);
  EXPECT_EQ(below.top, a.bottom - 1);
  EXPECT_GT(b.right, v.view.GetListRect().right);
  // Mode 3 shows its header row on an empty list too, and its rows start under it.
  v.view.SetViewMode(3);
  ASSERT_TRUE(v.Show("User/Tone/sub"));
  EXPECT_EQ(v.view.GetItemCount(), 0);
  const POINT header{v.view.GetListRect().left + 30, v.view.GetListRect().top + 5};
  EXPECT_TRUE(v.view.HitTest(header, 1).flags & MATERIALHIT_HEADER);
}

TEST(MaterialView, ScrollingStepsByRowsClampsAndTheWheelTakesOneRow) {
  View v(140, 150);
  v.view.SetViewMode(0);  // one column of 118-pixel rows
  ASSERT_TRUE(v.Show("User/Tone"));
  ASSERT_EQ(v.view.GetItemCount(), 6);
  EXPECT_TRUE(v.view.IsBarShown(1));
  EXPECT_FALSE(v.view.Scroll(0, 0, CMaterialView::kScrollStart, 0)) << "the horizontal position is already 0";
  EXPECT_FALSE(v.view.Scroll(1, 0, CMaterialView::kScrollLineBack, 0));
  EXPECT_TRUE(v.view.Scroll(1, 0, CMaterialView::kScrollLineForward, 0));
  EXPECT_EQ(v.view.GetScrollPos(1), 118);
  EXPECT_TRUE(v.view.Scroll(1, 30, CMaterialView::kScrollRelative, 0));
  EXPECT_TRUE(v.view.Scroll(1, 0, CMaterialView::kScrollLineBack, 0));
  EXPECT_EQ(v.view.GetScrollPos(1), 118) << "off a boundary, back to the row's own start";
  EXPECT_TRUE(v.view.Scroll(1, 0, CMaterialView::kScrollLineBack, 0));
  EXPECT_EQ(v.view.GetScrollPos(1), 0);
  EXPECT_TRUE(v.view.Scroll(1, 0, CMaterialView::kScrollEnd, 0));
  const int end = v.view.GetScrollPos(1);
  EXPECT_FALSE(v.view.Scroll(1, 500, CMaterialView::kScrollRelative, 0)) << "clamped at the end";
  EXPECT_EQ(v.view.GetScrollPos(1), end);
  v.view.Scroll(1, 0, CMaterialView::kScrollStart, 0);
  for (int delta : {-1, -360}) {
    const int before = v.view.GetScrollPos(1);
    v.view.OnMouseWheel(POINT{5, 5}, delta, 0, 0, 0, 1);
    EXPECT_EQ(v.view.GetScrollPos(1), before + 118) << delta;
  }
}

TEST(MaterialView, SortKeysKeepFoldersFirstAndDescendingPutsThemLast) {
  View v;
  ASSERT_TRUE(v.Show("User/Tone"));
  EXPECT_EQ(v.Names(), (std::vector<std::string>{"sub", "a", "b", "c", "d", "e"}));
  v.view.Sort(MATERIALSORT_NAME | MATERIALSORT_DESCENDING, 0);
  EXPECT_EQ(v.Names(), (std::vector<std::string>{"e", "d", "c", "b", "a", "sub"}));
  // A tone folder is a tone context: density sorts; outside one the tone keys do nothing.
  v.view.ChangeSortFlags(0xFFFF, MATERIALSORT_DENSITY, 0);
  EXPECT_EQ(v.view.GetSortFlags(), MATERIALSORT_DENSITY);
  ASSERT_TRUE(v.Show("User"));
  EXPECT_EQ(v.view.GetSortFlags(), MATERIALSORT_NAME) << "a folder that is no tone context sorts by name";
  v.view.ChangeSortFlags(0xFFFF, MATERIALSORT_ANGLE, 0);
  EXPECT_EQ(v.view.GetSortFlags(), MATERIALSORT_NAME);
}

TEST(MaterialView, EveryComparatorIsAStrictWeakOrder) {
  View v;
  // Same times and sizes on purpose: equal keys must compare equal, never "both later".
  v.tree.File("User/Tone/sub/x.txt", "12");
  v.tree.File("User/Tone/sub/y.txt", "12");
  std::vector<std::unique_ptr<CBrowseItem>> items;
  for (const char *p : {"User/Tone/a.tne", "User/Tone/b.tne", "User/Tone/sub", "User/Tone/sub/x.txt",
                        "User/Tone/sub/y.txt", "User/Tone/c.tne"})
    items.push_back(std::make_unique<CBrowseItem>(v.tree.Path(p)));
  for (uint16_t key : {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x00})
    for (uint16_t dir : {uint16_t{0}, uint16_t{MATERIALSORT_DESCENDING}}) {
      const uint16_t f = static_cast<uint16_t>(key | dir);
      auto less = [&](size_t a, size_t b) { return CompareMaterialItems(*items[a], *items[b], f, 1) < 0; };
      for (size_t a = 0; a < items.size(); ++a) {
        EXPECT_FALSE(less(a, a)) << "irreflexive, key " << key;
        for (size_t b = 0; b < items.size(); ++b) {
          EXPECT_FALSE(less(a, b) && less(b, a)) << "asymmetric, key " << key << " " << a << " " << b;
          for (size_t c = 0; c < items.size(); ++c) {
            if (less(a, b) && less(b, c)) {
              EXPECT_TRUE(less(a, c)) << "transitive, key " << key;
            }
            const bool ab = !less(a, b) && !less(b, a), bc = !less(b, c) && !less(c, b);
            if (ab && bc) {
              EXPECT_TRUE(!less(a, c) && !less(c, a)) << "equivalence, key " << key;
            }
          }
        }
      }
    }
}

TEST(MaterialView, SelectionByCtrlShiftAndTheRubberBand) {
  View v;
  ASSERT_TRUE(v.Show("User/Tone"));
  auto click = [&](int index, std::vector<int> keys) {
    for (int k : keys) winInjectKey(k, true);
    v.view.OnLButtonDown(v.CentreOf(index), 0);
    v.view.OnLButtonUp(v.CentreOf(index));
    for (int k : keys) winInjectKey(k, false);
  };
  auto selected = [&] {
    std::vector<int> out;
    for (int i = 0; i < v.view.GetItemCount(); ++i)
      if (v.view.IsSelected(i)) out.push_back(i);
    return out;
  };
  click(3, {VK_SHIFT});
  EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2, 3})) << "Shift with no selection runs from the first item";
  click(1, {VK_CONTROL});
  EXPECT_EQ(selected(), (std::vector<int>{0, 2, 3}));
  click(2, {});
  EXPECT_EQ(selected(), (std::vector<int>{2})) << "a click on a selected item keeps it alone at the release";
  // A band from empty space below the items over the last two rows.
  const RECT list = v.view.GetListRect();
  const POINT from{list.right - 3, list.bottom - 3};
  v.view.OnLButtonDown(from, 0);
  const POINT to = v.CentreOf(4);
  v.view.OnMouseMove(to);
  v.view.OnLButtonUp(to);
  EXPECT_EQ(selected(), (std::vector<int>{4, 5}));
}

TEST(MaterialView, RenamingInPlaceAndItsRefusals) {
  View v;
  ASSERT_TRUE(v.Show("User/Tone"));
  EXPECT_EQ(v.view.BeginRename(99), 0) << "nothing to do";
  ASSERT_EQ(v.view.BeginRename(1), 0);
  ASSERT_TRUE(IsWindowVisible(v.view.GetInlineEdit()));
  SetWindowTextA(v.view.GetInlineEdit(), "renamed");
  v.view.EndRename(1);
  EXPECT_FALSE(IsWindowVisible(v.view.GetInlineEdit()));
  EXPECT_STREQ(CBrowseItem(v.tree.Path("User/Tone/a.tne")).GetDisplayName().GetStr(), "renamed") << "a tone's name";
  // A folder is renamed on disk.
  ASSERT_EQ(v.view.BeginRename(0), 0);
  SetWindowTextA(v.view.GetInlineEdit(), "inner");
  v.view.EndRename(1);
  EXPECT_TRUE(std::filesystem::is_directory(v.tree.Native("User/Tone/inner")));
  // An escaped edit changes nothing.
  ASSERT_EQ(v.view.BeginRename(0), 0);
  SetWindowTextA(v.view.GetInlineEdit(), "other");
  v.view.EndRename(0);
  EXPECT_TRUE(std::filesystem::is_directory(v.tree.Native("User/Tone/inner")));
  // A locked tone folder refuses.
  v.tree.ToneFolder("User/Tone/locked", 2, TONEFOLDER_LOCKED);
  v.Tone("User/Tone/locked/x.tne", "x");
  ASSERT_TRUE(v.Show("User/Tone/locked"));
  ASSERT_EQ(v.view.GetItemCount(), 1);
  EXPECT_NE(v.view.BeginRename(0), 0);
  EXPECT_FALSE(IsWindowVisible(v.view.GetInlineEdit()));
}

TEST(MaterialView, CutPastedIntoItsOwnFolderAlertsAndEmptiesTheClipboardWhileCopiesNumberThemselves) {
  View v;
  ASSERT_TRUE(v.Show("User/Tone"));
  v.view.SetSelected(1, 1);  // a
  v.view.CutOrCopy(1);
  EXPECT_EQ(v.view.GetClipboardCount(), 1);
  v.view.Paste();
  EXPECT_EQ(v.view.shown, (std::vector<uint32_t>{MATERIALVIEW_ALERT_SAME_FOLDER}));
  EXPECT_EQ(v.view.GetClipboardCount(), 0);
  EXPECT_TRUE(std::filesystem::exists(v.tree.Native("User/Tone/a.tne")));

  v.view.CutOrCopy(0);
  v.view.Paste();
  v.view.Paste();
  int copies = 0;
  for (const auto &e : std::filesystem::directory_iterator(v.tree.Native("User/Tone")))
    copies += e.path().filename().string().rfind("tzw", 0) == 0 && e.path().extension() == ".tne";
  EXPECT_EQ(copies, 2) << "two numbered copies";
  EXPECT_EQ(v.view.GetClipboardCount(), 1) << "a copy stays for the next paste";
}

TEST(MaterialView, DeletingFromFavouritesKeepsTheFiles) {
  View v;
  ASSERT_TRUE(v.Show("User/Tone"));
  {
    CItemLink favourites(ITEMLINK_TONE_FAVORITE, 1);
    favourites.Append(v.view.GetItem(1), 1);
    favourites.Save();
  }
  CBrowseItem favourites;
  favourites.SetVirtual(VIRTUAL_TONE_FAVORITES);
  ASSERT_TRUE(v.view.ShowFolder(&favourites));
  ASSERT_EQ(v.view.GetItemCount(), 1);
  v.view.SelectAll();
  v.view.DeleteSelected();
  EXPECT_EQ(v.view.GetItemCount(), 0);
  EXPECT_EQ(CItemLink(ITEMLINK_TONE_FAVORITE, 1).GetCount(), 0);
  EXPECT_TRUE(std::filesystem::exists(v.tree.Native("User/Tone/a.tne")));
}

TEST(MaterialView, ADragStartsAtTwentyPixelsAndMovesTonesIntoAFolder) {
  View v;
  ASSERT_TRUE(v.Show("User/Tone"));
  const POINT at = v.CentreOf(1);  // a
  v.view.OnLButtonDown(at, 0);
  v.view.OnMouseMove(POINT{at.x + 19, at.y});
  EXPECT_FALSE(v.view.IsDragging()) << "19 pixels is still a click";
  v.view.OnMouseMove(POINT{at.x + 20, at.y});
  EXPECT_TRUE(v.view.IsDragging());
  const POINT folder = v.CentreOf(0);  // sub
  v.view.OnMouseMove(folder);
  v.view.OnLButtonUp(folder);
  EXPECT_FALSE(v.view.IsDragging());
  EXPECT_TRUE(std::filesystem::exists(v.tree.Native("User/Tone/sub/a.tne")));
  EXPECT_FALSE(std::filesystem::exists(v.tree.Native("User/Tone/a.tne")));
  EXPECT_EQ(v.Names(), (std::vector<std::string>{"sub", "b", "c", "d", "e"}));
}

}  // namespace materialview_test

namespace materialview_test {

TEST(MaterialView, ApplicationEventsKeepTheListCurrent) {
  View v;
  ASSERT_TRUE(v.Show("User/Tone"));
  const int listed = v.view.GetItemCount();
  // 18: a new tone of the shown folder is appended; one of another folder is not.
  v.Tone("User/Tone/f.tne", "f");
  v.Tone("User/Tone/sub/g.tne", "g");
  CBrowseItem here(v.tree.Path("User/Tone/f.tne")), elsewhere(v.tree.Path("User/Tone/sub/g.tne"));
  v.view.OnEvent(18, 0, &elsewhere);
  EXPECT_EQ(v.view.GetItemCount(), listed);
  v.view.OnEvent(18, 0, &here);
  EXPECT_EQ(v.view.GetItemCount(), listed + 1);
  v.view.OnEvent(18, 0, &here);
  EXPECT_EQ(v.view.GetItemCount(), listed + 1) << "a listed item is only redrawn";
  // 19: an item still on disk stays; once gone it leaves.
  v.view.OnEvent(19, 0, &here);
  EXPECT_EQ(v.view.GetItemCount(), listed + 1);
  std::filesystem::remove(v.tree.Native("User/Tone/f.tne"));
  v.view.OnEvent(19, 0, &here);
  EXPECT_EQ(v.view.GetItemCount(), listed);
  // 20: every listed item that is gone leaves.
  std::filesystem::remove(v.tree.Native("User/Tone/b.tne"));
  std::filesystem::remove(v.tree.Native("User/Tone/c.tne"));
  v.view.OnEvent(20, 0, nullptr);
  EXPECT_EQ(v.view.GetItemCount(), listed - 2);
  // 21: the folder is listed again.
  v.Tone("User/Tone/h.tne", "h");
  v.view.OnEvent(21, 0, nullptr);
  EXPECT_EQ(v.view.GetItemCount(), listed - 1);

  // In favourites only what the list holds is appended.
  CBrowseItem favourites;
  favourites.SetVirtual(VIRTUAL_TONE_FAVORITES);
  ASSERT_TRUE(v.view.ShowFolder(&favourites));
  EXPECT_EQ(v.view.GetItemCount(), 0);
  CBrowseItem a(v.tree.Path("User/Tone/a.tne"));
  v.view.OnEvent(18, 0, &a);
  EXPECT_EQ(v.view.GetItemCount(), 0);
  {
    CItemLink list(ITEMLINK_TONE_FAVORITE, 1);
    list.Append(&a, 1);
    list.Save();
  }
  v.view.OnEvent(18, 0, &a);
  EXPECT_EQ(v.view.GetItemCount(), 1);
}

}  // namespace materialview_test
