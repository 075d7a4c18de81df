/*
 * Exercises the application object at two depths: whole runs through RunApplication with a
 * HostApp, and a bare CBaseApp for command routing and events. A run test first writes the
 * settings store, then gives the host a body that is called while the application runs. The body
 * copies what it sees into locals, and the checks follow once RunApplication has returned, when
 * the services are already released. Message boxes, injected keys and shell calls are recorded by
 * the window driver for the whole process, so tests clear or restore them around their work.
 */
#include "app/shell/baseapp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "app/3d/lock3d.h"
#include "app/shell/apppreference.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/userenvironment.h"
#include "app/tools/qvfpimanager.h"
#include "common/pref/ucpreferencefile.h"
#include "common/thread/ucprogressbar.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvstorydocument.h"
#include "platform/ulw/ulerror.h"
#include "platform/win/windriver.h"

namespace {

// Looks through the boxes recorded since the last clear, so in a test with several runs a hit may
// come from an earlier one. It matches a part of the text, which keeps the tests apart from the
// full wording.
bool askedFor(const char *textPart) {
  for (const WinDriverMessageBox &box : winDriverMessageBoxes())
    if (box.text.find(textPart) != std::string::npos) return true;
  return false;
}

// Writes values into the user's settings store before a start.
void storeSetting(const char *key, const char *label, int32_t value) {
  // A separate environment is used because no application exists yet; it finds the same preference
  // folder that the run will read.
  CUserEnvironment env;
  env.Init(CUserEnvironment::INIT_PREFERENCE);
  UCRegKey reg;
  // A failing ASSERT returns from this helper only. The calling test is marked as failed but
  // carries on, with the setting missing.
  ASSERT_TRUE(reg.Open(env.GetPreferenceFolder(), key, UCRegKey::kWrite));
  reg.SetValue(value, label);
}

// Writes just the pairs it is given. A label that is left out stays absent from the file, which
// the test of missing values depends on.
void storeStartupFlags(std::vector<std::pair<const char *, int32_t>> values) {
  CUserEnvironment env;
  env.Init(CUserEnvironment::INIT_PREFERENCE);
  UCFilePath path = env.GetPreferenceFolder();
  path.CatSubPath("Startup.pff");
  UCPreferenceFile file;
  ASSERT_TRUE(file.OpenPreferenceFile(1, path));
  for (auto &[label, value] : values) file.SetPreferenceFile(label, value);
}

// A returning user: the first-start dialog has run, the installer offer is off.
void storeReturningUser() {
  // With this value at 0 the first-start dialog stays away. PrevBootTime has to be stored along
  // with the two hide flags, because loading stops at the first missing value and the flags after
  // it would count as 0.
  storeSetting(MakeRegKeyPath("Data", "App"), "ShowInitUI", 0);
  storeStartupFlags({{"PrevBootTime", 1000}, {"HideRequirementsDlg", 1}, {"HideMIPromotionDlg", 1}});
}

// The framework builds a new fixture object for each test, so home is made anew before SetUp and
// released after TearDown.
class AppRun : public ::testing::Test {
 protected:
  void SetUp() override {
    winDriverClearMessageBoxes();
    // A static counter shared by all fake page windows of the process; without the reset a test
    // would see the stories that an earlier one opened.
    FakePageWindow::storiesOpened = 0;
  }
  void TearDown() override {
    // Injected keys outlive the test that pressed them. The Shift test leaves its key down and
    // counts on this release; a key still held would change the next start.
    for (int vk : {VK_CONTROL, VK_MENU, VK_SHIFT}) winInjectKey(vk, false);
  }
  ShellHome home;
};

TEST_F(AppRun, StartsInOrderRunsTheLoopAndReleasesEverythingOnQuit) {
  storeReturningUser();
  HostApp app;
  bool sawRunning = false;
  app.body = [&](HostApp &a) {
    // The operands are joined by &&, so one service missing during the run makes the whole check
    // false.
    sawRunning = GetApp() == &a && a.IsInitialised() && QVMain::GetMain() && Get3DDataLock() && a.GetTablet();
    // File > import image reads through the core's manager: the built-in reader must be there.
    sawRunning = sawRunning && GetFilePlugIns() && GetFilePlugIns()->GetFPICount(QVFPI_TYPE_READ) > 0;
  };
  EXPECT_EQ(RunApplication(app), 0);
  std::vector<int> expected;
  // OnStartupStep is called before each numbered step, so the record must be exactly 1 to 44: a
  // skipped, repeated or swapped step fails the comparison.
  for (int i = 1; i <= 44; ++i) expected.push_back(i);
  EXPECT_EQ(app.steps, expected);
  EXPECT_TRUE(sawRunning);
  EXPECT_EQ(app.splashShown, 1);
  EXPECT_EQ(app.uiModeDialogs, 0);
  // The app object is a local and outlives the run, so it can still be asked; what the run created
  // must be gone and its pointers null.
  EXPECT_EQ(GetApp(), nullptr);
  EXPECT_EQ(QVMain::GetMain(), nullptr);
  EXPECT_EQ(Get3DPreviewLock(), nullptr);
  EXPECT_EQ(app.GetPreferences(), nullptr);
  EXPECT_EQ(app.QueryCommandState(40001), APPCMD_DISABLED);  // the application left the handlers
  EXPECT_TRUE(winDriverMessageBoxes().empty());
}

// An exception during the start must not leave RunApplication. It ends the start with a single
// message, the result is still 0, and the services made before the throw are released.
TEST_F(AppRun, AThrowAtAnyStepReleasesWhatExistsAndShowsTheError) {
  for (int step : {1, 3, 10, 14, 18, 20, 24, 26, 32, 36, 38, 40, 43}) {
    SCOPED_TRACE(step);
    winDriverClearMessageBoxes();
    HostApp app;
    app.throwAtStep = step;
    bool ran = false;
    app.body = [&](HostApp &) { ran = true; };
    EXPECT_EQ(RunApplication(app), 0);
    EXPECT_FALSE(ran);
    // The throwing step is the last one recorded, which shows that the start did not go on after
    // the exception.
    EXPECT_EQ(app.steps.back(), step);
    EXPECT_EQ(winDriverMessageBoxes().size(), 1u);
    EXPECT_EQ(QVMain::GetMain(), nullptr);
    EXPECT_EQ(Get3DDataLock(), nullptr);
    EXPECT_EQ(app.GetUserEnvironment(), nullptr);
    EXPECT_EQ(app.GetTablet(), nullptr);
    // The frame is its owner's to destroy; what that posts is not for the next run.
    if (app.frame) DestroyWindow(app.frame);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
}

// The settings folder ("Data" in the preference folder) of length bytes, the configuration home padded to it.
std::string LongSettingsFolder(const ShellHome &home, size_t length) {
  // Measures the present folder, then puts one more directory into the configuration home to make
  // up the difference. If the folder has 60 bytes and 250 are wanted, pad is 190: one slash and
  // 189 letters. The wanted length must exceed the present one by at least 2, because pad is
  // unsigned and a negative difference would wrap.
  CUserEnvironment probe;
  probe.Init(CUserEnvironment::INIT_PREFERENCE);
  const std::string data = std::string(static_cast<const char *>(probe.GetPreferenceFolder())) + "/Data";
  const size_t pad = length - data.size();
  std::string config = home.Config() + "/" + std::string(pad - 1, 'c');
  std::filesystem::create_directories(config);
  // Changes the variable for the whole process, so it must come before the second environment
  // below, which works out its folder from it. The caller checks the length that results.
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  CUserEnvironment env;
  env.Init(CUserEnvironment::INIT_PREFERENCE);
  return std::string(static_cast<const char *>(env.GetPreferenceFolder())) + "/Data";
}

// Paths below a settings folder this long pass the limit at one step of the start or another: the start ends
// with one message that names the folders, and the end of the program, which saves below them, ends too.
TEST_F(AppRun, ASettingsFolderNearThePathLimitEndsTheStartWithAClearMessage) {
  for (size_t length : {250u, 253u, 256u, 259u}) {
    SCOPED_TRACE(length);
    // Each length gets a home of its own, since the helper has moved the configuration home of the
    // round before.
    ShellHome own;
    const std::string folder = LongSettingsFolder(own, length);
    ASSERT_EQ(folder.size(), length);
    winDriverClearMessageBoxes();
    HostApp app;
    bool ran = false;
    app.body = [&](HostApp &) { ran = true; };
    // Starts at a value that a run does not give here, so that a throw out of RunApplication
    // cannot pass for the result 0.
    int result = -1;
    EXPECT_NO_THROW(result = RunApplication(app));
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(ran);
    ASSERT_EQ(winDriverMessageBoxes().size(), 1u);
    EXPECT_NE(winDriverMessageBoxes()[0].text.find("too long"), std::string::npos);
    // Taking off 5 bytes removes "/Data", so the message passes whether it names the preference
    // folder or the Data folder inside it.
    EXPECT_NE(winDriverMessageBoxes()[0].text.find(folder.substr(0, folder.size() - 5)), std::string::npos)
        << winDriverMessageBoxes()[0].text;
    EXPECT_EQ(QVMain::GetMain(), nullptr);
    EXPECT_EQ(app.GetUserEnvironment(), nullptr);
    if (app.frame) DestroyWindow(app.frame);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
}

TEST_F(AppRun, TheSplashWaitsUnlessCtrlAndAltAreHeld) {
  storeReturningUser();
  struct Case {
    std::vector<int> held;
    int splash;
  };
  // Control alone still shows the splash; just the pair of Control and Alt skips it. Both keys are
  // down before the run begins, because the start looks at them.
  for (const Case &c : {Case{{}, 1}, Case{{VK_CONTROL}, 1}, Case{{VK_CONTROL, VK_MENU}, 0}}) {
    for (int vk : c.held) winInjectKey(vk, true);
    HostApp app;
    // A made-up handle that is neither null nor the frame, so the comparison after the run fails
    // if the body was not called.
    HWND owner = reinterpret_cast<HWND>(1);
    app.body = [&](HostApp &a) { owner = a.GetOwnerWindow(); };
    RunApplication(app);
    EXPECT_EQ(app.splashShown, c.splash);
    EXPECT_EQ(owner, app.frame) << "without a splash the main window owns the alerts";
    for (int vk : c.held) winInjectKey(vk, false);
  }
}

TEST_F(AppRun, ShiftOffersTheResetOnlyToAReturningUser) {
  winInjectKey(VK_SHIFT, true);
  {
    HostApp first;
    // This run has nothing stored, so it counts as a first start and Shift is ignored. It also
    // leaves behind the settings that make the next run a returning user's.
    RunApplication(first);
    EXPECT_EQ(first.initStartDialogs, 0);
    EXPECT_FALSE(askedFor("Reset the settings")) << "a first start asks nothing";
  }
  // The answer has to be registered before the run, because the question is asked and answered
  // inside it. Yes leads on to the reset dialog, counted by initStartDialogs.
  winDriverAnswerMessageBox("Reset the settings", IDYES);
  HostApp second;
  RunApplication(second);
  EXPECT_TRUE(askedFor("Reset the settings"));
  EXPECT_EQ(second.initStartDialogs, 1);
}

TEST_F(AppRun, TheFirstStartDialogRunsOnceAndDecidesTheMovieGuide) {
  // ShowInitUI is left out on purpose: with no stored value the first-start dialog is shown, while
  // the flags keep the other dialogs away.
  storeStartupFlags({{"PrevBootTime", 1000}, {"HideRequirementsDlg", 1}, {"HideMIPromotionDlg", 1}});
  HostApp first;
  first.uiModeMovieGuide = 1;
  RunApplication(first);
  EXPECT_EQ(first.uiModeDialogs, 1);
  EXPECT_EQ(first.GetFirstStartChoice(), 7);
  // Choosing the guide in the dialog makes the start send one command to the main frame. The
  // second run sends it too, without the dialog, because the choice was kept as a preference.
  EXPECT_EQ(first.frameCommands, std::vector<int>{APP_COMMAND_MOVIE_GUIDE});

  // Stored as 0 now: the preference the first start wrote decides alone.
  HostApp second;
  RunApplication(second);
  EXPECT_EQ(second.uiModeDialogs, 0);
  EXPECT_EQ(second.frameCommands, std::vector<int>{APP_COMMAND_MOVIE_GUIDE});

  // Turning the stored preference off is enough to stop the command, although the earlier runs had
  // chosen the guide.
  storeSetting("PrefInfo", "PrefOtherShowMovieGuide", 0);
  HostApp third;
  RunApplication(third);
  EXPECT_TRUE(third.frameCommands.empty());
}

TEST_F(AppRun, ChoosingTheInstallerWhenItCannotStartSaysSoGoesOnAndRemembersTheChoice) {
  // Turns off the first-start dialog but stores no promotion flag, so the installer offer is made
  // and accepted through promotionAnswer.
  storeSetting(MakeRegKeyPath("Data", "App"), "ShowInitUI", 0);
  ulSetLastError(0);
  HostApp app;
  app.promotionAnswer = 1;
  bool ran = false;
  app.body = [&](HostApp &) { ran = true; };
  RunApplication(app);
  EXPECT_TRUE(ran) << "no installer stands beside the test program, so start-up goes on";
  EXPECT_EQ(winDriverMessageBoxes().size(), 1u);
  HostApp again;
  again.promotionAnswer = 1;
  RunApplication(again);
  EXPECT_EQ(again.steps.back(), 44) << "the offer is not made again";
}

TEST_F(AppRun, QuitIsRefusedInModalModeAndByAWindowThatStaysOpen) {
  storeReturningUser();
  HostApp app;
  int modal = -1, refused = -1, kept = 0;
  bool preferencesKept = false;
  app.body = [&](HostApp &a) {
    // Modal levels are counted, so the begin needs its matching end below. No palette holds this
    // level, therefore Quit cannot end it by itself and answers 0.
    a.SetModalMode(1, 0);
    modal = a.Quit();
    a.SetModalMode(0, 0);
    auto *below = new FakePageWindow;
    below->OpenPage(UCFilePath("/below.qpg"));
    auto *top = new FakePageWindow;
    top->OpenPage(UCFilePath("/top.qpg"));
    top->refuse = 1;
    refused = a.Quit();
    // Both windows must still be there. The one on top refuses, and the one below must not have
    // been closed on the way.
    kept = a.CountDocWindows(0);
    // A refused quit has to leave the application usable: the preferences are still loaded and
    // events are still delivered.
    preferencesKept = a.GetPreferences() != nullptr && !a.AreEventsSuppressed();
    // Lets the window close again, so that the quit that ends this run is not refused as well.
    top->refuse = 0;
  };
  RunApplication(app);
  EXPECT_EQ(modal, 0);
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(kept, 2);
  EXPECT_TRUE(preferencesKept);
}

// Records the events and idle calls it gets, and can remove one handler from inside an event. The
// removal happens once, because the pointer is cleared afterwards; app must be set before
// removeOnEvent is.
struct Recorder : CEventHandler, UCWIdleHandler {
  std::vector<int> events;
  int idles = 0;
  CBaseApp *app = nullptr;
  CEventHandler *removeOnEvent = nullptr;
  void OnEvent(int type, intptr_t, void *) override {
    events.push_back(type);
    if (removeOnEvent) app->RemoveEventHandler(removeOnEvent);
    removeOnEvent = nullptr;
  }
  BOOL OnIdle() override {
    ++idles;
    return FALSE;
  }
};

TEST_F(AppRun, NoEventOrIdleCallOnceShutdownBegan) {
  storeReturningUser();
  HostApp app;
  Recorder r;
  int idleCallsSeen = -1;
  app.body = [&](HostApp &a) {
    a.AddEventHandler(&r);
    a.AddIdleHandler(&r);
    a.FireEvent(3, 0, nullptr, nullptr);
  };
  // Placement is saved after shutdown has begun, which makes this hook a place to try an event and
  // an idle call at that time. Event 9 must not reach the recorder.
  app.onSavePlacement = [&](HostApp &a) {
    a.FireEvent(9, 0, nullptr, nullptr);
    // Only the difference counts, because the message loop may have made idle calls of its own
    // before.
    const int before = r.idles;
    a.OnIdle(0);
    idleCallsSeen = r.idles - before;
  };
  RunApplication(app);
  EXPECT_EQ(r.events, std::vector<int>{3});
  EXPECT_EQ(idleCallsSeen, 0);
}


// Hands the path back so that a file can be made inside the call that opens it. An empty .qpg is
// enough for the fake page window.
std::string makeFile(const std::string &path, const std::string &bytes = "") {
  ShellHome::WriteFile(path, bytes);
  return path;
}

// The limit is APP_MAX_PAGE_WINDOWS, 30. Indexes 0 to 29 open with result 1; index 30 is refused
// with 3 and its own message, and the count stays at 30.
TEST_F(AppRun, TheThirtyFirstPageWindowIsRefusedAndNothingIsLeftBehind) {
  storeReturningUser();
  HostApp app;
  std::vector<int> results;
  int pages = 0;
  app.body = [&](HostApp &a) {
    for (int i = 0; i < 31; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/p%02d.qpg", i);
      results.push_back(a.OpenDocument(UCFilePath(makeFile(home.Tmp() + name).c_str())));
    }
    // A story needs a page window too, so at the limit it is refused like a page, but with the
    // message for stories.
    results.push_back(a.OpenDocument(UCFilePath(makeFile(home.Tmp() + "/s.qst").c_str())));
    pages = a.CountDocWindows(DOC_KIND_PAGE);
  };
  RunApplication(app);
  ASSERT_EQ(results.size(), 32u);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(results[i], 1) << i;
  EXPECT_EQ(results[30], 3);
  EXPECT_EQ(results[31], 3);
  EXPECT_EQ(pages, 30);
  EXPECT_TRUE(askedFor("No more pages"));
  EXPECT_TRUE(askedFor("No more stories"));
}

TEST_F(AppRun, OpeningTakesPathsUpToTwoHundredAndStoriesByTheirHead) {
  storeReturningUser();
  HostApp app;
  const std::string base = home.Tmp() + "/";
  // The name is padded so that the whole path has exactly 200 bytes. With a base of 30 bytes that
  // is 166 letters and the 4 of ".qpg". The next file is one byte longer and must be refused.
  const std::string at200 = makeFile(base + std::string(200 - base.size() - 4, 'a') + ".qpg");
  const std::string at201 = makeFile(base + std::string(201 - base.size() - 4, 'b') + ".qpg");
  // The first four bytes are FILE_TYPE_STORY with the low byte first. The file has no extension,
  // so its head alone can tell that it is a story. The length is passed because the text contains
  // a zero byte.
  const std::string story = makeFile(base + "nameless", std::string("TSVQ\x01\x00", 6));
  const std::string other = makeFile(base + "notes.txt", "hello");
  std::vector<int> results;
  int whileModal = 0;
  bool alertWhileModal = true;
  app.body = [&](HostApp &a) {
    for (const std::string *p : {&at200, &at201, &story, &other})
      results.push_back(a.OpenDocument(UCFilePath(p->c_str())));
    winDriverClearMessageBoxes();
    // Raises the count of open dialogs, which must be lowered again below or later opens would be
    // refused too. OpenDocument answers 3 meanwhile and shows no message.
    ucwIncrementShowDlgCount(1);
    whileModal = a.OpenDocument(UCFilePath(at200.c_str()));
    ucwIncrementShowDlgCount(0);
    alertWhileModal = !winDriverMessageBoxes().empty();
    a.SetModalMode(1, 0);
    // The second refusal is added to the first, so 3 + 3 gives the 6 checked after the run. The
    // message check above covers the first refusal only.
    whileModal += a.OpenDocument(UCFilePath(at200.c_str()));
    a.SetModalMode(0, 0);
  };
  winDriverClearMessageBoxes();
  RunApplication(app);
  EXPECT_EQ(results, (std::vector<int>{1, 3, 1, 3}));
  EXPECT_EQ(FakePageWindow::storiesOpened, 1);
  EXPECT_EQ(whileModal, 6);
  EXPECT_FALSE(alertWhileModal);
}


// Opens with the real page window, so that the story is read from its file.
struct RealWindowsApp : HostApp {
  // Page windows are made through this hook, so overriding it is enough to have OpenDocument use
  // the real class.
  CPageWindow *NewPageWindow() override { return new CPageWindowObject; }
};

TEST_F(AppRun, AStoryOpensIntoATitledWindowAndADamagedOneLeavesNothing) {
  storeReturningUser();
  UCFilePath storyPath;
  {
    // The core is started here just to write a story to disk, and ended again before the run,
    // because the application starts and ends the core itself.
    QVMAININITIALIZE init{0x51565444u, 2, 0, QVMAIN_EDITION_DEFAULT, 0, nullptr, nullptr, nullptr, nullptr, nullptr};
    QVMain::Initialize(init);
    QVStoryDocument::CREATESTRUCT cs;
    cs.parentFolder = UCFilePath(home.Tmp().c_str());
    cs.folderName = "tale";
    cs.pageInfo.SetBaseResolution(150);
    cs.pageInfo.SetUnit(2);
    cs.pageInfo.SetPageSize(UCLength(30, 2, 150), UCLength(40, 2, 150));
    cs.pageInfo.SetAlignPageSize();
    QVStoryDocument story;
    ASSERT_EQ(story.OnNewDocument(&cs), 1);
    ASSERT_TRUE(story.GetDocumentFilePath(storyPath));
    QVMain::Terminate();
  }
  // The head marks a story, but the file ends after five bytes. The opening therefore gets as far
  // as reading the story and fails there.
  const std::string damaged = makeFile(home.Tmp() + "/broken.qst", std::string("TSVQ\x01", 5));
  RealWindowsApp app;
  int opened = 0, broken = 0, windows = 0;
  bool byPath = false;
  char title[64] = "";
  int made = 0;
  char madeTitle[64] = "";
  app.body = [&](HostApp &a) {
    QVStoryDocument::CREATESTRUCT cs;
    cs.parentFolder = UCFilePath(home.Tmp().c_str());
    cs.folderName = "saga";
    cs.pageInfo.SetBaseResolution(150);
    cs.pageInfo.SetUnit(2);
    cs.pageInfo.SetPageSize(UCLength(30, 2, 150), UCLength(40, 2, 150));
    cs.pageInfo.SetAlignPageSize();
    auto *fresh = new CPageWindowObject;
    made = fresh->NewStory(&cs, 1);
    GetWindowTextA(*fresh, madeTitle, sizeof madeTitle);
    // The new story's window has to go before the opening below, or FindDocWindow could return it
    // and the final count would not be 1.
    fresh->DeleteWindow();
    opened = a.OpenDocument(storyPath);
    if (CDocWindow *w = a.FindDocWindow(DOC_KIND_PAGE)) GetWindowTextA(*w, title, sizeof title);
    byPath = a.FindDocWindowByPath(storyPath, 0) != nullptr;
    broken = a.OpenDocument(UCFilePath(damaged.c_str()));
    // Counted after the damaged file was tried: only the window of the good story may remain.
    windows = a.CountDocWindows(0);
  };
  RunApplication(app);
  EXPECT_EQ(made, 1);
  EXPECT_STREQ(madeTitle, "[saga] 1");
  EXPECT_EQ(opened, 1);
  EXPECT_STREQ(title, "[tale]");
  EXPECT_TRUE(byPath);
  EXPECT_EQ(broken, 3);
  EXPECT_EQ(windows, 1);
}

// A folder among the arguments is passed over and the page after it still opens. Although
// askForNews is set, a start that opened a document does not ask about news.
TEST_F(AppRun, CommandLineDocumentsSkipFoldersAndTheNewsCheck) {
  storeReturningUser();
  const std::string page = makeFile(home.Tmp() + "/given.qpg");
  const std::string folder = home.Tmp();
  HostApp app;
  app.askForNews = 1;
  char *args[] = {const_cast<char *>(folder.c_str()), const_cast<char *>(page.c_str())};
  app.SetCommandLine(2, args);
  int windows = 0;
  app.body = [&](HostApp &a) { windows = a.CountDocWindows(0); };
  RunApplication(app);
  EXPECT_EQ(windows, 1);
  EXPECT_FALSE(askedFor("look for news"));
}

TEST_F(AppRun, LaunchingTheLastStoryWithoutOneOpensNothingAndChecksForNews) {
  storeReturningUser();
  // Asks for the last story at launch while none is recorded. The start must go on with no window,
  // and since nothing opened, the news question comes up.
  storeSetting("PrefInfo", "PrefStoryLaunchProcess", 1);
  HostApp app;
  app.askForNews = 1;
  winDriverAnswerMessageBox("look for news", IDNO);
  int windows = -1;
  app.body = [&](HostApp &a) { windows = a.CountDocWindows(0); };
  RunApplication(app);
  EXPECT_EQ(windows, 0);
  EXPECT_TRUE(askedFor("look for news"));
}

TEST_F(AppRun, CascadingRestoresMinimisedWindows) {
  storeReturningUser();
  HostApp app;
  // Starts as true so that the test fails if the body is never called; the body sets it to false
  // just before it looks at the windows.
  bool anyIconic = true;
  int windows = 0;
  app.body = [&](HostApp &a) {
    for (const char *name : {"/one.qpg", "/two.qpg"}) {
      auto *w = new FakePageWindow;
      w->OpenPage(UCFilePath(name));
      ShowWindow(*w, SW_MINIMIZE);
    }
    a.CascadeDocWindows(0);
    anyIconic = false;
    for (CDocWindow *w = a.FindDocWindow(0); w; w = a.FindNextDocWindow(w, 0)) {
      anyIconic = anyIconic || IsIconic(*w);
      ++windows;
    }
  };
  RunApplication(app);
  EXPECT_EQ(windows, 2);
  EXPECT_FALSE(anyIconic);
}

TEST_F(AppRun, DocumentWindowsAreFoundByKindAndPathAndForeignWindowsAreNot) {
  storeReturningUser();
  HostApp app;
  bool found = false, foreign = true, noPageView = false;
  app.body = [&](HostApp &a) {
    auto *w = new FakePageWindow;
    w->OpenPage(UCFilePath("/x.qpg"));
    // The second lookup uses a kind that the open page window does not have, which shows that the
    // kind is compared and not just the first window returned.
    found = a.FindDocWindow(DOC_KIND_PAGE) == w && a.FindDocWindow(0x53544F52u) == nullptr;
    HWND plain = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 5, 5, a.client, nullptr, nullptr, nullptr);
    // Puts a value that is not a pointer where a window may keep its object. The lookup must
    // recognise its own windows by something else, or it would take 12345 for an address.
    SetWindowLongPtrA(plain, GWLP_USERDATA, 12345);
    foreign = GetDocWindowFromHandle(plain) != nullptr;
    DestroyWindow(plain);
    noPageView = GetActivePageWindow() == nullptr;
  };
  RunApplication(app);
  EXPECT_TRUE(found);
  EXPECT_FALSE(foreign);
  EXPECT_TRUE(noPageView);
}


TEST_F(AppRun, TheOpenDialogRemembersItsFolderAndRefusesLongPaths) {
  storeReturningUser();
  const std::string folder = home.Tmp() + "/docs";
  std::filesystem::create_directories(folder);
  const std::string base = folder + "/";
  const std::string longName = base + std::string(201 - base.size() - 4, 'c') + ".qpg";
  HostApp app;
  int tooLong = 0, cancelled = 0, chosen = 0;
  UCFilePath result, shownSecond, shownGiven;
  app.body = [&](HostApp &a) {
    a.openResult = IDOK;
    a.openChosen = UCFilePath(longName.c_str());
    UCFilePath path;
    // A path of 201 bytes gives 2, the value of IDCANCEL, so a caller handles a refused path just
    // like a cancelled dialog. The person is told why.
    tooLong = a.ShowOpenDialog(path);
    a.openChosen = UCFilePath((base + "short.qpg").c_str());
    chosen = a.ShowOpenDialog(path);
    result = path;
    a.openResult = IDCANCEL;
    // An empty path leaves the choice of folder to the application, which offers the one used
    // last. A path with a folder, as given below, goes before that memory.
    UCFilePath none;
    cancelled = a.ShowOpenDialog(none);
    shownSecond = a.openShownFolder;
    UCFilePath given((home.Tmp() + "/x.qpg").c_str());
    a.ShowOpenDialog(given);
    shownGiven = a.openShownFolder;
  };
  RunApplication(app);
  EXPECT_EQ(tooLong, 2);
  EXPECT_TRUE(askedFor("too long"));
  EXPECT_EQ(chosen, 1);
  EXPECT_STREQ(result, (base + "short.qpg").c_str());
  EXPECT_EQ(cancelled, IDCANCEL);
  EXPECT_STREQ(shownSecond, folder.c_str()) << "the folder of the last choice";
  EXPECT_STREQ(shownGiven, home.Tmp().c_str()) << "the given path's folder goes first";
}

TEST_F(AppRun, ProgressOfTheLibrariesReachesTheApplicationWhileItRuns) {
  storeReturningUser();
  HostApp app;
  app.body = [](HostApp &) {
    // The bar belongs to the common library and knows nothing of this test; its range of 12
    // reaches the host only because an application is running.
    UCProgressBar bar(12, "Reading");
    bar.Destroy();
  };
  RunApplication(app);
  EXPECT_EQ(app.progress, std::vector<int>{12});
  UCProgressBar after(5, "After");  // no application: nobody shows it
  EXPECT_EQ(app.progress, std::vector<int>{12});
}

// Handlers that answer a fixed state and record what ran.
struct Handler : CAppCommand {
  // The state and the answer of DoCommand are fixed separately, so a handler can be enabled and
  // yet report the command as not done. Several handlers share one log, in which the tags show who
  // ran and in what order.
  int state;
  int done;
  std::vector<int> *log;
  int tag;
  Handler(int s, int d, std::vector<int> *l, int t) : state(s), done(d), log(l), tag(t) {}
  int GetCommandState(int) override { return state; }
  int DoCommand(int) override {
    log->push_back(tag);
    return done;
  }
};

LRESULT recordEdit(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Only these three messages use the stored pointer. The ones sent while the window is being
  // created arrive before it is set and go straight to the default procedure.
  if (m == WM_COPY || m == WM_UNDO || m == EM_SETSEL)
    reinterpret_cast<std::vector<UINT> *>(GetWindowLongPtrA(h, GWLP_USERDATA))->push_back(m);
  return DefWindowProcA(h, m, w, l);
}

TEST(Routing, AFocusedEditTakesTheEditCommandsBeforeAnyHandler) {
  // Routing needs none of the started services, so a bare application object without a run is
  // enough here.
  CBaseApp app;
  std::vector<int> log;
  Handler page(APPCMD_ENABLED, 1, &log, 1);
  app.AddCommandHandler(&page);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = recordEdit;
  wc.lpszClassName = "QvRecordEdit";
  RegisterClassExA(&wc);
  HWND edit = CreateWindowExA(0, "QvRecordEdit", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  std::vector<UINT> got;
  SetWindowLongPtrA(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&got));
  app.SetFocusedEdit(edit, 1);
  EXPECT_EQ(app.DispatchCommand(40103), 1);
  EXPECT_EQ(app.DispatchCommand(40400), 1);
  EXPECT_EQ(got, (std::vector<UINT>{WM_COPY, EM_SETSEL}));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(app.QueryCommandState(40104), APPCMD_ENABLED);
  EXPECT_EQ(app.QueryCommandState(40001), APPCMD_ENABLED) << "other ids go to the handlers";
  // A focused edit that is disabled still owns the edit commands: they become disabled and do not
  // fall through to the page handler, which would answer enabled.
  app.SetFocusedEdit(edit, 0);
  for (int id : {40100, 40102, 40103, 40104, 40106, 40400, 40401}) EXPECT_EQ(app.QueryCommandState(id), APPCMD_DISABLED);
  DestroyWindow(edit);
}

TEST(Routing, ModalModeLetsOnlyViewAndWindowZoomCommandsThrough) {
  CBaseApp app;
  std::vector<int> log;
  Handler all(APPCMD_ENABLED, 1, &log, 1);
  app.AddCommandHandler(&all);
  app.SetModalMode(1, 0);
  struct Case {
    int id;
    int state;
  };
  // State 1 is enabled and 2 disabled. The handler answers enabled to every id, so each 2 comes
  // from the modal mode. The ids next to the passing ones, 40308 and 40807, mark where the
  // permitted groups end.
  for (const Case &c : {Case{40001, 2}, Case{40100, 2}, Case{40101, 2}, Case{40300, 1}, Case{40307, 1},
                        Case{40339, 1}, Case{40340, 1}, Case{40308, 2}, Case{40802, 1}, Case{40806, 1}, Case{40807, 2}})
    EXPECT_EQ(app.QueryCommandState(c.id), c.state) << c.id;
  EXPECT_EQ(app.DispatchCommand(40001), 0);
  EXPECT_TRUE(log.empty());
  app.SetModalMode(0, 0);
  EXPECT_EQ(app.QueryCommandState(40001), APPCMD_ENABLED);
}

TEST(Routing, TheFirstAnswerOtherThanDisabledDecidesAndFourCountsAsDisabled) {
  std::vector<int> log;
  struct Case {
    std::vector<std::pair<int, int>> handlers;  // state, DoCommand's answer
    int state;
    int dispatched;
    std::vector<int> ran;
  };
  // State 2 passes the question on, and other states decide it. In the third row 4 is the answer,
  // yet nothing runs. In the fourth, 5 permits running; the first handler reports 0, so the second
  // is tried and reports 1, giving the order 1, 2. In the last row the disabled handler is
  // skipped, and as both others report 0 the dispatch gives 0.
  const Case cases[] = {
      {{}, 2, 0, {}},
      {{{2, 1}, {1, 1}}, 1, 1, {2}},
      {{{4, 1}, {1, 1}}, 4, 0, {}},
      {{{5, 0}, {1, 1}}, 5, 1, {1, 2}},
      {{{2, 1}, {2, 1}}, 2, 0, {}},
      {{{1, 0}, {2, 1}, {1, 0}}, 1, 0, {1, 3}},
  };
  for (const Case &c : cases) {
    CBaseApp app;
    log.clear();
    std::vector<Handler> handlers;
    handlers.reserve(c.handlers.size());
    // The tag is worked out before the element is added, so the handlers are numbered from 1 in
    // the order in which they are asked.
    for (auto &[state, done] : c.handlers) handlers.emplace_back(state, done, &log, static_cast<int>(handlers.size()) + 1);
    for (Handler &h : handlers) app.AddCommandHandler(&h);
    EXPECT_EQ(app.QueryCommandState(42000), c.state);
    EXPECT_EQ(app.DispatchCommand(42000), c.dispatched);
    EXPECT_EQ(log, c.ran);
  }
}

TEST(Routing, AHandlerAddedTwiceIsAskedOnce) {
  CBaseApp app;
  std::vector<int> log;
  // Reports the command as not done, so the dispatch goes on along the list. A second entry for
  // the same handler would show up as a second log line.
  Handler h(APPCMD_ENABLED, 0, &log, 1);
  app.AddCommandHandler(&h);
  app.AddCommandHandler(&h);
  app.DispatchCommand(42000);
  EXPECT_EQ(log.size(), 1u);
  app.RemoveCommandHandler(&h);
  EXPECT_EQ(app.QueryCommandState(42000), APPCMD_DISABLED);
}

TEST(Events, TheSenderIsSkippedAndARemovedHandlerMakesNoOneMissTheEvent) {
  CBaseApp app;
  Recorder a, b, c, late;
  for (Recorder *r : {&a, &b, &c}) app.AddEventHandler(r);
  app.FireEvent(5, 0, nullptr, &b);
  EXPECT_EQ(a.events.size(), 1u);
  EXPECT_TRUE(b.events.empty());
  EXPECT_EQ(c.events.size(), 1u);

  // a removes itself: the next one still hears the event.
  a.app = &app;
  // The removal moves b and c one place forward during the walk. If the walk's place did not move
  // back with them, b would be passed over.
  a.removeOnEvent = &a;
  app.FireEvent(6, 0, nullptr, nullptr);
  EXPECT_EQ(b.events.back(), 6);
  EXPECT_EQ(c.events.back(), 6);
  // b, now first, removes c after it: c hears nothing, nobody hears twice.
  b.app = &app;
  b.removeOnEvent = &c;
  app.FireEvent(8, 0, nullptr, nullptr);
  EXPECT_EQ(b.events.back(), 8);
  EXPECT_EQ(c.events.back(), 6);
  // Only events 5 and 6 reached a; after removing itself it heard nothing of 8.
  EXPECT_EQ(a.events.size(), 2u);
  // Has an app member of its own that hides the one in Recorder. The base version is still called
  // to record the event, and it does not use its own app because removeOnEvent stays null.
  struct Adder : Recorder {
    CBaseApp *app;
    Recorder *add;
    void OnEvent(int type, intptr_t v, void *p) override {
      Recorder::OnEvent(type, v, p);
      app->AddEventHandler(add);
    }
  } adder;
  adder.app = &app;
  adder.add = &late;
  app.AddEventHandler(&adder);
  app.FireEvent(7, 0, nullptr, nullptr);
  EXPECT_EQ(late.events, std::vector<int>{7}) << "a handler added during the walk is reached";
  EXPECT_EQ(b.events.back(), 7);

  // A nested event removes a handler that the outer walk has passed: the outer walk still reaches the rest.
  CBaseApp nested;
  Recorder first, last;
  struct Inner : Recorder {
    CBaseApp *app;
    Recorder *gone;
    void OnEvent(int type, intptr_t v, void *p) override {
      Recorder::OnEvent(type, v, p);
      // Reacts to the outer event only. The inner event also names this handler as its sender, so
      // it does not come back here.
      if (type == 1) {
        app->RemoveEventHandler(gone);
        app->FireEvent(2, 0, nullptr, this);
      }
    }
  } inner;
  inner.app = &nested;
  inner.gone = &first;
  for (CEventHandler *h : std::initializer_list<CEventHandler *>{&first, &inner, &last}) nested.AddEventHandler(h);
  nested.FireEvent(1, 0, nullptr, nullptr);
  EXPECT_EQ(first.events, std::vector<int>{1});
  // The inner walk delivers 2 to last before the outer walk resumes and delivers 1. Removing first
  // shifts the list under the outer walk, which must still find last exactly once.
  EXPECT_EQ(last.events, (std::vector<int>{2, 1}));
}

TEST(SystemCheck, MemoryAndDiskAgainstTheVersionsThresholds) {
  constexpr uint64_t MiB = 1048576;
  struct Case {
    DWORD major;
    uint64_t memory;
    uint64_t disk;
    uint16_t flags;
  };
  // Upper bounds are inclusive: for version 6, 1048576000 bytes are still fair and one more sets
  // no flag; for version 5 the same happens at 524288000. On the disk, 499999999 bytes are low and
  // 500000000 fair. Memory and disk are judged separately, so the last row sets both low bits.
  for (const Case &c : {
           Case{6, 768 * MiB, 2000 * MiB, SYSCHECK_MEMORY_FAIR},
           Case{6, 400 * MiB, 2000 * MiB, SYSCHECK_MEMORY_LOW},
           Case{6, 1048576000, 2000 * MiB, SYSCHECK_MEMORY_FAIR},
           Case{6, 1048576001, 2000 * MiB, 0},
           Case{5, 524288000, 2000 * MiB, SYSCHECK_MEMORY_FAIR},
           Case{5, 262143999, 2000 * MiB, SYSCHECK_MEMORY_LOW},
           Case{5, 524288001, 2000 * MiB, 0},
           Case{6, 4096 * MiB, 499999999, SYSCHECK_DISK_LOW},
           Case{6, 4096 * MiB, 500000000, SYSCHECK_DISK_FAIR},
           Case{6, 4096 * MiB, 1048576000, SYSCHECK_DISK_FAIR},
           Case{6, 100 * MiB, 100, SYSCHECK_MEMORY_LOW | SYSCHECK_DISK_LOW},
       })
    EXPECT_EQ(ComputeSystemCheckFlags(c.major, c.memory, c.disk), c.flags) << c.major << " " << c.memory << " " << c.disk;
  EXPECT_TRUE(IsOSSupported());
  EXPECT_EQ(RepairFileAssociations("/opt/sprig/QV_Sprig"), 0);
}

// Does not clear the message boxes as AppRun does, so a test here must either clear them itself or
// count from the number already present.
class Checks : public ::testing::Test {
 protected:
  ShellHome home;
};

// The application with its environment only, as the flags and the help pages need.
struct EnvApp : HostApp {
  // Makes the environment directly, without RunApplication, so no run releases it and this class
  // has to delete it.
  EnvApp() {
    userEnvironment = new CUserEnvironment;
    userEnvironment->Init(7);
  }
  ~EnvApp() override { delete userEnvironment; }
};

TEST_F(Checks, StartupFlagsStopAtTheFirstMissingValue) {
  struct Case {
    std::vector<std::pair<const char *, int32_t>> stored;
    int requirements;
    int promotion;
  };
  // The values are read in the order of the second row. The third row lacks the first value, so
  // both flags are 0 although stored. The fourth lacks the middle one, so the promotion flag after
  // it is not read either.
  const Case cases[] = {
      {{}, 0, 0},
      {{{"PrevBootTime", 5}, {"HideRequirementsDlg", 1}, {"HideMIPromotionDlg", 1}}, 1, 1},
      {{{"HideRequirementsDlg", 1}, {"HideMIPromotionDlg", 1}}, 0, 0},
      {{{"PrevBootTime", 5}, {"HideMIPromotionDlg", 1}}, 0, 0},
  };
  for (const Case &c : cases) {
    std::filesystem::remove_all(home.Config());
    std::filesystem::create_directories(home.Config());
    if (!c.stored.empty()) storeStartupFlags(c.stored);
    EnvApp app;
    // Both flags start at 1, so an expected 0 proves that loading resets them and does not merely
    // leave them alone.
    app.SetHideRequirementsDlg(1);
    app.SetHideInstallerPromotion(1);
    app.LoadStartupFlags();
    EXPECT_EQ(app.GetHideRequirementsDlg(), c.requirements);
    EXPECT_EQ(app.GetHideInstallerPromotion(), c.promotion);
  }
  EnvApp app;
  app.SetHideRequirementsDlg(1);
  app.SaveStartupFlags();
  app.SetHideRequirementsDlg(0);
  app.LoadStartupFlags();
  EXPECT_EQ(app.GetHideRequirementsDlg(), 1);
  EXPECT_GT(static_cast<LONG>(app.GetPrevBootTime()), 0);
}

TEST_F(Checks, InstallRecordsSuppressTheOfferWhateverTheFlagSays) {
  EnvApp app;
  app.promotionAnswer = 1;
  // Accepted, the offer tries the installer; none stands beside the test program, which is told.
  const size_t told = winDriverMessageBoxes().size();
  // The answer is 0 even though the offer was accepted, because the installer did not start; the
  // extra message tells of that.
  EXPECT_EQ(app.OfferMaterialPacks(), 0);
  EXPECT_EQ(winDriverMessageBoxes().size(), told + 1);
  ShellHome::WriteFile(home.Data() + "/VORMAK/Quillvessel/Swatchloader/1.0/InstallInfo/pack1", "x");
  EXPECT_TRUE(HasMaterialInstallRecords());
  // The flag alone would permit the offer, so its absence below must come from the install record.
  app.SetHideInstallerPromotion(0);
  EXPECT_EQ(app.OfferMaterialPacks(), 0);
  EXPECT_EQ(winDriverMessageBoxes().size(), told + 1) << "with install records no offer is made";
}

// Where nothing on the desktop opens an address, each help command says which page it could not open.
TEST_F(Checks, AHelpPageThatNoBrowserOpensIsToldWithItsAddress) {
  // mkdtemp writes the real name over the X characters, so this has to be a writable array.
  char folder[] = "/tmp/qvopenerXXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  const std::string opener = std::string(folder) + "/xdg-open";
  // The temporary stream is closed at the end of the statement, so the script is complete before
  // it is run. Its exit code reports a failure to open the address.
  std::ofstream(opener) << "#!/bin/sh\nexit 3\n";
  chmod(opener.c_str(), 0700);
  // Copied into a string because setenv may invalidate the pointer that getenv returned; the copy
  // restores the variable afterwards.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (std::string(folder) + ":" + path).c_str(), 1);
  EnvApp app;
  winDriverClearMessageBoxes();
  // The command counts as handled, with result 1, even when the page could not be opened; the
  // message carries the failure.
  EXPECT_EQ(app.OpenHomePage(), 1);
  EXPECT_EQ(app.OpenHelpPage(40929), 1);
  setenv("PATH", path.c_str(), 1);
  std::remove(opener.c_str());
  rmdir(folder);
  ASSERT_EQ(winDriverMessageBoxes().size(), 2u);
  EXPECT_EQ(winDriverMessageBoxes()[0].text,
            "https://www.quillvessel.example/sprig/ could not be opened: no web browser is set up on this computer.");
  EXPECT_NE(winDriverMessageBoxes()[1].text.find("lecture"), std::string::npos) << winDriverMessageBoxes()[1].text;
}

TEST_F(Checks, VersionTextHelpPagesCompanionAndMovieGuide) {
  UCString version;
  GetVersionText(version);
  EXPECT_STREQ(version, "SprigQS4WJ400");

  EnvApp app;
  // From here on addresses are recorded and no browser starts. The setting belongs to the driver,
  // so it is switched off again at the end of the test.
  winDriverRecordShellExecute(true);
  app.OpenHelpPage(40926);
  app.OpenHelpPage(40929);
  app.OpenHomePage();
  app.OpenOnlineMenuPage();
  ASSERT_EQ(winDriverShellExecuteCount(), 4);
  // The two help pages carry the version text at the end of their address; the home page and the
  // online menu page, recorded after them, do not.
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(std::string(winDriverShellExecuteTarget(i)).ends_with("=SprigQS4WJ400"));
  for (int i = 2; i < 4; ++i) EXPECT_EQ(std::string(winDriverShellExecuteTarget(i)).find("QS4WJ"), std::string::npos);

  const std::string line = static_cast<const char *>(app.GetCompanionCommandLine());
  char self[512];
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::string folder(self);
  folder.resize(folder.rfind('/'));
  const std::string head = "\"" + folder + "/Bellwick\" 0 Quillvessel ";
  ASSERT_TRUE(line.starts_with(head)) << line;
  // The identifier differs, so its form is checked instead: 36 characters in groups of 8, 4, 4, 4
  // and 12, which puts the dashes at 8, 13, 18 and 23.
  const std::string guid = line.substr(head.size(), 36);
  EXPECT_EQ(guid.size(), 36u);
  for (size_t dash : {8u, 13u, 18u, 23u}) EXPECT_EQ(guid[dash], '-') << guid;
  EXPECT_EQ(line.substr(head.size() + 36), " 0") << line;
  app.StartCompanionProgram();  // nothing beside the test program: nothing happens

  winDriverClearMessageBoxes();
  EXPECT_EQ(app.ShowMovieGuide(), 0);
  EXPECT_EQ(winDriverMessageBoxes().size(), 1u);
  // Still the 4 calls from before: without a guide the person gets a message and nothing is
  // opened.
  EXPECT_EQ(winDriverShellExecuteCount(), 4);
  winDriverRecordShellExecute(false);
}

}  // namespace

namespace {

TEST_F(AppRun, TheWindowListChecksTheTopWindowAndBringsAnEntryForward) {
  storeReturningUser();
  HostApp app;
  std::vector<int> states;
  CDocWindow *topAfter = nullptr, *older = nullptr;
  app.body = [&](HostApp &a) {
    auto *first = new FakePageWindow;
    first->OpenPage(UCFilePath("first.qpg"));
    auto *second = new FakePageWindow;
    second->OpenPage(UCFilePath("second.qpg"));
    // The window opened last is on top. A failing ASSERT here leaves only the body; the run then
    // ends as usual and the later checks still take place.
    ASSERT_EQ(a.FindDocWindow(0), second);
    second->SetWindowListId(61000);
    first->SetWindowListId(61001);
    // The first id belongs to the top window and is checked, the second to the window behind it
    // and is merely enabled, and the third to no window, so it is disabled.
    for (int id : {61000, 61001, 61002}) states.push_back(a.GetCommandState(id));
    EXPECT_EQ(a.DoCommand(61001), 1);
    older = first;
    topAfter = a.FindDocWindow(0);
  };
  EXPECT_EQ(RunApplication(app), 0);
  EXPECT_EQ(states, (std::vector<int>{APPCMD_CHECKED, APPCMD_ENABLED, APPCMD_DISABLED}));
  EXPECT_EQ(topAfter, older);
}

}  // namespace
