/*
 * Creates ruler objects by kind, converts between page pixels and ruler units, and keeps the owned
 * object list with its selection numbers and archive form. QVRuler holds the display settings and
 * passes copying and serialising on to its QVRulerDataBase. On loading, control runs from
 * Serialize through ReadRulerDB and ReadRulerObject to CreateRulerObject, and AddObject then takes
 * each object over. Copying clones the source's objects before the old list is cleared, so a
 * failed clone leaves the list intact. The select methods draw on one shared counter, which
 * EnumSelectedObjects relies on for its order.
 */
#include "core/frames/qvruler.h"

#include <algorithm>
#include <cassert>
#include <memory>

#include "common/archive/ucarchive.h"
#include "core/frames/qvrulercubicbezier.h"
#include "core/frames/qvrulerguidebase.h"
#include "core/frames/qvrulerguide.h"
#include "core/frames/qvrulervanish.h"
#include "platform/ulw/ulmath.h"

// The kind numbers are written to archives by WriteRulerObject, so an existing number must keep
// its class. Running out of memory gives null just as an unknown kind does.
QVRulerObject *QVRuler::CreateRulerObject(RulerObjectType type) {
  try {
    switch (static_cast<uint32_t>(type)) {
      case 0:
      // Kinds 0 and 1 share the base class, which is told the kind; the other classes are
      // constructed without it.
      case 1:
        return new QVRulerObject(type);
      case 2:
        return new QVRulerConcentrate;
      case 3:
        return new QVRulerParallel;
      case 4:
        return new QVRulerConcentrateV3;
      case 5:
        return new QVRulerParallelV3;
      case 6:
        return new QVRulerVanishV3;
      case 7:
        return new QVRulerFreeEmit;
      case 8:
        return new QVRulerCircles;
      case 9:
        return new QVRulerSymmetry;
      case 10:
        return new QVRulerCubicBezier;
      default:
        return nullptr;
    }
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

QVRuler::QVRuler() : m_dataBase(new QVRulerDataBase) {}

QVRuler::~QVRuler() { delete m_dataBase; }

UCRectD QVRuler::PageToRuler(const UCRectD &r) const {
  // At a resolution of 600 the factor is 16, so 10 page pixels become 160 ruler units.
  const double k = 9600 / m_resolution;
  return UCRectD(r.left * k, r.top * k, r.right * k, r.bottom * k);
}

UCPoint QVRuler::RulerToPage(const UCPointD &p) const {
  const UCPointD d = RulerToPageD(p);
  return UCPoint(ulDouble2Int(d.x), ulDouble2Int(d.y));
}

UCRectD QVRuler::RulerToPage(const UCRectD &r) const {
  const UCPointD a = RulerToPageD(UCPointD(r.left, r.top)), b = RulerToPageD(UCPointD(r.right, r.bottom));
  return UCRectD(a.x, a.y, b.x, b.y);
}

void QVRuler::DrawObject(QVPageView *view, QVBitmap *bitmap, QVRulerObject *object, int opacity, uint32_t extra,
                         int mode) {
  if (!object || !object->IsVisible()) return;
  _RULERRENDERINFO info;
  // An opacity of 256 or more is held at 255, so that full opacity fits in one byte.
  info.alpha = static_cast<uint32_t>(opacity >= 256 ? 255 : opacity);
  info.selectedColor = m_selectColor;
  info.selectedLineColor = m_selectLineColor;
  info.lockedColor = m_lockedColor;
  info.normalColor = m_color;
  info.mode = static_cast<uint32_t>(mode);
  info.flags = extra;
  object->DrawThisObject(view, this, bitmap, info);
}

void QVRuler::Serialize(UCArchive &ar) {
  ar.BeginSection();
  // The settings sit in an inner section of their own, so a reader can tell from the remaining
  // size whether a later field is present. The database follows in the outer section.
  ar.BeginSection();
  if (!ar.IsLoading()) {
    ar << m_color << m_selectColor << m_selectLineColor << m_lockedColor << int32_t{m_rulerMode}
       << int32_t{m_extra} << int32_t{m_fillWhite};
  } else {
    // The fill value starts at 1 and keeps it when the section ends before that field. The read
    // order must match the write order above.
    int32_t mode = 0, extra = 0, fill = 1;
    ar >> m_color >> m_selectColor >> m_selectLineColor >> m_lockedColor >> mode >> extra;
    // Files from before the switch existed fill white.
    if (ar.GetRemainingSectionSize() > 0) ar >> fill;
    m_rulerMode = mode;
    m_extra = extra;
    m_fillWhite = fill;
  }
  ar.EndSection();
  if (!ar.IsLoading()) m_dataBase->WriteRulerDB(ar);
  else m_dataBase->ReadRulerDB(ar);
  ar.EndSection();
}

void QVRuler::CopyMembers(const QVRuler &source) {
  if (&source == this) return;
  m_resolution = source.m_resolution;
  m_color = source.m_color;
  m_selectColor = source.m_selectColor;
  m_lockedColor = source.m_lockedColor;
  m_selectLineColor = source.m_selectLineColor;
  m_rulerMode = source.m_rulerMode;
  m_extra = source.m_extra;
  m_dataBase->CopyMembers(*source.m_dataBase);
}

QVRulerDataBase::QVRulerDataBase() {
  // If creating the second ruler throws, the destructor does not run for this half-built object,
  // so the first is held by a smart pointer until then.
  std::unique_ptr<QVRulerConcentrate> concentrate(new QVRulerConcentrate);
  m_parallel = new QVRulerParallel;
  m_concentrate = concentrate.release();
  m_objects.reserve(256);
}

QVRulerDataBase::~QVRulerDataBase() {
  // If objects are still held, this calls the delete callback once with null, even during
  // destruction.
  ClearAllObjects();
  delete m_concentrate;
  delete m_parallel;
}

int QVRulerDataBase::IndexOf(const QVRulerObject *object) const {
  const auto it = std::find(m_objects.begin(), m_objects.end(), object);
  return it == m_objects.end() ? -1 : static_cast<int>(it - m_objects.begin());
}

void QVRulerDataBase::AddObject(QVRulerObject *object) {
  if (!object || IndexOf(object) >= 0) return;
  // The new id is one above the highest held: ids 0 and 3 give 4, and an empty list gives 0. It
  // replaces any id the object had before, including one read from an archive.
  int group = -1;
  for (const QVRulerObject *o : m_objects) group = std::max(group, o->GetGroupID());
  // Growing in steps of 256 before the push means that a failed allocation throws while the object
  // is still the caller's, which AddClones depends on.
  if (m_objects.size() == m_objects.capacity()) m_objects.reserve(m_objects.size() + 256);
  m_objects.push_back(object);
  object->SetOwner(this);
  object->SetGroupID(group + 1);
  if (m_addCallback) m_addCallback(object);
}

void QVRulerDataBase::DeleteObject(int index) {
  assert(index >= 0 && index < GetObjectCount());
  delete m_objects[static_cast<size_t>(index)];
  m_objects.erase(m_objects.begin() + index);
  // The callback gets null because the object no longer exists; RemoveObject passes the object,
  // which is still alive.
  if (m_delCallback) m_delCallback(nullptr);
}

void QVRulerDataBase::RemoveObject(int index) {
  assert(index >= 0 && index < GetObjectCount());
  QVRulerObject *object = m_objects[static_cast<size_t>(index)];
  m_objects.erase(m_objects.begin() + index);
  object->SetOwner(nullptr);
  if (m_delCallback) m_delCallback(object);
}

void QVRulerDataBase::ClearAllObjects() {
  // An empty list makes no callback; otherwise one null call stands for all the objects.
  if (m_objects.empty()) return;
  for (QVRulerObject *o : m_objects) delete o;
  m_objects.clear();
  if (m_delCallback) m_delCallback(nullptr);
}

std::vector<QVRulerObject *> QVRulerDataBase::CloneAll(const QVRulerDataBase &source) const {
  std::vector<QVRulerObject *> clones;
  try {
    // With the room reserved up front, push_back cannot throw and lose the copy just made. A null
    // clone is left out, so the result can be shorter than the source.
    clones.reserve(source.m_objects.size());
    for (const QVRulerObject *o : source.m_objects)
      if (QVRulerObject *copy = o->Clone()) clones.push_back(copy);
  } catch (...) {
    for (QVRulerObject *o : clones) delete o;
    throw;
  }
  return clones;
}

void QVRulerDataBase::AddClones(std::vector<QVRulerObject *> &clones) {
  size_t i = 0;
  try {
    for (; i < clones.size(); ++i) AddObject(clones[i]);
  } catch (...) {
    // Objects before i already belong to the database; the one that failed and those after it are
    // still ours to delete.
    for (; i < clones.size(); ++i) delete clones[i];
    throw;
  }
}

void QVRulerDataBase::Overwrite(const QVRulerDataBase &source) {
  if (&source == this) return;
  std::vector<QVRulerObject *> clones = CloneAll(source);
  ClearAllObjects();
  AddClones(clones);
  // The auxiliary rulers are copied in place, so pointers to them stay valid here, while
  // CopyMembers replaces the objects.
  m_concentrate->CopyMembers(*source.m_concentrate);
  m_parallel->CopyMembers(*source.m_parallel);
}

void QVRulerDataBase::OverwriteForUndo(const QVRulerDataBase &source) {
  if (&source == this) return;
  std::vector<QVRulerObject *> clones = CloneAll(source);
  // Going back in the history never changes which vanishing points snap.
  if (!clones.empty() && clones.size() == m_objects.size()) {
    for (size_t i = 0; i < clones.size(); ++i) {
      auto *to = dynamic_cast<QVRulerVanishV3 *>(clones[i]);
      const auto *from = dynamic_cast<const QVRulerVanishV3 *>(m_objects[i]);
      // Pairs that are not both vanishing rulers, or whose numbers of points differ, keep the
      // source's snap states.
      if (!to || !from || to->GetVanishCount() != from->GetVanishCount()) continue;
      for (int v = 0; v < to->GetVanishCount(); ++v) {
        to->GetVanishPointInfoDirect(v)->snap = from->GetVanishPointInfoDirect(v)->snap;
      }
    }
  }
  ClearAllObjects();
  AddClones(clones);
  m_concentrate->CopyMembers(*source.m_concentrate);
  m_parallel->CopyMembers(*source.m_parallel);
}

void QVRulerDataBase::CopyMembers(const QVRulerDataBase &source) {
  if (&source == this) return;
  std::vector<QVRulerObject *> clones = CloneAll(source);
  // Everything that can fail while cloning is done before the old objects go, with the two
  // auxiliary clones held by smart pointers.
  std::unique_ptr<QVRulerObject> concentrate, parallel;
  try {
    concentrate.reset(source.m_concentrate->Clone());
    parallel.reset(source.m_parallel->Clone());
  } catch (...) {
    for (QVRulerObject *o : clones) delete o;
    throw;
  }
  ClearAllObjects();
  delete m_concentrate;
  delete m_parallel;
  m_concentrate = static_cast<QVRulerConcentrate *>(concentrate.release());
  m_parallel = static_cast<QVRulerParallel *>(parallel.release());
  m_center = source.m_center;
  m_selectMode = source.m_selectMode;
  m_counter = source.m_counter;
  // The list is taken over whole instead of through AddObject, so no group ids are renumbered and
  // a single null callback reports the change.
  m_objects = std::move(clones);
  if (m_addCallback) m_addCallback(nullptr);
}

void QVRulerDataBase::SelectObject(QVRulerObject *object, int flag) {
  if (!object) return;
  if (!flag) {
    object->SetSelectID(0);
    return;
  }
  // In mode 0 the number stays the same until EndSelect: at counter 5 two objects both get 5. In
  // another mode they get 5 and 6.
  object->SetSelectID(m_counter);
  if (m_selectMode) ++m_counter;
}

void QVRulerDataBase::SelectVertex(QVRulerObject *ruler, int index, int value) {
  if (!ruler || index < 0 || index >= ruler->GetVertexCount() || ruler->IsBoundHandleSelected()) return;
  if (ruler->GetType() == 10) static_cast<QVRulerCubicBezier *>(ruler)->SetSelectFlag(index, 1u, value);
  else ruler->VertexRecord(index).vertexSelected = value;
  if (value && m_selectMode) ++m_counter;
}

void QVRulerDataBase::SelectLine(QVRulerObject *ruler, int index, int flag) {
  // A null ruler gives n = 0, so the index test below rejects every index before the ruler is
  // used.
  const int n = ruler ? ruler->GetVertexCount() : 0;
  if (index < 0 || index >= n) return;
  // An open ruler has no line after its last vertex.
  if (!ruler->IsClosed() && index == n - 1) return;
  if (ruler->IsBoundHandleSelected()) return;
  const int number = flag ? m_counter : 0;
  if (ruler->GetType() == 10) {
    auto *cubic = static_cast<QVRulerCubicBezier *>(ruler);
    cubic->SetSelectFlag(index, 4u, flag);
    cubic->SetSelectFlag((index + 1) % n, 2u, flag);
    cubic->SetLineSelectID(index, number);
  } else {
    ruler->VertexRecord(index).lineSelectID = number;
  }
  if (flag && m_selectMode) ++m_counter;
}

void QVRulerDataBase::SelectBoundHandle(QVRulerObject *ruler, int index, int value) {
  if (!ruler || !ruler->IsBoundHandle() || index < 0 || index > 3) return;
  // This has to be read before the new value is stored, or the handle being selected would count
  // as selected already and the vertices would not be cleared.
  const int before = ruler->IsBoundHandleSelected();
  ruler->GetBoundHandle()[index].vertexSelected = value;
  if (!value) return;
  // Handles and vertices are never selected together.
  if (!before && ruler->GetType() != 10) {
    for (int i = 0; i < ruler->GetVertexCount(); ++i) {
      RULERVERTEX &v = ruler->VertexRecord(i);
      if (v.vertexSelected || v.lineSelectID) {
        v.vertexSelected = 0;
        v.vertexSelectID = 0;
        v.lineSelectID = 0;
      }
    }
  }
  if (m_selectMode) ++m_counter;
}

void QVRulerDataBase::ClearSelect() {
  for (QVRulerObject *o : m_objects) {
    o->SetSelectID(0);
    if (o->GetType() == 10) {
      static_cast<QVRulerCubicBezier *>(o)->ClearSelectAll();
    } else {
      for (int i = 0; i < static_cast<int>(o->Vertices().size()); ++i) {
        RULERVERTEX &v = o->VertexRecord(i);
        v.vertexSelected = 0;
        v.vertexSelectID = 0;
        v.lineSelectID = 0;
      }
    }
    if (o->IsBoundHandle())
      for (int h = 0; h < 4; ++h) o->GetBoundHandle()[h].vertexSelected = 0;
  }
  // Numbering restarts at 1 because 0 is the number of an unselected object.
  m_counter = 1;
}

int QVRulerDataBase::SortProc(QVRulerObject *const &a, QVRulerObject *const &b) {
  // The result is 1 or 0 and not a three-way comparison, so it cannot tell equal numbers from a
  // larger first one.
  return a->GetSelectID() < b->GetSelectID();
}

void QVRulerDataBase::EnumSelectedObjects(std::vector<QVRulerObject *> &out, int sort) const {
  out.clear();
  for (QVRulerObject *o : m_objects)
    if (o->IsSelected()) out.push_back(o);
  if (!sort) return;
  // A selection sort: among equal numbers the later object comes first, as the history expects.
  for (size_t i = 0; i + 1 < out.size(); ++i) {
    size_t best = i;
    // An equal number also replaces the best so far, so A and B with number 1 come out as B, A.
    // The swap sends the displaced object back: three equal ones A, B, C give C, A, B.
    for (size_t j = i + 1; j < out.size(); ++j)
      if (!SortProc(out[best], out[j])) best = j;
    std::swap(out[i], out[best]);
  }
}

void QVRulerDataBase::WriteRulerDB(UCArchive &ar) const {
  ar.BeginSection();
  ar.BeginSection();
  // The count has its own section and so does each object, so a reader can leave one object
  // without losing its place for the next. The auxiliary rulers are not written.
  ar << static_cast<int32_t>(m_objects.size());
  ar.EndSection();
  for (const QVRulerObject *o : m_objects) {
    ar.BeginSection();
    WriteRulerObject(ar, *o);
    ar.EndSection();
  }
  ar.EndSection();
}

void QVRulerDataBase::ReadRulerDB(UCArchive &ar) {
  ar.BeginSection();
  ar.BeginSection();
  int32_t count = 0;
  ar >> count;
  ar.EndSection();
  for (int32_t i = 0; i < count; ++i) {
    ar.BeginSection();
    // Unknown kinds come back as null and are passed over, so fewer objects than the stored count
    // may be added. They join whatever the list already holds, as nothing is cleared first.
    std::unique_ptr<QVRulerObject> object(ReadRulerObject(ar));
    ar.EndSection();
    if (object) AddObject(object.release());
  }
  ar.EndSection();
}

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
  std::unique_ptr<QVRulerObject> object(QVRuler::CreateRulerObject(static_cast<RulerObjectType>(kind)));
  if (!object) {
    // Both sections opened above must be closed on this early way out too, or the caller's own
    // EndSection would close the wrong one.
    ar.EndSection();
    ar.EndSection();
    return nullptr;
  }
  int32_t group = -1;
  ar >> group;
  object->SetGroupID(group);
  ar.EndSection();
  object->Read(ar);
  ar.EndSection();
  return object.release();
}
