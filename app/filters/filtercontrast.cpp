/*
 * Holds the one-step pass that table filters share, the contrast and brightness filter built on
 * it, and the histogram analysis that suggests settings for that filter. A pass goes Begin, Step
 * with Advance, then End, with the destination being the layer's own image and the source the
 * untouched pixels. The automatic settings come from a separate path: AutoAdjust picks an image,
 * BuildBrightnessHistogram counts it, FindHistogramRange finds the range worth stretching, and
 * ComputeAutoContrast turns that range into two numbers.
 */
#include "app/filters/filtercontrast.h"

#include <algorithm>
#include <vector>

#include "app/filters/layerfilterapply.h"
#include "app/view/pageview.h"
#include "app/view/readimageinfo.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreencache.h"
#include "common/resource/ucstringresource.h"
#include "common/string/ucstring.h"
#include "common/thread/ucabort.h"
#include "core/layers/qvlayer.h"
#include "platform/ulw/ulmath.h"

namespace {
constexpr int kTitle = 5359;
constexpr int kNoLayer = CFilterTablePass::kNoLayer;

// Integer brightness with weights 1, 4 and 2 over 7, so white stays exactly 255 and black 0.
inline int lum(int r, int g, int b) { return (r + 4 * g + 2 * b) / 7; }
}  // namespace

UCVOffscreen *CFilterTablePass::Destination(const CFilterSmartDraw &filter) {
  QVLayer *layer = filter.GetCurrentLayer();
  return layer ? layer->GetOffscreenImage() : nullptr;
}

UCVOffscreen *CFilterTablePass::Source(CFilterSmartDraw &filter) {
  // The copy is made once, on the first call, which Begin makes before a step has written to the
  // layer. Later calls keep it, so a repeated preview starts from the original pixels and not from
  // the last result.
  if (filter.usePrivateCopy && !filter.privateCopy)
    if (UCVOffscreen *d = Destination(filter)) filter.privateCopy = d->CreateAndCopyAll();
  return filter.GetBackupImage();
}

int CFilterTablePass::Begin(CFilterSmartDraw &filter, int captionId) {
  UCVOffscreen *destination = Destination(filter), *source = Source(filter);
  // Leaves before anything is locked or the progress display is created.
  if (!destination || !source) return kNoLayer;
  destinationLock.Lock(destination, 1);
  sourceLock.Lock(source, 0);
  stepTotal = 1;
  stepCount = 0;
  UCString caption;
  ucGetStringResource()->LoadStringA(caption, captionId);
  caption += "...";
  progress.Create(stepTotal, caption.GetStr());
  return FILTER_DONE;
}

int CFilterTablePass::Advance() {
  progress.Step();
  ++stepCount;
  // Begin sets the total to 1, so the first call already returns FILTER_DONE.
  return stepCount < stepTotal ? FILTER_MORE : FILTER_DONE;
}

// Called by Finish and again by the destructors, so it also runs when nothing is locked any more
// or Begin never got that far.
void CFilterTablePass::End() {
  destinationLock.Unlock();
  sourceLock.Unlock();
  spareLock.Unlock();
  progress.Destroy();
}

// Inside a destructor the virtual call resolves to this class's own Finish, never to an override
// in a derived class.
CFilterContrast::~CFilterContrast() { Finish(); }

int CFilterContrast::Start() { return pass.Begin(*this, kTitle); }

int CFilterContrast::Step(int checkAbort) {
  if (checkAbort && UCAbort(0).CheckAbort()) return FILTER_ABORTED;
  UCVOffscreen *destination = CFilterTablePass::Destination(*this), *source = CFilterTablePass::Source(*this);
  if (!destination || !source) return kNoLayer;
  CLayerFilterApply apply(1);
  apply.pageView = pageView;
  apply.layer = GetCurrentLayer();
  apply.filterData.Init();
  apply.filterData.toneTable.Create(1);
  apply.filterData.contrast = contrast;
  apply.filterData.brightness = brightness;
  UCLookUpTable table;
  apply.MakeLookUpTable(table);
  // Tables map densities; one- and two-bit layers hold none to map.
  if (destination->GetBitCount() >= 8)
    apply.ApplyLookUpTable(destination, 0, 0, destination->GetWidth(), destination->GetHeight(), source, 0, 0, table, 0);
  return pass.Advance();
}

int CFilterContrast::Finish() {
  pass.End();
  return 0;
}

void CFilterContrast::RecordUndo() {
  RecordLayerUndo(kTitle);
  // The kept result is what a later pass starts from.
  if (privateCopy) {
    pass.ReleaseSource();
    UCVOffscreen::DeleteOffscreen(privateCopy);
    privateCopy = nullptr;
  }
}

// Only reports the suggested values; the filter's own contrast and brightness stay as they are. A
// return of 0 means there was no document or image, and the outputs are then left unwritten.
int CFilterContrast::AutoAdjust(int *contrastOut, int *brightnessOut) {
  CPageDocHandler *handler = GetDocHandler();
  if (!handler) return 0;
  CReadImageInfo *info = handler->GetReadImageInfo();
  UCVOffscreen *image = info ? info->sourceImage : nullptr;
  // The source image of the read info comes first; the layer backup stands in when there is none.
  if (!image) {
    UCVOffscreenBackup *backup = handler->GetLayerBackup()->GetImage();
    image = backup ? backup->GetThisOffscreen() : nullptr;
  }
  if (!image) return 0;
  return CLayerFilterApply::ComputeAutoContrast(image, 0, 0, image->GetWidth(), image->GetHeight(), contrastOut,
                                                brightnessOut);
}

void BuildBrightnessHistogram(UCVOffscreen *image, uint32_t counts[256], int x, int y, int width, int height,
                              HISTOGRAM_BINS bins) {
  // Cleared before the checks, so a missing image, an unsupported depth or an area outside the
  // image yields all zeros and not old counts.
  std::fill(counts, counts + 256, 0u);
  if (!image) return;
  const int bits = image->GetBitCount();
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return;
  const UCRect limit = UCRect(x, y, x + width, y + height) & image->GetRect();
  if (limit.IsRectEmpty()) return;
  // Bins of densities; the brightness form turns them round.
  const int flip = bins == HISTOGRAM_BRIGHTNESS ? 255 : 0;
  auto bin = [flip](int d) -> int { return flip ? 255 - d : d; };
  UCVOffscreenAutoLock lock(image, 0);
  UCTArray<tagRECT> pieces;
  image->GetBlockArea(limit, pieces, 1);
  for (int b = 0; b < pieces.GetSize(); ++b) {
    const UCRect r(pieces[b]);
    // A block that does not exist adds nothing to the counts, not even as white, so the sum can be
    // smaller than the area.
    if (r.IsRectEmpty() || !image->GetBlockExist(r.left, r.top)) continue;
    const int n = r.Width();
    for (int row = r.top; row < r.bottom; ++row) {
      int count = 0;
      const unsigned char *p = image->GetSpan(r.left, row, count);
      if (!p) continue;
      switch (bits) {
        case 8:
          for (int i = 0; i < n; ++i) ++counts[bin(p[i])];
          break;
        // Two bytes per pixel: the first decides whether the pixel counts at all, as alpha does
        // for 32 bits, and the second is a brightness, turned into a density here.
        case 16:
          for (int i = 0; i < n; ++i, p += 2)
            if (p[0]) ++counts[bin(255 - p[1])];
          break;
        case 24:
          for (int i = 0; i < n; ++i, p += 3) ++counts[bin(255 - lum(p[2], p[1], p[0]))];
          break;
        default:
          for (int i = 0; i < n; ++i, p += 4)
            if (p[3]) ++counts[bin(255 - lum(p[2], p[1], p[0]))];
          break;
      }
    }
  }
}

int FindHistogramRange(const uint32_t histogram[256], unsigned short *low, unsigned short *high, uint32_t threshold,
                       int *usedRuns, int *usedRange) {
  struct Run {
    int start, end;
  };
  std::vector<Run> runs;
  int first = -1, last = -1, gapCount = 0;
  bool inRun = false, gap = false;
  *usedRuns = 1;
  *usedRange = 1;
  // Collects runs of bins above the threshold, bridging short dips. The low bin that opens a gap
  // is not counted in gapCount, so 31 low bins in a row close a run, while after a shorter dip the
  // same run goes on.
  for (int i = 0; i < 256; ++i) {
    const uint32_t count = histogram[i];
    if (count) {
      if (first < 0) first = i;
      last = i;
    }
    if (gap) {
      if (count > threshold) {
        gap = false;
        continue;
      }
      if (++gapCount == 30) inRun = false;
      continue;
    }
    if (count > threshold) {
      if (inRun)
        runs.back().end = i;
      else
        runs.push_back({i, 255}), inRun = true;
    } else if (inRun) {
      // The end is the first low bin, one past the last high one: high bins 20 to 99 give the run
      // 20..100.
      runs.back().end = i;
      gap = true;
      gapCount = 0;
    }
  }
  const int firstBin = first < 0 ? 255 : first, lastBin = last < 0 ? 0 : last;
  int lo = *low, hi = *high;
  const size_t n = runs.size();
  // A range of 50 or less is too narrow to trust, so all occupied bins are used instead and
  // usedRuns drops to 0. A run 100..140 in a histogram occupied from 10 to 240 becomes 10..240; if
  // the occupied span is narrow as well, usedRange drops to 0 too.
  auto narrowFallBack = [&]() -> bool {
    if (hi - lo > 50) return false;
    lo = firstBin;
    hi = lastBin;
    *usedRuns = 0;
    if (hi - lo <= 50) *usedRange = 0;
    return true;
  };
  if (n == 0) {
    lo = firstBin;
    hi = lastBin;
  } else if (n == 1) {
    lo = runs[0].start;
    hi = runs[0].end;
    if (narrowFallBack()) {
      *low = static_cast<unsigned short>(lo), *high = static_cast<unsigned short>(hi);
      return 1;
    }
  } else if (n == 2) {
    // A run narrower than 10 is ignored when the other is wider: 5..8 and 60..200 give 60..200.
    // When both or neither reach 10, the range spans the two.
    const bool firstCounts = runs[0].end - runs[0].start >= 10, secondCounts = runs[1].end - runs[1].start >= 10;
    if (firstCounts == secondCounts)
      lo = runs[0].start, hi = runs[1].end;
    else if (firstCounts)
      lo = runs[0].start, hi = runs[0].end;
    else
      lo = runs[1].start, hi = runs[1].end;
    if (hi - lo <= 50) {
      lo = runs[0].start;
      hi = runs[1].end;
      *usedRuns = 0;
      if (hi - lo <= 50) *usedRange = 0;
      *low = static_cast<unsigned short>(lo), *high = static_cast<unsigned short>(hi);
      return 1;
    }
  } else {
    if (std::abs(runs[0].end - runs[1].start) > 30) lo = runs[0].start;
    hi = runs[n - 1].end;
  }
  if (lo == 0 && hi == 1) hi = 255;
  *low = static_cast<unsigned short>(lo), *high = static_cast<unsigned short>(hi);
  return 1;
}

int CLayerFilterApply::ComputeAutoContrast(UCVOffscreen *image, int x, int y, int width, int height, int *contrastOut,
                                           int *brightnessOut) {
  uint32_t histogram[256] = {};
  BuildBrightnessHistogram(image, histogram, x, y, width, height, HISTOGRAM_BRIGHTNESS);
  // The product is taken in double because a large width times height would overflow an int. An
  // area of 2000 by 3000 gives 600; below 20000 pixels all three thresholds truncate to 0.
  const int base = static_cast<int>(double(width) * double(height) * 0.0001);
  unsigned short low = 0, high = 255;
  int usedRuns = 1, usedRange = 1;
  for (const double factor : {0.9, 0.7, 0.5}) {
    if (!FindHistogramRange(histogram, &low, &high, static_cast<uint32_t>(factor * base), &usedRuns, &usedRange))
      return 0;
    // usedRuns of 0 means the range fell back to a wider one, so the search is repeated with a
    // lower threshold, at most three times in all.
    if (usedRuns == 1) break;
  }
  int lo = low, hi = high;
  // Even the occupied bins were too narrow; the full range makes both results 0, which means no
  // adjustment.
  if (usedRange == 0) lo = 0, hi = 255;
  // A range 100..185 gives c = (100 - 185 + 255) / 2 = 85, m = 255 / 85 = 3 and b = 3 * (100 - 85)
  // = 45. The divisor is 255 less an even number, so it is odd and cannot be zero. Both m and b
  // use c before it is limited to 100.
  const int c = (lo - hi + 255) / 2;
  const double m = 255.0 / (255 - 2 * c);
  const int b = ulDouble2Int(m * (lo - c));
  *contrastOut = std::clamp(c, -100, 100);
  *brightnessOut = std::clamp(b, -100, 100);
  return 1;
}
