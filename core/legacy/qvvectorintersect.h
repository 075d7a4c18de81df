// Region operations of the older vector engine: packets of a database tested against a selection (a
// rectangle in vector units or a mask image), cut at its border, or trimmed back to the nearest crossing
// with another stroke, their pressure samples divided at every split. Results go into two packet tables
// of the operation's own; the database is never changed.
#pragma once

#include <cstdint>
#include <vector>

#include "common/memory/uctarray.h"
#include "core/legacy/qvvectorbase.h"
#include "core/legacy/qvvectordata.h"

class QVSelectArea;
class UCVOffscreen;

// The arguments of a pressure division: the whole curve and its samples, each half and its samples
// (written). The whole curve's last sample is moved to its length when it lies elsewhere.
struct _VDIVPRESINFO {
  const tagPOINT *curve;
  UCTArray<_VVPRESSURE> *pres;
  const tagPOINT *first;
  UCTArray<_VVPRESSURE> *firstPres;
  const tagPOINT *second;
  UCTArray<_VVPRESSURE> *secondPres;
};

// The selection: a mask (any non-zero pixel selected) with its placement, or a rectangle in vector units.
class QVVectorFilter : public QVVectorBase {
 public:
  QVVectorFilter() = default;
  QVVectorFilter(const QVVectorFilter &) = default;
  QVVectorFilter &operator=(const QVVectorFilter &) = default;
  ~QVVectorFilter() override = default;

  virtual void Cleanup();
  // The offset is in document units, at the layer's offset resolution.
  void SetOffscreen(UCVOffscreen *mask, const tagPOINT &offset);
  void SetIntersectRect(const tagRECT &r);
  const tagRECT &GetIntersectRect() const { return m_rect; }
  void EnableEscAbort(int on) { m_escAbort = on; }
  int IsRectMode() const { return m_rectMode; }
  UCVOffscreen *GetOffscreen() const { return m_mask; }

  void PosVectorToOffscr(const tagPOINT &in, tagPOINT &out) const;
  void RectVectorToOffscr(const tagRECT &in, tagRECT &out) const;
  void PosOffscrToVector(const tagPOINT &in, tagPOINT &out) const;
  void RectOffscrToVector(const tagRECT &in, tagRECT &out) const;

  // With a mask, the mask's value there (the mask must be locked); else 1 inside the rectangle, edges
  // included; with no selection at all, 1.
  uint32_t IsPointInOut(const tagPOINT &p) const;
  // all = 1: wholly inside; all = 0: partly. In rectangle mode only the end points are tested.
  int IsRecInOut(const tagPOINT curve[3], int all) const;
  int IsPacketInOut(const QVVectorPacket *table, int packet, int all) const;

 protected:
  UCVOffscreen *m_mask = nullptr;  // not owned
  double m_maskResolution = 0;
  double m_layerResolution = 0;
  tagPOINT m_maskOffset{0, 0};
  int32_t m_rectMode = 0;
  tagRECT m_rect{0, 0, 0, 0};
  int32_t m_escAbort = 0;
};

class QVVectorIntersect : public QVVectorFilter {
 public:
  enum SELECT_TYPE { SELECT_CUT = 0, SELECT_TRIM = 1, SELECT_TOUCH = 2, SELECT_ENCLOSE = 3 };

  // A mark along a packet, ordered by record ordinal, then t.
  struct INTERSECT_INFO {
    enum { ENTER = 0, LEAVE = 1, STROKE = 2 };
    int32_t kind;
    int32_t record;
    float t;
  };
  struct TEMP_REC_RECT {
    int32_t record;
    tagRECT bounds;  // of the three points, right and bottom one larger
    tagPOINT curve[3];
  };
  struct TEMP_SHORT_CURVE {
    tagPOINT curve[3];
    float t0, t1;
    tagRECT bounds;  // of the two end points, right and bottom one larger
    int32_t flat;
  };

  QVVectorIntersect();
  QVVectorIntersect(const QVVectorIntersect &) = default;
  QVVectorIntersect &operator=(const QVVectorIntersect &) = default;
  ~QVVectorIntersect() override { Release(); }

  void Release();
  void Cleanup() override;

  // Each returns 1 when any packet gave 1; outRect is then the inside pieces' extent in layer pixels.
  // A full table raises the store's error; the database is never changed.
  int IntersectDB(QVVectorDataBase *db, const tagRECT &rect, tagRECT &outRect, SELECT_TYPE type);
  // maskRect in mask pixels.
  int IntersectDB(QVVectorDataBase *db, UCVOffscreen *mask, const tagPOINT &offset, const tagRECT &maskRect,
                  tagRECT &outRect, SELECT_TYPE type);
  int IntersectDB(QVVectorDataBase *db, QVSelectArea *area, tagRECT &outRect, SELECT_TYPE type);
  int IntersectMain(QVVectorDataBase *db, const tagRECT &rect, tagRECT &outRect, SELECT_TYPE type);

  int IntersectPkt(const QVVectorPacket *table, int packet);
  int TrimPkt(QVVectorDataBase *db, const QVVectorPacket *table, int packet);
  // The first border crossing along the curve whose halves are both longer than 4 units.
  int IntersectCurve(const tagPOINT curve[3], tagPOINT first[3], tagPOINT second[3], double &t) const;
  static void DividePres(const _VDIVPRESINFO &info);
  static int FindPacketAndPacketIntersect(const QVVectorPacket *table, int a, int b,
                                          std::vector<INTERSECT_INFO> &marks);
  static int FindCurveAndCurveIntersect(QVVectorMath *math, const tagPOINT a[3], const tagPOINT b[3],
                                        std::vector<float> &ts);

  int CreateIntersectPacket(int inside, const QVVectorPacket *table, int packet, const tagPOINT &start,
                            QVVectorPacket *&target);
  static void PktRecConnect(QVVectorPacket *table, int packet, int record, int &first, int &last);

  int GetInsideExtent(tagRECT &r) const { return TableExtent(m_inside, r); }
  int GetOutsideExtent(tagRECT &r) const { return TableExtent(m_outside, r); }
  // Empties db and registers the inside pieces into it; 0 when there are none.
  int RegDBInside(QVVectorDataBase *db) const;

  QVVectorPacket *GetInsidePacketObject() { return &m_inside; }
  QVVectorPacket *GetOutsidePacketObject() { return &m_outside; }
  int IsCross() const { return m_cross; }

  void RegOrgPkt(int p) { m_org.push_back(p); }
  int GetOrgPkt(int i) const { return m_org[static_cast<size_t>(i)]; }
  int GetOrgPktCount() const { return static_cast<int>(m_org.size()); }
  void ReallocOrgPkt(int n) { m_org.reserve(static_cast<size_t>(n)); }
  void RegExtPkt(int p) { m_ext.push_back(p); }
  int GetExtPkt(int i) const { return m_ext[static_cast<size_t>(i)]; }
  int GetExtPktCount() const { return static_cast<int>(m_ext.size()); }
  void ReallocExtPkt(int n) { m_ext.reserve(static_cast<size_t>(n)); }

 private:
  static int TableExtent(const QVVectorPacket &t, tagRECT &r);
  // Ends an output piece: its extent made, the cross flag set when a cut ended it.
  void ClosePacket(QVVectorPacket *table, int packet, int cut);
  int AppendRecord(QVVectorPacket *table, int packet, const tagPOINT curve[3], const UCTArray<_VVPRESSURE> &pres,
                   int &first, int &last);

  QVVectorPacket m_inside;
  QVVectorPacket m_outside;
  std::vector<int> m_org;
  std::vector<int> m_ext;
  int32_t m_cross = 0;
};
