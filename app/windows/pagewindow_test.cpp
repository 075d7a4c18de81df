/*
 * Drives real page windows inside a running host application and compares what they do with
 * recorded events, view updates, message boxes and files on disk. A test hands its body to Run,
 * which attaches the event recorder for as long as the body lasts. Dialogs and questions are
 * answered by scripts in the window driver, so an answer must be set before the call that raises
 * the question. Counting views and palettes log what reaches them; a test clears the logs, acts,
 * then compares. What was saved is judged by reading the file into a separate document.
 */
#include "app/windows/pagewindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/shell/testsupport/apphost.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedlgdata.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/palettewindow.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrasterv3layer.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/wincommdlg.h"

namespace pagewindow_test {

namespace {

// Equality goes by address for the pointer, so an expected event must name the very object the
// page holds, not an equal one. The value has pointer width because event 7 carries a layer in it.
struct Event {
  int type;
  intptr_t value;
  void *pointer;
  bool operator==(const Event &o) const { return type == o.type && value == o.value && pointer == o.pointer; }
};

// Keeps events in order of arrival. Comparing got proves that nothing else was sent in between,
// while Of drops the other types and so tolerates them.
struct Recorder : CEventHandler {
  std::vector<Event> got;
  void OnEvent(int type, intptr_t value, void *pointer) override { got.push_back({type, value, pointer}); }
  std::vector<Event> Of(int type) const {
    std::vector<Event> out;
    for (const Event &e : got)
      if (e.type == type) out.push_back(e);
    return out;
  }
};

// The parameter is compared as an address: a view has to receive the caller's own pointer, and a
// copy of the rectangle would count as a difference.
struct Update {
  int hint;
  void *param;
  bool operator==(const Update &o) const { return hint == o.hint && param == o.param; }
};
using Updates = std::vector<Update>;

// Updates are logged and still carried out by the real view, so drawing can be tested too;
// activations are logged and go no further.
class CountingView : public CPageEditView {
 public:
  void Update(int hint, void *param) override {
    got.push_back({hint, param});
    CPageEditView::Update(hint, param);
  }
  void OnActivate(int active) override { activations.push_back(active); }
  Updates got;
  std::vector<int> activations;
};

class CountingWindow : public CPageWindowObject {
 public:
  // The unchecked cast relies on CreatePageView below being what supplies the window's view. A
  // window that gets its view another way must not use it.
  CountingView *View() const { return static_cast<CountingView *>(GetPageView()); }

 protected:
  CPageEditView *CreatePageView() override { return new CountingView; }
};

// Swallows its updates after logging them, so no palette content is needed and the log holds just
// what was delivered.
class CountingPalette : public CPaletteWindow {
 public:
  explicit CountingPalette(uint32_t kind) : CPaletteWindow(kind) {}
  void Update(int hint, void *param) override { got.push_back({hint, param}); }
  Updates got;
};

// In the update test these kinds are spared by flag bits 2, 4 and 8, in this order.
constexpr uint32_t kNavigator = 0x4E564754u, kLayers = 0x4C594552u, kProperties = 0x50525054u;

NEWPAGEINFO smallPage() {
  NEWPAGEINFO info;
  info.pageInfo.SetBaseResolution(600);
  info.pageInfo.SetUnit(0);
  // Lengths given this way are pixels: the new page dialog test reads 1200 by 800 back from
  // lengths of 1200 and 800 built alike. This page is therefore 300 by 200.
  info.pageInfo.SetPageSize(UCLength(300, 0, 600), UCLength(200, 0, 600));
  info.pageInfo.ModifyPageMode(QVPAGEMODE_BITS_MASK, QVPAGEMODE_BITS_8);
  return info;
}

// The test's home changes the process's folders; they are put back once it is gone.
class FoldersKept {
 public:
  FoldersKept() {
    for (const char *name : kNames) {
      const char *v = std::getenv(name);
      // The flag keeps an unset variable apart from one set to an empty text; without it the
      // destructor would define variables that did not exist before.
      m_values.emplace_back(v != nullptr, v ? v : "");
    }
  }
  ~FoldersKept() {
    // Entry i belongs to kNames[i], as the constructor walks the same array in the same order.
    for (size_t i = 0; i < m_values.size(); ++i) {
      if (m_values[i].first)
        setenv(kNames[i], m_values[i].second.c_str(), 1);
      else
        unsetenv(kNames[i]);
    }
  }

 private:
  static constexpr const char *kNames[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR"};
  std::vector<std::pair<bool, std::string>> m_values;
};

class PageWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recorded boxes and the scripts belong to the driver, not to the fixture, so what an
    // earlier test left would otherwise answer or be counted here.
    winDriverClearMessageBoxes();
    winDriverClearDialogScripts();
  }
  void TearDown() override { winDriverClearDialogScripts(); }
  void Run(std::function<void(HostApp &)> body) {
    HostApp app;
    // Shows that the application reached the body. Without the flag, an application that ended
    // early would let a test pass with no check made.
    bool ran = false;
    app.body = [&](HostApp &a) {
      ran = true;
      a.AddEventHandler(&events);
      // A failed ASSERT in the body returns from the body alone, so the recorder is still taken
      // off afterwards.
      body(a);
      a.RemoveEventHandler(&events);
    };
    RunApplication(app);
    ASSERT_TRUE(ran);
  }
  // A page file of the small page with its default layers.
  std::string WritePage(const char *name) {
    const std::string path = home.Tmp() + "/" + name;
    // This document is gone when the function returns, so a window opened on the path has to read
    // the file.
    QVPageDocument page;
    NEWPAGEINFO info = smallPage();
    page.OnNewDocument(&info);
    UCFilePath p(path.c_str());
    page.OnSaveDocument(&p);
    return path;
  }
  // A failed open is reported but the window is returned all the same. The caller ends it with
  // DeleteWindow, or with delete once Close has returned 1.
  template <class Window = CountingWindow>
  Window *Open(const std::string &path) {
    auto *w = new Window;
    EXPECT_EQ(w->OpenPage(UCFilePath(path.c_str())), 1);
    return w;
  }
  static std::string Title(HWND w) {
    char text[128] = "";
    GetWindowTextA(w, text, sizeof text);
    return text;
  }
  // A visible change to the page: one more layer.
  static void Modify(CPageWindow *w) {
    QVPageDocument *page = w->GetPageDocument();
    // Exactly one layer is added to the default six, so a file holds 7 layers when the change was
    // saved and 6 when it was not.
    page->InsertLayer(page->CreateNewLayer(0, 0, 0, 0, "added", QVKIND_GUIDE, 1), -1, 0);
    page->PushModify();
  }
  // Loads a document of its own, so changes that exist only in an open window are not counted.
  static int LayersInFile(const std::string &path) {
    QVPageDocument page;
    UCFilePath p(path.c_str());
    page.OnOpenDocument(p);
    return page.GetLayerCount();
  }

  // Must stand before home: members are built in this order and destroyed in reverse, so the
  // variables are read before the test's home alters them and restored after it has gone.
  FoldersKept kept;
  ShellHome home;
  Recorder events;
};

// The recent files list the pages a person opens, not one the program keeps in its own temporary folder.
TEST_F(PageWindowTest, APageInTheProgramsTemporaryFolderIsNoRecentFile) {
  Run([&](HostApp &app) {
    CUserEnvironment *env = app.GetUserEnvironment();
    const std::string mine = WritePage("mine.qpg");
    const std::string temp = static_cast<const char *>(env->GetTempFolder());
    ASSERT_FALSE(temp.empty());
    std::filesystem::create_directories(temp);
    // The path is the temporary folder followed by a slash and a name, the form addRecentPath
    // leaves out.
    const std::string scratch = temp + "/scratch.qpg";
    {
      QVPageDocument page;
      NEWPAGEINFO info = smallPage();
      page.OnNewDocument(&info);
      UCFilePath p(scratch.c_str());
      page.OnSaveDocument(&p);
    }
    // Taken after both files are written, so a difference can come only from opening them.
    const int before = env->GetRecentPathCount();
    CountingWindow *opened = Open(scratch);
    EXPECT_EQ(env->GetRecentPathCount(), before);
    opened->DeleteWindow();
    // The counterpart: a page outside that folder must enter the list at the front, which shows
    // that the unchanged count above was not due to a list that takes nothing.
    opened = Open(mine);
    ASSERT_EQ(env->GetRecentPathCount(), before + 1);
    EXPECT_STREQ(env->GetRecentPath(0), mine.c_str());
    opened->DeleteWindow();
    std::filesystem::remove(scratch);
  });
}

TEST_F(PageWindowTest, UpdatesReachTheViewsOfThePageAndThePalettesTheFlagsDoNotSpare) {
  struct Case {
    // Bit 1 spares the active page window, bits 2, 4 and 8 one palette each. 0xFE has the three
    // palette bits but not bit 1, so the upper window still hears and no palette does.
    int32_t flags;
    // Code 0 is the case that reaches no view at all, not even the one given to the call, while
    // the palettes are still told.
    int code;
    bool value;
    // Updates seen by the lower and the upper window of the page, the other page's window, a view of the
    // page no window holds, given to the call, and the navigator, layer and property palettes.
    int lower, upper, other, given, navigator, layer, property;
  } cases[] = {
      {0, 0x20000, true, 1, 1, 0, 1, 1, 1, 1},  {1, 0x20000, true, 1, 0, 0, 1, 1, 1, 1},
      {2, 0x20000, true, 1, 1, 0, 1, 0, 1, 1},  {4, 0x20000, true, 1, 1, 0, 1, 1, 0, 1},
      {8, 0x20000, true, 1, 1, 0, 1, 1, 1, 0},  {0xFE, 0x20000, true, 1, 1, 0, 1, 0, 0, 0},
      {0x7FFFFFFE, 0x10000, false, 1, 1, 0, 1, 0, 0, 0}, {0, 0, false, 0, 0, 0, 0, 1, 1, 1},
  };
  Run([&](HostApp &app) {
    const std::string a = WritePage("a.qpg"), b = WritePage("b.qpg");
    CountingWindow *lower = Open(a);
    CountingWindow *other = Open(b);
    CountingWindow *upper = Open(a);
    // Each open made its own handler. Sharing one turns the two windows into views of the same
    // page, as the cases require.
    upper->SetPageDocHandler(lower->GetPageDocHandler());
    CountingPalette *palettes[] = {new CountingPalette(kNavigator), new CountingPalette(kLayers),
                                   new CountingPalette(kProperties)};
    for (CountingPalette *p : palettes) app.AddPalette(p);
    // Flag 1 leaves out whichever page window is active, so the second case holds only while the
    // upper one is.
    ASSERT_EQ(GetActivePageWindow(), upper);
    // Bound to the page's handler but held by no window, it can be reached only by being passed as
    // the last argument.
    CountingView loose;
    loose.AttachDocHandler(lower->GetPageDocHandler());
    RECT area{1, 2, 3, 4};
    for (const Case &c : cases) {
      SCOPED_TRACE(c.flags);
      // Opening and binding have already caused updates, and so has the previous case; neither may
      // count here.
      for (CountingWindow *w : {lower, upper, other}) w->View()->got.clear();
      loose.got.clear();
      for (CountingPalette *p : palettes) p->got.clear();
      void *value = c.value ? &area : nullptr;
      lower->GetPageDocHandler()->UpdateAllViews(c.flags, c.code, value, &loose);
      const Updates one{{c.code, value}};
      EXPECT_EQ(lower->View()->got, c.lower ? one : Updates{});
      EXPECT_EQ(upper->View()->got, c.upper ? one : Updates{});
      EXPECT_EQ(other->View()->got, Updates{});
      EXPECT_EQ(loose.got, c.given ? one : Updates{});
      EXPECT_EQ(palettes[0]->got, c.navigator ? one : Updates{});
      EXPECT_EQ(palettes[1]->got, c.layer ? one : Updates{});
      // The property palette gets a plain refresh, hint 0 without parameter, whatever code the
      // views were sent.
      EXPECT_EQ(palettes[2]->got, c.property ? (Updates{{0, nullptr}}) : Updates{});
    }
    // A view a window holds, or a bound view not given, hears once or not at all.
    for (CountingWindow *w : {lower, upper}) w->View()->got.clear();
    loose.got.clear();
    // The lower view qualifies twice, through its window and as the argument, and must still be
    // updated once.
    lower->GetPageDocHandler()->UpdateAllViews(0, 0x20000, nullptr, lower->View());
    EXPECT_EQ(lower->View()->got, (Updates{{0x20000, nullptr}}));
    EXPECT_EQ(upper->View()->got, (Updates{{0x20000, nullptr}}));
    EXPECT_EQ(loose.got, Updates{});
    // The loose view lives on the stack and would outlast the windows, so it lets go of the shared
    // handler first.
    loose.DetachDocHandler();
    for (CountingWindow *w : {lower, upper, other}) w->DeleteWindow();
  });
}

TEST_F(PageWindowTest, ThePagesCallbacksAndChangesBecomeEvents) {
  Run([&](HostApp &) {
    CountingWindow *w = Open(WritePage("a.qpg"));
    QVPageDocument *page = w->GetPageDocument();
    QVLayerArray *array = page->GetLayerArray();
    QVLayer *was = page->GetCurrentLayer();
    events.got.clear();
    page->SetCurrentLayer(page->GetLayer(0));
    // The layer left travels in the value and the layer entered in the pointer, so a handler can
    // refresh both.
    EXPECT_EQ(events.Of(7), (std::vector<Event>{{7, reinterpret_cast<intptr_t>(was), page->GetLayer(0)}}));
    events.got.clear();
    // Used as a recognisable address only; the callbacks are expected to pass it on without
    // reading a ruler through it.
    auto *ruler = reinterpret_cast<QVRulerObject *>(&events);
    ASSERT_TRUE(array->GetChangeLayerArrayCallback() && array->GetAddRulerCallback() && array->GetDelRulerCallback());
    array->GetChangeLayerArrayCallback()(array);
    array->GetAddRulerCallback()(ruler);
    array->GetDelRulerCallback()(ruler);
    w->GetPageDocHandler()->FireChangedEvent();
    // The whole log is compared, so the order counts and an extra event would fail the test.
    EXPECT_EQ(events.got, (std::vector<Event>{{8, 0, array}, {13, 0, ruler}, {14, 0, ruler}, {26, 0, nullptr}}));
    w->DeleteWindow();
  });
}

TEST_F(PageWindowTest, CloseAsksForAModifiedPageAndCancelKeepsTheWindow) {
  struct Case {
    int answer;
    int closed;
    // Yes and No give 6 and 7, the Windows values of IDYES and IDNO; -1 means that the window was
    // not closed.
    int closeAnswer;
    int layersAfter;  // in the file: grid, crop marks, two raster layers each with its empty ruler, and the change
  } cases[] = {{IDYES, 1, 6, 7}, {IDNO, 1, 7, 6}, {IDCANCEL, 0, -1, 6}};
  Run([&](HostApp &) {
    for (const Case &c : cases) {
      SCOPED_TRACE(c.answer);
      // Written anew for each case, because the Yes case leaves a seventh layer in the file.
      const std::string path = WritePage("a.qpg");
      CountingWindow *w = Open(path);
      EXPECT_EQ(w->IsModified(), 0);
      Modify(w);
      EXPECT_EQ(w->IsModified(), 1);
      winDriverClearMessageBoxes();
      winDriverAnswerMessageBox("Save the changes", c.answer);
      EXPECT_EQ(w->Close(), c.closed);
      EXPECT_EQ(winDriverMessageBoxes().size(), 1u);
      EXPECT_EQ(w->GetCloseAnswer(), c.closeAnswer);
      EXPECT_EQ(w->IsValid(), c.closed == 0);
      EXPECT_EQ(LayersInFile(path), c.layersAfter);
      // A successful Close destroys the window but leaves the C++ object to its caller, hence
      // delete. After Cancel the window still exists, and DeleteWindow ends both.
      if (c.closed) {
        delete w;
      } else {
        w->DeleteWindow();
      }
    }
    // The close box asks the same; Cancel keeps the window, an unchanged page needs no question.
    CountingWindow *w = Open(WritePage("b.qpg"));
    Modify(w);
    winDriverAnswerMessageBox("Save the changes", IDCANCEL);
    SendMessageA(*w, WM_CLOSE, 0, 0);
    EXPECT_EQ(GetActivePageWindow(), w);
    winDriverAnswerMessageBox("Save the changes", IDNO);
    SendMessageA(*w, WM_CLOSE, 0, 0);
    // Once the close box has gone through, w must not be touched any more, so the check asks for
    // the active window instead of calling w.
    EXPECT_EQ(GetActivePageWindow(), nullptr);
    w = Open(WritePage("c.qpg"));
    winDriverClearMessageBoxes();
    SendMessageA(*w, WM_CLOSE, 0, 0);
    EXPECT_TRUE(winDriverMessageBoxes().empty());
    EXPECT_EQ(GetActivePageWindow(), nullptr);
  });
}

TEST_F(PageWindowTest, APresetAnswerClosesWithoutAsking) {
  Run([&](HostApp &) {
    for (int preset : {1, 0}) {
      SCOPED_TRACE(preset);
      const std::string path = WritePage("a.qpg");
      CountingWindow *w = Open(path);
      Modify(w);
      winDriverClearMessageBoxes();
      // Has to be set before Close. 1 stands for saving and 0 for dropping the change, reported
      // afterwards as 6 and 7 just as if the question had been answered.
      w->PresetCloseAnswer(preset);
      EXPECT_EQ(w->Close(), 1);
      EXPECT_TRUE(winDriverMessageBoxes().empty());
      EXPECT_EQ(w->GetCloseAnswer(), preset ? 6 : 7);
      EXPECT_EQ(LayersInFile(path), preset ? 7 : 6);
      delete w;
    }
  });
}

TEST_F(PageWindowTest, SaveAsWritesThePageIntoAFolderOfItsName) {
  Run([&](HostApp &app) {
    auto *w = new CountingWindow;
    NEWPAGEINFO info = smallPage();
    ASSERT_EQ(w->New(&info), 1);
    EXPECT_EQ(Title(*w), "Untitled page");
    EXPECT_EQ(w->IsPageViewShown(), 1);
    // Without a story there is no view switch, and GetViewMode reports that as -1, not as the page
    // side.
    EXPECT_EQ(w->GetViewMode(), -1);
    EXPECT_EQ(w->GetStoryDocHandler(), nullptr);

    winDriverAnswerDialog("#974", IDCANCEL);
    EXPECT_EQ(w->Save(0), 2);  // a new page asks for its folder and name
    EXPECT_TRUE(w->GetPageDocument()->IsNewDocument());

    // The dialog answers a name that would make too long a path with a message and stays; it is then
    // cancelled.
    const std::string tooLong(100, 'n');
    winDriverOnDialog("#226", [&](HWND d) {
      SetDlgItemTextA(d, 1011, home.Tmp().c_str());
      SetDlgItemTextA(d, 1013, tooLong.c_str());
      // Sent, not posted: the refusal and its message box are over before the cancel below is
      // queued.
      SendMessageA(d, WM_COMMAND, IDOK, 0);
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);  // ends it only when OK was refused
    });
    winDriverClearMessageBoxes();
    EXPECT_EQ(w->Save(1), 2);
    EXPECT_EQ(winDriverMessageBoxes().size(), 1u);
    EXPECT_TRUE(w->GetPageDocument()->IsNewDocument());

    const std::string path = home.Tmp() + "/saved/saved.qpg";
    winDriverOnDialog("#226", [&](HWND d) {
      SetDlgItemTextA(d, 1011, home.Tmp().c_str());
      SetDlgItemTextA(d, 1013, "saved");
      SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    events.got.clear();
    EXPECT_EQ(w->Save(1), 1);
    EXPECT_EQ(Title(*w), "saved.qpg");
    EXPECT_EQ(LayersInFile(path), 6);
    CUserEnvironment *env = app.GetUserEnvironment();
    // A fatal check, since the next line reads entry 0.
    ASSERT_GT(env->GetRecentPathCount(), 0);
    EXPECT_STREQ(env->GetRecentPath(0), path.c_str());
    EXPECT_EQ(events.Of(12), (std::vector<Event>{{12, 0, w->GetPageDocHandler()}}));
    // The open dialog then starts in the folder the page was put in.
    app.openResult = IDCANCEL;
    UCFilePath none;
    app.ShowOpenDialog(none);
    // The remembered folder is the parent chosen in the dialog, not the folder named after the
    // page that was created in it.
    EXPECT_STREQ(app.openShownFolder, home.Tmp().c_str());
    w->DeleteWindow();
  });
}

TEST_F(PageWindowTest, ANewPageWithoutADescriptionAsksTheNewPageDialog) {
  Run([&](HostApp &) {
    CPageDlgData remembered;
    remembered.info = smallPage();
    // Differs from the small page, so the sizes read back below can come only from the remembered
    // data.
    remembered.info.pageInfo.SetPageSize(UCLength(1200, 0, 600), UCLength(800, 0, 600));
    remembered.info.pageInfo.EnableDimension(0);  // the dialog checks crop marks against the page
    remembered.Save();
    auto *w = new CountingWindow;
    winDriverAnswerDialog("#779", IDOK);
    ASSERT_EQ(w->New(nullptr), 1);
    EXPECT_EQ(w->GetPageDocument()->GetWidthAsPixel(), 1200);
    EXPECT_EQ(w->GetPageDocument()->GetHeightAsPixel(), 800);
    w->DeleteWindow();
    auto *cancelled = new CountingWindow;
    winDriverAnswerDialog("#779", IDCANCEL);
    // Cancel yields 2 and no document, yet the window object exists and still has to be deleted.
    EXPECT_EQ(cancelled->New(nullptr), 2);
    EXPECT_EQ(cancelled->GetPageDocument(), nullptr);
    cancelled->DeleteWindow();
    winDriverClearDialogScripts();
  });
}

TEST_F(PageWindowTest, RevertRebindsEveryWindowOfThePageAndADamagedFileKeepsTheOldOne) {
  Run([&](HostApp &) {
    const std::string path = WritePage("a.qpg");
    CountingWindow *first = Open(path);
    CountingWindow *second = Open(path);
    // From here both windows hold one handler, so reverting through either has to move the other
    // as well.
    second->SetPageDocHandler(first->GetPageDocHandler());
    CPageDocHandler *old = first->GetPageDocHandler();
    Modify(first);

    winDriverAnswerMessageBox("", IDNO);
    EXPECT_EQ(first->Revert(1), 2);
    EXPECT_EQ(first->GetPageDocHandler(), old);

    winDriverAnswerMessageBox("", IDYES);
    events.got.clear();
    EXPECT_EQ(first->Revert(1), 1);
    CPageDocHandler *fresh = first->GetPageDocHandler();
    EXPECT_NE(fresh, old);
    EXPECT_EQ(second->GetPageDocHandler(), fresh);
    EXPECT_EQ(second->GetPageView()->GetDocHandler(), fresh);
    // A fifth reference would mean that Revert kept the one it created the handler with, and the
    // page would outlive its windows.
    EXPECT_EQ(fresh->GetRefCount(), 4);  // two windows and their views
    EXPECT_EQ(first->GetPageDocument()->GetLayerCount(), 6);
    // Two windows were rebound, but the event is sent once.
    EXPECT_EQ(events.Of(1).size(), 1u);

    ShellHome::WriteFile(path, "QVPG damaged");
    winDriverClearMessageBoxes();
    // With 0 no question is asked, so the single box counted next is the error. The old handler
    // must stay in both windows because the new file could not be read.
    EXPECT_EQ(second->Revert(0), 0);
    EXPECT_EQ(winDriverMessageBoxes().size(), 1u);  // the read error
    EXPECT_EQ(first->GetPageDocHandler(), fresh);
    EXPECT_EQ(second->GetPageDocHandler(), fresh);
    EXPECT_EQ(first->GetPageDocument()->GetLayerCount(), 6);
    first->DeleteWindow();
    second->DeleteWindow();
  });
}

TEST_F(PageWindowTest, LayersThatCouldNotBeReadAreToldOnceAndTheirFilesStay) {
  // The order matters: the message check below uses a comparison to split damaged files, told by
  // file name, from damaged blocks, told by layer name.
  enum Damage { MissingFile, TruncatedFile, DamagedBlocks, DamagedToneBlocks };
  const Damage cases[] = {MissingFile, TruncatedFile, DamagedBlocks, DamagedToneBlocks};
  Run([&](HostApp &) {
    for (Damage damage : cases) {
      SCOPED_TRACE(damage);
      // A new page whose main layer holds noise, so that its blocks are stored compressed.
      const std::string path = home.Tmp() + "/damaged.qpg";
      std::string file, layerName;
      {
        QVPageDocument page;
        NEWPAGEINFO info = smallPage();
        page.OnNewDocument(&info);
        QVLayer *layer = page.GetCurrentLayer();
        // Shown as grey, or screened as a gray tone through the tone layer, the layer is drawn from its
        // own blocks wherever no reduced copy serves.
        layer->SetMonoTraceType(int(damage == DamagedToneBlocks ? QVTRACE_TONE : QVTRACE_GRAY), 128);
        layerName = layer->GetName().GetStr();
        UCVOffscreen *image = layer->GetOffscreenImage();
        UCVOffscreenAutoLock lock(image, 1);
        // A fixed seed gives the same noise in each run, and so the same compressed bytes to
        // damage.
        uint32_t seed = 3;
        for (int y = 0; y < image->GetHeight(); ++y)
          for (int x = 0; x < image->GetWidth(); ++x) {
            // The low bits of such a generator repeat after a few steps, so the colour is taken
            // from bit 8 upwards.
            seed = seed * 1103515245u + 12345u;
            image->MoveCursor(x, y);
            image->SetColor(seed >> 8);
          }
        UCFilePath p(path.c_str());
        ASSERT_TRUE(page.OnSaveDocument(&p));
        UCFilePath f;
        layer->GetDocumentFilePath(f);
        file = static_cast<const char *>(f);
      }
      const std::string name = std::filesystem::path(file).filename().string();
      std::string bytes = ShellHome::ReadFile(file);
      switch (damage) {
        case MissingFile:
          std::filesystem::rename(file, file + ".moved");
          break;
        case TruncatedFile:
          ShellHome::WriteFile(file, bytes.substr(0, bytes.size() / 2));
          break;
        case DamagedBlocks:
        case DamagedToneBlocks: {
          // The image's two blocks come last, after its reduced copies: whatever part the view shows
          // at 100 % reads a damaged one.
          const size_t last = bytes.rfind("\x78\x9C"), before = bytes.rfind("\x78\x9C", last - 1);
          // Changes a byte well inside each compressed stream, past the two header bytes searched
          // for. Exclusive or with a value other than zero alters the byte whatever it was.
          bytes[last + 100] ^= 0x5A;
          bytes[before + 100] ^= 0x5A;
          ShellHome::WriteFile(file, bytes);
          break;
        }
      }
      // Listed after the damage: a file moved away is expected under its new name, not under the
      // old one.
      std::set<std::string> before;
      for (const auto &e : std::filesystem::directory_iterator(home.Tmp() + "/layer"))
        before.insert(e.path().filename().string());
      // Drawn whole at 100 %, where no reduced copy serves: the view reads the stored blocks themselves.
      const auto show = [](CountingWindow *w) {
        CPageView *view = w->GetPageView();
        view->SetScale(1.0, 0, nullptr, 1);
        // Far larger than the page, so the update covers it wherever the view has placed it.
        const RECT all{-4096, -4096, 4096, 4096};
        EXPECT_NO_THROW(view->Update(PAGEVIEW_IMMEDIATE, const_cast<RECT *>(&all)));
        EXPECT_EQ(view->GetPendingBlocks().GetSize(), 0) << "every block drawn";
        for (int i = 0; i < w->GetPageDocument()->GetLayerCount(); ++i)
          EXPECT_EQ(w->GetPageDocument()->GetLayer(i)->DecodeStoredImage(), 0) << "nothing left that fails to decode";
      };

      winDriverClearMessageBoxes();
      CountingWindow *w = Open(path);
      show(w);
      // Drawing a second time meets the same damage and must not bring a second message.
      show(w);
      ASSERT_EQ(winDriverMessageBoxes().size(), 1u);
      EXPECT_NE(winDriverMessageBoxes()[0].text.find(damage >= DamagedBlocks ? layerName : name), std::string::npos)
          << winDriverMessageBoxes()[0].text;
      // Telling about unread layers must not count as a change, or closing would ask to save a
      // page nobody edited.
      EXPECT_EQ(w->IsModified(), 0);

      // Saved in place, the page takes nothing away from its folder.
      Modify(w);
      EXPECT_EQ(w->Save(0), 1);
      for (const std::string &f : before) EXPECT_TRUE(std::filesystem::exists(home.Tmp() + "/layer/" + f)) << f;
      w->DeleteWindow();

      // Opened again, it tells again.
      winDriverClearMessageBoxes();
      // The save in between has not hidden the damage: a fresh document finds it and tells once
      // more.
      CountingWindow *again = Open(path);
      show(again);
      EXPECT_EQ(winDriverMessageBoxes().size(), 1u);
      again->DeleteWindow();
      // The next case writes to the same path, and layer files left over would get into its
      // listing.
      std::filesystem::remove_all(home.Tmp() + "/layer");
    }
  });
}

TEST_F(PageWindowTest, PageWindowsFollowTheZOrderAndHearActivation) {
  Run([&](HostApp &app) {
    const std::string path = WritePage("a.qpg");
    // The list is evaluated from left to right, so the last one opened lies on top and the
    // expected order is reversed.
    CountingWindow *w[3] = {Open(path), Open(path), Open(path)};
    auto order = [] {
      std::vector<CPageWindow *> out;
      for (CPageWindow *p = GetActivePageWindow(); p; p = GetNextPageWindow(p)) out.push_back(p);
      return out;
    };
    EXPECT_EQ(order(), (std::vector<CPageWindow *>{w[2], w[1], w[0]}));
    for (CountingWindow *p : w) p->View()->activations.clear();
    events.got.clear();
    SendMessageA(app.client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(static_cast<HWND>(*w[0])), 0);
    // The activated window moves to the front and the other two keep their order.
    EXPECT_EQ(order(), (std::vector<CPageWindow *>{w[0], w[2], w[1]}));
    EXPECT_EQ(w[0]->View()->activations, std::vector<int>{1});
    EXPECT_EQ(w[2]->View()->activations, std::vector<int>{0});
    EXPECT_EQ(events.Of(1), (std::vector<Event>{{1, 0, w[0]}}));
    // A window whose view is hidden shows no page view.
    ShowWindow(*w[0]->GetPageView(), SW_HIDE);
    // The first window is still the activated one, yet the walk passes over it and starts with the
    // next that shows its page.
    EXPECT_EQ(order(), (std::vector<CPageWindow *>{w[2], w[1]}));
    EXPECT_EQ(GetNextPageWindow(nullptr), nullptr);
    for (CountingWindow *p : w) p->DeleteWindow();
  });
}

}  // namespace

}  // namespace pagewindow_test
