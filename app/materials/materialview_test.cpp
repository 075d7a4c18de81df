/*
 * Drives CMaterialView through its own calls and mouse handlers in real windows, then compares
 * what it lists with the files on disk and the saved item lists. A View builds the windows and a
 * small material tree, Show lists a folder, and the test then clicks, drags, pastes or sends an
 * application event. Alerts and context menus are recorded instead of shown, so a refusal can be
 * checked by its id. Item lists such as the favourites pass between test and view through
 * CItemLink, so they have to be saved before the view is asked to use them. Positions come from
 * the view's current layout and are therefore taken after the folder is shown.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "app/controls/menu.h"
#include "app/materials/browseitem.h"
#include "app/materials/itemlink.h"
#include "app/materials/materialview.h"
#include "app/materials/testsupport/materialtree.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerkind.h"
#include "core/tones/qvtone.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace materialview_test {

LRESULT HostProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

// A view in a window of its own over a small tree: a user tone folder with tones and a sub-folder.
class Alerts : public CMaterialView {
 public:
  // Runs parallel to arguments: one alert adds one entry to both, and a null argument is kept as
  // an empty string so that the indexes stay matched.
  std::vector<uint32_t> shown;
  std::vector<std::string> arguments;
  int menus = 0;

 protected:
  void ShowAlert(uint32_t id, const char *argument, int) override {
    shown.push_back(id);
    arguments.push_back(argument ? argument : "");
  }
  // Counts the request and returns at once, so a test can go on without a menu waiting for input.
  void TrackContextMenu(CMenu &, POINT) override { ++menus; }
};

// The order of the members matters: they are destroyed from the last to the first, so the view
// goes before the tree it lists, and the tree before the document environment in main.
struct View {
  QVTestMain main;
  MaterialTree tree;
  HWND host = nullptr;
  Alerts view;

  // Leaves the view with no folder listed; a test calls Show or ShowFolder first. The host is 40
  // pixels larger than the view both ways, so the view fits inside it whole.
  explicit View(int width = 250, int height = 300) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = "QvTestMaterialViewHost";
    // Runs for each View. From the second one on the class name is already registered and the call
    // fails, which does no harm because the earlier registration still serves CreateWindowExA.
    RegisterClassA(&wc);
    host = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 10, 10, width + 40, height + 40, nullptr,
                           nullptr, nullptr, nullptr);
    const RECT r{0, 0, width, height};
    view.Create(host, &r);
    ShowWindow(view, SW_SHOW);
    tree.ToneFolder("User/Tone", 1, 0);
    // The tones are written out of alphabetical order, so a listing that reads a, b, c, d, e shows
    // that the view sorted it and didn't just follow the order of creation.
    for (const char *name : {"c", "a", "b", "d", "e"}) Tone(std::string("User/Tone/") + name + ".tne", name);
    tree.Folder("User/Tone/sub");
  }
  // The thumbnail worker is stopped first, while the windows and the tree still exist. The view's
  // window then goes before its host.
  ~View() {
    view.StopThumbnails();
    DestroyWindow(view);
    DestroyWindow(host);
  }
  // Saves a tone straight to disk, past the view, which learns of it from the next listing or
  // event. The density is the code of the name's first letter, 97 for "a" and 101 for "e", so name
  // and density give the same order. The name must not be null.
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
  // Reads the cell as it is laid out now, so a point taken before a change of folder, mode or
  // scroll position may lie on another item afterwards.
  POINT CentreOf(int index) {
    const RECT c = view.GetItemRects(index).cell;
    return POINT{(c.left + c.right) / 2, (c.top + c.bottom) / 2};
  }
};

// Takes each width with its mode and expects a column count, then looks at how neighbouring cells
// meet. Modes 1 and 3 give one column at 250 pixels, where mode 0 gives two.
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
  // The right side of a RECT is exclusive. If the first cell has right = 120, its last pixel
  // column is 119, and the second cell must start on that same column to share the line.
  EXPECT_EQ(b.left, a.right - 1);
  EXPECT_EQ(below.top, a.bottom - 1);
  EXPECT_GT(b.right, v.view.GetListRect().right);
  // Mode 3 shows its header row on an empty list too, and its rows start under it.
  v.view.SetViewMode(3);
  ASSERT_TRUE(v.Show("User/Tone/sub"));
  EXPECT_EQ(v.view.GetItemCount(), 0);
  const POINT header{v.view.GetListRect().left + 30, v.view.GetListRect().top + 5};
  // The point lies 5 pixels below the top of the list, where the first row would be if the header
  // were left out for an empty folder.
  EXPECT_TRUE(v.view.HitTest(header, 1).flags & MATERIALHIT_HEADER);
}

// Six rows of 118 pixels in a view 150 high make the vertical bar necessary. Scroll returns
// whether the position changed, so a step at either end returns false without being an error.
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
  // From 118 the relative step leads to 148, in the middle of a row. The first line back then goes
  // to 118, the start of that row, and the second one to 0.
  EXPECT_TRUE(v.view.Scroll(1, 30, CMaterialView::kScrollRelative, 0));
  EXPECT_TRUE(v.view.Scroll(1, 0, CMaterialView::kScrollLineBack, 0));
  EXPECT_EQ(v.view.GetScrollPos(1), 118) << "off a boundary, back to the row's own start";
  EXPECT_TRUE(v.view.Scroll(1, 0, CMaterialView::kScrollLineBack, 0));
  EXPECT_EQ(v.view.GetScrollPos(1), 0);
  EXPECT_TRUE(v.view.Scroll(1, 0, CMaterialView::kScrollEnd, 0));
  const int end = v.view.GetScrollPos(1);
  // 500 more pixels from the end can't move the view, so the call returns false and the position
  // stays as it was read.
  EXPECT_FALSE(v.view.Scroll(1, 500, CMaterialView::kScrollRelative, 0)) << "clamped at the end";
  EXPECT_EQ(v.view.GetScrollPos(1), end);
  v.view.Scroll(1, 0, CMaterialView::kScrollStart, 0);
  // The amount of the wheel delta doesn't count, just its direction: -1 moves from 0 to 118, and
  // -360, three usual notches, moves from 118 to 236.
  for (int delta : {-1, -360}) {
    const int before = v.view.GetScrollPos(1);
    v.view.OnMouseWheel(POINT{5, 5}, delta, 0, 0, 0, 1);
    EXPECT_EQ(v.view.GetScrollPos(1), before + 118) << delta;
  }
}

// Folders lead in ascending order whatever their name: "sub" stands before "a". Descending
// reverses the whole order, folders included, so "sub" ends up last.
TEST(MaterialView, SortKeysKeepFoldersFirstAndDescendingPutsThemLast) {
  View v;
  ASSERT_TRUE(v.Show("User/Tone"));
  EXPECT_EQ(v.Names(), (std::vector<std::string>{"sub", "a", "b", "c", "d", "e"}));
  v.view.Sort(MATERIALSORT_NAME | MATERIALSORT_DESCENDING, 0);
  EXPECT_EQ(v.Names(), (std::vector<std::string>{"e", "d", "c", "b", "a", "sub"}));
  // A tone folder is a tone context: density sorts; outside one the tone keys do nothing.
  v.view.ChangeSortFlags(0xFFFF, MATERIALSORT_DENSITY, 0);
  // The mask 0xFFFF replaces all the flags, so the descending bit set before is gone too and the
  // density key remains alone.
  EXPECT_EQ(v.view.GetSortFlags(), MATERIALSORT_DENSITY);
  ASSERT_TRUE(v.Show("User"));
  EXPECT_EQ(v.view.GetSortFlags(), MATERIALSORT_NAME) << "a folder that is no tone context sorts by name";
  v.view.ChangeSortFlags(0xFFFF, MATERIALSORT_ANGLE, 0);
  // The request for the angle key is ignored here and leaves the flags as they were; it doesn't
  // fall back to another order.
  EXPECT_EQ(v.view.GetSortFlags(), MATERIALSORT_NAME);
}

// Sorting with a comparator that breaks these rules is undefined in the standard library, so each
// rule is checked directly. Nine keys in two directions over six items make 18 times 216, or 3888,
// triples.
TEST(MaterialView, EveryComparatorIsAStrictWeakOrder) {
  View v;
  // Same times and sizes on purpose: equal keys must compare equal, never "both later".
  v.tree.File("User/Tone/sub/x.txt", "12");
  v.tree.File("User/Tone/sub/y.txt", "12");
  // The mix is deliberate: tones, a folder and plain files meet in the same comparison, so keys
  // that have no meaning for one of the kinds are exercised as well.
  std::vector<std::unique_ptr<CBrowseItem>> items;
  for (const char *p : {"User/Tone/a.tne", "User/Tone/b.tne", "User/Tone/sub", "User/Tone/sub/x.txt",
                        "User/Tone/sub/y.txt", "User/Tone/c.tne"})
    items.push_back(std::make_unique<CBrowseItem>(v.tree.Path(p)));
  // 0x00 stands for no key at all and has to give a valid order too.
  for (uint16_t key : {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x00})
    for (uint16_t dir : {uint16_t{0}, uint16_t{MATERIALSORT_DESCENDING}}) {
      const uint16_t f = static_cast<uint16_t>(key | dir);
      auto less = [&](size_t a, size_t b) { return CompareMaterialItems(*items[a], *items[b], f, 1) < 0; };
      for (size_t a = 0; a < items.size(); ++a) {
        // A comparator that turns "not less" into "less" for the descending direction fails here,
        // because it would place an item before itself.
        EXPECT_FALSE(less(a, a)) << "irreflexive, key " << key;
        for (size_t b = 0; b < items.size(); ++b) {
          EXPECT_FALSE(less(a, b) && less(b, a)) << "asymmetric, key " << key << " " << a << " " << b;
          for (size_t c = 0; c < items.size(); ++c) {
            if (less(a, b) && less(b, c)) {
              EXPECT_TRUE(less(a, c)) << "transitive, key " << key;
            }
            // Two items are equivalent when neither comes before the other. If a equals b and b
            // equals c while a comes before c, the sorted result would depend on the order of the
            // input.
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
  // The keys go down before the press and come up after the release, so both handlers see them
  // held. They must be let go here, or the next click would still count as Shift or Ctrl.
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
  // Ctrl turns the one item over and leaves the rest: item 1 was selected by the Shift range, so
  // it drops out of 0 to 3.
  click(1, {VK_CONTROL});
  EXPECT_EQ(selected(), (std::vector<int>{0, 2, 3}));
  // The release decides here, not the press, because a press on a selected item can also begin a
  // drag of the whole selection.
  click(2, {});
  EXPECT_EQ(selected(), (std::vector<int>{2})) << "a click on a selected item keeps it alone at the release";
  // A band from empty space below the items over the last two rows.
  const RECT list = v.view.GetListRect();
  const POINT from{list.right - 3, list.bottom - 3};
  v.view.OnLButtonDown(from, 0);
  // The band ends in the middle of item 4, so touching a cell is enough to select it. Item 2,
  // selected before, isn't touched and loses its selection.
  const POINT to = v.CentreOf(4);
  v.view.OnMouseMove(to);
  v.view.OnLButtonUp(to);
  EXPECT_EQ(selected(), (std::vector<int>{4, 5}));
}

TEST(MaterialView, RenamingInPlaceAndItsRefusals) {
  View v;
  ASSERT_TRUE(v.Show("User/Tone"));
  // An index out of range returns 0, the same as a rename that has begun. The result alone
  // therefore doesn't tell that the edit is open, which is why its visibility is checked below.
  EXPECT_EQ(v.view.BeginRename(99), 0) << "nothing to do";
  ASSERT_EQ(v.view.BeginRename(1), 0);
  ASSERT_TRUE(IsWindowVisible(v.view.GetInlineEdit()));
  SetWindowTextA(v.view.GetInlineEdit(), "renamed");
  // The argument decides what happens to the typed text: 1 takes it over and 0 drops it. Both
  // close the edit.
  v.view.EndRename(1);
  EXPECT_FALSE(IsWindowVisible(v.view.GetInlineEdit()));
  // A tone's new name goes into its file while the file stays a.tne, so it is read back through
  // the old path. A folder has its name on disk, and its path changes.
  EXPECT_STREQ(CBrowseItem(v.tree.Path("User/Tone/a.tne")).GetDisplayName().GetStr(), "renamed") << "a tone's name";
  // A folder is renamed on disk.
  ASSERT_EQ(v.view.BeginRename(0), 0);
  SetWindowTextA(v.view.GetInlineEdit(), "inner");
  v.view.EndRename(1);
  EXPECT_TRUE(std::filesystem::is_directory(v.tree.Native("User/Tone/inner")));
  // Enter accepts the typed name and Escape refuses it, as the keys reach the edit.
  for (const auto &[key, name] : {std::pair{'\r', "entered"}, std::pair{'\x1b', "escaped"}}) {
    ASSERT_EQ(v.view.BeginRename(0), 0);
    SetWindowTextA(v.view.GetInlineEdit(), name);
    SendMessageA(v.view.GetInlineEdit(), WM_CHAR, static_cast<WPARAM>(key), 0);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    EXPECT_FALSE(IsWindowVisible(v.view.GetInlineEdit())) << name;
  }
  EXPECT_TRUE(std::filesystem::is_directory(v.tree.Native("User/Tone/entered"))) << "Enter renames";
  ASSERT_FALSE(std::filesystem::exists(v.tree.Native("User/Tone/escaped"))) << "Escape keeps the name";
  // Renames the folder behind the view's back, so the listing has to be renewed before the next
  // rename can work on index 0.
  std::filesystem::rename(v.tree.Native("User/Tone/entered"), v.tree.Native("User/Tone/inner"));
  ASSERT_TRUE(v.Show("User/Tone"));
  // An escaped edit changes nothing.
  ASSERT_EQ(v.view.BeginRename(0), 0);
  SetWindowTextA(v.view.GetInlineEdit(), "other");
  v.view.EndRename(0);
  EXPECT_TRUE(std::filesystem::is_directory(v.tree.Native("User/Tone/inner")));
  // A locked tone folder refuses.
  v.tree.ToneFolder("User/Tone/locked", 2, TONEFOLDER_LOCKED);
  // The tone can still be put there because it is saved directly to the file; the lock is tested
  // on the view's own rename. A result other than 0 is the refusal, and no edit opens.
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
  // 1 cuts and 0 copies. A cut pasted where it came from would change nothing, so the view alerts,
  // keeps the file and empties the clipboard.
  v.view.CutOrCopy(1);
  EXPECT_EQ(v.view.GetClipboardCount(), 1);
  v.view.Paste();
  EXPECT_EQ(v.view.shown, (std::vector<uint32_t>{MATERIALVIEW_ALERT_SAME_FOLDER}));
  EXPECT_EQ(v.view.GetClipboardCount(), 0);
  EXPECT_TRUE(std::filesystem::exists(v.tree.Native("User/Tone/a.tne")));

  // The selection has outlived the refused paste, so the same tone is copied now. Pasting twice
  // must give two files, neither replacing the other or the original.
  v.view.CutOrCopy(0);
  v.view.Paste();
  v.view.Paste();
  int copies = 0;
  // Adds 1 for a name that begins with "tzw" and ends in ".tne". The tree's own tones are a.tne to
  // e.tne and so don't count.
  for (const auto &e : std::filesystem::directory_iterator(v.tree.Native("User/Tone")))
    copies += e.path().filename().string().rfind("tzw", 0) == 0 && e.path().extension() == ".tne";
  EXPECT_EQ(copies, 2) << "two numbered copies";
  EXPECT_EQ(v.view.GetClipboardCount(), 1) << "a copy stays for the next paste";
}

// A list entry names a file that may be the only one: the history keeps its own tone copies, and the
// user's list names the material folders themselves.
TEST(MaterialView, DeletingFromAListRemovesOnlyTheEntry) {
  View v;
  v.tree.Material("User/Material/page", MATERIAL_KIND_PAGE, "page", "p.qpg");
  CBrowseItem material(v.tree.Path("User/Material/page"));
  ASSERT_TRUE(v.Show("User/Tone"));
  struct Case {
    const char *name;
    int virtualKind;
    int category;
    CBrowseItem *entry;
  } cases[] = {
      {"tone favourites", VIRTUAL_TONE_FAVORITES, ITEMLINK_TONE_FAVORITE, v.view.GetItem(1)},
      {"tone history", VIRTUAL_TONE_HISTORY, ITEMLINK_TONE_RECORD, v.view.GetItem(1)},
      {"user pages", 11, ITEMLINK_MATERIAL_USER, &material},
  };
  for (const Case &c : cases) {
    std::string file;
    {
      // This list is saved and gone at the end of the block, before the view shows the same
      // category from what was saved.
      CItemLink list(c.category, 1);
      ASSERT_TRUE(list.Append(c.entry, 1)) << c.name;
      list.Save();
      UCString full;
      // The path is taken from the entry and not from the item that was appended, because a list
      // may keep its own copy. That file is the one a careless delete would remove.
      list.GetAt(list.GetCount() - 1)->GetPath().GetFullPath(full);
      file = full.GetStr();
    }
    ASSERT_TRUE(std::filesystem::exists(file)) << c.name;
    CBrowseItem folder;
    folder.SetVirtual(c.virtualKind);
    ASSERT_TRUE(v.view.ShowFolder(&folder)) << c.name;
    // The user's list is shown as its materials come in.
    v.view.OnEvent(18, 0, c.entry);
    ASSERT_EQ(v.view.GetItemCount(), 1) << c.name;
    v.view.SelectAll();
    v.view.DeleteSelected();
    EXPECT_EQ(v.view.GetItemCount(), 0) << c.name;
    // A new CItemLink reads the category again, so this checks that the removal was saved, while
    // the line above checks what the view lists.
    EXPECT_EQ(CItemLink(c.category, 1).GetCount(), 0) << c.name;
    EXPECT_TRUE(std::filesystem::exists(file)) << c.name << ": " << file;
    ASSERT_TRUE(v.Show("User/Tone"));
  }
}

// Follows one drag from the press to the drop on a folder: the threshold, the drag image, the move
// on disk and the shortened list. No event or new listing is sent afterwards, so the view itself
// has to drop the moved item.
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
  // The handle is taken while the drag runs and kept, so that after the release the window itself
  // can be shown to be destroyed.
  const HWND ghost = v.view.GetDragImageWindow();
  EXPECT_TRUE(ghost && IsWindowVisible(ghost)) << "the drag image follows the pointer";
  v.view.OnLButtonUp(folder);
  EXPECT_FALSE(v.view.IsDragging());
  EXPECT_FALSE(ghost && IsWindow(ghost)) << "the drag image stayed on the screen";
  EXPECT_TRUE(std::filesystem::exists(v.tree.Native("User/Tone/sub/a.tne")));
  EXPECT_FALSE(std::filesystem::exists(v.tree.Native("User/Tone/a.tne")));
  EXPECT_EQ(v.Names(), (std::vector<std::string>{"sub", "b", "c", "d", "e"}));
}

}  // namespace materialview_test

namespace materialview_test {

TEST(MaterialView, ApplicationEventsKeepTheListCurrent) {
  View v;
  ASSERT_TRUE(v.Show("User/Tone"));
  // Six items at the start. The count goes to 7 with f, back to 6, to 4 when b and c are gone, and
  // to 5 when the new listing finds h.
  const int listed = v.view.GetItemCount();
  // 18: a new tone of the shown folder is appended; one of another folder is not.
  v.Tone("User/Tone/f.tne", "f");
  v.Tone("User/Tone/sub/g.tne", "g");
  CBrowseItem here(v.tree.Path("User/Tone/f.tne")), elsewhere(v.tree.Path("User/Tone/sub/g.tne"));
  // The tone lies in "sub" below the shown folder. Being somewhere beneath it isn't enough; the
  // item has to be directly inside.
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
  // The tone exists on disk but isn't in the favourites yet, so the event adds nothing. The same
  // event does add it once the list has been saved.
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

namespace materialview_test {

// The colour of a back-buffer pixel.
uint32_t Pixel(const UCBitmap &shown, int x, int y) {
  UCBitmap &back = const_cast<UCBitmap &>(shown);
  back.Lock();
  // A bottom-up bitmap has its last row first in memory: with a height of 300, y = 0 is row 299.
  const int row = back.IsTopDown() ? y : back.GetHeight() - 1 - y;
  const BYTE *p = back.GetBaseAddress() + static_cast<ptrdiff_t>(row) * back.GetRowBytes() + x * back.GetPixelSize();
  const uint32_t colour = static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
  back.Unlock();
  return colour;
}

// A tone's row: each information part is hit as itself, and in the list with information lines its
// density, lines and angle show beside the type and date.
TEST(MaterialView, TheInformationPartsOfARowAreHitAndTheTonesValuesShow) {
  View v(420, 400);
  ASSERT_TRUE(v.Show("User/Tone"));
  int tone = -1;
  for (int i = 0; i < v.view.GetItemCount(); ++i)
    if (tone < 0 && v.view.GetItem(i)->IsTone()) tone = i;
  ASSERT_GE(tone, 0);
  for (int mode : {1, 3}) {
    v.view.SetViewMode(mode);
    const CMaterialView::ItemRects r = v.view.GetItemRects(tone);
    for (int part = 0; part < 7; ++part) {
      const RECT &at = r.info[part];
      ASSERT_LT(at.left, at.right) << "mode " << mode << " part " << part;
      const POINT centre{(at.left + at.right) / 2, (at.top + at.bottom) / 2};
      // In mode 3 the columns can be wider than the list, and a point beyond its right side can't
      // be hit. Such parts still had to have a width above.
      if (centre.x >= v.view.GetListRect().right) continue;  // the table's columns beyond the list
      const CMaterialView::HitResult hit = v.view.HitTest(centre, 0);
      // The flags of the parts are consecutive bits starting with MATERIALHIT_SIZE, so part 2 is
      // that flag shifted by two. Comparing for equality also shows that no neighbouring part
      // answers.
      EXPECT_EQ(hit.flags, MATERIALHIT_ITEM | (MATERIALHIT_SIZE << part)) << "mode " << mode << " part " << part;
      EXPECT_EQ(hit.index, tone);
    }
  }
  v.view.SetViewMode(1);
  // The pixels below come from the back buffer, so the view has to be drawn in mode 1 before they
  // are read. The rectangles are fetched anew for the same reason, since the loop ended in mode 3.
  v.view.Render();
  const CMaterialView::ItemRects r = v.view.GetItemRects(tone);
  EXPECT_GT(r.info[4].left, (r.name.left + r.name.right) / 2 - 1) << "the tone's values stand in the right half";
  for (int part : {4, 5, 6}) {
    // Counts dark pixels, those whose lowest byte is under 100, as text on a light ground. More
    // than 10 are asked for, so a stray dark pixel doesn't pass as a value. The loops stop at 420
    // and 400, the size of the view, to stay inside the buffer.
    int ink = 0;
    const RECT &at = r.info[part];
    for (int y = std::max<LONG>(at.top, 0); y < at.bottom && y < 400; ++y)
      for (int x = at.left; x < at.right && x < 420; ++x) ink += (Pixel(v.view.GetBackBuffer(), x, y) & 0xFF) < 100;
    EXPECT_GT(ink, 10) << "part " << part << " shows nothing";
  }
}

// Loads the list afresh, so it gives what was last saved in its order, independent of what a view
// shows at the moment.
std::vector<std::string> ListNames(int category) {
  CItemLink list(category, 1);
  std::vector<std::string> out;
  for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.GetAt(i)->GetDisplayName().GetStr());
  return out;
}

// Adds to what the list already holds; a caller who needs exactly these items has to clear it
// first. Without the Save a view or a later CItemLink wouldn't find them.
void PutInList(int category, const std::vector<CBrowseItem *> &items) {
  CItemLink list(category, 1);
  for (CBrowseItem *item : items) list.Append(item, 1);
  list.Save();
}

TEST(MaterialView, TheContextMenuHoldsTheMaterialRowsUpToNewFolderAndOpensOnlyWhenOn) {
  CMaterialViewMenuMap map;
  // Holds the rows in order: a submenu is noted as -1, and the zeros are rows without a command.
  // Comparing the whole vector checks positions as well as ids.
  std::vector<int> top;
  const CMenuItem &root = *map.GetRoot();
  for (int i = 0; i < root.GetChildCount(); ++i)
    top.push_back(root.GetChild(i)->GetKind() == CMenuItem::SUBMENU ? -1 : root.GetChild(i)->GetCommandId());
  EXPECT_EQ(top, (std::vector<int>{41000, 0, 41002, 41003, 41004, 0, 41005, 41006, 41007, 41008, 0, 41009, 41010, 0,
                                   41011, 41012, 41019, 0, -1, 0, 41013, 41014}));
  // 18 is the place of the -1 in the expected rows above, counted from 0. Inside the submenu 41026
  // comes after 41029, so its order isn't that of the ids.
  const CMenuItem *sort = root.GetChild(18);
  std::vector<int> sorts;
  for (int i = 0; i < sort->GetChildCount(); ++i) sorts.push_back(sort->GetChild(i)->GetCommandId());
  EXPECT_EQ(sorts, (std::vector<int>{41022, 41023, 41024, 41025, 41027, 41028, 41029, 41026, 0, 41030}));
  EXPECT_EQ(sort->GetTextId(), 31074);
  const CMenuItem *paste = map.FindCommand(41000);
  ASSERT_TRUE(paste);
  EXPECT_EQ(paste->GetTextId(), 31050);
  EXPECT_EQ(paste->GetTipId(), 51000);
  EXPECT_EQ(paste->GetReasonId(), 56000);
  EXPECT_STREQ(paste->GetName().GetStr(), "MATERIAL_PASTEFILE");
  EXPECT_EQ(map.FindCommand(41019)->GetTextId(), 31071);
  EXPECT_EQ(map.FindCommand(41016), nullptr) << "the import rows are the palette menu's own";

  View v;
  ASSERT_TRUE(v.Show("User/Tone"));
  v.view.OnRButtonDown(v.CentreOf(2), 0);
  v.view.OnRButtonUp(v.CentreOf(2));
  EXPECT_EQ(v.view.menus, 0) << "off until the palette turns it on";
  EXPECT_TRUE(v.view.IsSelected(2)) << "the right press selects the item";
  v.view.EnableContextMenu(1);
  // The release alone asks for the menu, without a second press; the press earlier did its own
  // work of selecting the item.
  v.view.OnRButtonUp(v.CentreOf(2));
  EXPECT_EQ(v.view.menus, 1);
}

// Three of five favourites dragged down past the fourth land right after it; dragged up, right before.
TEST(MaterialView, DraggingInFavouritesReordersTheListWithAnInsertionLine) {
  // Where the block lands depends on the pressed item, not on the ends of the selection. Pressed 1
  // with target 3 puts a, b, c after d; pressed 3 with target 1 puts c, d, e before b.
  struct Case {
    std::vector<int> selected;
    int pressed, target;
    std::vector<std::string> order;
  } cases[] = {
      {{0, 1, 2}, 1, 3, {"d", "a", "b", "c", "e"}},
      {{2, 3, 4}, 3, 1, {"a", "c", "d", "e", "b"}},
      {{0}, 0, 4, {"b", "c", "d", "e", "a"}},
  };
  for (const Case &c : cases) {
    View v(400, 300);
    ASSERT_TRUE(v.Show("User/Tone"));
    std::vector<CBrowseItem *> tones;
    // These pointers belong to the view's list. They are used up in PutInList, before ShowFolder
    // replaces the listing.
    for (int i = 1; i < v.view.GetItemCount(); ++i) tones.push_back(v.view.GetItem(i));  // a-e, after "sub"
    {
      // The list is emptied for each case, because the reordered favourites of the case before may
      // still be saved.
      CItemLink clear(ITEMLINK_TONE_FAVORITE, 1);
      clear.Clear();
      clear.Save();
    }
    PutInList(ITEMLINK_TONE_FAVORITE, tones);
    CBrowseItem favourites;
    favourites.SetVirtual(VIRTUAL_TONE_FAVORITES);
    ASSERT_TRUE(v.view.ShowFolder(&favourites));
    ASSERT_EQ(v.Names(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    for (int i : c.selected) v.view.SetSelected(i, 1);
    const POINT from = v.CentreOf(c.pressed), to = v.CentreOf(c.target);
    v.view.OnLButtonDown(from, 0);
    // 25 pixels pass the threshold of 20, so the drag is already running when the pointer reaches
    // the target.
    v.view.OnMouseMove(POINT{from.x, from.y + 25});
    v.view.OnMouseMove(to);
    ASSERT_EQ(v.view.GetInsertTarget(), c.target);
    EXPECT_EQ(v.view.GetDropTarget(), -1) << "favourites have no folders to drop into";
    // Modes 0 and 2 mark the right edge of a target after the pressed item, the left edge before it.
    const RECT cell = v.view.GetItemRects(c.target).cell;
    // The right side is exclusive, so the last column of the cell is right - 1. The other point
    // lies near the opposite edge, where no line may appear.
    const int lineX = c.pressed < c.target ? cell.right - 1 : cell.left;
    const int otherX = c.pressed < c.target ? cell.left + 1 : cell.right - 2;
    const int y = (cell.top + cell.bottom) / 2;
    // Both pixels are read while the button is down. After the release the first must have changed
    // and the second not, which shows that the line was there, on the right side of the target,
    // and is gone.
    const uint32_t line = Pixel(v.view.GetBackBuffer(), lineX, y), beside = Pixel(v.view.GetBackBuffer(), otherX, y);
    v.view.OnLButtonUp(to);
    EXPECT_NE(line, Pixel(v.view.GetBackBuffer(), lineX, y)) << "the line goes with the release";
    EXPECT_EQ(beside, Pixel(v.view.GetBackBuffer(), otherX, y));
    EXPECT_EQ(v.Names(), c.order);
    EXPECT_EQ(ListNames(ITEMLINK_TONE_FAVORITE), c.order) << "the list keeps the new order";
    ASSERT_TRUE(v.view.ShowFolder(&favourites));
    EXPECT_EQ(v.Names(), c.order) << "favourites are listed in their list's order, not by name";
  }
}

// Material items of another view dropped onto the link folders of outside services.
TEST(MaterialView, LinkFoldersTakeTheFirstSuitableMaterialOrAlert) {
  View v;
  MaterialTree &t = v.tree;
  t.Material("User/Material/m1", MATERIAL_KIND_LAYER_SET, "first", "a.qlk");
  t.Material("User/Material/m2", MATERIAL_KIND_LAYER_SET, "second", "b.qlk");
  t.Material("User/Material/pic", MATERIAL_KIND_IMAGE, "picture", "p.jpg");
  // Builds a file head of 40 bytes: the text, one byte with the version and zeros to the end. The
  // version has to fit into one byte; 199 and 200 do.
  auto head = [](const char *text, int version) {
    std::string h(text);
    h += static_cast<char>(version);
    h.resize(40, '\0');
    return h;
  };
  t.Material("User/Material/w199", MATERIAL_KIND_WEB_DATA, "web199", "w.qwb");
  t.File("User/Material/w199/w.qwb", head("QuillvesselWebData", 199));
  t.Material("User/Material/w200", MATERIAL_KIND_WEB_DATA, "web200", "w.qwb");
  t.File("User/Material/w200/w.qwb", head("QuillvesselWebData", 200));
  t.Material("User/Material/copy", MATERIAL_KIND_COPIER_DATA, "copier", "c.qwp");
  t.File("User/Material/copy/c.qwp", head("QuillvesselXeroxData", 1));
  Alerts source;
  const RECT r{0, 0, 300, 300};
  source.Create(v.host, &r);
  CBrowseItem materials(t.Path("User/Material"));
  ASSERT_TRUE(source.ShowFolder(&materials));
  // Selects by display name, after clearing the selection. The items keep the order of the
  // source's list, whatever order the names are given in.
  auto select = [&](std::vector<std::string> names) {
    source.DeselectAll();
    for (int i = 0; i < source.GetItemCount(); ++i)
      for (const std::string &n : names)
        if (n == source.GetItem(i)->GetDisplayName().GetStr()) source.SetSelected(i, 1);
  };
  // The rows build on each other, because the lists stay saved between them: the second row
  // expects "first" from the first row, and the two after web199 still find it. Folder 14 takes
  // one of two layer sets, 15 takes both, and 18 passes over the picture and takes the copier data
  // without an alert.
  struct Case {
    int virtualKind, category;
    std::vector<std::string> dropped, kept;
    bool alert;
  } cases[] = {
      {14, 8, {"first", "second"}, {"first"}, false},
      {14, 8, {"picture"}, {"first"}, true},
      {17, 10, {"web199"}, {"web199"}, false},
      {17, 10, {"web200"}, {"web199"}, true},
      {17, 10, {"first"}, {"web199"}, true},
      {18, 11, {"picture", "copier"}, {"copier"}, false},
      {15, 9, {"first", "second"}, {"first", "second"}, false},
  };
  for (const Case &c : cases) {
    CBrowseItem folder;
    folder.SetVirtual(c.virtualKind);
    ASSERT_TRUE(v.view.ShowFolder(&folder));
    v.view.shown.clear();
    select(c.dropped);
    // Entering with a drag turns the highlight on, and the drop has to turn it off again, even
    // when nothing suitable was dropped.
    EXPECT_TRUE(v.view.DragOver(1, CDropServer::kEnter, UCPoint(5, 5), nullptr, &source));
    EXPECT_TRUE(v.view.GetDropHighlight()) << c.virtualKind;
    EXPECT_TRUE(v.view.Drop(1, UCPoint(5, 5), nullptr, &source));
    EXPECT_FALSE(v.view.GetDropHighlight());
    EXPECT_EQ(ListNames(c.category), c.kept) << c.virtualKind << " " << c.dropped.front();
    EXPECT_EQ(v.view.shown == std::vector<uint32_t>{MATERIALVIEW_ALERT_UNSUITED}, c.alert)
        << c.virtualKind << " " << c.dropped.front();
  }
  // A drop of the view's own items is not taken, nor one onto a real folder of tones.
  EXPECT_FALSE(v.view.Drop(1, UCPoint(5, 5), nullptr, &v.view));
  ASSERT_TRUE(v.Show("User/Tone"));
  EXPECT_TRUE(v.view.DragOver(1, CDropServer::kEnter, UCPoint(5, 5), nullptr, &source));
  // DragOver still answers true over a real tone folder, so the missing highlight is what tells
  // the user that nothing will be taken there.
  EXPECT_FALSE(v.view.GetDropHighlight());
  // Favourites count what they took.
  CBrowseItem favourites;
  favourites.SetVirtual(VIRTUAL_MATERIAL_FAVORITES);
  ASSERT_TRUE(v.view.ShowFolder(&favourites));
  select({"first", "picture", "copier"});
  v.view.Drop(1, UCPoint(5, 5), nullptr, &source);
  // The alert comes from the view the items were dragged from, not from the one that took them,
  // and carries the number added as text.
  EXPECT_EQ(source.shown, (std::vector<uint32_t>{MATERIALVIEW_ALERT_FAVORITES_ADDED}));
  EXPECT_EQ(source.arguments, (std::vector<std::string>{"3"}));
  EXPECT_EQ(ListNames(ITEMLINK_MATERIAL_FAVORITE), (std::vector<std::string>{"copier", "first", "picture"}));
  DestroyWindow(source);
}

// Three outcomes are kept apart: a file that is skipped leaves no trace and no alert, one that is
// taken is listed and selected, and one that fails gives an alert.
TEST(MaterialView, ImportsSkipDescriptorsAndTakeTonesAndOtherFiles) {
  View v;
  v.tree.Folder("User/Material/in");
  v.tree.Tone("Outside/t.tne", "imported");
  v.tree.File("Outside/info.mfd", "damaged");
  v.tree.File("Outside/tzw.fif", "12345678");
  ASSERT_TRUE(v.Show("User/Material/in"));
  v.view.ImportFiles({v.tree.Path("Outside/info.mfd"), v.tree.Path("Outside/tzw.fif")}, nullptr, nullptr);
  EXPECT_EQ(v.view.GetItemCount(), 0);
  EXPECT_TRUE(v.view.shown.empty()) << "skipped, not failed";
  EXPECT_TRUE(std::filesystem::is_empty(v.tree.Native("User/Material/in")));
  // Receives the items the import created. They are in the view's list too, where the new one
  // comes selected.
  std::vector<CBrowseItem *> made;
  v.view.ImportFiles({v.tree.Path("Outside/t.tne")}, &made, nullptr);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(v.view.GetItemCount(), 1);
  EXPECT_TRUE(v.view.IsSelected(0));
  EXPECT_TRUE(std::filesystem::exists(v.tree.Native("User/Material/in/t.tne")));
  // Tones go only into a tone folder; a file that is no tone fails.
  ASSERT_TRUE(v.Show("User/Tone"));
  const int before = v.view.GetItemCount();
  v.tree.File("Outside/note.txt", "text");
  // One failure doesn't stop the rest: the tone is added and selected, and the text file gives the
  // single alert.
  v.view.ImportTones({v.tree.Path("Outside/t.tne"), v.tree.Path("Outside/note.txt")});
  EXPECT_EQ(v.view.GetItemCount(), before + 1);
  EXPECT_EQ(v.view.CountSelected(), 1);
  EXPECT_EQ(v.view.shown, (std::vector<uint32_t>{MATERIALVIEW_ALERT_IMPORT_TONE}));
}

TEST(MaterialView, RegistrationFailuresAlertByPriority) {
  struct Case {
    unsigned met;
    uint32_t alert;
  } cases[] = {
      {0, 0},
      {1u << 3 | 1u << 1, MATERIALVIEW_ALERT_REGISTER_FAILED},
      {1u << 4 | 1u << 2, MATERIALVIEW_ALERT_REGISTER_REFUSED},
      {1u << 4 | 1u << 3, MATERIALVIEW_ALERT_NO_FRAMES},
      {1u << 4, MATERIALVIEW_ALERT_REGISTER_OTHER},
  };
  for (const Case &c : cases) EXPECT_EQ(MaterialFailureAlert(c.met), c.alert) << c.met;
  // A target folder that cannot be made is a failure of the first kind.
  View v;
  // A plain file stands where the parent folder would have to be, so the folder "sub" can't be
  // created below it.
  v.tree.File("User/Material/file", "x");
  ASSERT_TRUE(v.Show("User/Material"));
  const UCFilePath below = v.tree.Path("User/Material/file/sub");
  v.view.CreateMaterials(nullptr, nullptr, nullptr, "", "", 0, 0, &below);
  EXPECT_EQ(v.view.shown, (std::vector<uint32_t>{MATERIALVIEW_ALERT_REGISTER_FAILED}));
}

// Application events against each kind of shown folder: what 18 appends, what 19 and 20 take away.
TEST(MaterialView, EventsFollowTheShownFolderKind) {
  View v;
  MaterialTree &t = v.tree;
  t.Folder("User/Material/fresh");
  // The folder is shown while still empty and the materials are written afterwards, so what
  // appears later can come just from the events.
  ASSERT_TRUE(v.Show("User/Material/fresh"));
  ASSERT_EQ(v.view.GetItemCount(), 0);
  t.Material("User/Material/fresh/text", MATERIAL_KIND_LAYER_SET, "text", "t.qlk", QVKIND_TEXT);
  t.Material("User/Material/fresh/page", MATERIAL_KIND_PAGE, "page", "p.qpg");
  t.Material("User/Material/fresh/ink", MATERIAL_KIND_LAYER_SET, "ink", "i.qlk");
  t.Material("User/Material/fresh/sub/deep", MATERIAL_KIND_LAYER_SET, "deep", "d.qlk");
  CBrowseItem text(t.Path("User/Material/fresh/text")), page(t.Path("User/Material/fresh/page")),
      ink(t.Path("User/Material/fresh/ink")), deep(t.Path("User/Material/fresh/sub/deep"));
  PutInList(ITEMLINK_MATERIAL_USER, {&text, &page, &ink, &deep});
  auto fillLists = [&] {
    PutInList(ITEMLINK_MATERIAL_FAVORITE, {&ink});
    PutInList(8, {&deep});
  };
  // The four materials differ in one respect each: "deep" lies in a sub-folder, "ink" is in the
  // favourites, "text" has the text layer kind and "page" the page kind. The same events are sent
  // in each case, so the shown folder alone decides what is appended.
  struct Case {
    const char *name;
    int virtualKind;  // -1 the real folder shown above, -2 nothing shown
    std::vector<std::string> appended;
  } cases[] = {
      {"real folder", -1, {"text", "page", "ink"}},
      {"favourites", VIRTUAL_MATERIAL_FAVORITES, {"ink"}},
      {"link folder", 14, {"deep"}},
      {"user texts", 13, {"text"}},
      {"user pages", 11, {"page"}},
      {"nothing shown", -2, {}},
  };
  for (const Case &c : cases) {
    if (c.virtualKind == -2) {
      v.view.ShowFolder(nullptr);
    } else if (c.virtualKind != -1) {
      // The case before has filled these two lists. They are emptied so that the folder starts
      // without items and the append is seen to come from the events.
      for (int32_t category : {int32_t{ITEMLINK_MATERIAL_FAVORITE}, int32_t{8}}) {
        CItemLink list(category, 1);
        list.Clear();
        list.Save();
      }
      CBrowseItem folder;
      folder.SetVirtual(c.virtualKind);
      ASSERT_TRUE(v.view.ShowFolder(&folder));
    }
    ASSERT_EQ(v.view.GetItemCount(), 0) << c.name;
    // Filled after the folder is shown, so the view has to look into the saved list when the event
    // arrives and can't rely on what it read at the listing.
    fillLists();
    for (CBrowseItem *item : {&text, &page, &ink, &deep}) v.view.OnEvent(18, 0, item);
    EXPECT_EQ(v.Names(), c.appended) << c.name;
    for (CBrowseItem *item : {&text, &page, &ink, &deep}) v.view.OnEvent(18, 0, item);
    EXPECT_EQ(v.Names(), c.appended) << c.name << ": a listed item is only redrawn";
  }
  // 19: a favourite still in its list stays; once out of the list it leaves though its files stay.
  CBrowseItem favourites;
  favourites.SetVirtual(VIRTUAL_MATERIAL_FAVORITES);
  ASSERT_TRUE(v.view.ShowFolder(&favourites));
  ASSERT_EQ(v.Names(), (std::vector<std::string>{"ink"}));
  // For favourites the event asks whether the list still holds the item, not whether its files
  // exist. In a real folder, further down, the files decide.
  v.view.OnEvent(19, 0, &ink);
  EXPECT_EQ(v.view.GetItemCount(), 1);
  {
    CItemLink list(ITEMLINK_MATERIAL_FAVORITE, 1);
    list.Remove(ink);
    list.Save();
  }
  v.view.OnEvent(19, 0, &ink);
  EXPECT_EQ(v.view.GetItemCount(), 0);
  // In a real folder 19 waits until the item is gone; 20 takes every missing item.
  ASSERT_TRUE(v.Show("User/Material/fresh"));
  const int listed = v.view.GetItemCount();
  v.view.OnEvent(19, 0, &ink);
  EXPECT_EQ(v.view.GetItemCount(), listed);
  std::filesystem::remove_all(t.Native("User/Material/fresh/ink"));
  v.view.OnEvent(19, 0, &ink);
  EXPECT_EQ(v.view.GetItemCount(), listed - 1);
  std::filesystem::remove_all(t.Native("User/Material/fresh/page"));
  std::filesystem::remove_all(t.Native("User/Material/fresh/text"));
  v.view.OnEvent(20, 0, nullptr);
  EXPECT_EQ(v.Names(), (std::vector<std::string>{"sub"}));
  t.Material("User/Material/fresh/again", MATERIAL_KIND_LAYER_SET, "again", "a.qlk");
  v.view.OnEvent(21, 0, nullptr);
  // "again" would come first by name, so this order also shows that the new listing puts folders
  // in front.
  EXPECT_EQ(v.Names(), (std::vector<std::string>{"sub", "again"}));
}

// Layers of a page become one material each, with the layers of a selected folder inside it.
TEST(MaterialView, SelectedLayersBecomeMaterialsInTheShownFolder) {
  View v;
  v.tree.Folder("User/Material/made");
  ASSERT_TRUE(v.Show("User/Material/made"));
  QVPageDocument page;
  QVPageInfo info;
  info.SetBaseResolution(600);
  info.SetUnit(0);
  info.SetPageSize(UCLength(800, 0, 600), UCLength(600, 0, 600));
  page.CreateNewPage(info, 0);
  auto raster = [&](const char *name, int indent) {
    QVLayer *layer = QVLayer::CreateLayer(QVKIND_RASTER_V3, 0, &page, 0);
    layer->Create(40, 30, 8, 600, name);
    layer->SetPaletteIndent(indent);
    page.InsertLayer(layer, -1, 0);
    return layer;
  };
  QVLayer *one = raster("one", 0);
  QVLayer *two = raster("two", 0);
  // Clears the selection of every layer on the page, including layers it may have been created
  // with, so that exactly "one" and "two" become materials.
  for (int i = 0; i < page.GetLayerArray()->GetCount(); ++i) page.GetLayerArray()->GetLayer(i)->Select(0);
  one->Select(1);
  two->Select(1);
  v.view.CreateMaterials(nullptr, &page, nullptr, "", "", 0, 0, nullptr);
  EXPECT_TRUE(v.view.shown.empty()) << std::hex << (v.view.shown.empty() ? 0 : v.view.shown[0]);
  ASSERT_EQ(v.view.GetItemCount(), 2);
  EXPECT_EQ(v.view.CountSelected(), 2) << "the new materials come selected";
  std::set<std::string> names;
  for (int i = 0; i < v.view.GetItemCount(); ++i) names.insert(v.view.GetItem(i)->GetDisplayName().GetStr());
  EXPECT_EQ(names, (std::set<std::string>{"one", "two"}));
  // Two entries on disk for two materials also show that nothing temporary was left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(v.tree.Native("User/Material/made")),
                          std::filesystem::directory_iterator()),
            2);
  // A given list is one material, named and described by the caller.
  QVLayerPtrArray both;
  both.Add(one);
  both.Add(two);
  // "one" and "two" are still selected, but the given list takes precedence and makes a single
  // material of both.
  v.view.CreateMaterials(nullptr, &page, &both, "pair", "two layers", 0, 0, nullptr);
  ASSERT_EQ(v.view.GetItemCount(), 3);
  CBrowseItem &pair = *v.view.GetItem(2);
  EXPECT_STREQ(pair.GetDisplayName().GetStr(), "pair");
  ASSERT_TRUE(pair.GetMaterialInfo());
  EXPECT_STREQ(pair.GetMaterialInfo()->keywords.GetStr(), "two layers");
  EXPECT_EQ(CItemLink(ITEMLINK_MATERIAL_USER, 1).GetCount(), 3) << "each one a user material";
  // The whole page is one material, made from a copy that goes with its scratch folder.
  const int before = v.view.GetItemCount();
  v.view.CreateMaterials(nullptr, &page, nullptr, "whole", "", 1, 0, nullptr);
  ASSERT_EQ(v.view.GetItemCount(), before + 1);
  CBrowseItem &whole = *v.view.GetItem(before);
  ASSERT_TRUE(whole.GetMaterialInfo());
  EXPECT_EQ(whole.GetMaterialInfo()->materialKind, MATERIAL_KIND_PAGE_FILE);
  EXPECT_STREQ(whole.GetDisplayName().GetStr(), "whole");
  // Saving the copy must not turn the open page into a document with a path, or a later save could
  // go to the scratch location.
  EXPECT_TRUE(page.IsNewDocument()) << "the page keeps no path of the copy";
  // Layers dropped onto a folder outside the user's materials are not taken.
  ASSERT_TRUE(v.Show("User/Tone"));
  EXPECT_FALSE(v.view.Drop(2, UCPoint(5, 5), nullptr, nullptr));
}

// Every change of the list stops the thumbnail worker first; run under ThreadSanitizer this shows that
// listing, sorting, deleting, imports and drops never race with it.
TEST(MaterialView, ListChangesWhileTheThumbnailWorkerRuns) {
  View v(400, 300);
  // Numbers from 100 to 123 give names of equal length. A round deletes two tones and imports one,
  // so 24 leave enough items for four rounds.
  for (int i = 0; i < 24; ++i) v.tree.Tone("User/Tone/many/t" + std::to_string(100 + i) + ".tne", "t");
  v.tree.ToneFolder("User/Tone/many", 1, 0);
  v.view.SetViewMode(0);
  Alerts other;
  const RECT r{0, 0, 300, 300};
  other.Create(v.host, &r);
  // Handles at most 50 messages at a time, so a steady flow from the worker can't hold the round
  // up, and later changes meet a worker that may still be busy.
  auto pump = [] {
    MSG m;
    for (int i = 0; i < 50 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessageA(&m);
  };
  int runs = 0;
  for (int round = 0; round < 4; ++round) {
    ASSERT_TRUE(v.Show("User/Tone/many"));
    // Started by the listing; on a loaded machine its thread may not have begun to run yet.
    runs += v.view.GetWorker().IsRunning() || v.view.GetWorker().IsCreateThread();
    pump();
    v.view.Sort(MATERIALSORT_NAME | MATERIALSORT_DESCENDING, 1);
    pump();
    v.view.SelectAll();
    v.view.Render();
    v.view.DeselectAll();
    v.view.SetSelected(0, 1);
    v.view.SetSelected(1, 1);
    v.view.DeleteSelected();
    pump();
    v.view.ImportTones({v.tree.Path("User/Tone/a.tne")});
    pump();
    CBrowseItem again(v.tree.Path("User/Tone/many/t110.tne"));
    v.view.OnEvent(18, 0, &again);
    v.view.OnEvent(20, 0, nullptr);
    pump();
    // Items of another view dropped on favourites shown here.
    CBrowseItem many(v.tree.Path("User/Tone/many"));
    ASSERT_TRUE(other.ShowFolder(&many));
    other.SelectAll();
    CBrowseItem favourites;
    favourites.SetVirtual(VIRTUAL_TONE_FAVORITES);
    ASSERT_TRUE(v.view.ShowFolder(&favourites));
    v.view.Drop(1, UCPoint(5, 5), nullptr, &other);
    v.view.Refresh();
    pump();
  }
  EXPECT_GT(runs, 0) << "the worker ran beside the changes";
  EXPECT_GT(v.view.GetItemCount(), 0);
  // This second view isn't covered by the destructor of View, so its worker is stopped here before
  // its window is destroyed.
  other.StopThumbnails();
  DestroyWindow(other);
}

TEST(MaterialView, ADividerDraggedToNineKeepsTheLastWidthAboveNine) {
  View v(400, 300);
  v.view.SetViewMode(3);
  ASSERT_TRUE(v.Show("User/Tone"));
  const RECT list = v.view.GetListRect();
  const int y = list.top + 10;
  int divider = -1;
  // The place of the divider isn't known beforehand, so the header is searched from the left for
  // the first pixel that answers as the divider of column 0.
  for (int x = list.left; x < list.right && divider < 0; ++x) {
    const CMaterialView::HitResult hit = v.view.HitTest(POINT{x, y}, 1);
    if ((hit.flags & MATERIALHIT_DIVIDER) && hit.column == 0) divider = x;
  }
  ASSERT_GE(divider, 0) << "no divider for the name column";
  const int start = v.view.GetColumnWidth(0);
  v.view.OnLButtonDown(POINT{divider, y}, 0);
  struct Step {
    // dx is measured from the press, not from the previous move. The first step makes the column
    // 10 wide, the next two would make it 9 and 2 and leave it at 10, and the last gives start +
    // 40 as if they had not happened.
    int dx, width;
  } steps[] = {{-(start - 10), 10}, {-(start - 9), 10}, {-(start - 2), 10}, {40, start + 40}};
  for (const Step &step : steps) {
    v.view.OnMouseMove(POINT{divider + step.dx, y});
    EXPECT_EQ(v.view.GetColumnWidth(0), step.width) << step.dx;
  }
  v.view.OnLButtonUp(POINT{divider + 40, y});
}

TEST(MaterialView, RenamesAreRefusedInLinkFoldersAndUserListEntriesFollowARenamedFolder) {
  View v;
  v.tree.Material("User/Material/group/m", MATERIAL_KIND_LAYER_SET, "m", "m.qlk");
  CBrowseItem material(v.tree.Path("User/Material/group/m"));
  PutInList(ITEMLINK_MATERIAL_USER, {&material});
  for (int kind : {14, 15, 17, 18}) {
    // Folder kinds and list categories are numbered apart: 14 goes with 8, 15 with 9, 17 with 10
    // and 18 with 11.
    PutInList(kind == 14 ? 8 : kind == 15 ? 9 : kind == 17 ? 10 : 11, {&material});
    CBrowseItem folder;
    folder.SetVirtual(kind);
    ASSERT_TRUE(v.view.ShowFolder(&folder));
    ASSERT_EQ(v.view.GetItemCount(), 1) << kind;
    // The refusal returns the kind of the link folder itself, so the caller can tell which folder
    // refused; 0 would mean that there was no refusal.
    EXPECT_EQ(v.view.BeginRename(0), kind);
    EXPECT_FALSE(IsWindowVisible(v.view.GetInlineEdit()));
  }
  ASSERT_TRUE(v.Show("User/Material"));
  ASSERT_EQ(v.Names(), (std::vector<std::string>{"group"}));
  ASSERT_EQ(v.view.BeginRename(0), 0);
  SetWindowTextA(v.view.GetInlineEdit(), "renamed");
  // The list names the material "m", but it is the folder above it that is renamed. The saved path
  // has to change in its middle part, from group/m to renamed/m, or the entry would point to
  // nothing.
  v.view.EndRename(1);
  ASSERT_TRUE(std::filesystem::is_directory(v.tree.Native("User/Material/renamed/m")));
  CItemLink user(ITEMLINK_MATERIAL_USER, 1);
  ASSERT_EQ(user.GetCount(), 1);
  EXPECT_EQ(user.GetAt(0)->GetPath(), v.tree.Path("User/Material/renamed/m"));
}

}  // namespace materialview_test
