/*
 * Builds the material palette, its folder tree, path box and item view inside a hosted application
 * and checks them against folders and files made on disk for the test. A test body runs within
 * RunApplication, so the windows it creates have a living application and message machinery around
 * them. Stored settings and folders are written before the palette is constructed or a folder is
 * shown, because that is when they are read. Drags, selections and commands are then driven by
 * direct calls or window messages, and the results are read back from the controls, the recorded
 * events or the disk.
 */
#include "app/materials/materialpalette.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/controls/shareduiresources.h"
#include "app/materials/browseitem.h"
#include "app/materials/testsupport/materialtree.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/shell/userenvironment.h"
#include "common/pref/ucregkey.h"
#include "platform/win/dialog/windialog.h"

namespace materialpalette_test {

// Records the application events the palette fires.
struct Events : CEventHandler {
  // The types stay in firing order, so a test can compare the whole sequence and notice an extra
  // or swapped event as well as a missing one.
  std::vector<int> types;
  void OnEvent(int type, intptr_t, void *) override { types.push_back(type); }
};

// Runs the body inside the application, with the home made before it and destroyed after it. A
// failing ASSERT inside the body leaves only that lambda; the application still winds down, and
// its exit code is checked here.
void runIn(const std::function<void(HostApp &)> &body) {
  ShellHome home;
  HostApp app;
  app.body = body;
  ASSERT_EQ(RunApplication(app), 0);
}

// Writes into the section that the palette reads in its constructor, so it has to be called before
// the palette is made. Values stored afterwards would not reach an existing palette.
void Store(const std::function<void(UCRegKey &)> &write) {
  UCRegKey key;
  ASSERT_TRUE(key.Open(*GetAppSettingsFolder(), MakeRegKeyPath("Data", "MaterialPalette"), UCRegKey::kWrite));
  write(key);
}

// All values are read straight after construction, with no window created. The folder has to exist
// first, since a link to a folder that is not there is dropped from the list.
TEST(MaterialPalette, AMissingSectionGivesTheDefaultsWithThePicturesFolderAsLink) {
  runIn([](HostApp &) {
    std::filesystem::create_directories(std::string(std::getenv("HOME")) + "/Pictures");
    CMaterialPalette palette;
    EXPECT_EQ(palette.GetShowTree(), 1);
    EXPECT_EQ(palette.GetShowPreview(), 1);
    EXPECT_EQ(palette.GetViewModeSetting(), 2);
    EXPECT_DOUBLE_EQ(palette.GetPreviewScale(), 25.0);
    EXPECT_EQ(palette.GetSeparateHorz(), 50);
    EXPECT_EQ(palette.GetSeparateVert(), 125);
    ASSERT_EQ(palette.GetLinkPaths().size(), 1u);
    char native[1024] = {};
    palette.GetLinkPaths()[0].GetNativePath(native);
    EXPECT_EQ(std::string(native), std::string(std::getenv("HOME")) + "/Pictures");
  });
}

TEST(MaterialPalette, StoredSplittersOutsideTheirRangeAndVanishedLinksAreMended) {
  runIn([](HostApp &) {
    const std::string kept = std::string(std::getenv("HOME")) + "/kept";
    std::filesystem::create_directories(kept);
    // A stored percentage outside the range falls back to the default instead of moving to the
    // nearest limit: 10 and 90 both give 50, while 35 stands. Dragging behaves differently and
    // stops at 20 or 80.
    for (int horz : {10, 90, 35}) {
      Store([&](UCRegKey &key) {
        // Two links are announced and the first does not exist, so the test also shows that a
        // missing link does not end the reading before the second one. The link names count from
        // 1.
        key.SetValue(int32_t{2}, "LinkPathCount");
        key.SetValue(UCFilePath((std::string(std::getenv("HOME")) + "/gone").c_str()), "LinkPath1");
        UCFilePath path;
        path.SetNativePath(kept.c_str());
        key.SetValue(path, "LinkPath2");
        key.SetValue(int32_t{horz}, "SeparateHorz");
        key.SetValue(int32_t{3}, "ViewMode");
      });
      CMaterialPalette palette;
      EXPECT_EQ(palette.GetSeparateHorz(), horz == 35 ? 35 : 50) << horz;
      EXPECT_EQ(palette.GetViewModeSetting(), 3);
      ASSERT_EQ(palette.GetLinkPaths().size(), 1u) << "the vanished path is dropped";
      // Saving writes the list as it was mended, so the count goes from 2 to 1. The next round
      // stores 2 again, which keeps the three rounds independent.
      palette.SaveMaterialSettings();
      UCRegKey key;
      ASSERT_TRUE(key.Open(*GetAppSettingsFolder(), MakeRegKeyPath("Data", "MaterialPalette"), UCRegKey::kRead));
      int32_t count = 0;
      key.GetValue(count, "LinkPathCount");
      EXPECT_EQ(count, 1) << "the count written back shrinks";
    }
  });
}

TEST(MaterialPalette, TheLayoutFollowsThePanesAndTheSplitters) {
  runIn([](HostApp &) {
    CMaterialPalette palette;
    // The scroll bar size comes from the system, so the expected edges are worked out from it and
    // hold for other metrics too.
    const int W = GetSystemMetrics(SM_CXVSCROLL);
    CMaterialPalette::Layout l = palette.ComputeLayout(400, 300);
    // The bar is four pixels wide and centred on the split: 125 gives 123 to 127, and the
    // right-hand panes start at its right edge.
    EXPECT_EQ(l.vertBar.left, 123);
    EXPECT_EQ(l.vertBar.right, 127);
    EXPECT_EQ(l.x0, 127);
    // The percentage applies to 278 of the 300 pixels of height, and the added 50 rounds to the
    // nearest pixel: (13900 + 50) / 100 is 139, so the bar starts at 20 + 139 = 159.
    const int t = (278 * 50 + 50) / 100;
    EXPECT_EQ(l.horzBar.top, 20 + t);
    EXPECT_EQ(l.tree.bottom, l.horzBar.top);
    EXPECT_EQ(l.preview.top, l.horzBar.bottom);
    EXPECT_EQ(l.path.right, 400 - W - 44);
    EXPECT_EQ(l.view.top, 50);
    EXPECT_EQ(l.view.bottom, 300 - W);
    EXPECT_EQ(l.info.top, l.view.bottom + 2);
    // The panes are hidden one after the other on the same palette, so the second layout has the
    // preview off already and shows what is left when neither pane takes room.
    palette.SetShowPreview(0);
    l = palette.ComputeLayout(400, 300);
    EXPECT_EQ(l.tree.bottom, 300) << "without the preview the tree runs to the bottom";
    palette.SetShowTree(0);
    l = palette.ComputeLayout(400, 300);
    EXPECT_EQ(l.x0, 2) << "both panes hidden put the path box and the view at x = 2";
    EXPECT_EQ(l.view.left, 2);
    EXPECT_EQ(l.path.left, 2);
    // The box lists small, large, list, details.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(CMaterialPalette::BoxIndexOfMode(CMaterialPalette::ModeOfBoxIndex(i)), i);
    // The box index is not the mode number: index 0 is mode 2. The round trip above would also
    // pass for a plain identity mapping, so these two lines pin the actual order.
    EXPECT_EQ(CMaterialPalette::ModeOfBoxIndex(0), 2);
    EXPECT_EQ(CMaterialPalette::ModeOfBoxIndex(3), 3);
  });
}

TEST(MaterialPalette, SplittersAreClampedAndAPageBackupFiresItsEvents) {
  runIn([](HostApp &app) {
    // The palette is made with new and handed to the application; the test keeps a plain pointer
    // and does not delete it.
    auto *palette = new CMaterialPalette;
    app.AddPalette(palette);
    const RECT r{0, 0, 400, 300};
    palette->Create(app.frame, &r);
    // The vertical split keeps at least 40 pixels on either side: 10 is raised to 40, and the
    // client's right edge is pulled back to 40 short of it.
    palette->DragVertSplitter(10);
    EXPECT_EQ(palette->GetSeparateVert(), 40);
    RECT c{};
    GetClientRect(*palette, &c);
    palette->DragVertSplitter(c.right);
    EXPECT_EQ(palette->GetSeparateVert(), c.right - 40);
    // The horizontal split is kept as a percentage from 20 to 80, so a drag to either end of the
    // height stops at those values, whatever the height is.
    palette->DragHorzSplitter(22, c.bottom);
    EXPECT_EQ(palette->GetSeparateHorz(), 20);
    palette->DragHorzSplitter(c.bottom, c.bottom);
    EXPECT_EQ(palette->GetSeparateHorz(), 80);

    // The handler is added only after the splitter drags, so the list starts with what the backups
    // fire.
    Events events;
    app.AddEventHandler(&events);
    const std::string page = std::string(std::getenv("HOME")) + "/p";
    std::filesystem::create_directories(page + "/layer");
    { std::ofstream(page + "/page.qpg") << "x"; }
    UCFilePath file;
    file.SetNativePath((page + "/page.qpg").c_str());
    // A source that does not exist returns 0 before anything is made, which the empty event list
    // confirms.
    EXPECT_EQ(palette->AddPageBackup(UCFilePath((page + "/none.qpg").c_str()), "gone"), 0);
    EXPECT_TRUE(events.types.empty());
    EXPECT_EQ(palette->AddPageBackup(file, "kept"), 1);
    EXPECT_EQ(events.types, (std::vector<int>{21, 18})) << "the folder made, then the material";
    events.types.clear();
    // The backup folder is there from the first call, so the second one fires only the material's
    // event.
    EXPECT_EQ(palette->AddPageBackup(file, "kept again"), 1);
    EXPECT_EQ(events.types, (std::vector<int>{18}));
    // The handler lives on the stack of this body, so it has to be taken off the application
    // before it goes out of scope.
    app.RemoveEventHandler(&events);
    // Without a page window nothing is pasted; the installer start answers, hidden or not.
    EXPECT_EQ(palette->GetCommandState(41000), APPCMD_DISABLED);
    palette->ShowWindow(SW_HIDE);
    EXPECT_EQ(palette->GetCommandState(41021), APPCMD_ENABLED);
  });
}

// Tones of the view dragged over the tree: a user tone folder takes them, a factory store does not.
TEST(MaterialPalette, TheTreeTakesTonesDraggedFromTheViewIntoAUserToneFolder) {
  runIn([](HostApp &app) {
    MaterialTree tree;
    tree.ToneFolder("User/Tone", 1, 0);
    tree.ToneFolder("User/Tone/dest", 1, 0);
    tree.Tone("User/Tone/a.tne", "a");
    tree.Tone("Settings/Tone/f.tne", "f");
    auto *palette = new CMaterialPalette;
    app.AddPalette(palette);
    const RECT r{0, 0, 500, 400};
    palette->Create(app.frame, &r);
    ShowWindow(*palette, SW_SHOW);
    palette->ShowFolder(tree.Path("User/Tone"));
    CMaterialView &view = *palette->GetMaterialView();
    ASSERT_TRUE(view.GetShownFolder());
    // The shown folder holds the subfolder dest beside the tone, so the tone is found by its kind
    // and not by an assumed position.
    int tone = -1;
    for (int i = 0; i < view.GetItemCount(); ++i)
      if (view.GetItem(i)->IsTone()) tone = i;
    ASSERT_GE(tone, 0);
    view.SetSelected(tone, 1);
    CWMaterialTreeView &t = palette->GetTree();
    // Gives a node and a screen point on its label. TVM_GETITEMRECT expects the node's handle in
    // the first bytes of the rectangle it fills, hence the memcpy; wParam 1 asks for the text
    // alone. The answer is in client coordinates, while the drag calls take screen coordinates.
    auto pointOf = [&](const UCFilePath &path) {
      HTREEITEM node = t.FindChildItem(CBrowseItem(path), t.GetChildItem(nullptr), 1);
      EXPECT_TRUE(node) << path;
      RECT rect{};
      std::memcpy(&rect, &node, sizeof node);
      SendMessageA(t, TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&rect));
      POINT p{rect.left + 3, (rect.top + rect.bottom) / 2};
      ClientToScreen(t, &p);
      return std::make_pair(node, UCPoint(p.x, p.y));
    };
    // A node under a collapsed parent has no rectangle, so the parent is opened before the point
    // on its child is asked for.
    t.Expand(t.FindChildItem(CBrowseItem(tree.Path("User/Tone")), t.GetChildItem(nullptr), 1), TVE_EXPAND);
    const auto [dest, at] = pointOf(tree.Path("User/Tone/dest"));
    // The data pointer is null throughout: the dragged tones are taken from the selection of the
    // view passed as the source.
    EXPECT_EQ(t.DragOver(1, CDropServer::kEnter, at, nullptr, &view), 1);
    EXPECT_EQ(t.GetDropHighlight(), dest);
    const auto [factory, over] = pointOf(tree.Path("Settings/Tone"));
    t.DragOver(1, CDropServer::kOver, over, nullptr, &view);
    EXPECT_EQ(t.GetDropHighlight(), nullptr) << "a factory store takes nothing";
    EXPECT_EQ(t.DragOver(2, CDropServer::kOver, at, nullptr, &view), 0) << "layers are not the tree's";
    // The drag returns to the folder first, so the drop starts from a highlighted target and the
    // next check shows that dropping clears the highlight.
    t.DragOver(1, CDropServer::kOver, at, nullptr, &view);
    EXPECT_EQ(t.Drop(1, at, nullptr, &view), 1);
    EXPECT_EQ(t.GetDropHighlight(), nullptr);
    // The drop moves the tone: the file has to appear in the target folder and be gone from its
    // old one.
    EXPECT_TRUE(std::filesystem::exists(tree.Native("User/Tone/dest/a.tne")));
    EXPECT_FALSE(std::filesystem::exists(tree.Native("User/Tone/a.tne")));
    // Places carry their own icons, just left of their text; folders keep the shell's.
    HTREEITEM root = t.GetChildItem(nullptr);
    const RECT icon = t.GetPlaceIconRect(root);
    RECT text{};
    std::memcpy(&text, &root, sizeof root);
    SendMessageA(t, TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&text));
    EXPECT_EQ(icon.right, text.left - 3);
    EXPECT_EQ(icon.right - icon.left, GetSystemMetrics(SM_CXSMICON));
    EXPECT_EQ(icon.top, text.top);
    const RECT none = t.GetPlaceIconRect(factory);
    EXPECT_TRUE(IsRectEmpty(&none)) << "a folder is no place";
  });
}

// A palette over a fresh tree, shown, for the tests of its folder tree and path box.
struct ShownPalette {
  // The application is given the palette in the constructor; this struct only holds a pointer to
  // it, so copying or leaving the struct does not touch the window.
  CMaterialPalette *palette = new CMaterialPalette;
  ShownPalette(HostApp &app, const RECT &r = RECT{0, 0, 500, 400}) {
    app.AddPalette(palette);
    palette->Create(app.frame, &r);
    ShowWindow(*palette, SW_SHOW);
  }
  // Searches from the first root down through all levels and gives null when no node matches,
  // which a test can use to show that a node is gone.
  HTREEITEM Node(const UCFilePath &path) {
    CWMaterialTreeView &t = palette->GetTree();
    return t.FindChildItem(CBrowseItem(path), t.GetChildItem(nullptr), 1);
  }
};

struct PathEntry {
  std::string text;
  int indent, image;
  bool operator==(const PathEntry &) const = default;
};

// Reads the entries from the control itself, so it checks what is shown and not what the class
// remembers. The mask says which fields the control fills in; the text is copied out before its
// buffer ends with the loop round.
std::vector<PathEntry> pathEntries(HWND box) {
  std::vector<PathEntry> out;
  const int n = static_cast<int>(SendMessageA(box, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[256] = {};
    COMBOBOXEXITEMA e{};
    e.mask = CBEIF_TEXT | CBEIF_INDENT | CBEIF_IMAGE;
    e.iItem = i;
    e.pszText = text;
    e.cchTextMax = sizeof text;
    SendMessageA(box, CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(&e));
    out.push_back({text, e.iIndent, e.iImage});
  }
  return out;
}

// Without a face of their own the tree and the scale field drew in the screen's bold system face, too
// wide for the tree's labels.
TEST(MaterialPalette, TheTreeAndTheScaleFieldDrawInThePalettesFace) {
  runIn([](HostApp &app) {
    ShownPalette shown(app);
    const HFONT face = GetSharedUIFont(0);
    // WM_GETFONT answers null for a control left with the system font, so a null shared font would
    // make the comparisons below pass for the wrong reason.
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageA(HWND(shown.palette->GetTree()), WM_GETFONT, 0, 0)), face);
    ASSERT_NE(shown.palette->GetPreview(), nullptr);
    EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageA(HWND(shown.palette->GetPreview()->GetScaleEdit()), WM_GETFONT, 0, 0)),
              face);
  });
}

// A split the person never set widens so that the labels of the tree's first two levels need no sideways
// scroll, as far as the view keeps two small cells beside its bar; a stored one stands.
TEST(MaterialPalette, AnUnsetSplitWidensToTheTreesLabelsAsFarAsTheViewKeepsRoom) {
  struct Case {
    const char *what;
    int width;
    int stored;  // 0: none
    bool whole;
  };
  // The three cases pin both limits: at 420 the split may grow until the labels fit, at 304 the
  // view's least width stops it, and a stored 125 stays although there would be room.
  for (const Case &k : {Case{"wide", 420, 0, true}, Case{"narrowest", 304, 0, false}, Case{"stored", 420, 125, false}}) {
    runIn([&](HostApp &app) {
      MaterialTree tree;
      tree.ToneFolder("User/Tone", 1, 0);
      if (k.stored) Store([&](UCRegKey &key) { key.SetValue(int32_t{k.stored}, "SeparateVert"); });
      ShownPalette shown(app, RECT{0, 0, k.width, 280});
      const HWND t = shown.palette->GetTree();
      SCROLLINFO range{sizeof range, SIF_RANGE, 0, 0, 0, 0, 0};
      ASSERT_TRUE(GetScrollInfo(t, SB_HORZ, &range));
      RECT treeClient{}, palette{};
      GetClientRect(t, &treeClient);
      GetClientRect(*shown.palette, &palette);
      // The view begins two pixels right of the split, past the second half of the bar.
      const int split = shown.palette->GetSeparateVert(), view = palette.right - (split + 2);
      const int least = 2 * CMaterialView::MetricsOf(2).cellWidth + GetSystemMetrics(SM_CXVSCROLL);
      // nMax is the last scroll position, so nMax + 1 is the width of the content; the labels fit
      // when that is no more than the client width.
      EXPECT_EQ(range.nMax + 1 <= treeClient.right, k.whole) << k.what << ": " << range.nMax + 1 << " in " << treeClient.right;
      if (k.stored) {
        EXPECT_EQ(split, k.stored);
      } else if (k.whole) {
        EXPECT_GT(split, CMaterialPalette::kDefaultSplit);
        EXPECT_GE(view, least);
      } else {
        // Equality matters here: the split has to use up all the room there is, not merely stay
        // out of the view's way.
        EXPECT_EQ(view, least) << k.what;
      }
    });
  }
}

TEST(MaterialPalette, ThePathBoxShowsTheChainDownToAFolderThreeLevelsBelowAStore) {
  runIn([](HostApp &app) {
    MaterialTree tree;
    tree.ToneFolder("User/Tone", 1, 0);
    tree.Folder("User/Tone/one/two/three");
    // A folder beside the chain. It would sit at indent 2 if the box listed whole folders, so the
    // loop below that allows nothing deeper than 1 outside the chain catches it.
    tree.Folder("User/Tone/one/aside");
    ShownPalette shown(app);
    CWPathComboBox &box = shown.palette->GetPathBox();
    CBrowseItem three(tree.Path("User/Tone/one/two/three"));
    box.SetPath(&three);
    const std::vector<PathEntry> entries = pathEntries(box);
    ASSERT_GE(entries.size(), 5u);
    // Each store's root first, then its places and folders; the chain under the user's tones.
    EXPECT_EQ(entries.front().indent, 0);
    EXPECT_EQ(entries.front().image, 0) << "the tone root's icon";
    // Zero can stand for not found, because entry 0 is a root at indent 0 and the search wants
    // indent 1.
    size_t user = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      auto *item = reinterpret_cast<CBrowseItem *>(box.GetItemData(static_cast<int>(i)));
      if (item && item->GetPath() == tree.Path("User/Tone") && entries[i].indent == 1) user = i;
    }
    ASSERT_GT(user, 0u) << [&] {
      std::string all;
      for (const PathEntry &e : entries) all += e.text + "/" + std::to_string(e.indent) + " ";
      return all;
    }();
    ASSERT_LT(user + 3, entries.size());
    EXPECT_EQ(entries[user + 1], (PathEntry{"one", 2, 9}));
    EXPECT_EQ(entries[user + 2], (PathEntry{"two", 3, 9}));
    EXPECT_EQ(entries[user + 3], (PathEntry{"three", 4, 9}));
    EXPECT_EQ(box.GetCurSel(), static_cast<int>(user + 3)) << "the shown folder is not the one selected";
    for (size_t i = 0; i < entries.size(); ++i) {
      if (i == user + 1 || i == user + 2 || i == user + 3) continue;
      EXPECT_LE(entries[i].indent, 1) << entries[i].text;
    }
    EXPECT_EQ(ImageList_GetImageCount(box.GetImageList()), 11);

    // One level up from the chain's second folder is its first; from the store, the root.
    SendMessageA(box, CB_SETCURSEL, user + 2, 0);
    ASSERT_TRUE(box.GetParentItem());
    EXPECT_TRUE(box.GetParentItem()->GetPath() == tree.Path("User/Tone/one"));
    SendMessageA(box, CB_SETCURSEL, user + 1, 0);
    EXPECT_TRUE(box.GetParentItem()->GetPath() == tree.Path("User/Tone"));
    SendMessageA(box, CB_SETCURSEL, user, 0);
    EXPECT_EQ(box.GetParentItem()->GetVirtualKind(), VIRTUAL_TONE_ROOT);
    SendMessageA(box, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(box.GetParentItem(), nullptr);

    // Choosing the chain's first folder in the box shows it in the tree.
    SendMessageA(box, CB_SETCURSEL, user + 1, 0);
    // As setting the selection by message sends no notification, the one a person's choice would
    // cause is sent by hand.
    SendMessageA(*shown.palette, WM_COMMAND, MAKEWPARAM(CMaterialPalette::kPath, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(static_cast<HWND>(box)));
    CBrowseItem *selected = shown.palette->GetTree().GetSelectedItem();
    ASSERT_TRUE(selected);
    EXPECT_TRUE(selected->GetPath() == tree.Path("User/Tone/one"));
  });
}

TEST(MaterialPalette, ASelectedNodeDropsAFolderDeletedOnDiskAndChildrenSortByItem) {
  runIn([](HostApp &app) {
    MaterialTree tree;
    tree.ToneFolder("User/Tone", 1, 0);
    // The folders are made out of order, so the first check proves sorting and not the order of
    // creation.
    for (const char *name : {"User/Tone/beta", "User/Tone/alpha", "User/Tone/gone"}) tree.Folder(name);
    ShownPalette shown(app);
    CWMaterialTreeView &t = shown.palette->GetTree();
    HTREEITEM user = shown.Node(tree.Path("User/Tone"));
    ASSERT_TRUE(user);
    t.Expand(user, TVE_EXPAND);
    auto names = [&] {
      std::string s;
      for (HTREEITEM c = t.GetChildItem(user); c; c = t.GetNextSiblingItem(c))
        s += std::string(t.GetItemOf(c)->GetDisplayName().GetStr()) + " ";
      return s;
    };
    EXPECT_EQ(names(), "alpha beta gone ");
    // The folder is removed without telling the tree. Collapsing and expanding keeps the children
    // already there; selecting the node is what reads the disk again.
    std::filesystem::remove_all(tree.Native("User/Tone/gone"));
    t.Expand(user, TVE_COLLAPSE);
    t.Expand(user, TVE_EXPAND);
    EXPECT_EQ(names(), "alpha beta gone ") << "a second expansion filled the node again";
    t.SelectNode(user);
    EXPECT_EQ(names(), "alpha beta ") << "the selected node kept a folder gone from the disk";
    EXPECT_EQ(shown.Node(tree.Path("User/Tone/gone")), nullptr);
  });
}

// Three tones dropped on the tone favourites: all three listed and counted in one box; again, nothing.
TEST(MaterialPalette, TonesDroppedOnTheFavouritesAreAddedOnceAndCounted) {
  runIn([](HostApp &app) {
    MaterialTree tree;
    tree.ToneFolder("User/Tone", 1, 0);
    for (const char *name : {"a", "b", "c"}) tree.Tone(std::string("User/Tone/") + name + ".tne", name);
    // Message boxes are recorded across tests, so the record is emptied to make the final
    // comparison cover this test alone.
    winDriverClearMessageBoxes();
    ShownPalette shown(app);
    shown.palette->ShowFolder(tree.Path("User/Tone"));
    CMaterialView &view = *shown.palette->GetMaterialView();
    for (int i = 0; i < view.GetItemCount(); ++i) view.SetSelected(i, view.GetItem(i)->IsTone() ? 1 : 0);
    ASSERT_EQ(view.CountSelected(), 3);
    CWMaterialTreeView &t = shown.palette->GetTree();
    HTREEITEM root = t.GetChildItem(nullptr);
    t.Expand(root, TVE_EXPAND);
    HTREEITEM favourites = nullptr;
    for (HTREEITEM c = t.GetChildItem(root); c; c = t.GetNextSiblingItem(c))
      if (t.GetItemOf(c)->GetVirtualKind() == VIRTUAL_TONE_FAVORITES) favourites = c;
    ASSERT_TRUE(favourites);
    RECT rect{};
    std::memcpy(&rect, &favourites, sizeof favourites);
    SendMessageA(t, TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&rect));
    POINT p{rect.left + 3, (rect.top + rect.bottom) / 2};
    ClientToScreen(t, &p);
    const UCPoint at(p.x, p.y);
    // The second drop is still accepted and returns 1, but adds nothing, so one message for two
    // rounds is what proves that duplicates are skipped.
    for (int round = 0; round < 2; ++round) {
      t.DragOver(1, CDropServer::kEnter, at, nullptr, &view);
      EXPECT_EQ(t.GetDropHighlight(), favourites);
      EXPECT_EQ(t.Drop(1, at, nullptr, &view), 1);
    }
    std::vector<std::string> told;
    for (const WinDriverMessageBox &b : winDriverMessageBoxes()) told.push_back(b.text);
    EXPECT_EQ(told, (std::vector<std::string>{"3 items were added to the favourites."}))
        << "tones already listed were reported again, or the count is not the tones'";
    // The thumbnail work is stopped while the folders it reads from still exist.
    view.StopThumbnails();
  });
}

// A story or page material whose file a document window shows is not deleted; the others go.
struct ShowingApp : HostApp {
  UCFilePath shown;
  CDocWindow *FindDocWindowByPath(const UCFilePath &path, uint32_t) override {
    // The returned pointer is a mere non-null mark for a file that is open. It is no real document
    // window, so it may be compared with null but not used.
    return path == shown ? reinterpret_cast<CDocWindow *>(this) : nullptr;
  }
};

class AlertedView : public CMaterialView {
 public:
  // Alerts are recorded instead of shown, each id with its argument at the same index; a null
  // argument is kept as an empty string.
  std::vector<uint32_t> alerts;
  std::vector<std::string> arguments;

 protected:
  void ShowAlert(uint32_t id, const char *argument, int) override {
    alerts.push_back(id);
    arguments.push_back(argument ? argument : "");
  }
};

TEST(MaterialPalette, AnOpenPageMaterialStaysWhenDeleted) {
  ShellHome home;
  ShowingApp app;
  app.body = [](HostApp &host) {
    auto &showing = static_cast<ShowingApp &>(host);
    MaterialTree tree;
    tree.Material("User/Material/open", MATERIAL_KIND_PAGE_FILE, "Open page", "page.qpg");
    tree.File("User/Material/open/page.qpg");
    tree.Material("User/Material/closed", MATERIAL_KIND_PAGE_FILE, "Closed page", "page.qpg");
    tree.File("User/Material/closed/page.qpg");
    showing.shown = tree.Path("User/Material/open/page.qpg");
    AlertedView view;
    const RECT r{0, 0, 300, 200};
    view.Create(host.frame, &r);
    CBrowseItem folder(tree.Path("User/Material"));
    ASSERT_TRUE(view.ShowFolder(&folder));
    ASSERT_EQ(view.GetItemCount(), 2);
    // Both items are selected in one go, so the test shows that the refused item does not stop the
    // deletion of the other and raises one alert, with its display name.
    view.SelectAll();
    view.DeleteSelected();
    EXPECT_EQ(view.alerts, (std::vector<uint32_t>{MATERIALVIEW_ALERT_OPEN_MATERIAL}));
    EXPECT_EQ(view.arguments, (std::vector<std::string>{"Open page"}));
    EXPECT_TRUE(std::filesystem::exists(tree.Native("User/Material/open/page.qpg")));
    EXPECT_FALSE(std::filesystem::exists(tree.Native("User/Material/closed")));
    ASSERT_EQ(view.GetItemCount(), 1);
    EXPECT_STREQ(view.GetItem(0)->GetDisplayName().GetStr(), "Open page");
    view.StopThumbnails();
    // The view object is on the stack, so its window is destroyed before the object goes.
    DestroyWindow(view);
  };
  ASSERT_EQ(RunApplication(app), 0);
}

}  // namespace materialpalette_test
