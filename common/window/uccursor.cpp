/*
 * Sets a cursor both at once and in the window class, because the system puts the class cursor
 * back when the mouse moves. Hiding and showing go through one pair of opposite flags for the
 * whole process, while a wait cursor remembers what it replaced.
 */
#include "common/window/uccursor.h"

namespace {

struct CursorFlags {
  int32_t shown = 1;
  int32_t hidden = 0;
};

CursorFlags &flags() {
  static CursorFlags f;
  return f;
}

}  // namespace

void UCCursor::LoadCursorA(HINSTANCE instance, int id) {
  m_hCursor = ::LoadCursorA(instance, MAKEINTRESOURCEA(static_cast<uintptr_t>(id)));
}

void UCCursor::LoadCursorA(char *name) { m_hCursor = ::LoadCursorA(nullptr, name); }

void UCCursor::SetCursor(HICON cursor) {
  if (!cursor) cursor = m_hCursor;
  // With neither an argument nor a loaded cursor, the class keeps its cursor.
  if (!cursor) return;
  ::SetClassLongPtrA(m_hWnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
  ::SetCursor(cursor);
}

void UCCursor::SetStandardCursor(int kind) {
  HCURSOR c = kind == 0 ? ::LoadCursorA(nullptr, IDC_ARROW) : kind == 1 ? ::LoadCursorA(nullptr, IDC_IBEAM) : nullptr;
  ::SetClassLongPtrA(m_hWnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(c));
  ::SetCursor(c);
}

void UCCursor::Show() {
  if (flags().shown) return;
  ::ShowCursor(TRUE);
  flags().shown = 1;
  flags().hidden = 0;
}

void UCCursor::Hide() {
  if (flags().hidden) return;
  ::ShowCursor(FALSE);
  flags().hidden = 1;
  flags().shown = 0;
}

int UCCursor::IsShow() { return flags().shown; }
int UCCursor::IsHide() { return flags().hidden; }

void UCWaitCursor::Show() {
  m_saved = ::GetCursor();
  ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  m_shown = 1;
}

void UCWaitCursor::Hide() {
  // The arrow is used only if Show ran and found no cursor, so the destructor after an explicit
  // Hide changes nothing.
  if (m_saved)
    ::SetCursor(m_saved);
  else if (m_shown)
    ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
  m_saved = nullptr;
  m_shown = 0;
}
