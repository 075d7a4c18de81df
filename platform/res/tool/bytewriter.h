// Little-endian fields appended to a byte vector, as the binary resource layouts store them.
#pragma once

#include <cstdint>
#include <vector>

namespace qvrc {

inline void PutWord(std::vector<unsigned char> &b, uint32_t v) {
  b.push_back(static_cast<unsigned char>(v & 0xFF));
  b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

inline void PutDword(std::vector<unsigned char> &b, uint32_t v) {
  PutWord(b, v & 0xFFFF);
  PutWord(b, v >> 16);
}

}  // namespace qvrc
