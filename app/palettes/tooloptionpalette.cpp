/*
 * Runs the palette that shows the current tool's settings as panes, with its menus, commands and
 * list popups. A change of tool or preferences leads to RebuildPanes, which detaches the panes and
 * takes fitting ones from m_created or has the current variant create them; a change of page
 * merely updates them through RefreshPanes. The list popups belong to the palette and stay after a
 * choice, until the next is asked for or the palette goes; their choice arrives as a WM_COMMAND in
 * DefProc. Settings are read on construction and written on destruction.
 */
#include "app/palettes/tooloptionpalette.h"

#include <strings.h>

#include <algorithm>
#include <memory>
#include <new>

#include "app/controls/menu.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/tools/brushparam.h"
#include "app/tools/brushpattern.h"
#include "app/tools/brushpatternparam.h"
#include "app/tools/rasterbrushtool.h"
#include "app/tools/tool.h"
#include "app/tools/toolmanager.h"
#include "app/tools/toolparam.h"
#include "app/tools/toolvariantcommands.h"
#include "app/tools/toolvariantops.h"
#include "app/windows/pagewindow.h"
#include "common/base/ucexception.h"
#include "common/pref/ucregkey.h"
#include "platform/ulw/ulerror.h"

namespace {

constexpr int kActivePageChanged = 1, kPreferencesChanged = 2;

HWND mainWindow() {
  CBaseApp *app = GetApp();
  return app ? app->GetMainWindow() : nullptr;
}

// What the list popups' operations do with a failure: tell it, and answer 0.
void showFailure() {
  // Rethrows the exception being handled to sort it by type, so this may be called only from
  // inside a catch block; with no exception in flight, a bare throw ends the program.
  try {
    throw;
  } catch (UCException &e) {
    // A system error with code 0 has nothing to tell and stays silent; code 0 from any other kind
    // of error is still shown.
    if (e.GetErrorCode() || !e.IsSystemError()) e.doAlert(mainWindow());
  } catch (std::bad_alloc &) {
    UCException(8, UC_ALERT_SYSTEM_ERROR).doAlert(mainWindow());
  } catch (...) {
    // An exception of unknown type brings no code of its own, so the last system error is told, if
    // there is one.
    if (const DWORD last = ulGetLastError()) UCException(static_cast<int>(last), UC_ALERT_SYSTEM_ERROR).doAlert(mainWindow());
  }
}

// A null variant counts as no brush, since dynamic_cast of a null pointer gives null.
bool isBrushVariant(CToolParam *variant) { return dynamic_cast<CBrushToolParam *>(variant) != nullptr; }

bool supportsVariants(CToolParam *variant) { return variant && variant->HasVariantData(); }

// Popups whose focus a rebuild would take away with their panes.
bool focusInListPopup() {
  HWND focus = GetFocus();
  char name[64] = "";
  if (!focus || !GetClassNameA(focus, name, sizeof name)) return false;
  for (const char *c : {"CPopupSlider", "CWToolListPopup", "CWFixedPatternListPopup", "CWBrushPatternListPopup"})
    if (strcasecmp(name, c) == 0) return true;
  return false;
}

void fire(int event, CToolParam *param) {
  if (CBaseApp *app = GetApp()) app->FireEvent(event, 0, param, nullptr);
}

}  // namespace

// ---- CToolOptionMenuMap

CToolOptionMenuMap::CToolOptionMenuMap() {
  // One menu entry in menu order; an id of 0 makes a separator. BuildOptionMenu finds entries by
  // id, so their position may change without touching it.
  struct Row {
    int32_t id, text, tip, reason;
    const char *name;
  };
  static const Row rows[] = {
      {41500, 31040, 51600, 56600, "TOOLOPTION_TAB_VIEW"},
      {41501, 31041, 51601, 56601, "TOOLOPTION_LIST_VIEW"},
      {0, 0, 0, 0, nullptr},
      {41502, 31042, 51602, 56602, "TOOLOPTION_STROKE_VIEW"},
      {0, 0, 0, 0, nullptr},
      {41503, 31043, 51603, 56603, "TOOLOPTION_VARIANT_NEW"},
      {41504, 31044, 51604, 56604, "TOOLOPTION_VARIANT_CHANGE"},
      {41505, 31045, 51605, 56605, "TOOLOPTION_VARIANT_DELETE"},
      {0, 0, 0, 0, nullptr},
      {41506, 31046, 51606, 56606, "TOOLOPTION_VARIANT_REGIST"},
      {41507, 31047, 51607, 56607, "TOOLOPTION_VARIANT_RESET"},
      {0, 0, 0, 0, nullptr},
      {41511, 31086, 51611, 56611, "TOOLOPTION_VARIANT_IMPORT"},
      {41510, 31085, 51610, 56610, "TOOLOPTION_VARIANT_EXPORT"},
      {41512, 31087, 51612, 56612, "TOOLOPTION_VARIANT_EXPORT_ALL"},
      {0, 0, 0, 0, nullptr},
      {41508, 31048, 51608, 56608, "TOOLOPTION_PREF_TOOL"},
      {41509, 31049, 51609, 56609, "TOOLOPTION_PREF_CURSOR"},
  };
  m_root = new CMenuItem;
  for (const Row &r : rows) {
    if (!r.id)
      m_root->AddItem(CMenuItem::SEPARATOR, nullptr, 0, 0);
    else
      m_root->AddItem(CMenuItem::COMMAND, nullptr, r.id, r.text, r.tip, r.reason, r.name);
  }
}

CToolOptionMenuMap::~CToolOptionMenuMap() { delete m_root; }

// ---- CWToolListPopup

CWToolListPopup::CWToolListPopup(int listKind) {
  // ShowVariantList passes 3 for a brush and 0 for other tools. The brush list gets the offer
  // options here and, as 3 & 2 is not 0, the additional view button below.
  m_list.m_options = listKind == 3 ? TOOLLIST_OFFER_KINDS | TOOLLIST_OFFER_STROKE : 0;
  std::vector<LISTPOPUP_VIEWBUTTON> views = LayerPopupViewButtons();
  if (listKind & 2) views.push_back({45107, 20181, 31030, 4096});
  SetViewButtons(views, 104);
  m_focusFirst = 0;
}

void CWToolListPopup::SetTools(const CToolParamGroup &group) { m_list.SetTools(group); }

void CWToolListPopup::SetModes(int viewMode, int viewModeEx, int sortMode) {
  m_list.SetViewMode(viewMode, 0);
  m_list.SetDisplayKind(viewModeEx, 0);
  m_list.SetSortMode(sortMode, 0);
}

// Only notes the choice; the switch to it is made by OnVariantListClosed.
int CWToolListPopup::TakeChoice(int index) {
  m_chosen = m_list.GetItem(index).param;
  return 1;
}

// ---- CToolOptionPalette

CPageWindow *ToolOptionPageWindow() {
  // Without the palette the page in front is the answer. With it, that page must also be the one
  // the palette shows, as RefreshPanes noted it, so the result can be null although a page is in
  // front.
  CPageWindow *front = GetActivePageWindow();
  CBaseApp *app = GetApp();
  auto *palette = app ? dynamic_cast<CToolOptionPalette *>(app->FindPalette(PALETTE_TOOLOPTION)) : nullptr;
  if (!palette) return front;
  return palette->ShowsPage(front) ? front : nullptr;
}

CTool *ToolOfVariant(CToolManager *tools, CToolParam *variant) {
  CToolParamGroup *group = tools && variant ? tools->FindToolParamGroup(variant->GetKindInfo()->id) : nullptr;
  return group ? group->m_owner : nullptr;
}

CToolOptionPalette::CToolOptionPalette() : CPaneContainerPalette(PALETTE_TOOLOPTION, "ToolOptionPalette") {
  // The default mode comes before LoadSettings, which may replace it with the stored one; the
  // other way round the stored mode would be lost.
  m_container.SetViewMode(2);
  LoadSettings();
  if (CBaseApp *app = GetApp()) {
    app->AddCommandHandler(this);
    app->AddEventHandler(this);
  }
}

SIZE CToolOptionPalette::GetPreferredSize() const {
  // A fixed answer cut the panes off where the palette is placed, and their next layout grew it over its
  // neighbours.
  if (m_container.GetPaneCount() > 0) return CPaneContainerPalette::GetPreferredSize();
  return SIZE{200, 240};
}

CToolOptionPalette::~CToolOptionPalette() {
  SaveSettings();
  delete m_variantList;
  // Cleared at once, because DefProc and IsVariantListShown test this pointer and messages can
  // still arrive until the window is gone.
  m_variantList = nullptr;
  DeletePatternLists();
  if (CBaseApp *app = GetApp()) {
    app->RemoveEventHandler(this);
    app->RemoveCommandHandler(this);
  }
  // Here, so that this palette's own clean-up runs with the window.
  if (m_hWnd && IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

CToolManager *CToolOptionPalette::Tools() const {
  CBaseApp *app = GetApp();
  return app ? app->GetToolManager() : nullptr;
}

CTool *CToolOptionPalette::CurrentTool() const {
  CToolManager *tools = Tools();
  return tools ? tools->GetCurrentTool() : nullptr;
}

CToolParam *CToolOptionPalette::CurrentVariant() const {
  CTool *tool = CurrentTool();
  // Tools() needs no test of its own here: CurrentTool finds a tool only through an existing
  // manager.
  return tool ? Tools()->GetCurrentParam(tool->GetKindId()) : nullptr;
}

void CToolOptionPalette::ResetControls() {
  CPaneContainerPalette::ResetControls();
  RebuildPanes();
}

int CToolOptionPalette::GetActiveTabIndex() {
  CTool *tool = CurrentTool();
  return tool ? tool->GetActivePane() : -1;
}

void CToolOptionPalette::SetActiveTabIndex(int index) {
  if (CTool *tool = CurrentTool()) tool->SetActivePane(index);
}

UCTArray<PANEVIEWSTATE> *CToolOptionPalette::GetPaneViewStates() {
  CTool *tool = CurrentTool();
  return tool ? &tool->GetPaneStates() : nullptr;
}

int CToolOptionPalette::SetViewMode(int mode) {
  if (!CPaneContainerPalette::SetViewMode(mode)) return 0;
  // The mode decides which panes are wanted, as RebuildPanes filters them by a style bit, so a new
  // layout of the present panes would not do.
  if (m_hWnd) RebuildPanes();
  return 1;
}

void CToolOptionPalette::LoadSettings() {
  UCRegKey key;
  // When the key cannot be opened, the defaults stay in force.
  if (!OpenSettingsKey(key, UCRegKey::kRead)) return;
  m_container.LoadViewMode(key);
  key.GetValue(m_parameterPreview, "ParameterPreview");
  ReadListSettings(key, "Tool", m_toolList);
  ReadListSettings(key, "BrushTool", m_brushToolList);
}

void CToolOptionPalette::SaveSettings() {
  try {
    UCRegKey key;
    if (!OpenSettingsKey(key, UCRegKey::kWrite)) return;
    m_container.SaveViewMode(key);
    key.SetValue(m_parameterPreview, "ParameterPreview");
    WriteListSettings(key, "Tool", m_toolList);
    WriteListSettings(key, "BrushTool", m_brushToolList);
    WriteListSettingsShort(key, "BrushPattern", m_patternList);
  } catch (const UCException &) {
    // settings that cannot be written cost the next start its view mode only
  }
}

// Fits the panes to the current tool and view mode. Panes are matched by kind, not by tool, so one
// made for an earlier tool can serve the next; those left over are hidden but kept for later.
// Before the window exists this does nothing, and ResetControls calls it again.
void CToolOptionPalette::RebuildPanes() {
  if (!m_hWnd) return;
  if (focusInListPopup()) {
    if (HWND main = mainWindow()) ::SetFocus(main);
  }
  m_container.DetachAllPanes();
  // Cleared for all before the loop below, because the mark also keeps one pane from serving two
  // entries of the same kind in the same pass.
  for (int i = 0; i < m_created.GetSize(); ++i) m_created[i].used = 0;

  CTool *tool = CurrentTool();
  CToolParam *variant = CurrentVariant();
  // The defaults are filled in only while the tool has no pane states, so states it already holds
  // survive a switch to another tool and back.
  if (tool && variant && tool->GetPaneStates().GetSize() == 0) variant->GetDefaultPanes(tool->GetPaneStates());
  // View mode 0 takes panes with style bit 1, the other modes those with bit 2; a style of 3
  // appears in both.
  const uint16_t modeBit = m_container.GetViewMode() == 0 ? 1 : 2;
  const int count = variant ? variant->GetPaneCount() : 0;
  for (int i = 0; i < count; ++i) {
    PANEINFO info{};
    // A skipped entry still counts in i, so the index given to AttachPane and CreatePane is the
    // variant's own, not the place in the container: if entry 0 is left out, entry 1 is the
    // container's first pane but is still attached as 1.
    if (!variant->GetPaneInfo(info, i) || !(info.style & modeBit)) continue;
    CWPaneViewDlg *pane = nullptr;
    for (int k = 0; k < m_created.GetSize() && !pane; ++k) {
      CREATED_TOOL_OPTION &c = m_created[k];
      if (c.kind != info.kind || c.used) continue;
      c.used = 1;
      pane = c.pane;
      // A reused pane was made or last attached for an earlier rebuild, so it must be tied to the
      // present variant before it is updated.
      variant->AttachPane(pane, i);
    }
    if (!pane) {
      UCWindow *made = variant->CreatePane(this, i);
      pane = dynamic_cast<CWPaneViewDlg *>(made);
      // Only a CWPaneViewDlg can be laid out and kept in m_created. Another window is destroyed on
      // the spot, as nothing else would hold it, and the entry is passed over, as it is when
      // nothing was created.
      if (!pane) {
        if (made) {
          made->Destroy();
          delete made;
        }
        continue;
      }
      m_created.Add(CREATED_TOOL_OPTION{pane, info.kind, 1});
    }
    m_container.AddPane(pane, info);
  }
  for (int i = 0; i < m_created.GetSize(); ++i) m_created[i].pane->ShowPane(m_created[i].used);
  RefreshPanes();
  ApplyLayout();
  UpdateTitle();
  Update(0, nullptr);
}

void CToolOptionPalette::RefreshPanes() {
  // The panes read the page in front as they update: that is the page they act on.
  NoteShownPage(GetActivePageWindow());
  // A counter rather than a flag, so that a refresh started from within another does not end the
  // outer one's state early.
  ++m_refreshing;
  for (int i = 0; i < m_container.GetPaneCount(); ++i)
    if (CWPaneViewDlg *pane = m_container.GetPaneView(i)) pane->UpdatePane();
  --m_refreshing;
}

void CToolOptionPalette::EnablePane(uint32_t kind, int enable) {
  for (int i = 0; i < m_container.GetPaneCount(); ++i) {
    const CPaneContainer::PANEINFO &p = m_container.GetPane(i);
    // The loop goes on after a match, so several panes of the same kind are all switched.
    if (p.desc.kind != kind || !p.view) continue;
    ::EnableWindow(*p.view, enable ? TRUE : FALSE);
    // Disabling the pane's window blocks input to its children but does not change how they look,
    // so they are switched as well.
    p.view->EnableChildren(enable);
  }
}

void CToolOptionPalette::UpdateTitle() {
  if (!m_hWnd) return;
  UCString title, suffix;
  if (CTool *tool = CurrentTool()) {
    title.LoadStringA(static_cast<unsigned>(tool->GetNameId()));
    title += " ";
  }
  // The tool's name and a space come before this text; without a current tool it stands alone.
  suffix.LoadStringA(15500);
  title += suffix;
  ::SetWindowTextA(m_hWnd, title);
}

void CToolOptionPalette::OnEvent(int type, intptr_t, void *pointer) {
  switch (type) {
    // Another page leaves the choice of panes as it is, so updating them is enough.
    case kActivePageChanged:
      RefreshPanes();
      return;
    case kPreferencesChanged:
    case TOOLEVENT_TOOL_CHANGED:
      RebuildPanes();
      return;
    case TOOLEVENT_PARAM_CHANGED: {
      auto *variant = static_cast<CToolParam *>(pointer);
      // The panes show the current tool's variant; another tool's variant has none of them.
      if (variant && variant == CurrentVariant()) {
        // A local list, so the tool's own pane states stay as they are. Its entry i supplies the
        // kind to look for and the index under which the matching pane is attached.
        UCTArray<PANEVIEWSTATE> states;
        variant->GetDefaultPanes(states);
        for (int i = 0; i < states.GetSize(); ++i)
          for (int k = 0; k < m_container.GetPaneCount(); ++k)
            if (m_container.GetPane(k).desc.kind == states[i].kind)
              variant->AttachPane(m_container.GetPaneView(k), i);
      }
      RefreshPanes();
      return;
    }
    default: return;
  }
}

// ---- commands

int CToolOptionPalette::GetCommandState(int commandId) {
  CToolManager *tools = Tools();
  switch (commandId) {
    case TOOLOPTION_TOGGLE_VIEW:
    case TOOLOPTION_REGISTER_CURRENT:
    case TOOLOPTION_RESET_CURRENT:
    case TOOLOPTION_NEXT_VARIANT:
    case TOOLOPTION_PREVIOUS_VARIANT: {
      CTool *tool = CurrentTool();
      // These commands act on the current tool, so they are off without one and as long as it is
      // not idle.
      return tool && tool->IsIdle() ? APPCMD_ENABLED : APPCMD_DISABLED;
    }
    default: break;
  }
  // The same order as in DoCommand: the palette's own commands, the variant commands, then the
  // tool manager's. Keep the two in step, or a command is enabled by one handler and carried out
  // by another.
  const int state = GetToolVariantCommandState(tools, commandId);
  if (state != APPCMD_NOTHANDLED) return state;
  return tools ? tools->GetToolCommandState(commandId) : APPCMD_DISABLED;
}

int CToolOptionPalette::StepVariant(int step) {
  // An open variant list blocks stepping, but the answer is still 1: the command counts as
  // handled.
  if (IsVariantListShown()) return 1;
  CTool *tool = CurrentTool();
  CToolParamGroup *group = tool ? Tools()->FindToolParamGroup(tool->GetKindId()) : nullptr;
  if (!group || group->GetCount() == 0) return 1;
  const int n = group->GetCount();
  const int at = group->IndexOf(group->GetCurrent());
  // Adding n keeps the sum from going negative, since % keeps the sign: with four variants, a step
  // back from 0 gives (0 - 1 + 4) % 4 = 3. A current variant missing from the group counts as
  // place 0, so a step forward goes to 1 if the group has more than one.
  const int next = ((at < 0 ? 0 : at) + step + n) % n;
  if (next != at) Tools()->SelectToolParam(group->GetAt(next));
  return 1;
}

int CToolOptionPalette::DoCommand(int commandId) {
  CToolManager *tools = Tools();
  if (!tools) return 0;
  switch (commandId) {
    case TOOLOPTION_TOGGLE_VIEW:
      // List view (1) goes to tabs (2); any other mode goes to the list.
      SetViewMode(GetViewMode() == 1 ? 2 : 1);
      return 1;
    case TOOLOPTION_REGISTER_CURRENT:
      if (CToolParam *variant = CurrentVariant(); variant && variant->GetVariant()) RegisterVariantInitial(variant);
      return 1;
    case TOOLOPTION_RESET_CURRENT:
      // The event below asks for the current variant again, so that it carries the one in force
      // after the reset.
      if (CToolParam *variant = CurrentVariant(); variant && ResetVariant(*tools, variant))
        fire(TOOL_EVENT_PARAM_CHANGED, CurrentVariant());
      return 1;
    case TOOLOPTION_NEXT_VARIANT: return StepVariant(1);
    case TOOLOPTION_PREVIOUS_VARIANT: return StepVariant(-1);
    default: break;
  }
  // The state query serves as the test for a variant command: a disabled one also goes to that
  // handler and not on to the tool manager.
  if (GetToolVariantCommandState(tools, commandId) != APPCMD_NOTHANDLED) return DoToolVariantCommand(tools, commandId);
  return tools->DoToolCommand(commandId);
}

// ---- menus

int CToolOptionPalette::BuildOptionMenu(CMenu &menu, CToolParam *variant) {
  CToolOptionMenuMap map;
  if (!menu.CreateFromMenuMap(map)) return 0;
  menu.EnableMenu(1);
  CTool *tool = ToolOfVariant(Tools(), variant);
  // The cursor entry needs a tool with a cursor group, so it also goes when the variant has no
  // tool.
  if (!tool || GetToolCursorGroup(tool->GetKindId()) == -1) menu.RemoveMenuItem(TOOLOPTION_PREF_CURSOR, 1);
  if (!supportsVariants(variant)) {
    for (int id : {TOOLOPTION_VARIANT_EXPORT, TOOLOPTION_VARIANT_IMPORT, TOOLOPTION_VARIANT_RESET,
                   TOOLOPTION_VARIANT_REGIST, TOOLOPTION_VARIANT_DELETE, TOOLOPTION_VARIANT_CHANGE,
                   TOOLOPTION_VARIANT_NEW})
      menu.RemoveMenuItem(static_cast<unsigned>(id), 1);
  }
  if (isBrushVariant(variant))
    menu.CheckMenuItem(TOOLOPTION_STROKE_VIEW, 1, m_parameterPreview ? 1 : 0);
  else
    menu.RemoveMenuItem(TOOLOPTION_STROKE_VIEW, 1);
  if (variant && variant->GetPaneCount() > 2) {
    menu.CheckMenuItem(TOOLOPTION_LIST_VIEW, 1, GetViewMode() == 1 ? 1 : 0);
    menu.CheckMenuItem(TOOLOPTION_TAB_VIEW, 1, GetViewMode() == 2 ? 1 : 0);
  } else {
    menu.RemoveMenuItem(TOOLOPTION_LIST_VIEW, 1);
    menu.RemoveMenuItem(TOOLOPTION_TAB_VIEW, 1);
  }
  // The separators of the groups that went go with them: removing them by position would take a
  // command instead once an earlier group is gone.
  const auto separatorAt = [&menu](int i) {
    return (::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) != 0;
  };
  // After a removal i stays, because the next entry has moved into its place. A separator goes
  // when it is first or follows another: with S for a separator, S A S S B becomes A S B.
  for (int i = 0; i < static_cast<int>(menu.GetMenuItemCount());) {
    if (separatorAt(i) && (i == 0 || separatorAt(i - 1)))
      menu.RemoveMenuItem(static_cast<unsigned>(i), 0);
    else
      ++i;
  }
  // The pass above looks backwards only and so leaves a separator at the very end, as in A S B S;
  // this one takes it off.
  for (int n = static_cast<int>(menu.GetMenuItemCount()); n > 0 && separatorAt(n - 1); --n)
    menu.RemoveMenuItem(static_cast<unsigned>(n - 1), 0);
  return 1;
}

int CToolOptionPalette::ShowOptionMenu(CToolParam *variant, int x, int y, HWND, int) {
  CMenu menu;
  if (!BuildOptionMenu(menu, variant)) return 0;
  // The command is not carried out here: the menu's answer is handed back, and DoMenuCommand takes
  // the id together with the variant.
  return menu.TrackPopupMenu(POINT{x, y}, m_hWnd, 0, 1, 0);
}

int CToolOptionPalette::DoMenuCommand(CToolParam *variant, int commandId) {
  CToolManager *tools = Tools();
  CBaseApp *app = GetApp();
  switch (commandId) {
    case TOOLOPTION_TAB_VIEW: SetViewMode(2); return 1;
    case TOOLOPTION_LIST_VIEW: SetViewMode(1); return 1;
    case TOOLOPTION_STROKE_VIEW:
      m_parameterPreview = m_parameterPreview ? 0 : 1;
      RebuildPanes();
      return 1;
    case TOOLOPTION_PREF_TOOL:
      if (app) app->ShowPreferenceDialog(10, 0);
      return 1;
    case TOOLOPTION_PREF_CURSOR:
      if (app) app->ShowPreferenceDialog(5, 0);
      return 1;
    default: break;
  }
  // The commands above work without a variant. This switch lets through just those that need one,
  // so an unknown id answers 0 before any variant is looked at.
  switch (commandId) {
    case TOOLOPTION_VARIANT_NEW:
    case TOOLOPTION_VARIANT_CHANGE:
    case TOOLOPTION_VARIANT_DELETE:
    case TOOLOPTION_VARIANT_REGIST:
    case TOOLOPTION_VARIANT_RESET:
    case TOOLOPTION_VARIANT_EXPORT:
    case TOOLOPTION_VARIANT_IMPORT:
    case TOOLOPTION_VARIANT_EXPORT_ALL: break;
    default: return 0;
  }
  if (!tools || !variant || !variant->GetVariant()) return 0;
  return RunToolVariantCommand(tools, variant, commandId);
}

CTool *CToolOptionPalette::ShowToolMenu(CToolParam *variant, int x, int y, HWND, int) {
  CToolManager *tools = Tools();
  CTool *own = ToolOfVariant(tools, variant);
  if (!tools || !own) return nullptr;
  UCMenu menu;
  if (!menu.CreatePopupMenu(1)) return nullptr;
  // An entry's id is TOOLMENU_FIRST_ID plus its place in this list, so the answer leads back to
  // the tool by subtraction: the third tool has the first id + 2. An answer outside the list
  // selects nothing.
  std::vector<CTool *> listed;
  for (int g = 0; g < tools->GetGroupCount(); ++g) {
    CToolGroup *group = tools->GetGroup(g);
    for (int i = 0; i < group->GetCount(); ++i) {
      CTool *tool = group->GetAt(i);
      if (tool->GetKindInfo().group != own->GetKindInfo().group) continue;
      // Tools whose current parameter has no variant data are not offered.
      if (!supportsVariants(tools->GetCurrentParam(tool->GetKindId()))) continue;
      UCString text;
      text.LoadStringA(static_cast<unsigned>(tool->GetNameId()));
      const unsigned id = TOOLMENU_FIRST_ID + static_cast<unsigned>(listed.size());
      ::AppendMenuA(menu, MF_STRING | (tool == own ? MF_CHECKED : 0u), id, text);
      listed.push_back(tool);
    }
  }
  const int chosen = menu.TrackPopupMenu(POINT{x, y}, m_hWnd, 0, 1, 0) - TOOLMENU_FIRST_ID;
  if (chosen < 0 || chosen >= static_cast<int>(listed.size())) return nullptr;
  CTool *tool = listed[static_cast<size_t>(chosen)];
  tools->SelectTool(tool);
  return tool;
}

int CToolOptionPalette::ShowVariantList(HWND, int x, int y, CToolParam *variant) {
  try {
    // The last popup was kept because OnVariantListClosed reads its choice and size from it. Its
    // pointer is cleared before anything can fail or return, so no deleted popup stays in the
    // member.
    delete m_variantList;
    m_variantList = nullptr;
    CToolManager *tools = Tools();
    CTool *tool = ToolOfVariant(tools, variant);
    CToolParamGroup *group = tool ? tools->FindToolParamGroup(tool->GetKindId()) : nullptr;
    if (!group) return 0;
    const bool brush = isBrushVariant(variant);
    auto popup = std::make_unique<CWToolListPopup>(brush ? 3 : 0);
    popup->SetTools(*group);
    const TOOLLISTSETTINGS &s = brush ? m_brushToolList : m_toolList;
    popup->SetModes(s.viewMode, s.viewModeEx, s.sortMode);
    popup->SetSize(s.width, s.height);
    // Until here the unique_ptr frees the popup if a step throws. The member takes it before
    // ShowAt, because DefProc knows the popup's messages by comparing with m_variantList.
    m_variantList = popup.release();
    m_variantList->ShowAt(m_hWnd, x, y);
    return 1;
  } catch (...) {
    showFailure();
  }
  return 0;
}

int CToolOptionPalette::IsVariantListShown() const { return m_variantList && m_variantList->IsShown(); }

int CToolOptionPalette::OnVariantListClosed() {
  try {
    CToolParam *chosen = m_variantList ? m_variantList->GetChosen() : nullptr;
    // Without a choice the size and modes of the popup are not stored either.
    if (!chosen) return 0;
    // The chosen variant picks between the two sets of settings, by the same brush test with which
    // ShowVariantList picked the set it applied.
    TOOLLISTSETTINGS &s = isBrushVariant(chosen) ? m_brushToolList : m_toolList;
    s.viewMode = m_variantList->GetViewMode();
    s.viewModeEx = m_variantList->GetViewModeEx();
    s.sortMode = m_variantList->GetSortMode();
    const SIZE size = m_variantList->GetSize();
    s.width = size.cx;
    s.height = size.cy;
    if (CToolManager *tools = Tools()) tools->SelectToolParam(chosen);
    return 1;
  } catch (...) {
    showFailure();
  }
  return 0;
}

void CToolOptionPalette::DeletePatternLists() {
  delete m_fixedPatterns;
  m_fixedPatterns = nullptr;
  delete m_brushPatterns;
  m_brushPatterns = nullptr;
}

int CToolOptionPalette::ShowPatternList(HWND, int x, int y, CBrushShapeParam *shape, int fixed) {
  try {
    // Both lists go before either is made, so the two never stand side by side. As this comes
    // before the test of the shape, a call with a null shape still takes down an open list.
    DeletePatternLists();
    if (!shape) return 0;
    if (fixed) {
      auto popup = std::make_unique<CWFixedPatternListPopup>();
      popup->GetList().ResetPatternSet();
      popup->SetShape(shape);
      popup->GetList().SetViewMode(33, 0);
      m_fixedPatterns = popup.release();
      m_fixedPatterns->ShowAt(m_hWnd, x, y);
      return 1;
    }
    // The user's folder comes before the installed one; a folder that cannot be had is left out.
    CPatternFilePathArray folders;
    UCFilePath user, installed;
    const bool hasUser = GetUserBrushPatternFolder(user);
    if (hasUser) folders.AddPath(user);
    if (GetInstalledBrushPatternFolder(installed)) folders.AddPath(installed);
    auto popup = std::make_unique<CWBrushPatternListPopup>(folders);
    PATTERNFILEINFO current;
    current.kind = shape->m_headType;
    PATTERNSETFILEINFO set;
    CBrushPatternParam *pattern = shape->GetPatternParam();
    // Head type 3 takes the name and path of the pattern's first document; the other types have no
    // file and get the name of the type instead.
    if (shape->m_headType == 3 && pattern) {
      if (CBrushPattern *document = pattern->GetAt(0)) {
        current.name = document->GetName();
        current.path = document->GetFilePath();
      }
      popup->SetPatternMode(pattern->m_fromSet);
      // When the pattern gives no set of its own, the first one in the user's folder stands in. If
      // that finds none either, an empty path leads to ResetPatternSet below.
      if (!pattern->GetSetFullPath(set.path, set.installed)) {
        std::vector<PATTERNSETFILEINFO> sets;
        if (hasUser) EnumPatternSetFolder(user, sets);
        if (!sets.empty()) set = sets.front();
      }
    } else {
      LoadBrushHeadTypeName(current.name, shape->m_headType);
    }
    CWThumbnailListCtrl<CBrushPatternListCtrl> &list = popup->GetList();
    list.SetSelectionHint(current);
    popup->SetCurrentPattern(current);
    if (set.path.IsEmpty())
      list.ResetPatternSet();
    else
      list.SetPatternSet(&set);
    popup->SetShape(shape);
    popup->SetModes(m_patternList.viewMode, m_patternList.sortMode);
    list.SetViewMode(33, 0);
    popup->SetSize(m_patternList.width, m_patternList.height);
    m_brushPatterns = popup.release();
    m_brushPatterns->ShowAt(m_hWnd, x, y);
    return 1;
  } catch (...) {
    showFailure();
  }
  return 0;
}

int CToolOptionPalette::IsPatternListShown() const {
  if (m_fixedPatterns && m_fixedPatterns->IsShown()) return 1;
  return m_brushPatterns && m_brushPatterns->IsShown() ? 1 : 0;
}

int CToolOptionPalette::OnPatternListClosed(int fixed) {
  CWPatternListPopup *popup = GetPatternList(fixed);
  if (!popup) return 0;
  // Stored before the choice is looked at, so size and modes are kept even if nothing was chosen.
  // The fixed list is left out, since ShowPatternList gives it no stored size or sort mode.
  if (!fixed) {
    const SIZE size = popup->GetSize();
    m_patternList.width = size.cx;
    m_patternList.height = size.cy;
    m_patternList.viewMode = popup->GetViewMode();
    m_patternList.sortMode = popup->GetSortMode();
  }
  PATTERNFILEINFO chosen;
  CBrushShapeParam *shape = popup->GetShape();
  if (!popup->GetChosen(chosen) || !shape) return 0;
  int changed = 0;
  if (shape->m_headType != chosen.kind) {
    shape->m_headType = chosen.kind;
    // With the head type unchanged, type 2 counts as changed if its list was edited; for type 3
    // the result of SetPatternFile below decides.
    changed = 1;
  } else if (chosen.kind == 2 && popup->IsListEdited()) {
    changed = 1;
  }
  if (CBrushPatternParam *pattern = shape->GetPatternParam()) {
    pattern->m_fromSet = fixed ? 0 : popup->GetPatternMode();
    if (chosen.kind == 3) {
      PATTERNSETFILEINFO set;
      popup->GetList().GetPatternSet(set);
      auto *custom = dynamic_cast<CCustombrushToolParam *>(CurrentVariant());
      // The popup still holds the shape it was opened for. Files are set only if that is the shape
      // of the custom brush current now.
      if (custom && &custom->m_shape == shape) {
        const UCFilePath none;
        // A single pattern remembers its set's path and loads the chosen file; in set mode the
        // path of the set itself is given as the pattern file.
        if (!pattern->m_fromSet) {
          pattern->SetSetPath(set.path);
          if (shape->SetPatternFile(chosen.path, 0, none)) changed = 1;
        } else if (shape->SetPatternFile(set.path, 0, none)) {
          changed = 1;
        }
      }
    } else {
      // The other head types use no pattern file, so the paths of an earlier one are cleared.
      pattern->m_setPath = "";
      pattern->m_sourceName = "";
    }
  }
  // Sent once, after the shape has all its new values, so that a handler reading it finds them
  // complete.
  if (changed)
    if (CBaseApp *app = GetApp()) app->FireEvent(6, 7, nullptr, nullptr);
  return 1;
}

int CToolOptionPalette::DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  if (msg == WM_COMMAND && HIWORD(wParam) == LISTPOPUP_CHOSEN) {
    // The popups send the same notification code; the window handle in lParam tells which one it
    // came from.
    const HWND from = reinterpret_cast<HWND>(lParam);
    for (int fixed : {1, 0}) {
      CWPatternListPopup *popup = GetPatternList(fixed);
      if (!popup || from != static_cast<HWND>(*popup)) continue;
      // OnPatternListClosed, unlike OnVariantListClosed, catches nothing itself, and an exception
      // must not leave the window procedure through the system's message dispatch.
      try {
        OnPatternListClosed(fixed);
      } catch (...) {
        showFailure();
      }
      result = 0;
      return 1;
    }
  }
  if (msg == WM_COMMAND && HIWORD(wParam) == LISTPOPUP_CHOSEN && m_variantList &&
      reinterpret_cast<HWND>(lParam) == static_cast<HWND>(*m_variantList)) {
    OnVariantListClosed();
    result = 0;
    return 1;
  }
  return 0;
}

BOOL CToolOptionPalette::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                              DWORD map) {
  // The panes decide the palette's size; the user only moves it.
  if (msg == WM_NCHITTEST && hwnd == m_hWnd) {
    result = ::DefWindowProcA(hwnd, msg, wParam, lParam);
    // HTLEFT to HTBOTTOMRIGHT (10 to 17) are the eight sizing edges and corners. HTBORDER (18)
    // stands for a border that cannot be dragged, so sizing stops there, while the caption keeps
    // its answer and still moves the window.
    if (result >= HTLEFT && result <= HTBOTTOMRIGHT) result = HTBORDER;
    return TRUE;
  }
  return CPaneContainerPalette::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

void CToolOptionPalette::OnDestroy() {
  // The panes in use go with the container; the ones kept for other tools go here.
  for (int i = 0; i < m_created.GetSize(); ++i) {
    CREATED_TOOL_OPTION &c = m_created[i];
    // The mark tells who deletes the pane: one in use is the container's, and deleting it here as
    // well would free it twice.
    if (c.used) continue;
    c.pane->Destroy();
    delete c.pane;
  }
  // Emptied before the base class takes down the container, so that no entry is left pointing to a
  // deleted pane.
  m_created.SetSize(0);
  CPaneContainerPalette::OnDestroy();
}
