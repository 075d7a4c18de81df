#include "core/layers/qvstoredsection.h"

#include "common/archive/ucarchive.h"
#include "common/base/ucexception.h"
#include "core/documents/qvformerror.h"

void QVStoredSection::Read(UCArchive &ar) {
  std::vector<uint8_t> bytes;
  qvReadStoredForm([&] {
    ar.BeginSection();
    bytes.resize(ar.GetRemainingSectionSize());
    if (!bytes.empty() && ar.Read(bytes.data(), static_cast<uint32_t>(bytes.size())) != bytes.size())
      ucThrowError(UC_ERR_FILE_FORMAT);
    ar.EndSection();
  });
  m_bytes.swap(bytes);
  m_endian = ar.GetEndianMode();
}

void QVStoredSection::Write(UCArchive &ar) const {
  if (!m_bytes.empty() && m_endian != ar.GetEndianMode()) ucThrowError(ERROR_NOT_SUPPORTED);
  ar.BeginSection();
  if (!m_bytes.empty()) ar.Write(m_bytes.data(), static_cast<uint32_t>(m_bytes.size()));
  ar.EndSection();
}
