#include "core/layers/qvrulerfunction.h"

#include <algorithm>
#include <cmath>

#include "common/image/ucvoffscreen.h"
#include "core/layers/qvrulerdatabase.h"

QVRulerPanel::QVRulerPanel(std::vector<UCPointD> points, int closed, double lineWidth, int doubleLine, double ditch)
    : QVRulerObject(kType), m_points(std::move(points)), m_closed(closed), m_lineWidth(lineWidth),
      m_doubleLine(doubleLine), m_ditch(ditch) {}

UCRectD QVRulerPanel::GetPanelBox() const {
  if (m_points.empty()) return UCRectD();
  UCRectD r(m_points[0].x, m_points[0].y, m_points[0].x, m_points[0].y);
  for (const UCPointD &p : m_points) {
    r.left = std::min(r.left, p.x);
    r.top = std::min(r.top, p.y);
    r.right = std::max(r.right, p.x);
    r.bottom = std::max(r.bottom, p.y);
  }
  return r;
}

QVRulerFunction::~QVRulerFunction() {
  DestroyRuler();
  delete m_rulerData;
}

QVRulerDataBase *QVRulerFunction::GetRulerDataBase() {
  if (!m_rulerData) m_rulerData = new QVRulerDataBase;
  return m_rulerData;
}

void QVRulerFunction::AddRulerObject2(QVRulerPanel *panel) {
  try {
    m_panels.push_back(panel);
  } catch (...) {
    delete panel;
    throw;
  }
}

void QVRulerFunction::RemoveRulerObject(QVRulerPanel *panel) {
  m_panels.erase(std::remove(m_panels.begin(), m_panels.end(), panel), m_panels.end());
}

UCRectD QVRulerFunction::GetRulerExtent() const {
  UCRectD r;
  bool any = false;
  for (const QVRulerPanel *p : m_panels) {
    const UCRectD b = p->GetPanelBox();
    if (!any) {
      r = b;
      any = true;
      continue;
    }
    r.left = std::min(r.left, b.left);
    r.top = std::min(r.top, b.top);
    r.right = std::max(r.right, b.right);
    r.bottom = std::max(r.bottom, b.bottom);
  }
  return r;
}

void QVRulerFunction::SetFrameImage(UCVOffscreen *image) {
  if (image == m_frameImage) return;
  UCVOffscreen::DeleteOffscreen(m_frameImage);
  m_frameImage = image;
}

void QVRulerFunction::DrawSingleLine(const std::vector<UCPoint> &points, int closed, UCVOffscreen *image,
                                     double width) {
  const size_t n = points.size();
  if (!image || n < 2) return;
  const double half = std::max(width, 1.0) / 2;
  const size_t edges = closed ? n : n - 1;
  for (size_t i = 0; i < edges; ++i) {
    const UCPoint &a = points[i], &b = points[(i + 1) % n];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    if (len == 0) continue;
    const double nx = -dy / len * half, ny = dx / len * half;
    const UCPoint quad[4] = {
        UCPoint(static_cast<int32_t>(a.x + nx), static_cast<int32_t>(a.y + ny)),
        UCPoint(static_cast<int32_t>(b.x + nx), static_cast<int32_t>(b.y + ny)),
        UCPoint(static_cast<int32_t>(b.x - nx), static_cast<int32_t>(b.y - ny)),
        UCPoint(static_cast<int32_t>(a.x - nx), static_cast<int32_t>(a.y - ny)),
    };
    image->FillPolygon(quad, 4, nullptr, 0xFF000000, 0, 255);
  }
}

void QVRulerFunction::OffsetRuler(const UCPoint &delta, double offsetResolution) {
  if (offsetResolution <= 0) return;
  const double k = 9600 / offsetResolution;
  for (QVRulerPanel *p : m_panels) {
    for (int i = 0; i < p->GetVertexCount(); ++i) {
      p->GetPointDirect(i)->x += delta.x * k;
      p->GetPointDirect(i)->y += delta.y * k;
    }
  }
}

void QVRulerFunction::DestroyRuler() {
  for (QVRulerPanel *p : m_panels) delete p;
  m_panels.clear();
  SetFrameImage(nullptr);
}

int QVRulerFunction::GetCloseRulerCount() const {
  return static_cast<int>(std::count_if(m_panels.begin(), m_panels.end(),
                                        [](const QVRulerPanel *p) { return p->IsClosed() != 0; }));
}

int QVRulerFunction::IsInsideClosedRuler(const UCPointD &point) const {
  for (QVRulerPanel *panel : m_panels) {
    const int n = panel->GetVertexCount();
    if (!panel->IsClosed() || n < 3) continue;
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
      const UCPointD &a = *panel->GetPointDirect(i);
      const UCPointD &b = *panel->GetPointDirect(j);
      if ((a.y > point.y) != (b.y > point.y) && point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x)
        inside = !inside;
    }
    if (inside) return 1;
  }
  return 0;
}

UCPointD QVRulerFunction::PageToRulerPoint(const UCPoint &page, double baseResolution) {
  if (baseResolution <= 0) return UCPointD();
  return UCPointD(page.x * 9600.0 / baseResolution, page.y * 9600.0 / baseResolution);
}
