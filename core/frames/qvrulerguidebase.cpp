/*
 * Implements the shared part of special rulers, plus two older rulers defined by their vertices.
 * Special rulers answer keyed, by-kind and polygon-crossing queries from one list, m_drawLines,
 * which this code reads but does not fill. Their centre is copied and stored along with the base
 * object's data. The older rulers keep no points of their own and work directly on the base vertex
 * list.
 */
#include "core/frames/qvrulerguidebase.h"

#include "common/archive/ucarchive.h"
#include "common/geometry/ulgeometry.h"

QVRulerSpecialObject::QVRulerSpecialObject(RulerObjectType type) : QVRulerObject(type) {
  m_tail = 0;
  // Special rulers start without snapping.
  m_snapThis = 0;
}

void QVRulerSpecialObject::CopyMembers(const QVRulerObject &src) {
  if (&src == this) return;
  QVRulerObject::CopyMembers(src);
  // A source that is not a special ruler still passes on its base members; the centre here then
  // stays as it was.
  if (const auto *special = dynamic_cast<const QVRulerSpecialObject *>(&src)) {
    m_centre = special->m_centre;
    m_centreAux = special->m_centreAux;
  }
}

void QVRulerSpecialObject::Write(UCArchive &ar) const {
  QVRulerObject::Write(ar);
  ar.BeginSection();
  // Read must take these values in the same order; the centre's own aux is left out.
  ar << m_centre.point.x << m_centre.point.y << m_centre.selected << m_centreAux;
  ar.EndSection();
}

void QVRulerSpecialObject::Read(UCArchive &ar) {
  QVRulerObject::Read(ar);
  ar.BeginSection();
  // Starting from the current centre keeps its unstored aux, and assigning only after EndSection
  // leaves the member unchanged if reading throws.
  _THROUGHPOINTINFO centre = m_centre;
  int32_t aux = 0;
  ar >> centre.point.x >> centre.point.y >> centre.selected >> aux;
  ar.EndSection();
  m_centre = centre;
  m_centreAux = aux;
}

int QVRulerSpecialObject::GetDrawLine(int key1, int key2, UCPointD &start, UCPointD &end) const {
  for (const _DRAWLINEINFO &l : m_drawLines)
    if (l.kind == 0 && l.key1 == key1 && l.key2 == key2) {
      start = l.start;
      end = l.end;
      return 1;
    }
  return 0;
}

int QVRulerSpecialObject::GetDrawLine(int key2, UCPointD &start, UCPointD &end) const {
  for (const _DRAWLINEINFO &l : m_drawLines)
    if (l.kind == 0 && l.key2 == key2) {
      start = l.start;
      end = l.end;
      return 1;
    }
  return 0;
}

void QVRulerSpecialObject::GetDrawLine(UCPointD *starts, UCPointD *ends) const {
  // Unlike the keyed lookups, this takes lines of every kind, in list order.
  for (size_t i = 0; i < m_drawLines.size(); ++i) {
    starts[i] = m_drawLines[i].start;
    ends[i] = m_drawLines[i].end;
  }
}

int QVRulerSpecialObject::FirstOfKind(int kind, UCPointD &start, UCPointD &end) const {
  for (const _DRAWLINEINFO &l : m_drawLines)
    if (l.kind == kind) {
      start = l.start;
      end = l.end;
      return 1;
    }
  return 0;
}

int QVRulerSpecialObject::GetDrawLineHorz(UCPointD &start, UCPointD &end) const { return FirstOfKind(2, start, end); }

int QVRulerSpecialObject::GetDrawLineVert(UCPointD &start, UCPointD &end) const { return FirstOfKind(1, start, end); }

int QVRulerSpecialObject::CheckHitDrawLine(int count, const UCPoint *points) const {
  if (count < 1 || !points) return 0;
  // The index is looked up as key2 among kind 0 lines, so such a line is found only if its key2
  // lies between 0 and the count minus 1.
  for (int i = 0; i < GetDrawLineCount(); ++i) {
    UCPointD a, b;
    if (!GetDrawLine(i, a, b)) a = b = UCPointD(0, 0);
    for (int k = 0; k < count; ++k) {
      // The modulo closes the polygon: with 4 points, k = 3 pairs point 3 with point 0.
      const UCPoint &p = points[k], &q = points[(k + 1) % count];
      double x[2];
      if (ulCrossLinePoint(a.x, a.y, b.x, b.y, p.x, p.y, q.x, q.y, x)) return 1;
    }
  }
  return 0;
}

QVRulerConcentrate::QVRulerConcentrate() : QVRulerObject(2) { AddVertex(UCPointD(0, 0)); }

void QVRulerConcentrate::CopyMembers(const QVRulerObject &src) {
  // The self check must precede the clear, or copying a ruler onto itself would erase its
  // vertices.
  if (&src == this) return;
  Vertices().clear();
  QVRulerObject::CopyMembers(src);
}

void QVRulerConcentrate::SetConcentratePoint(const UCPointD &p) {
  if (GetVertexCount() > 0) VertexRecord(0).point = p;
}

QVRulerParallel::QVRulerParallel() : QVRulerObject(3) {
  AddVertex(UCPointD(0, 0));
  AddVertex(UCPointD(1, 0));
}

void QVRulerParallel::CopyMembers(const QVRulerObject &src) {
  if (&src == this) return;
  Vertices().clear();
  QVRulerObject::CopyMembers(src);
}

void QVRulerParallel::GetParallelPoint(UCPointD &first, UCPointD &second) const {
  first = GetPoint(0);
  second = GetPoint(1);
}

void QVRulerParallel::SetParallelPoint(const UCPointD &first, const UCPointD &second) {
  // A missing vertex is skipped, not added, so the setter never changes the vertex count.
  if (GetVertexCount() > 0) VertexRecord(0).point = first;
  if (GetVertexCount() > 1) VertexRecord(1).point = second;
}
