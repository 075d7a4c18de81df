// Tone-data files made for tests: rows filtered and packed as the older program stored them.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

struct MTToneDataFile {
  std::vector<unsigned char> bytes{'T', 'o', 'n', 'e', 'D', 'a', 't', 'a'};

  MTToneDataFile &U32(uint32_t v) {
    for (int i = 3; i >= 0; --i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return *this;
  }
  MTToneDataFile &U16(uint16_t v) {
    bytes.push_back(static_cast<unsigned char>(v >> 8));
    bytes.push_back(static_cast<unsigned char>(v));
    return *this;
  }
  MTToneDataFile &Block(uint32_t id, uint16_t version, const std::vector<unsigned char> &data, uint16_t word = 0,
                        uint32_t headerSize = 16) {
    U32(headerSize).U32(id).U16(word).U16(version).U32(static_cast<uint32_t>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return *this;
  }
  MTToneDataFile &Name(const std::string &name) {
    MTToneDataFile d;
    d.bytes.clear();
    d.U32(static_cast<uint32_t>(name.size()));
    d.bytes.insert(d.bytes.end(), name.begin(), name.end());
    return Block(122, 2, d.bytes);
  }
  // The image block over an already packed stream.
  MTToneDataFile &Image(uint32_t width, uint32_t height, uint16_t flags, uint16_t format,
                        const std::vector<unsigned char> &stream, uint32_t kind = 1, uint16_t version = 1) {
    MTToneDataFile d;
    d.bytes.clear();
    d.U32(width).U32(height).U32(kind).U16(flags).U16(format).U32(static_cast<uint32_t>(stream.size()));
    d.bytes.insert(d.bytes.end(), stream.begin(), stream.end());
    return Block(111, version, d.bytes);
  }
};

inline std::vector<unsigned char> MTPack(const std::vector<unsigned char> &raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<unsigned char> out(size);
  compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6);
  out.resize(size);
  return out;
}

// Stored 8-bit rows as the older program filtered them: the filter byte, then each value less its
// predictor (the row above is the stored values, zeros before the first row).
inline std::vector<unsigned char> MTFilterRows(const std::vector<std::vector<unsigned char>> &rows,
                                               const std::vector<unsigned char> &filters) {
  std::vector<unsigned char> out;
  std::vector<unsigned char> above(rows.empty() ? 0 : rows[0].size(), 0);
  for (size_t r = 0; r < rows.size(); ++r) {
    const std::vector<unsigned char> &row = rows[r];
    const unsigned char f = filters[r % filters.size()];
    out.push_back(f);
    for (size_t i = 0; i < row.size(); ++i) {
      const int left = i ? row[i - 1] : 0, up = above[i], upLeft = i ? above[i - 1] : 0;
      int predictor = 0;
      if (f == 2) predictor = left;
      if (f == 3) predictor = up;
      if (f == 4) predictor = (left + up + 1) >> 1;
      if (f == 5) {
        const int p = left + up - upLeft;
        predictor = (std::abs(p - left) <= std::abs(p - up) && std::abs(p - left) <= std::abs(p - upLeft)) ? left : up;
      }
      out.push_back(static_cast<unsigned char>(row[i] - predictor));
    }
    above = row;
  }
  return out;
}
