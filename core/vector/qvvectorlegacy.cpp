/*
 * Holds strokes as packets, each with a pen head, a point and a list of curve records that carry
 * pressure samples, and reads and writes them as one archive section. Copying, moving and loading
 * all go through RegPacketFromPacket, which applies the limits, settles the id and keeps the
 * running counts; DelPacket takes the counts back. Packets are numbered from 1. The rectangle
 * helpers turn layer pixels into vector units and back. Save and Load must keep the same nesting
 * of markers and fields.
 */
#include "core/vector/qvvectorlegacy.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/archive/ucarchive.h"
#include "common/base/ucexception.h"
#include "core/layers/qvlayer.h"

namespace {
constexpr int kBadData = 0x2001000B;
constexpr int kBadVersion = 0x2001000C;
// flg, draw flags, pen head, colour, point, extent, id, max scale.
constexpr uint32_t kPacketFixed = 4 + 4 + 48 + 4 + 8 + 16 + 4 + 4;
// Serves both a record's four coordinates and a pressure sample's four values, 4 bytes each.
constexpr uint32_t kFourValues = 16;

template <class T>
T Get(const unsigned char *p) {
  // Copied bytewise because the pen head is a plain byte array, where a value need not be aligned
  // for its type. The machine's own byte order applies.
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class T>
void Put(unsigned char *p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// Halves go up, below zero too: 2.5 gives 3 and -2.5 gives -2.
int32_t RoundF(float v) { return static_cast<int32_t>(std::floor(v + 0.5f)); }

// Consumes nothing. It comes before the reads, so that a section cut short ends in an error.
void Need(UCArchive &ar, uint32_t bytes) {
  if (ar.GetRemainingSectionSize() < bytes) ucThrowError(kBadData);
}

// Offset and pixel are truncated separately, so that ToLayer can subtract the very same offset.
// Offset 240 at 1200 gives 960 and pixel 75 at 600 gives 600, together 1560.
int32_t ToVector(double offset, double offsetRes, double pixel, double res) {
  return static_cast<int32_t>(offset * 4800 / offsetRes) + static_cast<int32_t>(pixel / res * 4800);
}

// Undoes ToVector: (1560 - 960) * 600 / 4800 = 75. The arguments come in another order than there.
int32_t ToLayer(double v, double offset, double offsetRes, double res) {
  return static_cast<int32_t>((v - static_cast<int32_t>(offset * 4800 / offsetRes)) * res / 4800);
}
}  // namespace

float _VPENHEAD::GetFlatness() const { return Get<float>(bytes); }
float _VPENHEAD::GetAngle() const { return Get<float>(bytes + 4); }
float _VPENHEAD::GetSize() const { return Get<float>(bytes + 8); }
int16_t _VPENHEAD::GetKind() const { return Get<int16_t>(bytes + 12); }
int16_t _VPENHEAD::GetCount() const { return Get<int16_t>(bytes + 14); }

// Vertices fill bytes 16 to 47, four bytes each, so i must lie in 0 to 7.
void _VPENHEAD::GetVertex(int i, int16_t &x, int16_t &y) const {
  x = Get<int16_t>(bytes + 16 + i * 4);
  y = Get<int16_t>(bytes + 18 + i * 4);
}

void _VPENHEAD::Set(float flatness, float angle, float size, int16_t kind, const int16_t *xy, int16_t count) {
  // Clearing first leaves the unused vertex slots zero.
  std::memset(bytes, 0, sizeof bytes);
  Put(bytes, flatness);
  Put(bytes + 4, angle);
  Put(bytes + 8, size);
  Put(bytes + 12, kind);
  Put(bytes + 14, count);
  // xy holds x, y pairs: three vertices copy six values into bytes 16 to 27.
  for (int i = 0; i < std::min<int>(count, 8) * 2; ++i) Put(bytes + 16 + i * 2, xy[i]);
}

// Detects a head stored in the opposite byte order by values that make no sense, and then swaps it
// in place. A count of 3 would read as 768; a count of 0 reads the same both ways, so flatness
// must decide. A flatness of 1.0 read backwards is a tiny positive number, which is why the test
// has a lower bound.
void _VPENHEAD::FixByteOrder() {
  const float flat = GetFlatness();
  const int16_t count = GetCount();
  // NaN fails every comparison, so test for the sound range instead.
  const bool sound = flat >= 0 && flat <= 1 && flat * 100 >= 0.1f && count >= 0 && count <= 8;
  if (sound) return;
  // Three 4-byte reals come first, then 16-bit values: kind, count and vertices.
  for (int o = 0; o < 12; o += 4) std::reverse(bytes + o, bytes + o + 4);
  for (int o = 12; o < 48; o += 2) std::swap(bytes[o], bytes[o + 1]);
}

// Without a layer the rectangle passes through unchanged. Each edge depends only on its own input
// edge, so in and out may be the same object.
void QVVectorBase::RectLayerToVector(const UCRect &in, UCRect &out) const {
  if (!m_layer) {
    out = in;
    return;
  }
  const double d = m_layer->GetOffsetResolution();
  const double r = m_layer->GetResolution();
  const UCPoint &o = m_layer->GetOffset();
  out.left = ToVector(o.x, d, in.left, r);
  out.top = ToVector(o.y, d, in.top, r);
  out.right = ToVector(o.x, d, in.right, r);
  out.bottom = ToVector(o.y, d, in.bottom, r);
}

// All four edges are truncated alike, not widened. With no offset and a resolution of 600, edges
// 81 and 87 both become 10.
void QVVectorBase::RectVectorToLayer(const UCRect &in, UCRect &out) const {
  if (!m_layer) {
    out = in;
    return;
  }
  const double d = m_layer->GetOffsetResolution();
  const double r = m_layer->GetResolution();
  const UCPoint &o = m_layer->GetOffset();
  out.left = ToLayer(in.left, o.x, d, r);
  out.top = ToLayer(in.top, o.y, d, r);
  out.right = ToLayer(in.right, o.x, d, r);
  out.bottom = ToLayer(in.bottom, o.y, d, r);
}

void QVVectorDataBase::Cleanup() {
  if (!m_init) return;
  m_packets.clear();
  m_nextId = 0;
  m_recCount = 0;
  m_presCount = 0;
}

// True while reserve more blocks of each kind would still fit: with reserve 1, at most 255, 255
// and 15 may be in use.
int QVVectorDataBase::MemoryCheck(int reserve) const {
  return GetPresBlkCount() <= 256 - reserve && GetRecBlkCount() <= 256 - reserve &&
         GetPacketBlkCount() <= 16 - reserve;
}

void QVVectorDataBase::CountIn(const QVLegacyPacket &packet, int sign) {
  int pres = 0;
  for (const QVLegacyRecord &r : packet.records) pres += static_cast<int>(r.pressures.size());
  m_recCount += sign * static_cast<int>(packet.records.size());
  m_presCount += sign * pres;
}

// Returns the new packet count, which is also the 1-based index of the packet just added.
int QVVectorDataBase::RegPacketFromPacket(const QVLegacyPacket &packet, int newId, const POINT *delta) {
  int pres = 0;
  for (const QVLegacyRecord &r : packet.records) pres += static_cast<int>(r.pressures.size());
  // All limits are tested before anything changes, so a refused packet leaves the database as it
  // was. The 64-bit sums cannot overflow.
  if (GetPacketCount() + 1 > QVVECTOR_MAX_PACKETS ||
      m_recCount + static_cast<int64_t>(packet.records.size()) > QVVECTOR_MAX_ITEMS ||
      m_presCount + static_cast<int64_t>(pres) > QVVECTOR_MAX_ITEMS)
    ucThrowError(UC_ERR_PARAMETER);
  m_packets.push_back(packet);
  // Only the stored copy is used from here on; packet could refer to an element that push_back has
  // just moved.
  QVLegacyPacket &p = m_packets.back();
  if (delta) {
    const LONG dx = delta->x, dy = delta->y;
    p.point.x += dx;
    p.point.y += dy;
    for (QVLegacyRecord &r : p.records) {
      r.control.x += dx;
      r.control.y += dy;
      r.end.x += dx;
      r.end.y += dy;
    }
    p.extent.left += dx;
    p.extent.right += dx;
    p.extent.top += dy;
    p.extent.bottom += dy;
  }
  // A kept id pushes the counter past itself: with the counter at 5, id 9 makes it 10, while id 3
  // leaves it at 5.
  if (newId) {
    p.id = m_nextId++;
  } else if (m_nextId <= p.id) {
    m_nextId = p.id + 1;
  }
  CountIn(p, 1);
  return GetPacketCount();
}

// The target must be another database, as registering grows the list being walked. On 0 the
// packets copied so far stay there, including the one that used up the spare block.
int QVVectorDataBase::CopyDB(QVVectorDataBase &to, const POINT *delta) const {
  for (const QVLegacyPacket &p : m_packets) {
    to.RegPacketFromPacket(p, 1, delta);
    if (!to.MemoryCheck(1)) return 0;
  }
  return 1;
}

// Takes the list out and registers each packet again, shifted. The counts start from zero because
// registering adds them anew; ids and the id counter keep their values.
void QVVectorDataBase::MoveDB(const POINT &delta) {
  std::vector<QVLegacyPacket> packets;
  packets.swap(m_packets);
  const int32_t next = m_nextId;
  m_recCount = m_presCount = 0;
  for (const QVLegacyPacket &p : packets) RegPacketFromPacket(p, 0, &delta);
  m_nextId = next;
}

void QVVectorDataBase::DelPacket(int index) {
  if (index < 1 || index > GetPacketCount()) return;
  // Counted out before the erase, while its records still exist. Later packets then move down one
  // index.
  CountIn(m_packets[static_cast<size_t>(index - 1)], -1);
  m_packets.erase(m_packets.begin() + (index - 1));
}

void QVVectorDataBase::DelPacket(const UCRect &rect) {
  // Backwards, so that a deletion does not shift the packets still to be tested.
  for (int i = GetPacketCount(); i >= 1; --i) {
    const RECT &e = m_packets[static_cast<size_t>(i - 1)].extent;
    // Touching is not meeting.
    if (e.left < rect.right && rect.left < e.right && e.top < rect.bottom && rect.top < e.bottom) DelPacket(i);
  }
}

// Widens the caller's rectangle by the pen's reach at its largest scale: scale 1.5 and size 7 give
// 1.5 * 25 = 37.5, rounded to 38.
void QVVectorDataBase::InflateRectPacket(int index, RECT &rect) const {
  if (index < 1 || index > GetPacketCount()) return;
  const QVLegacyPacket &p = GetPacket(index);
  const int32_t m = RoundF(p.maxScale * (p.penHead.GetSize() + 18.0f));
  rect.left -= m;
  rect.top -= m;
  rect.right += m;
  rect.bottom += m;
}

void QVVectorDataBase::GeneratePacketExtent(int index) {
  QVLegacyPacket &p = GetPacket(index);
  // With no records the stored extent stays as it is.
  if (p.records.empty()) return;
  RECT u{p.point.x, p.point.y, p.point.x, p.point.y};
  auto add = [&u](const POINT &q) {
    u.left = std::min(u.left, q.x);
    u.top = std::min(u.top, q.y);
    u.right = std::max(u.right, q.x);
    u.bottom = std::max(u.bottom, q.y);
  };
  float m = p.maxScale;
  for (const QVLegacyRecord &r : p.records) {
    add(r.control);
    add(r.end);
    for (const _VVPRESSURE &s : r.pressures) m = std::max(m, s.scale);
  }
  // Must be set before InflateRectPacket, which reads it from the packet. It never falls below 1
  // or below its earlier value: 0.5 with samples up to 0.8 becomes 1.
  p.maxScale = std::max(m, 1.0f);
  InflateRectPacket(index, u);
  p.extent = u;
}

// No counts are written. Each packet, record and sample follows a 1, and a 0 closes its list, so
// an empty database is just the three header values and a 0.
void QVVectorDataBase::Save(UCArchive &ar) const {
  ar.BeginSection();
  ar << QVVECTOR_MAGIC << QVVECTOR_KIND << QVVECTOR_VERSION;
  for (const QVLegacyPacket &p : m_packets) {
    ar << int32_t{1};
    ar << p.flg << p.drawFlg;
    ar.Write(p.penHead.bytes, sizeof p.penHead.bytes);
    ar << p.color << int32_t{p.point.x} << int32_t{p.point.y};
    ar << int32_t{p.extent.left} << int32_t{p.extent.top} << int32_t{p.extent.right} << int32_t{p.extent.bottom};
    ar << p.id << p.maxScale;
    for (const QVLegacyRecord &r : p.records) {
      ar << int32_t{1} << int32_t{r.control.x} << int32_t{r.control.y} << int32_t{r.end.x} << int32_t{r.end.y};
      for (const _VVPRESSURE &s : r.pressures) ar << int32_t{1} << s.scale << s.flat << s.direct << s.distance;
      ar << int32_t{0};
    }
    ar << int32_t{0};
  }
  ar << int32_t{0};
  ar.EndSection();
}

// Adds to the packets already held instead of replacing them.
void QVVectorDataBase::Load(UCArchive &ar) {
  ar.BeginSection();
  uint32_t magic = 0, kind = 0, version = 0;
  Need(ar, 12);
  ar >> magic >> kind;
  if (magic != QVVECTOR_MAGIC || kind != QVVECTOR_KIND) ucThrowError(kBadData);
  ar >> version;
  if (version != QVVECTOR_VERSION) ucThrowError(kBadVersion);
  // Read everything first, so that damaged data adds nothing.
  std::vector<QVLegacyPacket> read;
  // Starting from what is already held makes these limits match those of RegPacketFromPacket, so
  // the registering at the end is not refused halfway.
  int64_t records = m_recCount, pressures = m_presCount;
  for (;;) {
    int32_t marker = 0;
    Need(ar, 4);
    ar >> marker;
    if (marker == 0) break;
    // Tested before this packet is added, hence >=. Records and samples are counted first and use
    // >, and each form lets exactly the maximum through.
    if (GetPacketCount() + static_cast<int64_t>(read.size()) >= QVVECTOR_MAX_PACKETS) ucThrowError(kBadData);
    // The extra 4 bytes are the marker that must follow even when the packet has no records.
    Need(ar, kPacketFixed + 4);
    QVLegacyPacket p;
    ar >> p.flg >> p.drawFlg;
    ar.Read(p.penHead.bytes, sizeof p.penHead.bytes);
    p.penHead.FixByteOrder();
    // The pen head's reals size every stroke's reach.
    if (!std::isfinite(p.penHead.GetFlatness()) || !std::isfinite(p.penHead.GetAngle()) ||
        !std::isfinite(p.penHead.GetSize()))
      ucThrowError(kBadData);
    int32_t v[6];
    ar >> p.color;
    for (int32_t &x : v) ar >> x;
    p.point = {v[0], v[1]};
    p.extent = {v[2], v[3], v[4], v[5]};
    ar >> p.id >> p.maxScale;
    for (;;) {
      Need(ar, 4);
      ar >> marker;
      if (marker == 0) break;
      if (++records > QVVECTOR_MAX_ITEMS) ucThrowError(kBadData);
      Need(ar, kFourValues + 4);
      QVLegacyRecord r;
      int32_t c[4];
      for (int32_t &x : c) ar >> x;
      r.control = {c[0], c[1]};
      r.end = {c[2], c[3]};
      for (;;) {
        Need(ar, 4);
        ar >> marker;
        if (marker == 0) break;
        if (++pressures > QVVECTOR_MAX_ITEMS) ucThrowError(kBadData);
        Need(ar, kFourValues + 4);
        _VVPRESSURE s;
        ar >> s.scale >> s.flat >> s.direct >> s.distance;
        r.pressures.push_back(s);
      }
      p.records.push_back(std::move(r));
    }
    read.push_back(std::move(p));
  }
  ar.EndSection();
  // Stored ids are kept, and the id counter moves past the highest of them.
  for (const QVLegacyPacket &p : read) RegPacketFromPacket(p, 0, nullptr);
}
