/*
 * Does the page pane's arithmetic without any window: a table of standard sizes and the match
 * against it, the checks that turn entered numbers into a QVPageInfo, and the limit for the memory
 * question. CheckPageInput works on a copy and assigns it back as its last step, so a refusal
 * leaves the caller's page as it was. Its checks run in a fixed order, which decides the reason
 * reported when several things are wrong.
 */
#include "app/dialogs/pageinputcheck.h"

#include <utility>

namespace {

constexpr int kMinPixels = 256;
constexpr double kMinSideMm = 30, kMaxSideMm = 420;

// The position is the preset's number, so A4 is 4, and the last entry must stay the one without a
// size.
const PAGEPRESET kPresets[PAGEPRESET_COUNT] = {
    {"B4", 0, 257, 364, 4}, {"B5", 0, 182, 257, 5}, {"B6", 0, 128, 182, 6}, {"A3", 0, 297, 420, 8},
    {"A4", 0, 210, 297, 1}, {"A5", 0, 148, 210, 2}, {"A6", 0, 105, 148, 3}, {nullptr, 10035, 100, 148, 7},
    {nullptr, 10036, 0, 0, 0},
};

// The length is rebuilt with the entered resolution, so a length held in pixels converts by it:
// 600 pixels at 600 dpi are 2.54 cm.
double cm(const UCLength &l, double dpi) { return UCLength(l.GetData(), l.GetUnit(), dpi).GetAs(1); }

}  // namespace

// An index outside the table gives the last entry.
const PAGEPRESET &PagePreset(int index) {
  return kPresets[index >= 0 && index < PAGEPRESET_COUNT ? index : PAGEPRESET_OTHER];
}

int PresetResolution(int entered, int valid) {
  if (!valid || entered < 72 || entered > 1200) return 72;
  // Cannot pass the upper bound, as 1200 is even: 1199 becomes 1200.
  return entered % 2 ? entered + 1 : entered;
}

int MatchPagePreset(const UCLength &width, const UCLength &height, int resolution) {
  // Stops before the entry without a size. Width and height are not swapped, so a page lying on
  // its side finds no preset.
  for (int i = 0; i < PAGEPRESET_OTHER; ++i)
    if (QVPageInfo::IsEqualLength(UCLength(kPresets[i].widthMm, 2), width, resolution, 1.0) &&
        QVPageInfo::IsEqualLength(UCLength(kPresets[i].heightMm, 2), height, resolution, 1.0))
      return i;
  return PAGEPRESET_OTHER;
}

int CheckPageInput(const PAGEINPUTVALUES &v, QVPageInfo &page, PAGEINPUTREFUSAL &why) {
  why = PAGEINPUTREFUSAL{};
  auto refuse = [&why](uint32_t alert) {
    why.alertId = alert;
    return 0;
  };
  const double dpi = v.resolution;
  // Refused without an alert, but with the next even value for the field: 351 gives 352.
  if (v.resolution % 2) {
    why.field = PAGEINPUT_RESOLUTION;
    why.resolution = v.resolution + 1;
    return 0;
  }
  QVPageInfo copy = page;
  copy.ModifyPageMode(QVPAGEMODE_BITS_MASK, v.colour ? QVPAGEMODE_BITS_32 : QVPAGEMODE_BITS_2);
  copy.SetBaseResolution(dpi);
  // A corrected side still counts when it lies within the page limits.
  for (const auto &[length, valid] : {std::pair{v.width, v.widthValid}, std::pair{v.height, v.heightValid}}) {
    // The tiny allowance keeps a conversion error from refusing exactly 30 or 420 mm.
    const double mm = cm(length, dpi) * 10;
    if (!valid && (mm < kMinSideMm - 1e-9 || mm > kMaxSideMm + 1e-9)) return 0;
  }
  const PageInputField sides[] = {PAGEINPUT_WIDTH, PAGEINPUT_HEIGHT};
  const UCLength *lengths[] = {&v.width, &v.height};
  for (int i = 0; i < 2; ++i) {
    // 30 mm is about 85 pixels at 72 dpi and is refused, but about 709 at 600 dpi.
    if (UCLength(lengths[i]->GetData(), lengths[i]->GetUnit(), dpi).GetAsPixel(dpi) >= kMinPixels) continue;
    why.alertId = QVALERT_PAGE_TOO_FEW_PIXELS;
    why.field = sides[i];
    why.length = UCLength(kMinPixels, 0, dpi);
    return 0;
  }
  copy.SetPageSize(v.width, v.height);
  copy.EnableDimension(v.cropMarks);
  if (!v.cropMarks) {
    copy.SetAlignPageSize();
  } else {
    const double w = cm(v.width, dpi), h = cm(v.height, dpi), bleed = cm(v.bleed, dpi);
    const double fw = cm(v.finishWidth, dpi), fh = cm(v.finishHeight, dpi);
    copy.SetTombowWidth(v.finishWidth);
    copy.SetTombowHeight(v.finishHeight);
    copy.SetTombowDitch(v.bleed);
    // The bleed is taken off once per direction: a 257 mm page with 5 mm bleed holds a finish of
    // up to 252.
    if (w - bleed < fw || h - bleed < fh) return refuse(QVALERT_PAGE_FINISH_LARGER_THAN_PAGE);
    if (!v.byMargins) {
      copy.ModifyPageMode(QVPAGEMODE_EDGE_BY_SIZE | QVPAGEMODE_EDGE_BY_MARGIN, QVPAGEMODE_EDGE_BY_SIZE);
      const double ew = cm(v.frameWidth, dpi), eh = cm(v.frameHeight, dpi);
      if (fw < ew || fh < eh) return refuse(QVALERT_PAGE_FINISH_SMALLER_THAN_FRAME);
      // Both rectangles are centred on the page and just the frame is shifted. On a 257 mm page a
      // 210 finish runs from 23.5 to 233.5; a 180 frame shifted by 16 ends at 234.5 and is
      // refused.
      const double finishLeft = w / 2 - fw / 2, frameLeft = w / 2 - ew / 2 + cm(v.offsetX, dpi);
      const double finishTop = h / 2 - fh / 2, frameTop = h / 2 - eh / 2 + cm(v.offsetY, dpi);
      if (frameLeft < finishLeft || frameLeft + ew > finishLeft + fw || frameTop < finishTop ||
          frameTop + eh > finishTop + fh) return refuse(QVALERT_PAGE_FRAME_OUTSIDE);
      copy.SetEdgeWidth(v.frameWidth);
      copy.SetEdgeHeight(v.frameHeight);
      copy.SetEdgeOffsetX(v.offsetX);
      copy.SetEdgeOffsetY(v.offsetY);
    } else {
      copy.ModifyPageMode(QVPAGEMODE_EDGE_BY_SIZE | QVPAGEMODE_EDGE_BY_MARGIN, QVPAGEMODE_EDGE_BY_MARGIN);
      const double head = cm(v.head, dpi), tail = cm(v.tail, dpi), inner = cm(v.inner, dpi), outer = cm(v.outer, dpi);
      if (head < 0 || tail < 0 || inner < 0 || outer < 0) return refuse(QVALERT_PAGE_FRAME_OUTSIDE);
      // Margins that use up the whole finish are refused too: 148.5 + 148.5 of 297 leaves a frame
      // of no height.
      if (head + tail >= fh || inner + outer >= fw) return refuse(QVALERT_PAGE_NO_FRAME_LEFT);
      copy.SetHeadMargin(v.head);
      copy.SetTailMargin(v.tail);
      copy.SetInnerMargin(v.inner);
      copy.SetOuterMargin(v.outer);
    }
  }
  copy.SetUnit(v.unit);
  page = copy;
  return 1;
}

int NewPageNeedsMemoryQuestion(const QVPageInfo &page, uint64_t physicalMemory) {
  if (page.GetBaseResolution() < 1200) return 0;
  QVPageInfo single = page;
  // A spread is measured as one page.
  single.SetStructure(1, 1);
  // Widened before multiplying: 60000 x 45000 pixels need 5.4 billion bytes, beyond 32 bits.
  const uint64_t bytes = static_cast<uint64_t>(single.GetWidthAsPixel()) * 4 * static_cast<uint64_t>(single.GetHeightAsPixel()) / 2;
  return bytes >= physicalMemory;
}
