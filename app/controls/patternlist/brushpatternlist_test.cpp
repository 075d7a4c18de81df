// Runs in its own process: it loads the program's text table, which the other control tests do without.
#include "app/controls/brushpatternlist.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/controls/menu.h"
#include "app/controls/testsupport/patternfolders.h"
#include "common/pref/ucpreferencefile.h"
#include "app/tools/brushparam.h"
#include "common/window/ucgdi.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/menu/winmenu.h"

namespace {

using List = CWThumbnailListCtrl<CBrushPatternListCtrl>;

// Each test works on real files below its own dir, with m_user as the root that holds the set
// folders. The scripted answers to message boxes and dialogs live outside the fixture, so they are
// cleared before and after each test; otherwise an answer left by one test could be used up by the
// next.
class PatternList : public ::testing::Test {
 protected:
  void SetUp() override {
    winDriverClearMessageBoxes();
    winDriverClearDialogScripts();
    m_user = dir.Folder("user");
  }
  void TearDown() override {
    winDriverClearMessageBoxes();
    winDriverClearDialogScripts();
  }
  // Fills in the list's members directly, so a test can load sets without creating a window. It
  // has to run before a set is chosen, because the sets are looked up in m_folders.
  void Open(CBrushPatternListCtrl &list, int editable = 1) {
    list.m_folders = {m_user};
    list.m_editable = editable;
    list.m_saveList = 1;
  }
  // These are the names shown for the items, not file names. ListedNames gives the file names in a
  // set file, so a test can check the shown order and the stored order separately.
  std::vector<std::string> Names(CBrushPatternListCtrl &list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i) names.emplace_back(static_cast<const char *>(list.GetItemInfo(i).name));
    return names;
  }
  // A set file listing the given file names, as written by an earlier session.
  void WriteSetFile(const std::string &relative, const char *name, const std::vector<std::string> &files, int count) {
    UCPreferenceFile file;
    ASSERT_TRUE(file.OpenPreferenceFile(1, dir.Path(relative)));
    file.SetPreferenceFile("PatternSetName", name);
    // The count is written as given, apart from the number of labels that follow. Labels count
    // from 1, so the first file is stored under PatternData_01.
    file.SetPreferenceFile("PatternDataCount", static_cast<int32_t>(count));
    for (size_t i = 0; i < files.size(); ++i) {
      char label[32];
      std::snprintf(label, sizeof label, "PatternData_%02d", static_cast<int>(i) + 1);
      file.SetPreferenceFile(label, files[i].c_str());
    }
    // The list under test opens the same file by itself afterwards, so it is closed here first.
    file.ClosePreferenceFile();
  }
  // A void pointer keeps no type, so the cast to the base class comes first: it settles which
  // base's address is handed over as the drag source.
  static void *Source(CBrushPatternListCtrl &list) { return static_cast<void *>(static_cast<CBehaviorListCtrl *>(&list)); }

  QvPatternFolders dir;
  UCFilePath m_user;
};

TEST_F(PatternList, AFolderWithTwoSetFilesIsOneSetAndFolderSetsGetTheirFile) {
  dir.Folder("user/inks");
  WriteSetFile("user/inks/a.pff", "Inks", {}, 0);
  WriteSetFile("user/inks/b.pff", "Other", {}, 0);
  dir.Folder("user/plain");
  dir.Tip("user/plain/x.brp", "Ex");
  List list;
  Open(list);
  std::vector<CPatternSetItem> entries;
  int checked = -1;
  list.BuildSetList(entries, checked, 0);
  // Three entries: the basic shapes, inks and plain. The second set file in inks adds no entry of
  // its own.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].kind, PATTERNSET_DEFAULT);
  EXPECT_EQ(checked, 0);
  int sets = 0;
  for (const CPatternSetItem &e : entries) sets += e.kind == PATTERNSET_DISK;
  EXPECT_EQ(sets, 2);

  // A folder set shown gets a set file named after it, listing its tips.
  CPatternSetItem plain;
  // Found by name, so the test does not depend on the order of the disk sets. The entry is copied
  // because BuildSetList fills the vector again further down.
  for (const CPatternSetItem &e : entries)
    if (std::strcmp(e.name, "plain") == 0) plain = e;
  list.SetPatternSet(&plain);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Ex"}));
  EXPECT_TRUE(dir.Exists("user/plain/plain.pff"));
  // The set file stores the file name x.brp, while the list shows the name kept inside the tip,
  // "Ex".
  EXPECT_EQ(dir.ListedNames("user/plain/plain.pff"), (std::vector<std::string>{"x.brp"}));
  list.BuildSetList(entries, checked, 1);
  // The checked index refers to the rebuilt vector, so it is compared with the current set through
  // the path.
  EXPECT_EQ(entries[static_cast<size_t>(checked)].path, list.GetCurrentSet().path);
}

TEST_F(PatternList, TheSetFileOrdersAtMost32AndTheRestFollowAndAreWrittenBack) {
  dir.Folder("user/big");
  std::vector<std::string> files;
  // Listed from t40 down to t01, the reverse of the folder order, so the two sources of order can
  // be told apart. The first 32 entries end at t09 (40 - 31), which leaves t01 to t08 to come from
  // the folder.
  for (int i = 40; i >= 1; --i) {
    char name[16];
    std::snprintf(name, sizeof name, "t%02d.brp", i);
    dir.Tip(std::string("user/big/") + name, name);
    files.push_back(name);
  }
  WriteSetFile("user/big/big.pff", "Big", files, 40);
  List list;
  Open(list);
  // A null set leaves the choice to the list; the root holds a single set folder here, and that is
  // the one shown.
  list.SetPatternSet(nullptr);
  ASSERT_EQ(list.GetCount(), 40);
  EXPECT_STREQ(list.GetItemInfo(0).name, "t40.brp");
  EXPECT_STREQ(list.GetItemInfo(31).name, "t09.brp");
  EXPECT_STREQ(list.GetItemInfo(32).name, "t01.brp") << "the files left over follow in folder order";
  EXPECT_STREQ(list.GetItemInfo(39).name, "t08.brp");
  const std::vector<std::string> written = dir.ListedNames("user/big/big.pff");
  // All 40 tips are shown, but the set file written back stops at 32 entries, so the order of the
  // last eight is not stored.
  ASSERT_EQ(written.size(), 32u);
  EXPECT_EQ(written.front(), "t40.brp");
  EXPECT_EQ(written.back(), "t09.brp");
}

TEST_F(PatternList, ANewTipIsListedLastAndTheSetFileRewritten) {
  dir.Folder("user/s");
  dir.Tip("user/s/b.brp", "Bee");
  dir.Tip("user/s/a.brp", "Ay");
  WriteSetFile("user/s/s.pff", "S", {"b.brp", "a.brp"}, 2);
  // Made after the set file, and with a name that sorts before the others. Its place at the end
  // therefore comes from being unlisted, not from its name.
  dir.Tip("user/s/0.brp", "Zero");
  List list;
  Open(list);
  list.SetPatternSet(nullptr);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Bee", "Ay", "Zero"}));
  EXPECT_EQ(dir.ListedNames("user/s/s.pff"), (std::vector<std::string>{"b.brp", "a.brp", "0.brp"}));
}

TEST_F(PatternList, AnEditableSortAsksOnceAndRewritesNoKeepsTheOrder) {
  dir.Folder("user/s");
  dir.Tip("user/s/1.brp", "Cee");
  dir.Tip("user/s/2.brp", "ay");
  dir.Tip("user/s/3.brp", "Bee");
  List list;
  Open(list);
  list.SetPatternSet(nullptr);
  ASSERT_EQ(Names(list), (std::vector<std::string>{"Cee", "ay", "Bee"}));

  winDriverAnswerMessageBox("", IDNO);
  // The command answers 1 even when the user says no: it was handled, though the order and the set
  // file stay as they were.
  EXPECT_EQ(list.DoCommand(45109), 1);
  EXPECT_EQ(winDriverMessageBoxes().size(), 1u);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Cee", "ay", "Bee"}));
  EXPECT_EQ(dir.ListedNames("user/s/s.pff"), (std::vector<std::string>{"1.brp", "2.brp", "3.brp"}));

  winDriverClearMessageBoxes();
  winDriverAnswerMessageBox("", IDYES);
  EXPECT_EQ(list.DoCommand(45109), 1);
  EXPECT_EQ(winDriverMessageBoxes().size(), 1u);
  // Case is ignored: by plain byte values "Bee" would come before "ay".
  EXPECT_EQ(Names(list), (std::vector<std::string>{"ay", "Bee", "Cee"}));
  EXPECT_EQ(dir.ListedNames("user/s/s.pff"), (std::vector<std::string>{"2.brp", "3.brp", "1.brp"}));

  // A list that is not editable sorts without asking or writing.
  winDriverClearMessageBoxes();
  list.m_editable = 0;
  EXPECT_EQ(list.DoCommand(45111), 1);
  EXPECT_TRUE(winDriverMessageBoxes().empty());
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Cee", "Bee", "ay"}));
  // The view now runs 1, 3, 2, while the file keeps the 2, 3, 1 of the confirmed sort.
  EXPECT_EQ(dir.ListedNames("user/s/s.pff"), (std::vector<std::string>{"2.brp", "3.brp", "1.brp"}));
}

TEST_F(PatternList, DropsMoveWithinAListAndCopyBetweenSets) {
  dir.Folder("user/s");
  dir.Tip("user/s/a.brp", "A");
  dir.Tip("user/s/b.brp", "B");
  dir.Tip("user/s/c.brp", "C");
  List list;
  Open(list);
  list.SetPatternSet(nullptr);
  list.SetSelected(1);
  // Onto its own place: nothing, and the drop is refused before the move.
  EXPECT_EQ(list.DropItems(4, 1, nullptr, Source(list)), 0);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "B", "C"}));
  // The drop position counts the items before the move: B leaves index 1 for position 3, behind C,
  // and ends at index 2 once its old place has closed up.
  EXPECT_EQ(list.DropItems(4, 3, nullptr, Source(list)), 1);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "C", "B"}));
  EXPECT_EQ(list.GetSelected(), 2) << "the moved tip stays selected";
  EXPECT_EQ(dir.ListedNames("user/s/s.pff"), (std::vector<std::string>{"a.brp", "c.brp", "b.brp"}));

  // Into a list showing the basic shapes: the user's own set folder is made and the file copied.
  SetUserBrushPatternFolderForTests(m_user);
  List shapes;
  Open(shapes);
  shapes.m_folders = {dir.Folder("second")};
  // The target shows the three built-in shapes, which have no folder to copy into, so the drop
  // below must first make a set.
  shapes.ResetPatternSet();
  ASSERT_EQ(shapes.GetCount(), 3);
  list.SetSelected(0);
  EXPECT_EQ(shapes.DropItems(4, 0, nullptr, Source(list)), 1);
  // The new folder's name comes from the text table, so the test loads the same text instead of
  // spelling the name out.
  UCString own;
  own.LoadStringA(4790);
  const std::string ownFolder = std::string("second/") + static_cast<const char *>(own);
  EXPECT_TRUE(dir.Exists(ownFolder + "/a.brp"));
  EXPECT_EQ(shapes.GetCurrentSet().kind, PATTERNSET_DISK);
  // The list has switched from the shapes to the new set, which holds just the dropped tip.
  EXPECT_EQ(Names(shapes), (std::vector<std::string>{"A"}));
  // A second copy of the same file gets a numbered name.
  EXPECT_EQ(shapes.DropItems(4, 1, nullptr, Source(list)), 1);
  EXPECT_EQ(shapes.GetCount(), 2);
  EXPECT_TRUE(dir.Exists(ownFolder + "/a 1.brp"));
  EXPECT_TRUE(dir.Exists("user/s/a.brp")) << "the source keeps its file";

  // Refused: a list that is not editable, and a list of the same set folder.
  shapes.m_editable = 0;
  // HitTestDrop answers -2 for a drop it refuses, before anything is copied.
  EXPECT_EQ(shapes.HitTestDrop(UCPoint(1, 1), Source(list), 0), -2);
  shapes.m_editable = 1;
  List same;
  Open(same);
  same.SetPatternSet(nullptr);
  // Both lists show user/s, so this counts as the same set although the list objects differ;
  // DropItems refuses it as well.
  EXPECT_EQ(same.HitTestDrop(UCPoint(1, 1), Source(list), 0), -2);
  EXPECT_EQ(same.DropItems(4, 0, nullptr, Source(list)), 0);
}

TEST_F(PatternList, SetsAreMadeNumberedRenamedAndDeleted) {
  List list;
  Open(list);
  CBrushPatternListCtrl::CREATESETREQUEST request;
  request.name = "Ink";
  request.select = 1;
  ASSERT_EQ(list.CreateSet(request), 1);
  EXPECT_TRUE(dir.Exists("user/Ink/Ink.pff"));
  // The same request again: the folder and the set file get a number, while the name shown and the
  // name stored in the file stay "Ink".
  ASSERT_EQ(list.CreateSet(request), 1);
  EXPECT_TRUE(dir.Exists("user/Ink 1/Ink 1.pff"));
  EXPECT_STREQ(list.GetCurrentSet().name, "Ink") << "the set keeps the requested name";
  UCString name;
  std::vector<UCFilePath> paths;
  ASSERT_TRUE(ReadPatternSetFile(name, paths, dir.Path("user/Ink 1/Ink 1.pff")));
  EXPECT_STREQ(name, "Ink");

  // Names that would leave the root are refused.
  for (const char *bad : {"", "..", "  "}) {
    request.name = bad;
    EXPECT_EQ(list.CreateSet(request), 0) << bad;
  }
  // Taken literally below the user folder, this path would climb to x beside it. The set is made
  // all the same, but as a third folder inside the root, which the count below confirms.
  request.name = "a/../../x";
  EXPECT_EQ(list.CreateSet(request), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.m_native + "/x"));
  const auto folders = [&] {
    return std::distance(std::filesystem::directory_iterator(dir.Native("user")), std::filesystem::directory_iterator());
  };
  EXPECT_EQ(folders(), 3);

  // Renaming works on the current set, the one created last because the request asks for it to be
  // selected. The folder and its set file both take the new name.
  ASSERT_EQ(list.RenameSet("Pens"), 1);
  EXPECT_TRUE(dir.Exists("user/Pens/Pens.pff"));
  EXPECT_EQ(folders(), 3) << "the set folder was renamed, not copied";
  EXPECT_STREQ(list.GetCurrentSet().name, "Pens");
  EXPECT_EQ(list.RenameSet("Pens"), 0) << "unchanged";

  // Deleting the sets one by one ends with the basic shapes, or with none.
  while (list.GetCurrentSet().kind == PATTERNSET_DISK) ASSERT_EQ(list.DeleteSet(0), 1);
  EXPECT_EQ(list.GetCurrentSet().kind, PATTERNSET_DEFAULT);
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Native("user")));

  ASSERT_EQ(list.CreateSet(request), 1);
  // With this flag the list has no basic shapes to fall back on, so deleting the last set leaves
  // it empty with nothing selected.
  list.m_noDefaultSet = 1;
  ASSERT_EQ(list.DeleteSet(0), 1);
  EXPECT_EQ(list.GetCurrentSet().kind, PATTERNSET_NONE);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetSelected(), -1);
}

TEST_F(PatternList, ASetFilePathOver259CharactersIsRefusedWithItsAlert) {
  List list;
  Open(list);
  // The set file's path is root, separator, name, separator, name, ".pff", so the name counts
  // twice and the room left is halved. For a root of 40 characters, used is 47 and fits is 106,
  // giving a path of 258; one more letter makes it 260.
  const size_t used = std::strlen(m_user) + 2 + 4 + 1;  // two separators, ".pff" and one more
  const size_t fits = (259 - used) / 2;
  CBrushPatternListCtrl::CREATESETREQUEST request;
  request.name = std::string(fits + 1, 'n').c_str();
  EXPECT_EQ(list.CreateSet(request), 0);
  ASSERT_EQ(winDriverMessageBoxes().size(), 1u);
  // The refusal comes before anything is created: no folder is left behind.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Native("user")));
  request.name = std::string(fits, 'n').c_str();
  EXPECT_EQ(list.CreateSet(request), 1);
}

TEST_F(PatternList, InstalledSetsAreNeverWritten) {
  dir.Folder("installed/set");
  dir.Tip("installed/set/a.brp", "A");
  List list;
  list.m_folders = {dir.Path("installed")};
  // The installed folder is also the list's root, and both flags are on, so the refusals below
  // come from the set being installed and not from a read-only list.
  list.m_installedFolder = dir.Path("installed");
  list.m_editable = 1;
  list.m_saveList = 1;
  list.SetPatternSet(nullptr);
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_TRUE(list.IsInstalledSet());
  // A user's folder set gets its set file as soon as it is shown; an installed one must not.
  EXPECT_FALSE(dir.Exists("installed/set/set.pff"));
  EXPECT_EQ(list.RenameSet("Other"), 0);
  EXPECT_EQ(list.DeleteSet(0), 0);
  list.SetSelected(0);
  EXPECT_EQ(list.DropItems(4, 1, nullptr, Source(list)), 0);
  // The sort itself is still carried out and answers 1; what is left out is the question and the
  // writing.
  EXPECT_EQ(list.DoCommand(45109), 1);
  EXPECT_TRUE(winDriverMessageBoxes().empty()) << "sorting an installed set asks nothing";
  EXPECT_FALSE(dir.Exists("installed/set/set.pff"));
  EXPECT_TRUE(dir.Exists("installed/set"));
}

TEST_F(PatternList, RenameAndDeleteItems) {
  dir.Folder("user/s");
  dir.Tip("user/s/a.brp", "A");
  dir.Tip("user/s/b.brp", "B");
  List list;
  Open(list);
  list.SetPatternSet(nullptr);
  list.SetSelected(0);
  // The script has to be in place before RenameItem opens the dialog: it runs inside that call,
  // types the new name and presses OK.
  winDriverOnDialog("#925", [](HWND dialog) {
    SetDlgItemTextA(dialog, 2298, "Alpha");
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
  });
  CBrushPatternListCtrl::RENAMEREQUEST rename;
  rename.ask = 1;
  rename.save = 1;
  ASSERT_EQ(list.RenameItem(rename, 1), 1);
  EXPECT_STREQ(list.GetItemInfo(0).name, "Alpha");
  // Reads the tip back from disk, which shows that the new name was saved inside the file while
  // the file name stayed a.brp.
  CBrushPattern stored;
  stored.Open(dir.Path("user/s/a.brp"));
  EXPECT_STREQ(stored.GetName(), "Alpha");

  winDriverAnswerMessageBox("", IDNO);
  CBrushPatternListCtrl::DELETEREQUEST remove;
  remove.ask = 1;
  remove.deleteFile = 1;
  // Answering no gives 0 and keeps both items. The later call sets ask to 0 and deletes without a
  // question.
  EXPECT_EQ(list.DeleteItem(remove, 1), 0);
  EXPECT_EQ(list.GetCount(), 2);
  list.SetSelected(1);
  remove.ask = 0;
  ASSERT_EQ(list.DeleteItem(remove, 1), 1);
  EXPECT_FALSE(dir.Exists("user/s/b.brp"));
  // The last item was selected and is gone, so the selection moves to the one before it.
  EXPECT_EQ(list.GetSelected(), 0);
  EXPECT_TRUE(std::filesystem::exists(dir.m_native + "/data/Trash/files/b.brp")) << "the file went to the trash";
}

TEST_F(PatternList, ContextMenuByStateAndViewCommands) {
  List list;
  Open(list, 0);
  list.ResetPatternSet();
  CMenu menu;
  ASSERT_EQ(list.MakeContextMenu(menu), 1);
  // GetMenuState gives 0xFFFFFFFF for an item that does not exist, so the command must be absent,
  // not merely greyed.
  EXPECT_EQ(GetMenuState(menu, 45112, MF_BYCOMMAND), 0xFFFFFFFFu) << "no rename in a read-only list";
  EXPECT_EQ(GetMenuState(menu, 45113, MF_BYCOMMAND), 0xFFFFFFFFu);
  // For an item that opens a submenu the result also carries the item count in its high byte, so
  // the grey bit is masked out before the test.
  EXPECT_NE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED, 0u) << "the sort submenu of the basic shapes";
  EXPECT_EQ(list.DoCommand(45103), 1);
  EXPECT_EQ(list.GetViewMode(), 0x10);
  // An unknown command answers 0, which tells the caller that the list did not handle it.
  EXPECT_EQ(list.DoCommand(12345), 0);
}

TEST_F(PatternList, TheSetMenuSwitchesSetsAndReloadKeepsTheSelection) {
  dir.Folder("user/a");
  dir.Tip("user/a/1.brp", "One");
  dir.Folder("user/b");
  dir.Tip("user/b/1.brp", "Uno");
  dir.Tip("user/b/2.brp", "Dos");
  HWND owner = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  List list;
  Open(list);
  ASSERT_TRUE(list.Create(owner, WS_CHILD, 0, 1, "", 0, 0, 100, 100));
  list.SetPatternSet(nullptr);
  std::vector<std::string> offered;
  std::string choice;
  // Stands in for the user at the popup menu: it records the texts offered and answers the id of
  // the item whose text equals choice. An answer of 0 means the menu was dismissed.
  winDriverSetMenuChooser([&](HMENU menu, POINT, UINT) -> UINT {
    offered.clear();
    UINT id = 0;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      char text[64] = {};
      GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      offered.emplace_back(text);
      if (choice == text) id = GetMenuItemID(menu, i);
    }
    return id;
  });
  choice = "b";
  list.ChooseSet(0, POINT{0, 0}, 0, 1);
  ASSERT_EQ(offered.size(), 3u);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Uno", "Dos"}));
  // Changing the set puts the selection on the first item.
  EXPECT_EQ(list.GetSelected(), 0);
  choice = "";  // dismissed: nothing changes
  list.ChooseSet(0, POINT{0, 0}, 1, 1);
  EXPECT_EQ(offered.size(), 2u) << "without the basic shapes";
  EXPECT_EQ(list.GetCount(), 2);
  UCString shapes;
  shapes.LoadStringA(15548);
  choice = static_cast<const char *>(shapes);
  list.ChooseSet(0, POINT{0, 0}, 0, 1);
  EXPECT_EQ(offered.front(), choice) << "the basic shapes come first";
  EXPECT_EQ(list.GetCurrentSet().kind, PATTERNSET_DEFAULT);
  // The chooser refers to local variables of this test, so it has to be removed before they go out
  // of scope.
  winDriverSetMenuChooser(nullptr);

  CPatternSetItem b;
  b.path = dir.Path("user/b");
  b.name = "b";
  list.SetPatternSet(&b);
  list.SetSelected(1);
  dir.Tip("user/b/0.brp", "Cero");
  list.Reload();
  EXPECT_EQ(list.GetCount(), 3);
  // The selection is checked by name, so it must stay on the same tip wherever the added file is
  // placed.
  EXPECT_STREQ(list.GetItemInfo(list.GetSelected()).name, "Dos");
  UCString help;
  EXPECT_TRUE(list.GetItemHelp(help, 1));
  EXPECT_NE(std::string(help).find("  Dos (8bit)"), std::string::npos) << help;
  list.ResetPatternSet();
  EXPECT_TRUE(list.GetItemHelp(help, 0));
  UCString circle;
  LoadBrushHeadTypeName(circle, 0);
  // A basic shape has no file, so its help is just the name of its head type, here type 0, the
  // circle.
  EXPECT_STREQ(help, circle);
  DestroyWindow(owner);
}

TEST_F(PatternList, SortKeysAndTheSelectionHint) {
  dir.Folder("user/s");
  dir.Tip("user/s/1.brp", "b", 10, 24);
  dir.Tip("user/s/2.brp", "a", 10, 32);
  dir.Tip("user/s/3.brp", "c", 10, 8);
  List list;
  // Opened as not editable, so the sorts below run without a question and leave the set file
  // alone.
  Open(list, 0);
  list.SetPatternSet(nullptr);
  struct Case {
    int command;
    // The commands 45110 and 45111 expect the same order here; 45109 runs between them and turns
    // it round, so that 45111 has something to do.
    std::vector<std::string> order;
  } cases[] = {{45110, {"c", "b", "a"}}, {45109, {"a", "b", "c"}}, {45111, {"c", "b", "a"}}, {45113, {"c", "a", "b"}}};
  for (const Case &c : cases) {
    EXPECT_EQ(list.DoCommand(c.command), 1);
    EXPECT_EQ(Names(list), c.order) << c.command;
  }
  PATTERNFILEINFO hint;
  hint.kind = 3;
  hint.path = dir.Path("user/s/2.brp");
  // The hint names a file, not an index, so it still finds its tip after the sort has moved it:
  // 2.brp is the one called "a".
  list.SetSelectionHint(hint);
  list.DoCommand(45109);
  EXPECT_STREQ(list.GetItemInfo(list.GetSelected()).name, "a");
  // The basic shapes do not sort.
  list.ResetPatternSet();
  list.DoCommand(45111);
  // The first entry is still kind 0 after a sort command, so the shapes keep their fixed order.
  EXPECT_EQ(list.GetItemInfo(0).kind, 0);
}

TEST_F(PatternList, ThumbnailsOfShapesAndTipsAndThePolygonDialog) {
  dir.Folder("user/s");
  dir.Tip("user/s/1.brp", "Full", 64);
  HWND owner = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  List list;
  Open(list);
  CBrushShapeParam polygon;
  // The list works on this object through the pointer, so the dialog's result can be read from
  // polygon afterwards.
  list.m_polygon = &polygon;
  list.m_viewMode = TLV_LARGE;
  ASSERT_TRUE(list.Create(owner, WS_CHILD, 0, 1, "", 0, 0, 100, 100));
  UCBitmap canvas;
  canvas.Create(nullptr, 40, 40, 24, 1);
  UCGdi *gdi = canvas.GetGDI(nullptr);
  ASSERT_NE(gdi, nullptr);
  const auto at = [&](int x, int y) { return GetPixel(*gdi, x, y); };
  list.SetPatternSet(nullptr);
  // Green is used by neither the tip nor its background, so a pixel that is still green was not
  // drawn on.
  gdi->RectFill(0, 0, 40, 40, RGB(0, 255, 0));
  list.DrawItemImage(gdi, RECT{0, 0, 40, 40}, 0);
  EXPECT_EQ(at(20, 20), RGB(0, 0, 0)) << "the full tip";
  EXPECT_EQ(at(0, 0), RGB(0, 255, 0)) << "a pixel of the cell is left around the picture";
  EXPECT_EQ(list.m_imagePending, 1);

  list.ResetPatternSet();
  // Painted over again, or the black left by the tip could pass for the circle.
  gdi->RectFill(0, 0, 40, 40, RGB(0, 255, 0));
  list.DrawItemImage(gdi, RECT{0, 0, 40, 40}, 0);
  EXPECT_EQ(at(20, 20), RGB(0, 0, 0)) << "the circle";
  EXPECT_EQ(at(2, 2), RGB(255, 255, 255)) << "on white";

  // Selects the old number so that the typed 5 replaces it instead of being added to it, then
  // presses OK.
  winDriverOnDialog("#918", [](HWND dialog) {
    HWND count = GetDlgItem(dialog, 2267);
    SendMessageA(count, EM_SETSEL, 0, -1);
    SendMessageA(count, WM_CHAR, '5', 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
  });
  ASSERT_EQ(list.EditPolygon(owner), 1);
  EXPECT_EQ(polygon.m_cornerCount, 5);
  // Removes the script that types 5, so that the cancel answer is the one used for the next
  // dialog.
  winDriverClearDialogScripts();
  winDriverAnswerDialog("#918", IDCANCEL);
  EXPECT_EQ(list.EditPolygon(owner), 0);
  // Cancelling answers 0 and keeps the five corners set before.
  EXPECT_EQ(polygon.m_cornerCount, 5);
  canvas.ReleaseGDI(gdi);
  DestroyWindow(owner);
}

}  // namespace
