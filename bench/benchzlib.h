// Blocks of raw bytes packed by zlib at its default level, one stream per block, as layer files store
// them: the reference the page's save and open are measured against.
#pragma once

#include <zlib.h>

#include <vector>

inline std::vector<std::vector<unsigned char>> qvBenchPackBlocks(const std::vector<std::vector<unsigned char>> &blocks) {
  std::vector<std::vector<unsigned char>> packed;
  for (const auto &b : blocks) {
    std::vector<unsigned char> out(compressBound(b.size()));
    uLongf n = out.size();
    compress2(out.data(), &n, b.data(), b.size(), Z_DEFAULT_COMPRESSION);
    out.resize(n);
    packed.push_back(std::move(out));
  }
  return packed;
}
