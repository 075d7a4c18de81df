/*
 * Carries a section through as raw bytes, together with the byte order it was read in, which Write
 * compares with that of the target archive.
 */
#include "core/layers/qvstoredsection.h"

#include "common/archive/ucarchive.h"
#include "common/base/ucexception.h"
#include "core/documents/qvformerror.h"

void qvReadSectionRest(UCArchive &ar, std::vector<uint8_t> &out) {
  constexpr uint32_t kStep = 1u << 16;
  out.clear();
  for (uint32_t left = ar.GetRemainingSectionSize(); left > 0;) {
    const uint32_t n = left < kStep ? left : kStep;
    const size_t at = out.size();
    out.resize(at + n);
    if (ar.Read(out.data() + at, n) != n) ucThrowError(UC_ERR_PARAMETER);
    left -= n;
  }
}

void QVStoredSection::Read(UCArchive &ar) {
  std::vector<uint8_t> bytes;
  qvReadStoredForm([&] {
    ar.BeginSection();
    qvReadSectionRest(ar, bytes);
    ar.EndSection();
  });
  // Swapped in only after the whole section has been read, so a read that throws leaves the
  // previously kept bytes and byte order in place.
  m_bytes.swap(bytes);
  m_endian = ar.GetEndianMode();
}

void QVStoredSection::Write(UCArchive &ar) const {
  if (!m_bytes.empty() && m_endian != ar.GetEndianMode()) ucThrowError(ERROR_NOT_SUPPORTED);
  ar.BeginSection();
  if (!m_bytes.empty()) ar.Write(m_bytes.data(), static_cast<uint32_t>(m_bytes.size()));
  ar.EndSection();
}
