/*
 * Starts and ends the application: its shared objects are built in a fixed order, then saved and
 * freed again. RunApplication makes the object reachable through GetApp, and InitInstance runs
 * RunInitSteps and turns what it throws into an alert and the result 0. ExitInstance takes down
 * whatever was built, after a start that failed as well as from Quit, which first closes the
 * document windows. The relays and shell hooks hold no pointer to the application; they ask GetApp
 * at each call and do nothing or give an empty answer when none is running.
 */
#include "app/shell/toolmanager.h"
#include "app/tools/penop.h"
#include "app/fileio/thumbnailcache.h"
#include "app/commands/commandtable.h"
#include "app/shell/baseapp.h"
#include "app/windows/palettewindow.h"

#include <cstdio>
#include <exception>
#include <new>

#include "app/3d/lock3d.h"
#include "app/controls/shareduiresources.h"
#include "app/commands/layercommands.h"
#include "app/controls/ucwedit.h"
#include "app/dialogs/colorsettingsdlg.h"
#include "app/materials/browseitem.h"
#include "app/materials/itemlink.h"
#include "app/materials/materialpalette.h"
#include "app/shell/accelerator.h"
#include "app/shell/appcolorset.h"
#include "app/shell/apppreference.h"
#include "app/shell/introduction.h"
#include "app/shell/qvdigimanager.h"
#include "app/shell/shellhooks.h"
#include "app/shell/userenvironment.h"
#include "app/windows/basewindow.h"
#include "app/windows/docwindow.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "app/view/pageeditview.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/length/uclength.h"
#include "common/pref/ucregkey.h"
#include "common/resource/ucstringresource.h"
#include "common/thread/ucprogressbar.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucwenv.h"
#include "common/window/ucfont.h"
#include "common/window/ucwfontlist.h"
#include "app/tools/qvfpimanager.h"
#include "core/documents/qvmain.h"
#include "core/plugins/qvlpimodule.h"
#include "core/documents/qvpagedocument.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ulerror.h"

namespace {

// Set only by RunApplication, at its beginning and its end, so GetApp gives null before a run and
// after it has returned.
CBaseApp *&runningApp() {
  static CBaseApp *app = nullptr;
  return app;
}

int progressCreate(int total, const char *title) { return GetApp() ? GetApp()->BeginProgress(total, title) : 0; }
void progressSetPos(int position) {
  if (GetApp()) GetApp()->SetProgressPos(position);
}
void progressStep() {
  if (GetApp()) GetApp()->StepProgress();
}
void progressDestroy() {
  if (GetApp()) GetApp()->EndProgress();
}
// Turning the relays off hands the progress bar null for all four procedures. ExitInstance does
// this before the application object goes away.
void installProgressRelays(bool on) {
  UCProgressBar::SetCreateProc(on ? progressCreate : nullptr);
  UCProgressBar::SetSetPosProc(on ? progressSetPos : nullptr);
  UCProgressBar::SetStepProc(on ? progressStep : nullptr);
  UCProgressBar::SetDestroyProc(on ? progressDestroy : nullptr);
}

void showError(DWORD code, HWND owner) {
  UCAlert alert;
  alert.SetAlertID(UC_ALERT_SYSTEM_ERROR, static_cast<int>(code));
  alert.doAlert(owner);
}

// Unlike showError, this passes the program's string resource, because the ids are the program's
// own. RunInitSteps adds those texts in step 11, so an alert of this kind belongs after it.
void showAlert(unsigned id, HWND owner) {
  UCAlert alert;
  alert.SetAlertID(id, 0);
  alert.doAlert(owner, ucGetStringResource());
}

// What the end of the program saves: a store that cannot take it (a path too long, a full disk) is told on
// the standard error, and the program still releases everything and ends.
template <class Save>
void saveQuietly(const char *what, Save &&save) {
  // Every save is wrapped by itself, so one that fails does not keep the later ones from being
  // tried.
  try {
    save();
  } catch (const UCException &e) {
    std::fprintf(stderr, "not saved: %s (error %d)\n", what, static_cast<int>(e.GetErrorCode()));
  } catch (const std::exception &e) {
    std::fprintf(stderr, "not saved: %s (%s)\n", what, e.what());
  }
}

void waitCursor(bool on) { SetCursor(LoadCursorA(nullptr, on ? IDC_WAIT : IDC_ARROW)); }

// The high bit tells that the key is down at this moment. The low bit, which can be set by an
// earlier press, is masked out.
bool keyHeld(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

// What the colour slots, the shortcut sets and the menus ask of the running application.
class AppShellHooks : public CShellHooks {
 public:
  bool IsInitialized() override { return GetApp() && GetApp()->IsInitialised(); }
  int32_t QueryCommandState(int32_t commandId) override {
    return GetApp() ? GetApp()->QueryCommandState(commandId) : APPCMD_DISABLED;
  }
  void FireEvent(int32_t event) override {
    if (GetApp()) GetApp()->FireEvent(event, 0, nullptr, nullptr);
  }
  int DispatchCommand(int32_t commandId) override { return GetApp() ? GetApp()->DispatchCommand(commandId) : 0; }
  HWND GetMainWindow() override { return GetApp() ? GetApp()->GetMainWindow() : nullptr; }
  QVLayerArray *GetActiveLayerArray() override {
    CPageWindow *window = GetApp() ? GetActivePageWindow() : nullptr;
    QVPageDocument *page = window ? window->GetPageDocument() : nullptr;
    return page ? page->GetLayerArray() : nullptr;
  }
  CToolManager *GetToolManager() override { return GetApp() ? GetApp()->GetToolManager() : nullptr; }
  CAppColorSet *GetColorSlots() override { return GetApp() ? GetApp()->GetColorSlots() : nullptr; }
  CAccelerator *GetDefaultShortcuts() override { return GetApp() ? GetApp()->GetDefaultShortcuts() : nullptr; }
  CAccelerator *GetShortcuts() override { return GetApp() ? GetApp()->GetShortcuts() : nullptr; }
  int GetUseDither() override {
    CAppPreference *pref = GetApp() ? GetApp()->GetPreferences() : nullptr;
    return pref ? pref->m_toolUseDither : 0;
  }
  void SetFocusedEdit(HWND edit) override {
    if (GetApp()) GetApp()->SetFocusedEdit(edit);
  }
  bool HasFocusedEdit() override { return GetApp() && GetApp()->GetFocusedEdit(); }
  // Walks the application's document windows from the first to the last and appends to the list
  // without emptying it.
  void GetDocWindows(std::vector<HWND> &windows) override {
    CBaseApp *app = GetApp();
    if (!app) return;
    for (CDocWindow *w = app->FindDocWindow(0); w; w = app->FindNextDocWindow(w, 0)) windows.push_back(*w);
  }
  void SetDocWindowCommand(HWND window, int32_t commandId) override {
    if (CDocWindow *w = GetDocWindowFromHandle(window)) w->SetWindowListId(commandId);
  }
  // Cleans the stored list itself before copying it. The walk goes from the last entry down,
  // because removing entry i moves only entries that were already checked.
  void GetRecentFiles(std::vector<UCString> &paths) override {
    CUserEnvironment *env = GetApp() ? GetApp()->GetUserEnvironment() : nullptr;
    if (!env) return;
    // A file moved or deleted since is dropped, not offered.
    for (int i = env->GetRecentPathCount() - 1; i >= 0; --i)
      if (!env->GetRecentPath(i).IsExistence()) env->RemoveRecentPath(i);
    for (int i = 0; i < env->GetRecentPathCount(); ++i) paths.emplace_back(static_cast<const char *>(env->GetRecentPath(i)));
  }
  void UpdateActivePageViews(uint32_t hint) override {
    CPageWindow *window = GetApp() ? GetActivePageWindow() : nullptr;
    CPageView *view = window ? window->GetPageView() : nullptr;
    if (CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr) handler->UpdateAllViews(0, hint, nullptr);
  }
  // The caller's colour is written only when the dialog ends with 1; after any other result it
  // keeps its value and false comes back.
  bool EditColor(HWND owner, uint32_t &color) override {
    CWColorSettingsDlg dialog(0, UCColor(color));
    if (dialog.DoModal(owner) != 1) return false;
    color = static_cast<DWORD>(dialog.GetColor());
    return true;
  }
  void RecordLayerColor(QVLayer *layer, uint32_t oldMain, uint32_t oldSub, uint32_t oldMask) override {
    CPageWindow *window = GetApp() ? GetActivePageWindow() : nullptr;
    SetLayerColorWithUndo(window ? window->GetPageView() : nullptr, layer, oldMain, oldSub, oldMask);
  }
  // Brings the material palette up, unrolled and active, then tries to show the tone in the folder
  // of its file. If that does not succeed, the palette ends on the system's tone folder, provided
  // it exists.
  void ShowToneInMaterials(CBrowseItem *tone) override {
    CBaseApp *app = GetApp();
    if (!app) return;
    CPaletteWindow *palette = app->FindPalette(PALETTE_MATERIAL);
    if (palette && palette->IsShaded()) palette->SetShade(0);
    if (palette && IsWindowVisible(*palette))
      SetActiveWindow(*palette);
    else
      app->DispatchCommand(40816);
    // The palette is looked up again because the command above may have changed which window is
    // there.
    auto *materials = dynamic_cast<CMaterialPalette *>(app->FindPalette(PALETTE_MATERIAL));
    if (!materials) return;
    UCFilePath file;
    if (tone && tone->IsTone() && tone->GetFilePath(file)) {
      UCFilePath folder;
      file.GetFolderPath(folder);
      materials->ShowFolder(folder);
      if (materials->ShowItem(tone)) return;
    }
    // Reached when there is no tone, when it has no file, or when ShowItem did not find it in the
    // folder just shown.
    UCFilePath factory;
    if (CUserEnvironment *env = app->GetUserEnvironment()) env->GetSystemDataPath(factory, UE_TONE);
    if (factory.IsFolder()) materials->ShowFolder(factory);
  }
};

// One object serves the whole process. It keeps no state, so a second run of the application in
// the same process can use it again.
AppShellHooks &appShellHooks() {
  static AppShellHooks hooks;
  return hooks;
}

}  // namespace

CBaseApp *GetApp() { return runningApp(); }

// The path belongs to the user environment, which ExitInstance deletes, so callers should ask
// again and not keep the pointer.
const UCFilePath *GetAppSettingsFolder() {
  CBaseApp *app = GetApp();
  return app && app->GetUserEnvironment() ? &app->GetUserEnvironment()->GetPreferenceFolder() : nullptr;
}

// Gives null as long as there is no application, no shared resources or no font. RunInitSteps
// registers it right after the shared resources are loaded.
HFONT QueryDialogUIFont() {
  CBaseApp *app = GetApp();
  CSharedUIResources *shared = app ? app->GetSharedUIResources() : nullptr;
  UCFont *font = shared ? shared->GetFont(0) : nullptr;
  return font ? static_cast<HFONT>(*font) : nullptr;
}

UCString CBaseApp::GetAppName() { return UCString("Quillvessel Sprig"); }

CBaseApp::CBaseApp() {
  // The page setup dialog refuses a structure whose size field is not filled in.
  pageSetup.lStructSize = sizeof(PAGESETUPDLGA);
  introduction = new CIntroduction;
}

// Frees only what lives as long as the object: the introduction and the command line entries.
// ExitInstance has to release the rest beforehand.
CBaseApp::~CBaseApp() {
  delete introduction;
  for (int i = 0; i < commandLine.GetSize(); ++i) delete commandLine[i];
}

HWND CBaseApp::GetMainWindow() const { return ucwGetMainWnd(); }

// While the splash is up it owns the alerts, so they appear in front of it. The main window is
// created only in step 36.
HWND CBaseApp::GetOwnerWindow() { return IsSplashValid() ? GetSplashWindow() : GetMainWindow(); }

int CBaseApp::GetGlobalLengthUnit() const { return preferences ? preferences->m_otherGlobalLengthUnit : 0; }

// Returns what Run returns, or 0 if the start failed. After a failed start ExitInstance is called
// here; after a good one it is left to Quit.
int RunApplication(CBaseApp &app) {
  runningApp() = &app;
  waitCursor(true);
  int result = 0;
  if (!app.InitInstance()) {
    app.ExitInstance();
  } else {
    // Set before the documents open. ExitInstance looks for this 1 when it decides whether the
    // palettes' places may be saved.
    app.SetInitialised(1);
    app.OpenStartupDocuments();
    waitCursor(false);
    app.StartCompanionProgram();
    result = app.Run();
  }
  runningApp() = nullptr;
  waitCursor(false);
  return result;
}

// Gives 1 for a complete start and 0 when anything was thrown, which makes RunApplication clean up
// and end. An exception with error code 0 is how a step ends the start on purpose: it falls
// through the handlers with no alert.
int CBaseApp::InitInstance() {
  int result = 0;
  try {
    OnStartupStep(1);
    // Cleared so that the last handler below, which knows an exception only by the last error,
    // does not report one left over from before the start.
    ulSetLastError(0);
    try {
      result = RunInitSteps();
    } catch (...) {
      // The splash goes before the exception travels on, so the alerts in the outer handlers are
      // owned by the main window, if there is one, and not by the splash.
      if (IsSplashValid()) DestroySplash();
      throw;
    }
    OnStartupStep(39);
    if (IsSplashValid()) DestroySplash();
    OnStartupStep(40);
    tablet = new QVDigiManager;
    DIGI_OPEN_DESCRIPT descript{preferences->m_tabletUseWintab, preferences->m_tabletUseTabletPC,
                                preferences->m_tabletGetMousePos, 0, 0};
    tablet->Open(descript);
    OnStartupStep(41);
    ShowRequirements();
    OnStartupStep(42);
    if (movieGuideChoice == 1 && GetMainWindow())
      PostMessageA(GetMainWindow(), WM_COMMAND, APP_COMMAND_MOVIE_GUIDE, 0);
    OnStartupStep(43);
    RepairFileAssociations(userEnvironment->GetProgramFile());
    OnStartupStep(44);
    return result;
  } catch (UCException &e) {
    // The alert names folders held by the user environment, so it can be shown only once that
    // exists; before, the exception shows its own alert.
    if (e.GetErrorCode() == ERROR_FILENAME_EXCED_RANGE && userEnvironment)
      ShowFolderPathTooLong();
    else if (e.GetErrorCode() != 0)
      e.doAlert(GetOwnerWindow());
  } catch (std::bad_alloc &) {
    showError(ERROR_NOT_ENOUGH_MEMORY, GetOwnerWindow());
  } catch (...) {
    if (const DWORD code = ulGetLastError()) showError(code, GetOwnerWindow());
  }
  return 0;
}

// The paths the start made are all below the settings and data folders: the person is told both.
void CBaseApp::ShowFolderPathTooLong() {
  UCAlert alert;
  alert.SetAlertID(APP_ALERT_FOLDER_PATH_TOO_LONG, 0, static_cast<const char *>(userEnvironment->GetPreferenceFolder()),
                   static_cast<const char *>(userEnvironment->GetUserDataFolder()));
  alert.doAlert(GetOwnerWindow(), ucGetStringResource());
}

// Builds the parts in the order in which they need each other and returns 1, or throws. Each part
// is stored in its member at once, so ExitInstance finds and frees what was made before a throw.
// OnStartupStep is told the number of each step before the step runs.
int CBaseApp::RunInitSteps() {
  OnStartupStep(2);
  // Holding Ctrl and Alt together during the start leaves the splash out.
  if (!(keyHeld(VK_CONTROL) && keyHeld(VK_MENU)) && !IsSplashValid()) ShowSplash();
  OnStartupStep(3);
  UCAlert::SetTitleText(GetAppName());
  OnStartupStep(4);
  installProgressRelays(true);
  OnStartupStep(5);
  UCLength::s_dPixelFixResolution = 600;
  OnStartupStep(6);
  const INITCOMMONCONTROLSEX icc{8, 0x715};
  InitCommonControlsEx(&icc);
  OleInitialize(nullptr);
  // Remembered so that ExitInstance calls OleUninitialize only if the start came this far.
  m_oleInitialised = 1;
  OnStartupStep(7);
  sharedUI = new CSharedUIResources;
  if (!sharedUI->Load()) ucThrowError(static_cast<int>(ulGetLastError()));
  OnStartupStep(8);
  ucwSetQueryHDDialogUIFontProc(QueryDialogUIFont);
  OnStartupStep(9);
  // The application is the first entry in its own two lists, so it is asked for a command's state
  // before the handlers added later, and hears events before them.
  AddCommandHandler(this);
  AddEventHandler(this);
  SetShellHooks(&appShellHooks());
  CBaseWindow::SetFocusProc([] {
    if (CBaseApp *app = GetApp()) app->HideCommandHelp();
  });
  CBaseWindow::SetDragWindowsProvider(GetAppDragWindows);
  OnStartupStep(10);
  userEnvironment = new CUserEnvironment;
  userEnvironment->Init(7);
  OnStartupStep(11);
  {
    // One table per process: a second start in the same process would only repeat the texts.
    static bool added = false;
    if (!added) {
      HMODULE res = qvResGetModule();
      // The flag stays false if the texts could not be added, so a later start in the process
      // tries again.
      added = ucGetStringResource()->AddResource(res, qvResFind(res, qvResIntResource(1), QVRES_TYPE_TEXT)) != 0;
    }
  }
  OnStartupStep(12);
  if (!IsOSSupported()) showAlert(APP_ALERT_OS_UNSUPPORTED, GetOwnerWindow());
  OnStartupStep(13);
  LoadStartupFlags();
  OnStartupStep(14);
  fontList = new UCWFontList;
  fontList->Enumerate(2);
  OnStartupStep(15);
  // Shift held at this point offers to reset the settings, unless they were only just created.
  // Both the Yes and a result of 1 from the dialog are needed. It comes before LoadPaths, so the
  // paths are read after the reset.
  if (keyHeld(VK_SHIFT) && !userEnvironment->IsPreferenceCreated()) {
    UCAlert ask;
    ask.SetAlertID(APP_ALERT_RESET_SETTINGS, 0);
    if (ask.doAlert(GetOwnerWindow(), ucGetStringResource()) == IDYES && RunInitStartDialog() == 1)
      userEnvironment->ResetUserData();
  }
  OnStartupStep(16);
  userEnvironment->LoadPaths();
  OnStartupStep(17);
  // A copy, because CatSubPath changes the path in place and the user environment's own folder
  // must stay as it is. The folder is created before the core is initialised with it.
  UCFilePath dataFolder = userEnvironment->GetPreferenceFolder();  // the settings store of the user
  dataFolder.CatSubPath("Data");
  if (!dataFolder.IsExistence()) dataFolder.CreateFolder2();
  OnStartupStep(18);
  {
    HMODULE res = qvResGetModule();
    QVMAININITIALIZE init{0x51565444u, 2, 0, QVMAIN_EDITION_DEFAULT, 0, &dataFolder, nullptr, res,
                          qvResFind(res, qvResIntResource(2), QVRES_TYPE_TEXT), fontList};
    QVMain::Initialize(init);
  }
  OnStartupStep(19);
  QV3DLTLayerInfo::SetCallBack(Get3DLTExpandCallBack(), Get3DLTFreeCallBack(), Get3DLTThirdCallBack());
  Init3DPreviewLock();
  Init3DDataLock();
  OnStartupStep(20);
  // The flag is saved on both ways out, before the throw here and after the branch. The error code
  // 0 then ends the start without an alert.
  if (OfferMaterialPacks() == 1) {
    SaveInstallerPromotionFlag();
    // The installer works while the program is closed; a stale last error is not this step's.
    ucThrowError(0, 0u);
  }
  SaveInstallerPromotionFlag();
  OnStartupStep(21);
  // Both managers are created after the core has been initialised; ExitInstance takes them out of
  // it again before deleting them.
  CreateFilePlugInManager();
  CreateFilterPlugInManager();
  OnStartupStep(22);
  int firstStartRan = 0;
  {
    const char *key = MakeRegKeyPath("Data", "App");
    int32_t show = 1;
    UCRegKey read;
    // The first start dialog is shown if the key cannot be opened or has no value, since show is
    // then 1. A stored 0 skips it, and that 0 is written once the dialog has run, so it appears
    // once per settings folder.
    if (read.Open(userEnvironment->GetPreferenceFolder(), key, UCRegKey::kRead) && !read.GetValue(show, "ShowInitUI"))
      show = 1;
    read.Close();
    if (show) {
      int movieGuide = 0;
      firstStartChoice = RunInitUIModeDialog(movieGuide);
      movieGuideChoice = movieGuide;
      firstStartRan = 1;
      UCRegKey write;
      if (write.Open(userEnvironment->GetPreferenceFolder(), MakeRegKeyPath("Data", "App"), UCRegKey::kWrite))
        write.SetValue(static_cast<int32_t>(0), "ShowInitUI");
    }
  }
  OnStartupStep(23);
  preferences = new CAppPreference(userEnvironment);
  preferences->Load();
  // The dialog ran before the preferences existed, so its choice was kept aside and now replaces
  // the loaded value. On other starts the loaded value goes the opposite way, into
  // movieGuideChoice, which InitInstance reads after the windows are made.
  if (firstStartRan)
    preferences->m_otherShowMovieGuide = movieGuideChoice;
  else
    movieGuideChoice = preferences->m_otherShowMovieGuide;
  OnStartupStep(24);
  // OnEvent repeats these two calls for event type 2; here they hand over the values just loaded.
  if (QVMain *core = QVMain::GetMain()) preferences->PushToCore(*core);
  UCWEdit::SetInputMethodControl(preferences->m_otherIMEEditControll);
  OnStartupStep(25);
  CreateVirtualMemory();
  OnStartupStep(26);
  commandTable = new CCommandTable;
  OnStartupStep(27);
  colorSlots = new CAppColorSet;
  SetDefaultColorSets(colorSlots);
  OnStartupStep(28);
  thumbnailCaches = new CThumbnailCacheList;
  {
    UCFilePath cache;
    userEnvironment->GetUserDataPath(cache, UE_THUMB, 0);
    thumbnailCaches->Initialize(cache);
  }
  OnStartupStep(29);
  userMaterialLinks = new CItemLink(ITEMLINK_MATERIAL_USER, 0);
  // If the stored links cannot be loaded, they are collected anew from the user's material folder
  // and saved for the next start.
  if (!userMaterialLinks->Load()) {
    UCFilePath material;
    userMaterialLinks->CollectMaterials(userEnvironment->GetUserDataPath(material, UE_MATERIAL, 0));
    userMaterialLinks->Save();
  }
  OnStartupStep(30);
  defaultShortcuts = new CAccelerator;
  SetDefaultShortcuts(defaultShortcuts);
  OnStartupStep(31);
  // The loop variable is a reference to the pointer, so the new objects land in the array itself.
  // They are handed out before the tools are created, and ExitInstance frees them after the tools.
  for (CPenOp *&pen : pens) pen = new CPenOp;
  SetPenOps(pens);
  OnStartupStep(32);
  toolManager = new CToolManager;
  CreateTools(toolManager);
  OnStartupStep(33);
  // Needs the tools and the colour slots made above, and has to come before the copy below, so
  // that the user's set starts with the tool keys in it.
  defaultShortcuts->CollectToolKeys(toolManager, colorSlots);
  OnStartupStep(34);
  // The user's set starts as a copy of the defaults, and LoadUserShortcuts then works on that
  // copy; the defaults stay unchanged for GetDefaultShortcuts.
  if (!shortcuts) {
    shortcuts = new CAccelerator(*defaultShortcuts);
    LoadUserShortcuts();
  }
  OnStartupStep(35);
  CreateTwain();
  OnStartupStep(36);
  CreateMainWindows();
  AfterCreateMainWindows();
  OnStartupStep(37);
  userEnvironment->WriteSettingsIni();
  OnStartupStep(38);
  return 1;
}

// Sets up the memory from the preferences, which must be loaded by then. Two error codes lead the
// person to the memory settings; others go on to InitInstance.
void CBaseApp::CreateVirtualMemory() {
  UCFilePath swap = preferences->m_memoryFolderPath;
  // The chosen folder counts only if the setting is on and the folder exists; otherwise null is
  // passed in its place.
  const bool useSwap = preferences->m_memoryFolderSetting && swap.IsFolder();
  _CREATEVMPARAM param{16, useSwap ? &swap : nullptr, preferences->m_memoryAllocateProcess,
                       preferences->m_memoryAllocatePercent};
  try {
    ucCreateVirtualMemory(&param);
  } catch (UCException &e) {
    if (e.GetErrorCode() != 0x200132C8 && e.GetErrorCode() != 0x200132C9) throw;
    showAlert(APP_ALERT_MEMORY_SETTINGS, GetOwnerWindow());
    if (ShowPreferenceDialog(3, 3) == IDOK) {
      preferences->Save();
      showAlert(APP_ALERT_PREFERENCES_SAVED, GetOwnerWindow());
    }
    // The start ends here without a further alert whether the dialog was accepted or cancelled;
    // saved settings take effect when the program is started again.
    ucThrowError(0, 0u);
  }
}

// Returns 1 when the program has been shut down and 0 when it goes on. There are several ways to
// get 0: a mode that does not yield, a loop still running, a document that refuses to close, or an
// error that was reported.
int CBaseApp::Quit() {
  std::vector<CModalModeHolder *> held;
  if (modalDepth > 0 && !ModalModeYieldsToQuit(&held)) return 0;
  HWND main = GetMainWindow();
  // An edit running a loop of its own (a filter's, a guide's) holds the page and the palettes that
  // quitting frees: those loops end first, as cancelled, and the quit comes again from the main loop.
  if (GetNestedLoopCount() > 0) {
    EndNestedLoops();
    if (main) PostMessageA(main, WM_CLOSE, 0, 0);
    return 0;
  }
  // The palettes' mode ends before the questions, which then meet the program as it stands without it;
  // a quit called off gives it back.
  for (CModalModeHolder *holder : held) holder->EndModalModeForQuit();
  // The destructor gives the mode back on every way out, exceptions included, as long as the list
  // still has entries. It is emptied just before ExitInstance, which deletes the palettes, so
  // nothing is called on them afterwards.
  struct Resume {
    std::vector<CModalModeHolder *> &held;
    ~Resume() {
      for (CModalModeHolder *holder : held) holder->ResumeModalModeAfterQuit();
    }
  } resume{held};
  // A mode may remain after the holders have ended theirs; then the quit is called off.
  if (modalDepth > 0) return 0;
  try {
    // A minimised program is restored first, so that the questions of the closing documents can be
    // seen.
    if (main && IsIconic(main)) SendMessageA(main, WM_SYSCOMMAND, SC_RESTORE, 0);
    waitCursor(true);
    ulSetLastError(0);
    // The first window is looked up anew on each round because the previous one has been deleted.
    // With three windows of which the second refuses, the first is already closed, the other two
    // stay and the program goes on.
    while (CDocWindow *window = FindDocWindow(0)) {
      if (!window->QueryClose()) return 0;
      window->DeleteWindow();
    }
    // The palettes go with the shutdown.
    held.clear();
    ExitInstance();
    // The handle was taken at the top, before the shutdown, and is tested again because the window
    // may be gone by now.
    if (main && IsWindow(main)) DestroyWindow(main);
    return 1;
  } catch (UCException &e) {
    // Code 0 carries no error to report and counts as a finished quit, as does a last error of 0
    // below.
    if (e.GetErrorCode() == 0) return 1;
    e.doAlert(main);
  } catch (std::bad_alloc &) {
    showError(ERROR_NOT_ENOUGH_MEMORY, main);
  } catch (...) {
    const DWORD code = ulGetLastError();
    if (!code) return 1;
    showError(code, main);
  }
  return 0;
}

// Also runs after a start that stopped at any step, so members may still be null: delete accepts
// that, and calls through a pointer are guarded. Users are released before what they use, and each
// store is written while its objects still exist.
void CBaseApp::ExitInstance() {
  // From here on FireEvent returns at once, so no handler hears of objects that are being taken
  // down.
  eventsSuppressed = 1;
  m_idleHandlers.SetSize(0);
  saveQuietly("the window placement", [&] { SavePlacement(); });
  if (introduction) introduction->WaitForSignal();
  // Each palette keeps its own place for the next start; the placement a person saved under Window stays
  // theirs. A start that did not finish leaves the places of the last one.
  for (int i = 0; i < palettes.GetSize(); ++i) {
    if (initialised == 1) saveQuietly("a palette's placement", [&] { palettes[i]->SavePlacement(); });
    delete palettes[i];
  }
  palettes.SetSize(0);
  m_toggledPalettes.clear();
  Free3DPreviewLock();
  Free3DDataLock();
  DeleteTwain();
  RemoveCommandHandler(this);
  RemoveEventHandler(this);
  // The hooks, the focus procedure and the drag provider are withdrawn before the shortcuts, tools
  // and colour slots they could reach are deleted.
  SetShellHooks(nullptr);
  CBaseWindow::SetFocusProc(nullptr);
  CBaseWindow::SetDragWindowsProvider(nullptr);
  delete shortcuts;
  shortcuts = nullptr;
  delete defaultShortcuts;
  defaultShortcuts = nullptr;
  // The tools go first, then the shared pointer to the pens is cleared, and only then are the pens
  // deleted, so no tool outlives its pens.
  delete toolManager;
  toolManager = nullptr;
  SetPenOps(nullptr);
  for (CPenOp *&pen : pens) {
    delete pen;
    pen = nullptr;
  }
  if (preferences) {
    saveQuietly("the preferences", [&] {
      // A data folder that was chosen in the preferences and differs from the current one is
      // passed on as the next one. This needs the user environment, which is therefore deleted
      // further down.
      if (userEnvironment && !preferences->m_userDataFolder.IsEmpty() &&
          preferences->m_userDataFolder != userEnvironment->GetUserDataFolder())
        userEnvironment->SetNextUserDataFolder(preferences->m_userDataFolder);
      preferences->Save();
    });
    delete preferences;
    preferences = nullptr;
  }
  if (userEnvironment) saveQuietly("the start-up flags", [&] { SaveStartupFlags(); });
  if (tablet) {
    tablet->Close();
    delete tablet;
    tablet = nullptr;
  }
  installProgressRelays(false);
  delete sharedUI;
  sharedUI = nullptr;
  delete colorSlots;
  colorSlots = nullptr;
  delete userMaterialLinks;
  userMaterialLinks = nullptr;
  delete thumbnailCaches;
  thumbnailCaches = nullptr;
  delete commandTable;
  commandTable = nullptr;
  if (userEnvironment) {
    // The last save that goes through the user environment, which is deleted right after it.
    saveQuietly("the recent paths", [&] { userEnvironment->SavePaths(); });
    delete userEnvironment;
    userEnvironment = nullptr;
  }
  // The core outlives the manager for a few lines, so its pointer is cleared first, but only if it
  // still refers to this manager. The filter manager below is treated the same way.
  if (QVMain *core = QVMain::GetMain())
    if (core->m_fpiManager == filePlugIns) core->m_fpiManager = nullptr;
  delete filePlugIns;
  filePlugIns = nullptr;
  if (QVMain *core = QVMain::GetMain())
    if (core->m_lpiManager == filterPlugIns) core->m_lpiManager = nullptr;
  delete filterPlugIns;
  filterPlugIns = nullptr;
  delete fontList;
  fontList = nullptr;
  // A start that ended before step 18 has no core to terminate.
  if (QVMain::GetMain()) QVMain::Terminate();
  // Balances the OleInitialize of step 6 and comes last, after the objects created since then have
  // been freed.
  if (m_oleInitialised) {
    OleUninitialize();
    m_oleInitialised = 0;
  }
}
