// Random tiled images with some blocks left empty, and plain snapshots of their pixels, for checking the
// transforms against straightforward references.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "common/image/testsupport/imagetestenv.h"
#include "common/image/ucvoffscreenlock.h"

// Every third block (by column + row) stays without storage.
inline void FillRandom(UCVOffscreen *image, uint32_t seed, bool sparseAlpha = true) {
  // A fixed generator and seed give the same pixels on each run, so a failing comparison can be
  // repeated.
  std::mt19937 rng(seed);
  UCVOffscreenAutoLock lock(image, 1);
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      // The skip comes before MoveCursor because reaching a missing block under the write lock
      // would give it memory. Blocks (2,0), (1,1) and (0,2) stay empty; an image of one or two
      // blocks has none.
      if (((x >> 8) + (y >> 8)) % 3 == 2) continue;
      image->MoveCursor(x, y);
      const uint32_t v = rng();
      switch (image->GetBitCount()) {
        case 1: image->Set1BitColor(v & 1); break;
        case 2: image->Set2BitColor(static_cast<unsigned char>(v & 3)); break;
        case 8: image->Set8BitColor(static_cast<unsigned char>(v)); break;
        // Bits 8-9 being zero, about one pixel in four, forces alpha 0. For example v = 0x80000412
        // gives grey 0x12 and alpha 0, so 0x00121212.
        case 16: image->Set16BitColor((sparseAlpha && (v & 0x300) == 0 ? 0 : v & 0xFF000000u) | (v & 0xFF) * 0x010101u); break;
        default: image->Set32BitColor(sparseAlpha && (v & 0x300) == 0 ? v & 0x00FFFFFFu : v); break;
      }
    }
}

struct Snapshot {
  int w = 0, h = 0;
  std::vector<uint32_t> v;
  std::vector<char> exists;
  // The caller picks the value for positions outside, so a reference can read past the edges
  // without its own tests.
  uint32_t at(int x, int y, uint32_t outside) const {
    return x < 0 || y < 0 || x >= w || y >= h ? outside : v[size_t(y) * size_t(w) + size_t(x)];
  }
  bool blockAt(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && exists[size_t(y) * size_t(w) + size_t(x)]; }
};

// read: which getter to use at the cursor.
inline Snapshot Snap(UCVOffscreen *image, const std::function<uint32_t(UCVOffscreen *)> &read) {
  Snapshot s;
  s.w = image->GetWidth(), s.h = image->GetHeight();
  s.v.resize(size_t(s.w) * size_t(s.h));
  s.exists.resize(s.v.size());
  // A read lock, so that taking the snapshot does not give missing blocks memory and exists shows
  // the image as it was.
  UCVOffscreenAutoLock lock(image, 0);
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) {
      image->MoveCursor(x, y);
      s.v[size_t(y) * size_t(s.w) + size_t(x)] = read(image);
      s.exists[size_t(y) * size_t(s.w) + size_t(x)] = image->GetBlockExist(x, y) ? 1 : 0;
    }
  return s;
}

inline uint32_t Native(UCVOffscreen *i) { return i->GetColor(); }
inline uint32_t Colour32(UCVOffscreen *i) { return i->Get32BitColor(); }
