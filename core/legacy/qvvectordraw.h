// Draws the older vector engine's objects into a tiled image: strokes swept by a pen head along
// quadratic segments (each step the convex hull of the pen-head polygons at both ends of a piece of
// equal arc length), and filled faces. Every shape ends in the polygon scan converter.
#pragma once

#include <cstdint>
#include <vector>

#include "common/image/ucvoffscreenlock.h"
#include "core/legacy/qvvectorbase.h"
#include "core/legacy/qvvectordata.h"
#include "core/legacy/qvvectorscanconv.h"

class QVLayer;
class QVSelectArea;
class UCVOffscreen;
class UCWaitCursor;

// Draw flags: 1 pressure sets the pen-head size, 2 pressure sets the density, 4 the pen head follows the
// stroke, 0x08/0x40/0x80 span fill modes, 0x10 dithered density, 0x20 erase.
inline constexpr uint32_t QVVDRAW_PRES_SIZE = 0x01;
inline constexpr uint32_t QVVDRAW_PRES_DENSITY = 0x02;
inline constexpr uint32_t QVVDRAW_FOLLOW = 0x04;
inline constexpr uint32_t QVVDRAW_ERASE = 0x20;

// A polygon pen head with room for 32 vertices, built in memory by the older file conversion.
struct _VBIGPENHEAD {
  float flatness;
  float angle;
  float size;
  int16_t kind;
  int16_t count;
  int16_t vertex[32][2];  // in units of size / 30

  float GetFlatness() const { return flatness; }
  float GetAngle() const { return angle; }
  float GetSize() const { return size; }
  int16_t GetKind() const { return kind; }
  int GetCount() const { return count < 0 ? 0 : count > 32 ? 32 : count; }
  void GetVertex(int i, int16_t &x, int16_t &y) const {
    x = vertex[i & 31][0];
    y = vertex[i & 31][1];
  }
};

class QVVectorDraw : public QVVectorBase {
 public:
  QVVectorDraw() = default;
  QVVectorDraw(const QVVectorDraw &) = delete;
  QVVectorDraw &operator=(const QVVectorDraw &) = delete;
  ~QVVectorDraw() override { EndDraw(); }

  void Init();
  // 0 while a drawing runs. Without a clip rectangle the target's bounds clip.
  int BeginDraw(UCVOffscreen *target, const tagPOINT &origin, double targetResolution, double originResolution,
                QVVectorDataBase *db, QVSelectArea *area, const tagRECT *clip);
  // The layer's image at its offset, resolution and offset resolution (the document's when it has none).
  int BeginDraw(QVLayer *layer, QVVectorDataBase *db, QVSelectArea *area, const tagRECT *clip);
  void EndDraw();
  void Release() { EndDraw(); }
  void Cleanup() { EndDraw(); }
  int IsDrawing() const { return m_drawing; }

  void SetColorize(int on, uint32_t forBlack, uint32_t forWhite) {
    m_colorize = on;
    m_colorBlack = forBlack;
    m_colorWhite = forWhite;
  }
  void SetTransparency(int level) { m_transparency = level; }

  // Into target pixels: vector units scaled to the target, less the origin.
  void PosVectorToLayer(const tagPOINT &in, tagPOINT &out) const;
  void PosVectorToLayer(const tagPOINTF *in, int n, tagPOINTF *out) const;
  void RectVectorToLayer(const tagRECT &in, tagRECT &out) const;
  // Where the mask image lies relative to the target.
  tagPOINT GetLayerOffset() const;

  uint32_t ColorCalc(uint32_t colour) const;
  static int CreatePenHeadPolygon(const _VPENHEAD &head, const tagPOINTF &centre, float scale, float angle,
                                  float flat, tagPOINTF *out);
  static int CreatePenHeadPolygon(const _VBIGPENHEAD &head, const tagPOINTF &centre, float scale, float angle,
                                  float flat, tagPOINTF *out);
  static int TransformPenHeadPolygon(const tagPOINTD *points, int n, tagPOINTF *out, const tagPOINTF &centre,
                                     float scale, float flatness, float angle);
  // The closed convex hull (first point repeated last); 0 for fewer than 3 points.
  static int GrahamScanWrap(const tagPOINTF *points, int n, tagPOINTF *out);
  // The sample at distance d along the curve; pos carries the search on, so ask in increasing d.
  static void GetDrawPres(const _VCURVE &curve, const _VVPRESSURE *pressures, float d, int &pos, _VVPRESSURE &out);

  // Each gives 1 when a pixel changed, with the changed rectangle in target pixels; else 0 and empty.
  int DrawPolygon(const tagPOINTF *points, int n, uint32_t colour, uint32_t flags, tagRECT &rect);
  int DrawPenHeadCurve(const _VCURVE &curve, const _VVPRESSURE *pressures, const _VPENHEAD &head, uint32_t colour,
                       uint32_t flags, tagRECT &rect);
  int DrawPenHeadCurve(const _VCURVE &curve, const _VVPRESSURE *pressures, const _VBIGPENHEAD &head,
                       uint32_t colour, uint32_t flags, tagRECT &rect);
  int DrawPenHeadLine(const _VSTROKE &s0, const _VSTROKE &s1, const _VPENHEAD &head, uint32_t colour, uint32_t flags,
                      tagRECT &rect);
  // count dots (at most 256) of the scatter table, scaled by the radius and turned by one random angle.
  int DrawAirbrushCircle(const tagPOINT &centre, int32_t radius, int32_t dotRadius, uint32_t colour, int count,
                         int randomSize, uint32_t flags, tagRECT &rect);
  // The fixed scatter points inside the unit circle.
  static const tagPOINTF *AirbrushTable();
  // Fills the 4-connected region of the seed's colour (seed in target pixels) inside the clip and the mask.
  int SeedScanFill(const tagPOINT &seed, uint32_t colour, tagRECT &rect);
  int DrawPacketFace(int packet, tagRECT &rect);
  int DrawPacketSpline(int packet, tagRECT &rect, UCWaitCursor *cursor, uint32_t start, uint32_t delay);
  int DrawPacket(int packet, tagRECT &rect, UCWaitCursor *cursor, uint32_t start, uint32_t delay);

  // The points the curves pass through while keeping is on.
  void InitKeepPos(int keep) {
    m_keep = keep;
    m_kept.clear();
  }
  void RecKeepPos(const tagPOINT &p) {
    if (m_keep) m_kept.push_back(p);
  }
  const std::vector<tagPOINT> &GetKeepPos() const { return m_kept; }

 private:
  tagPOINT OriginPixels() const;
  bool Fillable(int x, int y, uint32_t seedColour, const tagPOINT &maskOffset) const;
  int LeftScan(int x, int y, uint32_t seedColour, const tagPOINT &maskOffset) const;
  int RightScan(int x, int y, uint32_t seedColour, const tagPOINT &maskOffset) const;
  // The colour as the target holds it once written.
  uint32_t StoredColour(uint32_t colour) const;
  template <class Head>
  static int PenHeadPolygon(const Head &head, const tagPOINTF &centre, float scale, float angle, float flat,
                            tagPOINTF *out);
  template <class Head>
  int PenHeadCurve(const _VCURVE &curve, const _VVPRESSURE *pressures, const Head &head, uint32_t colour,
                   uint32_t flags, tagRECT &rect);
  // The hull of two pen-head polygons, drawn.
  template <class Head>
  int DrawStep(const Head &head, const tagPOINTF &p0, float size0, float angle0, float flat0,
               const tagPOINTF &p1, float size1, float angle1, float flat1, uint32_t colour, uint32_t flags,
               tagRECT &rect);

  int m_init = 0;
  int m_drawing = 0;
  UCVOffscreen *m_target = nullptr;
  tagPOINT m_origin{};
  double m_targetResolution = 600;
  double m_originResolution = 1200;
  int m_colorize = 0;
  uint32_t m_colorBlack = 0;
  uint32_t m_colorWhite = 0;
  int m_transparency = 256;
  QVVectorDataBase *m_db = nullptr;
  QVSelectArea *m_area = nullptr;
  UCVOffscreen *m_mask = nullptr;
  QVVectorScanConv m_scan;
  UCVOffscreenAutoLock m_targetLock;
  UCVOffscreenAutoLock m_maskLock;
  tagRECT m_clip{};
  std::vector<tagPOINTF> m_points;
  std::vector<tagPOINTF> m_hull;
  int m_keep = 0;
  std::vector<tagPOINT> m_kept;
};
