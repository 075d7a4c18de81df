// Dialog items read as numbers. The window system fills in the text procedures; until then every item
// reads empty and writes go nowhere.
#pragma once

#include "platform/ulw/ulwtypes.h"

// The item's text into buffer (size bytes with the terminator); answers the bytes copied.
using ULDLGGETTEXTPROC = int (*)(HWND dialog, int item, char *buffer, int size);
using ULDLGSETTEXTPROC = void (*)(HWND dialog, int item, const char *text);

// Null procedures restore the defaults.
void ulSetDialogTextProcs(ULDLGGETTEXTPROC get, ULDLGSETTEXTPROC set);

// The item read as a decimal number, limited to minimum..maximum and written back with the printf
// format: 1 and the value. 0 when the text holds no number; the text and value are then left alone.
int ulwDoubleValueCheck(HWND dialog, int item, double minimum, double maximum, const char *format, double *value);
