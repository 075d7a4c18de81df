/*
 * Joins a bitmap layer to a set of rulers: it creates, copies, converts, measures and stores them
 * together. Ruler data is made on demand by several entry points, so a layer may have none until
 * Create, reading, writing or a first addition. Sizes pass between ruler units at 9600 per inch,
 * offset pixels and layer pixels at the page's base resolution. The layer's own image is a cache
 * of the drawn rulers, which copying and reading may rebuild or replace.
 */
#include "core/frames/qvrulerlayer.h"

#include <memory>

#include "common/archive/ucarchive.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/frames/qvruler.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4database.h"
#include "platform/ulw/ulerror.h"

namespace {
constexpr double kRulerResolution = 9600;

// Falls back to 600 without a page or with a resolution that is not positive, so callers can
// divide by the result.
double BaseResolution(const QVLayer &layer) {
  const QVPageDocument *page = layer.GetPageDocument();
  return page && page->GetBaseResolution() > 0 ? page->GetBaseResolution() : 600;
}

// Ruler units to offset pixels, then to layer pixels: two truncations, not one scaling.
int32_t ToLayer(int32_t side, double offsetResolution, double base) {
  // With side 150, offset resolution 100 and base 600, the first step gives 1 and the second 6; a
  // single scaling would give 9.
  const auto offset = static_cast<int32_t>(side * offsetResolution / kRulerResolution);
  return static_cast<int32_t>(offset * base / offsetResolution);
}

// The caller owns the returned image and must free it with DeleteOffscreen; a failure throws
// instead of returning null.
UCVOffscreen *NewTwoBitImage(int width, int height, double resolution) {
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(2);
  if (!image) ucThrowError(ulGetLastError(), 0);
  try {
    image->Create(ucGetVirtualMemory(), width, height, resolution);
  } catch (...) {
    UCVOffscreen::DeleteOffscreen(image);
    throw;
  }
  return image;
}
}  // namespace

// Sets only flags and attributes. Ruler data comes later, from Create, ReadSelf or the methods
// that make it on first use.
QVRulerLayer::QVRulerLayer() {
  SetLayerType(QVKIND_RULER);
  SetDrawable(1);
  SetVisibility(1);
  SetPrintability(3);
  Colorize(1);
  SetModifiable(1);
  m_canLock = 1;
  m_canColorize = 0;
  m_haveThumbnail = 0;
  m_haveSetting = 0;
  SetCommonLayer(1);
  SetSpecialAttribute(0);
  SetSpecialLanguage(0);
  SetSpecialLanguageIndex(0);
  SetSpecialTextLinkIndex(0);
  SetLumoraAttribute(0xFFFFFFFFu);
}

QVRulerLayer::~QVRulerLayer() { QVRulerFunction::Destroy(); }

void QVRulerLayer::Create(UCString name) {
  SetLayerType(QVKIND_RULER);
  const double base = BaseResolution(*this);
  SetResolution(base);
  SetName(name.GetStr());
  CreateRulerObject(base);
  SetOffset(UCPoint(0, 0));
}

void QVRulerLayer::Destroy() {
  QVBitmapLayer::Destroy();
  QVRulerFunction::Destroy();
}

QVRulerDataBase *QVRulerLayer::GetRulerData() {
  // Making the ruler here lets the next line use GetRuler without a null check.
  if (!GetRuler()) CreateRulerObject(BaseResolution(*this));
  return GetRuler()->GetDataBase();
}

QVRulerObject *QVRulerLayer::AddRulerObject(QVRulerObject *object) {
  if (object && !GetRuler()) {
    try {
      CreateRulerObject(BaseResolution(*this));
    } catch (...) {
      // The object belongs to this call as soon as it is passed in, so it is deleted if the ruler
      // cannot be made. VectorToRuler relies on this when it releases its pointer into the call.
      delete object;
      throw;
    }
  }
  return QVRulerFunction::AddRulerObject(object);
}

void QVRulerLayer::SetLayerCategory(uint32_t category) {
  m_category = category;
  // Categories 1 and 0x100001 clear the common-layer flag; any other value sets it.
  SetCommonLayer(category == 1 || category == 0x100001 ? 0 : 1);
}

namespace {
void DeselectAll(QVRulerFunction &rulers) {
  for (int i = 0; i < rulers.GetRulerCount(); ++i) rulers.GetRulerObject(i)->SetSelectAll(0);
}
}  // namespace

void QVRulerLayer::Lock(int lock) {
  QVBitmapLayer::Lock(lock);
  // Locking drops the selection on every ruler; unlocking does not bring it back.
  if (lock == 1 && GetRuler()) DeselectAll(*this);
}

void QVRulerLayer::UpperLock(int on) {
  QVBitmapLayer::UpperLock(on);
  if (on == 1 && GetRuler()) DeselectAll(*this);
}

double QVRulerLayer::OffsetResolution() const {
  // The layer's own offset resolution wins when positive; otherwise the document's is used.
  const double r = GetOffsetResolution();
  return r > 0 ? r : GetDocumentOffsetResolution();
}

void QVRulerLayer::OffsetOffset(const UCPoint &delta) {
  if (GetRuler()) QVRulerFunction::OffsetOffset(delta, GetDocumentOffsetResolution());
}

void QVRulerLayer::CopyRuler(QVRulerLayer *target, int refresh) {
  // Both layers must already have rulers. Nothing is created on the target, so a caller such as
  // CopyLayer has to call Create on it first.
  if (!target || !GetRuler() || !target->GetRuler()) return;
  QVRulerFunction::CopyRuler(*target);
  if (refresh == 1) target->RefreshRulerImage();
}

void QVRulerLayer::SyncRuler(QVRulerLayer *target, int refresh) {
  if (!target || !GetRuler() || !target->GetRuler()) return;
  QVRulerFunction::SyncRuler(*target);
  if (refresh == 1) target->RefreshRulerImage();
}

int QVRulerLayer::IsInsidePage(QVRulerObject *object, int mode) {
  return QVRulerFunction::IsInsidePage(GetPageDocument(), object, mode);
}

void QVRulerLayer::SetAllRulerLineWidth(UCLength width) {
  // The width is remembered even when there are no rulers yet to apply it to.
  m_defaultLineWidth = width;
  if (GetRuler()) QVRulerFunction::SetAllRulerLineWidth(width);
}

void QVRulerLayer::GetExtentRect(RECT &out) {
  const double r = OffsetResolution(), base = BaseResolution(*this);
  const UCRect e = GetRuler() ? GetRulerExtent() : UCRect();
  out.left = ToLayer(e.left, r, base);
  out.top = ToLayer(e.top, r, base);
  out.right = ToLayer(e.right, r, base);
  out.bottom = ToLayer(e.bottom, r, base);
}

void QVRulerLayer::GetFrameExtent(RECT &out) {
  UCVOffscreen *image = GetFrameImage() ? GetFrameImage() : GetOffscreenImage();
  // Without a usable image the rectangle is left as the caller passed it.
  if (!image || image->GetResolution() <= 0) return;
  const double r = OffsetResolution(), base = BaseResolution(*this);
  const UCRect e = GetRuler() ? GetRulerExtent() : UCRect();
  UCRect offset(static_cast<int32_t>(e.left * r / kRulerResolution), static_cast<int32_t>(e.top * r / kRulerResolution),
                static_cast<int32_t>(e.right * r / kRulerResolution),
                static_cast<int32_t>(e.bottom * r / kRulerResolution));
  // The frame takes its position from the middle of the rulers' extent and its size from the
  // image, both in offset pixels.
  const UCPoint c = offset.CenterPoint();
  const auto w = static_cast<int32_t>(image->GetWidth() * r / image->GetResolution());
  const auto h = static_cast<int32_t>(image->GetHeight() * r / image->GetResolution());
  out.left = static_cast<int32_t>((c.x - w / 2) * base / r);
  out.top = static_cast<int32_t>((c.y - h / 2) * base / r);
  // The width is truncated by itself and added to left, so it does not vary with position. With r
  // 600, base 300, c.x 100 and w 51, left is 37 and right 37 + 25 = 62, where scaling the right
  // edge directly would give 63.
  out.right = static_cast<int32_t>(w * base / r) + out.left;
  out.bottom = static_cast<int32_t>(h * base / r) + out.top;
}

uint64_t QVRulerLayer::GetUsedMemory(int which) const {
  uint64_t used = QVBitmapLayer::GetUsedMemory(which);
  if (const UCVOffscreen *frame = GetFrameImage()) used += frame->GetUsedMemory(which);
  return used;
}

QVLayer *QVRulerLayer::CopyLayer(int withContents, QVPageDocument *target, uint32_t kind, int footer) {
  // The unique_ptr holds the new layer until release, so an exception in the steps below frees it.
  std::unique_ptr<QVLayer> made(QVLayer::CopyLayer(0, target, kind, footer));
  auto *copy = dynamic_cast<QVRulerLayer *>(made.get());
  if (!copy) return made.release();
  // Gives the copy its ruler data, without which CopyRuler would return at once.
  copy->Create(GetName());
  copy->AddCopyFooter(footer, this);
  copy->m_defaultLineWidth = m_defaultLineWidth;
  copy->m_lineColor = m_lineColor;
  copy->m_insideColor = m_insideColor;
  copy->m_progress = m_progress;
  // The copy's pixels follow the target page's base resolution, or this layer's when the target
  // gives none.
  const double d = target && target->GetBaseResolution() > 0 ? target->GetBaseResolution() : BaseResolution(*this);
  if (withContents) {
    CopyRuler(copy, 1);
    UCVOffscreen *mine = GetOffscreenImage();
    if (mine && GetPrintability() == 1) {
      if (UCVOffscreen *made = copy->GetOffscreenImage()) {
        // The image refreshed by CopyRuler is detached before it is deleted, so the copy holds no
        // dangling pointer if making the replacement throws.
        copy->SetOffscreenImage(nullptr);
        UCVOffscreen::DeleteOffscreen(made);
      }
      UCVOffscreen *image = nullptr;
      // At equal resolution the pixels are copied as they are. Otherwise the rulers are drawn
      // afresh at the new size: 1000 pixels at 600 become 500 at 300.
      if (mine->GetResolution() == d) {
        image = mine->CreateAndCopyAll();
      } else {
        image = NewTwoBitImage(static_cast<int>(mine->GetWidth() * d / mine->GetResolution()),
                               static_cast<int>(mine->GetHeight() * d / mine->GetResolution()), d);
        try {
          copy->m_defaultLineWidth = m_defaultLineWidth;
          copy->InternalRender(image, UCPoint(0, 0), 0);
        } catch (...) {
          // The copy does not hold the image yet, so it has to be freed here.
          UCVOffscreen::DeleteOffscreen(image);
          throw;
        }
      }
      copy->SetOffscreenImage(image);
    }
  }
  if (copy->GetRuler()) copy->GetRuler()->SetPageResolution(d);
  if (target && OffsetResolution() != target->GetOffsetResolution())
    copy->SetOffsetResolution(target->GetOffsetResolution());
  return made.release();
}

void QVRulerLayer::VectorToRuler(QVLayer *source) {
  auto *v4 = dynamic_cast<QVVectorV4Layer *>(source);
  if (!v4 || v4->GetLayerType() != QVKIND_VECTOR_V4 || !v4->GetDataBase() || !GetRuler()) return;
  const double resolution = v4->GetResolution() > 0 ? v4->GetResolution() : BaseResolution(*this);
  // Vector points count 16 units a pixel, so k turns them into ruler units: 1 at resolution 600, 2
  // at 300.
  const double k = kRulerResolution / (resolution * 16);
  const UCPoint from = v4->GetRealOffset(), to = GetRealOffset();
  // The layers' offsets differ in pixels, hence the factor 16. At resolution 300, x = 160 with a
  // difference of 5 pixels gives (160 + 80) * 2 = 480 ruler units.
  const double dx = (from.x - to.x) * 16.0, dy = (from.y - to.y) * 16.0;
  auto ruler = [&](const UCPoint &p) { return UCPointD((p.x + dx) * k, (p.y + dy) * k); };
  const QVMain *main = QVMain::GetMain();
  const double base = BaseResolution(*this);
  // Pixels times 25.4 over the resolution gives millimetres, so the width is passed on as a
  // physical length.
  const UCLength width((main ? main->m_frameLineWidth : UCLength(1, 2)).GetAsPixelD(base) * 25.4 / base, 2, base);
  const UCLength ditch((main ? main->m_frameSpace : UCLength(5, 2)).GetAsPixelD(base) * 25.4 / base, 2, base);
  for (QVVStroke *s = v4->GetDataBase()->GetStroke().GetHead(); s; s = s->next) {
    const bool straight = s->GetTypeFlag(0x400) != 0;
    std::unique_ptr<QVRulerObject> r(QVRuler::CreateRulerObject(straight ? 0 : 1));
    if (!r) continue;
    QVVCurve *first = s->GetCurve().GetHead();
    if (straight) {
      // Each curve gives its starting vertex and the stroke's tail closes the list, so n curves
      // make n + 1 vertices.
      for (QVVCurve *c = first; c; c = c->next) r->AddVertex(ruler(c->GetVertexPoint()));
      r->AddVertex(ruler(s->GetTailPoint()));
    } else if (first) {
      UCPointD p = ruler(first->GetVertexPoint());
      r->AddVertex(p);
      for (QVVCurve *c = first; c; c = c->next) {
        // A repeated vertex marks a sharp corner.
        if (c->GetCorner() && c != first) r->AddVertex(p);
        const UCPointD control = ruler(c->GetControlPoint()), next = ruler(c->GetNextPoint());
        // Each curve with one control point becomes three more vertices: the midpoints on either
        // side of the control point, then the end. Along one axis, p 0, control 8 and next 16 give
        // 4, 12 and 16.
        r->AddVertex(UCPointD((p.x + control.x) * 0.5, (p.y + control.y) * 0.5));
        r->AddVertex(UCPointD((control.x + next.x) * 0.5, (control.y + next.y) * 0.5));
        r->AddVertex(next);
        p = next;
      }
    }
    r->SetLineWidth(width);
    r->SetLineDitch(0, ditch);
    r->SetClosed(0);
    AddRulerObject(r.release());
  }
}

int QVRulerLayer::DeleteFlew(int side, int width) {
  return QVRulerFunction::DeleteFlew(static_cast<uint32_t>(side), width);
}

void QVRulerLayer::WriteSelf(UCArchive &ar) {
  // The bitmap part goes first, in the order ReadSelf takes the two parts.
  QVBitmapLayer::WriteSelf(ar);
  // The reader always expects a ruler section, so a layer made without rulers writes an empty one.
  if (!GetRuler()) CreateRulerObject(BaseResolution(*this));
  QVRulerFunction::WriteSelf(ar);
}

void QVRulerLayer::ReadSelf(UCArchive &ar) {
  QVBitmapLayer::ReadSelf(ar);
  const double base = BaseResolution(*this);
  try {
    QVRulerFunction::ReadSelf(ar, base);
  } catch (...) {
    // A damaged ruler section leaves the layer without rulers rather than with a part of them.
    QVRulerFunction::Destroy();
    // An empty ruler is put back before rethrowing, so GetRuler is not left null for whoever
    // handles the error.
    CreateRulerObject(base);
    throw;
  }
  // A layer resolution equal to the ruler unit scale is replaced by the page's base resolution,
  // before any refresh below.
  if (GetResolution() == kRulerResolution) SetResolution(base);
  // Frame-line layers of serialize version 0x200 or lower get their image rebuilt from the rulers
  // just read.
  if (GetLayerType() == QVKIND_FRAME_LINE && GetSerializeVersion() <= 0x200) RefreshRulerImage();
}
