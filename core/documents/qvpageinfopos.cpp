// Rectangles of the page for output, and the preview picture.
#include <cmath>

#include "common/window/ucgdi.h"
#include "core/documents/qvpageinfo.h"
#include "platform/ulw/ulmath.h"

namespace {

// The frames of the finish rectangles on an output S x T, each B x A.
struct FrameLayout {
  // Scaled pixels throughout; B and A already include whatever bleed the caller wants.
  int S, T, B, A;
  bool spread;
  bool merge;
  int mergeDitch;  // scaled
  int edgeBleed;   // how far a merged rectangle reaches past its frame towards the centre line
  bool mergedPairCentred;  // both sides of a merged spread: one rectangle 2B wide centred on the output
};

// Sets only the halves it places and leaves the others untouched, so callers must run Clear first.
// The side has no meaning for a single page, which is reported as left.
void Place(const FrameLayout &f, int side, int &leftOn, UCRect &left, int &rightOn, UCRect &right) {
  const int half = f.S / 2;
  // The bottom is derived from the top so that the height is exactly A; when T - A is odd, the
  // spare row falls below.
  const int top = (f.T - f.A) / 2, bottom = top + f.A;
  if (!f.spread) {
    leftOn = 1;
    left.SetRect((f.S - f.B) / 2, top, (f.S - f.B) / 2 + f.B, bottom);
    return;
  }
  if (!f.merge) {
    const int inHalf = (half - f.B) / 2;
    if (side != 1) {
      leftOn = 1;
      left.SetRect(inHalf, top, inHalf + f.B, bottom);
    }
    if (side != 0) {
      rightOn = 1;
      right.SetRect(half + inHalf, top, half + inHalf + f.B, bottom);
    }
    return;
  }
  // The bleed reaches back over the merge ditch. With a half of 2100, a ditch of 30 and a bleed of
  // 50 the left side ends at 2120 and the right one starts at 2080, so the two overlap by 40.
  const int leftEnd = half - f.mergeDitch + f.edgeBleed;
  const int rightStart = half + f.mergeDitch - f.edgeBleed;
  if (side == 0) {
    leftOn = 1;
    left.SetRect(leftEnd - f.B, top, leftEnd, bottom);
  } else if (side == 1) {
    rightOn = 1;
    right.SetRect(rightStart, top, rightStart + f.B, bottom);
  } else if (f.mergedPairCentred) {
    leftOn = 1;
    left.SetRect((f.S - 2 * f.B) / 2, top, (f.S - 2 * f.B) / 2 + 2 * f.B, bottom);
  } else {
    // A merged pair is one rectangle, from the left side's start to the right side's end, and is
    // reported through the left flag alone.
    leftOn = 1;
    left.SetRect(leftEnd - f.B, top, rightStart + f.B, bottom);
  }
}

UCRect CentredOn(const UCRect &c, int w, int h) {
  // Taking w - w / 2 for the far side keeps odd sizes exact: a width of 5 spans cx - 2 to cx + 3.
  const int cx = (c.left + c.right) / 2, cy = (c.top + c.bottom) / 2;
  return UCRect(cx - w / 2, cy - h / 2, cx + w - w / 2, cy + h - h / 2);
}

void Clear(int &leftOn, UCRect &left, int &rightOn, UCRect &right) {
  leftOn = rightOn = 0;
  left.SetRectEmpty();
  right.SetRectEmpty();
}

}  // namespace

// Rounds to whole pixels at the base resolution first, then scales and cuts off the fraction: 4961
// pixels at 50 percent give 2480.
int QVPageInfo::ScaledPixels(const UCLength &length, double percent) const {
  return static_cast<int>(std::trunc(length.GetAsPixel(m_baseResolution) * percent / 100));
}

void QVPageInfo::GetFinishPos(double percent, int side, int finishOnly, int withDitch, int &leftOn, UCRect &left,
                              int &rightOn, UCRect &right) const {
  Clear(leftOn, left, rightOn, right);
  const int S = ScaledPixels(m_width, percent), T = ScaledPixels(m_height, percent);
  if (finishOnly != 1) {
    if (m_structure == 0 && (side == 0 || side == 1)) {
      int l = 0, r = 0;
      UCRect a, b;
      // Asks for the finish frame with bleed and centres a half-sheet on it; finishOnly is 1 here,
      // so the recursion ends after one step. For a merged spread the half-sheet follows the
      // frame: a frame from 200 to 2120 has its centre at 1160 and gives 110 to 2210.
      GetFinishPos(percent, side, 1, 1, l, a, r, b);
      if (l) {
        leftOn = 1;
        left = CentredOn(a, S / 2, T);
      }
      if (r) {
        rightOn = 1;
        right = CentredOn(b, S / 2, T);
      }
    } else {
      leftOn = 1;
      left.SetRect(0, 0, S, T);
    }
    return;
  }
  // Without the ditch the bleed below is 0 as well, so a merged frame stops short of the centre
  // line by the merge ditch.
  const double ditch = withDitch == 1 ? GetTombowDitch().GetAs(2) : 0;
  FrameLayout f{};
  f.S = S;
  f.T = T;
  f.B = ScaledPixels(UCLength(GetTombowWidth().GetAs(2) + 2 * ditch, 2), percent);
  f.A = ScaledPixels(UCLength(GetTombowHeight().GetAs(2) + 2 * ditch, 2), percent);
  f.spread = m_structure == 0;
  f.merge = m_tombowMerge != 0;
  f.mergeDitch = ScaledPixels(m_tombowMergeDitch, percent);
  f.edgeBleed = ScaledPixels(UCLength(ditch, 2), percent);
  Place(f, side, leftOn, left, rightOn, right);
}

void QVPageInfo::GetFinishPosForNCP(double percent, int side, int &leftOn, UCRect &left, int &rightOn,
                                    UCRect &right) const {
  Clear(leftOn, left, rightOn, right);
  FrameLayout f{};
  f.S = ScaledPixels(m_width, percent);
  f.T = ScaledPixels(m_height, percent);
  f.B = ScaledPixels(UCLength(GetTombowWidth().GetAs(2) + 10, 2), percent);
  f.A = ScaledPixels(UCLength(GetTombowHeight().GetAs(2) + 10, 2), percent);
  f.spread = m_structure == 0;
  f.merge = m_tombowMerge != 0;
  f.mergeDitch = ScaledPixels(m_tombowMergeDitch, percent);
  f.edgeBleed = ScaledPixels(GetTombowDitch(), percent);
  // For both sides of a merged spread this centres two frame widths on the output, whatever the
  // merge ditch is.
  f.mergedPairCentred = true;
  Place(f, side, leftOn, left, rightOn, right);
}

void QVPageInfo::GetEdgePos(double percent, int side, int &leftOn, UCRect &left, int &rightOn, UCRect &right) const {
  GetFinishPos(percent, side, 1, 1, leftOn, left, rightOn, right);
  // The bleed is equal on opposite sides, so it does not move the centre. Unlike in DrawGDI, the
  // page's edge offsets play no part.
  const int w = ScaledPixels(GetEdgeWidth(), percent), h = ScaledPixels(GetEdgeHeight(), percent);
  if (leftOn) left = CentredOn(left, w, h);
  if (rightOn) right = CentredOn(right, w, h);
}

void QVPageInfo::CalcPreviewRect(UCRect &out, const RECT &box) const {
  const int boxW = box.right - box.left, boxH = box.bottom - box.top;
  int w = 0, h = 0;
  ulCalcThumbSize(GetWidthAsPixel(), GetHeightAsPixel(), boxW, boxH, &w, &h);
  const int l = box.left + (boxW - w) / 2, t = box.top + (boxH - h) / 2;
  out.SetRect(l, t, l + w, t + h);
}

void QVPageInfo::DrawGDI(UCGdi &gdi, const RECT &box, int fill) const {
  UCRect page;
  CalcPreviewRect(page, box);
  if (page.IsRectEmpty()) return;
  if (fill) gdi.RectFill(page, RGB(255, 255, 255));
  gdi.FrameRect(page.left, page.top, page.right, page.bottom, 1, RGB(0, 0, 0));
  if (!m_enableDimension) return;

  // Preview pixels per inch of paper, taken from the width and used for both directions. A 420 mm
  // spread at 600 is 9921 pixels wide; drawn 113 wide it gives about 6.8, so a 5 mm mark is
  // roughly one pixel long.
  const double dpi = page.Width() * m_baseResolution / GetWidthAsPixel();
  auto X = [&](double mm) { return page.left + ulDouble2Int(mm * dpi / 25.4); };
  auto Y = [&](double mm) { return page.top + ulDouble2Int(mm * dpi / 25.4); };
  // A COLORREF holds blue in its high colour byte, so this is blue, not red.
  constexpr COLORREF kLine = 0xFF0000;
  auto line = [&](double x1, double y1, double x2, double y2) { gdi.DrawLine(X(x1), Y(y1), X(x2), Y(y2), 1, kLine); };

  const double hw = GetPaperWidth().GetAs(2), h = m_height.GetAs(2);
  const double tw = m_tombowWidth.GetAs(2), th = m_tombowHeight.GetAs(2), dt = m_tombowDitch.GetAs(2);
  const double ew = m_edgeWidth.GetAs(2), eh = m_edgeHeight.GetAs(2);
  const bool merged = m_structure == 0 && m_tombowMerge;
  const double md = merged ? m_tombowMergeDitch.GetAs(2) : 0;
  // Merged frames are placed from the centre line. With 210 mm pages, a 182 mm frame and a 4 mm
  // ditch the first starts at 24 and the second at 24 + 190 = 214, each 4 mm from the line at 210.
  // Unmerged they start at 14 and 224.
  const double firstX = merged ? hw - md - tw : (hw - tw) / 2;
  const double shift = merged ? tw + 2 * md : hw;
  for (int half = 0; half < GetPageCount(); ++half) {
    const double fx = firstX + half * shift, fy = (h - th) / 2;
    const double fr = fx + tw, fb = fy + th;
    // The bleed rectangle; the crop marks start on it and run outwards, so they stay clear of this
    // half's own print area.
    const double bl = fx - dt, bt = fy - dt, br = fr + dt, bb = fb + dt;
    // Marks parallel to the top and bottom run 5 mm out from the bleed line, those parallel to the
    // sides 10 mm.
    for (double y : {fy, bt}) line(bl, y, bl - 5, y);
    for (double y : {fy, bt}) line(br, y, br + 5, y);
    for (double y : {fb, bb}) line(bl, y, bl - 5, y);
    for (double y : {fb, bb}) line(br, y, br + 5, y);
    for (double x : {fx, bl}) line(x, bt, x, bt - 10);
    for (double x : {fr, br}) line(x, bt, x, bt - 10);
    for (double x : {fx, bl}) line(x, bb, x, bb + 10);
    for (double x : {fr, br}) line(x, bb, x, bb + 10);

    double offX = m_edgeOffsetX.GetAs(2);
    // The horizontal offset is stored as for a left page. A right page mirrors it and the second
    // half of a spread mirrors it again, so the halves always shift in opposite directions; the
    // vertical offset is never mirrored.
    if (IsRightPage()) offX = -offX;
    if (half == 1) offX = -offX;
    const double ex = fx + (tw - ew) / 2 + offX, ey = fy + (th - eh) / 2 + m_edgeOffsetY.GetAs(2);
    line(ex, ey, ex + ew, ey);
    line(ex + ew, ey, ex + ew, ey + eh);
    line(ex + ew, ey + eh, ex, ey + eh);
    line(ex, ey + eh, ex, ey);
  }
}
