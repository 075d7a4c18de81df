// A persistent list of material items of one category: favourites, histories and search results of
// tones and materials, the user's own materials, and the lists kept for outside services. The
// user-material list is the settings file "link.pff" of the user data folder; the others live below
// Data\ItemLink of the settings store.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/path/ucfilepath.h"

class CBrowseItem;

enum : int32_t {
  ITEMLINK_NONE = 0,
  ITEMLINK_TONE_FAVORITE = 1,
  ITEMLINK_TONE_RECORD = 2,
  ITEMLINK_MATERIAL_FAVORITE = 3,
  ITEMLINK_MATERIAL_RECORD = 4,
  ITEMLINK_MATERIAL_USER = 5,
  ITEMLINK_TONE_FIND = 6,
  ITEMLINK_MATERIAL_FIND = 7,
  ITEMLINK_LAST = 11,
};

inline constexpr const char *ITEMLINK_USER_FILE = "link.pff";

class CItemLink {
 public:
  // Loads at once when load is set and the category is not 0.
  CItemLink(int32_t category, int load);
  // Saves when changed.
  virtual ~CItemLink();
  CItemLink(const CItemLink &) = delete;
  CItemLink &operator=(const CItemLink &) = delete;

  int32_t GetCategory() const { return m_category; }
  int SetCategory(int32_t category, int load);
  // 1 when the store could be opened; entries whose files are gone are dropped.
  int Load();
  void Save();
  int IsModified() const { return m_modified; }

  int GetCount() const { return static_cast<int>(m_items.size()); }
  CBrowseItem *GetAt(int index) const { return m_items[static_cast<size_t>(index)].get(); }

  // A copy of the item at the position (-1: the end); 0 when it does not exist or is listed already.
  // Tones kept in the tone history are saved as its own numbered copies when new or when copy is set.
  int Insert(CBrowseItem *item, int position, int copy);
  int Append(CBrowseItem *item, int copy) { return Insert(item, -1, copy); }
  // The tone saved as the next numbered file of the tone history's folder and appended.
  int AddTone(const class QVTone &tone);
  // With deleteItem the entry's own tone copy or material folder goes too, and the item is deleted;
  // without it the caller owns the item answered.
  CBrowseItem *RemoveAt(int index, int deleteItem);
  // The entry of the same file, taken out alone.
  int Remove(const CBrowseItem &item);
  int Move(int from, int to);
  void Clear();
  void SetItems(const std::vector<CBrowseItem *> &items);
  void RemoveMissing();
  // Entries at the old folder or below it follow it to the new one.
  void RenameFolder(const UCFilePath &from, const UCFilePath &to);
  // Every user material (store kind 4) at or below the folder; folders already entered are skipped.
  void CollectMaterials(const UCFilePath &folder);

 private:
  const char *Prefix() const;
  void ReadEntries(class UCRegKey &key);
  int IndexOfPath(const UCFilePath &path) const;

  int32_t m_category = ITEMLINK_NONE;
  std::vector<std::unique_ptr<CBrowseItem>> m_items;
  int32_t m_modified = 0;
};

// A list of the category for the length of a change, saved at its end: the user's materials are the one
// list the application keeps for its whole run (read from its store without an application); the other
// categories are read from their stores.
class CSharedItemLink {
 public:
  explicit CSharedItemLink(int32_t category = ITEMLINK_MATERIAL_USER);
  ~CSharedItemLink();
  CSharedItemLink(const CSharedItemLink &) = delete;
  CSharedItemLink &operator=(const CSharedItemLink &) = delete;
  CItemLink *operator->() const { return m_list; }
  CItemLink &operator*() const { return *m_list; }

 private:
  std::unique_ptr<CItemLink> m_own;
  CItemLink *m_list = nullptr;
};
