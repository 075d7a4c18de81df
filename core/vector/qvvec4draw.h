// Drawing a vector layer's strokes into tiled images: every stroke becomes filled polygons (outlines
// for elliptic tips, convex hulls per step for rectangular and polygonal tips, quadrilaterals per step
// when the width sets the opacity), scan-converted straight into the target block or into a
// four-times supersampled work image that is resolved into the block afterwards.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/memory/uctarray.h"
#include "core/render/qvbitmap.h"
#include "core/vector/qvvec4search.h"

// The supersampled work image of one drawer: 1024 x 1024 sub-pixels for a 256 x 256 block, 1 bit
// (coverage), 2 bits (0 none, 2 white, 3 black) or 32 bits (blue, green, red, alpha). Every object
// owns its image, so renders on several threads never share one.
class QVVec4AntiAlias {
 public:
  static constexpr int kSize = 1024;

  explicit QVVec4AntiAlias(int depth);
  QVVec4AntiAlias(const QVVec4AntiAlias &) = delete;
  QVVec4AntiAlias &operator=(const QVVec4AntiAlias &) = delete;
  virtual ~QVVec4AntiAlias() = default;

  int GetDepth() const { return m_depth; }
  unsigned char *GetBaseAddress() const { return m_image.GetBaseAddress(); }
  int GetRowBytes() const { return m_image.GetRowBytes(); }
  // The piece and the block origin in target pixels.
  void ClearRect(const UCRect &piece, int ox, int oy);
  // Mode 0 replaces the target's pixels, 1 only where the new alpha is not lower; others write
  // nothing. The target is locked with its cursor in the piece's block.
  void Output(UCVOffscreen *target, int mode, const UCRect &piece, int ox, int oy, const uint32_t *colour1,
              const uint32_t *colour2);

 private:
  void OutputFrom1Bit(UCVOffscreen *target, int mode, const UCRect &piece, int ox, int oy, const uint32_t *colour1);
  void OutputFrom2Bit(UCVOffscreen *target, int mode, const UCRect &piece, int ox, int oy, const uint32_t *colour1,
                      const uint32_t *colour2);
  void OutputFrom32Bit(UCVOffscreen *target, int mode, const UCRect &piece, int ox, int oy);

  int32_t m_depth;
  QVBitmap m_image;
};

class QVVec4Draw {
 public:
  struct POLYGON_SEGMENT {
    int32_t yTop;     // first scanline
    int32_t yBottom;  // past the last scanline
    int32_t dx;       // 20.12 fixed point per scanline
    int32_t x;
    int32_t xNext;
    int32_t xEnd;  // the lower vertex
  };

  explicit QVVec4Draw(QVVec4Search *search);
  QVVec4Draw(const QVVec4Draw &) = delete;
  QVVec4Draw &operator=(const QVVec4Draw &) = delete;
  virtual ~QVVec4Draw();

  void Initialize(UCVOffscreen *target, int clearBlocks);
  // The display bitmap takes centre lines only.
  void Initialize(QVBitmap *bitmap);
  // Harmless when repeated.
  void Finalize();

  void SetDrawColor(uint32_t colour, int alpha, int mode, int erase, int pressureAlpha);
  void SetLayerColor(uint32_t colour1, uint32_t colour2);
  void SetMask(UCVOffscreen *mask, const UCPoint &offset);
  void SetPrevRotate(float *angle) { prevRotate = angle; }

  // Redraws a target-pixel rectangle of the layer's own image. Errors finalise the drawer and reach
  // the caller, except a user abort, after which the region is left partly drawn.
  void RenderNormal(UCRect rect, int antiAlias, int aaDepth);
  void RenderBlockNormal(const UCRect &piece);
  // Every stroke through a stroke-unit-to-target-pixel matrix.
  void RenderTransform(UCRect rect, const UCMatrix2D &toTarget, int antiAlias, int aaDepth);
  // Up to four loose strokes being edited; null ones are skipped.
  void RenderTempLine(UCRect rect, QVVStroke *s1, QVVStroke *s2, QVVStroke *s3, QVVStroke *s4, int antiAlias,
                      int clipBlack, int keepAlpha);
  void RenderStroke(QVVStroke *stroke);
  // One-pixel centre lines of the strokes (of the selected ones only when asked); matrix may be null.
  void RenderCenterLine(UCRect rect, UCMatrix2D *toTarget, int selectedOnly);
  void DrawCenterLine(QVVStroke *stroke);
  static uint32_t CalcSelectColor(uint32_t colour);

  // Fills and empties the polygon within clipRect of the current block.
  void FillPolygon(uint32_t colour, int white, int threshold);
  void StorePenHeadPoint(const UCPoint &centre, QVVPenHead *head, float radius, float angleAdd, float ratioFactor);
  void StoreCornerPoint(const UCPoint &vertex, QVVCorner *corner, int minRadius);
  // One closed outline polygon of a curve drawn with an elliptic tip.
  void StoreCurvePoint(QVVCurve *curve, int straight, int noSamples, float radius, QVVPenHead *head);
  void Store(const UCPoint &p) { Store(UCPointD(p.x, p.y)); }
  void Store(const UCPointD &p) {
    polygon.Add(useMatrix ? toTargetMatrix.MultiplyPoint(p) : UCPointD(p.x * pixelsPerUnit, p.y * pixelsPerUnit));
  }
  UCRect RectOffscrToVector(const UCRect &r) const;
  UCTArray<UCPointD> &GetPolygon() { return polygon; }

  // Settings, written by the setters or directly between Initialize and a render.
  UCVOffscreen *target = nullptr;
  QVBitmap *bitmap = nullptr;
  int32_t depth = 0;
  UCVOffscreen *mask = nullptr;
  UCPoint maskOffset{0, 0};
  int32_t drawColorSet = 0;
  uint32_t drawColor = 0xFF000000;
  int32_t drawAlpha = 255;
  int32_t drawMode = 0;
  int32_t erase = 0;
  int32_t clipBlack = 0;
  int32_t keepAlpha = 0;
  int32_t pressureAlpha = 0;
  uint32_t layerColor1 = 0xFF000000;
  uint32_t layerColor2 = 0xFFFFFFFF;
  double unitsPerPixel = 0;
  double pixelsPerUnit = 0;
  int32_t useMatrix = 0;
  UCMatrix2D toVectorMatrix;
  UCMatrix2D toTargetMatrix;
  int32_t stepLength = 1;
  float radiusAdd = 0;
  float radiusMin = 0;
  float *prevRotate = nullptr;
  int32_t clearBlocks = 0;
  UCRect clipRect;
  UCRect vectorClipRect;
  int32_t blockOriginX = 0;
  int32_t blockOriginY = 0;
  QVVec4AntiAlias *antiAlias = nullptr;

 private:
  // The settings both targets start from.
  void ResetColours();
  // Finalises on every error and passes it on, except a user abort.
  template <class Fn>
  void Guarded(Fn fn);
  void PrepareAntiAlias(int aa, int aaDepth);
  // Draws the strokes into the piece; without strokes, clearBlocks empties it (releasing a full block
  // when releaseFull is set).
  void RenderPiece(const UCRect &piece, QVVStroke *const *strokes, int count, int bothColours, int releaseFull);
  struct Values {
    float scale = 1, angle = 0, ratio = 1;
  };
  Values ValuesAt(QVVStroke *stroke, QVVCurve *curve, float t) const;
  float RadiusOf(QVVStroke *stroke, const Values &v) const;
  float AngleOf(QVVStroke *stroke, QVVPenHead *head, const Values &v) const;
  float RatioOf(QVVStroke *stroke, const Values &v) const;
  // A density below 1 with pressureAlpha drops the points instead.
  void Fill(float scale);
  void StoreCap(QVVStroke *stroke, QVVCurve *curve, const UCPoint &centre, float t, int testRect);
  void StoreCutPoints(QVVStroke *stroke, const UCPoint &p1, const UCPoint &p2, const UCPointF &u, const UCPoint &v);
  void RenderPencilCurve(QVVCurve *curve, int straight, float radius, QVVPenHead *head);
  void RenderCurveByConvex(QVVCurve *curve, int straight, float radius, QVVPenHead *head);
  void Directions(QVVCurve *curve, int straight, UCPointF &b, UCPointF &f) const;
  void Farest(QVVStroke *stroke, QVVPenHead *head, const Values &v, const UCPointF &dir, int startPlace, UCPointF &o1,
              UCPointF &o2) const;
  void FillSpan(unsigned char *row, int a, int b, int bits, uint32_t colour, int white, int aa);

  QVVec4Search *m_search;
  UCVOffscreenAutoLock m_targetLock;
  UCVOffscreenAutoLock m_maskLock;
  int32_t m_aaActive = 0;
  // Of the stroke being drawn.
  uint32_t m_colour = 0;
  int32_t m_white = 0;
  UCTArray<UCPointD> sideBuffer;
  UCTArray<UCPointD> polygon;
  UCTArray<UCPointD> hullInput;
  UCTArray<POLYGON_SEGMENT> m_edges;
  UCTArray<int32_t> m_order;
  UCTArray<int32_t> m_active;
  UCTArray<POLYGON_SEGMENT> m_live;  // the edges the scan line crosses
  UCTArray<QVVStroke *> m_pieceStrokes;
};
