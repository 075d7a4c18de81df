// The settings store: a key name ("Data\PrintPaperSetting") maps to a folder tree below a root folder,
// and the key's values are the labelled records of "pref.pff" in its last folder. Components are
// separated by '\' or ':' (never inside a double-byte character); empty ones are skipped.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/ucgeomrecords.h"
#include "common/path/ucfilepath.h"
#include "common/pref/ucprefrecords.h"
#include "platform/ulw/ulwtypes.h"

class UCArchiveMem;
class UCString;
class UCLength;

inline constexpr int UCREGKEY_MAXCOMPONENT = 107;
inline constexpr const char *UCREGKEY_FILENAME = "pref.pff";

class UCRegKey {
 public:
  enum : uint16_t { kRead = 1, kWrite = 2 };

  UCRegKey();
  // Closes; a failure is reported on stderr and dropped.
  virtual ~UCRegKey();
  UCRegKey(const UCRegKey &) = delete;
  UCRegKey &operator=(const UCRegKey &) = delete;

  // mode 1 reads (a missing key answers 0 and creates nothing), 2 writes (missing folders are created);
  // with both bits reading wins. A null key: the root folder itself, or the root as the settings file.
  int Open(const UCFilePath &root, const char *key, uint16_t mode);
  int Open(UCRegKey &parent, const char *key, uint16_t mode);
  static int IsExistKey(const UCFilePath &root, const char *key);
  // Writing: merges the values set over the stored ones and replaces the file in one step; nothing
  // set, nothing written. Failures raise.
  void Close();
  UCFilePath GetFilePath() const { return m_file; }
  UCFilePath GetFolderPath() const { return m_folder; }

  // A value over 32767 bytes raises 0x20010008.
  void SetValue(unsigned char value, const char *label);
  void SetValue(int16_t value, const char *label);
  void SetValue(uint16_t value, const char *label);
  void SetValue(int32_t value, const char *label);
  void SetValue(uint32_t value, const char *label);
  void SetValue(int64_t value, const char *label);
  void SetValue(uint64_t value, const char *label);
  void SetValue(float value, const char *label);
  // asText: the text "%4.1lf" in place of the 8-byte form.
  void SetValue(double value, const char *label, int asText = 0);
  void SetValue(const char *text, const char *label);
  void SetValue(const UCFilePath &path, const char *label);
  void SetValue(const UCLength &length, const char *label);
  void SetValue(const tagRECT &value, const char *label);
  void SetValue(const tagRECTF &value, const char *label);
  void SetValue(const tagRECTD &value, const char *label);
  void SetValue(const tagPOINT &value, const char *label);
  void SetValue(const tagSIZE &value, const char *label);
  void SetValue(const tagPOINTF &value, const char *label);
  void SetValue(const tagSIZEF &value, const char *label);
  void SetValue(const tagPOINTD &value, const char *label);
  void SetValue(const tagSIZED &value, const char *label);
  void SetValue(const void *block, int size, const char *label);

  // 1 when found with the expected size; 0 leaves the variable unchanged.
  int GetValue(unsigned char &value, const char *label);
  int GetValue(int16_t &value, const char *label);
  int GetValue(uint16_t &value, const char *label);
  int GetValue(int32_t &value, const char *label);
  int GetValue(uint32_t &value, const char *label);
  int GetValue(int64_t &value, const char *label);
  int GetValue(uint64_t &value, const char *label);
  int GetValue(float &value, const char *label);
  // A double is read back only in the form it was written in.
  int GetValue(double &value, const char *label, int asText = 0);
  int GetValue(UCString &text, const char *label);
  int GetValue(UCFilePath &path, const char *label);
  int GetValue(UCLength &length, const char *label);
  int GetValue(tagRECT &value, const char *label);
  int GetValue(tagRECTF &value, const char *label);
  int GetValue(tagRECTD &value, const char *label);
  int GetValue(tagPOINT &value, const char *label);
  int GetValue(tagSIZE &value, const char *label);
  int GetValue(tagPOINTF &value, const char *label);
  int GetValue(tagSIZEF &value, const char *label);
  int GetValue(tagPOINTD &value, const char *label);
  int GetValue(tagSIZED &value, const char *label);
  int GetValue(void *block, int size, const char *label);

 private:
  // The key's folder below root; false for a component that cannot name a folder.
  static bool KeyFolder(const UCFilePath &root, const char *key, std::vector<UCString> &components);
  bool SearchLabel(const char *label, const unsigned char *&data, uint32_t &size);
  void Record(const char *label, const void *value, uint32_t size);
  int GetFixed(const char *label, void *value, uint32_t size);
  template <class T>
  void SetNumbers(const T *values, int count, int bytes, const char *label);
  template <class T>
  int GetNumbers(T *values, int count, int bytes, const char *label);

  UCFilePath m_folder;
  UCFilePath m_file;
  UCArchiveMem *m_records = nullptr;
  UCPrefLoadedFile m_loaded;
  uint16_t m_mode = 0;
};
