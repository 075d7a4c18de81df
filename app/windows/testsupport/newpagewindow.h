// A page window on a new blank page of the given size in pixels, as the tests of the running
// application open one.
#pragma once

#include <gtest/gtest.h>

#include "app/windows/pagedlgdata.h"
#include "app/windows/pagewindow.h"

inline CPageWindowObject *NewTestPageWindow(int width, int height, int resolution) {
  auto *w = new CPageWindowObject;
  NEWPAGEINFO info;
  info.pageInfo.SetBaseResolution(resolution);
  info.pageInfo.SetUnit(0);
  info.pageInfo.SetPageSize(UCLength(width, 0, resolution), UCLength(height, 0, resolution));
  EXPECT_EQ(w->New(&info), 1);
  return w;
}
