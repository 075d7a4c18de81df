// Puts the program's own English texts of the ids into the string table a test reads, so that a test
// sees which text came.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "common/resource/ucstringresource.h"
#include "platform/res/qvres.h"

inline void AddProgramTexts(std::initializer_list<int> ids) {
  HMODULE m = qvResGetModule();
  HRSRC r = qvResFindEx(m, QVRES_TYPE_TEXT, qvResIntResource(1), 1033);
  ASSERT_TRUE(r);
  UCStringResource table;
  table.AddText(static_cast<const char *>(qvResLock(qvResLoad(m, r))), qvResSize(m, r));
  std::string lines;
  for (int id : ids) {
    UCString s;
    ASSERT_TRUE(table.LoadStringA(s, id)) << id;
    lines += std::to_string(id) + " \"" + s.GetStr() + "\"\n";
  }
  ucGetStringResource()->AddText(lines.data(), lines.size());
}
