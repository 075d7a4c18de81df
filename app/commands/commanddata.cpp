/*
 * Frames a command's parameters in an archive so that a reader can tell where the record ends.
 * Writing leaves a size word open in Serialize and fills it in FinishSerialize, so the two must
 * run in that order on the same record. Reading goes through ReadFramed, which checks the size
 * word, then the section, and only then lets the derived record's fields read.
 */
#include "app/commands/commanddata.h"

#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "core/documents/qvformerror.h"

CCommandDataBase::~CCommandDataBase() = default;

int32_t CCommandDataBase::IsEmpty() const { return 0; }

int32_t CCommandDataBase::GetTextCount() const { return 0; }

void CCommandDataBase::GetText(UCString &text, int32_t) const { text = "..."; }

void CCommandDataBase::CopyFrom(const CCommandDataBase &) {}

namespace {

uint32_t bytesLeft(const UCArchive &ar) {
  const uint32_t length = ar.GetLength(), position = ar.GetPosition();
  return position < length ? length - position : 0;
}

}  // namespace

void CCommandDataBase::Serialize(UCArchive &ar) {
  if (ar.IsSaving()) {
    ar << version;
    ar.DoFlush();
    sizePosition = ar.GetPosition();
    // Holds the place of the size word with its four bytes; the value written here is replaced
    // later.
    ar << sectionSize;
    return;
  }
  // Both values stay local until they have been read and checked, so an exception leaves the
  // members alone.
  uint16_t found = 0;
  uint32_t size = sectionSize;
  qvReadStoredForm([&] {
    ar >> found;
    if (found == COMMANDDATA_VERSION_NOSIZE) return;
    ar >> size;
    if (size > bytesLeft(ar)) ucThrowError(UC_ERR_FILE_FORMAT);
  });
  readVersion = found;
  sectionSize = size;
}

void CCommandDataBase::FinishSerialize(UCArchive &ar) {
  if (!ar.IsSaving()) return;
  ar.DoFlush();
  const uint32_t end = ar.GetPosition();
  ar.Seek(static_cast<int32_t>(sizePosition), 0);
  // The 4 is the size word itself: with the word at 2 and the end at 30, the size is 30 - 2 - 4 =
  // 24.
  sectionSize = end - sizePosition - 4;
  ar << sectionSize;
  // Back to the end, so that whatever is written next follows the record.
  ar.Seek(static_cast<int32_t>(end), 0);
}

uint32_t CCommandDataBase::ReadCount(UCArchive &ar, uint32_t itemBytes) {
  uint32_t count = 0;
  ar >> count;
  // Dividing avoids the overflow that count * itemBytes could have: with 8 bytes left and items of
  // 4, a count above 2 is refused.
  if (itemBytes > 0 && count > ar.GetRemainingSectionSize() / itemBytes) ucThrowError(UC_ERR_FILE_FORMAT);
  return count;
}

void CCommandDataBase::ReadFramed(CCommandDataBase &record, UCArchive &ar, ReadFields fields, void *context) {
  qvReadStoredForm([&] {
    record.CCommandDataBase::Serialize(ar);
    const bool sized = record.readVersion != COMMANDDATA_VERSION_NOSIZE;
    const uint64_t recordEnd = static_cast<uint64_t>(ar.GetPosition()) + record.sectionSize;
    ar.BeginSection();
    // From here the archive holds an open section: it is closed on every way out.
    try {
      const uint32_t length = ar.GetSectionSize();
      const uint64_t start = ar.GetPosition();
      // The size word also covers the section's own length word, hence the 4: a size of 24 allows
      // a section of at most 20 bytes.
      if (length > bytesLeft(ar) || (sized && uint64_t{length} + 4 > record.sectionSize))
        ucThrowError(UC_ERR_FILE_FORMAT);
      fields(context, ar);
      if (ar.GetPosition() > start + length) ucThrowError(UC_ERR_FILE_FORMAT);
    } catch (...) {
      ar.EndSection();
      throw;
    }
    ar.EndSection();
    // What a newer writer put after the section is passed over.
    if (sized && ar.GetPosition() < recordEnd) ar.Seek(static_cast<int32_t>(recordEnd), 0);
  });
}
