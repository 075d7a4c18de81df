// The older vector engine's data: packets (strokes or faces) made of quadratic segments (records) that
// carry pressure samples, in units of 1/4800 inch from the page origin. Only what reading, writing,
// moving, copying and the conversion to the current engine need is here; these objects draw nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/ucrect.h"
#include "platform/ulw/ulwtypes.h"

class UCArchive;
class QVLayer;

struct _VVPRESSURE {
  float scale = 0;
  float flat = 0;
  float direct = 0;
  float distance = 0;
};

// The pen head's 48 bytes are kept as stored; the fields are decoded on demand, in the order the file
// was written in.
struct _VPENHEAD {
  unsigned char bytes[48] = {};
  float GetFlatness() const;
  float GetAngle() const;
  float GetSize() const;
  int16_t GetKind() const;
  int16_t GetCount() const;
  // Vertex i (0 to 7), in units of size / 30.
  void GetVertex(int i, int16_t &x, int16_t &y) const;
  void Set(float flatness, float angle, float size, int16_t kind, const int16_t *xy, int16_t count);
  // Swaps the three floats and the eighteen 16-bit values when the head reads as written big-endian.
  void FixByteOrder();
};

struct QVLegacyRecord {
  POINT control{};
  POINT end{};
  std::vector<_VVPRESSURE> pressures;
};

struct QVLegacyPacket {
  uint32_t flg = 0;
  uint32_t drawFlg = 0;
  _VPENHEAD penHead;
  uint32_t color = 0;
  POINT point{};
  RECT extent{};
  int32_t id = 0;
  float maxScale = 1.0f;
  std::vector<QVLegacyRecord> records;
};

// Converts rectangles between a layer's pixels and the engine's units.
class QVVectorBase {
 public:
  virtual ~QVVectorBase() = default;
  void SetLayerObject(QVLayer *layer) { m_layer = layer; }
  QVLayer *GetLayerObject() const { return m_layer; }
  void RectLayerToVector(const UCRect &in, UCRect &out) const;
  void RectVectorToLayer(const UCRect &in, UCRect &out) const;

 protected:
  QVLayer *m_layer = nullptr;
};

inline constexpr uint32_t QVVECTOR_MAGIC = 0x51565953;  // 'QVYS'
inline constexpr uint32_t QVVECTOR_KIND = 0x56454354;   // 'VECT'
inline constexpr uint32_t QVVECTOR_VERSION = 0x40000;
inline constexpr int QVVECTOR_MAX_PACKETS = 16383;
inline constexpr int QVVECTOR_MAX_ITEMS = 262143;  // records, and pressure samples, per store

// The packet store. Packet indexes run from 1 in list order; a deletion renumbers those after it.
class QVVectorDataBase : public QVVectorBase {
 public:
  void Init() { m_init = 1; }
  int IsInit() const { return m_init; }
  void Cleanup();

  int GetPacketCount() const { return static_cast<int>(m_packets.size()); }
  QVLegacyPacket &GetPacket(int index) { return m_packets.at(static_cast<size_t>(index - 1)); }
  const QVLegacyPacket &GetPacket(int index) const { return m_packets.at(static_cast<size_t>(index - 1)); }
  int32_t GetNextID() const { return m_nextId; }
  // Blocks of 1024 entries the pools would use (index 0 is never handed out).
  int GetPresBlkCount() const { return (m_presCount + 1) / 1024; }
  int GetRecBlkCount() const { return (m_recCount + 1) / 1024; }
  int GetPacketBlkCount() const { return (GetPacketCount() + 1) / 1024; }
  // 1 when each pool has at least `reserve` blocks to spare.
  int MemoryCheck(int reserve) const;

  // Appends a copy of the packet, moved by the delta when given; newId 1 numbers it from this store,
  // 0 keeps its number. Raises an error when a pool is full. Returns its index.
  int RegPacketFromPacket(const QVLegacyPacket &packet, int newId, const POINT *delta);
  // Copies every packet into the other store; 0 when that store ran short of room.
  int CopyDB(QVVectorDataBase &to, const POINT *delta) const;
  void MoveDB(const POINT &delta);
  void DelPacket(int index);
  void DelPacket(const UCRect &rect);
  // The rectangle grown by the packet's pen head reach on all four sides.
  void InflateRectPacket(int index, RECT &rect) const;
  // Bounds of the packet's points grown by its reach; a packet without records keeps its extent.
  void GeneratePacketExtent(int index);

  void Save(UCArchive &ar) const;
  // Adds the stored packets. Wrong tag words or damaged data raise 0x2001000B, another version 0x2001000C.
  void Load(UCArchive &ar);

 private:
  void CountIn(const QVLegacyPacket &packet, int sign);

  int m_init = 0;
  std::vector<QVLegacyPacket> m_packets;
  int32_t m_nextId = 0;
  int m_recCount = 0;
  int m_presCount = 0;
};

// The object an older vector layer holds: its store, and the drawing of it.
class QVVector : public QVVectorBase {
 public:
  void Init() { m_db.Init(); }
  QVVectorDataBase *GetDataBaseObject() { return &m_db; }
  const QVVectorDataBase *GetDataBaseObject() const { return &m_db; }
  void SetLayerObject(QVLayer *layer) {
    QVVectorBase::SetLayerObject(layer);
    m_db.SetLayerObject(layer);
  }

 private:
  QVVectorDataBase m_db;
};
