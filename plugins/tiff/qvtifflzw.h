// A TIFF LZW strip decoded a piece at a time, as many bytes as asked: libtiff decodes a strip of many
// rows either whole or a row at a time, and a row at a time it walks back along every string that
// crosses a row's end, which on a flat page costs more than the decoding.
#pragma once

#include <cstddef>
#include <cstdint>

class QVTIFFLzw {
 public:
  QVTIFFLzw() = default;
  ~QVTIFFLzw();
  QVTIFFLzw(const QVTIFFLzw &) = delete;
  QVTIFFLzw &operator=(const QVTIFFLzw &) = delete;

  // The strip's compressed bytes, which stay the caller's; decoding starts anew. expect, the bytes the
  // strip decodes to, sizes the window once rather than growing it as the strip is read.
  void Start(const unsigned char *data, size_t size, size_t expect = 0);
  // The strip's next n bytes. False where the codes stop short or do anything but what a sound coder
  // writes (a caller then asks libtiff, which knows the old coders' ways and words the error).
  bool Read(unsigned char *out, size_t n);

 private:
  static constexpr uint32_t kClear = 256, kEnd = 257, kFirstFree = 258, kCodes = 4096, kLiterals = 256;
  // Codes decoded until the window holds at least want bytes not handed out; false where the codes
  // stop first or are unsound.
  bool Decode(size_t want);
  // At least room bytes of window, the bytes before end kept.
  void Grow(size_t room, size_t end);

  const unsigned char *m_data = nullptr;
  size_t m_size = 0, m_pos = 0;
  uint64_t m_bits = 0;
  int m_have = 0;
  int m_width = 9;
  uint32_t m_next = kFirstFree;
  int32_t m_prev = -1;  // none since the last clear
  // Everything decoded since the last clear: each code's string is a copy of bytes already there, where
  // its first part was written, so a string is copied rather than walked back code by code.
  // Taken through the utility library, which keeps large freed blocks for the next read of the same
  // size: a page's window would otherwise come as fresh pages, each faulted on, at every read.
  unsigned char *m_window = nullptr;
  size_t m_room = 0;
  size_t m_end = 0, m_read = 0, m_prevAt = 0;
  uint32_t m_at[kCodes] = {};
  uint16_t m_length[kCodes] = {};
};
