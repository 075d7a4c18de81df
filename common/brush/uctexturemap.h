// Maps a source tiled image through a quadrilateral or triangle into a destination tiled image, with an
// affine mapping per scan line: each destination vertex carries the source position that lands on it.
// Spans go through the tiled-image mixer's copy, so the source blends like a brush colour, or without a
// mixer are copied pixel by pixel, optionally limited by a mask. The caller holds both images locked.
#pragma once

class UCVOffscreen;
class UCVOffPixelMixer;
class UCVOffPixelMask;

class UCTexMapVertex {
 public:
  static constexpr int kMaxVertices = 4;
  struct Vertex {
    double dx, dy;  // destination pixels
    double sx, sy;  // source pixels
  };

  UCTexMapVertex() = default;
  UCTexMapVertex(const UCTexMapVertex &) = default;
  UCTexMapVertex &operator=(const UCTexMapVertex &) = default;
  virtual ~UCTexMapVertex() = default;

  void Clear() { m_nCount = 0; }
  // 0 without change when the list is full.
  int Add(double dx, double dy, double sx, double sy);
  void GetDest(double *x, double *y, int index) const {
    *x = m_v[index].dx;
    *y = m_v[index].dy;
  }
  int Num() const { return m_nCount; }
  const Vertex &operator[](int index) const { return m_v[index]; }

 private:
  Vertex m_v[kMaxVertices] = {};
  int m_nCount = 0;
};

class UCTextureMap {
 public:
  UCTextureMap(UCVOffPixelMixer *mixer, UCVOffPixelMask *mask) : m_pMixer(mixer), m_pMask(mask) {}
  UCTextureMap(const UCTextureMap &) = default;
  UCTextureMap &operator=(const UCTextureMap &) = default;
  virtual ~UCTextureMap() = default;

  // crossed 0 takes two crossings per row (convex outlines); 1 up to four, filling two spans (concave
  // or twisted outlines). 0 for fewer than 3 vertices.
  int Texmap(UCVOffscreen *dst, UCVOffscreen *src, const UCTexMapVertex *v, int crossed);
  // The source rectangle onto a rectangle of its size centred on (cx, cy), scaled, then turned.
  int Texmap(UCVOffscreen *dst, int cx, int cy, double angle, double sx, double sy, UCVOffscreen *src, int left,
             int top, int width, int height);
  int Texmap(UCVOffscreen *dst, int cx, int cy, double angle, double sx, double sy, UCVOffscreen *src);

  // One span [x0, x1) of the row under the destination's cursor, from (u, v) by (du, dv) per pixel.
  static void ScanLineCopy(UCVOffscreen *dst, int x0, int x1, UCVOffscreen *src, double u, double v, double du,
                           double dv, UCVOffPixelMixer *mixer, const UCVOffPixelMask *mask);

 private:
  UCVOffPixelMixer *m_pMixer;
  UCVOffPixelMask *m_pMask;
};
