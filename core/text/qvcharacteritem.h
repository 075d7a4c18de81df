// The story editor's character names: entries of a group string (the character) and an item string,
// kept grouped and compared without regard to case, in a small 'QVCL' document of their own.
#pragma once

#include <cstdint>

#include "common/document/ucdocument.h"
#include "common/memory/uctarray.h"
#include "common/string/ucstring.h"

inline constexpr uint32_t QVCHARACTERLIST_FILE_TYPE = 0x5156434Cu;  // 'QVCL'
inline constexpr uint16_t QVCHARACTERLIST_VERSION = 0x0100;

class QVCharacterItem {
 public:
  QVCharacterItem() = default;
  QVCharacterItem(const char *group, const char *item) : m_group(group ? group : ""), m_item(item ? item : "") {}
  QVCharacterItem(const QVCharacterItem &) = default;
  QVCharacterItem &operator=(const QVCharacterItem &) = default;
  virtual ~QVCharacterItem() = default;

  UCString m_group;
  UCString m_item;
};

class QVCharacterItemList : public UCDocument {
 public:
  QVCharacterItemList();
  // Copies hold entries of their own.
  QVCharacterItemList(const QVCharacterItemList &src);
  QVCharacterItemList &operator=(const QVCharacterItemList &src);
  ~QVCharacterItemList() override;

  // 0 when the entry exists; a new item of a known group goes directly after the group's last entry.
  int AddCharacter(const char *group, const char *item);
  int DelCharacter(const char *group, const char *item);
  int DelCharacter(int index, const char *item);
  int GetCharacterCount(const char *group) const;
  // The item of the group's n-th entry.
  int GetCharacter(int n, const char *group, UCString &item) const;
  void Destroy();
  // A damaged file raises 0x2001000B and leaves the list as it was.
  void Serialize(UCArchive &ar) override;

 private:
  void CopyEntries(const QVCharacterItemList &src);

  UCTArray<QVCharacterItem *> m_items;
};
