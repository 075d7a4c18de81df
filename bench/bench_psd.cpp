// The PackBits channels of a B4 page at 600 ppi (6071 x 8598) as one RGBA Photoshop layer, decoded by
// the Photoshop reader into a tiled image, beside libtiff decoding a PackBits TIFF of the same pixels; and
// a type layer's engine data of many style runs parsed into its item tree, by its length.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchtiff.h"
#include "app/fileio/psdfile.h"
#include "app/fileio/psdtextoption.h"
#include "common/archive/ucarchivemem.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "platform/ulw/ulmem.h"

namespace {

// The layer and the TIFF planes are both generated by Sample() at this size, so the two decoders
// expand the same 6071 x 8598 x 4 = 208,793,832 bytes.
constexpr int kWidth = 6071, kHeight = 8598;

using Bytes = std::vector<uint8_t>;

// PSD stores its numbers big-endian, so the high byte goes in first whatever the host's order.
void Put16(Bytes &b, uint32_t v) { b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)}); }
void Put32(Bytes &b, uint32_t v) {
  b.insert(b.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

// A drawn page: white paper, black frame lines, grey tone bands and some noise, in each channel.
uint8_t Sample(int channel, int x, int y) {
  // Along a row this gives 240 opaque pixels and then 40 transparent ones, long runs that PackRow
  // has to split at 128.
  if (channel == 0) return (x / 40 + y / 40) % 7 == 0 ? 0 : 255;  // alpha
  if (x % 600 < 6 || y % 800 < 6) return 0;
  // Neighbours in a row differ by 7 modulo 256, so these bands hold no runs and pack as literals.
  if ((y / 200) % 3 == 1) return uint8_t((x * 7 + y * 3 + channel * 11) & 0xFF);
  return uint8_t(255 - ((x / 50) % 4) * channel * 10);
}

// Encodes one row as PackBits by alternating two packet kinds. Three or more equal bytes become a
// run packet; anything shorter goes into a literal packet, since a run of two saves nothing. Rows
// are packed one by one because PSD records a length for each.
Bytes PackRow(const uint8_t *row, int width) {
  Bytes out;
  int i = 0;
  while (i < width) {
    int run = 1;
    while (i + run < width && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 3) {
      // The header is the negative of the run length less one: 3 equal bytes give 1 - 3 = -2,
      // stored as 254, and the longest run of 128 gives -127, stored as 129.
      out.push_back(uint8_t(1 - run));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    int start = i, n = 0;
    while (i < width && n < 128) {
      // A literal ends where three equal bytes begin. This cannot happen on the first pass,
      // because the run scan above has just found fewer than three, so n is at least 1 and the
      // outer loop advances.
      if (i + 2 < width && row[i] == row[i + 1] && row[i] == row[i + 2]) break;
      ++i;
      ++n;
    }
    out.push_back(uint8_t(n - 1));
    out.insert(out.end(), row + start, row + start + n);
  }
  return out;
}

struct Files {
  Bytes psd;
  std::string tiff = "/tmp/bench_psd_" + std::to_string(getpid()) + ".tif";
  // Creates the virtual memory before anything else, so a benchmark has to call F() before it
  // creates a tiled image there. It then builds the PSD in memory and writes the TIFF to disk.
  Files() {
    ucGetVirtualMemory()->Create(1024u << 20, static_cast<const char *>(nullptr), 0);
    std::vector<Bytes> channels(4);
    Bytes row(kWidth);
    for (int c = 0; c < 4; ++c) {
      std::vector<Bytes> rows;
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) row[size_t(x)] = Sample(c, x, y);
        rows.push_back(PackRow(row.data(), kWidth));
      }
      // A channel's data starts with compression 1, PackBits, then the packed length of each row,
      // then the rows. The 16-bit lengths suffice: a row without runs takes 6071 bytes plus 48
      // headers.
      Put16(channels[size_t(c)], 1);
      for (const Bytes &r : rows) Put16(channels[size_t(c)], uint32_t(r.size()));
      for (const Bytes &r : rows) channels[size_t(c)].insert(channels[size_t(c)].end(), r.begin(), r.end());
    }
    Bytes info;
    Put16(info, 1);
    // The layer's rectangle in the order top, left, bottom, right.
    for (uint32_t v : {0u, 0u, uint32_t(kHeight), uint32_t(kWidth)}) Put32(info, v);
    Put16(info, 4);
    // Id -1 is the transparency channel, so Sample()'s channel 0 is alpha and 1 to 3 are red,
    // green and blue.
    const int16_t ids[4] = {-1, 0, 1, 2};
    for (int c = 0; c < 4; ++c) {
      Put16(info, uint16_t(ids[c]));
      Put32(info, uint32_t(channels[size_t(c)].size()));
    }
    const char blend[] = "8BIMnorm";
    info.insert(info.end(), blend, blend + 8);
    info.insert(info.end(), {255, 0, 0, 0});
    // Twelve bytes of extra data follow: an empty mask, empty blending ranges and an empty name
    // padded to four bytes.
    Put32(info, 12);
    Put32(info, 0);
    Put32(info, 0);
    info.insert(info.end(), {0, 0, 0, 0});
    for (const Bytes &c : channels) info.insert(info.end(), c.begin(), c.end());
    if (info.size() % 2) info.push_back(0);
    const char head[] = "8BPS";
    psd.insert(psd.end(), head, head + 4);
    Put16(psd, 1);
    psd.insert(psd.end(), 6, 0);
    Put16(psd, 3);
    Put32(psd, kHeight);
    Put32(psd, kWidth);
    Put16(psd, 8);
    Put16(psd, 3);
    Put32(psd, 0);
    Put32(psd, 0);
    // The outer length also covers the two 4-byte fields around info, its own length and the empty
    // global mask, hence the 8.
    Put32(psd, uint32_t(info.size() + 8));
    Put32(psd, uint32_t(info.size()));
    psd.insert(psd.end(), info.begin(), info.end());
    Put32(psd, 0);

    TIFF *t = TIFFOpen(tiff.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
    // Planes like the layer's channels, so both decode the same runs.
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 64);
    // Alpha comes last here because TIFF puts extra samples after the colour ones.
    const int planes[4] = {1, 2, 3, 0};
    for (int p = 0; p < 4; ++p)
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) row[size_t(x)] = Sample(planes[p], x, y);
        TIFFWriteScanline(t, row.data(), uint32_t(y), uint16_t(p));
      }
    TIFFClose(t);
  }
  ~Files() { unlink(tiff.c_str()); }
};

Files &F() {
  static Files files;
  return files;
}

void BM_PsdPackBitsLayer(benchmark::State &state) {
  Files &f = F();
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(32);
  image->Create(ucGetVirtualMemory(), kWidth, kHeight, 600);
  for (auto _ : state) {
    UCArchiveMem archive(UCARCHIVE_LOAD, 0);
    DWORD error = 0;
    // The allocation and copy of the file are inside the timed loop, as is libtiff's reading of
    // its file in the other benchmark.
    ULHANDLE block = ulAlloc(f.psd.size(), 0, &error);
    std::memcpy(block, f.psd.data(), f.psd.size());
    archive.Attach(block, uint32_t(f.psd.size()));
    CPSDFile reader;
    reader.ReadHeader(archive);
    reader.ReadLayerInfo(archive);
    UCVOffscreenAutoLock lock(image, 1);
    reader.ReadLayerChannels(archive, 0, image);
  }
  UCVOffscreen::DeleteOffscreen(image);
  qvBenchPixelRate(state, kWidth, kHeight);
}

void BM_LibtiffPackBits(benchmark::State &state) {
  Files &f = F();
  std::vector<unsigned char> out(size_t(kWidth) * kHeight * 4);
  for (auto _ : state) qvBenchLibtiffReadStrips(f.tiff.c_str(), out);
  qvBenchPixelRate(state, kWidth, kHeight);
}

// Runs as a type layer writes them, to the length asked for: the time should grow with the length only.
void BM_PsdEngineData(benchmark::State &state) {
  std::string text = "<< /EngineDict << /Runs [";
  // Whole runs are appended, so the text ends somewhat above the length asked for; the real size
  // is what is reported below.
  while (text.size() < size_t(state.range(0)))
    text += " << /RunData << /StyleSheet << /Font 1 /FontSize 12 /Name (\xFE\xFF\x00a) >> >> >>";
  text += " ] >> >>";
  for (auto _ : state) {
    PsdTextOptionParser parser(reinterpret_cast<const uint8_t *>(text.data()), text.size());
    std::unique_ptr<PsdTextOptionNode> root;
    benchmark::DoNotOptimize(parser.ParseRoot(root));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.SetComplexityN(int64_t(text.size()));
}

BENCHMARK(BM_PsdPackBitsLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PsdEngineData)->RangeMultiplier(4)->Range(25 << 10, 1600 << 10)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_LibtiffPackBits)->Unit(benchmark::kMillisecond);

}  // namespace
