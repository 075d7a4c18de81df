#include "app/controls/resourceid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <vector>

#include "app/controls/resourceids.h"
#include "common/window/ucwenv.h"
#include "platform/res/qvres.h"

namespace {

TEST(ResourceIdList, IdsInOrderWithTheSystemCursorsInTheirPlace) {
  const int count = static_cast<int>(std::size(kResourceIdList));
  ASSERT_EQ(count, 580);
  std::vector<int> ids;
  std::vector<int> doubled;
  for (int i = 0; i < count; ++i) {
    const CResourceID &r = kResourceIdList[i];
    const bool system = i >= 557 && i <= 565;  // positions 558 to 566
    EXPECT_EQ(r.IsSystem(), system) << i;
    if (system) continue;
    EXPECT_EQ(r.IsFromResLib(), 1) << i;
    if (!ids.empty() && ids.back() == r.GetID()) doubled.push_back(r.GetID());
    if (!ids.empty()) {
      EXPECT_LE(ids.back(), r.GetID()) << i;
    }
    ids.push_back(r.GetID());
  }
  EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), 564u);
  EXPECT_EQ(doubled, (std::vector<int>{129, 819, 1100, 1101, 1102, 1103, 1107}));
  const LPCSTR cursors[] = {IDC_SIZENS, IDC_SIZEWE, IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEALL,
                            IDC_NO,     IDC_HAND,   IDC_IBEAM,    IDC_ARROW};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(kResourceIdList[557 + k].GetName(), cursors[k]) << k;
  EXPECT_EQ(ids.front(), 116);
  EXPECT_EQ(ids.back(), 20407);
}

TEST(ResourceId, FieldsNamesAndModules) {
  const CResourceID none;
  EXPECT_FALSE(none.IsValid());
  EXPECT_EQ(none.GetModuleHandle(), ucwGetInstanceHandle());
  EXPECT_EQ(RID_CURSOR_126.GetID(), 126);
  EXPECT_TRUE(RID_CURSOR_126.IsValid());
  EXPECT_EQ(RID_CURSOR_126.GetName(), MAKEINTRESOURCEA(126));
  EXPECT_EQ(RID_CURSOR_126.GetModuleHandle(), qvResGetModuleHandle("qvwRes"));
  CResourceID own(125, 0);
  EXPECT_EQ(own.GetModuleHandle(), ucwGetInstanceHandle());
  own = RID_SYSCURSOR_HAND;
  EXPECT_EQ(own.GetName(), IDC_HAND);
  EXPECT_EQ(own.GetID(), 0);
}

TEST(ResourceId, ASystemCursorIsNotValidAndLoadsByName) {
  EXPECT_FALSE(RID_SYSCURSOR_SIZEWE.IsValid());
  CCursor cursor(nullptr);
  EXPECT_TRUE(cursor.Load(RID_SYSCURSOR_SIZEWE));
  EXPECT_EQ(cursor.GetCursor(), LoadCursorA(nullptr, IDC_SIZEWE));
  EXPECT_TRUE(cursor.Load(CResourceID(IDC_IBEAM)));
  EXPECT_EQ(cursor.GetCursor(), LoadCursorA(nullptr, IDC_IBEAM));
  // No picture of the library has this id: the load fails and says so.
  CCursor missing(nullptr);
  EXPECT_FALSE(missing.Load(CResourceID(64999, 1)));
}

}  // namespace
