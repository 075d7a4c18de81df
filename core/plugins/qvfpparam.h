// Parameter blocks: a filter's settings as typed, numbered entries in a byte buffer, big-endian
// whatever the machine. A block is the version (100) and a header id, then entries of a 10-byte head
// (the head length 8, id, type, payload size) and the payload, back to back.
#pragma once

#include <cstdint>

#include "core/plugins/qvfpmemory.h"

inline constexpr int32_t QVFP_PARAM_VERSION = 100;
enum QVFPParamType : uint16_t {
  QVFP_PARAM_INT = 0x101,
  QVFP_PARAM_FIXED = 0x102,
  QVFP_PARAM_BOOL = 0x103,
  QVFP_PARAM_ENUM = 0x104,
  QVFP_PARAM_BINARY = 0x801,
  QVFP_PARAM_STRING = 0x802,
  QVFP_PARAM_INT_MINMAX = 0x1101,
  QVFP_PARAM_FLOAT_MINMAX = 0x1102,
};

struct SIntMinMax {
  int32_t lower;
  int32_t upper;
  int32_t third;
  int16_t first16;
  int16_t second16;
};

struct SFloatMinMax {
  double lower;
  double upper;
  double third;
  int16_t first16;
  int16_t second16;
};

class QVFPParam {
 public:
  QVFPParam() = default;
  QVFPParam(const QVFPParam &other);
  QVFPParam &operator=(const QVFPParam &other);
  virtual ~QVFPParam() = default;

  // The used size becomes n; a buffer too small is replaced and its bytes lost.
  unsigned char *SetSize(int32_t n);
  // n new bytes at the end, the buffer doubled past the need when it must grow.
  unsigned char *AddSize(int32_t n);
  void RemoveSize(int32_t position, int32_t n);
  void SetBytes(const void *bytes, int32_t n);
  void AddBytes(const void *bytes, int32_t n);
  void Add1Byte(uint8_t value);
  void Add2Byte(uint16_t value);
  void Add4Byte(uint32_t value);
  unsigned char *GetData() const { return m_memory.GetData(); }
  int32_t GetSize() const { return m_size; }

  static uint16_t Get2Byte(const unsigned char *p);
  static uint32_t Get4Byte(const unsigned char *p);
  static void Set2Byte(unsigned char *p, uint16_t value);
  static void Set4Byte(unsigned char *p, uint32_t value);

 protected:
  void Empty();

 private:
  QVFPMemory m_memory;
  int32_t m_size = 0;
};

class QVFPSetParam {
 public:
  // Starts the block anew: only the header stays.
  QVFPSetParam(QVFPParam &block, uint32_t headerId);
  QVFPSetParam(const QVFPSetParam &) = default;
  QVFPSetParam &operator=(const QVFPSetParam &) { return *this; }
  virtual ~QVFPSetParam() = default;

  void AddInt(uint16_t id, int32_t value);
  void AddFixed(uint16_t id, int32_t value);
  void AddFloat(uint16_t id, double value);
  void AddBool(uint16_t id, int32_t value);
  void AddEnum(uint16_t id, int32_t number, int32_t value);
  void AddBinary(uint16_t id, const void *bytes, int32_t n);
  void AddString(uint16_t id, const char *text);
  void AddIntMinMax(uint16_t id, int32_t lower, int32_t upper, int32_t third, int16_t s1, int16_t s2);
  void AddFloatMinMax(uint16_t id, double lower, double upper, double third, int16_t s1, int16_t s2);

 protected:
  // Attaches without touching the block.
  explicit QVFPSetParam(QVFPParam &block) : m_block(block) {}
  void AddHeader(uint16_t id, uint16_t type, int32_t size);

 private:
  QVFPParam &m_block;
};

class QVFPResetParam : public QVFPSetParam {
 public:
  // Appends after the block's entries.
  explicit QVFPResetParam(QVFPParam &block) : QVFPSetParam(block) {}
};

// Reads a block it does not own. The getters read the current entry's payload only: bytes the payload
// does not have read as 0, so a wrong or short entry never reads past it.
class QVFPGetParam {
 public:
  explicit QVFPGetParam(const QVFPParam &block);
  QVFPGetParam(const void *bytes, int32_t size);
  virtual ~QVFPGetParam() = default;

  int NextParam();
  int FindParam(uint16_t id);
  // The first entry of the id, and 1 only when it is of the type.
  int FindParam(uint16_t id, uint16_t type);
  void RestartParam();

  uint16_t GetID() const { return m_id; }
  uint16_t GetType() const { return m_type; }
  int32_t GetInt() const;
  int32_t GetFixed() const { return GetInt(); }
  double GetFloat() const;
  int32_t GetBool() const;
  void GetEnum(int32_t &number, int32_t &value) const;
  // At most capacity - 1 bytes and a terminator.
  void GetString(char *buffer, int32_t capacity) const;
  int32_t GetStringLength() const { return m_payloadSize; }
  int32_t GetBinarySize() const { return m_payloadSize; }
  const unsigned char *GetBinaryData() const { return m_payload; }
  void GetIntMinMax(SIntMinMax &record) const;
  void GetFloatMinMax(SFloatMinMax &record) const;
  int32_t GetParamStart() const { return m_entryStart; }
  int32_t GetParamEnd() const { return m_entryEnd; }
  uint32_t GetHeaderID() const { return m_headerId; }
  int32_t GetVersion() const { return m_version; }

 protected:
  void Init();
  int32_t Remain() const { return m_size - m_cursor; }
  const unsigned char *GetCurrent() const { return m_bytes + m_cursor; }
  int16_t Get2Byte();
  int32_t Get4Byte();

 private:
  // The payload's 4 bytes from offset, missing ones 0.
  uint32_t Payload4(int32_t offset) const;
  uint16_t Payload2(int32_t offset) const;

  const unsigned char *m_bytes;
  int32_t m_size;
  int32_t m_version = 0;
  uint32_t m_headerId = 0;
  int32_t m_entriesStart = 0;
  int32_t m_cursor = 0;
  int32_t m_entryStart = 0;
  int32_t m_entryEnd = 0;
  uint16_t m_id = 0;
  uint16_t m_type = 0;
  int32_t m_payloadSize = 0;
  const unsigned char *m_payload = nullptr;
};
