/*
 * Keeps a page's selection as mask pixels in a layer, with a bounds rectangle and a state beside
 * it, and a second mask layer that can be matched to the first. Selecting operations save the
 * affected area to the attached record, drop the cached reduced masks, change the pixels, then
 * bring bounds, state and selected vector strokes up to date. Shapes are drawn into a work image
 * and combined with the mask, or limit a wand fill. Layers at lower resolutions read the selection
 * through reduced copies, which go stale as soon as the first mask changes.
 */
#include "app/view/selectarea.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "app/history/doitemselectarea.h"
#include "app/history/domanager.h"
#include "app/shell/baseapp.h"
#include "app/shell/toolmanager.h"
#include "app/tools/tool.h"
#include "app/view/pageview.h"
#include "app/view/selectmaskops.h"
#include "app/windows/pagedochandler.h"
#include "common/base/ucalert.h"
#include "common/brush/ucpolygon.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/mixer/ucfastpixelmixer.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvvectorsetting.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvrasvecintersect.h"

namespace {

constexpr uint32_t kSelect = 0xFF000000u;  // UCVOffscreen::ccrSelect32Bit
constexpr uint32_t kDeselect = 0;           // UCVOffscreen::ccrNotSelect32Bit
constexpr unsigned kWandAlert = 0x408002C9u;

UCVOffscreen *imageOf(QVLayer *layer) { return layer ? layer->GetOffscreenImage() : nullptr; }

// Turns a failed Create into a null answer, so callers check one result and no half-made image is
// left behind.
UCVOffscreen *newImage(int bits, int width, int height, double resolution, UCVirtualMemory *memory) {
  UCVOffscreen *img = UCVOffscreen::CreateOffscreen(bits);
  if (!img) return nullptr;
  try {
    img->Create(memory, width, height, resolution);
  } catch (...) {
    UCVOffscreen::DeleteOffscreen(img);
    return nullptr;
  }
  return img;
}

void deleteImage(UCVOffscreen *&img) {
  if (img) UCVOffscreen::DeleteOffscreen(img);
  img = nullptr;
}

void fillRect(UCVOffscreen *img, const UCRect &r, uint32_t colour) {
  if (!img || r.IsRectEmpty()) return;
  if (colour == kDeselect) {
    img->ClrRect(r);
    return;
  }
  img->RectFill(r, 0, colour);
}

}  // namespace

CSelectArea::CSelectArea(CPageDocHandler *handler) : m_handler(handler) {}

CSelectArea::~CSelectArea() { DeleteLayers(); }

QVLayer *CSelectArea::GetLayer(int index) { return index == 0 || index == 1 ? m_maskLayers[index] : nullptr; }

UCVOffscreen *CSelectArea::GetOffscreen(int index) { return imageOf(GetLayer(index)); }

int CSelectArea::GetRect(UCRect &out, int index) {
  out = index == 0 || index == 1 ? m_maskBounds[index] : UCRect();
  return !out.IsRectEmpty();
}

void CSelectArea::GetOffset(UCPoint &out) { out = m_maskLayers[0] ? m_maskLayers[0]->GetOffset() : UCPoint(0, 0); }

void CSelectArea::FireStateEvent() {
  if (CBaseApp *app = GetApp()) app->FireEvent(APPEVENT_SELECTION_CHANGED, m_state, this, nullptr);
}

// ---- masks and their layers

void CSelectArea::StyleLayer(QVLayer *layer) {
  if (!layer) return;
  layer->SetMainColor(0xFFFFFF00u);
  layer->Colorize(1);
  layer->SetTransparency(128);
}

QVLayer *CSelectArea::NewMaskLayer(int bitCount) {
  QVPageDocument *page = m_handler ? m_handler->GetPageDocument() : nullptr;
  if (!page) return nullptr;
  QVLayer *layer = page->CreateNewLayer(page->GetWidthAsPixel(), page->GetHeightAsPixel(), bitCount,
                                        page->GetBaseResolution(), "", QVKIND_BITMAP, 0);
  if (!layer) return nullptr;
  layer->SetName("");
  StyleLayer(layer);
  return layer;
}

// Either both layers exist afterwards or neither does: a failure on the second one deletes the
// first too.
int CSelectArea::CreateMaskLayers(int bitCount) {
  DeleteLayers();
  for (int i = 0; i < 2; ++i) {
    m_maskLayers[i] = NewMaskLayer(bitCount);
    if (!m_maskLayers[i]) {
      DeleteLayers();
      return 0;
    }
  }
  return 1;
}

void CSelectArea::DeleteLayers() {
  for (QVLayer *&l : m_maskLayers) {
    delete l;
    l = nullptr;
  }
  delete m_snapshot;
  m_snapshot = nullptr;
  delete m_moveRecord;
  m_moveRecord = nullptr;
  DropReducedMasks();
}

// The layer becomes this object's to delete, as DeleteLayers does. The one it replaces is not
// deleted here and stays the caller's concern.
void CSelectArea::SetLayer(QVLayer *layer, int index) {
  if (index != 0 && index != 1) return;
  m_maskLayers[index] = layer;
  StyleLayer(layer);
}

void CSelectArea::SetRect(const UCRect &rect, int index) {
  if (index == 0 || index == 1) m_maskBounds[index] = rect;
}

void CSelectArea::SetState(int state, int broadcast) {
  m_state = state;
  if (broadcast) FireStateEvent();
}

// A shape clipped to nothing ends as no selection, whatever state was asked for.
void CSelectArea::SetStateFromBounds(int state, int index) {
  SetState(GetRect(m_maskBounds[index], index) ? state : SELECTAREA_NONE, 1);
}

// Searches for selected pixels only within the changed rectangle joined with the old bounds, so
// rect must cover every pixel newly selected. With old bounds 10 to 20 and a change at 30 to 40,
// columns 10 to 40 are searched. A null rect searches the whole image.
void CSelectArea::UpdateBounds(const UCRect *rect, int index) {
  UCVOffscreen *img = GetOffscreen(index);
  if (!img) {
    m_maskBounds[index] = UCRect();
    return;
  }
  UCRect area = img->GetRect();
  // The area is worked out before the bounds are written, so a caller may pass the bounds
  // themselves as rect, as IntersectWith does.
  if (rect) area = (*rect | m_maskBounds[index]) & img->GetRect();
  tagRECT extent{};
  tagRECT limit = area;
  m_maskBounds[index] = area.IsRectEmpty() || !img->GetExtentRect(extent, &limit) ? UCRect() : UCRect(extent);
}

// To be called once the mask's pixels have been changed directly. The reduced masks go first
// because SelectVectorStrokes may ask for one and would otherwise get the old pixels; the bounds
// come before the state and the strokes, which depend on them.
int CSelectArea::OnMaskChanged(const UCRect *rect) {
  DropReducedMasks();
  UpdateBounds(rect, 0);
  SetShapeState();
  SelectVectorStrokes();
  NotifyTool();
  return m_state != SELECTAREA_NONE;
}

// Callers do this before they write to the mask, while the old pixels are still there. Without a
// record attached nothing is kept.
void CSelectArea::Save(const UCRect &rect) {
  if (m_record) m_record->SaveArea(rect);
}

void CSelectArea::SetOffset(const UCPoint &move) {
  if (m_maskLayers[0]) m_maskLayers[0]->OffsetOffset(move);
}

// With nothing selected the answer is the whole layer, since an operation without a selection
// applies everywhere. Otherwise it is the mask's bounds in the layer's coordinates, clipped to the
// layer, and may be empty when the selection lies beside it.
void CSelectArea::GetLayerRect(UCRect &out, QVLayer *layer) {
  if (!layer) {
    out = UCRect();
    return;
  }
  const UCRect whole(0, 0, layer->GetWidth(), layer->GetHeight());
  if (m_state == SELECTAREA_NONE || !m_maskLayers[0] || m_maskBounds[0].IsRectEmpty()) {
    out = whole;
    return;
  }
  out = m_maskLayers[0]->LayerToLayer(m_maskBounds[0], *layer) & whole;
}

int CSelectArea::IsSelectedAt(CPageView *view, int x, int y) {
  UCVOffscreen *img = GetOffscreen(0);
  if (!view || !img) return 0;
  UCPoint p;
  view->PageToLayerPoint(p, x, y, m_maskLayers[0]);
  if (!img->GetRect().PtInRect(p)) return 0;
  UCVOffscreenAutoLock lock(img, 0);
  // Any non-zero value counts, so a pixel only partly covered by a soft edge is selected too.
  return selectMaskValue(img, p.x, p.y) != 0;
}

void CSelectArea::NotifyTool() {
  CBaseApp *app = GetApp();
  CToolManager *tools = app ? app->GetToolManager() : nullptr;
  CTool *tool = tools ? tools->GetCurrentTool() : nullptr;
  QVMain *main = QVMain::GetMain();
  QVPageDocument *page = m_handler ? m_handler->GetPageDocument() : nullptr;
  if (tool) tool->SetTarget(main ? main->m_dummyLayerManager : nullptr, nullptr,
                             page ? page->GetCurrentLayer() : nullptr, this, 0);
}

// Soft needs 8 bits; a hard shape keeps the present depth when it joins a selection and drops to 1
// bit when it starts a new one. Adding a soft shape to a 1-bit mask thus widens it with its
// pixels, while a new hard one after a soft mask gets a blank image. If the depth already fits,
// the pixels stay even without keep, so a new selection must clear them itself.
int CSelectArea::SetMaskDepth(QVLayer *layer, int keep, int soft) {
  UCVOffscreen *old = imageOf(layer);
  if (!old) return 0;
  const int want = soft ? 8 : keep ? old->GetBitCount() : 1;
  if (want == old->GetBitCount()) return 1;
  UCVOffscreen *img =
      newImage(want, old->GetWidth(), old->GetHeight(), old->GetResolution(), old->GetVirtualMemory());
  if (!img) return 0;
  if (keep) {
    try {
      copySelectMask(img, old, old->GetRect());
    } catch (...) {
      deleteImage(img);
      return 0;
    }
  }
  // The old image is deleted only after the layer has its replacement. Image pointers fetched
  // before this call may be dangling afterwards and must be fetched again.
  layer->SetOffscreenImage(img);
  layer->SetBitCount(want);
  UCVOffscreen::DeleteOffscreen(old);
  return 1;
}

// Gives the second mask the first one's depth and size. A mismatch replaces its image with a blank
// one, so its bounds are emptied as well; a matching image is left with its contents.
void CSelectArea::MatchSecondMask() {
  UCVOffscreen *first = GetOffscreen(0), *second = GetOffscreen(1);
  if (!first || !m_maskLayers[1]) return;
  if (second && second->GetBitCount() == first->GetBitCount() && second->GetWidth() == first->GetWidth() &&
      second->GetHeight() == first->GetHeight())
    return;
  UCVOffscreen *img = newImage(first->GetBitCount(), first->GetWidth(), first->GetHeight(), first->GetResolution(),
                               first->GetVirtualMemory());
  if (!img) return;
  m_maskLayers[1]->SetOffscreenImage(img);
  m_maskLayers[1]->SetBitCount(img->GetBitCount());
  m_maskLayers[1]->SetWidth(img->GetWidth());
  m_maskLayers[1]->SetHeight(img->GetHeight());
  if (second) UCVOffscreen::DeleteOffscreen(second);
  m_maskBounds[1] = UCRect();
}

// Switches a 1-bit mask to 8 bits and any other depth to 1.
int CSelectArea::ConvertMaskLayerDepth(QVLayer *layer) {
  UCVOffscreen *old = imageOf(layer);
  if (!old) return 0;
  const int want = old->GetBitCount() == 1 ? 8 : 1;
  UCVOffscreen *img =
      newImage(want, old->GetWidth(), old->GetHeight(), old->GetResolution(), old->GetVirtualMemory());
  if (!img) return 0;
  // 8-bit values above the threshold stay selected at 1 bit.
  copySelectMask(img, old, old->GetRect(), old->GetMonoTransThreshold());
  layer->SetOffscreenImage(img);
  layer->SetBitCount(want);
  UCVOffscreen::DeleteOffscreen(old);
  // The reduced masks are made from the first mask alone, so converting another layer leaves them
  // valid.
  if (layer == m_maskLayers[0]) DropReducedMasks();
  return 1;
}

void CSelectArea::DropReducedMasks() {
  for (UCVOffscreen *&m : m_reducedMasks) deleteImage(m);
}

// The factor is the mask's resolution over the one asked for: 600 over 150 gives 4, kept in slot
// 1. Factor 1 returns the mask itself; factors other than 1, 2, 4 and 8 return null though the
// factor is still reported. The images belong to this object and last until DropReducedMasks.
UCVOffscreen *CSelectArea::GetReducedMask(double resolution, int *factor) {
  UCVOffscreen *img = GetOffscreen(0);
  const int f = img && resolution > 0 ? static_cast<int>(img->GetResolution() / resolution) : 0;
  if (factor) *factor = f;
  if (f == 1) return img;
  const int slot = f == 2 ? 0 : f == 4 ? 1 : f == 8 ? 2 : -1;
  // A missing mask also ends here, because its factor is 0; the code below can rely on img.
  if (slot < 0) return nullptr;
  if (!m_reducedMasks[slot]) {
    UCVOffscreen *r = newImage(img->GetBitCount(), img->GetWidth() / f, img->GetHeight() / f,
                               img->GetResolution() / f, img->GetVirtualMemory());
    if (!r) return nullptr;
    try {
      if (f == 2) r->ChangeResolutionHalfAll(img);
      else if (f == 4) r->ChangeResolutionQuarterAll(img);
      else r->ChangeResolutionOctantalAll(img);
    } catch (...) {
      deleteImage(r);
      return nullptr;
    }
    m_reducedMasks[slot] = r;
  }
  return m_reducedMasks[slot];
}

// Answers with the selection as an image that fits the layer. When owned comes back 1 the caller
// must delete the image; when 0 it is the mask or a cached reduction and must not be deleted or
// kept past the next mask change.
UCVOffscreen *CSelectArea::GetMaskForLayer(int *owned, QVLayer *layer) {
  *owned = 0;
  if (!layer) return nullptr;
  UCVOffscreen *mask = GetOffscreen(0);
  UCVirtualMemory *memory = mask ? mask->GetVirtualMemory() : nullptr;
  if (m_state == SELECTAREA_NONE || !mask) {
    // No selection means the whole layer may be changed, so the caller gets a fully selected image
    // and needs no separate case.
    UCVOffscreen *all = newImage(1, layer->GetWidth(), layer->GetHeight(), layer->GetResolution(), memory);
    if (!all) return nullptr;
    fillRect(all, all->GetRect(), kSelect);
    *owned = 1;
    return all;
  }
  int f = 0;
  UCVOffscreen *reduced = GetReducedMask(layer->GetResolution(), &f);
  if (!reduced || f <= 0) return nullptr;
  const UCRect b = m_maskBounds[0];
  const UCRect inReduced(b.left / f, b.top / f, b.right / f, b.bottom / f);
  const UCRect inLayer = m_maskLayers[0]->LayerToLayer(b, *layer);
  // Equal rectangles mean the reduced mask and the layer share an origin, so the shared image will
  // do. If the selection starts at 400 with factor 4, it starts at 100 in the reduced mask; a
  // layer that has it at 90 needs a copy shifted by 10 pixels.
  if (inReduced == inLayer) return reduced;
  UCVOffscreen *out =
      newImage(reduced->GetBitCount(), layer->GetWidth(), layer->GetHeight(), layer->GetResolution(), memory);
  if (!out) return nullptr;
  try {
    out->Copy(inLayer.left, inLayer.top, inReduced.Width(), inReduced.Height(), reduced, inReduced.left,
              inReduced.top, 0);
  } catch (...) {
    deleteImage(out);
    return nullptr;
  }
  *owned = 1;
  return out;
}

// Pixels, bounds and state are kept together, so it has to run before an operation changes any of
// the three.
void CSelectArea::SaveSnapshot() {
  delete m_snapshot;
  m_snapshot = nullptr;
  QVPageDocument *page = m_handler ? m_handler->GetPageDocument() : nullptr;
  if (m_maskLayers[0]) m_snapshot = m_maskLayers[0]->CopyLayer(1, page, 0, 0);
  m_snapshotBounds = m_maskBounds[0];
  m_snapshotState = m_state;
}

// Null means there is no mask; a failed allocation throws instead, so a caller that has already
// found a mask can use the result unchecked.
UCVOffscreen *CSelectArea::NewWorkImage(int bitCount) {
  UCVOffscreen *mask = GetOffscreen(0);
  if (!mask) return nullptr;
  UCVOffscreen *img =
      newImage(bitCount, mask->GetWidth(), mask->GetHeight(), mask->GetResolution(), mask->GetVirtualMemory());
  if (!img) throw std::bad_alloc();
  return img;
}

// ---- deselecting

void CSelectArea::Clear(int empty, int snapshot, int broadcast) {
  if (snapshot) SaveSnapshot();
  DropReducedMasks();
  UCVOffscreen *img = GetOffscreen(0);
  if (!img) return;
  Save(m_maskBounds[0]);
  if (empty) {
    img->DestroyAllBlock();
  } else if (QVLayer *fresh = NewMaskLayer(1)) {
    // The new layer takes over the old offset, so later shapes land at the same place on the page.
    fresh->SetOffset(m_maskLayers[0]->GetOffset());
    delete m_maskLayers[0];
    m_maskLayers[0] = fresh;
  } else {
    img->DestroyAllBlock();
  }
  m_maskBounds[0] = UCRect();
  SetState(SELECTAREA_NONE, broadcast);
  if (m_handler) m_handler->ClearVectorSelection(0);
}

void CSelectArea::ClearBoth(int empty) {
  Save(m_maskBounds[0]);
  DropReducedMasks();
  for (int i = 0; i < 2; ++i) {
    UCVOffscreen *img = GetOffscreen(i);
    if (!img) continue;
    if (empty) img->DestroyAllBlock();
    else fillRect(img, img->GetRect(), kDeselect);
    m_maskBounds[i] = UCRect();
  }
  SetState(SELECTAREA_NONE, 1);
  m_showOutline = 1;
}

// ---- shapes

void CSelectArea::EndShape() {
  UpdateBounds(nullptr, 0);
  SetShapeState();
  SelectVectorStrokes();
}

// Handles rectangles without a work image, since they can be filled straight into the mask. With a
// wand kind the rectangle only limits the wand's fill, and the plain rectangle is selected if the
// wand answers 0.
void CSelectArea::SelectRect(CPageView *view, const UCRect &rect, int mode, int soft, int wandKind,
                             const CSelectWandParams *wand) {
  UCVOffscreen *img = GetOffscreen(0);
  if (!img) return;
  DropReducedMasks();
  const UCRect b = rect & img->GetRect();
  // Both the new rectangle and the old selection are saved, as a new or intersecting shape also
  // changes pixels outside the rectangle.
  Save(b);
  Save(m_maskBounds[0]);
  if (!SetMaskDepth(m_maskLayers[0], mode != SELECT_NEW, soft)) return;
  // SetMaskDepth may have replaced the image, which makes the pointer fetched above invalid.
  img = GetOffscreen(0);
  if (wandKind) {
    std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> shape(NewWorkImage(1), UCVOffscreen::DeleteOffscreen);
    fillRect(shape.get(), b, kSelect);
    if (SelectByWand(view, shape.get(), b, wandKind, wand, mode, soft)) return;
  }
  const bool empty = m_maskBounds[0].IsRectEmpty();
  // Intersecting with an empty selection selects the rectangle, just as a new selection would.
  if (mode == SELECT_NEW || (mode == SELECT_INTERSECT && empty)) {
    if (mode == SELECT_NEW) Clear(1, 0, 1);
    fillRect(GetOffscreen(0), b, kSelect);
    // The clipped rectangle: the bounds never leave the image.
    m_maskBounds[0] = b;
    SetStateFromBounds(SELECTAREA_RECT, 0);
  } else if (mode == SELECT_ADD) {
    fillRect(img, b, kSelect);
    // The union is exact without a search, because the filled rectangle is selected throughout.
    // Subtracting needs UpdateBounds instead, as it can shrink the bounds by any amount.
    m_maskBounds[0] |= b;
    SetShapeState();
  } else if (mode == SELECT_SUBTRACT) {
    fillRect(img, b, kDeselect);
    UpdateBounds(&b, 0);
    SetShapeState();
  } else if (mode == SELECT_INTERSECT) {
    const UCRect e = m_maskBounds[0];
    if (!e.IsIntersectRect(&b)) {
      Clear(1, 1, 1);
    } else {
      // Clears what lies outside b as four bands. For e from (0, 0) to (100, 100) and b from (20,
      // 30) to (60, 70), these are rows 0 to 30, columns 0 to 20 and 60 to 100 of rows 30 to 70,
      // then rows 70 to 100. Pixels inside b keep their values, so soft edges survive.
      fillRect(img, UCRect(e.left, e.top, e.right, b.top), kDeselect);
      fillRect(img, UCRect(e.left, std::max(e.top, b.top), b.left, std::min(e.bottom, b.bottom)), kDeselect);
      fillRect(img, UCRect(b.right, std::max(e.top, b.top), e.right, std::min(e.bottom, b.bottom)), kDeselect);
      fillRect(img, UCRect(e.left, b.bottom, e.right, e.bottom), kDeselect);
      UpdateBounds(&b, 0);
      SetShapeState();
    }
  }
  SelectVectorStrokes();
}

namespace {

// Soft shapes are drawn as coverage into an 8-bit work image with this mixer.
struct CoverageDraw {
  // The target stays locked for writing as long as this object lives, so it must outlive the
  // drawing. The mixer is declared after the lock and is therefore destroyed before the lock is
  // released.
  explicit CoverageDraw(UCVOffscreen *target) : lock(target, 1) {
    fast.SetDstOffscreen(target);
    fast.SetColor(kSelect);
    fast.SetDrawCompositioin(0);
  }
  UCVOffscreenAutoLock lock;
  UCFastPixelMixer fast;
};

}  // namespace

// Draws from the unclipped rectangle, so an ellipse reaching past the image keeps its true curve;
// only the combining is limited to the clipped one.
void CSelectArea::SelectEllipse(CPageView *view, const UCRect &rect, int mode, int soft, int wandKind,
                                const CSelectWandParams *wand) {
  UCVOffscreen *img = GetOffscreen(0);
  if (!img) return;
  DropReducedMasks();
  const UCRect b = rect & img->GetRect();
  Save(b);
  Save(m_maskBounds[0]);
  if (!SetMaskDepth(m_maskLayers[0], mode != SELECT_NEW, soft)) return;
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> work(NewWorkImage(soft ? 8 : 1),
                                                               UCVOffscreen::DeleteOffscreen);
  if (soft) {
    CoverageDraw d(work.get());
    // The right and bottom edges are exclusive. For columns 10 to 21 the pixels run from 10 to 20,
    // which gives centre (10 + 21 - 1) / 2 = 15 and width 10; the hard branch passes the same last
    // pixel to ArcFill.
    UCPolygon(&d.fast).DrawEllipse(nullptr, work.get(), (rect.left + rect.right - 1) / 2.0,
                                   (rect.top + rect.bottom - 1) / 2.0, rect.Width() - 1, rect.Height() - 1, 0, 1);
  } else {
    work->ArcFill(rect.left, rect.top, rect.right - 1, rect.bottom - 1, kSelect, nullptr);
  }
  if (wandKind && SelectByWand(view, work.get(), b, wandKind, wand, mode, soft)) return;
  combineSelectShape(*this, work.get(), b, mode);
  EndShape();
}

// The points come as x, y pairs, and fewer than three select nothing. Fill kind 2 draws soft edges
// at 8 bits, 1 fills the fractional outline hard, and any other kind rounds the points to whole
// pixels first.
void CSelectArea::SelectPolygon(CPageView *view, const double *xy, int count, int mode, int fillKind, int wandKind,
                                const CSelectWandParams *wand) {
  UCVOffscreen *img = GetOffscreen(0);
  if (!img || count < 3) return;
  DropReducedMasks();
  double x0 = xy[0], y0 = xy[1], x1 = xy[0], y1 = xy[1];
  for (int i = 1; i < count; ++i) {
    x0 = std::min(x0, xy[2 * i]);
    x1 = std::max(x1, xy[2 * i]);
    y0 = std::min(y0, xy[2 * i + 1]);
    y1 = std::max(y1, xy[2 * i + 1]);
  }
  // Rounds outwards and adds one for the exclusive edge: x from 2.3 to 7.6 gives 2 to 9, which
  // covers pixels 2 to 8.
  const UCRect box(static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
                   static_cast<int>(std::ceil(x1)) + 1, static_cast<int>(std::ceil(y1)) + 1);
  const UCRect b = box & img->GetRect();
  Save(box);
  Save(m_maskBounds[0]);
  const int soft = fillKind == 2;
  if (!SetMaskDepth(m_maskLayers[0], mode != SELECT_NEW, soft)) return;
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> work(NewWorkImage(soft ? 8 : 1),
                                                               UCVOffscreen::DeleteOffscreen);
  UCVOffscreenAutoLock workLock(work.get(), 1);
  if (fillKind == 1 || fillKind == 2) {
    UCPolyVertex v;
    for (int i = 0; i < count; ++i) v.Add(xy[2 * i], xy[2 * i + 1]);
    if (fillKind == 2) {
      CoverageDraw d(work.get());
      UCPolygon(&d.fast).DrawPolygonAA(nullptr, work.get(), &v);
    } else {
      UCPolygon::FillPolygon(nullptr, work.get(), &v, kSelect, 0, nullptr, 0, 255);
    }
  } else {
    std::vector<UCPoint> pts(count);
    for (int i = 0; i < count; ++i)
      pts[i] = UCPoint(static_cast<int>(std::lround(xy[2 * i])), static_cast<int>(std::lround(xy[2 * i + 1])));
    work->FillPolygon(pts.data(), count, nullptr, kSelect, 0, 255);
  }
  // Drawing ends here, so the write lock is given up before the wand or the combining takes the
  // image.
  workLock.Unlock();
  if (wandKind && SelectByWand(view, work.get(), b, wandKind, wand, mode, soft)) return;
  combineSelectShape(*this, work.get(), b, mode);
  EndShape();
}

// Lets the wand fill closed areas inside the shape. An answer of 1 means the selection is
// finished, even when nothing was filled; 0 tells the caller to select the plain shape instead.
// The callers have already saved the affected area and set the mask's depth.
int CSelectArea::SelectByWand(CPageView *view, UCVOffscreen *shape, const UCRect &shapeRect, int wandKind,
                              const CSelectWandParams *params, int mode, int soft) {
  try {
    CSelectWandParams p = params ? *params : CSelectWandParams();
    uint32_t flags = p.flags;
    // Ctrl flips the lowest bit before the sum, so flags of 0 become 3 without the key and 4 with
    // it, before softness and wand kind are added.
    if (GetKeyState(VK_CONTROL) < 0) flags ^= 1;
    flags += 3;
    if (soft) flags += 0x1000000;
    static const uint32_t kinds[] = {0, 0x100000, 0x1000, 0x2000, 0x200000};
    if (wandKind >= 1 && wandKind <= 4) flags += kinds[wandKind];
    const int gap = p.lengthSet[0] ? p.lengths[0] : 0, expand = p.lengthSet[1] ? p.lengths[1] : 0;
    std::unique_ptr<CSelectWand> wand(CreateWand(flags));
    QVPageDocument *page = m_handler ? m_handler->GetPageDocument() : nullptr;
    UCVOffscreen *mask = GetOffscreen(0);
    std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> work(
        mode == SELECT_INTERSECT ? NewWorkImage(mask->GetBitCount()) : nullptr, UCVOffscreen::DeleteOffscreen);
    UCVOffscreen *target = work ? work.get() : mask;
    if (!wand || !wand->Execute(view, page, m_maskLayers[0], nullptr, target, nullptr)) return 0;
    // Clears only after the wand has run, so a wand that answers 0 leaves the old selection in
    // place. The first argument must stay 1: target points at the mask's image, which a replaced
    // layer would take with it.
    if (mode == SELECT_NEW) Clear(1, 1, 1);
    UCRect filled;
    // The closed-area colours: black selects, transparent deselects.
    const uint32_t colour = mode == SELECT_SUBTRACT ? UCVOffscreen::ccrTransmit32Bit : UCVOffscreen::ccrBlack32Bit;
    if (wand->FillArea(shape, shapeRect, colour, gap, 0, expand, 255, filled)) {
      if (work) IntersectWith(work.get());
      UpdateBounds(&shapeRect, 0);
      SetShapeState();
    }
    SelectVectorStrokes();
    return 1;
  } catch (...) {
    UCAlert alert;
    alert.SetAlertID(kWandAlert, 0);
    alert.doAlert(GetApp() ? GetApp()->GetMainWindow() : nullptr);
    return 0;
  }
}

// ---- colours

void CSelectArea::SelectColors(CPageView *view, QVLayer *layer, const uint32_t *colours, int count, double tolerance,
                               int mode) {
  UCVOffscreen *img = GetOffscreen(0);
  UCVOffscreen *src = imageOf(layer);
  if (!img || !src || !count) return;
  SaveSnapshot();
  DropReducedMasks();
  // New and add look at the whole mask. The other modes can only reduce the selection, so its
  // bounds are enough, and with nothing selected there is nothing to do.
  UCRect area = mode == SELECT_NEW || mode == SELECT_ADD ? img->GetRect() : m_maskBounds[0];
  if (area.IsRectEmpty()) return;
  area &= layer->LayerToLayer(UCRect(0, 0, layer->GetWidth(), layer->GetHeight()), *m_maskLayers[0]);
  if (QVPageDocument *page = m_handler ? m_handler->GetPageDocument() : nullptr) {
    const UCPoint o = m_maskLayers[0]->GetRealOffset();
    // The page in the mask's coordinates: with the mask at (-50, -20) and a page of 1000 x 800, it
    // runs from (50, 20) to (1050, 820). Colours in parts of a layer beyond the page are thus not
    // selected.
    area &= UCRect(-o.x, -o.y, page->GetWidthAsPixel() - o.x, page->GetHeightAsPixel() - o.y);
  }
  (void)view;
  Save(area);
  if (mode == SELECT_NEW) img->DestroyAllBlock();
  selectMaskByColours(img, m_maskLayers[0], src, layer, area, colours, count, tolerance, mode);
  UpdateBounds(&area, 0);
  SetShapeState();
  SelectVectorStrokes();
}

// ---- whole-mask operations

void CSelectArea::SelectAll(CPageView *view) {
  DropReducedMasks();
  UCRect old;
  GetRect(old, 0);
  Save(old);
  // A fresh layer returns the mask to the page's size and one bit. If it cannot be made, the old
  // one is used again and SelectRect clears it.
  if (QVLayer *fresh = NewMaskLayer(1)) {
    delete m_maskLayers[0];
    m_maskLayers[0] = fresh;
  }
  UCVOffscreen *img = GetOffscreen(0);
  if (!img) return;
  UCRect r = img->GetRect();
  if (view) {
    UCPoint origin;
    UCSize size;
    view->GetPageOriginAt(origin, img->GetResolution(), 0);
    view->GetPageSizeAt(size, img->GetResolution(), 0);
    const UCPoint o = m_maskLayers[0]->GetRealOffset();
    r = UCRect(origin.x - o.x, origin.y - o.y, origin.x - o.x + size.cx, origin.y - o.y + size.cy);
  }
  SelectRect(view, r, SELECT_NEW, 0, 0);
  // SelectRect has set the rectangle state, so the whole-page state must be set after it. A view
  // with a target layer keeps the rectangle state.
  if (!view || !view->GetTargetLayer()) SetState(m_maskBounds[0].IsRectEmpty() ? SELECTAREA_NONE : SELECTAREA_ALL, 1);
  SelectVectorStrokes();
}

// Without whole, only the part of the mask under the view's page is inverted, and pixels outside
// it keep their values.
void CSelectArea::Invert(CPageView *view, int whole) {
  UCVOffscreen *img = GetOffscreen(0);
  if (!img) return;
  SaveSnapshot();
  DropReducedMasks();
  Save(img->GetRect());
  UCRect area = img->GetRect();
  if (!whole && view) {
    UCPoint origin;
    UCSize size;
    view->GetPageOriginAt(origin, img->GetResolution(), 0);
    view->GetPageSizeAt(size, img->GetResolution(), 0);
    const UCPoint o = m_maskLayers[0]->GetRealOffset();
    area = UCRect(origin.x - o.x, origin.y - o.y, origin.x - o.x + size.cx, origin.y - o.y + size.cy) & area;
  }
  invertSelectMask(img, area);
  UpdateBounds(&area, 0);
  SetShapeState();
  SelectVectorStrokes();
  NotifyTool();
}

// An empty selection takes the given mask as it is instead of staying empty. Nothing is saved to
// the record here; in SelectByWand the shape functions have done that beforehand.
void CSelectArea::IntersectWith(UCVOffscreen *mask) {
  UCVOffscreen *img = GetOffscreen(0);
  if (!img || !mask) return;
  DropReducedMasks();
  if (m_maskBounds[0].IsRectEmpty()) {
    copySelectMask(img, mask, img->GetRect());
    UpdateBounds(nullptr, 0);
    SetShapeState();
    return;
  }
  intersectSelectMask(img, mask, m_maskBounds[0]);
  UpdateBounds(&m_maskBounds[0], 0);
  SetShapeState();
}

void CSelectArea::MoveBy(int dx, int dy) {
  QVLayer *layer = m_maskLayers[0];
  if (!layer) return;
  const UCPoint before = layer->GetOffset();
  layer->OffsetOffset(UCPoint(dx, dy));
  const UCPoint after = layer->GetOffset();
  // A layer that grew its image took the move into its pixels; the rest moves the bounds.
  const double ratio = layer->GetResolution() / layer->GetOffsetResolution();
  // Only the part of the move that the offset did not take reaches the bounds, scaled to mask
  // pixels. For dx = 10, an offset that moved by 4 and a ratio of 2, the bounds shift by 12; if
  // the offset took it all, they stay.
  const int rx = static_cast<int>((dx - (after.x - before.x)) * ratio);
  const int ry = static_cast<int>((dy - (after.y - before.y)) * ratio);
  m_maskBounds[0].OffsetRect(rx, ry);
  DropReducedMasks();
  // Once moved, the selection no longer matches the whole page, but it is still a rectangle.
  if (m_state == SELECTAREA_ALL) SetState(SELECTAREA_RECT, 1);
}

int CSelectArea::KeyOffset(int key, UCPoint &offset) {
  return m_handler && m_handler->GetArrowKeyOffset(key, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0,
                                                   &offset);
}

// Repeated presses gather in one record, which the key's release closes, so a held key makes a
// single history item. The answer is 0 when the key gives no movement, and 1 otherwise, even for a
// release without a record.
int CSelectArea::MoveByKey(CPageView *view, int key, int pressed) {
  UCPoint offset;
  if (!m_handler || !KeyOffset(key, offset) || (offset.x == 0 && offset.y == 0)) return 0;
  if (pressed) {
    if (!m_moveRecord) {
      m_moveRecord = new CDoItemMoveSelectArea(m_handler);
      m_moveRecord->Begin(this);
    }
    // Both render settings are switched off for this update and restored after the views have been
    // told, so the move leaves the view set as it was.
    const int progressive = view ? view->IsProgressiveRender() : 0, now = view ? view->GetRenderNow() : 0;
    if (view) {
      view->SetProgressiveRender(0);
      view->SetRenderNow(0);
      view->KillTimer(16001);
    }
    m_moveRecord->Move(offset);
    MoveBy(offset.x, offset.y);
    m_handler->SetViewsSelectionState(0);
    if (view) {
      view->SetProgressiveRender(progressive);
      view->SetRenderNow(now);
    }
    return 1;
  }
  if (m_moveRecord) {
    CDoItemMoveSelectArea *record = m_moveRecord;
    m_moveRecord = nullptr;
    // The manager takes over the record when End accepts it; otherwise it is deleted here. The
    // member was cleared first, so the next press starts a new record.
    if (record->End(this) && m_handler->GetDoManager()) m_handler->GetDoManager()->AddItem(record);
    else delete record;
    m_handler->SetViewsSelectionState(0);
    m_handler->UpdateViewsSelectionTimer();
  }
  return 1;
}

void CSelectArea::Grow(int amount, int cornerType, int abortable) {
  UCVOffscreen *img = GetOffscreen(0);
  if (!img || amount == 0 || m_maskBounds[0].IsRectEmpty()) return;
  // Growing may select pixels outside the old bounds, so the area widens: bounds 10 to 20 with
  // amount 3 give 7 to 23, then clipped to the image. A negative amount works within the old
  // bounds.
  UCRect area = m_maskBounds[0];
  if (amount > 0) area.InflateRect(amount, amount);
  area &= img->GetRect();
  Save(area);
  DropReducedMasks();
  growSelectMask(img, m_maskBounds[0], area, amount, cornerType, abortable);
  UpdateBounds(&area, 0);
  SetShapeState();
  SelectVectorStrokes();
  NotifyTool();
}

// Only a 1-bit mask with a selection is tested; for any other the answer is 0 and the state is
// left alone.
int CSelectArea::CheckRectangular() {
  UCVOffscreen *img = GetOffscreen(0);
  if (!img || img->GetBitCount() != 1 || m_maskBounds[0].IsRectEmpty()) return 0;
  const int full = isSelectMaskFull(img, m_maskBounds[0]);
  SetState(full ? SELECTAREA_RECT : SELECTAREA_SHAPE, 1);
  return full;
}

// ---- vector strokes

int CSelectArea::SelectVectorStrokes() {
  if (!m_handler) return 0;
  int answer = m_handler->IsStrokesSelected();
  m_handler->ClearVectorSelection(0);
  QVPageDocument *page = m_handler->GetPageDocument();
  QVMain *main = QVMain::GetMain();
  const uint32_t mode = main && main->m_vectorSetting ? main->m_vectorSetting->GetSelectType() : 0;
  if (!page || m_state == SELECTAREA_NONE || mode == 0) return answer;
  QVLayerPtrArray layers;
  page->GetLayerArray()->GetSelectedLayer(layers, 0, 0, 0, 1);
  for (int i = 0; i < layers.GetSize(); ++i) {
    auto *v4 = dynamic_cast<QVVectorV4Layer *>(layers[i]);
    if (!v4 || v4->GetLayerType() != QVKIND_VECTOR_V4) continue;
    QVRasVecIntersect intersect;
    SetupVectorIntersect(intersect, v4);
    if (intersect.SelectStroke(v4, mode == 2)) {
      m_handler->SetStrokesSelected(1);
      answer = 1;
    }
  }
  return answer;
}

// Any state but a free shape is described fully by a rectangle, so no mask image is needed. Vector
// coordinates have 16 units to a pixel: pixel 10 becomes 160.
void CSelectArea::SetupVectorIntersect(QVRasVecIntersect &intersect, QVLayer *layer) {
  if (!layer) return;
  if (m_state != SELECTAREA_SHAPE) {
    UCRect r;
    GetLayerRect(r, layer);
    intersect.SetIntersectAreaByVecRect(UCRect(r.left * 16, r.top * 16, r.right * 16, r.bottom * 16));
    return;
  }
  QVLayer *mask = m_maskLayers[0];
  const UCPoint mo = mask->GetOffset(), lo = layer->GetOffset();
  const double ratio = mask->GetResolution() / mask->GetOffsetResolution();
  // The distance between the two layers in the mask's full pixels: offsets 30 and 10 with a ratio
  // of 2 give 40. The clip rectangle, by contrast, is in pixels of the reduced mask.
  const UCPoint offset(static_cast<int>((mo.x - lo.x) * ratio), static_cast<int>((mo.y - lo.y) * ratio));
  int f = 0;
  UCVOffscreen *reduced = GetReducedMask(layer->GetResolution(), &f);
  if (!reduced || f <= 0) return;
  const UCRect b = m_maskBounds[0];
  const UCRect clip(b.left / f, b.top / f, b.right / f, b.bottom / f);
  intersect.SetIntersectAreaByOffscr(reduced, layer->GetResolution(), &clip, &offset);
}

// Deletes the image only if it was made for this reference; a borrowed one belongs to the
// selection area.
void CSelectMaskRef::Release() {
  if (m_owned && m_image) UCVOffscreen::DeleteOffscreen(m_image);
  Init();
}

// The old image must go first, because GetMaskForLayer overwrites the ownership mark and an owned
// image would be lost. A borrowed image goes stale when the mask changes, so the reference has to
// be refreshed after that.
void CSelectMaskRef::Refresh(CSelectArea *area, QVLayer *layer) {
  Release();
  if (area) m_image = area->GetMaskForLayer(&m_owned, layer);
}
