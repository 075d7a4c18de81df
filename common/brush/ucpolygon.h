// Scan conversion of polygons, triangles, turned rectangles and ellipses into a tiled image. Spans go
// to a pixel mixer (the fast span mixer or the tiled-image mixer with its mask), so whatever the mixer
// is set up for applies to the filled area; FillPolygon writes a colour straight into the image. The
// image is walked block by block, so each block is brought in once per call. The caller holds the image
// locked for writing.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "common/memory/uctarray.h"

class UCVOffscreen;
class UCFastPixelMixer;
class UCVOffPixelMixer;
class UCVOffPixelMask;

// A closed outline: the last vertex connects back to the first. Pixels, y down.
class UCPolyVertex {
 public:
  UCPolyVertex() = default;
  UCPolyVertex(const UCPolyVertex &) = default;
  UCPolyVertex &operator=(const UCPolyVertex &) = default;
  virtual ~UCPolyVertex() = default;

  int Add(double x, double y) {
    m_points.Add(tagPOINTD{x, y});
    return 1;
  }
  // The address stays valid until the list changes.
  void Get(tagPOINTD **out, int index) const { *out = &m_points.GetAtDirect(index); }
  const tagPOINTD &operator[](int index) const { return m_points[index]; }
  int Num() const { return m_points.GetSize(); }
  void Clear() { m_points.SetSize(0); }
  // floor of the smallest, ceil of the largest coordinates; an empty list leaves rect as it was.
  void PolygonBox(tagRECT *rect) const;

 private:
  UCTArray<tagPOINTD> m_points;
};

struct TTrianglePos {
  tagPOINTD pos[3];
};

class UCPolygon {
 public:
  UCPolygon(UCVOffPixelMixer *mixer, UCVOffPixelMask *mask) : m_pMixer(mixer), m_pMask(mask) {}
  explicit UCPolygon(UCFastPixelMixer *fast) : m_pFast(fast) {}
  // No mixer: such an object draws nothing and every drawing call returns 0.
  UCPolygon(uint32_t colour, UCVOffPixelMask *mask) : m_pMask(mask), m_crColor(colour) {}
  UCPolygon(const UCPolygon &) = default;
  UCPolygon &operator=(const UCPolygon &) = default;
  virtual ~UCPolygon() = default;

  // Each returns 1 when drawn; rect (may be null) then receives the affected box. 0: nothing was
  // drawn, or a row had 256 or more crossings (spans drawn before stay).
  int DrawTriangle(tagRECT *rect, UCVOffscreen *dst, const TTrianglePos *tri);
  int DrawPolygon(tagRECT *rect, UCVOffscreen *dst, const UCPolyVertex *v);
  int DrawPolygonNonZero(tagRECT *rect, UCVOffscreen *dst, const UCPolyVertex *v);
  int DrawPolygonAA(tagRECT *rect, UCVOffscreen *dst, const UCPolyVertex *v);
  // Even-odd, straight into the image in a combine mode, through an optional mask image and an
  // ordered dither below level 255.
  static int FillPolygon(tagRECT *rect, UCVOffscreen *dst, const UCPolyVertex *v, uint32_t colour, int mode,
                         UCVOffscreen *mask, int maskOffsetX, int level);
  // Centred on (cx, cy); a positive angle (radians) turns +x toward +y.
  int DrawRect(tagRECT *rect, UCVOffscreen *dst, double cx, double cy, double width, double height, double angle,
               int antialias);
  int DrawEllipse(tagRECT *rect, UCVOffscreen *dst, double cx, double cy, double width, double height, double angle,
                  int antialias);
  int DrawEllipse(tagRECT *rect, UCVOffscreen *dst, double cx, double cy, double radius, int antialias);

  static constexpr int kMaxCrossings = 255;

 protected:
  int DrawXLine(UCVOffscreen *dst, int x0, int x1, int y, const tagPOINT &origin);
  int DrawXLineBuffer(UCVOffscreen *dst, const unsigned char *coverage, int x0, int x1, int y, const tagPOINT &origin);
  // Adds one sub-scan-line span [a, b] to a coverage row whose first byte is pixel x0 of the block
  // [x0, x1); 0 when the span starts outside the block.
  static int OverSamplingXLineBuffer(unsigned char *coverage, int x0, int x1, int lines, double a, double b);
  static int FillLineRowForPolygon(UCVOffscreen *dst, int x0, int x1, int y, uint32_t colour, int mode,
                                   UCVOffscreen *mask, int maskOffsetX, int level);

 private:
  enum Rule { kEvenOdd, kNonZero, kAntialias, kFill };
  struct FillInfo {
    uint32_t colour;
    int mode;
    UCVOffscreen *mask;
    int maskOffsetX;
    int level;
  };
  int HasMixer() const { return m_pFast || m_pMixer; }
  int Scan(tagRECT *rect, UCVOffscreen *dst, const UCPolyVertex *v, Rule rule, const FillInfo *fill);

  UCFastPixelMixer *m_pFast = nullptr;
  UCVOffPixelMixer *m_pMixer = nullptr;
  UCVOffPixelMask *m_pMask = nullptr;
  uint32_t m_crColor = 0;
};
