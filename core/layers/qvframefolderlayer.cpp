/*
 * Holds a folder's panels as vector outlines and turns them into two page-sized images: the panel
 * lines, and a mask whose set pixels lie outside the closed panels. RefreshRulerImage derives both
 * from the outlines and has to run after the panels change. Two companion layers borrow the images
 * for rendering, mask first and lines over it, and must let go of them before an image is
 * replaced. Outlines are kept in 1/9600 inch, images in pixels of the page's base resolution
 * unless another is asked for, and the frame area in the layer's own pixels. Storage follows the
 * folder section with a ruler section and an image section.
 */
#include "core/layers/qvframefolderlayer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "common/archive/ucarchive.h"
#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/qvpageview.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/legacy/qvvectormath.h"
#include "platform/ulw/ulmath.h"

namespace {
// Initialising this constant registers the maker under the kind, which is how QVLayer::CreateLayer
// can build this class from a kind word.
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_FRAME_FOLDER, qvMakeLayer<QVFrameFolderLayer>);

// The caller owns the result. Create can throw after the image object exists, so the object is
// deleted before the error goes on.
UCVOffscreen *NewImage(int bits, int w, int h, double resolution) {
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(bits);
  try {
    image->Create(ucGetVirtualMemory(), w, h, resolution);
  } catch (...) {
    UCVOffscreen::DeleteOffscreen(image);
    throw;
  }
  return image;
}

// A page-sized image of the depth at the resolution: the old one cleared when it fits, else a new one.
UCVOffscreen *Remade(UCVOffscreen *old, int bits, int w, int h, double resolution) {
  if (old && old->IsLoadImage() && old->GetWidth() == w && old->GetHeight() == h) {
    if (old->GetResolution() != resolution) old->SetResolution(resolution);
    old->DestroyAllBlock();
    return old;
  }
  UCVOffscreen::DeleteOffscreen(old);
  return NewImage(bits, w, h, resolution);
}

constexpr uint32_t kPanelTag = 0x4E505651u;  // 'QVPN'

// Lengths in 1/9600 inch that a page can hold (about 260 m): others come from damaged data.
bool Plausible(double v) { return std::isfinite(v) && std::fabs(v) <= 1e8; }

// The panel form an older build wrote: count, then per panel int32 closed, int32 double line, double
// width, double ditch (both 1/9600 inch), int32 vertex count and the vertices as double pairs.
void ReadPanelForm(UCArchive &ar, QVRulerFunction &rulers) {
  int32_t count = 0;
  ar >> count;
  // A panel takes at least 28 bytes, a vertex 16.
  if (count < 0 || static_cast<uint64_t>(count) * 28 > ar.GetRemainingSectionSize()) ucThrowError(UC_ERR_FILE_FORMAT);
  // The check above counts just the 28-byte panel heads. Vertices of earlier panels use up the
  // same space, so the remaining size is checked again for each head.
  for (int32_t i = 0; i < count; ++i) {
    if (ar.GetRemainingSectionSize() < 28) ucThrowError(UC_ERR_FILE_FORMAT);
    int32_t closed = 0, doubleLine = 0, n = 0;
    double width = 0, ditch = 0;
    ar >> closed >> doubleLine >> width >> ditch >> n;
    // Widening to 64 bits before multiplying keeps a huge count from wrapping to a small size. A
    // panel of 4 vertices needs 64 more bytes.
    if (n < 0 || static_cast<uint64_t>(n) * 16 > ar.GetRemainingSectionSize() || !Plausible(width) ||
        !Plausible(ditch))
      ucThrowError(UC_ERR_FILE_FORMAT);
    // Held here until AddRulerObject2 takes it over, so a damaged vertex that throws does not leak
    // the panel.
    std::unique_ptr<QVRulerObject> panel(QVRuler::CreateRulerObject(0));
    for (int32_t v = 0; v < n; ++v) {
      UCPointD p;
      ar >> p.x >> p.y;
      if (!Plausible(p.x) || !Plausible(p.y)) ucThrowError(UC_ERR_FILE_FORMAT);
      panel->AddVertex(p);
    }
    panel->SetClosed(closed ? 1 : 0);
    panel->SetLineWidth(UCLength(width, 0, 9600));
    panel->SetLineDitch(doubleLine ? 1 : 0, UCLength(ditch, 0, 9600));
    rulers.AddRulerObject2(panel.release());
  }
}

// A folder that belongs to no page falls back on its own resolution, so the conversions here still
// have one to work with.
double BaseResolutionOf(const QVLayer &layer) {
  const QVPageInfo *info = layer.GetPageInfo();
  return info ? info->GetBaseResolution() : layer.GetResolution();
}

// Page pixels: the left and top side at 0 at least, the right and bottom side at the page size at most.
UCRect InsidePage(const QVLayer &layer, UCRect r) {
  // Without page information just the left and top sides are limited. On a page 200 pixels wide,
  // sides of -5 and 210 become 0 and 200.
  const QVPageInfo *info = layer.GetPageInfo();
  const int w = info ? info->GetWidthAsPixel() : INT32_MAX;
  const int h = info ? info->GetHeightAsPixel() : INT32_MAX;
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  if (r.right >= w) r.right = w;
  if (r.bottom >= h) r.bottom = h;
  return r;
}
}  // namespace

// The companion layers are not made here but in Create or ReadSelf. Until then the getters for
// them return null.
QVFrameFolderLayer::QVFrameFolderLayer() {
  SetLayerType(QVKIND_FRAME_FOLDER);
  SetDrawable(1);
  SetNonCloseOK(0);
  SetFrameEdit(1);
  SetSecondSwitch(1);
}

// Destroy leaves null in this class's own pointers, so running it again after an earlier call
// frees none of them twice.
QVFrameFolderLayer::~QVFrameFolderLayer() { Destroy(); }

void QVFrameFolderLayer::Create(int width, int height, int bitCount, double resolution, UCString name,
                                int makeBase) {
  SetUsePreview(1);
  QVFolderLayer::Create(width, height, bitCount, resolution, name);
  // A ruler that already exists is kept and just told the page's resolution, so its panels
  // survive.
  if (GetRuler()) GetRuler()->SetPageResolution(BaseResolutionOf(*this));
  else CreateRulerObject(BaseResolutionOf(*this));
  if (makeBase) CreateBaseFrame(GetPageDocument(), 0);
  // Takes the application's margin as the starting value. Without a main object the margin keeps
  // the value it had.
  if (const QVMain *main = QVMain::GetMain()) m_frameSpace = main->m_frameMargin;
  MakeCompanions();
}

// Both new layers are made before the old ones are deleted, so an exception while making either
// leaves the old pair in place.
void QVFrameFolderLayer::MakeCompanions() {
  std::unique_ptr<QVLayer> mask(QVLayer::CreateLayer(QVKIND_MASK, 3, GetPageDocument(), 0));
  std::unique_ptr<QVLayer> frame(QVLayer::CreateLayer(QVKIND_BITMAP, 3, GetPageDocument(), 0));
  delete m_maskLayer;
  delete m_frameImageLayer;
  m_maskLayer = mask.release();
  m_frameImageLayer = frame.release();
}

void QVFrameFolderLayer::Destroy() {
  // The companions go first, as they may still refer to the images released below.
  delete m_maskLayer;
  m_maskLayer = nullptr;
  delete m_frameImageLayer;
  m_frameImageLayer = nullptr;
  UCVOffscreen::DeleteOffscreen(m_maskImage);
  m_maskImage = nullptr;
  QVFolderLayer::Destroy();
  QVRulerFunction::Destroy();
}

void QVFrameFolderLayer::Lend(QVLayer *companion, UCVOffscreen *image) {
  auto *raster = dynamic_cast<QVBitmapLayer *>(companion);
  // Nothing happens when the companion already holds this very image, or when it is null or not a
  // raster layer. The folder goes on owning the image.
  if (raster && raster->GetOffscreenImage() != image) raster->CreateTemporary(image);
}

// Null unless both the image and the companion exist. The layer returned still belongs to the
// folder and borrows its image, so it must not be kept across a refresh.
QVLayer *QVFrameFolderLayer::GetMaskLayer() {
  if (!m_maskImage || !m_maskLayer) return nullptr;
  Lend(m_maskLayer, m_maskImage);
  return m_maskLayer;
}

QVLayer *QVFrameFolderLayer::GetFrameImageLayer() {
  if (!GetFrameImage() || !m_frameImageLayer) return nullptr;
  Lend(m_frameImageLayer, GetFrameImage());
  return m_frameImageLayer;
}

int QVFrameFolderLayer::RefreshRulerImage() { return RefreshRulerImage(BaseResolutionOf(*this)); }

// Rebuilds both images from the panels, reusing the old ones where the size fits. The size comes
// from the page's lengths at the given resolution: a page of 200 x 150 pixels at 600 dpi gives 100
// x 75 at 300.
int QVFrameFolderLayer::RefreshRulerImage(double resolution) {
  const QVPageInfo *info = GetPageInfo();
  const int w = info ? info->GetWidth().GetAsPixel(resolution) : GetWidth();
  const int h = info ? info->GetHeight().GetAsPixel(resolution) : GetHeight();
  // A companion may still hold the image about to be replaced.
  for (QVLayer *c : {m_maskLayer, m_frameImageLayer})
    if (auto *raster = dynamic_cast<QVBitmapLayer *>(c)) raster->SetOffscreenImage(nullptr);
  UCVOffscreen *frame = GetFrameImage();
  if (frame && frame->IsLoadImage() && frame->GetWidth() == w && frame->GetHeight() == h) {
    if (frame->GetResolution() != resolution) frame->SetResolution(resolution);
    frame->DestroyAllBlock();
  } else {
    SetFrameImage(NewImage(2, w, h, resolution));
  }
  m_maskImage = Remade(m_maskImage, 1, w, h, resolution);
  InternalRender(GetFrameImage(), m_maskImage);
  // OffsetOffset shifts the companions while the old images are still in use. The new images
  // already show the panels at their moved place, so a shift left here would count twice.
  if (m_frameImageLayer) m_frameImageLayer->SetOffset(UCPoint(0, 0));
  if (m_maskLayer) m_maskLayer->SetOffset(UCPoint(0, 0));
  // The images match the panels again: a folder left marked as being moved would draw nothing.
  SetImageState(0);
  return 1;
}

// Expects both images cleared and of equal size and resolution. It draws the lines of each panel,
// then cuts the closed ones out of the mask. Curves are turned into straight pieces first.
void QVFrameFolderLayer::InternalRender(UCVOffscreen *frame, UCVOffscreen *mask) {
  UCVOffscreenAutoLock lockFrame(frame, 1);
  UCVOffscreenAutoLock lockMask(mask, 1);
  QVPageDocument *page = GetPageDocument();
  // From 1/9600 inch to pixels: at 600 dpi the scale is 1/16, so a vertex at 1600 lands on pixel
  // 100.
  const double resolution = frame->GetResolution(), scale = resolution / 9600;
  bool masked = false;
  for (int k = 0; k < GetRulerCount(); ++k) {
    const QVRulerObject *panel = GetRulerObject(k);
    std::unique_ptr<QVRulerObject> line(panel->RulerFreeToLine());
    if (!line) continue;
    const int n = line->GetVertexCount();
    std::vector<UCPointD> exact(static_cast<size_t>(n));
    std::vector<UCPoint> points(static_cast<size_t>(n));
    // The lines are drawn from the exact positions, while the mask needs whole pixels, which the
    // casts get by cutting off the fraction.
    for (int i = 0; i < n; ++i) {
      const UCPointD *p = line->GetPointDirect(i);
      exact[i] = UCPointD(p->x * scale, p->y * scale);
      points[i] = UCPoint(static_cast<int32_t>(exact[i].x), static_cast<int32_t>(exact[i].y));
    }
    if (n < 1) continue;
    const int width = panel->GetLineWidth().GetAsPixel(resolution);
    // A double line is the usual outline plus a second one at the ditch distance. The second is
    // drawn here, and the usual one follows for both styles.
    if (panel->IsDoubleLine()) {
      std::vector<UCPointD> inner(static_cast<size_t>(n));
      UCRect box;
      GetDoubleLinePoint(exact.data(), n, panel->GetLineDitch().GetAsPixelD(resolution), 1, inner.data(), box);
      DrawDoubleLine(page, line.get(), exact.data(), inner.data(), n, frame, width, 0xFF000000, 0);
    }
    DrawSingleLine(page, line.get(), exact.data(), n, frame, width, 0xFF000000, 0, 0);
    // An open outline, or one with fewer than three points, has no inside: it gets its lines but
    // cuts no hole.
    if (!panel->IsClosed() || n < 3) continue;
    // The mask is filled once, at the first closed panel. Filling it again would close the holes
    // cut before, and with no closed panel it stays empty, so the contents are not cut at all.
    if (!masked) {
      mask->RectFill(UCRect(0, 0, mask->GetWidth(), mask->GetHeight()), 0, 0xFF000000);
      masked = true;
    }
    // True for a rectangle with sides along the axes, whichever way round it runs: the first form
    // starts with a vertical side, as in (0,0), (0,5), (9,5), (9,0), the second with a horizontal
    // one.
    const bool rectangle =
        n == 4 && ((points[0].x == points[1].x && points[1].y == points[2].y && points[2].x == points[3].x &&
                    points[3].y == points[0].y) ||
                   (points[0].y == points[1].y && points[1].x == points[2].x && points[2].y == points[3].y &&
                    points[3].x == points[0].x));
    if (rectangle) {
      // Corners 0 and 2 are opposite in both forms, so their smaller and larger coordinates give
      // the bounds whatever corner the outline starts at.
      const int32_t l = std::min(points[0].x, points[2].x), r = std::max(points[0].x, points[2].x);
      const int32_t t = std::min(points[0].y, points[2].y), b = std::max(points[0].y, points[2].y);
      // Inclusive, as the polygon fill covers its edges.
      mask->RectFill(UCRect(l, t, r + 1, b + 1), 1, 0);
    } else {
      mask->FillPolygon(points.data(), n, nullptr, 0, 0, 255);
    }
  }
}

// The bounds of all panels with their lines, in 1/9600 inch, and with the margin too if asked for.
// Without panels the result is the rectangle as constructed, and no margin is added.
UCRectD QVFrameFolderLayer::PanelBounds(int withSpace) const {
  UCRectD r;
  bool any = false;
  for (int k = 0; k < GetRulerCount(); ++k) {
    const QVRulerObject *p = GetRulerObject(k);
    UCRectD b = p->GetBoundingBox();
    // Grows by the full line width, and by the ditch for double lines. A width of 16 and a ditch
    // of 32 add 48 on each side, which is 3 pixels at 600 dpi.
    const double grow =
        p->GetLineWidth().GetAsPixelD(9600) + (p->IsDoubleLine() ? p->GetLineDitch().GetAsPixelD(9600) : 0);
    b.left -= grow;
    b.top -= grow;
    b.right += grow;
    b.bottom += grow;
    // The first panel replaces the starting rectangle instead of joining it, which would otherwise
    // pull the starting values into the result.
    if (!any) {
      r = b;
      any = true;
    } else {
      r.left = std::min(r.left, b.left);
      r.top = std::min(r.top, b.top);
      r.right = std::max(r.right, b.right);
      r.bottom = std::max(r.bottom, b.bottom);
    }
  }
  if (any && withSpace) {
    const double s = m_frameSpace.GetAsPixelD(9600);
    r.left -= s;
    r.top -= s;
    r.right += s;
    r.bottom += s;
  }
  return r;
}

// The same bounds in page pixels at the base resolution, the unit that InsidePage and PageToLayer
// work on here.
UCRect QVFrameFolderLayer::PanelPageRect(int withSpace) const {
  const UCRectD b = PanelBounds(withSpace);
  const double k = BaseResolutionOf(*this) / 9600;
  return UCRect(ulDouble2Int(b.left * k), ulDouble2Int(b.top * k), ulDouble2Int(b.right * k),
                ulDouble2Int(b.bottom * k));
}

// Panels plus margin, widened to the least size and cut to the page in page pixels, then stored in
// the layer's pixels.
void QVFrameFolderLayer::CalcFrameArea() { SetFrameArea(PageToLayer(CalcFrameAreaSub(PanelPageRect(1)))); }

// The distances from the panels to the frame area in the layer's pixels, none below the folder's
// margin. With a margin of 10 and the panels starting at 50, an area starting at 30 gives 20, and
// one starting at 45 gives 10 instead of 5.
void QVFrameFolderLayer::GetFrameMergin(int &left, int &top, int &right, int &bottom) const {
  const UCRect p = PageToLayer(PanelPageRect(0));
  const UCRect &area = GetFrameArea();
  const int space = m_frameSpace.GetAsPixel(GetResolution());
  left = std::max(p.left - area.left, space);
  top = std::max(p.top - area.top, space);
  right = std::max(area.right - p.right, space);
  bottom = std::max(area.bottom - p.bottom, space);
}

// Builds the area outwards from the panels. The detour through page pixels is needed because the
// limits are the page's. What GetFrameMergin returns later can differ from the values given,
// through the cut at the page and its lower limit.
void QVFrameFolderLayer::SetFrameMergin(int left, int top, int right, int bottom) {
  const UCRect p = PageToLayer(PanelPageRect(0));
  const UCRect r = LayerToPage(UCRect(p.left - left, p.top - top, p.right + right, p.bottom + bottom));
  SetFrameArea(PageToLayer(InsidePage(*this, r)));
}

UCRect QVFrameFolderLayer::GetFrameImageExtent() const {
  if (!GetFrameImage()) return UCRect();
  tagRECT e{0, 0, 0, 0};
  GetFrameImage()->GetExtentRect(e, nullptr);
  UCRect r(e.left, e.top, e.right, e.bottom);
  if (r.IsRectEmpty()) return UCRect();
  // The companion's offset holds any move made since the image was drawn, so converting through it
  // puts the extent where the lines are now.
  if (m_frameImageLayer && m_frameImageLayer->GetOffscreenImage()) r = m_frameImageLayer->LayerToPage(r);
  return r;
}

void QVFrameFolderLayer::GetExtentRect(RECT &out) {
  QVBitmapLayer::GetExtentRect(out);
  const UCRect frame = GetFrameImageExtent();
  if (frame.IsRectEmpty()) return;
  // An empty rectangle from the base is replaced, not joined, or its coordinates would stretch the
  // result.
  if (out.right <= out.left || out.bottom <= out.top) {
    out = RECT{frame.left, frame.top, frame.right, frame.bottom};
    return;
  }
  out.left = std::min<int32_t>(out.left, frame.left);
  out.top = std::min<int32_t>(out.top, frame.top);
  out.right = std::max<int32_t>(out.right, frame.right);
  out.bottom = std::max<int32_t>(out.bottom, frame.bottom);
}

// Adds the two images to the raster layer's figure. The companions are left out because they use
// these same images.
uint64_t QVFrameFolderLayer::GetUsedMemory(int inMemoryOnly) const {
  UCVOffscreen *frame = GetFrameImage();
  return QVBitmapLayer::GetUsedMemory(inMemoryOnly) + (frame ? frame->GetUsedMemory(inMemoryOnly) : 0) +
         (m_maskImage ? m_maskImage->GetUsedMemory(inMemoryOnly) : 0);
}

// Returns 0 and leaves out untouched until SetPrintSettings has registered some settings.
int QVFrameFolderLayer::GetPrintSettings(QVPrintSettings &out) const {
  if (!m_registPrintSettings) return 0;
  m_printSettings.CopyForDocument(out, 0);
  return 1;
}

void QVFrameFolderLayer::SetPrintSettings(const QVPrintSettings &settings) {
  // Compared before copying, since afterwards there would be no difference left to find.
  if (settings.CompForDocument(m_printSettings) == 1) PushModify();
  settings.CopyForDocument(m_printSettings, 1);
  m_registPrintSettings = 1;
}

void QVFrameFolderLayer::ClearPaperSettings(int32_t width, int32_t height, double resolution,
                                            const UCString &printerName) {
  // Has to come first, as it would wipe the values set below.
  ClearPaperSettings();
  m_printSettings.m_paperWidth = width;
  m_printSettings.m_paperHeight = height;
  m_printSettings.m_paperResolution = resolution;
  m_printSettings.m_printerName = printerName;
}

// Gives each side at least the length m, growing it around the middle: with m at 100, sides of 50
// and 60 become 5 and 105. The cut to the page comes last, so near an edge the result can be
// smaller again.
UCRect QVFrameFolderLayer::CalcFrameAreaSub(const UCRect &rect) const {
  const double base = BaseResolutionOf(*this);
  const int m = UCLength(10, 2).GetAsPixel(base);
  UCRect r = rect;
  if (r.right - r.left < m) {
    const int c = (r.left + r.right) / 2;
    r.left = c - m / 2;
    r.right = c + m / 2;
  }
  if (r.bottom - r.top < m) {
    const int c = (r.top + r.bottom) / 2;
    r.top = c - m / 2;
    r.bottom = c + m / 2;
  }
  return InsidePage(*this, r);
}

// Looks for drawn line pixels in the frame image. SearchPixelForFrame asks a similar question of
// the outlines and needs no image.
int QVFrameFolderLayer::SearchPixel(UCPoint *points, int count) {
  if (!GetFrameImage() || m_invisibleFrame) return 0;
  return GetFrameImage()->SearchPolygon(points, count, 1);
}

// The vertices are used unscaled, so the points given must be in their unit, 1/9600 inch.
int QVFrameFolderLayer::SearchPixelForFrame(const UCPoint *points, int count) {
  if (m_invisibleFrame || !points || count <= 0) return 0;
  QVVectorMath math;
  for (int k = 0; k < GetRulerCount(); ++k) {
    QVRulerObject *panel = GetRulerObject(k);
    std::vector<UCPoint> outline;
    for (int i = 0; i < panel->GetVertexCount(); ++i) {
      const UCPointD *p = panel->GetPointDirect(i);
      outline.emplace_back(static_cast<int32_t>(p->x), static_cast<int32_t>(p->y));
    }
    if (outline.empty()) continue;
    // Repeating the first point closes the outline for the test, even for a panel that is itself
    // open.
    outline.push_back(outline.front());
    if (math.IntersectPoly(points, count, outline.data(), static_cast<int>(outline.size()), 0)) return 1;
  }
  return 0;
}

void QVFrameFolderLayer::Render(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info) {
  // State 2 marks a folder being moved, which draws nothing. RefreshRulerImage sets the state back
  // to 0.
  if (!IsVisibility() || GetTransparency() == 0 || GetImageState() == 2) return;
  // The preview is drawn whether or not the frame is hidden or separate, so this test has to come
  // before the one for those switches.
  if (CanUsePreview(info.renderFlags) == 1) {
    QVBitmapLayer::Render(target, view, info);
    return;
  }
  if (m_invisibleFrame || m_separateFrame) return;
  // The null layer tells FrameRenderMain that the folder is drawn on its own, which changes when
  // the mask is left out.
  FrameRenderMain(target, view, info, 1, nullptr);
}

// Draws mask and lines without asking for the preview or the move state. Passing the folder itself
// makes the view's target layer, not its current layer, decide whether the mask is left out.
void QVFrameFolderLayer::FrameRender(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info,
                                     int withMask) {
  if (!IsVisibility() || GetTransparency() == 0 || m_invisibleFrame || m_separateFrame) return;
  FrameRenderMain(target, view, info, withMask, this);
}

void QVFrameFolderLayer::FrameRenderMain(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info,
                                         int withMask, QVLayer *layer) {
  // Taken to page pixels once, because each companion has its own offset and converts the area
  // back to its own pixels.
  const UCRect area = LayerToPage(GetFrameArea());
  auto prepare = [&](QVLayer *companion, UCVOffscreen *image) {
    if (!image->IsLoadImage()) image->LoadImageA(1);
    Lend(companion, image);
    companion->SetRenderClipArea(GetRenderClipArea());
    if (auto *raster = dynamic_cast<QVBitmapLayer *>(companion))
      raster->SetFrameArea(GetFrameArea().IsRectEmpty() ? UCRect() : companion->PageToLayer(area));
  };
  if (withMask && m_maskImage && m_maskLayer) {
    prepare(m_maskLayer, m_maskImage);
    bool plain = false;
    // Without a view there is no current or target layer to make an exception for, so the mask
    // applies.
    if (view) {
      const bool editMode = (view->GetViewMode() & 0x100) == 0;
      QVLayer *current = view->GetCurrentLayer();
      // Drawn on its own (no layer given), the folder keeps the outside in sight only while it is current.
      if (!layer) plain = editMode && current == this;
      else if (view->GetTargetLayer() == this) plain = true;
      // A layer of the folder that is drawn on stays cut to the panels, as it is once another layer is
      // current; only the folder's attached frame layer shows whole while it is current.
      else if (IsOpen() && editMode && layer != this && layer == current)
        plain = true;
    }
    // Where the mask is not applied it neither erases nor paints its set pixels over the page.
    if (!plain) m_maskLayer->Render(target, view, info);
  }
  // The lines come after the mask: a panel's line lies along the edge of its hole, and a mask
  // drawn later would cover the outer part of it.
  if (GetFrameImage() && m_frameImageLayer) {
    prepare(m_frameImageLayer, GetFrameImage());
    // Set on each call, as the companion does not follow the folder's transparency by itself.
    m_frameImageLayer->SetTransparency(GetTransparency());
    m_frameImageLayer->Render(target, view, info);
  }
}

void QVFrameFolderLayer::BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &rect) {
  if (!view || !IsVisibility() || view->GetViewMode() != 0) return;
  QVRuler *ruler = GetRuler();
  if (ruler) {
    // The colours are passed on before each drawing, so a change of the layer's colours shows at
    // the next one.
    ruler->SetColor(GetMainColor());
    ruler->SetSelectColor(GetSubColor());
    ruler->SetLockedColor(0xFF0000);
    ruler->SetSelectLineColor(0xFF0000C0);
  }
  const uint32_t flags = GetHighlightFlags();
  auto panels = [&] {
    for (int k = 0; ruler && k < GetRulerCount(); ++k)
      ruler->DrawObject(view, bitmap, GetRulerObject(k), GetTransparency(), flags, 1);
  };
  // With bit 0x01 set the panels are all that is drawn, and the raster layer's part is skipped.
  // Otherwise they appear just for the current folder while the view shows frame lines.
  if (flags & 0x01) {
    if (!m_invisibleFrame) panels();
    return;
  }
  if (!(flags & 0x10) && !m_invisibleFrame && !m_separateFrame && view->GetCurrentLayer() == this &&
      view->IsShowFrameLine() == 1)
    panels();
  QVBitmapLayer::BitmapRender(bitmap, view, rect);
}

// Moves the folder, the outlines and the companions by the same delta, so the existing images keep
// matching the panels without being redrawn.
void QVFrameFolderLayer::OffsetOffset(const UCPoint &delta) {
  QVFolderLayer::OffsetOffset(delta);
  const QVPageInfo *info = GetPageInfo();
  QVRulerFunction::OffsetOffset(delta, info ? info->GetOffsetResolution() : GetOffsetResolution());
  for (QVLayer *c : {m_frameImageLayer, m_maskLayer})
    if (c) c->SetOffset(c->GetOffset() + delta);
}

void QVFrameFolderLayer::CopyFrameImage(const QVFrameFolderLayer &source) {
  // The companions let go before the images they may hold are replaced.
  for (QVLayer *c : {m_maskLayer, m_frameImageLayer})
    if (auto *raster = dynamic_cast<QVBitmapLayer *>(c)) raster->SetOffscreenImage(nullptr);
  SetFrameImage(source.GetFrameImage() ? source.GetFrameImage()->CreateAndCopyAll() : nullptr);
  UCVOffscreen::DeleteOffscreen(m_maskImage);
  m_maskImage = source.m_maskImage ? source.m_maskImage->CreateAndCopyAll() : nullptr;
}

// With full at 0 the copy gets the margin and the ruler's resolution but no panels, which is what
// SeparateFrame needs to fill it with one panel.
QVLayer *QVFrameFolderLayer::CopyLayer(int full, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) {
  std::unique_ptr<QVLayer> made(QVFolderLayer::CopyLayer(full, page, whiteMode, addCopySuffix));
  auto *copy = dynamic_cast<QVFrameFolderLayer *>(made.get());
  if (!copy) return made.release();
  copy->m_frameSpace = m_frameSpace;
  if (GetRuler() && copy->GetRuler()) copy->GetRuler()->SetPageResolution(GetRuler()->GetPageResolution());
  if (!full) return made.release();
  copy->m_invisibleFrame = m_invisibleFrame;
  copy->m_separateFrame = m_separateFrame;
  for (int k = 0; k < GetRulerCount(); ++k)
    if (QVRulerObject *clone = GetRulerObject(k)->Clone()) copy->AddRulerObject2(clone);
  const QVPageInfo *from = GetPageInfo();
  const QVPageInfo *to = page ? page->GetPageInfo() : from;
  // At equal base resolutions the images fit pixel for pixel and are copied. At different ones
  // they are redrawn from the copied outlines, which do not depend on resolution.
  if (!from || !to || from->GetBaseResolution() == to->GetBaseResolution()) {
    copy->CopyFrameImage(*this);
  } else {
    copy->RefreshRulerImage();
  }
  return made.release();
}

// Leaves panel 0 here and moves every other panel to a new folder with its own copies of the
// contents. The two lists grow in parallel, each new layer beside its source, and inserting the
// new layers is left to the caller. With one panel or none it returns 1 and adds nothing.
int QVFrameFolderLayer::SeparateFrame(QVLayerPtrArray &newLayers, QVLayerPtrArray &sources, int reverse,
                                      int direction) {
  if (!GetRuler() || GetRulerCount() <= 1) return 1;
  const int panels = GetRulerCount();
  QVLayerPtrArray contents;
  if (QVPageDocument *page = GetPageDocument()) page->GetLayerArray()->GetLowerIndentLayer(this, 0, contents);
  // Runs downwards, so removing a panel does not shift the indices still to be visited.
  for (int k = GetRulerCount() - 1; k >= 1; --k) {
    QVLayer *made = CopyLayer(0, GetPageDocument(), 0, 0);
    if (!made) ucThrowError(8, static_cast<unsigned>(-1));
    newLayers.Add(made);
    sources.Add(this);
    auto *copy = dynamic_cast<QVFrameFolderLayer *>(made);
    QVRulerObject *panel = GetRulerObject(k);
    // Taken out before it is handed on, so that two folders never own the same panel. If the copy
    // is no frame folder, the panel has no new owner and is deleted.
    RemoveRulerObject(panel);
    if (copy) {
      copy->AddRulerObject2(panel);
      copy->RefreshRulerImage();
      copy->CalcFrameArea();
    } else {
      delete panel;
    }
    for (int i = 0; i < contents.GetSize(); ++i) {
      newLayers.Add(contents[i]->CopyLayer(1, GetPageDocument(), 0, 0));
      sources.Add(contents[i]);
    }
  }
  // This folder has kept just its first panel, so its area and images must shrink to match.
  CalcFrameArea();
  RefreshRulerImage();
  auto *a = dynamic_cast<QVFrameFolderLayer *>(newLayers.GetAt(0));
  auto *b = dynamic_cast<QVFrameFolderLayer *>(sources.GetAt(0));
  // The order of two folders can be told just for exactly two panels: a then holds the former
  // panel 1, and b is this folder with panel 0.
  if (panels != 2 || !a || !b) return 1;
  const UCRect ea = a->GetRulerExtent(), eb = b->GetRulerExtent();
  // For -1 the left sides are compared first and the tops settle a tie; otherwise it is tops
  // first, then left sides. The reverse flag affects just the left sides. With equal tops and a
  // starting at 500 against 100 for b, the result is reverse itself.
  if (direction == 1) {
    if (ea.top < eb.top) return 1;
    if (ea.top > eb.top) return 0;
  } else if (direction == -1) {
    if (ea.left > eb.left) return reverse;
    if (ea.left < eb.left) return !reverse;
  }
  if (ea.top < eb.top) return 1;
  if (ea.top > eb.top) return 0;
  if (ea.left > eb.left) return reverse;
  if (ea.left < eb.left) return !reverse;
  return 1;
}

void QVFrameFolderLayer::ReadRulerSection(UCArchive &ar) {
  const double base = BaseResolutionOf(*this);
  // Remembered before the section is opened, because the ruler form is read by
  // QVRulerFunction::ReadSelf, which needs to start at the section's beginning again.
  const uint32_t start = ar.GetPosition();
  ar.BeginSection();
  uint32_t tag = 0;
  const uint32_t size = ar.GetRemainingSectionSize();
  // Fewer than 4 bytes cannot hold the tag. It then stays 0, and a section that is not empty is
  // taken for the ruler form.
  if (size >= 4) ar >> tag;
  if (tag != kPanelTag && size > 0) {
    ar.EndSection();
    ar.Seek(static_cast<int32_t>(start), 0);
    QVRulerFunction::Destroy();
    QVRulerFunction::ReadSelf(ar, base);
    return;
  }
  // An empty section or the panel form of an older build: read once, written in the ruler form.
  QVRulerFunction::Destroy();
  CreateRulerObject(base);
  if (tag == kPanelTag) ReadPanelForm(ar, *this);
  ar.EndSection();
}

// Reads in the order WriteSelf writes: the folder section, the ruler section, then the section
// with the images, margin, switches and frame layer identity.
void QVFrameFolderLayer::ReadSelf(UCArchive &ar) {
  QVFolderLayer::ReadSelf(ar);
  ReadRulerSection(ar);
  for (QVLayer *c : {m_maskLayer, m_frameImageLayer})
    if (auto *raster = dynamic_cast<QVBitmapLayer *>(c)) raster->SetOffscreenImage(nullptr);
  SetFrameImage(nullptr);
  UCVOffscreen::DeleteOffscreen(m_maskImage);
  m_maskImage = nullptr;
  ar.BeginSection();
  int32_t has = 0;
  ar >> has;
  if (has) SetFrameImage(UCVOffscreen::Read(ar, nullptr));
  ar >> has;
  if (has) m_maskImage = UCVOffscreen::Read(ar, nullptr);
  m_frameSpace.ReadArchive(ar);
  // These fields may be missing from a shorter section. They then keep the values they had before
  // the call.
  if (ar.GetRemainingSectionSize() >= 8) ar >> m_invisibleFrame >> m_separateFrame;
  if (ar.GetRemainingSectionSize() > 0) m_frameLayerID.ReadSelf(ar);
  ar.EndSection();
  // New companions hold no image yet. Lend gives them the ones just read when they are first
  // needed.
  MakeCompanions();
}

void QVFrameFolderLayer::WriteSelf(UCArchive &ar) {
  QVFolderLayer::WriteSelf(ar);
  // The ruler section is written even without panels, as ReadSelf expects it at this place in
  // every case.
  if (!GetRuler()) CreateRulerObject(BaseResolutionOf(*this));
  QVRulerFunction::WriteSelf(ar);
  ar.BeginSection();
  ar << int32_t{GetFrameImage() ? 1 : 0};
  if (GetFrameImage()) UCVOffscreen::Write(ar, GetFrameImage(), 1);
  ar << int32_t{m_maskImage ? 1 : 0};
  if (m_maskImage) UCVOffscreen::Write(ar, m_maskImage, 1);
  m_frameSpace.WriteArchive(ar);
  ar << m_invisibleFrame << m_separateFrame;
  m_frameLayerID.WriteSelf(ar);
  ar.EndSection();
}
