#include "plugins/tiff/qvtifflzw.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/ulw/ulmem.h"

QVTIFFLzw::~QVTIFFLzw() { ulFree(m_window); }

void QVTIFFLzw::Grow(size_t room, size_t end) {
  // Whole mebibytes past the first, so that pages of one size ask for one size again.
  constexpr size_t kMiB = size_t{1} << 20;
  if (room > kMiB) room = (room + kMiB - 1) / kMiB * kMiB;
  DWORD error = 0;
  auto *window = static_cast<unsigned char *>(ulAllocUncleared(room, 0, &error));
  if (!window) throw std::bad_alloc();
  if (m_window) std::memcpy(window, m_window, end);
  ulFree(m_window);
  m_window = window;
  m_room = room;
}

void QVTIFFLzw::Start(const unsigned char *data, size_t size, size_t expect) {
  m_data = data;
  m_size = size;
  m_pos = 0;
  m_bits = 0;
  m_have = 0;
  m_width = 9;
  m_next = kFirstFree;
  m_prev = -1;
  // The window holds the 256 one-byte strings first, so that every code is a copy from it.
  const size_t room = kLiterals + std::max<size_t>(expect, kCodes) + kCodes + 32;
  if (m_room < room) {
    Grow(room, 0);
    for (uint32_t i = 0; i < 256; ++i) {
      m_window[i] = static_cast<unsigned char>(i);
      m_at[i] = i;
      m_length[i] = 1;
    }
  }
  m_end = m_read = m_prevAt = kLiterals;
}

bool QVTIFFLzw::Decode(size_t want) {
  // The state in locals: the bytes written could alias every member.
  const unsigned char *const data = m_data;
  const size_t size = m_size;
  size_t pos = m_pos, end = m_end, prevAt = m_prevAt, read = m_read, room = m_room;
  uint64_t bits = m_bits;
  int have = m_have, width = m_width;
  uint32_t next = m_next;
  int32_t prev = m_prev;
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
  // A string lies wholly before where it is copied to. A short one goes as sixteen bytes through a
  // register: the window has room past its end for that, and what lands past the string is written
  // over after.
  const auto copy = [](unsigned char *to, const unsigned char *from, size_t length) {
    if (length <= 16) {
      unsigned char chunk[16];
      std::memcpy(chunk, from, 16);
      std::memcpy(to, chunk, 16);
    } else {
      std::memcpy(to, from, length);
    }
  };
  bool ok = true;
  while (end - read < want) {
    // Room for the longest string, and sixteen bytes more.
    if (room < end + kCodes + 32) {
      Grow(std::max(room * 2, end + kCodes + 32), end);
      room = m_room;
    }
    unsigned char *const w = m_window;
    uint32_t code;
    if (!nextCode(code)) {
      ok = false;
      break;
    }
    if (code == kClear) {
      // Every byte before has been handed out by now: the window starts again.
      width = 9;
      next = kFirstFree;
      if (!nextCode(code) || code > 255) {
        ok = false;
        break;
      }
      const size_t keep = end - read;
      std::memmove(w + kLiterals, w + read, keep);
      read = kLiterals;
      end = kLiterals + keep;
      prevAt = end;
      w[end++] = static_cast<unsigned char>(code);
      prev = int32_t(code);
      continue;
    }
    // The end before the bytes asked for, a first code that is no clear, a code not yet made.
    if (code == kEnd || prev < 0 || code > next || next >= kCodes) {
      ok = false;
      break;
    }
    const size_t prevLength = m_length[prev];
    const size_t at = end;
    if (code < next) {
      // A string made before: a copy of where it was first written.
      copy(w + at, w + m_at[code], m_length[code]);
      end += m_length[code];
    } else {
      // The code made just now: the previous string and its own first byte.
      copy(w + at, w + prevAt, prevLength);
      w[at + prevLength] = w[prevAt];
      end += prevLength + 1;
    }
    // The new code: the previous string, then the first byte of this one, which follows it.
    m_at[next] = uint32_t(prevAt);
    m_length[next] = static_cast<uint16_t>(prevLength + 1);
    // The width grows one code early, as TIFF's coders write it.
    if (++next > (1u << width) - 2 && width < 12) ++width;
    prev = int32_t(code);
    prevAt = at;
  }
  m_pos = pos;
  m_read = read;
  m_end = end;
  m_prevAt = prevAt;
  m_bits = bits;
  m_have = have;
  m_width = width;
  m_next = next;
  m_prev = prev;
  return ok;
}

bool QVTIFFLzw::Read(unsigned char *out, size_t n) {
  if (m_end - m_read < n && !Decode(n)) return false;
  std::memcpy(out, m_window + m_read, n);
  m_read += n;
  return true;
}
