// A settings file of labelled records ("pref.pff" and the program's named settings files), opened for
// reading or for writing. Writing collects the values in memory; closing merges them over the stored
// records whose labels were not written again and replaces the file in one step.
#pragma once

#include <cstdint>
#include <vector>

#include "common/path/ucfilepath.h"
#include "common/pref/ucprefrecords.h"
#include "common/geometry/ucgeomrecords.h"
#include "platform/ulw/ulwtypes.h"

class UCArchiveMem;
class UCString;
class UCLength;
struct tagULRGBCOLOR16;
struct _ULNUMBER;

class UCPreferenceFile {
 public:
  UCPreferenceFile();
  // Closes as ClosePreferenceFile does; a failure is reported on stderr, never thrown.
  virtual ~UCPreferenceFile();
  UCPreferenceFile(const UCPreferenceFile &) = delete;
  UCPreferenceFile &operator=(const UCPreferenceFile &) = delete;

  // mode 1 writes, any other mode reads. Reading answers whether the file exists.
  int OpenPreferenceFile(int mode, const UCFilePath &path);
  void ClosePreferenceFile();
  int IsValid() const { return !m_path.IsEmpty(); }
  UCFilePath GetFilePath() const { return m_path; }

  // Values over 32767 bytes and composite labels over 255 bytes raise 0x20010008.
  void SetPreferenceFile(const char *label, int16_t value);
  void SetPreferenceFile(const char *label, uint16_t value);
  void SetPreferenceFile(const char *label, int32_t value);
  void SetPreferenceFile(const char *label, uint32_t value);
  void SetPreferenceFile(const char *label, float value);
  void SetPreferenceFile(const char *label, const char *text);
  void SetPreferenceFile(const char *label, const UCFilePath &path);
  void SetPreferenceFile(const char *label, int size, const void *block);
  // Keeps a character block from reading as a double with a format.
  void SetPreferenceFile(const char *label, int size, const char *block) {
    SetPreferenceFile(label, size, static_cast<const void *>(block));
  }
  // The number as text in the format ("%4.1lf" for null), at most 31 characters.
  void SetPreferenceFile(const char *label, double value, const char *format = nullptr);
  void SetPreferenceFile(const char *label, const tagULRGBCOLOR16 &color);
  void SetPreferenceFile(const char *label, const tagRECT &rect);
  void SetPreferenceFile(const char *label, const _ULNUMBER &number);
  void SetPreferenceFile(const char *label, const UCLength &length);

  // 1 when found and delivered; 0 leaves the variable unchanged.
  int GetPreferenceFile(const char *label, int16_t &value);
  int GetPreferenceFile(const char *label, uint16_t &value);
  int GetPreferenceFile(const char *label, int32_t &value);
  int GetPreferenceFile(const char *label, uint32_t &value);
  int GetPreferenceFile(const char *label, float &value);
  int GetPreferenceFile(const char *label, UCString &text);
  int GetPreferenceFile(const char *label, UCFilePath &path);
  // Cut to size - 1 bytes and always terminated.
  int GetPreferenceFile(const char *label, char *buffer, int size);
  // Exactly size bytes, found only when the record holds that many.
  int GetPreferenceFile(const char *label, int size, void *block);
  int GetPreferenceFile(const char *label, double &value);
  int GetPreferenceFile(const char *label, tagULRGBCOLOR16 &color);
  int GetPreferenceFile(const char *label, tagRECT &rect);
  int GetPreferenceFile(const char *label, _ULNUMBER &number);
  int GetPreferenceFile(const char *label, UCLength &length);

 private:
  enum State { kClosed, kReading, kWritingNew, kWritingOver };
  // The value bytes of the label's first record, loading the file on first use.
  bool SearchLabel(const char *label, const unsigned char *&data, uint32_t &size);
  void SearchSet();
  void Record(const char *label, const void *value, uint32_t size);
  int GetFixed(const char *label, void *value, uint32_t size);

  UCFilePath m_path;
  State m_state = kClosed;
  UCArchiveMem *m_records = nullptr;
  UCPrefLoadedFile m_loaded;
};
