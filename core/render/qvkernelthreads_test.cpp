// Kernels share nothing but constant data: four threads drawing into their own blocks at once give the
// same bytes as one thread drawing them in turn.
#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "core/render/testsupport/kernelcall.h"

namespace {

using kref::Kind;

struct Job {
  Kind kind;
  bool gray;
  int zoom, m;
  std::vector<uint8_t> src, dst;
};

void Draw(Job &j) {
  kref::Extra x;
  x.color1 = 0xFF204060;
  x.color2 = 0xFFE0C0A0;
  x.strength = 0xC0000000;
  kref::Geo g{j.zoom, j.m, {0, 0, 256, 256}, 0};
  for (int pass = 0; pass < 4; ++pass)
    kref::CallKernel(j.kind, j.gray, g, 200, j.dst.data() + 32 * 1024 * 4 + 128, 1024 * 4, j.src.data(), 1024, x,
                     pass & 1);
}

TEST(KernelThreads, FourThreadsMatchOne) {
  const Kind kinds[] = {Kind::k1bit,  Kind::k2bit,  Kind::k8bit,    Kind::kDither,
                        Kind::k24bit, Kind::k32bit, Kind::kReverse, Kind::kMosaic};
  std::mt19937 rng(5);
  std::vector<Job> jobs;
  for (int i = 0; i < 16; ++i) {
    Kind k = kinds[i % 8];
    bool gray = (i / 8) == 0 && k != Kind::k8bit;  // the colour 8-bit kernel needs a render parameter
    Job j{k,
          gray,
          i % 3 == 0 ? 0 : 1 << (i % 6),
          2,
          std::vector<uint8_t>(1024 * 300),
          std::vector<uint8_t>(1024 * 4 * 320)};
    if (k == Kind::k8bit) j.kind = Kind::kThreshold;
    for (auto &b : j.src) b = uint8_t(rng());
    for (auto &b : j.dst) b = uint8_t(rng());
    jobs.push_back(std::move(j));
  }
  std::vector<Job> serial = jobs;
  for (Job &j : serial) Draw(j);
  for (size_t start = 0; start < jobs.size(); start += 4) {
    std::vector<std::thread> threads;
    for (size_t t = start; t < start + 4; ++t) threads.emplace_back([&jobs, t] { Draw(jobs[t]); });
    for (auto &t : threads) t.join();
  }
  for (size_t i = 0; i < jobs.size(); ++i) EXPECT_EQ(jobs[i].dst, serial[i].dst) << i;
}

}  // namespace
