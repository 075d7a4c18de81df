/*
 * Keeps a tool preset as a preference file, derives the paths of its sibling images, and moves a
 * tool between the presets of a group. Loading and saving run header, values and extra data in
 * that order through virtual hooks, and a UCException on the way becomes a result of 0. The
 * descriptor decides whether a kind has files: with an empty folderName, loading, saving and the
 * preset folder all stop at once. Pane layouts go through a UCRegKey instead and are checked
 * against the kind's default panes when read back.
 */
#include "app/tools/toolparam.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "app/tools/tool.h"
#include "app/dialogs/tooloptiondlg.h"
#include "app/dialogs/tooloptionpanes.h"
#include "common/base/ucexception.h"
#include "common/fileop/ucfileop.h"
#include "common/pref/ucpreferencefile.h"
#include "common/pref/ucregkey.h"
#include "platform/ulw/ulfile.h"

void GetFileCreationTime(UCTime &out, const UCFilePath &path) {
  std::string native;
  struct statx st {};
  if (ulPathToNative(path, native) && statx(AT_FDCWD, native.c_str(), 0, STATX_BTIME | STATX_MTIME, &st) == 0) {
    // File systems without a birth time give the last write instead.
    const bool born = (st.stx_mask & STATX_BTIME) != 0;
    out = static_cast<LONG>(born ? st.stx_btime.tv_sec : st.stx_mtime.tv_sec);
    return;
  }
  out.GetTime();
}

namespace {
// An empty path means no override; GetToolDataFolder then asks the application's user environment.
UCFilePath &toolFolderOverride() {
  static UCFilePath folder;
  return folder;
}

// Paths with another extension, or the name extended before the extension.
UCFilePath withExtension(const UCFilePath &path, const char *extension) {
  UCFilePath out = path;
  if (!out.IsEmpty()) out.ChangeExtension(extension);
  return out;
}
}  // namespace

void GetToolDataFolder(UCFilePath &out) {
  if (!toolFolderOverride().IsEmpty()) {
    out = toolFolderOverride();
    if (!out.IsExistence()) UCFileOperation::CreateFolder2(out);
    return;
  }
  // The result stays empty without an application or user environment, and GetPresetFolder tests
  // for that before it adds the kind's folder.
  out.Empty();
  CBaseApp *app = GetApp();
  if (app && app->GetUserEnvironment()) app->GetUserEnvironment()->GetUserDataPath(out, UE_TOOL, 1);
}

void SetToolDataFolderForTests(const UCFilePath *folder) {
  if (folder)
    toolFolderOverride() = *folder;
  else
    toolFolderOverride().Empty();
}

// Both constructors leave m_descriptor non-null, falling back to the none kind, so the methods
// below read its fields unchecked.
CToolParam::CToolParam() : m_descriptor(&GetNoneToolKindInfo()) {}
CToolParam::CToolParam(const TOOLKINDINFO *descriptor)
    : m_descriptor(descriptor ? descriptor : &GetNoneToolKindInfo()) {}

CToolParam::~CToolParam() { delete m_variant; }

// Replaces any earlier variant, which the block owns. The variant's folder comes from m_path, so
// the path has to be set before this runs.
int CToolParam::LoadVariant() {
  if (!HasVariantData()) return 0;
  delete m_variant;
  m_variant = new CToolVariant;
  m_path.GetFolderPath(m_variant->folder);
  return 1;
}

void CToolParam::GetDefaultPanes(UCTArray<PANEVIEWSTATE> &panes) { panes.SetSize(0); }

int CToolParam::GetPaneInfo(PANEINFO &info, int index) {
  if (index != 0) return 0;
  info.kind = ToolFourCC("NONE");
  info.style = 3;
  info.title[0] = 0;
  return 1;
}

// A missing value is no failure: without InnerName the name becomes empty, without IconColor the
// colour becomes 0, so a file with values only still loads. The first three values are read and
// dropped. Just a UCException gives 0.
int CToolParam::ReadHeader(UCPreferenceFile &file) {
  try {
    UCString unused;
    file.GetPreferenceFile("Version", unused);
    file.GetPreferenceFile("Create", unused);
    file.GetPreferenceFile("KindName", unused);
    UCString name;
    m_name = file.GetPreferenceFile("InnerName", name) ? name : UCString();
    uint32_t colour = 0;
    m_iconColor = file.GetPreferenceFile("IconColor", colour) ? colour : 0;
  } catch (const UCException &) {
    return 0;
  }
  return 1;
}

void CToolParam::WriteHeader(UCPreferenceFile &file) {
  UCString version;
  CTool::FormatVersion(version, m_descriptor->version);
  file.SetPreferenceFile("Version", static_cast<const char *>(version));
  file.SetPreferenceFile("Create", "preset");
  file.SetPreferenceFile("KindName", m_descriptor->kindName);
  file.SetPreferenceFile("InnerName", static_cast<const char *>(m_name));
  file.SetPreferenceFile("IconColor", m_iconColor);
}

// The path is taken over before the file is opened, so a failed load still leaves the block
// pointing at the requested file.
int CToolParam::LoadFile(const UCFilePath &path) {
  if (!m_descriptor->folderName[0]) return 0;
  m_path = path;
  int ok = 0;
  try {
    UCPreferenceFile file;
    if (file.OpenPreferenceFile(0, path)) {
      if (!ReadHeader(file)) ucThrowError(13);
      ReadValues(file);
      if (!ReadExtra(file)) ucThrowError(13);
      ok = 1;
    }
  } catch (const UCException &) {
    ok = 0;
  }
  // Runs after a failed read too, since the variant depends on the new path and not on the values.
  LoadVariant();
  return ok;
}

int CToolParam::SaveFile(const UCFilePath *path) {
  if (!m_descriptor->folderName[0]) return 0;
  const UCFilePath target = path ? *path : m_path;
  if (target.IsEmpty()) return 0;
  // Written beside the target and renamed over it, so a failure keeps the old preset whole.
  UCFilePath temp = target;
  if (!temp.MakeTempPath("tp", 1)) return 0;
  try {
    {
      UCFilePath probe;
      target.GetFolderPath(probe);
      if (!probe.IsExistence()) UCFileOperation::CreateFolder2(probe);
    }
    UCFileOperation::Delete(temp, 0);  // a fresh file: no value of an older one survives
    UCPreferenceFile file;
    file.OpenPreferenceFile(1, temp);
    if (path) m_path = *path;
    WriteHeader(file);
    WriteValues(file);
    WriteExtra(file);
    // Closed before the replacement, so the file that takes the target's place is a finished one.
    file.ClosePreferenceFile();
    UCFileOperation::ReplaceFile(target, temp);
  } catch (const UCException &) {
    // Leaving the try block has already destroyed the preference file object, so the temporary
    // file is deleted after that object is gone.
    UCFileOperation::Delete(temp, 0);
    return 0;
  }
  return 1;
}

void CToolParam::GetInitialCopyPath(UCFilePath &out) const { out = withExtension(m_path, "itp"); }
void CToolParam::GetImagePath(UCFilePath &out) const { out = withExtension(m_path, "jpg"); }

void CToolParam::GetBackgroundImagePath(UCFilePath &out) const {
  out = m_path;
  if (out.IsEmpty()) return;
  UCString name, extension;
  m_path.GetNameAndExtension(name, extension);
  // For 001.tpf this gives 001_BG.jpg in the same folder.
  name += "_BG";
  out.SetNameAndExtension(name, "jpg");
}

void CToolParam::GetPresetFolder(UCFilePath &out) const {
  out.Empty();
  if (!m_descriptor->folderName[0]) return;
  GetToolDataFolder(out);
  if (!out.IsEmpty()) out.CatSubPath(m_descriptor->folderName);
}

// A stored layout counts only as a whole: ViewCount must equal the number of default panes, and
// each stored kind must be one of them. The order may differ from the defaults. With three
// defaults, a stored count of 2 brings back the defaults with pane 0 active.
void CToolParam::LoadPaneState(UCRegKey &folder, UCTArray<PANEVIEWSTATE> &panes, int32_t &active) {
  UCTArray<PANEVIEWSTATE> defaults;
  GetDefaultPanes(defaults);
  active = 0;
  folder.GetValue(active, "ActiveTabIndex");
  int32_t count = 0;
  bool stored = folder.GetValue(count, "ViewCount") && count == defaults.GetSize();
  UCTArray<PANEVIEWSTATE> read;
  for (int32_t i = 1; stored && i <= count; ++i) {
    char kindName[24], shadeName[24];
    std::snprintf(kindName, sizeof kindName, "Kind%d", i);
    std::snprintf(shadeName, sizeof shadeName, "Shade%d", i);
    PANEVIEWSTATE p;
    if (!folder.GetValue(p.kind, kindName) || !folder.GetValue(p.shade, shadeName)) {
      stored = false;
      break;
    }
    bool known = false;
    for (int j = 0; j < defaults.GetSize(); ++j) known = known || defaults[j].kind == p.kind;
    // An unknown kind ends the loop through its condition. The entry still goes into the list, but
    // that list is then ignored in favour of the defaults.
    stored = known;
    read.Add(p);
  }
  panes.SetSize(0);
  const UCTArray<PANEVIEWSTATE> &from = stored ? read : defaults;
  for (int i = 0; i < from.GetSize(); ++i) panes.Add(from[i]);
  if (!stored) active = 0;
}

void CToolParam::SavePaneState(UCRegKey &folder, const UCTArray<PANEVIEWSTATE> &panes, int32_t active) {
  folder.SetValue(active, "ActiveTabIndex");
  folder.SetValue(static_cast<int32_t>(panes.GetSize()), "ViewCount");
  for (int i = 0; i < panes.GetSize(); ++i) {
    char kindName[24], shadeName[24];
    // Names count from 1, as LoadPaneState reads them: the first pane is Kind1 and Shade1.
    std::snprintf(kindName, sizeof kindName, "Kind%d", i + 1);
    std::snprintf(shadeName, sizeof shadeName, "Shade%d", i + 1);
    folder.SetValue(panes[i].kind, kindName);
    folder.SetValue(panes[i].shade, shadeName);
  }
}

int CToolParam::CorrectWrongValueQV() {
  const int changed = CorrectWrongValue();
  if (changed) std::fprintf(stderr, "tool settings: %s had values out of range\n", m_descriptor->kindName);
  return changed;
}

UCWindow *CToolParam::CreatePane(UCWindow *parent, int index) {
  PANEINFO info{};
  if (!GetPaneInfo(info, index)) return nullptr;
  if (HasToolOptionPane(info.kind)) return CreateToolOptionPane(info.kind, this, parent);
  // A tool without options of its own still shows a pane.
  auto *pane = new CWToolOptionDlg;
  pane->SetParam(this);
  if (!pane->Create(parent ? static_cast<HWND>(*parent) : nullptr)) {
    delete pane;
    return nullptr;
  }
  return pane;
}

void CToolParam::AttachPane(UCWindow *dialog, int index) {
  PANEINFO info{};
  if (dialog && GetPaneInfo(info, index)) AttachToolOptionPane(info.kind, this, dialog);
}

int CToolParamGroup::IndexOf(const CToolParam *param) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_params[static_cast<size_t>(i)] == param) return i;
  return -1;
}

// The order matters: the tool is deactivated while its block is still the old one, then gets the
// new block, then is activated. Activation also follows a refused SetParam, so the tool is not
// left inactive, but m_current moves only on success. Without an owner just the index moves.
int CToolParamGroup::Select(CToolParam *param) {
  const int index = IndexOf(param);
  if (index < 0 || index == m_current) return 0;
  if (m_owner && !m_owner->Deactivate()) return 0;
  const int set = m_owner ? m_owner->SetParam(param) : 1;
  if (m_owner) m_owner->Activate();
  if (set) m_current = index;
  return set ? 1 : 0;
}

// Follows the steps of Select but compares positions, so a block listed twice can be chosen at its
// second place, where Select would find the first.
int CToolParamGroup::SelectIndex(int index) {
  CToolParam *param = GetAt(index);
  if (!param || index == m_current) return 0;
  if (m_owner && !m_owner->Deactivate()) return 0;
  const int set = m_owner ? m_owner->SetParam(param) : 1;
  if (m_owner) m_owner->Activate();
  if (set) m_current = index;
  return set ? 1 : 0;
}
