/*
 * Keeps a ruler's vertices with their selection marks, its line and drawing settings, four
 * optional bound handles and a bounding box. Adding, moving or deleting a vertex updates the box
 * at once, except while m_changing is set; EndChanging then rebuilds it in one go. Copying comes
 * in several widths, from the line settings up to the vertices and selection. Write and Read share
 * one record layout, so a change to the order or size of a field has to be made in both.
 */
#include "core/frames/qvrulerobject.h"

#include <algorithm>

#include "common/archive/ucarchive.h"
#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "core/frames/qvruler.h"

namespace {
// Bytes of the record's fields, so that a group is read only when all of it is there.
constexpr uint32_t kInt = 4, kDouble = 8, kLength = 20;
// Comes to 28 bytes and has to follow WriteVertex and ReadVertex, since Read measures the stored
// count with it.
constexpr uint32_t kVertexBytes = 2 * kDouble + 3 * kInt;
constexpr uint32_t kMarker = 0x00FFFFFF;

void WriteVertex(UCArchive &ar, const UCPointD &p, int32_t selected, int32_t line, int32_t vertex) {
  ar << p.x << p.y << selected << line << vertex;
}

// What the section still holds, as far as the data really goes: a damaged section may claim more.
uint32_t Left(const UCArchive &ar) {
  // Comparing before subtracting keeps the unsigned difference from wrapping to a huge value when
  // the position is past the end.
  const uint32_t at = ar.GetPosition(), length = ar.GetLength();
  return std::min(ar.GetRemainingSectionSize(), at < length ? length - at : 0u);
}

RULERVERTEX ReadVertex(UCArchive &ar) {
  RULERVERTEX v;
  ar >> v.point.x >> v.point.y >> v.vertexSelected >> v.lineSelectID >> v.vertexSelectID;
  return v;
}
}  // namespace

QVRulerObject::QVRulerObject(RulerObjectType type) : m_type(type) {}

QVRulerObject::QVRulerObject(RulerObjectType type, const UCRectD &box) : m_type(type), m_boundingBox(box) {}

QVRulerObject::QVRulerObject(const QVRulerObject &src) : m_type(src.m_type) {
  // Named explicitly because a constructor does not reach overrides in derived classes.
  // CopyMembers leaves m_groupID out, so it is copied here.
  QVRulerObject::CopyMembers(src);
  m_groupID = src.m_groupID;
  m_renderFlags = src.m_renderFlags;
}

QVRulerObject::~QVRulerObject() { delete[] m_boundHandles; }

uint32_t QVRulerObject::BytesLeft(const UCArchive &ar) { return Left(ar); }

// Creates the object by type and then fills it, so the copy is made as the kind its type stands
// for. The caller owns it; if filling throws, the half-made copy is deleted before the exception
// goes on.
QVRulerObject *QVRulerObject::Clone() const {
  QVRulerObject *copy = QVRuler::CreateRulerObject(m_type);
  if (!copy) return nullptr;
  try {
    copy->CopyMembers(*this);
  } catch (...) {
    delete copy;
    throw;
  }
  return copy;
}

void QVRulerObject::CopyParams(const QVRulerObject &src) {
  // Without this, copying a ruler to itself would lose its handles: CreateBoundHandle replaces the
  // very block that is then copied.
  if (&src == this) return;
  m_visible = src.m_visible;
  m_locked = src.m_locked;
  m_closed = src.m_closed;
  m_lineWidth = src.m_lineWidth;
  m_doubleLine = src.m_doubleLine;
  m_lineDitch = src.m_lineDitch;
  m_wRevision = src.m_wRevision;
  m_ellipseAxis = src.m_ellipseAxis;
  m_tail = src.m_tail;
  m_tailWidth = src.m_tailWidth;
  m_in = src.m_in;
  m_out = src.m_out;
  m_inLength = src.m_inLength;
  m_outLength = src.m_outLength;
  m_drawMode = src.m_drawMode;
  m_drawDivision = src.m_drawDivision;
  m_initHandle = src.m_initHandle;
  m_handlePos = src.m_handlePos;
  m_handleAngle = src.m_handleAngle;
  m_renderFlags = src.m_renderFlags;
  if (src.m_boundHandles) {
    CreateBoundHandle(nullptr);
    std::copy(src.m_boundHandles, src.m_boundHandles + 4, m_boundHandles);
  } else {
    DeleteBoundHandle();
  }
}

void QVRulerObject::CopyMembers(const QVRulerObject &src) {
  if (&src == this) return;
  m_vertices.clear();
  // The source is read through its accessors, as a kind may keep its own point list. The points
  // are pushed directly because the box is copied below, not grown.
  for (int i = 0; i < src.GetVertexCount(); ++i) {
    RULERVERTEX v;
    v.point = src.GetPoint(i);
    v.vertexSelected = src.IsVertexSelected(i);
    v.lineSelectID = src.GetLineSelectID(i);
    v.vertexSelectID = src.GetVertexSelectID(i);
    m_vertices.push_back(v);
  }
  CopyParams(src);
  m_type = src.m_type;
  m_boundingBox = src.m_boundingBox;
  m_selectID = src.m_selectID;
  m_snapThis = src.m_snapThis;
}

void QVRulerObject::CopyLineInfo(const QVRulerObject &src) {
  m_lineWidth = src.m_lineWidth;
  m_doubleLine = src.m_doubleLine;
  m_lineDitch = src.m_lineDitch;
}

void QVRulerObject::CopyLineDrawInfo(const QVRulerObject &src) {
  CopyLineInfo(src);
  m_drawMode = src.m_drawMode;
}

// Switching the tail on also opens the ruler and resets the revision and ellipse axis. Switching
// it off, or asking for it on a ruler that is not basic, clears m_tail alone, so the ruler is not
// closed again.
void QVRulerObject::SetTail(int on) {
  if (on == 1 && IsBasicRuler()) {
    m_tail = 1;
    m_closed = 0;
    m_wRevision = 1;
    m_ellipseAxis = -1;
  } else {
    m_tail = 0;
  }
}

void QVRulerObject::WidenBox(const UCPointD &p) {
  if (!m_changing) m_boundingBox.UnionRect(&p);
}

void QVRulerObject::AddVertex(const UCPointD &p) {
  RULERVERTEX v;
  v.point = p;
  AddVertex(v);
}

void QVRulerObject::AddVertex(const RULERVERTEX &v) {
  m_vertices.push_back(v);
  WidenBox(v.point);
}

void QVRulerObject::AddVertices(const UCPointD *points, int count) {
  if (count <= 0) return;
  m_vertices.reserve(m_vertices.size() + static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) AddVertex(points[i]);
}

// An index outside the list appends; ConnectRuler passes -1 for that.
void QVRulerObject::InsertVertex(const UCPointD &p, int index) {
  if (index < 0 || index >= GetVertexCount()) {
    AddVertex(p);
    return;
  }
  RULERVERTEX v;
  v.point = p;
  m_vertices.insert(m_vertices.begin() + index, v);
  WidenBox(p);
}

void QVRulerObject::DeleteVertex(int index) {
  if (index < 0 || index >= static_cast<int>(m_vertices.size())) return;
  m_vertices.erase(m_vertices.begin() + index);
  // Losing a point can shrink the box, which widening cannot do, so it is rebuilt from all the
  // points.
  if (!m_changing) UpdateBoundingBox();
}

void QVRulerObject::ClearAllVertices() {
  m_vertices.clear();
  if (m_changing) return;
  m_boundingBox.SetRectEmpty();
  DeleteBoundHandle();
}

// Makes the vertex at start the first. A start outside the list wraps: with 5 vertices, -1 becomes
// 4 and the order is 4, 0, 1, 2, 3. The box stays valid as no point moves.
void QVRulerObject::ShiftVertexIndex(int start) {
  const int n = static_cast<int>(m_vertices.size());
  if (n == 0) return;
  start = ((start % n) + n) % n;
  std::rotate(m_vertices.begin(), m_vertices.begin() + start, m_vertices.end());
}

UCPointD QVRulerObject::GetPoint(int i, QVPageView *) const { return GetPoint(i); }

void QVRulerObject::SetPoint(int i, const UCPointD &p) {
  if (i < 0 || i >= static_cast<int>(m_vertices.size())) return;
  m_vertices[static_cast<size_t>(i)].point = p;
  if (!m_changing) UpdateBoundingBox();
}

void QVRulerObject::EndChanging() {
  m_changing = 0;
  UpdateBoundingBox();
}

// Handles count too, so the box can reach beyond the vertices. It does not look at m_changing; the
// callers that edit vertices do.
void QVRulerObject::UpdateBoundingBox() {
  m_boundingBox.SetRectEmpty();
  for (int i = 0; i < GetVertexCount(); ++i) {
    const UCPointD p = GetPoint(i);
    m_boundingBox.UnionRect(&p);
  }
  if (m_boundHandles)
    for (int k = 0; k < 4; ++k) m_boundingBox.UnionRect(&m_boundHandles[k].point);
}

void QVRulerObject::CreateBoundHandle(const UCPointD points[4]) {
  // The new block is filled before the old one goes, so a failed allocation leaves the old handles
  // in place. With null points the handles keep their default values.
  auto *block = new RULERVERTEX[4];
  if (points)
    for (int k = 0; k < 4; ++k) block[k].point = points[k];
  delete[] m_boundHandles;
  m_boundHandles = block;
}

void QVRulerObject::DeleteBoundHandle() {
  delete[] m_boundHandles;
  m_boundHandles = nullptr;
}

int QVRulerObject::IsBoundHandleSelected() const {
  if (!m_boundHandles) return 0;
  for (int k = 0; k < 4; ++k)
    if (m_boundHandles[k].vertexSelected) return 1;
  return 0;
}

int QVRulerObject::IsBoundHandleSelectedAll() const {
  // Without handles the answer is 0, even though no handle is unselected.
  if (!m_boundHandles) return 0;
  for (int k = 0; k < 4; ++k)
    if (!m_boundHandles[k].vertexSelected) return 0;
  return 1;
}

void QVRulerObject::Write(UCArchive &ar) const {
  ar.BeginSection();
  // Through the slots: a kind with its own point list writes those points here.
  const int32_t n = GetVertexCount();
  ar << int32_t{m_selectID} << int32_t{m_closed} << m_lineWidth << int32_t{m_doubleLine} << m_lineDitch << n;
  for (int i = 0; i < n; ++i)
    WriteVertex(ar, GetPoint(i), IsVertexSelected(i), GetLineSelectID(i), GetVertexSelectID(i));
  // The revision is stored for type 0; other types write 0 whatever the member holds.
  ar << int32_t{m_type == 0 ? m_wRevision : 0};
  ar << int32_t{m_ellipseAxis};
  ar << int32_t{m_tail} << m_tailWidth;
  ar << int32_t{m_in} << int32_t{m_out} << m_drawMode << int32_t{m_drawDivision};
  ar << int32_t{m_initHandle} << m_handlePos.x << m_handlePos.y << m_handleAngle;
  ar << m_inLength << m_outLength;
  ar << kMarker;
  ar << int32_t{1};
  ar << int32_t{IsBasicRuler()};
  ar << int32_t{m_boundHandles != nullptr};
  if (m_boundHandles)
    for (int k = 0; k < 4; ++k) {
      const RULERVERTEX &h = m_boundHandles[k];
      WriteVertex(ar, h.point, h.vertexSelected, h.lineSelectID, h.vertexSelectID);
    }
  ar.EndSection();
}

void QVRulerObject::Read(UCArchive &ar) {
  ar.BeginSection();
  int32_t selectID = 0, closed = 0, doubleLine = 0, n = 0;
  UCLength lineWidth, lineDitch;
  // The check on n multiplies in 64 bits: 153391690 vertices of 28 bytes would wrap to 24 in 32
  // bits and pass.
  ar >> selectID >> closed >> lineWidth >> doubleLine >> lineDitch >> n;
  // The count is checked against what the section holds before the list grows.
  if (n < 0 || static_cast<uint64_t>(n) * kVertexBytes > Left(ar))
    ucThrowError(UC_ERR_FILE_FORMAT);
  m_changing = 0;
  // Vertices a kind's constructor made would otherwise stay in front of the stored ones.
  m_vertices.clear();
  m_vertices.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) AddVertex(ReadVertex(ar));
  // AddVertex has widened the box from before the read, so it is rebuilt here from the new points.
  UpdateBoundingBox();

  // What follows is optional: a record that stops after its vertices still loads, with revision 1,
  // ellipse axis -1 and no tail.
  auto has = [&ar](uint32_t bytes) { return Left(ar) >= bytes; };
  int32_t wRevision = 1, value = 0;
  if (has(kInt)) ar >> wRevision;
  m_ellipseAxis = -1;
  if (has(kInt)) ar >> value, m_ellipseAxis = value;
  m_tail = 0;
  if (has(kInt + kLength)) ar >> value >> m_tailWidth, m_tail = value;
  m_in = m_out = 1;
  m_drawMode = 0;
  m_drawDivision = 1;
  if (has(4 * kInt)) {
    int32_t in = 0, out = 0, division = 0;
    ar >> in >> out >> m_drawMode >> division;
    m_in = in, m_out = out, m_drawDivision = division;
  }
  m_initHandle = 0;
  m_handlePos = UCPointD();
  m_handleAngle = 0;
  if (has(kInt + 3 * kDouble)) ar >> value >> m_handlePos.x >> m_handlePos.y >> m_handleAngle, m_initHandle = value;
  m_inLength = UCLength(10, 2, 600);
  m_outLength = UCLength(10, 2, 600);
  if (has(2 * kLength)) ar >> m_inLength >> m_outLength;
  uint32_t marker = 0;
  // The marker and the next two values are read just to reach the handle flag behind them.
  if (has(kInt)) ar >> marker;
  if (has(kInt)) ar >> value;
  if (has(kInt)) ar >> value;
  if (has(kInt)) {
    ar >> value;
    if (value == 1) {
      // Once the flag announces handles they are no longer optional: fewer than 4 * 28 = 112 bytes
      // is a format error.
      if (!has(4 * kVertexBytes)) ucThrowError(UC_ERR_FILE_FORMAT);
      // Filled before the block is replaced, so a read that throws leaves the present handles
      // alone.
      RULERVERTEX read[4];
      for (RULERVERTEX &h : read) h = ReadVertex(ar);
      CreateBoundHandle(nullptr);
      std::copy(read, read + 4, m_boundHandles);
    }
  }
  ar.EndSection();
  // Held in locals until the section is read to its end, so a format error leaves these fields as
  // they were.
  m_selectID = selectID;
  m_closed = closed;
  m_lineWidth = lineWidth;
  m_doubleLine = doubleLine;
  m_lineDitch = lineDitch;
  m_wRevision = wRevision;
}
