/*
 * Turns a kind, a gray or colour choice and a zoom into one call of the matching display kernel. A
 * zoom of 0 means enlargement and goes to an X00 kernel with the factor m; other zooms become an
 * index into a table of six kernels for the kind. Function pointer aliases group kernels by
 * signature, and the switch in CallKernel picks from Extra the arguments that each signature
 * needs.
 */
#include "core/render/testsupport/kernelcall.h"

#include "core/render/qvdisplaykernels.h"

// Lists six kernels from full size down to 3.125 percent by pasting the zoom between prefix and
// suffix. The order must match ZoomIndex, or a test would run the kernel of another zoom.
#define QV_ZOOMS(pre, suf) \
  { pre##100##suf, pre##050##suf, pre##025##suf, pre##012_5##suf, pre##006_25##suf, pre##003_125##suf }

namespace kref {
namespace {

// Returns the smallest i with 2 to the power i at least z: 1 gives 0, 8 gives 3 and 32 gives 5.
// Since the tables end at index 5, z must not exceed 32.
int ZoomIndex(int z) {
  int i = 0;
  while ((1 << i) < z) ++i;
  return i;
}

using Fn1 = void (*)(int32_t, const RECT *, unsigned char *, const unsigned char *, int32_t, int32_t, uint32_t,
                     int32_t);
using Fn2 = void (*)(int32_t, const RECT *, unsigned char *, const unsigned char *, int32_t, int32_t, uint32_t,
                     uint32_t, int32_t);
using Fn8 = void (*)(int32_t, const RECT *, unsigned char *, const unsigned char *, int32_t, int32_t,
                     const _QVLRENDERPARAM *, int32_t);
using FnT = void (*)(int32_t, const RECT *, unsigned char *, const unsigned char *, int32_t, int32_t, uint32_t, int32_t,
                     int32_t);
using Fn16 = void (*)(int32_t, const RECT *, unsigned char *, const unsigned char *, int32_t, int32_t, const uint32_t *,
                      int32_t);
using Fn24 = void (*)(int32_t, const RECT *, unsigned char *, const unsigned char *, int32_t, int32_t, int32_t);
using Fn32 = void (*)(int32_t, const RECT *, unsigned char *, const unsigned char *, int32_t, int32_t, int32_t,
                      int32_t);
using FnLg = void (*)(int32_t, const RECT *, unsigned char *, const unsigned char *, int32_t, int32_t, uint32_t,
                      int32_t, const unsigned char *, const unsigned char *, const unsigned char *);
using FnLc = void (*)(int32_t, const RECT *, unsigned char *, const unsigned char *, int32_t, int32_t,
                      const _QVLRENDERPARAM *, int32_t, const unsigned char *, const unsigned char *,
                      const unsigned char *);
using FnE = void (*)(const RECT *, unsigned char *, const unsigned char *, int32_t, int32_t, uint32_t);
using FnM = void (*)(const RECT *, unsigned char *, const unsigned char *, int32_t, int32_t, int32_t, int32_t, int32_t);

// Both families share Fn1 here, so CallKernel can choose a table with a conditional expression.
// Index 2 of kGray1 is RenderGRAY025_1bit.
const Fn1 kGray1[] = QV_ZOOMS(RenderGRAY, _1bit), kRgb1[] = QV_ZOOMS(RenderRGB, _1bit);
const Fn2 kGray2[] = QV_ZOOMS(RenderGRAY, _2bit), kRgb2[] = QV_ZOOMS(RenderRGB, _2bit);
const Fn1 kGray8[] = QV_ZOOMS(RenderGRAY, _8bit);
// The colour kernels take a render parameter pointer where the gray ones take a 32-bit value,
// hence the separate type.
const Fn8 kRgb8[] = QV_ZOOMS(RenderRGB, _8bit);
const FnT kGrayT[] = QV_ZOOMS(RenderGRAY, _8bitThreshold), kRgbT[] = QV_ZOOMS(RenderRGB, _8bitThreshold);
const Fn1 kGrayD[] = QV_ZOOMS(RenderGRAY, _8bitDither), kRgbD[] = QV_ZOOMS(RenderRGB, _8bitDither);
const Fn16 kGray16[] = QV_ZOOMS(RenderGRAY, _16bit), kRgb16[] = QV_ZOOMS(RenderRGB, _16bit);
const Fn24 kGray24[] = QV_ZOOMS(RenderGRAY, _24bit), kRgb24[] = QV_ZOOMS(RenderRGB, _24bit);
const Fn24 kGray32[] = QV_ZOOMS(RenderGRAY, _32bit);
// Entry 0 is null because RenderRGB100_32bit takes an extra pointer argument and doesn't fit Fn32.
// CallKernel must handle index 0 before using this table.
const Fn32 kRgb32[] = {nullptr,
                       RenderRGB050_32bit,
                       RenderRGB025_32bit,
                       RenderRGB012_5_32bit,
                       RenderRGB006_25_32bit,
                       RenderRGB003_125_32bit};
const FnLg kGrayL[] = QV_ZOOMS(RenderGRAY, _8bit_Lkup);
const FnLc kRgbL[] = QV_ZOOMS(RenderRGB, _8bit_Lkup);
// These kernels take neither an opacity nor a keep flag, so CallKernel's op and keep have no
// effect on reverse, mask and mosaic.
const FnE kGrayR[] = QV_ZOOMS(RenderGRAY, _Reverse), kRgbR[] = QV_ZOOMS(RenderRGB, _Reverse);
const FnE kGrayM[] = QV_ZOOMS(RenderGRAY, _Mask), kRgbM[] = QV_ZOOMS(RenderRGB, _Mask);
const FnM kGrayMo[] = QV_ZOOMS(RenderGRAY, _Mosaic), kRgbMo[] = QV_ZOOMS(RenderRGB, _Mosaic);

}  // namespace

// A kind that matches no case draws nothing, as the switch has no default. The buffers go on as
// destination then source, followed by both strides in that order.
void CallKernel(Kind kind, bool gray, const Geo &g, int op, uint8_t *d, int ds, const uint8_t *s, int ss,
                const Extra &x, bool keep) {
  const RECT *r = &g.r;
  const int k = keep ? 1 : 0, m = g.m, sx = g.srcX;
  // Zoom 0 is kept away from the tables: z is then a placeholder that the enlarging branches don't
  // read.
  const bool mag = g.zoom == 0;
  const int z = mag ? 0 : ZoomIndex(g.zoom);
  switch (kind) {
    case Kind::k1bit:
      if (mag)
        (gray ? RenderGRAYX00_1bit : RenderRGBX00_1bit)(op, r, d, s, ds, ss, x.color1, m, sx, k);
      else
        (gray ? kGray1 : kRgb1)[z](op, r, d, s, ds, ss, x.color1, k);
      break;
    case Kind::k2bit:
      if (mag)
        (gray ? RenderGRAYX00_2bit : RenderRGBX00_2bit)(op, r, d, s, ds, ss, x.color1, x.color2, m, sx, k);
      else
        (gray ? kGray2 : kRgb2)[z](op, r, d, s, ds, ss, x.color1, x.color2, k);
      break;
    case Kind::k8bit:
      // Gray and colour differ in signature, so they can't be the two arms of one conditional
      // function choice and need separate calls.
      if (gray)
        mag ? RenderGRAYX00_8bit(op, r, d, s, ds, ss, x.color1, m, k) : kGray8[z](op, r, d, s, ds, ss, x.color1, k);
      else
        mag ? RenderRGBX00_8bit(op, r, d, s, ds, ss, x.param, m, k) : kRgb8[z](op, r, d, s, ds, ss, x.param, k);
      break;
    // The enlarging kernels take m before the threshold; both are plain integers in the call, so
    // their order matters.
    case Kind::kThreshold:
      if (mag)
        (gray ? RenderGRAYX00_8bitThreshold : RenderRGBX00_8bitThreshold)(op, r, d, s, ds, ss, x.color1, m, x.threshold,
                                                                          k);
      else
        (gray ? kGrayT : kRgbT)[z](op, r, d, s, ds, ss, x.color1, x.threshold, k);
      break;
    case Kind::kDither:
      if (mag)
        (gray ? RenderGRAYX00_8bitDither : RenderRGBX00_8bitDither)(op, r, d, s, ds, ss, x.color1, m, k);
      else
        (gray ? kGrayD : kRgbD)[z](op, r, d, s, ds, ss, x.color1, k);
      break;
    case Kind::k16bit:
      if (mag)
        (gray ? RenderGRAYX00_16bit : RenderRGBX00_16bit)(op, r, d, s, ds, ss, x.ramp, m, k);
      else
        (gray ? kGray16 : kRgb16)[z](op, r, d, s, ds, ss, x.ramp, k);
      break;
    case Kind::k24bit:
      if (mag)
        (gray ? RenderGRAYX00_24bit : RenderRGBX00_24bit)(op, r, d, s, ds, ss, m, k);
      else
        (gray ? kGray24 : kRgb24)[z](op, r, d, s, ds, ss, k);
      break;
    case Kind::k32bit:
      // Gray kernels receive no blend mode. The colour ones do, with full size called by name
      // because its table entry is null.
      if (gray)
        mag ? RenderGRAYX00_32bit(op, r, d, s, ds, ss, m, k) : kGray32[z](op, r, d, s, ds, ss, k);
      else if (mag)
        RenderRGBX00_32bit(op, r, d, s, ds, ss, m, k, x.blendMode);
      else if (z == 0)
        RenderRGB100_32bit(op, r, d, s, ds, ss, nullptr, k, x.blendMode);
      else
        kRgb32[z](op, r, d, s, ds, ss, k, x.blendMode);
      break;
    case Kind::kLookup:
      // The gray lookup kernels get 0 in the place where kGray8 kernels get color1; the three
      // tables follow the keep flag.
      if (gray)
        mag ? RenderGRAYX00_8bit_Lkup(op, r, d, s, ds, ss, 0, m, k, x.tables[0], x.tables[1], x.tables[2])
            : kGrayL[z](op, r, d, s, ds, ss, 0, k, x.tables[0], x.tables[1], x.tables[2]);
      else
        mag ? RenderRGBX00_8bit_Lkup(op, r, d, s, ds, ss, x.param, m, k, x.tables[0], x.tables[1], x.tables[2])
            : kRgbL[z](op, r, d, s, ds, ss, x.param, k, x.tables[0], x.tables[1], x.tables[2]);
      break;
    case Kind::kReverse:
      if (mag)
        (gray ? RenderGRAYX00_Reverse : RenderRGBX00_Reverse)(r, d, s, ds, ss, x.strength, m, sx);
      else
        (gray ? kGrayR : kRgbR)[z](r, d, s, ds, ss, x.strength);
      break;
    case Kind::kMask:
      if (mag)
        (gray ? RenderGRAYX00_Mask : RenderRGBX00_Mask)(r, d, s, ds, ss, x.strength, m, sx);
      else
        (gray ? kGrayM : kRgbM)[z](r, d, s, ds, ss, x.strength);
      break;
    case Kind::kMosaic:
      // Here srcX is passed along when enlarging, as for the 1-bit, 2-bit, reverse and mask kinds,
      // but not in the table call.
      if (mag)
        (gray ? RenderGRAYX00_Mosaic : RenderRGBX00_Mosaic)(r, d, s, ds, ss, x.cell, x.phaseX, x.phaseY, m, sx);
      else
        (gray ? kGrayMo : kRgbMo)[z](r, d, s, ds, ss, x.cell, x.phaseX, x.phaseY);
      break;
  }
}

}  // namespace kref
