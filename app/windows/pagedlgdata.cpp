/*
 * Maps the page dialogs' record to one settings key with two subkeys, PageInfo and ViewInfo, and
 * back. Load and Save pick the application's settings folder and hand over to LoadFrom and SaveTo,
 * which take any root. Value names must match between the reading and writing halves, or a field
 * is no longer remembered and no error shows it.
 */
#include "app/windows/pagedlgdata.h"

#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "common/pref/ucregkey.h"

namespace {

constexpr const char *kKey = "Data\\PageDlg";

}  // namespace

void CPageDlgViewInfo::Read(UCRegKey &key) {
  key.GetValue(TabIndex, "TabIndex");
  key.GetValue(CurrentFolderPath, "CurrentFolderPath");
  key.GetValue(SelectedFolderPath, "SelectedFolderPath");
  key.GetValue(Separator, "Separator");
  key.GetValue(AddV3Path, "AddV3Path");
}

void CPageDlgViewInfo::Write(UCRegKey &key) const {
  key.SetValue(TabIndex, "TabIndex");
  key.SetValue(CurrentFolderPath, "CurrentFolderPath");
  key.SetValue(SelectedFolderPath, "SelectedFolderPath");
  key.SetValue(Separator, "Separator");
  key.SetValue(AddV3Path, "AddV3Path");
}

int CPageDlgData::Load() {
  const UCFilePath *root = GetAppSettingsFolder();
  // No settings folder counts as nothing stored.
  return root ? LoadFrom(*root) : 0;
}

void CPageDlgData::Save() const {
  if (const UCFilePath *root = GetAppSettingsFolder()) SaveTo(*root);
}

int CPageDlgData::LoadFrom(const UCFilePath &root) {
  UCRegKey reg;
  if (!reg.Open(root, kKey, UCRegKey::kRead)) return 0;
  {
    // Each subkey is optional: when it does not open, its part of the record keeps what it had
    // while the rest is still read, and the answer is still 1.
    UCRegKey sub;
    if (sub.Open(reg, "PageInfo", UCRegKey::kRead)) info.pageInfo.RegQueryValueA(sub);
  }
  {
    UCRegKey sub;
    if (sub.Open(reg, "ViewInfo", UCRegKey::kRead)) viewInfo.Read(sub);
  }
  reg.GetValue(info.structure, "PageStructure");
  reg.GetValue(info.templatePath, "PageTemplatePath");
  reg.GetValue(dlgRect, "DlgRect");
  reg.GetValue(saveName, "SaveName");
  return 1;
}

void CPageDlgData::SaveTo(const UCFilePath &root) const {
  UCRegKey reg;
  if (!reg.Open(root, kKey, UCRegKey::kWrite)) return;
  {
    UCRegKey sub;
    if (sub.Open(reg, "PageInfo", UCRegKey::kWrite)) info.pageInfo.RegSetValueA(sub);
  }
  {
    UCRegKey sub;
    if (sub.Open(reg, "ViewInfo", UCRegKey::kWrite)) viewInfo.Write(sub);
  }
  reg.SetValue(info.structure, "PageStructure");
  reg.SetValue(info.templatePath, "PageTemplatePath");
  reg.SetValue(dlgRect, "DlgRect");
  reg.SetValue(saveName.GetStr(), "SaveName");
}
