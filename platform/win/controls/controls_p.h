// Registration of the standard control classes.
#pragma once

#include "platform/win/windows.h"

namespace qvw {

// One standard control class: global to the process, with the given number of pointer-sized extra
// bytes for its state; a null cursor leaves the cursor to the control.
void registerControlClass(const char *name, WNDPROC proc, UINT style, int extraPointers, LPCSTR cursor);

void registerScrollBar();
void registerButton();
void registerMdiClient();
void registerEdit();
void registerStatic();
void registerListBox();
void registerComboBox();
void registerToolTip();
void registerStatusBar();
void registerProgress();
void registerTab();
void registerTreeView();

}  // namespace qvw
