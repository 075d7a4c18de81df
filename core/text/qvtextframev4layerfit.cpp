// The balloon's fit area (where its words go), fitting frame and text to each other, and the frame's
// own moves and transforms, which carry a placed fit area along.
#include <algorithm>
#include <cmath>

#include "common/geometry/ucrect.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/frames/qvruler.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"
#include "core/vector/qvvec4transform.h"
#include "platform/ulw/ulmath.h"

namespace {
UCRect FromRECT(const RECT &r) { return UCRect(r.left, r.top, r.right, r.bottom); }

// Without a page, or with a resolution of zero or less, this and BaseOf give 600, so AlignCentres
// can divide by the result.
double OffsetOf(const QVPageDocument *page) { return page && page->GetOffsetResolution() > 0 ? page->GetOffsetResolution() : 600; }
double BaseOf(const QVPageDocument *page) { return page && page->GetBaseResolution() > 0 ? page->GetBaseResolution() : 600; }
}  // namespace

// Gives a small rectangle at the centre of e with nearly the same proportions, from which the
// inscribed rectangle is searched. The shorter side becomes 20 and the longer one is scaled to
// match: an extent of 300 by 100 gives hw = 30 and hh = 10, a seed of 60 by 20.
UCRect QVTextFrameV4Layer::FitSeed(const UCRect &e) {
  const int w = e.Width(), h = e.Height();
  // A frame without width or height has no proportions to give.
  if (w <= 0 || h <= 0) return UCRect();
  const UCPoint c((e.left + e.right) / 2, (e.top + e.bottom) / 2);
  int hw = 10, hh = 10;
  if (h < w) {
    const int r = static_cast<int>(10.0 * w / h);
    hw = r >= 10 ? r : 10;
  } else {
    const int r = static_cast<int>(10.0 * h / w);
    hh = r >= 10 ? r : 10;
  }
  return UCRect(c.x - hw, c.y - hh, c.x + hw, c.y + hh);
}

// Finds the fit area from the frame's pixels: a seed at the centre of the extent goes to
// GetInscribedRect in page coordinates, and the result is kept in layer coordinates. An area that
// is not empty is left alone while m_userFit is 1.
void QVTextFrameV4Layer::CalcFitRect() {
  if (m_userFit == 1 && !m_fitRect.IsRectEmpty()) return;
  UCRect extent;
  if (UsesRasterFrames()) {
    RECT r{0, 0, 0, 0};
    GetFrameExtent(r);
    extent = FromRECT(r);
  } else if (GetRuler()) {
    GetExtentRectExcludeTail(extent);
  }
  UCRect grown = FitSeed(extent);
  int found = 0;
  if (!grown.IsRectEmpty()) {
    if (UsesRasterFrames()) {
      for (int i = 0; i < m_rasterFrames.GetSize() && !found; ++i) {
        if (m_rasterFrames[i]->GetLayerType() != QVKIND_RASTER_V3) continue;
        // Each frame tries a fresh copy of the seed, so a failed search cannot spoil the start of
        // the next one. The first frame that gives a rectangle ends the loop.
        UCRect r = grown;
        if (m_rasterFrames[i]->GetInscribedRect(r, 128)) grown = r, found = 1;
      }
    } else if (GetOffscreenImage()) {
      found = QVBitmapLayer::GetInscribedRect(grown, 128);
    }
  }
  // An emptied fit area makes FitWork return 0, while FitPosWork still works by using the centre
  // of the frame's extent.
  if (!found) {
    m_fitRect = UCRectD();
    m_useFit = 0;
    return;
  }
  UCRectD f = QVLayer::PageToLayer(UCRectD(grown.left, grown.top, grown.right, grown.bottom));
  // A twentieth is taken off at each side, so an area 200 wide keeps 180 between the words and the
  // outline.
  const double dx = f.Width() / 20, dy = f.Height() / 20;
  m_fitRect = UCRectD(f.left + dx, f.top + dy, f.right - dx, f.bottom - dy);
}

void QVTextFrameV4Layer::NormalizeFitRect() {
  if (m_userFit || m_useFit) return;
  const double w = m_fitRect.Width(), h = m_fitRect.Height();
  // Only an area that is small both ways is calculated again: 15 by 40 is, 30 by 30 is not. An
  // empty area counts as small too.
  if ((w < 20 && h < 42) || (w < 42 && h < 20)) CalcFitRect();
}

// Moves the frame without its text; OffsetOffset is the one that takes both. The shift is in units
// of the offset resolution, not page pixels. m_fitRect needs no change because it is held relative
// to the layer and follows the offset.
void QVTextFrameV4Layer::MoveFrame(const UCPoint &shift) {
  if (GetRuler()) QVRulerLayer::OffsetOffset(shift);
  if (UsesRasterFrames())
    for (int i = 0; i < m_rasterFrames.GetSize(); ++i) {
      const UCPoint o = m_rasterFrames[i]->GetOffset();
      m_rasterFrames[i]->SetOffset(UCPoint(o.x + shift.x, o.y + shift.y));
    }
  const UCPoint o = GetOffset();
  SetOffset(UCPoint(o.x + shift.x, o.y + shift.y));
}

// Brings the centres of text and fit area together by moving one of them, without scaling. With
// fitPos an empty fit area is replaced by the frame's extent, or by the layer's own extent when
// that is empty as well.
int QVTextFrameV4Layer::AlignCentres(int moveText, bool fitPos) {
  RECT t{0, 0, 0, 0};
  m_text->GetExtentRect(t);
  const UCRectD f = QVLayer::LayerToPage(m_fitRect);
  UCPoint c(static_cast<int32_t>((f.left + f.right) / 2), static_cast<int32_t>((f.top + f.bottom) / 2));
  if (fitPos && f.IsRectEmpty()) {
    RECT e{0, 0, 0, 0};
    GetFrameExtent(e);
    if (e.right <= e.left || e.bottom <= e.top) {
      if (UsesRasterFrames())
        GetExtentRect(e);
      else
        QVRulerLayer::GetExtentRect(e);
    }
    c = UCPoint((e.left + e.right) / 2, (e.top + e.bottom) / 2);
  }
  const double O = OffsetOf(GetPageDocument()), B = BaseOf(GetPageDocument());
  const double dx = c.x - (t.left + t.right) / 2.0, dy = c.y - (t.top + t.bottom) / 2.0;
  // The distance is measured in page pixels but offsets count in the offset resolution. With O =
  // 1200 and B = 600, a fit area 30 pixels to the right of the text gives a shift of -60, which
  // takes the frame left onto the text.
  const UCPoint shift(-ulDouble2Int(dx * O / B), -ulDouble2Int(dy * O / B));
  if (moveText) {
    // The text moves onto the fit area: the opposite way of the frame.
    m_text->OffsetOffset(UCPoint(-shift.x, -shift.y));
  } else {
    MoveFrame(shift);
  }
  return 1;
}

// Centres only, so it needs a text with a real extent but no fit area. The return value is 0 when
// nothing was done.
int QVTextFrameV4Layer::FitPosWork(int moveText, int) {
  if (!m_text) return 0;
  RECT t{0, 0, 0, 0};
  m_text->GetExtentRect(t);
  if (t.right <= t.left || t.bottom <= t.top) return 0;
  return AlignCentres(moveText != 0, true);
}

// Either resizes the text for the fit area (fitText) or scales the frame about its centre for the
// text, then aligns the centres. A return of 0 means that nothing was changed.
int QVTextFrameV4Layer::FitWork(int fitText, int keepAspect, int apply) {
  if (m_fitRect.IsRectEmpty() || !m_text || m_text->GetWordCount() == 0) return 0;
  RECT tr{0, 0, 0, 0};
  m_text->GetExtentRect(tr);
  const UCRect T = FromRECT(tr);
  if (T.IsRectEmpty()) return 0;
  const UCRectD F = QVLayer::LayerToPage(m_fitRect);
  if (fitText) {
    // The centres are aligned on the text's new extent.
    if (m_text->ResizeText(std::max(F.Width() / T.Width(), F.Height() / T.Height()), 1)) m_text->RefreshTextBitmap();
    return AlignCentres(1, false);
  }
  // These factors say how far the frame must grow or shrink for its fit area to match the text: a
  // text 300 wide over an area 200 wide gives 1.5.
  double sx = T.Width() / F.Width(), sy = T.Height() / F.Height();
  if (keepAspect == 1) {
    sx = sy = std::min(std::max(sx, sy), 5.0);
  } else {
    // The smaller factor is raised until the two differ by no more than 1.5 times, which limits
    // the distortion. Factors of 1 and 3 become 2 and 3. The cap of 5 comes afterwards, so 4 and 6
    // end as 4 and 5.
    if (sx < sy && 1.5 * sx < sy) sx = sy / 1.5;
    if (sx >= sy && 1.5 * sy < sx) sy = sx / 1.5;
    sx = std::min(sx, 5.0);
    sy = std::min(sy, 5.0);
  }
  // The product is truncated, so factors from 1.00 up to just under 1.01 count as no change. The
  // centres are not aligned in that case either.
  if (static_cast<int>(100 * sx) == 100 && static_cast<int>(100 * sy) == 100) return 0;
  UCRect R;
  if (UsesRasterFrames()) {
    RECT e{0, 0, 0, 0};
    GetFrameExtent(e);
    // The raster extent is in page coordinates, but TransformRasterFrame expects its points in the
    // ruler's layer coordinates and converts them back itself.
    const UCPointD a = QVRulerFunction::PageToLayer(UCPointD(e.left, e.top));
    const UCPointD b = QVRulerFunction::PageToLayer(UCPointD(e.right, e.bottom));
    R = UCRect(static_cast<int32_t>(a.x), static_cast<int32_t>(a.y), static_cast<int32_t>(b.x), static_cast<int32_t>(b.y));
  } else {
    R = GetRulerExtent();
  }
  const int cx = (R.left + R.right) / 2, cy = (R.top + R.bottom) / 2;
  const double w = R.Width(), h = R.Height();
  const double l = ulDouble2Int(cx - w * sx * 0.5), r = ulDouble2Int(cx + w * sx * 0.5);
  const double t = ulDouble2Int(cy - h * sy * 0.5), b = ulDouble2Int(cy + h * sy * 0.5);
  // The order is top left, bottom left, bottom right, top right. It must match src in
  // TransformRuler, and TransformRasterFrame reads points 0 and 2 as opposite corners.
  const UCPointD points[4] = {{l, t}, {l, b}, {r, b}, {r, t}};
  if (!UsesRasterFrames()) {
    TransformRuler(points, -1, 0);
    if (apply == 1) {
      UCWaitCursor wait;
      // The points are target corners, not factors, so passing them a second time does not
      // multiply the scaling. This call adds the new image and, where none was placed, a new fit
      // area. Raster frames are scaled only when apply is 1; otherwise they are just centred.
      TransformRulerFix(points, -1, 0);
    }
  } else if (apply == 1) {
    UCWaitCursor wait;
    TransformRasterFrame(points);
  }
  return AlignCentres(0, false);
}

// The result is a point, not an extent: all four sides come from the centre of e, so left and top
// hold its layer position and the size is zero.
UCRect QVTextFrameV4Layer::RulerExtentInLayer(const UCRect &e) const {
  const UCPointD c = QVRulerFunction::LayerToPage(UCPointD((e.left + e.right) / 2, (e.top + e.bottom) / 2));
  const UCPointD l = QVLayer::PageToLayer(c);
  return UCRect(static_cast<int32_t>(l.x), static_cast<int32_t>(l.y), static_cast<int32_t>(l.x), static_cast<int32_t>(l.y));
}

// Maps the current extent of all rulers onto the four points, for one object or, with a negative
// index, for all of them. Even a single object is mapped from the common extent, not from its own
// box.
void QVTextFrameV4Layer::TransformRuler(const UCPointD *points, int index, int) {
  if (!GetRuler() || !points) return;
  const UCRect before = GetRulerExtent();
  const UCRect c0 = RulerExtentInLayer(before);
  // The fit area's distance from the frame's centre has to be taken now, because the extent it
  // refers to is gone after the transform.
  const double ox = (m_fitRect.left + m_fitRect.right) / 2 - c0.left, oy = (m_fitRect.top + m_fitRect.bottom) / 2 - c0.top;
  const double w0 = m_fitRect.Width(), h0 = m_fitRect.Height();
  const UCPointD src[4] = {UCPointD(before.left, before.top), UCPointD(before.left, before.bottom),
                           UCPointD(before.right, before.bottom), UCPointD(before.right, before.top)};
  const UCPointD dst[4] = {points[0], points[1], points[2], points[3]};
  QVVec4Transform transform;
  for (int i = 0; i < GetRulerCount(); ++i)
    if (index < 0 || index == i) {
      transform.TransformRuler(GetRulerObject(i), src, dst);
      GetRulerObject(i)->UpdateBoundingBox();
    }
  CalcRulerExtent();
  // Only a placed fit area is carried along. The width and height checks also protect the
  // divisions that follow.
  if (m_userFit != 1 || m_fitRect.IsRectEmpty() || before.Width() <= 0 || before.Height() <= 0) return;
  const UCRect after = GetRulerExtent();
  const UCRect c1 = RulerExtentInLayer(after);
  const double sx = double(after.Width()) / before.Width(), sy = double(after.Height()) / before.Height();
  // Distance and size grow by the same factors. If the extent doubles in width, a fit area 40 wide
  // with its centre 10 to the right becomes 80 wide, 20 to the right.
  const double nx = ox * sx + c1.left, ny = oy * sy + c1.top;
  m_fitRect = UCRectD(nx - sx * w0 / 2, ny - sy * h0 / 2, nx + sx * w0 / 2, ny + sy * h0 / 2);
}

void QVTextFrameV4Layer::TransformRulerFix(const UCPointD *points, int index, int flag) {
  TransformRuler(points, index, flag);
  // The image must be renewed first, since CalcFitRect looks for the inscribed rectangle in its
  // pixels.
  RefreshRulerImage();
  if (!(m_userFit == 1 && !m_fitRect.IsRectEmpty())) CalcFitRect();
}

// Resamples every raster frame into the rectangle given by points 0 and 2; the other two points
// are ignored. The pixels come from m_rasterSources when there is one for each frame, otherwise
// from the frame's present image.
void QVTextFrameV4Layer::TransformRasterFrame(const UCPointD *points) {
  if (!points) return;
  const UCRectD F = QVLayer::LayerToPage(m_fitRect);
  RECT xr{0, 0, 0, 0};
  // The old extent must be read before the loop replaces the images, because the placed fit area
  // is mapped from it at the end.
  GetFrameExtent(xr);
  const UCRect X = FromRECT(xr);
  UCRect S = X;
  const bool paired = m_rasterSources.GetSize() == m_rasterFrames.GetSize();
  if (paired) {
    RECT all{0, 0, 0, 0};
    bool any = false;
    for (int i = 0; i < m_rasterSources.GetSize(); ++i) {
      RECT r{0, 0, 0, 0};
      m_rasterSources[i]->GetExtentRect(r);
      if (r.right <= r.left || r.bottom <= r.top) continue;
      if (!any) all = r, any = true;
      all = RECT{std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
                 std::max(all.bottom, r.bottom)};
    }
    S = FromRECT(all);
  }
  const UCPointD a = QVRulerFunction::LayerToPage(points[0]), b = QVRulerFunction::LayerToPage(points[2]);
  const UCRectD D(a.x, a.y, b.x, b.y);
  const double P = OffsetOf(GetPageDocument());
  for (int i = 0; i < m_rasterFrames.GetSize(); ++i) {
    QVLayer *frame = m_rasterFrames[i];
    QVLayer *source = paired ? m_rasterSources[i] : frame;
    UCVOffscreen *from = source->GetOffscreenImage();
    if (!frame->GetOffscreenImage() || !from) continue;
    const UCRectD s = source->PageToLayer(UCRectD(S.left, S.top, S.right, S.bottom));
    UCRectD t = frame->PageToLayer(D);
    const double Rf = frame->GetResolution() > 0 ? frame->GetResolution() : 600;
    UCPoint o = frame->GetOffset();
    // A bitmap cannot begin before its own origin, so an overhang goes into the offset instead.
    // With t from -30 to 100, P = 1200 and Rf = 600, the offset drops by 60 and t runs from 0 to
    // 130. The offset must be worked out before t.left is cleared.
    if (t.left < 0) {
      t.right -= t.left;
      o.x += static_cast<int32_t>(P * t.left / Rf);
      t.left = 0;
    }
    if (t.top < 0) {
      t.bottom -= t.top;
      o.y += static_cast<int32_t>(P * t.top / Rf);
      t.top = 0;
    }
    frame->SetOffset(o);
    UCVOffscreen *made = UCVOffscreen::CreateOffscreen(from->GetBitCount());
    if (!made) ucThrowError(8, 0);
    try {
      // The bitmap reaches from the layer's origin to the right and bottom of t, so a target that
      // starts further in keeps its empty margin.
      made->Create(ucGetVirtualMemory(), std::max(1, static_cast<int>(t.right)), std::max(1, static_cast<int>(t.bottom)),
                   from->GetResolution());
      UCVOffscreenAutoLock src(from, 0), dst(made, 1);
      made->ChangeResolution2(static_cast<int>(t.left), static_cast<int>(t.top), static_cast<int>(t.Width()),
                              static_cast<int>(t.Height()), from, static_cast<int>(s.left), static_cast<int>(s.top),
                              static_cast<int>(s.Width()), static_cast<int>(s.Height()),
                              UCVOffscreen::CHANGE_RESOLUTION_AREA, 0);
    } catch (...) {
      UCVOffscreen::DeleteOffscreen(made);
      throw;
    }
    UCVOffscreen *old = frame->GetOffscreenImage();
    frame->SetOffscreenImage(made);
    // Without separate sources, from is this same image, so it can be deleted only after the
    // resampling and once the frame holds the new one.
    UCVOffscreen::DeleteOffscreen(old);
    frame->SetWidth(made->GetWidth());
    frame->SetHeight(made->GetHeight());
  }
  if (!(m_userFit == 1 && !m_fitRect.IsRectEmpty())) {
    CalcFitRect();
    return;
  }
  if (X.Width() <= 0 || X.Height() <= 0) return;
  const double sx = D.Width() / X.Width(), sy = D.Height() / X.Height();
  // The fit area keeps its relative place: with X from 100 to 200 and D from 50 to 250, a left
  // side at 120 goes to 90.
  const UCRectD moved((F.left - X.left) * sx + D.left, (F.top - X.top) * sy + D.top, (F.right - X.left) * sx + D.left,
                      (F.bottom - X.top) * sy + D.top);
  m_fitRect = QVLayer::PageToLayer(moved);
}

// Moves the whole balloon, text included, by a distance in offset units. The fit area is relative
// to the layer and comes along unchanged.
void QVTextFrameV4Layer::OffsetOffset(const UCPoint &delta) {
  if (GetRuler()) QVRulerLayer::OffsetOffset(delta);
  if (m_text) m_text->OffsetOffset(delta);
  if (UsesRasterFrames())
    for (int i = 0; i < m_rasterFrames.GetSize(); ++i) {
      const UCPoint o = m_rasterFrames[i]->GetOffset();
      m_rasterFrames[i]->SetOffset(UCPoint(o.x + delta.x, o.y + delta.y));
    }
  const UCPoint o = GetOffset();
  SetOffset(UCPoint(o.x + delta.x, o.y + delta.y));
}
