// Every text the core library loads from its table exists in both languages.
#include <gtest/gtest.h>

#include "common/resource/ucstringresource.h"
#include "common/string/ucstring.h"
#include "platform/res/qvres.h"

namespace {

TEST(QVCoreText, EveryIdLoadsInBothLanguages) {
  const int ids[] = {509, 2001, 2002};
  HMODULE m = qvResGetModule();
  for (WORD language : {LANG_ID_ENGLISH, LANG_ID_JAPANESE}) {
    UCStringResource table;
    ASSERT_EQ(table.AddResource(m, qvResFindEx(m, QVRES_TYPE_TEXT, qvResIntResource(2), language)), 1) << language;
    for (int id : ids) {
      UCString text;
      EXPECT_EQ(table.LoadStringA(text, id), 1) << id << " in " << language;
      EXPECT_FALSE(text.IsEmpty()) << id << " in " << language;
    }
  }
}

}  // namespace
