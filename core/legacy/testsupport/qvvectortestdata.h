// Small packets for tests of the older vector data and its owners.
#pragma once

#include <functional>
#include <vector>

#include "common/base/ucexception.h"
#include "core/legacy/qvvectordata.h"

// The error code the call raised, 0 when it raised none.
inline int qvErrorCodeOf(const std::function<void()> &f) {
  try {
    f();
  } catch (const UCException &e) {
    return e.GetErrorCode();
  }
  return 0;
}

// A one-segment stroke from (x, y) through (x + 100, y) to (x + 200, y + 50) with a square pen head
// of size 12, and `pressures` samples of scale 1, 2, 3, ... Returns the packet index, 0 when full.
inline int qvAddTestStroke(QVVectorDataBase &db, int32_t x, int32_t y, int pressures, float size = 12.0f) {
  _VREGISTINFO info{};
  info.flg = 0x10;  // a bit without meaning for drawing, kept as it is
  info.drawFlg = 5;
  info.color = 0xFF102030;
  const int16_t square[8] = {-30, -30, 30, -30, 30, 30, -30, 30};
  info.penHead.Set(1.0f, 0.25f, size, 2, square, 4);
  _VCURVE c{};
  c.start = {x, y};
  c.control = {x + 100, y};
  c.end = {x + 200, y + 50};
  c.presCount = pressures;
  std::vector<_VVPRESSURE> samples;
  for (int i = 0; i < pressures; ++i) samples.push_back({1.0f + static_cast<float>(i % 3), 1.0f, 0.0f, 10.0f * i});
  return db.RegPacketFromCurve(&c, 1, samples.data(), info);
}

// The packet indices in list order.
inline std::vector<int> qvPacketList(const QVVectorDataBase &db) {
  std::vector<int> out;
  const QVVectorPacket &t = db.GetPacketTable();
  for (int p = t.GetPacketHead(); p; p = t.GetNextPacket(p)) out.push_back(p);
  return out;
}
