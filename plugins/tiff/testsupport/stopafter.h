// A cancel that comes after the reader has asked n times.
#pragma once

#include "common/thread/ucabort.h"

class StopAfter : public IUCAbort {
 public:
  explicit StopAfter(int n) : m_left(n) {}
  int IsAbort() override { return m_left-- <= 0; }

 private:
  int m_left;
};
