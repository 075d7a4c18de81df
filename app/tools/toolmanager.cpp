/*
 * Holds the tools in ordered groups and their presets in separate parameter groups, and decides
 * which tool is current and which preset it uses. The current tool is the selected entry of the
 * group at m_currentGroup; a switch while the program runs goes through SelectTool, which
 * deactivates the old tool, activates the new one and broadcasts the change. Tools have to be
 * added before LoadAll, which reads the preset files, gives a default to each tool without one and
 * then restores the saved selection. Key presses end in SelectTool as well, while the transform
 * and guide tools run beside the groups. The destructor stores the state before it frees presets
 * and tools.
 */
#include "app/tools/toolmanager.h"

#include <cstdio>
#include <utility>
#include <string>

#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "app/tools/brushtrackingmng.h"
#include "app/view/pageview.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagewindow.h"
#include "app/windows/palettewindow.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/file/ucfindfile.h"
#include "common/fileop/ucfileop.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvmain.h"
#include "platform/win/windows.h"

namespace {

// While overridden is 0, the other two fields are ignored and the answers come from the
// application's user environment.
struct Startup {
  int overridden = 0;
  UCFilePath factory;
  int firstRun = 0;
};
Startup &startup() {
  static Startup s;
  return s;
}

void factoryFolder(UCFilePath &out) {
  if (startup().overridden) {
    out = startup().factory;
    return;
  }
  // Without an application or environment the path stays empty, which LoadAll takes as nothing to
  // copy.
  out.Empty();
  CBaseApp *app = GetApp();
  if (app && app->GetUserEnvironment()) app->GetUserEnvironment()->GetSystemDataPath(out, UE_TOOL);
}

int isFirstRun() {
  if (startup().overridden) return startup().firstRun;
  CBaseApp *app = GetApp();
  return app && app->GetUserEnvironment() && app->GetUserEnvironment()->GetResetChoice(0);
}

// Returns null when no page window is active or when its view is of another class, so callers have
// to check the result.
CPageView *activePageView() {
  CPageWindow *window = GetActivePageWindow();
  CBaseWindow *view = window ? static_cast<CBaseWindow *>(window->GetPageView()) : nullptr;
  return view ? dynamic_cast<CPageView *>(view) : nullptr;
}

// A list popup of the tool option palette (presets, patterns) is a top-level window it owns.
BOOL findOwnedPopup(HWND window, LPARAM lParam) {
  // The parameter carries a pair: the owner to look for, and the flag to set once a visible popup
  // of that owner turns up. Returning FALSE ends the enumeration at the first match.
  auto *found = reinterpret_cast<std::pair<HWND, bool> *>(lParam);
  if (GetWindow(window, GW_OWNER) == found->first && IsWindowVisible(window) &&
      (GetWindowLongA(window, GWL_STYLE) & WS_POPUP)) {
    found->second = true;
    return FALSE;
  }
  return TRUE;
}

// While such a popup is open, the key functions below answer 0 and switch no tool.
bool toolOptionPopupOpen() {
  CBaseApp *app = GetApp();
  CPaletteWindow *palette = app ? app->FindPalette(PALETTE_TOOLOPTION) : nullptr;
  if (!palette || !palette->IsValid()) return false;
  std::pair<HWND, bool> found{static_cast<HWND>(*palette), false};
  // The call returns only after the enumeration is over, so passing the address of a local is
  // sound.
  EnumThreadWindows(GetWindowThreadProcessId(*palette, nullptr), findOwnedPopup, reinterpret_cast<LPARAM>(&found));
  return found.second;
}

CAppPreference *preferences() { return GetApp() ? GetApp()->GetPreferences() : nullptr; }

UCString toolDisplayName(CTool *tool) {
  UCString name;
  if (tool && tool->GetNameID()) name.LoadStringA(static_cast<unsigned>(tool->GetNameID()));
  return name;
}

// Copies every visible entry of the factory folder into the user's folder.
void copyFactory(const UCFilePath &from, const UCFilePath &to) {
  UCFileOperation::CreateFolder2(to);
  UCFindFile find;
  for (int more = find.First(from); more; more = find.Next()) {
    if (find.IsHidden() || find.IsParentFolder()) continue;
    UCString name;
    find.GetName(name);
    if (name == "." || name == "..") continue;
    UCFilePath source = from, target = to;
    source.CatSubPath(name);
    target.CatSubPath(name);
    // A folder is copied by naming the parent it goes into, a file by its full target path.
    if (find.IsFolder())
      UCFileOperation::CopyFolder(to, source, 0);
    else
      UCFileOperation::CopyFileA(target, source, 0);
  }
  find.Close();
}

UCFilePath twin(const UCFilePath &path, const char *extension) {
  UCFilePath out = path;
  out.ChangeExtension(extension);
  return out;
}

}  // namespace

namespace {
// These defaults equal the ones OnToolKey falls back on when there are no preferences: spring mode
// on and 500 ms.
struct KeyModeOverride {
  int set = 0;
  int spring = 1;
  int ms = 500;
};
KeyModeOverride &keyMode() {
  static KeyModeOverride k;
  return k;
}
}  // namespace

void SetToolKeyModeForTests(int on, int spring, int ms) {
  keyMode().set = on;
  keyMode().spring = spring;
  keyMode().ms = ms;
}

// A null factory switches the override off; the first-run value is still stored but no longer
// read.
void SetToolStartupForTests(const UCFilePath *factory, int firstRun) {
  startup().overridden = factory != nullptr;
  startup().factory = factory ? *factory : UCFilePath();
  startup().firstRun = firstRun;
}

int CToolGroup::IndexOf(const CTool *tool) const {
  for (int i = 0; i < GetCount(); ++i)
    if (GetAt(i) == tool) return i;
  return -1;
}

// ---- life cycle

CToolManager::CToolManager() : m_special(new CSpecialTool), m_tracking(new CBrushTrackingMng(this)) {
  // The special tool and the tracking object stay outside m_groups, so FindTool does not see them
  // and the destructor deletes them separately.
  m_special->SetManager(this);
}

CToolManager::~CToolManager() {
  CTool *current = GetCurrentTool();
  // A hidden tool must not be stored as the current one, so the hand tool takes its place before
  // SaveState runs.
  if (current && current->IsHidden())
    if (CTool *hand = FindTool(ToolFourCC("HAND"))) SelectTool(hand);
  // The transform tool still refers to its parameter block, so it is ended, terminated and deleted
  // before the block.
  EndTransformTool();
  if (m_transform) m_transform->Terminate();
  delete m_transform;
  m_transform = nullptr;
  delete m_transformParam;
  m_transformParam = nullptr;
  delete m_tracking;
  delete m_special;
  // The current tool is read again because the switch to the hand tool may have changed it.
  if ((current = GetCurrentTool())) current->Deactivate();
  // An exception leaving a destructor ends the process, so it has to be caught here.
  try {
    SaveState();
  } catch (const UCException &) {
    // nothing to be done about a settings store that cannot be written at exit
  }
  // All blocks are saved and all owners let go of theirs before the first block is deleted, so
  // Terminate finds no tool holding a freed block.
  for (CToolParamGroup *g : m_paramGroups) {
    for (CToolParam *p : g->m_params) p->SaveFile(nullptr);
    if (g->m_owner) g->m_owner->SetParam(nullptr);
  }
  for (CToolParamGroup *g : m_paramGroups) {
    for (CToolParam *p : g->m_params) delete p;
    delete g;
  }
  m_paramGroups.clear();
  for (auto &group : m_groups)
    for (auto &tool : group->Tools()) {
      try {
        tool->Terminate();
      } catch (const UCException &) {
        // one tool's failure must not keep the others from ending
      }
    }
  m_groups.clear();
}

// A tool added this way gets a group of its own. Group numbers follow the order of the calls, and
// the saved state refers to tools by these numbers, so reordering the calls changes what an old
// state selects.
void CToolManager::AddTool(CTool *tool) {
  auto group = std::make_unique<CToolGroup>();
  tool->SetManager(this);
  group->AddTool(tool);
  m_groups.push_back(std::move(group));
}

// The manager takes ownership of the group.
void CToolManager::AddToolGroup(CToolGroup *group) {
  if (!group) return;
  for (int i = 0; i < group->GetCount(); ++i) group->GetAt(i)->SetManager(this);
  m_groups.emplace_back(group);
}

// An index out of range falls back to group 0. The answer is 0 if there is still no current tool,
// for example with no groups at all.
int CToolManager::FinishSetup() {
  if (m_currentGroup < 0 || m_currentGroup >= GetGroupCount()) m_currentGroup = 0;
  return GetCurrentTool() ? 1 : 0;
}

CTool *CToolManager::GetCurrentTool() const {
  if (m_currentGroup < 0 || m_currentGroup >= GetGroupCount()) return nullptr;
  const CToolGroup *group = m_groups[static_cast<size_t>(m_currentGroup)].get();
  const int i = group->GetSelected();
  return i >= 0 && i < group->GetCount() ? group->GetAt(i) : nullptr;
}

CTool *CToolManager::FindTool(uint32_t id) const {
  for (const auto &group : m_groups)
    for (int i = 0; i < group->GetCount(); ++i)
      if (group->GetAt(i)->GetKindId() == id) return group->GetAt(i);
  return nullptr;
}

CTool *CToolManager::GetForcedTool() const {
  if (m_guide) return m_guide;
  return GetTransformTool();
}

// The two outputs are written only when the tool is found.
int CToolManager::Locate(const CTool *tool, int &group, int &index) const {
  for (int g = 0; g < GetGroupCount(); ++g) {
    const int i = m_groups[static_cast<size_t>(g)]->IndexOf(tool);
    if (i >= 0) {
      group = g;
      index = i;
      return 1;
    }
  }
  return 0;
}

// A group has no id of its own; it is known by the kind of its current block or, without one, of
// its first block. An empty group can therefore not be found.
CToolParamGroup *CToolManager::FindToolParamGroup(uint32_t id) const {
  for (CToolParamGroup *g : m_paramGroups) {
    CToolParam *p = g->GetCurrent();
    if (!p) p = g->GetAt(0);
    if (p && p->GetKindInfo()->id == id) return g;
  }
  return nullptr;
}

CToolParam *CToolManager::GetCurrentParam(uint32_t id) const {
  for (CToolParamGroup *g : m_paramGroups)
    if (CToolParam *p = g->GetCurrent(); p && p->GetKindInfo()->id == id) return p;
  return nullptr;
}

// Blocks without variant data are passed over, so null does not prove that no block in the group
// has this path.
CToolParam *CToolManager::FindParamByPath(uint32_t id, const UCFilePath &path) const {
  CToolParamGroup *g = FindToolParamGroup(id);
  if (g)
    for (CToolParam *p : g->m_params)
      if (p->HasVariantData() && p->m_path == path) return p;
  return nullptr;
}

CToolParam *CToolManager::FindParamByName(const UCString &name, uint32_t id) const {
  CToolParamGroup *g = FindToolParamGroup(id);
  if (g)
    for (CToolParam *p : g->m_params)
      if (p->HasVariantData() && p->m_name == name) return p;
  return nullptr;
}

int CToolManager::FindParamByKindName(CTool *&tool, CToolParam *&param, const char *kindName,
                                      const UCString &name) const {
  for (CToolParamGroup *g : m_paramGroups) {
    if (!g->m_owner || strcasecmp(g->m_owner->GetKindInfo().kindName, kindName) != 0) continue;
    // The tool is handed out as soon as the kind name matches, without regard to case, even if no
    // block fits and the answer is 0. A block without variant data fits any name.
    tool = g->m_owner;
    for (CToolParam *p : g->m_params)
      if (!p->HasVariantData() || p->m_name == name) {
        param = p;
        return 1;
      }
  }
  return 0;
}

// ---- selection

int CToolManager::SelectTool(CTool *tool) {
  CTool *previous = GetCurrentTool();
  if (tool == previous) return 1;
  int g = 0, i = 0;
  if (!tool || !Locate(tool, g, i)) return 0;
  // A tool that refuses to be deactivated stops the switch before anything has changed.
  if (previous && !previous->Deactivate()) return 0;
  if (!tool->Activate()) {
    // The old tool was already deactivated, so it is activated again when the new one refuses.
    if (previous) previous->Activate();
    return 0;
  }
  // The selection is recorded only after success, so GetCurrentTool still returns the old tool
  // while the new one runs Activate.
  m_groups[static_cast<size_t>(g)]->SetSelected(i);
  m_currentGroup = g;
  if (CPageView *view = activePageView()) {
    QVMain *main = QVMain::GetMain();
    tool->SetTarget(main ? main->m_dummyLayerManager : nullptr, view, view->GetCurrentLayer(), view->GetSelectArea(),
                    0);
  }
  ToolBroadcast(TOOLEVENT_TOOL_CHANGED, static_cast<intptr_t>(previous ? previous->GetKindId() : 0), tool);
  return 1;
}

int CToolManager::SelectToolParam(CToolParam *param) {
  CToolParamGroup *g = param ? FindToolParamGroup(param->GetKindInfo()->id) : nullptr;
  if (!g) return 0;
  // For the current tool only the preset changes, and that is broadcast. For another tool the
  // preset is chosen first, so that the tool is activated with it.
  if (g->m_owner == GetCurrentTool()) {
    const int ok = g->Select(param);
    if (ok) ToolBroadcast(TOOLEVENT_PARAM_CHANGED, 0, param);
    return ok;
  }
  g->Select(param);
  return SelectTool(g->m_owner);
}

// ---- presets

void CToolManager::AddParam(CTool *tool, CToolParam *param) {
  if (!param) return;
  // An existing group just gets the block appended, and the tool argument is not used. Otherwise
  // the block starts a new group, becomes its current one and is handed to the tool.
  if (CToolParamGroup *g = FindToolParamGroup(param->GetKindInfo()->id)) {
    g->m_params.push_back(param);
    return;
  }
  if (!tool) return;
  auto *g = new CToolParamGroup;
  g->m_owner = tool;
  g->m_current = 0;
  g->m_params.push_back(param);
  m_paramGroups.push_back(g);
  tool->SetParam(param);
}

// A block whose file did not load is returned without being in any group; the caller then has to
// delete it, as LoadPresetFolder does.
CToolParam *CToolManager::LoadParam(const UCFilePath &path, CTool *tool) {
  CToolParam *param = tool->CreateParam();
  if (param->LoadFile(path)) AddParam(tool, param);
  return param;
}

// The user sees the alert only when the limit is reached; an unknown id gives 0 silently.
int CToolManager::CanAddParam(uint32_t id) {
  CToolParamGroup *g = FindToolParamGroup(id);
  if (!g) return 0;
  if (g->GetCount() < TOOL_MAX_PRESETS) return 1;
  char number[16];
  std::snprintf(number, sizeof number, "%d", TOOL_MAX_PRESETS);
  UCAlert alert;
  alert.SetAlertID(TOOL_ALERT_TOO_MANY_PRESETS, 0, number);
  alert.doAlert();
  return 0;
}

int CToolManager::MakeNewParamPath(UCFilePath &out, uint32_t id) {
  CToolParamGroup *g = FindToolParamGroup(id);
  if (!g || !g->GetAt(0)) return 0;
  UCFilePath folder;
  g->GetAt(0)->GetPresetFolder(folder);
  if (folder.IsEmpty()) return 0;
  return out.GetSequencialFilePath(folder, 3, "tpf", "") ? 1 : 0;
}

void CToolManager::MakeUniqueParamName(UCString &name, uint32_t id, int numbered) {
  CToolParamGroup *g = FindToolParamGroup(id);
  if (name.IsEmpty() && g) name = toolDisplayName(g->m_owner);
  const UCString base = name;
  UCString candidate;
  // With "Pen" already taken, an unnumbered request tries "Pen" and then "Pen 1"; a numbered
  // request starts at "Pen 1" even if "Pen" is free.
  for (int n = numbered ? 1 : 0; n <= 9999; ++n) {
    candidate = base;
    if (n) {
      char suffix[16];
      std::snprintf(suffix, sizeof suffix, " %d", n);
      candidate += suffix;
    }
    if (!FindParamByName(candidate, id)) break;
  }
  name = candidate;
}

int CToolManager::DeleteParam(CToolParam *&param) {
  CToolParamGroup *g = param ? FindToolParamGroup(param->GetKindInfo()->id) : nullptr;
  // The last preset of a group cannot be deleted, since its tool would be left without one.
  if (!g || g->GetCount() < 2) return 0;
  const int index = g->IndexOf(param);
  if (index < 0) return 0;
  // The current preset gives way to a neighbour before it goes: to index 1 if it is the first,
  // otherwise to index 0. If that selection fails, nothing is deleted.
  if (index == g->m_current) {
    if (!g->SelectIndex(index == 0 ? 1 : 0)) return 0;
  }
  g->m_params.erase(g->m_params.begin() + index);
  // Entries behind the erased one move down by one, and the current index follows: with 3 current,
  // erasing 1 makes it 2.
  if (index < g->m_current) g->m_current = g->m_current > 0 ? g->m_current - 1 : 0;
  UCFilePath path;
  UCFileOperation::Delete(param->m_path, 0);
  param->GetInitialCopyPath(path);
  UCFileOperation::Delete(path, 0);
  param->GetImagePath(path);
  UCFileOperation::Delete(path, 0);
  param->GetBackgroundImagePath(path);
  UCFileOperation::Delete(path, 0);
  UCFileOperation::Delete(twin(param->m_path, "brp"), 0);
  // Listeners receive the block while it still exists; it is deleted only afterwards, and the
  // caller's pointer is cleared.
  ToolBroadcast(TOOLEVENT_PARAM_DELETED, 0, param);
  delete param;
  param = nullptr;
  return 1;
}

int CToolManager::ReplaceParam(CToolParam *&oldParam, CToolParam *newParam) {
  if (!oldParam || !newParam || oldParam->GetKindInfo()->id != newParam->GetKindInfo()->id) return 0;
  CToolParamGroup *g = FindToolParamGroup(oldParam->GetKindInfo()->id);
  if (!g) return 0;
  int at = g->IndexOf(oldParam);
  const int inGroup = at >= 0;
  if (!inGroup) at = g->GetCount();
  // The new block goes in front of the old one, so both are in the group while Select switches
  // between them. If the old block is not in the group, the new one is appended.
  g->m_params.insert(g->m_params.begin() + at, newParam);
  // With the old block current at index 2, the new one takes 2 and the old one moves to 3, so the
  // current index becomes 3. The failure branch undoes both steps, and the new block remains the
  // caller's.
  if (inGroup && g->m_current >= at) ++g->m_current;  // the old block moved one place on
  if (!g->Select(newParam)) {
    g->m_params.erase(g->m_params.begin() + at);
    if (inGroup && g->m_current > at) --g->m_current;
    return 0;
  }
  // The position is looked up again because the insertion moved the old block.
  if (inGroup) g->m_params.erase(g->m_params.begin() + g->IndexOf(oldParam));
  CToolParam *records[2] = {oldParam, newParam};
  // Both blocks are still alive during the broadcast, so listeners can exchange one pointer for
  // the other.
  ToolBroadcast(TOOLEVENT_PARAM_REPLACED, 0, records);
  delete oldParam;
  oldParam = nullptr;
  g->m_current = g->IndexOf(newParam);
  return 1;
}

// ---- start-up

void CToolManager::LoadAll() {
  // The order matters: factory files are copied before a tool's folder is read, every tool has a
  // block before it is initialized, and presets exist before LoadState looks for them by name.
  const int firstRun = isFirstRun();
  for (auto &group : m_groups)
    for (int i = 0; i < group->GetCount(); ++i) {
      CTool *tool = group->GetAt(i);
      // This block serves only to ask for the preset folder and is freed at the end of the round.
      // A tool whose folder is empty has no files to load.
      std::unique_ptr<CToolParam> probe(tool->CreateParam());
      UCFilePath folder;
      probe->GetPresetFolder(folder);
      if (folder.IsEmpty()) continue;
      if (firstRun) {
        UCFilePath factory;
        factoryFolder(factory);
        if (!factory.IsEmpty()) {
          factory.CatSubPath(tool->GetKindInfo().folderName);
          try {
            if (factory.IsExistence()) copyFactory(factory, folder);
          } catch (const UCException &) {
            // a factory folder that cannot be copied leaves the tool with its built-in preset
          }
        }
      }
      LoadPresetFolder(folder, tool, tool->GetKindId());
    }
  for (auto &group : m_groups)
    for (int i = 0; i < group->GetCount(); ++i) {
      EnsureDefaultParam(group->GetAt(i));
      group->GetAt(i)->Initialize();
    }
  LoadState();
  // SelectTool returns at once for the tool that is already current, so the restored one is
  // activated directly.
  if (CTool *current = GetCurrentTool()) current->Activate();
}

void CToolManager::LoadPresetFolder(const UCFilePath &folder, CTool *tool, uint32_t id) {
  if (folder.IsEmpty()) return;
  try {
    if (!folder.IsExistence()) UCFileOperation::CreateFolder2(folder);
    UCFindFile find;
    for (int more = find.First(folder); more; more = find.Next()) {
      UCString name;
      find.GetName(name);
      if (find.IsParentFolder() || name == "." || name == "..") continue;
      UCFilePath entry = folder;
      entry.CatSubPath(name);
      // Presets in subfolders join the same group, because the id is passed on unchanged.
      if (find.IsFolder()) {
        LoadPresetFolder(entry, tool, id);
        continue;
      }
      UCFilePath load;
      // Each preset is kept as a pair of files. If only "a.itp" exists, it is copied to "a.tpf",
      // which is then loaded; if both exist, the itp entry is skipped and the tpf entry does the
      // loading. A lone "a.tpf" gets its itp copy made.
      if (entry.IsExtensionFile("itp")) {
        const UCFilePath tpf = twin(entry, "tpf");
        if (tpf.IsExistence() || FindParamByPath(id, tpf)) continue;
        UCFileOperation::CopyFileA(tpf, entry, 1);
        load = tpf;
      } else if (entry.IsExtensionFile("tpf")) {
        if (FindParamByPath(id, entry)) continue;
        const UCFilePath itp = twin(entry, "itp");
        if (!itp.IsExistence()) UCFileOperation::CopyFileA(itp, entry, 1);
        load = entry;
      } else {
        continue;
      }
      // The search by path passes over blocks without variant data, so all paths are compared once
      // more. A file copied during this walk may also turn up in it later.
      bool known = false;
      if (CToolParamGroup *g = FindToolParamGroup(id))
        for (CToolParam *p : g->m_params) known = known || p->m_path == load;
      if (known) continue;
      CToolParam *param = LoadParam(load, tool);
      // The group is looked up again because loading may just have created it. A block that ended
      // up in no group is freed here.
      if (!FindToolParamGroup(id) || FindToolParamGroup(id)->IndexOf(param) < 0) delete param;
    }
    find.Close();
  } catch (const UCException &) {
    // the presets loaded so far stay
  }
}

void CToolManager::EnsureDefaultParam(CTool *tool) {
  // If files were loaded, the tool only needs to be given a block from its group. Otherwise one is
  // built under the tool's display name with a path such as "PenTool.tpf" in the preset folder.
  for (CToolParamGroup *g : m_paramGroups)
    if (g->m_owner == tool) {
      tool->SetParam(g->GetCurrent() ? g->GetCurrent() : g->GetAt(0));
      return;
    }
  CToolParam *param = tool->CreateParam();
  param->m_name = toolDisplayName(tool);
  UCFilePath folder;
  param->GetPresetFolder(folder);
  if (!folder.IsEmpty()) {
    UCFilePath path = folder;
    path.CatSubPath((std::string(tool->GetKindInfo().folderName) + ".tpf").c_str());
    param->m_path = path;
    param->LoadVariant();
  }
  AddParam(tool, param);
}

void CToolManager::LoadState() {
  UCFilePath root;
  GetToolDataFolder(root);
  UCRegKey key;
  // Without a stored state the pen tool becomes the selected one, if it is there.
  if (root.IsEmpty() || !key.Open(root, "ToolMng", 1)) {
    int g = 0, i = 0;
    if (CTool *pen = FindTool(ToolFourCC("PEN ")); pen && Locate(pen, g, i)) {
      m_currentGroup = g;
      m_groups[static_cast<size_t>(g)]->SetSelected(i);
    }
    return;
  }
  int32_t count = 0;
  // Stored values are plain indices, so they mean something only if the number of groups is
  // unchanged. Otherwise the whole state is ignored.
  if (!key.GetValue(count, "GroupCount") || count != GetGroupCount()) return;
  int32_t current = m_currentGroup;
  if (key.GetValue(current, "CurrentGroup") && current >= 0 && current < GetGroupCount()) m_currentGroup = current;
  for (int g = 0; g < GetGroupCount(); ++g) {
    CToolGroup *group = m_groups[static_cast<size_t>(g)].get();
    char name[32];
    std::snprintf(name, sizeof name, "ToolCount%d", g + 1);
    int32_t tools = 0;
    // A group whose number of tools differs is skipped on its own. Key names count from 1, so
    // group 0 reads "ToolCount1".
    if (!key.GetValue(tools, name) || tools != group->GetCount()) continue;
    std::snprintf(name, sizeof name, "CurrentTool%d", g + 1);
    int32_t selected = group->GetSelected();
    if (key.GetValue(selected, name) && selected >= 0 && selected < group->GetCount()) group->SetSelected(selected);
    for (int i = 0; i < group->GetCount(); ++i) {
      CTool *tool = group->GetAt(i);
      UCString variant;
      // The preset is remembered by name in the tool's own settings, so it is still found when the
      // order of files changes. Of two equal names the first wins.
      tool->LoadSettings(&variant);
      if (variant.IsEmpty()) continue;
      for (CToolParamGroup *pg : m_paramGroups) {
        if (pg->m_owner != tool) continue;
        for (int p = 0; p < pg->GetCount(); ++p)
          if (pg->GetAt(p)->m_name == variant) {
            // The preset is set without a broadcast; LoadAll activates the current tool
            // afterwards.
            pg->m_current = p;
            tool->SetParam(pg->GetAt(p));
            break;
          }
      }
    }
  }
}

void CToolManager::SaveState() {
  UCFilePath root;
  GetToolDataFolder(root);
  if (root.IsEmpty()) return;
  UCRegKey key;
  if (!key.Open(root, "ToolMng", 2)) return;
  // The counts are stored along with the selections so that LoadState can tell whether the indices
  // still fit.
  key.SetValue(static_cast<int32_t>(GetGroupCount()), "GroupCount");
  key.SetValue(static_cast<int32_t>(m_currentGroup), "CurrentGroup");
  for (int g = 0; g < GetGroupCount(); ++g) {
    char name[32];
    std::snprintf(name, sizeof name, "ToolCount%d", g + 1);
    key.SetValue(static_cast<int32_t>(m_groups[static_cast<size_t>(g)]->GetCount()), name);
    std::snprintf(name, sizeof name, "CurrentTool%d", g + 1);
    key.SetValue(static_cast<int32_t>(m_groups[static_cast<size_t>(g)]->GetSelected()), name);
  }
  key.Close();
}

// ---- commands and keys

int CToolManager::GetToolCommandState(int id) {
  const bool tool = (id >= 41400 && id <= 41410) || (id >= 46100 && id <= 46108) || (id >= 46200 && id <= 46210) ||
                    (id >= 46220 && id <= 46239) || (id >= 46300 && id <= 46315);
  CTool *current = GetCurrentTool();
  // Tool commands are disabled while the current tool is busy, for instance between button down
  // and button up.
  return tool && current && current->IsIdle() ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int CToolManager::DoToolCommand(int id) {
  CTool *current = GetCurrentTool();
  return current && current->DoCommand(static_cast<uint32_t>(id)) == 0 ? 1 : 0;
}

CTool *CToolManager::NextToolWithKey(uint16_t key) const {
  std::vector<CTool *> order;
  for (const auto &group : m_groups)
    for (int i = 0; i < group->GetCount(); ++i) order.push_back(group->GetAt(i));
  if (order.empty()) return nullptr;
  const CTool *current = GetCurrentTool();
  // The search starts behind the current tool and wraps round: with five tools and the current one
  // at 3, it visits 4, 0, 1 and 2. Without a current tool it starts at index 0. If only the
  // current tool has the key, the result is null, which OnToolKey uses to detect a double press.
  size_t at = order.size() - 1;
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] == current) at = i;
  for (size_t step = 1; step <= order.size(); ++step) {
    CTool *tool = order[(at + step) % order.size()];
    if (tool != current && !tool->IsHidden() && tool->GetSingleKey() == key) return tool;
  }
  return nullptr;
}

// m_springRestore is left alone on purpose, since a postponed return has to survive the release of
// the key.
void CToolManager::ClearSpring() {
  m_keyTime = 0;
  m_springStart = nullptr;
  m_lastKey = 0;
  m_lastRawKey = 0;
}

int CToolManager::ModifiersDown() const {
  // GetKeyState gives a negative value for a key that is down, and the sign survives the OR, so
  // one test covers all three keys.
  return (GetKeyState(VK_CONTROL) | GetKeyState(VK_SHIFT) | GetKeyState(VK_MENU)) < 0;
}

int CToolManager::IsMouseCaptured() const { return GetCapture() != nullptr; }

int CToolManager::OnToolKey(uint16_t key, int down, uint16_t rawKey, uint32_t time) {
  if (toolOptionPopupOpen()) return 0;
  CAppPreference *prefs = preferences();
  // The test override comes first, then the preferences, then spring mode as the default.
  const int spring = keyMode().set ? keyMode().spring : prefs ? prefs->m_toolShift : 1;
  if (spring) {
    if (key == 0 || (down && ModifiersDown())) {
      ClearSpring();
      return 0;
    }
    if (down) {
      // If the remembered key is no longer down, its release never arrived here, so the old spring
      // state is dropped before the new press is handled.
      if (!IsMouseCaptured() && m_lastKey && GetKeyState(m_lastRawKey) >= 0) ClearSpring();
      // While one key holds a temporary tool, other presses are ignored. That also keeps
      // m_springStart pointing at the original tool.
      if (m_springStart || IsMouseCaptured()) return 0;
      CTool *next = NextToolWithKey(key);
      if (!next) return 0;
      CTool *previous = GetCurrentTool();
      if (!SelectTool(next)) {
        ClearSpring();
        return 0;
      }
      m_springStart = previous;
      m_keyTime = time;
      m_lastKey = key;
      m_lastRawKey = rawKey;
      return 0;
    }
    if (!m_springStart || key != m_lastKey) return 0;
    CTool *current = GetCurrentTool();
    CPageView *view = activePageView();
    // Switching back now would interrupt a stroke or a captured mouse, so the return is left to
    // RestoreSpringTool.
    const bool postpone = (current && !current->IsIdle()) || IsMouseCaptured() || (view && !view->IsFreeForTool());
    const uint32_t limit = static_cast<uint32_t>(keyMode().set ? keyMode().ms : prefs ? prefs->m_toolShiftMS : 500);
    // With a limit of 500 ms, holding the key for 700 ms returns to the earlier tool, while a tap
    // of 200 ms keeps the new one. The unsigned subtraction stays right when the timer wraps: from
    // 0xFFFFFFF0 to 0x10 is 32 ms.
    if (time - m_keyTime > limit) {
      if (postpone)
        m_springRestore = m_springStart;
      else
        SelectTool(m_springStart);
    } else if (postpone) {
      // Even a short press leads back if the key is released while the tool or mouse is busy.
      m_springRestore = m_springStart;
    }
    ClearSpring();
    return 0;
  }

  if (!down || IsMouseCaptured()) return 0;
  if (key == 0 || ModifiersDown()) {
    m_lastKey = 0;
    return 0;
  }
  // Without spring mode each press moves on to the next tool with this key. It is also remembered,
  // so a second press can count as the second half of a double press.
  if (CTool *next = NextToolWithKey(key)) {
    if (SelectTool(next)) {
      m_keyTime = time;
      m_lastKey = key;
      m_lastRawKey = rawKey;
      return 1;
    }
    m_lastKey = 0;
    return 0;
  }
  if (!m_lastKey) {
    m_lastKey = key;
    m_keyTime = time;
    return 0;
  }
  // The second press must be the same key and come at most 499 ms after the first; otherwise the
  // pair is dropped and the next press starts afresh.
  if (m_lastKey != key || time - m_keyTime > 499) {
    m_lastKey = 0;
    return 0;
  }
  CTool *current = GetCurrentTool();
  if (current && current->GetSingleKey() == key) {
    current->OnKeyDoublePress(activePageView());
    if (CBaseApp *app = GetApp())
      if (CPaletteWindow *palette = app->FindPalette(PALETTE_TOOLOPTION); palette && palette->IsValid()) {
        if (IsWindowVisible(*palette))
          SetActiveWindow(*palette);
        else
          ShowWindow(*palette, SW_SHOWNOACTIVATE);
      }
  }
  m_lastKey = 0;
  return 0;
}

int CToolManager::RestoreSpringTool() {
  if (IsMouseCaptured() || !m_springRestore) return 0;
  CTool *tool = m_springRestore;
  // Cleared before the switch, so a refused switch is not tried again.
  m_springRestore = nullptr;
  m_springStart = nullptr;
  return SelectTool(tool);
}

int CToolManager::CarriesKey(uint16_t key) const {
  for (const auto &group : m_groups)
    for (int i = 0; i < group->GetCount(); ++i)
      if (!group->GetAt(i)->IsHidden() && group->GetAt(i)->GetSingleKey() == key) return 1;
  return 0;
}

int CToolManager::HandleToolKey(uint16_t keyCode, int keyDown, unsigned virtualKey, int repeated, uint32_t time) {
  if (!keyCode || toolOptionPopupOpen()) return 0;
  // Repeats from a held key switch nothing, but they still count as used if a visible tool has the
  // key.
  const int used =
      repeated ? 0 : OnToolKey(keyCode, keyDown, static_cast<uint16_t>(virtualKey), time ? time : timeGetTime());
  return used || CarriesKey(keyCode) ? 1 : 0;
}

// ---- temporary tools

int CToolManager::BeginTransformTool() {
  // A run still going on is ended first. The tool itself is created once, with its parameter
  // block, and reused until the manager is destroyed.
  if (m_transformRunning) EndTransformTool();
  if (!m_transform) {
    m_transform = new CTransformTool;
    m_transform->SetManager(this);
    m_transformParam = m_transform->CreateParam();
    m_transform->SetParam(m_transformParam);
    m_transform->Initialize();
  }
  m_transformRunning = 1;
  return m_transform->Activate();
}

void CToolManager::EndTransformTool() {
  if (!m_transformRunning) return;
  // The flag is cleared first, so a nested call during the deactivation returns at once.
  m_transformRunning = 0;
  m_transform->SetTransform(nullptr);
  m_transform->Deactivate();
}

// Unlike the transform tool, the guide tool is created anew for each run and deleted when the run
// ends.
void CToolManager::BeginGuideTool() {
  if (m_guide) EndGuideTool();
  m_guide = new CCreateGuideTool;
  m_guide->SetManager(this);
  m_guide->owner = this;
  m_guideRunning = 1;
  m_guide->Initialize();
  m_guide->UpdateHint(1);
}

void CToolManager::RunGuideTool() {
  // The address of the flag is passed, not its value, so EndGuideTool can end the run by setting
  // it to 0. The flag belongs to the manager because the tool is already deleted by then.
  if (CBaseApp *app = GetApp()) app->RunWhile(&m_guideRunning);
}

void CToolManager::EndGuideTool() {
  if (!m_guide) return;
  m_guide->Terminate();
  delete m_guide;
  m_guide = nullptr;
  m_guideRunning = 0;
}
