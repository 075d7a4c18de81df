// The labelled records of settings files, shared by UCPreferenceFile and UCRegKey. A record is a label
// (16-bit count and CP932 bytes, as archive texts are stored), a signed 16-bit value size and the value;
// numbers are big-endian. An empty label ends the list. There is no header.
#pragma once

#include <cstdint>
#include <vector>

class UCArchive;
class UCFilePath;

inline constexpr uint32_t UCPREF_FILETYPE = 0x57504620;  // "WPF "
inline constexpr uint32_t UCPREF_MAXVALUE = 32767;
inline constexpr int UCPREF_MAXCOMPOSITELABEL = 255;

// A record found in a list of records: its value bytes.
struct UCPrefValue {
  const unsigned char *data = nullptr;
  uint32_t size = 0;
};

// Walks the records of a byte list. Reading a label or size field past the end raises 0x20010008.
class UCPrefRecordList {
 public:
  UCPrefRecordList(const unsigned char *data, uint32_t size) : m_data(data), m_size(size) {}

  // The first record with the label (given in memory form). A value that runs past the end raises
  // 0x20010008; an empty label or a negative size before it ends the search.
  bool Find(const char *label, UCPrefValue &value) const;
  // The same for a label already in its stored form.
  bool FindStored(const unsigned char *label, uint32_t labelSize, UCPrefValue &value) const;

 private:
  const unsigned char *m_data;
  uint32_t m_size;
};

// A settings file's bytes, read on the first lookup and kept until Reset.
class UCPrefLoadedFile {
 public:
  void Reset() {
    m_bytes.clear();
    m_loaded = false;
  }
  // The value of the label's first record; a missing or empty file has none.
  bool Find(const UCFilePath &path, const char *label, UCPrefValue &value);
  // Exactly size bytes into out, found only when the record holds that many.
  bool GetFixed(const UCFilePath &path, const char *label, void *out, uint32_t size);

 private:
  std::vector<unsigned char> m_bytes;
  bool m_loaded = false;
};

class UCString;
// A text record's value as an archive text (the size is its count); a stored " " reads as empty.
void ucPrefReadText(const unsigned char *data, uint32_t size, UCString &out);

// The stored form of a label: CR LF pairs reduced to CR. Raises 0x20010008 beyond 65535 bytes.
std::vector<unsigned char> ucPrefStoredLabel(const char *label);

// Appends a record; a value over 32767 bytes raises 0x20010008 and appends nothing.
void ucPrefPutRecord(UCArchive &records, const char *label, const void *value, uint32_t size);
// A text value as an archive text, its count standing for the size; an empty or null text is " ".
void ucPrefPutText(UCArchive &records, const char *label, const char *text);
// A composite label: base + suffix, refused with 0x20010008 beyond 255 bytes.
void ucPrefCompositeLabel(char (&out)[UCPREF_MAXCOMPOSITELABEL + 1], const char *base, const char *suffix);

// The new records first, in the order they were set, then each old record whose label was not set
// again, in its old order. The walk over the old records ends at an empty label, a negative size or a
// record cut short by the end of the data.
std::vector<unsigned char> ucPrefMerge(const unsigned char *fresh, uint32_t freshSize, const unsigned char *old,
                                       uint32_t oldSize);

// The whole file's bytes; an empty list for a missing file. File errors raise.
std::vector<unsigned char> ucPrefReadFile(const UCFilePath &path);
// Writes the bytes to a fresh temporary file beside path and renames it over path in one step; on
// failure the temporary file is removed and path is left as it was.
void ucPrefWriteFile(const UCFilePath &path, const unsigned char *data, uint32_t size);
