// The small edit that list views place over an item to rename it in place. Enter keeps the new text, Esc
// throws it away, and a focus change keeps it; editing ends by hiding the edit. While it has the focus it
// is the application's focused edit, so the Edit menu acts on its text and its keys are no shortcuts.
// The owner hides it on EN_KILLFOCUS and, when IsCommit, applies its text.
#pragma once

#include <cstdint>

#include "app/controls/ucwedit.h"

class CWInlineEdit : public UCWEdit {
 public:
  explicit CWInlineEdit(HWND control = nullptr);

  int32_t IsCommit() const { return m_commit; }
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD mapId) override;

 private:
  int32_t m_commit = 1;
};
