// Crossings of segments with each other and with rectangles, and nearest points.
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/vector/qvlinesegment.h"
#include "core/vector/qvmath.h"

namespace {

using CROSS_POINT = QVLineSegment::CROSS_POINT;
using Wide = __int128;  // products of two 33-bit coordinate differences

UCPoint FloorPoint(const UCPointD &p) {
  return UCPoint(static_cast<int32_t>(std::floor(p.x)), static_cast<int32_t>(std::floor(p.y)));
}

int Sign(Wide v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Scaled by four with wrap-around rather than overflow.
UCPoint Times4(const UCPoint &p) {
  return UCPoint(static_cast<int32_t>(static_cast<uint32_t>(p.x) * 4u), static_cast<int32_t>(static_cast<uint32_t>(p.y) * 4u));
}

// A piece of a Bezier segment during the crossing search.
struct TEMPSHORTCURVE {
  QVBezier piece;
  float t0;
  float t1;
  UCRect box;
  int linear;
};

// Owns the pieces: every one is released when the search ends, also on an exception.
class PieceList {
 public:
  PieceList() = default;
  PieceList(const PieceList &) = delete;
  PieceList &operator=(const PieceList &) = delete;
  ~PieceList() {
    for (int i = 0; i < m_items.GetSize(); ++i) delete m_items[i];
  }
  int GetSize() const { return m_items.GetSize(); }
  TEMPSHORTCURVE *operator[](int i) { return m_items[i]; }
  void Push(const QVBezier &piece, float t0, float t1, int forceLinear) {
    std::unique_ptr<TEMPSHORTCURVE> p(new TEMPSHORTCURVE{piece, t0, t1, piece.GetRect(), 0});
    p->linear = forceLinear ? 1 : piece.IsLinear();
    m_items.Add(p.get());
    p.release();
  }
  // Takes the item out of the list; the caller owns it.
  TEMPSHORTCURVE *Take(int i) {
    TEMPSHORTCURVE *p = m_items[i];
    m_items.RemoveAt(i);
    return p;
  }
  void PushHalves(const TEMPSHORTCURVE &f) {
    QVBezier a, b;
    f.piece.Divide(0.5f, a, b);
    const float m = (f.t0 + f.t1) * 0.5f;
    Push(a, f.t0, m, 0);
    Push(b, m, f.t1, 0);
  }
  // The monotone split: pieces that turn neither in x nor in y.
  void PushMonotone(const QVBezier &curve) {
    QVBezier parts[2];
    float spans[2];
    int count = 1;
    float p = 0;
    if (curve.FindPeakX(p)) {
      curve.Divide(p, parts[0], parts[1]);
      spans[0] = p;
      spans[1] = 1 - p;
      count = 2;
    } else {
      parts[0] = curve;
      spans[0] = 1;
    }
    float s = 0;
    for (int i = 0; i < count; ++i) {
      float c = 0;
      if (parts[i].FindPeakY(c)) {
        QVBezier a, b;
        parts[i].Divide(c, a, b);
        Push(a, s, s + c * spans[i], 0);
        Push(b, s + c * spans[i], s + spans[i], 0);
      } else {
        Push(parts[i], s, s + spans[i], 0);
      }
      s += spans[i];
    }
  }

 private:
  UCTArray<TEMPSHORTCURVE *> m_items;
};

}  // namespace

// --- straight segments -------------------------------------------------------------------------

int QVLinearLine::IsCross(const QVLinearLine &o) const {
  const UCRect a = GetRect(), b = o.GetRect();
  if (!a.IsIntersectRect(&b)) return 0;
  const Wide x0 = m_start.x, y0 = m_start.y, x1 = m_end.x, y1 = m_end.y;
  const Wide ox0 = o.m_start.x, oy0 = o.m_start.y, ox1 = o.m_end.x, oy1 = o.m_end.y;
  if (x0 == x1) {
    if ((ox0 - x0) * (ox1 - x0) > 0) return 0;
  } else {
    const int s1 = Sign((x0 - x1) * (oy0 - y0) - (y0 - y1) * (ox0 - x0));
    const int s2 = Sign((x0 - x1) * (oy1 - y0) - (y0 - y1) * (ox1 - x0));
    if (s1 != 0 && s1 == s2) return 0;
  }
  if (ox0 == ox1) return (x0 - ox0) * (x1 - ox0) <= 0 ? 1 : 0;
  const int r1 = Sign((ox0 - ox1) * (y0 - oy0) - (oy0 - oy1) * (x0 - ox0));
  const int r2 = Sign((ox0 - ox1) * (y1 - oy0) - (oy0 - oy1) * (x1 - ox0));
  return (r1 != 0 && r1 == r2) ? 0 : 1;
}

int QVLinearLine::CrossOfLines(const QVLinearLine &o, UCPointD pts[2]) const {
  const double x0 = m_start.x, y0 = m_start.y, x1 = m_end.x, y1 = m_end.y;
  const double ox0 = o.m_start.x, oy0 = o.m_start.y, ox1 = o.m_end.x, oy1 = o.m_end.y;
  const bool vertical = x0 == x1, otherVertical = ox0 == ox1;
  double x, y;
  if (!vertical && !otherVertical) {
    const double m = (y0 - y1) / (x0 - x1), n = (oy0 - oy1) / (ox0 - ox1);
    if (n - m == 0) return (oy0 - n * ox0 == y0 - m * x0) ? CalcCrossEdgeSameLine(o, pts) : 0;
    x = ((y0 - m * x0) - (oy0 - n * ox0)) / (n - m);
    y = (y0 - m * x0) + m * x;
  } else if (!vertical) {
    const double m = (y0 - y1) / (x0 - x1);
    x = ox0;
    y = (ox0 - x0) * m + y0;
  } else if (otherVertical) {
    return x0 == ox0 ? CalcCrossEdgeSameLine(o, pts) : 0;
  } else {
    const double n = (oy0 - oy1) / (ox0 - ox1);
    x = x0;
    y = (x0 - ox0) * n + oy0;
  }
  pts[0] = UCPointD(x, y);
  return 1;
}

int QVLinearLine::CalcCrossPoint(const QVLinearLine &o, UCPointD pts[2], int check) const {
  if (!IsValid() || !o.IsValid()) return 0;
  if (check && !IsCross(o)) return 0;
  return CrossOfLines(o, pts);
}

int QVLinearLine::CalcCrossEdgeSameLine(const QVLinearLine &o, UCPointD pts[2]) const {
  const UCRect a = GetRect(), b = o.GetRect();
  int count = 0;
  auto put = [&](const UCPoint &p) {
    if (count < 2) pts[count++] = UCPointD(p.x, p.y);
  };
  if (b.PtInRect(m_start)) put(m_start);
  if (b.PtInRect(m_end)) put(m_end);
  if (a.PtInRect(o.m_start) && o.m_start != m_start && o.m_start != m_end) put(o.m_start);
  if (a.PtInRect(o.m_end) && o.m_end != m_start && o.m_end != m_end) put(o.m_end);
  return count;
}

int QVLinearLine::FindCrossPoints(const QVLineSegment *other, UCTArray<CROSS_POINT> &out, int precise) const {
  if (other->GetKind() != 0) {
    if (!other->FindCrossPoints(this, out, precise)) return 0;
    for (int i = 0; i < out.GetSize(); ++i) std::swap(out[i].t, out[i].otherT);
    return 1;
  }
  const QVLinearLine &o = static_cast<const QVLinearLine &>(*other);
  if (!IsValid() || !o.IsValid() || !IsCross(o)) return 0;
  UCPointD pts[2];
  const int n = CrossOfLines(o, pts);
  for (int i = 0; i < n; ++i) {
    CROSS_POINT rec{FloorPoint(pts[i]), 0, 0};
    if (!CalcParamT(pts[i], rec.t) || !o.CalcParamT(pts[i], rec.otherT)) return 0;
    out.Add(rec);
  }
  return n > 0 ? 1 : 0;
}

int QVLinearLine::CrossWithRect(const UCRect &r, UCPoint pts[2]) const {
  const UCRect box = GetRect();
  if (!IsValid() || !box.IsIntersectRect(&r)) return 0;
  int count = 0;
  auto put = [&](int x, int y) {
    if (count < 2) pts[count++] = UCPoint(x, y);
  };
  const int x0 = m_start.x, y0 = m_start.y;
  if (y0 == m_end.y) {
    if (box.left <= r.left && r.left < box.right) put(r.left, y0);
    if (box.left <= r.right && r.right < box.right) put(r.right, y0);
    return count;
  }
  if (x0 == m_end.x) {
    if (box.top <= r.top && r.top < box.bottom) put(x0, r.top);
    if (box.top <= r.bottom && r.bottom < box.bottom) put(x0, r.bottom);
    return count;
  }
  const double m = (static_cast<double>(y0) - m_end.y) / (static_cast<double>(x0) - m_end.x);
  auto atX = [&](int x) {
    const double y = m * (x - static_cast<double>(x0)) + y0;
    if (r.top <= y && y <= r.bottom) put(x, static_cast<int>(std::floor(y)));
  };
  auto atY = [&](int y) {
    const double x = (y - static_cast<double>(y0)) / m + x0;
    if ((r.left < x && x < r.right) || ((x == r.left || x == r.right) && count == 0))
      put(static_cast<int>(std::floor(x)), y);
  };
  if (box.left < r.left) atX(r.left);
  if (r.right < box.right) atX(r.right);
  if (box.top < r.top) atY(r.top);
  if (r.bottom < box.bottom) atY(r.bottom);
  return count;
}

int QVLinearLine::CrossWithRect(const UCRect &r, UCTArray<CROSS_POINT> &out) const {
  UCPoint pts[2];
  const int n = CrossWithRect(r, pts);
  if (n == 0) return 0;
  CROSS_POINT a{pts[0], 0, 0};
  CalcParamT(pts[0], a.t);
  if (n == 1) {
    out.Add(a);
    return 1;
  }
  CROSS_POINT b{pts[1], 0, 0};
  CalcParamT(pts[1], b.t);
  if (a.t < b.t) {
    out.Add(a);
    out.Add(b);
  } else {
    out.Add(b);
    out.Add(a);
  }
  return 2;
}

UCPoint QVLinearLine::CalcNearestPoint(const UCPoint &p, float *t) const {
  float local = 0;
  float &u = t ? *t : local;
  const int a = InnerProduct(QVLinearLine(m_start, p));
  if (a <= 0) {
    u = 0;
    return m_start;
  }
  const int b = SquareLength();
  if (a == 2147483647 || b == 2147483647) {
    const double dx = static_cast<double>(m_end.x) - m_start.x, dy = static_cast<double>(m_end.y) - m_start.y;
    const double dot = dx * (static_cast<double>(p.x) - m_start.x) + dy * (static_cast<double>(p.y) - m_start.y);
    const double l2 = dx * dx + dy * dy;
    if (dot > l2) {
      u = 1;
      return m_end;
    }
    u = static_cast<float>(dot / l2);
    return GetPoint(u);
  }
  if (a >= b) {
    u = 1;
    return m_end;
  }
  u = static_cast<float>(a) / static_cast<float>(b);
  return GetPoint(u);
}

// --- Bezier segments ---------------------------------------------------------------------------

int QVBezier::FindCrossPoints(const QVLineSegment *other, UCTArray<CROSS_POINT> &out, int precise) const {
  if (precise) {
    const QVBezier big(Times4(m_start), Times4(m_control), Times4(m_end));
    int r;
    if (other->GetKind() != 0) {
      const QVBezier &o = static_cast<const QVBezier &>(*other);
      const QVBezier obig(Times4(o.GetStart()), Times4(o.GetControl()), Times4(o.GetEnd()));
      r = big.FindCrossPoints(&obig, out, 0);
    } else {
      const QVLinearLine obig(Times4(other->GetStart()), Times4(other->GetEnd()));
      r = big.FindCrossPoints(&obig, out, 0);
    }
    for (int i = 0; i < out.GetSize(); ++i) {
      out[i].point.x >>= 2;
      out[i].point.y >>= 2;
    }
    return r;
  }

  PieceList a, b;
  a.PushMonotone(*this);
  if (other->GetKind() != 0) {
    b.PushMonotone(static_cast<const QVBezier &>(*other));
  } else {
    const UCPoint s = other->GetStart(), e = other->GetEnd();
    b.Push(QVBezier(s, UCPoint((s.x + e.x) >> 1, (s.y + e.y) >> 1), e), 0, 1, 1);
  }

  int result = 0;
  // Halving ends in straight pieces within a few dozen levels; the bound only guards odd input.
  for (int guard = 0; a.GetSize() > 0 && guard < 200000; ++guard) {
    std::unique_ptr<TEMPSHORTCURVE> f(a.Take(a.GetSize() - 1));
    bool splitF = false, splitDone = false;
    for (int i = 0; i < b.GetSize(); ++i) {
      TEMPSHORTCURVE *g = b[i];
      if (!f->box.IsIntersectRect(&g->box)) continue;
      if (f->linear && g->linear) {
        const QVLinearLine cf = f->piece.MakeLinearLine(), cg = g->piece.MakeLinearLine();
        UCPointD pts[2];
        const int c = cf.CalcCrossPoint(cg, pts, 1);
        for (int k = 0; k < c; ++k) {
          float u, w;
          if (!cf.CalcParamT(pts[k], u) || !cg.CalcParamT(pts[k], w)) continue;
          CROSS_POINT rec{FloorPoint(pts[k]), 0, 0};
          if (!CalcParamT(pts[k], rec.t)) rec.t = f->t0 + u * (f->t1 - f->t0);
          if (!other->CalcParamT(pts[k], rec.otherT)) rec.otherT = g->t0 + w * (g->t1 - g->t0);
          out.Add(rec);
          result = 1;
        }
        continue;
      }
      if (!f->linear) splitF = true;
      if (!g->linear) {
        std::unique_ptr<TEMPSHORTCURVE> gone(b.Take(i));
        b.PushHalves(*gone);
        splitDone = true;
        break;
      }
    }
    if (splitF) {
      a.PushHalves(*f);
    } else if (splitDone) {
      a.Push(f->piece, f->t0, f->t1, f->linear);
    }
  }
  return result;
}

int QVBezier::CrossWithRect(const UCRect &r, UCTArray<CROSS_POINT> &out) const {
  const UCRect box = GetRect();
  if (m_start == m_end || !box.IsIntersectRect(&r)) return 0;
  auto atX = [&](int x) {
    float t[2];
    const int n = CalcParamTFromX(x, t, 0);
    for (int i = 0; i < n; ++i) {
      const UCPoint q = GetPoint(t[i]);
      if (r.top <= q.y && q.y <= r.bottom) out.Add(CROSS_POINT{UCPoint(x, q.y), t[i], 0});
    }
  };
  auto atY = [&](int y) {
    float t[2];
    const int n = CalcParamTFromY(y, t, 0);
    for (int i = 0; i < n; ++i) {
      const UCPoint q = GetPoint(t[i]);
      if (r.left < q.x && q.x < r.right) out.Add(CROSS_POINT{UCPoint(q.x, y), t[i], 0});
    }
  };
  if (r.left >= box.left) atX(r.left);
  if (r.right < box.right) atX(r.right);
  if (r.top >= box.top) atY(r.top);
  if (r.bottom < box.bottom) atY(r.bottom);
  // Selection sort by t; among equal t the later record comes first.
  const int n = out.GetSize();
  for (int i = 0; i + 1 < n; ++i) {
    int best = i;
    for (int j = i + 1; j < n; ++j)
      if (out[j].t <= out[best].t) best = j;
    if (best != i) std::swap(out[i], out[best]);
  }
  return n;
}

UCPoint QVBezier::CalcNearestPoint(const UCPoint &p, float *t) const {
  float local = 0;
  float &u = t ? *t : local;
  if (QVLinearLine(m_start, m_control).InnerProduct(QVLinearLine(m_start, p)) <= 0) {
    u = 0;
    return m_start;
  }
  if (QVLinearLine(m_end, m_control).InnerProduct(QVLinearLine(m_end, p)) <= 0) {
    u = 1;
    return m_end;
  }
  const int n = std::max(2, static_cast<int>(CalcLengthFast() * 0.015625));
  const double step = 1.0 / n;
  auto sample = [&](int i) {
    if (i == 0) return UCPointD(m_start.x, m_start.y);
    if (i == n) return UCPointD(m_end.x, m_end.y);
    return GetPointD(static_cast<float>(i * step));
  };
  // The samples are walked twice rather than stored: long curves would need a large buffer.
  int k = 0;
  double bestSquare = 0;
  for (int i = 0; i <= n; ++i) {
    const UCPointD q = sample(i);
    const double d = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y);
    if (i == 0 || d < bestSquare) {
      bestSquare = d;
      k = i;
    }
  }
  auto truncated = [](const UCPointD &q) { return UCPoint(static_cast<int32_t>(q.x), static_cast<int32_t>(q.y)); };
  UCPoint best = m_start;
  int bestDist = 2147483647;
  if (k < n) {
    float v = 0;
    best = QVLinearLine(truncated(sample(k)), truncated(sample(k + 1))).CalcNearestPoint(p, &v);
    bestDist = QVMATH::PointSquareDist(best, p);
    u = static_cast<float>(std::min(1.0, k * step + step * v));
  }
  if (k > 0) {
    float v = 0;
    const UCPoint q = QVLinearLine(truncated(sample(k - 1)), truncated(sample(k))).CalcNearestPoint(p, &v);
    if (QVMATH::PointSquareDist(q, p) < bestDist) {
      best = q;
      u = static_cast<float>(std::min(1.0, (k - 1) * step + step * v));
    }
  }
  return best;
}

float QVLineSegment::CalcParamTSurely(const UCPoint &p) const {
  float t = 0;
  if (!CalcParamT(p, t)) CalcNearestPoint(p, &t);
  return t;
}
