// The material thumbnails kept on disk: storing 200 pictures of 128 x 128 at 24 bits in one folder's
// index file (each store rewrites the file, copying the others' sections) and loading them all back,
// beside zlib compressing and uncompressing the same pixel bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/fileio/thumbnailcache.h"
#include "bench/benchimage.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/geometry/ucrect.h"
#include "core/documents/testsupport/qvmaintest.h"

namespace {

// Times a folder's thumbnail cache when it is filled and when it is read back, with zlib alone on
// the same pixels as the yardstick. The pictures are generated once into a shared object that also
// owns the temporary folders. The cache benchmarks hand over the images themselves, while the zlib
// ones work on flat copies of their bytes made by Raw.
constexpr int kPictures = 200;
constexpr int kSide = 128;

// Offscreens are given back through DeleteOffscreen rather than plain delete. This covers both the
// generated pictures and those that Load returns.
struct Deleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using Image = std::unique_ptr<UCVOffscreen, Deleter>;

// Flat areas with edges, as a reduced drawing or tone shows.
Image Thumbnail(int seed) {
  Image image(qvBenchImage(24, kSide, kSide));
  // Each picture has 8 x 8 cells of 16 pixels. For seed 5 the cell at x = 16, y = 32 has the low
  // byte 112 + 96 + 5 = 213 and the next byte 16 ^ 32 = 48, so the colour is 0x30D5. Seeds 0 to
  // 199 stay below 256, so no two pictures are equal.
  for (int y = 0; y < kSide; y += 16)
    for (int x = 0; x < kSide; x += 16)
      image->RectFill(UCRect(x, y, x + 16, y + 16), 0,
                      static_cast<uint32_t>((x * 7 + y * 3 + seed) & 0xFF) | static_cast<uint32_t>((x ^ y) & 0xFF) << 8);
  return image;
}

std::vector<unsigned char> PixelBytes(UCVOffscreen *image) {
  std::vector<unsigned char> out;
  UCVOffscreenAutoLock lock(image, 0);
  const int block = UCVOffscreen::kBlockSize;
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); x += block) {
      // Pixels are contiguous only within a block, so the cursor is set anew at each block's left
      // edge and at most one block's width is copied. The rows come out without padding: 128 * 128
      // * 3 = 49152 bytes a picture.
      image->MoveCursor(x, y);
      const unsigned char *p = image->GetCurrentAddress();
      out.insert(out.end(), p, p + std::min(block, image->GetWidth() - x) * 3);
    }
  return out;
}

struct Pictures {
  // Declared first, so the core is up before the other members are built and goes down after the
  // images are freed.
  QVTestMain main;
  UCTestFolder root;
  std::vector<Image> images;
  std::vector<std::string> names;
  Pictures() {
    qvBenchMemory();
    std::filesystem::create_directories(root.Native("f"));
    std::filesystem::create_directories(root.Native("Thumb"));
    for (int i = 0; i < kPictures; ++i) {
      images.push_back(Thumbnail(i));
      names.push_back("p" + std::to_string(i) + ".jpg");
      root.WriteBytes(root.Native("f/" + names.back()), {1});
    }
  }
};

Pictures &Shared() {
  static Pictures pictures;
  return pictures;
}

void BM_ThumbCacheStore200(benchmark::State &state) {
  Pictures &p = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    // This removes the folder itself as well as its contents, so each pass starts from an empty
    // cache with a new list, and none of that is timed.
    std::filesystem::remove_all(p.root.Native("Thumb"));
    auto list = std::make_unique<CThumbnailCacheList>();
    list->Initialize(p.root.PathOf("Thumb"));
    CThumbnailCache *cache = list->Find(p.root.PathOf("f"));
    state.ResumeTiming();
    // If each store copies the sections already present, the passes copy 0, 1, up to 199 of them,
    // 19900 in all, so the time grows with the square of the count.
    for (int i = 0; i < kPictures; ++i) cache->Store(p.images[i].get(), p.names[i].c_str(), nullptr);
    benchmark::DoNotOptimize(cache->GetCount());
  }
}
BENCHMARK(BM_ThumbCacheStore200)->Unit(benchmark::kMillisecond);

void BM_ThumbCacheLoad200(benchmark::State &state) {
  Pictures &p = Shared();
  std::filesystem::remove_all(p.root.Native("Thumb"));
  auto list = std::make_unique<CThumbnailCacheList>();
  list->Initialize(p.root.PathOf("Thumb"));
  CThumbnailCache *cache = list->Find(p.root.PathOf("f"));
  // Filled before the timed loop, so only loading is measured. The list has to stay alive because
  // the cache pointer was obtained from it.
  for (int i = 0; i < kPictures; ++i) cache->Store(p.images[i].get(), p.names[i].c_str(), nullptr);
  for (auto _ : state)
    for (int i = 0; i < kPictures; ++i) {
      Image back(cache->Load(p.names[i].c_str(), nullptr, 1));
      if (!back) state.SkipWithError("a stored thumbnail did not load");
    }
}
BENCHMARK(BM_ThumbCacheLoad200)->Unit(benchmark::kMillisecond);

std::vector<std::vector<unsigned char>> &Raw() {
  // The lambda runs on the first call only; later calls return the same buffers, in the order of
  // the images.
  static std::vector<std::vector<unsigned char>> raw = [] {
    std::vector<std::vector<unsigned char>> out;
    for (const Image &image : Shared().images) out.push_back(PixelBytes(image.get()));
    return out;
  }();
  return raw;
}

void BM_ZlibCompress200(benchmark::State &state) {
  std::vector<unsigned char> out(compressBound(kSide * kSide * 3));
  for (auto _ : state)
    for (const auto &bytes : Raw()) {
      // n carries the buffer's capacity in and the compressed length out, so it is reset for each
      // picture.
      uLongf n = out.size();
      compress2(out.data(), &n, bytes.data(), bytes.size(), Z_DEFAULT_COMPRESSION);
      benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ZlibCompress200)->Unit(benchmark::kMillisecond);

void BM_ZlibUncompress200(benchmark::State &state) {
  std::vector<std::vector<unsigned char>> packed;
  for (const auto &bytes : Raw()) {
    std::vector<unsigned char> out(compressBound(bytes.size()));
    uLongf n = out.size();
    compress2(out.data(), &n, bytes.data(), bytes.size(), Z_DEFAULT_COMPRESSION);
    // Cut to the real length, because size() is later passed to uncompress as the length of the
    // stream.
    out.resize(n);
    packed.push_back(std::move(out));
  }
  std::vector<unsigned char> back(kSide * kSide * 3);
  for (auto _ : state)
    for (const auto &bytes : packed) {
      uLongf n = back.size();
      uncompress(back.data(), &n, bytes.data(), bytes.size());
      benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ZlibUncompress200)->Unit(benchmark::kMillisecond);

}  // namespace
