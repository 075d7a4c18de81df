// Closing small gaps between line ends in a rectangle of a layer: the line pixels are grouped into
// 8-connected lines, each line's ends are its pixels with a single neighbour, every line not yet joined
// is paired with the nearest end of another line closer than the gap limit, and the pairs are drawn by
// DrawConnectLine (raster pixels here; vector layers replace it).
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "core/legacy/qvvectorbase.h"

class QVLayer;
class UCVOffscreen;

class QVVectorRJL : public QVVectorBase {
 public:
  struct JOINT_PAIR {
    int group1, index1;
    int group2, index2;
  };

  QVVectorRJL() = default;
  ~QVVectorRJL() override = default;
  void Init();

  // 1 when something was joined; out receives the drawn rectangle in layer pixels. mask (1 bit, in the
  // layer's pixels) may be null.
  int JointLine(QVLayer *layer, const UCRect &rect, int colorKind, uint32_t color, int lineWidth, int gapLimit,
                UCRect &out, UCVOffscreen *mask);
  // End index of a group, relative to the grown rectangle's top-left.
  UCPoint GetGroupJoint(int group, int index) const;
  int GetGroupCount() const { return static_cast<int>(m_ends.size()); }
  int GetGroupJointCount(int group) const { return static_cast<int>(m_ends[static_cast<size_t>(group)].size()); }
  const std::vector<JOINT_PAIR> &GetPairs() const { return m_pairs; }
  // The grown, clipped rectangle the groups were found in.
  const UCRect &GetArea() const { return m_area; }

  // Draws the pairs as straight lines of the width into the layer's pixels.
  virtual int DrawConnectLine(QVLayer *layer, const UCRect &rect, uint32_t color, int lineWidth, UCRect &out,
                              UCVOffscreen *mask);

  // 0 when the mask blocks the layer pixel.
  static int IsInsideMask(UCVOffscreen *mask, int x, int y);
  // The joint colour the tool uses on a layer of that depth.
  static int AdjustJointColor(int colorKind, int bitCount);

 protected:
  // 0 when the rectangle holds no pixel of the layer.
  int Classify(QVLayer *layer, const UCRect &rect, int colorKind, std::vector<uint8_t> &line);
  void Trace(const std::vector<uint8_t> &line);
  void Pair(int gapLimit);

  UCRect m_area;
  std::vector<std::vector<UCPoint>> m_ends;
  std::vector<JOINT_PAIR> m_pairs;
};
