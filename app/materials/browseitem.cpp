#include "app/materials/browseitem.h"

#include <sys/stat.h>

#include <string>

#include "app/materials/itemlink.h"
#include "app/materials/materialfolders.h"
#include "app/shell/baseapp.h"
#include "app/tools/qvfpimanager.h"
#include "common/base/ucexception.h"
#include "core/tones/qvtone.h"

namespace {

constexpr int kTextToneRoot = 4780;
constexpr int kTextMaterialRoot = 4781;
constexpr int kTextToneTypes[] = {4780, 4782, 4783, 4784, 4785, 4785, 4786, 4787};
constexpr int kTextUserFolder = 4788;
constexpr int kTextFactoryFolder = 4789;
constexpr int kTextFavorites = 4790;
constexpr int kTextHistory = 4791;
constexpr int kTextBalloons = 4792;
constexpr int kTextFrameLines = 4793;
constexpr int kTextFolder = 4796;
constexpr int kTextFound = 4797;
constexpr int kTextFormerFolder = 10067;

UCString LoadText(int id) {
  UCString text;
  text.LoadStringA(id);
  return text;
}

int FixedNameText(int32_t kind) {
  switch (kind) {
    case VIRTUAL_TONE_ROOT: return kTextToneRoot;
    case VIRTUAL_MATERIAL_ROOT: return kTextMaterialRoot;
    case 9: return 4796;
    case VIRTUAL_FRAME_LINES: return kTextFrameLines;
    case 11: return 4788;
    case VIRTUAL_BALLOONS: return kTextBalloons;
    case 13: return 4788;
    default: return 0;
  }
}

int FixedTypeText(int32_t kind) {
  switch (kind) {
    case VIRTUAL_TONE_ROOT: return kTextToneRoot;
    case VIRTUAL_MATERIAL_ROOT: return kTextMaterialRoot;
    case 9: return 4796;
    case VIRTUAL_FRAME_LINES: return kTextFrameLines;
    case 11: return 4795;
    case VIRTUAL_BALLOONS: return kTextBalloons;
    case 13: return 4794;
    default: return 0;
  }
}

// The link category behind a list-backed virtual folder, 0 for the others.
int LinkCategoryOf(int32_t kind) {
  switch (kind) {
    case VIRTUAL_TONE_FAVORITES: return ITEMLINK_TONE_FAVORITE;
    case VIRTUAL_MATERIAL_FAVORITES: return ITEMLINK_MATERIAL_FAVORITE;
    case VIRTUAL_TONE_HISTORY: return ITEMLINK_TONE_RECORD;
    case VIRTUAL_MATERIAL_HISTORY: return ITEMLINK_MATERIAL_RECORD;
    case VIRTUAL_TONE_FOUND: return ITEMLINK_TONE_FIND;
    case VIRTUAL_MATERIAL_FOUND: return ITEMLINK_MATERIAL_FIND;
    case 14: return 8;
    case 15: return 9;
    case 17: return 10;
    case 18: return 11;
    default: return 0;
  }
}

CBrowseItem *NamedItem(const UCFilePath &path, int text) {
  auto *item = new CBrowseItem;
  if (!item->SetPath(path)) {
    delete item;
    return nullptr;
  }
  item->SetDisplayName(LoadText(text));
  return item;
}

CBrowseItem *VirtualItem(int32_t kind, int text) {
  auto *item = new CBrowseItem;
  item->SetVirtual(kind, LoadText(text));
  return item;
}

bool IsUnder(const UCFilePath &path, const char *folder) { return IsPathInFolder(path, UCFilePath(folder)) != 0; }

// A folder that lists as a sub-folder in a tree: visible, and not a material.
bool IsTreeFolder(UCFindFile &find) {
  if (!find.IsFolder() || find.IsParentFolder() || find.IsHidden()) return false;
  UCFilePath descriptor(find.GetFilePath());
  descriptor.CatSubPath(MATERIAL_DESCRIPTOR_NAME);
  return !descriptor.IsExistence();
}

}  // namespace

CBrowseItem::CBrowseItem() = default;

CBrowseItem::CBrowseItem(const UCFilePath &path) { SetPath(path); }

CBrowseItem::CBrowseItem(const CBrowseItem &src) { *this = src; }

CBrowseItem &CBrowseItem::operator=(const CBrowseItem &src) {
  if (this == &src) return *this;
  Reset();
  m_path = src.m_path;
  m_virtualKind = src.m_virtualKind;
  m_givenName = src.m_givenName;
  return *this;
}

CBrowseItem::~CBrowseItem() { Reset(); }

int CBrowseItem::SetPath(const UCFilePath &path) {
  if (path.IsEmpty() || !path.IsExistence()) return 0;
  Reset();
  m_path = path;
  return 1;
}

void CBrowseItem::SetVirtual(int32_t kind, const char *name) {
  Reset();
  m_path.Empty();
  m_virtualKind = kind;
  m_givenName = name ? name : "";
}

void CBrowseItem::SetDisplayName(const char *name) {
  m_givenName = name ? name : "";
  m_displayName = m_givenName;
  m_hasDisplayName = !m_givenName.IsEmpty();
}

void CBrowseItem::Reset() {
  ClearCache();
  m_childCursor = 0;
  if (m_childrenOpen) m_children.Close();
  m_childrenOpen = 0;
}

void CBrowseItem::ClearCache() {
  m_tone.reset();
  m_materialInfo.reset();
  m_childList.reset();
  m_toneFolder.reset();
  m_itemKind = ITEMKIND_UNRESOLVED;
  m_fileSize = 0;
  m_sizeFailed = 0;
  m_fileTime.Clear();
  m_timeFailed = 0;
  m_displayName.Empty();
  m_hasDisplayName = 0;
  m_typeName.Empty();
  m_hasTypeName = 0;
  m_descriptorPath.Empty();
  m_iconPath.Empty();
}

int32_t CBrowseItem::GetItemKind() {
  if (m_itemKind == ITEMKIND_UNRESOLVED) ResolveKind();
  return m_itemKind;
}

void CBrowseItem::ResolveKind() {
  m_itemKind = ITEMKIND_OTHER;
  if (m_path.IsEmpty() || IsVirtual()) return;
  if (IsFolder()) {
    UCFilePath found;
    if (FindFileOfExtension(found, m_path, "fif")) {
      m_descriptorPath = found;
      m_itemKind = ITEMKIND_TONE_FOLDER;
      GetToneFolder();
    } else if (GetExistingChildPath(found, m_path, MATERIAL_DESCRIPTOR_NAME)) {
      m_itemKind = ITEMKIND_MATERIAL;
      if (!GetMaterialInfo()) fprintf(stderr, "no material %s\n", m_path.operator const char *());
    } else if (GetFolderIconPath(found)) {
      m_iconPath = found;
      m_itemKind = ITEMKIND_ICON_FOLDER;
    }
    return;
  }
  if (m_path.IsExtensionFile("qst")) {
    m_itemKind = ITEMKIND_STORY;
  } else if (m_path.IsExtensionFile("qpg")) {
    m_itemKind = ITEMKIND_PAGE;
  } else if (m_path.IsExtensionFile("tne")) {
    m_itemKind = ITEMKIND_TONE;
    if (GetTone()) GetToneFolder();
  } else if (QVFPIManager *plugins = GetFilePlugIns(); plugins && plugins->GetFPIModule(m_path, QVFPI_TYPE_READ)) {
    m_itemKind = ITEMKIND_PLUGIN_IMAGE;
  }
}

QVTone *CBrowseItem::GetTone() {
  if (GetItemKind() != ITEMKIND_TONE) return nullptr;
  if (m_tone) return m_tone.get();
  auto tone = std::make_unique<QVTone>();
  try {
    UCFilePath path(m_path);
    if (tone->OnOpenDocument(path)) m_tone = std::move(tone);
  } catch (...) {
  }
  if (!m_tone) m_itemKind = ITEMKIND_OTHER;
  return m_tone.get();
}

MATERIALFOLDERINFO *CBrowseItem::GetMaterialInfo() {
  if (GetItemKind() != ITEMKIND_MATERIAL) return nullptr;
  if (m_materialInfo) return m_materialInfo.get();
  auto info = std::make_unique<MATERIALFOLDERINFO>();
  try {
    if (info->ReadFromFolder(m_path)) m_materialInfo = std::move(info);
  } catch (...) {
  }
  if (!m_materialInfo) m_itemKind = ITEMKIND_OTHER;
  return m_materialInfo.get();
}

CToneFolder *CBrowseItem::GetToneFolder() {
  if (m_toneFolder) return m_toneFolder.get();
  const int32_t kind = GetItemKind();
  if (kind == ITEMKIND_TONE_FOLDER) {
    if (!m_descriptorPath.IsEmpty() && m_descriptorPath.IsExistence()) {
      auto folder = std::make_unique<CToneFolder>();
      folder->SetDescriptorPath(m_descriptorPath);
      try {
        folder->Read();
        m_toneFolder = std::move(folder);
      } catch (...) {
      }
    }
    if (!m_toneFolder) {
      m_descriptorPath.Empty();
      m_itemKind = ITEMKIND_OTHER;
    }
  } else if (kind == ITEMKIND_TONE) {
    UCFilePath parent;
    m_path.GetFolderPath(parent);
    CBrowseItem folder(parent);
    if (folder.IsToneFolder())
      if (CToneFolder *found = folder.GetToneFolder()) m_toneFolder = std::make_unique<CToneFolder>(*found);
  }
  return m_toneFolder.get();
}

int CBrowseItem::GetFilePath(UCFilePath &out) const {
  out = m_path;
  return !m_path.IsEmpty();
}

int CBrowseItem::IsShortcut() const {
  if (m_path.IsEmpty()) return 0;
  if (m_path.IsExtensionFile("lnk")) return 1;
  return m_path.IsAliasFile() ? 1 : 0;
}

int CBrowseItem::IsSame(const CBrowseItem &other) const {
  if (IsVirtual() || other.IsVirtual()) return m_virtualKind == other.m_virtualKind;
  return !m_path.IsEmpty() && !other.m_path.IsEmpty() && m_path == other.m_path;
}

int CBrowseItem::IsFolder() const {
  if (m_path.IsEmpty()) return IsVirtual();
  if (m_path.IsRoot()) return 1;
  if (!m_path.IsExistence() || !m_path.IsFolder()) return 0;
  return !m_path.IsExtensionFile("zip") && !m_path.IsExtensionFile("cab");
}

int CBrowseItem::Exists() const {
  if (IsVirtual()) return 1;
  return !m_path.IsEmpty() && m_path.IsExistence();
}

int GetStoreKindOfPath(const UCFilePath &path) {
  if (path.IsEmpty()) return STOREKIND_NONE;
  const MaterialFolders f = GetMaterialFolders();
  if (IsPathInFolder(path, f.factoryTone)) return STOREKIND_FACTORY_TONE;
  if (IsPathInFolder(path, f.userTone)) return STOREKIND_USER_TONE;
  if (!f.oldTone.IsEmpty() && f.oldTone.IsExistence() && IsPathInFolder(path, f.oldTone)) return STOREKIND_USER_TONE;
  if (IsPathInFolder(path, f.factoryMaterial)) return STOREKIND_FACTORY_MATERIAL;
  if (IsPathInFolder(path, f.userMaterial)) return STOREKIND_USER_MATERIAL;
  return STOREKIND_NONE;
}

int CBrowseItem::GetStoreKind() const { return GetStoreKindOfPath(m_path); }

int CBrowseItem::IsToneStore() const {
  const int k = GetStoreKind();
  return k == STOREKIND_FACTORY_TONE || k == STOREKIND_USER_TONE;
}

int CBrowseItem::IsMaterialStore() const {
  const int k = GetStoreKind();
  return k == STOREKIND_FACTORY_MATERIAL || k == STOREKIND_USER_MATERIAL;
}

int CBrowseItem::IsSystemItem() const {
  if (IsVirtual() || m_path.IsEmpty() || m_path.IsRoot()) return 1;
  if (m_path.IsHidden()) return 1;
  const MaterialFolders f = GetMaterialFolders();
  if (IsPathInFolder(m_path, f.programFolder)) return 1;
  return IsUnder(m_path, "/usr") || IsUnder(m_path, "/etc") || IsUnder(m_path, "/opt");
}

int CBrowseItem::IsProtected() {
  if (IsSystemItem()) return 1;
  const int32_t kind = GetItemKind();
  if (kind == ITEMKIND_TONE || kind == ITEMKIND_TONE_FOLDER)
    if (CToneFolder *folder = GetToneFolder(); folder && folder->IsLocked()) return 1;
  if (m_path.IsEmpty() || m_path.GetReadOnly()) return 1;
  const MaterialFolders f = GetMaterialFolders();
  if (IsPathInFolder(m_path, f.systemData)) return 1;
  if (!f.userTone.IsEmpty() && m_path == f.userTone) return 1;
  return !f.oldTone.IsEmpty() && m_path == f.oldTone;
}

int CBrowseItem::IsOpenInWindow() const {
  CBaseApp *app = GetApp();
  return app && !m_path.IsEmpty() && app->FindDocWindowByPath(m_path, 0) != nullptr;
}

int CBrowseItem::GetFindData(UCFindData &out) const {
  if (IsVirtual() || m_path.IsEmpty() || !m_path.IsExistence()) return 0;
  char native[MAX_PATH * 2] = {};
  m_path.GetNativePath(native);
  struct stat st{};
  if (stat(native, &st) != 0) return 0;
  out = UCFindData{};
  out.dwFileAttributes = S_ISDIR(st.st_mode) ? UC_FILE_ATTRIBUTE_DIRECTORY : UC_FILE_ATTRIBUTE_NORMAL;
  if ((st.st_mode & 0222) == 0) out.dwFileAttributes |= UC_FILE_ATTRIBUTE_READONLY;
  if (m_path.IsHidden()) out.dwFileAttributes |= UC_FILE_ATTRIBUTE_HIDDEN;
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  out.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  out.nFileSizeLow = static_cast<DWORD>(size);
  // 100 ns steps since 1601.
  const uint64_t stamp = (static_cast<uint64_t>(st.st_mtime) + 11644473600ull) * 10000000ull;
  out.ftLastWriteTime.dwLowDateTime = static_cast<DWORD>(stamp);
  out.ftLastWriteTime.dwHighDateTime = static_cast<DWORD>(stamp >> 32);
  UCString name;
  m_path.GetFileName(name);
  snprintf(out.cFileName, sizeof out.cFileName, "%s", name.GetStr());
  return 1;
}

int CBrowseItem::GetFileSize(uint64_t &out) {
  if (m_fileSize) {
    out = m_fileSize;
    return 1;
  }
  out = 0;
  if (m_sizeFailed) return 0;
  bool ok = false;
  if (!IsVirtual()) {
    if (IsMaterial()) {
      MATERIALFOLDERINFO *info = GetMaterialInfo();
      CBrowseItem main;
      uint64_t size = 0;
      if (info && main.SetPath(info->mainFilePath) && main.GetFileSize(size)) {
        m_fileSize = size;
        ok = true;
      }
    } else if (!IsFolder()) {
      UCFindData data{};
      if (GetFindData(data)) {
        m_fileSize = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        ok = true;
      }
    }
  }
  if (!ok) {
    m_sizeFailed = 1;
    return 0;
  }
  out = m_fileSize;
  return 1;
}

int CBrowseItem::GetFileTime(UCTime &out) {
  if (m_fileTime.IsValid()) {
    out = m_fileTime;
    return 1;
  }
  if (IsVirtual() || m_timeFailed) return 0;
  if (m_path.IsEmpty() || !m_path.IsExistence()) {
    m_timeFailed = 1;
    return 0;
  }
  m_path.GetTime(m_fileTime);
  if (!m_fileTime.IsValid()) {
    m_timeFailed = 1;
    return 0;
  }
  out = m_fileTime;
  return 1;
}

UCString CBrowseItem::GetDisplayName() {
  if (m_hasDisplayName) return m_displayName;
  if (const int text = FixedNameText(m_virtualKind)) {
    m_displayName = LoadText(text);
  } else if (IsVirtual() || !m_givenName.IsEmpty()) {
    m_displayName = m_givenName;
  } else if (IsTone() && GetTone()) {
    m_displayName = GetTone()->GetName();
  } else if (IsMaterial() && GetMaterialInfo()) {
    m_displayName = GetMaterialInfo()->name;
  } else {
    m_path.GetFileName(m_displayName);
  }
  m_hasDisplayName = 1;
  return m_displayName;
}

UCString CBrowseItem::GetTypeName() {
  if (m_hasTypeName) return m_typeName;
  if (const int text = FixedTypeText(m_virtualKind)) {
    m_typeName = LoadText(text);
  } else if (IsVirtual()) {
    m_typeName.Empty();
  } else if (IsTone() && GetTone()) {
    const int32_t type = GetTone()->GetToneType();
    m_typeName = LoadText(type >= 1 && type <= 7 ? kTextToneTypes[type] : kTextToneRoot);
  } else if (IsMaterial() && GetMaterialInfo()) {
    m_typeName = GetMaterialInfo()->typeName;
  } else if (IsFolder()) {
    m_typeName = LoadText(kTextFolder);
  } else if (!m_path.IsEmpty()) {
    // Files are typed by their extension alone.
    UCString name, extension;
    m_path.GetNameAndExtension(name, extension);
    extension.MakeUpper();
    m_typeName = extension;
  }
  m_hasTypeName = 1;
  return m_typeName;
}

int CBrowseItem::Compare(CBrowseItem &other) {
  if (IsVirtual() && other.IsVirtual()) return m_virtualKind - other.m_virtualKind;
  if (IsVirtual()) return 1;
  if (other.IsVirtual()) return -1;
  const bool mine = IsFolder() && !IsMaterial();
  const bool theirs = other.IsFolder() && !other.IsMaterial();
  if (mine != theirs) return mine ? -1 : 1;
  return GetDisplayName().CompareNoCase(other.GetDisplayName());
}

CBrowseItem *CBrowseItem::FindFirstChild(int *failed) {
  if (failed) *failed = 0;
  m_childCursor = 0;
  switch (m_virtualKind) {
    case VIRTUAL_TONE_ROOT:
    case VIRTUAL_MATERIAL_ROOT: return NextRootChild();
    case VIRTUAL_FRAME_LINES:
    case VIRTUAL_BALLOONS: {
      const MaterialFolders f = GetMaterialFolders();
      const UCFilePath &folder = m_virtualKind == VIRTUAL_FRAME_LINES ? f.factoryFrameLine : f.factoryBalloon;
      m_childCursor = 1;
      return folder.IsExistence() ? NamedItem(folder, kTextFactoryFolder) : nullptr;
    }
    case VIRTUAL_NONE: {
      if (IsMaterial() || !IsFolder()) return nullptr;
      if (m_childrenOpen) m_children.Close();
      m_childrenOpen = m_children.First(m_path);
      if (!m_childrenOpen) {
        if (failed) *failed = 1;
        return nullptr;
      }
      m_childCursor = -1;
      return NextRealChild();
    }
    default: break;
  }
  const int category = LinkCategoryOf(m_virtualKind);
  if (!category) return nullptr;
  m_childList = std::make_unique<CItemLink>(category, 1);
  if (m_childList->GetCount() == 0) {
    m_childList.reset();
    return nullptr;
  }
  m_childCursor = 1;
  return new CBrowseItem(*m_childList->GetAt(0));
}

CBrowseItem *CBrowseItem::FindNextChild() {
  switch (m_virtualKind) {
    case VIRTUAL_TONE_ROOT:
    case VIRTUAL_MATERIAL_ROOT: return NextRootChild();
    case VIRTUAL_FRAME_LINES:
    case VIRTUAL_BALLOONS: m_childCursor = 0; return nullptr;
    case VIRTUAL_NONE: return m_childrenOpen ? NextRealChild() : nullptr;
    default: break;
  }
  if (!m_childList) return nullptr;
  if (m_childCursor >= m_childList->GetCount()) {
    m_childList.reset();
    m_childCursor = 0;
    return nullptr;
  }
  return new CBrowseItem(*m_childList->GetAt(m_childCursor++));
}

CBrowseItem *CBrowseItem::NextRootChild() {
  const MaterialFolders f = GetMaterialFolders();
  const bool tones = m_virtualKind == VIRTUAL_TONE_ROOT;
  while (true) {
    const int at = m_childCursor++;
    CBrowseItem *item = nullptr;
    if (tones) {
      switch (at) {
        case 0: item = f.factoryTone.IsExistence() ? NamedItem(f.factoryTone, kTextFactoryFolder) : nullptr; break;
        case 1:
          EnsureMaterialFolder(f.userTone);
          item = NamedItem(f.userTone, kTextUserFolder);
          break;
        case 2:
          if (!f.oldTone.IsEmpty() && f.oldTone.IsExistence() && IsShowV3Folder())
            item = NamedItem(f.oldTone, kTextFormerFolder);
          break;
        case 3: item = VirtualItem(VIRTUAL_TONE_FAVORITES, kTextFavorites); break;
        case 4: item = VirtualItem(VIRTUAL_TONE_HISTORY, kTextHistory); break;
        case 5: item = VirtualItem(VIRTUAL_TONE_FOUND, kTextFound); break;
        default: m_childCursor = 0; return nullptr;
      }
    } else {
      switch (at) {
        case 0:
          item = f.factoryMaterial.IsExistence() ? NamedItem(f.factoryMaterial, kTextFactoryFolder) : nullptr;
          break;
        case 1: item = VirtualItem(VIRTUAL_MATERIAL_FAVORITES, kTextFavorites); break;
        case 2: item = VirtualItem(VIRTUAL_MATERIAL_HISTORY, kTextHistory); break;
        case 3: item = VirtualItem(VIRTUAL_MATERIAL_FOUND, kTextFound); break;
        default: m_childCursor = 0; return nullptr;
      }
    }
    if (item) return item;
  }
}

CBrowseItem *CBrowseItem::NextRealChild() {
  while (true) {
    if (m_childCursor == -1) {
      m_childCursor = 0;
    } else if (!m_children.Next()) {
      m_children.Close();
      m_childrenOpen = 0;
      return nullptr;
    }
    if (m_children.IsParentFolder() || m_children.IsHidden()) continue;
    auto *child = new CBrowseItem;
    if (child->SetPath(m_children.GetFilePath())) return child;
    delete child;
  }
}

int CBrowseItem::HasSubFolders() {
  const MaterialFolders f = GetMaterialFolders();
  switch (m_virtualKind) {
    case VIRTUAL_NONE: break;
    case VIRTUAL_TONE_ROOT: return f.factoryTone.IsExistence();
    case VIRTUAL_MATERIAL_ROOT: return f.factoryMaterial.IsExistence();
    case VIRTUAL_FRAME_LINES: return f.factoryFrameLine.IsExistence();
    case VIRTUAL_BALLOONS: return f.factoryBalloon.IsExistence();
    default: return 0;
  }
  if (m_path.IsEmpty() || IsMaterial() || !IsFolder()) return 0;
  UCFindFile find;
  if (!find.First(m_path)) return 0;
  do {
    if (IsTreeFolder(find)) return 1;
  } while (find.Next());
  return 0;
}

int CBrowseItem::GetFolderIconPath(UCFilePath &out) const {
  const int store = GetStoreKind();
  if (store != STOREKIND_FACTORY_MATERIAL && store != STOREKIND_USER_MATERIAL) return 0;
  if (!GetExistingChildPath(out, m_path, MATERIAL_ICON_NAME)) return 0;
  if (!out.IsHidden()) {
    try {
      out.SetHidden(1);
    } catch (...) {
    }
  }
  return 1;
}

int FindFileOfExtension(UCFilePath &out, const UCFilePath &folder, const char *extension) {
  UCFindFile find;
  if (folder.IsEmpty() || !find.First(folder)) return 0;
  do {
    if (find.IsParentFolder() || find.IsFolder()) continue;
    const UCFilePath &path = find.GetFilePath();
    if (path.IsExtensionFile(extension)) {
      out = path;
      return 1;
    }
  } while (find.Next());
  return 0;
}

int GetExistingChildPath(UCFilePath &out, const UCFilePath &folder, const char *name) {
  if (folder.IsEmpty()) return 0;
  UCFilePath child(folder);
  child.CatSubPath(name);
  if (!child.IsExistence()) return 0;
  out = child;
  return 1;
}
