/*
 * Implements a layer that holds other layers in m_contain and also has an image of its own,
 * inherited from QVBitmapLayer. Settings, backups, paths and offsets are applied to the group and
 * passed down to the members, and nested groups carry them further by the same methods. Rendering
 * either draws the members into a temporary image and merges that, or draws the group's own image
 * as a quick substitute. In the archive a group stores only the kind and file name of its members,
 * which live in files beside it. WriteSelf and ReadSelf must therefore keep the same block order
 * and the same version tests.
 */
#include "core/layers/qvgrouplayer.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "common/archive/ucarchive.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvdocument.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageview.h"
#include "core/layers/qvlayername.h"
#include "core/layers/qvlocklayersettings.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/layers/qvunknownlayer.h"
#include "core/render/qvrender.h"
#include "platform/win/winmsg.h"
#include "platform/win/winuser.h"

namespace {
// These constants exist so that the registration calls run during static initialization. One class
// serves both kinds, so the methods below tell them apart through GetLayerType().
const QVLayerMaker kGroup = qvRegisterLayerClass(QVKIND_GROUP, qvMakeLayer<QVGroupLayer>);
const QVLayerMaker kFrameGroup = qvRegisterLayerClass(QVKIND_FRAME_GROUP, qvMakeLayer<QVGroupLayer>);

// Takes the pointer by reference and nulls it, so a second call, as when the destructor runs after
// Destroy, does nothing.
void DeleteImage(UCVOffscreen *&image) {
  if (image) UCVOffscreen::DeleteOffscreen(image);
  image = nullptr;
}
}  // namespace

QVGroupLayer::QVGroupLayer() {
  SetLayerType(QVKIND_GROUP);
  SetDrawable(0);
  SetPrintability(0);
  SetBitCount(0);
  m_canColorize = 0;
  m_haveSetting = 0;
  SetCommonLayer(0);
  SetVisibility(1);
  SetModifiable(1);
  m_canLock = 1;
  m_haveThumbnail = 1;
}

QVGroupLayer::~QVGroupLayer() {
  m_contain.Clear();
  DeleteImage(m_info2DLT.info.textureImage);
  DeleteImage(m_info2DLT.info.sourceImage);
}

// ---- forwarding to the contained layers -----------------------------------------------------------------

void QVGroupLayer::SetSerializeVersion(uint16_t version) {
  for (int i = 0; i < m_contain.GetCount(); ++i) m_contain.GetLayer(i)->SetSerializeVersion(version);
  QVBitmapLayer::SetSerializeVersion(version);
}

void QVGroupLayer::ClearSerializeVersion() {
  for (int i = 0; i < m_contain.GetCount(); ++i) m_contain.GetLayer(i)->ClearSerializeVersion();
  QVBitmapLayer::ClearSerializeVersion();
}

void QVGroupLayer::SetSaveMode(uint16_t mode) {
  for (int i = 0; i < m_contain.GetCount(); ++i) m_contain.GetLayer(i)->SetSaveMode(mode);
  QVBitmapLayer::SetSaveMode(mode);
}

void QVGroupLayer::PushBackup() {
  for (int i = 0; i < m_contain.GetCount(); ++i) m_contain.GetLayer(i)->PushBackup();
  QVBitmapLayer::PushBackup();
}

void QVGroupLayer::PopBackup() {
  for (int i = 0; i < m_contain.GetCount(); ++i) m_contain.GetLayer(i)->PopBackup();
  QVBitmapLayer::PopBackup();
}

void QVGroupLayer::ChangeLayerPath(UCFilePath &pageFolder) {
  QVLayer::ChangeLayerPath(pageFolder);
  for (int i = 0; i < m_contain.GetCount(); ++i) m_contain.GetLayer(i)->ChangeLayerPath(pageFolder);
}

void QVGroupLayer::PushTemporary(UCFilePath &folder) {
  QVLayer::PushTemporary(folder);
  for (int i = 0; i < m_contain.GetCount(); ++i) m_contain.GetLayer(i)->PushTemporary(folder);
}

void QVGroupLayer::PopTemporary() {
  QVLayer::PopTemporary();
  for (int i = 0; i < m_contain.GetCount(); ++i) m_contain.GetLayer(i)->PopTemporary();
}

void QVGroupLayer::DeleteTemporary() {
  QVLayer::DeleteTemporary();
  for (int i = 0; i < m_contain.GetCount(); ++i) m_contain.GetLayer(i)->DeleteTemporary();
}

// A nested group answers for its own members in turn, so a file belonging to a layer at any depth
// counts as owned.
int QVGroupLayer::IsOwnLayerFile(UCFilePath &path) const {
  if (QVLayer::IsOwnLayerFile(path)) return 1;
  for (int i = 0; i < m_contain.GetCount(); ++i)
    if (m_contain.GetLayer(i)->IsOwnLayerFile(path)) return 1;
  return 0;
}

void QVGroupLayer::SetOffset(const UCPoint &offset) {
  // While OffsetPreview holds this flag at 1, a SetOffset arriving here moves the group alone and
  // leaves the members where they are.
  if (!m_offsetSelfOnly)
    for (int i = 0; i < m_contain.GetCount(); ++i) m_contain.GetLayer(i)->SetOffset(offset);
  QVBitmapLayer::SetOffset(offset);
}

// Moves the group's own image and frame without moving the members. The image is enlarged if the
// move would leave part of the page uncovered.
void QVGroupLayer::OffsetPreview(const UCPoint &point, int rebase) {
  // Restores the saved value, not plain 0, on every way out, including the early returns and an
  // exception.
  struct SelfOnly {
    int &flag;
    int saved;
    explicit SelfOnly(int &f) : flag(f), saved(f) { flag = 1; }
    ~SelfOnly() { flag = saved; }
  } selfOnly(m_offsetSelfOnly);
  const QVPageDocument *page = GetPageDocument();
  const double offRes = page ? page->GetOffsetResolution() : GetOffsetResolution();
  // res is the image's pixel resolution and offRes the one offsets are counted in. A group without
  // a resolution uses offRes for both, which makes the conversions below one to one.
  const double res = GetResolution() > 0 ? GetResolution() : offRes;
  if (rebase == 1) {
    // The frame is stored relative to the offset, so it is shifted by the old offset minus the new
    // one to stay put on the page. With offset 30, point 10 and res twice offRes, d is 40: a frame
    // edge at 100 goes to 140, and 100 + 60 equals 140 + 20.
    const UCPoint d(static_cast<int>((GetOffset().x - point.x) * res / offRes),
                    static_cast<int>((GetOffset().y - point.y) * res / offRes));
    UCRect frame = GetFrameArea();
    frame.OffsetRect(d.x, d.y);
    SetFrameArea(frame);
    QVLayer::SetOffset(UCPoint(0, 0));
  }
  const UCPoint old = GetOffset();
  // With nothing to enlarge, or no page to measure against, moving the offset is the whole job.
  if (GetOffsetOnlyMove() == 1 || !GetOffscreenImage() || !page) {
    QVLayer::SetOffset(UCPoint(old.x + point.x, old.y + point.y));
    return;
  }
  // The image's place on the page, in offset pixels rather than image pixels, so that it can be
  // compared with the page rectangle.
  UCRect image(old.x, old.y, old.x + static_cast<int>(GetWidth() * offRes / res),
               old.y + static_cast<int>(GetHeight() * offRes / res));
  image.OffsetRect(point.x, point.y);
  const UCRect pageRect(0, 0, page->GetPageInfo()->GetWidth().GetAsPixel(offRes),
                        page->GetPageInfo()->GetHeight().GetAsPixel(offRes));
  UCRect covered = image;
  if (!covered.IntersectRect(&pageRect)) covered.SetRectEmpty();
  // The moved image still covers the whole page, so no new pixels are needed.
  if (covered == pageRect) {
    QVLayer::SetOffset(UCPoint(old.x + point.x, old.y + point.y));
    return;
  }
  // Scales a positive margin from offset pixels to image pixels; zero and negative values pass
  // through unscaled.
  auto pixels = [&](int v) { return v > 0 ? static_cast<int>(v * res / offRes) : v; };
  const int left = pixels(covered.left), top = pixels(covered.top);
  const int right = pixels(pageRect.right - covered.right), bottom = pixels(pageRect.bottom - covered.bottom);
  // The rectangle is in the coordinates of the present image, grown on each side by the uncovered
  // margin. If a page 100 wide was exactly covered, a move of 10 to the right leaves 10 bare on
  // the left. With res twice offRes that is 20 image pixels, so the rectangle runs from -20 to the
  // old width.
  ExtensionOffscr(UCRect(-left, -top, GetWidth() + right, GetHeight() + bottom), point);
}

// Trims the members to the frame. The frame is in layer pixels and the offset in offset pixels, so
// each is converted to base resolution before they are added and handed to CutOuterArea.
void QVGroupLayer::CutOuterFrameArea() {
  if (GetLayerType() != QVKIND_FRAME_GROUP) return;
  const QVPageDocument *page = GetPageDocument();
  if (!page || GetResolution() <= 0) return;
  const double base = page->GetBaseResolution();
  const UCRect f = GetFrameArea();
  auto px = [&](int v) { return static_cast<int>(v * base / GetResolution()); };
  UCRect r(px(f.left), px(f.top), px(f.right), px(f.bottom));
  const double offRes = page->GetOffsetResolution();
  r.OffsetRect(static_cast<int>(GetOffset().x * base / offRes), static_cast<int>(GetOffset().y * base / offRes));
  CutOuterArea(r);
}

int QVGroupLayer::SearchAlpha(UCPoint *points, int count) {
  const uint32_t kind = GetLayerType();
  if ((kind != QVKIND_GROUP && kind != QVKIND_FRAME_GROUP) || !GetOffscreenImage()) return 0;
  return GetOffscreenImage()->SearchPolygon(points, count);
}

int QVGroupLayer::SearchPixel(UCPoint *points, int count) {
  const uint32_t kind = GetLayerType();
  if ((kind != QVKIND_GROUP && kind != QVKIND_FRAME_GROUP) || !GetOffscreenImage()) return 0;
  return GetOffscreenImage()->SearchPolygon(points, count, 1);
}

void QVGroupLayer::SetOffset(const UCLength &x, const UCLength &y) {
  for (int i = 0; i < m_contain.GetCount(); ++i) m_contain.GetLayer(i)->SetOffset(x, y);
  QVBitmapLayer::SetOffset(x, y);
}

uint64_t QVGroupLayer::GetUsedMemory(int inMemoryOnly) const {
  uint64_t n = GetOffscreenImage() ? GetOffscreenImage()->GetUsedMemory(inMemoryOnly) : 0;
  for (int i = 0; i < m_contain.GetCount(); ++i) n += m_contain.GetLayer(i)->GetUsedMemory(inMemoryOnly);
  return n;
}

void QVGroupLayer::CutOuterArea(UCRect area) {
  for (int i = 0; i < m_contain.GetCount(); ++i) m_contain.GetLayer(i)->CutOuterArea(area);
}

// An index is free only if it is not the group's special index and every member reports it free;
// an empty group therefore reports any other index as empty.
int QVGroupLayer::IsEmptyTextLinkIndex(unsigned index) const {
  if (index == GetSpecialTextLinkIndex()) return 0;
  for (int i = 0; i < m_contain.GetCount(); ++i)
    if (!m_contain.GetLayer(i)->IsEmptyTextLinkIndex(index)) return 0;
  return 1;
}

// Unlike IsModified, this leaves out the group's own modified state and counts a deleted member
// instead, through m_inLayerDelete. A member not yet saved counts as a change in both.
int QVGroupLayer::IsInLayerModified() const {
  for (int i = 0; i < m_contain.GetCount(); ++i)
    if (m_contain.GetLayer(i)->IsModified() || m_contain.GetLayer(i)->IsNewDocument()) return 1;
  return m_inLayerDelete == 1;
}

int QVGroupLayer::IsModified() const {
  for (int i = 0; i < m_contain.GetCount(); ++i)
    if (m_contain.GetLayer(i)->IsModified() || m_contain.GetLayer(i)->IsNewDocument()) return 1;
  return QVBitmapLayer::IsModified();
}

void QVGroupLayer::PushModifyAllContain() {
  PushModify();
  for (int i = 0; i < m_contain.GetCount(); ++i) {
    QVLayer *l = m_contain.GetLayer(i);
    // A nested group needs the recursive call; a plain PushModify would mark that group but not
    // its members.
    if (auto *g = dynamic_cast<QVGroupLayer *>(l))
      g->PushModifyAllContain();
    else
      l->PushModify();
  }
}

// Looks at direct members only and does not descend into nested groups.
int QVGroupLayer::GetHaveUnknownLayer() const {
  for (int i = 0; i < m_contain.GetCount(); ++i)
    if (m_contain.GetLayer(i)->GetLayerType() == QVKIND_UNKNOWN) return 1;
  return 0;
}

void QVGroupLayer::SetPageDocument(QVPageDocument *page) {
  QVBitmapLayer::SetPageDocument(page);
  for (int i = 0; i < m_contain.GetCount(); ++i) m_contain.GetLayer(i)->SetPageDocument(page);
}

// Flattens the tree to its non-group layers, in order. For a group G holding A, a group H with B,
// and C, this gives A, B, C, while GetContainLayerWithSelf gives G, A, H, B, C.
void QVGroupLayer::GetContainLayer(QVLayerPtrArray &out) {
  for (int i = 0; i < m_contain.GetCount(); ++i) {
    QVLayer *l = m_contain.GetLayer(i);
    if (l->IsGroupLayer())
      l->GetContainLayer(out);
    else
      out.Add(l);
  }
}

void QVGroupLayer::GetContainLayerWithSelf(QVLayerPtrArray &out) {
  out.Add(this);
  for (int i = 0; i < m_contain.GetCount(); ++i) {
    QVLayer *l = m_contain.GetLayer(i);
    if (l->IsGroupLayer())
      l->GetContainLayerWithSelf(out);
    else
      out.Add(l);
  }
}

// The group adds nothing for itself, so an empty group counts 0.
int QVGroupLayer::GetContainLayerCount() const {
  int n = 0;
  for (int i = 0; i < m_contain.GetCount(); ++i) n += m_contain.GetLayer(i)->GetContainLayerCount();
  return n;
}

// The highest resolution found in the group or anywhere below it, never less than the group's own.
double QVGroupLayer::GetContainLayerResolution(int forContent) const {
  double r = GetResolution();
  for (int i = 0; i < m_contain.GetCount(); ++i) r = std::max(r, m_contain.GetLayer(i)->GetContainLayerResolution(forContent));
  return r;
}

int QVGroupLayer::GetContainLayerFrame() const {
  if (GetLayerType() == QVKIND_FRAME_GROUP) return 1;
  for (int i = 0; i < m_contain.GetCount(); ++i)
    if (m_contain.GetLayer(i)->GetLayerType() == QVKIND_FRAME_GROUP) return 1;
  return 0;
}

void QVGroupLayer::GetVisibleContainLayer(QVLayerPtrArray &out, int essential) {
  for (int i = 0; i < m_contain.GetCount(); ++i) {
    QVLayer *l = m_contain.GetLayer(i);
    // The test comes before the descent, so a hidden nested group drops its whole subtree even
    // where layers inside it are visible.
    if (!(essential ? l->IsEssentialVisibility() : l->IsVisibility())) continue;
    if (l->IsGroupLayer())
      l->GetVisibleContainLayer(out, essential);
    else
      out.Add(l);
  }
}

// Reaches the members only; the group's own offset is left alone.
void QVGroupLayer::AdjustOffset(const UCPoint &delta) {
  for (int i = 0; i < m_contain.GetCount(); ++i) m_contain.GetLayer(i)->AdjustOffset(delta);
}

void QVGroupLayer::OffsetOffset(const UCPoint &delta) {
  for (int i = 0; i < m_contain.GetCount(); ++i) m_contain.GetLayer(i)->OffsetOffset(delta);
  // The members have already been moved, and OffsetPreview moves the group alone, so no member is
  // shifted twice.
  OffsetPreview(delta, 0);
  // Follows OffsetPreview because that call may enlarge the image, and the extent has to be taken
  // from the final size.
  SetExtentOff(UCRect(0, 0, GetWidth(), GetHeight()));
  // The 3D information takes precedence: with both bits set in m_attribute only its offset is
  // moved here.
  if (m_attribute & 2) {
    m_info3DLT.offsetX += delta.x;
    m_info3DLT.offsetY += delta.y;
  } else if (m_attribute & 1) {
    QV2DLTLayerInfo moved;
    moved.SetInfo(m_info2DLT.info);
    moved.OffsetOffset(delta, GetDocumentOffsetResolution());
    QV2DLTInfo::CopyMembers(m_info2DLT.info, moved.Info());
  }
}

// Reports the extent in base-resolution pixels, or an all-zero rectangle when nothing is found. A
// frame group answers with its frame alone, whatever its members cover.
void QVGroupLayer::GetExtentRect(RECT &out) {
  out = RECT{0, 0, 0, 0};
  const uint32_t kind = GetLayerType();
  if (kind == QVKIND_FRAME_GROUP) {
    const double offRes = GetDocumentOffsetResolution();
    const QVPageDocument *page = GetPageDocument();
    const double base = page ? page->GetBaseResolution() : GetResolution();
    const UCRect f = GetFrameArea();
    // Goes from layer pixels to offset pixels, adds the offset, then goes to base pixels. With
    // resolutions 600, 300 and 150, an edge at 400 with offset 50 becomes 200, then 250, then 125.
    auto conv = [&](int v, int off) {
      const int o = static_cast<int>(v * offRes / GetResolution()) + off;
      return static_cast<int>(o * base / offRes);
    };
    out = RECT{conv(f.left, GetOffset().x), conv(f.top, GetOffset().y), conv(f.right, GetOffset().x),
               conv(f.bottom, GetOffset().y)};
    return;
  }
  UCRect u;
  // Empty rectangles are skipped, since an empty member at 0,0 would otherwise stretch the union
  // to the page origin.
  const auto unite = [&u](const UCRect &e) {
    if (e.IsRectEmpty()) return;
    if (u.IsRectEmpty()) {
      u = e;
    } else {
      u.left = std::min(u.left, e.left);
      u.top = std::min(u.top, e.top);
      u.right = std::max(u.right, e.right);
      u.bottom = std::max(u.bottom, e.bottom);
    }
  };
  // Of these four kinds only QVKIND_TEXT_GROUP also passes the image test further down, so its
  // extent joins members and image. The other three use their members alone, and kinds not listed
  // here use the image alone.
  const bool contents = kind == QVKIND_GROUP || kind == QVKIND_FOLDER || kind == QVKIND_TEXT_FOLDER ||
                        kind == QVKIND_TEXT_GROUP;
  for (int i = 0; contents && i < m_contain.GetCount(); ++i) {
    RECT r{0, 0, 0, 0};
    m_contain.GetLayer(i)->GetExtentRect(r);
    unite(UCRect(r.left, r.top, r.right, r.bottom));
  }
  // A balloon's words and frame are drawn in the group's own image.
  UCVOffscreen *image = GetOffscreenImage();
  if (kind != QVKIND_GROUP && kind != QVKIND_FOLDER && kind != QVKIND_TEXT_FOLDER && image && GetResolution() > 0) {
    tagRECT e{0, 0, 0, 0};
    image->GetExtentRect(e, nullptr);
    const UCPoint o = GetRealOffset();
    const QVPageDocument *page = GetPageDocument();
    // Brings image pixels to base resolution; without a page the factor is 1.
    const double k = (page ? page->GetBaseResolution() : GetResolution()) / GetResolution();
    if (e.right > e.left && e.bottom > e.top)
      unite(UCRect(static_cast<int>((e.left + o.x) * k), static_cast<int>((e.top + o.y) * k),
                   static_cast<int>((e.right + o.x) * k), static_cast<int>((e.bottom + o.y) * k)));
  }
  out = RECT{u.left, u.top, u.right, u.bottom};
}

void QVGroupLayer::GetFilterData(int i, int &enabled, QVLayerFilterData &data) const {
  // An index outside 0 to 7 leaves both outputs untouched, so the caller has to give them values
  // beforehand.
  if (i < 0 || i >= 8) return;
  enabled = m_filterEnabled[i];
  data = m_filterData[i];
}

void QVGroupLayer::SetFilterData(int i, int enabled, const QVLayerFilterData &data) {
  if (i < 0 || i >= 8) return;
  m_filterEnabled[i] = enabled;
  m_filterData[i] = data;
}

int QVGroupLayer::GetPrintSettings(QVPrintSettings &out) const {
  if (!m_havePrintSettings) return 0;
  m_printSettings.CopyForDocument(out, 0);
  return 1;
}

void QVGroupLayer::SetPrintSettings(const QVPrintSettings &settings) {
  // The comparison has to come before the copy, which would make both sides alike. The group is
  // marked modified only for first-time settings or a reported difference.
  if (!m_havePrintSettings || m_printSettings.CompForDocument(settings)) PushModify();
  settings.CopyForDocument(m_printSettings, 1);
  m_havePrintSettings = 1;
}

// ---- life -----------------------------------------------------------------------------------------------

void QVGroupLayer::Create(int width, int height, int bitCount, double resolution, UCString name, int withFrame) {
  if (bitCount == 16 || bitCount == 32) SetPreviewRevision(1);
  // The present offset is kept. A requested frame covers exactly the new image, in image pixels.
  ReplaceImage(width, height, bitCount, resolution, name, GetOffset());
  if (withFrame == 1)
    SetFrameArea(UCRect(0, 0, width, height));
  else
    ClearFrameArea();
}

void QVGroupLayer::Destroy() {
  QVBitmapLayer::Destroy();
  m_contain.Clear();
  DeleteImage(m_info2DLT.info.textureImage);
  DeleteImage(m_info2DLT.info.sourceImage);
}

// Copies the group through the base class, then its members and layout data one by one. Until the
// end the copy is held by a unique_ptr, so an exception frees it along with the members already
// added.
QVLayer *QVGroupLayer::CopyLayer(int copyImage, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) {
  std::unique_ptr<QVLayer> made(QVBitmapLayer::CopyLayer(copyImage, page, whiteMode, addCopySuffix));
  auto *copy = dynamic_cast<QVGroupLayer *>(made.get());
  if (!copy) return made.release();
  // Starts from an empty list, so that the members added below are the only ones.
  copy->m_contain.Clear();
  for (int i = 0; i < m_contain.GetCount(); ++i) {
    // The last argument is 0 whatever the caller passed, so the copy suffix can apply only to the
    // outermost group. A member that yields no copy is left out.
    std::unique_ptr<QVLayer> member(m_contain.GetLayer(i)->CopyLayer(copyImage, page, whiteMode, 0));
    if (!member) continue;
    // Ownership is given up only after AddLayer has returned; if it throws, the unique_ptr still
    // deletes the member.
    copy->AddLayer(member.get());
    member.release();
  }
  if (GetLayerType() != QVKIND_GROUP) copy->m_simpleRender = m_simpleRender;
  copy->m_attribute = m_attribute;
  if (m_attribute & 1) {
    QV2DLTInfo::CopyMembers(copy->m_info2DLT.info, m_info2DLT.info);
    _IMPORT2DLTINFO &c = copy->m_info2DLT.info;
    // Each group deletes these two images in its destructor, so the copy needs its own; a shared
    // pointer would be deleted twice.
    c.sourceImage = m_info2DLT.info.sourceImage ? m_info2DLT.info.sourceImage->CreateAndCopyAll() : nullptr;
    c.textureImage = m_info2DLT.info.textureImage ? m_info2DLT.info.textureImage->CreateAndCopyAll() : nullptr;
  }
  if (m_attribute & 2) copy->m_info3DLT.CopyMembers(m_info3DLT);
  const double R = copy->GetResolution(), C = copy->GetOffsetResolution(), S = GetOffsetResolution();
  // Rescales the 3D offset when the copy has another resolution, and corrects it by the gap
  // between the copy's real offset and the place where the source offset falls. With S 100, C 200,
  // R 400, a 3D offset of 50, a source offset of 10 and a real offset of 44: p is 40, d is 4, and
  // the result is 100 - 2 = 98.
  if ((m_attribute & 2) && (C != S || R != GetResolution()) && R > 0 && S > 0) {
    const UCPoint p(static_cast<int>(GetOffset().x * R / S), static_cast<int>(GetOffset().y * R / S));
    const UCPoint real = copy->GetRealOffset();
    const UCPoint d(real.x - p.x, real.y - p.y);
    copy->m_info3DLT.offsetX = static_cast<int>(m_info3DLT.offsetX * C / S) - static_cast<int>(d.x * C / R);
    copy->m_info3DLT.offsetY = static_cast<int>(m_info3DLT.offsetY * C / S) - static_cast<int>(d.y * C / R);
    copy->SetOffsetResolution(C);
  }
  return made.release();
}

// ---- rendering --------------------------------------------------------------------------------------------

void QVGroupLayer::Render(UCVOffscreen *dst, QVPageView *view, const _RENDERLAYERINFO &info) {
  const int opacity = GetTransparency();
  const bool edited = view && view->GetTargetLayer() == this;
  // The layer being edited goes on even when hidden or fully transparent.
  if (!edited && (!IsVisibility() || opacity == 0)) return;
  _RENDERLAYERINFO copy = info;
  // Decides between drawing the members and drawing the group's own image. The own image serves
  // only when m_simpleRender is 1, the group is not being edited, and the call is neither output
  // through a view nor a render without a view that lacks QVRENDER_NO_PAGE_VIEW.
  const bool contents = edited || (view && (info.renderFlags & QVRENDER_OUTPUT)) ||
                        (!view && !(info.renderFlags & QVRENDER_NO_PAGE_VIEW)) || m_simpleRender != 1;
  if (!contents) {
    QVBitmapLayer::Render(dst, view, copy);
    return;
  }
  if (!ClipArea(copy, dst->GetResolution())) return;
  // The members are combined in a buffer of their own before they meet dst, so a mask in the group
  // acts on the group's content and not on what dst already holds.
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> temp(dst->CreateSameSizeOffscr(),
                                                               UCVOffscreen::DeleteOffscreen);
  if (!temp) return;
  temp->SetClearColor(static_cast<uint32_t>(0xFFFFFF));
  QVLayer *mask = nullptr;
  auto draw = [&](QVLayer *layer, int forced) {
    QVLockLayerSettings lock(layer, 0, 0, 0);
    // The group's opacity is multiplied into each member, with 256 as full strength: a member at
    // 128 in a group at 128 is drawn at 64. The merge onto dst then applies no further opacity.
    layer->SetTransparency(forced ? forced : layer->GetTransparency() * opacity / 256);
    layer->Render(temp.get(), view, copy);
  };
  {
    // The enclosing block ends this lock before temp is read for the merge.
    UCVOffscreenAutoLock lock(temp.get(), 1);
    for (int i = 0; i < m_contain.GetCount(); ++i) {
      QVLayer *layer = m_contain.GetLayer(i);
      if (layer->GetLayerType() == QVKIND_MASK) {
        // A later mask replaces an earlier one, so the earlier masks are not drawn at all.
        mask = layer;
        continue;
      }
      draw(layer, 0);
    }
    // Only the uppermost mask acts, over everything else and at full strength.
    if (mask) draw(mask, 256);
  }
  // Only the clipped target rectangle is merged, piece by piece.
  UCBlockGetter blocks(temp.get(), copy.targetRect, 1);
  UCRect piece;
  while (blocks.GetNextBlock(piece)) QVRender::EffectCacheResolve(dst, temp.get(), piece, 0);
}

void QVGroupLayer::BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &rect) {
  if (!IsVisibility() || !view) return;
  // The members come first and the group's own image is drawn after them, whether or not they were
  // drawn.
  if (view->GetTargetLayer() == this || m_simpleRender == 0)
    for (int i = 0; i < m_contain.GetCount(); ++i) m_contain.GetLayer(i)->BitmapRender(bitmap, view, rect);
  QVBitmapLayer::BitmapRender(bitmap, view, rect);
}

// ---- the class section ----------------------------------------------------------------------------------

void QVGroupLayer::WriteEntries(UCArchive &ar) {
  ar.BeginSection();
  const uint32_t countAt = ar.GetPosition();
  // A placeholder, filled in at the end, because conversion for older versions can drop members or
  // add layers. Four members with one dropped and another giving two extra layers make 5 entries.
  ar << static_cast<int32_t>(0);
  int32_t written = 0;
  UCFilePath own;
  GetDocumentFilePath(own);
  UCFilePath layerFolder, pageFolder;
  own.GetFolderPath(layerFolder);
  // The group's file lies in the layer folder, and the page folder is the one above that.
  layerFolder.GetFolderPath(pageFolder);
  const uint16_t version = GetSerializeVersion();
  for (int i = 0; i < m_contain.GetCount(); ++i) {
    QVLayer *layer = m_contain.GetLayer(i);
    std::unique_ptr<QVLayer> converted;
    QVLayerPtrArray extras;
    if (version < 0x500) {
      QVLayer::CHECKANDCONVERTINFO check;
      check.saveVersion = version;
      check.layerCount = written;
      check.inGroup = 1;
      // A member that cannot be expressed in the requested version is left out of the list.
      if (!layer->CheckAndConvertLayer(check)) continue;
      // A converted layer belongs to the unique_ptr for this round of the loop, while the extra
      // layers are deleted by hand on both the normal and the exception path.
      converted.reset(check.converted);
      for (int k = 0; k < check.extraLayers.GetSize(); ++k) extras.Add(check.extraLayers[k]);
    }
    QVLayerPtrArray entries;
    entries.Add(converted ? converted.get() : layer);
    for (int k = 0; k < extras.GetSize(); ++k) entries.Add(extras[k]);
    try {
      for (int k = 0; k < entries.GetSize(); ++k) {
        QVLayer *e = entries[k];
        if (version < 0x500) e->SetSerializeVersion(version);
        const bool placeholder = e->GetLayerType() == QVKIND_UNKNOWN;
        UCFilePath path, in;
        e->GetDocumentFilePath(path);
        path.GetFolderPath(in);
        // A member written takes a new name too, so the group file it replaces keeps its old members.
        const bool fresh = e->IsNewDocument() || IsSaveAs() || !path.IsExistence() || e->IsModified() ||
                           in != layerFolder;
        // The new path must be set before the file name is taken below, since the entry has to
        // name the file that OnSaveDocument will write. An unchanged member whose file is already
        // in this folder is listed without being saved, and a placeholder is neither renamed nor
        // saved.
        if (!placeholder && fresh) {
          e->SetPageFolderPath(pageFolder);
          e->SetNewLayerPathIn(layerFolder);
          e->GetDocumentFilePath(path);
        }
        UCString name;
        path.GetFileName(name);
        // A placeholder is entered as the kind it stands for.
        const auto *held = dynamic_cast<const QVUnknownLayer *>(e);
        ar << (held ? held->GetOrgLayerType() : e->GetLayerType()) << name;
        ++written;
        if (!placeholder && fresh) e->OnSaveDocument(nullptr);
      }
    } catch (...) {
      for (int k = 0; k < extras.GetSize(); ++k) delete extras[k];
      throw;
    }
    for (int k = 0; k < extras.GetSize(); ++k) delete extras[k];
  }
  const uint32_t end = ar.GetPosition();
  // After the count is patched, the position must return to the end, or the section would be
  // closed and later data written over the entries.
  ar.Seek(static_cast<int32_t>(countAt), 0);
  ar << written;
  ar.Seek(static_cast<int32_t>(end), 0);
  ar.EndSection();
}

// The order is base data, frame and layout section, member entries and, from 0x400 on, filters and
// print settings. ReadSelf depends on exactly this order.
void QVGroupLayer::WriteSelf(UCArchive &ar) {
  QVBitmapLayer::WriteSelf(ar);
  const uint16_t version = GetSerializeVersion();
  // At 0x200 a layout without its source image takes the texture in its place.
  UCVOffscreen *standIn = nullptr;
  if (version == 0x200 && (m_attribute & 1) && !m_info2DLT.info.sourceImage && m_info2DLT.info.textureImage)
    standIn = m_info2DLT.info.sourceImage = m_info2DLT.info.textureImage->CreateAndCopyAll();
  try {
    ar.BeginSection();
    const UCRect f = GetFrameArea();
    ar << static_cast<int32_t>(f.left) << static_cast<int32_t>(f.top) << static_cast<int32_t>(f.right)
       << static_cast<int32_t>(f.bottom) << m_attribute;
    if (m_attribute & 1) m_info2DLT.WriteSelf(ar);
    if (m_attribute & 2) m_info3DLT.WriteSelf(ar);
    // This optional value stays last in its section, because ReadSelf recognizes it only by bytes
    // being left over.
    if (GetDocumentMode() & 0x10000000u) ar << m_imageColorRevised;
    ar.EndSection();
  } catch (...) {
    if (standIn) DeleteImage(m_info2DLT.info.sourceImage);
    throw;
  }
  if (standIn) DeleteImage(m_info2DLT.info.sourceImage);
  WriteEntries(ar);
  if (version >= 0x400) {
    ar.BeginSection();
    ar << static_cast<int32_t>(8);
    for (int i = 0; i < 8; ++i) m_filterData[i].Write(ar, m_filterEnabled[i]);
    ar.EndSection();
    m_printSettings.WriteForDocument(ar, m_havePrintSettings);
  }
}

// Reads the complete entry list first and opens the member files afterwards, so the archive is
// already past this section whatever happens to a single member.
void QVGroupLayer::ReadEntries(UCArchive &ar) {
  UCFilePath own;
  GetDocumentFilePath(own);
  UCFilePath folder;
  own.GetFolderPath(folder);
  struct Entry {
    uint32_t kind;
    UCString name;
  };
  std::vector<Entry> entries;
  qvReadStoredForm([&] {
    ar.BeginSection();
    // The count is checked against the bytes left before any entry is read: with 40 bytes
    // remaining, 5 entries can pass and 6 are refused.
    int32_t count = 0;
    ar >> count;
    // Every entry holds at least its kind word and the string's length.
    if (count < 0 || static_cast<uint64_t>(count) * 8 > qvSectionBytesLeft(ar)) ucThrowError(UC_ERR_FILE_FORMAT);
    for (int32_t i = 0; i < count; ++i) {
      Entry e;
      ar >> e.kind >> e.name;
      entries.push_back(e);
    }
    ar.EndSection();
  });
  m_haveEffectLayer = 0;
  // Entries name files beside the group's own: a group read from no file has none to open.
  if (own.IsEmpty()) return;
  // A text group is strict: a member file that fails to open ends the read with an exception.
  // Other groups skip that member. A missing file, or a kind that cannot be created, is skipped in
  // both.
  const bool textGroup = GetLayerType() == QVKIND_TEXT_GROUP;
  for (Entry &e : entries) {
    qvPumpPaintMessages();
    // The name is joined to the group's folder, so entries that are not plain file names are
    // passed over.
    if (!qvIsPlainLayerName(e.name)) continue;
    UCFilePath path(folder);
    path.CatSubPath(e.name.GetStr());
    if (!path.IsExistence()) continue;
    // Outside text groups a QVKIND_BITMAP entry is opened as QVKIND_RASTER_V3, and the differing
    // kind marks it as converted below.
    const uint32_t kind = (!textGroup && e.kind == QVKIND_BITMAP) ? QVKIND_RASTER_V3 : e.kind;
    std::unique_ptr<QVLayer> layer(QVLayer::CreateLayer(kind, 0xFFFFFFFFu, GetPageDocument(), 1));
    if (!layer) continue;
    layer->SetNoReadImage(GetNoReadImage());
    int opened = 0;
    try {
      opened = layer->OnOpenDocument(path);
    } catch (const UCException &) {
      if (textGroup) throw;
      continue;
    }
    if (!opened) {
      if (textGroup) ucThrowError(UC_ERR_FILE_FORMAT);
      continue;
    }
    int converted = kind != e.kind;
    QVLayer *added = layer.release();
    // The page may hand back a different layer, so only the returned pointer is used from here on.
    if (!textGroup && GetPageDocument()) added = GetPageDocument()->LayerOpenAfter(added, converted);
    const int index = AddLayer(added);
    // A converted member may yield a ruler layer, which goes in at the index AddLayer returned for
    // that member; a null result adds nothing.
    if (!textGroup && converted)
      if (QVLayer *ruler = added->CreateLowerRuler(QVKIND_RULER)) m_contain.SimpleInsert(ruler, index);
    if (added->GetHaveEffectLayer() == 1) m_haveEffectLayer = 1;
    added->Unload(0, 0);
  }
}

void QVGroupLayer::ReadSelf(UCArchive &ar) {
  QVBitmapLayer::ReadSelf(ar);
  // These defaults stand when the stored section is shorter. Values are collected in locals and
  // reach the group only after the whole section has been read.
  int32_t l = 0, t = 0, r = 0, b = 0, revised = 1;
  uint32_t attribute = 0;
  bool revisedRead = false;
  QV2DLTInfo info2;
  QV3DLTInfo info3;
  qvReadStoredForm([&] {
    ar.BeginSection();
    ar >> l >> t >> r >> b;
    // A section may end right after the frame; the attribute then stays 0 and no 2D or 3D
    // information is read.
    if (ar.GetRemainingSectionSize() > 0) {
      ar >> attribute;
      if (attribute & 1) info2.ReadSelf(ar);
      if (attribute & 2) info3.ReadSelf(ar);
    }
    if (ar.GetRemainingSectionSize() > 0) {
      ar >> revised;
      revisedRead = true;
    }
    ar.EndSection();
  });
  // The stored frame is used only if reading the base data has left the group without one.
  if (GetFrameArea().IsRectEmpty()) SetFrameArea(UCRect(l, t, r, b));
  m_attribute = attribute;
  // The old images must go before the assignment below overwrites the pointers to them.
  DeleteImage(m_info2DLT.info.sourceImage);
  DeleteImage(m_info2DLT.info.textureImage);
  m_info2DLT = info2;
  // The local lets go of the images, leaving m_info2DLT as their one holder.
  info2.info.sourceImage = info2.info.textureImage = nullptr;
  m_info3DLT.CopyMembers(info3);
  // Without a stored value, an image of 16 bits or more counts as not yet revised, while a missing
  // or shallower image counts as done.
  if (revisedRead)
    m_imageColorRevised = revised;
  else
    m_imageColorRevised = (!GetOffscreenImage() || GetBitCount() < 16) ? 1 : 0;
  ReadEntries(ar);
  if (GetSerializeVersion() >= 0x400) {
    int32_t enabled[8];
    QVLayerFilterData filters[8];
    qvReadStoredForm([&] {
      ar.BeginSection();
      int32_t count = 0;
      ar >> count;
      for (int i = 0; i < 8; ++i) {
        int e = 0;
        filters[i].Read(ar, e);
        enabled[i] = e;
      }
      ar.EndSection();
    });
    for (int i = 0; i < 8; ++i) {
      m_filterEnabled[i] = enabled[i];
      m_filterData[i] = filters[i];
    }
    m_printSettings.InitStruct();
    m_printSettings.ReadForDocument(ar, m_havePrintSettings);
  }
  // Runs the color revision on an image still marked 0, then sets the mark so that the same pixels
  // are not revised again.
  if (m_imageColorRevised == 0) {
    if (GetOffscreenImage()) QVBitmapLayer::RevisionImageColor(GetOffscreenImage());
    m_imageColorRevised = 1;
  }
}
