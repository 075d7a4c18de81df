// The page view's overlay image (current-layer marks, controls, the selection outline and tool feedback)
// and the selection outline's mask, its animation and its timer.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/view/pageview.h"
#include "app/view/selectarea.h"
#include "app/view/transform.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "common/image/ucvoffscreencache.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "core/render/qvbitmap.h"

namespace {

// Milliseconds, as SetTimer takes them: about three steps a second.
constexpr unsigned kSelectionPeriod = 333;

// Floor division, so that pixels left of or above the selection never read as its first column.
inline int64_t floorDiv(int64_t a, int64_t b) {
  // C++ division truncates toward zero, so the quotient is lowered by one when there is a
  // remainder and the signs differ. -1 / 4096 gives 0 and becomes -1, which the callers see as
  // outside.
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2.
inline int roundToInt(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// Whether any block of the image inside r holds memory.
bool hasBlockIn(UCVOffscreen *image, const UCRect &r) {
  UCBlockGetter blocks(image, r, 1);
  UCRect piece;
  // A single block with memory settles the answer, so the walk ends at the first one found.
  while (blocks.GetNextBlock(piece))
    if (!piece.IsRectEmpty() && image->GetBlockExist(piece.left, piece.top)) return true;
  return false;
}

}  // namespace

// ---- the overlay

void CPageView::RenderOverlay(int all, const UCRect *clearRect) {
  // With all at 1 the contents are drawn again; with any other value only the outline is, as long
  // as the image is still valid. clearRect narrows the clearing alone, not the drawing that
  // follows it.
  UCRect v;
  GetViewRect(v, 0);
  // Leaves before anything is allocated, so overlayImage can still be null after a call.
  if (v.IsRectEmpty()) return;
  // The view state the stored image was drawn for: size, rotation, scroll position and scale. A
  // difference in one of the six forces a rebuild even when only the outline was asked for.
  const int32_t key[6] = {v.right, v.bottom, rotation, GetHScrollPos(), GetVScrollPos(), scale};
  const bool valid = std::equal(key, key + 6, overlayImageKey) && overlayImage && overlayImage->GetBaseAddress();
  // A still valid image asked only for the outline keeps everything else it holds.
  if (valid && all != 1) {
    DrawOutlineIfShown();
    return;
  }
  if (valid) {
    const int w = overlayImage->GetWidth(), h = overlayImage->GetHeight(), stride = overlayImage->GetRowBytes();
    unsigned char *base = overlayImage->GetBaseAddress();
    if (!clearRect) {
      std::memset(base, 0, static_cast<size_t>(stride) * h);
    } else {
      // Clipped to the image first, because the clearing below writes straight into its memory.
      const UCRect c(std::max<int>(clearRect->left, 0), std::max<int>(clearRect->top, 0),
                     std::min<int>(clearRect->right, w), std::min<int>(clearRect->bottom, h));
      if (!c.IsRectEmpty()) {
        // Full-width rows lie next to each other in memory and go in one call. Otherwise each row
        // is cleared on its own at four bytes a pixel, so a left edge of 10 starts at byte 40.
        if (c.left == 0 && c.right == w)
          std::memset(base + static_cast<size_t>(c.top) * stride, 0, static_cast<size_t>(stride) * c.Height());
        else
          for (int y = c.top; y < c.bottom; ++y)
            std::memset(base + static_cast<size_t>(y) * stride + c.left * 4, 0, static_cast<size_t>(c.Width()) * 4);
      }
    }
  } else {
    // The mask was built for the old scroll position and scale. Dropping it here makes the outline
    // call at the end build a new one.
    if (HasSelection()) selectionMaskValid = 0;
    // Only another size, or an image without memory, needs a new buffer. After a scroll or a zoom
    // the old one is kept and cleared.
    if (v.right != overlayImageKey[0] || v.bottom != overlayImageKey[1] || !overlayImage ||
        !overlayImage->GetBaseAddress()) {
      overlayImageKey[0] = v.right;
      overlayImageKey[1] = v.bottom;
      if (overlayImage) overlayImage->Destroy();
      else overlayImage = new QVBitmap;
      overlayImage->Create(v.right, v.bottom, 32);
    }
    // Stores the other four values; the size was stored above along with the buffer it describes.
    std::copy(key + 2, key + 6, overlayImageKey + 2);
    std::memset(overlayImage->GetBaseAddress(), 0,
                static_cast<size_t>(overlayImage->GetRowBytes()) * overlayImage->GetHeight());
  }
  // The output preview shows what the file will hold: the layers' marks (rulers, guides, perspective
  // lines, areas) are in no file.
  if (!currentDisplayLayers) RebuildCurrentLayerArray();
  if (currentDisplayLayers && GetRenderFlags() == 0) {
    // Settled before anything is drawn, since the outline at the end appears only in the top view.
    SetTopView(IsInActiveWindow());
    // Blending reads the base image alongside the overlay, so it is used only when both have the
    // same size; otherwise the layers are drawn plainly.
    const bool blend = baseImage && baseImage->GetWidth() == overlayImage->GetWidth() &&
                       baseImage->GetHeight() == overlayImage->GetHeight();
    // Runs from the highest index down, so the layer at index 0 is drawn last and lies over the
    // others.
    for (int i = currentDisplayLayers->GetCount() - 1; i >= 0; --i) {
      QVLayer *layer = currentDisplayLayers->GetLayer(i);
      if (!layer) continue;
      if (blend) layer->BitmapBlendRender(*overlayImage, this, v, *baseImage);
      else layer->BitmapRender(overlayImage, this, v);
    }
  }
  // From here on the order sets what covers what: controls over the layers' marks, then the
  // transform's frame, then the selection outline.
  RenderControls(overlayImage, v);
  if (docHandler) {
    CTransform *transform = docHandler->GetTransform();
    // A transform belongs to one view. Another view on the same document leaves its frame out.
    if (transform && transform->IsHandlesEnabled() && transform->GetView() == this)
      transform->DrawFrame(baseImage, *overlayImage);
  }
  DrawOutlineIfShown();
}

void CPageView::DrawOutlineIfShown() {
  // While redraws are being held back the outline is left out as well.
  if (!HasSelection() || pendingRedraws > 0) return;
  // Not handed on to the caller, so whoever calls this has to present the image itself.
  UCRect changed;
  if (isTransformed) DrawSelectionOutlineTransformed(&changed);
  else DrawSelectionOutline(&changed);
}

int CPageView::IsInActiveWindow() {
  CPageWindow *active = GetActivePageWindow();
  // Both sides are converted to the common base class, so the same object compares equal whatever
  // type GetPageView returns. Without an active page window the result is 0.
  return active && static_cast<CBaseWindow *>(active->GetPageView()) == static_cast<CBaseWindow *>(this);
}

void CPageView::DrawFeedbackSegment(UCPoint from, UCPoint to, int eraseOnly) {
  // Tested before the redraw, so feedback never creates the image by itself.
  if (!overlayImage) return;
  // Redrawing everything wipes the previous segment, so segments do not pile up while a tool is
  // dragged. With eraseOnly set, the work on the image ends here.
  RenderOverlay(1, nullptr);
  if (!eraseOnly) overlayImage->DrawSegment(from.x, from.y, to.x, to.y, 1, 0x80000000u, 1);
  PresentRect(nullptr);
}

int CPageView::AnimateSelection(UCGdi *gdi) {
  // Activating a window redraws no overlay, so the step itself follows which view is on top.
  if (docHandler) SetTopView(IsInActiveWindow());
  CSelectArea *area = docHandler ? docHandler->GetSelectArea() : nullptr;
  CBaseApp *app = GetApp();
  const HWND main = app ? app->GetMainWindow() : nullptr;
  // Null handler and area are tested first because the later conditions call through the area. A
  // step refused here returns 0 and leaves the phase as it was, so the dashes resume where they
  // stopped.
  if (!docHandler || !area || hideSelectArea || !IsSelectAreaShown() || IsCaptured(nullptr) ||
      area->GetState() == 0 || IsTransforming() || !area->GetShowOutline() || (m_hWnd && ::IsIconic(m_hWnd)) ||
      (main && ::IsIconic(main)) || pendingRedraws > 0 || !IsTopView())
    return 0;
  UCRect drawn;
  if (isTransformed) DrawSelectionOutlineTransformed(&drawn);
  else DrawSelectionOutline(&drawn);
  // An empty rectangle means no outline pixel was touched, so there is nothing to present; the
  // phase still advances.
  if (!drawn.IsRectEmpty()) PresentRect(&drawn, gdi);
  // Advanced after the drawing. A redraw between two steps therefore uses the phase that the next
  // step will draw, and the dashes do not jump.
  ++selectionPhase;
  return 1;
}

void CPageView::UpdateSelectionTimer() {
  if (!docHandler || !m_hWnd) return;
  // Can be called at any time: killing a timer that is not running does no harm, and setting it
  // again under the same identifier replaces the old one. The navigator never runs it.
  if (!HasSelection() || isNavigator) ::KillTimer(m_hWnd, PAGEVIEW_TIMER_SELECTION);
  else ::SetTimer(m_hWnd, PAGEVIEW_TIMER_SELECTION, kSelectionPeriod, nullptr);
}

// ---- the outline of unrotated views

int CPageView::DrawSelectionOutline(UCRect *changed) {
  // Emptied before the early returns, so the caller always gets a rectangle that matches what was
  // drawn. The return value can be 1 while this is still empty.
  if (changed) changed->SetRectEmpty();
  CSelectArea *area = docHandler ? docHandler->GetSelectArea() : nullptr;
  if (!area || hideSelectArea || !IsSelectAreaShown() || !IsTopView()) return 0;
  UCRect R;
  GetViewRect(R, 1);
  // Selects between the selection's two sets of image and layer: 1 while a transform is running,
  // otherwise 0.
  const int t = IsTransforming() ? 1 : 0;
  UCVOffscreen *S = area->GetOffscreen(t);
  QVLayer *L = area->GetLayer(t);
  QVPageDocument *page = GetPageDocument();
  // The mask is kept between calls. An animation step normally skips this block and draws the same
  // mask at another phase.
  if (!selectionMaskValid && !isNavigator) {
    if (!S || !L || !page || scale <= 0) return 0;
    const double offRes = page->GetOffsetResolution();
    UCPoint origin;
    GetPageOriginAt(origin, offRes, 0);
    const UCPoint off = L->GetOffset();
    // The layer's place relative to the page origin, turned from offset resolution into the
    // layer's own pixels. A distance of 300 at offset resolution 600 is 150 in a layer of 300.
    const UCPoint o(static_cast<int>((off.x - origin.x) * L->GetResolution() / offRes),
                    static_cast<int>((off.y - origin.y) * L->GetResolution() / offRes));
    const int64_t hs = GetHScrollPos(), vs = GetVScrollPos(), mx = scrollMargin.cx, my = scrollMargin.cy, s = scale;
    // The visible part in page pixels, with a margin of about one view pixel. Scale 4096 is 1:1.
    // With hs 100, mx 20 and s 2048 the left edge is (80 * 4096 - 4096) / 2048 = 158. The 64-bit
    // operands keep the products from overflowing.
    UCRect need(static_cast<int>(((hs - mx) * 4096 - 4096) / s), static_cast<int>(((vs - my - 1) * 4096) / s),
                static_cast<int>(((R.Width() + hs - mx + 1) * 4096) / s),
                static_cast<int>(((R.Height() + vs - my + 1) * 4096) / s));
    // From page pixels into the selection image's own pixels, the coordinates its blocks are
    // looked up by.
    need.OffsetRect(-o.x, -o.y);
    UCRect bounds;
    area->GetRect(bounds, t);
    need &= S->GetRect();
    // Returning 0 here, or just below when no block holds memory, leaves selectionMaskValid at 0,
    // so the next call tries again, for example after scrolling back.
    if (!need.IsIntersectRect(&bounds)) return 0;
    if (!hasBlockIn(S, need)) return 0;
    if (!selectionMask) selectionMask = new QVBitmap;
    selectionMask->Destroy();
    // One pixel wider on each side than the view needs, so that an edge at the view's border still
    // has neighbours to be compared with.
    selectionMask->Create(R.right + 2, R.bottom + 2, 1);
    std::memset(selectionMask->GetBaseAddress(), 0,
                static_cast<size_t>(selectionMask->GetRowBytes()) * selectionMask->GetHeight());
    int copied = 0;
    {
      // Held while the block pointers from GetSpan are in use; the scope ends it before the mask
      // is processed further.
      UCVOffscreenAutoLock lock(S, 0);
      UCBlockGetter blocks(S, need, 0);
      UCRect piece;
      const double k = s / 4096.0;
      // Moves a scaled page position to its place in the mask: margin, scroll position, the
      // rectangle's corner and the one-pixel border.
      const double shiftX = double(mx - hs + 1 + R.left), shiftY = double(my - vs + 1 + R.top);
      while (blocks.GetNextBlock(piece)) {
        // Rounds down to the start of the block, which works only while kBlockSize is a power of
        // two.
        const int bx = piece.left & ~(UCVOffscreen::kBlockSize - 1), by = piece.top & ~(UCVOffscreen::kBlockSize - 1);
        int n = 0;
        unsigned char *p = S->GetSpan(bx, by, n);
        // A block without memory holds no selected pixels. It is passed over and not counted as
        // copied.
        if (!p) continue;
        QVBitmap block;
        block.SetReference(p, UCVOffscreen::kBlockSize, UCVOffscreen::kBlockSize, S->GetBitCount());
        // A 1-bit selection is already on or off; only an 8-bit one has to be cut at a threshold.
        if (S->GetBitCount() == 8) block.SetThreshold(S->GetMonoTransThreshold() + 1);
        // Blocks at the right and bottom can reach past the image, so only the part inside it is
        // copied.
        const UCRect b = UCRect(bx, by, bx + UCVOffscreen::kBlockSize, by + UCVOffscreen::kBlockSize) & S->GetRect();
        const double dx = (b.left + o.x) * k + shiftX, dy = (b.top + o.y) * k + shiftY;
        // When shrinking, the fractional position goes straight to the copy. From 1:1 upward the
        // target is rounded to whole pixels and the lost fraction is passed as a source offset:
        // with k = 2 and dx = 10.6, ix is 11 and the offset (10.6 - 11) / 2 = -0.2.
        if (s < 4096) {
          block.StretchCopy3(*selectionMask, dx, dy, b.Width() * k, b.Height() * k, 0, 0, b.Width(), b.Height());
        } else {
          const int ix = roundToInt(dx), iy = roundToInt(dy);
          block.StretchCopy2(*selectionMask, ix, iy, roundToInt(b.Width() * k), roundToInt(b.Height() * k), 0, 0,
                             b.Width(), b.Height(), (dx - ix) / k, (dy - iy) / k);
        }
        ++copied;
      }
    }
    // The copied shape is filled, and this step reduces it to its edge. With nothing copied the
    // mask gives up its memory but still counts as valid, so the drawing below is skipped and the
    // search is not repeated at each step.
    if (copied) selectionMask->DigSelectArea(UCRect(0, 0, R.right, R.bottom));
    else selectionMask->Destroy();
    selectionMaskValid = 1;
  }
  if (selectionMask && selectionMask->GetBaseAddress() && selectionMaskValid && overlayImage && !isNavigator && L) {
    UCRect b;
    area->GetRect(b, t);
    const UCPoint real = L->GetRealOffset();
    // Brings the selection's bounds to page coordinates before they are mapped to the window.
    // Three pixels are then added around them, and the view rectangle limits the result.
    b.OffsetRect(real.x, real.y);
    UCRect w;
    PageToWindowBounds(w, b);
    w.InflateRect(3, 3);
    const UCRect d = R & w;
    if (!d.IsRectEmpty()) {
      selectionMask->DrawSelectArea(*overlayImage, d, selectionPhase);
      if (changed) *changed = d;
    }
  }
  return 1;
}

// ---- the outline of rotated and mirrored views

void CPageView::GetSelectionMapping(int32_t *m) const {
  // The index order is a contract with BuildSelectionMaskTransformed, which reads the nine values
  // by position: scale, page offset, the four matrix values, then the offset toward the page.
  m[0] = scale;
  m[1] = pageOffset.x;
  m[2] = pageOffset.y;
  std::copy(toViewMatrix, toViewMatrix + 4, m + 3);
  m[7] = toPageOffset.x;
  m[8] = toPageOffset.y;
}

int CPageView::BuildSelectionMaskTransformed(QVBitmap *mask, UCVOffscreen *S, const int32_t *map,
                                             const UCRect &area) {
  // Works backward: for each canvas pixel it finds the selection pixel that lands there, so a
  // turned view gets no holes. The result is a filled shape, and the caller has to reduce it to an
  // outline.
  CSelectArea *sel = docHandler ? docHandler->GetSelectArea() : nullptr;
  QVLayer *L = sel ? sel->GetLayer(IsTransforming() ? 1 : 0) : nullptr;
  QVPageDocument *page = GetPageDocument();
  UCRect R;
  GetViewRect(R, 1);
  mask->Destroy();
  mask->Create(R.right + 2, R.bottom + 2, 1);
  std::memset(mask->GetBaseAddress(), 0, static_cast<size_t>(mask->GetRowBytes()) * mask->GetHeight());
  // The mask is already created and cleared, so a missing selection yields a blank mask and still
  // returns 1.
  if (!S || !L || !page) return 1;
  // The divisor must be positive, both for the division itself and for the remainders kept below;
  // 4096 stands for 1:1.
  const int64_t D = map[0] > 0 ? map[0] : 4096;
  const int64_t x0 = map[1], y0 = map[2], mxx = map[3], mxy = map[4], myx = map[5], myy = map[6], ox = map[7],
                oy = map[8];
  // The selection's top-left in its own pixels, against the page origin the mapping starts from.
  UCPoint off;
  sel->GetOffset(off);
  const double offRes = page->GetOffsetResolution();
  UCPoint origin;
  GetPageOriginAt(origin, L->GetResolution(), 0);
  const int64_t tlx = static_cast<int64_t>(off.x * L->GetResolution() / offRes) - origin.x;
  const int64_t tly = static_cast<int64_t>(off.y * L->GetResolution() / offRes) - origin.y;
  const int hs = GetHScrollPos(), vs = GetVScrollPos();
  const int W = S->GetWidth(), H = S->GetHeight(), bits = S->GetBitCount(), threshold = S->GetMonoTransThreshold();
  const int rowBytes = S->GetBlockRowBytes();
  // Splits the step for one pixel into a whole part and a remainder from 0 to D - 1, so the inner
  // loop needs no division. A step of -1000 with D 4096 becomes -1 and 3096.
  const int64_t stepQx = floorDiv(mxx, D), stepRx = mxx - stepQx * D;
  const int64_t stepQy = floorDiv(myx, D), stepRy = myx - stepQy * D;
  UCVOffscreenAutoLock lock(S, 0);
  // Neighbouring pixels mostly share a block, so it is fetched only when the index changes. A
  // block without memory is remembered as null in the same way.
  int curBlock = -1;
  unsigned char *blockBase = nullptr;
  // Starts one pixel outside the area and ends beyond it, to fill the mask's border as well.
  const int cx0 = area.left - 1, cx1 = area.right + 1;
  for (int cy = area.top - 1; cy <= area.bottom; ++cy) {
    // Mask rows sit one pixel below the view rectangle's top-left corner.
    const int my = cy - vs + R.top + 1;
    if (my < 0 || my >= mask->GetHeight()) continue;
    unsigned char *row = mask->GetBaseAddress() + static_cast<size_t>(my) * mask->GetRowBytes();
    // Worked out anew for each row, in 64 bits, from the canvas position; the loop then only adds
    // steps along the row.
    const int64_t nx = mxx * (cx0 - x0) + mxy * (cy - y0) + ox, ny = myx * (cx0 - x0) + myy * (cy - y0) + oy;
    int64_t qx = floorDiv(nx, D), rx = nx - qx * D, qy = floorDiv(ny, D), ry = ny - qy * D;
    for (int cx = cx0; cx <= cx1; ++cx) {
      const int mx = cx - hs + R.left + 1;
      const int64_t sx = qx - tlx, sy = qy - tly;
      // Pixels outside the mask or the selection are skipped, but the stepping after this block
      // must still run for them, or the rest of the row would shift.
      if (mx >= 0 && mx < mask->GetWidth() && sx >= 0 && sy >= 0 && sx < W && sy < H) {
        const int ix = static_cast<int>(sx), iy = static_cast<int>(sy);
        const int index = S->GetBlockIndexFast(ix, iy);
        if (index != curBlock) {
          int n = 0;
          curBlock = index;
          blockBase = S->GetSpan(ix & ~(UCVOffscreen::kBlockSize - 1), iy & ~(UCVOffscreen::kBlockSize - 1), n);
        }
        if (blockBase) {
          const unsigned char *line = blockBase + static_cast<size_t>(iy & (UCVOffscreen::kBlockSize - 1)) * rowBytes;
          const int bx = ix & (UCVOffscreen::kBlockSize - 1);
          // The leftmost pixel is the top bit: for bx 10 this reads byte 1 with 0x20. An 8-bit
          // pixel counts only above the threshold.
          const bool on = bits == 1 ? (line[bx >> 3] & (0x80 >> (bx & 7))) != 0 : line[bx] > threshold;
          if (on) row[mx >> 3] |= static_cast<unsigned char>(0x80 >> (mx & 7));
        }
      }
      qx += stepQx;
      rx += stepRx;
      // Both remainders were below D, so their sum is below 2 * D and one subtraction is enough.
      if (rx >= D) {
        rx -= D;
        ++qx;
      }
      qy += stepQy;
      ry += stepRy;
      if (ry >= D) {
        ry -= D;
        ++qy;
      }
    }
  }
  return 1;
}

int CPageView::DrawSelectionOutlineTransformed(UCRect *changed) {
  if (changed) changed->SetRectEmpty();
  CSelectArea *area = docHandler ? docHandler->GetSelectArea() : nullptr;
  if (!area || hideSelectArea || !IsSelectAreaShown() || !IsTopView()) return 0;
  const int t = IsTransforming() ? 1 : 0;
  UCVOffscreen *S = area->GetOffscreen(t);
  QVLayer *L = area->GetLayer(t);
  UCRect R;
  GetViewRect(R, 1);
  const int hs = GetHScrollPos(), vs = GetVScrollPos();
  if (!selectionMaskValid && !isNavigator) {
    if (!selectionMask) selectionMask = new QVBitmap;
    // The view's area in canvas coordinates, the system in which the mapping and the mask builder
    // work.
    const UCRect C(hs, vs, hs + R.Width(), vs + R.Height());
    UCPoint corners[4];
    CanvasToPage(corners[0], C.left, C.top);
    CanvasToPage(corners[1], C.right, C.top);
    CanvasToPage(corners[2], C.left, C.bottom);
    CanvasToPage(corners[3], C.right, C.bottom);
    UCRect P(corners[0], corners[0]);
    // After a turn or a mirroring the corners come in no fixed order, so the bounds are gathered
    // from all four.
    for (const UCPoint &c : corners) P.UnionPoint(c);
    UCPoint origin;
    GetPageOriginAt(origin, BaseResolution(), 0);
    // Widened before multiplying; 4096 again stands for 1:1.
    const auto toCache = [&](int v) { return static_cast<int>(int64_t{v} * renderScale / 4096); };
    UCRect cacheRect(toCache(P.left) - toCache(origin.x), toCache(P.top) - toCache(origin.y),
                     toCache(P.right) - toCache(origin.x), toCache(P.bottom) - toCache(origin.y));
    UCVOffscreen *cache = render && render->m_pageCache ? render->m_pageCache->GetThisOffscreen() : nullptr;
    bool rendered = false;
    if (cache) rendered = hasBlockIn(cache, cacheRect);
    // Without rendered page content in this area the mask gives up its memory yet is marked valid
    // below. No outline appears until selectionMaskValid is cleared again.
    if (!rendered) {
      selectionMask->Destroy();
    } else {
      int32_t map[9];
      GetSelectionMapping(map);
      if (BuildSelectionMaskTransformed(selectionMask, S, map, C))
        selectionMask->DigSelectArea(UCRect(0, 0, R.right, R.bottom));
      else
        selectionMask->Destroy();
    }
    selectionMaskValid = 1;
  }
  if (selectionMask && selectionMask->GetBaseAddress() && selectionMaskValid && overlayImage && L) {
    UCRect b;
    area->GetRect(b, t);
    const UCPoint real = L->GetRealOffset();
    b.OffsetRect(real.x, real.y);
    UCRect w;
    PageToWindowBounds(w, b);
    w.InflateRect(3, 3);
    UCRect d = R;
    // Narrows d in place, so what is drawn and reported is only the part inside the view.
    if (d.IntersectRect(&w)) {
      selectionMask->DrawSelectArea(*overlayImage, d, selectionPhase);
      if (changed) *changed = d;
    }
  }
  return 1;
}
