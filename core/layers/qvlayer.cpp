// Fields, coordinates, flags and attributes of every layer.
#include "core/layers/qvlayer.h"

#include <cmath>

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucgdi.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpageinfo.h"
#include "core/layers/qvlayerarray.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulmath.h"
#include "platform/win/windows.h"

namespace {

// Zero stands in while there is no main object, so a layer can still be constructed without one.
uint32_t ProductCode() {
  const QVMain *main = QVMain::GetMain();
  return main ? main->m_productCode : 0;
}

// Without a page a layer stands on the page geometry's defaults.
const QVPageInfo &DefaultPage() {
  // Built on the first call and shared by every layer without a page. It is const because a change
  // would reach all of them.
  static const QVPageInfo page;
  return page;
}

// The stored language number is the position here plus one, with 0 for none: ENGLISH is number 2,
// code 144. Reordering rows would change the meaning of numbers already held, and the loops and
// range checks below count on exactly ten rows.
const struct {
  const char *name;
  uint32_t code;
} kLanguages[] = {
    {"JAPANESE", 261}, {"ENGLISH", 144}, {"HANGUL", 301},  {"CHINESE", 684}, {"FRENCH", 174},
    {"GERMAN", 109},   {"ITALIAN", 254}, {"RUSSIAN", 489}, {"SPANISH", 149}, {"ARABIC", 36},
};

}  // namespace

QVLayer::QVLayer() : QVDocument(ProductCode(), QVLAYER_FILE_TYPE, QVLAYER_VERSION) {}

// A virtual call from a destructor runs this class's version, so a derived class must release its
// own resources in its own destructor.
QVLayer::~QVLayer() { Destroy(); }

// SetVisibility raises no modified flag, so the change is found by comparison. A recorded value of
// -1 means there is nothing to compare with.
int QVLayer::IsModified() const {
  if (QVDocument::IsModified()) return 1;
  return m_visibleAtRead != -1 && m_visibleAtRead != IsVisibility();
}

void QVLayer::Destroy() {
  DestroyThumbnail();
  // A shared image belongs to someone else, so only the pointer is dropped. Clearing it also lets
  // the destructor run Destroy again after an explicit call.
  if (!m_imageShared) UCVOffscreen::DeleteOffscreen(m_image);
  m_image = nullptr;
}

void QVLayer::NameNormalize() {
  if (m_name.GetLength() < 64) return;
  // Index 63 is the last byte a 64-byte cut keeps. A double-byte character starting there would
  // lose its second half, so the cut then falls one byte earlier.
  m_name.SetLength(m_name.IsDoubleByte(63) == 1 ? 63 : 64);
}

// ---- page -----------------------------------------------------------------------------------------

QVPageInfo *QVLayer::GetPageInfo() const { return m_page ? m_page->GetPageInfo() : nullptr; }

QVLayerArray *QVLayer::PageLayers() const { return m_page ? m_page->GetLayerArray() : nullptr; }

double QVLayer::PageOffsetResolution() const {
  const QVPageInfo *page = GetPageInfo();
  return (page ? *page : DefaultPage()).GetOffsetResolution();
}

double QVLayer::PageBaseResolution() const {
  const QVPageInfo *page = GetPageInfo();
  return (page ? *page : DefaultPage()).GetBaseResolution();
}

void QVLayer::SetPageDocument(QVPageDocument *page) {
  m_page = page;
  // Only a layer without an offset resolution adopts the page's. One that has its own keeps it
  // when moved to another page, so its stored pixel offset keeps its meaning. The page pointer
  // must be set first, because PageOffsetResolution reads it.
  if (page && m_offsetResolution == 0.0) m_offsetResolution = PageOffsetResolution();
}

double QVLayer::GetOffsetResolution() const {
  return m_offsetResolution == 0.0 ? PageOffsetResolution() : m_offsetResolution;
}

double QVLayer::GetDocumentOffsetResolution() const { return PageOffsetResolution(); }

// ---- offsets --------------------------------------------------------------------------------------

void QVLayer::GetOffset(UCLength *x, UCLength *y) const {
  if (x) *x = m_offsetX;
  if (y) *y = m_offsetY;
}

// The offset is held twice, as lengths and as whole pixels at the offset resolution. Each
// SetOffset form derives the other from what it is given. SetOffsetResolution recomputes neither,
// so the resolution has to be in place before the offset is set.
void QVLayer::SetOffset(const UCLength &x, const UCLength &y) {
  m_offsetX = x;
  m_offsetY = y;
  const double r = GetOffsetResolution();
  m_offset = UCPoint(x.GetAsPixel(r), y.GetAsPixel(r));
}

void QVLayer::SetOffset(const UCPoint &offset) {
  m_offset = offset;
  const double r = GetOffsetResolution();
  m_offsetX = UCLength(offset.x, 0, r);
  m_offsetY = UCLength(offset.y, 0, r);
}

// Goes through the virtual SetOffset, so the lengths are derived again from the new pixels and an
// overriding kind sees the move.
void QVLayer::OffsetOffset(const UCPoint &delta) { SetOffset(UCPoint(m_offset.x + delta.x, m_offset.y + delta.y)); }

// The offset in the layer's own pixels, cut towards zero: at 600 dpi with offsets at 1200, 101
// becomes 50 and -101 becomes -50.
UCPoint QVLayer::GetRealOffset() const {
  const double f = m_resolution / GetOffsetResolution();
  return UCPoint(static_cast<int>(m_offset.x * f), static_cast<int>(m_offset.y * f));
}

UCRect QVLayer::GetOffsetRect() const {
  return UCRect(m_offset.x, m_offset.y, m_offset.x + m_width, m_offset.y + m_height);
}

// ---- coordinates ----------------------------------------------------------------------------------

void QVLayer::PosInchToLayer(const UCPointD &in, UCPoint &out) const {
  // The cast cuts towards zero, so positions just left of or above the origin land on pixel 0. The
  // float and double forms keep the fraction.
  out = UCPoint(static_cast<int>(in.x * m_resolution), static_cast<int>(in.y * m_resolution));
}

void QVLayer::PosInchToLayer(const UCPointD &in, UCPointF &out) const {
  out = UCPointF(static_cast<float>(in.x * m_resolution), static_cast<float>(in.y * m_resolution));
}

void QVLayer::PosInchToLayer(const UCPointD &in, UCPointD &out) const {
  out = UCPointD(in.x * m_resolution, in.y * m_resolution);
}

void QVLayer::PosLayerToInch(const UCPoint &in, UCPointD &out) const {
  // Needs a resolution already set, since the field starts at 0 and is the divisor here.
  out = UCPointD(in.x / m_resolution, in.y / m_resolution);
}

void QVLayer::PosLayerToInch(const UCPointD &in, UCPointD &out) const {
  out = UCPointD(in.x / m_resolution, in.y / m_resolution);
}

void QVLayer::RectInchToLayer(const UCRectD &in, UCRect &out) const {
  out = UCRect(static_cast<int>(in.left * m_resolution), static_cast<int>(in.top * m_resolution),
               static_cast<int>(in.right * m_resolution), static_cast<int>(in.bottom * m_resolution));
}

void QVLayer::RectLayerToInch(const UCRect &in, UCRectD &out) const {
  out = UCRectD(in.left / m_resolution, in.top / m_resolution, in.right / m_resolution, in.bottom / m_resolution);
}

// With O 1200, B 600, a layer of 300 dpi and an offset of 60, layer x 100 becomes 400 offset
// units, 460 with the offset, and page pixel 230.
UCPointD QVLayer::LayerToPage(const UCPointD &p) const {
  const double o = PageOffsetResolution(), b = PageBaseResolution();
  return UCPointD((p.x * o / m_resolution + m_offset.x) * b / o, (p.y * o / m_resolution + m_offset.y) * b / o);
}

// The exact inverse steps in reverse order: page 230 becomes 460, 400 without the offset, then
// layer pixel 100. A change to one of the two functions needs the same change in the other.
UCPointD QVLayer::PageToLayer(const UCPointD &p) const {
  const double o = PageOffsetResolution(), b = PageBaseResolution();
  return UCPointD((p.x * o / b - m_offset.x) * m_resolution / o, (p.y * o / b - m_offset.y) * m_resolution / o);
}

// Goes straight through offset units without the base resolution, which would cancel out. Only
// this layer's page is asked for its offset resolution, so both layers' offsets must be counted at
// that resolution.
UCPointD QVLayer::LayerToLayer(const UCPointD &p, const QVLayer &other) const {
  const double o = PageOffsetResolution();
  return UCPointD((p.x * o / m_resolution + m_offset.x - other.m_offset.x) * other.m_resolution / o,
                  (p.y * o / m_resolution + m_offset.y - other.m_offset.y) * other.m_resolution / o);
}

namespace {

UCPoint Rounded(const UCPointD &p) { return UCPoint(ulDouble2Int(p.x), ulDouble2Int(p.y)); }
// The conversion to a real point selects the double overload. Passing the whole-pixel point on
// would make the functions below call themselves without end.
UCPointD Real(const UCPoint &p) { return UCPointD(p.x, p.y); }

}  // namespace

// Calculates in doubles and converts to whole pixels once at the end, so the intermediate steps
// lose no fraction.
UCPoint QVLayer::LayerToPage(const UCPoint &p) const { return Rounded(LayerToPage(Real(p))); }
UCPoint QVLayer::PageToLayer(const UCPoint &p) const { return Rounded(PageToLayer(Real(p))); }
UCPoint QVLayer::LayerToLayer(const UCPoint &p, const QVLayer &other) const {
  return Rounded(LayerToLayer(Real(p), other));
}

namespace {

// A rectangle converts its two corners.
template <class Rect, class Point, class Convert>
Rect Corners(const Rect &r, Convert convert) {
  // Right and bottom convert as points like left and top. In whole pixels each corner is converted
  // on its own, so rectangles of equal size at different places can differ by a pixel in width or
  // height.
  return Rect(convert(Point(r.left, r.top)), convert(Point(r.right, r.bottom)));
}

}  // namespace

UCRectD QVLayer::LayerToPage(const UCRectD &r) const {
  return Corners<UCRectD, UCPointD>(r, [this](const UCPointD &p) { return LayerToPage(p); });
}
UCRectD QVLayer::PageToLayer(const UCRectD &r) const {
  return Corners<UCRectD, UCPointD>(r, [this](const UCPointD &p) { return PageToLayer(p); });
}
UCRectD QVLayer::LayerToLayer(const UCRectD &r, const QVLayer &other) const {
  return Corners<UCRectD, UCPointD>(r, [&](const UCPointD &p) { return LayerToLayer(p, other); });
}
UCRect QVLayer::LayerToPage(const UCRect &r) const {
  return Corners<UCRect, UCPoint>(r, [this](const UCPoint &p) { return LayerToPage(p); });
}
UCRect QVLayer::PageToLayer(const UCRect &r) const {
  return Corners<UCRect, UCPoint>(r, [this](const UCPoint &p) { return PageToLayer(p); });
}
UCRect QVLayer::LayerToLayer(const UCRect &r, const QVLayer &other) const {
  return Corners<UCRect, UCPoint>(r, [&](const UCPoint &p) { return LayerToLayer(p, other); });
}

// Rounding outwards makes the result cover every pixel the source touches: from 600 to 300 dpi, a
// span of 3 to 5 becomes 1 to 3.
UCRect QVLayer::ConvertRect(const UCRect &r, double resolution) const {
  const double f = resolution / m_resolution;
  return UCRect(static_cast<int>(std::floor(r.left * f)), static_cast<int>(std::floor(r.top * f)),
                static_cast<int>(std::ceil(r.right * f)), static_cast<int>(std::ceil(r.bottom * f)));
}

// Gives the power of two between two resolutions, positive when a is the larger: 1200 and 600 give
// 1, 600 and 2400 give -2. Up to 8 times is recognised in the first direction and 32 times in the
// other; other ratios give 99 or -99. The comparisons are exact, so nearly equal values count as
// unrelated.
int QVLayer::GetScaleType(double a, double b) {
  if (a == b) return 0;
  if (b < a) {
    for (int k = 1, f = 2; k <= 3; ++k, f *= 2)
      if (a == b * f) return k;
    return 99;
  }
  for (int k = 1, f = 2; k <= 5; ++k, f *= 2)
    if (b == a * f) return -k;
  return -99;
}

// ---- opacity and flags ----------------------------------------------------------------------------

int QVLayer::GetTransparency(int percent) const { return percent ? ulMulDiv(m_opacity, 100, 256) : m_opacity; }

// 50 percent is stored as 128. Nothing is clamped, so the caller keeps the value in range.
void QVLayer::SetTransparency(int value, int percent) { m_opacity = percent ? ulMulDiv(value, 256, 100) : value; }

int QVLayer::GetMaskTransparency(int percent) const {
  return percent ? ulMulDiv(m_maskOpacity, 100, 256) : m_maskOpacity;
}

void QVLayer::SetMaskTransparency(int value, int percent) {
  m_maskOpacity = percent ? ulMulDiv(value, 256, 100) : value;
}

void QVLayer::Lock(int lock) {
  m_locked = lock;
  if (!lock) m_dummyLocked = 0;
}

// At indent 0 no folder encloses the layer, so the upper flag is ignored even if it is still set
// from an earlier place in the tree. Selection and locking pass down from either source, whereas
// visibility needs both.
int QVLayer::IsEssentialSelected() const {
  if (m_paletteIndent == 0) return IsSelected();
  return IsSelected() == 1 || IsUpperSelected() == 1;
}

int QVLayer::IsEssentialVisibility() const {
  if (m_paletteIndent == 0) return IsVisibility();
  return IsVisibility() && IsUpperVisibility();
}

int QVLayer::IsEssentialLocked() const {
  if (m_paletteIndent == 0) return IsLocked();
  return IsLocked() == 1 || IsUpperLocked() == 1;
}

// The drawable flag starts at 0, so a layer refuses drawing until SetDrawable turns it on,
// whatever its lock and visibility.
int QVLayer::CanDrawing() const { return m_drawable && !IsEssentialLocked() && IsEssentialVisibility(); }

uint32_t QVLayer::GetLumoraAttribute() const {
  // An explicitly set value wins, even 0. The kind's default is used only while the not-set marker
  // is stored.
  if (m_lumoraAttribute != QVLAYER_LUMORA_NOT_SET) return m_lumoraAttribute;
  switch (m_kind) {
    case QVKIND_VECTOR:
      return 1;
    case QVKIND_TEXT:
      return 7;
    case QVKIND_TEXT_FRAME_V4:
      return 6;
    default:
      return 0;
  }
}

// The default that follows from printability and kind. It does not read the special attribute
// stored in the layer.
uint32_t QVLayer::GetOrgSpecialAttribute() const {
  if (m_printability == 2 || m_printability == 3) return 0;
  switch (m_kind) {
    case QVKIND_TONE:
      return 0x71;
    case QVKIND_TEXT:
      return 2;
    case QVKIND_TEXT_GROUP:
      return 3;
    default:
      return 0;
  }
}

int QVLayer::CanAttachLumoraAttribute() const {
  if (m_kind == QVKIND_COLOR || GetLayerCategory() != 1) return 0;
  // Template and version 4 text frame layers are accepted whatever their class, but must still
  // have passed the category test above.
  if (GetLayerClass() != 1 && m_kind != QVKIND_TEMPLATE && m_kind != QVKIND_TEXT_FRAME_V4) return 0;
  return !IsNormalFolderLayer() && !IsGroupLayer();
}

uint32_t QVLayer::GetSpecialLanguageCode() const {
  return m_specialLanguage >= 1 && m_specialLanguage <= 10 ? kLanguages[m_specialLanguage - 1].code : 0;
}

void QVLayer::SetSpecialLanguageCode(uint32_t code) {
  // Cleared first, so a code that is not in the table leaves the layer at 0, which reads back as
  // "ALL".
  m_specialLanguage = 0;
  for (uint32_t i = 0; i < 10; ++i)
    if (kLanguages[i].code == code) m_specialLanguage = i + 1;
}

void QVLayer::GetSpecialLanguageName(UCString &out) const {
  out = m_specialLanguage >= 1 && m_specialLanguage <= 10 ? kLanguages[m_specialLanguage - 1].name : "ALL";
}

// Callers asking for the content must expect 0.0 from vector, text group and ruler layers and must
// not divide by it.
double QVLayer::GetContainLayerResolution(int forContent) const {
  if (forContent == 1 &&
      (m_kind == QVKIND_VECTOR || m_kind == QVKIND_TEXT_GROUP || GetLayerClass() == QVCATEGORY_RULER))
    return 0.0;
  return m_resolution;
}

void QVLayer::GetVisibleContainLayer(QVLayerPtrArray &out, int essential) {
  if ((essential ? IsEssentialVisibility() : IsVisibility()) == 1) out.Add(this);
}

void QVLayer::SetRenderClipArea(const UCRect &r, double resolution) {
  const double f = m_resolution / resolution;
  m_renderClipArea = UCRect(static_cast<int>(r.left * f), static_cast<int>(r.top * f), static_cast<int>(r.right * f),
                            static_cast<int>(r.bottom * f));
}

void QVLayer::SetRenderMask(QVLayer *mask) {
  // Any other kind of layer is ignored and the earlier mask stays in place.
  if (!mask || mask->GetLayerType() == QVKIND_MASK) m_renderMask = mask;
}

void QVLayer::RefreshExtentBlock() {
  // Without an image the earlier block is kept; an image that reports no extent empties it.
  if (!m_image) return;
  tagRECT r{};
  if (m_image->GetExtentBlock(r))
    m_extentBlock = r;
  else
    m_extentBlock.SetRectEmpty();
}

void QVLayer::Create(int, int, int, double, UCString) {}

void QVLayer::DeleteOutputImage() {
  // For the other kinds the image is left alone, so calling this on any layer is harmless to its
  // content.
  if (m_kind != QVKIND_TOMBOW && m_kind != QVKIND_GRID) return;
  if (!m_imageShared) UCVOffscreen::DeleteOffscreen(m_image);
  m_image = nullptr;
}

void QVLayer::BitmapBlendRender(QVBitmap &bitmap, QVPageView *view, const UCRect &rect, const QVBitmap &under) {
  // An answer of 0 means the kind did no blending of its own, as in the base, and the plain
  // drawing takes over without the picture underneath.
  if (!BitmapBlendRenderImpl(bitmap, view, rect, under)) BitmapRender(&bitmap, view, rect);
}

void QVLayer::Unload(int force, unsigned threshold) {
  if (!m_image || !m_image->IsLoadImage()) return;
  UCVirtualMemory *vm = ucGetVirtualMemory();
  if (!vm || !vm->IsCreated()) {
    // Reached even for a forced unload, because blocks need the virtual memory to go to. A last
    // error of 0 would report success, so a memory error replaces it.
    const DWORD error = ulGetLastError();
    ucThrowError(static_cast<int>(error ? error : ERROR_NOT_ENOUGH_MEMORY), UC_ALERT_SYSTEM_ERROR);
  }
  const uint32_t limit = threshold ? threshold : 0x1400000u;
  if (force == 1 || vm->GetFreePhysicalMemorySize() < limit) m_image->UnloadAllBlock();
}

// Tells whether the layer's image content can touch the render target. The target is moved into
// image pixels and compared with the image's extent block; a missing image or an empty extent
// answers 0.
int QVLayer::IsIntersect(double resolution, const _RENDERLAYERINFO &info) {
  if (!m_image) return 0;
  tagRECT block{};
  if (!m_image->GetExtentBlock(block) || UCRect(block).IsRectEmpty()) return 0;
  const double imageResolution = m_image->GetResolution();
  const double f = m_resolution / GetDocumentOffsetResolution();
  // The layer's position relative to the render origin, turned from offset units into layer
  // pixels: a distance of 120 at 1200 is 60 for a 600 dpi layer.
  const int dx = static_cast<int>((m_offset.x - info.origin.x) * f);
  const int dy = static_cast<int>((m_offset.y - info.origin.y) * f);
  const UCRect extent(block);
  if (imageResolution == resolution) {
    const UCRect target(info.targetRect.left - dx, info.targetRect.top - dy, info.targetRect.right - dx,
                        info.targetRect.bottom - dy);
    return target.IsIntersectRect(&extent);
  }
  // Handles an image 2 to 32 times finer than the rendering. The shift is rounded to render pixels
  // first and the result then scaled up: with k 2 and dx -5 the shift is -3, so a target left of
  // 10 becomes 26. The floor keeps negative shifts rounding the same way as positive ones, which a
  // cast would not.
  for (int k = 2; k <= 32; k *= 2) {
    if (imageResolution != resolution * k) continue;
    const int fx = static_cast<int>(std::floor(static_cast<double>(dx) / k));
    const int fy = static_cast<int>(std::floor(static_cast<double>(dy) / k));
    const UCRect target((info.targetRect.left - fx) * k, (info.targetRect.top - fy) * k,
                        (info.targetRect.right - fx) * k, (info.targetRect.bottom - fy) * k);
    return target.IsIntersectRect(&extent);
  }
  // For any other ratio no exact test is made, and the layer is reported as touching so that it is
  // not left out.
  return 1;
}

// ---- folder tree of the page ----------------------------------------------------------------------

int QVLayer::IsThisParentLayer(QVLayer *layer) const {
  QVLayerArray *list = PageLayers();
  if (!list || !layer) return 0;
  int index = 0;
  // The index carries the position of the walk from one call to the next and must not be changed
  // in between.
  for (QVLayer *up = list->GetFirstUpperIndentLayer(const_cast<QVLayer *>(this), index); up;
       up = list->GetNextUpperIndentLayer(up, index))
    if (up == layer) return 1;
  return 0;
}

namespace {

bool IsOpenFrameFolder(const QVLayer *layer) {
  return layer && layer->GetLayerType() == QVKIND_FRAME_FOLDER && layer->IsOpen() == 1;
}

QVLayer *OpenFrameFolderAbove(QVLayer *layer) {
  QVPageDocument *page = layer ? layer->GetPageDocument() : nullptr;
  QVLayerArray *list = page ? page->GetLayerArray() : nullptr;
  if (!list) return nullptr;
  // The layer itself is not tested, only the folders above it. The walk stops at the nearest open
  // frame folder, at indent 0, or when the list finds nothing above.
  for (QVLayer *up = layer; up && up->GetPaletteIndent() > 0;) {
    up = list->GetUpperIndentLayer(up);
    if (IsOpenFrameFolder(up)) return up;
  }
  return nullptr;
}

void UnitePageArea(UCRect &rect, const QVLayer *layer, const UCRect &area) {
  if (area.IsRectEmpty()) return;
  // Each area is in its own layer's pixels, so it has to be converted before areas of different
  // layers can be united.
  const UCRect page = layer->LayerToPage(area);
  rect.UnionRect(&page);
}

}  // namespace

int QVLayer::NeedRenderWithCurrentChange(QVLayer *oldLayer, QVLayer *newLayer) {
  if (oldLayer == newLayer) return 0;
  // Either layer may be null, as when nothing was current before. The checks on the layers
  // themselves come first because they need no walk through the tree.
  for (QVLayer *layer : {oldLayer, newLayer}) {
    if (!layer) continue;
    if (layer->IsMaskLayer() || IsOpenFrameFolder(layer)) return 1;
  }
  for (QVLayer *layer : {oldLayer, newLayer})
    if (OpenFrameFolderAbove(layer)) return 1;
  return 0;
}

// Looks for masks, then open frame folders, then open frame folders above the layers; the first
// step that matches supplies the areas. The rectangle is only added to, so the caller must pass it
// empty or with an area it wants kept.
int QVLayer::NeedRenderWithCurrentChange(QVLayer *oldLayer, QVLayer *newLayer, UCRect &rect) {
  const int need = NeedRenderWithCurrentChange(oldLayer, newLayer);
  if (!need) return 0;
  bool mask = false, frame = false;
  for (QVLayer *layer : {oldLayer, newLayer}) {
    if (!layer || !layer->IsMaskLayer()) continue;
    mask = true;
    // The stored block may be older than the image, so it is measured again before it is used.
    layer->RefreshExtentBlock();
    UnitePageArea(rect, layer, layer->GetExtentBlock());
  }
  if (mask) return need;
  for (QVLayer *layer : {oldLayer, newLayer}) {
    if (!IsOpenFrameFolder(layer)) continue;
    frame = true;
    UnitePageArea(rect, layer, layer->GetFrameArea());
  }
  if (frame) return need;
  for (QVLayer *layer : {oldLayer, newLayer})
    if (QVLayer *folder = OpenFrameFolderAbove(layer)) UnitePageArea(rect, folder, folder->GetFrameArea());
  return need;
}

// Answers with the folder itself rather than a flag. Each match replaces the one before as the
// walk goes up, so nested frame folders give the outermost.
QVLayer *QVLayer::IsFrameChild() const {
  QVLayerArray *list = PageLayers();
  if (!list) return nullptr;
  QVLayer *found = nullptr;
  int index = 0;
  for (QVLayer *up = list->GetFirstUpperIndentLayer(const_cast<QVLayer *>(this), index); up;
       up = list->GetNextUpperIndentLayer(up, index))
    if (up->GetLayerType() == QVKIND_FRAME_FOLDER) found = up;
  return found;
}

// Like IsFrameChild, gives the outermost match, here among the selected layers above this one.
QVLayer *QVLayer::GetSelectedParentLayer() const {
  QVLayerArray *list = PageLayers();
  if (!list) return nullptr;
  QVLayer *found = nullptr;
  int index = 0;
  for (QVLayer *up = list->GetFirstUpperIndentLayer(const_cast<QVLayer *>(this), index); up;
       up = list->GetNextUpperIndentLayer(up, index))
    if (up->IsSelected()) found = up;
  return found;
}

// ---- drawing --------------------------------------------------------------------------------------

void QVLayer::DrawColorIcon(UCGdi *gdi, UCRect rect) {
  if (!gdi) return;
  gdi->LockPort();
  // Both boxes take three quarters of each side and overlap: in a 16 by 16 icon the lower one
  // covers 4 to 16 and the upper 0 to 12. The sub colour is drawn first so that the main colour
  // lies on top.
  const int w = rect.Width() * 3 / 4, h = rect.Height() * 3 / 4;
  const RECT lower{rect.right - w, rect.bottom - h, rect.right, rect.bottom};
  const RECT upper{rect.left, rect.top, rect.left + w, rect.top + h};
  for (const auto &[box, colour] : {std::pair{lower, m_subColor}, std::pair{upper, m_mainColor}}) {
    // A GDI colour value must have its top byte clear, so any alpha is masked off. Each brush is
    // deleted within the pass, since GDI handles are not freed by themselves.
    HBRUSH fill = CreateSolidBrush(colour & 0x00FFFFFF);
    FillRect(*gdi, &box, fill);
    DeleteObject(fill);
    HBRUSH frame = CreateSolidBrush(0);
    FrameRect(*gdi, &box, frame);
    DeleteObject(frame);
  }
  gdi->UnlockPort();
}
