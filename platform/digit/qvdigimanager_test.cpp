#include "platform/digit/qvdigimanager.h"

#include <gtest/gtest.h>

TEST(QVDigiManager, OpenKeepsTheFirstChoicesAndCloseEndsTheMode) {
  QVDigiManager tablet;
  EXPECT_FALSE(tablet.IsOpen());
  EXPECT_EQ(tablet.Open(DIGI_OPEN_DESCRIPT{1, 0, 1, 0, 0}), 1);
  EXPECT_EQ(tablet.Open(DIGI_OPEN_DESCRIPT{0, 1, 0, 0, 0}), 1);
  EXPECT_EQ(tablet.GetDescript().useWintab, 1);
  EXPECT_EQ(tablet.GetDescript().useTabletPC, 0);
  EXPECT_EQ(tablet.DigitizingMode(3), 0);
  EXPECT_EQ(tablet.DigitizingMode(1), 3);
  tablet.Close();
  EXPECT_FALSE(tablet.IsOpen());
  EXPECT_EQ(tablet.GetDigitizingMode(), 0);
}
