/*
 * Draws a layer whose bitmap is a mask through which a tone such as a halftone screen, a gradation
 * or an image shows. The tone, its origin (m_toneOffset) and its rotation centre (m_anglePoint),
 * both in page positions at the layer's resolution, stay separate from the mask, and m_work caches
 * drawing tables per zoom step until a change marks them for rebuild. Render applies output
 * settings, picks a path by the ratio of target to layer resolution, and fills a draw parameter
 * that goes to QVToneDraw at once or through a batch. Code that swaps the image or the tone must
 * attach the gray image again. Reduced images stand in while the mask is not loaded, and reading
 * and writing the layer keep one fixed field order.
 */
#include "core/tones/qvtonelayer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "common/archive/ucarchive.h"
#include "common/archive/ucarchivefile.h"
#include "common/base/ucexception.h"
#include "common/archive/uczlib.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/qvpageview.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvwritesettings.h"
#include "core/layers/qvlocklayersettings.h"
#include "core/layers/qvrenderblocks.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/render/qvbitmap.h"
#include "core/render/qvrenderbatch.h"
#include "core/tones/qvtonedraw.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulfile.h"
#include "platform/ulw/ulmath.h"

namespace {

// Registration happens while this constant is initialised, so nothing has to call it by name; its
// value is not used again here.
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_TONE, qvMakeLayer<QVToneLayer>);

// Degrees to radians, pi / 180.
constexpr double kDegree = 0.017453292519943295;
// The last slot of m_work belongs to RenderX00; reductions index the array by their step instead.
constexpr int kEnlargedTables = QVToneLayer::kZoomTables - 1;

// A layer without page info gets a default one, so callers can read resolutions without a null
// test and must cope with the default values.
const QVPageInfo &PageOf(const QVLayer &layer) {
  static const QVPageInfo fallback;
  const QVPageInfo *page = layer.GetPageInfo();
  return page ? *page : fallback;
}

// Rounds down to a multiple of a for negative values too, where plain division would round towards
// zero: FloorTo(-5, 4) is -((5 + 3) / 4) * 4 = -8. a must be positive.
int FloorTo(int v, int a) { return v >= 0 ? v - v % a : -((-v + a - 1) / a) * a; }

// Rounds the packed displacement scaled by t, saturated to 16 bits.
int16_t ScaledDisplacement(int16_t v, double t) {
  // Clamping must come before the cast: 20000 scaled by 2 is 40000, which does not fit and is held
  // at 32767 instead of changing sign.
  return static_cast<int16_t>(std::clamp(ulDouble2Int(v * t), -32768, 32767));
}

// Printing and writing keep separate settings. Null means there is no application object or no
// such settings, and ApplyOutput then leaves the tone as it is.
const QVOutputDetails *DetailsFor(uint32_t flags) {
  const QVMain *main = QVMain::GetMain();
  if (!main) return nullptr;
  if (flags & QVRENDER_PRINT) return main->m_printSettings ? &main->m_printSettings->m_details : nullptr;
  return main->m_writeSettings ? &main->m_writeSettings->m_details : nullptr;
}

// Rectangles that do not meet give an inverted result, with right below left or bottom below top,
// so callers test it with Empty before use.
tagRECT Intersect(const tagRECT &a, const tagRECT &b) {
  return tagRECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

// Inverted rectangles count as empty, which is what Intersect relies on.
bool Empty(const tagRECT &r) { return r.right <= r.left || r.bottom <= r.top; }

// Each block of target's rectangle in turn, clipped.
template <class F>
void ForEachTargetBlock(UCVOffscreen *target, const tagRECT &area, F &&draw) {
  // The walk starts on the block grid, not at the area's corner, so a piece never crosses from one
  // target block into the next; pieces at the border are cut to the area.
  constexpr int s = UCVOffscreen::kBlockSize;
  for (int y = FloorTo(area.top, s); y < area.bottom; y += s)
    for (int x = FloorTo(area.left, s); x < area.right; x += s) {
      const tagRECT piece = Intersect(area, tagRECT{x, y, x + s, y + s});
      if (!Empty(piece)) draw(piece);
    }
  (void)target;
}

}  // namespace

// The special attribute depends on the printability the base class has already set: values 2 and 3
// give 0, others give 2.
QVToneLayer::QVToneLayer() {
  SetLayerType(QVKIND_TONE);
  const uint32_t printability = GetPrintability();
  SetSpecialAttribute(printability == 2 || printability == 3 ? 0 : 2);
  SetLumoraAttribute(QVLAYER_LUMORA_NOT_SET);
  m_haveSetting = 1;
  m_tone.SetUseToneLayer(1);
}

// The distortion map is owned by the layer, and setting null deletes it.
QVToneLayer::~QVToneLayer() { SetDistortionOffscreen(nullptr); }

// A stored value wins when it is nonzero or was attached on purpose, even as 0. Otherwise the tone
// decides: a halftone with screening type 1 answers 3, any other tone 4.
uint32_t QVToneLayer::GetLumoraAttribute() const {
  const uint32_t stored = QVLayer::GetLumoraAttribute();
  if (stored != 0 || IsAttachLumoraAttribute()) return stored;
  return m_tone.GetToneType() == QVTone::TONE_HALFTONE && m_tone.GetScreeningType() == 1 ? 3 : 4;
}

// ---- tone and settings -------------------------------------------------------------------------

void QVToneLayer::AttachGrayImage() {
  // A gray tone takes its values from this layer's own mask, so it refers to the layer's image.
  // Call this after each replacement of the image or of m_tone, or the tone goes on using the
  // image it had before.
  if (m_tone.IsGrayTone()) m_tone.SetGrayOffscreen(GetOffscreenImage());
}

// Order matters: the gray image is attached before the tone reads its image information, and the
// work tables are marked last, once the new tone is complete.
void QVToneLayer::SetTone(const QVTone &tone) {
  m_tone = tone;
  AttachGrayImage();
  m_tone.ReadImageInfo(1, nullptr);
  m_tone.HoldImages();
  DisposeWorkData();
}

// With fill 0 only the tone changes. Otherwise the given rectangle of the mask, or the whole mask
// when rect is null, is filled so that the tone shows there.
void QVToneLayer::SetToneAndMask(const QVTone &tone, int fill, const UCRect *rect) {
  SetTone(tone);
  if (!fill) return;
  UCVOffscreen *image = GetOffscreenImage();
  if (!image) return;
  image->LoadImageA(1);
  const UCRect area = rect ? *rect : UCRect(0, 0, image->GetWidth(), image->GetHeight());
  image->RectFill(area, 0, 0xFF000000u);
}

// Makes this layer borrow another layer's mask. A null layer, or one that already shares the same
// image, changes nothing except that the gray image is attached again.
void QVToneLayer::SetMask(QVLayer *layer) {
  if (layer && layer->GetOffscreenImage() != GetOffscreenImage()) {
    // The other layer keeps owning its image; ours goes unless it was borrowed too.
    UCVOffscreen *own = GetOffscreenImage();
    // Must be read before SetImageShared(1) below, which would make our own image look borrowed
    // and leave it undeleted.
    const int borrowed = IsImageShared();
    AttachOffscreenImage(layer->GetOffscreenImage());
    SetImageShared(1);
    if (own && !borrowed) UCVOffscreen::DeleteOffscreen(own);
  }
  AttachGrayImage();
}

// Overridden so that a gray tone follows the new image.
void QVToneLayer::SetOffscreenImage(UCVOffscreen *image) {
  QVBitmapFolderLayer::SetOffscreenImage(image);
  AttachGrayImage();
}

int QVToneLayer::GetToneSettings(QVLayerToneSettings &out) const {
  out.spotColor = m_tone.GetSpotColor();
  out.viewType = m_tone.GetViewType();
  out.density = m_tone.GetDensity();
  out.brightness = m_tone.GetImageBrightness();
  out.lineRevision = m_tone.IsLineRevision();
  out.lineRevisionResolution = m_tone.GetLineRevisionDpi();
  return 1;
}

// Applies settings from outside and marks the work tables only when view type, density or
// brightness differ. A change of spot colour or line revision alone keeps the tables.
void QVToneLayer::SetToneSettings(const QVLayerToneSettings &tone) {
  // Compared before the setters run; afterwards the old values would be gone and nothing would
  // seem changed.
  const bool changed = tone.viewType != m_tone.GetViewType() || tone.density != m_tone.GetDensity() ||
                       tone.brightness != m_tone.GetImageBrightness();
  m_tone.SetSpotColor(tone.spotColor);
  m_tone.SetViewType(tone.viewType);
  m_tone.SetDensity(tone.density);
  m_tone.SetImageBrightness(tone.brightness);
  m_tone.SetLineRevision(tone.lineRevision);
  m_tone.SetLineRevisionDpi(tone.lineRevisionResolution);
  if (changed) DisposeWorkData();
}

// From another tone layer the whole tone is taken, but the gray image is then attached from this
// layer, not the other one. From any other kind of layer only the tone type is taken.
void QVToneLayer::AssignTone(const QVLayer &other) {
  if (const auto *tone = dynamic_cast<const QVToneLayer *>(&other)) {
    m_tone = tone->m_tone;
    m_tone.HoldImages();
    AttachGrayImage();
    DisposeWorkData();
  } else {
    SetToneType(other.GetToneType());
  }
}

// Tables are marked, not freed; the next drawing that uses one rebuilds it. The call also loads
// the mask image, which matters to callers that want to stay cheap.
void QVToneLayer::DisposeWorkData() {
  for (QVToneWorkData &w : m_work) w.SetRebuild(1);
  if (UCVOffscreen *image = GetOffscreenImage()) image->LoadImageA(1);
}

// The cast to int drops the fraction of the resolution, so 350.5 builds the same table as 350. The
// result goes to m_pointDensity, which GetPointDensity reads, and not to the tables in m_work.
void QVToneLayer::MakeGradationTable() {
  m_pointDensity.MakeGradationTable(m_tone, 100, double(int(GetResolution())));
  m_pointDensity.SetRebuild(1);
}

void QVToneLayer::MakeGradationTable(const QVTone::MULTI_GRAD_NODE_PARAM *nodes, int count, int ease) {
  m_pointDensity.MakeGradationTable(m_tone, 100, double(int(GetResolution())), nodes, count, ease);
  m_pointDensity.SetRebuild(1);
}

void QVToneLayer::GetPointDensityLock() { m_tone.GetPointDensityLock(m_pointDensity); }

// The rotation centre is rounded to whole pixels for this lookup, while the tone origin keeps its
// fraction.
int QVToneLayer::GetPointDensity(int x, int y) {
  const UCPoint angle(ulDouble2Int(m_anglePoint.x), ulDouble2Int(m_anglePoint.y));
  return m_tone.GetPointDensity(x, y, angle, m_toneOffset, m_pointDensity);
}

void QVToneLayer::GetPointDensityUnlock() { m_tone.GetPointDensityUnlock(); }

// Takes a write lock on the first existing block and drops it again on return; that brief lock is
// the whole effect. Nothing happens when the image is missing, not loaded or already has an edit
// lock checker.
void QVToneLayer::SetEditOffscreen() {
  UCVOffscreen *image = GetOffscreenImage();
  if (!image || !image->IsLoadImage() || image->GetEditLockChecker()) return;
  int across = 0, down = 0;
  const int n = image->GetBlockCount(&across, &down);
  for (int i = 0; i < n; ++i)
    if (image->GetBlockExist(i)) {
      const UCRect r = image->GetBlockRect(i);
      UCVOffscreenAutoLock lock(image, r.left, r.top, 1);
      return;
    }
}

// ---- placement -------------------------------------------------------------------------------------

int QVToneLayer::IsSystemChangeAnglePointToneType() const {
  // Tone types whose position depends on the rotation centre, so that moving the centre needs the
  // origin corrected in ChangeToneAnglePoint.
  const int t = m_tone.GetToneType();
  return t == 1 || t == 2 || t == 3 || t == 5 || t == 6;
}

// The same list without type 1, the halftone: its centre is moved by code but gets no handle from
// BitmapRender.
int QVToneLayer::IsUserMovableAnglePointToneType() const {
  const int t = m_tone.GetToneType();
  return t == 2 || t == 3 || t == 5 || t == 6;
}

// Moves the rotation centre to n without moving the pattern on the page. The old origin is turned
// about the old centre to find where it really lies, then turned back about n. Returns 1 when
// moved, 0 when the type has no such centre or n is the present one.
int QVToneLayer::ChangeToneAnglePoint(const UCPointD &n) {
  if (!IsSystemChangeAnglePointToneType()) return 0;
  const UCPointD a = m_anglePoint, o = m_toneOffset;
  if (n.x == a.x && n.y == a.y) return 0;
  const double degrees =
      m_tone.GetToneType() == QVTone::TONE_HALFTONE ? m_tone.GetScreeningAngle() : m_tone.GetDefaultViewAngle();
  const double theta = degrees * kDegree;
  const double c = std::atan2(o.y - a.y, o.x - a.x);
  const double e = -(c + theta);
  const double r = std::hypot(o.x - a.x, o.y - a.y);
  // p is where the origin appears on the page once turned by theta about a. With theta 90 degrees,
  // a at (0, 0) and o at (10, 0), p is (0, 10).
  const UCPointD p(a.x + r * std::cos(e), a.y - r * std::sin(e));
  const double k = std::atan2(p.y - n.y, p.x - n.x);
  const double t = theta - k;
  const double s = std::hypot(p.x - n.x, p.y - n.y);
  // Turns p back by theta about the new centre. Going on with the example, n at (10, 0) gives s =
  // 14.14 and t = -45 degrees, so the new origin is (20, 10); turned by 90 degrees about n it
  // lands on (0, 10) again.
  m_toneOffset = UCPointD(n.x + s * std::cos(t), n.y - s * std::sin(t));
  m_anglePoint = n;
  return 1;
}

// Puts the centre in the middle of the existing mask blocks. The extent is refreshed first because
// GetExtentBlock returns a stored rectangle.
int QVToneLayer::ResetToneAnglePoint() {
  RefreshExtentBlock();
  const UCRect &r = GetExtentBlock();
  const UCPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  const UCPoint page = LayerToPage(centre);
  return ChangeToneAnglePoint(UCPointD(page.x, page.y));
}

// delta is in document offset units and becomes layer pixels: at 600 against 300, a delta of 5
// moves both points by 10. Origin and centre move together, so the angle between them is kept.
void QVToneLayer::SpotOffset(const UCPoint &delta) {
  const double f = GetResolution() / GetDocumentOffsetResolution();
  const UCPointD d(delta.x * f, delta.y * f);
  m_toneOffset = UCPointD(m_toneOffset.x + d.x, m_toneOffset.y + d.y);
  m_anglePoint = UCPointD(m_anglePoint.x + d.x, m_anglePoint.y + d.y);
}

void QVToneLayer::OffsetOffset(const UCPoint &delta) {
  if (GetLayerType() == QVKIND_RASTER_V3 && GetBitCount() == 8) {
    // Here the tone follows the change actually seen in the layer's offset, which need not equal
    // delta, so the offset is read on both sides of the base call.
    const UCPoint before = GetOffset();
    QVBitmapFolderLayer::OffsetOffset(delta);
    const UCPoint after = GetOffset();
    SpotOffset(UCPoint(after.x - before.x, after.y - before.y));
    return;
  }
  SpotOffset(delta);
  QVBitmapFolderLayer::OffsetOffset(delta);
}

// Extends the mask and the distortion map over the same rectangle, so that a map pixel still
// belongs to the mask pixel at the same place.
UCPoint QVToneLayer::ExtensionOffscr(UCRect rect, UCPoint move) {
  if (m_distortion) m_distortion->AllocateRect(rect, nullptr);
  // The extent and the image offset are copied before the base call, which may change both.
  const UCRect extent = GetExtentBlock();
  UCVOffscreen *image = GetOffscreenImage();
  const UCPoint o = image ? image->GetOffset() : UCPoint(0, 0);
  const UCPoint result = QVBitmapFolderLayer::ExtensionOffscr(rect, move);
  if (m_distortion) m_distortion->SetOffset(UCPoint(0, 0));
  // The stored extent moves with the pixels: with an old image offset of -128, a left edge at 10
  // becomes 138.
  UCRect shifted = extent;
  shifted.OffsetRect(-o.x, -o.y);
  SetExtentBlock(shifted);
  return result;
}

// ---- distortion ------------------------------------------------------------------------------------

void QVToneLayer::SetDistortionOffscreen(QVDistortionOffscreen *map) {
  // Takes ownership of map and deletes the one held before. Passing the map already held keeps it.
  if (m_distortion && m_distortion != map) delete m_distortion;
  m_distortion = map;
}

// Switching off without drop keeps the map, so the same displacements return when it is switched
// on again. A new map is made only when there is none, in the layer's present size.
void QVToneLayer::SetEnableDistortion(int on, int drop) {
  m_distortionOn = on ? 1 : 0;
  if (on && !m_distortion)
    SetDistortionOffscreen(
        QVDistortionOffscreen::CreateMap(ucGetVirtualMemory(), GetWidth(), GetHeight(), GetResolution()));
  if (!on && drop) SetDistortionOffscreen(nullptr);
}

// ---- images ----------------------------------------------------------------------------------------

void QVToneLayer::CreateGrayTone() {
  // Turns the layer into an 8-bit gray tone. An image of another depth is replaced by a new one of
  // the same size, and its pixels are not carried over.
  SetBitCount(8);
  if (UCVOffscreen *image = GetOffscreenImage(); image && image->GetBitCount() != 8) {
    UCVOffscreen *gray = UCVOffscreen::CreateOffscreen(8);
    try {
      gray->Create(ucGetVirtualMemory(), image->GetWidth(), image->GetHeight(), image->GetResolution());
    } catch (...) {
      // The layer still holds its old image at this point, because that one is destroyed only
      // after Create has succeeded.
      UCVOffscreen::DeleteOffscreen(gray);
      throw;
    }
    QVLayer::Destroy();
    SetOffscreenImage(gray);
  }
  m_tone.SetToneType(QVTone::TONE_GRAY);
  m_tone.SetGrayOffscreen(GetOffscreenImage());
  const UCPoint &offset = GetOffset();
  // With a nonzero layer offset, origin and centre both go to the layer's corner in its own
  // pixels; with a zero offset they stay where they were.
  if (offset.x != 0 || offset.y != 0) {
    const double f = GetResolution() / GetOffsetResolution();
    const UCPointD p(static_cast<int>(offset.x * f), static_cast<int>(offset.y * f));
    m_toneOffset = m_anglePoint = p;
  }
}

// Removes mask blocks in which an image tone draws nothing. Each existing block is rendered into a
// scratch image, and where the scratch block vanishes when optimized, the mask block goes too.
void QVToneLayer::ImageToneOptimize() {
  UCVOffscreen *image = GetOffscreenImage();
  if (m_tone.GetToneType() != QVTone::TONE_IMAGE || !image) return;
  UCVOffscreen *scratch = nullptr;
  try {
    image->LoadImageA(1);
    scratch = UCVOffscreen::CreateOffscreen(32);
    scratch->Create(ucGetVirtualMemory(), image->GetWidth(), image->GetHeight(), image->GetResolution());
    scratch->SetClearColor(uint32_t{0xFFFFFF});
    QVLockLayerSettings lock(this, 0, 0, 0);
    // Render returns at once for a hidden or fully transparent layer; without these settings each
    // block would look blank and the whole mask would be deleted.
    SetVisibility(1);
    SetTransparency(256);
    Colorize(0);
    m_tone.SetViewType(2);
    int across = 0, down = 0;
    const int n = image->GetBlockCount(&across, &down);
    for (int i = 0; i < n; ++i) {
      if (!image->GetBlockExist(i)) continue;
      const UCRect block = image->GetBlockRect(i);
      _RENDERLAYERINFO info;
      info.targetRect = block;
      // Using the layer's own offset as origin makes LayerPixelOffset zero, so scratch and mask
      // coordinates agree and index i means the same block in both.
      info.origin = GetOffset();
      Render(scratch, nullptr, info);
      scratch->OptimizeBlock(block);
      if (!scratch->GetBlockExist(i)) {
        image->DestroyBlock(i);
        scratch->DestroyBlock(i);
      }
    }
  } catch (...) {
  }
  // Reached after an exception as well: the optimization is optional, and the blocks not yet
  // tested simply stay.
  UCVOffscreen::DeleteOffscreen(scratch);
}

// Decides whether reduced images are worth making, and deletes those that are no longer wanted.
// Unmodified layers that already have them keep them.
int QVToneLayer::NeedRefreshMipmap() {
  if (!QVLayer::NeedRefreshMipmap()) return 0;
  if (!IsModified() && GetLowOffscreen().GetCount() > 0) return 0;
  const int t = m_tone.GetToneType();
  // These tone types and distorted layers want reduced images whatever the resolution.
  if (t == 2 || t == 3 || t == 5 || t == 6 || m_distortion) return 1;
  const QVPageInfo &page = PageOf(*this);
  const double lowest = page.GetLowestResolution();
  // Other tones need a page at least four times finer than its lowest resolution: 600 against 150
  // qualifies, 600 against 200 does not and drops the reduced images.
  if (lowest > 0 && page.GetBaseResolution() >= 4 * lowest) return 1;
  GetLowOffscreen().Destroy();
  return 0;
}

// Draws the tone once through the mask at the page's lowest resolution, and Render paints the
// result while the mask itself is not loaded.
void QVToneLayer::CreateMipmap() {
  UCVOffscreen *image = GetOffscreenImage();
  if (!image || !image->IsLoadImage()) return;
  tagRECT extent{};
  const double L = PageOf(*this).GetLowestResolution(), R = GetResolution();
  // Reduced images of an earlier state must not outlive it (an undo that empties the layer).
  if (!image->GetExtentRect(extent, nullptr) || Empty(extent) || L <= 0 || std::fabs(L - R) < 1e-8) {
    GetLowOffscreen().Destroy();
    return;
  }
  const int t = m_tone.GetToneType();
  const bool wide = t == QVTone::TONE_PATTERN || t == QVTone::TONE_MOSAIC;
  const uint32_t spot = m_tone.GetSpotColor();
  UCVOffscreen *low = nullptr;
  try {
    // Tones other than pattern and mosaic are kept as 8-bit coverage drawn in black; Render
    // supplies white later when that is the spot colour. The change is undone at the end, on
    // failure too.
    if (!wide) m_tone.SetSpotColor(0);
    // At 150 against 600, s is 0.25: a mask 7000 pixels wide gives an image 1750 wide, drawn at
    // zoom 25.
    const double s = L / R;
    low = UCVOffscreen::CreateOffscreen(wide ? 16 : 8);
    low->Create(ucGetVirtualMemory(), static_cast<int>(image->GetWidth() * s), static_cast<int>(image->GetHeight() * s), L);
    const double f = R / GetDocumentOffsetResolution();
    const UCPointD off(static_cast<int>(GetOffset().x * f), static_cast<int>(GetOffset().y * f));
    QVTone::_DRAWPARAM p{};
    p.target = low;
    p.mask = image;
    p.maskExtent = extent;
    // The layer's corner is subtracted before scaling because the reduced image starts there: an
    // origin at 500 with the corner at 100 and s = 0.25 lands on 100.
    p.toneOrigin = tagPOINTD{(m_toneOffset.x - off.x) * s, (m_toneOffset.y - off.y) * s};
    p.rotationCenter = tagPOINTD{(m_anglePoint.x - off.x) * s, (m_anglePoint.y - off.y) * s};
    p.zoom = 100 * s;
    p.resolution = R;
    p.opacity = 256;
    p.color = 0xFF000000u;
    p.renderMode = t == QVTone::TONE_MOSAIC ? 0 : 1;
    p.lineRevision = m_tone.IsLineRevision();
    p.lineRevisionDpi = m_tone.GetLineRevisionDpi();
    if (m_distortionOn && m_distortion) {
      p.distortion = m_distortion;
      p.distortionActive = m_distortSpot;
    }
    ForEachTargetBlock(low, tagRECT{0, 0, low->GetWidth(), low->GetHeight()}, [&](const tagRECT &block) {
      p.blockRect = block;
      QVToneDraw().Draw(&p, &m_tone, nullptr, 0, 0);
    });
    // The old images go only once the new one is fully drawn, so a failure while drawing leaves
    // them in place. Clearing low after the handover keeps the handler below from deleting an
    // image that has a new owner.
    GetLowOffscreen().Destroy();
    GetLowOffscreen().SetLowOffscreenImage(low);
    low = nullptr;
  } catch (...) {
    UCVOffscreen::DeleteOffscreen(low);
  }
  m_tone.SetSpotColor(spot);
}

// Gives back the memory of the mask and the tone's images. Force 1 unloads regardless; otherwise
// it happens only when free physical memory is below the threshold.
void QVToneLayer::Unload(int force, unsigned threshold) {
  UCVirtualMemory *vm = ucGetVirtualMemory();
  if (!vm || !vm->IsCreated()) {
    // The last error is fetched before anything else can overwrite it, and when none is set, lack
    // of memory is reported.
    const DWORD error = ulGetLastError();
    ucThrowError(static_cast<int>(error ? error : ERROR_NOT_ENOUGH_MEMORY), UC_ALERT_SYSTEM_ERROR);
  }
  // Threshold 0 selects the default, 20 * 1048576.
  const uint32_t limit = threshold ? threshold : 0x1400000u;
  if (force != 1 && vm->GetFreePhysicalMemorySize() >= limit) return;
  for (UCVOffscreen *image : {GetOffscreenImage(), m_tone.GetOffImage(), m_tone.GetMaskPattern()})
    if (image && image->IsLoadImage()) image->UnloadAllBlock();
}

// ---- temporaries -----------------------------------------------------------------------------------

void QVToneLayer::PushTemporary(UCFilePath &folder) {
  // Layer and tone each store their own images; the gray image is attached last, so that the tone
  // refers to the image the layer holds after both steps.
  QVLayer::PushTemporary(folder);
  m_tone.PushTemporary(folder);
  AttachGrayImage();
}

// Mirrors PushTemporary, including the final attach.
void QVToneLayer::PopTemporary() {
  QVLayer::PopTemporary();
  m_tone.PopTemporary();
  AttachGrayImage();
}

void QVToneLayer::DeleteTemporary() {
  QVLayer::DeleteTemporary();
  m_tone.DeleteTemporary();
}

// ---- copies ----------------------------------------------------------------------------------------

void QVToneLayer::CopyDistortionInto(QVToneLayer &copy, const UCPoint &shift) const {
  // Fills a new map for the copy. The caller has checked that m_distortion exists. shift is the
  // copy's offset minus this layer's, in the copy's pixels, and an empty source leaves the new map
  // blank.
  copy.SetDistortionOffscreen(QVDistortionOffscreen::CreateMap(ucGetVirtualMemory(), copy.GetWidth(),
                                                               copy.GetHeight(), copy.GetResolution()));
  tagRECT e{};
  if (!m_distortion->GetExtentRect(e, nullptr) || Empty(e)) return;
  QVDistortionOffscreen *to = copy.m_distortion;
  const double t = copy.GetResolution() / GetResolution();
  UCVOffscreenAutoLock read(m_distortion, 0);
  UCVOffscreenAutoLock write(to, 1);
  // At equal resolution the displacements are copied unchanged. Positions that the shift moves
  // outside the copy are dropped, and zero words are not written.
  if (t == 1) {
    for (int y = e.top; y < e.bottom; ++y)
      for (int x = e.left; x < e.right; ++x) {
        const uint32_t v = QVDistortionOffscreen::ReadWord(m_distortion, x, y);
        const int tx = x - shift.x, ty = y - shift.y;
        if (!v || tx < 0 || ty < 0 || tx >= to->GetWidth() || ty >= to->GetHeight()) continue;
        to->MoveCursor(tx, ty);
        to->SetDistortPixel(QVDistortionOffscreen::UnpackX(v), QVDistortionOffscreen::UnpackY(v));
      }
    return;
  }
  // Every copy pixel takes the source pixel under the same page position; displacements scale with it.
  const int left = static_cast<int>(std::floor(e.left * t)) - shift.x, top = static_cast<int>(std::floor(e.top * t)) - shift.y;
  // The start is rounded down and the end up, so that no border pixel is lost: a source span of 5
  // to 9 at t = 1.5 becomes 7 to 14.
  const int right = static_cast<int>(std::ceil(e.right * t)) - shift.x, bottom = static_cast<int>(std::ceil(e.bottom * t)) - shift.y;
  for (int y = std::max(0, top); y < std::min(to->GetHeight(), bottom); ++y)
    for (int x = std::max(0, left); x < std::min(to->GetWidth(), right); ++x) {
      // Works back from the copy to the source so that enlarging leaves no holes: at t = 2 and no
      // shift, copy pixels 10 and 11 both read source pixel 5, and a displacement of 30 becomes
      // 60.
      const int sx = static_cast<int>((x + shift.x) / t), sy = static_cast<int>((y + shift.y) / t);
      const uint32_t v = QVDistortionOffscreen::ReadWord(m_distortion, sx, sy);
      if (!v) continue;
      to->MoveCursor(x, y);
      to->SetDistortPixel(ScaledDisplacement(QVDistortionOffscreen::UnpackX(v), t),
                          ScaledDisplacement(QVDistortionOffscreen::UnpackY(v), t));
    }
}

QVLayer *QVToneLayer::CopyLayer(int copyImage, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) {
  // The smart pointer frees the half-made copy if a later step throws. A copy that is not a tone
  // layer is returned as the base class made it.
  std::unique_ptr<QVLayer> made(QVBitmapFolderLayer::CopyLayer(copyImage, page, whiteMode, addCopySuffix));
  auto *copy = dynamic_cast<QVToneLayer *>(made.get());
  if (!copy) return made.release();
  copy->m_tone = m_tone;
  copy->m_tone.HoldImages();
  // The copied tone must refer to the copy's mask, not to this layer's.
  copy->AttachGrayImage();
  copy->m_toneOffset = m_toneOffset;
  copy->m_anglePoint = m_anglePoint;
  copy->m_movedAnglePoint = m_movedAnglePoint;
  copy->m_visibleMaskArea = m_visibleMaskArea;
  copy->m_distortionOn = m_distortionOn;
  copy->m_distortSpot = m_distortSpot;
  const double oldR = GetResolution(), newR = copy->GetResolution();
  const double sourceOff = GetOffsetResolution() > 0 ? GetOffsetResolution() : GetDocumentOffsetResolution();
  // S is this layer's offset expressed in the copy's pixels, so D below is how far the copy's
  // corner lies from it.
  const UCPoint S(static_cast<int>(GetOffset().x * newR / sourceOff), static_cast<int>(GetOffset().y * newR / sourceOff));
  const UCPoint C = copy->GetRealOffset();
  const UCPoint D(C.x - S.x, C.y - S.y);
  if (copy->GetOffsetResolution() != GetOffsetResolution() || newR != oldR) {
    // Origin and centre follow the change of resolution: from 600 to 300, t is 0.5, and an origin
    // at 200 with D = 10 becomes 110.
    const double t = newR / oldR;
    copy->m_toneOffset = UCPointD(m_toneOffset.x * t + D.x, m_toneOffset.y * t + D.y);
    copy->m_anglePoint = UCPointD(m_anglePoint.x * t + D.x, m_anglePoint.y * t + D.y);
    copy->SetOffsetResolution(copy->GetOffsetResolution());
    // The tone image's resolution scales with the layer's, so the picture keeps its size relative
    // to the mask.
    copy->m_tone.SetImageResolution(m_tone.GetImageResolution() * t);
  }
  if (m_distortion) CopyDistortionInto(*copy, D);
  return made.release();
}

// ---- the layer file --------------------------------------------------------------------------------

void QVToneLayer::WriteSelf(UCArchive &ar) {
  if (UCVOffscreen *image = GetOffscreenImage(); image && image->IsLoadImage()) image->Optimize();
  QVBitmapFolderLayer::WriteSelf(ar);
  // ReadSelf takes these fields in the same order, so both must change together. Rounded positions
  // come first, then the flags and the map, and the exact positions last, where they replace the
  // rounded ones on reading.
  ar.BeginSection();
  ar << int32_t(ulDouble2Int(m_toneOffset.x)) << int32_t(ulDouble2Int(m_toneOffset.y))
     << int32_t(ulDouble2Int(m_anglePoint.x)) << int32_t(ulDouble2Int(m_anglePoint.y)) << m_visibleMaskArea
     << m_distortionOn << m_distortSpot << int32_t(m_distortion ? 1 : 0);
  if (m_distortion) UCVOffscreen::Write(ar, m_distortion, 1);
  ar << m_toneOffset.x << m_toneOffset.y << m_anglePoint.x << m_anglePoint.y << m_movedAnglePoint;
  ar.EndSection();
  // Older page versions know screenings up to 7 only.
  const int32_t screening = m_tone.GetScreeningType();
  if (GetSerializeVersion() < 0x500 && screening > 7) m_tone.SetScreeningType(1);
  try {
    m_tone.Serialize(ar);
  } catch (...) {
    // The tone was altered only for the file, so a failed save must put the screening type back
    // too.
    m_tone.SetScreeningType(screening);
    throw;
  }
  m_tone.SetScreeningType(screening);
}

void QVToneLayer::ReadSelf(UCArchive &ar) {
  // Values of the section go into locals and reach the members only after the whole section has
  // been read, so damage there does not leave half of them changed.
  QVBitmapFolderLayer::ReadSelf(ar);
  int32_t ix = 0, iy = 0, ax = 0, ay = 0, visible = 0, distortion = 0, spot = 0, moved = 0;
  UCPointD offset, angle;
  std::unique_ptr<QVDistortionOffscreen> map;
  qvReadStoredForm([&] {
    ar.BeginSection();
    ar >> ix >> iy >> ax >> ay >> visible;
    offset = UCPointD(ix, iy);
    angle = UCPointD(ax, ay);
    // A section may end after the visible flag; distortion then stays off and the whole-number
    // positions are used.
    if (ar.GetRemainingSectionSize() > 0) {
      int32_t present = 0;
      ar >> distortion >> spot >> present;
      if (present) {
        if (GetNoReadImage()) {
          ar.SeekSection();
        } else {
          std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> read(UCVOffscreen::Read(ar, nullptr),
                                                                       UCVOffscreen::DeleteOffscreen);
          // A map pixel packs two 16-bit displacements into 32 bits, so an image of another depth
          // cannot be a map.
          if (!read || read->GetBitCount() != 32) ucThrowError(UC_ERR_FILE_FORMAT);
          map.reset(QVDistortionOffscreen::CreateMap(ucGetVirtualMemory(), read->GetWidth(), read->GetHeight(),
                                                     read->GetResolution()));
          map->CopyAll(read.get());
        }
      }
    }
    // When present, the exact positions overwrite the rounded ones read above.
    if (ar.GetRemainingSectionSize() > 0) ar >> offset.x >> offset.y >> angle.x >> angle.y >> moved;
    ar.EndSection();
  });
  // Read in place: assignment leaves out the line revision and its dpi, which the file keeps.
  m_tone.Destroy();
  m_tone.SetUseToneLayer(1);
  m_tone.Serialize(ar);
  // Positions into a memory archive mean nothing once it is gone.
  const bool ownFile = dynamic_cast<UCArchiveFile *>(&ar) != nullptr;
  if (!ownFile) m_tone.ReadImagesFrom(ar);
  m_toneOffset = offset;
  m_anglePoint = angle;
  m_movedAnglePoint = moved;
  m_visibleMaskArea = visible;
  m_distortionOn = distortion;
  m_distortSpot = spot;
  // Ownership passes from the local pointer to the layer, and a map from an earlier read is
  // deleted.
  SetDistortionOffscreen(map.release());
  AttachGrayImage();
  UCFilePath path;
  if (ownFile && GetDocumentFilePath(path)) m_tone.SetDocumentFilePath(path);
  // The tables are marked directly, because DisposeWorkData would also load the mask image.
  for (QVToneWorkData &w : m_work) w.SetRebuild(1);
  UCVOffscreen *image = GetOffscreenImage();
  if (!GetNoReadImage() && image && image->IsLoadImage()) m_tone.ReadImageInfo(1, nullptr);
  // A one-time request stored with the tone: the flag is cleared once the mask has been thinned
  // out.
  if (m_tone.GetImageToneOptimize() == 1) {
    ImageToneOptimize();
    m_tone.SetImageToneOptimize(0);
  }
}

// Reads a bitmap from a file and writes it into the mask with its corner at x, y; a null length
// counts as 0. Only kind 3 goes beyond the first four numbers, and a malformed size or a short
// file raises a format error.
void QVToneLayer::Convert(UCFilePath &file, int kind, UCLength *x, UCLength *y, UCLength *, UCLength *) {
  UCVOffscreen *image = GetOffscreenImage();
  if (!image || !file.IsExistence()) return;
  image->LoadImageA(1);
  UCArchiveFile ar(UCARCHIVE_LOAD | UCARCHIVE_LITTLEENDIAN, UCARCHIVE_CACHESIZE);
  ar.FileOpen(file, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
  // The position is limited to the length, so that the unsigned subtraction cannot wrap round to a
  // huge remainder.
  const auto left = [&] { return uint64_t(ar.GetLength()) - std::min(ar.GetLength(), ar.GetPosition()); };
  const auto damaged = [] { ucThrowError(UC_ERR_FILE_FORMAT); };
  if (left() < 16) damaged();
  int32_t a = 0, b = 0, c = 0, d = 0;
  ar >> a >> b >> c >> d;
  if (kind != 3) return;
  if (left() < 16) damaged();
  int32_t w = 0, h = 0, n = 0, m = 0;
  ar >> w >> h >> n >> m;
  // Everything is checked before a byte of the image changes.
  constexpr int32_t kSide = 1 << 16;
  if (w <= 0 || h <= 0 || w > kSide || h > kSide || n <= 0 || n > 32 || m < 0) damaged();
  // Rows are padded to 32 bits: 33 pixels of 1 bit take (33 + 31) / 32 * 4 = 8 bytes. The 64-bit
  // arithmetic holds the largest sizes allowed above.
  const uint64_t stride = (uint64_t(w) * uint64_t(n) + 31) / 32 * 4;
  // The data must cover all rows, since the loop below reads up to stride * h bytes.
  if (uint64_t(m) < stride * uint64_t(h)) damaged();
  const uint32_t v1 = (uint32_t(a) & 0xFFFF) << 16 | (uint32_t(b) & 0xFFFF);
  const uint32_t v2 = (uint32_t(c) & 0xFFFF) << 16 | (uint32_t(d) & 0xFFFF);
  // The four leading numbers tell how the pixels are stored: 1, 0, 0, 0 gives v1 = 0x10000 and v2
  // = 0 and means raw bytes, while 1, 0, 1, 0 gives v2 = 0x10000 and means zlib data.
  const bool raw = v1 < 0x10000 || (v1 == 0x10000 && v2 < 0x10000);
  // zlib expands at most about 1032 to 1.
  if (raw ? uint64_t(m) > left() : uint64_t(m) / 1032 > left()) damaged();
  // Allocated only after the size was compared with the file: with 100 bytes left, a compressed
  // picture claiming 104232 bytes or more has already been refused.
  std::vector<uint8_t> bytes(static_cast<size_t>(m));
  if (raw) {
    if (m && ar.Read(bytes.data(), static_cast<uint32_t>(m)) != static_cast<uint32_t>(m)) damaged();
  } else {
    UCZLib().Decompress(ar, bytes.data(), static_cast<uint32_t>(m));
  }
  ar.FileClose();
  const double res = image->GetResolution();
  const int px = x ? x->GetAsPixel(res) : 0, py = y ? y->GetAsPixel(res) : 0;
  const int width = image->GetWidth(), height = image->GetHeight();
  for (int row = 0; row < h; ++row) {
    const int ty = py + row;
    if (ty < 0 || ty >= height) continue;
    // Rows are taken from the top down, and rows outside the mask were skipped above.
    const uint8_t *src = bytes.data() + stride * uint64_t(row);
    // Runs of equal bits, clipped to the image.
    for (int j = 0; j < w;) {
      const bool on = src[j / 8] & (0x80 >> (j % 8));
      int k = j + 1;
      while (k < w && bool(src[k / 8] & (0x80 >> (k % 8))) == on) ++k;
      // A run is cut at the mask's edges: with px = -2, a run from 0 to 3 leaves only pixel 0.
      const int x0 = std::max(0, px + j), x1 = std::min(width, px + k);
      // Runs of clear bits are written as well, so the bitmap replaces the mask beneath it instead
      // of adding to it.
      if (x0 < x1) image->RectFill(UCRect(x0, ty, x1, ty + 1), on ? 0 : 1, 0xFF000000u);
      j = k;
    }
  }
  image->Optimize();
  ImageToneOptimize();
}

// ---- rendering -------------------------------------------------------------------------------------

namespace {

// Like FloorTo, this rounds down below zero: FloorDiv(-5, 4) is -2, where plain division gives -1.
int FloorDiv(int v, int a) { return v >= 0 ? v / a : -((-v + a - 1) / a); }
// Uses the mirror image of rounding down: CeilTo(5, 4) is 8 and CeilTo(-5, 4) is -4.
int CeilTo(int v, int a) { return -FloorTo(-v, a); }

// Existing blocks of image inside area, united; empty when there are none.
tagRECT ExistingUnion(UCVOffscreen *image, const tagRECT &area) {
  // The result is a bounding box and may span missing blocks lying between existing ones. The any
  // flag keeps the starting zero rectangle from pulling the union towards the corner.
  tagRECT u{0, 0, 0, 0};
  const tagRECT clipped = Intersect(area, tagRECT{0, 0, image->GetWidth(), image->GetHeight()});
  if (Empty(clipped)) return u;
  constexpr int s = UCVOffscreen::kBlockSize;
  bool any = false;
  for (int y = FloorTo(clipped.top, s); y < clipped.bottom; y += s)
    for (int x = FloorTo(clipped.left, s); x < clipped.right; x += s) {
      if (!image->GetBlockExist(x, y)) continue;
      const tagRECT piece = Intersect(clipped, tagRECT{x, y, x + s, y + s});
      if (!any) {
        u = piece;
        any = true;
      } else {
        u = tagRECT{std::min(u.left, piece.left), std::min(u.top, piece.top), std::max(u.right, piece.right),
                    std::max(u.bottom, piece.bottom)};
      }
    }
  return u;
}

// Limits drawing to both the target image and the rectangle requested; the result can be empty.
tagRECT Clip(const tagRECT &r, UCVOffscreen *target, const UCRect &info) {
  tagRECT out = Intersect(r, tagRECT{0, 0, target->GetWidth(), target->GetHeight()});
  return Intersect(out, tagRECT{info.left, info.top, info.right, info.bottom});
}

tagRECT BlockExtent(UCVOffscreen *image) {
  tagRECT e{0, 0, 0, 0};
  if (image) image->GetExtentBlock(e);
  return e;
}

}  // namespace

// Distance of the layer's corner from the render origin in layer pixels: offset 30, origin 10 and
// twice the document's resolution give 40. Fractions are cut towards zero.
UCPoint QVToneLayer::LayerPixelOffset(const _RENDERLAYERINFO &info) const {
  const double g = GetResolution() / GetDocumentOffsetResolution();
  return UCPoint(static_cast<int>((GetOffset().x - info.origin.x) * g),
                 static_cast<int>((GetOffset().y - info.origin.y) * g));
}

// Fills what the render paths share. The caller must still set toneOrigin, rotationCenter, zoom,
// blockRect and maskExtent, which depend on the scale.
QVTone::_DRAWPARAM QVToneLayer::BaseParam(UCVOffscreen *target, const _RENDERLAYERINFO &info, int bilevel) const {
  QVTone::_DRAWPARAM p{};
  p.target = target;
  p.mask = GetOffscreenImage();
  const UCPoint L = LayerPixelOffset(info);
  p.layerOffset = tagPOINT{L.x, L.y};
  p.opacity = GetTransparency();
  p.colorOverride = IsColorize();
  p.color = GetMainColor();
  p.renderMode = bilevel ? 2 : 0;
  p.lineRevision = m_tone.IsLineRevision();
  p.lineRevisionDpi = m_tone.GetLineRevisionDpi();
  p.resolution = GetResolution();
  if (m_distortionOn && m_distortion) {
    p.distortion = m_distortion;
    p.distortionActive = m_distortSpot;
    p.noGapFill = 0;
  }
  (void)info;
  return p;
}

// Draws the mask as a plain bitmap without the tone, in whatever colours and opacity are set at
// the moment.
void QVToneLayer::MaskRender(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info) {
  QVBitmapLayer::Render(target, view, info);
}

// Changes the layer and its tone to suit printing or writing, so the caller must hold a
// QVLockLayerSettings. Returns 0 when tones are switched off for output and nothing may be drawn.
// Normal view drawing only sets the line revision.
int QVToneLayer::ApplyOutput(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info, int &bilevel,
                             int &grayRequest) {
  const QVPageInfo &page = PageOf(*this);
  if (!(info.renderFlags & QVRENDER_OUTPUT)) {
    m_tone.SetLineRevisionData(1, page.GetBaseResolution());
    return 1;
  }
  const QVOutputDetails *d = DetailsFor(info.renderFlags);
  if (!d) return 1;
  if (d->m_tone == 0) return 0;
  // Kept now because the opacity may be set to 256 below, while the folding further down still
  // needs the original.
  const int t = GetTransparency();
  const uint32_t mode = d->m_colorMode;
  // Draws the tone in one fixed colour at full opacity. Clearing grayRequest keeps a zero answer
  // from the drawing from ending Render's block loop.
  if (mode == 2 && (d->m_otherColor == 1 || d->m_otherColor == 2)) {
    SetMainColor(d->m_otherColor == 1 ? 0xFFFFFFC0u : 0xFF000000u);
    grayRequest = 0;
    SetTransparency(256);
    SetSubColor(0xFFFFFFFFu);
    Colorize(1);
  }
  // In modes 1 and 2 bilevel drawing is a choice; in other modes it is forced, and colour and
  // opacity are dropped.
  if (mode == 1 || mode == 2) {
    if (d->m_toneMono == 1) bilevel = 1;
  } else {
    Colorize(0);
    SetTransparency(256);
    bilevel = 1;
  }
  int32_t viewType = m_tone.GetViewType();
  if (mode == 0)
    viewType = 3;
  else if (d->m_toneViewType == 1)
    viewType = 2;
  else if (d->m_toneViewType == 2)
    viewType = 3;
  const bool white = m_tone.GetSpotColor() == 0xFFFFFF;
  const int revision = white ? (d->m_revisionWhite == 1 ? static_cast<int>(d->m_revisionWhiteValue) : 0)
                             : (d->m_revisionBlack == 1 ? static_cast<int>(d->m_revisionBlackValue) : 0);
  // Where opacity is dropped, it can be folded into the tone itself, so that a half-transparent
  // layer still comes out lighter.
  const bool fold = mode == 0 && d->m_revisionTrans == 1;
  const int type = m_tone.GetToneType();
  int32_t brightness = m_tone.GetImageBrightness(), density = m_tone.GetDensity();
  if (type == QVTone::TONE_IMAGE || type == QVTone::TONE_MOSAIC || type == QVTone::TONE_GRAY) {
    // Image, mosaic and gray tones have no density to adjust, so brightness takes the correction.
    // Folding with brightness 0 and opacity 128 adds (128 * 255) >> 8 = 127.
    brightness = std::clamp(brightness + revision, -100, 100);
    if (fold) brightness += ((256 - t) * (255 - brightness)) >> 8;
  } else {
    // A density of 50 with a revision of 10 becomes 40, and folding with opacity 128 halves it to
    // 20. The clamp comes last, since the revision may push it out of 0 to 100.
    density -= revision;
    if (fold) density = (density * t) >> 8;
    density = std::clamp(density, 0, 100);
  }
  m_tone.SetLineRevision(1);
  // Tables are rebuilt only when a value they depend on really changes, so repeated output with
  // the same settings keeps them.
  if (viewType != m_tone.GetViewType() || brightness != m_tone.GetImageBrightness() ||
      density != m_tone.GetDensity()) {
    DisposeWorkData();
    m_tone.SetViewType(viewType);
    m_tone.SetImageBrightness(brightness);
    m_tone.SetDensity(density);
  }
  const double output = d->m_outputResolution > 0 ? d->m_outputResolution : 600.0;
  const QVMain *main = QVMain::GetMain();
  double dpi = output;
  if (view) {
    if (info.renderFlags & QVRENDER_PRINT) {
      dpi = target->GetResolution();
    } else {
      const double scale = main && main->m_writeSettings ? main->m_writeSettings->m_zoom / 100.0 : 1.0;
      dpi = 100 * target->GetResolution() / std::max(5.0, page.GetBaseResolution() * scale / output);
    }
  } else if (info.renderFlags & QVRENDER_PRINT) {
    // A paper resolution of 150 or less, or none at all, falls back to the output resolution.
    const double print = main && main->m_printSettings ? main->m_printSettings->m_paperResolution : 0;
    dpi = print > 150 ? print : output;
  }
  m_tone.SetLineRevisionData(d->m_toneLineType != 0, dpi);
  return 1;
}

void QVToneLayer::PaintMaskFallback(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info) {
  const int type = m_tone.GetToneType();
  if (type != QVTone::TONE_HALFTONE && type != QVTone::TONE_GRAY) return;
  QVLockLayerSettings lock(this, 0, 0, 0);
  // The opacity imitates the screen's average: density 35 at full opacity gives 256 * 35 / 100 =
  // 89.
  if (type == QVTone::TONE_HALFTONE) SetTransparency(GetTransparency() * m_tone.GetDensity() / 100);
  if (!IsColorize()) {
    SetMainColor(m_tone.GetSpotColor() == 0xFFFFFF ? 0xFFFFFFFFu : 0xFF000000u);
    Colorize(1);
  }
  MaskRender(target, view, info);
}

// Paints the mask in one colour under a settings lock. A negative transparency keeps the layer's
// own.
void QVToneLayer::PaintMaskArea(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info,
                                uint32_t colour, int transparency) {
  QVLockLayerSettings lock(this, 0, 0, 0);
  SetMainColor(colour);
  if (transparency >= 0) SetTransparency(transparency);
  Colorize(1);
  MaskRender(target, view, info);
}

void QVToneLayer::Render(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &given) {
  if (!target || !IsVisibility() || GetTransparency() == 0) return;
  UCVOffscreen *image = GetOffscreenImage();
  if (!image) return;
  if (!image->IsLoadImage() && GetLowOffscreen().GetCount() > 0) {
    // The reduced image serves only when the target is no finer than it and the mask area need not
    // be shown; otherwise the real mask is loaded below.
    UCVOffscreen *low = GetLowOffscreen().GetLowOffscrImage(0);
    if (!m_visibleMaskArea && (view || (given.renderFlags & QVRENDER_NO_PAGE_VIEW)) && low &&
        GetScaleType(target->GetResolution(), low->GetResolution()) <= 0) {
      const auto paint = [&](const _RENDERLAYERINFO &part) {
        if (m_tone.GetSpotColor() == 0xFFFFFF && !IsColorize() && low->GetBitCount() <= 8)
          PaintMaskArea(target, view, part, 0xFFFFFFFFu, -1);
        else
          MaskRender(target, view, part);
      };
      // Output takes the mask block by block on this thread, as without a batch.
      if (!given.batch || !(given.renderFlags & QVRENDER_OUTPUT)) return paint(given);
      // What is already queued belongs underneath, so it is drawn before this thread paints on the
      // same target.
      given.batch->Run();
      _RENDERLAYERINFO alone = given;
      alone.batch = nullptr;
      qvForEachDestinationBlock(target, alone, paint);
      return;
    }
  }
  // A damaged image raises here, so that the view can mark the layer.
  if (!image->IsLoadImage()) image->LoadImageA(1);

  // What a block still needs once its screen is drawn: the plain-gray stand-in, the mask area.
  struct Later {
    _RENDERLAYERINFO info;
    bool fallback, maskArea;
  };
  QVRenderBatch *const batch = given.batch;
  // Worked out at the first block that is drawn, then reused for the rest of this call.
  std::optional<tagRECT> extent;
  // The work tables the queued screens read: a copy, so that a later request cannot change them first.
  std::shared_ptr<const QVToneWorkData> shared;
  // Tells which table the shared copy came from. A new copy is made when another table is used or
  // Prepare has rebuilt this one.
  const QVToneWorkData *sharedOf = nullptr;
  // A screen drawn at once, or queued in the batch for the pool's threads where its kind allows; answers
  // as QVToneDraw::Draw.
  const auto drawScreen = [&](QVTone::_DRAWPARAM &p, QVToneWorkData *work, int grayRequest) {
    // Without a batch the screen is drawn here and now, and no table has to be copied.
    if (!batch) return QVToneDraw().Draw(&p, &m_tone, work, grayRequest, 0);
    QVToneDraw draw;
    const int prepared = draw.Prepare(&p, &m_tone, work, grayRequest);
    if (prepared == 2) {
      // Drawn here through the images' cursors, after what waits for these blocks: a cursor and the
      // batch's pins must never hold a block at the same time.
      batch->Run();
      return QVToneDraw().Draw(&p, &m_tone, work, grayRequest, 0);
    }
    if (prepared == 0) return 0;
    QVTonePinnedImages pinned;
    if (!draw.PinBlocks([batch](UCVOffscreen *i, int write) -> UCVOffscreenBlockPins & { return batch->Pins(i, write); },
                        pinned))
      return 1;
    if (!shared || sharedOf != work || draw.Built()) {
      shared = std::make_shared<const QVToneWorkData>(*work);
      sharedOf = work;
    }
    // The parameters are copied into the job, but the tone is held by pointer, so m_tone must not
    // change until the batch has run.
    batch->Add(p.blockRect.left, p.blockRect.top, [p, tone = &m_tone, tables = shared, pinned] {
      QVToneDraw().DrawPinned(p, tone, tables.get(), pinned);
    });
    batch->RunIfFull();
    return 1;
  };
  // For output with a batch, the output state is set once for all blocks (the queued screens read the tone)
  // and put back once they are drawn.
  const bool outputOnce = batch && (given.renderFlags & QVRENDER_OUTPUT);
  // Lives until Render returns, so the output state outlasts the queued screens that read the
  // tone.
  QVLockLayerSettings outputLock;
  int outputBilevel = 0, outputGray = 1;
  if (outputOnce) {
    outputLock.Lock(this, 0, 0, 0);
    if (!ApplyOutput(target, view, given, outputBilevel, outputGray)) return;
  }
  const auto screens = [&](const _RENDERLAYERINFO &part, std::vector<Later> *later) {
    QVLockLayerSettings lock;
    if (!outputOnce) lock.Lock(this, 0, 0, 0);
    _RENDERLAYERINFO info = part;
    if (!ClipArea(info, target->GetResolution())) return;
    int bilevel = outputBilevel, grayRequest = outputGray;
    if (!outputOnce && !ApplyOutput(target, view, info, bilevel, grayRequest)) return;

    // Steps 1 to 3 are enlargements, 99 and -99 ratios without a fixed step, and 0 to -5
    // reductions by powers of two, drawn below: step -2 gives a = 4.
    const int step = GetScaleType(target->GetResolution(), GetResolution());
    if (step >= 1 && step <= 3) return RenderX00(target, view, info, bilevel, drawScreen);
    if (step == 99 || step == -99) return RenderXXX(target, view, info, bilevel, drawScreen);
    if (step > 0 || step < -5) return;
    const int a = 1 << -step;
    QVToneWorkData &work = m_work[-step];

    const double g = GetResolution() / GetDocumentOffsetResolution();
    const UCPoint L = LayerPixelOffset(info);
    // Q is the layer's corner in target pixels, rounded down: L.x = -5 with a = 4 gives -2.
    // Rounding towards zero would shift layers left of the origin by a pixel.
    const UCPoint Q(FloorTo(L.x, a) / a, FloorTo(L.y, a) / a);
    const UCRect &t = info.targetRect;
    const tagRECT area = Intersect(tagRECT{(t.left - Q.x) * a, (t.top - Q.y) * a, (t.right - Q.x) * a, (t.bottom - Q.y) * a},
                                   tagRECT{0, 0, image->GetWidth(), image->GetHeight()});
    if (Empty(area)) return;

    QVTone::_DRAWPARAM p = BaseParam(target, info, bilevel);
    // While the layer is being moved the tone is drawn without the mask, and the test for existing
    // blocks below is skipped to match.
    if (m_moving) p.mask = nullptr;
    const auto origin = [&](double v, double o) {
      const int base = static_cast<int>(o * g);
      // The division is done in integers, so the origin falls on a whole target pixel: a distance
      // of 10.5 with a = 2 is 1050 / 200 = 5.
      return static_cast<double>(static_cast<int64_t>(std::trunc((v - base) * 100)) / (100 * a));
    };
    p.toneOrigin = tagPOINTD{origin(m_toneOffset.x, info.origin.x), origin(m_toneOffset.y, info.origin.y)};
    p.rotationCenter = tagPOINTD{origin(m_anglePoint.x, info.origin.x), origin(m_anglePoint.y, info.origin.y)};
    p.zoom = 100.0 / a;
    bool failed = false;
    int last = 1;
    constexpr int s = UCVOffscreen::kBlockSize;
    for (int y = FloorTo(area.top, s); y < area.bottom && !failed; y += s)
      for (int x = FloorTo(area.left, s); x < area.right && !failed; x += s) {
        if (!m_moving && !image->GetBlockExist(x, y)) continue;
        const tagRECT piece = Intersect(area, tagRECT{x, y, x + s, y + s});
        // Left and top round down while right and bottom round up, so partly covered pixels are
        // drawn: L.x = 3, a = 4 and a piece from 0 to 10 give target pixels 0 to 4.
        const tagRECT block = Clip(tagRECT{FloorDiv(L.x + piece.left, a), FloorDiv(L.y + piece.top, a),
                                           FloorDiv(L.x + piece.right + a - 1, a), FloorDiv(L.y + piece.bottom + a - 1, a)},
                                   target, t);
        if (Empty(block)) continue;
        if (!extent) extent = BlockExtent(image);
        p.maskExtent = *extent;
        p.blockRect = block;
        // The offset is a multiple of a, the same rounding as in Q, so each target pixel covers a
        // whole group of mask pixels.
        p.layerOffset = tagPOINT{a * Q.x, a * Q.y};
        last = drawScreen(p, &work, grayRequest);
        if (last == 0 && grayRequest == 1) failed = true;
      }
    const bool fallback = failed || last == 0;
    // The mask area is a screen aid: it needs a view and no render flags, so it stays out of
    // output.
    const bool maskArea = view && GetLayerType() == QVKIND_TONE && m_visibleMaskArea && info.renderFlags == 0 &&
                          GetMaskTransparency() > 0;
    if (later) {
      if (fallback || maskArea) later->push_back(Later{info, fallback, maskArea});
      return;
    }
    if (fallback) PaintMaskFallback(target, view, info);
    if (maskArea) PaintMaskArea(target, view, info, GetMaskColor(), GetMaskTransparency());
  };
  if (!batch) return screens(given, nullptr);
  // Screens join the batch block by block after what is queued for the same blocks; the stand-ins join it
  // once every screen is queued.
  std::vector<Later> later;
  qvForEachDestinationBlock(target, given, [&](const _RENDERLAYERINFO &part) { screens(part, &later); });
  // The output state stays until its screens are drawn; the stand-ins follow on this thread.
  if (outputOnce) batch->Run();
  for (Later &l : later) {
    l.info.batch = outputOnce ? nullptr : batch;
    if (l.fallback) PaintMaskFallback(target, view, l.info);
    if (l.maskArea) PaintMaskArea(target, view, l.info, GetMaskColor(), GetMaskTransparency());
  }
}

// Draws at a whole-number enlargement, in one piece for the union of the existing mask blocks
// inside the requested area.
void QVToneLayer::RenderX00(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info, int bilevel,
                            const ScreenDraw &draw) {
  UCVOffscreen *image = GetOffscreenImage();
  const double c = target->GetResolution() / GetResolution();
  const int k = std::max(1, static_cast<int>(c));
  const double g = GetResolution() / GetDocumentOffsetResolution();
  const UCPoint L = LayerPixelOffset(info);
  const UCPoint V(static_cast<int>(L.x * c), static_cast<int>(L.y * c));
  const UCRect &t = info.targetRect;
  // Converts the target rectangle to layer pixels, rounding outwards: at k = 2, a span from 5 to 9
  // becomes layer pixels 2 to 5.
  const tagRECT area{FloorTo(t.left - V.x, k) / k, FloorTo(t.top - V.y, k) / k, CeilTo(t.right - V.x, k) / k,
                     CeilTo(t.bottom - V.y, k) / k};
  const tagRECT u = ExistingUnion(image, area);
  if (Empty(u)) return;
  const tagRECT r = Clip(tagRECT{static_cast<int>((L.x + u.left) * c), static_cast<int>((L.y + u.top) * c),
                                 static_cast<int>((L.x + u.right) * c), static_cast<int>((L.y + u.bottom) * c)},
                         target, t);
  if (!Empty(r)) {
    QVTone::_DRAWPARAM p = BaseParam(target, info, bilevel);
    const int bx = static_cast<int>(info.origin.x * g), by = static_cast<int>(info.origin.y * g);
    // The origin is cut to a whole layer pixel before enlarging, so it lands on a multiple of k,
    // while the rotation centre keeps its fraction.
    p.toneOrigin = tagPOINTD{static_cast<double>((static_cast<int>(m_toneOffset.x) - bx) * k),
                             static_cast<double>((static_cast<int>(m_toneOffset.y) - by) * k)};
    p.rotationCenter = tagPOINTD{(m_anglePoint.x - bx) * k, (m_anglePoint.y - by) * k};
    p.zoom = 100 * c;
    p.blockRect = r;
    p.maskExtent = BlockExtent(image);
    draw(p, &m_work[kEnlargedTables], 0);
  }
  if (view && m_visibleMaskArea && info.renderFlags == 0) PaintMaskArea(target, view, info, GetSubColor(), -1);
}

// Draws at a ratio that is no fixed step. Positions go through floating point in both directions,
// so the area is widened before it is clipped.
void QVToneLayer::RenderXXX(UCVOffscreen *target, QVPageView *, const _RENDERLAYERINFO &info, int bilevel,
                            const ScreenDraw &draw) {
  UCVOffscreen *image = GetOffscreenImage();
  const double c = target->GetResolution() / GetResolution();
  const double i = 1 / c;
  const double g = GetResolution() / GetDocumentOffsetResolution();
  const UCPoint L = LayerPixelOffset(info);
  const UCRect &t = info.targetRect;
  const tagRECT area{static_cast<int>(t.left * i) - L.x, static_cast<int>(t.top * i) - L.y,
                     static_cast<int>((t.right + 1) * i) - L.x - 1, static_cast<int>((t.bottom + 1) * i) - L.y - 1};
  QVTone::_DRAWPARAM p = BaseParam(target, info, bilevel);
  const auto origin = [&](double v, double o) {
    const int base = static_cast<int>(o * g);
    // As in Render, integer division leaves a whole target pixel.
    return static_cast<double>(static_cast<int64_t>(std::trunc((v - base) * 100 * c)) / 100);
  };
  p.toneOrigin = tagPOINTD{origin(m_toneOffset.x, info.origin.x), origin(m_toneOffset.y, info.origin.y)};
  p.rotationCenter = tagPOINTD{origin(m_anglePoint.x, info.origin.x), origin(m_anglePoint.y, info.origin.y)};
  p.zoom = 100 * c;
  const tagRECT u = ExistingUnion(image, area);
  if (Empty(u)) return;
  // The margin in layer pixels grows with the reduction: at c = 0.4, i is 2.5 and m is 5, so that
  // truncation cannot cut off the edge of the mask.
  const int m = static_cast<int>(i + 0.5 + 2);
  const tagRECT r = Clip(tagRECT{static_cast<int>((u.left + L.x - m) * c), static_cast<int>((u.top + L.y - m) * c),
                                 static_cast<int>((u.right + L.x + m) * c), static_cast<int>((u.bottom + L.y + m) * c)},
                         target, t);
  if (Empty(r)) return;
  p.maskExtent = BlockExtent(image);
  // The ratio can be anything, so these tables are not kept in m_work. They last for this call,
  // and queued screens work from a copy.
  QVToneWorkData work;
  ForEachTargetBlock(target, r, [&](const tagRECT &block) {
    p.blockRect = block;
    draw(p, &work, 0);
  });
}

// Marks the rotation centre with a small circle while the layer moving tool is in use. It appears
// only for the current layer, only for tones whose centre the user may move, and never in output.
void QVToneLayer::BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &) {
  if (!bitmap || !view || !IsVisibility() || GetLayerType() != QVKIND_TONE) return;
  if ((view->GetRenderFlags() & QVRENDER_OUTPUT) || view->GetCurrentTool() != QVTOOL_MOVE_LAYER) return;
  if (!m_movedAnglePoint || !IsUserMovableAnglePointToneType()) return;
  QVLayer *current = view->GetCurrentLayer();
  // A view without a current layer of its own falls back to the page's.
  if (!current)
    if (QVPageDocument *page = GetPageDocument()) current = page->GetLayerArray()->GetCurrentLayer();
  if (current != this) return;
  // The inverse of the factor in SpotOffset: layer pixels back to document units, which the view
  // converts to window positions.
  const double f = GetDocumentOffsetResolution() / GetResolution();
  UCPointD at;
  view->PageToWindowPointD(at, m_anglePoint.x * f, m_anglePoint.y * f);
  bitmap->DrawCircle(ulDouble2Int(at.x), ulDouble2Int(at.y), 3, 16, 3, 0xE00000FFu, 1);
}

void QVToneLayer::RenderThumbnail(UCVOffscreen *thumbnail, int kind) {
  if (!thumbnail) return;
  // The white ground comes first, so each early return below leaves a clean white picture.
  thumbnail->RectFill(UCRect(0, 0, thumbnail->GetWidth(), thumbnail->GetHeight()), 0, 0xFFFFFFFFu);
  UCVOffscreen *image = GetOffscreenImage();
  const bool loaded = image && image->IsLoadImage();
  const int type = m_tone.GetToneType();
  // Kinds other than 1 show the tone itself; kind 1 shows the layer's contents, fitted to the
  // thumbnail.
  if (kind != 1) {
    // Image and pattern tones would load their images for a palette picture; the mask's small images do.
    if (!loaded && type >= QVTone::TONE_IMAGE && type <= QVTone::TONE_MOSAIC) {
      if (GetLowOffscreen().GetCount() > 0) QVBitmapLayer::RenderThumbnail(thumbnail, kind);
      return;
    }
    if (type == QVTone::TONE_MOSAIC && !m_tone.GetOffImage()) return;
    m_tone.RenderThumbnail(thumbnail, nullptr);
    return;
  }
  if (!loaded) {
    if (GetLowOffscreen().GetCount() > 0) QVBitmapLayer::RenderThumbnail(thumbnail, kind);
    return;
  }
  tagRECT e{};
  if (!image->GetExtentRect(e, nullptr) || Empty(e)) return;
  const int ew = e.right - e.left, eh = e.bottom - e.top;
  int fw = 0, fh = 0;
  ulCalcThumbSize(ew, eh, thumbnail->GetWidth(), thumbnail->GetHeight(), &fw, &fh);
  if (fw <= 0 || fh <= 0) return;
  const int x0 = (thumbnail->GetWidth() - fw) >> 1, y0 = (thumbnail->GetHeight() - fh) >> 1;
  // The longer side sets the scale: contents of 2000 by 1000 fitted to a width of 100 give s =
  // 0.05, so the zoom is 5.
  const double s = ew >= eh ? double(fw) / ew : double(fh) / eh;
  UCVOffscreen *scratch = nullptr;
  try {
    scratch = UCVOffscreen::CreateOffscreen(32);
    scratch->Create(ucGetVirtualMemory(), fw, fh, 600);
    const double f = GetResolution() / GetDocumentOffsetResolution();
    const UCPointD off(static_cast<int>(GetOffset().x * f), static_cast<int>(GetOffset().y * f));
    QVTone::_DRAWPARAM p{};
    p.target = scratch;
    p.mask = image;
    p.maskExtent = e;
    // Shifts the contents so that their top left corner falls on the scratch image's corner;
    // origin and centre below are moved by the same amount to keep the pattern in register.
    p.layerOffset = tagPOINT{-e.left, -e.top};
    p.toneOrigin = tagPOINTD{(m_toneOffset.x - off.x - e.left) * s, (m_toneOffset.y - off.y - e.top) * s};
    p.rotationCenter = tagPOINTD{(m_anglePoint.x - off.x - e.left) * s, (m_anglePoint.y - off.y - e.top) * s};
    p.zoom = 100 * s;
    p.resolution = GetResolution();
    p.opacity = GetTransparency();
    p.colorOverride = IsColorize();
    p.color = GetMainColor();
    p.lineRevision = m_tone.IsLineRevision();
    p.lineRevisionDpi = m_tone.GetLineRevisionDpi();
    if (m_distortionOn && m_distortion) {
      p.distortion = m_distortion;
      p.distortionActive = m_distortSpot;
    }
    ForEachTargetBlock(scratch, tagRECT{0, 0, fw, fh}, [&](const tagRECT &block) {
      p.blockRect = block;
      QVToneDraw().Draw(&p, &m_tone, nullptr, 0, 0);
    });
    // Copied only when all blocks are drawn, centred by x0 and y0. After an exception the
    // thumbnail keeps its white ground.
    thumbnail->CommonCopy(x0, y0, fw, fh, scratch, 0, 0, 1, 1, 0);
  } catch (...) {
  }
  UCVOffscreen::DeleteOffscreen(scratch);
}
