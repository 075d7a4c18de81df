// The user's colour palettes: a colour set is a named list of colours kept as one small document
// file ("001.qls", "002.qls", ...) in the colour-set folder; the collection holds every set found there.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "common/document/ucdocument.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"

inline constexpr uint32_t QVCOLORSET_FILE_TYPE = 0x51514C53u;  // 'QQLS'
inline constexpr uint16_t QVCOLORSET_VERSION = 0x0100;
inline constexpr int QVCOLORSETS_MAX_LOAD = 128;

class QVColorItem {
 public:
  QVColorItem() = default;
  explicit QVColorItem(uint32_t color) : m_color(color) {}
  uint32_t GetColor() const { return m_color; }
  void SetColor(uint32_t color) { m_color = color; }
  void Swap(QVColorItem &other) { std::swap(m_color, other.m_color); }

 private:
  uint32_t m_color = 0x00FFFFFF;
};

class QVColorSet : public UCDocument {
 public:
  // The 128 default colours and the default name.
  QVColorSet();
  QVColorSet(const QVColorSet &src);
  QVColorSet &operator=(const QVColorSet &src);

  int OnNewDocument(void *param) override;
  void SetDefault();
  void SetDefaultColor();
  void SetDefaultName();
  UCString GetVariantName() const { return m_name; }
  void SetVariantName(const char *name) { m_name = name ? name : ""; }

  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  int CheckIndexRange(int index) const { return index >= 0 && index < GetItemCount(); }
  // Null outside the items.
  QVColorItem *GetItem(int index) { return CheckIndexRange(index) ? &m_items[index] : nullptr; }
  void SetItem(int index, const QVColorItem &item);
  void SetItem(int index, uint32_t color) { SetItem(index, QVColorItem(color)); }
  void AddItem(const QVColorItem &item) { m_items.push_back(item); }
  void AddItem(uint32_t color) { AddItem(QVColorItem(color)); }
  // Before the item at index, 0 to the count.
  void InsertItem(int index, const QVColorItem &item);
  void InsertItem(int index, uint32_t color) { InsertItem(index, QVColorItem(color)); }
  void RemoveItem(int index);
  void Cleanup() { m_items.clear(); }

  // A damaged file raises 0x2001000B and leaves the set as it was.
  void Serialize(UCArchive &ar) override;

 private:
  void Read(UCArchive &ar);
  void Write(UCArchive &ar);

  std::vector<QVColorItem> m_items;
  UCString m_name;
};

class QVColorSets {
 public:
  QVColorSets() = default;
  QVColorSets(const QVColorSets &src);
  QVColorSets &operator=(QVColorSets src);
  ~QVColorSets() { Destroy(); }

  int GetCount() const { return static_cast<int>(m_sets.size()); }
  int CheckIndexRange(int index) const { return index >= 0 && index < GetCount(); }
  QVColorSet *GetAt(int index) const { return CheckIndexRange(index) ? m_sets[index] : nullptr; }
  // The collection owns the set from now on.
  void PushBack(QVColorSet *set) { m_sets.push_back(set); }
  void InsertAt(int index, QVColorSet *set);
  void RemoveAt(int index);
  int GetCurrentIndex() const { return m_current; }
  void SetCurrentIndex(int index) { m_current = index; }
  void Swap(QVColorSets &other);
  void Destroy();

  // Up to 128 sets from the folder and its subfolders; 1 on success. A set file directly in the folder
  // that cannot be read fails the whole load and keeps the collection; one in a subfolder ends only
  // that subfolder.
  int Load(const UCFilePath &folder);
  // Replaces the set files this collection loaded (or saved last) by its sets; files it never loaded
  // stay. On failure every old file is back and every new one gone; 0.
  int Save(const UCFilePath &folder);

 private:
  static int LoadFiles(const UCFilePath &folder, QVColorSets &into);

  std::vector<QVColorSet *> m_sets;
  int m_current = -1;
  // The files the sets came from, replaced by the next save.
  std::vector<UCFilePath> m_files;
};
