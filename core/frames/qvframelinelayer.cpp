/*
 * Keeps comic frame borders as ruler objects and turns them into pixels or vector strokes.
 * RefreshRulerImage renders the rulers into a two-bit image the size of the page, and Render later
 * shows that cached image, either as part of the picture or tinted as a guide. DrawRuler does the
 * drawing for the cached image, for other layers and for masks. Ruler coordinates are in 1/9600
 * inch and are scaled to the target's resolution. Moving the layer marks the image out of date
 * with state 2, and Render draws nothing until a refresh sets the state back to 0.
 */
#include "core/frames/qvframelinelayer.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/string/ucstring.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/uccursor.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerprogress.h"
#include "core/frames/qvrulercubicbezier.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlocklayersettings.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvectorizev4.h"

namespace {
constexpr uint32_t kCaption = 10107;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// The class is registered as a side effect of initialising this constant at program start; without
// it the layer factory would have no maker from here for the kind.
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_FRAME_LINE, qvMakeLayer<QVFrameLineLayer>);

// Falls back to 600 without a page or with a page resolution of 0 or less, so callers can divide
// by the result.
double BaseOf(const QVLayer &layer) {
  const QVPageDocument *page = layer.GetPageDocument();
  return page && page->GetBaseResolution() > 0 ? page->GetBaseResolution() : 600;
}

// The caller owns the image and must free it with DeleteOffscreen. Sizes below 1 are raised to 1,
// so a layer without a page still gets an image.
UCVOffscreen *NewTwoBit(int width, int height, double resolution) {
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(2);
  if (!image) ucThrowError(8, 0);
  try {
    image->Create(ucGetVirtualMemory(), std::max(width, 1), std::max(height, 1), resolution);
  } catch (...) {
    UCVOffscreen::DeleteOffscreen(image);
    throw;
  }
  return image;
}

// Two bits a pixel, the leftmost in the top bits; the undefined value reads as transparent.
inline int Pixel2(const unsigned char *row, int i) {
  // Pixel 5 is in byte 1 at shift 4, the second pair of bits from the top.
  const int v = (row[i >> 2] >> (6 - 2 * (i & 3))) & 3;
  return v == 1 ? 0 : v;
}
// v must be 0 to 3; larger values would spill into the neighbouring pixels of the byte.
inline void SetPixel2(unsigned char *row, int i, int v) {
  const int shift = 6 - 2 * (i & 3);
  row[i >> 2] = static_cast<unsigned char>((row[i >> 2] & ~(3 << shift)) | (v << shift));
}
inline int Pixel1(const unsigned char *row, int i) { return (row[i >> 3] >> (7 - (i & 7))) & 1; }
// Pixel 10 is bit 5 of byte 1. v must be 0 or 1, as it is shifted in without a mask.
inline void SetPixel1(unsigned char *row, int i, int v) {
  const int bit = 7 - (i & 7);
  row[i >> 3] = static_cast<unsigned char>((row[i >> 3] & ~(1 << bit)) | (v << bit));
}

// Calls f(x, y, row, n) for each run of a row inside the rectangle that lies in one block, the row's
// pixel x at index 0 of the run (for the sub-byte depths the run starts at the block's byte).
template <class F>
void WalkRuns(UCVOffscreen *image, const UCRect &area, F f) {
  const int k = UCVOffscreen::kBlockSize;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right;) {
      // The mask finds the start of the block only if kBlockSize is a power of two.
      const int blockLeft = x & ~(k - 1);
      int n = 0;
      unsigned char *span = image->GetSpan(blockLeft, y, n);
      const int end = std::min(area.right, blockLeft + n);
      if (span && n > 0) f(blockLeft, x, end, y, span);
      // If the block yields no pixels at x, the walk jumps to the next block; otherwise it would
      // stay at the same x forever.
      x = end > x ? end : blockLeft + k;
    }
}
}  // namespace

QVFrameLineLayer::QVFrameLineLayer() {
  SetLayerType(QVKIND_FRAME_LINE);
  SetDrawOption(0);
  SetNonCloseOK(0);
  SetFrameEdit(1);
  SetSecondSwitch(1);
  // White outside the panels is part of the picture, not paper; page renders may draw after Render
  // has given back the layer's settings, so the layer keeps this itself.
  SetUseMainColor(1);
  SetUseSubColor(1);
}

QVFrameLineLayer::~QVFrameLineLayer() { QVRulerLayer::Destroy(); }

// The fill setting comes from the program's preference, or 0 without a main object, so a caller
// that wants another value must set it afterwards, as CopyLayer does. With refresh 0 no image is
// made, which lets the caller add rulers first and render once.
void QVFrameLineLayer::Create(UCString name, int baseFrame, int refresh) {
  QVRulerLayer::Create(name);
  SetLayerType(QVKIND_FRAME_LINE);
  const QVMain *main = QVMain::GetMain();
  if (baseFrame == 1 && GetPageDocument()) CreateBaseFrame(GetPageDocument(), 0);
  GetRuler()->SetFillWhite(main ? main->m_frameLineFillWhite : 0);
  if (refresh == 1) RefreshRulerImage();
}

int QVFrameLineLayer::GetFillWhite() const { return GetRuler() ? GetRuler()->GetFillWhite() : 0; }

void QVFrameLineLayer::SetFillWhite(int on) {
  if (!GetRuler()) GetRulerData();
  // An unchanged setting returns early, because a refresh renders the whole page again.
  if (GetRuler()->GetFillWhite() == on) return;
  GetRuler()->SetFillWhite(on);
  RefreshRulerImage();
}

int QVFrameLineLayer::RefreshRulerImage() { return RefreshRulerImage(BaseOf(*this)); }

// The new image is rendered completely before the old one is given up. If rendering throws, the
// smart pointer frees the new image and the layer keeps its previous one.
int QVFrameLineLayer::RefreshRulerImage(double resolution) {
  if (!GetRuler()) GetRulerData();
  const QVPageDocument *page = GetPageDocument();
  const int w = page ? page->GetWidth().GetAsPixel(resolution) : 1;
  const int h = page ? page->GetHeight().GetAsPixel(resolution) : 1;
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> image(NewTwoBit(w, h, resolution),
                                                                UCVOffscreen::DeleteOffscreen);
  InternalRender(image.get());
  // The qualified call runs just the base class's Destroy and not the one of QVRulerLayer. The
  // image and its properties are set after it, so that it cannot undo them.
  QVLayer::Destroy();
  SetOffscreenImage(image.release());
  SetResolution(resolution);
  SetBitCount(2);
  SetUseMainColor(1);
  SetUseSubColor(1);
  // The image covers the whole page from its corner, so the layer has no offset of its own.
  SetOffset(UCPoint(0, 0));
  SetImageState(0);
  return 1;
}

void QVFrameLineLayer::InternalRender(UCVOffscreen *image) {
  if (!image) return;
  // Cleared while drawing, which DrawRuler passes on to its progress object, and set to 1 again on
  // both the normal and the failing path.
  m_rendered = 0;
  try {
    UCWaitCursor wait;
    UCVOffscreenAutoLock lock(image, -1, -1, 1);
    if (GetFillWhite()) {
      UCRect area(0, 0, image->GetWidth(), image->GetHeight());
      const QVPageDocument *page = GetPageDocument();
      if (GetFillingType() != 0 && page && page->GetPageInfo()->GetPageCount() != 1 && GetRulerCount() > 0) {
        // On a spread, a page without frames stays clear.
        const int m = image->GetWidth() / 2;
        const UCRect e = GetRulerExtent();
        const double k = image->GetResolution() / 9600;
        const double left = e.left * k, right = e.right * k;
        // With an image 2000 wide, m is 1000. Frames ending at 900 limit the white to the left
        // half, and frames starting at 1100 limit it to the right half. Frames that cross the
        // middle leave the whole spread white.
        if (m >= right)
          area.right = m;
        else if (m <= left)
          area.left = m;
      }
      image->RectFill(area, 0, kWhite);
    }
    // Drawn after the white, which would otherwise cover the lines.
    DrawRuler(image, kBlack, 0, -1, nullptr);
  } catch (...) {
    m_rendered = 1;
    throw;
  }
  m_rendered = 1;
}

// Draws into image or, when vector is given, as strokes into that layer. An index below 0 draws
// all rulers that qualify; otherwise just the one with that index. With neither target or without
// a ruler it does nothing.
void QVFrameLineLayer::DrawRuler(UCVOffscreen *image, uint32_t lineColour, uint32_t fillColour, int index,
                                 QVVectorV4Layer *vector) {
  if ((!image && !vector) || !GetRuler()) return;
  const int n = GetRulerCount();
  // Each ruler is stepped once per pass, even when it is skipped, and the finishing step adds one:
  // 3 rulers make 7 steps.
  QVRulerProgress progress(m_rendered == 1, 2 * n + 1, kCaption);
  const double resolution = image ? image->GetResolution() : vector->GetResolution();
  // A ruler coordinate of 4800 at resolution 600 becomes pixel 300.
  const double scale = resolution / 9600;
  UCPointD shift;
  QVVectorizeLayer target;
  QVVectorizeV4 sampler;
  if (vector) {
    target = QVVectorizeLayer::Of(vector, resolution, 2);
    sampler.InitDrawRuler(&target, lineColour);
    // The layer's offset is counted in its own offset resolution, or in the document's if it has
    // none. An offset of 150 at 1200 is 75 pixels at 600; subtracting it turns page positions into
    // positions within the layer.
    const double o = vector->GetOffsetResolution() > 0 ? vector->GetOffsetResolution() : GetDocumentOffsetResolution();
    const UCPoint off = vector->GetOffset();
    if (o > 0)
      shift = UCPointD(static_cast<int32_t>(off.x * resolution / o), static_cast<int32_t>(off.y * resolution / o));
  }
  UCRect touched;
  // Single lines are drawn in pass 0 and double lines in pass 1, so double lines come out on top
  // whatever the order of the rulers.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < n; ++i) {
      QVRulerObject *r = GetRulerObject(i);
      progress.Step();
      // Hidden and open rulers and those with fewer than two vertices are left out, as are rulers
      // that belong to the other pass.
      if ((r->IsDoubleLine() ? 1 : 0) != pass || !r->IsVisible() || r->GetVertexCount() < 2 || !r->IsClosed() ||
          (index >= 0 && index != i))
        continue;
      const int width = r->GetLineWidth().GetAsPixel(resolution);
      // Owns the temporary polyline of a double-line curve. r points into it below, so it has to
      // live until this ruler is drawn.
      std::unique_ptr<QVRulerObject> polyline;
      if (auto *cubic = dynamic_cast<QVRulerCubicBezier *>(r)) {
        if (pass == 0) {
          // The curve scales its own points, so it receives the shift as an origin and not as
          // shifted points.
          const UCPoint origin(static_cast<int32_t>(shift.x), static_cast<int32_t>(shift.y));
          if (vector)
            cubic->DrawSingleLine(origin, resolution, width, &sampler, touched, nullptr);
          else
            cubic->DrawSingleLine(GetPageDocument(), origin, resolution, image, width, lineColour, fillColour, 1);
          continue;
        }
        // Its anchors alone would cut the curve short: the double line runs along the curve's polyline.
        polyline.reset(cubic->RulerFreeToLine());
        if (!polyline) ucThrowError(8, 0);
        r = polyline.get();
      }
      // Sized from r after the curve may have been replaced by its polyline, so the count matches
      // the points that are drawn.
      std::vector<UCPointD> points(static_cast<size_t>(r->GetVertexCount()));
      for (int v = 0; v < r->GetVertexCount(); ++v) {
        const UCPointD p = r->GetPoint(v);
        points[static_cast<size_t>(v)] = UCPointD(p.x * scale - shift.x, p.y * scale - shift.y);
      }
      const int count = static_cast<int>(points.size());
      if (pass == 1)
        DrawDoubleLine(GetPageDocument(), r, points.data(), count, vector ? nullptr : image, width, lineColour,
                       fillColour, vector ? &sampler : nullptr, touched);
      else if (vector)
        DrawSingleLine(r, points.data(), count, width, &sampler, touched);
      else
        DrawSingleLine(GetPageDocument(), r, points.data(), count, image, width, lineColour, fillColour, 1);
    }
  progress.Step();
  // touched gathers its area over the whole loop, so the strokes are finished once after the last
  // ruler and not once per ruler.
  DrawTouchedStrokes(vector, image, touched, 1);
}

// Draws one ruler, or all with a negative index, on top of what the target holds. Unlike
// FrameLineRenderForVector it lays down no white. The result is 0 if there is no ruler or no image
// to draw into.
int QVFrameLineLayer::FrameLineRender(QVLayer *target, int index) {
  if (!target || !GetRuler()) return 0;
  UCWaitCursor wait;
  if (target->GetLayerType() == QVKIND_VECTOR_V4) {
    DrawRuler(nullptr, kBlack, 0, index, dynamic_cast<QVVectorV4Layer *>(target));
    return 1;
  }
  UCVOffscreen *image = target->GetOffscreenImage();
  if (!image) return 0;
  UCVOffscreenAutoLock lock(image, -1, -1, 1);
  DrawRuler(image, kBlack, 0, index, nullptr);
  return 1;
}

int QVFrameLineLayer::FrameLineRenderForVector(QVLayer *target) {
  if (!target || !GetRuler()) return 0;
  UCWaitCursor wait;
  if (target->GetLayerType() == QVKIND_VECTOR_V4) {
    QVLockLayerSettings settings(this, 0, 0, 0);
    DrawRuler(nullptr, kBlack, 0, -1, dynamic_cast<QVVectorV4Layer *>(target));
    return 1;
  }
  UCVOffscreen *image = target->GetOffscreenImage();
  if (!image) return 0;
  UCVOffscreenAutoLock lock(image, -1, -1, 1);
  // White goes over the entire target here, spreads included, and replaces what was there; the
  // frames follow on top.
  if (GetFillWhite()) image->RectFill(UCRect(0, 0, image->GetWidth(), image->GetHeight()), 0, kWhite);
  DrawRuler(image, kBlack, 0, -1, nullptr);
  return 1;
}

// Puts the cached frame image beneath what the target already shows. Both are matched by page
// position, so the target may have another offset, depth or resolution.
int QVFrameLineLayer::FrameLineRenderForRaster(QVLayer *target) {
  if (!target || target->GetLayerType() == QVKIND_VECTOR_V4) return 0;
  UCVOffscreen *into = target->GetOffscreenImage();
  if (!into) return 0;
  if (!GetOffscreenImage()) RefreshRulerImage();
  UCVOffscreen *frame = GetOffscreenImage();
  if (!frame) return 0;
  const UCPoint o = target->GetRealOffset();
  tagRECT extent{0, 0, 0, 0};
  if (!into->GetExtentRect(extent, nullptr) || extent.right <= extent.left || extent.bottom <= extent.top) {
    if (into->GetResolution() != frame->GetResolution()) return 1;
    // An identical layout is copied whole. Otherwise the frame image is placed at the negated
    // offset: a target that starts at page x 10 takes it at -10, so page positions agree.
    if (into->GetWidth() == frame->GetWidth() && into->GetHeight() == frame->GetHeight() &&
        into->GetBitCount() == frame->GetBitCount() && o.x == 0 && o.y == 0)
      into->CopyAll(frame);
    else
      into->Copy(-o.x, -o.y, frame->GetWidth(), frame->GetHeight(), frame, 0, 0, 0);
    return 1;
  }
  const int bits = into->GetBitCount();
  if (bits != 1 && bits != 2 && bits != 8) return 1;
  UCVOffscreenAutoLock src(frame, 0), dst(into, 1);
  // Frame pixels per target pixel. With the frame at 600 and the target at 300, k is 2, and target
  // pixel 10 with offset 5 reads frame pixel 30.
  const double k = frame->GetResolution() / into->GetResolution();
  const int fw = frame->GetWidth(), fh = frame->GetHeight();
  // The frame image's row is looked up once per target row run.
  auto frameAt = [&](int fx, int fy) -> int {
    // -1 means outside the frame image, which is different from 0, a transparent pixel inside it.
    if (fx < 0 || fy < 0 || fx >= fw || fy >= fh) return -1;
    int n = 0;
    const unsigned char *row = frame->GetSpan(fx & ~(UCVOffscreen::kBlockSize - 1), fy, n);
    return row ? Pixel2(row, fx & (UCVOffscreen::kBlockSize - 1)) : 0;
  };
  WalkRuns(into, UCRect(0, 0, into->GetWidth(), into->GetHeight()), [&](int left, int from, int to, int y, unsigned char *row) {
    const int fy = static_cast<int>((o.y + y) * k);
    for (int x = from; x < to; ++x) {
      const int i = x - left;
      const int f = frameAt(static_cast<int>((o.x + x) * k), fy);
      if (bits == 2) {
        // Pixels that are already black or white stay. Transparent ones take the frame's value, or
        // white where the frame image does not reach.
        if (Pixel2(row, i) != UCVOffscreen::cbTransmit2Bit) continue;
        SetPixel2(row, i, f < 0 ? UCVOffscreen::cbWhite2Bit : f);
      } else if (bits == 1) {
        // One bit cannot tell white from transparent, so just the frame's black is carried over.
        if (Pixel1(row, i) != UCVOffscreen::cbTransmit1Bit || f < 0) continue;
        SetPixel1(row, i, f == UCVOffscreen::cbBlack2Bit ? 1 : 0);
      } else if (row[i] < 255 && f >= 0) {
        // The maximum never lowers a value: 120 under a black frame pixel becomes 255, and under a
        // white or transparent one it stays 120.
        row[i] = std::max<unsigned char>(row[i], f == UCVOffscreen::cbBlack2Bit ? 255 : 0);
      }
    }
  });
  return 1;
}

// Builds a mask of what lies outside the frames: lines and interiors are drawn as set bits, then
// the area is inverted, so a pixel in a panel ends as 0 and one in the gutter as 1. The mask
// should arrive empty, since bits already set are inverted too. Masks of another depth are left
// alone.
void QVFrameLineLayer::FrameMaskRender(UCVOffscreen *mask, int index, const UCRect *rect) {
  if (!mask || mask->GetBitCount() != 1) return;
  UCWaitCursor wait;
  UCVOffscreenAutoLock lock(mask, -1, -1, 1);
  DrawRuler(mask, kBlack, kBlack, index, nullptr);
  UCRect area(0, 0, mask->GetWidth(), mask->GetHeight());
  if (rect) {
    UCRect r = *rect;
    // Widened by 4 pixels on each side and then clipped to the mask: 10 to 20 becomes 6 to 24.
    // Only this area is inverted.
    r.InflateRect(4, 4);
    area.IntersectRect(area, r);
  }
  if (area.IsRectEmpty()) return;
  WalkRuns(mask, area, [](int left, int from, int to, int, unsigned char *row) {
    for (int x = from; x < to; ++x) SetPixel1(row, x - left, Pixel1(row, x - left) ? 0 : 1);
  });
}

int QVFrameLineLayer::SeparateRuler(int columns, int rows, int parallel) {
  return QVRulerFunction::SeparateRuler(GetPageDocument(), columns, rows, parallel);
}

int QVFrameLineLayer::ExpandRuler(int left, int top, int right, int bottom, int parallel) {
  return QVRulerFunction::ExpandRuler(GetPageDocument(), left, top, right, bottom, parallel);
}

void QVFrameLineLayer::SetLayerCategory(uint32_t category) {
  QVRulerLayer::SetLayerCategory(category);
  // Category 1 forces the layer to print; changing to another category does not take that back.
  if (category == 1) SetPrintability(1);
}

void QVFrameLineLayer::OffsetOffset(const UCPoint &delta) {
  // The cached image no longer matches the rulers, so state 2 keeps Render from showing it until
  // RefreshRulerImage has run.
  SetImageState(2);
  QVRulerLayer::OffsetOffset(delta);
}

void QVFrameLineLayer::SelectOffset(QVPageView *view, const UCPoint &delta, int whole) {
  SetImageState(2);
  if (!GetRuler()) return;
  // The offset is in ruler units already.
  QVRulerFunction::SelectOffset(view, UCPointD(delta.x, delta.y), 9600, whole, nullptr);
}

// Makes the copy, with clones of the rulers if copyRulers is set and otherwise with a fresh base
// frame, and renders it once at the end. The smart pointer owns the copy until it is returned, so
// an exception on the way does not leak it.
QVLayer *QVFrameLineLayer::CopyLayer(int copyRulers, QVPageDocument *target, uint32_t kind, int footer) {
  std::unique_ptr<QVLayer> made(QVLayer::CopyLayer(0, target, kind, footer));
  auto *copy = dynamic_cast<QVFrameLineLayer *>(made.get());
  if (!copy) return made.release();
  copy->SetLineColor(GetLineColor());
  copy->SetInsideColor(GetInsideColor());
  copy->SetProgressFlag(GetProgressFlag());
  copy->SetAllRulerLineWidth(GetDefaultLineWidth());
  // Refresh is 0 because the rulers and the fill setting are still to come.
  copy->Create(GetName(), copyRulers ? 0 : 1, 0);
  // Cloned, so that editing or deleting a frame in one layer leaves the other alone.
  if (copyRulers)
    for (int i = 0; GetRuler() && i < GetRulerCount(); ++i) copy->AddRulerObject(GetRulerObject(i)->Clone());
  // Replaces the preference that Create has just put in, and has to come before the render that
  // uses it.
  copy->GetRuler()->SetFillWhite(GetFillWhite());
  copy->AddCopyFooter(footer, this);
  // The copy is rendered for the page it goes to, so copying from a 600 page to a 350 one gives an
  // image at 350.
  const double d = target && target->GetBaseResolution() > 0 ? target->GetBaseResolution() : BaseOf(*copy);
  if (d == copy->GetRuler()->GetPageResolution()) {
    copy->RefreshRulerImage();
  } else {
    copy->GetRuler()->SetPageResolution(d);
    copy->RefreshRulerImage(d);
  }
  const double mine = GetOffsetResolution() > 0 ? GetOffsetResolution() : GetDocumentOffsetResolution();
  if (target && mine != target->GetOffsetResolution()) copy->SetOffsetResolution(target->GetOffsetResolution());
  return made.release();
}

void QVFrameLineLayer::Render(UCVOffscreen *dst, QVPageView *view, const _RENDERLAYERINFO &info) {
  if (GetImageState() == 2 || !GetOffscreenImage()) return;
  // With flag 0x100, frames that are not part of the layer's picture are left out of the render.
  if ((info.renderFlags & 0x100) && !IsFrameLineInLayer()) return;
  if (!IsVisibility()) return;
  // Holds the layer's settings until the function ends, so the tint and size set below last for
  // this one draw.
  QVLockLayerSettings settings(this, 1, 0, 0);
  SetResolution(GetOffscreenImage()->GetResolution());
  SetWidth(GetOffscreenImage()->GetWidth());
  SetHeight(GetOffscreenImage()->GetHeight());
  SetBitCount(GetOffscreenImage()->GetBitCount());
  // As a guide, the frames take the program's frame colour, and the two opacities are multiplied:
  // 50 percent of 200 gives 100. The cap keeps 150 percent of 200, which is 300, at 255.
  if (!IsFrameLineInLayer()) {
    const QVMain *main = QVMain::GetMain();
    const int percent = main ? main->m_rulerTransparency : 100;
    SetTransparency(std::min(percent * GetTransparency() / 100, 255));
    Colorize(1);
    SetMainColor(main ? main->m_frameLineColor : kBlack);
    SetSubColor(kWhite);
  }
  QVBitmapLayer::Render(dst, view, info);
}

// Packs the same opacity that Render uses for guides into the top byte: 50 percent of 200 is 0x64,
// so colour 0x0000FF becomes 0x640000FF. Without a main object the percentage is 100 and the
// colour black.
uint32_t QVFrameLineLayer::GuideColour() const {
  const QVMain *main = QVMain::GetMain();
  const int percent = main ? main->m_rulerTransparency : 100;
  const auto a = static_cast<uint32_t>(std::min(percent * GetTransparency() / 100, 255));
  return (a << 24) | ((main ? main->m_frameLineColor : 0) & 0xFFFFFFu);
}
