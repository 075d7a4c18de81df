/*
 * Loads strings by id, once from the process-wide table and once from a table registered for a
 * module.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "common/resource/ucstringresource.h"
#include "common/string/ucstring.h"
#include "common/string/ucwidestring.h"
#include "platform/ulw/ultext.h"

namespace {

TEST(StringLoad, FromTheProcessTableOrAModule) {
  const char table[] = "5 \"table \x95\x5c\"\n";
  ASSERT_EQ(ucGetStringResource()->AddText(table, std::strlen(table)), 1);
  UCString s("old");
  s.LoadStringA(5);
  EXPECT_STREQ(s, "table \x95\x5c");
  // Id 6 is not in the table, so the old text is cleared.
  s.LoadStringA(6);
  EXPECT_TRUE(s.IsEmpty());

  static int moduleTag;
  // The address of a static serves as a module handle that nothing else uses.
  HMODULE module = reinterpret_cast<HMODULE>(&moduleTag);
  const ULSTRINGENTRY entries[] = {{7, "module seven"}};
  ulRegisterStringTable(module, ulGetUILanguage(), 2, entries, 1);
  s.LoadStringA(7, 2, module);
  EXPECT_STREQ(s, "module seven");
  UCWideString w;
  w.LoadStringA(5);
  EXPECT_EQ(std::u16string(w.GetStr()), u"table \u8868");
  ulUnregisterStringTables(module);
}

}  // namespace
