/*
 * Blurs an image with a Gaussian in two passes, first along rows into an intermediate image and
 * then along columns into the destination, where the selection mask is applied. The work is cut
 * into bands of 16 rows or columns: readBand copies a band into a buffer, convolve runs over its
 * lines, and writeBand stores the result. Start prepares the kernel, bounds, locks and work
 * images, Step handles one band per call, and Finish releases them. BlurImage runs the same two
 * passes in a single call. Layers of 1 and 2 bits are blurred as 8- and 16-bit copies and
 * converted back at the end.
 */
#include "app/filters/filtergaussblur.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/filters/filterraster.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "common/memory/uctarray.h"
#include "common/resource/ucstringresource.h"
#include "common/string/ucstring.h"
#include "common/thread/ucabort.h"
#include "core/layers/qvlayer.h"

namespace {
constexpr int kTitle = 5369;
constexpr int kNoLayer = 3;
// Rows or columns handled per step; it also sets how often an abort can be noticed.
constexpr int kBand = 16;
constexpr int kBlock = UCVOffscreen::kBlockSize;

// Gives 0 for 1- and 2-bit images, so it needs a depth that blurrable accepts.
inline int bytesOf(const UCVOffscreen *image) { return image->GetBitCount() / 8; }
inline bool blurrable(const UCVOffscreen *image) {
  const int bits = image->GetBitCount();
  return bits == 8 || bits == 16 || bits == 32;
}

// Pixels equal for a run: every byte, or both without alpha.
template <int bpp>
inline bool same(const unsigned char *a, const unsigned char *b) {
  if constexpr (bpp == 2) {
    if (!a[0] && !b[0]) return true;
  } else if constexpr (bpp == 4) {
    if (!a[3] && !b[3]) return true;
  }
  return std::memcmp(a, b, bpp) == 0;
}

// One output pixel as the weighted mean of the taps within R. At the ends of the line the window
// is cut and the sum divided by the weights that remain, so edges do not fade toward zero.
template <int bpp>
void computePixel(const unsigned char *in, unsigned char *out, int step, int i, int count, const int32_t *w, int R,
                  uint32_t fullTotal) {
  // With i = 2, R = 5 and count = 100 the taps run from -2 to 5.
  const int from = std::max(-R, -i), to = std::min(R, count - 1 - i);
  if constexpr (bpp == 1) {
    // The whole window inside the line: taps in pairs, the weights' sum known.
    if (from == -R && to == R) {
      const unsigned char *c = in + i * step;
      uint32_t sum = uint32_t(w[0]) * c[0];
      for (int k = 1, off = step; k <= R; ++k, off += step) sum += uint32_t(w[k]) * (uint32_t(c[-off]) + c[off]);
      out[i * step] = static_cast<unsigned char>(sum / fullTotal);
      return;
    }
  }
  // The sums fit 32 bits because MakeKernel limits R to 60: at most 121 taps of 65535 times 255 is
  // about 2.02 billion.
  uint32_t total = 0, sum[3] = {0, 0, 0}, inked = 0, alpha = 0;
  const unsigned char *p = in + (i + from) * step;
  for (int k = from; k <= to; ++k, p += step) {
    const uint32_t weight = uint32_t(w[k < 0 ? -k : k]);
    total += weight;
    if constexpr (bpp == 1) {
      sum[0] += weight * p[0];
    } else if constexpr (bpp == 2) {
      alpha += weight * p[0];
      // Clear taps lower the alpha but have no say in the tone. Of two equally weighted taps,
      // opaque black and a clear one, the result is alpha 127 with brightness 0, not a grey.
      if (p[0]) inked += weight, sum[0] += weight * p[1];
    } else {
      alpha += weight * p[3];
      if (p[3]) inked += weight, sum[0] += weight * p[0], sum[1] += weight * p[1], sum[2] += weight * p[2];
    }
  }
  unsigned char *o = out + i * step;
  if constexpr (bpp == 1) {
    o[0] = static_cast<unsigned char>(sum[0] / total);
  } else if constexpr (bpp == 2) {
    o[0] = static_cast<unsigned char>(alpha / total);
    o[1] = inked ? static_cast<unsigned char>(sum[0] / inked) : 255;
  } else {
    o[3] = static_cast<unsigned char>(alpha / total);
    for (int c = 0; c < 3; ++c) o[c] = inked ? static_cast<unsigned char>(sum[c] / inked) : 255;
  }
}

// One line of count pixels step bytes apart; runs longer than R are copied rather than computed.
template <int bpp>
void convolveLine(const unsigned char *in, unsigned char *out, int step, int count, const int32_t *w, int R) {
  if (count <= 0) return;
  auto copy = [&](int i) { std::memcpy(out + i * step, in + i * step, bpp); };
  uint32_t fullTotal = uint32_t(w[0]);
  for (int k = 1; k <= R; ++k) fullTotal += 2 * uint32_t(w[k]);
  // The scan switches between copying and computing. Inside a long even run the mean equals the
  // pixel itself, so copying saves the work.
  copy(0);
  bool copying = true;
  int anchor = 0, counter = 0;
  for (int i = 1; i < count;) {
    const bool equal = same<bpp>(in + i * step, in + (i - 1) * step);
    if (copying) {
      if (equal) {
        copy(i++);
        continue;
      }
      // The copied pixels within R of a change saw it; compute them again.
      copying = false;
      counter = -1;
      // Steps back to the first pixel whose window reaches the change, but not before anchor,
      // since what lies ahead of it was computed already. With R = 3 and a change at 20, computing
      // resumes at 17.
      i = std::max({i - R, anchor, 1});
      continue;
    }
    if (!equal) {
      // Counts the equal pixels since the last change. With R = 3 and a change at 20, pixels 20 to
      // 24 are computed and copying starts at 25, whose window no longer reaches the change.
      counter = 0;
    } else if (counter > R) {
      copying = true;
      anchor = i;
      counter = 1;
      copy(i++);
      continue;
    } else {
      ++counter;
    }
    computePixel<bpp>(in, out, step, i, count, w, R, fullTotal);
    ++i;
  }
}

void convolve(int bpp, const unsigned char *in, unsigned char *out, int step, int count, const int32_t *w, int R) {
  // The default case takes four bytes per pixel, so 24-bit images must be turned away earlier, as
  // BlurBand does.
  switch (bpp) {
    case 1: convolveLine<1>(in, out, step, count, w, R); break;
    case 2: convolveLine<2>(in, out, step, count, w, R); break;
    default: convolveLine<4>(in, out, step, count, w, R);
  }
}

// The band's pixels, one buffer row per image row; missing blocks give the depth's empty pixel.
void readBand(UCVOffscreen *image, const UCRect &band, unsigned char *buffer) {
  const int bpp = bytesOf(image), stride = band.Width() * bpp;
  // A missing block has to read as empty paper: density 0 at 8 bits, alpha 0 with brightness 255
  // at 16, the image's clear colour at 32.
  unsigned char empty[4] = {0, 0, 0, 0};
  if (bpp == 2) empty[1] = 255;
  if (bpp == 4) {
    uint32_t clear = 0;
    image->GetClearColor(&clear);
    std::memcpy(empty, &clear, 4);
  }
  UCTArray<tagRECT> pieces;
  image->GetBlockArea(band, pieces, 1);
  for (int b = 0; b < pieces.GetSize(); ++b) {
    const UCRect r(pieces[b]);
    const bool present = image->GetBlockExist(r.left, r.top) != 0;
    for (int y = r.top; y < r.bottom; ++y) {
      unsigned char *to = buffer + (y - band.top) * stride + (r.left - band.left) * bpp;
      const unsigned char *from = nullptr;
      if (present) {
        image->MoveCursor(r.left, y);
        from = image->GetCurrentAddress();
      }
      if (from)
        std::memcpy(to, from, size_t(r.Width() * bpp));
      else
        for (int x = 0; x < r.Width(); ++x) std::memcpy(to + x * bpp, empty, size_t(bpp));
    }
  }
}

// The blurred band into the image; a mask chooses (1 bit) or weighs (8 bits) per pixel.
void writeBand(UCVOffscreen *image, const UCRect &band, const unsigned char *buffer, UCVOffscreen *mask) {
  const int bpp = bytesOf(image), stride = band.Width() * bpp;
  const int maskBits = mask ? mask->GetBitCount() : 0;
  // A mask of another depth means nothing is written.
  if (mask && maskBits != 1 && maskBits != 8) return;
  // The table must have been set up by InitProductDiv255, which Start and BlurImage call first.
  // Coverage 0 and 255 are handled apart, so the index stays within -64770 to 64770; it can be
  // negative.
  const int32_t *div255 = ProductDiv255Table();
  uint32_t clear = 0;
  image->GetClearColor(&clear);
  unsigned char clearBytes[4];
  std::memcpy(clearBytes, &clear, 4);
  UCTArray<tagRECT> pieces;
  image->GetBlockArea(band, pieces, 1);
  for (int b = 0; b < pieces.GetSize(); ++b) {
    const UCRect r(pieces[b]);
    // A missing mask block means nothing is selected there.
    if (mask && !mask->GetBlockExist(r.left, r.top)) continue;
    for (int y = r.top; y < r.bottom; ++y) {
      const unsigned char *s = buffer + (y - band.top) * stride + (r.left - band.left) * bpp;
      image->MoveCursor(r.left, y);
      unsigned char *d = image->GetCurrentAddress();
      if (!d) continue;
      if (!mask) {
        std::memcpy(d, s, size_t(r.Width() * bpp));
        continue;
      }
      mask->MoveCursor(r.left, y);
      const unsigned char *m = mask->GetCurrentAddress();
      if (!m) continue;
      // The mask address is that of the byte holding r.left, so its bits are counted from r.left &
      // 7.
      const int bit0 = r.left & 7;
      for (int x = 0; x < r.Width(); ++x, s += bpp, d += bpp) {
        int coverage;
        if (maskBits == 1)
          coverage = (m[(bit0 + x) >> 3] >> (7 - ((bit0 + x) & 7))) & 1 ? 255 : 0;
        else
          coverage = m[x];
        if (!coverage) continue;
        if (coverage == 255) {
          std::memcpy(d, s, size_t(bpp));
          continue;
        }
        // Moves the old value toward the blurred one by coverage / 255: from 100 toward 200 at
        // coverage 128 it gains about 50.
        auto mix = [&](int k) { d[k] = static_cast<unsigned char>(d[k] + div255[(s[k] - d[k]) * coverage]); };
        if (bpp == 1) {
          mix(0);
        } else if (bpp == 2) {
          // Alpha comes first because the new alpha decides about the tone: a pixel that ends up
          // clear gets the empty value instead of a mixed one.
          mix(0);
          if (d[0])
            mix(1);
          else
            d[1] = 255;
        } else {
          mix(3);
          for (int k = 0; k < 3; ++k)
            if (d[3])
              mix(k);
            else
              d[k] = clearBytes[k];
        }
      }
    }
  }
}

// Pixel copies across depths for the work images of 1- and 2-bit layers.
void copyUp(UCVOffscreen *to, UCVOffscreen *from) {
  UCVOffscreenAutoLock a(from, 0), b(to, 1);
  const int bits = from->GetBitCount();
  UCTArray<tagRECT> pieces;
  from->GetBlockArea(from->GetRect(), pieces, 1);
  for (int i = 0; i < pieces.GetSize(); ++i) {
    const UCRect r(pieces[i]);
    // Missing blocks are skipped, which leaves them empty in the newly created copy.
    if (!from->GetBlockExist(r.left, r.top)) continue;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        from->MoveCursor(x, y);
        to->MoveCursor(x, y);
        if (bits == 1)
          to->Set8BitColor(from->Get8BitColor());
        else
          to->Set16BitColor(from->Get16BitColor());
      }
  }
}
}  // namespace

CFilterGaussBlur::CFilterGaussBlur() = default;

CFilterGaussBlur::~CFilterGaussBlur() {
  // The locks, the one on the mask included, must be released before the mask is deleted. The
  // argument 0 drops a converted result instead of writing it to the layer, which may be gone by
  // now.
  ReleaseWork(0);
  if (maskOwned && selectionMask) UCVOffscreen::DeleteOffscreen(selectionMask);
}

// Builds one half of the symmetric kernel. Sigma is chosen so that the weight at distance x has
// fallen to 1/255, which makes the radius x again, cut to a whole number. For x = 10, D is about
// 18.05, the weight at distance 5 about 16400 and at distance 10 it would be 257. For x = 0 the
// centre weight is the only one and the image stays as it is.
void CFilterGaussBlur::MakeKernel(double x) {
  // The limit of 60 also keeps computePixel's 32-bit sums from overflowing.
  x = std::min(x, 60.0);
  const double L = std::log(1.0 / 255.0);
  const double sigma = std::sqrt(-(x * x) / (2.0 * L));
  const double D = (sigma + sigma) * sigma;
  radius = std::clamp(static_cast<int32_t>(std::sqrt(-(D * L))), 0, 60);
  weights.assign(size_t(radius + 1), 0);
  weights[0] = 65535;
  for (int i = 1; i <= radius; ++i) weights[size_t(i)] = static_cast<int32_t>(65535.0 * std::exp(-double(i * i) / D));
}

int CFilterGaussBlur::BlurBand(const UCRect &band, UCVOffscreen *destination, UCVOffscreen *source,
                               UCVOffscreen *mask, int down) {
  if (!blurrable(source) || destination->GetBitCount() != source->GetBitCount()) return 0;
  UCRect r = band;
  // Clips the right and bottom edges alone; left and top must already lie inside the image, as
  // Bounds makes sure.
  r.right = std::min<int>(r.right, source->GetWidth());
  r.bottom = std::min<int>(r.bottom, source->GetHeight());
  if (r.IsRectEmpty()) return 0;
  const int bpp = bytesOf(source), stride = r.Width() * bpp;
  inputBand.resize(size_t(stride * r.Height()));
  outputBand.assign(inputBand.size(), 0);
  readBand(source, r, inputBand.data());
  x0 = 0, y0 = 0, x1 = r.Width(), y1 = r.Height();
  // A row band's lines are its rows, a column band's its columns.
  const int lines = down ? x1 : y1, lineStep = down ? bpp : stride, pixelStep = down ? stride : bpp;
  for (int i = 0; i < lines; ++i)
    convolve(bpp, inputBand.data() + i * lineStep, outputBand.data() + i * lineStep, pixelStep, down ? y1 : x1,
             weights.data(), radius);
  writeBand(destination, r, outputBand.data(), mask);
  return 1;
}

void CFilterGaussBlur::BlurRowBand(const UCRect &band, UCVOffscreen *destination, UCVOffscreen *source,
                                   UCVOffscreen *mask, const UCRect &) {
  BlurBand(band, destination, source, mask, 0);
}

int CFilterGaussBlur::BlurColumnBand(const UCRect &band, UCVOffscreen *destination, UCVOffscreen *source,
                                     UCVOffscreen *mask, const UCRect &work) {
  // A band outside the work area is skipped, and the 0 tells Step that nothing needs redrawing.
  if ((band & work).IsRectEmpty()) return 0;
  return BlurBand(band, destination, source, mask, 1);
}

// Rounds the work area outward to whole bands across and whole blocks along the lines, then clamps
// it to the image. With grow, the row pass covers R more rows above and below, because the column
// pass reads them. For work.top = 100, work.bottom = 200 and R = 10 the rows run from 80 to 224,
// which is 9 bands.
void CFilterGaussBlur::Bounds(const UCRect &work, int width, int height, int grow) {
  const int R = grow ? radius : 0;
  auto clampX = [width](int v) { return std::clamp(v, 0, width); };
  auto clampY = [height](int v) { return std::clamp(v, 0, height); };
  rowTop = clampY((work.top - R) / kBand * kBand);
  rowBottom = clampY((work.bottom + R + kBand - 1) / kBand * kBand);
  rowLeft = clampX((work.left - R) / kBlock * kBlock);
  rowRight = clampX((work.right + R + kBlock - 1) / kBlock * kBlock);
  columnTop = clampY((work.top - R) / kBlock * kBlock);
  columnBottom = clampY((work.bottom + R + kBlock - 1) / kBlock * kBlock);
  columnLeft = clampX(work.left / kBand * kBand);
  columnRight = clampX((work.right + kBand - 1) / kBand * kBand);
  // Clamping can leave a last band of fewer than 16 lines, so the counts are rounded up.
  rowBands = (rowBottom - rowTop + kBand - 1) / kBand;
  columnBands = (columnRight - columnLeft + kBand - 1) / kBand;
}

int CFilterGaussBlur::BlurImage(const UCRect &, UCVOffscreen *destination, UCVOffscreen *source, UCVOffscreen *mask,
                                const UCRect &extent, double radiusPixels) {
  if (!destination || !source) return 0;
  // Declared outside the try block so that the handler can delete it; by then unwinding has
  // released its lock.
  UCVOffscreen *middle = nullptr;
  try {
    UCVOffscreenAutoLock in(source, 0), out(destination, 1), maskIn;
    if (mask) maskIn.Lock(mask, 0);
    InitProductDiv255();
    MakeKernel(radiusPixels);
    // A full copy of the source, so that rows the first pass does not reach still hold their
    // original pixels for the column pass.
    middle = source->CreateAndCopyAll();
    if (!middle) return 0;
    UCVOffscreenAutoLock middleLock(middle, 1);
    UCRect work = extent;
    // The blur spreads ink by up to the radius, so the area is grown here and Bounds is asked not
    // to grow it again.
    work.InflateRect(radius, radius);
    work = work & source->GetRect();
    Bounds(work, source->GetWidth(), source->GetHeight(), 0);
    // The last band may reach past the image; the band workers clip it.
    for (int top = rowTop; top < rowBottom; top += kBand)
      BlurRowBand(UCRect(rowLeft, top, rowRight, top + kBand), middle, source, nullptr, work);
    for (int left = columnLeft; left < columnRight; left += kBand)
      BlurColumnBand(UCRect(left, columnTop, left + kBand, columnBottom), destination, middle, mask, work);
    // The lock must go before the image is deleted below.
    middleLock.Unlock();
  } catch (...) {
    if (middle) UCVOffscreen::DeleteOffscreen(middle);
    inputBand = {}, outputBand = {};
    return 0;
  }
  UCVOffscreen::DeleteOffscreen(middle);
  inputBand = {}, outputBand = {};
  return 1;
}

int CFilterGaussBlur::Start() {
  QVLayer *layer = GetCurrentLayer();
  UCVOffscreen *image = layer ? layer->GetOffscreenImage() : nullptr;
  UCVOffscreen *backup = GetBackupImage();
  if (!image || !backup) return kNoLayer;
  // The selection is read once; later restarts keep the same area and mask.
  if (firstStart) {
    firstStart = 0;
    workRect = image->GetRect();
    TakeSelection(*this, layer, workRect, selectionMask, maskOwned, 1);
  }
  layerImage = image;
  // From 8 bits up the pass reads the backup and writes straight into the layer, so a restart
  // begins from untouched pixels again.
  if (image->GetBitCount() >= 8) {
    workDestination = image;
    workSource = backup;
    converted = 0;
  } else {
    // One bit per pixel needs a single density, two bits need alpha and brightness; the deeper
    // copies have room for the grey values of a blur.
    const int bits = image->GetBitCount() == 2 ? 16 : 8;
    workDestination = UCVOffscreen::CreateOffscreen(bits);
    workSource = UCVOffscreen::CreateOffscreen(bits);
    converted = 1;
    for (UCVOffscreen *copy : {workDestination, workSource})
      copy->Create(image->GetVirtualMemory(), image->GetWidth(), image->GetHeight(), image->GetResolution());
    copyUp(workDestination, image);
    copyUp(workSource, backup);
  }
  InitProductDiv255();
  // Turns the length into pixels at the image's own resolution. It has to precede Bounds, which
  // uses the radius.
  MakeKernel(length.GetAsPixelD(workDestination->GetResolution()));
  Bounds(workRect, image->GetWidth(), image->GetHeight(), 1);
  buffersToSize = 1;
  stepCount = 0;
  destinationLock.Lock(workDestination, 1);
  sourceLock.Lock(workSource, 0);
  if (selectionMask) maskLock.Lock(selectionMask, 0);
  intermediate = UCVOffscreen::CreateOffscreen(workDestination->GetBitCount());
  intermediate->Create(workDestination->GetVirtualMemory(), workDestination->GetWidth(), workDestination->GetHeight(),
                       workDestination->GetResolution());
  // Blocks the row pass leaves missing then read as clear white in the column pass.
  intermediate->SetClearColor(uint32_t(0x00FFFFFF));
  intermediateLock.Lock(intermediate, 1);
  UCString caption;
  ucGetStringResource()->LoadStringA(caption, kTitle);
  caption += "...";
  progress.Create(rowBands + columnBands, caption.GetStr());
  return FILTER_DONE;
}

int CFilterGaussBlur::Step(int checkAbort) {
  const int total = rowBands + columnBands;
  if (stepCount >= total) return FILTER_DONE;
  if (checkAbort && UCAbort(0).CheckAbort()) return FILTER_ABORTED;
  try {
    // The column pass needs finished rows above and below it, so the row bands all come first.
    // With 9 row bands, stepCount 9 is the first column band.
    if (stepCount < rowBands) {
      const int top = rowTop + kBand * stepCount;
      BlurRowBand(UCRect(rowLeft, top, rowRight, top + kBand), intermediate, workSource, nullptr, workRect);
    } else {
      const int left = columnLeft + kBand * (stepCount - rowBands);
      const UCRect band(left, columnTop, left + kBand, columnBottom);
      if (BlurColumnBand(band, workDestination, intermediate, selectionMask, workRect)) AddDirtyRect(band & workRect);
    }
  } catch (...) {
    // The image is unlocked, deleted and its pointer cleared, so ReleaseWork does not delete it a
    // second time.
    intermediateLock.Unlock();
    UCVOffscreen::DeleteOffscreen(intermediate);
    intermediate = nullptr;
    return FILTER_ABORTED;
  }
  buffersToSize = 0;
  progress.Step();
  ++stepCount;
  return stepCount < total ? FILTER_MORE : FILTER_DONE;
}

// Unlocks before deleting, as the locks refer to the images. Pointers and the converted flag are
// reset, so the destructor can call this again after Finish without harm.
void CFilterGaussBlur::ReleaseWork(int convertBack) {
  destinationLock.Unlock();
  sourceLock.Unlock();
  maskLock.Unlock();
  intermediateLock.Unlock();
  if (intermediate) UCVOffscreen::DeleteOffscreen(intermediate);
  intermediate = nullptr;
  inputBand = {}, outputBand = {};
  // When set, both work images are private copies to be deleted; otherwise they are the layer and
  // its backup, and just the pointers are dropped. The result of a 1- or 2-bit layer reaches the
  // layer here, not during the steps.
  if (converted) {
    if (convertBack && layerImage)
      layerImage->Monochromic(0, 0, layerImage->GetWidth(), layerImage->GetHeight(), workDestination, 0, 0, 0, 1);
    UCVOffscreen::DeleteOffscreen(workDestination);
    UCVOffscreen::DeleteOffscreen(workSource);
    converted = 0;
  }
  workDestination = workSource = nullptr;
  progress.Destroy();
}

int CFilterGaussBlur::Finish() {
  ReleaseWork(1);
  return 0;
}

void CFilterGaussBlur::RecordUndo() { RecordLayerUndo(kTitle); }
