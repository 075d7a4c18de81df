// The operation behind the hidden Ctrl+Alt brush-size tool, as far as the page views and the command
// table end it; the tool framework gives it its drag.
#pragma once

#include <cstdint>

#include "platform/ulw/ulwtypes.h"

class CSpecialOp {
 public:
  CSpecialOp() = default;
  CSpecialOp(const CSpecialOp &) = delete;
  CSpecialOp &operator=(const CSpecialOp &) = delete;
  virtual ~CSpecialOp();

  // Ends a running drag released at the point; nothing while idle.
  void End(POINT point);
  // Ends a running drag as if released at (0, 0).
  void Abort() { End(POINT{0, 0}); }

  // 0 idle, 1 drag in progress.
  int32_t mode = 0;
};
