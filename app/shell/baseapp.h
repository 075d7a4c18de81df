// The one application object: it starts the services in a fixed order, routes command ids to their
// handlers, broadcasts events, finds and opens document windows, and releases everything in order when
// the program quits.
#pragma once

#include <cstdint>
#include <vector>

#include "app/shell/appcommand.h"
#include "app/shell/ucwmessageloop.h"
#include "common/memory/uctarray.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "common/time/uctime.h"
#include "platform/win/windows.h"
#include "platform/win/wincommdlg.h"

class CAccelerator;
class CAppColorSet;
class CAppPreference;
class CCommandTable;
class CDocWindow;
class CIntroduction;
class CItemLink;
class CPageWindow;
class CPaletteWindow;
class CPenOp;
class CSharedUIResources;
class CThumbnailCacheList;
class CTool;
class CToolManager;
class CUserEnvironment;
class CWTwain;
class QVDigiManager;
class QVFPIManager;
class QVLPIManager;
class UCWFontList;
class UCWindow;

// Alerts of the start-up and of opening documents.
enum : unsigned {
  APP_ALERT_RESET_SETTINGS = 0xD0800001u,
  APP_ALERT_PREFERENCES_SAVED = 0x8080012Du,
  APP_ALERT_PATH_TOO_LONG = 0x808001DFu,
  APP_ALERT_FOLDER_PATH_TOO_LONG = 0x848001F2u,  // two texts: the settings and the data folder
  APP_ALERT_TOO_MANY_STORIES = 0x808001EEu,
  APP_ALERT_TOO_MANY_PAGES = 0x808001EFu,
  APP_ALERT_MEMORY_SETTINGS = 0x408002BDu,
  APP_ALERT_OS_UNSUPPORTED = 0x408002C0u,
  APP_ALERT_NO_MOVIE_GUIDE = 0x808001CBu,
  APP_ALERT_NO_BROWSER = 0x828001E0u,  // one text: the address
  APP_ALERT_PRESSURE_QUESTION = 0xD080007Bu,
};
inline constexpr int APP_COMMAND_MOVIE_GUIDE = 40903;
inline constexpr uint32_t DOC_KIND_PAGE = 0x50414745u;   // 'PAGE'
inline constexpr uint32_t FILE_TYPE_STORY = 0x51565354u;  // 'QVST'
inline constexpr uint32_t FILE_TYPE_PAGE = 0x51565047u;   // 'QVPG'
inline constexpr int APP_MAX_PAGE_WINDOWS = 30;
inline constexpr int APP_MAX_DOCUMENT_PATH = 200;

// System-check bits.
enum : uint16_t {
  SYSCHECK_MEMORY_LOW = 4,
  SYSCHECK_MEMORY_FAIR = 8,
  SYSCHECK_DISK_LOW = 16,
  SYSCHECK_DISK_FAIR = 32,
};
// The bits for a Windows major version, the total physical memory and the free space of the system drive.
uint16_t ComputeSystemCheckFlags(DWORD majorVersion, uint64_t totalMemory, uint64_t freeDisk);
bool IsOSSupported();
bool HasMaterialInstallRecords();
int RepairFileAssociations(const char *programPath);

// What a tool or dialog asks of modal mode.
enum : uint32_t {
  MODAL_HIDE_PALETTES = 1,
  MODAL_DISABLE_DOCUMENTS = 2,
  MODAL_SWITCH_TOOL = 4,
};
struct MODALREQUEST {
  uint32_t flags = 0;
  uint32_t toolKind = 0;  // 0: the hand tool
  CDocWindow *keepDocument = nullptr;
  CPaletteWindow *keepPalette1 = nullptr;
  CPaletteWindow *keepPalette2 = nullptr;
};
inline constexpr int APP_EVENT_MODAL_MODE = 15;

// A palette whose shown view holds levels of the modal tool mode. A quit ends them before it asks about
// the documents and, when a document stays open, they begin again; a mode that no palette holds (a
// dialog's, a command's own) keeps refusing the quit.
class CModalModeHolder {
 public:
  virtual int HeldModalLevels() const = 0;
  virtual void EndModalModeForQuit() = 0;
  virtual void ResumeModalModeAfterQuit() = 0;

 protected:
  ~CModalModeHolder() = default;
};

// The filter plug-ins' commands: one id for each listed module, in list order.
inline constexpr uint32_t APP_FILTER_PLUGIN_FIRST_ID = 47000;

class CBaseApp : public CAppCommand, public CEventHandler, public UCWMessageLoop {
 public:
  CBaseApp();
  ~CBaseApp() override;
  CBaseApp(const CBaseApp &) = delete;
  CBaseApp &operator=(const CBaseApp &) = delete;

  static UCString GetAppName();

  int GetCommandState(int commandId) override;
  int DoCommand(int commandId) override;
  virtual UCWindow *GetMainFrame() { return nullptr; }
  QVLPIManager *GetFilterPlugIns() const { return filterPlugIns; }
  virtual int InitInstance();
  virtual void ExitInstance();
  virtual int Quit();
  virtual void CreateMainWindows() {}
  virtual void SavePlacement() {}
  virtual void SetDefaultShortcuts(CAccelerator *) {}
  virtual int CreateTools(CToolManager *) { return 0; }
  virtual void SetDefaultColorSets(CAppColorSet *) {}
  virtual int PreTranslateKey(MSG *) { return 0; }
  virtual void SetModalMode(int begin, const MODALREQUEST *request);
  virtual void TogglePalettes();
  virtual CDocWindow *FindDocWindow(uint32_t kind);
  virtual CDocWindow *FindNextDocWindow(CDocWindow *window, uint32_t kind);
  virtual CDocWindow *FindDocWindowByPath(const UCFilePath &path, uint32_t kind);
  virtual CDocWindow *FindNextDocWindowByPath(CDocWindow *window, const UCFilePath &path, uint32_t kind);
  virtual int OpenDocument(const UCFilePath &path);
  // A file of Recent Files: a story's page opens in its story, anything else as OpenDocument opens it.
  int OpenRecentDocument(const UCFilePath &path);
  virtual int BeginProgress(int, const char *) { return 0; }
  virtual void SetProgressPos(int) {}
  virtual void StepProgress() {}
  virtual void EndProgress() {}
  virtual void ResetPaletteLayout() {}
  virtual void AfterCreateMainWindows() {}

  void OnEvent(int type, intptr_t value, void *pointer) override;

  // Routing and events.
  void AddCommandHandler(CAppCommand *handler);
  void RemoveCommandHandler(CAppCommand *handler);
  void AddEventHandler(CEventHandler *handler);
  void RemoveEventHandler(CEventHandler *handler);
  int QueryCommandState(int commandId);
  int DispatchCommand(int commandId);
  void FireEvent(int type, intptr_t value, void *pointer, CEventHandler *sender);
  int GetTableCommandState(int commandId, intptr_t &value);
  // 1 with the table command's text of why it is disabled.
  int GetCommandDisabledText(int commandId, UCString &text);
  int ExecuteTableCommand(int commandId, intptr_t value);
  void SetFocusedEdit(HWND edit, int enabled = 1) {
    focusedEdit = edit;
    focusedEditEnabled = enabled;
  }
  HWND GetFocusedEdit() const { return focusedEdit; }
  UCWFontList *GetFontList() const { return fontList; }
  int GetModalDepth() const { return modalDepth; }
  // Whether palettes hold every level of the modal mode now, so that a quit may end it; they are added
  // to holders.
  bool ModalModeYieldsToQuit(std::vector<CModalModeHolder *> *holders = nullptr) const;

  // Palettes.
  void AddPalette(CPaletteWindow *palette);
  int GetPaletteCount() const { return palettes.GetSize(); }
  CPaletteWindow *GetPalette(int index) const { return palettes[index]; }
  CPaletteWindow *FindPalette(uint32_t kind) const;
  void SavePalettePlacement();
  void RestorePalettePlacement();
  void TogglePaletteVisible(CPaletteWindow *palette);
  int TogglePaletteShade(uint32_t kind);
  void GetPalettesInZOrder(UCTArray<CPaletteWindow *, 0> &out);
  // side 0 top-left, 1 bottom-left, 2 top-right, 3 bottom-right corner at (x, y).
  RECT PlacePaletteAt(CPaletteWindow *palette, int x, int y, int side, int useUnshaded);

  // Document windows.
  int CountDocWindows(uint32_t kind);
  void CascadeDocWindows(uint32_t kind);
  void TileDocWindows(int horizontal, uint32_t kind);
  int ShowOpenDialog(UCFilePath &path);
  void OpenStartupDocuments();
  void SetCommandLine(int count, char **arguments);

  // Start-up checks and flags.
  void CheckSystem();
  void ShowRequirements();
  int OfferMaterialPacks();
  void LoadStartupFlags();
  void SaveStartupFlags();
  void SaveInstallerPromotionFlag();
  // A start ended by a path past the limit: names the settings and data folders.
  void ShowFolderPathTooLong();
  void CreateFilePlugInManager();
  void CreateFilterPlugInManager();
  UCFilePath GetStartupFilePath() const;

  // Application dialogs, printing and full screen.
  int ShowPreferenceDialog(int page, int fixedPage);
  int ShowShortcutDialog();
  // Where the shortcut dialog keeps the user's set for the next start.
  UCFilePath GetUserShortcutsPath(int create) const;
  // The set kept there replaces the user set; none kept leaves it, and one that cannot be read leaves it
  // too, with the person told and the file kept.
  void LoadUserShortcuts();
  // 0, with the person told, when the set could not be kept.
  int SaveUserShortcuts();
  // 2 when there is no custom palette.
  int ShowCustomizeDialog();
  void ShowVersionDialog();
  int PageSetupDialog(PAGESETUPDLGA *out, DWORD value);
  // 1 OK, 2 cancelled or no printer.
  int PrintDialog(PRINTDLGA &record);
  void SetFullScreen(int on);
  int IsFullScreen() const { return fullScreen; }

  // Help, web pages and the companion program.
  int OpenURL(const char *address);
  int OpenOnlineMenuPage();
  int OpenHomePage();
  int OpenHelpPage(int commandId);
  int ShowMovieGuide();
  void StartCompanionProgram();
  // The companion's command line, or empty when the program's own path is unknown.
  UCString GetCompanionCommandLine();

  HWND GetOwnerWindow();
  HWND GetMainWindow() const;
  int GetGlobalLengthUnit() const;

  CUserEnvironment *GetUserEnvironment() const { return userEnvironment; }
  // The list of the user's materials the application keeps for its whole run.
  CItemLink *GetUserMaterialLinks() const { return userMaterialLinks; }
  CThumbnailCacheList *GetThumbnailCacheList() const { return thumbnailCaches; }
  CAppPreference *GetPreferences() const { return preferences; }
  CCommandTable *GetCommandTable() const { return commandTable; }
  CToolManager *GetToolManager() const { return toolManager; }
  CWTwain *GetTwain() const { return twain; }
  // 1 while a scan is under way, until its receiver has the image.
  int32_t twainImport = 0;
  // 1 while an imported image is being placed; the import waits on it.
  int32_t placingImage = 0;
  CSharedUIResources *GetSharedUIResources() const { return sharedUI; }
  // Hides the help popup of the menu commands when it is shown (windows taking the focus call it).
  virtual void HideCommandHelp() {}
  CAppColorSet *GetColorSlots() const { return colorSlots; }
  CAccelerator *GetShortcuts() const { return shortcuts; }
  CAccelerator *GetDefaultShortcuts() const { return defaultShortcuts; }
  QVDigiManager *GetTablet() const { return tablet; }
  CIntroduction *GetIntroduction() const { return introduction; }
  int IsInitialised() const { return initialised; }
  void SetInitialised(int on) { initialised = on; }
  uint16_t GetSystemCheckFlags() const { return systemCheckFlags; }
  // Bytes; below 1 the work-limit dialog shows 2,000,000.
  int64_t GetWorkLimit() const { return workLimit; }
  void SetWorkLimit(int64_t bytes) { workLimit = bytes; }
  int GetHideRequirementsDlg() const { return hideRequirementsDlg; }
  int GetHideInstallerPromotion() const { return hideInstallerPromotion; }
  void SetHideRequirementsDlg(int on) { hideRequirementsDlg = on; }
  void SetHideInstallerPromotion(int on) { hideInstallerPromotion = on; }
  const UCTime &GetPrevBootTime() const { return prevBootTime; }
  int GetFirstStartChoice() const { return firstStartChoice; }
  int AreEventsSuppressed() const { return eventsSuppressed; }

 protected:
  // Called before each numbered step of InitInstance (1-44); the windowed class adds nothing.
  virtual void OnStartupStep(int) {}
  // The start-up dialogs and the splash, which the windowed class shows.
  virtual void ShowSplash() {}
  virtual int IsSplashValid() { return 0; }
  virtual void DestroySplash() {}
  virtual HWND GetSplashWindow() { return nullptr; }
  // 1 when the reset was confirmed; the environment then holds the choices.
  virtual int RunInitStartDialog() { return 0; }
  // Answers the dialog's result; the movie-guide answer goes to movieGuide.
  virtual int RunInitUIModeDialog(int &movieGuide) {
    movieGuide = 0;
    return 0;
  }
  virtual void RunRequirementsDialog(uint16_t, int &hide) { (void)hide; }
  // 1 install; the do-not-show-again answer goes to hide.
  virtual int RunPromotionDialog(int &hide) {
    (void)hide;
    return 0;
  }
  // 1 OK with the chosen path and filter index.
  virtual int RunOpenDialog(UCFilePath &folder, int32_t &filterIndex, UCFilePath &chosen) {
    (void)folder;
    (void)filterIndex;
    (void)chosen;
    return 2;
  }
  // The dialogs themselves; each answers its result (1 OK). The preference dialog reports the page it
  // showed last.
  virtual int RunPreferenceDialog(int page, int fixedPage, int &shownPage) {
    (void)fixedPage;
    shownPage = page;
    return 2;
  }
  virtual int RunShortcutDialog() { return 2; }
  virtual int RunCustomizeDialog() { return 2; }
  virtual void RunVersionDialog() {}
  virtual void CreateTwain() {}
  virtual void DeleteTwain() {}
  // The page window object that opens or makes a document.
  virtual CPageWindow *NewPageWindow();
  void CreateVirtualMemory();

  int32_t initialised = 0;
  int32_t firstStartChoice = 0;
  UCTime prevBootTime;
  int32_t hideRequirementsDlg = 0;
  int32_t hideInstallerPromotion = 0;
  uint16_t systemCheckFlags = 0;
  int64_t workLimit = 0;
  CUserEnvironment *userEnvironment = nullptr;
  CAppPreference *preferences = nullptr;
  CAccelerator *shortcuts = nullptr;
  CAccelerator *defaultShortcuts = nullptr;
  CSharedUIResources *sharedUI = nullptr;
  CCommandTable *commandTable = nullptr;
  CToolManager *toolManager = nullptr;
  CAppColorSet *colorSlots = nullptr;
  CPenOp *pens[12] = {};
  CThumbnailCacheList *thumbnailCaches = nullptr;
  CItemLink *userMaterialLinks = nullptr;
  QVDigiManager *tablet = nullptr;
  QVFPIManager *filePlugIns = nullptr;
  QVLPIManager *filterPlugIns = nullptr;
  UCTArray<CPaletteWindow *, 0> palettes;
  UCTArray<CEventHandler *, 0> eventHandlers;
  UCTArray<CAppCommand *, 0> commandHandlers;
  CWTwain *twain = nullptr;
  UCWFontList *fontList = nullptr;
  PAGESETUPDLGA pageSetup{};
  int32_t pageSetupDone = 0;
  HWND focusedEdit = nullptr;
  int32_t focusedEditEnabled = 1;
  int32_t modalDepth = 0;
  int32_t eventsSuppressed = 0;
  CIntroduction *introduction = nullptr;
  int32_t fullScreen = 0;
  int32_t savedFrameStyle = 0;
  WINDOWPLACEMENT savedFramePlacement{};
  int32_t movieGuideChoice = 0;
  int32_t lastPrefPage = 1;  // the preference page shown last
  UCTArray<UCString *, 0> commandLine;

 private:
  struct PaletteState {
    CPaletteWindow *palette;
    int32_t visible;
  };
  // Modal mode: the groups hidden and disabled on the outer level, and each level's tool.
  std::vector<PaletteState> m_modalPalettes;
  CPaletteWindow *m_modalKeep[2] = {nullptr, nullptr};
  int32_t m_modalPalettesHidden = 0;
  // By handle: a document window may close while the mode lasts, and handles are never reused.
  std::vector<HWND> m_modalDisabled;
  HWND m_modalKeepDocument = nullptr;
  int32_t m_modalDocumentsDisabled = 0;
  std::vector<CTool *> m_modalTools;
  // The palettes the toggle of all palettes hid.
  std::vector<PaletteState> m_toggledPalettes;

  int RunInitSteps();
  // The place of every FireEvent walk under way (nested ones too); removals before a place move it back.
  std::vector<int32_t> m_eventWalks;
  int32_t m_oleInitialised = 0;
};

// The running application; none outside RunApplication.
CBaseApp *GetApp();
int RunApplication(CBaseApp &app);
// The settings folder of the running application's user environment; none without either.
const UCFilePath *GetAppSettingsFolder();
// What the dialogs use as their font: the shared UI resources' dialog font, or none.
HFONT QueryDialogUIFont();
// The file type of a document file from its head, in either byte order; 0 when it cannot be read.
uint32_t GetDocumentFileType(const UCFilePath &path);
void GetVersionText(UCString &out);
void AppendVersionText(UCString &text);
