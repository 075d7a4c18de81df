/*
 * Checks that the worker thread gives the same pixels as a direct kernel call, and that an
 * unsupported destination depth still finishes. Both ways of waiting are used, the signal in one
 * test and polling in the other.
 */
#include "core/layers/qvbitmaprenderthread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/render/qvdisplaykernels.h"

namespace {

// One 64 x 64 block of 1-bit ink rendered at half size on the worker and on this thread.
TEST(BitmapRenderThread, HalfSizeOnTheWorkerEqualsTheKernelHere) {
  std::vector<BYTE> src(8 * 64);
  // The factor 37 is odd, so the low byte runs through all 256 bit patterns before it repeats; i =
  // 7 gives 259, stored as 3.
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<BYTE>(i * 37);
  uint32_t colours[2] = {0xFF000000u, 0xFFFFFFFFu};
  for (int depth : {32, 16}) {
    const int bpp = depth / 8;
    // The 64 x 64 source rectangle halves to 32 x 32 pixels of 4 or 2 bytes.
    std::vector<BYTE> viaThread(size_t(32) * 32 * bpp, 0), here(viaThread.size(), 0);
    const RECT rect{0, 0, 64, 64};
    QVBitmapRenderThread thread(5, nullptr, 256, colours, depth, 1, 32 * bpp, 8);
    EXPECT_EQ(QVBitmapRenderThread::kMade, thread.GetState());
    thread.SetInfo(rect, viaThread.data(), src.data());
    ASSERT_EQ(1, thread.Run());
    thread.WaitForSignal();
    EXPECT_EQ(QVBitmapRenderThread::kFinished, thread.GetState());
    if (depth == 32)
      RenderRGB050_1bit(256, &rect, here.data(), src.data(), 32 * bpp, 8, colours[0], 0);
    else
      RenderGRAY050_1bit(256, &rect, here.data(), src.data(), 32 * bpp, 8, colours[0], 0);
    EXPECT_EQ(here, viaThread) << depth;
  }
}

TEST(BitmapRenderThread, AnEightBitDestinationFinishesWithoutWriting) {
  // The source is solid ink and the target holds a marker value, so a stray write would show.
  std::vector<BYTE> src(64, 0xFF), dst(64, 0x5A);
  uint32_t colours[2] = {0xFF000000u, 0xFFFFFFFFu};
  QVBitmapRenderThread thread(0, nullptr, 256, colours, 8, 1, 8, 8);
  thread.SetInfo(RECT{0, 0, 8, 8}, dst.data(), src.data());
  ASSERT_EQ(1, thread.Run());
  // The owner may poll the state instead of waiting.
  while (thread.GetState() != QVBitmapRenderThread::kFinished) {
  }
  EXPECT_EQ(std::vector<BYTE>(64, 0x5A), dst);
}

}  // namespace
