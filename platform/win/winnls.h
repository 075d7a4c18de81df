// The languages of the user interface: what the utility library's text tables use, so the window
// system, the text tables and the controls agree.
#pragma once

#include "platform/win/windef.h"

using LANGID = WORD;
// 0x0411 when the user-interface language is Japanese, else 0x0409.
LANGID GetUserDefaultUILanguage();
LANGID GetSystemDefaultUILanguage();
