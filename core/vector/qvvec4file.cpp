// The stored form of a stroke store: a dump of the pools in which every record keeps its slot index
// and records refer to each other by index. Reading checks every index and size before it is used,
// because a damaged file must not make the store point outside its blocks or link a record twice.
#include <cstdint>
#include <vector>

#include "common/archive/ucarchive.h"
#include "common/base/ucerror.h"
#include "core/vector/qvvec4database.h"

namespace {

// The order is that of the values in the stored list head and of the record sections. It also
// indexes the claim tables and m_storedLastUsed, so reordering it changes how files are read.
enum { kPenHeads, kLineScales, kCorners, kCurves, kStrokes, kPools };

// Slots a file may make us allocate beyond what its records fill, per pool: ample for stores whose
// early records were deleted, small enough that a damaged head cannot exhaust memory.
constexpr uint64_t kUnfilledBudget = uint64_t{16} << 20;

// Every stored record takes at least its index and its section length.
constexpr uint64_t kSmallestRecord = 8;

template <class T, int N, int S>
int32_t IndexIn(UCTListMemory<T, N, S> &pool, const T *record) {
  // If GetIndex sets nothing, -1 is written, which ReadPenHeadRef and ReadCornerRef take to mean
  // no record.
  int index = -1;
  pool.GetIndex(record, index);
  return index;
}

}  // namespace

// One byte per slot and pool, set when a record has been linked. It exists only during a load, on
// the stack of SerializeList.
struct QVVec4DataBase::Reading {
  std::vector<uint8_t> claimed[kPools];
};

// The checks in this code carry straight on to use the value they tested, so they depend on this
// call not returning.
void QVVec4DataBase::Refuse() { ucThrowError(UC_ERR_FILE_FORMAT); }

void QVVec4DataBase::NeedBytes(UCArchive &ar, uint32_t bytes) {
  if (ar.GetRemainingSectionSize() < bytes) Refuse();
}

namespace {

// A stored count of 4-byte items that the section can really hold.
int32_t ReadCount(UCArchive &ar) {
  QVVec4DataBase::NeedBytes(ar, 4);
  int32_t count = 0;
  ar >> count;
  // The count is widened to 64 bits before the multiplication, so a huge value cannot wrap round
  // to a small one. Since the bytes for all items are known to be there, callers can loop without
  // checking each item.
  if (count < 0 || static_cast<uint64_t>(count) * 4 > ar.GetRemainingSectionSize()) QVVec4DataBase::Refuse();
  return count;
}

// The blocks a stored lastUsed asks for, refused when they exceed what the rest of the file can fill
// plus the allowance for deleted records.
template <class T, int N, int S>
int64_t BlocksForHead(const UCTListMemory<T, N, S> &, int32_t lastUsed, uint64_t bytesLeft) {
  // A lastUsed of -1 means an empty pool and needs no block. Otherwise the block number is
  // lastUsed shifted by S: with S = 8, slot 300 lies in block 1, so 2 blocks are needed.
  const int64_t blocks = lastUsed < 0 ? 0 : (int64_t{lastUsed} >> S) + 1;
  const uint64_t blockBytes = uint64_t{sizeof(T)} * N;
  // The most blocks that the remaining bytes could fill, rounded up. With 8000 bytes left and N =
  // 256 there can be 1000 records, so 4 blocks.
  const uint64_t filled = (bytesLeft / kSmallestRecord + N - 1) / N;
  if (lastUsed < -1 || static_cast<uint64_t>(blocks) > filled + kUnfilledBudget / blockBytes) QVVec4DataBase::Refuse();
  return blocks;
}

// Adds only the blocks that are missing and never shrinks a pool.
template <class T, int N, int S>
void GrowTo(UCTListMemory<T, N, S> &pool, int64_t blocks) {
  while (pool.GetBlockCount() < blocks) pool.AddBlock();
}

// A reference to a filled slot of pool k; with claim set, no record may hold it twice.
template <class T, int N, int S>
T *Resolve(UCTListMemory<T, N, S> &pool, int32_t index, std::vector<uint8_t> *claimed) {
  // This test must come first, because the index is then used directly in the claim table and in
  // Slot.
  if (!pool.IsUsed(index)) QVVec4DataBase::Refuse();
  if (claimed) {
    if ((*claimed)[static_cast<size_t>(index)]) QVVec4DataBase::Refuse();
    (*claimed)[static_cast<size_t>(index)] = 1;
  }
  return pool.Slot(index);
}

template <class T, int N, int S>
void WriteRecords(UCArchive &ar, UCTListMemory<T, N, S> &pool, QVVec4DataBase *store) {
  ar.BeginSection();
  // Records go out in slot order with free slots skipped. Each carries its index, so a reader can
  // put it back in the same slot and stored references stay valid.
  for (int i = 0; i < pool.GetCapacity(); ++i) {
    if (!pool.IsUsed(i)) continue;
    ar << int32_t{i};
    pool.Slot(i)->Serialize(ar, store);
  }
  ar.EndSection();
}

template <class T, int N, int S>
void ReadRecords(UCArchive &ar, UCTListMemory<T, N, S> &pool, int32_t lastUsed, QVVec4DataBase *store) {
  ar.BeginSection();
  while (ar.GetRemainingSectionSize() != 0) {
    QVVec4DataBase::NeedBytes(ar, 8);
    int32_t index = -1;
    ar >> index;
    // The index must lie within what the list head announced and within the blocks allocated for
    // it. A slot already in use means the file holds the same record twice.
    if (index < 0 || index > lastUsed || index >= pool.GetCapacity() || pool.IsUsed(index)) QVVec4DataBase::Refuse();
    // The slot is taken before the record is read, so a second record with this index is refused.
    pool.NewAt(index)->Serialize(ar, store);
  }
  ar.EndSection();
}

}  // namespace

// --- references while reading --------------------------------------------------------------------

QVVPenHead *QVVec4DataBase::ReadPenHeadRef(UCArchive &ar) {
  int32_t index = -1;
  ar >> index;
  if (index == -1) return nullptr;
  // No claim is made, since several strokes may share one pen head.
  return Resolve(m_memPenHead, index, nullptr);
}

QVVLineScale *QVVec4DataBase::ClaimLineScale(UCArchive &ar) {
  // There is no way out for -1 here: a list entry must name a real record, and Resolve refuses
  // everything else.
  int32_t index = -1;
  ar >> index;
  return Resolve(m_memLineScale, index, &m_reading->claimed[kLineScales]);
}

QVVCorner *QVVec4DataBase::ReadCornerRef(UCArchive &ar) {
  int32_t index = -1;
  ar >> index;
  if (index == -1) return nullptr;
  // A corner is claimed, so two curves cannot share one.
  return Resolve(m_memCorner, index, &m_reading->claimed[kCorners]);
}

QVVCurve *QVVec4DataBase::ClaimCurve(UCArchive &ar, QVVStroke *owner) {
  int32_t index = -1;
  ar >> index;
  QVVCurve *c = Resolve(m_memCurve, index, &m_reading->claimed[kCurves]);
  // The curve was read earlier and named its owner then. Both sides must agree, so a stroke cannot
  // take a curve that belongs to another.
  if (c->stroke != owner) Refuse();
  return c;
}

QVVStroke *QVVec4DataBase::ReadOwnerRef(UCArchive &ar) {
  int32_t index = -1;
  ar >> index;
  // Strokes follow the curves in the file, so only the slot can be named here.
  if (index < 0 || index > m_storedLastUsed[kStrokes] || index >= m_memStroke.GetCapacity()) Refuse();
  // The slot may still be empty, so the pointer serves only as an address until ReadList has
  // checked that a stroke was read into it.
  return m_memStroke.Slot(index);
}

// --- the store -----------------------------------------------------------------------------------

void QVVec4DataBase::SerializeListHead(UCArchive &ar) {
  if (ar.IsLoading()) {
    ReadListHead(ar);
    return;
  }
  ar.BeginSection();
  ar << int32_t{m_memPenHead.GetLastUsed()} << int32_t{m_memLineScale.GetLastUsed()}
     << int32_t{m_memCorner.GetLastUsed()} << int32_t{m_memCurve.GetLastUsed()} << int32_t{m_memStroke.GetLastUsed()};
  ar.EndSection();
}

void QVVec4DataBase::ReadListHead(UCArchive &ar) {
  ar.BeginSection();
  // Five 4-byte values, one per pool, in the order in which SerializeListHead writes them.
  NeedBytes(ar, 20);
  int32_t v[kPools];
  for (int32_t &x : v) ar >> x;
  ar.EndSection();
  // A position past the end counts as nothing left. The bare subtraction would wrap to an enormous
  // number and let any block count through.
  const uint64_t left = ar.GetLength() > ar.GetPosition() ? ar.GetLength() - ar.GetPosition() : 0;
  // Every value is checked before any pool grows.
  const int64_t blocks[kPools] = {
      BlocksForHead(m_memPenHead, v[kPenHeads], left), BlocksForHead(m_memLineScale, v[kLineScales], left),
      BlocksForHead(m_memCorner, v[kCorners], left), BlocksForHead(m_memCurve, v[kCurves], left),
      BlocksForHead(m_memStroke, v[kStrokes], left)};
  GrowTo(m_memPenHead, blocks[kPenHeads]);
  GrowTo(m_memLineScale, blocks[kLineScales]);
  GrowTo(m_memCorner, blocks[kCorners]);
  GrowTo(m_memCurve, blocks[kCurves]);
  GrowTo(m_memStroke, blocks[kStrokes]);
  // SerializeList checks record indexes against these values, so the head has to be read before
  // the list.
  for (int k = 0; k < kPools; ++k) m_storedLastUsed[k] = v[k];
}

void QVVec4DataBase::SerializeList(UCArchive &ar) {
  if (!ar.IsLoading()) {
    WriteList(ar);
    return;
  }
  Reading reading;
  // The claim tables are reached through this member by the record readers. It points at a local,
  // so both ways out of the function reset it.
  m_reading = &reading;
  try {
    ReadList(ar);
  } catch (...) {
    // Nothing half-read stays behind: the records may point anywhere.
    m_reading = nullptr;
    ClearList();
    InitList();
    throw;
  }
  m_reading = nullptr;
}

void QVVec4DataBase::WriteList(UCArchive &ar) {
  ar.BeginSection();
  // Records that others refer to are written first, so a reader finds their slots already filled.
  // The one forward reference is from a curve to its stroke, which ReadOwnerRef handles.
  WriteRecords(ar, m_memPenHead, this);
  WriteRecords(ar, m_memLineScale, this);
  WriteRecords(ar, m_memCorner, this);
  WriteRecords(ar, m_memCurve, this);
  WriteRecords(ar, m_memStroke, this);
  ar.BeginSection();
  ar << int32_t{m_strokes.GetCount()};
  // Slot order says nothing about list order, so the chain is stored as a separate run of indexes.
  for (QVVStroke *s = m_strokes.GetHead(); s; s = s->next) ar << IndexIn(m_memStroke, s);
  ar.EndSection();
  ar.BeginSection();
  ar << int32_t{m_penHeads.GetCount()};
  for (QVVPenHead *p = m_penHeads.GetHead(); p; p = p->next) ar << IndexIn(m_memPenHead, p);
  ar.EndSection();
  ar.EndSection();
}

void QVVec4DataBase::ReadList(UCArchive &ar) {
  // The tables match the pools' capacity, which ReadListHead has already enlarged. They must be
  // ready before any record is read, because curves claim corners and line scales as they load.
  m_reading->claimed[kLineScales].assign(static_cast<size_t>(m_memLineScale.GetCapacity()), 0);
  m_reading->claimed[kCorners].assign(static_cast<size_t>(m_memCorner.GetCapacity()), 0);
  m_reading->claimed[kCurves].assign(static_cast<size_t>(m_memCurve.GetCapacity()), 0);
  m_reading->claimed[kStrokes].assign(static_cast<size_t>(m_memStroke.GetCapacity()), 0);
  m_reading->claimed[kPenHeads].assign(static_cast<size_t>(m_memPenHead.GetCapacity()), 0);

  ar.BeginSection();
  ReadRecords(ar, m_memPenHead, m_storedLastUsed[kPenHeads], this);
  ReadRecords(ar, m_memLineScale, m_storedLastUsed[kLineScales], this);
  ReadRecords(ar, m_memCorner, m_storedLastUsed[kCorners], this);
  ReadRecords(ar, m_memCurve, m_storedLastUsed[kCurves], this);
  ReadRecords(ar, m_memStroke, m_storedLastUsed[kStrokes], this);
  // Every curve must belong to a stroke the file holds.
  for (int i = 0; i < m_memCurve.GetCapacity(); ++i) {
    if (!m_memCurve.IsUsed(i)) continue;
    // ReadOwnerRef accepted a slot number alone. Now that all strokes are in, an owner slot that
    // is still free means the curve points at nothing.
    if (!m_memStroke.IsUsed(IndexIn(m_memStroke, m_memCurve.Slot(i)->stroke))) Refuse();
  }

  ar.BeginSection();
  m_strokes.Bind(&m_memStroke);
  for (int32_t n = ReadCount(ar); n > 0; --n) {
    int32_t index = -1;
    ar >> index;
    // Linking in stored order restores the list. The claim refuses a stroke named twice, which
    // would otherwise bend the chain back on itself.
    m_strokes.LinkTail(Resolve(m_memStroke, index, &m_reading->claimed[kStrokes]));
  }
  ar.EndSection();
  ar.BeginSection();
  m_penHeads.Bind(&m_memPenHead);
  for (int32_t n = ReadCount(ar); n > 0; --n) {
    int32_t index = -1;
    ar >> index;
    m_penHeads.LinkTail(Resolve(m_memPenHead, index, &m_reading->claimed[kPenHeads]));
  }
  ar.EndSection();
  ar.EndSection();

  // The pools hand out slots again from where the stored store stopped.
  m_memPenHead.SetLastUsed(m_storedLastUsed[kPenHeads]);
  m_memLineScale.SetLastUsed(m_storedLastUsed[kLineScales]);
  m_memCorner.SetLastUsed(m_storedLastUsed[kCorners]);
  m_memCurve.SetLastUsed(m_storedLastUsed[kCurves]);
  m_memStroke.SetLastUsed(m_storedLastUsed[kStrokes]);
}

// --- records -------------------------------------------------------------------------------------

void QVVPenHead::Serialize(UCArchive &ar, QVVec4DataBase *) {
  ar.BeginSection();
  if (!ar.IsLoading()) {
    ar << kind << ratio << angle;
    if (kind == 2) {
      ar << pointCount;
      for (int i = 0; i < pointCount; ++i) ar << points[i].x << points[i].y;
    }
    ar.EndSection();
    return;
  }
  // Kind, ratio and angle take 4 bytes each. Fixed fields are checked as a group before the first
  // of them is read.
  QVVec4DataBase::NeedBytes(ar, 12);
  next = prev = nullptr;
  ar >> kind >> ratio >> angle;
  // The count stays 0 until all points are in, so it never covers points that were not read.
  pointCount = 0;
  if (kind == 2) {
    QVVec4DataBase::NeedBytes(ar, 4);
    int32_t n = 0;
    ar >> n;
    // The upper limit protects the points array, and it also keeps the multiplication by 8 below
    // at 256 or less.
    if (n < 0 || n > 32) QVVec4DataBase::Refuse();
    QVVec4DataBase::NeedBytes(ar, static_cast<uint32_t>(n) * 8);
    for (int i = 0; i < n; ++i) ar >> points[i].x >> points[i].y;
    pointCount = n;
  }
  ar.EndSection();
}

void QVVLineScale::Serialize(UCArchive &ar, QVVec4DataBase *) {
  ar.BeginSection();
  if (!ar.IsLoading()) {
    ar << scale << t << angle << ratio;
  } else {
    QVVec4DataBase::NeedBytes(ar, 16);
    next = nullptr;
    ar >> scale >> t >> angle >> ratio;
  }
  ar.EndSection();
}

void QVVCorner::Serialize(UCArchive &ar, QVVec4DataBase *) {
  ar.BeginSection();
  if (!ar.IsLoading()) {
    ar << kind;
    if (HasGeometry())
      ar << first.x << first.y << firstLength << second.x << second.y << secondLength << tip.x << tip.y << tipLength;
    ar.EndSection();
    return;
  }
  QVVec4DataBase::NeedBytes(ar, 4);
  const int32_t k = [&] {
    int32_t v = 0;
    ar >> v;
    return v;
  }();
  // Init runs before the kind is stored, so it cannot overwrite the value from the file.
  // HasGeometry is asked after that, since it decides whether nine more values follow.
  Init();
  kind = k;
  if (HasGeometry()) {
    QVVec4DataBase::NeedBytes(ar, 36);
    ar >> first.x >> first.y >> firstLength >> second.x >> second.y >> secondLength >> tip.x >> tip.y >> tipLength;
  }
  ar.EndSection();
}

void QVVCurve::Serialize(UCArchive &ar, QVVec4DataBase *store) {
  ar.BeginSection();
  if (!ar.IsLoading()) {
    ar << vertex.x << vertex.y << control.x << control.y << IndexIn(store->GetMemCorner(), corner)
       << IndexIn(store->GetMemStroke(), stroke) << int32_t{lineScales.GetCount()};
    for (QVVLineScale *s = lineScales.GetHead(); s; s = s->next) ar << IndexIn(store->GetMemLineScale(), s);
    ar.EndSection();
    return;
  }
  // Seven 4-byte values: four coordinates, the corner, the stroke and the number of line scales.
  QVVec4DataBase::NeedBytes(ar, 28);
  // The links are not stored. They start out null and are set when the owning stroke links the
  // curve.
  next = prev = nullptr;
  ar >> vertex.x >> vertex.y >> control.x >> control.y;
  corner = store->ReadCornerRef(ar);
  stroke = store->ReadOwnerRef(ar);
  lineScales.Bind(&store->GetMemLineScale());
  for (int32_t n = ReadCount(ar); n > 0; --n) lineScales.LinkTail(store->ClaimLineScale(ar));
  ar.EndSection();
}

void QVVStroke::Serialize(UCArchive &ar, QVVec4DataBase *store) {
  ar.BeginSection();
  if (!ar.IsLoading()) {
    ar << type << IndexIn(store->GetMemPenHead(), penHead) << penRadius << color << bound.left << bound.top
       << bound.right << bound.bottom << maxHalfLineWidth << tailPoint.x << tailPoint.y << int32_t{curves.GetCount()};
    for (QVVCurve *c = curves.GetHead(); c; c = c->next) ar << IndexIn(store->GetMemCurve(), c);
    if (type & QVV_HEAD_CUT)
      ar << headCutPoints[0].x << headCutPoints[0].y << headCutPoints[1].x << headCutPoints[1].y;
    if (type & QVV_TAIL_CUT)
      ar << tailCutPoints[0].x << tailCutPoints[0].y << tailCutPoints[1].x << tailCutPoints[1].y;
    ar.EndSection();
    return;
  }
  // Twelve 4-byte values, from the type to the number of curves, counting four for the bounds and
  // two for the tail point.
  QVVec4DataBase::NeedBytes(ar, 48);
  next = prev = nullptr;
  dataBase = store;
  // The type is read first because its cut flags decide whether the two optional groups of points
  // follow the curve list.
  ar >> type;
  penHead = store->ReadPenHeadRef(ar);
  ar >> penRadius >> color >> bound.left >> bound.top >> bound.right >> bound.bottom >> maxHalfLineWidth >>
      tailPoint.x >> tailPoint.y;
  curves.Bind(&store->GetMemCurve());
  for (int32_t n = ReadCount(ar); n > 0; --n) curves.LinkTail(store->ClaimCurve(ar, this));
  // Cut points are stored only when their flag is set. Zeroing them first keeps a reused slot from
  // showing old values.
  headCutPoints[0] = headCutPoints[1] = tailCutPoints[0] = tailCutPoints[1] = UCPoint(0, 0);
  if (type & QVV_HEAD_CUT) {
    QVVec4DataBase::NeedBytes(ar, 16);
    ar >> headCutPoints[0].x >> headCutPoints[0].y >> headCutPoints[1].x >> headCutPoints[1].y;
  }
  if (type & QVV_TAIL_CUT) {
    QVVec4DataBase::NeedBytes(ar, 16);
    ar >> tailCutPoints[0].x >> tailCutPoints[0].y >> tailCutPoints[1].x >> tailCutPoints[1].y;
  }
  // Drawing needs a tip for every stroke with a width.
  if (penRadius > 0 && !penHead) QVVec4DataBase::Refuse();
  ar.EndSection();
}
