#include "app/windows/pagewindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/controls/tabctrl.h"
#include "app/history/domanager.h"
#include "app/history/testsupport/logitem.h"
#include "app/palettes/historypalette.h"
#include "app/shell/paletteobjects.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/userenvironment.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/storydochandler.h"
#include "app/windows/storyview.h"
#include "app/windows/testsupport/newpagewindow.h"
#include "app/windows/testsupport/storytest.h"
#include "common/base/ucmessagebox.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrasterv3layer.h"
#include "core/render/qvbitmap.h"
#include "platform/win/dialog/windialog.h"

namespace {

// Message boxes answer from a queue (the default button when it is empty) and are counted.
struct Answers {
  static std::deque<int> &Queue() {
    static std::deque<int> q;
    return q;
  }
  static int &Asked() {
    static int n = 0;
    return n;
  }
  static std::vector<std::string> &Texts() {
    static std::vector<std::string> t;
    return t;
  }
  static int Answer(HWND, const char *text, const char *, UINT style) {
    ++Asked();
    Texts().emplace_back(text ? text : "");
    if (Queue().empty()) return ucDefaultMessageBoxAnswer(style);
    const int a = Queue().front();
    Queue().pop_front();
    return a;
  }
  UCMessageBoxProc previous = ucSetMessageBoxProc(Answer);
  Answers() {
    Queue().clear();
    Texts().clear();
    Asked() = 0;
  }
  ~Answers() { ucSetMessageBoxProc(previous); }
};

// A story window whose save-as dialog answers with a path given by the test.
class StoryWindow : public CPageWindowObject {
 public:
  UCFilePath saveAs;
  int saveAsAnswer = 2;
  // Paths the dialog gives on its later runs, the first one each time.
  std::deque<UCFilePath> thenSaveAs;

 protected:
  int RunSaveStoryDialog(UCFilePath &path) override {
    path = saveAs;
    if (!thenSaveAs.empty()) {
      saveAs = thenSaveAs.front();
      thenSaveAs.pop_front();
    }
    return saveAsAnswer;
  }
  // The page's save dialog: a page's path when one is given.
  int RunSaveDialog(UCFilePath &path, int saveAs, SaveChoice &choice) override {
    if (pageSaveAs.IsEmpty()) return CPageWindowObject::RunSaveDialog(path, saveAs, choice);
    path = pageSaveAs;
    choice = SaveChoice{};
    return 1;
  }

 public:
  UCFilePath pageSaveAs;
};

class PageWindowStory : public ::testing::Test {
 protected:
  // realWindows: documents opened through the application get real page windows.
  void Run(std::function<void(HostApp &)> body, bool realWindows = false) {
    struct RealWindowsApp : HostApp {
      bool real = false;
      CPageWindow *NewPageWindow() override { return real ? new CPageWindowObject : HostApp::NewPageWindow(); }
    } app;
    app.real = realWindows;
    bool ran = false;
    app.body = [&](HostApp &a) {
      ran = true;
      // Start-up may have opened a window of its own.
      while (CDocWindow *w = a.FindDocWindow(0)) w->DeleteWindow();
      body(a);
      // Windows go before the story folder does.
      while (CDocWindow *w = a.FindDocWindow(0)) w->DeleteWindow();
    };
    RunApplication(app);
    ASSERT_TRUE(ran);
  }
  // A story of the given entries with page files for all but the last, saved, opened in a new window.
  StoryWindow *Open(QvTestStory &story, int pages = -1) {
    const int count = story.doc->GetLayerCount(0);
    for (int i = 0; i < count; ++i)
      if (!story.doc->GetLayer(i)->IsBlank() && (pages < 0 ? i < count - 1 : i < pages))
        story.Page(story.doc->GetLayer(i));
    auto *w = new StoryWindow;
    EXPECT_EQ(w->OpenStory(story.Save()), 1);
    return w;
  }
  static QVStoryLayer *Entry(CPageWindow *w, int i) {
    return w->GetStoryDocHandler()->GetStoryDocument()->GetLayer(i);
  }
  static std::string Title(HWND w) {
    char text[128] = "";
    GetWindowTextA(w, text, sizeof text);
    return text;
  }
  static void Modify(CPageWindow *w) {
    QVPageDocument *page = w->GetPageDocument();
    page->InsertLayer(page->CreateNewLayer(0, 0, 0, 0, "added", QVKIND_GUIDE, 1), -1, 0);
    page->PushModify();
  }
  static int Layers(QVStoryLayer *entry) {
    UCFilePath file;
    entry->GetPageFilePath(file);
    QVPageDocument page;
    page.OnOpenDocument(file);
    return page.GetLayerCount();
  }

  ShellHome home;
};

TEST_F(PageWindowStory, AStoryOpensOnItsStoryViewAndAPageOpensInPlace) {
  Run([&](HostApp &) {
    QvTestStory story({1, 0, 1, 1});
    StoryWindow *w = Open(story);
    EXPECT_EQ(w->GetViewMode(), 0);
    ASSERT_TRUE(w->GetStoryView());
    EXPECT_EQ(w->GetStoryView()->GetCells().size(), 4u);
    EXPECT_EQ(Title(*w), "[story]");
    EXPECT_EQ(w->GetDocumentHandler(), w->GetStoryDocHandler());
    EXPECT_EQ(GetActivePageWindow(), nullptr);

    // The last entry has no page file yet: it is made.
    QVStoryLayer *last = Entry(w, 3);
    EXPECT_FALSE(last->IsExistencePage());
    ASSERT_EQ(w->OpenStoryPage(last, 0, 1), 1);
    EXPECT_TRUE(last->IsExistencePage());
    EXPECT_EQ(w->GetViewMode(), 1);
    EXPECT_EQ(GetActivePageWindow(), w);
    EXPECT_EQ(w->GetShownEntry(), last);
    EXPECT_TRUE(last->IsSelected() && last->IsCurrent());
    EXPECT_EQ(Title(*w), "[story] 5");
    EXPECT_EQ(w->GetStoryDocHandler()->FindOpenPage(last), w->GetPageDocHandler());
    EXPECT_EQ(w->GetPageDocHandler()->GetStoryDocHandler(), w->GetStoryDocHandler());

    // Opening the page shown only switches back to it.
    w->SetViewMode(0);
    EXPECT_EQ(w->GetViewMode(), 0);
    CPageDocHandler *shown = w->GetPageDocHandler();
    ASSERT_EQ(w->OpenStoryPage(last, 0, 0), 1);
    EXPECT_EQ(w->GetPageDocHandler(), shown);
    EXPECT_EQ(w->GetViewMode(), 1);
    EXPECT_EQ(w->OpenStoryPage(nullptr, 0, 0), 3);

    // A spread's title names both pages.
    ASSERT_EQ(w->OpenStoryPage(Entry(w, 1), 0, 0), 1);
    EXPECT_EQ(Title(*w), "[story] 2-3");
    EXPECT_EQ(w->GetStoryDocHandler()->FindOpenPage(last), nullptr);
  });
}

TEST_F(PageWindowStory, AModifiedPageIsAskedAboutOrSavedWhenAnotherOpens) {
  struct Case {
    const char *what;
    int autoSave;
    std::deque<int> answers;
    int result, asked, saved, moved;
  } cases[] = {
      {"yes", 0, {IDYES}, 1, 1, 1, 1},
      {"no", 0, {IDNO}, 1, 1, 0, 1},
      {"cancel", 0, {IDCANCEL}, 2, 1, 0, 0},
      {"auto-save", 1, {}, 1, 0, 1, 1},
  };
  Run([&](HostApp &) {
    for (Case &c : cases) {
      SCOPED_TRACE(c.what);
      QvTestStory story({1, 1, 1}, 0, nullptr);
      StoryWindow *w = Open(story, 3);
      ASSERT_EQ(w->OpenStoryPage(Entry(w, 0), 0, 0), 1);
      const int before = Layers(Entry(w, 0));
      Modify(w);
      Answers answers;
      Answers::Queue() = c.answers;
      EXPECT_EQ(w->OpenStoryPage(Entry(w, 1), c.autoSave, 0), c.result);
      EXPECT_EQ(Answers::Asked(), c.asked);
      EXPECT_EQ(Layers(Entry(w, 0)), before + c.saved);
      EXPECT_EQ(w->GetShownEntry(), c.moved ? Entry(w, 1) : Entry(w, 0));
      w->PresetCloseAnswer(0);
      w->DeleteWindow();
    }
  });
}

TEST_F(PageWindowStory, ARevertedPageStaysTheStorysOpenPage) {
  Run([&](HostApp &) {
    QvTestStory story({1, 1});
    StoryWindow *w = Open(story, 2);
    ASSERT_EQ(w->OpenStoryPage(Entry(w, 1), 0, 0), 1);
    CPageDocHandler *before = w->GetPageDocHandler();
    Modify(w);
    ASSERT_EQ(w->Revert(0), 1);
    EXPECT_NE(w->GetPageDocHandler(), before);
    EXPECT_EQ(w->GetStoryDocHandler()->FindOpenPage(Entry(w, 1)), w->GetPageDocHandler());
    EXPECT_EQ(w->GetPageDocHandler()->GetStoryDocHandler(), w->GetStoryDocHandler());
    EXPECT_FALSE(w->IsModified());
    int answer = 0;
    EXPECT_EQ(w->ClosePage(2, &answer), 1);
    EXPECT_EQ(w->GetStoryDocHandler()->IsAnyPageOpen(), 0);
  });
}

TEST_F(PageWindowStory, ASavedPageGetsItsThumbnailReadAgain) {
  Run([&](HostApp &) {
    QvTestStory story({1, 1}, 0);
    StoryWindow *w = Open(story, 2);
    ASSERT_EQ(w->OpenStoryPage(Entry(w, 0), 0, 0), 1);
    w->GetStoryDocHandler()->GetThumbnailLoader()->Join();
    EXPECT_FALSE(Entry(w, 0)->GetThumbnail());  // no thumbnail file yet
    Modify(w);
    ASSERT_EQ(w->Save(0), 1);
    w->GetStoryDocHandler()->GetThumbnailLoader()->Join();
    EXPECT_TRUE(Entry(w, 0)->GetThumbnail());
  });
}

// A story's page saved under a new name goes as a copy: the window stays on the story's page, which
// keeps its change and asks about it at closing, and the person is told where the copy went.
TEST_F(PageWindowStory, AStoryPageSavedAsACopyKeepsItsChangeAndAsksAtClosing) {
  Run([&](HostApp &) {
    QvTestStory story({1, 1}, 0);
    StoryWindow *w = Open(story, 2);
    ASSERT_EQ(w->OpenStoryPage(Entry(w, 1), 0, 0), 1);
    CPageDocHandler *page = w->GetPageDocHandler();
    UCString name;
    page->GetDisplayName(name);
    EXPECT_STREQ(name.GetStr(), "story page 2");
    const int before = Layers(Entry(w, 1));
    Modify(w);
    UCTestFolder target;
    w->pageSaveAs = target.PathOf("copy/copy.qpg");
    Answers answers;
    ASSERT_EQ(w->Save(1), 1);
    QVPageDocument copy;
    UCFilePath copied = target.PathOf("copy/copy.qpg");
    ASSERT_TRUE(copy.OnOpenDocument(copied));
    EXPECT_EQ(copy.GetLayerCount(), before + 1) << "the copy holds the change";
    EXPECT_EQ(Layers(Entry(w, 1)), before) << "the story's page file is as it was";
    EXPECT_EQ(Title(*w), "[story] 2");
    const std::vector<std::string> told = Answers::Texts();
    EXPECT_EQ(told.size(), 1u) << "told where the copy went";
    if (!told.empty()) {
      EXPECT_NE(told[0].find("copy.qpg"), std::string::npos) << told[0];
    }
    EXPECT_EQ(page->HasUnsavedChanges(), 1);
    EXPECT_TRUE(w->IsModified());
    Answers::Queue() = {IDCANCEL};
    int answer = 0;
    EXPECT_EQ(w->ClosePage(2, &answer), 2) << "the close was cancelled at its question";
    ASSERT_EQ(Answers::Texts().size(), told.size() + 1) << "asked at closing";
    EXPECT_NE(Answers::Texts().back().find("page 2"), std::string::npos) << Answers::Texts().back();
    Answers::Queue() = {IDYES};
    EXPECT_EQ(w->ClosePage(2, &answer), 1);
    EXPECT_EQ(Layers(Entry(w, 1)), before + 1) << "saved into the story at closing";
  });
}

// An entry of Recent Files that names a story's page file, as older lists do, opens the page in its
// story; a page of its own opens on its own.
TEST_F(PageWindowStory, AnOlderRecentEntryOfAStoryPageOpensItInItsStory) {
  Run([&](HostApp &app) {
    QvTestStory story({1, 1}, 0);
    UCFilePath file;
    {
      StoryWindow *w = Open(story, 2);
      Entry(w, 1)->GetPageFilePath(file);
      w->DeleteWindow();
    }
    ASSERT_TRUE(file.IsExistence());
    ASSERT_EQ(app.OpenRecentDocument(file), 1);
    auto *w = dynamic_cast<CPageWindow *>(app.FindDocWindow(DOC_KIND_PAGE));
    ASSERT_TRUE(w && w->GetStoryDocHandler()) << "the page opened without its story";
    EXPECT_EQ(w->GetViewMode(), 1);
    UCFilePath shown;
    ASSERT_TRUE(w->GetPageDocument() && w->GetPageDocument()->GetDocumentFilePath(shown));
    EXPECT_TRUE(shown == file);
    w->DeleteWindow();

    // Moved out of the story's folder, the page is a page of its own.
    const std::string alone = story.dir.Path() + "/alone/page";
    std::filesystem::create_directories(alone);
    std::filesystem::copy(std::filesystem::path(static_cast<const char *>(file)).parent_path(), alone,
                          std::filesystem::copy_options::recursive);
    UCFilePath moved((alone + "/page.qpg").c_str());
    ASSERT_EQ(app.OpenRecentDocument(moved), 1);
    w = dynamic_cast<CPageWindow *>(app.FindDocWindow(DOC_KIND_PAGE));
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->GetStoryDocHandler());
  }, true);
}

// Each save moves a story page into a new folder; the recent files list its story, not the page's file,
// whether the page was saved from its window or with all the story's open pages.
TEST_F(PageWindowStory, ASavedStoryPageIsListedInRecentFilesByItsStory) {
  Run([&](HostApp &app) {
    QvTestStory story({1, 1}, 0);
    StoryWindow *w = Open(story, 2);
    ASSERT_EQ(w->OpenStoryPage(Entry(w, 0), 0, 0), 1);
    CUserEnvironment *env = app.GetUserEnvironment();
    const auto pagePath = [&] {
      UCFilePath path;
      w->GetPageDocument()->GetDocumentFilePath(path);
      return std::string(static_cast<const char *>(path));
    };
    const auto pagesInList = [&] {
      std::vector<std::string> found;
      for (int i = 0; i < env->GetRecentPathCount(); ++i)
        if (std::string(static_cast<const char *>(env->GetRecentPath(i))).find(".qpg") != std::string::npos)
          found.push_back(static_cast<const char *>(env->GetRecentPath(i)));
      return found;
    };
    std::vector<std::string> paths;
    for (int round = 0; round < 3; ++round) {
      Modify(w);
      if (round < 2) {
        ASSERT_EQ(w->Save(0), 1);
      } else {
        ASSERT_EQ(w->GetStoryDocHandler()->SaveWithOpenPages(), 1);
      }
      paths.push_back(pagePath());
      EXPECT_TRUE(std::filesystem::exists(paths.back())) << round;
      EXPECT_EQ(pagesInList(), std::vector<std::string>{}) << round;
      UCFilePath storyFile;
      w->GetStoryDocument()->GetDocumentFilePath(storyFile);
      EXPECT_GE(env->GetRecentPathCount(), 1) << round;
      if (env->GetRecentPathCount() > 0) {
        EXPECT_TRUE(env->GetRecentPath(0) == storyFile) << round;
      }
    }
    EXPECT_NE(paths[0], paths[1]);
    EXPECT_NE(paths[1], paths[2]);
  });
}

TEST_F(PageWindowStory, ClosingAPageKeepsTheWindowOnTheStory) {
  struct Case {
    int mode;
    std::deque<int> answers;
    int result, answer, saved;
  } cases[] = {{0, {}, 1, 6, 1}, {1, {}, 1, 7, 0}, {2, {IDYES}, 1, 6, 1}, {2, {IDNO}, 1, 7, 0}, {2, {IDCANCEL}, 2, -1, 0}};
  Run([&](HostApp &) {
    for (Case &c : cases) {
      SCOPED_TRACE(c.mode);
      QvTestStory story({1, 1});
      StoryWindow *w = Open(story, 2);
      ASSERT_EQ(w->OpenStoryPage(Entry(w, 0), 0, 0), 1);
      const int before = Layers(Entry(w, 0));
      Modify(w);
      Answers answers;
      Answers::Queue() = c.answers;
      int answer = 0;
      EXPECT_EQ(w->ClosePage(c.mode, &answer), c.result);
      EXPECT_EQ(answer, c.answer);
      EXPECT_EQ(Layers(Entry(w, 0)), before + c.saved);
      EXPECT_EQ(w->GetPageDocHandler() == nullptr, c.result == 1);
      EXPECT_EQ(w->GetViewMode(), c.result == 1 ? 0 : 1);
      EXPECT_EQ(w->GetStoryDocHandler()->IsAnyPageOpen(), c.result == 1 ? 0 : 1);
      w->PresetCloseAnswer(0);
      w->DeleteWindow();
    }
    // No page shown: nothing to close.
    QvTestStory story({1});
    StoryWindow *w = Open(story);
    int answer = 0;
    EXPECT_EQ(w->ClosePage(2, &answer), 1);
  });
}

// Every page of a story is a file of one name in a folder of its own: the question names the page by its story
// and number instead.
TEST_F(PageWindowStory, TheSaveQuestionNamesTheStoryPageByItsNumber) {
  Run([&](HostApp &) {
    QvTestStory story({1, 1});
    StoryWindow *w = Open(story, 2);
    ASSERT_EQ(w->OpenStoryPage(Entry(w, 1), 0, 0), 1);
    Modify(w);
    Answers answers;
    Answers::Queue() = {IDNO};
    int answer = 0;
    EXPECT_EQ(w->ClosePage(2, &answer), 1);
    ASSERT_EQ(Answers::Texts().size(), 1u);
    const std::string &asked = Answers::Texts()[0];
    EXPECT_NE(asked.find("page 2"), std::string::npos) << asked;
    EXPECT_EQ(asked.find(".qpg"), std::string::npos) << asked;
    w->PresetCloseAnswer(0);
    w->DeleteWindow();
  });
}

TEST_F(PageWindowStory, ASecondWindowOnThePageSharesItAndKeepsItWhenTheFirstLetsGo) {
  Run([&](HostApp &app) {
    QvTestStory story({1, 1, 1});
    StoryWindow *w = Open(story, 3);
    ASSERT_EQ(w->OpenStoryPage(Entry(w, 1), 0, 0), 1);
    ASSERT_EQ(w->OpenStoryPageInNewWindow(Entry(w, 1)), 1);
    CPageWindow *second = nullptr;
    for (CDocWindow *d = app.FindDocWindow(DOC_KIND_PAGE); d; d = app.FindNextDocWindow(d, DOC_KIND_PAGE))
      if (d != w) second = dynamic_cast<CPageWindow *>(d);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetStoryDocHandler(), w->GetStoryDocHandler());
    EXPECT_EQ(second->GetPageDocHandler(), w->GetPageDocHandler());
    Modify(w);
    Answers answers;
    int answer = 0;
    // The other window still shows the whole page: no question, the page stays open there.
    EXPECT_EQ(w->ClosePage(2, &answer), 1);
    EXPECT_EQ(Answers::Asked(), 0);
    EXPECT_EQ(w->GetStoryDocHandler()->FindOpenPage(Entry(w, 1)), second->GetPageDocHandler());
    EXPECT_TRUE(second->IsModified());
    // The last window asks.
    Answers::Queue() = {IDNO};
    EXPECT_EQ(second->ClosePage(2, &answer), 1);
    EXPECT_EQ(Answers::Asked(), 1);
    EXPECT_EQ(w->GetStoryDocHandler()->IsAnyPageOpen(), 0);
  });
}

// A panel's own window shows no whole page: closing the page asks once and takes the panel's window
// with it, and that window is closed as a whole instead of letting go of its page.
TEST_F(PageWindowStory, APanelsOwnWindowGoesWithThePageAndClosesOnlyAsAWhole) {
  Run([&](HostApp &app) {
    QvTestStory story({1, 1});
    StoryWindow *w = Open(story, 2);
    ASSERT_EQ(w->OpenStoryPage(Entry(w, 0), 0, 0), 1);
    CPageWindow *panel = OpenTestPanelWindow(w->GetPageDocHandler(), UCRect(10, 10, 60, 60));
    ASSERT_NE(panel, nullptr);
    int answer = 0;
    EXPECT_EQ(panel->ClosePage(2, &answer), 3);
    EXPECT_EQ(panel->GetPageDocHandler(), w->GetPageDocHandler());

    Modify(w);
    Answers answers;
    Answers::Queue() = {IDNO};
    EXPECT_EQ(w->ClosePage(2, &answer), 1);
    EXPECT_EQ(Answers::Asked(), 1) << "the page's last whole-page window asks";
    EXPECT_EQ(answer, 7);
    EXPECT_EQ(app.CountDocWindows(DOC_KIND_PAGE), 1) << "the panel's window stayed";
    EXPECT_EQ(w->GetStoryDocHandler()->IsAnyPageOpen(), 0);
  });
}

TEST_F(PageWindowStory, NeighboursSkipBlankEntriesAndTheEndAnswersThree) {
  Run([&](HostApp &) {
    QvTestStory story({1, 1, -1, 1});
    StoryWindow *w = Open(story, 4);
    EXPECT_EQ(w->GetNeighbourPage(1), nullptr);  // no page shown
    EXPECT_EQ(w->GoToNeighbourPage(1, 0, 1), 3);
    ASSERT_EQ(w->OpenStoryPage(Entry(w, 1), 0, 0), 1);
    EXPECT_EQ(w->GetNeighbourPage(1), Entry(w, 3));
    EXPECT_EQ(w->GetNeighbourPage(0), Entry(w, 0));
    ASSERT_EQ(w->GoToNeighbourPage(1, 0, 1), 1);
    EXPECT_EQ(w->GetShownEntry(), Entry(w, 3));
    EXPECT_TRUE(Entry(w, 3)->IsSelected());
    EXPECT_FALSE(Entry(w, 1)->IsSelected());
    EXPECT_EQ(w->GoToNeighbourPage(1, 0, 1), 3);
    EXPECT_EQ(w->GetShownEntry(), Entry(w, 3));
  });
}

TEST_F(PageWindowStory, TheListPaneAndFitFollowTheSwitch) {
  Run([&](HostApp &) {
    QvTestStory story({1, 1});
    StoryWindow *w = Open(story, 2);
    auto shown = [](CBaseWindow *c) { return (GetWindowLongA(*c, GWL_STYLE) & WS_VISIBLE) != 0; };
    // On the story view the list fills the window; its flags wait for the page view.
    EXPECT_TRUE(shown(w->GetStoryView()));
    EXPECT_FALSE(shown(w->GetPageInfoPane()));
    w->SetStoryListFit(1);
    EXPECT_EQ(w->IsStoryListFit(), 0);
    w->SetStoryListShown(0);
    EXPECT_EQ(w->IsStoryListShown(), 0);
    w->SetPageInfoShown(0);  // story view and no list: nothing
    EXPECT_EQ(w->IsPageInfoShown(), 1);
    w->SetStoryListShown(1);

    ASSERT_EQ(w->OpenStoryPage(Entry(w, 0), 0, 1), 1);
    EXPECT_TRUE(shown(w->GetStoryView()));
    EXPECT_TRUE(shown(w->GetPageInfoPane()));
    EXPECT_TRUE(shown(w->GetPageView()));
    EXPECT_STREQ(w->GetPageInfoPane()->GetShownLines().at(0).GetStr(), "1");
    w->SetStoryListFit(1);
    EXPECT_EQ(w->IsStoryListFit(), 1);
    EXPECT_EQ(w->GetStoryView()->IsFitMode(), 1);
    // Hiding the list hides the pane; showing it brings the pane back while its flag holds.
    w->SetStoryListShown(0);
    EXPECT_FALSE(shown(w->GetStoryView()));
    EXPECT_FALSE(shown(w->GetPageInfoPane()));
    w->SetStoryListShown(1);
    EXPECT_TRUE(shown(w->GetPageInfoPane()));
    w->SetPageInfoShown(0);
    EXPECT_FALSE(shown(w->GetPageInfoPane()));
    EXPECT_TRUE(shown(w->GetStoryView()));
    // Back on the story view the list is not fitted.
    w->SetViewMode(0);
    EXPECT_EQ(w->GetStoryView()->IsFitMode(), 0);
    EXPECT_FALSE(shown(w->GetPageView()));
    // The switch refuses the page side without a page.
    int answer = 0;
    w->ClosePage(1, &answer);
    w->SetViewMode(1);
    EXPECT_EQ(w->GetViewMode(), 0);
  });
}

TEST_F(PageWindowStory, TheThirtyFirstWindowIsRefused) {
  Run([&](HostApp &app) {
    for (int i = 0; i < 30; ++i) {
      auto *w = new CPageWindowObject;
      w->Create(ucwGetClientWnd(), nullptr);
    }
    EXPECT_EQ(app.CountDocWindows(DOC_KIND_PAGE), 30);
    auto *w = new StoryWindow;
    try {
      w->NewStory(nullptr, 0);
      ADD_FAILURE() << "a 31st window was made";
    } catch (UCException &e) {
      EXPECT_EQ(e.GetErrorCode(), 494);
    }
    delete w;
    EXPECT_EQ(app.CountDocWindows(DOC_KIND_PAGE), 30);
  });
}

TEST_F(PageWindowStory, ANewStoryWithoutAFolderGetsTheNextFreeNameInTheDocumentsFolder) {
  Run([&](HostApp &) {
    QVStoryDocument::CREATESTRUCT create;
    create.folderName = "tale";
    create.pageCount = 2;
    create.pageInfo = qvStoryGeometry();
    UCFilePath first((home.Documents() + "/tale1").c_str());
    first.CreateFolder2();
    auto *w = new StoryWindow;
    ASSERT_EQ(w->NewStory(&create, 1), 1);
    EXPECT_EQ(w->GetStoryDocHandler()->isNewStory, 1);
    UCFilePath path;
    w->GetStoryDocHandler()->GetStoryDocument()->GetDocumentFilePath(path);
    UCFilePath folder;
    path.GetFolderPath(folder);
    UCString name;
    folder.GetFileName(name);
    EXPECT_STREQ(name.GetStr(), "tale2");
    EXPECT_EQ(w->GetViewMode(), 1);  // the first page opened
  });
}

TEST_F(PageWindowStory, ANewStoryAskedForHasThePagesTheDialogAnswered) {
  Run([&](HostApp &) {
    auto *cancelled = new StoryWindow;
    winDriverAnswerDialog("#856", IDCANCEL);
    EXPECT_EQ(cancelled->NewStory(nullptr, 0), 2);
    delete cancelled;
    winDriverOnDialog("#856", [](HWND d) {
      SetDlgItemTextA(d, 1033, "4");
      SendMessageA(d, WM_COMMAND, IDOK, 0);
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);  // ends it only when OK was refused
    });
    auto *w = new StoryWindow;
    ASSERT_EQ(w->NewStory(nullptr, 0), 1);
    winDriverClearDialogScripts();
    QVStoryDocument *story = w->GetStoryDocHandler()->GetStoryDocument();
    int pages = 0;
    for (int i = 0; i < story->GetLayerCount(0); ++i) pages += !story->GetLayer(i)->IsBlank();
    EXPECT_EQ(pages, 4);
    EXPECT_EQ(w->GetViewMode(), 0);  // the story's view, no page opened
  });
}

TEST_F(PageWindowStory, AStorySavedElsewhereTakesItsOpenPageAlong) {
  Run([&](HostApp &) {
    QvTestStory story({1, 1});
    StoryWindow *w = Open(story, 2);
    w->GetStoryDocHandler()->isNewStory = 1;
    ASSERT_EQ(w->OpenStoryPage(Entry(w, 1), 0, 0), 1);
    Modify(w);
    UCTestFolder target;
    w->saveAs = target.PathOf("copy/copy.qst");
    w->saveAsAnswer = 1;
    Answers answers;
    Answers::Queue() = {IDCANCEL};
    EXPECT_EQ(w->SaveStoryAs(0), 2);
    EXPECT_FALSE(target.PathOf("copy/copy.qst").IsExistence());
    Answers::Queue() = {IDYES};
    ASSERT_EQ(w->SaveStoryAs(0), 1);
    EXPECT_TRUE(target.PathOf("copy/copy.qst").IsExistence());
    EXPECT_EQ(w->GetStoryDocHandler()->isNewStory, 0);
    UCFilePath page, entryFile;
    w->GetPageDocument()->GetDocumentFilePath(page);
    Entry(w, 1)->GetPageFilePath(entryFile);
    EXPECT_TRUE(page == entryFile);
    UCString full;
    page.GetFullPath(full);
    EXPECT_EQ(std::string(full.GetStr()).rfind(target.Path(), 0), 0u) << full.GetStr();
    EXPECT_FALSE(w->IsModified());
    EXPECT_EQ(Title(*w), "[copy] 2");
    w->saveAsAnswer = 2;
    EXPECT_EQ(w->SaveStoryAs(0), 2);
  });
}

// A name whose folder exists is refused with the alert, and the dialog runs again; nothing is written
// into the existing folder.
TEST_F(PageWindowStory, SavingAsOverAnExistingFolderIsRefusedAndAskedAgain) {
  Run([&](HostApp &) {
    QvTestStory story({1, 1});
    StoryWindow *w = Open(story, 0);
    UCTestFolder target;
    std::filesystem::create_directory(target.Native("taken"));
    target.Touch("taken/keep.txt");
    w->saveAs = target.PathOf("taken/taken.qst");
    w->thenSaveAs = {target.PathOf("free/free.qst")};
    w->saveAsAnswer = 1;
    Answers answers;
    ASSERT_EQ(w->SaveStoryAs(0), 1);
    EXPECT_EQ(Answers::Asked(), 1);
    EXPECT_FALSE(target.PathOf("taken/taken.qst").IsExistence());
    EXPECT_TRUE(target.PathOf("taken/keep.txt").IsExistence());
    EXPECT_TRUE(target.PathOf("free/free.qst").IsExistence());
  });
}

}  // namespace

namespace {

TEST_F(PageWindowStory, TheStartUpStoryIsMadeFromTheRememberedRecord) {
  winDriverAnswerMessageBox("Adjust the pen pressure now", IDNO);
  HostApp app;
  app.startupStory = 1;
  int windows = 0, isNew = 0;
  std::string folder;
  app.body = [&](HostApp &a) {
    windows = a.CountDocWindows(DOC_KIND_PAGE);
    auto *w = dynamic_cast<CPageWindow *>(a.FindDocWindow(DOC_KIND_PAGE));
    if (!w || !w->GetStoryDocHandler()) return;
    isNew = w->GetStoryDocHandler()->isNewStory;
    UCFilePath path, parent;
    w->GetStoryDocHandler()->GetStoryDocument()->GetDocumentFilePath(path);
    path.GetFolderPath(parent);
    parent.GetFolderPath(path);
    UCString full;
    path.GetFullPath(full);
    folder = full.GetStr();
    while (CDocWindow *d = a.FindDocWindow(0)) d->DeleteWindow();
  };
  RunApplication(app);
  winDriverClearMessageBoxes();
  EXPECT_EQ(windows, 1);
  EXPECT_EQ(isNew, 1);
  EXPECT_EQ(folder, home.Documents());
}

}  // namespace

namespace pagewindowstory_test {

// The view of a window drawn as the loop draws it: what is invalid painted, the render run to its end.
void Drawn(CPageWindow *w) {
  CPageEditView *v = w->GetPageView();
  for (int i = 0; i < 1000; ++i) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    if (v->GetBaseImage() && v->GetPendingBlocks().GetSize() == 0 && !GetUpdateRect(*v, nullptr, FALSE)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// The view's pixels over the page, row by row.
std::vector<uint32_t> PagePixels(CPageView *view) {
  UCRect page, placed, shown;
  view->GetPageRect(page);
  view->PageToWindowRect(placed, page);
  view->GetViewRect(shown, 1);
  std::vector<uint32_t> out;
  const QVBitmap *b = view->GetBaseImage();
  if (!b || !placed.IntersectRect(placed, shown)) return out;
  for (int y = placed.top; y < placed.bottom; ++y)
    for (int x = placed.left; x < placed.right; ++x) {
      uint32_t v;
      std::memcpy(&v, b->GetBaseAddress() + y * b->GetRowBytes() + x * 4, 4);
      out.push_back(v & 0xFFFFFF);
    }
  return out;
}

}  // namespace pagewindowstory_test

// A page of the same size shown in place of another is drawn whole at once: the view's kept drawing of
// the page before does not show through it.
TEST_F(PageWindowStory, AnotherPageShownInPlaceIsDrawnWithNothingOfThePageBefore) {
  using namespace pagewindowstory_test;
  Run([&](HostApp &) {
    QvTestStory story({1, 1, 1, 1});
    StoryWindow *w = Open(story, 4);
    MoveWindow(*w, 0, 0, 600, 500, TRUE);
    ASSERT_EQ(w->OpenStoryPage(Entry(w, 3), 0, 1), 1);
    QVPageDocument *four = w->GetPageDocument();
    const int width = four->GetWidthAsPixel(), height = four->GetHeightAsPixel();
    QVLayer *ink = four->CreateNewLayer(width, height, 8, static_cast<int>(four->GetBaseResolution()), "ink",
                                        QVKIND_RASTER_V3, 1);
    ASSERT_TRUE(ink);
    ink->SetMonoTraceType(static_cast<int>(QVTRACE_GRAY), -1);
    four->InsertLayer(ink, -1, 0);
    {
      UCVOffscreenAutoLock lock(ink->GetOffscreenImage(), 1);
      ink->GetOffscreenImage()->RectFill(UCRect(0, 0, width, height), 0, 0xFF000000);
    }
    w->GetPageDocHandler()->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
    Drawn(w);
    const std::vector<uint32_t> inked = PagePixels(w->GetPageView());
    ASSERT_FALSE(inked.empty());

    ASSERT_EQ(w->OpenStoryPage(Entry(w, 2), 1, 1), 1);
    Drawn(w);
    ASSERT_EQ(w->OpenStoryPageInNewWindow(Entry(w, 2)), 1);
    auto *fresh = dynamic_cast<CPageWindow *>(GetActivePageWindow());
    ASSERT_TRUE(fresh && fresh != w);
    MoveWindow(*fresh, 0, 0, 600, 500, TRUE);
    fresh->SetViewMode(1);
    fresh->SetStoryListShown(w->IsStoryListShown());
    Drawn(fresh);
    const std::vector<uint32_t> three = PagePixels(w->GetPageView());
    EXPECT_NE(three, inked);
    EXPECT_EQ(three, PagePixels(fresh->GetPageView())) << "the view shows page 3 as a view made for it does";
  });
}

// The story view lays its cells out left of the palettes that stand at the client's right, so that a
// right-bound story's first pages, at the right end of its first row, are not under them.
TEST_F(PageWindowStory, TheStoryViewKeepsItsPagesLeftOfThePalettesAtTheRight) {
  Run([&](HostApp &a) {
    auto *history = new CHistoryPaletteObject;
    a.AddPalette(history);
    RECT client{};
    GetWindowRect(a.client, &client);
    const LONG middle = (client.left + client.right) / 2;
    const RECT place{middle + 40, client.top + 10, middle + 240, client.top + 300};
    history->Create(a.frame, &place);
    ShowWindow(*history, SW_HIDE);
    QvTestStory story({1, 1, 1, 1});
    story.doc->SetPageEnding(1);
    StoryWindow *w = Open(story);
    CStoryView *view = w->GetStoryView();
    ASSERT_TRUE(view);
    // As wide as the client: the first pages at the right end of the row.
    MoveWindow(*w, 0, 0, client.right - client.left, 400, TRUE);
    const auto firstPagesRight = [&] {
      view->Update(0, nullptr);
      LONG right = 0;
      for (const CStoryView::Cell &c : view->GetCells()) {
        if (c.page < 1 || c.page > 2) continue;
        RECT box = c.box;
        MapWindowPoints(*view, nullptr, reinterpret_cast<POINT *>(&box), 2);
        right = std::max(right, box.right);
      }
      return right;
    };
    ASSERT_GT(firstPagesRight(), place.left) << "without the palette the first pages lie where it will stand";
    ShowWindow(*history, SW_SHOWNOACTIVATE);
    EXPECT_GT(firstPagesRight(), 0);
    EXPECT_LE(firstPagesRight(), place.left) << "pages 1-2 lie under the palette";
    ShowWindow(*history, SW_HIDE);
    EXPECT_GT(firstPagesRight(), place.left) << "the hidden palette still narrows the view";
  });
}

// With a story's page list in front of a page, Undo has nothing to step, and the history palette shows
// no history rather than the page behind the list.
TEST_F(PageWindowStory, WithTheStoryListInFrontTheHistoryPaletteShowsWhatUndoActsOn) {
  Run([&](HostApp &a) {
    auto *history = new CHistoryPaletteObject;
    a.AddPalette(history);
    const RECT place{0, 0, 200, 200};
    history->Create(a.frame, &place);
    CPageWindowObject *page = NewTestPageWindow(300, 400, 600);
    ASSERT_TRUE(page);
    page->PresetCloseAnswer(0);
    page->GetPageDocHandler()->GetDoManager()->AddItem(new LogItem(nullptr, "step"));
    auto shown = [&] {
      history->Update(0, nullptr);
      return history->GetShownPage();
    };
    ASSERT_EQ(shown(), page);
    EXPECT_EQ(history->GetEntryCount(), 2);

    QvTestStory story({1, 1});
    StoryWindow *w = Open(story);
    ASSERT_EQ(w->GetViewMode(), 0);
    ASSERT_EQ(GetActivePageWindow(), page);
    EXPECT_EQ(GetFrontPageWindow(), nullptr);
    EXPECT_FALSE(a.QueryCommandState(40100) & 1);
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(history->GetEntryCount(), 0);

    // The story's own page, opened in place, is what both act on; then the page brought forward.
    ASSERT_EQ(w->OpenStoryPage(Entry(w, 0), 0, 1), 1);
    EXPECT_EQ(GetFrontPageWindow(), w);
    EXPECT_EQ(shown(), w);
    EXPECT_EQ(history->GetEntryCount(), 1);
    SendMessageA(ucwGetClientWnd(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(static_cast<HWND>(*page)), 0);
    EXPECT_EQ(GetFrontPageWindow(), page);
    EXPECT_TRUE(a.QueryCommandState(40100) & 1);
    EXPECT_EQ(shown(), page);
    EXPECT_EQ(history->GetEntryCount(), 2);
  });
}
