// A sent notification whose sender is an object other than the control: a pointer does not fit the
// 32-bit value word, so it follows the record, after the owner's refusal word.
#pragma once

#include "app/controls/basecontrol.h"

struct CONTROLNOTIFYFROM : CONTROLNOTIFYRESULT {
  void *from;
};

// Sends code with value, result 0 and from through the control; answers the owner's result word.
int32_t SendNotifyFrom(CBaseControl *control, int code, int value, void *from);
