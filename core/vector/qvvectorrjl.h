// Closing gaps in raster line art: every pixel of a rectangle is ink or background by a colour test, the
// background outline around every separate piece of ink is traced, up to 256 joint points are sampled
// along each outline, each piece is linked to the nearest joint of another piece within a distance, and
// each link is drawn as a straight segment (raster pixels here; vector layers replace the drawing).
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
  struct JointConnection {
    int32_t groupA, jointA;
    int32_t groupB, jointB;
  };
  static constexpr int kMaxGroups = 256;
  static constexpr int kMaxJoints = 256;
  // Index map cells: background, ink, and a background cell a trace left in direction d (0x80 + d).
  static constexpr uint8_t kBackground = 0, kInk = 1, kPassed = 0x80;

  QVVectorRJL() = default;
  QVVectorRJL(const QVVectorRJL &) = default;
  QVVectorRJL &operator=(const QVVectorRJL &) = default;
  ~QVVectorRJL() override { Release(); }

  void Init();
  void Release();
  void Cleanup();
  void AllocIndex(int bytes);
  void AllocJoint(int points);

  // 1 when at least one segment was drawn; out receives the changed rectangle. colorTest: 0 opaque black,
  // 1 opaque white, 2 transparent, 3 not transparent is ink. mask (1 bit, layer pixels) may be null.
  int JointLine(QVLayer *layer, const UCRect &rect, int colorTest, uint32_t color, int lineWidth,
                double maxDistance, UCRect &out, UCVOffscreen *mask);

  // Outside the map a write is ignored and a read gives 0.
  void SetIndex(int x, int y, uint8_t value, const tagPOINT *offset = nullptr);
  uint8_t GetIndex(int x, int y, const tagPOINT *offset = nullptr) const;
  void SetGroupJoint(int group, int joint, const tagPOINT &p) { GetGroupJoint(group, joint) = p; }
  tagPOINT &GetGroupJoint(int group, int joint) {
    return m_joints[static_cast<size_t>(group * kMaxJoints + joint)];
  }
  const tagPOINT &GetGroupJoint(int group, int joint) const {
    return m_joints[static_cast<size_t>(group * kMaxJoints + joint)];
  }
  int GetGroupCount() const { return m_groupCount; }
  int GetGroupJointCount(int group) const { return m_groupJointCount[static_cast<size_t>(group)]; }
  int GetConnectionCount() const { return static_cast<int>(m_connections.size()); }
  const JointConnection &GetConnection(int i) const { return m_connections[static_cast<size_t>(i)]; }
  static void DirectCode2Offset(int code, tagPOINT &offset);

  // 0 when the mask blocks the layer pixel.
  static int IsInsideMask(UCVOffscreen *mask, int x, int y);
  // The joint colour the tool uses on a layer of that depth.
  static int AdjustJointColor(int colorKind, int bitCount);

 protected:
  // Draws each link as a segment of the width into the layer's pixels, the joints placed by the map
  // rectangle's top-left.
  virtual int DrawConnectLine(QVLayer *layer, const UCRect &mapRect, uint32_t color, int lineWidth, UCRect &out,
                              UCVOffscreen *mask);
  int RgbToIndex(UCVOffscreen *image, const UCRect &rect, int colorTest);
  int ScanTrace();
  // 0 when the outline cannot be followed or the work was aborted.
  int TraceOutline(int x0, int y0, UCRect &bounds, int &length);
  int SelectJointPoint(const tagPOINT &start, int length);
  int ConnectJointPoint(double maxDistance);
  // Where the joints of a link lie in layer pixels.
  void ConnectionEnds(const JointConnection &c, const UCRect &mapRect, UCPoint &a, UCPoint &b) const;

 private:
  bool OnRing(int x, int y) const { return x == 0 || y == 0 || x == m_width - 1 || y == m_height - 1; }

  int m_init = 0;
  std::vector<uint8_t> m_index;
  int m_width = 0;
  int m_height = 0;
  std::vector<tagPOINT> m_joints;
  std::vector<JointConnection> m_connections;
  int m_groupCount = 0;
  std::vector<int32_t> m_groupJointCount = std::vector<int32_t>(kMaxGroups, 0);
};
