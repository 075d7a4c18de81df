// The error code a piece of code raises, 0 when it raises nothing.
#pragma once

#include <functional>

#include "common/base/ucexception.h"

inline int ucErrorOf(const std::function<void()> &fn) {
  try {
    fn();
  } catch (const UCException &e) {
    return e.GetErrorCode();
  }
  return 0;
}
