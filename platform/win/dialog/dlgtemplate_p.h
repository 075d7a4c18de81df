// Dialog templates in both binary forms, read into one description the dialog manager builds from.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/win/windef.h"

namespace qvw {

// A name-or-number field: a number when isNumber, else text (CP932).
struct DlgName {
  bool isNumber = false;
  WORD number = 0;
  std::string text;
};

struct DlgItem {
  DWORD helpId = 0;
  DWORD exStyle = 0;
  DWORD style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  DlgName cls;  // an atom 0x80-0x85 for the standard classes
  DlgName title;
  std::vector<BYTE> extra;  // the creation data handed to the control
};

struct DlgTemplate {
  bool extended = false;
  DWORD helpId = 0;
  DWORD exStyle = 0;
  DWORD style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DlgName menu;
  DlgName cls;
  std::string title;
  bool hasFont = false;
  WORD pointSize = 0;
  WORD weight = 0;
  BYTE italic = 0;
  BYTE charset = 0;
  std::string face;
  std::vector<DlgItem> items;
};

// Reads a template of at most size bytes (size 0: trust the template's own counts, as the indirect
// creation functions get no size). False when the bytes end early or a field is malformed.
bool parseDialogTemplate(const void *bytes, size_t size, DlgTemplate &out);
// The class name of a standard control atom ("Button" for 0x80, ...), or null.
const char *dialogAtomClass(WORD atom);
// UTF-16 to CP932; characters CP932 lacks become '?'.
std::string utf16ToCP932(const WCHAR *text, size_t length);

}  // namespace qvw
