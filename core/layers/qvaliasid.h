// A layer's persistent identity: 16 bytes in the identifier record's layout, all zero until made.
#pragma once

#include "platform/ulw/ulwtypes.h"

class UCArchive;

class QVAliasID {
 public:
  QVAliasID() { ClearID(); }
  QVAliasID(const QVAliasID &src) : m_id(src.m_id) {}
  QVAliasID &operator=(const QVAliasID &src) {
    m_id = src.m_id;
    return *this;
  }
  virtual ~QVAliasID();
  // One section: Data1, Data2, Data3 in the archive's byte order, then the 8 bytes. A damaged section
  // raises 0x2001000B and leaves the identity as it was.
  virtual void ReadSelf(UCArchive &ar);
  virtual void WriteSelf(UCArchive &ar) const;

  void ClearID();
  int IsCreatedID() const;
  void CreateID();
  int operator==(const QVAliasID &other) const;
  int operator!=(const QVAliasID &other) const { return !(*this == other); }
  const GUID &GetID() const { return m_id; }

 private:
  GUID m_id;
};
