/*
 * Models one entry of the tone and material browser, either a real path, bound to the shell
 * namespace where that works, or a virtual folder known by its kind. Kind, names, size, time and
 * loaded contents are worked out when first asked for and kept until ClearCache; a failed load
 * turns the kind into ITEMKIND_OTHER, so it is not tried again. FindFirstChild and FindNextChild
 * keep their position in the item itself, so an item can run one listing at a time. The children
 * they return are new items that the caller must delete.
 */
#include "app/materials/browseitem.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "app/materials/itemlink.h"
#include "app/materials/materialfolders.h"
#include "app/shell/baseapp.h"
#include "app/tools/qvfpimanager.h"
#include "common/base/ucexception.h"
#include "core/tones/qvtone.h"
#include "platform/win/windows.h"

namespace {

constexpr int kTextToneRoot = 4780;
constexpr int kTextMaterialRoot = 4781;
// Indexed by tone type 1 to 7; entry 0 only fills the place, and types 4 and 5 share a text.
constexpr int kTextToneTypes[] = {4780, 4782, 4783, 4784, 4785, 4785, 4786, 4787};
constexpr int kTextUserFolder = 4788;
constexpr int kTextFactoryFolder = 4789;
constexpr int kTextFavorites = 4790;
constexpr int kTextHistory = 4791;
constexpr int kTextBalloons = 4792;
constexpr int kTextFrameLines = 4793;
constexpr int kTextFolder = 4796;  // a virtual folder without a list
constexpr int kTextFound = 4797;
constexpr int kTextFormerFolder = 10067;

HWND MainWindow() {
  CBaseApp *app = GetApp();
  return app ? app->GetMainWindow() : nullptr;
}

UCString LoadText(int id) {
  UCString text;
  text.LoadStringA(id);
  return text;
}

// 0 means that the kind has no fixed name, and GetDisplayName then looks further.
int FixedNameText(int32_t kind) {
  switch (kind) {
    case VIRTUAL_TONE_ROOT: return kTextToneRoot;
    case VIRTUAL_MATERIAL_ROOT: return kTextMaterialRoot;
    case 9: return kTextFolder;
    case VIRTUAL_FRAME_LINES: return kTextFrameLines;
    case 11: return 4788;
    case VIRTUAL_BALLOONS: return kTextBalloons;
    case 13: return 4788;
    default: return 0;
  }
}

// Differs from FixedNameText only for kinds 11 and 13, which share a name but have a type text
// each.
int FixedTypeText(int32_t kind) {
  switch (kind) {
    case VIRTUAL_TONE_ROOT: return kTextToneRoot;
    case VIRTUAL_MATERIAL_ROOT: return kTextMaterialRoot;
    case 9: return kTextFolder;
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
  // SetPath refuses a path that does not exist, so the caller gets null for a missing folder.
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

// Shell item lists come from the shell's allocator and must go back to it, not to delete or free.
// The pointer is cleared, so a second call does nothing.
void FreeList(ITEMIDLIST *&list) {
  if (!list) return;
  IMalloc *malloc = nullptr;
  if (SUCCEEDED(SHGetMalloc(&malloc)) && malloc) malloc->Free(list);
  list = nullptr;
}

template <class Interface>
void ReleaseRef(Interface *&object) {
  if (object) object->Release();
  object = nullptr;
}

// The last item of a list, or null for the empty one.
LPCITEMIDLIST LastItem(LPCITEMIDLIST list) {
  auto *p = reinterpret_cast<const BYTE *>(list);
  const BYTE *last = nullptr;
  // Each item starts with its own size in 16 bits, and a size of 0 ends the list. Sizes 20, 24, 0
  // give the item at byte 20. The size is copied out because items need not be aligned.
  for (USHORT cb; std::memcpy(&cb, p, sizeof cb), cb != 0; p += cb) last = p;
  return reinterpret_cast<LPCITEMIDLIST>(last);
}

// The shell may answer with a wide string of its own, an offset into the item, or text inside the
// structure. The item must be the one the name was asked for, or the offset points at the wrong
// bytes.
UCString FromStrRet(STRRET &name, LPCITEMIDLIST item) {
  UCString out;
  switch (name.uType) {
    case STRRET_WSTR: {
      const int n = WideCharToMultiByte(CP_ACP, 0, name.pOleStr, -1, nullptr, 0, nullptr, nullptr);
      // The count includes the closing zero, as the length passed is -1: "abc" gives 4. On failure
      // a single zero byte yields an empty string.
      std::string text(n > 0 ? static_cast<size_t>(n) : 1, '\0');
      if (n > 0) WideCharToMultiByte(CP_ACP, 0, name.pOleStr, -1, text.data(), n, nullptr, nullptr);
      out = text.c_str();
      IMalloc *malloc = nullptr;
      // The wide string was allocated for the caller, who has to free it.
      if (SUCCEEDED(SHGetMalloc(&malloc)) && malloc) malloc->Free(name.pOleStr);
      break;
    }
    case STRRET_OFFSET: out = reinterpret_cast<const char *>(item) + name.uOffset; break;
    default: out = name.cStr; break;
  }
  return out;
}

}  // namespace

CBrowseItem::CBrowseItem() = default;

// A path that does not exist leaves the item without one; Exists tells.
CBrowseItem::CBrowseItem(const UCFilePath &path) { SetPath(path); }

CBrowseItem::CBrowseItem(const CBrowseItem &src) { *this = src; }

// Copies what the item stands for, not its caches or a running listing; the copy works these out
// again when asked.
CBrowseItem &CBrowseItem::operator=(const CBrowseItem &src) {
  if (this == &src) return *this;
  Reset();
  m_path = src.m_path;
  m_virtualKind = src.m_virtualKind;
  m_givenName = src.m_givenName;
  if (src.IsShellItem()) {
    // Lists are cloned, since each item frees its own, while the folder interfaces are shared by
    // counting a reference.
    m_absoluteList = ILClone(src.m_absoluteList);
    m_relativeList = ILClone(src.m_relativeList);
    if (m_absoluteList && m_relativeList) {
      m_parentFolder = src.m_parentFolder;
      m_parentFolder->AddRef();
      if ((m_ownFolder = src.m_ownFolder)) m_ownFolder->AddRef();
    } else {
      // One list without the other is no use, so the copy then stands by its path alone.
      FreeList(m_absoluteList);
      FreeList(m_relativeList);
    }
  }
  return *this;
}

CBrowseItem::~CBrowseItem() { Reset(); }

int CBrowseItem::SetPath(const UCFilePath &path) {
  // Tested before Reset, so a refused path leaves the item as it was.
  if (path.IsEmpty() || !path.IsExistence()) return 0;
  Reset();
  m_path = path;
  BindShell();
  return 1;
}

// The root has no parent in the namespace; it stays bound by path alone, as does any path the shell
// cannot parse.
void CBrowseItem::BindShell() {
  if (m_path.IsRoot()) return;
  IShellFolder *desktop = nullptr;
  if (FAILED(SHGetDesktopFolder(&desktop)) || !desktop) return;
  UCFilePath parentPath;
  m_path.GetFolderPath(parentPath);
  // ParseDisplayName takes a writable pointer, so both names live in local strings that last until
  // the parsing is over.
  std::u16string parentName = WideText(parentPath), fullName = WideText(m_path);
  LPITEMIDLIST parentList = nullptr, whole = nullptr;
  IShellFolder *parent = nullptr;
  // The parent is parsed and bound first because the shell answers questions about an item through
  // its parent folder, given the item's list relative to it.
  if (SUCCEEDED(desktop->ParseDisplayName(nullptr, nullptr, reinterpret_cast<LPWSTR>(parentName.data()), nullptr,
                                          &parentList, nullptr)) &&
      SUCCEEDED(desktop->BindToObject(parentList, nullptr, IID_IShellFolder, reinterpret_cast<void **>(&parent))) &&
      SUCCEEDED(desktop->ParseDisplayName(nullptr, nullptr, reinterpret_cast<LPWSTR>(fullName.data()), nullptr,
                                          &whole, nullptr))) {
    if (LPCITEMIDLIST last = LastItem(whole)) {
      // The last part of the full list is the item as its parent knows it.
      m_relativeList = ILClone(last);
      if (m_relativeList) {
        // Ownership passes to the members and the locals are cleared, so the clean-up below frees
        // only what was not handed over. The two lists and the parent folder are set together or
        // not at all.
        m_absoluteList = whole;
        whole = nullptr;
        m_parentFolder = parent;
        parent = nullptr;
      }
    }
  }
  ReleaseRef(parent);
  FreeList(parentList);
  FreeList(whole);
  desktop->Release();
}

// What is released is also set to null, so calling this twice does no harm.
void CBrowseItem::ReleaseShell() {
  ReleaseRef(m_shellChildren);
  ReleaseRef(m_ownFolder);
  ReleaseRef(m_parentFolder);
  FreeList(m_absoluteList);
  FreeList(m_relativeList);
}

unsigned long CBrowseItem::ShellAttributes(unsigned long asked) const {
  if (!IsShellItem()) return 0;
  // The call reads the wanted attributes from this variable and writes its answer over them.
  ULONG attributes = asked;
  LPCITEMIDLIST items[] = {m_relativeList};
  if (FAILED(m_parentFolder->GetAttributesOf(1, items, &attributes))) return 0;
  // The shell may report more attributes than were asked for, so the rest is masked out.
  return attributes & asked;
}

void CBrowseItem::SetVirtual(int32_t kind, const char *name) {
  Reset();
  // An empty path keeps the path-based questions from answering for the item's former file.
  m_path.Empty();
  m_virtualKind = kind;
  m_givenName = name ? name : "";
}

// The given name is kept apart from the cached one, so it outlives ClearCache and is copied with
// the item. An empty or null name drops the cached name, and the next GetDisplayName works it out
// afresh.
void CBrowseItem::SetDisplayName(const char *name) {
  m_givenName = name ? name : "";
  m_displayName = m_givenName;
  m_hasDisplayName = !m_givenName.IsEmpty();
}

// Drops all that was derived from the path and ends a running listing, but keeps the path, virtual
// kind and given name for the caller to replace.
void CBrowseItem::Reset() {
  ClearCache();
  m_childCursor = 0;
  if (m_childrenOpen) m_children.Close();
  m_childrenOpen = 0;
  ReleaseShell();
}

void CBrowseItem::ClearCache() {
  m_thumbnail.reset();
  m_imageInfo.reset();
  m_tone.reset();
  m_materialInfo.reset();
  m_childList.reset();
  m_toneFolder.reset();
  m_itemKind = ITEMKIND_UNRESOLVED;
  m_fileSize = 0;
  // Clearing the failure marks lets size and time be tried again.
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
  // Stays so for an item that matches nothing below, which also keeps it from being resolved
  // again.
  m_itemKind = ITEMKIND_OTHER;
  if (m_path.IsEmpty() || IsVirtual()) return;
  if (IsFolder()) {
    UCFilePath found;
    // The order decides: a folder with both a fif file and a material descriptor is a tone folder.
    if (FindFileOfExtension(found, m_path, "fif")) {
      m_descriptorPath = found;
      // The kind has to be set before the loader is called, because GetToneFolder works by kind;
      // if the reading fails, it sets the kind back to ITEMKIND_OTHER.
      m_itemKind = ITEMKIND_TONE_FOLDER;
      GetToneFolder();
    } else if (GetExistingChildPath(found, m_path, MATERIAL_DESCRIPTOR_NAME)) {
      m_itemKind = ITEMKIND_MATERIAL;
      GetMaterialInfo();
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
    // An unreadable tone has already lost its kind here, and its folder is not looked up.
    if (GetTone()) GetToneFolder();
  } else if (QVFPIManager *plugins = GetFilePlugIns(); plugins && plugins->GetFPIModule(m_path, QVFPI_TYPE_READ)) {
    // Plug-ins are asked last, so they never claim the program's own file types.
    m_itemKind = ITEMKIND_PLUGIN_IMAGE;
  }
}

QVTone *CBrowseItem::GetTone() {
  // Asking for the kind may itself load the tone through ResolveKind, which is why the cache is
  // tested after it.
  if (GetItemKind() != ITEMKIND_TONE) return nullptr;
  if (m_tone) return m_tone.get();
  auto tone = std::make_unique<QVTone>();
  // An exception while reading counts the same as an unreadable file.
  try {
    UCFilePath path(m_path);
    if (tone->OnOpenDocument(path)) m_tone = std::move(tone);
  } catch (...) {
  }
  // Without this, each later call would read the broken file again.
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
  // As with tones, a folder whose descriptor cannot be read stops being a material until the cache
  // is cleared.
  if (!m_materialInfo) m_itemKind = ITEMKIND_OTHER;
  return m_materialInfo.get();
}

CToneFolder *CBrowseItem::GetToneFolder() {
  if (m_toneFolder) return m_toneFolder.get();
  const int32_t kind = GetItemKind();
  if (kind == ITEMKIND_TONE_FOLDER) {
    if (!m_descriptorPath.IsEmpty() && m_descriptorPath.IsExistence()) {
      auto folder = std::make_unique<CToneFolder>();
      // Read takes the file from this path, so the path goes in first.
      folder->SetDescriptorPath(m_descriptorPath);
      try {
        folder->Read();
        m_toneFolder = std::move(folder);
      } catch (...) {
      }
    }
    if (!m_toneFolder) {
      // The path is dropped with the kind, as it no longer describes this item.
      m_descriptorPath.Empty();
      m_itemKind = ITEMKIND_OTHER;
    }
  } else if (kind == ITEMKIND_TONE) {
    UCFilePath parent;
    m_path.GetFolderPath(parent);
    // A tone borrows the settings of the folder it lies in. This item is temporary and owns what
    // it reads, so the tone keeps a copy. A tone outside a tone folder gets null but stays a tone.
    CBrowseItem folder(parent);
    if (folder.IsToneFolder())
      if (CToneFolder *found = folder.GetToneFolder()) m_toneFolder = std::make_unique<CToneFolder>(*found);
  }
  return m_toneFolder.get();
}

int CBrowseItem::GetFilePath(UCFilePath &out) const {
  if (IsShellItem()) {
    char path[MAX_PATH];
    // Fails for shell objects that have no place in the file system, and out is then left alone.
    if (!SHGetPathFromIDListA(m_absoluteList, path)) return 0;
    out = UCFilePath(path);
    return 1;
  }
  // Here out is overwritten even when the result is 0, with an empty path.
  out = m_path;
  return !m_path.IsEmpty();
}

int CBrowseItem::IsShared() const { return ShellAttributes(SFGAO_SHARE) ? 1 : 0; }

int CBrowseItem::IsShortcut() const {
  if (IsShellItem()) return ShellAttributes(SFGAO_LINK) ? 1 : 0;
  // Without the shell only the extension can tell.
  return !m_path.IsEmpty() && m_path.IsExtensionFile("lnk") ? 1 : 0;
}

int CBrowseItem::IsSame(const CBrowseItem &other) const {
  // A real item has kind VIRTUAL_NONE, so it never equals a virtual one; two virtual items are the
  // same when their kinds are, whatever their names.
  if (IsVirtual() || other.IsVirtual()) return m_virtualKind == other.m_virtualKind;
  // Two items without a path are not the same, as nothing shows that they match.
  return !m_path.IsEmpty() && !other.m_path.IsEmpty() && m_path == other.m_path;
}

int CBrowseItem::IsFolder() const {
  // With no path to look at, a shell object counts as a folder.
  if (m_path.IsEmpty()) return IsVirtual() || IsShellItem();
  if (m_path.IsRoot()) return 1;
  // The shell can present archives as folders; here zip and cab are files, so they are not
  // entered. The path test further down keeps to the same rule.
  if (IsShellItem())
    return ShellAttributes(SFGAO_FOLDER) && !m_path.IsExtensionFile("zip") && !m_path.IsExtensionFile("cab");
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
  // The first match wins, which matters if one of these folders lies inside another.
  if (IsPathInFolder(path, f.factoryTone)) return STOREKIND_FACTORY_TONE;
  if (IsPathInFolder(path, f.userTone)) return STOREKIND_USER_TONE;
  // The former tone folder counts as a user store, but only while it is there.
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

// Tells what the browser must leave alone by its place alone, without loading anything.
int CBrowseItem::IsSystemItem() const {
  if (IsVirtual() || m_path.IsEmpty() || m_path.IsRoot()) return 1;
  if (m_path.IsHidden()) return 1;
  const MaterialFolders f = GetMaterialFolders();
  if (IsPathInFolder(m_path, f.programFolder)) return 1;
  return IsUnder(m_path, "/usr") || IsUnder(m_path, "/etc") || IsUnder(m_path, "/opt");
}

int CBrowseItem::IsProtected() {
  if (IsSystemItem()) return 1;
  // Finding the kind may read files, which is why this method is not const.
  const int32_t kind = GetItemKind();
  if (kind == ITEMKIND_TONE || kind == ITEMKIND_TONE_FOLDER)
    if (CToneFolder *folder = GetToneFolder(); folder && folder->IsLocked()) return 1;
  if (m_path.IsEmpty() || m_path.GetReadOnly()) return 1;
  const MaterialFolders f = GetMaterialFolders();
  // Everything under the system data is protected, while the user and former tone folders are
  // protected only themselves: a tone inside them can still be changed.
  if (IsPathInFolder(m_path, f.systemData)) return 1;
  if (!f.userTone.IsEmpty() && m_path == f.userTone) return 1;
  return !f.oldTone.IsEmpty() && m_path == f.oldTone;
}

int CBrowseItem::IsOpenInWindow() const {
  CBaseApp *app = GetApp();
  return app && !m_path.IsEmpty() && app->FindDocWindowByPath(m_path, 0) != nullptr;
}

int CBrowseItem::GetFindData(UCFindData &out) const {
  if (IsVirtual()) return 0;
  char native[MAX_PATH * 2] = {};
  struct stat st{};
  if (!m_path.IsEmpty()) m_path.GetNativePath(native);
  // The file system is asked first; the shell serves only when there is no path or stat fails.
  if (m_path.IsEmpty() || !m_path.IsExistence() || stat(native, &st) != 0) {
    WIN32_FIND_DATAA data{};
    // Only objects with a file behind them can give find data. ShellAttributes is 0 for an unbound
    // item, so the null parent folder is never passed on.
    if (!ShellAttributes(SFGAO_FILESYSTEM) ||
        FAILED(SHGetDataFromIDListA(m_parentFolder, m_relativeList, SHGDFIL_FINDDATA, &data, sizeof data)))
      return 0;
    // Cleared first, so that fields not copied below hold nothing from an earlier use.
    out = UCFindData{};
    out.dwFileAttributes = data.dwFileAttributes;
    out.ftCreationTime = data.ftCreationTime;
    out.ftLastAccessTime = data.ftLastAccessTime;
    out.ftLastWriteTime = data.ftLastWriteTime;
    out.nFileSizeHigh = data.nFileSizeHigh;
    out.nFileSizeLow = data.nFileSizeLow;
    snprintf(out.cFileName, sizeof out.cFileName, "%s", data.cFileName);
    return 1;
  }
  out = UCFindData{};
  out.dwFileAttributes = S_ISDIR(st.st_mode) ? UC_FILE_ATTRIBUTE_DIRECTORY : UC_FILE_ATTRIBUTE_NORMAL;
  // Read-only means that nobody may write: mode 0444 is, 0644 is not.
  if ((st.st_mode & 0222) == 0) out.dwFileAttributes |= UC_FILE_ATTRIBUTE_READONLY;
  if (m_path.IsHidden()) out.dwFileAttributes |= UC_FILE_ATTRIBUTE_HIDDEN;
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  // The size is split in two halves: 5368709120 bytes give high 1 and low 1073741824.
  out.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  out.nFileSizeLow = static_cast<DWORD>(size);
  // 100 ns steps since 1601.
  const uint64_t stamp = (static_cast<uint64_t>(st.st_mtime) + 11644473600ull) * 10000000ull;
  // A modification time of 0, the start of 1970, gives the stamp 116444736000000000. The creation
  // and access times stay empty on this path.
  out.ftLastWriteTime.dwLowDateTime = static_cast<DWORD>(stamp);
  out.ftLastWriteTime.dwHighDateTime = static_cast<DWORD>(stamp >> 32);
  UCString name;
  m_path.GetFileName(name);
  snprintf(out.cFileName, sizeof out.cFileName, "%s", name.GetStr());
  return 1;
}

int CBrowseItem::GetFileSize(uint64_t &out) {
  // 0 stands for not yet known, so the size of an empty file is looked up again at each call.
  if (m_fileSize) {
    out = m_fileSize;
    return 1;
  }
  out = 0;
  if (m_sizeFailed) return 0;
  bool ok = false;
  if (!IsVirtual()) {
    // A material is a folder, but its size is that of its main file, found through a second item.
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
    // Remembered so that a list asking repeatedly does not go back to the disk each time. Folders
    // other than materials end here too.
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
  // A virtual folder has no time, and one failure is enough until the cache is cleared.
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

// The first source that applies wins: the fixed text of a virtual kind, the given name, the tone's
// or material's own name, the shell's name, then the file name.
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
  } else if (STRRET name{}; IsShellItem() && SUCCEEDED(m_parentFolder->GetDisplayNameOf(m_relativeList, SHGDN_INFOLDER, &name))) {
    // Must be the list the name was asked with, as the answer may be an offset into it.
    m_displayName = FromStrRet(name, m_relativeList);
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
    // A type outside 1 to 7 gets the general tone text: type 3 loads 4784, type 9 loads 4780.
    m_typeName = LoadText(type >= 1 && type <= 7 ? kTextToneTypes[type] : kTextToneRoot);
  } else if (IsMaterial() && GetMaterialInfo()) {
    m_typeName = GetMaterialInfo()->typeName;
  } else if (SHFILEINFOA info{}; IsShellItem()) {
    // With SHGFI_PIDL the first argument is read as an item list and not as a path, hence the
    // cast.
    if (SHGetFileInfoA(reinterpret_cast<LPCSTR>(m_absoluteList), 0, &info, sizeof info, SHGFI_TYPENAME | SHGFI_PIDL))
      m_typeName = info.szTypeName;
  } else if (!m_path.IsEmpty()) {
    if (SHGetFileInfoA(m_path, 0, &info, sizeof info, SHGFI_TYPENAME)) m_typeName = info.szTypeName;
  }
  // Set even when no text was found, so an empty type is not asked for again.
  m_hasTypeName = 1;
  return m_typeName;
}

// Sorting order: folders, then files and materials, then virtual folders. Virtual ones go by kind,
// the others by name without regard to case.
int CBrowseItem::Compare(CBrowseItem &other) {
  if (IsVirtual() && other.IsVirtual()) return m_virtualKind - other.m_virtualKind;
  if (IsVirtual()) return 1;
  if (other.IsVirtual()) return -1;
  // A material is a folder on disk but is listed among the files.
  const bool mine = IsFolder() && !IsMaterial();
  const bool theirs = other.IsFolder() && !other.IsMaterial();
  if (mine != theirs) return mine ? -1 : 1;
  return GetDisplayName().CompareNoCase(other.GetDisplayName());
}

// Starts the listing over. A null result with failed at 0 means that there are no children; failed
// is 1 only when a real folder could not be opened.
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
      // These kinds have one child at most, so FindNextChild ends their listing at once.
      m_childCursor = 1;
      return folder.IsExistence() ? NamedItem(folder, kTextFactoryFolder) : nullptr;
    }
    case VIRTUAL_NONE: {
      // A material's files are its own affair, so it has no children here.
      if (IsMaterial() || !IsFolder()) return nullptr;
      if (IsShellItem()) {
        // An enumerator left from an unfinished listing has to go before a new one takes its
        // place.
        ReleaseRef(m_shellChildren);
        if (!m_ownFolder)
          m_parentFolder->BindToObject(m_relativeList, nullptr, IID_IShellFolder, reinterpret_cast<void **>(&m_ownFolder));
        if (!m_ownFolder ||
            FAILED(m_ownFolder->EnumObjects(MainWindow(), SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &m_shellChildren))) {
          m_shellChildren = nullptr;
          if (failed) *failed = 1;
          return nullptr;
        }
        return NextShellChild();
      }
      if (m_childrenOpen) m_children.Close();
      // Opening already stands on the first entry; the cursor -1 below tells NextRealChild to use
      // that entry before moving on.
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
  // Built anew each time, so a listing shows the links as they are at its start.
  m_childList = std::make_unique<CItemLink>(category, 1);
  if (m_childList->GetCount() == 0) {
    m_childList.reset();
    return nullptr;
  }
  m_childCursor = 1;
  // The child is a copy, so it lasts after the list is dropped.
  return new CBrowseItem(*m_childList->GetAt(0));
}

CBrowseItem *CBrowseItem::FindNextChild() {
  switch (m_virtualKind) {
    case VIRTUAL_TONE_ROOT:
    case VIRTUAL_MATERIAL_ROOT: return NextRootChild();
    case VIRTUAL_FRAME_LINES:
    case VIRTUAL_BALLOONS: m_childCursor = 0; return nullptr;
    case VIRTUAL_NONE:
      // Whichever listing FindFirstChild opened is still there and decides how to go on.
      if (m_shellChildren) return NextShellChild();
      return m_childrenOpen ? NextRealChild() : nullptr;
    default: break;
  }
  if (!m_childList) return nullptr;
  // With two links, FindFirstChild gives entry 0 and leaves the cursor at 1, the next call gives
  // entry 1, and the one after it frees the list.
  if (m_childCursor >= m_childList->GetCount()) {
    m_childList.reset();
    m_childCursor = 0;
    return nullptr;
  }
  return new CBrowseItem(*m_childList->GetAt(m_childCursor++));
}

// The cursor counts fixed places, not children. A place whose folder is missing gives no item, and
// the loop goes on to the next, so a null result always means the end.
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
          // Comes before NamedItem, which returns null for a folder that does not exist.
          EnsureToneFolder(f.userTone);
          item = NamedItem(f.userTone, kTextUserFolder);
          break;
        case 2:
          if (!f.oldTone.IsEmpty() && f.oldTone.IsExistence() && IsShowV3Folder())
            item = NamedItem(f.oldTone, kTextFormerFolder);
          break;
        case 3: item = VirtualItem(VIRTUAL_TONE_FAVORITES, kTextFavorites); break;
        case 4: item = VirtualItem(VIRTUAL_TONE_HISTORY, kTextHistory); break;
        case 5: item = VirtualItem(VIRTUAL_TONE_FOUND, kTextFound); break;
        // Back at 0, so a further call would begin again at the first place.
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
      // The first entry is used up now, and later rounds advance with Next.
      m_childCursor = 0;
    } else if (!m_children.Next()) {
      m_children.Close();
      m_childrenOpen = 0;
      return nullptr;
    }
    if (m_children.IsParentFolder() || m_children.IsHidden()) continue;
    auto *child = new CBrowseItem;
    // An entry that has vanished since it was listed is skipped.
    if (child->SetPath(m_children.GetFilePath())) return child;
    delete child;
  }
}

CBrowseItem *CBrowseItem::NextShellChild() {
  LPITEMIDLIST relative = nullptr;
  ULONG fetched = 0;
  while (m_shellChildren->Next(1, &relative, &fetched) == S_OK && fetched == 1) {
    auto *child = new CBrowseItem;
    // The child takes the list at once, so deleting a rejected child also frees it.
    child->m_relativeList = relative;
    // The absolute list is this item's own list with the child's part added.
    child->m_absoluteList = ILCombine(m_absoluteList, relative);
    char path[MAX_PATH];
    if (child->m_absoluteList && SHGetPathFromIDListA(child->m_absoluteList, path)) {
      // The child's parent is this item's own folder. It needs its own reference, as the child may
      // outlive this item.
      child->m_parentFolder = m_ownFolder;
      m_ownFolder->AddRef();
      child->m_path = UCFilePath(path);
      // Hidden entries, and objects without a file path, are dropped below.
      if (!child->m_path.IsHidden()) return child;
    }
    delete child;
  }
  ReleaseRef(m_shellChildren);
  return nullptr;
}

// Lets a tree decide on an expand mark without listing the children, stopping at the first folder
// that fits.
int CBrowseItem::HasSubFolders() {
  const MaterialFolders f = GetMaterialFolders();
  switch (m_virtualKind) {
    case VIRTUAL_NONE: break;
    // The roots answer by their factory folder alone, though they also list virtual folders.
    case VIRTUAL_TONE_ROOT: return f.factoryTone.IsExistence();
    case VIRTUAL_MATERIAL_ROOT: return f.factoryMaterial.IsExistence();
    case VIRTUAL_FRAME_LINES: return f.factoryFrameLine.IsExistence();
    case VIRTUAL_BALLOONS: return f.factoryBalloon.IsExistence();
    default: return 0;
  }
  // Without a path only the shell can tell.
  if (m_path.IsEmpty()) return ShellAttributes(SFGAO_HASSUBFOLDER) ? 1 : 0;
  if (IsMaterial() || !IsFolder()) return 0;
  UCFindFile find;
  if (!find.First(m_path)) return 0;
  do {
    if (IsTreeFolder(find)) return 1;
  } while (find.Next());
  return 0;
}

int CBrowseItem::GetFolderIconPath(UCFilePath &out) const {
  const int store = GetStoreKind();
  // The icon file has a meaning only inside the material stores; elsewhere it is an ordinary file.
  if (store != STOREKIND_FACTORY_MATERIAL && store != STOREKIND_USER_MATERIAL) return 0;
  if (!GetExistingChildPath(out, m_path, MATERIAL_ICON_NAME)) return 0;
  // Hiding the file keeps it out of the listings, which skip hidden entries. If that fails, the
  // icon is used all the same.
  if (!out.IsHidden()) {
    try {
      out.SetHidden(1);
    } catch (...) {
    }
  }
  return 1;
}

// Takes the first match in directory order, and leaves out alone when there is none. A folder
// whose name bears the extension does not count.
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
  // Built in a local path, so out changes only when the child exists.
  UCFilePath child(folder);
  child.CatSubPath(name);
  if (!child.IsExistence()) return 0;
  out = child;
  return 1;
}
