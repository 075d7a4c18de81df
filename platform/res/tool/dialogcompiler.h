// Dialog templates written in the project's own text form, compiled to binary extended dialog templates.
//
//   // a comment
//   dialog CONFIRM                     (a name, or a number from 1 to 65535)
//     bounds 0 0 180 60                (x y width height, in dialog units)
//     style DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
//     exstyle 0                        (optional, as helpid)
//     caption "Confirm"
//     font 9 400 0 128 "MS UI Gothic"  (points, weight, italic, character set, face; sets DS_SETFONT)
//     control BUTTON IDOK "OK" 65 40 50 14 style WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON
//   end
//
// A control's class is BUTTON, EDIT, STATIC, LISTBOX, SCROLLBAR or COMBOBOX (stored as their atoms) or a
// quoted class name; its id a number, IDOK, IDCANCEL, IDYES, IDNO or IDC_STATIC (-1); its text a quoted
// text or #number for a resource by number. Styles are names or numbers joined by |.
#pragma once

#include <string>
#include <vector>

namespace qvrc {

struct CompiledDialog {
  unsigned id;       // 0 when named
  std::string name;  // upper case; empty when numbered
  std::vector<unsigned char> bytes;
};

// Errors read "<source>:<line>: <what>".
bool CompileDialogs(const std::string &utf8, const std::string &source, std::vector<CompiledDialog> &dialogs,
                    std::string &error);

}  // namespace qvrc
