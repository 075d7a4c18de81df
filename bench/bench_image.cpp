// The tiled image store against plain memory and zlib runs over the same bytes: per-pixel cursor
// access and typed block rows per depth, block allocation and eviction under a small budget, and the image stream of a
// 6000 x 8500 8-bit page.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "common/archive/ucarchivefile.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreen_p.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/image/ucvoffscreenrow.h"
#include "common/path/ucfilepath.h"
#include "platform/ulw/ulfile.h"
#include "common/vmem/ucvirtualmemory.h"

#include "bench/benchimage.h"

namespace {

// Times the tiled image and its block store at three levels, single pixels, raw blocks of virtual
// memory and a whole page sent through an archive, each beside plain memory or zlib doing
// comparable work. The pixel benchmarks make their image outside the timed loop and take the lock
// inside it, with 1 to write and 0 to read, so locking is part of each pass. The stream benchmarks
// and their references share one page, built on first use and kept for the life of the process,
// and its blocks are copied out once for the loops that need plain memory.
UCVOffscreen *NewImage(int bits, int width, int height) { return qvBenchImage(bits, width, height); }

// ---- per-pixel cursor access

constexpr int kSide = 1024;

// MoveCursor runs once per row and NextCursorX does the rest, so the time is mostly the setter and
// the step, not the positioning.
void BM_CursorWritePixels(benchmark::State &state) {
  const int bits = int(state.range(0));
  UCVOffscreen *image = NewImage(bits, kSide, kSide);
  for (auto _ : state) {
    UCVOffscreenAutoLock lock(image, 1);
    for (int y = 0; y < kSide; ++y) {
      image->MoveCursor(0, y);
      for (int x = 0; x < kSide; ++x) {
        // The product stays below the alpha byte: at most 1023 * 1023 = 1046529, or 0x0FF801, so
        // each pixel keeps alpha 255 while its colour varies.
        image->Set32BitColor(0xFF000000u | uint32_t(x * y));
        image->NextCursorX();
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  // Multiplying before dividing by 8 keeps the depths below a byte: at 1 bit a pass counts 1024 *
  // 1024 / 8 = 131072 bytes, where bits / 8 alone would give 0.
  state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * bits / 8);
  UCVOffscreen::DeleteOffscreen(image);
}

void BM_CursorReadPixels(benchmark::State &state) {
  const int bits = int(state.range(0));
  UCVOffscreen *image = NewImage(bits, kSide, kSide);
  {
    // Visits 16 points, 4 by 4, under a write lock, so that work done at a first write access
    // falls outside the timing. The braces release this lock before the loop takes its read locks.
    UCVOffscreenAutoLock lock(image, 1);
    for (int y = 0; y < kSide; y += 256)
      for (int x = 0; x < kSide; x += 256) image->MoveCursor(x, y);
  }
  // The sum may wrap, which is well defined for unsigned values. It exists so that the reads have
  // a result the compiler must keep.
  uint32_t sum = 0;
  for (auto _ : state) {
    UCVOffscreenAutoLock lock(image, 0);
    for (int y = 0; y < kSide; ++y) {
      image->MoveCursor(0, y);
      for (int x = 0; x < kSide; ++x) {
        sum += image->Get32BitColor();
        image->NextCursorX();
      }
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * bits / 8);
  UCVOffscreen::DeleteOffscreen(image);
}

// The same pixels through typed block rows: the cursor's conversions without its virtual calls.
template <int Bits>
void RowWrite(UCVOffscreen *image) {
  // Each row object covers a run of pixels starting at (x, y), and x moves on by its Count(). The
  // walk therefore needs every run to hold at least one pixel and to stop at the image's edge,
  // since the inner loop has no test of its own against kSide. The colours are the same as in
  // BM_CursorWritePixels.
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide;) {
      UCVOffscreenRow<Bits> row(image, x, y);
      for (int i = 0, n = row.Count(); i < n; ++i) row.Set32(i, 0xFF000000u | uint32_t((x + i) * y));
      x += row.Count();
    }
}

// Walks the runs as RowWrite does and returns the wrapping sum, which the caller adds up so that
// no read can be dropped.
template <int Bits>
uint32_t RowRead(UCVOffscreen *image) {
  uint32_t sum = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide;) {
      const UCVOffscreenRow<Bits> row(image, x, y);
      for (int i = 0, n = row.Count(); i < n; ++i) sum += row.Get32(i);
      x += row.Count();
    }
  return sum;
}

// Turns the depth known at run time into a type, so that fn can use it as a template argument. The
// return type is deduced, so fn must return the same type for every depth: nothing for RowWrite,
// uint32_t for RowRead. A depth without a case of its own is treated as 32.
template <class Fn>
auto ByDepth(int bits, Fn &&fn) {
  switch (bits) {
    case 1: return fn(std::integral_constant<int, 1>());
    case 2: return fn(std::integral_constant<int, 2>());
    case 8: return fn(std::integral_constant<int, 8>());
    case 16: return fn(std::integral_constant<int, 16>());
    case 24: return fn(std::integral_constant<int, 24>());
    default: return fn(std::integral_constant<int, 32>());
  }
}

void BM_RowWritePixels(benchmark::State &state) {
  const int bits = int(state.range(0));
  UCVOffscreen *image = NewImage(bits, kSide, kSide);
  for (auto _ : state) {
    UCVOffscreenAutoLock lock(image, 1);
    // The depth is chosen once per pass here, not once per pixel, so the loops inside RowWrite are
    // compiled for a fixed depth.
    ByDepth(bits, [&](auto depth) { RowWrite<decltype(depth)::value>(image); });
    // Makes the compiler assume that the written memory is read, so the stores of one pass can't
    // be dropped because the next overwrites them.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * bits / 8);
  UCVOffscreen::DeleteOffscreen(image);
}

void BM_RowReadPixels(benchmark::State &state) {
  const int bits = int(state.range(0));
  UCVOffscreen *image = NewImage(bits, kSide, kSide);
  {
    // The same preparation as in BM_CursorReadPixels, so both read benchmarks start from an image
    // in the same state.
    UCVOffscreenAutoLock lock(image, 1);
    for (int y = 0; y < kSide; y += 256)
      for (int x = 0; x < kSide; x += 256) image->MoveCursor(x, y);
  }
  uint32_t sum = 0;
  for (auto _ : state) {
    UCVOffscreenAutoLock lock(image, 0);
    sum += ByDepth(bits, [&](auto depth) { return RowRead<decltype(depth)::value>(image); });
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * bits / 8);
  UCVOffscreen::DeleteOffscreen(image);
}

// The same conversions as the cursor's 32-bit setter and getter of each depth, on one flat buffer of
// that depth's layout: what the per-pixel calls cost over the work itself.
void BM_FlatWritePixels(benchmark::State &state) {
  using namespace ucvoffscreen_p;
  const int bits = int(state.range(0));
  // No padding is needed, as 1024 pixels fill whole bytes at every depth used: 128 bytes a row at
  // 1 bit, 3072 at 24 bits.
  const size_t rowBytes = size_t(kSide) * size_t(bits) / 8;
  std::vector<unsigned char> buffer(rowBytes * kSide);
  for (auto _ : state) {
    for (int y = 0; y < kSide; ++y) {
      unsigned char *row = buffer.data() + size_t(y) * rowBytes;
      for (int x = 0; x < kSide; ++x) {
        const uint32_t c = 0xFF000000u | uint32_t(x * y);
        // The depth is tested for each pixel, unlike in ByDepth, though it doesn't change during a
        // run.
        switch (bits) {
          case 1: {
            // The leftmost pixel sits in the highest bit. Pixel 10 is in byte 1 with mask 0x80 >>
            // 2 = 0x20.
            const unsigned char m = static_cast<unsigned char>(0x80 >> (x & 7));
            // Ink above 127 sets the bit and anything less clears it. The other seven pixels of
            // the byte must be kept, so this is a read and a write.
            row[x >> 3] = InkC(c) > 127 ? row[x >> 3] | m : row[x >> 3] & ~m;
            break;
          }
          case 2: {
            // Code 0 is for alpha up to 127, 3 for dark and 2 for light; 1 is not written. Pixel 5
            // lies in byte 1 with shift 6 - 2 * 1 = 4, so it takes bits 4 and 5. As the colours
            // here are opaque, this loop stores only 2 and 3.
            const unsigned v = Alpha(c) <= 127 ? 0 : LumC(c) < 128 ? 3 : 2, s = 6 - 2 * (x & 3);
            row[x >> 2] = static_cast<unsigned char>((row[x >> 2] & ~(3u << s)) | v << s);
            break;
          }
          case 8: row[x] = static_cast<unsigned char>(InkC(c)); break;
          case 16:
            // Alpha comes first and luminance second, the order in which the read loop hands the
            // pair to Pixel16.
            row[2 * x] = static_cast<unsigned char>(Alpha(c));
            row[2 * x + 1] = static_cast<unsigned char>(LumC(c));
            break;
          case 24: PutBGR(row + 3 * x, c); break;
          default: PutBGRA(row + 4 * x, c); break;
        }
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * bits / 8);
}

void BM_FlatReadPixels(benchmark::State &state) {
  using namespace ucvoffscreen_p;
  const int bits = int(state.range(0));
  const size_t rowBytes = size_t(kSide) * size_t(bits) / 8;
  // 0x5A is 01011010 in binary, so the low depths see mixed values: at 1 bit both set and clear
  // pixels, at 2 bits the codes 1, 1, 2, 2.
  std::vector<unsigned char> buffer(rowBytes * kSide, 0x5A);
  // Colours for the 2-bit codes, matching the writer: 0 and 1 are transparent, 2 is opaque white
  // and 3 opaque black.
  const uint32_t index[4] = {0, 0, 0xFFFFFFFFu, 0xFF000000u};
  uint32_t sum = 0;
  for (auto _ : state) {
    for (int y = 0; y < kSide; ++y) {
      const unsigned char *row = buffer.data() + size_t(y) * rowBytes;
      for (int x = 0; x < kSide; ++x) {
        switch (bits) {
          case 1: sum += (row[x >> 3] >> (7 - (x & 7))) & 1 ? 0xFF000000u : 0u; break;
          case 2: sum += index[(row[x >> 2] >> (6 - 2 * (x & 3))) & 3]; break;
          // The byte becomes the alpha and the colour stays 0, so 8-bit ink reads as black of that
          // strength.
          case 8: sum += uint32_t(row[x]) << 24; break;
          case 16: sum += Pixel16(row + 2 * x); break;
          case 24: sum += 0xFF000000u | ColourP(row + 3 * x); break;
          default: sum += uint32_t(row[4 * x + 3]) << 24 | ColourP(row + 4 * x); break;
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * bits / 8);
}

// The same bytes as one image of that depth, moved by memcpy.
void BM_MemcpyImageBytes(benchmark::State &state) {
  // The same byte count as one pass of the pixel benchmarks at this depth, from 131072 at 1 bit to
  // 4194304 at 32.
  const size_t bytes = size_t(kSide) * kSide * size_t(state.range(0)) / 8;
  std::vector<unsigned char> a(bytes, 1), b(bytes);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

// Each Arg is a depth that reaches the function as state.range(0). All seven registrations use the
// same six, so their results can be set side by side.
BENCHMARK(BM_CursorWritePixels)->Arg(1)->Arg(2)->Arg(8)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CursorReadPixels)->Arg(1)->Arg(2)->Arg(8)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowWritePixels)->Arg(1)->Arg(2)->Arg(8)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowReadPixels)->Arg(1)->Arg(2)->Arg(8)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlatWritePixels)->Arg(1)->Arg(2)->Arg(8)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlatReadPixels)->Arg(1)->Arg(2)->Arg(8)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyImageBytes)->Arg(1)->Arg(2)->Arg(8)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);

// ---- block allocation and eviction under a small budget

constexpr unsigned kBlocks = 64;
// 64 blocks of this size make 16 MiB, twice the budget of BM_BlocksThroughSwap and a quarter of
// that of BM_BlocksInMemory.
constexpr unsigned kBlockBytes = 262144;  // a 32-bit block

// An unset or empty TMPDIR falls back to /tmp. The result is used as given, so StreamFile adds the
// slash itself.
std::string TempFolder() {
  const char *t = std::getenv("TMPDIR");
  return t && *t ? t : "/tmp";
}

// Fills block i with the byte i and unlocks it before asking for the next, so no more than one
// block is locked at a time and the earlier ones can be evicted. The caller must free every block
// returned.
std::vector<UCSwapBlock *> WriteBlocks(UCVirtualMemory &vm) {
  std::vector<UCSwapBlock *> blocks;
  for (unsigned i = 0; i < kBlocks; ++i) {
    UCSwapBlock *b = vm.Allocate(kBlockBytes);
    std::memset(vm.Lock(b, 1, nullptr), int(i), kBlockBytes);
    vm.Unlock(b);
    blocks.push_back(b);
  }
  return blocks;
}

// 64 blocks through an 8 MiB budget: written, then all read back, so every block goes to the swap file
// and comes back once.
void BM_BlocksThroughSwap(benchmark::State &state) {
  UCVirtualMemory vm;
  // Done once before the loop, so setting up the store isn't timed. 8u << 20 is 8388608 bytes,
  // room for 32 of the 64 blocks.
  vm.Create(8u << 20, TempFolder().c_str(), 0);
  for (auto _ : state) {
    std::vector<UCSwapBlock *> blocks = WriteBlocks(vm);
    unsigned sum = 0;
    for (UCSwapBlock *b : blocks) {
      // One byte is enough to use the block, as the cost lies in Lock making it present. With the
      // fill from WriteBlocks the sum of a pass is 0 + 1 + ... + 63 = 2016.
      sum += static_cast<unsigned char *>(vm.Lock(b, 0, nullptr))[100];
      vm.Unlock(b);
    }
    benchmark::DoNotOptimize(sum);
    // Freeing is timed too, and it has to happen in each pass, or the blocks would pile up at 16
    // MiB a time.
    for (UCSwapBlock *b : blocks) vm.Free(b);
  }
  // Counts the blocks' bytes once per pass, although they are both written and read back.
  state.SetBytesProcessed(state.iterations() * int64_t(kBlocks) * kBlockBytes);
  // Shown beside the time as 1 or 0, so that runs in which the swap file was opened differently
  // aren't compared as equals.
  state.counters["unbuffered"] = vm.GetSwap()->IsUnbuffered() ? 1 : 0;
}

// The same blocks with a budget that holds them all: allocation and locking alone.
void BM_BlocksInMemory(benchmark::State &state) {
  UCVirtualMemory vm;
  vm.Create(64u << 20, TempFolder().c_str(), 0);
  for (auto _ : state) {
    std::vector<UCSwapBlock *> blocks = WriteBlocks(vm);
    for (UCSwapBlock *b : blocks) vm.Free(b);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kBlocks) * kBlockBytes);
}

// Reference: the same bytes set and copied once more in plain memory.
void BM_BlocksMemsetMemcpy(benchmark::State &state) {
  // Both vectors are zeroed on construction, so their memory has been touched before the timing
  // starts.
  std::vector<unsigned char> a(size_t(kBlocks) * kBlockBytes), b(a.size());
  for (auto _ : state) {
    // The same fill, block by block, as WriteBlocks uses.
    for (unsigned i = 0; i < kBlocks; ++i) std::memset(&a[size_t(i) * kBlockBytes], int(i), kBlockBytes);
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kBlocks) * kBlockBytes);
}

BENCHMARK(BM_BlocksThroughSwap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlocksInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlocksMemsetMemcpy)->Unit(benchmark::kMillisecond);

// ---- the image stream of a B4 page at 600 dpi

constexpr int kPageW = 6000, kPageH = 8500;

// Line art: mostly empty, with strokes and a few grey areas, as a drawn page is.
UCVOffscreen *Page() {
  // Built by the first call and shared by every later one. The lock inside the lambda is released
  // on return, so callers get the page unlocked and must lock it themselves before using the
  // cursor.
  static UCVOffscreen *page = [] {
    UCVOffscreen *image = NewImage(8, kPageW, kPageH);
    UCVOffscreenAutoLock lock(image, 1);
    for (int y = 0; y < kPageH; ++y) {
      image->MoveCursor(0, y);
      for (int x = 0; x < kPageW; ++x) {
        // Two families of slanting lines. In row 0 the first covers x = 0 to 2, then 97 to 99, and
        // it moves one pixel left every three rows.
        const bool stroke = ((x + y / 3) % 97) < 3 || ((x * 3 + y) % 251) < 2;
        // The page is divided into cells of 700 x 900, and those whose column and row add up to a
        // multiple of 5 are toned, such as (0, 0), (5, 0) and (4, 1). Their ink runs from 0 to 63.
        const bool tone = (x / 700 + y / 900) % 5 == 0;
        image->Set8BitColor(stroke ? 255 : (tone ? static_cast<unsigned char>((x ^ y) & 0x3F) : 0));
        image->NextCursorX();
      }
    }
    return image;
  }();
  return page;
}

// Counts whole blocks rather than width times height. PageBlocks copies the same unit, so the
// stream rates and the reference rates rest on the same number of bytes, however small the stream
// becomes.
int64_t PageBytes() { return int64_t(Page()->GetBlockCount(nullptr, nullptr)) * Page()->GetBlockBytes(); }

// Documents are written through file archives with the usual 512000-byte cache, as here.
std::string StreamFile() { return TempFolder() + "/bench_image_stream.tmp"; }

void BM_StreamWrite(benchmark::State &state) {
  // Fetched before the loop, so that drawing the page on first use isn't timed.
  UCVOffscreen *page = Page();
  uint32_t size = 0;
  for (auto _ : state) {
    UCArchiveFile ar(UCARCHIVE_STORE | UCARCHIVE_BIGENDIAN, UCARCHIVE_CACHESIZE);
    // CREATE_ALWAYS empties the file left by the previous pass, so each pass writes a new stream
    // and not a longer one.
    ar.FileCreate(UCFilePath(StreamFile().c_str()), 0, 0, GENERIC_WRITE, 0, CREATE_ALWAYS, 0);
    UCVOffscreen::Write(ar, page, int(state.range(0)));
    // Taken while the archive is still open. Each pass writes the same page, so the last value
    // stands for all of them in stream_MiB.
    size = ar.GetLength();
    ar.FileClose();
  }
  state.SetBytesProcessed(state.iterations() * PageBytes());
  state.counters["stream_MiB"] = double(size) / 1048576.0;
}

void BM_StreamRead(benchmark::State &state) {
  UCVOffscreen *page = Page();
  {
    // Writes its own stream with the same argument, so this benchmark doesn't depend on
    // BM_StreamWrite having run. The archive is closed before the loop opens the file for reading,
    // and its byte order flag must match the reader's.
    UCArchiveFile ar(UCARCHIVE_STORE | UCARCHIVE_BIGENDIAN, UCARCHIVE_CACHESIZE);
    ar.FileCreate(UCFilePath(StreamFile().c_str()), 0, 0, GENERIC_WRITE, 0, CREATE_ALWAYS, 0);
    UCVOffscreen::Write(ar, page, int(state.range(0)));
    ar.FileClose();
  }
  for (auto _ : state) {
    UCArchiveFile ar(UCARCHIVE_LOAD | UCARCHIVE_BIGENDIAN, UCARCHIVE_CACHESIZE);
    ar.FileOpen(UCFilePath(StreamFile().c_str()), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
    UCVOffscreen *image = UCVOffscreen::Read(ar, nullptr);
    // Each pass gets a new image from Read and has to delete it, so the deletion is part of the
    // time.
    UCVOffscreen::DeleteOffscreen(image);
  }
  // Removed only after the last pass, since each one opens the file again.
  unlink(StreamFile().c_str());
  state.SetBytesProcessed(state.iterations() * PageBytes());
}

// The page's block bytes, gathered once for the references.
const std::vector<std::vector<unsigned char>> &PageBlocks() {
  // The getter gives one piece per block. Moving the cursor to the piece's corner makes that block
  // current, and GetBlockBytes() bytes are copied from its base, even where the piece covers only
  // part of it. Since these are copies, they can be used after the lock has gone.
  static std::vector<std::vector<unsigned char>> blocks = [] {
    std::vector<std::vector<unsigned char>> out;
    UCVOffscreen *page = Page();
    UCVOffscreenAutoLock lock(page, 0);
    UCBlockGetter g(page, page->GetRect(), 0);
    UCRect piece;
    while (g.GetNextBlock(piece)) {
      page->MoveCursor(piece.left, piece.top);
      const unsigned char *base = page->GetBaseAddress();
      out.emplace_back(base, base + page->GetBlockBytes());
    }
    return out;
  }();
  return blocks;
}

void BM_MemcpyPageBlocks(benchmark::State &state) {
  const auto &blocks = PageBlocks();
  // Sized from the first block, which is enough because PageBlocks copies the same number of bytes
  // for each.
  std::vector<unsigned char> out(blocks.front().size());
  for (auto _ : state)
    for (const auto &b : blocks) {
      std::memcpy(out.data(), b.data(), b.size());
      benchmark::ClobberMemory();
    }
  state.SetBytesProcessed(state.iterations() * PageBytes());
}

// What the store-only stream write must do at least: each block's bytes copied twice, into the archive's
// cache and from there into the file's pages. Compare on CPU time, with TMPDIR on a tmpfs folder.
void BM_TwoCopiesPageBlocks(benchmark::State &state) {
  const auto &blocks = PageBlocks();
  std::vector<unsigned char> cache(blocks.front().size()), file(blocks.front().size());
  for (auto _ : state)
    for (const auto &b : blocks) {
      std::memcpy(cache.data(), b.data(), b.size());
      // Keeps the two copies apart: without it the compiler could treat the bytes in cache as
      // known and merge the steps.
      benchmark::ClobberMemory();
      std::memcpy(file.data(), cache.data(), b.size());
      benchmark::ClobberMemory();
    }
  state.SetBytesProcessed(state.iterations() * PageBytes());
}

void BM_ZlibCompressPageBlocks(benchmark::State &state) {
  const auto &blocks = PageBlocks();
  // compressBound gives the worst case for a block, so compress2 can't run out of room on data
  // that won't shrink.
  std::vector<unsigned char> out(compressBound(uLong(blocks.front().size())));
  for (auto _ : state)
    for (const auto &b : blocks) {
      // n goes in as the buffer's capacity and comes back as the packed length, so it must be set
      // again for every block.
      uLongf n = uLongf(out.size());
      compress2(out.data(), &n, b.data(), uLong(b.size()), Z_DEFAULT_COMPRESSION);
      benchmark::DoNotOptimize(n);
    }
  state.SetBytesProcessed(state.iterations() * PageBytes());
}

void BM_ZlibUncompressPageBlocks(benchmark::State &state) {
  const auto &blocks = PageBlocks();
  // Packed before the timing starts, with each buffer cut to its real length, because uncompress
  // is told the source size from p.size().
  std::vector<std::vector<unsigned char>> packed;
  for (const auto &b : blocks) {
    std::vector<unsigned char> out(compressBound(uLong(b.size())));
    uLongf n = uLongf(out.size());
    compress2(out.data(), &n, b.data(), uLong(b.size()), Z_DEFAULT_COMPRESSION);
    out.resize(n);
    packed.push_back(std::move(out));
  }
  std::vector<unsigned char> dst(blocks.front().size());
  for (auto _ : state)
    for (const auto &p : packed) {
      // Here too n is capacity in and length out, and is set again for each block.
      uLongf n = uLongf(dst.size());
      uncompress(dst.data(), &n, p.data(), uLong(p.size()));
      benchmark::DoNotOptimize(n);
    }
  state.SetBytesProcessed(state.iterations() * PageBytes());
}

// The argument, 0 or 1, is passed on as the last parameter of UCVOffscreen::Write, so each stream
// benchmark runs once with either setting.
BENCHMARK(BM_StreamWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyPageBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoCopiesPageBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibCompressPageBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompressPageBlocks)->Unit(benchmark::kMillisecond);

}  // namespace
