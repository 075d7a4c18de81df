/*
 * Keeps strokes as packets that chain curve records, which in turn chain pressure samples, and
 * saves and loads them. The three kinds live in block pools and refer to one another by index; 0
 * means none, and the last entry of a chain links to itself. QVVectorDataBase sits on top: it
 * clones or builds packets in its table, hands out IDs and files the packets in a search tree. A
 * packet's geometry and extent have to be settled before it is inserted, and it has to leave the
 * tree before it is deleted.
 */
#include "core/legacy/qvvectordata.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/archive/ucarchive.h"
#include "common/base/ucalert.h"
#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "core/documents/qvmain.h"
#include "core/layers/qvlayer.h"

namespace {
constexpr int kBadData = 0x2001000B;
constexpr int kBadVersion = 0x2001000C;
// flg, draw flags, pen head, colour, point, extent, ID, max scale.
constexpr uint32_t kPacketFixed = 4 + 4 + 48 + 4 + 8 + 16 + 4 + 4;

template <class T>
T Get(const unsigned char *p) {
  // Copying the bytes works at odd addresses too, where reading through a cast pointer might not.
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class T>
void Put(unsigned char *p, T v) {
  std::memcpy(p, &v, sizeof v);
}

void Need(UCArchive &ar, uint32_t bytes) {
  // Runs ahead of the reads, so a section that is too short ends as a bad data error before values
  // are taken from it.
  if (ar.GetRemainingSectionSize() < bytes) ucThrowError(kBadData);
}

// The marker before each packet, record or sample: 0 ends the list.
int32_t Marker(UCArchive &ar) {
  Need(ar, 4);
  int32_t marker = 0;
  ar >> marker;
  return marker;
}

// The pen head's reals size every stroke's reach, and the samples scale it.
bool AllFinite(const QVVectorPacket &t, int p) {
  const _VPACKET &v = t.GetPacket(p);
  if (!std::isfinite(v.penHead.GetFlatness()) || !std::isfinite(v.penHead.GetAngle()) ||
      !std::isfinite(v.penHead.GetSize()) || !std::isfinite(v.maxScale))
    return false;
  for (int r = v.rec; r; r = t.GetNextRec(r))
    for (int i = t.GetRecPres(r); i; i = t.GetNextPres(i)) {
      const _VPRES &s = t.GetPres(i);
      if (!std::isfinite(s.scale) || !std::isfinite(s.flat) || !std::isfinite(s.direct) || !std::isfinite(s.distance))
        return false;
    }
  return true;
}

// Raised when a pool has used up its blocks. RegPacketFromCurve turns it into a result of 0, and
// the database's Load into bad data.
[[noreturn]] void ThrowFull() { throw UCException(QVVECTOR_ERR_FULL, 0u); }
}  // namespace

// ---- pen head -------------------------------------------------------------------------------------

float _VPENHEAD::GetFlatness() const { return Get<float>(bytes); }
float _VPENHEAD::GetAngle() const { return Get<float>(bytes + 4); }
float _VPENHEAD::GetSize() const { return Get<float>(bytes + 8); }
int16_t _VPENHEAD::GetKind() const { return Get<int16_t>(bytes + 12); }
int16_t _VPENHEAD::GetStoredCount() const { return Get<int16_t>(bytes + 14); }
// The stored count may come from a damaged file; clamping keeps loops over the vertices inside the
// eight there is room for.
int _VPENHEAD::GetCount() const { return std::clamp<int>(GetStoredCount(), 0, 8); }

void _VPENHEAD::GetVertex(int i, int16_t &x, int16_t &y) const {
  // Vertex i lies at byte 16 + 4 * i, x before y, so index 7 takes bytes 44 to 47, the last of the
  // 48.
  i = std::clamp(i, 0, 7);
  x = Get<int16_t>(bytes + 16 + i * 4);
  y = Get<int16_t>(bytes + 18 + i * 4);
}

void _VPENHEAD::Set(float flatness, float angle, float size, int16_t kind, const int16_t *xy, int16_t count) {
  // Clearing first leaves vertices beyond the count at zero. The count itself is stored unclamped,
  // while at most eight pairs are copied from xy.
  std::memset(bytes, 0, sizeof bytes);
  Put(bytes, flatness);
  Put(bytes + 4, angle);
  Put(bytes + 8, size);
  Put(bytes + 12, kind);
  Put(bytes + 14, count);
  for (int i = 0; i < std::clamp<int>(count, 0, 8) * 2; ++i) Put(bytes + 16 + i * 2, xy[i]);
}

// Decides whether the bytes make sense in their present order: flatness from 0.001 to 1 and a
// count from 0 to 8. A count of 4 with its bytes exchanged reads as 1024 and fails.
int _VPENHEAD::ReadsAsWritten() const {
  const float flat = GetFlatness();
  const int16_t count = GetStoredCount();
  // NaN fails every comparison, so test for the sound range instead.
  return flat >= 0 && flat <= 1 && flat * 100 >= 0.1f && count >= 0 && count <= 8;
}

void _VPENHEAD::SwapBytes() {
  // The first three values are 4-byte reals and are reversed whole; the rest are 16-bit and are
  // swapped in pairs. Doing it twice restores the head, which Save relies on.
  for (int o = 0; o < 12; o += 4) std::reverse(bytes + o, bytes + o + 4);
  for (int o = 12; o < 48; o += 2) std::swap(bytes[o], bytes[o + 1]);
}

void _VPENHEAD::FixByteOrder() {
  if (!ReadsAsWritten()) SwapBytes();
}

// ---- pools ----------------------------------------------------------------------------------------

template <class T, int Blocks>
QVVectorPool<T, Blocks> &QVVectorPool<T, Blocks>::operator=(const QVVectorPool &src) {
  if (this == &src) return *this;
  // The copy is built aside and swapped in at the end, so a failed allocation leaves this pool as
  // it was. Whole blocks are copied, freed entries included, because the free list runs through
  // them.
  std::vector<std::unique_ptr<T[]>> blocks;
  for (const auto &b : src.m_blocks) {
    blocks.push_back(std::make_unique<T[]>(QVVECTOR_BLOCK));
    std::copy(b.get(), b.get() + QVVECTOR_BLOCK, blocks.back().get());
  }
  m_blocks.swap(blocks);
  m_capacity = src.m_capacity;
  m_high = src.m_high;
  m_free = src.m_free;
  return *this;
}

// Grows the pool to hold at least n entries, in whole blocks. Returns 1 if the first block was
// made, which tells ReallocPacket to reset its list ends.
template <class T, int Blocks>
int QVVectorPool<T, Blocks>::Realloc(int n) {
  int first = 0;
  while (m_capacity < n) {
    if (static_cast<int>(m_blocks.size()) >= Blocks) ThrowFull();
    // Growing adds a block and moves no existing entry, so references to entries stay good while
    // new ones are made.
    m_blocks.push_back(std::make_unique<T[]>(QVVECTOR_BLOCK));
    if (m_capacity == 0) {
      // Handing out starts at 1, which keeps index 0 free to mean none.
      m_high = 1;
      m_free = 0;
      first = 1;
    }
    m_capacity += QVVECTOR_BLOCK;
  }
  return first;
}

template <class T, int Blocks>
int QVVectorPool<T, Blocks>::New() {
  // Freed entries are used again before the unused end of the pool, the last one freed first.
  int r = m_free;
  if (r) {
    const int next = At(r).recycle;
    // The oldest entry on the free list links to itself, so meeting such a link means the list is
    // now empty.
    m_free = next == r ? 0 : next;
  } else {
    if (m_capacity == 0 || m_high >= m_capacity) Realloc(m_capacity + 1);
    r = m_high++;
  }
  // A reused entry still holds its former values and links; they are wiped before the caller sees
  // it.
  At(r) = T{};
  return r;
}

template <class T, int Blocks>
void QVVectorPool<T, Blocks>::Del(int i) {
  if (!Valid(i)) return;
  // Freeing 5 and then 9 leaves 5 linked to itself and 9 linked to 5, so New gives back 9 and then
  // 5.
  At(i).recycle = m_free ? m_free : i;
  m_free = i;
}

template <class T, int Blocks>
void QVVectorPool<T, Blocks>::Cleanup() {
  // The blocks are kept for reuse and the indices start again at 1. A pool without blocks stays at
  // 0 until Realloc sets it up.
  if (m_capacity) m_high = 1;
  m_free = 0;
}

template <class T, int Blocks>
void QVVectorPool<T, Blocks>::Release() {
  m_blocks.clear();
  m_capacity = m_high = m_free = 0;
}

// The member templates are defined in this source file, so a pool of another type or size needs
// its own line here to link.
template class QVVectorPool<_VPRES, QVVECTOR_PRES_BLOCKS>;
template class QVVectorPool<_VRECORD, QVVECTOR_REC_BLOCKS>;
template class QVVectorPool<_VPACKET, QVVECTOR_PACKET_BLOCKS>;

// ---- pressures ------------------------------------------------------------------------------------

int QVVectorPres::NewPres() { return m_pres.New(); }

void QVVectorPres::SetPresPres(int i, const _VVPRESSURE &p) {
  _VPRES &v = m_pres.At(i);
  v.scale = p.scale, v.flat = p.flat, v.direct = p.direct, v.distance = p.distance;
}

_VVPRESSURE QVVectorPres::GetPresPres(int i) const {
  const _VPRES &v = m_pres.At(i);
  return {v.scale, v.flat, v.direct, v.distance};
}

void QVVectorPres::Save(UCArchive &ar, int i) const {
  const _VPRES &v = m_pres.At(i);
  ar.BeginSection();
  ar << v.scale << v.flat << v.direct << v.distance;
  ar.EndSection();
}

int QVVectorPres::Load(UCArchive &ar) {
  ar.BeginSection();
  // The sample is read in full before a pool entry is taken, so a short section uses up none.
  Need(ar, 16);
  _VVPRESSURE s{};
  ar >> s.scale >> s.flat >> s.direct >> s.distance;
  ar.EndSection();
  const int i = NewPres();
  SetPresPres(i, s);
  return i;
}

// ---- records --------------------------------------------------------------------------------------

int QVVectorRecord::NewRec() { return m_rec.New(); }

void QVVectorRecord::DelRec(int r) {
  if (!m_rec.Valid(r)) return;
  // The samples go first, because they are reached through the record. The caller has to take the
  // record out of its packet's chain.
  ReleaseRecPres(r);
  m_rec.Del(r);
}

void QVVectorRecord::AppendRecPres(int r, int &prev, int i) {
  // The new sample links to itself as the chain's end, then the old end is pointed at it.
  // Appending 3, 4 and 5 gives 3 to 4, 4 to 5 and 5 to 5. A prev of 0 begins a new chain, and prev
  // comes back as the new end.
  m_pres.At(i).connect = i;
  if (prev)
    m_pres.At(prev).connect = i;
  else
    SetRecPres(r, i);
  prev = i;
}

void QVVectorRecord::MoveRec(int r, const tagPOINT &delta) {
  for (tagPOINT &p : m_rec.At(r).point) p.x += delta.x, p.y += delta.y;
}

void QVVectorRecord::ReleaseRecPres(int r) {
  int i = GetRecPres(r);
  while (m_pres.Valid(i)) {
    // The link is read before Del, since the entry belongs to the free list afterwards.
    const int next = m_pres.At(i).connect;
    m_pres.Del(i);
    if (next == i) break;
    i = next;
  }
  SetRecPres(r, 0);
}

int QVVectorRecord::GetRecPresCount(int r) const {
  int n = 0;
  for (int i = GetRecPres(r); m_pres.Valid(i); ++n) {
    const int next = m_pres.At(i).connect;
    if (next == i) return n + 1;
    i = next;
  }
  return n;
}

float QVVectorRecord::GetRecPresMaxScale(int r) const {
  // Starting from 1 means samples that thin the stroke do not shrink its reach.
  float m = 1.0f;
  for (int i = GetRecPres(r); m_pres.Valid(i);) {
    m = std::max(m, m_pres.At(i).scale);
    const int next = m_pres.At(i).connect;
    if (next == i) break;
    i = next;
  }
  return m;
}

int QVVectorRecord::GetRecPresArray(int r, UCTArray<_VVPRESSURE> &out) const {
  out.SetSize(0);
  for (int i = GetRecPres(r); m_pres.Valid(i);) {
    out.Add(GetPresPres(i));
    const int next = m_pres.At(i).connect;
    if (next == i) break;
    i = next;
  }
  return out.GetSize();
}

void QVVectorRecord::SetRecPresArray(int r, const UCTArray<_VVPRESSURE> &in) {
  int prev = 0;
  for (int k = 0; k < in.GetSize(); ++k) {
    const int i = NewPres();
    SetPresPres(i, in[k]);
    AppendRecPres(r, prev, i);
  }
}

void QVVectorRecord::OverwriteRecPresArray(int r, const UCTArray<_VVPRESSURE> &in) {
  // Changes values in place and keeps the links. It stops at the shorter of chain and array, so
  // the number of samples stays the same.
  int k = 0;
  for (int i = GetRecPres(r); m_pres.Valid(i) && k < in.GetSize(); ++k) {
    SetPresPres(i, in[k]);
    const int next = m_pres.At(i).connect;
    if (next == i) break;
    i = next;
  }
}

void QVVectorRecord::Save(UCArchive &ar, int r) const {
  const _VRECORD &v = m_rec.At(r);
  ar.BeginSection();
  ar << int32_t{v.point[0].x} << int32_t{v.point[0].y} << int32_t{v.point[1].x} << int32_t{v.point[1].y};
  // A 1 goes before every sample and a 0 after the last, which is what Marker reads back in Load.
  // Links are not written; the order in the file restores them.
  for (int i = v.pres; m_pres.Valid(i);) {
    ar << int32_t{1};
    QVVectorPres::Save(ar, i);
    const int next = m_pres.At(i).connect;
    if (next == i) break;
    i = next;
  }
  ar << int32_t{0};
  ar.EndSection();
}

int QVVectorRecord::Load(UCArchive &ar) {
  ar.BeginSection();
  Need(ar, 16);
  int32_t c[4];
  for (int32_t &x : c) ar >> x;
  const int r = NewRec();
  SetRecPoint(r, 0, {c[0], c[1]});
  SetRecPoint(r, 1, {c[2], c[3]});
  // A record standing alone is its own end of chain, the same form AppendPacketRec gives it.
  m_rec.At(r).connect = r;
  int prev = 0;
  while (Marker(ar)) AppendRecPres(r, prev, QVVectorPres::Load(ar));
  ar.EndSection();
  return r;
}

// ---- packets --------------------------------------------------------------------------------------

void QVVectorPacket::SetBits(uint32_t &v, uint32_t bits, int mode) {
  // Mode 0 sets the bits, 1 clears them, and other values replace the whole word: with v = 6 and
  // bits = 3 the results are 7, 4 and 3.
  if (mode == 0)
    v |= bits;
  else if (mode == 1)
    v &= ~bits;
  else
    v = bits;
}

void QVVectorPacket::Cleanup() {
  // Keeps the memory but makes indices obtained earlier meaningless; list and ID counter start
  // afresh.
  QVVectorRecord::Cleanup();
  m_packet.Cleanup();
  m_head = m_tail = 0;
  m_idCounter = 0;
}

void QVVectorPacket::Release() {
  QVVectorRecord::Release();
  m_packet.Release();
  m_head = m_tail = 0;
  m_idCounter = 0;
  m_packetInit = 0;
}

void QVVectorPacket::ReallocPacket(int n) {
  if (m_packet.Realloc(n)) m_head = m_tail = 0;
}

int QVVectorPacket::NewPacket() {
  // The first block is made through ReallocPacket so that the list ends are reset with it; growth
  // inside New does not touch them.
  if (m_packet.GetCapacity() == 0) ReallocPacket(1);
  const int p = m_packet.New();
  _VPACKET &v = m_packet.At(p);
  v.maxScale = 1.0f;
  // This counter belongs to the table. The database overwrites the ID with one from its own
  // counter or with the source packet's.
  v.id = m_idCounter++;
  // The packet joins the list while still without records, so walks over the table can meet it if
  // building it fails later.
  AddPacketLink(p);
  return p;
}

void QVVectorPacket::DelPacket(int p) {
  if (!m_packet.Valid(p)) return;
  for (int r = GetPacketRec(p); m_rec.Valid(r);) {
    // The next index is fetched before DelRec gives the record back to the pool.
    const int next = m_rec.At(r).connect;
    DelRec(r);
    if (next == r) break;
    r = next;
  }
  SetPacketRec(p, 0);
  // Unlinking needs the packet's own links, so it comes before the entry is freed.
  DelPacketLink(p);
  m_packet.Del(p);
}

int QVVectorPacket::GetPacketCount() const {
  int n = 0;
  for (int p = m_head; p; p = GetNextPacket(p)) ++n;
  return n;
}

void QVVectorPacket::AppendPacketRec(int p, int &prev, int r) {
  // Same scheme as AppendRecPres: prev is the chain's end so far, and 0 makes r the packet's first
  // record.
  SetRecConnect(r, r);
  if (prev)
    SetRecConnect(prev, r);
  else
    SetPacketRec(p, r);
  prev = r;
}

void QVVectorPacket::AddPacketLink(int p) {
  _VPACKET &v = m_packet.At(p);
  if (!m_head) {
    m_head = m_tail = p;
    // Both ends of the list link to themselves, so a single packet does so in both directions.
    v.linkNext = v.linkPrev = p;
    return;
  }
  m_packet.At(m_tail).linkNext = p;
  v.linkPrev = m_tail;
  v.linkNext = p;
  m_tail = p;
}

void QVVectorPacket::DelPacketLink(int p) {
  _VPACKET &v = m_packet.At(p);
  // Zero links mark a packet that is not in the list; unlinking it again does nothing.
  if (!v.linkPrev || !v.linkNext) return;
  if (m_head == p && m_tail == p) {
    m_head = m_tail = 0;
  } else if (m_head == p) {
    m_head = v.linkNext;
    // The new first packet has to link back to itself, or it would still name the packet being
    // removed.
    m_packet.At(m_head).linkPrev = m_head;
  } else if (m_tail == p) {
    m_tail = v.linkPrev;
    m_packet.At(m_tail).linkNext = m_tail;
  } else {
    m_packet.At(v.linkPrev).linkNext = v.linkNext;
    m_packet.At(v.linkNext).linkPrev = v.linkPrev;
  }
  v.linkPrev = v.linkNext = 0;
}

void QVVectorPacket::CopyPacketInfo(int p, const QVVectorPacket &source, int q) {
  // Copies the stroke's properties and its ID, but neither the list links, the tree position nor
  // the record chain, which belong to the table they are in.
  const _VPACKET &s = source.GetPacket(q);
  _VPACKET &d = m_packet.At(p);
  d.flg = s.flg, d.drawFlg = s.drawFlg, d.penHead = s.penHead, d.color = s.color, d.id = s.id;
  d.maxScale = s.maxScale, d.point = s.point, d.extent = s.extent;
}

int QVVectorPacket::CreateCloneRec(const QVVectorPacket &source, int r) {
  const int c = NewRec();
  const _VRECORD &s = source.GetRec(r);
  SetRecPoint(c, 0, s.point[0]);
  SetRecPoint(c, 1, s.point[1]);
  m_rec.At(c).connect = c;
  int prev = 0;
  // Indices of the source table mean nothing here, so the samples are copied one by one and linked
  // anew.
  for (int i = s.pres; source.m_pres.Valid(i); i = source.GetNextPres(i)) {
    const int n = NewPres();
    SetPresPres(n, source.GetPresPres(i));
    AppendRecPres(c, prev, n);
  }
  return c;
}

int QVVectorPacket::CreateClonePacket(const QVVectorPacket &source, int q) {
  const int p = NewPacket();
  CopyPacketInfo(p, source, q);
  int prev = 0;
  for (int r = source.GetPacketRec(q); source.m_rec.Valid(r); r = source.GetNextRec(r))
    AppendPacketRec(p, prev, CreateCloneRec(source, r));
  return p;
}

void QVVectorPacket::MovePacket(int p, const tagPOINT &delta) {
  _VPACKET &v = m_packet.At(p);
  // Start, control and end points and the extent shift together. The search tree is not told, so a
  // packet already filed has to be filed again, as MoveDB does.
  v.point.x += delta.x, v.point.y += delta.y;
  for (int r = v.rec; m_rec.Valid(r); r = GetNextRec(r)) MoveRec(r, delta);
  OffsetRect(v.extent, delta);
}

tagRECT QVVectorPacket::InflateRectPacket(int p, const tagRECT &rect) const {
  const _VPACKET &v = m_packet.At(p);
  // The margin is the pen size plus 18, times the largest scale: size 30 at scale 1.5 gives 72
  // units on every side.
  const float grow = v.maxScale * (v.penHead.GetSize() + 18.0f);
  const int m = Round(grow);
  tagRECT r = rect;
  InflateRect(r, m, m);
  return r;
}

void QVVectorPacket::GeneratePacketExtent(int p) {
  _VPACKET &v = m_packet.At(p);
  // Without records there is nothing to measure, and the extent keeps its present value.
  if (!m_rec.Valid(v.rec)) return;
  // The inverted rectangle stands for an empty one, so the union starts from the points themselves
  // and does not take in the page origin.
  tagRECT u{1, 1, 0, 0};
  UnionRect(u, u, v.point);
  float m = v.maxScale;
  for (int r = v.rec; m_rec.Valid(r); r = GetNextRec(r)) {
    // A quadratic curve stays within the triangle of its start, control and end points, so their
    // bounds enclose it without sampling. The box may be larger than the curve.
    UnionRect(u, u, GetRecPoint(r, 0));
    UnionRect(u, u, GetRecPoint(r, 1));
    m = std::max(m, GetRecPresMaxScale(r));
  }
  // Stored before the next call, because InflateRectPacket takes the scale from the packet. The
  // value can grow here but not shrink.
  v.maxScale = m;
  v.extent = InflateRectPacket(p, u);
}

void QVVectorPacket::AdjustPresDistance(int p) {
  int prev = 0;
  UCTArray<_VVPRESSURE> samples;
  for (int r = GetPacketRec(p); m_rec.Valid(r); prev = r, r = GetNextRec(r)) {
    // Skipping still runs the loop's step, so this record becomes prev and the next curve starts
    // from the right place.
    if (!GetRecPres(r)) continue;
    const tagPOINT curve[3] = {SegmentStart(p, prev), GetRecPoint(r, 0), GetRecPoint(r, 1)};
    const double length = BezierLength2D(curve, 64);
    const int n = GetRecPresArray(r, samples);
    const double last = samples[n - 1].distance;
    // A last distance of 0 cannot be scaled up and would divide by zero. Otherwise the samples are
    // stretched to the curve's length: 0, 50 and 100 on a curve of length 300 become 0, 150 and
    // 300.
    if (last == length || last == 0) continue;
    for (int k = 0; k < n; ++k) samples[k].distance = static_cast<float>(length * samples[k].distance / last);
    OverwriteRecPresArray(r, samples);
  }
}

double QVVectorPacket::GetNearPosCurve(int p, const tagPOINT &point, tagPOINT &near, int *record,
                                       int *position) const {
  // If no candidate is found, as in a packet without records, the result is the root of this
  // value, about 46341, with near at (0, 0) and record at 0.
  int best = 2147483647;
  near = {0, 0};
  if (record) *record = 0;
  if (position) *position = 0;
  int prev = 0;
  const int first = GetPacketRec(p);
  std::vector<tagPOINT> samples;
  for (int r = first; m_rec.Valid(r); prev = r, r = GetNextRec(r)) {
    const tagPOINT s = SegmentStart(p, prev), c = GetRecPoint(r, 0), e = GetRecPoint(r, 1);
    const tagPOINT curve[3] = {s, c, e};
    const bool last = GetNextRec(r) == 0;
    // Cuts the curve into pieces of about 64 units: a length of 640 gives 10. At least one piece
    // is made, and at most a million, which bounds the sample buffer.
    const int n = std::max(1, static_cast<int>(std::min(BezierLength2D(curve, 64) / 64, 1e6)));
    samples.resize(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
      const double t = static_cast<double>(i) / n, u = 1 - t;
      samples[static_cast<size_t>(i)] = {static_cast<LONG>(u * u * s.x + 2 * t * u * c.x + t * t * e.x),
                                         static_cast<LONG>(u * u * s.y + 2 * t * u * c.y + t * t * e.y)};
    }
    for (int i = 1; i <= n; ++i) {
      const tagPOINT &a = samples[static_cast<size_t>(i) - 1], &b = samples[static_cast<size_t>(i)];
      tagPOINT f{};
      PtPosOnLine(point, a, b, f);
      tagPOINT candidate{};
      // The foot of the perpendicular counts if it falls on the piece. Beyond a piece, only the
      // two outer ends of the whole stroke are candidates; inner joints are passed over.
      if (PtOnLine(a, b, f, 1))
        candidate = f;
      else if (i == 1 && r == first)
        candidate = a;
      else if (i == n && last)
        candidate = b;
      else
        continue;
      const int d = SquareLineLength(candidate, point);
      // On equal distances the earlier piece is kept.
      if (d < best) {
        best = d;
        near = candidate;
        if (record) *record = r;
        // Counted from the start of this record in steps of 64 units, so it is an approximate
        // distance along the curve.
        if (position) *position = i * 64;
      }
    }
  }
  return std::sqrt(static_cast<double>(best));
}

int QVVectorPacket::MemoryCheck(int alert, int reserve) const {
  // The reserve is the number of blocks that must still be unused in each pool. With a reserve of
  // 1 the check fails as soon as one pool has taken its last block.
  if (GetPresBlkCount() <= QVVECTOR_PRES_BLOCKS - reserve && GetRecBlkCount() <= QVVECTOR_REC_BLOCKS - reserve &&
      GetPacketBlkCount() <= QVVECTOR_PACKET_BLOCKS - reserve)
    return 1;
  if (alert) {
    UCAlert a;
    a.SetAlertID(QVVECTOR_ALERT_NEARLY_FULL, 0);
    QVMain *main = QVMain::GetMain();
    a.doAlert(nullptr, main ? main->GetStringResource() : nullptr);
  }
  return 0;
}

void QVVectorPacket::Save(UCArchive &ar, int p) const {
  const _VPACKET &v = m_packet.At(p);
  ar.BeginSection();
  ar << v.flg << v.drawFlg;
  // A head that would be swapped on reading goes out swapped, so that reading gives it back as it is:
  // written raw, a damaged head would change at every save, and a swapped real could not be read again.
  _VPENHEAD head = v.penHead;
  if (!head.ReadsAsWritten()) head.SwapBytes();
  ar.Write(head.bytes, sizeof head.bytes);
  ar << v.color << int32_t{v.point.x} << int32_t{v.point.y};
  ar << int32_t{v.extent.left} << int32_t{v.extent.top} << int32_t{v.extent.right} << int32_t{v.extent.bottom};
  ar << v.id << v.maxScale;
  for (int r = v.rec; m_rec.Valid(r); r = GetNextRec(r)) {
    ar << int32_t{1};
    QVVectorRecord::Save(ar, r);
  }
  ar << int32_t{0};
  ar.EndSection();
}

int QVVectorPacket::Load(UCArchive &ar) {
  ar.BeginSection();
  // One check covers the 92 fixed bytes, so the reads up to the first marker need none of their
  // own.
  Need(ar, kPacketFixed);
  // The packet is in the list before its records are read, so an error further on leaves a partial
  // one behind. The database therefore loads into a separate table.
  const int p = NewPacket();
  _VPACKET &v = m_packet.At(p);
  ar >> v.flg >> v.drawFlg;
  ar.Read(v.penHead.bytes, sizeof v.penHead.bytes);
  v.penHead.FixByteOrder();
  int32_t f[6];
  ar >> v.color;
  for (int32_t &x : f) ar >> x;
  v.point = {f[0], f[1]};
  v.extent = {f[2], f[3], f[4], f[5]};
  // Replaces the ID and scale that NewPacket filled in.
  ar >> v.id >> v.maxScale;
  int prev = 0;
  while (Marker(ar)) AppendPacketRec(p, prev, QVVectorRecord::Load(ar));
  ar.EndSection();
  return p;
}

// ---- database -------------------------------------------------------------------------------------

void QVVectorDataBase::Init() {
  if (m_init) return;
  m_packet.Init();
  m_init = 1;
}

void QVVectorDataBase::Cleanup() {
  if (!m_init) return;
  m_packet.Cleanup();
  m_search.Cleanup();
  m_id = 0;
}

void QVVectorDataBase::Release() {
  m_packet.Release();
  m_search.Release();
  m_id = 0;
  // After this, Init has to run again; Cleanup by contrast leaves the database ready for use.
  m_init = 0;
}

int QVVectorDataBase::RegPacketFromCurve(const _VCURVE *curves, int n, const _VVPRESSURE *pressures,
                                         const _VREGISTINFO &info) {
  // 0 is no packet index, so callers can take it as nothing registered.
  if (n <= 0) return 0;
  int p = 0;
  try {
    p = m_packet.NewPacket();
    _VPACKET &v = m_packet.GetPacket(p);
    v.flg = info.flg;
    // Only the first curve's start is stored; a later curve is taken to begin where the one before
    // it ends.
    v.point = curves[0].start;
    v.color = info.color;
    v.penHead = info.penHead;
    v.drawFlg = info.drawFlg;
    v.id = m_id++;
    int prev = 0;
    for (int i = 0; i < n; ++i) {
      const int r = m_packet.NewRec();
      m_packet.SetRecPoint(r, 0, curves[i].control);
      m_packet.SetRecPoint(r, 1, curves[i].end);
      m_packet.AppendPacketRec(p, prev, r);
      int last = 0;
      for (int k = 0; k < curves[i].presCount; ++k) {
        const int s = m_packet.NewPres();
        // Each curve names its run in the shared pressure array by first index and count. The
        // array is not read for curves with a count of 0.
        m_packet.SetPresPres(s, pressures[curves[i].firstPres + k]);
        m_packet.AppendRecPres(r, last, s);
      }
    }
    // Works out the extent and largest scale from the finished chain, before Insert files the
    // packet.
    m_packet.GeneratePacketExtent(p);
    Insert(p);
    return p;
  } catch (const UCException &) {
    // What was built stays in the table, outside the tree.
    return 0;
  }
}

int QVVectorDataBase::RegPacketFromPacket(const QVVectorPacket &source, int q, int newId, const tagPOINT *delta) {
  const int p = m_packet.CreateClonePacket(source, q);
  if (delta) m_packet.MovePacket(p, *delta);
  m_packet.AdjustPresDistance(p);
  // With newId the clone gets the next ID. Otherwise it keeps the source's, and the counter is
  // lifted past it: ID 12 with the counter at 5 moves the counter to 13.
  if (newId) {
    m_packet.SetPacketID(p, m_id++);
  } else if (m_id <= m_packet.GetPacketID(p)) {
    m_id = m_packet.GetPacketID(p) + 1;
  }
  Insert(p);
  return p;
}

void QVVectorDataBase::RegPacketFromPacketClass(const QVVectorPacket &source, int newId, const tagPOINT *delta,
                                                UCTArray<int> *added) {
  // The source must not be this database's own table: clones are added at the end of the list, and
  // the walk would go on to reach them.
  for (int q = source.GetPacketHead(); q; q = source.GetNextPacket(q)) {
    const int p = RegPacketFromPacket(source, q, newId, delta);
    if (added) added->Add(p);
  }
}

int QVVectorDataBase::CopyDB(QVVectorDataBase &to, const tagPOINT *delta) const {
  for (int q = m_packet.GetPacketHead(); q; q = m_packet.GetNextPacket(q)) {
    QVVectorPacket &t = to.m_packet;
    const int p = t.CreateClonePacket(m_packet, q);
    if (delta) t.MovePacket(p, *delta);
    t.AdjustPresDistance(p);
    t.SetPacketID(p, to.m_id++);
    to.Insert(p);
    // Stops once the target has no spare block left in some pool. The packets copied so far stay,
    // the user is alerted, and 0 is returned.
    if (!to.MemoryCheck(0, 1)) {
      to.MemoryCheck(1, 2);
      return 0;
    }
  }
  // The copy is complete, but fewer than two spare blocks still bring up the alert.
  to.MemoryCheck(1, 2);
  return 1;
}

void QVVectorDataBase::OptimizeDB() {
  if (!m_init) return;
  QVVectorPacket temp;
  temp.Init();
  // Copies the packets that have records to a table aside, leaving out empty ones. This is done
  // before the cleanup, so an error while copying leaves the database as it was.
  for (int q = m_packet.GetPacketHead(); q; q = m_packet.GetNextPacket(q))
    if (m_packet.GetPacketRec(q)) temp.CreateClonePacket(m_packet, q);
  m_packet.Cleanup();
  m_search.Cleanup();
  // Packets are numbered again from 0 and get new indices, so IDs and indices held from before no
  // longer apply.
  m_id = 0;
  for (int q = temp.GetPacketHead(); q; q = temp.GetNextPacket(q)) {
    const int p = m_packet.CreateClonePacket(temp, q);
    m_packet.AdjustPresDistance(p);
    m_packet.SetPacketID(p, m_id++);
    Insert(p);
  }
}

void QVVectorDataBase::InitSearchForLayer() {
  m_search.Release();
  // With no layer set, the tree is set up over an empty area.
  tagRECT area{0, 0, 0, 0};
  if (m_layer) RectLayerToVector(tagRECT{0, 0, m_layer->GetWidth(), m_layer->GetHeight()}, area);
  m_search.Init(area);
}

void QVVectorDataBase::MoveDB(const tagPOINT &delta) {
  InitSearchForLayer();
  for (int p = m_packet.GetPacketHead(); p; p = m_packet.GetNextPacket(p)) {
    // The old tree is gone, so the node and slot remembered in the packet are cleared before it is
    // inserted into the new one.
    m_packet.SetPacketGDBNode(p, 0);
    m_packet.SetPacketGDBSlot(p, 0);
    m_packet.MovePacket(p, delta);
    Insert(p);
  }
}

// A move by nothing leaves the coordinates alone and files the packets afresh, over the layer's
// present size and offset.
void QVVectorDataBase::RebuildSearch() { MoveDB({0, 0}); }

void QVVectorDataBase::DelPacket(int p) {
  if (!m_packet.IsPacketIndex(p)) return;
  // The tree lets go of the packet while its entry still exists; after DelPacket the index may be
  // given to another stroke.
  m_search.DeleteTree(&m_packet, p);
  m_packet.DelPacket(p);
}

void QVVectorDataBase::DelPacket(const tagRECT &rect) {
  const int n = SearchVector(rect);
  // The hits are copied out first, so the loop does not lean on the search's result list while
  // deletions change the tree.
  std::vector<int> found;
  for (int i = 0; i < n; ++i) found.push_back(GetFindPacket(i));
  for (int p : found) DelPacket(p);
}

int QVVectorDataBase::SearchVector(const tagRECT &rect) {
  m_search.SearchTree(&m_packet, rect);
  return m_search.GetFindCount();
}

void QVVectorDataBase::ResetPacketSearch(int p) {
  m_search.DeleteTree(&m_packet, p);
  Insert(p);
}

void QVVectorDataBase::ResetPacketSearch(const UCTArray<int> &packets) {
  // The whole set leaves the tree before the first packet goes back in.
  for (int i = 0; i < packets.GetSize(); ++i) m_search.DeleteTree(&m_packet, packets[i]);
  for (int i = 0; i < packets.GetSize(); ++i) Insert(packets[i]);
}

void QVVectorDataBase::SaveList(UCArchive &ar, const std::vector<int> &packets) const {
  ar.BeginSection();
  ar << QVVECTOR_MAGIC << QVVECTOR_KIND << QVVECTOR_VERSION;
  for (int p : packets) {
    ar << int32_t{1};
    m_packet.Save(ar, p);
  }
  ar << int32_t{0};
  ar.EndSection();
}

void QVVectorDataBase::Save(UCArchive &ar) const {
  std::vector<int> all;
  for (int p = m_packet.GetPacketHead(); p; p = m_packet.GetNextPacket(p)) all.push_back(p);
  SaveList(ar, all);
}

void QVVectorDataBase::SaveFromExtent(UCArchive &ar, const tagRECT &rect) {
  const int n = SearchVector(rect);
  std::vector<int> found;
  for (int i = 0; i < n; ++i) found.push_back(GetFindPacket(i));
  SaveList(ar, found);
}

void QVVectorDataBase::SaveFromArray(UCArchive &ar, const UCTArray<int> &packets) const {
  std::vector<int> list;
  for (int i = 0; i < packets.GetSize(); ++i)
    if (m_packet.IsPacketIndex(packets[i])) list.push_back(packets[i]);
  SaveList(ar, list);
}

void QVVectorDataBase::Load(UCArchive &ar) {
  ar.BeginSection();
  // Covers the three header words, which are checked before a packet is read.
  Need(ar, 12);
  uint32_t magic = 0, kind = 0, version = 0;
  ar >> magic >> kind;
  if (magic != QVVECTOR_MAGIC || kind != QVVECTOR_KIND) ucThrowError(kBadData);
  ar >> version;
  if (version != QVVECTOR_VERSION) ucThrowError(kBadVersion);
  // Read into a table aside, so that a damaged database adds nothing.
  QVVectorPacket read;
  read.Init();
  try {
    while (Marker(ar)) read.Load(ar);
  } catch (const UCException &e) {
    // A full table, or a section running past the one around it (the archive's parameter error).
    if (e.GetErrorCode() == QVVECTOR_ERR_FULL || e.GetErrorCode() == UC_ERR_PARAMETER) ucThrowError(kBadData);
    throw;
  }
  ar.EndSection();
  for (int q = read.GetPacketHead(); q; q = read.GetNextPacket(q))
    if (!AllFinite(read, q)) ucThrowError(kBadData);
  // The clones stay out of the tree until the whole set has been copied; the second loop then
  // files them.
  std::vector<int> added;
  try {
    for (int q = read.GetPacketHead(); q; q = read.GetNextPacket(q)) {
      const int p = m_packet.CreateClonePacket(read, q);
      added.push_back(p);
    }
  } catch (const UCException &e) {
    for (int p : added) m_packet.DelPacket(p);
    if (e.GetErrorCode() == QVVECTOR_ERR_FULL) ucThrowError(kBadData);
    throw;
  }
  for (int p : added) {
    const int32_t id = m_packet.GetPacketID(p);
    // Loaded packets keep their IDs and the counter moves past the highest: ID 7 with the counter
    // at 3 gives 8. At the largest 32-bit value it stays put, since adding 1 would overflow.
    if (m_id <= id) m_id = id == 2147483647 ? id : id + 1;
    Insert(p);
  }
}
