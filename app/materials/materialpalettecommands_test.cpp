/*
 * Drives a material palette through its numbered commands inside a running host application and
 * checks what each leaves behind: files on disk, saved link lists, page layers, view contents and
 * recorded message boxes. Each test hands a body to WithPalette, which builds the application, a
 * material tree and a visible palette, then runs the body from within RunApplication. A body shows
 * a folder or virtual place, selects items by display name, sends a command and inspects the
 * result. Dialog scripts and message box answers have to be queued before the command that needs
 * them, and recorded boxes pile up until they are cleared.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/dialogs/materialfinddlg.h"
#include "app/dialogs/materialfolderdlg.h"
#include "app/dialogs/tonefolderdlg.h"
#include "app/materials/browseitem.h"
#include "app/materials/itemlink.h"
#include "app/materials/materialpalette.h"
#include "app/materials/testsupport/materialtree.h"
#include "app/materials/testsupport/programtexts.h"
#include "app/palettes/propertypalette.h"
#include "app/palettes/propertytoneviews.h"
#include "app/shell/testsupport/apphost.h"
#include "app/windows/testsupport/newpagewindow.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/windriver.h"

namespace materialpalettecommands_test {

// Stands in for the two file choosers, so import and export run without a picker. A test presets
// the answer in a field; an empty preset makes the chooser return false, as if nothing had been
// chosen. The using declaration lets tests call OnControlNotify directly.
class TestPalette : public CMaterialPalette {
 public:
  UCFilePath exportTo;
  std::vector<UCFilePath> imports;
  using CMaterialPalette::OnControlNotify;

 protected:
  int ChooseToneFiles(std::vector<UCFilePath> &files) override {
    files = imports;
    return !files.empty();
  }
  int ChooseExportFolder(UCFilePath &folder) override {
    folder = exportTo;
    return !exportTo.IsEmpty();
  }
};

// Holds references to objects that live only while WithPalette's callback runs, so a test must not
// keep an Env beyond its body.
struct Env {
  HostApp &app;
  MaterialTree &tree;
  TestPalette &palette;
  CMaterialView &View() { return *palette.GetMaterialView(); }
  // The folder shown, then the items of those display names selected.
  void Show(const std::string &folder, const std::vector<std::string> &selected = {}) {
    palette.ShowFolder(tree.Path(folder));
    // A failed ASSERT here leaves this helper only; the calling test goes on with its next
    // statement.
    ASSERT_TRUE(View().GetShownFolder()) << folder;
    ASSERT_TRUE(View().GetShownFolder()->GetPath() == tree.Path(folder)) << folder;
    Select(selected);
  }
  // Virtual places are identified by kind and not by path, so they are reached by selecting an
  // item in the palette's tree instead of calling ShowFolder.
  void ShowPlace(int kind, const std::vector<std::string> &selected = {}) {
    CBrowseItem place;
    place.SetVirtual(kind);
    palette.GetTree().SelectItem(place);
    ASSERT_TRUE(View().GetShownFolder());
    ASSERT_EQ(View().GetShownFolder()->GetVirtualKind(), kind);
    Select(selected);
  }
  // Replaces the selection: everything is deselected first, so an empty list means nothing
  // selected. Names are compared with display names, which for a tone that reads is its stored
  // name and for an unreadable one the file name, as with "bad.tne" below.
  void Select(const std::vector<std::string> &names) {
    View().DeselectAll();
    for (const std::string &name : names) {
      bool found = false;
      // The loop does not stop at the first match, so items sharing a display name are all
      // selected.
      for (int i = 0; i < View().GetItemCount(); ++i)
        if (View().GetItem(i)->GetDisplayName() == name.c_str()) View().SetSelected(i, 1), found = true;
      ASSERT_TRUE(found) << name;
    }
  }
};

class PaletteHost : public HostApp {
 public:
  // The desktop moves another page forward while the palette hears nothing of it.
  void ActivateUnheard(CPageWindow *window) {
    // SendMessage returns only after the activation has been handled, so the counter is raised for
    // exactly that time. Counting up and down, instead of setting a flag, keeps an outer
    // suppression intact.
    ++eventsSuppressed;
    SendMessageA(ucwGetClientWnd(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(static_cast<HWND>(*window)), 0);
    --eventsSuppressed;
  }
};

// Runs one test body in a fresh application. The home is declared before the application and is
// therefore destroyed after it.
void WithPalette(const std::function<void(Env &)> &body) {
  ShellHome home;
  PaletteHost app;
  app.body = [&](HostApp &host) {
    // Text() loads its expected wording by id from the program's strings, so a test that expects a
    // further message needs that id in this list.
    AddProgramTexts({18, 22, 23, 330, 373, 474});
    MaterialTree tree;
    auto *palette = new TestPalette;
    host.AddPalette(palette);
    const RECT r{0, 0, 600, 400};
    palette->Create(host.frame, &r);
    // A hidden palette reports nearly all its commands as disabled and runs none, so it must be
    // visible before the body starts.
    ShowWindow(*palette, SW_SHOW);
    // Boxes recorded during start-up would otherwise be counted by OnlyBox.
    winDriverClearMessageBoxes();
    Env env{host, tree, *palette};
    body(env);
    // Scripts that a test queued but did not use must not answer a dialog of the next test.
    winDriverClearDialogScripts();
    // The tree is local to this callback, so thumbnail work is stopped while its files and folders
    // are still there.
    palette->GetMaterialView()->StopThumbnails();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

// Builds the expected message from the program's own format string, so tests compare the full text
// without repeating its wording. The argument goes in as a string, which is why a count is passed
// as "3".
std::string Text(int id, const char *argument) {
  UCString format, text;
  format.LoadStringA(static_cast<UINT>(id));
  text.Format(format.GetStr(), argument);
  return text.GetStr();
}

// Expects exactly one recorded box since the last clear. It uses EXPECT because ASSERT cannot be
// used in a function that returns a value; with no box it returns an empty string, so back() is
// never called on an empty list.
std::string OnlyBox() {
  EXPECT_EQ(winDriverMessageBoxes().size(), 1u);
  return winDriverMessageBoxes().empty() ? std::string() : winDriverMessageBoxes().back().text;
}

// States are compared for equality, so a command counts as checked only if it reports exactly
// APPCMD_CHECKED.
constexpr int E = APPCMD_ENABLED, D = APPCMD_DISABLED, C = APPCMD_CHECKED;

TEST(MaterialPaletteCommands, StatesFollowTheShownFolderAndTheSelection) {
  WithPalette([](Env &e) {
    e.tree.ToneFolder("User/Tone/box", 1, 0);
    e.tree.Tone("User/Tone/box/a.tne", "a");
    e.tree.Tone("User/Tone/box/b.tne", "b");
    e.tree.ToneFolder("User/Tone/box/sub", 1, 0);
    // The lock flag is what sets this folder apart from "box": renaming (41007), deleting (41008)
    // and making a new tone (41013) are refused here, while copying (41003) stays possible.
    e.tree.ToneFolder("User/Tone/locked", 1, TONEFOLDER_LOCKED);
    e.tree.Tone("User/Tone/locked/l.tne", "l");
    e.tree.Tone("Settings/Tone/f.tne", "f");
    // A row with a null folder uses the place instead. The map names only the commands that matter
    // for that row; the others are not checked.
    struct Case {
      const char *folder;  // or a place
      int place;
      std::vector<std::string> selected;
      std::map<int, int> states;
    } cases[] = {
        // The person's own tone folder takes new tones from the first start on.
        {"User/Tone", 0, {}, {{41013, E}}},
        {"User/Tone/box", 0, {}, {{41002, D}, {41003, D}, {41006, D}, {41008, D}, {41009, E}, {41010, D}, {41012, E},
                                  {41013, E}, {41014, E}, {41016, E}, {41018, D}, {41019, E}, {41027, E}, {41021, E}}},
        {"User/Tone/box", 0, {"a"}, {{41002, E}, {41003, E}, {41005, E}, {41006, E}, {41007, E}, {41008, E},
                                     {41010, E}, {41011, D}, {41018, E}, {41000, D}}},
        {"User/Tone/box", 0, {"sub"}, {{41002, D}, {41006, E}, {41011, E}, {41012, E}}},
        {"User/Tone/locked", 0, {"l"}, {{41013, D}, {41007, D}, {41008, D}, {41003, E}}},
        {"Settings/Tone", 0, {"f"}, {{41002, D}, {41003, E}, {41005, E}, {41007, D}, {41008, D},
                                     {41014, D}, {41016, D}, {41019, E}}},
        {nullptr, VIRTUAL_MATERIAL_ROOT, {}, {{41019, E}, {41027, D}, {41028, D}, {41014, D}, {41012, D}, {41022, C}}},
        {nullptr, VIRTUAL_TONE_FAVORITES, {}, {{41008, D}, {41027, E}, {41019, D}, {41005, D}}},
    };
    for (const Case &c : cases) {
      // Both helpers reset the selection before applying their own, so no row inherits the
      // selection of the row before it.
      if (c.folder) e.Show(c.folder, c.selected);
      else e.ShowPlace(c.place, c.selected);
      for (const auto &[id, state] : c.states)
        EXPECT_EQ(e.palette.GetCommandState(id), state) << (c.folder ? c.folder : "place") << " " << id;
    }
    // Hidden, only the installer start answers, and nothing runs.
    e.Show("User/Tone/box", {"a"});
    ShowWindow(e.palette, SW_HIDE);
    // Command 41022 is the current sort key and would be checked in a visible palette; hidden, it
    // has to report disabled instead.
    for (int id : {41003, 41009, 41022, 41030}) EXPECT_EQ(e.palette.GetCommandState(id), D) << id;
    EXPECT_EQ(e.palette.GetCommandState(41021), E);
    EXPECT_EQ(e.palette.DoCommand(41009), 0);
    // Select all (41009) must not have run: "a" is still the only selected item. The same command
    // returns 1 and selects every item once the palette is visible again.
    EXPECT_EQ(e.View().CountSelected(), 1);
    ShowWindow(e.palette, SW_SHOW);
    EXPECT_EQ(e.palette.DoCommand(41009), 1);
    EXPECT_EQ(e.View().CountSelected(), e.View().GetItemCount());
  });
}

TEST(MaterialPaletteCommands, SortingByAKeyIsAscendingAndTheDescendingBitToggles) {
  WithPalette([](Env &e) {
    e.Show("User/Tone");
    // The sort starts by name, ascending. The flags then go from NAME to NAME with DESCENDING, to
    // SIZE alone, and to SIZE with DESCENDING.
    EXPECT_EQ(e.palette.GetCommandState(41022), C);
    EXPECT_EQ(e.palette.GetCommandState(41030), E);
    e.palette.DoCommand(41030);
    EXPECT_EQ(e.View().GetSortFlags(), MATERIALSORT_NAME | MATERIALSORT_DESCENDING);
    EXPECT_EQ(e.palette.GetCommandState(41030), C);
    // Choosing a key replaces the whole flag value, which drops the descending bit; command 41030
    // only flips that bit and keeps the key.
    e.palette.DoCommand(41023);
    EXPECT_EQ(e.View().GetSortFlags(), MATERIALSORT_SIZE) << "a key chosen while descending sorts ascending";
    EXPECT_EQ(e.palette.GetCommandState(41023), C);
    EXPECT_EQ(e.palette.GetCommandState(41022), E);
    e.palette.DoCommand(41030);
    EXPECT_EQ(e.View().GetSortFlags(), MATERIALSORT_SIZE | MATERIALSORT_DESCENDING);
  });
}

TEST(MaterialPaletteCommands, ThePreviousEditionsFolderCommandNeedsThatFolder) {
  WithPalette([](Env &e) {
    e.Show("User/Tone");
    EXPECT_EQ(e.palette.GetCommandState(41020), E);
    // The program keeps the palette's settings where the library reads them.
    e.tree.folders.preferenceRoot = *GetAppSettingsFolder();
    e.tree.Apply();
    CWMaterialTreeView &t = e.palette.GetTree();
    // Searches the tree anew at each call, so it reports what is listed at that moment and not
    // what was there when the lambda was made.
    auto listed = [&] { return t.FindChildItem(CBrowseItem(e.tree.Path("Old/Tone")), t.GetChildItem(nullptr), 1) != nullptr; };
    EXPECT_FALSE(listed());
    e.palette.DoCommand(41020);
    EXPECT_EQ(e.palette.GetCommandState(41020), C);
    EXPECT_TRUE(listed()) << "the tree shows the previous edition's folder";
    e.palette.DoCommand(41020);
    EXPECT_FALSE(listed());
    // The third toggle leaves the setting on. The disabled state expected after the folder is
    // removed can then come only from the missing folder, not from a setting that is off.
    e.palette.DoCommand(41020);
    std::filesystem::remove_all(e.tree.Native("Old/Tone"));
    EXPECT_EQ(e.palette.GetCommandState(41020), D) << "without the folder, whatever the setting holds";
  });
}

TEST(MaterialPaletteCommands, DeletingAsksByPlaceAndCount) {
  WithPalette([](Env &e) {
    e.tree.ToneFolder("User/Tone/box", 1, 0);
    for (const char *name : {"a", "b", "c", "d"}) e.tree.Tone(std::string("User/Tone/box/") + name + ".tne", name);
    {
      // The list is saved and goes out of scope before the palette shows the favourites. Later
      // checks construct a new CItemLink, so they see what was stored and not this object.
      CItemLink favourites(ITEMLINK_TONE_FAVORITE, 1);
      CBrowseItem a(e.tree.Path("User/Tone/box/a.tne"));
      favourites.Append(&a, 1);
      favourites.Save();
    }
    e.ShowPlace(VIRTUAL_TONE_FAVORITES, {"a"});
    // The box opens during DoCommand, so its answer has to be waiting beforehand.
    winDriverAnswerMessageBox("", IDNO);
    e.palette.DoCommand(41008);
    // One entry among the favourites is asked about by name with message 18; three files in a real
    // folder are asked about by count with message 23.
    EXPECT_EQ(OnlyBox(), Text(18, "a"));
    EXPECT_EQ(CItemLink(ITEMLINK_TONE_FAVORITE, 1).GetCount(), 1) << "No keeps the entry";
    winDriverClearMessageBoxes();

    e.Show("User/Tone/box", {"a", "b", "c"});
    winDriverAnswerMessageBox("", IDYES);
    e.palette.DoCommand(41008);
    EXPECT_EQ(OnlyBox(), Text(23, "3"));
    for (const char *name : {"a", "b", "c"})
      EXPECT_FALSE(std::filesystem::exists(e.tree.Native(std::string("User/Tone/box/") + name + ".tne"))) << name;
    EXPECT_TRUE(std::filesystem::exists(e.tree.Native("User/Tone/box/d.tne")));
    // Of the four tones only "d" remains, and the view must show that without the folder being
    // opened again.
    EXPECT_EQ(e.View().GetItemCount(), 1);
  });
}

TEST(MaterialPaletteCommands, FactoryTonesAddedToTheFavouritesAreCounted) {
  WithPalette([](Env &e) {
    for (const char *name : {"f1", "f2", "f3"}) e.tree.Tone(std::string("Settings/Tone/") + name + ".tne", name);
    e.Show("Settings/Tone", {"f1", "f2", "f3"});
    e.palette.DoCommand(41005);
    EXPECT_EQ(OnlyBox(), Text(330, "3"));
    EXPECT_EQ(CItemLink(ITEMLINK_TONE_FAVORITE, 1).GetCount(), 3);
    winDriverClearMessageBoxes();
    // The same three tones are still selected and already in the list, so this second run adds
    // none and must stay silent.
    e.palette.DoCommand(41005);
    EXPECT_TRUE(winDriverMessageBoxes().empty()) << "nothing new, nothing said";
  });
}

TEST(MaterialPaletteCommands, PastedTonesAndMaterialsGoOntoThePageAndIntoTheirHistories) {
  WithPalette([](Env &e) {
    e.tree.Folder("User/Tone/mix");
    e.tree.File("User/Tone/mix/bad.tne", "junk");
    e.tree.Tone("User/Tone/mix/good.tne", "good");
    // The layer file named here gets real content further down, when a bitmap layer is saved over
    // the same path; the material can be pasted only after that.
    e.tree.Material("User/Tone/mix/zm", MATERIAL_KIND_LAYER, "zm", "ink.qbt", QVKIND_BITMAP);
    e.Show("User/Tone/mix", {"good"});
    EXPECT_EQ(e.palette.GetCommandState(41000), D) << "no page window";
    CPageWindowObject *window = NewTestPageWindow(300, 400, 600);
    ASSERT_TRUE(window);
    QVPageDocument &page = *window->GetPageDocument();
    {
      // This layer serves only to write ink.qbt. It is never put into the page's layer array and
      // is freed at the end of the block, so it does not affect the layer counts below.
      std::unique_ptr<QVLayer> layer(QVLayer::CreateLayer(QVKIND_BITMAP, 0, &page, 0));
      ASSERT_TRUE(layer);
      layer->Create(40, 30, 8, 600, "Ink");
      layer->SetSerializeVersion(0x300);
      UCFilePath path = e.tree.Path("User/Tone/mix/zm/ink.qbt");
      ASSERT_TRUE(layer->OnSaveDocument(&path));
    }
    EXPECT_EQ(e.palette.GetCommandState(41000), E);
    e.Select({"bad.tne", "zm"});
    EXPECT_EQ(e.palette.GetCommandState(41000), D) << "a first tone that does not read decides";
    // The counter-check: "zm" alone can be pasted, so the refusal just before came from the
    // unreadable tone selected with it.
    e.Select({"zm"});
    EXPECT_EQ(e.palette.GetCommandState(41000), E);

    const int before = page.GetLayerArray()->GetCount();
    e.Select({"good"});
    ASSERT_EQ(e.palette.DoCommand(41000), 1);
    QVLayerArray &layers = *page.GetLayerArray();
    ASSERT_EQ(layers.GetCount(), before + 1);
    int tones = 0;
    // Each comparison adds 0 or 1. A total of one shows that the pasted layer is a tone layer and
    // that the page had none before.
    for (int i = 0; i < layers.GetCount(); ++i) tones += layers.GetLayer(i)->GetLayerType() == QVKIND_TONE;
    EXPECT_EQ(tones, 1);
    {
      CItemLink record(ITEMLINK_TONE_RECORD, 1);
      ASSERT_EQ(record.GetCount(), 1);
      EXPECT_STREQ(record.GetAt(0)->GetDisplayName().GetStr(), "good");
    }
    e.Select({"zm"});
    ASSERT_EQ(e.palette.DoCommand(41000), 1);
    // Asks only for growth, since the number of layers a material brings is not fixed by this
    // test.
    EXPECT_GT(layers.GetCount(), before + 1) << "the material's layer came in";
    CItemLink record(ITEMLINK_MATERIAL_RECORD, 1);
    ASSERT_EQ(record.GetCount(), 1);
    EXPECT_TRUE(record.GetAt(0)->GetPath() == e.tree.Path("User/Tone/mix/zm"));
    layers.SetCurrentLayer(nullptr, 0, 1);
    window->DeleteWindow();
  });
}

TEST(MaterialPaletteCommands, ThePasteButtonPastesOntoThePageThePaletteShowsOnly) {
  WithPalette([](Env &e) {
    e.tree.Tone("User/Tone/good.tne", "good");
    e.Show("User/Tone", {"good"});
    CPageWindowObject *pages[2];
    for (auto *&p : pages) {
      p = NewTestPageWindow(300, 400, 600);
      ASSERT_TRUE(p);
      p->PresetCloseAnswer(0);
    }
    // The palette takes up the active page when idle. The page created last is in front, so it
    // shows pages[1].
    e.palette.OnIdle();
    ASSERT_EQ(e.palette.GetShownPage(), pages[1]);
    const auto count = [&](int i) { return pages[i]->GetPageDocument()->GetLayerArray()->GetCount(); };
    const int before[2] = {count(0), count(1)};
    const auto paste = [&] {
      // Presses the button by passing its control straight to the notification handler, so the
      // palette's own check of the page runs without mouse input.
      CBaseControl *button = e.palette.FindControl(CMaterialPalette::kPasteButton);
      ASSERT_TRUE(button);
      e.palette.OnControlNotify(button, 0, 0, nullptr);
    };

    // The button's state was the back page's: the press pastes nowhere, and the palette shows the front.
    static_cast<PaletteHost &>(e.app).ActivateUnheard(pages[0]);
    ASSERT_EQ(GetActivePageWindow(), pages[0]);
    paste();
    EXPECT_EQ(count(0), before[0]);
    EXPECT_EQ(count(1), before[1]);
    EXPECT_EQ(e.palette.GetShownPage(), pages[0]);
    // The first press only brought the palette up to date. Now shown page and active page agree,
    // so this press adds one layer to pages[0] and leaves pages[1] alone.
    paste();
    EXPECT_EQ(count(0), before[0] + 1);
    EXPECT_EQ(count(1), before[1]);
    for (CPageWindowObject *p : pages) {
      p->GetPageDocument()->GetLayerArray()->SetCurrentLayer(nullptr, 0, 1);
      p->DeleteWindow();
    }
  });
}

TEST(MaterialPaletteCommands, ToneFoldersAreMadeAndRenamedThroughTheirDialog) {
  WithPalette([](Env &e) {
    e.tree.ToneFolder("User/Tone/box", 1, 0);
    e.Show("User/Tone");
    // "#378" names the dialog by its resource number. Confirming it untouched accepts the proposed
    // name, hence "New folder" below.
    winDriverAnswerDialog("#378", IDOK);
    e.palette.DoCommand(41014);
    ASSERT_TRUE(std::filesystem::exists(e.tree.Native("User/Tone/New folder/tzw.fif"))) << "no new tone folder";
    e.Select({"box"});
    winDriverOnDialog("#378", [](HWND d) {
      SetDlgItemTextA(d, CWToneFolderDlg::ID_NAME, "Kept");
      LVITEMA state{};
      // LVM_SETITEMSTATE changes only the bits named in stateMask, so the mask has to cover both
      // bits being set. The 7 in the call is the index of the icon that is read back later.
      state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      state.state = LVIS_SELECTED | LVIS_FOCUSED;
      SendDlgItemMessageA(d, CWToneFolderDlg::ID_ICONS, LVM_SETITEMSTATE, 7, reinterpret_cast<LPARAM>(&state));
      SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    e.palette.DoCommand(41006);
    EXPECT_FALSE(std::filesystem::exists(e.tree.Native("User/Tone/box")));
    ASSERT_TRUE(std::filesystem::exists(e.tree.Native("User/Tone/Kept")));
    // Reads the folder afresh from disk, so the icon index checked is the one the command stored.
    CToneFolder kept(e.tree.Path("User/Tone/Kept"));
    ASSERT_TRUE(kept.FindDescriptor());
    EXPECT_EQ(kept.GetIconIndex(), 7);
    bool listed = false;
    for (int i = 0; i < e.View().GetItemCount(); ++i) listed |= e.View().GetItem(i)->GetDisplayName() == "Kept";
    EXPECT_TRUE(listed) << "the view was not reloaded";
  });
}

TEST(MaterialPaletteCommands, AnIconFolderWhosePathWouldGrowPastTheLimitKeepsItsName) {
  WithPalette([](Env &e) {
    const int base = static_cast<int>(e.tree.Native("User/Material/").size());
    // Sizes the name so that the folder's full path has 228 characters; 12 more make the 240 that
    // the command refuses. With a base of 60, the name has 168 characters and the longer one 180.
    // The base must stay below 228, or the subtraction turns negative and the cast yields a huge
    // length.
    const std::string name(static_cast<size_t>(228 - base), 'n');
    e.tree.File("User/Material/" + name + "/icon.jpg", "x");
    e.tree.File("User/Material/pics/icon.jpg", "x");
    e.Show("User/Material", {name});
    // 240 characters pass the dialog and are refused by the command; a name the file system cannot hold
    // is refused by the dialog, which stays open.
    for (const size_t length : {name.size() + 12, size_t{300}}) {
      winDriverOnDialog("#264", [length](HWND d) {
        SetDlgItemTextA(d, CWMaterialFolderDlg::ID_NAME, std::string(length, 'n').c_str());
        SendMessageA(d, WM_COMMAND, IDOK, 0);
        // A box at this point means the dialog itself refused the name and is still open, so it
        // has to be cancelled or DoCommand would not return. For the 240-character path no box
        // exists yet; it appears after the dialog has closed.
        if (!winDriverMessageBoxes().empty()) SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
      });
      e.palette.DoCommand(41006);
      EXPECT_EQ(OnlyBox(), Text(474, "")) << length;
      EXPECT_TRUE(std::filesystem::exists(e.tree.Native("User/Material/" + name)));
      // The dialog script of the next round tests whether any box exists, so one left over from
      // this round would mislead it as well as OnlyBox.
      winDriverClearMessageBoxes();
    }
    e.Select({"pics"});
    winDriverOnDialog("#264", [](HWND d) {
      SetDlgItemTextA(d, CWMaterialFolderDlg::ID_NAME, "photos");
      SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    e.palette.DoCommand(41006);
    EXPECT_TRUE(winDriverMessageBoxes().empty());
    EXPECT_FALSE(std::filesystem::exists(e.tree.Native("User/Material/pics")));
    // The picture was written as the single byte "x", so a size above 100 can only come from a
    // replacement.
    EXPECT_GT(std::filesystem::file_size(e.tree.Native("User/Material/photos/icon.jpg")), 100u)
        << "the unreadable picture was not replaced by the default one";
  });
}

TEST(MaterialPaletteCommands, ExportRefusesSystemFoldersAndNumbersCollidingCopies) {
  WithPalette([](Env &e) {
    e.tree.ToneFolder("User/Tone/box", 1, 0);
    e.tree.Tone("User/Tone/box/a.tne", "a");
    e.tree.Folder("out");
    e.tree.File("out/a.tne", "old");
    e.Show("User/Tone/box", {"a"});
    e.palette.exportTo = UCFilePath("/usr");
    e.palette.DoCommand(41018);
    EXPECT_EQ(OnlyBox(), Text(373, ""));
    winDriverClearMessageBoxes();
    e.palette.exportTo = e.tree.Path("out");
    e.palette.DoCommand(41018);
    EXPECT_TRUE(winDriverMessageBoxes().empty());
    // The file already in the target folder keeps its content; the exported tone goes beside it as
    // "a (2).tne".
    EXPECT_EQ(ShellHome::ReadFile(e.tree.Native("out/a.tne")), "old");
    EXPECT_TRUE(std::filesystem::exists(e.tree.Native("out/a (2).tne"))) << "the colliding copy is numbered";
  });
}

TEST(MaterialPaletteCommands, ASearchListsItsFindsAndKeepsThemInTheFindList) {
  WithPalette([](Env &e) {
    e.tree.Tone("Settings/Tone/rain.tne", "rain");
    e.tree.ToneFolder("User/Tone/box", 1, 0);
    e.tree.Tone("User/Tone/box/rainy.tne", "rainy");
    e.tree.Tone("User/Tone/box/sun.tne", "sun");
    e.ShowPlace(VIRTUAL_TONE_ROOT);
    // The condition "rain" matches part of a name: it finds "rain" among the factory tones and
    // "rainy" in the user's folder, but not "sun".
    winDriverOnDialog("#990", [](HWND d) {
      SetDlgItemTextA(d, CWFindConditionDlg::ID_NAME, "rain");
      SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    e.palette.DoCommand(41019);
    ASSERT_TRUE(e.View().GetShownFolder());
    EXPECT_EQ(e.View().GetShownFolder()->GetVirtualKind(), VIRTUAL_TONE_FOUND);
    std::vector<std::string> found;
    for (int i = 0; i < e.View().GetItemCount(); ++i) found.push_back(e.View().GetItem(i)->GetDisplayName().GetStr());
    // Sorted because the order in which the finds are listed is not part of what is tested.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"rain", "rainy"}));
    EXPECT_EQ(CItemLink(ITEMLINK_TONE_FIND, 1).GetCount(), 2);
    // Cancel in the condition dialog searches nothing and keeps the list.
    winDriverAnswerDialog("#990", IDCANCEL);
    e.ShowPlace(VIRTUAL_TONE_ROOT);
    e.palette.DoCommand(41019);
    EXPECT_EQ(CItemLink(ITEMLINK_TONE_FIND, 1).GetCount(), 2);
  });
}

TEST(MaterialPaletteCommands, ClipboardImportRenameOpenAndNewToneReachTheirPlaces) {
  WithPalette([](Env &e) {
    e.tree.ToneFolder("User/Tone/from", 1, 0);
    e.tree.ToneFolder("User/Tone/to", 1, 0);
    e.tree.Tone("User/Tone/from/a.tne", "a");
    e.tree.Tone("outside/b.tne", "b");
    e.Show("User/Tone/from", {"a"});
    e.palette.DoCommand(41003);
    e.Show("User/Tone/to");
    EXPECT_EQ(e.palette.GetCommandState(41004), E);
    e.palette.DoCommand(41004);
    EXPECT_TRUE(std::filesystem::exists(e.tree.Native("User/Tone/to/a.tne")));
    EXPECT_TRUE(std::filesystem::exists(e.tree.Native("User/Tone/from/a.tne"))) << "a copy leaves the source";

    // ChooseToneFiles hands this list to the import command in place of a file picker.
    e.palette.imports = {e.tree.Path("outside/b.tne")};
    e.palette.DoCommand(41016);
    EXPECT_TRUE(std::filesystem::exists(e.tree.Native("User/Tone/to/b.tne")));
    EXPECT_EQ(e.View().GetItemCount(), 2);

    e.Select({"b"});
    e.palette.DoCommand(41007);
    // The folder now holds "a" and "b", and the selected "b" is expected in the last position.
    EXPECT_EQ(e.View().GetRenameIndex(), e.View().GetItemCount() - 1) << "the rename starts on the selected tone";
    // Ends the rename that was started, so the following commands do not run in the middle of it.
    e.View().EndRename(0);

    // Recording is on for this one command only, and the recorded target shows which folder would
    // have been opened.
    winDriverRecordShellExecute(true);
    e.palette.DoCommand(41012);
    ASSERT_EQ(winDriverShellExecuteCount(), 1);
    EXPECT_EQ(std::string(winDriverShellExecuteTarget(0)), e.tree.Native("User/Tone/to"));
    winDriverRecordShellExecute(false);

    auto *property = new CPropertyPalette;
    const RECT r{0, 0, 200, 180};
    property->Create(e.app.frame, &r);
    // Shows the property palette without giving it the activation.
    ShowWindow(*property, SW_SHOWNOACTIVATE);
    e.app.AddPalette(property);
    e.palette.DoCommand(41013);
    EXPECT_EQ(property->GetCurrentViewKind(), 15) << "the material tab comes to the front";
    ASSERT_TRUE(property->GetMaterialView());
    EXPECT_EQ(property->GetMaterialView()->IsNewTone(), 1);
    // The new tone is bound to the folder shown in the material palette, not merely opened as an
    // empty form.
    EXPECT_TRUE(property->GetMaterialView()->GetToneFolder() == e.tree.Path("User/Tone/to"));
  });
}

TEST(MaterialPaletteCommands, AClickShowsAToneOrMaterialInThePropertyPaletteAndADoubleClickBringsItsTab) {
  WithPalette([](Env &e) {
    e.tree.ToneFolder("User/Tone/t", 1, 0);
    e.tree.Tone("User/Tone/t/a.tne", "a");
    e.tree.Folder("User/Tone/t/sub");
    auto *property = new CPropertyPalette;
    const RECT r{0, 0, 200, 180};
    property->Create(e.app.frame, &r);
    ShowWindow(*property, SW_SHOWNOACTIVATE);
    e.app.AddPalette(property);
    const int32_t before = property->GetCurrentViewKind();
    // Were the material tab in front from the start, neither keeping the tab on a click nor
    // switching it on a double click could be observed.
    ASSERT_NE(before, 15);
    CPropertyMaterialView *material = property->GetMaterialView();
    ASSERT_TRUE(material);
    e.Show("User/Tone/t");
    // Clicks the middle of the first item with that name and records a failure if there is none. A
    // double click is played as Windows delivers it: a full click first, then a second press
    // marked as double.
    auto click = [&](const char *name, int doubleClick) {
      for (int i = 0; i < e.View().GetItemCount(); ++i)
        if (e.View().GetItem(i)->GetDisplayName() == name) {
          const RECT c = e.View().GetItemRects(i).cell;
          const POINT at{(c.left + c.right) / 2, (c.top + c.bottom) / 2};
          e.View().OnLButtonDown(at, 0);
          e.View().OnLButtonUp(at);
          if (doubleClick) {
            e.View().OnLButtonDown(at, 1);
            e.View().OnLButtonUp(at);
          }
          return;
        }
      ADD_FAILURE() << name;
    };
    click("a", 0);
    EXPECT_TRUE(material->GetItem().GetPath() == e.tree.Path("User/Tone/t/a.tne"));
    EXPECT_EQ(property->GetCurrentViewKind(), before) << "a click keeps the tab";
    click("sub", 0);
    EXPECT_TRUE(material->GetItem().GetPath().IsEmpty()) << "a folder clears it";
    click("a", 1);
    EXPECT_TRUE(material->GetItem().GetPath() == e.tree.Path("User/Tone/t/a.tne"));
    EXPECT_EQ(property->GetCurrentViewKind(), 15) << "a double click brings the material tab forward";
    e.palette.DoCommand(41010);
    // Empties the message queue, so that an update the command has posted is handled before the
    // check.
    for (MSG m; PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);) DispatchMessageA(&m);
    EXPECT_TRUE(material->GetItem().GetPath().IsEmpty()) << "nothing selected: nothing shown";
    // A folder among the favourites opens where it lies.
    {
      CItemLink favourites(ITEMLINK_TONE_FAVORITE, 1);
      CBrowseItem sub(e.tree.Path("User/Tone/t/sub"));
      ASSERT_TRUE(favourites.Append(&sub, 1));
      favourites.Save();
    }
    e.ShowPlace(VIRTUAL_TONE_FAVORITES);
    // The view moves from the favourites to the real folder on disk, so the shown folder has a
    // path again.
    click("sub", 1);
    ASSERT_TRUE(e.View().GetShownFolder());
    EXPECT_TRUE(e.View().GetShownFolder()->GetPath() == e.tree.Path("User/Tone/t/sub"));
  });
}

// The application keeps one list of the user's materials: a pasted material joins it, and it lets go of a
// material deleted from the disk.
TEST(MaterialPaletteCommands, TheApplicationsListOfUserMaterialsFollowsPasteAndDelete) {
  WithPalette([](Env &e) {
    // This is the application's own list, held by pointer and not loaded again, so the checks
    // follow the live object through paste and delete.
    const CItemLink *user = e.app.GetUserMaterialLinks();
    ASSERT_TRUE(user);
    e.tree.Material("User/Material/a/m", MATERIAL_KIND_LAYER_SET, "m", "m.qlk");
    e.tree.Folder("User/Material/b");
    // Counts the entries whose parent folder is the given one. Results of 1 and then 0 therefore
    // also rule out a duplicate after the paste.
    auto listed = [&](const std::string &folder) {
      int n = 0;
      for (int i = 0; i < user->GetCount(); ++i) {
        UCFilePath parent;
        user->GetAt(i)->GetPath().GetFolderPath(parent);
        n += parent == e.tree.Path(folder);
      }
      return n;
    };
    e.Show("User/Material/a", {"m"});
    e.palette.DoCommand(41003);
    e.Show("User/Material/b");
    e.View().Paste();
    ASSERT_EQ(e.View().GetItemCount(), 1);
    EXPECT_EQ(listed("User/Material/b"), 1) << "the pasted material is not in the application's list";
    e.View().SelectAll();
    // Deletes through the view directly instead of command 41008, so no answer is queued for a
    // confirmation box.
    e.View().DeleteSelected();
    EXPECT_EQ(e.View().GetItemCount(), 0);
    EXPECT_EQ(listed("User/Material/b"), 0) << "the deleted material stays in the application's list";
  });
}

}  // namespace materialpalettecommands_test
