/*
 * Turns typed values into bytes and back, over a medium that a derived class supplies through
 * WriteSelf, ReadSelf and SeekSelf. Numbers pass through PutValue and GetValue, which apply the
 * byte order, then through Write and ReadExactly, which use the cache when there is one. One
 * buffer serves both directions, and m_cacheState tells whether it holds bytes read ahead or bytes
 * waiting to be written. Init sets direction, byte order and cache, while ResetMedium starts
 * positions and sections afresh. Bytes held in the cache reach the medium only through DoFlush, so
 * a writer has to flush before it lets go.
 */
#include "common/archive/ucarchive.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/base/ucexception.h"
#include "common/color/uccolor.h"
#include "common/archive/ucguid.h"
#include "common/memory/uchandle.h"
#include "common/string/ucstring.h"
#include "common/string/ucwidestring.h"
#include "platform/ulw/ultext.h"

namespace {

constexpr unsigned char kCR = 13;
constexpr unsigned char kLF = 10;

}  // namespace

UCArchive::UCArchive() = default;

// Cached bytes are not written here: the derived part that implements WriteSelf is already
// destroyed when this runs, so they must have been flushed before.
UCArchive::~UCArchive() { Cleanup(); }

void UCArchive::Cleanup() {
  // Open sections are forgotten, not closed: a length that was still to be filled in stays 0 in
  // the data.
  m_sectionDepth = 0;
  m_sectionLengths.clear();
  m_sectionStarts.clear();
}

void UCArchive::Init(uint32_t flags, uint32_t cacheSize) {
  // Storing wins when both direction bits are given, and big-endian is the default. Flags 5 mean
  // store and little-endian; flags 1 mean store and big-endian.
  m_mode = (flags & UCARCHIVE_STORE) ? UCARCHIVE_STORE : UCARCHIVE_LOAD;
  m_mode |= (flags & UCARCHIVE_LITTLEENDIAN) ? UCARCHIVE_LITTLEENDIAN : UCARCHIVE_BIGENDIAN;
  m_mode |= flags & UCARCHIVE_SJISCODE;
  m_extMode = 0;
  m_cacheState = 0;
  m_cacheIndex = 0;
  m_cacheFill = 0;
  // EnableCache has to come before Init to matter here, since the buffer is allocated only when
  // caching is enabled at this moment.
  if (m_cacheEnabled && cacheSize > 0) {
    // A buffer of the right size is kept, so initialising again with the same cache size costs no
    // allocation.
    if (m_cacheSize != cacheSize || !m_cache) {
      m_cache.reset(new (std::nothrow) unsigned char[cacheSize]);
      if (!m_cache) {
        m_cacheSize = 0;
        ucThrowError(ERROR_NOT_ENOUGH_MEMORY);
      }
      m_cacheSize = cacheSize;
    }
  } else {
    m_cache.reset();
    m_cacheSize = 0;
  }
}

uint32_t UCArchive::SetEndianMode(uint32_t mode) {
  const uint32_t old = GetEndianMode();
  // 4 and 8 are the mode word's own endian bits, which is why the argument can be OR-ed in below.
  // Other values change nothing.
  if (mode != 4 && mode != 8) return old;
  if (old == mode) return mode;
  m_mode &= ~static_cast<uint32_t>(UCARCHIVE_LITTLEENDIAN | UCARCHIVE_BIGENDIAN);
  m_mode |= mode;
  return old;
}

uint32_t UCArchive::GetPosition() const {
  if (IsLoading()) return m_position;
  // While storing, m_position is where the cached bytes will begin on the medium, not where the
  // writer stands. With 100 bytes flushed and 20 waiting the position is 120. While loading,
  // m_position is the reader's own place, whatever was read ahead.
  return m_position + (m_cacheState == 2 ? m_cacheIndex : 0);
}

uint32_t UCArchive::GetLength() const {
  if (IsLoading()) return m_length;
  // Bytes still waiting in the cache count, even though m_length rises only when they are flushed.
  return std::max(m_length, GetPosition());
}

uint32_t UCArchive::GetRemainingLength() const {
  if (!IsLoading()) return 0;
  // The comparison keeps the unsigned subtraction from wrapping.
  return m_position < m_length ? m_length - m_position : 0;
}

void UCArchive::ResetMedium(uint32_t length) {
  ClearCache();
  Cleanup();
  m_position = 0;
  m_length = length;
}

// --- cache ---------------------------------------------------------------------------------------

void UCArchive::ClearCache() {
  // Drops the content without writing it; DoFlush is the way to keep bytes that wait.
  m_cacheState = 0;
  m_cacheIndex = 0;
  m_cacheFill = 0;
}

void UCArchive::DoFlush() {
  if (UseCache() && m_cacheState == 2 && m_cacheFill > 0) {
    const uint32_t fill = m_cacheFill;
    // The cache is emptied before the write, so if WriteSelf raises, a later flush does not write
    // the same bytes again. The buffer itself stays intact, and fill remembers its size.
    ClearCache();
    const uint32_t done = WriteSelf(m_cache.get(), fill);
    // Position and length count what the medium took, even when the short write is raised just
    // below.
    m_position += done;
    m_length = std::max(m_length, m_position);
    // The medium raises its own errors; a silent short write must not pass for success.
    if (done != fill) ucThrowError(ERROR_WRITE_FAULT);
    return;
  }
  ClearCache();
}

void UCArchive::WriteCache(const void *data, uint32_t n) {
  // Bytes read ahead share this buffer, so they are discarded before new ones are laid in it.
  if (m_cacheState == 1) DoFlush();
  const auto *src = static_cast<const unsigned char *>(data);
  while (n > 0) {
    // A full cache is flushed only when more bytes arrive. The flush sets the index back to 0, so
    // the whole buffer is free again and the loop goes on.
    if (m_cacheIndex >= m_cacheSize) DoFlush();
    const uint32_t room = m_cacheSize - m_cacheIndex;
    const uint32_t take = std::min(room, n);
    std::memcpy(m_cache.get() + m_cacheIndex, src, take);
    m_cacheIndex += take;
    m_cacheFill = std::max(m_cacheFill, m_cacheIndex);
    m_cacheState = 2;
    src += take;
    n -= take;
  }
}

void UCArchive::LoadCache() {
  ClearCache();
  if (m_position >= m_length) return;
  const uint32_t want = std::min(m_cacheSize, m_length - m_position);
  if (want == 0) return;
  // The medium may stand elsewhere, for instance at the end of the previous read-ahead, so it is
  // moved to the reader's position first.
  SeekSelf(static_cast<int32_t>(m_position), 0);
  m_cacheFill = ReadSelf(m_cache.get(), want);
  // The count comes from the derived class; capped, it can't carry ReadCache past the part of the
  // buffer that was asked for.
  if (m_cacheFill > want) m_cacheFill = want;
  m_cacheState = m_cacheFill > 0 ? 1 : 0;
}

uint32_t UCArchive::ReadCache(void *data, uint32_t n) {
  // Waiting bytes go out first, or loading would overwrite them in the shared buffer.
  if (m_cacheState == 2) DoFlush();
  if (m_cacheState == 0) {
    LoadCache();
    if (m_cacheState == 0 && n > 0) ucThrowError(UC_ERR_PARAMETER);
  }
  auto *dst = static_cast<unsigned char *>(data);
  uint32_t done = 0;
  while (done < n) {
    // When the data ends midway, the bytes already copied stay in the caller's buffer and
    // m_position has moved past them.
    if (m_position >= m_length) ucThrowError(UC_ERR_PARAMETER);
    if (m_cacheIndex >= m_cacheFill) {
      LoadCache();
      if (m_cacheFill == 0) ucThrowError(UC_ERR_PARAMETER);
    }
    // Each round is bounded by what is still asked for, what the cache holds and what the data has
    // left. Asked for 10 bytes with 4 in the cache, the loop copies 4, reloads, then copies 6.
    const uint32_t take = std::min({n - done, m_cacheFill - m_cacheIndex, m_length - m_position});
    std::memcpy(dst + done, m_cache.get() + m_cacheIndex, take);
    m_cacheIndex += take;
    m_position += take;
    done += take;
  }
  return done;
}

// --- bytes ---------------------------------------------------------------------------------------

void UCArchive::Write(const void *data, uint32_t n) {
  if (IsLoading()) ucThrowError(UC_ERR_PARAMETER);
  if (n == 0) return;
  if (UseCache()) {
    WriteCache(data, n);
    return;
  }
  const uint32_t done = WriteSelf(data, n);
  // As in DoFlush, the position follows the bytes really written before a shortfall is raised.
  m_position += done;
  m_length = std::max(m_length, m_position);
  if (done != n) ucThrowError(ERROR_WRITE_FAULT);
}

uint32_t UCArchive::Read(void *data, uint32_t n) {
  if (n == 0) return 0;
  if (UseCache()) return ReadCache(data, n);
  const uint32_t done = std::min(ReadSelf(data, n), n);
  // Without a cache a short read raises nothing here, so the tail is zeroed and the caller never
  // sees stale memory. ReadExactly turns the short count into an error.
  if (done < n) std::memset(static_cast<unsigned char *>(data) + done, 0, n - done);
  m_position += done;
  return done;
}

void UCArchive::ReadExactly(void *data, uint32_t n) {
  if (Read(data, n) != n) ucThrowError(UC_ERR_PARAMETER);
}

uint32_t UCArchive::Seek(int32_t offset, uint32_t origin) {
  const int saving = IsSaving();
  // Waiting bytes belong at the old position and must be written before the medium moves.
  // Afterwards m_position is the true position, which a relative seek needs.
  if (saving) DoFlush();
  int64_t target = 0;
  if (origin == 0) {
    target = static_cast<uint32_t>(offset);  // positions reach 4 GiB: an absolute offset is unsigned
  } else if (origin == 1) {
    target = static_cast<int64_t>(m_position) + offset;
  }
  target = std::clamp<int64_t>(target, 0, UINT32_MAX);
  // A reader stops at the end of the data; a writer may go beyond it, and m_length then follows.
  if (!saving && target > m_length) target = m_length;
  const uint32_t before = m_position;
  // The cast only carries the 32 bits through a signed parameter: a target above 2 GiB arrives
  // negative and has to be taken as unsigned again.
  const uint32_t medium = SeekSelf(static_cast<int32_t>(target), 0);
  m_position = static_cast<uint32_t>(target);
  (void)medium;
  m_length = std::max(m_length, m_position);
  if (!saving && m_cacheState == 1) {
    // A short move keeps the bytes read ahead. With index 100 at position 500, a seek to 450 gives
    // index 50, still inside the cache; a result below 0 or at the fill or beyond drops it, and
    // the next read loads afresh.
    const int64_t index = static_cast<int64_t>(m_cacheIndex) + (static_cast<int64_t>(m_position) - before);
    if (index < 0 || index >= m_cacheFill) {
      ClearCache();
    } else {
      m_cacheIndex = static_cast<uint32_t>(index);
    }
  }
  return GetPosition();
}

// --- numbers -------------------------------------------------------------------------------------

void UCArchive::PutValue(uint64_t v, int bytes) {
  unsigned char b[8];
  const bool big = GetEndianMode() == 8;
  // Bytes are taken from the lowest up, and only their place depends on the order, so the
  // machine's own byte order plays no part. For 0x0102 in two bytes, 02 goes to b[1] in big-endian
  // and to b[0] in little-endian.
  for (int i = 0; i < bytes; ++i) {
    const unsigned char byte = static_cast<unsigned char>(v >> (8 * i));
    b[big ? bytes - 1 - i : i] = byte;
  }
  Write(b, static_cast<uint32_t>(bytes));
}

uint64_t UCArchive::GetValue(int bytes) {
  unsigned char b[8];
  ReadExactly(b, static_cast<uint32_t>(bytes));
  const bool big = GetEndianMode() == 8;
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(b[big ? bytes - 1 - i : i]) << (8 * i);
  return v;
}

UCArchive &UCArchive::operator<<(unsigned char v) {
  Write(&v, 1);
  return *this;
}
UCArchive &UCArchive::operator<<(int16_t v) {
  PutValue(static_cast<uint16_t>(v), 2);
  return *this;
}
UCArchive &UCArchive::operator<<(uint16_t v) {
  PutValue(v, 2);
  return *this;
}
UCArchive &UCArchive::operator<<(int32_t v) {
  PutValue(static_cast<uint32_t>(v), 4);
  return *this;
}
UCArchive &UCArchive::operator<<(uint32_t v) {
  PutValue(v, 4);
  return *this;
}
UCArchive &UCArchive::operator<<(int64_t v) {
  PutValue(static_cast<uint64_t>(v), 8);
  return *this;
}
UCArchive &UCArchive::operator<<(uint64_t v) {
  PutValue(v, 8);
  return *this;
}
UCArchive &UCArchive::operator<<(float v) {
  // The bit pattern is copied into an integer so that floating-point values follow the archive's
  // byte order like any other number.
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  PutValue(bits, 4);
  return *this;
}
UCArchive &UCArchive::operator<<(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  PutValue(bits, 8);
  return *this;
}

UCArchive &UCArchive::operator>>(unsigned char &v) {
  v = static_cast<unsigned char>(GetValue(1));
  return *this;
}
UCArchive &UCArchive::operator>>(int16_t &v) {
  // The step through uint16_t keeps just the stored width, so 0xFFFE comes back as -2.
  v = static_cast<int16_t>(static_cast<uint16_t>(GetValue(2)));
  return *this;
}
UCArchive &UCArchive::operator>>(uint16_t &v) {
  v = static_cast<uint16_t>(GetValue(2));
  return *this;
}
UCArchive &UCArchive::operator>>(int32_t &v) {
  v = static_cast<int32_t>(static_cast<uint32_t>(GetValue(4)));
  return *this;
}
UCArchive &UCArchive::operator>>(uint32_t &v) {
  v = static_cast<uint32_t>(GetValue(4));
  return *this;
}
UCArchive &UCArchive::operator>>(int64_t &v) {
  v = static_cast<int64_t>(GetValue(8));
  return *this;
}
UCArchive &UCArchive::operator>>(uint64_t &v) {
  v = GetValue(8);
  return *this;
}
// No writer stores NaN or infinity; read, they would turn into sizes and indices past any bound.
UCArchive &UCArchive::operator>>(float &v) {
  const uint32_t bits = static_cast<uint32_t>(GetValue(4));
  float read;
  std::memcpy(&read, &bits, 4);
  // The check precedes the assignment, so a refused value leaves the caller's variable as it was.
  if (!std::isfinite(read)) ucThrowError(UC_ERR_FILE_FORMAT);
  v = read;
  return *this;
}
UCArchive &UCArchive::operator>>(double &v) {
  const uint64_t bits = GetValue(8);
  double read;
  std::memcpy(&read, &bits, 8);
  if (!std::isfinite(read)) ucThrowError(UC_ERR_FILE_FORMAT);
  v = read;
  return *this;
}

UCArchive &UCArchive::operator<<(const _GUID &v) {
  *this << v.Data1 << v.Data2 << v.Data3;
  // Data4 is an array of bytes and is written as it lies, in either byte order; the three numbers
  // before it are swapped as needed.
  Write(v.Data4, 8);
  return *this;
}
UCArchive &UCArchive::operator>>(_GUID &v) {
  // Reading into a local keeps v whole if the data ends midway.
  _GUID g;
  *this >> g.Data1 >> g.Data2 >> g.Data3;
  ReadExactly(g.Data4, 8);
  v = g;
  return *this;
}

// 16-bit colours are stored red (hue), green, blue, alpha, whatever order their members lie in.
UCArchive &UCArchive::operator<<(const tagULRGBCOLOR16 &v) {
  return *this << v.red << v.green << v.blue << v.alpha;
}
UCArchive &UCArchive::operator>>(tagULRGBCOLOR16 &v) {
  tagULRGBCOLOR16 c;
  *this >> c.red >> c.green >> c.blue >> c.alpha;
  v = c;
  return *this;
}
UCArchive &UCArchive::operator<<(const tagULHSVCOLOR16 &v) {
  return *this << v.hue << v.saturation << v.value << v.alpha;
}
UCArchive &UCArchive::operator>>(tagULHSVCOLOR16 &v) {
  tagULHSVCOLOR16 c;
  *this >> c.hue >> c.saturation >> c.value >> c.alpha;
  v = c;
  return *this;
}

// --- texts ---------------------------------------------------------------------------------------
// In memory a line break is CR LF, in an archive a lone CR. A 16-bit count that would wrap is refused
// before anything is written, so an over-long text never corrupts the file.

namespace {

// CR and LF are never part of a double-byte character, but a lead byte before them still is.
template <class Fn>
void ForEachCharacter(const unsigned char *s, uint32_t n, Fn fn) {
  for (uint32_t i = 0; i < n;) {
    // A lead byte that is the last byte counts as a character of its own, so the walk never reads
    // past n.
    const uint32_t w = (ulIsCP932LeadByte(s[i]) && i + 1 < n) ? 2 : 1;
    fn(i, w);
    i += w;
  }
}

}  // namespace

void UCArchive::WriteMultiByte(const char *text, size_t length) {
  if (text == nullptr || length == 0) {
    *this << static_cast<uint16_t>(0);
    return;
  }
  const auto *s = reinterpret_cast<const unsigned char *>(text);
  std::vector<unsigned char> out;
  out.reserve(length);
  bool afterCR = false;
  ForEachCharacter(s, static_cast<uint32_t>(std::min<size_t>(length, UINT32_MAX)), [&](uint32_t i, uint32_t w) {
    // Only the LF directly after a CR is dropped. The flag is cleared with it, so CR LF LF is
    // stored as CR LF.
    if (w == 1 && s[i] == kLF && afterCR) {
      afterCR = false;
      return;
    }
    out.insert(out.end(), s + i, s + i + w);
    // A CR taken as the second byte of a pair doesn't count. ReadMultiByte walks the same way and
    // adds no LF after such a pair, so both directions agree.
    afterCR = (w == 1 && s[i] == kCR);
  });
  // The limit applies to the folded text: 65536 bytes containing one CR LF pair shrink to 65535
  // and still fit.
  if (out.size() > 0xFFFF) ucThrowError(UC_ERR_PARAMETER);
  *this << static_cast<uint16_t>(out.size());
  Write(out.data(), static_cast<uint32_t>(out.size()));
}

UCArchive &UCArchive::operator<<(const char *v) {
  WriteMultiByte(v, v ? std::strlen(v) : 0);
  return *this;
}

UCArchive &UCArchive::operator<<(const UCString &v) {
  WriteMultiByte(v.GetStr(), static_cast<size_t>(v.GetLength()));
  return *this;
}

void UCArchive::ReadMultiByte(uint32_t n, UCString &v) {
  if (n == 0) {
    v.Empty();
    return;
  }
  // The count is checked before anything is allocated or consumed for the text. GetRemainingLength
  // answers 0 while storing, so the test is confined to loading.
  if (n > GetRemainingLength() && IsLoading()) ucThrowError(UC_ERR_PARAMETER);
  std::vector<unsigned char> raw(n);
  ReadExactly(raw.data(), n);
  std::vector<unsigned char> out;
  out.reserve(n + 16);
  ForEachCharacter(raw.data(), n, [&](uint32_t i, uint32_t w) {
    out.insert(out.end(), raw.data() + i, raw.data() + i + w);
    if (w == 1 && raw[i] == kCR) out.push_back(kLF);
  });
  // A damaged text may hold a NUL; the text ends there, as it would in memory.
  out.push_back(0);
  v = reinterpret_cast<const char *>(out.data());
}

UCArchive &UCArchive::operator>>(UCString &v) {
  uint16_t n = 0;
  *this >> n;
  ReadMultiByte(n, v);
  return *this;
}

void UCArchive::ReadTZString(UCString &v) {
  unsigned char b = 0;
  *this >> b;
  uint32_t n = b;
  // The length widens in steps: one byte up to 254, then 255 followed by 16 bits, then 0xFFFF
  // followed by 32 bits. A 16-bit 0xFFFE stands for an empty text and has no characters after it.
  if (b == 255) {
    uint16_t w = 0;
    *this >> w;
    n = w;
    if (w == 0xFFFE) {
      n = 0;
    } else if (w == 0xFFFF) {
      *this >> n;
    }
  }
  if (n == 0) {
    v.Empty();
    return;
  }
  // The length may claim up to 4 GiB, so it is held against the data left before memory is
  // requested.
  if (n > GetRemainingLength() && IsLoading()) ucThrowError(UC_ERR_PARAMETER);
  // The extra zero byte ends the text. Line breaks are taken as stored here, with no LF added
  // after a CR.
  std::vector<char> raw(static_cast<size_t>(n) + 1, 0);
  ReadExactly(raw.data(), n);
  v = raw.data();
}

UCArchive &UCArchive::operator<<(const UCWideString &v) {
  const char16_t *s = v.GetStr();
  const int n = v.GetLength();
  std::vector<char16_t> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // The look back is at the source, not at what was kept, so in CR LF LF the second LF follows
    // an LF and stays.
    if (s[i] == kLF && i > 0 && s[i - 1] == kCR) continue;
    out.push_back(s[i]);
  }
  // The count is in bytes, two per unit: 0x7FFF units make 0xFFFE, while one more would wrap the
  // 16-bit count to 0.
  if (out.size() > 0x7FFF) ucThrowError(UC_ERR_PARAMETER);
  *this << static_cast<uint16_t>(out.size() * 2);
  // Unit by unit, so that each one follows the archive's byte order.
  for (char16_t c : out) *this << static_cast<uint16_t>(c);
  return *this;
}

UCArchive &UCArchive::operator>>(UCWideString &v) {
  uint16_t c = 0;
  *this >> c;
  if (c == 0) {
    v.Empty();
    return *this;
  }
  if (c > GetRemainingLength() && IsLoading()) ucThrowError(UC_ERR_PARAMETER);
  std::vector<char16_t> out;
  out.reserve(c / 2 + 16);
  for (uint32_t i = 0; i < c / 2u; ++i) {
    uint16_t u = 0;
    *this >> u;
    out.push_back(static_cast<char16_t>(u));
    if (u == kCR) out.push_back(kLF);
  }
  // An odd count can only come from a damaged file; its last byte belongs to no unit.
  if (c & 1) {
    unsigned char spare;
    ReadExactly(&spare, 1);
  }
  out.push_back(0);
  v = out.data();
  return *this;
}

// --- sections ------------------------------------------------------------------------------------

void UCArchive::BeginSection() {
  if (IsLoading()) {
    uint32_t length = 0;
    *this >> length;
    // Lengths are stacked only while loading; a writer learns the length in EndSection from the
    // start position alone.
    m_sectionLengths.push_back(length);
  } else {
    // Room for the length; EndSection fills it in.
    *this << static_cast<uint32_t>(0);
  }
  // The start is the first byte after the length field, so the field itself lies at start - 4 and
  // is not part of the length.
  m_sectionStarts.push_back(GetPosition());
  ++m_sectionDepth;
}

void UCArchive::EndSection() {
  if (m_sectionDepth <= 0 || m_sectionStarts.empty()) return;
  --m_sectionDepth;
  const uint32_t start = m_sectionStarts.back();
  m_sectionStarts.pop_back();
  if (IsLoading()) {
    const uint32_t length = m_sectionLengths.empty() ? 0 : m_sectionLengths.back();
    if (!m_sectionLengths.empty()) m_sectionLengths.pop_back();
    const uint64_t end = static_cast<uint64_t>(start) + length;
    // Whatever the reader left unread is skipped, which lets it ignore fields it does not know. A
    // length reaching past the data stops at the data's end.
    if (GetPosition() < end) {
      Seek(static_cast<int32_t>(std::min<uint64_t>(end, m_length)), 0);
    }
    return;
  }
  const uint32_t end = GetPosition();
  // An enclosing section counts its inner sections with their length fields: one holding a section
  // of a single byte has length 5.
  const uint32_t length = end - start;
  const uint32_t field = start - 4;
  // While the length field is still in the cache it is patched there, sparing two seeks.
  if (UseCache() && m_cacheState == 2 && field >= m_position) {
    unsigned char b[4];
    for (int i = 0; i < 4; ++i) {
      const unsigned char byte = static_cast<unsigned char>(length >> (8 * i));
      // The patch bypasses PutValue, so it has to lay the bytes out in the same order itself.
      b[GetEndianMode() == 8 ? 3 - i : i] = byte;
    }
    std::memcpy(m_cache.get() + (field - m_position), b, 4);
    return;
  }
  Seek(static_cast<int32_t>(field), 0);
  *this << length;
  // Back to the end, or the next write would overwrite the section's content.
  Seek(static_cast<int32_t>(end), 0);
}

uint32_t UCArchive::GetSectionSize() const {
  if (!IsLoading() || m_sectionLengths.empty()) return 0;
  return m_sectionLengths.back();
}

uint32_t UCArchive::GetRemainingSectionSize() const {
  if (!IsLoading() || m_sectionLengths.empty() || m_sectionStarts.empty()) return 0;
  // Summed in 64 bits, since a damaged length could carry a 32-bit sum past zero.
  const uint64_t end = static_cast<uint64_t>(m_sectionStarts.back()) + m_sectionLengths.back();
  const uint32_t pos = GetPosition();
  // A reader that consumed more than the section held finds nothing left rather than a wrapped count.
  return pos < end ? static_cast<uint32_t>(std::min<uint64_t>(end - pos, UINT32_MAX)) : 0;
}

void UCArchive::SeekSection() {
  uint32_t length = 0;
  *this >> length;
  // The section is stepped over without being opened, so no EndSection belongs to it.
  const uint64_t target = static_cast<uint64_t>(GetPosition()) + length;
  Seek(static_cast<int32_t>(std::min<uint64_t>(target, IsLoading() ? m_length : target)), 0);
}

void UCArchive::CopySection(UCArchive &source) {
  uint32_t length = 0;
  source >> length;
  // Checked before the length is written, so a damaged source leaves this archive untouched.
  if (length > source.GetRemainingLength()) ucThrowError(UC_ERR_PARAMETER);
  *this << length;
  std::vector<unsigned char> chunk(std::min<uint32_t>(length, 65536));
  while (length > 0) {
    const uint32_t take = std::min<uint32_t>(length, static_cast<uint32_t>(chunk.size()));
    source.ReadExactly(chunk.data(), take);
    // The length is written in this archive's byte order, but the content moves as raw bytes and
    // keeps the order of the source.
    Write(chunk.data(), take);
    length -= take;
  }
}

void UCArchive::ReadSectionData(UCHandle &block) {
  uint32_t n = 0;
  *this >> n;
  if (n == 0) {
    // A stored length of 0 releases whatever the block held before.
    block.Free();
    return;
  }
  if (n > GetRemainingLength()) ucThrowError(UC_ERR_PARAMETER);
  block.Alloc(n, 0, 1);
  // The block must really have room for n bytes before they are read into it.
  if (block.GetMemSize() < n) ucThrowError(UC_ERR_PARAMETER);
  ReadExactly(block.GetHandle(), n);
}

void UCArchive::WriteSectionData(UCHandle &block) {
  // An invalid block is stored as a bare length of 0, which ReadSectionData turns back into a
  // freed block.
  const uint32_t n = block.IsValid() ? static_cast<uint32_t>(block.GetMemSize()) : 0;
  *this << n;
  if (n > 0) Write(block.GetHandle(), n);
}
