/*
 * Keeps the ruler objects of a layer: it owns them, copies them, records their selection and
 * frames their archive records. Cubic rulers, kind 10, hold control points and selection flags in
 * a table of their own beside the base vertices, so the selection methods branch on the kind. That
 * table may be shorter than the vertex count and grows when an entry is asked for to be changed.
 * Selections draw on one counter, which goes up only while counting is on.
 */
#include "core/layers/qvrulerdatabase.h"

#include <algorithm>
#include <memory>

#include "common/archive/ucarchive.h"

// The cubic table is replaced only when the source is cubic too; otherwise the present one stays.
void QVRulerCubicBezier::CopyMembers(const QVRulerObject &src) {
  if (&src == this) return;
  QVRulerObject::CopyMembers(src);
  if (const auto *cubic = dynamic_cast<const QVRulerCubicBezier *>(&src)) m_cubic = cubic->m_cubic;
}

// Rotates the cubic table in step with the base vertices. Any start is folded into range: with 4
// vertices, -1 becomes 3 and entry 3 moves to index 0.
void QVRulerCubicBezier::ShiftVertexIndex(int start) {
  QVRulerObject::ShiftVertexIndex(start);
  const int n = GetVertexCount();
  if (n == 0) return;
  if (static_cast<int>(m_cubic.size()) < n) m_cubic.resize(static_cast<size_t>(n));
  start = ((start % n) + n) % n;
  std::rotate(m_cubic.begin(), m_cubic.begin() + start, m_cubic.begin() + n);
}

QVRulerCubicBezier::VERTEX &QVRulerCubicBezier::GetVertex(int v) {
  if (v >= static_cast<int>(m_cubic.size())) m_cubic.resize(static_cast<size_t>(v) + 1);
  return m_cubic[static_cast<size_t>(v)];
}

// Answers by value and never grows the table; an index outside it yields a default entry, which
// reads as unselected.
QVRulerCubicBezier::VERTEX QVRulerCubicBezier::GetVertex(int v) const {
  return v >= 0 && v < static_cast<int>(m_cubic.size()) ? m_cubic[static_cast<size_t>(v)] : VERTEX();
}

void QVRuler::DrawObject(QVPageView *view, QVBitmap *bitmap, QVRulerObject *ruler, uint32_t alpha, uint32_t flags,
                         uint32_t mode) {
  if (!ruler || !ruler->IsVisible()) return;
  _RULERRENDERINFO info;
  info.alpha = std::min<uint32_t>(alpha, 255);
  info.selectedColor = m_selectColor;
  info.selectedLineColor = m_selectLineColor;
  info.lockedColor = m_lockedColor;
  info.normalColor = m_color;
  info.mode = mode;
  info.flags = flags;
  ruler->DrawThisObject(view, this, bitmap, info);
}

// Ownership passes at the call, so the object is deleted even when storing it fails, and the
// caller must not free it.
void QVRulerDataBase::AddObject(QVRulerObject *object) {
  try {
    m_objects.push_back(object);
  } catch (...) {
    delete object;
    throw;
  }
  object->SetOwner(this);
}

void QVRulerDataBase::DeleteObject(int i) {
  if (i < 0 || i >= GetObjectCount()) return;
  delete m_objects[static_cast<size_t>(i)];
  m_objects.erase(m_objects.begin() + i);
}

void QVRulerDataBase::DeleteAll() {
  for (QVRulerObject *o : m_objects) delete o;
  m_objects.clear();
}

// Clones are gathered first, so an exception leaves the present objects untouched. Group ids are
// set by hand on each clone.
void QVRulerDataBase::Overwrite(const QVRulerDataBase &source) {
  if (&source == this) return;
  std::vector<QVRulerObject *> copies;
  copies.reserve(source.m_objects.size());
  try {
    for (const QVRulerObject *o : source.m_objects)
      if (QVRulerObject *copy = o->Clone()) {
        copy->SetGroupID(o->GetGroupID());
        copies.push_back(copy);
      }
  } catch (...) {
    for (QVRulerObject *o : copies) delete o;
    throw;
  }
  DeleteAll();
  m_objects = std::move(copies);
  for (QVRulerObject *o : m_objects) o->SetOwner(this);
  // Numbers already given out stay used, so that the order of later selections holds.
  m_counter = std::max(m_counter, source.m_counter);
}

void QVRulerDataBase::SelectVertex(QVRulerObject *ruler, int index, int value) {
  if (!ruler || index < 0 || index >= ruler->GetVertexCount() || ruler->IsBoundHandleSelected()) return;
  if (ruler->GetType() == 10) {
    auto &v = static_cast<QVRulerCubicBezier *>(ruler)->GetVertex(index);
    v.flag = value ? v.flag | 1u : v.flag & ~1u;
  } else {
    ruler->VertexRecord(index).vertexSelected = value;
  }
  if (value) Advance();
}

// A line stores the counter's value before it advances: at 1 the line gets 1 and the next one 2.
// With counting off, lines share a number. Zero means unselected.
void QVRulerDataBase::SelectLine(QVRulerObject *ruler, int index, int flag) {
  if (!ruler || index < 0 || index >= ruler->GetVertexCount() || ruler->IsBoundHandleSelected()) return;
  // The last vertex of an open ruler starts no line.
  if (!ruler->IsClosed() && index == ruler->GetVertexCount() - 1) return;
  if (ruler->GetType() == 10) {
    auto &v = static_cast<QVRulerCubicBezier *>(ruler)->GetVertex(index);
    v.flag = flag ? v.flag | 2u : v.flag & ~2u;
  } else {
    ruler->VertexRecord(index).lineSelectID = flag ? m_counter : 0;
  }
  if (flag) Advance();
}

void QVRulerDataBase::SelectBoundHandle(QVRulerObject *ruler, int index, int value) {
  if (!ruler || !ruler->IsBoundHandle() || index < 0 || index > 3) return;
  // Read before the write, so only the first selected handle clears the vertices and advances the
  // counter.
  const int before = ruler->IsBoundHandleSelected();
  ruler->GetBoundHandle()[index].vertexSelected = value;
  if (!value || before) return;
  // Handles and vertices are never selected together.
  for (int i = 0; i < ruler->GetVertexCount(); ++i) {
    if (ruler->GetType() == 10) {
      static_cast<QVRulerCubicBezier *>(ruler)->GetVertex(i).flag &= ~3u;
    } else {
      RULERVERTEX &v = ruler->VertexRecord(i);
      v.vertexSelected = 0;
      v.lineSelectID = 0;
    }
  }
  Advance();
}

// The inner section holds kind and group id, the outer one also the object's own data;
// ReadRulerObject must follow the same order.
void QVRulerDataBase::WriteRulerObject(UCArchive &ar, const QVRulerObject &ruler) {
  ar.BeginSection();
  ar.BeginSection();
  ar << static_cast<uint32_t>(ruler.GetType()) << int32_t{ruler.GetGroupID()};
  ar.EndSection();
  ruler.Write(ar);
  ar.EndSection();
}

QVRulerObject *QVRulerDataBase::ReadRulerObject(UCArchive &ar) {
  ar.BeginSection();
  ar.BeginSection();
  uint32_t kind = 0;
  ar >> kind;
  // The unsigned comparison rejects large values before the cast to int, and the smart pointer
  // frees the object if Read throws.
  std::unique_ptr<QVRulerObject> object(kind <= 10 ? QVRuler::CreateRulerObject(static_cast<int>(kind)) : nullptr);
  if (!object) {
    ar.EndSection();
    ar.EndSection();
    return nullptr;
  }
  int32_t group = -1;
  ar >> group;
  ar.EndSection();
  object->Read(ar);
  object->SetGroupID(group);
  ar.EndSection();
  return object.release();
}
