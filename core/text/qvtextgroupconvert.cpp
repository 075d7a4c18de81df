// An older text group made a balloon of the current kind: its ruler outline and tails become the
// balloon's rulers (or its raster material the balloon's raster frames), its text the balloon's text,
// and its fitting area the balloon's fit area.
#include <memory>

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "core/documents/qvpagedocument.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerlayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextgrouplayer.h"
#include "core/text/qvtextlayer.h"

namespace {

// Ruler points are held in 1/9600 inch, so 25.4 mm gives 9600 and 50.8 mm gives 19200.
double Mm(double mm) { return UCLength(mm, 2, 9600).GetAsPixel(9600); }

std::unique_ptr<QVTextFrameV4Layer> NewFrame(QVPageDocument *page, const UCString &name) {
  std::unique_ptr<QVLayer> made(QVLayer::CreateLayer(QVKIND_TEXT_FRAME_V4, 1, page, 0));
  auto *frame = dynamic_cast<QVTextFrameV4Layer *>(made.get());
  // Thrown while made still owns the layer, so a layer of another class is freed. Only after the
  // cast has succeeded does made let go, otherwise two owners would delete the same object.
  if (!frame) ucThrowError(8, 0);
  made.release();
  std::unique_ptr<QVTextFrameV4Layer> out(frame);
  out->SetPageDocument(page);
  out->Create(name, 1, 0);
  return out;
}

// Points and shift are both in millimetres and are added before the conversion to ruler units.
// Each tail takes the group's tail width here, because the ruler form sets the widths on its frame
// before its tails are added.
void AddTails(QVTextFrameV4Layer &frame, const QVTextGroupLayer &group, const UCPointD &shift) {
  for (int i = 0; i < group.GetTailInfoCount(); ++i) {
    std::unique_ptr<QVRulerObject> tail(QVRuler::CreateRulerObject(1));
    tail->SetTail(1);
    tail->SetClosed(0);
    tail->SetWRevision(1);
    tail->SetEllipseAxis(-1);
    tail->SetTailWidth(group.GetTailWidth());
    for (const UCPointD &p : group.GetTailInfo(i).point) tail->AddVertex(UCPointD(Mm(p.x + shift.x), Mm(p.y + shift.y)));
    frame.AddRulerObject2(tail.release());
  }
}

double Base(const QVLayer &l) {
  const QVPageDocument *page = l.GetPageDocument();
  // Callers divide by this value, so a missing page or a resolution of 0 gives 600 instead.
  return page && page->GetBaseResolution() > 0 ? page->GetBaseResolution() : 600;
}

double OffsetRes(const QVLayer &l) {
  const QVPageDocument *page = l.GetPageDocument();
  // With the base resolution standing in, offset units and page pixels are the same size and the
  // ratio between them is 1.
  return page && page->GetOffsetResolution() > 0 ? page->GetOffsetResolution() : Base(l);
}

RECT RulerExtent(QVTextFrameV4Layer &frame) {
  RECT e{0, 0, 0, 0};
  // The qualified name takes the ruler layer's own extent, even where the frame class overrides
  // the method.
  frame.QVRulerLayer::GetExtentRect(e);
  return e;
}

}  // namespace

// Needs the frame's outlines or raster frames in their final place, since the new area is measured
// against their extent. The distance between the centres of the old area and the old frame is
// stretched to the new extent, while the area keeps its size on the page.
void QVTextGroupLayer::ConvertFittingArea(QVTextFrameV4Layer *frame) {
  if (!frame) return;
  const UCRect area = GetFrameArea(), fit = m_fittingArea;
  // The fitting area counts from the frame area's corner. In a 300 x 200 frame, (1, 1, 299, 199)
  // is not smaller, as 1 is not above 3 and 298 + 3 is not below 300; (50, 40, 250, 160) is, by
  // its left edge alone.
  const bool smaller = !fit.IsRectEmpty() && (fit.left > 3 || fit.top > 3 || fit.Width() + 3 < area.Width() ||
                                               fit.Height() + 3 < area.Height());
  if (!smaller) {
    frame->CalcFitRect();
    return;
  }
  const UCRect F = LayerToPage(area);
  UCRect moved = fit;
  moved.OffsetRect(area.left, area.top);
  const UCRect A = LayerToPage(moved);
  RECT er{0, 0, 0, 0};
  if (frame->IsUseRasterFrame())
    frame->GetFrameExtent(er);
  else
    er = RulerExtent(*frame);
  const UCRect E(er.left, er.top, er.right, er.bottom);
  int dx = (A.left + A.right) / 2 - (F.left + F.right) / 2, dy = (A.top + A.bottom) / 2 - (F.top + F.bottom) / 2;
  // Multiplied before it is divided, as these are integers: a centre 10 pixels off in a frame 300
  // wide lies 15 off in an extent 450 wide. A frame without width leaves the distance unscaled.
  if (F.Width() > 0) dx = dx * E.Width() / F.Width();
  if (F.Height() > 0) dy = dy * E.Height() / F.Height();
  const int cx = (E.left + E.right) / 2 + dx, cy = (E.top + E.bottom) / 2 + dy;
  const int hw = A.Width() / 2, hh = A.Height() / 2;
  frame->SetFitRect(frame->QVLayer::PageToLayer(UCRectD(cx - hw, cy - hh, cx + hw, cy + hh)));
  frame->SetUserFit(1);
}

// Picks one of three routes: the group's own rulers, a backup's rulers zoomed and moved into
// place, or raster frames. A folder kind goes straight to the raster route, and kinds other than
// these two give null. The caller owns the result. A depth above 0 marks the nested call for a
// backup, whose balloon is still to be moved, so drawing and fitting are left to the outer call.
QVLayer *QVTextGroupLayer::ConvertV4(uint32_t kind, int depth) {
  if (kind != QVKIND_TEXT_FRAME_V4 && kind != QVKIND_FOLDER) return nullptr;
  QVPageDocument *page = GetPageDocument();
  const uint32_t material = GetMaterialType();
  QVTextGroupLayer *backup = GetBackupTextFrame();
  auto carryText = [&](QVTextFrameV4Layer &frame) {
    QVTextLayer *mine = GetHaveTextLayer();
    QVTextLayer *theirs = frame.GetFrameTextLayer();
    if (!theirs) return;
    if (mine) {
      frame.SetText(mine->GetText(), 1);
      theirs->SetMainColor(mine->GetMainColor());
      theirs->SetSubColor(mine->GetSubColor());
      theirs->SetOffset(mine->GetOffset());
      return;
    }
    RECT e{0, 0, 0, 0};
    frame.GetExtentRect(e);
    // The extent is in page pixels and the text's offset in offset units; a centre at 300 becomes
    // 600 when the offset resolution is twice the base.
    const double k = OffsetRes(frame) / Base(frame);
    theirs->SetOffset(UCPoint(static_cast<int32_t>((e.left + e.right) / 2 * k), static_cast<int32_t>((e.top + e.bottom) / 2 * k)));
  };
  auto look = [&](QVTextFrameV4Layer &frame) {
    frame.SetLineColor(m_lineColor);
    frame.SetInsideColor(m_insideColor);
    frame.QVRulerLayer::SetAllRulerLineWidth(m_lineWidth);
    frame.SetAllRulerTailWidth(m_tailWidth);
  };
  if (kind == QVKIND_TEXT_FRAME_V4 && material == QVTEXTGROUP_MATERIAL_RULER) {
    std::unique_ptr<QVTextFrameV4Layer> frame = NewFrame(page, GetName());
    QVLayer *rulers = GetMaterialLayer(0);
    for (int i = 0; rulers && i < rulers->GetRulerCount(); ++i) {
      std::unique_ptr<QVRulerObject> r(rulers->GetRulerObject(i)->Clone());
      // The clone leaves the group's own ruler as it was. A closed outline gets mode 3, line and
      // fill, and an open one mode 1.
      r->SetDrawMode(r->IsClosed() ? 3 : 1);
      r->GetSkipPoints(16);
      frame->AddRulerObject(r.release());
    }
    look(*frame);
    AddTails(*frame, *this, UCPointD());
    carryText(*frame);
    frame->SetTransparency(GetTransparency());
    frame->SetName(GetName().GetStr());
    frame->SetMainColor(GetMainColor());
    frame->SetSubColor(GetSubColor());
    frame->SetPaletteColor(GetPaletteColor());
    if (depth == 0) {
      frame->RefreshRulerImage();
      ConvertFittingArea(frame.get());
    }
    return frame.release();
  }
  if (kind == QVKIND_TEXT_FRAME_V4 && backup && backup->GetMaterialType() == QVTEXTGROUP_MATERIAL_RULER) {
    std::unique_ptr<QVLayer> converted(backup->ConvertV4(QVKIND_TEXT_FRAME_V4, depth + 1));
    auto *frame = dynamic_cast<QVTextFrameV4Layer *>(converted.get());
    if (!frame) return nullptr;
    for (int i = 0; i < frame->GetRulerCount(); ++i) {
      QVRulerObject *r = frame->GetRulerObject(i);
      const RulerObjectType type = r->GetType();
      if (type != 0 && type != 1 && type != 10) continue;
      // This scales about the origin, so a left edge at 150 zoomed by 2 lands at 300. The move
      // below brings the outline back to the group's corner. Objects of other types keep their
      // points.
      for (int v = 0; v < r->GetVertexCount(); ++v)
        if (UCPointD *p = r->GetPointDirect(v)) *p = UCPointD(p->x * m_zoomX, p->y * m_zoomY);
      r->UpdateBoundingBox();
    }
    look(*frame);
    const double O = OffsetRes(*frame), B = Base(*frame);
    RECT e = RulerExtent(*frame);
    const UCPoint corner(static_cast<int32_t>(UCLength(m_ctrl[0].x, 2, O).GetAsPixel(O)),
                         static_cast<int32_t>(UCLength(m_ctrl[0].y, 2, O).GetAsPixel(O)));
    // Both terms are in offset units: a corner at 25.4 mm is 600 at 600 per inch, so an outline
    // starting at 300 moves by 300.
    frame->QVRulerLayer::OffsetOffset(UCPoint(corner.x - static_cast<int32_t>(e.left * O / B),
                                              corner.y - static_cast<int32_t>(e.top * O / B)));
    AddTails(*frame, *this, m_ctrl[0]);
    UCVOffscreen *image = GetOffscreenImage();
    tagRECT ie{0, 0, 0, 0};
    if (image && image->GetExtentRect(ie, nullptr) && ie.right > ie.left) {
      const UCRect onPage = LayerToPage(UCRect(ie.left, ie.top, ie.right, ie.bottom));
      // Measured again, since the outline has moved and tails were added; the balloon is then
      // centred on the group's own image, if that has one with any width.
      e = RulerExtent(*frame);
      const double dx = (onPage.left + onPage.right) / 2.0 - (e.left + e.right) / 2.0;
      const double dy = (onPage.top + onPage.bottom) / 2.0 - (e.top + e.bottom) / 2.0;
      frame->QVRulerLayer::OffsetOffset(UCPoint(static_cast<int32_t>(dx * O / B), static_cast<int32_t>(dy * O / B)));
    }
    // Comes after the moves, because a group without text centres the frame's text layer on the
    // final extent. It also replaces the words the nested call took from the backup.
    carryText(*frame);
    if (depth == 0) {
      frame->RefreshRulerImage();
      ConvertFittingArea(frame);
    }
    frame->SetName(GetName().GetStr());
    return converted.release();
  }
  // The raster form.
  std::unique_ptr<QVTextFrameV4Layer> frame = NewFrame(page, GetName());
  frame->SetTransparency(GetTransparency());
  ConvertRaster(frame->GetRasterFrames(0), 0);
  if (backup) {
    backup->ConvertRaster(frame->GetRasterFrames(1), 1);
  } else {
    QVLayerPtrArray &frames = frame->GetRasterFrames(0);
    // Copies, so that the two arrays do not hold the same layer.
    for (int i = 0; i < frames.GetSize(); ++i) frame->GetRasterFrames(1).Add(frames[i]->CopyLayer(1, page, 0, 0));
  }
  // Has to be set before the fitting area is converted, which chooses between raster and ruler
  // extent by this flag.
  frame->SetUseRasterFrame(1);
  RECT e{0, 0, 0, 0};
  frame->GetFrameExtent(e);
  if (e.right > e.left && e.bottom > e.top) {
    const UCPointD corners[4] = {UCPointD(e.left, e.top), UCPointD(e.right, e.top), UCPointD(e.right, e.bottom),
                                 UCPointD(e.left, e.bottom)};
    std::unique_ptr<QVRulerObject> box(QVRuler::CreateRulerObject(1));
    for (const UCPointD &c : corners) box->AddVertex(frame->QVRulerFunction::PageToLayer(c));
    box->SetClosed(1);
    frame->AddRulerObject(box.release());
  }
  carryText(*frame);
  ConvertFittingArea(frame.get());
  frame->SetName(GetName().GetStr());
  return frame.release();
}
