/*
 * Implements the older text group: a group layer holding a text and either raster or ruler
 * material, plus an optional backup group that it owns. The backup is not among the group's
 * layers, so settings, paths and undo steps are passed on to it separately. Geometry is kept in
 * several units: frame and fitting area in pixels, control points and tails in millimetres, and
 * offsets in their own resolution, and the methods convert between them. Reading fills local
 * values first, then the members, and last computes what depends on them. Drawing puts the
 * material down first and the text over it.
 */
#include "core/text/qvtextgrouplayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>

#include "common/archive/ucarchive.h"
#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/qvpageview.h"
#include "core/render/qvbitmap.h"
#include "common/path/ucfilepath.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlocklayersettings.h"
#include "core/frames/qvrulerlayer.h"
#include "core/text/qvtextlayer.h"

namespace {

// Initialising this constant is what registers the class, so that a group can be created from its
// kind number alone.
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_TEXT_GROUP, qvMakeLayer<QVTextGroupLayer>);

// A backup holds a whole group, which may hold its own: a crafted file could nest without end.
constexpr int kMaxBackupDepth = 8;
// Counts the backups being read at this moment; each thread has its own count, so pages read in
// parallel do not add up.
thread_local int t_backupDepth = 0;

// Three points of two doubles make 48 bytes for a tail in the file.
constexpr size_t kTailBytes = 6 * sizeof(double);

bool isRasterMaterial(const QVLayer *l) {
  const uint32_t k = l->GetLayerType();
  return k == 1 || k == 5 || k == 0x101;
}

// Without page information the layer's own resolution is used. That may be 0, which PixelsToMM
// tests for.
double baseResolution(const QVLayer &layer) {
  const QVPageInfo *page = layer.GetPageInfo();
  return page ? page->GetBaseResolution() : layer.GetResolution();
}

}  // namespace

QVTextGroupLayer::QVTextGroupLayer() : m_lineWidth(1.0, 2, 600), m_tailWidth(1.0, 2, 600) {
  SetLayerType(QVKIND_TEXT_GROUP);
  SetDrawable(0);
  SetVisibility(1);
  SetPrintability(0);
  SetSimpleRender(1);
  SetModifiable(1);
  m_canLock = 1;
  m_canColorize = 0;
  m_haveThumbnail = 1;
  m_haveSetting = 1;
  SetCommonLayer(0);
  SetSpecialAttribute(3);
}

QVTextGroupLayer::~QVTextGroupLayer() { delete m_backup; }

void QVTextGroupLayer::SetBackupTextFrame(QVTextGroupLayer *backup) {
  // Setting the backup already held must do nothing, since the delete below would free the very
  // object being kept. Otherwise the group takes ownership, and null just drops the old one.
  if (backup == m_backup) return;
  delete m_backup;
  m_backup = backup;
}

// ---- forwarding to the backup ----------------------------------------------------------------------

void QVTextGroupLayer::SetSerializeVersion(uint16_t version) {
  if (m_backup) m_backup->SetSerializeVersion(version);
  QVGroupLayer::SetSerializeVersion(version);
}

void QVTextGroupLayer::ClearSerializeVersion() {
  if (m_backup) m_backup->ClearSerializeVersion();
  QVGroupLayer::ClearSerializeVersion();
}

void QVTextGroupLayer::SetSaveMode(uint16_t mode) {
  if (m_backup) m_backup->SetSaveMode(mode);
  QVGroupLayer::SetSaveMode(mode);
}

void QVTextGroupLayer::PushBackup() {
  QVGroupLayer::PushBackup();
  if (m_backup) m_backup->PushBackup();
}

void QVTextGroupLayer::PopBackup() {
  QVGroupLayer::PopBackup();
  if (m_backup) m_backup->PopBackup();
}

void QVTextGroupLayer::SetPageDocument(QVPageDocument *page) {
  QVGroupLayer::SetPageDocument(page);
  if (m_backup) m_backup->SetPageDocument(page);
}

void QVTextGroupLayer::ChangeLayerPath(UCFilePath &pageFolder) {
  QVGroupLayer::ChangeLayerPath(pageFolder);
  if (m_backup) m_backup->ChangeLayerPath(pageFolder);
}

int QVTextGroupLayer::IsOwnLayerFile(UCFilePath &path) const {
  return QVGroupLayer::IsOwnLayerFile(path) || (m_backup && m_backup->IsOwnLayerFile(path));
}

void QVTextGroupLayer::Destroy() {
  QVGroupLayer::Destroy();
  delete m_backup;
  // Cleared because the destructor deletes the pointer too, and deleting null does nothing.
  m_backup = nullptr;
}

// Looks at the group's direct layers only; a layer not yet saved counts as modified. The backup is
// not asked.
int QVTextGroupLayer::IsInLayerModified() const {
  for (int i = 0; i < GetLayerCount(); ++i)
    if (GetLayer(i)->IsModified() || GetLayer(i)->IsNewDocument()) return 1;
  return 0;
}

void QVTextGroupLayer::PushModifyAllContain() { QVGroupLayer::PushModifyAllContain(); }

// ---- contents ------------------------------------------------------------------------------------

void QVTextGroupLayer::SetTextLayer(QVTextLayer *text) { AddLayer(text); }

// Searches from the end, so with several texts the last one is used.
QVTextLayer *QVTextGroupLayer::GetHaveTextLayer() const {
  for (int i = GetLayerCount() - 1; i >= 0; --i)
    if (GetLayer(i)->GetLayerType() == QVKIND_TEXT) return dynamic_cast<QVTextLayer *>(GetLayer(i));
  return nullptr;
}

void QVTextGroupLayer::DeleteHaveTextLayer() {
  QVLayerArray *contain = const_cast<QVTextGroupLayer *>(this)->GetLayerArray();
  // Runs downwards because a deletion moves the layers behind it; the indexes still to be visited
  // stay valid.
  for (int i = contain->GetCount() - 1; i >= 0; --i) {
    QVLayer *l = contain->GetLayer(i);
    if (l->GetLayerType() != QVKIND_TEXT) continue;
    contain->ForceDelete(l, 1);
  }
}

// Raster wins over ruler whatever the order of the layers: the first raster layer ends the search,
// while a ruler is only remembered. A group with neither gives 0.
uint32_t QVTextGroupLayer::GetMaterialType() const {
  bool ruler = false;
  for (int i = 0; i < GetLayerCount(); ++i) {
    if (isRasterMaterial(GetLayer(i))) return QVTEXTGROUP_MATERIAL_RASTER;
    ruler = ruler || GetLayer(i)->IsRulerLayer();
  }
  return ruler ? QVTEXTGROUP_MATERIAL_RULER : 0;
}

QVLayer *QVTextGroupLayer::GetMaterialLayer(int n) const {
  const uint32_t type = GetMaterialType();
  // A ruler group gives its first layer whatever n is, so the outline has to stand at index 0.
  if (type == QVTEXTGROUP_MATERIAL_RULER) return GetLayerCount() ? GetLayer(0) : nullptr;
  if (type != QVTEXTGROUP_MATERIAL_RASTER) return nullptr;
  for (int i = 0; i < GetLayerCount(); ++i)
    if (isRasterMaterial(GetLayer(i)) && n-- == 0) return GetLayer(i);
  return nullptr;
}

int QVTextGroupLayer::GetMaterialLayerCount() const {
  const uint32_t type = GetMaterialType();
  if (type == QVTEXTGROUP_MATERIAL_RULER) return GetLayerCount() ? 1 : 0;
  int n = 0;
  for (int i = 0; i < GetLayerCount(); ++i) n += isRasterMaterial(GetLayer(i));
  return n;
}

// ---- the balloon ---------------------------------------------------------------------------------

void QVTextGroupLayer::SetFittingArea(const UCRect &area, int asIs) {
  m_fittingArea = area;
  if (asIs != 1) m_fittingArea.OffsetRect(-GetFrameArea().left, -GetFrameArea().top);
}

// A group made without a resolution of its own has its frame in the page's pixels.
double QVTextGroupLayer::PixelsToMM(double pixels) const {
  const double r = GetResolution() > 0 ? GetResolution() : baseResolution(*this);
  // 600 pixels at 600 per inch are 25.4 mm. Without any resolution the result is 0, as a division
  // would give infinite control points.
  return r > 0 ? pixels * 25.4 / r : 0;
}

// Computes the frame's corners on the page in millimetres, in the order top left, bottom left,
// bottom right, top right. The conversion to a balloon relies on the first being the top left. The
// offset is brought to the frame's resolution before it is added: 600 at 600 per inch is 300
// pixels at 300 per inch.
void QVTextGroupLayer::RefreshControl() {
  const UCRect f = GetFrameArea();
  const double r = GetResolution() > 0 ? GetResolution() : baseResolution(*this), q = GetOffsetResolution();
  const double ox = q > 0 ? GetOffset().x * r / q : 0, oy = q > 0 ? GetOffset().y * r / q : 0;
  const double l = PixelsToMM(f.left + ox), t = PixelsToMM(f.top + oy);
  const double rt = PixelsToMM(f.right + ox), b = PixelsToMM(f.bottom + oy);
  m_ctrl[0] = UCPointD(l, t);
  m_ctrl[1] = UCPointD(l, b);
  m_ctrl[2] = UCPointD(rt, b);
  m_ctrl[3] = UCPointD(rt, t);
}

// The text has its own resolution and counts from the page, so its area is scaled to the group's
// and the group's offset taken off. For a text at 600 and a group at 300, a left edge of 400
// becomes 200; a group offset of 100 at 600 per inch is 50, which leaves 150. An empty rectangle
// on either side is left out of the union.
UCRect QVTextGroupLayer::GetUnionFrameArea() const {
  UCRect out = GetFrameArea();
  const QVTextLayer *text = GetHaveTextLayer();
  if (!text) return out;
  const double r = GetResolution(), tr = text->GetResolution();
  const UCRect a = text->GetTextArea();
  const double q = GetOffsetResolution();
  const int gx = static_cast<int>(GetOffset().x * r / q), gy = static_cast<int>(GetOffset().y * r / q);
  UCRect scaled(static_cast<int>(a.left * r / tr) - gx, static_cast<int>(a.top * r / tr) - gy,
                static_cast<int>(a.right * r / tr) - gx, static_cast<int>(a.bottom * r / tr) - gy);
  if (out.IsRectEmpty())
    out = scaled;
  else if (!scaled.IsRectEmpty())
    out.UnionRect(&out, &scaled);
  return out;
}

// The way back to the page: scaled to the base resolution, then the group's offset is added in the
// same unit.
UCRect QVTextGroupLayer::GetUnionFrameAreaForPage() const {
  const UCRect u = GetUnionFrameArea();
  const double b = baseResolution(*this), r = GetResolution(), q = GetOffsetResolution();
  const int ox = static_cast<int>(GetOffset().x * b / q), oy = static_cast<int>(GetOffset().y * b / q);
  return UCRect(static_cast<int>(u.left * b / r) + ox, static_cast<int>(u.top * b / r) + oy,
                static_cast<int>(u.right * b / r) + ox, static_cast<int>(u.bottom * b / r) + oy);
}

void QVTextGroupLayer::OffsetOffset(const UCPoint &delta) {
  // The ruler material's image is drawn again where it now lies.
  if (GetMaterialType() == QVTEXTGROUP_MATERIAL_RULER) GetMaterialLayer(0)->DeleteOutputImage();
  QVGroupLayer::OffsetOffset(delta);
  const double q = GetDocumentOffsetResolution();
  for (UCPointD &p : m_ctrl) {
    // The control points are in millimetres and do not follow the layer's offset by themselves. A
    // move of 600 at an offset resolution of 600 adds 25.4.
    p.x += delta.x * 25.4 / q;
    p.y += delta.y * 25.4 / q;
  }
}

int QVTextGroupLayer::SearchAlpha(UCPoint *points, int count) {
  QVTextLayer *text = GetHaveTextLayer();
  // The text is asked by itself as well, and the stronger of the two answers counts.
  return std::max(QVGroupLayer::SearchAlpha(points, count), text ? text->SearchAlpha(points, count) : 0);
}

int QVTextGroupLayer::SearchPixel(UCPoint *points, int count) {
  if (QVGroupLayer::SearchPixel(points, count) == 1) return 1;
  QVTextLayer *text = GetHaveTextLayer();
  return text && text->SearchPixel(points, count) == 1 ? 1 : 0;
}

void QVTextGroupLayer::Render(UCVOffscreen *dst, QVPageView *view, const _RENDERLAYERINFO &info) {
  if (!IsVisibility() || GetTransparency() == 0) return;
  QVTextLayer *text = GetHaveTextLayer();
  // The material first, seen through the group's transparency as the group's contents are; the text is
  // drawn once, over it, with the group's transparency.
  for (int i = 0; i < GetLayerCount(); ++i) {
    QVLayer *l = GetLayer(i);
    if (l == text || l->GetLayerType() == QVKIND_TEXT || !l->IsVisibility()) continue;
    QVLockLayerSettings lock(l, 0, 0, 0);
    // 256 stands for opaque, so the product is divided by it: 128 in a group at 128 gives 64, and
    // 256 leaves the group's value.
    l->SetTransparency(l->GetTransparency() * GetTransparency() / 256);
    l->Render(dst, view, info);
  }
  if (!text) return;
  // The text's own value is replaced for this one drawing and put back on both ways out, so an
  // exception cannot leave the text with the group's transparency.
  const int kept = text->GetTransparency();
  text->SetTransparency(GetTransparency());
  try {
    text->Render(dst, view, info);
  } catch (...) {
    text->SetTransparency(kept);
    throw;
  }
  text->SetTransparency(kept);
}

void QVTextGroupLayer::BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &rect) {
  if (!bitmap || !IsVisibility() || !view) return;
  // The constructor turns simple rendering on, so the contents are drawn here only when the group
  // is the view's target or that setting was switched off. The frame lines below are drawn apart
  // from this choice.
  if (view->GetTargetLayer() == this || GetSimpleRender() == 0)
    for (int i = 0; i < GetLayerCount(); ++i) GetLayer(i)->BitmapRender(bitmap, view, rect);
  if (view->IsShowTextFrame() != 1 || view->GetRenderFlags() != 0) return;
  const double scale = view->GetScale();
  if (!(scale > 0)) return;
  const UCRect u = GetUnionFrameAreaForPage();
  // One window pixel in page units, 0.5 at a scale of 2, so the lines run just outside the
  // contents at any zoom.
  const double w = 1.0 / scale;
  const double xs[4] = {u.left - w, u.right + w, u.right + w, u.left - w};
  const double ys[4] = {u.top - w, u.top - w, u.bottom + w, u.bottom + w};
  UCPoint c[4];
  for (int i = 0; i < 4; ++i) {
    UCPointD p;
    view->PageToWindowPointD(p, xs[i], ys[i]);
    c[i] = UCPoint(static_cast<int>(std::trunc(p.x)), static_cast<int>(std::trunc(p.y)));
  }
  // Opaque is 256, but the alpha byte holds at most 255: shifted by 24 bits, 256 would fall out of
  // the 32 bits and leave 0.
  const uint32_t alpha = static_cast<uint32_t>(std::clamp(GetTransparency(), 0, 255)) << 24;
  const int selected = IsSelected();
  const uint32_t colour = alpha + (selected ? 0xFFu : 0xFF0000u);
  for (int i = 0; i < 4; ++i)
    bitmap->DrawSegment(c[i].x, c[i].y, c[(i + 1) & 3].x, c[(i + 1) & 3].y, selected ? 2 : 1, colour, 1);
}

void QVTextGroupLayer::RenderThumbnail(UCVOffscreen *thumbnail, int mode) {
  QVBitmapLayer::RenderThumbnail(thumbnail, mode);
  QVTextLayer *text = GetHaveTextLayer();
  if (!thumbnail || !text) return;
  // The text's thumbnail starts from a cleared image: drawn apart, its words are laid over the material.
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> words(thumbnail->CreateSameSizeOffscr(),
                                                                UCVOffscreen::DeleteOffscreen);
  if (!words) return;
  text->RenderThumbnail(words.get(), mode);
  // Has to be the colour that the text's thumbnail is cleared with in this mode, since a pixel of
  // exactly this colour is taken as empty and the material stays visible there.
  const uint32_t background = mode == 2 ? 0xCCCCCCu : 0xFFFFFFu;
  const bool alpha = thumbnail->GetBitCount() == 32;
  UCVOffscreenAutoLock from(words.get(), 0), to(thumbnail, 1);
  for (int y = 0; y < thumbnail->GetHeight(); ++y)
    for (int x = 0; x < thumbnail->GetWidth(); ++x) {
      words->MoveCursor(x, y);
      const uint32_t c = alpha ? words->Get32BitColor() : words->Get24BitColor();
      if ((c & 0xFFFFFFu) == background) continue;
      thumbnail->MoveCursor(x, y);
      if (alpha) thumbnail->Set32BitColor(c);
      else thumbnail->Set24BitColor(c);
    }
}

// Works in three steps: unite the extents of the layers that are not text, crop a copy of each to
// that area, then hand the copies to out. They all end up the same size on the page. A keepOrigin
// other than 0 leaves them at offset 0; otherwise they are placed where the area lies. The group's
// own layers are not changed, and nothing is added if the area is empty.
void QVTextGroupLayer::ConvertRaster(QVLayerPtrArray &out, int keepOrigin) {
  const auto material = [](const QVLayer *l) { return l->GetLayerType() != QVKIND_TEXT; };
  UCRect united;
  for (int i = 0; i < GetLayerCount(); ++i) {
    if (!material(GetLayer(i))) continue;
    RECT e{};
    GetLayer(i)->GetExtentRect(e);
    const UCRect r(e);
    if (r.IsRectEmpty()) continue;
    if (united.IsRectEmpty())
      united = r;
    else
      united.UnionRect(&united, &r);
  }
  if (united.IsRectEmpty()) return;
  const double base = baseResolution(*this);
  QVLayerPtrArray made;
  try {
    for (int i = 0; i < GetLayerCount(); ++i) {
      QVLayer *source = GetLayer(i);
      if (!material(source)) continue;
      std::unique_ptr<QVLayer> copy(source->CopyLayer(1, GetPageDocument(), 0, 0));
      if (!copy) continue;
      // The extent is in page pixels; the image in the layer's own, from its offset.
      const double res = copy->GetResolution() > 0 ? copy->GetResolution() : base, q = copy->GetOffsetResolution();
      const auto toImage = [&](int page, int offset) {
        // With a base and offset resolution of 600 and an image at 300, page pixel 100 in a layer
        // offset by 60 is image pixel 20. The floor also rounds positions left of the image
        // downwards, where a plain cast would go towards zero.
        return static_cast<int>(std::floor((page - offset * base / q) * res / base));
      };
      const int sx = toImage(united.left, copy->GetOffset().x), sy = toImage(united.top, copy->GetOffset().y);
      // Rounded up so that no edge is cut: 101 page pixels at half the resolution need 51. At
      // least 1 keeps a thin layer from getting an image without width.
      const int w = std::max(1, static_cast<int>(std::ceil(united.Width() * res / base)));
      const int h = std::max(1, static_cast<int>(std::ceil(united.Height() * res / base)));
      if (UCVOffscreen *image = copy->GetOffscreenImage()) {
        UCVOffscreen *cropped = UCVOffscreen::CreateOffscreen(image->GetBitCount());
        try {
          cropped->Create(ucGetVirtualMemory(), w, h, image->GetResolution());
          cropped->Copy(0, 0, w, h, image, sx, sy, 1);
        } catch (...) {
          UCVOffscreen::DeleteOffscreen(cropped);
          throw;
        }
        // The new image is in place before the old one is deleted, so the copy does not point at
        // freed memory. If the cropping fails, the copy still has its old image and is freed with
        // it.
        copy->SetOffscreenImage(cropped);
        UCVOffscreen::DeleteOffscreen(image);
      }
      copy->SetOffset(UCPoint(0, 0));
      copy->SetWidth(w);
      copy->SetHeight(h);
      copy->PushModify();
      made.Add(copy.release());
    }
  } catch (...) {
    // Until this point the finished copies belong to this method, and out has not been touched; a
    // failure leaves no half-filled list.
    for (int i = 0; i < made.GetSize(); ++i) delete made[i];
    throw;
  }
  for (int i = 0; i < made.GetSize(); ++i) {
    QVLayer *l = made[i];
    if (keepOrigin == 0) {
      const double q = l->GetOffsetResolution();
      // From page pixels to offset units: 200 at a base of 600 is 400 at an offset resolution of
      // 1200.
      l->SetOffset(UCPoint(static_cast<int>(united.left * q / base), static_cast<int>(united.top * q / base)));
    }
    out.Add(l);
  }
}

// Answers only for a group with a backup and otherwise leaves out as it was. The text and backup
// pointers are lent: the group still owns both.
int QVTextGroupLayer::GetTextFrameInfo(_INSERTTEXTFRAMEINFO &out) const {
  if (!m_backup) return 0;
  out.text = GetHaveTextLayer();
  out.backup = m_backup;
  out.materialType = m_backup->GetMaterialType();
  out.openFrame = 1;
  if (out.materialType == QVTEXTGROUP_MATERIAL_RULER)
    if (QVLayer *ruler = m_backup->GetMaterialLayer(0))
      for (int i = 0; i < ruler->GetRulerCount(); ++i)
        if (ruler->GetRulerObject(i)->IsClosed()) out.openFrame = 0;
  // At this point the frame counts as open unless a closed outline was found. One is enough, and
  // raster material stays open.
  out.reserved = 0;
  out.fit = m_fit;
  out.fixImageRatio = m_fixImageRatio;
  out.textFrameOffsetX = m_textFrameOffset.x;
  out.textFrameOffsetY = m_textFrameOffset.y;
  out.zoomX = m_zoomX;
  out.zoomY = m_zoomY;
  out.lineWidthMM = m_lineWidth.GetAs(2);
  out.tailWidthMM = m_tailWidth.GetAs(2);
  out.lineColor = m_lineColor;
  // The top byte is the alpha, so an inside colour that is fully transparent means no fill.
  out.fill = (m_insideColor >> 24) != 0;
  out.insideColor = m_insideColor;
  out.tails.SetSize(0);
  for (int i = 0; i < m_tails.GetSize(); ++i) {
    _TAILINFO t{};
    for (int k = 0; k < 3; ++k)
      t.point[k] = UCPointD(static_cast<int>(m_tails[i].point[k].x * 9600 / 25.4),
                            static_cast<int>(m_tails[i].point[k].y * 9600 / 25.4));
    out.tails.Add(t);
  }
  return 1;
}

// ---- the file ------------------------------------------------------------------------------------

void QVTextGroupLayer::WriteSelf(UCArchive &ar) {
  QVGroupLayer::WriteSelf(ar);
  // Four points at zero mean that they were never computed, so they are filled in before they are
  // stored.
  if (std::all_of(std::begin(m_ctrl), std::end(m_ctrl), [](const UCPointD &p) { return p.x == 0 && p.y == 0; }))
    RefreshControl();
  ar.BeginSection();
  ar << m_fit << m_fixImageRatio << m_zoomX << m_zoomY;
  ar << int32_t(m_fittingArea.left) << int32_t(m_fittingArea.top) << int32_t(m_fittingArea.right)
     << int32_t(m_fittingArea.bottom);
  ar << int32_t(m_textFrameOffset.x) << int32_t(m_textFrameOffset.y);
  ar << int32_t(m_tails.GetSize());
  for (int i = 0; i < m_tails.GetSize(); ++i)
    for (const UCPointD &p : m_tails[i].point) ar << p.x << p.y;
  ar << m_lineWidth << m_tailWidth << m_lineColor << m_insideColor;
  for (const UCPointD &p : m_ctrl) ar << p.x << p.y;
  ar.EndSection();
  ar.BeginSection();
  // This section is written even without a backup. ReadSelf takes an empty one to mean there is
  // none, so the two sections and their order must match on both sides.
  if (m_backup) {
    UCFilePath path;
    GetDocumentFilePath(path);
    m_backup->SetDocumentFilePath(path);
    m_backup->Write(ar);
  }
  ar.EndSection();
}

// Values go into locals, and the members are set only after both sections have been read, so an
// exception on the way does not leave old and new values mixed in them.
void QVTextGroupLayer::ReadSelf(UCArchive &ar) {
  QVGroupLayer::ReadSelf(ar);
  int32_t fit = 0, fixRatio = 0, tailCount = 0;
  double zoomX = 1, zoomY = 1;
  int32_t area[4] = {}, offset[2] = {};
  UCTArray<_TAILINFO> tails;
  UCLength lineWidth, tailWidth;
  uint32_t lineColor = 0, insideColor = 0;
  UCPointD ctrl[4];
  std::unique_ptr<QVTextGroupLayer> backup;
  qvReadStoredForm([&] {
    ar.BeginSection();
    ar >> fit >> fixRatio >> zoomX >> zoomY;
    for (int32_t &v : area) ar >> v;
    ar >> offset[0] >> offset[1] >> tailCount;
    // Tested before the loop so that a wrong count cannot make it run on: with 100 bytes left, 2
    // tails need 96 and pass, 3 need 144 and fail. The 64-bit product cannot overflow, and
    // negative counts are refused before the cast.
    if (tailCount < 0 || static_cast<uint64_t>(tailCount) * kTailBytes > ar.GetRemainingSectionSize())
      ucThrowError(UC_ERR_FILE_FORMAT);
    for (int i = 0; i < tailCount; ++i) {
      _TAILINFO t{};
      for (UCPointD &p : t.point) ar >> p.x >> p.y;
      tails.Add(t);
    }
    ar >> lineWidth >> tailWidth >> lineColor >> insideColor;
    // Older files end before the control points.
    // Earlier builds wrote infinities here for a group without a resolution of its own; such points
    // are computed again rather than the balloon lost.
    if (ar.GetRemainingSectionSize() >= 8 * sizeof(double)) {
      bool finite = true;
      for (UCPointD &p : ctrl)
        for (double *v : {&p.x, &p.y}) {
          // Read as plain bits, so that an infinity can be recognised here. The loop goes on after
          // a bad value, which keeps the reading position right; a single bad value resets all
          // four points.
          uint64_t bits = 0;
          ar >> bits;
          std::memcpy(v, &bits, sizeof(double));
          finite = finite && std::isfinite(*v);
        }
      if (!finite) std::fill(std::begin(ctrl), std::end(ctrl), UCPointD(0, 0));
    }
    ar.EndSection();
    ar.BeginSection();
    if (ar.GetRemainingSectionSize() > 0) {
      // The count starts at 0, so eight levels of backup can be read and a ninth is refused.
      if (t_backupDepth >= kMaxBackupDepth) ucThrowError(UC_ERR_FILE_FORMAT);
      backup = std::make_unique<QVTextGroupLayer>();
      backup->SetPageDocument(GetPageDocument());
      UCFilePath path;
      GetDocumentFilePath(path);
      backup->SetDocumentFilePath(path);
      ++t_backupDepth;
      try {
        backup->Read(ar);
      } catch (...) {
        // The counter outlives this call, so it must go down on failure too, or later reads on
        // this thread would reach the limit too early.
        --t_backupDepth;
        throw;
      }
      --t_backupDepth;
    }
    ar.EndSection();
  });
  m_fit = fit;
  m_fixImageRatio = fixRatio;
  m_zoomX = zoomX;
  m_zoomY = zoomY;
  m_fittingArea = UCRect(area[0], area[1], area[2], area[3]);
  m_textFrameOffset = UCPoint(offset[0], offset[1]);
  m_tails = tails;
  m_lineWidth = lineWidth;
  m_tailWidth = tailWidth;
  m_lineColor = lineColor;
  m_insideColor = insideColor;
  std::copy(std::begin(ctrl), std::end(ctrl), m_ctrl);
  // Passes ownership to the member and deletes a backup held from before.
  SetBackupTextFrame(backup.release());
  // Covers files without control points as well as points that were reset above. It needs the
  // frame area and offset, which the base class has read by now.
  if (std::all_of(std::begin(m_ctrl), std::end(m_ctrl), [](const UCPointD &p) { return p.x == 0 && p.y == 0; }))
    RefreshControl();
  // Comes last because it uses the line width and colours assigned above.
  if (GetLayerCount() && GetMaterialType() == QVTEXTGROUP_MATERIAL_RULER) PrepareRulerMaterial();
}

// The ruler material draws as line and fill in the balloon's width and colours.
void QVTextGroupLayer::PrepareRulerMaterial() {
  QVLayer *material = GetMaterialLayer(0);
  if (!material) return;
  material->SetPrintability(1);
  material->SetTransparency(256);
  material->Colorize(1);
  for (int i = 0; i < material->GetRulerCount(); ++i) {
    QVRulerObject *r = material->GetRulerObject(i);
    r->SetDrawMode(3);
    r->SetLineWidth(m_lineWidth);
  }
  auto *ruler = dynamic_cast<QVRulerLayer *>(material);
  if (!ruler) return;
  // Equal line and inside colours would make the outline vanish in its fill, so only then are the
  // balloon's colours put in; a ruler with two different colours keeps them.
  if (ruler->GetLineColor() == ruler->GetInsideColor()) {
    ruler->SetLineColor(m_lineColor);
    ruler->SetInsideColor(m_insideColor);
  }
  // Drawn after mode, width and colours are set, so that the image shows them.
  ruler->InternalRender(UCPoint(0, 0), 0);
}
