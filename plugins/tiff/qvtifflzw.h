// A TIFF LZW strip decoded a piece at a time, as many bytes as asked, straight into the caller's bytes:
// libtiff decodes a strip of many rows either whole or a row at a time, and a row at a time it walks
// back along every string that crosses a row's end, which on a flat page costs more than the decoding.
#pragma once

#include <cstddef>
#include <cstdint>

class QVTIFFLzw {
 public:
  QVTIFFLzw() = default;
  QVTIFFLzw(const QVTIFFLzw &) = delete;
  QVTIFFLzw &operator=(const QVTIFFLzw &) = delete;

  // The strip's compressed bytes, which stay the caller's; decoding starts anew. With invert every byte
  // comes out as 255 minus the file's, what an image of the other sense of 0 stores.
  void Start(const unsigned char *data, size_t size, bool invert = false);
  // The strip's next n bytes. False where the codes stop short or do anything but what a sound coder
  // writes (a caller then asks libtiff, which knows the old coders' ways and words the error). The
  // history bytes before out, when given, are the strip's bytes read just before, untouched: a string
  // found there again is copied rather than walked back.
  bool Read(unsigned char *out, size_t n, size_t history = 0);
  // The byte every byte of the last Read is, as its strings say without looking at the bytes, or -1
  // (a mix, or strings of several bytes).
  int OneByte() const { return m_single < 0 ? -1 : m_single; }

 private:
  static constexpr uint32_t kClear = 256, kEnd = 257, kFirstFree = 258, kCodes = 4096;
  // A code's string: its last byte after the string of prefix. One byte over and over (a flat run, what
  // most strings of a page are) is written at once rather than walked back.
  struct Code {
    uint64_t at;  // where the string was written, counted from the strip's first byte
    uint16_t prefix;
    uint16_t length;
    unsigned char last, first;
    bool repeated;
  };
  // Where the strip's bytes from a point on can be copied from: the address of byte from and the
  // bytes written from there.
  struct Seen {
    const unsigned char *base;
    uint64_t from;
    uint64_t end;
  };
  // The string of code into to, length bytes, room bytes writable from to on.
  void Emit(uint32_t code, unsigned char *to, size_t room, const Seen &seen) const;

  const unsigned char *m_data = nullptr;
  size_t m_size = 0, m_pos = 0;
  uint64_t m_bits = 0;
  int m_have = 0;
  int m_width = 9;
  uint32_t m_next = kFirstFree;
  int32_t m_prev = -1;  // none since the last clear
  uint64_t m_prevAt = 0;
  bool m_inverted = false, m_literals = false;
  int m_single = -1;
  // The rest of a string a Read's end cut: one byte repeated, or bytes of m_cut.
  uint64_t m_written = 0;
  size_t m_left = 0;
  const unsigned char *m_leftFrom = nullptr;
  unsigned char m_leftByte = 0;
  Code m_codes[kCodes] = {};
  unsigned char m_cut[kCodes + 16] = {};
};
