// Even-odd filling of polygons given in floating-point pixels into a tiled image, row by row: the edges
// of all polygons of one call are sorted into levels of equal y, and the rows between two levels are
// filled from a list of active edges kept in x order. Span ends are pulled in by at most half the span,
// so thin shapes keep a pixel per row.
#pragma once

#include <cstdint>
#include <vector>

#include "core/legacy/qvvectorbase.h"

class UCVOffscreen;

struct _VSCANNODE {
  uint32_t atr;  // bit 0: lower end of its edge; bit 1: the edge is horizontal
  float x, y;
  int32_t left, right;  // same level, by x
  int32_t upper, lower;  // on a level's head: the heads above and below
  int32_t pair;          // the other end of the edge
  int32_t over;          // the next node at the same point
  int32_t recycle;
};

struct _VSCANEDGE {
  float upperX, upperY, lowerX, lowerY;
  float x, lx, y;  // x at the top of the row slice, at its bottom, and the y of x
  int32_t left, right;
  int32_t recycle;
  int32_t node;
};

class QVVectorScanConv : public QVVectorBase {
 public:
  void Init() { m_init = 1; }
  void Release();
  void Cleanup();
  int IsInit() const { return m_init; }

  // Registers the edge a-b; the hint (a node near the last insertion) is read and updated.
  int RegScanNode(const tagPOINTF segment[2], int *hint);
  // Flags: 0x08, 0x40, 0x80 choose the fill mode, 0x10 dithers the density, 0x20 fills with 0.
  // 1 when something was filled; rect then holds the filled pixels, right and bottom included.
  int ScanConvPoint(UCVOffscreen *target, const tagPOINTF *const *polygons, const int *counts, int polygonCount,
                    uint32_t colour, uint32_t flags, tagRECT &rect, UCVOffscreen *mask, const tagPOINT &maskOffset,
                    const tagRECT *clip);
  int ScanConvPoint(UCVOffscreen *target, const tagPOINTF *polygon, int count, uint32_t colour, uint32_t flags,
                    tagRECT &rect, UCVOffscreen *mask, const tagPOINT &maskOffset, const tagRECT *clip);
  int CovertScanLine(UCVOffscreen *target, uint32_t colour, uint32_t flags, tagRECT &rect, UCVOffscreen *mask,
                     const tagPOINT &maskOffset, const tagRECT *clip);

 private:
  int NewScanNode();
  void DelScanNode(int i);
  int NewScanEdge();
  void DelScanEdge(int i);
  void InsertLevelNode(int n, int *hint);
  int LevelHead(int n) const;
  void EdgesAt(float yTop, float yBottom);

  int m_init = 0;
  std::vector<_VSCANNODE> m_nodes;  // index 0 is never handed out
  int m_nodeFree = 0;
  std::vector<_VSCANEDGE> m_edges;
  int m_edgeFree = 0;
  int m_first = 0;
  int m_active = 0;
};
