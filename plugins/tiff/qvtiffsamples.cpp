/*
 * Swaps the order of 8-bit samples for runs of pixels, and copies or inverts plain runs of bytes,
 * between file rows and image rows. On x86 the public converters call through two pointers picked
 * once from what the processor supports; elsewhere they go straight to the plain loop. The vector
 * code hands down what it cannot finish: the streamed converter leaves its rest to the SSSE3 one,
 * which leaves its rest to the plain loop. Streamed stores are weakly ordered, so a caller
 * finishes a batch of them with QVTIFFStreamEnd before another thread is told the rows are ready.
 */
#include "plugins/tiff/qvtiffsamples.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QV_TIFF_X86 1
#endif

// This loop sets the bytes the vector variants must reproduce, and finishes their tails. A count
// of zero or less writes nothing. For example, kRgba turns 10, 20, 30, 40 into 30, 20, 10, 40, and
// kCmyk turns the same bytes into 40, 30, 20, 10.
void QVTIFFConvertSamplesPlain(const unsigned char *__restrict src, unsigned char *__restrict dst, int32_t count,
                               QVTIFFSampleOrder order) {
  switch (order) {
    case QVTIFFSampleOrder::kRgba:
      for (int32_t i = 0; i < count; ++i, src += 4, dst += 4)
        dst[0] = src[2], dst[1] = src[1], dst[2] = src[0], dst[3] = src[3];
      break;
    case QVTIFFSampleOrder::kCmyk:
      for (int32_t i = 0; i < count; ++i, src += 4, dst += 4)
        dst[0] = src[3], dst[1] = src[2], dst[2] = src[1], dst[3] = src[0];
      break;
    // The source has no fourth sample, so alpha is written as 255, fully opaque.
    case QVTIFFSampleOrder::kRgbTo32:
      for (int32_t i = 0; i < count; ++i, src += 3, dst += 4)
        dst[0] = src[2], dst[1] = src[1], dst[2] = src[0], dst[3] = 255;
      break;
    case QVTIFFSampleOrder::kRgbTo24:
      for (int32_t i = 0; i < count; ++i, src += 3, dst += 3) dst[0] = src[2], dst[1] = src[1], dst[2] = src[0];
      break;
  }
}

#ifdef QV_TIFF_X86
namespace {

// The four-byte results, sixteen bytes a step through one byte shuffle; stored past the caches when
// kStream (dst then on 16 bytes). Answers the pixels done; a three-byte source is read 16 bytes at a time,
// past the pixels a step takes, so the loop stops while that much is left.
template <bool kStream>
__attribute__((target("ssse3"))) int32_t FourByteSteps(const unsigned char *__restrict src,
                                                       unsigned char *__restrict dst, int32_t count,
                                                       QVTIFFSampleOrder order) {
  const auto store = [](unsigned char *to, __m128i v) __attribute__((target("ssse3"))) {
    // The streaming store faults on an address off 16 bytes; callers check dst once, and steps of
    // 16 bytes keep it aligned from there.
    if constexpr (kStream) _mm_stream_si128(reinterpret_cast<__m128i *>(to), v);
    else _mm_storeu_si128(reinterpret_cast<__m128i *>(to), v);
  };
  int32_t i = 0;
  switch (order) {
    case QVTIFFSampleOrder::kRgba:
    case QVTIFFSampleOrder::kCmyk: {
      const __m128i shuffle = order == QVTIFFSampleOrder::kRgba
                                  ? _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15)
                                  : _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
      for (; i + 4 <= count; i += 4)
        store(dst + 4 * i, _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 4 * i)), shuffle));
      break;
    }
    case QVTIFFSampleOrder::kRgbTo32: {
      // An index of -1 makes the shuffle write zero, which leaves each fourth byte clear for the
      // alpha to be OR-ed in.
      const __m128i shuffle = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
      const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
      // Four pixels use 12 bytes but the load takes 16, which reaches into the sixth pixel, so six
      // must remain. With count 7, the step at 0 runs, the one at 4 would need 10, and three
      // pixels are left to the caller.
      for (; i + 6 <= count; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 3 * i));
        store(dst + 4 * i, _mm_or_si128(_mm_shuffle_epi8(v, shuffle), alpha));
      }
      break;
    }
    // Nothing is done here, so 0 is returned and the caller's own three-byte loop starts from the
    // first pixel.
    case QVTIFFSampleOrder::kRgbTo24: break;
  }
  return i;
}

// Sixteen bytes at a time through one byte shuffle; the plain loop ends the run.
__attribute__((target("ssse3"))) void ConvertSsse3(const unsigned char *__restrict src, unsigned char *__restrict dst,
                                                  int32_t count, QVTIFFSampleOrder order) {
  int32_t i = FourByteSteps<false>(src, dst, count, order);
  if (order == QVTIFFSampleOrder::kRgbTo24) {
    // Five pixels a step; the sixteenth byte stored is the next step's to write.
    const __m128i shuffle = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    // Load and store both span 16 bytes, one more than the five pixels fill, so a sixth pixel must
    // exist. That also means at least one pixel is left after the last step, and the next step or
    // the plain loop overwrites the extra byte with its right value.
    for (; i + 6 <= count; i += 5) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 3 * i));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + 3 * i), _mm_shuffle_epi8(v, shuffle));
    }
  }
  // Bytes per pixel on each side, needed to turn the pixel index i into the offsets where the rest
  // begins.
  const int32_t in = order == QVTIFFSampleOrder::kRgba || order == QVTIFFSampleOrder::kCmyk ? 4 : 3;
  const int32_t out = order == QVTIFFSampleOrder::kRgbTo24 ? 3 : 4;
  QVTIFFConvertSamplesPlain(src + size_t(i) * size_t(in), dst + size_t(i) * size_t(out), count - i, order);
}

// The same, the image's bytes stored past the processor's caches where the destination allows (a
// block's rows start on 16 bytes): a page is written once and not read again while it is read, and a
// store that misses the cache would first fetch the line it fills. Three-byte pixels go 16 at a time,
// 48 bytes in and out, so that no store overlaps another.
__attribute__((target("ssse3"))) void ConvertSsse3Streamed(const unsigned char *__restrict src,
                                                           unsigned char *__restrict dst, int32_t count,
                                                           QVTIFFSampleOrder order) {
  // An unaligned destination takes ordinary stores for the whole run.
  if ((reinterpret_cast<uintptr_t>(dst) & 15) != 0) {
    ConvertSsse3(src, dst, count, order);
    return;
  }
  int32_t i = FourByteSteps<true>(src, dst, count, order);
  if (order == QVTIFFSampleOrder::kRgbTo24) {
    // Output byte n of each register is picked from the source registers a, b and c by the masks
    // numbered after that output, with -1 giving zero so that the parts can be OR-ed. Pixels 5 and
    // 10 straddle registers: pixel 5 is bytes 15 to 17, so output byte 15 comes from source byte
    // 17, which is b[1], and output byte 17 from source byte 15, which is a[15].
    const __m128i a0 = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, -1), b0 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1);
    const __m128i a1 = _mm_setr_epi8(-1, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1), b1 = _mm_setr_epi8(0, -1, 4, 3, 2, 7, 6, 5, 10, 9, 8, 13, 12, 11, -1, 15), c1 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, -1);
    const __m128i b2 = _mm_setr_epi8(14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1), c2 = _mm_setr_epi8(-1, 3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13);
    for (; i + 16 <= count; i += 16) {
      const auto *in = reinterpret_cast<const __m128i *>(src + 3 * i);
      auto *out = reinterpret_cast<__m128i *>(dst + 3 * i);
      const __m128i a = _mm_loadu_si128(in), b = _mm_loadu_si128(in + 1), c = _mm_loadu_si128(in + 2);
      _mm_stream_si128(out, _mm_or_si128(_mm_shuffle_epi8(a, a0), _mm_shuffle_epi8(b, b0)));
      // The middle register needs all three sources: it ends pixel 5, whose first sample lies in
      // a, and begins pixel 10, whose last sample lies in c.
      _mm_stream_si128(out + 1, _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, a1), _mm_shuffle_epi8(b, b1)),
                                             _mm_shuffle_epi8(c, c1)));
      _mm_stream_si128(out + 2, _mm_or_si128(_mm_shuffle_epi8(b, b2), _mm_shuffle_epi8(c, c2)));
    }
  }
  const int32_t in = order == QVTIFFSampleOrder::kRgba || order == QVTIFFSampleOrder::kCmyk ? 4 : 3;
  const int32_t out = order == QVTIFFSampleOrder::kRgbTo24 ? 3 : 4;
  // For kRgbTo24 up to 15 pixels remain here, enough for ConvertSsse3 to take further vector steps
  // with ordinary stores.
  ConvertSsse3(src + size_t(i) * size_t(in), dst + size_t(i) * size_t(out), count - i, order);
}

bool HasSsse3() {
  // The feature check may run from a static initialiser, so the processor data is set up
  // explicitly first.
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3");
}

// Both pointers are filled during this file's dynamic initialisation and are null before it, so
// the converters must not be called from static initialisers elsewhere that may run earlier.
const QVTIFFSampleKernel kChosen = HasSsse3() ? ConvertSsse3 : QVTIFFConvertSamplesPlain;
const QVTIFFSampleKernel kStreamed = HasSsse3() ? ConvertSsse3Streamed : QVTIFFConvertSamplesPlain;

}  // namespace

void QVTIFFConvertSamples(const unsigned char *src, unsigned char *dst, int32_t count, QVTIFFSampleOrder order) {
  kChosen(src, dst, count, order);
}

void QVTIFFConvertSamplesStreamed(const unsigned char *src, unsigned char *dst, int32_t count, QVTIFFSampleOrder order) {
  kStreamed(src, dst, count, order);
}

// Asks the processor again instead of using the chosen pointers, so the slower variants are listed
// too. Results of the streamed one need QVTIFFStreamEnd like any other streamed stores.
std::vector<QVTIFFSampleKernel> QVTIFFSampleKernels() {
  std::vector<QVTIFFSampleKernel> kernels{QVTIFFConvertSamplesPlain};
  if (HasSsse3()) {
    kernels.push_back(ConvertSsse3);
    kernels.push_back(ConvertSsse3Streamed);
  }
  return kernels;
}
#else
void QVTIFFConvertSamples(const unsigned char *src, unsigned char *dst, int32_t count, QVTIFFSampleOrder order) {
  QVTIFFConvertSamplesPlain(src, dst, count, order);
}

// Nothing is streamed here, so the call to QVTIFFStreamEnd that callers make afterwards has no
// stores to order.
void QVTIFFConvertSamplesStreamed(const unsigned char *src, unsigned char *dst, int32_t count, QVTIFFSampleOrder order) {
  QVTIFFConvertSamplesPlain(src, dst, count, order);
}

std::vector<QVTIFFSampleKernel> QVTIFFSampleKernels() { return {QVTIFFConvertSamplesPlain}; }
#endif

void QVTIFFCopyBytes(const unsigned char *__restrict src, unsigned char *__restrict dst, size_t bytes, bool invert) {
  if (!invert) {
    std::memcpy(dst, src, bytes);
    return;
  }
  // Eight bytes a word: the compiler's own loop stays byte by byte at this optimisation level.
  size_t i = 0;
  // The words go through memcpy because src and dst may have any alignment. Inverting is bitwise,
  // so byte order does not matter. Of 70 bytes, 64 go as eight words and six singly.
  for (; i + 8 <= bytes; i += 8) {
    uint64_t w;
    std::memcpy(&w, src + i, 8);
    w = ~w;
    std::memcpy(dst + i, &w, 8);
  }
  for (; i < bytes; ++i) dst[i] = static_cast<unsigned char>(~src[i]);
}

// Works in place, which QVTIFFCopyBytes cannot do since its pointers must not overlap. A second
// call restores the bytes.
void QVTIFFInvertBytes(unsigned char *bytes, size_t count) {
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t w;
    std::memcpy(&w, bytes + i, 8);
    w = ~w;
    std::memcpy(bytes + i, &w, 8);
  }
  for (; i < count; ++i) bytes[i] = static_cast<unsigned char>(~bytes[i]);
}

void QVTIFFStreamBytes(const unsigned char *__restrict src, unsigned char *__restrict dst, size_t bytes) {
#if defined(__SSE2__)
  // Only dst must lie on 16 bytes, as src is read with unaligned loads. Short or unaligned runs
  // fall through to the memcpy at the end.
  if (bytes >= 64 && (reinterpret_cast<uintptr_t>(dst) & 15) == 0) {
    size_t i = 0;
    // Four stores in a row fill 64 bytes, the usual x86 cache line, so the processor can write it
    // out whole. Of 200 bytes, 192 are streamed and the last 8 copied normally.
    for (; i + 64 <= bytes; i += 64) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i + 16));
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i + 32));
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i + 48));
      _mm_stream_si128(reinterpret_cast<__m128i *>(dst + i), a);
      _mm_stream_si128(reinterpret_cast<__m128i *>(dst + i + 16), b);
      _mm_stream_si128(reinterpret_cast<__m128i *>(dst + i + 32), c);
      _mm_stream_si128(reinterpret_cast<__m128i *>(dst + i + 48), d);
    }
    if (i < bytes) std::memcpy(dst + i, src + i, bytes - i);
    return;
  }
#endif
  std::memcpy(dst, src, bytes);
}

void QVTIFFStreamEnd() {
#if defined(__SSE2__)
  // The fence makes the streamed stores visible before any store that follows it.
  _mm_sfence();
#endif
}
