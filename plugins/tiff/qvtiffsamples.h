// The TIFF plug-in's pixel loops between the file's rows and the image's block rows: sample orders
// swapped, grey inverted, a whole run at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class QVTIFFSampleOrder { kRgba, kCmyk, kRgbTo32, kRgbTo24 };

// Interleaved 8-bit samples of the file into the image's byte order: blue, green, red (and alpha) for
// colour; black, yellow, magenta, cyan for CMYK. The three- and four-byte swaps undo themselves, so a
// write takes them too. src and dst do not overlap.
using QVTIFFSampleKernel = void (*)(const unsigned char *src, unsigned char *dst, int32_t count, QVTIFFSampleOrder order);
void QVTIFFConvertSamples(const unsigned char *src, unsigned char *dst, int32_t count, QVTIFFSampleOrder order);
// As QVTIFFConvertSamples, the stores passing the caches where the machine can: QVTIFFStreamEnd after.
void QVTIFFConvertSamplesStreamed(const unsigned char *src, unsigned char *dst, int32_t count, QVTIFFSampleOrder order);
// Byte by byte, on every machine.
void QVTIFFConvertSamplesPlain(const unsigned char *src, unsigned char *dst, int32_t count, QVTIFFSampleOrder order);
// Every variant this machine runs, the plain one first.
std::vector<QVTIFFSampleKernel> QVTIFFSampleKernels();

// bytes bytes from src to dst, each inverted when asked.
void QVTIFFCopyBytes(const unsigned char *src, unsigned char *dst, size_t bytes, bool invert);
// The same in place.
void QVTIFFInvertBytes(unsigned char *bytes, size_t count);
// A plain copy whose stores pass the processor's caches, for image rows not read again soon; the
// stores are ordered before what follows QVTIFFStreamEnd.
void QVTIFFStreamBytes(const unsigned char *src, unsigned char *dst, size_t bytes);
void QVTIFFStreamEnd();
