/*
 * Registers a control's window class for the whole process, with extra window bytes counted in
 * pointers; a null cursor leaves the class without one.
 */
#include "platform/win/controls/controls_p.h"

namespace qvw {

void registerControlClass(const char *name, WNDPROC proc, UINT style, int extraPointers, LPCSTR cursor) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = style | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = extraPointers * static_cast<int>(sizeof(void *));
  if (cursor) wc.hCursor = LoadCursorA(nullptr, cursor);
  wc.lpszClassName = name;
  RegisterClassExA(&wc);
}

}  // namespace qvw
