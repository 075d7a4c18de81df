// The plug-in's own decoder of CCITT Group 4 strips (bits most significant first), a row at a time. It
// takes only rows coded as an encoder codes them: anything else (uncompressed mode, a change past the
// row's end, a strip that ends inside a row) stops it, and the strip is left to libtiff, which then
// words the error or reads the row in its own way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class QVTIFFG4 {
 public:
  // The widest row it decodes.
  static constexpr uint32_t kWidest = 1u << 20;
  // A strip of rows width pixels wide; the data stays the caller's while rows are read.
  void Start(const unsigned char *data, size_t size, uint32_t width);
  // The next row into row ((width + 7) / 8 bytes, 1 black, the bits past the end clear); false when the
  // row is not one this decoder takes, row then undefined.
  bool Read(unsigned char *row);

 private:
  bool Decode();
  // At least 57 bits in m_bits, 0 bits past the strip's end.
  void Refill() {
    while (m_count <= 56) {
      const uint64_t byte = m_pos < m_size ? m_data[m_pos] : 0;
      ++m_pos;
      m_bits |= byte << (56 - m_count);
      m_count += 8;
    }
  }
  const unsigned char *m_data = nullptr;
  size_t m_size = 0, m_pos = 0;
  uint64_t m_bits = 0;  // the next bits, first at the top
  int m_count = 0;      // how many of them are the strip's
  uint32_t m_width = 0;
  // The row above's and this row's changes, each ending in the width repeated.
  std::vector<uint32_t> m_ref, m_cur;
  size_t m_curCount = 0;
};
