#include "app/tools/brushsizedrag.h"

CSpecialOp::~CSpecialOp() = default;

void CSpecialOp::End(POINT) {
  if (mode == 0) return;
  mode = 0;
}
