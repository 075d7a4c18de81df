// Line art of one colour thinned to a one-pixel skeleton on a private status grid (with a one-pixel
// border on every side), each remaining pixel classified as line, line end or crossing, with the depth
// of every peeled pixel as its thickness. The vectoriser derives from this class and traces the grid.
#pragma once

#include <cstdint>
#include <memory>

#include "common/geometry/ucrect.h"
#include "common/image/ucvoffscreen.h"
#include "common/memory/uctarray.h"

struct SeedScanLine {
  int32_t row;
  int32_t left;
  int32_t right;
  int32_t step;
};

class QVFilterThining {
 public:
  enum : unsigned char {
    kBackground = 0,
    kLine = 1,
    kCore = 2,
    kRemove = 3,
    kThick = 4,
    kEdge = 5,
    kCross = 6,
    kOutside = 7,
    kNearCross = 8,
    kOutline = 9,
    kConsumed = 11,
  };

  QVFilterThining() = default;
  // Copies share the grid.
  QVFilterThining(const QVFilterThining &) = default;
  QVFilterThining &operator=(const QVFilterThining &) = default;
  virtual ~QVFilterThining() { ClearImage(); }

  void ClearImage();
  // 0 when no pixel of the area matches (the caller then clears).
  int SetupImage(UCVOffscreen *source, uint32_t colour, const UCRect &area, int thicknessFromImage, int invert);
  int SetupImageByThreshold(UCVOffscreen *source, UCVOffscreen *mask, const UCRect &area, unsigned char threshold);
  void SetupMask(UCVOffscreen *mask, const UCRect &area);
  void Remove1DotHole();
  void Thinning(int maxIterations, int recordThickness, int hollowLast);
  static int JudgeCorePixel(const unsigned char neighbours[8]);
  static unsigned char JudgeEdgeAndCross(const unsigned char neighbours[8]);
  void MarkEdgeAndCross();
  void SetupNearCrossStatus();
  void TraceAllOutlineToMarkCorner(int window);
  void GetSurroundingStatus(int x, int y, unsigned char out[8]) const;
  int TraceOnePixel(UCPoint &position, int &backDirection, int &stop, unsigned char &status, const UCPoint &start,
                    int avoidBack) const;
  int FindShortLine(const UCPoint &previous, const UCPoint &start, int maxSteps, UCTArray<UCPoint, 0> &points) const;
  void LimitedFloodFill(int x, int y, unsigned char status);
  void DrawCore(UCVOffscreen *image, UCRect area);
  void DrawEdge(UCVOffscreen *image, UCRect area);
  void DrawCross(UCVOffscreen *image, UCRect area);
  void DrawLine(UCVOffscreen *image, UCRect area);
  void DrawThinResult(UCVOffscreen *image, const UCRect &area);
  void ThickenLine(UCVOffscreen *image, const UCPoint &offset);

  static UCPoint Code2Coord(int code, int x, int y);
  static int Coord2Code(const UCPoint &p, const UCPoint &q);
  void EnableEscAbort(int on) { m_escAbort = on; }

  // x from -1 to width, y from -1 to height.
  unsigned char GetStatus(int x, int y) const { return Pixel(x, y)[0]; }
  void SetStatus(int x, int y, unsigned char s) { Pixel(x, y)[0] = s; }
  int GetThickness(int x, int y) const { return Pixel(x, y)[1]; }
  void SetThickness(int x, int y, int t) { Pixel(x, y)[1] = static_cast<unsigned char>(t); }
  int IsExist(unsigned char s) const { return s != kBackground && s != kThick; }
  int IsCross(unsigned char s) const { return s == kCross; }
  int IsInImage(int x, int y) const { return x >= 0 && x < m_width && y >= 0 && y < m_height; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int HasImage() const { return m_rows != nullptr; }

 protected:
  void SetupFrameStatus(int copyEdge);
  void FillCircle(UCVOffscreen *image, int cx, int cy, int radius, uint32_t colour);
  int SearchStatus(int x, int y, unsigned char status, int radius) const;
  void TraceOutlineToMarkCorner(int x, int y, int window);
  int FindStrokeEdge(UCPoint &start, UCPoint &end, int &backDirection);
  void PollAbort() const;

 private:
  struct Grid;
  // Sized and zeroed (every pixel background); frees an earlier grid.
  void AllocateGrid(int width, int height);
  unsigned char *Pixel(int x, int y) const { return m_rows->rows[y + 1] + 2 * (x + 1); }
  void DrawStatus(UCVOffscreen *image, const UCRect &area, int mask);

  struct Grid {
    std::unique_ptr<unsigned char[]> data;
    std::unique_ptr<unsigned char *[]> rows;
  };
  std::shared_ptr<Grid> m_rows;
  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_escAbort = 0;
  uint32_t m_drawColor = 0;
};
