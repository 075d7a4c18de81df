/*
 * Checks the fill on two levels: FillBlocks on small images of chosen depths, and Fill on a page
 * with a real selection. Pixels are set and read as native values of the image's depth, so the
 * expected numbers are what the image stores. Images or pages are built anew for each case, which
 * keeps one result from leaking into the next.
 */
#include "app/tools/fillinselectarea.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/tools/testsupport/filltest.h"

namespace fillinselectarea_test {

using namespace filltest;

TEST(FillBlocks, CombinesByDepthCoverageAndCondition) {
  // Two rows worked through: "32 erase half" has wc = 0 and wp = 255 * 127, so alpha ends at 127,
  // or 0x7F. "32 keeps alpha, weighted" mixes red 255 into black at coverage 128, giving 0x80,
  // while alpha stays 0xFF.
  struct Case {
    const char *name;
    int targetBits, maskBits;
    uint32_t maskValue;
    int64_t before;  // native, or -1 to leave the target without memory
    uint32_t colour;
    int condition;
    UCPoint offset;
    int64_t after;
  } cases[] = {
      {"8 under coverage 128", 8, 8, 128, 0, 0xFF000000u, 0, {}, 128},
      {"8 under coverage 255", 8, 8, 255, 7, 0xC8000000u, 0, {}, 200},
      {"8 under coverage 0", 8, 8, 0, 7, 0xFF000000u, 0, {}, 7},
      {"8 under 1-bit mask", 8, 1, 1, 7, 0x40000000u, 0, {}, 0x40},
      {"8 keeps under condition 3", 8, 8, 255, 7, 0xFF000000u, 3, {}, 7},
      {"32 red over alpha 0", 32, 8, 128, 0x00FFFFFF, 0xFF0000FFu, 0, {}, 0x80FF0000},
      {"32 half over opaque blue", 32, 8, 128, 0xFF0000FF, 0xFF0000FFu, 0, {}, 0xFF80007F},
      {"32 coverage 0 over alpha 0", 32, 8, 0, 0x00FFFFFF, 0xFF0000FFu, 0, {}, 0x00FFFFFF},
      {"32 clear colour over alpha 0", 32, 8, 128, 0x00123456, 0x00FFFFFFu, 0, {}, 0x00123456},
      {"32 erase half", 32, 8, 128, 0xFF000000, 0x00FFFFFFu, 0, {}, 0x7F000000},
      {"32 1-bit mask", 32, 1, 1, 0x00FFFFFF, 0x8000FF00u, 0, {}, 0x8000FF00},
      {"32 keeps alpha", 32, 8, 255, 0xC8000000, 0xFF0000FFu, 3, {}, 0xC8FF0000},
      {"32 keeps transparent", 32, 8, 255, 0x00FFFFFF, 0xFF0000FFu, 3, {}, 0x00FFFFFF},
      {"32 keeps alpha, weighted", 32, 8, 128, 0xFF000000, 0xFF0000FFu, 3, {}, 0xFF800000},
      {"32 missing block, condition 3", 32, 8, 255, -1, 0xFF0000FFu, 3, {}, -1},
      {"32 missing block, erase", 32, 8, 255, -1, 0x00FFFFFFu, 0, {}, -1},
      {"1 set", 1, 1, 1, 0, 0xFF000000u, 0, {}, 1},
      {"1 transparent colour clears", 1, 8, 200, 1, 0x00FFFFFFu, 0, {}, 0},
      {"1 under threshold", 1, 8, 100, 0, 0xFF000000u, 0, {}, 0},
      {"2 black", 2, 8, 255, 0, 0xFF000000u, 0, {}, 3},
      {"2 white", 2, 1, 1, 3, 0xFFFFFFFFu, 0, {}, 2},
      {"2 keeps transparent", 2, 1, 1, 0, 0xFF000000u, 3, {}, 0},
      {"2 condition 3 over white", 2, 1, 1, 2, 0xFF000000u, 3, {}, 3},
      {"shifted mask", 8, 8, 255, 0, 0xFF000000u, 0, {300, 5}, 255},
  };
  for (const Case &c : cases) {
    // Wider than the mask, so that the case shifted by 300 still lands inside the target.
    Image target = NewImage(c.targetBits, 600, 300);
    Image mask = NewImage(c.maskBits, 300, 300);
    // Only this 4 x 4 corner selects; the rest of the mask stays as created.
    SetNative(mask.get(), UCRect(0, 0, 4, 4), c.maskValue);
    // For -1 the target is left as created, which is how the missing-block cases are set up.
    if (c.before >= 0) SetNative(target.get(), target->GetRect(), uint32_t(c.before));
    CFillInSelectArea fill;
    fill.FillBlocks(target.get(), mask.get(), c.colour, UCRect(0, 0, 300, 300), c.offset, 0, c.condition);
    // The probe is mask pixel (1, 1), inside the selected corner, carried over by the offset.
    const int x = 1 + c.offset.x, y = 1 + c.offset.y;
    EXPECT_EQ(c.after, Native(target.get(), x, y)) << c.name;
    // Unselected pixels keep their value.
    if (c.before >= 0) {
      // Ten pixels further on corresponds to mask pixel (11, 11), outside the corner.
      EXPECT_EQ(c.before, Native(target.get(), x + 10, y + 10)) << c.name;
    }
  }
}

TEST(FillBlocks, InvertsAndDithers) {
  // 1-bit target under a 1-bit mask, inverted: the bytewise rows and the pixel rows agree.
  Image target = NewImage(1, 64, 8);
  Image mask = NewImage(1, 64, 8);
  SetNative(mask.get(), UCRect(3, 0, 45, 8), 1);
  SetNative(target.get(), target->GetRect(), 0);
  CFillInSelectArea inverted;
  // The invert flag belongs to Fill; an inverted mask shows the same rows.
  Image negative = NewImage(1, 64, 8);
  SetNative(negative.get(), negative->GetRect(), 1);
  SetNative(negative.get(), UCRect(3, 0, 45, 8), 0);
  // Both images start at bit 0 and nothing is dithered, so whole bytes are combined. The edges at
  // 3 and 45 fall inside bytes: mask byte 0 is 0xE0 and byte 5 is 0x07, which shows that bits next
  // to an edge are not disturbed.
  inverted.FillBlocks(target.get(), negative.get(), 0xFF000000u, UCRect(0, 0, 64, 8), UCPoint(), 0, 0);
  for (int x = 0; x < 64; ++x) EXPECT_EQ(x < 3 || x >= 45 ? 1 : 0, Native(target.get(), x, 2)) << x;

  // Dithering writes only part of a 16 x 16 square; the same colour without it writes all.
  for (int dither : {1, 0}) {
    Image thin = NewImage(1, 16, 16);
    Image all = NewImage(8, 16, 16);
    SetNative(all.get(), all->GetRect(), 255);
    CFillInSelectArea fill;
    // Alpha is 0x80, or 128, so the dithered run has a middle level to thin by; at 255 FillBlocks
    // would switch dithering off.
    fill.FillBlocks(thin.get(), all.get(), 0x80000000u, thin->GetRect(), UCPoint(), dither, 0);
    int set = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) set += Native(thin.get(), x, y) == 1;
    if (dither) {
      // The bounds are a quarter and three quarters of the 256 pixels, wide enough not to depend
      // on the exact pattern.
      EXPECT_TRUE(set > 64 && set < 192) << set;
    } else {
      EXPECT_EQ(set, 256) << "alpha 128 is opaque to a 1-bit image without dithering";
    }
  }
}

TEST(FillInSelectArea, AnswersBySelectionState) {
  enum Selection { kNone, kWhole, kRect };
  struct Case {
    Selection selection;
    int invert;
    int answer;
    int insideAfter, outsideAfter;  // a pixel inside the rectangle and one outside
  } cases[] = {
      {kNone, 1, 0, 255, 255}, {kNone, 0, 0, 255, 255},  {kWhole, 1, 1, 255, 255},
      {kWhole, 0, 1, 0, 0},    {kRect, 1, 1, 255, 0},    {kRect, 0, 1, 0, 255},
  };
  for (const Case &c : cases) {
    InkPage page;
    // Starts fully opaque, so a pixel reads 0 afterwards only if the fill erased it.
    page.image->RectFill(page.image->GetRect(), 0, 0xFF000000u);
    if (c.selection == kWhole) page.area->SelectAll(nullptr);
    // The rectangle holds the probe (55, 70) and leaves out (5, 7).
    if (c.selection == kRect) page.area->SelectRect(nullptr, UCRect(50, 60, 60, 80), SELECT_NEW, 0, 0);
    UCRect changed;
    CFillInSelectArea fill;
    // No selection answers 0, while an inverted whole selection answers 1 although it changes
    // nothing: the answer does not tell whether pixels changed.
    EXPECT_EQ(c.answer, fill.Fill(page.ink, page.area, page.clear, 0, c.invert, changed, 0))
        << c.selection << " " << c.invert;
    EXPECT_EQ(c.insideAfter, Native(page.image, 55, 70)) << c.selection << " " << c.invert;
    EXPECT_EQ(c.outsideAfter, Native(page.image, 5, 7)) << c.selection << " " << c.invert;
    if (c.selection == kRect && c.invert) {
      // The inner rectangle and the four bands together make up the whole image, although the
      // inside was not painted.
      EXPECT_EQ(changed, page.image->GetRect());
      // The bottom band covers the lower blocks whole; the upper right one is cut by three bands.
      EXPECT_EQ(page.Blocks(), 2);
    }
  }
}

TEST(FillInSelectArea, ShapedSelectionsFillByCoverageAndEraseWithoutNewBlocks) {
  {
    // Erasing outside a shape on a sparse image: the far block goes, the missing ones stay missing.
    InkPage page;
    page.image->RectFill(UCRect(10, 10, 40, 40), 0, 0xFF000000u);
    page.image->RectFill(UCRect(260, 260, 280, 280), 0, 0xFF000000u);
    page.area->SelectEllipse(nullptr, UCRect(5, 5, 60, 60), SELECT_NEW, 0, 0);
    // Stops here unless the selection is a shape, because the rectangle and whole states would
    // take Fill's shortcuts and leave the mask untested.
    ASSERT_EQ(page.area->GetState(), uint32_t(SELECTAREA_SHAPE));
    UCRect changed;
    CFillInSelectArea fill;
    EXPECT_EQ(1, fill.Fill(page.ink, page.area, page.clear, 0, 1, changed, 0));
    EXPECT_EQ(page.Blocks(), 1);
    EXPECT_EQ(255, Native(page.image, 30, 30));
    // The ellipse has its centre at 32.5 and a radius of 27.5. Pixel (11, 11) lies about 29.7 from
    // the centre, so it is inside the bounding box but outside the curve, where only the mask can
    // decide.
    EXPECT_EQ(0, Native(page.image, 11, 11)) << "outside the ellipse's curve";
  }
  {
    // Inverting over a shape whose image misses a block inside its bounds fills that block whole.
    InkPage page;
    page.area->SelectEllipse(nullptr, UCRect(5, 5, 60, 60), SELECT_NEW, 0, 0);
    // Stretches the bounds to 290 in both directions, so they take in the area around (280, 10)
    // that neither part selects.
    page.area->SelectRect(nullptr, UCRect(270, 270, 290, 290), SELECT_ADD, 0, 0);
    UCRect changed;
    CFillInSelectArea fill;
    EXPECT_EQ(1, fill.Fill(page.ink, page.area, 0xFF000000u, 0, 1, changed, 0));
    EXPECT_EQ(255, Native(page.image, 280, 10)) << "the mask block without memory";
    EXPECT_EQ(0, Native(page.image, 30, 30)) << "selected";
    EXPECT_EQ(0, Native(page.image, 280, 280)) << "selected";
    EXPECT_EQ(255, Native(page.image, 295, 395)) << "below the bounds";
  }
  {
    // A soft shape writes partial coverage: some pixel lies strictly between blank and full.
    InkPage page;
    page.area->SelectEllipse(nullptr, UCRect(5, 5, 60, 60), SELECT_NEW, 1, 0);
    UCRect changed;
    CFillInSelectArea fill;
    EXPECT_EQ(1, fill.Fill(page.ink, page.area, 0xFF000000u, 0, 0, changed, 0));
    int partial = 0;
    for (int x = 0; x < 40; ++x) {
      // Row 32 runs through the middle of the ellipse and crosses its left edge near x = 5, where
      // soft coverage is expected.
      const int64_t v = Native(page.image, x, 32);
      partial += v > 0 && v < 255;
    }
    EXPECT_GT(partial, 0);
    // With toneMask set, Fill refuses a layer of another kind before it touches the image.
    EXPECT_EQ(0, fill.Fill(page.ink, page.area, 0xFF000000u, 0, 0, changed, 1)) << "not a tone layer";
  }
}

}  // namespace fillinselectarea_test
