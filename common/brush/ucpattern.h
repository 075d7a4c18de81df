// Brush-tip patterns: the shape of one dab (circle or ellipse, rectangle, polygon, or an image). A
// pattern rasterises itself into a tiled image at a centre and size through the mixers it is given and
// reports the rectangle it touched. The caller holds the destination locked for writing.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "common/memory/uctarray.h"

class UCGdi;
class UCVOffscreen;
class UCVOffPixelMixer;
class UCFastPixelMixer;
class UCVOffPixelMask;

class UCPattern {
 public:
  enum TYPE { TYPE_BASE = -1, TYPE_CIRCLE = 0, TYPE_RECT = 1, TYPE_POLYGON = 2, TYPE_IMAGE = 3 };

  UCPattern() = default;
  UCPattern(const UCPattern &) = default;
  UCPattern &operator=(const UCPattern &) = default;
  virtual ~UCPattern() = default;

  virtual void SetParameter(float xScale, float yScale, float angle) {
    m_fXScale = xScale;
    m_fYScale = yScale;
    m_fAngle = angle;
  }
  // 1 when it drew (the base draws nothing and answers 1). out (may be null) receives the touched
  // rectangle grown by a pixel and clipped to the destination.
  virtual int Draw(tagRECT *out, UCVOffscreen *dst, UCVOffPixelMixer *mixer, UCFastPixelMixer *fast,
                   UCVOffPixelMask *mask, const UCPointD &centre, float size);

  // The outline of the tip filled in colour on a drawing surface, for previews and cursors; 1.
  virtual int DrawGDI(UCGdi &gdi, int mode, const tagPOINT &centre, float size, uint32_t colour);

  // mode is the surface's fill flag.
  static void PolygonFill(UCGdi *gdi, const tagPOINT *points, int count, int mode, uint32_t outline, uint32_t fill,
                          int reserved);
  // Unit points scaled by half the size and the scales, turned by the angle, about the centre.
  static void PolygonFill(UCGdi *gdi, const tagPOINT &centre, float size, float xScale, float yScale, float angle,
                          const tagPOINTD *unit, int count, int mode, uint32_t colour, int reserved);

  int GetType() const { return m_nType; }
  void OverSampling(int on) { m_bOverSampling = on; }
  int IsOverSampling() const { return m_bOverSampling; }
  float GetXScale() const { return m_fXScale; }
  float GetYScale() const { return m_fYScale; }
  float GetAngle() const { return m_fAngle; }
  void SetOverSampling(int on) { m_bOverSampling = on ? 1 : 0; }

 protected:
  explicit UCPattern(int type) : m_nType(type) {}
  // Anti-aliasing only pays on destinations with grey levels.
  int UseOverSampling(const UCVOffscreen *dst) const;
  static void GrowAndClip(tagRECT *out, const UCVOffscreen *dst, const UCRect &touched);

  int m_nType = TYPE_BASE;
  int m_bOverSampling = 0;
  float m_fXScale = 1.0f;
  float m_fYScale = 1.0f;
  float m_fAngle = 0;
};

class UCCirclePattern : public UCPattern {
 public:
  UCCirclePattern() : UCPattern(TYPE_CIRCLE) {}
  // Equal scales draw a disc of diameter size (the common scale is not applied); unequal ones an
  // ellipse of size x xScale by size x yScale turned by the angle.
  int Draw(tagRECT *out, UCVOffscreen *dst, UCVOffPixelMixer *mixer, UCFastPixelMixer *fast, UCVOffPixelMask *mask,
           const UCPointD &centre, float size) override;
  int DrawGDI(UCGdi &gdi, int mode, const tagPOINT &centre, float size, uint32_t colour) override;
  // What a disc of radius r about centre reports touched in dst.
  static void DiscRect(tagRECT *out, const UCVOffscreen *dst, const UCPointD &centre, double r);

 protected:
  // 8 segments up to size 14, 20 above, closed: the first point again at the end.
  static void MakeOutline(float size, UCTArray<tagPOINTD> &points);
};

class UCRectPattern : public UCPattern {
 public:
  UCRectPattern() : UCPattern(TYPE_RECT) {}
  int Draw(tagRECT *out, UCVOffscreen *dst, UCVOffPixelMixer *mixer, UCFastPixelMixer *fast, UCVOffPixelMask *mask,
           const UCPointD &centre, float size) override;
  int DrawGDI(UCGdi &gdi, int mode, const tagPOINT &centre, float size, uint32_t colour) override;
};

class UCPolygonPattern : public UCPattern {
 public:
  UCPolygonPattern();
  explicit UCPolygonPattern(const UCTArray<tagPOINTD> &points);
  UCPolygonPattern(const tagPOINT *points, int count, float scale);

  // Unit coordinates: the dab's half size is 1.
  void SetPolygon(const UCTArray<tagPOINTD> &points) { m_points = points; }
  void SetPolygon(const tagPOINT *points, int count, float scale);
  const UCTArray<tagPOINTD> &GetPolygon() const { return m_points; }
  // 3: the triangle (0, c), (a, d), (b, d); 4: the rectangle a..b by c..d; 5-16: a regular polygon of
  // radius (b - a) / 2 with a corner at the top. 0 without change for other counts.
  int PresetPolygon(int count, double a, double b, double c, double d);

  int Draw(tagRECT *out, UCVOffscreen *dst, UCVOffPixelMixer *mixer, UCFastPixelMixer *fast, UCVOffPixelMask *mask,
           const UCPointD &centre, float size) override;
  int DrawGDI(UCGdi &gdi, int mode, const tagPOINT &centre, float size, uint32_t colour) override;

 private:
  UCTArray<tagPOINTD> m_points;
};

class UCImagePattern : public UCPattern {
 public:
  struct PLOTPATTERN {
    UCVOffscreen *image = nullptr;
    uint32_t reserved = 0;
    double x = 0, y = 0;
    float xScale = 1.0f, yScale = 1.0f;
    float angle = 0;
  };
  struct PATTERNINFO {
    UCVOffscreen *image = nullptr;
    int owned = 0;
  };
  // What GetPlotMappingParam computes for a dab.
  struct MAPPING {
    UCRect box;
    double sinA = 0, cosA = 1;  // of 2 pi - angle
    double u = 0, v = 0;        // half extents after scaling
    double sx = 1, sy = 1;
  };

  UCImagePattern() : UCPattern(TYPE_IMAGE) {}
  UCImagePattern(const UCImagePattern &) = delete;
  UCImagePattern &operator=(const UCImagePattern &) = delete;
  ~UCImagePattern() override { Cleanup(); }

  // A private copy of the image; 0 for none.
  int SetPattern(UCVOffscreen *image);
  // Takes the image over; it is owned from then on.
  void SetPatternOffscreen(UCVOffscreen *image);
  UCVOffscreen *GetPatternOffscreen() const { return m_pImage[0]; }
  void GetPatternOffscreenSize(int *width, int *height) const;
  // 1000 the full image, 500, 250 and 125 the reduced levels; null otherwise.
  UCVOffscreen *GetPatternSample(int scale) const;
  // The reduced levels, each halved from the one above; 0 without an image.
  int CreateMipMapPattern();
  // The image at the requested size: with resize and another size a new owned copy, else the image
  // itself; 0 without an image.
  int GetPattern(PATTERNINFO &info, int width, int height, int resize);
  static void ReleasePattern(PATTERNINFO &info);
  void Cleanup();
  // A new 64 x 64 24-bit picture of the tip in black, for brush lists; the caller owns it.
  UCVOffscreen *CreateThumbnail();

  int Draw(tagRECT *out, UCVOffscreen *dst, UCVOffPixelMixer *mixer, UCFastPixelMixer *fast, UCVOffPixelMask *mask,
           const UCPointD &centre, float size) override;

  // limit >= 1 makes the longer side of the image limit x scale pixels long.
  static MAPPING GetPlotMappingParam(const PLOTPATTERN &dab, int limit);
  // One image dab; out receives the clipped box, (-1, -1, -1, -1) when nothing was drawn (0).
  static int PlotPattern(tagRECT *out, UCVOffscreen *dst, UCVOffPixelMixer *mixer, UCVOffPixelMask *mask, int limit,
                         const PLOTPATTERN &dab, const UCRect &clip);
  // Stretches rows startRow..endRow of the image over the quadrilateral along a stroke segment.
  int DrawBendedPattern(tagRECT *out, UCVOffscreen *dst, UCVOffPixelMixer *mixer, UCVOffPixelMask *mask,
                        const UCPointD &start, float startScale, double startAngle, const UCPointD &end,
                        float endScale, double endAngle, int orientation, double startRow, double endRow);

 private:
  UCVOffscreen *m_pImage[4] = {};  // full size, one half, one quarter, one eighth
};
