/*
 * Makes, compares and stores a layer's 16-byte identity, where all zero bytes mean that none has
 * been made yet.
 */
#include "core/layers/qvaliasid.h"

#include <cstring>

#include "common/archive/ucarchive.h"
#include "common/window/ucwenv.h"
#include "core/documents/qvformerror.h"

QVAliasID::~QVAliasID() = default;

void QVAliasID::ClearID() { std::memset(&m_id, 0, sizeof(m_id)); }

int QVAliasID::IsCreatedID() const {
  if (m_id.Data1 || m_id.Data2 || m_id.Data3) return 1;
  for (BYTE b : m_id.Data4)
    if (b) return 1;
  return 0;
}

void QVAliasID::CreateID() { ucCreateULUID(m_id); }

int QVAliasID::operator==(const QVAliasID &other) const {
  return m_id.Data1 == other.m_id.Data1 && m_id.Data2 == other.m_id.Data2 && m_id.Data3 == other.m_id.Data3 &&
         std::memcmp(m_id.Data4, other.m_id.Data4, sizeof(m_id.Data4)) == 0;
}

void QVAliasID::ReadSelf(UCArchive &ar) {
  GUID id{};
  qvReadStoredForm([&] {
    ar.BeginSection();
    // The 16 bytes are the GUID's 4 + 2 + 2 + 8; a shorter section is refused before any of them
    // is read.
    if (ar.GetRemainingSectionSize() < 16) ucThrowError(UC_ERR_FILE_FORMAT);
    ar >> id;
    ar.EndSection();
  });
  // Assigned only after the section has closed, so a failed read cannot leave a half-filled
  // identity.
  m_id = id;
}

void QVAliasID::WriteSelf(UCArchive &ar) const {
  ar.BeginSection();
  ar << m_id;
  ar.EndSection();
}
