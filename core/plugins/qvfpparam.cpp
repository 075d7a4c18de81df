/*
 * Writes and reads filter settings as a flat run of entries. The writer appends through the
 * block's AddSize, which grows the buffer, so values lie in call order, each right after its head.
 * The reader works on a borrowed pointer with a cursor that NextParam moves one entry at a time;
 * FindParam restarts that walk, and the getters decode the entry it stopped on. A reader keeps the
 * pointer and size it was built with, so it has to be built again once the block changes.
 */
#include "core/plugins/qvfpparam.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The low 32 bits of the value truncated toward zero; values beyond 64 bits saturate first.
uint32_t Low32(double value) {
  // NaN and the infinities become 0, since casting NaN to an integer is undefined and clamping
  // would not stop it. The limit below lies just under 2^63, which keeps the cast in range.
  // Negative values keep their two's complement pattern: -0.5 * 65536 is -32768 and gives
  // 0xFFFF8000.
  if (!std::isfinite(value)) return 0;
  const double limit = 9.2e18;
  const auto whole = static_cast<int64_t>(std::clamp(value, -limit, limit));
  return static_cast<uint32_t>(static_cast<uint64_t>(whole));
}

}  // namespace

// ---- the block ------------------------------------------------------------------------------------

QVFPParam::QVFPParam(const QVFPParam &other) { SetBytes(other.GetData(), other.GetSize()); }

QVFPParam &QVFPParam::operator=(const QVFPParam &other) {
  if (this != &other) SetBytes(other.GetData(), other.GetSize());
  return *this;
}

// Shrinking keeps the allocation, so bytes past the used size survive and a later SetSize within
// the capacity brings them back.
unsigned char *QVFPParam::SetSize(int32_t n) {
  n = std::max(n, 0);
  if (m_memory.GetSize() < n) m_memory.SetSize(n);
  m_size = n;
  return GetData();
}

// The returned pointer addresses the first new byte and holds until the block is next reallocated.
// With 10 bytes used and 4 more asked of a 12-byte buffer, the new buffer has 28.
unsigned char *QVFPParam::AddSize(int32_t n) {
  n = std::max(n, 0);
  const int32_t used = m_size;
  if (used + n > m_memory.GetSize()) {
    QVFPMemory grown(2 * (used + n));
    // Copied before ChangeMemory, while GetData still gives the old buffer.
    QVFPMemory::Copy(grown.GetData(), GetData(), used);
    m_memory.ChangeMemory(grown);
  }
  m_size = used + n;
  return GetData() + used;
}

void QVFPParam::RemoveSize(int32_t position, int32_t n) {
  const int32_t start = std::clamp(position, 0, m_size);
  // Summed in 64 bits so that a large n cannot wrap. Position -10 with n 12 removes bytes 0 and 1:
  // the part before the block is dropped.
  const int32_t end = std::clamp(static_cast<int32_t>(std::min<int64_t>(int64_t(position) + n, m_size)), 0, m_size);
  if (start >= end) return;
  // The two ranges can overlap, hence Move.
  QVFPMemory::Move(GetData() + start, GetData() + end, m_size - end);
  m_size -= end - start;
}

void QVFPParam::SetBytes(const void *bytes, int32_t n) {
  // When the source is the block's own buffer the bytes are already in place, so only the used
  // size changes, held to the capacity.
  if (bytes && bytes == GetData()) {
    m_size = std::clamp(n, 0, m_memory.GetSize());
    return;
  }
  QVFPMemory::Copy(SetSize(n), bytes, n);
}

void QVFPParam::AddBytes(const void *bytes, int32_t n) {
  if (n <= 0) return;
  // The source may lie in this block, which AddSize can move.
  QVFPMemory copy;
  copy.SetMemory(bytes, n);
  QVFPMemory::Copy(AddSize(n), copy.GetData(), n);
}

void QVFPParam::Add1Byte(uint8_t value) { *AddSize(1) = value; }
void QVFPParam::Add2Byte(uint16_t value) { Set2Byte(AddSize(2), value); }
void QVFPParam::Add4Byte(uint32_t value) { Set4Byte(AddSize(4), value); }

void QVFPParam::Empty() {
  // Gives the buffer up, where SetSize(0) would keep it for reuse.
  m_memory.Empty();
  m_size = 0;
}

uint16_t QVFPParam::Get2Byte(const unsigned char *p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t QVFPParam::Get4Byte(const unsigned char *p) {
  // Widened before shifting: a byte of 0x80 or more shifted by 24 would overflow int.
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
void QVFPParam::Set2Byte(unsigned char *p, uint16_t value) {
  p[0] = static_cast<unsigned char>(value >> 8);
  p[1] = static_cast<unsigned char>(value);
}
void QVFPParam::Set4Byte(unsigned char *p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

// ---- the writers ----------------------------------------------------------------------------------

QVFPSetParam::QVFPSetParam(QVFPParam &block, uint32_t headerId) : m_block(block) {
  m_block.SetSize(0);
  m_block.Add4Byte(QVFP_PARAM_VERSION);
  m_block.Add4Byte(headerId);
}

// The 8 counts the id, type and payload size, not its own two bytes. The size given must equal the
// bytes appended next, since the reader finds the following entry by it.
void QVFPSetParam::AddHeader(uint16_t id, uint16_t type, int32_t size) {
  m_block.Add2Byte(8);
  m_block.Add2Byte(id);
  m_block.Add2Byte(type);
  m_block.Add4Byte(static_cast<uint32_t>(size));
}

void QVFPSetParam::AddInt(uint16_t id, int32_t value) {
  AddHeader(id, QVFP_PARAM_INT, 4);
  m_block.Add4Byte(static_cast<uint32_t>(value));
}

void QVFPSetParam::AddFixed(uint16_t id, int32_t value) {
  AddHeader(id, QVFP_PARAM_FIXED, 4);
  m_block.Add4Byte(static_cast<uint32_t>(value));
}

void QVFPSetParam::AddFloat(uint16_t id, double value) {
  AddHeader(id, QVFP_PARAM_FIXED, 4);
  m_block.Add4Byte(Low32(value * 65536.0));
}

void QVFPSetParam::AddBool(uint16_t id, int32_t value) {
  AddHeader(id, QVFP_PARAM_BOOL, 1);
  m_block.Add1Byte(static_cast<uint8_t>(value));
}

void QVFPSetParam::AddEnum(uint16_t id, int32_t number, int32_t value) {
  AddHeader(id, QVFP_PARAM_ENUM, 8);
  m_block.Add4Byte(static_cast<uint32_t>(number));
  m_block.Add4Byte(static_cast<uint32_t>(value));
}

void QVFPSetParam::AddBinary(uint16_t id, const void *bytes, int32_t n) {
  // Settled before the head is written so that head and payload agree; null or a negative n gives
  // an empty payload.
  n = bytes ? std::max(n, 0) : 0;
  AddHeader(id, QVFP_PARAM_BINARY, n);
  m_block.AddBytes(bytes, n);
}

void QVFPSetParam::AddString(uint16_t id, const char *text) {
  // The terminator is not stored, and null is written like an empty string.
  const auto n = static_cast<int32_t>(text ? std::strlen(text) : 0);
  AddHeader(id, QVFP_PARAM_STRING, n);
  m_block.AddBytes(text, n);
}

void QVFPSetParam::AddIntMinMax(uint16_t id, int32_t lower, int32_t upper, int32_t third, int16_t s1, int16_t s2) {
  AddHeader(id, QVFP_PARAM_INT_MINMAX, 16);
  m_block.Add4Byte(static_cast<uint32_t>(lower));
  m_block.Add4Byte(static_cast<uint32_t>(upper));
  m_block.Add4Byte(static_cast<uint32_t>(third));
  m_block.Add2Byte(static_cast<uint16_t>(s1));
  m_block.Add2Byte(static_cast<uint16_t>(s2));
}

void QVFPSetParam::AddFloatMinMax(uint16_t id, double lower, double upper, double third, int16_t s1, int16_t s2) {
  AddHeader(id, QVFP_PARAM_FLOAT_MINMAX, 16);
  // Bounds go out as whole hundredths cut toward zero: 200 is 20000 and -1.5 is -150.
  m_block.Add4Byte(Low32(lower * 100.0));
  m_block.Add4Byte(Low32(upper * 100.0));
  m_block.Add4Byte(Low32(third * 100.0));
  m_block.Add2Byte(static_cast<uint16_t>(s1));
  m_block.Add2Byte(static_cast<uint16_t>(s2));
}

// ---- the reader -----------------------------------------------------------------------------------

QVFPGetParam::QVFPGetParam(const QVFPParam &block) : m_bytes(block.GetData()), m_size(block.GetSize()) { Init(); }

QVFPGetParam::QVFPGetParam(const void *bytes, int32_t size)
    : m_bytes(static_cast<const unsigned char *>(bytes)), m_size(bytes ? std::max(size, 0) : 0) {
  Init();
}

void QVFPGetParam::Init() {
  m_version = 0;
  m_headerId = 0;
  m_cursor = 0;
  m_entriesStart = 0;
  m_entryStart = m_entryEnd = 0;
  m_id = m_type = 0;
  m_payloadSize = 0;
  m_payload = nullptr;
  // A block shorter than its header leaves the cursor at 0 yet yields no entry, as an entry needs
  // at least 10 bytes.
  if (m_size < 8) return;
  m_version = Get4Byte();
  m_headerId = static_cast<uint32_t>(Get4Byte());
  m_entriesStart = m_cursor;
}

// No bounds check here or in Get4Byte; the callers test the remaining bytes first.
int16_t QVFPGetParam::Get2Byte() {
  const auto v = static_cast<int16_t>(QVFPParam::Get2Byte(GetCurrent()));
  m_cursor += 2;
  return v;
}

int32_t QVFPGetParam::Get4Byte() {
  const auto v = static_cast<int32_t>(QVFPParam::Get4Byte(GetCurrent()));
  m_cursor += 4;
  return v;
}

int QVFPGetParam::NextParam() {
  m_entryStart = m_entryEnd = 0;
  if (Remain() < 2) return 0;
  const int32_t start = m_cursor;
  const auto headLength = static_cast<uint16_t>(Get2Byte());
  // The head must cover the 8 bytes read next and fit what is left, which keeps the three reads
  // below inside the block.
  if (headLength < 8 || headLength > Remain()) {
    m_cursor = start;
    return 0;
  }
  m_id = static_cast<uint16_t>(Get2Byte());
  m_type = static_cast<uint16_t>(Get2Byte());
  m_payloadSize = Get4Byte();
  m_payload = GetCurrent();
  // The size is signed, so FF FF FF FF is -1 and refused. The cursor returns to the entry's start,
  // so another call fails the same way instead of resuming inside the entry.
  if (m_payloadSize < 0 || m_payloadSize > Remain()) {
    m_cursor = start;
    m_payloadSize = 0;
    m_payload = nullptr;
    return 0;
  }
  m_cursor += m_payloadSize;
  // The span covers head and payload, the range RemoveSize needs to cut the entry out.
  m_entryStart = start;
  m_entryEnd = m_cursor;
  return 1;
}

void QVFPGetParam::RestartParam() { m_cursor = m_entriesStart; }

// A match leaves the cursor just past the entry, so NextParam goes on from there.
int QVFPGetParam::FindParam(uint16_t id) {
  RestartParam();
  while (NextParam())
    if (m_id == id) return 1;
  return 0;
}

int QVFPGetParam::FindParam(uint16_t id, uint16_t type) { return FindParam(id) && m_type == type ? 1 : 0; }

uint32_t QVFPGetParam::Payload4(int32_t offset) const {
  unsigned char bytes[4] = {};
  // Filled from the front, so a short payload lands in the high bytes: a lone AB reads as
  // 0xAB000000.
  for (int i = 0; i < 4; ++i)
    if (offset + i < m_payloadSize && m_payload) bytes[i] = m_payload[offset + i];
  return QVFPParam::Get4Byte(bytes);
}

uint16_t QVFPGetParam::Payload2(int32_t offset) const {
  unsigned char bytes[2] = {};
  for (int i = 0; i < 2; ++i)
    if (offset + i < m_payloadSize && m_payload) bytes[i] = m_payload[offset + i];
  return QVFPParam::Get2Byte(bytes);
}

int32_t QVFPGetParam::GetInt() const { return static_cast<int32_t>(Payload4(0)); }

double QVFPGetParam::GetFloat() const { return GetInt() / 65536.0; }

int32_t QVFPGetParam::GetBool() const { return m_payload && m_payloadSize > 0 ? m_payload[0] : 0; }

void QVFPGetParam::GetEnum(int32_t &number, int32_t &value) const {
  number = static_cast<int32_t>(Payload4(0));
  value = static_cast<int32_t>(Payload4(4));
}

void QVFPGetParam::GetString(char *buffer, int32_t capacity) const {
  if (!buffer || capacity <= 0) return;
  const int32_t n = m_payload ? std::min(m_payloadSize, capacity - 1) : 0;
  if (n > 0) std::memcpy(buffer, m_payload, static_cast<size_t>(n));
  buffer[n] = '\0';
}

void QVFPGetParam::GetIntMinMax(SIntMinMax &record) const {
  record.lower = static_cast<int32_t>(Payload4(0));
  record.upper = static_cast<int32_t>(Payload4(4));
  record.third = static_cast<int32_t>(Payload4(8));
  record.first16 = static_cast<int16_t>(Payload2(12));
  record.second16 = static_cast<int16_t>(Payload2(14));
}

void QVFPGetParam::GetFloatMinMax(SFloatMinMax &record) const {
  record.lower = static_cast<int32_t>(Payload4(0)) / 100.0;
  record.upper = static_cast<int32_t>(Payload4(4)) / 100.0;
  record.third = static_cast<int32_t>(Payload4(8)) / 100.0;
  record.first16 = static_cast<int16_t>(Payload2(12));
  record.second16 = static_cast<int16_t>(Payload2(14));
}
