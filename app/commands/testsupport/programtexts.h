// The program's own English texts of the layer records and commands (the length formats left to the
// fixtures), added once to the texts the process loads, so that a test reads the lines the user would;
// ids already there keep their text.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/string/ucstring.h"
#include "common/resource/ucstringresource.h"
#include "platform/res/qvres.h"

inline void AddProgramTexts() {
  static bool added = false;
  if (added) return;
  added = true;
  const std::vector<std::pair<int, int>> ranges = {{44, 44},     {60, 65},     {394, 427},   {3302, 3302}, {5156, 5156},
                                                   {5249, 5251}, {5254, 5255}, {5266, 5266}, {5269, 5272},
                                                   {5501, 5502}, {5510, 5510}, {7003, 7035}, {7038, 7069},
                                                   {7092, 7092}, {7150, 7151}, {30532, 30571},
                                                   {5309, 5346}, {7100, 7106}, {5295, 5296}, {10120, 10224},
                                                   {311, 311},   {4101, 4106}, {15000, 15083}, {15600, 15606},
                                                   {11000, 11002}};
  HMODULE m = qvResGetModule();
  HRSRC r = qvResFindEx(m, QVRES_TYPE_TEXT, qvResIntResource(1), 1033);
  if (!r) return;
  UCStringResource table;
  table.AddText(static_cast<const char *>(qvResLock(qvResLoad(m, r))), qvResSize(m, r));
  std::string lines;
  for (const auto &[first, last] : ranges)
    for (int id = first; id <= last; ++id) {
      UCString s;
      if (!table.LoadStringA(s, id)) continue;
      lines += std::to_string(id) + " \"";
      for (const char *p = s.GetStr(); *p; ++p) {
        if (*p == '"' || *p == '\\') lines += '\\';
        lines += *p;
      }
      lines += "\"\n";
    }
  ucGetStringResource()->AddText(lines.data(), lines.size());
}

// A text as the process's texts hold it.
inline std::string ProgramText(int id) {
  UCString t;
  t.LoadStringA(static_cast<unsigned>(id));
  return t.GetStr();
}
