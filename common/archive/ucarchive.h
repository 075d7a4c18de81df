// The serialiser behind every file the program writes: byte order, sections with back-filled lengths,
// text conventions. UCArchiveFile (ucarchivefile.h) keeps the bytes in a file, UCArchiveMem
// (ucarchivemem.h) in a memory block.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ulw/ulwtypes.h"

class UCString;
class UCWideString;
class UCHandle;
struct _GUID;
struct tagULRGBCOLOR16;
struct tagULHSVCOLOR16;

// Mode word bits.
enum : uint32_t {
  UCARCHIVE_STORE = 0x01,
  UCARCHIVE_LOAD = 0x02,
  UCARCHIVE_LITTLEENDIAN = 0x04,
  UCARCHIVE_BIGENDIAN = 0x08,
  UCARCHIVE_SJISCODE = 0x80,
};

// Every caller of a file archive passes this cache size.
inline constexpr uint32_t UCARCHIVE_CACHESIZE = 512000;

class UCArchive {
 public:
  UCArchive();
  virtual ~UCArchive();
  UCArchive(const UCArchive &) = delete;
  UCArchive &operator=(const UCArchive &) = delete;

  void Init(uint32_t flags, uint32_t cacheSize);
  int ModeChk(uint32_t bits) const { return (m_mode & bits) != 0; }
  int IsLoading() const { return ModeChk(UCARCHIVE_LOAD); }
  int IsSaving() const { return ModeChk(UCARCHIVE_STORE); }
  uint32_t GetEndianMode() const { return ModeChk(UCARCHIVE_BIGENDIAN) ? 8u : 4u; }
  // Returns the order in force before the call (mode itself when nothing changed).
  uint32_t SetEndianMode(uint32_t mode);
  void Setunicode() { m_mode &= ~static_cast<uint32_t>(UCARCHIVE_SJISCODE); }
  void Setsjiscode() { m_mode |= UCARCHIVE_SJISCODE; }
  void SetExtMode(uint32_t mode) { m_extMode = mode; }
  uint32_t GetExtMode() const { return m_extMode; }
  uint32_t GetPosition() const;
  uint32_t GetLength() const;

  // Raw bytes, never swapped. Read returns the bytes delivered: through the cache a short read raises
  // 0x20010008; without it the missing bytes are zero and the count tells.
  void Write(const void *data, uint32_t n);
  uint32_t Read(void *data, uint32_t n);
  uint32_t Seek(int32_t offset, uint32_t origin);
  void DoFlush();

  UCArchive &operator<<(unsigned char v);
  UCArchive &operator<<(int16_t v);
  UCArchive &operator<<(uint16_t v);
  UCArchive &operator<<(int32_t v);
  UCArchive &operator<<(uint32_t v);
  UCArchive &operator<<(int64_t v);
  UCArchive &operator<<(uint64_t v);
  UCArchive &operator<<(float v);
  UCArchive &operator<<(double v);
  UCArchive &operator<<(const _GUID &v);
  UCArchive &operator<<(const tagULRGBCOLOR16 &v);
  UCArchive &operator<<(const tagULHSVCOLOR16 &v);
  UCArchive &operator<<(const UCString &v);
  UCArchive &operator<<(const UCWideString &v);
  UCArchive &operator<<(const char *v);

  // Typed reads raise 0x20010008 when the data ends before the value does.
  UCArchive &operator>>(unsigned char &v);
  UCArchive &operator>>(int16_t &v);
  UCArchive &operator>>(uint16_t &v);
  UCArchive &operator>>(int32_t &v);
  UCArchive &operator>>(uint32_t &v);
  UCArchive &operator>>(int64_t &v);
  UCArchive &operator>>(uint64_t &v);
  UCArchive &operator>>(float &v);
  UCArchive &operator>>(double &v);
  UCArchive &operator>>(_GUID &v);
  UCArchive &operator>>(tagULRGBCOLOR16 &v);
  UCArchive &operator>>(tagULHSVCOLOR16 &v);
  UCArchive &operator>>(UCString &v);
  UCArchive &operator>>(UCWideString &v);
  void ReadTZString(UCString &v);

  void BeginSection();
  void EndSection();
  uint32_t GetSectionSize() const;
  uint32_t GetRemainingSectionSize() const;
  // How many sections are open; a reader that gives up on a nested part closes back to it.
  int GetSectionDepth() const { return m_sectionDepth; }
  void SeekSection();
  void CopySection(UCArchive &source);
  void ReadSectionData(UCHandle &block);
  void WriteSectionData(UCHandle &block);

  void WriteCache(const void *data, uint32_t n);
  uint32_t ReadCache(void *data, uint32_t n);
  void LoadCache();
  void ClearCache();

 protected:
  virtual uint32_t WriteSelf(const void *data, uint32_t n) = 0;
  virtual uint32_t ReadSelf(void *data, uint32_t n) = 0;
  virtual uint32_t SeekSelf(int32_t offset, uint32_t origin) = 0;

  void EnableCache(int enable) { m_cacheEnabled = enable; }
  // A cache of no bytes could never drain: it is no cache at all.
  bool UseCache() const { return m_cacheEnabled && m_cacheSize > 0; }
  // A medium that has just been opened: read or write from its start, over length bytes.
  void ResetMedium(uint32_t length);
  void Cleanup();
  void SetModeWord(uint32_t mode) { m_mode = mode; }
  uint32_t GetModeWord() const { return m_mode; }
  // Bytes left to read before the end of the data (0 while storing).
  uint32_t GetRemainingLength() const;

 private:
  void PutValue(uint64_t v, int bytes);
  uint64_t GetValue(int bytes);
  void ReadExactly(void *data, uint32_t n);
  void WriteMultiByte(const char *text, size_t length);
  void ReadMultiByte(uint32_t n, UCString &v);

  uint32_t m_mode = UCARCHIVE_LOAD | UCARCHIVE_BIGENDIAN;
  uint32_t m_extMode = 0;
  uint32_t m_position = 0;
  uint32_t m_length = 0;
  std::unique_ptr<unsigned char[]> m_cache;
  int m_cacheEnabled = 1;
  int m_cacheState = 0;  // 0 empty, 1 read ahead, 2 waiting to be written
  uint32_t m_cacheIndex = 0;
  uint32_t m_cacheSize = 0;
  uint32_t m_cacheFill = 0;
  int m_sectionDepth = 0;
  std::vector<uint32_t> m_sectionLengths;
  std::vector<uint32_t> m_sectionStarts;
};
