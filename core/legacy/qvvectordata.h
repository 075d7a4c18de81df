// The older vector engine's data: packets (strokes or filled faces) made of quadratic segments
// (records), each record with a chain of pressure samples, all in index-pooled tables. Coordinates are
// vector units (1/4800 inch, absolute on the page). Index 0 means none; every chain ends on an item that
// links to itself; freed items are recycled through free lists.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/memory/uctarray.h"
#include "core/legacy/qvvectorbase.h"
#include "core/legacy/qvvectorrender.h"
#include "core/legacy/qvvectorsearch.h"

class UCVOffscreen;

class UCArchive;

struct _VVPRESSURE {
  float scale;
  float flat;
  float direct;
  float distance;
};

struct _VPRES {
  float scale;
  float flat;
  float direct;
  float distance;
  int32_t connect;
  int32_t recycle;
};

struct _VRECORD {
  tagPOINT point[2];  // control point, end point; the start is the previous end or the packet's point
  int32_t pres;
  int32_t connect;
  int32_t recycle;
};

// The pen head's 48 bytes are kept as stored (little-endian); the fields are decoded on demand.
struct _VPENHEAD {
  unsigned char bytes[48];
  float GetFlatness() const;
  float GetAngle() const;
  float GetSize() const;
  int16_t GetKind() const;
  // The vertex count as drawn: a damaged head's count is held to 0..8, the eight vertices there are.
  int GetCount() const;
  int16_t GetStoredCount() const;
  // Vertex i (0 to 7), in units of size / 30.
  void GetVertex(int i, int16_t &x, int16_t &y) const;
  void Set(float flatness, float angle, float size, int16_t kind, const int16_t *xy, int16_t count);
  // 1 when flatness and vertex count lie in their ranges, so the head needs no swapping.
  int ReadsAsWritten() const;
  // The three floats and the eighteen 16-bit values in the other byte order.
  void SwapBytes();
  // Swaps when the head reads as written big-endian.
  void FixByteOrder();
};

struct _VPACKET {
  uint32_t flg;
  uint32_t drawFlg;
  uint32_t color;
  int32_t rec;
  int32_t linkNext;
  int32_t linkPrev;
  tagPOINT point;
  tagRECT extent;
  int32_t gdbNode;
  int32_t gdbSlot;
  int32_t id;
  float maxScale;
  _VPENHEAD penHead;
  int32_t recycle;
};

struct _VREGISTINFO {
  uint32_t flg;
  uint32_t color;
  uint32_t drawFlg;
  _VPENHEAD penHead;
};

struct _VCURVE {
  tagPOINT start;
  tagPOINT control;
  tagPOINT end;
  float length;
  int32_t firstPres;
  int32_t presCount;
  int32_t endIndex;
};

struct _VSTROKE {
  int32_t x, y;
  float scale, direct, flat, distance;
  int32_t index;
  int32_t endKind;
  int32_t corner;
};

inline constexpr uint32_t QVVECTOR_MAGIC = 0x51565953;  // 'QVYS'
inline constexpr uint32_t QVVECTOR_KIND = 0x56454354;   // 'VECT'
inline constexpr uint32_t QVVECTOR_VERSION = 0x40000;
inline constexpr int QVVECTOR_BLOCK = 1024;
inline constexpr int QVVECTOR_PRES_BLOCKS = 256;
inline constexpr int QVVECTOR_REC_BLOCKS = 256;
inline constexpr int QVVECTOR_PACKET_BLOCKS = 16;
// The error a full table raises.
inline constexpr int QVVECTOR_ERR_FULL = 8;
inline constexpr unsigned QVVECTOR_ALERT_NEARLY_FULL = 0x408001FCu;

// Blocks of 1024 items that never move once made, so indices and references stay valid while the
// table grows.
template <class T, int Blocks>
class QVVectorPool {
 public:
  QVVectorPool() = default;
  QVVectorPool(const QVVectorPool &src) { *this = src; }
  QVVectorPool &operator=(const QVVectorPool &src);

  T &At(int i) { return m_blocks[static_cast<size_t>(i >> 10)][i & 1023]; }
  const T &At(int i) const { return m_blocks[static_cast<size_t>(i >> 10)][i & 1023]; }
  bool Valid(int i) const { return i > 0 && i < m_high; }
  int GetHigh() const { return m_high; }
  int GetCapacity() const { return m_capacity; }
  int GetFree() const { return m_free; }
  int GetBlkCount() const { return m_high / QVVECTOR_BLOCK; }
  // Returns 1 when the first block was made (the caller resets what hangs on it).
  int Realloc(int n);
  int New();
  void Del(int i);
  void Clr(int i) { At(i) = T{}; }
  void Cleanup();
  void Release();

 private:
  std::vector<std::unique_ptr<T[]>> m_blocks;
  int m_capacity = 0;
  int m_high = 0;
  int m_free = 0;
};

class QVVectorPres : public QVVectorBase {
 public:
  QVVectorPres() = default;
  ~QVVectorPres() override = default;
  void Init() { m_presInit = 1; }
  void Cleanup() { m_pres.Cleanup(); }
  void Release() {
    m_pres.Release();
    m_presInit = 0;
  }
  int IsInit() const { return m_presInit; }

  int NewPres();
  void DelPres(int i) { m_pres.Del(i); }
  void ClrPres(int i) { m_pres.Clr(i); }
  void ReallocPres(int n) { m_pres.Realloc(n); }
  int GetPresBlkCount() const { return m_pres.GetBlkCount(); }
  int GetPresHigh() const { return m_pres.GetHigh(); }
  _VPRES &GetPres(int i) { return m_pres.At(i); }
  const _VPRES &GetPres(int i) const { return m_pres.At(i); }
  void SetPresPres(int i, const _VVPRESSURE &p);
  _VVPRESSURE GetPresPres(int i) const;
  int32_t GetPresConnect(int i) const { return m_pres.At(i).connect; }
  void SetPresConnect(int i, int32_t v) { m_pres.At(i).connect = v; }

  void Save(UCArchive &ar, int i) const;
  int Load(UCArchive &ar);

 protected:
  QVVectorPool<_VPRES, QVVECTOR_PRES_BLOCKS> m_pres;
  int m_presInit = 0;
};

class QVVectorRecord : public QVVectorPres {
 public:
  void Init() {
    QVVectorPres::Init();
    m_recInit = 1;
  }
  void Cleanup() {
    QVVectorPres::Cleanup();
    m_rec.Cleanup();
  }
  void Release() {
    QVVectorPres::Release();
    m_rec.Release();
    m_recInit = 0;
  }

  int NewRec();
  // Frees the record and its pressure chain.
  void DelRec(int r);
  void ClrRec(int r) { m_rec.Clr(r); }
  void ReallocRec(int n) { m_rec.Realloc(n); }
  int GetRecBlkCount() const { return m_rec.GetBlkCount(); }
  int GetRecHigh() const { return m_rec.GetHigh(); }
  _VRECORD &GetRec(int r) { return m_rec.At(r); }
  const _VRECORD &GetRec(int r) const { return m_rec.At(r); }
  const tagPOINT &GetRecPoint(int r, int i) const { return m_rec.At(r).point[i]; }
  void SetRecPoint(int r, int i, const tagPOINT &p) { m_rec.At(r).point[i] = p; }
  int32_t GetRecPres(int r) const { return m_rec.At(r).pres; }
  void SetRecPres(int r, int32_t p) { m_rec.At(r).pres = p; }
  int32_t GetRecConnect(int r) const { return m_rec.At(r).connect; }
  void SetRecConnect(int r, int32_t c) { m_rec.At(r).connect = c; }

  // Links pressure item i after prev (0: as the record's first), i ending the chain; prev becomes i.
  void AppendRecPres(int r, int &prev, int i);
  void MoveRec(int r, const tagPOINT &delta);
  void ReleaseRecPres(int r);
  int GetRecPresCount(int r) const;
  float GetRecPresMaxScale(int r) const;
  int GetRecPresArray(int r, UCTArray<_VVPRESSURE> &out) const;
  void SetRecPresArray(int r, const UCTArray<_VVPRESSURE> &in);
  void OverwriteRecPresArray(int r, const UCTArray<_VVPRESSURE> &in);

  void Save(UCArchive &ar, int r) const;
  int Load(UCArchive &ar);

 protected:
  QVVectorPool<_VRECORD, QVVECTOR_REC_BLOCKS> m_rec;
  int m_recInit = 0;
};

class QVVectorPacket : public QVVectorRecord {
 public:
  void Init() {
    QVVectorRecord::Init();
    m_packetInit = 1;
  }
  void Cleanup();
  void Release();
  int IsInit() const { return m_packetInit; }

  int NewPacket();
  void DelPacket(int p);
  void ClrPacket(int p) { m_packet.Clr(p); }
  void ReallocPacket(int n);
  int GetPacketBlkCount() const { return m_packet.GetBlkCount(); }
  int GetPacketHigh() const { return m_packet.GetHigh(); }
  int GetPacketHead() const { return m_head; }
  int GetPacketTail() const { return m_tail; }
  int32_t GetIDCounter() const { return m_idCounter; }
  // The next packet in list order, 0 after the last.
  int GetNextPacket(int p) const {
    const int n = m_packet.At(p).linkNext;
    return n == p ? 0 : n;
  }
  // The next record of a packet's chain, 0 after the last.
  int GetNextRec(int r) const {
    const int n = m_rec.At(r).connect;
    return n == r ? 0 : n;
  }
  int GetNextPres(int i) const {
    const int n = m_pres.At(i).connect;
    return n == i ? 0 : n;
  }
  int GetPacketCount() const;
  _VPACKET &GetPacket(int p) { return m_packet.At(p); }
  const _VPACKET &GetPacket(int p) const { return m_packet.At(p); }
  bool IsPacketIndex(int p) const { return m_packet.Valid(p); }

  uint32_t GetPacketFlg(int p) const { return m_packet.At(p).flg; }
  void SetPacketFlg(int p, uint32_t bits, int mode) { SetBits(m_packet.At(p).flg, bits, mode); }
  uint32_t GetPacketDrawFlg(int p) const { return m_packet.At(p).drawFlg; }
  void SetPacketDrawFlg(int p, uint32_t bits, int mode) { SetBits(m_packet.At(p).drawFlg, bits, mode); }
  uint32_t GetPacketColor(int p) const { return m_packet.At(p).color; }
  void SetPacketColor(int p, uint32_t c) { m_packet.At(p).color = c; }
  int32_t GetPacketRec(int p) const { return m_packet.At(p).rec; }
  void SetPacketRec(int p, int32_t r) { m_packet.At(p).rec = r; }
  const tagPOINT &GetPacketPoint(int p) const { return m_packet.At(p).point; }
  void SetPacketPoint(int p, const tagPOINT &pt) { m_packet.At(p).point = pt; }
  const tagRECT &GetPacketExtent(int p) const { return m_packet.At(p).extent; }
  void SetPacketExtent(int p, const tagRECT &r) { m_packet.At(p).extent = r; }
  int32_t GetPacketGDBNode(int p) const { return m_packet.At(p).gdbNode; }
  void SetPacketGDBNode(int p, int32_t n) { m_packet.At(p).gdbNode = n; }
  int32_t GetPacketGDBSlot(int p) const { return m_packet.At(p).gdbSlot; }
  void SetPacketGDBSlot(int p, int32_t s) { m_packet.At(p).gdbSlot = s; }
  void IncPacketGDBSlot(int p) { ++m_packet.At(p).gdbSlot; }
  void DecPacketGDBSlot(int p) { --m_packet.At(p).gdbSlot; }
  int32_t GetPacketID(int p) const { return m_packet.At(p).id; }
  void SetPacketID(int p, int32_t id) { m_packet.At(p).id = id; }
  float GetPacketMaxScale(int p) const { return m_packet.At(p).maxScale; }
  void SetPacketMaxScale(int p, float s) { m_packet.At(p).maxScale = s; }
  const _VPENHEAD &GetPacketPenHead(int p) const { return m_packet.At(p).penHead; }
  void SetPacketPenHead(int p, const _VPENHEAD &h) { m_packet.At(p).penHead = h; }

  // Links record r after prev (0: as the packet's first), r ending the chain; prev becomes r.
  void AppendPacketRec(int p, int &prev, int r);
  void AddPacketLink(int p);
  void DelPacketLink(int p);
  void CopyPacketInfo(int p, const QVVectorPacket &source, int q);
  int CreateCloneRec(const QVVectorPacket &source, int r);
  int CreateClonePacket(const QVVectorPacket &source, int q);
  void MovePacket(int p, const tagPOINT &delta);
  void GeneratePacketExtent(int p);
  tagRECT InflateRectPacket(int p, const tagRECT &rect) const;
  void AdjustPresDistance(int p);
  double GetNearPosCurve(int p, const tagPOINT &point, tagPOINT &near, int *record, int *position) const;
  // 1 when each table keeps `reserve` blocks to spare; else, with alert set, warns the person.
  int MemoryCheck(int alert, int reserve) const;

  void Save(UCArchive &ar, int p) const;
  int Load(UCArchive &ar);

 private:
  static void SetBits(uint32_t &v, uint32_t bits, int mode);
  // The segment's start: the packet's point for the first record, else the previous record's end.
  tagPOINT SegmentStart(int p, int prevRec) const { return prevRec ? GetRecPoint(prevRec, 1) : GetPacketPoint(p); }

  QVVectorPool<_VPACKET, QVVECTOR_PACKET_BLOCKS> m_packet;
  int m_packetInit = 0;
  int m_head = 0;
  int m_tail = 0;
  int32_t m_idCounter = 0;
};

class QVVectorDataBase : public QVVectorBase {
 public:
  QVVectorDataBase() = default;
  ~QVVectorDataBase() override { Release(); }
  QVVectorDataBase(const QVVectorDataBase &) = default;
  QVVectorDataBase &operator=(const QVVectorDataBase &) = default;

  void Init();
  void Cleanup();
  void Release();
  int IsInit() const { return m_init; }

  QVVectorPacket &GetPacketTable() { return m_packet; }
  const QVVectorPacket &GetPacketTable() const { return m_packet; }
  QVVectorSearch &GetSearch() { return m_search; }
  int32_t GetIDCounter() const { return m_id; }
  int GetPacketCount() const { return m_packet.GetPacketCount(); }
  int GetPresBlkCount() const { return m_packet.GetPresBlkCount(); }
  int GetRecBlkCount() const { return m_packet.GetRecBlkCount(); }
  int GetPacketBlkCount() const { return m_packet.GetPacketBlkCount(); }

  int RegPacketFromCurve(const _VCURVE *curves, int n, const _VVPRESSURE *pressures, const _VREGISTINFO &info);
  int RegPacketFromPacket(const QVVectorPacket &source, int q, int newId, const tagPOINT *delta);
  void RegPacketFromPacketClass(const QVVectorPacket &source, int newId, const tagPOINT *delta,
                                UCTArray<int> *added);
  int CopyDB(QVVectorDataBase &to, const tagPOINT *delta) const;
  void OptimizeDB();
  void MoveDB(const tagPOINT &delta);
  void RebuildSearch();
  void DelPacket(int p);
  void DelPacket(const tagRECT &rect);
  void GeneratePacketExtent(int p) { m_packet.GeneratePacketExtent(p); }
  tagRECT InflateRectPacket(int p, const tagRECT &rect) const { return m_packet.InflateRectPacket(p, rect); }

  void InitSearch(const tagRECT &rect) { m_search.Init(rect); }
  const tagRECT &GetSearchRect() const { return m_search.GetSearchRect(); }
  int SearchVector(const tagRECT &rect);
  int GetFindPacket(int i) const { return m_search.GetFindPacket(i); }
  void ResetPacketSearch(int p);
  void ResetPacketSearch(const UCTArray<int> &packets);
  int MemoryCheck(int alert, int reserve) const { return m_packet.MemoryCheck(alert, reserve); }

  void Save(UCArchive &ar) const;
  void SaveFromExtent(UCArchive &ar, const tagRECT &rect);
  void SaveFromArray(UCArchive &ar, const UCTArray<int> &packets) const;
  // Adds the stored packets, or nothing: a damaged database raises 0x2001000B, another version 0x2001000C.
  void Load(UCArchive &ar);

 private:
  void SaveList(UCArchive &ar, const std::vector<int> &packets) const;
  void Insert(int p) { m_search.InsertTree(&m_packet, p); }
  // The tree over the layer's whole image.
  void InitSearchForLayer();

  int m_init = 0;
  QVVectorPacket m_packet;
  QVVectorSearch m_search;
  int32_t m_id = 0;
};

// What an older vector layer holds: its database.
class QVVector : public QVVectorBase {
 public:
  void Init() { m_db.Init(); }
  // Each gives 1 when a packet changed a pixel. The store's packets meeting the target rectangle, in the
  // order the search finds them:
  int VectorRender(UCVOffscreen *target, const _VECTORRENDERINFO &info) { return VectorRenderDB(m_db, target, info); }
  static int VectorRenderDB(QVVectorDataBase &db, UCVOffscreen *target, const _VECTORRENDERINFO &info);
  // The listed packets in list order, the wait cursor shown once drawing takes more than a second.
  static int VectorRenderPacket(QVVectorDataBase &db, const int *packets, int count, UCVOffscreen *target,
                                const _VECTORRENDERINFO &info);
  QVVectorDataBase *GetDataBaseObject() { return &m_db; }
  const QVVectorDataBase *GetDataBaseObject() const { return &m_db; }
  void SetLayerObject(QVLayer *layer) {
    QVVectorBase::SetLayerObject(layer);
    m_db.SetLayerObject(layer);
  }

 private:
  QVVectorDataBase m_db;
};
