// The parameter record of a command: the block between its dialog and its execution, described in text
// lines and stored so that a step can be recorded and replayed.
//
// Stored form: uint16 version (0x0101); uint32 count of the bytes that follow it up to the record's end
// (absent when the version read is 0x0100); one section holding the derived record's fields. Fields that
// later versions appended are read only while the section has bytes left.
#pragma once

#include <cstdint>

#include "common/archive/ucarchive.h"
#include "common/string/ucstring.h"

inline constexpr uint16_t COMMANDDATA_VERSION = 0x0101;
// The version that stored no size word.
inline constexpr uint16_t COMMANDDATA_VERSION_NOSIZE = 0x0100;

class CCommandDataBase {
 public:
  CCommandDataBase() = default;
  CCommandDataBase(const CCommandDataBase &) = default;
  CCommandDataBase &operator=(const CCommandDataBase &) = default;
  virtual ~CCommandDataBase();

  // 1 when the record holds no usable parameters.
  virtual int32_t IsEmpty() const;
  virtual int32_t GetTextCount() const;
  virtual void GetText(UCString &text, int32_t index) const;
  virtual void CopyFrom(const CCommandDataBase &other);
  // The header alone: a derived record calls it first, then writes or reads its section and ends with
  // FinishSerialize (SerializeRecord does all of it).
  virtual void Serialize(UCArchive &ar);
  // Writing: fills in the size word that Serialize left open.
  void FinishSerialize(UCArchive &ar);

  uint16_t version = COMMANDDATA_VERSION;
  uint16_t readVersion = COMMANDDATA_VERSION;
  uint32_t sectionSize = 0;
  uint32_t sizePosition = 0;
  // Set when the user accepted the command's dialog; not stored.
  int32_t edited = 0;

 protected:
  // Writes or reads the whole record: the header, fields(record, ar) inside one section, the size word.
  // A damaged record (a size word or section beyond the data, fields beyond their section, a count
  // beyond the bytes left) raises 0x2001000B and leaves the record as it was.
  template <class Record, class Fields>
  static void SerializeRecord(Record &record, UCArchive &ar, Fields &&fields);
  // A stored count of items of at least itemBytes each; one that the section cannot hold raises
  // 0x2001000B.
  static uint32_t ReadCount(UCArchive &ar, uint32_t itemBytes);

 private:
  using ReadFields = void (*)(void *context, UCArchive &ar);
  static void ReadFramed(CCommandDataBase &record, UCArchive &ar, ReadFields fields, void *context);
};

// A new record of type Record holding a copy of data's fields (the defaults when data is null): the
// body of a command's CloneData.
template <class Record>
CCommandDataBase *CloneRecord(const CCommandDataBase *data) {
  auto *copy = new Record;
  if (data) copy->CopyFrom(*data);
  return copy;
}

template <class Record, class Fields>
void CCommandDataBase::SerializeRecord(Record &record, UCArchive &ar, Fields &&fields) {
  if (ar.IsSaving()) {
    record.CCommandDataBase::Serialize(ar);
    ar.BeginSection();
    fields(record, ar);
    ar.EndSection();
    record.FinishSerialize(ar);
    return;
  }
  // Read into a copy: a damaged record changes nothing.
  Record read(record);
  struct Reader {
    Record &read;
    Fields &fields;
  } reader{read, fields};
  ReadFramed(read, ar,
             [](void *context, UCArchive &a) {
               auto *r = static_cast<Reader *>(context);
               r->fields(r->read, a);
             },
             &reader);
  record = read;
}
