/*
 * Keeps a list of owned panel outlines in 1/9600 inch, and moves, measures, hit-tests, draws and
 * archives them. Reading a section gives panels when it starts with the panel tag; otherwise it
 * gives no panels and keeps the raw bytes, which a later write puts back unchanged. Adding,
 * removing or offsetting panels sets m_ownForm, and from then on the write builds the section from
 * m_panels. Page pixels are converted by the ratio of 9600 to the page's base resolution, so 1
 * pixel at 600 is 16 units.
 */
#include "core/layers/qvrulerfunction.h"

#include <algorithm>
#include <cmath>

#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/qvpageview.h"
#include "core/documents/qvmain.h"
#include "core/layers/qvtombowlayer.h"
#include "core/render/qvbitmap.h"
#include "platform/ulw/ulmem.h"

namespace {
constexpr uint32_t kPanelTag = 0x4E505651u;  // 'QVPN'

// Lengths in 1/9600 inch that a page can hold (about 260 m): others come from damaged data and would
// not convert to pixels.
bool Plausible(double v) { return std::isfinite(v) && std::fabs(v) <= 1e8; }
}  // namespace
#include "core/layers/qvrulerdatabase.h"

QVRulerPanel::QVRulerPanel(std::vector<UCPointD> points, int closed, double lineWidth, int doubleLine, double ditch)
    : QVRulerObject(kType), m_points(std::move(points)), m_lineWidth(lineWidth), m_doubleLine(doubleLine),
      m_ditch(ditch) {
  SetClosed(closed);
}

// The box covers the vertices only; the line width is not added.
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

// DestroyRuler frees the panels and the frame image but keeps the ruler database, so that is
// deleted here.
QVRulerFunction::~QVRulerFunction() {
  DestroyRuler();
  delete m_rulerData;
}

QVRulerDataBase *QVRulerFunction::GetRulerDataBase() {
  if (!m_rulerData) m_rulerData = new QVRulerDataBase;
  return m_rulerData;
}

// Ownership passes at the call, even on failure: if the list can't grow, the panel is deleted
// before the exception goes on, so the caller must not delete it again.
void QVRulerFunction::AddRulerObject2(QVRulerPanel *panel) {
  try {
    m_panels.push_back(panel);
  } catch (...) {
    delete panel;
    throw;
  }
  m_ownForm = 1;
}

void QVRulerFunction::RemoveRulerObject(QVRulerPanel *panel) {
  m_panels.erase(std::remove(m_panels.begin(), m_panels.end(), panel), m_panels.end());
  // A kept section would no longer match the list. With the flag set, a list emptied here is
  // written as count 0 instead of as the old bytes.
  m_ownForm = 1;
}

UCRectD QVRulerFunction::GetRulerExtent() const {
  UCRectD r;
  bool any = false;
  for (const QVRulerPanel *p : m_panels) {
    const UCRectD b = p->GetPanelBox();
    // The first box seeds the result; merging into the default rectangle could stretch the extent
    // to the origin.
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
  // Setting the same image again must not delete it.
  if (image == m_frameImage) return;
  UCVOffscreen::DeleteOffscreen(m_frameImage);
  m_frameImage = image;
}

// Fills one quad per edge, reaching half the width to either side, with a width of at least 1
// pixel. For (0,0) to (10,0) at width 4 the normal is (0,2), giving corners (0,2), (10,2), (10,-2)
// and (0,-2). Nothing extra is drawn at the corners where edges meet.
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
    // Repeated vertices have no direction, and the normal below would divide by zero.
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

std::vector<UCPointD> QVRulerFunction::GetDoubleLinePoint(const std::vector<UCPointD> &points, double gap,
                                                         int closed) {
  const size_t n = points.size();
  if (n < 2) return points;
  // Twice the signed area, whose sign tells the winding. The rectangle (0,0), (0,10), (10,10),
  // (10,0) gives -200, so the gap is negated; its first edge has the normal (-1,0) and therefore
  // moves to positive x, which is inward.
  double area = 0;
  for (size_t i = 0; i < n; ++i) {
    const UCPointD &a = points[i], &b = points[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
  }
  const double side = closed && area < 0 ? -gap : gap;
  const size_t edges = closed ? n : n - 1;
  // Each side moved along its normal: a point on it and its direction.
  std::vector<UCPointD> from(edges), dir(edges);
  for (size_t i = 0; i < edges; ++i) {
    const UCPointD &a = points[i], &b = points[(i + 1) % n];
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    const double nx = len > 0 ? -dy / len : 0, ny = len > 0 ? dx / len : 0;
    from[i] = UCPointD(a.x + nx * side, a.y + ny * side);
    dir[i] = UCPointD(dx, dy);
  }
  std::vector<UCPointD> inner(n);
  for (size_t i = 0; i < n; ++i) {
    const bool first = !closed && i == 0, last = !closed && i == n - 1;
    // An open line has one edge fewer than vertices, so its last vertex borrows the last edge and
    // its first has no previous one. In a closed outline the edge before vertex 0 is the last
    // edge.
    const size_t cur = last ? edges - 1 : i, prev = first ? 0 : (i + edges - 1) % edges;
    const UCPointD p = points[i];
    // The corner on the moved side through this vertex, where the previous moved side meets it.
    const UCPointD onCur(from[cur].x + (p.x - points[cur].x), from[cur].y + (p.y - points[cur].y));
    const double cross = dir[prev].x * dir[cur].y - dir[prev].y * dir[cur].x;
    // Parallel neighbours have no single crossing point and would divide by about zero, so the
    // vertex is just moved along the normal. The ends of an open line take the same way.
    if (first || last || std::fabs(cross) < 1e-9) {
      inner[i] = onCur;
      continue;
    }
    // Solves for the step along the previous moved side at which it meets the current one. In the
    // rectangle above with gap 1, vertex 0 has from[prev] (10,1), dir[prev] (-10,0) and from[cur]
    // (1,0), so t is 0.9 and the corner is (1,1).
    const double t = ((from[cur].x - from[prev].x) * dir[cur].y - (from[cur].y - from[prev].y) * dir[cur].x) / cross;
    inner[i] = UCPointD(from[prev].x + dir[prev].x * t, from[prev].y + dir[prev].y * t);
  }
  return inner;
}

// The delta is in pixels at offsetResolution: 10 pixels at 600 become 160 units.
void QVRulerFunction::OffsetRuler(const UCPoint &delta, double offsetResolution) {
  if (offsetResolution <= 0) return;
  const double k = 9600 / offsetResolution;
  // Without panels the flag stays as it is, so a section kept in another form is still written
  // back.
  if (!m_panels.empty()) m_ownForm = 1;
  for (QVRulerPanel *p : m_panels) {
    for (int i = 0; i < p->GetVertexCount(); ++i) {
      p->GetPointDirect(i)->x += delta.x * k;
      p->GetPointDirect(i)->y += delta.y * k;
    }
  }
}

// Goes back to an empty state, in which a write gives a panel section with count 0. The
// resolution, mode, options, colours and ruler database stay.
void QVRulerFunction::DestroyRuler() {
  for (QVRulerPanel *p : m_panels) delete p;
  m_panels.clear();
  m_stored.Clear();
  m_ownForm = 0;
  SetFrameImage(nullptr);
}

// Adds the frame to the panels already there. Where both halves report an edge rectangle, the
// frame is their union; where only one does, it is that one.
void QVRulerFunction::CreateBaseFrame(QVPageDocument *page, int index) {
  const QVPageInfo *info = page ? page->GetPageInfo() : nullptr;
  if (!info) return;
  const double base = info->GetBaseResolution();
  int leftOn = 0, rightOn = 0;
  UCRect left, right;
  // The frame's index 0, 1, 2 is passed on as 2, 0, 1.
  info->GetEdgePos(100, index == 1 ? 0 : index == 2 ? 1 : 2, leftOn, left, rightOn, right);
  UCRect r;
  if (leftOn && !left.IsRectEmpty()) r = left;
  if (rightOn && !right.IsRectEmpty()) {
    if (r.IsRectEmpty()) {
      r = right;
    } else {
      r.left = std::min(r.left, right.left);
      r.top = std::min(r.top, right.top);
      r.right = std::max(r.right, right.right);
      r.bottom = std::max(r.bottom, right.bottom);
    }
  }
  if (r.IsRectEmpty()) r = UCRect(0, 0, info->GetWidthAsPixel(), info->GetHeightAsPixel());
  const double k = 9600 / base;
  std::vector<UCPointD> points{{r.left * k, r.top * k},
                               {r.left * k, r.bottom * k},
                               {r.right * k, r.bottom * k},
                               {r.right * k, r.top * k}};
  const QVMain *main = QVMain::GetMain();
  const double width = (main ? main->m_frameLineWidth : UCLength(1, 2)).GetAsPixelD(9600);
  AddRulerObject2(new QVRulerPanel(std::move(points), 1, width));
}

void QVRulerFunction::DrawObject(QVPageView *view, QVBitmap *bitmap, QVRulerPanel *panel, int opacity,
                                 uint32_t flags) const {
  if (!view || !bitmap || !panel || panel->GetVertexCount() < 2) return;
  const QVPageDocument *page = view->GetPageDocument();
  // Without page information the ruler's own resolution is used, then 600, so that the scale is
  // never taken from a missing page.
  const double base = page && page->GetPageInfo() ? page->GetPageInfo()->GetBaseResolution()
                                                    : (m_rulerResolution > 0 ? m_rulerResolution : 600);
  const double k = base / 9600;
  // Opacity replaces the top byte of the stored colour: 128 gives 0x80 there, and the mask below
  // keeps only the low 24 bits of the colour.
  const uint32_t alpha = static_cast<uint32_t>(std::clamp(opacity, 0, 255)) << 24;
  const uint32_t colour = alpha | (((flags & 0x01) ? m_drawColors[2] : m_drawColors[0]) & 0xFFFFFFu);
  const int n = panel->GetVertexCount();
  const int edges = panel->IsClosed() ? n : n - 1;
  for (int i = 0; i < edges; ++i) {
    const UCPointD *a = panel->GetPointDirect(i), *b = panel->GetPointDirect((i + 1) % n);
    const UCPoint va = qvPageToView(view, static_cast<int>(a->x * k), static_cast<int>(a->y * k));
    const UCPoint vb = qvPageToView(view, static_cast<int>(b->x * k), static_cast<int>(b->y * k));
    bitmap->DrawSegment(va.x, va.y, vb.x, vb.y, 1, colour, 1);
  }
}

// Everything is parsed into locals and the members change only at the end, so an exception on the
// way leaves the old panels and section in place.
void QVRulerFunction::ReadRulerSection(UCArchive &ar, double baseResolution) {
  QVStoredSection stored;
  stored.Read(ar);
  std::vector<QVRulerPanel *> panels;
  int own = 0;
  const std::vector<uint8_t> &bytes = stored.GetBytes();
  // Fewer than 4 bytes can't hold a tag; such a section is just kept.
  if (bytes.size() >= 4) {
    UCArchiveMem mem(UCARCHIVE_LOAD, 0);
    DWORD error = 0;
    ULHANDLE h = ulAlloc(bytes.size(), 0, &error);
    if (!h) ucThrowError(8, static_cast<unsigned>(-1));
    std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t *>(h));
    mem.Attach(h, static_cast<uint32_t>(bytes.size()));
    // Has to come before the tag is read, as the tag is compared as a number in the section's byte
    // order.
    mem.SetEndianMode(stored.GetEndian());
    uint32_t tag = 0;
    mem >> tag;
    if (tag == kPanelTag) {
      own = 1;
      // Works from the current position at each call, so the checks measure what remains after the
      // fields already read.
      auto left = [&] { return static_cast<uint32_t>(bytes.size()) - mem.GetPosition(); };
      try {
        qvReadStoredForm([&] {
          int32_t count = 0;
          mem >> count;
          // A panel takes at least 28 bytes, a vertex 16.
          if (count < 0 || static_cast<uint64_t>(count) * 28 > left()) ucThrowError(UC_ERR_FILE_FORMAT);
          for (int32_t i = 0; i < count; ++i) {
            int32_t closed = 0, doubleLine = 0, n = 0;
            double width = 0, ditch = 0;
            mem >> closed >> doubleLine >> width >> ditch >> n;
            // Checked before the vertices are allocated, so a damaged count can't ask for more
            // than the section holds. The product is 64-bit because 0x10000000 vertices of 16
            // bytes would wrap to 0 in 32 bits.
            if (n < 0 || static_cast<uint64_t>(n) * 16 > left() || !Plausible(width) || !Plausible(ditch))
              ucThrowError(UC_ERR_FILE_FORMAT);
            std::vector<UCPointD> points(static_cast<size_t>(n));
            for (UCPointD &p : points) {
              mem >> p.x >> p.y;
              if (!Plausible(p.x) || !Plausible(p.y)) ucThrowError(UC_ERR_FILE_FORMAT);
            }
            panels.push_back(new QVRulerPanel(std::move(points), closed, width, doubleLine, ditch));
          }
        });
      } catch (...) {
        // These panels are not in m_panels yet, so nothing else would free them.
        for (QVRulerPanel *p : panels) delete p;
        throw;
      }
    }
  }
  for (QVRulerPanel *p : m_panels) delete p;
  m_panels = std::move(panels);
  m_ownForm = own;
  m_stored = std::move(stored);
  // Once read as panels, the list is the only source for writing and the bytes would be a stale
  // second copy.
  if (own) m_stored.Clear();
  if (baseResolution > 0) m_rulerResolution = baseResolution;
}

// The field order must match ReadRulerSection. A panel takes 28 bytes and 16 per vertex, so a
// closed rectangle takes 92 after the 8 bytes of tag and count.
void QVRulerFunction::WriteRulerSection(UCArchive &ar) const {
  if (!m_ownForm && !m_stored.GetBytes().empty()) {
    m_stored.Write(ar);
    return;
  }
  ar.BeginSection();
  ar << kPanelTag << static_cast<int32_t>(m_panels.size());
  for (const QVRulerPanel *p : m_panels) {
    ar << int32_t{p->IsClosed()} << int32_t{p->IsDoubleLine()} << p->GetLineWidth() << p->GetLineDitch()
       << static_cast<int32_t>(p->GetVertexCount());
    for (int i = 0; i < p->GetVertexCount(); ++i) {
      const UCPointD *v = const_cast<QVRulerPanel *>(p)->GetPointDirect(i);
      ar << v->x << v->y;
    }
  }
  ar.EndSection();
}

void QVRulerFunction::CopyRulerState(const QVRulerFunction &src) {
  m_rulerResolution = src.m_rulerResolution;
  m_stored = src.m_stored;
  // With this flag copied as 1, the write uses this object's own panels, so the caller has to
  // bring clones of them over as well.
  m_ownForm = src.m_ownForm;
}

// Counts closed panels of fewer than three vertices too, which IsInsideClosedRuler passes over.
int QVRulerFunction::GetCloseRulerCount() const {
  return static_cast<int>(std::count_if(m_panels.begin(), m_panels.end(),
                                        [](const QVRulerPanel *p) { return p->IsClosed() != 0; }));
}

int QVRulerFunction::IsInsideClosedRuler(const UCPointD &point) const {
  for (QVRulerPanel *panel : m_panels) {
    const int n = panel->GetVertexCount();
    if (!panel->IsClosed() || n < 3) continue;
    // Starts afresh for each panel, so a point where two panels overlap still counts as inside.
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
      const UCPointD &a = *panel->GetPointDirect(i);
      const UCPointD &b = *panel->GetPointDirect(j);
      // Counts the edges crossed to the right of the point. Comparing both ends with the same >
      // counts a shared vertex once and skips horizontal edges, which also keeps b.y - a.y from
      // being zero. In a square from 0 to 10, the point (5,5) crosses only the edge at x 10 and is
      // inside.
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

int QVRulerFunction::AddRulerObject(QVRulerObject *ruler) {
  // A null pointer fails the cast as well and gives 0.
  auto *panel = dynamic_cast<QVRulerPanel *>(ruler);
  if (!panel) return 0;
  AddRulerObject2(panel);
  return 1;
}
