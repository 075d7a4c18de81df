/*
 * Runs the frame-line, text and tone search tabs as real windows inside an application run, and
 * checks their keyword lists, searches, folder navigation, layout and stored settings.
 * RunSearchTabs sets up the home, the application and a material tree, then hands the last two to
 * the test body. A body that needs settings or materials writes them first and creates its tab
 * afterwards. Choosing a keyword is imitated by setting the entry's state and calling
 * SelectKeyword, while dialogs and message boxes go through the winDriver helpers.
 */
#include "app/assistant/easyframelineview.h"
#include "app/assistant/easytextview.h"
#include "app/assistant/easytoneview.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/assistant/easyfavoritetoneview.h"
#include "app/assistant/keywordlistview.h"
#include "app/controls/dropdownbox.h"
#include "app/materials/browseitem.h"
#include "app/materials/materialview.h"
#include "app/materials/testsupport/materialtree.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/toolmanager.h"
#include "app/shell/userenvironment.h"
#include "app/tools/tool.h"
#include "common/pref/ucregkey.h"
#include "platform/win/dialog/windialog.h"

namespace easysearchtabs_test {

// The caller owns the view through the returned pointer. The window is shown here because
// IsWindowVisible also looks at the parents, so a list inside a hidden tab would count as hidden
// whatever its own state.
template <class T>
std::unique_ptr<T> MakeSearchTab(HWND parent, int width = 240, int height = 600) {
  auto tab = std::make_unique<T>();
  const RECT r{0, 0, width, height};
  tab->Create(parent, &r);
  ::ShowWindow(*tab, SW_SHOW);
  return tab;
}

// The tools of the frame-line and tone tabs.
class SearchToolsApp : public HostApp {
 protected:
  int CreateTools(CToolManager *manager) override {
    for (uint32_t k : CEasyToneView::kTools) manager->AddTool(new CTool(k, 0));
    for (uint32_t k : {0x52435554u, 0x534C4C59u}) manager->AddTool(new CTool(k, 0));
    return manager->FinishSetup();
  }
};

// The locals go in reverse order, so the home outlives the application, and the tree, made inside
// the body, is gone before RunApplication returns.
void RunSearchTabs(const std::function<void(HostApp &, MaterialTree &)> &test) {
  ShellHome home;
  SearchToolsApp app;
  app.body = [&](HostApp &a) {
    MaterialTree tree;
    test(a, tree);
  };
  ASSERT_EQ(RunApplication(app), 0);
}

// Writes a tab's settings as an earlier run left them.
void StoreSearchSettings(const char *key, const std::vector<const char *> &own, const int32_t *viewMode) {
  UCRegKey k;
  ASSERT_TRUE(k.Open(*GetAppSettingsFolder(), MakeRegKeyPath("Data", key), UCRegKey::kWrite));
  CKeywordRecords records;
  for (size_t i = 0; i < own.size(); ++i) records.SetAt(static_cast<int>(i), own[i]);
  records.Save(k);
  // With a null viewMode nothing is written here, and LoadSettings keeps the tab's own starting
  // mode when it finds no value.
  if (viewMode) k.SetValue(*viewMode, "ViewMode");
}

UCString SearchTabString(UINT id) {
  UCString s;
  s.LoadStringA(id);
  return s;
}

// GetWindowRect answers in screen coordinates. Mapping from a null window to the parent treats the
// rectangle as two points and turns both corners into the parent's client coordinates, in which
// the layout checks are written.
RECT PlacedIn(CBaseWindow *child) {
  RECT r{};
  ::GetWindowRect(*child, &r);
  ::MapWindowPoints(nullptr, ::GetParent(*child), reinterpret_cast<POINT *>(&r), 2);
  return r;
}

// The counts are one browse entry, the fixed keywords, the own ones and one edit entry. For the
// text tab this is 1 + 7 + 1 = 9 plus the two stored words, so the first own word stands at index
// 8.
TEST(EasySearchTabs, EachTabListsBrowseItsKeywordsTheOwnOnesAndEdit) {
  RunSearchTabs([](HostApp &app, MaterialTree &) {
    StoreSearchSettings("ToolSetText", {"mine", "ours"}, nullptr);
    auto frame = MakeSearchTab<CEasyFrameLineViewObject>(app.frame);
    auto text = MakeSearchTab<CEasyTextViewObject>(app.frame);
    auto tone = MakeSearchTab<CEasyToneViewObject>(app.frame);
    EXPECT_EQ(frame->GetKeywordList()->GetItemCount(), 12);
    EXPECT_EQ(tone->GetKeywordList()->GetItemCount(), 8);
    ASSERT_EQ(text->GetKeywordList()->GetItemCount(), 9 + 2);
    EXPECT_EQ(text->GetKeywordList()->GetItemText(8), UCString("mine"));
    for (CEasySearchView *tab : {static_cast<CEasySearchView *>(frame.get()), static_cast<CEasySearchView *>(text.get()),
                                 static_cast<CEasySearchView *>(tone.get())}) {
      CKeywordListView *list = tab->GetKeywordList();
      EXPECT_EQ(list->GetItem(0)->flags, CKeywordListView::ITEM::kExclusive);
      EXPECT_EQ(list->GetItem(0)->state, 1) << "browsing at first";
      EXPECT_EQ(list->GetItem(list->GetItemCount() - 1)->flags, CKeywordListView::ITEM::kAction);
      EXPECT_EQ(list->GetItemText(list->GetItemCount() - 1), SearchTabString(8711));
      EXPECT_TRUE(::IsWindowVisible(*tab->GetBrowseList()));
      EXPECT_FALSE(::IsWindowVisible(*tab->GetResultList()));
    }
    EXPECT_EQ(frame->GetToolButtonCount(), 2);
    EXPECT_EQ(tone->GetToolButtonCount(), EASYTONE_TOOL_COUNT);
    EXPECT_EQ(frame->GetToolKind(), 0x52435554u);
    EXPECT_EQ(text->GetToolKind(), 0x54455854u);
    EXPECT_EQ(tone->GetToolKind(), EASYTOOL_SELECT_RECT);
  });
}

// Of the 12 entries the last, index 11, is the edit entry. SelectKeyword runs the dialog for it
// and returns before it touches the lists, and an answer other than IDOK leaves the own keywords
// and the entries as they were.
TEST(EasySearchTabs, TheEditEntryOpensTheKeywordDialogAndChangesNothingElse) {
  RunSearchTabs([](HostApp &app, MaterialTree &) {
    auto tab = MakeSearchTab<CEasyFrameLineViewObject>(app.frame);
    int shown = 0;
    // The script has to be in place before SelectKeyword, because the modal dialog holds that call
    // until something closes it.
    winDriverOnDialog("#104", [&](HWND d) {
      ++shown;
      ::SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    tab->SelectKeyword(11);
    // The script refers to the local counter, so it is removed before that goes out of scope.
    winDriverClearDialogScripts();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(tab->GetKeywordList()->GetItem(0)->state, 1);
    EXPECT_TRUE(::IsWindowVisible(*tab->GetBrowseList()));
    EXPECT_EQ(tab->GetKeywordList()->GetItemCount(), 12);
  });
}

// With one own word the list holds browse at 0, fixed keywords at 1 to 10, the own word at 11 and
// edit at 12. GetSearchText walks 1 to 11, so entries 2, 5 and 11 are joined by single spaces.
TEST(EasySearchTabs, TheSearchTextTakesTheKeywordsOnBetweenTheFirstAndTheLast) {
  RunSearchTabs([](HostApp &app, MaterialTree &) {
    StoreSearchSettings("ToolSetFrameLine", {"Thick"}, nullptr);
    auto tab = MakeSearchTab<CEasyFrameLineViewObject>(app.frame);
    CKeywordListView *list = tab->GetKeywordList();
    ASSERT_EQ(list->GetItemCount(), 13);
    ASSERT_EQ(list->GetItemText(2), UCString("Thick"));
    // Browse and edit on as well: neither is a keyword.
    for (int i : {0, 2, 5, 11, 12}) list->GetItem(i)->state = 1;
    const std::string expected = std::string("Thick ") + SearchTabString(8724).GetStr() + " Thick";
    EXPECT_EQ(std::string(tab->GetSearchText().GetStr()), expected) << "the own keyword equal to a fixed one counts twice";
    for (int i = 0; i < list->GetItemCount(); ++i) list->GetItem(i)->state = 0;
    EXPECT_TRUE(tab->GetSearchText().IsEmpty());
  });
}

// The two material tabs limit the search by kind and look in one factory folder. The tone tab sets
// no kind and, with no factory tone folders added to the tree, is left with the user's folder
// alone.
TEST(EasySearchTabs, EachTabFillsItsConditionAndFolders) {
  RunSearchTabs([](HostApp &app, MaterialTree &tree) {
    auto frame = MakeSearchTab<CEasyFrameLineViewObject>(app.frame);
    auto text = MakeSearchTab<CEasyTextViewObject>(app.frame);
    auto tone = MakeSearchTab<CEasyToneViewObject>(app.frame);
    struct Case {
      CEasySearchView *tab;
      int32_t mode, useKind, kinds, textOnly;
      std::string folder;
    } cases[] = {{frame.get(), 1, 1, 0x4000, 0, "Settings/Material/frame"},
                 {text.get(), 1, 1, 0x1004, 1, "Settings/Material/balloon"},
                 {tone.get(), 0, 0, 0, 0, "User/Tone"}};
    for (const Case &k : cases) {
      SCOPED_TRACE(k.folder);
      UCTPtrArray<UCFilePath *> folders;
      SEARCHCONDITION c = CEasySearchView::EmptyCondition();
      k.tab->BuildSearch("dots", folders, c);
      EXPECT_EQ(k.tab->GetInfo().searchMode, k.mode);
      EXPECT_EQ(c.useKeyword, 1);
      EXPECT_EQ(c.useName, 1);
      EXPECT_EQ(c.useKind, k.useKind);
      EXPECT_EQ(c.materialKinds, k.kinds);
      EXPECT_EQ(c.textMaterialsOnly, k.textOnly);
      EXPECT_EQ(c.keyword, UCString("dots"));
      EXPECT_EQ(c.name, UCString("dots"));
      EXPECT_EQ(c.subFolders, 1);
      EXPECT_EQ(c.allKeywords, 1);
      EXPECT_EQ(c.combineWithOr, 1);
      // The rest stays as the empty record has it, whatever the worker's own defaults are.
      EXPECT_EQ(c.wholeName + c.matchCase + c.useLineRange + c.toneType1 + c.toneType2 + c.toneType3 + c.toneType45 +
                    c.carried,
                0);
      EXPECT_EQ(c.lineLower, 0.0);
      ASSERT_EQ(folders.GetSize(), 1);
      EXPECT_TRUE(*folders[0] == tree.Path(k.folder));
      folders.AllDelete();
    }
  });
}

// The factory folders come in name order except basicTONE, which goes behind the others although
// its name would place it second. String 8750 leaves the user's folder last, the word "mine"
// brings it to the front, and strings 8752, 8755 and 8758 bring MakerTone to the front.
TEST(EasySearchTabs, ToneSearchesOrderTheFoldersByTheKeyword) {
  RunSearchTabs([](HostApp &app, MaterialTree &tree) {
    for (const char *f : {"Settings/Tone/Alpha", "Settings/Tone/MakerTone", "Settings/Tone/basicTONE", "Settings/Tone/Other"})
      tree.Folder(f);
    // A plain file with a folder-like name: no expected order holds it, so the search must take
    // folders alone.
    tree.File("Settings/Tone/BasicTone.txt");
    auto tone = MakeSearchTab<CEasyToneViewObject>(app.frame);
    const std::vector<std::string> factory = {"Settings/Tone/Alpha", "Settings/Tone/MakerTone", "Settings/Tone/Other"};
    struct Case {
      UCString text;
      std::vector<std::string> order;
    } cases[] = {
        {SearchTabString(8750), {"Settings/Tone/Alpha", "Settings/Tone/MakerTone", "Settings/Tone/Other",
                                 "Settings/Tone/basicTONE", "User/Tone"}},
        {"mine", {"User/Tone", "Settings/Tone/Alpha", "Settings/Tone/MakerTone", "Settings/Tone/Other",
                  "Settings/Tone/basicTONE"}},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    for (UINT id : {8752u, 8755u, 8758u})
      all.push_back({SearchTabString(id), {"Settings/Tone/MakerTone", "Settings/Tone/Alpha", "Settings/Tone/Other",
                                           "Settings/Tone/basicTONE", "User/Tone"}});
    for (const Case &k : all) {
      SCOPED_TRACE(k.text.GetStr());
      UCTPtrArray<UCFilePath *> folders;
      SEARCHCONDITION c = CEasySearchView::EmptyCondition();
      tone->BuildSearch(k.text, folders, c);
      ASSERT_EQ(folders.GetSize(), static_cast<int>(k.order.size()));
      for (size_t i = 0; i < k.order.size(); ++i)
        EXPECT_TRUE(*folders[static_cast<int>(i)] == tree.Path(k.order[i])) << i;
      folders.AllDelete();
    }
  });
}

// The box lists the modes in the order 2, 0, 1, 3, so stored mode 2 selects item 0 and stored mode
// 1 selects item 2. An unknown 7 shows as the last item, yet GetViewMode still answers 7, because
// choosing the item to show does not change the mode kept.
TEST(EasySearchTabs, AStoredViewModeSelectsItsItemAndAnUnknownOneTheLast) {
  RunSearchTabs([](HostApp &app, MaterialTree &) {
    struct Case {
      int32_t stored;
      int item, mode;
    } cases[] = {{2, 0, 2}, {0, 1, 0}, {1, 2, 1}, {3, 3, 3}, {7, 3, 7}};
    for (const Case &k : cases) {
      SCOPED_TRACE(k.stored);
      StoreSearchSettings("ToolSetTone", {}, &k.stored);
      auto tab = MakeSearchTab<CEasyToneViewObject>(app.frame);
      auto *box = static_cast<CDropDownBox *>(tab->FindControl(CEasyToneView::kInfo.modeId));
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->GetCurSel(), k.item);
      EXPECT_EQ(tab->GetViewMode(), k.mode);
    }
    EXPECT_EQ(CEasySearchView::ModeOfBoxIndex(0), 2);
  });
}

// Follows both buttons on a way down and up again. The start is a virtual place whose one item is
// the frame folder itself; opening that shows the folder with its one subfolder, lines, and going
// to the parent returns to the virtual place.
TEST(EasySearchTabs, TheUpButtonFollowsTheFolderBox) {
  RunSearchTabs([](HostApp &app, MaterialTree &tree) {
    tree.Folder("Settings/Material/frame/lines");
    tree.Material("Settings/Material/frame/lines/m", MATERIAL_KIND_PAGE, "m", "m.qpg");
    auto tab = MakeSearchTab<CEasyFrameLineViewObject>(app.frame);
    CBaseControl *up = tab->FindControl(CEasyFrameLineView::kInfo.upId);
    CBaseControl *open = tab->FindControl(CEasyFrameLineView::kInfo.openId);
    ASSERT_TRUE(up && open);
    // OnIdle is called by hand because UpdateButtons runs from it; until then the buttons keep
    // their earlier state after a selection or a folder change.
    tab->OnIdle();
    EXPECT_FALSE(up->IsEnabled()) << "the top folder";
    EXPECT_FALSE(open->IsEnabled()) << "nothing selected";
    CMaterialView *browse = tab->GetBrowseList();
    ASSERT_EQ(browse->GetItemCount(), 1);
    browse->SetSelected(0, 1);
    tab->OnIdle();
    EXPECT_TRUE(open->IsEnabled());
    tab->OpenSelectedFolder();
    // The place lists the factory folder itself.
    EXPECT_TRUE(browse->GetShownFolder()->GetPath() == tree.Path("Settings/Material/frame"));
    ASSERT_EQ(browse->GetItemCount(), 1);
    tab->OnIdle();
    EXPECT_TRUE(up->IsEnabled());
    tab->GoToParentFolder();
    EXPECT_EQ(browse->GetShownFolder()->GetVirtualKind(), VIRTUAL_FRAME_LINES);
    tab->OnIdle();
    EXPECT_FALSE(up->IsEnabled());
    // A keyword on: both buttons off, the result list shown, even with no match.
    tab->GetKeywordList()->SetItemState(1, 1, 1);
    // SelectKeyword does not switch the entry on itself. It reads the states to build the search
    // text, so the state has to be set first.
    tab->SelectKeyword(1);
    tab->OnIdle();
    EXPECT_FALSE(open->IsEnabled());
    EXPECT_FALSE(::IsWindowVisible(*browse));
    EXPECT_TRUE(::IsWindowVisible(*tab->GetResultList()));
    tab->GetKeywordList()->SetItemState(0, 1, 1);
    tab->SelectKeyword(0);
    EXPECT_TRUE(::IsWindowVisible(*browse)) << "browsing again without a search";
  });
}

// Three materials separate the conditions: a has the word and the kind, b lacks the word, and c
// has the word but is a layer. One result therefore proves that name and kind are both applied.
TEST(EasySearchTabs, AKeywordSearchListsTheMatchingMaterials) {
  RunSearchTabs([](HostApp &app, MaterialTree &tree) {
    const std::string thick = SearchTabString(8721).GetStr();
    tree.Material("Settings/Material/frame/a", MATERIAL_KIND_PAGE, (thick + " frame").c_str(), "a.qpg");
    tree.Material("Settings/Material/frame/b", MATERIAL_KIND_PAGE, "plain frame", "b.qpg");
    tree.Material("Settings/Material/frame/c", MATERIAL_KIND_LAYER, (thick + " layer").c_str(), "c.qra");
    auto tab = MakeSearchTab<CEasyFrameLineViewObject>(app.frame);
    winDriverClearMessageBoxes();
    tab->GetKeywordList()->SetItemState(2, 1, 1);
    tab->SelectKeyword(2);
    CMaterialView *results = tab->GetResultList();
    ASSERT_EQ(results->GetItemCount(), 1) << "one name matches and is of the kind";
    EXPECT_TRUE(results->GetItem(0)->GetPath() == tree.Path("Settings/Material/frame/a"));
    EXPECT_TRUE(winDriverMessageBoxes().empty()) << "a search that finds says nothing";
    // A keyword nothing carries: the empty list is told, with the keyword.
    const std::string none = SearchTabString(8723).GetStr();
    // Entry 2 goes off before entry 4 comes on; with both on, the search text would be the two
    // words joined, and the alert would name them both.
    tab->GetKeywordList()->SetItemState(2, 0, 1);
    tab->GetKeywordList()->SetItemState(4, 1, 1);
    tab->SelectKeyword(4);
    EXPECT_EQ(results->GetItemCount(), 0);
    ASSERT_EQ(winDriverMessageBoxes().size(), 1u) << "a search that finds nothing says so";
    EXPECT_NE(winDriverMessageBoxes().back().text.find(none), std::string::npos);
  });
}

// While a keyword search is listed the folder box still opens, and a folder chosen there browses it
// again with the browse keyword on.
TEST(EasySearchTabs, AFolderChosenInTheBoxWhileASearchIsListedBrowsesItAgain) {
  // Entering the frame folder first moves the list away from its start, so that ending at
  // VIRTUAL_FRAME_LINES shows the choice in the box was really followed.
  RunSearchTabs([](HostApp &app, MaterialTree &tree) {
    tree.Folder("Settings/Material/frame/lines");
    auto tab = MakeSearchTab<CEasyFrameLineViewObject>(app.frame);
    CMaterialView *browse = tab->GetBrowseList();
    ASSERT_EQ(browse->GetItemCount(), 1);
    browse->SetSelected(0, 1);
    tab->OpenSelectedFolder();
    ASSERT_TRUE(browse->GetShownFolder()->GetPath() == tree.Path("Settings/Material/frame"));
    winDriverClearMessageBoxes();
    tab->GetKeywordList()->SetItemState(1, 1, 1);
    tab->SelectKeyword(1);
    CWPathComboBox &box = tab->GetFolderBox();
    ASSERT_TRUE(::IsWindowVisible(*tab->GetResultList()));
    EXPECT_TRUE(::IsWindowEnabled(box)) << "the folder box is shut while the search is listed";
    // The box's first entry, the frame lines' own place.
    ASSERT_GT(box.GetCount(), 1);
    // Selecting an entry of a combo box from code raises no CBN_SELCHANGE, so the notification
    // that a person's choice would cause is sent by hand.
    box.SetCurSel(0);
    ::SendMessageA(*tab, WM_COMMAND, MAKEWPARAM(CEasyFrameLineView::kInfo.comboId, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(static_cast<HWND>(box)));
    EXPECT_TRUE(::IsWindowVisible(*browse));
    EXPECT_FALSE(::IsWindowVisible(*tab->GetResultList()));
    EXPECT_NE(tab->GetKeywordList()->GetItem(0)->state, 0) << "the browse keyword";
    EXPECT_EQ(tab->GetKeywordList()->GetItem(1)->state, 0) << "the searched keyword";
    EXPECT_EQ(browse->GetShownFolder()->GetVirtualKind(), VIRTUAL_FRAME_LINES);
  });
}

// The browse list takes what the other bands leave. At 300 by 700 the options take 68 to 206 and
// the keywords 206 to 286, the folder row fits in before 314, and the list ends at 646, two pixels
// above the strip at 648.
TEST(EasySearchTabs, TheToneTabKeepsItsBandsAndTheStripAtTheBottom) {
  RunSearchTabs([](HostApp &app, MaterialTree &) {
    auto tab = MakeSearchTab<CEasyToneViewObject>(app.frame, 300, 700);
    ASSERT_NE(tab->GetToolOptionView(), nullptr);
    ASSERT_NE(tab->GetFavoriteView(), nullptr);
    EXPECT_EQ(UCRect(PlacedIn(tab->GetToolOptionView())), UCRect(0, 68, 300, 206));
    EXPECT_EQ(UCRect(PlacedIn(tab->GetKeywordList())), UCRect(0, 206, 300, 286));
    EXPECT_EQ(UCRect(PlacedIn(tab->GetBrowseList())), UCRect(0, 314, 300, 700 - 54));
    EXPECT_EQ(UCRect(PlacedIn(tab->GetFavoriteView())), UCRect(0, 648, 300, 700));
    ::MoveWindow(*tab, 0, 0, 420, 650, TRUE);
    EXPECT_EQ(UCRect(PlacedIn(tab->GetToolOptionView())), UCRect(0, 68, 420, 206));
    EXPECT_EQ(tab->FindControl(CEasyToneView::kInfo.upId)->GetRect().top, 289) << "level with the box";
    auto text = MakeSearchTab<CEasyTextViewObject>(app.frame);
    EXPECT_EQ(text->FindControl(CEasyTextView::kInfo.upId)->GetRect().top, 85) << "two pixels lower";
  });
}

// DestroyWindow leads to OnDestroy, which saves, so the first tab must be closed before the second
// one is created and reads the same settings key. Item 2 of the box stands for mode 1.
TEST(EasySearchTabs, KeywordsAndViewModeAreKeptWhenTheTabGoes) {
  RunSearchTabs([](HostApp &app, MaterialTree &) {
    {
      auto tab = MakeSearchTab<CEasyTextViewObject>(app.frame);
      tab->GetOwnKeywords().SetAt(0, "mine");
      auto *box = static_cast<CDropDownBox *>(tab->FindControl(CEasyTextView::kInfo.modeId));
      box->SetCurSel(2, 0);
      tab->SetViewModeFromBox();
      EXPECT_EQ(tab->GetBrowseList()->GetViewMode(), 1);
      ::DestroyWindow(*tab);
    }
    auto again = MakeSearchTab<CEasyTextViewObject>(app.frame);
    EXPECT_EQ(again->GetViewMode(), 1);
    ASSERT_EQ(again->GetKeywordList()->GetItemCount(), 10);
    EXPECT_EQ(again->GetKeywordList()->GetItemText(8), UCString("mine"));
  });
}

}  // namespace easysearchtabs_test
