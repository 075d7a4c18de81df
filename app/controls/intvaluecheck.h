// Reading a dialog item as a whole number within a range, telling the person when it is not one.
#pragma once

#include "platform/win/windows.h"

// 1 with the value when the item holds a whole number from minimum to maximum; otherwise the range is
// shown in a message, the item is selected for a new entry and 0 is answered.
int ulwIntValueCheck(HWND dialog, int id, int &value, int maximum, int minimum);

// The same check on a text: 1 with the value when it is a whole number within the range.
int ulwParseIntInRange(const char *text, int &value, int maximum, int minimum);
