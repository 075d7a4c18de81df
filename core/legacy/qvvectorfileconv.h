// Draws the vector data of layers from the two oldest file generations into a raster layer: a block of
// version 0x10000 (a tree of chunks: strokes with inch coordinates, seed fills) or 0x20000 (packed
// sections of strokes, polygons and pen heads). The strokes are rebuilt with the pen sampler and drawn;
// the older data is kept nowhere. Every read is bounded by the block: a count or length beyond it ends
// the conversion, and what was drawn stays.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/ucgeomrecords.h"
#include "common/geometry/ucrect.h"
#include "core/legacy/qvvectorbase.h"
#include "core/legacy/qvvectordata.h"
#include "core/legacy/qvvectordraw.h"
#include "core/legacy/qvvectorsampling.h"

class QVBitmapLayer;

// One stroke of a version 0x20000 block: where its rows lie in the tables, then its parameters.
struct _VV2HEAD {
  int32_t ctlFirst, ctlCount;
  int32_t scaleFirst, scaleCount;
  int32_t polyFirst, polyCount;
  int32_t flags, color, penHead, startTaper, endTaper, unused1, unused2, airbrush;
};

struct _VV2CTLPOS {
  int32_t x, y, distance, flags;
};

struct _VV2SCALE {
  int32_t scale, distance;
};

struct _VGFILEHEADER2 {
  uint32_t units;       // coordinate units per inch
  uint32_t scaleShift;  // scales are divided by 2 to this power
  uint32_t distanceShift;
  uint32_t unused[2];
  uint32_t unpacked;
  uint32_t packed;
};

inline constexpr uint32_t QVVFILE_VERSION1 = 0x10000;
inline constexpr uint32_t QVVFILE_VERSION2 = 0x20000;

class QVVectorFileConv : public QVVectorBase {
 public:
  QVVectorFileConv() = default;
  ~QVVectorFileConv() override { Release(); }

  void Init();
  void Release();
  void Cleanup();

  // Draws the block of size bytes into the rectangle (image pixels) of the layer's image; with
  // whiteTransparent a white stroke or fill draws as transparent.
  void FileConvertToRaster(const unsigned char *block, uint32_t size, const UCRect &rect, QVBitmapLayer *layer,
                           int whiteTransparent);

  // The largest |x| and |y| of the points (inches) in vector units; -1 for none.
  static float GetPenHeadRadius(const tagPOINTF *points, int n);
  // The airbrush centres along the curves, at most one every step units, into the position table.
  void CalcAirbrushPoint(const _VCURVE *curves, int n, const _VVPRESSURE *pressures, float step);

  // Tables: room for at least n items in steps of 256; locked items stay where they are while
  // nothing is added, so unlocking has nothing to do.
  void ReallocPos(int n) { Reserve(m_pos, n); }
  void ReallocPrs(int n) { Reserve(m_prs, n); }
  void ReallocV2Head(int n) { Reserve(m_heads, n); }
  void ReallocV2CtlPos(int n) { Reserve(m_ctl, n); }
  void ReallocV2Scale(int n) { Reserve(m_scales, n); }
  void ReallocPenHead(int n) { Reserve(m_penHeads, n); }
  void ReallocPolyPos(int n) { Reserve(m_poly, n); }
  _VSTROKE *LockPos() { return m_pos.data(); }
  _VVPRESSURE *LockPrs() { return m_prs.data(); }
  _VV2HEAD *LockV2Head() { return m_heads.data(); }
  _VV2CTLPOS *LockV2CtlPos() { return m_ctl.data(); }
  _VV2SCALE *LockV2Scale() { return m_scales.data(); }
  void UnlockPos() const {}
  void UnlockPrs() const {}
  void UnlockV2Head() const {}
  void UnlockV2CtlPos() const {}
  void UnlockV2Scale() const {}
  void AddPos(const _VSTROKE &s) { m_pos.push_back(s); }
  const _VSTROKE &GetPos(int i) const { return m_pos[static_cast<size_t>(i)]; }
  int GetPosCount() const { return static_cast<int>(m_pos.size()); }
  void AddPrs(const _VVPRESSURE &p) { m_prs.push_back(p); }
  const _VVPRESSURE &GetPrs(int i) const { return m_prs[static_cast<size_t>(i)]; }
  void AddV2Head(const _VV2HEAD &h) { m_heads.push_back(h); }
  const _VV2HEAD &GetV2Head(int i) const { return m_heads[static_cast<size_t>(i)]; }
  void OverwriteV2Head(int i, const _VV2HEAD &h) { m_heads[static_cast<size_t>(i)] = h; }
  int GetV2HeadCount() const { return static_cast<int>(m_heads.size()); }
  void AddV2CtlPos(const _VV2CTLPOS &c) { m_ctl.push_back(c); }
  const _VV2CTLPOS &GetV2CtlPos(int i) const { return m_ctl[static_cast<size_t>(i)]; }
  void OverwriteV2CtlPos(int i, const _VV2CTLPOS &c) { m_ctl[static_cast<size_t>(i)] = c; }
  void AddV2Scale(const _VV2SCALE &s) { m_scales.push_back(s); }
  const _VV2SCALE &GetV2Scale(int i) const { return m_scales[static_cast<size_t>(i)]; }
  void OverwriteV2Scale(int i, const _VV2SCALE &s) { m_scales[static_cast<size_t>(i)] = s; }
  int RegPenHead(const _VBIGPENHEAD &h) {
    m_penHeads.push_back(h);
    return static_cast<int>(m_penHeads.size()) - 1;
  }
  const _VBIGPENHEAD &GetPenHead(int i) const { return m_penHeads[static_cast<size_t>(i)]; }
  int GetPenHeadCount() const { return static_cast<int>(m_penHeads.size()); }
  void AddPolyPos(const tagPOINT &p) { m_poly.push_back(p); }
  const tagPOINT &GetPolyPos(int i) const { return m_poly[static_cast<size_t>(i)]; }

  // Little-endian readers over the data: each moves the cursor past its value and raises 0x2001000B
  // instead of reading past the end.
  static int16_t ReadINT16(const unsigned char *&cursor, const unsigned char *end);
  static uint16_t ReadUINT16(const unsigned char *&cursor, const unsigned char *end);
  static char ReadCHAR(const unsigned char *&cursor, const unsigned char *end);
  static uint32_t ReadUINT32(const unsigned char *&cursor, const unsigned char *end);
  static float ReadFLOAT(const unsigned char *&cursor, const unsigned char *end);
  static tagPOINTF ReadPointF(const unsigned char *&cursor, const unsigned char *end);
  static tagRECTF ReadRectF(const unsigned char *&cursor, const unsigned char *end);
  static void ReadBlk(const unsigned char *&cursor, const unsigned char *end, void *to, uint32_t n);

 protected:
  void RenderVectorVER1(const unsigned char *&cursor, const unsigned char *end);
  void ReadChunk(const unsigned char *&cursor, const unsigned char *end, int depth);
  void ReadHeaderChunk(const unsigned char *&cursor, const unsigned char *end, uint32_t children, int depth);
  void ReadSplineChunk(const unsigned char *&cursor, const unsigned char *end);
  void ReadFillChunk(const unsigned char *&cursor, const unsigned char *end);

  void RenderVectorVER2(const unsigned char *block, const unsigned char *end);
  void LoadV2CtlPos(const unsigned char *&cursor, const unsigned char *end);
  void LoadV2Scale(const unsigned char *&cursor, const unsigned char *end);
  void AdjustV2Distance();
  void SkipV2Segment(const unsigned char *&cursor, const unsigned char *end);
  void SkipV2Polygon(const unsigned char *&cursor, const unsigned char *end);
  void LoadV2Param(const unsigned char *&cursor, const unsigned char *end);
  void LoadV2PenHead(const unsigned char *&cursor, const unsigned char *end);
  void RenderV2();

 private:
  template <class T>
  static void Reserve(std::vector<T> &v, int n) {
    if (n > 0 && v.capacity() < static_cast<size_t>(n)) v.reserve((static_cast<size_t>(n) + 255) / 256 * 256);
  }
  // A pen head of at most 32 vertices (inches) scaled to its radius; 0 when the vertices span nothing.
  static int MakePenHead(const tagPOINTF *points, int n, _VBIGPENHEAD &out);
  uint32_t StrokeColour(uint32_t colour, bool transparent) const;
  // Draws the sampler's curves with the pen head, or as airbrush dots when dots is set.
  struct Airbrush {
    bool on = false;
    int randomSize = 0;
    int32_t dotRadius = 0;
    double countFactor = 0;
    double spread = 0;
    float step = 96;
  };
  void DrawCurves(const _VBIGPENHEAD &head, uint32_t colour, uint32_t flags, const Airbrush &dots);
  double V2Distance(int32_t d) const;

  int m_init = 0;
  QVVectorDataBase m_db;
  QVVectorDraw m_draw;
  QVVectorSampling m_sampler;
  std::vector<_VSTROKE> m_pos;
  std::vector<_VVPRESSURE> m_prs;
  std::vector<_VV2HEAD> m_heads;
  std::vector<_VV2CTLPOS> m_ctl;
  std::vector<_VV2SCALE> m_scales;
  std::vector<_VBIGPENHEAD> m_penHeads;
  std::vector<tagPOINT> m_poly;
  tagPOINT m_origin{};
  int m_whiteTransparent = 0;
  _VGFILEHEADER2 m_header2{};
};
