// The list of the resources a library carries, one a line, and the C++ source compiled from it.
//
//   // module  type     id or name  language  file                  options
//   qvwCmn     STRINGS  -           1033      text/qvwcmn.en.txt    (a string table for ulLoadString)
//   qvwRes     TEXT     1           1041      text/program.ja.txt   (a text table, type "TEXT")
//   Tool       TEXT     1           2052      text/tool.zh.txt      codepage=936 (CP932 unless given)
//   qvwRes     DIALOGS  -           -         dialogs/fixtures.dlg  (each dialog of the file by its name)
//   qvwCmn     BITMAP   101         -         images/dash.png       bits=24
//   qvwRes     ICON     126         -         images/app16.png      (one line per size of the icon)
//   qvwRes     CURSOR   129         -         images/pen.png        hotspot=3,4
//
// Files are read relative to the list's folder; "-" is a language-neutral resource (0).
#pragma once

#include <string>
#include <vector>

#include "platform/res/tool/textfile.h"

namespace qvrc {

struct Resource {
  std::string module;
  unsigned typeId = 0;   // 0 when named
  std::string typeName;  // empty when numbered
  unsigned id = 0;       // 0 when named
  std::string name;      // upper case; empty when numbered
  unsigned language = 0;
  std::vector<unsigned char> bytes;
};

struct StringTable {
  std::string module;
  unsigned language = 0;
  std::vector<TextEntry> entries;
};

struct Compiled {
  std::vector<Resource> resources;
  std::vector<StringTable> strings;
};

// Errors read "<file>:<line>: <what>".
bool CompileManifest(const std::string &path, Compiled &compiled, std::string &error);

// The source that defines the tables of platform/res/qvresdata_p.h.
std::string WriteSource(const Compiled &compiled);

}  // namespace qvrc
