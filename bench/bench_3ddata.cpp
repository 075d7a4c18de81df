// The 3D data block of a 3D layout layer written and read, against zlib packing the same texels
// (compress2 and uncompress) and memcpy of the rest of the block: 20 objects with 50,000 faces in all
// and four 1024 x 1024 32-bit textures.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "app/3d/z3dfilterdata.h"
#include "app/3d/z3dpreviewsettings.h"
#include "app/3d/z3dscene.h"

namespace {

// Measures how fast a 3D scene block is written and read, beside zlib and memcpy handling a like
// amount of data. One scene is built on first use and shared by the benchmarks; the block written
// from it gives the reading benchmark its input and the others their byte count. The reference
// packs the scene's own texels and copies as many further bytes as the block holds besides them.
// All four rates are taken over the block's size, so they can be compared directly.
constexpr int kObjects = 20;
constexpr int kFacesPerObject = 2500;
constexpr int kTextureSide = 1024;
// Only the first kTextures objects get a material, so this must not exceed kObjects; the reference
// looks up materials[0] in exactly those objects.
constexpr int kTextures = 4;

struct Data {
  TZ3DScene scene;
  TZ3DPreviewSettings settings;
  TZ3DPreviewExtra extra;
};

// A grid of quads per object, two faces each, and textures of smooth gradients with some grain.
void Build(Data &d) {
  d.settings.SetDefaults();
  d.extra.SetDefaults();
  // A fixed seed carried on through all textures gives each its own grain but the same data in
  // every run, so results can be compared between runs.
  uint32_t seed = 7;
  for (int i = 0; i < kObjects; ++i) {
    TZ3DObject *o = d.scene.AddObject();
    o->SetName("object");
    constexpr int kSide = 36;  // 35 x 35 quads make 2,450 faces; the rest are added along one row
    for (int y = 0; y <= kSide; ++y)
      for (int x = 0; x <= kSide; ++x) o->AddVertex({double(x), double(y), double((x * y + i) % 7) * 0.1});
    for (int f = 0; f < kFacesPerObject; ++f) {
      // Two successive faces share quad q, and each row has kSide + 1 vertices. Face 75 gives q =
      // 37, x = 1, y = 1, so a = 38, b = 39, c = 75, e = 76; being odd it takes 38, 76, 75, while
      // face 74 takes 38, 39, 76.
      const int q = (f / 2) % (kSide * kSide), x = q % kSide, y = q / kSide;
      const int a = y * (kSide + 1) + x, b = a + 1, c = a + kSide + 1, e = c + 1;
      TZ3DFace face;
      face.Clear();
      face.index0 = a;
      face.index1 = f % 2 ? e : b;
      face.index2 = f % 2 ? c : e;
      face.faceNormal = face.worldFaceNormal = {0, 0, 1};
      face.texCoords[1] = {double(x) / kSide, double(y) / kSide};
      o->AddFace(face);
    }
    o->FinishLoad();
    if (i < kTextures) {
      TZ3DTexture &t = o->AddMaterial()->texture;
      t.width = t.height = kTextureSide;
      t.bitsPerPixel = 32;
      t.rowBytes = kTextureSide * 4;
      const uint32_t n = uint32_t(t.rowBytes) * uint32_t(t.height);
      t.pixelBlock.Alloc(n);
      t.pixels = static_cast<unsigned char *>(t.pixelBlock.Lock());
      for (uint32_t p = 0; p < n; ++p) {
        seed = seed * 1103515245u + 12345u;
        const uint32_t x = (p / 4) % kTextureSide, y = (p / 4) / kTextureSide;
        // p % 4 is the byte within the pixel, so each channel slopes differently down the image.
        // At x = 80, y = 16, channel 1 gives 96 / 8 = 12 plus a grain of 0 to 3. Larger sums wrap
        // at 256.
        t.pixels[p] = uint8_t((x + y * (p % 4)) / 8 + ((seed >> 16) & 3));
      }
    }
  }
}

Data &TheData() {
  // Built once and never deleted, so the scene stays valid for every benchmark and no destructor
  // runs at exit.
  static Data *d = [] {
    auto *made = new Data;
    Build(*made);
    return made;
  }();
  return *d;
}

const std::vector<unsigned char> &TheBlock() {
  static const std::vector<unsigned char> block = [] {
    Data &d = TheData();
    UCHandle h(nullptr, 0, 1);
    Write3DSceneToHandle(h, d.scene, d.settings, d.extra);
    const auto *p = static_cast<const unsigned char *>(h.GetHandle());
    // The bytes are copied out because the handle ends with this lambda.
    return std::vector<unsigned char>(p, p + h.GetMemSize());
  }();
  return block;
}

void BM_Write3DData(benchmark::State &state) {
  Data &d = TheData();
  for (auto _ : state) {
    // A new handle for each pass, so the time includes allocating the block.
    UCHandle h(nullptr, 0, 1);
    Write3DSceneToHandle(h, d.scene, d.settings, d.extra);
    benchmark::DoNotOptimize(h.GetHandle());
  }
  // TheBlock is called after the timed loop, so building it on first use does not count.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TheBlock().size()));
}
BENCHMARK(BM_Write3DData)->Unit(benchmark::kMillisecond);

void BM_Read3DData(benchmark::State &state) {
  const std::vector<unsigned char> &block = TheBlock();
  UCHandle h(nullptr, 0, 1);
  h.Alloc(DWORD(block.size()));
  std::memcpy(h.Lock(), block.data(), block.size());
  h.Unlock();
  for (auto _ : state) {
    // A fresh scene each pass keeps objects from piling up; making and freeing it is part of the
    // measured time.
    Data d;
    Read3DSceneFromHandle(d.scene, d.settings, d.extra, h);
    benchmark::DoNotOptimize(d.scene.objects.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(block.size()));
}
BENCHMARK(BM_Read3DData)->Unit(benchmark::kMillisecond);

// The reference: the same texels through zlib at its default level, the rest of the block copied.
struct Reference {
  std::vector<std::vector<unsigned char>> texels, packed;
  std::vector<unsigned char> rest, restCopy;

  Reference() {
    size_t packedTotal = 0;
    for (int i = 0; i < kTextures; ++i) {
      const TZ3DTexture &t = TheData().scene.objects[size_t(i)]->materials[0]->texture;
      const size_t n = size_t(t.rowBytes) * size_t(t.height);
      texels.emplace_back(t.pixels, t.pixels + n);
      // compress2 takes the buffer's capacity in size and leaves the packed length there, to which
      // the vector is then cut. uncompress later needs that exact length.
      uLongf size = compressBound(uLong(n));
      packed.emplace_back(size);
      compress2(packed.back().data(), &size, texels.back().data(), uLong(n), Z_DEFAULT_COMPRESSION);
      packed.back().resize(size);
      packedTotal += size;
    }
    // Only the amount matters, so the bytes stay zero. The subtraction needs a block at least as
    // large as the packed texels together.
    rest.resize(TheBlock().size() - packedTotal);
    restCopy.resize(rest.size());
  }
};

Reference &TheReference() {
  static Reference *r = new Reference;
  return *r;
}

void BM_ZlibAndMemcpyWrite(benchmark::State &state) {
  Reference &r = TheReference();
  // One buffer serves all textures, as they have the same size of 1024 x 1024 x 4 bytes.
  std::vector<unsigned char> out(compressBound(uLong(r.texels[0].size())));
  for (auto _ : state) {
    for (const std::vector<unsigned char> &t : r.texels) {
      // Set again for each texture, because the call before replaced the capacity with a packed
      // length.
      uLongf size = uLongf(out.size());
      compress2(out.data(), &size, t.data(), uLong(t.size()), Z_DEFAULT_COMPRESSION);
      benchmark::DoNotOptimize(out.data());
    }
    std::memcpy(r.restCopy.data(), r.rest.data(), r.rest.size());
    // Makes the compiler treat the copy as used, so it is not dropped from the loop.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TheBlock().size()));
}
BENCHMARK(BM_ZlibAndMemcpyWrite)->Unit(benchmark::kMillisecond);

void BM_ZlibAndMemcpyRead(benchmark::State &state) {
  Reference &r = TheReference();
  std::vector<unsigned char> out(r.texels[0].size());
  for (auto _ : state) {
    for (const std::vector<unsigned char> &p : r.packed) {
      // Here too the value is capacity on entry and unpacked length on return.
      uLongf size = uLongf(out.size());
      uncompress(out.data(), &size, p.data(), uLong(p.size()));
      benchmark::DoNotOptimize(out.data());
    }
    std::memcpy(r.restCopy.data(), r.rest.data(), r.rest.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TheBlock().size()));
}
BENCHMARK(BM_ZlibAndMemcpyRead)->Unit(benchmark::kMillisecond);

}  // namespace
