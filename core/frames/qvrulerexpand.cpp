// Expanding panels: pushing sides of a frame out to the page edges, on the panel's own page of a spread.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "common/geometry/ulgeometry.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/frames/qvrulerfunction.h"

namespace {
struct PageHalf {
  int half = 0;
  double w = 0, h = 0;  // ruler units
  double left = 0, right = 0;
  UCPointD Corner(int k) const {
    switch (k & 3) {
      case 0: return UCPointD(left, 0);
      case 1: return UCPointD(right, 0);
      case 2: return UCPointD(right, h);
      default: return UCPointD(left, h);
    }
  }
};

PageHalf HalfOf(QVPageDocument *page, QVRulerObject *frame) {
  PageHalf p;
  p.w = page->GetWidth().GetAsPixel(9600);
  p.h = page->GetHeight().GetAsPixel(9600);
  const QVPageInfo *info = page->GetPageInfo();
  if (info->GetStructure() != 1 && info->GetTombowMergeSwitch() != 1) {
    frame->UpdateBoundingBox();
    const UCRectD box = frame->GetBoundingBox();
    const UCRectD leftPage(0, 0, p.w * 0.5, p.h);
    const bool a = leftPage.PtInRect(UCPointD(box.left, box.top));
    const bool b = leftPage.PtInRect(UCPointD(box.right, box.bottom));
    p.half = a && b ? 1 : (!a && !b ? 2 : 0);
  }
  p.left = p.half == 2 ? p.w * 0.5 : 0;
  p.right = p.half == 1 ? p.w * 0.5 : p.w;
  return p;
}

bool OnEdge(const PageHalf &p, const UCPointD &c, int edge) {
  const UCPointD a = p.Corner(edge), b = p.Corner(edge + 1);
  const bool vertical = edge == 1 || edge == 3;
  const double x1 = vertical ? c.x - 10 : c.x, y1 = vertical ? c.y : c.y - 10;
  const double x2 = vertical ? c.x + 10 : c.x, y2 = vertical ? c.y : c.y + 10;
  double out[2];
  return ulCrossLinePoint(x1, y1, x2, y2, a.x, a.y, b.x, b.y, out) != 0;
}

// The corners from the end of the first crossing's edge up to the edge the second lies on; false when
// four corners pass without it.
bool CornerWalk(const PageHalf &p, int fromEdge, const UCPointD &to, std::vector<UCPointD> &out) {
  for (int i = 0; i < 4; ++i) {
    const int c = (fromEdge + 1 + i) & 3;
    out.push_back(p.Corner(c));
    if (OnEdge(p, to, c)) return true;
  }
  return false;
}
}  // namespace

QVRulerObject *QVRulerFunction::ReplaceFrame(QVRulerObject *old, const std::vector<UCPointD> &points) {
  std::unique_ptr<QVRulerObject> made(QVRuler::CreateRulerObject(old->GetType()));
  if (!made) return nullptr;
  for (const UCPointD &p : points) made->AddVertex(p);
  made->SetClosed(1);
  made->CopyLineInfo(*old);
  const int selected = old->IsSelected();
  QVRulerObject *added = AddRulerObject(made.release());
  DeleteRulerObject(old);
  if (selected && added) {
    added->SetSelectAll(1);
    m_ruler->GetDataBase()->SelectObject(added, 1);
  }
  return added;
}

int QVRulerFunction::ExpandRuler(QVPageDocument *page, int left, int top, int right, int bottom, int parallel) {
  if (!m_ruler || !page) return 0;
  int expanded = 0;
  for (QVRulerObject *frame : ChosenFrames(page)) {
    if (IsInsidePage(page, frame, 1) != 1) continue;
    if (parallel == 1) {
      if (ExpandRulerParallel(page, frame, left, top, right, bottom)) expanded = 1;
    } else {
      ExpandRulerRightAngle(page, frame, left, top, right, bottom);
      expanded = 1;
    }
  }
  return expanded;
}

QVRulerObject *QVRulerFunction::ExpandRulerRightAngle(QVPageDocument *page, QVRulerObject *frame, int left, int top,
                                                      int right, int bottom) {
  const PageHalf half = HalfOf(page, frame);
  if (left == 1 && top == 1 && right == 1 && bottom == 1)
    return ReplaceFrame(frame, {half.Corner(0), half.Corner(1), half.Corner(2), half.Corner(3)});
  if (!frame->IsClosed()) return frame;
  const double base = page->GetBaseResolution();
  const double wp = page->GetWidth().GetAsPixel(base), hp = page->GetHeight().GetAsPixel(base);
  auto pixels = [&](QVRulerObject *f) {
    std::vector<UCPoint> v;
    for (int i = 0; i < f->GetVertexCount(); ++i) v.push_back(m_ruler->RulerToPage(f->GetPoint(i)));
    return v;
  };
  // The vertex that wins by the first key, ties broken by the second.
  auto extreme = [](const std::vector<UCPoint> &v, auto better) {
    int best = 0;
    for (int i = 1; i < static_cast<int>(v.size()); ++i)
      if (better(v[static_cast<size_t>(i)], v[static_cast<size_t>(best)])) best = i;
    return best;
  };
  auto run = [](const std::vector<UCPoint> &v, int from, int to, std::vector<UCPointD> &out) {
    const int n = static_cast<int>(v.size());
    for (int i = from;; i = (i + 1) % n) {
      out.emplace_back(v[static_cast<size_t>(i)].x, v[static_cast<size_t>(i)].y);
      if (i == to) break;
    }
  };
  auto rebuild = [&](const std::vector<UCPointD> &pagePoints) {
    std::vector<UCPointD> r;
    for (const UCPointD &p : pagePoints) r.push_back(m_ruler->PageToRuler(p));
    frame = ReplaceFrame(frame, r);
  };
  for (int side : {1, 3, 0, 2}) {  // top, bottom, left, right
    if (!frame || (side == 1 && top != 1) || (side == 3 && bottom != 1) || (side == 0 && left != 1) ||
        (side == 2 && right != 1))
      continue;
    const std::vector<UCPoint> v = pixels(frame);
    if (v.empty()) continue;
    std::vector<UCPointD> out;
    if (side == 1 || side == 3) {
      const bool low = side == 1;  // top: ties by the largest y, bottom: by the smallest
      const int l = extreme(v, [&](const UCPoint &a, const UCPoint &b) {
        return a.x < b.x || (a.x == b.x && (low ? a.y > b.y : a.y < b.y));
      });
      const int r = extreme(v, [&](const UCPoint &a, const UCPoint &b) {
        return a.x > b.x || (a.x == b.x && (low ? a.y > b.y : a.y < b.y));
      });
      if (l == r) continue;
      const double xl = v[static_cast<size_t>(l)].x, xr = v[static_cast<size_t>(r)].x;
      if (side == 1) {
        out = {UCPointD(xl, 0), UCPointD(xr, 0)};
        run(v, r, l, out);
      } else {
        run(v, l, r, out);
        out.emplace_back(xr, hp);
        out.emplace_back(xl, hp);
      }
    } else {
      const bool leftSide = side == 0;  // left: ties by the largest x, right: by the smallest
      const int t = extreme(v, [&](const UCPoint &a, const UCPoint &b) {
        return a.y < b.y || (a.y == b.y && (leftSide ? a.x > b.x : a.x < b.x));
      });
      const int b = extreme(v, [&](const UCPoint &a, const UCPoint &c) {
        return a.y > c.y || (a.y == c.y && (leftSide ? a.x > c.x : a.x < c.x));
      });
      if (t == b) continue;
      const double yt = v[static_cast<size_t>(t)].y, yb = v[static_cast<size_t>(b)].y;
      if (leftSide) {
        const double xl = half.half == 2 ? wp * 0.5 : 0;
        out.emplace_back(xl, yt);
        run(v, t, b, out);
        out.emplace_back(xl, yb);
      } else {
        const double xr = half.half == 1 ? wp * 0.5 : wp;
        run(v, b, t, out);
        out.emplace_back(xr, yt);
        out.emplace_back(xr, yb);
      }
    }
    rebuild(out);
  }
  return frame;
}

QVRulerObject *QVRulerFunction::ExpandRulerParallel(QVPageDocument *page, QVRulerObject *frame, int left, int top,
                                                    int right, int bottom) {
  if (frame->GetVertexCount() != 4 || !IsRulerConvex(frame, nullptr)) return nullptr;
  const PageHalf half = HalfOf(page, frame);
  const int l = left == 1, t = top == 1, r = right == 1, b = bottom == 1;
  const int asked = l + t + r + b;
  if (asked == 0) return nullptr;
  if (asked == 4) return ReplaceFrame(frame, {half.Corner(0), half.Corner(1), half.Corner(2), half.Corner(3)});
  if (asked == 2 && l && r) return ExpandRulerParallelFaces(page, frame, 0, 1);
  if (asked == 2 && t && b) return ExpandRulerParallelFaces(page, frame, 1, 0);
  struct Row {
    int l, t, r, b;
    int f1, m1, f2, m2;
    std::vector<int> list;
  };
  static const Row kTable[] = {
      {1, 0, 0, 0, 1, 0, 2, 3, {0, 1, 2, 3}}, {0, 1, 0, 0, 2, 1, 3, 0, {1, 2, 3, 0}},
      {0, 0, 1, 0, 3, 2, 0, 1, {2, 3, 0, 1}}, {0, 0, 0, 1, 0, 3, 1, 2, {3, 0, 1, 2}},
      {1, 1, 0, 0, 2, 1, 2, 3, {1, 2, 3}},    {0, 1, 1, 0, 3, 2, 3, 0, {2, 3, 0}},
      {1, 0, 0, 1, 1, 0, 1, 2, {0, 1, 2}},    {0, 0, 1, 1, 0, 3, 0, 1, {3, 0, 1}},
      {1, 1, 1, 0, 3, 2, 2, 3, {2, 3}},       {1, 0, 1, 1, 1, 0, 0, 1, {0, 1}},
      {0, 1, 1, 1, 0, 3, 3, 0, {3, 0}},       {1, 1, 0, 1, 2, 1, 1, 2, {1, 2}},
  };
  const Row *row = nullptr;
  for (const Row &k : kTable)
    if (k.l == l && k.t == t && k.r == r && k.b == b) row = &k;
  if (!row) return nullptr;
  UCPointD crossing[2];
  int edge[2] = {-1, -1};
  const int fixedOf[2] = {row->f1, row->f2}, movingOf[2] = {row->m1, row->m2};
  for (int g = 0; g < 2; ++g) {
    const UCPointD f = frame->GetPoint(fixedOf[g]), m = frame->GetPoint(movingOf[g]);
    for (int k = 0; k < 4 && edge[g] < 0; ++k) {
      UCPointD x;
      if (!CrossLineJudge(f, m, half.Corner(k), half.Corner(k + 1), x)) continue;
      const double d1 = std::hypot(x.x - f.x, x.y - f.y), d2 = std::hypot(x.x - m.x, x.y - m.y);
      if (d1 == d2) return nullptr;
      if (d1 > d2) {
        crossing[g] = x;
        edge[g] = k;
      }
    }
    // A guide that meets no page edge beyond its moving vertex leaves the frame as it is.
    if (edge[g] < 0) return nullptr;
  }
  std::vector<UCPointD> points;
  for (int v : row->list)
    points.push_back(v == row->m1 ? crossing[0] : v == row->m2 ? crossing[1] : frame->GetPoint(v));
  if (edge[0] != edge[1] && !CornerWalk(half, edge[1], crossing[0], points)) return nullptr;
  std::unique_ptr<QVRulerObject> probe(QVRuler::CreateRulerObject(frame->GetType()));
  for (const UCPointD &p : points) probe->AddVertex(p);
  probe->SetClosed(1);
  UCPointD meeting;
  if (IsRulerConvex(probe.get(), &meeting)) return ReplaceFrame(frame, points);
  // The guides meet before the border: a frame on their meeting point instead.
  std::vector<UCPointD> fallback;
  for (int v : row->list) {
    if (v == row->m2) continue;
    fallback.push_back(v == row->m1 ? meeting : frame->GetPoint(v));
  }
  std::unique_ptr<QVRulerObject> second(QVRuler::CreateRulerObject(frame->GetType()));
  for (const UCPointD &p : fallback) second->AddVertex(p);
  second->SetClosed(1);
  if (!IsRulerConvex(second.get(), nullptr)) return nullptr;
  return ReplaceFrame(frame, fallback);
}

QVRulerObject *QVRulerFunction::ExpandRulerParallelFaces(QVPageDocument *page, QVRulerObject *frame, int topBottom,
                                                         int) {
  const PageHalf half = HalfOf(page, frame);
  const int a1 = topBottom ? 3 : 2, b1 = topBottom ? 0 : 3, a2 = topBottom ? 1 : 0, b2 = topBottom ? 2 : 1;
  const UCPointD line[2][2] = {{frame->GetPoint(a1), frame->GetPoint(b1)}, {frame->GetPoint(a2), frame->GetPoint(b2)}};
  UCPointD back[2], front[2];
  int backEdge[2] = {-1, -1}, frontEdge[2] = {-1, -1};
  for (int g = 0; g < 2; ++g)
    for (int k = 0; k < 4; ++k) {
      UCPointD x;
      if (!CrossLineJudge(line[g][0], line[g][1], half.Corner(k), half.Corner(k + 1), x)) continue;
      const double d1 = std::hypot(x.x - line[g][0].x, x.y - line[g][0].y);
      const double d2 = std::hypot(x.x - line[g][1].x, x.y - line[g][1].y);
      if (d1 == d2) return nullptr;
      if (d1 < d2) {
        back[g] = x;
        backEdge[g] = k;
      } else {
        front[g] = x;
        frontEdge[g] = k;
      }
    }
  if (backEdge[0] < 0 || backEdge[1] < 0 || frontEdge[0] < 0 || frontEdge[1] < 0) return nullptr;
  std::vector<UCPointD> first, second;
  if (frontEdge[0] != backEdge[1] && !CornerWalk(half, frontEdge[0], back[1], first)) return nullptr;
  if (frontEdge[1] != backEdge[0] && !CornerWalk(half, frontEdge[1], back[0], second)) return nullptr;
  std::vector<UCPointD> points{front[0]};
  points.insert(points.end(), first.begin(), first.end());
  points.push_back(back[1]);
  points.push_back(front[1]);
  points.insert(points.end(), second.begin(), second.end());
  points.push_back(back[0]);
  std::unique_ptr<QVRulerObject> probe(QVRuler::CreateRulerObject(frame->GetType()));
  for (const UCPointD &p : points) probe->AddVertex(p);
  probe->SetClosed(1);
  if (!IsRulerConvex(probe.get(), nullptr)) return nullptr;
  return ReplaceFrame(frame, points);
}
