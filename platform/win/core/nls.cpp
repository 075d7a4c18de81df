// One language for the whole program: the utility library's, which its text tables already follow.
#include "platform/ulw/ultext.h"
#include "platform/win/windows.h"

LANGID GetUserDefaultUILanguage() { return ulGetUILanguage() == LANG_ID_JAPANESE ? 0x0411 : 0x0409; }
LANGID GetSystemDefaultUILanguage() { return GetUserDefaultUILanguage(); }
