// The base frame: the page's inner frame as one closed panel, two on a spread with separate crop marks.
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/frames/qvrulerfunction.h"

// Places one closed frame given in page pixels. The corners are converted to ruler units one by
// one, in order around the rectangle, and the result is null when there is no ruler or the panel
// could not be added.
QVRulerObject *QVRulerFunction::AddFramePanel(double l, double t, double r, double b, double resolution) {
  if (!m_ruler) return nullptr;
  const QVMain *main = QVMain::GetMain();
  // Without a main object the line width falls back to 1 and the gap to 5, in the same unit as the
  // settings.
  const UCLength width(main ? main->m_frameLineWidth.GetAs(2) : 1, 2, resolution);
  const UCLength ditch(main ? main->m_frameLineDitch.GetAs(2) : 5, 2, resolution);
  const UCPointD corners[4] = {m_ruler->PageToRuler(UCPointD(l, t)), m_ruler->PageToRuler(UCPointD(r, t)),
                               m_ruler->PageToRuler(UCPointD(r, b)), m_ruler->PageToRuler(UCPointD(l, b))};
  QVRulerObject *frame = AddRuler(corners, 4, 1, width, 0);
  if (frame) frame->SetLineDitch(0, ditch);
  return frame;
}

void QVRulerFunction::CreateBaseFrame(QVPageDocument *page, int choice) {
  if (!page || !m_ruler) return;
  const QVPageInfo *info = page->GetPageInfo();
  const double base = info->GetBaseResolution();
  // Lengths are cut to whole pixels here, before any halving or adding.
  auto px = [base](const UCLength &l) { return static_cast<int>(l.GetAsPixel(base)); };
  const int wp = px(info->GetWidth()), hp = px(info->GetHeight());
  auto add = [&](double l, double t, double r, double b) { AddFramePanel(l, t, r, b, base); };

  if (!info->IsEnableDimension()) {
    add(0, 0, wp, hp);
    return;
  }
  const int ew = px(info->GetEdgeWidth()), eh = px(info->GetEdgeHeight());
  const int ox = px(info->GetEdgeOffsetX()), oy = px(info->GetEdgeOffsetY());
  // The horizontal offset is mirrored on a right page; the vertical one is not.
  const int sx = info->IsRightPage() ? -ox : ox;
  if (info->GetStructure() == 1) {
    const double mx = (wp - ew) / 2.0, my = (hp - eh) / 2.0;
    add(mx + sx, my + oy, wp - mx + sx, hp - my + oy);
    return;
  }
  const int wh = wp / 2;
  if (info->GetTombowMergeSwitch() != 0) {
    const double gx = (wh - ew) / 2.0 + sx, gy = (hp - eh) / 2.0 + oy;
    const double cm = (wh - px(info->GetTombowWidth())) / 2.0;
    const double d = info->GetTombowMergeSwitch() == 1 ? px(info->GetTombowMerge()) : 0;
    // The left edge is moved out by the merge amount and the right edge mirrors it. With wh 1000,
    // ew 800, crop width 900, merge 20 and no offset: gx 100, cm 50, l = 130, right edge 1870.
    const double l = cm - d + gx;
    add(l, gy, 2.0 * wh - l, hp - gy);
    return;
  }
  const double mx = (wh - ew) / 2.0, my = (hp - eh) / 2.0;
  // On separate spread pages the vertical offset counts the other way.
  const double t = my - oy, b = hp - my - oy;
  // A choice of 1 adds the left panel alone, 2 the right one alone, and other values add both.
  if (choice != 2) add(mx + sx, t, wh - mx + sx, b);
  if (choice != 1) add(wh + mx - ox, t, 2.0 * wh - mx - ox, b);
}
