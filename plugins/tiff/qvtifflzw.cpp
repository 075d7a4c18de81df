#include "plugins/tiff/qvtifflzw.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// count bytes of value. A run of up to 128 bytes where room allows goes as a fixed number of
// sixteen-byte stores, what lands past the run being written over after: a loop that stops at the
// run's length would be mispredicted at almost every string.
inline void Fill(unsigned char *to, unsigned char value, size_t count, size_t room) {
#ifdef __SSE2__
  if (count <= 128 && room >= 128) {
    const __m128i v = _mm_set1_epi8(static_cast<char>(value));
    auto *p = reinterpret_cast<__m128i *>(to);
    _mm_storeu_si128(p, v);
    _mm_storeu_si128(p + 1, v);
    if (count > 32) {
      _mm_storeu_si128(p + 2, v);
      _mm_storeu_si128(p + 3, v);
      if (count > 64) {
        _mm_storeu_si128(p + 4, v);
        _mm_storeu_si128(p + 5, v);
        _mm_storeu_si128(p + 6, v);
        _mm_storeu_si128(p + 7, v);
      }
    }
    return;
  }
#endif
  std::memset(to, value, count);
}

}  // namespace

void QVTIFFLzw::Start(const unsigned char *data, size_t size, bool invert) {
  m_data = data;
  m_size = size;
  m_pos = 0;
  m_bits = 0;
  m_have = 0;
  m_width = 9;
  m_next = kFirstFree;
  m_prev = -1;
  m_left = 0;
  m_written = m_prevAt = 0;
  if (!m_literals || m_inverted != invert) {
    for (uint32_t i = 0; i < 256; ++i) {
      const auto byte = static_cast<unsigned char>(invert ? 255 - i : i);
      m_codes[i] = Code{0, 0, 1, byte, byte, true};
    }
    m_literals = true;
    m_inverted = invert;
  }
}

void QVTIFFLzw::Emit(uint32_t code, unsigned char *to, size_t room, const Seen &seen) const {
  const Code *c = &m_codes[code];
  if (c->repeated) {
    Fill(to, c->first, c->length, room);
    return;
  }
  const size_t length = c->length;
  // Written before, but for its last byte where it is the code made just now.
  if (c->at >= seen.from && c->at + length - 1 <= seen.end) {
    const unsigned char *from = seen.base + (c->at - seen.from);
    if (length <= 16 && room >= 16 && c->at + 16 <= seen.end) {
      unsigned char chunk[16];
      std::memcpy(chunk, from, 16);
      std::memcpy(to, chunk, 16);
    } else {
      std::memcpy(to, from, length - 1);
    }
    to[length - 1] = c->last;
    return;
  }
  unsigned char *p = to + length;
  // Back from the end to the flat run the string starts with (a literal at least), which is then
  // written to its length only, not over the bytes after it.
  do {
    *--p = c->last;
    c = &m_codes[c->prefix];
  } while (!c->repeated);
  if (c->length == 1)
    *to = c->first;
  else
    std::memset(to, c->first, c->length);
}

bool QVTIFFLzw::Read(unsigned char *out, size_t n, size_t history) {
  history = size_t(std::min<uint64_t>(history, m_written));
  // The bytes before out and those this read writes, all as the strip counts them.
  const Seen seenAtStart{out - history, m_written - history, 0};
  const unsigned char *const start = out;
  const uint64_t written = m_written;
  // The one byte every string written so far repeats: kNone before the first, kMixed after two differ
  // or a string of several bytes.
  constexpr int kNone = -2, kMixed = -1;
  int single = kNone;
  const auto repeats = [&single](unsigned char b) { single = single == kNone || single == b ? b : kMixed; };
  if (m_left) {
    const size_t k = std::min(n, m_left);
    if (m_leftFrom) {
      std::memcpy(out, m_leftFrom, k);
      m_leftFrom += k;
      single = kMixed;
    } else {
      std::memset(out, m_leftByte, k);
      repeats(m_leftByte);
    }
    m_left -= k;
    out += k;
    n -= k;
  }
  if (!n) {
    m_written = written + size_t(out - start);
    m_single = single;
    return true;
  }
  // The state in locals: the bytes written could alias every member.
  const unsigned char *const data = m_data;
  const size_t size = m_size;
  size_t pos = m_pos;
  uint64_t bits = m_bits;
  int have = m_have, width = m_width;
  uint32_t next = m_next;
  int32_t prev = m_prev;
  uint64_t prevAt = m_prevAt;
  Code *const codes = m_codes;
  size_t prevLength = prev >= 0 ? codes[prev].length : 0;
  unsigned char prevFirst = prev >= 0 ? codes[prev].first : 0;
  bool prevRepeated = prev >= 0 && codes[prev].repeated;
  Seen seen = seenAtStart;
  // Codes are packed from the most significant bit.
  const auto nextCode = [&](uint32_t &code) {
    if (have < width) {
      if (pos + 8 <= size) {
        // As many whole bytes as the 64 bits take, in one load.
        uint64_t word;
        std::memcpy(&word, data + pos, 8);
        word = __builtin_bswap64(word);
        const int take = (63 - have) / 8;
        bits = bits << (8 * take) | word >> (64 - 8 * take);
        pos += size_t(take);
        have += 8 * take;
      } else {
        while (have < width && pos < size) {
          bits = bits << 8 | data[pos++];
          have += 8;
        }
        if (have < width) return false;
      }
    }
    have -= width;
    code = uint32_t(bits >> have) & ((1u << width) - 1);
    return true;
  };
  bool ok = true;
  // The end of the bytes asked for, rather than a count: one register less in the loop.
  unsigned char *const stop = out + n;
  while (out < stop) {
    uint32_t code;
    if (!nextCode(code)) {
      ok = false;
      break;
    }
    if (code == kClear) {
      width = 9;
      next = kFirstFree;
      if (!nextCode(code) || code > 255) {
        ok = false;
        break;
      }
      prevAt = written + size_t(out - start);
      repeats(codes[code].last);
      *out++ = codes[code].last;
      prev = int32_t(code);
      prevLength = 1;
      prevFirst = codes[code].last;
      prevRepeated = true;
      continue;
    }
    // The end before the bytes asked for, a first code that is no clear, a code not yet made.
    if (code == kEnd || prev < 0 || code > next || next >= kCodes) {
      ok = false;
      break;
    }
    // The new code: the previous string, then the first byte of this one (of the previous one for
    // the code made just now). The previous string's facts stay in registers: on a flat page nearly
    // every code is the one made just now, and reading back the entry just stored stalls.
    size_t length;
    unsigned char first;
    bool repeated;
    if (code < next) {
      const Code c = codes[code];
      length = c.length;
      first = c.first;
      repeated = c.repeated;
    } else {
      length = prevLength + 1;
      first = prevFirst;
      repeated = prevRepeated;
    }
    codes[next] = Code{prevAt, uint16_t(prev), uint16_t(prevLength + 1), first, prevFirst,
                       prevRepeated && first == prevFirst};
    // The width grows one code early, as TIFF's coders write it.
    if (++next > (1u << width) - 2 && width < 12) ++width;
    prev = int32_t(code);
    prevLength = length;
    prevFirst = first;
    prevRepeated = repeated;
    const uint64_t here = written + size_t(out - start);
    prevAt = here;
    seen.end = here;
    const size_t room = size_t(stop - out);
    if (length <= room) {
      if (repeated) {
        Fill(out, first, length, room);
        if (single != kMixed) repeats(first);
      } else {
        Emit(code, out, room, seen);
        single = kMixed;
      }
      out += length;
      continue;
    }
    // The string runs past the bytes asked for: the rest waits for the next read.
    if (repeated) {
      std::memset(out, first, room);
      m_leftFrom = nullptr;
      m_leftByte = first;
      repeats(first);
    } else {
      single = kMixed;
      Emit(code, m_cut, sizeof m_cut, seen);
      std::memcpy(out, m_cut, room);
      m_leftFrom = m_cut + room;
    }
    m_left = length - room;
    out += room;
  }
  m_written = written + size_t(out - start);
  m_single = ok && out == stop ? single : kMixed;
  m_prevAt = prevAt;
  m_pos = pos;
  m_bits = bits;
  m_have = have;
  m_width = width;
  m_next = next;
  m_prev = prev;
  return ok;
}
