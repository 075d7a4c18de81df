// The texts of the material pack installer and uninstaller: their own text table (TEXT 1 of the module
// "Swatchloader" or "Swatchremover", the same in both) and the alert ids that take their texts from it.
#pragma once

#include "platform/ulw/ulwtypes.h"

class UCStringResource;

// Questions: question icon, Yes and No.
inline constexpr unsigned MTALERT_LOWSPACE_CONTINUE = 0xD0800001u;
inline constexpr unsigned MTALERT_INSTALL_CONFIRM = 0xD2800002u;    // %s the pack's title
inline constexpr unsigned MTALERT_UNINSTALL_CONFIRM = 0xD2800003u;  // %s the pack's title
inline constexpr unsigned MTALERT_INSTALLED_CONTINUE = 0xD2800004u;  // %s the pack's title
inline constexpr unsigned MTALERT_UPDATE_CONFIRM = 0xD2800005u;     // %s the pack's title
// Notices: information icon, OK.
inline constexpr unsigned MTALERT_INSTALL_DONE = 0x8080012Du;
inline constexpr unsigned MTALERT_INSTALL_CANCELLED = 0x8080012Eu;
inline constexpr unsigned MTALERT_UNINSTALL_DONE = 0x8080012Fu;
inline constexpr unsigned MTALERT_ALREADY_RUNNING = 0x80800130u;
inline constexpr unsigned MTALERT_NO_DISC = 0x80800132u;
inline constexpr unsigned MTALERT_START_FROM_PROGRAM = 0x80800133u;
// Errors: warning icon, OK.
inline constexpr unsigned MTALERT_NO_SPACE = 0x408002BDu;
inline constexpr unsigned MTALERT_NOT_FOR_THIS_PROGRAM = 0x408002C0u;
inline constexpr unsigned MTALERT_NOT_A_PACK = 0x408002C2u;
inline constexpr unsigned MTALERT_NOTHING_TO_UPDATE = 0x408002C3u;
inline constexpr unsigned MTALERT_UNINSTALL_INCOMPLETE = 0x428002C4u;  // %s the pack's title

// Texts read straight from the table.
enum : unsigned {
  MTTEXT_PROMPT_CHOOSE_DISC = 1101,
  MTTEXT_PROMPT_INSERT_DISC = 1102,
  MTTEXT_PROMPT_CHOOSE_RECORD = 1103,
  MTTEXT_PROMPT_NOTHING_INSTALLED = 1104,
  MTTEXT_CHOOSE_PACK_FOLDER = 1105,
  MTTEXT_CHOOSE_TONE_FOLDER = 1106,
  MTTEXT_PHASE_COLLECTING = 1201,
  MTTEXT_PHASE_INSTALLING = 1202,
  MTTEXT_PHASE_FINISHING = 1203,
  MTTEXT_PHASE_UNINSTALLING = 1204,
  MTTEXT_INSTALLED_MARK = 1301,
  MTTEXT_TITLE_INSTALLER = 1401,
  MTTEXT_TITLE_UNINSTALLER = 1402,
  MTTEXT_IMPORT_FOLDER = 1403,
  MTTEXT_OLDER_DISC_FIRST = 2001,  // 2001-2008 the older discs' titles
  MTTEXT_TONE_LIBRARY_DISC = 2009,
};

inline constexpr const char *MTMODULE_INSTALLER = "Swatchloader";
inline constexpr const char *MTMODULE_UNINSTALLER = "Swatchremover";

// Adds the program's text table to the table; 0 when the module carries none.
int MTLoadTextTable(UCStringResource &table, HMODULE module);
