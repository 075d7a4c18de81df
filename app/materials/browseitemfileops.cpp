// What a person does to library items: open, show in the property palette, rename, copy, delete.
#include <string>

#include "app/materials/browseitem.h"
#include "app/materials/materialfolders.h"
#include "app/palettes/palettes.h"
#include "app/shell/baseapp.h"
#include "app/windows/docwindow.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/window/ucwenv.h"
#include "core/tones/qvtone.h"
#include "platform/win/winshell.h"

namespace {

// The property palette's view for tones and materials; ShowInProperty switches to it or refreshes
// it.
constexpr int kMaterialViewKind = 15;
constexpr uint32_t kPropertyPalette = 0x50525054u;  // 'PRPT'
// A shell path longer than this cannot be renamed into.
constexpr int kMaxShellPath = 230;

// Gives null while there is no application object; the calls below then run without an owner
// window.
HWND MainWindow() {
  CBaseApp *app = GetApp();
  return app ? app->GetMainWindow() : nullptr;
}

// Copies the folder's entries one by one into target, sub-folders whole.
void CopyEntries(const UCFilePath &source, const UCFilePath &target) {
  target.CreateFolder();
  UCFindFile find;
  // The error is thrown and not returned; CopyInto catches it and answers 0.
  if (!find.First(source)) ucThrowError(ERROR_PATH_NOT_FOUND);
  do {
    // In a do loop, continue goes to the condition, so Next still moves the search on.
    if (find.IsParentFolder()) continue;
    const UCFilePath entry = find.GetFilePath();
    if (find.IsFolder()) {
      // CopyFolder takes the folder to copy into and keeps the entry's name, whereas CopyFileA
      // needs the complete target path, which is why the file branch builds one.
      UCFilePath::CopyFolder(target, entry, 1);
    } else {
      UCString name;
      entry.GetFileName(name);
      UCFilePath to(target);
      to.CatSubPath(name);
      UCFilePath::CopyFileA(to, entry, 1);
    }
  } while (find.Next());
}

}  // namespace

// Finds the first free name beside an existing entry: "a.txt" becomes "a(1).txt", or "a(2).txt" if
// that is taken too. A name that already has a number gets another, "a(1)(1).txt". The path
// changes only on success; an empty or missing path, or 99999 taken names, gives 0.
int MakeNumberedCopyPath(UCFilePath &path) {
  if (path.IsEmpty() || !path.IsExistence()) return 0;
  UCFilePath folder;
  path.GetFolderPath(folder);
  UCString name, extension;
  path.GetNameAndExtension(name, extension);
  for (int n = 1; n < 100000; ++n) {
    UCString candidate;
    if (extension.IsEmpty()) candidate.Format("%s(%d)", name.GetStr(), n);
    else candidate.Format("%s(%d).%s", name.GetStr(), n, extension.GetStr());
    UCFilePath next(folder);
    next.CatSubPath(candidate);
    if (!next.IsExistence()) {
      path = next;
      return 1;
    }
  }
  return 0;
}

// Tries the gentlest way first: a material opens through its own information, a document already
// open is brought to the front, then the program opens it, and the shell gets whatever is left.
int CBrowseItem::Open() {
  if (IsMaterial()) {
    MATERIALFOLDERINFO *info = GetMaterialInfo();
    return info ? info->Open() : 0;
  }
  if (m_path.IsEmpty() || m_path.IsExtensionFile("qaf")) return 0;
  CBaseApp *app = GetApp();
  if (app) {
    if (CDocWindow *window = app->FindDocWindowByPath(m_path, 0)) {
      if (HWND client = ucwGetClientWnd())
        SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(static_cast<HWND>(*window)), 0);
      return 1;
    }
    if (app->OpenDocument(m_path) == 1) return 1;
  }
  const HINSTANCE result = ShellExecuteA(MainWindow(), "open", m_path, nullptr, nullptr, SW_SHOWNORMAL);
  // ShellExecute reports success with a value above 32; smaller values are error codes, not
  // handles.
  return reinterpret_cast<intptr_t>(result) > 32 ? 1 : 0;
}

// A result of 0 means the item is neither tone nor material; a missing palette still gives 1. With
// keepTab set, the palette is refreshed only where it already shows this view open and visible, so
// the user's tab does not change.
int CBrowseItem::ShowInProperty(int keepTab) {
  if (!IsTone() && !IsMaterial()) return 0;
  CBaseApp *app = GetApp();
  auto *palette = app ? dynamic_cast<CPropertyPalette *>(app->FindPalette(kPropertyPalette)) : nullptr;
  if (!palette) return 1;
  const int store = GetStoreKind();
  palette->SetMaterialItem(m_path, store == STOREKIND_FACTORY_TONE || store == STOREKIND_FACTORY_MATERIAL);
  const bool onMaterialView = palette->GetCurrentViewKind() == kMaterialViewKind;
  if (!keepTab) {
    if (onMaterialView) {
      if (palette->IsShaded()) palette->SetShade(0);
      palette->Update(0, nullptr);
      palette->Show();
    } else {
      palette->SelectViewByKind(kMaterialViewKind);
    }
  } else if (onMaterialView && palette->IsValid() && palette->IsVisible() && !palette->IsShaded()) {
    palette->Update(0, nullptr);
  }
  return 1;
}

// Tones and materials keep their name inside their data, so for them the path stays as it is;
// other items are renamed on disk. Empty, unchanged and protected names are refused with 0.
int CBrowseItem::Rename(const char *newName) {
  if (!newName || !*newName || IsProtected()) return 0;
  if (GetDisplayName() == newName) return 0;
  if (IsTone()) {
    QVTone *tone = GetTone();
    if (!tone) return 0;
    try {
      tone->SetName(newName);
      if (!tone->OnSaveDocument(nullptr)) return 0;
    } catch (...) {
      return 0;
    }
    // The shown name is replaced only after saving has succeeded, so a failed rename keeps the old
    // one on screen.
    m_displayName = newName;
    m_hasDisplayName = 1;
    return 1;
  }
  if (IsMaterial()) {
    MATERIALFOLDERINFO *info = GetMaterialInfo();
    if (!info) return 0;
    try {
      info->name = newName;
      info->Write();
    } catch (...) {
      return 0;
    }
    m_displayName = newName;
    m_hasDisplayName = 1;
    return 1;
  }
  UCString name(newName);
  name.ConvertFileName();
  UCString current;
  m_path.GetFileName(current);
  // Checked again after the conversion, which can change the name: the result may be empty or
  // equal to the present file name.
  if (name.IsEmpty() || name == current) return 0;
  UCFilePath target(m_path);
  target.ChangeSubFolderName(name);
  if (target.IsExistence()) {
    UCAlert alert;
    alert.SetAlertID(BROWSEITEM_ALERT_NAME_TAKEN, 0, name.GetStr());
    alert.doAlert(MainWindow());
    return 0;
  }
  if (target.GetFullPathLength() > kMaxShellPath) {
    MessageBeep(MB_OK);
    return 0;
  }
  try {
    // Works on a copy of the path. SetPath then binds the item to the new place, and a throw
    // before that leaves it on the old one.
    UCFilePath path(m_path);
    path.Rename(name);
    SetPath(path);
  } catch (...) {
    return 0;
  }
  return 1;
}

// Copies the item into folder under the given name or, if that is null or empty, its own. A taken
// name is replaced by a free one instead of overwriting. The output path is written only on
// success.
int CBrowseItem::CopyInto(const UCFilePath &folder, const char *name, UCFilePath *copied) {
  if (IsSystemItem() && !IsTone() && !IsMaterial()) return 0;
  if (folder.IsEmpty() || !folder.IsExistence() || m_path.IsEmpty() || !m_path.IsExistence()) return 0;
  UCString ownName;
  m_path.GetFileName(ownName);
  UCFilePath target(folder);
  target.CatSubPath(name && *name ? name : ownName.GetStr());
  bool renamed = false;
  try {
    if (target.IsExistence()) {
      renamed = true;
      if (IsTone()) {
        // Tones and materials get a generated file name, as their visible name is stored inside;
        // other items get a numbered one.
        if (!target.GetSequencialFilePath(folder, 4, "tne", "tzw")) return 0;
      } else if (IsMaterial()) {
        if (!target.GetSequencialFilePath(folder, 4, nullptr, "mt")) return 0;
      } else if (!MakeNumberedCopyPath(target)) {
        return 0;
      }
    }
    if (!m_path.IsFolder()) {
      UCFilePath::CopyFileA(target, m_path, 1);
    } else if (renamed || (name && *name && ownName != name)) {
      // CopyFolder keeps the source's name, so a folder that needs another one is copied entry by
      // entry: "Dots" beside an existing "Dots" fills "Dots(1)".
      CopyEntries(m_path, target);
    } else {
      UCFilePath::CopyFolder(folder, m_path, 1);
    }
  } catch (...) {
    return 0;
  }
  if (copied) *copied = target;
  return 1;
}

int CBrowseItem::Delete(int toTrash) {
  // Checked here as well as in any menu, because protection also covers the store folders
  // themselves and tones in locked folders.
  if (m_path.IsEmpty() || IsSystemItem() || IsProtected()) return 0;
  try {
    m_path.Delete(toTrash);
  } catch (...) {
    return 0;
  }
  return 1;
}
