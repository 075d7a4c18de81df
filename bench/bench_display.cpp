// Display kernels on full 256 x 256 blocks, dense and sparse sources, per family and zoom (X00 at 2x, 1:1
// and the five reductions); the 32-bit normal blend beside pixman's OVER composite of the same buffers and
// memcpy of the destination bytes, and the 1:1 copy kernels beside memcpy.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "core/render/qvdisplaykernels.h"

namespace {

// Runs a table of display kernels over one 256 x 256 block each, then sets the 32-bit normal blend
// and the copy kernels beside library routines. Families() wraps kernels of differing signatures
// into one Kernel call, so BM_Display needs only a family index, a zoom index and a density flag.
// DisplayArgs registers all their combinations, 16 x 7 x 2 = 224 runs. Buffers are made once per
// run and the destination is not refilled, so each iteration of a blend works over the result of
// the last.
constexpr int kSide = 256;

// Source rows carry 32 spare bytes and there are 2 spare rows, so a read slightly past the block
// stays inside the vector: a 1-bit row takes 32 + 32 = 64 bytes, a 32-bit row 1024 + 32 = 1056.
// Destination rows are packed, 512 bytes at 2 bytes per pixel and 1024 at 4.
struct Buffers {
  std::vector<uint8_t> src, dst, fresh;
  int srcStride, dstStride;
  Buffers(int bits, int dstBpp, bool sparse) {
    std::mt19937 rng(3);
    srcStride = (kSide * bits + 7) / 8 + 32;
    src.resize(size_t(srcStride) * (kSide + 2));
    // Sparse keeps about one byte in 16 and zeroes the rest. It works on bytes, not pixels: a
    // 32-bit pixel is wholly zero in about 77 % of cases (15/16 to the fourth power), while one
    // zero byte blanks eight 1-bit pixels.
    for (auto &v : src) v = (sparse && rng() % 16 != 0) ? 0 : uint8_t(rng());
    dstStride = kSide * dstBpp;
    fresh.resize(size_t(dstStride) * kSide);
    for (size_t i = 0; i < fresh.size(); ++i) fresh[i] = uint8_t(rng());
    dst = fresh;
  }
};

// zi: 0 = X00 at 2x, 1 = 1:1, 2..6 = 50 % .. 3.125 %.
using Kernel = std::function<void(int zi, const RECT *r, uint8_t *d, const uint8_t *s, int ds, int ss)>;

// Pastes the zoom into the kernel name: QV_ZOOMS(RenderRGB, _1bit) runs from RenderRGB100_1bit to
// RenderRGB003_125_1bit. The order must match zoom indices 1 to 6. The X00 kernels are left out
// because they take extra arguments.
#define QV_ZOOMS(pre, suf) \
  { pre##100##suf, pre##050##suf, pre##025##suf, pre##012_5##suf, pre##006_25##suf, pre##003_125##suf }

// BM_Display sizes its buffers from bits (source depth) and dstBpp (destination bytes per pixel),
// so both must fit the kernels that run calls, or these would leave the buffers.
struct Family {
  const char *name;
  int bits, dstBpp;
  Kernel run;
};

const uint32_t kColour = 0xFF3070C0, kColour2 = 0xFFE0D0C0;
uint8_t gTable[256];
uint32_t gEntries[256];
// gLut points at gEntries and gParam at gLut, so the entries can be filled later, as Families()
// does before a kernel runs.
_QVCLUT gLut{0, 256, gEntries};
_QVLRENDERPARAM gParam{1, 199, kColour, kColour2, &gLut};

template <class F, size_t N>
F Pick(const F (&fns)[N], int zi) {
  // The arrays start at 1:1, so zoom 1 is element 0 and zoom 6 is element 5. Zoom 0 would index
  // before the array; callers send it to the X00 kernel instead.
  return fns[zi - 1];
}

std::vector<Family> &Families() {
  // Built once, on the first call, which comes from DisplayArgs while the benchmarks are being
  // registered, so no timed loop pays for it.
  static std::vector<Family> f = [] {
    // gTable inverts its index (0 gives 255); gEntries is an opaque grey ramp, where 64 gives
    // 0xFF404040.
    for (int i = 0; i < 256; ++i) gTable[i] = uint8_t(255 - i), gEntries[i] = 0xFF000000u | uint32_t(i * 0x010101);
    std::vector<Family> v;
    using F1 =
        void (*)(int32_t, const RECT *, unsigned char *, const unsigned char *, int32_t, int32_t, uint32_t, int32_t);
    using F2 = void (*)(int32_t, const RECT *, unsigned char *, const unsigned char *, int32_t, int32_t, uint32_t,
                        uint32_t, int32_t);
    using F8 = void (*)(int32_t, const RECT *, unsigned char *, const unsigned char *, int32_t, int32_t,
                        const _QVLRENDERPARAM *, int32_t);
    using F16 = void (*)(int32_t, const RECT *, unsigned char *, const unsigned char *, int32_t, int32_t,
                         const uint32_t *, int32_t);
    using F24 = void (*)(int32_t, const RECT *, unsigned char *, const unsigned char *, int32_t, int32_t, int32_t);
    using F32 =
        void (*)(int32_t, const RECT *, unsigned char *, const unsigned char *, int32_t, int32_t, int32_t, int32_t);
    using FE = void (*)(const RECT *, unsigned char *, const unsigned char *, int32_t, int32_t, uint32_t);
    // Being static, these arrays can be used by the lambdas below without capture and outlive this
    // initialiser; references captured to plain locals would dangle once it returns.
    static const F1 g1[] = QV_ZOOMS(RenderGRAY, _1bit), c1[] = QV_ZOOMS(RenderRGB, _1bit);
    static const F2 g2[] = QV_ZOOMS(RenderGRAY, _2bit), c2[] = QV_ZOOMS(RenderRGB, _2bit);
    static const F1 g8[] = QV_ZOOMS(RenderGRAY, _8bit);
    static const F8 c8[] = QV_ZOOMS(RenderRGB, _8bit);
    static const F16 g16[] = QV_ZOOMS(RenderGRAY, _16bit), c16[] = QV_ZOOMS(RenderRGB, _16bit);
    static const F24 g24[] = QV_ZOOMS(RenderGRAY, _24bit), c24[] = QV_ZOOMS(RenderRGB, _24bit);
    static const F24 g32[] = QV_ZOOMS(RenderGRAY, _32bit);
    // The 1:1 slot is null because RenderRGB100_32bit takes one more argument and does not fit
    // F32. The placeholder keeps the other zooms at the positions Pick expects, and the 32-bit
    // entries must test for zoom 1 before using it.
    static const F32 c32[] = {nullptr,
                              RenderRGB050_32bit,
                              RenderRGB025_32bit,
                              RenderRGB012_5_32bit,
                              RenderRGB006_25_32bit,
                              RenderRGB003_125_32bit};
    // These kernels begin with the rectangle and end with a single 32-bit value, so they need a
    // type of their own.
    static const FE cr[] = QV_ZOOMS(RenderRGB, _Reverse), gm[] = QV_ZOOMS(RenderGRAY, _Mask);
    v.push_back({"Gray1bit", 1, 2, [](int z, const RECT *r, uint8_t *d, const uint8_t *s, int ds, int ss) {
                   // Zoom 0 goes to the X00 kernel with a factor of 2, the other zooms to the
                   // kernel Pick finds. The families below repeat this pattern with their own
                   // colour or table arguments.
                   z ? Pick(g1, z)(256, r, d, s, ds, ss, kColour, 0)
                     : RenderGRAYX00_1bit(256, r, d, s, ds, ss, kColour, 2, 0, 0);
                 }});
    v.push_back({"Rgb1bit", 1, 4, [](int z, const RECT *r, uint8_t *d, const uint8_t *s, int ds, int ss) {
                   z ? Pick(c1, z)(256, r, d, s, ds, ss, kColour, 0)
                     : RenderRGBX00_1bit(256, r, d, s, ds, ss, kColour, 2, 0, 0);
                 }});
    v.push_back({"Gray2bit", 2, 2, [](int z, const RECT *r, uint8_t *d, const uint8_t *s, int ds, int ss) {
                   z ? Pick(g2, z)(256, r, d, s, ds, ss, kColour, kColour2, 0)
                     : RenderGRAYX00_2bit(256, r, d, s, ds, ss, kColour, kColour2, 2, 0, 0);
                 }});
    v.push_back({"Rgb2bit", 2, 4, [](int z, const RECT *r, uint8_t *d, const uint8_t *s, int ds, int ss) {
                   z ? Pick(c2, z)(256, r, d, s, ds, ss, kColour, kColour2, 0)
                     : RenderRGBX00_2bit(256, r, d, s, ds, ss, kColour, kColour2, 2, 0, 0);
                 }});
    v.push_back({"Gray8bit", 8, 2, [](int z, const RECT *r, uint8_t *d, const uint8_t *s, int ds, int ss) {
                   z ? Pick(g8, z)(200, r, d, s, ds, ss, kColour, 0)
                     : RenderGRAYX00_8bit(200, r, d, s, ds, ss, kColour, 2, 0);
                 }});
    v.push_back({"Rgb8bit", 8, 4, [](int z, const RECT *r, uint8_t *d, const uint8_t *s, int ds, int ss) {
                   z ? Pick(c8, z)(200, r, d, s, ds, ss, &gParam, 0)
                     : RenderRGBX00_8bit(200, r, d, s, ds, ss, &gParam, 2, 0);
                 }});
    v.push_back({"Rgb8bitLkup", 8, 4, [](int z, const RECT *r, uint8_t *d, const uint8_t *s, int ds, int ss) {
                   // The element type is taken from the 1:1 kernel, so a zoom with a different
                   // signature fails to compile.
                   static const decltype(&RenderRGB100_8bit_Lkup) fns[] = QV_ZOOMS(RenderRGB, _8bit_Lkup);
                   z ? Pick(fns, z)(200, r, d, s, ds, ss, &gParam, 0, gTable, gTable, gTable)
                     : RenderRGBX00_8bit_Lkup(200, r, d, s, ds, ss, &gParam, 2, 0, gTable, gTable, gTable);
                 }});
    v.push_back({"Gray16bit", 16, 2, [](int z, const RECT *r, uint8_t *d, const uint8_t *s, int ds, int ss) {
                   z ? Pick(g16, z)(256, r, d, s, ds, ss, nullptr, 0)
                     : RenderGRAYX00_16bit(256, r, d, s, ds, ss, nullptr, 2, 0);
                 }});
    v.push_back({"Rgb16bit", 16, 4, [](int z, const RECT *r, uint8_t *d, const uint8_t *s, int ds, int ss) {
                   z ? Pick(c16, z)(256, r, d, s, ds, ss, nullptr, 0)
                     : RenderRGBX00_16bit(256, r, d, s, ds, ss, nullptr, 2, 0);
                 }});
    v.push_back({"Gray24bit", 24, 2, [](int z, const RECT *r, uint8_t *d, const uint8_t *s, int ds, int ss) {
                   z ? Pick(g24, z)(256, r, d, s, ds, ss, 0) : RenderGRAYX00_24bit(256, r, d, s, ds, ss, 2, 0);
                 }});
    v.push_back({"Rgb24bit", 24, 4, [](int z, const RECT *r, uint8_t *d, const uint8_t *s, int ds, int ss) {
                   z ? Pick(c24, z)(256, r, d, s, ds, ss, 0) : RenderRGBX00_24bit(256, r, d, s, ds, ss, 2, 0);
                 }});
    v.push_back({"Gray32bit", 32, 2, [](int z, const RECT *r, uint8_t *d, const uint8_t *s, int ds, int ss) {
                   z ? Pick(g32, z)(256, r, d, s, ds, ss, 0) : RenderGRAYX00_32bit(256, r, d, s, ds, ss, 2, 0);
                 }});
    v.push_back({"Rgb32bitNormal", 32, 4, [](int z, const RECT *r, uint8_t *d, const uint8_t *s, int ds, int ss) {
                   // The 1:1 kernel is called by name because of its extra pointer argument, which
                   // keeps the null slot in c32 from being reached.
                   if (z == 1)
                     RenderRGB100_32bit(256, r, d, s, ds, ss, nullptr, 0, 0);
                   else
                     z ? Pick(c32, z)(256, r, d, s, ds, ss, 0, 0) : RenderRGBX00_32bit(256, r, d, s, ds, ss, 2, 0, 0);
                 }});
    v.push_back({"Rgb32bitScreen", 32, 4, [](int z, const RECT *r, uint8_t *d, const uint8_t *s, int ds, int ss) {
                   // Differs from the normal entry only in the last argument, 0x203 in place of 0,
                   // on all three paths.
                   if (z == 1)
                     RenderRGB100_32bit(256, r, d, s, ds, ss, nullptr, 0, 0x203);
                   else
                     z ? Pick(c32, z)(256, r, d, s, ds, ss, 0, 0x203)
                       : RenderRGBX00_32bit(256, r, d, s, ds, ss, 2, 0, 0x203);
                 }});
    v.push_back({"RgbReverse", 1, 4, [](int z, const RECT *r, uint8_t *d, const uint8_t *s, int ds, int ss) {
                   z ? Pick(cr, z)(r, d, s, ds, ss, 0xC0000000)
                     : RenderRGBX00_Reverse(r, d, s, ds, ss, 0xC0000000, 2, 0);
                 }});
    v.push_back({"GrayMask", 1, 2, [](int z, const RECT *r, uint8_t *d, const uint8_t *s, int ds, int ss) {
                   z ? Pick(gm, z)(r, d, s, ds, ss, 0xC0000000) : RenderGRAYX00_Mask(r, d, s, ds, ss, 0xC0000000, 2, 0);
                 }});
    return v;
  }();
  return f;
}

// Arguments: family, zoom index, sparse. Items are the block's 65536 pixels (source pixels for 1:1 and the
// reductions, destination pixels when enlarging).
void BM_Display(benchmark::State &state) {
  const Family &f = Families()[size_t(state.range(0))];
  const int zi = int(state.range(1));
  Buffers b(f.bits, f.dstBpp, state.range(2) != 0);
  const RECT r{0, 0, kSide, kSide};
  for (auto _ : state) {
    // One call through std::function covers a whole block, so the indirection hardly weighs in the
    // figure.
    f.run(zi, &r, b.dst.data(), b.src.data(), b.dstStride, b.srcStride);
    benchmark::DoNotOptimize(b.dst.data());
    benchmark::ClobberMemory();
  }
  // Indexed by zi, so the order must follow the zoom numbering used by Kernel.
  static const char *zooms[] = {"X00", "100", "050", "025", "012_5", "006_25", "003_125"};
  state.SetLabel(std::string(f.name) + " " + zooms[zi] + (state.range(2) ? " sparse" : " dense"));
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void DisplayArgs(benchmark::internal::Benchmark *b) {
  // A family added to the table is registered without further changes. The argument is its
  // position, so inserting one in the middle renumbers those after it; the label still carries the
  // name.
  for (int f = 0; f < int(Families().size()); ++f)
    for (int z = 0; z <= 6; ++z)
      for (int sparse = 0; sparse <= 1; ++sparse) b->Args({f, z, sparse});
}
BENCHMARK(BM_Display)->Apply(DisplayArgs);

// ---- the 32-bit normal blend at 1:1 beside pixman's OVER and memcpy, on the same buffers

struct Pair32 {
  // Dense 32-bit data with alpha in byte 3 of each pixel; a colour byte of 200 under alpha 128
  // becomes 200 * 128 / 255 = 100. The 1056-byte source stride is a multiple of 4, so walking the
  // whole vector, padding included, stays aligned to pixels.
  Buffers b{32, 4, false};
  Pair32() {
    // Premultiplied source for pixman: colour bytes at most the alpha. The kernel reads the same bytes.
    for (size_t i = 0; i < b.src.size(); i += 4)
      for (int c = 0; c < 3; ++c) b.src[i + size_t(c)] = uint8_t(b.src[i + size_t(c)] * b.src[i + 3] / 255);
  }
};

void BM_Normal32(benchmark::State &state) {
  Pair32 p;
  const RECT r{0, 0, kSide, kSide};
  for (auto _ : state) {
    // Called directly, not through the family table, to stand on equal terms with the pixman call.
    RenderRGB100_32bit(256, &r, p.b.dst.data(), p.b.src.data(), p.b.dstStride, p.b.srcStride, nullptr, 0, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_Normal32);

void BM_PixmanOver(benchmark::State &state) {
  Pair32 p;
  // pixman takes strides in bytes and wants them in multiples of 4, which 1056 and 1024 are. The
  // images only wrap the vectors in p, so p must outlive them, and the unref calls leave the
  // pixels alone. The composite reads 256 of the 258 source rows.
  pixman_image_t *src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide + 2,
                                                 reinterpret_cast<uint32_t *>(p.b.src.data()), p.b.srcStride);
  pixman_image_t *dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide,
                                                 reinterpret_cast<uint32_t *>(p.b.dst.data()), p.b.dstStride);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kSide, kSide);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_PixmanOver);

void BM_MemcpyDst32(benchmark::State &state) {
  Pair32 p;
  // Allocated before the loop, so only the copy of 256 * 256 * 4 = 262144 bytes is timed, a floor
  // for a kernel that has to write the same block.
  std::vector<uint8_t> out(p.b.dst.size());
  for (auto _ : state) {
    std::memcpy(out.data(), p.b.dst.data(), out.size());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_MemcpyDst32);

// ---- the 1:1 copy kernels beside memcpy (bytes per pixel as argument)

void BM_CopyKernel(benchmark::State &state) {
  const int bpp = int(state.range(0));
  std::vector<uint8_t> src(size_t(kSide) * kSide * size_t(bpp), 7), dst(src.size());
  const RECT r{0, 0, kSide, kSide};
  // The choice below works because both kernels have the same signature; a value other than 4
  // would select the 16-bit one. They get a single stride, so source and destination must share a
  // row length, here 512 or 1024 bytes.
  for (auto _ : state) {
    (bpp == 4 ? Copy100_32bit : Copy100_16bit)(&r, dst.data(), src.data(), kSide * bpp);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_CopyKernel)->Arg(2)->Arg(4);

void BM_CopyMemcpy(benchmark::State &state) {
  const int bpp = int(state.range(0));
  std::vector<uint8_t> src(size_t(kSide) * kSide * size_t(bpp), 7), dst(src.size());
  for (auto _ : state) {
    // The rows have no gaps, so one memcpy covers the same bytes that the kernel copies for this
    // argument.
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_CopyMemcpy)->Arg(2)->Arg(4);

}  // namespace
