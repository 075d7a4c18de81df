// The material list's pictures: the list worker making 128 x 96 pictures of 200 JPEG files of 2000 x 3000,
// with the item pictures cache cold (emptied before each run) and warm (filled by the run before), beside
// libjpeg-turbo's 1/8 scaled decode of the same files and a pixman bilinear scale to the fitted size; and
// the 58 x 58 icon of a 4000 x 3000 image written as a JPEG, beside pixman's bilinear scale to 58 x 58.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/materials/browseitem.h"
#include "app/materials/listthumbnailthread.h"
#include "app/materials/materialfolderinfo.h"
#include "app/fileio/thumbnailcache.h"
#include "app/tools/qvfpimanager.h"
#include "bench/benchimage.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/thread/uccriticalsection.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/render/qvimageconvert.h"
#include "platform/ulw/ulmath.h"

namespace {

constexpr int kFiles = 200;
constexpr int kWidth = 2000, kHeight = 3000;

// Lets unique_ptr give an image back through DeleteOffscreen instead of a plain delete.
struct Deleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using Image = std::unique_ptr<UCVOffscreen, Deleter>;

// A picture with detail everywhere, so that the decoder does real work.
Image Picture(int width, int height) {
  Image image(qvBenchImage(24, width, height));
  // A 2000 x 3000 picture gets 40 x 60 = 2400 squares. The one at x = 50, y = 100 has the colour
  // bytes 138, 86 and 33 from the lowest up: 650 & 255, 50 ^ 100 and 100 / 3. Sizes that are
  // multiples of 50 keep the squares inside the image.
  for (int y = 0; y < height; y += 50)
    for (int x = 0; x < width; x += 50)
      image->RectFill(UCRect(x, y, x + 50, y + 50), 0,
                      static_cast<uint32_t>((x * 7 + y * 3) & 0xFF) | static_cast<uint32_t>((x ^ y) & 0xFF) << 8 |
                          static_cast<uint32_t>((y / 3) & 0xFF) << 16);
  return image;
}

// Plays the list for the worker, which reaches the items and the lock through the overrides.
// Members are destroyed in reverse order, so plugins goes before main; that is why the destructor
// first clears the pointer main holds to it.
struct Files : IListThumbnailOwner {
  QVTestMain main;
  UCTestFolder root;
  QVFPIManager plugins;
  std::vector<std::unique_ptr<CBrowseItem>> items;
  std::vector<std::string> natives;
  UCCriticalSection lock;

  Files() {
    qvBenchMemory();
    main->m_fpiManager = &plugins;
    // The worker is handed this lock through GetThumbnailLock, so it has to be ready before the
    // first RunWorker.
    lock.Initialize();
    std::filesystem::create_directories(root.Native("jpg"));
    Image picture = Picture(kWidth, kHeight);
    const std::string first = root.Native("jpg/p0.jpg");
    // Only one picture is encoded, at quality 90; the others are copies, so every file costs the
    // same to decode.
    qvOffscreenToJPEG(root.PathOf("jpg/p0.jpg"), 0, picture.get(), 90);
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = "jpg/p" + std::to_string(i) + ".jpg";
      // File 0 is the source of the copies, and copy_file onto itself would throw.
      if (i) std::filesystem::copy_file(first, root.Native(name));
      natives.push_back(root.Native(name));
    }
    Refill();
  }
  ~Files() { main->m_fpiManager = nullptr; }
  // New items, without pictures.
  void Refill() {
    // Destroys items whose raw pointers GetThumbnailItem has handed out, so no worker may be
    // running here. The benchmarks keep to this by calling it only before RunWorker or after it
    // has returned.
    items.clear();
    for (int i = 0; i < kFiles; ++i)
      items.push_back(std::make_unique<CBrowseItem>(root.PathOf("jpg/p" + std::to_string(i) + ".jpg")));
  }
  int GetThumbnailItemCount() override { return static_cast<int>(items.size()); }
  CBrowseItem *GetThumbnailItem(int index) override { return items[static_cast<size_t>(index)].get(); }
  UCCriticalSection &GetThumbnailLock() override { return lock; }
  HWND GetThumbnailWindow() override { return nullptr; }
};

Files &Shared() {
  static Files files;
  return files;
}

// One full pass over the list with a new thread object, so starting and stopping the thread is
// part of the measured time. Stop comes before the return, after which the caller may replace the
// items.
void RunWorker(Files &f) {
  CListThumbnailThread worker;
  worker.Restart(&f);
  worker.WaitForSignal();
  worker.Stop();
}

void BM_ListWorkerCold(benchmark::State &state) {
  Files &f = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    // Both steps are needed for a cold run: new items drop the pictures the old ones held, and
    // clearing the caches drops what earlier passes stored.
    f.Refill();
    ClearThumbnailCaches();
    state.ResumeTiming();
    RunWorker(f);
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
// Fixed at a single pass, so the reported time is one sample over 200 files and not an average of
// passes.
BENCHMARK(BM_ListWorkerCold)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ListWorkerWarm(benchmark::State &state) {
  Files &f = Shared();
  f.Refill();
  // This untimed pass fills the caches. The loop then replaces only the items, so their pictures
  // have to be fetched again while the caches stay filled.
  RunWorker(f);
  for (auto _ : state) {
    state.PauseTiming();
    f.Refill();
    state.ResumeTiming();
    RunWorker(f);
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ListWorkerWarm)->Unit(benchmark::kMillisecond);

// 1/8 scaled decode, then a bilinear scale into 128 x 96 keeping the proportions.
void BM_TurboScaledDecodeAndPixman(benchmark::State &state) {
  Files &f = Shared();
  // The files are read into memory before the timing starts, so the loop measures decoding and
  // scaling without file access.
  std::vector<std::vector<unsigned char>> bytes;
  for (const std::string &n : f.natives) {
    std::ifstream in(n, std::ios::binary);
    bytes.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  tjhandle tj = tjInitDecompress();
  for (auto _ : state) {
    for (const auto &b : bytes) {
      int w = 0, h = 0, sampling = 0, colours = 0;
      tjDecompressHeader3(tj, b.data(), b.size(), &w, &h, &sampling, &colours);
      // TJSCALED rounds up; 2000 x 3000 becomes 250 x 375 here.
      const int sw = TJSCALED(w, (tjscalingfactor{1, 8})), sh = TJSCALED(h, (tjscalingfactor{1, 8}));
      std::vector<uint32_t> decoded(static_cast<size_t>(sw) * sh);
      // Pitch 0 means rows packed without gaps, sw * 4 bytes each, which is the stride given to
      // pixman below. BGRX bytes read as a little-endian word are x8r8g8b8.
      tjDecompress2(tj, b.data(), b.size(), reinterpret_cast<unsigned char *>(decoded.data()), sw, 0, sh, TJPF_BGRX, 0);
      int tw = 0, th = 0;
      // Keeping the proportions, 250 x 375 fits 128 x 96 as 64 x 96, with the height as the limit.
      ulCalcThumbSize(sw, sh, 128, 96, &tw, &th);
      std::vector<uint32_t> out(static_cast<size_t>(tw) * th);
      pixman_image_t *src = pixman_image_create_bits(PIXMAN_x8r8g8b8, sw, sh, decoded.data(), sw * 4);
      pixman_image_t *dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, tw, th, out.data(), tw * 4);
      pixman_transform_t t;
      // Pixman's transform leads from target to source coordinates, so shrinking takes a factor
      // above 1: 250 / 64 is about 3.9.
      pixman_transform_init_scale(&t, pixman_double_to_fixed(double(sw) / tw), pixman_double_to_fixed(double(sh) / th));
      pixman_image_set_transform(src, &t);
      pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
      pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, tw, th);
      // Frees only pixman's image objects; the pixels stay in the vectors, which must outlive
      // them.
      pixman_image_unref(src);
      pixman_image_unref(dst);
      benchmark::DoNotOptimize(out.data());
    }
  }
  tjDestroy(tj);
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_TurboScaledDecodeAndPixman)->Unit(benchmark::kMillisecond);

void BM_WriteIconJPEG(benchmark::State &state) {
  Image picture = Picture(4000, 3000);
  UCTestFolder folder;
  const UCFilePath path = folder.PathOf("icon.jpg");
  // The same path is written in every iteration, so the time covers scaling, encoding and writing
  // the file, while the pixman benchmarks below only scale.
  for (auto _ : state) WriteIconJPEG(picture.get(), path);
}
BENCHMARK(BM_WriteIconJPEG)->Unit(benchmark::kMillisecond);

void BM_PixmanScaleTo58(benchmark::State &state) {
  std::vector<uint32_t> pixels(4000u * 3000u);
  // The product is cut to 32 bits, which makes neighbours very different: pixel 1 is 2654435761
  // and pixel 2 is 1013904226.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i * 2654435761u);
  std::vector<uint32_t> out(58 * 58);
  for (auto _ : state) {
    pixman_image_t *src = pixman_image_create_bits(PIXMAN_x8r8g8b8, 4000, 3000, pixels.data(), 4000 * 4);
    pixman_image_t *dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, 58, 58, out.data(), 58 * 4);
    // Fitted as the icon is: 58 x 43 centred.
    pixman_transform_t t;
    // The exact height would be 3000 * 58 / 4000 = 43.5; with 43 rows the vertical factor is about
    // 69.8 against 69.0 across.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(4000.0 / 58), pixman_double_to_fixed(3000.0 / 43));
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // The target starts at row 7, from (58 - 43) / 2 rounded down, which leaves 7 rows above and 8
    // below at their initial zero.
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 7, 58, 43);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_PixmanScaleTo58)->Unit(benchmark::kMillisecond);

// The same scale with a box filter over every source pixel, the averaging the icon does.
void BM_PixmanBoxScaleTo58(benchmark::State &state) {
  std::vector<uint32_t> pixels(4000u * 3000u);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i * 2654435761u);
  std::vector<uint32_t> out(58 * 58);
  const double sx = 4000.0 / 58, sy = 3000.0 / 43;
  int n = 0;
  // Impulse reconstruction with a box as wide as the scale factor averages about 69 x 70 source
  // pixels for each target pixel, where bilinear reads 4. Zero subsample bits mean one set of
  // weights per axis. The table is made once, outside the timing, and n receives its length.
  pixman_fixed_t *params = pixman_filter_create_separable_convolution(
      &n, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy), PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_IMPULSE,
      PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 0, 0);
  for (auto _ : state) {
    pixman_image_t *src = pixman_image_create_bits(PIXMAN_x8r8g8b8, 4000, 3000, pixels.data(), 4000 * 4);
    pixman_image_t *dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, 58, 58, out.data(), 58 * 4);
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy));
    pixman_image_set_transform(src, &t);
    // Pixman copies the parameters into the image, so one table serves every iteration and is
    // freed only after the loop.
    pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 7, 58, 43);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    benchmark::DoNotOptimize(out.data());
  }
  free(params);
}
BENCHMARK(BM_PixmanBoxScaleTo58)->Unit(benchmark::kMillisecond);

}  // namespace
