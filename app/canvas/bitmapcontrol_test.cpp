#include "app/canvas/bitmapcontrol.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/controls/resourceid.h"

TEST(CBitmapControl, EveryControlLayerTakesNothingYet) {
  std::vector<std::unique_ptr<CBitmapControl>> controls;
  controls.emplace_back(new CFilterControl);
  controls.emplace_back(new CPrintControl);
  controls.emplace_back(new CRulerManipulator);
  controls.emplace_back(new CTextFrameControl(nullptr, nullptr));
  controls.emplace_back(new CPageResizeControl);
  controls.emplace_back(new CBitmapControl);
  controls.emplace_back(new CRulerControlMng);
  controls.emplace_back(new CVanishControl);
  controls.emplace_back(new CLauncherControl);
  controls.emplace_back(new CLightningControl);
  for (auto &c : controls) {
    CResourceID cursor;
    EXPECT_EQ(c->TestPress(1, 2, nullptr), 0);
    EXPECT_EQ(c->TestSecondPress(1, 2, nullptr), 0);
    EXPECT_EQ(c->TestMove(1, 2, 1, cursor, nullptr), 0);
    EXPECT_FALSE(cursor.IsValid());
    EXPECT_EQ(c->CapturedMove(1, 2, nullptr), 0);
    EXPECT_EQ(c->Release(1, 2, nullptr), 0);
    EXPECT_EQ(c->TestKey(0x25, 1, nullptr), 0);
  }
}
