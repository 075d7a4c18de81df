/*
 * Rebuilds the first object of a layer as a balloon outline in two stages: a ring of points along
 * a base shape, then a decoration of each point or edge of that ring. ArrangeRuler drives this: it
 * stores the settings, measures the box of the present objects, runs both stages and moves the
 * result back to the old centre. Irregularity is looked up by index in a stored random table,
 * which makes a rebuild repeatable. Clones taken by Initialize serve both to restore the layer and
 * as templates for rays, so it has to run before the ray patterns are used.
 */
#include "core/frames/qvrulerarranger.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "common/archive/ucarchive.h"
#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "common/geometry/ulgeometry.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerfunction.h"
#include "platform/ulw/ulmath.h"
#include "platform/ulw/ulrand.h"
#include "platform/win/winuser.h"

namespace {

// The last ellipse measured: its half axes and perimeter.
struct EllipseMeasure {
  double a = -1, b = -1, perimeter = 0;
};
EllipseMeasure g_ellipse;

// Measures only when a half axis differs by 1e-8 or more from the last call. The axes are compared
// in order, so 100 by 50 followed by 50 by 100 is measured twice.
double Perimeter(double a, double b) {
  if (std::fabs(a - g_ellipse.a) >= 1e-8 || std::fabs(b - g_ellipse.b) >= 1e-8) {
    g_ellipse.a = a;
    g_ellipse.b = b;
    g_ellipse.perimeter = ulGetEllipseLength(a, b);
  }
  return g_ellipse.perimeter;
}

UCPointD Mid(const UCPointD &a, const UCPointD &b) { return UCPointD((a.x + b.x) / 2, (a.y + b.y) / 2); }

UCPointD Lerp(const UCPointD &a, const UCPointD &b, double t) {
  return UCPointD(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
}

double Length(const UCPointD &a, const UCPointD &b) { return std::hypot(b.x - a.x, b.y - a.y); }

UCPointD Centre(const UCRectD &r) { return UCPointD((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

}  // namespace

QVRulerArrangeData::QVRulerArrangeData() { RefreshRandTable(); }

void QVRulerArrangeData::RefreshRandTable() {
  ulSRand(static_cast<uint32_t>(timeGetTime()));
  // The remainder bounds the values at 32767, the range that Signed and HeightFactor divide by;
  // the three have to change together.
  for (double &v : randomTable) v = ulRand() % 32768;
}

// Copy construction, assignment and the last step of ReadSelf all go through here. A new setting
// has to be added to this list as well as to the reading and writing, or copies and loaded data
// lose it.
void QVRulerArrangeData::CopyMembers(const QVRulerArrangeData &src) {
  if (&src == this) return;
  baseShape = src.baseShape;
  pattern = src.pattern;
  height = src.height;
  heightRandom = src.heightRandom;
  density = src.density;
  spacingRandom = src.spacingRandom;
  cornerDivisor = src.cornerDivisor;
  straight = src.straight;
  std::memcpy(randomTable, src.randomTable, sizeof randomTable);
}

void QVRulerArrangeData::WriteSelf(UCArchive &ar) const {
  ar.BeginSection();
  ar << baseShape << pattern << height << heightRandom << density << spacingRandom << cornerDivisor << straight;
  ar.BeginSection();
  // The number of entries goes before the values, so a reader with another table size can tell how
  // many there are.
  ar << static_cast<int32_t>(kTableSize);
  for (double v : randomTable) ar << v;
  ar.EndSection();
  ar.EndSection();
}

void QVRulerArrangeData::ReadSelf(UCArchive &ar) {
  // Reading goes into a copy that is taken over only at the end, so an error raised midway leaves
  // this object unchanged. Starting from the present values also means that a table shorter than
  // ours keeps our remaining entries.
  QVRulerArrangeData read(*this);
  ar.BeginSection();
  ar >> read.baseShape >> read.pattern >> read.height >> read.heightRandom >> read.density >> read.spacingRandom >>
      read.cornerDivisor >> read.straight;
  ar.BeginSection();
  int32_t count = 0;
  ar >> count;
  // Each entry takes 8 bytes, so 1024 entries need 8192 bytes left in the section. The product is
  // formed in 64 bits because in 32 bits a count of 0x20000000 would wrap to 0 and pass.
  if (count < 0 || static_cast<uint64_t>(count) * 8 > ar.GetRemainingSectionSize()) ucThrowError(UC_ERR_FILE_FORMAT);
  // A longer table than ours keeps its first values; the rest of the section is skipped.
  for (int i = 0; i < std::min<int32_t>(count, kTableSize); ++i) ar >> read.randomTable[i];
  ar.EndSection();
  ar.EndSection();
  CopyMembers(read);
}

QVRulerArranger::~QVRulerArranger() { BackupRulerDelete(); }

void QVRulerArranger::ResetEllipseMeasure() { g_ellipse = EllipseMeasure(); }

// The owner is stored even when it has no ruler. A second call adds behind the earlier clones, so
// index 0, the template for rays, stays the one from the first call until BackupRulerDelete.
void QVRulerArranger::Initialize(QVRulerFunction *owner) {
  m_owner = owner;
  if (!owner || !owner->GetRuler()) return;
  for (int i = 0; i < owner->GetRulerCount(); ++i)
    if (QVRulerObject *copy = owner->GetRulerObject(i)->Clone()) m_backups.Add(copy);
}

void QVRulerArranger::BackupRulerDelete() {
  for (int i = m_backups.GetSize() - 1; i >= 0; --i) delete m_backups[i];
  // Dropping the pointers keeps a later call, or the destructor, from deleting the clones twice.
  m_backups.SetSize(0);
}

// Replaces only the objects; m_data keeps the last settings. Arranging again with the same
// settings therefore needs a nonzero force, or ArrangeRuler sees no difference and leaves the
// restored objects alone. With no backups nothing is put back.
void QVRulerArranger::BackupRulerReject() {
  if (!m_owner || !m_owner->GetRuler()) return;
  // Runs from the back so that a deletion does not shift the indices still to come.
  for (int i = m_owner->GetRulerCount() - 1; i >= 0; --i) m_owner->DeleteRulerObject(m_owner->GetRulerObject(i));
  QVRulerDataBase *db = m_owner->GetRuler()->GetDataBase();
  for (int i = 0; i < m_backups.GetSize(); ++i) {
    QVRulerObject *copy = m_backups[i]->Clone();
    if (!copy) continue;
    if (i + 1 < m_backups.GetSize()) {
      db->AddObject(copy);
      m_owner->CalcRulerExtent();
    } else {
      m_owner->AddRulerObject(copy);
    }
  }
  m_owner->RefreshRulerImage();
}

// Redraws once per arrangement: m_applied blocks repeated calls until ArrangeRuler resets it to 0.
// Only a force of exactly 1 gets past the block.
int QVRulerArranger::ApplyArrange(int force) {
  if (!m_owner || (m_applied && force != 1)) return 0;
  m_owner->RefreshRulerImage();
  m_applied = 1;
  return 1;
}

// Only the settings and their random table are stored; the backups and the applied state are not.
void QVRulerArranger::WriteSelf(UCArchive &ar) const {
  ar.BeginSection();
  m_data.WriteSelf(ar);
  ar.EndSection();
}

void QVRulerArranger::ReadSelf(UCArchive &ar) {
  ar.BeginSection();
  m_data.ReadSelf(ar);
  ar.EndSection();
}

// Maps a table value to -1 to 1: 0 gives -1 and 32767 gives 1. The double remainder makes negative
// indices usable, since -1 % 1024 is -1 in C++; here it becomes 1023.
double QVRulerArranger::Signed(int i) const {
  return (m_data.randomTable[((i % 1024) + 1024) % 1024] - 16383.5) / 16383.5;
}

// The result is zero or negative, so it can only shorten a length multiplied by 1 + q. With
// heightRandom 15, a table value of 32767 gives -0.5, half the length.
double QVRulerArranger::HeightFactor(int i) const {
  return -(m_data.randomTable[((i % 1024) + 1024) % 1024] / 32767) * m_data.heightRandom / 30;
}

// The order matters: input is rejected before anything is stored, the old box is measured before
// the target is emptied, and the settings are in m_data before CreateBasePattern reads them.
int QVRulerArranger::ArrangeRuler(int force, int baseShape, int pattern, int straight, double height,
                                  double heightRandom, double density, double spacingRandom, double cornerDivisor,
                                  int refresh) {
  if (!m_owner || !m_owner->GetRuler()) return 0;
  // No base shape to build, or rays with no template to draw them from: the outline stays.
  if (baseShape < 0 || baseShape > 3) return 0;
  if ((pattern == 5 || pattern == 6) && m_backups.GetSize() == 0) return 0;
  // The plain pattern ignores the density and uses 30, which gives (30 + 1) * 4 = 124 points.
  const double used = pattern == 0 ? 30 : density;
  double count;
  // The rounded rectangle is tested first, so its count does not depend on the pattern. For the
  // other shapes a density of 5 gives 44 points for spikes, 96 for rays and 24 for the rest.
  if (baseShape == 3) count = (used + 1) * 4;
  else if (pattern == 2 || pattern == 3) count = (2 * used + 1) * 4;
  else if (pattern == 5 || pattern == 6) count = (used + 1) * 16;
  else count = (used + 1) * 4;
  // A density no outline can have points for.
  if (!(count >= 1 && count <= 1e6)) return 0;
  QVRulerDataBase *db = m_owner->GetRuler()->GetDataBase();
  // Comes before the comparison of settings, so an empty database gets its object even if the call
  // then ends as unchanged.
  if (db->GetObjectCount() == 0) {
    QVRulerObject *made = QVRuler::CreateRulerObject(1);
    m_owner->AddRulerObject(made);
  }
  QVRulerObject *target = db->GetObjectA(0);
  const QVRulerArrangeData &d = m_data;
  auto same = [](double a, double b) { return std::fabs(a - b) < 1e-8; };
  // Only a force of 0 allows this shortcut; any other value rebuilds with the same settings, for
  // example after a new random table.
  if (force == 0 && baseShape == d.baseShape && pattern == d.pattern && straight == d.straight &&
      same(height, d.height) && same(heightRandom, d.heightRandom) && same(density, d.density) &&
      same(spacingRandom, d.spacingRandom) && same(cornerDivisor, d.cornerDivisor))
    return 0;
  // Taken while the old vertices still exist; the final shift needs the old centre.
  UCRect oldExtent;
  m_owner->GetExtentRectExcludeTail(oldExtent);
  m_data.baseShape = baseShape;
  m_data.pattern = pattern;
  m_data.straight = straight;
  m_data.height = height;
  m_data.heightRandom = heightRandom;
  m_data.density = density;
  m_data.spacingRandom = spacingRandom;
  m_data.cornerDivisor = cornerDivisor;
  // The outline is about to change, so ApplyArrange may redraw again.
  m_applied = 0;

  bool any = false;
  for (int i = 0; i < m_owner->GetRulerCount(); ++i) {
    if (m_owner->GetRulerObject(i)->IsTail()) continue;
    const UCRect e = m_owner->GetRulerExtent(i);
    const UCRectD r(e.left, e.top, e.right, e.bottom);
    // The first rectangle replaces m_rect, otherwise the box of an earlier call would be merged
    // into this one.
    if (!any) m_rect = r;
    m_rect.left = std::min(m_rect.left, r.left);
    m_rect.top = std::min(m_rect.top, r.top);
    m_rect.right = std::max(m_rect.right, r.right);
    m_rect.bottom = std::max(m_rect.bottom, r.bottom);
    any = true;
  }
  if (!any) m_rect = UCRectD();
  m_rectWidth = m_rect.right - m_rect.left;
  m_rectHeight = m_rect.bottom - m_rect.top;

  // From here on the old outline is gone; m_rect is all that remains of its size and place.
  target->ClearAllVertices();
  target->SetDrawMode(0);
  // Removes the other objects, including rays of an earlier arrangement, but keeps tails and index
  // 0, which is the target.
  for (int i = m_owner->GetRulerCount() - 1; i >= 1; --i)
    if (!m_owner->GetRulerObject(i)->IsTail()) m_owner->DeleteRulerObject(m_owner->GetRulerObject(i));

  std::unique_ptr<QVRulerObject> base(CreateBasePattern(static_cast<int>(count), spacingRandom));
  std::unique_ptr<QVRulerObject> regular;
  // An evenly spaced twin, requested with the vertex count the irregular ring really got, so that
  // edges can be compared index by index. The count may still come out differently, and
  // ArrangeRulerMain then does without it.
  if (base && spacingRandom > 0) regular.reset(CreateBasePattern(base->GetVertexCount(), 0));
  if (base) {
    if (pattern == 0) {
      target->CopyMembers(*base);
    } else {
      // Has to be set before the call, because ArrangeRulerMain changes the draw mode to 2 when it
      // makes rays.
      target->SetDrawMode(3);
      ArrangeRulerMain(target, base.get(), regular.get());
      target->SetType(straight == 1 ? 0 : 1);
    }
  }
  target->UpdateBoundingBox();
  base.reset();
  regular.reset();

  UCRect newExtent;
  m_owner->GetExtentRectExcludeTail(newExtent);
  // Both extents are in page pixels.
  const UCPoint from = oldExtent.CenterPoint(), to = newExtent.CenterPoint();
  // Decoration can grow the outline unevenly. If the centre moved from (300, 200) to (310, 195),
  // the layer is shifted by (-10, 5).
  m_owner->OffsetOffset(UCPoint(from.x - to.x, from.y - to.y), m_owner->GetRuler()->GetPageResolution());
  // With another value the image stays as it was, and the caller can redraw later through
  // ApplyArrange.
  if (refresh == 1) m_owner->RefreshRulerImage();
  return 1;
}

// Shape, pattern and box come from the members, so ArrangeRuler has to set them first. The spacing
// randomness is an argument instead, which lets the caller ask for an even ring without touching
// the settings.
QVRulerObject *QVRulerArranger::CreateBasePattern(int count, double r) {
  if (!m_owner || !m_owner->GetRuler() || m_owner->GetRulerCount() == 0) return nullptr;
  const int shape = m_data.baseShape;
  if (shape < 0 || shape > 3) return nullptr;
  if (m_data.pattern == 0) r = 0;
  // Cloning the first object carries its other attributes over; only the vertices are replaced.
  std::unique_ptr<QVRulerObject> clone(m_owner->GetRulerObject(0)->Clone());
  if (!clone) return nullptr;
  clone->ClearAllVertices();
  const double cx = (m_rect.left + m_rect.right) / 2, cy = (m_rect.top + m_rect.bottom) / 2;
  double a = m_rectWidth / 2, b = m_rectHeight / 2;
  const double W = m_rectWidth, H = m_rectHeight;
  // At least one point, since N is a divisor below.
  const int N = std::max(count, 1);
  if (shape == 0) {
    clone->SetDrawMode(3);
    return clone.release();
  }
  if (shape == 1) {
    // A box without width or height has no ellipse to offer, so the size comes from the first
    // backup while the centre stays that of m_rect.
    if ((std::fabs(a) < 1e-8 || std::fabs(b) < 1e-8) && m_backups.GetSize() > 0) {
      const UCRectD &box = m_backups[0]->GetBoundingBox();
      a = (box.right - box.left) / 2;
      b = (box.bottom - box.top) / 2;
    }
    // Angle 0 is the top of the ellipse and 90 its right end, so the walk runs from the top over
    // the right side.
    auto at = [&](double deg) {
      const double t = deg * M_PI / 180;
      return UCPointD(cx + a * std::sin(t), cy - b * std::cos(t));
    };
    const double P = Perimeter(a, b);
    // Step sizes in degrees. For N = 36 the points are 10 degrees apart on average, the walk
    // starts with steps of 1 degree and refines down to 0.001.
    const double first = (360.0 / N) / 10, last = (360.0 / N) / 10000;
    UCPointD cur = at(0);
    double theta = 0, run = 0;
    clone->AddVertex(cur);
    bool full = false;
    // Without randomness exactly N points; with it as many as fit before the walk comes round.
    for (int i = 1; !full && (r > 0 ? i < 4 * N + 4 : i < N); ++i) {
      // Targets are distances from the start, not from the previous point, so one point's
      // deviation does not push the later ones along. With P = 360, N = 36 and r = 15, point i
      // aims at 10 * i, up to 5 either way. The walk never goes backwards: a target already passed
      // repeats the current point.
      const double target = i * P / N + (r > 0 ? Signed(i) * P / (3.0 * N) * r / 10 : 0);
      double step = first;
      for (;;) {
        const UCPointD next = at(theta + step);
        const double chord = Length(cur, next);
        if (run + chord <= target) {
          theta += step;
          run += chord;
          cur = next;
          if (r > 0 && theta >= 360) {
            full = true;
            break;
          }
          continue;
        }
        // A step that would overshoot is divided by ten until the finest is reached. The small
        // tolerance keeps rounding in the repeated division from dropping that last refinement.
        if (step / 10 >= last * (1 - 1e-9)) {
          step /= 10;
          continue;
        }
        break;
      }
      if (!full) clone->AddVertex(cur);
    }
    clone->SetType(1);
    clone->SetClosed(1);
    clone->SetDrawMode(3);
    clone->UpdateBoundingBox();
    return clone.release();
  }
  const double left = m_rect.left, top = m_rect.top, right = m_rect.right, bottom = m_rect.bottom;
  if (shape == 2) {
    const int N0 = N;
    const int n = N % 2 ? N + 1 : N;
    // Spreads an even number of points over the perimeter. For 200 by 100 and N = 12 the spacing
    // is 300 / 6 = 50, with nx = 4 and ny = 2.
    const double s = (W + H) / (n / 2);
    const int nx = ulDouble2Int(W / s), ny = n / 2 - nx;
    if (r <= 0) {
      // The first point lies one step from the left top corner and the last returns to that
      // corner. ArrangeRulerMain relies on the last vertex being there when it sizes its clip box.
      double x = left, y = top;
      for (int k = 0; k < nx; ++k) clone->AddVertex(UCPointD(x += s, y));
      for (int k = 0; k < ny; ++k) clone->AddVertex(UCPointD(x, y += s));
      for (int k = 0; k < nx; ++k) clone->AddVertex(UCPointD(x -= s, y));
      for (int k = 0; k < ny; ++k) clone->AddVertex(UCPointD(x, y -= s));
    } else {
      int k = 0;
      // Never less than a hundredth of the spacing, so that every edge is walked to its end.
      auto step = [&](int entry) {
        // With the same 200 by 100, N = 12 and r = 15, the deviation is at most 300 / 36 * 15 /
        // 30, about 4.2 around the spacing of 50.
        return std::max(s * 0.01, s + Signed(entry) * (W + H) / (3.0 * N0) * r / 30);
      };
      // Each edge stops short of its corner and the corner is then added exactly, so the number of
      // vertices depends on the random values.
      for (double x = left + step(k++); x < right; x += step(k++)) clone->AddVertex(UCPointD(x, top));
      clone->AddVertex(UCPointD(right, top));
      for (double y = top + step(k++); y < bottom; y += step(k++)) clone->AddVertex(UCPointD(right, y));
      clone->AddVertex(UCPointD(right, bottom));
      for (double x = right - step(k++); x > left; x -= step(k++)) clone->AddVertex(UCPointD(x, bottom));
      clone->AddVertex(UCPointD(left, bottom));
      const double up = step(k);
      for (double y = bottom - up; y > top; y -= up) clone->AddVertex(UCPointD(left, y));
      clone->AddVertex(UCPointD(left, top));
    }
  } else {
    const double m = std::min(W, H), M = std::max(W, H);
    // u is the length of one corner arc, and rho the radius whose quarter circle has that length.
    // A shorter side of 100 with divisor 4 gives u = 25 and rho of about 15.9.
    const double u = m / m_data.cornerDivisor, rho = 4 * u / (2 * M_PI);
    // The count sets the points per corner, not the total; the sides then use the same spacing.
    // For 200 by 100 and N = 24 there are 6 per corner, 40 on each long side and 16 on each short
    // one, 136 in all. The spacing randomness is not used here.
    const int n = std::max(1, N / 4);
    const double s = u / n;
    // Large corners can leave a side no straight part; the length is then negative and the count
    // is held at 0.
    const int longCount = std::max(0, ulDouble2Int((M - 2 * rho) / s));
    const int shortCount = std::max(0, ulDouble2Int((m - 2 * rho) / s));
    const int across = W >= H ? longCount : shortCount, down = W >= H ? shortCount : longCount;
    auto quarter = [&](const UCPointD &c, int turn) {
      // Starts at 1 because the side before it has already led up to the start of the arc. Turn 0
      // covers the right top corner, and each further turn adds 90 degrees.
      for (int k = 1; k <= n; ++k) {
        const double phi = (90.0 * k / n + 90.0 * turn) * M_PI / 180;
        clone->AddVertex(UCPointD(c.x + rho * std::sin(phi), c.y - rho * std::cos(phi)));
      }
    };
    for (int k = 1; k <= across; ++k) clone->AddVertex(UCPointD(left + rho + k * s, top));
    quarter(UCPointD(right - rho, top + rho), 0);
    for (int k = 1; k <= down; ++k) clone->AddVertex(UCPointD(right, top + rho + k * s));
    quarter(UCPointD(right - rho, bottom - rho), 1);
    for (int k = 1; k <= across; ++k) clone->AddVertex(UCPointD(right - rho - k * s, bottom));
    quarter(UCPointD(left + rho, bottom - rho), 2);
    for (int k = 1; k <= down; ++k) clone->AddVertex(UCPointD(left, bottom - rho - k * s));
    quarter(UCPointD(left + rho, top + rho), 3);
  }
  clone->SetClosed(1);
  clone->SetType(0);
  clone->UpdateBoundingBox();
  // Whole numbers of steps rarely fit the box. A box of 200 by 100 at the origin with N = 10 has
  // spacing 60 and becomes 180 by 120, with its centre at (90, 60) instead of (100, 50), so the
  // ring is shifted by (10, -10).
  const UCPointD c = Centre(clone->GetBoundingBox());
  const UCPointD shift(cx - c.x, cy - c.y);
  for (int i = 0; i < clone->GetVertexCount(); ++i) *clone->GetPointDirect(i) += shift;
  // The vertices were moved through direct pointers, so the bounding box has to be computed again.
  clone->UpdateBoundingBox();
  clone->SetDrawMode(3);
  return clone.release();
}

void QVRulerArranger::ArrangeRulerMain(QVRulerObject *target, const QVRulerObject *base,
                                       const QVRulerObject *regular) {
  const int n = base->GetVertexCount();
  // Also protects the remainders by n below from a division by zero.
  if (n == 0) return;
  const UCRectD &box = base->GetBoundingBox();
  const UCPointD C = Centre(box);
  const double hw = (box.right - box.left) / 2, hh = (box.bottom - box.top) / 2;
  const double R = std::max(hw, hh);
  // A shape without extent pushes nothing anywhere.
  const double fx = R > 0 ? hw / R : 0, fy = R > 0 ? hh / R : 0;
  // A height of 30 equals the longer side of the box: with R = 100, height 15 gives an amplitude
  // of 100.
  const double amplitude = 2 * R * m_data.height / 30;
  const int pattern = m_data.pattern, shape = m_data.baseShape;
  auto P = [&](int i) { return base->GetPoint(((i % n) + n) % n); };
  auto dir = [&](const UCPointD &p) { return std::atan2(p.y - C.y, p.x - C.x); };
  auto push = [&](const UCPointD &from, double theta, double length) {
    return UCPointD(from.x + std::cos(theta) * length * fx, from.y + std::sin(theta) * length * fy);
  };
  // Spikes of short edges shrink with the edge, measured against the regular shape.
  auto scaled = [&](int i, int j) {
    // Edges can only be compared when both rings have the same number of vertices; otherwise the
    // full amplitude is used. At amplitude 100, an edge of 6 where the even ring has 10 gets 60,
    // while a longer one stays at 100.
    if (!(m_data.spacingRandom > 0 && regular && regular->GetVertexCount() == n)) return amplitude;
    const double d = Length(P(i), P(j));
    const double d0 = Length(regular->GetPoint(((i % n) + n) % n), regular->GetPoint(((j % n) + n) % n));
    return d0 > d && d0 > 0 ? amplitude * d / d0 : amplitude;
  };
  const bool clip = (shape == 2 || shape == 3) && (pattern >= 1 && pattern <= 3);
  UCRectD clipBox;
  if (clip) {
    const UCPointD V = P(n - 1);
    const UCPointD S = push(V, dir(V), amplitude);
    // The box grows on each side by the push of the last vertex, at the left top. For a 200 by 100
    // rectangle at the origin and amplitude 100 that is about 89.4 across and 22.4 down, which
    // keeps the decorated outline rectangular.
    clipBox = UCRectD(box.left - (V.x - S.x), box.top - (V.y - S.y), box.right + (V.x - S.x), box.bottom + (V.y - S.y));
  }
  auto clipped = [&](const UCPointD &from, const UCPointD &p, const UCPointD &V, double q) {
    // A point on the box or inside it stays where it is.
    if (!clip || (p.x >= clipBox.left && p.x <= clipBox.right && p.y >= clipBox.top && p.y <= clipBox.bottom))
      return p;
    const UCPointD corners[4] = {{clipBox.left, clipBox.top}, {clipBox.right, clipBox.top},
                                 {clipBox.right, clipBox.bottom}, {clipBox.left, clipBox.bottom}};
    for (int e = 0; e < 4; ++e) {
      const UCPointD &a = corners[e], &b = corners[(e + 1) % 4];
      double x[2];
      if (ulCrossLinePoint(from.x, from.y, p.x, p.y, a.x, a.y, b.x, b.y, x))
        return UCPointD(x[0] + q * (x[0] - V.x), x[1] + q * (x[1] - V.y));
    }
    return p;
  };
  auto last = [&]() { return target->GetPoint(target->GetVertexCount() - 1); };
  // Raw pointers owned by this function until they are handed over below. They are collected first
  // because the last one is added in a different way.
  std::vector<QVRulerObject *> rays;
  for (int i = 0; i < n; ++i) {
    const UCPointD V = P(i), Vn = P(i + 1), Vp = P(i - 1);
    const double q = HeightFactor(i);
    switch (pattern) {
      case 1: {
        // Each base vertex is replaced by one point pushed away from the centre, so the ring keeps
        // its number of vertices.
        const double L = amplitude * (1 + q);
        target->AddVertex(clipped(V, push(V, dir(V), L), V, q));
        break;
      }
      case 2:
      case 3: {
        // The spike stands over the middle of the edge from V to the next vertex, and its foot at
        // Vn is added by the next round.
        const UCPointD M = Mid(V, Vn);
        const double L = scaled(i, i + 1) * (1 + q);
        const UCPointD tip = clipped(C, push(M, dir(M), L), V, q);
        target->AddVertex(V);
        if (pattern == 3) {
          // The shoulders lie halfway up and closer in than straight flanks would. With feet at
          // (-10, 0) and (10, 0) and the tip at (0, -40), they are (-2.5, -20) and (2.5, -20),
          // where straight flanks would pass at -5 and 5.
          const UCPointD q1 = Mid(tip, V), q2 = Mid(tip, Vn);
          target->AddVertex(Lerp(q1, q2, 0.25));
          target->AddVertex(tip);
          target->AddVertex(tip);
          target->AddVertex(Lerp(q1, q2, 0.75));
        } else {
          target->AddVertex(tip);
          target->AddVertex(tip);
        }
        break;
      }
      case 4: {
        auto normal = [](const UCPointD &a, const UCPointD &b) {
          // The direction is measured on coordinates cut to whole units, in steps of 4096 to a
          // full turn; the added 90 degrees turn it into a normal.
          const int steps = ulRotCalcInteger(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x),
                                             static_cast<int>(b.y));
          const double phi = (steps * 360.0 / 4096 + 90) * M_PI / 180;
          return UCPointD(std::cos(phi), -std::sin(phi));
        };
        const UCPointD in = normal(Vp, V), out = normal(V, Vn);
        // Index i - 1 names the edge before V. From the second vertex on, this is the value the
        // previous round used for l2, so both ends of that edge are raised equally.
        const double l1 = scaled(i - 1, i) * (1 + HeightFactor(i - 1));
        const double l2 = scaled(i, i + 1) * (1 + HeightFactor(i == n - 1 ? 0 : i));
        const UCPointD e1(V.x + l1 * in.x * fx, V.y + l1 * in.y * fy);
        const UCPointD e2(V.x + l2 * out.x * fx, V.y + l2 * out.y * fy);
        if (target->GetVertexCount() == 0) {
          target->AddVertex(e1);
        } else {
          const UCPointD z = last();
          // The last point is the raised end left by the previous vertex. It and e1 are replaced
          // by the points a quarter and three quarters of the way between them: (0, -20) and (40,
          // -20) become (10, -20) and (30, -20).
          target->SetPoint(target->GetVertexCount() - 1, Lerp(z, e1, 0.25));
          target->AddVertex(Lerp(z, e1, 0.75));
        }
        target->AddVertex(V);
        target->AddVertex(V);
        if (i < n - 1) {
          target->AddVertex(e2);
        } else {
          // The closing edge is finished here: point 0 still holds the raised end from the first
          // round and becomes the three-quarter point, while the quarter point is added at the
          // end. The ring thus has four vertices per base vertex.
          const UCPointD f = target->GetPoint(0);
          target->SetPoint(0, Lerp(e2, f, 0.75));
          target->AddVertex(Lerp(e2, f, 0.25));
        }
        break;
      }
      case 5:
      case 6: {
        // For rays the target keeps the plain base outline, and each ray becomes a separate open
        // object of two points starting at V.
        target->AddVertex(V);
        if (m_backups.GetSize() == 0) break;
        std::unique_ptr<QVRulerObject> ray(m_backups[0]->Clone());
        if (!ray) break;
        ray->ClearAllVertices();
        const double L = amplitude * (1 + q);
        UCPointD end;
        if (pattern == 6) {
          // The length grows with the distance from the centre: on a 200 by 100 ellipse the ray at
          // the right end gets L and the one at the top L / 2.
          end = R > 0 ? UCPointD(V.x + L * (V.x - C.x) / R, V.y + L * (V.y - C.y) / R) : V;
        } else {
          const double t = dir(V);
          // Here the length follows the direction instead: on a circle it is L / 2 along the axes
          // and about 0.71 * L on the diagonals.
          const double k = R > 0 ? (std::fabs(std::sin(t)) * hh + std::fabs(std::cos(t)) * hw) / (2 * R) : 0;
          end = UCPointD(V.x + L * k * std::cos(t), V.y + L * k * std::sin(t));
        }
        ray->AddVertex(V);
        ray->AddVertex(end);
        ray->SetClosed(0);
        ray->SetType(0);
        ray->SetDrawMode(1);
        ray->SetDrawDivision(0);
        ray->SetIn(0);
        ray->SetOut(1);
        ray->SetInLength(UCLength(50, 2, 9600));
        ray->SetOutLength(UCLength(50, 2, 9600));
        rays.push_back(ray.release());
        break;
      }
      default:
        break;
    }
  }
  // Patterns without rays end here and keep the draw mode the caller set.
  if (rays.empty()) return;
  QVRulerDataBase *db = m_owner->GetRuler()->GetDataBase();
  // All but the last ray go straight into the database with the extent recalculated after each;
  // the last goes through the owner, as in BackupRulerReject.
  for (size_t k = 0; k + 1 < rays.size(); ++k) {
    db->AddObject(rays[k]);
    m_owner->CalcRulerExtent();
  }
  m_owner->AddRulerObject(rays.back());
  target->SetDrawMode(2);
}
