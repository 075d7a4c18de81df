/*
 * Writes or reads one record as a header, a run of sections that each carry their own size, and a
 * closing size word. Reading checks a section's size against both the remaining data and the frame
 * before its callback runs, then checks that the callback stayed inside it. Missing later sections
 * are simply not called.
 */
#include "app/commands/recordsections.h"

#include <cstdint>

#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "core/documents/qvformerror.h"

namespace {

uint32_t BytesLeft(const UCArchive &ar) {
  const uint32_t length = ar.GetLength(), position = ar.GetPosition();
  return position < length ? length - position : 0;
}

}  // namespace

void SerializeSections(CCommandDataBase &record, UCArchive &ar, std::initializer_list<RecordSection> sections) {
  if (ar.IsSaving()) {
    record.CCommandDataBase::Serialize(ar);
    for (const RecordSection &s : sections) {
      ar.BeginSection();
      s(ar);
      ar.EndSection();
    }
    record.FinishSerialize(ar);
    return;
  }
  qvReadStoredForm([&] {
    record.CCommandDataBase::Serialize(ar);
    const bool sized = record.readVersion != COMMANDDATA_VERSION_NOSIZE;
    const uint64_t end = static_cast<uint64_t>(ar.GetPosition()) + record.sectionSize;
    for (const RecordSection &s : sections) {
      const uint64_t at = ar.GetPosition();
      // Without a size word there is no frame end, so the loop stops when fewer than the four
      // bytes of a section size remain.
      if (sized ? at >= end : BytesLeft(ar) < 4) break;
      ar.BeginSection();
      try {
        const uint32_t length = ar.GetSectionSize();
        const uint64_t start = ar.GetPosition();
        if (length > BytesLeft(ar) || (sized && start + length > end)) ucThrowError(UC_ERR_FILE_FORMAT);
        s(ar);
        if (ar.GetPosition() > start + length) ucThrowError(UC_ERR_FILE_FORMAT);
      } catch (...) {
        ar.EndSection();
        throw;
      }
      ar.EndSection();
    }
    // What a newer writer put after the sections is passed over.
    if (sized && ar.GetPosition() < end) ar.Seek(static_cast<int32_t>(end), 0);
  });
}
