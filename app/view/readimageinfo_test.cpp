#include "app/view/readimageinfo.h"

#include <gtest/gtest.h>

namespace readimageinfo_test {

TEST(ReadImagePreview, PixelsShowTheConversionToCome) {
  constexpr int32_t kCut = CReadImageInfo::CONVERT_THRESHOLD, kTone = CReadImageInfo::CONVERT_TONE;
  struct Case {
    const char *what;
    uint32_t pixel;
    int32_t mode, threshold, white;
    uint32_t shown;
  } cases[] = {
      {"cut: dark enough is opaque black", 0xFF808080u, kCut, 127, 1, 0xFF000000u},
      {"cut: lighter is white, clear", 0xFF818181u, kCut, 127, 1, 0x00FFFFFFu},
      {"cut: lighter is white, opaque", 0xFF818181u, kCut, 127, 0, 0xFFFFFFFFu},
      {"cut: alpha under the threshold is clear", 0x7E000000u, kCut, 127, 0, 0x00FFFFFFu},
      {"cut at 0: alpha 0 is still clear", 0x00000000u, kCut, 0, 0, 0x00FFFFFFu},
      {"cut at 0: any alpha passes", 0x01000000u, kCut, 0, 0, 0xFF000000u},
      {"ink: grey becomes black of its darkness", 0xFF404040u, kTone, 127, 1, 0xBF000000u},
      {"ink: white is clear", 0xFFFFFFFFu, kTone, 127, 1, 0x00FFFFFFu},
      {"grey: blue weighs least", 0x80FF0000u, kTone, 127, 0, 0x801D1D1Du},
      {"grey: green weighs most", 0xFF00FF00u, kTone, 127, 0, 0xFF959595u},
      {"grey: clear stays clear white", 0x00123456u, kTone, 127, 0, 0x00FFFFFFu},
  };
  for (const Case &c : cases)
    EXPECT_EQ(CReadImageInfo::MapPreviewPixel(c.pixel, c.mode, c.threshold, c.white), c.shown) << c.what;
}

}  // namespace readimageinfo_test
