// Reads arbitrary bytes as the 3D data block of a 3D layout layer, as the layer model expands it, and
// writes the scene back. What was written must read again and write the same bytes (NaNs aside) two rounds on.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/3d/z3ddata.h"
#include "common/base/ucexception.h"
#include "common/memory/uchandle.h"

namespace {

void Fill(UCHandle &h, const uint8_t *data, size_t size) {
  if (size == 0) return;
  h.Alloc(static_cast<DWORD>(size));
  std::memcpy(h.Lock(), data, size);
  h.Unlock();
}

template <typename T>
bool NaNAt(const unsigned char *p, size_t at, size_t size) {
  if (at + sizeof(T) > size) return false;
  T v;
  std::memcpy(&v, p + at, sizeof v);
  return std::isnan(v);
}

// A NaN read from a damaged block may come back with other bits; any other byte must be the same.
bool Same(const UCHandle &a, const UCHandle &b) {
  if (a.GetMemSize() != b.GetMemSize()) return false;
  const size_t n = a.GetMemSize();
  const auto *p = static_cast<const unsigned char *>(a.GetHandle());
  const auto *q = static_cast<const unsigned char *>(b.GetHandle());
  for (size_t i = 0; i < n; ++i) {
    if (p[i] == q[i]) continue;
    bool nan = false;
    for (size_t j = i >= 7 ? i - 7 : 0; j <= i && !nan; ++j)
      nan = (NaNAt<double>(p, j, n) && NaNAt<double>(q, j, n)) ||
            (j + 3 >= i && NaNAt<float>(p, j, n) && NaNAt<float>(q, j, n));
    if (!nan) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1u << 20)) return 0;
  UCHandle block(nullptr, 0, 1);
  void *scene = nullptr;
  try {
    Fill(block, data, size);
    scene = Create3DData(block);
  } catch (const UCException &) {
    return 0;
  }
  UCHandle first(nullptr, 0, 1);
  const int written = Write3DData(first, scene);
  Free3DData(scene);
  if (written != 1) std::abort();
  if (size == 0) return 0;

  // Camera angles of +180 and -180 wrap into each other on every read, so the writes repeat every second
  // round: the third equals the first.
  UCHandle second(nullptr, 0, 1), third(nullptr, 0, 1);
  for (UCHandle *out : {&second, &third}) {
    UCHandle &in = out == &second ? first : second;
    void *back = nullptr;
    try {
      back = Create3DData(in);
    } catch (const UCException &) {
      std::abort();  // the writer's own block must read
    }
    const int ok = Write3DData(*out, back);
    Free3DData(back);
    if (ok != 1) std::abort();
  }
  if (!Same(first, third)) std::abort();
  return 0;
}
