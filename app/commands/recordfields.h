// Records whose fields open sections of their own, nested or one after another, after the header:
// reading checks every section against the bytes left, so damage raises 0x2001000B instead of reading
// past the data.
#pragma once

#include <cstdint>

#include "app/commands/commanddata.h"
#include "common/archive/ucarchive.h"
#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "core/documents/qvformerror.h"

[[noreturn]] inline void ThrowDamagedRecord() {
  ucThrowError(UC_ERR_FILE_FORMAT);
}

inline uint32_t BytesLeftIn(const UCArchive &ar) {
  const uint32_t length = ar.GetLength(), position = ar.GetPosition();
  return position < length ? length - position : 0;
}

// Reads one section: its size must lie in the data (and in the enclosing section), and body must not
// read past it. The section is closed on every way out.
template <class Body>
void ReadCheckedSection(UCArchive &ar, Body &&body) {
  if (BytesLeftIn(ar) < 4) ThrowDamagedRecord();
  const uint32_t outer = ar.GetSectionSize() ? ar.GetRemainingSectionSize() : UINT32_MAX;
  ar.BeginSection();
  try {
    const uint32_t length = ar.GetSectionSize();
    const uint64_t start = ar.GetPosition();
    if (length > BytesLeftIn(ar) || uint64_t{length} + 4 > outer) ThrowDamagedRecord();
    body();
    if (ar.GetPosition() > start + length) ThrowDamagedRecord();
  } catch (...) {
    ar.EndSection();
    throw;
  }
  ar.EndSection();
}

// The header, fields(record, ar, end) as they come, the size word; end is where the frame ends while
// reading (the end of the data for a record without a size word), 0 while writing. Reading goes into a copy, so a damaged
// record changes nothing; what a newer writer added after the fields is passed over.
template <class Record, class Fields>
void SerializeFramed(Record &record, UCArchive &ar, Fields &&fields) {
  if (ar.IsSaving()) {
    record.CCommandDataBase::Serialize(ar);
    fields(record, ar, uint64_t{0});
    record.FinishSerialize(ar);
    return;
  }
  Record read(record);
  qvReadStoredForm([&] {
    read.CCommandDataBase::Serialize(ar);
    const bool sized = read.readVersion != COMMANDDATA_VERSION_NOSIZE;
    const uint64_t end = static_cast<uint64_t>(ar.GetPosition()) + read.sectionSize;
    if (sized && end > ar.GetLength()) ThrowDamagedRecord();
    fields(read, ar, sized ? end : uint64_t{ar.GetLength()});
    if (sized && ar.GetPosition() > end) ThrowDamagedRecord();
    if (sized && ar.GetPosition() < end) ar.Seek(static_cast<int32_t>(end), 0);
  });
  record = read;
}
