// The window system in one include: windows, messages and input, drawing and text.
#pragma once

#include "platform/win/winbase.h"
#include "platform/win/wincolordlg.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/menu/winmenu.h"
#include "platform/win/windef.h"
#include "platform/win/winctl.h"
#include "platform/win/wincommctl.h"
#include "platform/win/wingdi.h"
#include "platform/win/winimm.h"
#include "platform/win/winmsg.h"
#include "platform/win/winnls.h"
#include "platform/win/winshell.h"
#include "platform/win/wintablet.h"
#include "platform/win/wintooltip.h"
#include "platform/win/winuser.h"
