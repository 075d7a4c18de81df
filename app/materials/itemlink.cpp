#include "app/materials/itemlink.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "app/materials/browseitem.h"
#include "app/materials/materialfolders.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "common/base/ucexception.h"
#include "common/pref/ucregkey.h"
#include "common/string/ucstring.h"
#include "core/tones/qvtone.h"

namespace {

constexpr const char *kPrefixes[] = {"",
                                     "ToneFavorite",
                                     "ToneRecord",
                                     "MaterialFavorite",
                                     "MaterialRecord",
                                     "MaterialUser",
                                     "ToneFind",
                                     "MaterialFind",
                                     "ExtranetUpload",
                                     "SkiffpostUpload",
                                     "NetworkPublish",
                                     "NetworkPrint"};

std::string Label(const char *prefix, const char *what, int n = 0) {
  std::string s = std::string(prefix) + what;
  if (n > 0) s += std::to_string(n);
  return s;
}

UCFilePath UserLinkFile(const MaterialFolders &f) {
  UCFilePath file(f.userDataRoot);
  file.CatSubPath(ITEMLINK_USER_FILE);
  return file;
}

int OpenStore(UCRegKey &key, int32_t category, uint16_t mode) {
  const MaterialFolders f = GetMaterialFolders();
  if (category == ITEMLINK_MATERIAL_USER) {
    if (f.userDataRoot.IsEmpty()) return 0;
    const UCFilePath file = UserLinkFile(f);
    if (mode == UCRegKey::kRead && !file.IsExistence()) return 0;
    return key.Open(file, nullptr, mode);
  }
  if (f.preferenceRoot.IsEmpty()) return 0;
  return key.Open(f.preferenceRoot, MakeRegKeyPath("Data", "ItemLink"), mode);
}

// The next free "tzw" + 4 digits tone file of the tone history's folder.
UCFilePath NextToneRecordPath() {
  const MaterialFolders f = GetMaterialFolders();
  UCFilePath target;
  EnsureMaterialFolder(f.toneRecord);
  if (f.toneRecord.IsEmpty() || !target.GetSequencialFilePath(f.toneRecord, 4, "tne", "tzw"))
    ucThrowError(ERROR_PATH_NOT_FOUND);
  return target;
}

void SaveToneCopy(const QVTone &tone, const UCFilePath &target) {
  QVTone copy(tone);
  copy.ReadImageInfo(1);
  copy.SetSaveMode(UCDOC_SAVE_COPY);
  UCFilePath path(target);
  if (!copy.OnSaveDocument(&path)) ucThrowError(ERROR_WRITE_FAULT);
}

}  // namespace

CItemLink::CItemLink(int32_t category, int load) : m_category(category) {
  if (load && category != ITEMLINK_NONE) Load();
}

CItemLink::~CItemLink() {
  try {
    Save();
  } catch (...) {
    // A list that cannot be written at the end keeps what the store held.
  }
}

const char *CItemLink::Prefix() const {
  return m_category > 0 && m_category <= ITEMLINK_LAST ? kPrefixes[m_category] : "";
}

int CItemLink::SetCategory(int32_t category, int load) {
  m_category = category;
  m_modified = 0;
  return load ? Load() : 1;
}

void CItemLink::ReadEntries(UCRegKey &key) {
  const char *prefix = Prefix();
  const MaterialFolders f = GetMaterialFolders();
  int32_t count = 0;
  key.GetValue(count, Label(prefix, "ItemCount").c_str());
  for (int32_t n = 1; n <= count; ++n) {
    UCFilePath path;
    bool found = false;
    if (m_category == ITEMLINK_MATERIAL_USER) {
      UCString relative;
      if (key.GetValue(relative, Label(prefix, "ItemRelativePath", n).c_str()) && path.RemakePath(relative, f.userDataRoot))
        found = path.IsExistence() != 0;
    }
    if (!found) {
      path.Empty();
      if (!key.GetValue(path, Label(prefix, "ItemPath", n).c_str())) {
        m_modified = 1;
        break;
      }
    }
    if (!path.IsEmpty() && path.IsExistence()) m_items.push_back(std::make_unique<CBrowseItem>(path));
    else m_modified = 1;
  }
}

int CItemLink::Load() {
  m_modified = 0;
  if (m_category <= ITEMLINK_NONE || m_category > ITEMLINK_LAST) return 0;
  m_items.clear();
  UCRegKey key;
  try {
    if (!OpenStore(key, m_category, UCRegKey::kRead)) return 0;
  } catch (...) {
    return 0;
  }
  // A damaged store gives an empty list.
  try {
    ReadEntries(key);
  } catch (...) {
    m_items.clear();
    return 0;
  }
  return 1;
}

void CItemLink::Save() {
  if (!m_modified || m_category <= ITEMLINK_NONE || m_category > ITEMLINK_LAST) return;
  m_modified = 0;
  UCRegKey key;
  if (!OpenStore(key, m_category, UCRegKey::kWrite)) return;
  const char *prefix = Prefix();
  const MaterialFolders f = GetMaterialFolders();
  int32_t n = 0;
  for (const auto &item : m_items) {
    UCFilePath path;
    if (!item->GetFilePath(path) || !path.IsExistence()) continue;
    ++n;
    if (m_category == ITEMLINK_MATERIAL_USER) {
      UCString relative;
      if (UCFilePath::MakeRelativePath(relative, f.userDataRoot, path))
        key.SetValue(relative.GetStr(), Label(prefix, "ItemRelativePath", n).c_str());
    }
    key.SetValue(path, Label(prefix, "ItemPath", n).c_str());
  }
  key.SetValue(n, Label(prefix, "ItemCount").c_str());
  key.Close();
}

int CItemLink::IndexOfPath(const UCFilePath &path) const {
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i]->GetPath() == path) return static_cast<int>(i);
  return -1;
}

int CItemLink::Insert(CBrowseItem *item, int position, int copy) {
  if (!item || !item->Exists()) return 0;
  UCFilePath path;
  if (item->GetFilePath(path) && IndexOfPath(path) >= 0) return 0;
  auto kept = std::make_unique<CBrowseItem>(*item);
  if (m_category == ITEMLINK_TONE_RECORD && item->IsTone()) {
    QVTone *tone = item->GetTone();
    if (tone && (tone->IsNewDocument() || copy)) {
      const UCFilePath target = NextToneRecordPath();
      SaveToneCopy(*tone, target);
      kept->SetPath(target);
    }
  }
  if (position < 0 || position >= GetCount()) m_items.push_back(std::move(kept));
  else m_items.insert(m_items.begin() + position, std::move(kept));
  m_modified = 1;
  return 1;
}

int CItemLink::AddTone(const QVTone &tone) {
  const UCFilePath target = NextToneRecordPath();
  SaveToneCopy(tone, target);
  auto item = std::make_unique<CBrowseItem>();
  if (!item->SetPath(target)) return 0;
  m_items.push_back(std::move(item));
  m_modified = 1;
  return 1;
}

CBrowseItem *CItemLink::RemoveAt(int index, int deleteItem) {
  if (index < 0 || index >= GetCount()) return nullptr;
  std::unique_ptr<CBrowseItem> item = std::move(m_items[static_cast<size_t>(index)]);
  m_items.erase(m_items.begin() + index);
  m_modified = 1;
  if (deleteItem) {
    try {
      if (m_category == ITEMLINK_TONE_RECORD && item->IsTone()) {
        const UCFilePath &file = item->GetPath();
        if (file.IsExistence() && IsPathInFolder(file, GetMaterialFolders().toneRecord)) file.Delete(0);
      } else if (m_category == ITEMLINK_MATERIAL_USER && item->IsMaterial()) {
        item->Delete(0);
      }
    } catch (...) {
      Save();
      throw;
    }
    item.reset();
  }
  Save();
  return item.release();
}

int CItemLink::Remove(const CBrowseItem &item) {
  const int at = IndexOfPath(item.GetPath());
  if (item.GetPath().IsEmpty() || at < 0) return 0;
  // Only the entry goes: the tone copy or material folder it names stays on disk.
  delete RemoveAt(at, 0);
  return 1;
}

int CItemLink::Move(int from, int to) {
  if (from == to || from < 0 || to < 0 || from >= GetCount() || to >= GetCount()) return from;
  std::unique_ptr<CBrowseItem> item = std::move(m_items[static_cast<size_t>(from)]);
  m_items.erase(m_items.begin() + from);
  m_items.insert(m_items.begin() + to, std::move(item));
  m_modified = 1;
  Save();
  return 0;
}

void CItemLink::Clear() {
  m_items.clear();
  m_modified = 1;
  Save();
}

void CItemLink::SetItems(const std::vector<CBrowseItem *> &items) {
  m_items.clear();
  for (CBrowseItem *item : items)
    if (item) m_items.push_back(std::make_unique<CBrowseItem>(*item));
  m_modified = 1;
  Save();
}

void CItemLink::RemoveMissing() {
  const size_t before = m_items.size();
  m_items.erase(std::remove_if(m_items.begin(), m_items.end(), [](const auto &item) { return !item->Exists(); }),
                m_items.end());
  if (m_items.size() != before) m_modified = 1;
}

void CItemLink::RenameFolder(const UCFilePath &from, const UCFilePath &to) {
  UCString oldText, newText;
  from.GetFullPath(oldText);
  to.GetFullPath(newText);
  for (auto &item : m_items) {
    const UCFilePath &path = item->GetPath();
    if (!IsPathInFolder(path, from)) continue;
    UCString text;
    path.GetFullPath(text);
    std::string rebound = std::string(newText.GetStr()) + (text.GetStr() + oldText.GetLength());
    UCFilePath moved;
    moved.SetFullPath(rebound.c_str());
    auto next = std::make_unique<CBrowseItem>();
    if (next->SetPath(moved)) item = std::move(next);
    m_modified = 1;
  }
}

namespace {

void Collect(CBrowseItem &folder, CEnteredFolders &entered, std::vector<std::unique_ptr<CBrowseItem>> &found) {
  if (!entered.Enter(folder.GetPath())) return;
  for (CBrowseItem *child = folder.FindFirstChild(); child; child = folder.FindNextChild()) {
    std::unique_ptr<CBrowseItem> owned(child);
    if (owned->IsMaterial() && owned->GetStoreKind() == STOREKIND_USER_MATERIAL) {
      found.push_back(std::move(owned));
    } else if (owned->IsFolder() && !owned->GetPath().IsHidden()) {
      Collect(*owned, entered, found);
    }
  }
}

}  // namespace

void CItemLink::CollectMaterials(const UCFilePath &folder) {
  if (folder.IsEmpty() || !folder.IsExistence() || !folder.IsFolder()) return;
  CBrowseItem root(folder);
  if (root.IsMaterial() && root.GetStoreKind() == STOREKIND_USER_MATERIAL) {
    m_items.push_back(std::make_unique<CBrowseItem>(root));
    m_modified = 1;
    return;
  }
  CEnteredFolders entered;
  std::vector<std::unique_ptr<CBrowseItem>> found;
  Collect(root, entered, found);
  for (auto &item : found) {
    m_items.push_back(std::move(item));
    m_modified = 1;
  }
}

CSharedItemLink::CSharedItemLink(int32_t category) {
  CBaseApp *app = GetApp();
  m_list = app && category == ITEMLINK_MATERIAL_USER ? app->GetUserMaterialLinks() : nullptr;
  if (!m_list) {
    m_own = std::make_unique<CItemLink>(category, 1);
    m_list = m_own.get();
  }
}

CSharedItemLink::~CSharedItemLink() {
  try {
    m_list->Save();
  } catch (...) {
    // A list that cannot be written leaves the store as it was.
  }
}
