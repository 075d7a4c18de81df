/*
 * Answers the application's numbered commands and holds the dialogs behind some of them.
 * GetCommandState and DoCommand send an id down the same chain: command table, palettes, fixed
 * ids, recent files, filter plug-ins, window list, and at last the top document window. The first
 * link that knows the id decides, so a new id or range must be placed alike in both. DoCommand
 * does not ask for the state before acting, and it turns exceptions from a command into an alert
 * or a silent end.
 */
#include <new>

#include "app/commands/commandtable.h"
#include "app/shell/accelerator.h"
#include "app/shell/appcolorset.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/shell/sprigapp.h"
#include "app/shell/toolmanager.h"
#include "app/tools/brushtrackingmng.h"
#include "app/shell/userenvironment.h"
#include "app/history/domanager.h"
#include "app/view/pageeditview.h"
#include "app/view/transform.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "app/windows/palettewindow.h"
#include "app/controls/ucwprintdialog.h"
#include "app/fileio/filterplugin.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/pref/ucregkey.h"
#include "common/resource/ucstringresource.h"
#include "common/window/ucwenv.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvvectorsetting.h"
#include "core/plugins/qvlpimodule.h"
#include "platform/ulw/ulerror.h"

namespace {

inline constexpr unsigned APP_ALERT_RECENT_MISSING = 0x8080012Eu;
// An entry's id is this number plus its index. The recent files are tested before the window list
// at 61000, so the list may hold at most 1000 entries if the ranges are to stay apart.
inline constexpr int RECENT_FIRST = 60000;
inline constexpr unsigned APP_ALERT_SHORTCUTS_UNREADABLE = 0x8280271Fu;
inline constexpr unsigned APP_ALERT_SHORTCUTS_UNWRITABLE = 0x82802720u;
inline constexpr unsigned APP_ALERT_SHORTCUTS_LEFT_OUT = 0x82802725u;
constexpr const char *kUserShortcutsFile = "UserShortcuts.dat";
inline constexpr int WINDOWLIST_FIRST = 61000;

struct PaletteCommand {
  int id;
  uint32_t kind;
};
constexpr PaletteCommand kPaletteCommands[] = {
    {40811, PALETTE_TOOL},     {40812, PALETTE_TOOLOPTION}, {40813, PALETTE_LAYER}, {40814, PALETTE_NAVIGATOR},
    {40815, PALETTE_PROPERTY}, {40816, PALETTE_MATERIAL},   {40820, PALETTE_COLOR}, {40825, PALETTE_HISTORY},
};

const PaletteCommand *paletteCommand(int id) {
  for (const PaletteCommand &c : kPaletteCommands)
    if (c.id == id) return &c;
  return nullptr;
}

// These need no document and no other condition, yet they are still refused while the command
// table is busy, since GetCommandState asks for that first.
bool alwaysEnabled(int id) {
  static constexpr int ids[] = {40047, 40060, 40070, 40071, 40072, 40080, 40091, 40807, 40808, 40810, 40829,
                                40830, 40890, 40900, 40901, 40903, 40922, 40926, 40927, 40928, 40929};
  for (int i : ids)
    if (i == id) return true;
  return false;
}

QVVectorSetting *vectorSetting() {
  QVMain *core = QVMain::GetMain();
  return core ? core->m_vectorSetting : nullptr;
}

// Whether the page of the top window can step back (or forward): in its running transform's own history
// while one runs, else in the page's history.
int canStepHistory(int back) {
  CPageWindow *page = GetFrontPageWindow();
  if (!page) return 0;
  CPageDocHandler *handler = page->GetPageDocHandler();
  // A running transform hides the page history completely, even when it has no step left itself.
  if (const CTransform *transform = handler->GetTransform()) return transform->CanStep(back);
  const CDoManager *history = handler->GetDoManager();
  if (!history) return 0;
  // The position counts the steps now applied: at 2 of 3 both directions are open, at 0 there is
  // nothing to undo, at 3 nothing to redo.
  return back ? history->GetPosition() > 0 : history->GetPosition() < history->GetCount();
}

void stepHistory(int back) {
  // This guard also proves that a page exists and, without a transform, a history, so neither is
  // tested again below.
  if (!canStepHistory(back)) return;
  CPageWindow *page = GetFrontPageWindow();
  CPageDocHandler *handler = page->GetPageDocHandler();
  if (CTransform *transform = handler->GetTransform()) {
    if (back) transform->Undo();
    else transform->Redo();
    return;
  }
  CDoManager *history = handler->GetDoManager();
  if (back) history->Undo(page->GetPageView(), 1);
  else history->Redo(page->GetPageView(), 1);
  // The on-page controls read their layer again: a balloon's handles follow the restored frame.
  if (CPageView *view = page->GetPageView()) view->UpdateLayerControls(1);
}

// The filter plug-in the Filter menu lists under the command id, or null.
QVLPIModule *filterPlugIn(const QVLPIManager *plugIns, int id) {
  if (!plugIns || id < static_cast<int>(APP_FILTER_PLUGIN_FIRST_ID)) return nullptr;
  return plugIns->GetLPIModule(static_cast<uint32_t>(id), 1);
}

CPageView *frontPageView() {
  CPageWindow *page = GetFrontPageWindow();
  return page ? page->GetPageView() : nullptr;
}

}  // namespace

int CBaseApp::GetCommandState(int id) {
  intptr_t value = 0;
  // The table answers first, even while it is busy; ids it does not know are all disabled until it
  // has finished.
  const int table = GetTableCommandState(id, value);
  if (table != APPCMD_NOTHANDLED) return table;
  if (commandTable && commandTable->IsBusy()) return APPCMD_DISABLED;
  CDocWindow *top = FindDocWindow(0);
  if (const PaletteCommand *c = paletteCommand(id)) {
    CPaletteWindow *p = FindPalette(c->kind);
    return p && p->IsValid() && IsWindowVisible(*p) ? APPCMD_CHECKED : APPCMD_ENABLED;
  }
  if (alwaysEnabled(id)) return APPCMD_ENABLED;
  switch (id) {
    case 40090:
      return top && top->GetKind() == DOC_KIND_PAGE ? APPCMD_ENABLED : APPCMD_DISABLED;
    case 40100:
    case 40101:
      return canStepHistory(id == 40100) ? APPCMD_ENABLED : APPCMD_DISABLED;
    case 40306: {
      QVVectorSetting *v = vectorSetting();
      return v && v->IsAntiAlias() ? APPCMD_CHECKED : APPCMD_ENABLED;
    }
    case 40307: {
      QVVectorSetting *v = vectorSetting();
      return v && v->IsCenterLine() ? APPCMD_CHECKED : APPCMD_ENABLED;
    }
    case 40801:
      return fullScreen ? APPCMD_CHECKED : APPCMD_ENABLED;
    case 40809: {
      UCRegKey key;
      return userEnvironment && key.Open(userEnvironment->GetPreferenceFolder(),
                                         MakeRegKeyPath("WindowPlacement", "PalettePlacement"), UCRegKey::kRead)
                 ? APPCMD_ENABLED
                 : APPCMD_DISABLED;
    }
    case 40817:
    case 40818:
    case 40819:
      return top ? APPCMD_ENABLED : APPCMD_DISABLED;
    case 40902:
      return preferences && preferences->m_otherShowDynamicHelp ? APPCMD_CHECKED : APPCMD_ENABLED;
    default:
      break;
  }
  if (id >= RECENT_FIRST && userEnvironment && id < RECENT_FIRST + userEnvironment->GetRecentPathCount())
    return APPCMD_ENABLED;
  if (filterPlugIn(filterPlugIns, id)) return CanRunFilterPlugIn(frontPageView()) ? APPCMD_ENABLED : APPCMD_DISABLED;
  // The first id of the list gets the check mark. Ids past the current number of windows fall
  // through to the top window.
  if (id >= WINDOWLIST_FIRST && id < WINDOWLIST_FIRST + CountDocWindows(0))
    return id == WINDOWLIST_FIRST ? APPCMD_CHECKED : APPCMD_ENABLED;
  return top ? top->GetCommandState(id) : APPCMD_DISABLED;
}

int CBaseApp::DoCommand(int id) {
  // Cleared so that the last handler below can tell a code set during this command from one left
  // by earlier work.
  ulSetLastError(0);
  const HWND main = GetMainWindow();
  try {
    if (ExecuteTableCommand(id, 0) != APPCMD_NOTHANDLED) return 1;
    if (commandTable && commandTable->IsBusy()) return 0;
    if (const PaletteCommand *c = paletteCommand(id)) {
      TogglePaletteVisible(FindPalette(c->kind));
      return 1;
    }
    switch (id) {
      case 40047:
        // The command counts as handled even when the object it needs is missing; the same holds
        // for the cases below that test a pointer.
        if (twain) twain->SelectSource();
        return 1;
      case 40060:
        PageSetupDialog(nullptr, 0);
        return 1;
      case 40070:
        ShowPreferenceDialog(0, 0);
        return 1;
      case 40071:
        ShowShortcutDialog();
        return 1;
      case 40072:
        ShowCustomizeDialog();
        return 1;
      case 40080:
        Quit();
        return 1;
      case 40090:
        if (CToolManager *tools = GetToolManager())
          if (CBrushTrackingMng *tracking = tools->GetBrushTrackingMng()) tracking->RunDialog();
        return 1;
      case 40091:
        if (CToolManager *tools = GetToolManager())
          if (CBrushTrackingMng *tracking = tools->GetBrushTrackingMng()) tracking->ResetFromMenu(GetMainWindow());
        return 1;
      case 40100:
      case 40101:
        stepHistory(id == 40100);
        return 1;
      case 40306:
        if (QVVectorSetting *v = vectorSetting()) {
          // Two lists, because each page window has to redraw, but a document is handed over just
          // once. Two windows on one document give two views and one page.
          UCTArray<QVPageDocument *> pages;
          UCTArray<CPageWindow *> views;
          for (CPageWindow *w = GetActivePageWindow(); w; w = GetNextPageWindow(w)) {
            views.Add(w);
            bool seen = false;
            for (int i = 0; i < pages.GetSize(); ++i) seen = seen || pages[i] == w->GetPageDocument();
            if (!seen) pages.Add(w->GetPageDocument());
          }
          v->ToggleAntiAlias(pages);
          for (int i = 0; i < views.GetSize(); ++i) views[i]->Update(0, nullptr);
        }
        return 1;
      case 40307:
        if (QVVectorSetting *v = vectorSetting()) {
          v->ToggleCenterLine();
          for (CPageWindow *w = GetActivePageWindow(); w; w = GetNextPageWindow(w)) w->Update(0, nullptr);
        }
        return 1;
      case 40801:
        SetFullScreen(!fullScreen);
        return 1;
      case 40807:
        TogglePalettes();
        return 1;
      case 40808:
        ResetPaletteLayout();
        return 1;
      case 40809:
        RestorePalettePlacement();
        return 1;
      case 40810:
        SavePalettePlacement();
        return 1;
      case 40817:
        CascadeDocWindows(0);
        return 1;
      case 40818:
      case 40819:
        TileDocWindows(id == 40818 ? 1 : 0, 0);
        return 1;
      case 40821:
      case 40826:
        return 1;
      case 40829:
        TogglePaletteShade(PALETTE_COLOR);
        return 1;
      case 40830:
        TogglePaletteShade(PALETTE_TOOLOPTION);
        return 1;
      case 40890:
        return OpenOnlineMenuPage(), 1;
      case 40900:
        return OpenHomePage(), 1;
      case 40901:
        ShowVersionDialog();
        return 1;
      case 40902:
        if (preferences) {
          preferences->m_otherShowDynamicHelp = !preferences->m_otherShowDynamicHelp;
          if (!preferences->m_otherShowDynamicHelp) HideCommandHelp();
        }
        return 1;
      case 40903:
        ShowMovieGuide();
        return 1;
      case 40926:
      case 40927:
      case 40928:
      case 40929:
        OpenHelpPage(id);
        return 1;
      default:
        break;
    }
    if (id >= RECENT_FIRST && userEnvironment && id < RECENT_FIRST + userEnvironment->GetRecentPathCount()) {
      const int i = id - RECENT_FIRST;
      // An own copy of the path, so it stays valid when the list changes below.
      const UCFilePath path = userEnvironment->GetRecentPath(i);
      if (!path.IsExistence()) {
        UCAlert a;
        a.SetAlertID(APP_ALERT_RECENT_MISSING, 0);
        a.doAlert(main, ucGetStringResource());
        userEnvironment->RemoveRecentPath(i);
        return 1;
      }
      OpenRecentDocument(path);
      return 1;
    }
    if (QVLPIModule *plugIn = filterPlugIn(filterPlugIns, id)) {
      RunFilterPlugInOnCurrentLayer(plugIn, frontPageView());
      return 1;
    }
    if (id >= WINDOWLIST_FIRST && id < WINDOWLIST_FIRST + CountDocWindows(0)) {
      // Searches by the id each window carries, not by its place in the chain. If none carries it,
      // the command still ends as handled.
      for (CDocWindow *w = FindDocWindow(0); w; w = FindNextDocWindow(w, 0))
        if (w->GetWindowListId() == id) {
          if (IsIconic(*w)) SendMessageA(*w, WM_SYSCOMMAND, SC_RESTORE, 0);
          SendMessageA(ucwGetClientWnd(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(static_cast<HWND>(*w)), 0);
          return 1;
        }
      return 1;
    }
    CDocWindow *top = FindDocWindow(0);
    return top && top->DoCommand(id) ? 1 : 0;
  } catch (UCException &e) {
    // Code 0 means there is nothing to report: the command ends without an alert and counts as
    // handled.
    if (e.GetErrorCode() == 0) return 1;
    e.doAlert(main);
  } catch (std::bad_alloc &) {
    UCAlert a;
    a.SetAlertID(UC_ALERT_SYSTEM_ERROR, static_cast<int>(ERROR_NOT_ENOUGH_MEMORY));
    a.doAlert(main);
  } catch (...) {
    // Read before the alert code can overwrite it. With zero there is no error to name, so the
    // user sees nothing and the result is 1; after an alert it is 0.
    const DWORD code = ulGetLastError();
    if (!code) return 1;
    UCAlert a;
    a.SetAlertID(UC_ALERT_SYSTEM_ERROR, static_cast<int>(code));
    a.doAlert(main);
  }
  return 0;
}

int CBaseApp::ShowPreferenceDialog(int page, int fixedPage) {
  // A fixed page wins, then a requested page from 1 up, then the page shown last: with
  // lastPrefPage 3, (0, 0) opens 3, (2, 0) opens 2 and (2, 5) opens 5.
  int open = fixedPage ? fixedPage : page >= 1 ? page : lastPrefPage;
  int shown = open;
  const int result = RunPreferenceDialog(open, fixedPage, shown);
  lastPrefPage = shown;
  if (result == IDOK) {
    // The slots are brought up to date before event 2 goes out, so its handlers read the new
    // colours.
    if (initialised && colorSlots) colorSlots->UpdateForCurrentLayer();
    FireEvent(2, 0, nullptr, nullptr);
  }
  return result;
}

int CBaseApp::ShowShortcutDialog() {
  const int result = RunShortcutDialog();
  if (result == IDOK) {
    // The tool buttons show their keys in their hints.
    if (CPaletteWindow *tools = FindPalette(PALETTE_TOOL)) tools->Update(0, nullptr);
    SaveUserShortcuts();
  }
  return result;
}

// Returns an empty path without a user environment, which both callers test. Loading passes 0 for
// create, saving passes 1.
UCFilePath CBaseApp::GetUserShortcutsPath(int create) const {
  UCFilePath path;
  if (!userEnvironment) return path;
  userEnvironment->GetUserDataPath(path, UE_SHORTCUT, create);
  path.CatSubPath(kUserShortcutsFile);
  return path;
}

void CBaseApp::LoadUserShortcuts() {
  UCFilePath path = GetUserShortcutsPath(0);
  if (!shortcuts || path.IsEmpty() || !path.IsExistence()) return;
  try {
    // Read into a separate object first: if the file throws, the shortcuts in force stay as they
    // were.
    CAccelerator kept;
    kept.OnOpenDocument(path);
    // Noted before RestoreDropped, so the alert appears even if the defaults make good what was
    // dropped.
    const int leftOut = kept.GetDroppedCount();
    if (defaultShortcuts) kept.RestoreDropped(*defaultShortcuts);
    shortcuts->CopyFrom(kept);
    shortcuts->Apply();
    if (leftOut) {
      UCAlert alert;
      alert.SetAlertID(APP_ALERT_SHORTCUTS_LEFT_OUT, 0, static_cast<const char *>(path));
      alert.doAlert(GetOwnerWindow());
    }
  } catch (const UCException &) {
    UCAlert alert;
    alert.SetAlertID(APP_ALERT_SHORTCUTS_UNREADABLE, 0, static_cast<const char *>(path));
    alert.doAlert(GetOwnerWindow());
  }
}

int CBaseApp::SaveUserShortcuts() {
  UCFilePath path = GetUserShortcutsPath(1);
  if (!shortcuts || path.IsEmpty()) return 0;
  try {
    // A copy: the set in force keeps no path of its own.
    CAccelerator kept(*shortcuts);
    kept.OnSaveDocument(&path);
    return 1;
  } catch (const UCException &) {
    UCAlert alert;
    alert.SetAlertID(APP_ALERT_SHORTCUTS_UNWRITABLE, 0, static_cast<const char *>(path));
    alert.doAlert(GetOwnerWindow());
    return 0;
  }
}

int CBaseApp::ShowCustomizeDialog() {
  // No custom palette is made in this edition.
  if (!FindPalette(PALETTE_CUSTOM)) return 2;
  return RunCustomizeDialog();
}

void CBaseApp::ShowVersionDialog() { RunVersionDialog(); }

int CBaseApp::PageSetupDialog(PAGESETUPDLGA *out, DWORD value) {
  UCWPageSetupDlg dialog(value);
  // Copying the saved record would overwrite the flags the new dialog was made with, so they are
  // carried across.
  const DWORD flags = dialog.m_psd.Flags;
  dialog.m_psd = pageSetup;
  dialog.m_psd.Flags = flags;
  if (dialog.DoModal(GetMainWindow()) == IDOK) {
    pageSetup = dialog.m_psd;
    if (out) *out = pageSetup;
    // Tells PrintDialog that the saved setup is filled in. On cancel nothing is stored and out
    // stays untouched, though the result is 1 as well.
    pageSetupDone = 1;
  }
  return 1;
}

int CBaseApp::PrintDialog(PRINTDLGA &record) {
  // Printing before any page setup takes the default printer: PSD_RETURNDEFAULT fills the record
  // without showing a dialog. Windows demands that hDevMode and hDevNames are null for that, so it
  // must come before any handles are stored.
  if (!pageSetupDone) {
    PAGESETUPDLGA defaults = pageSetup;
    defaults.Flags = PSD_RETURNDEFAULT;
    if (!PageSetupDlgA(&defaults)) return 2;
    pageSetup = defaults;
    pageSetupDone = 1;
  }
  UCWPrintDialog dialog(record.Flags);
  // The caller's record overwrites the whole structure, so the dialog's own size is put back, and
  // the printer is taken from the page setup, not from the record.
  const DWORD size = dialog.m_pd.lStructSize;
  dialog.m_pd = record;
  dialog.m_pd.lStructSize = size;
  dialog.m_pd.hDevMode = pageSetup.hDevMode;
  dialog.m_pd.hDevNames = pageSetup.hDevNames;
  if (dialog.DoModal(GetMainWindow()) != IDOK) return 2;
  // The dialog may have replaced the handles, so the page setup takes over the new ones and
  // follows the chosen printer. The caller's record changes on success alone.
  pageSetup.hDevMode = dialog.m_pd.hDevMode;
  pageSetup.hDevNames = dialog.m_pd.hDevNames;
  record = dialog.m_pd;
  return 1;
}

void CBaseApp::SetFullScreen(int on) {
  // Reduced to 0 or 1, so that any non-zero value compares equal to a stored 1.
  on = on ? 1 : 0;
  if (on == fullScreen) return;
  UCWindow *frame = GetMainFrame();
  HWND hwnd = frame && frame->IsValid() ? static_cast<HWND>(*frame) : GetMainWindow();
  if (!hwnd) return;
  if (on) {
    // GetWindowPlacement needs the length filled in. Placement and style are both saved before the
    // style changes, for the way back.
    savedFramePlacement.length = sizeof savedFramePlacement;
    GetWindowPlacement(hwnd, &savedFramePlacement);
    savedFrameStyle = GetWindowLongA(hwnd, GWL_STYLE);
    // A popup style without caption; maximising a copy of the saved placement keeps its normal
    // rectangle.
    SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE | WS_SYSMENU | WS_THICKFRAME));
    WINDOWPLACEMENT full = savedFramePlacement;
    full.showCmd = SW_SHOWMAXIMIZED;
    SetWindowPlacement(hwnd, &full);
  } else {
    SetWindowLongA(hwnd, GWL_STYLE, savedFrameStyle);
    SetWindowPlacement(hwnd, &savedFramePlacement);
  }
  // Windows applies a changed frame style to the window only after SWP_FRAMECHANGED; the zeros are
  // ignored because of the NOMOVE and NOSIZE flags.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  fullScreen = on;
}
